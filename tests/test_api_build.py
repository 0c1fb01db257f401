"""Solver API members that build and change the problem, followed by re-solves
with known optima.

The textbook LP  max 3x + 5y  s.t.  c1: x <= 4,  c2: 2y <= 12,  c3: 3x + 2y <= 18
has the optimum (2, 6) with objective 36.
"""
import pytest

import zarnex


@pytest.fixture
def lp(textbook):
    return textbook


def optimum(p):
    p.solve()
    sol = []
    p.getlpsol(sol)
    return p.attributes.lpobjval, sol


# Each change, given with objects, indices, names and legacy keywords, and the
# optimum (objective, x, y) that follows it.
CHANGES = [
    ("chgbounds", lambda v: ((v["y"],), ("U",), (4.0,)), {}, (30.0, 10 / 3, 4.0)),
    ("chgbounds", lambda v: (), {"mindex": [1], "qbtype": ["U"], "bnd": [4.0]}, (30.0, 10 / 3, 4.0)),
    ("chgbounds", lambda v: (["x", "x"], "LU", [3.0, 3.0]), {}, (31.5, 3.0, 4.5)),
    ("chgobj", lambda v: ([v["x"], "y"], [1.0, 1.0]), {}, (8.0, 2.0, 6.0)),
    ("chgobj", lambda v: (), {"mindex": [0], "obj": [9.0]}, (51.0, 4.0, 3.0)),
    ("chgrhs", lambda v: ([v["c3"]], [24.0]), {}, (42.0, 4.0, 6.0)),
    ("chgrhs", lambda v: (["c2"], [8.0]), {}, (30.0, 10 / 3, 4.0)),
    ("chgcoef", lambda v: (v["c3"], v["y"], 3.0), {}, (30.0, 0.0, 6.0)),
    ("chgcoef", lambda v: (), {"irow": 2, "icol": "y", "dval": 3.0}, (30.0, 0.0, 6.0)),
    ("chgmcoef", lambda v: ([v["c3"], 1], [v["x"], 1], [1.0, 3.0]), {}, (32.0, 4.0, 4.0)),
    ("chgrowtype", lambda v: ([v["c1"]], ["E"]), {}, (27.0, 4.0, 3.0)),
    ("chgobjsense", lambda v: (zarnex.minimize,), {}, (0.0, 0.0, 0.0)),
]


@pytest.mark.parametrize("member, args, kwargs, expected", CHANGES)
def test_change_then_resolve(lp, member, args, kwargs, expected):
    p, x, y, c1, c2, c3 = lp
    objs = {"x": x, "y": y, "c1": c1, "c2": c2, "c3": c3}
    assert optimum(p)[0] == pytest.approx(36.0)
    assert getattr(p, member)(*args(objs), **kwargs) is None
    obj, sol = optimum(p)
    assert (obj, *sol) == pytest.approx(expected)


def test_rhs_range_and_column_type(lp):
    p, x, y, c1, c2, c3 = lp
    # 3.5 <= x <= 4 through a range on c1, y integer: the optimum is (4, 3).
    p.chgrhsrange([c1], [0.5])
    p.chgcoltype([y], ["I"])
    types, rng = [], []
    p.getcoltype(types, x, y)
    p.getrhsrange(rng, c1, c1)
    assert types == ["C", "I"] and rng == [0.5]
    p.solve()
    sol = []
    p.getmipsol(sol)
    assert sol == pytest.approx([4.0, 3.0])
    assert p.attributes.mipobjval == pytest.approx(27.0)


def test_addcols_with_names_and_types_read_back(lp):
    p, x, y, c1, c2, c3 = lp
    # z in c1 and c3, w in c2 only.
    assert p.addcols([2.0, 1.0], [0, 2, 3], [c1, "c3", 1], [1.0, 1.0, 2.0], [0.0, 1.0], [5.0, 8.0],
                     ["z", "w"], ["I", "C"]) is None
    z, w = p.getVariable()[2:]
    assert (z.name, w.name) == ("z", "w")
    assert z.vartype == zarnex.integer and w.lb == 1.0 and w.ub == 8.0
    assert p.getIndex(z) == 2 and p.getIndex(w) == 3
    start, rows, coefs = [], [], []
    p.getcols(start, rows, coefs, 10, z, "w")
    assert start == [0, 2, 3]
    assert rows[0] is c1 and rows[1] is c3 and rows[2] is c2
    assert coefs == [1.0, 1.0, 2.0]
    assert p.getnamelist(2) == ["x", "y", "z", "w"]
    types = []
    p.getcoltype(types, z, w)
    assert types == ["I", "C"]
    # The new var objects work in the modelling interface.
    p.addConstraint(z + w <= 5)
    p.solve()
    assert p.getSolution(z) + p.getSolution(w) <= 5 + 1e-9


def test_addcols_without_names_and_with_legacy_keywords(lp):
    p, *_ = lp
    p.addcols(objx=[1.0], mstart=[0, 1], mrwind=[0], dmatval=[1.0], bdl=[0.0], bdu=[1.0])
    assert len(p.getVariable()) == 3
    assert p.attributes.cols == 3
    assert p.addcols([], [0], [], [], [], []) is None
    assert p.attributes.cols == 3


def test_addrows_with_and_without_names_read_back(lp):
    p, x, y, c1, c2, c3 = lp
    p.addrows(["L", "G"], [7.0, 1.0], [0, 2, 3], [x, "y", 0], [1.0, 1.0, 1.0], None, ["cap", "low"])
    p.addrows(qrtype=["E"], rhs=[2.0], mstart=[0, 1], mclind=[y], dmatval=[1.0])
    cons = p.getConstraint()
    assert len(cons) == 6
    cap, low, fix = cons[3:]
    assert (cap.name, low.name) == ("cap", "low")
    assert cap.ub == 7.0 and low.lb == 1.0 and fix.lb == fix.ub == 2.0
    start, cols, coefs = [], [], []
    p.getrows(start, cols, coefs, 10, cap, fix)
    assert start == [0, 2, 3, 4]
    assert cols == [x, y, x, y] and coefs == [1.0] * 4
    assert p.getnamelist(1, 3, 4) == ["cap", "low"]
    obj, sol = optimum(p)
    assert obj == pytest.approx(22.0) and sol == pytest.approx([4.0, 2.0])
    assert p.getDual(cap) == pytest.approx(0.0)


@pytest.mark.parametrize("args, exc, message", [
    (([1.0, 2.0], [0, 0], [], [], [0, 0], [1, 1]), zarnex.InterfaceError,
     "Mismatched lengths in arguments: expected 3, found 2"),
    (([1.0], [0, 1], [0], [1.0, 2.0], [0], [1]), zarnex.InterfaceError,
     "Mismatched lengths in arguments: expected 1, found 2"),
    (([1.0], [0, 0], [], [], [0], [1], ["a", "b"]), zarnex.ModelError, "Incorrect length of variable name list"),
    (([1.0], [0, 0], [], [], [0], [1], None, ["X"]), zarnex.ModelError, "Incorrect variable type"),
    (([1.0], [0, 0], [], [], [0], [1], None, [1]), zarnex.ModelError, "Cannot get variable type with index 0"),
    (([1.0], [0, 0], [], [], [0], [1], [3]), zarnex.ModelError, "Erroneous name for variable 0"),
    (([1.0], [0, 1], [7], [1.0], [0], [1]), zarnex.SolverError, None),
    (([1.0], [0, 0], [], [], None, [1]), zarnex.InterfaceError,
     "Must provide arguments objcoef, start, rowind, rowcoef, lb, ub"),
])
def test_addcols_errors_leave_the_problem_as_it_was(lp, args, exc, message):
    p = lp[0]
    with pytest.raises(exc) as e:
        p.addcols(*args)
    if message is not None:
        assert str(e.value) == message
    assert p.attributes.cols == 2 and len(p.getVariable()) == 2
    assert optimum(p)[0] == pytest.approx(36.0)


def test_failed_addrows_and_addcols_are_taken_back(lp):
    p = lp[0]
    # With unique names on, a name already in use fails the naming step: the
    # rows and columns the library had added are deleted again.
    assert p.controls.uniquenames == 1
    with pytest.raises(zarnex.SolverError):
        p.addrows(["L", "L"], [1.0, 2.0], [0, 1, 2], ["x", "y"], [1.0, 1.0], None, ["new", "c1"])
    with pytest.raises(zarnex.SolverError):
        p.addcols([1.0], [0, 0], [], [], [0.0], [1.0], ["y"])
    assert p.attributes.rows == 3 and p.attributes.cols == 2
    assert p.getnamelist(1) == ["c1", "c2", "c3"]
    assert optimum(p)[0] == pytest.approx(36.0)
    with pytest.raises(zarnex.ModelError, match="^Incorrect length of constraint name list$"):
        p.addrows(["L"], [1.0], [0, 0], [], [], None, ["a", "b"])
    with pytest.raises(zarnex.InterfaceError, match="^Must provide arguments rowtype, rhs, start, colind, rowcoef$"):
        p.addrows(["L"], None, [0, 0], [], [])
    assert p.attributes.rows == 3 and len(p.getConstraint()) == 3


def test_names_members(lp):
    p, x, y, *_ = lp
    p.addnames(2, ["a", "b"], 0, 1)
    assert p.getnamelist(2) == ["a", "b"]
    with pytest.raises(zarnex.InterfaceError, match="^Invalid name range: 1-0$"):
        p.addnames(2, ["a"], 1, 0)
    with pytest.raises(zarnex.InterfaceError, match=r"^No global sets in problem, cannot use addsetnames\(\)$"):
        p.addsetnames(["s"])
    p.addSOS(zarnex.sos([x, y], [1, 2], type=1))
    p.addsetnames(["s0"])
    assert p.getnamelist(3) == ["s0"]
    with pytest.raises(zarnex.InterfaceError, match="^Element 0 of list is not a string: 5$"):
        p.addsetnames([5])


def test_quadratic_objective_members(lp):
    p, x, y, *_ = lp
    # max 3x + 5y - (x^2 + y^2)/2, Q = -I: on 3x + 2y = 18 at (36/13, 63/13).
    p.chgmqobj([x, y], [x, y], [-1.0, -1.0])
    assert p.getqobj(x, x) == -1.0
    p.chgqobj(x, y, 0.0)
    start, cols, coefs = [], [], []
    assert p.getmqobj(start, cols, coefs, 10, x, y) == 2
    assert cols == [x, y] and coefs == [-1.0, -1.0]
    obj, sol = optimum(p)
    x0, y0 = 36 / 13, 63 / 13
    assert sol == pytest.approx([x0, y0], abs=1e-5)
    assert obj == pytest.approx(3 * x0 + 5 * y0 - (x0 * x0 + y0 * y0) / 2, abs=1e-5)


def test_second_objective_and_indicators(lp):
    p, x, y, c1, c2, c3 = lp
    p.addobj([x], [1.0], 0, 1.0)
    obj = []
    p.getobjn(1, obj, 0, 1)
    assert obj == [1.0, 0.0]
    p.chgobjn(1, [y], [2.0])
    p.getobjn(1, obj, 0, 1)
    assert obj == [1.0, 2.0]
    p.delobj(1)
    b = zarnex.var(vartype=zarnex.binary, name="b")
    p.addVariable(b)
    p.setindicators([c1], [b], [1])
    cols, comps = [], []
    p.getindicators(cols, comps, c1, c2)
    assert cols[0] is b and comps == [1, 0]
    p.delindicators()
    p.getindicators(cols, comps, 0, 0)
    assert comps == [0]


def test_fixmipentities_then_duals_of_the_fixed_lp(lp):
    p, x, y, c1, c2, c3 = lp
    p.chgcoltype([x, y], ["I", "I"])
    p.chgrhs([c3], [17.0])
    p.solve()
    best = []
    p.getmipsol(best)
    assert best == pytest.approx([1.0, 6.0]) and p.attributes.mipobjval == pytest.approx(33.0)
    p.fixmipentities(0)
    lb, ub = [], []
    p.getlb(lb)
    p.getub(ub)
    assert lb == ub == pytest.approx([1.0, 6.0])
    p.lpoptimize()
    duals = []
    p.getlpsol(None, None, duals)
    assert p.attributes.lpobjval == pytest.approx(33.0) and duals == pytest.approx([0.0, 0.0, 0.0])
    with pytest.raises(zarnex.SolverError, match="^fixmipentities: options must be 0"):
        p.fixmipentities(5)


def test_numpy_arrays_and_addrows_without_arguments(lp):
    np = pytest.importorskip("numpy")
    p, x, y, *_ = lp
    p.chgbounds(np.array([1], dtype=np.int32), "U", np.array([4.0]))
    assert optimum(p)[0] == pytest.approx(30.0)
    # Unsigned NumPy integers are not indices.
    with pytest.raises(zarnex.ModelError, match="^Invalid variable object 1$"):
        p.chgbounds(np.array([1], dtype=np.uint32), "U", [4.0])
    with pytest.raises(zarnex.InterfaceError, match="^Must provide arguments rowtype, rhs, start, colind, rowcoef$"):
        p.addrows()
    with pytest.raises(zarnex.InterfaceError, match="^Must provide arguments rowtype, rhs, start, colind, rowcoef$"):
        p.addrows(["L"], [1.0], [0, 0], [], [], nosuchkeyword=1)
