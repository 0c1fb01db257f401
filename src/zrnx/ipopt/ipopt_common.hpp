// What the two Ipopt adapters share: the owner of an Ipopt problem with its
// options, the text of Ipopt's return codes and the line of the iteration
// log.  The convex quadratic adapter (engine_ipopt.cpp) and the nonlinear one
// (nlp_ipopt.cpp) are, with this file, the only places that know Ipopt.
#pragma once

#include <string>

#include "IpStdCInterface.h"

namespace zrnx {

// Owns one Ipopt problem.
class IpoptHandle {
 public:
  // Takes the result of CreateIpoptProblem; throws Error when it is null.
  explicit IpoptHandle(IpoptProblem h);
  IpoptHandle(const IpoptHandle &) = delete;
  IpoptHandle &operator=(const IpoptHandle &) = delete;
  ~IpoptHandle();
  IpoptProblem get() const { return h_; }

  // Each throws Error when Ipopt refuses the option.
  void num(const char *key, double v);
  void integer(const char *key, int v);
  void str(const char *key, const char *v);
  // Nothing reaches stdout: no banner, no output, and no options file from
  // the working directory (one could turn output on).
  void quiet();

 private:
  IpoptProblem h_;
};

// Short text of an Ipopt return code, for messages.
const char *ipoptStatusText(int status);

// One line of the iteration log: iteration ("r" in the restoration phase),
// objective, primal and dual infeasibility, barrier parameter.
std::string ipoptIterationLine(int mode, int iter, double obj, double infPr, double infDu, double mu);

}  // namespace zrnx
