// The term maps: linear and quadratic parts keyed by variables, with their
// ordering, cancellation and reference rules checked on real Python objects.
#include <Python.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/termmaps.h"

namespace {

// Owns one reference for the length of a test.
struct Ref {
  PyObject *p = nullptr;
  explicit Ref(PyObject *o) : p(o) {}
  ~Ref() { Py_XDECREF(p); }
  Ref(const Ref &) = delete;
  Ref &operator=(const Ref &) = delete;
};

// Objects with the variable layout: a small heap type whose instances are a
// bare var_s, so that the maps read serials exactly as they do in the module.
class TermMaps : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static PyType_Slot slots[] = {{0, nullptr}};
    static PyType_Spec spec = {"maptest.var", sizeof(var_s), 0, Py_TPFLAGS_DEFAULT, slots};
    type_ = PyType_FromSpec(&spec);
    ASSERT_NE(type_, nullptr);
  }
  static void TearDownTestSuite() { Py_CLEAR(type_); }

  // A new variable with the given serial; extra goes into the bits above it.
  static PyObject *make_var(uint64_t serial, uint64_t extra = 0) {
    PyObject *o = PyType_GenericAlloc(reinterpret_cast<PyTypeObject *>(type_), 0);
    reinterpret_cast<var_s *>(o)->word = (serial & VAR_SERIAL_MASK) | (extra << 52);
    return o;
  }

  static inline PyObject *type_ = nullptr;
};

std::vector<std::pair<PyObject *, double>> walk(const linmap *m) {
  std::vector<std::pair<PyObject *, double>> out;
  linmap_cursor *cur = nullptr;
  PyObject *v;
  double a;
  while (linmap_next(m, &v, &a, &cur) == 1) out.emplace_back(v, a);
  EXPECT_EQ(cur, nullptr);
  return out;
}

// ------------------------------------------------------------------ linmap

TEST_F(TermMaps, LinMapSequences) {
  struct Step {
    char op;  // 'a' add, 's' set, 'd' del
    double a;
  };
  struct Case {
    const char *name;
    std::vector<Step> steps;
    bool present;
    double coef;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"add then cancel", {{'a', 2}, {'a', -2}}, false, 0},
      {"set zero on absent", {{'s', 0}}, false, 0},
      {"add zero", {{'a', 0}}, false, 0},
      {"add negative zero", {{'a', -0.0}}, false, 0},
      {"set then set zero", {{'s', 3}, {'s', 0}}, false, 0},
      {"set overwrites", {{'s', 3}, {'s', 5}}, true, 5},
      {"adds accumulate", {{'a', 1.5}, {'a', 2}}, true, 3.5},
      {"set after add", {{'a', 1}, {'s', -4}}, true, -4},
      {"del releases", {{'a', 1}, {'d', 0}}, false, 0},
      // Zero is tested exactly: the rounding remainder 2^-54 stays.
      {"no tolerance", {{'a', 0.1}, {'a', 0.1}, {'a', 0.1}, {'a', -0.3}}, true, std::ldexp(1.0, -54)},
      {"NaN is stored", {{'a', nan}}, true, nan},
      {"NaN absorbs", {{'a', nan}, {'a', 1}}, true, nan},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Ref x(make_var(10));
    const Py_ssize_t base = Py_REFCNT(x.p);
    linmap *m = linmap_new();
    ASSERT_NE(m, nullptr);
    for (const Step &s : c.steps) {
      int rc = s.op == 'a' ? linmap_add(m, x.p, s.a) : s.op == 's' ? linmap_set(m, x.p, s.a) : linmap_del(m, x.p);
      ASSERT_EQ(rc, 0);
    }
    EXPECT_EQ(linmap_size(m), c.present ? 1u : 0u);
    EXPECT_EQ(linmap_has(m, x.p), c.present ? 1 : 0);
    EXPECT_EQ(Py_REFCNT(x.p), base + (c.present ? 1 : 0));
    double a = 0;
    EXPECT_EQ(linmap_get(m, x.p, &a), c.present ? 0 : -1);
    if (c.present) {
      if (std::isnan(c.coef)) {
        EXPECT_TRUE(std::isnan(a));
      } else {
        EXPECT_EQ(a, c.coef);
      }
    }
    linmap_free(&m);
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(Py_REFCNT(x.p), base);
  }
}

TEST_F(TermMaps, LinMapOrderIsBySerial) {
  // Created in the order z, x, y, so their serials ascend in that order; w has
  // the smallest serial under set bits above the serial field.
  Ref w(make_var(1, 0xABC)), z(make_var(2)), x(make_var(3)), y(make_var(4));
  linmap *m = linmap_new();
  ASSERT_NE(m, nullptr);
  for (auto [v, a] : {std::pair{y.p, 4.0}, {x.p, 3.0}, {z.p, 2.0}, {w.p, 1.0}}) ASSERT_EQ(linmap_add(m, v, a), 0);
  using W = std::vector<std::pair<PyObject *, double>>;
  EXPECT_EQ(walk(m), (W{{w.p, 1}, {z.p, 2}, {x.p, 3}, {y.p, 4}}));

  // Another object with x's serial is the same key: it updates x's entry and
  // takes no reference of its own.
  Ref x2(make_var(3, 1));
  const Py_ssize_t r2 = Py_REFCNT(x2.p);
  EXPECT_EQ(linmap_has(m, x2.p), 1);
  ASSERT_EQ(linmap_add(m, x2.p, 1), 0);
  EXPECT_EQ(Py_REFCNT(x2.p), r2);
  EXPECT_EQ(walk(m)[2], std::make_pair(x.p, 4.0));

  // Leaving a walk early.
  linmap_cursor *cur = nullptr;
  PyObject *v;
  double a;
  ASSERT_EQ(linmap_next(m, &v, &a, &cur), 1);
  ASSERT_EQ(linmap_next(m, &v, &a, &cur), 1);
  EXPECT_EQ(v, z.p);
  linmap_iter_free(&cur);
  EXPECT_EQ(cur, nullptr);

  EXPECT_EQ(linmap_del(m, x.p), 0);
  EXPECT_EQ(linmap_del(m, x.p), -1);
  EXPECT_EQ(linmap_size(m), 3u);
  linmap_free(&m);
}

TEST_F(TermMaps, LinMapCopyOwnsItsReferences) {
  Ref x(make_var(1)), y(make_var(2));
  const Py_ssize_t rx = Py_REFCNT(x.p), ry = Py_REFCNT(y.p);
  linmap *m = linmap_new(), *c = nullptr;
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(linmap_add(m, x.p, 1), 0);
  ASSERT_EQ(linmap_add(m, y.p, -2), 0);
  ASSERT_EQ(linmap_copy(&c, m), 0);
  EXPECT_EQ(Py_REFCNT(x.p), rx + 2);
  linmap_free(&m);
  EXPECT_EQ(Py_REFCNT(x.p), rx + 1);
  using W = std::vector<std::pair<PyObject *, double>>;
  EXPECT_EQ(walk(c), (W{{x.p, 1}, {y.p, -2}}));
  linmap_free(&c);
  linmap_free(&c);
  EXPECT_EQ(Py_REFCNT(x.p), rx);
  EXPECT_EQ(Py_REFCNT(y.p), ry);
}

TEST_F(TermMaps, LinMapKeepsItsVariablesAlive) {
  // The map's reference alone keeps a variable alive; freeing the map frees it.
  linmap *m = linmap_new();
  ASSERT_NE(m, nullptr);
  PyObject *v = make_var(5);
  ASSERT_EQ(linmap_add(m, v, 1), 0);
  Py_DECREF(v);
  PyObject *got = nullptr;
  linmap_cursor *cur = nullptr;
  ASSERT_EQ(linmap_next(m, &got, nullptr, &cur), 1);
  EXPECT_EQ(var_serial(got), 5u);
  linmap_iter_free(&cur);
  linmap_free(&m);  // releases the last reference: valgrind sees no leak
}

TEST_F(TermMaps, LinMapLargeInAnyOrderMatchesOrderedReference) {
  // Large maps fed in ascending, descending and scattered order (the last
  // two past the size where the map stops moving entries around), with
  // cancellations, sets and deletions interleaved, against an ordered map
  // of serials; walks, copies and lookups must agree, and references too.
  constexpr uint64_t N = 2000;
  std::vector<PyObject *> vars;
  for (uint64_t s = 1; s <= N; ++s) vars.push_back(make_var(s));
  struct Case {
    const char *name;
    uint64_t (*order)(uint64_t k);
  };
  const Case cases[] = {
      {"ascending", [](uint64_t k) { return k; }},
      {"descending", [](uint64_t k) { return N - 1 - k; }},
      {"scattered", [](uint64_t k) { return (k * 7919) % N; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    linmap *m = linmap_new();
    ASSERT_NE(m, nullptr);
    std::map<uint64_t, double> ref;
    for (uint64_t k = 0; k < N; ++k) {
      uint64_t i = c.order(k);
      double a = static_cast<double>(i % 5) - 2.0;  // some zeros: not stored
      ASSERT_EQ(linmap_add(m, vars[i], a), 0);
      if (a != 0.0) ref[i] += a;
      if (k % 3 == 0) {
        // Cancel an earlier entry, overwrite another, delete a third.
        uint64_t j = c.order(k / 2);
        double cj = 0;
        if (linmap_get(m, vars[j], &cj) == 0) {
          ASSERT_EQ(linmap_add(m, vars[j], -cj), 0);
          ref.erase(j);
        }
        uint64_t h = c.order(k / 3);
        ASSERT_EQ(linmap_set(m, vars[h], 0.5), 0);
        ref[h] = 0.5;
        uint64_t d = c.order(k / 4);
        EXPECT_EQ(linmap_del(m, vars[d]), ref.erase(d) == 1 ? 0 : -1);
      }
    }
    ASSERT_EQ(linmap_size(m), ref.size());
    std::vector<std::pair<PyObject *, double>> want;
    for (auto [i, a] : ref) want.emplace_back(vars[i], a);
    linmap *copy = nullptr;
    ASSERT_EQ(linmap_copy(&copy, m), 0);
    EXPECT_EQ(walk(m), want);
    EXPECT_EQ(walk(copy), want);
    for (uint64_t i = 0; i < N; ++i) EXPECT_EQ(linmap_has(m, vars[i]), ref.count(i) ? 1 : 0);
    for (uint64_t i = 0; i < N; ++i) EXPECT_EQ(Py_REFCNT(vars[i]), 1 + 2 * static_cast<Py_ssize_t>(ref.count(i)));
    linmap_free(&copy);
    linmap_free(&m);
    for (uint64_t i = 0; i < N; ++i) EXPECT_EQ(Py_REFCNT(vars[i]), 1);
  }
  for (PyObject *v : vars) Py_DECREF(v);
}

// ----------------------------------------------------------------- quadmap

// All products of a quadmap by the nested walk: (x serial, y serial, coef).
std::vector<std::tuple<uint64_t, uint64_t, double>> products(const quadmap *q) {
  std::vector<std::tuple<uint64_t, uint64_t, double>> out;
  quadmap_cursor *qc = nullptr;
  PyObject *x;
  linmap *inner;
  while (quadmap_next(q, &x, &inner, &qc) == 1)
    for (auto [y, a] : walk(inner)) out.emplace_back(var_serial(x), var_serial(y), a);
  EXPECT_EQ(qc, nullptr);
  return out;
}

TEST_F(TermMaps, QuadMapCancellationReleasesBothLevels) {
  struct Case {
    const char *name;
    std::vector<double> adds;  // to the product (x, y)
    size_t size;
  };
  const Case cases[] = {
      {"cancel", {1, -1}, 0},
      {"zero adds nothing", {0}, 0},
      {"no tolerance", {0.1, 0.1, 0.1, -0.3}, 1},
      {"accumulate", {2, 0.5}, 1},
  };
  for (bool square : {false, true}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.name) + (square ? " (x*x)" : " (x*y)"));
      Ref x(make_var(1)), yo(make_var(2));
      PyObject *y = square ? x.p : yo.p;
      const Py_ssize_t rx = Py_REFCNT(x.p), ry = Py_REFCNT(yo.p);
      quadmap *q = quadmap_new();
      ASSERT_NE(q, nullptr);
      double sum = 0;
      for (double a : c.adds) {
        ASSERT_EQ(quadmap_add(q, x.p, y, a), 0);
        sum += a;
      }
      EXPECT_EQ(quadmap_size(q), c.size);
      // Outer x once, inner y once (x twice for a square).
      const Py_ssize_t held = c.size ? 1 : 0;
      EXPECT_EQ(Py_REFCNT(x.p), rx + held * (square ? 2 : 1));
      EXPECT_EQ(Py_REFCNT(yo.p), ry + (square ? 0 : held));
      linmap *inner = nullptr;
      EXPECT_EQ(quadmap_get(q, x.p, &inner), c.size ? 0 : -1);
      if (c.size) {
        EXPECT_EQ(products(q), (decltype(products(q)){{1, square ? 1 : 2, sum}}));
      }
      quadmap_free(&q);
      EXPECT_EQ(q, nullptr);
      EXPECT_EQ(Py_REFCNT(x.p), rx);
      EXPECT_EQ(Py_REFCNT(yo.p), ry);
    }
  }
}

TEST_F(TermMaps, QuadMapSizeOrderCopyAndFree) {
  Ref x(make_var(1)), y(make_var(2)), z(make_var(3));
  const Py_ssize_t rx = Py_REFCNT(x.p), ry = Py_REFCNT(y.p), rz = Py_REFCNT(z.p);
  quadmap *q = quadmap_new();
  ASSERT_NE(q, nullptr);
  ASSERT_EQ(quadmap_add(q, y.p, y.p, 3), 0);
  ASSERT_EQ(quadmap_add(q, x.p, z.p, 2), 0);
  ASSERT_EQ(quadmap_add(q, x.p, y.p, 1), 0);
  EXPECT_EQ(quadmap_size(q), 3u);
  using P = std::vector<std::tuple<uint64_t, uint64_t, double>>;
  EXPECT_EQ(products(q), (P{{1, 2, 1}, {1, 3, 2}, {2, 2, 3}}));
  // x: outer; y: inner of x, outer, inner of y; z: inner of x.
  EXPECT_EQ(Py_REFCNT(x.p), rx + 1);
  EXPECT_EQ(Py_REFCNT(y.p), ry + 3);
  EXPECT_EQ(Py_REFCNT(z.p), rz + 1);

  quadmap *c = nullptr;
  ASSERT_EQ(quadmap_copy(&c, q), 0);
  EXPECT_EQ(Py_REFCNT(y.p), ry + 6);
  linmap *qi = nullptr, *ci = nullptr;
  ASSERT_EQ(quadmap_get(q, x.p, &qi), 0);
  ASSERT_EQ(quadmap_get(c, x.p, &ci), 0);
  EXPECT_NE(qi, ci);  // deep: new inner maps
  ASSERT_EQ(quadmap_del(c, x.p), 0);
  EXPECT_EQ(quadmap_del(c, x.p), -1);
  EXPECT_EQ(products(c), (P{{2, 2, 3}}));
  EXPECT_EQ(products(q).size(), 3u);

  // Leaving the outer walk early.
  quadmap_cursor *cur = nullptr;
  PyObject *first;
  linmap *inner;
  ASSERT_EQ(quadmap_next(q, &first, &inner, &cur), 1);
  EXPECT_EQ(first, x.p);
  quadmap_iter_free(&cur);
  EXPECT_EQ(cur, nullptr);

  quadmap_free(&c);
  quadmap_free(&q);
  quadmap_free(&q);
  EXPECT_EQ(Py_REFCNT(x.p), rx);
  EXPECT_EQ(Py_REFCNT(y.p), ry);
  EXPECT_EQ(Py_REFCNT(z.p), rz);
}

TEST_F(TermMaps, QuadMapSetHandsInnerMapsOver) {
  Ref x(make_var(1)), y(make_var(2)), z(make_var(3));
  const Py_ssize_t rx = Py_REFCNT(x.p), ry = Py_REFCNT(y.p), rz = Py_REFCNT(z.p);
  quadmap *q = quadmap_new();
  linmap *first = linmap_new(), *second = linmap_new();
  ASSERT_TRUE(q && first && second);
  ASSERT_EQ(linmap_add(first, y.p, 1), 0);
  ASSERT_EQ(linmap_add(second, z.p, 2), 0);

  ASSERT_EQ(quadmap_set(q, x.p, first), 0);  // absent x: one reference taken
  EXPECT_EQ(Py_REFCNT(x.p), rx + 1);
  ASSERT_EQ(quadmap_set(q, x.p, second), 0);  // present: pointer replaced only
  EXPECT_EQ(Py_REFCNT(x.p), rx + 1);
  linmap *got = nullptr;
  ASSERT_EQ(quadmap_get(q, x.p, &got), 0);
  EXPECT_EQ(got, second);
  EXPECT_EQ(quadmap_set(q, x.p, nullptr), -1);

  linmap_free(&first);  // the replaced map is still ours
  EXPECT_EQ(Py_REFCNT(y.p), ry);
  quadmap_free(&q);
  EXPECT_EQ(Py_REFCNT(x.p), rx);
  EXPECT_EQ(Py_REFCNT(z.p), rz);
}

TEST_F(TermMaps, NullHandlesAreRefused) {
  Ref x(make_var(1));
  linmap *lm = nullptr;
  quadmap *qm = nullptr;
  EXPECT_EQ(linmap_add(nullptr, x.p, 1), -1);
  EXPECT_EQ(linmap_set(nullptr, x.p, 1), -1);
  EXPECT_EQ(linmap_get(nullptr, x.p, nullptr), -1);
  EXPECT_EQ(linmap_size(nullptr), 0u);
  EXPECT_EQ(linmap_copy(&lm, nullptr), -1);
  EXPECT_EQ(lm, nullptr);
  EXPECT_EQ(quadmap_add(nullptr, x.p, x.p, 1), -1);
  EXPECT_EQ(quadmap_copy(&qm, nullptr), -1);
  linmap_cursor *cur = nullptr;
  EXPECT_EQ(linmap_next(nullptr, nullptr, nullptr, &cur), 0);
  EXPECT_EQ(cur, nullptr);
  linmap_free(&lm);
  quadmap_free(&qm);
}

}  // namespace
