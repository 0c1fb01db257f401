// The global environment: counted starts, handlers, last errors, handles.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "zrnx.h"

namespace {

// Reads the library-wide last error; the zeroed buffer makes the result "" when nothing is
// written, and the null last argument skips the size report.
std::string globalError() {
  int code = 0;
  char text[512] = {0};
  ZRNX_ge_getlasterror(&code, text, sizeof text, nullptr);
  return text;
}

// Reads the problem's own last error into a zeroed buffer of the library's maximum message length.
std::string probError(ZRNXprob p) {
  char text[ZRNX_MAXMESSAGELENGTH] = {0};
  ZRNXgetlasterror(p, text);
  return text;
}

// Setup order matters: the nonlinear component only starts after the library, and its problem is
// built on top of prob. Teardown undoes this in reverse, so the nonlinear problem and component go
// before prob and the library.
class Started : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZRNXinit(nullptr), 0);
    ASSERT_EQ(ZRNLinit(), 0);
    ASSERT_EQ(ZRNXcreateprob(&prob), 0);
    ASSERT_EQ(ZRNLcreateprob(&nl, &prob), 0);
  }
  void TearDown() override {
    EXPECT_EQ(ZRNLdestroyprob(nl), 0);
    EXPECT_EQ(ZRNXdestroyprob(prob), 0);
    EXPECT_EQ(ZRNLfree(), 0);
    EXPECT_EQ(ZRNXfree(), 0);
  }
  ZRNXprob prob = nullptr;
  ZRNLprob nl = nullptr;
};

// Each ZRNXfree that succeeds gives back one start held elsewhere; held counts them so that the
// loop at the end can restore exactly that many.
TEST(Env, CountedStarts) {
  // Other suites of this executable may keep the library started through a
  // global test environment: stop it here and give those starts back after.
  int held = 0;
  while (ZRNXfree() == 0) ++held;
  ZRNXprob p = nullptr;
  EXPECT_NE(ZRNXcreateprob(&p), 0);
  EXPECT_EQ(p, nullptr);
  EXPECT_NE(globalError().find("not started"), std::string::npos);
  EXPECT_NE(ZRNLinit(), 0);  // the nonlinear component needs the library

  // Two starts, whatever the argument, need two stops: after one ZRNXfree the library still
  // creates problems, and a third stop fails.
  ASSERT_EQ(ZRNXinit(nullptr), 0);
  ASSERT_EQ(ZRNXinit("ignored"), 0);
  EXPECT_EQ(ZRNXfree(), 0);
  ASSERT_EQ(ZRNXcreateprob(&p), 0);  // still started once
  EXPECT_EQ(ZRNXfree(), 0);
  EXPECT_NE(ZRNXfree(), 0);  // more stops than starts
  EXPECT_NE(globalError().find("more often"), std::string::npos);
  // A problem outlives the last stop and can still be destroyed.
  int rows = -1;
  // Attribute 1001 of the fresh problem still reads 0 after the last stop.
  EXPECT_EQ(ZRNXgetintattrib(p, 1001, &rows), 0);
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(ZRNXdestroyprob(p), 0);
  // Restores the starts counted above, so suites that run later see the library as they left it.
  for (; held > 0; --held) ZRNXinit(nullptr);
}

TEST(Env, VersionBannerAndSwitches) {
  int major = -1, minor = -1, build = -1;
  EXPECT_EQ(ZRNXgetversionnumbers(&major, &minor, &build), 0);
  EXPECT_EQ(std::vector<int>({major, minor, build}), std::vector<int>({42, 0, 0}));
  char version[32];
  ASSERT_EQ(ZRNXgetversion(version), 0);
  EXPECT_STREQ(version, "42.0.0");
  char banner[512];
  ASSERT_EQ(ZRNXgetbanner(banner), 0);
  EXPECT_NE(std::string(banner).find("42.0.0"), std::string::npos);

  // Checked mode is switched back to 1 after being read as 0, which leaves it as later tests
  // expect.
  int v = -5;
  EXPECT_EQ(ZRNXsetcheckedmode(0), 0);
  EXPECT_EQ(ZRNXgetcheckedmode(&v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(ZRNXsetcheckedmode(1), 0);
  EXPECT_EQ(ZRNX_ge_setarchconsistency(1), 0);
  // Compute-allowed reads -1 before it is set; it accepts 0, rejects 7, and is put back to -1 at
  // the end.
  EXPECT_EQ(ZRNX_ge_getcomputeallowed(&v), 0);
  EXPECT_EQ(v, -1);
  EXPECT_EQ(ZRNX_ge_setcomputeallowed(0), 0);
  EXPECT_EQ(ZRNX_ge_getcomputeallowed(&v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_NE(ZRNX_ge_setcomputeallowed(7), 0);
  EXPECT_EQ(ZRNX_ge_setcomputeallowed(-1), 0);

  // An unknown feature name succeeds and reports 0; only a null name is an error.
  EXPECT_EQ(ZRNXfeaturequery("mip", &v), 0);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(ZRNXfeaturequery("no such feature", &v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_NE(ZRNXfeaturequery(nullptr, &v), 0);
}

// ZRNXgetversion with a null buffer fails on purpose, which leaves a global error to read.
TEST(Env, GlobalLastErrorSizes) {
  EXPECT_NE(ZRNXgetversion(nullptr), 0);
  int code = 0, bytes = 0;
  char small[8];
  // With 8 bytes the text is cut to 7 characters plus the terminator, while bytes reports the full
  // length with its terminator. For example, a 40-character message gives 41, enough for a caller
  // to size a second buffer.
  ZRNX_ge_getlasterror(&code, small, sizeof small, &bytes);
  EXPECT_NE(code, 0);
  EXPECT_EQ(std::string(small).size(), 7u);  // cut to the buffer, terminated
  EXPECT_EQ(static_cast<size_t>(bytes), globalError().size() + 1);
}

TEST_F(Started, ObjectTypeNames) {
  const char *name = nullptr;
  ASSERT_EQ(ZRNXgetobjecttypename(prob, &name), 0);
  EXPECT_STREQ(name, "ZRNXprob");
  ASSERT_EQ(ZRNXgetobjecttypename(nl, &name), 0);
  EXPECT_STREQ(name, "ZRNLprob");
  int local = 0;
  // The address of a local int is not a library object and is refused, as is null.
  EXPECT_NE(ZRNXgetobjecttypename(&local, &name), 0);
  EXPECT_NE(ZRNXgetobjecttypename(nullptr, &name), 0);
  void *under = nullptr;
  ASSERT_EQ(ZRNLgetptrattrib(nl, 12601, &under), 0);
  EXPECT_EQ(under, static_cast<void *>(prob));
}

TEST_F(Started, BadHandles) {
  int v = 0;
  EXPECT_NE(ZRNXgetintattrib(nullptr, 1001, &v), 0);
  EXPECT_EQ(globalError(), "The problem handle is null");
  // A nonlinear handle where a problem handle belongs, and a destroyed one.
  EXPECT_NE(ZRNXgetintattrib(reinterpret_cast<ZRNXprob>(nl), 1001, &v), 0);
  EXPECT_NE(globalError().find("nonlinear problem handle"), std::string::npos);
  // A destroyed handle fails every later call, including a second destroy. Its last-error call
  // still fills text with the reason.
  ZRNXprob gone = nullptr;
  ASSERT_EQ(ZRNXcreateprob(&gone), 0);
  ASSERT_EQ(ZRNXdestroyprob(gone), 0);
  EXPECT_NE(ZRNXgetintattrib(gone, 1001, &v), 0);
  EXPECT_NE(ZRNXdestroyprob(gone), 0);
  char text[ZRNX_MAXMESSAGELENGTH];
  EXPECT_NE(ZRNXgetlasterror(gone, text), 0);
  EXPECT_NE(std::string(text).find("live problem"), std::string::npos);
  EXPECT_NE(ZRNLgetintattrib(nullptr, 11999, &v), 0);
}

// A failed call leaves its message on the problem, and the next successful call empties it.
TEST_F(Started, ProblemLastErrorIsClearedByTheNextCall) {
  int v = 0;
  EXPECT_NE(ZRNXgetintcontrol(prob, 424242, &v), 0);
  EXPECT_EQ(probError(prob), "Unknown control id 424242");
  EXPECT_EQ(ZRNXgetintattrib(prob, 1001, &v), 0);
  EXPECT_EQ(probError(prob), "");

  int code = 0, bytes = 0;
  char text[512];
  EXPECT_NE(ZRNLsetintcontrol(nl, 1001, 1), 0);
  ASSERT_EQ(ZRNLgetlasterror(nl, &code, text, sizeof text, &bytes), 0);
  EXPECT_NE(code, 0);
  EXPECT_STREQ(text, "Unknown nonlinear control id 1001");
}

// One delivery as seen by a handler or callback; who is "A" or "B" for the global handlers and the
// data string given at registration for problem callbacks.
struct Received {
  void *object;
  std::string text;
  int type;
  int int2;
  std::string who;
};
// Shared by the free functions below, so each test clears it before it counts.
std::vector<Received> received;

int handlerA(void *object, void *, void *, const char *text, int type, int int2) {
  received.push_back({object, text, type, int2, "A"});
  return 0;
}
int handlerB(void *object, void *, void *, const char *text, int type, int int2) {
  received.push_back({object, text, type, int2, "B"});
  return 0;
}
// The message is taken by its length, since the text is not assumed to be terminated.
void probCb(ZRNXprob p, void *data, const char *msg, int len, int type) {
  received.push_back({p, std::string(msg, static_cast<size_t>(len)), type, 0, static_cast<const char *>(data)});
}

// Expected order: problem callbacks by priority (9 before 0), then global handlers by priority (5
// before 1). Each line is followed by an empty flush delivered in the same order.
TEST_F(Started, MessagesReachCallbacksAndHandlersByPriority) {
  received.clear();
  int tagA = 0, tagB = 0;
  ASSERT_EQ(ZRNX_ge_addcbmsghandler(handlerA, &tagA, 1), 0);
  ASSERT_EQ(ZRNX_ge_addcbmsghandler(handlerB, &tagB, 5), 0);
  ASSERT_EQ(ZRNXaddcbmessage(prob, probCb, const_cast<char *>("low"), 0), 0);
  ASSERT_EQ(ZRNXaddcbmessage(prob, probCb, const_cast<char *>("high"), 9), 0);
  ASSERT_EQ(ZRNXsetintcontrol(prob, 8004, 3), 0);  // THREADS differs from its default
  ASSERT_EQ(ZRNXdumpcontrols(prob), 0);

  std::vector<std::pair<std::string, std::string>> seen;
  for (const Received &r : received) seen.emplace_back(r.who, r.text);
  std::vector<std::pair<std::string, std::string>> want = {
      {"high", "THREADS = 3"}, {"low", "THREADS = 3"}, {"B", "THREADS = 3"}, {"A", "THREADS = 3"},
      {"high", ""},            {"low", ""},            {"B", ""},            {"A", ""}};
  EXPECT_EQ(seen, want);
  // Index 2 is handler B's copy of the line and index 6 its flush; index 4 is the high callback's
  // flush.
  EXPECT_EQ(received[2].object, static_cast<void *>(prob));
  EXPECT_GT(received[2].int2, 0);   // a line
  EXPECT_LE(received[6].int2, 0);   // the flush request
  EXPECT_EQ(received[4].type, 0);

  // Suppressed message codes and removal: null matches every registration.
  received.clear();
  // Null handler and data remove every global registration; after "high" goes too, only "low" gets
  // the line and the flush, 2 deliveries.
  ASSERT_EQ(ZRNX_ge_removecbmsghandler(nullptr, nullptr), 0);
  ASSERT_EQ(ZRNXremovecbmessage(prob, probCb, const_cast<char *>("high")), 0);
  ASSERT_EQ(ZRNXdumpcontrols(prob), 0);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].who, "low");
  ASSERT_EQ(ZRNXremovecbmessage(prob, nullptr, nullptr), 0);
  received.clear();
  ASSERT_EQ(ZRNXdumpcontrols(prob), 0);
  EXPECT_TRUE(received.empty());
  EXPECT_NE(ZRNX_ge_addcbmsghandler(nullptr, nullptr, 0), 0);
}

// Message code 77 starts with status 1, reads 0 once set to 0, and a negative code is refused.
TEST_F(Started, MessageStatus) {
  int status = -1;
  ASSERT_EQ(ZRNXgetmessagestatus(prob, 77, &status), 0);
  EXPECT_EQ(status, 1);
  ASSERT_EQ(ZRNXsetmessagestatus(prob, 77, 0), 0);
  ASSERT_EQ(ZRNXgetmessagestatus(prob, 77, &status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_NE(ZRNXsetmessagestatus(prob, -3, 0), 0);
}

}  // namespace
