"""Documentation of the module: docstrings and signatures of every public
name, and the descriptions of controls and attributes from the library's
table."""

import inspect
import pydoc

import pytest

import zarnex
import zarnexlib

def public(obj):
    return [n for n in dir(obj) if not n.startswith("_")]


PUBLIC_TYPES = [t for t in (getattr(zarnex, n) for n in public(zarnex))
                if isinstance(t, type) and not issubclass(t, Exception)]


def own_doc(owner, name):
    """The docstring of owner.name unless it is only inherited from object,
    int or float."""
    value = getattr(owner, name)
    doc = getattr(value, "__doc__", None)
    for base in (object, int, float, type):
        if doc == getattr(getattr(base, name, None), "__doc__", 0):
            return None
    return doc


def test_every_public_name_has_a_docstring():
    missing = []
    for name in public(zarnex):
        value = getattr(zarnex, name)
        if callable(value) and not (value.__doc__ or "").strip():
            missing.append(f"zarnex.{name}")
    for t in PUBLIC_TYPES + [type(zarnex.problem().controls), type(zarnex.problem().attributes)]:
        if not (t.__doc__ or "").strip():
            missing.append(t.__name__)
        for name in public(t):
            if not (own_doc(t, name) or "").strip():
                missing.append(f"{t.__name__}.{name}")
    assert missing == []


def test_every_function_and_member_has_a_signature_and_an_example():
    # inspect.signature reads the text signature at the head of the docstring.
    missing = []
    owners = [(zarnex, n) for n in public(zarnex) if inspect.isbuiltin(getattr(zarnex, n))]
    owners += [(zarnex.problem, n) for n in public(zarnex.problem) if callable(getattr(zarnex.problem, n))]
    for owner, name in owners:
        f = getattr(owner, name)
        try:
            inspect.signature(f)
        except ValueError:
            missing.append(f"{name}: no signature")
        if "Example:" not in f.__doc__:
            missing.append(f"{name}: no example")
    assert missing == []


def test_describe_tells_type_default_range_and_meaning():
    assert zarnex.describe("timelimit") == (
        "timelimit: control, float, default infinity, range [0, infinity]\n"
        "    Stops the solve after this many seconds (wall clock); the best point found is kept")
    assert zarnex.describe("THREADS").startswith("threads: control, int, default 0, range [0, 1024]\n")
    assert zarnex.describe("rows") == (
        "rows: attribute, int\n    Number of rows now in the problem (after any reformulation by the library)")
    assert zarnex.describe("Priority") == (
        "priority: objective control, int, default 0, range [-1000000000, 1000000000]\n"
        "    Objectives of higher priority are optimised first; objectives of equal priority are blended by weight")
    with pytest.raises(zarnex.InterfaceError, match="^Unknown control or attribute 'nosuch'$"):
        zarnex.describe("nosuch")
    with pytest.raises(TypeError):
        zarnex.describe(8001)


def test_catable_matches_what_problems_accept():
    p = zarnex.problem()
    table = zarnexlib._catable()
    controls = {e["name"]: e for e in table if e["kind"] == "control"}
    attributes = {e["name"] for e in table if e["kind"] == "attribute"}
    assert set(p.getControl()) == set(controls)
    assert set(p.getAttrib()) == attributes
    for name, e in controls.items():
        assert e["meaning"], name
        # The module gives every problem its own setting of these two.
        if name not in ("zrnl_postsolve", "nlconsolelog"):
            assert p.getControl(name) == e["default"], name
        assert type(p.getControl(name)).__name__ == e["type"], name


def test_help_of_controls_and_attributes_lists_every_entry():
    p = zarnex.problem()
    controls_help = pydoc.render_doc(p.controls, renderer=pydoc.plaintext)
    attributes_help = pydoc.render_doc(p.attributes, renderer=pydoc.plaintext)
    for e in zarnexlib._catable():
        text = attributes_help if e["kind"] == "attribute" else controls_help
        assert zarnex.describe(e["name"]).split("\n")[0] in text
    assert "miprelgap: control, float, default 0.0001, range [0, infinity]" in controls_help
    assert "Per-objective controls" in controls_help and "    weight: objective control, float" in controls_help
