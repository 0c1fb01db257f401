"""The object dtypes npvar, npexpr and npconstraint: arrays that hold the
modelling objects themselves."""

import sys

import numpy as np
import pytest

import zarnex


@pytest.fixture
def xy():
    return zarnex.var(name="x"), zarnex.var(name="y")


@pytest.mark.parametrize("name,scalar,field", [
    ("npvar", zarnex.var, "variable"),
    ("npexpr", zarnex.expression, "expression"),
    ("npconstraint", zarnex.constraint, "constraint"),
])
def test_dtypes_are_published(name, scalar, field):
    dt = getattr(zarnex, name)
    assert isinstance(dt, np.dtype)
    assert dt.type is scalar
    assert dt.itemsize == 8 and dt.hasobject
    assert dt.names == (field,)


def test_array_holds_the_objects_themselves(xy):
    x, y = xy
    before = sys.getrefcount(x), sys.getrefcount(y)
    a = np.array([x, y], dtype=zarnex.npvar)
    assert a.dtype == zarnex.npvar and a.shape == (2,)
    assert a[0] is x and a[1] is y
    assert (sys.getrefcount(x), sys.getrefcount(y)) == (before[0] + 1, before[1] + 1)
    del a
    assert (sys.getrefcount(x), sys.getrefcount(y)) == before


def test_any_object_can_be_stored(xy):
    x, _ = xy
    a = np.array([x, x], dtype=zarnex.npvar)
    a[1] = 2.5
    assert a[0] is x and a[1] == 2.5
    c = np.empty(2, dtype=zarnex.npconstraint)
    c[0] = x <= 1
    assert isinstance(c[0], zarnex.constraint) and c[1] is None


@pytest.mark.parametrize("target", [zarnex.npexpr, object, zarnex.npvar])
def test_casts_keep_the_elements(xy, target):
    x, y = xy
    src = np.array([x, y], dtype=zarnex.npvar if target is not zarnex.npvar else object)
    before = sys.getrefcount(x)
    out = src.astype(target)
    assert out.dtype == np.dtype(target)
    assert out[0] is x and out[1] is y
    assert sys.getrefcount(x) == before + 1
    del out
    assert sys.getrefcount(x) == before


def test_copies_views_and_drops_keep_reference_counts(xy):
    x, y = xy
    before = sys.getrefcount(x)
    a = np.array([[x, y], [y, x]], dtype=zarnex.npvar)
    b = a.T.copy()
    c = np.concatenate([a, b])
    d = c[::2]
    assert c.shape == (4, 2) and d[1, 0] is x
    del a, b, c, d
    assert sys.getrefcount(x) == before


def test_nonzero_of_expressions(xy):
    x, _ = xy
    e = np.array([zarnex.expression(), 1.0 + x, 0.0, 3.0, x - x, 2 + (x - x)], dtype=zarnex.npexpr)
    assert np.nonzero(e)[0].tolist() == [1, 3, 5]
    assert np.nonzero(np.array([x, x], dtype=zarnex.npvar))[0].tolist() == [0, 1]
