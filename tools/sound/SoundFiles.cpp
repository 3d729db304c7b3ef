/*
 * Converts 16-bit samples to and from WAV bytes, and encodes them as VAG or Ogg Vorbis. The
 * conversions work on byte vectors in memory, and the two helpers at the end move such vectors
 * from and to disk. The VAG encoder tries every filter and shift on each block through TryBlock,
 * carrying the decoder's two-sample history from block to block, so blocks must be encoded in
 * order. The music encoder feeds libvorbis in small pieces and collects finished Ogg pages as they
 * come out.
 */
#include "tools/sound/SoundFiles.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/PlatformVag.h"
#include "tools/common/ToolFiles.h"

namespace {

// Built byte by byte, so neither the host's byte order nor the pointer's alignment matters: 44 AC
// 00 00 gives 44100.
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void PutLe32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; i++) v.push_back(uint8_t(x >> (8 * i)));
}
void PutLe16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void PutTag(std::vector<uint8_t>& v, const char* tag) {
  for (const char* c = tag; *c; c++) v.push_back(uint8_t(*c));
}
// Writes in place, highest byte first as the VAG header needs, so the four bytes must already
// exist.
void PutBe32(uint8_t* p, uint32_t x) {
  for (int i = 0; i < 4; i++) p[i] = uint8_t(x >> (24 - 8 * i));
}

// One block: the residuals for a filter and shift, decoded as the mixer decodes them; returns the
// squared error and leaves the decoder's history in hist.
int64_t TryBlock(const int16_t* x, int filter, int shift, int32_t hist[2], uint8_t block[kVagBlockSize]) {
  const int32_t f0 = kVagFilters[filter][0], f1 = kVagFilters[filter][1];
  int64_t err = 0;
  // The first byte packs both choices: filter 2 with shift 5 gives 25 hex. The second byte is left
  // unset for VagEncode to fill with flags.
  block[0] = uint8_t(filter << 4 | shift);
  std::memset(block + 2, 0, kVagBlockSize - 2);
  for (int i = 0; i < kVagBlockSamples; i++) {
    // Weights are in 64ths, and adding 32 rounds to nearest: a previous sample of 100 with weights
    // 60 and 0 predicts 6032 >> 6 = 94.
    const int32_t predicted = (hist[0] * f0 + hist[1] * f1 + 32) >> 6;
    const int32_t want = int32_t(x[i]) - predicted;
    // residual r gives (r << 12) >> shift; choose the nearest r in -8..7
    const double scaled = double(want) * double(1 << shift) / 4096.0;
    // With a wanted difference of 100 and shift 8, 6.25 rounds to 6, which decodes to 96.
    int r = int(std::lround(scaled));
    r = std::clamp(r, -8, 7);
    // try the neighbours too: the clamp and the decoder's shift rounding may favour them
    int best = r;
    int64_t bestErr = -1;
    int32_t bestS = 0;
    for (int c = r - 1; c <= r + 1; c++) {
      if (c < -8 || c > 7) continue;
      // The casts sign-extend the four-bit value: -3 becomes D000 hex, that is -12288, and shift 4
      // makes it -768.
      const int32_t s = std::clamp((int32_t(int16_t(uint16_t(c << 12))) >> shift) + predicted, -32768, 32767);
      const int64_t e = int64_t(s - x[i]) * (s - x[i]);
      if (bestErr < 0 || e < bestErr) bestErr = e, best = c, bestS = s;
    }
    err += bestErr;
    // Even samples take the low half of a byte and odd ones the high half. The OR relies on the
    // block having been zeroed.
    block[2 + i / 2] |= uint8_t((best & 0x0F) << ((i & 1) * 4));
    // History keeps the decoded sample, not the input, so the next prediction matches the
    // decoder's and errors are not hidden from the search.
    hist[1] = hist[0];
    hist[0] = bestS;
  }
  return err;
}

}  // namespace

bool WavRead(const std::vector<uint8_t>& b, WavSound* out, std::string* error) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    *error = "not a RIFF WAVE file";
    return false;
  }
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const uint32_t size = Le32(b.data() + at + 4);
    const uint8_t* body = b.data() + at + 8;
    // Compared by subtraction because adding a huge size to the position could wrap; the loop
    // condition keeps the right side from going below zero.
    if (size > b.size() - at - 8) {
      *error = "a chunk runs past the end of the file";
      return false;
    }
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
      if (size < 16 || Le16(body) != 1 || Le16(body + 14) != 16) {
        *error = "only 16-bit PCM WAV files are read";
        return false;
      }
      out->channels = Le16(body + 2);
      out->rate = int(Le32(body + 4));
      if (out->channels < 1 || out->channels > 2 || out->rate < 1000 || out->rate > 192000) {
        *error = "only 1 or 2 channels at 1000 to 192000 Hz";
        return false;
      }
      haveFormat = true;
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      // The channel count from the format is needed below to trim the samples to whole frames.
      if (!haveFormat) {
        *error = "the data chunk comes before the format";
        return false;
      }
      out->samples.resize(size / 2);
      for (size_t i = 0; i < out->samples.size(); i++) out->samples[i] = int16_t(Le16(body + 2 * i));
      // Drops an incomplete last frame: 7 samples in stereo become 6.
      out->samples.resize(out->samples.size() / size_t(out->channels) * size_t(out->channels));
      return true;
    }
    // Chunks start at even offsets, and the pad byte is not counted in the size: a 5-byte chunk
    // advances 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  *error = "no data chunk";
  return false;
}

std::vector<uint8_t> WavWrite(const WavSound& s) {
  std::vector<uint8_t> v;
  const uint32_t data = uint32_t(s.samples.size() * 2);
  PutTag(v, "RIFF");
  // The 36 covers what follows this field before the samples: 4 for "WAVE", 24 for the format
  // chunk and 8 for the data chunk's header.
  PutLe32(v, 36 + data);
  PutTag(v, "WAVEfmt ");
  PutLe32(v, 16);
  PutLe16(v, 1);
  PutLe16(v, uint16_t(s.channels));
  PutLe32(v, uint32_t(s.rate));
  PutLe32(v, uint32_t(s.rate * s.channels * 2));
  PutLe16(v, uint16_t(s.channels * 2));
  PutLe16(v, 16);
  PutTag(v, "data");
  PutLe32(v, data);
  for (int16_t x : s.samples) PutLe16(v, uint16_t(x));
  return v;
}

std::vector<uint8_t> VagEncode(const std::vector<int16_t>& mono, int rate, bool loop, const std::string& name) {
  // Rounds up, and the last block is filled with silence. Empty input still gives one block, which
  // can carry the end flag.
  const size_t blocks = std::max<size_t>(1, (mono.size() + kVagBlockSamples - 1) / kVagBlockSamples);
  std::vector<uint8_t> out(kVagHeaderSize + blocks * kVagBlockSize, 0);
  std::memcpy(out.data(), "VAGp", 4);
  PutBe32(out.data() + 4, 0x20);
  PutBe32(out.data() + 12, uint32_t(blocks * kVagBlockSize));
  PutBe32(out.data() + 16, uint32_t(rate));
  // Stopping at 15 leaves the sixteenth byte zero, so the name stays terminated.
  std::memcpy(out.data() + 32, name.data(), std::min<size_t>(name.size(), 15));
  int32_t hist[2] = {0, 0};
  for (size_t b = 0; b < blocks; b++) {
    int16_t x[kVagBlockSamples] = {};
    for (int i = 0; i < kVagBlockSamples; i++) {
      const size_t k = b * kVagBlockSamples + size_t(i);
      if (k < mono.size()) x[i] = mono[k];
    }
    uint8_t best[kVagBlockSize], trial[kVagBlockSize];
    int64_t bestErr = -1;
    int32_t bestHist[2] = {0, 0};
    for (int filter = 0; filter < kVagFilterCount; filter++) {
      for (int shift = 0; shift <= kVagShiftMax; shift++) {
        // Each trial starts from a copy of the history, since TryBlock changes it; the winner's
        // history is carried on below. On equal error the earlier pair stays.
        int32_t h[2] = {hist[0], hist[1]};
        const int64_t e = TryBlock(x, filter, shift, h, trial);
        if (bestErr < 0 || e < bestErr) {
          bestErr = e;
          std::memcpy(best, trial, sizeof best);
          bestHist[0] = h[0], bestHist[1] = h[1];
        }
      }
    }
    hist[0] = bestHist[0], hist[1] = bestHist[1];
    uint8_t flags = 0;
    if (loop && b == 0) flags |= kVagFlagLoopStart;
    // A looped sound of one block carries start, end and repeat together.
    if (b + 1 == blocks) flags |= loop ? uint8_t(kVagFlagEnd | kVagFlagRepeat) : kVagFlagEnd;
    best[1] = flags;
    std::memcpy(out.data() + kVagHeaderSize + b * kVagBlockSize, best, kVagBlockSize);
  }
  return out;
}

bool MusicEncode(const std::vector<int16_t>& stereo, float quality, int64_t loopStart, int64_t loopEnd,
                 std::vector<uint8_t>* out, std::string* error) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, 44100, quality) != 0) {
    vorbis_info_clear(&vi);
    *error = "the Vorbis encoder refused the quality";
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  if (loopEnd >= 0) {
    vorbis_comment_add_tag(&vc, "LOOPSTART", std::to_string(loopStart).c_str());
    vorbis_comment_add_tag(&vc, "LOOPEND", std::to_string(loopEnd).c_str());
  }
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x71756a);  // a fixed serial number: the same input gives the same file
  ogg_packet header, comments, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
  // The three header packets must come first, in this order. The flush below then closes their
  // page so that audio begins on a new one.
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &code);
  out->clear();
  ogg_page page;
  // A page points into memory owned by the stream, so its bytes are copied before the next Ogg
  // call can reuse it.
  auto emit = [&] {
    out->insert(out->end(), page.header, page.header + page.header_len),
        out->insert(out->end(), page.body, page.body + page.body_len);
  };
  while (ogg_stream_flush(&os, &page) != 0) emit();
  const size_t frames = stereo.size() / 2;
  size_t at = 0;
  bool eos = false;
  while (!eos) {
    // For 2500 frames the passes take 1024, 1024 and 452, and then 0.
    const size_t n = std::min<size_t>(1024, frames - at);
    if (n == 0) {
      // A count of zero tells libvorbis that the input has ended. It then marks the last packet,
      // whose page sets eos and ends the loop; empty input comes straight here.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, int(n));
      for (size_t i = 0; i < n; i++) {
        buf[0][i] = stereo[2 * (at + i)] / 32768.0f;
        buf[1][i] = stereo[2 * (at + i) + 1] / 32768.0f;
      }
      vorbis_analysis_wrote(&vd, int(n));
      at += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) {
          emit();
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  // The info goes last because the encoder state refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out) {
  std::string error;
  return ToolReadFile(path, out, &error);
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing comes first in the test so that it happens even after a short write, and a failure to
  // flush buffered bytes counts as a failed write.
  return std::fclose(f) == 0 && ok;
}
