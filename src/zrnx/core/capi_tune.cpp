// C entry points of the tuner and its method files.
#include <memory>

#include "core/capi.hpp"
#include "core/filenames.hpp"
#include "core/tuner.hpp"
#include "io/textio.hpp"
#include "nl/nlstore.hpp"

using namespace zrnx;

namespace {

// Reads the flags one character at a time, so the last of 'l' or 'g' wins: "l g" gives Mip and
// "gl" gives Lp. Spaces are skipped, and a null or empty string leaves Auto.
SolveMode tuneMode(const char *flags) {
  SolveMode mode = SolveMode::Auto;
  for (const char *c = flags ? flags : ""; *c; ++c) {
    if (*c == 'l') mode = SolveMode::Lp;
    else if (*c == 'g') mode = SolveMode::Mip;
    else if (*c != ' ')
      fail(kErrArgument, "Unknown flag '%c' in \"%s\": use l (the LP relaxation) or g (with integrality)", *c, flags);
  }
  return mode;
}

// A problem read through the library's own reader, for the set of problems.
struct ReadProb {
  ScratchProblem scratch;
  // Each file is read into its own scratch problem; on a nonzero return the library's last error
  // text becomes an argument error, which the set-file loop reports with its line number.
  explicit ReadProb(const std::string &file) {
    if (ZRNXreadprob(scratch.handle(), file.c_str(), "") != 0) {
      char text[ZRNX_MAXMESSAGELENGTH] = {0};
      ZRNXgetlasterror(scratch.handle(), text);
      throw Error(kErrArgument, text);
    }
  }
  ProblemStore &store() { return scratch.get().store; }
};

}  // namespace

ZRNX_EXPORT int ZRNXtune(ZRNXprob prob, const char *flags) {
  return callProb(prob, [&](Problem &p) {
    failIfNonlinear(p, "ZRNXtune");
    SolveMode mode = tuneMode(flags);
    // A single tuning case: the problem itself, under its own name.
    tuneProblems(p, {{&p.store, mode, p.store.probname}});
  });
}

ZRNX_EXPORT int ZRNXtuneprobsetfile(ZRNXprob prob, const char *setfile, int ifmip, int sense) {
  return callProb(prob, [&](Problem &p) {
    if (ifmip < -1 || ifmip > 1) fail(kErrArgument, "ifmip is %d: use 0 (LP relaxations), 1 (with integrality) or -1 (as they are)", ifmip);
    if (sense < -1 || sense > 1) fail(kErrArgument, "sense is %d: use 1 (minimise), -1 (maximise) or 0 (as the files say)", sense);
    if (!setfile || !*setfile) fail(kErrArgument, "The name of the set file is empty");
    const std::string set = setfile;
    const std::string text = io::readWholeFile(set);
    const size_t slash = set.find_last_of('/');
    // The folder keeps its trailing slash, so relative names in the set resolve beside the set
    // file: "sets/a.txt" gives "sets/" and a name "p1.mps" becomes "sets/p1.mps"; with no slash
    // they stay relative to the working folder.
    const std::string folder = slash == std::string::npos ? std::string() : set.substr(0, slash + 1);
    // Each problem is held through unique_ptr, so the store pointers in cases stay valid while
    // probs grows.
    std::vector<std::unique_ptr<ReadProb>> probs;
    std::vector<TuneCase> cases;
    io::Lines lines(text, set);
    std::string_view line;
    const SolveMode mode = ifmip == 0 ? SolveMode::Lp : ifmip == 1 ? SolveMode::Mip : SolveMode::Auto;
    while (lines.next(line)) {
      // Text after '#' is a comment; lines that are blank after trimming are skipped.
      std::string_view t = io::trim(line.substr(0, line.find('#')));
      if (t.empty()) continue;
      std::string file(t);
      if (file[0] != '/') file = folder + file;
      try {
        probs.push_back(std::make_unique<ReadProb>(file));
      } catch (const Error &e) {
        // Rethrown with the set file name and line number, so a bad entry can be found in the set.
        io::failAt(set, lines.number(), "%s", e.what());
      }
      ProblemStore &s = probs.back()->store();
      // A sense of 0 keeps each file's own objective sense.
      if (sense != 0) s.chgSense(sense);
      // The case is named by the text as written in the set, not by the resolved path.
      cases.push_back({&s, mode, std::string(t)});
    }
    if (cases.empty()) fail(kErrArgument, "The set file %s lists no problem", set.c_str());
    tuneProblems(p, cases);
  });
}

ZRNX_EXPORT int ZRNXtunerwritemethod(ZRNXprob prob, const char *methodfile) {
  return callProb(prob, [&](Problem &p) {
    if (!methodfile || !*methodfile) fail(kErrArgument, "The name of the method file is empty");
    // With no method read in, the built-in method is written, so the file always holds a method
    // that can be read back.
    writeTuneMethod(p.tunerMethod.empty() ? builtinTuneMethod() : p.tunerMethod, methodfile);
  });
}

ZRNX_EXPORT int ZRNXtunerreadmethod(ZRNXprob prob, const char *methodfile) {
  return callProb(prob, [&](Problem &p) {
    if (!methodfile || !*methodfile) fail(kErrArgument, "The name of the method file is empty");
    p.tunerMethod = readTuneMethod(methodfile);
  });
}
