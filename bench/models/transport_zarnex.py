import numpy as np
import zarnex as zx

from . import _data


def build(n):
    d = _data.transport(n)
    x = np.array([[zx.var() for j in range(n)] for i in range(n)], dtype=object)
    supply, demand = d["supply"], d["demand"]
    p = zx.problem()
    p.addVariable(x)
    p.addConstraint(zx.Sum(x[i, :]) <= supply[i] for i in range(n))
    p.addConstraint(zx.Sum(x[:, j]) >= demand[j] for j in range(n))
    p.setObjective(zx.Sum(d["cost"] * x), sense=zx.minimize)
    return p


from .lqcp_zarnex import solve  # noqa: E402,F401
