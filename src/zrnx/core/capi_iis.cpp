// C entry points of infeasibility analysis (IIS) and repair.  The searches
// are in highs/iis.cpp and highs/repair.cpp.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "core/capi.hpp"
#include "core/filenames.hpp"
#include "highs/iis.hpp"
#include "highs/repair.hpp"
#include "io/problemfiles.hpp"
#include "nl/nlstore.hpp"

using namespace zrnx;

namespace {

// Copies the whole vector, so out must have room for v.size() elements. A null out is skipped.
template <class T>
void copyVec(const std::vector<T> &v, T *out) {
  if (out) std::copy(v.begin(), v.end(), out);
}

void setStatus(int *status, int v) {
  if (status) *status = v;
}

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string csvField(const std::string &s) {
  // Fields without a comma, quote or line break are written unchanged. Otherwise the field is
  // wrapped in quotes and inner quotes are doubled: a,b becomes "a,b", and say "hi" becomes "say
  // ""hi""".
  if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

// Writes one line for each row-type member of the IIS, then one line for each bound. Each line
// gives the name, the type char, the dual or reduced cost, and the isolation flag.
void writeIisList(const Problem &p, const Iis &iis, const std::string &path) {
  std::ofstream f(path);
  if (!f) fail(kErrArgument, "Could not open the file '%s' for writing", path.c_str());
  const ProblemStore &s = p.store;
  f << "kind,name,type,dual,isolated\n";
  for (size_t k = 0; k < iis.rowind.size(); ++k) {
    const char t = iis.contype[k];
    // Type '1' or '2' is a set, 'X' a general constraint and 'W' a piecewise-linear constraint;
    // anything else is a row. The kind picks which name table supplies the name.
    const int kind = t == '1' || t == '2' ? kNamesSet : t == 'X' ? kNamesGen : t == 'W' ? kNamesPwl : kNamesRow;
    const char *what = kind == kNamesSet ? "set" : kind == kNamesGen ? "general" : kind == kNamesPwl ? "pwl" : "row";
    f << what << ',' << csvField(s.names(kind).get(iis.rowind[k])) << ',' << t << ',' << iis.duals[k] << ','
      << static_cast<int>(iis.isoRows[k]) << '\n';
  }
  for (size_t k = 0; k < iis.colind.size(); ++k)
    f << "bound," << csvField(s.names(kNamesCol).get(iis.colind[k])) << ',' << iis.bndtype[k] << ',' << iis.djs[k]
      << ',' << static_cast<int>(iis.isoCols[k]) << '\n';
  // The flush result is checked so that a failed write is reported rather than left silent.
  if (!f.flush()) fail(kErrGeneric, "Could not write the file '%s'", path.c_str());
}

// A null flags string has no flags.
bool hasFlag(const char *flags, char c) { return flags && std::strchr(flags, c) != nullptr; }

}  // namespace

// ---- infeasibility analysis --------------------------------------------------

ZRNX_EXPORT int ZRNXiisfirst(ZRNXprob prob, int mode, int *status) {
  return callProb(prob, [&](Problem &p) {
    // Nonlinear problems are refused before any search starts.
    failIfNonlinear(p, "ZRNXiisfirst");
    setStatus(status, iisFirst(p, mode));
  });
}

ZRNX_EXPORT int ZRNXiisnext(ZRNXprob prob, int *status) {
  return callProb(prob, [&](Problem &p) {
    failIfNonlinear(p, "ZRNXiisnext");
    setStatus(status, iisNext(p));
  });
}

ZRNX_EXPORT int ZRNXiisall(ZRNXprob prob) {
  return callProb(prob, [&](Problem &p) {
    failIfNonlinear(p, "ZRNXiisall");
    // The error message includes the number of IIS found before the search stopped. p.iis may be
    // null, in which case the count is 0.
    if (iisAll(p) == kIisStopped)
      fail(kErrGeneric, "ZRNXiisall: the search stopped (an interrupt, a solve that did not finish or the limit of "
                        "%d solves) after %zu IIS", kIisMaxSolves, p.iis ? p.iis->list.size() : size_t{0});
  });
}

ZRNX_EXPORT int ZRNXiisstatus(ZRNXprob prob, int *iiscount, int *nrows, int *ncols, double *suminfeas,
                              int *numinfeas) {
  return callProb(prob, [&](Problem &p) {
    // A null list means no IIS, so the count is 0. The per-IIS output arrays need one entry for
    // each counted IIS.
    const IisList *l = iisCurrent(p);
    const size_t n = l ? l->list.size() : 0;
    if (iiscount) *iiscount = static_cast<int>(n);
    for (size_t k = 0; k < n; ++k) {
      const Iis &iis = l->list[k];
      if (nrows) nrows[k] = static_cast<int>(iis.rowind.size());
      if (ncols) ncols[k] = static_cast<int>(iis.colind.size());
      if (suminfeas) suminfeas[k] = iis.suminfeas;
      if (numinfeas) numinfeas[k] = iis.numinfeas;
    }
  });
}

ZRNX_EXPORT int ZRNXiisisolations(ZRNXprob prob, int num) {
  return callProb(prob, [&](Problem &p) { iisIsolations(p, num); });
}

ZRNX_EXPORT int ZRNXiisclear(ZRNXprob prob) {
  // Drops every IIS found so far.
  return callProb(prob, [&](Problem &p) { p.iis.reset(); });
}

ZRNX_EXPORT int ZRNXgetiisdata(ZRNXprob prob, int num, int *nrows, int *ncols, int *rowind, int *colind,
                               char *contype, char *bndtype, double *duals, double *djs, char *isolationrows,
                               char *isolationcols) {
  return callProb(prob, [&](Problem &p) {
    // rowind, contype, duals and isolationrows need nrows entries. colind, bndtype, djs and
    // isolationcols need ncols entries. Each null array is skipped.
    const Iis &iis = iisGet(p, num);
    if (nrows) *nrows = static_cast<int>(iis.rowind.size());
    if (ncols) *ncols = static_cast<int>(iis.colind.size());
    copyVec(iis.rowind, rowind);
    copyVec(iis.colind, colind);
    copyVec(iis.contype, contype);
    copyVec(iis.bndtype, bndtype);
    copyVec(iis.duals, duals);
    copyVec(iis.djs, djs);
    for (size_t k = 0; isolationrows && k < iis.isoRows.size(); ++k) isolationrows[k] = iis.isoRows[k];
    for (size_t k = 0; isolationcols && k < iis.isoCols.size(); ++k) isolationcols[k] = iis.isoCols[k];
  });
}

ZRNX_EXPORT int ZRNXiiswrite(ZRNXprob prob, int num, const char *filename, int filetype, const char *flags) {
  return callProb(prob, [&](Problem &p) {
    const Iis &iis = iisGet(p, num);
    // Type 1 is a CSV list whose default extension is .csv. Type 0 writes the IIS as a problem
    // file.
    if (filetype == 1) {
      writeIisList(p, iis, nameForWriting(p, filename, ".csv"));
      return;
    }
    if (filetype != 0)
      fail(kErrArgument, "IIS file type %d is not valid: use 0 (a problem file) or 1 (a comma-separated list)",
           filetype);
    // iisStore builds a separate store holding only this IIS, and that store is what gets written.
    const ProblemStore sub = iisStore(p, num);
    bool lp = hasFlag(flags, 'l');
    // LP is chosen by the 'l' flag, or by a ".lp" extension when 'f' is absent. For example,
    // "iis.lp" with no flags gives LP, while "iis.lp" with "f" gives fixed-form MPS.
    if (!lp && !hasFlag(flags, 'f') && extension(filename ? filename : "") == ".lp") lp = true;
    const std::string f = nameForWriting(p, filename, lp ? ".lp" : ".mps");
    if (lp) io::writeLp(sub, f);
    else io::writeMps(sub, f, hasFlag(flags, 'f'));
  });
}

// ---- repair ------------------------------------------------------------------

ZRNX_EXPORT int ZRNXrepairinfeas(ZRNXprob prob, int *status, char penalty, char phase2, char flags,
                                 double lepref, double gepref, double lbpref, double ubpref, double delta) {
  return callProb(prob, [&](Problem &p) {
    failIfNonlinear(p, "ZRNXrepairinfeas");
    // A single preference per kind is spread over every row or column. The vectors, sized by the
    // row and column counts, stay alive for the whole repairInfeas call.
    const size_t m = static_cast<size_t>(p.store.nrows()), n = static_cast<size_t>(p.store.ncols());
    std::vector<double> le(m, lepref), ge(m, gepref), lb(n, lbpref), ub(n, ubpref);
    RepairRequest r;
    r.lepref = le.data();
    r.gepref = ge.data();
    r.lbpref = lb.data();
    r.ubpref = ub.data();
    r.penalty = penalty;
    r.phase2 = phase2;
    r.delta = delta;
    // The single flag char becomes a one-char string so parseRepairFlags can read it. It is parsed
    // into a scratch request, and only its verbose setting is kept.
    const char fl[2] = {flags, 0};
    RepairRequest check;
    parseRepairFlags(fl, check);
    // The call is refused whenever parsing leaves a penalty other than 's'.
    if (check.penalty != 's')
      fail(kErrArgument, "Repair flag '%c' is not valid here: give the penalty as its own argument", flags);
    r.verbose = check.verbose;
    setStatus(status, repairInfeas(p, r));
  });
}

namespace {

// Shared by both weighted entry points. The relax arrays are null for the plain weighted form.
int repairWeighted(ZRNXprob prob, const char *function, int *status, const double *lepref, const double *gepref,
                   const double *lbpref, const double *ubpref, const double *lerelax, const double *gerelax,
                   const double *lbrelax, const double *ubrelax, char phase2, double delta, const char *flags) {
  return callProb(prob, [&](Problem &p) {
    failIfNonlinear(p, function);
    RepairRequest r;
    r.lepref = lepref;
    r.gepref = gepref;
    r.lbpref = lbpref;
    r.ubpref = ubpref;
    r.lerelax = lerelax;
    r.gerelax = gerelax;
    r.lbrelax = lbrelax;
    r.ubrelax = ubrelax;
    r.phase2 = phase2;
    r.delta = delta;
    // Flags are parsed after the fields are set, so what they parse into r lands on top of those
    // fields.
    parseRepairFlags(flags, r);
    setStatus(status, repairInfeas(p, r));
  });
}

}  // namespace

ZRNX_EXPORT int ZRNXrepairweightedinfeas(ZRNXprob prob, int *status, const double *lepref, const double *gepref,
                                         const double *lbpref, const double *ubpref, char phase2, double delta,
                                         const char *flags) {
  // Passes null relax arrays.
  return repairWeighted(prob, "ZRNXrepairweightedinfeas", status, lepref, gepref, lbpref, ubpref, nullptr, nullptr,
                        nullptr, nullptr, phase2, delta, flags);
}

ZRNX_EXPORT int ZRNXrepairweightedinfeasbounds(ZRNXprob prob, int *status, const double *lepref,
                                               const double *gepref, const double *lbpref, const double *ubpref,
                                               const double *lerelax, const double *gerelax, const double *lbrelax,
                                               const double *ubrelax, char phase2, double delta, const char *flags) {
  // Passes every array through unchanged.
  return repairWeighted(prob, "ZRNXrepairweightedinfeasbounds", status, lepref, gepref, lbpref, ubpref, lerelax,
                        gerelax, lbrelax, ubrelax, phase2, delta, flags);
}
