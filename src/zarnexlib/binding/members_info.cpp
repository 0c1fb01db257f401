// zarnexlib._membertable(): the entries of the solver API member table as
// plain Python data, for tools that describe the problem type (the stub
// generator in tools/gen_stubs.py).  Read-only; not part of the API.
#include <Python.h>

#include "binding/members.h"
#include "module/pyref.h"

namespace {

const char *role_name(uint8_t role) {
  switch (role) {
    case ROLE_IDX: return "index";
    case ROLE_IN: return "in";
    case ROLE_OUT: return "out";
    case ROLE_OBJ: return "object";
    default: return "value";
  }
}

const char *kind_name(int kind) {
  switch (kind) {
    case CONV_ROW: return "row";
    case CONV_COL: return "col";
    case CONV_SET: return "set";
    case CONV_INT:
    case CONV_INT64:
    case CONV_BYTE: return "int";
    case CONV_DBL: return "float";
    case CONV_CHAR:
    case CONV_STRING: return "str";
    case CONV_CUT: return "cut";
    case CONV_OBJECT: return "object";
    case CONV_ROWCOL: return "rowcol";
    default: return nullptr;
  }
}

const char *result_name(uint8_t result) {
  switch (result) {
    case RES_INT: return "int";
    case RES_DBL: return "float";
    case RES_INT2: return "int2";
    case RES_DBL2: return "float2";
    case RES_STR: return "str";
    default: return nullptr;
  }
}

// Py_BuildValue's "z" gives None for a null text.
PyObject *arg_entry(const member_def &m, int k) {
  const member_arg &a = m.args[k];
  char fmt[2] = {a.fmt, '\0'};
  return Py_BuildValue("{s:s,s:s,s:z,s:s,s:O,s:z,s:z}", "name", a.name, "role", role_name(a.role), "kind",
                       kind_name(a.kind), "fmt", fmt, "required", k < m.nreq ? Py_True : Py_False, "default",
                       k < m.nreq ? nullptr : (a.deflt ? a.deflt : "None"), "legacy", a.legacy);
}

PyObject *member_entry(const member_def &m) {
  int n = member_nargs(m);
  PyRef args(PyList_New(n));
  if (!args) return nullptr;
  for (int k = 0; k < n; ++k) {
    PyObject *e = arg_entry(m, k);
    if (e == nullptr) return nullptr;
    PyList_SET_ITEM(args.get(), k, e);
  }
  return Py_BuildValue("{s:s,s:O,s:z,s:z,s:O,s:O}", "name", m.name, "args", args.get(), "result",
                       m.body ? nullptr : result_name(m.result), "returns", m.returns, "own_body",
                       m.body ? Py_True : Py_False, "mutates", m.mutates ? Py_True : Py_False);
}

}  // namespace

// A list with one dictionary per member: name, args (name, role, kind, fmt,
// required, default as the signature shows it, legacy keyword), result (the
// shape of a generic member's value, None for none or for members with a
// body of their own), returns (the Synopsis text "x, slack = "), own_body,
// mutates.
PyObject *zarnexmod__membertable(PyObject *, PyObject *) {
  PyRef list(PyList_New(member_count));
  if (!list) return nullptr;
  for (int i = 0; i < member_count; ++i) {
    PyObject *e = member_entry(member_table[i]);
    if (e == nullptr) return nullptr;
    PyList_SET_ITEM(list.get(), i, e);
  }
  return list.release();
}
