"""Time what a Python callback costs per call, by the size of the problem.

    PYTHONPATH=build/<dir>/python:python .venv/bin/python -m bench.callbacks [columns ...]

For each size, an LP with that many columns is solved without callbacks and
with 50 message callables (each log line calls all of them); the difference
of the best of three solves, divided by the number of calls, is the cost of
one call: taking the interpreter lock, building the view of the problem (its
index maps are copied), calling an empty callable and emptying the view.
Not part of the tests: run by hand.
"""

import sys
import time

import zarnex

CALLABLES = 50


def lp(columns):
    x = [zarnex.var(ub=1) for _ in range(columns)]
    p = zarnex.problem(name=f"lp{columns}")
    p.setOutputEnabled(False)
    p.addVariable(x)
    p.addConstraint(zarnex.Sum(x) <= 5)
    p.setObjective(zarnex.Sum(-(j % 7) * x[j] for j in range(columns)))
    return p


def timed_solve(p, callables):
    calls = [0]

    def on_message(prob, data, msg, msgtype):
        calls[0] += 1

    for _ in range(callables):
        p.addcbmessage(on_message)
    start = time.perf_counter()
    p.solve()
    seconds = time.perf_counter() - start
    p.removecbmessage()
    return seconds, calls[0]


def main(sizes):
    print(f"{'columns':>8} {'calls':>6} {'us per call':>12}")
    for columns in sizes:
        p = lp(columns)
        base = min(timed_solve(p, 0)[0] for _ in range(3))
        seconds, calls = min(timed_solve(p, CALLABLES) for _ in range(3))
        print(f"{columns:>8} {calls:>6} {(seconds - base) / calls * 1e6:>12.1f}")


if __name__ == "__main__":
    main([int(a) for a in sys.argv[1:]] or [100, 10000, 100000])
