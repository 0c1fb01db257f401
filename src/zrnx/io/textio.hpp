// Small tools shared by the readers and writers of text files: reading a
// whole file, walking its lines with their numbers, parsing and printing
// numbers, and failing with a message that names the file and the line.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace zrnx::io {

// Reads a whole file; throws Error("Cannot open file ...") when it cannot.
std::string readWholeFile(const std::string &path);

// Throws Error: "<file>:<line>: <message>".
[[noreturn]] void failAt(const std::string &file, int64_t line, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

// The lines of a text, with 1-based numbers; a trailing '\r' is dropped.
class Lines {
 public:
  explicit Lines(const std::string &text) : text_(text) {}
  // Next line into `line`; false at the end.
  bool next(std::string_view &line);
  int64_t number() const { return number_; }

 private:
  const std::string &text_;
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

// An output file that reports write failures with the file's name.
class OutFile {
 public:
  explicit OutFile(const std::string &path, bool binary = false);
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
  std::ofstream out_;
};

}  // namespace zrnx::io
