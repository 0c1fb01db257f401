"""zarnex.var: construction, attributes, names, hashing and the side maps."""

import os
import subprocess
import sys
import textwrap

import pytest

import zarnex

INF = 1e20
BAD_TYPE = r"^Invalid variable type: should be one of zarnex\.binary, zarnex\.continuous, etc\.$"


def attrs(x):
    return (x.lb, x.ub, x.threshold, x.vartype)


def run_fresh(code):
    """Runs code in a new interpreter and returns its standard output."""
    out = subprocess.run([sys.executable, "-c", textwrap.dedent(code)],
                         capture_output=True, text=True, check=True)
    return out.stdout.strip()


def test_first_variables_are_named_c1_c2():
    out = run_fresh("""
        import zarnex
        x, y = zarnex.var(), zarnex.var()
        print(x.name, y.name, str(x), repr(y), hash(x), hash(y))
    """)
    assert out == "C1 C2 C1 C2 1 2"


@pytest.mark.parametrize("kwargs, expected", [
    ({}, (0.0, INF, -INF, 0)),
    ({"vartype": zarnex.binary}, (0.0, 1.0, -INF, 1)),
    ({"vartype": zarnex.binary, "ub": 5}, (0.0, 5.0, -INF, 1)),
    ({"vartype": zarnex.binary, "lb": 0.3}, (1.0, 1.0, -INF, 1)),
    ({"vartype": zarnex.integer, "lb": 0.5, "ub": 3.7}, (1.0, 3.0, -INF, 2)),
    ({"vartype": zarnex.integer, "lb": 4.5, "ub": 3.2}, (4.5, 3.2, -INF, 2)),  # lb > ub: not rounded
    ({"lb": -1e25, "ub": 1e30}, (-INF, INF, -INF, 0)),
    ({"lb": -INF, "ub": 0}, (-INF, 0.0, -INF, 0)),
    ({"lb": 1, "ub": 1}, (1.0, 1.0, -INF, 0)),
    ({"lb": -2.5, "ub": 7}, (-2.5, 7.0, -INF, 0)),
    ({"lb": 0.5, "ub": 3.7, "vartype": zarnex.semicontinuous, "threshold": 2},
     (0.5, 3.7, 2.0, 3)),
    ({"vartype": zarnex.partiallyinteger}, (0.0, INF, -INF, 5)),
    ({"lb": 9, "ub": 2}, (9.0, 2.0, -INF, 0)),  # no lb <= ub check here
])
def test_constructor(kwargs, expected):
    x = zarnex.var(**kwargs)
    assert attrs(x) == expected
    assert all(type(v) is float for v in attrs(x)[:3]) and type(x.vartype) is int


def test_positional_arguments():
    x = zarnex.var("pos", -1, 4, -INF, zarnex.integer)
    assert (x.name, x.lb, x.ub, x.vartype) == ("pos", -1.0, 4.0, 2)


@pytest.mark.parametrize("kwargs, exc, match", [
    ({"vartype": 6}, zarnex.ModelError, BAD_TYPE),
    ({"vartype": -1}, zarnex.ModelError, BAD_TYPE),
    ({"name": 3}, zarnex.ModelError, r"^Invalid variable name \(must be a string\)$"),
    ({"name": ["x"]}, zarnex.ModelError, r"^Invalid variable name \(must be a string\)$"),
    ({"lb": "a"}, TypeError, None),
    ({"vartype": 1.5}, TypeError, None),
    ({"colour": 1}, TypeError, None),
])
def test_constructor_errors(kwargs, exc, match):
    with pytest.raises(exc, match=match):
        zarnex.var(**kwargs)


@pytest.mark.parametrize("name", ["x", "", "ünï", b"raw"])
def test_given_name_is_kept(name):
    x = zarnex.var(name=name)
    assert x.name is name
    assert str(x) == repr(x) == (name.decode() if isinstance(name, bytes) else name)


def test_default_name_follows_serial():
    x, y = zarnex.var(), zarnex.var(name=None)
    assert x.name == f"C{hash(x)}" and str(y) == f"C{hash(y)}"
    assert hash(y) == hash(x) + 1


@pytest.mark.parametrize("kwargs, attr, value, expected", [
    # expected: (lb, ub, vartype) after the assignment
    ({"vartype": zarnex.binary}, "lb", -2, (-2.0, 1.0, 2)),       # leaves [0, 1]: integer
    ({"vartype": zarnex.binary}, "ub", 0.4, (0.0, 0.0, 1)),       # rounded down, stays binary
    ({"vartype": zarnex.binary}, "lb", 0.5, (1.0, 1.0, 1)),
    ({"vartype": zarnex.binary}, "ub", 3.5, (0.0, 3.0, 2)),
    ({"vartype": zarnex.integer}, "lb", 0.2, (1.0, INF, 2)),
    ({"vartype": zarnex.integer}, "ub", 2.9, (0.0, 2.0, 2)),
    ({}, "lb", 0.2, (0.2, INF, 0)),
    ({}, "ub", -5, (0.0, -5.0, 0)),
    ({}, "lb", -1e40, (-INF, INF, 0)),
    ({"ub": 7}, "ub", 1e20, (0.0, INF, 0)),
    ({"ub": 7}, "ub", 1, (0.0, 1.0, 0)),
    ({"lb": 3}, "lb", 0, (0.0, INF, 0)),
    ({"lb": -5, "ub": 10}, "vartype", zarnex.binary, (0.0, 1.0, 1)),
    ({"lb": -0.5, "ub": 2.5}, "vartype", zarnex.integer, (0.0, 2.0, 2)),
    ({"lb": -0.5, "ub": 2.5}, "vartype", zarnex.semiinteger, (-0.5, 2.5, 4)),
    ({"lb": 0.5, "ub": 2.5}, "vartype", zarnex.continuous, (0.5, 2.5, 0)),  # same type: no change
    ({"vartype": zarnex.binary, "ub": 5}, "vartype", zarnex.binary, (0.0, 5.0, 1)),
])
def test_attribute_assignment(kwargs, attr, value, expected):
    x = zarnex.var(**kwargs)
    setattr(x, attr, value)
    assert (x.lb, x.ub, x.vartype) == expected


def test_threshold_assignment():
    x = zarnex.var(vartype=zarnex.semicontinuous, ub=10)
    x.threshold = 2
    assert x.threshold == 2.0
    x.threshold = -INF  # leaves the stored threshold alone
    assert x.threshold == 2.0
    x.threshold = 3.5
    assert x.threshold == 3.5


def test_name_assignment_takes_any_object():
    x = zarnex.var(name="a")
    x.name = "b"
    assert x.name == "b" and str(x) == "b"
    x.name = 42  # no type check on this path; str still gives text
    assert x.name == 42 and str(x) == "42"
    del x.name
    assert x.name == f"C{hash(x)}"


@pytest.mark.parametrize("attr, value, exc, match", [
    ("foo", 1, zarnex.InterfaceError, r"^Incorrect member name of type zarnex\.var$"),
    ("vartype", 6, zarnex.ModelError, BAD_TYPE),
    ("vartype", -1, zarnex.ModelError, BAD_TYPE),
    ("lb", "a", TypeError, None),
    ("ub", None, TypeError, None),
    ("vartype", "1", TypeError, None),
])
def test_attribute_assignment_errors(attr, value, exc, match):
    x = zarnex.var(lb=-1, ub=2)
    with pytest.raises(exc, match=match):
        setattr(x, attr, value)
    assert (x.lb, x.ub, x.vartype) == (-1.0, 2.0, 0)


def test_uninitialised_variable_refuses_attributes():
    x = zarnex.var.__new__(zarnex.var)
    assert (x.lb, x.ub, x.vartype, x.name) == (0.0, INF, 0, "C0")
    with pytest.raises(zarnex.ModelError, match=r"^Variable is not initialized$"):
        x.lb = 3


def test_dict_and_methods():
    x = zarnex.var()
    assert x.__dict__ == dict.fromkeys(["lb", "ub", "threshold", "vartype", "name"])
    assert x.__class__ is zarnex.var
    vars_, coefs = x.extractLinear()
    assert vars_[0] is x and coefs == [1.0] and len(vars_) == 1
    assert x.extractQuadratic() == ([], [], [])
    assert not hasattr(x, "__array_interface__")


def test_hash_is_serial_and_comparison_builds_constraint():
    x, y = zarnex.var(), zarnex.var()
    assert hash(x) == int(str(x)[1:])
    assert isinstance(x == y, zarnex.constraint)
    assert {x: 1}[x] == 1


def test_subclass():
    class Named(zarnex.var):
        pass

    x = Named(lb=2, name="sub")
    assert (x.lb, x.name, str(x)) == (2.0, "sub", "sub")
    assert isinstance(x, zarnex.var)


def test_second_init_takes_new_serial_and_clean_bounds():
    x = zarnex.var(lb=5, ub=7, name="first")
    old = hash(x)
    x.__init__(ub=3)
    assert hash(x) > old
    assert (x.lb, x.ub, x.name) == (0.0, 3.0, f"C{hash(x)}")


def test_names_are_released():
    name = "shared-name-of-many-variables"
    before = sys.getrefcount(name)
    xs = [zarnex.var(name=name, lb=5) for _ in range(1000)]
    assert sys.getrefcount(name) == before + 1000
    for x in xs[:10]:
        x.name = "other"
    assert sys.getrefcount(name) == before + 990
    del xs, x
    assert sys.getrefcount(name) == before


# Resident size says nothing under the sanitizers' allocator.
@pytest.mark.skipif("asan" in os.environ.get("LD_PRELOAD", ""), reason="memory use under a sanitizer")
def test_side_maps_do_not_grow():
    # A million variables with map-held attributes, 20000 alive at a time:
    # if their entries stayed behind the maps would take well over 100 MB.
    out = run_fresh("""
        import zarnex
        def rss():
            with open("/proc/self/statm") as f:
                return int(f.read().split()[1]) * 4096
        def batch():
            xs = [zarnex.var(lb=5, ub=7, threshold=3, name="n") for _ in range(20000)]
            del xs
        for _ in range(3):
            batch()
        start = rss()
        for _ in range(50):
            batch()
        print(rss() - start)
    """)
    assert int(out) < 30 * 2**20


@pytest.mark.parametrize("kwargs,message", [
    ({"lb": float("nan")}, "Invalid variable lower bound: NaN"),
    ({"ub": float("nan")}, "Invalid variable upper bound: NaN"),
    ({"threshold": float("nan")}, "Invalid variable threshold: NaN"),
    ({"lb": float("inf")}, "Invalid variable lower bound: +infinity"),
    ({"lb": 1e20}, "Invalid variable lower bound: +infinity"),
    ({"ub": -float("inf")}, "Invalid variable upper bound: -infinity"),
    ({"ub": -1e40, "vartype": zarnex.integer}, "Invalid variable upper bound: -infinity"),
    ({"threshold": float("inf"), "vartype": zarnex.semicontinuous}, "Invalid variable threshold: +infinity"),
])
def test_constructor_refuses_impossible_bounds(kwargs, message):
    with pytest.raises(zarnex.ModelError) as info:
        zarnex.var(**kwargs)
    assert str(info.value) == message


@pytest.mark.parametrize("attr,value,message", [
    ("lb", float("nan"), "Invalid variable lower bound: NaN"),
    ("ub", float("nan"), "Invalid variable upper bound: NaN"),
    ("threshold", float("nan"), "Invalid variable threshold: NaN"),
    ("lb", float("inf"), "Invalid variable lower bound: +infinity"),
    ("ub", -1e40, "Invalid variable upper bound: -infinity"),
    ("threshold", 1e20, "Invalid variable threshold: +infinity"),
])
def test_assignment_refuses_impossible_bounds(attr, value, message):
    x = zarnex.var(lb=1, ub=5, vartype=zarnex.semicontinuous)
    with pytest.raises(zarnex.ModelError) as info:
        setattr(x, attr, value)
    assert str(info.value) == message
    assert (x.lb, x.ub, x.threshold) == (1.0, 5.0, -INF)


@pytest.mark.parametrize("kwargs,bounds", [
    ({"lb": -float("inf"), "ub": float("inf")}, (-INF, INF)),
    ({"lb": -1e40, "ub": 1e40}, (-INF, INF)),
    ({"lb": -3, "ub": -2}, (-3.0, -2.0)),
])
def test_infinite_bounds_on_their_free_side(kwargs, bounds):
    x = zarnex.var(**kwargs)
    assert (x.lb, x.ub) == bounds
