"""Arithmetic on variables, terms and expressions: every result comes in the
smallest kind that holds it, and prints as that kind."""

import numpy as np
import pytest

import zarnex


@pytest.fixture
def ns():
    """Three variables whose serials ascend in the order x, y, z."""
    x = zarnex.var(name="x")
    y = zarnex.var(name="y")
    z = zarnex.var(name="z")
    return {"x": x, "y": y, "z": z, "np": np, "zarnex": zarnex}


def check(ns, code, kind, text):
    r = eval(code, ns)
    assert type(r).__name__ == kind
    if kind == "float":
        assert r == text
    else:
        assert str(r) == text


ADDITION = [
    ("x + 0", "var", "x"),
    ("x - 0", "var", "x"),
    ("0 + x", "expression", "  x"),
    ("0 - x", "expression", " - x"),
    ("x + 3", "expression", "3 + x"),
    ("3 - x", "expression", "3 - x"),
    ("x + x", "linterm", "2*x"),
    ("x - x", "float", 0.0),
    ("x - y", "expression", "  x - y"),
    ("y + x", "expression", "  x + y"),
    ("2*x + 0", "linterm", "2*x"),
    ("0 - 2*x", "linterm", "-2*x"),
    ("2*x + 1", "expression", "1 +2 x"),
    ("1 - 2*x", "expression", "1 -2 x"),
    ("2*x - 2*x", "float", 0.0),
    ("2*x + 3*x", "linterm", "5*x"),
    ("2*x + 3*y", "expression", " 2 x +3 y"),
    ("2*x + x", "linterm", "3*x"),
    ("x - 2*x", "linterm", "-1*x"),
    ("2*x - y", "expression", " 2 x - y"),
    ("x - 2*y", "expression", "  x -2 y"),
    ("x*y + 0", "quadterm", "x*y"),
    ("0 - x*y", "quadterm", "-1*x*y"),
    ("x*y + 1", "expression", "1 + x*y"),
    ("x*y + x", "expression", "  x + x*y"),
    ("2*y - x*y", "expression", " 2 y - x*y"),
    ("x*y + y*x", "quadterm", "2*x*y"),
    ("x*y - y*x", "quadterm", "0*x*y"),
    ("x*y + x*x", "expression", "  x**2 + x*y"),
    ("(x + y) + 0", "expression", "  x + y"),
    ("(x + y) - (x + y)", "expression", "0"),
    ("1 - (x + y)", "expression", "1 - x - y"),
    ("(x + y) - x", "expression", "  y"),
    ("(x + x*y) - x*y + z", "expression", "  x + z"),
    ("True + x", "expression", "1 + x"),
]

MULTIPLICATION = [
    ("x * 0", "float", 0.0),
    ("x * 1", "var", "x"),
    ("x * 2", "linterm", "2*x"),
    ("2.5 * x", "linterm", "2.5*x"),
    ("x * y", "quadterm", "x*y"),
    ("y * x", "quadterm", "x*y"),
    ("x * x", "quadterm", "x**2"),
    ("(2*x) * (3*y)", "quadterm", "6*x*y"),
    ("(2*x) * 0", "float", 0.0),
    ("(2*x) * y", "quadterm", "2*x*y"),
    ("(x*y) * 0", "quadterm", "0*x*y"),
    ("(x*y) * 3", "quadterm", "3*x*y"),
    ("(x*y + 1) * 2", "expression", "2 +2 x*y"),
    ("(x + 1) * (x - 1)", "expression", "-1 + x**2"),
    ("x * (y + 2)", "expression", " 2 x + x*y"),
    ("(y + 2) * (3*x)", "expression", " 6 x +3 x*y"),
    ("(x + y) * (x + y)", "expression", "  x**2 +2 x*y + y**2"),
    ("(x + 2) * (y + 3)", "expression", "6 +3 x +2 y + x*y"),
    ("(x + y) * 0", "expression", "0"),
    ("zarnex.expression() * x", "float", 0.0),
    ("(zarnex.expression() + 2) * x", "linterm", "2*x"),
    ("(x*y + x) * (zarnex.expression() + 3)", "expression", " 3 x +3 x*y"),
    ("np.float32(2) * x", "linterm", "2*x"),
    ("x * np.int64(3)", "linterm", "3*x"),
]

DIVISION = [
    ("x / 1", "var", "x"),
    ("x / 2", "linterm", "0.5*x"),
    ("x / x", "float", 1.0),
    ("0 / x", "float", 0.0),
    ("(4*x) / 2", "linterm", "2*x"),
    ("(2*x) / x", "float", 2.0),
    ("(4*x) / (2*x)", "float", 2.0),
    ("(x*y) / x", "linterm", "y"),
    ("(x*y) / y", "linterm", "x"),
    ("(x*x) / x", "linterm", "x"),
    ("(3*x*y) / (1.5*y)", "linterm", "2*x"),
    ("(x*y) / (2*x*y)", "float", 0.5),
    ("(x*y) / 2", "quadterm", "0.5*x*y"),
    ("(x + y) / 2", "expression", " 0.5 x +0.5 y"),
    ("(x + y) / (zarnex.expression() + 4)", "expression", " 0.25 x +0.25 y"),
]

POWER = [
    ("x ** 1", "var", "x"),
    ("x ** 0", "float", 1.0),
    ("x ** 2", "quadterm", "x**2"),
    ("(3*x) ** 2", "quadterm", "9*x**2"),
    ("(3*x) ** 0", "float", 1.0),
    ("(x*y) ** 1", "quadterm", "x*y"),
    ("(x*y) ** 0", "float", 1.0),
    ("(x + 1) ** 2", "expression", "1 +2 x + x**2"),
    ("(x + 1) ** 1", "expression", "1 + x"),
    ("(x + 1) ** 0", "float", 1.0),
    ("1 ** x", "float", 1.0),
]

UNARY = [
    ("-x", "linterm", "-1*x"),
    ("-(2*x)", "linterm", "-2*x"),
    ("-(x*y)", "quadterm", "-1*x*y"),
    ("-(x + 1)", "expression", "-1 - x"),
]


@pytest.mark.parametrize("code,kind,text", ADDITION + MULTIPLICATION + DIVISION + POWER + UNARY)
def test_result_kind_and_text(ns, code, kind, text):
    check(ns, code, kind, text)


@pytest.mark.parametrize("left,code", [
    ("x", "a + 0"), ("x", "a - 0"), ("x", "a * 1"), ("x", "a / 1"), ("x", "a ** 1"), ("2*x", "a ** 1"),
])
def test_neutral_operand_gives_the_same_object(ns, left, code):
    a = eval(left, ns)
    assert eval(code, {"a": a}) is a


ERRORS = [
    ("x / 0", "Division of variable by zero"),
    ("(x + y) / 0", "Division by zero"),
    ("(2*x) / 0", "Division by zero"),
    ("(x*y) / 0", "Division by zero of a bilinear term"),
    ("(x*y) / (0*x)", "Division by zero of a bilinear term"),
    ("x ** [1, 2]", "Cannot obtain a power with a vector as an exponent"),
    ("x ** np.array([1, 2])", "Cannot obtain a power with a vector as an exponent"),
    ("x + None", "Invalid object in operation: <None>"),
    ("x * np.uint8(1)", "Invalid object in operation: <1>"),
    ("(x + y) - object", "Invalid object in operation: <<class 'object'>>"),
    ("x / {}", "Invalid operands in division"),
]


@pytest.mark.parametrize("code,message", ERRORS)
def test_errors(ns, code, message):
    with pytest.raises(zarnex.ModelError) as info:
        eval(code, ns)
    assert str(info.value) == message


# Results of degree above two, quotients by non-constants and powers other
# than 0, 1 and 2 are nonlinear trees.
@pytest.mark.parametrize("code,text", [
    ("x ** 3", "(x ** 3)"),
    ("x ** 0.5", "(x ** 0.5)"),
    ("x ** y", "(x ** y)"),
    ("2 ** x", "(2 ** x)"),
    ("x / y", "(x / y)"),
    ("1 / x", "(1 / x)"),
    ("x / (2*x)", "(x / 2*x)"),
    ("(x*y) / z", "(x*y / z)"),
    ("(x*y) * z", "(x*y * z)"),
    ("(x*y) * (x + 1)", "(x*y * (1 + x))"),
    ("(x*y + 1) * (x + 1)", "((1 + x*y) * (1 + x))"),
    ("(x + 1) ** 3", "((1 + x) ** 3)"),
    ("abs(x)", "abs (x)"),
    ("x & y", "and (x, y)"),
    ("x | y", "or (x, y)"),
])
def test_nonlinear_results(ns, code, text):
    check(ns, code, "nonlinear", text)


@pytest.mark.parametrize("code,expected", [
    ("x + np.array([1, 2])", ["1 + x", "2 + x"]),
    ("x - np.array([1, 2])", ["-1 + x", "-2 + x"]),
    ("x * np.array([1.0, 2.0])", ["x", "2*x"]),
    ("x / np.array([2.0, 4.0])", ["0.5*x", "0.25*x"]),
])
def test_array_operand_goes_element_wise(ns, code, expected):
    r = eval(code, ns)
    assert isinstance(r, np.ndarray)
    assert [str(v) for v in r] == expected


@pytest.mark.parametrize("code,expected", [
    # unsigned and boolean arrays keep their values: no 255 + x for x - 1
    ("x - np.array([1, 2], dtype=np.uint8)", ["-1 + x", "-2 + x"]),
    ("x - np.array([1, 2], dtype=np.uint64)", ["-1 + x", "-2 + x"]),
    ("x - np.array([True, False])", ["-1 + x", "  x"]),
    ("np.array([1, 2], dtype=np.uint8) - x", ["1 - x", "2 - x"]),
    ("(x*x*x) - np.array([1], dtype=np.uint16)", ["((x**2 * x) + -1.0)"]),
    # an array on the left: NumPy hands the operator to the modelling object
    ("np.array([1.0, 2.0]) + x", ["1 + x", "2 + x"]),
    ("np.array([1.0, 2.0]) - x", ["1 - x", "2 - x"]),
    ("np.array([1.0, 2.0]) * x", ["x", "2*x"]),
    ("np.array([1.0, 2.0]) / x", ["(1.0 / x)", "(2.0 / x)"]),
    ("np.array([2.0, 3.0]) ** x", ["(2.0 ** x)", "(3.0 ** x)"]),
    ("np.array([2.0]) * (x*x*x)", ["((x**2 * x) * 2.0)"]),
])
def test_array_operand_keeps_its_values(ns, code, expected):
    r = eval(code, ns)
    assert isinstance(r, np.ndarray) and r.dtype == object
    assert [str(v) for v in r] == expected


NAN_MSG = "Invalid number in expression: NaN"
INF_MSG = "Invalid number in expression: infinite coefficient or constant"


@pytest.mark.parametrize("code,message", [
    ("nan * x", NAN_MSG),
    ("x * nan", NAN_MSG),
    ("x + nan", NAN_MSG),
    ("nan - (x + y)", NAN_MSG),
    ("x / nan", NAN_MSG),
    ("x ** nan", NAN_MSG),
    ("nan ** x", NAN_MSG),
    ("(x*y) * np.float64(nan)", NAN_MSG),
    ("(x*x*x) + nan", NAN_MSG),
    ("(x*x*x) * nan", NAN_MSG),
    ("(x ** 2.5) / nan", NAN_MSG),
    ("inf * x", INF_MSG),
    ("-inf * x <= 1", INF_MSG),
    ("x + inf", INF_MSG),
    ("(x + y) * 1e20", INF_MSG),
    ("x * 10**400", INF_MSG),
    ("x / 1e-300", INF_MSG),
    ("(x*y) / 1e-300", INF_MSG),
    ("(x + 2*y) / 1e-300", INF_MSG),
    ("(1e19 * x) * 100", INF_MSG),
    ("(x*x*x) * inf", INF_MSG),
    ("x ** inf", INF_MSG),
])
def test_numbers_are_checked_where_they_enter(ns, code, message):
    with pytest.raises(zarnex.ModelError) as info:
        eval(code, dict(ns, nan=float("nan"), inf=float("inf")))
    assert str(info.value) == message


@pytest.mark.parametrize("op", ["+=", "-=", "*=", "/=", "**="])
@pytest.mark.parametrize("left", ["x", "2*x", "x*y", "x + y", "x*x*x"])
def test_in_place_numbers_are_checked(ns, left, op):
    env = dict(ns, nan=float("nan"))
    exec(f"a = {left}", env)
    before = str(env["a"])
    with pytest.raises(zarnex.ModelError, match=f"^{NAN_MSG}$"):
        exec(f"a {op} nan", env)
    assert str(env["a"]) == before


@pytest.mark.parametrize("code,message", [
    # denominators that are identically zero, whatever their kind
    ("1 / ((x*y) * 0)", "Division by zero"),
    ("(x + 1) / ((x*y) * 0)", "Division by zero"),
    ("(x*x*x) / ((x + y) - (x + y))", "Division by zero"),
    ("(x*x*x) / ((x*y) * 0)", "Division by zero"),
    ("(x*x*x) / zarnex.Sum([])", "Division by zero"),
    ("x / ((x + y) - (x + y))", "Division of variable by zero"),
    ("(x + y) / ((x + y) - (x + y))", "Division by zero"),
    ("(x*y) / ((2*x) - (2*x))", "Division by zero of a bilinear term"),
    ("x / (0 * x)", "Division of variable by zero"),
    ("x / ((x*y) * 0)", "Division by zero of a variable"),
    ("(x*y) / ((x*y) * 0)", "Division by zero of a bilinear term"),
    ("(x + y) / 0", "Division by zero"),
])
def test_division_by_an_identically_zero_operand(ns, code, message):
    with pytest.raises(zarnex.ModelError) as info:
        eval(code, ns)
    assert str(info.value) == message


@pytest.mark.parametrize("left", ["x", "x + 1", "x*y", "x*x*x", "(x*x*x) * 2"])
def test_in_place_division_by_an_identically_zero_operand(ns, left):
    env = dict(ns)
    exec(f"a = {left}; d = (x*y) * 0", env)
    with pytest.raises(zarnex.ModelError, match="^Division by zero"):
        exec("a /= d", env)


# ---------------------------------------------------------------------------
# In-place operators


def test_inplace_sum_changes_every_name_of_an_expression(ns):
    x, y, z = ns["x"], ns["y"], ns["z"]
    e = x + y
    g = e
    e += z
    assert e is g and str(g) == "  x + y + z"
    e -= 2 * x
    assert e is g and str(g) == " - x + y + z"
    e += x * y
    e -= x * y
    assert str(e) == " - x + y + z"


def test_inplace_self_sum(ns):
    x, y = ns["x"], ns["y"]
    e = x + y + 1
    e += e
    assert str(e) == "2 +2 x +2 y"
    e -= e
    assert str(e) == "0"


@pytest.mark.parametrize("op,operand,result", [
    ("*=", 0, 0.0),
    ("*=", 2, "2 +2 x +2 y"),
    ("/=", 2, "0.5 +0.5 x +0.5 y"),
    ("**=", 1, "1 + x + y"),
    ("**=", 0, 1.0),
])
def test_inplace_scaling_of_an_expression(ns, op, operand, result):
    e = ns["x"] + ns["y"] + 1
    g = e
    loc = {"e": e, "k": operand}
    exec(f"e {op} k", {}, loc)
    if isinstance(result, float):
        assert loc["e"] == result
    else:
        assert loc["e"] is g and str(g) == result


def test_failed_inplace_division_leaves_the_expression(ns):
    e = ns["x"] + 1
    with pytest.raises(zarnex.ModelError, match="^Division by zero$"):
        e /= 0
    assert str(e) == "1 + x"


@pytest.mark.parametrize("left", ["x", "2*x", "x*y"])
@pytest.mark.parametrize("op,operand,same", [
    ("+=", 0, True), ("-=", 0, True), ("*=", 1, True), ("/=", 1, True), ("**=", 1, True),
    ("+=", "y", False), ("*=", 2, False),
])
def test_inplace_on_terms_never_changes_them(ns, left, op, operand, same):
    a = eval(left, ns)
    text = str(a)
    loc = {"a": a, "b": eval(str(operand), ns)}
    exec(f"a {op} b", {}, loc)
    assert (loc["a"] is a) == same
    assert str(a) == text


@pytest.mark.parametrize("left", ["x", "2*x", "x*y"])
def test_inplace_on_terms_special_operands(ns, left):
    a = eval(left, ns)
    with pytest.raises(zarnex.ModelError, match="^Division by zero$"):
        a /= 0
    a **= 0
    assert a == 1.0


def test_inplace_with_an_invalid_operand_fails_and_keeps_the_expression(ns):
    e = ns["x"] + 1
    with pytest.raises(zarnex.ModelError, match=r"^Invalid object in operation: <None>$"):
        e += None
    assert str(e) == "1 + x"


def test_operands_are_never_changed_by_binary_operators(ns):
    x, y = ns["x"], ns["y"]
    e = x + 2 * y + x * y + 3
    before = str(e)
    for r in (e + x, e - e, e * 2, e / 4, -e, e ** 1, e + e, 1 - e):
        assert r is not e
    assert str(e) == before
