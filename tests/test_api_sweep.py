"""A sweep over every solver API member of the problem: bad calls raise a Python
exception of a documented class and leave the problem solvable to the same
optimum; every member has a signature and a docstring whose example runs."""
import inspect

import pytest

import zarnex
from conftest import textbook_lp

EXCEPTIONS = (TypeError, ValueError, OverflowError, zarnex.ModelError, zarnex.InterfaceError, zarnex.SolverError)
SECTIONS = ["Purpose:", "Synopsis:", "Arguments:", "Example:", "Further information:", "Related topics:"]


def members():
    p = textbook_lp()[0]
    return sorted(n for n in dir(p) if (getattr(p, n).__doc__ or "").startswith("Purpose:"))


MEMBERS = members()


def parameters(p, name):
    return list(inspect.signature(getattr(p, name)).parameters)


def test_the_table_holds_the_members_of_the_groups():
    expected = {"getlpsol", "getlpsolval", "getmipsol", "getmipsolval", "getrows", "getcols", "getnamelist",
                "chgbounds", "chgobj", "chgrhs", "chgcoef", "addcols", "addrows", "addnames", "addmipsol",
                "getbasis", "loadbasis", "writesol", "writeprtsol", "writebinsol", "writeslxsol", "loadproblem",
                "lpoptimize", "mipoptimize", "copycontrols", "setdefaults", "save", "restore", "scale",
                "loadsecurevecs", "fixmipentities",
                "iisall", "iisclear", "iisfirst", "iisisolations", "iisnext", "iisstatus", "iiswrite", "getiisdata",
                "repairinfeas", "repairweightedinfeas", "repairweightedinfeasbounds",
                "getdirs", "loaddirs", "loadpresolvedirs", "loadbranchdirs", "readdirs", "writedirs", "strongbranch",
                "tune", "tuneprobsetfile", "tunerwritemethod", "tunerreadmethod",
                "objsa", "rhssa", "bndsa", "estimaterowdualranges", "btran", "ftran", "getpivotorder", "getpivots",
                "basisstability", "crossoverlpsol", "getlastbarsol", "refinemipsol", "getscaledinfeas",
                "getpresolvemap", "getpresolvesol", "getpresolvebasis", "loadpresolvebasis", "presolverow",
                "postsolve"}
    assert expected <= set(MEMBERS)


# Argument sets of the sweep: how each parameter is filled.
BAD_ARGUMENTS = {
    "none": lambda n: [None] * n,
    "objects": lambda n: [object()] * n,
    "strings": lambda n: ["nosuchname"] * n,
    "out_of_range": lambda n: [999] * n,
    "beyond_int32": lambda n: [2147483648] * n,
    "lists_out_of_range": lambda n: [[999]] * n,
    "empty_lists": lambda n: [[]] * n,
}


@pytest.mark.parametrize("mode", ["no_arguments", *BAD_ARGUMENTS])
@pytest.mark.parametrize("name", MEMBERS)
def test_sweep_bad_calls(name, mode, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    p, *_ = textbook_lp()
    p.solve()
    args = [] if mode == "no_arguments" else BAD_ARGUMENTS[mode](len(parameters(p, name)))
    try:
        getattr(p, name)(*args)
    except EXCEPTIONS:
        pass
    # Whatever happened, the problem keeps its size and solves to the same
    # optimum (controls the call may have reset are set back first).
    assert (p.attributes.cols, p.attributes.rows) == (2, 3)
    assert len(p.getVariable()) == 2 and len(p.getConstraint()) == 3
    p.chgobjsense(zarnex.maximize)
    p.setOutputEnabled(False)
    p.solve()
    assert p.attributes.lpobjval == pytest.approx(36.0)


@pytest.mark.parametrize("name", MEMBERS)
def test_members_of_a_released_problem(name):
    p = textbook_lp()[0]
    with p:
        pass
    args = [None] * len(parameters(p, name))
    with pytest.raises(zarnex.ModelError, match="^Problem is not initialized$"):
        getattr(p, name)(*args)


@pytest.mark.parametrize("name", MEMBERS)
def test_docstring_sections_signature_and_example(name, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    p, x, y, c1, c2, c3 = textbook_lp()
    p.solve()
    doc = getattr(p, name).__doc__
    places = [doc.find("\n" + s) if i else doc.find(s) for i, s in enumerate(SECTIONS)]
    assert -1 not in places and places == sorted(places)
    synopsis = doc.split("Synopsis:\n", 1)[1].split("\n", 1)[0]
    assert f"problem.{name}(" in synopsis
    for param in parameters(p, name):
        assert f"\n    {param}: " in doc
    example = doc.split("Example:\n", 1)[1].split("\n\nFurther information:", 1)[0]
    code = "\n".join(line[4:] for line in example.splitlines())
    exec(code, {"zarnex": zarnex, "p": p, "x": x, "y": y, "c1": c1, "c2": c2, "c3": c3})


def test_the_readme_example_runs_with_the_values_it_shows(capsys):
    import pathlib
    readme = (pathlib.Path(__file__).parent.parent / "README.md").read_text()
    section = readme.split("## The solver API", 1)[1]
    code = section.split("```python\n", 1)[1].split("```", 1)[0]
    scope = {}
    exec(code, scope)
    out = capsys.readouterr().out.splitlines()
    assert out[-2:] == ["3.3333333333333335 30.0", "[0, 1, 2, 4] [x, y, x, y] [1.0, 2.0, 3.0, 2.0]"]
    assert scope["sol"] == pytest.approx([2.0, 6.0]) and scope["duals"] == pytest.approx([0.0, 1.5, 1.0])
