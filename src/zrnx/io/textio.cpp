/*
 * Reads and writes files for the io layer, handling gzip automatically when a path ends in ".gz".
 * readWholeFile pulls an InFile into memory in 1 MiB chunks. Before each chunk it checks every
 * ReadWatch on the thread's chain for a stop or interrupt flag, and in text mode it also caps the
 * length of each line. Lines then walks the loaded text and repeats the watch check every 4096
 * lines. Writing goes through OutFile, whose stream sits on a plain filebuf or on GzOutBuf, and
 * only close reports whether writing failed.
 */
#include "io/textio.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/error.hpp"
#include "zrnx.h"

namespace zrnx::io {

// The match ignores case, so "A.GZ" counts. A name of exactly ".gz" does not, because at least one
// character must come before the suffix.
bool isCompressed(const std::string &path) {
  return path.size() > 3 && iequals(std::string_view(path).substr(path.size() - 3), ".gz");
}

std::string withoutGz(const std::string &path) {
  return isCompressed(path) ? path.substr(0, path.size() - 3) : path;
}

namespace {

// Innermost live watch of this thread. Each watch remembers the one that was current when it was
// built, so together they form a stack.
thread_local ReadWatch *currentWatch = nullptr;

[[noreturn]] void readFail(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats like printf, escapes the message with utf8Escaped and throws ReadFailure, so it never
// returns.
void readFail(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string msg = vstrf(fmt, ap);
  va_end(ap);
  throw ReadFailure(kErrGeneric, utf8Escaped(msg));
}

// The raw bytes of a file, or of the data a gzip file holds.
class InFile {
 public:
  // For ".gz" paths the descriptor is handed to gzdopen. If gzdopen fails, the descriptor is
  // closed here because nothing else owns it yet.
  explicit InFile(const std::string &path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) readFail("Cannot open file '%s' for reading: %s", path.c_str(), std::strerror(errno));
    if (isCompressed(path)) {
      gz_ = gzdopen(fd_, "rb");
      if (!gz_) {
        ::close(fd_);
        readFail("Cannot open file '%s' for reading: %s", path.c_str(), std::strerror(errno));
      }
      // Also makes sizeHint return 0 for compressed files, where the size on disk is not the size
      // of the data.
      fd_ = -1;  // the gzip reader owns it now
      // A 128 KiB internal buffer for the gzip reader.
      gzbuffer(gz_, 1 << 17);
    }
  }
  InFile(const InFile &) = delete;
  InFile &operator=(const InFile &) = delete;
  ~InFile() {
    if (gz_) gzclose(gz_);
    if (fd_ >= 0) ::close(fd_);
  }
  // Size of a plain regular file (0 when unknown), for reserving memory.
  size_t sizeHint() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<size_t>(st.st_size);
  }
  // Up to n bytes into buf; 0 at the end, -1 on an error (with its text),
  // -2 when a signal came before any byte (a plain file may be read on).
  long read(char *buf, size_t n, std::string &error) {
    if (gz_) {
      int got = gzread(gz_, buf, static_cast<unsigned>(n));
      if (got < 0) {
        int code = 0;
        const char *msg = gzerror(gz_, &code);
        error = code == Z_ERRNO ? std::strerror(errno) : (msg ? msg : "damaged compressed data");
        return -1;
      }
      return got;
    }
    ssize_t got = ::read(fd_, buf, n);
    // Only the plain path reports EINTR separately. The caller then runs the watch check and
    // simply reads again.
    if (got < 0 && errno == EINTR) return -2;
    if (got < 0) error = std::strerror(errno);
    return static_cast<long>(got);
  }

 private:
  std::string path_;
  int fd_ = -1;
  gzFile gz_ = nullptr;
};

}  // namespace

// Pushes this watch onto the thread's stack; either flag pointer may be null.
ReadWatch::ReadWatch(const std::atomic<int> *stop, const std::atomic<int> *sigint)
    : stop_(stop), sigint_(sigint), outer_(currentWatch) {
  currentWatch = this;
}

// Pops the watch. Watches must end in the reverse order of creation on the same thread, or
// currentWatch would be left pointing at a destroyed one.
ReadWatch::~ReadWatch() { currentWatch = outer_; }

// Walks the whole chain, so a flag set on an outer watch also stops an inner read. Any nonzero
// flag fails with "file:line".
void ReadWatch::check(const std::string &file, int64_t line) {
  for (const ReadWatch *w = currentWatch; w; w = w->outer_)
    if ((w->stop_ && w->stop_->load()) || (w->sigint_ && w->sigint_->load()))
      readFail("%s:%lld: reading was interrupted", file.c_str(), static_cast<long long>(line));
}

std::string readWholeFile(const std::string &path, bool text) {
  InFile in(path);
  std::string data;
  if (size_t hint = in.sizeHint()) data.reserve(hint);
  std::vector<char> buf(size_t{1} << 20);
  int64_t line = 1;        // number of the line being read
  size_t lineStart = 0;    // where it starts in data
  std::string error;
  for (;;) {
    ReadWatch::check(path, line);
    long got = in.read(buf.data(), buf.size(), error);
    if (got == -2) continue;  // a signal: the check above decides
    if (got < 0) {
      ReadWatch::check(path, line);  // an interrupt tells more than the failed read
      readFail("Cannot read file '%s': %s", path.c_str(), error.c_str());
    }
    if (got == 0) break;
    if (text) {
      const char *b = buf.data(), *e = b + got;
      // Each newline moves lineStart to the byte after it, counted in data's coordinates as they
      // will be once this chunk is appended. For example, with 10 bytes already held and the chunk
      // "ab\ncd", the newline's successor is at chunk offset 3, so lineStart becomes 13.
      for (const char *p = b; (p = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(e - p))));) {
        ++p;
        ++line;
        lineStart = data.size() + static_cast<size_t>(p - b);
      }
      // Counts the bytes of the still-open line after this append, so a line that spans several
      // chunks is measured as a whole.
      if (data.size() + static_cast<size_t>(got) - lineStart > kMaxLineBytes)
        readFail("%s:%lld: the line is longer than %zu MiB: this is not a text file of this kind", path.c_str(),
                 static_cast<long long>(line), kMaxLineBytes >> 20);
    }
    data.append(buf.data(), static_cast<size_t>(got));
  }
  return data;
}

// Unlike readFail, goes through fail without UTF-8 escaping, and prefixes the message with
// "file:line: ".
void failAt(const std::string &file, int64_t line, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string msg = vstrf(fmt, ap);
  va_end(ap);
  fail(kErrGeneric, "%s:%lld: %s", file.c_str(), static_cast<long long>(line), msg.c_str());
}

// When text ends in '\n', no empty last line is produced, since pos_ then reaches the end. Empty
// text yields no lines at all.
bool Lines::next(std::string_view &line) {
  if (pos_ >= text_.size()) return false;
  // Checks the watches only for named sources, at number_ 4095, 8191 and so on, and passes the
  // number of the line about to be returned.
  if (!file_.empty() && (number_ & 4095) == 4095) ReadWatch::check(file_, number_ + 1);
  size_t end = text_.find('\n', pos_);
  if (end == std::string::npos) end = text_.size();
  line = std::string_view(text_).substr(pos_, end - pos_);
  // Drops a single trailing '\r', so CRLF text gives the same lines as LF text.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  pos_ = end + 1;
  ++number_;
  return true;
}

// Only spaces and tabs separate tokens, and runs of them never yield empty tokens.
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

// Uses isspace, which covers more characters than splitBlanks does, '\r' included.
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
  // from_chars itself accepts a leading '-', so a second sign such as "--5" must be refused here.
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
  // from_chars accepts "nan", and it is rejected here.
  if (std::isnan(v)) return false;
  v *= sign;
  // Clamps large finite values to the sentinel, so "3e25" reads as ZRNX_INFINITY.
  if (v >= ZRNX_INFINITY) v = ZRNX_INFINITY;
  if (v <= -ZRNX_INFINITY) v = -ZRNX_INFINITY;
  out = v;
  return true;
}

// to_chars gives the shortest form that reads back to the same double.
std::string fmtNum(double v) {
  if (v >= ZRNX_INFINITY) return "1e+20";
  if (v <= -ZRNX_INFINITY) return "-1e+20";
  // -0.0 also compares equal to zero and is written as "0".
  if (v == 0.0) return "0";
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  return std::string(buf, p);
}

namespace {

// Output through the gzip writer, in blocks.
class GzOutBuf : public std::streambuf {
 public:
  // The put area is a single 64 KiB block, emptied by sync.
  explicit GzOutBuf(gzFile g) : g_(g), buf_(size_t{1} << 16) { setp(buf_.data(), buf_.data() + buf_.size()); }
  GzOutBuf(const GzOutBuf &) = delete;
  GzOutBuf &operator=(const GzOutBuf &) = delete;
  ~GzOutBuf() override {
    if (g_) gzclose(g_);
  }
  // Writes what is left and closes; false when anything failed.
  bool finish() {
    // Flushes the put area before gzclose so that buffered bytes reach the file. Nulling g_ keeps
    // the destructor from closing it again.
    bool ok = sync() == 0;
    int rc = gzclose(g_);
    g_ = nullptr;
    return ok && rc == Z_OK;
  }

 protected:
  // Called when the put area is full. It flushes the block, then stores c at the start of the
  // fresh area.
  int overflow(int c) override {
    if (sync() != 0) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override {
    if (!g_) return -1;
    const int n = static_cast<int>(pptr() - pbase());
    // A short write counts as a failure, and the put area is then not reset.
    if (n > 0 && gzwrite(g_, pbase(), static_cast<unsigned>(n)) != n) return -1;
    setp(buf_.data(), buf_.data() + buf_.size());
    return 0;
  }

 private:
  gzFile g_;
  std::vector<char> buf_;
};

}  // namespace

// The binary flag applies only to plain files; both kinds of file are truncated on open.
OutFile::OutFile(const std::string &path, bool binary) : path_(path), out_(nullptr) {
  if (isCompressed(path)) {
    gzFile g = gzopen(path.c_str(), "wb");
    if (!g) fail(kErrGeneric, "Cannot open file '%s' for writing: %s", path.c_str(), std::strerror(errno));
    buf_ = std::make_unique<GzOutBuf>(g);
  } else {
    auto fb = std::make_unique<std::filebuf>();
    if (!fb->open(path, binary ? std::ios::out | std::ios::binary | std::ios::trunc : std::ios::out | std::ios::trunc))
      fail(kErrGeneric, "Cannot open file '%s' for writing: %s", path.c_str(), std::strerror(errno));
    buf_ = std::move(fb);
  }
  // The stream does not own its buffer. buf_ keeps it alive for the life of the OutFile.
  out_.rdbuf(buf_.get());
}

OutFile::~OutFile() = default;

// The flush comes first so the stream's state covers the last writes. The result is then combined
// with the underlying buffer's close, and any failure raises through fail.
void OutFile::close() {
  out_.flush();
  bool ok = static_cast<bool>(out_);
  if (auto *gz = dynamic_cast<GzOutBuf *>(buf_.get()))
    ok = gz->finish() && ok;
  else if (auto *fb = dynamic_cast<std::filebuf *>(buf_.get()))
    ok = fb->close() != nullptr && ok;
  if (!ok) fail(kErrGeneric, "Cannot write file '%s'", path_.c_str());
}

}  // namespace zrnx::io
