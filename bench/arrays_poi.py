"""The transport model of arrays_build.py built with pyoptinterface, in its
matrix form (add_m_variables, add_m_linear_constraints) and element by
element.  Run by arrays_build.py with the interpreter of build/bench-venv;
prints the median times as JSON."""

import gc
import json
import statistics
import sys
import time

import numpy as np
import pyoptinterface as poi
import scipy.sparse as sp
from pyoptinterface import highs

highs.autoload_library()


def transport_data(n):
    rng = np.random.default_rng(11)
    cost = rng.uniform(1.0, 10.0, (n, n))
    demand = rng.uniform(1.0, 5.0, n)
    supply = rng.uniform(1.0, 5.0, n)
    supply *= 1.2 * demand.sum() / supply.sum()
    return cost, supply, demand


def new_model():
    m = highs.Model()
    m.set_model_attribute(poi.ModelAttribute.Silent, True)
    return m


def matrix_form(cost, supply, demand):
    n = len(supply)
    m = new_model()
    x = m.add_m_variables(n * n, lb=0.0)
    # Row sums and column sums of x (flattened in C order) as sparse matrices.
    rows = sp.csr_array(sp.kron(sp.eye(n), np.ones((1, n))))
    cols = sp.csr_array(sp.kron(np.ones((1, n)), sp.eye(n)))
    m.add_m_linear_constraints(rows, x, poi.Leq, supply)
    m.add_m_linear_constraints(cols, x, poi.Geq, demand)
    obj = poi.ScalarAffineFunction()
    for c, v in zip(cost.ravel().tolist(), x):
        obj.add_term(v, c)
    m.set_objective(obj, poi.ObjectiveSense.Minimize)
    return m


def elements(cost, supply, demand):
    n = len(supply)
    cl, sl, dl = cost.tolist(), supply.tolist(), demand.tolist()
    m = new_model()
    x = [[m.add_variable(lb=0) for j in range(n)] for i in range(n)]
    for i in range(n):
        m.add_linear_constraint(poi.quicksum(x[i]), poi.Leq, sl[i])
    for j in range(n):
        m.add_linear_constraint(poi.quicksum(x[i][j] for i in range(n)), poi.Geq, dl[j])
    m.set_objective(poi.quicksum(cl[i][j] * x[i][j] for i in range(n) for j in range(n)),
                    poi.ObjectiveSense.Minimize)
    return m


def median_time(fn, repeats):
    times = []
    for _ in range(repeats):
        gc.collect()
        t0 = time.perf_counter()
        result = fn()
        times.append(time.perf_counter() - t0)
        del result
    return statistics.median(times)


def main():
    n, repeats = int(sys.argv[1]), int(sys.argv[2])
    data = transport_data(n)
    print(json.dumps({"matrix": median_time(lambda: matrix_form(*data), repeats),
                      "elements": median_time(lambda: elements(*data), repeats)}))


if __name__ == "__main__":
    main()
