import pyoptinterface as poi

from . import _data
from ._poi import new_model, solve  # noqa: F401


def build(n):
    d = _data.nqueens(n)
    m = new_model()
    x = [[m.add_variable(domain=poi.VariableDomain.Binary) for j in range(n)] for i in range(n)]
    for i in range(n):
        m.add_linear_constraint(poi.quicksum(x[i]), poi.Eq, 1.0)
    for j in range(n):
        m.add_linear_constraint(poi.quicksum(x[i][j] for i in range(n)), poi.Eq, 1.0)
    for diag in d["diagonals"]:
        m.add_linear_constraint(poi.quicksum(x[i][j] for i, j in diag), poi.Leq, 1.0)
    m.set_objective(poi.quicksum(x[i][j] for i in range(n) for j in range(n)), poi.ObjectiveSense.Maximize)
    return m
