"""Nonlinear expression trees: the nodes that products of degree above two,
quotients, powers and logical operators build, their in-place forms,
printing, and the constraints made by comparing them."""

import gc
import sys

import numpy as np
import pytest

import zarnex

INF = 1e20


@pytest.fixture
def ns():
    """Variables whose serials ascend in the order x, y, z, w."""
    x = zarnex.var(name="x")
    y = zarnex.var(name="y")
    z = zarnex.var(name="z")
    w = zarnex.var(name="w")
    return {"x": x, "y": y, "z": z, "w": w, "f": x * y * z, "g": x ** 2.5, "np": np, "zarnex": zarnex}


def run(ns, code):
    """Runs statements; the result is the value of the name r."""
    env = dict(ns)
    exec(code, env)
    return env["r"]


@pytest.mark.parametrize("code,kind,text", [
    # Products keep their coefficient last.
    ("r = f", "nonlinear", "(x*y * z)"),
    ("r = f * 2", "nonlinear", "((x*y * z) * 2.0)"),
    ("r = 2 * f", "nonlinear", "((x*y * z) * 2.0)"),
    ("r = f * 0", "float", 0.0),
    ("r = f * 1", "nonlinear", "(x*y * z)"),
    ("r = f * -1", "nonlinear", "- ((x*y * z))"),
    ("r = -f", "nonlinear", "- ((x*y * z))"),
    ("r = abs(f)", "nonlinear", "abs ((x*y * z))"),
    # Sums keep what is not nonlinear in one trailing element.
    ("r = 3 + g", "nonlinear", "((x ** 2.5) + 3.0)"),
    ("r = (3 + g) + x", "nonlinear", "((x ** 2.5) + 3 + x)"),
    ("r = (3 + g) + (x + 2*y)", "nonlinear", "((x ** 2.5) + 3 + x +2 y)"),
    ("r = (g + x) + (f + y)", "nonlinear", "((x ** 2.5) + (x*y * z) +   x + y)"),
    ("r = (g + x) - (f + x)", "nonlinear", "((x ** 2.5) + - ((x*y * z)))"),
    ("r = g + 0", "nonlinear", "(x ** 2.5)"),
    ("r = 0 + g", "nonlinear", "(x ** 2.5)"),
    ("r = g - f", "nonlinear", "((x ** 2.5) - (x*y * z))"),
    ("r = 0 - g", "nonlinear", "- ((x ** 2.5))"),
    ("r = (g + 1) - 1", "nonlinear", "((x ** 2.5))"),
    # Quotients and powers.
    ("r = f / y", "nonlinear", "((x*y * z) / y)"),
    ("r = 0 / f", "float", 0.0),
    ("r = f / 1", "nonlinear", "(x*y * z)"),
    ("r = f ** 0", "float", 1.0),
    ("r = 1 ** f", "float", 1.0),
    ("r = f ** 1", "nonlinear", "(x*y * z)"),
    ("r = 2 ** g", "nonlinear", "(2 ** (x ** 2.5))"),
    ("e = zarnex.expression(); e += 4; r = f / e", "nonlinear", "((x*y * z) / 4.0)"),
    ("e = zarnex.expression(); e += 3; r = f ** e", "nonlinear", "((x*y * z) ** 3.0)"),
    # Logical operators flatten nodes of their own kind.
    ("r = (x & y) & z", "nonlinear", "and (x, y, z)"),
    ("r = x | (y | z)", "nonlinear", "or (x, y, z)"),
    ("r = (x & y) | z", "nonlinear", "or (and (x, y), z)"),
    ("r = f & g", "nonlinear", "and ((x*y * z), (x ** 2.5))"),
])
def test_operations(ns, code, kind, text):
    r = run(ns, code)
    assert type(r).__name__ == kind
    if kind == "float":
        assert r == text
    else:
        assert str(r) == text == repr(r)


@pytest.mark.parametrize("code,text,same", [
    # Sums and products grow in place; a quotient or power takes the new
    # factor into its denominator or exponent.
    ("a = g + x; r = a; a += f", "((x ** 2.5) + (x*y * z) + x)", True),
    ("a = g + x; r = a; a -= g", "((x ** 2.5) + - ((x ** 2.5)) + x)", True),
    ("a = g + 1; r = a; a += a", "((x ** 2.5) + (x ** 2.5) + 2.0)", True),
    ("a = f * 1; r = a; a *= 2; a *= 3", "(x*y * z * 6.0)", True),
    ("a = f * 2; r = a; a *= 0.5", "((x*y * z))", True),
    ("a = f * 1; r = a; a *= w", "(x*y * z * w)", True),
    ("a = f * 2; r = a; a *= w", "((x*y * z) * w * 2.0)", True),
    ("a = f * 2; r = a; a *= f * 3", "((x*y * z) * (x*y * z) * 6.0)", True),
    ("a = f * 1; r = a; a *= a", "(x*y * z * x*y * z)", True),
    ("a = x ** 2.5; r = a; a **= 2", "(x ** 5.0)", True),
    ("a = x / y; r = a; a /= z", "(x / y*z)", True),
    ("a = x / f; r = a; a /= w", "(x / (x*y * w * z))", True),
    ("a = x & y; r = a; a &= z & w", "and (x, y, z, w)", True),
    ("a = x | y; r = a; a |= a", "or (x, y, x, y)", True),
    # Results that are new objects: the left operand stays as it was.
    ("a = f * 2; r = a; a *= 0", "((x*y * z) * 2.0)", False),
    ("a = g; r = a; a += x", "(x ** 2.5)", False),
    ("a = g; r = a; a /= 2", "(x ** 2.5)", False),
])
def test_in_place(ns, code, text, same):
    env = dict(ns)
    exec(code, env)
    assert str(env["r"]) == text
    assert (env["a"] is env["r"]) == same


def test_shared_subtrees_are_not_changed(ns):
    d = ns["f"]
    q = ns["x"] / d
    q /= ns["w"]
    q **= 2
    assert str(d) == "(x*y * z)"
    assert str(q) == "((x / (x*y * w * z)) ** 2)"


@pytest.mark.parametrize("code,message", [
    ("f / 0", "Division by zero"),
    ("f / zarnex.expression()", "Division by zero"),
    ("f ** [1, 2]", "Cannot obtain a power with a vector as an exponent"),
    ("f + None", "Invalid object in operation: <None>"),
    ("f * 'a'", "Invalid object in operation: <a>"),
    ("f < 1", "Invalid constraint: cannot enforce f(x) != 0, f(x) > 0, or f(x) < 0"),
    ("f != g", "Invalid constraint: cannot enforce f(x) != 0, f(x) > 0, or f(x) < 0"),
])
def test_errors(ns, code, message):
    with pytest.raises(zarnex.ModelError) as info:
        eval(code, ns)
    assert str(info.value) == message


def test_in_place_division_by_zero(ns):
    a = ns["f"] * 2
    with pytest.raises(zarnex.ModelError, match="^Division by zero$"):
        a /= 0


def test_array_operand_goes_element_wise(ns):
    r = ns["f"] + np.array([1.0, 2.0])
    assert isinstance(r, np.ndarray)
    assert [str(v) for v in r] == ["((x*y * z) + 1.0)", "((x*y * z) + 2.0)"]


def test_type_is_internal(ns):
    assert not hasattr(zarnex, "nonlinear")
    with pytest.raises(TypeError):
        type(ns["f"])()


def nested(x, depth):
    r = x
    for _ in range(depth):
        r = r ** 1.5
    return r


@pytest.mark.parametrize("depth,cut", [(64, False), (65, True), (200, True)])
def test_print_depth_budget(ns, depth, cut):
    text = str(nested(ns["x"], depth))
    assert ("[MAX RECURS LEV]" in text) == cut
    assert ("(x ** 1.5)" in text) != cut


def chain(x, depth):
    r = x
    for _ in range(depth):
        r = (r + 1) * x
    return r


@pytest.mark.parametrize("code,linear", [
    ("zarnex.Sum([d, d])", ([], [])),
    ("zarnex.Sum([d, 2*x, d])", (["x"], [2.0])),
    ("zarnex.Sum((d, d, d, y))", (["y"], [1.0])),
    ("d + d", ([], [])),
    ("d - d", ([], [])),
    ("d * 2", ([], [])),
    ("-d", ([], [])),
])
def test_trees_deeper_than_the_recursion_limit(ns, code, linear):
    # Sum copies its first element, and a sum copies its left operand: the
    # copy of a tree thousands of levels deep must not recurse.
    d = nested(ns["x"], 3000)
    r = eval(code, dict(ns, d=d))
    assert type(r).__name__ == "nonlinear"
    vars_, coefs = r.extractLinear()
    assert ([str(v) for v in vars_], coefs) == linear
    assert "[MAX RECURS LEV]" in str(r)
    c = r <= 4
    assert type(c) is zarnex.constraint


def test_deep_chain_of_sums_and_products(ns):
    # Each step copies the tree so far into a new sum.
    x = ns["x"]
    d = chain(x, 1100)
    assert 1100 > sys.getrecursionlimit()
    r = zarnex.Sum([d, d, 3 * x])
    assert r.extractLinear() == ([x], [3.0])
    assert type(d + d).__name__ == "nonlinear"


@pytest.mark.parametrize("code,text", [
    # A sum inside a product, a quotient, a power or on the right of a
    # difference prints in parentheses.
    ("(y - x**2) * (y - x**2)", "((y - x**2) * (y - x**2))"),
    ("(x + 1) * (x*y)", "((1 + x) * x*y)"),
    ("(x + y) * f", "((x + y) * (x*y * z))"),
    ("f * (2*x - y + 3)", "((x*y * z) * (3 +2 x - y))"),
    ("(x + 1) ** 2.5", "((1 + x) ** 2.5)"),
    ("2 ** (x + y)", "(2 ** (x + y))"),
    ("f / (x + y)", "((x*y * z) / (x + y))"),
    ("(x + y) / f", "((x + y) / (x*y * z))"),
    ("1 / (x*y + 1)", "(1 / (1 + x*y))"),
    ("f - (x + y)", "((x*y * z) - (x + y))"),
    ("(x*y*z*w) / (x - y)", "(((x*y * z) * w) / (x - y))"),
    # what is not a sum prints as it did
    ("f / y", "((x*y * z) / y)"),
    ("f * (2*x)", "((x*y * z) * 2*x)"),
    ("(x + y) - f", "(  x + y - (x*y * z))"),
    ("f + (x + y)", "((x*y * z) +   x + y)"),
    ("-(f + x)", "- (((x*y * z) + x))"),
    ("abs(x + y)", "abs (  x + y)"),
])
def test_sums_print_in_parentheses(ns, code, text):
    r = eval(code, ns)
    assert str(r) == text == repr(r)


@pytest.mark.parametrize("code,body,lb,ub", [
    ("g <= 3", "(x ** 2.5)", -INF, 3.0),
    ("g >= 3", "(x ** 2.5)", 3.0, INF),
    ("3 >= g", "(x ** 2.5)", -INF, 3.0),
    ("g == 3", "(x ** 2.5)", 3.0, 3.0),
    ("g + 3 <= 5", "((x ** 2.5))", -INF, 2.0),
    ("g + 3 == 0", "((x ** 2.5))", -3.0, -3.0),
    ("g <= f", "((x ** 2.5) - (x*y * z))", -INF, 0.0),
    ("g + x >= 1", "((x ** 2.5) + -1 + x)", 0.0, INF),
    # A difference with the constant on the left mirrors the bound.
    ("(5 - g) <= 0", "(x ** 2.5)", 5.0, INF),
    ("(5 - g) >= 0", "(x ** 2.5)", -INF, 5.0),
    ("(5 - g) == 0", "(x ** 2.5)", 5.0, 5.0),
])
def test_constraints(ns, code, body, lb, ub):
    c = eval(code, ns)
    assert type(c) is zarnex.constraint
    assert (str(c.body), c.lb, c.ub) == (body, lb, ub)


def test_comparison_leaves_operands_alone(ns):
    s = ns["g"] + 3
    s <= 5
    assert str(s) == "((x ** 2.5) + 3.0)"


def build_trees(vs):
    x, y = vs[0], vs[1]
    out = [nested(x, 300), x * y * vs[2], x / y, abs(x) & y]
    s = x ** 3 + 1
    for v in vs:
        s += v ** 3
        s += v
        s -= v * 2
    p = x * y * vs[2]
    for v in vs:
        p *= v
        p *= 2
    out += [s, p, s <= 4, 3 - s >= 0, p + s, p - s, -p, s / y]
    # A node made to contain itself is released by the cycle collector.
    cyc = x * y * vs[2]
    cyc *= x + cyc
    out.append(cyc)
    return out


def test_references_come_back():
    vs = [zarnex.var() for _ in range(20)]
    before = [sys.getrefcount(v) for v in vs]
    trees = build_trees(vs)
    assert all(str(t) for t in trees)
    del trees
    gc.collect()
    assert [sys.getrefcount(v) for v in vs] == before


@pytest.mark.parametrize("code,linear,quadratic", [
    ("2*x + abs(y)", ([0], [2.0]), ([], [], [])),
    ("f", ([], []), ([], [], [])),
    ("f * 2 + 3 * (x + y) * x", ([], []), ([0, 0], [0, 1], [3.0, 3.0])),
    ("(x + 2*y) - abs(y) - (3*y - x*y)", ([0, 1], [1.0, -1.0]), ([0], [1], [1.0])),
    ("-(g + x - y)", ([0, 1], [-1.0, 1.0]), ([], [], [])),
    ("(g + 4*x) / 2", ([0], [2.0]), ([], [], [])),
    ("(g + x) / y", ([], []), ([], [], [])),
    ("(g + x*y) * 2 * y", ([], []), ([], [], [])),
    ("(abs(x) + x + x*x) * 3", ([0], [3.0]), ([0], [0], [3.0])),
])
def test_extraction(ns, code, linear, quadratic):
    r = eval(code, ns)
    vs = [ns["x"], ns["y"]]
    lin = r.extractLinear()
    quad = r.extractQuadratic()
    assert lin == ([vs[i] for i in linear[0]], linear[1])
    assert quad == ([vs[i] for i in quadratic[0]], [vs[i] for i in quadratic[1]], quadratic[2])


@pytest.mark.parametrize("depth,linear", [(60, [1.0]), (63, [-1.0]), (64, None), (70, None), (101, None)])
def test_extraction_refuses_a_tree_deeper_than_the_limit(ns, depth, linear):
    # Leaving the deeper part out would give a wrong coefficient without a
    # word (70 negations of x would read as no term at all); a tree that
    # deep cannot be added to a problem either.
    t = ns["x"] + ns["g"]
    for _ in range(depth):
        t = -t
    if linear is not None:
        assert t.extractLinear() == ([ns["x"]], linear)
        return
    for extract in (t.extractLinear, t.extractQuadratic):
        with pytest.raises(zarnex.ModelError) as info:
            extract()
        assert str(info.value) == ("The expression tree depth reached the maximum limit, "
                                   "please reformulate or simplify the expression")


@pytest.mark.parametrize("code", ["f * 1", "1 * f", "f / 1", "f ** 1", "f + 0", "0 + f", "f - 0", "f * 1.0"])
def test_neutral_operand_gives_a_new_equal_tree(ns, code):
    r = eval(code, ns)
    assert r is not ns["f"]
    assert str(r) == str(ns["f"])
