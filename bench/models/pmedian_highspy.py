import highspy

from . import _data
from ._highspy import new_model, solve  # noqa: F401


def build(n):
    d = _data.pmedian(n)
    m, dist = d["m"], d["dl"]
    h = new_model()
    x = h.addBinaries(n, m, out_array=True)
    y = h.addBinaries(m, out_array=True)
    h.addConstrs(h.qsum(x[i, j] for j in range(m)) == 1 for i in range(n))
    h.addConstrs(x[i, j] <= y[j] for i in range(n) for j in range(m))
    h.addConstr(h.qsum(y[j] for j in range(m)) == d["p"])
    h.setObjective(
        h.qsum(dist[i][j] * x[i, j] for i in range(n) for j in range(m)), sense=highspy.ObjSense.kMinimize
    )
    return h
