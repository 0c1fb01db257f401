// A nonlinear objective: the library's objective takes only linear and
// quadratic terms, so the nonlinear part goes into an extra equality row
// "objtransferrow" (formulas minus the column "objtransfercol" equal 0) and
// the objective receives that column with coefficient 1.
#include <Python.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "model/constraint.h"
#include "model/sidemaps.h"
#include "model/var.h"
#include "module/callib.h"
#include "module/errors.h"
#include "nonlinear/convert.h"
#include "problem/problem.h"

namespace {

constexpr int ZRN_ATTR_ORIGINALROWS = 1124;
constexpr int ZRN_ATTR_ORIGINALCOLS = 1214;
constexpr int ZRN_CTRL_UNIQUENAMES = 8035;
constexpr int ZRN_NLATTR_STATE = 12062;
// Bits of the state attribute that zrn_nl_make_editable tests.
constexpr int ZRN_NLSTATE_BUILT = 1 << 0;
constexpr int ZRN_NLSTATE_PRESOLVED = 1 << 29;
// The row status bit that zrn_nl_objective_add sets on the transfer row and
// zrn_nl_objective_remove clears.
constexpr int ZRN_NLROW_OBJECTIVE = 0x800;
constexpr int ZRN_NAMES_ROWS = 1;
constexpr int ZRN_NAMES_COLS = 2;

// Names the object with the unique-name check off: a user's own object may
// carry the same name.
int name_transfer(problem_s *p, int type, const char *name, int index) {
  int saved = 0;
  // The current setting is saved so it can be put back after naming.
  if (zrnxapi::CallLib(ZRNXgetintcontrol, p->prob, ZRN_CTRL_UNIQUENAMES, &saved) != 0) return zrn_lib_error(p);
  if (zrnxapi::CallLib(ZRNXsetintcontrol, p->prob, ZRN_CTRL_UNIQUENAMES, 0) != 0) return zrn_lib_error(p);
  int rc = zrnxapi::CallLib(ZRNXaddnames, p->prob, type, name, index, index);
  // The library error is recorded before the control is restored. Restoring ignores its own
  // result, so that call cannot replace this error.
  if (rc != 0) zrn_lib_error(p);
  zrnxapi::CallLib(ZRNXsetintcontrol, p->prob, ZRN_CTRL_UNIQUENAMES, saved);
  return rc == 0 ? 0 : -1;
}

// The objects listed behind a deleted library index move down by one.
void shift_map(PyObject *list, rowcolmap *map, bool columns, int removed) {
  // Example: when index 5 is removed, an object mapped to 7 moves to 6, and one mapped to 3 or 5
  // keeps its index.
  if (list == nullptr || map == nullptr || removed < 0) return;
  for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i) {
    PyObject *o = PyList_GET_ITEM(list, i);
    uint64_t serial =
        columns ? var_serial(o) : constraint_serial(reinterpret_cast<const constraint_s *>(o));
    int64_t index = -1;
    // Objects that are not in the map are skipped.
    if (rowcolmap_get(map, serial, &index) == 0 && index > removed) rowcolmap_set(map, serial, index - 1);
  }
}

}  // namespace

int zrn_nl_make_editable(problem_s *p) {
  // With no nonlinear problem, or nothing nonlinear in it, there is nothing to undo.
  if (p->nlprob == nullptr || (p->n_nonlinear == 0 && !p->nl_objective)) return 0;
  int state = 0;
  if (zrnxapi::CallLib(ZRNLgetintattrib, p->nlprob, ZRN_NLATTR_STATE, &state) != 0) return zrn_nl_error(p);
  // The built state is undone before the presolved state.
  if ((state & ZRN_NLSTATE_BUILT) && zrnxapi::CallLib(ZRNLunconstruct, p->nlprob) != 0) return zrn_nl_error(p);
  if ((state & ZRN_NLSTATE_PRESOLVED) && zrnxapi::CallLib(ZRNLpostsolve, p->nlprob) != 0) return zrn_nl_error(p);
  return 0;
}

int zrn_nl_objective_remove(problem_s *p) {
  int row = p->obj_transfer_row, col = p->obj_transfer_col;
  // Neither transfer object exists, so only the flag is cleared.
  if (row < 0 && col < 0) {
    p->nl_objective = 0;
    return 0;
  }
  if (p->nlprob != nullptr) {
    if (row >= 0) {
      // The formulas of the transfer row, from the last added.
      int n = 0;
      // The first call, with null arrays and room 0, only reports the count n. The vectors get n +
      // 1 slots so that data() is usable even when n is 0.
      if (zrnxapi::CallLib(ZRNLgetcoefs, p->nlprob, &n, static_cast<int *>(nullptr), static_cast<int *>(nullptr),
                           0) != 0)
        return zrn_nl_error(p);
      std::vector<int> rows(static_cast<size_t>(n) + 1), cols(static_cast<size_t>(n) + 1);
      int got = 0;
      if (n > 0 && zrnxapi::CallLib(ZRNLgetcoefs, p->nlprob, &got, rows.data(), cols.data(), n) != 0)
        return zrn_nl_error(p);
      // std::min keeps the loop inside what the second call actually returned.
      for (int k = std::min(n, got) - 1; k >= 0; --k) {
        if (rows[static_cast<size_t>(k)] != row) continue;
        if (zrnxapi::CallLib(ZRNLdelcoefs, p->nlprob, 1, &row, &cols[static_cast<size_t>(k)]) != 0)
          return zrn_nl_error(p);
      }
      int status = 0;
      if (zrnxapi::CallLib(ZRNLgetrowstatus, p->nlprob, row, &status) != 0) return zrn_nl_error(p);
      // Only the objective bit is cleared; the other status bits are kept.
      if (zrnxapi::CallLib(ZRNLchgrowstatus, p->nlprob, row, status & ~ZRN_NLROW_OBJECTIVE) != 0)
        return zrn_nl_error(p);
    }
    if (col >= 0) {
      // -1 as the determining row detaches the column from the transfer row before the column is
      // deleted.
      int none = -1;
      if (zrnxapi::CallLib(ZRNLchgvar, p->nlprob, col, &none, static_cast<const double *>(nullptr),
                           static_cast<const double *>(nullptr), static_cast<const double *>(nullptr),
                           static_cast<const double *>(nullptr), static_cast<const double *>(nullptr),
                           static_cast<const double *>(nullptr), static_cast<const int *>(nullptr),
                           static_cast<const int *>(nullptr), static_cast<const int *>(nullptr),
                           static_cast<const int *>(nullptr)) != 0)
        return zrn_nl_error(p);
      if (zrnxapi::CallLib(ZRNLdelvars, p->nlprob, 1, &col) != 0) return zrn_nl_error(p);
    }
  }
  if (col >= 0) {
    double zero = 0.0;
    // The objective coefficient is set to zero before the column is deleted.
    if (zrnxapi::CallLib(ZRNXchgobj, p->prob, 1, &col, &zero) != 0) return zrn_lib_error(p);
    if (zrnxapi::CallLib(ZRNXdelcols, p->prob, 1, &col) != 0) return zrn_lib_error(p);
    p->obj_transfer_col = -1;
    // The user's variables behind the deleted column move down by one.
    shift_map(p->vars, p->varmap, true, col);
  }
  if (row >= 0) {
    if (zrnxapi::CallLib(ZRNXdelrows, p->prob, 1, &row) != 0) return zrn_lib_error(p);
    p->obj_transfer_row = -1;
    shift_map(p->constraints, p->conmap, false, row);
  }
  p->nl_objective = 0;
  return 0;
}

int zrn_nl_objective_add(problem_s *p, zrn_terms *t) {
  // The transfer row is tied to the nonlinear problem, so that problem must exist.
  if (p->nlprob == nullptr) {
    PyErr_SetString(zpy_solver_exc, "The nonlinear component is not started for this problem");
    return -1;
  }
  // These sizes are passed to the library as int below.
  if (t->ttype.size() > static_cast<size_t>(INT_MAX) || t->fcol.size() > static_cast<size_t>(INT_MAX)) {
    PyErr_SetString(zpy_model_exc, "Too many nonlinear formula tokens in one call");
    return -1;
  }
  int row = 0, col = 0;
  // The value read here becomes the index of the row added next.
  if (zrn_intattrib(p, ZRN_ATTR_ORIGINALROWS, &row) != 0) return -1;
  char type = 'E';
  double zero = 0.0;
  int64_t rstart[2] = {0, 0};
  int nocol = 0;
  // One equality row with right-hand side 0 and no linear coefficients, as rstart {0, 0} has no
  // entries.
  if (zrnxapi::CallLib(ZRNXaddrows64, p->prob, 1, static_cast<int64_t>(0), &type, &zero, &zero, rstart, &nocol,
                       &zero) != 0)
    return zrn_lib_error(p);
  // The row is recorded at once, so that fail can find it and delete it.
  p->obj_transfer_row = row;
  p->nl_objective = 1;
  // From here on a failure takes back whatever was added.
  auto fail = [p]() {
    PyObject *type_, *value_, *tb_;
    PyErr_Fetch(&type_, &value_, &tb_);
    if (zrn_nl_objective_remove(p) != 0) PyErr_Clear();
    PyErr_Restore(type_, value_, tb_);
    return -1;
  };
  if (name_transfer(p, ZRN_NAMES_ROWS, "objtransferrow", row) != 0) return fail();
  if (zrn_intattrib(p, ZRN_ATTR_ORIGINALCOLS, &col) != 0) return fail();
  double one = 1.0, minus_one = -1.0, lb = -ZRN_INFINITY, ub = ZRN_INFINITY;
  int64_t cstart[2] = {0, 1};
  // Objective coefficient 1, a single entry of -1 in the transfer row, and no bounds. Together
  // these make the row read formulas - column = 0, so the column takes the formulas' value.
  if (zrnxapi::CallLib(ZRNXaddcols64, p->prob, 1, static_cast<int64_t>(1), &one, cstart, &row, &minus_one, &lb,
                       &ub) != 0) {
    zrn_lib_error(p);
    return fail();
  }
  p->obj_transfer_col = col;
  if (name_transfer(p, ZRN_NAMES_COLS, "objtransfercol", col) != 0) return fail();
  // The transfer row determines the transfer column and carries the objective.
  if (zrnxapi::CallLib(ZRNLchgvar, p->nlprob, col, &row, static_cast<const double *>(nullptr),
                       static_cast<const double *>(nullptr), static_cast<const double *>(nullptr),
                       static_cast<const double *>(nullptr), static_cast<const double *>(nullptr),
                       static_cast<const double *>(nullptr), static_cast<const int *>(nullptr),
                       static_cast<const int *>(nullptr), static_cast<const int *>(nullptr),
                       static_cast<const int *>(nullptr)) != 0) {
    zrn_nl_error(p);
    return fail();
  }
  int status = 0;
  // The objective bit is added to whatever status the row already has.
  if (zrnxapi::CallLib(ZRNLgetrowstatus, p->nlprob, row, &status) != 0 ||
      zrnxapi::CallLib(ZRNLchgrowstatus, p->nlprob, row, status | ZRN_NLROW_OBJECTIVE) != 0) {
    zrn_nl_error(p);
    return fail();
  }
  // Every formula entry is placed in the transfer row. After the starts t already holds, the token
  // count is appended as the closing offset.
  t->frow.assign(t->fcol.size(), row);
  t->fstart.push_back(static_cast<int>(t->ttype.size()));
  if (zrnxapi::CallLib(ZRNLaddcoefs, p->nlprob, static_cast<int>(t->fcol.size()), t->frow.data(), t->fcol.data(),
                       t->fcoef.data(), t->fstart.data(), 1, t->ttype.data(), t->tvalue.data()) != 0) {
    zrn_nl_error(p);
    return fail();
  }
  return 0;
}
