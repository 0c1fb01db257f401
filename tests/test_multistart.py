"""Multistart members: argument errors, and a multistart run that keeps the
best of several local optima."""

import math

import pytest

import zarnex as zx
from zarnex.enums import SolStatus, SolveStatus


@pytest.fixture
def model():
    """min sin(x) + 0.05 x over 0 <= x <= 12: local minima at x = 0 and where
    cos(x) = -0.05 with sin(x) < 0; the global one is 2 pi - acos(-0.05)."""
    p = zx.problem()
    p.controls.output = 0
    x = zx.var(lb=0, ub=12, name="x")
    p.addVariable(x)
    p.setObjective(zx.sin(x) + 0.05 * x)
    return p, x


@pytest.mark.parametrize("call, message", [
    (lambda p, x: p.msaddjob(1, None, None, {}, None), "Incorrect arguments in msaddjob"),
    (lambda p, x: p.msaddjob("a", None, None), "Incorrect arguments in msaddjob"),
    (lambda p, x: p.msaddjob("a", None, None, [], None),
     "Incorrect argument 'control' in msaddcustompreset/msaddjob: must be a dictionary"),
    (lambda p, x: p.msaddjob("a", None, None, {1: 2}, None),
     "Incorrect key in parameter 'control' (all keys must be strings) of msaddcustompreset/msaddjob"),
    (lambda p, x: p.msaddjob("a", None, None, {"nosuch": 2}, None),
     "Unknown control nosuch in msaddcustompreset/msaddjob"),
    (lambda p, x: p.msaddjob("a", None, None, {"filerhsset": "r"}, None),
     "Only integer and double controls allowed in msaddcustompreset/msaddjob"),
    (lambda p, x: p.msaddcustompreset("a", 1), "Incorrect arguments in msaddcustompreset"),
    (lambda p, x: p.msaddcustompreset("a", 1, 2, [x], [1.0], (), None),
     "Incorrect argument 'control' in msaddcustompreset/msaddjob: must be a dictionary"),
    (lambda p, x: p.msaddpreset("a", "one", 3, None), "Incorrect arguments in msaddpreset"),
])
def test_argument_errors(model, call, message):
    p, x = model
    with pytest.raises(zx.InterfaceError) as info:
        call(p, x)
    assert str(info.value) == message


def test_library_refusal_is_a_solver_error(model):
    p, _ = model
    with pytest.raises(zx.SolverError, match="Unknown multistart preset 9"):
        p.msaddpreset("a", 9, 3, None)


def test_multistart_keeps_the_best_local_optimum(model):
    p, x = model
    global_x = 2 * math.pi - math.acos(-0.05)
    p.solve()
    single = p.getObjVal()
    for name, start in [("left", 0.5), ("middle", 4.0), ("right", 11.0)]:
        p.msaddjob(name, [x], [start], {"nliterlimit": 500, "nlfeastol": 1e-7}, object())
    assert p.solve() == (SolveStatus.COMPLETED, SolStatus.FEASIBLE)
    assert p.getProbStatusString() == "nlp_solution"
    assert p.getSolution(x) == pytest.approx(global_x, abs=1e-6)
    assert p.getObjVal() == pytest.approx(math.sin(global_x) + 0.05 * global_x, abs=1e-8)
    assert p.getObjVal() <= single + 1e-9
    # Random starts in the bounds find it as well; msclear ends multistart.
    p.msclear()
    p.msaddcustompreset("random", 1, 10, None, None, {}, None)
    p.solve()
    assert p.getSolution(x) == pytest.approx(global_x, abs=1e-6)
    p.msclear()
    p.solve()
    assert p.getObjVal() == pytest.approx(single, abs=1e-9)
