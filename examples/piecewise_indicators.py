"""Piecewise-linear costs (SOS2 and piecewise-linear constraints) and indicators.

Two plants must make 120 units together.  Plant 1's cost is piecewise
linear through the breakpoints below, written with a special ordered set of
type 2: weights on the breakpoints, at most two neighbours nonzero.  Plant
2's cost is a piecewise-linear constraint (addpwlcons), and plant 2 runs
only when it is started: an indicator says that b == 0 forces its output to
0, and a start costs 60.  The costs are not convex, so the solver has to
branch on the sets.
"""

import zarnex

X1, Y1 = [0.0, 40.0, 70.0, 100.0], [0.0, 200.0, 320.0, 500.0]   # slopes 5, 4, 6
X2, Y2 = [0.0, 30.0, 80.0], [0.0, 180.0, 380.0]                 # slopes 6, 4
DEMAND, START = 120.0, 60.0


def interpolate(xs, ys, x):
    for (a, fa), (b, fb) in zip(zip(xs, ys), zip(xs[1:], ys[1:])):
        if a <= x <= b:
            return fa + (fb - fa) * (x - a) / (b - a)
    raise ValueError(x)


def main():
    q1 = zarnex.var(name="q1", ub=X1[-1])
    q2 = zarnex.var(name="q2", ub=X2[-1])
    cost1 = zarnex.var(name="cost1")
    cost2 = zarnex.var(name="cost2")
    started = zarnex.var(name="started", vartype=zarnex.binary)
    lam = [zarnex.var(name=f"lambda{k}", ub=1) for k in range(len(X1))]

    p = zarnex.problem(name="two_plants")
    p.setOutputEnabled(False)
    p.addVariable(q1, q2, cost1, cost2, started, *lam)
    p.addConstraint(q1 + q2 == DEMAND)
    # Plant 1: q1 and its cost are the same convex combination of two
    # neighbouring breakpoints.
    p.addConstraint(zarnex.Sum(lam) == 1,
                    q1 == zarnex.Sum(x * l for x, l in zip(X1, lam)),
                    cost1 == zarnex.Sum(y * l for y, l in zip(Y1, lam)))
    p.addSOS(zarnex.sos(lam, X1, type=2, name="plant1_pieces"))
    # Plant 2: cost2 = f(q2) through its breakpoints.
    p.addpwlcons([q2], [cost2], [0], X2, Y2)
    # Plant 2 makes nothing unless started.
    p.addIndicator(started == 0, q2 <= 0)
    p.setObjective(cost1 + cost2 + START * started)
    p.solve()

    print(f"cost {p.getObjVal():.2f}: plant 1 makes {p.getSolution(q1):.2f} for {p.getSolution(cost1):.2f}, "
          f"plant 2 makes {p.getSolution(q2):.2f} for {p.getSolution(cost2):.2f}, "
          f"started: {p.getSolution(started) > 0.5}")

    # Checked by a scan over plant 1's output (every half unit, breakpoints
    # included): the best split of the demand by the cost functions alone.
    def total(a):
        b = DEMAND - a
        return interpolate(X1, Y1, a) + interpolate(X2, Y2, b) + (START if b > 0 else 0.0)
    best = min(total(k / 2) for k in range(int(2 * (DEMAND - X2[-1])), int(2 * X1[-1]) + 1))
    assert abs(p.getObjVal() - best) < 1e-6
    assert abs(p.getSolution(cost1) - interpolate(X1, Y1, p.getSolution(q1))) < 1e-6
    assert abs(p.getSolution(cost2) - interpolate(X2, Y2, p.getSolution(q2))) < 1e-6


if __name__ == "__main__":
    main()
