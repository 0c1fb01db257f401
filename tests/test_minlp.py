"""Problems with nonlinear formulas and integer columns: the nonlinear
branch-and-bound, its statuses and limits."""

import itertools
import math

import pytest

import zarnex as zx
from zarnex.enums import SolStatus, SolveStatus


def convex_model(p, fixed=None):
    """A convex MINLP: y1, y2 integer in [0, 4], x in [0, 5].

    min exp(0.7 y1) + 2 (x - 2.3)^2 - 3 y2 + y2^2
    s.t. x + y1 + y2 >= 3.5,  x^2 + y1^2 <= 8

    With `fixed` = (y1, y2) the integer columns are continuous and fixed,
    which leaves a continuous NLP."""
    x = zx.var(lb=0, ub=5, name="x")
    if fixed is None:
        y1 = zx.var(vartype=zx.integer, lb=0, ub=4, name="y1")
        y2 = zx.var(vartype=zx.integer, lb=0, ub=4, name="y2")
    else:
        y1 = zx.var(lb=fixed[0], ub=fixed[0], name="y1")
        y2 = zx.var(lb=fixed[1], ub=fixed[1], name="y2")
    p.addVariable(x, y1, y2)
    p.addConstraint(x + y1 + y2 >= 3.5, x ** 2 + y1 ** 2 <= 8)
    p.setObjective(zx.exp(0.7 * y1) + 2 * (x - 2.3) ** 2 - 3 * y2 + y2 ** 2)
    return x, y1, y2


def quiet():
    p = zx.problem()
    p.controls.output = 0
    return p


def enumerated_optimum():
    """The best objective over all integer assignments, each a continuous
    (convex) NLP solved on its own."""
    best = math.inf
    for fixed in itertools.product(range(5), range(5)):
        if fixed[0] ** 2 > 8:
            continue
        p = quiet()
        convex_model(p, fixed)
        p.solve()
        if p.attributes.solstatus == SolStatus.FEASIBLE:
            best = min(best, p.getObjVal())
    return best


def test_convex_minlp_reaches_the_enumerated_optimum():
    p = quiet()
    x, y1, y2 = convex_model(p)
    assert p.solve() == (SolveStatus.COMPLETED, SolStatus.OPTIMAL)
    best = enumerated_optimum()
    assert p.getObjVal() == pytest.approx(best, abs=1e-6)
    assert p.attributes.mipobjval == pytest.approx(best, abs=1e-6)
    assert p.attributes.mipstatus == zx.mip_optimal
    assert p.attributes.nlstatus == zx.nlp_globally_optimal
    assert p.attributes.bestbound == pytest.approx(best, abs=1e-6)
    assert p.attributes.nodes >= 1
    sol = p.getSolution([y1, y2])
    assert sol == [round(v) for v in sol]


def test_nonconvex_minlp_is_reported_as_a_local_solution():
    # sin makes the relaxation nonconvex: the best point found is local.
    p = quiet()
    x = zx.var(lb=0, ub=6, name="x")
    y = zx.var(vartype=zx.integer, lb=0, ub=5, name="y")
    p.addVariable(x, y)
    p.addConstraint(x + y <= 7)
    p.setObjective(zx.sin(x) + 0.3 * (y - 2.6) ** 2)
    assert p.solve() == (SolveStatus.COMPLETED, SolStatus.FEASIBLE)
    assert p.attributes.nlstatus == zx.nlp_locally_optimal
    assert p.attributes.mipstatus == zx.mip_solution
    # Local minima: x = 0 (sin rises there) or x against a bound; the global
    # one is x = 3 pi / 2, y = 2 (-1 + 0.3 * 0.36).  From the default start
    # the search ends at x = 0, y = 3, and says it is local.
    x_val, y_val = p.getSolution([x, y])
    assert y_val == round(y_val)
    assert p.getObjVal() == pytest.approx(math.sin(x_val) + 0.3 * (y_val - 2.6) ** 2, abs=1e-9)
    assert p.getObjVal() >= -1 + 0.3 * 0.36 - 1e-9


def test_node_limit_stops_the_search():
    p = quiet()
    convex_model(p)
    p.controls.maxnodes = 1
    status = p.solve()
    assert status[0] == SolveStatus.STOPPED
    assert p.attributes.stopreason == zx.stop_nodelimit
    assert p.attributes.nodes == 1
    assert p.attributes.mipstatus in (zx.mip_solution, zx.mip_no_sol_found)


def test_integer_infeasible_minlp():
    # 2 y = 3 has a continuous solution and no integer one.
    p = quiet()
    y = zx.var(vartype=zx.integer, lb=0, ub=5, name="y")
    p.addVariable(y)
    p.addConstraint(2 * y == 3)
    p.setObjective(zx.exp(y))
    assert p.solve() == (SolveStatus.COMPLETED, SolStatus.INFEASIBLE)
    assert p.attributes.mipstatus == zx.mip_infeas
    assert p.attributes.nlstatus == zx.nlp_infeasible
