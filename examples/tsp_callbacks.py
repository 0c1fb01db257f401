"""A travelling salesman tour with lazy subtour elimination in callbacks.

Fourteen cities, one binary variable per road between two of them, and only
the degree rows in the model (each city on two chosen roads).  Such a model
also allows several separate small loops (subtours); rather than writing the
exponentially many rows that forbid them, two callbacks add the ones needed:

- optnode, after each node's LP: when the roads in use fall apart into
  separate groups of cities, a row "roads inside the group <= its size - 1"
  per group goes into the node's LP with addcuts, and the LP is solved again;
- preintsol, before any candidate solution is accepted: one with a subtour
  (from a heuristic, say) is rejected.

The tour found is checked against the optimum of the same cities by dynamic
programming over subsets (Held and Karp) and by a complete formulation (with
order variables that forbid subtours) solved by the engine's own MIP.
"""

import itertools
import math
import random

import zarnex

CITIES = 14


def roads():
    rng = random.Random(3)
    at = [(rng.uniform(0, 100), rng.uniform(0, 100)) for _ in range(CITIES)]
    return {(i, j): round(math.dist(at[i], at[j]), 3) for i in range(CITIES) for j in range(i + 1, CITIES)}


def length(d, i, j):
    return d[min(i, j), max(i, j)]


def held_karp(d):
    """The shortest tour: best[S, k] is the shortest path from city 0 through
    the cities of S ending at k."""
    best = {(1 << k, k): length(d, 0, k) for k in range(1, CITIES)}
    for size in range(2, CITIES):
        for subset in itertools.combinations(range(1, CITIES), size):
            bits = sum(1 << k for k in subset)
            for k in subset:
                rest = bits & ~(1 << k)
                best[bits, k] = min(best[rest, m] + length(d, m, k) for m in subset if m != k)
    everything = sum(1 << k for k in range(1, CITIES))
    return min(best[everything, k] + length(d, k, 0) for k in range(1, CITIES))


def complete_formulation(d):
    """Both directions of each road, and an order u of the cities that no
    subtour can satisfy; solved by the engine's MIP (no callbacks)."""
    arcs = [(i, j) for i in range(CITIES) for j in range(CITIES) if i != j]
    y = {a: zarnex.var(vartype=zarnex.binary) for a in arcs}
    u = [zarnex.var(lb=1, ub=CITIES - 1) for _ in range(CITIES)]
    p = zarnex.problem(name="tsp-complete")
    p.setOutputEnabled(False)
    p.addVariable(y, u)
    p.addConstraint([zarnex.Sum(y[i, j] for j in range(CITIES) if j != i) == 1 for i in range(CITIES)])
    p.addConstraint([zarnex.Sum(y[i, j] for i in range(CITIES) if i != j) == 1 for j in range(CITIES)])
    p.addConstraint([u[i] - u[j] + (CITIES - 1) * y[i, j] <= CITIES - 2
                     for i, j in arcs if i != 0 and j != 0])
    p.setObjective(zarnex.Sum(length(d, i, j) * y[i, j] for i, j in arcs))
    p.solve()
    return p.getObjVal()


def groups(edges):
    """The groups of cities that the edges connect."""
    neighbours = {c: [] for c in range(CITIES)}
    for i, j in edges:
        neighbours[i].append(j)
        neighbours[j].append(i)
    seen, found = set(), []
    for start in range(CITIES):
        if start in seen:
            continue
        seen.add(start)
        group, stack = [], [start]
        while stack:
            c = stack.pop()
            group.append(c)
            for n in neighbours[c]:
                if n not in seen:
                    seen.add(n)
                    stack.append(n)
        found.append(group)
    return found


def main():
    d = roads()
    edges = list(d)
    x = {e: zarnex.var(vartype=zarnex.binary, name=f"road_{e[0]}_{e[1]}") for e in edges}
    p = zarnex.problem(name="tsp")
    p.setOutputEnabled(False)
    p.addVariable(x)
    p.addConstraint([zarnex.Sum(x[e] for e in edges if c in e) == 2 for c in range(CITIES)])
    p.setObjective(zarnex.Sum(d[e] * x[e] for e in edges))
    road_vars = [x[e] for e in edges]
    counts = {"cuts": 0, "rejected": 0}

    def optnode(prob, data):
        lp = []
        prob.getlpsol(lp)
        used = [e for e, v in zip(edges, lp) if v > 1e-6]
        parts = groups(used)
        if len(parts) == 1:
            return 0
        # No road leaves a group, so with two roads at each city its inside
        # roads add up to its size: each of these rows cuts the LP off.
        rowtype, rhs, start, colind, coef = [], [], [0], [], []
        for group in parts:
            inside = [x[e] for e in edges if e[0] in group and e[1] in group]
            rowtype.append("L")
            rhs.append(len(group) - 1)
            colind += inside
            coef += [1.0] * len(inside)
            start.append(len(colind))
        prob.addcuts([1] * len(parts), rowtype, rhs, start, colind, coef)
        data["cuts"] += len(parts)
        return 0

    def preintsol(prob, data, soltype, cutoff):
        chosen = [e for e, v in zip(edges, prob.getSolution(road_vars)) if v > 0.5]
        if len(groups(chosen)) > 1:
            data["rejected"] += 1
            return (1, None)
        return (None, None)

    p.addcboptnode(optnode, counts)
    p.addcbpreintsol(preintsol, counts)
    solvestatus, solstatus = p.solve()
    tour = [e for e, v in zip(edges, p.getSolution(road_vars)) if v > 0.5]
    print(f"solve: {solvestatus.name}  solution: {solstatus.name}  length {p.getObjVal():.3f}")
    print(f"{counts['cuts']} subtour rows added at nodes, {counts['rejected']} candidates rejected, "
          f"{p.attributes.nodes} nodes")

    # One closed tour through every city, as long as the solver says, and
    # as short as the two other ways find.
    assert solstatus == zarnex.enums.SolStatus.OPTIMAL
    assert len(tour) == CITIES and len(groups(tour)) == 1
    assert all(sum(1 for e in tour if c in e) == 2 for c in range(CITIES))
    assert abs(sum(d[e] for e in tour) - p.getObjVal()) < 1e-6
    by_subsets, by_order = held_karp(d), complete_formulation(d)
    print(f"shortest tour by dynamic programming {by_subsets:.3f}, by the complete formulation {by_order:.3f}")
    assert abs(p.getObjVal() - by_subsets) < 1e-6 and abs(by_order - by_subsets) < 1e-6


if __name__ == "__main__":
    main()
