"""Run one model with one package once, in this process, and write the result.

    python -m bench.child MODEL PACKAGE N MODE OUTFILE

MODE is `build` (solve with a time limit of 0, so the clock stops once the
model is held by the solver) or `solve` (to optimality).  OUTFILE receives
one JSON object: seconds from the first variable to the return of the solve
call, the seconds of the Python-side building alone, and the objective.
The peak memory is read by the parent from this process's resource usage.
"""

import importlib
import json
import sys
import time


def main():
    model, package, n, mode, outfile = sys.argv[1:6]
    n = int(n)
    from bench.models import _data

    mod = importlib.import_module(f"bench.models.{model}_{package}")
    _data.prepare(model, n)
    t0 = time.perf_counter()
    m = mod.build(n)
    t1 = time.perf_counter()
    obj = mod.solve(m, 0.0 if mode == "build" else None)
    t2 = time.perf_counter()
    with open(outfile, "w") as f:
        json.dump({"total": t2 - t0, "build": t1 - t0, "obj": obj}, f)


if __name__ == "__main__":
    main()
