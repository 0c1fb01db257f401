// Solver API members with an algorithm of their own: size query then fill
// (getrows, getcols, getmqobj, getnamelist), single solution values, names,
// the objective sense, the unbounded column and the lookups by name.  Each
// runs after the driver has parsed its arguments and resolved its indices.
#include <Python.h>

#include <cstring>
#include <string>
#include <vector>

#include "binding/members.h"
#include "module/allocator.h"
#include "module/callib.h"
#include "module/errors.h"
#include "module/pyref.h"
#include "problem/problem.h"

namespace {

constexpr int ATTR_ROWS = 1001;
constexpr int ATTR_SETS = 1004;
constexpr int ATTR_COLS = 1018;
constexpr int ATTR_ORIG_ROWS = 1124;
constexpr int ATTR_ORIG_COLS = 1214;
constexpr int NLCTRL_OBJSENSE = 12146;

using matrix_fn = int (*)(ZRNXprob, int64_t *, int *, double *, int64_t, int64_t *, int, int);

// Picks the 64-bit matrix reader by member name. All three share the matrix_fn signature, so
// member_getrowscols drives them with the same two calls. Any name other than getrows or getcols
// falls to getmqobj, so a table entry that reuses this body must be one of the three.
matrix_fn matrix_of(const char *name) {
  if (std::strcmp(name, "getrows") == 0) return ZRNXgetrows64;
  if (std::strcmp(name, "getcols") == 0) return ZRNXgetcols64;
  return ZRNXgetmqobj64;
}

}  // namespace

// getrows/getcols/getmqobj(start, ind, coef, maxcoefs, first, last): the
// count of the range first, then the arrays for the lists given.
PyObject *member_getrowscols(problem_s *p, const member_def &m, member_ctx &c) {
  // Only getcols rejects a call whose start, index and coefficient arguments are all missing. The
  // check runs before any library call, so nothing is read.
  bool cols = std::strcmp(m.name, "getcols") == 0;
  if (cols && !c.given(0) && !c.given(1) && !c.given(2)) {
    PyErr_Format(zpy_interf_exc, "Must provide at least one of arguments %s, %s, %s", m.args[0].name,
                 m.args[1].name, m.args[2].name);
    return nullptr;
  }
  // maxcoefs arrives as a 64-bit 'L' value. It is rejected when negative because it becomes both
  // the library's capacity and the cap on how many entries are converted below.
  long long maxcoefs = c.v[3].L;
  if (maxcoefs < 0) return member_interface_error("Argument maxcoefs must not be negative");
  matrix_fn fn = matrix_of(m.name);
  // First call: null arrays and capacity 0 ask only for the number of coefficients in first..last,
  // which the library writes into count.
  int64_t count = 0;
  if (zrnxapi::CallLib(fn, p->prob, static_cast<int64_t *>(nullptr), static_cast<int *>(nullptr),
                       static_cast<double *>(nullptr), int64_t{0}, &count, c.first, c.last) != 0)
    return nullptr;
  // The number of rows or columns in the range; start needs one more slot for the closing offset.
  // With first=2 and last=4, nrange is 3 and start gets 4 entries. c.last is widened before
  // subtracting, so the arithmetic is done in 64 bits.
  int64_t nrange = static_cast<int64_t>(c.last) - c.first + 1;
  // No more than maxcoefs coefficients are written. A count of 10 with maxcoefs 6 gives 6 entries
  // in ind and coef; a count of 3 with maxcoefs 6 gives 3.
  int64_t written = count < maxcoefs ? count : maxcoefs;
  zo_Block<int64_t> start;
  zo_Block<int> ind;
  zo_Block<double> coef;
  // A buffer is allocated only when its list was given, so lists not asked for reach the library
  // as null pointers. ind and coef get at least one element, so a range without coefficients still
  // has a real allocation.
  if (c.given(0) && !start.alloc(static_cast<size_t>(nrange + 1))) return nullptr;
  if (c.given(1) && !ind.alloc(static_cast<size_t>(written > 0 ? written : 1))) return nullptr;
  if (c.given(2) && !coef.alloc(static_cast<size_t>(written > 0 ? written : 1))) return nullptr;
  // Second call: fills the buffers with capacity maxcoefs and writes count again.
  if (zrnxapi::CallLib(fn, p->prob, start.get(), ind.get(), coef.get(), static_cast<int64_t>(maxcoefs), &count,
                       c.first, c.last) != 0)
    return nullptr;
  // The kind of the index list comes from the table entry. getrows turns column indices into var
  // objects, and getcols turns row indices into constraint objects, with the same code.
  int kind = m.args[1].kind;
  // Each list is converted with the sizes from the first call: nrange + 1 offsets, then written
  // indices and written coefficients.
  if (conv_arr2obj(p, nrange + 1, start.get(), c.v[0].o, CONV_INT64) != 0 ||
      conv_arr2obj(p, written, ind.get(), c.v[1].o, kind) != 0 ||
      conv_arr2obj(p, written, coef.get(), c.v[2].o, CONV_DBL) != 0)
    return nullptr;
  // Only getmqobj reports the count. It is the number of entries in the whole range as the second
  // call left it, so it can exceed what was written to the lists.
  if (std::strcmp(m.name, "getmqobj") == 0) return PyLong_FromLongLong(count);
  Py_RETURN_NONE;
}

// getnamelist(type, first, last): the names as a new list of str.
PyObject *member_getnamelist(problem_s *p, const member_def &, member_ctx &c) {
  // type indexes count_attr, so it is range-checked before the lookup; slot 0 of that table is
  // never read.
  int type = c.v[0].i;
  if (type < 1 || type > 3) return member_interface_error("Argument type must be 1 (rows), 2 (columns), or 3 (sets)");
  static const int count_attr[] = {0, ATTR_ROWS, ATTR_COLS, ATTR_SETS};
  int count = 0;
  // The current number of rows, columns or sets sets the default last and the valid range.
  if (member_intattrib(p, count_attr[type], &count) != 0) return nullptr;
  // Without first and last the whole list is read, from 0 to count - 1.
  int first = c.given(1) ? c.idx[1] : 0;
  int last = c.given(2) ? c.idx[2] : count - 1;
  // When this type has no items, a default last is -1 and the next line returns an empty list; an
  // explicit last of 0 or more is rejected here instead.
  if (count == 0 && last >= 0) return member_interface_error("No names for type chosen");
  if (count == 0) return PyList_New(0);
  if (first < 0 || last >= count || last < first)
    return member_interface_error(
        "Arguments first and last must be such that 0 <= first <= last and both must be within the number of rows, "
        "columns, or sets");
  // First call: a null buffer of size 0 asks only for the byte size that the names first..last
  // need.
  int size = 0;
  if (zrnxapi::CallLib(ZRNXgetnamelist, p->prob, type, static_cast<char *>(nullptr), 0, &size, first, last) != 0)
    return nullptr;
  zo_Block<char> buf;
  // A reported size of zero or less is treated like a failed allocation. Any pending Python error
  // is cleared, so the interface error is the one raised.
  if (size <= 0 || !buf.alloc(static_cast<size_t>(size))) {
    PyErr_Clear();
    return member_interface_error(
        "Could not allocate enough memory for reading all names; please try with a smaller range");
  }
  // Second call: fills buf and updates size to the bytes written; size bounds the walk below.
  if (zrnxapi::CallLib(ZRNXgetnamelist, p->prob, type, buf.get(), size, &size, first, last) != 0) return nullptr;
  PyRef list(PyList_New(last - first + 1));
  if (!list) return nullptr;
  // The names come back packed, each ended by a zero byte. strnlen is bounded by end. Once at
  // passes end, each remaining name becomes an empty str, so the list always has last - first + 1
  // items. For example, bytes 'ab', 0, 'c', 0 give 'ab' and then 'c'. Bytes that are not valid
  // UTF-8 become replacement characters.
  const char *at = buf.get();
  const char *end = buf.get() + size;
  for (Py_ssize_t i = 0; i <= last - first; ++i) {
    size_t len = at < end ? strnlen(at, static_cast<size_t>(end - at)) : 0;
    PyObject *name = PyUnicode_DecodeUTF8(at < end ? at : "", static_cast<Py_ssize_t>(len), "replace");
    if (name == nullptr) return nullptr;
    PyList_SET_ITEM(list.get(), i, name);
    at += len + 1;
  }
  return list.release();
}

// getlpsolval/getmipsolval(col, row): one column's and one row's values;
// the side not asked for stays at -1e20.
PyObject *member_getsolval(problem_s *p, const member_def &m, member_ctx &c) {
  // getlpsolval and getmipsolval share this body; the name picks the library call and the size of
  // the tuple.
  bool lp = std::strcmp(m.name, "getlpsolval") == 0;
  // -1e20 is what the caller sees for a side not asked for, because its output pointers stay null.
  double x = -1e20, slack = -1e20, dual = -1e20, dj = -1e20;
  int rows = 0, cols = 0;
  // Indices are checked against the row and column counts of ids 1124 and 1214 before the library
  // sees them; a bad index raises an interface error.
  if (member_intattrib(p, ATTR_ORIG_ROWS, &rows) != 0 || member_intattrib(p, ATTR_ORIG_COLS, &cols) != 0)
    return nullptr;
  bool col = c.given(0), row = c.given(1);
  if ((col && (c.idx[0] < 0 || c.idx[0] >= cols)) || (row && (c.idx[1] < 0 || c.idx[1] >= rows)))
    return member_interface_error("Invalid row or column index");
  // A side not given passes index 0 with null outputs, so the library writes only the side asked
  // for. The MIP call has no dual or reduced cost, so its tuple has two values instead of four.
  int rc = lp ? zrnxapi::CallLib(ZRNXgetlpsolval, p->prob, col ? c.idx[0] : 0, row ? c.idx[1] : 0,
                                 col ? &x : nullptr, row ? &slack : nullptr, row ? &dual : nullptr,
                                 col ? &dj : nullptr)
              : zrnxapi::CallLib(ZRNXgetmipsolval, p->prob, col ? c.idx[0] : 0, row ? c.idx[1] : 0,
                                 col ? &x : nullptr, row ? &slack : nullptr);
  if (rc != 0) return nullptr;
  return lp ? Py_BuildValue("(dddd)", x, slack, dual, dj) : Py_BuildValue("(dd)", x, slack);
}

// getunbvec(): the object at the combined index of the unbounded column.
PyObject *member_getunbvec(problem_s *p, const member_def &, member_ctx &) {
  int junb = -1;
  if (zrnxapi::CallLib(ZRNXgetunbvec, p->prob, &junb) != 0) return nullptr;
  // A negative index means no unbounded column was recorded by the last solve. The message points
  // to the primal simplex, the way to get one.
  if (junb < 0) {
    PyErr_SetString(zpy_solver_exc,
                    "getunbvec returns a valid object only if the problem is found unbounded within the primal "
                    "simplex. Call lpoptimize('p') to use the primal simplex.");
    return nullptr;
  }
  return convSeqToRowCol(p, junb);
}

// getlasterror(): the library's last message for the problem.
PyObject *member_getlasterror(problem_s *p, const member_def &, member_ctx &) {
  // The buffer starts zero-filled, and its last byte is forced to zero after the call. So strlen
  // stays inside the buffer even if the library writes no terminator. Undecodable bytes are
  // replaced, not raised.
  char text[ZRN_MSG_BUFSIZE] = {0};
  if (zrnxapi::CallLib(ZRNXgetlasterror, p->prob, text) != 0) return nullptr;
  text[ZRN_MSG_BUFSIZE - 1] = '\0';
  return PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(std::strlen(text)), "replace");
}

// getattribinfo/getcontrolinfo(name): (id, type).
PyObject *member_getinfo(problem_s *p, const member_def &m, member_ctx &c) {
  int id = 0, type = 0;
  // getattribinfo and getcontrolinfo share this body; the two lookups take the same arguments and
  // return (id, type).
  bool control = std::strcmp(m.name, "getcontrolinfo") == 0;
  int rc = control ? zrnxapi::CallLib(ZRNXgetcontrolinfo, p->prob, c.v[0].s, &id, &type)
                   : zrnxapi::CallLib(ZRNXgetattribinfo, p->prob, c.v[0].s, &id, &type);
  if (rc != 0) return nullptr;
  return Py_BuildValue("(ii)", id, type);
}

// chgobjsense(objsense): the problem's sense and, when the nonlinear
// component runs for it, the nonlinear problem's too.
PyObject *member_chgobjsense(problem_s *p, const member_def &, member_ctx &c) {
  // The problem's own sense changes first. If the nonlinear control then fails, the error is
  // raised but the linear sense has already changed.
  int sense = c.v[0].i;
  if (zrnxapi::CallLib(ZRNXchgobjsense, p->prob, sense) != 0) return nullptr;
  // The nonlinear control takes a float. Sense 1 becomes 1.0, and every other value, such as -1,
  // becomes -1.0.
  if (p->nlprob != nullptr &&
      zrnxapi::CallLib(ZRNLsetdblcontrol, p->nlprob, NLCTRL_OBJSENSE, sense == 1 ? 1.0 : -1.0) != 0)
    return nullptr;
  Py_RETURN_NONE;
}

// copycontrols(src): the controls of another problem.
PyObject *member_copycontrols(problem_s *p, const member_def &, member_ctx &c) {
  PyObject *src = c.v[0].o;
  // src must be a problem object and must be initialized; both checks run before anything is
  // copied.
  if (!problem_Check(src)) {
    PyErr_SetString(zpy_model_exc, "A problem must be passed for copying controls");
    return nullptr;
  }
  problem_s *s = reinterpret_cast<problem_s *>(src);
  if (checkProblemIsInitialized(s) != 0) return nullptr;
  if (zrnxapi::CallLib(ZRNXcopycontrols, p->prob, s->prob) != 0) return nullptr;
  // Nonlinear controls are copied only when both problems have a nonlinear component; otherwise
  // only the linear controls change.
  if (p->nlprob != nullptr && s->nlprob != nullptr && zrnxapi::CallLib(ZRNLcopycontrols, p->nlprob, s->nlprob) != 0)
    return nullptr;
  Py_RETURN_NONE;
}

// setdefaultcontrol(control): one control, by id or name, back to its default.
PyObject *member_setdefaultcontrol(problem_s *p, const member_def &, member_ctx &c) {
  PyObject *control = c.v[0].o;
  int id = 0;
  // A str is looked up as a control name. The lookup answers id 0 for an unknown name, so id 0 is
  // reported as an incorrect name.
  if (PyUnicode_Check(control)) {
    const char *name = PyUnicode_AsUTF8(control);
    if (name == nullptr) return nullptr;
    int type = 0;
    if (zrnxapi::CallLib(ZRNXgetcontrolinfo, p->prob, name, &id, &type) != 0) return nullptr;
    if (id == 0) return member_interface_error("Incorrect control name");
  } else {
    // Any object that is not a str must convert to an int, which is used directly as the control
    // id.
    long v = PyLong_AsLong(control);
    if (v == -1 && PyErr_Occurred()) return nullptr;
    id = static_cast<int>(v);
  }
  if (zrnxapi::CallLib(ZRNXsetdefaultcontrol, p->prob, id) != 0) return nullptr;
  Py_RETURN_NONE;
}

// getmipentities(coltype, colind, limit, settype, start, setcols, refval):
// the counts, then the set offsets (whose last entry is the member count),
// then the lists given.
PyObject *member_getmipentities(problem_s *p, const member_def &, member_ctx &c) {
  // First call: every array is null, so the library writes only the entity count nent and the set
  // count nsets.
  int nent = 0, nsets = 0;
  if (zrnxapi::CallLib(ZRNXgetmipentities64, p->prob, &nent, &nsets, static_cast<char *>(nullptr),
                       static_cast<int *>(nullptr), static_cast<double *>(nullptr), static_cast<char *>(nullptr),
                       static_cast<int64_t *>(nullptr), static_cast<int *>(nullptr), static_cast<double *>(nullptr)) != 0)
    return nullptr;
  zo_Block<int64_t> start;
  // start always has nsets + 1 entries, and start[0] is set to 0. With no sets, members then reads
  // 0 without a second call.
  if (!start.alloc(static_cast<size_t>(nsets) + 1)) return nullptr;
  start[0] = 0;
  // Second call, only when there are sets: fills start. Its last entry, start[nsets], is the total
  // number of set members, which sizes setcols and refval.
  if (nsets > 0 &&
      zrnxapi::CallLib(ZRNXgetmipentities64, p->prob, &nent, &nsets, static_cast<char *>(nullptr),
                       static_cast<int *>(nullptr), static_cast<double *>(nullptr), static_cast<char *>(nullptr),
                       start.get(), static_cast<int *>(nullptr), static_cast<double *>(nullptr)) != 0)
    return nullptr;
  int64_t members = start[static_cast<size_t>(nsets)];
  zo_Block<char> coltype, settype;
  zo_Block<int> colind, setcols;
  zo_Block<double> limit, refval;
  auto want = [&c](int k) { return c.given(k); };
  // Each buffer gets one extra element, so a count of zero still makes a real allocation. Only the
  // lists given are allocated; the others stay null for the library.
  size_t e = static_cast<size_t>(nent) + 1, s = static_cast<size_t>(nsets) + 1, mm = static_cast<size_t>(members) + 1;
  if ((want(0) && !coltype.alloc(e)) || (want(1) && !colind.alloc(e)) || (want(2) && !limit.alloc(e)) ||
      (want(3) && !settype.alloc(s)) || (want(5) && !setcols.alloc(mm)) || (want(6) && !refval.alloc(mm)))
    return nullptr;
  // Third call: fills everything wanted. start is passed again and rewritten with the same
  // offsets.
  if (zrnxapi::CallLib(ZRNXgetmipentities64, p->prob, &nent, &nsets, coltype.get(), colind.get(), limit.get(),
                       settype.get(), start.get(), setcols.get(), refval.get()) != 0)
    return nullptr;
  // Each list uses the counts from the earlier calls: nent entities, nsets set types, nsets + 1
  // offsets and members set entries. Two sets with 3 and 2 members give start [0, 3, 5] and 5
  // setcols.
  if (conv_arr2obj(p, nent, coltype.get(), c.v[0].o, CONV_CHAR) != 0 ||
      conv_arr2obj(p, nent, colind.get(), c.v[1].o, CONV_COL) != 0 ||
      conv_arr2obj(p, nent, limit.get(), c.v[2].o, CONV_DBL) != 0 ||
      conv_arr2obj(p, nsets, settype.get(), c.v[3].o, CONV_CHAR) != 0 ||
      conv_arr2obj(p, nsets + 1, start.get(), c.v[4].o, CONV_INT64) != 0 ||
      conv_arr2obj(p, members, setcols.get(), c.v[5].o, CONV_COL) != 0 ||
      conv_arr2obj(p, members, refval.get(), c.v[6].o, CONV_DBL) != 0)
    return nullptr;
  Py_RETURN_NONE;
}
