"""Solver API members for controls, solving and files, on the textbook LP
max 3x + 5y  s.t.  x <= 4, 2y <= 12, 3x + 2y <= 18 (optimum (2, 6), objective 36)."""
import os

import pytest

import zarnex


@pytest.fixture
def lp():
    p = zarnex.problem(name="textbook")
    p.setOutputEnabled(False)
    x = zarnex.var(name="x")
    y = zarnex.var(name="y", vartype=zarnex.integer)
    p.addVariable(x, y)
    p.addConstraint(zarnex.constraint(x <= 4, name="c1"), zarnex.constraint(2 * y <= 12, name="c2"),
                    zarnex.constraint(3 * x + 2 * y <= 17, name="c3"))
    p.setObjective(3 * x + 5 * y, sense=zarnex.maximize)
    return p, x, y


def lpsol(p):
    x = []
    p.getlpsol(x)
    return x


def test_lpoptimize_and_mipoptimize(lp):
    p, x, y = lp
    # The relaxation has y = 6, x = 5/3; with y integer it is the same point.
    p.lpoptimize("d")
    assert lpsol(p) == pytest.approx([5 / 3, 6.0])
    assert p.attributes.lpobjval == pytest.approx(35.0)
    p.chgrhs([2], [18.5])
    p.mipoptimize()
    sol = []
    p.getmipsol(sol)
    assert sol == pytest.approx([6.5 / 3, 6.0])
    with pytest.raises(zarnex.SolverError):
        p.lpoptimize("q")


def test_controls_members(lp):
    p = lp[0]
    fresh = zarnex.problem()
    default = fresh.controls.timelimit
    q = zarnex.problem()
    q.controls.timelimit = 12.5
    p.copycontrols(q)
    assert p.controls.timelimit == 12.5
    p.setdefaultcontrol("timelimit")
    assert p.controls.timelimit == default
    p.controls.timelimit = 3.0
    ident, _ = p.getcontrolinfo("timelimit")
    p.setdefaultcontrol(ipar=ident)
    assert p.controls.timelimit == default
    p.controls.timelimit = 3.0
    p.setdefaults()
    assert p.controls.timelimit == default
    p.dumpcontrols()
    with pytest.raises(zarnex.InterfaceError, match="^Incorrect control name$"):
        p.setdefaultcontrol("nosuchcontrol")
    with pytest.raises(zarnex.ModelError, match="^A problem must be passed for copying controls$"):
        p.copycontrols(3)


@pytest.mark.parametrize("writer, reader, name", [
    ("writebinsol", "readbinsol", "sol.sol"),
    ("writeslxsol", "readslxsol", "sol.slx"),
])
def test_solution_files_read_back(lp, tmp_path, writer, reader, name):
    p, x, y = lp
    p.solve()
    best = []
    p.getmipsol(best)
    path = str(tmp_path / name)
    getattr(p, writer)(path)
    assert os.path.getsize(path) > 0
    # A worse solution first, then the file's solution back.
    assert p.loadmipsol([0.0, 0.0]) == 0
    getattr(p, reader)(path, "")
    again = []
    p.getmipsol(again)
    assert again == pytest.approx(best)


@pytest.mark.parametrize("writer, name, needle", [
    ("writesol", "sol.csv", "x"),
    ("writeprtsol", "sol.prt", "c3"),
])
def test_solution_reports(lp, tmp_path, writer, name, needle):
    p = lp[0]
    p.solve()
    path = tmp_path / name
    getattr(p, writer)(str(path))
    assert needle in path.read_text()


def test_basis_file_round_trip(lp, tmp_path):
    p, x, y = lp
    p.lpoptimize()
    rs, cs = [], []
    p.getbasis(rs, cs)
    path = str(tmp_path / "b.bss")
    p.writebasis(path)
    q = p.copy()
    q.setOutputEnabled(False)
    q.readbasis(path)
    q.lpoptimize()
    rs2, cs2 = [], []
    q.getbasis(rs2, cs2)
    assert (rs2, cs2) == (rs, cs)


def test_save_and_restore_rebuild_the_objects(lp, tmp_path):
    p, x, y = lp
    path = str(tmp_path / "whole.svf")
    p.save(path)
    q = zarnex.problem()
    q.setOutputEnabled(False)
    q.restore(path)
    vx, vy = q.getVariable()
    assert (vx.name, vy.name) == ("x", "y") and vy.vartype == zarnex.integer
    assert [c.name for c in q.getConstraint()] == ["c1", "c2", "c3"]
    q.solve()
    assert q.attributes.mipobjval == pytest.approx(35.0)
    assert q.getSolution(vy) == pytest.approx(6.0)
    with pytest.raises(zarnex.SolverError):
        q.restore(str(tmp_path / "missing"))
    assert len(q.getVariable()) == 2


def nonlinear_problem():
    p = zarnex.problem(name="nonlin")
    p.setOutputEnabled(False)
    x = zarnex.var(name="x", lb=0.5, ub=4)
    y = zarnex.var(name="y", lb=0.5, ub=4)
    p.addVariable(x, y)
    p.addConstraint(zarnex.constraint(x + 2 * y <= 4, name="lin"),
                    zarnex.constraint(x / y + y ** 1.5 <= 5, name="nl"))
    p.setObjective(x + y, sense=zarnex.maximize)
    return p


def formulas(p, path):
    """The F lines (nonlinear coefficients) of the problem's nonlinear file."""
    p.write(str(path), "g")
    return [line for line in path.read_text().splitlines() if line.startswith("F ")]


@pytest.mark.parametrize("saved_as", [None, "whole.svf"])
def test_save_and_restore_keep_the_nonlinear_formulas(tmp_path, monkeypatch, saved_as):
    monkeypatch.chdir(tmp_path)
    p = nonlinear_problem()
    before = formulas(p, tmp_path / "before.txt")
    assert len(before) == 2
    if saved_as:
        p.save(saved_as)
    else:
        p.save()
    name = saved_as or "nonlin"
    assert os.path.exists((saved_as or "nonlin.svf") + ".nl")
    q = zarnex.problem()
    q.setOutputEnabled(False)
    q.restore(name)
    assert formulas(q, tmp_path / "after.txt") == before
    assert [c.name for c in q.getConstraint()] == ["lin", "nl"]
    assert [v.name for v in q.getVariable()] == ["x", "y"]
    # Solving it is refused like solving the original: it is nonlinear.
    with pytest.raises(zarnex.SolverError):
        q.lpoptimize()


def test_writeslxsol_of_a_nonlinear_problem_has_no_solution_to_write(tmp_path, lp):
    p = nonlinear_problem()
    path = tmp_path / "s.slx"
    with pytest.raises(zarnex.SolverError, match="^ZRNLwriteslxsol: the problem has nonlinear formulas and no "
                                                 r"nonlinear solution to write \(solve it first\)$"):
        p.writeslxsol(str(path))
    assert not path.exists()
    # A linear problem writes its solution through the same member.
    q = lp[0]
    q.lpoptimize()
    q.writeslxsol(str(path))
    assert path.read_text().startswith("NAME textbook\nC x ")
