// The solver API members of the problem type: one declarative entry per
// member (methods_table.cpp) and the shared driver that runs the common shape
// of all of them (members_driver.cpp).
//
// A member's road: initialisation check -> (for members that change the
// problem) the mutation guard -> parsing with the current and the legacy
// keyword list -> missing-argument check -> conversion of single indices and
// input arrays (arrays of one count group must agree in length) -> size
// attributes and allocation of the outputs -> one library call with the
// interpreter lock released -> output lists -> result.  Every converted or
// allocated array is freed on every path.  Members with an algorithm of their
// own keep the first steps and replace the rest by their `body`.
#pragma once

#include <Python.h>

#include <cstdint>

#include "binding/convert.h"
#include "zrnx.h"

struct problem_s;

constexpr int MEMBER_MAXARGS = 28;
constexpr int MEMBER_GROUPS = 4;

// What the driver does with one argument.
enum member_role : uint8_t {
  ROLE_VAL,    // a plain value parsed by its format letter (i, L, d, s, C, p)
  ROLE_IDX,    // one index (kind 0 to 3) resolved with ObjInt2int
  ROLE_IN,     // an input array converted with conv_obj2arr
  ROLE_OUT,    // an output list filled with conv_arr2obj after the call
  ROLE_OBJ,    // a Python object left to the member's own body
};

// How many elements an output array has.
enum member_size : uint8_t {
  SIZE_NONE,
  SIZE_GROUP,   // the count of the input group `group`
  SIZE_ATTR,    // the integer attribute `attr`
  SIZE_RANGE,   // last - first + 1 of the member's range
  SIZE_RANGE1,  // last - first + 2 (start offsets)
  // Members whose sizes only the library knows (query_first): the counts
  // that the first call leaves in ri[attr].
  SIZE_COUNT,   // ri[attr]
  SIZE_COUNT1,  // ri[attr] + 1 (start offsets)
  SIZE_CAPPED,  // the smaller of ri[attr] and the capacity argument `group`
};

struct member_arg {
  const char *name;
  const char *legacy = nullptr;  // older keyword in the same position (null: same name)
  char fmt = 'O';                // parse format letter
  uint8_t role = ROLE_VAL;
  int8_t kind = -1;              // element kind (binding/convert.h)
  int8_t group = -1;             // ROLE_IN: count group whose length must agree
  uint8_t size = SIZE_NONE;      // ROLE_OUT
  int16_t attr = 0;              // SIZE_ATTR
  const char *deflt = nullptr;   // default of an optional value, as shown in the signature
  const char *help = nullptr;    // docstring text; generated from role and kind when null
};

// The values of one call, shared by the driver, the library adapters and the
// members' own bodies.
struct member_ctx {
  union slot {
    int i;
    long long L;
    double d;
    const char *s;
    PyObject *o;
  };
  slot v[MEMBER_MAXARGS] = {};        // parsed values (objects are borrowed)
  int idx[MEMBER_MAXARGS] = {};       // resolved single indices
  void *arr[MEMBER_MAXARGS] = {};     // input arrays and allocated outputs
  int64_t len[MEMBER_MAXARGS] = {};   // element count of each array
  int64_t group[MEMBER_GROUPS] = {-1, -1, -1, -1};
  int first = 0, last = -1;           // the member's range, when it has one
  long long ri[4] = {};               // scalar results
  double rd[4] = {};
  ZRNLprob nl = nullptr;              // the problem's nonlinear handle

  template <typename T>
  T *a(int k) const {
    return static_cast<T *>(arr[k]);
  }
  int n(int g) const { return group[g] < 0 ? 0 : static_cast<int>(group[g]); }
  bool given(int k) const { return v[k].o != nullptr && v[k].o != Py_None; }
};

// Shape of the value a generic member returns.
enum member_result : uint8_t { RES_NONE, RES_INT, RES_DBL, RES_INT2, RES_DBL2, RES_STR };

struct member_def {
  const char *name;
  member_arg args[MEMBER_MAXARGS];
  int8_t nreq = 0;          // arguments before this one are required
  bool mutates = false;     // changes the problem (said in its docstring)
  bool long_run = false;    // SIGINT handling around the call, errors of callbacks fail it
  // The range of the member: arguments range_at and range_at + 1 are first
  // and last; with range_attr, absent ones default to 0 and that count - 1.
  int8_t range_at = -1;
  int16_t range_attr = 0;
  const char *empty_msg = nullptr;  // raised when the range is empty
  // The library call runs twice: first without output arrays, to learn the
  // counts (into ri[]), then with outputs of those sizes.
  bool query_first = false;
  // A failed parse is reported as the missing-argument error of the
  // required arguments (addrows has always done so).
  bool parse_as_missing = false;
  // The one library call of a generic member (runs without the interpreter lock).
  int (*call)(ZRNXprob prob, member_ctx &c) = nullptr;
  uint8_t result = RES_NONE;
  // Members with an algorithm of their own: runs after parsing (and the
  // conversions of ROLE_IDX/ROLE_IN arguments) instead of the generic steps.
  PyObject *(*body)(problem_s *p, const member_def &m, member_ctx &c) = nullptr;
  const char *purpose = nullptr;
  const char *example = nullptr;
  const char *related = nullptr;
  const char *returns = nullptr;  // the result as the Synopsis shows it ("x, slack = ")
  // Members of the nonlinear problem: their library call, made on the
  // problem's nonlinear handle instead of `call`.
  int (*nlcall)(ZRNLprob nlprob, member_ctx &c) = nullptr;
  // Raised (InterfaceError) instead of the parser's message when parsing fails.
  const char *parse_msg = nullptr;
  // Works on the nonlinear handle, which must exist.
  bool needs_nl = false;
};

// The table (methods_table.cpp) and its size.
extern const member_def member_table[];
extern const int member_count;

// zarnexlib._membertable(): the table as Python data, for tools (members_info.cpp).
PyObject *zarnexmod__membertable(PyObject *, PyObject *);

// Runs member i of the table for a problem: the whole common shape.
PyObject *member_run(int i, PyObject *self, PyObject *args, PyObject *kwargs);

// The methods of the table, ending with a null entry, for the problem type.
extern PyMethodDef problem_binding_methods[];

// Number of arguments of a member.
int member_nargs(const member_def &m);

// Shared steps for the members' own bodies.
int member_intattrib(problem_s *p, int id, int *value);
int member_lib_fail(problem_s *p);  // raises the library's error of p, returns -1
PyObject *member_interface_error(const char *msg);

// The members with an algorithm of their own (members_own.cpp, members_add.cpp,
// loadproblem.cpp).
PyObject *member_getrowscols(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_getmipentities(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_getnamelist(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_addnames(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_addsetnames(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_getsolval(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_chgobjsense(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_getunbvec(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_getlasterror(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_getinfo(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_copycontrols(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_setdefaultcontrol(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_save(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_restore(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_writeslxsol(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_addcols(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_addrows(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_loadproblem(problem_s *p, const member_def &m, member_ctx &c);
// Infeasibility analysis (members_iis.cpp).
PyObject *member_getiisdata(problem_s *p, const member_def &m, member_ctx &c);
// Branching directions and tuning (members_tune.cpp).
PyObject *member_getdirs(problem_s *p, const member_def &m, member_ctx &c);
// Sensitivity and simplex internals (members_analysis.cpp).
PyObject *member_bndsa(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_ftran(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_getpivots(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_loadpresolvebasis(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_presolverow(problem_s *p, const member_def &m, member_ctx &c);
// Multistart jobs (members_multistart.cpp).
PyObject *member_msaddjob(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_msaddpreset(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_msclear(problem_s *p, const member_def &m, member_ctx &c);
// Cuts and branching (members_cuts.cpp).
PyObject *member_addcuts(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_storecuts(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_getcpcuts(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_getcutslack(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_storebounds(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_setbranchbounds(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_strongbranchcb(problem_s *p, const member_def &m, member_ctx &c);
// Nonlinear variables, derivative columns, rows and tolerance sets (members_nlvars.cpp).
int member_nl_ready(problem_s *p);  // 0, or -1 with an error when the problem has no nonlinear handle
PyObject *member_nl_chgvar(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_nl_getvar(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_nl_info(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_nl_tolsets(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_nl_chgtolset(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_nl_gettolset(problem_s *p, const member_def &m, member_ctx &c);
// Nonlinear coefficients, formulas and checks (members_nl.cpp).
PyObject *member_nlcoefs(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_nltokens(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_nltext(problem_s *p, const member_def &m, member_ctx &c);
PyObject *member_validatevector(problem_s *p, const member_def &m, member_ctx &c);
