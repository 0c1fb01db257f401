"""The tuner: it tries its settings within the time budget, keeps the best on
the problem (which still solves to the same optimum) and writes a result file;
method files list the settings tried."""
import time

import pytest

import zarnex
from conftest import market_split

BUILTIN = ["dual_simplex LPALGORITHM=2", "primal_simplex LPALGORITHM=1", "barrier LPALGORITHM=3",
           "no_presolve PRESOLVE=0", "dual_simplex_no_presolve LPALGORITHM=2 PRESOLVE=0", "no_scaling SCALING=0",
           "equilibration_scaling SCALING=2", "max_value_scaling SCALING=4", "no_heuristics HEURISTICEFFORT=0",
           "more_heuristics HEURISTICEFFORT=0.2", "much_more_heuristics HEURISTICEFFORT=0.5",
           "no_symmetry_detection MIPDETECTSYMMETRY=0", "no_presolve_more_heuristics PRESOLVE=0 HEURISTICEFFORT=0.2"]


def knapsack():
    """max 10a + 13b + 7c + 8d + 9e  s.t.  4a + 6b + 3c + 4d + 5e <= 12, binaries:
    the best of the 32 choices is a, c, e (26); the LP relaxation takes a, c
    and 5/6 of b (167/6)."""
    p = zarnex.problem(name="knap")
    p.setOutputEnabled(False)
    v = [zarnex.var(vartype=zarnex.binary, name=n) for n in "abcde"]
    p.addVariable(v)
    p.addConstraint(zarnex.Sum(w * x for w, x in zip([4, 6, 3, 4, 5], v)) <= 12)
    p.setObjective(zarnex.Sum(c * x for c, x in zip([10, 13, 7, 8, 9], v)), sense=zarnex.maximize)
    return p


def knapsack_optimum():
    """By enumeration: 26."""
    w, c = [4, 6, 3, 4, 5], [10, 13, 7, 8, 9]
    return max(sum(c[j] for j in range(5) if k >> j & 1) for k in range(32)
               if sum(w[j] for j in range(5) if k >> j & 1) <= 12)


def result(path):
    lines = path.read_text().splitlines()
    assert lines[0] == "TUNER RESULT" and lines[3] == "trials" and lines[-1] == "END"
    head = lines[1].split()
    trials = [line.split() for line in lines[4:-2]]
    return dict(zip(head[::2], map(float, head[1::2]))), lines[2].split()[1], trials, lines[-2].split()[1:]


@pytest.mark.parametrize("make, flags, optimum, settings", [
    ("textbook", "", 36.0, 10),   # an LP: the settings that change only MIP controls are skipped
    ("knapsack", "", knapsack_optimum(), 14),
    ("knapsack", "l", None, 10),  # its LP relaxation
])
def test_tune_within_its_budget_keeps_the_best_and_the_optimum(make, flags, optimum, settings, textbook,
                                                               tmp_path):
    p = textbook[0] if make == "textbook" else knapsack()
    p.controls.tunermaxtime = 1.5
    p.controls.tunerresultfile = str(tmp_path / "out")
    start = time.monotonic()
    p.tune(flags)
    took = time.monotonic() - start
    head, ended, trials, best = result(tmp_path / "out.tun")
    # The tuner's own clock stays within the budget; the wall clock allows
    # for copying the small models on a loaded (or sanitized) machine.
    assert head["budget"] == 1.5 and head["elapsed"] <= min(took, 1.5 + 0.5)
    assert took < 1.5 + 10.0
    assert ended in ("completed", "budget")
    if ended == "completed":
        assert len(trials) == settings
    assert trials[0][:2] == ["current", "textbook" if make == "textbook" else "knap"]
    # The best setting is now the problem's controls.
    assert best[0] == "none" or best[0] in [t[0] for t in trials]
    for pair in best[1:]:
        name, value = pair.split("=")
        assert getattr(p.controls, name.lower()) == pytest.approx(float(value))
    if optimum is not None:
        p.solve()
        assert p.attributes.objval == pytest.approx(optimum)


def test_method_files_round_trip_and_choose_what_is_tried(tmp_path, textbook):
    p = textbook[0]
    p.controls.tunerresultfile = str(tmp_path / "out.tun")
    p.tunerwritemethod(str(tmp_path / "builtin.txt"))
    assert (tmp_path / "builtin.txt").read_text().splitlines() == ["METHOD", *BUILTIN, "ENDMETHOD"]
    (tmp_path / "mine.txt").write_text("# two settings\nMETHOD\nbarrier lpalgorithm=3 crossover=1\n"
                                       "presolve_off PRESOLVE=0\nENDMETHOD\n")
    p.tunerreadmethod(str(tmp_path / "mine.txt"))
    p.tunerwritemethod(str(tmp_path / "again.txt"))
    assert (tmp_path / "again.txt").read_text() == \
        "METHOD\nbarrier LPALGORITHM=3 CROSSOVER=1\npresolve_off PRESOLVE=0\nENDMETHOD\n"
    p.tune()
    _, ended, trials, _ = result(tmp_path / "out.tun")
    assert ended == "completed" and [t[0] for t in trials] == ["current", "barrier", "presolve_off"]
    assert all(t[2] == "optimal" and float(t[6]) == pytest.approx(36.0) for t in trials)


@pytest.mark.parametrize("text, message", [
    ("METHOD\na NOSUCH=1\nENDMETHOD\n", "2: Unknown control 'NOSUCH'"),
    ("METHOD\na PRESOLVE=2\nENDMETHOD\n", "2: The value 2 is outside the range 0 to 1 of control PRESOLVE"),
    ("METHOD\na LPALGORITHM=1.5\nENDMETHOD\n", "2: Control LPALGORITHM takes an integer, not 1.5"),
    ("METHOD\na TIMELIMIT=3\nENDMETHOD\n", "2: Control TIMELIMIT cannot be part of a tuner setting"),
    ("METHOD\na PRESOLVE\nENDMETHOD\n", "2: Expected <control>=<value>, found 'PRESOLVE'"),
    ("METHOD\na\na\nENDMETHOD\n", "3: The setting 'a' is named twice"),
    ("METHOD\na PRESOLVE=0\n", "2: The file ends without ENDMETHOD"),
    ("METHOD\nENDMETHOD\n", "2: The method has no setting"),
])
def test_bad_method_files_fail_with_the_line_and_change_nothing(text, message, tmp_path, textbook):
    p = textbook[0]
    f = tmp_path / "m.txt"
    f.write_text(text)
    with pytest.raises(zarnex.SolverError) as err:
        p.tunerreadmethod(str(f))
    assert str(err.value) == f"{f}:{message}"
    p.tunerwritemethod(str(tmp_path / "still.txt"))
    assert (tmp_path / "still.txt").read_text().splitlines()[1:-1] == BUILTIN


def test_tuneprobsetfile_tunes_over_the_problems_of_a_set(tmp_path, textbook):
    p = textbook[0]
    p.write(str(tmp_path / "lp1.lp"))
    knapsack().write(str(tmp_path / "knap.mps"))
    (tmp_path / "models.set").write_text("lp1.lp  # the textbook\n\nknap.mps\n")
    p.controls.tunermaxtime = 2
    p.controls.tunerresultfile = str(tmp_path / "set.tun")
    p.tuneprobsetfile(str(tmp_path / "models.set"), 0)
    _, ended, trials, _ = result(tmp_path / "set.tun")
    # ifmip 0: the LP relaxations, so the MIP-only settings are skipped.
    assert {t[0] for t in trials} <= {"current", *(b.split()[0] for b in BUILTIN[:8] + BUILTIN[-1:])}
    assert [t[1] for t in trials[:2]] == ["lp1.lp", "knap.mps"]
    assert [float(t[6]) for t in trials[:2]] == pytest.approx([36.0, 167 / 6])
    p.solve()
    assert p.attributes.objval == pytest.approx(36.0)


@pytest.mark.parametrize("call, exc, message", [
    (lambda p, d: p.tune("x"), zarnex.SolverError,
     "Unknown flag 'x' in \"x\": use l (the LP relaxation) or g (with integrality)"),
    (lambda p, d: p.tuneprobsetfile(str(d / "none.set")), zarnex.SolverError, "Cannot open file"),
    (lambda p, d: p.tuneprobsetfile(str(d / "m.set"), 2), zarnex.SolverError,
     "ifmip is 2: use 0 (LP relaxations), 1 (with integrality) or -1 (as they are)"),
    (lambda p, d: p.tuneprobsetfile(str(d / "m.set")), zarnex.SolverError, "m.set:1: "),
    (lambda p, d: p.tunerreadmethod(""), zarnex.SolverError, "The name of the method file is empty"),
])
def test_tuner_bad_input(call, exc, message, tmp_path, textbook):
    p = textbook[0]
    (tmp_path / "m.set").write_text("missing.mps\n")
    p.controls.tunerresultfile = str(tmp_path / "r.tun")
    with pytest.raises(exc) as err:
        call(p, tmp_path)
    assert message in str(err.value)
    p.solve()
    assert p.attributes.objval == pytest.approx(36.0)


def test_a_zero_budget_is_refused(textbook):
    p = textbook[0]
    p.controls.tunermaxtime = 0
    with pytest.raises(zarnex.SolverError, match=r"^The tuner's time budget \(control TUNERMAXTIME\) is 0"):
        p.tune()


def test_mip_trials_stopped_at_their_limit_are_measured_by_gap_and_bound(tmp_path):
    p = market_split(rows=4, cols=30, seed=777, name="split")
    p.controls.tunermaxtime = 1.5
    p.controls.tunerresultfile = str(tmp_path / "split.tun")
    start = time.monotonic()
    p.tune()
    took = time.monotonic() - start
    head, ended, trials, best = result(tmp_path / "split.tun")
    assert head["elapsed"] <= 1.5 + 0.5 and took < 1.5 + 10.0
    assert head["trial_limit"] == pytest.approx(1.5 / 14)
    assert ended in ("completed", "budget") and trials[0][0] == "current"
    for name, prob, outcome, seconds, gap, bound, obj in trials:
        assert outcome in ("stopped", "stopped_with_solution", "optimal")
        if outcome == "stopped_with_solution":
            assert 0 <= float(bound) <= float(obj) and float(gap) >= 0
    assert best[0] in [t[0] for t in trials]
