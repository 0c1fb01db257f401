"""The module functions that build nonlinear nodes: the one-argument
mathematical functions, max and min, user and pwl; their constant folding,
their mapping over NumPy arrays, the nodes they print as, and their errors."""

import math

import numpy as np
import pytest

import zarnex

UNARY = [
    ("sin", math.sin), ("cos", math.cos), ("tan", math.tan), ("asin", math.asin), ("acos", math.acos),
    ("atan", math.atan), ("exp", math.exp), ("log", math.log),
    ("log10", lambda v: math.log(v) * 0.4342944819032518),
    ("abs", math.fabs), ("sqrt", math.sqrt), ("sign", lambda v: math.copysign(1.0, v) if v else 0.0),
    ("erf", math.erf), ("erfc", math.erfc),
]


@pytest.fixture
def xy():
    return zarnex.var(name="x"), zarnex.var(name="y")


@pytest.mark.parametrize("name, ref", UNARY)
@pytest.mark.parametrize("arg", [0.5, 1, True, np.float32(0.25), np.int8(1), np.float16(0.75)])
def test_constants_fold_to_floats(name, ref, arg):
    got = getattr(zarnex, name)(arg)
    assert type(got) is float
    assert got == ref(float(arg))


@pytest.mark.parametrize("call, expected", [
    (lambda: zarnex.exp(0), 1.0),
    (lambda: zarnex.sin(0), 0.0),
    (lambda: zarnex.log10(1000.0), math.log(1000.0) * 0.4342944819032518),
    (lambda: zarnex.sign(-3), -1.0),
    (lambda: zarnex.sign(0.0), 0.0),
    (lambda: zarnex.sign(2), 1.0),
    (lambda: math.copysign(1.0, zarnex.abs(-0.0)), 1.0),   # sign bit cleared
])
def test_folding_edge_values(call, expected):
    assert call() == expected


def test_square_root_of_a_negative_number_is_nan():
    assert math.isnan(zarnex.sqrt(-1.0))


@pytest.mark.parametrize("name", [n for n, _ in UNARY])
def test_function_nodes_print_in_prefix_form(xy, name):
    x, y = xy
    f = getattr(zarnex, name)
    assert str(f(x)) == f"{name} (x)"
    assert repr(f(x / y)) == f"{name} ((x / y))"
    # Sums inside products keep their parentheses.
    assert str(f(x) * (x + 1)) == f"({name} (x) * (1 + x))"
    assert type(f(2 * x + 1)).__name__ == "nonlinear"


def test_functions_compose_and_nest(xy):
    x, y = xy
    assert str(zarnex.exp(zarnex.log(x) + zarnex.sin(y))) == "exp ((log (x) + sin (y)))"
    assert str(zarnex.sqrt(zarnex.abs(x * y * x))) == "sqrt (abs ((x*y * x)))"


@pytest.mark.parametrize("name", ["sin", "exp", "sqrt", "sign"])
def test_float_arrays_map_to_float_arrays(name):
    a = np.array([[0.25, 0.5], [0.75, 1.0]])
    got = getattr(zarnex, name)(a)
    assert got.dtype == np.float64 and got.shape == (2, 2)
    assert got.tolist() == [[getattr(zarnex, name)(v) for v in row] for row in a.tolist()]
    assert a.tolist() == [[0.25, 0.5], [0.75, 1.0]]   # the argument is left alone


@pytest.mark.parametrize("dtype, result", [
    (np.float32, np.float32), (np.float16, np.float16),
    # Integers and truth values are computed as float64 rather than cut back.
    (np.int64, np.float64), (np.int8, np.float64), (np.uint16, np.float64), (np.bool_, np.float64),
])
def test_numeric_arrays_keep_their_float_kind(dtype, result):
    got = zarnex.exp(np.array([[1], [0]], dtype=dtype))
    assert got.dtype == result and got.shape == (2, 1)
    assert got.ravel().tolist() == pytest.approx([math.e, 1.0], rel=1e-3)


def test_variable_and_expression_arrays_keep_shape_and_dtype():
    v = zarnex.vars(2, 3, name="v")
    got = zarnex.exp(v)
    assert got.dtype == v.dtype and got.shape == (2, 3)
    assert str(got[1, 2]) == "exp (v(1,2))"
    e = np.array([2 * v[0, 0] + 1, v[0, 1] * v[1, 1]], dtype=zarnex.npexpr)
    got = zarnex.cos(e)
    assert got.dtype == zarnex.npexpr and got.shape == (2,)
    assert [str(t) for t in got] == ["cos (1 +2 v(0,0))", "cos (v(0,1)*v(1,1))"]
    # A strided view maps element by element too.
    assert [str(t) for t in zarnex.log(v[:, ::2]).ravel()] == ["log (v(0,0))", "log (v(0,2))", "log (v(1,0))",
                                                                "log (v(1,2))"]


@pytest.mark.parametrize("arg, message", [
    (lambda x: [x], "Could not create a unary nonlinear expression: the argument must be a single expression"),
    (lambda x: (x, x), "Could not create a unary nonlinear expression: the argument must be a single expression"),
    (lambda x: "x", "Invalid object in unary operation"),
    (lambda x: {1: x}, "Invalid object in unary operation"),
])
def test_unary_argument_errors(xy, arg, message):
    with pytest.raises(zarnex.ModelError) as err:
        zarnex.exp(arg(xy[0]))
    assert str(err.value) == message


# ---- max and min ------------------------------------------------------------------

@pytest.mark.parametrize("name", ["max", "min"])
def test_max_and_min_nodes(xy, name):
    x, y = xy
    f = getattr(zarnex, name)
    assert str(f(x, y, 3)) == f"{name} (x, y, 3)"
    assert str(f([x, y])) == f"{name} (x, y)"
    assert str(f((x, 2 * y))) == f"{name} (x, 2*y)"
    assert str(f(np.array([x, y], dtype=zarnex.npvar))) == f"{name} (x, y)"
    assert str(f(x + 1, zarnex.exp(y))) == f"{name} (1 + x, exp (y))"
    # No folding: numbers make a node too.
    assert str(f(1, 2)) == f"{name} (1, 2)"
    # One thing is its own maximum.
    assert f(x) is x and f([x]) is x and f((y,)) is y
    assert f(np.array([[4.5]])) == 4.5 and f(np.array(2.5)) == 2.5 and f(np.array([3], dtype=np.int8)) == 3


@pytest.mark.parametrize("name", ["max", "min"])
@pytest.mark.parametrize("args, message", [
    ((), "The function zarnex.{} must have at least one argument"),
    (([],), "The function zarnex.{} must have at least one argument"),
    (("2d",), "Incorrect argument for zarnex.{} function"),
    (("str",), "Incorrect argument for zarnex.{} function"),
    (("nested",), "Invalid object in n-ary operation"),
    (("array in list",), "Invalid object in n-ary operation"),
])
def test_max_and_min_errors(xy, name, args, message):
    x, y = xy
    make = {
        "2d": np.array([[x, y], [y, x]], dtype=zarnex.npvar),
        "str": "ab",
        "nested": [x, [y]],
        "array in list": [x, np.array([1.0, 2.0])],
    }
    args = tuple(make.get(a, a) if isinstance(a, str) else a for a in args)
    with pytest.raises(zarnex.ModelError) as err:
        getattr(zarnex, name)(*args)
    assert str(err.value) == message.format(name)


# ---- user --------------------------------------------------------------------------

def test_user_nodes(xy):
    x, y = xy

    def f(a, b):
        return a + b

    node = zarnex.user(f, x, 2 * y)
    assert str(node) == "user (user, x, 2*y)"
    assert str(zarnex.user(f)) == "user (user)"
    for value in ["never", "always", "ondemand", "", True, False, 0, 1]:
        assert str(zarnex.user(f, x, y, derivatives=value)) == "user (user, x, y)"
    # A copy shares the function.
    assert str(node * 3) == "(user (user, x, 2*y) * 3.0)"


@pytest.mark.parametrize("call, exc, message", [
    (lambda f, x: zarnex.user(f, x, derivatives="sometimes"), zarnex.InterfaceError,
     "Unknown value for argument derivatives: sometimes"),
    (lambda f, x: zarnex.user(), zarnex.ModelError, "Insufficient number of arguments declared for operator"),
    (lambda f, x: zarnex.user(f, [x]), zarnex.ModelError, "Invalid object in n-ary operation"),
    (lambda f, x: zarnex.user(f, np.array([1.0])), zarnex.ModelError, "Invalid object in n-ary operation"),
    (lambda f, x: zarnex.user(f, "x"), zarnex.ModelError, "Invalid object in n-ary operation"),
    (lambda f, x: zarnex.user(f, x, derivative=True), TypeError,
     "'derivative' is an invalid keyword argument for this function"),
])
def test_user_errors(xy, call, exc, message):
    with pytest.raises(exc) as err:
        call(lambda *a: 0.0, xy[0])
    assert type(err.value) is exc and str(err.value) == message


# ---- pwl ----------------------------------------------------------------------------

@pytest.mark.parametrize("pieces, text", [
    # Constant pieces with the variable named by the key None: the jumps at
    # 2 and 4 give two breakpoints each.
    (lambda x: {(1, 2): 4, (2, 4): 2, (4, 5): -1, None: x},
     "pwl (x, 1.0, 4.0, 2.0, 4.0, 2.0, 2.0, 4.0, 2.0, 4.0, -1.0, 5.0, -1.0)"),
    # Continuous junctions give one breakpoint, pieces sorted by their start.
    (lambda x: {(2, 4): 4 * x - 4, (0, 2): x + 2}, "pwl (x, 0.0, 2.0, 2.0, 4.0, 4.0, 12.0)"),
    # A gap is a break even where the values would meet.
    (lambda x: {(0, 1): x, (2, 3): x}, "pwl (x, 0.0, 0.0, 1.0, 1.0, 2.0, 2.0, 3.0, 3.0)"),
    # Half-infinite pieces keep their slope over a width of 0.88.
    (lambda x: {(-1e20, -1): -2, (-1, 1): 2 * x, (1, 1e20): 2},
     "pwl (x, -1.88, -2.0, -1.0, -2.0, 1.0, 2.0, 1.88, 2.0)"),
    (lambda x: {(0, 1e20): 3 * x}, "pwl (x, 0.0, 0.0, 0.88, 2.64)"),
    # One point wide, and a term or an expression of one variable.
    (lambda x: {(1, 1): 5, (1, 2): 2 * x + 3}, "pwl (x, 1.0, 5.0, 1.0, 5.0, 2.0, 7.0)"),
])
def test_pwl_breakpoints(xy, pieces, text):
    assert str(zarnex.pwl(pieces(xy[0]))) == text


@pytest.mark.parametrize("arg, message", [
    (lambda x, y: [((0, 1), x)], "Function zarnex.pwl only accepts a dictionary; a call must be for example "
                                 "zarnex.pwl({(1,4): 2*x+1, (4,6): 4*x+5, ...})"),
    (lambda x, y: {None: 2 * x}, "Tuple (None, Obj) must have an zarnex.var() object as Obj, found <2*x>"),
    (lambda x, y: {1: x}, "All keys in the dictionary argument of zarnex.pwl must be two-tuples; <1> is not"),
    (lambda x, y: {(0, 1, 2): x},
     "All keys in the dictionary argument of zarnex.pwl must be two-tuples; <(0, 1, 2)> is not"),
    (lambda x, y: {(2, 1): x}, "All keys in the dictionary argument of zarnex.pwl must be two-tuples with two "
                               "constant numbers: [a,b] such that a<b; <(2, 1)> is not"),
    (lambda x, y: {(0, "1"): x}, "All keys in the dictionary argument of zarnex.pwl must be two-tuples with two "
                                 "constant numbers: [a,b] such that a<b; <(0, '1')> is not"),
    (lambda x, y: {(0, 1): x + y}, "Expression   x + y not suitable for a piecewise linear function; it must "
                                   "contain one variable only"),
    (lambda x, y: {(0, 1): x * y}, "Expression x*y not suitable for a piecewise linear function; it must be a "
                                   "constant or a linear function"),
    (lambda x, y: {(0, 1): x, (1, 2): 2 * y}, "Expression in [1,2] interval contains variable y while another "
                                              "variable has been used in the same function"),
    (lambda x, y: {(0, 1): x, None: y}, "The variable y of the key None differs from the variable x of the "
                                        "pieces of the piecewise linear function"),
    (lambda x, y: {(0, 1): 3}, "No variable specified for this piecewise linear function: {(0, 1): 3}; Are all "
                               "values constant? If so, add a key-value pair (None: x) to the dictionary with the "
                               "variable associated to the piecewise linear"),
    (lambda x, y: {(0, 2): x, (1, 3): x}, "Interval [0.0,2.0] overlaps with [1.0,3.0] in piecewise linear "
                                          "function"),
])
def test_pwl_errors(xy, arg, message):
    with pytest.raises(zarnex.ModelError) as err:
        zarnex.pwl(arg(*xy))
    assert str(err.value) == message
