/*
 * Plays the console's disc drive on top of a disc image in a host file: descriptors, reads, seeks,
 * polled asynchronous operations and the drive's state. All of it hangs on one shared record
 * behind one mutex; helpers ending in "Locked" expect the caller to hold it. The image is opened
 * on first need, its directory kept in memory, and an open file is just a byte range of the image
 * with a position. A function that changes the drive's state edits the record, lets go of the
 * mutex and then publishes the change to callbacks and waiting threads. Tests steer the same paths
 * by queueing faults, parking reads and setting how long asynchronous operations seem to run.
 */
#include "platform/PlatformDisc.h"
#include "platform/PlatformHostFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/PlatformDiscImage.h"
#include "platform/PlatformLog.h"
#include "platform/PlatformMain.h"

namespace {

constexpr int kMaxFiles = 64;
// Descriptor 3 is slot 0 of the table and descriptor 66 is slot 63.
constexpr SceUID kFirstFd = 3;

struct File {
  bool open = false;
  bool raw = false;    // "umd0:": sectors; else a file of the image: bytes
  uint64_t start = 0;  // byte offset of the file in the image
  uint64_t size = 0;   // bytes (raw: the whole image)
  int64_t pos = 0;     // sectors (raw) or bytes
  bool asyncRunning = false;
  bool asyncRead = false;
  int64_t asyncStartPos = 0;  // where an interrupted read starts again
  int64_t asyncResult = 0;
  // How many more polls answer "still running" before the result may be handed out.
  int asyncPolls = 0;
};

// A queued fault: the next `count` operations of its kind return `code`.
struct Injected {
  int code;
  int count;
};

struct Disc {
  std::mutex m;
  // Signalled both ways, when a read parks and when holding ends, so each waiter tests its own
  // condition.
  std::condition_variable held;
  int imageFd = -1;
  std::string imagePath;
  uint64_t imageBytes = 0;
  DiscImageIdentity identity{};
  std::map<std::string, std::pair<uint32_t, uint32_t>> files;  // name from the root -> sector, size
  bool present = true;
  bool activated = false;
  bool suspended = false;
  int asyncPolls = 1;
  bool holdReads = false;
  int heldReads = 0;
  std::array<File, kMaxFiles> fds;
  // One queue for each kind of operation, indexed by PlatformDiscOp.
  std::array<std::deque<Injected>, 4> injected;
  SceUID stateFlag = -1;  // kernel event flag whose bits mirror the drive state
};

// Built at the first call, so it does not depend on the order in which other files' statics are
// set up.
Disc& D() {
  static Disc d;
  return d;
}

// A missing disc hides everything else, and suspension hides activation without clearing it, so
// resuming brings the readable bit back by itself.
int StateLocked(const Disc& d) {
  if (!d.present) return kUmdNotPresent;
  if (d.suspended) return kUmdPresent | kUmdNotReady;
  return kUmdPresent | kUmdReady | (d.activated ? kUmdReadable : 0);
}

// The error a disc access gets now, or 0.
int AccessErrorLocked(const Disc& d) {
  if (!d.present) return kUmdErrorNoDisc;
  if (d.suspended || !d.activated) return kUmdErrorNotReady;
  return 0;
}

// Loads an image's directory; false when the file is not a whole, readable image, with the reason.
bool LoadImageLocked(Disc& d, const char* path, std::string* error) {
  // The reason string is built from errno before this runs, so the close here cannot change the
  // message.
  auto fail = [&](const std::string& why, int fd) {
    if (fd >= 0) close(fd);
    if (error) *error = why;
    return false;
  };
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(strerror(errno), -1);
  const off_t end = lseek(fd, 0, SEEK_END);
  if (end < 0) return fail(strerror(errno), fd);
  const uint64_t bytes = uint64_t(end);
  DiscImageHeader h{};
  // A file too short for a header skips the read and counts as 0 bytes, which the next test
  // reports as "not a disc image".
  const ssize_t got = bytes < sizeof h ? 0 : pread(fd, &h, sizeof h, 0);
  if (got < 0) return fail(strerror(errno), fd);  // a folder, or a read error
  if (got != ssize_t(sizeof h) || memcmp(h.magic, kDiscImageMagic, sizeof h.magic) != 0)
    return fail("not a disc image", fd);
  if (h.version != kDiscImageVersion)
    return fail("a disc image of version " + std::to_string(h.version) + ", not " + std::to_string(kDiscImageVersion),
                fd);
  const uint64_t want = uint64_t(h.sectorCount) * kDiscSectorSize;
  if (bytes != want)
    return fail((bytes < want ? "truncated: " : "damaged: ") + std::to_string(bytes) + " bytes where its header says " +
                    std::to_string(want),
                fd);
  // Summed in 64 bits, so large header values cannot wrap round and pass the range test. Sector 0
  // holds the header, so a directory there is refused.
  const uint64_t dirEnd = uint64_t(h.dirSector) + h.dirSectorCount;
  if (h.dirSector == 0 || dirEnd > h.sectorCount || uint64_t(h.dirSectorCount) * kDiscDirEntriesPerSector < h.fileCount)
    return fail("damaged: its directory lies outside it", fd);
  // the identity: the volume header and directory sectors, which fix every file's name and place
  std::vector<uint8_t> head(size_t(dirEnd) * kDiscSectorSize);
  if (pread(fd, head.data(), head.size(), 0) != ssize_t(head.size())) return fail(strerror(errno), fd);
  std::map<std::string, std::pair<uint32_t, uint32_t>> files;
  for (uint32_t i = 0; i < h.fileCount; i++) {
    DiscImageDirEntry e{};
    std::memcpy(&e, head.data() + size_t(h.dirSector) * kDiscSectorSize + size_t(i) * sizeof e, sizeof e);
    // The name must hold its terminating NUL, since it is used as a C string below, and the file's
    // last byte must lie within the image.
    if (memchr(e.name, 0, sizeof e.name) == nullptr || uint64_t(e.sector) * kDiscSectorSize + e.size > bytes)
      return fail("damaged: directory entry " + std::to_string(i) + " lies outside it", fd);
    files[e.name] = {e.sector, e.size};
  }
  // Nothing in `d` changes before this point, so a failed load leaves an image loaded earlier in
  // use.
  if (d.imageFd >= 0) close(d.imageFd);
  d.imageFd = fd;
  d.imagePath = path;
  d.imageBytes = bytes;
  d.identity = {bytes, DiscImageChecksum(head.data(), head.size())};
  d.files = std::move(files);
  return true;
}

// Opens the image named in the options unless one is loaded already; an image put in by
// PlatformDiscOpenImage therefore takes precedence.
void EnsureImageLocked(Disc& d) {
  if (d.imageFd >= 0) return;
  std::string path = PlatformGetOptions().discImage;
#ifdef QUJ_SAMPLE_DISC_IMAGE
  if (path.empty()) path = QUJ_SAMPLE_DISC_IMAGE;  // no host entry ran (tests)
#endif
  std::string error;
  if (!LoadImageLocked(d, path.c_str(), &error))
    PlatformFatal("cannot use the disc image %s: %s", path.c_str(), error.c_str());
}

// A "disc0:/..." path as a name from the disc's root, or empty when it is not one.
std::string DiscName(const char* path) {
  // "disc0:/DATA/A.BIN" gives "DATA/A.BIN"; "disc0:/" and a path on another device both give the
  // empty name.
  if (strncmp(path, "disc0:", 6) != 0) return {};
  const char* p = path + 6;
  while (*p == '/') p++;
  return p;
}

// The slot of an open descriptor, or null for one out of range or closed. The pointer refers into
// the shared table, so use it under the lock.
File* FileLocked(Disc& d, SceUID fd) {
  if (fd < kFirstFd || fd >= kFirstFd + kMaxFiles) return nullptr;
  File& f = d.fds[fd - kFirstFd];
  return f.open ? &f : nullptr;
}

// Takes one use of the oldest fault: one queued with count 2 fails two operations and is dropped
// at the second. 0 means no fault is queued.
int InjectedLocked(Disc& d, PlatformDiscOp op) {
  auto& q = d.injected[int(op)];
  if (q.empty()) return 0;
  const int code = q.front().code;
  if (--q.front().count <= 0) q.pop_front();
  return code;
}

// Publishes a state change: the disc callbacks are notified first, then the kernel flag the drive
// waits use is changed, so a thread woken by the change finds the notification already queued (runs
// stay repeatable). Both happen under the disc's lock, so the flag never misses a change.
void StateChanged() {
  // Takes the lock itself, and the mutex is not recursive, so callers must have released it first.
  Disc& d = D();
  std::lock_guard<std::mutex> lk(d.m);
  const int state = StateLocked(d);
  PlatformRaiseDiscEvent(state);
  if (d.stateFlag >= 0) {
    // Setting adds the new bits and clearing keeps just the bits passed, so the flag ends up equal
    // to `state`. Going from present, ready and readable to not present, it briefly holds both
    // sets, then the new one alone.
    sceKernelSetEventFlag(d.stateFlag, SceUInt(state));
    sceKernelClearEventFlag(d.stateFlag, SceUInt(state));
  }
}

// Creates the flag on first use, under the lock, so its starting bits match the drive and no
// change slips in between.
SceUID StateFlag() {
  Disc& d = D();
  std::lock_guard<std::mutex> lk(d.m);
  if (d.stateFlag < 0)
    d.stateFlag =
        sceKernelCreateEventFlag("UMD drive state", kSceEventFlagAttrMultiWaiters, SceUInt(StateLocked(d)), nullptr);
  return d.stateFlag;
}

// Waits until at least one bit of `stat` is set; a timeout of 0 means no time limit. The disc's
// lock is not held during the wait, as StateChanged needs it to wake the thread. Success is 0, not
// the bits that matched.
int WaitState(int stat, SceUInt timeout, bool callbacks) {
  if ((stat & 0xff) == 0) return kIoErrorInvalid;
  const SceUID flag = StateFlag();
  SceUInt out = 0;
  SceUInt t = timeout;
  SceUInt* tp = timeout ? &t : nullptr;
  const int r = callbacks ? sceKernelWaitEventFlagCB(flag, SceUInt(stat), kSceEventFlagWaitOr, &out, tp)
                          : sceKernelWaitEventFlag(flag, SceUInt(stat), kSceEventFlagWaitOr, &out, tp);
  return r < 0 ? r : 0;
}

// Copies bytes [at, at + n) of the image, clamped to the image; returns the bytes copied.
uint64_t ReadImageLocked(Disc& d, uint64_t at, uint64_t n, void* data) {
  if (at >= d.imageBytes) return 0;
  n = std::min(n, d.imageBytes - at);
  uint64_t done = 0;
  // pread may return fewer bytes than asked, so go on until all are there; end of file or an error
  // ends the loop with the bytes copied so far.
  while (done < n) {
    const ssize_t r = pread(d.imageFd, static_cast<char*>(data) + done, n - done, off_t(at + done));
    if (r <= 0) break;
    done += uint64_t(r);
  }
  return done;
}

// The read itself: a count (sectors or bytes) or an error.
int64_t DoReadLocked(std::unique_lock<std::mutex>& lk, Disc& d, File& f, void* data, SceSize size) {
  // The fault comes before the drive check, so it is used up even while the drive is not ready.
  if (const int e = InjectedLocked(d, PlatformDiscOp::Read)) return e;
  if (const int e = AccessErrorLocked(d)) return e;
  if (!data && size) return kIoErrorInvalid;
  if (d.holdReads) {
    d.heldReads++;
    d.held.notify_all();
    // The wait gives up the lock, so other threads can use the disc or change its state while this
    // read is parked; this is why the caller's unique_lock is passed in.
    d.held.wait(lk, [&] { return !d.holdReads; });
    d.heldReads--;
  }
  if (f.raw) {
    const uint64_t got = ReadImageLocked(d, uint64_t(f.pos) * kDiscSectorSize, uint64_t(size) * kDiscSectorSize, data);
    // Rounds up, so one sector and one byte would count as 2 sectors.
    const int64_t sectors = int64_t((got + kDiscSectorSize - 1) / kDiscSectorSize);
    f.pos += sectors;
    return sectors;
  }
  // A seek may leave the position past the end; stopping here also keeps the subtraction below
  // from wrapping.
  if (uint64_t(f.pos) >= f.size) return 0;
  const uint64_t n = std::min<uint64_t>(size, f.size - uint64_t(f.pos));
  const uint64_t got = ReadImageLocked(d, f.start + uint64_t(f.pos), n, data);
  f.pos += int64_t(got);
  return int64_t(got);
}

// Works in the descriptor's own unit, sectors for raw and bytes for a file. In a file of 100
// bytes, -10 from the end gives 90 and +20 gives 120, where the next read returns 0. A refused
// seek leaves the position alone.
int64_t DoSeekLocked(Disc& d, File& f, int64_t offset, int whence) {
  if (const int e = InjectedLocked(d, PlatformDiscOp::Seek)) return e;
  const int64_t end = f.raw ? int64_t(d.imageBytes / kDiscSectorSize) : int64_t(f.size);
  int64_t base;
  switch (whence) {
    case kIoSeekSet: base = 0; break;
    case kIoSeekCur: base = f.pos; break;
    case kIoSeekEnd: base = end; break;
    default: return kIoErrorInvalid;
  }
  if (base + offset < 0) return kIoErrorInvalid;
  f.pos = base + offset;
  return f.pos;
}

void StartAsyncLocked(Disc& d, File& f, int64_t result, bool read, int64_t startPos) {
  f.asyncRunning = true;
  f.asyncRead = read;
  f.asyncStartPos = startPos;
  f.asyncResult = result;
  // Copied at the start, so a later PlatformDiscSetAsyncPolls does not affect an operation already
  // under way.
  f.asyncPolls = d.asyncPolls;
}

// The drive went away under running asynchronous operations: they end in an error, and a read leaves
// the position where it started.
void InterruptLocked(Disc& d, int error) {
  for (File& f : d.fds) {
    if (!f.asyncRunning) continue;
    // Replaces the result worked out at the start. The operation still counts as running, so the
    // caller collects the error through a poll or wait; an interrupted seek keeps its new
    // position.
    f.asyncResult = error;
    if (f.asyncRead) f.pos = f.asyncStartPos;
  }
}

}  // namespace

SceUID sceIoOpen(const char* path, int flags, int mode) {
  if (!path) return kIoErrorInvalid;
  if (PlatformHostFileDevice(path)) return PlatformHostIoOpen(path, flags, mode);
  Disc& d = D();
  std::lock_guard<std::mutex> lk(d.m);
  const bool raw = strcmp(path, "umd0:") == 0 || strcmp(path, "umd0:/") == 0;
  const std::string name = DiscName(path);
  if (!raw && name.empty()) return kIoErrorNoDevice;
  // Drawn after the path check, so a path that names no disc device does not use up a fault meant
  // for a disc open.
  if (const int e = InjectedLocked(d, PlatformDiscOp::Open)) return e;
  if ((flags & kIoWriteOnly) || (flags & (kIoCreate | kIoTruncate))) return kIoErrorReadOnly;
  if (const int e = AccessErrorLocked(d)) return e;
  EnsureImageLocked(d);
  // Filled in on the side and copied into the table only once a free slot is found, so a failed
  // open leaves the table untouched.
  File f;
  f.open = true;
  f.raw = raw;
  if (raw) {
    f.size = d.imageBytes;
  } else {
    auto it = d.files.find(name);
    if (it == d.files.end()) return kIoErrorNoEntry;
    f.start = uint64_t(it->second.first) * kDiscSectorSize;
    f.size = it->second.second;
  }
  // The lowest free slot wins, so a closed descriptor's number is soon given out again.
  for (int i = 0; i < kMaxFiles; i++) {
    if (!d.fds[i].open) {
      d.fds[i] = f;
      return kFirstFd + i;
    }
  }
  return kIoErrorTooManyFiles;
}

// Clearing the slot also drops an asynchronous operation still running on it, along with its
// result.
int sceIoClose(SceUID fd) {
  if (PlatformHostIsFd(fd)) return PlatformHostIoClose(fd);
  Disc& d = D();
  std::lock_guard<std::mutex> lk(d.m);
  File* f = FileLocked(d, fd);
  if (!f) return kIoErrorBadFile;
  *f = File{};
  return 0;
}

int sceIoRead(SceUID fd, void* data, SceSize size) {
  if (PlatformHostIsFd(fd)) return PlatformHostIoRead(fd, data, size);
  Disc& d = D();
  std::unique_lock<std::mutex> lk(d.m);
  File* f = FileLocked(d, fd);
  if (!f) return kIoErrorBadFile;
  // An asynchronous read has already moved the position and an interruption may move it back, so
  // no other read may start in between.
  if (f->asyncRunning) return kIoErrorAsyncBusy;
  return int(DoReadLocked(lk, d, *f, data, size));
}

int sceIoWrite(SceUID fd, const void* data, SceSize size) {
  if (PlatformHostIsFd(fd)) return PlatformHostIoWrite(fd, data, size);
  Disc& d = D();
  std::lock_guard<std::mutex> lk(d.m);
  return FileLocked(d, fd) ? kIoErrorReadOnly : kIoErrorBadFile;
}

int64_t sceIoLseek(SceUID fd, int64_t offset, int whence) {
  if (PlatformHostIsFd(fd)) return PlatformHostIoLseek(fd, offset, whence);
  Disc& d = D();
  std::lock_guard<std::mutex> lk(d.m);
  File* f = FileLocked(d, fd);
  if (!f) return kIoErrorBadFile;
  if (f->asyncRunning) return kIoErrorAsyncBusy;
  return DoSeekLocked(d, *f, offset, whence);
}

int sceIoReadAsync(SceUID fd, void* data, SceSize size) {
  Disc& d = D();
  std::unique_lock<std::mutex> lk(d.m);
  File* f = FileLocked(d, fd);
  if (!f) return kIoErrorBadFile;
  if (f->asyncRunning) return kIoErrorAsyncBusy;
  // a start refused by the drive or an injected fault fails at once; otherwise the data is read now
  // and the result handed out once the operation has run its polls
  const int64_t start = f->pos;
  // Runs in the calling thread, so the buffer is filled on return and a held read blocks this
  // call. `start` is saved first because the read moves the position.
  const int64_t r = DoReadLocked(lk, d, *f, data, size);
  if (r < 0) return int(r);
  StartAsyncLocked(d, *f, r, true, start);
  return 0;
}

int sceIoLseekAsync(SceUID fd, int64_t offset, int whence) {
  Disc& d = D();
  std::lock_guard<std::mutex> lk(d.m);
  File* f = FileLocked(d, fd);
  if (!f) return kIoErrorBadFile;
  if (f->asyncRunning) return kIoErrorAsyncBusy;
  // The position moves now; only the report of it is delayed.
  const int64_t r = DoSeekLocked(d, *f, offset, whence);
  if (r < 0) return int(r);
  StartAsyncLocked(d, *f, r, false, r);
  return 0;
}

// Returns 1 while running and 0 with the result once done. With the default of one poll, the first
// call returns 1 and the second returns 0, provided the disc is accessible by then.
int sceIoPollAsync(SceUID fd, int64_t* result) {
  Disc& d = D();
  std::lock_guard<std::mutex> lk(d.m);
  File* f = FileLocked(d, fd);
  if (!f) return kIoErrorBadFile;
  if (!f->asyncRunning) return kIoErrorNoAsync;
  // an operation interrupted by the drive ends only once the drive is back
  if (f->asyncPolls > 0 || AccessErrorLocked(d) != 0) {
    if (f->asyncPolls > 0) f->asyncPolls--;
    return 1;
  }
  f->asyncRunning = false;
  if (result) *result = f->asyncResult;
  return 0;
}

// Does not block: the result is already known, so it is handed out at once whatever number of
// polls is left.
int sceIoWaitAsync(SceUID fd, int64_t* result) {
  Disc& d = D();
  std::lock_guard<std::mutex> lk(d.m);
  File* f = FileLocked(d, fd);
  if (!f) return kIoErrorBadFile;
  if (!f->asyncRunning) return kIoErrorNoAsync;
  f->asyncRunning = false;
  if (result) *result = f->asyncResult;
  return 0;
}

int sceIoWaitAsyncCB(SceUID fd, int64_t* result) {
  // Runs before the disc's lock is taken, so a callback can itself call the disc functions without
  // deadlock.
  sceKernelCheckCallback();
  return sceIoWaitAsync(fd, result);
}

int sceUmdGetDriveStat() {
  Disc& d = D();
  std::lock_guard<std::mutex> lk(d.m);
  return StateLocked(d);
}

// Reports "not ready" only for an activated drive that is suspended; a missing disc or a drive not
// yet activated gives 0.
int sceUmdGetErrorStat() {
  Disc& d = D();
  std::lock_guard<std::mutex> lk(d.m);
  return AccessErrorLocked(d) == kUmdErrorNotReady && d.activated ? kUmdErrorNotReady : 0;
}

int sceUmdWaitDriveStat(int stat) { return WaitState(stat, 0, false); }
int sceUmdWaitDriveStatWithTimer(int stat, SceUInt timeout) { return WaitState(stat, timeout, false); }
int sceUmdWaitDriveStatCB(int stat, SceUInt timeout) { return WaitState(stat, timeout, true); }

// Loads the image here, so an unusable one shows up at activation. Activating again succeeds
// without a second notification.
int sceUmdActivate(int /*mode*/, const char* drive) {
  if (!drive || strcmp(drive, "disc0:") != 0) return kIoErrorInvalid;
  {
    Disc& d = D();
    std::lock_guard<std::mutex> lk(d.m);
    if (!d.present) return kUmdErrorNoDisc;
    EnsureImageLocked(d);
    if (d.activated) return 0;
    // The block ends here to release the lock, which StateChanged takes again.
    d.activated = true;
  }
  StateChanged();
  return 0;
}

// Running asynchronous operations are not interrupted: polls answer 1 until the drive is activated
// again, then give the original result.
int sceUmdDeactivate(int /*mode*/, const char* drive) {
  if (!drive || strcmp(drive, "disc0:") != 0) return kIoErrorInvalid;
  {
    Disc& d = D();
    std::lock_guard<std::mutex> lk(d.m);
    if (!d.activated) return 0;
    d.activated = false;
  }
  StateChanged();
  return 0;
}

// Swaps the image without touching the drive's state or notifying anyone; on failure the reason
// goes to `error` if it is given.
bool PlatformDiscOpenImage(const char* path, std::string* error) {
  Disc& d = D();
  std::lock_guard<std::mutex> lk(d.m);
  if (!path) {
    if (error) *error = "no disc image named";
    return false;
  }
  return LoadImageLocked(d, path, error);
}

DiscImageIdentity PlatformDiscIdentity() {
  Disc& d = D();
  std::lock_guard<std::mutex> lk(d.m);
  EnsureImageLocked(d);
  return d.identity;
}

// The pointer refers to the stored path, so it holds only until another image is loaded.
const char* PlatformDiscImagePath() {
  Disc& d = D();
  std::lock_guard<std::mutex> lk(d.m);
  EnsureImageLocked(d);
  return d.imagePath.c_str();
}

// Takes "disc0:/NAME" or the bare name from the root, and answers from the directory even while
// the disc is out or the drive suspended.
bool PlatformDiscHasFile(const char* path) {
  if (!path) return false;
  Disc& d = D();
  std::lock_guard<std::mutex> lk(d.m);
  EnsureImageLocked(d);
  const std::string name = DiscName(path);
  return d.files.count(name.empty() ? std::string(path) : name) != 0;
}

// Reads up to `n` bytes from the file's start without a descriptor, a drive check or a queued
// fault. Returns the bytes read, or -1 for an unknown file or a failed read.
int PlatformDiscReadFileHead(const char* path, void* data, size_t n) {
  if (!path) return -1;
  Disc& d = D();
  std::lock_guard<std::mutex> lk(d.m);
  EnsureImageLocked(d);
  const std::string name = DiscName(path);
  auto it = d.files.find(name.empty() ? std::string(path) : name);
  if (it == d.files.end()) return -1;
  const size_t want = std::min<size_t>(n, it->second.second);
  const ssize_t got = pread(d.imageFd, data, want, off_t(it->second.first) * kDiscSectorSize);
  return got < 0 ? -1 : int(got);
}

// Faults of one kind are used up in the order they were queued; a count of 0 or less queues
// nothing.
void PlatformDiscInjectError(PlatformDiscOp op, int code, int count) {
  Disc& d = D();
  std::lock_guard<std::mutex> lk(d.m);
  if (count > 0) d.injected[int(op)].push_back({code, count});
}

int PlatformDiscTakeInjectedError(PlatformDiscOp op) {
  Disc& d = D();
  std::lock_guard<std::mutex> lk(d.m);
  return InjectedLocked(d, op);
}

// Activation is kept, so putting the disc back makes it readable again without another
// sceUmdActivate. Operations under way end in the no-disc error, which polls deliver after the
// disc's return.
void PlatformDiscRemove() {
  {
    Disc& d = D();
    std::lock_guard<std::mutex> lk(d.m);
    if (!d.present) return;
    d.present = false;
    InterruptLocked(d, kUmdErrorNoDisc);
  }
  StateChanged();
}

void PlatformDiscInsert() {
  {
    Disc& d = D();
    std::lock_guard<std::mutex> lk(d.m);
    if (d.present) return;
    d.present = true;
  }
  StateChanged();
}

// Only going into suspension interrupts operations. Setting the current value again does nothing,
// so no repeated notification goes out.
void PlatformDiscSuspend(bool suspended) {
  {
    Disc& d = D();
    std::lock_guard<std::mutex> lk(d.m);
    if (d.suspended == suspended) return;
    d.suspended = suspended;
    if (suspended) InterruptLocked(d, kUmdErrorNotReady);
  }
  StateChanged();
}

// Applies to operations started from now on; 0 lets the first poll deliver the result, and
// negative values count as 0.
void PlatformDiscSetAsyncPolls(int polls) {
  Disc& d = D();
  std::lock_guard<std::mutex> lk(d.m);
  d.asyncPolls = std::max(0, polls);
}

void PlatformDiscHoldReads(bool hold) {
  Disc& d = D();
  std::lock_guard<std::mutex> lk(d.m);
  d.holdReads = hold;
  d.held.notify_all();
}

// Returns once a read is parked, at once if one already is, so a test can act while that read is
// in progress.
void PlatformDiscWaitHeldRead() {
  Disc& d = D();
  std::unique_lock<std::mutex> lk(d.m);
  d.held.wait(lk, [&] { return d.heldReads > 0; });
}

// Keeps the loaded image and the kernel flag, whose id waiting threads may hold. `heldReads` is
// left alone because each parked read, released here, takes itself off the count.
void PlatformDiscReset() {
  {
    Disc& d = D();
    std::lock_guard<std::mutex> lk(d.m);
    for (File& f : d.fds) f = File{};
    for (auto& q : d.injected) q.clear();
    d.present = true;
    d.activated = false;
    d.suspended = false;
    d.asyncPolls = 1;
    d.holdReads = false;
    d.held.notify_all();
  }
  StateChanged();
}
