// The shared driver of the solver API members: the common shape described in
// members.h, run from the member's table entry.
#include <Python.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "binding/members.h"
#include "module/callib.h"
#include "module/errors.h"
#include "module/parse.h"
#include "problem/problem.h"
#include "problem/solving.h"

namespace {

// Format and keyword lists of one member, built once from its entry.
struct parse_info {
  // Parser format for the member: each argument's letter, a '|' before the first optional one,
  // then ':' and the member name. For example, letters 'i','O' with nreq 1 give "i|O:name".
  std::string format;
  // Argument names in table order, ended by a null entry as the keyword parser needs.
  std::vector<const char *> kwlist;
  // Parallel to kwlist: each argument's legacy keyword where it has one, else its name. It is
  // handed to the parser only when has_legacy is set.
  std::vector<const char *> legacy;
  bool has_legacy = false;
};

// Built on the first call only, as a function-local static, with one entry per member_table entry
// and the same indices, so member_run can pick an entry by the member's table index.
std::vector<parse_info> &parse_infos() {
  static std::vector<parse_info> infos = [] {
    std::vector<parse_info> all(static_cast<size_t>(member_count));
    for (int i = 0; i < member_count; ++i) {
      const member_def &m = member_table[i];
      parse_info &pi = all[static_cast<size_t>(i)];
      int n = member_nargs(m);
      for (int k = 0; k < n; ++k) {
        if (k == m.nreq) pi.format += '|';
        pi.format += m.args[k].fmt;
        pi.kwlist.push_back(m.args[k].name);
        pi.legacy.push_back(m.args[k].legacy ? m.args[k].legacy : m.args[k].name);
        if (m.args[k].legacy) pi.has_legacy = true;
      }
      // With every argument required, the '|' still goes at the end, as in "iO|:name" for nreq 2
      // of 2, so the format always carries one.
      if (m.nreq >= n) pi.format += '|';
      pi.format += ':';
      pi.format += m.name;
      pi.kwlist.push_back(nullptr);
      pi.legacy.push_back(nullptr);
    }
    return all;
  }();
  return infos;
}

// Default value of an optional plain argument.
void set_default(const member_arg &a, member_ctx::slot *s) {
  // Defaults are kept as text in the table and converted by format letter. 'C' takes the first
  // character's code. A missing default gives 0, 0.0 or "", and object slots start null so an
  // argument not passed stays null.
  switch (a.fmt) {
    case 'i':
    case 'p':
      s->i = a.deflt ? static_cast<int>(std::strtol(a.deflt, nullptr, 10)) : 0;
      break;
    case 'C':
      s->i = a.deflt && a.deflt[0] ? static_cast<unsigned char>(a.deflt[0]) : 0;
      break;
    case 'L':
      s->L = a.deflt ? std::strtoll(a.deflt, nullptr, 10) : 0;
      break;
    case 'd':
      s->d = a.deflt ? std::strtod(a.deflt, nullptr) : 0.0;
      break;
    case 's':
      s->s = a.deflt ? a.deflt : "";
      break;
    default:
      s->o = nullptr;
      break;
  }
}

// Defaults are written first because the parser only fills the slots of arguments actually passed.
// It gets the address of each context slot in argument order.
bool parse(const member_def &m, const parse_info &pi, PyObject *args, PyObject *kwargs, member_ctx &c) {
  int n = member_nargs(m);
  for (int k = 0; k < n; ++k) set_default(m.args[k], &c.v[k]);
  void *ptr[MEMBER_MAXARGS];
  for (int k = 0; k < MEMBER_MAXARGS; ++k) ptr[k] = &c.v[k];
  return zo_ParseTupleAndKeywords(args, kwargs, pi.format.c_str(), pi.kwlist.data(),
                                  pi.has_legacy ? pi.legacy.data() : nullptr, ptr[0], ptr[1], ptr[2], ptr[3],
                                  ptr[4], ptr[5], ptr[6], ptr[7], ptr[8], ptr[9], ptr[10], ptr[11], ptr[12],
                                  ptr[13], ptr[14], ptr[15], ptr[16], ptr[17], ptr[18], ptr[19], ptr[20], ptr[21],
                                  ptr[22], ptr[23], ptr[24], ptr[25], ptr[26], ptr[27]);
}

// Size of an output array by its rule.
int output_size(problem_s *p, const member_arg &a, const member_ctx &c, int64_t *size) {
  // For SIZE_RANGE, first 2 and last 5 give 4 elements and SIZE_RANGE1 gives 5. SIZE_CAPPED takes
  // the smaller of the count in ri and the capacity argument in slot a.group: a count of 10 with
  // capacity 4 gives 4. Negative results become 0.
  switch (a.size) {
    case SIZE_GROUP:
      *size = c.group[a.group] < 0 ? 0 : c.group[a.group];
      return 0;
    case SIZE_ATTR: {
      int v = 0;
      if (member_intattrib(p, a.attr, &v) != 0) return -1;
      *size = v;
      return 0;
    }
    case SIZE_RANGE:
    case SIZE_RANGE1: {
      // Computed in 64 bits so that last - first + 1 cannot overflow int.
      int64_t r = static_cast<int64_t>(c.last) - c.first + 1;
      if (r < 0) r = 0;
      *size = r + (a.size == SIZE_RANGE1 ? 1 : 0);
      return 0;
    }
    case SIZE_COUNT:
    case SIZE_COUNT1:
      *size = c.ri[a.attr] + (a.size == SIZE_COUNT1 ? 1 : 0);
      if (*size < 0) *size = 0;
      return 0;
    case SIZE_CAPPED: {
      long long cap = c.v[a.group].L;
      *size = c.ri[a.attr] < cap ? c.ri[a.attr] : cap;
      if (*size < 0) *size = 0;
      return 0;
    }
    default:
      *size = 0;
      return 0;
  }
}

// Uses the values the library call left in ri and rd. RES_INT2 and RES_DBL2 return a pair, and any
// other result kind returns None.
PyObject *build_result(const member_def &m, const member_ctx &c) {
  switch (m.result) {
    case RES_INT: return PyLong_FromLongLong(c.ri[0]);
    case RES_DBL: return PyFloat_FromDouble(c.rd[0]);
    case RES_INT2: return Py_BuildValue("(LL)", c.ri[0], c.ri[1]);
    case RES_DBL2: return Py_BuildValue("(dd)", c.rd[0], c.rd[1]);
    default: Py_RETURN_NONE;
  }
}

}  // namespace

// The argument list ends at the first entry with a null name, or at MEMBER_MAXARGS.
int member_nargs(const member_def &m) {
  int n = 0;
  while (n < MEMBER_MAXARGS && m.args[n].name != nullptr) ++n;
  return n;
}

// The value is zeroed first, so a failed query leaves 0 behind.
int member_intattrib(problem_s *p, int id, int *value) {
  *value = 0;
  if (zrnxapi::CallLib(ZRNXgetintattrib, p->prob, id, value) != 0) return member_lib_fail(p);
  return 0;
}

int member_lib_fail(problem_s *p) {
  setZrnxErrIfNull(reinterpret_cast<PyObject *>(p), nullptr);
  return -1;
}

PyObject *member_interface_error(const char *msg) {
  PyErr_SetString(zpy_interf_exc, msg);
  return nullptr;
}

// The generic path runs in this order: guard the problem, parse, reject None for required objects,
// convert indices and input arrays, set the range, then either hand off to the member's own body
// or query, allocate outputs, call, and copy outputs back into the caller's lists.
PyObject *member_run(int i, PyObject *self, PyObject *args, PyObject *kwargs) {
  problem_s *p = reinterpret_cast<problem_s *>(self);
  const member_def &m = member_table[i];
  // No member runs while the problem is being solved: the library's model and
  // results belong to the solve.  Members that solve are refused while
  // another member call is open on the problem; the others hold the solves
  // off while they run.
  std::optional<ProblemUse> use;
  // Solving members check that the problem is idle and not in use by another call. All other
  // members hold a ProblemUse until this function returns.
  if (m.long_run) {
    if (checkProblemIsIdle(p) != 0) return nullptr;
    if (p->in_use > 0) return member_interface_error("problem is in use by another call");
  } else {
    use.emplace(p);
    if (!use->ok()) return nullptr;
  }
  const parse_info &pi = parse_infos()[static_cast<size_t>(i)];
  member_ctx c;
  c.nl = p->nlprob;
  // Members of the nonlinear problem need its handle.
  if ((m.needs_nl || m.nlcall != nullptr) && member_nl_ready(p) != 0) return nullptr;
  // A failed parse either swaps the parser's error for the member's own message or reports the
  // required arguments as missing.
  if (!parse(m, pi, args, kwargs, c)) {
    if (m.parse_msg) {
      PyErr_Clear();
      return member_interface_error(m.parse_msg);
    }
    if (m.parse_as_missing) {
      PyErr_Clear();
      zo_PyErr_MissingArgsRange(pi.kwlist.data(), 0, m.nreq);
    }
    return nullptr;
  }
  int n = member_nargs(m);
  // Members with a body of their own say themselves which None they accept.
  for (int k = 0; m.body == nullptr && k < m.nreq && k < n; ++k) {
    // A required argument with a default of None may be given as None.
    if (m.args[k].fmt == 'O' && m.args[k].deflt == nullptr && c.v[k].o == Py_None) {
      // A None passed for a required object argument is reported as that argument missing.
      zo_PyErr_MissingArgsRange(pi.kwlist.data(), 0, m.nreq);
      return nullptr;
    }
  }

  // Single indices and input arrays; the blocks are owned here.
  conv_array owned[MEMBER_MAXARGS];
  for (int k = 0; k < n; ++k) {
    const member_arg &a = m.args[k];
    // An index that is not given stays -1.
    if (a.role == ROLE_IDX) {
      c.idx[k] = -1;
      if (c.given(k) && ObjInt2int(c.v[k].o, p, &c.idx[k], a.kind) != 0) return nullptr;
    } else if (a.role == ROLE_IN) {
      // An expected length of -1 accepts any length and receives the one found. An attribute, such
      // as a count, fixes the length, and grouped arrays share one length through c.group.
      int64_t own = -1;
      if (a.attr != 0 && c.given(k)) {
        int count = 0;
        if (member_intattrib(p, a.attr, &count) != 0) return nullptr;
        own = count;
      }
      int64_t *expected = a.group >= 0 ? &c.group[a.group] : &own;
      if (conv_obj2arr(p, expected, c.given(k) ? c.v[k].o : nullptr, owned[k].out(), a.kind) != 0) return nullptr;
      c.arr[k] = owned[k].get();
      if (a.group < 0) c.len[k] = own < 0 ? 0 : own;
    }
  }
  // Lengths of grouped arrays are filled in only once every array of the group has been converted.
  for (int k = 0; k < n; ++k)
    if (m.args[k].role == ROLE_IN && m.args[k].group >= 0) c.len[k] = c.n(m.args[k].group);

  // The member's range, with its defaults.
  if (m.range_at >= 0) {
    // The range defaults to 0 through count - 1, so an attribute of 7 gives 0..6. Without
    // range_attr the count is 0, last is -1 and the range is empty.
    int fa = m.range_at, la = m.range_at + 1;
    c.first = c.given(fa) ? c.idx[fa] : 0;
    if (c.given(la)) {
      c.last = c.idx[la];
    } else {
      int count = 0;
      if (m.range_attr != 0 && member_intattrib(p, m.range_attr, &count) != 0) return nullptr;
      c.last = count - 1;
    }
    if (m.empty_msg != nullptr && static_cast<int64_t>(c.last) - c.first + 1 <= 0)
      return member_interface_error(m.empty_msg);
  }

  // The blocks in owned stay alive while the body runs and are released when this function
  // returns.
  if (m.body != nullptr) return setZrnxErrIfNull(self, m.body(p, m, c));

  // A member with query_first calls the library before the output blocks exist, so the counts in
  // ri are known by the time output sizes are worked out.
  if (m.query_first && zrnxapi::CallLib(m.call, p->prob, c) != 0) return setZrnxErrIfNull(self, nullptr);

  // Output arrays for the lists given.
  for (int k = 0; k < n; ++k) {
    const member_arg &a = m.args[k];
    if (a.role != ROLE_OUT || !c.given(k)) continue;
    int64_t size = 0;
    if (output_size(p, a, c, &size) != 0) return nullptr;
    void **slot = owned[k].out();
    // Never a null block: null would tell the library the array is not wanted.
    size_t bytes = static_cast<size_t>(size > 0 ? size : 1) * conv_elem_size(a.kind == CONV_ROWCOL ? static_cast<int>(CONV_INT) : a.kind);
    if (zo_MemoryAllocator_Alloc_Untyped(zo_MemoryAllocator_DefaultHeap, bytes, slot) != 0) return nullptr;
    c.arr[k] = *slot;
    c.len[k] = size;
  }

  int rc = 0;
  if (m.long_run) {
    // The problem is marked as solving, and Ctrl-C gets its own handler, only for the duration of
    // the call. Afterwards any solve error is raised.
    SolveMark mark(p);
    setSigIntHandler();
    rc = m.nlcall ? zrnxapi::CallLib(m.nlcall, p->nlprob, c) : zrnxapi::CallLib(m.call, p->prob, c);
    resetSigIntHandler();
    problem_raise_solve_error(p);
  } else {
    rc = m.nlcall ? zrnxapi::CallLib(m.nlcall, p->nlprob, c) : zrnxapi::CallLib(m.call, p->prob, c);
  }
  // A Python error still pending after a call that returned 0 also counts as a failure.
  if (rc != 0 || PyErr_Occurred()) return setZrnxErrIfNull(self, nullptr);

  for (int k = 0; k < n; ++k) {
    const member_arg &a = m.args[k];
    if (a.role != ROLE_OUT || !c.given(k)) continue;
    // Outputs are copied back only into the lists the caller gave, using the sizes worked out
    // before the call.
    if (conv_arr2obj(p, c.len[k], c.arr[k], c.v[k].o, a.kind) != 0) return nullptr;
  }
  return setZrnxErrIfNull(self, build_result(m, c));
}
