/*
 * Checks the fixed console memory regions and the 32-bit reference type p32 that points into them.
 * The first tests fill main memory and VRAM to their last byte and probe the range checks at each
 * edge. The later ones store pointers to main memory and to a static array in p32, read them back,
 * and confirm that host heap and stack addresses are rejected.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/ConsoleHeap.h"
#include "platform/ConsoleMemory.h"
#include "platform/p32.h"

namespace {

// Static storage places this array in the program image, the other kind of address that p32 must
// hold.
int gStaticRecord[4];

TEST(ConsoleMemory, RegionsSitAtTheConsoleAddresses) {
  EXPECT_EQ(reinterpret_cast<uintptr_t>(PlatformVram()), kConsoleVramBase);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(PlatformMainMemory()), kConsoleMainBase);
  // the regions are mapped and writable from the start (main memory through its heap, at its whole size)
  PlatformHeapReset();
  // The limit must cover the whole region before the single allocation below, which has to start
  // at the region's base.
  PlatformHeapSetLimit(kConsoleMainSize);
  ASSERT_EQ(PlatformHeapAlloc(kConsoleMainSize), PlatformMainMemory());
  PlatformMainMemory()[kConsoleMainSize - 1] = 7;
  PlatformVram()[kConsoleVramSize - 1] = 9;
  EXPECT_EQ(PlatformMainMemory()[kConsoleMainSize - 1], 7);
  EXPECT_EQ(PlatformVram()[kConsoleVramSize - 1], 9);
  // The regions outlive this test, so the marks are cleared before the heap is reset.
  PlatformMainMemory()[kConsoleMainSize - 1] = 0;
  PlatformVram()[kConsoleVramSize - 1] = 0;
  PlatformHeapReset();
}

TEST(ConsoleMemory, RangeChecks) {
  unsigned char* m = PlatformMainMemory();
  EXPECT_TRUE(PlatformIsConsoleMemory(m, kConsoleMainSize));
  EXPECT_FALSE(PlatformIsConsoleMemory(m, kConsoleMainSize + 1));
  // A range may end exactly at the region's end; one starting there is already outside.
  EXPECT_TRUE(PlatformIsConsoleMemory(m + kConsoleMainSize - 4, 4));
  EXPECT_FALSE(PlatformIsConsoleMemory(m + kConsoleMainSize, 1));
  EXPECT_FALSE(PlatformIsConsoleMemory(m - 1, 1));
  EXPECT_TRUE(PlatformIsProgramImage(gStaticRecord, sizeof gStaticRecord));
  EXPECT_FALSE(PlatformIsConsoleMemory(gStaticRecord));
}

TEST(P32, RoundTripsConsoleAndImageAddresses) {
  int* inMain = reinterpret_cast<int*>(PlatformMainMemory() + 0x1000);
  p32<int> a = inMain;
  EXPECT_EQ(static_cast<int*>(a), inMain);
  EXPECT_EQ(a.raw(), kConsoleMainBase + 0x1000);
  p32<int> b = gStaticRecord + 2;
  EXPECT_EQ(b.get(), gStaticRecord + 2);
  p32<int> n = nullptr;
  EXPECT_FALSE(n);
  EXPECT_EQ(p32<int>::fromRaw(a.raw()).get(), inMain);
}

TEST(P32, HostHeapAddressDoesNotFit) {
  auto heap = std::make_unique<int[]>(4);
  EXPECT_FALSE(p32Fits(heap.get()));
  int onStack = 0;
  EXPECT_FALSE(p32Fits(&onStack));
  EXPECT_TRUE(p32Fits(nullptr));
}

#if defined(QUJ_CHECK_P32) && QUJ_CHECK_P32
TEST(P32DeathTest, CheckedBuildStopsOnAForeignAddress) {
  auto heap = std::make_unique<int[]>(4);
  // The statement runs in a child process, and its error output must match the text.
  EXPECT_DEATH(
      {
        p32<int> r = heap.get();
        (void)r;
      },
      "outside console memory");
}
#endif

}  // namespace

namespace {

TEST(P32, UntypedReferencesWork) {
  p32<void> v = PlatformMainMemory() + 64;
  EXPECT_EQ(v.get(), PlatformMainMemory() + 64);
  EXPECT_EQ(v.raw(), kConsoleMainBase + 64);
}

}  // namespace
