// C entry points of branching directives, directions files and strong
// branching.
#include "core/capi.hpp"
#include "core/dirs.hpp"
#include "core/filenames.hpp"
#include "highs/engine.hpp"
#include "highs/strongbranch.hpp"
#include "io/dirfiles.hpp"
#include "io/textio.hpp"

using namespace zrnx;

// Passes the directives straight to loadDirs on the problem's own store. callProb runs the lambda
// on the given problem and gives back its result code.
ZRNX_EXPORT int ZRNXloaddirs(ZRNXprob prob, int ndirs, const int *colind, const int *priority, const char *dir,
                             const double *uppseudo, const double *downpseudo) {
  return callProb(prob, [&](Problem &p) { loadDirs(p.store, ndirs, colind, priority, dir, uppseudo, downpseudo); });
}

// The library hands the engine the whole problem and keeps no reduced copy
// of it: the presolved problem's columns are the problem's own.
ZRNX_EXPORT int ZRNXloadpresolvedirs(ZRNXprob prob, int ndirs, const int *colind, const int *priority,
                                     const char *dir, const double *uppseudo, const double *downpseudo) {
  // Makes the same loadDirs call as ZRNXloaddirs because there is no separate presolved store.
  // Directives given here land in p.store.dirs like any others.
  return callProb(prob, [&](Problem &p) { loadDirs(p.store, ndirs, colind, priority, dir, uppseudo, downpseudo); });
}

ZRNX_EXPORT int ZRNXloadbranchdirs(ZRNXprob prob, int ncols, const int *colind, const int *dir) {
  return callProb(prob, [&](Problem &p) { loadBranchDirs(p.store, ncols, colind, dir); });
}

// Every output pointer is optional, and a null one is skipped. Each non-null array must hold at
// least as many entries as the stored directive count. A caller can pass only ndirs first to learn
// that count, then size the arrays.
ZRNX_EXPORT int ZRNXgetdirs(ZRNXprob prob, int *ndirs, int *colind, int *priority, char *dir, double *uppseudo,
                            double *downpseudo) {
  return callProb(prob, [&](Problem &p) {
    const std::vector<BranchDir> &d = p.store.dirs;
    if (ndirs) *ndirs = static_cast<int>(d.size());
    for (size_t k = 0; k < d.size(); ++k) {
      if (colind) colind[k] = d[k].col;
      if (priority) priority[k] = d[k].priority;
      // The direction is a single char per directive, copied as stored.
      if (dir) dir[k] = d[k].dir;
      if (uppseudo) uppseudo[k] = d[k].up;
      if (downpseudo) downpseudo[k] = d[k].down;
    }
  });
}

ZRNX_EXPORT int ZRNXreaddirs(ZRNXprob prob, const char *filename) {
  return callProb(prob, [&](Problem &p) {
    std::string f = nameForReading(p, filename, {".dir"});
    // Clears any earlier interrupt reason before the read, so an old interrupt cannot stop this
    // read at once. The SigintGuard and the ReadWatch both live until the lambda returns.
    p.interruptReason.store(0);
    SigintGuard sigint;
    io::ReadWatch watch(&p.interruptReason, &sigintFlag());
    // The whole directive list is replaced only after readDirs returns. If the read throws, the
    // assignment never happens and the old list stays.
    p.store.dirs = io::readDirs(p.store, f);
  });
}

ZRNX_EXPORT int ZRNXwritedirs(ZRNXprob prob, const char *filename) {
  return callProb(prob, [&](Problem &p) { io::writeDirs(p.store, nameForWriting(p, filename, ".dir")); });
}

// strongBranch fills objval and status for the bounds it is given.
ZRNX_EXPORT int ZRNXstrongbranch(ZRNXprob prob, int nbnds, const int *colind, const char *bndtype,
                                 const double *bndval, int iterlim, double *objval, int *status) {
  return callProb(prob, [&](Problem &p) { strongBranch(p, nbnds, colind, bndtype, bndval, iterlim, objval, status); });
}
