// The controls and attributes table, its enumeration calls and the typed
// getters and setters.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "zrnx.h"

namespace {

// Reads the problem's last error into a zero-filled buffer, so when the library writes nothing the
// result is an empty string; BadCalls relies on that to fall back to the nonlinear error.
std::string probError(ZRNXprob p) {
  char text[ZRNX_MAXMESSAGELENGTH] = {0};
  ZRNXgetlasterror(p, text);
  return text;
}

// Each test gets a fresh solver problem and a nonlinear problem created from it. TearDown destroys
// them in reverse order, the nonlinear one first since it was made from prob, then frees the
// nonlinear library before the solver library.
class Prob : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZRNXinit(nullptr), 0);
    ASSERT_EQ(ZRNLinit(), 0);
    ASSERT_EQ(ZRNXcreateprob(&prob), 0);
    ASSERT_EQ(ZRNLcreateprob(&nl, &prob), 0);
  }
  void TearDown() override {
    ZRNLdestroyprob(nl);
    ZRNXdestroyprob(prob);
    ZRNLfree();
    ZRNXfree();
  }
  ZRNXprob prob = nullptr;
  ZRNLprob nl = nullptr;
};

// Walks the table from ZRNXgetcalist_c up to the entry whose id is 0, which ends it. It returns
// null both when the list cannot be fetched and when the id is absent, so a caller's ASSERT_NE
// catches either.
const ZRNXcaentry *solverEntry(int id) {
  const ZRNXcaentry *list = nullptr;
  if (ZRNXgetcalist_c(&list) != 0) return nullptr;
  for (; list->id != 0; ++list)
    if (list->id == id) return list;
  return nullptr;
}

// Ids that the extension relies on, with their type and kind.
struct Fixed {
  int id;
  int flags;  // ZRNX_CAFLAG_* without INT64
};
// Short names keep the parameter list below readable; a control's flags combine its type flag with
// C.
constexpr int I = ZRNX_CAFLAG_INT, D = ZRNX_CAFLAG_DBL, C = ZRNX_CAFLAG_CONTROL;
class FixedIds : public ::testing::TestWithParam<Fixed> {};

TEST_P(FixedIds, AreListedWithTheirType) {
  const ZRNXcaentry *e = solverEntry(GetParam().id);
  ASSERT_NE(e, nullptr) << GetParam().id;
  EXPECT_EQ(e->flags & ~ZRNX_CAFLAG_INT64, GetParam().flags) << e->name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FixedIds,
    ::testing::Values(Fixed{1001, I}, Fixed{1018, I}, Fixed{1019, I}, Fixed{1004, I}, Fixed{1124, I},
                      Fixed{1214, I}, Fixed{1194, I}, Fixed{1005, I}, Fixed{1032, I}, Fixed{1325, I},
                      Fixed{1327, I}, Fixed{1010, I}, Fixed{1011, I}, Fixed{1028, I}, Fixed{1030, I},
                      Fixed{1053, I}, Fixed{1158, I}, Fixed{1394, I}, Fixed{1397, I}, Fixed{1399, I},
                      Fixed{2001, D}, Fixed{2003, D}, Fixed{2008, D}, Fixed{8035, I | C}, Fixed{8001, D | C},
                      Fixed{8002, D | C}, Fixed{8003, D | C}, Fixed{8004, I | C}, Fixed{8005, I | C},
                      Fixed{8006, I | C}, Fixed{8007, D | C}, Fixed{8008, D | C}, Fixed{8009, D | C},
                      Fixed{8010, I | C}, Fixed{8011, I | C}));

// ZRNXgetcalist_c and ZRNXgetcalist_d both end at id 0. They must hold the same number of entries,
// more than 40, and the second must be in strictly rising id order.
TEST(Lists, SolverListsAreWellFormed) {
  const ZRNXcaentry *byTable = nullptr, *byId = nullptr;
  ASSERT_EQ(ZRNXgetcalist_c(&byTable), 0);
  ASSERT_EQ(ZRNXgetcalist_d(&byId), 0);
  std::set<std::string> names;
  size_t n = 0;
  for (const ZRNXcaentry *e = byTable; e->id != 0; ++e, ++n) {
    // Names may only use upper-case letters, digits and underscores; the cast to unsigned char
    // keeps isupper and isdigit defined for bytes above 127.
    for (const char *c = e->name; *c; ++c)
      EXPECT_TRUE(std::isupper(static_cast<unsigned char>(*c)) || std::isdigit(static_cast<unsigned char>(*c)) || *c == '_')
          << e->name;
    EXPECT_TRUE(names.insert(e->name).second) << "duplicate " << e->name;
  }
  size_t m = 0;
  for (const ZRNXcaentry *e = byId; e->id != 0; ++e, ++m) {
    // The first entry has no predecessor to compare with; strictly rising ids also rule out a
    // repeated id.
    if (m > 0) {
      EXPECT_LT(e[-1].id, e->id);
    }
  }
  EXPECT_EQ(n, m);
  EXPECT_GT(n, 40u);
}

TEST(Lists, NonlinearListsAndControlCode) {
  const ZRNXcaentry *nlList = nullptr, *inner = nullptr;
  ASSERT_EQ(ZRNLgetcalist(&nlList), 0);
  ASSERT_EQ(ZRNLgetKTRcalist(&inner), 0);
  std::set<int> ids;
  // Unlike the solver list, the nonlinear lists are read from index 1 and end at an entry with an
  // empty name rather than at id 0.
  for (const ZRNXcaentry *e = nlList + 1; e->name[0]; ++e) ids.insert(e->id);
  for (int id : {11999, 12000, 12013, 12016, 12026, 12044, 12062, 12179, 12601, 12146, 12415})
    EXPECT_TRUE(ids.count(id)) << id;
  EXPECT_NE(inner[1].name[0], '\0');

  // The names are spelt in mixed case and each must still resolve; 12601 reports only the hidden
  // flag, with no type flag.
  struct Case {
    const char *name;
    int id, flags;
  } cases[] = {
      {"zrnl_postsolve", 12420, ZRNL_CAFLAG_INT | ZRNL_CAFLAG_CONTROL},
      {"NLOBJSENSE", 12146, ZRNL_CAFLAG_DBL | ZRNL_CAFLAG_CONTROL},
      {"NlStatus", 12044, ZRNL_CAFLAG_INT},
      {"nlobjval", 12179, ZRNL_CAFLAG_DBL},
      {"nlproblem", 12601, ZRNL_CAFLAG_HIDDEN},
  };
  for (const Case &c : cases) {
    int id = 0, flags = 0;
    ASSERT_EQ(ZRNLcontrolcode(c.name, &id, &flags), 0) << c.name;
    EXPECT_EQ(id, c.id) << c.name;
    EXPECT_EQ(flags, c.flags) << c.name;
  }
  int id = 0, flags = 0;
  // "rows" names a solver attribute, not a nonlinear one, so the nonlinear lookup must fail.
  EXPECT_NE(ZRNLcontrolcode("rows", &id, &flags), 0);
}

TEST_F(Prob, DefaultsAndRoundTrips) {
  int v = -1;
  // Control 8035 defaults to 1; setting it to 0 and then calling ZRNXsetdefaultcontrol must bring
  // the 1 back.
  ASSERT_EQ(ZRNXgetintcontrol(prob, 8035, &v), 0);
  EXPECT_EQ(v, 1);
  ASSERT_EQ(ZRNXsetintcontrol(prob, 8035, 0), 0);
  ASSERT_EQ(ZRNXgetintcontrol(prob, 8035, &v), 0);
  EXPECT_EQ(v, 0);
  ASSERT_EQ(ZRNXsetdefaultcontrol(prob, 8035), 0);
  ASSERT_EQ(ZRNXgetintcontrol(prob, 8035, &v), 0);
  EXPECT_EQ(v, 1);

  double d = 0;
  ASSERT_EQ(ZRNXsetdblcontrol(prob, 8001, 12.5), 0);
  ASSERT_EQ(ZRNXgetdblcontrol(prob, 8001, &d), 0);
  EXPECT_EQ(d, 12.5);
  int64_t big = 0;
  // 5000000000 exceeds the 32-bit maximum 2147483647, so the 64-bit setter stores it but the
  // 32-bit getter must refuse and mention 64-bit in its message.
  ASSERT_EQ(ZRNXsetintcontrol64(prob, 8012, INT64_C(5000000000)), 0);
  ASSERT_EQ(ZRNXgetintcontrol64(prob, 8012, &big), 0);
  EXPECT_EQ(big, INT64_C(5000000000));
  EXPECT_NE(ZRNXgetintcontrol(prob, 8012, &v), 0);  // does not fit 32 bits
  EXPECT_NE(probError(prob).find("64-bit"), std::string::npos);

  // One byte more than the maximum string length leaves room for the terminating zero.
  char s[ZRNX_MAXSTRINGLENGTH + 1];
  ASSERT_EQ(ZRNXsetstrcontrol(prob, 8100, "RHS2"), 0);
  ASSERT_EQ(ZRNXgetstrcontrol(prob, 8100, s), 0);
  EXPECT_STREQ(s, "RHS2");
  int bytes = 0;
  // With a null buffer the call only reports the size: the four characters of "RHS2" plus the
  // terminating zero make 5.
  ASSERT_EQ(ZRNXgetstringcontrol(prob, 8100, nullptr, 0, &bytes), 0);
  EXPECT_EQ(bytes, 5);

  ZRNXprob other = nullptr;
  ASSERT_EQ(ZRNXcreateprob(&other), 0);
  // The destination comes first, so other takes prob's controls, including the 12.5 set above;
  // ZRNXsetdefaults then resets it to the default ZRNX_INFINITY.
  ASSERT_EQ(ZRNXcopycontrols(other, prob), 0);
  ASSERT_EQ(ZRNXgetdblcontrol(other, 8001, &d), 0);
  EXPECT_EQ(d, 12.5);
  ASSERT_EQ(ZRNXsetdefaults(other), 0);
  ASSERT_EQ(ZRNXgetdblcontrol(other, 8001, &d), 0);
  EXPECT_EQ(d, ZRNX_INFINITY);
  ZRNXdestroyprob(other);

  // The nonlinear problem has its own control setters and getters, checked here with ids from the
  // nonlinear list.
  ASSERT_EQ(ZRNLsetintcontrol(nl, 12415, 0), 0);
  ASSERT_EQ(ZRNLgetintcontrol(nl, 12415, &v), 0);
  EXPECT_EQ(v, 0);
  ASSERT_EQ(ZRNLsetdblcontrol(nl, 12146, -1.0), 0);
  ASSERT_EQ(ZRNLgetdblcontrol(nl, 12146, &d), 0);
  EXPECT_EQ(d, -1.0);
}

// Calls that must fail, with a piece of the message they leave.
struct Bad {
  const char *what;
  // A plain function pointer taking both handles lets one table mix solver and nonlinear calls;
  // the captureless lambdas below convert to it.
  int (*call)(ZRNXprob, ZRNLprob);
  const char *message;
};
// Deriving from the Prob fixture gives each failing call its own fresh pair of problems.
class BadCalls : public Prob, public ::testing::WithParamInterface<Bad> {};

TEST_P(BadCalls, FailWithAMessage) {
  EXPECT_NE(GetParam().call(prob, nl), 0) << GetParam().what;
  // A solver call leaves its message on prob; when that is empty, the message is taken from the
  // nonlinear problem's last error instead.
  std::string msg = probError(prob);
  if (msg.empty()) {
    int code = 0;
    char text[512] = {0};
    ZRNLgetlasterror(nl, &code, text, sizeof text, nullptr);
    msg = text;
  }
  EXPECT_NE(msg.find(GetParam().message), std::string::npos) << GetParam().what << ": " << msg;
}

// Captureless lambdas cannot refer to locals, so their output arguments point at these
// namespace-scope variables.
int iv;
int64_t lv;
double dv;
void *pv;

// Each entry names the case, makes one call that must fail and gives a piece of the expected
// message. 8001 accepts only values from 0 upward, 0.0 / 0.0 yields a NaN, a new problem has no
// objective 1 and no solve result, and 2001 is refused by the nonlinear getter.
INSTANTIATE_TEST_SUITE_P(
    Controls, BadCalls,
    ::testing::Values(
        Bad{"unknown control", [](ZRNXprob p, ZRNLprob) { return ZRNXgetintcontrol(p, 9999, &iv); }, "Unknown control id 9999"},
        Bad{"attribute as control", [](ZRNXprob p, ZRNLprob) { return ZRNXgetintcontrol(p, 1001, &iv); }, "is an attribute, not a control"},
        Bad{"control as attribute", [](ZRNXprob p, ZRNLprob) { return ZRNXgetdblattrib(p, 8001, &dv); }, "is a control, not an attribute"},
        Bad{"double control as int", [](ZRNXprob p, ZRNLprob) { return ZRNXgetintcontrol64(p, 8001, &lv); }, "is of type double, not integer"},
        Bad{"int control as double", [](ZRNXprob p, ZRNLprob) { return ZRNXsetdblcontrol(p, 8004, 1.0); }, "is of type integer, not double"},
        Bad{"string attribute as int", [](ZRNXprob p, ZRNLprob) { return ZRNXgetintattrib64(p, 3001, &lv); }, "is of type string"},
        Bad{"out of range", [](ZRNXprob p, ZRNLprob) { return ZRNXsetintcontrol(p, 8005, 2); }, "outside the range"},
        Bad{"negative time", [](ZRNXprob p, ZRNLprob) { return ZRNXsetdblcontrol(p, 8001, -1.0); }, "outside the range"},
        Bad{"nan", [](ZRNXprob p, ZRNLprob) { return ZRNXsetdblcontrol(p, 8002, 0.0 / 0.0); }, "not a number"},
        Bad{"null value", [](ZRNXprob p, ZRNLprob) { return ZRNXgetintcontrol(p, 8004, nullptr); }, "value argument is null"},
        Bad{"null string", [](ZRNXprob p, ZRNLprob) { return ZRNXsetstrcontrol(p, 8100, nullptr); }, "is null"},
        Bad{"objective index", [](ZRNXprob p, ZRNLprob) { return ZRNXgetobjintcontrol(p, 1, 20001, &iv); }, "Objective index 1 is out of range"},
        Bad{"objective control type", [](ZRNXprob p, ZRNLprob) { return ZRNXgetobjdblcontrol(p, 0, 20001, &dv); }, "is of type integer"},
        Bad{"objective control id", [](ZRNXprob p, ZRNLprob) { return ZRNXsetobjdblcontrol(p, 0, 20009, 1.0); }, "Unknown objective control id 20009"},
        Bad{"no solve yet", [](ZRNXprob p, ZRNLprob) { return ZRNXgetobjdblattrib(p, 0, 2001, &dv); }, "Solve index 0 is out of range"},
        Bad{"nl sense", [](ZRNXprob, ZRNLprob n) { return ZRNLsetdblcontrol(n, 12146, 0.5); }, "not valid"},
        Bad{"nl solver id", [](ZRNXprob, ZRNLprob n) { return ZRNLgetdblattrib(n, 2001, &dv); }, "Unknown nonlinear attribute id 2001"},
        Bad{"nl pointer as int", [](ZRNXprob, ZRNLprob n) { return ZRNLgetintattrib(n, 12601, &iv); }, "is of type pointer"},
        Bad{"nl int as pointer", [](ZRNXprob, ZRNLprob n) { return ZRNLgetptrattrib(n, 12044, &pv); }, "not pointer"}));

// 20001 is an integer objective control and 20002 to 20005 are double ones; each double control on
// objective 0 is set to 0.25 times its id, so for example 20002 gets 5000.5.
TEST_F(Prob, ObjectiveControls) {
  int prio = -1;
  double w = 0;
  ASSERT_EQ(ZRNXsetobjintcontrol(prob, 0, 20001, 4), 0);
  ASSERT_EQ(ZRNXgetobjintcontrol(prob, 0, 20001, &prio), 0);
  EXPECT_EQ(prio, 4);
  for (int id : {20002, 20003, 20004, 20005}) {
    ASSERT_EQ(ZRNXsetobjdblcontrol(prob, 0, id, 0.25 * id), 0) << id;
    ASSERT_EQ(ZRNXgetobjdblcontrol(prob, 0, id, &w), 0) << id;
    EXPECT_EQ(w, 0.25 * id);
  }
  // Attribute 2006 reads back the value last given to objective control 20005, which is 0.25 *
  // 20005 = 5001.25.
  double constant = 0;
  ASSERT_EQ(ZRNXgetdblattrib(prob, 2006, &constant), 0);
  EXPECT_EQ(constant, 0.25 * 20005);
}

TEST_F(Prob, AttributesOfAnEmptyProblem) {
  // These are the expected integer attribute values on a problem with nothing loaded, read through
  // the 64-bit getter.
  struct {
    int id;
    int64_t value;
  } ints[] = {{1001, 0}, {1018, 0}, {1124, 0}, {1214, 0}, {1397, 1}, {1399, 0}, {1394, 0}, {1053, 0}, {1028, 1}};
  for (auto [id, want] : ints) {
    int64_t v = -1;
    ASSERT_EQ(ZRNXgetintattrib64(prob, id, &v), 0) << id;
    EXPECT_EQ(v, want) << id;
  }
  double sense = 0;
  ASSERT_EQ(ZRNXgetdblattrib(prob, 2008, &sense), 0);
  EXPECT_EQ(sense, 1.0);
  // A new problem is named "noname", and attribute 1158 then reports 7: its six characters plus
  // the terminating zero.
  char name[ZRNX_MAXSTRINGLENGTH + 1];
  ASSERT_EQ(ZRNXgetstrattrib(prob, 3001, name), 0);
  EXPECT_STREQ(name, "noname");
  int bytes = 0;
  ASSERT_EQ(ZRNXgetintattrib(prob, 1158, &bytes), 0);
  EXPECT_EQ(bytes, 7);  // room for the name and its terminating zero

  // "timelimit" resolves to control 8001 with type 3, the code that goes with its double flag, and
  // "ROWS" to attribute 1001 with type 1. Asking for a control's name as an attribute still
  // succeeds, but gives id 0 and type 0.
  int id = -1, type = -1;
  ASSERT_EQ(ZRNXgetcontrolinfo(prob, "timelimit", &id, &type), 0);
  EXPECT_EQ(id, 8001);
  EXPECT_EQ(type, 3);
  ASSERT_EQ(ZRNXgetattribinfo(prob, "ROWS", &id, &type), 0);
  EXPECT_EQ(id, 1001);
  EXPECT_EQ(type, 1);
  ASSERT_EQ(ZRNXgetattribinfo(prob, "timelimit", &id, &type), 0);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(type, 0);
  // On a fresh nonlinear problem, attribute 12044 reads 0 and 12013 reads -1.
  int nlstatus = -1, eq = 0;
  ASSERT_EQ(ZRNLgetintattrib(nl, 12044, &nlstatus), 0);
  EXPECT_EQ(nlstatus, 0);
  ASSERT_EQ(ZRNLgetintattrib(nl, 12013, &eq), 0);
  EXPECT_EQ(eq, -1);
}

// Every entry of the three lists has a user-facing description; a numeric
// control's default and range are the ones the setters enforce.
TEST(Lists, EveryEntryIsDescribed) {
  const ZRNXcaentry *solver = nullptr, *nl = nullptr, *inner = nullptr;
  ASSERT_EQ(ZRNXgetcalist_c(&solver), 0);
  ASSERT_EQ(ZRNLgetcalist(&nl), 0);
  ASSERT_EQ(ZRNLgetKTRcalist(&inner), 0);
  std::vector<const ZRNXcaentry *> all;
  // As in the tests above, the solver list ends at id 0, while the two nonlinear lists start at
  // index 1 and end at an empty name.
  for (const ZRNXcaentry *e = solver; e->id != 0; ++e) all.push_back(e);
  for (const ZRNXcaentry *list : {nl, inner})
    for (const ZRNXcaentry *e = list + 1; e->name[0]; ++e) all.push_back(e);
  for (const ZRNXcaentry *e : all) {
    // Each id's document must carry the same name as its list entry and a meaning longer than ten
    // characters.
    ZRNXcadoc doc{};
    ASSERT_EQ(ZRNXgetcadoc(e->id, &doc), 0) << e->name;
    EXPECT_STREQ(doc.name, e->name);
    ASSERT_NE(doc.meaning, nullptr) << e->name;
    EXPECT_GT(std::strlen(doc.meaning), 10u) << e->name;
  }
  // For 8001, type 3 with lo 0 and hi ZRNX_INFINITY matches the setter refusing -1.0 in BadCalls;
  // 8004 is integer, with default 0 and upper bound 1024.
  ZRNXcadoc t{};
  ASSERT_EQ(ZRNXgetcadoc(8001, &t), 0);
  EXPECT_EQ(t.type, 3);
  EXPECT_EQ(t.is_control, 1);
  EXPECT_EQ(t.ddefault, ZRNX_INFINITY);
  EXPECT_EQ(t.lo, 0.0);
  EXPECT_EQ(t.hi, ZRNX_INFINITY);
  ASSERT_EQ(ZRNXgetcadoc(8004, &t), 0);
  EXPECT_EQ(t.type, 1);
  EXPECT_EQ(t.idefault, 0);
  EXPECT_EQ(t.hi, 1024.0);
  ASSERT_EQ(ZRNXgetcadoc(1001, &t), 0);
  EXPECT_EQ(t.is_control, 0);
  // Objective controls report is_control 2, where 8001 reports 1 and attribute 1001 reports 0.
  for (int id = 20001; id <= 20005; ++id) {
    ASSERT_EQ(ZRNXgetcadoc(id, &t), 0) << id;
    EXPECT_EQ(t.is_control, 2);
    EXPECT_GT(std::strlen(t.meaning), 10u);
  }
  // After the loop t still holds the document of 20005, whose name is RHS.
  EXPECT_STREQ(t.name, "RHS");
  ASSERT_EQ(ZRNXgetcadoc(20001, &t), 0);
  EXPECT_EQ(t.type, 1);
  EXPECT_EQ(t.idefault, 0);
  EXPECT_EQ(t.lo, -1e9);

  // An unknown id fails, and with no problem to hold it the message is read back through
  // ZRNX_ge_getlasterror.
  EXPECT_NE(ZRNXgetcadoc(7777, &t), 0);
  int code = 0;
  char text[256];
  int bytes = 0;
  ASSERT_EQ(ZRNX_ge_getlasterror(&code, text, sizeof text, &bytes), 0);
  EXPECT_STREQ(text, "Unknown control or attribute id 7777");
  // A null output pointer is refused as well.
  EXPECT_NE(ZRNXgetcadoc(8001, nullptr), 0);
}

}  // namespace
