/*
 * Blocking disc calls pass one platform call to a shared retry loop, which takes the I/O semaphore
 * around each attempt. The split operations only start their work: they leave the handle in static
 * state, and GxoUmdFrame polls it, repeats an interrupted read and closes the handle at the end.
 * GxoUmdStartUp must come first, since it creates the semaphore and starts the thread that
 * activates the drive. GxoUmdShutDown undoes this in a fixed order.
 */
#include "gxo/GxoUmd.h"

#include <algorithm>
#include <iterator>

#include "gxo/GxoDebug.h"
#include "platform/PlatformDisc.h"
#include "platform/PlatformModule.h"

namespace {

constexpr int kUmdIoSemaNone = -1;
constexpr SceUInt kUmdActivateBit = 0x1;
constexpr SceUInt kUmdDeactivateBit = 0x2;
constexpr SceUInt kOneSecond = 1000000;
constexpr int kOpenMode = 0644;

// The codes each retrying operation logs as fatal before retrying anyway.
constexpr uint32_t kOpenFatal[] = {0x8001b002, 0x80010013, 0x8001000c, 0x80010016, 0x80010024};
constexpr uint32_t kReadFatal[] = {0x80010009, 0x80010016, 0x80010013, 0x8001b003,
                                   0x8001000e, 0x80210002, 0x8001b001, 0x80010024};
constexpr uint32_t kLoadModuleFatal[] = {0x80020190, 0x800200d3, 0x8002012d, 0x80020064, 0x80020143,
                                         0x80010009, 0x8001b002, 0x80010013, 0x8001000c, 0x80010016,
                                         0x8001b003, 0x8001000e, 0x80210002, 0x8001b001, 0x80010024};

// Platform errors are negative ints, so the code is converted to unsigned to match the table's
// hexadecimal values.
template <size_t N>
bool IsListed(const uint32_t (&codes)[N], int code) {
  return std::find(std::begin(codes), std::end(codes), uint32_t(code)) != std::end(codes);
}

SceUID gUmdIoSema = kUmdIoSemaNone;
SceUID gUmdEventFlag = -1;
SceUID gUmdThread = -1;

// The split read.
uint8_t gDivIdle = 1;
SceUID gDivFd = -1;
uint8_t gDivSeekOnly = 0;
// Set when the drive stops being readable during a split read. The next completion then starts the
// read again instead of ending the operation.
uint8_t gDivRetry = 0;
// Arguments of the latest split read, kept so that GxoUmdFrame can issue it again. The caller's
// buffer must therefore stay valid until GxoUmdDivIdle returns true.
SceUID gDivSavedFd = -1;
void* gDivSavedBuf = nullptr;
SceSize gDivSavedSize = 0;

// The retry loop: waits for the drive, runs op under the semaphore, and on failure logs, sleeps a
// second, waits for a disc and a ready drive, and tries again. Ends on success or when a platform
// wait fails. A file missing from the disc is not a disc error: it ends the loop at once.
template <size_t N, class Op>
int RetryLoop(const char* name, const uint32_t (&fatal)[N], Op op) {
  for (;;) {
    if (!(sceUmdGetDriveStat() & kUmdReadable)) {
      GxoPrintf("WAITTING: %s(%d)\n", name, __LINE__);
      // The CB forms of the waits let this thread's callbacks run, so it still answers them
      // however long the drive takes.
      const int w = sceUmdWaitDriveStatCB(kUmdReadable, 0);
      if (w < 0) return w;
    }
    int r = sceKernelWaitSemaCB(gUmdIoSema, 1, nullptr);
    if (r < 0) return r;
    r = op();
    // Released straight after the attempt, before the logging and the one-second sleep, so other
    // threads can use the disc while this one waits to retry.
    sceKernelSignalSema(gUmdIoSema, 1);
    if (r >= 0) return r;
    if (IsListed(fatal, r)) GxoPrintf("*** fatal error : %s (0x%08x) ***\n", name, unsigned(r));
    GxoPrintf("*** read failed. retry... : %s(0x%08x) *** \n", name, unsigned(r));
    // a file that is not there, or holds no module, stays so: no retry mends it
    if (r == kIoErrorNoEntry || r == kModuleErrorNotAModule) return r;
    sceKernelDelayThreadCB(kOneSecond);
    if (r == kUmdErrorNoDisc || r == kUmdErrorNotReady || (sceUmdGetDriveStat() & kUmdNotPresent)) {
      GxoPrintf("WAITTING: %s(%d)\n", name, __LINE__);
      const int w = sceUmdWaitDriveStatCB(kUmdPresent, 0);
      if (w < 0) return w;
    }
    const int w = sceUmdWaitDriveStatCB(kUmdReadable, 0);
    if (w < 0) return w;
  }
}

// Opens the raw disc and seeks to a sector; the seek's failure closes it again.
int OpenRawAt(uint32_t sector, SceUID* fd) {
  *fd = GxoDvdUmdRetryOpen("umd0:", kIoReadOnly, kOpenMode);
  if (*fd < 0) return *fd;
  // Positions on the raw device count sectors, not bytes, so the sector number is passed unscaled.
  const int64_t s = GxoDvdUmdSeek(*fd, sector, kIoSeekSet);
  if (s < 0) {
    sceIoClose(*fd);
    return int(s);
  }
  return 0;
}

// Sleeps until an event bit is set. The activate bit waits for a disc, activates the drive and
// loops; the deactivate bit, or a failure to wait or activate, ends the thread. If both bits
// arrive together, the drive is activated first and then deactivated.
int GxoUmdWatchThread(SceSize, void*) {
  for (;;) {
    SceUInt bits = 0;
    const int r = sceKernelWaitEventFlag(gUmdEventFlag, kUmdActivateBit | kUmdDeactivateBit,
                                         kSceEventFlagWaitOr | kSceEventFlagWaitClearAll, &bits, nullptr);
    GxoPrintf("EventFlag: Status = %x, Param = %x\n", unsigned(r), bits);
    if (r < 0) break;
    if (bits & kUmdActivateBit) {
      if (sceUmdGetDriveStat() & kUmdNotPresent) sceUmdWaitDriveStat(kUmdPresent);
      const int a = sceUmdActivate(1, "disc0:");
      if (a < 0) {
        GxoPrintf("ERROR: sceUmdActivate(%x)\n", unsigned(a));
        break;
      }
    }
    if (bits & kUmdDeactivateBit) {
      const int d = sceUmdDeactivate(1, "disc0:");
      GxoPrintf("sceUmdDeactivate(%x)\n", unsigned(d));
      break;
    }
  }
  // The thread deletes the flag itself on its way out, so GxoUmdShutDown has only the thread left
  // to delete.
  sceKernelDeleteEventFlag(gUmdEventFlag);
  gUmdEventFlag = -1;
  return 0;
}

}  // namespace

int GxoDvdUmdRetryOpen(const char* path, int flags, int mode) {
  return RetryLoop("GxoDvdUmdRetryOpen", kOpenFatal, [&] { return sceIoOpen(path, flags, mode); });
}

int GxoDvdUmdRetryRead(SceUID fd, void* buf, SceSize size) {
  return RetryLoop("GxoDvdUmdRetryRead", kReadFatal, [&] { return sceIoRead(fd, buf, size); });
}

// Retries only the start of the read. A result of 0 or more means the transfer was queued, not
// that the buffer is filled; GxoUmdFrame sees the end.
int GxoDvdUmdRetryReadDiv(SceUID fd, void* buf, SceSize size) {
  gDivSavedFd = fd;
  gDivSavedBuf = buf;
  gDivSavedSize = size;
  return RetryLoop("GxoDvdUmdRetryReadDiv", kReadFatal, [&] { return sceIoReadAsync(fd, buf, size); });
}

SceUID GxoDvdUmdRetryLoadModule(const char* path, int flags, const PlatformModuleOptions* options) {
  return RetryLoop("GxoDvdUmdRetryLoadModule", kLoadModuleFatal,
                   [&] { return sceKernelLoadModule(path, flags, options); });
}

// The id, or the negative load error, is stored through modid in either case. If the start fails
// the module stays loaded, so a caller that wants to unload it needs that id. The module's own
// start status is not passed on.
int GxoDvdUmdLoadStartModule(const char* path, const PlatformModuleOptions* options, SceUID* modid) {
  const SceUID id = GxoDvdUmdRetryLoadModule(path, 0, options);
  if (modid) *modid = id;
  if (id < 0) {
    GxoPrintf("fatal error : sceKernelLoadModule 0x%08x\n", unsigned(id));
    return id;
  }
  int status = 0;
  const int r = sceKernelStartModule(id, 0, nullptr, &status, nullptr);
  if (r < 0) GxoPrintf("fatal error : sceKernelStartModule failed 0x%08x\n", unsigned(r));
  return r;
}

// Makes a single attempt with no retry, and returns the new position or a negative error. It takes
// the semaphore itself, so the caller must not already hold it.
int64_t GxoDvdUmdSeek(SceUID fd, int64_t offset, int whence) {
  const int w = sceKernelWaitSemaCB(gUmdIoSema, 1, nullptr);
  if (w < 0) return w;
  const int64_t r = sceIoLseek(fd, offset, whence);
  sceKernelSignalSema(gUmdIoSema, 1);
  return r;
}

// The count is in sectors, like the position, so the buffer must hold that many whole sectors. The
// device is opened and closed within the call.
int GxoDvdUmdRetryReadSector(uint32_t sector, uint32_t count, void* buf) {
  if (!buf) {
    GxoPrintf("GxoDvdUmdRetryReadSector SCE_ERROR_ERRNO_EINVAL\n");
    return kIoErrorInvalid;
  }
  SceUID fd;
  const int o = OpenRawAt(sector, &fd);
  if (o < 0) return o;
  const int r = GxoDvdUmdRetryRead(fd, buf, count);
  if (r < 0) GxoPrintf("ERROR: GxoDvdUmdRetryRead(%x)--%d\n", unsigned(fd), r);
  sceIoClose(fd);
  return r;
}

int GxoDvdUmdReadSectorDiv(uint32_t sector, uint32_t count, void* buf) {
  if (!buf) return kIoErrorInvalid;
  SceUID fd;
  const int o = OpenRawAt(sector, &fd);
  if (o < 0) return o;
  const int r = GxoDvdUmdRetryReadDiv(fd, buf, count);
  if (r < 0) GxoPrintf("ERROR: GxoDvdUmdRetryRead(%x)--%d\n", unsigned(fd), r);
  // The handle passes to GxoUmdFrame even if the read failed to start, so it is closed there and
  // not here. Only one handle is kept, so call this only while GxoUmdDivIdle is true.
  gDivFd = fd;
  gDivIdle = 0;
  return r;
}

int GxoDvdUmdSeekDiv(uint32_t sector) {
  const SceUID fd = GxoDvdUmdRetryOpen("umd0:", kIoReadOnly, kOpenMode);
  if (fd < 0) return fd;
  const int w = sceKernelWaitSemaCB(gUmdIoSema, 1, nullptr);
  if (w < 0) {
    sceIoClose(fd);
    return w;
  }
  // The semaphore covers only the start of the seek, which goes on after the signal.
  const int r = sceIoLseekAsync(fd, sector, kIoSeekSet);
  sceKernelSignalSema(gUmdIoSema, 1);
  if (r < 0) {
    sceIoClose(fd);
    return r;
  }
  gDivFd = fd;
  gDivIdle = 0;
  // Keeps GxoUmdFrame from asking for a repeat when the drive drops out, since a seek has no saved
  // read to issue again.
  gDivSeekOnly = 1;
  return r;
}

// A zero size counts as an invalid argument. On success the result is the number of bytes read,
// which is below size when the file is shorter.
int GxoDvdUmdReadFile(const char* path, SceSize size, void* buf) {
  if (!path || !size || !buf) return kIoErrorInvalid;
  const SceUID fd = GxoDvdUmdRetryOpen(path, kIoReadOnly, kOpenMode);
  if (fd < 0) return fd;
  const int r = GxoDvdUmdRetryRead(fd, buf, size);
  sceIoClose(fd);
  return r;
}

void GxoUmdStartUp() {
  gDivIdle = 1;
  gDivFd = -1;
  // An initial and maximum count of 1 lets one access in at a time.
  gUmdIoSema = sceKernelCreateSema("GXO_UMD_IO_SEMA", 0, 1, 1, nullptr);
  if (gUmdIoSema < 0) GxoPrintf("ERROR: sceKernelCreateSema(%x)\n", unsigned(gUmdIoSema));
  gUmdEventFlag = sceKernelCreateEventFlag("GXO_DVDUMD_RETRY_READ", kSceEventFlagAttrMultiWaiters, 0, nullptr);
  if (gUmdEventFlag < 0) GxoPrintf("ERROR: sceKernelCreateEventFlag(%x)\n", unsigned(gUmdEventFlag));
  gUmdThread = sceKernelCreateThread("DVDUMD_RETRY_READ", GxoUmdWatchThread, 0x32, 0x2800, 0, nullptr);
  if (gUmdThread < 0) {
    GxoPrintf("ERROR: sceKernelCreateThread(%x)\n", unsigned(gUmdThread));
    sceKernelDeleteEventFlag(gUmdEventFlag);
  }
  sceKernelStartThread(gUmdThread, 0, nullptr);
  // The watch thread answers this bit by activating the drive, which the wait below depends on.
  // That wait has no time limit, so start-up stops here until a disc is readable.
  sceKernelSetEventFlag(gUmdEventFlag, kUmdActivateBit);
  sceUmdWaitDriveStat(kUmdReadable);
  GxoPrintf("UMD Activate\n");
}

void GxoUmdInit() {}
void GxoUmdExit() {}

void GxoUmdShutDown() {
  if (gUmdIoSema >= 0) {
    // Taking the semaphore waits out an access in progress. The global is reset before the
    // deletion so that later callers do not pick up the dead id.
    sceKernelWaitSema(gUmdIoSema, 1, nullptr);
    const SceUID sema = gUmdIoSema;
    gUmdIoSema = kUmdIoSemaNone;
    sceKernelDeleteSema(sema);
  }
  sceKernelSetEventFlag(gUmdEventFlag, kUmdDeactivateBit);
  // The thread must have ended before it can be deleted, and by then it has deactivated the drive.
  sceKernelWaitThreadEnd(gUmdThread, nullptr);
  sceKernelDeleteThread(gUmdThread);
  gUmdThread = -1;
}

void GxoUmdFrame() {
  if (gDivIdle) return;
  if (sceUmdGetDriveStat() & kUmdReadable) {
    int64_t result = 0;
    // A poll result of 1 means the operation is still running; any other value counts as its end.
    if (sceIoPollAsync(gDivFd, &result) == 1) return;
    GxoPrintf("Async end\n");
    if (gDivRetry) {
      gDivRetry = 0;
      const int r = GxoDvdUmdRetryReadDiv(gDivSavedFd, gDivSavedBuf, gDivSavedSize);
      if (r < 0) GxoPrintf("ERROR: Retry GxoDvdUmdRetryReadDiv--%d\n", r);
      // The operation stays marked as running, so the following frames poll the repeated read.
      return;
    }
    sceIoClose(gDivFd);
    gDivFd = -1;
    gDivIdle = 1;
    gDivSeekOnly = 0;
  } else if (!gDivSeekOnly) {
    gDivRetry = 1;
  }
}

// After this or either wait succeeds, the caller holds the semaphore and must call GxoUmdIoSignal,
// or every later disc call blocks.
int GxoUmdIoPoll() { return sceKernelPollSema(gUmdIoSema, 1); }
int GxoUmdIoWait() { return sceKernelWaitSema(gUmdIoSema, 1, nullptr); }
int GxoUmdIoWaitCB() { return sceKernelWaitSemaCB(gUmdIoSema, 1, nullptr); }
int GxoUmdIoSignal() { return sceKernelSignalSema(gUmdIoSema, 1); }

bool GxoUmdDivIdle() { return gDivIdle != 0; }
