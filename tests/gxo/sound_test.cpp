// Sound effects and music streaming over the platform's mixer, music decoder and audio channels, on
// virtual time: the host thread's delays move the clock, and the sound threads follow it.
#include <gtest/gtest.h>

#include "common/TempFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "GxoDiscFixture.h"
#include "common/ThreadWait.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoStream.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformAudio.h"
#include "platform/PlatformKernel.h"
#include "platform/PlatformSas.h"
#include "platform/PlatformVag.h"
#include "tools/sound/SoundFiles.h"

namespace {

const char* const kLong = "disc0:/PSP_GAME/USRDIR/data/sound/se_long.vag";

std::vector<uint8_t> ToneVag(int samples) {
  std::vector<int16_t> pcm(static_cast<size_t>(samples));
  for (int i = 0; i < samples; i++) pcm[size_t(i)] = int16_t(10000 * std::sin(i * 0.1));
  return VagEncode(pcm, 22050, false, "tone");
}

// Stereo music of n samples (a tone with some noise) as an Ogg Vorbis stream.
std::vector<uint8_t> Music(int n, double noise = 0, float quality = 0.5f) {
  std::vector<int16_t> pcm(static_cast<size_t>(2 * n));
  uint32_t seed = 5;
  for (int i = 0; i < n; i++) {
    seed = seed * 1664525u + 1013904223u;
    const double v = 14000 * std::sin(2 * M_PI * 330 * i / 44100) + noise * (int32_t(seed) / 2147483648.0);
    pcm[size_t(2 * i)] = pcm[size_t(2 * i + 1)] = int16_t(std::clamp(v, -32768.0, 32767.0));
  }
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(MusicEncode(pcm, quality, -1, -1, &out, &error)) << error;
  return out;
}

GXOSFXSOUND Entry(int32_t number, const char* path, int32_t mode = 0) {
  GXOSFXSOUND e;
  std::memset(&e, 0, sizeof e);
  e.number = number;
  std::strncpy(e.path, path, sizeof e.path - 1);
  e.mode = mode;
  e.pitch = 2048;
  e.envelopeFlag = 15;
  e.attack = 0x40000000;
  e.decay = 100;
  e.sustain = 100;
  e.release = 0x10000000;
  e.volumeLeft = e.volumeRight = 2500;
  e.effectLeft = e.effectRight = 1000;
  return e;
}

class SoundTest : public GxoDiscFixture {
 protected:
  void SetUp() override {
    GxoDiscFixture::SetUp();
    music_ = Music(44100 * 2);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"USRDIR/data/sound/se_long.vag", ToneVag(22050)},
        {"USRDIR/data/sound/se_bad_size.vag", std::vector<uint8_t>(48 + 20, 0)},
        {"USRDIR/data/sound/se_short.vag", std::vector<uint8_t>(30, 0)},
        {"USRDIR/data/sound/se_header.vag", std::vector<uint8_t>(48, 0)},
        {"USRDIR/data/sound/junk.at3", std::vector<uint8_t>(4000, 0x33)}};
    // a piece larger than the file source's 512 KB read buffer
    if (bigMusic_) files.push_back({"USRDIR/data/sound/big.at3", Music(44100 * 12, 30000, 1.0f)});
    MakeDisc(files);
    StartDisc();
    // channels and output as a new process has them: the output of an earlier test's program runs
    // on that test's clock
    PlatformAudioReset();
    GxoSfxStartUp();
  }
  void TearDown() override {
    if (GxoGetStreamState() == GXO_STREAM_PLAYING) GxoStopStream(-1);
    WaitForStreamEnd();
    GxoSfxShutDown();
    GxoDiscFixture::TearDown();
  }
  void LoadBank(std::vector<GXOSFXSOUND> bank) {
    bank_ = std::move(bank);
    GxoSetSFXSound(bank_.data(), int32_t(bank_.size()), GXO_MEM_SECTION, 1);
  }
  static bool Playing(int voice) { return (sceSasGetEndFlag() & (1u << voice)) == 0; }
  // Frames of the game: a vertical blank or two each, the music reaped as the frame loop does.
  static int64_t WaitForStreamEnd(int maxFrames = 2000) {
    const int64_t start = PlatformClockNowUs();
    for (int i = 0; i < maxFrames && GxoGetStreamState() != GXO_STREAM_NONE; i++) {
      sceKernelDelayThread(33333);
      GxoReapMusicThread();
    }
    return PlatformClockNowUs() - start;
  }
  std::vector<uint8_t> music_;
  std::vector<GXOSFXSOUND> bank_;
  bool bigMusic_ = false;
};

class SoundFileTest : public SoundTest {
 protected:
  void SetUp() override {
    bigMusic_ = true;
    SoundTest::SetUp();
  }
};

// Voices: one-shot effects take voices 0-29 in turn (the 31st reuses voice 0), looping ones voice 30
// or 31 by the parity of their number, a second looping effect of that parity replaces the first;
// stopping a number keys off its lowest voice; only the low 8 bits of a number count.
TEST_F(SoundTest, VoicesRoundRobinAndLoopingParity) {
  std::vector<GXOSFXSOUND> bank;
  for (int n = 0; n <= 30; n++) bank.push_back(Entry(n, kLong));
  for (int n : {50, 51, 52}) bank.push_back(Entry(n, kLong, 1));
  LoadBank(bank);
  for (int n = 0; n < 30; n++) EXPECT_EQ(GxoPlaySE(n), n);
  for (int v = 0; v < 30; v++) EXPECT_TRUE(Playing(v)) << v;
  EXPECT_FALSE(Playing(30));
  EXPECT_EQ(GxoPlaySE(30), 30);  // the 31st: voice 0 again
  EXPECT_EQ(GxoStopSE(0), -1);   // effect 0 no longer owns a voice
  EXPECT_EQ(GxoStopSE(30), 0);
  EXPECT_EQ(GxoPlaySE(256 + 5), 5);  // effect 5, on voice 1
  EXPECT_EQ(GxoStopSE(5), 1);        // the lower of its two voices
  EXPECT_EQ(GxoStopSE(5), 5);
  EXPECT_EQ(GxoStopSE(5), -1);

  EXPECT_EQ(GxoPlaySE(50), 31);  // bank index 31: looping, even: voice 30
  EXPECT_TRUE(Playing(30));
  EXPECT_FALSE(Playing(31));
  EXPECT_EQ(GxoPlaySE(51), 32);
  EXPECT_TRUE(Playing(31));
  EXPECT_EQ(GxoPlaySE(52), 33);  // replaces 50 on voice 30
  EXPECT_EQ(GxoStopSE(50), -1);  // looping voices are not searched
  EXPECT_EQ(GxoPlaySE(99), -1);  // not in the bank
  EXPECT_TRUE(Playing(30));

  // the next voice is voice 2 (after the 31st effect on 0 and effect 5 on 1); key off releases
  EXPECT_EQ(GxoStopSE(2), 2);
  sceKernelDelayThread(20000);
  EXPECT_FALSE(Playing(2));
  EXPECT_TRUE(Playing(3));

  // sound effects off: nothing plays, with a log line
  PlatformSetLogEnabled(true);
  testing::internal::CaptureStderr();
  GxoSetSoundFlag(0);
  EXPECT_EQ(GxoPlaySE(7), -2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "sound flag FALSE num: 7 max: 34\n");
  GxoSetSoundFlag(1);

  // a mode change stops every voice, also those of numbers above the bank's count
  GxoSfxExit();
  sceKernelDelayThread(20000);
  EXPECT_EQ(sceSasGetEndFlag(), 0xFFFFFFFFu);
}

// Broken files: a missing file is skipped at load and refused at every play with one line; a file
// whose size is not whole blocks after the header, one shorter than its header and one that is only
// a header are refused; a refused effect plays nothing.
TEST_F(SoundTest, BrokenFilesAreLoggedAndPlayNothing) {
  // an archive entry whose size is not whole blocks
  std::vector<uint8_t> odd = ToneVag(100);
  odd.resize(odd.size() + 8);
  std::vector<uint8_t> archive = CtArchive({{"se_odd.vag", odd}});
  auto* mem = static_cast<uint8_t*>(PlatformHeapAlloc(archive.size(), 64));
  std::memcpy(mem, archive.data(), archive.size());
  ASSERT_GT(GxoEntryCTListSize(mem, uint32_t(archive.size()), 5), 0);

  PlatformSetLogEnabled(true);
  testing::internal::CaptureStderr();
  LoadBank({Entry(1, "disc0:/PSP_GAME/USRDIR/data/sound/nothere.vag"),
            Entry(2, "disc0:/PSP_GAME/USRDIR/data/sound/se_bad_size.vag"),
            Entry(3, "disc0:/PSP_GAME/USRDIR/data/sound/se_short.vag"),
            Entry(4, "disc0:/PSP_GAME/USRDIR/data/sound/se_header.vag"),
            Entry(5, "disc0:/PSP_GAME/USRDIR/data/sound/se_odd.vag"), Entry(6, kLong)});
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("SFXSound:disc0:/PSP_GAME/USRDIR/data/sound/nothere.vag Not found SKIP.\n"), std::string::npos);
  size_t invalid = 0;
  for (size_t at = log.find("Error:invalid file size\n"); at != std::string::npos;
       at = log.find("Error:invalid file size\n", at + 1))
    invalid++;
  EXPECT_EQ(invalid, 4u) << log;
  EXPECT_EQ(bank_[0].size, -2);  // the size query of a missing file
  for (int n = 1; n <= 5; n++) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(GxoPlaySE(n), -1) << n;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error:invalid file size\n") << n;
  }
  sceKernelDelayThread(50000);
  EXPECT_EQ(sceSasGetEndFlag(), 0xFFFFFFFFu);  // silence
  EXPECT_EQ(GxoPlaySE(6), 5);                  // the good one plays
  EXPECT_TRUE(Playing(0));
  GxoResetCTLIST();
  PlatformHeapFree(mem);
}

// A piece from memory plays to its end on its own thread into channel 1; the frame loop's reaper
// deletes the ended thread. A start while a piece is there is refused until it has been reaped.
TEST_F(SoundTest, MusicFromMemoryPlaysAndIsReaped) {
  PlatformSetLogEnabled(true);
  testing::internal::CaptureStderr();
  ASSERT_EQ(GxoStartStreamMemDefault(music_.data(), int32_t(music_.size()), 0), 0);
  EXPECT_EQ(GxoGetStreamState(), GXO_STREAM_PLAYING);
  EXPECT_EQ(GxoGetStreamSamples(), 44100 * 2 - 1);
  EXPECT_EQ(GxoStartStreamMemDefault(music_.data(), int32_t(music_.size()), 0), -1);
  const SceUID thread = PlatformFindThread("ATRAC3 play thread");
  PlatformThreadInfo info;
  ASSERT_TRUE(PlatformGetThreadInfo(thread, &info));
  EXPECT_EQ(info.priority, 18);
  const int64_t took = WaitForStreamEnd();
  const std::string log = testing::internal::GetCapturedStderr();
  // two seconds of music, and the blocks the channel held
  EXPECT_GE(took, 1900000);
  EXPECT_LE(took, 2300000);
  EXPECT_EQ(GxoGetStreamState(), GXO_STREAM_NONE);
  EXPECT_FALSE(PlatformGetThreadInfo(thread, &info));  // deleted
  for (const char* line :
       {"SoundSample:88199\n", "GXOSTM Mem Start!\n", "gxostm : now running.\n", "sceKernelDeleteThread \n"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  EXPECT_EQ(log.find("decode err"), std::string::npos);
  // music off: refused
  GxoSetMusicFlag(0);
  EXPECT_EQ(GxoStartStreamMemDefault(music_.data(), int32_t(music_.size()), 0), -1);
  GxoSetMusicFlag(1);
}

// A fade of step s from volume v lowers the volume after every decoded frame of 2048 samples and
// ends the piece when it falls below 0: v / s + 1 frames. The sound written to the output fades.
TEST_F(SoundTest, MusicFadesOutOverItsFrames) {
  const std::string wav = quj_test::TempPath("sound_test_fade.wav");
  std::string error;
  ASSERT_TRUE(PlatformAudioUseWavSink(wav, &error)) << error;
  ASSERT_EQ(GxoStartStreamMem(music_.data(), int32_t(music_.size()), -1, 10922), 0);
  sceKernelDelayThread(300000);
  const int64_t stopAt = PlatformClockNowUs();
  GxoStopStream(512);
  GxoStopStream(-1);  // ignored while the fade runs
  const int64_t took = WaitForStreamEnd();
  PlatformAudioClose();
  // 22 frames of 2048 samples (1.02 s), give or take the two blocks the channel runs ahead and a frame
  const int64_t frames = 10922 / 512 + 1;
  const int64_t fadeUs = frames * 2048 * 1000000 / 44100;
  EXPECT_GE(took, fadeUs - 150000);
  EXPECT_LE(took, fadeUs + 150000);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(wav, &bytes));
  ASSERT_GT(bytes.size(), 44u);
  const auto* s = reinterpret_cast<const int16_t*>(bytes.data() + 44);
  const size_t n = (bytes.size() - 44) / 4;
  auto peak = [&](int64_t fromUs, int64_t toUs) {
    int p = 0;
    for (size_t i = size_t(fromUs * 44100 / 1000000); i < size_t(toUs * 44100 / 1000000) && i < n; i++)
      p = std::max(p, std::abs(int(s[2 * i])));
    return p;
  };
  const int before = peak(stopAt - 200000, stopAt), middle = peak(stopAt + fadeUs / 2, stopAt + fadeUs / 2 + 50000),
            after = peak(stopAt + fadeUs + 200000, stopAt + fadeUs + 400000);
  EXPECT_GT(before, 3000);
  EXPECT_LT(middle, before * 3 / 4);
  EXPECT_GT(middle, before / 8);
  EXPECT_EQ(after, 0);

  // a fade step as large as the volume ends the piece after two frames
  ASSERT_EQ(GxoStartStreamMem(music_.data(), int32_t(music_.size()), -1, 10922), 0);
  sceKernelDelayThread(200000);
  GxoStopStream(10922);
  EXPECT_LE(WaitForStreamEnd(), int64_t(2) * 2048 * 1000000 / 44100 + 150000);
}

// A file source larger than the 512 KB read buffer reads on in pieces and plays to its end as fast
// as the output takes it; a file that is no music is refused, a missing one too.
TEST_F(SoundFileTest, MusicFromAFileStreamsAndBadFilesAreRefused) {
  PlatformSetLogEnabled(true);
  testing::internal::CaptureStderr();
  ASSERT_EQ(GxoStartStreamFileDefault("disc0:/PSP_GAME/USRDIR/data/sound/big.at3", 0), 0);
  const int64_t took = WaitForStreamEnd();
  EXPECT_GE(took, 11900000);
  EXPECT_LE(took, 12400000);
  EXPECT_EQ(GxoStartStreamFileDefault("disc0:/PSP_GAME/USRDIR/data/sound/junk.at3", 0), -1);
  EXPECT_EQ(GxoStartStreamFileDefault("disc0:/PSP_GAME/USRDIR/data/sound/none.at3", 0), -1);
  EXPECT_EQ(GxoStartStreamMemDefault(music_.data(), 0, 0), -1);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("gxostm : disc0:/PSP_GAME/USRDIR/data/sound/big.at3:524288:524288\n"), std::string::npos) << log;
  EXPECT_NE(log.find("SoundSample:-1\n"), std::string::npos);  // its end is not in the first read
  EXPECT_NE(log.find("GXOSTM Start!\n"), std::string::npos);
  EXPECT_EQ(log.find("oops...file read is too slow"), std::string::npos);
  EXPECT_EQ(log.find("decode err"), std::string::npos);
  EXPECT_NE(log.find("gxostm : cannot get ATRAC ID"), std::string::npos);
  EXPECT_NE(log.find("gxostm : cannot open disc0:/PSP_GAME/USRDIR/data/sound/none.at3\n"), std::string::npos);
  EXPECT_EQ(GxoGetStreamState(), GXO_STREAM_NONE);

  // a piece damaged in its middle ends early with its log line, and is reaped like any other
  std::vector<uint8_t> damaged = music_;
  for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 4000 && i < damaged.size(); i++) damaged[i] ^= 0x5A;
  testing::internal::CaptureStderr();
  if (GxoStartStreamMemDefault(damaged.data(), int32_t(damaged.size()), 0) == 0) WaitForStreamEnd();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(GxoGetStreamState(), GXO_STREAM_NONE);
}

}  // namespace

namespace {

// The wave stream of channel 2: the command queue keeps 16 commands and drops the oldest when full; a
// play command plays the source (four output samples a source sample) until fewer than 256 source
// samples remain, then stops itself.
// The wave thread takes the queued commands: as GxoWaveWaitEmpty, within a limit.
bool WaveQueueTaken() {
  return quj_test::WaitUntil([] { return GxoWaveCommandCount() == 0; });
}

TEST_F(SoundTest, WaveStreamQueueAndPlay) {
  ASSERT_TRUE(WaveQueueTaken());  // the start-up's stop has been taken
  for (int i = 0; i < 17; i++) GxoWavePushCommand(i % 2 ? GXO_WAVE_PAUSE : GXO_WAVE_STOP);
  EXPECT_EQ(GxoWaveCommandCount(), 16);
  ASSERT_TRUE(WaveQueueTaken());
  EXPECT_EQ(GxoWaveCommandCount(), 0);
  EXPECT_EQ(GxoWavePopCommand(), 0);  // an empty queue gives 0

  static int16_t source[1024];
  for (int i = 0; i < 1024; i++) source[i] = int16_t(i * 8);
  GxoWaveSetSource(source, 1024);
  PlatformSetLogEnabled(true);
  testing::internal::CaptureStderr();
  GxoWavePushCommand(GXO_WAVE_PLAY);
  EXPECT_TRUE(WaveQueueTaken());
  sceKernelDelayThread(5000);
  EXPECT_EQ(GxoWaveIsPlaying(), 1);
  // 1024 source samples: blocks of 64 until fewer than 256 remain (13 blocks of 5.8 ms)
  sceKernelDelayThread(100000);
  EXPECT_EQ(GxoWaveIsPlaying(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "WAVE Play Set\nWAVE PlayEnd\n");
}

}  // namespace
