// The sound processor: a software mixer of up to 32 voices that play VAG ADPCM samples
// (platform/PlatformVag.h) into 16-bit stereo grains at 44100 Hz. One mixer serves the program; its
// calls may come from any thread (the frame loop sets voices while the sound thread mixes).
//
// A voice plays `size` bytes of ADPCM blocks from `data` (the caller keeps them in memory while the
// voice plays):
// - Key on starts the sample from its first block, with the attack; key off starts the release.
// - Pitch: 4096 plays the sample one source sample per output sample (its own pitch when it was
//   made at 44100 Hz); 2048 half as fast, so a 22050 Hz sample sounds at its own pitch. 0 to 16384;
//   between source samples the output is interpolated linearly.
// - Loops: a block flagged loop start marks where a loop begins (else the first block). After a
//   block flagged end, and when the data runs out, the voice goes back to the loop start if the block
//   also has the repeat flag or the voice was set with a nonzero loop flag; otherwise it ends.
// - Envelope (ADSR): the height runs from 0 to kSasEnvelopeMax (0x40000000) and scales the sample
//   linearly. Rates are added or taken away once per output sample:
//     attack   from 0 up to the maximum by the attack rate (0 or less: the maximum at once);
//     decay    then down by the decay rate to the sustain level, half the maximum;
//     sustain  then down by the sustain rate towards 0 (the voice plays on, silent at 0);
//     release  after key off, down by the release rate; at 0 the voice ends (0 or less: at once).
//   `flag` says which values a call sets: bit 0 attack, 1 decay, 2 sustain, 3 release (15: all).
//   A voice starts with attack kSasEnvelopeMax, decay 0, sustain 0 and release 0x10000000.
// - Volumes: left and right, 4096 = the sample as it is, -4096 to 4096 (negative inverts). The
//   effect volumes feed the console's effect (reverb) unit, which this mixer does not have: they are
//   kept, not heard.
// The voices are summed and clipped to 16 bits.
#pragma once

#include <cstdint>

constexpr int kSasVoiceMax = 32;
constexpr int kSasGrainMax = 2048;
constexpr int kSasPitchBase = 4096;
constexpr int kSasPitchMax = 16384;
constexpr int kSasVolumeMax = 4096;
constexpr int32_t kSasEnvelopeMax = 0x40000000;
constexpr int32_t kSasSustainLevel = kSasEnvelopeMax / 2;
enum : int { kSasOutputStereo = 0 };
enum : int { kSasAdsrAttack = 1, kSasAdsrDecay = 2, kSasAdsrSustain = 4, kSasAdsrRelease = 8 };

// Errors (our own codes).
constexpr int kSasErrorNotInit = int(0x80420001u);
constexpr int kSasErrorArgument = int(0x80420002u);  // grain, voice count, mode or rate
constexpr int kSasErrorVoice = int(0x80420010u);     // voice number out of range
constexpr int kSasErrorAddress = int(0x80420011u);   // no data, or a size that is not a positive multiple of 16
constexpr int kSasErrorPitch = int(0x80420012u);
constexpr int kSasErrorVolume = int(0x80420013u);
constexpr int kSasErrorBusy = int(0x80420014u);  // already initialised

// Starts the mixer: `voices` voices (1 to 32), grains of `grain` stereo samples (64 to 2048, a
// multiple of 64), stereo output at 44100 Hz. Every voice: no sample, pitch 4096, the starting
// envelope above, volume 0.
int sceSasInit(int grain, int voices, int outputMode, int sampleRate);
int sceSasExit();
// Mixes one grain of every playing voice into `out` (grain x 2 samples, left and right).
int sceSasCore(int16_t* out);

int sceSasSetVoice(int voice, const void* data, int size, int loop);
int sceSasSetPitch(int voice, int pitch);
int sceSasSetADSR(int voice, int flag, int attack, int decay, int sustain, int release);
int sceSasSetVolume(int voice, int left, int right, int effectLeft, int effectRight);
int sceSasSetKeyOn(int voice);
int sceSasSetKeyOff(int voice);
// Bit v set: voice v is not playing.
uint32_t sceSasGetEndFlag();
// The envelope height of a voice (0 when it is not playing), or an error.
int sceSasGetEnvelopeHeight(int voice);
