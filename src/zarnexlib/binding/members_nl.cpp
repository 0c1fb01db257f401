// Nonlinear members with an algorithm of their own: coefficients given with
// their formula starts, formulas read back as tokens or as text (a size query,
// then the fill), and the check of a candidate point.  Each runs after the
// driver has parsed its arguments and converted their indices and arrays.
#include <Python.h>

#include <cstring>
#include <string>
#include <vector>

#include "binding/members.h"
#include "module/callib.h"
#include "module/errors.h"
#include "module/pyref.h"
#include "problem/problem.h"

namespace {

constexpr int ATTR_COLS = 1018;
constexpr long long MAX_TOKENS = 1 << 24;   // a formula longer than this is refused
constexpr long long MAX_TEXT = 1 << 24;     // and so is text of more bytes

bool is(const member_def &m, const char *name) { return std::strcmp(m.name, name) == 0; }

// A list given by the caller (filled in place) or a new one; NEW reference.
template <typename T>
PyObject *fill_list(problem_s *p, PyObject *given, const std::vector<T> &items, int kind) {
  PyRef list(given != nullptr && given != Py_None ? Py_NewRef(given) : PyList_New(0));
  if (!list || conv_arr2obj(p, static_cast<int64_t>(items.size()), items.data(), list.get(), kind) != 0) return nullptr;
  return list.release();
}

// The capacity argument at of a capped reader (lo to hi), or hi for the
// others; false with the member's message raised when it is out of range.
bool capacity(const member_ctx &c, bool capped, int at, long long lo, long long hi, const char *msg, long long *cap) {
  *cap = capped ? c.v[at].i : hi;
  if (*cap >= lo && *cap <= hi) return true;
  member_interface_error(msg);
  return false;
}

}  // namespace

// addcoefs / loadcoefs(rowindex, colindex, factor, fstart, parsed, type,
// value): fstart holds one start per coefficient and may end with the total;
// every formula must lie within the tokens given.
PyObject *member_nlcoefs(problem_s *p, const member_def &m, member_ctx &c) {
  const int n = c.n(0);
  const int64_t nstarts = c.len[3], ntokens = c.n(1);
  if (nstarts != n && nstarts != n + 1) {
    PyErr_Format(zpy_interf_exc, "Argument fstart of %s must have one start per coefficient (%d), and may end with the "
                 "total", m.name, n);
    return nullptr;
  }
  std::vector<int> fstart(c.a<int>(3), c.a<int>(3) + nstarts);
  if (nstarts == n) fstart.push_back(static_cast<int>(ntokens));
  if (n > 0 && (fstart[static_cast<size_t>(n)] > ntokens || fstart[static_cast<size_t>(n)] < 0)) {
    PyErr_Format(zpy_interf_exc, "The formulas of %s end at token %d, but %lld tokens are given", m.name,
                 fstart[static_cast<size_t>(n)], static_cast<long long>(ntokens));
    return nullptr;
  }
  auto fn = is(m, "addcoefs") ? ZRNLaddcoefs : ZRNLloadcoefs;
  if (zrnxapi::CallLib(fn, p->nlprob, n, c.a<int>(0), c.a<int>(1), c.a<double>(2), fstart.data(), c.v[4].i,
                       c.a<int>(5), c.a<double>(6)) != 0)
    return nullptr;
  Py_RETURN_NONE;
}

// nlpgetformula(row, parsed, [type], [value]) -> (ntypes, type, value);
// slpgetcoefformula(row, col, parsed, [type], [value]) -> (ntypes, factor,
// type, value); getcoefformula(row, col, parsed, maxtypes) -> (factor,
// tokencount, type, value) with at most maxtypes tokens.
PyObject *member_nltokens(problem_s *p, const member_def &m, member_ctx &c) {
  const bool row_only = is(m, "nlpgetformula"), capped = is(m, "getcoefformula");
  const int row = c.idx[0], col = row_only ? -1 : c.idx[1];
  const int parsed = c.v[row_only ? 1 : 2].i;
  long long cap = 0;
  if (!capacity(c, capped, 3, 0, MAX_TOKENS, "Incorrect argument to getcoefformula or excessive buffersize", &cap))
    return nullptr;
  double factor = 0.0;
  int ntypes = 0;
  auto read = [&](int maxtypes, int *type, double *value) {
    if (row_only)
      return zrnxapi::CallLib(ZRNXnlpgetformula, p->prob, row, parsed, maxtypes, &ntypes, type, value);
    if (capped)
      return zrnxapi::CallLib(ZRNLgetcoefformula, p->nlprob, row, col, &factor, parsed, maxtypes, &ntypes, type,
                              value);
    return zrnxapi::CallLib(ZRNXslpgetcoefformula, p->prob, row, col, &factor, parsed, maxtypes, &ntypes, type, value);
  };
  if (read(0, nullptr, nullptr) != 0) return nullptr;
  const int count = static_cast<int>(ntypes < cap ? ntypes : cap);
  std::vector<int> type(static_cast<size_t>(count) + 1);
  std::vector<double> value(static_cast<size_t>(count) + 1);
  if (read(count, type.data(), value.data()) != 0) return nullptr;
  type.resize(static_cast<size_t>(count));
  value.resize(static_cast<size_t>(count));
  const int at = row_only ? 2 : 3;  // the type and value lists, when given
  PyRef types(fill_list(p, capped ? nullptr : c.v[at].o, type, CONV_INT));
  if (!types) return nullptr;
  PyRef values(fill_list(p, capped ? nullptr : c.v[at + 1].o, value, CONV_DBL));
  if (!values) return nullptr;
  if (row_only) return Py_BuildValue("(iOO)", ntypes, types.get(), values.get());
  if (capped) return Py_BuildValue("(diOO)", factor, count, types.get(), values.get());
  return Py_BuildValue("(idOO)", ntypes, factor, types.get(), values.get());
}

// nlpgetformulastr(row) -> formula; slpgetcoefstr(row, col) -> (formula,
// factor); getccoef(row, col, maxbytes) -> (factor, formula) with the
// formula cut to maxbytes - 1 bytes.
PyObject *member_nltext(problem_s *p, const member_def &m, member_ctx &c) {
  const bool row_only = is(m, "nlpgetformulastr"), capped = is(m, "getccoef");
  const int row = c.idx[0], col = row_only ? -1 : c.idx[1];
  long long cap = 0;
  if (!capacity(c, capped, 2, 1, MAX_TEXT, "Incorrect argument to getccoef or excessive formula length requested",
                &cap))
    return nullptr;
  double factor = 0.0;
  int textbytes = 0;
  auto read = [&](char *buf, int maxbytes) {
    if (row_only) return zrnxapi::CallLib(ZRNXnlpgetformulastr, p->prob, row, buf, maxbytes, &textbytes);
    if (capped) return zrnxapi::CallLib(ZRNLgetccoef, p->nlprob, row, col, &factor, buf, maxbytes, &textbytes);
    return zrnxapi::CallLib(ZRNXslpgetcoefstr, p->prob, row, col, &factor, buf, maxbytes, &textbytes);
  };
  if (read(nullptr, 0) != 0) return nullptr;
  const int size = static_cast<int>(textbytes < cap ? textbytes : cap);
  std::string text(static_cast<size_t>(size), '\0');
  if (read(text.data(), size) != 0) return nullptr;
  text.resize(std::strlen(text.c_str()));
  PyRef str(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
  if (!str || row_only) return str.release();
  return capped ? Py_BuildValue("(dO)", factor, str.get()) : Py_BuildValue("(Od)", str.get(), factor);
}

// validatevector(solution) -> (suminf, sumscaledinf, obj): one value per
// column.
PyObject *member_validatevector(problem_s *p, const member_def &, member_ctx &c) {
  int ncols = 0;
  if (member_intattrib(p, ATTR_COLS, &ncols) != 0) return nullptr;
  int64_t length = -1;
  conv_array x;
  if (conv_obj2arr(p, &length, c.v[0].o, x.out(), CONV_DBL) != 0) return nullptr;
  if (length != ncols) return member_interface_error("Wrong vector size in validatevector");
  double suminf = 0.0, scaled = 0.0, obj = 0.0, none = 0.0;
  if (zrnxapi::CallLib(ZRNLvalidatevector, p->nlprob, x ? x.as<double>() : &none, &suminf, &scaled, &obj) != 0)
    return nullptr;
  return Py_BuildValue("(ddd)", suminf, scaled, obj);
}
