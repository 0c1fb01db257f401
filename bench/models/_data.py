"""Data of the benchmark models, made the same way for every package.

The arrays are made (and cached) before the clock starts, so the timings
measure building the model, not drawing random numbers.
"""

import functools

import numpy as np


@functools.lru_cache(maxsize=None)
def lqcp(n):
    """Linear-quadratic control of the heat equation on an n-by-n grid.

    States y[i][j] (time step i = 0..n, space point j = 0..n) in [0, 1],
    controls u[i] (i = 1..n) in [0, 1] at the right end, y[0][j] = 0.
    Crank-Nicolson steps, second-order one-sided boundary conditions, and the
    trapezoidal rule for the objective
        0.5*dx*sum_j w_j (y[n][j] - yt_j)^2 + 0.5*a*dt*sum_i v_i u_i^2.
    """
    dx = 1.0 / n
    dt = 1.58 / n
    a = 0.001
    yt = [0.5 * (1.0 - (j * dx) ** 2) for j in range(n + 1)]
    # trapezoidal weights
    wy = [0.25 * dx * (1.0 if j in (0, n) else 2.0) for j in range(n + 1)]
    wu = [0.25 * a * dt * (1.0 if i == n else 2.0) for i in range(n + 1)]
    wu[0] = 0.0
    return {
        "n": n,
        "dx": dx,
        "c_t": 1.0 / dt,  # (y[i+1][j] - y[i][j]) * c_t
        "c_x": 0.5 / (dx * dx),  # equals c_x * (sum of the two second differences)
        "two_dx": 2.0 * dx,
        "yt": yt,
        "wy": wy,
        "wu": wu,
    }


def lqcp_objective_constant(d):
    return sum(w * t * t for w, t in zip(d["wy"], d["yt"]))


@functools.lru_cache(maxsize=None)
def pmedian(n):
    """p-median: n customers, m = max(2, n // 10) candidate sites, p = max(1, m // 5).

    Points uniform in the unit square; cost d[i][j] is the distance from
    customer i to site j.  Assignment variables: n * m.
    """
    rng = np.random.default_rng(7)
    m = max(2, n // 10)
    p = max(1, m // 5)
    cust = rng.random((n, 2))
    site = rng.random((m, 2))
    dist = np.sqrt(((cust[:, None, :] - site[None, :, :]) ** 2).sum(axis=2))
    return {"n": n, "m": m, "p": p, "d": dist, "dl": dist.tolist()}


@functools.lru_cache(maxsize=None)
def transport(n):
    """Transport: n sources, n sinks, dense cost matrix; supply covers demand."""
    rng = np.random.default_rng(11)
    cost = rng.uniform(1.0, 10.0, (n, n))
    demand = rng.uniform(1.0, 5.0, n)
    supply = rng.uniform(1.0, 5.0, n)
    supply *= 1.2 * demand.sum() / supply.sum()
    return {
        "n": n,
        "cost": cost,
        "supply": supply,
        "demand": demand,
        "costl": cost.tolist(),
        "supplyl": supply.tolist(),
        "demandl": demand.tolist(),
    }


def nqueens(n):
    """n-queens: x[i][j] binary; one queen in each row and column, at most one
    on each diagonal; maximise the number of queens (n).

    Diagonals are listed as lists of (i, j) cells with at least two cells."""
    return {"n": n, "diagonals": _diagonals(n)}


@functools.lru_cache(maxsize=None)
def _diagonals(n):
    diags = []
    for k in range(-(n - 2), n - 1):  # i - j = k
        diags.append([(i, i - k) for i in range(max(0, k), min(n, n + k))])
    for k in range(1, 2 * n - 2):  # i + j = k
        diags.append([(i, k - i) for i in range(max(0, k - n + 1), min(n, k + 1))])
    return diags


def prepare(model, n):
    """Make the data of one model before the clock starts."""
    {"lqcp": lqcp, "nqueens": nqueens, "pmedian": pmedian, "transport": transport}[model](n)
