"""An LP and its duals: a small diet problem.

Three foods give protein and energy at a cost per portion; the diet must
reach 60 g of protein and 2200 kcal at the least cost, with at most 6
portions of bread.  The dual of a row is the price of one more unit of what
it asks for; a reduced cost is what a food's cost must drop by before it
enters the diet.  Ranging then says how far each cost and each requirement
may move, alone, before the optimal basis changes; the example checks one
cost range by solving again just inside and just outside it.
"""

import zarnex

FOODS = {
    #          cost  protein  kcal
    "bread":  (0.40, 4.0,     300.0),
    "beans":  (0.90, 15.0,    250.0),
    "cheese": (1.60, 12.0,    400.0),
}


def main():
    eat = {f: zarnex.var(name=f) for f in FOODS}
    p = zarnex.problem(name="diet")
    p.setOutputEnabled(False)
    p.addVariable(eat)
    protein = zarnex.constraint(zarnex.Sum(FOODS[f][1] * eat[f] for f in FOODS) >= 60, name="protein")
    energy = zarnex.constraint(zarnex.Sum(FOODS[f][2] * eat[f] for f in FOODS) >= 2200, name="energy")
    bread_cap = zarnex.constraint(eat["bread"] <= 6, name="bread_cap")
    p.addConstraint(protein, energy, bread_cap)
    p.setObjective(zarnex.Sum(FOODS[f][0] * eat[f] for f in FOODS))
    p.solve()

    print(f"cost: {p.getObjVal():.4f}  ({p.getProbStatusString()})")
    for f in FOODS:
        print(f"  {f:7s} {p.getSolution(eat[f]):7.3f} portions   reduced cost {p.getRCost(eat[f]):7.4f}")
    for row in (protein, energy, bread_cap):
        print(f"  {row.name:9s} dual {p.getDual(row):8.5f}   slack {p.getSlack(row):8.3f}")

    # By hand: bread and beans meet both rows exactly: 4 a + 15 b = 60 and
    # 300 a + 250 b = 2200 give b = 2300/875, a = 15 - 3.75 b.  Their dual
    # rows 4 y1 + 300 y2 = 0.4 and 15 y1 + 250 y2 = 0.9 give the duals, and
    # cheese's reduced cost is 1.6 - 12 y1 - 400 y2.  The bread cap is slack.
    b = 2300 / 875
    a = 15 - 3.75 * b
    y2 = 0.6 / 875
    y1 = 0.1 - 75 * y2
    assert abs(p.getSolution(eat["bread"]) - a) < 1e-6 and abs(p.getSolution(eat["beans"]) - b) < 1e-6
    assert abs(p.getObjVal() - (0.4 * a + 0.9 * b)) < 1e-6
    assert abs(p.getDual(protein) - y1) < 1e-9 and abs(p.getDual(energy) - y2) < 1e-9
    assert abs(p.getDual(bread_cap)) < 1e-9
    assert abs(p.getRCost(eat["cheese"]) - (1.6 - 12 * y1 - 400 * y2)) < 1e-9

    # Ranging: each cost and each right-hand side moved alone.
    foods = [eat[f] for f in FOODS]
    clo, cup, rlo, rup = [], [], [], []
    p.objsa(foods, clo, cup)
    p.rhssa([protein, energy, bread_cap], rlo, rup)
    for f, lo, up in zip(FOODS, clo, cup):
        print(f"  cost of {f:7s} may move in [{lo:8.4f}, {up:12.4g}]")
    for row, lo, up in zip((protein, energy, bread_cap), rlo, rup):
        print(f"  {row.name:9s} rhs may move in [{lo:9.3f}, {up:12.4g}]")
    # Cheese stays out of the diet until its cost falls by its reduced cost.
    assert abs(clo[2] - (1.6 - p.getRCost(eat["cheese"]))) < 1e-9 and cup[2] >= 1e20

    # Just inside the range of the cost of beans the diet stays the same;
    # just outside it the basis changes and so does the diet.
    basis = [p.getSolution(v) for v in foods]
    for cost, same in ((cup[1] - 1e-3, True), (cup[1] + 1e-3, False)):
        p.chgobj([eat["beans"]], [cost])
        p.solve()
        moved = max(abs(p.getSolution(v) - b) for v, b in zip(foods, basis))
        assert (moved < 1e-7) == same, (cost, moved)
    p.chgobj([eat["beans"]], [FOODS["beans"][0]])

if __name__ == "__main__":
    main()
