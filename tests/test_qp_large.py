"""Convex QPs beyond the active set's reach: lqcp-N through the interior-point
methods (qpalgorithm control), duals that satisfy the optimality conditions,
non-convex objectives still refused, and the hand-over from a method that
makes no progress."""

import contextlib
import io

import numpy as np
import pytest

import zarnex as zx
from zarnex.enums import SolStatus, SolveStatus

AUTO, ACTIVESET, HIPO, IPOPT = 0, 1, 2, 3


def lqcp(n):
    """Linear-quadratic control of the heat equation on an (n+1) x (n+1) grid:
    Crank-Nicolson steps, one-sided second-order boundary conditions, the
    trapezoidal sum of 1/2 dx (y[n][j] - yt_j)^2 + 1/2 a dt u_i^2 minimised."""
    dx, dt, a = 1.0 / n, 1.58 / n, 0.001
    y = [[zx.var(lb=0, ub=0 if i == 0 else 1) for j in range(n + 1)] for i in range(n + 1)]
    u = [zx.var(lb=0, ub=1) for i in range(n + 1)]
    p = zx.problem()
    p.setOutputEnabled(False)
    p.addVariable(y, u[1:])
    p.addConstraint(
        (y[i + 1][j] - y[i][j]) / dt
        == (y[i][j - 1] - 2 * y[i][j] + y[i][j + 1] + y[i + 1][j - 1] - 2 * y[i + 1][j] + y[i + 1][j + 1])
        / (2 * dx * dx)
        for i in range(n)
        for j in range(1, n)
    )
    p.addConstraint(y[i][2] - 4 * y[i][1] + 3 * y[i][0] == 0 for i in range(1, n + 1))
    p.addConstraint(y[i][n - 2] - 4 * y[i][n - 1] + 3 * y[i][n] == 2 * dx * (u[i] - y[i][n]) for i in range(1, n + 1))
    wy = [0.5 * dx * (0.5 if j in (0, n) else 1.0) for j in range(n + 1)]
    wu = [0.5 * a * dt * (0.5 if i == n else 1.0) for i in range(n + 1)]
    yt = [0.5 * (1 - (j * dx) ** 2) for j in range(n + 1)]
    p.setObjective(
        zx.Sum(wy[j] * (y[n][j] - yt[j]) ** 2 for j in range(n + 1)) + zx.Sum(wu[i] * u[i] ** 2 for i in range(1, n + 1))
    )
    return p


def solve(p, method):
    """Solves with the given method; returns the log."""
    p.setControl("qpalgorithm", method)
    p.setOutputEnabled(True)
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        p.solve()
    return out.getvalue()


def optimum(p):
    assert p.attributes.solvestatus == SolveStatus.COMPLETED
    assert p.attributes.solstatus == SolStatus.OPTIMAL
    return p.attributes.objval


@pytest.mark.parametrize("n", [20, 50])
def test_lqcp_solved_to_optimality_by_both_interior_points(n):
    # HiPO and Ipopt are independent solvers: their optima agree.
    results = {}
    for method in (AUTO, HIPO, IPOPT):
        p = lqcp(n)
        solve(p, method)
        results[method] = optimum(p)
    assert results[HIPO] == pytest.approx(results[IPOPT], rel=1e-6)
    assert results[AUTO] == pytest.approx(results[IPOPT], rel=1e-6)


def test_lqcp_small_agrees_with_the_active_set():
    values = []
    for method in (ACTIVESET, HIPO, IPOPT):
        p = lqcp(6)
        solve(p, method)
        values.append(optimum(p))
    assert values[1] == pytest.approx(values[0], rel=1e-6)
    assert values[2] == pytest.approx(values[0], rel=1e-6)


def kkt_qp(sense):
    """A QP whose optimum has an active <= row, an active >= row, an equality,
    a column at a bound and columns between their bounds:
    (x-2)^2 + (y-1)^2 + xy + z^2 - 3w + w^2 with x + y <= 1.2, x - y >= 0.4,
    y + z + w == 2, 0 <= x <= 1, 0 <= y, z, w <= 3 (negated when maximised)."""
    x, y, z, w = (zx.var(name=c, lb=0, ub=1 if c == "x" else 3) for c in "xyzw")
    p = zx.problem(sense=sense)
    p.setOutputEnabled(False)
    p.addVariable(x, y, z, w)
    rows = [zx.constraint(x + y <= 1.2), zx.constraint(x - y >= 0.4), zx.constraint(y + z + w == 2)]
    p.addConstraint(rows)
    f = (x - 2) ** 2 + (y - 1) ** 2 + x * y + z**2 - 3 * w + w**2
    p.setObjective(f if sense == zx.minimize else -f)
    return p, rows


def kkt_parts(xv, sense):
    x, y, z, w = xv
    grad = np.array([2 * (x - 2) + y, 2 * (y - 1) + x, 2 * z, -3 + 2 * w])
    A = np.array([[1.0, 1, 0, 0], [1, -1, 0, 0], [0, 1, 1, 1]])
    return (grad if sense == zx.minimize else -grad), A


@pytest.mark.parametrize("sense", [zx.minimize, zx.maximize], ids=["min", "max"])
@pytest.mark.parametrize("method", [ACTIVESET, HIPO, IPOPT], ids=["activeset", "hipo", "ipopt"])
def test_duals_satisfy_the_optimality_conditions(method, sense):
    p, rows = kkt_qp(sense)
    solve(p, method)
    optimum(p)
    xv = np.array(p.getSolution())
    dual, rcost, slack = np.array(p.getDual()), np.array(p.getRCost()), np.array(p.getSlack())
    grad, A = kkt_parts(xv, sense)
    # Stationarity in the library's convention for LP duals: the reduced
    # cost is the gradient less the rows' share.
    np.testing.assert_allclose(grad - A.T @ dual - rcost, 0, atol=1e-6)
    # Signs (the dual is the objective's change per unit of the limit) and
    # complementarity.
    s = 1 if sense == zx.minimize else -1
    assert s * dual[0] <= 1e-7 and s * dual[1] >= -1e-7
    np.testing.assert_allclose(dual * slack, 0, atol=1e-6)
    lb, ub = np.zeros(4), np.array([1, 3, 3, 3])
    np.testing.assert_allclose(rcost * np.minimum(xv - lb, ub - xv), 0, atol=1e-6)
    assert xv[0] == pytest.approx(1.0, abs=1e-7)  # x at its upper bound
    assert s * rcost[0] < -1e-3
    # Every method reaches the same point and duals as the active set.
    ref, _ = kkt_qp(sense)
    solve(ref, ACTIVESET)
    np.testing.assert_allclose(xv, ref.getSolution(), atol=1e-6)
    np.testing.assert_allclose(dual, ref.getDual(), atol=1e-6)


@pytest.mark.parametrize("method", [AUTO, ACTIVESET, HIPO, IPOPT])
def test_non_convex_objective_is_still_refused(method):
    x, y = zx.var(ub=1), zx.var(ub=1)
    p = zx.problem()
    p.setOutputEnabled(False)
    p.addVariable(x, y)
    p.addConstraint(x + y <= 1.5)
    p.setObjective(y**2 - x**2)
    solve(p, method)
    assert p.attributes.solvestatus == SolveStatus.FAILED
    assert p.attributes.lpstatus == 8  # not convex
    assert p.attributes.solstatus != SolStatus.OPTIMAL


def test_a_method_without_progress_hands_over():
    # Three equality rows on two columns (one redundant): Ipopt refuses the
    # model for its degrees of freedom, and the next method solves it.
    x, y = zx.var(lb=-5), zx.var(lb=-5)
    p = zx.problem()
    p.addVariable(x, y)
    p.addConstraint(x + y == 1, 2 * x + 2 * y == 2, x - y == 0.2)
    p.setObjective(x**2 + 3 * y**2)
    log = solve(p, IPOPT)
    assert (
        "The interior point (Ipopt) made no progress (more equality rows than free columns); the interior point "
        "(HiPO) runs instead" in log
    )
    assert optimum(p) == pytest.approx(0.6**2 + 3 * 0.4**2, rel=1e-7)
    assert p.getSolution() == pytest.approx([0.6, 0.4], abs=1e-7)


@pytest.mark.parametrize("method", [HIPO, IPOPT])
def test_infeasible_qp_is_reported_infeasible(method):
    x, y = zx.var(ub=1), zx.var(ub=1)
    p = zx.problem()
    p.setOutputEnabled(False)
    p.addVariable(x, y)
    p.addConstraint(x + y >= 3)
    p.setObjective(x**2 + y**2)
    solve(p, method)
    assert p.attributes.solvestatus == SolveStatus.COMPLETED
    assert p.attributes.solstatus == SolStatus.INFEASIBLE


def test_automatic_choice_hands_a_stalled_active_set_over():
    # The active set runs first on small QPs and stalls on lqcp-8 (89
    # columns): its iteration cap ends it, and the interior point finishes.
    p = lqcp(8)
    log = solve(p, AUTO)
    assert "The active set made no progress (stalled after 8050 iterations); the interior point (HiPO) runs instead" in log
    ref = lqcp(8)
    solve(ref, IPOPT)
    assert optimum(p) == pytest.approx(optimum(ref), rel=1e-6)
