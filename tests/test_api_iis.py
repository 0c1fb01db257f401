"""Infeasibility analysis and repair members: irreducible infeasible
subsystems (IIS) of small models whose conflicts are known by hand, and
repairs whose smallest violation is known."""
import random

import pytest

import zarnex
from zarnex.enums import SolStatus


def problem(*variables, name="iis"):
    p = zarnex.problem(name=name)
    p.setOutputEnabled(False)
    p.addVariable(*variables)
    return p


@pytest.fixture
def conflict():
    """cap: x + y <= 2 and need: x >= 3 conflict through y >= 0; the rows
    free and link (z <= 5, y + z >= 1) take no part."""
    x, y, z = (zarnex.var(ub=10, name=n) for n in "xyz")
    p = problem(x, y, z)
    rows = [zarnex.constraint(x + y <= 2, name="cap"), zarnex.constraint(x >= 3, name="need"),
            zarnex.constraint(z <= 5, name="free"), zarnex.constraint(y + z >= 1, name="link")]
    p.addConstraint(*rows)
    p.setObjective(x + y + z)
    return p, (x, y, z), rows


def iis_data(p, num):
    out = [[] for _ in range(8)]
    assert p.getiisdata(num, *out) is None
    return out


def test_lp_gives_exactly_the_known_conflict_with_its_proof(conflict):
    p, (x, y, z), (cap, need, free, link) = conflict
    assert p.solve()[1] == SolStatus.INFEASIBLE
    assert p.iisfirst(1) == 0
    rows, cols, types, bounds, duals, djs, isorows, isocols = iis_data(p, 1)
    assert len(rows) == 2 and rows[0] is cap and rows[1] is need
    assert cols[0] is y and len(cols) == 1
    assert (types, bounds) == (["L", "G"], ["L"])
    # -(x + y) + x + y = 0 while -2 + 3 + 0 = 1: the proof, and the smallest
    # total violation.
    assert duals == pytest.approx([-1.0, 1.0]) and djs == pytest.approx([1.0])
    assert (isorows, isocols) == (["2", "2"], ["2"])
    sizes = [[], [], [], []]
    assert p.iisstatus(*sizes) == 1
    assert sizes == [[2], [1], [pytest.approx(1.0)], [1]]
    assert p.iisnext() == 1
    p.iisisolations(1)
    assert iis_data(p, 1)[6:] == [["1", "1"], ["1"]]


def test_all_finds_two_disjoint_conflicts(conflict):
    p, (x, y, z), (cap, need, free, link) = conflict
    high = zarnex.constraint(z >= 6, name="high")
    p.addConstraint(high)
    p.iisall()
    assert p.iisstatus([], [], [], []) == 2
    found = []
    for k in (1, 2):
        rows = []
        p.getiisdata(k, rows)
        found.append({r.name for r in rows})
    assert sorted(found, key=sorted) == [{"cap", "need"}, {"free", "high"}]


def test_mip_infeasible_by_integrality():
    # 2x - 2y = 1 has no integer solution; its relaxation has many.
    x, y = (zarnex.var(vartype=zarnex.integer, ub=10, name=n) for n in "xy")
    p = problem(x, y)
    odd = zarnex.constraint(2 * x - 2 * y == 1, name="odd")
    p.addConstraint(odd, zarnex.constraint(x + y <= 15, name="roomy"))
    p.lpoptimize()
    assert p.attributes.solstatus == SolStatus.OPTIMAL
    assert p.iisfirst(1) == 0
    rows, cols, types, bounds, duals = [], [], [], [], []
    p.getiisdata(1, rows, cols, types, bounds, duals)
    assert rows == [odd] and rows[0] is odd
    assert (cols, types, bounds, duals) == ([], ["E"], [], [0.0])


def test_a_set_takes_part_as_its_index():
    x, y = (zarnex.var(ub=5, name=n) for n in "xy")
    p = problem(x, y)
    p.addSOS(zarnex.sos([x, y], [1, 2], type=1))
    rx, ry = zarnex.constraint(x >= 1, name="rx"), zarnex.constraint(y >= 1, name="ry")
    p.addConstraint(rx, ry)
    assert p.iisfirst(1) == 0
    rows, types = [], []
    p.getiisdata(1, rows, None, types)
    assert rows[0] is rx and rows[1] is ry and rows[2] == 0
    assert types == ["G", "G", "1"]


def test_an_iis_without_members_gives_none():
    # x is integer between 0.2 and 0.8, and in a set, so its bounds are the
    # set's own: nothing that can be left out makes the problem feasible.
    x, z = zarnex.var(vartype=zarnex.integer, lb=0.2, ub=0.8, name="x"), zarnex.var(ub=1, name="z")
    p = problem(x, z)
    p.addSOS(zarnex.sos([x, z], [1, 2], type=1))
    assert p.iisfirst(1) == 0
    sizes = [[], [], [], []]
    assert p.iisstatus(*sizes) == 1 and sizes[:2] == [[0], [0]]
    rows = ["untouched"]
    assert p.getiisdata(1, rows) is None and rows == ["untouched"]


def test_the_iis_written_as_a_problem_file_is_infeasible(conflict, tmp_path):
    p = conflict[0]
    p.iisfirst(1)
    path = str(tmp_path / "conflict.lp")
    p.iiswrite(1, path, 0, "l")
    q = zarnex.problem()
    q.setOutputEnabled(False)
    q.read(path)
    assert (q.attributes.rows, q.attributes.cols) == (2, 2)
    assert q.solve()[1] == SolStatus.INFEASIBLE
    listing = str(tmp_path / "conflict.csv")
    p.iiswrite(1, listing, 1, "")
    with open(listing) as f:
        assert f.read() == "kind,name,type,dual,isolated\nrow,cap,L,-1,2\nrow,need,G,1,2\nbound,y,L,1,2\n"


def random_infeasible_lp(seed):
    rng = random.Random(seed)
    while True:
        xs = [zarnex.var(ub=5, name=f"x{j}") for j in range(6)]
        p = problem(*xs)
        for i in range(8):
            body = zarnex.Sum(rng.randint(-3, 3) * x for x in xs)
            rhs = rng.randint(-5, 10)
            p.addConstraint(zarnex.constraint(body <= rhs if rng.random() < 0.5 else body >= rhs, name=f"r{i}"))
        if p.solve()[1] == SolStatus.INFEASIBLE:
            return p


@pytest.mark.parametrize("seed", range(5))
def test_a_random_iis_is_infeasible_and_needs_each_member(seed, tmp_path):
    """Checked aside from the search: the IIS goes through a problem file and
    plain solves, once whole and once without each row and each bound."""
    p = random_infeasible_lp(seed)
    assert p.iisfirst(1) == 0
    rows, cols, types, bounds = [], [], [], []
    p.getiisdata(1, rows, cols, types, bounds)
    path = str(tmp_path / "iis.lp")
    p.iiswrite(1, path, 0, "l")

    def written():
        q = zarnex.problem()
        q.setOutputEnabled(False)
        q.read(path)
        return q

    q = written()
    assert q.solve()[1] == SolStatus.INFEASIBLE
    assert q.attributes.rows == len(rows)
    lbs, ubs = [], []
    q.getlb(lbs)
    q.getub(ubs)
    finite = [(j, side, free) for j in range(q.attributes.cols)
              for side, value, free in (("L", lbs[j], -1e20), ("U", ubs[j], 1e20)) if abs(value) < 1e20]
    assert len(finite) == sum(2 if b == "B" else 1 for b in bounds)
    for i in range(q.attributes.rows):
        q = written()
        q.chgrowtype([i], ["N"])
        assert q.solve()[1] == SolStatus.OPTIMAL
    for j, side, free in finite:
        q = written()
        q.chgbounds([j], [side], [free])
        assert q.solve()[1] == SolStatus.OPTIMAL


# ---- repair -------------------------------------------------------------------


def shortfall():
    """short: x + y >= 10 with x <= 3 and y <= 4: at least 3 short."""
    x, y = zarnex.var(ub=3, name="x"), zarnex.var(ub=4, name="y")
    p = problem(x, y)
    p.addConstraint(zarnex.constraint(x + y >= 10, name="short"))
    p.setObjective(x, sense=zarnex.maximize)  # for the second phase
    return p


def violation(x, y):
    return max(0.0, 10 - x - y) + max(0.0, x - 3) + max(0.0, y - 4)


@pytest.mark.parametrize("ge, lb, ub, phase2, flags, point", [
    ([1], [0, 0], [0, 0], "n", "", (3, 4)),    # only the row moves
    ([0], [0, 0], [1, 0], "n", "", (6, 4)),    # only the bound of x
    ([1], [1, 1], [1, 2], "n", "", (3, 7)),    # y's bound is the cheapest (preference 2)
    ([1], [1, 1], [1, 1], "n", "q", (4, 5)),   # squares share the 3 equally
    ([1], [1, 1], [1, 1], "o", "", (6, 4)),    # the largest x within the smallest violation
    ([1], [1, 1], [1, 1], "n", "", None),      # any point 3 short
], ids=["row", "bound", "preference", "squares", "phase2", "any"])
def test_repair_finds_the_known_smallest_violation(ge, lb, ub, phase2, flags, point):
    p = shortfall()
    assert p.repairweightedinfeas([0], ge, lb, ub, phase2, 0.0, flags) == 0
    x, slack = [], []
    p.getlpsol(x, slack)
    assert violation(*x) == pytest.approx(3.0)
    if point is not None:
        assert x == pytest.approx(list(point))
    assert slack == pytest.approx([10 - x[0] - x[1]])  # the row's violation shows in its slack


def test_repair_with_relax_limits_and_uniform_preferences():
    p = shortfall()
    caps = dict(lerelax=[1e20], lbrelax=[0, 0], ubrelax=[1, 1])
    assert p.repairweightedinfeasbounds([0], [1], [0, 0], [1, 1], gerelax=[0], phase2="n", delta=0.0, flags="",
                                        **caps) == 1
    assert p.repairweightedinfeasbounds([0], [1], [0, 0], [1, 1], gerelax=[1], phase2="n", delta=0.0, flags="",
                                        **caps) == 0
    x = []
    p.getlpsol(x)
    assert x == pytest.approx([4.0, 5.0])
    q = shortfall()
    assert q.repairinfeas("s", "n", " ", 1.0, 1.0, 1.0, 1.0, 0.0) == 0
    q.getlpsol(x)
    assert violation(*x) == pytest.approx(3.0)


@pytest.mark.parametrize("call, exc, message", [
    (lambda p: p.getiisdata(1, []), zarnex.SolverError,
     "No IIS has been found for the problem as it stands; call ZRNXiisfirst first"),
    (lambda p: p.iisnext(), zarnex.SolverError,
     "ZRNXiisnext: no IIS has been found for the problem as it stands; call ZRNXiisfirst first"),
    (lambda p: p.iisfirst(3), zarnex.SolverError,
     "IIS mode 3 is not valid: use 0 (an infeasible subsystem) or 1 (an irreducible one)"),
    (lambda p: (p.iisfirst(1), p.getiisdata(2, [])), zarnex.SolverError,
     "IIS number 2 is out of range: 1 IIS have been found (1 to 1)"),
    (lambda p: (p.iisfirst(1), p.getiisdata(1, ())), zarnex.ModelError, "Unexpected argument to conv_arr2obj"),
    (lambda p: (p.iisfirst(1), p.iiswrite(1, "x.lp", 5, "")), zarnex.SolverError,
     "IIS file type 5 is not valid: use 0 (a problem file) or 1 (a comma-separated list)"),
    (lambda p: p.repairweightedinfeas([1], [1], [1, 1, 1], [1, 1, 1], "n", 0.0, ""), zarnex.InterfaceError,
     "Mismatched lengths in arguments: expected 4, found 1"),
    (lambda p: p.repairinfeas("s", "n", " ", -1.0, 1.0, 1.0, 1.0, 0.0), zarnex.SolverError,
     "The preference -1 of row 0 is not valid: it must be finite and 0 or more"),
    (lambda p: p.repairinfeas("n", "n", " ", 1.0, 1.0, 1.0, 1.0, 0.0), zarnex.SolverError,
     "Repair: the penalty 'n' (number of relaxed rows and bounds) is not supported yet"),
    (lambda p: p.repairweightedinfeas([1] * 4, [1] * 4, [1] * 3, [1] * 3, "n", 0.0, "x"), zarnex.SolverError,
     "Unknown repair flag 'x' in \"x\": use s (sum of violations), q (sum of squares), v (log each relaxation)"),
], ids=["data_before_search", "next_before_first", "mode", "number", "not_a_list", "file_type", "length",
        "preference", "penalty", "flag"])
def test_bad_calls_give_the_library_message(conflict, call, exc, message):
    p = conflict[0]
    with pytest.raises(exc) as e:
        call(p)
    assert str(e.value) == message


def test_a_change_of_the_problem_forgets_the_iis(conflict):
    p, (x, y, z), rows = conflict
    p.iisfirst(1)
    p.chgrhs([rows[1]], [1.0])
    assert p.iisstatus([], [], [], []) == 0
    assert p.iisfirst(1) == 1  # now feasible


def test_the_readme_example_prints_what_it_shows(capsys):
    import pathlib
    readme = (pathlib.Path(__file__).parent.parent / "README.md").read_text()
    section = readme.split("### Infeasible problems", 1)[1]
    exec(section.split("```python\n", 1)[1].split("```", 1)[0], {})
    printed = [line for line in capsys.readouterr().out.splitlines() if line.startswith("[")]
    assert printed == ["[short] [x, y] ['G'] ['U', 'U']", "[3.0, 4.0]"]
