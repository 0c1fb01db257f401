"""The type stubs: generated from the compiled module, never stale, and good
enough for type checkers to check the examples and to catch a misspelt
member."""

import importlib.util
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parent.parent
STUBS = ROOT / "python" / "zarnex" / "__init__.pyi"
EXAMPLES = sorted(str(p) for p in (ROOT / "examples").glob("*.py"))
# The stubs themselves are checked too, then the examples against them.
CHECKED = [str(STUBS), *EXAMPLES]
REGENERATE = "PYTHONPATH=build/py/python:python python tools/gen_stubs.py"


def generator():
    spec = importlib.util.spec_from_file_location("gen_stubs", ROOT / "tools" / "gen_stubs.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def test_committed_stubs_are_current(tmp_path):
    fresh = tmp_path / "__init__.pyi"
    generator().main(["gen_stubs.py", str(fresh)])
    assert fresh.read_text() == STUBS.read_text(), f"stale stubs: run {REGENERATE}"


def test_stubs_cover_every_member_and_control():
    import zarnexlib

    text = STUBS.read_text()
    for m in zarnexlib._membertable():
        assert f"    def {m['name']}(self" in text, m["name"]
    for e in zarnexlib._catable():
        if e["kind"] == "control":
            assert f"    {e['name']}: {e['type']}\n" in text
        elif e["kind"] == "attribute":
            assert f"    def {e['name']}(self) -> {e['type']}: ...\n" in text
    assert "    def getlpsol(self, x: list[Any] | None = None, slack: list[Any] | None = None," in text
    assert "    def chgbounds(self, colind: Sequence[_Col], bndtype: Sequence[str], bndval: Sequence[float])" in text


def test_new_members_controls_and_functions_need_no_edit_of_the_generator(monkeypatch):
    # What the other tables will add, as the generator sees it: a member row
    # with the problem type's method, a control row, a module function.
    import zarnexlib

    class grown(zarnexlib.problem):
        def getnewthing(self, rows, first=0):
            """getnewthing(rows, first=0)"""

    row = {"name": "getnewthing", "own_body": False, "result": "float2", "returns": "lo, hi = ",
           "mutates": False,
           "args": [{"name": "rows", "role": "in", "kind": "row", "fmt": "O", "required": True, "default": None,
                     "legacy": None},
                    {"name": "first", "role": "value", "kind": None, "fmt": "i", "required": False, "default": "0",
                     "legacy": None}]}
    control = {"name": "newmethod", "id": 8999, "kind": "control", "type": "int", "default": 0, "lo": 0, "hi": 2,
               "meaning": "new"}
    tables = (zarnexlib._membertable() + [row], zarnexlib._catable() + [control])
    monkeypatch.setattr(zarnexlib, "problem", grown)
    monkeypatch.setattr(zarnexlib, "_membertable", lambda: tables[0])
    monkeypatch.setattr(zarnexlib, "_catable", lambda: tables[1])
    monkeypatch.setattr(zarnexlib, "newfunction", len, raising=False)
    text = generator().generate()
    assert "    def getnewthing(self, rows: Sequence[_Row], first: int = 0) -> tuple[float, float]: ..." in text
    assert "    newmethod: int\n" in text
    assert "\ndef newfunction(obj: Any, /) -> Any: ...\n" in text


def test_generator_refuses_a_typed_signature_that_differs_from_the_function():
    gen = generator()
    gen.TYPED_PROBLEM["solve"] = "(self, algorithm: str = '') -> None"
    with pytest.raises(SystemExit, match="problem.solve.* does not match the runtime signature"):
        gen.generate()


MISSPELT = """\
import zarnex
p = zarnex.problem()
p.sovle()
p.controls.timelimt = 5
"""


def run_checker(args, cwd):
    env = dict(os.environ, MYPYPATH=str(ROOT / "python"))
    return subprocess.run([sys.executable, "-m", *args], capture_output=True, text=True, cwd=cwd, env=env,
                          timeout=600)


def test_mypy_checks_the_examples_against_the_stubs(tmp_path):
    pytest.importorskip("mypy", reason="mypy is in requirements-dev.txt")
    ok = run_checker(["mypy", "--no-incremental", "--cache-dir", str(tmp_path / "cache"), *CHECKED], ROOT)
    assert ok.returncode == 0, ok.stdout + ok.stderr
    (tmp_path / "misspelt.py").write_text(MISSPELT)
    bad = run_checker(["mypy", "--no-incremental", "--cache-dir", str(tmp_path / "cache"), "misspelt.py"], tmp_path)
    assert '"problem" has no attribute "sovle"' in bad.stdout
    assert '"control" has no attribute "timelimt"' in bad.stdout


def test_pyright_checks_the_examples_against_the_stubs(tmp_path):
    pytest.importorskip("pyright", reason="pyright is in requirements-dev.txt")
    config = tmp_path / "pyrightconfig.json"
    config.write_text(json.dumps({"extraPaths": [str(ROOT / "python")], "pythonVersion": "3.11"}))
    pyright = ["pyright", "-p", str(config), "--pythonpath", sys.executable]
    ok = run_checker([*pyright, *CHECKED], tmp_path)
    assert ok.returncode == 0, ok.stdout + ok.stderr
    (tmp_path / "misspelt.py").write_text(MISSPELT)
    bad = run_checker([*pyright, str(tmp_path / "misspelt.py")], tmp_path)
    assert 'Cannot access attribute "sovle" for class "problem"' in bad.stdout
    assert 'Cannot assign to attribute "timelimt" for class "control"' in bad.stdout
