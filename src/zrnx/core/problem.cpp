/*
 * Implements the C handle objects for linear and nonlinear problems and the checks shared by entry
 * points. Controls and attributes live in a vector of CaValue laid out like caTable(), filled from
 * its defaults and addressed through findCa and caIndex. attrib computes size and name attributes
 * from the store on each call and reads every other id from that vector or from a caller's
 * snapshot. checkProb and checkNlProb consult the handle registry before dereferencing a handle.
 * Log lines go to the handle's own message callbacks first, then to the global handlers, and each
 * handle keeps its last error under its own mutex.
 */
#include "core/problem.hpp"

#include <algorithm>

#include "core/env.hpp"
#include "core/error.hpp"
#include "nl/nlcallbacks.hpp"

namespace zrnx {

// Each table entry gets its int and double defaults, plus its string default when sdef is
// non-null; otherwise the string stays empty.
std::vector<CaValue> caDefaults() {
  const auto &t = caTable();
  std::vector<CaValue> v(t.size());
  for (size_t k = 0; k < t.size(); ++k) {
    const CaDef &d = t[k];
    v[k].i = d.idef;
    v[k].d = d.ddef;
    if (d.sdef) v[k].s = d.sdef;
  }
  return v;
}

namespace {

const CaValue &slot(const std::vector<CaValue> &v, int id) {
  const CaDef *d = findCa(id);
  // An id missing from the table fails with kErrInternal rather than kErrArgument.
  if (!d) fail(kErrInternal, "Internal error: id %d is not in the table", id);
  return v[caIndex(d)];
}

CaValue intValue(int64_t i) {
  CaValue v;
  v.i = i;
  return v;
}

CaValue dblValue(double d) {
  CaValue v;
  v.d = d;
  return v;
}

}  // namespace

Problem &checkProb(ZRNXprob p) {
  if (!p) fail(kErrHandle, "The problem handle is null");
  // fail does not return, so no case falls through. The handle is dereferenced only after the
  // registry reports a live handle of the right kind.
  switch (handleKind(p)) {
    case HandleKind::Problem: break;
    case HandleKind::NlProblem: fail(kErrHandle, "A nonlinear problem handle was given where a problem handle is expected");
    case HandleKind::None: fail(kErrHandle, "The problem handle does not refer to a live problem");
  }
  return *p;
}

NlProblem &checkNlProb(ZRNLprob p) {
  if (!p) fail(kErrHandle, "The nonlinear problem handle is null");
  switch (handleKind(p)) {
    case HandleKind::NlProblem: break;
    case HandleKind::Problem: fail(kErrHandle, "A problem handle was given where a nonlinear problem handle is expected");
    case HandleKind::None: fail(kErrHandle, "The nonlinear problem handle does not refer to a live nonlinear problem");
  }
  return *p;
}

}  // namespace zrnx

using namespace zrnx;

// ---------------------------------------------------------------------------
// zrnx_problem

zrnx_problem::zrnx_problem() : values(caDefaults()) {}

zrnx_problem::~zrnx_problem() { magic = 0; }

int64_t zrnx_problem::intControl(int id) const { return slot(values, id).i; }
double zrnx_problem::dblControl(int id) const { return slot(values, id).d; }
const std::string &zrnx_problem::strControl(int id) const { return slot(values, id).s; }

// Attributes share the value vector with controls, so these setters write the slot that attrib's
// default case reads later.
void zrnx_problem::setIntAttrib(int id, int64_t v) { const_cast<CaValue &>(slot(values, id)).i = v; }
void zrnx_problem::setDblAttrib(int id, double v) { const_cast<CaValue &>(slot(values, id)).d = v; }

void zrnx_problem::resetResults() {
  const auto &t = caTable();
  // Only attributes on the solver list go back to their defaults. Controls and all other
  // attributes keep their values, and the per-objective solve values are cleared.
  std::vector<CaValue> defs = caDefaults();
  for (size_t k = 0; k < t.size(); ++k)
    if (t[k].kind == CaKind::Attrib && t[k].list == CaList::Solver) values[k] = defs[k];
  objSolveValues.clear();
}

CaValue zrnx_problem::attrib(const CaDef &def, const std::vector<CaValue> *snapshot) const {
  const ProblemStore &s = store;
  // The ids listed here are computed from the store on every call, so they follow edits without
  // being stored. Every other id is read from the vector.
  switch (def.id) {
    case ca::kRows:
    case ca::kOriginalRows: return intValue(s.nrows());
    case ca::kCols:
    case ca::kOriginalCols: return intValue(s.ncols());
    case ca::kSpareRows: return intValue(0);
    case ca::kSets:
    case ca::kOriginalSets: return intValue(s.nsets());
    case ca::kMipEntities:
    case ca::kOriginalMipEntities: return intValue(s.nentities());
    case ca::kGenCons: return intValue(static_cast<int64_t>(s.gencons.size()));
    case ca::kPwlCons: return intValue(static_cast<int64_t>(s.pwls.size()));
    case ca::kNameLength: return intValue(s.nameUnits());
    case ca::kObjQElems: return intValue(static_cast<int64_t>(s.qobj.size()));
    // The byte count includes one for a terminating null.
    case ca::kProbNameBytes: return intValue(static_cast<int64_t>(s.probname.size()) + 1);
    case ca::kObjectives: return intValue(static_cast<int64_t>(s.objectives.size()));
    case ca::kElems: return intValue(s.nelems());
    case ca::kIndicators: return intValue(s.nindicators());
    case ca::kQRows: return intValue(static_cast<int64_t>(s.qrows.size()));
    case ca::kQRowElems: return intValue(s.nqrowelems());
    case ca::kSetMembers: return intValue(s.nsetmembers());
    case ca::kIntegerCols:
      return intValue(std::count_if(s.coltype.begin(), s.coltype.end(), [](char c) { return c == 'I' || c == 'B'; }));
    case ca::kBinaryCols: return intValue(std::count(s.coltype.begin(), s.coltype.end(), 'B'));
    case ca::kSemiContCols:
      return intValue(std::count_if(s.coltype.begin(), s.coltype.end(), [](char c) { return c == 'S' || c == 'R'; }));
    // The constant comes from the first objective only.
    case ca::kObjConstant: return dblValue(s.objectives[0].constant);
    case ca::kObjSense: return dblValue(static_cast<double>(s.sense));
    case ca::kProbName: {
      CaValue v;
      v.s = s.probname;
      return v;
    }
    case ca::kVersion: {
      CaValue v;
      v.s = "42.0.0";
      return v;
    }
    // A snapshot, when given, supplies every value not computed above instead of the live vector.
    default: return (snapshot ? *snapshot : values)[caIndex(&def)];
  }
}

void zrnx_problem::checkNotInCallback() const {
  // A callbackDepth above zero means one of this problem's callbacks is running.
  if (callbackDepth.load() > 0) fail(kErrGeneric, "A problem cannot be solved from inside one of its own callbacks");
}

void zrnx_problem::log(int msgtype, const std::string &text, int msgcode) {
  // A nonzero msgcode whose messageStatus entry is 0 is withheld from both the problem's callbacks
  // and the global handlers. Codes without an entry always pass.
  if (msgcode != 0) {
    auto it = messageStatus.find(msgcode);
    if (it != messageStatus.end() && it->second == 0) return;
  }
  fireCallbacks<ZRNXmessagecb>(callbacks, kCb_message, [&](ZRNXmessagecb f, void *d) {
    f(this, d, text.c_str(), static_cast<int>(text.size()), msgtype);
  });
  // Global handlers treat int2 <= 0 as a flush request, so a code of 0 or below is sent as 1 to
  // keep the line a line.
  callGlobalHandlers(this, text.c_str(), msgtype, msgcode > 0 ? msgcode : 1);
}

void zrnx_problem::flushLog() {
  // An empty text with length 0 and type 0, and int2 0 for the global handlers, signals a flush to
  // both kinds of listener.
  fireCallbacks<ZRNXmessagecb>(callbacks, kCb_message, [&](ZRNXmessagecb f, void *d) { f(this, d, "", 0, 0); });
  callGlobalHandlers(this, "", 0, 0);
}

void zrnx_problem::setError(int code, const std::string &text) {
  std::lock_guard lk(mutex_);
  errCode_ = code;
  errText_ = text;
}

std::string zrnx_problem::lastError() const {
  std::lock_guard lk(mutex_);
  return errText_;
}

int zrnx_problem::lastErrorCode() const {
  std::lock_guard lk(mutex_);
  return errCode_;
}

void zrnx_problem::clearError() {
  std::lock_guard lk(mutex_);
  errCode_ = 0;
  errText_.clear();
}

// ---------------------------------------------------------------------------
// zrnl_problem

zrnl_problem::zrnl_problem() : values(caDefaults()) {
  // A new nonlinear problem starts with kNlEqualsCol at -1 instead of its table default.
  const_cast<CaValue &>(slot(values, ca::kNlEqualsCol)).i = -1;
}

CaValue zrnl_problem::attrib(const CaDef &def) const {
  switch (def.id) {
    // Row and column counts come from the attached linear problem, or 0 when none is attached.
    case ca::kNlRows: return intValue(prob ? prob->store.nrows() : 0);
    case ca::kNlCols: return intValue(prob ? prob->store.ncols() : 0);
    case ca::kNlCoefs: return intValue(store.ncoefs());
    case ca::kNlProb: {
      CaValue v;
      v.p = prob;
      return v;
    }
    default: return values[caIndex(&def)];
  }
}

void zrnl_problem::log(int msgtype, const std::string &text) {
  fireCallbacks<ZRNLmessagecb>(callbacks, nl::kNlCb_message, [&](ZRNLmessagecb f, void *d) {
    f(this, d, text.c_str(), static_cast<int>(text.size()), msgtype);
  });
  // Nonlinear lines are never filtered by message code and always reach the global handlers as
  // lines (int2 1).
  callGlobalHandlers(this, text.c_str(), msgtype, 1);
}

void zrnl_problem::setError(int code, const std::string &text) {
  std::lock_guard lk(mutex_);
  errCode_ = code;
  errText_ = text;
}

void zrnl_problem::getError(int &code, std::string &text) const {
  std::lock_guard lk(mutex_);
  code = errCode_;
  text = errText_;
}

void zrnl_problem::clearError() {
  std::lock_guard lk(mutex_);
  errCode_ = 0;
  errText_.clear();
}
