"""A problem while it is being solved: what other threads and message handlers
may do with it, with the solve and with the library."""

import contextlib
import gc
import os
import subprocess
import sys
import threading

import pytest

import zarnex

BUSY = "problem is being solved"


@pytest.fixture(autouse=True)
def no_handlers():
    with contextlib.suppress(zarnex.InterfaceError):
        zarnex.removecbmsghandler(None, None)
    yield
    with contextlib.suppress(zarnex.InterfaceError):
        zarnex.removecbmsghandler(None, None)


def fixed_lp():
    """min x + y + 2z with x fixed at 7, y >= 1, x + y + z >= 10: x, y, z = 7, 3, 0."""
    x = zarnex.var(name="x", lb=7, ub=7)
    y = zarnex.var(name="y", lb=1)
    z = zarnex.var(name="z")
    p = zarnex.problem(name="fixed")
    p.setOutputEnabled(False)
    p.addVariable(x, y, z)
    p.addConstraint(zarnex.constraint(x + y + z >= 10, name="total"))
    p.setObjective(x + y + 2 * z)
    return p, x, y, z


# Every member that changes the problem or reads what a solve writes; each
# must be refused with BUSY while the problem solves.  (Releases are tried
# in a process of their own below: they used to crash it.)
REFUSED = {
    "addVariable": lambda p, x: p.addVariable(zarnex.var()),
    "delVariable": lambda p, x: p.delVariable(0),
    "addConstraint": lambda p, x: p.addConstraint(x <= 100),
    "delConstraint": lambda p, x: p.delConstraint(0),
    "addSOS": lambda p, x: p.addSOS(zarnex.sos([x], [1])),
    "addIndicator": lambda p, x: p.addIndicator(zarnex.var(vartype=zarnex.binary) == 1, x <= 8),
    "setObjective": lambda p, x: p.setObjective(2 * x),
    "addObjective": lambda p, x: p.addObjective(x, priority=1),
    "setControl": lambda p, x: p.setControl("timelimit", 5),
    "controls.timelimit =": lambda p, x: setattr(p.controls, "timelimit", 5),
    "read": lambda p, x: p.read(os.devnull),
    "write": lambda p, x: p.write(os.path.join(os.environ.get("TMPDIR", "/tmp"), "busy.lp")),
    "setlogfile": lambda p, x: p.setlogfile(os.devnull),
    "copy": lambda p, x: p.copy(),
    "solve": lambda p, x: p.solve(),
    "getSolution": lambda p, x: p.getSolution(),
    "getDual": lambda p, x: p.getDual(),
    "getSlack": lambda p, x: p.getSlack(),
    "getRCost": lambda p, x: p.getRCost(),
    "getObjVal": lambda p, x: p.getObjVal(),
    "getProbStatus": lambda p, x: p.getProbStatus(),
    "getProbStatusString": lambda p, x: p.getProbStatusString(),
    # members of the solver API: changes, reads of results and solves alike
    "chgbounds": lambda p, x: p.chgbounds([x], ["U"], [8.0]),
    "addcols": lambda p, x: p.addcols([1.0], [0], [], [], [0.0], [1.0]),
    "getlpsol": lambda p, x: p.getlpsol([], [], [], []),
    "getrows": lambda p, x: p.getrows([], [], [], 10, 0, 0),
    "lpoptimize": lambda p, x: p.lpoptimize(),
    "loadproblem": lambda p, x: p.loadproblem("", [], [], [], [], [0.0], [], [], [], [], []),
}


def attempt(calls, p, x):
    """What each call raised (its message), or "returned"."""
    out = {}
    for name, call in calls.items():
        try:
            call(p, x)
            out[name] = "returned"
        except zarnex.InterfaceError as err:
            out[name] = str(err)
        except Exception as err:  # noqa: BLE001 - any other outcome is a failure, shown in full
            out[name] = repr(err)
    return out


def check_untouched_results(p, x, y, z):
    # The solve's values belong to the problem as it was built.
    assert p.attributes.cols == 3 and p.attributes.rows == 1
    assert p.getSolution(x) == pytest.approx(7)
    assert p.getSolution([x, y, z]) == pytest.approx([7, 3, 0])
    assert p.getObjVal() == pytest.approx(10)


def test_a_handler_cannot_change_the_problem_it_is_solving():
    p, x, y, z = fixed_lp()
    seen = {}

    def handler(*args):
        if not seen:
            seen.update(attempt(REFUSED, p, x))
            # reading controls and attributes is fine
            seen["reads"] = (p.controls.timelimit > 0, p.attributes.cols, p.name())

    zarnex.addcbmsghandler(handler, None, 0)
    p.solve()
    assert seen.pop("reads") == (True, 3, "fixed")
    assert seen == {name: BUSY for name in REFUSED}
    check_untouched_results(p, x, y, z)
    # once the solve is over the problem takes changes again
    p.addConstraint(x + y <= 20)
    assert p.attributes.rows == 2


def test_another_thread_cannot_change_a_solving_problem():
    p, x, y, z = fixed_lp()
    inside, resume = threading.Event(), threading.Event()
    solved = []

    def handler(*args):
        # The first log line holds the solve until the main thread is done.
        if not inside.is_set():
            inside.set()
            resume.wait(60)

    zarnex.addcbmsghandler(handler, None, 0)
    worker = threading.Thread(target=lambda: solved.append(p.solve()))
    worker.start()
    try:
        assert inside.wait(60)
        seen = attempt(REFUSED, p, x)
    finally:
        resume.set()
        worker.join(60)
    assert seen == {name: BUSY for name in REFUSED}
    assert len(solved) == 1
    check_untouched_results(p, x, y, z)


def test_the_solve_keeps_its_problem_alive():
    x = zarnex.var(name="x", lb=2)
    holder = [zarnex.problem(x, x)]
    holder[0].setOutputEnabled(False)
    solve = holder[0].solve

    def handler(*args):
        holder.clear()
        gc.collect()

    zarnex.addcbmsghandler(handler, None, 0)
    solve()
    zarnex.removecbmsghandler(None, None)
    assert solve.__self__.getSolution(x) == pytest.approx(2)


# Releases that used to free what the solve still used: the process crashed
# when the solve returned (or aborted at once).  Each runs in its own process.
RELEASE = """
import sys, threading
import zarnex
how, where = sys.argv[1], sys.argv[2]
x = zarnex.var(lb=1)
p = zarnex.problem(x, x)
p.setOutputEnabled(where == "log")
outcome = []
def release():
    if outcome:
        return
    try:
        if how == "exit":
            p.__exit__(None, None, None)
        elif how == "with":
            with p:
                pass
        elif how == "reset":
            p.reset()
        elif how == "free":
            zarnex.free()
        outcome.append("released")
    except zarnex.InterfaceError as err:
        outcome.append("refused: " + str(err))
inside, resume = threading.Event(), threading.Event()
def handler(*args):
    if not inside.is_set():
        inside.set()
        release() if where == "handler" else resume.wait(60)
class Releasing:
    # the problem's log lines are written by a stream that releases
    def write(self, text):
        release()
        return len(text)
    def flush(self):
        pass
if where == "log":
    saved, sys.stdout = sys.stdout, Releasing()
    try:
        p.solve()
    finally:
        sys.stdout = saved
elif where == "thread":
    zarnex.addcbmsghandler(handler, None, 0)
    worker = threading.Thread(target=p.solve)
    worker.start()
    inside.wait(60)
    release()
    resume.set()
    worker.join(60)
else:
    zarnex.addcbmsghandler(handler, None, 0)
    p.solve()
print(outcome[0])
print("value", p.getSolution(x))
"""


@pytest.mark.parametrize("how", ["exit", "with", "reset", "free"])
@pytest.mark.parametrize("where", ["handler", "thread", "log"])
def test_releasing_during_a_solve_is_refused_without_a_crash(how, where):
    run = subprocess.run([sys.executable, "-c", RELEASE, how, where], capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stderr
    refusal = ("The solver library cannot be freed while a problem is being solved" if how == "free" else BUSY)
    assert run.stdout.splitlines() == ["refused: " + refusal, "value 1.0"]


# Python code that runs inside a member call (here the generator that
# addConstraint reads) may neither solve nor release the problem the call
# is working on.
INSIDE_A_CALL = """
import zarnex
x, y = zarnex.var(name="x"), zarnex.var(name="y")
p = zarnex.problem(x, y, x + y, sense=zarnex.maximize)
p.setOutputEnabled(False)
def rows():
    yield x <= 1
    for call in (p.solve, p.reset, lambda: p.__exit__(None, None, None), zarnex.free):
        try:
            call()
            print("returned")
        except zarnex.InterfaceError as err:
            print(err)
    yield y <= 2
p.addConstraint(rows())
p.solve()
print(p.getSolution())
"""


def test_a_problem_in_the_middle_of_a_call_is_neither_solved_nor_released():
    run = subprocess.run([sys.executable, "-c", INSIDE_A_CALL], capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stderr
    assert run.stdout.splitlines() == ["problem is in use by another call"] * 3 + [
        "The solver library cannot be freed while a problem is in use by another call", "[1.0, 2.0]"]
