import gurobipy as gp
import numpy as np

from . import _data
from ._gurobipy import new_model, solve  # noqa: F401


def build(n):
    d = _data.transport(n)
    m = new_model()
    x = np.array([[m.addVar(lb=0) for j in range(n)] for i in range(n)], dtype=object)
    supply, demand, cost = d["supplyl"], d["demandl"], d["costl"]
    for i in range(n):
        m.addLConstr(gp.quicksum(x[i, :]), gp.GRB.LESS_EQUAL, supply[i])
    for j in range(n):
        m.addLConstr(gp.quicksum(x[:, j]), gp.GRB.GREATER_EQUAL, demand[j])
    m.setObjective(gp.quicksum(cost[i][j] * x[i, j] for i in range(n) for j in range(n)), gp.GRB.MINIMIZE)
    return m
