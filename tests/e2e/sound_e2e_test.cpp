#include <gtest/gtest.h>

#include "common/TempFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/PlatformWindow.h"

namespace {

std::vector<int16_t> ReadWav(const std::string& path, bool* ok) {
  std::vector<int16_t> v;
  *ok = false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return v;
  unsigned char h[44];
  if (std::fread(h, 1, 44, f) == 44) {
    int16_t s;
    while (std::fread(&s, 2, 1, f) == 1) v.push_back(s);
    *ok = std::string(reinterpret_cast<char*>(h), 4) == "RIFF" &&
          uint32_t(h[40] | h[41] << 8 | h[42] << 16 | h[43] << 24) == v.size() * 2;
  }
  std::fclose(f);
  return v;
}

int RunHeadless(const std::string& program, const std::string& args) {
  const std::string cmd = program + " --headless --start-time '2005-06-01 12:00:00' " + args + " >/dev/null 2>&1";
  return std::system(cmd.c_str());
}

double Rms(const std::vector<int16_t>& v, size_t from, size_t to) {
  double sum = 0;
  to = std::min(to, v.size());
  for (size_t i = from; i < to; i++) sum += double(v[i]) * v[i];
  return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

// A headless run with effects and music on the sample disc writes its sound to the WAV file: the
// same input gives the same bytes, the music fades out after its stop, and --mute writes nothing.
TEST(SoundEndToEnd, TheSameRunWritesTheSameWav) {
  const std::string a = quj_test::TempPath("sound_run_a.wav"), b = quj_test::TempPath("sound_run_b.wav"),
                    muted = quj_test::TempPath("sound_run_muted.wav");
  ASSERT_EQ(RunHeadless(QUJ_SOUND_RUN, "--frames 150 --wav " + a), 0);
  ASSERT_EQ(RunHeadless(QUJ_SOUND_RUN, "--frames 150 --wav " + b), 0);
  bool okA = false, okB = false;
  const std::vector<int16_t> wa = ReadWav(a, &okA), wb = ReadWav(b, &okB);
  ASSERT_TRUE(okA && okB);
  // 150 frames at 30 a second, and what the channels still held
  EXPECT_GE(wa.size(), size_t(2 * 44100 * 5));
  EXPECT_LE(wa.size(), size_t(2 * 44100 * 5 + 2 * 8192));
  EXPECT_TRUE(wa == wb);
  // silence before the first effect (frame 5), sound after it; the music is over well before the end
  EXPECT_EQ(Rms(wa, 0, 2 * 4410), 0);
  EXPECT_GT(Rms(wa, 2 * 44100 / 2, 2 * 44100), 300);
  EXPECT_EQ(Rms(wa, 2 * 44100 * 4, 2 * 44100 * 5), 0);
  // --mute: no sound output at all
  ASSERT_EQ(RunHeadless(QUJ_SOUND_RUN, "--frames 30 --mute --wav " + muted), 0);
  FILE* f = std::fopen(muted.c_str(), "rb");
  EXPECT_EQ(f, nullptr);
  if (f) std::fclose(f);
}

// Window mode: the sound reaches SDL's audio device (its "disk" driver writes what the device plays
// to a file) with a dummy video driver; with --mute no device is opened. The two runs play their frames
// in real time, side by side.
TEST(SoundEndToEnd, WindowModeSoundReachesTheAudioDevice) {
  if (!PlatformWindowAvailable()) GTEST_SKIP() << "built without SDL2";
  struct Run {
    bool mute;
    std::string disk, cmd;
    int status;
  } runs[] = {{false, "", "", -1}, {true, "", "", -1}};
  std::vector<std::thread> threads;
  for (Run& r : runs) {
    r.disk = quj_test::TempPath(r.mute ? "sound_device_muted.raw" : "sound_device.raw");
    r.cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + r.disk +
            " SDL_DISKAUDIODELAY=0 " QUJ_SOUND_RUN " --start-time '2005-06-01 12:00:00' --frames 45" +
            (r.mute ? " --mute" : "") + " >/dev/null 2>&1";
    threads.emplace_back([&r] { r.status = std::system(r.cmd.c_str()); });
  }
  for (std::thread& t : threads) t.join();
  for (const Run& r : runs) {
    ASSERT_EQ(r.status, 0) << r.cmd;
    FILE* f = std::fopen(r.disk.c_str(), "rb");
    if (r.mute) {
      EXPECT_EQ(f, nullptr);
      if (f) std::fclose(f);
      continue;
    }
    ASSERT_NE(f, nullptr);
    std::vector<int16_t> v;
    int16_t s;
    while (std::fread(&s, 2, 1, f) == 1) v.push_back(s);
    std::fclose(f);
    int peak = 0;
    for (int16_t x : v) peak = std::max(peak, std::abs(int(x)));
    EXPECT_GT(peak, 1000) << v.size() << " samples";
  }
}

// Without a sound device (ALSA asked for a card that is not there) a window run says so in one line
// and plays on; the sound library's own complaints never reach standard error.
TEST(SoundEndToEnd, WithoutASoundDeviceOneLineSaysTheSoundIsOff) {
  if (!PlatformWindowAvailable()) GTEST_SKIP() << "built without SDL2";
  const std::string err = quj_test::TempPath("no_sound_device.err");
  const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=alsa AUDIODEV=hw:77 " QUJ_SOUND_RUN
                          " --frames 5 >/dev/null 2>'" +
                          err + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const std::string text = quj_test::ReadText(err);
  EXPECT_EQ(text.rfind("quj: no sound device (", 0), 0u) << text;
  EXPECT_NE(text.find("); the sound is off\n"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

}  // namespace
