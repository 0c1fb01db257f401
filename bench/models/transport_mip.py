import numpy as np
import mip

from . import _data
from ._mip import new_model, solve  # noqa: F401


def build(n):
    d = _data.transport(n)
    m = new_model()
    x = np.array([[m.add_var(lb=0) for j in range(n)] for i in range(n)], dtype=object)
    supply, demand, cost = d["supplyl"], d["demandl"], d["costl"]
    for i in range(n):
        m += mip.xsum(x[i, :]) <= supply[i]
    for j in range(n):
        m += mip.xsum(x[:, j]) >= demand[j]
    m.objective = mip.xsum(cost[i][j] * x[i, j] for i in range(n) for j in range(n))
    return m
