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

constexpr int ATTR_ROWS = 1124;   // rows as the user loaded them
constexpr int ATTR_COLS = 1214;   // columns as the user loaded them
constexpr int ATTR_CUR_COLS = 1018;

// ---- argument shorthands -------------------------------------------------------

// A plain value (format letter fmt), optional when deflt is given.
constexpr member_arg val(const char *name, char fmt, const char *deflt = nullptr, const char *legacy = nullptr) {
  return {.name = name, .legacy = legacy, .fmt = fmt, .role = ROLE_VAL, .deflt = deflt};
}
// One row, column or plain index.
constexpr member_arg idx(const char *name, int kind, const char *legacy = nullptr, const char *deflt = nullptr) {
  return {.name = name, .legacy = legacy, .role = ROLE_IDX, .kind = static_cast<int8_t>(kind), .deflt = deflt};
}
// An input array of count group g (-1: its own length).
constexpr member_arg in(const char *name, int kind, int g, const char *legacy = nullptr,
                        const char *deflt = nullptr) {
  return {.name = name, .legacy = legacy, .role = ROLE_IN, .kind = static_cast<int8_t>(kind),
          .group = static_cast<int8_t>(g), .deflt = deflt};
}
// An input array whose length is an attribute.
constexpr member_arg in_attr(const char *name, int kind, int attr, const char *legacy = nullptr,
                             const char *deflt = nullptr) {
  return {.name = name, .legacy = legacy, .role = ROLE_IN, .kind = static_cast<int8_t>(kind),
          .attr = static_cast<int16_t>(attr), .deflt = deflt};
}
// An output list.
constexpr member_arg out(const char *name, int kind, member_size size, int attr = 0, const char *legacy = nullptr,
                         const char *deflt = nullptr) {
  return {.name = name, .legacy = legacy, .role = ROLE_OUT, .kind = static_cast<int8_t>(kind), .size = size,
          .attr = static_cast<int16_t>(attr), .deflt = deflt};
}
// A Python object handled by the member's body.
constexpr member_arg obj(const char *name, const char *legacy = nullptr, const char *deflt = nullptr,
                         const char *help = nullptr) {
  return {.name = name, .legacy = legacy, .role = ROLE_OBJ, .deflt = deflt, .help = help};
}

constexpr const char *NONE = "None";
constexpr const char *EMPTY_ROWS = "Empty range of rows requested";
constexpr const char *EMPTY_COLS = "Empty range of columns requested";

using C = member_ctx;

}  // namespace

// clang-format off
const member_def member_table[] = {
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
    {.name = "getnamelist",
     .args = {val("type", 'i'), idx("first", CONV_INT, "start", NONE), idx("last", CONV_INT, "end", NONE)},
     .nreq = 1, .body = member_getnamelist,
     .purpose = "Returns the names of rows (type 1), columns (type 2) or sets (type 3) first to last as a list "
                "of str (all of them by default).",
     .example = "p.getnamelist(2)", .related = "addnames, getIndexFromName", .returns = "names = "},
    {.name = "getIndexFromName", .args = {val("type", 'i'), val("name", 's')}, .nreq = 2,
     .call = [](ZRNXprob p, C &c) {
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
     .example = "x, slack, duals, djs = [], [], [], []\np.getlpsol(x, slack, duals, djs)",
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
     .example = "x, slack = [], []\np.getmipsol(x, slack)", .related = "getmipsolval, getlpsol"},
    {.name = "getmipsolval", .args = {idx("col", CONV_COL, "column"), idx("row", CONV_ROW)}, .nreq = 2,
     .body = member_getsolval,
     .purpose = "Returns the value of one column and the slack of one row in the best integer solution; either "
                "may be None, its value then stays -1e20.",
     .example = "p.getmipsolval(x, c1)", .related = "getmipsol, getlpsolval", .returns = "x, slack = "},
    {.name = "loadlpsol",
     .args = {in_attr("x", CONV_DBL, ATTR_COLS, nullptr, NONE), in_attr("slack", CONV_DBL, ATTR_ROWS, nullptr, NONE),
              in_attr("duals", CONV_DBL, ATTR_ROWS, "dual", NONE), in_attr("djs", CONV_DBL, ATTR_COLS, "dj", NONE)},
     .nreq = 0, .mutates = true,
     .call = [](ZRNXprob p, C &c) {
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
       return ZRNXaddmipsol(p, c.n(0), c.a<double>(0), c.a<int>(1), c.v[2].s);
     },
     .purpose = "Gives a starting solution to the next MIP solve: values for the columns mipsolcol, or for all "
                "columns when mipsolcol is None.",
     .example = "p.addmipsol([1.0, 2.0], [x, y], 'start')", .related = "loadmipsol, getmipsol"},
    {.name = "getdualray", .args = {out("dray", CONV_DBL, SIZE_ATTR, ATTR_ROWS)}, .nreq = 1,
     .call = [](ZRNXprob p, C &c) {
       int has = 0;
       return ZRNXgetdualray(p, c.a<double>(0), &has);
     },
     .purpose = "Reads the dual ray (one value per row) that proves the last LP infeasible.",
     .example = "ray = []\nif p.hasdualray(): p.getdualray(ray)", .related = "hasdualray, getprimalray"},
    {.name = "getprimalray", .args = {out("ray", CONV_DBL, SIZE_ATTR, ATTR_COLS)}, .nreq = 1,
     .call = [](ZRNXprob p, C &c) {
       int has = 0;
       return ZRNXgetprimalray(p, c.a<double>(0), &has);
     },
     .purpose = "Reads the primal ray (one value per column) along which the last LP is unbounded.",
     .example = "ray = []\nif p.hasprimalray(): p.getprimalray(ray)", .related = "hasprimalray, getunbvec"},
    {.name = "hasdualray", .args = {}, .nreq = 0,
     .call = [](ZRNXprob p, C &c) {
       int has = 0;
       int rc = ZRNXgetdualray(p, nullptr, &has);
       c.ri[0] = has;
       return rc;
     },
     .result = RES_INT, .purpose = "Returns 1 when the last LP solve left a dual ray, 0 otherwise.",
     .example = "p.hasdualray()", .related = "getdualray", .returns = "v = "},
    {.name = "hasprimalray", .args = {}, .nreq = 0,
     .call = [](ZRNXprob p, C &c) {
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
     .example = "dj = []\np.calcreducedcosts([0.0, 1.0], None, dj)", .related = "calcslacks"},
    {.name = "calcsolinfo",
     .args = {in_attr("solution", CONV_DBL, ATTR_COLS), in_attr("duals", CONV_DBL, ATTR_ROWS, "dual"),
              val("property", 'i')},
     .nreq = 3,
     .call = [](ZRNXprob p, C &c) { return ZRNXcalcsolinfo(p, c.a<double>(0), c.a<double>(1), c.v[2].i, &c.rd[0]); },
     .result = RES_DBL,
     .purpose = "Returns a measure of a point and duals: 0/1 absolute/relative primal infeasibility, 2/3 "
                "absolute/relative dual infeasibility, 4 the largest fractionality of an integer column.",
     .example = "p.calcsolinfo([1.0, 2.0], [0.0, 0.0], 0)", .related = "getinfeas", .returns = "val = "},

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

template <int... I>
constexpr std::array<wrapper_fn, sizeof...(I)> make_wrappers(std::integer_sequence<int, I...>) {
  return {&ZRNX_PY_wrapper<I>...};
}

constexpr int TABLE_SIZE = static_cast<int>(sizeof(member_table) / sizeof(member_table[0]));
constexpr auto wrappers = make_wrappers(std::make_integer_sequence<int, TABLE_SIZE>{});

const char *kind_words(int kind) {
  switch (kind) {
    case CONV_ROW: return "rows: constraint objects, row indices or row names";
    case CONV_COL: return "columns: var objects, column indices or column names";
    case CONV_SET: return "sets: sos objects or set indices";
    case CONV_INT:
    case CONV_INT64: return "integers";
    case CONV_DBL: return "floats";
    case CONV_CHAR: return "one-character strings";
    case CONV_BYTE: return "small integers";
    case CONV_STRING: return "strings";
    default: return "objects";
  }
}

std::string arg_text(const member_arg &a) {
  if (a.help) return a.help;
  switch (a.role) {
    case ROLE_IDX:
      return a.kind == CONV_ROW   ? "a row: a constraint, a row index or a row name"
             : a.kind == CONV_COL ? "a column: a var, a column index or a column name"
                                  : "an integer";
    case ROLE_IN: return std::string("a sequence of ") + kind_words(a.kind);
    case ROLE_OUT:
      return std::string("a list the member fills with ") + kind_words(a.kind) +
             (a.deflt ? " (None: not wanted)" : "");
    default:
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

std::string build_doc(const member_def &m) {
  int n = member_nargs(m);
  std::string sig = std::string(m.name) + "($self";
  std::string call = std::string("problem.") + m.name + "(";
  std::string legacy;
  for (int k = 0; k < n; ++k) {
    const member_arg &a = m.args[k];
    sig += ", ";
    sig += a.name;
    if (k >= m.nreq) {
      sig += "=";
      if (a.fmt == 's' || a.fmt == 'C') sig += "'" + std::string(a.deflt ? a.deflt : "") + "'";
      else sig += a.deflt ? a.deflt : "None";
    }
    if (k) call += ", ";
    call += k >= m.nreq ? "[" + std::string(a.name) + "]" : std::string(a.name);
    if (a.legacy) legacy += std::string(legacy.empty() ? "" : ", ") + a.legacy + " for " + a.name;
  }
  sig += ")";
  call += ")";
  std::string doc = sig + "\n--\n\n";
  doc += "Purpose:\n    " + std::string(m.purpose ? m.purpose : "") + "\n\n";
  doc += "Synopsis:\n    " + std::string(m.returns ? m.returns : "") + call + "\n\n";
  doc += "Arguments:\n";
  if (n == 0) doc += "    (none)\n";
  for (int k = 0; k < n; ++k) doc += "    " + std::string(m.args[k].name) + ": " + arg_text(m.args[k]) + "\n";
  doc += "\nExample:\n";
  std::string ex = m.example ? m.example : "";
  size_t pos = 0;
  while (pos <= ex.size()) {
    size_t nl = ex.find('\n', pos);
    if (nl == std::string::npos) nl = ex.size();
    doc += "    " + ex.substr(pos, nl - pos) + "\n";
    pos = nl + 1;
  }
  doc += "\nFurther information:\n    ";
  doc += "Wherever a column is expected a var of this problem, its index or its name may be given, and a "
         "constraint, its index or its name wherever a row is.  Output lists are filled in place.";
  if (m.mutates) doc += "  This member changes the problem.";
  if (!legacy.empty()) doc += "  Older keyword names are accepted too: " + legacy + ".";
  doc += "\n\nRelated topics:\n    " + std::string(m.related ? m.related : "") + "\n";
  return doc;
}

// The docstrings live as long as the module.
std::vector<std::string> &docs() {
  static std::vector<std::string> d;
  return d;
}

}  // namespace

PyMethodDef problem_binding_methods[TABLE_SIZE + 1] = {};

namespace {

// Fills the method table when the library is loaded, before the problem
// type is readied.
struct BindingTable {
  BindingTable() {
    docs().reserve(TABLE_SIZE);
    for (int i = 0; i < TABLE_SIZE; ++i) {
      docs().push_back(build_doc(member_table[i]));
      problem_binding_methods[i] = {member_table[i].name,
                                    reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(wrappers[static_cast<size_t>(i)])),
                                    METH_VARARGS | METH_KEYWORDS, docs().back().c_str()};
    }
    problem_binding_methods[TABLE_SIZE] = {nullptr, nullptr, 0, nullptr};
  }
} binding_table;

}  // namespace
