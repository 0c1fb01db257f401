// C entry points that change and read single nonlinear coefficients and the
// nonlinear formulas of rows, as tokens and as text (nl/formulatext.hpp),
// and evaluate them.
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/capi.hpp"
#include "nl/eval.hpp"
#include "nl/formulatext.hpp"
#include "nl/nlstore.hpp"

using namespace zrnx;

namespace {

// The nonlinear problem of a problem, its store following the problem.
NlProblem &nlOf(Problem &p, const char *function) {
  // Every entry point on the problem resolves its nonlinear problem here, so the store is
  // re-attached to p before each use. A problem without a nonlinear problem is an argument error
  // that names the calling C function.
  if (!p.nl) fail(kErrArgument, "%s: the problem has no nonlinear problem; create one with ZRNLcreateprob", function);
  p.nl->store.attach(&p);
  return *p.nl;
}

// The token checks and the parser test column and user-function references against these two
// counts: the problem's current columns and the store's user functions.
nl::FormulaLimits limitsOf(const Problem &p, const NlStore &s) { return {p.store.ncols(), s.nuserfuncs()}; }

// A whole formula (its end token the last of n tokens) in parsed form.
nl::Formula readTokens(const Problem &p, const NlStore &s, int parsed, const int *type, const double *value, int n) {
  // The form must be exactly 0 or 1. Any other value, a non-positive count or a missing array
  // fails before any token is read.
  if (parsed != 0 && parsed != 1) fail(kErrArgument, "The formula form %d is not valid: 1 parsed, 0 unparsed", parsed);
  if (n <= 0 || !type || !value) fail(kErrArgument, "The formula's token types or values are missing");
  // Parsed tokens are only checked. Unparsed (infix) tokens are converted by parseInfix. Either
  // way the result is in parsed form, which is the only form the store holds.
  return parsed ? nl::checkParsed(type, value, n, limitsOf(p, s)) : nl::parseInfix(type, value, n, limitsOf(p, s));
}

// The coefficient (row, col) becomes factor * formula: the last added one of
// that row and column is replaced, or a new one added.  A null factor keeps
// the factor (1 for a new coefficient); a null formula keeps the formula of
// the existing coefficient.
void changeCoef(Problem &p, NlStore &s, int row, int col, const double *factor, const nl::Formula *formula) {
  // Only the row must exist. A negative col is allowed and means a coefficient without a column,
  // as setRowFormula stores with -1, so only non-negative columns are checked.
  p.store.checkRow(row);
  if (col >= 0) p.store.checkCol(col);
  if (factor && !std::isfinite(*factor)) fail(kErrArgument, "The factor is not a finite number");
  const NlCoef *old = nullptr;
  // Scans the row's coefficients, and old ends at the last one with this column, so the last added
  // one is the one replaced.
  auto it = s.data().rows.find(row);
  if (it != s.data().rows.end())
    for (const NlCoef &c : it->second)
      if (c.col == col) old = &c;
  // Changing only the factor needs an existing coefficient. There is no formula to give a new one.
  if (!old && !formula)
    fail(kErrArgument, "There is no nonlinear coefficient in row %d, column %d to change the factor of", row, col);
  // next is built in full before delCoefs, because old points into the store that delCoefs
  // changes. Example: old factor 2 with formula F, called with a null factor and formula G, gives
  // {col, 2, G}. With no old coefficient and a null factor, it gives {col, 1, G}.
  NlCoef next{col, factor ? *factor : old ? old->factor : 1.0, formula ? *formula : old->formula};
  if (old) s.delCoefs(1, &row, &col);
  // There is one formula, so the start array spans all of its tokens: 0 to size.
  const int fstart[2] = {0, static_cast<int>(next.formula.type.size())};
  s.addCoefs(1, &row, &col, &next.factor, fstart, 1, next.formula.type.data(), next.formula.value.data());
}

// Writes a formula (parsed or unparsed form) into the caller's arrays.
void putTokens(const nl::Formula &stored, int parsed, int maxtypes, int *ntypes, int *type, double *value) {
  if (parsed != 0 && parsed != 1) fail(kErrArgument, "The formula form %d is not valid: 1 parsed, 0 unparsed", parsed);
  // The infix conversion runs only when the unparsed form is asked for. The parsed form is the
  // stored tokens themselves.
  const nl::Formula infix = parsed ? nl::Formula{} : nl::toInfix(stored);
  const nl::Formula &out = parsed ? stored : infix;
  // Passing neither array is a size query: only *ntypes is written.
  if (type || value) {
    if (!type || !value) fail(kErrArgument, "Give both the token type and value arrays, or neither");
    if (maxtypes < 0) fail(kErrArgument, "The capacity maxtypes must not be negative (got %d)", maxtypes);
    // At most maxtypes tokens are copied, but *ntypes always gets the full count, so a caller can
    // spot truncation. Example: 7 tokens with maxtypes 5 copies 5 and reports 7.
    const size_t n = std::min(out.type.size(), static_cast<size_t>(maxtypes));
    std::copy_n(out.type.begin(), n, type);
    std::copy_n(out.value.begin(), n, value);
  }
  if (ntypes) *ntypes = static_cast<int>(out.type.size());
}

// The nonlinear part of a row as one formula: the sum of its coefficients
// factor * x_col * formula (0 for a row without one).
nl::Formula rowFormula(const Problem &p, const NlStore &s, int row) {
  p.store.checkRow(row);
  nl::Formula f;
  // Builds a parsed (postfix) formula in which each operator follows its operands.
  auto add = [&f](int t, double v) {
    f.type.push_back(t);
    f.value.push_back(v);
  };
  auto it = s.data().rows.find(row);
  if (it == s.data().rows.end()) {
    // A row without coefficients becomes the formula 0.
    add(nl::tok_con, 0.0);
  } else {
    bool first = true;
    for (const NlCoef &c : it->second) {
      // Drops each stored formula's last token, its end token, so the pieces can be chained before
      // the single end token added below.
      f.type.insert(f.type.end(), c.formula.type.begin(), c.formula.type.end() - 1);
      f.value.insert(f.value.end(), c.formula.value.begin(), c.formula.value.end() - 1);
      // Example: (col 2, factor 3, F) then (col -1, factor 1, G) gives F x2 * 3 * G + end. The
      // column and factor-1 steps are skipped where they add nothing.
      if (c.col >= 0) {
        add(nl::tok_col, c.col);
        add(nl::tok_op, nl::op_multiply);
      }
      if (c.factor != 1.0) {
        add(nl::tok_con, c.factor);
        add(nl::tok_op, nl::op_multiply);
      }
      // A plus after every coefficient but the first keeps a running sum on the postfix stack.
      if (!first) add(nl::tok_op, nl::op_plus);
      first = false;
    }
  }
  add(nl::tok_eof, 0.0);
  return f;
}

// The nonlinear part of a row becomes one coefficient without a column.
void setRowFormula(Problem &p, NlStore &s, int row, const nl::Formula &f) {
  p.store.checkRow(row);
  std::vector<int> rows, cols;
  auto it = s.data().rows.find(row);
  // The columns are collected first and deleted afterwards, since delCoefs changes the map being
  // iterated. A row without coefficients deletes 0.
  if (it != s.data().rows.end())
    for (const NlCoef &c : it->second) {
      rows.push_back(row);
      cols.push_back(c.col);
    }
  s.delCoefs(static_cast<int>(rows.size()), rows.data(), cols.data());
  // Stores the whole formula as one coefficient with column -1 and factor 1. rowFormula then
  // returns it without the column or factor steps.
  const int col = -1, fstart[2] = {0, static_cast<int>(f.type.size())};
  const double factor = 1.0;
  s.addCoefs(1, &row, &col, &factor, fstart, 1, f.type.data(), f.value.data());
}

// The point formulas are evaluated at: the last solution, or without one
// the initial values of the variable records (0 for other columns).
std::vector<double> currentPoint(const Problem &p, const NlStore &s) {
  const size_t n = static_cast<size_t>(p.store.ncols());
  // The solution is used only if it exists and has one value per current column. A solution that
  // no longer matches the column count falls back to initial values.
  if (p.results.haveLp && p.results.x.size() == n) return p.results.x;
  std::vector<double> x(n, 0.0);
  for (const auto &[col, v] : s.data().vars)
    if (col >= 0 && static_cast<size_t>(col) < n) x[static_cast<size_t>(col)] = v.initial;
  return x;
}

// col is the coefficient's column, or -1 for a standalone formula. A fresh tape and work area are
// built for each call, and a failed evaluation becomes a generic error carrying the tape's
// message.
double evaluate(const nl::Formula &f, int col, const std::vector<double> &x, NlStore &s) {
  nl::Tape tape(f, col, &s.userfuncs);
  nl::TapeWork work;
  double v = 0.0;
  std::string err;
  if (!tape.value(x.data(), work, v, err)) fail(kErrGeneric, "The formula cannot be evaluated: %s", err.c_str());
  return v;
}

// Same as callProbNl but reached from the nonlinear problem handle. The store is attached to that
// problem before f runs.
template <class F>
int callNlCoefs(ZRNLprob h, F &&f) {
  return callNl(h, [&](NlProblem &nl) {
    nl.store.attach(nl.prob);
    f(*nl.prob, nl.store);
  });
}

template <class F>
int callProbNl(ZRNXprob h, const char *function, F &&f) {
  return callProb(h, [&](Problem &p) { f(p, nlOf(p, function).store); });
}

}  // namespace

// ---- on the nonlinear problem ---------------------------------------------------------

ZRNX_EXPORT int ZRNLchgcoef(ZRNLprob nlprob, int row, int col, const double *factor, int parsed, int ntypes,
                            const int *type, const double *value) {
  return callNlCoefs(nlprob, [&](Problem &p, NlStore &s) {
    // A null type array or zero tokens changes only the factor. A negative count goes on to
    // readTokens, which rejects it.
    if (!type || ntypes == 0) return changeCoef(p, s, row, col, factor, nullptr);
    const nl::Formula f = readTokens(p, s, parsed, type, value, ntypes);
    changeCoef(p, s, row, col, factor, &f);
  });
}

ZRNX_EXPORT int ZRNLchgccoef(ZRNLprob nlprob, int row, int col, const double *factor, const char *formula) {
  return callNlCoefs(nlprob, [&](Problem &p, NlStore &s) {
    if (!formula) return changeCoef(p, s, row, col, factor, nullptr);
    // The text is parsed against the problem's column names and the store's user functions, giving
    // parsed tokens.
    const nl::Formula f = nl::parseText(formula, p.store, s.userfuncs);
    changeCoef(p, s, row, col, factor, &f);
  });
}

ZRNX_EXPORT int ZRNLgetccoef(ZRNLprob nlprob, int row, int col, double *factor, char *formula, int maxbytes,
                             int *textbytes) {
  return callNlCoefs(nlprob, [&](Problem &p, NlStore &s) {
    // s.coef resolves the coefficient of this row and column. The text is written through copyOut
    // with the caller's capacity, and the factor only if asked for.
    const NlCoef &c = s.coef(row, col);
    copyOut(nl::formulaText(c.formula, p.store, s.userfuncs), formula, maxbytes, textbytes);
    if (factor) *factor = c.factor;
  });
}

ZRNX_EXPORT int ZRNLevaluatecoef(ZRNLprob nlprob, int row, int col, double *value) {
  return callNlCoefs(nlprob, [&](Problem &p, NlStore &s) {
    // The value is the factor times the formula, evaluated at the last solution or at the initial
    // values.
    const NlCoef &c = s.coef(row, col);
    *need(value, "value") = c.factor * evaluate(c.formula, c.col, currentPoint(p, s), s);
  });
}

ZRNX_EXPORT int ZRNLevaluateformula(ZRNLprob nlprob, int parsed, int ntypes, const int *type, const double *value,
                                    double *result) {
  return callNlCoefs(nlprob, [&](Problem &p, NlStore &s) {
    // A standalone formula has no column of its own, so it is evaluated with -1.
    const nl::Formula f = readTokens(p, s, parsed, type, value, ntypes);
    *need(result, "result") = evaluate(f, -1, currentPoint(p, s), s);
  });
}

// ---- on the problem -------------------------------------------------------------------

ZRNX_EXPORT int ZRNXslpchgcoef(ZRNXprob prob, int row, int col, const double *factor, int parsed, int ntypes,
                               const int *type, const double *value) {
  return callProbNl(prob, "ZRNXslpchgcoef", [&](Problem &p, NlStore &s) {
    if (!type || ntypes == 0) return changeCoef(p, s, row, col, factor, nullptr);
    const nl::Formula f = readTokens(p, s, parsed, type, value, ntypes);
    changeCoef(p, s, row, col, factor, &f);
  });
}

ZRNX_EXPORT int ZRNXslpchgcoefstr(ZRNXprob prob, int row, int col, const double *factor, const char *formula) {
  return callProbNl(prob, "ZRNXslpchgcoefstr", [&](Problem &p, NlStore &s) {
    if (!formula) return changeCoef(p, s, row, col, factor, nullptr);
    const nl::Formula f = nl::parseText(formula, p.store, s.userfuncs);
    changeCoef(p, s, row, col, factor, &f);
  });
}

ZRNX_EXPORT int ZRNXslpgetcoefformula(ZRNXprob prob, int row, int col, double *factor, int parsed, int maxtypes,
                                      int *ntypes, int *type, double *value) {
  return callProbNl(prob, "ZRNXslpgetcoefformula", [&](Problem &, NlStore &s) {
    const NlCoef &c = s.coef(row, col);
    putTokens(c.formula, parsed, maxtypes, ntypes, type, value);
    if (factor) *factor = c.factor;
  });
}

ZRNX_EXPORT int ZRNXslpgetcoefstr(ZRNXprob prob, int row, int col, double *factor, char *formula, int maxbytes,
                                  int *textbytes) {
  return callProbNl(prob, "ZRNXslpgetcoefstr", [&](Problem &p, NlStore &s) {
    const NlCoef &c = s.coef(row, col);
    copyOut(nl::formulaText(c.formula, p.store, s.userfuncs), formula, maxbytes, textbytes);
    if (factor) *factor = c.factor;
  });
}

ZRNX_EXPORT int ZRNXnlpchgformula(ZRNXprob prob, int row, int parsed, int ntypes, const int *type,
                                  const double *value) {
  return callProbNl(prob, "ZRNXnlpchgformula", [&](Problem &p, NlStore &s) {
    // Replaces all of the row's coefficients with this formula. Here a formula is required: no
    // tokens is an error, unlike the coefficient calls.
    setRowFormula(p, s, row, readTokens(p, s, parsed, type, value, ntypes));
  });
}

ZRNX_EXPORT int ZRNXnlpchgformulastr(ZRNXprob prob, int row, const char *formula) {
  return callProbNl(prob, "ZRNXnlpchgformulastr", [&](Problem &p, NlStore &s) {
    setRowFormula(p, s, row, nl::parseText(need(formula, "formula"), p.store, s.userfuncs));
  });
}

ZRNX_EXPORT int ZRNXnlpgetformula(ZRNXprob prob, int row, int parsed, int maxtypes, int *ntypes, int *type,
                                  double *value) {
  return callProbNl(prob, "ZRNXnlpgetformula", [&](Problem &p, NlStore &s) {
    // Returns the row's coefficients merged into one formula, so it can differ token for token
    // from what was stored coefficient by coefficient.
    putTokens(rowFormula(p, s, row), parsed, maxtypes, ntypes, type, value);
  });
}

ZRNX_EXPORT int ZRNXnlpgetformulastr(ZRNXprob prob, int row, char *formula, int maxbytes, int *textbytes) {
  return callProbNl(prob, "ZRNXnlpgetformulastr", [&](Problem &p, NlStore &s) {
    copyOut(nl::formulaText(rowFormula(p, s, row), p.store, s.userfuncs), formula, maxbytes, textbytes);
  });
}
