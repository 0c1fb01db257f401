"""Portfolio selection, as a QP and as a QCQP.

Four assets with expected returns and a covariance matrix.  The QP finds the
portfolio of least variance that earns at least 8%; the QCQP the portfolio of
highest return whose variance is at most 0.02.  Weights are fractions of the
budget, without short sales.
"""

import numpy as np

import zarnex

RETURNS = np.array([0.06, 0.08, 0.11, 0.14])
COV = np.array([[0.010, 0.002, 0.001, 0.000],
                [0.002, 0.020, 0.004, 0.002],
                [0.001, 0.004, 0.040, 0.010],
                [0.000, 0.002, 0.010, 0.090]])


def least_variance(target):
    w = zarnex.vars(4, name="w")
    p = zarnex.problem(name="min_variance")
    p.setOutputEnabled(False)
    p.addVariable(w)
    p.addConstraint(zarnex.Sum(w) == 1, zarnex.Dot(RETURNS, w) >= target)
    p.setObjective(zarnex.Dot(w, COV, w).item())
    p.solve()
    return p, p.getSolution(w)


def best_return(max_variance):
    w = zarnex.vars(4, name="w")
    p = zarnex.problem(name="max_return", sense=zarnex.maximize)
    p.setOutputEnabled(False)
    p.addVariable(w)
    p.addConstraint(zarnex.Sum(w) == 1, zarnex.Dot(w, COV, w).item() <= max_variance)
    p.setObjective(zarnex.Dot(RETURNS, w).item())
    p.solve()
    return p, p.getSolution(w)


def main():
    p, w = least_variance(0.08)
    print(f"QP:   variance {p.getObjVal():.6f}  weights {np.round(w, 4)}  return {RETURNS @ w:.4f}")
    # Checked independently: the same problem by its optimality conditions.
    # With both constraints active and all weights positive, w solves
    # [2 COV  -1  -r] [w]    [0]
    # [1'      0   0] [l]  = [1]
    # [r'      0   0] [m]    [target]
    k = np.zeros((6, 6))
    k[:4, :4], k[:4, 4], k[:4, 5], k[4, :4], k[5, :4] = 2 * COV, -1, -RETURNS, 1, RETURNS
    exact = np.linalg.solve(k, np.r_[np.zeros(4), 1, 0.08])[:4]
    assert (exact > 0).all()
    assert np.allclose(w, exact, atol=1e-5)
    assert abs(p.getObjVal() - exact @ COV @ exact) < 1e-7

    q, v = best_return(0.02)
    print(f"QCQP: return {q.getObjVal():.6f}  weights {np.round(v, 4)}  variance {v @ COV @ v:.6f}")
    # The risk limit binds, the weights are a portfolio, and no portfolio on
    # the risk limit earns more: a fine scan of the frontier by the QP agrees.
    assert abs(v.sum() - 1) < 1e-6 and (v > -1e-7).all()
    assert v @ COV @ v <= 0.02 + 1e-6
    frontier = [t for t in np.arange(0.08, 0.14, 0.0005) if least_variance(t)[0].getObjVal() <= 0.02]
    assert max(frontier) - 1e-3 <= q.getObjVal() <= max(frontier) + 5e-4


if __name__ == "__main__":
    main()
