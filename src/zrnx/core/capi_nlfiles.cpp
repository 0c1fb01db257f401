// C entry points that keep a problem's nonlinear part with its files: the
// save file and its nonlinear companion, and the solution file.
//
// A nonlinear save is two files: the library's save file (model, names,
// controls, solution, basis; io/solfiles.cpp) and, beside it under the same
// name with ".nl" appended, the nonlinear problem file (nl/nlfile.hpp) with
// the formulas, variable records and row statuses.  The companion repeats
// the model, which lets a restore check that the two belong together.
#include <algorithm>
#include <cstdio>

#include "core/capi.hpp"
#include "core/filenames.hpp"
#include "io/solfiles.hpp"
#include "nl/nlfile.hpp"
#include "nl/nlstore.hpp"

using namespace zrnx;

namespace {

std::string companion(const std::string &savefile) { return savefile + ".nl"; }

template <class F>
int callNlAttached(ZRNLprob h, F &&f) {
  return callNl(h, [&](NlProblem &nl) {
    nl.store.attach(nl.prob);
    f(nl, *nl.prob, nl.store);
  });
}

// Whether two stores hold the same columns, rows and matrix (the parts a
// companion must share with its save file).
bool sameModel(const ProblemStore &a, const ProblemStore &b) {
  return a.ncols() == b.ncols() && a.nrows() == b.nrows() && a.coltype == b.coltype && a.lb == b.lb &&
         a.ub == b.ub && a.rowtype == b.rowtype && a.rhs == b.rhs && a.range == b.range &&
         std::equal(a.rows.begin(), a.rows.end(), b.rows.begin(), b.rows.end(),
                    [](const std::vector<MatEntry> &x, const std::vector<MatEntry> &y) {
                      return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const MatEntry &u, const MatEntry &v) {
                        return u.col == v.col && u.val == v.val;
                      });
                    });
}

void saveWithNonlinear(Problem &p, const NlStore &s, const std::string &path) {
  io::saveProblem(p, path);
  const std::string nlpath = companion(path);
  if (s.data() == NlData{}) {
    // Nothing nonlinear: no companion, and none left over from an older save.
    std::remove(nlpath.c_str());
    return;
  }
  nl::writeNlFile(p.store, s.data(), nlpath);
}

CaValue &slot(NlProblem &nl, int id) { return nl.values[caIndex(findCa(id))]; }

}  // namespace

ZRNX_EXPORT int ZRNLsave(ZRNLprob nlprob) {
  return callNlAttached(nlprob, [&](NlProblem &, Problem &p, NlStore &s) {
    saveWithNonlinear(p, s, nameForWriting(p, nullptr, ".svf"));
  });
}

ZRNX_EXPORT int ZRNLsaveas(ZRNLprob nlprob, const char *filename) {
  return callNlAttached(nlprob, [&](NlProblem &, Problem &p, NlStore &s) {
    if (!filename || !*filename) fail(kErrArgument, "The file name is empty");
    saveWithNonlinear(p, s, nameForWriting(p, filename, ".svf"));
  });
}

ZRNX_EXPORT int ZRNLrestore(ZRNLprob nlprob, const char *probname, const char * /*flags*/) {
  return callNlAttached(nlprob, [&](NlProblem &nl, Problem &p, NlStore &s) {
    const std::string f = nameForRestoring(probname);
    const std::string nlpath = companion(f);
    const bool withNl = exists(nlpath);
    NlData d;
    if (withNl) {
      // Everything is read and checked before the problem changes.
      ProblemStore fromNl;
      nl::readNlFile(nlpath, fromNl, d, s.nuserfuncs());
      zrnx_problem check;
      io::restoreProblem(check, f);
      if (!sameModel(check.store, fromNl))
        fail(kErrGeneric,
             "The nonlinear part '%s' does not belong to the save file '%s': their models differ (save the problem "
             "again, or remove the nonlinear part to restore the save file alone)",
             nlpath.c_str(), f.c_str());
    }
    io::restoreProblem(p, f);  // the nonlinear store empties itself here
    if (withNl) s.assign(std::move(d));
    for (int id : {ca::kNlStatus, ca::kNlState}) slot(nl, id).i = 0;
    slot(nl, ca::kNlObjVal).d = 0.0;
  });
}

ZRNX_EXPORT int ZRNLwriteslxsol(ZRNLprob nlprob, const char *filename, const char * /*flags*/) {
  return callNlAttached(nlprob, [&](NlProblem &nl, Problem &p, NlStore &s) {
    // A solution of the problem without its formulas is no solution of the
    // problem with them: only a nonlinear run's solution may be written.
    if (!s.empty() && slot(nl, ca::kNlStatus).i == 0)
      fail(kErrUnsupported,
           "ZRNLwriteslxsol: the problem has nonlinear formulas and no nonlinear solution to write (solve it first)");
    io::writeSlxSol(p, nameForWriting(p, filename, ".slx"));
  });
}
