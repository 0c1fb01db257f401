"""Diagnosing an infeasible plan with IIS, then repairing it.

A bakery plans bread and cake for a day.  Two promises were made that the
day cannot keep: a contract for 90 loaves against an oven that holds 80, and
a cake order of 30 against flour that covers at most 25 cakes.  iisall finds
each conflict as its own irreducible infeasible subsystem (IIS); the repair
then finds the smallest weighted change of the promises that makes the plan
feasible, with the oven and the flour left as they are.
"""

import zarnex


def main():
    bread = zarnex.var(name="bread", ub=80)          # the oven's capacity
    cake = zarnex.var(name="cake")
    p = zarnex.problem(name="bakery")
    p.setOutputEnabled(False)
    p.addVariable(bread, cake)
    contract = zarnex.constraint(bread >= 90, name="contract")
    flour = zarnex.constraint(2 * cake <= 50, name="flour")     # kg of cake flour
    order = zarnex.constraint(cake >= 30, name="order")
    staff = zarnex.constraint(bread + cake <= 200, name="staff")
    p.addConstraint(contract, flour, order, staff)
    p.setObjective(2 * bread + 5 * cake, sense=zarnex.maximize)
    p.solve()
    print("status:", p.getProbStatusString())

    p.iisall()
    count = p.iisstatus([], [], [], [])
    found = []
    for k in range(1, count + 1):
        rows, cols, rowtypes, bounds = [], [], [], []
        p.getiisdata(k, rows, cols, rowtypes, bounds)
        names = sorted([r.name + ":" + t for r, t in zip(rows, rowtypes)] +
                       [c.name + ":" + b for c, b in zip(cols, bounds)])
        print(f"IIS {k}: {names}")
        found.append(names)
    # The contract against the oven's bound, and the cake order against the
    # flour: two separate conflicts; the staff row is in neither.
    assert sorted(found) == [["bread:U", "contract:G"], ["flour:L", "order:G"]], found

    # Repair: the two promises (the contract's and the order's lower sides)
    # may move, nothing else.  The smallest total change keeps the oven full.
    p.repairweightedinfeas([0, 0, 0, 0], [1, 0, 1, 0], [0, 0], [0, 0], "n", 0.0, "")
    sol = []
    p.getlpsol(sol)
    print(f"repaired plan: bread {sol[0]:.1f}, cake {sol[1]:.1f}")
    assert abs(sol[0] - 80) < 1e-6 and abs(sol[1] - 25) < 1e-6


if __name__ == "__main__":
    main()
