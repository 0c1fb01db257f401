"""Expression records, operand kinds and the references held by terms and
expressions."""

import sys

import numpy as np
import pytest

import zarnex


@pytest.mark.parametrize("value", [
    True, 2, 2.5, np.float16(2), np.float32(2), np.float64(2), np.int8(2), np.int16(2), np.int32(2),
    np.int64(2),
])
def test_numeric_constants(value):
    x = zarnex.var(name="x")
    assert str(x * value) == ("x" if value == 1 else f"{float(value):g}*x")
    assert str(x + value) == f"{float(value):g} + x"


@pytest.mark.parametrize("value", [np.uint8(2), np.uint64(2), np.bool_(True), np.longdouble(2), 1j, None,
                                   object()])
def test_other_objects_are_no_operands(value):
    x = zarnex.var(name="x")
    for left in (x, 2 * x, x * x, x + 1):
        with pytest.raises(zarnex.ModelError) as info:
            left - value
        assert str(info.value) == f"Invalid object in operation: <{value}>"


def test_expression_type_gives_an_empty_expression():
    e = zarnex.expression()
    assert str(e) == "0"
    x = zarnex.var(name="x")
    e += x
    assert str(e) == "  x"


@pytest.mark.parametrize("code", ["2*x", "x*x"])
def test_terms_cannot_be_made_from_python(code):
    x = zarnex.var(name="x")
    with pytest.raises(TypeError):
        type(eval(code))()


def test_terms_and_expressions_are_not_hashable():
    x = zarnex.var(name="x")
    for obj in (2 * x, x * x, x + 1):
        with pytest.raises(TypeError):
            hash(obj)


# ---------------------------------------------------------------------------
# References: whatever is built and dropped, every variable's count comes back.

N = 60


def sum_plus(vs):
    e = 0
    for i, v in enumerate(vs):
        e = e + (i + 1) * v
    return [e]


def sum_inplace(vs):
    e = zarnex.expression()
    for i, v in enumerate(vs):
        e += (i + 1) * v
        e += v * vs[0]
    return [e, e * 2, -e, e / 3]


def products(vs):
    out = [v * w for v in vs[:10] for w in vs[:10]]
    out.append((vs[0] + vs[1] + 1) * (vs[2] - vs[0] + 2))
    out.append((vs[3] + 1) ** 2)
    return out


def cancellations(vs):
    e = zarnex.expression()
    for v in vs:
        e += v
        e += v * v
    for v in vs:
        e -= v
        e -= v * v
    f = sum_plus(vs)[0]
    return [e, f - f, (vs[0] + vs[1]) * (vs[0] - vs[1]), vs[0] - vs[0], 2 * vs[1] - 2 * vs[1]]


def divisions(vs):
    return [(v * w) / v for v, w in zip(vs, vs[1:])] + [(3 * v * w) / (1.5 * w) for v, w in zip(vs, vs[1:])]


def failures(vs):
    for v in vs:
        for code in ("v / 0", "v ** 3 / 0", "(v * v) * v < 1", "v < 1", "(v + 1) / 0"):
            with pytest.raises(zarnex.ModelError):
                eval(code, {"v": v})
    return []


def constraints(vs):
    out = []
    for v, w in zip(vs, vs[1:]):
        out += [v + w <= 3, v * w >= 1, v == w, v <= 0, 2 * v >= w]
    return out


@pytest.mark.parametrize("build", [sum_plus, sum_inplace, products, cancellations, divisions, failures,
                                   constraints])
def test_references_come_back(build):
    vs = [zarnex.var() for _ in range(N)]
    before = [sys.getrefcount(v) for v in vs]
    results = build(vs)
    del results
    assert [sys.getrefcount(v) for v in vs] == before
