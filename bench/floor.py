"""The floor under lqcp: the same Python expression code as
bench/models/lqcp_zarnex.py, evaluated on plain floats instead of variables,
against zarnex building the model itself.  What zarnex takes beyond the
floor is the price of its modelling objects and of handing the model over.

    PYTHONPATH=build/<dir>/python:python .venv/bin/python -m bench.floor [--n 500] [--repeats 3]

Run by hand; not part of the tests.  zarnex runs in fresh processes
(bench/child.py, as in `python -m bench`); the floor runs in this one.
Times are medians of the repeats.
"""

import argparse
import gc
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from bench.models import _data

ROOT = Path(__file__).resolve().parent.parent


def floor(n):
    """lqcp_zarnex.build(n) line by line, with floats for the variables and
    lists for the problem."""
    d = _data.lqcp(n)
    ct, cx, tdx, yt, wy, wu = d["c_t"], d["c_x"], d["two_dx"], d["yt"], d["wy"], d["wu"]
    y = [[float((i * 31 + j) % 7) / 7 for j in range(n + 1)] for i in range(n + 1)]
    u = [float(i % 5) / 5 for i in range(n + 1)]
    variables, rows = [], []
    variables.extend((y, u[1:]))
    rows.extend(
        ct * (y[i + 1][j] - y[i][j])
        == cx * (y[i][j - 1] - 2 * y[i][j] + y[i][j + 1] + y[i + 1][j - 1] - 2 * y[i + 1][j] + y[i + 1][j + 1])
        for i in range(n)
        for j in range(1, n)
    )
    rows.extend(y[i][2] - 4 * y[i][1] + 3 * y[i][0] == 0 for i in range(1, n + 1))
    rows.extend(y[i][n - 2] - 4 * y[i][n - 1] + 3 * y[i][n] == tdx * (u[i] - y[i][n]) for i in range(1, n + 1))
    yn = y[n]
    objective = sum(wy[j] * (yn[j] - yt[j]) * (yn[j] - yt[j]) for j in range(n + 1)) + sum(
        wu[i] * u[i] * u[i] for i in range(1, n + 1)
    )
    return variables, rows, objective


def time_floor(n, repeats):
    _data.prepare("lqcp", n)
    times = []
    for _ in range(repeats):
        gc.collect()
        t0 = time.perf_counter()
        result = floor(n)
        times.append(time.perf_counter() - t0)
        del result
    return statistics.median(times)


def time_zarnex(n, repeats):
    """Medians of (Python-side build, build and hand-off) over fresh processes."""
    builds, totals = [], []
    for _ in range(repeats):
        fd, out = tempfile.mkstemp(suffix=".json")
        os.close(fd)
        try:
            subprocess.run([sys.executable, "-m", "bench.child", "lqcp", "zarnex", str(n), "build", out],
                           cwd=ROOT, check=True)
            with open(out) as f:
                r = json.load(f)
        finally:
            os.unlink(out)
        builds.append(r["build"])
        totals.append(r["total"])
    return statistics.median(builds), statistics.median(totals)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--n", type=int, default=500)
    ap.add_argument("--repeats", type=int, default=3)
    args = ap.parse_args()
    t_floor = time_floor(args.n, args.repeats)
    t_build, t_total = time_zarnex(args.n, args.repeats)
    print(f"lqcp-{args.n} floor (the expression code on floats): {t_floor:.3f} s")
    print(f"zarnex, Python-side build:                 {t_build:.3f} s  {t_build / t_floor:.1f}x the floor")
    print(f"zarnex, build and hand-off to the engine:  {t_total:.3f} s  {t_total / t_floor:.1f}x the floor")


if __name__ == "__main__":
    main()
