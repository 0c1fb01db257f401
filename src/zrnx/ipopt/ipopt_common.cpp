/*
 * Owns one Ipopt problem handle and sets its options, gives a short message text for each Ipopt
 * return code, and formats one line of the iteration log. The handle is built from what
 * CreateIpoptProblem returned and frees that problem when destroyed. Each option setter checks
 * Ipopt's answer and names the refused key.
 */
#include "ipopt/ipopt_common.hpp"

#include <cstdio>

#include "core/error.hpp"

namespace zrnx {

// A null handle throws here, so the destructor, which frees without checking, never sees one.
IpoptHandle::IpoptHandle(IpoptProblem h) : h_(h) {
  if (!h_) throw Error(kErrMemory, "Could not create an interior-point problem");
}

IpoptHandle::~IpoptHandle() { FreeIpoptProblem(h_); }

namespace {
void check(Bool ok, const char *key) {
  if (!ok) fail(kErrInternal, "Internal error: the interior-point engine refused its option '%s'", key);
}
}  // namespace

// The const_cast is needed because Ipopt's C interface takes non-const char pointers for keys and
// values.
void IpoptHandle::num(const char *key, double v) { check(AddIpoptNumOption(h_, const_cast<char *>(key), v), key); }

void IpoptHandle::integer(const char *key, int v) { check(AddIpoptIntOption(h_, const_cast<char *>(key), v), key); }

void IpoptHandle::str(const char *key, const char *v) {
  check(AddIpoptStrOption(h_, const_cast<char *>(key), const_cast<char *>(v)), key);
}

// An empty option_file_name keeps Ipopt from reading an options file, which could turn output back
// on.
void IpoptHandle::quiet() {
  str("option_file_name", "");
  str("sb", "yes");
  integer("print_level", 0);
}

const char *ipoptStatusText(int st) {
  switch (st) {
    case Solve_Succeeded: return "converged";
    case Solved_To_Acceptable_Level: return "solved only to its acceptable level";
    case Infeasible_Problem_Detected: return "converged to a point of least infeasibility";
    case Search_Direction_Becomes_Too_Small: return "search direction too small";
    case Diverging_Iterates: return "diverging iterates";
    case User_Requested_Stop: return "stopped";
    case Feasible_Point_Found: return "feasible point found";
    case Maximum_Iterations_Exceeded: return "iteration limit";
    case Restoration_Failed: return "restoration failed";
    case Error_In_Step_Computation: return "error in step computation";
    case Maximum_CpuTime_Exceeded: return "time limit";
    case Not_Enough_Degrees_Of_Freedom: return "more equality rows than free columns";
    case Invalid_Problem_Definition: return "invalid problem definition";
    case Invalid_Option: return "invalid option";
    case Invalid_Number_Detected: return "invalid number detected";
    case Insufficient_Memory: return "out of memory";
    // Any code not listed above, including future ones, reads as "internal error".
    default: return "internal error";
  }
}

std::string ipoptIterationLine(int mode, int iter, double obj, double infPr, double infDu, double mu) {
  char line[160];
  // For example, mode 1 and iter 12 give "   12r" followed by the objective in 16-wide scientific
  // notation.
  std::snprintf(line, sizeof line, "%5d%s %16.8e  pinf %9.2e  dinf %9.2e  mu %8.1e", iter, mode ? "r" : " ", obj,
                infPr, infDu, mu);
  return line;
}

}  // namespace zrnx
