#include <gtest/gtest.h>

#include "common/TempFiles.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/PlatformVag.h"
#include "tools/sound/SoundFiles.h"
#include "tools/sound/SoundSynth.h"

namespace {

// Decodes the blocks of a VAG file as the mixer does, stopping after the end flag.
std::vector<int16_t> DecodeVag(const std::vector<uint8_t>& file, std::vector<uint8_t>* flags = nullptr) {
  std::vector<int16_t> out;
  int32_t hist[2] = {0, 0};
  for (size_t at = kVagHeaderSize; at + kVagBlockSize <= file.size(); at += kVagBlockSize) {
    int16_t block[kVagBlockSamples];
    const uint8_t f = PlatformVagDecodeBlock(file.data() + at, hist, block);
    out.insert(out.end(), block, block + kVagBlockSamples);
    if (flags) flags->push_back(f);
    if (f & kVagFlagEnd) break;
  }
  return out;
}

double SnrDb(const std::vector<int16_t>& ref, const std::vector<int16_t>& got) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < ref.size(); i++) {
    signal += double(ref[i]) * ref[i];
    const double d = double(ref[i]) - (i < got.size() ? got[i] : 0);
    noise += d * d;
  }
  return 10 * std::log10(signal / std::max(noise, 1.0));
}

// Encoding then decoding keeps the signal above a stated floor of signal to noise (four-bit residuals):
// 40 dB for a low tone, 30 dB for two tones, 25 dB for a glide up to 5 kHz (near the top of a 22050 Hz
// sample's range), 20 dB for white noise, which no filter predicts.
TEST(VagEncoder, EncodeThenDecodeKeepsTheSignal) {
  const int rate = 22050, n = 22050;
  uint32_t seed = 7;
  struct Case {
    const char* what;
    double floorDb;
    std::vector<int16_t> pcm;
  } cases[] = {
      {"tone 440 Hz", 40, {}}, {"glide 100 Hz to 5 kHz", 25, {}}, {"two tones", 30, {}}, {"white noise", 20, {}}};
  for (int i = 0; i < n; i++) {
    const double t = double(i) / rate;
    cases[0].pcm.push_back(int16_t(20000 * std::sin(2 * M_PI * 440 * t)));
    cases[1].pcm.push_back(int16_t(20000 * std::sin(2 * M_PI * (100 * t + 4900 * t * t / 2))));
    cases[2].pcm.push_back(int16_t(10000 * std::sin(2 * M_PI * 300 * t) + 8000 * std::sin(2 * M_PI * 2300 * t)));
    seed = seed * 1664525u + 1013904223u;
    cases[3].pcm.push_back(int16_t(int32_t(seed) >> 18));
  }
  for (const Case& c : cases) {
    const std::vector<uint8_t> file = VagEncode(c.pcm, rate, false, "t");
    ASSERT_EQ((file.size() - kVagHeaderSize) % kVagBlockSize, 0u);
    const std::vector<int16_t> back = DecodeVag(file);
    ASSERT_GE(back.size(), c.pcm.size());
    EXPECT_GE(SnrDb(c.pcm, back), c.floorDb) << c.what;
  }
}

// The header (big-endian sizes and rate, the name) and the flags of one-shot and looping files.
TEST(VagEncoder, HeaderAndLoopFlags) {
  const std::vector<int16_t> pcm(100, 1000);  // four blocks, the last padded
  std::vector<uint8_t> flags;
  const std::vector<uint8_t> once = VagEncode(pcm, 22050, false, "a_rather_long_name");
  ASSERT_EQ(once.size(), size_t(kVagHeaderSize + 4 * kVagBlockSize));
  EXPECT_EQ(std::string(once.begin(), once.begin() + 4), "VAGp");
  EXPECT_EQ(once[12] << 24 | once[13] << 16 | once[14] << 8 | once[15], 4 * kVagBlockSize);
  EXPECT_EQ(once[16] << 24 | once[17] << 16 | once[18] << 8 | once[19], 22050);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(once.data() + 32)), "a_rather_long_n");
  DecodeVag(once, &flags);
  EXPECT_EQ(flags, (std::vector<uint8_t>{0, 0, 0, kVagFlagEnd}));
  flags.clear();
  DecodeVag(VagEncode(pcm, 22050, true, "l"), &flags);
  EXPECT_EQ(flags, (std::vector<uint8_t>{kVagFlagLoopStart, 0, 0, kVagFlagEnd | kVagFlagRepeat}));
  flags.clear();
  DecodeVag(VagEncode({}, 22050, false, ""), &flags);  // an empty sound is one silent end block
  EXPECT_EQ(flags, (std::vector<uint8_t>{kVagFlagEnd}));
}

// WAV files: 16-bit PCM in one or two channels is read back as written; anything else is refused
// with a reason.
TEST(SoundFiles, WavFilesAreReadOrRefused) {
  WavSound s;
  s.rate = 22050;
  s.channels = 2;
  s.samples = {1, -2, 300, -400, 32767, -32768};
  const std::vector<uint8_t> bytes = WavWrite(s);
  WavSound back;
  std::string error;
  ASSERT_TRUE(WavRead(bytes, &back, &error)) << error;
  EXPECT_EQ(back.rate, 22050);
  EXPECT_EQ(back.channels, 2);
  EXPECT_EQ(back.samples, s.samples);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } bad[] = {{"empty", {}}, {"not RIFF", bytes}, {"8-bit", bytes}, {"chunk past the end", bytes}, {"no data", {}}};
  bad[1].bytes[0] = 'X';
  bad[2].bytes[34] = 8;
  bad[3].bytes[40] = 0xFF, bad[3].bytes[41] = 0xFF;
  bad[4].bytes.assign(bytes.begin(), bytes.begin() + 36);
  bad[4].bytes[4] = 28;
  for (const Case& c : bad) {
    error.clear();
    EXPECT_FALSE(WavRead(c.bytes, &back, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// Effect recipes: each part kind makes sound of its length; a bad part is refused by name.
TEST(SoundSynth, RecipesMakeSoundOrAreRefused) {
  std::vector<int16_t> out;
  std::string error;
  ASSERT_TRUE(
      SynthEffect("tone:440:0.1 rest:0.05 sweep:200:800:0.1 chord:300/400:0.1 noise:0.1:0.5 "
                  "tone:500:0.1:square",
                  22050, &out, &error))
      << error;
  EXPECT_EQ(out.size(), size_t(2205 + 1102 + 2205 * 4));
  int peak = 0;
  for (int16_t v : out) peak = std::max(peak, std::abs(int(v)));
  EXPECT_GT(peak, 4000);
  EXPECT_LE(peak, 16000);
  for (const char* bad :
       {"", "tone:440", "tone:440:x", "beep:0.1", "tone:5:0.1", "noise:0.1:1.5", "chord::0.1", "tone:440:0.1:organ"}) {
    EXPECT_FALSE(SynthEffect(bad, 22050, &out, &error)) << bad;
  }
}

// The tools run as the sample disc's build runs them, and refuse bad arguments.
TEST(SoundTools, VagEncoderAndMusicMakerWriteTheirFiles) {
  const std::string wav = quj_test::TempPath("sound_tools_in.wav"), vag = quj_test::TempPath("sound_tools.vag"),
                    at3 = quj_test::TempPath("sound_tools.at3");
  const std::string bin = QUJ_BINARY_DIR "/tools/sound/";
  ASSERT_EQ(std::system((bin + "quj_vagenc --synth 'tone:440:0.2' --wav-out " + wav + " --out " + vag).c_str()), 0);
  std::vector<uint8_t> fromSynth, fromWav, music;
  ASSERT_TRUE(ReadWholeFile(vag, &fromSynth));
  ASSERT_EQ(std::system((bin + "quj_vagenc --in " + wav + " --out " + vag).c_str()), 0);
  ASSERT_TRUE(ReadWholeFile(vag, &fromWav));
  EXPECT_EQ(fromWav, fromSynth);  // the same samples by either road
  ASSERT_EQ(std::system((bin + "quj_musicmake --seconds 2 --seed 3 --out " + at3).c_str()), 0);
  ASSERT_TRUE(ReadWholeFile(at3, &music));
  EXPECT_EQ(std::string(music.begin(), music.begin() + 4), "OggS");
  for (const std::string& bad : {bin + "quj_vagenc --out " + vag, bin + "quj_vagenc --synth 'tone:1:1' --out " + vag,
                                 bin + "quj_vagenc --in /nonexistent.wav --out " + vag,
                                 bin + "quj_musicmake --seconds 0 --out " + at3, bin + "quj_musicmake"}) {
    EXPECT_NE(std::system((bad + " 2>/dev/null").c_str()), 0) << bad;
  }
}

}  // namespace
