"""The aggregates and the problem methods handed arrays of modelling objects
or numbers."""

import sys

import numpy as np
import pytest

import zarnex


@pytest.mark.parametrize("dtype", [np.int8, np.int16, np.int32, np.int64, np.uint8, np.uint64,
                                   np.float16, np.float32, np.float64, ">f8", bool])
def test_sum_takes_every_real_numeric_dtype(dtype):
    a = np.array([[1, 0], [1, 1]], dtype=dtype)
    s = zarnex.Sum(a)
    assert isinstance(s, zarnex.expression) and str(s) == "3"


@pytest.mark.parametrize("fold,single", [
    (zarnex.Sum, lambda v: v[0] + v[1] + v[2]),
    (zarnex.Prod, lambda v: v[0] * v[1] * v[2]),
    (zarnex.And, lambda v: v[0] & v[1] & v[2]),
    (zarnex.Or, lambda v: v[0] | v[1] | v[2]),
])
def test_folds_over_variable_arrays(fold, single):
    x = zarnex.vars(3)
    assert str(fold(x)) == str(single(list(x)))
    assert str(fold(x.reshape(3, 1))) == str(single(list(x)))


def test_sum_over_expression_arrays_leaves_them_unchanged():
    x = zarnex.vars(2, 2)
    e = 2.0 * x + 1.0
    texts = [str(t) for t in e.ravel()]
    s = zarnex.Sum(e)
    assert str(s) == str(zarnex.Sum(list(e.ravel())))
    assert [str(t) for t in e.ravel()] == texts


def test_sum_over_empty_slots_skips_them():
    x = zarnex.var(name="x")
    a = np.empty(3, dtype=zarnex.npexpr)
    a[1] = x
    assert zarnex.Sum(a) is x


@pytest.fixture
def solved():
    """max sum(x) s.t. column sums of x <= (3, 4, 5), x <= 5."""
    p = zarnex.problem()
    x = zarnex.vars(2, 3, name="x", ub=5)
    p.addVariable(x)
    cons = zarnex.Dot(np.ones((1, 2)), x) <= np.array([[3.0, 4.0, 5.0]])
    p.addConstraint(cons)
    p.setObjective(zarnex.Sum(x), sense=zarnex.maximize)
    p.solve()
    return p, x, cons


@pytest.mark.parametrize("method,arg,shape", [
    ("getSolution", "x", (2, 3)),
    ("getRCost", "x", (2, 3)),
    ("getDual", "cons", (1, 3)),
    ("getSlack", "cons", (1, 3)),
])
def test_results_are_shaped_like_the_array(solved, method, arg, shape):
    p, x, cons = solved
    obj = {"x": x, "cons": cons}[arg]
    r = getattr(p, method)(obj)
    assert isinstance(r, np.ndarray) and r.dtype == np.float64 and r.shape == shape
    flat = getattr(p, method)(list(obj.ravel()))
    assert r.ravel().tolist() == pytest.approx(flat)


def test_solution_values(solved):
    p, x, cons = solved
    assert p.getObjVal() == pytest.approx(12.0)
    assert p.getSolution(x).sum(axis=0).tolist() == pytest.approx([3.0, 4.0, 5.0])
    assert p.getDual(cons).ravel().tolist() == pytest.approx([1.0, 1.0, 1.0])


def test_deleting_an_array_of_variables():
    p = zarnex.problem()
    x = zarnex.vars(2, 3)
    p.addVariable(x)
    p.delVariable(x[1])
    assert p.attributes.cols == 3
    assert p.getIndex(x[0, 2]) == 2


def test_problem_releases_array_elements():
    x = zarnex.vars(3)
    v = x[0]
    before = sys.getrefcount(v)
    p = zarnex.problem()
    p.addVariable(x)
    p.addConstraint(x <= 1)
    p.setObjective(zarnex.Dot(np.ones(3), x))
    p.solve()
    p.getSolution(x)
    del p
    assert sys.getrefcount(v) == before
