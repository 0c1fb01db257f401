"""Results of solved problems read per objective and in the shapes the
result methods give."""

import pytest

import zarnex


def _two_objectives():
    x, y = zarnex.var(name="x", ub=3), zarnex.var(name="y", ub=4)
    p = zarnex.problem(x, y, x + y <= 5, x, sense=zarnex.maximize)
    p.setOutputEnabled(False)
    return p, x, y


def test_objective_attributes_of_a_single_solve():
    p, _, _ = _two_objectives()
    assert len(p.objattribs) == 0
    p.solve()
    assert len(p.objattribs) == 1
    assert p.objattribs[0].objval == pytest.approx(p.getObjVal()) == pytest.approx(3)
    assert "'objval': 3.0" in repr(p.objattribs)
    with pytest.raises(IndexError, match="Invalid objective index"):
        p.objattribs[1]


@pytest.mark.parametrize("second_priority, solved, first_value", [
    (-1, 2, 3),   # x first, then y within x's tolerance
    (1, 2, 4),    # y first (x + y <= 5 leaves x = 1)
    (0, 1, 3),    # one priority: blended into one solve
])
def test_objective_attributes_of_a_sequence(second_priority, solved, first_value):
    p, x, y = _two_objectives()
    p.addObjective(y, priority=second_priority)
    p.solve()
    assert len(p.objattribs) == solved
    if second_priority == 0:
        assert p.objattribs[0].objval == pytest.approx(p.getObjVal())
    else:
        assert p.objattribs[0].objval == pytest.approx(first_value, abs=1e-4)
        assert p.objattribs[1].objval == pytest.approx(5 - first_value, abs=1e-4)
