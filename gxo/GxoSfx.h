// Sound effects: one bank of VAG samples per mode, played by number on the sound processor's 32
// voices (platform/PlatformSas.h), mixed by the thread "SAS play thread" into audio channel 0; the
// same thread keeps the optional low-rate wave stream of channel 2, which the game leaves silent.
//
// Voices 0-29 take one-shot effects in turn (the 31st effect in a row cuts off the oldest); voices 30
// and 31 take looping effects (mode 1), chosen by the lowest bit of the effect number.
#pragma once

#include <cstdint>

struct GXOSFXSOUND {
  int32_t number;  // 0 to 255
  char path[256];  // full disc path of a VAG file
  void* data;      // the file's bytes after its 48-byte header, once loaded
  int32_t size;    // bytes after the header, or the negative size query of a missing file
  int32_t mode;    // kGxoSfxLooping: on voice 30 or 31; else the loop flag of a round-robin voice
  int32_t pitch;   // 4096: the sample's own pitch
  int32_t envelopeFlag;
  int32_t attack;
  int32_t decay;
  int32_t sustain;
  int32_t release;
  int32_t volumeLeft;
  int32_t volumeRight;
  int32_t effectLeft;
  int32_t effectRight;
};

constexpr int32_t kGxoSfxVoices = 32;
constexpr int32_t kGxoSfxRoundRobinVoices = 30;
constexpr int32_t kGxoStreamDefaultVolume = 10922;

// Phases: start-up (audio channels, sound processor, the sound thread), mode entry and exit (every
// voice stopped), shut-down (the thread ended, the processor and channels released).
void GxoSfxStartUp();
void GxoSfxInit();
void GxoSfxExit();
void GxoSfxShutDown();

// Loads a bank (an array the caller keeps) into memory of the type and section: every entry's file
// is loaded and its data and size set; a missing or broken file is logged and refused when played.
int32_t GxoSetSFXSound(GXOSFXSOUND* bank, int32_t count, int32_t type, int32_t section);
// Plays effect n (its low 8 bits): the bank index played, kGxoSfxNone when the bank has no playable
// entry of that number, kGxoSfxOff while sound effects are off.
constexpr int32_t kGxoSfxLooping = 1;  // the mode of a looping effect
constexpr int32_t kGxoSfxNone = -1;
constexpr int32_t kGxoSfxOff = -2;
int32_t GxoPlaySE(int32_t n);
// Keys off the first round-robin voice playing effect n: that voice, or kGxoSfxNone.
int32_t GxoStopSE(int32_t n);
void GxoSetSoundFlag(int32_t flag);
int32_t GxoGetSoundFlag();
// Every effect (and the music, for the first) stopped, and an empty block written to channel 0.
void GxoStopAllSound();
void GxoStopAllSE();
int32_t GxoGetMusicFlag();
void GxoSetMusicFlag(int32_t flag);

// The wave stream of channel 2 (no caller in the game): a source of 16-bit mono samples at 11025 Hz,
// and a queue of commands (1 stop and rewind, 2 play, 3 pause) that the sound thread takes one a round.
enum : int32_t { GXO_WAVE_STOP = 1, GXO_WAVE_PLAY = 2, GXO_WAVE_PAUSE = 3 };
void GxoWaveSetSource(const int16_t* samples, int32_t count);
void GxoWavePushCommand(int32_t command);
int32_t GxoWavePopCommand();
int32_t GxoWaveCommandCount();
void GxoWaveWaitEmpty();
int32_t GxoWaveIsPlaying();
