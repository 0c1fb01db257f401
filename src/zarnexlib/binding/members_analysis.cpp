// Solver API members of sensitivity analysis and simplex internals with an
// algorithm of their own: bndsa (its list checks), btran/ftran (a list that
// is both input and output) and getpivots (an entering variable in the
// combined index space, outputs sized by the call).
#include <Python.h>

#include <cstdint>
#include <cstring>

#include "binding/members.h"
#include "model/var.h"
#include "module/allocator.h"
#include "module/callib.h"
#include "module/errors.h"
#include "problem/problem.h"

namespace {

constexpr int ATTR_ROWS = 1001;
constexpr int ATTR_COLS = 1018;
constexpr int ATTR_SPARE_ROWS = 1019;

// The missing-argument error naming the first n arguments of the member.
PyObject *missing(const member_def &m, int n) {
  const char *kw[] = {m.args[0].name, m.args[1].name, nullptr};
  zo_PyErr_MissingArgsRange(kw, 0, n);
  return nullptr;
}

// Outputs that are not None must be lists (checked before the call, so that
// a bad one changes nothing).
bool outputs_are_lists(const member_ctx &c, int first, int last) {
  for (int k = first; k <= last; ++k)
    if (c.given(k) && !PyList_Check(c.v[k].o)) {
      PyErr_SetString(zpy_model_exc, "Unexpected argument to conv_arr2obj");
      return false;
    }
  return true;
}

}  // namespace

// bndsa(colind, lblower, lbupper, ublower, ubupper): colind a non-empty
// list, each output None or a list.
PyObject *member_bndsa(problem_s *p, const member_def &m, member_ctx &c) {
  PyObject *colind = c.v[0].o;
  if (colind == nullptr || !PyList_Check(colind)) {
    PyErr_Format(zpy_interf_exc, "Parameter \"%s\" of problem.bndsa must be a list", m.args[0].name);
    return nullptr;
  }
  if (PyList_GET_SIZE(colind) == 0) {
    PyErr_Format(zpy_interf_exc, "Parameter \"%s\" is an empty list", m.args[0].name);
    return nullptr;
  }
  for (int k = 1; k <= 4; ++k)
    if (c.given(k) && !PyList_Check(c.v[k].o)) {
      PyErr_Format(zpy_interf_exc, "Parameters \"%s\", \"%s\", etc. of problem.bndsa must be a None or a list, possibly empty",
                   m.args[1].name, m.args[2].name);
      return nullptr;
    }
  int64_t n = -1;
  conv_array cols;
  if (conv_obj2arr(p, &n, colind, cols.out(), CONV_COL) != 0) return nullptr;
  zo_Block<double> out[4];
  for (int k = 0; k < 4; ++k)
    if (c.given(k + 1) && !out[k].alloc(static_cast<size_t>(n))) return nullptr;
  if (zrnxapi::CallLib(ZRNXbndsa, p->prob, static_cast<int>(n), cols.as<int>(), out[0].get(), out[1].get(),
                       out[2].get(), out[3].get()) != 0)
    return nullptr;
  for (int k = 0; k < 4; ++k)
    if (conv_arr2obj(p, n, out[k].get(), c.v[k + 1].o, CONV_DBL) != 0) return nullptr;
  Py_RETURN_NONE;
}

// btran(vec) / ftran(vec): vec, converted by the driver, is solved with the
// basis matrix and written back into the same list.
PyObject *member_ftran(problem_s *p, const member_def &m, member_ctx &c) {
  if (!c.given(0)) return missing(m, 1);
  auto fn = std::strcmp(m.name, "btran") == 0 ? ZRNXbtran : ZRNXftran;
  if (zrnxapi::CallLib(fn, p->prob, c.a<double>(0)) != 0) return nullptr;
  if (conv_arr2obj(p, c.len[0], c.arr[0], c.v[0].o, CONV_DBL) != 0) return nullptr;
  Py_RETURN_NONE;
}

// getpivots(enter, outlist, x, maxpivots) -> (dobj, npiv).  A var as
// `enter` is its column after the rows; anything else is resolved as a row
// (an int is taken as it is, in the combined index space).
PyObject *member_getpivots(problem_s *p, const member_def &m, member_ctx &c) {
  PyObject *enter = c.v[0].o;
  if (enter == nullptr || enter == Py_None) return missing(m, 1);
  int rows = 0, spare = 0, cols = 0;
  if (member_intattrib(p, ATTR_ROWS, &rows) != 0 || member_intattrib(p, ATTR_SPARE_ROWS, &spare) != 0 ||
      member_intattrib(p, ATTR_COLS, &cols) != 0)
    return nullptr;
  int in = -1;
  if (var_Check(enter)) {
    if (ObjInt2int(enter, p, &in, CONV_COL) != 0) return nullptr;
    in += rows + spare;
  } else if (ObjInt2int(enter, p, &in, CONV_ROW) != 0) {
    return nullptr;
  }
  const int maxpiv = c.v[3].i;
  if (maxpiv < 0) return member_interface_error("Argument maxpivots must not be negative");
  if (!outputs_are_lists(c, 1, 2)) return nullptr;
  zo_Block<int> outlist;
  zo_Block<double> x;
  if (c.given(1) && !outlist.alloc(static_cast<size_t>(maxpiv > 0 ? maxpiv : 1))) return nullptr;
  const int64_t nx = static_cast<int64_t>(rows) + spare + cols;
  if (c.given(2) && !x.alloc(static_cast<size_t>(nx > 0 ? nx : 1))) return nullptr;
  double dobj = 0.0;
  int npiv = 0;
  if (zrnxapi::CallLib(ZRNXgetpivots, p->prob, in, outlist.get(), x.get(), &dobj, &npiv, maxpiv) != 0)
    return nullptr;
  if (conv_arr2obj(p, npiv < maxpiv ? npiv : maxpiv, outlist.get(), c.v[1].o, CONV_ROWCOL) != 0 ||
      conv_arr2obj(p, nx, x.get(), c.v[2].o, CONV_DBL) != 0)
    return nullptr;
  return Py_BuildValue("(di)", dobj, npiv);
}

// loadpresolvebasis(rowstat, colstat): one status per row and per column of
// the presolved problem, whose sizes only the library knows.
PyObject *member_loadpresolvebasis(problem_s *p, const member_def &m, member_ctx &c) {
  if (!c.given(0) || !c.given(1)) return missing(m, 2);
  int rows = 0, cols = 0;
  if (zrnxapi::CallLib(ZRNXgetpresolvedims, p->prob, &rows, &cols) != 0) return nullptr;
  int64_t nr = rows, nc = cols;
  conv_array rs, cs;
  if (conv_obj2arr(p, &nr, c.v[0].o, rs.out(), CONV_INT) != 0 || conv_obj2arr(p, &nc, c.v[1].o, cs.out(), CONV_INT) != 0)
    return nullptr;
  // Empty sequences convert to no block: the library still needs pointers.
  int none = 0;
  if (zrnxapi::CallLib(ZRNXloadpresolvebasis, p->prob, rs ? rs.as<int>() : &none, cs ? cs.as<int>() : &none) != 0)
    return nullptr;
  Py_RETURN_NONE;
}

// presolverow(rowtype, origcolind, origrowcoef, origrhs, maxcoefs, colind,
// rowcoef) -> (drhsp, status).
PyObject *member_presolverow(problem_s *p, const member_def &, member_ctx &c) {
  const long long maxcoefs = c.v[4].L;
  if (maxcoefs < 0 || maxcoefs > INT32_MAX) return member_interface_error("Argument maxcoefs must be 0 to 2147483647");
  if (!outputs_are_lists(c, 5, 6)) return nullptr;
  zo_Block<int> ind;
  zo_Block<double> val;
  if (!ind.alloc(static_cast<size_t>(maxcoefs > 0 ? maxcoefs : 1)) ||
      !val.alloc(static_cast<size_t>(maxcoefs > 0 ? maxcoefs : 1)))
    return nullptr;
  int n = 0, status = 0;
  double rhs = 0.0;
  if (zrnxapi::CallLib(ZRNXpresolverow, p->prob, static_cast<char>(c.v[0].i), c.n(0), c.a<int>(1), c.a<double>(2),
                       c.v[3].d, static_cast<int>(maxcoefs), &n, ind.get(), val.get(), &rhs, &status) != 0)
    return nullptr;
  int64_t written = n < maxcoefs ? n : maxcoefs;
  if (conv_arr2obj(p, written, ind.get(), c.v[5].o, CONV_INT) != 0 ||
      conv_arr2obj(p, written, val.get(), c.v[6].o, CONV_DBL) != 0)
    return nullptr;
  return Py_BuildValue("(di)", rhs, status);
}
