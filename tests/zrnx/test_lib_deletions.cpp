// Rows and columns deleted one call at a time (the library records them and
// applies them together before the next other call) read back exactly as a
// plain model kept beside them says, whatever the order of deletions and
// reads.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "test_lib_solve_util.hpp"
#include "zrnx.h"

using namespace solvetest;

namespace {

// The model as the test keeps it: names and the matrix by name.
struct Reference {
  std::vector<std::string> rows, cols;
  std::map<std::pair<std::string, std::string>, double> coef;
};

void setNames(ZRNXprob p, int type, const std::vector<std::string> &n) {
  std::string buf;
  for (const auto &s : n) buf += s + '\0';
  ASSERT_EQ(ZRNXaddnames(p, type, buf.data(), 0, static_cast<int>(n.size()) - 1), 0) << probError(p);
}

std::vector<std::string> getNames(ZRNXprob p, int type, int n) {
  std::vector<std::string> out;
  if (n == 0) return out;
  int len = static_cast<int>(intAttr(p, 1028));
  size_t w = static_cast<size_t>(8 * len + 1);
  std::vector<char> buf(static_cast<size_t>(n) * w);
  EXPECT_EQ(ZRNXgetnames(p, type, buf.data(), 0, n - 1), 0) << probError(p);
  for (int k = 0; k < n; ++k) out.emplace_back(buf.data() + static_cast<size_t>(k) * w);
  return out;
}

void expectSame(ZRNXprob p, const Reference &r, int step) {
  const int m = static_cast<int>(intAttr(p, 1001)), n = static_cast<int>(intAttr(p, 1018));
  ASSERT_EQ(m, static_cast<int>(r.rows.size())) << "step " << step;
  ASSERT_EQ(n, static_cast<int>(r.cols.size())) << "step " << step;
  EXPECT_EQ(getNames(p, 1, m), r.rows) << "step " << step;
  EXPECT_EQ(getNames(p, 2, n), r.cols) << "step " << step;
  std::map<std::pair<std::string, std::string>, double> got;
  if (m > 0) {
    int64_t nz = 0;
    ASSERT_EQ(ZRNXgetrows64(p, nullptr, nullptr, nullptr, 0, &nz, 0, m - 1), 0) << probError(p);
    std::vector<int64_t> st(static_cast<size_t>(m) + 1);
    std::vector<int> ci(static_cast<size_t>(nz) + 1);
    std::vector<double> cv(static_cast<size_t>(nz) + 1);
    ASSERT_EQ(ZRNXgetrows64(p, st.data(), ci.data(), cv.data(), nz, &nz, 0, m - 1), 0) << probError(p);
    for (int i = 0; i < m; ++i)
      for (int64_t k = st[static_cast<size_t>(i)]; k < st[static_cast<size_t>(i) + 1]; ++k)
        got[{r.rows[static_cast<size_t>(i)], r.cols[static_cast<size_t>(ci[static_cast<size_t>(k)])]}] =
            cv[static_cast<size_t>(k)];
  }
  EXPECT_EQ(got, r.coef) << "step " << step;
}

TEST(Deletions, SingleDeletionsMixedWithReads) {
  const int m = 60, n = 40;
  Prob p;
  Model model;
  model.obj.assign(n, 1.0);
  model.lb.assign(n, 0.0);
  model.ub.assign(n, 10.0);
  Reference ref;
  for (int j = 0; j < n; ++j) ref.cols.push_back("c" + std::to_string(j));
  for (int i = 0; i < m; ++i) {
    ref.rows.push_back("r" + std::to_string(i));
    Row row{'L', 100.0, {}};
    for (int k = 0; k < 4; ++k) {
      int j = (i * 7 + k * 3) % n;
      row.e.push_back({j, i + k + 1.0});
      ref.coef[{ref.rows.back(), ref.cols[static_cast<size_t>(j)]}] += i + k + 1.0;
    }
    model.rows.push_back(row);
  }
  load(p, model);
  setNames(p, 1, ref.rows);
  setNames(p, 2, ref.cols);

  unsigned seed = 12345;
  auto rnd = [&](int below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(below));
  };
  auto dropRow = [&](int i) {
    std::string name = ref.rows[static_cast<size_t>(i)];
    std::erase_if(ref.coef, [&](const auto &e) { return e.first.first == name; });
    ref.rows.erase(ref.rows.begin() + i);
  };
  auto dropCol = [&](int j) {
    std::string name = ref.cols[static_cast<size_t>(j)];
    std::erase_if(ref.coef, [&](const auto &e) { return e.first.second == name; });
    ref.cols.erase(ref.cols.begin() + j);
  };
  for (int step = 0; step < 120 && ref.rows.size() > 3 && ref.cols.size() > 3; ++step) {
    switch (rnd(6)) {
      case 0:
      case 1: {
        int i = rnd(static_cast<int>(ref.rows.size()));
        ASSERT_EQ(ZRNXdelrows(p, 1, &i), 0) << probError(p);
        dropRow(i);
        break;
      }
      case 2: {
        int j = rnd(static_cast<int>(ref.cols.size()));
        ASSERT_EQ(ZRNXdelcols(p, 1, &j), 0) << probError(p);
        dropCol(j);
        break;
      }
      case 3: {
        // Several in one call (one of them twice), in the numbering before it.
        int a = rnd(static_cast<int>(ref.rows.size())), b = rnd(static_cast<int>(ref.rows.size()));
        int idx[] = {a, b, a};
        ASSERT_EQ(ZRNXdelrows(p, 3, idx), 0) << probError(p);
        dropRow(std::max(a, b));
        if (a != b) dropRow(std::min(a, b));
        break;
      }
      case 4: {
        // A bad index is refused against the count the caller sees, and
        // nothing changes.
        int bad = static_cast<int>(ref.rows.size());
        ASSERT_NE(ZRNXdelrows(p, 1, &bad), 0);
        EXPECT_EQ(probError(p), "Index " + std::to_string(bad) + " of the rows to delete is out of range: there are " +
                                    std::to_string(bad));
        break;
      }
      default: expectSame(p, ref, step); break;
    }
  }
  expectSame(p, ref, -1);
  // And the model solves (min sum of columns >= 0: 0).
  int status = 0, sol = 0;
  ASSERT_EQ(ZRNXoptimize(p, "", &status, &sol), 0) << probError(p);
  EXPECT_EQ(sol, kSolOptimal);
  EXPECT_EQ(dblAttr(p, kLpObj), 0.0);
}

TEST(Deletions, WaitingDeletionsReachCopies) {
  Prob a, b;
  Model model;
  model.obj = {1, 2, 3};
  model.lb = {0, 0, 0};
  model.ub = {1, 1, 1};
  model.rows = {{'G', 1, {{0, 1}, {1, 1}}}, {'G', 1, {{1, 1}, {2, 1}}}, {'G', 1, {{0, 1}, {2, 1}}}};
  load(a, model);
  int first = 0, last = 2;
  ASSERT_EQ(ZRNXdelrows(a, 1, &first), 0) << probError(a);
  ASSERT_EQ(ZRNXdelcols(a, 1, &last), 0) << probError(a);
  // A copy sees the problem with both deletions done: min x0 + 2 x1 with
  // x1 >= 1 (row 1 without x2) and x0 >= 1 (row 2 without x2): 3.
  ASSERT_EQ(ZRNXcopyprob(b, a, "copy"), 0) << probError(b);
  EXPECT_EQ(intAttr(b, 1001), 2);
  EXPECT_EQ(intAttr(b, 1018), 2);
  int status = 0, sol = 0;
  ASSERT_EQ(ZRNXoptimize(b, "", &status, &sol), 0) << probError(b);
  EXPECT_EQ(dblAttr(b, kLpObj), 3.0);
}

}  // namespace
