"""Python callables on the solver's events: registration, removal, copying,
the view a callable receives, result conversions, and a failing callable
stopping the solve."""

import itertools
import sys
import threading

import pytest

import zarnex
from conftest import market_split
from zarnex.enums import SolStatus, SolveStatus

EVENTS = ["bariteration", "barlog", "chgbranchobject", "cutlog", "destroymt", "gapnotify", "miplog", "infnode",
          "intsol", "lplog", "message", "mipthread", "newnode", "nodecutoff", "nodelpsolved", "optnode",
          "preintsol", "prenode", "usersolnotify", "checktime", "beforeobjective", "afterobjective"]

STOP_LINE = "Problem in callback, stopping optimization\n"


def knapsack():
    """max 4a + 6b + 9c + 11d over integers 0..10 with 3a + 5b + 7c + 9d <= 23.5
    and a + b <= 3.2; its optimum (30) is found by enumeration below."""
    x = [zarnex.var(vartype=zarnex.integer, ub=10, name=n) for n in "abcd"]
    p = zarnex.problem(name="knapsack", sense=zarnex.maximize)
    p.setOutputEnabled(False)
    p.addVariable(x)
    p.addConstraint(3 * x[0] + 5 * x[1] + 7 * x[2] + 9 * x[3] <= 23.5, x[0] + x[1] <= 3.2)
    p.setObjective(4 * x[0] + 6 * x[1] + 9 * x[2] + 11 * x[3])
    return p, x


def knapsack_optimum():
    return max(4 * a + 6 * b + 9 * c + 11 * d
               for a, b, c, d in itertools.product(range(11), repeat=4)
               if 3 * a + 5 * b + 7 * c + 9 * d <= 23.5 and a + b <= 3.2)


def hard_mip():
    """A MIP that needs minutes to prove optimal: only a stop ends it early."""
    p = market_split()
    p.controls.timelimit = 60
    return p


def test_every_event_has_its_two_members():
    for ev in EVENTS:
        assert callable(getattr(zarnex.problem, "addcb" + ev))
        assert callable(getattr(zarnex.problem, "removecb" + ev))
    names = [n for n in dir(zarnex.problem) if n.startswith(("addcb", "removecb"))]
    assert len(names) == 44


def test_intsol_sees_each_incumbent_through_the_view():
    p, x = knapsack()
    seen = []

    def on_intsol(prob, data):
        assert prob is not p
        data.append((prob.attributes.mipobjval, prob.getSolution(x)))

    p.addcbintsol(on_intsol, seen)
    assert p.solve() == (SolveStatus.COMPLETED, SolStatus.OPTIMAL)
    best = knapsack_optimum()
    assert p.getObjVal() == best == 30
    objs = [obj for obj, _ in seen]
    assert objs == sorted(objs) and len(objs) == len(set(objs)) and objs[-1] == best
    for obj, sol in seen:
        assert obj == pytest.approx(4 * sol[0] + 6 * sol[1] + 9 * sol[2] + 11 * sol[3])
        assert all(v == round(v) for v in sol)


def test_message_gets_each_log_line_and_the_end_of_output():
    p, _ = knapsack()
    lines = []
    p.addcbmessage(lambda prob, data, msg, msgtype: data.append((msg, msgtype)), lines)
    p.solve()
    # The problem's own printing is off; the callback still gets every line.
    assert any(m.startswith("Running HiGHS") and t == 1 for m, t in lines)
    assert ("", 0) in lines
    assert all(isinstance(m, str) and t in (0, 1, 3, 4) for m, t in lines)


def test_miplog_sees_the_mip_log():
    p, _ = knapsack()
    count = []
    p.addcbmiplog(lambda prob, data: data.append(prob.attributes.mipobjval), count)
    p.solve()
    assert count and p.getObjVal() == 30


@pytest.mark.parametrize("result, stops", [(None, False), (0, False), (False, False), (True, True), (1, True),
                                           (2.5, True), ("no", True)])
def test_checktime_result_asks_to_stop(result, stops):
    # True stores 1 and any object that is no integer stores -1: both stop.
    p = hard_mip()
    calls = []

    def check(prob, data):
        calls.append(1)
        if len(calls) > 3 and not stops:
            prob.interrupt(zarnex.stop_nodelimit)
        return result

    p.addcbchecktime(check)
    status, _ = p.solve()
    assert status == SolveStatus.STOPPED
    assert p.attributes.stopreason == (zarnex.stop_user if stops else zarnex.stop_nodelimit)


def test_interrupt_from_a_callback_keeps_the_incumbent():
    p = hard_mip()
    found = []

    def first(prob, data):
        data.append(prob.attributes.mipobjval)
        prob.interrupt(zarnex.stop_user)

    p.addcbintsol(first, found)
    assert p.solve() == (SolveStatus.STOPPED, SolStatus.FEASIBLE)
    assert p.attributes.stopreason == zarnex.stop_user
    assert len(found) >= 1 and p.getObjVal() == found[-1]


def test_priority_decides_the_order():
    p, _ = knapsack()
    order = []
    for name, prio in [("low", -5), ("first", 10), ("mid", 0), ("mid2", 0)]:
        p.addcbintsol(lambda prob, data: order.append(data), name, prio)
    p.solve()
    assert order[:4] == ["first", "mid", "mid2", "low"]
    assert len(order) % 4 == 0


def test_raising_callback_stops_the_solve_and_solve_raises_it(capfd):
    p = hard_mip()
    calls = []

    class Boom(Exception):
        pass

    def bad(prob, data):
        calls.append(1)
        raise Boom("at the first incumbent")

    p.addcbintsol(bad)
    p.addcbchecktime(lambda prob, data: calls.append(2))
    with pytest.raises(Boom, match="^at the first incumbent$"):
        p.solve()
    # Nothing more was called once the callable had raised.
    assert calls[-1] == 1 and calls.count(1) == 1
    assert p.attributes.solvestatus == SolveStatus.STOPPED
    assert p.attributes.stopreason == zarnex.stop_genericerror
    assert capfd.readouterr().err == STOP_LINE
    # The next solve runs normally.
    p.removecbintsol(bad)
    p.removecbchecktime()
    p.controls.timelimit = 0.5
    assert p.solve()[0] == SolveStatus.STOPPED and p.attributes.stopreason == zarnex.stop_timelimit


@pytest.mark.parametrize("event", ["checktime", "miplog"])
def test_raising_callback_of_an_int_event_asks_to_stop(event, capfd):
    p = hard_mip()
    getattr(p, "addcb" + event)(lambda prob, data: 1 / 0)
    with pytest.raises(ZeroDivisionError):
        p.solve()
    assert p.attributes.solvestatus == SolveStatus.STOPPED
    assert capfd.readouterr().err == STOP_LINE


def test_message_callback_that_raises_names_its_event(capfd):
    p, _ = knapsack()

    def bad(prob, data, msg, msgtype):
        raise KeyError(msg)

    p.addcbmessage(bad)
    with pytest.raises(KeyError, match="Running HiGHS"):
        p.solve()
    assert capfd.readouterr().err == "Problem in callback message(), stopping optimization\n"


def test_add_and_remove_rules():
    p = zarnex.problem()

    def f(prob, data):
        pass

    def g(prob, data):
        pass

    d1, d2 = object(), object()
    # Nothing registered: removing everything is fine, removing f is not.
    assert p.removecbintsol() is None
    with pytest.raises(zarnex.InterfaceError, match="^Cannot remove callback from an empty set$"):
        p.removecbintsol(f)
    p.addcbintsol(g)
    with pytest.raises(zarnex.InterfaceError, match="^Callback not found$"):
        p.removecbintsol(f)
    with pytest.raises(zarnex.InterfaceError, match="^Callback not found$"):
        p.removecbintsol(g, d1)
    # The same callable twice with other data: data None removes both.
    p.addcbintsol(f, d1)
    p.addcbintsol(f, d2)
    p.removecbintsol(f, None)
    with pytest.raises(zarnex.InterfaceError, match="^Callback not found$"):
        p.removecbintsol(f)
    # By data alone.
    p.addcbintsol(f, d1)
    p.removecbintsol(None, d1)
    p.removecbintsol(g)
    with pytest.raises(zarnex.InterfaceError, match="^Cannot remove callback from an empty set$"):
        p.removecbintsol(g)


@pytest.mark.parametrize("call, message", [
    (lambda p: p.addcbintsol(5), "Cannot add callback"),
    (lambda p: p.addcbintsol(), "Cannot add callback"),
    (lambda p: p.addcbintsol(print, None, "high"), "Cannot add callback"),
    (lambda p: p.addcbintsol(print, nosuch=1), "Cannot add callback"),
    (lambda p: p.removecbintsol(5), "Cannot remove callback"),
    (lambda p: p.removecbintsol(print, None, 3), "Cannot remove callback"),
    (lambda p: p.copycallbacks(5), "copycallbacks() must be called with the source problem as argument"),
    (lambda p: p.copycallbacks(), "copycallbacks() must be called with the source problem as argument"),
    (lambda p: p.copycallbacks(zarnex.problem.__new__(zarnex.problem)),
     "copycallbacks() must be called with the source problem as argument"),
])
def test_wrong_arguments(call, message):
    p = zarnex.problem()
    with pytest.raises(zarnex.InterfaceError) as err:
        call(p)
    assert str(err.value) == message


def test_uninitialised_problem():
    p = zarnex.problem()
    p.__exit__(None, None, None)
    for call in (lambda: p.addcbintsol(print), lambda: p.removecbintsol(), lambda: p.interrupt(0),
                 lambda: p.copycallbacks(zarnex.problem())):
        with pytest.raises(zarnex.ModelError, match="^Problem is not initialized$"):
            call()
    with pytest.raises(zarnex.InterfaceError, match="^copycallbacks"):
        zarnex.problem().copycallbacks(p)


def test_references_come_back_after_removal_and_release():
    def f(prob, data, *rest):
        pass

    data = object()
    before = sys.getrefcount(f), sys.getrefcount(data)
    p, _ = knapsack()
    p.addcbintsol(f, data)
    p.addcbmessage(f, data, 3)
    assert (sys.getrefcount(f), sys.getrefcount(data)) == (before[0] + 2, before[1] + 2)
    p.solve()
    p.removecbintsol(f, data)
    p.removecbmessage()
    assert (sys.getrefcount(f), sys.getrefcount(data)) == before
    # Released with the problem too.
    p.addcbintsol(f, data)
    q = p.copy()
    assert (sys.getrefcount(f), sys.getrefcount(data)) == (before[0] + 2, before[1] + 2)
    del p, q
    assert (sys.getrefcount(f), sys.getrefcount(data)) == before


def test_copy_and_copycallbacks_give_independent_registrations():
    p, _ = knapsack()
    seen = []
    p.addcbintsol(lambda prob, data: data.append(("p", prob.attributes.mipobjval)), seen)
    q = p.copy()
    r, _ = knapsack()
    r.copycallbacks(p)
    # Removed from the source, the copies stay registered.
    p.removecbintsol()
    for prob, tag in [(p, "p"), (q, "q"), (r, "r")]:
        seen.clear()
        prob.solve()
        assert prob.getObjVal() == 30
        assert bool(seen) == (tag != "p")


def test_the_view_after_the_call_is_uninitialised():
    p, x = knapsack()
    kept = []
    p.addcbintsol(lambda prob, data: data.append(prob), kept)
    p.solve()
    assert kept and all(v is not p for v in kept)
    with pytest.raises(zarnex.ModelError, match="^Problem is not initialized$"):
        kept[0].getSolution()
    # The registering problem is untouched.
    assert p.getSolution(x[2]) in (2.0, 3.0) and p.getObjVal() == 30


def test_callbacks_registered_or_removed_from_a_callback():
    p, _ = knapsack()
    order = []

    def later(prob, data):
        order.append("later")

    def first(prob, data):
        order.append("first")
        # Changes only later firings; on the view they act on p.
        prob.removecbintsol(first)
        prob.addcbintsol(later)

    p.addcbintsol(first)
    p.solve()
    assert order[0] == "first" and order.count("first") == 1
    assert order[1:] and set(order[1:]) == {"later"}
    p.removecbintsol(later)
    assert p.removecbintsol() is None


def test_every_event_registers_copies_and_removes():
    # Registered with results that change nothing, on every event at once:
    # the own search runs (node events need it) and reaches the optimum.
    p, _ = knapsack()
    neutral = {"preintsol": (None, None), "gapnotify": (None, None, None, None)}

    def make(ev):
        def f(prob, data, *rest):
            return rest[0] if ev == "chgbranchobject" else neutral.get(ev)
        return f

    callables = {ev: make(ev) for ev in EVENTS}
    for ev in EVENTS:
        getattr(p, "addcb" + ev)(callables[ev], ev, 1)
    q = p.copy()
    for ev in EVENTS:
        getattr(q, "removecb" + ev)(callables[ev], ev)
        with pytest.raises(zarnex.InterfaceError, match="^Cannot remove callback from an empty set$"):
            getattr(q, "removecb" + ev)(callables[ev])
    assert p.solve() == (SolveStatus.COMPLETED, SolStatus.OPTIMAL) and p.getObjVal() == 30
    for ev in EVENTS:
        getattr(p, "removecb" + ev)()

def test_the_readme_example_prints_what_it_shows(capsys):
    import pathlib
    readme = (pathlib.Path(__file__).parent.parent / "README.md").read_text()
    section = readme.split("\n## Callbacks\n", 1)[1]
    exec(section.split("```python\n", 1)[1].split("```", 1)[0], {})
    assert capsys.readouterr().out == "30.0 30.0\n"


@pytest.mark.parametrize("act", [lambda v: v.reset(), lambda v: v.__exit__(None, None, None), lambda v: v.solve()],
                         ids=["reset", "exit", "solve"])
def test_the_view_neither_releases_nor_solves_the_problem(act):
    p, _ = knapsack()
    p.addcbintsol(lambda prob, data: act(prob))
    with pytest.raises(zarnex.InterfaceError, match="^problem is in use by another call$"):
        p.solve()
    p.removecbintsol()
    assert p.solve() == (SolveStatus.COMPLETED, SolStatus.OPTIMAL) and p.getObjVal() == 30


def test_solves_in_threads_call_their_own_callbacks():
    results = {}

    def run(tag):
        p = hard_mip()
        calls = []

        def check(prob, data):
            data.append(tag)
            return len(data) >= 20

        p.addcbchecktime(check, calls)
        status, _ = p.solve()
        results[tag] = (status, set(calls), len(calls), p.attributes.stopreason)

    threads = [threading.Thread(target=run, args=(tag,)) for tag in "ab"]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for tag in "ab":
        assert results[tag] == (SolveStatus.STOPPED, {tag}, 20, zarnex.stop_user)
