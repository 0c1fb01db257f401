import pytest

import zarnex


@pytest.fixture
def stopped_library():
    """Leaves the test with the solver library stopped, as after import."""
    while zarnex.free():
        pass
    yield
    while zarnex.free():
        pass


def textbook_lp():
    """max 3x + 5y  s.t.  c1: x <= 4, c2: 2y <= 12, c3: 3x + 2y <= 18; the
    optimum is (2, 6) with objective 36 and duals (0, 1.5, 1)."""
    p = zarnex.problem(name="textbook")
    p.setOutputEnabled(False)
    x = zarnex.var(name="x")
    y = zarnex.var(name="y")
    p.addVariable(x, y)
    c1 = zarnex.constraint(x <= 4, name="c1")
    c2 = zarnex.constraint(2 * y <= 12, name="c2")
    c3 = zarnex.constraint(3 * x + 2 * y <= 18, name="c3")
    p.addConstraint(c1, c2, c3)
    p.setObjective(3 * x + 5 * y, sense=zarnex.maximize)
    return p, x, y, c1, c2, c3


@pytest.fixture
def textbook():
    return textbook_lp()


def market_split(rows=5, cols=40, seed=12345, name="market"):
    """A market-split MIP: equality rows with random weights over binaries plus
    slack columns; branch and bound needs minutes to prove its optimum."""
    a = []
    for _ in range(rows * cols):
        seed = (seed * 1103515245 + 12345) % 2**31
        a.append(seed % 100)
    x = [zarnex.var(vartype=zarnex.binary) for _ in range(cols)]
    up, down = [zarnex.var() for _ in range(rows)], [zarnex.var() for _ in range(rows)]
    p = zarnex.problem(name=name)
    p.setOutputEnabled(False)
    p.addVariable(x, up, down)
    for i in range(rows):
        r = a[i * cols:(i + 1) * cols]
        p.addConstraint(zarnex.Sum(r[j] * x[j] for j in range(cols)) + up[i] - down[i] == sum(r) // 2)
    p.setObjective(zarnex.Sum(up) + zarnex.Sum(down))
    return p
