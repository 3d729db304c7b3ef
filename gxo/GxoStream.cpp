/*
 * Plays one piece of music at a time on its own thread. A start function hands the decoder its
 * first data and StartPlaying launches the thread, which decodes into a sample buffer, sends
 * blocks to channel 1 and, for a file, reads more data asynchronously. Other threads steer it
 * through the state, the stop request and a wakeup. When the piece ends, the thread closes the
 * source and marks the state ended; GxoReapMusicThread must then run before another piece can
 * start.
 */
#include "gxo/GxoStream.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "gxo/GxoDebug.h"
#include "gxo/GxoSfx.h"
#include "platform/PlatformAtrac.h"
#include "platform/PlatformAudio.h"
#include "platform/PlatformDisc.h"
#include "platform/PlatformKernel.h"

namespace {

// Both are negative, so a test for fd >= 0 picks out a real file that can be read and closed.
constexpr int32_t kFdNone = -1, kFdMemory = -2;
constexpr uint32_t kFirstRead = 0x80000;
constexpr uint32_t kRefillMax = 0x20000;
constexpr int kOutSamples = 8192;  // the output buffer: compacted when it passes 6143 samples
constexpr int kBlock = 1024;       // channel 1's block

struct GxoStreamState {
  std::atomic<int32_t> state{GXO_STREAM_NONE};
  SceUID thread = -1;
  int32_t atracId = -1;
  SceUID fd = kFdNone;
  uint32_t position = 0;
  std::atomic<int32_t> volume{kGxoStreamDefaultVolume};
  std::atomic<int32_t> stopRequest{0};
  int32_t endSample = 0, loopStart = 0, loopEnd = 0;
  int16_t out[kOutSamples * 2];
};

GxoStreamState gStream;
// The decoder goes on using this buffer, and later reads land in it, so it must last as long as
// the piece. One buffer is enough because MayStart admits one piece at a time.
uint8_t gReadBuffer[kFirstRead];  // the file source's first 512 KB

void Send(GxoStreamState& st, const int16_t* samples, int count) {
  // The stored volume is not limited when set, so it is brought into the channel's range here.
  const int volume = std::clamp<int32_t>(st.volume, 0, kPspAudioVolumeMax);
  sceAudioSetChannelDataLen(1, count);
  sceAudioOutputPannedBlocking(1, volume, volume, samples);
}

int AtracPlayThread(SceSize, void* argp) {
  GxoStreamState& st = **static_cast<GxoStreamState**>(argp);  // started with the stream state
  int remain0 = 0;
  sceAtracGetRemainFrame(st.atracId, &remain0);
  sceWaveAudioSetSample(1, kBlock);
  int w = 0, s = 0;
  bool pending = false;
  int finish = 0;
  // Reports a finished read to the decoder. A failed read counts as 0 bytes, so the position does
  // not move and another read can be started.
  auto handOver = [&](int64_t got) {
    sceAtracAddStreamData(st.atracId, uint32_t(std::max<int64_t>(got, 0)));
    st.position += uint32_t(std::max<int64_t>(got, 0));
    pending = false;
  };
  do {
    if (st.state == GXO_STREAM_PAUSED) sceKernelSleepThread();
    int samples = 0, remain = 0;
    const int r = sceAtracDecodeData(st.atracId, st.out + 2 * w, &samples, &finish, &remain);
    if (r < 0) {
      int internal = 0;
      sceAtracGetInternalErrorInfo(st.atracId, &internal);
      GxoPrintf("decode err 0x%x (%d)\n", unsigned(r), internal);
      break;
    }
    // a file source reads on while the decoder runs low (a memory source has nothing to read)
    if (!pending && st.fd >= 0 && remain <= std::max(1, remain0 / 2) && remain != kAtracRemainAllData &&
        remain != kAtracRemainStreamEnd) {
      uint8_t* where = nullptr;
      uint32_t bytes = 0, offset = 0;
      sceAtracGetStreamDataInfo(st.atracId, &where, &bytes, &offset);
      bytes = std::min(bytes, kRefillMax);
      // The decoder names the file offset it wants, which can jump back for a loop, so the file is
      // moved when it stands elsewhere.
      if (offset != st.position) {
        sceIoLseek(st.fd, offset, kIoSeekSet);
        st.position = offset;
      }
      if (sceIoReadAsync(st.fd, where, bytes) >= 0) pending = true;
    }
    w += samples;
    if (w - s > kBlock - 1) {
      // Output lengths must be multiples of 64. With 2500 samples waiting, 2496 are sent and 4
      // stay for the next block.
      const int n = (w - s) & ~63;
      Send(st, st.out + 2 * s, n);
      s += n;
    }
    // After this step w is at most 6143, so a further frame of 2048 samples ends at 8191 and still
    // fits. The unsent samples move to the front, 4 bytes for each stereo pair.
    if (w > 6143) {
      std::memmove(st.out, st.out + 2 * s, size_t(w - s) * 4);
      w -= s;
      s = 0;
    }
    if (pending) {
      int64_t got = 0;
      // While frames remain, a poll is enough and decoding goes on. At 0 the decoder has nothing
      // left to work on, so the thread waits for the read.
      if (remain != 0) {
        if (sceIoPollAsync(st.fd, &got) == 0) handOver(got);
      } else {
        if (!finish) GxoPrintf("oops...file read is too slow !\n");
        sceIoWaitAsync(st.fd, &got);
        handOver(got);
      }
    }
    const int32_t request = st.stopRequest;
    if (request < 0) break;
    if (request > 0) {
      // A volume of 10922 with a step of 1000 reaches 922 after ten frames and -78 after the
      // eleventh, which ends the piece without sending the samples left over.
      st.volume -= request;
      if (st.volume < 0) {
        GxoCloseStream();
        st.state = GXO_STREAM_ENDED;
        return 0;
      }
    }
  } while (!finish);
  // Fewer than 1024 samples are left here, since the loop sends any larger amount. Zeros fill up
  // the last block: 40 samples get 984 zeros.
  if (st.volume > 0 && w - s > 0) {
    std::memset(st.out + 2 * w, 0, size_t(s + kBlock - w) * 4);
    Send(st, st.out + 2 * s, kBlock);
  }
  GxoCloseStream();
  // Set after closing, because this state lets the reaper clear the way for a new piece that uses
  // the same fields.
  st.state = GXO_STREAM_ENDED;
  return 0;
}

// Steps shared by both sources once the decoder holds the data: figures, loop count, the thread.
int32_t StartPlaying(int32_t loops) {
  GxoStreamState& st = gStream;
  // Drops a request posted while nothing was playing, which would otherwise stop the new piece at
  // once.
  st.stopRequest = 0;
  // Set before the thread starts; set later, it could overwrite the ended state of a very short
  // piece.
  st.state = GXO_STREAM_PLAYING;
  st.endSample = st.loopStart = st.loopEnd = 0;
  int r = sceAtracGetSoundSample(st.atracId, &st.endSample, &st.loopStart, &st.loopEnd);
  if (r < 0) GxoPrintf("status = 0x%x(in sceAtracGetSoundSample)\n", unsigned(r));
  GxoPrintf("SoundSample:%d\n", st.endSample);
  r = sceAtracSetLoopNum(st.atracId, loops);
  if (r < 0) GxoPrintf("status = 0x%x(in sceAtracLoopNum)\n", unsigned(r));
  st.thread = sceKernelCreateThread("ATRAC3 play thread", AtracPlayThread, 18, 0x8000, 0, nullptr);
  if (st.thread < 0) {
    GxoPrintf("gxostm : error in sceKernelCreateThread (error code 0x%X)\n", unsigned(st.thread));
    GxoCloseStream();
    st.state = GXO_STREAM_NONE;
    return kGxoStreamRefused;
  }
  // paced by its audio writes: on virtual time it follows the game's clock
  PlatformKernelSetPaced(st.thread, true);
  GxoStreamState* arg = &st;
  r = sceKernelStartThread(st.thread, sizeof arg, &arg);
  if (r < 0) {
    GxoPrintf("error in sceKernelStartThread (error code 0x%X)\n", unsigned(r));
    // The thread never ran, so it will not reach the ended state the reaper looks for and is
    // deleted here.
    sceKernelDeleteThread(st.thread);
    st.thread = -1;
    GxoCloseStream();
    st.state = GXO_STREAM_NONE;
    return kGxoStreamRefused;
  }
  return kGxoStreamStarted;
}

// Keeps the decoder id, or logs the refusal and closes the stream.
bool TakeDecoder(int id) {
  if (id < 0) {
    GxoPrintf("gxostm : cannot get ATRAC ID (error code 0x%X)\n", unsigned(id));
    gStream.atracId = -1;
    GxoCloseStream();
    return false;
  }
  gStream.atracId = id;
  return true;
}

bool MayStart() {
  if (GxoGetMusicFlag() == 0) return false;
  // An ended piece still blocks a start until it has been reaped.
  if (gStream.state != GXO_STREAM_NONE) {
    GxoPrintf("gxostm : now running.\n");
    return false;
  }
  return true;
}

}  // namespace

// The decoder works from the caller's data in place, so that memory must stay valid until the
// piece has ended.
int32_t GxoStartStreamMem(const void* data, int32_t size, int32_t loops, int32_t volume) {
  if (!MayStart()) return kGxoStreamRefused;
  GxoStreamState& st = gStream;
  st.volume = volume;
  st.fd = kFdMemory;
  st.position = uint32_t(size);
  const int id =
      data && size > 0 ? sceAtracSetDataAndGetID(const_cast<void*>(data), uint32_t(size)) : kAtracErrorArgument;
  if (!TakeDecoder(id) || StartPlaying(loops) < 0) return kGxoStreamRefused;
  GxoPrintf("GXOSTM Mem Start!\n");
  return kGxoStreamStarted;
}

int32_t GxoStartStreamMemDefault(const void* data, int32_t size, int32_t loops) {
  return GxoStartStreamMem(data, size, loops, kGxoStreamDefaultVolume);
}

int32_t GxoStartStreamFile(const char* path, int32_t loops, int32_t volume) {
  if (!MayStart()) return kGxoStreamRefused;
  GxoStreamState& st = gStream;
  st.volume = volume;
  st.fd = path ? sceIoOpen(path, kIoReadOnly, 0) : kFdNone;
  if (st.fd < 0) {
    GxoPrintf("gxostm : cannot open %s\n", path ? path : "");
    st.fd = kFdNone;
    return kGxoStreamRefused;
  }
  // A file of up to 512 KB is read whole by this call; a longer one is continued by the thread.
  const int got = sceIoRead(st.fd, gReadBuffer, kFirstRead);
  GxoPrintf("gxostm : %s:%d:%d\n", path, int(kFirstRead), got);
  st.position = got > 0 ? uint32_t(got) : 0;
  const int id = got > 0 ? sceAtracSetDataAndGetID(gReadBuffer, uint32_t(got)) : kAtracErrorArgument;
  if (!TakeDecoder(id) || StartPlaying(loops) < 0) return kGxoStreamRefused;
  GxoPrintf("GXOSTM Start!\n");
  return kGxoStreamStarted;
}

int32_t GxoStartStreamFileDefault(const char* path, int32_t loops) {
  return GxoStartStreamFile(path, loops, kGxoStreamDefaultVolume);
}

int32_t GxoStopStream(int32_t request) {
  int32_t none = 0;
  // The exchange succeeds only when no request is set. A later one is dropped: -1 during a fade
  // leaves the fade running.
  gStream.stopRequest.compare_exchange_strong(none, request);
  return 0;
}

int32_t GxoPauseStream() {
  if (gStream.state == GXO_STREAM_PLAYING) {
    gStream.state = GXO_STREAM_PAUSED;
  } else if (gStream.state == GXO_STREAM_PAUSED) {
    // The state changes before the wakeup, or the thread could find itself still paused on its
    // next round and sleep again.
    gStream.state = GXO_STREAM_PLAYING;
    sceKernelWakeupThread(gStream.thread);
  }
  return 0;
}

int32_t GxoGetStreamSamples() { return gStream.state == GXO_STREAM_PLAYING ? gStream.endSample : -1; }
int32_t GxoGetStreamState() { return gStream.state; }

void GxoReapMusicThread() {
  if (gStream.state != GXO_STREAM_ENDED) return;
  // The thread marks itself ended shortly before it returns, so it has to be waited for before it
  // can be deleted.
  int r = sceKernelWaitThreadEnd(gStream.thread, nullptr);
  if (r != 0) GxoPrintf("sceKernelWaitThread: %08X\n", unsigned(r));
  r = sceKernelDeleteThread(gStream.thread);
  if (r != 0) GxoPrintf("sceKernelDeleteThread: %08X\n", unsigned(r));
  GxoPrintf("sceKernelDeleteThread \n");
  gStream.thread = -1;
  gStream.state = GXO_STREAM_NONE;
}

void GxoCloseStream() {
  GxoStreamState& st = gStream;
  if (st.fd >= 0) {
    int64_t ignored = 0;
    // A read still under way writes into the decoder's buffer, so it must finish before the file
    // and the decoder go. With none under way there is nothing to collect, and the result is
    // ignored.
    sceIoWaitAsync(st.fd, &ignored);
    const int r = sceIoClose(st.fd);
    if (r < 0) GxoPrintf("gxostm : error in sceIoClose (error code = 0x%X\n", unsigned(r));
  }
  st.fd = kFdNone;
  if (st.atracId >= 0) {
    const int r = sceAtracReleaseAtracID(st.atracId);
    if (r < 0) GxoPrintf("gxostm : error in release ATRAC ID (error code = 0x%X\n", unsigned(r));
  }
  // With both handles reset, a second call does nothing.
  st.atracId = -1;
}

// Forgets the handles without closing them, so no piece may be running when this is called.
void GxoStreamReset() {
  gStream.state = GXO_STREAM_NONE;
  gStream.thread = -1;
  gStream.fd = kFdNone;
  gStream.atracId = -1;
  gStream.stopRequest = 0;
}
