import pyomo.environ as pe

from . import _data
from ._pyomo import new_model, solve  # noqa: F401


def build(n):
    d = _data.pmedian(n)
    mm, dist = d["m"], d["dl"]
    m = new_model()
    m.C = pe.RangeSet(0, n - 1)
    m.F = pe.RangeSet(0, mm - 1)
    m.x = pe.Var(m.C, m.F, domain=pe.Binary)
    m.y = pe.Var(m.F, domain=pe.Binary)
    x, y = m.x, m.y
    m.assign = pe.Constraint(m.C, rule=lambda m, i: sum(x[i, j] for j in range(mm)) == 1)
    m.link = pe.Constraint(m.C, m.F, rule=lambda m, i, j: x[i, j] <= y[j])
    m.count = pe.Constraint(expr=sum(y[j] for j in range(mm)) == d["p"])
    m.obj = pe.Objective(
        expr=pe.quicksum(dist[i][j] * x[i, j] for i in range(n) for j in range(mm)), sense=pe.minimize
    )
    return m
