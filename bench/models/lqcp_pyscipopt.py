from pyscipopt import quicksum

from . import _data
from ._pyscipopt import new_model, solve  # noqa: F401


def build(n):
    d = _data.lqcp(n)
    ct, cx, tdx, yt, wy, wu = d["c_t"], d["c_x"], d["two_dx"], d["yt"], d["wy"], d["wu"]
    m = new_model()
    y = [[m.addVar(lb=0, ub=0 if i == 0 else 1) for j in range(n + 1)] for i in range(n + 1)]
    u = [None] + [m.addVar(lb=0, ub=1) for i in range(1, n + 1)]
    for i in range(n):
        for j in range(1, n):
            m.addCons(
                ct * (y[i + 1][j] - y[i][j])
                == cx * (y[i][j - 1] - 2 * y[i][j] + y[i][j + 1] + y[i + 1][j - 1] - 2 * y[i + 1][j] + y[i + 1][j + 1])
            )
    for i in range(1, n + 1):
        m.addCons(y[i][2] - 4 * y[i][1] + 3 * y[i][0] == 0)
        m.addCons(y[i][n - 2] - 4 * y[i][n - 1] + 3 * y[i][n] == tdx * (u[i] - y[i][n]))
    # The objective must be linear: its quadratic part goes into a constraint
    # on an epigraph variable.
    yn = y[n]
    t = m.addVar(lb=None)
    m.addCons(
        t
        >= quicksum(wy[j] * (yn[j] - yt[j]) * (yn[j] - yt[j]) for j in range(n + 1))
        + quicksum(wu[i] * u[i] * u[i] for i in range(1, n + 1))
    )
    m.setObjective(t, "minimize")
    return m
