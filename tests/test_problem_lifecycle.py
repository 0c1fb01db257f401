"""Problems: creation, names, senses, release, reset, copy and the library's starts."""

import pytest

import zarnex
import zarnexlib


def test_names_and_senses():
    assert zarnex.problem().name() == "noname"
    p = zarnex.problem(name="plan")
    assert p.name() == "plan" and str(p) == "plan"
    assert zarnex.problem("positional").name() == "positional"
    assert zarnex.problem(sense=zarnex.maximize).attributes.objsense == -1.0
    assert zarnex.problem().attributes.objsense == 1.0


@pytest.mark.parametrize(
    "args, kwargs, exc, msg",
    [
        (("a", "b"), {}, zarnex.ModelError, "More than one string passed in problem declaration"),
        ((), {"sense": 0}, zarnex.ModelError, "Invalid optimization sense"),
        (([],), {}, zarnex.ModelError, "Error declaring problem"),
        (([[3.0]],), {}, zarnex.ModelError,
         "Erroneous problem declaration; argument contained object that was not a variable, constraint, or expression"),
        (((),) * 1, {}, zarnex.ModelError, "Error declaring problem"),
    ],
)
def test_declaration_errors(args, kwargs, exc, msg):
    with pytest.raises(exc, match="^" + msg.replace("(", r"\(").replace(")", r"\)") + "$"):
        zarnex.problem(*args, **kwargs)


def test_deep_nesting_is_refused():
    nested = [1.0]
    for _ in range(40):
        nested = [nested]
    with pytest.raises(zarnex.ModelError, match="^Maximum recursion \\(inclusion\\) level reached$"):
        zarnex.problem(nested)


def test_with_block_releases_the_problem():
    with zarnex.problem(name="tmp") as p:
        assert p.name() == "tmp"
        controls = p.controls
    with pytest.raises(zarnex.ModelError, match="^Problem is not initialized$"):
        p.name()
    assert p.controls is None
    # objects kept from before the release know their problem is gone
    with pytest.raises(zarnex.ModelError, match="^Problem is not initialized$"):
        controls.timelimit
    # and the object can be initialised again
    p.__init__(name="again")
    assert p.name() == "again"


def test_init_twice_is_refused():
    p = zarnex.problem()
    with pytest.raises(zarnex.ModelError, match="^Problem is already initialized$"):
        p.__init__()


def test_reset_and_copy_keep_working():
    p = zarnex.problem(name="orig", sense=zarnex.maximize)
    p.setControl("timelimit", 12.5)
    q = p.copy()
    assert q.name() == "orig" and q.controls.timelimit == 12.5
    assert q.attributes.objsense == -1.0
    p.reset()
    assert p.name() == "noname" and p.attributes.objsense == 1.0
    assert q.name() == "orig"


def test_last_stop_releases_live_problems(stopped_library):
    p = zarnex.problem()
    q = zarnex.problem()
    assert zarnexlib._startcount() == 1
    assert zarnex.free() is False
    for prob in (p, q):
        with pytest.raises(zarnex.ModelError, match="^Problem is not initialized$"):
            prob.name()
    r = zarnex.problem(name="later")
    assert r.name() == "later" and zarnexlib._startcount() == 1


def test_output_switch_of_a_problem():
    p = zarnex.problem()
    assert p.getOutputEnabled() is True
    p.setOutputEnabled(0)
    assert p.getOutputEnabled() is False
    with pytest.raises(zarnex.ModelError, match="^Incorrect argument in setOutputEnabled: should be True or False$"):
        p.setOutputEnabled("no")
