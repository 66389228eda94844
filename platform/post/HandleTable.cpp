/*
 * Maps window handles to their WindowEntry through one process-wide slot table guarded by a single
 * mutex. A handle packs slot + 1 into its low 16 bits and the slot's generation above them.
 * UnregisterWindow advances the generation, so any old copy of a handle then fails the generation
 * check in LookupWindow and UnregisterWindow.
 */
#include "platform/post/HandleTable.h"

#include <deque>

#include "platform/post/WindowEntry.h"
#include "platform/sys/ThreadSafety.h"

namespace kiv {
namespace post {

namespace {

constexpr uint32_t kMaxSlots = 0xFFFF;
// The generation wraps from 0x7FFF back to 1, so a handle never exceeds 0x7FFFFFFF, the bound
// DecodeHandle enforces.
constexpr uint32_t kMaxGeneration = 0x7FFF;

struct Slot {
  uint32_t generation = 1;
  std::shared_ptr<WindowEntry> entry;
};

// Never destroyed: a worker thread may post to a handle (and find it gone)
// while the process runs its static destructors.
struct Table {
  Mutex mutex;
  std::vector<Slot> slots KIV_GUARDED_BY(mutex);
  std::deque<uint32_t> freeSlots KIV_GUARDED_BY(mutex);
};

Table& TheTable() {
  static Table* table = new Table;
  return *table;
}

bool DecodeHandle(HWND hwnd, uint32_t* slot, uint32_t* generation) {
  uintptr_t v = reinterpret_cast<uintptr_t>(hwnd);
  if (v > 0x7FFFFFFFu) return false;
  uint32_t low = static_cast<uint32_t>(v & 0xFFFFu);
  uint32_t high = static_cast<uint32_t>(v >> 16);
  // RegisterWindow never makes a zero half, so a null handle, or any value with a zero half, is
  // rejected here.
  if (low == 0 || high == 0) return false;
  *slot = low - 1;
  *generation = high;
  return true;
}

}  // namespace

HWND RegisterWindow(const std::shared_ptr<WindowEntry>& entry) {
  Table& t = TheTable();
  MutexLock lock(t.mutex);
  uint32_t slot;
  // Fresh slots first while there are any: reuse comes as late as possible.
  if (t.slots.size() < kMaxSlots && t.freeSlots.size() < 1024) {
    slot = static_cast<uint32_t>(t.slots.size());
    t.slots.emplace_back();
  } else if (!t.freeSlots.empty()) {
    slot = t.freeSlots.front();
    t.freeSlots.pop_front();
  } else {
    // All 0xFFFF slots hold live windows.
    return nullptr;
  }
  t.slots[slot].entry = entry;
  // For slot 4 at generation 3, the handle is 0x30005.
  uintptr_t v = (static_cast<uintptr_t>(t.slots[slot].generation) << 16) | (slot + 1u);
  HWND hwnd = reinterpret_cast<HWND>(v);
  entry->hwnd = hwnd;
  return hwnd;
}

void UnregisterWindow(HWND hwnd) {
  uint32_t slot, generation;
  if (!DecodeHandle(hwnd, &slot, &generation)) return;
  std::shared_ptr<WindowEntry> release;  // freed after the lock is let go
  Table& t = TheTable();
  MutexLock lock(t.mutex);
  if (slot >= t.slots.size() || t.slots[slot].generation != generation) return;
  release = std::move(t.slots[slot].entry);
  t.slots[slot].entry.reset();
  t.slots[slot].generation = t.slots[slot].generation >= kMaxGeneration ? 1 : t.slots[slot].generation + 1;
  t.freeSlots.push_back(slot);
}

std::shared_ptr<WindowEntry> LookupWindow(HWND hwnd) {
  uint32_t slot, generation;
  if (!DecodeHandle(hwnd, &slot, &generation)) return nullptr;
  Table& t = TheTable();
  MutexLock lock(t.mutex);
  if (slot >= t.slots.size() || t.slots[slot].generation != generation) return nullptr;
  return t.slots[slot].entry;
}

// Returns copies of the live entries, so each one stays valid after the lock is released.
std::vector<std::shared_ptr<WindowEntry>> AllWindowEntries() {
  std::vector<std::shared_ptr<WindowEntry>> all;
  Table& t = TheTable();
  MutexLock lock(t.mutex);
  for (auto& s : t.slots) {
    if (s.entry) all.push_back(s.entry);
  }
  return all;
}

}  // namespace post
}  // namespace kiv
