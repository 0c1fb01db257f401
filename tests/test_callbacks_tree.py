"""Callbacks of the library's own branch-and-bound: node events, candidate
solutions (preintsol), gap targets and user solutions, on small MIPs whose
optima are known by enumeration."""

import pytest

import zarnex
from test_callbacks import knapsack, knapsack_optimum
from zarnex.enums import SolStatus, SolveStatus

PREINTSOL_MSG = "Problem in PreIntSol callback: must return tuple of two elements, both being a number or None.\n"
GAP_MSG = "Problem in GapNotify callback: must return tuple of four elements, each being a number or None.\n"


def own_tree():
    p, x = knapsack()
    p.controls.treesearch = 1
    return p, x


def test_node_events_fire_with_their_arguments_and_the_optimum_holds():
    p, x = own_tree()
    seen = {name: [] for name in ["prenode", "optnode", "nodelpsolved", "infnode", "newnode", "nodecutoff",
                                  "intsol"]}

    def record(name):
        def f(prob, data, *args):
            # The node's LP solution once it is solved, the incumbent in intsol.
            if name in ("nodelpsolved", "optnode"):
                args = ([],)
                prob.getlpsol(args[0])
            elif name == "intsol":
                args = (prob.getSolution(x),)
            data.append(args)
        return f

    # Registered with default results (None): nothing changes the search.
    for name, data in seen.items():
        getattr(p, "addcb" + name)(record(name), data)
    assert p.solve() == (SolveStatus.COMPLETED, SolStatus.OPTIMAL)
    assert p.getObjVal() == knapsack_optimum() == 30
    assert seen["prenode"] and seen["optnode"] and seen["nodelpsolved"] and seen["newnode"]
    for parent, node, branch in seen["newnode"]:
        assert isinstance(parent, int) and node > parent and branch in (0, 1)
    assert all(len(a) == 1 and isinstance(a[0], int) for a in seen["nodecutoff"])
    for (sol,) in seen["nodelpsolved"] + seen["optnode"]:
        assert len(sol) == 4 and 3 * sol[0] + 5 * sol[1] + 7 * sol[2] + 9 * sol[3] <= 23.5 + 1e-9
    incumbent = seen["intsol"][-1][0]
    assert 4 * incumbent[0] + 6 * incumbent[1] + 9 * incumbent[2] + 11 * incumbent[3] == 30


@pytest.mark.parametrize("event", ["prenode", "optnode"])
@pytest.mark.parametrize("result", [1, True])
def test_a_node_marked_infeasible_is_dropped(event, result):
    p, _ = own_tree()
    getattr(p, "addcb" + event)(lambda prob, data: result)
    status, sol = p.solve()
    assert status == SolveStatus.COMPLETED and sol != SolStatus.OPTIMAL
    with pytest.raises(zarnex.SolverError):
        p.getObjVal()


def test_preintsol_sees_the_candidate_and_rejecting_all_leaves_no_solution():
    p, x = own_tree()
    seen = []

    def reject(prob, data, soltype, cutoff):
        data.append((soltype, cutoff, prob.getSolution(x)))
        return (1, None)

    p.addcbpreintsol(reject, seen)
    p.solve()
    assert p.attributes.mipsolutions == 0
    with pytest.raises(zarnex.SolverError):
        p.getObjVal()
    # The cutoff stays where it was: no candidate was taken.
    assert seen and len({cutoff for _, cutoff, _ in seen}) == 1
    for _, _, sol in seen:
        assert 3 * sol[0] + 5 * sol[1] + 7 * sol[2] + 9 * sol[3] <= 23.5 and sol[0] + sol[1] <= 3.2


def test_preintsol_new_cutoff_and_accept():
    p, _ = own_tree()
    cutoffs = []

    def accept(prob, data, soltype, cutoff):
        data.append(cutoff)
        return (None, 10.5) if len(data) == 1 else (0, None)

    p.addcbpreintsol(accept, cutoffs)
    assert p.solve() == (SolveStatus.COMPLETED, SolStatus.OPTIMAL) and p.getObjVal() == 30


@pytest.mark.parametrize("result", [[0, 1.0], (1,), (1.5, None), ("x", None), None])
def test_malformed_preintsol_result_rejects_and_stops(result, capfd):
    p, _ = own_tree()
    p.addcbpreintsol(lambda prob, data, soltype, cutoff: result)
    assert p.solve() == (SolveStatus.STOPPED, SolStatus.NOTFOUND)
    assert p.attributes.stopreason == zarnex.stop_genericerror
    assert capfd.readouterr().err == PREINTSOL_MSG + "Problem in callback preintsol(), stopping optimization\n"


def test_raising_preintsol_rejects_and_solve_raises(capfd):
    p, _ = own_tree()
    p.addcbpreintsol(lambda prob, data, soltype, cutoff: {}["missing"])
    with pytest.raises(KeyError):
        p.solve()
    assert p.attributes.mipsolutions == 0
    assert capfd.readouterr().err == "Problem in callback preintsol(), stopping optimization\n"


def test_gapnotify_sets_new_targets():
    p, _ = own_tree()
    p.controls.gapnotifyrelgap = 0.5
    gaps = []

    def tighten(prob, data):
        data.append(prob.attributes.mipgap)
        return (0.01, None, None, None)

    p.addcbgapnotify(tighten, gaps)
    assert p.solve() == (SolveStatus.COMPLETED, SolStatus.OPTIMAL) and p.getObjVal() == 30
    # First at a gap within 50%, then again once within the new 1%.
    assert len(gaps) == 2 and gaps[0] <= 0.5 and gaps[1] <= 0.01


@pytest.mark.parametrize("result", [(0.01, None, None), [0.01, None, None, None], (0.01, "x", None, None)])
def test_malformed_gapnotify_result_stops(result, capfd):
    p, _ = own_tree()
    p.controls.gapnotifyrelgap = 0.5
    p.addcbgapnotify(lambda prob, data: result)
    assert p.solve()[0] == SolveStatus.STOPPED
    assert capfd.readouterr().err == GAP_MSG + "Problem in callback gapnotify(), stopping optimization\n"


def test_usersolnotify_tells_what_became_of_a_user_solution():
    p, _ = own_tree()
    p.addmipsol([0, 0, 2, 0], None, "two of c")
    told = []
    p.addcbusersolnotify(lambda prob, data, name, status: data.append((name, status)), told)
    p.solve()
    assert p.getObjVal() == 30
    assert len(told) == 1 and told[0][0] == "two of c" and isinstance(told[0][1], int)


def test_interrupt_and_a_raising_callable_stop_the_own_search():
    from test_callbacks import hard_mip
    p = hard_mip()
    p.controls.treesearch = 1
    nodes = []

    def stop_at_fifty(prob, data):
        data.append(1)
        if len(data) == 50:
            prob.interrupt(zarnex.stop_user)

    p.addcbprenode(stop_at_fifty, nodes)
    assert p.solve()[0] == SolveStatus.STOPPED and p.attributes.stopreason == zarnex.stop_user
    assert len(nodes) == 50
    p.removecbprenode()
    p.addcboptnode(lambda prob, data: 1 / 0)
    with pytest.raises(ZeroDivisionError):
        p.solve()
    assert p.attributes.stopreason == zarnex.stop_genericerror



@pytest.mark.parametrize("choice", ["candidate", "own"])
def test_chgbranchobject_replaces_the_branching_and_the_optimum_holds(choice):
    import math
    p, x = own_tree()
    shown = []

    def branch(prob, data, obranch):
        data.append(obranch)
        if choice == "candidate":
            return obranch
        # Our own split of the first fractional variable.
        for var, v in zip(x, prob.getSolution(x)):
            if abs(v - round(v)) > 1e-6:
                return zarnex.branchobj(prob, [var <= math.floor(v), var >= math.ceil(v)])
        return obranch

    p.addcbchgbranchobject(branch, shown)
    assert p.solve() == (SolveStatus.COMPLETED, SolStatus.OPTIMAL) and p.getObjVal() == 30
    assert shown and all(isinstance(b, zarnex.branchobj) for b in shown)


def test_chgbranchobject_must_return_a_branching_object(capfd):
    p, _ = own_tree()
    p.addcbchgbranchobject(lambda prob, data, obranch: None)
    assert p.solve()[0] == SolveStatus.STOPPED
    assert p.attributes.stopreason == zarnex.stop_genericerror
    assert capfd.readouterr().err == ("returned object from chgbranchobject() should be a branching object\n"
                                      "Problem in callback chgbranchobject(), stopping optimization\n")


def test_a_valid_cut_added_at_the_nodes_keeps_the_optimum():
    p, x = own_tree()
    added = []

    def cut(prob, data):
        # a + b <= 3 holds for every integer point of a + b <= 3.2.
        prob.addcuts([1], ["L"], [3.0], [0, 2], [x[0], x[1]], [1.0, 1.0])
        data.append(1)
        return 0

    p.addcboptnode(cut, added)
    assert p.solve() == (SolveStatus.COMPLETED, SolStatus.OPTIMAL) and p.getObjVal() == 30
    assert added


FIRING = ["message", "intsol", "miplog", "checktime", "optnode", "prenode", "nodelpsolved", "newnode",
          "nodecutoff", "infnode", "preintsol", "gapnotify", "chgbranchobject", "usersolnotify",
          "beforeobjective", "afterobjective"]


@pytest.mark.parametrize("event", FIRING)
def test_a_raising_callable_on_any_event_stops_the_solve_and_is_raised(event, capfd):
    p, _ = own_tree()
    p.controls.gapnotifyrelgap = 0.5
    p.addmipsol([0, 0, 2, 0], None, "start")

    class Raised(Exception):
        pass

    def boom(prob, data, *args):
        raise Raised(event)

    getattr(p, "addcb" + event)(boom)
    with pytest.raises(Raised, match=f"^{event}$"):
        p.solve()
    assert capfd.readouterr().err.endswith(", stopping optimization\n")
    # Removed, the next solve runs to the optimum.
    getattr(p, "removecb" + event)()
    assert p.solve() == (SolveStatus.COMPLETED, SolStatus.OPTIMAL) and p.getObjVal() == 30
