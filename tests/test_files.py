"""Writing problem files and reading them back into modelling objects."""

import re

import pytest

import zarnex

FORMATS = [("m.lp", ""), ("m.mps", ""), ("m.mps", "f")]
# The same formats compressed: the name ends in ".gz".
GZ_FORMATS = [(name + ".gz", flags) for name, flags in FORMATS]


def var_record(v):
    return (v.name, v.lb, v.ub, v.vartype, v.threshold if v.vartype == zarnex.semicontinuous else None)


def con_record(c):
    return (c.name, c.lb, c.ub)


def lp_model():
    """A small LP with a ranged row: optimum 2.8 + 2."""
    x, y, z = zarnex.var(name="x"), zarnex.var(name="y"), zarnex.var(name="z", lb=-3, ub=2)
    p = zarnex.problem(name="lp", sense=zarnex.maximize)
    p.addVariable(x, y, z)
    p.addConstraint(zarnex.constraint(x + 2 * y <= 4, name="c1"),
                    zarnex.constraint(3 * x + y <= 6, name="c2"),
                    zarnex.constraint(body=x - y + z, lb=-1, ub=5, name="rng"))
    p.setObjective(x + y + z)
    return p, 4.8


def mip_model():
    """Integers, a binary, a semi-continuous column and an SOS: optimum 14
    at a = 4, b = 1, w = 3; without the set (u = 1) or the threshold of s
    (s = 1) it would be 15."""
    a = zarnex.var(name="a", vartype=zarnex.integer, ub=10)
    b = zarnex.var(name="b", vartype=zarnex.binary)
    s = zarnex.var(name="s", vartype=zarnex.semicontinuous, ub=5, threshold=2)
    u, w = zarnex.var(name="u", ub=3), zarnex.var(name="w", ub=3)
    p = zarnex.problem(name="mip", sense=zarnex.maximize)
    p.addVariable(a, b, s, u, w)
    p.addConstraint(zarnex.constraint(2 * a + 3 * b + s <= 12.5, name="cap"),
                    zarnex.constraint(s + u + w <= 4, name="mix"))
    p.addSOS(zarnex.sos([u, w], [1, 2], type=1))
    p.setObjective(a + 4 * b + s + u + 2 * w)
    return p, 14


def indicator_model():
    """b = 1 forces x + y <= 1; b is worth 20, x and y 2 each: optimum 22,
    which the model without its indicator would exceed."""
    b = zarnex.var(name="b", vartype=zarnex.binary)
    x, y = zarnex.var(name="x", ub=4), zarnex.var(name="y", ub=4)
    p = zarnex.problem(name="ind", sense=zarnex.maximize)
    p.addVariable(b, x, y)
    p.addConstraint(zarnex.constraint(x + y <= 6, name="cap"))
    p.addIndicator(b == 1, zarnex.constraint(x + y <= 1, name="ifb"))
    p.setObjective(20 * b + 2 * x + 2 * y)
    return p, 22


def quiet_solve(p):
    p.setOutputEnabled(0)
    p.solve()
    return p.getObjVal()


@pytest.mark.parametrize("make", [lp_model, mip_model, indicator_model])
@pytest.mark.parametrize("filename, flags", FORMATS + GZ_FORMATS)
def test_written_and_read_model_solves_to_the_same_optimum(tmp_path, make, filename, flags):
    p, optimum = make()
    assert quiet_solve(p) == pytest.approx(optimum)
    path = str(tmp_path / filename)
    p.write(filename=path, flags=flags)
    q = zarnex.problem()
    assert q.read(filename=path, options=flags) is None
    assert [var_record(v) for v in q.getVariable()] == [var_record(v) for v in p.getVariable()]
    assert [con_record(c) for c in q.getConstraint()] == [con_record(c) for c in p.getConstraint()]
    assert len(q.getSOS()) == len(p.getSOS())
    # The new objects are the problem's own: indices, solution and reuse.
    read_vars = q.getVariable()
    assert [q.getIndex(v) for v in read_vars] == list(range(len(read_vars)))
    assert [q.getIndex(c) for c in q.getConstraint()] == list(range(len(q.getConstraint())))
    assert quiet_solve(q) == pytest.approx(optimum)
    assert q.getSolution(read_vars) == pytest.approx(p.getSolution(p.getVariable()))
    with pytest.raises(zarnex.ModelError, match="^Variable already added to problem$"):
        q.addVariable(read_vars[0])
    with pytest.raises(zarnex.ModelError, match="^Constraint already added to problem$"):
        q.addConstraint(q.getConstraint(0))


@pytest.mark.parametrize(
    "body",
    [
        lambda x, y: x + 2 * y,
        lambda x, y: 3 * x - 0.5 * y,
        lambda x, y: x * x + 3 * x * y + y ** 2,
        lambda x, y: 2 * x - y * y + 4 * x * y,
    ],
)
@pytest.mark.parametrize("filename, flags", FORMATS[:2])
def test_constraint_bodies_are_rebuilt_from_the_rows(tmp_path, body, filename, flags):
    x, y = zarnex.var(name="x"), zarnex.var(name="y")
    p = zarnex.problem(name="bodies")
    p.addVariable(x, y)
    p.addConstraint(zarnex.constraint(body(x, y) <= 7, name="row"))
    path = str(tmp_path / filename)
    p.write(path, flags)
    p.read(path, flags)
    rx, ry = p.getVariable()
    (row,) = p.getConstraint()
    assert (row.name, row.ub) == ("row", 7)
    assert str(row.body) == str(body(rx, ry))


def test_read_bodies_build_an_equal_model_elsewhere(tmp_path):
    p, optimum = lp_model()
    path = str(tmp_path / "m.lp")
    p.write(path)
    q = zarnex.problem()
    q.read(path)
    x, y, z = q.getVariable()
    # The rows' bodies carry the model into a problem that never saw the file.
    r = zarnex.problem(sense=zarnex.maximize)
    r.addVariable(x, y, z)
    r.addConstraint(q.getConstraint())
    r.setObjective(x + y + z)
    assert quiet_solve(r) == pytest.approx(optimum)


def test_600_columns_become_600_named_variables(tmp_path):
    names = [f"v{k}" for k in range(600)]
    path = tmp_path / "wide.lp"
    path.write_text(
        "Maximize\n obj: " + " + ".join(names) + "\n"
        "Subject To\n cap: " + " + ".join(names) + " <= 100\n"
        "Bounds\n" + "".join(f" {n} <= 1\n" for n in names) + "End\n")
    p = zarnex.problem()
    p.read(str(path))
    read = p.getVariable()
    assert len(read) == 600 and all(isinstance(v, zarnex.var) for v in read)
    assert [v.name for v in read] == names
    assert [p.getIndex(v) for v in (read[0], read[255], read[256], read[511], read[512], read[599])] == [
        0, 255, 256, 511, 512, 599]
    assert quiet_solve(p) == pytest.approx(100)


MPS_ROWS = """NAME          rows
ROWS
 N  obj
 E  eq
 L  le
 G  ge
 L  rng
 N  free
COLUMNS
    x         obj       1
    x         eq        1
    x         le        1
    x         ge        1
    x         rng       1
    x         free      1
RHS
    rhs       eq        3
    rhs       le        8
    rhs       ge        -2
    rhs       rng       10
RANGES
    rng       rng       4
ENDATA
"""


def test_row_types_give_constraint_bounds(tmp_path):
    path = tmp_path / "rows.mps"
    path.write_text(MPS_ROWS)
    p = zarnex.problem()
    p.read(str(path))
    assert [con_record(c) for c in p.getConstraint()] == [
        ("eq", 3, 3), ("le", -1e20, 8), ("ge", -2, 1e20), ("rng", 6, 10), ("free", -1e20, 1e20)]


def test_empty_file_model_empties_the_lists(tmp_path):
    p, _ = lp_model()
    path = tmp_path / "empty.lp"
    path.write_text("Minimize\n obj:\nSubject To\nEnd\n")
    assert p.read(str(path)) is None
    assert (p.getVariable(), p.getConstraint(), p.getSOS()) == ([], [], [])
    assert (p.attributes.cols, p.attributes.rows) == (0, 0)


@pytest.mark.parametrize(
    "args, error, message",
    [
        (("missing.mps",), zarnex.SolverError, "^Cannot open file '.*missing.mps' for reading"),
        (("bad.lp",), zarnex.SolverError, r"bad.lp:1: Expected a section keyword, found 'garbage'$"),
        ((5,), TypeError, "must be str"),
        ((), TypeError, "filename"),
    ],
)
def test_failed_read_keeps_the_model(tmp_path, monkeypatch, args, error, message):
    monkeypatch.chdir(tmp_path)
    (tmp_path / "bad.lp").write_text("garbage here\n")
    p, optimum = lp_model()
    before = p.getVariable() + p.getConstraint()
    with pytest.raises(error, match=message):
        p.read(*args)
    assert p.getVariable() + p.getConstraint() == before
    assert [p.getIndex(o) for o in before] == [0, 1, 2, 0, 1, 2]
    assert quiet_solve(p) == pytest.approx(optimum)


@pytest.mark.parametrize("name", ["corrupt.mps", "corrupt.lp"])
def test_bytes_that_are_not_utf8_give_the_librarys_message(tmp_path, name):
    # A Latin-1 section name on line 3, then every byte value: the message shows
    # the bytes escaped instead of failing to decode.
    path = tmp_path / name
    path.write_bytes(b"NAME x\nROWS\n\xe9t\xe9 \xff\n" + bytes(range(256)) * 8)
    p, optimum = lp_model()
    message = {"corrupt.mps": ":3: Unknown section '\\xe9t\\xe9'",
               "corrupt.lp": ":3: Unexpected character '\\xe9'"}[name]
    with pytest.raises(zarnex.SolverError, match="^" + re.escape(str(path) + message) + "$"):
        p.read(str(path))
    assert quiet_solve(p) == pytest.approx(optimum)


@pytest.mark.parametrize("options", ["", "l"])
def test_dev_zero_is_refused_quickly(options):
    p = zarnex.problem()
    with pytest.raises(zarnex.SolverError,
                       match=r"^/dev/zero:1: the line is longer than 64 MiB: this is not a text file of this kind$"):
        p.read("/dev/zero", options)


def test_flag_g_writes_the_nonlinear_file(tmp_path):
    p, optimum = lp_model()
    path = str(tmp_path / "m.txt")
    p.write(path, "g")
    assert "ZRNLPROB" in open(path).read()
    q = zarnex.problem()
    q.read(path)
    assert [var_record(v) for v in q.getVariable()] == [var_record(v) for v in p.getVariable()]
    assert quiet_solve(q) == pytest.approx(optimum)


def test_uninitialised_problem():
    p, _ = lp_model()
    with p:
        pass
    for call in (lambda: p.read("m.lp"), lambda: p.write("m.lp")):
        with pytest.raises(zarnex.ModelError, match="^Problem is not initialized$"):
            call()


NL_FILE = """ZRNLPROB 1
NAME nl
SENSE 1
COLUMNS 2
C x C 0 10 0
C y C 0 10 0
ROWS 2
R curve L 4 0 1 0 1
R line L 3 0 2 0 1 1 1
OBJECTIVES 1
O obj 0 0 1 1e-06 1e-06 1 0 1
QOBJ 0
QROWS 0
SETS 0
INDICATORS 0
GENCONS 0
PWLS 0
COEFS 1
F 0 -1000 1 4 22 0 10 1 12 16 0 0
VARS 0
ROWSTATUS 0
END
"""


def test_formula_rows_have_no_body_and_write_as_nonlinear(tmp_path):
    path = tmp_path / "nl.txt"
    path.write_text(NL_FILE)
    p = zarnex.problem()
    p.read(str(path))
    curve, line = p.getConstraint()
    # x + exp(y) <= 4 cannot be told from linear terms: no body rather than a wrong one.
    assert (curve.name, curve.ub, curve.body) == ("curve", 4, None)
    assert (line.name, str(line.body)) == ("line", str(sum(p.getVariable())))
    with pytest.raises(zarnex.ModelError, match="^Stale expression link, cannot add constraint$"):
        zarnex.problem().addConstraint(curve)
    # Without flags the formula still goes to the nonlinear writer.
    out = tmp_path / "again.mps"
    p.write(str(out))
    assert "ZRNLPROB" in out.read_text()


def test_set_names_reach_the_file(tmp_path):
    p = zarnex.problem()
    xs = [zarnex.var(ub=1, name=f"s{i}") for i in range(3)]
    p.addVariable(xs)
    p.addSOS(zarnex.sos(xs, [1, 2, 3], type=1, name="pick_one"))
    path = tmp_path / "sets.lp"
    p.write(str(path))
    assert "pick_one" in path.read_text()
