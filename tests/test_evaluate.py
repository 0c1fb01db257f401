"""zarnex.evaluate and the solution getter: values of variables and of
expressions of every kind, in containers and arrays of any shape, for a
solution given as a dictionary, as values over a problem's columns, or as
the problem's own solution."""

import math
import random

import numpy as np
import pytest

import zarnex


@pytest.fixture
def xyz():
    return [zarnex.var(name=n, lb=-10, ub=10) for n in "xyz"]


def problem_of(*variables):
    p = zarnex.problem()
    p.setOutputEnabled(False)
    p.addVariable(*variables)
    return p


def test_examples(xyz):
    x, y, _ = xyz
    assert zarnex.evaluate([x + y, x ** 3 - zarnex.cos(x)], solution={x: 5, y: 0.4}) == [5.4, 124.71633781453677]
    p = problem_of(x, y)
    assert zarnex.evaluate({"a": x + 3 * y, "b": x * y}, problem=p, solution=[2, 3]) == {"a": 11.0, "b": 6.0}
    assert zarnex.evaluate(zarnex.pwl({(0, 3): x, (3, 5): 10 * x}), solution={x: 3}) == 30.0


def test_results_keep_the_shape_of_the_arguments(xyz):
    x, y, z = xyz
    sol = {x: 1.0, y: 2.0, z: 4.0}
    got = zarnex.evaluate(x, (y, [z, x * y]), {"k": {"j": 2 * z + 1}}, 7, solution=sol)
    assert got == (1.0, (2.0, [4.0, 2.0]), {"k": {"j": 9.0}}, 7.0)
    assert type(got[2]["k"]["j"]) is float and type(got[3]) is float
    assert zarnex.evaluate(solution=sol) == ()
    # Sequences of other types come back as lists.
    assert zarnex.evaluate(range(3), solution=sol) == [0.0, 1.0, 2.0]
    assert zarnex.evaluate((v * 2 for v in (x, y)), solution=sol) == [2.0, 4.0]


def test_arrays_evaluate_to_float_arrays_of_the_same_shape():
    v = zarnex.vars(2, 3, name="v")
    sol = {v[i, j]: 10.0 * i + j for i in range(2) for j in range(3)}
    got = zarnex.evaluate(v, solution=sol)
    assert got.dtype == np.float64 and got.tolist() == [[0, 1, 2], [10, 11, 12]]
    e = np.array([[v[0, 0] + v[1, 1], v[0, 1] * v[0, 2]]], dtype=zarnex.npexpr)
    got = zarnex.evaluate(e, solution=sol)
    assert got.shape == (1, 2) and got.tolist() == [[11.0, 2.0]]
    got = zarnex.evaluate(np.array([zarnex.exp(v[0, 0]), 3], dtype=object)[::-1], solution=sol)
    assert got.tolist() == [3.0, 1.0]


def test_solution_forms(xyz):
    x, y, z = xyz
    p = problem_of(x, y, z)
    expected = [1.5, -2.0, 5.0]
    for solution in ([1, 2, 3.5], np.array([1.0, 2.0, 3.5]), {x: 1, y: 2, z: 3.5}):
        assert zarnex.evaluate([x + y, y * y / 2, z - 2 * x], problem=p, solution=solution) == \
            [3.0, 2.0, 1.5], solution
    # Without a solution: the problem's own.
    p.addConstraint(x + y + z >= 4.5, x == 1.5, y == -2)
    p.setObjective(z)
    p.solve()
    assert zarnex.evaluate([x, y, z], problem=p) == expected
    # A dictionary wins over the problem.
    assert zarnex.evaluate(x, problem=p, solution={x: 7}) == 7.0


def check(sol, expr, ref):
    got = zarnex.evaluate(expr, solution=sol)
    want = ref(*(sol[v] for v in sorted(sol, key=lambda v: v.name)))
    assert got == pytest.approx(want, rel=1e-13, abs=1e-13)


FUNCTIONS = [
    ("sin", math.sin, -3, 3), ("cos", math.cos, -3, 3), ("tan", math.tan, -1.5, 1.5),
    ("asin", math.asin, -1, 1), ("acos", math.acos, -1, 1), ("atan", math.atan, -5, 5),
    ("exp", math.exp, -5, 5), ("log", math.log, 0.01, 10), ("log10", math.log10, 0.01, 10),
    ("abs", abs, -5, 5), ("sqrt", math.sqrt, 0, 10), ("sign", lambda v: (v > 0) - (v < 0), -5, 5),
    ("erf", math.erf, -3, 3), ("erfc", math.erfc, -3, 3),
]


@pytest.mark.parametrize("name, ref, lo, hi", FUNCTIONS)
def test_every_function_against_math(xyz, name, ref, lo, hi):
    x, _, _ = xyz
    rnd = random.Random(name)
    f = getattr(zarnex, name)
    for _ in range(25):
        v = rnd.uniform(lo, hi)
        assert zarnex.evaluate(f(x), solution={x: v}) == pytest.approx(ref(v), rel=1e-14, abs=1e-15)
        # Also inside a linear and a quadratic argument.
        assert zarnex.evaluate(f(0.5 * x), solution={x: v}) == pytest.approx(ref(0.5 * v), rel=1e-14, abs=1e-15)
    assert zarnex.evaluate(f(x), solution={x: 0.0 if lo < 0 else lo}) == pytest.approx(ref(0.0 if lo < 0 else lo),
                                                                                        rel=1e-15)


def user_fn(a, b):
    return a * math.exp(-b) + 1


TREES = [
    (lambda x, y, z: x * y * z, lambda x, y, z: x * y * z),
    (lambda x, y, z: (x + 2 * y) / (z * z + 1), lambda x, y, z: (x + 2 * y) / (z * z + 1)),
    (lambda x, y, z: abs(x) ** 1.5 - y / (abs(z) + 1), lambda x, y, z: abs(x) ** 1.5 - y / (abs(z) + 1)),
    (lambda x, y, z: zarnex.exp(x) ** zarnex.sin(y), lambda x, y, z: math.exp(x) ** math.sin(y)),
    (lambda x, y, z: -(x * y * z) + 3, lambda x, y, z: -(x * y * z) + 3),
    (lambda x, y, z: zarnex.max(x, y * z, 2) - zarnex.min([x, y, z]),
     lambda x, y, z: max(x, y * z, 2) - min(x, y, z)),
    (lambda x, y, z: zarnex.sqrt(x * x + y * y + z * z) * zarnex.atan(x / (abs(y) + 1)),
     lambda x, y, z: math.sqrt(x * x + y * y + z * z) * math.atan(x / (abs(y) + 1))),
    (lambda x, y, z: zarnex.pwl({(-10, 0): -x, (0, 2): 3 * x, (2, 10): x + 4}) + y,
     lambda x, y, z: (-x if x < 0 else 3 * x if x < 2 else x + 4) + y),
    (lambda x, y, z: zarnex.user(user_fn, x, y + z) * zarnex.cos(z) + x * y,
     lambda x, y, z: user_fn(x, y + z) * math.cos(z) + x * y),
    (lambda x, y, z: zarnex.log(zarnex.exp(x) + zarnex.exp(y)) / 2 - z ** 3,
     lambda x, y, z: math.log(math.exp(x) + math.exp(y)) / 2 - z ** 3),
]


@pytest.mark.parametrize("make, ref", TREES)
def test_composed_trees_against_python(xyz, make, ref):
    rnd = random.Random(7)
    tree = make(*xyz)
    for _ in range(20):
        vals = [rnd.uniform(-3, 3) for _ in xyz]
        sol = dict(zip(xyz, vals))
        assert zarnex.evaluate(tree, solution=sol) == pytest.approx(ref(*vals), rel=1e-12, abs=1e-12)


@pytest.mark.parametrize("at, value", [
    (-2.0, -3.0),     # left of the first breakpoint: the first segment extended
    (0.0, 1.0), (0.5, 2.0), (1.0, 3.0),
    (2.0, 10.0),      # at a jump: the later breakpoint's value
    (2.5, 11.0),
    (4.0, 14.0),
    (6.0, 18.0),      # right of the last: the last segment extended
])
def test_pwl_values(xyz, at, value):
    x = xyz[0]
    f = zarnex.pwl({(0, 1): 2 * x + 1, (1, 2): 3, (2, 4): 2 * x + 6})
    assert zarnex.evaluate(f, solution={x: at}) == value


@pytest.mark.parametrize("pieces, message", [
    # A single point is two equal breakpoints.
    (lambda x: {(1, 1): 5, None: x}, "Piecewise linear function has discontinuity at first breakpoint x = 1.0 "
                                      "and can't be evaluated at 0.0"),
    (lambda x: {(1, 1): 5, (1, 2): x}, "Piecewise linear function has discontinuity at first breakpoint x = 1.0 "
                                        "and can't be evaluated at 0.0"),
])
def test_pwl_cannot_extrapolate(xyz, pieces, message):
    x = xyz[0]
    with pytest.raises(zarnex.InterfaceError) as err:
        zarnex.evaluate(zarnex.pwl(pieces(x)), solution={x: 0})
    assert str(err.value) == message


@pytest.mark.parametrize("vals, conj, disj", [
    ((1, 1), 1.0, 1.0), ((1, 0), 0.0, 1.0), ((0, 0), 0.0, 0.0),
    ((4e-6, 1), 0.0, 1.0),         # within the tolerance of zero
    ((0.9999999, 0), 0.0, 1.0),    # within the tolerance of one
    ((0.5, 0.5), 1.0, 0.0),
])
def test_logical_values(xyz, vals, conj, disj):
    x, y, _ = xyz
    sol = dict(zip((x, y), vals))
    assert zarnex.evaluate(x & y, zarnex.Or(x, y), solution=sol) == (conj, disj)


@pytest.mark.parametrize("call, exc, message", [
    (lambda x, y, p: zarnex.evaluate(x), zarnex.InterfaceError,
     "zarnex.evaluate() requires at least one of the two arguments \"solution\" and \"problem\".\n"
     "See the documentation of zarnex.evaluate for details."),
    (lambda x, y, p: zarnex.evaluate(x, problem=3, solution={}), zarnex.InterfaceError,
     "Argument \"problem\" must be an zarnex.problem object"),
    (lambda x, y, p: zarnex.evaluate(x, solution=[1, 2]), zarnex.InterfaceError,
     "Argument \"problem\" is necessary when passing a list or NumPy array of variable values"),
    (lambda x, y, p: zarnex.evaluate(x, problem=p, solution=(1, 2)), zarnex.InterfaceError,
     "Argument \"solution\" must be a dictionary, a list, or a one-dimensional NumPy array.\n"
     "See the documentation for zarnex.evaluate"),
    (lambda x, y, p: zarnex.evaluate(x, problem=p, solution=np.ones((2, 1))), zarnex.InterfaceError,
     "Argument \"solution\" must be a dictionary, a list, or a one-dimensional NumPy array.\n"
     "See the documentation for zarnex.evaluate"),
    (lambda x, y, p: zarnex.evaluate([x, "y"], solution={x: 1}), zarnex.InterfaceError,
     "Call to zarnex.evaluate cannot contain strings as arguments"),
    (lambda x, y, p: zarnex.evaluate(np.array([1.0]), solution={x: 1}), zarnex.InterfaceError,
     "zarnex.evaluate() requires one or more Python objects;\n"
     "NumPy arrays must be of dtype zarnex.npvar, zarnex.npexpr, or zarnex.npconstraint."),
    (lambda x, y, p: zarnex.evaluate(x + y, solution={x: 1}), zarnex.ModelError, "Variable has no value"),
    (lambda x, y, p: zarnex.evaluate(x * zarnex.var(), problem=p, solution=[1, 2]), zarnex.ModelError,
     "Object does not belong to problem or cannot be identified within expression"),
    (lambda x, y, p: zarnex.evaluate(y, problem=p, solution=[1]), zarnex.ModelError,
     "Object does not belong to problem or cannot be identified within expression"),
    (lambda x, y, p: zarnex.evaluate(x / (y - 1), solution={x: 1, y: 1}), ZeroDivisionError,
     "Division by zero in evaluation of expression containing fraction"),
    (lambda x, y, p: zarnex.evaluate(x <= 1, solution={x: 1}), RuntimeError, "Cannot evaluate object"),
    (lambda x, y, p: zarnex.evaluate(None, solution={x: 1}), RuntimeError, "Cannot evaluate object"),
    (lambda x, y, p: zarnex.evaluate(x, solution={x: "a"}), TypeError, "must be real number, not str"),
])
def test_errors(xyz, call, exc, message):
    x, y, _ = xyz
    p = problem_of(x, y)
    with pytest.raises(exc) as err:
        call(x, y, p)
    assert type(err.value) is exc and str(err.value) == message


def test_nesting_deeper_than_64_levels_is_refused(xyz):
    x = xyz[0]
    nested = x
    for _ in range(63):
        nested = [nested]
    assert zarnex.evaluate(nested, solution={x: 2})[0] is not None
    with pytest.raises(RuntimeError) as err:
        zarnex.evaluate([nested], solution={x: 2})
    assert str(err.value) == "Evaluation of expression exceeded recursion depth limit"


def test_a_raising_user_function_raises_to_the_caller(xyz):
    x, y, _ = xyz

    def f(a):
        raise KeyError("inside")

    with pytest.raises(KeyError, match="inside"):
        zarnex.evaluate([x, 2 * zarnex.user(f, x + y)], solution={x: 1, y: 2})


# ---- against the solver ------------------------------------------------------------

def lp_problem(xyz):
    x, y, z = xyz
    p = problem_of(x, y, z)
    rows = [x + 2 * y - z <= 8, 3 * x + y >= -3, x - y + 2 * z == 1, 2 * x + 3 * z + 7 <= 12]
    p.addConstraint(rows)
    p.setObjective(-x - 2 * y - 3 * z)
    return p, rows


def qp_problem(xyz):
    x, y, z = xyz
    p = problem_of(x, y, z)
    rows = [x * x + y * y <= 4, x + y + z >= 1, 2 * x - y + 3 <= 6]
    p.addConstraint(rows)
    p.setObjective((x - 1) ** 2 + (y - 2) ** 2 + z * z - z)
    return p, rows


@pytest.mark.parametrize("build", [lp_problem, qp_problem])
def test_constraint_bodies_evaluate_to_the_row_activities(xyz, build):
    p, rows = build(xyz)
    assert p.solve()[1] == zarnex.enums.SolStatus.OPTIMAL
    sol = p.getSolution()
    for c in rows:
        rhs = c.ub if c.ub < 1e20 else c.lb
        activity = rhs - p.getSlack(c)
        assert zarnex.evaluate(c.body, problem=p) == pytest.approx(activity, abs=1e-9)
        assert zarnex.evaluate(c.body, problem=p, solution=sol) == zarnex.evaluate(c.body, problem=p)
        assert p.getSolution(c.body) == zarnex.evaluate(c.body, problem=p)


def test_solution_getter_evaluates_expressions(xyz):
    x, y, z = xyz
    p, _ = lp_problem(xyz)
    p.solve()
    vx, vy, vz = p.getSolution()
    assert p.getSolution(2 * x + y) == pytest.approx(2 * vx + vy)
    assert p.getSolution([x + y, x * y]) == pytest.approx([vx + vy, vx * vy])
    assert p.getSolution(x, "y", 2, zarnex.exp(z)) == pytest.approx((vx, vy, vz, math.exp(vz)))
    got = p.getSolution(np.array([[x + z], [y * y]], dtype=zarnex.npexpr))
    assert got.shape == (2, 1) and got.ravel() == pytest.approx([vx + vz, vy * vy])
    assert p.getSolution({"i": np.array([2, 0])})["i"].tolist() == [vz, vx]
    assert p.getSolution(iter([x, "z"])) == [vx, vz]
    with pytest.raises(zarnex.InterfaceError) as err:
        p.getSolution([x, -1])
    assert str(err.value) == "Call to zarnex.problem.getSolution() contains an out-of-range index"
