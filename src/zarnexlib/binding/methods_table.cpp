// The solver API members of the problem type, one entry each.  An entry says
// how the member is called (arguments, kinds, legacy keywords, sizes), which
// library call it makes and what it returns; the driver in
// members_driver.cpp does the rest.  Members with an algorithm of their own
// name their body instead of a library call.
#include <Python.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "binding/members.h"

namespace {

// Attribute ids used as list lengths through in_attr and SIZE_ATTR. The first pair sizes
// whole-solution arrays such as those of getlpsol and loadbasis. The CUR pair sizes the default
// ranges of getlb and getub, the vectors of btran and ftran, and getslpsol. members_own.cpp gives
// ids 1001 and 1018 the names ATTR_ROWS and ATTR_COLS, so the names do not carry over between the
// files.
constexpr int ATTR_ROWS = 1124;   // rows as the user loaded them
constexpr int ATTR_COLS = 1214;   // columns as the user loaded them
constexpr int ATTR_CUR_COLS = 1018;
constexpr int ATTR_CUR_ROWS = 1001;

// ---- argument shorthands -------------------------------------------------------

// A plain value (format letter fmt), optional when deflt is given.
constexpr member_arg val(const char *name, char fmt, const char *deflt = nullptr, const char *legacy = nullptr) {
  // Designated initializers must name fields in member_arg's declaration order; every field not
  // named takes its default. So val leaves kind, group, size and attr at that default. Mind the
  // parameter order: val takes deflt before legacy, while idx and the array helpers take legacy
  // first.
  return {.name = name, .legacy = legacy, .fmt = fmt, .role = ROLE_VAL, .deflt = deflt};
}
// One row, column or plain index.
constexpr member_arg idx(const char *name, int kind, const char *legacy = nullptr, const char *deflt = nullptr) {
  // An index argument that the driver resolves into c.idx at the same position; kind chooses
  // between a row, a column and a plain integer. The legacy name is the third parameter and the
  // default the fourth. So idx("first", CONV_INT, "start", NONE) is optional and also accepts the
  // old keyword start.
  return {.name = name, .legacy = legacy, .role = ROLE_IDX, .kind = static_cast<int8_t>(kind), .deflt = deflt};
}
// An input array of count group g (-1: its own length).
constexpr member_arg in(const char *name, int kind, int g, const char *legacy = nullptr,
                        const char *deflt = nullptr) {
  // g ties arrays together: the arrays of one group are meant to share one length, which a call
  // reads as c.n(g). addpwlcons puts colind, resultant and start in group 0 (one per constraint)
  // and xval and yval in group 1 (one per breakpoint). With g = -1 the array keeps its own length,
  // which deltolsets reads from c.len[0].
  return {.name = name, .legacy = legacy, .role = ROLE_IN, .kind = static_cast<int8_t>(kind),
          .group = static_cast<int8_t>(g), .deflt = deflt};
}
// An input array whose length is an attribute.
constexpr member_arg in_attr(const char *name, int kind, int attr, const char *legacy = nullptr,
                             const char *deflt = nullptr) {
  // The required length is the value of attribute attr when the member runs. The id is stored
  // narrowed to int16_t; every id used in this table fits.
  return {.name = name, .legacy = legacy, .role = ROLE_IN, .kind = static_cast<int8_t>(kind),
          .attr = static_cast<int16_t>(attr), .deflt = deflt};
}
// An output list.
constexpr member_arg out(const char *name, int kind, member_size size, int attr = 0, const char *legacy = nullptr,
                         const char *deflt = nullptr) {
  // size chooses how the list is sized: SIZE_RANGE from first..last, SIZE_RANGE1 with one extra
  // closing offset, SIZE_ATTR from attribute attr, and SIZE_NONE where a member body sizes and
  // fills the list itself.
  return {.name = name, .legacy = legacy, .role = ROLE_OUT, .kind = static_cast<int8_t>(kind), .size = size,
          .attr = static_cast<int16_t>(attr), .deflt = deflt};
}
// An output list whose length the first (counting) call gives: count k of
// the call, capped by the capacity argument cap when cap >= 0.
constexpr member_arg out_n(const char *name, int kind, int k, int cap = -1, const char *legacy = nullptr,
                           const char *deflt = nullptr) {
  // Fields are reused here: .group holds the argument index of the capacity and .attr the count
  // index k. In getqrowqmatrix, out_n("colind", CONV_COL, 0, 4) takes its length from count 0,
  // capped by argument 4 (maxcoefs). cap -1 makes the size SIZE_COUNT, so the count alone decides.
  return {.name = name, .legacy = legacy, .role = ROLE_OUT, .kind = static_cast<int8_t>(kind),
          .group = static_cast<int8_t>(cap), .size = cap >= 0 ? SIZE_CAPPED : SIZE_COUNT,
          .attr = static_cast<int16_t>(k), .deflt = deflt};
}
// An output list with as many items as the input group g.
constexpr member_arg out_g(const char *name, int kind, int g, const char *legacy = nullptr) {
  // The list gets as many items as input group g. So strongbranch's objval and status get one
  // entry per bound change given in colind.
  return {.name = name, .legacy = legacy, .role = ROLE_OUT, .kind = static_cast<int8_t>(kind),
          .group = static_cast<int8_t>(g), .size = SIZE_GROUP};
}
// A Python object handled by the member's body.
constexpr member_arg obj(const char *name, const char *legacy = nullptr, const char *deflt = nullptr,
                         const char *help = nullptr) {
  // The driver hands the raw Python object to the member's body. help, when given, replaces the
  // generated argument text in the docstring.
  return {.name = name, .legacy = legacy, .role = ROLE_OBJ, .deflt = deflt, .help = help};
}

// Default text for optional arguments. build_doc prints a default as it stands, so these show as
// =None in signatures.
constexpr const char *NONE = "None";
// Messages the driver gets through empty_msg for a first..last range that holds no items.
constexpr const char *EMPTY_ROWS = "Empty range of rows requested";
constexpr const char *EMPTY_COLS = "Empty range of columns requested";

using C = member_ctx;

// getinfeas and getscaledinfeas: the four lists, their counts into ri[0..3].
template <int (*fn)(ZRNXprob, int *, int *, int *, int *, int *, int *, int *, int *)>
int infeas_lists(ZRNXprob p, C &c) {
  // The counts start at zero, so ri holds defined values even if the library leaves a count
  // untouched. They are copied out whether or not rc signals an error.
  int counts[4] = {0, 0, 0, 0};
  // The four output arrays are argument positions 0 to 3, each sized by the count of the same
  // index (out_n 0..3 in both table entries). getinfeas and getscaledinfeas share this body
  // through the template parameter.
  int rc = fn(p, &counts[0], &counts[1], &counts[2], &counts[3], c.a<int>(0), c.a<int>(1), c.a<int>(2), c.a<int>(3));
  for (int k = 0; k < 4; ++k) c.ri[k] = counts[k];
  return rc;
}

}  // namespace

// clang-format off
const member_def member_table[] = {
    // ---- Building and changing the problem -------------------------------------
    {.name = "addcols",
     .args = {obj("objcoef", "objx", nullptr, "a sequence of floats: the objective coefficients of the new columns"),
              obj("start", "mstart", nullptr, "a sequence of integers: where each column's coefficients start, with the total last"),
              obj("rowind", "mrwind", nullptr, "a sequence of rows: constraint objects, row indices or row names"),
              obj("rowcoef", "dmatval", nullptr, "a sequence of floats: the coefficients"),
              obj("lb", "bdl", nullptr, "a sequence of floats: the lower bounds"),
              obj("ub", "bdu", nullptr, "a sequence of floats: the upper bounds"),
              obj("names", nullptr, NONE, "a list of str, one per new column"),
              obj("types", nullptr, NONE, "a list of type letters C, I, B, S, R, P, one per new column")},
     .nreq = 6, .mutates = true, .body = member_addcols,
     .purpose = "Adds columns with their objective coefficients, matrix coefficients and bounds, and a new var "
                "object for each, so that the new columns can be used in expressions and as column arguments.",
     .example = "p.addcols([1.0], [0, 1], [c1], [1.0], [0.0], [10.0], ['z'], ['I'])",
     .related = "addrows, getcols, getVariable"},
    {.name = "addrows",
     .args = {obj("rowtype", "qrtype", nullptr, "a sequence of row type letters L, G, E, R, N"),
              obj("rhs", nullptr, nullptr, "a sequence of floats: the right-hand sides"),
              obj("start", "mstart", nullptr, "a sequence of integers: where each row's coefficients start, with the total last"),
              obj("colind", "mclind", nullptr, "a sequence of columns: var objects, column indices or column names"),
              obj("rowcoef", "dmatval", nullptr, "a sequence of floats: the coefficients"),
              obj("range", nullptr, NONE, "a sequence of floats: the ranges of 'R' rows"),
              obj("names", nullptr, NONE, "a list of str, one per new row")},
     .nreq = 5, .mutates = true, .parse_as_missing = true, .body = member_addrows,
     .purpose = "Adds rows with their types, right-hand sides, ranges and coefficients, and a new constraint "
                "object for each.",
     .example = "p.addrows(['L'], [7.0], [0, 2], [x, y], [1.0, 1.0], None, ['cap'])",
     .related = "addcols, getrows, getConstraint"},
    {.name = "addnames",
     .args = {val("type", 'i'), obj("names", nullptr, nullptr, "a sequence of str"), val("first", 'i'),
              val("last", 'i')},
     .nreq = 4, .mutates = true, .body = member_addnames,
     .purpose = "Names the rows (type 1), columns (type 2) or sets (type 3) first to last.",
     .example = "p.addnames(2, ['a', 'b'], 0, 1)", .related = "getnamelist, addsetnames"},
    {.name = "addsetnames",
     .args = {obj("names", nullptr, nullptr, "a list of str"), idx("start", CONV_INT, nullptr, NONE),
              idx("end", CONV_INT, nullptr, NONE)},
     .nreq = 1, .mutates = true, .body = member_addsetnames,
     .purpose = "Names the sets start to end (from set 0 by default).",
     .example = "p.addSOS(zarnex.sos([x, y], [1, 2], type=1))\np.addsetnames(['s0'])", .related = "addnames, getnamelist"},
    {.name = "addobj",
     .args = {in("colind", CONV_COL, 0), in("objcoef", CONV_DBL, 0), val("priority", 'i', "0"),
              val("weight", 'd', "1.0")},
     .nreq = 2, .mutates = true,
     .call = [](ZRNXprob p, C &c) {
       // colind and objcoef are both group 0, so c.n(0) is their shared length. priority and
       // weight are plain values with the defaults 0 and 1.0.
       return ZRNXaddobj(p, c.n(0), c.a<int>(0), c.a<double>(1), c.v[2].i, c.v[3].d);
     },
     .purpose = "Adds an objective with the given coefficients, priority and weight.",
     .example = "p.addobj([x], [1.0], 1, 1.0)", .related = "delobj, chgobjn, getobjn"},
    {.name = "addqmatrix",
     .args = {idx("row", CONV_ROW, "irow"), in("rowqcol1", CONV_COL, 0, "mqc1"), in("rowqcol2", CONV_COL, 0, "mqc2"),
              in("rowqcoef", CONV_DBL, 0, "dqe")},
     .nreq = 4, .mutates = true,
     .call = [](ZRNXprob p, C &c) {
       // The row is argument 0 (c.idx[0]). The three arrays are arguments 1 to 3 but all group 0,
       // so their common length is c.n(0), not c.n(1).
       return ZRNXaddqmatrix64(p, c.idx[0], c.n(0), c.a<int>(1), c.a<int>(2), c.a<double>(3));
     },
     .purpose = "Adds entries to the quadratic matrix Q of a row's x'Qx (an entry off the diagonal counts in both "
                "triangles).",
     .example = "p.addqmatrix(c1, [x], [x], [1.0])", .related = "chgqrowcoeff, delqmatrix, getqrowcoeff"},
    {.name = "addgencons",
     .args = {in("contype", CONV_INT, 0, "type"), in("resultant", CONV_COL, 0, "col"), in("colstart", CONV_INT64, 0),
              in("colind", CONV_COL, 1), in("valstart", CONV_INT64, 0, nullptr, NONE), in("val", CONV_DBL, 2, nullptr, NONE)},
     .nreq = 4, .mutates = true,
     .call = [](ZRNXprob p, C &c) {
       // Three counts: group 0 has one entry per constraint (contype, resultant, colstart,
       // valstart), group 1 the columns and group 2 the values. addgencons([0], [x], [0], [y],
       // [0], [2.0]) gives counts 1, 1 and 1.
       return ZRNXaddgencons64(p, c.n(0), c.n(1), c.n(2), c.a<int>(0), c.a<int>(1), c.a<int64_t>(2), c.a<int>(3),
                               c.a<int64_t>(4), c.a<double>(5));
     },
     .purpose = "Adds general constraints resultant = max, min, and, or (contype 0 to 3) of columns and values, "
                "or the absolute value (contype 4) of one column.",
     .example = "p.addgencons([0], [x], [0], [y], [0], [2.0])", .related = "delgencons"},
    {.name = "addpwlcons",
     .args = {in("colind", CONV_COL, 0, "col"), in("resultant", CONV_COL, 0), in("start", CONV_INT64, 0),
              in("xval", CONV_DBL, 1), in("yval", CONV_DBL, 1)},
     .nreq = 5, .mutates = true,
     .call = [](ZRNXprob p, C &c) {
       // Group 0 counts constraints (colind, resultant, start) and group 1 breakpoints (xval,
       // yval). The documented example with breakpoints [0.0, 4.0] and [0.0, 8.0] gives n(0)=1 and
       // n(1)=2.
       return ZRNXaddpwlcons64(p, c.n(0), c.n(1), c.a<int>(0), c.a<int>(1), c.a<int64_t>(2), c.a<double>(3),
                               c.a<double>(4));
     },
     .purpose = "Adds piecewise-linear constraints resultant = f(column) through the breakpoints (xval, yval).",
     .example = "p.addpwlcons([x], [y], [0], [0.0, 4.0], [0.0, 8.0])", .related = "delpwlcons"},
    {.name = "chgbounds",
     .args = {in("colind", CONV_COL, 0, "mindex"), in("bndtype", CONV_CHAR, 0, "qbtype"), in("bndval", CONV_DBL, 0, "bnd")},
     .nreq = 3, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXchgbounds(p, c.n(0), c.a<int>(0), c.a<char>(1), c.a<double>(2)); },
     .purpose = "Changes bounds of columns: bound type 'U' upper, 'L' lower, 'B' both.",
     .example = "p.chgbounds([x, y], ['U', 'L'], [3.0, 1.0])", .related = "getlb, getub"},
    {.name = "chgcoef", .args = {idx("row", CONV_ROW, "irow"), idx("col", CONV_COL, "icol"), val("coef", 'd', nullptr, "dval")},
     .nreq = 3, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXchgcoef(p, c.idx[0], c.idx[1], c.v[2].d); },
     .purpose = "Changes one coefficient of the constraint matrix.",
     .example = "p.chgcoef(c1, x, 2.0)", .related = "chgmcoef, getcoef"},
    {.name = "chgcoltype", .args = {in("colind", CONV_COL, 0, "mindex"), in("coltype", CONV_CHAR, 0, "qctype")},
     .nreq = 2, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXchgcoltype(p, c.n(0), c.a<int>(0), c.a<char>(1)); },
     .purpose = "Changes column types: 'C', 'I', 'B' (bounds become 0 and 1), 'S', 'R', 'P'.",
     .example = "p.chgcoltype([x], ['I'])", .related = "getcoltype, chgglblimit"},
    {.name = "chgglblimit", .args = {in("colind", CONV_COL, 0, "mindex"), in("limit", CONV_DBL, 0, "dlimit")},
     .nreq = 2, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXchgglblimit(p, c.n(0), c.a<int>(0), c.a<double>(1)); },
     .purpose = "Changes the thresholds of semi-continuous, semi-integer and partially integer columns.",
     .example = "p.chgcoltype([x], ['S'])\np.chgglblimit([x], [1.0])", .related = "chgcoltype"},
    {.name = "chgmcoef",
     .args = {in("rowind", CONV_ROW, 0, "mrow"), in("colind", CONV_COL, 0, "mcol"), in("rowcoef", CONV_DBL, 0, "dval")},
     .nreq = 3, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXchgmcoef(p, c.n(0), c.a<int>(0), c.a<int>(1), c.a<double>(2)); },
     .purpose = "Changes several coefficients of the constraint matrix.",
     .example = "p.chgmcoef([c1, c3], [x, y], [2.0, 1.0])", .related = "chgcoef, getcoef"},
    {.name = "chgmqobj",
     .args = {in("objqcol1", CONV_COL, 0, "mqcol1"), in("objqcol2", CONV_COL, 0, "mqcol2"), in("objqcoef", CONV_DBL, 0, "dval")},
     .nreq = 3, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXchgmqobj64(p, c.n(0), c.a<int>(0), c.a<int>(1), c.a<double>(2)); },
     .purpose = "Sets entries of the quadratic objective matrix Q of c'x + 1/2 x'Qx (both triangles at once).",
     .example = "p.chgmqobj([x], [x], [2.0])", .related = "chgqobj, getmqobj"},
    {.name = "chgobjn", .args = {val("objidx", 'i'), in("colind", CONV_COL, 0), in("objcoef", CONV_DBL, 0)},
     .nreq = 3, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXchgobjn(p, c.v[0].i, c.n(0), c.a<int>(1), c.a<double>(2)); },
     .purpose = "Changes coefficients of objective objidx; column -1 sets its constant to minus the value.",
     .example = "p.chgobjn(0, [x], [4.0])", .related = "chgobj, addobj"},
    {.name = "chgobj", .args = {in("colind", CONV_COL, 0, "mindex"), in("objcoef", CONV_DBL, 0, "obj")},
     .nreq = 2, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXchgobj(p, c.n(0), c.a<int>(0), c.a<double>(1)); },
     .purpose = "Changes linear objective coefficients; column -1 sets the objective's constant to minus the value.",
     .example = "p.chgobj([x, y], [4.0, 5.0])", .related = "getobj, chgobjsense"},
    {.name = "chgobjsense", .args = {val("objsense", 'i', nullptr, "sense")}, .nreq = 1, .mutates = true,
     .body = member_chgobjsense,
     .purpose = "Changes the optimisation sense: 1 (zarnex.minimize) or -1 (zarnex.maximize).",
     .example = "p.chgobjsense(zarnex.minimize)", .related = "chgobj"},
    {.name = "chgqobj",
     .args = {idx("objqcol1", CONV_COL, "icol"), idx("objqcol2", CONV_COL, "jcol"), val("objqcoef", 'd', nullptr, "dval")},
     .nreq = 3, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXchgqobj(p, c.idx[0], c.idx[1], c.v[2].d); },
     .purpose = "Sets one entry (both triangles) of the quadratic objective matrix Q of c'x + 1/2 x'Qx.",
     .example = "p.chgqobj(x, y, 1.0)", .related = "chgmqobj, getqobj"},
    {.name = "chgqrowcoeff",
     .args = {idx("row", CONV_ROW, "irow"), idx("rowqcol1", CONV_COL, "icol"), idx("rowqcol2", CONV_COL, "jcol"),
              val("rowqcoef", 'd', nullptr, "dval")},
     .nreq = 4, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXchgqrowcoeff(p, c.idx[0], c.idx[1], c.idx[2], c.v[3].d); },
     .purpose = "Sets one entry (both triangles) of the quadratic matrix of a row.",
     .example = "p.chgqrowcoeff(c1, x, x, 1.0)", .related = "addqmatrix, getqrowcoeff"},
    {.name = "chgrhs", .args = {in("rowind", CONV_ROW, 0, "mindex"), in("rhs", CONV_DBL, 0)}, .nreq = 2,
     .mutates = true, .call = [](ZRNXprob p, C &c) { return ZRNXchgrhs(p, c.n(0), c.a<int>(0), c.a<double>(1)); },
     .purpose = "Changes right-hand sides of rows.", .example = "p.chgrhs([c1], [5.0])",
     .related = "getrhs, chgrhsrange"},
    {.name = "chgrhsrange", .args = {in("rowind", CONV_ROW, 0, "mindex"), in("rng", CONV_DBL, 0)}, .nreq = 2,
     .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXchgrhsrange(p, c.n(0), c.a<int>(0), c.a<double>(1)); },
     .purpose = "Gives rows a range: they become rhs - range <= row <= rhs.",
     .example = "p.chgrhsrange([c1], [2.0])", .related = "getrhsrange, chgrhs"},
    {.name = "chgrowtype", .args = {in("rowind", CONV_ROW, 0, "mindex"), in("rowtype", CONV_CHAR, 0, "qrtype")},
     .nreq = 2, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXchgrowtype(p, c.n(0), c.a<int>(0), c.a<char>(1)); },
     .purpose = "Changes row types: 'L', 'G', 'E', 'R' or 'N'.", .example = "p.chgrowtype([c1], ['G'])",
     .related = "getrowtype"},
    {.name = "delindicators",
     .args = {idx("first", CONV_INT, "start", NONE), idx("last", CONV_INT, "end", NONE)}, .nreq = 0,
     .mutates = true, .range_at = 0, .range_attr = 1001,
     .call = [](ZRNXprob p, C &c) { return ZRNXdelindicators(p, c.first, c.last); },
     .purpose = "Removes the indicators of the rows first to last (all rows by default); the rows stay.",
     .example = "p.delindicators()", .related = "setindicators, getindicators"},
    {.name = "delgencons", .args = {in("conind", CONV_INT, 0, "mindex")}, .nreq = 1, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXdelgencons(p, c.n(0), c.a<int>(0)); },
     .purpose = "Deletes general constraints by index.", .example = "p.addgencons([0], [x], [0], [y], [0], [2.0])\np.delgencons([0])", .related = "addgencons"},
    {.name = "delobj", .args = {val("objidx", 'i')}, .nreq = 1, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXdelobj(p, c.v[0].i); },
     .purpose = "Deletes objective objidx (the later ones move down).", .example = "p.addobj([x], [1.0])\np.delobj(1)",
     .related = "addobj"},
    {.name = "delpwlcons", .args = {in("pwlind", CONV_INT, 0, "mindex")}, .nreq = 1, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXdelpwlcons(p, c.n(0), c.a<int>(0)); },
     .purpose = "Deletes piecewise-linear constraints by index.", .example = "p.addpwlcons([x], [y], [0], [0.0, 4.0], [0.0, 8.0])\np.delpwlcons([0])",
     .related = "addpwlcons"},
    {.name = "delqmatrix", .args = {idx("row", CONV_ROW)}, .nreq = 1, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXdelqmatrix(p, c.idx[0]); },
     .purpose = "Removes the quadratic part of a row.", .example = "p.delqmatrix(c1)", .related = "addqmatrix"},
    {.name = "setindicators",
     .args = {in("rowind", CONV_ROW, 0, "mrows"), in("colind", CONV_COL, 0, "inds"), in("complement", CONV_INT, 0, "comps")},
     .nreq = 3, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXsetindicators(p, c.n(0), c.a<int>(0), c.a<int>(1), c.a<int>(2)); },
     .purpose = "Makes rows indicator rows: complement 1 enforces the row when the binary column is 1, -1 when "
                "it is 0, 0 removes the indicator.",
     .example = "b = zarnex.var(vartype=zarnex.binary)\np.addVariable(b)\np.setindicators([c1], [b], [1])", .related = "getindicators, delindicators"},
    {.name = "fixmipentities", .args = {val("options", 'i', "0")}, .nreq = 0, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXfixmipentities(p, c.v[0].i); },
     .purpose = "Fixes the MIP entities at their values in the integer solution of the last solve (both bounds "
                "become the value); options 0: every entity, 1: binary columns only.  A following lpoptimize "
                "gives duals and reduced costs at that point.",
     .example = "p.chgcoltype([x], ['I'])\np.mipoptimize()\np.fixmipentities()\np.lpoptimize()",
     .related = "mipoptimize, lpoptimize, chgbounds"},
    {.name = "scale",
     .args = {in_attr("rowscale", CONV_INT, ATTR_ROWS, "mrscal", NONE),
              in_attr("colscale", CONV_INT, ATTR_COLS, "mcscal", NONE)},
     .nreq = 0, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXscale(p, c.a<int>(0), c.a<int>(1)); },
     .purpose = "Sets scale exponents: solving multiplies row i by 2**rowscale[i] and replaces column j by "
                "2**colscale[j] times a scaled column, and gives solution, slacks, duals and reduced costs back in "
                "the problem's own units.  None leaves that side unscaled; exponents lie in -64..64; integer columns "
                "are not scaled.",
     .example = "p.scale([0, 0, 2], [1, 0])\np.lpoptimize()", .related = "lpoptimize, getlpsol"},
    {.name = "loadsecurevecs",
     .args = {in("rowind", CONV_ROW, 0, "mrow"), in("colind", CONV_COL, 1, "mcol")},
     .nreq = 2, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXloadsecurevecs(p, c.n(0), c.n(1), c.a<int>(0), c.a<int>(1)); },
     .purpose = "Secures rows and columns: they reach the engine as they are, whatever the library leaves out or "
                "presolves before it (a free row among them is still handed over).  Replaces the rows and columns "
                "secured before; they follow deletions.",
     .example = "p.loadsecurevecs([c1], [x])", .related = "lpoptimize"},
    {.name = "setprobname", .args = {val("probname", 's')}, .nreq = 1, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXsetprobname(p, c.v[0].s); },
     .purpose = "Renames the problem.", .example = "p.setprobname('plan')", .related = "name"},

    // ---- Reading problem data -------------------------------------------------
    {.name = "getcoef", .args = {idx("row", CONV_ROW, "irow"), idx("col", CONV_COL, "icol")}, .nreq = 2,
     .call = [](ZRNXprob p, C &c) { return ZRNXgetcoef(p, c.idx[0], c.idx[1], &c.rd[0]); }, .result = RES_DBL,
     .purpose = "Returns one coefficient of the constraint matrix.",
     .example = "p.getcoef(c1, x)", .related = "getrows, getcols, chgcoef", .returns = "coef = "},
    {.name = "getrows",
     .args = {out("start", CONV_INT64, SIZE_RANGE1, 0, "mstart"), out("colind", CONV_COL, SIZE_NONE, 0, "mclind"),
              out("colcoef", CONV_DBL, SIZE_NONE, 0, "dmatval"), val("maxcoefs", 'L', nullptr, "size"),
              idx("first", CONV_ROW), idx("last", CONV_ROW)},
     .nreq = 6, .range_at = 4, .empty_msg = EMPTY_ROWS, .body = member_getrowscols,
     .purpose = "Reads the rows first to last of the constraint matrix: start offsets, columns (as var objects) "
                "and coefficients.  At most maxcoefs coefficients are written.",
     .example = "start, cols, coefs = [], [], []\np.getrows(start, cols, coefs, 10, c1, c2)",
     .related = "getcols, getcoef, addrows"},
    {.name = "getcols",
     .args = {out("start", CONV_INT64, SIZE_RANGE1, 0, "mstart"), out("rowind", CONV_ROW, SIZE_NONE, 0, "mrwind"),
              out("rowcoef", CONV_DBL, SIZE_NONE, 0, "dmatval"), val("maxcoefs", 'L', nullptr, "size"),
              idx("first", CONV_COL), idx("last", CONV_COL)},
     .nreq = 6, .range_at = 4, .empty_msg = EMPTY_COLS, .body = member_getrowscols,
     .purpose = "Reads the columns first to last of the constraint matrix: start offsets, rows (as constraint "
                "objects) and coefficients.  At most maxcoefs coefficients are written.",
     .example = "start, rows, coefs = [], [], []\np.getcols(start, rows, coefs, 10, x, y)",
     .related = "getrows, getcoef, addcols"},
    {.name = "getmqobj",
     .args = {out("start", CONV_INT64, SIZE_RANGE1, 0, "mstart"), out("colind", CONV_COL, SIZE_NONE, 0, "mclind"),
              out("objqcoef", CONV_DBL, SIZE_NONE, 0, "dobjval"), val("maxcoefs", 'L', nullptr, "size"),
              idx("first", CONV_COL), idx("last", CONV_COL)},
     .nreq = 6, .range_at = 4, .empty_msg = EMPTY_COLS, .body = member_getrowscols,
     .purpose = "Reads the columns first to last of the quadratic objective matrix (both triangles) and returns "
                "the number of its entries in that range.",
     .example = "start, cols, coefs = [], [], []\nn = p.getmqobj(start, cols, coefs, 10, x, y)",
     .related = "chgmqobj, getqobj", .returns = "ncoefs = "},
    {.name = "getcoltype",
     .args = {out("coltype", CONV_CHAR, SIZE_RANGE), idx("first", CONV_COL), idx("last", CONV_COL)}, .nreq = 3,
     .range_at = 1, .empty_msg = "Empty or invalid range of columns requested",
     .call = [](ZRNXprob p, C &c) { return ZRNXgetcoltype(p, c.a<char>(0), c.first, c.last); },
     .purpose = "Reads the types of the columns first to last: 'C', 'I', 'B', 'S', 'R' or 'P'.",
     .example = "types = []\np.getcoltype(types, x, y)", .related = "chgcoltype, getrowtype"},
    {.name = "getrowtype",
     .args = {out("rowtype", CONV_CHAR, SIZE_RANGE, 0, "qrtype"), idx("first", CONV_ROW), idx("last", CONV_ROW)},
     .nreq = 3, .range_at = 1, .empty_msg = EMPTY_ROWS,
     .call = [](ZRNXprob p, C &c) { return ZRNXgetrowtype(p, c.a<char>(0), c.first, c.last); },
     .purpose = "Reads the types of the rows first to last: 'L', 'G', 'E', 'R' or 'N'.",
     .example = "types = []\np.getrowtype(types, c1, c2)", .related = "chgrowtype, getrhs"},
    {.name = "getlb", .args = {out("lb", CONV_DBL, SIZE_RANGE), idx("first", CONV_COL, nullptr, NONE),
                               idx("last", CONV_COL, nullptr, NONE)},
     .nreq = 1, .range_at = 1, .range_attr = ATTR_CUR_COLS,
     .call = [](ZRNXprob p, C &c) { return ZRNXgetlb(p, c.a<double>(0), c.first, c.last); },
     .purpose = "Reads the lower bounds of the columns first to last (all columns by default).",
     .example = "lb = []\np.getlb(lb)", .related = "getub, chgbounds"},
    {.name = "getub", .args = {out("ub", CONV_DBL, SIZE_RANGE), idx("first", CONV_COL, nullptr, NONE),
                               idx("last", CONV_COL, nullptr, NONE)},
     .nreq = 1, .range_at = 1, .range_attr = ATTR_CUR_COLS,
     .call = [](ZRNXprob p, C &c) { return ZRNXgetub(p, c.a<double>(0), c.first, c.last); },
     .purpose = "Reads the upper bounds of the columns first to last (all columns by default).",
     .example = "ub = []\np.getub(ub)", .related = "getlb, chgbounds"},
    {.name = "getrhs", .args = {out("rhs", CONV_DBL, SIZE_RANGE), idx("first", CONV_ROW), idx("last", CONV_ROW)},
     .nreq = 3, .range_at = 1, .empty_msg = EMPTY_ROWS,
     .call = [](ZRNXprob p, C &c) { return ZRNXgetrhs(p, c.a<double>(0), c.first, c.last); },
     .purpose = "Reads the right-hand sides of the rows first to last.",
     .example = "rhs = []\np.getrhs(rhs, c1, c2)", .related = "chgrhs, getrhsrange"},
    {.name = "getrhsrange",
     .args = {out("range", CONV_DBL, SIZE_RANGE), idx("first", CONV_ROW), idx("last", CONV_ROW)}, .nreq = 3,
     .range_at = 1, .empty_msg = EMPTY_ROWS,
     .call = [](ZRNXprob p, C &c) { return ZRNXgetrhsrange(p, c.a<double>(0), c.first, c.last); },
     .purpose = "Reads the ranges of the rows first to last (0 for rows that are not range rows).",
     .example = "rng = []\np.getrhsrange(rng, c1, c2)", .related = "chgrhsrange, getrhs"},
    {.name = "getobj", .args = {out("obj", CONV_DBL, SIZE_RANGE), idx("first", CONV_COL), idx("last", CONV_COL)},
     .nreq = 3, .range_at = 1, .empty_msg = EMPTY_COLS,
     .call = [](ZRNXprob p, C &c) { return ZRNXgetobj(p, c.a<double>(0), c.first, c.last); },
     .purpose = "Reads the linear objective coefficients of the columns first to last.",
     .example = "obj = []\np.getobj(obj, x, y)", .related = "chgobj, getobjn"},
    {.name = "getobjn",
     .args = {val("objidx", 'i'), out("objcoef", CONV_DBL, SIZE_RANGE), idx("first", CONV_INT),
              idx("last", CONV_INT)},
     .nreq = 4, .range_at = 2, .empty_msg = EMPTY_COLS,
     .call = [](ZRNXprob p, C &c) { return ZRNXgetobjn(p, c.v[0].i, c.a<double>(1), c.first, c.last); },
     .purpose = "Reads the coefficients of objective objidx for the columns first to last.",
     .example = "obj = []\np.getobjn(0, obj, 0, 1)", .related = "chgobjn, addobj, getobj"},
    {.name = "getqobj", .args = {idx("objqcol1", CONV_COL, "icol"), idx("objqcol2", CONV_COL, "jcol")}, .nreq = 2,
     .call = [](ZRNXprob p, C &c) { return ZRNXgetqobj(p, c.idx[0], c.idx[1], &c.rd[0]); }, .result = RES_DBL,
     .purpose = "Returns one entry of the quadratic objective matrix.",
     .example = "p.getqobj(x, y)", .related = "chgqobj, getmqobj", .returns = "objqcoef = "},
    {.name = "getqrowcoeff",
     .args = {idx("row", CONV_ROW, "irow"), idx("rowqcol1", CONV_COL, "icol"), idx("rowqcol2", CONV_COL, "jcol")},
     .nreq = 3,
     .call = [](ZRNXprob p, C &c) { return ZRNXgetqrowcoeff(p, c.idx[0], c.idx[1], c.idx[2], &c.rd[0]); },
     .result = RES_DBL, .purpose = "Returns one entry of the quadratic matrix of a row.",
     .example = "p.getqrowcoeff(c1, x, x)", .related = "chgqrowcoeff, addqmatrix", .returns = "coeff = "},
    {.name = "getindicators",
     .args = {out("colind", CONV_COL, SIZE_RANGE, 0, "inds"), out("complement", CONV_INT, SIZE_RANGE, 0, "comps"),
              idx("first", CONV_ROW), idx("last", CONV_ROW)},
     .nreq = 4, .range_at = 2, .empty_msg = EMPTY_ROWS,
     .call = [](ZRNXprob p, C &c) { return ZRNXgetindicators(p, c.a<int>(0), c.a<int>(1), c.first, c.last); },
     .purpose = "Reads the indicators of the rows first to last: the controlling column and the complement flag "
                "(1: the row holds when the column is 1, -1: when it is 0, 0: the row has no indicator).",
     .example = "cols, comps = [], []\np.getindicators(cols, comps, c1, c2)", .related = "setindicators, delindicators"},
    {.name = "getqrows", .args = {out_n("rowind", CONV_ROW, 0, -1, "qcrows")}, .nreq = 1, .query_first = true,
     .call = [](ZRNXprob p, C &c) {
       // The number of quadratic rows goes to ri[0], where the out_n list rowind (count 0) takes
       // its length; query_first marks this lambda as the counting call that out_n describes.
       int n = 0;
       // The array pointer at argument 0 is passed straight to the library, so the same lambda
       // serves the counting call and the filling call.
       int rc = ZRNXgetqrows(p, &n, c.a<int>(0));
       c.ri[0] = n;
       return rc;
     },
     .purpose = "Lists the rows that have a quadratic part.", .example = "rows = []\np.getqrows(rows)",
     .related = "getqrowqmatrixtriplets, addqmatrix"},
    {.name = "getqrowqmatrixtriplets",
     .args = {idx("row", CONV_ROW, "irow"), out_n("rowqcol1", CONV_COL, 0, -1, "mqcol1", NONE),
              out_n("rowqcol2", CONV_COL, 0, -1, "mqcol2", NONE), out_n("rowqcoef", CONV_DBL, 0, -1, "dqe", NONE)},
     .nreq = 1, .query_first = true,
     .call = [](ZRNXprob p, C &c) {
       // The same counting pattern, with the row as argument 0 and three output arrays at
       // positions 1 to 3, all sized by count 0.
       int n = 0;
       // The library writes the number of stored triplets into n; only entries with i <= j are
       // listed.
       int rc = ZRNXgetqrowqmatrixtriplets(p, c.idx[0], &n, c.a<int>(1), c.a<int>(2), c.a<double>(3));
       c.ri[0] = n;
       return rc;
     },
     .purpose = "Reads the stored entries (i <= j) of a row's quadratic matrix as (column, column, value) "
                "triplets.",
     .example = "p.addqmatrix(c1, [x], [x], [1.0])\nc1s, c2s, v = [], [], []\np.getqrowqmatrixtriplets(c1, c1s, c2s, v)",
     .related = "getqrowqmatrix, addqmatrix"},
    {.name = "getqrowqmatrix",
     .args = {idx("row", CONV_ROW, "irow"), out("start", CONV_INT, SIZE_RANGE1, 0, "mstart"),
              out_n("colind", CONV_COL, 0, 4, "mclind"), out_n("rowqcoef", CONV_DBL, 0, 4, "dqe"),
              val("maxcoefs", 'L', nullptr, "size"), idx("first", CONV_COL), idx("last", CONV_COL)},
     .nreq = 7, .range_at = 5, .empty_msg = EMPTY_COLS, .query_first = true,
     .call = [](ZRNXprob p, C &c) {
       // The count of entries in the range becomes both the length of colind and rowqcoef and the
       // RES_INT result.
       int n = 0;
       // maxcoefs is a 64-bit 'L' value; anything above 0x7fffffff is clamped so the int capacity
       // does not wrap. 5000000000 becomes 2147483647.
       int cap = c.v[4].L > 0x7fffffff ? 0x7fffffff : static_cast<int>(c.v[4].L);
       // The output arrays are arguments 1 to 3. first and last are the column range taken from
       // arguments 5 and 6 (range_at 5). start is sized SIZE_RANGE1, one more than the range.
       int rc = ZRNXgetqrowqmatrix(p, c.idx[0], c.a<int>(1), c.a<int>(2), c.a<double>(3), cap, &n, c.first, c.last);
       c.ri[0] = n;
       return rc;
     },
     .result = RES_INT,
     .purpose = "Reads the rows first to last of a row's quadratic matrix (both triangles) and returns the number "
                "of its entries there; at most maxcoefs are written.",
     .example = "p.addqmatrix(c1, [x], [x], [1.0])\nst, cols, v = [], [], []\np.getqrowqmatrix(c1, st, cols, v, 10, x, y)",
     .related = "getqrowqmatrixtriplets, getqrowcoeff", .returns = "ncoefs = "},
    {.name = "getgencons",
     .args = {out("contype", CONV_INT, SIZE_RANGE, 0, "type"), out("resultant", CONV_COL, SIZE_RANGE, 0, "col"),
              out("colstart", CONV_INT64, SIZE_RANGE1), out_n("colind", CONV_COL, 0, 4),
              val("maxcols", 'L', nullptr, "colsize"), out("valstart", CONV_INT64, SIZE_RANGE1),
              out_n("val", CONV_DBL, 1, 7), val("maxvals", 'L', nullptr, "valsize"), idx("first", CONV_INT),
              idx("last", CONV_INT)},
     .nreq = 10, .range_at = 8, .empty_msg = "Empty range of general constraints requested", .query_first = true,
     .call = [](ZRNXprob p, C &c) {
       // Two counts: nc (columns) goes to ri[0], which sizes colind and is returned first; nv
       // (values) goes to ri[1], which sizes val and is returned second (RES_INT2). The capacities
       // are the raw 'L' values of arguments 4 and 7, passed without clamping.
       int64_t nc = 0, nv = 0;
       int rc = ZRNXgetgencons64(p, c.a<int>(0), c.a<int>(1), c.a<int64_t>(2), c.a<int>(3), c.v[4].L, &nc,
                                 c.a<int64_t>(5), c.a<double>(6), c.v[7].L, &nv, c.first, c.last);
       c.ri[0] = nc;
       c.ri[1] = nv;
       return rc;
     },
     .result = RES_INT2,
     .purpose = "Reads the general constraints first to last: types, resultants, their columns and values; "
                "returns the numbers of columns and values in the range.",
     .example = "p.addgencons([0], [x], [0], [y], [0], [2.0])\nt, r, cs, ci, vs, v = [], [], [], [], [], []\n"
                "p.getgencons(t, r, cs, ci, 10, vs, v, 10, 0, 0)",
     .related = "addgencons, delgencons", .returns = "ncols, nvals = "},
    {.name = "getpwlcons",
     .args = {out("colind", CONV_COL, SIZE_RANGE, 0, "col"), out("resultant", CONV_COL, SIZE_RANGE),
              out("start", CONV_INT64, SIZE_RANGE1), out_n("xval", CONV_DBL, 0, 5), out_n("yval", CONV_DBL, 0, 5),
              val("maxpoints", 'L', nullptr, "size"), idx("first", CONV_INT), idx("last", CONV_INT)},
     .nreq = 8, .range_at = 6, .empty_msg = "Empty range of piecewise linear constraints requested",
     .query_first = true,
     .call = [](ZRNXprob p, C &c) {
       // One count, the breakpoints in the range, sizes both xval and yval (count 0, capped by
       // argument 5) and is the RES_INT result.
       int64_t n = 0;
       int rc = ZRNXgetpwlcons64(p, c.a<int>(0), c.a<int>(1), c.a<int64_t>(2), c.a<double>(3), c.a<double>(4),
                                 c.v[5].L, &n, c.first, c.last);
       c.ri[0] = n;
       return rc;
     },
     .result = RES_INT,
     .purpose = "Reads the piecewise-linear constraints first to last: columns, resultants and breakpoints; "
                "returns the number of breakpoints in the range.",
     .example = "p.addpwlcons([x], [y], [0], [0.0, 4.0], [0.0, 8.0])\ncol, res, st, xv, yv = [], [], [], [], []\n"
                "p.getpwlcons(col, res, st, xv, yv, 10, 0, 0)",
     .related = "addpwlcons, delpwlcons", .returns = "npoints = "},
    {.name = "getmipentities",
     .args = {out("coltype", CONV_CHAR, SIZE_NONE, 0, "qgtype", NONE), out("colind", CONV_COL, SIZE_NONE, 0, "mgcols", NONE),
              out("limit", CONV_DBL, SIZE_NONE, 0, "dlim", NONE), out("settype", CONV_CHAR, SIZE_NONE, 0, "qstype", NONE),
              out("start", CONV_INT64, SIZE_NONE, 0, "msstart", NONE), out("setcols", CONV_COL, SIZE_NONE, 0, "mscols", NONE),
              out("refval", CONV_DBL, SIZE_NONE, 0, "dref", NONE)},
     .nreq = 0, .body = member_getmipentities,
     .purpose = "Reads the MIP entities: the non-continuous columns (types, columns, thresholds) and the sets "
                "(types, start offsets with a final entry, member columns, reference values).",
     .example = "p.chgcoltype([y], ['I'])\nt, cols, lim = [], [], []\np.getmipentities(t, cols, lim)",
     .related = "chgcoltype, getcoltype"},
    {.name = "getinfeas",
     .args = {out_n("x", CONV_COL, 0, -1, "mx"), out_n("slack", CONV_ROW, 1, -1, "mslack"),
              out_n("duals", CONV_ROW, 2, -1, "mdual"), out_n("djs", CONV_COL, 3, -1, "mdj")},
     .nreq = 4, .query_first = true,
     .call = infeas_lists<ZRNXgetinfeas>,
     .purpose = "Lists what the current solution violates: columns outside their bounds, rows outside their "
                "limits, rows whose dual and columns whose reduced cost has the wrong sign.",
     .example = "cols, rows, drows, dcols = [], [], [], []\np.getinfeas(cols, rows, drows, dcols)",
     .related = "calcsolinfo, getlpsol"},
    {.name = "getnamelist",
     .args = {val("type", 'i'), idx("first", CONV_INT, "start", NONE), idx("last", CONV_INT, "end", NONE)},
     .nreq = 1, .body = member_getnamelist,
     .purpose = "Returns the names of rows (type 1), columns (type 2) or sets (type 3) first to last as a list "
                "of str (all of them by default).",
     .example = "p.getnamelist(2)", .related = "addnames, getIndexFromName", .returns = "names = "},
    {.name = "getIndexFromName", .args = {val("type", 'i'), val("name", 's')}, .nreq = 2,
     .call = [](ZRNXprob p, C &c) {
       // index starts at -1, the value the member documents for a name that does not exist, and
       // ri[0] carries it out as the result.
       int index = -1;
       int rc = ZRNXgetindex(p, c.v[0].i, c.v[1].s, &index);
       c.ri[0] = index;
       return rc;
     },
     .result = RES_INT,
     .purpose = "Returns the index of the row (type 1), column (type 2) or set (type 3) with this name, -1 when "
                "there is none.",
     .example = "p.getIndexFromName(2, 'x')", .related = "getnamelist, addnames", .returns = "ind = "},
    {.name = "getattribinfo", .args = {val("name", 's')}, .nreq = 1, .body = member_getinfo,
     .purpose = "Returns the id and the type (1 int, 2 64-bit int, 3 float, 4 str) of an attribute by name; "
                "(0, 0) when there is none.",
     .example = "p.getattribinfo('cols')", .related = "getcontrolinfo", .returns = "id, type = "},
    {.name = "getcontrolinfo", .args = {val("name", 's')}, .nreq = 1, .body = member_getinfo,
     .purpose = "Returns the id and the type (1 int, 2 64-bit int, 3 float, 4 str) of a control by name; (0, 0) "
                "when there is none.",
     .example = "p.getcontrolinfo('timelimit')", .related = "getattribinfo", .returns = "id, type = "},
    {.name = "getlasterror", .args = {}, .nreq = 0, .body = member_getlasterror,
     .purpose = "Returns the message of the last error the library reported for this problem (empty when the "
                "last call succeeded).",
     .example = "p.getlasterror()", .related = "getmessagestatus", .returns = "text = "},
    {.name = "getmessagestatus", .args = {val("msgcode", 'i', nullptr, "errcode")}, .nreq = 1,
     .call = [](ZRNXprob p, C &c) {
       // The shown-or-hidden flag of the message code goes out through ri[0] as the RES_INT
       // result.
       int s = 0;
       int rc = ZRNXgetmessagestatus(p, c.v[0].i, &s);
       c.ri[0] = s;
       return rc;
     },
     .result = RES_INT, .purpose = "Returns 1 when the log lines with this message code are shown, 0 when not.",
     .example = "p.getmessagestatus(12)", .related = "setmessagestatus", .returns = "status = "},
    {.name = "setmessagestatus", .args = {val("msgcode", 'i', nullptr, "errcode"), val("status", 'i')}, .nreq = 2,
     .call = [](ZRNXprob p, C &c) { return ZRNXsetmessagestatus(p, c.v[0].i, c.v[1].i); },
     .purpose = "Shows (status 1) or hides (status 0) the log lines with this message code.",
     .example = "p.setmessagestatus(12, 0)", .related = "getmessagestatus"},

    // ---- Solutions and their analysis -----------------------------------------
    {.name = "getlpsol",
     .args = {out("x", CONV_DBL, SIZE_ATTR, ATTR_COLS, nullptr, NONE),
              out("slack", CONV_DBL, SIZE_ATTR, ATTR_ROWS, nullptr, NONE),
              out("duals", CONV_DBL, SIZE_ATTR, ATTR_ROWS, "dual", NONE),
              out("djs", CONV_DBL, SIZE_ATTR, ATTR_COLS, "dj", NONE)},
     .nreq = 0,
     .call = [](ZRNXprob p, C &c) { return ZRNXgetlpsol(p, c.a<double>(0), c.a<double>(1), c.a<double>(2), c.a<double>(3)); },
     .purpose = "Reads the LP solution of the last solve: values of the columns, slacks and duals of the rows, "
                "reduced costs of the columns.  Lists given as None are not filled.",
     .example = "sol, slack, duals, djs = [], [], [], []\np.getlpsol(sol, slack, duals, djs)",
     .related = "getlpsolval, getmipsol, getSolution"},
    {.name = "getlpsolval", .args = {idx("col", CONV_COL, "column"), idx("row", CONV_ROW)}, .nreq = 2,
     .body = member_getsolval,
     .purpose = "Returns the LP value and reduced cost of one column and the slack and dual of one row; either "
                "may be None, its values then stay -1e20.",
     .example = "p.getlpsolval(x, c1)", .related = "getlpsol, getmipsolval", .returns = "x, slack, dual, dj = "},
    {.name = "getmipsol",
     .args = {out("x", CONV_DBL, SIZE_ATTR, ATTR_COLS, nullptr, NONE),
              out("slack", CONV_DBL, SIZE_ATTR, ATTR_ROWS, nullptr, NONE)},
     .nreq = 0, .call = [](ZRNXprob p, C &c) { return ZRNXgetmipsol(p, c.a<double>(0), c.a<double>(1)); },
     .purpose = "Reads the best integer solution: values of the columns and slacks of the rows.",
     .example = "p.chgcoltype([x], ['I'])\np.mipoptimize()\nsol, slack = [], []\np.getmipsol(sol, slack)", .related = "getmipsolval, getlpsol"},
    {.name = "getmipsolval", .args = {idx("col", CONV_COL, "column"), idx("row", CONV_ROW)}, .nreq = 2,
     .body = member_getsolval,
     .purpose = "Returns the value of one column and the slack of one row in the best integer solution; either "
                "may be None, its value then stays -1e20.",
     .example = "p.chgcoltype([x], ['I'])\np.mipoptimize()\np.getmipsolval(x, c1)", .related = "getmipsol, getlpsolval", .returns = "x, slack = "},
    {.name = "loadlpsol",
     .args = {in_attr("x", CONV_DBL, ATTR_COLS, nullptr, NONE), in_attr("slack", CONV_DBL, ATTR_ROWS, nullptr, NONE),
              in_attr("duals", CONV_DBL, ATTR_ROWS, "dual", NONE), in_attr("djs", CONV_DBL, ATTR_COLS, "dj", NONE)},
     .nreq = 0, .mutates = true,
     .call = [](ZRNXprob p, C &c) {
       // The library's status goes to ri[0] and is the result. Only x is needed, and the other
       // three arrays default to None.
       int s = 0;
       int rc = ZRNXloadlpsol(p, c.a<double>(0), c.a<double>(1), c.a<double>(2), c.a<double>(3), &s);
       c.ri[0] = s;
       return rc;
     },
     .result = RES_INT,
     .purpose = "Makes the given point the problem's LP solution; x is needed, missing slacks and reduced costs "
                "are computed, missing duals are zero.  Returns 0.",
     .example = "p.loadlpsol([1.0, 2.0])", .related = "getlpsol, loadmipsol", .returns = "status = "},
    {.name = "loadmipsol", .args = {in_attr("x", CONV_DBL, ATTR_COLS, "dsol")}, .nreq = 1, .mutates = true,
     .call = [](ZRNXprob p, C &c) {
       // status 0 means the point was taken and 1 that it was rejected; the value goes out through
       // ri[0].
       int s = 0;
       int rc = ZRNXloadmipsol(p, c.a<double>(0), &s);
       c.ri[0] = s;
       return rc;
     },
     .result = RES_INT,
     .purpose = "Offers a point as integer solution: status 0 when it is feasible and was taken (it also starts "
                "the next MIP solve), 1 when it is not feasible and was ignored.",
     .example = "p.loadmipsol([1.0, 2.0])", .related = "addmipsol, getmipsol", .returns = "status = "},
    {.name = "addmipsol",
     .args = {in("mipsolval", CONV_DBL, 0), in("mipsolcol", CONV_COL, 0, nullptr, NONE),
              val("solname", 's', "")},
     .nreq = 1, .mutates = true,
     .call = [](ZRNXprob p, C &c) {
       // The count is always the length of the values (group 0); mipsolcol is in the same group,
       // and None stands for all columns.
       return ZRNXaddmipsol(p, c.n(0), c.a<double>(0), c.a<int>(1), c.v[2].s);
     },
     .purpose = "Gives a starting solution to the next MIP solve: values for the columns mipsolcol, or for all "
                "columns when mipsolcol is None.",
     .example = "p.addmipsol([1.0, 2.0], [x, y], 'start')", .related = "loadmipsol, getmipsol"},
    {.name = "getdualray", .args = {out("dray", CONV_DBL, SIZE_ATTR, ATTR_ROWS)}, .nreq = 1,
     .call = [](ZRNXprob p, C &c) {
       // The library call needs the flag pointer, but the flag is not reported here; hasdualray
       // reads it with a null array instead.
       int has = 0;
       return ZRNXgetdualray(p, c.a<double>(0), &has);
     },
     .purpose = "Reads the dual ray (one value per row) that proves the last LP infeasible.",
     .example = "ray = []\nif p.hasdualray(): p.getdualray(ray)", .related = "hasdualray, getprimalray"},
    {.name = "getprimalray", .args = {out("ray", CONV_DBL, SIZE_ATTR, ATTR_COLS)}, .nreq = 1,
     .call = [](ZRNXprob p, C &c) {
       // As in getdualray, the flag is discarded and only the array, sized by the column count, is
       // filled.
       int has = 0;
       return ZRNXgetprimalray(p, c.a<double>(0), &has);
     },
     .purpose = "Reads the primal ray (one value per column) along which the last LP is unbounded.",
     .example = "ray = []\nif p.hasprimalray(): p.getprimalray(ray)", .related = "hasprimalray, getunbvec"},
    {.name = "hasdualray", .args = {}, .nreq = 0,
     .call = [](ZRNXprob p, C &c) {
       // A null array asks the library only whether a dual ray exists; the flag becomes the
       // RES_INT result.
       int has = 0;
       int rc = ZRNXgetdualray(p, nullptr, &has);
       c.ri[0] = has;
       return rc;
     },
     .result = RES_INT, .purpose = "Returns 1 when the last LP solve left a dual ray, 0 otherwise.",
     .example = "p.hasdualray()", .related = "getdualray", .returns = "v = "},
    {.name = "hasprimalray", .args = {}, .nreq = 0,
     .call = [](ZRNXprob p, C &c) {
       // A null array asks the library only whether a primal ray exists; the flag becomes the
       // RES_INT result.
       int has = 0;
       int rc = ZRNXgetprimalray(p, nullptr, &has);
       c.ri[0] = has;
       return rc;
     },
     .result = RES_INT, .purpose = "Returns 1 when the last LP solve left a primal ray, 0 otherwise.",
     .example = "p.hasprimalray()", .related = "getprimalray", .returns = "v = "},
    {.name = "getunbvec", .args = {}, .nreq = 0, .body = member_getunbvec,
     .purpose = "Returns the var (or constraint) along whose column the last LP solve found the problem "
                "unbounded.",
     .example = "if p.hasprimalray(): p.getunbvec()", .related = "getprimalray", .returns = "junb = "},
    {.name = "calcobjective", .args = {in_attr("solution", CONV_DBL, ATTR_COLS)}, .nreq = 1,
     .call = [](ZRNXprob p, C &c) { return ZRNXcalcobjective(p, c.a<double>(0), &c.rd[0]); }, .result = RES_DBL,
     .purpose = "Returns the objective value (with its constant) of a point given for all columns.",
     .example = "p.calcobjective([1.0, 2.0])", .related = "calcobjn, calcslacks", .returns = "objval = "},
    {.name = "calcobjn",
     .args = {val("objidx", 'i'), in_attr("solution", CONV_DBL, ATTR_COLS, nullptr, NONE)}, .nreq = 1,
     .call = [](ZRNXprob p, C &c) { return ZRNXcalcobjn(p, c.v[0].i, c.a<double>(1), &c.rd[0]); },
     .result = RES_DBL,
     .purpose = "Returns the value of objective objidx at a point (the current solution when solution is None).",
     .example = "p.calcobjn(0, [1.0, 2.0])", .related = "calcobjective", .returns = "objval = "},
    {.name = "calcslacks",
     .args = {in_attr("solution", CONV_DBL, ATTR_COLS), out("slacks", CONV_DBL, SIZE_ATTR, ATTR_ROWS, "calculatedslacks")},
     .nreq = 2, .call = [](ZRNXprob p, C &c) { return ZRNXcalcslacks(p, c.a<double>(0), c.a<double>(1)); },
     .purpose = "Computes the slacks (right-hand side minus activity) of all rows at a point.",
     .example = "s = []\np.calcslacks([1.0, 2.0], s)", .related = "calcobjective, calcreducedcosts"},
    {.name = "calcreducedcosts",
     .args = {in_attr("duals", CONV_DBL, ATTR_ROWS), in_attr("solution", CONV_DBL, ATTR_COLS, nullptr, NONE),
              out("djs", CONV_DBL, SIZE_ATTR, ATTR_COLS, "calculateddjs")},
     .nreq = 3,
     .call = [](ZRNXprob p, C &c) { return ZRNXcalcreducedcosts(p, c.a<double>(0), c.a<double>(1), c.a<double>(2)); },
     .purpose = "Computes the reduced costs c + Qx - A'duals of all columns from duals and, for a quadratic "
                "objective, a point (None: the current solution).",
     .example = "dj = []\np.calcreducedcosts([0.0, 1.5, 1.0], None, dj)", .related = "calcslacks"},
    {.name = "calcsolinfo",
     .args = {in_attr("solution", CONV_DBL, ATTR_COLS), in_attr("duals", CONV_DBL, ATTR_ROWS, "dual"),
              val("property", 'i')},
     .nreq = 3,
     .call = [](ZRNXprob p, C &c) { return ZRNXcalcsolinfo(p, c.a<double>(0), c.a<double>(1), c.v[2].i, &c.rd[0]); },
     .result = RES_DBL,
     .purpose = "Returns a measure of a point and duals: 0/1 absolute/relative primal infeasibility, 2/3 "
                "absolute/relative dual infeasibility, 4 the largest fractionality of an integer column.",
     .example = "p.calcsolinfo([1.0, 2.0], [0.0, 1.5, 1.0], 0)", .related = "getinfeas", .returns = "val = "},

    // ---- Basis ----------------------------------------------------------------
    {.name = "getbasis",
     .args = {out("rowstat", CONV_INT, SIZE_ATTR, ATTR_ROWS, "rstatus"),
              out("colstat", CONV_INT, SIZE_ATTR, ATTR_COLS, "cstatus")},
     .nreq = 2, .call = [](ZRNXprob p, C &c) { return ZRNXgetbasis(p, c.a<int>(0), c.a<int>(1)); },
     .purpose = "Reads the basis of the last LP solve: 0 nonbasic at the lower bound, 1 basic, 2 nonbasic at the "
                "upper bound, 3 superbasic, for every row and every column.",
     .example = "rs, cs = [], []\np.getbasis(rs, cs)", .related = "loadbasis, getbasisval, writebasis"},
    {.name = "getbasisval", .args = {idx("row", CONV_ROW), idx("col", CONV_COL, "column")}, .nreq = 2,
     .call = [](ZRNXprob p, C &c) {
       // Both statuses start at -1 and go to ri[0] and ri[1], which are returned as a pair
       // (RES_INT2).
       int rs = -1, cs = -1;
       int rc = ZRNXgetbasisval(p, c.idx[0], c.idx[1], &rs, &cs);
       c.ri[0] = rs;
       c.ri[1] = cs;
       return rc;
     },
     .result = RES_INT2, .purpose = "Returns the basis status of one row and one column.",
     .example = "p.getbasisval(c1, x)", .related = "getbasis", .returns = "rstatus, cstatus = "},
    {.name = "loadbasis",
     .args = {in_attr("rowstat", CONV_INT, ATTR_ROWS, "rstatus"), in_attr("colstat", CONV_INT, ATTR_COLS, "cstatus")},
     .nreq = 2, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXloadbasis(p, c.a<int>(0), c.a<int>(1)); },
     .purpose = "Sets the basis the next LP solve starts from (statuses as getbasis returns them).",
     .example = "rs, cs = [], []\np.getbasis(rs, cs)\np.loadbasis(rs, cs)", .related = "getbasis, readbasis"},
    // ---- Branching directions ---------------------------------------------------
    {.name = "getdirs",
     .args = {obj("indices", "mcols", nullptr, "a list the member fills with var objects (None: not wanted)"),
              obj("prios", "mpri", nullptr, "a list the member fills with integers (None: not wanted)"),
              obj("branchdirs", "qbr", nullptr, "a list the member fills with 'U', 'D' or 'N' (None: not wanted)"),
              obj("uppseudo", "dupc", nullptr, "a list the member fills with floats (None: not wanted)"),
              obj("downpseudo", "ddpc", nullptr, "a list the member fills with floats (None: not wanted)")},
     .nreq = 5, .body = member_getdirs,
     .purpose = "Reads the branching directives of the problem in column order: the columns, their priorities, "
                "preferred branches and up and down pseudo-costs.  Directives are kept with the problem (they "
                "follow deletions of columns); the engine's branch-and-bound cannot take them, they take effect "
                "in the library's own tree search, which is not built yet.",
     .example = "p.loaddirs([x], [10], ['U'])\ncols, prios, dirs, up, down = [], [], [], [], []\n"
                "p.getdirs(cols, prios, dirs, up, down)",
     .related = "loaddirs, loadbranchdirs, writedirs"},
    {.name = "loaddirs",
     .args = {in("colind", CONV_COL, 0, "mcols"), in("priority", CONV_INT, 0, "mpri", NONE),
              in("dir", CONV_CHAR, 0, "qbr", NONE), in("uppseudo", CONV_DBL, 0, "dupc", NONE),
              in("downpseudo", CONV_DBL, 0, "ddpc", NONE)},
     .nreq = 1, .mutates = true,
     .call = [](ZRNXprob p, C &c) {
       // All five arrays are group 0, one entry per column. The four optional ones default to
       // None, and an empty colind removes every directive.
       return ZRNXloaddirs(p, c.n(0), c.a<int>(0), c.a<int>(1), c.a<char>(2), c.a<double>(3), c.a<double>(4));
     },
     .purpose = "Replaces the branching directives: for each column a priority from 0 to 1000 (smaller is "
                "branched on first, default 500), the branch to explore first ('U' up, 'D' down, 'N' no "
                "preference, the default) and pseudo-costs per unit of change up and down (>= 0, default 0: none "
                "given).  An empty colind removes them all.  They take effect in the library's own tree search, "
                "which is not built yet; the engine's branch-and-bound cannot take them.",
     .example = "p.loaddirs([x, y], [10, 20], ['U', 'D'], [1.0, 2.0], [0.5, 0.5])",
     .related = "getdirs, loadbranchdirs, loadpresolvedirs, readdirs"},
    {.name = "loadpresolvedirs",
     .args = {in("colind", CONV_COL, 0, "mcols"), in("priority", CONV_INT, 0, "mpri", NONE),
              in("dir", CONV_CHAR, 0, "qbr", NONE), in("uppseudo", CONV_DBL, 0, "dupc", NONE),
              in("downpseudo", CONV_DBL, 0, "ddpc", NONE)},
     .nreq = 1, .mutates = true,
     .call = [](ZRNXprob p, C &c) {
       // The same layout as loaddirs, sent to the presolved-problem call.
       return ZRNXloadpresolvedirs(p, c.n(0), c.a<int>(0), c.a<int>(1), c.a<char>(2), c.a<double>(3),
                                   c.a<double>(4));
     },
     .purpose = "As loaddirs, for the columns of the presolved problem; the library keeps no reduced copy of a "
                "problem, so they are the problem's own columns.",
     .example = "p.loadpresolvedirs([x], [10], ['D'])", .related = "loaddirs, getdirs"},
    {.name = "loadbranchdirs",
     .args = {in("colind", CONV_COL, 0, "mcols"), in("dir", CONV_INT, 0, "mbranch", NONE)},
     .nreq = 1, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXloadbranchdirs(p, c.n(0), c.a<int>(0), c.a<int>(1)); },
     .purpose = "Sets only the branch to explore first of the columns given: dir > 0 up, < 0 down, 0 no "
                "preference (dir None: up for all).  Their other settings stay; columns without a directive get "
                "one with priority 500.",
     .example = "p.loadbranchdirs([x, y], [1, -1])", .related = "loaddirs, getdirs"},
    {.name = "readdirs", .args = {val("filename", 's')}, .nreq = 1, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXreaddirs(p, c.v[0].s); },
     .purpose = "Replaces the branching directives by those of a directions file (default extension .dir), whose "
                "columns are named; a bad file changes nothing.",
     .example = "p.writedirs('prio.dir')\np.readdirs('prio.dir')", .related = "writedirs, loaddirs"},
    {.name = "writedirs", .args = {val("filename", 's')}, .nreq = 1,
     .call = [](ZRNXprob p, C &c) { return ZRNXwritedirs(p, c.v[0].s); },
     .purpose = "Writes the branching directives to a directions file (default extension .dir): one line per "
                "column with its name, priority, preferred branch and pseudo-costs.",
     .example = "p.writedirs('prio.dir')", .related = "readdirs, getdirs"},
    {.name = "strongbranch",
     .args = {in("colind", CONV_COL, 0, "mbndind"), in("bndtype", CONV_CHAR, 0, "cbndtype"),
              in("bndval", CONV_DBL, 0, "dbndval"), val("iterlim", 'i', nullptr, "itrlimit"),
              out_g("objval", CONV_DBL, 0, "dsbobjval"), out_g("status", CONV_INT, 0, "msbstatus")},
     .nreq = 6,
     .call = [](ZRNXprob p, C &c) {
       // objval and status are out_g lists of group 0, so they are sized to the number of bound
       // changes before the call writes them.
       return ZRNXstrongbranch(p, c.n(0), c.a<int>(0), c.a<char>(1), c.a<double>(2), c.v[3].i, c.a<double>(4),
                               c.a<int>(5));
     },
     .purpose = "For each bound change (bound type 'L', 'U' or 'B' of a column set to a value) solves the LP "
                "relaxation by the dual simplex from the problem's basis, for at most iterlim iterations, and "
                "gives its objective value and an lp status: 1 optimal, 2 infeasible (objective +-1e20), 4 "
                "unfinished at the iteration limit (the objective of the basis reached), 5 unbounded, 0 not "
                "started (interrupted).  Needs a basis: solve the LP relaxation (lpoptimize) or load one first.  "
                "The problem and its solution do not change.",
     .example = "p.lpoptimize()\nobjs, stats = [], []\np.strongbranch([x, x], ['U', 'L'], [1.0, 2.0], 100, objs, stats)",
     .related = "lpoptimize, loadbasis, chgbounds"},

    // ---- Sensitivity analysis ---------------------------------------------------
    {.name = "objsa", .args = {in("colind", CONV_COL, 0), out_g("lower", CONV_DBL, 0), out_g("upper", CONV_DBL, 0)},
     .nreq = 3,
     .call = [](ZRNXprob p, C &c) { return ZRNXobjsa(p, c.n(0), c.a<int>(0), c.a<double>(1), c.a<double>(2)); },
     .purpose = "Ranges the objective coefficients of the given columns: for each, the lowest and the highest "
                "value (each coefficient moved alone) at which the optimal basis of the last LP solve stays "
                "optimal.  Infinite ends are 1e20 and -1e20.  Needs the optimal basis of an LP solve of the "
                "problem as it stands.",
     .example = "lower, upper = [], []\np.objsa([x, y], lower, upper)", .related = "rhssa, bndsa, getbasis"},
    {.name = "rhssa", .args = {in("rowind", CONV_ROW, 0), out_g("lower", CONV_DBL, 0), out_g("upper", CONV_DBL, 0)},
     .nreq = 3,
     .call = [](ZRNXprob p, C &c) { return ZRNXrhssa(p, c.n(0), c.a<int>(0), c.a<double>(1), c.a<double>(2)); },
     .purpose = "Ranges the right-hand sides of the given rows: for each, the lowest and the highest value (the "
                "limits of a range row moving together) at which the optimal basis of the last LP solve stays "
                "optimal.  Infinite ends are 1e20 and -1e20.",
     .example = "lower, upper = [], []\np.rhssa([c1, c2, c3], lower, upper)", .related = "objsa, bndsa"},
    {.name = "bndsa",
     .args = {obj("colind", "mindex", nullptr, "a list of columns: var objects, column indices or column names"),
              obj("lblower", nullptr, NONE, "a list, or None: the lowest lower bounds"),
              obj("lbupper", nullptr, NONE, "a list, or None: the highest lower bounds"),
              obj("ublower", nullptr, NONE, "a list, or None: the lowest upper bounds"),
              obj("ubupper", nullptr, NONE, "a list, or None: the highest upper bounds")},
     .nreq = 1, .body = member_bndsa,
     .purpose = "Ranges the bounds of the given columns: for each, the interval of its lower bound and that of "
                "its upper bound (each bound moved alone) over which the optimal basis of the last LP solve stays "
                "optimal.  A basic column's bounds may move up to its value.  Lists given as None are not filled.",
     .example = "lbl, lbu, ubl, ubu = [], [], [], []\np.bndsa([x, y], lbl, lbu, ubl, ubu)",
     .related = "objsa, rhssa"},
    {.name = "estimaterowdualranges",
     .args = {in("rowind", CONV_ROW, 0, "rowIndices"), val("iterlim", 'i', nullptr, "iterationLimit"),
              out_g("mindual", CONV_DBL, 0, "minDualActivity"), out_g("maxdual", CONV_DBL, 0, "maxDualActivity")},
     .nreq = 4,
     .call = [](ZRNXprob p, C &c) {
       // mindual and maxdual are out_g lists of group 0, so they get one entry per row in rowind;
       // iterlim is the plain value in argument 1.
       return ZRNXestimaterowdualranges(p, c.n(0), c.a<int>(0), c.v[1].i, c.a<double>(2), c.a<double>(3));
     },
     .purpose = "For each given row, the smallest and the largest dual it has over the optimal dual solutions of "
                "the LP (they differ at a degenerate optimum).  Exact where the optimal basis stays optimal for a "
                "small move of the row's right-hand side; otherwise estimated by a re-solve of at most iterlim "
                "simplex iterations (negative: no limit).",
     .example = "lo, hi = [], []\np.estimaterowdualranges([c2, c3], 10, lo, hi)", .related = "rhssa, getlpsol"},

    // ---- Simplex internals, crossover and presolve ------------------------------
    {.name = "btran", .args = {in_attr("vec", CONV_DBL, ATTR_CUR_ROWS)}, .nreq = 1, .body = member_ftran,
     .purpose = "Replaces the list vec (one float per row) by the solution of B^T y = vec, B the basis matrix of "
                "the last LP solve with the columns in the order of getpivotorder (a row's column is the unit "
                "vector of its slack).",
     .example = "v = [0.0, 0.0, 1.0]\np.btran(v)", .related = "ftran, getpivotorder"},
    {.name = "ftran", .args = {in_attr("vec", CONV_DBL, ATTR_CUR_ROWS)}, .nreq = 1, .body = member_ftran,
     .purpose = "Replaces the list vec (one float per row) by the solution of B x = vec, B the basis matrix of "
                "the last LP solve; entry k of the result belongs to the k-th basic variable of getpivotorder.",
     .example = "v = [4.0, 12.0, 18.0]\np.ftran(v)", .related = "btran, getpivotorder"},
    {.name = "getpivotorder", .args = {out("mpiv", CONV_ROWCOL, SIZE_ATTR, ATTR_CUR_ROWS)}, .nreq = 1,
     .call = [](ZRNXprob p, C &c) { return ZRNXgetpivotorder(p, c.a<int>(0)); },
     .purpose = "Fills mpiv with the basic variables of the last LP solve in the order of the basis matrix: a "
                "constraint for a basic row (its slack), a var for a basic column.",
     .example = "piv = []\np.getpivotorder(piv)", .related = "ftran, btran, getbasis"},
    {.name = "getpivots",
     .args = {obj("enter", "in", nullptr, "the entering variable: a constraint or row name (its slack), a var, or "
                  "an int in the index space of rows then columns"),
              obj("outlist", nullptr, nullptr, "a list, or None: the variables that would leave"),
              obj("x", nullptr, nullptr, "a list, or None: the values after the step, rows (slacks) then columns"),
              val("maxpivots", 'i', nullptr, "maxpiv")},
     .nreq = 4, .body = member_getpivots,
     .purpose = "The ratio test of a nonbasic variable entering the basis of the last LP solve, away from the "
                "bound it sits at: returns the objective after the step and the number of variables that would "
                "leave (ties; the entering one when it meets its other bound first; 0 when the step is "
                "unlimited); fills outlist with at most maxpivots of them and x with the point after the step.",
     .example = "out, vals = [], []\ndobj, npiv = p.getpivots(c3, out, vals, 5)", .related = "getpivotorder, ftran",
     .returns = "dobj, npiv = "},
    {.name = "basisstability", .args = {val("type", 'i'), val("norm", 'i'), val("scaled", 'i', nullptr, "ifscaled")},
     .nreq = 3,
     .call = [](ZRNXprob p, C &c) { return ZRNXbasisstability(p, c.v[0].i, c.v[1].i, c.v[2].i, &c.rd[0]); },
     .result = RES_DBL,
     .purpose = "A measure of the basis of the last LP solve: type 0 the condition number |B| |B^-1|, 1 |B|, 2 "
                "|B^-1|, 3 how far the basic values are from B^-1 (rhs - N x_N), 4 how far the duals are from "
                "B^-T c_B; norm 0 infinity, 1 one, 2 Euclidean; scaled 1 in the model the engine sees under "
                "scale().  Types 0 and 2 solve with B once per row.",
     .example = "p.basisstability(0, 1, 0)", .related = "getpivotorder, scale", .returns = "x = "},
    {.name = "crossoverlpsol", .args = {}, .nreq = 0, .mutates = true,
     .call = [](ZRNXprob p, C &c) {
       // st starts at -1 and is returned as the status: 0 when done, 1 when no optimal basis was
       // found.
       int st = -1;
       int rc = ZRNXcrossoverlpsol(p, &st);
       c.ri[0] = st;
       return rc;
     },
     .result = RES_INT,
     .purpose = "Finds a basis and a basic optimal solution from the solution of a barrier solve run without "
                "crossover (control crossover 0); they replace the LP solution, and getlastbarsol still gives "
                "the barrier's.  Returns 0 when done (also when the solution was basic already), 1 when no "
                "optimal basis was found (nothing changes).",
     .example = "p.controls.crossover = 0\np.lpoptimize('b')\nstatus = p.crossoverlpsol()",
     .related = "getlastbarsol, getbasis, lpoptimize", .returns = "status = "},
    {.name = "getlastbarsol",
     .args = {out("x", CONV_DBL, SIZE_ATTR, ATTR_COLS, nullptr, NONE),
              out("slack", CONV_DBL, SIZE_ATTR, ATTR_ROWS, nullptr, NONE),
              out("duals", CONV_DBL, SIZE_ATTR, ATTR_ROWS, "dual", NONE),
              out("djs", CONV_DBL, SIZE_ATTR, ATTR_COLS, "dj", NONE)},
     .nreq = 0,
     .call = [](ZRNXprob p, C &c) {
       // The status of the last barrier solve comes back in st and becomes the result. The four
       // arrays are optional outputs sized by the column and row counts.
       int st = -1;
       int rc = ZRNXgetlastbarsol(p, c.a<double>(0), c.a<double>(1), c.a<double>(2), c.a<double>(3), &st);
       c.ri[0] = st;
       return rc;
     },
     .result = RES_INT,
     .purpose = "Reads the solution of the last barrier solve (with crossover inside the solve: the solution it "
                "ended with) and returns the solution status of that solve.  Lists given as None are not filled.",
     .example = "p.controls.crossover = 0\np.lpoptimize('b')\nsol = []\nbarsolstatus = p.getlastbarsol(sol)",
     .related = "crossoverlpsol, getlpsol", .returns = "barsolstatus = "},
    {.name = "refinemipsol",
     .args = {val("options", 'i'), val("flags", 's'), in_attr("solution", CONV_DBL, ATTR_COLS),
              out("refined", CONV_DBL, SIZE_ATTR, ATTR_COLS, "refined_solution")},
     .nreq = 4,
     .call = [](ZRNXprob p, C &c) {
       // options and flags are plain values in arguments 0 and 1. The given solution is argument
       // 2, and refined is argument 3, sized by the column count.
       int st = -1;
       int rc = ZRNXrefinemipsol(p, c.v[0].i, c.v[1].s, c.a<double>(2), c.a<double>(3), &st);
       c.ri[0] = st;
       return rc;
     },
     .result = RES_INT,
     .purpose = "Refines an integer solution: the integer columns are fixed at its (rounded) values, the "
                "semi-continuous ones at 0 or above their threshold as it has them, and the rest is solved to "
                "a basic optimal solution, written to refined.  options must be 0; flags '', 'p' or 'd' choose "
                "the simplex variant.  Returns 0 refined, 1 infeasible with those values, 2 the re-solve stopped "
                "or failed, 3 an integer column is not integral (1, 2, 3 leave the solution as given).  The "
                "problem's own results do not change.",
     .example = "refined = []\nstatus = p.refinemipsol(0, '', [2.0, 5.0], refined)",
     .related = "getmipsol, fixmipentities", .returns = "refinestatus = "},
    {.name = "getpresolvemap",
     .args = {out_n("rowmap", CONV_INT, 1), out_n("colmap", CONV_INT, 0)}, .nreq = 2, .query_first = true,
     .call = [](ZRNXprob p, C &c) {
       // getpresolvedims writes rows into r and columns into k. They are stored swapped, columns
       // into ri[0] and rows into ri[1], because colmap reads count 0 and rowmap count 1.
       int r = 0, k = 0;
       int rc = ZRNXgetpresolvedims(p, &r, &k);
       c.ri[0] = k;
       c.ri[1] = r;
       // The map is read only when the size call succeeded; otherwise its error code is returned
       // as is.
       return rc != 0 ? rc : ZRNXgetpresolvemap(p, c.a<int>(0), c.a<int>(1));
     },
     .purpose = "Fills rowmap and colmap with the original index of each row and column of the presolved "
                "problem.  The library never leaves a problem presolved; its presolve drops rows without limits, "
                "fixed columns, rows left empty and (with one objective) empty columns, except secured ones, and "
                "nothing with the presolve control at 0.",
     .example = "rowmap, colmap = [], []\np.getpresolvemap(rowmap, colmap)",
     .related = "getpresolvesol, presolverow, loadsecurevecs"},
    {.name = "getpresolvesol",
     .args = {out_n("x", CONV_DBL, 0, -1, nullptr, NONE), out_n("slack", CONV_DBL, 1, -1, nullptr, NONE),
              out_n("duals", CONV_DBL, 1, -1, "dual", NONE), out_n("djs", CONV_DBL, 0, -1, "dj", NONE)},
     .nreq = 0, .query_first = true,
     .call = [](ZRNXprob p, C &c) {
       // The same sizes as in getpresolvemap: count 0 (columns) sizes x and djs, and count 1
       // (rows) sizes slack and duals.
       int r = 0, k = 0;
       int rc = ZRNXgetpresolvedims(p, &r, &k);
       c.ri[0] = k;
       c.ri[1] = r;
       // When all four arrays are null (none of the lists was wanted), only the sizes are read and
       // the solution call is skipped.
       if (rc != 0 || (c.arr[0] == nullptr && c.arr[1] == nullptr && c.arr[2] == nullptr && c.arr[3] == nullptr))
         return rc;
       return ZRNXgetpresolvesol(p, c.a<double>(0), c.a<double>(1), c.a<double>(2), c.a<double>(3));
     },
     .purpose = "Reads the LP solution of the last solve in the presolved problem (see getpresolvemap): values "
                "of its columns, slacks and duals of its rows, reduced costs of its columns.  Lists given as None "
                "are not filled.",
     .example = "sol = []\np.getpresolvesol(sol)", .related = "getpresolvemap, getlpsol"},
    {.name = "getpresolvebasis",
     .args = {out_n("rowstat", CONV_INT, 1, -1, "rstatus"), out_n("colstat", CONV_INT, 0, -1, "cstatus")},
     .nreq = 2, .query_first = true,
     .call = [](ZRNXprob p, C &c) {
       // Count 1 (rows) sizes rowstat and count 0 (columns) sizes colstat; the basis call is
       // skipped when neither array exists.
       int r = 0, k = 0;
       int rc = ZRNXgetpresolvedims(p, &r, &k);
       c.ri[0] = k;
       c.ri[1] = r;
       if (rc != 0 || (c.arr[0] == nullptr && c.arr[1] == nullptr)) return rc;
       return ZRNXgetpresolvebasis(p, c.a<int>(0), c.a<int>(1));
     },
     .purpose = "Reads the basis of the last LP solve in the presolved problem (see getpresolvemap).",
     .example = "rs, cs = [], []\np.getpresolvebasis(rs, cs)", .related = "loadpresolvebasis, getbasis"},
    {.name = "loadpresolvebasis",
     .args = {obj("rowstat", "rstatus", nullptr, "a sequence of ints, one per row of the presolved problem"),
              obj("colstat", "cstatus", nullptr, "a sequence of ints, one per column of the presolved problem")},
     .nreq = 2, .mutates = true, .body = member_loadpresolvebasis,
     .purpose = "Sets the basis the next LP solve starts from, given for the presolved problem (see "
                "getpresolvemap): dropped rows become basic, dropped columns sit where presolve fixed them.",
     .example = "rs, cs = [], []\np.getpresolvebasis(rs, cs)\np.loadpresolvebasis(rs, cs)",
     .related = "getpresolvebasis, loadbasis"},
    {.name = "presolverow",
     .args = {val("rowtype", 'C', nullptr, "qrtype"), in("origcolind", CONV_COL, 0, "mcolso"),
              in("origrowcoef", CONV_DBL, 0, "dvalo"), val("origrhs", 'd', nullptr, "drhso"),
              val("maxcoefs", 'L', nullptr, "maxcoeffs"),
              obj("colind", "mcolsp", nullptr, "a list, or None: the presolved columns of the row"),
              obj("rowcoef", "dvalp", nullptr, "a list, or None: the coefficients")},
     .nreq = 7, .body = member_presolverow,
     .purpose = "Writes a row over the problem's columns (type L, G or E) over the columns of the presolved "
                "problem (see getpresolvemap): dropped columns move into the right-hand side.  Fills colind and "
                "rowcoef with at most maxcoefs entries; returns the new right-hand side and a status, 0 or 1 "
                "when not all coefficients fitted.",
     .example = "cols, coefs = [], []\nrhs, status = p.presolverow('L', [x, y], [1.0, 1.0], 10.0, 5, cols, coefs)",
     .related = "getpresolvemap", .returns = "drhsp, status = "},
    {.name = "postsolve", .args = {}, .nreq = 0, .mutates = true,
     .call = [](ZRNXprob p, C &) { return ZRNXpostsolve(p); },
     .purpose = "Takes a presolved problem back to its own form.  The library never leaves a problem presolved "
                "(every solve ends in the problem's own rows and columns), so this succeeds and changes nothing.",
     .example = "p.postsolve()", .related = "getpresolvemap, lpoptimize"},
    {.name = "getscaledinfeas",
     .args = {out_n("x", CONV_COL, 0, -1, "mx"), out_n("slack", CONV_ROW, 1, -1, "mslack"),
              out_n("duals", CONV_ROW, 2, -1, "mdual"), out_n("djs", CONV_COL, 3, -1, "mdj")},
     .nreq = 4, .query_first = true,
     .call = infeas_lists<ZRNXgetscaledinfeas>,
     .purpose = "Lists what the current solution violates, as getinfeas does, with the violations measured in "
                "the model the engine sees under scale().",
     .example = "cols, rows, drows, dcols = [], [], [], []\np.getscaledinfeas(cols, rows, drows, dcols)",
     .related = "getinfeas, scale"},

    // ---- Controls ---------------------------------------------------------------
    {.name = "copycontrols", .args = {obj("src", nullptr, nullptr, "a problem")}, .nreq = 1, .mutates = true,
     .body = member_copycontrols, .purpose = "Copies every control of the problem src into this problem.",
     .example = "q = zarnex.problem()\nq.controls.timelimit = 10\np.copycontrols(q)", .related = "setdefaults, controls"},
    {.name = "setdefaults", .args = {}, .nreq = 0, .mutates = true,
     .call = [](ZRNXprob p, C &) { return ZRNXsetdefaults(p); },
     .purpose = "Sets every control back to its default value.", .example = "p.setdefaults()",
     .related = "setdefaultcontrol, copycontrols"},
    {.name = "setdefaultcontrol", .args = {obj("control", "ipar", nullptr, "a control's id or name")}, .nreq = 1,
     .mutates = true, .body = member_setdefaultcontrol,
     .purpose = "Sets one control, given by id or name, back to its default value.",
     .example = "p.setdefaultcontrol('timelimit')", .related = "setdefaults, getcontrolinfo"},
    {.name = "dumpcontrols", .args = {}, .nreq = 0, .call = [](ZRNXprob p, C &) { return ZRNXdumpcontrols(p); },
     .purpose = "Writes the controls that differ from their defaults to the problem's log.",
     .example = "p.dumpcontrols()", .related = "setdefaults"},

    // ---- Solving ----------------------------------------------------------------
    {.name = "lpoptimize", .args = {val("flags", 's', "")}, .nreq = 0, .mutates = true, .long_run = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXlpoptimize(p, c.v[0].s); },
     .purpose = "Solves the continuous relaxation (integrality and semi-continuity dropped).  Flags: 'p' primal "
                "simplex, 'd' dual simplex, 'b' barrier; empty: the LP algorithm control decides.",
     .example = "p.lpoptimize('p')", .related = "mipoptimize, solve, getlpsol"},
    {.name = "mipoptimize", .args = {val("flags", 's', "")}, .nreq = 0, .mutates = true, .long_run = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXmipoptimize(p, c.v[0].s); },
     .purpose = "Solves the problem with its integrality restrictions.", .example = "p.mipoptimize()",
     .related = "lpoptimize, solve, getmipsol"},

    // ---- Infeasibility analysis and repair --------------------------------------
    {.name = "iisall", .args = {}, .nreq = 0, .long_run = true,
     .call = [](ZRNXprob p, C &) { return ZRNXiisall(p); },
     .purpose = "Finds every irreducible infeasible subsystem (IIS) of the problem: sets of rows, bounds, sets "
                "and general or piecewise-linear constraints that have no solution while every proper part of "
                "them has one.  Starts with iisfirst when no IIS was found yet.  Raises SolverError when the "
                "search stops (an interrupt or the limit of 20000 solves), keeping the IIS found so far.",
     .example = "p.chgrhs([c1], [-1.0])\np.iisall()\nn = p.iisstatus([], [], [], [])",
     .related = "iisfirst, iisnext, iisstatus, getiisdata"},
    {.name = "iisclear", .args = {}, .nreq = 0,
     .call = [](ZRNXprob p, C &) { return ZRNXiisclear(p); },
     .purpose = "Forgets every IIS found.  A change of the problem forgets them too.",
     .example = "p.iisclear()", .related = "iisfirst, iisstatus"},
    {.name = "iisfirst", .args = {val("mode", 'i', nullptr, "iismode")}, .nreq = 1, .long_run = true,
     .call = [](ZRNXprob p, C &c) {
       // The search status (0 found, 1 feasible, 2 stopped) goes out through ri[0] as the RES_INT
       // result.
       int st = -1;
       int rc = ZRNXiisfirst(p, c.v[0].i, &st);
       c.ri[0] = st;
       return rc;
     },
     .result = RES_INT,
     .purpose = "Forgets earlier IIS and finds one (IIS number 1).  mode 1: an irreducible subsystem, each "
                "member proved necessary by a solve (integrality always holds, so a problem infeasible through "
                "integrality has one too); mode 0: an infeasible subsystem that is not reduced.  Returns 0 when "
                "one was found, 1 when the problem is feasible, 2 when the search stopped.",
     .example = "p.chgrhs([c1], [-1.0])\nstatus = p.iisfirst(1)",
     .related = "iisnext, iisall, getiisdata, iisstatus", .returns = "status_code = "},
    {.name = "iisisolations", .args = {val("iis", 'i', nullptr, "num")}, .nreq = 1, .long_run = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXiisisolations(p, c.v[0].i); },
     .purpose = "Determines which members of IIS number iis are isolated, that is in no other IIS of the "
                "problem; getiisdata then reports them.  Searches every IIS aside without adding them to the "
                "list.",
     .example = "p.chgrhs([c1], [-1.0])\np.iisfirst(1)\np.iisisolations(1)\nrows, iso = [], []\n"
                "p.getiisdata(1, rows, isolationrows=iso)",
     .related = "getiisdata, iisall"},
    {.name = "iisnext", .args = {}, .nreq = 0, .long_run = true,
     .call = [](ZRNXprob p, C &c) {
       // The status (0 found, 1 no other, 2 stopped) goes out through ri[0].
       int st = -1;
       int rc = ZRNXiisnext(p, &st);
       c.ri[0] = st;
       return rc;
     },
     .result = RES_INT,
     .purpose = "Finds one more IIS, different from those found.  Returns 0 when one was found, 1 when there is "
                "no other, 2 when the search stopped.",
     .example = "p.chgrhs([c1], [-1.0])\np.iisfirst(1)\nstatus = p.iisnext()",
     .related = "iisfirst, iisall", .returns = "status_code = "},
    {.name = "iisstatus",
     .args = {out_n("nrows", CONV_INT, 0, -1, "rowsizes"), out_n("ncols", CONV_INT, 0, -1, "colsizes"),
              out_n("suminfeas", CONV_DBL, 0), out_n("numinfeas", CONV_INT, 0)},
     .nreq = 4, .query_first = true,
     .call = [](ZRNXprob p, C &c) {
       // count is the number of IIS found. All four lists take their length from it (count 0), one
       // entry per IIS, and it is also the RES_INT result.
       int count = 0;
       int rc = ZRNXiisstatus(p, &count, c.a<int>(0), c.a<int>(1), c.a<double>(2), c.a<int>(3));
       c.ri[0] = count;
       return rc;
     },
     .result = RES_INT,
     .purpose = "Returns the number of IIS found and fills, for each IIS in order, its numbers of row entries "
                "and column entries, the smallest total violation of its members and the number of members "
                "violated at that point.",
     .example = "p.chgrhs([c1], [-1.0])\np.iisfirst(1)\nrows, cols, viol, nviol = [], [], [], []\n"
                "n = p.iisstatus(rows, cols, viol, nviol)",
     .related = "iisfirst, getiisdata", .returns = "iiscount = "},
    {.name = "iiswrite",
     .args = {val("iis", 'i', nullptr, "num"), val("filename", 's', nullptr, "fn"),
              val("filetype", 'i', nullptr, "type"), val("flags", 's', nullptr, "typeflags")},
     .nreq = 4,
     .call = [](ZRNXprob p, C &c) { return ZRNXiiswrite(p, c.v[0].i, c.v[1].s, c.v[2].i, c.v[3].s); },
     .purpose = "Writes IIS number iis: filetype 0 as a problem file (its rows, sets and constraints, the "
                "columns they use with the bounds of the IIS, a zero objective; flags as for writeprob: 'l' LP "
                "format), filetype 1 as a comma-separated list of its members.",
     .example = "p.chgrhs([c1], [-1.0])\np.iisfirst(1)\np.iiswrite(1, 'conflict.lp', 0, 'l')",
     .related = "getiisdata, writeprob"},
    {.name = "getiisdata",
     .args = {val("iis", 'i', nullptr, "num"),
              obj("rowind", "miisrow", NONE, "a list the member fills with the rows of the IIS (constraint objects), "
                  "and the plain indices of its sets and general or piecewise-linear constraints (None: not wanted)"),
              out("colind", CONV_COL, SIZE_NONE, 0, "miiscol", NONE),
              out("contype", CONV_CHAR, SIZE_NONE, 0, "constrainttype", NONE),
              out("bndtype", CONV_CHAR, SIZE_NONE, 0, "colbndtype", NONE),
              out("duals", CONV_DBL, SIZE_NONE, 0, nullptr, NONE),
              out("djs", CONV_DBL, SIZE_NONE, 0, "rdcs", NONE),
              out("isolationrows", CONV_BYTE, SIZE_NONE, 0, nullptr, NONE),
              out("isolationcols", CONV_BYTE, SIZE_NONE, 0, nullptr, NONE)},
     .nreq = 1, .body = member_getiisdata,
     .purpose = "Reads IIS number iis.  contype gives the letter of each row entry: 'L' the row's upper side "
                "takes part, 'G' its lower side, 'E' both, 'I' an indicator row, '1' or '2' a set, 'X' a general "
                "and 'W' a piecewise-linear constraint.  bndtype gives the bounds of each column: 'L', 'U' or "
                "'B' (both).  duals and djs are the multipliers of the infeasibility proof (0 for a problem with "
                "integer columns or rewritten constraints).  The isolation lists hold '1' for a member in no "
                "other IIS, '0' otherwise, '2' until iisisolations ran.  Returns None, leaving the lists as they "
                "are, for an IIS without entries.",
     .example = "p.chgrhs([c1], [-1.0])\np.iisfirst(1)\nrows, cols, types, bounds = [], [], [], []\n"
                "p.getiisdata(1, rows, cols, types, bounds)",
     .related = "iisfirst, iisstatus, iisisolations"},
    {.name = "repairinfeas",
     .args = {val("penalty", 'C', nullptr, "pflags"), val("phase2", 'C', nullptr, "oflags"),
              val("flags", 'C', nullptr, "gflags"), val("lepref", 'd', nullptr, "lrp"),
              val("gepref", 'd', nullptr, "grp"), val("lbpref", 'd', nullptr, "lbp"),
              val("ubpref", 'd', nullptr, "ubp"), val("delta", 'd')},
     .nreq = 8, .mutates = true, .long_run = true,
     .call = [](ZRNXprob p, C &c) {
       // The 'C' format stores each one-character argument as an int in v[].i, which is narrowed
       // back to char for the library. penalty 's' arrives as its character code and becomes 's'
       // again.
       int st = -1;
       int rc = ZRNXrepairinfeas(p, &st, static_cast<char>(c.v[0].i), static_cast<char>(c.v[1].i),
                                 static_cast<char>(c.v[2].i), c.v[3].d, c.v[4].d, c.v[5].d, c.v[6].d, c.v[7].d);
       c.ri[0] = st;
       return rc;
     },
     .result = RES_INT,
     .purpose = "Finds the smallest relaxation of the rows and bounds that makes the problem feasible, with one "
                "preference for all upper sides of rows (lepref), lower sides (gepref), lower and upper bounds: a "
                "unit of violation costs 1/preference, 0 means it may not move.  penalty 's' minimises the sum "
                "of the weighted violations, 'q' the sum of their squares.  phase2 'n' none, 'o' then optimises "
                "the objective with the penalty within (1 + delta) times its minimum, 'f' with every violation "
                "within the amount found.  flags ' ' or 'v' (a log line per relaxation).  The relaxed solution "
                "becomes the problem's solution (its slacks show the violations).  Returns 0 solved, 1 still "
                "infeasible, 2 second phase unbounded, 3 stopped, 4 failed.",
     .example = "p.chgrhs([c1], [-1.0])\nstatus = p.repairinfeas('s', 'n', ' ', 1.0, 1.0, 1.0, 1.0, 0.0)\n"
                "x = []\np.getlpsol(x)",
     .related = "repairweightedinfeas, repairweightedinfeasbounds, iisfirst", .returns = "status_code = "},
    {.name = "repairweightedinfeas",
     .args = {in_attr("lepref", CONV_DBL, ATTR_ROWS, "lrp_array"), in_attr("gepref", CONV_DBL, ATTR_ROWS, "grp_array"),
              in_attr("lbpref", CONV_DBL, ATTR_COLS, "lbp_array"), in_attr("ubpref", CONV_DBL, ATTR_COLS, "ubp_array"),
              val("phase2", 'C'), val("delta", 'd'), val("flags", 's', nullptr, "optflags")},
     .nreq = 7, .mutates = true, .long_run = true,
     .call = [](ZRNXprob p, C &c) {
       // phase2 (argument 4) is narrowed from int as in repairinfeas. The four preference arrays
       // are sized by the row and column counts of ids 1124 and 1214.
       int st = -1;
       int rc = ZRNXrepairweightedinfeas(p, &st, c.a<double>(0), c.a<double>(1), c.a<double>(2), c.a<double>(3),
                                         static_cast<char>(c.v[4].i), c.v[5].d, c.v[6].s);
       c.ri[0] = st;
       return rc;
     },
     .result = RES_INT,
     .purpose = "Finds the smallest weighted relaxation of the rows and bounds that makes the problem feasible, "
                "with a preference per row side and per bound (a unit of violation costs 1/preference, 0 means "
                "it may not move).  phase2 and delta as for repairinfeas; flags may hold the penalty ('s' sum, "
                "the default, 'q' squares) and 'v'.  The relaxed solution becomes the problem's solution.  "
                "Returns 0 solved, 1 still infeasible, 2 second phase unbounded, 3 stopped, 4 failed.",
     .example = "p.chgrhs([c1], [-1.0])\nstatus = p.repairweightedinfeas([1, 1, 1], [0, 0, 0], [1, 1], [0, 0], 'n', "
                "0.0, '')",
     .related = "repairinfeas, repairweightedinfeasbounds", .returns = "status_code = "},
    {.name = "repairweightedinfeasbounds",
     .args = {in_attr("lepref", CONV_DBL, ATTR_ROWS, "lrp_array"), in_attr("gepref", CONV_DBL, ATTR_ROWS, "grp_array"),
              in_attr("lbpref", CONV_DBL, ATTR_COLS, "lbp_array"), in_attr("ubpref", CONV_DBL, ATTR_COLS, "ubp_array"),
              in_attr("lerelax", CONV_DBL, ATTR_ROWS, "lrb_array"), in_attr("gerelax", CONV_DBL, ATTR_ROWS, "grb_array"),
              in_attr("lbrelax", CONV_DBL, ATTR_COLS, "lbb_array"), in_attr("ubrelax", CONV_DBL, ATTR_COLS, "ubb_array"),
              val("phase2", 'C'), val("delta", 'd'), val("flags", 's', nullptr, "optflags")},
     .nreq = 11, .mutates = true, .long_run = true,
     .call = [](ZRNXprob p, C &c) {
       // Eight arrays at positions 0 to 7: the four preferences, then the four largest
       // relaxations, row sides before bounds in each. phase2 is argument 8 and flags argument 10.
       int st = -1;
       int rc = ZRNXrepairweightedinfeasbounds(p, &st, c.a<double>(0), c.a<double>(1), c.a<double>(2),
                                               c.a<double>(3), c.a<double>(4), c.a<double>(5), c.a<double>(6),
                                               c.a<double>(7), static_cast<char>(c.v[8].i), c.v[9].d, c.v[10].s);
       c.ri[0] = st;
       return rc;
     },
     .result = RES_INT,
     .purpose = "As repairweightedinfeas, with the largest violation allowed for each row side and bound "
                "(lerelax, gerelax, lbrelax, ubrelax; 0 means it may not move).",
     .example = "p.chgrhs([c1], [-1.0])\nbig = [1e20] * 3\nstatus = p.repairweightedinfeasbounds([1, 1, 1], [0, 0, 0], "
                "[1, 1], [0, 0], big, big, [2.0, 2.0], [2.0, 2.0], 'n', 0.0, '')",
     .related = "repairweightedinfeas, repairinfeas", .returns = "status = "},

    // ---- Files ------------------------------------------------------------------
    {.name = "readbasis", .args = {val("filename", 's'), val("flags", 's', "")}, .nreq = 1, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXreadbasis(p, c.v[0].s, c.v[1].s); },
     .purpose = "Reads a basis file (default extension .bss); the next LP solve starts from it.",
     .example = "p.writebasis('b.bss')\np.readbasis('b.bss')", .related = "writebasis, loadbasis"},
    {.name = "writebasis", .args = {val("filename", 's', ""), val("flags", 's', "")}, .nreq = 0,
     .call = [](ZRNXprob p, C &c) { return ZRNXwritebasis(p, c.v[0].s, c.v[1].s); },
     .purpose = "Writes the current basis to a file (the problem's name when filename is empty).",
     .example = "p.writebasis('b.bss')", .related = "readbasis, getbasis"},
    {.name = "readbinsol", .args = {val("filename", 's'), val("flags", 's', "")}, .nreq = 1, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXreadbinsol(p, c.v[0].s, c.v[1].s); },
     .purpose = "Reads a binary solution file and makes it the problem's current solution.",
     .example = "p.writebinsol('s.sol')\np.readbinsol('s.sol')", .related = "writebinsol"},
    {.name = "writebinsol", .args = {val("filename", 's'), val("flags", 's', "")}, .nreq = 1,
     .call = [](ZRNXprob p, C &c) { return ZRNXwritebinsol(p, c.v[0].s, c.v[1].s); },
     .purpose = "Writes the current solution to a binary solution file (default extension .sol).",
     .example = "p.writebinsol('s.sol')", .related = "readbinsol, writesol"},
    {.name = "readslxsol", .args = {val("filename", 's'), val("flags", 's', "")}, .nreq = 1, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXreadslxsol(p, c.v[0].s, c.v[1].s); },
     .purpose = "Reads a solution text file of 'C name value' lines and makes it the current solution.",
     .example = "p.writeslxsol('s.slx')\np.readslxsol('s.slx')", .related = "writeslxsol"},
    {.name = "writeslxsol", .args = {val("filename", 's'), val("flags", 's', "")}, .nreq = 1,
     .body = member_writeslxsol,
     .purpose = "Writes the current solution as 'C name value' lines (default extension .slx).  A problem with "
                "nonlinear formulas has no solution to write until a nonlinear run gave one: the member then "
                "raises SolverError and writes nothing.",
     .example = "p.writeslxsol('s.slx')", .related = "readslxsol, writesol"},
    {.name = "writeprtsol", .args = {val("filename", 's'), val("flags", 's', "")}, .nreq = 1,
     .call = [](ZRNXprob p, C &c) { return ZRNXwriteprtsol(p, c.v[0].s, c.v[1].s); },
     .purpose = "Writes a printable report of the current solution (default extension .prt).",
     .example = "p.writeprtsol('s.prt')", .related = "writesol"},
    {.name = "writesol", .args = {val("filename", 's'), val("flags", 's', "")}, .nreq = 1,
     .call = [](ZRNXprob p, C &c) { return ZRNXwritesol(p, c.v[0].s, c.v[1].s); },
     .purpose = "Writes the current solution as comma-separated text (default extension .csv).",
     .example = "p.writesol('s.csv')", .related = "writeprtsol, writebinsol"},
    {.name = "save", .args = {val("filename", 's', "")}, .nreq = 0, .body = member_save,
     .purpose = "Saves the whole problem (model, names, controls, solution, basis) to the library's save file: "
                "the file given, or '<problem name>.svf'.  Nonlinear formulas go to a second file beside it, "
                "with '.nl' appended to its name.",
     .example = "p.save('whole.svf')", .related = "restore"},
    {.name = "restore", .args = {val("probname", 's'), val("flags", 's', "")}, .nreq = 1, .mutates = true,
     .body = member_restore,
     .purpose = "Replaces the problem by a saved one ('<probname>.svf', or the file probname), with its nonlinear "
                "formulas when they were saved, and gives its columns, rows and sets new var, constraint and sos "
                "objects.",
     .example = "p.save('whole.svf')\np.restore('whole.svf')", .related = "save, getVariable"},
    // ---- Tuning -------------------------------------------------------------------
    {.name = "tune", .args = {val("flags", 's', "")}, .nreq = 0, .mutates = true, .long_run = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXtune(p, c.v[0].s); },
     .purpose = "Tries the settings of the tuner's method (the problem's current controls first) on copies of "
                "the problem within the time budget controls.tunermaxtime (seconds; each trial gets the budget "
                "divided by the number of trials), measures each by its solve time, or for a MIP stopped at the "
                "limit by its gap and bound, keeps the best setting as the problem's controls and writes a result "
                "file (controls.tunerresultfile, or '<problem name>.tun').  The problem's solution does not "
                "change.  Flags: 'l' tune the LP relaxation, 'g' the problem with its integrality.  An interrupt "
                "stops it after the running trial, keeping the best setting found so far.",
     .example = "p.controls.tunermaxtime = 2\np.tune()", .related = "tunerwritemethod, tunerreadmethod, tuneprobsetfile"},
    {.name = "tuneprobsetfile", .args = {val("setfile", 's'), val("ifmip", 'i', "-1"), val("sense", 'i', "0")},
     .nreq = 1, .mutates = true, .long_run = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXtuneprobsetfile(p, c.v[0].s, c.v[1].i, c.v[2].i); },
     .purpose = "Tunes as tune does over the problems listed in a set file (one MPS or LP file a line, '#' starts "
                "a comment, relative names from the set file's folder): ifmip 0 their LP relaxations, 1 with "
                "integrality, -1 each as it is; sense 1 minimise, -1 maximise, 0 as the files say.  The best "
                "setting is kept on this problem.",
     .example = "p.write('m.lp')\nopen('models.set', 'w').write('m.lp\\n')\np.tuneprobsetfile('models.set', 0, -1)",
     .related = "tune"},
    {.name = "tunerwritemethod", .args = {val("methodfile", 's')}, .nreq = 1,
     .call = [](ZRNXprob p, C &c) { return ZRNXtunerwritemethod(p, c.v[0].s); },
     .purpose = "Writes the tuner's method, the settings it tries (the built-in ones until a method was read), "
                "one setting a line: its name and CONTROL=value pairs.",
     .example = "p.tunerwritemethod('method.txt')", .related = "tunerreadmethod, tune"},
    {.name = "tunerreadmethod", .args = {val("methodfile", 's')}, .nreq = 1, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXtunerreadmethod(p, c.v[0].s); },
     .purpose = "Reads a method file (as tunerwritemethod writes it): its settings replace the ones the tuner "
                "tries; a bad file changes nothing.",
     .example = "p.tunerwritemethod('method.txt')\np.tunerreadmethod('method.txt')", .related = "tunerwritemethod, tune"},

    // ---- Cuts and branching -------------------------------------------------------
    {.name = "addcuts",
     .args = {obj("cuttype", "mtype", nullptr, "a sequence of integers: the type of each cut (the user's numbering)"),
              obj("rowtype", "rtype", nullptr, "a sequence of senses 'L', 'G' or 'E', one per cut"),
              obj("rhs", nullptr, nullptr, "a sequence of floats: the right-hand sides"),
              obj("start", "mstart", nullptr, "a sequence of integers: where each cut's coefficients start, with the total last"),
              obj("colind", "mcols", nullptr, "a sequence of columns: var objects, column indices or column names"),
              obj("cutcoef", "dmatval", nullptr, "a sequence of floats: the coefficients")},
     .nreq = 6, .body = member_addcuts,
     .purpose = "Adds cuts to the LP of the node being processed (not to the cut pool); the node's LP is solved "
                "again after the callback returns, so a callback of a node can add the constraints that the "
                "node's solution violates.  Works only from a callback of a node of the library's own search.",
     .example = "def optnode(prob, data):\n    prob.addcuts([0], ['L'], [1.0], [0, 2], [x, y], [1.0, 1.0])\n    return 0",
     .related = "storecuts, loadcuts, delcuts"},
    {.name = "storecuts",
     .args = {val("nodups", 'i', nullptr, "nodupl"),
              obj("cuttype", "mtype", nullptr, "a sequence of integers: the type of each cut (the user's numbering)"),
              obj("rowtype", "rtype", nullptr, "a sequence of senses 'L', 'G' or 'E', one per cut"),
              obj("rhs", nullptr, nullptr, "a sequence of floats: the right-hand sides"),
              obj("start", "mstart", nullptr, "a sequence of integers: where each cut's coefficients start, with the total last"),
              obj("cutind", "mindex", nullptr, "a list the member fills with one poolcut object per cut (None: not wanted)"),
              obj("colind", "mcols", nullptr, "a sequence of columns: var objects, column indices or column names"),
              obj("cutcoef", "dmatval", nullptr, "a sequence of floats: the coefficients")},
     .nreq = 8, .mutates = true, .body = member_storecuts,
     .purpose = "Stores cuts in the problem's cut pool and gives their handles.  nodups 0 stores every cut, 1 "
                "gives a cut equal to a pool cut of the same type (same sense, right-hand side and coefficients) "
                "the handle of that one, 2 does so for equal cuts of any type.  Entries of one column are added "
                "up and zero coefficients dropped.",
     .example = "cuts = []\np.storecuts(0, [1, 1], ['L', 'G'], [1.0, 0.5], [0, 1, 3], cuts, [x, x, y], [1.0, 1.0, 1.0])",
     .related = "loadcuts, delcpcuts, getcpcutlist, getcpcuts"},
    {.name = "loadcuts",
     .args = {val("coltype", 'i'), val("interp", 'i'),
              in("cutind", CONV_CUT, 0, nullptr, NONE)},
     .nreq = 2,
     .call = [](ZRNXprob p, C &c) {
       // Without cutind the count is -1, which the member documents as the whole pool; otherwise
       // it is group 0's length. c.a<ZRNXcut>(2) holds the converted cut handles.
       return ZRNXloadcuts(p, c.v[0].i, c.v[1].i, c.given(2) ? c.n(0) : -1, c.a<ZRNXcut>(2));
     },
     .purpose = "Loads pool cuts into the LP of the node being processed: those of cutind (None: of the whole "
                "pool) selected by type: interp -1 takes every cut, 1 those of type coltype, 2 those whose type "
                "shares a bit with coltype, 3 those whose type has all its bits.  Works only from a callback of a "
                "node.",
     .example = "cuts = []\np.storecuts(0, [1], ['L'], [4.0], [0, 1], cuts, [x], [1.0])\ndef optnode(prob, data):\n    prob.loadcuts(0, -1, cuts)\n    return 0\np.addcboptnode(optnode, None, 0)",
     .related = "storecuts, delcuts, getcutlist"},
    {.name = "delcuts",
     .args = {val("basis", 'i', nullptr, "ibasis"), val("cuttype", 'i', nullptr, "itype"), val("interp", 'i'),
              val("delta", 'd'), in("cutind", CONV_CUT, 0, nullptr, NONE)},
     .nreq = 4,
     .call = [](ZRNXprob p, C &c) {
       // cutind is argument 4 but group 0. When it is absent, -1 selects the cuts of the node's
       // whole LP, as in loadcuts.
       return ZRNXdelcuts(p, c.v[0].i, c.v[1].i, c.v[2].i, c.v[3].d, c.given(4) ? c.n(0) : -1, c.a<ZRNXcut>(4));
     },
     .purpose = "Takes pool cuts out of the LP of the node being processed: those of cutind (None: all in the "
                "node's LP) selected by type as in loadcuts, whose slack exceeds delta in absolute value; with "
                "basis 1 a cut that holds with equality stays.  Works only from a callback of a node.",
     .example = "def optnode(prob, data):\n    prob.delcuts(0, 0, -1, 1e-6)\n    return 0\np.addcboptnode(optnode, None, 0)",
     .related = "loadcuts, delcpcuts, getcutlist"},
    {.name = "delcpcuts",
     .args = {val("cuttype", 'i', nullptr, "itype"), val("interp", 'i'), in("cutind", CONV_CUT, 0, nullptr, NONE)},
     .nreq = 2, .mutates = true,
     .call = [](ZRNXprob p, C &c) {
       // The same -1 convention as loadcuts: without cutind the type selection runs over the whole
       // pool.
       return ZRNXdelcpcuts(p, c.v[0].i, c.v[1].i, c.given(2) ? c.n(0) : -1, c.a<ZRNXcut>(2));
     },
     .purpose = "Deletes cuts from the cut pool: those of cutind (None: of the whole pool) selected by type as in "
                "loadcuts.  Their poolcut objects are no longer accepted afterwards.",
     .example = "cuts = []\np.storecuts(0, [1], ['L'], [4.0], [0, 1], cuts, [x], [1.0])\np.delcpcuts(0, -1, cuts)", .related = "storecuts, getcpcutlist"},
    {.name = "getcutlist",
     .args = {val("cuttype", 'i', nullptr, "itype"), val("interp", 'i'), val("maxcuts", 'L', nullptr, "size"),
              out_n("cutind", CONV_CUT, 0, 2)},
     .nreq = 4, .query_first = true,
     .call = [](ZRNXprob p, C &c) {
       // The number of cuts goes to ri[0], which sizes cutind (count 0, capped by argument 2).
       int n = 0;
       // The capacity is clamped to the int range as in getqrowqmatrix, so a huge maxcuts does not
       // wrap negative.
       int cap = c.v[2].L > 0x7fffffff ? 0x7fffffff : static_cast<int>(c.v[2].L);
       int rc = ZRNXgetcutlist(p, c.v[0].i, c.v[1].i, &n, cap, c.a<ZRNXcut>(3));
       c.ri[0] = n;
       return rc;
     },
     .purpose = "Fills cutind with at most maxcuts pool cuts that are in the LP of the node being processed, "
                "selected by type as in loadcuts (none outside a callback of a node).",
     .example = "cuts = []\np.getcutlist(0, -1, 100, cuts)", .related = "getcpcutlist, getcutmap"},
    {.name = "getcpcutlist",
     .args = {val("cuttype", 'i', nullptr, "itype"), val("interp", 'i'), val("delta", 'd'),
              val("maxcuts", 'L', nullptr, "size"), out_n("cutind", CONV_CUT, 0, 3, nullptr, NONE),
              out_n("viol", CONV_DBL, 0, 3, nullptr, NONE)},
     .nreq = 4, .query_first = true,
     .call = [](ZRNXprob p, C &c) {
       // maxcuts is argument 3; cutind and viol are both count 0, capped by it.
       int n = 0;
       int cap = c.v[3].L > 0x7fffffff ? 0x7fffffff : static_cast<int>(c.v[3].L);
       int rc = ZRNXgetcpcutlist(p, c.v[0].i, c.v[1].i, c.v[2].d, &n, cap, c.a<ZRNXcut>(4), c.a<double>(5));
       // The count is also the RES_INT result, so it can exceed the number of handles that fitted
       // in cutind.
       c.ri[0] = n;
       return rc;
     },
     .result = RES_INT,
     .purpose = "Lists the pool cuts selected by type (as in loadcuts) that are violated by at least delta, in "
                "the order of storage: at most maxcuts of them into cutind, their violations into viol, and "
                "returns how many there are.  Violations are measured at the node's LP solution in a callback of "
                "a node, elsewhere at the problem's last solution (the MIP solution, else the LP solution).",
     .example = "cuts, viol = [], []\nn = p.getcpcutlist(0, -1, 1e-6, 100, cuts, viol)",
     .related = "getcpcuts, getcutslack, storecuts", .returns = "ncuts = "},
    {.name = "getcpcuts",
     .args = {in("rowind", CONV_CUT, 0, "index"), val("maxcoefs", 'L', nullptr, "size"),
              out("cuttype", CONV_INT, SIZE_NONE, 0, "type"), out("rowtype", CONV_CHAR, SIZE_NONE, 0, "rtype"),
              out("start", CONV_INT64, SIZE_NONE, 0, "mstart"), out("colind", CONV_COL, SIZE_NONE, 0, "mcols"),
              out("cutcoef", CONV_DBL, SIZE_NONE, 0, "dmatval"), out("rhs", CONV_DBL, SIZE_NONE, 0, "drhs")},
     .nreq = 8, .body = member_getcpcuts,
     .purpose = "Reads pool cuts: their types, senses, start offsets (one per cut and the total), columns (as var "
                "objects), coefficients (at most maxcoefs) and right-hand sides.",
     .example = "cuts = []\np.storecuts(0, [1], ['L'], [4.0], [0, 1], cuts, [x], [1.0])\nt, s, st, cols, coefs, rhs = [], [], [], [], [], []\n"
                "p.getcpcuts(cuts, 100, t, s, st, cols, coefs, rhs)",
     .related = "storecuts, getcpcutlist"},
    {.name = "getcutmap",
     .args = {in("cutind", CONV_CUT, 0, "cuts"), out_g("cutmap", CONV_INT, 0)},
     .nreq = 2,
     .call = [](ZRNXprob p, C &c) { return ZRNXgetcutmap(p, c.n(0), c.a<ZRNXcut>(0), c.a<int>(1)); },
     .purpose = "For each cut, its row in the LP of the node being processed (the problem's rows first, then the "
                "pool cuts of the node in the order getcutlist gives), or -1 when it is not there (always outside "
                "a callback of a node).",
     .example = "cuts = []\np.storecuts(0, [1], ['L'], [4.0], [0, 1], cuts, [x], [1.0])\nrows = []\np.getcutmap(cuts, rows)", .related = "getcutlist, loadcuts"},
    {.name = "getcutslack",
     .args = {obj("cutind", "cut", NONE, "a poolcut object")},
     .nreq = 0, .body = member_getcutslack,
     .purpose = "The slack of one pool cut (right-hand side minus activity) at the node's LP solution in a "
                "callback of a node, elsewhere at the problem's last solution.",
     .example = "cuts = []\np.storecuts(0, [1], ['L'], [4.0], [0, 1], cuts, [x], [1.0])\np.lpoptimize()\ns = p.getcutslack(cuts[0])", .related = "getcpcutlist, getcpcuts",
     .returns = "slack = "},
    {.name = "setbranchcuts",
     .args = {in("cutind", CONV_CUT, 0, "mindex")},
     .nreq = 1,
     .call = [](ZRNXprob p, C &c) { return ZRNXsetbranchcuts(p, c.n(0), c.a<ZRNXcut>(0)); },
     .purpose = "Adds pool cuts to every branch that the search makes at the node being processed.  Works only "
                "from a callback of a node.",
     .example = "cuts = []\np.storecuts(0, [1], ['L'], [4.0], [0, 1], cuts, [x], [1.0])\ndef optnode(prob, data):\n    prob.setbranchcuts(cuts)\n    return 0\np.addcboptnode(optnode, None, 0)",
     .related = "setbranchbounds, storecuts"},
    {.name = "setbranchbounds",
     .args = {obj("bounds", "mindex", nullptr, "the object that storebounds returned")},
     .nreq = 1, .body = member_setbranchbounds,
     .purpose = "Applies the bounds stored by storebounds to every branch that the search makes at the node "
                "being processed.  Works only from a callback of a node.",
     .example = "b = p.storebounds([x], ['U'], [4.0])\ndef optnode(prob, data):\n    prob.setbranchbounds(b)\n    return 0\n"
                "p.addcboptnode(optnode, None, 0)",
     .related = "storebounds, setbranchcuts"},
    {.name = "storebounds",
     .args = {in("colind", CONV_COL, 0, "mcols"), in("bndtype", CONV_CHAR, 0, "type"), in("bndval", CONV_DBL, 0, "bds")},
     .nreq = 3, .mutates = true, .body = member_storebounds,
     .purpose = "Keeps bound changes with the problem (type 'L' lower, 'U' upper, 'B' both, of a column to a "
                "value) and returns an object that setbranchbounds takes.",
     .example = "b = p.storebounds([x, y], ['U', 'L'], [0.0, 1.0])", .related = "setbranchbounds",
     .returns = "bounds = "},
    {.name = "loadmodelcuts",
     .args = {in("rowind", CONV_ROW, 0, "mrows")},
     .nreq = 1, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXloadmodelcuts(p, c.n(0), c.a<int>(0)); },
     .purpose = "Marks rows as model cuts: valid for the integer solutions anyway, so the library's own search "
                "may keep them out of its LPs until they are violated.  The marks add up; deleting rows clears "
                "them.",
     .example = "p.loadmodelcuts([c3])", .related = "loaddelayedrows"},
    {.name = "loaddelayedrows",
     .args = {in("rowind", CONV_ROW, 0, "mrows")},
     .nreq = 1, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXloaddelayedrows(p, c.n(0), c.a<int>(0)); },
     .purpose = "Marks rows as delayed rows (lazy constraints): the library's own search may keep them out of its "
                "LPs and checks every candidate solution against them, adding those it violates.  The marks add "
                "up; deleting rows clears them.",
     .example = "p.loaddelayedrows([c3])", .related = "loadmodelcuts, addcuts"},
    {.name = "strongbranchcb",
     .args = {in("colind", CONV_COL, 0, "bndind"), in("bndtype", CONV_CHAR, 0), in("bndval", CONV_DBL, 0),
              val("iterlim", 'i', nullptr, "itrlimit"), out_g("objval", CONV_DBL, 0), out_g("status", CONV_INT, 0),
              obj("callback", "sbsolvecb", nullptr, "a callable: callback(prob, data, k) after the LP of change k"),
              obj("data", "vContext", NONE, "any object, passed to the callback")},
     .nreq = 7, .body = member_strongbranchcb,
     .purpose = "Strong branching as in strongbranch, calling callback(prob, data, k) after the LP of bound change "
                "k is solved; a nonzero result stops, the later changes stay not started (status 0).  A callback "
                "that raises stops too, and its exception is raised.",
     .example = "objs, stats = [], []\np.lpoptimize()\n"
                "p.strongbranchcb([x, x], ['U', 'L'], [1.0, 2.0], 100, objs, stats, lambda p, d, k: 0)",
     .related = "strongbranch"},

    // ---- Loading a whole problem --------------------------------------------------
    {.name = "loadproblem",
     .args = {val("probname", 's'),
              obj("rowtype", "qrtypes", nullptr, "row type letters L, G, E, R, N (their number is the number of rows)"),
              obj("rhs", nullptr, nullptr, "right-hand sides, one per row"),
              obj("rng", "range", nullptr, "ranges of 'R' rows, one per row (None: none)"),
              obj("objcoef", "obj", nullptr, "objective coefficients (their number is the number of columns)"),
              obj("start", "mstart", nullptr, "where each column's coefficients start; with the total last unless collen is given"),
              obj("collen", "mnel", nullptr, "numbers of coefficients per column (None: taken from start)"),
              obj("rowind", "mrwind", nullptr, "row indices of the coefficients"),
              obj("rowcoef", "dmatval", nullptr, "the coefficients"),
              obj("lb", "dlb", nullptr, "lower bounds of the columns"),
              obj("ub", "dub", nullptr, "upper bounds of the columns"),
              obj("objqcol1", "mqcol1", NONE, "quadratic objective: first columns"),
              obj("objqcol2", "mqcol2", NONE, "quadratic objective: second columns"),
              obj("objqcoef", "dqe", NONE, "quadratic objective: entries of Q in c'x + 1/2 x'Qx"),
              obj("qrowind", "qcrows", NONE, "quadratic rows: the rows"),
              obj("nrowqcoefs", "qcnquads", NONE, "quadratic rows: number of entries of each"),
              obj("rowqcol1", "qcmqcol1", NONE, "quadratic rows: first columns"),
              obj("rowqcol2", "qcmqcol2", NONE, "quadratic rows: second columns"),
              obj("rowqcoef", "qcdqval", NONE, "quadratic rows: entries of Q in x'Qx"),
              obj("coltype", "qgtype", NONE, "MIP entities: type letters I, B, S, R, P (or C)"),
              obj("entind", "mgcols", NONE, "MIP entities: their columns"),
              obj("limit", "dlim", NONE, "MIP entities: thresholds of S, R and P columns"),
              obj("settype", "qstype", NONE, "sets: type '1' or '2' of each"),
              obj("setstart", "msstart", NONE, "sets: where each set's members start, with the total last"),
              obj("setind", "mscols", NONE, "sets: member columns"),
              obj("refval", "dref", NONE, "sets: reference values of the members"),
              obj("colnames", nullptr, NONE, "names of the columns"),
              obj("rownames", nullptr, NONE, "names of the rows")},
     .nreq = 11, .mutates = true, .body = member_loadproblem,
     .purpose = "Replaces the problem by the one given in column-wise arrays, with an optional quadratic "
                "objective, quadratic rows, MIP entities and sets.  Every column gets a new var object and every "
                "row a new constraint object (getVariable, getConstraint), so the modelling interface works on "
                "the loaded problem.  Plain integers are row and column indices here.",
     .example = "q = zarnex.problem()\n"
                "q.loadproblem('small', ['L'], [4.0], None, [1.0, 1.0], [0, 1, 2], None, [0, 0], [1.0, 2.0],\n"
                "              [0.0, 0.0], [10.0, 10.0], colnames=['a', 'b'])",
     .related = "addcols, addrows, getVariable, read"},

    // ---- Nonlinear problems ---------------------------------------------------------
    {.name = "nlpsetinitval", .args = {in("colind", CONV_COL, 0), in("initial", CONV_DBL, 0)},
     .nreq = 2, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXnlpsetinitval(p, c.n(0), c.a<int>(0), c.a<double>(1)); },
     .purpose = "Sets the values the next solve of a problem with nonlinear formulas starts from; columns "
                "without one start at 0, and every start is moved into the column's bounds.",
     .example = "p.nlpsetinitval([x, y], [-1.2, 1.0])\np.solve()", .related = "solve, getSolution"},

    // ---- Nonlinear variables, derivative columns, rows and tolerance sets ------------
    {.name = "addvars",
     .args = {in("colindex", CONV_COL, 0), in("vartype", CONV_INT, 0), in("detrow", CONV_ROW, 0),
              in("seqnum", CONV_INT, 0), in("tolindex", CONV_INT, 0), in("initvalue", CONV_DBL, 0),
              in("stepbound", CONV_DBL, 0)},
     .nreq = 7, .mutates = true,
     .purpose = "Sets the nonlinear variable records of columns: a type word, the determining row, the order in "
                "cascading (0: by index), a tolerance set (0: none), the initial value of the next nonlinear "
                "solve and the first step bound of successive linear programming (0: the control's).",
     .example = "p.addvars([x], [0], [c1], [0], [0], [1.5], [0.25])\nprint(p.getvar(x)[5])",
     .related = "loadvars, delvars, chgvar, getvar", .nlcall = [](ZRNLprob nl, C &c) {
       // All seven arrays share group 0, one record per column, so c.n(0) is their common length.
       return ZRNLaddvars(nl, c.n(0), c.a<int>(0), c.a<int>(1), c.a<int>(2), c.a<int>(3), c.a<int>(4),
                          c.a<double>(5), c.a<double>(6));
     }, .parse_msg = "Wrong arguments in addvars"},
    {.name = "loadvars",
     .args = {in("colindex", CONV_COL, 0), in("vartype", CONV_INT, 0), in("detrow", CONV_ROW, 0),
              in("seqnum", CONV_INT, 0), in("tolindex", CONV_INT, 0), in("initvalue", CONV_DBL, 0),
              in("stepbound", CONV_DBL, 0)},
     .nreq = 7, .mutates = true,
     .purpose = "Replaces all nonlinear variable records by those given (see addvars).",
     .example = "p.loadvars([x, y], [0, 0], [c1, c1], [0, 0], [0, 0], [1.0, 2.0], [0.0, 0.0])\nprint(p.getvar(y)[5])",
     .related = "addvars, delvars, getvar", .nlcall = [](ZRNLprob nl, C &c) {
       // The same layout as addvars; the library replaces all records with these.
       return ZRNLloadvars(nl, c.n(0), c.a<int>(0), c.a<int>(1), c.a<int>(2), c.a<int>(3), c.a<int>(4),
                           c.a<double>(5), c.a<double>(6));
     }, .parse_msg = "Wrong arguments in loadvars"},
    {.name = "delvars", .args = {in("colind", CONV_COL, 0, "index")}, .nreq = 1, .mutates = true,
     .purpose = "Drops the nonlinear variable records of columns; the columns stay.",
     .example = "p.chgvar(x, initial=3.0)\np.delvars([x])\nprint(p.getvar(x)[5])", .related = "addvars, getvar",
     .nlcall = [](ZRNLprob nl, C &c) { return ZRNLdelvars(nl, c.n(0), c.a<int>(0)); },
     .parse_msg = "Incorrect arguments to delvars"},
    {.name = "chgvar",
     .args = {idx("col", CONV_COL, "colindex", NONE), idx("detrow", CONV_ROW, nullptr, NONE),
              obj("initstepbound", nullptr, NONE, "a float or None (unchanged)"),
              obj("stepbound", nullptr, NONE, "a float or None (unchanged)"),
              obj("penalty", nullptr, NONE, "a float or None (unchanged)"),
              obj("damp", nullptr, NONE, "a float or None (unchanged)"),
              obj("initial", "initvalue", NONE, "a float or None (unchanged)"),
              obj("value", nullptr, NONE, "a float or None (unchanged)"),
              obj("tolset", nullptr, NONE, "an integer or None (unchanged)"),
              obj("history", nullptr, NONE, "an integer or None (unchanged)"),
              obj("converged", nullptr, NONE, "an integer or None (unchanged)"),
              obj("vartype", nullptr, NONE, "an integer or None (unchanged)")},
     .nreq = 0, .mutates = true, .body = member_nl_chgvar,
     .purpose = "Changes properties of a column's nonlinear variable record; the arguments left None stay as "
                "they are.  The initial value is where the next nonlinear solve starts, the step bound the "
                "column's first trust region in successive linear programming, the tolerance set its "
                "convergence tolerances.",
     .example = "p.chgvar(x, initial=1.5, stepbound=0.5)\nprint(p.getvar(x)[2], p.getvar(x)[5])",
     .related = "getvar, addvars, addtolsets", .parse_msg = "Incorrect arguments to chgvar"},
    {.name = "getvar", .args = {idx("col", CONV_COL, "colindex")}, .nreq = 1, .body = member_nl_getvar,
     .purpose = "Reads a column's nonlinear variable record; a column without one reads detrow -1, updaterow -1 "
                "and zeros.",
     .example = "p.chgvar(x, initial=1.5)\nprint(p.getvar(x))", .related = "chgvar, addvars",
     .returns = "(detrow, initstepbound, stepbound, penalty, damp, initial, value, tolset, history, converged, "
                "vartype, delta, penaltydelta, updaterow, oldvalue) = ",
     .parse_msg = "Incorrect arguments in getvar"},
    {.name = "chgdeltatype",
     .args = {in("varind", CONV_COL, 0, "vars"), in("deltatypes", CONV_INT, 0), in("values", CONV_DBL, 0)},
     .nreq = 3, .mutates = true,
     .purpose = "Sets the finite-difference delta of columns: type 0 absolute, 1 relative to the column's value, "
                "with a positive value.",
     .example = "p.chgdeltatype([x, y], [0, 1], [1e-6, 1e-4])\nprint(p.getcolinfo(8, y))",
     .related = "getcolinfo, chgvar", .nlcall = [](ZRNLprob nl, C &c) {
       return ZRNLchgdeltatype(nl, c.n(0), c.a<int>(0), c.a<int>(1), c.a<double>(2));
     }, .parse_msg = "Wrong arguments in chgdeltatypes"},
    {.name = "chgcascadenlimit", .args = {idx("col", CONV_COL, "icol"), val("limit", 'i', nullptr, "cascadenlimit")},
     .nreq = 2, .mutates = true,
     .purpose = "Sets the number of Newton steps that recompute a determined column from its row (0: the "
                "control's).",
     .example = "p.chgcascadenlimit(x, 5)\nprint(p.getcolinfo(6, x))", .related = "chgvar, getcolinfo",
     .nlcall = [](ZRNLprob nl, C &c) { return ZRNLchgcascadenlimit(nl, c.idx[0], c.v[1].i); },
     .parse_msg = "Wrong arguments in chgcascadenlimit"},
    {.name = "adddfs", .args = {in("colindex", CONV_COL, 0), in("rowindex", CONV_ROW, 0), in("value", CONV_DBL, 0)},
     .nreq = 3, .mutates = true,
     .purpose = "Adds or replaces derivative columns: fixed values of the derivative of rows in columns.",
     .example = "p.adddfs([x, y], [c3, c3], [3.0, 2.0])\nprint(p.getdf(y, c3))", .related = "loaddfs, chgdf, getdf",
     .nlcall = [](ZRNLprob nl, C &c) { return ZRNLadddfs(nl, c.n(0), c.a<int>(0), c.a<int>(1), c.a<double>(2)); },
     .parse_msg = "Wrong arguments in adddfs"},
    {.name = "loaddfs", .args = {in("colindex", CONV_COL, 0), in("rowindex", CONV_ROW, 0), in("value", CONV_DBL, 0)},
     .nreq = 3, .mutates = true,
     .purpose = "Replaces all derivative columns by those given (see adddfs).",
     .example = "p.loaddfs([x], [c1], [1.0])\nprint(p.getdf(x, c1))", .related = "adddfs, chgdf, getdf",
     .nlcall = [](ZRNLprob nl, C &c) { return ZRNLloaddfs(nl, c.n(0), c.a<int>(0), c.a<int>(1), c.a<double>(2)); },
     .parse_msg = "Wrong arguments in loaddfs"},
    {.name = "chgdf", .args = {idx("col", CONV_COL, "colindex"), idx("row", CONV_ROW, "rowindex"), val("value", 'd')},
     .nreq = 3, .mutates = true,
     .result = RES_DBL, .purpose = "Sets the derivative of a row in a column and returns the value it had (0 when none was set).",
     .example = "print(p.chgdf(x, c3, 3.0), p.chgdf(x, c3, 2.5))", .related = "getdf, adddfs", .returns = "previous = ",
     .nlcall = [](ZRNLprob nl, C &c) {
       // rd[0] is set to the new value and passed by pointer; the library leaves the previous
       // value in it, and that becomes the RES_DBL result. On a pair with no derivative set yet,
       // chgdf(x, c3, 3.0) returns 0.
       c.rd[0] = c.v[2].d;
       return ZRNLchgdf(nl, c.idx[0], c.idx[1], &c.rd[0]);
     },
     .parse_msg = "Wrong arguments in chgdf"},
    {.name = "getdf", .args = {idx("col", CONV_COL, "colindex"), idx("row", CONV_ROW, "rowindex")}, .nreq = 2,
     .result = RES_DBL, .purpose = "Reads the derivative of a row in a column set by adddfs or chgdf (0 when none is set).",
     .example = "p.chgdf(y, c2, 2.0)\nprint(p.getdf(y, c2))", .related = "chgdf, adddfs", .returns = "value = ",
     .nlcall = [](ZRNLprob nl, C &c) { return ZRNLgetdf(nl, c.idx[0], c.idx[1], &c.rd[0]); },
     .parse_msg = "Incorrect arguments in getdf"},
    {.name = "chgrowstatus", .args = {idx("row", CONV_ROW, "rowindex"), val("status", 'i')}, .nreq = 2,
     .mutates = true, .purpose = "Sets the nonlinear status word of a row.",
     .example = "p.chgrowstatus(c2, 4)\nprint(p.getrowstatus(c2))", .related = "getrowstatus, getrowinfo",
     .nlcall = [](ZRNLprob nl, C &c) { return ZRNLchgrowstatus(nl, c.idx[0], c.v[1].i); },
     .parse_msg = "Incorrect call to chgrowstatus"},
    {.name = "getrowstatus", .args = {idx("row", CONV_ROW, "rowindex")}, .nreq = 1,
     .result = RES_INT, .purpose = "Reads the nonlinear status word of a row (0 until set).",
     .example = "print(p.getrowstatus(c1))", .related = "chgrowstatus, getrowinfo", .returns = "status = ",
     .nlcall = [](ZRNLprob nl, C &c) {
       // The row's status word goes out through ri[0] as the RES_INT result.
       int status = 0;
       int rc = ZRNLgetrowstatus(nl, c.idx[0], &status);
       c.ri[0] = status;
       return rc;
     },
     .parse_msg = "Incorrect argument to getrowstatus"},
    {.name = "chgrowwt", .args = {idx("row", CONV_ROW, "rowindex"), val("weight", 'd', nullptr, "value")}, .nreq = 2,
     .mutates = true, .purpose = "Sets the weight of a row's violation in the penalty of a nonlinear solve (1 until set).",
     .example = "p.chgrowwt(c3, 2.5)\nprint(p.getrowwt(c3))", .related = "getrowwt, getrowinfo",
     .nlcall = [](ZRNLprob nl, C &c) { return ZRNLchgrowwt(nl, c.idx[0], c.v[1].d); },
     .parse_msg = "Incorrect call to chgrowwt"},
    {.name = "getrowwt", .args = {idx("row", CONV_ROW, "rowindex")}, .nreq = 1,
     .result = RES_DBL, .purpose = "Reads the penalty weight of a row (1 until set).", .example = "print(p.getrowwt(c1))",
     .related = "chgrowwt, getrowinfo", .returns = "value = ",
     .nlcall = [](ZRNLprob nl, C &c) { return ZRNLgetrowwt(nl, c.idx[0], &c.rd[0]); }},
    {.name = "getrowinfo", .args = {val("infotype", 'i'), idx("rowindex", CONV_ROW)}, .nreq = 2,
     .body = member_nl_info,
     .purpose = "Reads a fact about a row by info type: 1 its status word, 2 its penalty weight (a float), 3 its "
                "number of nonlinear coefficients, 4 its number of derivative columns.",
     .example = "p.chgrowwt(c2, 3.0)\nprint(p.getrowinfo(2, c2), p.getrowinfo(3, c2))",
     .related = "getrowstatus, getrowwt, getcolinfo", .returns = "info = ",
     .parse_msg = "Incorrect argument to getrowinfo"},
    {.name = "getcolinfo", .args = {val("infotype", 'i'), idx("colindex", CONV_COL)}, .nreq = 2,
     .body = member_nl_info,
     .purpose = "Reads a fact about a column's nonlinear record by info type: 1 its determining row, 2 its initial "
                "value, 3 its first step bound, 4 its tolerance set, 5 its cascading order, 6 its cascade limit, "
                "7 its delta type, 8 its delta, 9 its number of nonlinear coefficients; 2, 3 and 8 are floats, "
                "the others ints.",
     .example = "p.chgvar(y, initial=2.0, tolset=0)\nprint(p.getcolinfo(2, y), p.getcolinfo(4, y))",
     .related = "getvar, getrowinfo", .returns = "value = ", .parse_msg = "Incorrect argument to getcolinfo"},
    {.name = "addtolsets", .args = {in("tol", CONV_DBL, 0)}, .nreq = 1, .mutates = true, .body = member_nl_tolsets,
     .purpose = "Appends tolerance sets, 9 values each, all in use; the sets are numbered from 1 on.  A column "
                "whose record names a set (chgvar tolset) converges in successive linear programming when its step "
                "is within value 0 (absolute) plus value 1 times its size (relative); values 2 to 8 are kept.",
     .example = "p.addtolsets([1e-6, 1e-5, 0, 0, 0, 0, 0, 0, 0])\nstatus = p.gettolset(1, [])",
     .related = "loadtolsets, deltolsets, chgtolset, gettolset, chgvar", .parse_msg = "Wrong arguments in addtolsets"},
    {.name = "loadtolsets", .args = {in("tol", CONV_DBL, 0)}, .nreq = 1, .mutates = true, .body = member_nl_tolsets,
     .purpose = "Replaces all tolerance sets by those given, 9 values each (see addtolsets); records naming a "
                "set go back to none.",
     .example = "p.loadtolsets([1e-6] * 18)\ntols = []\np.gettolset(2, tols)",
     .related = "addtolsets, deltolsets, gettolset", .parse_msg = "Wrong arguments in loadtolsets"},
    {.name = "deltolsets", .args = {in("tolind", CONV_INT, -1, "index")}, .nreq = 1, .mutates = true,
     .purpose = "Deletes tolerance sets by number; the later sets move down and records naming a deleted set "
                "go back to none.",
     .example = "p.addtolsets([1e-6] * 18)\np.deltolsets([1])", .related = "addtolsets, gettolset",
     .nlcall = [](ZRNLprob nl, C &c) { return ZRNLdeltolsets(nl, static_cast<int>(c.len[0]), c.a<int>(0)); },
     .parse_msg = "Incorrect arguments to deltolsets"},
    {.name = "chgtolset", .args = {val("tolset", 'i', nullptr, "ntol"), val("status", 'i'), in("tols", CONV_DBL, 0)},
     .nreq = 3, .mutates = true, .body = member_nl_chgtolset,
     .purpose = "Changes one tolerance set: its 9 values and its status word (bit k: value k in use).",
     .example = "p.addtolsets([0.0] * 9)\np.chgtolset(1, 3, [1e-7, 1e-6, 0, 0, 0, 0, 0, 0, 0])",
     .related = "gettolset, addtolsets"},
    {.name = "gettolset", .args = {val("tolset", 'i', nullptr, "nslptol"), obj("tols", nullptr, nullptr,
                                   "a list the member fills with the set's 9 floats (None: not wanted)")},
     .nreq = 2, .body = member_nl_gettolset,
     .purpose = "Reads a tolerance set: fills tols with its 9 values and returns its status word.",
     .example = "p.addtolsets([1e-6] * 9)\ntols = []\nprint(p.gettolset(1, tols), tols[0])",
     .related = "chgtolset, addtolsets", .returns = "status = ", .parse_msg = "Incorrect arguments in gettolset"},
    // ---- Nonlinear coefficients and formulas; solving and analysis -----------------
    {.name = "addcoefs",
     .args = {in("rowindex", CONV_ROW, 0), in("colindex", CONV_COL, 0), in("factor", CONV_DBL, 0),
              in("fstart", CONV_INT, -1), val("parsed", 'i'), in("type", CONV_INT, 1), in("value", CONV_DBL, 1)},
     .nreq = 7, .mutates = true, .body = member_nlcoefs,
     .purpose = "Adds nonlinear coefficients: row rowindex[k] receives factor[k] * colindex[k] * formula k, whose "
                "tokens are type/value[fstart[k]] to the next start (fstart may end with the total).  parsed 1: "
                "tokens in postfix order; 0: infix with brackets.",
     .example = "p.addcoefs([c1], [x], [1.0], [0, 2], 1, [10, 0], [1.0, 0.0])", .related = "loadcoefs, getcoefs",
     .parse_msg = "Wrong arguments in addcoefs", .needs_nl = true},
    {.name = "loadcoefs",
     .args = {in("rowindex", CONV_ROW, 0), in("colindex", CONV_COL, 0), in("factor", CONV_DBL, 0),
              in("fstart", CONV_INT, -1), val("parsed", 'i'), in("type", CONV_INT, 1), in("value", CONV_DBL, 1)},
     .nreq = 7, .mutates = true, .body = member_nlcoefs,
     .purpose = "Replaces all nonlinear coefficients by the ones given, as addcoefs takes them.",
     .example = "p.loadcoefs([c1], [x], [1.0], [0, 2], 1, [10, 0], [1.0, 0.0])", .related = "addcoefs, delcoefs",
     .needs_nl = true},
    {.name = "delcoefs", .args = {in("rowind", CONV_ROW, 0, "rowindex"), in("colind", CONV_COL, 0, "colindex")},
     .nreq = 2, .mutates = true,
     .call = [](ZRNXprob, C &c) { return ZRNLdelcoefs(c.nl, c.n(0), c.a<int>(0), c.a<int>(1)); },
     .purpose = "Deletes the nonlinear coefficients of the (row, column) pairs, each the last added of its pair.",
     .example = "p.chgccoef(c1, x, 1.0, 'y')\np.delcoefs([c1], [x])", .related = "addcoefs, getcoefs",
     .parse_msg = "Incorrect arguments to delcoefs", .needs_nl = true},
    {.name = "getcoefs",
     .args = {out_n("rowind", CONV_INT, 0, -1, "rowindex", NONE), out_n("colind", CONV_INT, 0, -1, "colindex", NONE)},
     .nreq = 0, .query_first = true,
     .call = [](ZRNXprob, C &c) {
       int n = 0;
       // The capacity is the larger of the two array lengths, c.len[0] and c.len[1]: lengths 3 and
       // 5 give 5. n, the number of nonlinear coefficients, sizes both lists through count 0.
       int rc = ZRNLgetcoefs(c.nl, &n, c.a<int>(0), c.a<int>(1), static_cast<int>(c.len[0] > c.len[1] ? c.len[0] : c.len[1]));
       c.ri[0] = n;
       return rc;
     },
     .purpose = "Fills the lists with the rows and columns of all nonlinear coefficients, by row and within a row in "
                "the order added; give both lists or neither.",
     .example = "p.chgccoef(c1, x, 2.0, 'y')\nrows, cols = [], []\np.getcoefs(rows, cols)",
     .related = "getcoefformula, getccoef", .needs_nl = true},
    {.name = "chgnlcoef",
     .args = {idx("row", CONV_ROW, "rowindex"), idx("col", CONV_COL, "colindex"), val("factor", 'd'),
              val("parsed", 'i'), in("type", CONV_INT, 0), in("value", CONV_DBL, 0)},
     .nreq = 6, .mutates = true,
     .call = [](ZRNXprob, C &c) {
       // factor is passed by address from the parsed value. Then come parsed, the token count of
       // group 0, and the type and value arrays at positions 4 and 5.
       return ZRNLchgcoef(c.nl, c.idx[0], c.idx[1], &c.v[2].d, c.v[3].i, c.n(0), c.a<int>(4), c.a<double>(5));
     },
     .purpose = "Makes the nonlinear coefficient of row and column factor * column * formula (the last added one of "
                "that row and column, or a new one).",
     .example = "p.chgnlcoef(c1, x, 2.0, 1, [10, 0], [1.0, 0.0])", .related = "chgccoef, getcoefformula",
     .needs_nl = true},
    {.name = "chgccoef",
     .args = {idx("row", CONV_ROW, "rowindex"), idx("col", CONV_COL, "colindex"), val("factor", 'd'),
              val("formula", 's')},
     .nreq = 4, .mutates = true,
     .call = [](ZRNXprob, C &c) { return ZRNLchgccoef(c.nl, c.idx[0], c.idx[1], &c.v[2].d, c.v[3].s); },
     .purpose = "Makes the nonlinear coefficient of row and column factor * column * formula, the formula given as "
                "text such as 'x * y ^ 2 + EXP(y)' (columns by name).",
     .example = "p.chgccoef(c1, x, 2.0, 'y ^ 2')", .related = "getccoef, chgnlcoef",
     .parse_msg = "Wrong arguments in chgccoef", .needs_nl = true},
    {.name = "getccoef",
     .args = {idx("row", CONV_ROW, "rowindex"), idx("col", CONV_COL, "colindex"), val("maxbytes", 'i', nullptr, "flen")},
     .nreq = 3, .body = member_nltext,
     .purpose = "Returns the factor and the formula text of the nonlinear coefficient of row and column, the text "
                "cut to maxbytes - 1 bytes.",
     .example = "p.chgccoef(c1, x, 2.0, 'y ^ 2')\nfactor, formula = p.getccoef(c1, x, 100)",
     .related = "chgccoef, getcoefformula", .returns = "factor, formula = ",
     .parse_msg = "Incorrect argument to getccoef or excessive formula length requested", .needs_nl = true},
    {.name = "getcoefformula",
     .args = {idx("row", CONV_ROW, "rowindex"), idx("col", CONV_COL, "colindex"), val("parsed", 'i'),
              val("maxtypes", 'i', nullptr, "bufsize")},
     .nreq = 4, .body = member_nltokens,
     .purpose = "Returns the factor, the token count and at most maxtypes tokens (types and values) of the formula "
                "of the nonlinear coefficient of row and column; parsed 1 in postfix order, 0 infix.",
     .example = "p.chgccoef(c1, x, 2.0, 'EXP(y)')\nfactor, n, types, values = p.getcoefformula(c1, x, 1, 10)",
     .related = "getccoef, chgnlcoef", .returns = "factor, tokencount, type, value = ",
     .parse_msg = "Incorrect argument to getcoefformula or excessive buffersize", .needs_nl = true},
    {.name = "evaluatecoef", .args = {idx("row", CONV_ROW, "rowindex"), idx("col", CONV_COL, "colindex")},
     .nreq = 2,
     .call = [](ZRNXprob, C &c) { return ZRNLevaluatecoef(c.nl, c.idx[0], c.idx[1], &c.rd[0]); },
     .result = RES_DBL,
     .purpose = "Returns the value of the nonlinear coefficient of row and column (factor * column * formula) at "
                "the last solution, or without one at the initial values.",
     .example = "p.chgccoef(c1, x, 2.0, 'y')\nprint(p.evaluatecoef(c1, x))", .related = "evaluateformula",
     .returns = "value = ", .needs_nl = true},
    {.name = "evaluateformula",
     .args = {val("parsed", 'i'), in("type", CONV_INT, 0), in("values", CONV_DBL, 0, "value")},
     .nreq = 3,
     .call = [](ZRNXprob, C &c) { return ZRNLevaluateformula(c.nl, c.v[0].i, c.n(0), c.a<int>(1), c.a<double>(2), &c.rd[0]); },
     .result = RES_DBL,
     .purpose = "Returns the value of a formula given by its tokens (ending with the end token) at the last "
                "solution, or without one at the initial values.",
     .example = "print(p.evaluateformula(1, [10, 1, 31, 0], [0.0, 2.0, 3.0, 0.0]))", .related = "evaluatecoef",
     .returns = "result = ", .needs_nl = true},
    {.name = "slpchgcoef",
     .args = {idx("row", CONV_ROW), idx("col", CONV_COL), val("factor", 'd'), val("parsed", 'p'),
              in("type", CONV_INT, 0), in("value", CONV_DBL, 0)},
     .nreq = 6, .mutates = true,
     .call = [](ZRNXprob p, C &c) {
       // parsed uses the 'p' format, read here as an int; the token arrays are group 0 at
       // positions 4 and 5.
       return ZRNXslpchgcoef(p, c.idx[0], c.idx[1], &c.v[2].d, c.v[3].i, c.n(0), c.a<int>(4), c.a<double>(5));
     },
     .purpose = "Makes the nonlinear coefficient of row and column factor * column * formula, the formula given by "
                "its tokens; parsed True for postfix order.",
     .example = "p.slpchgcoef(c1, x, 1.0, True, [10, 0], [1.0, 0.0])", .related = "slpchgcoefstr, slpgetcoefformula",
     .parse_msg = "Wrong arguments in slpchgcoef", .needs_nl = true},
    {.name = "slpchgcoefstr",
     .args = {idx("row", CONV_ROW), idx("col", CONV_COL), val("factor", 'd'), val("formula", 's')},
     .nreq = 4, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXslpchgcoefstr(p, c.idx[0], c.idx[1], &c.v[2].d, c.v[3].s); },
     .purpose = "Makes the nonlinear coefficient of row and column factor * column * formula, the formula given as "
                "text.",
     .example = "p.slpchgcoefstr(c1, x, 1.0, 'y')", .related = "slpchgcoef, slpgetcoefstr",
     .parse_msg = "Wrong arguments in slpchgcoefstr", .needs_nl = true},
    {.name = "slpgetcoefformula",
     .args = {idx("row", CONV_ROW), idx("col", CONV_COL), val("parsed", 'p'), obj("type", nullptr, NONE,
              "a list the member fills with the token types (None: a new list)"),
              obj("value", nullptr, NONE, "a list the member fills with the token values (None: a new list)")},
     .nreq = 3, .body = member_nltokens,
     .purpose = "Returns the token count, the factor and the tokens of the formula of the nonlinear coefficient of "
                "row and column; parsed True in postfix order.",
     .example = "p.slpchgcoefstr(c1, x, 1.0, 'y')\nn, factor, types, values = p.slpgetcoefformula(c1, x, True)",
     .related = "slpchgcoef, slpgetcoefstr", .returns = "ntypes, factor, type, value = ", .needs_nl = true},
    {.name = "slpgetcoefstr", .args = {idx("row", CONV_ROW), idx("col", CONV_COL)},
     .nreq = 2, .body = member_nltext,
     .purpose = "Returns the formula text and the factor of the nonlinear coefficient of row and column.",
     .example = "p.slpchgcoefstr(c1, x, 1.0, 'y')\nformula, factor = p.slpgetcoefstr(c1, x)",
     .related = "slpchgcoefstr, slpgetcoefformula", .returns = "formula, factor = ", .needs_nl = true},
    {.name = "nlpchgformula",
     .args = {idx("row", CONV_ROW), val("parsed", 'p'), in("type", CONV_INT, 0), in("value", CONV_DBL, 0)},
     .nreq = 4, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXnlpchgformula(p, c.idx[0], c.v[1].i, c.n(0), c.a<int>(2), c.a<double>(3)); },
     .purpose = "Replaces the nonlinear part of a row (all its nonlinear coefficients) by one formula given by its "
                "tokens; its linear and quadratic parts stay.",
     .example = "p.nlpchgformula(c1, True, [10, 10, 31, 0], [0.0, 1.0, 3.0, 0.0])",
     .related = "nlpchgformulastr, nlpgetformula", .needs_nl = true},
    {.name = "nlpchgformulastr", .args = {idx("row", CONV_ROW), val("formula", 's')},
     .nreq = 2, .mutates = true,
     .call = [](ZRNXprob p, C &c) { return ZRNXnlpchgformulastr(p, c.idx[0], c.v[1].s); },
     .purpose = "Replaces the nonlinear part of a row by one formula given as text such as 'x * y ^ 2'.",
     .example = "p.nlpchgformulastr(c1, 'x * y')", .related = "nlpchgformula, nlpgetformulastr", .needs_nl = true},
    {.name = "nlpgetformula",
     .args = {idx("row", CONV_ROW), val("parsed", 'p'), obj("type", nullptr, NONE,
              "a list the member fills with the token types (None: a new list)"),
              obj("value", nullptr, NONE, "a list the member fills with the token values (None: a new list)")},
     .nreq = 2, .body = member_nltokens,
     .purpose = "Returns the token count and the tokens of the nonlinear part of a row: the sum of its nonlinear "
                "coefficients (the constant 0 without one); parsed True in postfix order.",
     .example = "p.nlpchgformulastr(c1, 'x * y')\nn, types, values = p.nlpgetformula(c1, True)",
     .related = "nlpchgformula, nlpgetformulastr", .returns = "ntypes, type, value = ", .needs_nl = true},
    {.name = "nlpgetformulastr", .args = {idx("row", CONV_ROW)},
     .nreq = 1, .body = member_nltext,
     .purpose = "Returns the nonlinear part of a row as formula text.",
     .example = "p.nlpchgformulastr(c1, 'x * y')\nprint(p.nlpgetformulastr(c1))",
     .related = "nlpchgformulastr, nlpgetformula", .returns = "formula = ", .needs_nl = true},
    {.name = "nlpoptimize", .args = {val("flags", 's', "")},
     .nreq = 0, .long_run = true,
     .call = [](ZRNXprob, C &c) { return ZRNLnlpoptimize(c.nl, c.v[0].s); },
     .purpose = "Solves the problem with its nonlinear formulas, as solve does.",
     .example = "p.nlpchgformulastr(c3, 'x ^ 2')\np.nlpoptimize()\nprint(p.attributes.nlstatus)",
     .related = "solve, validate", .needs_nl = true},
    {.name = "construct", .args = {}, .nreq = 0,
     .call = [](ZRNXprob, C &c) { return ZRNLconstruct(c.nl); },
     .purpose = "Builds the nonlinear model (every formula compiled, the derivative patterns fixed), logs its "
                "size and marks the problem built (bit 0 of nlstate).",
     .example = "p.construct()", .related = "unconstruct, printevalinfo", .needs_nl = true},
    {.name = "unconstruct", .args = {}, .nreq = 0,
     .call = [](ZRNXprob, C &c) { return ZRNLunconstruct(c.nl); },
     .purpose = "Clears the built mark of the nonlinear model (bit 0 of nlstate).",
     .example = "p.construct()\np.unconstruct()", .related = "construct", .needs_nl = true},
    {.name = "presolve", .args = {}, .nreq = 0,
     .call = [](ZRNXprob, C &c) { return ZRNLpresolve(c.nl); },
     .purpose = "Presolving a nonlinear problem is not supported yet: raises SolverError.",
     .example = "try:\n    p.presolve()\nexcept zarnex.SolverError as e:\n    print(e)", .related = "construct",
     .needs_nl = true},
    {.name = "scaling", .args = {}, .nreq = 0,
     .call = [](ZRNXprob, C &c) { return ZRNLscaling(c.nl); },
     .purpose = "Scaling a nonlinear problem is not supported yet: raises SolverError.",
     .example = "try:\n    p.scaling()\nexcept zarnex.SolverError as e:\n    print(e)", .related = "construct",
     .needs_nl = true},
    {.name = "cascade", .args = {}, .nreq = 0,
     .call = [](ZRNXprob, C &c) { return ZRNLcascade(c.nl); },
     .purpose = "Computes each column that a row determines (its variable record's determining row, an equality "
                "in which it enters linearly) from that row at the current point, in cascade order, into the "
                "records' values.",
     .example = "p.cascade()", .related = "cascadeorder", .needs_nl = true},
    {.name = "cascadeorder", .args = {}, .nreq = 0,
     .call = [](ZRNXprob, C &c) { return ZRNLcascadeorder(c.nl); },
     .purpose = "Logs the order in which cascade computes the determined columns; fails when their rows depend on "
                "each other in a cycle.",
     .example = "p.cascadeorder()", .related = "cascade", .needs_nl = true},
    {.name = "reinitialize", .args = {}, .nreq = 0, .mutates = true,
     .call = [](ZRNXprob, C &c) { return ZRNLreinitialize(c.nl); },
     .purpose = "Returns to the state before any solve: the variable records' values to their initial values, "
                "their histories and marks cleared, the results and the nonlinear status reset.",
     .example = "p.reinitialize()", .related = "setcurrentiv", .needs_nl = true},
    {.name = "setcurrentiv", .args = {}, .nreq = 0, .mutates = true,
     .call = [](ZRNXprob, C &c) { return ZRNLsetcurrentiv(c.nl); },
     .purpose = "Makes the solution the initial values of the next nonlinear solve.",
     .example = "p.setcurrentiv()", .related = "nlpsetinitval, reinitialize", .needs_nl = true},
    {.name = "updatelinearization", .args = {}, .nreq = 0,
     .call = [](ZRNXprob, C &c) { return ZRNLupdatelinearization(c.nl); },
     .purpose = "Keeping a linearization between solves is not supported yet: raises SolverError.",
     .example = "try:\n    p.updatelinearization()\nexcept zarnex.SolverError as e:\n    print(e)",
     .related = "nlpoptimize", .needs_nl = true},
    {.name = "fixpenalties", .args = {}, .nreq = 0,
     .call = [](ZRNXprob, C &c) {
       // The library's status goes out through ri[0] as the RES_INT result.
       int status = 0;
       int rc = ZRNLfixpenalties(c.nl, &status);
       c.ri[0] = status;
       return rc;
     },
     .result = RES_INT,
     .purpose = "Fixing the penalty columns of the linearization is not supported yet: raises SolverError.",
     .example = "try:\n    p.fixpenalties()\nexcept zarnex.SolverError as e:\n    print(e)",
     .related = "nlpoptimize", .returns = "status = ", .needs_nl = true},
    {.name = "getslpsol",
     .args = {out("x", CONV_DBL, SIZE_ATTR, ATTR_CUR_COLS, nullptr, NONE),
              out("slack", CONV_DBL, SIZE_ATTR, ATTR_CUR_ROWS, nullptr, NONE),
              out("duals", CONV_DBL, SIZE_ATTR, ATTR_CUR_ROWS, "dual", NONE),
              out("djs", CONV_DBL, SIZE_ATTR, ATTR_CUR_COLS, "dj", NONE)},
     .nreq = 0,
     .call = [](ZRNXprob, C &c) { return ZRNLgetslpsol(c.nl, c.a<double>(0), c.a<double>(1), c.a<double>(2), c.a<double>(3)); },
     .purpose = "Fills the lists with the values, slacks, duals and reduced costs of the last solve.",
     .example = "values, slacks = [], []\np.getslpsol(values, slacks)", .related = "getlpsol", .needs_nl = true},
    {.name = "validate", .args = {}, .nreq = 0,
     .call = [](ZRNXprob, C &c) { return ZRNLvalidate(c.nl); },
     .purpose = "Checks the solution against rows and bounds: the sum of violations goes into the attributes "
                "nlvalidsuminf and nlvalidscaledinf (each row's violation divided by its largest derivative), "
                "and a log line names the largest.",
     .example = "p.validate()\nprint(p.attributes.nlvalidsuminf)", .related = "validatevector, validatekkt",
     .needs_nl = true},
    {.name = "validatekkt",
     .args = {val("mode", 'i', nullptr, "calculationmode"), val("respectbasis", 'i', nullptr, "respectbasisstatus"),
              val("updatemult", 'i', nullptr, "updatemultipliers"), val("violtarget", 'd', nullptr, "kktviolationtarget")},
     .nreq = 4,
     .call = [](ZRNXprob, C &c) { return ZRNLvalidatekkt(c.nl, c.v[0].i, c.v[1].i, c.v[2].i, c.v[3].d); },
     .purpose = "Checks the KKT conditions at the solution with its duals and reduced costs (mode 0) or with "
                "reduced costs computed from the duals (mode 1; updatemult 1 keeps them).  The largest primal "
                "violation, stationarity residual and sign or complementarity violation go into the attributes "
                "nlkktprimal, nlkktstationarity and nlkktcomplementarity; nlkktmet is 1 when the first is within "
                "the feasibility tolerance and the others within violtarget (0: the optimality tolerance) times "
                "the largest objective derivative (at least 1).  respectbasis must be 0.",
     .example = "p.validatekkt(0, 0, 0, 1e-6)\nprint(p.attributes.nlkktmet)", .related = "validate, validatevector",
     .parse_msg = "Wrong arguments in validatekkt", .needs_nl = true},
    {.name = "validaterow", .args = {idx("row", CONV_ROW)},
     .nreq = 1,
     .call = [](ZRNXprob, C &c) { return ZRNLvalidaterow(c.nl, c.idx[0]); },
     .purpose = "Logs the value, the bounds and the violation of a row at the solution.",
     .example = "p.setOutputEnabled(True)\np.validaterow(c3)", .related = "validate",
     .parse_msg = "Wrong arguments in validaterow", .needs_nl = true},
    {.name = "validatevector", .args = {obj("solution", "vector", nullptr, "a sequence of floats, one per column")},
     .nreq = 1, .body = member_validatevector,
     .purpose = "Returns the sum of the violations of rows and bounds at a point, the same with each row's "
                "violation divided by its largest derivative, and the objective there.",
     .example = "suminf, scaled, obj = p.validatevector([2.0, 6.0])", .related = "validate, validatekkt",
     .returns = "suminf, sumscaledinf, obj = ", .parse_msg = "Wrong arguments in validatevector", .needs_nl = true},
    {.name = "printmemory", .args = {}, .nreq = 0,
     .call = [](ZRNXprob, C &c) { return ZRNLprintmemory(c.nl); },
     .purpose = "Logs the size of the nonlinear part: coefficients, formula tokens, variable records, row statuses "
                "and user functions.",
     .example = "p.printmemory()", .related = "printevalinfo", .needs_nl = true},
    {.name = "printevalinfo", .args = {}, .nreq = 0,
     .call = [](ZRNXprob, C &c) { return ZRNLprintevalinfo(c.nl); },
     .purpose = "Logs what the evaluation of the nonlinear model involves: nonlinear rows, coefficients, user "
                "functions and the numbers of first and second derivatives.",
     .example = "p.printevalinfo()", .related = "construct, printmemory", .needs_nl = true},
    // ---- Multistart -------------------------------------------------------------------
    {.name = "msaddjob",
     .args = {val("description", 's'), in("ivcols", CONV_COL, 0), in("ivvalues", CONV_DBL, 0),
              obj("control", nullptr, nullptr, "a dict: control names (str) to integer or float values"),
              obj("job_object", nullptr, nullptr, "any object: handed back in the multistart callbacks")},
     .nreq = 5, .mutates = true, .body = member_msaddjob,
     .purpose = "Adds a multistart job: one local solve of the next solve of a problem with nonlinear formulas, "
                "starting with the columns ivcols at ivvalues (None: the usual start) and the controls of "
                "control set for its run.  With jobs, a solve runs each and reports the best local optimum.",
     .example = "p.msaddjob('from the left', [x], [-2.0], {'nliterlimit': 200}, None)\np.solve()",
     .related = "msaddpreset, msaddcustompreset, msclear", .parse_msg = "Incorrect arguments in msaddjob"},
    {.name = "msaddpreset",
     .args = {val("description", 's'), val("preset", 'i'), val("maxjobs", 'i', nullptr, "count"),
              obj("data", "job_object", nullptr, "any object: the job object of the jobs added")},
     .nreq = 4, .mutates = true, .body = member_msaddpreset,
     .purpose = "Adds maxjobs multistart jobs of a preset: 1 random starting points in the column bounds (a "
                "box of half-width 10 where a bound is infinite), 2 random moves of the usual start.  The "
                "random seed control makes runs repeat.",
     .example = "p.msaddpreset('random', 1, 20, None)\np.solve()",
     .related = "msaddjob, msaddcustompreset, msclear", .parse_msg = "Incorrect arguments in msaddpreset"},
    {.name = "msaddcustompreset",
     .args = {val("description", 's'), val("preset", 'i'), val("count", 'i'), in("ivcols", CONV_COL, 0),
              in("ivvalues", CONV_DBL, 0),
              obj("control", nullptr, nullptr, "a dict: control names (str) to integer or float values"),
              obj("job_object", nullptr, nullptr, "any object: handed back in the multistart callbacks")},
     .nreq = 7, .mutates = true, .body = member_msaddjob,
     .purpose = "Adds count multistart jobs of a preset (as msaddpreset) whose columns ivcols start at ivvalues "
                "and whose runs use the controls of control.",
     .example = "p.msaddcustompreset('near y=1', 2, 5, [y], [1.0], {}, None)",
     .related = "msaddjob, msaddpreset, msclear", .parse_msg = "Incorrect arguments in msaddcustompreset"},
    {.name = "msclear", .args = {}, .nreq = 0, .mutates = true, .body = member_msclear,
     .purpose = "Removes every multistart job: the next solve is a single local solve again.",
     .example = "p.msclear()", .related = "msaddjob, msaddpreset"},
};
// clang-format on

const int member_count = static_cast<int>(sizeof(member_table) / sizeof(member_table[0]));

// ---- the method table and its docstrings ------------------------------------------

namespace {

template <int I>
PyObject *ZRNX_PY_wrapper(PyObject *self, PyObject *args, PyObject *kwargs) {
  return member_run(I, self, args, kwargs);
}

using wrapper_fn = PyObject *(*)(PyObject *, PyObject *, PyObject *);

// Expands the index pack 0..N-1 into an array of wrapper pointers at compile time, so wrappers[i]
// forwards to member_table[i].
template <int... I>
constexpr std::array<wrapper_fn, sizeof...(I)> make_wrappers(std::integer_sequence<int, I...>) {
  return {&ZRNX_PY_wrapper<I>...};
}

// Computed the same way as member_count, so the wrapper array, the method table and member_table
// always have one size; adding a table entry needs no other change here.
constexpr int TABLE_SIZE = static_cast<int>(sizeof(member_table) / sizeof(member_table[0]));
constexpr auto wrappers = make_wrappers(std::make_integer_sequence<int, TABLE_SIZE>{});

// Plural descriptions of an array's items for generated docstrings. Kinds without a case, such as
// CONV_ROWCOL and CONV_CUT, read "objects".
const char *kind_words(int kind) {
  switch (kind) {
    case CONV_ROW: return "rows: constraint objects, row indices or row names";
    case CONV_COL: return "columns: var objects, column indices or column names";
    case CONV_SET: return "sets: sos objects or set indices";
    // Both integer widths are described alike.
    case CONV_INT:
    case CONV_INT64: return "integers";
    case CONV_DBL: return "floats";
    case CONV_CHAR: return "one-character strings";
    case CONV_BYTE: return "small integers";
    case CONV_STRING: return "strings";
    default: return "objects";
  }
}

// Text for one argument in the Arguments section. An explicit help string wins; otherwise the role
// decides, and plain values and objects without help fall through to the format letter.
std::string arg_text(const member_arg &a) {
  if (a.help) return a.help;
  switch (a.role) {
    case ROLE_IDX:
      // A single index names the three forms a row or column argument may take; any other kind is
      // a plain integer.
      return a.kind == CONV_ROW   ? "a row: a constraint, a row index or a row name"
             : a.kind == CONV_COL ? "a column: a var, a column index or a column name"
                                  : "an integer";
    case ROLE_IN: return std::string("a sequence of ") + kind_words(a.kind);
    case ROLE_OUT: {
      // Row outputs mention plain indices for rows without a constraint object. An output with a
      // default is optional, and its text says None means not wanted: getlpsol's x gets "a list
      // the member fills with floats (None: not wanted)".
      const char *items = a.kind == CONV_ROW   ? "constraint objects (plain indices for rows without one)"
                          : a.kind == CONV_COL ? "var objects"
                                               : kind_words(a.kind);
      return std::string("a list the member fills with ") + items + (a.deflt ? " (None: not wanted)" : "");
    }
    default:
      // The format letter of a plain value: 'i' and 'L' are integers, 'p' a bool, 'C' a
      // single-character str.
      switch (a.fmt) {
        case 'i':
        case 'L': return "an integer";
        case 'd': return "a float";
        case 's': return "a str";
        case 'C': return "a one-character str";
        case 'p': return "a bool";
        default: return "an object";
      }
  }
}

// Builds one member's docstring: the signature line, then Purpose, Synopsis, Arguments, Example,
// Further information and Related topics, each body indented by four spaces.
std::string build_doc(const member_def &m) {
  int n = member_nargs(m);
  std::string sig = std::string(m.name) + "($self";
  std::string call = std::string("problem.") + m.name + "(";
  std::string legacy;
  for (int k = 0; k < n; ++k) {
    const member_arg &a = m.args[k];
    sig += ", ";
    sig += a.name;
    // From position nreq on, arguments are optional and get "=default". String and character
    // values are quoted, with '' when no default is set; everything else shows its default text or
    // None. getlb gives getlb($self, lb, first=None, last=None).
    if (k >= m.nreq) {
      sig += "=";
      if (a.fmt == 's' || a.fmt == 'C') sig += "'" + std::string(a.deflt ? a.deflt : "") + "'";
      else sig += a.deflt ? a.deflt : "None";
    }
    if (k) call += ", ";
    // The synopsis brackets optional arguments, as in problem.getlb(lb, [first], [last]).
    call += k >= m.nreq ? "[" + std::string(a.name) + "]" : std::string(a.name);
    // Collects the old keyword names as "objx for objcoef, mstart for start", joined by commas.
    if (a.legacy) legacy += std::string(legacy.empty() ? "" : ", ") + a.legacy + " for " + a.name;
  }
  sig += ")";
  call += ")";
  // A first line of the form name($self, ...) followed by "--" and a blank line is the form
  // CPython exposes as __text_signature__, so inspect.signature shows these arguments.
  std::string doc = sig + "\n--\n\n";
  doc += "Purpose:\n    " + std::string(m.purpose ? m.purpose : "") + "\n\n";
  // The returns text is put before the call, giving for example "ncoefs = problem.getmqobj(...)".
  doc += "Synopsis:\n    " + std::string(m.returns ? m.returns : "") + call + "\n\n";
  doc += "Arguments:\n";
  // A member without arguments still gets a line under Arguments.
  if (n == 0) doc += "    (none)\n";
  for (int k = 0; k < n; ++k) doc += "    " + std::string(m.args[k].name) + ": " + arg_text(m.args[k]) + "\n";
  doc += "\nExample:\n";
  std::string ex = m.example ? m.example : "";
  size_t pos = 0;
  // Indents each example line by four spaces. The <= bound makes an empty example print one empty
  // indented line, and a trailing newline adds one more. For "a\nb": pos 0 finds the break at 1,
  // pos 2 finds none and takes "b", and pos 4 ends the loop.
  while (pos <= ex.size()) {
    size_t nl = ex.find('\n', pos);
    if (nl == std::string::npos) nl = ex.size();
    doc += "    " + ex.substr(pos, nl - pos) + "\n";
    pos = nl + 1;
  }
  doc += "\nFurther information:\n    ";
  doc += "Wherever a column is expected a var of this problem, its index or its name may be given, and a "
         "constraint, its index or its name wherever a row is.  Output lists are filled in place.";
  // The closing paragraph adds a notice for members marked mutates, then the old keyword names
  // when there are any.
  if (m.mutates) doc += "  This member changes the problem.";
  if (!legacy.empty()) doc += "  Older keyword names are accepted too: " + legacy + ".";
  doc += "\n\nRelated topics:\n    " + std::string(m.related ? m.related : "") + "\n";
  return doc;
}

// The docstrings live as long as the module.
std::vector<std::string> &docs() {
  // Each PyMethodDef keeps a raw pointer into these strings, so they must stay alive and in place
  // for the life of the module. A function-local static is also built on first use, whatever the
  // order in which namespace-scope objects are initialized.
  static std::vector<std::string> d;
  return d;
}

}  // namespace

// One slot per member plus the zero entry that ends a PyMethodDef array; it stays zero until
// BindingTable fills it.
PyMethodDef problem_binding_methods[TABLE_SIZE + 1] = {};

namespace {

// Fills the method table when the library is loaded, before the problem
// type is readied.
struct BindingTable {
  // binding_table is a namespace-scope object, so this constructor runs during the library's
  // static initialization.
  BindingTable() {
    // Reserving every slot first means push_back never reallocates. The c_str pointers already
    // stored in earlier entries stay valid; a reallocation could move short strings kept inside
    // the string object.
    docs().reserve(TABLE_SIZE);
    for (int i = 0; i < TABLE_SIZE; ++i) {
      docs().push_back(build_doc(member_table[i]));
      // The wrapper has the three-parameter keyword signature. It is cast through a plain function
      // pointer to PyCFunction, and METH_VARARGS | METH_KEYWORDS tells CPython to call it with
      // args and kwargs.
      problem_binding_methods[i] = {member_table[i].name,
                                    reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(wrappers[static_cast<size_t>(i)])),
                                    METH_VARARGS | METH_KEYWORDS, docs().back().c_str()};
    }
    // The all-zero entry ends the table, since CPython reads a PyMethodDef array until it meets a
    // null name.
    problem_binding_methods[TABLE_SIZE] = {nullptr, nullptr, 0, nullptr};
  }
} binding_table;

}  // namespace
