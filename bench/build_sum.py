"""Time building a sum of many linear terms and report memory per object.

    PYTHONPATH=build/<dir>/python:python .venv/bin/python bench/build_sum.py [n]

Reports the time to build sum_i c_i*x_i with `+=` (and with zarnex.Sum when
the module has it), the size of a variable object, and the memory one term
of an expression costs: as seen by tracemalloc (Python's allocators only)
and as growth of the resident set (which also counts the term maps' own
nodes, allocated outside Python's allocators).
"""

import gc
import os
import sys
import time
import tracemalloc

import zarnex


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def timed(label, fn, n):
    gc.collect()
    t0 = time.perf_counter()
    result = fn()
    dt = time.perf_counter() - t0
    print(f"{label:<34} {dt:8.3f} s   {dt / n * 1e9:8.1f} ns/term")
    return result


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 10**6
    xs = [zarnex.var() for _ in range(n)]
    coefs = [float(i % 7 + 1) for i in range(n)]
    print(f"terms: {n}")
    print(f"sys.getsizeof(var): {sys.getsizeof(xs[0])} bytes")

    def inplace_terms():
        e = zarnex.expression()
        for c, x in zip(coefs, xs):
            e += c * x
        return e

    def inplace_vars():
        e = zarnex.expression()
        for x in xs:
            e += x
        return e

    # Memory of one term, measured on the first build so that no freed
    # memory is reused.
    gc.collect()
    rss0 = resident_bytes()
    tracemalloc.start()
    snap0 = tracemalloc.take_snapshot()
    e = inplace_terms()
    snap1 = tracemalloc.take_snapshot()
    tracemalloc.stop()
    rss1 = resident_bytes()
    traced = sum(s.size_diff for s in snap1.compare_to(snap0, "filename"))
    print(f"per term (tracemalloc):        {traced / n:8.1f} bytes")
    print(f"per term (resident set growth): {(rss1 - rss0) / n:8.1f} bytes")
    del e

    e = timed("e += c*x   (linear terms)", inplace_terms, n)
    del e
    e = timed("e += x     (variables)", inplace_vars, n)
    del e
    if hasattr(zarnex, "Sum"):
        e = timed("zarnex.Sum(c*x for ...)", lambda: zarnex.Sum(c * x for c, x in zip(coefs, xs)), n)
        del e
        terms = [c * x for c, x in zip(coefs, xs)]
        e = timed("zarnex.Sum(list of c*x)", lambda: zarnex.Sum(terms), n)
        del e, terms
        e = timed("zarnex.Sum(list of x)", lambda: zarnex.Sum(xs), n)
        del e
        # Nonlinear terms (x_i ** 2.5, a tree each): a tenth as many.
        m = max(1, n // 10)
        nl_terms = [x**2.5 for x in xs[:m]]
        e = timed("zarnex.Sum(list of x**2.5)", lambda: zarnex.Sum(nl_terms), m)
        del e
        e = timed("zarnex.Sum(x**2.5 for ...)", lambda: zarnex.Sum(x**2.5 for x in xs[:m]), m)
        del e, nl_terms
    else:
        print("zarnex.Sum: not available yet")


if __name__ == "__main__":
    main()
