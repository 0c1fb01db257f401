import pyomo.environ as pe

from . import _data
from ._pyomo import new_model, solve  # noqa: F401


def build(n):
    d = _data.lqcp(n)
    ct, cx, tdx, yt, wy, wu = d["c_t"], d["c_x"], d["two_dx"], d["yt"], d["wy"], d["wu"]
    m = new_model()
    m.I = pe.RangeSet(0, n)
    m.y = pe.Var(m.I, m.I, bounds=lambda m, i, j: (0, 0 if i == 0 else 1))
    m.u = pe.Var(pe.RangeSet(1, n), bounds=(0, 1))
    y, u = m.y, m.u

    def heat(m, i, j):
        return ct * (y[i + 1, j] - y[i, j]) == cx * (
            y[i, j - 1] - 2 * y[i, j] + y[i, j + 1] + y[i + 1, j - 1] - 2 * y[i + 1, j] + y[i + 1, j + 1]
        )

    m.heat = pe.Constraint(pe.RangeSet(0, n - 1), pe.RangeSet(1, n - 1), rule=heat)
    m.left = pe.Constraint(pe.RangeSet(1, n), rule=lambda m, i: y[i, 2] - 4 * y[i, 1] + 3 * y[i, 0] == 0)
    m.right = pe.Constraint(
        pe.RangeSet(1, n),
        rule=lambda m, i: y[i, n - 2] - 4 * y[i, n - 1] + 3 * y[i, n] == tdx * (u[i] - y[i, n]),
    )
    m.obj = pe.Objective(
        expr=sum(wy[j] * (y[n, j] - yt[j]) ** 2 for j in range(n + 1))
        + sum(wu[i] * u[i] ** 2 for i in range(1, n + 1)),
        sense=pe.minimize,
    )
    return m
