// What a problem-file reader collects before it replaces a problem's model:
// plain lists keyed by position, with the names of every object.  Building
// the store from it goes through the store's own checked calls, so a file
// can never put the store into a state that the C API could not.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/store.hpp"

namespace zrnx::io {

struct Triplet {
  int row, col;
  double val;
};

struct ParsedModel {
  std::string probname;
  int sense = 1;
  std::string objname;
  double objconst = 0.0;

  std::vector<std::string> rownames;
  std::vector<char> rowtype;
  std::vector<double> rhs, range;

  std::vector<std::string> colnames;
  std::vector<char> coltype;
  std::vector<double> lb, ub, threshold, obj;

  std::vector<Triplet> entries;  // linear coefficients, any order, repeats summed
  QMatrix qobj;                  // as in the store: c'x + 1/2 x'Qx
  std::map<int, QMatrix> qrows;  // as in the store: x'Qx

  struct Set {
    std::string name;
    char type;
    std::vector<int> cols;
    std::vector<double> weights;
  };
  std::vector<Set> sets;
  struct Ind {
    int row, col, comp;
  };
  std::vector<Ind> indicators;

  // Name lookups (filled by the readers as they go).
  std::unordered_map<std::string, int> rowIndex, colIndex;

  int addRow(std::string name, char type);
  int addCol(std::string name);
  // Removes the columns with drop[j] set, with their entries, and renumbers
  // the others everywhere.
  void dropCols(const std::vector<char> &drop);
};

// Adds v to the symmetric entry (i, j) of an upper-triangle matrix.
void addSym(QMatrix &q, int i, int j, double v);

// Replaces the store's model by the parsed one; the store is left as it was
// when building fails.
void buildStore(ProblemStore &store, const ParsedModel &m);

// Throws when the store holds what the problem-file formats cannot express
// (`format` names the format in the message).
void checkWritable(const ProblemStore &s, const char *format);

// The names of all objects of a kind as a file shows them (stored or
// default); throws when one fails `valid` (when given) or two are equal.
std::vector<std::string> namesForWriting(const ProblemStore &s, int kind, const char *what,
                                         bool (*valid)(std::string_view));

// A name for the objective row that none of the rows uses.
std::string objectiveRowName(const ProblemStore &s, const std::vector<std::string> &rownames);

}  // namespace zrnx::io
