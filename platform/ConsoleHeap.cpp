#include "platform/ConsoleHeap.h"

#include <cstdint>
#include <map>
#include <mutex>

#include "platform/ConsoleMemory.h"
#include "platform/PlatformLog.h"

namespace {

struct Heap {
  std::mutex lock;
  std::map<uintptr_t, size_t> freeRanges;  // start -> length, coalesced
  std::map<uintptr_t, size_t> blocks;      // returned address -> length taken (with alignment waste)
  std::map<uintptr_t, uintptr_t> starts;   // returned address -> start of the range taken
  size_t used = 0;
  size_t limit = kConsoleMainSize;
  bool ready = false;

  void EnsureReady() {
    if (ready) return;
    freeRanges.clear();
    freeRanges[reinterpret_cast<uintptr_t>(PlatformMainMemory())] = kConsoleMainSize;
    ready = true;
  }

  void Insert(uintptr_t start, size_t len) {
    auto next = freeRanges.lower_bound(start);
    if (next != freeRanges.end() && start + len == next->first) {
      len += next->second;
      next = freeRanges.erase(next);
    }
    if (next != freeRanges.begin()) {
      auto prev = std::prev(next);
      if (prev->first + prev->second == start) {
        prev->second += len;
        return;
      }
    }
    freeRanges[start] = len;
  }
};

Heap& TheHeap() {
  static Heap h;
  return h;
}

}  // namespace

void* PlatformHeapAlloc(size_t size, size_t align) {
  if (size == 0) size = 1;
  if (align < 16) align = 16;
  if ((align & (align - 1)) != 0) return nullptr;
  size = (size + 15) & ~size_t{15};
  Heap& h = TheHeap();
  std::lock_guard<std::mutex> g(h.lock);
  h.EnsureReady();
  for (auto it = h.freeRanges.begin(); it != h.freeRanges.end(); ++it) {
    uintptr_t start = it->first;
    uintptr_t aligned = (start + align - 1) & ~(uintptr_t(align) - 1);
    size_t waste = aligned - start;
    if (it->second < waste || it->second - waste < size) continue;
    size_t taken = waste + size;
    if (h.used + taken > h.limit) return nullptr;
    size_t rest = it->second - taken;
    h.freeRanges.erase(it);
    if (rest) h.freeRanges[start + taken] = rest;
    h.blocks[aligned] = taken;
    h.starts[aligned] = start;
    h.used += taken;
    return reinterpret_cast<void*>(aligned);
  }
  return nullptr;
}

void PlatformHeapFree(void* p) {
  if (!p) return;
  Heap& h = TheHeap();
  std::lock_guard<std::mutex> g(h.lock);
  uintptr_t a = reinterpret_cast<uintptr_t>(p);
  auto b = h.blocks.find(a);
  if (b == h.blocks.end()) PlatformFatal("console heap: free of %p, which is not a live block", p);
  size_t len = b->second;
  uintptr_t start = h.starts[a];
  h.blocks.erase(b);
  h.starts.erase(a);
  h.used -= len;
  h.Insert(start, len);
}

void PlatformHeapSetLimit(size_t bytes) {
  Heap& h = TheHeap();
  std::lock_guard<std::mutex> g(h.lock);
  h.limit = bytes < kConsoleMainSize ? bytes : kConsoleMainSize;
}

size_t PlatformHeapLimit() {
  Heap& h = TheHeap();
  std::lock_guard<std::mutex> g(h.lock);
  return h.limit;
}

size_t PlatformHeapUsed() {
  Heap& h = TheHeap();
  std::lock_guard<std::mutex> g(h.lock);
  return h.used;
}

size_t PlatformHeapFreeTotal() {
  Heap& h = TheHeap();
  std::lock_guard<std::mutex> g(h.lock);
  return h.limit > h.used ? h.limit - h.used : 0;
}

size_t PlatformHeapLargestFree() {
  Heap& h = TheHeap();
  std::lock_guard<std::mutex> g(h.lock);
  h.EnsureReady();
  size_t best = 0;
  for (auto& r : h.freeRanges) best = r.second > best ? r.second : best;
  size_t room = h.limit > h.used ? h.limit - h.used : 0;
  return best < room ? best : room;
}

void PlatformHeapReset() {
  Heap& h = TheHeap();
  std::lock_guard<std::mutex> g(h.lock);
  h.blocks.clear();
  h.starts.clear();
  h.used = 0;
  h.ready = false;
  h.EnsureReady();
}
