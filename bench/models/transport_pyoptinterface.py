import numpy as np
import pyoptinterface as poi

from . import _data
from ._poi import new_model, solve  # noqa: F401


def build(n):
    d = _data.transport(n)
    m = new_model()
    x = np.array([[m.add_variable(lb=0) for j in range(n)] for i in range(n)], dtype=object)
    supply, demand, cost = d["supplyl"], d["demandl"], d["cost"]
    for i in range(n):
        m.add_linear_constraint(poi.quicksum(x[i, :]), poi.Leq, supply[i])
    for j in range(n):
        m.add_linear_constraint(poi.quicksum(x[:, j]), poi.Geq, demand[j])
    m.set_objective(poi.quicksum((cost * x).flat), poi.ObjectiveSense.Minimize)
    return m
