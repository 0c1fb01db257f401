// Errors inside the library: C++ code throws zrnx::Error, and every C entry
// point turns it into a return code plus a recorded message.
#pragma once

#include <cstdarg>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zrnx {

// Return codes of the C API (0 is success).
enum ErrCode : int {
  kOk = 0,
  kErrGeneric = 1,
  kErrArgument = 2,    // a bad index, count, letter or value
  kErrHandle = 3,      // null or unknown handle
  kErrUnknownId = 4,   // unknown control or attribute id
  kErrWrongType = 5,   // control or attribute of another type
  kErrNotStarted = 6,  // the library is not started
  kErrMemory = 7,
  kErrUnsupported = 8, // not supported yet
  kErrInternal = 9,
};

class Error : public std::runtime_error {
 public:
  Error(int code, const std::string &msg) : std::runtime_error(msg), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// printf-style formatting into a std::string.
std::string strf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vstrf(const char *fmt, va_list ap);

// The text with every byte that is not part of valid UTF-8 written as \xNN,
// so that a message quoting a file's bytes or a file name in another
// encoding is still valid UTF-8.
std::string utf8Escaped(std::string_view s);

// Throws Error with the formatted message (made valid UTF-8).
[[noreturn]] void fail(int code, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace zrnx
