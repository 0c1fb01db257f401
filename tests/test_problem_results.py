"""Results of solved problems read per objective and in the shapes the
result methods give."""

import numpy as np
import pytest

import zarnex
from zarnex.enums import SolStatus, SolveStatus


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
        # one solve of the blended objective x + y
        assert p.objattribs[0].objval == pytest.approx(5)
    else:
        assert p.objattribs[0].objval == pytest.approx(first_value, abs=1e-4)
        assert p.objattribs[1].objval == pytest.approx(5 - first_value, abs=1e-4)


@pytest.mark.parametrize("kwargs, objval, controls", [
    (dict(sense=None, priority=None, weight=None, abstol=None, reltol=None), 5, {}),
    (dict(sense=np.int64(-1)), 8, {}),
    (dict(sense=zarnex.maximize, priority=np.int32(3)), 8, {"priority": 3}),
    (dict(weight=np.float64(2), abstol=0.5, reltol=0.25), 5, {"weight": 2, "abstol": 0.5, "reltol": 0.25}),
])
def test_setObjective_keywords(kwargs, objval, controls):
    x = zarnex.var(name="x", ub=3)
    p = zarnex.problem(x)
    p.setOutputEnabled(False)
    p.setObjective(x + 5, **kwargs)
    for name, value in controls.items():
        assert p.getControl(name, objidx=0) == pytest.approx(value)
    p.solve()
    assert p.getObjVal() == pytest.approx(objval)


@pytest.mark.parametrize("kwargs, error, message", [
    (dict(priority=1.5), TypeError, "priority must be an integer or None, not float"),
    (dict(priority="1"), TypeError, "priority must be an integer or None, not str"),
    (dict(sense=2), zarnex.ModelError, "Invalid optimization sense: 2"),
    (dict(sense=np.int64(0)), zarnex.ModelError, "Invalid optimization sense: 0"),
    (dict(sense="max"), zarnex.ModelError, "Invalid optimization sense: 'max'"),
    (dict(sense=10 ** 30), zarnex.ModelError, "Invalid optimization sense: 1000000000000000000000000000000"),
    (dict(weight="a"), TypeError, "must be real number"),
    (dict(objidx=-1), zarnex.ModelError, "Invalid objective index"),
])
def test_setObjective_refused_keywords(kwargs, error, message):
    x = zarnex.var(name="x", ub=3)
    p = zarnex.problem(x)
    with pytest.raises(error, match=message):
        p.setObjective(x, **kwargs)


def test_addObjective_priority_forms():
    x, y = zarnex.var(name="x", ub=3), zarnex.var(name="y", ub=4)
    p = zarnex.problem(x, y)
    p.addObjective(x, y, priority=np.int64(2))
    assert [p.getControl("priority", objidx=i) for i in (0, 1)] == [2, 2]
    p.addObjective(x + y, priority=None)
    assert p.attributes.objectives == 3
    with pytest.raises(TypeError, match="priority must be an integer or None"):
        p.addObjective(x, priority=2.0)


def _one_column(vartype=zarnex.continuous, ub=zarnex.infinity, row=None, sense=zarnex.minimize):
    def build(p):
        x = zarnex.var(vartype=vartype, ub=ub)
        p.addVariable(x)
        if row is not None:
            p.addConstraint(row(x))
        p.setObjective(x, sense=sense)
    return build


@pytest.mark.parametrize("build, solstatus, value, text", [
    (_one_column(ub=1, row=lambda x: x >= 2), SolStatus.INFEASIBLE, 2, "lp_infeas"),
    (_one_column(sense=zarnex.maximize), SolStatus.UNBOUNDED, 5, "lp_unbounded"),
    (_one_column(ub=4, row=lambda x: 2 * x <= 3, sense=zarnex.maximize), SolStatus.OPTIMAL, 1, "lp_optimal"),
    (_one_column(zarnex.integer, 10, lambda x: 2 * x == 3), SolStatus.INFEASIBLE, 5, "mip_infeas"),
    (_one_column(zarnex.integer, sense=zarnex.maximize), SolStatus.UNBOUNDED, 7, "mip_unbounded"),
    (_one_column(zarnex.integer, 10, lambda x: 2 * x <= 3, zarnex.maximize), SolStatus.OPTIMAL, 6,
     "mip_optimal"),
])
def test_solve_returns_and_problem_status(build, solstatus, value, text):
    p = zarnex.problem()
    p.setOutputEnabled(False)
    build(p)
    assert p.getProbStatusString() == ("mip_not_loaded" if text.startswith("mip") else "lp_unstarted")
    result = p.solve()
    assert type(result) is tuple and result == (SolveStatus.COMPLETED, solstatus)
    assert (p.getProbStatus(), p.getProbStatusString()) == (value, text)


@pytest.mark.parametrize("build, solve, message", [
    (_one_column(ub=3), False,
     "No solution is available: the problem has not been solved, or its last solve found none"),
    (_one_column(ub=1, row=lambda x: x >= 2), True,
     "No solution is available: the problem has not been solved, or its last solve found none"),
    (_one_column(zarnex.integer, 10, lambda x: 2 * x == 3), True,
     "No integer solution is available: the last solve found none"),
])
def test_no_objective_value_without_a_solution(build, solve, message):
    p = zarnex.problem()
    p.setOutputEnabled(False)
    build(p)
    if solve:
        p.solve()
    for read in (p.getSolution, p.getObjVal):
        with pytest.raises(zarnex.SolverError) as err:
            read()
        assert str(err.value) == message


BOOL_INDEX = "Boolean values cannot be used as indices: pass indices, variables, constraints or names"


@pytest.mark.parametrize("member", ["getSolution", "getDual", "getSlack", "getRCost",
                                    "getVariable", "getConstraint", "delVariable", "delConstraint"])
@pytest.mark.parametrize("index", [
    np.array([True, False]), np.array([[False], [True]]), np.True_, True, [True, 0], (0, False),
])
def test_truth_values_are_no_indices(member, index):
    x, y = zarnex.var(name="x", lb=1), zarnex.var(name="y", lb=2)
    p = zarnex.problem(x, y, x + y <= 5, zarnex.constraint(x <= 4), x + y)
    p.setOutputEnabled(False)
    p.solve()
    with pytest.raises(TypeError) as err:
        getattr(p, member)(index)
    assert str(err.value) == BOOL_INDEX
    # nothing was deleted, and the integers they were read as are indices
    assert (p.attributes.cols, p.attributes.rows) == (2, 2)
    assert p.getSolution(np.array([1, 0])).tolist() == [2.0, 1.0]
    assert p.getVariable([1, 0]) == [y, x]
