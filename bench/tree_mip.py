"""The library's own branch-and-bound against the engine's MIP on the same
models: nodes, seconds and the optimum of each.

    PYTHONPATH=build/<dir>/python:python .venv/bin/python -m bench.tree_mip [--timelimit 60] [--markdown]

Run by hand; not part of the tests.  The own search runs with the control
treesearch = 1 (as it does when node callbacks are registered), the engine's
MIP with treesearch = -1.  The models are generated from fixed seeds:
multi-dimensional knapsacks, weighted set covers, capacitated facility
location, general-integer programs and market-split feasibility problems.
"""

import argparse
import random
import time

import zarnex


def dot(a, x):
    return zarnex.Sum(c * v for c, v in zip(a, x))


def knapsack(n, m, seed):
    r = random.Random(seed)
    x = [zarnex.var(vartype=zarnex.binary) for _ in range(n)]
    p = zarnex.problem(name=f"knapsack{n}x{m}", sense=zarnex.maximize)
    p.addVariable(x)
    for _ in range(m):
        w = [r.randint(5, 40) for _ in range(n)]
        p.addConstraint(dot(w, x) <= sum(w) // 3)
    p.setObjective(dot([r.randint(10, 60) for _ in range(n)], x))
    return p


def set_cover(n, elems, seed):
    r = random.Random(seed)
    x = [zarnex.var(vartype=zarnex.binary) for _ in range(n)]
    p = zarnex.problem(name=f"setcover{n}x{elems}")
    p.addVariable(x)
    members = [set(r.sample(range(elems), r.randint(2, 6))) for _ in range(n)]
    for e in range(elems):
        cover = [x[j] for j in range(n) if e in members[j]] or [x[r.randrange(n)]]
        p.addConstraint(zarnex.Sum(cover) >= 1)
    p.setObjective(dot([r.randint(1, 9) for _ in range(n)], x))
    return p


def facility(nf, nc, seed):
    r = random.Random(seed)
    y = [zarnex.var(vartype=zarnex.binary) for _ in range(nf)]
    x = [[zarnex.var(ub=1) for _ in range(nc)] for _ in range(nf)]
    p = zarnex.problem(name=f"facility{nf}x{nc}")
    p.addVariable(y, x)
    demand = [r.randint(5, 20) for _ in range(nc)]
    for c in range(nc):
        p.addConstraint(zarnex.Sum(x[f][c] for f in range(nf)) == 1)
    for f in range(nf):
        p.addConstraint(zarnex.Sum(demand[c] * x[f][c] for c in range(nc)) <= r.randint(40, 80) * y[f])
    p.setObjective(zarnex.Sum(r.randint(30, 90) * y[f] for f in range(nf))
                   + zarnex.Sum(r.randint(1, 20) * x[f][c] for f in range(nf) for c in range(nc)))
    return p


def integers(n, m, seed):
    r = random.Random(seed)
    x = [zarnex.var(vartype=zarnex.integer, ub=r.randint(3, 12)) for _ in range(n)]
    p = zarnex.problem(name=f"integers{n}x{m}", sense=zarnex.maximize)
    p.addVariable(x)
    for _ in range(m):
        p.addConstraint(dot([r.randint(-3, 12) for _ in range(n)], x) <= r.randint(30, 90))
    p.setObjective(dot([r.randint(1, 20) for _ in range(n)], x))
    return p


def market_split(m, n, seed):
    r = random.Random(seed)
    x = [zarnex.var(vartype=zarnex.binary) for _ in range(n)]
    s = [[zarnex.var(), zarnex.var()] for _ in range(m)]
    p = zarnex.problem(name=f"marketsplit{m}x{n}")
    p.addVariable(x, s)
    for i in range(m):
        a = [r.randint(0, 99) for _ in range(n)]
        p.addConstraint(dot(a, x) + s[i][0] - s[i][1] == sum(a) // 2)
    p.setObjective(zarnex.Sum(v for pair in s for v in pair))
    return p


MODELS = [
    lambda: knapsack(30, 3, 1), lambda: knapsack(50, 5, 2), lambda: set_cover(40, 60, 3),
    lambda: set_cover(80, 120, 4), lambda: facility(8, 20, 5), lambda: facility(12, 30, 6),
    lambda: integers(20, 10, 7), lambda: integers(30, 15, 8), lambda: market_split(3, 24, 9),
    lambda: knapsack(100, 10, 10), lambda: facility(20, 40, 11), lambda: integers(50, 25, 12),
]


def run(build, tree, timelimit):
    p = build()
    p.setControl("output", 0)
    p.setControl("timelimit", timelimit)
    p.setControl("treesearch", tree)
    t = time.perf_counter()
    p.optimize()
    secs = time.perf_counter() - t
    a = p.attributes
    return p.name(), a.mipstatus, a.mipobjval, a.nodes, secs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--timelimit", type=float, default=60.0)
    ap.add_argument("--markdown", action="store_true")
    args = ap.parse_args()
    rows = []
    for build in MODELS:
        name, st1, obj1, n1, t1 = run(build, 1, args.timelimit)
        _, st2, obj2, n2, t2 = run(build, -1, args.timelimit)
        rows.append((name, obj1, obj2, st1, st2, n1, n2, t1, t2))
    head = ("model", "own optimum", "engine optimum", "own st", "eng st",
            "own nodes", "engine nodes", "own s", "engine s")
    if args.markdown:
        print("| " + " | ".join(head) + " |")
        print("|" + "---|" * len(head))
        for r in rows:
            print(f"| {r[0]} | {r[1]:.6g} | {r[2]:.6g} | {r[3]} | {r[4]} | {r[5]} | {r[6]} | {r[7]:.2f} | {r[8]:.2f} |")
    else:
        print("%-18s %14s %14s %6s %6s %12s %12s %8s %8s" % head)
        for r in rows:
            print("%-18s %14.6g %14.6g %6d %6d %12d %12d %8.2f %8.2f" % r)


if __name__ == "__main__":
    main()
