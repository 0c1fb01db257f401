// The table of controls and attributes: one entry per control or attribute of
// the library and its nonlinear component.  Everything the enumeration calls
// (ZRNXgetcalist_c, ZRNLgetcalist, ...) hand out is generated from it, and
// every problem keeps one value slot per entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "zrnx.h"

namespace zrnx {

enum class CaType : unsigned char { Int, Int64, Dbl, Str, Ptr };
enum class CaKind : unsigned char { Control, Attrib };
// Which enumeration list an entry belongs to: the solver library's, the
// nonlinear component's, or the list of its inner local solver.
enum class CaList : unsigned char { Solver, Nonlinear, Inner };

struct CaDef {
  int id;
  const char *name;  // upper case, letters, digits and '_'
  CaType type;
  CaKind kind;
  CaList list;
  int64_t idef;      // default of an integer control
  double ddef;       // default of a double control
  const char *sdef;  // default of a string control
  double lo, hi;     // accepted range of a numeric control (inclusive)
  const char *highs; // the HiGHS option a control maps to, or nullptr
  bool hidden;       // not offered to users by name (pointer attributes)
  const char *meaning; // what the value does or tells, one sentence for users
};

// The whole table, in its written order.
const std::vector<CaDef> &caTable();
// Entry by id, or nullptr.
const CaDef *findCa(int id);
// Entry by name in any case within one list, or nullptr.
const CaDef *findCaByName(std::string_view name, CaList list);
// Position of an entry in caTable() (value slots are indexed by it).
size_t caIndex(const CaDef *def);

// Flag word of an entry as the enumeration calls give it.
int caSolverFlags(const CaDef &def);
int caNonlinearFlags(const CaDef &def);

// Generated lists (built once, never freed; safe from any thread).
const ZRNXcaentry *caListSolver();       // table order, ends at id 0
const ZRNXcaentry *caListSolverById();   // sorted by id, ends at id 0
const ZRNXcaentry *caListNonlinear();    // header entry first, ends at ""
const ZRNXcaentry *caListInner();        // header entry first, ends at ""

// Per-objective controls (ZRNXgetobjintcontrol and friends).
struct ObjCtrlDef {
  int id;
  const char *name;
  CaType type;  // Int or Dbl
  double def;
  double lo, hi;
  const char *meaning;  // for users, as in the main table
};
const ObjCtrlDef *findObjCtrl(int id);

// Fixed ids that code elsewhere in the library refers to.
namespace ca {
// integer attributes
constexpr int kRows = 1001, kSets = 1004, kMipEntities = 1005, kLpStatus = 1010,
              kMipStatus = 1011, kCols = 1018, kSpareRows = 1019, kNameLength = 1028,
              kObjQElems = 1030, kOriginalMipEntities = 1032, kSolStatus = 1053,
              kOriginalRows = 1124, kProbNameBytes = 1158, kOriginalSets = 1194,
              kOriginalCols = 1214, kGenCons = 1325, kPwlCons = 1327, kSolveStatus = 1394,
              kObjectives = 1397, kSolvedObjectives = 1399;
constexpr int kElems = 1002, kIndicators = 1006, kQRows = 1007, kSetMembers = 1009,
              kSimplexIters = 1012, kBarrierIters = 1013, kNodes = 1014, kActiveNodes = 1015,
              kMipSolutions = 1016, kStopReason = 1017, kIntegerCols = 1022,
              kBinaryCols = 1023, kSemiContCols = 1024, kQRowElems = 1008;
// double attributes
constexpr int kLpObjVal = 2001, kBestBound = 2002, kMipObjVal = 2003, kMipRelGapAttr = 2004,
              kSolveTime = 2005, kObjConstant = 2006, kMaxPrimalInfeas = 2007, kObjSense = 2008,
              kMaxDualInfeas = 2009, kObjVal = 2010;
// string attributes
constexpr int kProbName = 3001, kVersion = 3002;
// controls
constexpr int kTimeLimit = 8001, kMipRelGap = 8002, kMipAbsGap = 8003, kThreads = 8004,
              kPresolve = 8005, kLpAlgorithm = 8006, kPrimalFeasTol = 8007,
              kDualFeasTol = 8008, kIntFeasTol = 8009, kRandomSeed = 8010, kOutput = 8011,
              kMaxNodes = 8012, kIterLimit = 8013, kBarIterLimit = 8014, kMipSolLimit = 8015,
              kCutoff = 8016, kScaling = 8019, kHeuristicEffort = 8021, kCrossover = 8024,
              kUniqueNames = 8035, kFileRhsSet = 8100, kFileBoundSet = 8101,
              kFileRangeSet = 8102, kTunerMaxTime = 8110, kTunerResultFile = 8111,
              kMipDetectSymmetry = 8030;
// objective controls
constexpr int kObjPriority = 20001, kObjWeight = 20002, kObjAbsTol = 20003,
              kObjRelTol = 20004, kObjConstantCtrl = 20005;
// the method for continuous quadratic models (highs/qproute.cpp)
constexpr int kQpAlgorithm = 8040;
// the own branch-and-bound
constexpr int kTreeSearch = 8900, kGapNotifyRel = 8901, kGapNotifyAbs = 8902, kGapNotifyObj = 8903,
              kGapNotifyBound = 8904, kCurrentNode = 1040, kNodeDepth = 1041;
// nonlinear component
constexpr int kNlRows = 11999, kNlCols = 12000, kNlEqualsCol = 12013, kNlCoefs = 12016,
              kNlFormulaRows = 12026, kNlStatus = 12044, kNlState = 12062,
              kNlObjVal = 12179, kNlProb = 12601;
constexpr int kNlObjSense = 12146, kNlConsoleLog = 12415, kNlPostsolve = 12420,
              kNlIterLimit = 12100, kNlFeasTol = 12101, kNlOptTol = 12102,
              kNlTimeLimit = 12103;
constexpr int kNlIterations = 12001, kNlSolver = 12200;
constexpr int kNlKktPrimal = 12180, kNlKktStationarity = 12181, kNlKktComplementarity = 12182,
              kNlKktMet = 12183, kNlValidSumInf = 12184, kNlValidScaledInf = 12185;
constexpr int kNlInnerMaxIter = 12700, kNlInnerFeasTol = 12701, kNlInnerOptTol = 12702,
              kNlInnerAlgorithm = 12703;
// successive linear programming (nl/slp.cpp)
constexpr int kSlpStepBound = 12250, kSlpMinStepBound = 12251, kSlpStepGrow = 12252, kSlpStepShrink = 12253,
              kSlpAcceptRatio = 12254, kSlpPenalty = 12255, kSlpPenaltyGrow = 12256, kSlpMaxPenalty = 12257,
              kSlpXTolAbs = 12258, kSlpXTolRel = 12259, kSlpObjTolAbs = 12260, kSlpObjTolRel = 12261,
              kSlpCascade = 12262, kSlpCascadeLimit = 12263;
}  // namespace ca

}  // namespace zrnx
