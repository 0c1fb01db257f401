"""Time single-row and single-column deletions in the solver library.

    PYTHONPATH=build/<dir>/python:python .venv/bin/python -m bench.deletions [rows] [deletions]

Builds a problem of `rows` rows and as many columns (five entries per row,
named rows and columns) through the library's C API, deletes `deletions`
rows one call at a time at random positions, then as many columns, and
reads the matrix back once after each series.  Prints the seconds of each
series and per call.  Not part of the tests: run by hand.
"""

import ctypes
import random
import sys
import time

import zarnex  # noqa: F401  (loads libzrnx.so.42)


def library():
    with open("/proc/self/maps") as maps:
        for line in maps:
            if "libzrnx.so" in line:
                return ctypes.CDLL(line.split()[-1])
    raise SystemExit("libzrnx.so.42 is not loaded")


def build(lib, n):
    rnd = random.Random(1)
    prob = ctypes.c_void_p()
    if lib.ZRNXcreateprob(ctypes.byref(prob)) != 0:
        raise SystemExit("ZRNXcreateprob failed")
    zeros = (ctypes.c_double * n)()
    ub = (ctypes.c_double * n)(*([10.0] * n))
    starts = (ctypes.c_int64 * (n + 1))()
    lib.ZRNXaddcols64(prob, n, ctypes.c_int64(0), zeros, starts, None, None, zeros, ub)
    per = 5
    types = (ctypes.c_char * n)(*([b"L"] * n))
    rhs = (ctypes.c_double * n)(*([100.0] * n))
    rstart = (ctypes.c_int64 * (n + 1))(*range(0, per * (n + 1), per))
    cols = (ctypes.c_int * (per * n))(*[rnd.randrange(n) for _ in range(per * n)])
    vals = (ctypes.c_double * (per * n))(*([1.0] * (per * n)))
    if lib.ZRNXaddrows64(prob, n, ctypes.c_int64(per * n), types, rhs, None, rstart, cols, vals) != 0:
        raise SystemExit("ZRNXaddrows64 failed")
    for kind, prefix in ((1, "r"), (2, "c")):
        names = b"".join(b"%s%d\0" % (prefix.encode(), i) for i in range(n))
        lib.ZRNXaddnames(prob, kind, names, 0, n - 1)
    return prob


def read_back(lib, prob):
    rows = ctypes.c_int64()
    lib.ZRNXgetintattrib64(prob, 1001, ctypes.byref(rows))
    nz = ctypes.c_int64()
    lib.ZRNXgetrows64(prob, None, None, None, ctypes.c_int64(0), ctypes.byref(nz), 0, rows.value - 1)
    return rows.value, nz.value


def series(lib, prob, call, count, deletions, label):
    rnd = random.Random(2)
    one = (ctypes.c_int * 1)()
    left = count
    started = time.perf_counter()
    for _ in range(deletions):
        one[0] = rnd.randrange(left)
        if call(prob, 1, one) != 0:
            raise SystemExit(label + " failed")
        left -= 1
    rows, nz = read_back(lib, prob)
    took = time.perf_counter() - started
    print(f"{deletions} single {label}: {took:.3f} s ({1e6 * took / deletions:.1f} us per call); "
          f"then {rows} rows, {nz} entries")


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 20000
    deletions = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    lib = library()
    lib.ZRNXinit(None)
    prob = build(lib, n)
    series(lib, prob, lib.ZRNXdelrows, n, deletions, "ZRNXdelrows")
    series(lib, prob, lib.ZRNXdelcols, n, deletions, "ZRNXdelcols")
    lib.ZRNXdestroyprob(prob)
    lib.ZRNXfree()


if __name__ == "__main__":
    main()
