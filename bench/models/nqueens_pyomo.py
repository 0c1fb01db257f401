import pyomo.environ as pe

from . import _data
from ._pyomo import new_model, solve  # noqa: F401


def build(n):
    d = _data.nqueens(n)
    m = new_model()
    m.N = pe.RangeSet(0, n - 1)
    m.x = pe.Var(m.N, m.N, domain=pe.Binary)
    x = m.x
    m.row = pe.Constraint(m.N, rule=lambda m, i: sum(x[i, j] for j in range(n)) == 1)
    m.col = pe.Constraint(m.N, rule=lambda m, j: sum(x[i, j] for i in range(n)) == 1)
    diags = d["diagonals"]
    m.diag = pe.Constraint(range(len(diags)), rule=lambda m, k: sum(x[i, j] for i, j in diags[k]) <= 1)
    m.obj = pe.Objective(expr=pe.quicksum(x[i, j] for i in range(n) for j in range(n)), sense=pe.maximize)
    return m
