from pyscipopt import quicksum

from . import _data
from ._pyscipopt import new_model, solve  # noqa: F401


def build(n):
    d = _data.pmedian(n)
    mm, dist = d["m"], d["dl"]
    m = new_model()
    x = [[m.addVar(vtype="B") for j in range(mm)] for i in range(n)]
    y = [m.addVar(vtype="B") for j in range(mm)]
    for i in range(n):
        m.addCons(quicksum(x[i]) == 1)
    for i in range(n):
        for j in range(mm):
            m.addCons(x[i][j] <= y[j])
    m.addCons(quicksum(y) == d["p"])
    m.setObjective(quicksum(dist[i][j] * x[i][j] for i in range(n) for j in range(mm)), "minimize")
    return m
