// Module functions that act on the library's global environment rather than
// on one problem, and the module's method table.
#include "module/functions.h"

#include <climits>
#include <cstdint>

#include "arrays/arrays.h"
#include "binding/members.h"
#include "binding/convert.h"
#include "model/aggregates.h"
#include "module/callib.h"
#include "module/env.h"
#include "module/errors.h"
#include "module/msghandlers.h"
#include "module/output.h"
#include "module/pyint.h"
#include "module/pyref.h"
#include "model/nonlinear.h"
#include "nonlinear/functions.h"
#include "problem/cadoc.h"
#include "problem/controls.h"
#include "zrnx.h"

// Reads obj as a whole number and never leaves an exception set: it returns false when
// zrn_is_index rejects the object or the conversion fails, clearing any error. Values beyond the
// long long range are clamped rather than refused, so 2**70 gives LLONG_MAX and -2**70 gives
// LLONG_MIN; callers that need a narrower range check it themselves.
bool zrn_as_integer(PyObject *obj, long long *out) {
  if (!zrn_is_index(obj)) return false;
  // PyNumber_Index turns any object with __index__ into a Python int before the value is read.
  PyRef idx(PyNumber_Index(obj));
  if (!idx) {
    // A failure is reported as false, not as an exception, so the caller can raise its own
    // ModelError with its own text.
    PyErr_Clear();
    return false;
  }
  int overflow = 0;
  *out = PyLong_AsLongLongAndOverflow(idx.get(), &overflow);
  // The overflow flag is +1 or -1 by sign; the clamp replaces the -1 the call returns in that
  // case.
  if (overflow) *out = overflow > 0 ? LLONG_MAX : LLONG_MIN;
  // -1 is a legal value, so only -1 together with a pending error means failure.
  if (*out == -1 && PyErr_Occurred()) {
    PyErr_Clear();
    return false;
  }
  return true;
}

namespace {

// Size of the buffer that receives the library's version string.
constexpr int ZRN_VERSION_BUFSIZE = 32;

// Starts the library when needed, then returns (code, message) for the global environment.
PyObject *zarnexmod_getlasterror(PyObject *, PyObject *) {
  if (turnZRNXon() != 0) return nullptr;
  int code = 0, len = 0;
  // The buffer holds one zero byte beyond the 1024 passed to the library.
  char text[1024 + 1] = {0};
  // A failing query is described by the global environment's last error through setZrnxErrIfNull.
  if (zrnxapi::CallLib(ZRNX_ge_getlasterror, &code, text, 1024, &len) != 0)
    return setZrnxErrIfNull(nullptr, nullptr);
  // If Py_BuildValue fails, its Python error is pending and setZrnxErrIfNull keeps it rather than
  // reading the library.
  return setZrnxErrIfNull(nullptr, Py_BuildValue("(is)", code, text));
}

// No start is made here, unlike getbanner; a failing call is reported through the global
// environment's last error.
PyObject *zarnexmod_getversion(PyObject *, PyObject *) {
  char version[ZRN_VERSION_BUFSIZE] = {0};
  if (zrnxapi::CallLib(ZRNXgetversion, version) != 0) return setZrnxErrIfNull(nullptr, nullptr);
  return setZrnxErrIfNull(nullptr, PyUnicode_FromString(version));
}

// No start and no status check: if the library leaves the numbers unset, the tuple holds the
// initial -1 values.
PyObject *zarnexmod_getversionnumbers(PyObject *, PyObject *) {
  int major = -1, minor = -1, build = -1;
  zrnxapi::CallLib(ZRNXgetversionnumbers, &major, &minor, &build);
  return setZrnxErrIfNull(nullptr, Py_BuildValue("(iii)", major, minor, build));
}

// Takes the keyword-method signature because it is registered with ZRN_KWARGS; args and kwargs are
// not read.
PyObject *zarnexmod_getbanner(PyObject *, PyObject *, PyObject *) {
  if (turnZRNXon() != 0) return nullptr;
  char banner[ZRN_MSG_BUFSIZE] = {0};
  // The banner buffer is ZRN_MSG_BUFSIZE bytes, zero-filled before the call.
  if (zrnxapi::CallLib(ZRNXgetbanner, banner) != 0) return setZrnxErrIfNull(nullptr, nullptr);
  return setZrnxErrIfNull(nullptr, PyUnicode_FromString(banner));
}

// Starts the library first, so asking for the mode also counts as a start.
PyObject *zarnexmod_getcheckedmode(PyObject *, PyObject *) {
  if (turnZRNXon() != 0) return nullptr;
  int checked = 0;
  if (zrnxapi::CallLib(ZRNXgetcheckedmode, &checked) != 0) return setZrnxErrIfNull(nullptr, nullptr);
  // PyBool_FromLong maps any nonzero flag to True.
  return PyBool_FromLong(checked);
}

PyObject *zarnexmod_setcheckedmode(PyObject *, PyObject *args, PyObject *kwargs) {
  static const char *kwlist[] = {"checked_mode", nullptr};
  // "O" takes any object; because the test below is by identity, checked_mode=1 passes 0.
  PyObject *mode = nullptr;
  // The keyword list is cast to char ** because PyArg_ParseTupleAndKeywords takes that type.
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O", const_cast<char **>(kwlist), &mode)) return nullptr;
  // Arguments are parsed before the start, so a call with bad arguments raises TypeError without
  // starting the library.
  if (turnZRNXon() != 0) return nullptr;
  // Only True itself switches checked mode on.
  if (zrnxapi::CallLib(ZRNXsetcheckedmode, mode == Py_True ? 1 : 0) != 0)
    return setZrnxErrIfNull(nullptr, nullptr);
  Py_RETURN_NONE;
}

PyObject *zarnexmod_setarchconsistency(PyObject *, PyObject *args, PyObject *kwargs) {
  static const char *kwlist[] = {"ifArchConsistent", nullptr};
  PyObject *flag = nullptr;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O", const_cast<char **>(kwlist), &flag)) return nullptr;
  if (turnZRNXon() != 0) return nullptr;
  // Every object other than None and False counts as on, by identity: ifArchConsistent=0 passes 1
  // and ifArchConsistent=None passes 0.
  int value = (flag != Py_None && flag != Py_False) ? 1 : 0;
  if (zrnxapi::CallLib(ZRNX_ge_setarchconsistency, value) != 0) return setZrnxErrIfNull(nullptr, nullptr);
  Py_RETURN_NONE;
}

PyObject *zarnexmod_featurequery(PyObject *, PyObject *args, PyObject *kwargs) {
  static const char *kwlist[] = {"feature", nullptr};
  const char *feature = nullptr;
  // "s" requires a str without embedded null characters and gives its UTF-8 text for the call.
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "s", const_cast<char **>(kwlist), &feature)) return nullptr;
  if (turnZRNXon() != 0) return nullptr;
  int status = 0;
  if (zrnxapi::CallLib(ZRNXfeaturequery, feature, &status) != 0) return setZrnxErrIfNull(nullptr, nullptr);
  // Any nonzero status from the library becomes True.
  return PyBool_FromLong(status != 0);
}

PyObject *zarnexmod_getcomputeallowed(PyObject *, PyObject *) {
  if (turnZRNXon() != 0) return nullptr;
  int allowed = 0;
  // On failure the library's global last error becomes the exception.
  if (zrnxapi::CallLib(ZRNX_ge_getcomputeallowed, &allowed) != 0) return setZrnxErrIfNull(nullptr, nullptr);
  return PyLong_FromLong(allowed);
}

PyObject *zarnexmod_setcomputeallowed(PyObject *, PyObject *value) {
  long long v = 0;
  // The value is later cast to int, so it must fit 32 bits: 3000000000 is refused with ModelError,
  // as is 2**70 once clamped to LLONG_MAX.
  if (!zrn_as_integer(value, &v) || v > INT32_MAX || v < INT32_MIN) {
    PyErr_SetString(zpy_model_exc, "Incorrect argument in setcomputeallowed: should be integer");
    return nullptr;
  }
  // The argument is checked before the start, so a bad value never starts the library.
  if (turnZRNXon() != 0) return nullptr;
  if (zrnxapi::CallLib(ZRNX_ge_setcomputeallowed, static_cast<int>(v)) != 0)
    return setZrnxErrIfNull(nullptr, nullptr);
  Py_RETURN_NONE;
}

// Undoes one start; a refusal from turnZRNXoff (a solve running or a problem in use) is returned
// as the pending InterfaceError. With nothing started, turnZRNXoff returns 0 at once and this
// returns False.
PyObject *zarnexmod_free(PyObject *, PyObject *) {
  if (turnZRNXoff(1) != 0) return nullptr;
  // The count is read after the stop, so True means starts remain outstanding.
  return PyBool_FromLong(zrn_start_count() > 0);
}

PyObject *zarnexmod_getOutputEnabled(PyObject *, PyObject *) { return PyBool_FromLong(zrn_output_enabled()); }

PyObject *zarnexmod_setOutputEnabled(PyObject *, PyObject *enabled) {
  long long v = 0;
  // Any integer is accepted, not only True and False: 2 switches output on and 0 switches it off.
  if (!zrn_as_integer(enabled, &v)) {
    PyErr_SetString(zpy_model_exc, "Incorrect argument in setOutputEnabled: should be True or False");
    return nullptr;
  }
  // The flag is written under the output mutex, which the lock releases when the function returns.
  ZrnLock lock(ZRN_MUTEX_OUTPUT);
  // v != 0 stores exactly 0 or 1.
  zrn_py_env.output_enabled = v != 0;
  Py_RETURN_NONE;
}

// Internal: the number of outstanding starts of the library.
PyObject *zarnexmod_startcount(PyObject *, PyObject *) { return PyLong_FromLong(zrn_start_count()); }

// Each docstring starts with the signature that inspect.signature() reads.
#define ZRN_NOARGS(name, doc) {#name, reinterpret_cast<PyCFunction>(zarnexmod_##name), METH_NOARGS, doc}
// One-argument entry: METH_O passes the single argument as the second parameter.
#define ZRN_ONEARG(name, doc) {#name, reinterpret_cast<PyCFunction>(zarnexmod_##name), METH_O, doc}
// METH_KEYWORDS functions take (self, args, kwargs), so the pointer is cast through the generic
// function type void (*)() to fit the two-argument PyCFunction slot; Python calls it with three
// arguments because of the flag.
#define ZRN_KWARGS(name, doc) \
  {#name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(zarnexmod_##name)), METH_VARARGS | METH_KEYWORDS, doc}

// Builds a one-argument entry from zarnexmod_unary instantiated with the code, and a docstring by
// literal concatenation: ZRN_MATH(sin, NLC_SIN, "sine") gives the name "sin", the signature
// sin($module, t, /), and the text "The sine of t." followed by the shared description of t and
// the example zarnex.sin(x + 1).
#define ZRN_MATH(name, code, what)                                                                              \
  {#name, zarnexmod_unary<code>, METH_O,                                                                        \
   #name "($module, t, /)\n--\n\nThe " what " of t.\n\n"                                                    \
   "t: a number (the result is a float at once), a variable or expression (the result is a nonlinear\n"        \
   "expression node), or a NumPy array (an array of the same shape with the function applied to each\n"     \
   "element).\n\nExample:\n    zarnex." #name "(x + 1)"}

}  // namespace

// Method table passed to the module definition in module.cpp; Python reads entries up to the
// all-null sentinel at the end, so new entries go before it. The entries whose names start with an
// underscore have docstrings without a signature line, so inspect.signature finds no text
// signature for them.
PyMethodDef zarnexmod_methods[] = {
    ZRN_NOARGS(getOutputEnabled,
               "getOutputEnabled($module, /)\n--\n\n"
               "Whether the solver log of problems is printed (True unless setOutputEnabled(False) was called).\n\n"
               "Example:\n    zarnex.getOutputEnabled()"),
    ZRN_ONEARG(setOutputEnabled,
               "setOutputEnabled($module, enabled, /)\n--\n\n"
               "Switches the printing of every problem's solver log to sys.stdout on (True) or off (False).\n"
               "A problem's own setOutputEnabled overrides it for that problem.\n\n"
               "Example:\n    zarnex.setOutputEnabled(False)"),
    ZRN_NOARGS(getlasterror,
               "getlasterror($module, /)\n--\n\n"
               "The last error of the global environment as a tuple (code, message); (0, '') when there is none.\n\n"
               "Example:\n    code, text = zarnex.getlasterror()"),
    ZRN_NOARGS(getversion,
               "getversion($module, /)\n--\n\n"
               "The version of the solver library as a str such as '42.0.0'.\n\n"
               "Example:\n    zarnex.getversion()"),
    ZRN_NOARGS(getversionnumbers,
               "getversionnumbers($module, /)\n--\n\n"
               "The version of the solver library as a tuple of ints (major, minor, build).\n\n"
               "Example:\n    major, minor, build = zarnex.getversionnumbers()"),
    ZRN_NOARGS(getcheckedmode,
               "getcheckedmode($module, /)\n--\n\n"
               "Whether the solver library checks the arguments of every call (True by default).\n\n"
               "Example:\n    zarnex.getcheckedmode()"),
    ZRN_NOARGS(free,
               "free($module, /)\n--\n\n"
               "Undoes one start of the solver library (starts are counted; the first operation that needs the\n"
               "library starts it).  Returns True while the library is still running, False when it stopped.\n"
               "Refused while a problem is being solved.\n\n"
               "Example:\n    zarnex.free()"),
    ZRN_NOARGS(getcomputeallowed,
               "getcomputeallowed($module, /)\n--\n\n"
               "The global compute setting of the solver library, an int.\n\n"
               "Example:\n    zarnex.getcomputeallowed()"),
    ZRN_KWARGS(setcheckedmode,
               "setcheckedmode($module, /, checked_mode)\n--\n\n"
               "Switches the argument checks of the solver library on (True) or off (False).\n\n"
               "Example:\n    zarnex.setcheckedmode(True)"),
    ZRN_KWARGS(getbanner,
               "getbanner($module, /)\n--\n\n"
               "The banner of the solver library (name and version) as a str.\n\n"
               "Example:\n    print(zarnex.getbanner())"),
    ZRN_KWARGS(setarchconsistency,
               "setarchconsistency($module, /, ifArchConsistent)\n--\n\n"
               "Asks the solver library for results that are the same on every machine architecture (True) or\n"
               "allows faster, architecture-dependent paths (False).\n\n"
               "Example:\n    zarnex.setarchconsistency(True)"),
    ZRN_KWARGS(featurequery,
               "featurequery($module, /, feature)\n--\n\n"
               "Whether the solver library offers the feature named by the str feature (True or False).\n\n"
               "Example:\n    zarnex.featurequery('mip')"),
    ZRN_ONEARG(setcomputeallowed,
               "setcomputeallowed($module, allowed, /)\n--\n\n"
               "Sets the global compute setting of the solver library (an int).\n\n"
               "Example:\n    zarnex.setcomputeallowed(1)"),
    {"setdefaultcontrol", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(zarnexmod_setdefaultcontrol)),
     METH_VARARGS | METH_KEYWORDS,
     "setdefaultcontrol($module, /, ipar)\n--\n\n"
     "Forgets the module default of one control (a name, any case), so that new problems get the\n"
     "library's default again.  InterfaceError for a name that is no control.\n\n"
     "Example:\n    zarnex.controls.timelimit = 10\n    zarnex.setdefaultcontrol('timelimit')"},
    {"setdefaults", zarnexmod_setdefaults, METH_NOARGS,
     "setdefaults($module, /)\n--\n\n"
     "Forgets every module default set through zarnex.controls: new problems get the library's defaults.\n\n"
     "Example:\n    zarnex.setdefaults()"},
    {"_getcontrols", zarnexmod__getcontrols, METH_NOARGS,
     "Internal: the module controls object that zarnex.controls returns."},
    {"describe", zarnexmod_describe, METH_O,
     "describe($module, name, /)\n--\n\n"
     "What a control or attribute is, as a str: its kind, type, default and accepted range (controls),\n"
     "and what it does or tells.  The name may be written in any case; InterfaceError for an unknown\n"
     "name.  help(p.controls) and help(p.attributes) list them all.\n\n"
     "Example:\n    print(zarnex.describe('timelimit'))"},
    {"_catable", zarnexmod__catable, METH_NOARGS,
     "Internal, for tools: the library's controls and attributes as a list of dictionaries."},
    {"_membertable", zarnexmod__membertable, METH_NOARGS,
     "Internal, for tools: the entries of the solver API member table as a list of dictionaries."},
    {"_startcount", zarnexmod_startcount, METH_NOARGS, "Internal: the number of outstanding starts of the library."},
    ZRN_KWARGS(addcbmsghandler,
               "addcbmsghandler($module, /, msghandler, data, priority)\n--\n\n"
               "Attaches a Python function to the solver library's global messages.  It is called as\n"
               "msghandler(object, data, thread, text, msgtype, msgcode): msgtype 1 information, 3 warning,\n"
               "4 error; msgcode > 0 for a line of text, <= 0 to flush.  Handlers of higher priority run first.\n\n"
               "Example:\n    lines = []\n"
               "    zarnex.addcbmsghandler(lambda o, d, t, text, mt, mc: d.append(text), lines, 0)"),
    ZRN_KWARGS(removecbmsghandler,
               "removecbmsghandler($module, /, msghandler, data)\n--\n\n"
               "Detaches message handlers attached with addcbmsghandler; None for either argument matches any.\n\n"
               "Example:\n    zarnex.removecbmsghandler(None, None)"),
    {"Sum", zarnexmod_Sum, METH_VARARGS,
     "Sum($module, *args)\n--\n\n"
     "The sum of the objects: several positional arguments or one collection (tuple, list, dict values,\n"
     "generator, NumPy array of any of the module's dtypes or of a real numeric dtype).  None elements are\n"
     "skipped; nested lists are not flattened.  An empty collection gives an empty expression (constant 0.0); the\n"
     "caller's objects are never changed.\n\n"
     "Example:\n    zarnex.Sum(x[i] * c[i] for i in range(3))"},
    {"Prod", zarnexmod_Prod, METH_VARARGS,
     "Prod($module, *args)\n--\n\n"
     "The product of the objects: several positional arguments or one collection (tuple, list, dict values,\n"
     "generator, NumPy array of any of the module's dtypes or of a real numeric dtype).  None elements are\n"
     "skipped; nested lists are not flattened.  An empty collection gives 1.0.\n\n"
     "Example:\n    zarnex.Prod([x, y, 2])"},
    {"And", zarnexmod_And, METH_VARARGS,
     "And($module, *args)\n--\n\n"
     "The logical and of the objects: several positional arguments or one collection (tuple, list, dict values,\n"
     "generator, NumPy array of any of the module's dtypes or of a real numeric dtype).  None elements are\n"
     "skipped; nested lists are not flattened.  An empty collection gives True.\n\n"
     "Example:\n    zarnex.And(b1, b2)"},
    {"Or", zarnexmod_Or, METH_VARARGS,
     "Or($module, *args)\n--\n\n"
     "The logical or of the objects: several positional arguments or one collection (tuple, list, dict values,\n"
     "generator, NumPy array of any of the module's dtypes or of a real numeric dtype).  None elements are\n"
     "skipped; nested lists are not flattened.  An empty collection gives False.\n\n"
     "Example:\n    zarnex.Or(b1, b2)"},
    {"vars", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(zarnexmod_vars)), METH_VARARGS | METH_KEYWORDS,
     "vars($module, *indices, name='x', lb=0.0, ub=1e+20, threshold=-1e+20, vartype=0)\n--\n\n"
     "Many variables at once.  Integers k give an npvar array of that shape (vars(2, 3) is 2x3, named\n"
     "x(0,0) ... x(1,2)); lists, tuples, ranges, strings or sets give a dictionary keyed by the element\n"
     "(one index set) or by tuples of elements.  name='' makes unnamed variables (fastest); lb, ub,\n"
     "threshold and vartype (zarnex.continuous, binary, integer, ...) apply to every variable.  With no\n"
     "index, one variable.\n\n"
     "Example:\n    x = zarnex.vars(3, vartype=zarnex.binary)\n    y = zarnex.vars(['a', 'b'], [1, 2], name='y')"},
    {"Dot", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(zarnexmod_Dot)), METH_VARARGS | METH_KEYWORDS,
     "Dot($module, *args, out=None)\n--\n\n"
     "The tensor product of NumPy arrays, left to right, like numpy.dot: the last axis of the first with\n"
     "the second-to-last of the second.  Arrays with variables or expressions give npexpr arrays; a\n"
     "quadratic form x Q x gives a 0-d array.  out: an array to write the result into.\n\n"
     "Example:\n    p.addConstraint(zarnex.Dot(A, x) <= b)\n    risk = zarnex.Dot(x, Q, x)"},
    ZRN_MATH(sin, NLC_SIN, "sine"),
    ZRN_MATH(cos, NLC_COS, "cosine"),
    ZRN_MATH(tan, NLC_TAN, "tangent"),
    ZRN_MATH(asin, NLC_ASIN, "arc sine"),
    ZRN_MATH(acos, NLC_ACOS, "arc cosine"),
    ZRN_MATH(atan, NLC_ATAN, "arc tangent"),
    ZRN_MATH(exp, NLC_EXP, "exponential"),
    ZRN_MATH(log, NLC_LOG, "natural logarithm"),
    ZRN_MATH(log10, NLC_LOG10, "base-10 logarithm"),
    ZRN_MATH(abs, NLC_ABS, "absolute value"),
    ZRN_MATH(sqrt, NLC_SQRT, "square root"),
    ZRN_MATH(sign, NLC_SIGN, "sign (-1, 0 or 1)"),
    ZRN_MATH(erf, NLC_ERF, "error function"),
    ZRN_MATH(erfc, NLC_ERFC, "complementary error function"),
    {"max", zarnexmod_max, METH_VARARGS,
     "max($module, *args)\n--\n\n"
     "The largest of the arguments: several numbers, variables or expressions, or one list, tuple or\n"
     "one-dimensional array of them.  One element is returned as it is; otherwise a nonlinear node.\n\n"
     "Example:\n    g = zarnex.max(x, 2 * y, 1)"},
    {"min", zarnexmod_min, METH_VARARGS,
     "min($module, *args)\n--\n\n"
     "The smallest of the arguments: several numbers, variables or expressions, or one list, tuple or\n"
     "one-dimensional array of them.  One element is returned as it is; otherwise a nonlinear node.\n\n"
     "Example:\n    g = zarnex.min([x, y, 3])"},
    {"user", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(zarnexmod_user)), METH_VARARGS | METH_KEYWORDS,
     "user($module, f, /, *args, derivatives='never')\n--\n\n"
     "The value of the Python function f at the expressions args, as a nonlinear node.  With\n"
     "derivatives='never' (the default) f returns a value; with 'always' (or True) it returns (value,\n"
     "d1, d2, ...) whenever derivatives are asked for; with 'ondemand' it receives the values and then\n"
     "the steps, and returns the tuple only when steps are given.  An exception raised in f reaches the\n"
     "caller unchanged.\n\n"
     "Example:\n    h = zarnex.user(lambda a, b: a * a + b, x, y)"},
    {"pwl", zarnexmod_pwl, METH_O,
     "pwl($module, pieces, /)\n--\n\n"
     "A piecewise-linear function of one variable: pieces is a dictionary {(a, b): piece, ...} whose\n"
     "pieces are numbers or linear functions of that variable on [a, b]; intervals may touch but not\n"
     "overlap.  With only constant pieces, name the variable with the key None.  Outside the intervals\n"
     "the first and last pieces are extended.\n\n"
     "Example:\n    cost = zarnex.pwl({(0, 2): 3 * x, (2, 5): x + 4})"},
    {"evaluate", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(zarnexmod_evaluate)),
     METH_VARARGS | METH_KEYWORDS,
     "evaluate($module, *args, problem=None, solution=None)\n--\n\n"
     "The values of variables and expressions of every kind, nested in tuples, lists, dictionaries and\n"
     "NumPy arrays, returned in the same shape.  solution: a dictionary variable -> value, or a list or\n"
     "1-D array over the columns of problem; with problem alone its current solution is used.  One\n"
     "argument gives its value, several a tuple.\n\n"
     "Example:\n    zarnex.evaluate(x * y + 1, solution={x: 2.0, y: 3.0})   # 7.0"},
    {"_userfunc_call", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(zarnexmod__userfunc_call)),
     METH_VARARGS | METH_KEYWORDS,
     "Internal, for the test suite only: calls a user function registered with a problem through the library. "
     "Not part of the API."},
    {"_convert_test", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(zarnexmod__convert_test)),
     METH_VARARGS | METH_KEYWORDS,
     "Internal, for the test suite only: runs one argument converter of the bound methods and returns what it "
     "produced. Not part of the API."},
    {nullptr, nullptr, 0, nullptr},
};
