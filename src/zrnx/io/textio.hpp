// Small tools shared by the readers and writers of text files: reading a
// whole file, walking its lines with their numbers, parsing and printing
// numbers, and failing with a message that names the file and the line.
//
// Every file whose name ends in ".gz" is read and written gzip-compressed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"

namespace zrnx::io {

// True when the name ends in ".gz" (any case).
bool isCompressed(const std::string &path);
// The name without a trailing ".gz".
std::string withoutGz(const std::string &path);

// A read that could not get the file's content (it cannot be opened, it was
// interrupted, it is not a text file of sensible size): trying the same file
// with another reader is pointless.
class ReadFailure : public Error {
 public:
  using Error::Error;
};

// While one lives, reads on this thread stop with ReadFailure as soon as one
// of the flags is set (the problem's interrupt request, the SIGINT flag).
class ReadWatch {
 public:
  ReadWatch(const std::atomic<int> *stop, const std::atomic<int> *sigint);
  ReadWatch(const ReadWatch &) = delete;
  ReadWatch &operator=(const ReadWatch &) = delete;
  ~ReadWatch();
  // Throws ReadFailure "<file>:<line>: reading was interrupted" when stopped.
  static void check(const std::string &file, int64_t line);

 private:
  const std::atomic<int> *stop_, *sigint_;
  ReadWatch *outer_;
};

// No line of a text file may be longer than this: a reader given something
// that is not a text file (/dev/zero, a disk image) stops here instead of
// filling the memory.
constexpr size_t kMaxLineBytes = size_t{64} << 20;

// Reads a whole file; throws ReadFailure("Cannot open file ...") when it
// cannot.  A text file must not have a line longer than kMaxLineBytes.
// Checks the current ReadWatch as it goes.
std::string readWholeFile(const std::string &path, bool text = true);

// Throws Error: "<file>:<line>: <message>".
[[noreturn]] void failAt(const std::string &file, int64_t line, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

// The lines of a text, with 1-based numbers; a trailing '\r' is dropped.
// With a file name, the current ReadWatch is checked every few thousand
// lines.
class Lines {
 public:
  explicit Lines(const std::string &text, std::string file = {}) : text_(text), file_(std::move(file)) {}
  // Next line into `line`; false at the end.
  bool next(std::string_view &line);
  int64_t number() const { return number_; }

 private:
  const std::string &text_;
  std::string file_;
  size_t pos_ = 0;
  int64_t number_ = 0;
};

// Splits at blanks and tabs.
std::vector<std::string_view> splitBlanks(std::string_view s);
std::string_view trim(std::string_view s);
bool iequals(std::string_view a, std::string_view b);
std::string upper(std::string_view s);

// Parses a whole token as a number; "inf", "infinity" (any case, with a
// sign) and values beyond 1e20 in size become +-1e20, the library's
// infinity.  False when the token is not a number.
bool parseNumber(std::string_view tok, double &out);

// The shortest text that reads back as exactly v; +-1e20 and beyond are
// printed as +-1e+20.
std::string fmtNum(double v);

// An output file that reports write failures with the file's name; gzip
// compressed when the name ends in ".gz".
class OutFile {
 public:
  explicit OutFile(const std::string &path, bool binary = false);
  OutFile(const OutFile &) = delete;
  OutFile &operator=(const OutFile &) = delete;
  ~OutFile();
  std::ostream &stream() { return out_; }
  template <class T>
  OutFile &operator<<(const T &v) {
    out_ << v;
    return *this;
  }
  void write(const void *data, size_t n) { out_.write(static_cast<const char *>(data), static_cast<std::streamsize>(n)); }
  // Flushes and closes; throws when anything failed.
  void close();

 private:
  std::string path_;
  std::unique_ptr<std::streambuf> buf_;
  std::ostream out_;
};

}  // namespace zrnx::io
