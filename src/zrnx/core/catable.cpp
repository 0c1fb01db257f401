/*
 * Holds the static definitions of every control and attribute and of the per-objective controls:
 * id, name, type, default, accepted range, mapped engine option and a sentence for users. On first
 * use a single lazily built index copies the main table and derives from it the lookups by id and
 * by name within a list, and the zero-terminated entry arrays handed to the enumeration calls.
 * Every lookup returns a pointer into that one copied vector, which is why caIndex can turn a
 * found entry back into its slot position by pointer subtraction. Flag words are computed from
 * each entry's type, kind and hidden mark rather than stored.
 */
#include "core/catable.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>

namespace zrnx {

namespace {

// Serves both as a "no limit" default and as an open end of a range, for example TIMELIMIT with
// default and upper bound infinite.
constexpr double kInf = ZRNX_INFINITY;
// Used as "no limit" defaults for node and iteration counts. Once the builders turn it into a
// double it becomes 2^63, because the double nearest to this value is one above it.
constexpr int64_t kI64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kI32Max = std::numeric_limits<int32_t>::max();

// One builder per kind of line, so that the table below reads as data.  Every
// line ends with its meaning: what the value does or tells, for users
// (ZRNXgetcadoc hands it out).
constexpr CaDef CtlInt(int id, const char *name, int64_t def, int64_t lo, int64_t hi,
                       const char *highs, const char *meaning, CaList list = CaList::Solver) {
  // The integer default goes into idef and the range into the two double fields, so every numeric
  // entry keeps its bounds in the same place whatever its type. The initialiser follows CaDef's
  // field order, so a change to that struct needs matching changes in every builder.
  return {id, name, CaType::Int, CaKind::Control, list, def, 0.0, nullptr,
          static_cast<double>(lo), static_cast<double>(hi), highs, false, meaning};
}
// Has no list parameter, so 64-bit controls can only be in the solver list.
constexpr CaDef CtlI64(int id, const char *name, int64_t def, int64_t lo, int64_t hi,
                       const char *highs, const char *meaning) {
  return {id, name, CaType::Int64, CaKind::Control, CaList::Solver, def, 0.0, nullptr,
          static_cast<double>(lo), static_cast<double>(hi), highs, false, meaning};
}
// The default goes into ddef and idef stays 0, so readers must choose the field by type.
constexpr CaDef CtlDbl(int id, const char *name, double def, double lo, double hi,
                       const char *highs, const char *meaning, CaList list = CaList::Solver) {
  return {id, name, CaType::Dbl, CaKind::Control, list, 0, def, nullptr, lo, hi, highs, false, meaning};
}
// String controls get no range (0 to 0) and no engine option, and their default pointer is kept as
// given.
constexpr CaDef CtlStr(int id, const char *name, const char *def, const char *meaning) {
  return {id, name, CaType::Str, CaKind::Control, CaList::Solver, 0, 0.0, def, 0, 0, nullptr, false, meaning};
}
// Attributes have no default and no range; a list other than Solver must be passed to file them
// under the nonlinear or inner list.
constexpr CaDef AttInt(int id, const char *name, const char *meaning, CaList list = CaList::Solver) {
  return {id, name, CaType::Int, CaKind::Attrib, list, 0, 0.0, nullptr, 0, 0, nullptr, false, meaning};
}
constexpr CaDef AttI64(int id, const char *name, const char *meaning) {
  return {id, name, CaType::Int64, CaKind::Attrib, CaList::Solver, 0, 0.0, nullptr, 0, 0, nullptr, false, meaning};
}
constexpr CaDef AttDbl(int id, const char *name, const char *meaning, CaList list = CaList::Solver) {
  return {id, name, CaType::Dbl, CaKind::Attrib, list, 0, 0.0, nullptr, 0, 0, nullptr, false, meaning};
}
// Unlike the other attribute builders, the string default is an empty string rather than nullptr.
constexpr CaDef AttStr(int id, const char *name, const char *meaning) {
  return {id, name, CaType::Str, CaKind::Attrib, CaList::Solver, 0, 0.0, "", 0, 0, nullptr, false, meaning};
}
// The only builder that sets hidden, and the list must always be given; caNonlinearFlags turns
// that mark into the hidden flag.
constexpr CaDef AttPtr(int id, const char *name, const char *meaning, CaList list) {
  return {id, name, CaType::Ptr, CaKind::Attrib, list, 0, 0.0, nullptr, 0, 0, nullptr, true, meaning};
}

// Short aliases keep the nonlinear rows of the table narrow.
constexpr CaList NL = CaList::Nonlinear;
constexpr CaList IN = CaList::Inner;

// clang-format off
const CaDef kTable[] = {
  // ---- solver controls ------------------------------------------------------
  //      id    name                 default  min   max       HiGHS option
  CtlDbl(8001, "TIMELIMIT",          kInf,    0.0,  kInf,     "time_limit",
         "Stops the solve after this many seconds (wall clock); the best point found is kept"),
  CtlDbl(8002, "MIPRELGAP",          1e-4,    0.0,  kInf,     "mip_rel_gap",
         "A MIP solve stops when the gap between the best solution and the best bound, relative to the best solution, is at most this"),
  CtlDbl(8003, "MIPABSGAP",          1e-6,    0.0,  kInf,     "mip_abs_gap",
         "A MIP solve stops when the absolute gap between the best solution and the best bound is at most this"),
  CtlInt(8004, "THREADS",            0,       0,    1024,     "threads",
         "Number of threads the engine may use (0: its own choice)"),
  CtlInt(8005, "PRESOLVE",           1,       0,    1,        "presolve",
         "1: simplify the model before solving; 0: solve it as it is"),
  CtlInt(8006, "LPALGORITHM",        0,       0,    4,        "solver",
         "LP algorithm: 0 automatic, 1 primal simplex, 2 dual simplex, 3 interior point (barrier), 4 first-order method"),
  CtlDbl(8007, "FEASTOL",            1e-7,    1e-12, 1e-1,    "primal_feasibility_tolerance",
         "Largest violation of a row or bound that a solution may have and still count as feasible"),
  CtlDbl(8008, "OPTTOL",             1e-7,    1e-12, 1e-1,    "dual_feasibility_tolerance",
         "Largest reduced-cost violation that an optimal LP solution may have (optimality tolerance)"),
  CtlDbl(8009, "INTTOL",             1e-6,    1e-12, 0.5,     "mip_feasibility_tolerance",
         "Largest distance from an integer that an integer column's value may have in a MIP solution"),
  CtlInt(8010, "RANDOMSEED",         0,       0,    kI32Max,  "random_seed",
         "Seed of the engine's random choices; changing it changes the path, not the optimum"),
  CtlInt(8011, "OUTPUT",             1,       0,    1,        "output_flag",
         "1: the solver log is written through the message handlers; 0: silent"),
  CtlI64(8012, "MAXNODES",           kI64Max, 0,    kI64Max,  "mip_max_nodes",
         "A MIP solve stops after this many branch-and-bound nodes"),
  CtlI64(8013, "ITERLIMIT",          kI64Max, 0,    kI64Max,  "simplex_iteration_limit",
         "An LP solve stops after this many simplex iterations"),
  CtlInt(8014, "BARITERLIMIT",       kI32Max, 0,    kI32Max,  "ipm_iteration_limit",
         "An interior point solve stops after this many iterations"),
  CtlInt(8015, "MIPSOLLIMIT",        kI32Max, 1,    kI32Max,  "mip_max_improving_sols",
         "A MIP solve stops after finding this many improving solutions"),
  CtlDbl(8016, "CUTOFF",             kInf,   -kInf, kInf,     "objective_bound",
         "A MIP solve ignores solutions whose objective is not better than this value"),
  CtlInt(8019, "SCALING",            -1,      -1,   5,        "simplex_scale_strategy",
         "Scaling of the model by the engine: -1 automatic, 0 off, 1 to 5 stronger scaling strategies"),
  CtlDbl(8021, "HEURISTICEFFORT",    0.05,    0.0,  1.0,      "mip_heuristic_effort",
         "Share of the MIP effort that goes into primal heuristics, from 0 to 1"),
  CtlInt(8024, "CROSSOVER",          1,       0,    1,        "run_crossover",
         "1: an interior point solve of an LP ends with crossover to a basic solution; 0: it stops at the interior point"),
  CtlInt(8030, "MIPDETECTSYMMETRY",  1,       0,    1,        "mip_detect_symmetry",
         "1: the MIP solver looks for symmetry and uses it; 0: it does not"),
  CtlDbl(8031, "OBJECTIVEINFINITY",  kInf,    1e10, kInf,     "infinite_cost",
         "Objective coefficients of this magnitude or more count as infinite"),
  CtlInt(8035, "UNIQUENAMES",        1,       0,    1,        nullptr,
         "1: names of rows, columns and sets must be unique within their kind; 0: repeated names are allowed"),
  CtlInt(8040, "QPALGORITHM",        0,       0,    3,        nullptr,
         "Method for continuous QPs and QCQPs: 0 automatic, 1 active set, 2 interior point (HiPO), 3 interior point (Ipopt); a method that stops without progress hands over to the next"),
  // The library's own branch-and-bound (tree/search.hpp): when it runs, and
  // the targets at which it notifies the gapnotify callbacks (off: a negative
  // gap, an infinite objective or bound).
  CtlInt(8900, "TREESEARCH",         0,      -1,    1,        nullptr,
         "Branch-and-bound of MIPs: 0 the library's own search when node callbacks, branching directives or branching objects need it, else the engine's; 1 always the library's own; -1 always the engine's"),
  CtlDbl(8901, "GAPNOTIFYRELGAP",    -1.0,   -kInf, kInf,     nullptr,
         "The own search fires gapnotify once the relative gap is at most this (negative: never)"),
  CtlDbl(8902, "GAPNOTIFYABSGAP",    -1.0,   -kInf, kInf,     nullptr,
         "The own search fires gapnotify once the absolute gap is at most this (negative: never)"),
  CtlDbl(8903, "GAPNOTIFYOBJTARGET", kInf,   -kInf, kInf,     nullptr,
         "The own search fires gapnotify once the best solution's objective is at least this good (infinite: never)"),
  CtlDbl(8904, "GAPNOTIFYBOUNDTARGET", kInf, -kInf, kInf,     nullptr,
         "The own search fires gapnotify once the best bound has passed this value (infinite: never)"),
  CtlStr(8100, "FILERHSSET",         "",
         "Name of the right-hand side set to take from an MPS file (empty: the first); kept with the problem, the reader takes the first set"),
  CtlStr(8101, "FILEBOUNDSET",       "",
         "Name of the bound set to take from an MPS file (empty: the first); kept with the problem, the reader takes the first set"),
  CtlStr(8102, "FILERANGESET",       "",
         "Name of the range set to take from an MPS file (empty: the first); kept with the problem, the reader takes the first set"),
  // The tuner (core/tuner.hpp): its time budget in seconds and its result file.
  CtlDbl(8110, "TUNERMAXTIME",       60.0,    0.0,  kInf,     nullptr,
         "Time budget of the tuner in seconds: tune() tries its settings within it"),
  CtlStr(8111, "TUNERRESULTFILE",    "",
         "File the tuner writes its trials and the best setting to (default: the problem name with .tun)"),

  // ---- solver integer attributes ---------------------------------------------
  AttInt(1001, "ROWS",
         "Number of rows now in the problem (after any reformulation by the library)"),
  AttI64(1002, "ELEMENTS",
         "Number of nonzero coefficients in the constraint matrix"),
  AttInt(1004, "SETS",
         "Number of special ordered sets"),
  AttInt(1005, "MIPENTITIES",
         "Number of MIP entities: integer, binary, semi-continuous, semi-integer and partially integer columns"),
  AttInt(1006, "INDICATORS",
         "Number of indicator constraints"),
  AttInt(1007, "QCONSTRAINTS",
         "Number of rows with quadratic terms"),
  AttI64(1008, "QCELEMENTS",
         "Number of quadratic coefficients in the rows"),
  AttI64(1009, "SETMEMBERS",
         "Number of members of all special ordered sets"),
  AttInt(1010, "LPSTATUS",
         "Status of the last LP solve (the lp_* constants)"),
  AttInt(1011, "MIPSTATUS",
         "Status of the last MIP solve (the mip_* constants)"),
  AttI64(1012, "SIMPLEXITERS",
         "Simplex iterations of the last solve"),
  AttI64(1013, "BARRIERITERS",
         "Interior point iterations of the last solve"),
  AttI64(1014, "NODES",
         "Branch-and-bound nodes of the last MIP solve"),
  AttI64(1015, "ACTIVENODES",
         "Nodes still open when the last MIP solve ended"),
  AttI64(1040, "CURRENTNODE",
         "Number of the node that the library's own branch-and-bound is processing (read in its callbacks)"),
  AttInt(1041, "NODEDEPTH",
         "Depth of the node that the library's own branch-and-bound is processing, the root at 1 (read in its callbacks)"),
  AttInt(1016, "MIPSOLUTIONS",
         "Number of improving MIP solutions found by the last solve"),
  AttInt(1017, "STOPREASON",
         "Why the last solve stopped (the stop_* constants)"),
  AttInt(1018, "COLS",
         "Number of columns now in the problem (after any reformulation by the library)"),
  AttInt(1019, "SPAREROWS",
         "Spare rows kept by the library for growth (always 0 here)"),
  AttInt(1022, "INTEGERCOLS",
         "Number of integer columns"),
  AttInt(1023, "BINARYCOLS",
         "Number of binary columns"),
  AttInt(1024, "SEMICONTCOLS",
         "Number of semi-continuous columns"),
  AttInt(1028, "NAMELENGTH",
         "Length in 8-character words of the longest row, column or set name"),
  AttInt(1030, "OBJQELEMENTS",
         "Number of quadratic objective coefficients (upper triangle)"),
  AttInt(1032, "ORIGINALMIPENTITIES",
         "Number of MIP entities as the user loaded them"),
  AttInt(1053, "SOLSTATUS",
         "Solution status of the last solve (the solstatus_* constants)"),
  AttInt(1124, "ORIGINALROWS",
         "Number of rows as the user loaded them"),
  AttInt(1158, "PROBNAMEBYTES",
         "Length of the problem name in bytes"),
  AttInt(1194, "ORIGINALSETS",
         "Number of special ordered sets as the user loaded them"),
  AttInt(1214, "ORIGINALCOLS",
         "Number of columns as the user loaded them"),
  AttInt(1325, "GENCONSTRAINTS",
         "Number of general constraints (min, max, abs, and, or)"),
  AttInt(1327, "PWLCONSTRAINTS",
         "Number of piecewise-linear constraints"),
  AttInt(1394, "SOLVESTATUS",
         "Solve status of the last solve (the solvestatus_* constants)"),
  AttInt(1397, "OBJECTIVES",
         "Number of objectives"),
  AttInt(1399, "SOLVEDOBJECTIVES",
         "Number of solves the last solve ran: one per priority level of the objectives, each with its own attributes"),

  // ---- solver double attributes ----------------------------------------------
  AttDbl(2001, "LPOBJVAL",
         "Objective value of the last LP solve (or of the LP relaxation)"),
  AttDbl(2002, "BESTBOUND",
         "Best bound on the objective known when the last MIP solve ended"),
  AttDbl(2003, "MIPOBJVAL",
         "Objective value of the best MIP solution"),
  AttDbl(2004, "MIPGAP",
         "Relative gap between the best MIP solution and the best bound"),
  AttDbl(2005, "SOLVETIME",
         "Seconds taken by the last solve"),
  AttDbl(2006, "OBJCONSTANT",
         "Constant term of the objective"),
  AttDbl(2007, "MAXPRIMALINFEAS",
         "Largest violation of a row or bound by the current solution"),
  AttDbl(2008, "OBJSENSE",
         "Objective sense: 1 minimise, -1 maximise"),
  AttDbl(2009, "MAXDUALINFEAS",
         "Largest violation of dual feasibility by the current solution"),
  AttDbl(2010, "OBJVAL",
         "Objective value of the current solution, whatever the problem type"),

  // ---- solver string attributes ----------------------------------------------
  AttStr(3001, "PROBNAME",
         "Name of the problem"),
  AttStr(3002, "VERSION",
         "Version of the solver library"),

  // ---- nonlinear component: controls -----------------------------------------
  CtlInt(12100, "NLITERLIMIT",       1000,    0,    kI32Max,  nullptr,
         "The nonlinear solver stops after this many iterations", NL),
  CtlDbl(12101, "NLFEASTOL",         1e-6,    1e-12, 1e-1,    nullptr,
         "Largest violation of a nonlinear row that a solution may have and still count as feasible", NL),
  CtlDbl(12102, "NLOPTTOL",          1e-6,    1e-12, 1e-1,    nullptr,
         "Optimality tolerance of the nonlinear solver", NL),
  CtlDbl(12103, "NLTIMELIMIT",       kInf,    0.0,  kInf,     nullptr,
         "Stops a nonlinear solve after this many seconds", NL),
  CtlInt(12200, "NLSOLVER",          0,       0,    2,        nullptr,
         "Solver of problems with nonlinear formulas: 0 automatic, 1 successive linear programming, 2 interior point (Ipopt); both find local optima", NL),
  CtlDbl(12146, "NLOBJSENSE",        1.0,    -1.0,  1.0,      nullptr,
         "Objective sense of the nonlinear problem: 1 minimise, -1 maximise", NL),
  CtlInt(12415, "NLCONSOLELOG",      1,       0,    1,        nullptr,
         "1: the nonlinear component writes its own log through the message handlers; 0: silent", NL),
  CtlInt(12420, "ZRNL_POSTSOLVE",    0,       0,    1,        nullptr,
         "1: after a nonlinear solve the problem is brought back to its original form", NL),

  // ---- successive linear programming (nl/slp.cpp) ------------------------------
  CtlDbl(12250, "SLPSTEPBOUND",      0.0,     0.0,  kInf,     nullptr,
         "First step bound of every column in successive linear programming (0: from the column's starting value)", NL),
  CtlDbl(12251, "SLPMINSTEPBOUND",   1e-12,   0.0,  1.0,      nullptr,
         "Step bounds below this share of a column's size end the run as making no progress", NL),
  CtlDbl(12252, "SLPSTEPGROW",       2.0,     1.0,  100.0,    nullptr,
         "Factor by which a step bound grows after a good step that reached it", NL),
  CtlDbl(12253, "SLPSTEPSHRINK",     0.5,     0.01, 0.99,     nullptr,
         "Factor by which the step bounds shrink after a poor or rejected step", NL),
  CtlDbl(12254, "SLPACCEPTRATIO",    0.01,    0.0,  0.5,      nullptr,
         "Least share of the predicted decrease of the merit function that a step must achieve to be taken", NL),
  CtlDbl(12255, "SLPPENALTY",        0.0,     0.0,  kInf,     nullptr,
         "First weight of the penalty on row violations (0: from the size of the objective's gradient)", NL),
  CtlDbl(12256, "SLPPENALTYGROW",    10.0,    1.5,  1000.0,   nullptr,
         "Factor by which the penalty weight grows while rows stay violated", NL),
  CtlDbl(12257, "SLPMAXPENALTY",     1e10,    1.0,  kInf,     nullptr,
         "Largest penalty weight; a point of least infeasibility reached with it is locally infeasible", NL),
  CtlDbl(12258, "SLPXTOLABS",        1e-9,    0.0,  kInf,     nullptr,
         "Convergence: largest absolute change of a column in the last step", NL),
  CtlDbl(12259, "SLPXTOLREL",        1e-8,    0.0,  1.0,      nullptr,
         "Convergence: largest change of a column in the last step, relative to its value", NL),
  CtlDbl(12260, "SLPOBJTOLABS",      1e-10,   0.0,  kInf,     nullptr,
         "Convergence: largest absolute change of the objective in the last step", NL),
  CtlDbl(12261, "SLPOBJTOLREL",      1e-9,    0.0,  1.0,      nullptr,
         "Convergence: largest change of the objective in the last step, relative to its value", NL),
  CtlInt(12262, "SLPCASCADE",        1,       0,    1,        nullptr,
         "1: after each step, columns with a determining row are recomputed from that row; 0: never", NL),
  CtlInt(12263, "SLPCASCADELIMIT",   20,      1,    1000,     nullptr,
         "Newton steps at most when a determined column is recomputed from its row", NL),

  // ---- nonlinear component: attributes ---------------------------------------
  AttInt(11999, "NLROWS",
         "Number of rows of the nonlinear problem", NL),
  AttInt(12000, "NLCOLS",
         "Number of columns of the nonlinear problem", NL),
  AttInt(12001, "NLITERATIONS",
         "Iterations of the last nonlinear solve", NL),
  AttInt(12013, "NLEQUALSCOL",
         "Column that stands for the objective in a nonlinear solve (-1: none)", NL),
  AttInt(12016, "NLCOEFS",
         "Number of nonlinear coefficients", NL),
  AttInt(12026, "NLFORMULAROWS",
         "Number of rows that hold nonlinear formulas", NL),
  AttInt(12044, "NLSTATUS",
         "Status of the last nonlinear solve (the nlp_* constants)", NL),
  AttInt(12062, "NLSTATE",
         "State bits of the nonlinear problem (set while it is being solved or changed)", NL),
  AttDbl(12179, "NLOBJVAL",
         "Objective value of the last nonlinear solve", NL),
  // what the last validatekkt and validate calls found (nl/validate.hpp)
  AttDbl(12180, "NLKKTPRIMAL",
         "Largest violation of a row or a column bound at the point the last KKT check examined", NL),
  AttDbl(12181, "NLKKTSTATIONARITY",
         "Largest residual of the stationarity conditions at the last KKT check", NL),
  AttDbl(12182, "NLKKTCOMPLEMENTARITY",
         "Largest violation of complementarity or of a multiplier's sign at the last KKT check", NL),
  AttInt(12183, "NLKKTMET",
         "1 when the last KKT check found every condition met within its target, else 0", NL),
  AttDbl(12184, "NLVALIDSUMINF",
         "Sum of the violations of rows and bounds found by the last validation", NL),
  AttDbl(12185, "NLVALIDSCALEDINF",
         "Sum of the violations found by the last validation, each divided by its row's largest derivative", NL),
  AttPtr(12601, "NLPROBLEM",
         "Handle of the nonlinear problem (internal)", NL),

  // ---- the inner local solver of the nonlinear component ---------------------
  CtlInt(12700, "NLINNERMAXITER",    3000,    0,    kI32Max,  nullptr,
         "The inner local solver stops after this many iterations", IN),
  CtlDbl(12701, "NLINNERFEASTOL",    1e-8,    1e-14, 1e-1,    nullptr,
         "Feasibility tolerance of the inner local solver", IN),
  CtlDbl(12702, "NLINNEROPTTOL",     1e-8,    1e-14, 1e-1,    nullptr,
         "Optimality tolerance of the inner local solver", IN),
  CtlInt(12703, "NLINNERALGORITHM",  0,       0,    2,        nullptr,
         "Algorithm of the inner local solver: 0 automatic, 1 interior point, 2 active set", IN),
};

// Kept apart from kTable: these ids get no value slot, no flags and no entry in any enumeration
// list. The default is a double even for the Int entry PRIORITY, and its range is limited to ±1e9
// rather than left open.
const ObjCtrlDef kObjTable[] = {
  {20001, "PRIORITY", CaType::Int, 0.0,  -1e9,  1e9,
   "Objectives of higher priority are optimised first; objectives of equal priority are blended by weight"},
  {20002, "WEIGHT",   CaType::Dbl, 1.0,  -kInf, kInf,
   "Factor of the objective in the blend of its priority level (a negative weight turns its sense round)"},
  {20003, "ABSTOL",   CaType::Dbl, 1e-6, 0.0,   kInf,
   "How far later priority levels may move this objective from its optimum, in its own units (the larger of this and the reltol share applies)"},
  {20004, "RELTOL",   CaType::Dbl, 1e-6, 0.0,   kInf,
   "How far later priority levels may move this objective from its optimum, as a share of that optimum"},
  {20005, "RHS",      CaType::Dbl, 0.0,  -kInf, kInf,
   "Constant term of the objective"},
};
// clang-format on

std::string upper(std::string_view s) {
  std::string u(s);
  // std::toupper is given an unsigned char, because a negative char value would be outside its
  // defined input range. For example "TimeLimit" becomes "TIMELIMIT".
  for (char &c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Everything derived from kTable, built together so that positions, id lookups and lists stay
// consistent.
struct Index {
  // A copy that is never resized after construction, so pointers and positions handed out from it
  // stay valid for the program's lifetime.
  std::vector<CaDef> table;
  // One map for ids of all three lists, so an id must be unique across the whole table.
  std::unordered_map<int, size_t> byId;
  // One name map per CaList, indexed by the enum's value 0 to 2. The same name may therefore
  // appear in two lists, and a name search only looks in one.
  std::unordered_map<std::string, size_t> byName[3];
  std::vector<ZRNXcaentry> solver, solverById, nonlinear, inner;

  Index() : table(std::begin(kTable), std::end(kTable)) {
    for (size_t i = 0; i < table.size(); ++i) {
      const CaDef &d = table[i];
      // emplace does not replace an existing key, so with a repeated id or name the earlier table
      // entry would be the one found.
      byId.emplace(d.id, i);
      byName[static_cast<int>(d.list)].emplace(d.name, i);
    }
    // The two nonlinear lists start with a title entry that has id 0 and no flags; the solver list
    // has none.
    nonlinear.push_back({"Nonlinear component controls and attributes", 0, 0});
    inner.push_back({"Inner local solver controls", 0, 0});
    for (const CaDef &d : table) {
      switch (d.list) {
        // The solver list carries ZRNX_ flag words, while both nonlinear lists carry ZRNL_ flag
        // words.
        case CaList::Solver: solver.push_back({d.name, d.id, caSolverFlags(d)}); break;
        case CaList::Nonlinear: nonlinear.push_back({d.name, d.id, caNonlinearFlags(d)}); break;
        case CaList::Inner: inner.push_back({d.name, d.id, caNonlinearFlags(d)}); break;
      }
    }
    // The copy is taken before any terminator is appended, so sorting by id cannot move the end
    // marker into the middle.
    solverById = solver;
    std::sort(solverById.begin(), solverById.end(),
              [](const ZRNXcaentry &a, const ZRNXcaentry &b) { return a.id < b.id; });
    // Terminators go last, so each data() pointer ends at an entry with empty name and id 0. The
    // nonlinear title entries also have id 0, so in those two lists only the empty name marks the
    // end.
    solver.push_back({"", 0, 0});
    solverById.push_back({"", 0, 0});
    nonlinear.push_back({"", 0, 0});
    inner.push_back({"", 0, 0});
  }
};

const Index &index() {
  // Every accessor below goes through this one instance. It is built on the first call and lives
  // until the program ends, so no returned pointer dangles.
  static const Index idx;  // built once; the initialisation is thread-safe
  return idx;
}

}  // namespace

const std::vector<CaDef> &caTable() { return index().table; }

// Searches all lists at once through byId: findCa(12601) gives NLPROBLEM, and an unknown id gives
// nullptr.
const CaDef *findCa(int id) {
  const Index &ix = index();
  auto it = ix.byId.find(id);
  return it == ix.byId.end() ? nullptr : &ix.table[it->second];
}

const CaDef *findCaByName(std::string_view name, CaList list) {
  const Index &ix = index();
  const auto &m = ix.byName[static_cast<int>(list)];
  // The name is upper-cased before lookup, so "timelimit" finds TIMELIMIT. It is searched only in
  // the given list, so "NLSOLVER" asked for in CaList::Solver gives nullptr.
  auto it = m.find(upper(name));
  return it == m.end() ? nullptr : &ix.table[it->second];
}

// Pointer subtraction, meaningful only for pointers taken from caTable, findCa or findCaByName:
// TIMELIMIT, the first row, gives 0.
size_t caIndex(const CaDef *def) { return static_cast<size_t>(def - index().table.data()); }

int caSolverFlags(const CaDef &d) {
  int f = 0;
  // Int and Int64 both get the integer bit; a Ptr entry gets no type bit at all.
  switch (d.type) {
    case CaType::Int:
    case CaType::Int64: f = ZRNX_CAFLAG_INT; break;
    case CaType::Dbl: f = ZRNX_CAFLAG_DBL; break;
    case CaType::Str: f = ZRNX_CAFLAG_STR; break;
    case CaType::Ptr: f = 0; break;
  }
  // The 64-bit mark is added on top of the integer bit, so MAXNODES gives INT|INT64|CONTROL while
  // ROWS gives only INT. The hidden mark is ignored in this word.
  if (d.type == CaType::Int64) f |= ZRNX_CAFLAG_INT64;
  if (d.kind == CaKind::Control) f |= ZRNX_CAFLAG_CONTROL;
  return f;
}

// Differs from caSolverFlags in two ways: there is no 64-bit bit, and the hidden mark is reported.
// NLPROBLEM therefore gives only ZRNL_CAFLAG_HIDDEN, and NLITERLIMIT gives INT|CONTROL.
int caNonlinearFlags(const CaDef &d) {
  int f = 0;
  switch (d.type) {
    case CaType::Int:
    case CaType::Int64: f = ZRNL_CAFLAG_INT; break;
    case CaType::Dbl: f = ZRNL_CAFLAG_DBL; break;
    case CaType::Str: f = ZRNL_CAFLAG_STR; break;
    case CaType::Ptr: f = 0; break;
  }
  if (d.kind == CaKind::Control) f |= ZRNL_CAFLAG_CONTROL;
  if (d.hidden) f |= ZRNL_CAFLAG_HIDDEN;
  return f;
}

// Each pointer is the start of a vector that never changes after the index is built, so callers
// may keep it and walk it to its terminator.
const ZRNXcaentry *caListSolver() { return index().solver.data(); }
const ZRNXcaentry *caListSolverById() { return index().solverById.data(); }
const ZRNXcaentry *caListNonlinear() { return index().nonlinear.data(); }
const ZRNXcaentry *caListInner() { return index().inner.data(); }

// A linear scan of the five objective controls; an id not among them gives nullptr.
const ObjCtrlDef *findObjCtrl(int id) {
  for (const ObjCtrlDef &d : kObjTable)
    if (d.id == id) return &d;
  return nullptr;
}

}  // namespace zrnx
