// C entry points for controls and attributes, of problems, of single
// objectives and of nonlinear problems.
#include <cmath>
#include <limits>

#include "core/capi.hpp"

using namespace zrnx;

namespace {

// Gives the type word used in the wrong-type messages. The switch covers each CaType, so "?" is
// reached only for a value outside the enum.
const char *typeName(CaType t) {
  switch (t) {
    case CaType::Int: return "integer";
    case CaType::Int64: return "64-bit integer";
    case CaType::Dbl: return "double";
    case CaType::Str: return "string";
    case CaType::Ptr: return "pointer";
  }
  return "?";
}

const char *kindName(CaKind k) { return k == CaKind::Control ? "control" : "attribute"; }

// Solver handles see only the Solver list, while nonlinear handles see both the Nonlinear and the
// Inner lists.
bool inList(const CaDef &d, bool nonlinear) {
  return nonlinear ? (d.list == CaList::Nonlinear || d.list == CaList::Inner) : d.list == CaList::Solver;
}

// Resolves an id to its table row and rejects it in two steps. An id missing from the table, or
// not in the handle's list, is unknown. An id of the other kind, such as a control id passed to an
// attribute call, gets a message naming both kinds. Both failures use kErrUnknownId.
const CaDef &lookup(int id, CaKind kind, bool nonlinear) {
  const CaDef *d = findCa(id);
  if (!d || !inList(*d, nonlinear))
    fail(kErrUnknownId, "Unknown %s%s id %d", nonlinear ? "nonlinear " : "", kindName(kind), id);
  if (d->kind != kind)
    fail(kErrUnknownId, "Id %d (%s) is %s %s, not %s %s", id, d->name, d->kind == CaKind::Control ? "a" : "an",
         kindName(d->kind), kind == CaKind::Control ? "a" : "an", kindName(kind));
  return *d;
}

void wrongType(const CaDef &d, const char *wanted) {
  fail(kErrWrongType, "%s %d (%s) is of type %s, not %s", d.kind == CaKind::Control ? "Control" : "Attribute",
       d.id, d.name, typeName(d.type), wanted);
}

// Int64 rows pass too, so the 32-bit getters can read them and the 64-bit getters can read Int
// rows. Both kinds are read and written through the 64-bit field i.
const CaDef &intDef(int id, CaKind kind, bool nl) {
  const CaDef &d = lookup(id, kind, nl);
  if (d.type != CaType::Int && d.type != CaType::Int64) wrongType(d, "integer");
  return d;
}

const CaDef &dblDef(int id, CaKind kind, bool nl) {
  const CaDef &d = lookup(id, kind, nl);
  if (d.type != CaType::Dbl) wrongType(d, "double");
  return d;
}

const CaDef &strDef(int id, CaKind kind, bool nl) {
  const CaDef &d = lookup(id, kind, nl);
  if (d.type != CaType::Str) wrongType(d, "string");
  return d;
}

// Guards the 32-bit getters: a stored 3000000000 exceeds 2147483647 and fails with a hint to use
// the 64-bit call, instead of being truncated.
int narrow(const CaDef &d, int64_t v) {
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    fail(kErrWrongType, "The value %lld of %s does not fit a 32-bit integer: use the 64-bit call",
         static_cast<long long>(v), d.name);
  return static_cast<int>(v);
}

// The table stores lo and hi as doubles, so the integer is compared after conversion to double.
void checkIntValue(const CaDef &d, int64_t v) {
  double x = static_cast<double>(v);
  if (x < d.lo || x > d.hi)
    fail(kErrArgument, "The value %lld is outside the range %.17g to %.17g of control %s", static_cast<long long>(v),
         d.lo, d.hi, d.name);
}

// NaN is tested first because every comparison with NaN is false, so it would slip past the range
// test. The objective sense control must also be exactly 1 or -1, whatever its range allows.
void checkDblValue(const CaDef &d, double v) {
  if (std::isnan(v)) fail(kErrArgument, "The value of control %s is not a number", d.name);
  if (v < d.lo || v > d.hi) fail(kErrArgument, "The value %g is outside the range %g to %g of control %s", v, d.lo, d.hi, d.name);
  if (d.id == ca::kNlObjSense && v != 1.0 && v != -1.0)
    fail(kErrArgument, "The value %g of %s is not valid: use 1 (minimise) or -1 (maximise)", v, d.name);
}

void checkStrValue(const CaDef &d, const char *v) {
  if (!v) fail(kErrArgument, "The value of string control %s is null", d.name);
  // A string of exactly ZRNX_MAXSTRINGLENGTH bytes is accepted. With its terminator it fills the
  // ZRNX_MAXSTRINGLENGTH + 1 bytes that the unsized getters copy out.
  if (std::strlen(v) > ZRNX_MAXSTRINGLENGTH)
    fail(kErrArgument, "The value of string control %s is longer than %d bytes", d.name, ZRNX_MAXSTRINGLENGTH);
}

// Solver controls with an effect inside the store are kept in step here.
void afterSet(Problem &p, const CaDef &d) {
  // Integer sets, resets to default and copies of controls call this after writing, so the store's
  // uniqueNames flag follows the control value (nonzero means true).
  if (d.id == ca::kUniqueNames) p.store.uniqueNames = p.values[caIndex(&d)].i != 0;
}

// Shared by the 32-bit and 64-bit setters. The int argument is widened, so both setters go through
// the same range check and write the same 64-bit field.
void setInt(Problem &p, int id, int64_t v) {
  const CaDef &d = intDef(id, CaKind::Control, false);
  checkIntValue(d, v);
  p.values[caIndex(&d)].i = v;
  afterSet(p, d);
}

// Checks the objective index against the current objective count before checking the id. It then
// requires the exact type: unlike intDef, an Int64 row does not satisfy an Int request.
const ObjCtrlDef &objCtrl(Problem &p, int objidx, int id, CaType type) {
  int n = static_cast<int>(p.store.objectives.size());
  if (objidx < 0 || objidx >= n)
    fail(kErrArgument, "Objective index %d is out of range: the problem has %d objectives", objidx, n);
  const ObjCtrlDef *d = findObjCtrl(id);
  if (!d) fail(kErrUnknownId, "Unknown objective control id %d", id);
  if (d->type != type)
    fail(kErrWrongType, "Objective control %d (%s) is of type %s, not %s", id, d->name, typeName(d->type),
         typeName(type));
  return *d;
}

// solveidx counts solves, with one snapshot of attribute values per objective solved. Its range is
// therefore the size of objSolveValues, not the number of objectives in the problem.
const std::vector<CaValue> &solveSnapshot(Problem &p, int solveidx) {
  int n = static_cast<int>(p.objSolveValues.size());
  if (solveidx < 0 || solveidx >= n)
    fail(kErrArgument, "Solve index %d is out of range: %d objectives were solved", solveidx, n);
  return p.objSolveValues[static_cast<size_t>(solveidx)];
}

}  // namespace

// ---- solver controls ------------------------------------------------------

ZRNX_EXPORT int ZRNXgetintcontrol(ZRNXprob prob, int id, int *value) {
  // Reads the 64-bit field and narrows it, failing rather than truncating when the value needs the
  // 64-bit call.
  return callProb(prob, [&](Problem &p) {
    const CaDef &d = intDef(id, CaKind::Control, false);
    *need(value, "value") = narrow(d, p.values[caIndex(&d)].i);
  });
}

ZRNX_EXPORT int ZRNXgetintcontrol64(ZRNXprob prob, int id, int64_t *value) {
  return callProb(prob, [&](Problem &p) {
    const CaDef &d = intDef(id, CaKind::Control, false);
    *need(value, "value") = p.values[caIndex(&d)].i;
  });
}

ZRNX_EXPORT int ZRNXsetintcontrol(ZRNXprob prob, int id, int value) {
  return callProb(prob, [&](Problem &p) { setInt(p, id, value); });
}

ZRNX_EXPORT int ZRNXsetintcontrol64(ZRNXprob prob, int id, int64_t value) {
  return callProb(prob, [&](Problem &p) { setInt(p, id, value); });
}

ZRNX_EXPORT int ZRNXgetdblcontrol(ZRNXprob prob, int id, double *value) {
  return callProb(prob, [&](Problem &p) {
    const CaDef &d = dblDef(id, CaKind::Control, false);
    *need(value, "value") = p.values[caIndex(&d)].d;
  });
}

ZRNX_EXPORT int ZRNXsetdblcontrol(ZRNXprob prob, int id, double value) {
  return callProb(prob, [&](Problem &p) {
    const CaDef &d = dblDef(id, CaKind::Control, false);
    checkDblValue(d, value);
    p.values[caIndex(&d)].d = value;
  });
}

// This is the sized variant: the caller gives the buffer length in maxbytes. value and textbytes
// are passed to copyOut without being checked here.
ZRNX_EXPORT int ZRNXgetstringcontrol(ZRNXprob prob, int id, char *value, int maxbytes, int *textbytes) {
  return callProb(prob, [&](Problem &p) {
    const CaDef &d = strDef(id, CaKind::Control, false);
    copyOut(p.values[caIndex(&d)].s, value, maxbytes, textbytes);
  });
}

// This unsized variant assumes the caller's buffer holds ZRNX_MAXSTRINGLENGTH + 1 bytes, which is
// the longest value checkStrValue lets in plus its terminator.
ZRNX_EXPORT int ZRNXgetstrcontrol(ZRNXprob prob, int id, char *value) {
  return callProb(prob, [&](Problem &p) {
    const CaDef &d = strDef(id, CaKind::Control, false);
    copyOut(p.values[caIndex(&d)].s, need(value, "value"), ZRNX_MAXSTRINGLENGTH + 1, nullptr);
  });
}

ZRNX_EXPORT int ZRNXsetstrcontrol(ZRNXprob prob, int id, const char *value) {
  return callProb(prob, [&](Problem &p) {
    const CaDef &d = strDef(id, CaKind::Control, false);
    checkStrValue(d, value);
    // The value is copied into the stored std::string, so the caller's buffer need not outlive the
    // call.
    p.values[caIndex(&d)].s = value;
  });
}

// Uses lookup rather than a typed helper, so a control of any type, pointer controls included, can
// be reset. Only the kind and the list are checked.
ZRNX_EXPORT int ZRNXsetdefaultcontrol(ZRNXprob prob, int id) {
  return callProb(prob, [&](Problem &p) {
    const CaDef &d = lookup(id, CaKind::Control, false);
    p.values[caIndex(&d)] = caDefaults()[caIndex(&d)];
    afterSet(p, d);
  });
}

ZRNX_EXPORT int ZRNXsetdefaults(ZRNXprob prob) {
  return callProb(prob, [&](Problem &p) {
    std::vector<CaValue> defs = caDefaults();
    // Only Solver-list controls are reset; attributes and nonlinear controls keep their values.
    for (const CaDef &d : caTable())
      if (d.kind == CaKind::Control && d.list == CaList::Solver) {
        p.values[caIndex(&d)] = defs[caIndex(&d)];
        afterSet(p, d);
      }
  });
}

// dest is taken by callProb and src by checkProb. Only solver controls are copied, and afterSet
// runs on each one so that dest's store flag follows the copied value.
ZRNX_EXPORT int ZRNXcopycontrols(ZRNXprob dest, ZRNXprob src) {
  return callProb(dest, [&](Problem &p) {
    Problem &s = checkProb(src);
    for (const CaDef &d : caTable())
      if (d.kind == CaKind::Control && d.list == CaList::Solver) {
        p.values[caIndex(&d)] = s.values[caIndex(&d)];
        afterSet(p, d);
      }
  });
}

// Logs one info line for each solver control whose value differs from its default. Doubles are
// compared exactly and printed with %.17g, so the printed text reads back to the same double.
// Pointer controls are never logged.
ZRNX_EXPORT int ZRNXdumpcontrols(ZRNXprob prob) {
  return callProb(prob, [&](Problem &p) {
    std::vector<CaValue> defs = caDefaults();
    for (const CaDef &d : caTable()) {
      if (d.kind != CaKind::Control || d.list != CaList::Solver) continue;
      const CaValue &v = p.values[caIndex(&d)], &dv = defs[caIndex(&d)];
      switch (d.type) {
        case CaType::Int:
        case CaType::Int64:
          if (v.i != dv.i) p.log(kMsgInfo, strf("%s = %lld", d.name, static_cast<long long>(v.i)));
          break;
        case CaType::Dbl:
          if (v.d != dv.d) p.log(kMsgInfo, strf("%s = %.17g", d.name, v.d));
          break;
        case CaType::Str:
          if (v.s != dv.s) p.log(kMsgInfo, strf("%s = %s", d.name, v.s.c_str()));
          break;
        case CaType::Ptr: break;
      }
    }
    p.flushLog();
  });
}

// An unknown name, or the name of an attribute, yields id 0 and type 0. A known control reports
// its CaType value plus one, which keeps 0 free to mean "not found". Both outputs are optional.
ZRNX_EXPORT int ZRNXgetcontrolinfo(ZRNXprob prob, const char *name, int *id, int *type) {
  return callProb(prob, [&](Problem &) {
    const CaDef *d = findCaByName(need(name, "name"), CaList::Solver);
    if (d && d->kind != CaKind::Control) d = nullptr;
    if (id) *id = d ? d->id : 0;
    if (type) *type = d ? static_cast<int>(d->type) + 1 : 0;
  });
}

// Mirror of ZRNXgetcontrolinfo that keeps only attribute rows.
ZRNX_EXPORT int ZRNXgetattribinfo(ZRNXprob prob, const char *name, int *id, int *type) {
  return callProb(prob, [&](Problem &) {
    const CaDef *d = findCaByName(need(name, "name"), CaList::Solver);
    if (d && d->kind != CaKind::Attrib) d = nullptr;
    if (id) *id = d ? d->id : 0;
    if (type) *type = d ? static_cast<int>(d->type) + 1 : 0;
  });
}

// ---- solver attributes ----------------------------------------------------

ZRNX_EXPORT int ZRNXgetintattrib(ZRNXprob prob, int id, int *value) {
  // Attributes are read through p.attrib(d) rather than from p.values, then narrowed to 32 bits
  // like the integer controls.
  return callProb(prob, [&](Problem &p) {
    const CaDef &d = intDef(id, CaKind::Attrib, false);
    *need(value, "value") = narrow(d, p.attrib(d).i);
  });
}

ZRNX_EXPORT int ZRNXgetintattrib64(ZRNXprob prob, int id, int64_t *value) {
  return callProb(prob, [&](Problem &p) {
    const CaDef &d = intDef(id, CaKind::Attrib, false);
    *need(value, "value") = p.attrib(d).i;
  });
}

ZRNX_EXPORT int ZRNXgetdblattrib(ZRNXprob prob, int id, double *value) {
  return callProb(prob, [&](Problem &p) {
    const CaDef &d = dblDef(id, CaKind::Attrib, false);
    *need(value, "value") = p.attrib(d).d;
  });
}

ZRNX_EXPORT int ZRNXgetstringattrib(ZRNXprob prob, int id, char *value, int maxbytes, int *textbytes) {
  return callProb(prob, [&](Problem &p) {
    const CaDef &d = strDef(id, CaKind::Attrib, false);
    copyOut(p.attrib(d).s, value, maxbytes, textbytes);
  });
}

ZRNX_EXPORT int ZRNXgetstrattrib(ZRNXprob prob, int id, char *value) {
  return callProb(prob, [&](Problem &p) {
    const CaDef &d = strDef(id, CaKind::Attrib, false);
    copyOut(p.attrib(d).s, need(value, "value"), ZRNX_MAXSTRINGLENGTH + 1, nullptr);
  });
}

// ---- per-objective controls and attributes --------------------------------

ZRNX_EXPORT int ZRNXgetobjintcontrol(ZRNXprob prob, int objidx, int id, int *value) {
  // Whatever integer objective control id passes objCtrl, the value read is the objective's
  // priority field.
  return callProb(prob, [&](Problem &p) {
    objCtrl(p, objidx, id, CaType::Int);
    *need(value, "value") = p.store.objectives[static_cast<size_t>(objidx)].priority;
  });
}

ZRNX_EXPORT int ZRNXsetobjintcontrol(ZRNXprob prob, int objidx, int id, int value) {
  return callProb(prob, [&](Problem &p) {
    const ObjCtrlDef &d = objCtrl(p, objidx, id, CaType::Int);
    // The range comes from the objective control table, whose lo and hi are doubles, so the int
    // value is compared after promotion.
    if (value < d.lo || value > d.hi)
      fail(kErrArgument, "The value %d is outside the range %g to %g of objective control %s", value, d.lo, d.hi, d.name);
    p.store.objectives[static_cast<size_t>(objidx)].priority = value;
    // Both objective setters raise store.version after a change, while the solver control setters
    // do not.
    ++p.store.version;
  });
}

ZRNX_EXPORT int ZRNXgetobjdblcontrol(ZRNXprob prob, int objidx, int id, double *value) {
  return callProb(prob, [&](Problem &p) {
    objCtrl(p, objidx, id, CaType::Dbl);
    const Objective &o = p.store.objectives[static_cast<size_t>(objidx)];
    // Stays 0 for a Dbl id that matches none of the four cases.
    double v = 0;
    switch (id) {
      case ca::kObjWeight: v = o.weight; break;
      case ca::kObjAbsTol: v = o.abstol; break;
      case ca::kObjRelTol: v = o.reltol; break;
      case ca::kObjConstantCtrl: v = o.constant; break;
    }
    *need(value, "value") = v;
  });
}

ZRNX_EXPORT int ZRNXsetobjdblcontrol(ZRNXprob prob, int objidx, int id, double value) {
  return callProb(prob, [&](Problem &p) {
    const ObjCtrlDef &d = objCtrl(p, objidx, id, CaType::Dbl);
    // NaN is rejected here as in checkDblValue, but no sense check applies to objective controls.
    if (std::isnan(value) || value < d.lo || value > d.hi)
      fail(kErrArgument, "The value %g is not valid for objective control %s (range %g to %g)", value, d.name, d.lo, d.hi);
    Objective &o = p.store.objectives[static_cast<size_t>(objidx)];
    switch (id) {
      case ca::kObjWeight: o.weight = value; break;
      case ca::kObjAbsTol: o.abstol = value; break;
      case ca::kObjRelTol: o.reltol = value; break;
      case ca::kObjConstantCtrl: o.constant = value; break;
    }
    ++p.store.version;
  });
}

// Uses the solver attribute table, but reads from the snapshot of solve solveidx through the
// second argument of p.attrib.
ZRNX_EXPORT int ZRNXgetobjintattrib64(ZRNXprob prob, int solveidx, int id, int64_t *value) {
  return callProb(prob, [&](Problem &p) {
    const CaDef &d = intDef(id, CaKind::Attrib, false);
    *need(value, "value") = p.attrib(d, &solveSnapshot(p, solveidx)).i;
  });
}

ZRNX_EXPORT int ZRNXgetobjdblattrib(ZRNXprob prob, int solveidx, int id, double *value) {
  return callProb(prob, [&](Problem &p) {
    const CaDef &d = dblDef(id, CaKind::Attrib, false);
    *need(value, "value") = p.attrib(d, &solveSnapshot(p, solveidx)).d;
  });
}

// ---- nonlinear controls and attributes -------------------------------------

ZRNX_EXPORT int ZRNLgetintcontrol(ZRNLprob nlprob, int id, int *value) {
  // With nonlinear set to true, ids from both the Nonlinear and the Inner lists are accepted, and
  // solver control ids are unknown here.
  return callNl(nlprob, [&](NlProblem &nl) {
    const CaDef &d = intDef(id, CaKind::Control, true);
    *need(value, "value") = narrow(d, nl.values[caIndex(&d)].i);
  });
}

ZRNX_EXPORT int ZRNLsetintcontrol(ZRNLprob nlprob, int id, int value) {
  return callNl(nlprob, [&](NlProblem &nl) {
    const CaDef &d = intDef(id, CaKind::Control, true);
    // Nonlinear setters do not call afterSet, so no store flag is touched.
    checkIntValue(d, value);
    nl.values[caIndex(&d)].i = value;
  });
}

ZRNX_EXPORT int ZRNLgetdblcontrol(ZRNLprob nlprob, int id, double *value) {
  return callNl(nlprob, [&](NlProblem &nl) {
    const CaDef &d = dblDef(id, CaKind::Control, true);
    *need(value, "value") = nl.values[caIndex(&d)].d;
  });
}

ZRNX_EXPORT int ZRNLsetdblcontrol(ZRNLprob nlprob, int id, double value) {
  return callNl(nlprob, [&](NlProblem &nl) {
    const CaDef &d = dblDef(id, CaKind::Control, true);
    checkDblValue(d, value);
    nl.values[caIndex(&d)].d = value;
  });
}

ZRNX_EXPORT int ZRNLgetstrcontrol(ZRNLprob nlprob, int id, char *value) {
  return callNl(nlprob, [&](NlProblem &nl) {
    const CaDef &d = strDef(id, CaKind::Control, true);
    copyOut(nl.values[caIndex(&d)].s, need(value, "value"), ZRNX_MAXSTRINGLENGTH + 1, nullptr);
  });
}

ZRNX_EXPORT int ZRNLsetstrcontrol(ZRNLprob nlprob, int id, const char *value) {
  return callNl(nlprob, [&](NlProblem &nl) {
    const CaDef &d = strDef(id, CaKind::Control, true);
    checkStrValue(d, value);
    nl.values[caIndex(&d)].s = value;
  });
}

ZRNX_EXPORT int ZRNLgetintattrib(ZRNLprob nlprob, int id, int *value) {
  return callNl(nlprob, [&](NlProblem &nl) {
    const CaDef &d = intDef(id, CaKind::Attrib, true);
    *need(value, "value") = narrow(d, nl.attrib(d).i);
  });
}

ZRNX_EXPORT int ZRNLgetdblattrib(ZRNLprob nlprob, int id, double *value) {
  return callNl(nlprob, [&](NlProblem &nl) {
    const CaDef &d = dblDef(id, CaKind::Attrib, true);
    *need(value, "value") = nl.attrib(d).d;
  });
}

ZRNX_EXPORT int ZRNLgetstrattrib(ZRNLprob nlprob, int id, char *value) {
  return callNl(nlprob, [&](NlProblem &nl) {
    const CaDef &d = strDef(id, CaKind::Attrib, true);
    copyOut(nl.attrib(d).s, need(value, "value"), ZRNX_MAXSTRINGLENGTH + 1, nullptr);
  });
}

// There is no typed helper for pointers, so the type test is done inline after lookup.
ZRNX_EXPORT int ZRNLgetptrattrib(ZRNLprob nlprob, int id, void **value) {
  return callNl(nlprob, [&](NlProblem &nl) {
    const CaDef &d = lookup(id, CaKind::Attrib, true);
    if (d.type != CaType::Ptr) wrongType(d, "pointer");
    *need(value, "value") = nl.attrib(d).p;
  });
}

// Copies every control row that is not in the Solver list, so Nonlinear and Inner controls alike,
// without running the value checks again.
ZRNX_EXPORT int ZRNLcopycontrols(ZRNLprob dest, ZRNLprob src) {
  return callNl(dest, [&](NlProblem &nl) {
    NlProblem &s = checkNlProb(src);
    for (const CaDef &d : caTable())
      if (d.kind == CaKind::Control && d.list != CaList::Solver) nl.values[caIndex(&d)] = s.values[caIndex(&d)];
  });
}
