"""Building a problem: variables, constraints, sets, indicators, deletion and
look-ups, checked against the library through its attributes and real solves."""

import gc
import re
import sys

import numpy as np
import pytest

import zarnex

INF = 1e20


def optimum(p, objective, sense):
    p.setObjective(objective, sense=sense)
    p.solve()
    return p.getObjVal()


@pytest.fixture
def xyz():
    return [zarnex.var(name=n, lb=-100, ub=100) for n in "xyz"]


# Each constraint on x is turned into a row whose type, right-hand side and
# range show in the optimum of x in both senses (x lies in [-100, 100]).
@pytest.mark.parametrize("make, low, high", [
    (lambda x: x + 5 >= 2, -3, 100),                                  # 'G', rhs -3
    (lambda x: x + 5 <= 2, -100, -3),                                 # 'L'
    (lambda x: x + 5 == 2, -3, -3),                                   # 'E'
    (lambda x: zarnex.constraint(body=x + 5, lb=1, ub=4), -4, -1),    # 'R'
    (lambda x: zarnex.constraint(body=x + 5, lb=-INF, ub=INF), -100, 100),  # 'N'
    (lambda x: zarnex.constraint(body=2 * x - 1, lb=3), 2, 100),
    (lambda x: zarnex.constraint(body=x, lb=1, ub=1 - 5e-7), 1, 1),   # within tolerance: 'E'
])
def test_rows_from_constraints(xyz, make, low, high):
    x = xyz[0]
    p = zarnex.problem()
    p.addVariable(x)
    p.addConstraint(make(x))
    assert p.attributes.rows == 1
    assert optimum(p, x, zarnex.minimize) == pytest.approx(low)
    assert optimum(p, x, zarnex.maximize) == pytest.approx(high)


def test_sum_with_constant_becomes_g_row_with_rhs_minus_three(xyz):
    x, y, _ = xyz
    p = zarnex.problem()
    p.addVariable(x, y)
    c = x + y + 5 >= 2
    p.addConstraint(c)
    assert optimum(p, x + y, zarnex.minimize) == pytest.approx(-3)
    assert p.getSlack(c) == pytest.approx(0)


def test_batches_of_nested_containers(xyz):
    x, y, z = xyz
    p = zarnex.problem()
    p.addVariable([x, (y,)], {"k": z})
    cons = [x + y >= 1, (y + z >= 2, {"c": x + z >= 3})]
    p.addConstraint(cons, iter([]))
    assert p.getVariable() == [x, y, z]
    assert [p.getIndex(v) for v in (x, y, z)] == [0, 1, 2]
    assert p.attributes.cols == 3 and p.attributes.rows == 3
    assert optimum(p, x + y + z, zarnex.minimize) == pytest.approx(3)


@pytest.mark.parametrize("deletions", [
    [dict(index=[1, 3])],
    [dict(index=np.array([3, 1]))],
    [dict(index=3), dict(index=1)],
    [dict(first=3, last=3), dict(first=1, last=1)],
    ["objects"],
])
def test_deleting_rows_renumbers_the_rest(deletions):
    xs = [zarnex.var(name=f"x{k}") for k in range(5)]
    cons = [zarnex.constraint(xs[k] >= k + 1, name=f"c{k}") for k in range(5)]
    p = zarnex.problem()
    p.addVariable(xs)
    p.addConstraint(cons)
    for d in deletions:
        if d == "objects":
            p.delConstraint([cons[1], cons[3]])
        else:
            p.delConstraint(**d)
    assert p.getConstraint() == [cons[0], cons[2], cons[4]]
    assert [p.getIndex(c) for c in (cons[0], cons[2], cons[4])] == [0, 1, 2]
    assert p.attributes.rows == 3
    # The library lost the same rows: only x0, x2 and x4 are held up.
    optimum(p, sum(xs), zarnex.minimize)
    assert p.getSolution() == pytest.approx([1, 0, 3, 0, 5])
    assert p.getSlack("c4") == pytest.approx(0)


def test_single_deletions_in_any_order_keep_everything_in_step():
    # Rows and columns deleted one at a time, interleaved with additions and
    # lookups: indices, lists and the library's model stay aligned.
    rng = np.random.default_rng(3)
    xs = [zarnex.var(name=f"x{k}", ub=10) for k in range(120)]
    cons = [zarnex.constraint(xs[k] <= k % 7 + 1, name=f"c{k}") for k in range(120)]
    p = zarnex.problem()
    p.addVariable(xs)
    p.addConstraint(cons)
    live_x, live_c = dict(enumerate(xs)), dict(enumerate(cons))
    for step in range(100):
        p.delConstraint(live_c.pop(int(rng.choice(list(live_c)))))
        if step % 3 == 0:
            k = int(rng.choice(list(live_x)))
            if k in live_c:
                p.delConstraint(live_c.pop(k))
            p.delVariable(live_x.pop(k))
        if step % 25 == 0:
            live_x[1000 + step] = zarnex.var(name=f"e{step}", ub=0.5)
            p.addVariable(live_x[1000 + step])
        last = list(live_c.values())[-1]
        assert p.getIndex(last) == len(live_c) - 1
    assert p.getVariable() == list(live_x.values())
    assert p.getConstraint() == list(live_c.values())
    assert [p.getIndex(v) for v in live_x.values()] == list(range(len(live_x)))
    assert [p.getIndex(c) for c in live_c.values()] == list(range(len(live_c)))
    optimum(p, zarnex.Sum(list(live_x.values())), zarnex.maximize)
    expected = [0.5 if k >= 1000 else (k % 7 + 1 if k in live_c else 10) for k in live_x]
    assert p.getSolution(list(live_x.values())) == pytest.approx(expected)


def test_deleting_columns_keeps_names_and_solution_in_step():
    xs = [zarnex.var(name=f"v{k}", ub=k + 1) for k in range(4)]
    p = zarnex.problem()
    p.addVariable(xs)
    p.delVariable(first=0, last=1)
    assert p.getVariable() == xs[2:]
    assert [p.getIndex(v) for v in xs[2:]] == [0, 1]
    optimum(p, xs[2] + xs[3], zarnex.maximize)
    assert p.getSolution("v3") == pytest.approx(4)
    with pytest.raises(zarnex.ModelError, match=r"^Incorrect object\(s\) passed"):
        p.getIndex(xs[0])


def test_getters_by_index_list_and_range(xyz):
    x, y, z = xyz
    p = zarnex.problem()
    p.addVariable(x, y, z)
    assert p.getVariable(1) is y
    assert p.getVariable([2, (0,)]) == [z, x]
    assert p.getVariable(first=1, last=2) == [y, z]
    with pytest.raises(IndexError):
        p.getVariable(3)


def bad(msg):
    return "^" + re.escape(msg) + "$"


def failing_calls():
    x, y, b = zarnex.var(name="x"), zarnex.var(name="y"), zarnex.var(name="b", vartype=zarnex.binary)
    out = zarnex.var(name="out")

    def prob():
        p = zarnex.problem()
        p.addVariable(x, y, b)
        return p

    return [
        (lambda p: p.addVariable(x), "Variable already added to problem"),
        (lambda p: p.addVariable(zarnex.var(), zarnex.var(), 7), "Incorrect objects added as variables to problem"),
        (lambda p: p.addVariable(zarnex.var(name=5)), "Invalid variable name (must be a string)"),
        (lambda p: p.addVariable(zarnex.var(vartype=zarnex.semicontinuous, ub=5)),
         "Incorrect semi-continuous, semi-integer, or partially integer variable; check that its threshold is "
         "between its lower and upper bounds"),
        (lambda p: p.addConstraint(x >= 1, x), "Invalid constraint"),
        (lambda p: p.addConstraint(zarnex.constraint(body=out, lb=1)), "Variable in linear term defining constraint has not been added to problem yet"),
        (lambda p: p.addConstraint(x + out >= 1), "Variable in linear part of constraint has not been added to problem yet"),
        (lambda p: p.addConstraint(zarnex.constraint(body=x * out, ub=1)), "Variable in quadratic term defining constraint has not been added to problem yet"),
        (lambda p: p.addConstraint(x + x * out <= 1), "Variable in quadratic part of constraint has not been added to problem yet"),
        (lambda p: p.addSOS(x), "Object added is not a SOS"),
        (lambda p: p.addSOS(zarnex.sos([x, out], [1, 2])), "SOS contains variable that was not added to the problem"),
        (lambda p: p.delVariable(), "At least one parameter must be specified"),
        (lambda p: p.delVariable(first=2), "Parameters 'first' and 'last' must be both nonnegative when specified"),
        (lambda p: p.delVariable(0, first=0, last=0),
         "Parameters 'first' and 'last' cannot be specified if 'index' is also specified"),
        (lambda p: p.delVariable(first=0, last=3), "Parameters 'first' or 'last' are out of range"),
        (lambda p: p.delVariable(first=2, last=1), "Parameter 'first' must be less than, or equal to, 'last'"),
        (lambda p: p.delVariable(7), "Index out of range"),
        (lambda p: p.delVariable([0, out]), "Variable out not in problem"),
        (lambda p: p.delConstraint(x), "Invalid constraint object x"),
        (lambda p: p.getVariable(first=0, last=5), "Parameters 'first' and 'last' are out of range"),
        (lambda p: p.getVariable(["a"]), "Error in index list(s): must contain only integers"),
        (lambda p: p.getIndex(out), "Incorrect object(s) passed: need variable, constraint, or SOS"),
        (lambda p: p.getIndex(3), "Incorrect object(s) passed: need variable, constraint, or SOS"),
        (lambda p: p.addIndicator(5), None),
        (lambda p: p.addIndicator((x >= 1, 5)), "Invalid declaration of indicator constraints."),
        (lambda p: p.addIndicator(out == 1, x <= 1), "Indicator variable has not been added to problem yet"),
        (lambda p: p.addIndicator(b == 2, x <= 1),
         "Invalid condition for indicator constraints: must be b == 0 or b == 1"),
        (lambda p: p.addIndicator(2 * b == 2, x <= 1), "Indicator variable must have coefficient 1"),
        (lambda p: p.addIndicator(zarnex.constraint(body=2 * b, lb=2, ub=2), x <= 1),
         "Invalid indicator expression. Must be var==0 or var==1, where var is a binary variable"),
        (lambda p: p.addIndicator(b + x == 1, x <= 1),
         "Invalid condition for indicator constraints: there must be exactly one variable"),
    ], prob


CALLS, PROB = failing_calls()


@pytest.mark.parametrize("call, msg", CALLS)
def test_building_errors_leave_the_problem_unchanged(call, msg):
    p = PROB()
    before = (p.getVariable(), p.getConstraint(), p.attributes.cols, p.attributes.rows)
    with pytest.raises(zarnex.ModelError) as err:
        call(p)
    if msg is None:
        assert str(err.value).startswith("Invalid declaration of indicator constraints.\nThe problem.addIndicator")
    else:
        assert re.match(bad(msg), str(err.value))
    assert (p.getVariable(), p.getConstraint(), p.attributes.cols, p.attributes.rows) == before


def test_methods_need_an_initialised_problem(xyz):
    p = zarnex.problem()
    with p:
        pass
    for call in (lambda: p.addVariable(xyz[0]), lambda: p.addConstraint(), lambda: p.getVariable(),
                 lambda: p.setObjective(xyz[0]), lambda: p.solve(), lambda: p.getSolution()):
        with pytest.raises(zarnex.ModelError, match="^Problem is not initialized$"):
            call()


def test_binary_bounds_are_rounded_and_kept_after_the_type_change():
    b = zarnex.var(vartype=zarnex.binary, lb=0.5, ub=3.7)
    p = zarnex.problem()
    p.addVariable(b)
    assert optimum(p, b, zarnex.minimize) == pytest.approx(1)


@pytest.mark.parametrize("objective, kwargs, msg", [
    ("list2", {}, "Use addObjective to add more than one objective to the problem"),
    ("array2", {}, "Use addObjective to add more than one objective to the problem"),
    ("x", {"sense": 0}, "Invalid optimization sense: 0"),
    ("x", {"objidx": -1}, "Invalid objective index"),
    ("x", {"objidx": 1, "sense": -1},
     "All objectives must have the same sense. To use the opposite sense for secondary objectives, set the "
     "weight to -1."),
    ("str", {}, "Invalid object set as objective"),
])
def test_set_objective_errors(xyz, objective, kwargs, msg):
    x, y, _ = xyz
    p = zarnex.problem()
    p.addVariable(x, y)
    obj = {"list2": [x, y], "array2": np.array([x, y], dtype=object), "x": x, "str": "x"}[objective]
    with pytest.raises(zarnex.ModelError, match=bad(msg)):
        p.setObjective(obj, **kwargs)


def test_single_objective_in_a_container_and_constant(xyz):
    x, y, _ = xyz
    p = zarnex.problem()
    p.addVariable(x, y)
    p.addConstraint(x + y >= 1)
    p.setObjective([x + y + 5])
    p.solve()
    assert p.getObjVal() == pytest.approx(6)
    p.setObjective(np.array([2 * x]), sense=zarnex.maximize)
    p.solve()
    assert p.getObjVal() == pytest.approx(200)
    p.setObjective(sense=zarnex.minimize)   # only the sense changes
    p.solve()
    assert p.getObjVal() == pytest.approx(-198)


def test_multiple_objectives(xyz):
    x, y, _ = xyz
    p = zarnex.problem()
    p.addVariable(x, y)
    p.addObjective(x, y)   # a fresh problem: x is objective 0
    assert p.attributes.objectives == 2
    with pytest.raises(zarnex.ModelError,
                       match="^Quadratic and nonlinear objectives are not supported in multi-objective problems$"):
        p.addObjective(x * x)
    p.addConstraint(x + y >= 3, x <= 1)
    p.setObjective(x, objidx=0, priority=2)   # x first, then y
    p.solve()
    assert p.getSolution(x, y) == pytest.approx((-97, 100))


def test_reference_counts_return_after_release(xyz):
    x, y, z = xyz
    c = x + 2 * y >= 1
    s = zarnex.sos([x, y], [1, 2])
    objs = (x, y, z, c, s)
    gc.collect()
    before = [sys.getrefcount(o) for o in objs]
    p = zarnex.problem()
    p.addVariable(x, y, z)
    p.addConstraint(c)
    p.addSOS(s)
    p.setObjective(x + y + z)
    p.solve()
    p.getSolution(x, [y, z])
    p.delVariable(z)
    q = p.copy()
    del p, q
    gc.collect()
    assert [sys.getrefcount(o) for o in objs] == before


@pytest.mark.parametrize("add", [
    lambda p, x: p.addVariable(zarnex.var(name="dup"), zarnex.var(name="dup")),
    lambda p, x: p.addConstraint(zarnex.constraint(x >= 1, name="dup"), zarnex.constraint(x <= 5, name="dup")),
])
def test_library_failure_takes_the_whole_batch_back(add):
    x = zarnex.var(name="x")
    p = zarnex.problem()
    p.addVariable(x)
    with pytest.raises(zarnex.SolverError, match="Duplicate name 'dup'"):
        add(p, x)
    assert p.getVariable() == [x] and p.getConstraint() == []
    assert (p.attributes.cols, p.attributes.rows) == (1, 0)


def test_failed_indicator_takes_back_those_added_by_the_same_call():
    x, b = zarnex.var(name="x"), zarnex.var(name="b", vartype=zarnex.binary)
    p = zarnex.problem()
    p.addVariable(x, b)
    with pytest.raises(zarnex.ModelError, match="^Indicator variable has not been added to problem yet$"):
        p.addIndicator((b == 1, x <= 1), (zarnex.var() == 1, x <= 2))
    assert p.getConstraint() == [] and p.attributes.rows == 0
    assert p.addIndicator() is None


@pytest.mark.parametrize("kind", ["Variable", "Constraint", "SOS"])
def test_each_kind_is_added_fetched_and_deleted_alike(kind):
    x = zarnex.var(name="x")
    objs = {
        "Variable": lambda: [zarnex.var(name=f"v{k}") for k in range(3)],
        "Constraint": lambda: [zarnex.constraint(x >= k, name=f"r{k}") for k in range(3)],
        "SOS": lambda: [zarnex.sos([x], [k + 1]) for k in range(3)],
    }[kind]()
    p = zarnex.problem()
    p.addVariable(x)
    getattr(p, "add" + kind)(objs)
    first = 1 if kind == "Variable" else 0
    assert [p.getIndex(o) for o in objs] == [first, first + 1, first + 2]
    getattr(p, "del" + kind)(objs[1])
    assert getattr(p, "get" + kind)()[first:] == [objs[0], objs[2]]
    assert [p.getIndex(o) for o in (objs[0], objs[2])] == [first, first + 1]
    with pytest.raises(zarnex.ModelError, match=r"^Incorrect object\(s\) passed"):
        p.getIndex(objs[1])
    assert getattr(p, "get" + kind)(first + 1) is objs[2]


def test_default_and_given_names_reach_the_library_in_any_order():
    # Default names ("C<serial>", "R<serial>") travel as numbers, given ones as
    # text; whatever the order they are added in, the library reports and finds
    # them as the objects show them, and refuses the same duplicates.
    xs = [zarnex.var(ub=k + 1) for k in range(5)] + [zarnex.var(name="two", ub=9)]
    order = [xs[3], xs[5], xs[0], xs[4], xs[1], xs[2]]
    cons = [xs[k] <= k for k in range(5)] + [zarnex.constraint(body=xs[5], ub=7, name="cap")]
    p = zarnex.problem()
    p.addVariable(order)
    p.addConstraint(cons[::-1])
    assert p.getnamelist(2) == [v.name for v in order]
    assert p.getnamelist(1) == [c.name for c in cons[::-1]]
    a = zarnex.var()
    for added, msg in [(zarnex.var(name=xs[1].name), f"Name '{xs[1].name}' of 6 is already used by 4"),
                       (zarnex.var(name="two"), "Name 'two' of 6 is already used by 1"),
                       ([zarnex.var(name=a.name), a], f"Duplicate name '{a.name}' given to both 6 and 7")]:
        with pytest.raises(zarnex.SolverError, match=f"^{re.escape(msg)}$"):
            p.addVariable(added)
    assert p.getVariable() == order
    p.setControl("output", 0)
    assert optimum(p, zarnex.Sum(xs), zarnex.maximize) == pytest.approx(0 + 1 + 2 + 3 + 4 + 7)
    assert p.getSolution(xs[2].name) == pytest.approx(2)
    assert p.getSolution("two") == pytest.approx(7)


def test_arrays_of_objects_are_visited_in_c_order():
    # Object and npvar arrays are read from their data, strided views and
    # containers inside object arrays included, in the order iteration gives.
    a = zarnex.vars(2, 3, name="")
    b = [zarnex.var(), zarnex.var()]
    holder = np.empty(2, dtype=object)
    holder[0], holder[1] = b, a[:, ::-1]
    p = zarnex.problem()
    p.addVariable(holder)
    assert p.getVariable() == b + list(a[:, ::-1].ravel())
    p.setObjective(zarnex.Sum(a) + zarnex.Sum(b))
    p.solve()
    assert p.getSolution(a.T).shape == (3, 2)
    with pytest.raises(zarnex.ModelError, match="^Variable already added to problem$"):
        p.addVariable(np.array([zarnex.var(), b[1]], dtype=object))
    assert p.getVariable() == b + list(a[:, ::-1].ravel())
