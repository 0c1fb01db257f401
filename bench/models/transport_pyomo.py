import pyomo.environ as pe

from . import _data
from ._pyomo import new_model, solve  # noqa: F401


def build(n):
    d = _data.transport(n)
    supply, demand, cost = d["supplyl"], d["demandl"], d["costl"]
    m = new_model()
    m.N = pe.RangeSet(0, n - 1)
    m.x = pe.Var(m.N, m.N, bounds=(0, None))
    x = m.x
    m.supply = pe.Constraint(m.N, rule=lambda m, i: sum(x[i, j] for j in range(n)) <= supply[i])
    m.demand = pe.Constraint(m.N, rule=lambda m, j: sum(x[i, j] for i in range(n)) >= demand[j])
    m.obj = pe.Objective(
        expr=pe.quicksum(cost[i][j] * x[i, j] for i in range(n) for j in range(n)), sense=pe.minimize
    )
    return m
