"""Run the benchmarks: python -m bench [options]  (see bench/README.md).

Every model is run with every package in a fresh process, a few times; the
table shows the median seconds, the ratio to zarnex and the peak resident
memory of the process.  zarnex runs with this interpreter; the peer
packages run in their own virtual environment (build/bench-venv), made and
filled here with pip the first time.
"""

import argparse
import json
import os
import platform
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
MODELS = ["lqcp", "nqueens", "pmedian", "transport"]
PEERS = ["pyoptinterface", "highspy", "pyscipopt", "mip", "gurobipy", "pyomo"]
PACKAGES = ["zarnex"] + PEERS
# What pip installs for each peer; pyoptinterface finds HiGHS through highsbox.
PIP_NAMES = {
    "pyoptinterface": ["pyoptinterface", "highsbox", "scipy"],  # scipy: bench/arrays_poi.py
    "highspy": ["highspy"],
    "pyscipopt": ["pyscipopt"],
    "mip": ["mip"],
    "gurobipy": ["gurobipy"],
    "pyomo": ["pyomo", "highspy"],
}
# Sizes that finish the whole run in about a quarter of an hour on 2 cores.
DEFAULT_SIZES = {
    "lqcp": [50, 100, 200, 500],
    "nqueens": [100, 200, 400],
    "pmedian": [100, 300, 1000],
    "transport": [100, 200, 400],
}
# The sizes of the issue (build timing of the largest ones takes minutes
# per package with the slower peers).
FULL_SIZES = {
    "lqcp": [200, 500, 1000],
    "nqueens": [100, 200, 400],
    "pmedian": [100, 300, 1000],
    "transport": [200, 500, 1000],
}
# Sizes timed to optimality.  The engine behind zarnex, pyoptinterface,
# highspy and pyomo does not finish lqcp within a minute even at n = 20, so
# lqcp is timed on build only unless asked for.
DEFAULT_SOLVE_SIZES = {
    "lqcp": [],
    "nqueens": [20, 50],
    "pmedian": [100, 300],
    "transport": [100, 200],
}


def parse_sizes(items, base):
    sizes = {k: list(v) for k, v in base.items()}
    for item in items or []:
        name, _, values = item.partition("=")
        if name not in MODELS:
            sys.exit(f"unknown model {name!r}; models: {', '.join(MODELS)}")
        sizes[name] = [int(v) for v in values.split(",") if v.strip()]
    return sizes


def venv_python(venv):
    return venv / "bin" / "python"


def pip_install(py, names, log):
    cmd = [str(py), "-m", "pip", "install", "-q", *names]
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    log.write(f"$ {' '.join(cmd)}\n{r.stdout}\n")
    return r.returncode == 0


def importable(py, module):
    r = subprocess.run([str(py), "-c", f"import {module}"], capture_output=True, text=True)
    return r.returncode == 0, (r.stderr.strip().splitlines() or [""])[-1]


def install_peers(venv, peers, reinstall):
    """Make the peers' virtual environment; return {peer: None or why it is missing}."""
    py = venv_python(venv)
    status = {}
    venv.parent.mkdir(parents=True, exist_ok=True)
    with open(venv.parent / "bench-install.log", "a") as log:
        if not py.exists():
            print(f"making {venv}", flush=True)
            subprocess.run([sys.executable, "-m", "venv", "--clear", str(venv)], check=True)
            pip_install(py, ["--upgrade", "pip"], log)
        # numpy for the model data; packaging is needed by pyomo's imports
        pip_install(py, ["numpy", "packaging"], log)
        for peer in peers:
            ok, _ = importable(py, peer)
            if ok and not reinstall:
                status[peer] = None
                continue
            print(f"installing {peer} ...", flush=True)
            pip_install(py, PIP_NAMES[peer], log)
            ok, why = importable(py, peer)
            status[peer] = None if ok else (why or "pip install failed")
    return status


def run_once(py, model, package, n, mode, timeout, env):
    """Run one model once in a fresh process: (result dict or None, error, max RSS in KiB)."""
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as tmp:
        outfile = tmp.name
    os.unlink(outfile)
    errfile = tempfile.TemporaryFile(mode="w+")
    proc = subprocess.Popen(
        [str(py), "-m", "bench.child", model, package, str(n), mode, outfile],
        cwd=ROOT,
        env=env,
        stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL,
        stderr=errfile,
        start_new_session=True,
    )
    timed_out = threading.Event()

    def kill():
        timed_out.set()
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    timer = threading.Timer(timeout, kill)
    timer.start()
    try:
        # wait4 gives the resource usage of this child alone
        _, status, usage = os.wait4(proc.pid, 0)
    finally:
        timer.cancel()
    proc.returncode = os.waitstatus_to_exitcode(status)
    rss = usage.ru_maxrss
    errfile.seek(0)
    lines = [line for line in errfile.read().splitlines() if line.strip()]
    errfile.close()
    result = None
    if os.path.exists(outfile):
        with open(outfile) as f:
            result = json.load(f)
        os.unlink(outfile)
    if timed_out.is_set():
        return None, "timeout", rss
    if result is None or proc.returncode != 0:
        last = lines[-1] if lines else f"exit code {proc.returncode}"
        if "size-limited license" in last:
            return None, "licence", rss
        return None, last, rss
    return result, None, rss


SHORT_ERR = {"timeout": "t/o", "licence": "lic", "no model": "n/a", "not installed": "-", "skipped": "skip"}


def short(err):
    return SHORT_ERR.get(err, "err")


def run_all(args, sizes, solve_sizes, packages, peer_status, env):
    """Return {(mode, model, n, package): cell dict}."""
    cells = {}
    runs = []
    for model in args.models:
        for mode, table in (("build", sizes), ("solve", solve_sizes)):
            if mode not in args.modes:
                continue
            for n in table.get(model, []):
                runs.append((mode, model, n))
    failed = set()  # (mode, model, package) that failed at a smaller size
    for mode, model, n in runs:
        timeout = args.timeout if mode == "build" else args.solve_timeout
        print(f"{mode:5} {model}-{n}", end="", flush=True)
        for package in packages:
            cell = {"times": [], "pytimes": [], "rss": 0, "obj": None, "err": None}
            cells[(mode, model, n, package)] = cell
            if not (ROOT / "bench" / "models" / f"{model}_{package}.py").exists():
                cell["err"] = "no model"
            elif package != "zarnex" and peer_status.get(package):
                cell["err"] = "not installed"
            elif (mode, model, package) in failed:
                cell["err"] = "skipped"
        for rep in range(args.repeats):
            # the packages take turns within each repetition, so a slow
            # phase of the machine does not fall on one package alone
            for package in packages:
                cell = cells[(mode, model, n, package)]
                if cell["err"]:
                    continue
                py = sys.executable if package == "zarnex" else venv_python(args.venv)
                result, err, rss = run_once(py, model, package, n, mode, timeout, env)
                cell["rss"] = max(cell["rss"], rss)
                if err:
                    cell["err"] = err
                    failed.add((mode, model, package))
                    continue
                cell["times"].append(result["total"])
                cell["pytimes"].append(result["build"])
                cell["obj"] = result["obj"]
            print(".", end="", flush=True)
        print(flush=True)
    return cells


def median(cell):
    return statistics.median(cell["times"]) if cell and cell["times"] else None


def format_tables(cells, args, sizes, solve_sizes, packages, markdown):
    lines = []
    for mode, table, title in (
        ("build", sizes, "build: first variable to the model held by the solver (solve with time limit 0)"),
        ("solve", solve_sizes, "build+solve: to optimality"),
    ):
        rows = [(m, n) for m in args.models for n in table.get(m, []) if (mode, m, n, "zarnex") in cells]
        if not rows:
            continue
        lines.append("")
        lines.append(f"{title}; median of {args.repeats} runs: seconds, ratio to zarnex, peak RSS MiB")
        lines.append("")
        header = ["model"] + packages
        body = []
        notes = []
        for model, n in rows:
            base = median(cells[(mode, model, n, "zarnex")])
            base_obj = cells[(mode, model, n, "zarnex")]["obj"]
            row = [f"{model}-{n}"]
            for package in packages:
                cell = cells[(mode, model, n, package)]
                t = median(cell)
                if t is None:
                    row.append(short(cell["err"]))
                    if cell["err"] not in SHORT_ERR:
                        notes.append(f"{model}-{n} {package}: {cell['err']}")
                    continue
                ratio = f"x{t / base:.2f}" if base else "x?"
                text = f"{t:.3f} {ratio} {cell['rss'] / 1024:.0f}M"
                obj = cell["obj"]
                if mode == "solve" and obj is not None and base_obj is not None:
                    if abs(obj - base_obj) > 1e-5 * max(1.0, abs(base_obj)):
                        text += " !"
                        notes.append(f"{model}-{n} {package}: objective {obj!r}, zarnex {base_obj!r}")
                row.append(text)
            body.append(row)
        if markdown:
            lines.append("| " + " | ".join(header) + " |")
            lines.append("|" + "---|" * len(header))
            lines.extend("| " + " | ".join(r) + " |" for r in body)
        else:
            widths = [max(len(r[k]) for r in [header] + body) for k in range(len(header))]
            for r in [header] + body:
                lines.append("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip())
        for note in notes:
            lines.append(f"  note: {note}")
    return "\n".join(lines)


def machine_line():
    return (
        f"{time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}; {os.cpu_count()} cores "
        f"({len(os.sched_getaffinity(0))} usable), {platform.machine()}, "
        f"Python {platform.python_version()}"
    )


def main():
    ap = argparse.ArgumentParser(prog="python -m bench", description=__doc__.splitlines()[0])
    ap.add_argument("--models", default=",".join(MODELS), help="comma-separated models")
    ap.add_argument("--packages", default=",".join(PACKAGES), help="comma-separated packages")
    ap.add_argument("--sizes", nargs="*", metavar="MODEL=N,N", help="build-timing sizes of a model")
    ap.add_argument("--solve-sizes", nargs="*", metavar="MODEL=N,N", help="build+solve sizes of a model")
    ap.add_argument("--full", action="store_true", help="the large build sizes (takes long)")
    ap.add_argument("--modes", default="build,solve", help="build, solve or both")
    ap.add_argument("--repeats", type=int, default=3)
    ap.add_argument("--timeout", type=float, default=120.0, help="seconds allowed to one build run")
    ap.add_argument("--solve-timeout", type=float, default=60.0, help="seconds allowed to one build+solve run")
    ap.add_argument("--venv", type=Path, default=ROOT / "build" / "bench-venv")
    ap.add_argument("--no-install", action="store_true", help="use the peers' environment as it is")
    ap.add_argument("--reinstall", action="store_true", help="pip install the peers again")
    ap.add_argument("--markdown", action="store_true", help="print the tables as Markdown")
    ap.add_argument("--json", type=Path, default=ROOT / "build" / "bench-results.json")
    args = ap.parse_args()
    args.models = [m for m in args.models.split(",") if m]
    args.modes = set(args.modes.split(","))
    packages = [p for p in args.packages.split(",") if p]
    for p in packages:
        if p not in PACKAGES:
            sys.exit(f"unknown package {p!r}; packages: {', '.join(PACKAGES)}")
    for m in args.models:
        if m not in MODELS:
            sys.exit(f"unknown model {m!r}; models: {', '.join(MODELS)}")
    if "zarnex" not in packages:
        packages.insert(0, "zarnex")
    sizes = parse_sizes(args.sizes, FULL_SIZES if args.full else DEFAULT_SIZES)
    solve_sizes = parse_sizes(args.solve_sizes, DEFAULT_SOLVE_SIZES)

    ok, why = importable(sys.executable, "zarnex")
    if not ok:
        sys.exit(f"zarnex is not importable by {sys.executable}: {why}")
    peers = [p for p in packages if p != "zarnex"]
    if args.no_install:
        py = venv_python(args.venv)
        peer_status = {p: (None if py.exists() and importable(py, p)[0] else "not importable") for p in peers}
    else:
        peer_status = install_peers(args.venv, peers, args.reinstall)
    missing = {p: why for p, why in peer_status.items() if why}
    print(f"machine: {machine_line()}")
    print("peers installed: " + (", ".join(p for p in peers if p not in missing) or "none"))
    for p, why in missing.items():
        print(f"peer not installed: {p}: {why}")

    env = dict(os.environ)
    t0 = time.perf_counter()
    cells = run_all(args, sizes, solve_sizes, packages, peer_status, env)
    print(f"total {time.perf_counter() - t0:.0f} s")
    print(f"\nmachine: {machine_line()}")
    print("cells: seconds, ratio to zarnex, peak RSS; lic = refused by gurobipy's size-limited licence,")
    print("n/a = the package has no way to state the model, t/o = over the time allowed,")
    print("skip = failed, timed out or refused by the licence at a smaller size, - = not installed, ! = objective differs")
    print(format_tables(cells, args, sizes, solve_sizes, packages, args.markdown))
    args.json.parent.mkdir(parents=True, exist_ok=True)
    with open(args.json, "w") as f:
        json.dump(
            {
                "machine": machine_line(),
                "missing": missing,
                "cells": [
                    {"mode": k[0], "model": k[1], "n": k[2], "package": k[3], **v} for k, v in cells.items()
                ],
            },
            f,
            indent=1,
        )


if __name__ == "__main__":
    main()
