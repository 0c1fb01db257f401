"""Several objectives: priorities, weights and tolerances.

A workshop makes two products x and y (x at most 3) from 4 hours of machine
time (x + y <= 4) and 6 hours of labour (x + 3y <= 6).  Profit 3x + 2y comes
first (priority 2), but up to 10% of the best profit may be given up
(reltol=0.1).  Among those plans, the second stage (priority 1) blends two
objectives by weight: make as much of y as possible (weight 1) and a little
more of x (weight 0.1).
"""

import zarnex


def main():
    x = zarnex.var(name="x", ub=3)
    y = zarnex.var(name="y")
    p = zarnex.problem(name="plans", sense=zarnex.maximize)
    p.setOutputEnabled(False)
    p.addVariable(x, y)
    p.addConstraint(x + y <= 4, x + 3 * y <= 6)

    p.setObjective(3 * x + 2 * y, priority=2, reltol=0.1)
    p.addObjective(y, priority=1, weight=1.0)
    p.addObjective(x, priority=1, weight=0.1)
    p.solve()

    # One solve per priority level; p.objattribs holds the attributes of each.
    print(f"{p.attributes.objectives} objectives solved in {p.attributes.solvedobjectives} stages")
    print(f"best profit alone (stage 1): {p.objattribs[0].objval:.4f}")
    print(f"chosen plan: x = {p.getSolution(x):.4f}, y = {p.getSolution(y):.4f}, "
          f"profit {p.getSolution(3 * x + 2 * y):.4f}")

    # By hand: the best profit is 11 at (3, 1).  The second stage keeps
    # 3x + 2y >= 9.9; with x + 3y = 6 that allows y up to 8.1 / 7, and the
    # blend y + 0.1 x is largest there (1.41 against 1.3 at (3, 1)).
    assert abs(p.objattribs[0].objval - 11.0) < 1e-6
    assert abs(p.getSolution(y) - 8.1 / 7) < 1e-6 and abs(p.getSolution(x) - (6 - 3 * 8.1 / 7)) < 1e-6
    assert abs(p.getSolution(3 * x + 2 * y) - 9.9) < 1e-6


if __name__ == "__main__":
    main()
