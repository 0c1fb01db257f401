"""The module itself: constants, exceptions, starting and stopping the library."""

import subprocess
import sys

import pytest

import zarnex
import zarnexlib

CONSTANTS = {
    # name: value (all ints except infinity)
    "continuous": 0, "binary": 1, "integer": 2, "semicontinuous": 3, "semiinteger": 4,
    "partiallyinteger": 5, "minimize": 1, "maximize": -1, "leq": 1, "geq": 2, "eq": 3, "rng": 4,
    "solinfo_absprimalinfeas": 0, "solinfo_relprimalinfeas": 1, "solinfo_absdualinfeas": 2,
    "solinfo_reldualinfeas": 3, "solinfo_maxmipfractional": 4,
    "basis_nonbasic_lower": 0, "basis_basic": 1, "basis_nonbasic_upper": 2, "basis_superbasic": 3,
    "lp_unstarted": 0, "lp_optimal": 1, "lp_infeas": 2, "lp_cutoff": 3, "lp_unfinished": 4,
    "lp_unbounded": 5, "lp_cutoff_in_dual": 6, "lp_unsolved": 7, "lp_nonconvex": 8,
    "mip_not_loaded": 0, "mip_lp_not_optimal": 1, "mip_lp_optimal": 2, "mip_no_sol_found": 3,
    "mip_solution": 4, "mip_infeas": 5, "mip_optimal": 6, "mip_unbounded": 7,
    "nlp_unstarted": 0, "nlp_solution": 1, "nlp_locally_optimal": 1, "nlp_optimal": 2,
    "nlp_globally_optimal": 2, "nlp_locally_infeasible": 3, "nlp_infeasible": 4,
    "nlp_unbounded": 5, "nlp_unfinished": 6,
    "stop_timelimit": 1, "stop_ctrlc": 2, "stop_nodelimit": 3, "stop_iterlimit": 4,
    "stop_mipgap": 5, "stop_sollimit": 6, "stop_genericerror": 7, "stop_memoryerror": 8,
    "stop_user": 9, "stop_solvecomplete": 10, "stop_numericalerror": 13,
    "type_notdefined": 0, "type_int": 1, "type_int64": 2, "type_double": 3, "type_string": 4,
    "colinfo_value": 1, "colinfo_rdj": 2, "colinfo_deltaindex": 3, "colinfo_delta": 4,
    "colinfo_deltadj": 5, "colinfo_updaterow": 6, "colinfo_sb": 7, "colinfo_sbdual": 8,
    "rowinfo_slack": 1, "rowinfo_dual": 2, "rowinfo_numpenaltyerrors": 3,
    "rowinfo_maxpenaltyerror": 4, "rowinfo_totalpenaltyerror": 5,
    "rowinfo_currentpenaltyerror": 6, "rowinfo_currentpenaltyfactor": 7,
    "rowinfo_penaltycolumnplus": 8, "rowinfo_penaltycolumnplusvalue": 9,
    "rowinfo_penaltycolumnplusdj": 10, "rowinfo_penaltycolumnminus": 11,
    "rowinfo_penaltycolumnminusvalue": 12, "rowinfo_penaltycolumnminusdj": 13,
    "msset_initialvalues": 0, "msset_initialfiltered": 6, "msset_solvers": 1,
    "msset_slp_basic": 2, "msset_slp_extended": 3, "msset_knitro_basic": 4,
    "msset_knitro_extended": 5,
    "gencons_max": 0, "gencons_min": 1, "gencons_and": 2, "gencons_or": 3, "gencons_abs": 4,
    "tok_eof": 0, "tok_con": 1, "tok_col": 10, "tok_fun": 11, "tok_ifun": 12, "tok_lb": 21,
    "tok_rb": 22, "tok_del": 24, "tok_op": 31, "op_uminus": 1, "op_exponent": 2,
    "op_multiply": 3, "op_divide": 4, "op_plus": 5, "op_minus": 6, "op_comma": 1, "op_colon": 2,
    "ifun_log": 13, "ifun_log10": 14, "ifun_ln": 15, "ifun_exp": 16, "ifun_abs": 17,
    "ifun_sqrt": 18, "ifun_sin": 27, "ifun_cos": 28, "ifun_tan": 29, "ifun_arcsin": 30,
    "ifun_arccos": 31, "ifun_arctan": 32, "ifun_min": 33, "ifun_max": 34, "ifun_pwl": 35,
    "ifun_sign": 46, "ifun_erf": 49, "ifun_erfc": 50,
    "solvestatus_unstarted": 0, "solvestatus_stopped": 1, "solvestatus_failed": 2,
    "solvestatus_completed": 3, "solstatus_notfound": 0, "solstatus_optimal": 1,
    "solstatus_feasible": 2, "solstatus_infeasible": 3, "solstatus_unbounded": 4,
    "names_row": 1, "names_column": 2, "names_set": 3, "names_pwlcons": 4, "names_gencons": 5,
    "names_objective": 6, "names_userfunc": 7, "names_internalfunc": 8,
}


def test_integer_constants():
    for name, value in CONSTANTS.items():
        got = getattr(zarnex, name)
        assert type(got) is int and got == value, name


def test_infinity_is_a_float():
    assert type(zarnex.infinity) is float and zarnex.infinity == 1e20


def test_exceptions_are_plain_exception_subclasses():
    for name in ("ModelError", "InterfaceError", "SolverError"):
        exc = getattr(zarnex, name)
        assert exc.__bases__ == (Exception,)
        assert exc.__module__ == "zarnex" and exc.__name__ == name
        assert getattr(zarnexlib, name) is exc


def test_enumerations_follow_the_constants():
    from zarnex.enums import SolStatus, SolveStatus

    for prefix, enum in (("solvestatus_", SolveStatus), ("solstatus_", SolStatus)):
        names = [n for n in CONSTANTS if n.startswith(prefix)]
        assert names
        for n in names:
            member = enum(CONSTANTS[n])
            assert member.name == n[len(prefix):].upper()
            assert getattr(enum, n[len(prefix):]) is member


def test_import_does_not_start_the_library():
    code = "import zarnex, zarnexlib; print(zarnexlib._startcount()); print(zarnex.getversionnumbers()); print(zarnexlib._startcount())"
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout.split()
    assert out[0] == "0"
    assert out[-1] == "0"


def test_version_numbers_without_starting(stopped_library):
    numbers = zarnex.getversionnumbers()
    assert len(numbers) == 3 and all(type(n) is int for n in numbers)
    assert numbers[0] == 42
    assert zarnexlib._startcount() == 0
    assert zarnex.getversion() == "%d.%d.%d" % numbers


def test_counted_starts(stopped_library):
    zarnex.getbanner()
    zarnex.getbanner()
    assert zarnexlib._startcount() == 1
    assert zarnex.free() is False
    assert zarnexlib._startcount() == 0
    assert zarnex.free() is False  # stopping a stopped library is harmless
    # and a later start works again
    assert "42.0.0" in zarnex.getbanner()
    assert zarnexlib._startcount() == 1


def test_global_last_error_is_a_code_and_text(stopped_library):
    code, text = zarnex.getlasterror()
    assert type(code) is int and type(text) is str


@pytest.mark.parametrize(
    "call, arg, passed",
    [
        ("setcheckedmode", True, True),
        ("setcheckedmode", 1, False),  # only True itself enables checked mode
        ("setcheckedmode", False, False),
    ],
)
def test_checked_mode(call, arg, passed):
    getattr(zarnex, call)(arg)
    assert zarnex.getcheckedmode() is passed


@pytest.mark.parametrize("value", [0, 1, -1, True])
def test_setcomputeallowed_accepts_integers(value):
    zarnex.setcomputeallowed(value)
    assert zarnex.getcomputeallowed() == int(value)


@pytest.mark.parametrize("value", ["1", 1.0, None, 2**40])
def test_setcomputeallowed_rejects_other_values(value):
    with pytest.raises(zarnex.ModelError, match="^Incorrect argument in setcomputeallowed: should be integer$"):
        zarnex.setcomputeallowed(value)


def test_output_switch():
    assert zarnex.getOutputEnabled() is True
    try:
        zarnex.setOutputEnabled(False)
        assert zarnex.getOutputEnabled() is False
        with pytest.raises(zarnex.ModelError, match="^Incorrect argument in setOutputEnabled: should be True or False$"):
            zarnex.setOutputEnabled("yes")
        assert zarnex.getOutputEnabled() is False
    finally:
        zarnex.setOutputEnabled(True)


def test_featurequery_and_archconsistency():
    assert zarnex.featurequery("no such feature") is False
    zarnex.setarchconsistency(0)
    with pytest.raises(TypeError):
        zarnex.featurequery(None)

