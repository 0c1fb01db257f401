// Control of a run: interrupts from another thread and by SIGINT, limits,
// the log routed to callbacks and files, and copies that solve on their own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "test_lib_solve_util.hpp"

using namespace solvetest;

namespace {

// Expected values of the stop-reason attribute; kStopCtrlCReason also selects the SIGINT path in
// the interrupt thread instead of a direct ZRNXinterrupt call.
enum : int { kStopTimeLimitReason = 1, kStopCtrlCReason = 2, kStopUserReason = 9 };

// A MIP that branch and bound cannot finish for a long time; the time limit
// is only a safety net.
void loadHard(ZRNXprob p) {
  // marketSplit(5, 40, 7) gives 5 equality rows over 40 binaries plus 2 slack columns per row, so
  // 50 columns in all.
  load(p, marketSplit(5, 40, 7));
  // Control 8001 is the time limit, as SolveLimits shows; 60 seconds keeps a test whose interrupt
  // never lands from hanging forever.
  ASSERT_EQ(ZRNXsetdblcontrol(p, 8001, 60.0), 0) << probError(p);
  ASSERT_EQ(ZRNXsetintcontrol(p, 8004, 1), 0) << probError(p);
}

// One way of interrupting: name becomes the test-name suffix through the generator lambda of the
// instantiation, and reason is both what is sent and what the stop-reason attribute must report.
struct Stop {
  const char *name;
  int reason;  // expected stop reason
};

class Interrupt : public ::testing::TestWithParam<Stop> {};

TEST_P(Interrupt, StopsALongMipWithTheStoppedStatus) {
  Prob p;
  loadHard(p);
  // firedAt is written before fired is set; both are read only after join, which orders the
  // thread's writes before those reads.
  std::atomic<bool> fired{false};
  std::chrono::steady_clock::time_point firedAt;
  const int reason = GetParam().reason;
  // The lambda captures p and the locals by reference, so the thread must be joined before they go
  // out of scope.
  std::thread t([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    firedAt = std::chrono::steady_clock::now();
    fired = true;
    // raise delivers SIGINT to this process; the test expects the library to turn it into a stop
    // with reason kStopCtrlCReason rather than terminating.
    if (reason == kStopCtrlCReason) std::raise(SIGINT);
    else ZRNXinterrupt(p, reason);
  });
  int solvestatus = -1, solstatus = -1;
  // Blocks on this thread until the run ends, so the interrupt has to come from the other thread
  // after its 500 ms sleep.
  int rc = ZRNXoptimize(p, "", &solvestatus, &solstatus);
  auto returned = std::chrono::steady_clock::now();
  t.join();
  ASSERT_EQ(rc, 0) << probError(p);
  // If the solve finished within the 500 ms, the stopped-status checks below would be meaningless,
  // so this stops the test first.
  ASSERT_TRUE(fired.load()) << "the solve ended before the interrupt";
  EXPECT_EQ(solvestatus, kStopped);
  EXPECT_EQ(intAttr(p, kSolveStatus), kStopped);
  EXPECT_EQ(intAttr(p, kStopReason), reason);
  int mip = static_cast<int>(intAttr(p, kMipStatus));
  // Either MIP status is accepted; only when it is 4 must the returned solution status be
  // feasible.
  EXPECT_TRUE(mip == 3 || mip == 4) << mip;
  if (mip == 4) {
    EXPECT_EQ(solstatus, kSolFeasible);
  }
  // Far below the time limit: the run stopped because it was asked to.
  double waited = std::chrono::duration<double>(returned - firedAt).count();
  // Measured from the moment of the interrupt to the return of optimize; 10 s is far below the 60
  // s limit set in loadHard.
  EXPECT_LT(waited, 10.0);
  RecordProperty("seconds_to_stop", std::to_string(waited));
}

INSTANTIATE_TEST_SUITE_P(Ways, Interrupt,
                         ::testing::Values(Stop{"FromAnotherThread", kStopUserReason}, Stop{"BySigint", kStopCtrlCReason}),
                         [](const ::testing::TestParamInfo<Stop> &i) { return std::string(i.param.name); });

// Each row is a control id, a value and the stop reason expected: 8001 is a double (0.2 s), while
// 8012 is set as a 64-bit integer (5) and must give reason 3.
TEST(SolveLimits, NodeAndTimeLimitsStopTheRun) {
  struct {
    int id;
    double value;
    int reason;
  } limits[] = {{8001, 0.2, kStopTimeLimitReason}, {8012, 5, 3}};
  for (auto &l : limits) {
    // A fresh problem per limit, so one limit does not carry over to the next run.
    Prob p;
    loadHard(p);
    if (l.id == 8001) {
      ASSERT_EQ(ZRNXsetdblcontrol(p, l.id, l.value), 0) << probError(p);
    } else {
      ASSERT_EQ(ZRNXsetintcontrol64(p, l.id, static_cast<int64_t>(l.value)), 0) << probError(p);
    }
    int solvestatus = -1;
    ASSERT_EQ(ZRNXoptimize(p, "", &solvestatus, nullptr), 0) << probError(p);
    EXPECT_EQ(solvestatus, kStopped) << l.id;
    EXPECT_EQ(intAttr(p, kStopReason), l.reason) << l.id;
  }
}

// ---- the log ------------------------------------------------------------------

struct Lines {
  // Each message with a positive type becomes one entry of text.
  std::vector<std::string> text;
  // Counts callbacks whose message type is zero or negative.
  int flushes = 0;
};

// Message callback; data is the Lines passed at registration, and msg is copied with its length,
// not read up to a terminator.
void collect(ZRNXprob, void *data, const char *msg, int len, int msgtype) {
  auto *l = static_cast<Lines *>(data);
  if (msgtype > 0) l->text.emplace_back(msg, static_cast<size_t>(len));
  else ++l->flushes;
}

// Solves min x0 + x1 with x0 + 2 x1 >= 2.5 over integers; (1, 0) and (0, 1) fall short, so the
// optimum is 2, e.g. at (1, 1).
TEST(SolveLog, EngineLogArrivesLineByLineAndInTheLogFile) {
  Prob p;
  Model m;
  m.obj = {1, 1};
  m.lb = {0, 0};
  m.ub = {kInf, kInf};
  m.types = "II";
  m.rows = {{'G', 2.5, {{0, 1}, {1, 2}}}};
  load(p, m);
  Lines lines;
  ASSERT_EQ(ZRNXaddcbmessage(p, collect, &lines, 0), 0) << probError(p);
  std::string path = ::testing::TempDir() + "zrnx_solve_log.txt";
  // Drops a file from an earlier run, so the comparison below sees only this solve's lines.
  std::remove(path.c_str());
  ASSERT_EQ(ZRNXsetlogfile(p, path.c_str()), 0) << probError(p);
  // With a callback and a log file in place, nothing may reach stdout.
  testing::internal::CaptureStdout();
  ASSERT_EQ(ZRNXoptimize(p, "", nullptr, nullptr), 0) << probError(p);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_GT(lines.text.size(), 3u);
  // Each callback message is a single line with no newline inside.
  for (const std::string &l : lines.text) EXPECT_EQ(l.find('\n'), std::string::npos) << l;
  EXPECT_GE(lines.flushes, 1);
  // The file is only read back after the log file has been reset to an empty name.
  ASSERT_EQ(ZRNXsetlogfile(p, ""), 0) << probError(p);
  std::ifstream f(path);
  std::vector<std::string> fromFile;
  for (std::string s; std::getline(f, s);) fromFile.push_back(s);
  // The file must hold the callback lines exactly and in the same order.
  EXPECT_EQ(fromFile, lines.text);
  std::remove(path.c_str());

  // With output off, the engine says nothing.
  lines.text.clear();
  // The callback stays registered; only control 8011 changes, and the solve below must still reach
  // the same optimum.
  ASSERT_EQ(ZRNXsetintcontrol(p, 8011, 0), 0) << probError(p);
  ASSERT_EQ(ZRNXoptimize(p, "", nullptr, nullptr), 0) << probError(p);
  EXPECT_TRUE(lines.text.empty()) << lines.text.front();
  EXPECT_NEAR(dblAttr(p, kMipObj), 2.0, 1e-9);

  // A path whose directory cannot exist must fail and leave a message in the problem's error text.
  EXPECT_NE(ZRNXsetlogfile(p, "/nonexistent-dir/x/log.txt"), 0);
  EXPECT_NE(probError(p).find("Could not open the log file"), std::string::npos) << probError(p);
}

// ---- copies -------------------------------------------------------------------

TEST(SolveCopy, ACopySolvesTheSameOnItsOwn) {
  // Solves max x0 + x1 with -x0 + x1 <= 1, 3 x0 + 2 x1 <= 12 and 2 x0 + 3 x1 <= 12 over integers;
  // (2, 2) and (3, 1) give 4, and any sum of 5 breaks a row.
  Prob src;
  Model m;
  m.obj = {1, 1};
  m.lb = {0, 0};
  m.ub = {kInf, kInf};
  m.types = "II";
  m.sense = -1;
  m.rows = {{'L', 1, {{0, -1}, {1, 1}}}, {'L', 12, {{0, 3}, {1, 2}}}, {'L', 12, {{0, 2}, {1, 3}}}};
  load(src, m);
  // A zero value for control 8002 (read back as gap) on the source, so the copy can be checked for
  // it after copying controls.
  ASSERT_EQ(ZRNXsetdblcontrol(src, 8002, 0.0), 0) << probError(src);
  ASSERT_EQ(ZRNXoptimize(src, "", nullptr, nullptr), 0) << probError(src);
  Prob dst;
  ASSERT_EQ(ZRNXcopyprob(dst, src, "copy"), 0) << probError(dst);
  // Controls are copied by their own call after the model copy; the gap check below depends on it.
  ASSERT_EQ(ZRNXcopycontrols(dst, src), 0) << probError(dst);
  double gap = -1;
  ASSERT_EQ(ZRNXgetdblcontrol(dst, 8002, &gap), 0) << probError(dst);
  EXPECT_EQ(gap, 0.0);
  // The copy has not been solved yet.
  std::vector<double> x(2);
  // The source has been solved, but the copy has no MIP solution to return yet.
  EXPECT_NE(ZRNXgetmipsol(dst, x.data(), nullptr), 0);
  // Changing the source does not reach the copy.
  int col = 0;
  char u = 'U';
  double zero = 0.0;
  // Fixes the upper bound of x0 at 0 in the source only: the copy still reaches 4, while the
  // source, now limited by x1 <= 1, drops to 1.
  ASSERT_EQ(ZRNXchgbounds(src, 1, &col, &u, &zero), 0) << probError(src);
  int ss = -1, sol = -1;
  ASSERT_EQ(ZRNXoptimize(dst, "", &ss, &sol), 0) << probError(dst);
  EXPECT_EQ(sol, kSolOptimal);
  EXPECT_NEAR(dblAttr(dst, kMipObj), 4.0, 1e-9);
  ASSERT_EQ(ZRNXoptimize(src, "", nullptr, nullptr), 0) << probError(src);
  EXPECT_NEAR(dblAttr(src, kMipObj), 1.0, 1e-9);
}

}  // namespace
