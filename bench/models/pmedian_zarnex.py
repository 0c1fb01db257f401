import zarnex as zx

from . import _data


def build(n):
    d = _data.pmedian(n)
    m, dist = d["m"], d["dl"]
    x = [[zx.var(vartype=zx.binary) for j in range(m)] for i in range(n)]
    y = [zx.var(vartype=zx.binary) for j in range(m)]
    p = zx.problem()
    p.addVariable(x, y)
    p.addConstraint(zx.Sum(x[i]) == 1 for i in range(n))
    p.addConstraint(x[i][j] <= y[j] for i in range(n) for j in range(m))
    p.addConstraint(zx.Sum(y) == d["p"])
    p.setObjective(zx.Sum(dist[i][j] * x[i][j] for i in range(n) for j in range(m)), sense=zx.minimize)
    return p


from .lqcp_zarnex import solve  # noqa: E402,F401
