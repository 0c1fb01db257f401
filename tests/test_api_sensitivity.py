"""Sensitivity analysis members: the textbook LP's published ranges, ranges
checked by re-solving with the data moved inside and beyond them, row dual
ranges at a degenerate vertex, and bad calls."""
import pytest

import zarnex
from conftest import textbook_lp

INF = 1e20


def test_objsa_and_rhssa_give_the_published_ranges(textbook):
    p, x, y, c1, c2, c3 = textbook
    p.solve()
    lo, hi = [], []
    assert p.objsa([x, y], lo, hi) is None
    assert lo == pytest.approx([0.0, 2.0]) and hi == pytest.approx([7.5, INF])
    p.rhssa([c1, c2, c3], lo, hi)
    assert lo == pytest.approx([2.0, 6.0, 12.0]) and hi == pytest.approx([INF, 18.0, 24.0])


def resolved(move):
    """The textbook LP's optimum after move(p, x, y, c1, c2, c3)."""
    p, *objs = textbook_lp()
    move(p, *objs)
    p.solve()
    return p.attributes.lpobjval


@pytest.mark.parametrize("row, dual", [(1, 1.5), (2, 1.0)])
def test_the_objective_is_linear_in_a_rhs_exactly_within_its_range(row, dual):
    p, x, y, *rows = textbook_lp()
    p.solve()
    lo, hi = [], []
    p.rhssa([rows[row]], lo, hi)
    rhs = [4.0, 12.0, 18.0][row]
    for b, inside in [(lo[0] + 0.5, True), (hi[0] - 0.5, True), (lo[0] - 0.5, False), (hi[0] + 0.5, False)]:
        obj = resolved(lambda p, *objs: p.chgrhs([objs[2 + row]], [b]))
        assert (abs(obj - (36.0 + dual * (b - rhs))) < 1e-7) == inside, b


@pytest.mark.parametrize("col, value", [(0, 2.0), (1, 6.0)])
def test_the_solution_stays_while_a_cost_moves_within_its_range(col, value):
    p, x, y, *_ = textbook_lp()
    p.solve()
    lo, hi = [], []
    p.objsa([[x, y][col]], lo, hi)
    cases = [(lo[0] + 0.1, True), (min(hi[0], 50.0) - 0.1, True), (lo[0] - 0.1, False)]
    if hi[0] < INF:
        cases.append((hi[0] + 0.1, False))
    for c, stays in cases:
        q, *objs = textbook_lp()
        q.chgobj([objs[col]], [c])
        q.solve()
        assert (abs(q.getSolution(objs[col]) - value) < 1e-9) == stays, c


def test_bndsa_of_a_basic_and_a_nonbasic_column(textbook):
    p, x, y, c1, c2, c3 = textbook
    z = zarnex.var(name="z")
    p.addVariable(z)
    p.chgcoef(c3, z, 4.0)
    p.chgobj([z], [1.0])
    p.solve()
    lbl, lbu, ubl, ubu = [], [], [], []
    p.bndsa([x, z], lbl, lbu, ubl, ubu)
    # x basic at 2; z at its lower bound 0 with reduced cost -3: raising it
    # drives x to 0 at 1.5.
    assert lbl == pytest.approx([-INF, -1.5]) and lbu == pytest.approx([2.0, 1.5])
    assert ubl == pytest.approx([2.0, 0.0]) and ubu == pytest.approx([INF, INF])
    lower = []
    p.bndsa([z], lower, None, None, None)
    assert lower == pytest.approx([-1.5])


def test_row_dual_ranges_at_a_degenerate_vertex():
    """max x + y, x <= 1, y <= 1, x + y <= 2: every row's dual runs 0..1."""
    p = zarnex.problem()
    p.setOutputEnabled(False)
    x, y = zarnex.var(), zarnex.var()
    p.addVariable(x, y)
    rows = [zarnex.constraint(x <= 1), zarnex.constraint(y <= 1), zarnex.constraint(x + y <= 2)]
    p.addConstraint(*rows)
    p.setObjective(x + y, sense=zarnex.maximize)
    p.solve()
    lo, hi = [], []
    p.estimaterowdualranges(rows, 50, lo, hi)
    assert lo == pytest.approx([0.0] * 3, abs=1e-9) and hi == pytest.approx([1.0] * 3)


NO_BASIS = ("needs the basis of an LP solve: the problem has not been solved as an LP by the simplex method or "
            "with crossover, or it has changed since")


@pytest.mark.parametrize("call, message", [
    (lambda p, x, y, c1: p.objsa([x], [], []), "ZRNXobjsa " + NO_BASIS),
    (lambda p, x, y, c1: p.rhssa([c1], [], []), "ZRNXrhssa " + NO_BASIS),
    (lambda p, x, y, c1: p.bndsa([x], [], [], [], []), "ZRNXbndsa " + NO_BASIS),
    (lambda p, x, y, c1: p.estimaterowdualranges([c1], 5, [], []), "ZRNXestimaterowdualranges " + NO_BASIS),
])
def test_calls_without_an_optimal_basis_fail(call, message):
    p, x, y, c1, *_ = textbook_lp()
    with pytest.raises(zarnex.SolverError) as e:
        call(p, x, y, c1)
    assert str(e.value) == message
    p.solve()
    call(p, x, y, c1)
    p.chgrhs([c1], [5.0])  # the basis belongs to the problem before the change
    with pytest.raises(zarnex.SolverError, match="^" + message):
        call(p, x, y, c1)


@pytest.mark.parametrize("args, exc, message", [
    (((0, 1), [], []), zarnex.InterfaceError, 'Parameter "colind" of problem.bndsa must be a list'),
    (([], [], []), zarnex.InterfaceError, 'Parameter "colind" is an empty list'),
    (([0], 5, []), zarnex.InterfaceError,
     'Parameters "lblower", "lbupper", etc. of problem.bndsa must be a None or a list, possibly empty'),
    (([7], [], []), zarnex.SolverError, "The column index 7 is out of range: the problem has 2 columns"),
])
def test_bndsa_bad_calls(textbook, args, exc, message):
    p = textbook[0]
    p.solve()
    with pytest.raises(exc) as e:
        p.bndsa(*args)
    assert str(e.value) == message


def test_objsa_bad_calls(textbook):
    p, x, y, c1, *_ = textbook
    p.solve()
    with pytest.raises(zarnex.InterfaceError, match="^Must provide arguments colind, lower, upper$"):
        p.objsa([x], None, None)
    with pytest.raises(zarnex.ModelError, match="^Unexpected argument to conv_arr2obj$"):
        p.objsa([x], (), [])
    with pytest.raises(zarnex.SolverError, match="^The row index -1 is out of range: the problem has 3 rows$"):
        p.rhssa(["nosuchrow"], [], [])
