"""Seeded random modelling: sequences of operators on variables, constants,
terms and expressions, each result checked against a plain Python model of
the same polynomial (constant, linear coefficients, quadratic coefficients).

Coefficients stay small integers and binary fractions, so every result is
exact in floating point and compared for equality.  In-place operators are
followed through every name of the object they change."""

import random

import pytest

import zarnex

INF = 1e20
NVARS = 4
LIMIT = 1e6  # results with larger coefficients leave the pool


class Poly:
    """constant + sum lin[i] x_i + sum quad[i, j] x_i x_j (i <= j)."""

    def __init__(self, const=0.0, lin=None, quad=None):
        self.const = float(const)
        self.lin = {k: v for k, v in (lin or {}).items() if v != 0}
        self.quad = {k: v for k, v in (quad or {}).items() if v != 0}

    def degree(self):
        return 2 if self.quad else 1 if self.lin else 0

    def __add__(self, other):
        lin, quad = dict(self.lin), dict(self.quad)
        for k, v in other.lin.items():
            lin[k] = lin.get(k, 0.0) + v
        for k, v in other.quad.items():
            quad[k] = quad.get(k, 0.0) + v
        return Poly(self.const + other.const, lin, quad)

    def scale(self, f):
        return Poly(self.const * f, {k: v * f for k, v in self.lin.items()},
                    {k: v * f for k, v in self.quad.items()})

    def __sub__(self, other):
        return self + other.scale(-1.0)

    def __mul__(self, other):
        assert self.degree() + other.degree() <= 2
        out = self.scale(other.const) + other.scale(self.const) - Poly(self.const * other.const)
        quad = dict(out.quad)
        for i, a in self.lin.items():
            for j, b in other.lin.items():
                k = (min(i, j), max(i, j))
                quad[k] = quad.get(k, 0.0) + a * b
        return Poly(out.const, out.lin, quad)

    def big(self):
        values = [self.const, *self.lin.values(), *self.quad.values()]
        return any(abs(v) > LIMIT for v in values)

    def key(self):
        return (self.const, sorted(self.lin.items()), sorted(self.quad.items()))


class Fuzz:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.vars = [zarnex.var(name=f"x{i}", lb=-10) for i in range(NVARS)]
        self.index = {hash(v): i for i, v in enumerate(self.vars)}
        # (object, its polynomial); the variables stay in the pool for good.
        self.pool = [(v, Poly(lin={i: 1.0})) for i, v in enumerate(self.vars)]

    # -- reading a modelling object back into a polynomial -----------------

    def read_terms(self, obj):
        if isinstance(obj, float):
            return {}, {}
        vs, cs = obj.extractLinear()
        lin = {}
        for v, c in zip(vs, cs):
            assert self.index[hash(v)] not in lin, "a variable listed twice"
            lin[self.index[hash(v)]] = c
        v1, v2, cs = obj.extractQuadratic()
        quad = {}
        for a, b, c in zip(v1, v2, cs):
            i, j = self.index[hash(a)], self.index[hash(b)]
            assert i <= j, "products are ordered by serial"
            assert (i, j) not in quad, "a product listed twice"
            if c == 0 and type(obj).__name__ == "quadterm":
                continue  # a product scaled by zero lists itself
            quad[(i, j)] = c
        return lin, quad

    def read(self, obj):
        """The polynomial of obj; its constant comes out through a
        comparison, which moves it into the bound."""
        assert type(obj).__name__ in ("float", "var", "linterm", "quadterm", "expression"), repr(obj)
        lin, quad = self.read_terms(obj)
        if isinstance(obj, float):
            return Poly(obj)
        c = obj <= 0
        assert c.lb == -INF
        body_lin, body_quad = self.read_terms(c.body)
        assert (body_lin, body_quad) == (lin, quad)
        return Poly(-c.ub, lin, quad)

    def check(self, obj, poly, where):
        got = self.read(obj)
        assert got.key() == poly.key(), f"{where}: {obj!r} reads {got.key()}, wanted {poly.key()}"

    # -- operands -----------------------------------------------------------

    def constant(self):
        return self.rng.choice([0, 1, -1, 2, 3, -4, 0.5, 2.5, -0.25])

    def operand(self):
        """(object, polynomial) from the pool or a new number."""
        if self.rng.random() < 0.2:
            k = self.constant()
            return k, Poly(k)
        return self.rng.choice(self.pool)

    @staticmethod
    def degree(obj, poly):
        # A product of variables scaled by zero is still a product: its own
        # products with terms are of degree three (trees of value zero).
        return 2 if type(obj).__name__ == "quadterm" else poly.degree()

    def keep(self, obj, poly, where):
        self.check(obj, poly, where)
        if not isinstance(obj, float) and not poly.big():
            self.pool.append((obj, poly))
            if len(self.pool) > 40:
                del self.pool[NVARS + self.rng.randrange(len(self.pool) - NVARS)]

    # -- one random step ----------------------------------------------------

    def step(self):
        op = self.rng.choice(["add", "sub", "mul", "neg", "scale", "div", "pow", "sum", "iadd", "isub", "imul",
                              "idiv", "cmp", "cmp"])
        a, pa = self.operand()
        b, pb = self.operand()
        where = f"{op} of {a!r} and {b!r}"
        number = (int, float)
        if isinstance(a, number) and (isinstance(b, number) or op not in ("add", "sub", "mul", "cmp", "sum")):
            return  # plain Python arithmetic
        if op == "add":
            self.keep(a + b, pa + pb, where)
        elif op == "sub":
            self.keep(a - b, pa - pb, where)
        elif op == "mul":
            if self.degree(a, pa) + self.degree(b, pb) <= 2:
                self.keep(a * b, pa * pb, where)
        elif op == "neg":
            self.keep(-a, pa.scale(-1.0), where)
        elif op == "scale":
            k = self.constant()
            self.keep(k * a if self.rng.random() < 0.5 else a * k, pa.scale(k), where)
        elif op == "div":
            k = self.rng.choice([2, -4, 0.5])
            self.keep(a / k, pa.scale(1.0 / k), where)
        elif op == "pow":
            k = self.rng.choice([0, 1, 2])
            if self.degree(a, pa) * k <= 2:
                self.keep(a ** k, Poly(1.0) if k == 0 else pa if k == 1 else pa * pa, where)
        elif op == "sum":
            items = [self.operand() for _ in range(self.rng.randrange(0, 6))]
            total = Poly()
            for _, p in items:
                total = total + p
            before = [(o, p) for o, p in self.pool]
            r = zarnex.Sum([o for o, _ in items])
            self.keep(r, total, where)
            for o, p in before:  # a fold never changes its elements
                self.check(o, p, "element of Sum")
        elif op in ("iadd", "isub", "imul", "idiv"):
            self.in_place(op, a, pa, b, pb, where)
        else:
            self.compare(a, pa, b, pb, where)

    def in_place(self, op, a, pa, b, pb, where):
        t = a
        if op == "iadd":
            t += b
            want = pa + pb
        elif op == "isub":
            t -= b
            want = pa - pb
        elif op == "imul":
            if self.degree(a, pa) + self.degree(b, pb) > 2:
                return
            t *= b
            want = pa * pb
        else:
            k = self.rng.choice([2, -0.5, 4])
            t /= k
            want = pa.scale(1.0 / k)
        if t is a:
            # Changed in place: every name of the object sees the new value.
            self.pool = [(o, want if o is a else p) for o, p in self.pool]
        else:
            self.check(a, pa, f"left operand of {where}")
        self.keep(t, want, where)

    def compare(self, a, pa, b, pb, where):
        sense = self.rng.choice(["<=", ">=", "=="])
        c = {"<=": lambda: a <= b, ">=": lambda: a >= b, "==": lambda: a == b}[sense]()
        assert type(c) is zarnex.constraint, where
        d = pa - pb
        if isinstance(a, (int, float)):
            # k <= e is e >= k for Python: the body is e - k.
            d = pb - pa
            sense = {"<=": ">=", ">=": "<=", "==": "=="}[sense]
        lin, quad = self.read_terms(c.body)
        if isinstance(c.body, float):
            assert c.body == 0.0
        assert (lin, quad) == (d.lin, d.quad), where
        lb = -d.const if sense in (">=", "==") else -INF
        ub = -d.const if sense in ("<=", "==") else INF
        assert (c.lb, c.ub) == (lb, ub), where
        with pytest.raises(TypeError, match="^A constraint has no truth value"):
            bool(c)

    def run(self, steps):
        for _ in range(steps):
            self.step()
        for o, p in self.pool:
            self.check(o, p, "pool at the end")


@pytest.mark.parametrize("seed", range(12))
def test_random_modelling_matches_the_reference(seed):
    Fuzz(seed).run(1500)
