"""Controls and attributes by name, id, list and dictionary; module defaults."""

import pytest

import zarnex


@pytest.fixture
def p():
    return zarnex.problem()


def test_case_rule(p):
    assert p.getControl("TIMELIMIT") == p.getControl("timelimit")
    with pytest.raises(zarnex.ModelError, match="^Control or attribute is neither all-lower nor all-upper case$"):
        p.getControl("TimeLimit")
    with pytest.raises(zarnex.ModelError, match="^Control or attribute name is too long$"):
        p.getControl("a" * 1025)


def test_shapes_of_getControl(p):
    everything = p.getControl()
    assert isinstance(everything, dict) and "timelimit" in everything and "uniquenames" in everything
    threads_id = 8004
    both = p.getControl(["threads", threads_id])
    assert set(both) == {"threads", threads_id} and both["threads"] == both[threads_id]
    assert set(p.getControl("threads", "timelimit")) == {"threads", "timelimit"}
    assert set(p.getControl(iter(["threads"]))) == {"threads"}
    with pytest.raises(zarnex.InterfaceError, match="^Requested value of an unknown control$"):
        p.getControl("nosuchcontrol")


@pytest.mark.parametrize(
    "args, exc, msg",
    [
        (("threads", 2.5), zarnex.ModelError, "Cannot set non-integer value to an integer control"),
        (("timelimit", "long"), zarnex.ModelError, "Cannot set non-numerical value to a floating-point control"),
        ((), zarnex.ModelError, "setControl requires at least one argument of type dictionary or two elements: parameter, value"),
        ((["threads"],), zarnex.ModelError, "Single argument to setControl must be a dictionary"),
        (("threads", 1, 2), zarnex.ModelError, "setControl: arguments mismatch"),
        ((None, 1), zarnex.InterfaceError, "Control name cannot be interpreted as string"),
        ((999999, 1), zarnex.InterfaceError, "Unknown control ID 999999"),
    ],
)
def test_setControl_errors(p, args, exc, msg):
    with pytest.raises(exc, match="^" + msg + "$"):
        p.setControl(*args)


def test_setControl_forms(p):
    p.setControl({})
    p.setControl("timelimit", 3)  # an int is fine for a double control
    assert p.controls.timelimit == 3.0
    p.setControl({"threads": 2, "timelimit": 7.5})
    assert (p.controls.threads, p.controls.timelimit) == (2, 7.5)
    p.controls.threads = 1
    assert p.getControl(8004) == 1


def test_attributes_are_read_only_and_statuses_are_enums(p):
    from zarnex.enums import SolStatus, SolveStatus

    assert p.attributes.rows == 0 and p.getAttrib("cols") == 0
    assert p.getAttrib("solvestatus") is SolveStatus.UNSTARTED
    assert p.getAttrib(1053) is SolStatus.NOTFOUND
    with pytest.raises(zarnex.ModelError, match="^A problem's attribute cannot be set$"):
        p.attributes.rows = 3
    with pytest.raises(zarnex.InterfaceError, match="^Incorrect attribute name$"):
        p.attributes.nosuchattribute


def test_objective_controls(p):
    assert set(p.getControl(objidx=0)) == {"priority", "weight", "abstol", "reltol", "rhs"}
    p.setControl("weight", 2.0, objidx=0)
    p.setControl({"PRIORITY": 3}, objidx=0)
    assert p.getControl("weight", objidx=0) == 2.0 and p.getControl(20001, objidx=0) == 3
    with pytest.raises(zarnex.ModelError, match="^Invalid objective index$"):
        p.getControl(objidx=-1)
    with pytest.raises(zarnex.InterfaceError, match="^Invalid objective control: speed$"):
        p.getControl("speed", objidx=0)
    with pytest.raises(zarnex.ModelError, match="^Control 'priority' requires an integer value$"):
        p.setControl("priority", 1.5, objidx=0)


def test_module_defaults_apply_to_later_problems():
    try:
        zarnex.controls.threads = 3
        assert zarnex.controls.threads == 3
        # read outside the assert: nothing else holds the new problem
        threads = zarnex.problem().controls.threads
        assert threads == 3
        with pytest.raises(zarnex.ModelError, match="^Cannot set non-integer value to an integer control$"):
            zarnex.controls.threads = 1.5
        zarnex.setdefaultcontrol("THREADS")
        threads = zarnex.problem().controls.threads
        assert threads != 3
        zarnex.controls.timelimit = 9.0
        zarnex.setdefaults()
        timelimit = zarnex.problem().controls.timelimit
        assert timelimit != 9.0
    finally:
        zarnex.setdefaults()


@pytest.mark.parametrize(
    "name, value, exc, msg",
    [
        ("threads", -7, zarnex.SolverError, "The value -7 is outside the range 0 to 1024 of control THREADS"),
        ("threads", 2000, zarnex.SolverError, "The value 2000 is outside the range 0 to 1024 of control THREADS"),
        ("timelimit", float("nan"), zarnex.SolverError, "The value of control TIMELIMIT is not a number"),
        ("nliterlimit", -5, zarnex.SolverError,
         "The value -5 is outside the range 0 to 2147483647 of control NLITERLIMIT"),
        ("threads", 10**30, OverflowError, "int too big to convert"),
        ("threads", 2.5, zarnex.ModelError, "Cannot set non-integer value to an integer control"),
        ("timelimit", "long", zarnex.ModelError, "Cannot set non-numerical value to a floating-point control"),
    ],
)
def test_module_defaults_are_checked_like_problem_controls(name, value, exc, msg):
    try:
        with pytest.raises(exc) as on_problem:
            setattr(zarnex.problem().controls, name, value)
        assert str(on_problem.value) == msg
        with pytest.raises(exc) as on_module:
            setattr(zarnex.controls, name, value)
        assert str(on_module.value) == msg
        # the refused value was not kept: new problems are made as before
        assert zarnex.problem(name="later").name() == "later"
        assert getattr(zarnex.controls, name) == getattr(zarnex.problem().controls, name)
    finally:
        zarnex.setdefaults()


def test_setdefaultcontrol_names():
    zarnex.setdefaultcontrol("threads")  # a control without a default: nothing to do
    with pytest.raises(zarnex.InterfaceError, match="^Incorrect control name$"):
        zarnex.setdefaultcontrol("nosuchcontrol")
    with pytest.raises(zarnex.ModelError, match="^Control or attribute is neither all-lower nor all-upper case$"):
        zarnex.setdefaultcontrol("Threads")


@pytest.mark.parametrize("member, read", [
    ("controls", lambda m: m.threads),
    ("attributes", lambda m: m.cols),
    ("objattribs", len),
])
def test_member_objects_keep_their_problem(member, read):
    # nothing but the member object holds the problem
    obj = getattr(zarnex.problem(), member)
    assert read(obj) == 0
    # an explicit release still shows
    p = zarnex.problem()
    obj = getattr(p, member)
    p.__exit__(None, None, None)
    with pytest.raises(zarnex.ModelError, match="^Problem is not initialized$"):
        read(obj)
    # and so does a reset: the old object belongs to the problem before it
    q = zarnex.problem()
    obj = getattr(q, member)
    q.reset()
    with pytest.raises(zarnex.ModelError, match="^Problem is not initialized$"):
        read(obj)
    assert read(getattr(q, member)) == 0

