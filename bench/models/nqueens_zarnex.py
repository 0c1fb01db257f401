import zarnex as zx

from . import _data


def build(n):
    d = _data.nqueens(n)
    x = [[zx.var(vartype=zx.binary) for j in range(n)] for i in range(n)]
    p = zx.problem()
    p.addVariable(x)
    p.addConstraint(zx.Sum(x[i]) == 1 for i in range(n))
    p.addConstraint(zx.Sum(x[i][j] for i in range(n)) == 1 for j in range(n))
    p.addConstraint(zx.Sum(x[i][j] for i, j in diag) <= 1 for diag in d["diagonals"])
    p.setObjective(zx.Sum(x[i][j] for i in range(n) for j in range(n)), sense=zx.maximize)
    return p


from .lqcp_zarnex import solve  # noqa: E402,F401
