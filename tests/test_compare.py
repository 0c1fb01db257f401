"""Comparisons of modelling objects build constraints: body a - b with the
constant moved into the bound."""

import numpy as np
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


# ---------------------------------------------------------------------------
# A constraint is not a truth value.

NO_TRUTH = ("A constraint has no truth value: chained comparisons such as lb <= body <= ub are not "
            "supported; write a ranged constraint as zarnex.constraint(body=..., lb=..., ub=...)")


@pytest.mark.parametrize("code", [
    "1 <= x + y <= 5",        # would keep only x + y <= 5
    "5 >= x >= 1",
    "bool(x == y)",
    "not (x <= 1)",
    "(x <= 1) and (y <= 2)",
    "1 if x == y else 0",
])
def test_constraint_has_no_truth_value(ns, code):
    with pytest.raises(TypeError) as info:
        eval(code, ns)
    assert str(info.value) == NO_TRUTH


def test_ranged_constraint_is_written_with_the_constructor(ns):
    x, y = ns["x"], ns["y"]
    c = zarnex.constraint(body=x + y, lb=1, ub=5)
    assert (str(c.body), c.lb, c.ub) == ("  x + y", 1.0, 5.0)


def test_variables_in_containers(ns):
    # Membership tests compare by identity first, then with ==, which builds
    # a constraint: a list must be searched by identity, sets and dicts by
    # hash.
    x, y = ns["x"], ns["y"]
    z = zarnex.var(name="z")
    assert x in [x, y] and [x, y].index(x) == 0
    with pytest.raises(TypeError, match="^A constraint has no truth value"):
        y in [x, y]
    assert any(v is y for v in [x, y]) and not any(v is z for v in [x, y])
    assert y in {x, y} and z not in {x, y}
    assert {x: 1, y: 2}[y] == 2 and {x: 1}.get(z) is None


# ---------------------------------------------------------------------------
# Comparisons with NumPy arrays give arrays of constraints.

def serial(con):
    return int(con.name[1:])


def bounds_of(arr):
    return [(str(c.body), c.lb, c.ub) for c in arr.ravel()]


@pytest.mark.parametrize("code,shape,expected", [
    ("x <= np.array([1.0, 2.0])", (2,), [("  x", -INF, 1.0), ("  x", -INF, 2.0)]),
    ("np.array([1.0, 2.0]) >= x", (2,), [("  x", -INF, 1.0), ("  x", -INF, 2.0)]),
    ("x >= np.array([1, 2])", (2,), [("  x", 1.0, INF), ("  x", 2.0, INF)]),
    ("np.array([1, 2]) <= x", (2,), [("  x", 1.0, INF), ("  x", 2.0, INF)]),
    ("x + y == np.array([[3], [4]])", (2, 1), [("  x + y", 3.0, 3.0), ("  x + y", 4.0, 4.0)]),
    ("np.array([[3], [4]]) == x + 1", (2, 1), [("  x", 2.0, 2.0), ("  x", 3.0, 3.0)]),
    ("x <= np.array([200, 255], dtype=np.uint8)", (2,), [("  x", -INF, 200.0), ("  x", -INF, 255.0)]),
    ("np.array([200, 255], dtype=np.uint8) >= x", (2,), [("  x", -INF, 200.0), ("  x", -INF, 255.0)]),
    ("x <= np.array([x, y])", (2,), [("0.0", -INF, 0.0), ("  x - y", -INF, 0.0)]),
    ("x*x*x <= np.array([1.0])", (1,), [("(x**2 * x)", -INF, 1.0)]),
    ("np.less_equal(np.array([1.0, 2.0]), x)", (2,), [("  x", 1.0, INF), ("  x", 2.0, INF)]),
    ("np.greater_equal(x, [[1], [2]])", (2, 1), [("  x", 1.0, INF), ("  x", 2.0, INF)]),
])
def test_comparison_with_an_array(ns, code, shape, expected):
    env = dict(ns, np=np)
    r = eval(code, env)
    assert isinstance(r, np.ndarray) and r.dtype == object and r.shape == shape
    assert all(type(c) is zarnex.constraint for c in r.ravel())
    assert bounds_of(r) == expected


@pytest.mark.parametrize("code,lb,ub", [
    ("np.array(3.0) <= x", 3.0, INF),
    ("x <= np.array(3.0)", -INF, 3.0),
    ("np.float64(3.0) >= x", -INF, 3.0),
    ("np.equal(x + 0, np.float64(3.0))", 3.0, 3.0),
])
def test_comparison_with_a_numpy_number_is_one_constraint(ns, code, lb, ub):
    c = eval(code, dict(ns, np=np))
    assert type(c) is zarnex.constraint
    assert (str(c.body), c.lb, c.ub) == ("  x", lb, ub)


def test_arrays_keep_their_own_arithmetic(ns):
    # Only comparisons are taken over: an in-place operator on an object
    # array still changes that array, seen by every name of it.
    x, y = ns["x"], ns["y"]
    a = np.array([x, y], dtype=object)
    alias = a
    a += x
    assert a is alias and [str(v) for v in alias] == ["2*x", "  x + y"]
    f = np.array([1.0, 2.0])
    with pytest.raises(TypeError):
        f += x  # object results do not fit a float array
    assert [str(v) for v in np.add(f, x)] == ["1 + x", "2 + x"]


@pytest.mark.parametrize("code", ["x < np.array([1, 2])", "np.array([1, 2]) > x", "x != np.array([1, 2])"])
def test_strict_comparison_with_an_array_is_refused_before_any_constraint(ns, code):
    before = ns["x"] <= 0
    with pytest.raises(zarnex.ModelError, match="^Invalid constraint: cannot enforce"):
        eval(code, dict(ns, np=np))
    assert serial(ns["x"] <= 0) == serial(before) + 1


# ---------------------------------------------------------------------------
# Infinite and NaN right-hand sides.

@pytest.mark.parametrize("code,body,lb,ub", [
    ("x <= inf", "x", -INF, INF),
    ("x <= 1e20", "x", -INF, INF),
    ("x >= -inf", "x", -INF, INF),
    ("inf >= x", "x", -INF, INF),
    ("-inf <= x + 3", "  x", -INF, INF),
    ("x + y <= 10**400", "  x + y", -INF, INF),
    ("x**2.5 <= inf", "(x ** 2.5)", -INF, INF),
    ("5 - x**2.5 >= -inf", "(x ** 2.5)", -INF, INF),
    ("x <= 1e19", "  x", -INF, 1e19),
])
def test_infinite_right_hand_side_on_its_free_side(ns, code, body, lb, ub):
    c = eval(code, dict(ns, inf=float("inf")))
    assert (str(c.body), c.lb, c.ub) == (body, lb, ub)


@pytest.mark.parametrize("code,message", [
    ("x <= nan", "Invalid constraint right-hand side: NaN"),
    ("nan >= x + y", "Invalid constraint right-hand side: NaN"),
    ("x == nan", "Invalid constraint right-hand side: NaN"),
    ("x >= inf", "Invalid constraint right-hand side: +infinity"),
    ("x >= 1e20", "Invalid constraint right-hand side: +infinity"),
    ("x <= -inf", "Invalid constraint right-hand side: -infinity"),
    ("inf <= x", "Invalid constraint right-hand side: +infinity"),
    ("x == inf", "Invalid constraint right-hand side: +infinity"),
    ("x + y == -inf", "Invalid constraint right-hand side: -infinity"),
    ("x**2.5 >= inf", "Invalid constraint right-hand side: +infinity"),
    ("x >= -10**400 * -1", "Invalid constraint right-hand side: +infinity"),
    ("x <= np.array([1.0, nan])", "Invalid constraint right-hand side: NaN"),
])
def test_impossible_right_hand_side_is_refused(ns, code, message):
    with pytest.raises(zarnex.ModelError) as info:
        eval(code, dict(ns, inf=float("inf"), nan=float("nan"), np=np))
    assert str(info.value) == message
