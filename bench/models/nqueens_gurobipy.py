import gurobipy as gp

from . import _data
from ._gurobipy import new_model, solve  # noqa: F401


def build(n):
    d = _data.nqueens(n)
    m = new_model()
    x = [[m.addVar(vtype=gp.GRB.BINARY) for j in range(n)] for i in range(n)]
    for i in range(n):
        m.addLConstr(gp.quicksum(x[i]), gp.GRB.EQUAL, 1.0)
    for j in range(n):
        m.addLConstr(gp.quicksum(x[i][j] for i in range(n)), gp.GRB.EQUAL, 1.0)
    for diag in d["diagonals"]:
        m.addLConstr(gp.quicksum(x[i][j] for i, j in diag), gp.GRB.LESS_EQUAL, 1.0)
    m.setObjective(gp.quicksum(x[i][j] for i in range(n) for j in range(n)), gp.GRB.MAXIMIZE)
    return m
