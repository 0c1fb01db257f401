"""Numbers given to the building and changing members: the library refuses
NaN, infinite coefficients and infinite limits on the side where they do not
mean "no limit", the member raises its message, and the problem is left as
it was (the textbook LP max 3x + 5y, x <= 4, 2y <= 12, 3x + 2y <= 18 keeps
its optimum 36)."""
import math

import pytest

import zarnex
from conftest import textbook_lp

NAN, INF = math.nan, math.inf


LOWER_PLUS_INF = "a lower limit may be -infinity (none) but not +infinity"
UPPER_MINUS_INF = "an upper limit may be +infinity (none) but not -infinity"
FINITE = "only finite values are allowed"


@pytest.mark.parametrize("call, message", [
    (lambda p, x, y, c1, c2, c3: p.chgbounds([x], ["L"], [INF]),
     f"Bound value of entry 0 is +infinity (inf): {LOWER_PLUS_INF}"),
    (lambda p, x, y, c1, c2, c3: p.chgbounds([x, y], ["U", "U"], [3.0, -1e20]),
     f"Bound value of entry 1 is -infinity (-1e+20): {UPPER_MINUS_INF}"),
    (lambda p, x, y, c1, c2, c3: p.chgbounds([y], ["B"], [NAN]), "Bound value of entry 0 is not a number"),
    (lambda p, x, y, c1, c2, c3: p.chgobj([x], [NAN]), "Objective coefficient of entry 0 is not a number"),
    (lambda p, x, y, c1, c2, c3: p.chgobj([y], [-INF]),
     f"Objective coefficient of entry 0 is infinite (-inf): {FINITE}"),
    (lambda p, x, y, c1, c2, c3: p.chgrhs([c3], [-INF]),
     f"Right-hand side of entry 0 is -infinity (-inf): {UPPER_MINUS_INF}"),
    (lambda p, x, y, c1, c2, c3: p.chgrhs([c1, c2], [1.0, NAN]), "Right-hand side of entry 1 is not a number"),
    (lambda p, x, y, c1, c2, c3: p.chgrhsrange([c2], [NAN]), "Range of entry 0 is not a number"),
    (lambda p, x, y, c1, c2, c3: p.chgcoef(c3, x, INF), f"Coefficient 0 is infinite (inf): {FINITE}"),
    (lambda p, x, y, c1, c2, c3: p.chgmcoef([c1, c3], [x, y], [1.0, NAN]), "Coefficient 1 is not a number"),
    (lambda p, x, y, c1, c2, c3: p.chgqobj(x, y, NAN), "Quadratic coefficient 0 is not a number"),
    (lambda p, x, y, c1, c2, c3: p.chgmqobj([x], [x], [-1e20]),
     f"Quadratic coefficient 0 is infinite (-1e+20): {FINITE}"),
    (lambda p, x, y, c1, c2, c3: p.addqmatrix(c1, [x], [y], [INF]),
     f"Quadratic coefficient 0 is infinite (inf): {FINITE}"),
    (lambda p, x, y, c1, c2, c3: p.addcols([1.0], [0, 1], [c1], [NAN], [0.0], [1.0]),
     "Coefficient of matrix entry 0 is not a number"),
    (lambda p, x, y, c1, c2, c3: p.addcols([0.0], [0, 0], [], [], [INF], [INF]),
     f"Lower bound of new column 0 is +infinity (inf): {LOWER_PLUS_INF}"),
    (lambda p, x, y, c1, c2, c3: p.addrows(["G"], [INF], [0, 1], [x], [1.0]),
     f"Right-hand side of new row 0 is +infinity (inf): {LOWER_PLUS_INF}"),
    (lambda p, x, y, c1, c2, c3: p.addrows(["E"], [INF], [0, 2], [x, y], [1.0, 1.0]),
     f"Right-hand side of new row 0 is infinite (inf): {FINITE}"),
    (lambda p, x, y, c1, c2, c3: p.loadproblem("bad", ["L"], [1.0], None, [1.0], [0, 1], None, [0], [1.0],
                                               [-INF], [-INF]),
     f"Upper bound of new column 0 is -infinity (-inf): {UPPER_MINUS_INF}"),
], ids=lambda v: v if isinstance(v, str) and len(v) < 12 else None)
def test_members_refuse_numbers_the_library_refuses(call, message):
    p, *rest = textbook_lp()
    with pytest.raises(zarnex.SolverError) as err:
        call(p, *rest)
    assert str(err.value) == message
    assert (p.attributes.cols, p.attributes.rows) == (2, 3)
    p.solve()
    assert p.attributes.lpobjval == pytest.approx(36.0)


def test_addrows_refuses_an_infinite_coefficient_in_the_body_it_builds():
    p, x, y, c1, c2, c3 = textbook_lp()
    with pytest.raises(zarnex.ModelError, match="^Invalid number in expression: infinite coefficient or constant$"):
        p.addrows(["E"], [1.0], [0, 2], [x, y], [1.0, -INF])
    assert (p.attributes.cols, p.attributes.rows) == (2, 3)
    p.solve()
    assert p.attributes.lpobjval == pytest.approx(36.0)


def test_infinite_limits_on_their_own_side_are_accepted():
    p, x, y, c1, c2, c3 = textbook_lp()
    p.chgbounds([x, x], ["L", "U"], [-INF, 1e20])
    p.chgrhs([c1], [INF])
    p.addrows(["G"], [-INF], [0, 1], [y], [1.0])
    p.solve()
    assert p.attributes.lpobjval == pytest.approx(36.0)
