"""Simplex internals, crossover and refinement members: solves with the basis
matrix checked against B built from getpivotorder and getcols, the ratio
test and basis measures of the textbook basis, crossover of a barrier
solution, refinement of integer solutions, and bad calls."""
import pytest

import zarnex
from conftest import textbook_lp


def basis_matrix(p):
    """B, column k the k-th basic variable: a slack's unit column or a matrix column."""
    piv = []
    p.getpivotorder(piv)
    rows = p.getConstraint()
    m = len(rows)
    B = [[0.0] * m for _ in range(m)]
    for k, v in enumerate(piv):
        if isinstance(v, zarnex.constraint):
            B[rows.index(v)][k] = 1.0
            continue
        start, rowind, coef = [], [], []
        p.getcols(start, rowind, coef, 10, v, v)
        for r, a in zip(rowind, coef):
            B[rows.index(r)][k] = a
    return piv, B


def test_ftran_and_btran_solve_with_the_basis_of_the_pivot_order(textbook):
    p, x, y, c1, c2, c3 = textbook
    p.solve()
    piv, B = basis_matrix(p)
    assert sorted(map(str, piv)) == ["c1", "x", "y"]
    v = [1.0, -2.0, 0.5]
    f, b = list(v), list(v)
    p.ftran(f)
    p.btran(b)
    for i in range(3):
        assert sum(B[i][k] * f[k] for k in range(3)) == pytest.approx(v[i], abs=1e-12)
        assert sum(B[k][i] * b[k] for k in range(3)) == pytest.approx(v[i], abs=1e-12)
    # B^-1 b is the basic part of the solution, B^-T c_B the duals.
    rhs = [4.0, 12.0, 18.0]
    p.ftran(rhs)
    assert dict(zip(map(str, piv), rhs)) == pytest.approx({"c1": 2.0, "x": 2.0, "y": 6.0})
    cb = [{"x": 3.0, "y": 5.0}.get(str(v), 0.0) for v in piv]
    p.btran(cb)
    assert cb == pytest.approx([0.0, 1.5, 1.0])


def test_getpivots_of_an_entering_slack(textbook):
    p, x, y, c1, c2, c3 = textbook
    p.solve()
    out, vals = [], []
    assert p.getpivots(c3, out, vals, 5) == pytest.approx((30.0, 1))
    assert out == [x]
    assert vals == pytest.approx([4.0, 0.0, 6.0, 0.0, 6.0])  # slacks, then x and y
    with pytest.raises(zarnex.SolverError, match="^ZRNXgetpivots: the entering variable 0 is basic$"):
        p.getpivots(c1, out, vals, 5)
    with pytest.raises(zarnex.SolverError, match="^ZRNXgetpivots: the entering variable 3 is basic$"):
        p.getpivots(x, out, vals, 5)


@pytest.mark.parametrize("args, value", [
    ((1, 1, 0), 4.0), ((2, 1, 0), 7.0 / 6.0), ((0, 1, 0), 14.0 / 3.0), ((1, 0, 0), 5.0), ((1, 2, 0), 19.0 ** 0.5),
])
def test_basisstability_of_the_textbook_basis(textbook, args, value):
    """B = [e1, a_y, a_x]: column sums 1, 4, 4; row sums 2, 2, 5; B^-1 has column sums 1, 7/6, 2/3."""
    p = textbook[0]
    p.solve()
    assert p.basisstability(*args) == pytest.approx(value, rel=1e-12)


@pytest.mark.parametrize("kind", [3, 4])
def test_basisstability_residuals_are_small(textbook, kind):
    p = textbook[0]
    p.solve()
    assert p.basisstability(kind, 0, 0) < 1e-9


def test_crossover_after_a_barrier_solve_gives_a_basis_that_resolves_in_no_iterations(textbook):
    p, x, y, *_ = textbook
    p.controls.crossover = 0
    p.controls.presolve = 0
    p.lpoptimize("b")
    assert p.attributes.barrieriters > 0
    with pytest.raises(zarnex.SolverError):
        p.getbasis([], [])
    barx = []
    assert p.getlastbarsol(barx) == 1
    assert p.crossoverlpsol() == 0
    rs, cs = [], []
    p.getbasis(rs, cs)
    sol = []
    p.getlpsol(sol)
    assert sol == pytest.approx([2.0, 6.0], abs=1e-9)
    again = []
    assert p.getlastbarsol(again) == 1 and again == barx
    p.loadbasis(rs, cs)
    p.controls.crossover = 1
    p.lpoptimize("d")
    assert p.attributes.simplexiters == 0
    assert p.attributes.lpobjval == pytest.approx(36.0)


def test_crossover_without_a_barrier_solution_fails(textbook):
    p = textbook[0]
    p.lpoptimize("d")
    with pytest.raises(zarnex.SolverError, match="^ZRNXcrossoverlpsol needs the solution of a barrier run"):
        p.crossoverlpsol()
    with pytest.raises(zarnex.SolverError, match="^No barrier solution is available"):
        p.getlastbarsol([])


def small_mip():
    """max 2i + c, i + c <= 7.5, c <= 6, i integer in [0, 10], c in [0, 10]."""
    p = zarnex.problem()
    p.setOutputEnabled(False)
    i = zarnex.var(vartype=zarnex.integer, ub=10)
    c = zarnex.var(ub=10)
    p.addVariable(i, c)
    p.addConstraint(i + c <= 7.5, c <= 6)
    p.setObjective(2 * i + c, sense=zarnex.maximize)
    return p


@pytest.mark.parametrize("given, status, refined", [
    ([3.0, 0.5], 0, [3.0, 4.5]),
    ([7.0, 0.0], 0, [7.0, 0.5]),
    ([8.0, 0.0], 1, [8.0, 0.0]),
    ([-1.0, 0.0], 1, [-1.0, 0.0]),  # below the bound of i, though the rows would allow it
    ([3.4, 0.0], 3, [3.4, 0.0]),
])
def test_refinemipsol(given, status, refined):
    p = small_mip()
    out = []
    assert p.refinemipsol(0, "", given, out) == status
    assert out == pytest.approx(refined)


@pytest.mark.parametrize("call, exc, message", [
    (lambda p: p.ftran([1.0, 2.0]), zarnex.InterfaceError, "Mismatched lengths in arguments: expected 3, found 2"),
    (lambda p: p.btran(None), zarnex.InterfaceError, "Must provide argument vec"),
    (lambda p: p.getpivots(None, [], [], 1), zarnex.InterfaceError, "Must provide argument enter"),
    (lambda p: p.getpivots(2, [], [], -1), zarnex.InterfaceError, "Argument maxpivots must not be negative"),
    (lambda p: p.getpivots(9, [], [], 1), zarnex.SolverError,
     "ZRNXgetpivots: the entering variable 9 is not a row (0 to 2) or a column (3 to 4)"),
    (lambda p: p.basisstability(7, 0, 0), zarnex.SolverError,
     "ZRNXbasisstability: type 7 is not 0 (condition), 1 (norm of B), 2 (norm of B inverse), 3 (primal) or 4 "
     "(dual residual)"),
    (lambda p: p.refinemipsol(1, "", [0.0, 0.0], []), zarnex.SolverError,
     "ZRNXrefinemipsol: options 1 is not 0 (no options are defined yet)"),
    (lambda p: p.refinemipsol(0, "", [0.0], []), zarnex.InterfaceError,
     "Mismatched lengths in arguments: expected 2, found 1"),
])
def test_bad_calls(textbook, call, exc, message):
    p = textbook[0]
    p.solve()
    with pytest.raises(exc) as e:
        call(p)
    assert str(e.value) == message


def test_scaled_infeasibilities(textbook):
    p, x, y, c1, *_ = textbook
    p.loadlpsol([4.0 + 5e-8, 6.0])  # c1 and c3 violated by 5e-8 and 1.5e-7
    rows = []
    p.getinfeas([], rows, [], [])
    assert [str(r) for r in rows] == ["c3"]
    p.scale([3, 0, 0], [0, 0])
    p.loadlpsol([4.0 + 5e-8, 6.0])
    p.getscaledinfeas([], rows, [], [])
    assert [str(r) for r in rows] == ["c1", "c3"]


def presolvable():
    """min x0 + 2 x1 + 3 x2 + x3 + x4; r0: x0 + x1 + x2 >= 2, r1: x1 + x3 <= 10,
    r2: x0 + x2 free, r3: x2 <= 5; x2 fixed at 1, x4 in no row.  Presolve drops
    x2, x4, r2 and r3; the optimum is x0 = 1 with objective 4."""
    p = zarnex.problem()
    p.setOutputEnabled(False)
    x = [zarnex.var(name=f"x{j}", lb=1 if j == 2 else 0, ub=1 if j == 2 else zarnex.infinity) for j in range(5)]
    p.addVariable(*x)
    p.addConstraint(zarnex.constraint(x[0] + x[1] + x[2] >= 2, name="r0"),
                    zarnex.constraint(x[1] + x[3] <= 10, name="r1"))
    p.addrows(["N"], [0.0], [0, 2], [x[0], x[2]], [1.0, 1.0], None, ["r2"])
    p.addConstraint(zarnex.constraint(x[2] <= 5, name="r3"))
    rows = p.getConstraint()
    p.setObjective(x[0] + 2 * x[1] + 3 * x[2] + x[3] + x[4])
    return p, x, rows


def test_presolve_round_trip():
    p, x, rows = presolvable()
    rowmap, colmap = [], []
    p.getpresolvemap(rowmap, colmap)
    assert (rowmap, colmap) == ([0, 1], [0, 1, 3])
    cols, coefs = [], []
    assert p.presolverow("L", [x[0], x[2], x[4]], [2.0, 5.0, 1.0], 7.0, 5, cols, coefs) == (2.0, 0)
    assert (cols, coefs) == ([0], [2.0])
    p.solve()
    assert p.attributes.lpobjval == pytest.approx(4.0)
    sol, slack = [], []
    p.getpresolvesol(sol, slack)
    assert sol == pytest.approx([1.0, 0.0, 0.0]) and slack == pytest.approx([0.0, 10.0])
    rs, cs = [], []
    p.getpresolvebasis(rs, cs)
    assert (len(rs), len(cs)) == (2, 3)
    p.loadpresolvebasis(rs, cs)
    p.lpoptimize("d")
    assert p.attributes.simplexiters == 0
    assert p.postsolve() is None
    p.controls.presolve = 0
    p.getpresolvemap(rowmap, colmap)
    assert (rowmap, colmap) == ([0, 1, 2, 3], [0, 1, 2, 3, 4])


@pytest.mark.parametrize("call, exc, message", [
    (lambda p, x: p.loadpresolvebasis([1, 1], [0, 0]), zarnex.InterfaceError,
     "Mismatched lengths in arguments: expected 3, found 2"),
    (lambda p, x: p.loadpresolvebasis(None, [0, 0, 0]), zarnex.InterfaceError, "Must provide arguments rowstat, colstat"),
    (lambda p, x: p.presolverow("N", [x[0]], [1.0], 1.0, 5, [], []), zarnex.SolverError,
     "ZRNXpresolverow: row type 'N' is not L, G or E"),
    (lambda p, x: p.presolverow("L", [x[0]], [1.0, 2.0], 1.0, 5, [], []), zarnex.InterfaceError,
     "Mismatched lengths in arguments: expected 1, found 2"),
    (lambda p, x: p.getpresolvesol([]), zarnex.SolverError,
     "ZRNXgetpresolvesol needs the LP solution of the problem as it stands: it has not been solved, or it has "
     "changed since"),
])
def test_presolve_bad_calls(call, exc, message):
    p, x, _ = presolvable()
    with pytest.raises(exc) as e:
        call(p, x)
    assert str(e.value) == message


def test_crossover_makes_an_unfinished_barrier_solve_optimal(textbook):
    """With presolve on, the engine may leave a barrier solve without
    crossover unfinished; crossover proves the optimum, and the analysis that
    needs an optimal basis can follow."""
    p, x, y, *_ = textbook
    p.controls.crossover = 0
    p.lpoptimize("b")
    assert p.crossoverlpsol() == 0
    assert (p.attributes.lpstatus, p.attributes.solstatus) == (1, 1)
    assert p.attributes.lpobjval == pytest.approx(36.0)
    lo, hi = [], []
    p.objsa([x, y], lo, hi)
    assert lo == pytest.approx([0.0, 2.0]) and hi == pytest.approx([7.5, 1e20])
