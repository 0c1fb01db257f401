"""Argument converters of the bound problem methods, driven through the internal
module function _convert_test: Python collections into the solver's C arrays
(element kinds 0-10), name buffers, and C arrays back into the caller's output
lists."""

import re
import sys

import numpy as np
import pytest

import zarnex
import zarnexlib

conv = zarnexlib._convert_test

ROW, COL, SET, INT, INT64, DBL, CHAR, BYTE, STRING, CUT, OBJECT, ROWCOL = range(12)


@pytest.fixture
def model():
    """A problem with three named variables, two named constraints and a set."""
    x, y, z = (zarnex.var(name=n) for n in "xyz")
    c1 = zarnex.constraint(body=x + y, ub=4, name="c1")
    c2 = zarnex.constraint(body=y + z, lb=1, name="c2")
    s = zarnex.sos([x, y], [1, 2], name="s1")
    p = zarnex.problem()
    p.addVariable(x, y, z)
    p.addConstraint(c1, c2)
    p.addSOS(s)
    return p, (x, y, z), (c1, c2), s


def gen(values):
    yield from values


@pytest.mark.parametrize("kind, obj, values", [
    (INT, [1, -2, 3], [1, -2, 3]),
    (INT, (True, np.int8(-5), np.int16(7), np.int32(9), np.int64(11)), [1, -5, 7, 9, 11]),
    (INT, np.array([4, 5, 6], dtype=np.int32), [4, 5, 6]),
    (INT, range(3), [0, 1, 2]),
    (INT, gen([7, 8]), [7, 8]),
    (INT64, [2**40, -(2**62)], [2**40, -(2**62)]),
    (INT64, np.array([2**40], dtype=np.int64), [2**40]),
    (DBL, [1, 2.5, np.float32(0.25), np.int32(3), True], [1.0, 2.5, 0.25, 3.0, 1.0]),
    (DBL, np.linspace(0, 1, 5), [0.0, 0.25, 0.5, 0.75, 1.0]),
    (DBL, (float(i) for i in range(1000)), [float(i) for i in range(1000)]),
    (CHAR, "LGE", ["L", "G", "E"]),
    (CHAR, ["C", "I", "\u00e9"], ["C", "I", "\u00e9"]),
    (BYTE, [257, -1, np.int8(3), 0], [1, 255, 3, 0]),
    (STRING, ["ab", b"cd", "\u00e9t\u00e9", ""], ["ab", "cd", "\u00e9t\u00e9", ""]),
    (STRING, gen(["made", "on the fly"]), ["made", "on the fly"]),
    (STRING, np.array(["n1", "n2"]), ["n1", "n2"]),
    (INT, [], []),
])
def test_input_kinds(kind, obj, values):
    got, count = conv(kind, obj)
    assert got == values
    assert count == len(values)
    assert all(type(a) is type(b) for a, b in zip(got, values))


def test_absent_array_leaves_the_expected_count():
    assert conv(DBL, None, expected=5) == (None, 5)
    assert conv(DBL, None) == (None, -1)


@pytest.mark.parametrize("obj, expected, after", [
    ([1.0, 2.0], 2, 2),
    ((x for x in [1.0, 2.0, 3.0]), -1, 3),
    (np.zeros(4), -1, 4),
])
def test_expected_count_is_recorded_or_confirmed(obj, expected, after):
    assert conv(DBL, obj, expected=expected)[1] == after


@pytest.mark.parametrize("obj", [[1.0, 2.0], (1.0, 2.0), np.zeros(2), gen([1.0, 2.0])])
def test_mismatched_lengths(obj):
    # Iterators are held to a known length too: the library would otherwise
    # read past the end of the array.
    with pytest.raises(zarnex.InterfaceError, match=r"^Mismatched lengths in arguments: expected 3, found 2$"):
        conv(DBL, obj, expected=3)


class NotIterable:
    """A sequence by its slots that refuses iteration."""
    __iter__ = None

    def __len__(self):
        return 2

    def __getitem__(self, i):
        return 1.0


@pytest.mark.parametrize("kind, obj, exc, msg", [
    (DBL, NotIterable(), TypeError, "Unable to scan sequence"),
    (INT, [1, 1.5], TypeError, "'float' object cannot be interpreted as an integer"),
    (INT, [np.uint32(1)], TypeError, "'numpy.uint32' object cannot be interpreted as an integer"),
    (INT64, ["1"], TypeError, "'str' object cannot be interpreted as an integer"),
    (INT, [2**31], zarnex.InterfaceError, "Value out of range: 2147483648"),
    (INT64, [2**64], OverflowError, None),
    (COL, [2**31], zarnex.InterfaceError, "Index out of range: 2147483648"),
    (ROW, [-(2**31) - 1], zarnex.InterfaceError, "Index out of range: -2147483649"),
    (DBL, [1.0, "a"], TypeError, None),
    (CHAR, ["ab"], zarnex.InterfaceError, "Expected a one-character string, found 'ab'"),
    (CHAR, [1], zarnex.InterfaceError, "Expected a one-character string, found 1"),
    (CHAR, ["\u014c"], zarnex.InterfaceError, "Character out of range: '\u014c'"),
    (BYTE, [1.0], TypeError, "'float' object cannot be interpreted as an integer"),
    (STRING, [1], TypeError, "expected str or bytes, found 'int'"),
    (CUT, [1], zarnex.ModelError, "Invalid cut object 1"),
    (OBJECT, [1], zarnex.ModelError, "Invalid solver object 1"),
    (DBL, 5.0, zarnex.InterfaceError, "Invalid sequence of objects"),
    (DBL, {1: 2.0}, zarnex.InterfaceError, "Invalid sequence of objects"),
    (DBL, np.array(1.0), zarnex.InterfaceError, "Invalid sequence of objects"),
    (ROWCOL, [1], zarnex.InterfaceError, "Invalid sequence of objects"),
    (12, [1], zarnex.InterfaceError, "Invalid sequence of objects"),
    (-1, [1], zarnex.InterfaceError, "Invalid sequence of objects"),
])
def test_input_errors(kind, obj, exc, msg):
    with pytest.raises(exc) as info:
        conv(kind, obj)
    if msg is not None:
        assert str(info.value) == msg


def test_indices_from_objects_names_and_integers(model):
    p, (x, y, z), (c1, c2), s = model
    assert conv(COL, [z, "x", b"y", 1, np.int32(2), -1], p)[0] == [2, 0, 1, 1, 2, -1]
    assert conv(COL, np.array([2, 0], dtype=np.int64), p)[0] == [2, 0]
    assert conv(ROW, (c2, "c1", 0, b"c2"), p)[0] == [1, 0, 0, 1]
    assert conv(SET, [s, 0], p)[0] == [0, 0]
    # A set name is looked up among the set names, never among the columns.
    assert conv(SET, ["x"], p)[0] == [-1]
    # An unknown name is left to the library to judge.
    assert conv(COL, ["nosuch"], p)[0] == [-1]
    assert conv("index", y, p, expected=COL) == 1
    assert conv("index", c2, p, expected=ROW) == 1
    assert conv("index", "z", p, expected=COL) == 2
    with pytest.raises(zarnex.ModelError, match="^Invalid object x$"):
        conv("index", x, p, expected=DBL)


@pytest.mark.parametrize("kind, make, exc, msg", [
    (COL, lambda o: o["w"], zarnex.ModelError, "Variable w not in problem"),  # w is in another problem
    (ROW, lambda o: o["other_con"], zarnex.ModelError, "Constraint {} not in problem"),
    (SET, lambda o: o["other_sos"], zarnex.ModelError, "SOS {} not in problem"),
    (COL, lambda o: o["c1"], zarnex.ModelError, "Invalid variable object {}"),
    (ROW, lambda o: o["x"], zarnex.ModelError, "Invalid constraint object x"),
    (SET, lambda o: o["x"], zarnex.ModelError, "Invalid SOS object x"),
    (COL, lambda o: 1.0, zarnex.ModelError, "Invalid variable object 1.0"),
    (INT, lambda o: o["x"], TypeError, "'zarnex.var' object cannot be interpreted as an integer"),
    (COL, lambda o: np.uint32(1), zarnex.ModelError, "Invalid variable object 1"),
])
def test_index_errors(model, kind, make, exc, msg):
    p, (x, y, z), (c1, c2), s = model
    w = zarnex.var(name="w")
    other = zarnex.problem()
    other.addVariable(w)
    objs = {"x": x, "w": w, "c1": c1, "other_con": zarnex.constraint(body=w, ub=1, name="oc"),
            "other_sos": zarnex.sos([w], [1], name="os")}
    obj = make(objs)
    expected = msg.format(str(obj))
    for call in (lambda: conv(kind, [0, obj], p), lambda: conv("index", obj, p, expected=kind)):
        with pytest.raises(exc) as info:
            call()
        assert str(info.value) == expected


def test_names_and_objects_need_a_problem(model, stopped_library):
    p, (x, *_), _, _ = model
    with pytest.raises(zarnex.InterfaceError, match="^Converting indices requires a problem$"):
        conv(COL, [x])
    assert conv(COL, [1, 2]) == ([1, 2], 2)  # plain integers need none
    while zarnex.free():
        pass
    with pytest.raises(zarnex.ModelError, match="^Problem is not initialized$"):
        conv(COL, ["x"], p)


@pytest.mark.parametrize("wanted, obj, buffer", [
    (2, ["a", "b", "c"], b"a\0b\0c\0"),
    (2, iter(["a", "b", "c"]), b"a\0b\0"),
    (2, ("\u00e9", "x" * 50), "\u00e9".encode() + b"\0" + b"x" * 50 + b"\0"),
    (3, np.array(["p", "q", "r"]), b"p\0q\0r\0"),
    (1, "ab", b"a\0b\0"),
    (0, None, None),
    (0, 5, None),
])
def test_name_buffers(wanted, obj, buffer):
    assert conv("names", obj, expected=wanted) == buffer


@pytest.mark.parametrize("wanted, obj, exc, msg", [
    (1, None, zarnex.InterfaceError, "Invalid sequence of strings"),
    (1, 5, zarnex.InterfaceError, "Invalid sequence of strings"),
    (-1, ["a"], zarnex.InterfaceError, "Invalid sequence of strings"),
    (3, ["a"], zarnex.InterfaceError, "Expected 3 strings but found 1"),
    (3, iter(["a", "b"]), zarnex.InterfaceError, "Expected 3 strings but found 2"),
    (2, ["a", 1], TypeError, None),
    (1, ["a\0b"], zarnex.InterfaceError, "Name contains a NUL character: 'a\\x00b'"),
])
def test_name_buffer_errors(wanted, obj, exc, msg):
    with pytest.raises(exc) as info:
        conv("names", obj, expected=wanted)
    if msg is not None:
        assert str(info.value) == msg


@pytest.mark.parametrize("kind, values, result", [
    (INT, [1, -2], [1, -2]),
    (INT64, [2**40], [2**40]),
    (DBL, [0.5, 2], [0.5, 2.0]),
    (CHAR, "LG", ["L", "G"]),
    (BYTE, [255, 7], ["255", "7"]),
    (STRING, ["ab", "\u00e9"], ["ab", "\u00e9"]),
])
def test_output_lists_of_values(kind, values, result):
    out = ["old"] * 5  # longer than the result: trimmed
    conv(kind, values, out=out)
    assert out == result
    out = [None]  # shorter: extended
    conv(kind, values, out=out)
    assert out == result


def test_output_lists_of_indices(model):
    p, (x, y, z), (c1, c2), s = model
    out = []
    conv(INT, [1, -1, 0, 7], p, out=out, out_kind=ROW)
    assert out[0] is c2 and out[1] == -1 and out[2] is c1 and out[3] == 7
    conv(INT, [2, -1, 0], p, out=out, out_kind=COL)
    assert out[0] is z and out[1] == -1 and out[2] is x and len(out) == 3
    conv(INT, [0, -3], p, out=out, out_kind=SET)
    assert out[0] is s and out[1] == -1
    with pytest.raises(IndexError):
        conv(INT, [3], p, out=[], out_kind=COL)


def test_combined_row_and_column_indices(model):
    p, (x, y, z), (c1, c2), s = model
    out = []
    conv(INT, [0, 1, 2, 4, -1], p, out=out, out_kind=ROWCOL)
    assert out[0] is c1 and out[1] is c2 and out[2] is x and out[3] is z and out[4] == -1
    assert conv("rowcol", 3, p) is y
    with pytest.raises(IndexError):
        conv("rowcol", 5, p)


@pytest.mark.parametrize("out, out_kind, exc, msg", [
    ((), DBL, zarnex.ModelError, "Unexpected argument to conv_arr2obj"),
    ({}, DBL, zarnex.ModelError, "Unexpected argument to conv_arr2obj"),
    ([], 12, zarnex.InterfaceError, "Wrong item returned from API call, type 12"),
    ([], -1, zarnex.InterfaceError, "Wrong item returned from API call, type -1"),
])
def test_output_errors(out, out_kind, exc, msg):
    with pytest.raises(exc, match=f"^{re.escape(msg)}$"):
        conv(DBL, [1.0], out=out, out_kind=out_kind)


def test_failures_leave_reference_counts_unchanged(model):
    p, (x, y, z), _, _ = model
    stranger = zarnex.var(name="w")
    items = [x, y, "z", stranger]
    before = [sys.getrefcount(o) for o in items + [p]]
    for _ in range(50):
        with pytest.raises(zarnex.ModelError):
            conv(COL, items, p)
        with pytest.raises(zarnex.ModelError):
            conv(COL, iter(items), p)
        with pytest.raises(zarnex.InterfaceError):
            conv(COL, items, p, expected=2)
        with pytest.raises(TypeError):
            conv(STRING, ["a", "b", 3])
        with pytest.raises(TypeError):
            conv("names", ("a", 1), expected=2)
        assert conv(COL, items[:3], p)[0] == [0, 1, 2]
        out = [x, y]
        conv(DBL, [1.0], out=out)
    assert [sys.getrefcount(o) for o in items + [p]] == before


def test_list_shrinking_during_conversion_is_refused():
    class Shrinker:
        def __float__(self):
            del items[:]
            return 1.0
    items = [1.0, Shrinker(), 2.0, 3.0]
    with pytest.raises(zarnex.InterfaceError, match="^Sequence changed size during conversion$"):
        conv(DBL, items)


def test_iterator_errors_pass_through():
    def failing():
        yield 1.0
        raise ValueError("boom")
    with pytest.raises(ValueError, match="boom"):
        conv(DBL, failing())


def outcome(call):
    try:
        return call()
    except Exception as e:  # noqa: BLE001 - the outcome compared is the exception itself
        return type(e), str(e)


@pytest.mark.parametrize("dtype", ["int8", "int16", "int32", "int64", "longlong", "uint8", "uint32",
                                   "uint64", "float32", "float64", "bool"])
@pytest.mark.parametrize("kind", [ROW, COL, INT, INT64, DBL])
def test_numpy_arrays_read_like_their_items(dtype, kind):
    # Arrays are read in place; the result is what their items would give one
    # by one, errors included.
    base = np.array([3, 0, 1, 2, 5, 7], dtype=dtype)
    for arr in (base, base[::2], base[::-1], base.reshape(2, 3), np.array([2**31, -1]).astype(dtype)):
        assert outcome(lambda: conv(kind, arr)) == outcome(lambda: conv(kind, list(arr)))
