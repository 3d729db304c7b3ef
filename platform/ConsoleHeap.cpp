#include "platform/ConsoleHeap.h"

#include <cstdint>
#include <map>
#include <mutex>

#include "platform/AddressSanitizer.h"
#include "platform/ConsoleMemory.h"
#include "platform/PlatformLog.h"

namespace {

// Under AddressSanitizer console memory is poisoned wherever no block lies: free ranges, the bytes of
// a block past its requested size, and a red zone after every block (when its free range has room),
// so that overruns and uses after free inside console memory are reported like those of host memory.
// The red zones are the sanitizer's: they do not count against the heap's limit.
#ifdef QUJ_ADDRESS_SANITIZER
constexpr size_t kRedZone = 64;
void Poison(uintptr_t at, size_t n) { ASAN_POISON_MEMORY_REGION(reinterpret_cast<void*>(at), n); }
void Unpoison(uintptr_t at, size_t n) { ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<void*>(at), n); }
#else
constexpr size_t kRedZone = 0;
void Poison(uintptr_t, size_t) {}
void Unpoison(uintptr_t, size_t) {}
#endif

struct Block {
  uintptr_t start;  // start of the range taken (alignment waste first)
  size_t taken;     // bytes taken from the free ranges, red zone included
  size_t counted;   // bytes that count against the limit
};

struct Heap {
  std::mutex lock;
  std::map<uintptr_t, size_t> freeRanges;  // start -> length, coalesced
  std::map<uintptr_t, Block> blocks;       // returned address -> the range taken
  size_t used = 0;
  size_t limit = kConsoleMainSize;
  bool ready = false;

  void EnsureReady() {
    if (ready) return;
    freeRanges.clear();
    const uintptr_t main = reinterpret_cast<uintptr_t>(PlatformMainMemory());
    freeRanges[main] = kConsoleMainSize;
    Poison(main, kConsoleMainSize);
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
  if ((align & (align - 1)) != 0 || size > kConsoleMainSize) return nullptr;
  const size_t requested = size;
  size = (size + 15) & ~size_t{15};
  Heap& h = TheHeap();
  std::lock_guard<std::mutex> g(h.lock);
  h.EnsureReady();
  for (auto it = h.freeRanges.begin(); it != h.freeRanges.end(); ++it) {
    uintptr_t start = it->first;
    uintptr_t aligned = (start + align - 1) & ~(uintptr_t(align) - 1);
    size_t waste = aligned - start;
    if (it->second < waste || it->second - waste < size) continue;
    const size_t counted = waste + size;
    if (h.used + counted > h.limit) return nullptr;
    const size_t taken = it->second - counted >= kRedZone ? counted + kRedZone : counted;
    size_t rest = it->second - taken;
    h.freeRanges.erase(it);
    if (rest) h.freeRanges[start + taken] = rest;
    h.blocks[aligned] = {start, taken, counted};
    h.used += counted;
    Unpoison(aligned, requested);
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
  const Block block = b->second;
  h.blocks.erase(b);
  h.used -= block.counted;
  Poison(block.start, block.taken);
  h.Insert(block.start, block.taken);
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
  h.used = 0;
  h.ready = false;
  h.EnsureReady();
}
