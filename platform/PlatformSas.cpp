/*
 * A software mixer that adds up voices of block-coded samples into 16-bit stereo, one grain of
 * frames per sceSasCore call. The setters store a voice's sample, pitch, envelope rates and
 * volumes. Key on rewinds the voice, and the core calls then carry it through attack, decay and
 * sustain until key off releases it or its data ends. All state sits in one Sas whose mutex is
 * held for a whole call, so settings change between grains and not within one. sceSasInit has to
 * come first.
 */
#include "platform/PlatformSas.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/PlatformAudio.h"
#include "platform/PlatformVag.h"

namespace {

enum class Phase { Off, Attack, Decay, Sustain, Release };

struct Voice {
  // The caller's own memory, not a copy: it must stay readable for as long as the voice may play
  // it.
  const uint8_t* data = nullptr;
  int blocks = 0;
  bool loop = false;
  int pitch = kSasPitchBase;
  int32_t attack = kSasEnvelopeMax, decay = 0, sustain = 0, release = 0x10000000;
  int left = 0, right = 0, effectLeft = 0, effectRight = 0;

  // playing state
  Phase phase = Phase::Off;
  // 64 bits wide so that adding a 32-bit rate cannot overflow before the result is limited.
  int64_t height = 0;
  int next = 0;        // next block to decode
  int loopBlock = 0;   // where a loop goes back to
  bool ended = false;  // the sample has no more blocks
  int16_t buf[kVagBlockSamples];
  int bufPos = kVagBlockSamples;  // next sample of buf
  int bufLen = 0;
  int32_t hist[2] = {0, 0};
  int32_t cur = 0, nxt = 0;  // the two source samples the output lies between
  bool past = false;         // nxt lies beyond the last sample
  uint32_t frac = 0;         // 12-bit position between them
};

struct Sas {
  std::mutex lock;
  bool init = false;
  int grain = 0;
  int voiceCount = 0;
  Voice voice[kSasVoiceMax];
};

Sas& S() {
  static Sas* s = new Sas;
  return *s;
}

// The next source sample of a voice; false when the sample has ended.
bool NextSample(Voice& v, int32_t* out) {
  while (v.bufPos >= v.bufLen) {
    if (v.ended) return false;
    if (v.next >= v.blocks) {
      // ran off the end of the data
      if (!v.loop) {
        v.ended = true;
        return false;
      }
      v.next = v.loopBlock;
    }
    const uint8_t* b = v.data + size_t(v.next) * kVagBlockSize;
    const uint8_t flags = PlatformVagDecodeBlock(b, v.hist, v.buf);
    // Noted before next moves on, so a loop returns to this very block.
    if (flags & kVagFlagLoopStart) v.loopBlock = v.next;
    v.next++;
    v.bufPos = 0;
    v.bufLen = kVagBlockSamples;
    // The samples of the end block still play, because ended is looked at only once the buffer is
    // empty. Either the block's repeat flag or the voice's own loop setting sends it back to
    // loopBlock.
    if (flags & kVagFlagEnd) {
      if ((flags & kVagFlagRepeat) || v.loop) {
        v.next = v.loopBlock;
      } else {
        v.next = v.blocks;
        v.ended = true;
      }
    }
  }
  *out = v.buf[v.bufPos++];
  return true;
}

void Stop(Voice& v) {
  v.phase = Phase::Off;
  v.height = 0;
}

void KeyOn(Voice& v) {
  if (!v.data || v.blocks <= 0) {
    Stop(v);
    return;
  }
  v.next = 0;
  v.loopBlock = 0;
  v.ended = false;
  // Equal positions mean an empty buffer, which makes the first NextSample decode block 0.
  v.bufPos = v.bufLen = 0;
  v.hist[0] = v.hist[1] = 0;
  v.frac = 0;
  v.cur = v.nxt = 0;
  v.past = false;
  if (!NextSample(v, &v.cur)) {
    Stop(v);
    return;
  }
  // With no second sample, the output slides to 0 and past tells MixVoice to stop after it.
  if (!NextSample(v, &v.nxt)) v.nxt = 0, v.past = true;
  v.phase = Phase::Attack;
  v.height = 0;
  // A rate of 0 would never leave silence, so it means full height at once.
  if (v.attack <= 0) v.height = kSasEnvelopeMax, v.phase = Phase::Decay;
}

// Moves the envelope one output sample on; false when the voice has ended.
bool StepEnvelope(Voice& v) {
  switch (v.phase) {
    case Phase::Attack:
      v.height += v.attack;
      if (v.height >= kSasEnvelopeMax) v.height = kSasEnvelopeMax, v.phase = Phase::Decay;
      break;
    case Phase::Decay:
      // A negative rate counts as 0, which holds the height where it is.
      v.height -= std::max<int32_t>(v.decay, 0);
      if (v.height <= kSasSustainLevel) v.height = kSasSustainLevel, v.phase = Phase::Sustain;
      break;
    // Reaching 0 here does not end the voice: it stays on, silent, until key off or the end of its
    // data.
    case Phase::Sustain: v.height = std::max<int64_t>(v.height - std::max<int32_t>(v.sustain, 0), 0); break;
    case Phase::Release:
      // From 0x20000000, a release of 0x10000000 ends the voice on the second step. A rate of 0 or
      // less ends it on the first.
      v.height -= v.release;
      if (v.release <= 0 || v.height <= 0) {
        Stop(v);
        return false;
      }
      break;
    case Phase::Off: return false;
  }
  return true;
}

void MixVoice(Voice& v, int32_t* acc, int frames) {
  for (int i = 0; i < frames; i++) {
    // Linear interpolation: between 100 and 200 with frac 1024, a quarter of 4096, s is 125.
    const int32_t s = v.cur + int32_t((int64_t(v.nxt - v.cur) * v.frac) >> 12);
    // sample x envelope (30 bits) x volume (12 bits)
    const int64_t e = (int64_t(s) * (v.height >> 15)) >> 15;
    // A volume of 4096 leaves the level as it is, and a negative one turns the wave over.
    acc[2 * i] += int32_t((e * v.left) >> 12);
    acc[2 * i + 1] += int32_t((e * v.right) >> 12);
    if (!StepEnvelope(v)) return;
    // 4096 is one source sample per output sample. At 6144 the voice moves on by one and two
    // samples in turn, hence the loop.
    v.frac += uint32_t(v.pitch);
    while (v.frac >= 4096) {
      v.frac -= 4096;
      if (v.past) {  // the last sample has sounded
        Stop(v);
        return;
      }
      v.cur = v.nxt;
      if (!NextSample(v, &v.nxt)) v.nxt = 0, v.past = true;
    }
  }
}

// Returns 0 for a usable voice. The caller must already hold the lock.
int CheckVoice(const Sas& s, int voice) {
  if (!s.init) return kSasErrorNotInit;
  if (voice < 0 || voice >= s.voiceCount) return kSasErrorVoice;
  return 0;
}

}  // namespace

int sceSasInit(int grain, int voices, int outputMode, int sampleRate) {
  if (grain < 64 || grain > kSasGrainMax || grain % 64 != 0 || voices < 1 || voices > kSasVoiceMax ||
      outputMode != kSasOutputStereo || sampleRate != kPspAudioRate)
    return kSasErrorArgument;
  Sas& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (s.init) return kSasErrorBusy;
  s.init = true;
  s.grain = grain;
  s.voiceCount = voices;
  // Clears settings left from earlier use, so every voice starts off and without a sample.
  for (Voice& v : s.voice) v = Voice{};
  return 0;
}

int sceSasExit() {
  Sas& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (!s.init) return kSasErrorNotInit;
  s.init = false;
  for (Voice& v : s.voice) v = Voice{};
  return 0;
}

// Writes 2 * grain values to out, left before right, and silence when no voice is on.
int sceSasCore(int16_t* out) {
  Sas& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (!s.init) return kSasErrorNotInit;
  // Voices are summed in 32 bits and limited only at the end, so a loud voice can still be offset
  // by another. A total of 40000 comes out as 32767.
  int32_t acc[2 * kSasGrainMax];
  std::memset(acc, 0, sizeof(int32_t) * 2 * size_t(s.grain));
  for (int i = 0; i < s.voiceCount; i++)
    if (s.voice[i].phase != Phase::Off) MixVoice(s.voice[i], acc, s.grain);
  for (int i = 0; i < 2 * s.grain; i++) out[i] = int16_t(std::clamp(acc[i], -32768, 32767));
  return 0;
}

int sceSasSetVoice(int voice, const void* data, int size, int loop) {
  Sas& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (int r = CheckVoice(s, voice)) return r;
  Voice& v = s.voice[voice];
  if (!data || size <= 0 || size % kVagBlockSize != 0) {
    // a refused sample leaves the voice without one: a key on then plays nothing
    v.data = nullptr;
    v.blocks = 0;
    return kSasErrorAddress;
  }
  v.data = static_cast<const uint8_t*>(data);
  v.blocks = size / kVagBlockSize;
  v.loop = loop != 0;
  return 0;
}

int sceSasSetPitch(int voice, int pitch) {
  Sas& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (int r = CheckVoice(s, voice)) return r;
  if (pitch < 0 || pitch > kSasPitchMax) return kSasErrorPitch;
  s.voice[voice].pitch = pitch;
  return 0;
}

// Only the rates picked by flag are replaced; the others keep their values.
int sceSasSetADSR(int voice, int flag, int attack, int decay, int sustain, int release) {
  Sas& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (int r = CheckVoice(s, voice)) return r;
  Voice& v = s.voice[voice];
  if (flag & kSasAdsrAttack) v.attack = attack;
  if (flag & kSasAdsrDecay) v.decay = decay;
  if (flag & kSasAdsrSustain) v.sustain = sustain;
  if (flag & kSasAdsrRelease) v.release = release;
  return 0;
}

int sceSasSetVolume(int voice, int left, int right, int effectLeft, int effectRight) {
  Sas& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (int r = CheckVoice(s, voice)) return r;
  // All four are checked before any is stored, so a refused call changes nothing.
  for (int x : {left, right, effectLeft, effectRight})
    if (x < -kSasVolumeMax || x > kSasVolumeMax) return kSasErrorVolume;
  Voice& v = s.voice[voice];
  v.left = left, v.right = right, v.effectLeft = effectLeft, v.effectRight = effectRight;
  return 0;
}

int sceSasSetKeyOn(int voice) {
  Sas& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (int r = CheckVoice(s, voice)) return r;
  KeyOn(s.voice[voice]);
  return 0;
}

int sceSasSetKeyOff(int voice) {
  Sas& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (int r = CheckVoice(s, voice)) return r;
  Voice& v = s.voice[voice];
  // A stopped voice stays off instead of entering release, which would clear its end flag.
  if (v.phase != Phase::Off) v.phase = Phase::Release;
  return 0;
}

uint32_t sceSasGetEndFlag() {
  Sas& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  uint32_t bits = 0;
  // Covers voices beyond the count given to sceSasInit too; these are never keyed on, so their
  // bits stay set.
  for (int i = 0; i < kSasVoiceMax; i++)
    if (s.voice[i].phase == Phase::Off) bits |= 1u << i;
  return bits;
}

int sceSasGetEnvelopeHeight(int voice) {
  Sas& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (int r = CheckVoice(s, voice)) return r;
  return int(s.voice[voice].height);
}
