/*
 * Plays sampled effects through the sound processor and keeps a second, low-rate wave stream
 * beside them. One thread mixes the voices grain by grain, writes full blocks to channel 0, takes
 * one wave command a round and writes a block to channel 2. Callers set and key the voices
 * directly, so the thread never looks at the bank or the owner table. The wave stream works the
 * other way round: callers post commands to a locked queue and the thread carries them out.
 * Start-up comes first, and a bank must be set before an effect can play.
 */
#include "gxo/GxoSfx.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "gxo/GxoDebug.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoStream.h"
#include "platform/PlatformAudio.h"
#include "platform/PlatformKernel.h"
#include "platform/PlatformSas.h"
#include "platform/PlatformVag.h"

namespace {

constexpr int kGrain = 256;
constexpr int kGrainsPerHalf = 8;
constexpr int kHalfSamples = kGrain * kGrainsPerHalf;  // 2048 stereo samples: one block of channel 0
constexpr int kWaveBlock = 256;
// At an output rate of 44100 Hz this is 4, so a block of 256 output samples uses up 64 source
// samples.
constexpr int kWaveStep = kPspAudioRate / 11025;  // output samples per source sample
constexpr int kWaveQueue = 16;
constexpr int kFullVolume = 0x8000;

struct WaveQueue {
  int32_t command[kWaveQueue];
  int32_t read = 0, write = 0, count = 0;
  // 0 is none of the wave commands, so a round with an empty queue falls through to the default
  // case and changes nothing.
  int32_t fallback = 0;  // what a pop of the empty queue returns
};

struct GxoSoundState {
  SceUID thread = -1;  // none
  std::atomic<int32_t> running{0};
  int16_t mix[2][kHalfSamples * 2];
  int16_t wave[2][kWaveBlock * 2];
  const int16_t* waveSource = nullptr;
  int32_t waveCount = 0;
  int32_t wavePos = 0;
  int32_t wavePrev = 0;
  std::atomic<int32_t> wavePlay{0};
  WaveQueue queue;
};

GxoSoundState gSound;
GXOSFXSOUND* gBank = nullptr;
int32_t gBankCount = 0;
// The effect number last started on each round-robin voice, or -1. An entry outlives its sample:
// it is cleared by a stop or replaced when the voice is reused, not when the sound runs out.
int32_t gOwner[kGxoSfxRoundRobinVoices];
int32_t gLoopOwner[2] = {-1, -1};
int32_t gNextVoice = 0;
uint8_t gSoundFlag = 1;
uint8_t gMusicFlag = 1;
const int16_t kSilence[kHalfSamples * 2] = {};

// The queue is shared with the sound thread: the kernel lock of the console's single processor is a
// host mutex here.
std::mutex gQueueLock;

// A size of 0 would pass the remainder test, and the negative sizes of missing files must fail
// too, hence the first condition.
bool Playable(const GXOSFXSOUND& e) { return e.size > 0 && e.size % kVagBlockSize == 0; }

// Keys off every round-robin voice that plays, whatever its number (numbers run past the bank's
// count), and the two looping voices.
void StopEffects() {
  // GxoStopSE clears the first voice holding a number. Going upward, the lower voices are already
  // -1, so that first match is v itself even when several voices play the same number.
  for (int32_t v = 0; v < kGxoSfxRoundRobinVoices; v++)
    if (gOwner[v] >= 0) GxoStopSE(gOwner[v]);
  for (int32_t v = kGxoSfxRoundRobinVoices; v < kGxoSfxVoices; v++) sceSasSetKeyOff(v);
  gLoopOwner[0] = gLoopOwner[1] = -1;
}

// The length is not passed: the channel reads the kHalfSamples set at start-up, so kSilence must
// stay at least that long.
void EmptyBlockOnChannel0() { sceWaveAudioWriteBlocking(0, kFullVolume, kFullVolume, kSilence); }

// Raises the source to the output rate by straight lines from the previous sample to the next, the
// same value left and right. With a step of 4, going from 0 to 100 gives 0, 25, 50, 75; the 100
// itself opens the next group. wavePrev carries the line across block borders.
void FillWaveBlock(GxoSoundState& st, int16_t* out) {
  for (int i = 0; i < kWaveBlock / kWaveStep; i++) {
    const int32_t next = st.waveSource[st.wavePos++];
    for (int k = 0; k < kWaveStep; k++) {
      const int16_t v = int16_t(st.wavePrev + (next - st.wavePrev) * k / kWaveStep);
      out[2 * (i * kWaveStep + k)] = v;
      out[2 * (i * kWaveStep + k) + 1] = v;
    }
    st.wavePrev = next;
  }
}

int SasPlayThread(SceSize, void* argp) {
  GxoSoundState& st = **static_cast<GxoSoundState**>(argp);  // started with the sound state
  int half = 0, grain = 0, waveHalf = 0;
  while (st.running == 1) {
    // sceSasCore writes one grain of kGrain stereo samples, the size given to sceSasInit, so the
    // offset counts two values a sample. Eight grains fill the half.
    sceSasCore(st.mix[half] + grain * kGrain * 2);
    if (grain == kGrainsPerHalf - 1) {
      sceWaveAudioWriteBlocking(0, kFullVolume, kFullVolume, st.mix[half]);
      // Mixing goes on in the other half, which leaves the block just handed over untouched for
      // the next eight rounds.
      half ^= 1;
      grain = 0;
    } else {
      grain++;
    }
    switch (GxoWavePopCommand()) {
      case GXO_WAVE_STOP:
        std::memset(st.wave, 0, sizeof st.wave);
        st.wavePos = 0;
        st.wavePrev = 0;
        st.wavePlay = 0;
        break;
      case GXO_WAVE_PAUSE: st.wavePlay = 0; break;
      case GXO_WAVE_PLAY:
        GxoPrintf("WAVE Play Set\n");
        st.wavePlay = 1;
        break;
      default: break;
    }
    if (st.wavePlay) {
      // FillWaveBlock has no bounds check of its own; this test keeps it inside the source and
      // also covers a null one.
      if (st.waveSource && st.waveCount - st.wavePos >= kWaveBlock) {
        FillWaveBlock(st, st.wave[waveHalf]);
      } else {
        GxoWavePushCommand(GXO_WAVE_STOP);
        GxoPrintf("WAVE PlayEnd\n");
      }
    }
    // Written in every round, playing or not, so this channel too gets 256 samples for each grain
    // mixed.
    sceWaveAudioWriteBlocking(2, kFullVolume, kFullVolume, st.wave[waveHalf]);
    waveHalf ^= 1;
  }
  return 0;
}

}  // namespace

void GxoSfxStartUp() {
  // a second start-up in one process (tests start the program again) begins afresh
  if (gSound.thread >= 0) GxoSfxShutDown();
  gSoundFlag = 1;
  gMusicFlag = 1;
  int r = sceWaveInit();
  if (r < 0) {
    GxoPrintf("sceWaveInit error:%08X\n", unsigned(r));
    PlatformExitProcess(0);
  }
  sceWaveAudioSetSample(0, kHalfSamples);
  sceWaveAudioSetSample(2, kWaveBlock);
  gSound.waveSource = nullptr;
  gSound.waveCount = 0;
  {
    // The inner scope ends before the push below, which takes the same non-recursive mutex.
    std::lock_guard<std::mutex> g(gQueueLock);
    gSound.queue = WaveQueue{};
  }
  // The thread meets this command first and so clears the wave blocks, position and play flag left
  // from an earlier run.
  GxoWavePushCommand(GXO_WAVE_STOP);
  r = sceSasInit(kGrain, kGxoSfxVoices, kSasOutputStereo, kPspAudioRate);
  if (r < 0) {
    GxoPrintf("sceSasInit error:%08X\n", unsigned(r));
    PlatformExitProcess(0);
  }
  for (int v = 0; v < kGxoSfxVoices; v++) {
    sceSasSetPitch(v, kSasPitchBase);
    sceSasSetADSR(v, 15, kSasEnvelopeMax, 0, 0, 0x10000000);
    sceSasSetVolume(v, 0, 0, 0, 0);
  }
  // Must be set before the thread starts, or its loop would end at once.
  gSound.running = 1;
  gBank = nullptr;
  gBankCount = 0;
  for (int32_t& o : gOwner) o = -1;
  gLoopOwner[0] = gLoopOwner[1] = -1;
  gNextVoice = 0;
  gSound.thread = sceKernelCreateThread("SAS play thread", SasPlayThread, 17, 0x10000, 0, nullptr);
  if (gSound.thread < 0) {
    GxoPrintf("gxosfx : error in sceKernelCreateThread (error code 0x%X)\n", unsigned(gSound.thread));
    EmptyBlockOnChannel0();
    PlatformExitProcess(0);
  }
  // the thread is paced by its audio writes: on virtual time it follows the game's clock
  PlatformKernelSetPaced(gSound.thread, true);
  // The argument block is the pointer itself, which is why the thread dereferences its argument
  // twice.
  GxoSoundState* arg = &gSound;
  r = sceKernelStartThread(gSound.thread, sizeof arg, &arg);
  if (r < 0) {
    GxoPrintf("gxosfx:error in sceKernelStartThread (error code 0x%X)\n", unsigned(r));
    PlatformExitProcess(0);
  }
  GxoStreamReset();
  GxoPrintf("Gxo StartUp Sound End\n");
}

void GxoSfxInit() {
  gSoundFlag = 1;
  GxoStopAllSound();
  GxoPrintf("Gxo Init Sound End\n");
}

void GxoSfxExit() {
  GxoStopAllSound();
  GxoPrintf("Gxo Exit Sound End\n");
}

void GxoSfxShutDown() {
  // the thread ends before the processor and the channels it uses go away
  if (gSound.thread >= 0) {
    gSound.running = 0;
    // a timed wait: the thread is paced by the clock, which only other threads' timed waits move
    SceUInt timeout = 10000;
    while (sceKernelWaitThreadEnd(gSound.thread, &timeout) == kSceErrorWaitTimeout) timeout = 10000;
    sceKernelDeleteThread(gSound.thread);
    gSound.thread = -1;
  }
  EmptyBlockOnChannel0();
  int r = sceSasExit();
  if (r < 0) {
    GxoPrintf("sceSasExit error:%08X\n", unsigned(r));
    PlatformExitProcess(0);
  }
  r = sceWaveExit();
  if (r < 0) {
    GxoPrintf("sceWaveExit error:%08X\n", unsigned(r));
    PlatformExitProcess(0);
  }
  GxoPrintf("Gxo ShutDown Sound End\n");
}

// Voices are forgotten here, not keyed off, so effects of the old bank should be stopped first,
// while their numbers still lead to them. A null bank leaves a count of 0, and GxoPlaySE then
// finds nothing.
int32_t GxoSetSFXSound(GXOSFXSOUND* bank, int32_t count, int32_t type, int32_t section) {
  GxoPrintf("GxoSetSFXSound:%d\n", count);
  gNextVoice = 0;
  for (int32_t& o : gOwner) o = -1;
  gBank = bank;
  for (int32_t i = 0; i < count && bank; i++) {
    GXOSFXSOUND& e = bank[i];
    int32_t size = GxoGetFileSize(e.path);
    if (size < 0) {
      e.size = size;
      e.data = nullptr;
      GxoPrintf("SFXSound:%s", e.path);
      GxoPrintf(" Not found SKIP.\n");
      continue;
    }
    uint8_t* block = static_cast<uint8_t*>(GxoLoadFile(e.path, type, section));
    if (!block) {
      // no room in the section: the entry is refused when played
      e.size = -1;
      e.data = nullptr;
      GxoPrintf("SFXSound:%s", e.path);
      GxoPrintf(" Not loaded SKIP.\n");
      continue;
    }
    // the file's own size: the size query counts whole sectors, and the voice must not play the
    // padding after the file (or the next file's first sector)
    uint32_t exact = 0;
    if (GxoLoadedBlockSize(block, &exact)) size = int32_t(exact);
    e.data = block + kVagHeaderSize;
    // For example, a file of 4144 bytes leaves 4096 bytes of sample data after the 48-byte header.
    e.size = size - kVagHeaderSize;
    if (!Playable(e)) GxoPrintf("Error:invalid file size\n");
  }
  gBankCount = bank ? count : 0;
  return 0;
}

int32_t GxoPlaySE(int32_t n) {
  n &= 0xFF;
  if (gSoundFlag == 0) {
    GxoPrintf("sound flag FALSE num: %d max: %d\n", n, gBankCount);
    return kGxoSfxOff;
  }
  if (gBankCount < 1) return kGxoSfxNone;
  int32_t index = -1;
  // Numbers may repeat in a bank: the first playable entry wins, and a broken one before it is
  // logged and passed over.
  for (int32_t i = 0; i < gBankCount; i++) {
    if (gBank[i].number != n) continue;
    if (Playable(gBank[i])) {
      index = i;
      break;
    }
    GxoPrintf("Error:invalid file size\n");
  }
  if (index < 0) return kGxoSfxNone;
  const GXOSFXSOUND& e = gBank[index];
  // Looping effect 4 takes voice 30 and effect 5 voice 31, so two looping effects of the same
  // parity replace each other.
  const int32_t v = e.mode == kGxoSfxLooping ? kGxoSfxRoundRobinVoices + (n & 1) : gNextVoice;
  if (sceSasSetVoice(v, e.data, e.size, e.mode == kGxoSfxLooping ? 1 : e.mode) < 0)
    GxoPrintf("Error:Set Voice: %d\n", index);
  sceSasSetPitch(v, e.pitch);
  sceSasSetADSR(v, e.envelopeFlag, e.attack, e.decay, e.sustain, e.release);
  sceSasSetVolume(v, e.volumeLeft, e.volumeRight, e.effectLeft, e.effectRight);
  sceSasSetKeyOn(v);
  if (e.mode == kGxoSfxLooping) {
    gLoopOwner[n & 1] = n;
  } else {
    gOwner[v] = n;
    // After voice 29 the turn goes back to 0. Looping effects leave the turn where it was.
    gNextVoice = (v + 1) % kGxoSfxRoundRobinVoices;
  }
  return index;
}

// Looping effects are not found here; they end with GxoStopAllSE or GxoStopAllSound. The number is
// not masked as in GxoPlaySE, so it must be 0 to 255: -1 would match a free voice.
int32_t GxoStopSE(int32_t n) {
  for (int32_t v = 0; v < kGxoSfxRoundRobinVoices; v++) {
    if (gOwner[v] != n) continue;
    sceSasSetKeyOff(v);
    gOwner[v] = -1;
    return v;
  }
  return kGxoSfxNone;
}

// Turning the flag off refuses new effects but leaves sounding voices alone. The low 8 bits are
// kept, so 256 counts as off.
void GxoSetSoundFlag(int32_t flag) { gSoundFlag = uint8_t(flag); }
int32_t GxoGetSoundFlag() { return gSoundFlag; }

void GxoStopAllSE() {
  StopEffects();
  EmptyBlockOnChannel0();
}

void GxoStopAllSound() {
  StopEffects();
  // This only posts a request; the music thread may still be playing when the call returns.
  GxoStopStream(-1);
  EmptyBlockOnChannel0();
}

int32_t GxoGetMusicFlag() { return gMusicFlag; }
void GxoSetMusicFlag(int32_t flag) { gMusicFlag = uint8_t(flag); }

// Ignored while playing, so the thread's source is not swapped under it. The position is kept:
// push GXO_WAVE_STOP to read a new source from its start.
void GxoWaveSetSource(const int16_t* samples, int32_t count) {
  if (gSound.wavePlay) return;
  gSound.waveSource = samples;
  gSound.waveCount = samples ? count : 0;
}

void GxoWavePushCommand(int32_t command) {
  std::lock_guard<std::mutex> g(gQueueLock);
  WaveQueue& q = gSound.queue;
  // When full, write equals read, so the slot about to be written holds the oldest command. On the
  // 17th push read moves from 0 to 1 and slot 0 is reused.
  if (q.count == kWaveQueue) {  // full: the oldest command goes
    q.read = (q.read + 1) % kWaveQueue;
    q.count--;
  }
  q.command[q.write] = command;
  q.write = (q.write + 1) % kWaveQueue;
  q.count++;
}

int32_t GxoWavePopCommand() {
  std::lock_guard<std::mutex> g(gQueueLock);
  WaveQueue& q = gSound.queue;
  if (q.count == 0) return q.fallback;
  const int32_t c = q.command[q.read];
  q.read = (q.read + 1) % kWaveQueue;
  q.count--;
  return c;
}

int32_t GxoWaveCommandCount() {
  std::lock_guard<std::mutex> g(gQueueLock);
  return gSound.queue.count;
}

// Empty means the last command was taken, perhaps not yet carried out. With commands waiting, this
// returns only if the sound thread is running to take them.
void GxoWaveWaitEmpty() {
  while (GxoWaveCommandCount() > 0) sceKernelDelayThread(166);
}

// Changes when the thread handles a command, so it can still be 0 just after a play command is
// pushed.
int32_t GxoWaveIsPlaying() { return gSound.wavePlay; }
