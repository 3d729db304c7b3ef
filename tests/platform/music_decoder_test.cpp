#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/PlatformAtrac.h"
#include "tools/sound/SoundFiles.h"

namespace {

// A stereo tone (left 440 Hz, right 660 Hz) of n samples, with some noise, as an Ogg Vorbis stream.
std::vector<uint8_t> Piece(int n, int64_t loopStart = -1, int64_t loopEnd = -1, double noise = 0) {
  std::vector<int16_t> pcm(static_cast<size_t>(2 * n));
  uint32_t seed = 1;
  auto rnd = [&] { return double(int32_t(seed = seed * 1664525u + 1013904223u)) / 2147483648.0; };
  for (int i = 0; i < n; i++) {
    pcm[size_t(2 * i)] = int16_t(12000 * std::sin(2 * M_PI * 440 * i / 44100) + noise * rnd());
    pcm[size_t(2 * i + 1)] = int16_t(12000 * std::sin(2 * M_PI * 660 * i / 44100) + noise * rnd());
  }
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(MusicEncode(pcm, 0.4f, loopStart, loopEnd, &out, &error)) << error;
  return out;
}

struct Decoded {
  std::vector<int16_t> pcm;
  int calls = 0;
  int error = 0;  // the first failed call's code
  bool finished = false;
};

// Decodes to the end from memory.
Decoded DecodeAll(int id, int maxCalls = 100000) {
  Decoded run;
  std::vector<int16_t> frame(2 * kAtracFrameSamples);
  while (run.calls < maxCalls) {
    int samples = 0, finish = 0, remain = 0;
    const int r = sceAtracDecodeData(id, frame.data(), &samples, &finish, &remain);
    run.calls++;
    if (r < 0) {
      run.error = r;
      break;
    }
    EXPECT_LE(samples, kAtracFrameSamples);
    run.pcm.insert(run.pcm.end(), frame.begin(), frame.begin() + 2 * samples);
    if (finish) {
      run.finished = true;
      break;
    }
  }
  return run;
}

// A memory source holds the whole piece: the end sample is known, the remaining frames are -1, and
// the samples come out one frame at a time; the loop count repeats the loop region.
TEST(AtracDecoder, MemorySourceLoopsBetweenItsLoopPoints) {
  const int n = 30000;
  struct Case {
    int64_t loopStart, loopEnd;  // the stream's comments (-1: none)
    int loops;
    int expectedSamples;
  } cases[] = {
      {-1, -1, 0, n},                // plays once
      {-1, -1, 2, 3 * n},            // the whole piece twice more
      {10000, 19999, 1, n + 10000},  // the loop region once more
      {10000, 19999, 3, n + 3 * 10000},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> data = Piece(n, c.loopStart, c.loopEnd);
    const int id = sceAtracSetDataAndGetID(data.data(), uint32_t(data.size()));
    ASSERT_GE(id, 0);
    int end = 0, ls = 0, le = 0, remain = 0;
    ASSERT_EQ(sceAtracGetSoundSample(id, &end, &ls, &le), 0);
    EXPECT_EQ(end, n - 1);
    EXPECT_EQ(ls, c.loopStart < 0 ? 0 : c.loopStart);
    EXPECT_EQ(le, c.loopEnd < 0 ? n - 1 : c.loopEnd);
    ASSERT_EQ(sceAtracGetRemainFrame(id, &remain), 0);
    EXPECT_EQ(remain, -1);
    ASSERT_EQ(sceAtracSetLoopNum(id, c.loops), 0);
    Decoded run = DecodeAll(id);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.pcm.size(), size_t(2 * c.expectedSamples)) << c.loops;
    if (c.loopStart > 0 && c.loops > 0) {
      // after the loop end the piece goes on from the loop start: the same samples again
      for (int k = 0; k < 200; k++)
        EXPECT_EQ(run.pcm[size_t(2 * (c.loopEnd + 1 + k))], run.pcm[size_t(2 * (c.loopStart + k))]);
    }
    EXPECT_EQ(sceAtracReleaseAtracID(id), 0);
  }
}

// A file source: the buffer holds the first part of a longer stream; the decoder asks for the rest
// at the file offsets it needs, at most 128 KB at a time, and gives the same samples as from memory.
// With a loop it asks for the file from its start again.
TEST(AtracDecoder, FileSourceReadsOnThroughItsBuffer) {
  const int n = 44100 * 20;
  std::vector<uint8_t> file = Piece(n, -1, -1, 8000);
  ASSERT_GT(file.size(), 300000u);
  const int memId = sceAtracSetDataAndGetID(file.data(), uint32_t(file.size()));
  ASSERT_GE(memId, 0);
  ASSERT_EQ(sceAtracSetLoopNum(memId, 1), 0);
  const Decoded whole = DecodeAll(memId);
  ASSERT_TRUE(whole.finished);
  sceAtracReleaseAtracID(memId);

  std::vector<uint8_t> buffer(200000);
  std::memcpy(buffer.data(), file.data(), buffer.size());
  const int id = sceAtracSetDataAndGetID(buffer.data(), uint32_t(buffer.size()));
  ASSERT_GE(id, 0);
  int end = 0;
  sceAtracGetSoundSample(id, &end, nullptr, nullptr);
  EXPECT_EQ(end, -1);  // not known until the end is read
  ASSERT_EQ(sceAtracSetLoopNum(id, 1), 0);
  Decoded run;
  std::vector<int16_t> frame(2 * kAtracFrameSamples);
  int rewinds = 0;
  uint32_t lastOffset = 0;
  for (int calls = 0; calls < 100000 && !run.finished; calls++) {
    int remain = 0;
    sceAtracGetRemainFrame(id, &remain);
    if (remain >= 0 && remain < 8) {
      uint8_t* where = nullptr;
      uint32_t bytes = 0, offset = 0;
      ASSERT_EQ(sceAtracGetStreamDataInfo(id, &where, &bytes, &offset), 0);
      ASSERT_LE(bytes, kAtracStreamChunkMax);
      ASSERT_GE(where, buffer.data());
      ASSERT_LE(where + bytes, buffer.data() + buffer.size());
      if (offset < lastOffset) rewinds++;
      lastOffset = offset;
      const uint32_t got = offset >= file.size() ? 0 : std::min<uint32_t>(bytes, uint32_t(file.size() - offset));
      std::memcpy(where, file.data() + offset, got);
      ASSERT_EQ(sceAtracAddStreamData(id, got), 0);
      lastOffset = offset + got;
    }
    int samples = 0, finish = 0;
    const int r = sceAtracDecodeData(id, frame.data(), &samples, &finish, &remain);
    if (r == kAtracErrorNoData) continue;  // more data first
    ASSERT_EQ(r, 0);
    run.pcm.insert(run.pcm.end(), frame.begin(), frame.begin() + 2 * samples);
    run.finished = finish != 0;
  }
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(rewinds, 1);
  EXPECT_EQ(run.pcm, whole.pcm);
  sceAtracGetSoundSample(id, &end, nullptr, nullptr);
  EXPECT_EQ(end, n - 1);
  EXPECT_EQ(sceAtracAddStreamData(id, 1), kAtracErrorAllData);
  sceAtracReleaseAtracID(id);
}

// Broken streams: bytes that are no Ogg Vorbis stream are refused; a stream damaged in its middle or
// cut short ends with an error or early, never reading outside its buffer.
TEST(AtracDecoder, BrokenStreamsAreRefusedOrEndWithAnError) {
  const int n = 60000;
  const std::vector<uint8_t> good = Piece(n);
  std::vector<uint8_t> junk(5000, 0x5A);
  EXPECT_EQ(sceAtracSetDataAndGetID(junk.data(), uint32_t(junk.size())), kAtracErrorUnknownFormat);
  std::vector<uint8_t> header(good.begin(), good.begin() + 40);
  EXPECT_LT(sceAtracSetDataAndGetID(header.data(), uint32_t(header.size())), 0);
  EXPECT_EQ(sceAtracSetDataAndGetID(nullptr, 10), kAtracErrorArgument);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2))},
      {"middle overwritten", good},
      {"every 97th byte flipped", good},
  };
  for (size_t i = good.size() / 3; i < good.size() / 3 + 3000; i++) cases[1].bytes[i] = uint8_t(i * 7);
  for (size_t i = 5000; i < good.size(); i += 97) cases[2].bytes[i] ^= 0xFF;
  for (Case& c : cases) {
    const int id = sceAtracSetDataAndGetID(c.bytes.data(), uint32_t(c.bytes.size()));
    if (id < 0) continue;  // refused
    Decoded run = DecodeAll(id, 1000);
    EXPECT_LT(run.calls, 1000) << c.what;
    EXPECT_TRUE(run.finished || run.error < 0) << c.what;
    EXPECT_LE(run.pcm.size(), size_t(2 * n)) << c.what;
    int internal = 0;
    EXPECT_EQ(sceAtracGetInternalErrorInfo(id, &internal), 0);
    if (run.error == kAtracErrorDecode) {
      EXPECT_NE(internal, 0) << c.what;
    }
    sceAtracReleaseAtracID(id);
  }
  int remain;
  EXPECT_EQ(sceAtracGetRemainFrame(3, &remain), kAtracErrorBadId);
  EXPECT_EQ(sceAtracReleaseAtracID(-1), kAtracErrorBadId);
}

}  // namespace
