import mip

from . import _data
from ._mip import new_model, solve  # noqa: F401


def build(n):
    d = _data.nqueens(n)
    m = new_model(mip.MAXIMIZE)
    x = [[m.add_var(var_type=mip.BINARY) for j in range(n)] for i in range(n)]
    for i in range(n):
        m += mip.xsum(x[i]) == 1
    for j in range(n):
        m += mip.xsum(x[i][j] for i in range(n)) == 1
    for diag in d["diagonals"]:
        m += mip.xsum(x[i][j] for i, j in diag) <= 1
    m.objective = mip.xsum(x[i][j] for i in range(n) for j in range(n))
    return m
