"""Writes python/zarnex/__init__.pyi, the type stubs of zarnex, from the
compiled module itself:

- the solver API members of the problem type from the member table
  (zarnexlib._membertable(): argument names, roles, element kinds, defaults,
  result shapes);
- the controls and attributes from the library's table (zarnexlib._catable()):
  one typed attribute each on the `control` and `attribute` types;
- the module constants from their values;
- every other function and method from its runtime signature (the text
  signature at the head of its docstring), with the types of TYPED below.

TYPED gives types to the hand-written modelling API; each entry is checked
against the runtime signature (same parameter names and kinds), so a changed
function fails the generator instead of leaving a stale stub.  A function
without an entry still gets its runtime signature, untyped, and `Any`.

Run from the repository root after building:
    PYTHONPATH=build/py/python:python python tools/gen_stubs.py [output]
tests/test_stubs.py fails when the committed stubs differ from a fresh run.
"""

import ast
import inspect
import sys
from pathlib import Path

import zarnexlib

OUTPUT = Path(__file__).resolve().parent.parent / "python" / "zarnex" / "__init__.pyi"

# ---- the hand-written API: typed signatures ----------------------------------

# Module functions.
TYPED_MODULE = {
    "getOutputEnabled": "() -> bool",
    "setOutputEnabled": "(enabled: bool | int, /) -> None",
    "getlasterror": "() -> tuple[int, str]",
    "getversion": "() -> str",
    "getversionnumbers": "() -> tuple[int, int, int]",
    "getcheckedmode": "() -> bool",
    "free": "() -> bool",
    "getcomputeallowed": "() -> int",
    "setcheckedmode": "(checked_mode: bool | int) -> None",
    "getbanner": "() -> str",
    "setarchconsistency": "(ifArchConsistent: bool | int) -> None",
    "featurequery": "(feature: str) -> bool",
    "setcomputeallowed": "(allowed: int, /) -> None",
    "setdefaultcontrol": "(ipar: str) -> None",
    "setdefaults": "() -> None",
    "describe": "(name: str, /) -> str",
    "addcbmsghandler": "(msghandler: Callable[..., Any], data: Any, priority: int) -> None",
    "removecbmsghandler": "(msghandler: Callable[..., Any] | None, data: Any) -> None",
    # Sum gives an expression (a single variable or a nonlinear node in some
    # cases, with the same operators); the others may give plain numbers.
    "Sum": "(*args: Any) -> expression",
    "Prod": "(*args: Any) -> Any",
    "And": "(*args: Any) -> Any",
    "Or": "(*args: Any) -> Any",
    "vars": "(*indices: Any, name: str = 'x', lb: float = 0.0, ub: float = 1e+20, "
            "threshold: float = -1e+20, vartype: int = 0) -> Any",
    "Dot": "(*args: Any, out: Any = None) -> Any",
    "max": "(*args: Any) -> Any",
    "min": "(*args: Any) -> Any",
    "user": "(f: Callable[..., Any], /, *args: _Term, derivatives: str | bool = 'never') -> expression",
    "pwl": "(pieces: dict[Any, Any], /) -> expression",
    "evaluate": "(*args: Any, problem: problem | None = None, solution: Any = None) -> Any",
}
# The one-argument mathematical functions share one signature.
MATH_FUNCTIONS = ["sin", "cos", "tan", "asin", "acos", "atan", "exp", "log", "log10", "abs", "sqrt", "sign",
                  "erf", "erfc"]
MATH_SIGNATURE = [
    "@overload\ndef {name}(t: float, /) -> float: ...",
    "@overload\ndef {name}(t: numpy.ndarray[Any, Any], /) -> numpy.ndarray[Any, Any]: ...",
    "@overload\ndef {name}(t: var | expression, /) -> expression: ...",
]

# Methods of the problem type written by hand (the member table gives the rest).
TYPED_PROBLEM = {
    "name": "(self) -> str",
    "reset": "(self) -> None",
    "copy": "(self) -> problem",
    "__enter__": "(self) -> problem",
    "__exit__": "(self, *exc_info: Any) -> None",
    "getControl": "(self, *names: Any, objidx: int | None = None) -> Any",
    "setControl": "(self, *args: Any, objidx: int | None = None) -> None",
    "getAttrib": "(self, *names: Any, solveidx: int | None = None) -> Any",
    "getOutputEnabled": "(self) -> bool",
    "setOutputEnabled": "(self, enabled: bool | int, /) -> None",
    "setlogfile": "(self, filename: str) -> None",
    "addVariable": "(self, *variables: Any) -> None",
    "addConstraint": "(self, *constraints: Any) -> None",
    "addSOS": "(self, *sets: Any) -> None",
    "addIndicator": "(self, *indicators: Any) -> None",
    "delVariable": "(self, index: Any = None, first: int = -1, last: int = -1) -> None",
    "delConstraint": "(self, index: Any = None, first: int = -1, last: int = -1) -> None",
    "delSOS": "(self, index: Any = None, first: int = -1, last: int = -1) -> None",
    "getIndex": "(self, obj: var | constraint | sos, /) -> int",
    "getVariable": "(self, index: Any = None, first: int = -1, last: int = -1) -> Any",
    "getConstraint": "(self, index: Any = None, first: int = -1, last: int = -1) -> Any",
    "getSOS": "(self, index: Any = None, first: int = -1, last: int = -1) -> Any",
    "setObjective": "(self, objective: _Term | None = None, sense: int | None = None, objidx: int = 0, "
                    "priority: int | None = None, weight: float | None = None, abstol: float | None = None, "
                    "reltol: float | None = None) -> None",
    "addObjective": "(self, *objectives: _Term, priority: int | None = None, weight: float | None = None, "
                    "abstol: float | None = None, reltol: float | None = None) -> None",
    "solve": "(self, flags: str = '') -> tuple[enums.SolveStatus, enums.SolStatus]",
    "optimize": "(self, flags: str = '') -> tuple[enums.SolveStatus, enums.SolStatus]",
    "getSolution": "(self, *args: Any, flatten: bool = False) -> Any",
    "getDual": "(self, *args: Any) -> Any",
    "getSlack": "(self, *args: Any) -> Any",
    "getRCost": "(self, *args: Any) -> Any",
    "getObjVal": "(self) -> float",
    "getProbStatus": "(self) -> int",
    "getProbStatusString": "(self) -> str",
    "read": "(self, filename: str, options: str = '') -> None",
    "write": "(self, filename: str, flags: str = '') -> None",
}
# The callback members: one pair per event, and copycallbacks and interrupt.
CALLBACK_EVENTS = ["bariteration", "barlog", "chgbranchobject", "cutlog", "destroymt", "gapnotify", "miplog",
                   "infnode", "intsol", "lplog", "message", "mipthread", "newnode", "nodecutoff", "nodelpsolved",
                   "optnode", "preintsol", "prenode", "usersolnotify", "checktime", "beforeobjective",
                   "afterobjective"]
for _event in CALLBACK_EVENTS:
    TYPED_PROBLEM["addcb" + _event] = "(self, callback: Callable[..., Any], data: Any = None, priority: int = 0) -> None"
    TYPED_PROBLEM["removecb" + _event] = "(self, callback: Callable[..., Any] | None = None, data: Any = None) -> None"
TYPED_PROBLEM["copycallbacks"] = "(self, src: problem) -> None"
TYPED_PROBLEM["interrupt"] = "(self, reason: int) -> None"
PROBLEM_INIT = "def __init__(self, *, name: str | None = None, sense: int = 1) -> None: ..."
PROBLEM_PROPERTIES = ["controls: control", "attributes: attribute", "objattribs: Sequence[attribute]"]

# Arithmetic of the modelling objects (number slots, not in any table): with
# a NumPy array the result is an array (npexpr or npconstraint), otherwise an
# expression or a constraint.
BINARY = ["add", "radd", "sub", "rsub", "mul", "rmul", "truediv", "rtruediv", "pow", "rpow", "and", "rand",
          "or", "ror"]
COMPARE = ["le", "ge", "eq"]


def arithmetic():
    lines = []
    for op in BINARY + COMPARE:
        result = "constraint" if op in COMPARE else "expression"
        ignore = "  # type: ignore[override]" if op in COMPARE else ""
        lines += [f"    @overload{ignore}",
                  f"    def __{op}__(self, other: numpy.ndarray[Any, Any]) -> numpy.ndarray[Any, Any]: ...{ignore}",
                  f"    @overload{ignore}",
                  f"    def __{op}__(self, other: _Term) -> {result}: ...{ignore}"]
    lines += [f"    def __{op}__(self) -> expression: ..." for op in ["neg", "pos", "abs"]]
    return "\n".join(lines) + "\n"


ARITHMETIC = arithmetic()

TYPED_TYPES = {
    "var": {
        "init": "def __init__(self, name: str | None = None, lb: float = 0.0, ub: float = 1e+20, "
                "threshold: float = -1e+20, vartype: int = 0) -> None: ...",
        "fields": ["name: str", "lb: float", "ub: float", "threshold: float", "vartype: int"],
        "methods": {
            "extractLinear": "(self) -> tuple[list[var], list[float]]",
            "extractQuadratic": "(self) -> tuple[list[var], list[var], list[float]]",
        },
        "base": "_Arithmetic",
        "extra": "    def __hash__(self) -> int: ...\n",
    },
    "expression": {
        "init": "def __init__(self) -> None: ...",
        "fields": [],
        "methods": {
            "extractLinear": "(self) -> tuple[list[var], list[float]]",
            "extractQuadratic": "(self) -> tuple[list[var], list[var], list[float]]",
        },
        "base": "_Arithmetic",
        "extra": "",
    },
    "constraint": {
        "init": "def __init__(self, constraint: constraint | None = None, body: _Term | None = None, "
                "lb: float = -1e+20, ub: float = 1e+20, sense: int = ..., rhs: float = ..., "
                "name: str | None = None) -> None: ...",
        "fields": ["name: str", "lb: float", "ub: float", "body: Any"],
        "methods": {"copy": "(self) -> constraint"},
        "extra": "",
    },
    "sos": {
        "init": "def __init__(self, indices: Sequence[var | int], weights: Sequence[float], type: int = 1, "
                "name: str | None = None) -> None: ...",
        "fields": ["name: str"],
        "methods": {"copy": "(self) -> sos"},
        "extra": "",
    },
}

HEADER = '''\
# Type stubs of zarnex, written by tools/gen_stubs.py from the compiled module:
# do not edit by hand (tests/test_stubs.py fails when they are stale).
from typing import Any, Callable, Sequence, overload

import numpy

from . import enums as enums

__version__: str

# Anything that enters an expression: a number, a variable or an expression.
_Term = var | expression | float | int
# Rows, columns and sets as the solver API members take them: the object, its
# index or its name.
_Row = constraint | int | str
_Col = var | int | str
_Set = sos | int

controls: control
'''

# ---- pieces ------------------------------------------------------------------

ELEMENT = {"row": "_Row", "col": "_Col", "set": "_Set", "int": "int", "float": "float", "str": "str",
           "rowcol": "Any", "cut": "Any", "object": "Any", None: "Any"}
VALUE = {"i": "int", "L": "int", "d": "float", "s": "str", "C": "str", "p": "bool"}
RESULT = {None: None, "int": "int", "float": "float", "int2": "tuple[int, int]",
          "float2": "tuple[float, float]", "str": "str"}


def default_text(text):
    """A default as the stub shows it: literals as they are, others as `...`."""
    if text is None:
        return None
    try:
        ast.literal_eval(text)
        return text
    except (ValueError, SyntaxError):
        return "..."


def member_param(a):
    if a["role"] == "value":
        t = VALUE.get(a["fmt"], "Any")
    elif a["role"] == "index":
        t = ELEMENT[a["kind"]]
    elif a["role"] == "in":
        t = f"Sequence[{ELEMENT[a['kind']]}]"
    elif a["role"] == "out":
        t = "list[Any]"
    else:
        t = "Any"
    d = default_text(a["default"])
    if d == "None" and t != "Any":
        t += " | None"
    return f"{a['name']}: {t}" + (f" = {d}" if d is not None else "")


def member_result(m):
    if not m["own_body"]:
        return RESULT[m["result"]] or "None"
    if not m["returns"]:
        return "Any"
    n = len([x for x in m["returns"].split("=")[0].split(",") if x.strip()])
    return "Any" if n == 1 else "tuple[" + ", ".join(["Any"] * n) + "]"


def member_stub(m):
    params = ", ".join(["self"] + [member_param(a) for a in m["args"]])
    return f"def {m['name']}({params}) -> {member_result(m)}: ..."


def runtime_signature(obj):
    try:
        return inspect.signature(obj)
    except (ValueError, TypeError):
        return None


def shape(sig):
    """Parameter names and kinds of a signature, without self."""
    return [(p.name, p.kind) for p in sig.parameters.values() if p.name != "self"]


def typed_stub(name, typed, obj, where):
    """The stub of a function from its typed signature, after checking the
    signature against the runtime one."""
    tree = ast.parse(f"def {name}{typed}: ...").body[0]
    sig = inspect.signature(_function_from_ast(tree))
    actual = runtime_signature(obj)
    if actual is not None and shape(actual) != shape(sig):
        raise SystemExit(f"gen_stubs: {where}{name}{typed} does not match the runtime signature {actual}")
    return f"def {name}{typed}: ..."


def _function_from_ast(tree):
    # A function with the same parameters (annotations dropped) to read them
    # with inspect.
    args = tree.args
    for a in args.posonlyargs + args.args + args.kwonlyargs + [args.vararg, args.kwarg]:
        if a is not None:
            a.annotation = None
    tree.returns = None
    for i, d in enumerate(args.defaults):
        args.defaults[i] = ast.Constant(None)
    args.kw_defaults = [None if d is None else ast.Constant(None) for d in args.kw_defaults]
    namespace = {}
    exec(compile(ast.fix_missing_locations(ast.Module([tree], [])), "<stub>", "exec"), namespace)
    return namespace[tree.name]


def untyped_stub(name, obj, method):
    sig = runtime_signature(obj)
    if sig is None:
        return f"def {name}(self, *args: Any, **kwargs: Any) -> Any: ..." if method else \
            f"def {name}(*args: Any, **kwargs: Any) -> Any: ..."
    params = ["self"] if method else []
    kinds = inspect.Parameter
    previous = None
    for p in sig.parameters.values():
        if p.name == "self":
            continue
        if previous == kinds.POSITIONAL_ONLY and p.kind != kinds.POSITIONAL_ONLY:
            params.append("/")
        if p.kind == kinds.KEYWORD_ONLY and previous not in (kinds.KEYWORD_ONLY, kinds.VAR_POSITIONAL):
            params.append("*")
        stars = "*" if p.kind == kinds.VAR_POSITIONAL else "**" if p.kind == kinds.VAR_KEYWORD else ""
        text = f"{stars}{p.name}: Any"
        if p.default is not p.empty:
            text += " = " + (default_text(repr(p.default)) or "...")
        params.append(text)
        previous = p.kind
    if previous == kinds.POSITIONAL_ONLY:
        params.append("/")
    return f"def {name}({', '.join(params)}) -> Any: ..."


def indent(lines):
    return ["    " + line if line else "" for line in "\n".join(lines).split("\n")]


def public(obj):
    return sorted(n for n in dir(obj) if not n.startswith("_"))


# ---- sections ----------------------------------------------------------------

def exceptions():
    return [f"class {name}(Exception): ..." for name in public(zarnexlib)
            if inspect.isclass(getattr(zarnexlib, name)) and issubclass(getattr(zarnexlib, name), Exception)]


def constants():
    """Numbers with their type, the NumPy dtypes, and any other public value
    that is neither a function nor a type as Any."""
    out = []
    for name in public(zarnexlib):
        value = getattr(zarnexlib, name)
        if inspect.isclass(value) or inspect.isbuiltin(value):
            continue
        if isinstance(value, (int, float)) and not isinstance(value, bool):
            out.append(f"{name}: {type(value).__name__}")
        elif type(value).__name__.startswith("dtype"):
            out.append(f"{name}: numpy.dtype[Any]")
        else:
            out.append(f"{name}: Any")
    return out


def other_type(name):
    """A public type without a typed entry: its methods from their runtime
    signatures, and any attribute."""
    t = getattr(zarnexlib, name)
    body = [untyped_stub(m, getattr(t, m), method=True) for m in public(t) if callable(getattr(t, m))]
    return [f"class {name}:"] + indent(body + ["def __getattr__(self, name: str) -> Any: ..."])


def module_functions():
    out = []
    for name in public(zarnexlib):
        obj = getattr(zarnexlib, name)
        if not inspect.isbuiltin(obj):
            continue
        if name in MATH_FUNCTIONS:
            out += [s.format(name=name) for s in MATH_SIGNATURE]
        elif name in TYPED_MODULE:
            out.append(typed_stub(name, TYPED_MODULE[name], obj, "zarnex."))
        else:
            out.append(untyped_stub(name, obj, method=False))
    return out


def model_type(name):
    spec = TYPED_TYPES[name]
    t = getattr(zarnexlib, name)
    body = [spec["init"]] + spec["fields"]
    for m in public(t):
        obj = getattr(t, m)
        if not callable(obj):
            continue
        body.append(typed_stub(m, spec["methods"][m], obj, f"{name}.") if m in spec["methods"]
                    else untyped_stub(m, obj, method=True))
    base = f"({spec['base']})" if spec.get("base") else ""
    extra = spec["extra"].rstrip("\n").split("\n") if spec["extra"] else []
    return [f"class {name}{base}:"] + indent(body) + extra


def problem_type():
    t = zarnexlib.problem
    table = {m["name"]: m for m in zarnexlib._membertable()}
    body = [PROBLEM_INIT] + PROBLEM_PROPERTIES
    for name in sorted(n for n in dir(t) if not n.startswith("_") or n in ("__enter__", "__exit__")):
        obj = getattr(t, name)
        if not callable(obj):
            continue
        if name in table:
            body.append(member_stub(table[name]))
        elif name in TYPED_PROBLEM:
            body.append(typed_stub(name, TYPED_PROBLEM[name], obj, "problem."))
        else:
            body.append(untyped_stub(name, obj, method=True))
    return ["class problem:"] + indent(body)


def controls_and_attributes():
    entries = zarnexlib._catable()
    ctl = [f"{e['name']}: {e['type']}" for e in entries if e["kind"] == "control"]
    att = []
    for e in entries:
        if e["kind"] == "attribute":
            att += ["@property", f"def {e['name']}(self) -> {e['type']}: ..."]
    # Only the lower-case names: a misspelt control is then an error for
    # type checkers (the upper-case spellings work at run time too).
    return ["class control:"] + indent(ctl) + ["", "class attribute:"] + indent(att)


def generate():
    parts = [HEADER.rstrip("\n"), "\n".join(exceptions()), "\n".join(constants()),
             "\n".join(module_functions())]
    # Variables and expressions share their arithmetic (a stub-only base).
    parts.append("class _Arithmetic:\n" + ARITHMETIC.rstrip("\n"))
    for name in ["var", "expression", "constraint", "sos"]:
        parts.append("\n".join(model_type(name)))
    parts.append("\n".join(problem_type()))
    for name in public(zarnexlib):
        value = getattr(zarnexlib, name)
        if (inspect.isclass(value) and not issubclass(value, Exception) and name not in TYPED_TYPES
                and value is not zarnexlib.problem):
            parts.append("\n".join(other_type(name)))
    parts.append("\n".join(controls_and_attributes()))
    return "\n\n".join(parts) + "\n"


def main(argv):
    target = Path(argv[1]) if len(argv) > 1 else OUTPUT
    target.write_text(generate())


if __name__ == "__main__":
    main(sys.argv)
