#include <gtest/gtest.h>

#include <cstring>

#include "common/TempFiles.h"
#include "platform/ConsoleMemory.h"
#include "platform/PlatformDisplay.h"
#include "platform/PlatformPad.h"
#include "platform/PlatformPng.h"

namespace {

uint32_t* Buffer(int i) { return reinterpret_cast<uint32_t*>(PlatformVram() + i * 0x88000); }

class PlatformDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    PlatformDisplayReset();
    PlatformPadReset();
  }
  void TearDown() override { PlatformDisplayReset(); }
};

// The chosen frames, listed and every N-th, are written as PNG files of what the swap shows; other
// frames write nothing.
TEST_F(PlatformDisplayTest, ScreenshotsOfChosenFrames) {
  PlatformScreenshotPlan plan;
  std::string error;
  ASSERT_TRUE(PlatformParseScreenshotFrames("2,5", &plan, &error)) << error;
  ASSERT_TRUE(PlatformParseScreenshotFrames("every:4", &plan, &error)) << error;
  plan.dir = quj_test::TempFolder();
  plan.prefix = "display-test";
  PlatformDisplaySetScreenshots(plan);
  for (int frame = 1; frame <= 8; frame++) {
    sceCtrlReadLatch(nullptr);
    uint32_t* buf = Buffer(frame & 1);
    for (int y = 0; y < 272; y++)
      for (int x = 0; x < 512; x++) buf[y * 512 + x] = uint32_t(frame * 20) | uint32_t(x / 2) << 8 | 0x11000000;
    ASSERT_EQ(sceDisplaySetFrameBuf(buf, 512, kPspDisplayPixelFormat8888, 1), 0);
  }
  std::vector<std::string> written = PlatformDisplayScreenshotsWritten();
  ASSERT_EQ(written.size(), 4u);
  const int frames[4] = {2, 4, 5, 8};
  for (int i = 0; i < 4; i++) {
    char name[64];
    std::snprintf(name, sizeof name, "display-test-%06d.png", frames[i]);
    EXPECT_EQ(written[i], plan.dir + "/" + name);
    std::vector<uint32_t> px;
    int w, h;
    ASSERT_TRUE(PlatformPngRead(written[i], &px, &w, &h, &error)) << error;
    ASSERT_EQ(w, 480);
    ASSERT_EQ(h, 272);
    EXPECT_EQ(px[0], uint32_t(frames[i] * 20) | 0xFF000000u);  // opaque: the buffer's alpha is not shown
    EXPECT_EQ(px[271 * 480 + 479], uint32_t(frames[i] * 20) | 239u << 8 | 0xFF000000u);
  }
  EXPECT_EQ(PlatformDisplayScreenshotError(), "");
}

// A 16-bit buffer is shown converted; a buffer outside memory or a bad format is refused.
TEST_F(PlatformDisplayTest, FormatsAndRefusals) {
  uint16_t* buf = reinterpret_cast<uint16_t*>(Buffer(0));
  for (int i = 0; i < 512 * 272; i++) buf[i] = 0xF800;  // 5650 blue
  ASSERT_EQ(sceDisplaySetFrameBuf(buf, 512, kPspDisplayPixelFormat565, 1), 0);
  static uint32_t shown[480 * 272];
  ASSERT_TRUE(PlatformDisplayCopyShown(shown));
  EXPECT_EQ(shown[1000], 0xFFFF0000u);
  EXPECT_LT(sceDisplaySetFrameBuf(reinterpret_cast<void*>(0x04200000 - 1024), 512, 3, 1), 0);
  EXPECT_LT(sceDisplaySetFrameBuf(buf, 512, 7, 1), 0);
  EXPECT_LT(sceDisplaySetFrameBuf(buf, 100, 3, 1), 0);
  void* top = nullptr;
  sceDisplayGetFrameBuf(&top, nullptr, nullptr, 0);
  EXPECT_EQ(top, buf);  // the refused calls changed nothing
}

TEST_F(PlatformDisplayTest, ScreenshotChoicesAreChecked) {
  for (const char* bad : {"", "0", "1,,2", "x", "every:", "every:0", "3-4", "-1"}) {
    PlatformScreenshotPlan plan;
    std::string error;
    EXPECT_FALSE(PlatformParseScreenshotFrames(bad, &plan, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

}  // namespace
