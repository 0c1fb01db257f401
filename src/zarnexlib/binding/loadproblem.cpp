// loadproblem: a whole problem in one call from column-wise arrays, with an
// optional quadratic objective, quadratic rows, MIP entities and special
// ordered sets.  The library loader that matches the parts given replaces the
// problem; then every column, row and set gets a new modelling object, so
// that the modelling interface works on the loaded problem.
#include <Python.h>

#include "binding/members.h"
#include "binding/newobjects.h"
#include "model/var.h"
#include "module/callib.h"
#include "module/errors.h"
#include "problem/problem.h"

namespace {

// Solver integer control that empty_problem reads, sets to 0 around its empty load, and then
// restores.
constexpr int CTRL_UNIQUENAMES = 8035;

// Argument positions (the table entry lists them in this order).
enum {
  // Positions index c.v, c.arr and the conv_array table. Each group's companions must follow its
  // first argument contiguously, because GROUPS walks them as a range.
  A_NAME, A_ROWTYPE, A_RHS, A_RNG, A_OBJ, A_START, A_COLLEN, A_ROWIND, A_ROWCOEF, A_LB, A_UB,
  A_QC1, A_QC2, A_QCOEF,
  A_QROWIND, A_NQ, A_RQC1, A_RQC2, A_RQCOEF,
  A_COLTYPE, A_ENTIND, A_LIMIT,
  A_SETTYPE, A_SETSTART, A_SETIND, A_REFVAL,
  A_COLNAMES, A_ROWNAMES,
};

// A run of consecutive argument positions whose first entry decides whether the rest are required.
struct group_rule {
  int first;
  int end;  // one past the last companion
  const char *message;
};

// A group is incomplete when its first argument comes without a required
// companion, or a companion comes without its first argument.  The limits of
// MIP entities are optional.
constexpr group_rule GROUPS[] = {
    {A_QC1, A_QCOEF + 1, "Incomplete list of parameters specified for the quadratic objective component"},
    {A_QROWIND, A_RQCOEF + 1, "Incomplete list of parameters specified for the quadratic rows component"},
    {A_COLTYPE, A_LIMIT + 1, "Incomplete list of parameters specified for the global entities"},
    {A_SETTYPE, A_REFVAL + 1, "Incomplete list of parameters specified for the SOS"},
};

// Checks every group in both directions. Example: A_QC1 and A_QC2 given without A_QCOEF fails.
// A_ENTIND given without A_COLTYPE also fails. A_COLTYPE and A_ENTIND without A_LIMIT passes,
// because only the limits may be left out.
bool groups_complete(const member_ctx &c) {
  for (const group_rule &g : GROUPS) {
    bool head = c.given(g.first);
    for (int k = g.first + 1; k < g.end; ++k) {
      bool optional = k == A_LIMIT;
      if ((head && !optional && !c.given(k)) || (!head && c.given(k))) {
        PyErr_SetString(zpy_interf_exc, g.message);
        return false;
      }
    }
  }
  return true;
}

// Converts argument k of the kind into arrays[k] with the expected count.
bool convert(problem_s *p, member_ctx &c, conv_array *arrays, int k, int kind, int64_t *expected) {
  // An absent argument is passed as null, giving a null array and leaving *expected unchanged. The
  // block stays owned by arrays[k] and is freed when that table goes out of scope; c.arr only gets
  // a borrowed pointer.
  if (conv_obj2arr(p, expected, c.given(k) ? c.v[k].o : nullptr, arrays[k].out(), kind) != 0) return false;
  c.arr[k] = arrays[k].get();
  return true;
}

// Empties the problem on both sides after a failed naming step.
void empty_problem(problem_s *p) {
  // Saves the pending error so that the calls below cannot overwrite it, and puts it back at the
  // end.
  PyObject *type, *value, *tb;
  PyErr_Fetch(&type, &value, &tb);
  // Starts at 1 so that a failed read still restores a value.
  int unique = 1;
  zrnxapi::CallLib(ZRNXgetintcontrol, p->prob, CTRL_UNIQUENAMES, &unique);
  zrnxapi::CallLib(ZRNXsetintcontrol, p->prob, CTRL_UNIQUENAMES, 0);
  // Loads an empty problem with zero rows and columns and an empty name, replacing the partly
  // named one.
  zrnxapi::CallLib(ZRNXloadlp, p->prob, "", 0, 0, static_cast<const char *>(nullptr),
                   static_cast<const double *>(nullptr), static_cast<const double *>(nullptr),
                   static_cast<const double *>(nullptr), static_cast<const int *>(nullptr),
                   static_cast<const int *>(nullptr), static_cast<const int *>(nullptr),
                   static_cast<const double *>(nullptr), static_cast<const double *>(nullptr),
                   static_cast<const double *>(nullptr));
  zrnxapi::CallLib(ZRNXsetintcontrol, p->prob, CTRL_UNIQUENAMES, unique);
  // A failure here is dropped so that the naming error stays the one reported.
  if (problem_rebuild_objects(p) != 0) PyErr_Clear();
  PyErr_Restore(type, value, tb);
}

}  // namespace

PyObject *member_loadproblem(problem_s *p, const member_def &, member_ctx &c) {
  if (!groups_complete(c)) return nullptr;
  conv_array arr[MEMBER_MAXARGS];

  // -1 means the count is not known yet. The row types alone fix m; with no row types m becomes 0,
  // so any non-empty rhs or range then raises a length mismatch.
  int64_t m = -1, n = -1;
  if (!convert(p, c, arr, A_ROWTYPE, CONV_CHAR, &m)) return nullptr;
  if (m < 0) m = 0;
  if (!convert(p, c, arr, A_RHS, CONV_DBL, &m) || !convert(p, c, arr, A_RNG, CONV_DBL, &m)) return nullptr;
  // The objective fixes the column count n in the same way.
  if (!convert(p, c, arr, A_OBJ, CONV_DBL, &n)) return nullptr;
  if (n < 0) n = 0;
  bool collen = c.given(A_COLLEN);
  // Offsets without lengths need n+1 entries, the last marking the end; with lengths they need n.
  int64_t nstart = collen ? n : n + 1;
  if (!convert(p, c, arr, A_START, CONV_INT64, &nstart)) return nullptr;
  int64_t nn = n;
  if (!convert(p, c, arr, A_COLLEN, CONV_INT, &nn)) return nullptr;
  const int64_t *start = arr[A_START].as<int64_t>();
  int64_t ncoefs = 0;
  // The total coefficient count comes from the last column. Example, n=3 without lengths: start
  // [0,2,3,5] gives start[3]=5. With lengths [2,1,2] and start [0,2,3] it gives 3+2=5.
  if (start != nullptr && n > 0) ncoefs = collen ? start[n - 1] + arr[A_COLLEN].as<int>()[n - 1] : start[n];
  if (ncoefs < 0) return member_interface_error("Invalid start offsets");
  int64_t nc = ncoefs;
  // With no coefficients the row indices are not converted, but the coefficients are still checked
  // against 0.
  if (ncoefs != 0 && !convert(p, c, arr, A_ROWIND, CONV_INT, &nc)) return nullptr;
  if (!convert(p, c, arr, A_ROWCOEF, CONV_DBL, &nc)) return nullptr;
  // Resets the expected count to n for the bounds, independent of what the column-length
  // conversion did.
  nn = n;
  if (!convert(p, c, arr, A_LB, CONV_DBL, &nn) || !convert(p, c, arr, A_UB, CONV_DBL, &nn)) return nullptr;

  // Quadratic objective triplets share one count, fixed by the first one given.
  int64_t nq = -1;
  if (!convert(p, c, arr, A_QC1, CONV_INT, &nq) || !convert(p, c, arr, A_QC2, CONV_INT, &nq) ||
      !convert(p, c, arr, A_QCOEF, CONV_DBL, &nq))
    return nullptr;
  // One per-row term count for each quadratic row index; q stays -1 when absent.
  int64_t q = -1;
  if (!convert(p, c, arr, A_QROWIND, CONV_INT, &q) || !convert(p, c, arr, A_NQ, CONV_INT, &q)) return nullptr;
  int64_t nrq = 0;
  // The row-term arrays must hold the sum of the per-row counts. Example: counts [2,3] give 5
  // entries each.
  for (int64_t k = 0; k < q; ++k) nrq += arr[A_NQ].as<int>()[k];
  if (q > 0 && (!convert(p, c, arr, A_RQC1, CONV_INT, &nrq) || !convert(p, c, arr, A_RQC2, CONV_INT, &nrq) ||
                !convert(p, c, arr, A_RQCOEF, CONV_DBL, &nrq)))
    return nullptr;
  int64_t e = -1;
  if (!convert(p, c, arr, A_COLTYPE, CONV_CHAR, &e) || !convert(p, c, arr, A_ENTIND, CONV_INT, &e) ||
      !convert(p, c, arr, A_LIMIT, CONV_DBL, &e))
    return nullptr;
  // Every entity type letter must name a known variable type.
  for (int64_t k = 0; k < e; ++k)
    if (var_type_of_letter(arr[A_COLTYPE].as<char>()[k]) < 0) {
      PyErr_SetString(zpy_model_exc, "Incorrect variable type");
      return nullptr;
    }
  int64_t s = -1;
  if (!convert(p, c, arr, A_SETTYPE, CONV_CHAR, &s)) return nullptr;
  int64_t members = 0;
  // Set offsets have s+1 entries. Example: types "12" with offsets [0,3,5] give 5 members for the
  // indices and reference values.
  if (s >= 0) {
    int64_t nss = s + 1;
    if (!convert(p, c, arr, A_SETSTART, CONV_INT64, &nss)) return nullptr;
    members = arr[A_SETSTART].as<int64_t>()[s];
    if (members < 0) return member_interface_error("Invalid start offsets");
    if (members != 0 && !convert(p, c, arr, A_SETIND, CONV_INT, &members)) return nullptr;
    if (!convert(p, c, arr, A_REFVAL, CONV_DBL, &members)) return nullptr;
  }
  // Names are checked before anything changes.
  char *buf = nullptr;
  conv_array colnames, rownames;
  if (c.given(A_COLNAMES)) {
    if (conv_names2arr(p, c.v[A_COLNAMES].o, n, &buf) != 0) return nullptr;
    *colnames.out() = buf;
  }
  if (c.given(A_ROWNAMES)) {
    if (conv_names2arr(p, c.v[A_ROWNAMES].o, m, &buf) != 0) return nullptr;
    *rownames.out() = buf;
  }

  const char *name = c.v[A_NAME].s;
  // The library loaders take int counts.
  int ncols = static_cast<int>(n), nrows = static_cast<int>(m);
  int nent = e < 0 ? 0 : static_cast<int>(e), nsets = s < 0 ? 0 : static_cast<int>(s);
  // Giving entity or set types, even empty ones, selects a MIP loader.
  bool mip = nent > 0 || nsets > 0 || c.given(A_COLTYPE) || c.given(A_SETTYPE);
  // Accessors for the converted arrays; each returns null for an argument not given.
  auto D = [&](int k) { return arr[k].as<const double>(); };
  auto I = [&](int k) { return arr[k].as<const int>(); };
  auto S = [&](int k) { return arr[k].as<const char>(); };
  const char *rowtype = S(A_ROWTYPE);
  const int64_t *setstart = arr[A_SETSTART].as<const int64_t>();
  int rc;
  // Quadratic rows take precedence over a quadratic objective, which takes precedence over plain
  // MIP or LP; each branch has a MIP and a continuous variant.
  if (c.given(A_QROWIND)) {
    // Quadratic rows may come without objective terms, so an unknown count becomes 0.
    int64_t nobjq = nq < 0 ? 0 : nq;
    int nqrows = static_cast<int>(q);
    rc = mip ? zrnxapi::CallLib(ZRNXloadmiqcqp64, p->prob, name, ncols, nrows, rowtype, D(A_RHS), D(A_RNG), D(A_OBJ),
                                start, I(A_COLLEN), I(A_ROWIND), D(A_ROWCOEF), D(A_LB), D(A_UB), nobjq, I(A_QC1),
                                I(A_QC2), D(A_QCOEF), nqrows, I(A_QROWIND), I(A_NQ), I(A_RQC1), I(A_RQC2),
                                D(A_RQCOEF), nent, nsets, S(A_COLTYPE), I(A_ENTIND), D(A_LIMIT), S(A_SETTYPE),
                                setstart, I(A_SETIND), D(A_REFVAL))
             : zrnxapi::CallLib(ZRNXloadqcqp64, p->prob, name, ncols, nrows, rowtype, D(A_RHS), D(A_RNG), D(A_OBJ),
                                start, I(A_COLLEN), I(A_ROWIND), D(A_ROWCOEF), D(A_LB), D(A_UB), nobjq, I(A_QC1),
                                I(A_QC2), D(A_QCOEF), nqrows, I(A_QROWIND), I(A_NQ), I(A_RQC1), I(A_RQC2),
                                D(A_RQCOEF));
  } else if (c.given(A_QC1)) {
    rc = mip ? zrnxapi::CallLib(ZRNXloadmiqp64, p->prob, name, ncols, nrows, rowtype, D(A_RHS), D(A_RNG), D(A_OBJ),
                                start, I(A_COLLEN), I(A_ROWIND), D(A_ROWCOEF), D(A_LB), D(A_UB), nq, I(A_QC1),
                                I(A_QC2), D(A_QCOEF), nent, nsets, S(A_COLTYPE), I(A_ENTIND), D(A_LIMIT),
                                S(A_SETTYPE), setstart, I(A_SETIND), D(A_REFVAL))
             : zrnxapi::CallLib(ZRNXloadqp64, p->prob, name, ncols, nrows, rowtype, D(A_RHS), D(A_RNG), D(A_OBJ),
                                start, I(A_COLLEN), I(A_ROWIND), D(A_ROWCOEF), D(A_LB), D(A_UB), nq, I(A_QC1),
                                I(A_QC2), D(A_QCOEF));
  } else if (mip) {
    rc = zrnxapi::CallLib(ZRNXloadmip64, p->prob, name, ncols, nrows, rowtype, D(A_RHS), D(A_RNG), D(A_OBJ), start,
                          I(A_COLLEN), I(A_ROWIND), D(A_ROWCOEF), D(A_LB), D(A_UB), nent, nsets, S(A_COLTYPE),
                          I(A_ENTIND), D(A_LIMIT), S(A_SETTYPE), setstart, I(A_SETIND), D(A_REFVAL));
  } else {
    rc = zrnxapi::CallLib(ZRNXloadlp64, p->prob, name, ncols, nrows, rowtype, D(A_RHS), D(A_RNG), D(A_OBJ), start,
                          I(A_COLLEN), I(A_ROWIND), D(A_ROWCOEF), D(A_LB), D(A_UB));
  }
  if (rc != 0) return nullptr;

  // Names can only be attached after the load replaces the problem: code 2 is columns and 1 is
  // rows, covering indices 0 to count-1.
  if ((colnames && ncols > 0 &&
       zrnxapi::CallLib(ZRNXaddnames, p->prob, 2, colnames.as<const char>(), 0, ncols - 1) != 0) ||
      (rownames && nrows > 0 &&
       zrnxapi::CallLib(ZRNXaddnames, p->prob, 1, rownames.as<const char>(), 0, nrows - 1) != 0)) {
    // Records the library error, then empties the problem so that it and its modelling objects
    // stay consistent.
    member_lib_fail(p);
    empty_problem(p);
    return nullptr;
  }
  // Gives every loaded column, row and set a new modelling object.
  if (problem_rebuild_objects(p) != 0) return nullptr;
  Py_RETURN_NONE;
}
