/*
 * Mixes the blocks written to the channels into one stereo stream and hands it to nothing, a WAV
 * file or the sound device. A write puts its block into a ring at a stream frame number taken from
 * the platform clock, first waiting while the channel is too far ahead. Those writes also move the
 * null and WAV sinks forward, whereas the device fetches frames itself. One struct holds the state
 * behind one non-recursive lock, so code that holds it must not call the public functions that
 * take it.
 */
#include "platform/PlatformAudio.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/PlatformClock.h"
#include "platform/PlatformLog.h"

namespace {

constexpr int kErrorChannel = int(0x80260003);      // channel out of range
constexpr int kErrorNotReserved = int(0x80260004);  // channel not reserved
constexpr int kErrorNoChannel = int(0x80260005);    // no free channel
constexpr int kErrorBusy = int(0x80260002);         // channel in use
constexpr int kErrorSampleCount = int(0x80260006);
constexpr int kErrorFormat = int(0x80260007);
constexpr int kErrorVolume = int(0x8026000B);

// Frame f lives in slot f % kRing. Two blocks of the greatest length, 2 x 65472 = 130944 frames,
// still fit in the 131072 slots.
constexpr int64_t kRing = 1 << 17;  // frames of mixed stream kept ahead (about 3 seconds)

struct Channel {
  bool reserved = false;
  int samples = 0;
  bool mono = false;
  int left = kPspAudioVolumeMax, right = kPspAudioVolumeMax;
  int64_t end = 0;  // stream frame where its queued samples end
};

enum class Sink { Null, Wav, Device };

struct Audio {
  std::mutex lock;
  Channel ch[kPspAudioChannelCount];
  // 32 bits wide so that channels can add past the 16-bit range; clipping waits until the readout.
  // 20000 + 20000 - 10000 comes out as 30000, where clipping at each step would give 22767.
  std::vector<int32_t> ring = std::vector<int32_t>(2 * kRing, 0);
  int64_t played = 0;  // frames handed to the sink
  Sink sink = Sink::Null;
  int latency = 0;
  FILE* wav = nullptr;
  int64_t wavFrames = 0;
  bool waveInit = false;
};

// Allocated once and never destroyed, so threads still making sound while the process exits do not
// meet a dead mutex.
Audio& A() {
  static Audio* a = new Audio;
  return *a;
}

int64_t NowFrame() { return PlatformClockNowUs() * kPspAudioRate / 1000000; }
// Rounds up, so the clock has really reached the frame at the time returned: frame 1 gives 23 us,
// and 23 us reads as frame 1 again, where 22 us would read as 0.
int64_t FrameUs(int64_t frame) { return (frame * 1000000 + kPspAudioRate - 1) / kPspAudioRate; }

inline int16_t Clip(int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); }

// Hands frames [played, upTo) to a clock-driven sink and clears them in the ring.
void PlayOut(Audio& a, int64_t upTo) {
  // The device advances played itself in PlatformAudioPull; moving it here too would swallow
  // frames it has not fetched.
  if (a.sink == Sink::Device) return;
  upTo = std::min(upTo, a.played + kRing);
  int16_t buf[512];
  while (a.played < upTo) {
    int n = int(std::min<int64_t>(upTo - a.played, 256));
    for (int i = 0; i < n; i++) {
      int64_t slot = (a.played + i) % kRing;
      buf[2 * i] = Clip(a.ring[2 * slot]);
      buf[2 * i + 1] = Clip(a.ring[2 * slot + 1]);
      // Writers add to a slot, so it must be back at zero before the frame kRing later uses it.
      a.ring[2 * slot] = a.ring[2 * slot + 1] = 0;
    }
    if (a.wav) {
      std::fwrite(buf, 4, size_t(n), a.wav);
      a.wavFrames += n;
    }
    a.played += n;
  }
}

void Put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}

// Writes the 44-byte header over the start of the file, then returns to the end so that samples
// append. It runs with 0 frames to take up the room, and at closing with the real count.
void WavHeader(FILE* f, int64_t frames) {
  unsigned char h[44];
  // Four bytes a frame, capped so that 36 + data stays within 32 bits. 256 frames give 1024 data
  // bytes and a RIFF size of 1060.
  uint32_t data = uint32_t(std::min<int64_t>(frames * 4, 0x7FFFFFF0));
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, 36 + data);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  h[20] = 1, h[21] = 0;  // PCM
  h[22] = 2, h[23] = 0;  // stereo
  Put32(h + 24, kPspAudioRate);
  Put32(h + 28, kPspAudioRate * 4);
  h[32] = 4, h[33] = 0;
  h[34] = 16, h[35] = 0;
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data);
  std::fseek(f, 0, SEEK_SET);
  std::fwrite(h, 1, sizeof h, f);
  std::fseek(f, 0, SEEK_END);
}

void CloseWav(Audio& a) {
  if (!a.wav) return;
  WavHeader(a.wav, a.wavFrames);
  std::fclose(a.wav);
  a.wav = nullptr;
}

bool ValidChannel(int c) { return c >= 0 && c < kPspAudioChannelCount; }
bool ValidCount(int n) { return n >= kPspAudioSampleMin && n <= kPspAudioSampleMax && n % 64 == 0; }

int Output(int channel, int left, int right, const void* buffer) {
  if (!ValidChannel(channel)) return kErrorChannel;
  // Volumes above full (0x8000) are let through up to 0xFFFF and amplify. Even the largest
  // product, 32768 x 65535, still fits the 32-bit multiply below.
  if (left < 0 || right < 0 || left > 0xFFFF || right > 0xFFFF) return kErrorVolume;
  Audio& a = A();
  std::unique_lock<std::mutex> g(a.lock);
  Channel& c = a.ch[channel];
  if (!c.reserved) return kErrorNotReserved;
  int n = c.samples;
  // a clock started again (tests do) leaves no channel or output waiting for the old time
  if (c.end - NowFrame() > kRing / 2) c.end = NowFrame();
  if (a.played - NowFrame() > kRing / 2) {
    std::fill(a.ring.begin(), a.ring.end(), 0);
    a.played = NowFrame();
  }
  // at most one block beyond the one playing: wait for the output to reach it. A writer waits once:
  // when another thread writing the same channel woke first and filled it again, this block goes after
  // that one's, so of two writers of one channel the one that wakes second is not shut out for ever.
  int64_t now = NowFrame();
  PlayOut(a, now);
  // More than one block is left: wait until n frames remain. With n = 1024 and 1500 frames queued,
  // the wait lasts 476 frames.
  if (c.end - now > n) {
    int64_t wake = FrameUs(c.end - n);
    // Dropped for the wait, since the other channels' writers and the device need it; the clock
    // has to be read afresh afterwards.
    g.unlock();
    PlatformKernelDelayUntil(wake, false);
    g.lock();
    now = NowFrame();
    PlayOut(a, now);
    if (c.end - now > kRing / 2) c.end = now;  // the clock was started again meanwhile
  }
  now = NowFrame();
  // Follows on without a gap while samples are queued; a channel that has run dry starts at the
  // current frame.
  int64_t at = std::max(c.end, now);
  // A null buffer mixes nothing but still moves end on, so it plays as one block of silence.
  if (buffer) {
    const int16_t* s = static_cast<const int16_t*>(buffer);
    for (int i = 0; i < n; i++) {
      int32_t l = c.mono ? s[i] : s[2 * i], r = c.mono ? s[i] : s[2 * i + 1];
      int64_t slot = (at + i) % kRing;
      a.ring[2 * slot] += l * left / kPspAudioVolumeMax;
      a.ring[2 * slot + 1] += r * right / kPspAudioVolumeMax;
    }
  }
  c.end = at + n;
  return n;
}

}  // namespace

int sceAudioChReserve(int channel, int sampleCount, int format) {
  if (channel != -1 && !ValidChannel(channel)) return kErrorChannel;
  if (!ValidCount(sampleCount)) return kErrorSampleCount;
  if (format != kPspAudioFormatStereo && format != kPspAudioFormatMono) return kErrorFormat;
  Audio& a = A();
  std::lock_guard<std::mutex> g(a.lock);
  if (channel == -1) {
    // Counts down so that the last hit, the lowest free channel, is the one kept.
    for (int i = kPspAudioChannelCount - 1; i >= 0; i--)
      if (!a.ch[i].reserved) channel = i;
    if (channel == -1) return kErrorNoChannel;
  } else if (a.ch[channel].reserved) {
    return kErrorBusy;
  }
  Channel& c = a.ch[channel];
  // Clears what the last owner left, above all end, so the first block starts at the current
  // frame.
  c = Channel{};
  c.reserved = true;
  c.samples = sampleCount;
  c.mono = format == kPspAudioFormatMono;
  return channel;
}

int sceAudioChRelease(int channel) {
  if (!ValidChannel(channel)) return kErrorChannel;
  Audio& a = A();
  std::lock_guard<std::mutex> g(a.lock);
  if (!a.ch[channel].reserved) return kErrorNotReserved;
  a.ch[channel].reserved = false;
  return 0;
}

int sceAudioSetChannelDataLen(int channel, int sampleCount) {
  if (!ValidChannel(channel)) return kErrorChannel;
  if (!ValidCount(sampleCount)) return kErrorSampleCount;
  Audio& a = A();
  std::lock_guard<std::mutex> g(a.lock);
  if (!a.ch[channel].reserved) return kErrorNotReserved;
  a.ch[channel].samples = sampleCount;
  return 0;
}

int sceAudioChangeChannelVolume(int channel, int leftVolume, int rightVolume) {
  if (!ValidChannel(channel)) return kErrorChannel;
  Audio& a = A();
  std::lock_guard<std::mutex> g(a.lock);
  if (!a.ch[channel].reserved) return kErrorNotReserved;
  a.ch[channel].left = leftVolume, a.ch[channel].right = rightVolume;
  return 0;
}

int sceAudioOutputBlocking(int channel, int volume, const void* buffer) {
  return Output(channel, volume, volume, buffer);
}

int sceAudioOutputPannedBlocking(int channel, int leftVolume, int rightVolume, const void* buffer) {
  return Output(channel, leftVolume, rightVolume, buffer);
}

int sceAudioGetChannelRestLen(int channel) {
  if (!ValidChannel(channel)) return kErrorChannel;
  Audio& a = A();
  std::lock_guard<std::mutex> g(a.lock);
  if (!a.ch[channel].reserved) return kErrorNotReserved;
  return int(std::max<int64_t>(a.ch[channel].end - NowFrame(), 0));
}

int sceWaveInit() {
  Audio& a = A();
  {
    // The lock covers just the check, because sceAudioChReserve takes the same mutex.
    std::lock_guard<std::mutex> g(a.lock);
    if (a.waveInit) return 0;
  }
  for (int c = 0; c < 3; c++) {
    int r = sceAudioChReserve(c, 1024, kPspAudioFormatStereo);
    if (r < 0) return r;
  }
  std::lock_guard<std::mutex> g(a.lock);
  a.waveInit = true;
  return 0;
}

int sceWaveExit() {
  Audio& a = A();
  {
    std::lock_guard<std::mutex> g(a.lock);
    if (!a.waveInit) return 0;
    a.waveInit = false;
  }
  for (int c = 0; c < 3; c++) sceAudioChRelease(c);
  return 0;
}

int sceWaveAudioSetSample(int channel, int sampleCount) { return sceAudioSetChannelDataLen(channel, sampleCount); }

int sceWaveAudioWriteBlocking(int channel, int leftVolume, int rightVolume, const void* buffer) {
  return Output(channel, leftVolume, rightVolume, buffer);
}

void PlatformAudioUseNullSink() {
  Audio& a = A();
  std::lock_guard<std::mutex> g(a.lock);
  CloseWav(a);
  a.sink = Sink::Null;
  // The device sink leaves played behind the clock. It moves up to now, and never backwards.
  a.played = std::max(a.played, NowFrame());
}

bool PlatformAudioUseWavSink(const std::string& path, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  Audio& a = A();
  std::lock_guard<std::mutex> g(a.lock);
  CloseWav(a);
  a.wav = f;
  a.wavFrames = 0;
  WavHeader(f, 0);
  a.sink = Sink::Wav;
  return true;
}

void PlatformAudioUseDeviceSink(int latencySamples) {
  Audio& a = A();
  std::lock_guard<std::mutex> g(a.lock);
  CloseWav(a);
  a.sink = Sink::Device;
  a.latency = latencySamples;
  // Can be negative just after the clock starts, which the slot computation in PlatformAudioPull
  // allows for.
  a.played = NowFrame() - latencySamples;
}

void PlatformAudioPull(int16_t* out, int frames) {
  Audio& a = A();
  std::lock_guard<std::mutex> g(a.lock);
  // the device keeps its own pace; when it drifts far from the clock it is put back behind it
  int64_t due = NowFrame() - a.latency;
  // played may stray by one latency either way. At clock frame 10000 with a latency of 2048, due
  // is 7952 and anything from 5904 to 10000 is left alone.
  if (a.played > due + a.latency || a.played < due - a.latency) a.played = due;
  for (int i = 0; i < frames; i++) {
    // The second modulo brings a negative frame into range: -1 gives slot 131071.
    int64_t slot = ((a.played + i) % kRing + kRing) % kRing;
    out[2 * i] = Clip(a.ring[2 * slot]);
    out[2 * i + 1] = Clip(a.ring[2 * slot + 1]);
    a.ring[2 * slot] = a.ring[2 * slot + 1] = 0;
  }
  a.played += frames;
}

void PlatformAudioClose() {
  Audio& a = A();
  std::lock_guard<std::mutex> g(a.lock);
  // The farthest queued frame of the channels, so that blocks written but not yet due reach the
  // WAV file before CloseWav fixes its sizes.
  int64_t end = a.played;
  for (const Channel& c : a.ch) end = std::max(end, c.end);
  PlayOut(a, end);
  CloseWav(a);
  a.sink = Sink::Null;
}

int64_t PlatformAudioFramesPlayed() {
  Audio& a = A();
  std::lock_guard<std::mutex> g(a.lock);
  return a.played;
}

void PlatformAudioReset() {
  Audio& a = A();
  std::lock_guard<std::mutex> g(a.lock);
  CloseWav(a);
  for (Channel& c : a.ch) c = Channel{};
  std::fill(a.ring.begin(), a.ring.end(), 0);
  a.sink = Sink::Null;
  a.played = NowFrame();
  a.waveInit = false;
}
