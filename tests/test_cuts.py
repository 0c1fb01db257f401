"""The cut pool and the cut members: cuts stored, read back, listed by type
and violation, measured at a solved LP and deleted; the members that act at
a node of the search refused outside its callbacks; bounds stored; rows
marked as delayed; strong branching with a Python callable.  In solves of the
library's own search: cuts added and pool cuts loaded at the nodes as lazy
constraints, bounds and cuts set for the branches, delayed rows; each
reaching the optimum found by enumeration."""
import itertools
import sys

import pytest

import zarnex


@pytest.fixture
def lp():
    """max x + y  s.t.  x + 2y <= 4,  3x + y <= 6: optimum (1.6, 1.2), 2.8."""
    p = zarnex.problem(name="cuts")
    p.setOutputEnabled(False)
    x, y = zarnex.var(name="x", ub=10), zarnex.var(name="y", ub=10)
    p.addVariable(x, y)
    p.addConstraint(x + 2 * y <= 4, 3 * x + y <= 6)
    p.setObjective(x + y, sense=zarnex.maximize)
    return p, x, y


def store_three(p, x, y):
    """x <= 1 (type 1), y <= 1 (type 2), x + y <= 5 (type 3)."""
    cuts = []
    assert p.storecuts(0, [1, 2, 3], ["L", "L", "L"], [1.0, 1.0, 5.0], [0, 1, 2, 4], cuts, [x, y, x, y],
                       [1.0] * 4) is None
    return cuts


def test_stored_cuts_read_back_with_var_objects(lp):
    p, x, y = lp
    cuts = store_three(p, x, y)
    assert len(cuts) == 3 and all(isinstance(c, zarnex.poolcut) for c in cuts)
    assert len(set(cuts)) == 3
    out = [], [], [], [], [], []
    p.getcpcuts(cuts, 10, *out)
    assert out == ([1, 2, 3], ["L", "L", "L"], [0, 1, 2, 4], [x, y, x, y], [1.0] * 4, [1.0, 1.0, 5.0])
    # At most maxcoefs coefficients; the offsets say how many were written.
    out = [], [], [], [], [], []
    p.getcpcuts(index=cuts[2:], size=1, type=out[0], rtype=out[1], mstart=out[2], mcols=out[3], dmatval=out[4],
                drhs=out[5])
    assert out == ([3], ["L"], [0, 1], [x], [1.0], [5.0])
    # Legacy keywords; entries of one column added up; equal cuts found again.
    again = []
    p.storecuts(nodupl=1, mtype=[1], rtype=["L"], rhs=[1.0], mstart=[0, 2], mindex=again, mcols=[x, "x"],
                dmatval=[0.5, 0.5])
    assert again == cuts[:1]
    p.storecuts(2, [7], ["L"], [1.0], [0, 1], again, [x], [1.0])  # any type
    assert again == cuts[:1]
    p.storecuts(1, [7], ["L"], [1.0], [0, 1], again, [x], [1.0])  # same type only
    assert again != cuts[:1]


def test_slack_and_violation_at_the_lp_solution(lp):
    p, x, y = lp
    cuts = store_three(p, x, y)
    with pytest.raises(zarnex.SolverError, match="^There is no solution to measure the cuts at: solve the problem first$"):
        p.getcutslack(cuts[0])
    p.lpoptimize()
    assert [p.getcutslack(c) for c in cuts] == pytest.approx([-0.6, -0.2, 2.2])
    assert p.getcutslack(cut=cuts[2]) == pytest.approx(2.2)
    found, viol = [], []
    assert p.getcpcutlist(0, -1, 0.1, 10, found, viol) == 2
    assert found == cuts[:2]
    assert viol == pytest.approx([0.6, 0.2])
    # At most maxcuts written, all counted.
    found = []
    assert p.getcpcutlist(0, -1, 0.0, 1, found, None) == 3
    assert found == cuts[:1]


@pytest.mark.parametrize("cuttype, interp, picked", [
    (2, 1, [1]),        # type 2 exactly
    (2, 2, [1, 2]),     # a bit of 2: types 2 and 3
    (3, 3, [2]),        # all bits of 3
    (0, -1, [0, 1, 2]), # every cut
])
def test_cuts_selected_by_type(lp, cuttype, interp, picked):
    p, x, y = lp
    cuts = store_three(p, x, y)
    p.lpoptimize()
    found = []
    assert p.getcpcutlist(cuttype, interp, 0.0, 10, found, None) == len(picked)
    assert found == [cuts[k] for k in picked]


def test_deleted_cuts_leave_the_pool(lp):
    p, x, y = lp
    cuts = store_three(p, x, y)
    p.lpoptimize()
    p.delcpcuts(2, 1, None)
    found = []
    p.getcpcutlist(0, -1, 0.0, 10, found, None)
    assert found == [cuts[0], cuts[2]]
    p.delcpcuts(itype=0, interp=-1, cutind=[cuts[2]])
    p.getcpcutlist(0, -1, 0.0, 10, found, None)
    assert found == [cuts[0]]
    with pytest.raises(zarnex.SolverError, match=r"^Cut 0 is not a cut of the pool \(deleted, or of another problem\)$"):
        p.getcutslack(cuts[1])
    with pytest.raises(zarnex.SolverError, match="^Cut 0 is a null handle$"):
        p.getcutslack(zarnex.poolcut())
    with pytest.raises(zarnex.SolverError, match="^The interpretation 4 of the cut type is not -1, 1, 2 or 3$"):
        p.delcpcuts(0, 4, None)


def test_outside_a_node_no_lp_holds_a_pool_cut(lp):
    p, x, y = lp
    cuts = store_three(p, x, y)
    where, listed = [], ["stale"]
    p.getcutmap(cuts, where)
    assert where == [-1, -1, -1]
    assert p.getcutlist(0, -1, 10, listed) is None
    assert listed == []


@pytest.mark.parametrize("call, name", [
    (lambda p, x, y, c, b: p.addcuts([0], ["L"], [1.0], [0, 1], [x], [1.0]), "ZRNXaddcuts"),
    (lambda p, x, y, c, b: p.addcuts(mtype=[0], rtype=["L"], rhs=[1.0], mstart=[0, 1], mcols=[x], dmatval=[1.0]),
     "ZRNXaddcuts"),
    (lambda p, x, y, c, b: p.loadcuts(0, -1, c), "ZRNXloadcuts"),
    (lambda p, x, y, c, b: p.delcuts(0, 0, -1, 0.0), "ZRNXdelcuts"),
    (lambda p, x, y, c, b: p.setbranchcuts(c), "ZRNXsetbranchcuts"),
    (lambda p, x, y, c, b: p.setbranchbounds(b), "ZRNXsetbranchbounds"),
])
def test_node_members_raise_outside_a_node_callback(lp, call, name):
    p, x, y = lp
    cuts = store_three(p, x, y)
    bounds = p.storebounds([x], ["U"], [0.0])
    with pytest.raises(zarnex.SolverError) as e:
        call(p, x, y, cuts, bounds)
    assert str(e.value) == f"{name} works only from a callback of a node of the search"


@pytest.mark.parametrize("call, exc, msg", [
    (lambda p, x, y, c: p.getcutslack(), zarnex.InterfaceError,
     "getcutslack must be provided a single cut as the only argument"),
    (lambda p, x, y, c: p.getcutslack(c), zarnex.InterfaceError,
     "getcutslack must be provided a single cut as the only argument"),
    (lambda p, x, y, c: p.loadcuts(0, -1, [1]), zarnex.ModelError, "Invalid cut object 1"),
    (lambda p, x, y, c: p.setbranchbounds(1), zarnex.InterfaceError,
     "setbranchbounds must be given the object that storebounds returned"),
    (lambda p, x, y, c: p.storecuts(0, [0], ["L"], [1.0], [0, 1], [], [x], [1.0, 2.0]), zarnex.InterfaceError,
     "Mismatched lengths in arguments: expected 1, found 2"),
    (lambda p, x, y, c: p.storecuts(0, [0], ["L"], [1.0], [0], [], [x], [1.0]), zarnex.InterfaceError,
     "Mismatched lengths in arguments: expected 2, found 1"),
    (lambda p, x, y, c: p.storecuts(0, [0], ["N"], [1.0], [0, 1], [], [x], [1.0]), zarnex.SolverError,
     "The sense 'N' of cut 0 is not one of L, G, E"),
    (lambda p, x, y, c: p.storecuts(0, [0], ["L"], [float("nan")], [0, 1], [], [x], [1.0]), zarnex.SolverError,
     "The right-hand side of cut 0 is not a number"),
    (lambda p, x, y, c: p.storecuts(0, [0], ["L"], [1.0], [0, 1], [], [5], [1.0]), zarnex.SolverError,
     "Column index 5 in cut 0 is out of range: the problem has 2 columns"),
    (lambda p, x, y, c: p.storecuts(0, [0], ["L"], [1.0], [0, 1], [], [zarnex.var(name="z")], [1.0]),
     zarnex.ModelError, "Variable z not in problem"),
    (lambda p, x, y, c: p.storebounds([x], ["L"], [1e20]), zarnex.SolverError,
     "The value 1e+20 of bound 0 is an infinite lower bound"),
    (lambda p, x, y, c: p.loaddelayedrows([7]), zarnex.SolverError,
     "Row index 7 (entry 0) is out of range: the problem has 2 rows"),
])
def test_bad_arguments(lp, call, exc, msg):
    p, x, y = lp
    with pytest.raises(exc) as e:
        call(p, x, y, [])
    assert str(e.value) == msg


def test_marked_rows_keep_the_lp_optimum(lp):
    p, x, y = lp
    c1, c2 = p.getConstraint()
    p.loaddelayedrows([c1])
    p.loadmodelcuts(mrows=[c2])
    p.lpoptimize()
    assert p.attributes.lpobjval == pytest.approx(2.8)


def test_strongbranchcb_calls_back_after_each_change_and_stops_on_request(lp):
    p, x, y = lp
    p.lpoptimize()
    seen, objs, stats = [], [], []

    def after(prob, data, k):
        seen.append((prob is p, data, k))
        return 1 if k == 1 else 0

    data = object()
    before = sys.getrefcount(data)
    p.strongbranchcb([x, x, y], ["U", "L", "U"], [1.0, 2.0, 0.0], 100, objs, stats, after, data)
    # x <= 1 gives 2.5 (x = 1, y = 1.5); x >= 2 gives 2 (x = 2, y = 0); the
    # third change is not started.
    assert seen == [(True, data, 0), (True, data, 1)]
    assert objs == pytest.approx([2.5, 2.0, 0.0])
    assert stats == [1, 1, 0]
    seen.clear()
    assert sys.getrefcount(data) == before


def test_strongbranchcb_raises_the_callables_exception(lp, capfd):
    p, x, y = lp
    p.lpoptimize()

    def fails(prob, data, k):
        raise ValueError("no branching today")

    objs, stats = [], []
    with pytest.raises(ValueError, match="^no branching today$"):
        p.strongbranchcb([x, y], ["U", "U"], [1.0, 0.0], 100, objs, stats, fails)
    assert capfd.readouterr().err == "Problem in callback solvecb(), stopping optimization\n"
    with pytest.raises(zarnex.InterfaceError, match="^The callback of strongbranchcb must be callable$"):
        p.strongbranchcb([x], ["U"], [1.0], 100, objs, stats, 3)


# ---- cuts acting in a solve of the library's own search ------------------------------------

VALUES = [10, 13, 7, 8, 12, 9, 6, 11]
WEIGHTS = [5, 7, 4, 5, 6, 5, 3, 6]
CAPACITY = 20
BEST = max(sum(v for v, t in zip(VALUES, pick) if t)
           for pick in itertools.product((0, 1), repeat=len(VALUES))
           if sum(w for w, t in zip(WEIGHTS, pick) if t) <= CAPACITY)


def knapsack(capacity_row=True):
    """A 0-1 knapsack; BEST is its optimum by enumeration."""
    p = zarnex.problem(name="knapsack")
    p.setOutputEnabled(False)
    x = [zarnex.var(vartype=zarnex.binary, name=f"x{j}") for j in range(len(VALUES))]
    p.addVariable(x)
    if capacity_row:
        p.addConstraint(zarnex.Sum(w * v for w, v in zip(WEIGHTS, x)) <= CAPACITY)
    p.setObjective(zarnex.Sum(c * v for c, v in zip(VALUES, x)), sense=zarnex.maximize)
    return p, x


def overweight(values):
    return sum(w * v for w, v in zip(WEIGHTS, values)) > CAPACITY + 1e-6


def reject_overweight(prob, data, soltype, cutoff):
    """preintsol: a candidate over the capacity is rejected."""
    return (1 if overweight(prob.getSolution()) else None, None)


def test_cuts_added_at_the_nodes_act_as_lazy_constraints():
    p, x = knapsack(capacity_row=False)
    added = []

    def optnode(prob, data):
        sol = []
        prob.getlpsol(sol, None, None, None)
        if overweight(sol):
            prob.addcuts([0], ["L"], [CAPACITY], [0, len(x)], x, WEIGHTS)
            data.append(1)
        return 0

    p.addcboptnode(optnode, added, 0)
    p.addcbpreintsol(reject_overweight, None, 0)
    p.solve()
    assert added
    assert p.getObjVal() == pytest.approx(BEST)
    assert not overweight(p.getSolution(x))


def test_pool_cuts_loaded_at_the_nodes_are_listed_mapped_and_measured_there():
    p, x = knapsack(capacity_row=False)
    cuts = []
    p.storecuts(0, [5], ["L"], [CAPACITY], [0, len(x)], cuts, x, WEIGHTS)
    seen = {"loaded": 0, "listed": [], "map": [], "slack": []}

    def optnode(prob, data):
        active = []
        prob.getcutlist(5, 1, 10, active)
        if active:
            data["listed"].append(active)
            where = []
            prob.getcutmap(active, where)
            data["map"].append(where)
            data["slack"].append(prob.getcutslack(active[0]))
        violated = []
        if prob.getcpcutlist(5, 1, 1e-6, 10, violated, None):
            prob.loadcuts(5, 1, violated)
            data["loaded"] += 1
        return 0

    p.addcboptnode(optnode, seen, 0)
    p.addcbpreintsol(reject_overweight, None, 0)
    p.solve()
    assert p.getObjVal() == pytest.approx(BEST)
    assert seen["loaded"] >= 1
    assert seen["listed"] and all(active == cuts for active in seen["listed"])
    assert all(where == [0] for where in seen["map"])  # the model has no rows: the cut is row 0
    assert all(s >= -1e-6 for s in seen["slack"])      # the node's LP satisfies the loaded cut


def test_branch_bounds_and_cuts_set_at_the_root_apply_below_it():
    p, x = knapsack()
    # Valid for every solution: x0 <= 1 and the capacity row once more.
    bounds = p.storebounds([x[0]], ["U"], [1.0])
    cuts = []
    p.storecuts(0, [1], ["L"], [CAPACITY], [0, len(x)], cuts, x, WEIGHTS)
    calls = []

    def optnode(prob, data):
        prob.setbranchbounds(bounds)
        prob.setbranchcuts(cuts)
        data.append(1)
        return 0

    p.addcboptnode(optnode, calls, 0)
    p.solve()
    assert calls
    assert p.getObjVal() == pytest.approx(BEST)


@pytest.mark.parametrize("own_search", [1, -1])
def test_delayed_rows_hold_at_the_optimum(own_search):
    p, x = knapsack()
    p.loaddelayedrows(p.getConstraint())
    p.controls.treesearch = own_search
    p.solve()
    assert p.getObjVal() == pytest.approx(BEST)
    assert not overweight(p.getSolution(x))
