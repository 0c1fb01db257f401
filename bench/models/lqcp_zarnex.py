import zarnex as zx

from . import _data


def build(n):
    d = _data.lqcp(n)
    ct, cx, tdx, yt, wy, wu = d["c_t"], d["c_x"], d["two_dx"], d["yt"], d["wy"], d["wu"]
    y = [[zx.var(lb=0, ub=0 if i == 0 else 1) for j in range(n + 1)] for i in range(n + 1)]
    u = [zx.var(lb=0, ub=1) for i in range(n + 1)]
    p = zx.problem()
    p.addVariable(y, u[1:])
    p.addConstraint(
        ct * (y[i + 1][j] - y[i][j])
        == cx * (y[i][j - 1] - 2 * y[i][j] + y[i][j + 1] + y[i + 1][j - 1] - 2 * y[i + 1][j] + y[i + 1][j + 1])
        for i in range(n)
        for j in range(1, n)
    )
    p.addConstraint(y[i][2] - 4 * y[i][1] + 3 * y[i][0] == 0 for i in range(1, n + 1))
    p.addConstraint(
        y[i][n - 2] - 4 * y[i][n - 1] + 3 * y[i][n] == tdx * (u[i] - y[i][n]) for i in range(1, n + 1)
    )
    yn = y[n]
    p.setObjective(
        zx.Sum(wy[j] * (yn[j] - yt[j]) * (yn[j] - yt[j]) for j in range(n + 1))
        + zx.Sum(wu[i] * u[i] * u[i] for i in range(1, n + 1)),
        sense=zx.minimize,
    )
    return p


def solve(p, timelimit):
    p.setControl("output", 0)
    if timelimit is not None:
        p.setControl("timelimit", float(timelimit))
    p.solve()
    return p.getObjVal() if timelimit is None else None
