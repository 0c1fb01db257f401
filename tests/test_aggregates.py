"""Sum, Prod, And and Or over collections, and the extraction of linear and
quadratic parts from every kind of modelling object."""

import functools
import operator
import random
import sys

import numpy as np
import pytest

import zarnex


@pytest.fixture
def ns():
    """Three variables whose serials ascend in the order x, y, z."""
    x = zarnex.var(name="x")
    y = zarnex.var(name="y")
    z = zarnex.var(name="z")
    return {"x": x, "y": y, "z": z, "np": np, "zarnex": zarnex, "Sum": zarnex.Sum,
            "Prod": zarnex.Prod, "And": zarnex.And, "Or": zarnex.Or}


def outcome(fn):
    """What fn gives: its result, or the type and text of its error."""
    try:
        return fn()
    except Exception as err:  # noqa: BLE001 - compared as data
        return (type(err), str(err))


# (aggregate call, the same thing built with operators)
SUMS = [
    ("Sum([])", "zarnex.expression()"),
    ("Sum()", "zarnex.expression()"),
    ("Sum([None, None])", "zarnex.expression()"),
    ("Sum([x, x])", "2*x"),
    ("Sum([x, y, x])", "2*x + y"),
    ("Sum(x, y, x)", "2*x + y"),
    ("Sum([x, None, y])", "x + y"),
    ("Sum([1, 2])", "zarnex.expression() + 3"),
    ("Sum([2*x, 3*y, x*y, 4, x + z])", "2*x + 3*y + x*y + 4 + x + z"),
    ("Sum(v for v in (x, y, z))", "x + y + z"),
    ("Sum({'a': x, 'b': 2*y})", "x + 2*y"),
    ("Sum(Sum(r) for r in [[x, y], [y, z], []])", "x + 2*y + z"),
    ("Sum({'a': [x, y], 'b': [z]})", "[x, y, z]"),
    ("Sum([[x], [y]])", "[x, y]"),
    ("Sum(np.array([x, 2*y, 3], dtype=object))", "x + 2*y + 3"),
    ("Sum(np.array([[x, y], [z, x]], dtype=object))", "2*x + y + z"),
    ("Sum(np.array([1.5, 2.5]))", "zarnex.expression() + 4.0"),
    ("Sum(np.array([1, 2], dtype=np.int32))", "zarnex.expression() + 3.0"),
    ("Sum(np.array([True, True, False]))", "zarnex.expression() + 2.0"),
    pytest.param("Sum(np.matrix([[1.0, 2.0], [3.0, 4.0]]))", "zarnex.expression() + 10.0",
                 marks=pytest.mark.filterwarnings("ignore::PendingDeprecationWarning")),
    ("Sum(x*y, y*x)", "2*x*y"),
    ("Sum(2*x, -2*x)", "zarnex.expression()"),
]


@pytest.mark.parametrize("call,built", SUMS)
def test_sum_matches_operators(ns, call, built):
    got, want = eval(call, ns), eval(built, ns)
    assert type(got) is type(want)
    assert str(got) == str(want)


def test_sum_of_one_variable_is_the_variable(ns):
    assert zarnex.Sum([ns["x"]]) is ns["x"]
    assert zarnex.Sum(ns["x"]) is ns["x"]


def test_sum_constant_result_is_an_expression(ns):
    r = zarnex.Sum(np.array([1.5, 2.5]))
    assert type(r) is zarnex.expression
    assert str(r) == "4"
    assert r.extractLinear() == ([], []) and r.extractQuadratic() == ([], [], [])


# Collections in which the caller's expressions e, f (constant only) and g
# (nonlinear) appear at different places.
NO_CHANGE = ["[e]", "[e, x]", "[x, e]", "[e, e]", "[e, 1]", "[1, e]", "[e, f]", "[f, e]",
             "(v for v in [e, x])", "{'k': e}", "np.array([e, x], dtype=object)",
             "[g]", "[g, e, x]", "[x, g, e, 2*y]", "[e, g, g]",
             "[np.array([e, y], dtype=object), np.array([x, x], dtype=object)]"]


@pytest.mark.parametrize("fn", ["Sum", "Prod", "And", "Or"])
@pytest.mark.parametrize("coll", NO_CHANGE)
def test_fold_never_changes_an_object_in_the_collection(ns, fn, coll):
    x, y, z = ns["x"], ns["y"], ns["z"]
    ns["e"] = 2 * x + 3 * y + 1
    ns["f"] = zarnex.expression() + 5
    ns["g"] = x * y * z
    before = [str(ns[k]) for k in "efg"]
    r = outcome(lambda: eval(f"{fn}({coll})", ns))
    assert all(r is not ns[k] for k in "efg")
    assert [str(ns[k]) for k in "efg"] == before


ERRORS = [
    ("Sum(5)", "Invalid object in Sum or Prod operators"),
    ("Sum(None)", "Invalid object in Sum or Prod operators"),
    ("Sum(np.float64(2.5))", "Invalid object in Sum or Prod operators"),
    ("Prod(2.5)", "Invalid object in Sum or Prod operators"),
    ("And(object())", "Invalid object in Sum or Prod operators"),
    ("Or({1, 2})", "Invalid object in Sum or Prod operators"),
    ("Sum(np.array([1, 2], dtype=np.complex128))", "Incorrect objects used in Sum, Dot, Prod, or aggregate functions"),
    ("Prod(np.array([x <= 1], dtype=zarnex.npconstraint))", "Incorrect objects used in Sum, Dot, Prod, or aggregate functions"),
    ("Sum(np.array(['a']))", "Incorrect objects used in Sum, Dot, Prod, or aggregate functions"),
    ("Sum(NegativeLength())", "Invalid sequence of objects"),
    ("Sum([x, object()])", "Invalid object in operation: <"),
    ("Sum([x, float('nan')])", "Invalid number in expression: NaN"),
    ("Sum([float('nan')])", "Invalid number in expression: NaN"),
    ("Sum([x*y, x, 1e30])", "Invalid number in expression: infinite coefficient or constant"),
    ("Sum(np.array([1.0, np.nan]))", "Invalid number in expression: NaN"),
    ("Prod([x, float('inf')])", "Invalid number in expression: infinite coefficient or constant"),
    ("Sum([x*x*x, float('nan')])", "Invalid number in expression: NaN"),
]


class NegativeLength:
    def __len__(self):
        return -1

    def __getitem__(self, i):
        raise IndexError(i)


@pytest.mark.parametrize("call,message", ERRORS)
def test_errors(ns, call, message):
    ns["NegativeLength"] = NegativeLength
    with pytest.raises(zarnex.ModelError) as err:
        eval(call, ns)
    assert str(err.value).startswith(message)


def test_no_keyword_arguments(ns):
    with pytest.raises(TypeError):
        zarnex.Sum(ns["x"], start=1)


def test_error_from_a_generator_is_passed_on(ns):
    def gen():
        yield ns["x"]
        raise KeyError("stop")

    with pytest.raises(KeyError):
        zarnex.Sum(gen())


# Empty collections: Sum gives an empty expression, the others the identity of
# their operation.
@pytest.mark.parametrize("fn,want", [("Prod", 1.0), ("And", True), ("Or", False)])
def test_empty_collection(fn, want):
    for call in (lambda: getattr(zarnex, fn)([]), lambda: getattr(zarnex, fn)()):
        r = call()
        assert type(r) is type(want) and r == want


# (aggregate call, the same thing with operators); nonlinear results come out
# however the operators give them.
FOLDS = [
    ("Prod([x, y])", "x*y"),
    ("Prod([2, x])", "2*x"),
    ("Prod(x, 3, y)", "(x*3)*y"),
    ("Prod([x + 1, 2])", "(x + 1)*2"),
    ("Prod([x + 1, x - 1])", "(x + 1)*(x - 1)"),
    ("Prod([2, 3])", "6"),
    ("Prod([x, None])", "x"),
    ("Prod([x, y, z])", "(x*y)*z"),
    ("And([True, False])", "False"),
    ("Or([False, True])", "True"),
    ("And([x, y])", "x & y"),
    ("Or(x, y)", "x | y"),
]


@pytest.mark.parametrize("call,built", FOLDS)
def test_folds_match_operators(ns, call, built):
    got = outcome(lambda: eval(call, ns))
    want = outcome(lambda: eval(built, ns))
    if isinstance(want, tuple):
        assert got == want
    else:
        assert type(got) is type(want) and str(got) == str(want)


def test_mixed_long_sum_matches_running_sum(ns):
    """Many elements of changing kinds, so that the order in which Sum tests
    the kinds is rearranged several times."""
    rng = random.Random(7)
    xs = [zarnex.var() for _ in range(20)]
    makers = [
        lambda: rng.choice(xs),
        lambda: rng.randint(1, 5) * rng.choice(xs),
        lambda: rng.choice(xs) * rng.choice(xs),
        lambda: rng.choice(xs) + rng.choice(xs) * 2 + 1,
        lambda: rng.choice([1, 2.5, np.float32(0.5), np.int64(3), True]),
    ]
    items = []
    for block in range(30):
        maker = makers[rng.randrange(5)]
        items += [maker() for _ in range(rng.randint(1, 40))]
    want = functools.reduce(operator.add, items, zarnex.expression())
    got = zarnex.Sum(items)
    assert str(got) == str(want)
    assert got.extractLinear() == want.extractLinear()
    assert got.extractQuadratic() == want.extractQuadratic()


def test_reference_counts_stable_after_long_sums(ns):
    xs = [zarnex.var() for _ in range(50)]
    e = xs[0] + 1
    counts = [sys.getrefcount(v) for v in xs] + [sys.getrefcount(e)]
    for _ in range(3):
        r = zarnex.Sum(c * v for c in range(1, 200) for v in xs)
        r2 = zarnex.Sum([e] + xs + [v * v for v in xs] + [e])
        with pytest.raises(zarnex.ModelError):
            zarnex.Sum(xs + [object()])
        r3 = zarnex.Prod(xs[:2])
        del r, r2, r3
    assert [sys.getrefcount(v) for v in xs] + [sys.getrefcount(e)] == counts


# (object, extractLinear, extractQuadratic) with variables by name.
EXTRACTS = [
    ("x", (["x"], [1.0]), ([], [], [])),
    ("3*x", (["x"], [3.0]), ([], [], [])),
    ("2*y*x", ([], []), (["x"], ["y"], [2.0])),
    ("x*x", ([], []), (["x"], ["x"], [1.0])),
    ("x + 3", (["x"], [1.0]), ([], [], [])),
    ("x*y + 3", ([], []), (["x"], ["y"], [1.0])),
    ("3*z + 2*x + z*y + 4*x*z + x*x + 5", (["x", "z"], [2.0, 3.0]),
     (["x", "x", "y"], ["x", "z", "z"], [1.0, 4.0, 1.0])),
    ("zarnex.expression()", ([], []), ([], [], [])),
    ("(x + y) - y", (["x"], [1.0]), ([], [], [])),
]


@pytest.mark.parametrize("code,linear,quadratic", EXTRACTS)
def test_extract(ns, code, linear, quadratic):
    obj = eval(code, ns)
    name = {id(ns[n]): n for n in "xyz"}

    def named(result):
        assert type(result) is tuple and all(type(part) is list for part in result)
        *var_lists, coefs = result
        return tuple([name[id(v)] for v in vs] for vs in var_lists) + (coefs,)

    assert named(obj.extractLinear()) == linear
    assert named(obj.extractQuadratic()) == quadratic
    # Every call gives new lists.
    assert obj.extractLinear()[0] is not obj.extractLinear()[0]
