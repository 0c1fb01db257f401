"""Solver log on sys.stdout, the output switches and global message handlers."""

import contextlib
import io
import time

import pytest

import zarnex
from conftest import market_split
from zarnex.enums import SolveStatus


@pytest.fixture(autouse=True)
def clean_output():
    """Module output on and no Python message handlers, before and after."""
    zarnex.setOutputEnabled(True)
    with contextlib.suppress(zarnex.InterfaceError):
        zarnex.removecbmsghandler(None, None)
    yield
    zarnex.setOutputEnabled(True)
    with contextlib.suppress(zarnex.InterfaceError):
        zarnex.removecbmsghandler(None, None)


def small_lp(name):
    """max x + y with x + 2y <= 4, 3x + y <= 6: optimum 2.8."""
    x, y = zarnex.var(name="x"), zarnex.var(name="y")
    p = zarnex.problem(name=name, sense=zarnex.maximize)
    p.addVariable(x, y)
    p.addConstraint(x + 2 * y <= 4, 3 * x + y <= 6)
    p.setObjective(x + y)
    return p


def solve_log(p):
    """What solving p writes to sys.stdout."""
    buf = io.StringIO()
    with contextlib.redirect_stdout(buf):
        p.solve()
    assert p.getObjVal() == pytest.approx(2.8)
    return buf.getvalue()


def test_log_follows_redirected_stdout():
    log = solve_log(small_lp("redirected"))
    assert "LP has 2 rows; 2 cols; 4 nonzeros" in log
    assert log.endswith("\n")


@pytest.mark.parametrize(
    "module_on, p_on, p_prints, q_prints",
    [
        (True, 1, True, True),
        (True, 0, False, True),
        (False, 1, False, False),
        (False, 0, False, False),
    ],
)
def test_output_switches(module_on, p_on, p_prints, q_prints):
    p, q = small_lp("p"), small_lp("q")
    zarnex.setOutputEnabled(module_on)
    p.setOutputEnabled(p_on)
    assert zarnex.getOutputEnabled() is module_on
    assert p.getOutputEnabled() is bool(p_on)
    assert bool(solve_log(p)) is p_prints
    assert bool(solve_log(q)) is q_prints


def test_handler_receives_the_log_with_its_data():
    seen = []
    data = object()

    def handler(obj, d, thread, msg, msgtype, msgcode):
        seen.append((type(obj).__name__, d, type(thread).__name__, msg, msgtype))

    zarnex.addcbmsghandler(handler, data, 0)
    # The handler gets the lines whatever the output switches say.
    zarnex.setOutputEnabled(False)
    assert solve_log(small_lp("handled")) == ""
    assert ("zrnxobject", data, "generic", "LP has 2 rows; 2 cols; 4 nonzeros", 1) in seen
    zarnex.removecbmsghandler(handler, data)
    count = len(seen)
    solve_log(small_lp("after"))
    assert len(seen) == count


def h1(*args):
    pass


def h2(*args):
    pass


D1, D2 = ("d1",), ("d2",)


@pytest.mark.parametrize(
    "handler, data, left",
    [
        (None, None, set()),
        ("a", None, {"b"}),
        (None, D2, {"a"}),
        ("b", D2, {"a"}),
        ("a", D2, None),  # no registration has both
    ],
)
def test_removal_rules(handler, data, left):
    called = set()
    handlers = {key: (lambda *args, key=key: called.add(key)) for key in "ab"}
    zarnex.addcbmsghandler(handlers["a"], D1, 0)
    zarnex.addcbmsghandler(handlers["b"], D2, 0)
    target = handlers.get(handler)
    if left is None:
        with pytest.raises(zarnex.InterfaceError, match="^Callback not found$"):
            zarnex.removecbmsghandler(target, data)
        left = {"a", "b"}
    else:
        zarnex.removecbmsghandler(target, data)
    solve_log(small_lp("rules"))
    assert called == left


def test_remove_all_then_nothing_left():
    zarnex.addcbmsghandler(h1, None, 0)
    zarnex.addcbmsghandler(h2, None, 5)
    zarnex.removecbmsghandler(None, None)
    with pytest.raises(zarnex.InterfaceError, match="^Callback not found$"):
        zarnex.removecbmsghandler(None, None)


def test_handler_error_surfaces_from_the_solve():
    def bad(*args):
        raise RuntimeError("handler failed")

    zarnex.addcbmsghandler(bad, None, 0)
    with pytest.raises(RuntimeError, match="^handler failed$"):
        small_lp("failing").solve()


@pytest.mark.parametrize("error", [RuntimeError("handler failed"), KeyboardInterrupt("stop")])
def test_handler_error_stops_a_long_solve(error):
    p = market_split()
    p.controls.timelimit = 60

    def bad(*args):
        raise error

    zarnex.addcbmsghandler(bad, None, 0)
    start = time.monotonic()
    with pytest.raises(type(error)) as raised:
        p.solve()
    # Stopped at once, not at the time limit (the margin is wide on purpose).
    assert time.monotonic() - start < 30
    assert raised.value is error
    assert p.attributes.solvestatus is SolveStatus.STOPPED
    # the solve is over: the problem takes changes again
    p.addVariable(zarnex.var())
    assert p.attributes.cols == 51


@pytest.mark.parametrize("handler", [None, 42, [h1]])
def test_a_handler_must_be_callable(handler):
    with pytest.raises(TypeError) as err:
        zarnex.addcbmsghandler(handler, None, 0)
    assert str(err.value) == ("addcbmsghandler: the message handler must be callable, not "
                              + type(handler).__name__)
    # nothing was registered: later solves are not disturbed
    with pytest.raises(zarnex.InterfaceError, match="^Callback not found$"):
        zarnex.removecbmsghandler(None, None)
    assert solve_log(small_lp("after")) != ""


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: zarnex.addcbmsghandler(h1, None),
         "Incorrect arguments in addcbmsghandler. Must provide correct list of three arguments"),
        (lambda: zarnex.addcbmsghandler(h1, None, "high"),
         "Incorrect arguments in addcbmsghandler. Must provide correct list of three arguments"),
        (lambda: zarnex.removecbmsghandler(h1),
         "Incorrect arguments in removecbmsghandler. Must provide correct list of two arguments"),
    ],
)
def test_argument_errors(call, message):
    with pytest.raises(zarnex.InterfaceError) as err:
        call()
    assert str(err.value) == message
