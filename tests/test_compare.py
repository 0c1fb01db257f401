"""Comparisons of modelling objects build constraints: body a - b with the
constant moved into the bound."""

import pytest

import zarnex

INF = 1e20


@pytest.fixture
def ns():
    x = zarnex.var(name="x")
    y = zarnex.var(name="y")
    return {"x": x, "y": y}


def shape(c):
    body = c.body
    return type(body).__name__, str(body) if not isinstance(body, float) else body, c.lb, c.ub


@pytest.mark.parametrize("code,kind,body,lb,ub", [
    ("x <= 4", "expression", "  x", -INF, 4.0),
    ("4 >= x", "expression", "  x", -INF, 4.0),
    ("x >= 4", "expression", "  x", 4.0, INF),
    ("4 <= x", "expression", "  x", 4.0, INF),
    ("x == 4", "expression", "  x", 4.0, 4.0),
    ("x == y", "expression", "  x - y", 0.0, 0.0),
    ("x + 3 <= 2*y", "expression", "  x -2 y", -INF, -3.0),
    ("x*x <= 1", "expression", "  x**2", -INF, 1.0),
    ("x <= 0", "var", "x", -INF, 0.0),
    ("2*x >= 0", "linterm", "2*x", 0.0, INF),
    ("x*y == 0", "quadterm", "x*y", 0.0, 0.0),
    ("x <= x", "float", 0.0, -INF, 0.0),
    ("x + 1 >= x", "expression", "0", -1.0, INF),
    ("x - 5 <= 0", "expression", "  x", -INF, 5.0),
    ("1 + x + x*y >= 2 - y", "expression", "  x + y + x*y", 1.0, INF),
])
def test_constraint_from_comparison(ns, code, kind, body, lb, ub):
    c = eval(code, ns)
    assert type(c) is zarnex.constraint
    assert shape(c) == (kind, body, lb, ub)


def test_mirrored_comparison_is_the_same_constraint(ns):
    assert shape(eval("4 >= x", ns)) == shape(eval("x <= 4", ns))


@pytest.mark.parametrize("code", ["x < 1", "x > 1", "x != 1", "1 < x", "x*y > x", "(x + 1) != y"])
def test_strict_comparisons_are_refused(ns, code):
    with pytest.raises(zarnex.ModelError) as info:
        eval(code, ns)
    assert str(info.value) == "Invalid constraint: cannot enforce f(x) != 0, f(x) > 0, or f(x) < 0"


def test_invalid_operand(ns):
    with pytest.raises(zarnex.ModelError, match=r"^Invalid object in operation: <None>$"):
        ns["x"] <= None


def test_operands_are_unchanged(ns):
    x, y = ns["x"], ns["y"]
    e = x + 2 * y + 3
    c = e <= 5
    assert str(e) == "3 + x +2 y"
    assert c.body is not e and str(c.body) == "  x +2 y" and c.ub == 2.0


def test_failed_comparison_takes_no_serial(ns):
    x = ns["x"]
    first = x <= 1
    with pytest.raises(zarnex.ModelError):
        x < 1
    second = x <= 1
    assert int(second.name[1:]) == int(first.name[1:]) + 1


def test_constraint_prints_its_name(ns):
    c = ns["x"] <= 1
    assert str(c) == repr(c) == c.name
    c.name = "cap"
    assert str(c) == repr(c) == "cap"
