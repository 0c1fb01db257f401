import highspy

from . import _data
from ._highspy import new_model, solve  # noqa: F401


def build(n):
    d = _data.nqueens(n)
    h = new_model()
    x = h.addBinaries(n, n, out_array=True)
    h.addConstrs(h.qsum(x[i, j] for j in range(n)) == 1 for i in range(n))
    h.addConstrs(h.qsum(x[i, j] for i in range(n)) == 1 for j in range(n))
    h.addConstrs(h.qsum(x[i, j] for i, j in diag) <= 1 for diag in d["diagonals"])
    h.setObjective(h.qsum(x[i, j] for i in range(n) for j in range(n)), sense=highspy.ObjSense.kMaximize)
    return h
