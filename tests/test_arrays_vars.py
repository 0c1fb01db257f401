"""zarnex.vars: arrays and dictionaries of variables over index sets."""

import sys

import numpy as np
import pytest

import zarnex

INF = 1e20


def test_integer_indices_give_an_npvar_array_in_c_order():
    x = zarnex.vars(2, 3)
    assert isinstance(x, np.ndarray) and x.dtype == zarnex.npvar and x.shape == (2, 3)
    assert [v.name for v in x.ravel()] == ["x(0,0)", "x(0,1)", "x(0,2)", "x(1,0)", "x(1,1)", "x(1,2)"]
    assert all(type(v) is zarnex.var for v in x.ravel())


def test_serials_are_one_block():
    x = zarnex.vars(4, name="")
    serials = [int(v.name[1:]) for v in x]
    assert serials == list(range(serials[0], serials[0] + 4))


@pytest.mark.parametrize("args,kw,keys,names", [
    (([0, 1], ["a", "b", "c"]), {}, [(0, "a"), (0, "b"), (0, "c"), (1, "a"), (1, "b"), (1, "c")],
     ["x(0,a)", "x(0,b)", "x(0,c)", "x(1,a)", "x(1,b)", "x(1,c)"]),
    ((["a", "b"],), {"name": "y"}, ["a", "b"], ["y(a)", "y(b)"]),
    (([0.5, 1.0],), {}, [0.5, 1.0], ["x(0.5)", "x(1)"]),
    ((2, ("p", "q")), {"name": "flow"}, [(0, "p"), (0, "q"), (1, "p"), (1, "q")],
     ["flow(0,p)", "flow(0,q)", "flow(1,p)", "flow(1,q)"]),
    ((range(2), [b"u"]), {}, [(0, b"u"), (1, b"u")], ["x(0,u)", "x(1,u)"]),
    (([np.int64(3), (1, 2)],), {}, [3, (1, 2)], ["x(3)", "x((1, 2))"]),
    (({7},), {}, [7], ["x(7)"]),
])
def test_other_indices_give_a_dictionary(args, kw, keys, names):
    d = zarnex.vars(*args, **kw)
    assert type(d) is dict
    assert list(d) == keys
    assert [v.name for v in d.values()] == names


def test_no_names():
    x = zarnex.vars(3, name="")
    assert [v.name for v in x] == [f"C{int(v.name[1:])}" for v in x]
    assert all(v.name.startswith("C") for v in x)


@pytest.mark.parametrize("kw,lb,ub,vartype,threshold", [
    ({}, 0.0, INF, zarnex.continuous, -INF),
    ({"vartype": zarnex.binary}, 0.0, 1.0, zarnex.binary, -INF),
    ({"vartype": zarnex.binary, "lb": -3, "ub": 5}, 0.0, 1.0, zarnex.binary, -INF),
    ({"lb": -2.5, "ub": 4.5, "vartype": zarnex.integer}, -2.0, 4.0, zarnex.integer, -INF),
    ({"lb": -INF, "ub": 7}, -INF, 7.0, zarnex.continuous, -INF),
    ({"vartype": zarnex.semicontinuous, "threshold": 2, "ub": 5}, 0.0, 5.0, zarnex.semicontinuous, 2.0),
])
def test_bounds_and_types(kw, lb, ub, vartype, threshold):
    for v in list(zarnex.vars(2, **kw)) + list(zarnex.vars(["a"], **kw).values()):
        assert (v.lb, v.ub, v.vartype, v.threshold) == (lb, ub, vartype, threshold)


def test_no_index_gives_one_variable():
    v = zarnex.vars(name="z", ub=3)
    assert type(v) is zarnex.var and v.name == "z" and v.ub == 3.0


@pytest.mark.parametrize("args,message", [
    (([1, 1],), "Duplicate item in argument 1: each argument to zarnex.vars() must contain unique elements"),
    ((2, "aba"), "Duplicate item in argument 2: each argument to zarnex.vars() must contain unique elements"),
    ((0,), "Invalid index: integer argument to zarnex.vars() must be positive (it is equivalent to range(k))"),
    ((3, -1), "Invalid index: integer argument to zarnex.vars() must be positive (it is equivalent to range(k))"),
    (([],), "Invalid index: empty dimension in creation of variables"),
    ((set(),), "Invalid index: empty dimension in creation of variables"),
    (({"a": 1},), "Invalid index: a call to zarnex.vars() must have a tuple of lists, sets, iterable objects, "
                  "or integer numbers as its arguments"),
    ((2.0,), "Invalid index: a call to zarnex.vars() must have a tuple of lists, sets, iterable objects, "
             "or integer numbers as its arguments"),
    (((i for i in range(2)),), "Invalid index: a call to zarnex.vars() must have a tuple of lists, sets, "
                               "iterable objects, or integer numbers as its arguments"),
])
def test_refused_indices(args, message):
    with pytest.raises(zarnex.ModelError) as info:
        zarnex.vars(*args)
    assert str(info.value) == message


def test_unhashable_elements_give_pythons_error():
    with pytest.raises(TypeError):
        zarnex.vars([[1], [2]])


@pytest.mark.parametrize("kw,exc", [
    ({"vartype": 9}, zarnex.ModelError),
    ({"lb": "a"}, TypeError),
    ({"colour": 1}, TypeError),
])
def test_refused_keywords(kw, exc):
    with pytest.raises(exc):
        zarnex.vars(2, **kw)


class Key:
    def __init__(self, n):
        self.n = n

    def __str__(self):
        return f"k{self.n}"


def test_dropping_the_result_releases_everything():
    keys = [Key(0), Key(1)]
    before = sys.getrefcount(keys[0])
    d = zarnex.vars(keys, [1, 2])
    v = d[(keys[0], 1)]
    assert v.name == "x(k0,1)"
    base = sys.getrefcount(v)
    del d
    key = keys[0]
    assert sys.getrefcount(v) == base - 1
    assert sys.getrefcount(key) == before + 1
