"""zarnex.constraint and zarnex.sos: constructors, bounds, names and copies."""

import gc
import os
import subprocess
import sys
import textwrap
import weakref

import numpy as np
import pytest

import zarnex

INF = 1e20
ARGS_REQUIRED = (r"^Arguments required for zarnex\.constraint\(\): constraint OR "
                 r"\{body, lb and/or ub\} OR \{body,sense,rhs\}\.$")
RHS_AND_BOUNDS = r"^Cannot create constraint by specifying both rhs AND lb/ub\.$"
INFEASIBLE = r"^Constraint defined infeasible: lower bound > upper bound$"
EMPTY = (r"^Attempt to generate an empty constraint failed\. Consider using "
         r"zarnex\.constraint\(body=\.\.\., sense=\.\.\., rhs=\.\.\.\) instead\.$")


@pytest.fixture
def x():
    return zarnex.var(name="x")


def serial(con):
    return int(con.name[1:])


@pytest.mark.parametrize("kwargs, bounds", [
    ({"lb": 1, "ub": 1 - 5e-7}, (1.0, 1 - 5e-7)),  # within the 1e-6 tolerance
    ({"lb": 0}, (0.0, INF)),
    ({"ub": 1}, (-INF, 1.0)),
    ({"lb": -1e30, "ub": 5}, (-INF, 5.0)),
    ({"lb": -2, "ub": 1e25}, (-2.0, INF)),
    ({"sense": zarnex.leq, "rhs": 3}, (-INF, 3.0)),
    ({"sense": zarnex.geq, "rhs": 3}, (3.0, INF)),
    ({"sense": zarnex.eq, "rhs": 3}, (3.0, 3.0)),
    ({"sense": zarnex.rng, "rhs": 3}, (-INF, INF)),
    ({"sense": 9, "rhs": 3}, (-INF, INF)),
    ({"sense": zarnex.leq}, (-INF, INF)),               # a sense without rhs is ignored
    ({"sense": zarnex.geq, "lb": 2}, (2.0, INF)),
])
def test_constructor_bounds(x, kwargs, bounds):
    c = zarnex.constraint(body=x, **kwargs)
    assert (c.lb, c.ub) == bounds
    assert c.body is x


@pytest.mark.parametrize("kwargs, match", [
    ({"body": "x", "lb": 1, "ub": 0}, INFEASIBLE),
    ({"body": "x", "sense": zarnex.leq, "rhs": 3, "lb": 0}, RHS_AND_BOUNDS),
    ({"body": "x", "sense": zarnex.eq, "rhs": 3, "ub": 4}, RHS_AND_BOUNDS),
    ({"body": "x", "rhs": 3}, RHS_AND_BOUNDS),
    ({"body": "x", "rhs": 3, "lb": 1}, RHS_AND_BOUNDS),
    ({"body": "x"}, ARGS_REQUIRED),
    ({}, ARGS_REQUIRED),
    ({"lb": 1}, ARGS_REQUIRED),
    ({"constraint": True}, EMPTY),
    ({"constraint": "x", "body": "x", "lb": 0}, EMPTY),
    ({"body": "not a body", "lb": 0}, r"^Invalid expression passed as body of constraint$"),
    ({"body": [1, 2], "lb": 0}, r"^Invalid expression passed as body of constraint$"),
])
def test_constructor_errors(x, kwargs, match):
    kwargs = {k: (x if v == "x" else v) for k, v in kwargs.items()}
    with pytest.raises(zarnex.ModelError, match=match):
        zarnex.constraint(**kwargs)


NAN, INF_F = float("nan"), float("inf")


@pytest.mark.parametrize("kwargs, message", [
    ({"lb": NAN}, "Invalid constraint lower bound: NaN"),
    ({"ub": NAN}, "Invalid constraint upper bound: NaN"),
    ({"lb": 0, "ub": NAN}, "Invalid constraint upper bound: NaN"),
    ({"lb": INF_F}, "Invalid constraint lower bound: +infinity"),
    ({"lb": 1e20, "ub": 1e30}, "Invalid constraint lower bound: +infinity"),
    ({"ub": -INF_F}, "Invalid constraint upper bound: -infinity"),
    ({"sense": zarnex.leq, "rhs": NAN}, "Invalid constraint right-hand side: NaN"),
    ({"sense": zarnex.rng, "rhs": NAN}, "Invalid constraint right-hand side: NaN"),
    ({"sense": zarnex.leq, "rhs": -INF_F}, "Invalid constraint right-hand side: -infinity"),
    ({"sense": zarnex.geq, "rhs": INF_F}, "Invalid constraint right-hand side: +infinity"),
    ({"sense": zarnex.eq, "rhs": INF_F}, "Invalid constraint right-hand side: +infinity"),
    ({"sense": zarnex.eq, "rhs": -1e20}, "Invalid constraint right-hand side: -infinity"),
])
def test_constructor_refuses_impossible_bounds(x, kwargs, message):
    with pytest.raises(zarnex.ModelError) as info:
        zarnex.constraint(body=x, **kwargs)
    assert str(info.value) == message


@pytest.mark.parametrize("kwargs, bounds", [
    ({"lb": -INF_F, "ub": INF_F}, (-INF, INF)),
    ({"sense": zarnex.leq, "rhs": INF_F}, (-INF, INF)),
    ({"sense": zarnex.geq, "rhs": -INF_F}, (-INF, INF)),
])
def test_infinite_bounds_on_their_free_side(x, kwargs, bounds):
    c = zarnex.constraint(body=x, **kwargs)
    assert (c.lb, c.ub) == bounds


@pytest.mark.parametrize("body, message", [
    (NAN, "Invalid number in expression: NaN"),
    (INF_F, "Invalid number in expression: infinite coefficient or constant"),
])
def test_constant_body_must_be_finite(body, message):
    with pytest.raises(zarnex.ModelError) as info:
        zarnex.constraint(body=body, lb=0)
    assert str(info.value) == message


@pytest.mark.parametrize("attr, value, message", [
    ("lb", NAN, "Invalid constraint lower bound: NaN"),
    ("ub", NAN, "Invalid constraint upper bound: NaN"),
    ("lb", INF_F, "Invalid constraint lower bound: +infinity"),
    ("ub", -1e25, "Invalid constraint upper bound: -infinity"),
])
def test_assignment_refuses_impossible_bounds(x, attr, value, message):
    c = zarnex.constraint(body=x, lb=1, ub=2)
    with pytest.raises(zarnex.ModelError) as info:
        setattr(c, attr, value)
    assert str(info.value) == message
    assert (c.lb, c.ub) == (1.0, 2.0)


def test_constructor_type_errors(x):
    with pytest.raises(TypeError):
        zarnex.constraint(body=x, lb="a")
    with pytest.raises(TypeError):
        zarnex.constraint(body=x, sense=1.5, rhs=2)


def test_body_kinds(x):
    y = zarnex.var()
    for body in (2 * x, x * y, x + y, 3.0, 1):
        assert zarnex.constraint(body=body, lb=0).body is body


def test_array_body_is_its_first_element(x):
    y = zarnex.var()
    c = zarnex.constraint(body=np.array([[x, y]], dtype=object), ub=4)
    assert c.body is x and c.ub == 4.0
    with pytest.raises(IndexError):
        zarnex.constraint(body=np.array([], dtype=object), ub=4)


def test_from_existing_constraint(x):
    src = zarnex.constraint(body=x, lb=1, ub=2, name="src")
    c = zarnex.constraint(constraint=src, lb=-3, body=zarnex.var())
    assert (c.lb, c.ub) == (1.0, 2.0)
    assert c.body is src.body
    assert c.name.startswith("R") and c.name != src.name  # the name is not taken over


def test_default_name_and_text(x):
    c = zarnex.constraint(body=x, lb=0)
    d = zarnex.constraint(body=x, lb=0)
    assert c.name.startswith("R") and serial(d) == serial(c) + 1
    assert str(c) == repr(c) == c.name
    named = zarnex.constraint(body=x, lb=0, name="cap")
    assert named.name == "cap" and str(named) == "cap"


def test_attributes(x):
    c = zarnex.constraint(body=x, lb=0, ub=5)
    for lb, expected in [(2.5, 2.5), (-1e25, -INF), (1, 1.0), (0, 0.0), (-7, -7.0)]:
        c.lb = lb
        assert c.lb == expected
    for ub, expected in [(1e21, INF), (0, 0.0), (1, 1.0), (9.5, 9.5), (INF, INF)]:
        c.ub = ub
        assert c.ub == expected
    y = zarnex.var()
    c.body = y
    assert c.body is y
    c.name = "renamed"
    assert c.name == "renamed" and str(c) == "renamed"
    del c.name
    assert c.name == f"R{serial(c)}"
    with pytest.raises(TypeError):
        c.lb = "a"
    with pytest.raises(AttributeError):
        c.colour = 1
    assert c.__dict__ == dict.fromkeys(["lb", "ub", "name", "body", "copy"])


def test_comparison_result_is_a_constraint(x):
    c = x <= 4
    assert isinstance(c, zarnex.constraint)
    assert (c.lb, c.ub) == (-INF, 4.0)


def test_copy(x):
    y = zarnex.var()
    c = zarnex.constraint(body=x + 2 * y, lb=-1, ub=3)
    k = c.copy()
    n = serial(c)
    assert k.name == f"R{n}_copy_R{n}"
    assert (k.lb, k.ub) == (-1.0, 3.0)
    assert k.body is not c.body and str(k.body) == str(c.body)
    c.name = "cap"
    assert c.copy().name == f"R{n}_copy_cap"
    assert zarnex.constraint(body=x, lb=0).copy().body is x  # a variable is its own copy


def test_names_and_bodies_are_released(x):
    name = "shared-name-of-many-constraints"
    before_name, before_x = sys.getrefcount(name), sys.getrefcount(x)
    cs = [zarnex.constraint(body=x, lb=2, ub=3, name=name) for _ in range(500)]
    cs += [c.copy() for c in cs[:10]]
    assert sys.getrefcount(name) == before_name + 500
    del cs
    assert (sys.getrefcount(name), sys.getrefcount(x)) == (before_name, before_x)


def test_cycle_through_body_is_collected(x):
    c = zarnex.constraint(body=x, lb=0)
    c.body = [c]
    del c
    gc.collect()


# Resident size says nothing under the sanitizers' allocator.
@pytest.mark.skipif("asan" in os.environ.get("LD_PRELOAD", ""), reason="memory use under a sanitizer")
def test_side_maps_do_not_grow():
    # Half a million constraints with map-held bounds and names, 20000 alive
    # at a time: entries left behind would take far more than the limit.
    code = textwrap.dedent("""
        import zarnex
        x = zarnex.var()
        def rss():
            with open("/proc/self/statm") as f:
                return int(f.read().split()[1]) * 4096
        def batch():
            cs = [zarnex.constraint(body=x, lb=2, ub=3, name="n") for _ in range(20000)]
            del cs
        for _ in range(3):
            batch()
        start = rss()
        for _ in range(25):
            batch()
        print(rss() - start)
    """)
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                         check=True).stdout
    assert int(out) < 20 * 2**20


# --------------------------------------------------------------------------- sos

@pytest.mark.parametrize("args, kwargs, match", [
    (([1], [1.0]), {"type": 3}, r"^SOS type must be 1 or 2$"),
    (([1], [1.0]), {"type": 0}, r"^SOS type must be 1 or 2$"),
    (((1,), [1.0]), {}, r"^SOS indices must be passed as a list$"),
    (([1], (1.0,)), {}, r"^SOS weights must be passed as a list$"),
    (((1,), (1.0,)), {}, r"^SOS weights must be passed as a list$"),  # weights checked first
])
def test_sos_errors(args, kwargs, match):
    with pytest.raises(zarnex.ModelError, match=match):
        zarnex.sos(*args, **kwargs)


def test_sos_argument_errors():
    with pytest.raises(TypeError):
        zarnex.sos([1])
    with pytest.raises(TypeError):
        zarnex.sos([1], [1.0], type="1")


def test_sos_names_and_copy(x):
    s1 = zarnex.sos([x], [1.0])
    s2 = zarnex.sos([x, 3], [1.0, 2.0], 2)
    assert str(s1).startswith("sos") and str(s1) == s1.name
    n = int(s1.name[3:])
    assert s2.name == f"sos{n + 1}"
    named = zarnex.sos([x], [1.0], type=2, name="set")
    assert str(named) == "set"
    assert named.copy().name == f"sos{n + 2}_copy_set"
    assert s1.copy().name == f"sos{n}_copy_sos{n}"
    assert repr(named).startswith("<zarnex.sos object")


def test_sos_copy_of_shrunk_weights_is_refused(x):
    indices, weights = [x, zarnex.var()], [1.0, 2.0]
    s = zarnex.sos(indices, weights)
    weights.pop()  # the lists are shared with the set
    with pytest.raises(zarnex.ModelError, match=r"^Cannot copy SOS"):
        s.copy()


def test_sos_releases_references(x):
    indices, weights, name = [x], [1.0], "shared-sos-name"
    counts = [sys.getrefcount(o) for o in (indices, weights, name)]
    sets = [zarnex.sos(indices, weights, name=name) for _ in range(100)]
    sets += [s.copy() for s in sets]
    del sets
    gc.collect()
    assert [sys.getrefcount(o) for o in (indices, weights, name)] == counts


def test_collector_follows_constraints_whose_body_can_hold_a_cycle(x):
    # Bodies made of variables and numbers cannot lead back to the
    # constraint: those constraints stay out of the collector's lists.  Any
    # other body (a nonlinear one holding a user function, an object assigned
    # to the body) puts the constraint back, and a cycle through it is freed.
    assert not gc.is_tracked(2 * x + 1 <= 3)
    assert not gc.is_tracked(x * x == 1)
    assert not gc.is_tracked(zarnex.constraint(body=x, lb=0))
    holder = []

    def f(v):
        return len(holder) + v

    c = zarnex.user(f, x) <= 1
    assert gc.is_tracked(c)
    c.body = x + 1
    assert not gc.is_tracked(c)
    holder.append(c)
    c.__init__(body=zarnex.user(f, x), ub=1)
    assert gc.is_tracked(c)
    gone = weakref.ref(f)
    del c, f, holder
    gc.collect()
    assert gone() is None
