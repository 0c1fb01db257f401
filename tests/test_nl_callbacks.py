"""Callbacks of the nonlinear solver: the iteration events of both local
solvers, the other events of the successive linear programming, the result
conversions, a raising callable, and the references they hold."""
import sys

import numpy as np
import pytest

import zarnex
from zarnex.enums import SolveStatus
from nlp_problems import CASES, build, reached

SLP, INTERIOR_POINT = 1, 2
HS071 = next(c for c in CASES if c.name == "hs071")


def x_minus_log_x():
    """min x - log(x) on [-10, 10] from x = 5: the optimum is 1 at x = 1,
    and the first step of the linearisation leaves the domain of log."""
    p = zarnex.problem()
    p.setOutputEnabled(False)
    x = zarnex.var(lb=-10, ub=10)
    p.addVariable(x)
    p.setObjective(x - zarnex.log(x))
    p.nlpsetinitval([x], [5.0])
    p.controls.nlsolver = SLP
    return p, x


@pytest.mark.parametrize("solver", [SLP, INTERIOR_POINT])
def test_iteration_events_fire_once_per_iteration(solver):
    p, _ = build(HS071, solver)
    starts, ends = [], []
    p.setcbiterstart(lambda prob, data: data.append(prob.attributes.nliterations), starts)
    p.setcbiterend(lambda prob, data: data.append(prob.attributes.nliterations), ends)
    p.solve()
    assert reached(p.attributes.objval, HS071.optimum)
    n = p.attributes.nliterations
    assert n > 1
    assert ends == list(range(1, n + 1))
    assert starts == list(range(n))


def test_events_of_a_run_of_successive_linear_programming():
    p, _ = build(HS071, SLP)
    seen = []
    for event in ("slpstart", "construct", "destroy", "slpend"):
        getattr(p, "setcb" + event)(lambda prob, data: seen.append(data), event)
    repeats = []
    p.setcbpreupdatelinearization(lambda prob, data, ifrepeat: repeats.append(ifrepeat))
    columns = set()
    p.setcbitervar(lambda prob, data, col: columns.add(col) or 0)
    p.solve()
    assert reached(p.attributes.objval, HS071.optimum)
    assert seen == ["slpstart", "construct", "destroy", "slpend"]
    assert len(repeats) == p.attributes.nliterations and repeats[0] == 0 and set(repeats) <= {0, 1}
    # Every column of hs071 has curvature.
    assert columns == {0, 1, 2, 3}


def test_cascade_events_around_each_recomputation():
    # The objective's transfer column (the last one) is determined by its
    # row, and the linearisation recomputes it from there at each point.
    p, _ = build(HS071, SLP)
    seen = []
    p.setcbcascadestart(lambda prob, data: seen.append("start"))
    p.setcbcascadevar(lambda prob, data, col: seen.append(col))
    p.setcbcascadeend(lambda prob, data: seen.append("end"))
    p.solve()
    assert reached(p.attributes.objval, HS071.optimum)
    last = p.attributes.cols - 1
    assert len(seen) >= 3 * p.attributes.nliterations
    assert seen == ["start", last, "end"] * (len(seen) // 3)


# (result of iterend, whether the solve stops after the first iteration)
INT_RESULTS = [(None, False), (0, False), (False, False), (np.int64(0), False),
               (1, True), (True, True), (np.int32(-3), True), (2.5, True), ("x", True)]


@pytest.mark.parametrize("result, stops", INT_RESULTS)
def test_iterend_result_conversion(result, stops):
    p, _ = build(HS071, SLP)
    p.setcbiterend(lambda prob, data: result)
    p.solve()
    if stops:
        assert p.attributes.solvestatus == SolveStatus.STOPPED
        assert p.attributes.stopreason == zarnex.stop_user
        assert p.attributes.nliterations == 1
    else:
        assert p.attributes.solvestatus == SolveStatus.COMPLETED
        assert reached(p.attributes.objval, HS071.optimum)


# (result of coefevalerror, truth value: true stops the solve)
TRUTH_RESULTS = [(None, False), (0, False), ([], False), ("", False), ([0], True), (1, True), ("x", True)]


@pytest.mark.parametrize("result, stops", TRUTH_RESULTS)
def test_coefevalerror_truth_value(result, stops):
    p, x = x_minus_log_x()
    errors = []

    def on_error(prob, data, row, col):
        errors.append((row, col))
        return result

    p.setcbcoefevalerror(on_error)
    p.solve()
    assert errors and errors[0] == (-1, -1)
    if stops:
        assert p.attributes.solvestatus == SolveStatus.STOPPED and len(errors) == 1
    else:
        assert p.attributes.solvestatus == SolveStatus.COMPLETED
        assert p.getSolution(x) == pytest.approx(1.0, abs=1e-6)
        assert p.attributes.objval == pytest.approx(1.0, abs=1e-9)


@pytest.mark.parametrize("solver", [SLP, INTERIOR_POINT])
def test_raising_callback_stops_the_solve_and_solve_raises_it(solver, capfd):
    p, _ = build(HS071, solver)
    calls = []

    def bad(prob, data):
        calls.append(prob.attributes.nliterations)
        if len(calls) == 2:
            raise LookupError("at iteration 2")

    p.setcbiterend(bad)
    with pytest.raises(LookupError, match="^at iteration 2$"):
        p.solve()
    assert calls == [1, 2]
    assert p.attributes.solvestatus == SolveStatus.STOPPED
    assert p.attributes.stopreason == zarnex.stop_genericerror
    assert capfd.readouterr().err == "Problem in callback, stopping optimization\n"


def test_itervar_must_return_an_integer(capfd):
    p, _ = build(HS071, SLP)
    p.setcbitervar(lambda prob, data, col: 2.0)
    with pytest.raises(zarnex.SolverError, match="^itervar callback did not return an integer$"):
        p.solve()
    assert p.attributes.solvestatus == SolveStatus.STOPPED
    assert capfd.readouterr().err == "Problem in callback itervar(), stopping optimization\n"


def test_registration_rules_and_references():
    p, _ = build(HS071, SLP)

    def f(prob, data):
        data.append(1)

    data = []
    for bad in [(None,), (f, None, "high"), (), (1,)]:
        with pytest.raises(zarnex.InterfaceError, match="^Cannot add callback$"):
            p.setcbiterend(*bad)
    before = sys.getrefcount(f), sys.getrefcount(data)
    p.setcbiterend(f, data)
    p.setcbiterend(f, data, priority=5)
    assert (sys.getrefcount(f), sys.getrefcount(data)) == (before[0] + 2, before[1] + 2)
    p.solve()
    # Both settings are called.
    assert len(data) == 2 * p.attributes.nliterations
    # The copy holds its own settings.
    q = p.copy()
    assert (sys.getrefcount(f), sys.getrefcount(data)) == (before[0] + 4, before[1] + 4)
    with q:
        pass
    with p:
        pass
    assert (sys.getrefcount(f), sys.getrefcount(data)) == before
