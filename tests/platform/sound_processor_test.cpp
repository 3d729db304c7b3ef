#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/PlatformSas.h"
#include "platform/PlatformVag.h"
#include "tools/sound/SoundFiles.h"

namespace {

// A block of ADPCM: filter, shift, flags and 28 residuals (-8..7).
std::vector<uint8_t> Block(int filter, int shift, uint8_t flags, const std::vector<int>& residuals) {
  std::vector<uint8_t> b(kVagBlockSize, 0);
  b[0] = uint8_t(filter << 4 | shift);
  b[1] = flags;
  for (size_t i = 0; i < residuals.size() && i < size_t(kVagBlockSamples); i++)
    b[2 + i / 2] |= uint8_t((residuals[i] & 0x0F) << ((i & 1) * 4));
  return b;
}

std::vector<uint8_t> Cat(const std::vector<std::vector<uint8_t>>& blocks) {
  std::vector<uint8_t> v;
  for (const auto& b : blocks) v.insert(v.end(), b.begin(), b.end());
  return v;
}

// The blocks of a VAG file made by the encoder (without its header).
std::vector<uint8_t> Encoded(const std::vector<int16_t>& mono, bool loop = false) {
  std::vector<uint8_t> f = VagEncode(mono, 22050, loop, "test");
  return std::vector<uint8_t>(f.begin() + kVagHeaderSize, f.end());
}

std::vector<int16_t> Sine(double hz, int rate, int n, double amplitude = 12000) {
  std::vector<int16_t> v(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) v[size_t(i)] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
  return v;
}

class SasTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(sceSasInit(64, kSasVoiceMax, kSasOutputStereo, 44100), 0); }
  void TearDown() override { sceSasExit(); }
  // Starts voice 0 on the data at full volume on the left only.
  void Play(const std::vector<uint8_t>& data, int pitch = kSasPitchBase, int loop = 0) {
    data_ = data;
    ASSERT_EQ(sceSasSetVoice(0, data_.data(), int(data_.size()), loop), 0);
    ASSERT_EQ(sceSasSetPitch(0, pitch), 0);
    ASSERT_EQ(sceSasSetVolume(0, kSasVolumeMax, 0, 0, 0), 0);
    ASSERT_EQ(sceSasSetKeyOn(0), 0);
  }
  // The left channel of the next n output samples (whole grains of 64).
  std::vector<int16_t> Mix(int n) {
    std::vector<int16_t> left;
    int16_t grain[2 * 64];
    for (int done = 0; done < n; done += 64) {
      EXPECT_EQ(sceSasCore(grain), 0);
      for (int i = 0; i < 64; i++) {
        left.push_back(grain[2 * i]);
        EXPECT_EQ(grain[2 * i + 1], 0);  // nothing on the right at volume 0
      }
    }
    return left;
  }
  bool Playing(int voice = 0) { return (sceSasGetEndFlag() & (1u << voice)) == 0; }
  std::vector<uint8_t> data_;
};

// Each filter predicts from the last two samples with its own pair of weights; the residual is the
// nibble shifted up to 16 bits and down by the shift. Out-of-range filters and shifts are taken as 0
// and 12.
TEST(VagDecode, FiltersShiftsAndClamping) {
  struct Case {
    int filter, shift;
    int32_t hist0, hist1;
    int nibble;
    int expected;  // the first sample
  } cases[] = {
      {0, 12, 1000, 500, 3, 3},                      // no prediction
      {1, 12, 1000, 500, 0, (1000 * 60 + 32) >> 6},  // 60/64 of the last
      {2, 12, 1000, 500, 0, (1000 * 115 - 500 * 52 + 32) >> 6},
      {3, 12, 1000, 500, 0, (1000 * 98 - 500 * 55 + 32) >> 6},
      {4, 12, 1000, 500, 0, (1000 * 122 - 500 * 60 + 32) >> 6},
      {0, 0, 0, 0, 7, 7 << 12},  // shift 0: full scale
      {0, 0, 0, 0, -8, -32768},
      {4, 0, 32000, -32000, 7, 32767},  // clamped
      {7, 12, 1000, 500, 2, 2},         // filter 7 acts as 0
      {0, 15, 0, 0, 5, 5},              // shift 15 acts as 12
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = Block(c.filter, c.shift, 0, {c.nibble});
    int32_t hist[2] = {c.hist0, c.hist1};
    int16_t out[kVagBlockSamples];
    PlatformVagDecodeBlock(b.data(), hist, out);
    EXPECT_EQ(out[0], c.expected) << "filter " << c.filter << " shift " << c.shift;
  }
  // the history carries on within the block: filter 1 decays a step
  std::vector<uint8_t> b = Block(1, 12, 0, {});
  int32_t hist[2] = {6400, 0};
  int16_t out[kVagBlockSamples];
  PlatformVagDecodeBlock(b.data(), hist, out);
  EXPECT_EQ(out[0], 6000);
  EXPECT_EQ(out[1], (6000 * 60 + 32) >> 6);
  EXPECT_EQ(hist[0], out[27]);
  EXPECT_EQ(hist[1], out[26]);
}

// At pitch 2048 a sample made at 22050 Hz plays at its own pitch into the 44100 Hz output: a 1 kHz
// tone stays 1 kHz and lasts twice as many output samples as it has source samples.
TEST_F(SasTest, HalfPitchPlaysA22kSampleAtItsOwnRate) {
  const int n = 2205;  // 0.1 s at 22050 Hz
  const std::vector<uint8_t> tone = Encoded(Sine(1000, 22050, n));
  struct Case {
    int pitch;
    int crossings;  // rising zero crossings in the first 0.05 s of output
    int length;     // output samples until the voice ends
  } cases[] = {{2048, 50, 2 * n}, {4096, 100, n}};
  for (const Case& c : cases) {
    Play(tone, c.pitch);
    std::vector<int16_t> out = Mix(2 * n + 256);
    int crossings = 0;
    for (int i = 1; i < 2205; i++) crossings += out[size_t(i - 1)] < 0 && out[size_t(i)] >= 0;
    EXPECT_NEAR(crossings, c.crossings, 1) << c.pitch;
    int last = 0;
    for (int i = 0; i < int(out.size()); i++)
      if (std::abs(out[size_t(i)]) > 200) last = i;
    // the encoder pads the last block with silence
    EXPECT_NEAR(last, c.length, 2 * kVagBlockSamples * kSasPitchBase / c.pitch) << c.pitch;
    EXPECT_FALSE(Playing()) << c.pitch;
  }
}

// Loop flags: a sound goes back to the block flagged loop start after a block flagged end and repeat;
// a plain end stops it; a nonzero loop flag of the voice makes any sound go round.
TEST_F(SasTest, LoopFlagsAndTheVoicesLoopFlag) {
  const std::vector<int> ramp = {1, 2, 3, 4, 5, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
  // block 0 silence, block 1 (loop start) a step up, block 2 (end + repeat) silence again
  const std::vector<uint8_t> looping =
      Cat({Block(0, 12, 0, {}), Block(0, 4, kVagFlagLoopStart, ramp), Block(0, 12, kVagFlagEnd | kVagFlagRepeat, {})});
  Play(looping);
  std::vector<int16_t> out = Mix(28 * 10);
  EXPECT_TRUE(Playing());
  // the step of block 1 sounds again at samples 28 + 56k
  for (int k = 0; k < 4; k++) EXPECT_EQ(out[size_t(28 + 56 * k + 6)], 7 << 8) << k;
  EXPECT_EQ(out[size_t(56 + 6)], 0);

  const std::vector<uint8_t> once = Cat({Block(0, 4, 0, ramp), Block(0, 4, kVagFlagEnd, ramp), Block(0, 4, 0, ramp)});
  Play(once);
  out = Mix(28 * 4);
  EXPECT_FALSE(Playing());
  EXPECT_EQ(out[size_t(28 + 6)], 7 << 8);  // the end block itself plays
  EXPECT_EQ(out[size_t(56 + 6)], 0);       // nothing after it

  // the same blocks with the voice's loop flag: back to the first block after the end flag
  Play(once, kSasPitchBase, 1);
  out = Mix(28 * 6);
  EXPECT_TRUE(Playing());
  EXPECT_EQ(out[size_t(56 + 6)], 7 << 8);
  // data that runs out without an end flag stops, or loops with the flag
  const std::vector<uint8_t> open = Cat({Block(0, 4, 0, ramp)});
  Play(open);
  Mix(28 * 3);
  EXPECT_FALSE(Playing());
  Play(open, kSasPitchBase, 1);
  out = Mix(28 * 3);
  EXPECT_TRUE(Playing());
  EXPECT_EQ(out[size_t(28 + 6)], 7 << 8);
}

// The envelope: a linear attack to the maximum, a decay to the sustain level (half), a sustain slope,
// and after key off a release that ends the voice.
TEST_F(SasTest, EnvelopeShapeAndKeyOffRelease) {
  const std::vector<uint8_t> hold = Cat({Block(0, 12, kVagFlagLoopStart | kVagFlagEnd | kVagFlagRepeat, {})});
  const int32_t attack = kSasEnvelopeMax / 256, decay = kSasEnvelopeMax / 512, sustain = 1000,
                release = kSasEnvelopeMax / 256;
  Play(hold);
  ASSERT_EQ(sceSasSetADSR(0, 15, attack, decay, sustain, release), 0);
  ASSERT_EQ(sceSasSetKeyOn(0), 0);
  struct Step {
    int samples;     // mixed since the last step
    int64_t height;  // expected envelope height after them
  } steps[] = {
      {64, 64LL * attack},                         // attack rises
      {192, kSasEnvelopeMax},                      // reaches the maximum at sample 256
      {64, kSasEnvelopeMax - 64LL * decay},        // decay
      {256, kSasSustainLevel - (64LL * sustain)},  // sustain level after 256 decay samples, then the slope
  };
  for (const Step& s : steps) {
    Mix(s.samples);
    EXPECT_EQ(sceSasGetEnvelopeHeight(0), s.height) << s.samples;
  }
  const int before = sceSasGetEnvelopeHeight(0);
  ASSERT_EQ(sceSasSetKeyOff(0), 0);
  Mix(64);
  EXPECT_EQ(sceSasGetEnvelopeHeight(0), before - 64 * release);
  EXPECT_TRUE(Playing());
  Mix(128);  // the rest of the release
  EXPECT_FALSE(Playing());
  EXPECT_EQ(sceSasGetEnvelopeHeight(0), 0);

  // a release of 0 ends the voice at once; an attack of 0 starts at the maximum
  Play(hold);
  ASSERT_EQ(sceSasSetADSR(0, kSasAdsrAttack | kSasAdsrRelease, 0, 0, 0, 0), 0);
  ASSERT_EQ(sceSasSetKeyOn(0), 0);
  Mix(64);
  EXPECT_EQ(sceSasGetEnvelopeHeight(0), kSasEnvelopeMax - 64LL * decay);  // decay kept from before
  ASSERT_EQ(sceSasSetKeyOff(0), 0);
  Mix(64);
  EXPECT_FALSE(Playing());
}

// Volumes scale each side (4096 = as it is); a voice plays at the envelope's height.
TEST_F(SasTest, VolumesScaleEachSide) {
  const std::vector<uint8_t> dc =
      Cat({Block(0, 0, kVagFlagLoopStart | kVagFlagEnd | kVagFlagRepeat, std::vector<int>(28, 2))});  // 2 << 12 = 8192
  data_ = dc;
  ASSERT_EQ(sceSasSetVoice(5, data_.data(), int(data_.size()), 0), 0);
  ASSERT_EQ(sceSasSetVolume(5, kSasVolumeMax, -kSasVolumeMax / 2, 0, 0), 0);
  ASSERT_EQ(sceSasSetKeyOn(5), 0);
  int16_t grain[2 * 64];
  ASSERT_EQ(sceSasCore(grain), 0);
  EXPECT_EQ(grain[2 * 10], 8192);
  EXPECT_EQ(grain[2 * 10 + 1], -4096);
}

// Refused calls: a voice out of range, a sample that is not whole blocks, a pitch or volume out of
// range; a voice left without a sample plays nothing.
TEST_F(SasTest, BadCallsAreRefusedAndPlayNothing) {
  const uint8_t bytes[40] = {};
  EXPECT_EQ(sceSasSetVoice(32, bytes, 16, 0), kSasErrorVoice);
  EXPECT_EQ(sceSasSetVoice(-1, bytes, 16, 0), kSasErrorVoice);
  for (int size : {0, -16, 8, 40}) EXPECT_EQ(sceSasSetVoice(0, bytes, size, 0), kSasErrorAddress) << size;
  EXPECT_EQ(sceSasSetVoice(0, nullptr, 16, 0), kSasErrorAddress);
  EXPECT_EQ(sceSasSetKeyOn(0), 0);
  EXPECT_FALSE(Playing());
  EXPECT_EQ(sceSasSetPitch(0, kSasPitchMax + 1), kSasErrorPitch);
  EXPECT_EQ(sceSasSetVolume(0, kSasVolumeMax + 1, 0, 0, 0), kSasErrorVolume);
  EXPECT_EQ(sceSasInit(64, 32, 0, 44100), kSasErrorBusy);
  sceSasExit();
  EXPECT_EQ(sceSasCore(nullptr), kSasErrorNotInit);
  EXPECT_EQ(sceSasInit(100, 32, 0, 44100), kSasErrorArgument);
  EXPECT_EQ(sceSasInit(64, 33, 0, 44100), kSasErrorArgument);
  EXPECT_EQ(sceSasInit(64, 32, 0, 48000), kSasErrorArgument);
  ASSERT_EQ(sceSasInit(64, 32, 0, 44100), 0);
}

}  // namespace
