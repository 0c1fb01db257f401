import pyoptinterface as poi

from . import _data
from ._poi import new_model, solve  # noqa: F401


def build(n):
    d = _data.pmedian(n)
    mm, dist = d["m"], d["dl"]
    m = new_model()
    x = [[m.add_variable(domain=poi.VariableDomain.Binary) for j in range(mm)] for i in range(n)]
    y = [m.add_variable(domain=poi.VariableDomain.Binary) for j in range(mm)]
    for i in range(n):
        m.add_linear_constraint(poi.quicksum(x[i]), poi.Eq, 1.0)
    for i in range(n):
        for j in range(mm):
            m.add_linear_constraint(x[i][j] - y[j], poi.Leq, 0.0)
    m.add_linear_constraint(poi.quicksum(y), poi.Eq, float(d["p"]))
    m.set_objective(
        poi.quicksum(dist[i][j] * x[i][j] for i in range(n) for j in range(mm)), poi.ObjectiveSense.Minimize
    )
    return m
