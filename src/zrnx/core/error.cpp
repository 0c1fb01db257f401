/*
 * Formats printf-style messages into std::string and makes them valid UTF-8 before fail throws
 * them as Error. vstrf formats into a 256-byte stack buffer first. Only when the text is longer
 * does it format a second time into a heap buffer of exact size. utf8Escaped walks the text with
 * utf8Length, copying each well-formed sequence whole and writing any other byte as \xNN.
 */
#include "core/error.hpp"

#include <cstdio>
#include <vector>

namespace zrnx {

std::string vstrf(const char *fmt, va_list ap) {
  va_list ap2;
  // vsnprintf consumes its va_list, so the first attempt uses a copy and ap stays usable for the
  // second pass.
  va_copy(ap2, ap);
  char small[256];
  int n = std::vsnprintf(small, sizeof small, fmt, ap2);
  va_end(ap2);
  // On an encoding error the format string itself is returned, unformatted.
  if (n < 0) return std::string(fmt);
  // n does not count the terminator. n == 255 still fits the buffer; n == 256 takes the heap path.
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::vector<char> big(static_cast<size_t>(n) + 1);
  std::vsnprintf(big.data(), big.size(), fmt, ap);
  return std::string(big.data(), static_cast<size_t>(n));
}

std::string strf(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = vstrf(fmt, ap);
  va_end(ap);
  return s;
}

namespace {

// Length of the valid UTF-8 sequence at s[i], 0 when there is none.
size_t utf8Length(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) return 1;
  size_t n;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  // Lead bytes 0xC0 and 0xC1 and continuation bytes 0x80..0xBF fall to the final else and give 0.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;  // no overlong forms
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // The length is checked before any byte is read. For example, a lone 0xE2 at the end of the text
  // gives 0 and is escaped.
  if (i + n > s.size() || b(i + 1) < lo || b(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if ((b(i + k) & 0xC0) != 0x80) return 0;
  return n;
}

}  // namespace

std::string utf8Escaped(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t n = utf8Length(s, i);
    if (n > 0) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      char hex[5];
      // hex has room for four characters plus the terminator; byte 0xFF becomes \xff.
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(s[i]));
      out += hex;
      ++i;
    }
  }
  return out;
}

void fail(int code, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = vstrf(fmt, ap);
  va_end(ap);
  throw Error(code, utf8Escaped(s));
}

}  // namespace zrnx
