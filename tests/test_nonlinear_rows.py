"""Nonlinear expressions in a problem: constraint bodies and objectives whose
nonlinear parts become formulas of the nonlinear component, read back from
the problem's nonlinear file."""

import sys

import pytest

import zarnex
from zarnex.enums import SolStatus, SolveStatus

END, CON, COL, IFUN, ARGS, OP = 0, 1, 10, 12, 22, 31
NEG, POW, MUL, DIV, PLUS, MINUS = 1, 2, 3, 4, 5, 6
NOCOL = -1000


def read_model(p, tmp_path):
    """Rows (name, type, rhs, linear entries) and formulas (row, column,
    factor, tokens) of the problem as its nonlinear file holds them."""
    path = tmp_path / "model.txt"
    p.write(str(path), "g")
    rows, formulas, cols = [], [], []
    for line in path.read_text().splitlines():
        f = line.split()
        if f[0] == "C":
            cols.append(f[1])
        elif f[0] == "R":
            k = int(f[5])
            lin = {int(f[6 + 2 * i]): float(f[7 + 2 * i]) for i in range(k)}
            rows.append((f[1], f[2], float(f[3]), lin))
        elif f[0] == "F":
            k = int(f[4])
            toks = [(int(f[5 + 2 * i]), float(f[6 + 2 * i])) for i in range(k)]
            formulas.append((int(f[1]), int(f[2]), float(f[3]), toks))
    return cols, rows, formulas


@pytest.fixture
def xyz():
    return [zarnex.var(name=n, lb=0.5, ub=10) for n in "xyz"]


def flat(first, *factors):
    """A product node with the factors in one list (in-place products extend
    the left node)."""
    t = first
    for f in factors:
        t *= f
    return t


def setup(xyz):
    p = zarnex.problem()
    p.addVariable(*xyz)
    return p


# Each body gives: row type, rhs, linear entries {column: coefficient} and
# formulas (column, factor, tokens); x, y, z are columns 0, 1, 2.
@pytest.mark.parametrize("make, rtype, rhs, lin, formulas", [
    # x*y*z is the product [x*y, z]: z is the formula's column, x*y its tokens.
    (lambda x, y, z: x * y * z <= 4, "L", 4, {},
     [(2, 1, [(COL, 0), (COL, 1), (OP, MUL)])]),
    (lambda x, y, z: x ** 2.5 + y >= 1, "G", 1, {1: 1.0},
     [(NOCOL, 1, [(COL, 0), (CON, 2.5), (OP, POW)])]),
    (lambda x, y, z: x / y == 2, "E", 2, {},
     [(NOCOL, 1, [(COL, 0), (COL, 1), (OP, DIV)])]),
    # A difference: the linear side stays linear, the other gets factor -1.
    (lambda x, y, z: 3 * x - x / y <= 1, "L", 1, {0: 3.0},
     [(NOCOL, -1, [(COL, 0), (COL, 1), (OP, DIV)])]),
    # Every nonlinear element of a sum is a formula of its own; constants
    # go to the right-hand side.
    (lambda x, y, z: x / y + y ** 1.5 + 2 * z + 5 <= 9, "L", 4, {2: 2.0},
     [(NOCOL, 1, [(COL, 0), (COL, 1), (OP, DIV)]),
      (NOCOL, 1, [(COL, 1), (CON, 1.5), (OP, POW)])]),
    (lambda x, y, z: -(x / y) >= -3, "G", -3, {},
     [(NOCOL, 1, [(COL, 0), (COL, 1), (OP, DIV), (OP, NEG)])]),
    # A product with a variable factor: that variable is the column and the
    # numbers become the factor.
    (lambda x, y, z: flat(x * (y / z), 3) <= 1, "L", 1, {},
     [(0, 3, [(COL, 1), (COL, 2), (OP, DIV)])]),
    # Only the top-level factors count: ((x / y) * x) * 3 nests the variable.
    (lambda x, y, z: (x / y) * x * 3 <= 1, "L", 1, {},
     [(NOCOL, 1, [(COL, 0), (COL, 1), (OP, DIV), (COL, 0), (OP, MUL), (CON, 3), (OP, MUL)])]),
    # Without a column the numbers stay in the formula.
    (lambda x, y, z: (x / y) * 2 <= 1, "L", 1, {},
     [(NOCOL, 1, [(COL, 0), (COL, 1), (OP, DIV), (CON, 2), (OP, MUL)])]),
    # Five factors in the balanced pairing: a b * c d * * e *.
    (lambda x, y, z: flat((x / y) * (y / z), z / x, x ** 1.5, y ** 0.5) <= 1, "L", 1, {},
     [(NOCOL, 1, [(COL, 0), (COL, 1), (OP, DIV), (COL, 1), (COL, 2), (OP, DIV), (OP, MUL),
                  (COL, 2), (COL, 0), (OP, DIV), (COL, 0), (CON, 1.5), (OP, POW), (OP, MUL), (OP, MUL),
                  (COL, 1), (CON, 0.5), (OP, POW), (OP, MUL)])]),
    # Functions: the argument-list marker, the arguments in order, the
    # function ("and" is the minimum, "or" the maximum).
    (lambda x, y, z: zarnex.And(x, y, 3) >= 1, "G", 1, {},
     [(NOCOL, 1, [(ARGS, 0), (COL, 0), (COL, 1), (CON, 3), (IFUN, 33)])]),
    (lambda x, y, z: zarnex.Or(x / y, z) <= 1, "L", 1, {},
     [(NOCOL, 1, [(ARGS, 0), (COL, 0), (COL, 1), (OP, DIV), (COL, 2), (IFUN, 34)])]),
    # Linear, quadratic and constant operands inside a formula.
    (lambda x, y, z: (2 * x + x * y + 1) / (3 * x * y) <= 1, "L", 1, {},
     [(NOCOL, 1, [(CON, 1), (CON, 2), (COL, 0), (OP, MUL), (OP, PLUS), (COL, 0), (COL, 1), (OP, MUL),
                  (OP, PLUS), (CON, 3), (COL, 0), (COL, 1), (OP, MUL), (OP, MUL), (OP, DIV)])]),
])
def test_nonlinear_rows(tmp_path, xyz, make, rtype, rhs, lin, formulas):
    p = setup(xyz)
    c = make(*xyz)
    assert type(c.body).__name__ == "nonlinear"
    p.addConstraint(c)
    assert p.attributes.rows == 1 and p.getIndex(c) == 0
    _, rows, got = read_model(p, tmp_path)
    assert rows == [(rows[0][0], rtype, rhs, lin)]
    assert got == [(0, col, factor, toks + [(END, 0)]) for col, factor, toks in formulas]


def test_batch_rows_and_formulas_in_order(tmp_path, xyz):
    x, y, z = xyz
    p = setup(xyz)
    cons = [x + y <= 3, x / y <= 2, y ** 2.5 >= 1, x * y * z <= 4]
    p.addConstraint(cons)
    assert p.attributes.rows == 4 and p.getConstraint() == cons
    _, rows, formulas = read_model(p, tmp_path)
    assert [r[1] for r in rows] == ["L", "L", "G", "L"]
    assert [(f[0], f[1]) for f in formulas] == [(1, NOCOL), (2, NOCOL), (3, 2)]


@pytest.mark.parametrize("make, message", [
    (lambda x, y, w: x ** 2.5 + w ** 1.5 <= 1,
     "Variable in nonlinear part of constraint has not been added to problem yet"),
    (lambda x, y, w: x * y * w <= 1, "Variable in nonlinear term not added to problem yet"),
    (lambda x, y, w: (x + 2 * w) / y <= 1, "Variable in nonlinear expression has not been added to problem yet"),
    # The linear part of the sum is one expression element.
    (lambda x, y, w: x ** 2.5 + w <= 1, "Variable in linear part of constraint has not been added to problem yet"),
])
def test_missing_variables_leave_the_problem_unchanged(tmp_path, xyz, make, message):
    x, y, _ = xyz
    w = zarnex.var(name="w")
    p = setup(xyz)
    p.addConstraint(x / y <= 5)
    with pytest.raises(zarnex.ModelError, match=message):
        p.addConstraint(x + y <= 1, make(x, y, w))
    assert p.attributes.rows == 1 and len(p.getConstraint()) == 1
    assert len(read_model(p, tmp_path)[2]) == 1


def test_too_deep_a_tree_is_refused(xyz):
    x, y, _ = xyz
    p = setup(xyz)
    t = x / y
    for _ in range(70):
        t = t / y
    with pytest.raises(zarnex.ModelError, match="The expression tree depth reached the maximum limit"):
        p.addConstraint(t <= 1)
    assert p.attributes.rows == 0 and p.getConstraint() == []


def test_nonlinear_objective_transfer_row_and_column(tmp_path, xyz):
    x, y, z = xyz
    p = setup(xyz)
    c = x + y + z <= 5
    p.addConstraint(c)
    p.setObjective(x ** 2.5 + 2 * y + 3)
    assert (p.attributes.rows, p.attributes.cols) == (2, 4)
    # The transfer objects are the library's, not the user's.
    assert p.getConstraint() == [c] and len(p.getVariable()) == 3
    cols, rows, formulas = read_model(p, tmp_path)
    assert cols[3] == "objtransfercol"
    assert rows[1] == ("objtransferrow", "E", 0, {3: -1.0})
    assert formulas == [(1, NOCOL, 1, [(COL, 0), (CON, 2.5), (OP, POW), (END, 0)])]

    # Replacing it: one transfer row and column, now for the new formula.
    p.setObjective(x / y)
    assert (p.attributes.rows, p.attributes.cols) == (2, 4)
    assert read_model(p, tmp_path)[2] == [(1, NOCOL, 1, [(COL, 0), (COL, 1), (OP, DIV), (END, 0)])]

    # A variable added behind the transfer column moves down when it goes.
    w = zarnex.var(name="w", ub=4)
    p.addVariable(w)
    assert p.getIndex(w) == 4
    p.setObjective(x + w)
    assert (p.attributes.rows, p.attributes.cols) == (1, 4)
    assert p.getIndex(w) == 3
    cols, rows, formulas = read_model(p, tmp_path)
    assert cols == ["x", "y", "z", "w"] and [r[0] for r in rows] != ["objtransferrow"] and formulas == []
    # Linear again: the problem solves.
    p.setObjective(x + w, sense=zarnex.maximize)
    p.solve()
    assert p.getObjVal() == pytest.approx(8)  # x = 5 - 0.5 - 0.5, w = 4


def test_deleting_before_the_transfer_row_and_column(tmp_path, xyz):
    x, y, z = xyz
    p = setup(xyz)
    c0, c1 = x + y <= 3, zarnex.constraint(body=x - y, ub=1, name="keep")
    p.addConstraint(c0, c1)
    p.setObjective(x / y)
    p.delConstraint(c0)
    p.delVariable(z)
    assert (p.attributes.rows, p.attributes.cols) == (2, 3)
    cols, rows, formulas = read_model(p, tmp_path)
    assert cols == ["x", "y", "objtransfercol"]
    assert [r[0] for r in rows] == ["keep", "objtransferrow"] and formulas[0][0] == 1
    # Replacing the objective takes out the moved transfer pair, not a user's.
    p.setObjective(x + y)
    cols, rows, formulas = read_model(p, tmp_path)
    assert cols == ["x", "y"] and rows == [("keep", "L", 1, {0: 1.0, 1: -1.0})] and formulas == []


def test_objects_behind_the_transfer_row_and_column(tmp_path, xyz):
    x, y, _ = xyz
    p = setup(xyz)
    p.setObjective(x / y)  # transfer row 0, transfer column 3
    cons = [zarnex.constraint(body=x + k * y, ub=3, name=n) for k, n in ((1, "a"), (2, "b"), (3, "c"))]
    w = zarnex.var(name="w", ub=1)
    p.addConstraint(cons)
    p.addVariable(w)
    assert [p.getIndex(c) for c in cons] == [1, 2, 3] and p.getIndex(w) == 4
    for call in (lambda: p.delConstraint(index=0), lambda: p.delVariable(index=3)):
        with pytest.raises(zarnex.ModelError, match="carry a nonlinear objective cannot be deleted"):
            call()
    # Deleting goes by the library's indices, which the maps hold.
    p.delConstraint(cons[1])
    p.delVariable(w)
    assert p.getConstraint() == [cons[0], cons[2]] and [p.getIndex(c) for c in (cons[0], cons[2])] == [1, 2]
    cols, rows, _ = read_model(p, tmp_path)
    assert cols == ["x", "y", "z", "objtransfercol"] and [r[0] for r in rows] == ["objtransferrow", "a", "c"]
    p.setObjective(x)
    assert [p.getIndex(c) for c in (cons[0], cons[2])] == [0, 1]
    cols, rows, _ = read_model(p, tmp_path)
    assert cols == ["x", "y", "z"] and rows == [("a", "L", 3, {0: 1.0, 1: 1.0}), ("c", "L", 3, {0: 1.0, 1: 3.0})]


@pytest.mark.parametrize("build, objval", [
    (lambda p, x, y: p.addConstraint(x / y <= 2), 0.0),
    (lambda p, x, y: p.setObjective(x ** 2.5), 0.5 ** 2.5),
])
def test_nonlinear_content_goes_to_the_nonlinear_solver(xyz, build, objval):
    x, y, _ = xyz
    p = setup(xyz)
    build(p, x, y)
    assert p.solve() == (SolveStatus.COMPLETED, SolStatus.FEASIBLE)
    assert p.getProbStatusString() == "nlp_solution"
    assert p.getObjVal() == pytest.approx(objval, abs=1e-8)


def test_nonlinear_objectives_in_multi_objective_problems(xyz):
    x, y, _ = xyz
    p = setup(xyz)
    p.setObjective(x + y)
    message = "Quadratic and nonlinear objectives are not supported in multi-objective problems"
    with pytest.raises(zarnex.ModelError, match=message):
        p.addObjective(x / y)
    p.addObjective(x)
    with pytest.raises(zarnex.ModelError, match=message):
        p.setObjective(x ** 2.5)
    assert p.attributes.cols == 3


def test_reference_counts_are_stable(xyz):
    x, y, z = xyz
    p = setup(xyz)
    before = [sys.getrefcount(v) for v in xyz]
    for _ in range(3):
        p.addConstraint(x * y * z <= 4, x ** 2.5 + y >= 1, x / y - z == 2)
        p.setObjective(x / y + z ** 1.5 + x)
        p.setObjective(x + y)
        p.delConstraint(first=0, last=2)
    assert [sys.getrefcount(v) for v in xyz] == before
