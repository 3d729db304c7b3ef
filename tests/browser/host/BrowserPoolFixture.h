// A default memory pool for the browser's tests: a block of console memory made the default pool for
// the test's duration, and given back after it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#include "browser/host/base/AuthCache.h"
#include "browser/host/os/EMem.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformClock.h"

namespace quj_test {

// A pool over a block of console memory; the default pool when asked.
class BrowserPool {
 public:
  explicit BrowserPool(size_t bytes = 4u << 20, bool makeDefault = true) : bytes_(bytes) {
    block_ = PlatformHeapAlloc(bytes, 16);
    ok_ = block_ && E_init(makeDefault ? 0 : 1, block_, bytes) == 0;
  }
  ~BrowserPool() {
    // The credential cache goes with the pool that held it (a later test of the same process would
    // otherwise find it in freed memory).
    const auto* at = reinterpret_cast<const char*>(auth_cache);
    if (at && at >= static_cast<const char*>(block_) && at < static_cast<const char*>(block_) + bytes_)
      auth_cache = nullptr;
    if (ok_) E_term(pool());
    PlatformHeapFree(block_);
  }
  BrowserPool(const BrowserPool&) = delete;
  BrowserPool& operator=(const BrowserPool&) = delete;

  bool ok() const { return ok_; }
  E_Pool* pool() const { return static_cast<E_Pool*>(block_); }
  size_t bytes() const { return bytes_; }

 private:
  size_t bytes_;
  void* block_ = nullptr;
  bool ok_ = false;
};

// Tests that need a default pool (and a virtual clock, so nothing waits on the host's time).
class BrowserPoolTest : public ::testing::Test {
 protected:
  explicit BrowserPoolTest(size_t poolBytes = 4u << 20) : pool_(poolBytes) {}
  void SetUp() override {
    PlatformClockUseVirtualTime(ScePspDateTime{2024, 5, 1, 12, 0, 0, 0});
    ASSERT_TRUE(pool_.ok());
  }
  E_Pool* pool() const { return pool_.pool(); }

  BrowserPool pool_;
};

}  // namespace quj_test
