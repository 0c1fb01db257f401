"""Times of the methods for convex QPs on lqcp-N (bench/README.md states the
model), each size and method in a fresh process.

    PYTHONPATH=build/<dir>/python:python .venv/bin/python -m bench.qp_sizes [--sizes 20,50,100,200]
        [--methods auto,activeset,hipo,ipopt] [--timeout 60] [--markdown]

Each cell: wall-clock seconds of solve() (build excluded) / CPU seconds of
the process over the same span (all threads; steadier than wall-clock time
on a shared machine), and the method that gave the answer when the chosen
one handed over; the objectives follow the table.  Methods are the values of the qpalgorithm control;
a method that made no progress hands over to the next, and the log names
which one finished.  The active set gets --timeout as its time limit.
"""

import argparse
import contextlib
import io
import json
import resource
import subprocess
import sys
import time

METHODS = {"auto": 0, "activeset": 1, "hipo": 2, "ipopt": 3}


def child(n, method, timeout):
    import zarnex as zx
    from zarnex.enums import SolStatus

    from bench.models import lqcp_zarnex

    p = lqcp_zarnex.build(n)
    p.setControl("qpalgorithm", METHODS[method])
    p.setControl("timelimit", float(timeout))
    log = io.StringIO()
    with contextlib.redirect_stdout(log):
        cpu0 = resource.getrusage(resource.RUSAGE_SELF)
        started = time.perf_counter()
        p.solve()
        elapsed = time.perf_counter() - started
        cpu1 = resource.getrusage(resource.RUSAGE_SELF)
    cpu = (cpu1.ru_utime - cpu0.ru_utime) + (cpu1.ru_stime - cpu0.ru_stime)
    lines = log.getvalue().splitlines()
    finished = "-"
    for line in lines:
        if line.startswith("The ") and "runs instead" in line:
            finished = line.split("; the ")[1].split(" runs instead")[0]
    optimal = p.attributes.solstatus == SolStatus.OPTIMAL
    print(
        json.dumps(
            {
                "time": elapsed,
                "cpu": cpu,
                "optimal": bool(optimal),
                "objective": p.attributes.objval if optimal else None,
                "handover": finished,
                "barrieriters": p.attributes.barrieriters,
            }
        )
    )


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sizes", default="20,50,100,200")
    ap.add_argument("--methods", default="auto,activeset,hipo,ipopt")
    ap.add_argument("--timeout", type=float, default=60.0)
    ap.add_argument("--markdown", action="store_true")
    ap.add_argument("--child", nargs=3)
    a = ap.parse_args()
    if a.child:
        child(int(a.child[0]), a.child[1], float(a.child[2]))
        return
    sizes = [int(s) for s in a.sizes.split(",")]
    methods = a.methods.split(",")
    rows = []
    for n in sizes:
        cells = []
        for m in methods:
            proc = subprocess.run(
                [sys.executable, "-m", "bench.qp_sizes", "--child", str(n), m, str(a.timeout)],
                capture_output=True,
                text=True,
                timeout=a.timeout * 3 + 120,
            )
            try:
                r = json.loads(proc.stdout.strip().splitlines()[-1])
            except (IndexError, ValueError):
                r = {"time": None, "optimal": False, "objective": None, "handover": proc.stderr[-200:]}
            cells.append(r)
            print(n, m, r, file=sys.stderr, flush=True)
        rows.append((n, cells))
    if a.markdown:
        print("| N | columns | " + " | ".join(methods) + " |")
        print("|---|---|" + "---|" * len(methods))
        for n, cells in rows:
            out = []
            for r in cells:
                if r["time"] is None:
                    out.append("failed")
                elif not r["optimal"]:
                    out.append(f"not optimal ({r['time']:.2f} s)")
                else:
                    extra = f" (then {r['handover']})" if r["handover"] != "-" else ""
                    out.append(f"{r['time']:.3f} / {r.get('cpu', float('nan')):.3f}{extra}")
            print(f"| {n} | {(n + 1) ** 2 + n} | " + " | ".join(out) + " |")
        print()
        print("Objectives: " + "; ".join(
            f"N={n}: " + ", ".join(f"{m} {r['objective']:.10g}" for m, r in zip(methods, cells) if r["objective"] is not None)
            for n, cells in rows))


if __name__ == "__main__":
    main()
