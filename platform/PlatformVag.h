// VAG sound files: a 48-byte header, then ADPCM in blocks of 16 bytes of 28 samples each.
//
// Header (big-endian words): "VAGp", version, 0, data size in bytes (the blocks), sample rate,
// 12 reserved bytes, a 16-byte name. Players read the blocks only; the header is for tools.
//
// Block: byte 0 holds the shift (low nibble) and the filter (high nibble); byte 1 the flags; bytes
// 2-15 the 28 four-bit residuals, low nibble first. A sample is
//     s = (residual << 12 as a signed 16-bit value) >> shift
//       + (previous x f0 + the one before x f1 + 32) >> 6,
// clamped to 16 bits, with the filter pairs (f0, f1) of kVagFilters. Filters above 4 are taken as
// filter 0 and shifts above 12 as 12, so that every byte string decodes to something.
// Flags: kVagFlagLoopStart marks the block where a loop starts; kVagFlagEnd ends the sample (or its
// loop) after the block; with kVagFlagRepeat as well the sound goes back to its loop start.
//
// Header only, so that the tools that write VAG files use the same rules as the mixer that plays
// them.
#pragma once

#include <algorithm>
#include <cstdint>

constexpr int kVagHeaderSize = 48;
constexpr int kVagBlockSize = 16;
constexpr int kVagBlockSamples = 28;
constexpr int kVagFilterCount = 5;
constexpr int kVagShiftMax = 12;
constexpr uint8_t kVagFlagEnd = 0x01;
constexpr uint8_t kVagFlagRepeat = 0x02;
constexpr uint8_t kVagFlagLoopStart = 0x04;
constexpr int32_t kVagFilters[kVagFilterCount][2] = {{0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}};

// Decodes one block into 28 samples; hist holds the last two samples (hist[0] the latest) and is
// updated. Returns the block's flags.
inline uint8_t PlatformVagDecodeBlock(const uint8_t* block, int32_t hist[2], int16_t out[kVagBlockSamples]) {
  int shift = block[0] & 0x0F;
  int filter = block[0] >> 4;
  if (filter >= kVagFilterCount) filter = 0;
  if (shift > kVagShiftMax) shift = kVagShiftMax;
  const int32_t f0 = kVagFilters[filter][0], f1 = kVagFilters[filter][1];
  for (int i = 0; i < kVagBlockSamples; i++) {
    const int nibble = (block[2 + i / 2] >> ((i & 1) * 4)) & 0x0F;
    const int32_t residual = int32_t(int16_t(uint16_t(nibble << 12))) >> shift;
    const int32_t s = std::clamp(residual + ((hist[0] * f0 + hist[1] * f1 + 32) >> 6), -32768, 32767);
    hist[1] = hist[0];
    hist[0] = s;
    out[i] = int16_t(s);
  }
  return block[1];
}
