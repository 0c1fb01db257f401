import pyoptinterface as poi

from . import _data
from ._poi import new_model, solve  # noqa: F401


def build(n):
    d = _data.lqcp(n)
    ct, cx, tdx, yt, wy, wu = d["c_t"], d["c_x"], d["two_dx"], d["yt"], d["wy"], d["wu"]
    m = new_model()
    y = [[m.add_variable(lb=0, ub=0 if i == 0 else 1) for j in range(n + 1)] for i in range(n + 1)]
    u = [None] + [m.add_variable(lb=0, ub=1) for i in range(1, n + 1)]
    for i in range(n):
        for j in range(1, n):
            m.add_linear_constraint(
                ct * (y[i + 1][j] - y[i][j])
                - cx * (y[i][j - 1] - 2 * y[i][j] + y[i][j + 1] + y[i + 1][j - 1] - 2 * y[i + 1][j] + y[i + 1][j + 1]),
                poi.Eq,
                0.0,
            )
    for i in range(1, n + 1):
        m.add_linear_constraint(y[i][2] - 4 * y[i][1] + 3 * y[i][0], poi.Eq, 0.0)
        m.add_linear_constraint(y[i][n - 2] - 4 * y[i][n - 1] + 3 * y[i][n] - tdx * (u[i] - y[i][n]), poi.Eq, 0.0)
    yn = y[n]
    obj = poi.ExprBuilder()
    for j in range(n + 1):
        obj += wy[j] * (yn[j] - yt[j]) * (yn[j] - yt[j])
    for i in range(1, n + 1):
        obj += wu[i] * u[i] * u[i]
    m.set_objective(obj, poi.ObjectiveSense.Minimize)
    return m
