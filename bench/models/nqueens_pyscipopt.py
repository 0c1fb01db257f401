from pyscipopt import quicksum

from . import _data
from ._pyscipopt import new_model, solve  # noqa: F401


def build(n):
    d = _data.nqueens(n)
    m = new_model()
    x = [[m.addVar(vtype="B") for j in range(n)] for i in range(n)]
    for i in range(n):
        m.addCons(quicksum(x[i]) == 1)
    for j in range(n):
        m.addCons(quicksum(x[i][j] for i in range(n)) == 1)
    for diag in d["diagonals"]:
        m.addCons(quicksum(x[i][j] for i, j in diag) <= 1)
    m.setObjective(quicksum(x[i][j] for i in range(n) for j in range(n)), "maximize")
    return m
