// C entry points of files: problem files (MPS, LP), basis files, solution
// files and saved problems.  The work is in io/; here the file names and
// flags are resolved and every failure becomes the problem's last error.
#include <sys/stat.h>

#include <cctype>
#include <cstring>

#include "core/capi.hpp"
#include "core/filenames.hpp"
#include "highs/engine.hpp"
#include "io/problemfiles.hpp"
#include "io/solfiles.hpp"
#include "io/textio.hpp"

using namespace zrnx;

namespace {

std::string str(const char *s) { return s ? std::string(s) : std::string(); }

bool hasFlag(const char *flags, char c) { return flags && std::strchr(flags, c) != nullptr; }

}  // namespace

namespace zrnx {

bool exists(const std::string &path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The extension of the last path component (with the dot, lower case), or
// ""; a compressed file's is the one before ".gz".
std::string extension(const std::string &name) {
  const std::string path = io::withoutGz(name);
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string e = path.substr(dot);
  for (char &c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// A file name for writing: the given one (the problem name when empty),
// with `ext` added when it has no extension (before a final ".gz").
std::string nameForWriting(const Problem &p, const char *filename, const char *ext) {
  std::string f = str(filename);
  if (f.empty()) f = p.store.probname;
  if (f.empty()) fail(kErrArgument, "No file name was given and the problem has no name");
  if (extension(f).empty()) f = io::isCompressed(f) ? io::withoutGz(f) + ext + ".gz" : f + ext;
  return f;
}

// A file name for reading: the given one when it exists, else the name with
// one of the extensions appended.
std::string nameForReading(const Problem &p, const char *filename, std::initializer_list<const char *> exts) {
  std::string f = str(filename);
  if (f.empty()) f = p.store.probname;
  if (f.empty()) fail(kErrArgument, "No file name was given and the problem has no name");
  if (exists(f)) return f;
  if (extension(f).empty())
    for (const char *e : exts)
      for (const char *gz : {"", ".gz"})
        if (exists(f + e + gz)) return f + e + gz;
  return f;  // the reader reports that it cannot open it
}

std::string nameForRestoring(const char *probname) {
  std::string f = str(probname);
  if (f.empty()) fail(kErrArgument, "The name of the problem to restore is empty");
  if (!exists(f) && exists(f + ".svf")) f += ".svf";
  return f;
}

}  // namespace zrnx

namespace {

// A read of a file: ZRNXinterrupt and SIGINT stop it (between blocks of
// bytes and of lines) like they stop a solve.
class FileRead {
 public:
  explicit FileRead(Problem &p) : watch_((p.interruptReason.store(0), &p.interruptReason), &sigintFlag()) {}

 private:
  SigintGuard sigint_;
  io::ReadWatch watch_;
};

// A new model: the statuses of the last run go (its solution is tied to the
// old store version and no longer shows).
// A new model forgets the run statuses and whatever was loaded for the next
// solve of the old one (a starting basis, MIP starts): they would not fit.
void afterNewModel(Problem &p) {
  p.resetResults();
  p.results.haveStartBasis = false;
  p.results.startRowstat.clear();
  p.results.startColstat.clear();
  p.results.mipStarts.clear();
}

}  // namespace

// Flags of ZRNXreadprob: 'l' LP, 'm' MPS, 'f' fixed-form MPS; without them
// the extension decides (".lp" is LP, anything else MPS).  Free-form MPS
// that fails to read is tried once more as fixed form, whose fields may
// hold names with blanks.
ZRNX_EXPORT int ZRNXreadprob(ZRNXprob prob, const char *filename, const char *flags) {
  return callProb(prob, [&](Problem &p) {
    bool lp = hasFlag(flags, 'l');
    bool fixed = hasFlag(flags, 'f');
    std::string f = lp ? nameForReading(p, filename, {".lp"})
                       : nameForReading(p, filename, {".mps", ".lp"});
    if (!hasFlag(flags, 'm') && !fixed && extension(f) == ".lp") lp = true;
    p.store.uniqueNames = p.intControl(8035) != 0;
    FileRead reading(p);
    if (lp) {
      io::readLp(p.store, f);
    } else if (fixed) {
      io::readMps(p.store, f, true);
    } else {
      try {
        io::readMps(p.store, f, false);
      } catch (const io::ReadFailure &) {
        throw;  // the file's bytes could not be had: another form cannot help
      } catch (const Error &first) {
        try {
          io::readMps(p.store, f, true);
        } catch (const Error &) {
          throw first;
        }
      }
    }
    afterNewModel(p);
  });
}

// Flags of ZRNXwriteprob: 'l' LP, 'f' fixed-form MPS, otherwise free-form
// MPS unless the file name ends in ".lp".  A name without extension gets
// ".lp" or ".mps".
ZRNX_EXPORT int ZRNXwriteprob(ZRNXprob prob, const char *filename, const char *flags) {
  return callProb(prob, [&](Problem &p) {
    bool lp = hasFlag(flags, 'l');
    if (!lp && !hasFlag(flags, 'f') && extension(str(filename)) == ".lp") lp = true;
    std::string f = nameForWriting(p, filename, lp ? ".lp" : ".mps");
    if (lp)
      io::writeLp(p.store, f);
    else
      io::writeMps(p.store, f, hasFlag(flags, 'f'));
  });
}

// ---- basis files ------------------------------------------------------------

ZRNX_EXPORT int ZRNXreadbasis(ZRNXprob prob, const char *filename, const char * /*flags*/) {
  return callProb(prob, [&](Problem &p) {
    FileRead reading(p);
    io::readBasis(p, nameForReading(p, filename, {".bss"}));
  });
}

ZRNX_EXPORT int ZRNXwritebasis(ZRNXprob prob, const char *filename, const char * /*flags*/) {
  return callProb(prob, [&](Problem &p) { io::writeBasis(p, nameForWriting(p, filename, ".bss")); });
}

// ---- solution files ---------------------------------------------------------

ZRNX_EXPORT int ZRNXwritesol(ZRNXprob prob, const char *filename, const char * /*flags*/) {
  return callProb(prob, [&](Problem &p) { io::writeSolCsv(p, nameForWriting(p, filename, ".csv")); });
}

ZRNX_EXPORT int ZRNXwriteprtsol(ZRNXprob prob, const char *filename, const char * /*flags*/) {
  return callProb(prob, [&](Problem &p) { io::writePrtSol(p, nameForWriting(p, filename, ".prt")); });
}

ZRNX_EXPORT int ZRNXwritebinsol(ZRNXprob prob, const char *filename, const char * /*flags*/) {
  return callProb(prob, [&](Problem &p) { io::writeBinSol(p, nameForWriting(p, filename, ".sol")); });
}

ZRNX_EXPORT int ZRNXreadbinsol(ZRNXprob prob, const char *filename, const char * /*flags*/) {
  return callProb(prob, [&](Problem &p) {
    FileRead reading(p);
    io::readBinSol(p, nameForReading(p, filename, {".sol"}));
  });
}

ZRNX_EXPORT int ZRNXwriteslxsol(ZRNXprob prob, const char *filename, const char * /*flags*/) {
  return callProb(prob, [&](Problem &p) { io::writeSlxSol(p, nameForWriting(p, filename, ".slx")); });
}

ZRNX_EXPORT int ZRNXreadslxsol(ZRNXprob prob, const char *filename, const char * /*flags*/) {
  return callProb(prob, [&](Problem &p) {
    FileRead reading(p);
    io::readSlxSol(p, nameForReading(p, filename, {".slx"}));
  });
}

// ---- saved problems ---------------------------------------------------------

ZRNX_EXPORT int ZRNXsave(ZRNXprob prob) {
  return callProb(prob, [&](Problem &p) { io::saveProblem(p, nameForWriting(p, nullptr, ".svf")); });
}

ZRNX_EXPORT int ZRNXsaveas(ZRNXprob prob, const char *filename) {
  return callProb(prob, [&](Problem &p) {
    if (!filename || !*filename) fail(kErrArgument, "The file name is empty");
    io::saveProblem(p, nameForWriting(p, filename, ".svf"));
  });
}

ZRNX_EXPORT int ZRNXrestore(ZRNXprob prob, const char *probname, const char * /*flags*/) {
  return callProb(prob, [&](Problem &p) {
    std::string f = nameForRestoring(probname);
    FileRead reading(p);
    io::restoreProblem(p, f);
  });
}
