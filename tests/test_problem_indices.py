"""Integer indices of variables, constraints and sets are the library's
indices (those getIndex returns and the result methods take), also when a
nonlinear objective has put its transfer row and column among them; and
deleting nonlinear rows makes the problem linear again."""

import pytest

import zarnex


@pytest.fixture
def behind():
    """Objective x / y first (transfer row 0, transfer column 3), then three
    constraints (rows 1 to 3) and a variable w (column 4) behind them."""
    x, y, z = (zarnex.var(name=n, lb=0.5, ub=10) for n in "xyz")
    p = zarnex.problem()
    p.addVariable(x, y, z)
    p.setObjective(x / y)
    cons = [zarnex.constraint(body=x + k * y, ub=30, name=n) for k, n in ((1, "a"), (2, "b"), (3, "c"))]
    w = zarnex.var(name="w", ub=4)
    p.addConstraint(cons)
    p.addVariable(w)
    return p, [x, y, z, w], cons


@pytest.mark.parametrize("fetch, expected", [
    (lambda p: p.getConstraint(1), "a"),
    (lambda p: p.getConstraint(3), "c"),
    (lambda p: p.getConstraint([3, 1]), ["c", "a"]),
    (lambda p: p.getConstraint(first=0, last=2), ["a", "b"]),
    (lambda p: p.getConstraint(first=2, last=3), ["b", "c"]),
    (lambda p: p.getConstraint(first=0, last=0), []),
    (lambda p: p.getVariable(2), "z"),
    (lambda p: p.getVariable(4), "w"),
    (lambda p: p.getVariable((0, 4)), ["x", "w"]),
    (lambda p: p.getVariable(first=2, last=4), ["z", "w"]),
    (lambda p: p.getVariable(), ["x", "y", "z", "w"]),
])
def test_fetching_by_library_index(behind, fetch, expected):
    p, _, _ = behind
    got = fetch(p)
    names = [o.name for o in got] if isinstance(got, list) else got.name
    assert names == expected


def test_fetch_and_getIndex_agree(behind):
    p, variables, cons = behind
    for v in variables:
        assert p.getVariable(p.getIndex(v)) is v
    for c in cons:
        assert p.getConstraint(p.getIndex(c)) is c


@pytest.mark.parametrize("fetch, message", [
    (lambda p: p.getConstraint(0), "Index 0 is the row that carries the nonlinear objective"),
    (lambda p: p.getVariable(3), "Index 3 is the column that carries the nonlinear objective"),
    (lambda p: p.getVariable([0, 3]), "Index 3 is the column that carries the nonlinear objective"),
    (lambda p: p.getConstraint(4), "list index out of range"),
    (lambda p: p.getVariable(5), "list index out of range"),
    (lambda p: p.getVariable(-1), "list index out of range"),
])
def test_fetching_outside_the_objects(behind, fetch, message):
    p, _, _ = behind
    with pytest.raises(IndexError, match=message):
        fetch(p)


def test_out_of_range_first_last(behind):
    p, _, _ = behind
    with pytest.raises(zarnex.ModelError, match="Parameters 'first' and 'last' are out of range"):
        p.getConstraint(first=1, last=4)
    assert [c.name for c in p.getConstraint(first=1, last=3)] == ["a", "b", "c"]


@pytest.mark.parametrize("delete, left", [
    (lambda p: p.delConstraint(2), ["a", "c"]),
    (lambda p: p.delConstraint([1, 3]), ["b"]),
    (lambda p: p.delConstraint(first=2, last=3), ["a"]),
])
def test_deleting_by_library_index(behind, delete, left):
    p, _, _ = behind
    delete(p)
    assert [c.name for c in p.getConstraint()] == left
    for i, c in enumerate(p.getConstraint(), start=1):
        assert p.getIndex(c) == i and p.getConstraint(i) is c
    p.delVariable(4)
    assert [v.name for v in p.getVariable()] == ["x", "y", "z"]


def test_indices_without_a_nonlinear_objective_are_list_positions():
    x, y = zarnex.var(name="x", ub=3), zarnex.var(name="y", ub=2)
    p = zarnex.problem(x, y, x + y <= 4, zarnex.constraint(body=x - y, lb=-1, name="d"), x + 2 * y)
    p.setObjective(x + 2 * y, sense=zarnex.maximize)
    p.solve()
    # The value of column i is the value of getVariable(i), and so for rows.
    for i in range(2):
        assert p.getSolution(i) == pytest.approx(p.getSolution(p.getVariable(i)))
    assert p.getSlack(1) == pytest.approx(p.getSlack(p.getConstraint(1)))
    assert p.getConstraint(1).name == "d"


def solve_nonlinear(p):
    """Solves p and checks that the nonlinear solver answered."""
    p.solve()
    assert p.getProbStatusString() == "nlp_solution"


def _nonlinear_row_problem():
    x, y = zarnex.var(name="x", lb=0.5, ub=10), zarnex.var(name="y", lb=0.5, ub=10)
    p = zarnex.problem()
    p.addVariable(x, y)
    curved = x / y <= 2
    p.addConstraint(curved, x + y >= 3)
    return p, x, y, curved


@pytest.mark.parametrize("delete", [
    lambda p, c: p.delConstraint(c),
    lambda p, c: p.delConstraint(0),
    lambda p, c: p.delConstraint(first=0, last=0),
])
@pytest.mark.parametrize("objective", ["linear", "nonlinear replaced"])
def test_deleting_nonlinear_rows_solves_linear_again(delete, objective):
    p, x, y, curved = _nonlinear_row_problem()
    if objective == "nonlinear replaced":
        p.setObjective(x ** 2.5)
    solve_nonlinear(p)
    assert p.getProbStatusString().startswith("nlp_")
    if objective == "nonlinear replaced":
        # The row still has its formula: the problem is still nonlinear.
        p.setObjective(2 * x + y)
        solve_nonlinear(p)
    else:
        p.setObjective(2 * x + y)
    delete(p, curved)
    p.solve()
    assert p.getProbStatusString() == "lp_optimal"
    assert p.getObjVal() == pytest.approx(3.5)  # x = 0.5, y = 2.5
    assert p.getSolution(x, y) == pytest.approx((0.5, 2.5))
    assert p.getDual(0) == pytest.approx(1.0)


def test_nonlinear_rows_left_keep_the_problem_nonlinear():
    p, x, y, curved = _nonlinear_row_problem()
    other = x ** 2.5 <= 100
    p.addConstraint(other)
    p.setObjective(x + y)
    p.delConstraint(curved)
    solve_nonlinear(p)
    p.delConstraint(other)
    p.solve()
    assert p.getObjVal() == pytest.approx(3)


def test_deleting_rows_keeps_a_nonlinear_objective_nonlinear():
    p, x, y, curved = _nonlinear_row_problem()
    p.setObjective(x ** 2.5)
    p.delConstraint(curved)
    solve_nonlinear(p)
    p.setObjective(x + y)
    p.solve()
    assert p.getObjVal() == pytest.approx(3)
