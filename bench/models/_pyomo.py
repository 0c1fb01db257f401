import pyomo.environ as pe
from pyomo.contrib.solver.solvers.highs import Highs


def new_model():
    return pe.ConcreteModel()


def solve(m, timelimit):
    s = Highs()
    if timelimit is not None:
        s.solve(
            m,
            time_limit=float(timelimit),
            load_solutions=False,
            raise_exception_on_nonoptimal_result=False,
        )
        return None
    res = s.solve(m)
    return res.incumbent_objective
