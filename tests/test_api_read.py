"""Solver API members that read the problem and its solutions, on a textbook LP.

    max 3x + 5y  s.t.  c1: x <= 4,  c2: 2y <= 12,  c3: 3x + 2y <= 18,  x, y >= 0

has the optimum x = 2, y = 6 (objective 36), slacks (2, 0, 0) and duals (0, 1.5, 1).
"""
import inspect

import pytest

import zarnex


@pytest.fixture
def lp(textbook):
    return textbook


def solved(lp):
    lp[0].solve()
    return lp


def test_getlpsol_gives_solution_slacks_duals(lp):
    p, *_ = solved(lp)
    x, slack, duals, djs = [], [], [], []
    p.getlpsol(x, slack, duals, djs)
    assert x == pytest.approx([2.0, 6.0])
    assert slack == pytest.approx([2.0, 0.0, 0.0])
    assert duals == pytest.approx([0.0, 1.5, 1.0])
    assert djs == pytest.approx([0.0, 0.0])
    # Lists given as None are skipped; lists holding items are overwritten.
    again = [9.0] * 7
    assert p.getlpsol(None, again) is None
    assert again == pytest.approx([2.0, 0.0, 0.0])
    # The legacy keywords of the two last outputs.
    d = []
    p.getlpsol(dual=d)
    assert d == pytest.approx([0.0, 1.5, 1.0])


@pytest.mark.parametrize("col, row, expected", [
    ("x", "c3", (2.0, 0.0, 1.0, 0.0)),
    ("y", "c1", (6.0, 2.0, 0.0, 0.0)),
    (1, 1, (6.0, 0.0, 1.5, 0.0)),
    ("y", None, (6.0, -1e20, -1e20, 0.0)),
    (None, "c1", (-1e20, 2.0, 0.0, -1e20)),
])
def test_getlpsolval_one_column_and_row(lp, col, row, expected):
    p, x, y, c1, c2, c3 = solved(lp)
    objs = {"x": x, "y": y, "c1": c1, "c3": c3}
    got = p.getlpsolval(objs.get(col, col), objs.get(row, row))
    assert got == pytest.approx(expected)
    # The same values by the library's names and the legacy keyword.
    if isinstance(col, str):
        assert p.getlpsolval(column=col, row=row) == pytest.approx(expected)


@pytest.mark.parametrize("col, row", [(2, 0), (0, 3), (-1, 0), (0, -1)])
def test_getlpsolval_rejects_indices_outside_the_problem(lp, col, row):
    p, *_ = solved(lp)
    with pytest.raises(zarnex.InterfaceError, match="^Invalid row or column index$"):
        p.getlpsolval(col, row)


def test_getrows_and_getcols_read_the_matrix_with_objects(lp):
    p, x, y, c1, c2, c3 = lp
    start, cols, coefs = [], [], []
    assert p.getrows(start, cols, coefs, 10, c1, c3) is None
    assert start == [0, 1, 2, 4]
    assert cols == [x, y, x, y] and all(a is b for a, b in zip(cols, [x, y, x, y]))
    assert coefs == [1.0, 2.0, 3.0, 2.0]
    start, rows, coefs = [], [], []
    p.getcols(mstart=start, mrwind=rows, dmatval=coefs, size=10, first="x", last=1)
    assert start == [0, 2, 4]
    assert rows[0] is c1 and rows[1] is c3 and rows[2] is c2 and rows[3] is c3
    assert coefs == [1.0, 3.0, 2.0, 2.0]
    # maxcoefs cuts the coefficients; None skips an output.
    cols = []
    p.getrows(None, cols, None, 2, 2, 2)
    assert cols == [x, y]


@pytest.mark.parametrize("member, first, last, message", [
    ("getrows", 2, 1, "Empty range of rows requested"),
    ("getcols", 1, 0, "Empty range of columns requested"),
])
def test_empty_ranges(lp, member, first, last, message):
    p = lp[0]
    with pytest.raises(zarnex.InterfaceError, match=f"^{message}$"):
        getattr(p, member)([], [], [], 5, first, last)


def test_getcols_needs_an_output(lp):
    with pytest.raises(zarnex.InterfaceError,
                       match="^Must provide at least one of arguments start, rowind, rowcoef$"):
        lp[0].getcols(None, None, None, 5, 0, 1)


@pytest.mark.parametrize("member, args, expected", [
    ("getlb", (), [0.0, 0.0]),
    ("getub", ("y",), [1e20]),
    ("getobj", (0, 1), [3.0, 5.0]),
    ("getrhs", ("c1", "c3"), [4.0, 12.0, 18.0]),
    ("getrhsrange", (0, 0), [0.0]),
    ("getrowtype", (0, 2), ["L", "L", "L"]),
    ("getcoltype", (0, 1), ["C", "C"]),
])
def test_range_readers(lp, member, args, expected):
    out = ["stale"] * 5
    assert getattr(lp[0], member)(out, *args) is None
    assert out == expected


def test_scalar_readers(lp):
    p, x, y, c1, c2, c3 = lp
    assert p.getcoef(c3, x) == 3.0
    assert p.getcoef(irow="c2", icol="x") == 0.0
    assert p.getIndexFromName(2, "y") == 1
    assert p.getIndexFromName(1, "nosuchrow") == -1
    assert p.getcontrolinfo("timelimit")[1] == 3
    assert p.getattribinfo("nosuchattribute") == (0, 0)
    assert p.getlasterror() == ""


@pytest.mark.parametrize("args, expected", [
    ((2,), ["x", "y"]),
    ((1,), ["c1", "c2", "c3"]),
    ((1, 1), ["c2", "c3"]),
    ((1, 0, 1), ["c1", "c2"]),
    ((3,), []),
])
def test_getnamelist(lp, args, expected):
    assert lp[0].getnamelist(*args) == expected


@pytest.mark.parametrize("args, exc, message", [
    ((4,), zarnex.InterfaceError, "Argument type must be 1 (rows), 2 (columns), or 3 (sets)"),
    ((3, 0, 0), zarnex.InterfaceError, "No names for type chosen"),
    ((2, 1, 0), zarnex.InterfaceError,
     "Arguments first and last must be such that 0 <= first <= last and both must be within the number of "
     "rows, columns, or sets"),
    ((1, 0, 3), zarnex.InterfaceError,
     "Arguments first and last must be such that 0 <= first <= last and both must be within the number of "
     "rows, columns, or sets"),
])
def test_getnamelist_errors(lp, args, exc, message):
    with pytest.raises(exc) as e:
        lp[0].getnamelist(*args)
    assert str(e.value) == message


def test_basis_read_and_loaded_back(lp):
    p, x, y, c1, c2, c3 = solved(lp)
    rs, cs = [], []
    p.getbasis(rs, cs)
    assert cs == [1, 1] and rs == [1, 2, 2]
    assert p.getbasisval(c1, x) == (1, 1)
    p.loadbasis(rs, cs)
    p.solve()
    assert p.attributes.lpobjval == pytest.approx(36.0)
    with pytest.raises(zarnex.InterfaceError, match="^Mismatched lengths in arguments: expected 3, found 2$"):
        p.loadbasis([1, 1], cs)


def test_calculations_on_a_point(lp):
    p, *_ = solved(lp)
    assert p.calcobjective([1.0, 1.0]) == pytest.approx(8.0)
    slacks = []
    p.calcslacks([1.0, 1.0], slacks)
    assert slacks == pytest.approx([3.0, 10.0, 13.0])
    dj = []
    p.calcreducedcosts([0.0, 1.5, 1.0], None, dj)
    assert dj == pytest.approx([0.0, 0.0])
    assert p.calcsolinfo([5.0, 0.0], [0.0, 0.0, 0.0], 0) == pytest.approx(1.0)


def test_mip_solution_and_start():
    p = zarnex.problem()
    p.setOutputEnabled(False)
    x = zarnex.var(vartype=zarnex.integer, ub=10, name="x")
    y = zarnex.var(vartype=zarnex.integer, ub=10, name="y")
    p.addVariable(x, y)
    c = zarnex.constraint(2 * x + 3 * y <= 12.5, name="cap")
    p.addConstraint(c)
    p.setObjective(x + 2 * y, sense=zarnex.maximize)
    # The optimum (6, 0) or (0, 4) ... both give 8; offer one as a start.
    p.addmipsol([0.0, 4.0], [x, y], "start")
    assert p.loadmipsol([0.0, 4.0]) == 0
    assert p.loadmipsol([9.0, 9.0]) == 1
    p.solve()
    assert p.attributes.mipobjval == pytest.approx(8.0)
    sol, slack = [], []
    p.getmipsol(sol, slack)
    assert p.calcobjective(sol) == pytest.approx(8.0)
    assert p.getmipsolval(y, c) == pytest.approx((sol[1], slack[0]))


def test_rays_of_an_unbounded_lp():
    p = zarnex.problem()
    p.setOutputEnabled(False)
    x = zarnex.var(name="x")
    y = zarnex.var(name="y")
    p.addVariable(x, y)
    p.addConstraint(x - y <= 1)
    p.setObjective(x + y, sense=zarnex.maximize)
    p.controls.presolve = 0
    p.solve()
    assert p.hasprimalray() == 1 and p.hasdualray() == 0
    ray = []
    p.getprimalray(ray)
    assert len(ray) == 2 and ray[0] >= 0 and ray[1] > 0
    assert p.getunbvec() in (x, y)


def test_text_signatures(lp):
    p = lp[0]
    assert str(inspect.signature(p.getrows)) == "(start, colind, colcoef, maxcoefs, first, last)"
    assert str(inspect.signature(p.getlb)) == "(lb, first=None, last=None)"
    assert str(inspect.signature(p.addmipsol)) == "(mipsolval, mipsolcol=None, solname='')"


def test_quadratic_rows_read_back(lp):
    p, x, y, c1, c2, c3 = lp
    p.addqmatrix(c3, [x, x], [x, y], [1.0, 0.5])
    rows = []
    p.getqrows(rows)
    assert rows == [c3]
    q1, q2, v = [], [], []
    p.getqrowqmatrixtriplets(c3, q1, q2, v)
    assert (q1, q2, v) == ([x, x], [x, y], [1.0, 0.5])
    start, cols, coefs = [], [], []
    assert p.getqrowqmatrix(c3, start, cols, coefs, 10, x, y) == 3
    assert start == [0, 2, 3] and cols == [x, y, x] and coefs == [1.0, 0.5, 0.5]
    assert p.getqrowqmatrix(c3, start, cols, coefs, 1, x, y) == 3
    assert cols == [x] and coefs == [1.0]


def test_general_and_piecewise_constraints_read_back(lp):
    p, x, y, *_ = lp
    p.addgencons([0, 4], [x, y], [0, 1], [y, x], [0, 1], [2.0])
    t, r, cs, ci, vs, v = [], [], [], [], [], []
    assert p.getgencons(t, r, cs, ci, 10, vs, v, 10, 0, 1) == (2, 1)
    assert (t, r, cs, ci, vs, v) == ([0, 4], [x, y], [0, 1, 2], [y, x], [0, 1, 1], [2.0])
    p.addpwlcons([x], [y], [0], [0.0, 4.0], [0.0, 8.0])
    col, res, st, xv, yv = [], [], [], [], []
    assert p.getpwlcons(col, res, st, xv, yv, 10, 0, 0) == 2
    assert (col, res, st, xv, yv) == ([x], [y], [0, 2], [0.0, 4.0], [0.0, 8.0])
    with pytest.raises(zarnex.InterfaceError, match="^Empty range of piecewise linear constraints requested$"):
        p.getpwlcons(col, res, st, xv, yv, 10, 1, 0)


def test_mip_entities_and_infeasibilities(lp):
    p, x, y, c1, c2, c3 = lp
    p.chgcoltype([y], ["I"])
    p.addSOS(zarnex.sos([x, y], [1, 2], type=2))
    t, cols, lim, st, sc, ref, start = [], [], [], [], [], [], []
    p.getmipentities(t, cols, lim, st, start, sc, ref)
    assert (t, cols, st, start, sc, ref) == (["I"], [y], ["2"], [0, 2], [x, y], [1.0, 2.0])
    p.lpoptimize()
    p.loadlpsol([5.0, 7.0])
    bounds, rows, drows, dcols = [], [], [], []
    p.getinfeas(bounds, rows, drows, dcols)
    assert bounds == [] and rows == [c1, c2, c3]


def test_addmipsol_with_the_optimum_is_reported_as_used(capsys):
    # A knapsack with integer amounts: the optimum 149 is x2 = 1, x3 = 8.
    p = zarnex.problem()
    xs = [zarnex.var(vartype=zarnex.integer, ub=10, name=f"x{i}") for i in range(6)]
    p.addVariable(*xs)
    w, v = [7, 9, 11, 13, 17, 19], [10, 13, 17, 19, 25, 29]
    p.addConstraint(zarnex.Sum(w[i] * xs[i] for i in range(6)) <= 97)
    p.setObjective(zarnex.Sum(v[i] * xs[i] for i in range(6)), sense=zarnex.maximize)
    p.solve()
    best = []
    p.getmipsol(best)
    assert p.attributes.mipobjval == pytest.approx(149.0)
    capsys.readouterr()
    p.addmipsol(best, xs, "optimum")
    p.solve()
    assert "MIP start solution is feasible, objective value is 149" in capsys.readouterr().out
    assert p.attributes.mipobjval == pytest.approx(149.0)
