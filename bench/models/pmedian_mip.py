import mip

from . import _data
from ._mip import new_model, solve  # noqa: F401


def build(n):
    d = _data.pmedian(n)
    mm, dist = d["m"], d["dl"]
    m = new_model()
    x = [[m.add_var(var_type=mip.BINARY) for j in range(mm)] for i in range(n)]
    y = [m.add_var(var_type=mip.BINARY) for j in range(mm)]
    for i in range(n):
        m += mip.xsum(x[i]) == 1
    for i in range(n):
        for j in range(mm):
            m += x[i][j] <= y[j]
    m += mip.xsum(y) == d["p"]
    m.objective = mip.xsum(dist[i][j] * x[i][j] for i in range(n) for j in range(mm))
    return m
