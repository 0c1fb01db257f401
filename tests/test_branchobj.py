"""Branching objects: built from constraints (bounds for one variable, rows
otherwise), built and read back through their methods, checked, and refused
with the exact messages; in a solve, the chgbranchobject candidate read and
replaced, and objects stored at a node, reaching the known optimum."""
import sys

import pytest

import zarnex
from test_cuts import BEST, knapsack


@pytest.fixture
def two_vars():
    p = zarnex.problem(name="bo")
    p.setOutputEnabled(False)
    x, y = zarnex.var(name="x", ub=10), zarnex.var(name="y", ub=10)
    p.addVariable(x, y)
    return p, x, y


def bounds(b, branch):
    out = [], [], []
    n = b.getbounds(branch, 10, *out)
    assert n == len(out[0])
    return out


def rows(b, branch):
    out = [], [], [], [], []
    assert b.getrows(branch, 10, 10, *out) is None
    return out


def test_empty_object_in_the_original_space(two_vars):
    p, x, y = two_vars
    b = zarnex.branchobj(p)
    assert isinstance(b, zarnex.branchobj)
    assert b.getbranches() == 0
    assert isinstance(b.getid(), int) and b.getid() >= 1
    assert b.validate() == 1
    assert b.getlasterror() == (2, "The branching object has no branches")


@pytest.mark.parametrize("make, branch_bounds", [
    (lambda x, y: [x >= 1, x <= 0], [(["L"], [1.0]), (["U"], [0.0])]),
    (lambda x, y: [2 * x >= 4], [(["L"], [2.0])]),
    (lambda x, y: [-2 * x >= 4], [(["U"], [-2.0])]),
    (lambda x, y: [[x >= 1, x <= 3]], [(["L", "U"], [1.0, 3.0])]),
    (lambda x, y: [zarnex.constraint(body=2 * x + 1, lb=3, ub=7)], [(["L", "U"], [1.0, 3.0])]),
])
def test_constraints_on_one_variable_become_bounds(two_vars, make, branch_bounds):
    p, x, y = two_vars
    b = zarnex.branchobj(p, make(x, y))
    assert b.getbranches() == len(branch_bounds)
    for i, (types, values) in enumerate(branch_bounds):
        assert bounds(b, i) == (types, [x] * len(types), values)
        assert rows(b, i) == ([], [], [0], [], [])
    assert b.validate() == 0


def test_other_constraints_become_rows(two_vars):
    p, x, y = two_vars
    b = zarnex.branchobj(p, (x + y <= 3, [x - y >= -1, zarnex.constraint(body=x + 2 * y, lb=1, ub=4)]))
    assert rows(b, 0) == (["L"], [3.0], [0, 2], [x, y], [1.0, 1.0])
    # A range gives a G row and an L row.
    assert rows(b, 1) == (["G", "G", "L"], [-1.0, 1.0, 4.0], [0, 2, 4, 6], [x, y, x, y, x, y],
                          [1.0, -1.0, 1.0, 2.0, 1.0, 2.0])
    assert bounds(b, 1) == ([], [], [])


def test_methods_build_and_read_back(two_vars):
    p, x, y = two_vars
    b = zarnex.branchobj(p)
    b.addbranches(2)
    b.addbounds(0, ["U"], [x], [4.0])
    b.addbounds(ibranch=1, bndtype=["L", "B"], bndcol=["x", 1], bndval=[5.0, 2.0])
    b.addrows(1, ["E"], [6.0], [0], [x, y], [1.0, 1.0])
    b.setpriority(7)
    b.setpreferredbranch(1)
    assert bounds(b, 1) == (["L", "B"], [x, y], [5.0, 2.0])
    t, c, v = [], [], []
    assert b.getbounds(1, 1, t, c, v) == 2  # all counted, one written
    assert (t, c, v) == (["L"], [x], [5.0])
    assert rows(b, 1) == (["E"], [6.0], [0, 2], [x, y], [1.0, 1.0])
    assert b.validate() == 0
    # Plain integers in the presolved space.
    q = zarnex.branchobj(p, isoriginal=False)
    q.addbranches(1)
    q.addbounds(0, ["L"], [1], [2.0])
    assert bounds(q, 0) == (["L"], [1], [2.0])


@pytest.mark.parametrize("args, exc, msg", [
    (lambda p, x, y: (1,), zarnex.ModelError,
     "Incorrect creation of branching object: must provide a problem and, optionally, a list of branches and a "
     "True/False flag. The flag must be True if the list of branches is provided"),
    (lambda p, x, y: (p, [x + y <= 3], False), zarnex.ModelError,
     "Cannot define the branches of a branching object if the isoriginal flag is false"),
    (lambda p, x, y: (p, x <= 3), zarnex.ModelError,
     "The branches parameter must be a list or a tuple of elements. Each element of the list/tuple must be a "
     "constraint, a variable bound, or a list/tuple thereof."),
    (lambda p, x, y: (p, [x <= 1, 3]), zarnex.ModelError,
     "Branch 1 is invalid: element of branch not of the valid type (constraint)"),
    (lambda p, x, y: (p, [[x <= 1, "a"]]), zarnex.ModelError,
     "Branch 0 is invalid: element of branch not of the valid type (constraint)"),
    (lambda p, x, y: (p, [x * y <= 1]), zarnex.ModelError,
     "Branch 0 contains a quadratic or nonlinear constraint, invalid"),
    (lambda p, x, y: (p, [x + x * y <= 1]), zarnex.ModelError,
     "Branch 0 contains a quadratic or nonlinear constraint, invalid"),
    (lambda p, x, y: (p, [zarnex.var() <= 1]), zarnex.ModelError,
     "Variable in branching object has not been added to problem yet"),
    (lambda p, x, y: (p, [zarnex.constraint(body=x + y, lb=-1e20)]), zarnex.ModelError,
     "Branch cannot have a free row"),
])
def test_construction_errors(two_vars, args, exc, msg):
    p, x, y = two_vars
    with pytest.raises(exc) as e:
        zarnex.branchobj(*args(p, x, y))
    assert str(e.value) == msg


def test_method_errors_raise_the_objects_last_error(two_vars):
    p, x, y = two_vars
    b = zarnex.branchobj(p, [x <= 1])
    cases = [
        (lambda: b.addbounds(3, ["U"], [x], [1.0]), "Branch 3 does not exist: the object has 1 branches"),
        (lambda: b.addbounds(0, ["X"], [x], [1.0]), "Bound type 'X' of bound 0 is not one of L, U, B"),
        (lambda: b.addbounds(0, ["L"], [x], [float("nan")]), "The value of bound 0 is not a number"),
        (lambda: b.addrows(0, ["N"], [1.0], [0], [x], [1.0]), "The sense 'N' of row 0 is not one of L, G, E"),
        (lambda: b.setpriority(-1), "The priority -1 is not within 0 to 1000"),
        (lambda: b.store(), "A branching object can be stored only from a callback of a node of the search"),
    ]
    for call, msg in cases:
        with pytest.raises(zarnex.SolverError) as e:
            call()
        assert str(e.value) == msg
        assert b.getlasterror()[1] == msg
    with pytest.raises(zarnex.ModelError, match="^Variable z not in problem$"):
        b.addbounds(0, ["U"], [zarnex.var(name="z")], [1.0])
    with pytest.raises(zarnex.InterfaceError, match="^Mismatched lengths in arguments: expected 1, found 2$"):
        b.addbounds(0, ["U"], [x, y], [1.0])
    assert bounds(b, 0) == (["U"], [x], [1.0])  # nothing added by the refused calls


def test_object_keeps_its_problem_alive_and_releases_it(two_vars):
    p, x, y = two_vars
    before = sys.getrefcount(p)
    b = zarnex.branchobj(p, [x <= 1])
    assert sys.getrefcount(p) == before + 1
    del b
    assert sys.getrefcount(p) == before


def test_columns_deleted_after_building_make_the_object_invalid(two_vars):
    p, x, y = two_vars
    b = zarnex.branchobj(p, [x + y <= 3])
    assert b.validate() == 0
    p.delVariable(y)
    assert b.validate() == 1
    assert b.getlasterror()[1] == "A row of branch 0 refers to column 1, beyond the 1 columns of the problem"


# ---- branching objects acting in a solve of the library's own search ------------------------


def first_fractional(prob):
    sol = []
    prob.getlpsol(sol, None, None, None)
    return next((j for j, v in enumerate(sol) if 1e-6 < v < 1 - 1e-6), None)


def test_chgbranchobject_reads_the_candidate_and_replaces_it():
    p, x = knapsack()
    seen = {"candidates": [], "replaced": 0}

    def chg(prob, data, obranch):
        t, c, v = [], [], []
        obranch.getbounds(0, 5, t, c, v)
        data["candidates"].append((obranch.getbranches(), t, c))
        j = first_fractional(prob)
        if j is None:
            return obranch
        data["replaced"] += 1
        return zarnex.branchobj(prob, [x[j] >= 1, x[j] <= 0])

    p.addcbchgbranchobject(chg, seen, 0)
    p.solve()
    assert p.getObjVal() == pytest.approx(BEST)
    assert seen["replaced"] >= 1
    # The search's candidates: two branches, the first an upper bound on one column.
    for nbranches, types, cols in seen["candidates"]:
        assert nbranches == 2 and types == ["U"] and any(cols[0] is v for v in x)


def test_chgbranchobject_returning_the_candidate_keeps_the_search_s_choice():
    p, x = knapsack()
    kept = []
    p.addcbchgbranchobject(lambda prob, data, obranch: data.append(obranch) or obranch, kept, 0)
    p.solve()
    assert p.getObjVal() == pytest.approx(BEST)
    assert kept
    # The candidates went back to the search: their wrappers hold nothing.
    assert all(b.getid() is None for b in kept)


def test_objects_stored_at_a_node_are_branched_on():
    p, x = knapsack()
    stored = []

    def optnode(prob, data):
        j = first_fractional(prob)
        if j is not None:
            b = zarnex.branchobj(prob, [x[j] <= 0, x[j] >= 1])
            b.setpreferredbranch(1)
            data.append(b.store())
            assert b.getid() is None  # the search has it now
        return 0

    p.addcboptnode(optnode, stored, 0)
    p.solve()
    assert p.getObjVal() == pytest.approx(BEST)
    assert stored and set(stored) == {0}
