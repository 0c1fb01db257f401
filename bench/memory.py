"""Memory per variable, per constraint and per linear term: what zarnex,
pyoptinterface and highspy keep for each, measured as the growth of the
resident size of a fresh process.

    PYTHONPATH=build/<dir>/python:python .venv/bin/python -m bench.memory [--vars 100000] [--rows 50000]

Run by hand; not part of the tests.  Each package builds three models in
fresh processes: the variables alone, and the variables with ROWS rows of 4
and of 16 terms each (row i sums 4 or 16 variables from i * terms on, at most
1).  The differences give the bytes per variable, per row and per term, once
the model is built (the variables still referenced, as a program would) and
again once it has been handed to the solver (solve with a time limit of 0).
peers run with build/bench-venv's interpreter, as in `python -m bench`.
"""

import argparse
import json
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PACKAGES = ["zarnex", "pyoptinterface", "highspy"]
TERMS = (4, 16)


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * 4096


def build_zarnex(nvars, nrows, terms):
    import zarnex as zx

    x = [zx.var() for _ in range(nvars)]
    p = zx.problem()
    p.addVariable(x)
    p.addConstraint(zx.Sum(x[(i * terms + k) % nvars] for k in range(terms)) <= 1 for i in range(nrows))

    def hand_off():
        p.setControl("output", 0)
        p.setControl("timelimit", 0.0)
        p.solve()

    return (x, p), hand_off


def build_pyoptinterface(nvars, nrows, terms):
    import pyoptinterface as poi
    from pyoptinterface import highs

    highs.autoload_library()
    m = highs.Model()
    m.set_model_attribute(poi.ModelAttribute.Silent, True)
    x = [m.add_variable() for _ in range(nvars)]
    for i in range(nrows):
        m.add_linear_constraint(poi.quicksum(x[(i * terms + k) % nvars] for k in range(terms)), poi.Leq, 1.0)

    def hand_off():
        m.set_raw_parameter("time_limit", 0.0)
        m.optimize()

    return (x, m), hand_off


def build_highspy(nvars, nrows, terms):
    import highspy

    h = highspy.Highs()
    h.silent()
    x = h.addVariables(nvars, out_array=True)
    h.addConstrs(h.qsum(x[(i * terms + k) % nvars] for k in range(terms)) <= 1 for i in range(nrows))

    def hand_off():
        h.setOptionValue("time_limit", 0.0)
        h.solve()

    return (x, h), hand_off


def child(package, nvars, nrows, terms):
    """Runs in a fresh process: prints the growth after building and after
    the hand-off, in bytes."""
    build = globals()[f"build_{package}"]
    if package == "zarnex":
        import zarnex  # noqa: F401
    else:
        __import__(package)
    before = resident_bytes()
    kept, hand_off = build(nvars, nrows, terms)
    built = resident_bytes()
    hand_off()
    handed = resident_bytes()
    print(json.dumps({"built": built - before, "handed": handed - before}))
    del kept


def run(package, nvars, nrows, terms):
    py = sys.executable if package == "zarnex" else str(ROOT / "build" / "bench-venv" / "bin" / "python")
    r = subprocess.run([py, "-m", "bench.memory", "--child", package, str(nvars), str(nrows), str(terms)],
                       cwd=ROOT, capture_output=True, text=True, timeout=1200)
    if r.returncode != 0:
        print(f"{package}: {r.stderr.strip().splitlines()[-1] if r.stderr.strip() else 'failed'}", file=sys.stderr)
        return None
    return json.loads(r.stdout.strip().splitlines()[-1])  # the last line: a peer may print a banner first


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--child":
        child(sys.argv[2], *map(int, sys.argv[3:6]))
        return
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--vars", type=int, default=100000)
    ap.add_argument("--rows", type=int, default=50000)
    args = ap.parse_args()
    v, r = args.vars, args.rows
    k1, k2 = TERMS
    print(f"bytes kept per object ({v} variables; {r} rows of {k1} and of {k2} terms)")
    print("package         when     per variable  per row  per term")
    for package in PACKAGES:
        base, small, large = (run(package, v, rows, k) for rows, k in ((0, k1), (r, k1), (r, k2)))
        if None in (base, small, large):
            continue
        for when in ("built", "handed"):
            per_var = base[when] / v
            per_term = (large[when] - small[when]) / (r * (k2 - k1))
            per_row = (small[when] - base[when]) / r - k1 * per_term
            label = "built" if when == "built" else "handed"
            print(f"{package:<15} {label:<8} {per_var:12.0f}  {per_row:7.0f}  {per_term:8.1f}")


if __name__ == "__main__":
    main()
