/*
 * Keeps one list of callbacks per event, in calling order, with copy-on-write: add and remove
 * build a new vector under the mutex and swap it in. snapshot hands out the current shared
 * pointer, so a walk in progress keeps its own unchanged list. An event with no entries holds
 * null.
 */
#include "core/callbacks.hpp"

#include <algorithm>

#include "core/error.hpp"

namespace zrnx {

const std::array<CbEventDef, kCbEventCount> &cbEventTable() {
  static const std::array<CbEventDef, kCbEventCount> table{{
#define ZRNX_CB_ROW(num, name, type, args) {num, #name, #type, args},
      ZRNX_CB_EVENTS(ZRNX_CB_ROW)
#undef ZRNX_CB_ROW
  }};
  return table;
}

namespace {
const std::vector<CbEntry> &emptyList() {
  static const std::vector<CbEntry> none;
  return none;
}
}  // namespace

void CallbackRegistry::add(int event, AnyCb fn, void *data, int priority, bool internal) {
  if (event < 0 || event >= kCbEventCount) fail(kErrArgument, "Unknown callback event %d", event);
  if (!fn) fail(kErrArgument, "The %s callback is null", cbEventTable()[static_cast<size_t>(event)].name);
  std::lock_guard lk(mutex_);
  CbList &cur = lists_[static_cast<size_t>(event)];
  auto next = std::make_shared<std::vector<CbEntry>>(cur ? *cur : emptyList());
  // The new entry goes before the first entry of strictly lower priority. Example: priorities [5,
  // 3, 1] plus a new 3 gives [5, 3, 3new, 1].
  auto pos = std::find_if(next->begin(), next->end(), [&](const CbEntry &c) { return c.priority < priority; });
  next->insert(pos, CbEntry{fn, data, priority, internal});
  cur = std::move(next);
}

void CallbackRegistry::remove(int event, AnyCb fn, void *data) {
  if (event < 0 || event >= kCbEventCount) fail(kErrArgument, "Unknown callback event %d", event);
  std::lock_guard lk(mutex_);
  CbList &cur = lists_[static_cast<size_t>(event)];
  if (!cur) return;
  auto next = std::make_shared<std::vector<CbEntry>>(*cur);
  // A null fn removes every non-internal entry, and a null data matches any data. A list left
  // empty goes back to null.
  std::erase_if(*next, [&](const CbEntry &c) { return (fn ? c.fn == fn : !c.internal) && (!data || c.data == data); });
  if (next->empty()) cur.reset();
  else cur = std::move(next);
}

CbList CallbackRegistry::snapshot(int event) const {
  std::lock_guard lk(mutex_);
  const CbList &cur = lists_[static_cast<size_t>(event)];
  if (cur) return cur;
  // The aliasing constructor with an empty owner points at the static vector without owning it.
  return CbList(std::shared_ptr<void>(), &emptyList());
}

bool CallbackRegistry::empty(int event) const {
  std::lock_guard lk(mutex_);
  return !lists_[static_cast<size_t>(event)];
}

void CallbackRegistry::copyFrom(const CallbackRegistry &src) {
  for (int ev = 0; ev < kCbEventCount; ++ev) {
    CbList list = src.snapshot(ev);  // a snapshot: copying a problem onto itself ends
    for (const CbEntry &e : *list)
      if (!e.internal) add(ev, e.fn, e.data, e.priority);
  }
}

}  // namespace zrnx
