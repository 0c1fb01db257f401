"""Branching directions (kept with the problem, through a directions file and
through column deletion) and strong branching (checked against re-solving with
the bound changed)."""
import pytest

import zarnex


def three_binaries():
    p = zarnex.problem(name="dirs")
    p.setOutputEnabled(False)
    a, b, c = zarnex.var(vartype=zarnex.binary, name="a"), zarnex.var(vartype=zarnex.binary, name="b"), \
        zarnex.var(vartype=zarnex.binary, name="c")
    p.addVariable(a, b, c)
    p.addConstraint(a + b + c <= 2)
    p.setObjective(a + 2 * b + 3 * c, sense=zarnex.maximize)
    return p, a, b, c


def dirs(p):
    out = [], [], [], [], []
    p.getdirs(*out)
    return out


def test_directives_are_kept_and_read_back_with_var_objects():
    p, a, b, c = three_binaries()
    p.loaddirs([c, a], [10, 900], ["U", "D"], [1.5, 0.0], [0.25, 2.0])
    assert dirs(p) == ([a, c], [900, 10], ["D", "U"], [0.0, 1.5], [2.0, 0.25])
    # Legacy keywords, defaults for the arrays left out, names as columns.
    p.loaddirs(mcols=["b"], mpri=[3])
    assert dirs(p) == ([b], [3], ["N"], [0.0], [0.0])
    p.loadbranchdirs([a, b], [-1, 1])
    assert dirs(p) == ([a, b], [500, 3], ["D", "U"], [0.0, 0.0], [0.0, 0.0])
    cols, prios = [], []
    p.getdirs(cols, prios, None, None, None)
    assert (cols, prios) == ([a, b], [500, 3])
    p.loaddirs([])
    assert dirs(p) == ([], [], [], [], [])


def test_directives_round_trip_through_a_file_and_follow_column_deletion(tmp_path):
    p, a, b, c = three_binaries()
    p.loaddirs([a, b, c], [1, 2, 3], ["U", "D", "N"], [0.5, 1.0, 2.0], [3.0, 4.0, 5.0])
    f = str(tmp_path / "prio")
    p.writedirs(f)
    assert (tmp_path / "prio.dir").read_text() == \
        "NAME dirs\na 1 U 0.5 3\nb 2 D 1 4\nc 3 N 2 5\nENDATA\n"
    q, qa, qb, qc = three_binaries()
    q.readdirs(f)
    assert dirs(q) == ([qa, qb, qc], [1, 2, 3], ["U", "D", "N"], [0.5, 1.0, 2.0], [3.0, 4.0, 5.0])
    q.delVariable(qb)
    assert dirs(q) == ([qa, qc], [1, 3], ["U", "N"], [0.5, 2.0], [3.0, 5.0])
    # The file names columns, so it reads into the smaller problem except for b.
    with pytest.raises(zarnex.SolverError, match=r"prio\.dir:3: Unknown column 'b'$"):
        q.readdirs(f)
    assert dirs(q)[0] == [qa, qc]
    # The problem still solves to its optimum (the directives change no solve yet).
    q.solve()
    assert q.attributes.mipobjval == pytest.approx(4.0)


@pytest.mark.parametrize("args, exc, message", [
    (([0], [1001]), zarnex.SolverError, "The priority 1001 of directive 0 is outside 0..1000"),
    (([0], None, ["X"]), zarnex.SolverError,
     "The direction 'X' of directive 0 is not one of U (up first), D (down first), N (none)"),
    (([0, 0],), zarnex.SolverError, "Column 0 is given twice (directive 1): a column has one directive at the most"),
    (([0], None, None, [-1.0]), zarnex.SolverError, "The up pseudo-cost -1 of directive 0 is not a finite value >= 0"),
    (([0, 1], [1]), zarnex.InterfaceError, "Mismatched lengths in arguments: expected 2, found 1"),
])
def test_bad_directives_fail_and_change_nothing(args, exc, message):
    p, a, b, c = three_binaries()
    p.loaddirs([a], [7])
    with pytest.raises(exc) as err:
        p.loaddirs(*args)
    assert str(err.value) == message
    assert dirs(p) == ([a], [7], ["N"], [0.0], [0.0])


@pytest.mark.parametrize("args", [(None,) * 5, ([], 1, [], [], []), ((), [], [], [], [])])
def test_getdirs_needs_lists(args):
    p, *_ = three_binaries()
    with pytest.raises(zarnex.InterfaceError, match=r"^Must provide arguments \(as lists\) to getdirs$"):
        p.getdirs(*args)


def test_strongbranch_gives_the_objectives_of_resolving(textbook):
    p, x, y, c1, c2, c3 = textbook
    p.lpoptimize()
    changes = [(x, "U", 1.0), (x, "L", 3.0), (y, "U", 4.5), (y, "B", 2.0), (x, "L", 5.0)]
    objs, stats = [], []
    p.strongbranch([c[0] for c in changes], [c[1] for c in changes], [c[2] for c in changes], 1000, objs, stats)
    # By hand: x <= 1 gives y = 6, 3 + 30; x >= 3 gives y = 4.5, 9 + 22.5;
    # y <= 4.5 gives x = 3, the same; y = 2 gives x = 4, 12 + 10; x >= 5
    # breaks x <= 4.
    assert stats == [1, 1, 1, 1, 2]
    assert objs[:4] == pytest.approx([33.0, 31.5, 31.5, 22.0])
    assert objs[4] == -1e20
    for (col, bndtype, value), obj in zip(changes[:4], objs):
        lb, ub = [], []
        p.getlb(lb)
        p.getub(ub)
        p.chgbounds([col], [bndtype], [value])
        p.lpoptimize()
        assert p.attributes.lpobjval == pytest.approx(obj)
        p.chgbounds([x, y, x, y], ["L", "L", "U", "U"], lb + ub)
    p.lpoptimize()
    assert p.attributes.lpobjval == pytest.approx(36.0)


def test_strongbranch_bad_input(textbook):
    p, x, y, *_ = textbook
    objs, stats = [], []
    with pytest.raises(zarnex.SolverError, match=r"^Strong branching needs a basis of the problem as it stands"):
        p.strongbranch([x], ["U"], [1.0], 10, objs, stats)
    p.lpoptimize()
    with pytest.raises(zarnex.SolverError, match=r"^Bound type 'X' of bound change 0 is not one of L, U, B$"):
        p.strongbranch([x], ["X"], [1.0], 10, objs, stats)
    with pytest.raises(zarnex.InterfaceError, match=r"^Mismatched lengths in arguments: expected 1, found 2$"):
        p.strongbranch([x], ["U", "L"], [1.0], 10, objs, stats)
    with pytest.raises(zarnex.SolverError, match=r"^The iteration limit is negative \(-1\)$"):
        p.strongbranch([x], ["U"], [1.0], -1, objs, stats)
    assert (objs, stats) == ([], [])
