"""Nonlinear variable records, derivative columns, row weights and tolerance
sets on real problems, and their effect on successive linear programming."""
import numpy as np
import pytest

import zarnex as zx
from conftest import textbook_lp

NLSOLVER_SLP = 1


# ---- argument errors ------------------------------------------------------------

@pytest.mark.parametrize("member, args, message", [
    ("addvars", ([0],), "Wrong arguments in addvars"),
    ("loadvars", ([0], [0]), "Wrong arguments in loadvars"),
    ("delvars", (), "Incorrect arguments to delvars"),
    ("chgvar", (0, None, "wide"), "Incorrect arguments to chgvar"),
    ("chgvar", (0, None, None, None, None, None, None, None, 1.5), "Incorrect arguments to chgvar"),
    ("chgvar", (None,), "Incorrect arguments to chgvar"),
    ("getvar", (), "Incorrect arguments in getvar"),
    ("chgdeltatype", ([0],), "Wrong arguments in chgdeltatypes"),
    ("chgcascadenlimit", (0, "many"), "Wrong arguments in chgcascadenlimit"),
    ("adddfs", ([0], [0]), "Wrong arguments in adddfs"),
    ("loaddfs", ([0],), "Wrong arguments in loaddfs"),
    ("chgdf", (0, 0, "steep"), "Wrong arguments in chgdf"),
    ("getdf", (0,), "Incorrect arguments in getdf"),
    ("chgrowstatus", (0, 1.5), "Incorrect call to chgrowstatus"),
    ("getrowstatus", (), "Incorrect argument to getrowstatus"),
    ("chgrowwt", (0, "heavy"), "Incorrect call to chgrowwt"),
    ("getrowinfo", ("status", 0), "Incorrect argument to getrowinfo"),
    ("getcolinfo", (1.5, 0), "Incorrect argument to getcolinfo"),
    ("addtolsets", (), "Wrong arguments in addtolsets"),
    ("loadtolsets", (1, 2), "Wrong arguments in loadtolsets"),
    ("deltolsets", (), "Incorrect arguments to deltolsets"),
    ("gettolset", ("first", []), "Incorrect arguments in gettolset"),
    ("addtolsets", ([1e-6] * 10,), 'The "tol" argument should have a multiple of 9 elements'),
    ("loadtolsets", ([1e-6] * 8,), 'The "tol" argument should have a multiple of 9 elements'),
    ("chgtolset", (1, 511, [1e-6] * 8), "Wrong number of elements in tols (should be 9)"),
    ("chgtolset", (1, 511, [1e-6] * 10), "Wrong number of elements in tols (should be 9)"),
])
def test_argument_errors(member, args, message):
    p = textbook_lp()[0]
    p.addtolsets([1e-6] * 9)
    with pytest.raises(zx.InterfaceError) as err:
        getattr(p, member)(*args)
    assert str(err.value) == message
    assert p.gettolset(1, []) == 511  # nothing changed


@pytest.mark.parametrize("call, message", [
    (lambda p, x, c: p.gettolset(3, []), "There is no tolerance set 3: the sets are numbered 1 to 2"),
    (lambda p, x, c: p.deltolsets([0]), "There is no tolerance set 0: the sets are numbered 1 to 2"),
    (lambda p, x, c: p.chgtolset(1, 512, [0.0] * 9),
     "The status 512 of tolerance set 1 is not valid: one bit for each of the 9 values"),
    (lambda p, x, c: p.addtolsets([-1.0] + [0.0] * 8), "Tolerance 0 of set 3 must be a number of at least 0 (got -1)"),
    (lambda p, x, c: p.addvars([x], [0], [c], [0], [3], [0.0], [0.0]),
     "Column 0 names tolerance set 3, but there are 2 tolerance sets"),
    (lambda p, x, c: p.chgrowwt(c, 0.0), "The weight of row 0 must be a positive number (got 0)"),
    (lambda p, x, c: p.chgdeltatype([x], [2], [1e-6]), "The delta type 2 of column 0 is not valid: 0 absolute, 1 relative"),
    (lambda p, x, c: p.getcolinfo(10, x), "The column info type 10 is not valid (1 to 9)"),
    (lambda p, x, c: p.getrowinfo(0, c), "The row info type 0 is not valid (1 to 4)"),
    (lambda p, x, c: p.chgcascadenlimit(x, -1), "The cascade limit of column 0 must not be negative (got -1)"),
])
def test_library_refusals(call, message):
    p, x, y, c1, c2, c3 = textbook_lp()
    p.addtolsets([1e-6] * 18)
    with pytest.raises(zx.SolverError) as err:
        call(p, x, c1)
    assert str(err.value) == message
    assert p.gettolset(2, []) == 511


# ---- tolerance sets ------------------------------------------------------------------

def test_tolerance_sets_round_trip():
    p, x, y, *_ = textbook_lp()
    p.addtolsets([float(k) for k in range(18)])  # two sets
    tols = []
    assert p.gettolset(2, tols) == 511 and tols == [float(k) for k in range(9, 18)]
    p.chgtolset(1, 3, [1e-7, 1e-6, 0, 0, 0, 0, 0, 0, 0.5])
    tols = []
    assert p.gettolset(1, tols) == 3 and tols == [1e-7, 1e-6, 0, 0, 0, 0, 0, 0, 0.5]
    # Records follow the numbering when a set goes.
    p.chgvar(x, tolset=2)
    p.chgvar(y, tolset=1)
    p.deltolsets([1])
    assert (p.getvar(x)[7], p.getvar(y)[7]) == (1, 0)
    assert p.gettolset(1, tols := []) == 511 and tols[0] == 9.0
    p.loadtolsets([2.0] * 9)
    assert p.getvar(x)[7] == 0 and p.gettolset(1, tols := []) == 511 and tols == [2.0] * 9
    with pytest.raises(zx.SolverError):
        p.gettolset(2, [])


# ---- variable records ------------------------------------------------------------------

def test_getvar_round_trip_and_none_leaves_the_rest():
    p, x, y, c1, c2, c3 = textbook_lp()
    p.addtolsets([1e-6] * 9)
    assert p.getvar(x) == (-1, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0, 0, 0, 0, 0, -1, 0.0)
    p.chgvar(x, c3, 0.5, 0.25, 10.0, 0.8, 1.5, 2.5, 1, 4, 1, 7)
    full = (2, 0.5, 0.25, 10.0, 0.8, 1.5, 2.5, 1, 4, 1, 7, 0, 0, -1, 0.0)
    assert p.getvar(x) == full
    p.chgvar(colindex=x, initvalue=3.0)  # legacy names; only the initial value changes
    assert p.getvar(x) == full[:5] + (3.0,) + full[6:]
    p.chgvar(x, penalty=None, damp=None)
    assert p.getvar(x)[5] == 3.0 and p.getvar(x)[3:5] == (10.0, 0.8)
    assert p.getvar(y)[0] == -1  # untouched column
    # addvars changes the records given, loadvars replaces them all.
    p.addvars([y], [3], [c2], [2], [1], [4.5], [0.75])
    assert p.getvar(y)[:8] == (1, 0.75, 0.75, 0.0, 0.0, 4.5, 0.0, 1) and p.getvar(y)[10] == 3
    assert [p.getcolinfo(t, y) for t in range(1, 10)] == [1, 4.5, 0.75, 1, 2, 0, 0, 0.0, 0]
    assert p.getvar(x) == full[:5] + (3.0,) + full[6:]
    p.loadvars([x], [0], [c1], [0], [0], [1.0], [0.0])
    assert p.getvar(x)[:8] == (0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0) and p.getvar(y)[0] == -1
    p.delvars([x])
    assert p.getvar(x)[5] == 0.0
    p.chgdeltatype([x, y], [0, 1], [1e-6, 1e-4])
    p.chgcascadenlimit(y, 5)
    assert [p.getcolinfo(t, y) for t in (6, 7, 8)] == [5, 1, 1e-4]
    assert isinstance(p.getcolinfo(7, y), int) and isinstance(p.getcolinfo(8, y), float)


def test_derivative_columns_and_row_weights():
    p, x, y, c1, c2, c3 = textbook_lp()
    p.adddfs([x, y], [c3, c3], [3.0, 2.0])
    assert (p.getdf(x, c3), p.getdf(y, c3), p.getdf(y, c2)) == (3.0, 2.0, 0.0)
    assert p.chgdf(y, c3, 2.5) == 2.0 and p.getdf(y, c3) == 2.5
    assert p.chgdf(x, c1, 1.0) == 0.0
    assert [p.getrowinfo(4, c) for c in (c1, c2, c3)] == [1, 0, 2]
    p.chgrowwt(c2, 4.0)
    p.chgrowstatus(c2, 5)
    assert (p.getrowwt(c1), p.getrowwt(c2), p.getrowstatus(c2)) == (1.0, 4.0, 5)
    assert (p.getrowinfo(1, c2), p.getrowinfo(2, c2)) == (5, 4.0)
    p.addtolsets([1e-6] * 9)
    p.chgvar(y, tolset=1)
    q = p.copy()  # a copy carries them all
    assert (q.getdf(1, 2), q.getrowwt(1), q.gettolset(1, []), q.getvar(1)[7]) == (2.5, 4.0, 511, 1)
    # Deleting a row and a column renumbers them.
    p.delConstraint(c1)
    p.delVariable(x)
    assert (p.getdf(0, 1), p.getrowwt(0), p.getrowstatus(0)) == (2.5, 4.0, 5)
    assert p.getrowinfo(4, 1) == 1
    p.loaddfs([0], [0], [7.0])
    assert (p.getdf(0, 0), p.getdf(0, 1)) == (7.0, 0.0)


# ---- the records in a solve -------------------------------------------------------------

def double_well():
    """min (x^2 - 1)^2 + x/4 over -3 <= x <= 3: two local minima, at the
    outer roots of 4x(x^2 - 1) + 1/4 = 0."""
    p = zx.problem(name="well")
    p.setOutputEnabled(False)
    x = zx.var(lb=-3, ub=3, name="x")
    p.addVariable(x)
    p.setObjective((x ** 2 - 1) ** 2 + x / 4)
    p.controls.nlsolver = NLSOLVER_SLP
    return p, x


def minima():
    roots = sorted(r.real for r in np.roots([4, 0, -4, 0.25]) if abs(r.imag) < 1e-12)
    f = lambda t: (t * t - 1) ** 2 + t / 4
    return [(roots[0], f(roots[0])), (roots[2], f(roots[2]))]


@pytest.mark.parametrize("start, which", [(-2.0, 0), (-0.5, 0), (0.5, 1), (1.0, 1), (2.0, 0)])
def test_initial_value_picks_the_local_optimum(start, which):
    p, x = double_well()
    p.chgvar(x, initial=start)
    p.solve()
    xs, fs = minima()[which]
    assert p.getSolution(x) == pytest.approx(xs, abs=1e-5)
    assert p.attributes.objval == pytest.approx(fs, abs=1e-9)
    assert p.getvar(x)[5] == start


def test_step_bound_keeps_the_run_in_the_basin_it_starts_in():
    # From x = 2 the first step of the default bound crosses the hump to the
    # far minimum; a first step bound of 0.1 keeps the run on the near side.
    p, x = double_well()
    p.addvars([x], [0], [-1], [0], [0], [2.0], [0.0])
    p.solve()
    assert p.getSolution(x) == pytest.approx(minima()[0][0], abs=1e-5)
    p.addvars([x], [0], [-1], [0], [0], [2.0], [0.1])
    p.solve()
    assert p.getSolution(x) == pytest.approx(minima()[1][0], abs=1e-5)
    assert p.attributes.objval == pytest.approx(minima()[1][1], abs=1e-9)
