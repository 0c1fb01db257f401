/*
 * Holds a model as read from a file in ParsedModel, whose per-row and per-column vectors grow
 * together through addRow and addCol, and copies it into a ProblemStore with buildStore. dropCols
 * deletes columns and renumbers the references to the columns that remain. Quadratic terms live in
 * maps keyed by an ordered index pair through addSym. The other functions serve writers:
 * checkWritable rejects content a file format cannot hold, namesForWriting checks that names are
 * valid and distinct, and objectiveRowName picks an objective name that no row uses.
 */
#include "io/model.hpp"

#include <cstdlib>

#include "core/error.hpp"
#include "zrnx.h"

namespace zrnx::io {

// Returns the new row's index and gives every per-row vector one slot, so all of them stay the
// same length. emplace keeps an existing entry, so if the name is already taken, rowIndex still
// points at the earlier row.
int ParsedModel::addRow(std::string name, char type) {
  int i = static_cast<int>(rowtype.size());
  rowIndex.emplace(name, i);
  rownames.push_back(std::move(name));
  rowtype.push_back(type);
  rhs.push_back(0.0);
  range.push_back(0.0);
  return i;
}

// A new column is continuous, with bounds [0, ZRNX_INFINITY) and a zero threshold and objective.
int ParsedModel::addCol(std::string name) {
  int j = static_cast<int>(coltype.size());
  colIndex.emplace(name, j);
  colnames.push_back(std::move(name));
  coltype.push_back('C');
  lb.push_back(0.0);
  ub.push_back(ZRNX_INFINITY);
  threshold.push_back(0.0);
  obj.push_back(0.0);
  return j;
}

void ParsedModel::dropCols(const std::vector<char> &drop) {
  // map gives each kept column its new index and each dropped column -1. For example, drop {0,1,0}
  // gives map {0,-1,1}. drop needs one entry per column.
  std::vector<int> map(coltype.size(), -1);
  int next = 0;
  for (size_t j = 0; j < map.size(); ++j)
    if (!drop[j]) map[j] = next++;
  // Compacts in place and keeps the original order. out never passes j, so a move never overwrites
  // an element that has not been read yet.
  auto keep = [&](auto &v) {
    size_t out = 0;
    for (size_t j = 0; j < v.size(); ++j)
      if (map[j] >= 0) {
        if (out != j) v[out] = std::move(v[j]);
        ++out;
      }
    v.resize(out);
  };
  keep(colnames);
  keep(coltype);
  keep(lb);
  keep(ub);
  keep(threshold);
  keep(obj);
  // Positions have shifted, so the name index is rebuilt from scratch.
  colIndex.clear();
  for (size_t j = 0; j < colnames.size(); ++j) colIndex.emplace(colnames[j], static_cast<int>(j));
  auto at = [&](int j) { return map[static_cast<size_t>(j)]; };
  // Entries in dropped columns are erased before renumbering, so every entry left has a valid new
  // column.
  std::erase_if(entries, [&](const Triplet &t) { return at(t.col) < 0; });
  for (Triplet &t : entries) t.col = at(t.col);
  // Terms that touch a dropped column are discarded. The others are re-added through addSym, which
  // keeps each key ordered and merges the values.
  auto remap = [&](QMatrix &q) {
    QMatrix out;
    for (const auto &[key, v] : q)
      if (at(key.first) >= 0 && at(key.second) >= 0) addSym(out, at(key.first), at(key.second), v);
    q.swap(out);
  };
  remap(qobj);
  for (auto &[row, q] : qrows) remap(q);
  // Set members and indicator columns are only renumbered, not filtered.
  for (Set &s : sets)
    for (int &c : s.cols) c = at(c);
  for (Ind &ind : indicators) ind.col = at(ind.col);
}

// Stores the symmetric term (i,j) under (min,max) and adds to any existing value. A sum of exactly
// zero removes the key. For example, addSym(q,3,1,2) followed by addSym(q,1,3,-2) leaves no (1,3)
// key.
void addSym(QMatrix &q, int i, int j, double v) {
  auto key = i <= j ? std::pair{i, j} : std::pair{j, i};
  double &slot = q[key];
  slot += v;
  if (slot == 0.0) q.erase(key);
}

namespace {

// Joins the names, with each one ended by '\0'.
std::string nameBuffer(const std::vector<std::string> &names) {
  std::string buf;
  for (const std::string &n : names) {
    buf += n;
    buf.push_back('\0');
  }
  return buf;
}

// Names cover indices 0 to n-1. An empty list is skipped because that range would be 0 to -1.
void addNames(ProblemStore &s, int kind, const std::vector<std::string> &names) {
  if (names.empty()) return;
  std::string buf = nameBuffer(names);
  s.addNames(kind, buf.data(), 0, static_cast<int>(names.size()) - 1);
}

}  // namespace

// Builds into a fresh store and moves it over store only at the end. uniqueNames carries over and
// version goes up by one.
void buildStore(ProblemStore &store, const ParsedModel &m) {
  ProblemStore s;
  s.uniqueNames = store.uniqueNames;
  int n = static_cast<int>(m.coltype.size());
  int nr = static_cast<int>(m.rowtype.size());
  s.addCols(n, 0, m.obj.data(), nullptr, nullptr, nullptr, m.lb.data(), m.ub.data());

  // Entries row-wise by a counting sort.
  std::vector<int64_t> start(static_cast<size_t>(nr) + 1, 0);
  // Counting sort: start[i+1] first counts row i's entries, then the prefix sum makes start[i] the
  // first slot of row i. For example, entries in rows {1,0,1} with nr=2 count to {0,1,2} and sum
  // to {0,1,3}.
  for (const Triplet &t : m.entries) ++start[static_cast<size_t>(t.row) + 1];
  for (int i = 0; i < nr; ++i) start[static_cast<size_t>(i) + 1] += start[static_cast<size_t>(i)];
  std::vector<int> colind(m.entries.size());
  std::vector<double> val(m.entries.size());
  // fill is a per-row write cursor, so entries within a row keep their input order.
  std::vector<int64_t> fill(start.begin(), start.end() - 1);
  for (const Triplet &t : m.entries) {
    int64_t k = fill[static_cast<size_t>(t.row)]++;
    colind[static_cast<size_t>(k)] = t.col;
    val[static_cast<size_t>(k)] = t.val;
  }
  s.addRows(nr, static_cast<int64_t>(m.entries.size()), m.rowtype.data(), m.rhs.data(), m.range.data(),
            start.data(), colind.data(), val.data());

  std::vector<int> idx;
  std::vector<char> types;
  // Only columns that are not continuous are sent to chgColType.
  for (int j = 0; j < n; ++j)
    if (m.coltype[static_cast<size_t>(j)] != 'C') {
      idx.push_back(j);
      types.push_back(m.coltype[static_cast<size_t>(j)]);
    }
  s.chgColType(static_cast<int>(idx.size()), idx.data(), types.data());
  // Types may have reset bounds (binaries): set them all as read.
  std::vector<int> all(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) all[static_cast<size_t>(j)] = j;
  std::vector<char> lower(static_cast<size_t>(n), 'L'), upperb(static_cast<size_t>(n), 'U');
  s.chgBounds(n, all.data(), lower.data(), m.lb.data());
  s.chgBounds(n, all.data(), upperb.data(), m.ub.data());
  std::vector<int> tcols;
  std::vector<double> tvals;
  for (int j : idx) {
    char t = m.coltype[static_cast<size_t>(j)];
    // Thresholds are passed only for the column types S, R and P.
    if (t == 'S' || t == 'R' || t == 'P') {
      tcols.push_back(j);
      tvals.push_back(m.threshold[static_cast<size_t>(j)]);
    }
  }
  s.chgThreshold(static_cast<int>(tcols.size()), tcols.data(), tvals.data());

  // The constant is passed at index -1 with its sign flipped, and is skipped when it is zero.
  if (m.objconst != 0.0) {
    int c = -1;
    double v = -m.objconst;
    s.chgObj(0, 1, &c, &v);
  }
  s.chgSense(m.sense);

  std::vector<int> q1, q2;
  std::vector<double> qv;
  // Keys come from addSym, so in each pair the first index is at most the second.
  for (const auto &[key, v] : m.qobj) {
    q1.push_back(key.first);
    q2.push_back(key.second);
    qv.push_back(v);
  }
  s.chgQObj(static_cast<int64_t>(qv.size()), q1.data(), q2.data(), qv.data());
  // The buffers are cleared for each quadratic row and reused.
  for (const auto &[row, q] : m.qrows) {
    q1.clear();
    q2.clear();
    qv.clear();
    for (const auto &[key, v] : q) {
      q1.push_back(key.first);
      q2.push_back(key.second);
      qv.push_back(v);
    }
    s.addQRow(row, static_cast<int64_t>(qv.size()), q1.data(), q2.data(), qv.data());
  }

  if (!m.sets.empty()) {
    std::vector<char> st;
    std::vector<int64_t> sstart;
    std::vector<int> scols;
    std::vector<double> sw;
    std::vector<std::string> snames;
    // Flattens the sets into arrays where sstart holds each set's offset into scols and sw. For
    // example, sets of 2 and 3 columns give sstart {0,2}.
    for (const auto &set : m.sets) {
      st.push_back(set.type);
      sstart.push_back(static_cast<int64_t>(scols.size()));
      scols.insert(scols.end(), set.cols.begin(), set.cols.end());
      sw.insert(sw.end(), set.weights.begin(), set.weights.end());
      snames.push_back(set.name);
    }
    s.addSets(static_cast<int>(st.size()), static_cast<int64_t>(scols.size()), st.data(), sstart.data(),
              scols.data(), sw.data());
    addNames(s, kNamesSet, snames);
  }
  if (!m.indicators.empty()) {
    std::vector<int> r, c, k;
    for (const auto &ind : m.indicators) {
      r.push_back(ind.row);
      c.push_back(ind.col);
      k.push_back(ind.comp);
    }
    s.setIndicators(static_cast<int>(r.size()), r.data(), c.data(), k.data());
  }

  // Names are added last, after every row, column and set exists.
  addNames(s, kNamesRow, m.rownames);
  addNames(s, kNamesCol, m.colnames);
  if (!m.objname.empty()) addNames(s, kNamesObj, {m.objname});
  s.setProbName(m.probname.c_str());
  s.version = store.version + 1;
  store = std::move(s);
}

// Checks run in order, and the first one that does not hold calls fail with kErrUnsupported,
// naming the format.
void checkWritable(const ProblemStore &s, const char *format) {
  if (s.objectives.size() > 1)
    fail(kErrUnsupported, "The problem has %d objectives: %s files hold only one; save the problem instead",
         static_cast<int>(s.objectives.size()), format);
  if (!s.gencons.empty())
    fail(kErrUnsupported, "The problem has general constraints, which %s files cannot hold; save the problem instead",
         format);
  if (!s.pwls.empty())
    fail(kErrUnsupported,
         "The problem has piecewise-linear constraints, which %s files cannot hold; save the problem instead", format);
  for (int j = 0; j < s.ncols(); ++j)
    if (s.coltype[static_cast<size_t>(j)] == 'P')
      fail(kErrUnsupported,
           "Column '%s' is partially integer, which %s files cannot hold; save the problem instead",
           s.names(kNamesCol).get(j).c_str(), format);
}

// The first pass copies each name and, when valid is not null, checks it. The second pass finds
// duplicates and reports both indices. seen holds views into out, which is never resized after it
// is built.
std::vector<std::string> namesForWriting(const ProblemStore &s, int kind, const char *what,
                                         bool (*valid)(std::string_view)) {
  const NameTable &t = s.names(kind);
  int n = s.count(kind);
  std::vector<std::string> out(static_cast<size_t>(n));
  std::unordered_map<std::string_view, int> seen;
  for (int i = 0; i < n; ++i) {
    out[static_cast<size_t>(i)] = t.get(i);
    const std::string &nm = out[static_cast<size_t>(i)];
    if (valid && !valid(nm))
      fail(kErrGeneric, "The name '%s' of %s %d cannot be written in this file format", nm.c_str(), what, i);
  }
  for (int i = 0; i < n; ++i) {
    auto [it, fresh] = seen.emplace(out[static_cast<size_t>(i)], i);
    if (!fresh)
      fail(kErrGeneric, "The %ss %d and %d are both named '%s': a file needs distinct names", what, it->second, i,
           out[static_cast<size_t>(i)].c_str());
  }
  return out;
}

// Starts from the objective's name and appends _1, _2 and so on until no row has the name. For
// example, base "obj" with rows "obj" and "obj_1" gives "obj_2".
std::string objectiveRowName(const ProblemStore &s, const std::vector<std::string> &rownames) {
  std::string base = s.names(kNamesObj).get(0);
  std::unordered_map<std::string_view, int> used;
  for (const std::string &r : rownames) used.emplace(r, 0);
  std::string name = base;
  for (int k = 1; used.count(name); ++k) name = base + "_" + std::to_string(k);
  return name;
}

}  // namespace zrnx::io
