"""Dot and the @ operator: tensor products of numeric and modelling arrays,
and matrix-form models that solve like the same model written element by
element."""

import sys

import numpy as np
import pytest

import zarnex


def test_two_float_vectors_give_a_zero_dimensional_array():
    r = zarnex.Dot(np.arange(3.0), np.array([1.0, 2.0, 3.0]))
    assert isinstance(r, np.ndarray) and r.shape == () and r.dtype == np.float64 and r[()] == 8.0


@pytest.mark.parametrize("a,b,dtype,value", [
    (np.array([100, 100], np.int8), np.array([2, 1], np.int8), np.int8, 44),  # 8-bit arithmetic wraps
    (np.array([1, 2], np.int64), np.array([0.5, 0.25], np.float16), np.float16, 1.0),
    (np.array([1, 2], np.int32), np.array([3, 4], np.int16), np.int32, 11),
    (np.array([2**62, 2**62], np.int64), np.array([2, 1], np.int64), np.int64, -(2**62)),  # wraps like C
    (np.array([30000, 1], np.int16), np.array([30000, 1], np.int16), np.int16, -5887),
    (np.array([1.5, 2], np.float32), np.array([2, 2], np.int64), np.float32, 7.0),
    (np.array([1.0, 2.0], ">f8"), np.array([3.0, 4.0]), np.float64, 11.0),
])
def test_numeric_result_kinds(a, b, dtype, value):
    r = zarnex.Dot(a, b)
    assert r.dtype == dtype and r[()] == value


@pytest.mark.parametrize("sa,sb,shape", [
    ((4, 3), (3,), (4,)),
    ((2, 4, 3), (3, 5), (2, 4, 5)),
    ((4, 3), (2, 3, 5), (4, 2, 5)),
    ((3,), (3, 2), (2,)),
])
def test_shapes_follow_numpy_dot(sa, sb, shape):
    rng = np.random.default_rng(1)
    a, b = rng.integers(-3, 4, sa).astype(float), rng.integers(-3, 4, sb).astype(float)
    r = zarnex.Dot(a, b)
    assert r.shape == shape and np.array_equal(r, np.dot(a, b))


def test_matrix_times_variables_gives_linear_expressions():
    x = zarnex.vars(3)
    A = np.array([[1.0, 0.0, 2.0], [0.0, -1.0, 0.5]])
    for r in (zarnex.Dot(A, x), A @ x):
        assert r.dtype == zarnex.npexpr and r.shape == (2,)
        assert [str(e) for e in r] == [str(x[0] + 2 * x[2]), str(-1 * x[1] + 0.5 * x[2])]


@pytest.mark.parametrize("left,right", [
    ("A", "x"), ("x", "B"), ("Ao", "x"), ("A", "xo"), ("x", "y"), ("X", "y"), ("X", "B"), ("e", "B"),
])
def test_matmul_matches_dot(left, right):
    x, y = zarnex.vars(3, name="x"), zarnex.vars(3, name="y")
    A = np.array([[1.0, 0.0, 2.0], [0.0, -1.0, 0.5]])
    B = np.array([[1.0, 2.0], [0.0, 1.0], [3.0, 0.0]])
    X = zarnex.vars(2, 3, name="X")
    ops = {"A": A, "B": B, "x": x, "y": y, "X": X, "e": 2 * x + 1,
           "Ao": A.astype(object), "xo": x.astype(object)}
    a, b = ops[left], ops[right]
    got = a @ b
    want = zarnex.Dot(a if a.dtype != object else A, b if b.dtype != object else x)
    assert np.shape(got) == want.shape
    assert [str(g) for g in np.ravel(got)] == [str(w) for w in want.ravel()]


def test_quadratic_form_through_two_folds():
    x = zarnex.vars(3)
    Q = np.array([[1.0, 2.0, 0.0], [0.0, 3.0, 0.0], [4.0, 0.0, 5.0]])
    want = zarnex.Sum(Q[i, j] * x[i] * x[j] for i in range(3) for j in range(3))
    r = zarnex.Dot(x, Q, x)
    assert r.shape == () and str(r[()]) == str(want)
    assert str(x @ Q @ x) == str(want)


def test_products_of_expression_arrays():
    x, y = zarnex.vars(2, name="x"), zarnex.vars(2, name="y")
    e = x + 1.0
    r = zarnex.Dot(e, y)[()]
    assert str(r) == str((x[0] + 1) * y[0] + (x[1] + 1) * y[1])
    n = zarnex.Dot(x * y, y)[()]  # cubic: falls back to the general product
    assert isinstance(n, zarnex.expression) is False


def test_out_receives_the_result():
    x = zarnex.vars(3)
    out = np.empty(2, dtype=zarnex.npexpr)
    r = zarnex.Dot(np.ones((2, 3)), x, out=out)
    assert r is out and str(out[1]) == str(x[0] + x[1] + x[2])
    f = np.empty(2)
    assert zarnex.Dot(np.ones((2, 3)), np.arange(3.0), out=f) is f and f.tolist() == [3.0, 3.0]


def test_zero_dimensional_pairs():
    x = zarnex.var(name="x")
    assert zarnex.Dot(np.array(2.0), np.array(3)) == 6.0
    assert str(zarnex.Dot(np.array(2.0), np.array(x, dtype=zarnex.npvar))) == str(2.0 * x)


@pytest.mark.parametrize("args,kw,message", [
    ((np.ones(2), np.ones(3)), {},
     "Dot product must occur between NumPy vectors with matching sizes in the multiplying dimension"),
    ((np.array(1.0), np.ones((2, 2))), {}, "Dot product between incompatible objects: first one is a scalar"),
    ((np.ones(2), np.array(1.0)), {}, "Dot product between incompatible objects: second one is a scalar"),
    ((np.ones(2), [1.0, 2.0]), {}, "Dot product can only occur between NumPy arrays"),
    ((np.ones(2, np.uint8), np.ones(2)), {}, "Dot product must be between long, double, and expressions/variables"),
    ((np.ones(2, bool), np.ones(2)), {}, "Dot product must be between long, double, and expressions/variables"),
    ((np.ones(2), np.ones(2, complex)), {}, "Dot product must be between long, double, and expressions/variables"),
    ((np.ones((2, 3)), "x"), {"out": np.empty(2, object)},
     "Output argument set with wrong type: must be float/int for products of floats/ints and expression/nonlin "
     "for products of variables/expressions/nonlinear"),
    ((np.ones((2, 3)), "x"), {"out": np.empty((3, 2), zarnex.npexpr)},
     "Output argument of the dot product must have the shape of the result"),
    ((np.ones((2, 3)), np.ones(3)), {"out": np.empty(3)},
     "Output argument of the dot product must have the shape of the result"),
    ((), {}, "Dot product needs at least one NumPy array"),
    (([None],), {}, "Dot product needs at least one NumPy array"),
])
def test_refused_products(args, kw, message):
    args = tuple(zarnex.vars(3) if isinstance(a, str) else a for a in args)
    with pytest.raises(zarnex.ModelError) as info:
        zarnex.Dot(*args, **kw)
    assert str(info.value) == message


def test_constraint_arrays_are_refused():
    x = zarnex.vars(2)
    with pytest.raises(zarnex.ModelError, match="^Dot product must be between"):
        zarnex.Dot(np.ones(2), x <= 1)


def test_reference_counts_after_products():
    x = zarnex.vars(3)
    v = x[1]
    before = sys.getrefcount(v)
    A = np.arange(6.0).reshape(2, 3)
    r = [zarnex.Dot(A, x), A @ x, zarnex.Dot(x, np.eye(3), x), x @ np.eye(3) @ x, zarnex.Dot(x + 1, x)]
    del r
    assert sys.getrefcount(v) == before


# ---------------------------------------------------------------------------
# Matrix-form models against the same models element by element.

A = np.array([[1.0, 2.0, 1.0], [3.0, 1.0, 2.0], [1.0, 1.0, 4.0]])
b = np.array([8.0, 12.0, 10.0])
c = np.array([3.0, 2.0, 4.0])
Q = np.array([[2.0, 0.5, 0.0], [0.5, 1.0, 0.2], [0.0, 0.2, 3.0]])


def solve(build):
    p = zarnex.problem()
    x = build(p)
    p.optimize()
    return p.getObjVal(), np.asarray(p.getSolution(x))


def lp_matrix(p):
    x = zarnex.vars(3, name="x")
    p.addVariable(x)
    p.addConstraint(zarnex.Dot(A, x) <= b)
    p.setObjective(zarnex.Dot(c, x), sense=zarnex.maximize)
    return x


def lp_elements(p):
    x = [zarnex.var(name=f"x{i}") for i in range(3)]
    p.addVariable(x)
    for i in range(3):
        p.addConstraint(zarnex.Sum(A[i, j] * x[j] for j in range(3)) <= b[i])
    p.setObjective(zarnex.Sum(c[j] * x[j] for j in range(3)), sense=zarnex.maximize)
    return x


def qp_matrix(p):
    x = zarnex.vars(3, name="x", lb=-10)
    p.addVariable(x)
    p.addConstraint(A @ x >= b)
    p.setObjective(zarnex.Dot(x, Q, x) - zarnex.Dot(c, x))
    return x


def qp_elements(p):
    x = [zarnex.var(name=f"x{i}", lb=-10) for i in range(3)]
    p.addVariable(x)
    for i in range(3):
        p.addConstraint(zarnex.Sum(A[i, j] * x[j] for j in range(3)) >= b[i])
    p.setObjective(zarnex.Sum(Q[i, j] * x[i] * x[j] for i in range(3) for j in range(3))
                   - zarnex.Sum(c[j] * x[j] for j in range(3)))
    return x


@pytest.mark.parametrize("matrix,elements", [(lp_matrix, lp_elements), (qp_matrix, qp_elements)])
def test_matrix_form_solves_like_element_form(matrix, elements):
    obj_m, sol_m = solve(matrix)
    obj_e, sol_e = solve(elements)
    assert obj_m == pytest.approx(obj_e, abs=1e-7)
    assert sol_m == pytest.approx(sol_e, abs=1e-5)
    assert sol_m.shape == (3,)
