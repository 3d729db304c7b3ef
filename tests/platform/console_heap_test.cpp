/*
 * Tests the allocator that serves blocks out of the console's main memory: alignment, merging of
 * freed blocks, the size limit and the stop on a bad free. The heap and its limit are shared by
 * the whole process, so the fixture restores both around each test. An AddressSanitizer build also
 * checks that stray accesses are caught.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/ConsoleHeap.h"
#include "platform/ConsoleMemory.h"

namespace {

class ConsoleHeapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformHeapReset();
    PlatformHeapSetLimit(kConsoleMainSize);
  }
  void TearDown() override {
    PlatformHeapReset();
    PlatformHeapSetLimit(kConsoleMainSize);  // the default, whatever the test set
  }
};

TEST_F(ConsoleHeapTest, BlocksLieInMainMemoryAligned) {
  void* a = PlatformHeapAlloc(100, 64);
  void* b = PlatformHeapAlloc(5000, 4096);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(PlatformIsConsoleMemory(a, 100));
  EXPECT_TRUE(PlatformIsConsoleMemory(b, 5000));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 64, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 4096, 0u);
  PlatformHeapFree(a);
  PlatformHeapFree(b);
  EXPECT_EQ(PlatformHeapUsed(), 0u);
  // The space skipped to reach the 4096-byte boundary must rejoin the free memory too, or the
  // largest block would fall short.
  EXPECT_EQ(PlatformHeapLargestFree(), kConsoleMainSize);
}

TEST_F(ConsoleHeapTest, FreedNeighboursMergeBack) {
  void* a = PlatformHeapAlloc(1 << 20);
  void* b = PlatformHeapAlloc(1 << 20);
  void* c = PlatformHeapAlloc(1 << 20);
  // Freeing the middle block first leaves live blocks on both sides; the later frees must then
  // merge with free space after and before them.
  PlatformHeapFree(b);
  PlatformHeapFree(a);
  PlatformHeapFree(c);
  EXPECT_EQ(PlatformHeapLargestFree(), kConsoleMainSize);
  // the whole of main memory in one block
  void* all = PlatformHeapAlloc(kConsoleMainSize);
  EXPECT_EQ(all, PlatformMainMemory());
  EXPECT_EQ(PlatformHeapAlloc(16), nullptr);
  PlatformHeapFree(all);
}

TEST_F(ConsoleHeapTest, LimitRefusesBeyondTheProgramsHeapSize) {
  PlatformHeapSetLimit(14561 * 1024);
  EXPECT_EQ(PlatformHeapAlloc(14561 * 1024 + 16), nullptr);
  void* a = PlatformHeapAlloc(14000 * 1024);
  ASSERT_NE(a, nullptr);
  // 14561 - 14000 leaves 561 KiB, so 1024 KiB is refused, and the refusal must not change the free
  // total checked next.
  EXPECT_EQ(PlatformHeapAlloc(1024 * 1024), nullptr);
  EXPECT_EQ(PlatformHeapFreeTotal(), 561u * 1024);
  PlatformHeapFree(a);
}

#if defined(__SANITIZE_ADDRESS__)
#define QUJ_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUJ_TEST_ASAN 1
#endif
#endif

// Under AddressSanitizer an access to console memory outside a live block's bytes is reported: past
// the requested size (inside the 16-byte rounding), in the red zone between two blocks, and after a
// free.
TEST_F(ConsoleHeapTest, AccessesOutsideLiveBlocksAreReportedUnderTheSanitizer) {
#ifndef QUJ_TEST_ASAN
  GTEST_SKIP() << "an AddressSanitizer build checks this";
#else
  // volatile keeps the compiler from dropping accesses whose values are never used.
  auto* a = static_cast<volatile uint8_t*>(PlatformHeapAlloc(10));
  auto* b = static_cast<volatile uint8_t*>(PlatformHeapAlloc(64));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  a[9] = 1;
  b[63] = 1;
  // EXPECT_DEATH runs its statement in a child process, so the test goes on with its own heap
  // intact.
  EXPECT_DEATH(a[10] = 1, "use-after-poison");
  EXPECT_DEATH(b[64] = 1, "use-after-poison");
  EXPECT_DEATH((void)b[-1], "use-after-poison");
  PlatformHeapFree(const_cast<uint8_t*>(b));
  EXPECT_DEATH((void)b[0], "use-after-poison");
  PlatformHeapFree(const_cast<uint8_t*>(a));
#endif
}

TEST_F(ConsoleHeapTest, FreeingAForeignAddressStops) {
  int x = 0;
  EXPECT_DEATH(PlatformHeapFree(&x), "not a live block");
}

}  // namespace
