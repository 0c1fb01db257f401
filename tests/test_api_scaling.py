"""scale and loadsecurevecs: a badly scaled LP solved with scale exponents
gives the optimum and values of the unscaled solve, in the problem's units;
secured rows and columns are checked and a secured free row gets its
activity."""
import pytest

import zarnex


def badly_scaled():
    """max 3x + 5e-5 v with x <= 4, 2e-5 v <= 12, 3e6 x + 20 v <= 1.8e7: the
    textbook LP with its last row times 1e6 and y = 1e-5 v.  Optimum x = 2,
    v = 6e5, objective 36."""
    p = zarnex.problem(name="bad")
    p.setOutputEnabled(False)
    x = zarnex.var(name="x")
    v = zarnex.var(name="v")
    p.addVariable(x, v)
    rows = [zarnex.constraint(x <= 4, name="c1"), zarnex.constraint(2e-5 * v <= 12, name="c2"),
            zarnex.constraint(3e6 * x + 20 * v <= 1.8e7, name="c3")]
    p.addConstraint(*rows)
    p.setObjective(3 * x + 5e-5 * v, sense=zarnex.maximize)
    return p, x, v, rows


def lpsol(p):
    x, slack, duals, djs = [], [], [], []
    p.getlpsol(x, slack, duals, djs)
    return x, slack, duals, djs


@pytest.mark.parametrize("rowscale, colscale", [
    ([0, 16, -20], [0, 17]),
    (None, [-3, 17]),
    ([2, 16, -20], None),
])
def test_scaled_solve_gives_the_unscaled_optimum_and_values(rowscale, colscale):
    p, x, v, rows = badly_scaled()
    p.lpoptimize()
    plain = lpsol(p)
    q, *_ = badly_scaled()
    q.scale(rowscale, colscale)
    q.lpoptimize()
    assert q.attributes.lpobjval == pytest.approx(36.0, rel=1e-12)
    scaled = lpsol(q)
    assert scaled[0] == pytest.approx([2.0, 6e5], rel=1e-9)
    for got, want in zip(scaled, plain):
        assert got == pytest.approx(want, rel=1e-9, abs=1e-12)
    # Legacy keywords; all zeros remove the scaling again.
    q.scale(mrscal=[0, 0, 0], mcscal=[0, 0])
    q.lpoptimize()
    assert lpsol(q)[0] == pytest.approx([2.0, 6e5], rel=1e-9)


@pytest.mark.parametrize("args, exc, message", [
    (([0, 65, 0], None), zarnex.SolverError, "The scale exponent 65 of row 1 is outside -64..64"),
    (([0, 0], None), zarnex.InterfaceError, None),
    ((None, [1, 2, 3]), zarnex.InterfaceError, None),
])
def test_scale_refuses_bad_exponents(args, exc, message):
    p, *_ = badly_scaled()
    with pytest.raises(exc) as err:
        p.scale(*args)
    if message:
        assert str(err.value) == message
    p.lpoptimize()
    assert p.attributes.lpobjval == pytest.approx(36.0)


def test_a_secured_free_row_gets_its_activity():
    p, x, v, rows = badly_scaled()
    p.addrows(["N"], [0.0], [0, 2], [x, v], [1.0, 1.0], None, ["total"])
    total = p.getConstraint(3)
    p.loadsecurevecs([total, rows[1]], [v])
    p.loadsecurevecs(mrow=[total], mcol=[x, 1])
    p.lpoptimize()
    sol, slack, _, _ = lpsol(p)
    assert sol == pytest.approx([2.0, 6e5], rel=1e-9)
    assert slack[3] == pytest.approx(-(2.0 + 6e5), rel=1e-12)
    p.delConstraint(rows[0])
    p.lpoptimize()
    assert p.attributes.lpobjval == pytest.approx(36.0)


def test_loadsecurevecs_checks_its_indices():
    p, x, v, rows = badly_scaled()
    with pytest.raises((zarnex.InterfaceError, zarnex.SolverError, ValueError)):
        p.loadsecurevecs([rows[0], 7], [])
    with pytest.raises((zarnex.InterfaceError, zarnex.SolverError, ValueError)):
        p.loadsecurevecs([], [x, 2])
    p.lpoptimize()
    assert p.attributes.lpobjval == pytest.approx(36.0)


def test_a_mip_start_is_scaled_with_its_columns(capsys):
    # The knapsack of the addmipsol test with a continuous z <= 2000 worth
    # 0.001 each: optimum 149 + 2 = 151.  z is scaled by 2**10, the row by 2**-3.
    p = zarnex.problem()
    xs = [zarnex.var(vartype=zarnex.integer, ub=10, name=f"x{i}") for i in range(6)]
    z = zarnex.var(name="z", ub=1e4)
    p.addVariable(*xs, z)
    w, v = [7, 9, 11, 13, 17, 19], [10, 13, 17, 19, 25, 29]
    p.addConstraint(zarnex.Sum(w[i] * xs[i] for i in range(6)) <= 97, z <= 2000)
    p.setObjective(zarnex.Sum(v[i] * xs[i] for i in range(6)) + 0.001 * z, sense=zarnex.maximize)
    p.scale([0, -3], [0] * 6 + [10])
    p.solve()
    best = []
    p.getmipsol(best)
    assert p.attributes.mipobjval == pytest.approx(151.0)
    assert best[6] == pytest.approx(2000.0)
    capsys.readouterr()
    p.addmipsol(best, [*xs, z], "optimum")
    p.solve()
    assert "MIP start solution is feasible, objective value is 151" in capsys.readouterr().out
