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


def random_lp(seed):
    import random
    rnd = random.Random(seed)
    p = zarnex.problem()
    p.setOutputEnabled(False)
    xs = [zarnex.var(lb=-rnd.choice([0, 5]), ub=rnd.choice([3, 10, zarnex.infinity])) for _ in range(6)]
    p.addVariable(*xs)
    for _ in range(5):
        p.addConstraint(sum(rnd.choice([1, 2, -1, 3]) * x for x in xs) <= rnd.uniform(1, 20))
    costs = [round(rnd.uniform(-5, 5), 2) for _ in xs]
    p.setObjective(sum(c * x for c, x in zip(costs, xs)), sense=rnd.choice([zarnex.minimize, zarnex.maximize]))
    return p, xs, costs


@pytest.mark.parametrize("seed", [1, 2, 3])
def test_ranges_of_random_lps_hold_when_re_solved(seed):
    """Halfway to each finite end of a range the old basis is still optimal:
    for a cost, the old solution's objective is the new optimum; for a
    right-hand side or a bound, the optimum moves by the dual or reduced cost."""
    p, xs, costs = random_lp(seed)
    p.solve()
    assert p.attributes.lpstatus == 1
    sol, duals, djs = [], [], []
    p.getlpsol(sol, None, duals, djs)
    obj0 = p.attributes.lpobjval
    rows = p.getConstraint()
    clo, chi, rlo, rhi = [], [], [], []
    p.objsa(xs, clo, chi)
    p.rhssa(rows, rlo, rhi)
    rhs, lbs, ubs, lbl, lbu, ubl, ubu = [], [], [], [], [], [], []
    p.getrhs(rhs, 0, len(rows) - 1)
    p.getlb(lbs)
    p.getub(ubs)
    p.bndsa(xs, lbl, lbu, ubl, ubu)

    def optimum(change, undo):
        change()
        p.solve()
        value = p.attributes.lpobjval
        undo()
        return value

    def halfway(cur, end):
        return cur + 0.5 * (end - cur)

    for j, x in enumerate(xs):
        for end in (clo[j], chi[j]):
            if abs(end) < 1e20:
                t = halfway(costs[j], end)
                new = optimum(lambda: p.chgobj([x], [t]), lambda: p.chgobj([x], [costs[j]]))
                assert new == pytest.approx(obj0 + (t - costs[j]) * sol[j], abs=1e-7)
        for which, ends, cur in (("L", (lbl[j], lbu[j]), lbs[j]), ("U", (ubl[j], ubu[j]), ubs[j])):
            slope = djs[j] if abs(sol[j] - cur) < 1e-9 else 0.0
            for end in ends:
                if abs(end) < 1e20 and abs(cur) < 1e20:
                    t = halfway(cur, end)
                    new = optimum(lambda: p.chgbounds([x], [which], [t]), lambda: p.chgbounds([x], [which], [cur]))
                    assert new == pytest.approx(obj0 + slope * (t - cur), abs=1e-7)
    for i, row in enumerate(rows):
        for end in (rlo[i], rhi[i]):
            if abs(end) < 1e20:
                t = halfway(rhs[i], end)
                new = optimum(lambda: p.chgrhs([row], [t]), lambda: p.chgrhs([row], [rhs[i]]))
                assert new == pytest.approx(obj0 + duals[i] * (t - rhs[i]), abs=1e-7)
