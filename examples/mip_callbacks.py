"""Watching a MIP solve with callbacks: an incumbent log.

Forty items with weights and values go into a knapsack of limited capacity,
and at most nine of the even-numbered items may be taken.  A callable on the
intsol event writes a line for each new best solution the search finds,
reading it through the view of the problem it receives; another on checktime
stops the search at a deadline of our own (30 s, far more than it needs).  The optimum is checked
against dynamic programming over (weight, number of even items taken).
"""

import random
import time

import zarnex

ITEMS, EVEN_LIMIT = 40, 9


def data():
    rng = random.Random(7)
    weight = [rng.randint(20, 60) for _ in range(ITEMS)]
    value = [w + rng.randint(-5, 15) for w in weight]
    return weight, value, sum(weight) // 2 + 1


def best_by_dynamic_programming(weight, value, capacity):
    # best[w][k]: the largest value of weight at most w with k even items.
    best = [[0] * (EVEN_LIMIT + 1) for _ in range(capacity + 1)]
    for i in range(ITEMS):
        even = 1 if i % 2 == 0 else 0
        for w in range(capacity, weight[i] - 1, -1):
            for k in range(EVEN_LIMIT, even - 1, -1):
                best[w][k] = max(best[w][k], best[w - weight[i]][k - even] + value[i])
    return best[capacity][EVEN_LIMIT]


def main():
    weight, value, capacity = data()
    take = [zarnex.var(vartype=zarnex.binary, name=f"take_{i}") for i in range(ITEMS)]

    p = zarnex.problem(name="knapsack", sense=zarnex.maximize)
    p.setOutputEnabled(False)
    p.addVariable(take)
    p.addConstraint(zarnex.Sum(weight[i] * take[i] for i in range(ITEMS)) <= capacity)
    p.addConstraint(zarnex.Sum(take[i] for i in range(0, ITEMS, 2)) <= EVEN_LIMIT)
    p.setObjective(zarnex.Sum(value[i] * take[i] for i in range(ITEMS)))

    start = time.perf_counter()
    incumbents = []

    def on_intsol(prob, log):
        # prob shows the new incumbent while the callable runs.
        chosen = [i for i, v in enumerate(prob.getSolution(take)) if v > 0.5]
        log.append((prob.attributes.mipobjval, chosen))
        print(f"{time.perf_counter() - start:7.3f} s  new incumbent {prob.attributes.mipobjval:6.0f}  "
              f"({len(chosen)} items)")

    def on_checktime(prob, deadline):
        return time.perf_counter() > deadline  # True stops the solve

    p.addcbintsol(on_intsol, incumbents)
    p.addcbchecktime(on_checktime, start + 30.0)
    solvestatus, solstatus = p.solve()
    print(f"solve: {solvestatus.name}  solution: {solstatus.name}  value {p.getObjVal():.0f}")

    # Each incumbent improves on the one before, is feasible and is worth
    # what the solver said; the last is the proven optimum.
    assert solstatus == zarnex.enums.SolStatus.OPTIMAL
    values = [v for v, _ in incumbents]
    assert values == sorted(values) and len(set(values)) == len(values)
    for v, chosen in incumbents:
        assert sum(value[i] for i in chosen) == v
        assert sum(weight[i] for i in chosen) <= capacity
        assert sum(1 for i in chosen if i % 2 == 0) <= EVEN_LIMIT
    optimum = best_by_dynamic_programming(weight, value, capacity)
    assert values[-1] == p.getObjVal() == optimum
    print(f"optimum {optimum} confirmed by dynamic programming")


if __name__ == "__main__":
    main()
