"""loadproblem: the textbook LP  max 3x + 5y  s.t.  x <= 4, 2y <= 12, 3x + 2y <= 18
loaded from column-wise arrays solves to (2, 6) with objective 36, like the same
model built with the modelling interface."""
import pytest

import zarnex

# Column x has 1 in row 0 and 3 in row 2; column y has 2 in row 1 and 2 in row 2.
LP = dict(probname="textbook", rowtype=["L", "L", "L"], rhs=[4.0, 12.0, 18.0], rng=None, objcoef=[3.0, 5.0],
          start=[0, 2, 4], collen=None, rowind=[0, 2, 1, 2], rowcoef=[1.0, 3.0, 2.0, 2.0], lb=[0.0, 0.0],
          ub=[1e20, 1e20])


@pytest.fixture
def p():
    p = zarnex.problem()
    p.setOutputEnabled(False)
    return p


def solve_max(p):
    p.chgobjsense(zarnex.maximize)
    p.solve()
    x = []
    p.getlpsol(x)
    return p.attributes.lpobjval, x


def test_loaded_lp_solves_like_the_model_and_has_objects(p):
    assert p.loadproblem(**LP, colnames=["x", "y"], rownames=["c1", "c2", "c3"]) is None
    obj, sol = solve_max(p)
    assert obj == pytest.approx(36.0) and sol == pytest.approx([2.0, 6.0])
    x, y = p.getVariable()
    c1, c2, c3 = p.getConstraint()
    assert (x.name, y.name, c3.name) == ("x", "y", "c3")
    assert p.getSolution(y) == pytest.approx(6.0)
    assert p.getDual(c3) == pytest.approx(1.0)
    # The objects work as arguments of the members and in the modelling interface.
    assert p.getcoef(c3, x) == 3.0
    p.addConstraint(x + y <= 7)
    obj, sol = solve_max(p)
    assert obj == pytest.approx(33.0) and sol == pytest.approx([1.0, 6.0])


@pytest.mark.parametrize("start, collen", [([0, 2, 4], None), ([0, 2], [2, 2])])
def test_start_with_and_without_column_lengths(p, start, collen):
    p.loadproblem(**{**LP, "start": start, "collen": collen})
    assert solve_max(p)[0] == pytest.approx(36.0)


def test_start_with_a_final_entry_decides_the_coefficient_count(p):
    # Two columns with start=[0, 2, 3]: three coefficients; with collen=[2, 1], start=[0, 2].
    base = dict(probname="three", rowtype=["L", "L"], rhs=[4.0, 6.0], rng=None, objcoef=[1.0, 1.0], collen=None,
                rowind=[0, 1, 1], rowcoef=[1.0, 1.0, 1.0], lb=[0.0, 0.0], ub=[1e20, 1e20])
    p.loadproblem(**{**base, "start": [0, 2, 3]})
    start, rows, coefs = [], [], []
    p.getcols(start, rows, coefs, 10, 0, 1)
    assert start == [0, 2, 3] and coefs == [1.0, 1.0, 1.0]
    p.loadproblem(**{**base, "start": [0, 2], "collen": [2, 1]})
    p.getcols(start, rows, coefs, 10, 0, 1)
    assert start == [0, 2, 3]
    with pytest.raises(zarnex.InterfaceError, match="^Mismatched lengths in arguments: expected 3, found 2$"):
        p.loadproblem(**{**base, "start": [0, 2]})


def test_entities_give_their_letters_to_the_variables(p):
    p.loadproblem(**{**LP, "rhs": [4.0, 12.0, 17.0]}, coltype=["I"], entind=[1], colnames=["x", "y"])
    x, y = p.getVariable()
    assert x.vartype == zarnex.continuous and y.vartype == zarnex.integer
    p.chgobjsense(zarnex.maximize)
    p.solve()
    sol = []
    p.getmipsol(sol)
    assert sol == pytest.approx([5 / 3, 6.0])


def test_quadratic_objective_and_sets(p):
    # max 3x + 5y - (x^2 + y^2)/2 on the textbook constraints: (36/13, 63/13).
    p.loadproblem(**LP, objqcol1=[0, 1], objqcol2=[0, 1], objqcoef=[-1.0, -1.0])
    obj, sol = solve_max(p)
    assert sol == pytest.approx([36 / 13, 63 / 13], abs=1e-5)
    # A set of type 1 over both columns: only one of them may be nonzero.
    p.loadproblem(**{**LP, "ub": [10.0, 10.0]}, settype=["1"], setstart=[0, 2], setind=[0, 1], refval=[1.0, 2.0])
    assert len(p.getSOS()) == 1
    assert solve_max(p)[0] == pytest.approx(30.0)


def test_quadratic_rows(p):
    # max x + y  s.t.  x^2 + y^2 <= 2  (as row 0, with no linear part).
    p.loadproblem("disc", ["L"], [2.0], None, [1.0, 1.0], [0, 0, 0], None, [], [], [-10.0, -10.0], [10.0, 10.0],
                  qrowind=[0], nrowqcoefs=[2], rowqcol1=[0, 1], rowqcol2=[0, 1], rowqcoef=[1.0, 1.0])
    assert solve_max(p)[1] == pytest.approx([1.0, 1.0], abs=1e-3)


@pytest.mark.parametrize("extra, message", [
    ({"objqcol1": [0]}, "Incomplete list of parameters specified for the quadratic objective component"),
    ({"objqcol2": [0], "objqcoef": [1.0]},
     "Incomplete list of parameters specified for the quadratic objective component"),
    ({"qrowind": [0], "nrowqcoefs": [1]}, "Incomplete list of parameters specified for the quadratic rows component"),
    ({"entind": [0]}, "Incomplete list of parameters specified for the global entities"),
    ({"coltype": ["I"]}, "Incomplete list of parameters specified for the global entities"),
    ({"settype": ["1"], "setstart": [0, 1]}, "Incomplete list of parameters specified for the SOS"),
    ({"objqcol1": [0], "entind": [0]},
     "Incomplete list of parameters specified for the quadratic objective component"),
])
def test_incomplete_groups(p, extra, message):
    with pytest.raises(zarnex.InterfaceError) as e:
        p.loadproblem(**LP, **extra)
    assert str(e.value) == message


@pytest.mark.parametrize("change, exc, message", [
    ({"rhs": [4.0, 12.0]}, zarnex.InterfaceError, "Mismatched lengths in arguments: expected 3, found 2"),
    ({"lb": [0.0]}, zarnex.InterfaceError, "Mismatched lengths in arguments: expected 2, found 1"),
    ({"rowcoef": [1.0]}, zarnex.InterfaceError, "Mismatched lengths in arguments: expected 4, found 1"),
    ({"coltype": ["X"], "entind": [0]}, zarnex.ModelError, "Incorrect variable type"),
    ({"rowind": [0, 2, 1, 7]}, zarnex.SolverError, None),
])
def test_bad_input_leaves_the_problem_as_it_was(p, change, exc, message):
    x = zarnex.var(name="keep")
    p.addVariable(x)
    with pytest.raises(exc) as e:
        p.loadproblem(**{**LP, **change})
    if message:
        assert str(e.value) == message
    assert p.getVariable() == [x] and p.attributes.cols == 1


def test_failed_naming_empties_the_problem(p):
    with pytest.raises(zarnex.SolverError):
        p.loadproblem(**LP, colnames=["x", "x"])
    assert p.attributes.cols == 0 and p.attributes.rows == 0
    assert p.getVariable() == [] and p.getConstraint() == []


def test_legacy_keywords(p):
    p.loadproblem(probname="legacy", qrtypes=["L", "L", "L"], rhs=[4.0, 12.0, 18.0], range=None, obj=[3.0, 5.0],
                  mstart=[0, 2, 4], mnel=None, mrwind=[0, 2, 1, 2], dmatval=[1.0, 3.0, 2.0, 2.0], dlb=[0.0, 0.0],
                  dub=[1e20, 1e20], qgtype=["I"], mgcols=[0])
    assert p.getVariable()[0].vartype == zarnex.integer
    assert solve_max(p)[0] == pytest.approx(36.0)
