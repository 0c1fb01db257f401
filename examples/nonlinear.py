"""A nonlinear model: the least committal distribution of a loaded die.

A die shows faces 1 to 6; over many throws the mean was 4.5 instead of 3.5.
Which probabilities fit that mean while assuming nothing else?  Those of
largest entropy -sum p log p, subject to sum p = 1 and sum i p = 4.5.

The model is solved twice: once with `zarnex.log` in the objective, once with
the term p log p computed by a Python function (`zarnex.user`) that gives its
own derivative.  Both are checked against the closed form: the optimum is
p_i = q^i / sum_j q^j for the q that gives the mean, found here by bisection.
"""

import math

import zarnex

FACES = range(1, 7)
MEAN = 4.5


def closed_form():
    def mean(q):
        w = [q**i for i in FACES]
        return sum(i * wi for i, wi in zip(FACES, w)) / sum(w)

    lo, hi = 1.0, 10.0  # the mean grows with q; q = 1 gives 3.5
    for _ in range(200):
        mid = 0.5 * (lo + hi)
        lo, hi = (mid, hi) if mean(mid) < MEAN else (lo, mid)
    w = [lo**i for i in FACES]
    return [wi / sum(w) for wi in w]


def xlogx(v):
    """The entropy term and its derivative (value, d/dv)."""
    return v * math.log(v), math.log(v) + 1.0


def solve(term):
    p = {i: zarnex.var(lb=1e-9, ub=1, name=f"p{i}") for i in FACES}
    prob = zarnex.problem(name="die", sense=zarnex.maximize)
    prob.setOutputEnabled(False)
    prob.addVariable(p)
    prob.addConstraint(zarnex.Sum(p) == 1)  # a dictionary sums its values
    prob.addConstraint(zarnex.Sum(i * p[i] for i in FACES) == MEAN)
    entropy = 0
    for i in FACES:
        entropy = entropy - term(p[i])
    prob.setObjective(entropy)
    prob.nlpsetinitval(list(p.values()), [1 / 6] * 6)  # start from the fair die
    status = prob.solve()
    # A local solver's optimum; the problem is concave, so it is the optimum.
    assert status[1] == zarnex.enums.SolStatus.FEASIBLE, status
    assert prob.getProbStatusString() == "nlp_solution"
    return prob.getSolution(list(p.values())), prob.getObjVal()


def main():
    expected = closed_form()
    entropy = -sum(v * math.log(v) for v in expected)
    runs = {
        "log in the formula": lambda v: v * zarnex.log(v),
        "user function": lambda v: zarnex.user(xlogx, v, derivatives="always"),
    }
    for label, term in runs.items():
        probs, obj = solve(term)
        print(f"{label}: " + ", ".join(f"p{i}={v:.4f}" for i, v in zip(FACES, probs)) + f"; entropy {obj:.6f}")
        assert all(abs(a - b) < 1e-6 for a, b in zip(probs, expected)), (probs, expected)
        assert abs(obj - entropy) < 1e-7 * abs(entropy)
    print("closed form: " + ", ".join(f"p{i}={v:.4f}" for i, v in zip(FACES, expected)))


if __name__ == "__main__":
    main()
