#include "core/catable.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>

namespace zrnx {

namespace {

constexpr double kInf = ZRNX_INFINITY;
constexpr int64_t kI64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kI32Max = std::numeric_limits<int32_t>::max();

// One builder per kind of line, so that the table below reads as data.
constexpr CaDef CtlInt(int id, const char *name, int64_t def, int64_t lo, int64_t hi,
                       const char *highs, CaList list = CaList::Solver) {
  return {id, name, CaType::Int, CaKind::Control, list, def, 0.0, nullptr,
          static_cast<double>(lo), static_cast<double>(hi), highs, false};
}
constexpr CaDef CtlI64(int id, const char *name, int64_t def, int64_t lo, int64_t hi,
                       const char *highs) {
  return {id, name, CaType::Int64, CaKind::Control, CaList::Solver, def, 0.0, nullptr,
          static_cast<double>(lo), static_cast<double>(hi), highs, false};
}
constexpr CaDef CtlDbl(int id, const char *name, double def, double lo, double hi,
                       const char *highs, CaList list = CaList::Solver) {
  return {id, name, CaType::Dbl, CaKind::Control, list, 0, def, nullptr, lo, hi, highs, false};
}
constexpr CaDef CtlStr(int id, const char *name, const char *def) {
  return {id, name, CaType::Str, CaKind::Control, CaList::Solver, 0, 0.0, def, 0, 0, nullptr, false};
}
constexpr CaDef AttInt(int id, const char *name, CaList list = CaList::Solver) {
  return {id, name, CaType::Int, CaKind::Attrib, list, 0, 0.0, nullptr, 0, 0, nullptr, false};
}
constexpr CaDef AttI64(int id, const char *name) {
  return {id, name, CaType::Int64, CaKind::Attrib, CaList::Solver, 0, 0.0, nullptr, 0, 0, nullptr, false};
}
constexpr CaDef AttDbl(int id, const char *name, CaList list = CaList::Solver) {
  return {id, name, CaType::Dbl, CaKind::Attrib, list, 0, 0.0, nullptr, 0, 0, nullptr, false};
}
constexpr CaDef AttStr(int id, const char *name) {
  return {id, name, CaType::Str, CaKind::Attrib, CaList::Solver, 0, 0.0, "", 0, 0, nullptr, false};
}
constexpr CaDef AttPtr(int id, const char *name, CaList list) {
  return {id, name, CaType::Ptr, CaKind::Attrib, list, 0, 0.0, nullptr, 0, 0, nullptr, true};
}

constexpr CaList NL = CaList::Nonlinear;
constexpr CaList IN = CaList::Inner;

// clang-format off
const CaDef kTable[] = {
  // ---- solver controls ------------------------------------------------------
  //      id    name                 default  min   max       HiGHS option
  CtlDbl(8001, "TIMELIMIT",          kInf,    0.0,  kInf,     "time_limit"),
  CtlDbl(8002, "MIPRELGAP",          1e-4,    0.0,  kInf,     "mip_rel_gap"),
  CtlDbl(8003, "MIPABSGAP",          1e-6,    0.0,  kInf,     "mip_abs_gap"),
  CtlInt(8004, "THREADS",            0,       0,    1024,     "threads"),
  CtlInt(8005, "PRESOLVE",           1,       0,    1,        "presolve"),
  // 0 automatic, 1 primal simplex, 2 dual simplex, 3 barrier, 4 first-order
  CtlInt(8006, "LPALGORITHM",        0,       0,    4,        "solver"),
  CtlDbl(8007, "FEASTOL",            1e-7,    1e-12, 1e-1,    "primal_feasibility_tolerance"),
  CtlDbl(8008, "OPTTOL",             1e-7,    1e-12, 1e-1,    "dual_feasibility_tolerance"),
  CtlDbl(8009, "INTTOL",             1e-6,    1e-12, 0.5,     "mip_feasibility_tolerance"),
  CtlInt(8010, "RANDOMSEED",         0,       0,    kI32Max,  "random_seed"),
  CtlInt(8011, "OUTPUT",             1,       0,    1,        "output_flag"),
  CtlI64(8012, "MAXNODES",           kI64Max, 0,    kI64Max,  "mip_max_nodes"),
  CtlI64(8013, "ITERLIMIT",          kI64Max, 0,    kI64Max,  "simplex_iteration_limit"),
  CtlInt(8014, "BARITERLIMIT",       kI32Max, 0,    kI32Max,  "ipm_iteration_limit"),
  CtlInt(8015, "MIPSOLLIMIT",        kI32Max, 1,    kI32Max,  "mip_max_improving_sols"),
  CtlDbl(8016, "CUTOFF",             kInf,   -kInf, kInf,     "objective_bound"),
  // -1 automatic, 0 off, 1 to 5 stronger scaling
  CtlInt(8019, "SCALING",            -1,      -1,   5,        "simplex_scale_strategy"),
  CtlDbl(8021, "HEURISTICEFFORT",    0.05,    0.0,  1.0,      "mip_heuristic_effort"),
  CtlInt(8024, "CROSSOVER",          1,       0,    1,        "run_crossover"),
  CtlInt(8030, "MIPDETECTSYMMETRY",  1,       0,    1,        "mip_detect_symmetry"),
  CtlDbl(8031, "OBJECTIVEINFINITY",  kInf,    1e10, kInf,     "infinite_cost"),
  CtlInt(8035, "UNIQUENAMES",        1,       0,    1,        nullptr),
  CtlStr(8100, "FILERHSSET",         ""),
  CtlStr(8101, "FILEBOUNDSET",       ""),
  CtlStr(8102, "FILERANGESET",       ""),
  // The tuner (core/tuner.hpp): its time budget in seconds and its result file.
  CtlDbl(8110, "TUNERMAXTIME",       60.0,    0.0,  kInf,     nullptr),
  CtlStr(8111, "TUNERRESULTFILE",    ""),

  // ---- solver integer attributes ---------------------------------------------
  AttInt(1001, "ROWS"),
  AttI64(1002, "ELEMENTS"),
  AttInt(1004, "SETS"),
  AttInt(1005, "MIPENTITIES"),
  AttInt(1006, "INDICATORS"),
  AttInt(1007, "QCONSTRAINTS"),
  AttI64(1008, "QCELEMENTS"),
  AttI64(1009, "SETMEMBERS"),
  AttInt(1010, "LPSTATUS"),
  AttInt(1011, "MIPSTATUS"),
  AttI64(1012, "SIMPLEXITERS"),
  AttI64(1013, "BARRIERITERS"),
  AttI64(1014, "NODES"),
  AttI64(1015, "ACTIVENODES"),
  AttInt(1016, "MIPSOLUTIONS"),
  AttInt(1017, "STOPREASON"),
  AttInt(1018, "COLS"),
  AttInt(1019, "SPAREROWS"),
  AttInt(1022, "INTEGERCOLS"),
  AttInt(1023, "BINARYCOLS"),
  AttInt(1024, "SEMICONTCOLS"),
  AttInt(1028, "NAMELENGTH"),
  AttInt(1030, "OBJQELEMENTS"),
  AttInt(1032, "ORIGINALMIPENTITIES"),
  AttInt(1053, "SOLSTATUS"),
  AttInt(1124, "ORIGINALROWS"),
  AttInt(1158, "PROBNAMEBYTES"),
  AttInt(1194, "ORIGINALSETS"),
  AttInt(1214, "ORIGINALCOLS"),
  AttInt(1325, "GENCONSTRAINTS"),
  AttInt(1327, "PWLCONSTRAINTS"),
  AttInt(1394, "SOLVESTATUS"),
  AttInt(1397, "OBJECTIVES"),
  AttInt(1399, "SOLVEDOBJECTIVES"),

  // ---- solver double attributes ----------------------------------------------
  AttDbl(2001, "LPOBJVAL"),
  AttDbl(2002, "BESTBOUND"),
  AttDbl(2003, "MIPOBJVAL"),
  AttDbl(2004, "MIPGAP"),
  AttDbl(2005, "SOLVETIME"),
  AttDbl(2006, "OBJCONSTANT"),
  AttDbl(2007, "MAXPRIMALINFEAS"),
  AttDbl(2008, "OBJSENSE"),
  AttDbl(2009, "MAXDUALINFEAS"),
  AttDbl(2010, "OBJVAL"),

  // ---- solver string attributes ----------------------------------------------
  AttStr(3001, "PROBNAME"),
  AttStr(3002, "VERSION"),

  // ---- nonlinear component: controls -----------------------------------------
  CtlInt(12100, "NLITERLIMIT",       1000,    0,    kI32Max,  nullptr, NL),
  CtlDbl(12101, "NLFEASTOL",         1e-6,    1e-12, 1e-1,    nullptr, NL),
  CtlDbl(12102, "NLOPTTOL",          1e-6,    1e-12, 1e-1,    nullptr, NL),
  CtlDbl(12103, "NLTIMELIMIT",       kInf,    0.0,  kInf,     nullptr, NL),
  CtlDbl(12146, "NLOBJSENSE",        1.0,    -1.0,  1.0,      nullptr, NL),
  // 1: the component writes its own log to the console; off for embedded use
  CtlInt(12415, "NLCONSOLELOG",      1,       0,    1,        nullptr, NL),
  // 1: after a nonlinear solve the problem is brought back to its original form
  CtlInt(12420, "ZRNL_POSTSOLVE",    0,       0,    1,        nullptr, NL),

  // ---- nonlinear component: attributes ---------------------------------------
  AttInt(11999, "NLROWS", NL),
  AttInt(12000, "NLCOLS", NL),
  AttInt(12001, "NLITERATIONS", NL),
  AttInt(12013, "NLEQUALSCOL", NL),
  AttInt(12016, "NLCOEFS", NL),
  AttInt(12026, "NLFORMULAROWS", NL),
  AttInt(12044, "NLSTATUS", NL),
  AttInt(12062, "NLSTATE", NL),
  AttDbl(12179, "NLOBJVAL", NL),
  AttPtr(12601, "NLPROBLEM", NL),

  // ---- the inner local solver of the nonlinear component ---------------------
  CtlInt(12700, "NLINNERMAXITER",    3000,    0,    kI32Max,  nullptr, IN),
  CtlDbl(12701, "NLINNERFEASTOL",    1e-8,    1e-14, 1e-1,    nullptr, IN),
  CtlDbl(12702, "NLINNEROPTTOL",     1e-8,    1e-14, 1e-1,    nullptr, IN),
  // 0 automatic, 1 interior point, 2 active set
  CtlInt(12703, "NLINNERALGORITHM",  0,       0,    2,        nullptr, IN),
};

const ObjCtrlDef kObjTable[] = {
  {20001, "PRIORITY", CaType::Int, 0.0,  -1e9,  1e9},
  {20002, "WEIGHT",   CaType::Dbl, 1.0,  -kInf, kInf},
  {20003, "ABSTOL",   CaType::Dbl, 1e-6, 0.0,   kInf},
  {20004, "RELTOL",   CaType::Dbl, 1e-6, 0.0,   kInf},
  {20005, "RHS",      CaType::Dbl, 0.0,  -kInf, kInf},
};
// clang-format on

std::string upper(std::string_view s) {
  std::string u(s);
  for (char &c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

struct Index {
  std::vector<CaDef> table;
  std::unordered_map<int, size_t> byId;
  std::unordered_map<std::string, size_t> byName[3];
  std::vector<ZRNXcaentry> solver, solverById, nonlinear, inner;

  Index() : table(std::begin(kTable), std::end(kTable)) {
    for (size_t i = 0; i < table.size(); ++i) {
      const CaDef &d = table[i];
      byId.emplace(d.id, i);
      byName[static_cast<int>(d.list)].emplace(d.name, i);
    }
    nonlinear.push_back({"Nonlinear component controls and attributes", 0, 0});
    inner.push_back({"Inner local solver controls", 0, 0});
    for (const CaDef &d : table) {
      switch (d.list) {
        case CaList::Solver: solver.push_back({d.name, d.id, caSolverFlags(d)}); break;
        case CaList::Nonlinear: nonlinear.push_back({d.name, d.id, caNonlinearFlags(d)}); break;
        case CaList::Inner: inner.push_back({d.name, d.id, caNonlinearFlags(d)}); break;
      }
    }
    solverById = solver;
    std::sort(solverById.begin(), solverById.end(),
              [](const ZRNXcaentry &a, const ZRNXcaentry &b) { return a.id < b.id; });
    solver.push_back({"", 0, 0});
    solverById.push_back({"", 0, 0});
    nonlinear.push_back({"", 0, 0});
    inner.push_back({"", 0, 0});
  }
};

const Index &index() {
  static const Index idx;  // built once; the initialisation is thread-safe
  return idx;
}

}  // namespace

const std::vector<CaDef> &caTable() { return index().table; }

const CaDef *findCa(int id) {
  const Index &ix = index();
  auto it = ix.byId.find(id);
  return it == ix.byId.end() ? nullptr : &ix.table[it->second];
}

const CaDef *findCaByName(std::string_view name, CaList list) {
  const Index &ix = index();
  const auto &m = ix.byName[static_cast<int>(list)];
  auto it = m.find(upper(name));
  return it == m.end() ? nullptr : &ix.table[it->second];
}

size_t caIndex(const CaDef *def) { return static_cast<size_t>(def - index().table.data()); }

int caSolverFlags(const CaDef &d) {
  int f = 0;
  switch (d.type) {
    case CaType::Int:
    case CaType::Int64: f = ZRNX_CAFLAG_INT; break;
    case CaType::Dbl: f = ZRNX_CAFLAG_DBL; break;
    case CaType::Str: f = ZRNX_CAFLAG_STR; break;
    case CaType::Ptr: f = 0; break;
  }
  if (d.type == CaType::Int64) f |= ZRNX_CAFLAG_INT64;
  if (d.kind == CaKind::Control) f |= ZRNX_CAFLAG_CONTROL;
  return f;
}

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

const ZRNXcaentry *caListSolver() { return index().solver.data(); }
const ZRNXcaentry *caListSolverById() { return index().solverById.data(); }
const ZRNXcaentry *caListNonlinear() { return index().nonlinear.data(); }
const ZRNXcaentry *caListInner() { return index().inner.data(); }

const ObjCtrlDef *findObjCtrl(int id) {
  for (const ObjCtrlDef &d : kObjTable)
    if (d.id == id) return &d;
  return nullptr;
}

}  // namespace zrnx
