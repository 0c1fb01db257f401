"""Members for nonlinear coefficients and formulas, and for solving and
analysing nonlinear problems, on real models."""
import math

import pytest

import zarnex as zx
from conftest import textbook_lp
from nlp_problems import CASES, build

HS071 = next(c for c in CASES if c.name == "hs071")


def formula_problem():
    """Three columns x1..x3 in [1, 5] and one linear row c: x1 + x2 <= 10."""
    p = zx.problem()
    p.setOutputEnabled(False)
    xs = [zx.var(lb=1, ub=5, name=f"x{i}") for i in (1, 2, 3)]
    p.addVariable(*xs)
    c = zx.constraint(xs[0] + xs[1] <= 10, name="c")
    p.addConstraint(c)
    return p, xs, c


# Texts the library writes back unchanged, with their parsed tokens (postfix,
# a function's arguments after the marker (22, 0), the end token last).
ROUND_TRIPS = [
    ("x1 * x2 ^ 2 + EXP(x3) - 3 / x1",
     [(10, 0), (10, 1), (1, 2), (31, 2), (31, 3), (22, 0), (10, 2), (12, 16), (31, 5), (1, 3), (10, 0), (31, 4),
      (31, 6), (0, 0)]),
    ("MAX(x1, x2, 0.5)", [(22, 0), (10, 0), (10, 1), (1, 0.5), (12, 34), (0, 0)]),
    ("-x1 * (x2 + 1)", [(10, 0), (31, 1), (10, 1), (1, 1), (31, 5), (31, 3), (0, 0)]),
    ("(-3) ^ x1 + -2.5", [(1, -3), (10, 0), (31, 2), (1, -2.5), (31, 5), (0, 0)]),
]


@pytest.mark.parametrize("text, tokens", ROUND_TRIPS)
def test_row_formula_round_trips_through_tokens_and_text(text, tokens):
    p, xs, c = formula_problem()
    p.nlpchgformulastr(c, text)
    types, values = [9], []  # a given list is filled in place
    n, got_types, got_values = p.nlpgetformula(c, True, types, values)
    assert got_types is types and got_values is values
    assert (n, list(zip(types, values))) == (len(tokens), tokens)
    assert p.nlpgetformulastr(c) == text
    # The unparsed tokens set the same formula again.
    n, infix_types, infix_values = p.nlpgetformula(c, False)
    p.nlpchgformula(c, False, infix_types, infix_values)
    assert p.nlpgetformula(c, True)[1:] == ([t for t, _ in tokens], [float(v) for _, v in tokens])
    assert p.nlpgetformulastr(c) == text


def test_row_formula_replaces_the_rows_coefficients_and_sums_them():
    p, (x1, x2, x3), c = formula_problem()
    assert p.nlpgetformulastr(c) == "0"
    p.chgccoef(c, x1, 2.0, "x2")
    p.chgnlcoef(c, x3, 1.0, 1, [10, 0], [0.0, 0.0])
    assert p.nlpgetformulastr(c) == "x2 * x1 * 2 + x1 * x3"
    rows, cols = [], []
    p.getcoefs(rows, cols)
    assert (rows, cols) == ([0, 0], [0, 2])
    p.nlpchgformulastr(c, "x1 * x2")
    p.getcoefs(rows, cols)
    assert (rows, cols) == ([0], [-1])


def test_coefficients_as_tokens_and_text_and_their_values():
    p, (x1, x2, x3), c = formula_problem()
    p.nlpsetinitval([x1, x2, x3], [2.0, 3.0, 0.0])
    p.slpchgcoefstr(c, x1, 1.5, "x2 ^ 2")
    assert p.slpgetcoefstr(c, x1) == ("x2 ^ 2", 1.5)
    assert p.getccoef(c, x1, 100) == (1.5, "x2 ^ 2")
    assert p.getccoef(c, x1, 4) == (1.5, "x2 ")
    assert p.slpgetcoefformula(c, x1, True) == (4, 1.5, [10, 1, 31, 0], [1.0, 2.0, 2.0, 0.0])
    assert p.getcoefformula(c, x1, 1, 2) == (1.5, 2, [10, 1], [1.0, 2.0])
    # 1.5 * x1 * x2^2 at the initial values (2, 3, 0).
    assert p.evaluatecoef(c, x1) == 27.0
    assert p.evaluateformula(1, [10, 10, 31, 0], [0.0, 1.0, 3.0, 0.0]) == 6.0
    p.slpchgcoef(c, x1, 0.5, True, [], [])  # no tokens: only the factor changes
    assert p.slpgetcoefstr(c, x1) == ("x2 ^ 2", 0.5)
    p.delcoefs([c], [x1])
    with pytest.raises(zx.SolverError, match="There is no nonlinear coefficient in row 0, column 0"):
        p.getccoef(c, x1, 100)


@pytest.mark.parametrize("text, message", [
    ("x1 + nosuch", 'Unknown column "nosuch" at position 6 of the formula'),
    ("FOO(x1)", 'Unknown function "FOO" at position 1 of the formula'),
    ("", "The formula is empty"),
])
def test_bad_formula_text_changes_nothing(text, message):
    p, xs, c = formula_problem()
    p.nlpchgformulastr(c, "x1 * x2")
    with pytest.raises(zx.SolverError, match=message):
        p.nlpchgformulastr(c, text)
    assert p.nlpgetformulastr(c) == "x1 * x2"


def test_slpchgcoef_changes_the_optimum_as_computed_by_hand():
    """max x  s.t.  x + a x^2 <= 6, 0 <= x <= 10: the root of a x^2 + x - 6."""
    p = zx.problem()
    p.setOutputEnabled(False)
    x = zx.var(lb=0, ub=10, name="x")
    p.addVariable(x)
    c = zx.constraint(x <= 6, name="c")
    p.addConstraint(c)
    p.setObjective(x, sense=zx.maximize)
    p.slpchgcoefstr(c, x, 1.0, "x")
    p.nlpoptimize()
    assert p.getSolution(x) == pytest.approx(2.0, rel=1e-7)
    p.slpchgcoef(c, x, 0.25, True, [10, 0], [0.0, 0.0])
    p.nlpoptimize()
    assert p.getSolution(x) == pytest.approx(-2 + math.sqrt(28), rel=1e-7)
    assert p.attributes.nlstatus == 1  # locally optimal


def test_validatevector_and_validatekkt_at_the_hs071_optimum():
    p, xs = build(HS071)
    p.nlpoptimize()
    assert p.attributes.nlobjval == pytest.approx(HS071.optimum, rel=1e-7)
    point = []
    p.getslpsol(point)
    assert len(point) == p.attributes.cols  # the variables and the objective's column
    suminf, scaled, obj = p.validatevector(point)
    assert suminf < 1e-7 and scaled < 1e-7
    assert obj == pytest.approx(HS071.optimum, rel=1e-7)
    # The standard start (1, 5, 5, 1) misses the sum of squares 40 by 12.
    start = list(HS071.start) + [point[-1]]
    assert p.validatevector(start)[0] >= 12.0
    with pytest.raises(zx.InterfaceError, match="^Wrong vector size in validatevector$"):
        p.validatevector(point[:-1])
    for mode in (0, 1):
        p.validatekkt(mode, 0, 0, 1e-6)
        a = p.attributes
        assert a.nlkktmet == 1
        assert max(a.nlkktprimal, a.nlkktstationarity, a.nlkktcomplementarity) < 1e-6
    p.validate()
    assert p.attributes.nlvalidsuminf < 1e-7


def test_kkt_of_an_lp_and_of_a_wrong_multiplier():
    p, x, y, c1, c2, c3 = textbook_lp()
    p.solve()
    p.validatekkt(0, 0, 0, 1e-9)
    assert (p.attributes.nlkktmet, p.attributes.nlkktstationarity) == (1, 0.0)
    # Recomputing the reduced costs from the duals gives the same ones.
    p.validatekkt(1, 0, 1, 1e-9)
    assert p.attributes.nlkktmet == 1
    with pytest.raises(zx.SolverError, match="ZRNLvalidatekkt: reading the active set from a basis is not supported yet"):
        p.validatekkt(0, 1, 0, 1e-6)


def test_restarting_and_reports():
    p, xs = build(HS071)
    p.nlpoptimize()
    p.setcurrentiv()
    p.reinitialize()
    assert p.attributes.nlstatus == 0
    p.nlpoptimize()  # from the optimum found before
    assert p.attributes.nlobjval == pytest.approx(HS071.optimum, rel=1e-7)
    p.construct()
    assert p.attributes.nlstate & 1
    p.unconstruct()
    assert not p.attributes.nlstate & 1
    p.cascadeorder()
    p.cascade()


@pytest.mark.parametrize("member, args, message", [
    ("addcoefs", (), "Wrong arguments in addcoefs"),
    ("chgccoef", ("c", "x1", "a", "x2"), "Wrong arguments in chgccoef"),
    ("slpchgcoef", ("c", "x1", 1.0), "Wrong arguments in slpchgcoef"),
    ("slpchgcoefstr", ("c", "x1", 1.0, 5), "Wrong arguments in slpchgcoefstr"),
    ("validatekkt", (0,), "Wrong arguments in validatekkt"),
    ("validaterow", (), "Wrong arguments in validaterow"),
    ("validatevector", (), "Wrong arguments in validatevector"),
    ("delcoefs", (), "Incorrect arguments to delcoefs"),
    ("getccoef", ("c", "x1", "n"), "Incorrect argument to getccoef or excessive formula length requested"),
    ("getccoef", ("c", "x1", 0), "Incorrect argument to getccoef or excessive formula length requested"),
    ("getcoefformula", ("c", "x1", 1), "Incorrect argument to getcoefformula or excessive buffersize"),
    ("getcoefformula", ("c", "x1", 1, -1), "Incorrect argument to getcoefformula or excessive buffersize"),
    ("addcoefs", (["c"], ["x1"], [1.0], [0, 5], 1, [10, 0], [0.0, 0.0]),
     "The formulas of addcoefs end at token 5, but 2 tokens are given"),
])
def test_argument_errors(member, args, message):
    p, xs, c = formula_problem()
    with pytest.raises(zx.InterfaceError, match=f"^{message}$"):
        getattr(p, member)(*args)


@pytest.mark.parametrize("member, what", [
    ("presolve", "presolving a nonlinear problem"),
    ("scaling", "scaling a nonlinear problem"),
    ("updatelinearization", "keeping a linearization between solves"),
    ("fixpenalties", "fixing the penalty columns of the linearization"),
])
def test_what_is_not_supported_yet_says_so(member, what):
    p, xs, c = formula_problem()
    fn = "ZRNL" + member
    with pytest.raises(zx.SolverError, match=f"^{fn}: {what} is not supported yet$"):
        getattr(p, member)()
