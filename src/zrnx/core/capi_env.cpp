// C entry points of the global environment, problem creation and messages.
#include <cctype>
#include <memory>
#include <new>

#include "core/capi.hpp"

namespace zrnx {

// Must only be called inside a catch handler, because describeCurrent rethrows the exception being
// handled. The message goes to the problem if there is one, else to the nonlinear problem, else to
// the global error. The returned code is the one that was stored.
int reportCurrent(Problem *p, NlProblem *nl) {
  std::string msg;
  const int code = describeCurrent(msg);
  if (p)
    p->setError(code, msg);
  else if (nl)
    nl->setError(code, msg);
  else
    setGlobalError(code, msg);
  return code;
}

int describeCurrent(std::string &msg) {
  int code = kErrInternal;
  // Rethrowing the active exception lets the handlers below sort it by type. Outside a catch block
  // this would call std::terminate.
  try {
    throw;
  } catch (const Error &e) {
    code = e.code();
    msg = e.what();
  } catch (const std::bad_alloc &) {
    code = kErrMemory;
    msg = "Out of memory";
  } catch (const std::exception &e) {
    msg = std::string("Internal error: ") + e.what();
  } catch (...) {
    msg = "Internal error: unknown exception";
  }
  return code;
}

}  // namespace zrnx

using namespace zrnx;

namespace {

// ZRNXgetversion copies this into the caller's buffer with a 32-byte limit.
constexpr const char *kVersion = "42.0.0";
// ZRNXgetbanner copies this with a 512-byte limit.
constexpr const char *kBanner =
    "zarnex solver library 42.0.0: linear, mixed-integer and quadratic problems, "
    "solved with the HiGHS engine";

}  // namespace

// ---- lists --------------------------------------------------------------

ZRNX_EXPORT int ZRNXgetcalist_c(const ZRNXcaentry **list) {
  // need yields the checked pointer, so the list address is stored through it in one expression.
  return callEnv([&] { *need(list, "list") = caListSolver(); });
}

ZRNX_EXPORT int ZRNXgetcalist_d(const ZRNXcaentry **list) {
  return callEnv([&] { *need(list, "list") = caListSolverById(); });
}

ZRNX_EXPORT int ZRNLgetcalist(const ZRNXcaentry **list) {
  return callEnv([&] { *need(list, "list") = caListNonlinear(); });
}

ZRNX_EXPORT int ZRNLgetKTRcalist(const ZRNXcaentry **list) {
  return callEnv([&] { *need(list, "list") = caListInner(); });
}

// The nonlinear list is searched before the inner list, so a name found in both resolves to the
// nonlinear entry. id and flags are optional outputs.
ZRNX_EXPORT int ZRNLcontrolcode(const char *name, int *id, int *flags) {
  return callEnv([&] {
    need(name, "name");
    const CaDef *d = findCaByName(name, CaList::Nonlinear);
    if (!d) d = findCaByName(name, CaList::Inner);
    if (!d) fail(kErrUnknownId, "Unknown nonlinear control or attribute '%s'", name);
    if (id) *id = d->id;
    if (flags) *flags = caNonlinearFlags(*d);
  });
}

ZRNX_EXPORT int ZRNXgetcadoc(int id, ZRNXcadoc *doc) {
  return callEnv([&] {
    need(doc, "doc");
    // Object controls are tried before the general table, so an id present in both documents the
    // object control. The fourth field is 2 for object controls, 1 for controls and 0 for
    // attributes. An object control fills both the integer and double defaults from def and has no
    // string default.
    if (const ObjCtrlDef *o = findObjCtrl(id)) {
      *doc = {o->name, o->id, static_cast<int>(o->type) + 1, 2, static_cast<long long>(o->def), o->def, nullptr,
              o->lo, o->hi, o->meaning};
      return;
    }
    const CaDef *d = findCa(id);
    if (!d) fail(kErrUnknownId, "Unknown control or attribute id %d", id);
    *doc = {d->name, d->id, static_cast<int>(d->type) + 1, d->kind == CaKind::Control ? 1 : 0,
            static_cast<long long>(d->idef), d->ddef, d->sdef, d->lo, d->hi, d->meaning};
  });
}

// ---- starts ---------------------------------------------------------------

ZRNX_EXPORT int ZRNXinit(const char * /*path: no configuration is read*/) {
  // The path argument is ignored.
  return callEnv([] { envStart(); });
}

ZRNX_EXPORT int ZRNXfree(void) {
  return callEnv([] { envStop(); });
}

ZRNX_EXPORT int ZRNLinit(void) {
  return callEnv([] { nlStart(); });
}

ZRNX_EXPORT int ZRNLfree(void) {
  return callEnv([] { nlStop(); });
}

// Always copies an empty message, because there is no start failure to report.
ZRNX_EXPORT int ZRNXgetlicerrmsg(char *text, int maxbytes) {
  // Starting the library cannot fail for a reason worth reporting here.
  return callEnv([&] { copyOut("", need(text, "text"), maxbytes, nullptr); });
}

// ---- global environment ---------------------------------------------------

ZRNX_EXPORT int ZRNX_ge_addcbmsghandler(ZRNXmsghandler handler, void *userdata, int priority) {
  return callEnv([&] { addGlobalHandler(handler, userdata, priority); });
}

ZRNX_EXPORT int ZRNX_ge_removecbmsghandler(ZRNXmsghandler handler, void *userdata) {
  return callEnv([&] { removeGlobalHandlers(handler, userdata); });
}

// This bypasses callEnv and always returns 0. code and text are both optional.
ZRNX_EXPORT int ZRNX_ge_getlasterror(int *code, char *text, int maxbytes, int *textbytes) {
  int c = 0;
  std::string t;
  getGlobalError(c, t);
  if (code) *code = c;
  copyOut(t, text, maxbytes, textbytes);
  return 0;
}

ZRNX_EXPORT int ZRNX_ge_setarchconsistency(int consistent) {
  // Any nonzero value is stored as 1.
  return callEnv([&] { archConsistent() = consistent ? 1 : 0; });
}

ZRNX_EXPORT int ZRNX_ge_getcomputeallowed(int *allowed) {
  return callEnv([&] { *need(allowed, "allowed") = computeAllowed(); });
}

ZRNX_EXPORT int ZRNX_ge_setcomputeallowed(int allowed) {
  return callEnv([&] {
    // Only -1, 0 and 1 are accepted; for example 2 is refused with kErrArgument.
    if (allowed < -1 || allowed > 1)
      fail(kErrArgument, "Compute permission %d is not valid: use 1 (always), 0 (never) or -1 (default)", allowed);
    computeAllowed() = allowed;
  });
}

ZRNX_EXPORT int ZRNXgetversion(char *version) {
  return callEnv([&] { copyOut(kVersion, need(version, "version"), 32, nullptr); });
}

// There are no checks here; each null pointer is simply skipped and the call returns 0.
ZRNX_EXPORT int ZRNXgetversionnumbers(int *major, int *minor, int *build) {
  if (major) *major = ZRNX_VERSION_MAJOR;
  if (minor) *minor = ZRNX_VERSION_MINOR;
  if (build) *build = ZRNX_VERSION_BUILD;
  return 0;
}

ZRNX_EXPORT int ZRNXgetbanner(char *banner) {
  return callEnv([&] { copyOut(kBanner, need(banner, "banner"), 512, nullptr); });
}

ZRNX_EXPORT int ZRNXgetcheckedmode(int *checked) {
  return callEnv([&] { *need(checked, "checked") = checkedMode(); });
}

ZRNX_EXPORT int ZRNXsetcheckedmode(int checked) {
  return callEnv([&] { checkedMode() = checked ? 1 : 0; });
}

ZRNX_EXPORT int ZRNXfeaturequery(const char *feature, int *status) {
  return callEnv([&] {
    need(feature, "feature");
    need(status, "status");
    std::string f(feature);
    // Upper-casing makes the match case-insensitive, so "miqp" becomes "MIQP" and reports 1.
    for (char &c : f) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // What this build can do; anything else is reported as unavailable.
    static const char *const kAvailable[] = {"LP", "MIP", "QP", "MIQP", "MULTIOBJECTIVE"};
    *status = 0;
    // status was set to 0 first, so any name not in the list reports 0.
    for (const char *a : kAvailable)
      if (f == a) *status = 1;
  });
}

ZRNX_EXPORT int ZRNXgetobjecttypename(const void *object, const char **name) {
  return callEnv([&] {
    need(name, "name");
    // A null object is refused before handleKind is asked about it.
    if (!object) fail(kErrHandle, "The object is null");
    switch (handleKind(object)) {
      case HandleKind::Problem: *name = "ZRNXprob"; break;
      case HandleKind::NlProblem: *name = "ZRNLprob"; break;
      case HandleKind::None: fail(kErrHandle, "The object is not a live object of this library");
    }
  });
}

// ---- problems -----------------------------------------------------------

ZRNX_EXPORT int ZRNXcreateprob(ZRNXprob *prob) {
  return callEnv([&] {
    // *prob is cleared before any check, so a failed call leaves the caller holding null.
    need(prob, "prob");
    *prob = nullptr;
    if (!envStarted()) fail(kErrNotStarted, "The library is not started: call ZRNXinit before creating a problem");
    // The unique_ptr frees the new problem if registerHandle throws. Ownership is released to the
    // caller only after registration succeeds.
    auto p = std::make_unique<zrnx_problem>();
    registerHandle(p.get(), HandleKind::Problem);
    *prob = p.release();
  });
}

ZRNX_EXPORT int ZRNXdestroyprob(ZRNXprob prob) {
  return callEnv([&] {
    Problem &p = checkProb(prob);
    unregisterHandle(&p);
    // Clears the nonlinear problem's back-pointer so it does not keep the address of the problem
    // being freed.
    if (p.nl) p.nl->prob = nullptr;  // the nonlinear problem outlives it only as an empty shell
    delete &p;
  });
}

// This does not use callProb, because the text must still be written when the handle itself is
// refused.
ZRNX_EXPORT int ZRNXgetlasterror(ZRNXprob prob, char *text) {
  try {
    Problem &p = checkProb(prob);
    copyOut(p.lastError(), text, ZRNX_MAXMESSAGELENGTH, nullptr);
    return 0;
  } catch (...) {
    // On failure, reportCurrent records the reason as the global error. That reason is then read
    // back and copied into text, so the caller learns why the handle was rejected.
    int code = reportCurrent(nullptr, nullptr);
    int c;
    std::string t;
    getGlobalError(c, t);
    copyOut(t, text, ZRNX_MAXMESSAGELENGTH, nullptr);
    return code;
  }
}

ZRNX_EXPORT int ZRNLcreateprob(ZRNLprob *nlprob, ZRNXprob *prob) {
  return callEnv([&] {
    need(nlprob, "nlprob");
    *nlprob = nullptr;
    need(prob, "prob");
    // *prob must name a live problem, which checkProb verifies.
    Problem &p = checkProb(*prob);
    if (!nlStarted()) fail(kErrNotStarted, "The nonlinear component is not started: call ZRNLinit first");
    // A problem may have at most one nonlinear problem attached.
    if (p.nl) fail(kErrArgument, "The problem already has a nonlinear problem");
    auto nl = std::make_unique<zrnl_problem>();
    nl->prob = &p;
    registerHandle(nl.get(), HandleKind::NlProblem);
    // The two objects are linked both ways. Each destroy call clears the other side's pointer.
    p.nl = nl.get();
    *nlprob = nl.release();
  });
}

ZRNX_EXPORT int ZRNLdestroyprob(ZRNLprob nlprob) {
  return callEnv([&] {
    NlProblem &nl = checkNlProb(nlprob);
    unregisterHandle(&nl);
    if (nl.prob) nl.prob->nl = nullptr;
    // magic is cleared before the memory is released.
    nl.magic = 0;
    delete &nl;
  });
}

// Follows the same pattern as ZRNXgetlasterror. If the handle is refused, the global error
// describing why is returned in code and text.
ZRNX_EXPORT int ZRNLgetlasterror(ZRNLprob nlprob, int *code, char *text, int maxbytes, int *textbytes) {
  try {
    NlProblem &nl = checkNlProb(nlprob);
    int c;
    std::string t;
    nl.getError(c, t);
    if (code) *code = c;
    copyOut(t, text, maxbytes, textbytes);
    return 0;
  } catch (...) {
    int rc = reportCurrent(nullptr, nullptr);
    int c;
    std::string t;
    getGlobalError(c, t);
    if (code) *code = c;
    copyOut(t, text, maxbytes, textbytes);
    return rc;
  }
}

// ---- per-problem messages -------------------------------------------------

ZRNX_EXPORT int ZRNXgetmessagestatus(ZRNXprob prob, int msgcode, int *status) {
  return callProb(prob, [&](Problem &p) {
    auto it = p.messageStatus.find(msgcode);
    *need(status, "status") = it == p.messageStatus.end() ? 1 : it->second;
  });
}

ZRNX_EXPORT int ZRNXsetmessagestatus(ZRNXprob prob, int msgcode, int status) {
  return callProb(prob, [&](Problem &p) {
    if (msgcode <= 0) fail(kErrArgument, "Message code %d is not valid: codes are positive", msgcode);
    // Codes must be positive. Any nonzero status is stored as 1.
    p.messageStatus[msgcode] = status ? 1 : 0;
  });
}
