"""User functions in a problem: their registration with the nonlinear
problem (once per function and number of arguments), the formula tokens that
call them, the calls the library makes into Python for values and
derivatives, exceptions raised inside them, and reference counts."""

import gc
import math
import sys

import pytest

import zarnex
import zarnexlib

ARGS, COL, UFUN, END = 22, 10, 11, 0


def formulas(p, tmp_path):
    """(row, column, factor, tokens) of every formula, from the problem's
    nonlinear file."""
    path = tmp_path / "model.txt"
    p.write(str(path), "g")
    out = []
    for line in path.read_text().splitlines():
        f = line.split()
        if f[0] == "F":
            k = int(f[4])
            out.append((int(f[1]), int(f[2]), float(f[3]),
                        [(int(f[5 + 2 * i]), float(f[6 + 2 * i])) for i in range(k)]))
    return out


@pytest.fixture
def pxy():
    x, y = zarnex.var(name="x"), zarnex.var(name="y")
    p = zarnex.problem()
    p.addVariable(x, y)
    return p, x, y


def value_of(a, b):
    return a * math.exp(b)


def always(a, b):
    return (a * a * b, 2 * a * b, a * a)


def test_tokens_and_one_registration_per_function_and_arity(pxy, tmp_path):
    p, x, y = pxy

    def other(a, b):
        return a - b

    p.addConstraint(zarnex.user(value_of, x, y) <= 3,
                    2 * zarnex.user(value_of, y, x) + x >= 0,       # the same function: index 0 again
                    zarnex.user(value_of, x) <= 1,                  # another arity: index 1
                    zarnex.user(other, x, 2 * y, derivatives=True) == 0)
    got = formulas(p, tmp_path)
    # The arguments in reverse order after the marker; the function last.
    assert [f[3] for f in got] == [
        [(ARGS, 0), (COL, 1), (COL, 0), (UFUN, 0), (END, 0)],
        [(ARGS, 0), (COL, 0), (COL, 1), (UFUN, 0), (1, 2.0), (31, 3), (END, 0)],
        [(ARGS, 0), (COL, 0), (UFUN, 1), (END, 0)],
        [(ARGS, 0), (1, 2.0), (COL, 1), (31, 3), (COL, 0), (UFUN, 2), (END, 0)],
    ]
    assert [(f[0], f[1], f[2]) for f in got] == [(r, -1000, 1.0) for r in range(4)]


def test_value_only_function(pxy):
    p, x, y = pxy
    p.addConstraint(zarnex.user(value_of, x, y) <= 3)
    assert zarnexlib._userfunc_call(p, value_of, [2.0, 0.5]) == 2.0 * math.exp(0.5)
    # A tuple contributes its first item.
    p.addConstraint(zarnex.user(always, x, y) <= 3)
    assert zarnexlib._userfunc_call(p, always, [3.0, 2.0]) == 18.0


def test_function_that_always_gives_derivatives(pxy):
    p, x, y = pxy
    p.addConstraint(zarnex.user(always, x, y, derivatives="always") <= 3)
    assert zarnexlib._userfunc_call(p, always, [3.0, 2.0]) == 18.0
    assert zarnexlib._userfunc_call(p, always, [3.0, 2.0], [1.0, 1.0]) == (18.0, [12.0, 9.0])


def test_function_that_gives_derivatives_on_demand(pxy):
    p, x, y = pxy
    seen = []

    def f(a, b, *deltas):
        seen.append((a, b) + deltas)
        if not deltas:
            return a + 2 * b
        # An unasked derivative may be None; a float is stored regardless.
        return (a + 2 * b, 1.0 if deltas[0] else None, 2.0)

    p.addConstraint(zarnex.user(f, x, y, derivatives="ondemand") <= 3)
    assert zarnexlib._userfunc_call(p, f, [1.0, 2.0]) == 5.0
    assert zarnexlib._userfunc_call(p, f, [1.0, 2.0], [0.5, 0.25]) == (5.0, [1.0, 2.0])
    assert zarnexlib._userfunc_call(p, f, [1.0, 2.0], [0.0, 0.25]) == (5.0, [0.0, 2.0])
    assert seen == [(1.0, 2.0), (1.0, 2.0, 0.5, 0.25), (1.0, 2.0, 0.0, 0.25)]


@pytest.mark.parametrize("fn, kind, deltas, exc, message", [
    (lambda a: 1 / 0, "never", None, ZeroDivisionError, "division by zero"),
    (lambda a: "no", "never", None, TypeError, "must be real number, not str"),
    (lambda a: (1.0,), "always", [1.0], zarnex.ModelError,
     "User function must return a tuple containing result and all derivatives"),
    (lambda a: 1.0, "always", [1.0], zarnex.ModelError,
     "User function must return a tuple containing result and all derivatives"),
    (lambda a, d=None: (1.0, "x"), "ondemand", [1.0], TypeError, "must be real number, not str"),
    (lambda a: (_ for _ in ()).throw(KeyError("inside")), "always", None, KeyError, "'inside'"),
])
def test_exceptions_inside_a_function_reach_the_caller(pxy, fn, kind, deltas, exc, message):
    p, x, _ = pxy
    p.addConstraint(zarnex.user(fn, x, derivatives=kind) <= 1)
    with pytest.raises(exc) as err:
        zarnexlib._userfunc_call(p, fn, [1.0], deltas)
    assert type(err.value) is exc and str(err.value) == message
    # The problem goes on working.
    p.addConstraint(zarnex.user(value_of, x, x) <= 1)
    assert zarnexlib._userfunc_call(p, value_of, [1.0, 0.0]) == 1.0


def test_misuse_of_the_registration(pxy):
    p, x, y = pxy
    with pytest.raises(zarnex.ModelError) as err:
        p.addConstraint(zarnex.user(x, y) <= 1)
    assert str(err.value) == "First argument of a user() operator must be the function itself"
    assert p.attributes.rows == 0
    with pytest.raises(zarnex.InterfaceError) as err:
        zarnexlib._userfunc_call(p, value_of, [1.0, 2.0])
    assert str(err.value) == "The function is not registered with this problem for that many arguments"


def test_references_are_released_with_the_problem():
    def f(a, b):
        return a + b

    x, y = zarnex.var(name="x"), zarnex.var(name="y")
    before = [sys.getrefcount(o) for o in (f, x, y)]
    p = zarnex.problem()
    p.addVariable(x, y)
    p.addConstraint(zarnex.user(f, x, y) <= 1, zarnex.user(f, y, x, derivatives="ondemand") >= 0)
    p.setObjective(zarnex.user(f, x, x))
    assert zarnexlib._userfunc_call(p, f, [1.0, 2.0]) == 3.0
    with pytest.raises(KeyError):
        zarnex.evaluate(zarnex.user(lambda a: {}[a], x), solution={x: 1})
    del p
    gc.collect()
    assert [sys.getrefcount(o) for o in (f, x, y)] == before


def test_a_copy_calls_the_functions_through_its_own_records(pxy, tmp_path):
    p, x, y = pxy
    p.addConstraint(zarnex.user(value_of, x, y) <= 3, zarnex.user(always, y, x, derivatives="always") >= 0)
    q = p.copy()
    del p
    gc.collect()
    assert zarnexlib._userfunc_call(q, value_of, [2.0, 0.0]) == 2.0
    assert zarnexlib._userfunc_call(q, always, [1.0, 3.0], [1.0, 1.0]) == (3.0, [6.0, 1.0])
    # Registered once: a new row reuses the index.
    q.addConstraint(zarnex.user(value_of, y, y) <= 1)
    assert formulas(q, tmp_path)[-1][3] == [(ARGS, 0), (COL, 1), (COL, 1), (UFUN, 0), (END, 0)]
