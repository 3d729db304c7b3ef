#include "platform/PlatformAtrac.h"

#include <vorbis/vorbisfile.h>

#include <strings.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/PlatformAudio.h"

namespace {

// Bytes of stream that are always enough for the next packet: an Ogg page is at most 65307 bytes.
constexpr uint32_t kMargin = 0x10000;
// Bytes a frame of 2048 samples surely fits in, for counting the frames a buffer holds.
constexpr uint32_t kFrameBytesBound = 4096;

struct Decoder {
  bool used = false;
  uint8_t* buf = nullptr;
  uint32_t cap = 0;
  // the ring: `avail` bytes of stream from `readPos` on; the next byte asked for is at `fileNext`
  uint32_t readPos = 0;
  uint32_t avail = 0;
  uint32_t fileNext = 0;
  bool allIn = false;   // the rest of the stream is in the buffer
  bool memory = false;  // the whole stream was in the first buffer
  uint32_t asked = 0;   // what the last stream data information offered

  OggVorbis_File vf;
  bool open = false;
  int channels = 0;
  int64_t endSample = -1;
  int64_t loopStart = 0, loopEnd = -1;
  int loops = 0;
  int64_t pos = 0;   // sample number of the next decoded sample of this pass
  int64_t skip = 0;  // samples to drop at the start of this pass (a loop going back)
  bool finished = false;
  int error = 0;
};

std::mutex gLock;
Decoder gDecoder[kAtracDecoderMax];

Decoder* Get(int id) {
  if (id < 0 || id >= kAtracDecoderMax || !gDecoder[id].used) return nullptr;
  return &gDecoder[id];
}

size_t ReadRing(void* ptr, size_t size, size_t nmemb, void* source) {
  Decoder& d = *static_cast<Decoder*>(source);
  size_t want = size * nmemb, got = 0;
  uint8_t* out = static_cast<uint8_t*>(ptr);
  while (got < want && d.avail > 0) {
    const uint32_t run = std::min<uint32_t>({uint32_t(want - got), d.avail, d.cap - d.readPos});
    std::memcpy(out + got, d.buf + d.readPos, run);
    got += run;
    d.avail -= run;
    d.readPos = (d.readPos + run) % d.cap;
  }
  if (d.avail == 0) d.readPos = 0;  // an empty ring takes new data from its start
  return size ? got / size : 0;
}

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Walks the Ogg pages of the buffer: true when its last complete page ends the stream; the sample
// count of the stream goes to *samples.
bool FindLastPage(const uint8_t* p, uint32_t n, int64_t* samples) {
  uint32_t at = 0;
  while (at + 27 <= n) {
    if (std::memcmp(p + at, "OggS", 4) != 0) return false;
    const uint8_t segments = p[at + 26];
    if (at + 27 + segments > n) return false;
    uint32_t body = 0;
    for (int i = 0; i < segments; i++) body += p[at + 27 + i];
    const uint32_t size = 27 + segments + body;
    if (at + size > n) return false;
    if (p[at + 5] & 0x04) {
      *samples = int64_t(uint64_t(Le32(p + at + 6)) | uint64_t(Le32(p + at + 10)) << 32);
      return true;
    }
    at += size;
  }
  return false;
}

int64_t CommentValue(vorbis_comment* vc, const char* key) {
  const size_t n = std::strlen(key);
  for (int i = 0; vc && i < vc->comments; i++) {
    const char* c = vc->user_comments[i];
    if (c && strncasecmp(c, key, n) == 0 && c[n] == '=') {
      char* end = nullptr;
      long long v = std::strtoll(c + n + 1, &end, 10);
      if (end != c + n + 1 && v >= 0) return v;
    }
  }
  return -1;
}

// Opens the stream at its start; the caller made sure enough data is buffered.
int Open(Decoder& d) {
  ov_callbacks cb{ReadRing, nullptr, nullptr, nullptr};
  const int r = ov_open_callbacks(&d, &d.vf, nullptr, 0, cb);
  if (r < 0) {
    d.error = r;
    return kAtracErrorUnknownFormat;
  }
  d.open = true;
  const vorbis_info* info = ov_info(&d.vf, -1);
  if (!info || info->rate != kPspAudioRate || info->channels < 1 || info->channels > 2) {
    d.error = OV_EIMPL;
    ov_clear(&d.vf);
    d.open = false;
    return kAtracErrorUnknownFormat;
  }
  d.channels = info->channels;
  return 0;
}

void Close(Decoder& d) {
  if (d.open) ov_clear(&d.vf);
  d.open = false;
}

int RemainFrames(const Decoder& d) {
  if (d.allIn) return kAtracRemainAllData;
  return d.avail > kMargin ? int((d.avail - kMargin) / kFrameBytesBound) : 0;
}

// Back to the loop start: decode the stream again from its beginning and drop what lies before it.
void GoBack(Decoder& d) {
  Close(d);
  d.pos = 0;
  d.skip = d.loopStart;
  if (d.memory) {
    d.readPos = 0;
    d.avail = d.cap;
  } else {
    d.readPos = 0;
    d.avail = 0;
    d.fileNext = 0;
    d.allIn = false;
  }
  if (d.loops > 0) d.loops--;
}

}  // namespace

int sceAtracSetDataAndGetID(void* buffer, uint32_t bufferSize) {
  if (!buffer || bufferSize == 0) return kAtracErrorArgument;
  std::lock_guard<std::mutex> g(gLock);
  int id = 0;
  while (id < kAtracDecoderMax && gDecoder[id].used) id++;
  if (id == kAtracDecoderMax) return kAtracErrorNoId;
  Decoder& d = gDecoder[id];
  d = Decoder{};
  d.used = true;
  d.buf = static_cast<uint8_t*>(buffer);
  d.cap = bufferSize;
  d.avail = bufferSize;
  d.fileNext = bufferSize;
  int64_t samples = 0;
  d.memory = d.allIn = FindLastPage(d.buf, bufferSize, &samples);
  if (d.memory && samples > 0) d.endSample = samples - 1;
  if (int r = Open(d)) {
    d.used = false;
    return r;
  }
  vorbis_comment* vc = ov_comment(&d.vf, -1);
  const int64_t ls = CommentValue(vc, "LOOPSTART"), le = CommentValue(vc, "LOOPEND");
  d.loopStart = ls >= 0 ? ls : 0;
  d.loopEnd = le >= 0 ? le : d.endSample;
  if (d.endSample >= 0) d.loopEnd = std::min(d.loopEnd < 0 ? d.endSample : d.loopEnd, d.endSample);
  if (d.loopEnd >= 0 && d.loopStart > d.loopEnd) d.loopStart = 0;
  return id;
}

int sceAtracGetSoundSample(int id, int* endSample, int* loopStart, int* loopEnd) {
  std::lock_guard<std::mutex> g(gLock);
  Decoder* d = Get(id);
  if (!d) return kAtracErrorBadId;
  if (endSample) *endSample = int(d->endSample);
  if (loopStart) *loopStart = int(d->loopStart);
  if (loopEnd) *loopEnd = int(d->loopEnd);
  return 0;
}

int sceAtracSetLoopNum(int id, int loops) {
  std::lock_guard<std::mutex> g(gLock);
  Decoder* d = Get(id);
  if (!d) return kAtracErrorBadId;
  d->loops = loops < 0 ? -1 : loops;
  return 0;
}

int sceAtracGetRemainFrame(int id, int* remainFrames) {
  std::lock_guard<std::mutex> g(gLock);
  Decoder* d = Get(id);
  if (!d) return kAtracErrorBadId;
  if (remainFrames) *remainFrames = RemainFrames(*d);
  return 0;
}

int sceAtracDecodeData(int id, int16_t* out, int* samples, int* finish, int* remainFrames) {
  std::lock_guard<std::mutex> g(gLock);
  Decoder* d = Get(id);
  if (!d) return kAtracErrorBadId;
  if (!out) return kAtracErrorArgument;
  int produced = 0;
  auto report = [&](int result) {
    if (samples) *samples = produced;
    if (finish) *finish = d->finished ? 1 : 0;
    if (remainFrames) *remainFrames = RemainFrames(*d);
    return result;
  };
  if (d->finished) return report(0);
  while (produced < kAtracFrameSamples) {
    const bool enough = d->allIn || d->avail >= kMargin;
    if (!d->open) {
      if (!enough) return report(produced ? 0 : kAtracErrorNoData);
      if (int r = Open(*d)) return report(r);
    }
    if (!enough) return report(produced ? 0 : kAtracErrorNoData);
    int16_t pcm[kAtracFrameSamples * 2];
    const int want = std::min(kAtracFrameSamples, kAtracFrameSamples - produced) * d->channels * 2;
    int section = 0;
    const long got = ov_read(&d->vf, reinterpret_cast<char*>(pcm), want, 0, 2, 1, &section);
    if (got == OV_HOLE) continue;  // a gap in the stream: go on after it
    if (got < 0) {
      d->error = int(got);
      return report(kAtracErrorDecode);
    }
    if (got == 0) {
      // the end of the stream: now its length is known
      if (d->endSample < 0) d->endSample = d->pos - 1;
      if (d->loopEnd < 0 || d->loopEnd > d->endSample) d->loopEnd = d->endSample;
      if (d->loops != 0 && d->pos > d->loopStart) {
        GoBack(*d);
        continue;
      }
      d->finished = true;
      return report(0);
    }
    const bool looping = d->loops != 0 && d->loopEnd >= 0;
    int n = int(got / (2 * d->channels));
    int from = 0;
    if (d->skip > d->pos) from = int(std::min<int64_t>(n, d->skip - d->pos));
    int upto = n;
    if (looping && d->pos + n > d->loopEnd + 1) upto = int(std::max<int64_t>(d->loopEnd + 1 - d->pos, from));
    for (int i = from; i < upto; i++) {
      const int16_t l = pcm[i * d->channels], r = pcm[i * d->channels + d->channels - 1];
      out[2 * produced] = l;
      out[2 * produced + 1] = r;
      produced++;
    }
    d->pos += n;
    if (upto < n) GoBack(*d);
  }
  return report(0);
}

int sceAtracGetStreamDataInfo(int id, uint8_t** writePointer, uint32_t* writableBytes, uint32_t* readOffset) {
  std::lock_guard<std::mutex> g(gLock);
  Decoder* d = Get(id);
  if (!d) return kAtracErrorBadId;
  uint32_t write = (d->readPos + d->avail) % d->cap, room = 0;
  if (!d->allIn) {
    const uint32_t free = d->cap - d->avail;
    room = std::min({free, d->cap - write, kAtracStreamChunkMax});
  }
  d->asked = room;
  if (writePointer) *writePointer = d->buf + write;
  if (writableBytes) *writableBytes = room;
  if (readOffset) *readOffset = d->fileNext;
  return 0;
}

int sceAtracAddStreamData(int id, uint32_t bytes) {
  std::lock_guard<std::mutex> g(gLock);
  Decoder* d = Get(id);
  if (!d) return kAtracErrorBadId;
  if (d->allIn) return bytes ? kAtracErrorAllData : 0;
  if (bytes > d->asked) return kAtracErrorAddData;
  d->avail += bytes;
  d->fileNext += bytes;
  if (bytes < d->asked) d->allIn = true;  // the file has ended
  d->asked -= bytes;
  return 0;
}

int sceAtracGetInternalErrorInfo(int id, int* error) {
  std::lock_guard<std::mutex> g(gLock);
  Decoder* d = Get(id);
  if (!d) return kAtracErrorBadId;
  if (error) *error = d->error;
  return 0;
}

int sceAtracReleaseAtracID(int id) {
  std::lock_guard<std::mutex> g(gLock);
  Decoder* d = Get(id);
  if (!d) return kAtracErrorBadId;
  Close(*d);
  d->used = false;
  return 0;
}
