"""Element-wise operators on arrays of modelling objects, checked against the
same operations on single objects."""

import operator
import sys

import numpy as np
import pytest

import zarnex

INF = 1e20


@pytest.fixture
def xs():
    x = zarnex.vars(3, name="x")
    y = zarnex.vars(3, name="y")
    return x, y


def text(obj):
    if isinstance(obj, zarnex.constraint):
        return ("con", str(obj.body), obj.lb, obj.ub)
    return (type(obj).__name__, str(obj))


ARITH = [operator.add, operator.sub, operator.mul, operator.truediv, operator.and_, operator.or_]
COMPARE = [operator.le, operator.eq, operator.ge]


@pytest.mark.parametrize("op", ARITH + COMPARE)
@pytest.mark.parametrize("mix", ["oo", "of", "fo", "o-scalar", "scalar-o", "oe", "eo", "o-object", "object-o",
                                 "o-var"])
def test_binary_operators_match_single_objects(xs, op, mix):
    x, y = xs
    c = np.array([1.5, 2.0, 3.0])
    e = x + 2 * y  # an npexpr array
    mixed = np.array([y[0], 2.5, y[2] * 3], dtype=object)
    left, right = {
        "oo": (x, y), "of": (x, c), "fo": (c, x), "o-scalar": (x, 2.0), "scalar-o": (2.0, x), "oe": (x, e),
        "eo": (e, x), "o-object": (x, mixed), "object-o": (mixed, x), "o-var": (x, y[1]),
    }[mix]
    got = op(left, right)
    want_dtype = zarnex.npconstraint if op in COMPARE else zarnex.npexpr
    assert got.dtype == want_dtype and got.shape == (3,)
    for i in range(3):
        li = left[i] if isinstance(left, np.ndarray) else left
        ri = right[i] if isinstance(right, np.ndarray) else right
        assert text(got[i]) == text(op(li, ri))


def test_float_first_subtraction_and_broadcast_bound(xs):
    x, _ = xs
    c = np.array([1.0, 2.0, 3.0])
    assert [str(t) for t in c - x] == ["1 - x(0)", "2 - x(1)", "3 - x(2)"]
    cons = x <= 1.0
    assert cons.dtype == zarnex.npconstraint
    assert [(str(k.body), k.lb, k.ub) for k in cons] == [(f"  x({i})", -INF, 1.0) for i in range(3)]


def test_broadcasting_against_a_matrix_and_integers(xs):
    x, _ = xs
    m = np.arange(6).reshape(2, 3)
    r = m * x
    assert r.dtype == zarnex.npexpr and r.shape == (2, 3)
    assert str(r[1, 2]) == str(5 * x[2])
    assert str((x + np.int64(4))[0]) == str(x[0] + 4)


@pytest.mark.parametrize("fn,single", [
    (operator.neg, operator.neg),
    (np.negative, operator.neg),
    (np.square, lambda v: v ** 2),
    (lambda a: a ** 2, lambda v: v ** 2),
    (abs, abs),
])
def test_unary_operations(xs, fn, single):
    x, _ = xs
    got = fn(x)
    assert got.dtype == zarnex.npexpr
    assert [text(g) for g in got] == [text(single(v)) for v in x]


def test_logical_and_or_give_nonlinear_expressions(xs):
    x, y = xs
    got = x & y
    assert got.dtype == zarnex.npexpr
    assert [text(g) for g in got] == [text(a & b) for a, b in zip(x, y)]


def test_division_by_zero_reports_the_element_error(xs):
    x, _ = xs
    with pytest.raises(zarnex.ModelError) as single:
        x[0] / 0.0
    with pytest.raises(zarnex.ModelError) as arr:
        x / 0.0
    assert str(arr.value) == str(single.value)


@pytest.mark.parametrize("op", [operator.lt, operator.gt, operator.ne])
@pytest.mark.parametrize("other", [1.0, "array", "vars", "objects"])
def test_strict_comparisons_are_refused(xs, op, other):
    x, y = xs
    right = {"array": np.ones(3), "vars": y, "objects": y.astype(object)}.get(other, other)
    with pytest.raises(zarnex.ModelError, match=r"^Invalid constraint: cannot enforce f\(x\) != 0, f\(x\) > 0, or f\(x\) < 0$"):
        op(x, right)


@pytest.mark.parametrize("op", [operator.le, operator.eq, operator.ge, operator.ne])
@pytest.mark.parametrize("other", [np.array(["a", "b", "c"]), np.ones(3, complex)])
def test_comparisons_without_a_loop_never_give_booleans(xs, op, other):
    x, _ = xs
    with pytest.raises(TypeError, match="^ufunc '.*' not supported for the input types"):
        op(x, other)


def test_constraint_arrays_go_into_a_problem():
    x = zarnex.vars(3, name="x", ub=10)
    w = np.array([3.0, 2.0, 1.0])
    p = zarnex.problem()
    p.addVariable(x)
    p.addConstraint(x + w <= 5.0)
    p.addConstraint(np.ones(3) * x >= 1)
    p.setObjective(zarnex.Sum(x), sense=zarnex.maximize)
    p.optimize()
    assert p.getSolution(x).tolist() == pytest.approx([2.0, 3.0, 4.0])


def test_reference_counts_after_arithmetic(xs):
    x, y = xs
    v = x[0]
    before = sys.getrefcount(v)
    r = [x + y, 2.0 * x, x <= y, -x, x * x, np.square(x), x & y]
    del r
    assert sys.getrefcount(v) == before
