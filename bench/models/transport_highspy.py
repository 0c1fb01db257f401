import highspy

from . import _data
from ._highspy import new_model, solve  # noqa: F401


def build(n):
    d = _data.transport(n)
    h = new_model()
    x = h.addVariables(n, n, lb=0, out_array=True)
    supply, demand, cost = d["supplyl"], d["demandl"], d["costl"]
    h.addConstrs(h.qsum(x[i, j] for j in range(n)) <= supply[i] for i in range(n))
    h.addConstrs(h.qsum(x[i, j] for i in range(n)) >= demand[j] for j in range(n))
    h.setObjective(
        h.qsum(cost[i][j] * x[i, j] for i in range(n) for j in range(n)), sense=highspy.ObjSense.kMinimize
    )
    return h
