// The sound file formats the tools write and read: 16-bit PCM WAV files, VAG files (ADPCM, the
// format of platform/PlatformVag.h) and Ogg Vorbis music files (libvorbisenc).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WavSound {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved
};
// Reads a PCM WAV file of 16-bit samples, 1 or 2 channels. False with a message otherwise.
bool WavRead(const std::vector<uint8_t>& bytes, WavSound* out, std::string* error);
std::vector<uint8_t> WavWrite(const WavSound& sound);

// Encodes mono samples as a VAG file: the 48-byte header (name cut to 15 characters), then the
// blocks. Every block takes the filter and shift that give the least squared error, with the
// decoder's own rounding, so the encoder and the mixer agree on every sample. The last block carries
// the end flag; with `loop` the first block carries the loop start and the last end and repeat, so
// the sound goes round for ever.
std::vector<uint8_t> VagEncode(const std::vector<int16_t>& mono, int rate, bool loop, const std::string& name);

// Encodes interleaved stereo samples at 44100 Hz as an Ogg Vorbis stream (variable bit rate,
// `quality` -0.1 to 1), with the comments "LOOPSTART" and "LOOPEND" when loopEnd >= 0.
bool MusicEncode(const std::vector<int16_t>& stereo, float quality, int64_t loopStart, int64_t loopEnd,
                 std::vector<uint8_t>* out, std::string* error);

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out);
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
