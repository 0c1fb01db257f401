"""Solving small real models and reading their results."""

import signal
import subprocess
import sys

import numpy as np
import pytest

import zarnex
from zarnex.enums import SolStatus, SolveStatus

SUPPLY = [20, 30]
DEMAND = [10, 25, 15]
COST = [[2, 4, 5], [3, 1, 7]]


@pytest.fixture
def transport():
    """A transportation LP: optimum 125."""
    ship = [[zarnex.var(name=f"ship_{i}_{j}") for j in range(3)] for i in range(2)]
    supply = [zarnex.constraint(sum(ship[i]) <= SUPPLY[i], name=f"supply{i}") for i in range(2)]
    demand = [zarnex.constraint(ship[0][j] + ship[1][j] >= DEMAND[j], name=f"demand{j}") for j in range(3)]
    p = zarnex.problem(name="transport")
    p.addVariable(ship)
    p.addConstraint(supply, demand)
    p.setObjective(sum(COST[i][j] * ship[i][j] for i in range(2) for j in range(3)))
    return p, ship, supply, demand


def test_lp_optimum_and_complementary_slackness(transport):
    p, ship, supply, demand = transport
    assert p.solve() == (SolveStatus.COMPLETED, SolStatus.OPTIMAL)
    assert p.getObjVal() == pytest.approx(125)
    assert p.getProbStatusString() == "lp_optimal"
    cons = supply + demand
    x = np.array(p.getSolution(ship))
    dual = np.array(p.getDual(cons))
    slack = np.array(p.getSlack(cons))
    rcost = np.array(p.getRCost(ship)).reshape(2, 3)   # a flat list
    # Rows: supply i holds ship[i][*], demand j holds ship[*][j].
    a = np.zeros((5, 2, 3))
    for i in range(2):
        a[i, i, :] = 1
    for j in range(3):
        a[2 + j, :, j] = 1
    assert np.abs(dual * slack).max() < 1e-7
    assert np.abs(rcost * x).max() < 1e-7
    assert np.abs(rcost - (np.array(COST) - np.einsum("r,rij->ij", dual, a))).max() < 1e-7
    assert x.sum() == pytest.approx(sum(DEMAND))


def test_mip_optimum_and_no_duals():
    a, b, c = (zarnex.var(vartype=zarnex.integer, name=n) for n in "abc")
    p = zarnex.problem(sense=zarnex.maximize)
    p.addVariable(a, b, c)
    p.addConstraint(2 * a + 3 * b + c <= 5, 4 * a + b + 2 * c <= 11, 3 * a + 4 * b + 2 * c <= 8)
    p.setObjective(5 * a + 4 * b + 3 * c)
    assert p.solve() == (SolveStatus.COMPLETED, SolStatus.OPTIMAL)
    assert p.getObjVal() == pytest.approx(13)
    assert p.getSolution(a, b, c) == pytest.approx((2, 0, 1))
    assert p.getProbStatusString() == "mip_optimal"
    assert p.getSlack() == pytest.approx([0, 1, 0])
    for method, msg in ((p.getDual, "Cannot retrieve dual variables in a MIP"),
                        (p.getRCost, "Cannot retrieve reduced cost in a MIP")):
        with pytest.raises(zarnex.SolverError, match=f"^{msg}$"):
            method()


@pytest.mark.parametrize("objective, point, value", [
    # Squares and products follow the objective's 1/2 x'Qx convention.
    (lambda x, y: x * x + y * y - 2 * x - 4 * y, (1, 2), -5),
    (lambda x, y: x * x + x * y + y * y - 3 * x, (2, -1), -3),
    (lambda x, y: 3 * (x - 1) * (x - 1) + 2 * (y + 2) * (y + 2) + 7, (1, -2), 7),
])
def test_qp_optima(objective, point, value):
    x, y = zarnex.var(lb=-10, name="x"), zarnex.var(lb=-10, name="y")
    p = zarnex.problem()
    p.addVariable(x, y)
    p.setObjective(objective(x, y))
    assert p.solve()[1] == SolStatus.OPTIMAL
    assert p.getSolution(x, y) == pytest.approx(point, abs=1e-5)
    assert p.getObjVal() == pytest.approx(value, abs=1e-6)


def test_sos_and_indicator_models():
    x, y, z = (zarnex.var(ub=1, name=n) for n in "xyz")
    p = zarnex.problem(sense=zarnex.maximize)
    p.addVariable(x, y, z)
    p.addSOS(zarnex.sos([x, y, z], [1, 2, 3]))
    p.setObjective(x + 2 * y + 3 * z)
    p.solve()
    assert p.getObjVal() == pytest.approx(3)
    assert p.getSolution(x, y, z) == pytest.approx((0, 0, 1))

    w, b = zarnex.var(ub=10, name="w"), zarnex.var(vartype=zarnex.binary, name="b")
    q = zarnex.problem(sense=zarnex.maximize)
    q.addVariable(w, b)
    q.addIndicator(b == 1, w <= 2)
    q.setObjective(w + 20 * b)
    q.solve()
    assert q.getSolution(w, b) == pytest.approx((2, 1))
    assert q.getObjVal() == pytest.approx(22)


def test_infeasible_lp_status():
    x = zarnex.var(name="x")
    p = zarnex.problem()
    p.addVariable(x)
    p.addConstraint(x >= 5, x <= 3)
    assert p.solve() == (SolveStatus.COMPLETED, SolStatus.INFEASIBLE)
    assert p.getProbStatusString() == "lp_infeas"


def test_status_of_a_new_problem():
    p = zarnex.problem()
    assert p.getProbStatusString() == "lp_unstarted"
    assert p.getProbStatus() == 0


def test_sigint_handler_is_restored_after_solve(transport):
    before = signal.getsignal(signal.SIGINT)
    transport[0].solve()
    transport[0].optimize()
    assert signal.getsignal(signal.SIGINT) is before


@pytest.fixture
def solved():
    x, y = zarnex.var(name="x", ub=3), zarnex.var(name="y", ub=4)
    c = zarnex.constraint(x + y <= 5, name="c1")
    p = zarnex.problem(sense=zarnex.maximize)
    p.addVariable(x, y)
    p.addConstraint(c)
    p.setObjective(2 * x + y)
    p.solve()
    return p, x, y, c   # x = 3, y = 2


@pytest.mark.parametrize("call, expected", [
    (lambda p, x, y: p.getSolution(), [3.0, 2.0]),
    (lambda p, x, y: p.getSolution(x), 3.0),
    (lambda p, x, y: p.getSolution("y"), 2.0),
    (lambda p, x, y: p.getSolution(np.int32(1)), 2.0),
    (lambda p, x, y: p.getSolution(x, y), (3.0, 2.0)),
    (lambda p, x, y: p.getSolution([x, y]), [3.0, 2.0]),
    (lambda p, x, y: p.getSolution({"a": x, "b": [y]}), {"a": 3.0, "b": [2.0]}),
    (lambda p, x, y: p.getSolution(x, flatten=True), 3.0),
    (lambda p, x, y: p.getSolution(x, y, flatten=True), [3.0, 2.0]),
    (lambda p, x, y: p.getSolution([x, (y, "x")], flatten=True), [3.0, 2.0, 3.0]),
])
def test_solution_shapes(solved, call, expected):
    p, x, y, _ = solved
    got = call(p, x, y)
    assert got == expected
    assert type(got) is type(expected)


def test_solution_of_an_array_keeps_its_shape(solved):
    p, x, y, _ = solved
    got = p.getSolution(np.array([[x, y], [y, x]], dtype=object))
    assert isinstance(got, np.ndarray) and got.shape == (2, 2)
    assert got.tolist() == [[3.0, 2.0], [2.0, 3.0]]


def test_rows_by_object_name_and_index(solved):
    p, x, y, c = solved
    assert p.getSlack("c1") == p.getSlack(c) == p.getSlack(0) == pytest.approx(0)
    assert p.getDual([c, "c1"]) == pytest.approx([1, 1])
    assert p.getRCost(x, y) == pytest.approx([1, 0])


@pytest.mark.parametrize("call, exc, msg", [
    # getSolution walks its arguments like zarnex.evaluate does.
    (lambda p, x, c: p.getSolution(5), zarnex.InterfaceError,
     "Call to zarnex.problem.getSolution() contains an out-of-range index"),
    (lambda p, x, c: p.getSolution("nosuch"), zarnex.InterfaceError,
     "Call to zarnex.problem.getSolution() contains an out-of-range index"),
    (lambda p, x, c: p.getSolution(zarnex.var()), zarnex.ModelError,
     "Object does not belong to problem or cannot be identified within expression"),
    (lambda p, x, c: p.getSolution(2 * zarnex.var()), zarnex.ModelError,
     "Object does not belong to problem or cannot be identified within expression"),
    (lambda p, x, c: p.getSolution(5, flatten=True), zarnex.ModelError, "Index out of range"),
    (lambda p, x, c: p.getSlack(-1), zarnex.ModelError, "Index out of range"),
    (lambda p, x, c: p.getDual(x), zarnex.ModelError,
     "Incorrect object(s) passed: need index, variable, constraint, or SOS"),
    (lambda p, x, c: p.getRCost(c), zarnex.ModelError,
     "Incorrect object(s) passed: need index, variable, constraint, or SOS"),
])
def test_result_lookup_errors(solved, call, exc, msg):
    p, x, _, c = solved
    with pytest.raises(exc) as err:
        call(p, x, c)
    assert type(err.value) is exc and str(err.value) == msg


INTERRUPTED_SOLVE = """
import os, signal, threading
import zarnex
# A process started in the background inherits SIGINT ignored; the solve
# must give back whatever handler was in place, so set the usual one.
signal.signal(signal.SIGINT, signal.default_int_handler)
m, n, seed = 5, 40, 12345
a = []
for i in range(m * n):
    seed = (seed * 1103515245 + 12345) % 2**31
    a.append(seed % 100)
# A market-split problem: hard enough that branch and bound runs for minutes.
x = [zarnex.var(vartype=zarnex.binary) for j in range(n)]
up, down = [zarnex.var() for i in range(m)], [zarnex.var() for i in range(m)]
p = zarnex.problem()
p.setOutputEnabled(False)
p.addVariable(x, up, down)
rows = [a[i * n:(i + 1) * n] for i in range(m)]
p.addConstraint([sum(r[j] * x[j] for j in range(n)) + up[i] - down[i] == sum(r) // 2 for i, r in enumerate(rows)])
p.setObjective(sum(up) + sum(down))
threading.Timer(0.5, lambda: os.kill(os.getpid(), signal.SIGINT)).start()
status = p.solve()
print(status[0].name, signal.getsignal(signal.SIGINT) is signal.default_int_handler)
p.addConstraint(x[0] == 1)
print(p.getProbStatusString() in ("mip_solution", "mip_no_sol_found", "mip_lp_optimal", "mip_lp_not_optimal"))
"""


def test_sigint_stops_a_long_solve_and_the_process_goes_on():
    run = subprocess.run([sys.executable, "-c", INTERRUPTED_SOLVE], capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stderr
    assert run.stdout.split() == ["STOPPED", "True", "True"]
