// Reading and writing problem files.  The library reads and writes the
// files; reading then rebuilds the Python side from what the library holds:
// one new `var` per column, one new `constraint` per row (with the row's
// linear and quadratic terms as its body) and one new `sos` per set, entered
// in the problem's lists and index maps at their library indices.
#include <Python.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "model/constraint.h"
#include "model/expr.h"
#include "model/sidemaps.h"
#include "model/sos.h"
#include "model/var.h"
#include "module/callib.h"
#include "module/env.h"
#include "module/errors.h"
#include "module/pyref.h"
#include "problem/problem.h"
#include "problem/rows.h"

namespace {

// Attribute and control ids passed to the library. rebuild reads the first four through
// zrn_intattrib, and NAMELENGTH becomes the `units` that size each name slot.
// problem_rebuild_objects reads the two NLATTR ids from the nonlinear problem.
constexpr int ZRN_ATTR_NAMELENGTH = 1028;
constexpr int ZRN_ATTR_ORIGINALROWS = 1124;
constexpr int ZRN_ATTR_ORIGINALSETS = 1194;
constexpr int ZRN_ATTR_ORIGINALCOLS = 1214;
constexpr int ZRN_NLATTR_COEFS = 12016;
constexpr int ZRN_NLATTR_FORMULAROWS = 12026;
// Name kinds passed as the `type` argument of ZRNXgetnames: rows, columns and sets.
constexpr int ZRN_NAMES_ROWS = 1;
constexpr int ZRN_NAMES_COLS = 2;
constexpr int ZRN_NAMES_SETS = 3;
// At most this many names are fetched per ZRNXgetnames call, and the name buffer holds this many
// slots.
constexpr int ZRN_NAME_BLOCK = 256;
// Control saved, set to 0 and restored around the empty load in empty_model.
constexpr int ZRN_CTRL_UNIQUENAMES = 8035;

// The failure message of one rebuilding step, unless an error is already set.
int step_error(const char *msg) {
  // An error already raised by a failed call, such as var_setname or PyList_Append, is kept rather
  // than overwritten. The result is always -1, so callers can write `return step_error(...)`.
  if (!PyErr_Occurred()) PyErr_SetString(zpy_model_exc, msg);
  return -1;
}

// The Python side of a model while it is being rebuilt; it replaces the
// problem's lists and maps only once it is complete.
struct Rebuilt {
  // If a PyList_New or rowcolmap_new fails, its member is null and ok() reports it. The destructor
  // frees the maps still held here; install takes them out first with std::exchange.
  PyRef vars{PyList_New(0)};
  PyRef constraints{PyList_New(0)};
  PyRef sos{PyList_New(0)};
  rowcolmap *varmap = rowcolmap_new();
  rowcolmap *conmap = rowcolmap_new();
  rowcolmap *sosmap = rowcolmap_new();

  Rebuilt() = default;
  // Copying is deleted because the destructor frees the raw map pointers, and a copy would free
  // them a second time.
  Rebuilt(const Rebuilt &) = delete;
  Rebuilt &operator=(const Rebuilt &) = delete;
  ~Rebuilt() {
    rowcolmap_free(&varmap);
    rowcolmap_free(&conmap);
    rowcolmap_free(&sosmap);
  }
  // rebuild checks this before any library call.
  bool ok() const { return vars && constraints && sos && varmap && conmap && sosmap; }
};

// Names first..first+count-1 of one kind, fetched in blocks of 256 into one
// buffer of 256 slots.
int read_names(problem_s *p, int type, int count, int units, std::vector<PyRef> *out) {
  // Each slot holds 8 * units + 1 chars. With units 8 a slot is 65 bytes and the buffer 16640. For
  // count 600 the blocks are 0..255, 256..511 and 512..599, since last = min(768, 600) - 1.
  size_t slot = 8 * static_cast<size_t>(units) + 1;
  std::vector<char> buf(ZRN_NAME_BLOCK * slot);
  out->reserve(static_cast<size_t>(count));
  for (int first = 0; first < count; first += ZRN_NAME_BLOCK) {
    int last = std::min(first + ZRN_NAME_BLOCK, count) - 1;
    if (zrnxapi::CallLib(ZRNXgetnames, p->prob, type, buf.data(), first, last) != 0) return zrn_lib_error(p);
    for (int k = 0; k <= last - first; ++k) {
      const char *text = buf.data() + static_cast<size_t>(k) * slot;
      // strnlen is bounded by slot - 1, so a name that fills its slot without a terminator still
      // stops inside the slot. "replace" turns bad UTF-8 bytes into replacement characters instead
      // of failing.
      PyRef name(PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(strnlen(text, slot - 1)), "replace"));
      if (!name) return -1;
      out->push_back(std::move(name));
    }
  }
  return 0;
}

// Requires ncols > 0, which rebuild checks; otherwise the ranges 0..ncols-1 would be empty.
// Bounds, type letters and limits come from one call each.
int rebuild_columns(problem_s *p, int ncols, int units, Rebuilt *r) {
  std::vector<double> lb(static_cast<size_t>(ncols)), ub(static_cast<size_t>(ncols)), limit(static_cast<size_t>(ncols));
  std::vector<char> types(static_cast<size_t>(ncols));
  if (zrnxapi::CallLib(ZRNXgetlb, p->prob, lb.data(), 0, ncols - 1) != 0 ||
      zrnxapi::CallLib(ZRNXgetub, p->prob, ub.data(), 0, ncols - 1) != 0 ||
      zrnxapi::CallLib(ZRNXgetcoltype, p->prob, types.data(), 0, ncols - 1) != 0 ||
      zrnxapi::CallLib(ZRNXgetglblimit, p->prob, limit.data(), 0, ncols - 1) != 0)
    return zrn_lib_error(p);
  std::vector<PyRef> names;
  if (read_names(p, ZRN_NAMES_COLS, ncols, units, &names) != 0) return -1;
  // Reserves a run of consecutive serials. Column j gets serial + j, and varmap maps that serial
  // back to j.
  uint64_t serial = var_reserve_serials(static_cast<uint64_t>(ncols));
  for (int j = 0; j < ncols; ++j) {
    size_t k = static_cast<size_t>(j);
    // A column type letter that var_type_of_letter does not know fails the whole rebuild.
    int type = var_type_of_letter(types[k]);
    if (type < 0) return step_error("Could not read problem");
    // Only the threshold types carry one; -1e20 is "none".
    double threshold = type >= ZRN_SEMICONTINUOUS ? limit[k] : -ZRN_INFINITY;
    // The PyRef owns the new var. PyList_Append takes its own reference, so the list keeps the var
    // after v goes out of scope.
    PyRef v(reinterpret_cast<PyObject *>(var_create(serial + k, lb[k], ub[k], threshold, type)));
    if (!v || var_setname(reinterpret_cast<var_s *>(v.get()), names[k].get()) != 0 ||
        PyList_Append(r->vars.get(), v.get()) != 0 || rowcolmap_set(r->varmap, var_serial(v.get()), j) != 0)
      return step_error("Could not read problem");
  }
  return 0;
}

// Rows that hold nonlinear coefficients: their bodies cannot be rebuilt
// from linear and quadratic terms, so those constraints get none.
int nonlinear_rows(problem_s *p, int nrows, std::vector<char> *is_nl) {
  // The flags are reset to nrows zeros first, so they are valid on every early return.
  is_nl->assign(static_cast<size_t>(nrows), 0);
  // With no nonlinear problem, or the nonlinear component not started, no row is flagged.
  if (p->nlprob == nullptr || zrn_nl_state() <= 0) return 0;
  int n = 0;
  // The first call, with null arrays, only reports the coefficient count in n. The second call
  // fills rows and cols.
  if (zrnxapi::CallLib(ZRNLgetcoefs, p->nlprob, &n, static_cast<int *>(nullptr), static_cast<int *>(nullptr), 0) != 0)
    return zrn_lib_error(p);
  if (n == 0) return 0;
  std::vector<int> rows(static_cast<size_t>(n)), cols(static_cast<size_t>(n));
  if (zrnxapi::CallLib(ZRNLgetcoefs, p->nlprob, &n, rows.data(), cols.data(), n) != 0) return zrn_lib_error(p);
  // Rows outside 0..nrows-1 are ignored, and a row listed several times is simply flagged again.
  for (int row : rows)
    if (row >= 0 && row < nrows) (*is_nl)[static_cast<size_t>(row)] = 1;
  return 0;
}

// The body of row i: its linear terms and, for a quadratic row, x'Qx from
// the stored entries (i <= j) of its symmetric matrix.
PyObject *row_body(problem_s *p, const Rebuilt &r, int row, const int64_t *start, const int *colind,
                   const double *coef, bool quadratic) {
  // The PyRef frees the partly built expression on every early return; only success releases it to
  // the caller.
  PyRef body(reinterpret_cast<PyObject *>(expression_new()));
  if (!body) return nullptr;
  expression_s *e = reinterpret_cast<expression_s *>(body.get());
  PyObject *vars = r.vars.get();
  Py_ssize_t ncols = PyList_GET_SIZE(vars);
  auto bad_column = [ncols](int col) { return col < 0 || col >= ncols; };
  // start holds row offsets: row i's terms are k = start[i] .. start[i+1]-1. For example, start
  // {0,2,5} gives row 1 the entries 2, 3 and 4.
  for (int64_t k = start[row]; k < start[row + 1]; ++k) {
    // A column outside the rebuilt vars returns nullptr with no error set, so the caller's
    // step_error supplies the message.
    if (bad_column(colind[k])) return nullptr;
    if (expression_addlinterm(e, PyList_GET_ITEM(vars, colind[k]), coef[k]) != 0) return nullptr;
  }
  if (!quadratic) return body.release();
  int n = 0;
  // Size query with null arrays; the filling call below runs only when n > 0.
  if (zrnxapi::CallLib(ZRNXgetqrowqmatrixtriplets, p->prob, row, &n, static_cast<int *>(nullptr),
                       static_cast<int *>(nullptr), static_cast<double *>(nullptr)) != 0) {
    zrn_lib_error(p);
    return nullptr;
  }
  std::vector<int> c1(static_cast<size_t>(n)), c2(static_cast<size_t>(n));
  std::vector<double> v(static_cast<size_t>(n));
  if (n > 0 && zrnxapi::CallLib(ZRNXgetqrowqmatrixtriplets, p->prob, row, &n, c1.data(), c2.data(), v.data()) != 0) {
    zrn_lib_error(p);
    return nullptr;
  }
  for (size_t k = 0; k < c1.size(); ++k) {
    // An entry off the diagonal stands for both triangles.
    if (bad_column(c1[k]) || bad_column(c2[k])) return nullptr;
    // A stored diagonal entry (0,0) of 3 adds 3·x0², while an entry (0,1) of 3 adds 6·x0·x1.
    double a = c1[k] == c2[k] ? v[k] : 2.0 * v[k];
    if (expression_addquadterm(e, PyList_GET_ITEM(vars, c1[k]), PyList_GET_ITEM(vars, c2[k]), a) != 0) return nullptr;
  }
  return body.release();
}

// Bounds of a row from its type, right-hand side and range.
void row_bounds(char type, double rhs, double range, double *lb, double *ub) {
  *lb = -ZRN_INFINITY;
  *ub = ZRN_INFINITY;
  // E fixes both bounds at rhs, L sets only the upper bound and G only the lower. R gives [rhs -
  // range, rhs]; for example, rhs 10 and range 4 give [6, 10]. Any other type letter leaves the
  // row free at ±ZRN_INFINITY.
  switch (type) {
    case 'E': *lb = *ub = rhs; break;
    case 'L': *ub = rhs; break;
    case 'G': *lb = rhs; break;
    case 'R':
      *lb = rhs - range;
      *ub = rhs;
      break;
    default: break;
  }
}

// Requires nrows > 0, which rebuild checks.
int rebuild_rows(problem_s *p, int nrows, int units, Rebuilt *r) {
  size_t n = static_cast<size_t>(nrows);
  std::vector<double> rhs(n), range(n);
  std::vector<char> types(n);
  if (zrnxapi::CallLib(ZRNXgetrhs, p->prob, rhs.data(), 0, nrows - 1) != 0 ||
      zrnxapi::CallLib(ZRNXgetrhsrange, p->prob, range.data(), 0, nrows - 1) != 0 ||
      zrnxapi::CallLib(ZRNXgetrowtype, p->prob, types.data(), 0, nrows - 1) != 0)
    return zrn_lib_error(p);
  // The whole matrix by rows.
  int64_t ncoefs = 0;
  // start has nrows + 1 offsets. The first call passes null arrays and size 0 and reports the
  // total coefficient count in ncoefs. The second call fills start, colind and coef.
  std::vector<int64_t> start(n + 1, 0);
  if (zrnxapi::CallLib(ZRNXgetrows64, p->prob, start.data(), static_cast<int *>(nullptr),
                       static_cast<double *>(nullptr), int64_t{0}, &ncoefs, 0, nrows - 1) != 0)
    return zrn_lib_error(p);
  // The extra element keeps the vectors non-empty when ncoefs is 0.
  std::vector<int> colind(static_cast<size_t>(ncoefs) + 1);
  std::vector<double> coef(static_cast<size_t>(ncoefs) + 1);
  if (zrnxapi::CallLib(ZRNXgetrows64, p->prob, start.data(), colind.data(), coef.data(), ncoefs, &ncoefs, 0,
                       nrows - 1) != 0)
    return zrn_lib_error(p);
  int nq = 0;
  if (zrnxapi::CallLib(ZRNXgetqrows, p->prob, &nq, static_cast<int *>(nullptr)) != 0) return zrn_lib_error(p);
  // The same two-step query for the list of quadratic rows, with one spare element.
  std::vector<int> qrows(static_cast<size_t>(nq) + 1);
  if (nq > 0 && zrnxapi::CallLib(ZRNXgetqrows, p->prob, &nq, qrows.data()) != 0) return zrn_lib_error(p);
  std::vector<char> is_quad(n, 0);
  // Marks each listed quadratic row, ignoring indices outside 0..nrows-1.
  for (int k = 0; k < nq; ++k)
    if (qrows[static_cast<size_t>(k)] >= 0 && qrows[static_cast<size_t>(k)] < nrows) is_quad[static_cast<size_t>(qrows[static_cast<size_t>(k)])] = 1;
  std::vector<char> is_nl;
  if (nonlinear_rows(p, nrows, &is_nl) != 0) return -1;
  std::vector<PyRef> names;
  if (read_names(p, ZRN_NAMES_ROWS, nrows, units, &names) != 0) return -1;

  for (int i = 0; i < nrows; ++i) {
    size_t k = static_cast<size_t>(i);
    PyRef c(reinterpret_cast<PyObject *>(constraint_create()));
    if (!c) return step_error("Cannot read constraint from problem");
    constraint_s *cs = reinterpret_cast<constraint_s *>(c.get());
    double lb, ub;
    row_bounds(types[k], rhs[k], range[k], &lb, &ub);
    if (constraint_setname(cs, names[k].get()) != 0 || constraint_setlb(cs, lb) != 0 || constraint_setub(cs, ub) != 0)
      return step_error("Cannot read constraint from problem");
    // A nonlinear row keeps whatever body constraint_create gave it.
    if (!is_nl[k]) {
      // If row_body fails without setting an error, step_error raises the generic message.
      cs->body = row_body(p, *r, i, start.data(), colind.data(), coef.data(), is_quad[k] != 0);
      if (cs->body == nullptr) return step_error("Cannot read constraint from problem");
    }
    // The constraint's serial is mapped to its library row i.
    if (PyList_Append(r->constraints.get(), c.get()) != 0 || rowcolmap_set(r->conmap, constraint_serial(cs), i) != 0)
      return step_error("Cannot read constraint from problem");
  }
  return 0;
}

// Requires nsets > 0. Three ZRNXgetmipentities64 calls are made: the first gets the counts, the
// second the set types and offsets, and the third the member columns and reference values.
int rebuild_sets(problem_s *p, int nsets, int units, Rebuilt *r) {
  int nent = 0, ns = 0;
  if (zrnxapi::CallLib(ZRNXgetmipentities64, p->prob, &nent, &ns, static_cast<char *>(nullptr),
                       static_cast<int *>(nullptr), static_cast<double *>(nullptr), static_cast<char *>(nullptr),
                       static_cast<int64_t *>(nullptr), static_cast<int *>(nullptr),
                       static_cast<double *>(nullptr)) != 0)
    return zrn_lib_error(p);
  // A set count that differs from the ORIGINALSETS attribute fails the rebuild.
  if (ns != nsets) return step_error("Cannot read SOS from problem");
  std::vector<char> settype(static_cast<size_t>(ns) + 1);
  std::vector<int64_t> setstart(static_cast<size_t>(ns) + 1, 0);
  // The member count is the last start offset: read the offsets first.
  if (zrnxapi::CallLib(ZRNXgetmipentities64, p->prob, &nent, &ns, static_cast<char *>(nullptr),
                       static_cast<int *>(nullptr), static_cast<double *>(nullptr), settype.data(), setstart.data(),
                       static_cast<int *>(nullptr), static_cast<double *>(nullptr)) != 0)
    return zrn_lib_error(p);
  // For example, setstart {0,3,5} gives 5 members, with set 0 made of setcols[0..2] and set 1 of
  // setcols[3..4].
  size_t members = static_cast<size_t>(setstart[static_cast<size_t>(ns)]);
  std::vector<int> setcols(members + 1);
  std::vector<double> refval(members + 1);
  if (zrnxapi::CallLib(ZRNXgetmipentities64, p->prob, &nent, &ns, static_cast<char *>(nullptr),
                       static_cast<int *>(nullptr), static_cast<double *>(nullptr), settype.data(), setstart.data(),
                       setcols.data(), refval.data()) != 0)
    return zrn_lib_error(p);
  std::vector<PyRef> names;
  if (read_names(p, ZRN_NAMES_SETS, nsets, units, &names) != 0) return -1;
  PyObject *vars = r->vars.get();
  for (int q = 0; q < nsets; ++q) {
    size_t k = static_cast<size_t>(q);
    int64_t b = setstart[k], e = setstart[k + 1];
    // Both lists are created at full length. Each slot is filled by PyList_SET_ITEM, which takes
    // over the reference, so each var gets a new reference through Py_NewRef.
    PyRef indices(PyList_New(static_cast<Py_ssize_t>(e - b)));
    PyRef weights(PyList_New(static_cast<Py_ssize_t>(e - b)));
    if (!indices || !weights) return step_error("Cannot read SOS from problem");
    for (int64_t m = b; m < e; ++m) {
      int col = setcols[static_cast<size_t>(m)];
      // Member columns index the vars list, so the columns must be rebuilt before the sets.
      if (col < 0 || col >= PyList_GET_SIZE(vars)) return step_error("Cannot read SOS from problem");
      PyObject *w = PyFloat_FromDouble(refval[static_cast<size_t>(m)]);
      if (w == nullptr) return step_error("Cannot read SOS from problem");
      PyList_SET_ITEM(indices.get(), static_cast<Py_ssize_t>(m - b), Py_NewRef(PyList_GET_ITEM(vars, col)));
      PyList_SET_ITEM(weights.get(), static_cast<Py_ssize_t>(m - b), w);
    }
    // Calls sos_type with the members, weights, type (2 for the letter '2', else 1) and name.
    PyRef s(PyObject_CallFunction(reinterpret_cast<PyObject *>(&sos_type), "OOiO", indices.get(), weights.get(),
                                  settype[k] == '2' ? 2 : 1, names[k].get()));
    // The new set's serial is mapped to its library index q.
    if (!s || PyList_Append(r->sos.get(), s.get()) != 0 ||
        rowcolmap_set(r->sosmap, static_cast<uint64_t>(reinterpret_cast<sos_s *>(s.get())->serial), q) != 0)
      return step_error("Cannot read SOS from problem");
  }
  return 0;
}

// Builds the Python side of the model the library now holds.
int rebuild(problem_s *p, Rebuilt *r) {
  // A failed allocation in Rebuilt becomes a memory error, unless another error is already set.
  if (!r->ok()) {
    if (!PyErr_Occurred()) PyErr_NoMemory();
    return -1;
  }
  int ncols = 0, nrows = 0, nsets = 0, units = 0;
  if (zrn_intattrib(p, ZRN_ATTR_ORIGINALCOLS, &ncols) != 0 || zrn_intattrib(p, ZRN_ATTR_ORIGINALROWS, &nrows) != 0 ||
      zrn_intattrib(p, ZRN_ATTR_ORIGINALSETS, &nsets) != 0 || zrn_intattrib(p, ZRN_ATTR_NAMELENGTH, &units) != 0)
    return -1;
  // Columns come first because rows and sets look vars up by column index. A zero count skips its
  // step and leaves that list empty.
  if (ncols > 0 && rebuild_columns(p, ncols, units, r) != 0) return -1;
  if (nrows > 0 && rebuild_rows(p, nrows, units, r) != 0) return -1;
  if (nsets > 0 && rebuild_sets(p, nsets, units, r) != 0) return -1;
  return 0;
}

// Puts the rebuilt side in place of the old one and resets what belonged to
// the old model.
void install(problem_s *p, Rebuilt *r) {
  // Each release hands the reference to p. Py_XSETREF stores the new list and then drops the old
  // one.
  Py_XSETREF(p->vars, r->vars.release());
  Py_XSETREF(p->constraints, r->constraints.release());
  Py_XSETREF(p->sos, r->sos.release());
  // The old maps are freed before the new ones move in. std::exchange leaves r's pointers null, so
  // r's destructor does not free the installed maps.
  rowcolmap_free(&p->varmap);
  rowcolmap_free(&p->conmap);
  rowcolmap_free(&p->sosmap);
  p->varmap = std::exchange(r->varmap, nullptr);
  p->conmap = std::exchange(r->conmap, nullptr);
  p->sosmap = std::exchange(r->sosmap, nullptr);
  // The user functions stay: the nonlinear problem keeps them registered.
  p->nl_equals_col = -1;
  p->n_nonlinear = 0;
  p->nl_objective = 0;
  p->obj_transfer_col = -1;
  p->obj_transfer_row = -1;
}

// When the Python side cannot be built, the library's model goes too, so
// that the problem is empty on both sides rather than out of step.
void empty_model(problem_s *p) {
  // The pending error is taken out so the library calls below run with no exception set. It is
  // restored at the end, so the caller still sees the original failure.
  PyObject *type, *value, *tb;
  PyErr_Fetch(&type, &value, &tb);
  int unique = 1;
  zrnxapi::CallLib(ZRNXgetintcontrol, p->prob, ZRN_CTRL_UNIQUENAMES, &unique);
  zrnxapi::CallLib(ZRNXsetintcontrol, p->prob, ZRN_CTRL_UNIQUENAMES, 0);
  // Loads an empty model with 0 rows and 0 columns under the name "noname". The return codes of
  // these calls are not checked.
  zrnxapi::CallLib(ZRNXloadlp, p->prob, "noname", 0, 0, static_cast<const char *>(nullptr),
                   static_cast<const double *>(nullptr), static_cast<const double *>(nullptr),
                   static_cast<const double *>(nullptr), static_cast<const int *>(nullptr),
                   static_cast<const int *>(nullptr), static_cast<const int *>(nullptr),
                   static_cast<const double *>(nullptr), static_cast<const double *>(nullptr),
                   static_cast<const double *>(nullptr));
  zrnxapi::CallLib(ZRNXsetintcontrol, p->prob, ZRN_CTRL_UNIQUENAMES, unique);
  // Installs empty lists and maps. If their allocation fails, the Python side is left as it was.
  Rebuilt empty;
  if (empty.ok()) install(p, &empty);
  PyErr_Restore(type, value, tb);
}

// The library's last error of p as text (empty when there is none).
std::string last_error(problem_s *p) {
  // The buffer starts zeroed, so the text is empty when the library writes nothing. The last byte
  // is forced to a terminator so the string stops inside the buffer.
  char text[ZRN_MSG_BUFSIZE] = {0};
  zrnxapi::CallLib(ZRNXgetlasterror, p->prob, text);
  text[ZRN_MSG_BUFSIZE - 1] = '\0';
  return text;
}

PyObject *problem_read(PyObject *self, PyObject *args, PyObject *kwargs) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  // ProblemUse guards the problem for the whole call; when it fails, its error is returned.
  ProblemUse use(p);
  if (!use.ok()) return nullptr;
  static const char *kwlist[] = {"filename", "options", nullptr};
  const char *filename = nullptr;
  const char *options = "";
  // The old model stays, on both sides, until a file has been read.
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "s|s", const_cast<char **>(kwlist), &filename, &options))
    return nullptr;
  try {
    // When the problem reader fails, its message is kept. The nonlinear reader is then tried if
    // the nonlinear component is started, and if that reader succeeds the rebuild goes ahead as
    // usual.
    if (zrnxapi::CallLib(ZRNXreadprob, p->prob, filename, options) != 0) {
      std::string first = last_error(p);
      if (p->nlprob == nullptr || zrn_nl_state() <= 0 ||
          zrnxapi::CallLib(ZRNLreadprob, p->nlprob, filename, options) != 0) {
        // The problem reader's message tells what is wrong with a problem
        // file; the nonlinear reader's only that it is not its format.
        if (first.empty()) return setZrnxErrIfNull(self, nullptr);
        // The problem reader's message is raised as the solver exception.
        PyErr_SetString(zpy_solver_exc, first.c_str());
        return nullptr;
      }
    }
  } catch (const std::bad_alloc &) {
    // std::bad_alloc can come from copying the last-error text into a std::string.
    PyErr_NoMemory();
    return nullptr;
  }
  // When the rebuild fails, the model has already been emptied on both sides.
  if (problem_rebuild_objects(p) != 0) return nullptr;
  Py_RETURN_NONE;
}

PyObject *problem_write(PyObject *self, PyObject *args, PyObject *kwargs) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  ProblemUse use(p);
  if (!use.ok()) return nullptr;
  static const char *kwlist[] = {"filename", "flags", nullptr};
  const char *filename = nullptr;
  const char *flags = "";
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "s|s", const_cast<char **>(kwlist), &filename, &flags))
    return nullptr;
  // The nonlinear writer is chosen when the problem has nonlinear terms or a nonlinear objective,
  // or when flags contain 'g'. For example, flags "lg" pick it even for a linear problem.
  bool nonlinear = p->n_nonlinear != 0 || p->nl_objective != 0 || std::strchr(flags, 'g') != nullptr;
  int rc;
  if (nonlinear) {
    if (p->nlprob == nullptr) {
      zrn_model_error("The problem has no nonlinear part to write: the nonlinear component is not started");
      return nullptr;
    }
    rc = zrnxapi::CallLib(ZRNLwriteprob, p->nlprob, filename, flags);
  } else {
    rc = zrnxapi::CallLib(ZRNXwriteprob, p->prob, filename, flags);
  }
  // Any writer failure is reported through setZrnxErrIfNull.
  if (rc != 0) return setZrnxErrIfNull(self, nullptr);
  Py_RETURN_NONE;
}

// Casts a three-argument function to PyCFunction by way of void(*)(). Python calls METH_KEYWORDS
// entries with self, args and kwargs, so the cast matches how the function is called.
template <PyObject *(*F)(PyObject *, PyObject *, PyObject *)>
PyCFunction kw() {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(F));
}

}  // namespace

// Builds into a local Rebuilt and installs it only once it is complete. On failure, or on
// std::bad_alloc, both the library's model and the Python side are emptied. If the nonlinear
// attribute calls fail after install, -1 is returned with the new objects already in place.
int problem_rebuild_objects(problem_s *p) {
  try {
    Rebuilt r;
    if (rebuild(p, &r) != 0) {
      empty_model(p);
      return -1;
    }
    install(p, &r);
    if (p->nlprob != nullptr && zrn_nl_state() > 0) {
      int formularows = 0, coefs = 0;
      if (zrnxapi::CallLib(ZRNLgetintattrib, p->nlprob, ZRN_NLATTR_FORMULAROWS, &formularows) != 0 ||
          zrnxapi::CallLib(ZRNLgetintattrib, p->nlprob, ZRN_NLATTR_COEFS, &coefs) != 0)
        return zrn_lib_error(p);
      // The nonlinear count is the number of formula rows plus the number of nonlinear
      // coefficients.
      p->n_nonlinear = formularows + coefs;
    }
  } catch (const std::bad_alloc &) {
    PyErr_NoMemory();
    empty_model(p);
    return -1;
  }
  return 0;
}

// The method table ends with an all-null entry.
PyMethodDef problem_file_methods[] = {
    {"read", kw<problem_read>(), METH_VARARGS | METH_KEYWORDS,
     "read($self, /, filename, options='')\n--\n\n"
     "Replaces the problem by the one in an LP or MPS file (compressed when the name ends in .gz) and\n"
     "rebuilds its var, constraint and sos objects (getVariable, getConstraint, getSOS).\n\n"
     "Example:\n    p.read('model.mps.gz')"},
    {"write", kw<problem_write>(), METH_VARARGS | METH_KEYWORDS,
     "write($self, /, filename, flags='')\n--\n\n"
     "Writes the problem to a file: LP format when the name ends in .lp or flags has 'l', otherwise\n"
     "free MPS ('f': fixed MPS).  A name ending in .gz is written compressed.\n\n"
     "Example:\n    p.write('model.lp')\n    p.write('model.mps.gz')"},
    {nullptr, nullptr, 0, nullptr},
};
