"""Text forms of terms and expressions."""

import pytest

import zarnex


@pytest.fixture
def ns():
    x = zarnex.var(name="x")
    y = zarnex.var(name="y")
    return {"x": x, "y": y, "zarnex": zarnex}


@pytest.mark.parametrize("code,text", [
    # constant, then linear terms, then products, each piece by its own rule
    ("3 + 2*x - y + 4*x**2 + x*y", "3 +2 x - y +4 x**2 + x*y"),
    ("x + 2*y", "  x +2 y"),
    ("-x + y", " - x + y"),
    ("2*x - y", " 2 x - y"),
    ("-2*x - 3*y", " -2 x -3 y"),
    ("x*y + x*x", "  x**2 + x*y"),
    ("2.5 + x", "2.5 + x"),
    ("-1 + x*y", "-1 + x*y"),
    ("1e-7*x + 1e7*y", " 1e-07 x +1e+07 y"),
    ("0.1*x + 1234567*x*y", " 0.1 x +1.23457e+06 x*y"),
    ("zarnex.expression()", "0"),
    ("zarnex.expression() + 0.5", "0.5"),
    ("(x + y) - (x + y)", "0"),
    # terms
    ("(2*x) / 2", "x"),
    ("-x", "-1*x"),
    ("1234567*x", "1.23457e+06*x"),
    ("2*x*y", "2*x*y"),
    ("(2*x) * (0.5*x)", "x**2"),
    ("-(x*x)", "-1*x**2"),
])
def test_text(ns, code, text):
    r = eval(code, ns)
    assert str(r) == text
    assert repr(r) == text


def test_emptied_linear_part_prints_the_constant(ns):
    e = ns["x"] + 5
    e -= ns["x"]
    assert str(e) == "5"


@pytest.mark.parametrize("name", ["n" * 5000, "é" * 700, "名前" * 300])
def test_long_names_print_whole(name):
    a = zarnex.var(name=name)
    b = zarnex.var(name="b")
    assert str(a + 2 * b) == "  " + name + " +2 b"
    assert str(3 * a) == "3*" + name
    assert str(a * b) == name + "*b"
    assert str(a * a + 1) == "1 + " + name + "**2"


def test_byte_names_print_as_stored():
    a = zarnex.var(name=b"raw")
    assert str(a + 1) == "1 + raw"


def test_default_names_in_expressions():
    a = zarnex.var()
    assert str(2 * a + 1) == "1 +2 " + a.name


def test_name_without_utf8_form_fails():
    a = zarnex.var(name="\ud800")
    with pytest.raises(UnicodeEncodeError):
        str(a + 1)
