"""Classic small nonlinear programs written with zarnex's modelling objects.

Each case is Rosenbrock's function or a problem of W. Hock and K.
Schittkowski, "Test Examples for Nonlinear Programming Codes" (Lecture Notes
in Economics and Mathematical Systems 187, Springer 1981), numbered as there,
with its standard starting point and its published optimal value.  Only
problems with genuinely nonlinear terms (beyond quadratics) are here: they
are the ones the nonlinear solvers receive.

Used by tests/test_nlp.py and bench/nlp_hs.py.
"""

import math
from typing import Callable, NamedTuple

import zarnex as zx

INF = zx.infinity


class NlpCase(NamedTuple):
    name: str
    build: Callable  # build(p) adds the model to p and returns its variables
    start: tuple     # the standard starting point, one value per variable
    optimum: float   # the published optimal value


def _vars(p, bounds):
    """Variables x1..xn with the given (lb, ub) pairs, added to p."""
    xs = [zx.var(lb=lo, ub=hi, name=f"x{i + 1}") for i, (lo, hi) in enumerate(bounds)]
    p.addVariable(*xs)
    return xs


def _free(n):
    return [(-INF, INF)] * n


def rosenbrock(p):
    x1, x2 = xs = _vars(p, _free(2))
    p.setObjective(100 * (x2 - x1 ** 2) ** 2 + (1 - x1) ** 2)
    return xs


def hs001(p):
    x1, x2 = xs = _vars(p, [(-INF, INF), (-1.5, INF)])
    p.setObjective(100 * (x2 - x1 ** 2) ** 2 + (1 - x1) ** 2)
    return xs


def hs004(p):
    x1, x2 = xs = _vars(p, [(1, INF), (0, INF)])
    p.setObjective((x1 + 1) ** 3 / 3 + x2)
    return xs


def hs005(p):
    x1, x2 = xs = _vars(p, [(-1.5, 4), (-3, 3)])
    p.setObjective(zx.sin(x1 + x2) + (x1 - x2) ** 2 - 1.5 * x1 + 2.5 * x2 + 1)
    return xs


def hs007(p):
    x1, x2 = xs = _vars(p, _free(2))
    p.addConstraint((1 + x1 ** 2) ** 2 + x2 ** 2 == 4)
    p.setObjective(zx.log(1 + x1 ** 2) - x2)
    return xs


def hs009(p):
    x1, x2 = xs = _vars(p, _free(2))
    p.addConstraint(4 * x1 - 3 * x2 == 0)
    p.setObjective(zx.sin(math.pi * x1 / 12) * zx.cos(math.pi * x2 / 16))
    return xs


def hs015(p):
    x1, x2 = xs = _vars(p, [(-INF, 0.5), (-INF, INF)])
    p.addConstraint(x1 * x2 >= 1, x1 + x2 ** 2 >= 0)
    p.setObjective(100 * (x2 - x1 ** 2) ** 2 + (1 - x1) ** 2)
    return xs


def hs016(p):
    x1, x2 = xs = _vars(p, [(-0.5, 0.5), (-INF, 1)])
    p.addConstraint(x1 + x2 ** 2 >= 0, x1 ** 2 + x2 >= 0)
    p.setObjective(100 * (x2 - x1 ** 2) ** 2 + (1 - x1) ** 2)
    return xs


def hs026(p):
    x1, x2, x3 = xs = _vars(p, _free(3))
    p.addConstraint((1 + x2 ** 2) * x1 + x3 ** 4 == 3)
    p.setObjective((x1 - x2) ** 2 + (x2 - x3) ** 4)
    return xs


def hs027(p):
    x1, x2, x3 = xs = _vars(p, _free(3))
    p.addConstraint(x1 + x3 ** 2 + 1 == 0)
    p.setObjective(0.01 * (x1 - 1) ** 2 + (x2 - x1 ** 2) ** 2)
    return xs


def hs032(p):
    x1, x2, x3 = xs = _vars(p, [(0, INF)] * 3)
    p.addConstraint(6 * x2 + 4 * x3 - x1 ** 3 >= 3, x1 + x2 + x3 == 1)
    p.setObjective((x1 + 3 * x2 + x3) ** 2 + 4 * (x1 - x2) ** 2)
    return xs


def hs039(p):
    x1, x2, x3, x4 = xs = _vars(p, _free(4))
    p.addConstraint(x2 - x1 ** 3 - x3 ** 2 == 0, x1 ** 2 - x2 - x4 ** 2 == 0)
    p.setObjective(-x1)
    return xs


def hs040(p):
    x1, x2, x3, x4 = xs = _vars(p, _free(4))
    p.addConstraint(x1 ** 3 + x2 ** 2 == 1, x1 ** 2 * x4 - x3 == 0, x4 ** 2 - x2 == 0)
    p.setObjective(-x1 * x2 * x3 * x4)
    return xs


def hs046(p):
    x1, x2, x3, x4, x5 = xs = _vars(p, _free(5))
    p.addConstraint(x1 ** 2 * x4 + zx.sin(x4 - x5) == 1, x2 + x3 ** 4 * x4 ** 2 == 2)
    p.setObjective((x1 - x2) ** 2 + (x3 - 1) ** 2 + (x4 - 1) ** 4 + (x5 - 1) ** 6)
    return xs


def hs047(p):
    x1, x2, x3, x4, x5 = xs = _vars(p, _free(5))
    p.addConstraint(x1 + x2 ** 2 + x3 ** 3 == 3, x2 - x3 ** 2 + x4 == 1, x1 * x5 == 1)
    p.setObjective((x1 - x2) ** 2 + (x2 - x3) ** 3 + (x3 - x4) ** 4 + (x4 - x5) ** 4)
    return xs


def hs056(p):
    x = _vars(p, _free(7))
    s2 = [zx.sin(x[k]) ** 2 for k in range(3, 7)]
    p.addConstraint(x[0] == 4.2 * s2[0], x[1] == 4.2 * s2[1], x[2] == 4.2 * s2[2],
                    x[0] + 2 * x[1] + 2 * x[2] == 7.2 * s2[3])
    p.setObjective(-x[0] * x[1] * x[2])
    return x


def hs060(p):
    x1, x2, x3 = xs = _vars(p, [(-10, 10)] * 3)
    p.addConstraint(x1 * (1 + x2 ** 2) + x3 ** 4 == 4 + 3 * math.sqrt(2))
    p.setObjective((x1 - 1) ** 2 + (x1 - x2) ** 2 + (x2 - x3) ** 4)
    return xs


def hs071(p):
    x1, x2, x3, x4 = xs = _vars(p, [(1, 5)] * 4)
    p.addConstraint(x1 * x2 * x3 * x4 >= 25, x1 ** 2 + x2 ** 2 + x3 ** 2 + x4 ** 2 == 40)
    p.setObjective(x1 * x4 * (x1 + x2 + x3) + x3)
    return xs


def hs077(p):
    x1, x2, x3, x4, x5 = xs = _vars(p, _free(5))
    p.addConstraint(x1 ** 2 * x4 + zx.sin(x4 - x5) == 2 * math.sqrt(2),
                    x2 + x3 ** 4 * x4 ** 2 == 8 + math.sqrt(2))
    p.setObjective((x1 - 1) ** 2 + (x1 - x2) ** 2 + (x3 - 1) ** 2 + (x4 - 1) ** 4 + (x5 - 1) ** 6)
    return xs


def hs078(p):
    x1, x2, x3, x4, x5 = xs = _vars(p, _free(5))
    p.addConstraint(x1 ** 2 + x2 ** 2 + x3 ** 2 + x4 ** 2 + x5 ** 2 == 10, x2 * x3 - 5 * x4 * x5 == 0,
                    x1 ** 3 + x2 ** 3 == -1)
    p.setObjective(x1 * x2 * x3 * x4 * x5)
    return xs


def hs079(p):
    x1, x2, x3, x4, x5 = xs = _vars(p, _free(5))
    p.addConstraint(x1 + x2 ** 2 + x3 ** 3 == 2 + 3 * math.sqrt(2), x2 - x3 ** 2 + x4 == -2 + 2 * math.sqrt(2),
                    x1 * x5 == 2)
    p.setObjective((x1 - 1) ** 2 + (x1 - x2) ** 2 + (x2 - x3) ** 2 + (x3 - x4) ** 4 + (x4 - x5) ** 4)
    return xs


def hs080(p):
    x1, x2, x3, x4, x5 = xs = _vars(p, [(-2.3, 2.3)] * 2 + [(-3.2, 3.2)] * 3)
    p.addConstraint(x1 ** 2 + x2 ** 2 + x3 ** 2 + x4 ** 2 + x5 ** 2 == 10, x2 * x3 - 5 * x4 * x5 == 0,
                    x1 ** 3 + x2 ** 3 == -1)
    p.setObjective(zx.exp(x1 * x2 * x3 * x4 * x5))
    return xs


def hs100(p):
    x1, x2, x3, x4, x5, x6, x7 = xs = _vars(p, _free(7))
    p.addConstraint(2 * x1 ** 2 + 3 * x2 ** 4 + x3 + 4 * x4 ** 2 + 5 * x5 <= 127,
                    7 * x1 + 3 * x2 + 10 * x3 ** 2 + x4 - x5 <= 282,
                    23 * x1 + x2 ** 2 + 6 * x6 ** 2 - 8 * x7 <= 196,
                    4 * x1 ** 2 + x2 ** 2 - 3 * x1 * x2 + 2 * x3 ** 2 + 5 * x6 - 11 * x7 <= 0)
    p.setObjective((x1 - 10) ** 2 + 5 * (x2 - 12) ** 2 + x3 ** 4 + 3 * (x4 - 11) ** 2 + 10 * x5 ** 6 + 7 * x6 ** 2
                   + x7 ** 4 - 4 * x6 * x7 - 10 * x6 - 8 * x7)
    return xs


# From its standard start, HS16 (optimum 0.25 at (0.5, 0.25)) ends at the
# local optimum 100 (1/sqrt(2) - 1/4)^2 + 9/4 at (-0.5, 1/sqrt(2)).
HS016_LOCAL = NlpCase("hs016", hs016, (-2.0, 1.0), 100 * (math.sqrt(0.5) - 0.25) ** 2 + 2.25)

_A56, _B56 = math.asin(math.sqrt(1 / 4.2)), math.asin(math.sqrt(5 / 7.2))

CASES = [
    NlpCase("rosenbrock", rosenbrock, (-1.2, 1.0), 0.0),
    NlpCase("hs001", hs001, (-2.0, 1.0), 0.0),
    NlpCase("hs004", hs004, (1.125, 0.125), 8 / 3),
    NlpCase("hs005", hs005, (0.0, 0.0), -math.sqrt(3) / 2 - math.pi / 3),
    NlpCase("hs007", hs007, (2.0, 2.0), -math.sqrt(3)),
    NlpCase("hs009", hs009, (0.0, 0.0), -0.5),
    NlpCase("hs015", hs015, (-2.0, 1.0), 306.5),
    NlpCase("hs026", hs026, (-2.6, 2.0, 2.0), 0.0),
    NlpCase("hs027", hs027, (2.0, 2.0, 2.0), 0.04),
    NlpCase("hs032", hs032, (0.1, 0.7, 0.2), 1.0),
    NlpCase("hs039", hs039, (2.0, 2.0, 2.0, 2.0), -1.0),
    NlpCase("hs040", hs040, (0.8, 0.8, 0.8, 0.8), -0.25),
    NlpCase("hs046", hs046, (math.sqrt(2) / 2, 1.75, 0.5, 2.0, 2.0), 0.0),
    NlpCase("hs047", hs047, (2.0, math.sqrt(2), -1.0, 2 - math.sqrt(2), 0.5), 0.0),
    NlpCase("hs056", hs056, (1.0, 1.0, 1.0, _A56, _A56, _A56, _B56), -3.456),
    NlpCase("hs060", hs060, (2.0, 2.0, 2.0), 0.0325682002513),
    NlpCase("hs071", hs071, (1.0, 5.0, 5.0, 1.0), 17.0140173),
    NlpCase("hs077", hs077, (2.0, 2.0, 2.0, 2.0, 2.0), 0.24150513),
    NlpCase("hs078", hs078, (-2.0, 1.5, 2.0, -1.0, -1.0), -2.91970041),
    NlpCase("hs079", hs079, (2.0, 2.0, 2.0, 2.0, 2.0), 0.0787768209),
    NlpCase("hs080", hs080, (-2.0, 2.0, 2.0, -1.0, -1.0), 0.0539498478),
    NlpCase("hs100", hs100, (1.0, 2.0, 0.0, 4.0, 0.0, 1.0, 1.0), 680.630057374),
]


def build(case, solver=None):
    """A quiet problem holding the case's model, started at its standard
    point; solver sets the nonlinear solver control when given."""
    p = zx.problem(name=case.name)
    p.setOutputEnabled(False)
    xs = case.build(p)
    p.nlpsetinitval(xs, list(case.start))
    if solver is not None:
        p.controls.nlsolver = solver
    return p, xs


def reached(value, optimum, rtol=1e-6):
    """Whether value agrees with the optimum to rtol relative (absolute for
    optima within 1 of zero)."""
    return abs(value - optimum) <= rtol * max(1.0, abs(optimum))
