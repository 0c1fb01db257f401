"""A model in matrix form with NumPy: a transport problem.

Three plants supply four cities; x[i, j] is what plant i sends to city j.
Supplies, demands and unit costs are arrays, the variables an npvar array,
and the constraints come from NumPy operations on it.
"""

import numpy as np

import zarnex

SUPPLY = np.array([35.0, 50.0, 40.0])
DEMAND = np.array([45.0, 20.0, 30.0, 30.0])
COST = np.array([[8.0, 6.0, 10.0, 9.0],
                 [9.0, 12.0, 13.0, 7.0],
                 [14.0, 9.0, 16.0, 5.0]])


def main():
    x = zarnex.vars(3, 4, name="x")                  # an npvar array of shape (3, 4)
    p = zarnex.problem(name="transport")
    p.setOutputEnabled(False)
    p.addVariable(x)
    p.addConstraint(zarnex.Dot(x, np.ones(4)) <= SUPPLY)   # row sums: one row per plant
    p.addConstraint(zarnex.Dot(np.ones(3), x) >= DEMAND)   # column sums: one per city
    p.setObjective(zarnex.Sum(COST * x))
    p.solve()

    flow = p.getSolution(x)                        # a float64 array of shape (3, 4)
    print(f"cost {p.getObjVal():.1f}")
    print(np.round(flow, 3))
    assert flow.shape == (3, 4)
    assert (flow.sum(axis=1) <= SUPPLY + 1e-6).all() and (flow.sum(axis=0) >= DEMAND - 1e-6).all()
    # The textbook optimum of this instance is 1020 (several flows reach it).
    assert abs(p.getObjVal() - 1020.0) < 1e-6


if __name__ == "__main__":
    main()
