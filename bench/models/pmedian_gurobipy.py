import gurobipy as gp

from . import _data
from ._gurobipy import new_model, solve  # noqa: F401


def build(n):
    d = _data.pmedian(n)
    mm, dist = d["m"], d["dl"]
    m = new_model()
    x = [[m.addVar(vtype=gp.GRB.BINARY) for j in range(mm)] for i in range(n)]
    y = [m.addVar(vtype=gp.GRB.BINARY) for j in range(mm)]
    for i in range(n):
        m.addLConstr(gp.quicksum(x[i]), gp.GRB.EQUAL, 1.0)
    for i in range(n):
        for j in range(mm):
            m.addLConstr(x[i][j] - y[j], gp.GRB.LESS_EQUAL, 0.0)
    m.addLConstr(gp.quicksum(y), gp.GRB.EQUAL, float(d["p"]))
    m.setObjective(gp.quicksum(dist[i][j] * x[i][j] for i in range(n) for j in range(mm)), gp.GRB.MINIMIZE)
    return m
