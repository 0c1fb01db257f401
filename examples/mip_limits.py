"""A MIP with a time limit and a gap: choosing warehouses.

Ten candidate sites may open, each at a fixed cost and with a capacity; forty
customers with known demands are served from open sites at a cost per unit
and distance.  The solve stops at 10 seconds or once the best solution is
proved within 1% of optimal, whichever comes first; the attributes tell how
far it got.
"""

import random

import zarnex

SITES, CUSTOMERS = 10, 40


def data():
    rng = random.Random(7)
    sites = [(rng.uniform(0, 100), rng.uniform(0, 100)) for _ in range(SITES)]
    customers = [(rng.uniform(0, 100), rng.uniform(0, 100)) for _ in range(CUSTOMERS)]
    demand = [rng.randint(5, 30) for _ in range(CUSTOMERS)]
    capacity = [rng.randint(120, 260) for _ in range(SITES)]
    fixed = [rng.randint(400, 900) for _ in range(SITES)]
    cost = [[0.05 * ((sx - cx) ** 2 + (sy - cy) ** 2) ** 0.5 for (cx, cy) in customers] for (sx, sy) in sites]
    return demand, capacity, fixed, cost


def main():
    demand, capacity, fixed, cost = data()
    S, C = range(SITES), range(CUSTOMERS)
    open_ = {s: zarnex.var(vartype=zarnex.binary, name=f"open_{s}") for s in S}
    ship = {(s, c): zarnex.var(name=f"ship_{s}_{c}") for s in S for c in C}

    p = zarnex.problem(name="warehouses")
    p.setOutputEnabled(False)
    p.addVariable(open_, ship)
    p.addConstraint([zarnex.Sum(ship[s, c] for s in S) == demand[c] for c in C])
    p.addConstraint([zarnex.Sum(ship[s, c] for c in C) <= capacity[s] * open_[s] for s in S])
    # A customer is served only by an open site (makes the relaxation tighter).
    p.addConstraint([ship[s, c] <= demand[c] * open_[s] for s in S for c in C])
    p.setObjective(zarnex.Sum(fixed[s] * open_[s] for s in S)
                   + zarnex.Sum(cost[s][c] * ship[s, c] for s in S for c in C))

    p.controls.timelimit = 10
    p.controls.miprelgap = 0.01
    solvestatus, solstatus = p.solve()

    best, bound = p.attributes.mipobjval, p.attributes.bestbound
    print(f"solve: {solvestatus.name}  solution: {solstatus.name}  ({p.getProbStatusString()})")
    print(f"best cost {best:.2f}, bound {bound:.2f}, gap {p.attributes.mipgap:.4%}, "
          f"{p.attributes.nodes} nodes, {p.attributes.solvetime:.2f} s")
    opened = [s for s in S if p.getSolution(open_[s]) > 0.5]
    print("open sites:", opened)

    # What the solver claims, checked: the solution serves every customer
    # within the capacities, costs what it says, and the bound is within 1%
    # (or the time limit stopped the run first).
    assert solstatus in (zarnex.enums.SolStatus.OPTIMAL, zarnex.enums.SolStatus.FEASIBLE)
    x = {k: p.getSolution(v) for k, v in ship.items()}
    for c in C:
        assert abs(sum(x[s, c] for s in S) - demand[c]) < 1e-6
    for s in S:
        assert sum(x[s, c] for c in C) <= capacity[s] * (s in opened) + 1e-6
    total = sum(fixed[s] for s in opened) + sum(cost[s][c] * x[s, c] for s in S for c in C)
    assert abs(total - best) < 1e-6 * max(1.0, abs(best))
    assert bound <= best + 1e-6
    if p.attributes.stopreason != zarnex.stop_timelimit:
        assert (best - bound) <= 0.01 * abs(best) + 1e-6


if __name__ == "__main__":
    main()
