// The nonlinear problem file: a whole problem with its nonlinear part, as
// text that reads back exactly (numbers are written with 17 significant
// digits).
//
// One record per line, fields separated by blanks; '#' starts a comment line;
// blank lines are skipped.  Sections come in this order, each opened by its
// keyword and a count of the records that follow:
//
//   ZRNLPROB 1                         format and version
//   NAME <name>                        the problem name
//   SENSE <1|-1>                       minimise / maximise
//   COLUMNS <n>
//   C <name> <type> <lb> <ub> <threshold>
//   ROWS <m>
//   R <name> <type> <rhs> <range> <k> (<col> <coef>){k}
//   OBJECTIVES <n>                     objective 0 first
//   O <name> <constant> <priority> <weight> <abstol> <reltol> <k> (<col> <coef>){k}
//   QOBJ <n>                           c'x + 1/2 x'Qx, upper triangle of Q
//   Q <i> <j> <value>
//   QROWS <n>                          x'Qx of a row, upper triangle of Q
//   QR <row> <i> <j> <value>
//   SETS <n>
//   S <name> <type> <k> (<col> <weight>){k}
//   INDICATORS <n>
//   I <row> <col> <complement>
//   GENCONS <n>
//   G <name> <type> <resultant> <k> <col>{k} <l> <value>{l}
//   PWLS <n>
//   P <name> <col> <resultant> <k> (<x> <y>){k}
//   COEFS <n>                          nonlinear coefficients, parsed tokens
//   F <row> <col> <factor> <k> (<type> <value>){k}
//   VARS <n>                           nonlinear variable records
//   V <col> <detrow> <initstepbound> <stepbound> <penalty> <damp> <initial>
//     <value> <tolset> <history> <converged> <vartype> <delta> <penaltydelta>
//     <updaterow> <oldvalue>           (one line)
//   ROWSTATUS <n>
//   RS <row> <status>
//   END
//
// Names: "=" for an object without a name of its own; otherwise the name
// with '%', '=', blanks, control characters and bytes above 126 written as
// %XX (two hex digits).  Indices are 0-based.
#pragma once

#include <string>

#include "core/store.hpp"
#include "nl/nlstore.hpp"

namespace zrnx::nl {

void writeNlFile(const ProblemStore &s, const NlData &d, const std::string &path);

// Reads a file into `s` (a fresh store) and `d`; every part goes through the
// store's checked calls and the formula checks.  Throws
// "<file>:<line>: <what is wrong>".
void readNlFile(const std::string &path, ProblemStore &s, NlData &d, int nuserfuncs);

}  // namespace zrnx::nl
