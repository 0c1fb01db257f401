import numpy as np
from pyscipopt import quicksum

from . import _data
from ._pyscipopt import new_model, solve  # noqa: F401


def build(n):
    d = _data.transport(n)
    m = new_model()
    x = np.array([[m.addVar(lb=0) for j in range(n)] for i in range(n)], dtype=object)
    supply, demand, cost = d["supplyl"], d["demandl"], d["costl"]
    for i in range(n):
        m.addCons(quicksum(x[i, :]) <= supply[i])
    for j in range(n):
        m.addCons(quicksum(x[:, j]) >= demand[j])
    m.setObjective(quicksum(cost[i][j] * x[i, j] for i in range(n) for j in range(n)), "minimize")
    return m
