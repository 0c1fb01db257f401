// User functions of a nonlinear problem: registration, the calls through
// which the library evaluates them (values and derivatives), failures
// reported by the function, formulas that call them, copies and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "zrnx.h"

namespace {

// Reads the last error recorded on nl into a zeroed buffer of the library's maximum message length
// and returns only the text. The numeric code is fetched but thrown away, so the tests compare
// whole messages word for word.
std::string nlError(ZRNLprob nl) {
  char text[ZRNX_MAXMESSAGELENGTH] = {0};
  int code = 0;
  ZRNLgetlasterror(nl, &code, text, sizeof text, nullptr);
  return text;
}

// What the functions below see of their context.
struct Ctx {
  // Set in SetUp, and again for a copy's own context, so that prodExp can report its failure on
  // the problem that is evaluating it.
  ZRNLprob nl = nullptr;
  // Counts every entry, failing ones included; the copy test uses it to tell which context a call
  // reached.
  int calls = 0;
  // The functions never clear this flag, so every call fails for as long as a test leaves it true.
  bool failNext = false;
};

// x0 * exp(x1), value only; fails through ZRNLsetfunctionerror on request.
double prodExp(const double *x, void *context) {
  auto *c = static_cast<Ctx *>(context);
  ++c->calls;
  // A value-only function has no return code, so it flags the failure on the problem and returns a
  // dummy 0.0; the failure test shows that the caller's output then stays untouched.
  if (c->failNext) {
    ZRNLsetfunctionerror(c->nl);
    return 0.0;
  }
  return x[0] * std::exp(x[1]);
}

// x0^2 * x1 with both partial derivatives where the deltas ask.
int sqTimes(const double *x, const double *deltas, double *value, double *partials, void *context) {
  auto *c = static_cast<Ctx *>(context);
  ++c->calls;
  // The derivative kind reports failure through its nonzero return, and the library repeats that
  // number in its message as "(code 3)".
  if (c->failNext) return 3;
  *value = x[0] * x[0] * x[1];
  // With null deltas only the value is wanted. A zero delta skips its partial, so any entry not
  // asked for keeps what the caller put there. For x = {3, 2} this gives value 18, partial 0 = 12
  // and partial 1 = 9.
  if (deltas) {
    if (deltas[0] != 0.0) partials[0] = 2 * x[0] * x[1];
    if (deltas[1] != 0.0) partials[1] = x[0] * x[0];
  }
  return 0;
}

// Each overload casts one of the two callback signatures to the generic pointer type that
// ZRNLadduserfunction takes, so the call sites need no casts of their own.
void (*asFn(double (*f)(const double *, void *)))(void) { return reinterpret_cast<void (*)(void)>(f); }
void (*asFn(int (*f)(const double *, const double *, double *, double *, void *)))(void) {
  return reinterpret_cast<void (*)(void)>(f);
}

class UserFunc : public ::testing::Test {
 protected:
  // The environments are set up before the problems, and the nonlinear problem is created on prob.
  // The model has two columns with upper bound 10 and one "L" row on column 0 with rhs 5, which is
  // row 0 for the formula test. A failing ASSERT here aborts the test.
  void SetUp() override {
    ASSERT_EQ(ZRNXinit(nullptr), 0);
    ASSERT_EQ(ZRNLinit(), 0);
    ASSERT_EQ(ZRNXcreateprob(&prob), 0);
    ASSERT_EQ(ZRNLcreateprob(&nl, &prob), 0);
    ctx.nl = nl;
    double ub[] = {10, 10};
    ASSERT_EQ(ZRNXaddcols64(prob, 2, 0, nullptr, nullptr, nullptr, nullptr, nullptr, ub), 0);
    int64_t start[] = {0};
    int cols[] = {0};
    double vals[] = {1}, rhs[] = {5};
    ASSERT_EQ(ZRNXaddrows64(prob, 1, 1, "L", rhs, nullptr, start, cols, vals), 0);
  }
  // Releases everything in the reverse order of SetUp.
  void TearDown() override {
    ZRNLdestroyprob(nl);
    ZRNXdestroyprob(prob);
    ZRNLfree();
    ZRNXfree();
  }
  // Registers the function with 2 inputs, 1 output and no options. If the library refuses it, the
  // index stays -1, as the bad-registration test confirms.
  int addValue(const char *name = "prodexp") {
    int index = -1;
    EXPECT_EQ(ZRNLadduserfunction(nl, name, ZRNL_USERFUNC_VALUE, 2, 1, 0, asFn(prodExp), &ctx, &index), 0) << nlError(nl);
    return index;
  }
  int addDeriv() {
    int index = -1;
    EXPECT_EQ(ZRNLadduserfunction(nl, "sqtimes", ZRNL_USERFUNC_DERIV, 2, 1, 0, asFn(sqTimes), &ctx, &index), 0)
        << nlError(nl);
    return index;
  }
  ZRNXprob prob = nullptr;
  ZRNLprob nl = nullptr;
  Ctx ctx;
};

// Indices are handed out from 0 in registration order, and an index equal to the count is out of
// range.
TEST_F(UserFunc, IndicesFollowRegistrationAndDescribeTheFunction) {
  EXPECT_EQ(addValue(), 0);
  EXPECT_EQ(addDeriv(), 1);
  char name[64] = {0};
  int kind = 0, nin = 0;
  ASSERT_EQ(ZRNLgetuserfunction(nl, 1, name, &kind, &nin), 0);
  EXPECT_STREQ(name, "sqtimes");
  EXPECT_EQ(kind, ZRNL_USERFUNC_DERIV);
  EXPECT_EQ(nin, 2);
  EXPECT_NE(ZRNLgetuserfunction(nl, 2, name, &kind, &nin), 0);
  EXPECT_EQ(nlError(nl), "There is no user function 2 (2 user functions are registered)");
}

TEST_F(UserFunc, ValueOnlyFunctionIsCalledWithItsContext) {
  int f = addValue();
  double x[] = {3.0, 0.5}, v = 0.0;
  // Null deltas and null partials ask for the value alone.
  ASSERT_EQ(ZRNLevaluserfunction(nl, f, x, nullptr, &v, nullptr), 0) << nlError(nl);
  EXPECT_DOUBLE_EQ(v, 3.0 * std::exp(0.5));
  EXPECT_EQ(ctx.calls, 1);
  // Derivatives cannot be asked of it.
  double d[] = {1, 1}, part[2] = {0, 0};
  EXPECT_NE(ZRNLevaluserfunction(nl, f, x, d, &v, part), 0);
  EXPECT_EQ(nlError(nl), "User function 'prodexp' gives values only: it cannot be asked for derivatives");
}

TEST_F(UserFunc, DerivativesOnlyWhereTheDeltasAsk) {
  int f = addDeriv();
  double x[] = {3.0, 2.0}, v = 0.0;
  ASSERT_EQ(ZRNLevaluserfunction(nl, f, x, nullptr, &v, nullptr), 0) << nlError(nl);
  // The result is exact in double: 3 * 3 * 2 = 18.
  EXPECT_EQ(v, 18.0);
  // Any nonzero delta asks for its partial, however small. The -1 entries show which partials were
  // written.
  double both[] = {1e-6, 1e-6}, part[] = {-1, -1};
  ASSERT_EQ(ZRNLevaluserfunction(nl, f, x, both, &v, part), 0) << nlError(nl);
  EXPECT_EQ(part[0], 12.0);
  EXPECT_EQ(part[1], 9.0);
  // Because the first delta is zero, part2[0] keeps its -1 and only the partial for x1 is written.
  double second[] = {0.0, 1.0}, part2[] = {-1, -1};
  ASSERT_EQ(ZRNLevaluserfunction(nl, f, x, second, &v, part2), 0) << nlError(nl);
  EXPECT_EQ(part2[0], -1.0);
  EXPECT_EQ(part2[1], 9.0);
}

TEST_F(UserFunc, FailureReportedByTheFunctionFailsTheCallOnce) {
  int fv = addValue(), fd = addDeriv();
  // The value -7 is a marker: it proves that a failing call leaves the output as it was.
  double x[] = {1.0, 1.0}, v = -7.0;
  ctx.failNext = true;
  EXPECT_NE(ZRNLevaluserfunction(nl, fv, x, nullptr, &v, nullptr), 0);
  EXPECT_EQ(nlError(nl), "User function 'prodexp' reported an error while evaluating");
  EXPECT_EQ(v, -7.0);
  EXPECT_NE(ZRNLevaluserfunction(nl, fd, x, nullptr, &v, nullptr), 0);
  EXPECT_EQ(nlError(nl), "User function 'sqtimes' reported an error while evaluating (code 3)");
  // The report does not outlive the call that saw it.
  ctx.failNext = false;
  EXPECT_EQ(ZRNLevaluserfunction(nl, fv, x, nullptr, &v, nullptr), 0) << nlError(nl);
  EXPECT_DOUBLE_EQ(v, std::exp(1.0));
}

TEST_F(UserFunc, FormulasMayCallRegisteredFunctionsOnly) {
  // user(f, x0, x1) in row 0: the arguments in reverse order after the marker.
  std::vector<int> type = {22, 10, 10, 11, 0};
  std::vector<double> value = {0, 1, 0, 0, 0};
  int row = 0, col = -1000, start[] = {0, 5};
  double factor = 1.0;
  // The same token list is sent twice: it is refused while no function is registered and accepted
  // once index 0 exists.
  EXPECT_NE(ZRNLaddcoefs(nl, 1, &row, &col, &factor, start, 1, type.data(), value.data()), 0);
  // Searched with find rather than compared whole, so any prefix the library adds to this message
  // does not matter.
  EXPECT_NE(nlError(nl).find("unknown user function 0 (0 user functions are registered)"), std::string::npos);
  addValue();
  ASSERT_EQ(ZRNLaddcoefs(nl, 1, &row, &col, &factor, start, 1, type.data(), value.data()), 0) << nlError(nl);
  // A copy carries the functions its formulas call.
  ZRNXprob p2 = nullptr;
  ZRNLprob n2 = nullptr;
  ASSERT_EQ(ZRNXcreateprob(&p2), 0);
  ASSERT_EQ(ZRNLcreateprob(&n2, &p2), 0);
  ASSERT_EQ(ZRNXcopyprob(p2, prob, "copy"), 0);
  ASSERT_EQ(ZRNLcopyprob(n2, nl), 0) << nlError(n2);
  double x[] = {2.0, 0.0}, v = 0.0;
  // Index 0 in the copy calls prodExp with x = {2, 0}, giving 2 * exp(0) = 2. ctx.calls becoming 1
  // shows that the copy kept the original context pointer.
  ASSERT_EQ(ZRNLevaluserfunction(n2, 0, x, nullptr, &v, nullptr), 0) << nlError(n2);
  EXPECT_EQ(v, 2.0);
  EXPECT_EQ(ctx.calls, 1);
  // The copy can be given contexts of its own.
  Ctx own;
  own.nl = n2;
  // Once the copy's function has &own as its context, later calls reach own: ctx.calls stays at 1
  // and own.calls rises to 1.
  ASSERT_EQ(ZRNLchguserfunction(n2, 0, nullptr, &own), 0) << nlError(n2);
  ASSERT_EQ(ZRNLevaluserfunction(n2, 0, x, nullptr, &v, nullptr), 0) << nlError(n2);
  EXPECT_EQ(ctx.calls, 1);
  EXPECT_EQ(own.calls, 1);
  EXPECT_NE(ZRNLchguserfunction(n2, 1, nullptr, &own), 0);
  EXPECT_EQ(nlError(n2), "There is no user function 1 (1 user functions are registered)");
  // The copy is destroyed nonlinear part first, in the same order as TearDown.
  ZRNLdestroyprob(n2);
  ZRNXdestroyprob(p2);
}

// One registration that must be refused, with the exact message expected for it.
struct BadAdd {
  const char *name;
  int kind, nin, nout, options;
  bool nullFn;
  const char *message;
};

TEST_F(UserFunc, BadRegistrationsAreRefused) {
  // Each case breaks exactly one rule. The message in the long-name case keeps only the first 20
  // characters of the name, followed by "...".
  const BadAdd cases[] = {
      {"", 2, 1, 1, 0, false, "The user function's name is null or empty"},
      {"f", 3, 1, 1, 0, false, "The kind 3 of user function 'f' is not valid: 2 value only, 5 with derivatives"},
      {"f", 2, -1, 1, 0, false, "The number of inputs of user function 'f' must not be negative (got -1)"},
      {"f", 2, 1, 2, 0, false, "User function 'f' must have exactly one output (got 2)"},
      {"f", 2, 1, 1, 4, false, "The options 4 of user function 'f' are not valid: none are defined"},
      {"f", 2, 1, 1, 0, true, "The function pointer of user function 'f' is null"},
      {"a_name_that_is_far_too_long_for_the_buffer_of_sixty_four_bytes_x", 2, 1, 1, 0, false,
       "The user function's name 'a_name_that_is_far_t...' is longer than 63 bytes"},
  };
  for (const BadAdd &c : cases) {
    int index = -1;
    EXPECT_NE(ZRNLadduserfunction(nl, c.name, c.kind, c.nin, c.nout, c.options, c.nullFn ? nullptr : asFn(prodExp),
                                  &ctx, &index),
              0);
    EXPECT_EQ(nlError(nl), c.message);
    // A refused registration leaves the caller's index untouched.
    EXPECT_EQ(index, -1);
  }
  char name[64];
  // Since every registration above was refused, even index 0 is missing. Null kind and nin
  // pointers are passed here.
  EXPECT_NE(ZRNLgetuserfunction(nl, 0, name, nullptr, nullptr), 0);
  EXPECT_EQ(nlError(nl), "There is no user function 0 (0 user functions are registered)");
}

}  // namespace
