/*
 * Collects every control and attribute the library offers to users, each with the library's own
 * description, and turns them into text for the docstrings of the `control` and `attribute` types,
 * for describe(name), and into a list of dictionaries for _catable(). load_rows fills a
 * function-local static vector once: the solver list, the two nonlinear lists and the
 * per-objective control ids, each id resolved through ZRNXgetcadoc. Every public entry point calls
 * load_rows first, so whichever runs first builds the rows. Any failure empties the vector, so the
 * next call starts again from scratch.
 */
#include "problem/cadoc.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "module/callib.h"
#include "module/errors.h"
#include "module/pyref.h"
#include "problem/controls.h"
#include "zrnx.h"

namespace {

// Codes of ZRNXcadoc.type. They are not the ZRN_TYPE_ codes of the tables in controls.cpp, where 2
// means double rather than a 64-bit integer.
enum { CA_INT = 1, CA_INT64 = 2, CA_DBL = 3, CA_STR = 4 };
enum { CA_ATTRIBUTE = 0, CA_CONTROL = 1, CA_OBJCONTROL = 2 };

// Any value other than CA_CONTROL or CA_OBJCONTROL, including 0, reads as "attribute".
const char *kind_word(int is_control) {
  switch (is_control) {
    case CA_CONTROL: return "control";
    case CA_OBJCONTROL: return "objective control";
    default: return "attribute";
  }
}

// One control or attribute as the module offers it: its lower-case name (the
// attribute name of p.controls / p.attributes) and the library's description.
struct ca_row {
  std::string name;
  ZRNXcadoc doc;
};

// The rows in the order of the library's lists: the solver library's, then
// the nonlinear component's and its inner solver's (pointer entries are not
// offered to users).  Built once at import; the texts are the library's.
std::vector<ca_row> &rows() {
  static std::vector<ca_row> r;
  return r;
}

// Returns -1 with RuntimeError only when the library has no description for the id. A description
// whose type lies outside 1..4 is skipped with 0, so one odd entry does not abort the load. The
// name is lower-cased byte by byte so that it matches the attribute names p.controls and
// p.attributes accept.
int add_row(int id) {
  ca_row row;
  if (zrnxapi::CallLib(ZRNXgetcadoc, id, &row.doc) != 0) {
    PyErr_Format(PyExc_RuntimeError, "No description of control or attribute %d", id);
    return -1;
  }
  if (row.doc.type < CA_INT || row.doc.type > CA_STR) return 0;
  for (const char *c = row.doc.name; *c; ++c) row.name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  rows().push_back(row);
  return 0;
}

// The nonlinear lists begin with a header entry that is not a control, hence the skip. The loop
// ends at the first entry with id 0 or a null or empty name, so every list must carry such a
// terminator.
int add_rows(const ZRNXcaentry *e, bool header) {
  if (header) ++e;
  for (; e->id != 0 && e->name != nullptr && e->name[0] != '\0'; ++e)
    if (add_row(e->id) != 0) return -1;
  return 0;
}

int load_rows() {
  // Rows already built are never rebuilt. A partial list is never kept, because a failure clears
  // the rows at the end of this function.
  if (!rows().empty()) return 0;
  const ZRNXcaentry *solver = nullptr, *nl = nullptr, *inner = nullptr;
  if (zrnxapi::CallLib(ZRNXgetcalist_c, &solver) != 0 || zrnxapi::CallLib(ZRNLgetcalist, &nl) != 0 ||
      zrnxapi::CallLib(ZRNLgetKTRcalist, &inner) != 0) {
    PyErr_SetString(PyExc_RuntimeError, "Could not get control/attribute list from Zarnex");
    return -1;
  }
  // The order of these calls fixes the order of the docstrings and of _catable(), and describe()
  // returns the first row whose name matches.
  bool ok = add_rows(solver, false) == 0 && add_rows(nl, true) == 0 && add_rows(inner, true) == 0;
  // zrn_objctrl_ids ends with 0, which stops this loop.
  for (const int *id = zrn_objctrl_ids(); ok && *id != 0; ++id) ok = add_row(*id) == 0;
  if (!ok) rows().clear();
  return ok ? 0 : -1;
}

const char *type_word(int type) {
  switch (type) {
    case CA_INT:
    case CA_INT64: return "int";
    case CA_DBL: return "float";
    default: return "str";
  }
}

// Values at or beyond the library's infinity print as words. Others use %.10g, so 0.5 gives "0.5"
// and 1e-6 gives "1e-06".
std::string number(double v) {
  if (v >= ZRNX_INFINITY) return "infinity";
  if (v <= -ZRNX_INFINITY) return "-infinity";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

std::string default_text(const ZRNXcadoc &d) {
  switch (d.type) {
    case CA_INT:
    case CA_INT64: return std::to_string(d.idefault);
    case CA_DBL: return number(d.ddefault);
    // A string default is shown quoted; a null default shows as ''.
    default: return "'" + std::string(d.sdefault ? d.sdefault : "") + "'";
  }
}

// An integer limit that the table holds as a double (the largest 64-bit
// value does not survive the round trip, so it is clamped back).
long long int_limit(double v) {
  // 9.2e18 lies just under 2^63 (about 9.223e18). INT64_MAX stored as a double rounds up to
  // exactly 2^63, and casting that to long long would overflow, so any value this large maps back
  // to the 64-bit limit.
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return static_cast<long long>(v);
}

std::string range_text(const ZRNXcadoc &d) {
  // The empty result tells describe_row to leave out the range part.
  if (d.type == CA_STR) return "";
  if (d.type == CA_DBL) return "[" + number(d.lo) + ", " + number(d.hi) + "]";
  return "[" + std::to_string(int_limit(d.lo)) + ", " + std::to_string(int_limit(d.hi)) + "]";
}

// "timelimit: control, float, default infinity, range [0, infinity]" and the
// meaning on the next line, indented by `indent`.
std::string describe_row(const ca_row &r, const char *indent) {
  const ZRNXcadoc &d = r.doc;
  std::string s = r.name + ": " + kind_word(d.is_control) + ", " + type_word(d.type);
  // Both CA_CONTROL and CA_OBJCONTROL are nonzero, so per-objective controls also get a default
  // and a range; attributes show only kind and type.
  if (d.is_control) {
    s += ", default " + default_text(d);
    std::string range = range_text(d);
    if (!range.empty()) s += ", range " + range;
  }
  s += "\n";
  s += indent;
  s += d.meaning ? d.meaning : "";
  return s;
}

// Function-local statics, because tp_doc keeps a bare char pointer that must stay valid while the
// types exist.
std::string &control_doc() {
  static std::string s;
  return s;
}
std::string &attribute_doc() {
  static std::string s;
  return s;
}

PyObject *number_or_none(const ZRNXcadoc &d, double v) {
  // Attributes and string controls have no limits, so _catable() reports None for both "lo" and
  // "hi".
  if (!d.is_control || d.type == CA_STR) Py_RETURN_NONE;
  if (d.type == CA_DBL) return PyFloat_FromDouble(v);
  return PyLong_FromLongLong(int_limit(v));
}

PyObject *default_value(const ZRNXcadoc &d) {
  if (!d.is_control) Py_RETURN_NONE;
  switch (d.type) {
    case CA_INT:
    case CA_INT64: return PyLong_FromLongLong(d.idefault);
    case CA_DBL: return PyFloat_FromDouble(d.ddefault);
    default: return PyUnicode_FromString(d.sdefault ? d.sdefault : "");
  }
}

}  // namespace

int zrn_build_ca_docs() {
  if (load_rows() != 0) return -1;
  std::string controls =
      "The controls of a problem (p.controls) or the module defaults that every new problem receives\n"
      "(zarnex.controls).  Read and set them as attributes: p.controls.timelimit = 10.  Names may be\n"
      "written in lower or upper case; p.getControl/p.setControl take names, ids, lists and dictionaries.\n"
      "zarnex.describe(name) tells about one control or attribute.\n\n"
      "Controls (name: type, default, range, then what it does):\n";
  std::string objcontrols =
      "\nPer-objective controls (keywords of setObjective and addObjective; getControl and setControl\n"
      "with objidx=):\n";
  std::string attributes =
      "The attributes of a problem (p.attributes), read-only: p.attributes.rows.  Names may be written\n"
      "in lower or upper case; p.getAttrib takes names, ids, lists and dictionaries.\n"
      "zarnex.describe(name) tells about one control or attribute.\n\n"
      "Attributes (name: type, then what it tells):\n";
  for (const ca_row &r : rows()) {
    // Rows are split by kind: per-objective controls get their own section, which is placed after
    // the ordinary controls; every other kind goes to the attribute text.
    std::string &doc = r.doc.is_control == CA_CONTROL ? controls : r.doc.is_control == CA_OBJCONTROL ? objcontrols : attributes;
    doc += "    " + describe_row(r, "        ") + "\n";
  }
  // The control docstring lists ordinary controls first and then the per-objective section.
  control_doc() = controls + objcontrols;
  attribute_doc() = attributes;
  control_type.tp_doc = control_doc().c_str();
  attribute_type.tp_doc = attribute_doc().c_str();
  return 0;
}

// The name is lower-cased before a linear search, so "TIMELIMIT" finds "timelimit". A name with no
// row raises zpy_interf_exc.
PyObject *zarnexmod_describe(PyObject *, PyObject *name) {
  if (!PyUnicode_Check(name)) {
    PyErr_SetString(PyExc_TypeError, "describe() takes the name of a control or attribute (a str)");
    return nullptr;
  }
  const char *text = PyUnicode_AsUTF8(name);
  // describe() may be the first caller, in which case this call builds the rows.
  if (text == nullptr || load_rows() != 0) return nullptr;
  std::string lower;
  for (const char *c = text; *c; ++c) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  for (const ca_row &r : rows())
    if (r.name == lower) return PyUnicode_FromString(describe_row(r, "    ").c_str());
  PyErr_Format(zpy_interf_exc, "Unknown control or attribute '%U'", name);
  return nullptr;
}

PyObject *zarnexmod__catable(PyObject *, PyObject *) {
  if (load_rows() != 0) return nullptr;
  // The list is created at full size and each slot is filled by PyList_SET_ITEM, which takes over
  // the reference to `e`. On an early return PyRef drops the list, and a list deallocation skips
  // slots that are still null.
  PyRef list(PyList_New(static_cast<Py_ssize_t>(rows().size())));
  if (!list) return nullptr;
  Py_ssize_t i = 0;
  for (const ca_row &r : rows()) {
    const ZRNXcadoc &d = r.doc;
    PyRef deflt(default_value(d)), lo(number_or_none(d, d.lo)), hi(number_or_none(d, d.hi));
    if (!deflt || !lo || !hi) return nullptr;
    // One dictionary per row with the keys name, id, kind, type, default, lo, hi and meaning. The
    // "O" items add references of their own, so the PyRefs can release theirs when the loop step
    // ends.
    PyObject *e = Py_BuildValue("{s:s,s:i,s:s,s:s,s:O,s:O,s:O,s:s}", "name", r.name.c_str(), "id", d.id, "kind",
                                kind_word(d.is_control), "type", type_word(d.type), "default",
                                deflt.get(), "lo", lo.get(), "hi", hi.get(), "meaning", d.meaning ? d.meaning : "");
    if (e == nullptr) return nullptr;
    PyList_SET_ITEM(list.get(), i++, e);
  }
  return list.release();
}
