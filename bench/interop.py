"""Do other readers read our problem files as we mean them?

    PYTHONPATH=build/<dir>/python:python .venv/bin/python -m bench.interop

Writes a few models with zarnex in every problem-file format (LP, free MPS,
fixed MPS, and the same compressed), solves each with zarnex, and has the
readers of highspy and PySCIPOpt read and solve every file.  Prints one
line per model and format with the three optima; a reader whose optimum
differs from ours by more than 1e-6 (relative) is marked "!", one that
refuses the file "refused".  The readers run in the peers' virtual
environment (build/bench-venv, made and filled with pip the first time, as
`python -m bench` does); they are not dependencies of zarnex.  Not part of
the tests: run by hand.
"""

import argparse
import json
import subprocess
import sys
import tempfile
from pathlib import Path

import zarnex

from bench.__main__ import ROOT, install_peers, venv_python

FORMATS = [("lp", "m.lp", ""), ("mps", "m.mps", ""), ("fixed mps", "m.mps", "f"),
           ("lp.gz", "m.lp.gz", ""), ("mps.gz", "m.mps.gz", "")]


def ranged_mip():
    """Integers, a binary, ranged rows on each side and a free row."""
    a = zarnex.var(name="a", vartype=zarnex.integer, lb=-3, ub=10)
    b = zarnex.var(name="b", vartype=zarnex.binary)
    c = zarnex.var(name="c", ub=7.5)
    p = zarnex.problem(name="rangedmip", sense=zarnex.maximize)
    p.addVariable(a, b, c)
    p.addConstraint(zarnex.constraint(body=2 * a + 3 * b + c, lb=1, ub=12.5, name="cap"),
                    zarnex.constraint(body=a - c, lb=-4, ub=2, name="spread"),
                    zarnex.constraint(body=a + b + c, lb=-1e20, ub=1e20, name="open"),
                    zarnex.constraint(a + 2 * b <= 9, name="plain"))
    p.setObjective(3 * a + 5 * b + 2 * c)
    return p


def quadratic_objective():
    """A convex QP whose optimum a ranged row cuts off the inside."""
    x, y, z = (zarnex.var(name=n, lb=-10, ub=10) for n in "xyz")
    p = zarnex.problem(name="qp")
    p.addVariable(x, y, z)
    p.addConstraint(zarnex.constraint(body=x - y, lb=2, ub=3, name="gap"),
                    zarnex.constraint(x + y + z <= 4, name="sum"))
    p.setObjective(x * x + x * y + y * y + 0.5 * z * z - 3 * x - 3 * y + z)
    return p


def concave_max():
    """A concave maximisation (the same problem as a maximisation)."""
    x, y = zarnex.var(name="x", lb=-5, ub=5), zarnex.var(name="y", lb=-5, ub=5)
    p = zarnex.problem(name="concave", sense=zarnex.maximize)
    p.addVariable(x, y)
    p.addConstraint(zarnex.constraint(x + y <= 1, name="row"))
    p.setObjective(4 * x + 2 * y - x * x - y * y)
    return p


MODELS = [ranged_mip, quadratic_objective, concave_max]

# Run in the peers' environment: reads and solves each file with each
# reader, prints "RESULT " and {file: {reader: value or error}} as JSON.
CHILD = r'''
import json, sys
out = {}
for path in sys.argv[1:]:
    res = out.setdefault(path, {})
    try:
        import highspy
        h = highspy.Highs()
        h.setOptionValue("output_flag", False)
        if h.readModel(path) != highspy.HighsStatus.kOk:
            raise RuntimeError("readModel failed")
        h.run()
        if h.getModelStatus() != highspy.HighsModelStatus.kOptimal:
            raise RuntimeError(h.modelStatusToString(h.getModelStatus()))
        res["highspy"] = h.getInfo().objective_function_value
    except Exception as e:
        res["highspy"] = "refused: %s" % e
    try:
        import pyscipopt
        m = pyscipopt.Model()
        m.hideOutput()
        m.readProblem(path)
        m.optimize()
        if m.getStatus() != "optimal":
            raise RuntimeError(m.getStatus())
        res["pyscipopt"] = m.getObjVal()
    except Exception as e:
        res["pyscipopt"] = "refused: %s" % e
print("RESULT " + json.dumps(out))
'''


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--venv", type=Path, default=ROOT / "build" / "bench-venv")
    ap.add_argument("--reinstall", action="store_true")
    args = ap.parse_args()
    status = install_peers(args.venv, ["highspy", "pyscipopt"], args.reinstall)
    for peer, why in status.items():
        if why:
            print(f"{peer}: not installed ({why})")
    with tempfile.TemporaryDirectory() as tmp:
        files, ours = [], {}
        for make in MODELS:
            p = make()
            p.setOutputEnabled(0)
            p.solve()
            for label, name, flags in FORMATS:
                path = str(Path(tmp) / f"{make.__name__}_{label.replace(' ', '_')}_{name}")
                p.write(path, flags)
                files.append((make.__name__, label, path))
                ours[path] = p.getObjVal()
        r = subprocess.run([str(venv_python(args.venv)), "-c", CHILD, *[f for _, _, f in files]],
                           capture_output=True, text=True)
        if r.returncode != 0:
            sys.exit(r.stderr)
        # The readers print on their own; the result is the marked line.
        theirs = json.loads([ln for ln in r.stdout.splitlines() if ln.startswith("RESULT ")][-1][7:])
    print(f"{'model':<20} {'format':<10} {'zarnex':>14} {'highspy':>16} {'pyscipopt':>16}")
    differ = 0
    for model, label, path in files:
        cells = []
        for reader in ("highspy", "pyscipopt"):
            v = theirs[path][reader]
            if isinstance(v, str):
                cells.append("refused")
                differ += 1
            else:
                bad = abs(v - ours[path]) > 1e-6 * (1 + abs(ours[path]))
                differ += bad
                cells.append(f"{v:.9g}{' !' if bad else ''}")
        print(f"{model:<20} {label:<10} {ours[path]:>14.9g} {cells[0]:>16} {cells[1]:>16}")
    for model, label, path in files:
        for reader in ("highspy", "pyscipopt"):
            if isinstance(theirs[path][reader], str):
                print(f"  {model} {label} {reader}: {theirs[path][reader]}")
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
