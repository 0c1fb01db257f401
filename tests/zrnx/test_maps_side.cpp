// The side containers: bound, name, row/column, index-set and user-function
// maps.
#include <Python.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "model/sidemaps.h"

namespace {

// Owns one reference for the length of a test.
struct Ref {
  // May be null; Py_XDECREF accepts null, so a failed creation does not crash at the end of the
  // test.
  PyObject *p;
  explicit Ref(PyObject *o) : p(o) {}
  ~Ref() { Py_XDECREF(p); }
  // Copying is deleted so that the one reference is released exactly once.
  Ref(const Ref &) = delete;
  Ref &operator=(const Ref &) = delete;
};

// ---------------------------------------------------------------- boundmap

TEST(BoundMap, SetOverwritesDelIgnoresAbsentKeys) {
  // Setting an existing key overwrites its value, deleting an absent key still returns 0, and
  // getting an absent key returns NaN.
  boundmap *m = boundmap_new();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(boundmap_set(m, 7, 1.5), 0);
  EXPECT_EQ(boundmap_set(m, 7, -2.5), 0);
  EXPECT_EQ(boundmap_size(m), 1u);
  EXPECT_EQ(boundmap_get(m, 7), -2.5);

  EXPECT_EQ(boundmap_del(m, 8), 0);
  EXPECT_EQ(boundmap_size(m), 1u);
  EXPECT_EQ(boundmap_has(m, 7), 1);

  EXPECT_EQ(boundmap_del(m, 7), 0);
  EXPECT_EQ(boundmap_has(m, 7), 0);
  EXPECT_EQ(boundmap_size(m), 0u);
  EXPECT_TRUE(std::isnan(boundmap_get(m, 7)));  // absent: NaN, not a crash

  // Free takes the address of the handle and nulls it, so a second free sees a null handle.
  boundmap_free(&m);
  EXPECT_EQ(m, nullptr);
  boundmap_free(&m);  // a null handle is accepted
}

TEST(BoundMap, ManyKeysThroughGrowth) {
  boundmap *m = boundmap_new();
  ASSERT_NE(m, nullptr);
  // Keys at both ends of the unsigned range and in between; k % 1000 keeps every stored value
  // exact.
  const uint64_t extremes[] = {0, 1, (uint64_t{1} << 52) - 1, UINT64_MAX};
  for (uint64_t k : extremes) ASSERT_EQ(boundmap_set(m, k, double(k % 1000)), 0);
  // The keys 2..10001 force the map to grow. Deleting the even ones leaves 5000 odd keys, and none
  // of the extremes fall in that range, so the size is 5004.
  for (uint64_t k = 2; k < 10002; ++k) ASSERT_EQ(boundmap_set(m, k, double(k)), 0);
  for (uint64_t k = 2; k < 10002; k += 2) ASSERT_EQ(boundmap_del(m, k), 0);
  EXPECT_EQ(boundmap_size(m), 4u + 5000u);
  for (uint64_t k = 2; k < 10002; ++k) {
    ASSERT_EQ(boundmap_has(m, k), int(k % 2)) << k;
    if (k % 2) {
      ASSERT_EQ(boundmap_get(m, k), double(k));
    }
  }
  for (uint64_t k : extremes) EXPECT_EQ(boundmap_get(m, k), double(k % 1000));
  boundmap_free(&m);
}

// ----------------------------------------------------------------- namemap

TEST(NameMap, ReferenceRules) {
  namemap *m = namemap_new();
  ASSERT_NE(m, nullptr);
  Ref a(PyUnicode_FromString("alpha")), b(PyUnicode_FromString("beta"));
  // Reference counts taken before any map operation, used as baselines for what follows.
  const Py_ssize_t ra = Py_REFCNT(a.p), rb = Py_REFCNT(b.p);

  // set stores the reference the caller hands over, without taking another.
  Py_INCREF(a.p);
  ASSERT_EQ(namemap_set(m, 3, a.p), 0);
  EXPECT_EQ(Py_REFCNT(a.p), ra + 1);
  // get returns a borrowed reference, so the count does not change.
  EXPECT_EQ(namemap_get(m, 3), a.p);  // borrowed
  EXPECT_EQ(Py_REFCNT(a.p), ra + 1);

  // Renaming: the caller releases the old value and hands over the new one.
  Py_DECREF(a.p);
  Py_INCREF(b.p);
  ASSERT_EQ(namemap_set(m, 3, b.p), 0);
  EXPECT_EQ(namemap_size(m), 1u);
  EXPECT_EQ(namemap_get(m, 3), b.p);

  // del releases the stored reference; an absent key is refused.
  EXPECT_EQ(namemap_del(m, 3), 0);
  EXPECT_EQ(Py_REFCNT(b.p), rb);
  EXPECT_EQ(namemap_has(m, 3), 0);
  EXPECT_EQ(namemap_get(m, 3), nullptr);
  EXPECT_EQ(namemap_del(m, 3), -1);
  EXPECT_EQ(Py_REFCNT(a.p), ra);

  // free leaves the stored objects alone.
  Py_INCREF(a.p);
  ASSERT_EQ(namemap_set(m, 4, a.p), 0);
  namemap_free(&m);
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(Py_REFCNT(a.p), ra + 1);
  Py_DECREF(a.p);
}

// --------------------------------------------------------------- rowcolmap

std::vector<std::pair<uint64_t, int64_t>> walk(const rowcolmap *m) {
  std::vector<std::pair<uint64_t, int64_t>> out;
  rowcolmap_cursor *cur = nullptr;
  uint64_t k;
  int64_t i;
  while (rowcolmap_next(m, &k, &i, &cur) == 1) out.emplace_back(k, i);
  EXPECT_EQ(cur, nullptr);
  return out;
}

// An empty map ends the walk at once, returns 0 and does not write the output key.
TEST(RowColMap, EmptyWalkEndsAtOnce) {
  rowcolmap *m = rowcolmap_new();
  ASSERT_NE(m, nullptr);
  rowcolmap_cursor *cur = nullptr;
  uint64_t k = 99;
  int64_t i = 99;
  EXPECT_EQ(rowcolmap_next(m, &k, &i, &cur), 0);
  EXPECT_EQ(cur, nullptr);
  EXPECT_EQ(k, 99u);
  rowcolmap_free(&m);
}

TEST(RowColMap, OperationsAndUnsignedOrder) {
  rowcolmap *m = rowcolmap_new();
  ASSERT_NE(m, nullptr);
  // Set last but stored after the small keys, which shows that keys are ordered as unsigned.
  const uint64_t high = uint64_t{1} << 63;  // negative if read as signed
  ASSERT_EQ(rowcolmap_set(m, high, 0), 0);
  ASSERT_EQ(rowcolmap_set(m, 5, 1), 0);
  ASSERT_EQ(rowcolmap_set(m, 2, 2), 0);
  ASSERT_EQ(rowcolmap_set(m, 5, 7), 0);  // overwrite
  using V = std::vector<std::pair<uint64_t, int64_t>>;
  // The walk runs in ascending key order, and key 5 shows the overwritten index 7.
  EXPECT_EQ(walk(m), (V{{2, 2}, {5, 7}, {high, 0}}));

  int64_t idx = -1;
  EXPECT_EQ(rowcolmap_get(m, 5, &idx), 0);
  EXPECT_EQ(idx, 7);
  EXPECT_EQ(rowcolmap_get(m, 6, &idx), -1);
  EXPECT_EQ(rowcolmap_has(m, 6), 0);
  EXPECT_EQ(rowcolmap_del(m, 6), 0);  // absent: ignored
  EXPECT_EQ(rowcolmap_del(m, 2), 0);
  EXPECT_EQ(rowcolmap_size(m), 2u);

  rowcolmap *c = nullptr;
  // The copy is made into a null handle. After clear, the original still accepts new keys.
  ASSERT_EQ(rowcolmap_copy(&c, m), 0);
  rowcolmap_clear(m);
  EXPECT_EQ(rowcolmap_size(m), 0u);
  EXPECT_EQ(walk(c), (V{{5, 7}, {high, 0}}));  // the copy is independent
  ASSERT_EQ(rowcolmap_set(m, 1, 1), 0);         // a cleared map stays usable
  EXPECT_EQ(walk(m), (V{{1, 1}}));

  // Leaving a walk early: iter_free releases the cursor and nulls the handle.
  rowcolmap_cursor *cur = nullptr;
  uint64_t k;
  // Stopping after one step leaves a live cursor, which iter_free releases before nulling the
  // handle. A second iter_free on the null handle is accepted.
  ASSERT_EQ(rowcolmap_next(c, &k, &idx, &cur), 1);
  EXPECT_NE(cur, nullptr);
  rowcolmap_iter_free(&cur);
  EXPECT_EQ(cur, nullptr);
  rowcolmap_iter_free(&cur);

  rowcolmap_free(&m);
  rowcolmap_free(&c);
  EXPECT_EQ(m, nullptr);
  rowcolmap_free(&m);
}

// Removed indices move the later ones down without rewriting the map on
// every call; checked against a plain map renumbered eagerly, through
// additions at the end, overwrites, walks and copies between removals.
TEST(RowColMap, RemovedIndicesRenumberLikeAnEagerMap) {
  // ref is kept renumbered eagerly. Its indices stay dense from 0 to size - 1, because every
  // addition takes ref.size().
  rowcolmap *m = rowcolmap_new();
  ASSERT_NE(m, nullptr);
  std::map<uint64_t, int64_t> ref;
  std::mt19937 rng(7);
  uint64_t next_key = 1;
  auto add = [&](int count) {
    for (int k = 0; k < count; ++k) {
      int64_t at = static_cast<int64_t>(ref.size());
      ASSERT_EQ(rowcolmap_set(m, next_key, at), 0);
      ref[next_key++] = at;
    }
  };
  add(500);
  for (int round = 0; round < 400; ++round) {
    // One to three indices go, as callers remove them: ascending, distinct.
    std::vector<std::pair<int64_t, uint64_t>> by_index;
    // Sorted by index. Because the indices are dense, by_index[g] holds the key whose index is g.
    for (auto &kv : ref) by_index.emplace_back(kv.second, kv.first);
    std::sort(by_index.begin(), by_index.end());
    std::vector<int> gone;
    // One to three random picks; sort and unique then drop duplicates, which gives the ascending,
    // distinct list that remove_indices expects.
    for (int k = 0, n = 1 + static_cast<int>(rng() % 3); k < n && !by_index.empty(); ++k)
      gone.push_back(static_cast<int>(by_index[rng() % by_index.size()].first));
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    for (int g : gone) {
      uint64_t key = by_index[static_cast<size_t>(g)].second;
      rowcolmap_del(m, key);
      ref.erase(key);
    }
    // The keys are deleted first, and only then does the map learn which indices have vanished.
    ASSERT_EQ(rowcolmap_remove_indices(m, gone.data(), gone.size()), 0);
    for (auto &kv : ref)
      kv.second -= std::lower_bound(gone.begin(), gone.end(), kv.second) - gone.begin();
    if (round % 50 == 7) add(20);
    if (round % 60 == 3 && !ref.empty()) {  // an overwrite keeps its index
      auto it = ref.begin();
      // Writes back the key's current renumbered index, which must leave the map unchanged.
      ASSERT_EQ(rowcolmap_set(m, it->first, it->second), 0);
    }
    // Copies are checked in rounds 0, 97, 194, 291 and 388, each after renumbering.
    if (round % 97 == 0) {
      rowcolmap *c = nullptr;
      ASSERT_EQ(rowcolmap_copy(&c, m), 0);
      EXPECT_EQ(walk(c), (std::vector<std::pair<uint64_t, int64_t>>(ref.begin(), ref.end())));
      rowcolmap_free(&c);
    }
  }
  EXPECT_EQ(walk(m), (std::vector<std::pair<uint64_t, int64_t>>(ref.begin(), ref.end())));
  for (auto &kv : ref) {
    int64_t idx = -1;
    ASSERT_EQ(rowcolmap_get(m, kv.first, &idx), 0);
    ASSERT_EQ(idx, kv.second);
  }
  rowcolmap_free(&m);
}

// ---------------------------------------------------------------- indexset

TEST(IndexSet, SingleCopiesInSignedOrder) {
  indexset *s = indexset_new();
  ASSERT_NE(s, nullptr);
  // The duplicates 4 and -3 collapse, leaving 5 values; deleting the absent 13 returns 0.
  for (int64_t v : std::vector<int64_t>{4, -3, 0, 4, INT64_MIN, -3, 12}) ASSERT_EQ(indexset_add(s, v), 0);
  EXPECT_EQ(indexset_size(s), 5u);
  EXPECT_EQ(indexset_has(s, -3), 1);
  EXPECT_EQ(indexset_has(s, 3), 0);
  EXPECT_EQ(indexset_del(s, 12), 0);
  EXPECT_EQ(indexset_del(s, 13), 0);

  indexset *c = nullptr;
  ASSERT_EQ(indexset_copy(&c, s), 0);
  indexset_free(&s);
  EXPECT_EQ(s, nullptr);

  std::vector<int64_t> seen;
  indexset_cursor *cur = nullptr;
  int64_t v;
  while (indexset_next(c, &v, &cur) == 1) seen.push_back(v);
  EXPECT_EQ(cur, nullptr);
  // Values come out in signed order, with INT64_MIN first. The copy outlives the freed original.
  EXPECT_EQ(seen, (std::vector<int64_t>{INT64_MIN, -3, 0, 4}));
  indexset_free(&c);
}

// ------------------------------------------------------------- userfuncmap

TEST(UserFuncMap, LookupByCallableAndCount) {
  userfuncmap *m = userfuncmap_new();
  ASSERT_NE(m, nullptr);
  // The two empty lists compare equal, yet lookups under g find only g's record, so distinct
  // objects are distinct keys.
  Ref f(PyList_New(0)), g(PyList_New(0));  // any fresh object serves as key
  const Py_ssize_t rf = Py_REFCNT(f.p), rg = Py_REFCNT(g.p);
  int owner1 = 0, owner2 = 0, owner3 = 0;

  struct Add {
    PyObject *callable;
    void *owner;
    int32_t nargs;
  };
  // f with 2 arguments is registered twice, for owner1 and owner3, and f with 3 arguments once.
  const Add adds[] = {{f.p, &owner1, 2}, {g.p, &owner2, 2}, {f.p, &owner3, 2}, {f.p, &owner2, 3}};
  for (const Add &a : adds) {
    userfunc_record *r = userfuncmap_newrecord(a.owner, a.callable, a.nargs);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(userfuncmap_add(m, r), 0);
  }
  EXPECT_EQ(userfuncmap_size(m), 4u);
  // Each record holds one reference to its callable: f is in three records and g in one.
  EXPECT_EQ(Py_REFCNT(f.p), rf + 3);  // one reference per record
  EXPECT_EQ(Py_REFCNT(g.p), rg + 1);

  struct Lookup {
    PyObject *callable;
    int32_t nargs;
    void *owner;  // null: no record expected
  };
  const Lookup cases[] = {
      {f.p, 2, &owner1},   // first of two records under f with 2 arguments
      {f.p, 3, &owner2},   //
      {g.p, 2, &owner2},   //
      {g.p, 3, nullptr},   // matching callable, other argument count
      {Py_None, 2, nullptr},  // unknown callable
  };
  for (const Lookup &c : cases) {
    userfunc_record *r = userfuncmap_get(m, c.callable, c.nargs);
    if (c.owner == nullptr) {
      EXPECT_EQ(r, nullptr);
    } else {
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->owner, c.owner);
      EXPECT_EQ(r->callable, c.callable);
      EXPECT_EQ(r->nargs, c.nargs);
    }
  }

  // Freeing the map releases every record's reference, which brings both counts back to their
  // baselines.
  userfuncmap_free(&m);
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(Py_REFCNT(f.p), rf);
  EXPECT_EQ(Py_REFCNT(g.p), rg);
  userfuncmap_free(&m);
}

TEST(UserFuncMap, RecordNotAddedIsFreedByItsOwner) {
  userfunc_record *r = userfuncmap_newrecord(nullptr, Py_None, 1);
  ASSERT_NE(r, nullptr);
  // The add with a null map is refused, so the record stays with the caller, who must free it.
  // freerecord nulls the handle, and a second call on it is accepted.
  EXPECT_EQ(userfuncmap_add(nullptr, r), -1);
  userfuncmap_freerecord(&r);
  EXPECT_EQ(r, nullptr);
  userfuncmap_freerecord(&r);
}

}  // namespace
