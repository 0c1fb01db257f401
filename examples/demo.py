"""The zarnex demo: a small production-planning model, solved and printed.

A workshop makes tables, chairs and shelves.  Each product needs hours of
cutting, assembly and finishing, and earns a profit per unit; a product line
that runs at all costs a fixed set-up and must make at least a minimum batch,
and no more can be sold than the demand.  How many of each should be made
this week?
"""

import zarnex

PRODUCTS = {
    #           profit  cutting assembly finishing  set-up  min batch  demand
    "tables":   (90.0,  4.0,    3.0,     2.0,       300.0,  5,         20),
    "chairs":   (35.0,  1.5,    1.0,     1.5,       150.0,  10,        40),
    "shelves":  (50.0,  2.0,    2.5,     3.0,       200.0,  8,         25),
}
HOURS = {"cutting": 120.0, "assembly": 100.0, "finishing": 80.0}


def main():
    make = {n: zarnex.var(vartype=zarnex.integer, ub=data[6], name=f"make_{n}") for n, data in PRODUCTS.items()}
    run = {n: zarnex.var(vartype=zarnex.binary, name=f"run_{n}") for n in PRODUCTS}

    p = zarnex.problem(name="production", sense=zarnex.maximize)
    p.setOutputEnabled(False)
    p.addVariable(make, run)

    for k, (resource, hours) in enumerate(HOURS.items()):
        used = zarnex.Sum(data[1 + k] * make[n] for n, data in PRODUCTS.items())
        p.addConstraint(zarnex.constraint(used <= hours, name=resource))
    for n, (_, _, _, _, _, batch, demand) in PRODUCTS.items():
        # Nothing is made unless the line runs, and a running line makes a batch.
        p.addConstraint(make[n] <= demand * run[n], make[n] >= batch * run[n])

    p.setObjective(zarnex.Sum(PRODUCTS[n][0] * make[n] - PRODUCTS[n][4] * run[n] for n in PRODUCTS))
    solvestatus, solstatus = p.solve()
    print("solve:", solvestatus.name, " solution:", solstatus.name, " status:", p.getProbStatusString())
    print(f"profit: {p.getObjVal():.2f}")
    for n in PRODUCTS:
        print(f"  {n:8s} {round(p.getSolution(make[n])) + 0:5d}   line running: {p.getSolution(run[n]) > 0.5}")
    for resource, hours in HOURS.items():
        print(f"  {resource:10s} {hours - p.getSlack(resource):6.1f} of {hours:.0f} hours used")
    zarnex.free()


if __name__ == "__main__":
    main()
