"""Solving problems with nonlinear formulas: known optima of classic test
problems, results and statuses, user functions, limits and interrupts."""

import math
import os
import pathlib
import signal
import time

import pytest

import zarnex as zx
from zarnex.enums import SolStatus, SolveStatus

from nlp_problems import CASES, HS016_LOCAL, build, hs071, reached

FREE = -zx.infinity


def two_free(p):
    x, y = zx.var(lb=FREE, name="x"), zx.var(lb=FREE, name="y")
    p.addVariable(x, y)
    return x, y


def rosen(a, b):
    return 100 * (b - a ** 2) ** 2 + (1 - a) ** 2


def solve_with(build_model, start=(-1.2, 1.0), **controls):
    p = zx.problem()
    p.setOutputEnabled(False)
    xs = build_model(p)
    p.nlpsetinitval(list(xs), list(start))
    for name, value in controls.items():
        p.setControl(name, value)
    return p, p.solve()


@pytest.mark.parametrize("case", CASES, ids=[c.name for c in CASES])
def test_known_optimum_from_the_standard_start(case):
    p, _ = build(case)
    # A local optimum is not claimed to be a global one.
    assert p.solve() == (SolveStatus.COMPLETED, SolStatus.FEASIBLE)
    assert p.getProbStatusString() == "nlp_solution"
    assert reached(p.getObjVal(), case.optimum), (p.getObjVal(), case.optimum)
    assert p.attributes.nliterations > 0


def test_another_local_optimum_is_reported_as_local():
    p, _ = build(HS016_LOCAL)
    assert p.solve() == (SolveStatus.COMPLETED, SolStatus.FEASIBLE)
    assert p.getProbStatus() == zx.nlp_locally_optimal
    assert reached(p.getObjVal(), HS016_LOCAL.optimum)
    assert p.getSolution()[:2] == pytest.approx([-0.5, math.sqrt(0.5)], abs=1e-6)


def test_solution_duals_slacks_and_reduced_costs():
    # HS71 at its optimum: x1 at its lower bound 1, both rows active.  The
    # duals (objective change per unit of a row's limit) and reduced costs
    # must make the objective's gradient stationary: grad f - J'y = dj with
    # dj = 0 for the columns between their bounds.
    p = zx.problem()
    p.setOutputEnabled(False)
    x = hs071(p)
    p.nlpsetinitval(x, [1, 5, 5, 1])
    p.solve()
    assert p.getSolution(x) == pytest.approx([1.0, 4.7429994, 3.8211503, 1.3794082], abs=1e-6)
    prod, ball = p.getConstraint()[:2]
    assert p.getSlack(prod) == pytest.approx(0.0, abs=1e-7)
    assert p.getSlack(ball) == pytest.approx(0.0, abs=1e-7)
    y1, y2 = p.getDual(prod), p.getDual(ball)
    assert y1 > 0  # a larger product limit makes the optimum worse
    v = p.getSolution(x)
    grad_f = [v[3] * (2 * v[0] + v[1] + v[2]), v[0] * v[3], v[0] * v[3] + 1, v[0] * (v[0] + v[1] + v[2])]
    grad_prod = [math.prod(v) / vi for vi in v]
    grad_ball = [2 * vi for vi in v]
    dj = [g - y1 * a - y2 * b for g, a, b in zip(grad_f, grad_prod, grad_ball)]
    rcost = p.getRCost(x)
    assert rcost == pytest.approx(dj, abs=1e-6)
    assert rcost[1:] == pytest.approx([0, 0, 0], abs=1e-6)
    assert rcost[0] > 0  # x1 held at its lower bound
    assert (y1, y2, rcost[0]) == pytest.approx((0.5522937, -0.1614686, 1.087871), abs=2e-6)
    # The whole vectors: three rows with the objective's, four columns with its.
    assert len(p.getDual()) == 3 and len(p.getSlack()) == 3 and len(p.getSolution()) == 5


@pytest.mark.parametrize("derivatives", ["never", "always"])
def test_user_function_with_and_without_derivatives(derivatives):
    def value_only(a, b):
        return rosen(a, b)

    def with_derivatives(a, b, da=0.0, db=0.0):
        return rosen(a, b), -400 * a * (b - a ** 2) - 2 * (1 - a), 200 * (b - a ** 2)

    def model(p):
        x, y = two_free(p)
        f = value_only if derivatives == "never" else with_derivatives
        p.setObjective(zx.user(f, x, y, derivatives=derivatives))
        return x, y

    p, status = solve_with(model)
    assert status == (SolveStatus.COMPLETED, SolStatus.FEASIBLE)
    assert p.getObjVal() == pytest.approx(0.0, abs=1e-10)
    assert p.getSolution()[:2] == pytest.approx([1.0, 1.0], abs=1e-6)


def test_infeasible_problem_is_locally_infeasible():
    def model(p):
        x, y = two_free(p)
        p.addConstraint(x ** 2 + y ** 2 <= 1, zx.exp(x) >= 10)
        p.setObjective(x + y)
        return x, y

    p, status = solve_with(model, start=(0, 0))
    assert status == (SolveStatus.COMPLETED, SolStatus.INFEASIBLE)
    assert p.getProbStatusString() == "nlp_locally_infeasible"
    with pytest.raises(zx.SolverError, match="^No solution is available"):
        p.getSolution()


@pytest.mark.parametrize("objective", [lambda x, y: -x, lambda x, y: -x ** 3], ids=["linear", "cubic"])
def test_unbounded_problem_is_unbounded(objective):
    def model(p):
        x, y = two_free(p)
        p.addConstraint(zx.exp(y) <= 2, x >= 1)
        p.setObjective(objective(x, y))
        return x, y

    p, status = solve_with(model, start=(1, 0))
    assert status == (SolveStatus.COMPLETED, SolStatus.UNBOUNDED)
    assert p.getProbStatusString() == "nlp_unbounded"


def rosenbrock_model(p):
    x, y = two_free(p)
    p.setObjective(rosen(x, y))
    return x, y


@pytest.mark.parametrize("controls, reason", [
    ({"nltimelimit": 0.0}, zx.stop_timelimit),
    ({"timelimit": 0.0}, zx.stop_timelimit),
    ({"nliterlimit": 3}, zx.stop_iterlimit),
    ({"nlinnermaxiter": 3}, zx.stop_iterlimit),
])
def test_limits_stop_the_solve(controls, reason):
    p, status = solve_with(rosenbrock_model, **controls)
    assert status[0] == SolveStatus.STOPPED
    assert p.getProbStatusString() == "nlp_unfinished"
    assert p.attributes.stopreason == reason
    assert p.attributes.nliterations <= 3


def test_sigint_stops_the_solve_and_not_the_process():
    def model(p):
        x, y = two_free(p)

        def f(a, b):
            os.kill(os.getpid(), signal.SIGINT)
            return rosen(a, b)

        p.setObjective(zx.user(f, x, y))
        return x, y

    p, status = solve_with(model)
    assert status[0] == SolveStatus.STOPPED
    assert p.attributes.stopreason == zx.stop_ctrlc


def test_exception_of_a_user_function_reaches_the_caller():
    calls = []

    def model(p):
        x, y = two_free(p)

        def f(a, b):
            calls.append((a, b))
            if len(calls) > 5:
                raise ValueError("no value here")
            return rosen(a, b)

        p.setObjective(zx.user(f, x, y))
        return x, y

    with pytest.raises(ValueError, match="^no value here$"):
        solve_with(model)


@pytest.mark.parametrize("solver", [1, 2], ids=["slp", "interior"])
def test_the_control_chooses_the_solver(solver):
    hs71 = next(c for c in CASES if c.name == "hs071")
    p, _ = build(hs71, solver)
    assert p.solve() == (SolveStatus.COMPLETED, SolStatus.FEASIBLE)
    assert reached(p.getObjVal(), hs71.optimum)
    # Only the interior point counts its iterations as barrier iterations.
    assert (p.attributes.barrieriters > 0) == (solver == 2)


def test_the_active_set_inner_solver_is_refused():
    p, _ = build(CASES[0])
    p.controls.nlinneralgorithm = 2
    with pytest.raises(zx.SolverError, match=r"^ZRNXoptimize: the active-set inner solver \(inner algorithm 2\) is "
                                             r"not supported yet; choose 0 \(automatic\) or 1 \(interior point\)$"):
        p.solve()


@pytest.mark.parametrize("value", [-1, 3])
def test_solver_control_takes_only_its_choices(value):
    p = zx.problem()
    with pytest.raises(zx.SolverError):
        p.controls.nlsolver = value


def test_readme_example(capsys):
    readme = (pathlib.Path(__file__).parent.parent / "README.md").read_text()
    section = readme.split("## Nonlinear solving", 1)[1]
    scope = {}
    exec(section.split("```python\n", 1)[1].split("```", 1)[0], scope)
    assert capsys.readouterr().out.splitlines()[:2] == [
        "(<SolveStatus.COMPLETED: 3>, <SolStatus.FEASIBLE: 2>)", "nlp_solution"]
    # The optimum lies on x y = 4 (the other row is not binding there): the
    # smallest (x - 3)^4 + (4/x - 1)^2 over x, found by a ternary search.
    def g(a):
        return (a - 3) ** 4 + (4 / a - 1) ** 2
    lo, hi = 3.0, 4.0
    for _ in range(200):
        m1, m2 = lo + (hi - lo) / 3, hi - (hi - lo) / 3
        lo, hi = (lo, m2) if g(m1) < g(m2) else (m1, hi)
    p, x, y = scope["p"], scope["x"], scope["y"]
    assert p.getObjVal() == pytest.approx(g(lo), rel=1e-6)
    assert p.getSolution(x, y) == pytest.approx((lo, 4 / lo), abs=1e-6)
    assert math.exp(lo - 2) + 4 / lo < 5


def test_time_limit_stops_a_run_of_slow_evaluations():
    # Each value takes 20 ms: the limit of 0.1 s falls inside an iteration
    # (the run needs 21 of them, with several values each).
    def model(p):
        x, y = two_free(p)

        def f(a, b):
            time.sleep(0.02)
            return rosen(a, b)

        p.setObjective(zx.user(f, x, y))
        return x, y

    p, status = solve_with(model, nltimelimit=0.1)
    assert status[0] == SolveStatus.STOPPED
    assert p.attributes.stopreason == zx.stop_timelimit
    assert p.attributes.nliterations < 21
