"""Time the array paths of zarnex: vars(), Dot, and a transport model built
in matrix form against the same model built element by element (and, when
build/bench-venv has it, against pyoptinterface's matrix-form building).

    PYTHONPATH=build/<dir>/python:python .venv/bin/python bench/arrays_build.py [--repeats 3] [--n 400]

Run by hand; not part of the tests.  Times are the median of the repeats.
"""

import argparse
import gc
import json
import statistics
import subprocess
import sys
import time
from pathlib import Path

import numpy as np

import zarnex

ROOT = Path(__file__).resolve().parent.parent


def median_time(fn, repeats):
    times = []
    for _ in range(repeats):
        gc.collect()
        t0 = time.perf_counter()
        result = fn()
        times.append(time.perf_counter() - t0)
        del result
    return statistics.median(times)


def transport_data(n):
    rng = np.random.default_rng(11)
    cost = rng.uniform(1.0, 10.0, (n, n))
    demand = rng.uniform(1.0, 5.0, n)
    supply = rng.uniform(1.0, 5.0, n)
    supply *= 1.2 * demand.sum() / supply.sum()
    return cost, supply, demand


def transport_matrix(cost, supply, demand):
    n = len(supply)
    p = zarnex.problem()
    x = zarnex.vars(n, n, name="")
    p.addVariable(x)
    ones = np.ones(n)
    p.addConstraint(zarnex.Dot(x, ones) <= supply)
    p.addConstraint(zarnex.Dot(ones, x) >= demand)
    p.setObjective(zarnex.Dot(cost.ravel(), x.ravel()))
    return p


def transport_elements(cost, supply, demand):
    n = len(supply)
    cl, sl, dl = cost.tolist(), supply.tolist(), demand.tolist()
    p = zarnex.problem()
    x = [[zarnex.var() for j in range(n)] for i in range(n)]
    p.addVariable(x)
    p.addConstraint(zarnex.Sum(x[i][j] for j in range(n)) <= sl[i] for i in range(n))
    p.addConstraint(zarnex.Sum(x[i][j] for i in range(n)) >= dl[j] for j in range(n))
    p.setObjective(zarnex.Sum(cl[i][j] * x[i][j] for i in range(n) for j in range(n)))
    return p


def peer_times(n, repeats):
    python = ROOT / "build" / "bench-venv" / "bin" / "python"
    if not python.exists():
        return None
    run = subprocess.run([str(python), str(ROOT / "bench" / "arrays_poi.py"), str(n), str(repeats)],
                         capture_output=True, text=True, timeout=600)
    if run.returncode != 0:
        print(f"pyoptinterface run failed:\n{run.stderr.strip()}", file=sys.stderr)
        return None
    return json.loads(run.stdout)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--repeats", type=int, default=3)
    ap.add_argument("--n", type=int, default=400, help="transport size (n sources, n sinks)")
    args = ap.parse_args()
    r = args.repeats
    rows = []

    rows.append(("vars(1000, 1000, name='')", median_time(lambda: zarnex.vars(1000, 1000, name=""), r)))
    rows.append(("vars(1000, 1000) named", median_time(lambda: zarnex.vars(1000, 1000), r)))

    rng = np.random.default_rng(3)
    x = zarnex.vars(1000, name="")
    dense = rng.uniform(-1, 1, (1000, 1000))
    sparse = np.where(rng.uniform(size=(1000, 1000)) < 0.01, dense, 0.0)
    rows.append(("Dot(A, x) dense 1000x1000", median_time(lambda: zarnex.Dot(dense, x), r)))
    rows.append(("Dot(A, x) 1% nonzero 1000x1000", median_time(lambda: zarnex.Dot(sparse, x), r)))
    rows.append(("A @ x dense 1000x1000", median_time(lambda: dense @ x, r)))
    y = zarnex.vars(300, name="")
    Q = rng.uniform(-1, 1, (300, 300))
    rows.append(("Dot(x, Q, x) n=300", median_time(lambda: zarnex.Dot(y, Q, y), r)))
    rows.append(("x @ Q @ x n=300", median_time(lambda: y @ Q @ y, r)))
    rows.append(("Sum(x[i]*x[j]*Q[i,j]) n=300 (for scale)",
                 median_time(lambda: zarnex.Sum(Q[i, j] * y[i] * y[j] for i in range(300) for j in range(300)), 1)))

    n = args.n
    data = transport_data(n)
    t_matrix = median_time(lambda: transport_matrix(*data), r)
    t_elements = median_time(lambda: transport_elements(*data), r)
    rows.append((f"transport n={n}: zarnex matrix form", t_matrix))
    rows.append((f"transport n={n}: zarnex element by element", t_elements))
    peer = peer_times(n, r)
    if peer is not None:
        rows.append((f"transport n={n}: pyoptinterface matrix form", peer["matrix"]))
        rows.append((f"transport n={n}: pyoptinterface element by element", peer["elements"]))

    width = max(len(label) for label, _ in rows)
    for label, t in rows:
        print(f"{label:<{width}}  {t:9.4f} s")
    print(f"matrix form vs element by element (zarnex): {t_elements / t_matrix:.2f}x faster")
    if peer is not None:
        print(f"zarnex matrix form vs pyoptinterface matrix form: {peer['matrix'] / t_matrix:.2f}x faster")


if __name__ == "__main__":
    main()
