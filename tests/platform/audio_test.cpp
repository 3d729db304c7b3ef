#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "common/TempFiles.h"
#include "platform/PlatformAudio.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformKernel.h"

namespace {

class PlatformAudioTest : public testing::Test {
 protected:
  void SetUp() override {
    PlatformClockUseVirtualTime(ScePspDateTime{2024, 5, 1, 12, 0, 0, 0});
    PlatformAudioReset();
  }
  void TearDown() override { PlatformAudioReset(); }
};

std::vector<int16_t> ReadWav(const std::string& path, uint32_t* dataBytes) {
  std::vector<int16_t> out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  unsigned char h[44];
  if (std::fread(h, 1, 44, f) != 44) return out;
  *dataBytes = uint32_t(h[40] | h[41] << 8 | h[42] << 16 | h[43] << 24);
  int16_t s;
  while (std::fread(&s, 2, 1, f) == 1) out.push_back(s);
  std::fclose(f);
  return out;
}

// Blocks of two channels are mixed at their volumes into the WAV sink, one after the other in time;
// a channel's third block waits on the clock until the first has played.
TEST_F(PlatformAudioTest, ChannelsMixIntoTheWavSink) {
  std::string path = quj_test::TempPath("audio-test.wav");
  std::string error;
  ASSERT_TRUE(PlatformAudioUseWavSink(path, &error)) << error;
  ASSERT_EQ(sceAudioChReserve(0, 256, kPspAudioFormatStereo), 0);
  ASSERT_EQ(sceAudioChReserve(3, 128, kPspAudioFormatMono), 3);
  std::vector<int16_t> stereo(512), mono(128, 2000);
  for (int i = 0; i < 256; i++) stereo[2 * i] = 1000, stereo[2 * i + 1] = -1000;
  int64_t start = PlatformClockNowUs();
  ASSERT_EQ(sceAudioOutputPannedBlocking(3, kPspAudioVolumeMax, 0, mono.data()), 128);
  for (int b = 0; b < 4; b++)
    ASSERT_EQ(sceAudioOutputPannedBlocking(0, 0x4000, kPspAudioVolumeMax, stereo.data()), 256);
  // four blocks of 256 allow two to be ahead: the clock has run at least two blocks' time
  EXPECT_GE(PlatformClockNowUs() - start, int64_t(512) * 1000000 / kPspAudioRate);
  PlatformAudioClose();
  uint32_t bytes = 0;
  std::vector<int16_t> wav = ReadWav(path, &bytes);
  EXPECT_EQ(bytes, wav.size() * 2);
  ASSERT_GE(wav.size(), 2u * 1024);
  EXPECT_EQ(wav[0], 500 + 2000);  // both channels, the mono one only on the left
  EXPECT_EQ(wav[1], -1000);
  EXPECT_EQ(wav[2 * 200], 500);  // after the mono block
  EXPECT_EQ(wav[2 * 1023 + 1], -1000);
}

// Blocking writes pace a writer at the output rate on the virtual clock.
TEST_F(PlatformAudioTest, WritesArePacedByTheClock) {
  ASSERT_EQ(sceWaveInit(), 0);
  ASSERT_EQ(sceWaveAudioSetSample(2, 256), 0);
  std::vector<int16_t> block(512, 0);
  int64_t start = PlatformClockNowUs();
  for (int i = 0; i < 172; i++) sceWaveAudioWriteBlocking(2, kPspAudioVolumeMax, kPspAudioVolumeMax, block.data());
  // 172 blocks of 256 samples: about one second, less the block or two queued ahead
  int64_t elapsed = PlatformClockNowUs() - start;
  EXPECT_GE(elapsed, 980000);
  EXPECT_LE(elapsed, 1000000);
  EXPECT_EQ(sceWaveExit(), 0);
}

// Two threads writing one channel, as the sound thread and the frame loop's mode change write channel
// 0: a paced thread of higher priority keeps the channel full, and a blocking write of the other
// still gets its block in after one wait instead of waiting for ever.
std::atomic<bool> feederRunning;

TEST_F(PlatformAudioTest, TwoWritersOfOneChannelBothGetTheirBlocksIn) {
  ASSERT_EQ(sceWaveInit(), 0);
  ASSERT_EQ(sceWaveAudioSetSample(0, 256), 0);
  feederRunning = true;
  const SceUID feeder = sceKernelCreateThread(
      "feeder",
      [](SceSize, void*) {
        static int16_t block[512] = {};
        while (feederRunning) sceWaveAudioWriteBlocking(0, kPspAudioVolumeMax, kPspAudioVolumeMax, block);
        return 0;
      },
      0x12, 0x4000, 0, nullptr);
  ASSERT_GT(feeder, 0);
  PlatformKernelSetPaced(feeder, true);
  const SceUID writer = sceKernelCreateThread(
      "writer",
      [](SceSize, void*) {
        static int16_t block[512] = {};
        for (int i = 0; i < 8; i++) {
          sceKernelDelayThread(1000);
          sceWaveAudioWriteBlocking(0, kPspAudioVolumeMax, kPspAudioVolumeMax, block);
        }
        return 7;
      },
      0x15, 0x4000, 0, nullptr);
  ASSERT_GT(writer, 0);
  ASSERT_EQ(sceKernelStartThread(feeder, 0, nullptr), 0);
  ASSERT_EQ(sceKernelStartThread(writer, 0, nullptr), 0);
  EXPECT_EQ(sceKernelWaitThreadEnd(writer, nullptr), 7);
  feederRunning = false;
  SceUInt timeout = 100000;
  EXPECT_EQ(sceKernelWaitThreadEnd(feeder, &timeout), 0);
  sceKernelDeleteThread(writer);
  sceKernelDeleteThread(feeder);
  EXPECT_EQ(sceWaveExit(), 0);
}

TEST_F(PlatformAudioTest, BadCallsAreRefused) {
  int16_t buf[2048] = {};
  EXPECT_LT(sceAudioChReserve(8, 256, kPspAudioFormatStereo), 0);
  EXPECT_LT(sceAudioChReserve(0, 100, kPspAudioFormatStereo), 0);  // not a multiple of 64
  EXPECT_LT(sceAudioChReserve(0, 65536, kPspAudioFormatStereo), 0);
  EXPECT_LT(sceAudioChReserve(0, 256, 5), 0);
  EXPECT_LT(sceAudioOutputBlocking(1, kPspAudioVolumeMax, buf), 0);  // not reserved
  ASSERT_EQ(sceAudioChReserve(1, 256, kPspAudioFormatStereo), 1);
  EXPECT_LT(sceAudioChReserve(1, 256, kPspAudioFormatStereo), 0);  // in use
  EXPECT_LT(sceAudioOutputPannedBlocking(1, -1, 0, buf), 0);
  EXPECT_LT(sceAudioSetChannelDataLen(1, 63), 0);
  EXPECT_EQ(sceAudioChReserve(-1, 256, kPspAudioFormatStereo), 0);  // the first free channel
  EXPECT_EQ(sceAudioChRelease(1), 0);
  EXPECT_LT(sceAudioChRelease(1), 0);
  std::string error;
  EXPECT_FALSE(PlatformAudioUseWavSink("/nonexistent/dir/out.wav", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
