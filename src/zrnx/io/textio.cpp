#include "io/textio.hpp"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <sstream>

#include "core/error.hpp"
#include "zrnx.h"

namespace zrnx::io {

std::string readWholeFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(kErrGeneric, "Cannot open file '%s' for reading: %s", path.c_str(), std::strerror(errno));
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) fail(kErrGeneric, "Cannot read file '%s'", path.c_str());
  return std::move(ss).str();
}

void failAt(const std::string &file, int64_t line, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string msg = vstrf(fmt, ap);
  va_end(ap);
  fail(kErrGeneric, "%s:%lld: %s", file.c_str(), static_cast<long long>(line), msg.c_str());
}

bool Lines::next(std::string_view &line) {
  if (pos_ >= text_.size()) return false;
  size_t end = text_.find('\n', pos_);
  if (end == std::string::npos) end = text_.size();
  line = std::string_view(text_).substr(pos_, end - pos_);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  pos_ = end + 1;
  ++number_;
  return true;
}

std::vector<std::string_view> splitBlanks(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t b = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > b) out.push_back(s.substr(b, i - b));
  }
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k])))
      return false;
  return true;
}

std::string upper(std::string_view s) {
  std::string u(s);
  for (char &c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

bool parseNumber(std::string_view tok, double &out) {
  if (tok.empty()) return false;
  double sign = 1.0;
  std::string_view t = tok;
  if (t.front() == '+' || t.front() == '-') {
    if (t.front() == '-') sign = -1.0;
    t.remove_prefix(1);
  }
  if (iequals(t, "inf") || iequals(t, "infinity")) {
    out = sign * ZRNX_INFINITY;
    return true;
  }
  if (t.empty() || t.front() == '+' || t.front() == '-') return false;
  double v = 0.0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (p != t.data() + t.size()) return false;
  if (ec == std::errc::result_out_of_range) {
    // Too large: infinite; too small: zero.
    v = std::fabs(v) < 1.0 ? 0.0 : ZRNX_INFINITY;
  } else if (ec != std::errc()) {
    return false;
  }
  if (std::isnan(v)) return false;
  v *= sign;
  if (v >= ZRNX_INFINITY) v = ZRNX_INFINITY;
  if (v <= -ZRNX_INFINITY) v = -ZRNX_INFINITY;
  out = v;
  return true;
}

std::string fmtNum(double v) {
  if (v >= ZRNX_INFINITY) return "1e+20";
  if (v <= -ZRNX_INFINITY) return "-1e+20";
  if (v == 0.0) return "0";
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  return std::string(buf, p);
}

OutFile::OutFile(const std::string &path, bool binary)
    : path_(path), out_(path, binary ? std::ios::out | std::ios::binary | std::ios::trunc
                                     : std::ios::out | std::ios::trunc) {
  if (!out_) fail(kErrGeneric, "Cannot open file '%s' for writing: %s", path.c_str(), std::strerror(errno));
}

void OutFile::close() {
  out_.flush();
  bool ok = static_cast<bool>(out_);
  out_.close();
  if (!ok || out_.fail()) fail(kErrGeneric, "Cannot write file '%s'", path_.c_str());
}

}  // namespace zrnx::io
