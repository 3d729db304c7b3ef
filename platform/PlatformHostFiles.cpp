/*
 * Carries out console file calls on host folders. A path's device prefix selects a root folder,
 * and Resolve turns the rest into a checked host path that the open, remove, rename and folder
 * calls hand to the system. Opened files get a console descriptor from a table, through which
 * read, write, seek and close find the host descriptor. The table and the roots are shared under
 * one mutex, held for the look-up and not during the host's file operations.
 */
#include "platform/PlatformHostFiles.h"

#include <fcntl.h>
#include <iconv.h>
#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/PlatformDisc.h"
#include "platform/PlatformMain.h"

namespace {

// PlatformHostIsFd tells these descriptors from others by this lower bound, so the numbers must
// stay above those given out elsewhere.
constexpr SceUID kFirstHostFd = 0x1000;

struct HostFiles {
  std::mutex m;
  // An empty root means the default folder, worked out anew at each use.
  std::string msRoot;
  std::string hostRoot;
  std::map<SceUID, int> fds;  // console descriptor -> host descriptor
  // Only grows: a closed number is not given out again, so a stale descriptor does not reach a
  // newer file.
  SceUID nextFd = kFirstHostFd;
};

HostFiles& H() {
  static HostFiles* h = new HostFiles;  // never destroyed: files may be closed during exit
  return *h;
}

enum class Device { None, Ms, Host, Disc };

// Sets rest only when a device matches. "MS0:/a" gives Ms with rest at "/a"; a null path or an
// unknown prefix gives None.
Device DeviceOf(const char* path, const char** rest) {
  struct Row {
    const char* name;
    Device device;
  };
  static constexpr Row kRows[] = {
      {"ms0:", Device::Ms}, {"host0:", Device::Host}, {"disc0:", Device::Disc}, {"umd0:", Device::Disc}};
  if (!path) return Device::None;
  for (const Row& r : kRows) {
    const size_t n = std::strlen(r.name);
    if (strncasecmp(path, r.name, n) == 0) {
      *rest = path + n;
      return r.device;
    }
  }
  return Device::None;
}

// The first source that is set wins: the option, the program's own variable, the XDG data folder,
// then the home folder, with the current folder when there is no home.
std::string DefaultSaveRoot() {
  const std::string& opt = PlatformGetOptions().saveDir;
  if (!opt.empty()) return opt;
  if (const char* env = std::getenv(kPlatformSaveEnv)) return env;
  if (const char* xdg = std::getenv("XDG_DATA_HOME")) return std::string(xdg) + "/quj";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : ".") + "/.local/share/quj";
}

// The caller holds h.m. The default for host0 hangs below the default save folder, not below a
// root set for ms0.
std::string RootLocked(HostFiles& h, Device d) {
  if (d == Device::Ms) return h.msRoot.empty() ? DefaultSaveRoot() : h.msRoot;
  return h.hostRoot.empty() ? DefaultSaveRoot() + "/host0" : h.hostRoot;
}

// EUC-JP bytes (the console's file-name encoding) as UTF-8; false for bytes that are not EUC-JP.
bool EucToUtf8(const char* in, std::string* out) {
  iconv_t cd = iconv_open("UTF-8", "EUC-JP-MS");
  if (cd == iconv_t(-1)) return false;
  std::string src(in);
  // Four output bytes for each input byte, so that the conversion does not run out of room.
  std::vector<char> buf(src.size() * 4 + 4);
  char* ip = src.data();
  size_t il = src.size();
  char* op = buf.data();
  size_t ol = buf.size();
  // Both tests are needed: bytes left over count as a failure just as an invalid sequence does,
  // and the output is then left as it was.
  const bool ok = iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && il == 0;
  iconv_close(cd);
  if (ok) out->assign(buf.data(), size_t(op - buf.data()));
  return ok;
}

bool MakeFolders(const std::string& path) {
  std::string at;
  for (size_t i = 0; i <= path.size(); i++) {
    // Makes each prefix in turn: "/a/b" makes "/a", then "/a/b". The slash at position 0 is
    // skipped, since it has no name before it.
    if (i == path.size() || (path[i] == '/' && i > 0)) {
      at = path.substr(0, i);
      if (mkdir(at.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

int ErrorOf(int e) {
  switch (e) {
    case ENOENT: return kIoErrorNoEntry;
    case EEXIST: return kIoErrorExists;
    case EACCES:
    case EPERM: return kIoErrorPermission;
    case ENOTEMPTY: return kIoErrorNotEmpty;
    case EROFS: return kIoErrorReadOnly;
    default: return kIoErrorInvalid;
  }
}

// The host path of a device path, confined to the device's folder; an error code when refused.
int Resolve(const char* path, std::string* out, Device* device, bool creates = false) {
  // Works in two stages: first the text alone is reduced to plain components, then the host's file
  // system is asked where links on that path really lead. Nothing is written to the output unless
  // both pass.
  const char* rest = nullptr;
  *device = DeviceOf(path, &rest);
  if (*device == Device::None) return kIoErrorNoDevice;
  if (*device == Device::Disc) return kIoErrorReadOnly;
  std::string utf8;
  if (!EucToUtf8(rest, &utf8)) return kIoErrorInvalid;
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= utf8.size()) {
    size_t j = utf8.find('/', i);
    if (j == std::string::npos) j = utf8.size();
    const std::string c = utf8.substr(i, j - i);
    // Taken away in the text, before links are followed: "a//b/./../c" leaves a and c, while
    // "../c" is refused.
    if (c == "..") {
      if (parts.empty()) return kIoErrorPermission;
      parts.pop_back();
    } else if (!c.empty() && c != ".") {
      parts.push_back(c);
    }
    i = j + 1;
  }
  HostFiles& h = H();
  std::string root;
  {
    std::lock_guard<std::mutex> lk(h.m);
    root = RootLocked(h, *device);
  }
  // the device's folder is made by the first call that creates something in it
  if (creates && !MakeFolders(root)) return kIoErrorNoEntry;
  char real[PATH_MAX];
  // The root may itself be reached through links, so its real form is what the later comparison
  // uses. A root not made yet ends a non-creating call here.
  if (!realpath(root.c_str(), real)) return kIoErrorNoEntry;
  const std::string realRoot = real;
  // the deepest part of the path that exists must lie inside the folder once links are followed
  std::string full = realRoot;
  std::string existing = realRoot;
  bool found = true;
  for (const std::string& c : parts) {
    full += "/" + c;
    struct stat st;
    // lstat sees the link itself, so a link without a target counts as existing and the realpath
    // below then fails. Components after the first missing one are only appended.
    if (found && lstat(full.c_str(), &st) == 0)
      existing = full;
    else
      found = false;
  }
  if (!realpath(existing.c_str(), real)) return kIoErrorNoEntry;
  const std::string realExisting = real;
  // The slash in the comparison matters: without it "/data/ms2" would pass as lying inside
  // "/data/ms".
  if (realExisting != realRoot && realExisting.compare(0, realRoot.size() + 1, realRoot + "/") != 0)
    return kIoErrorPermission;
  // a dangling link at the end would be followed by a create: refuse it
  struct stat st;
  if (lstat(full.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && stat(full.c_str(), &st) != 0) return kIoErrorPermission;
  *out = full;
  return 0;
}

int HostFlags(int flags) {
  int f = O_CLOEXEC;
  switch (flags & kIoReadWrite) {
    case kIoReadOnly: f |= O_RDONLY; break;
    case kIoWriteOnly: f |= O_WRONLY; break;
    case kIoReadWrite: f |= O_RDWR; break;
    // No access mode at all is refused, because O_RDONLY is 0 on the host and would otherwise be
    // taken silently.
    default: return -1;
  }
  if (flags & kIoWriteAppend) f |= O_APPEND;
  if (flags & kIoCreate) f |= O_CREAT;
  if (flags & kIoTruncate) f |= O_TRUNC;
  if (flags & kIoExclusive) f |= O_EXCL;
  return f;
}

// The lock is gone when the number is returned, so callers must not close a descriptor while
// another thread is using it.
int HostFdOf(SceUID fd) {
  HostFiles& h = H();
  std::lock_guard<std::mutex> lk(h.m);
  auto it = h.fds.find(fd);
  return it == h.fds.end() ? -1 : it->second;
}

}  // namespace

bool PlatformHostFileDevice(const char* path) {
  const char* rest = nullptr;
  const Device d = DeviceOf(path, &rest);
  return d == Device::Ms || d == Device::Host;
}

void PlatformHostFilesSetRoot(const char* device, const std::string& folder) {
  HostFiles& h = H();
  std::lock_guard<std::mutex> lk(h.m);
  const char* rest = nullptr;
  const Device d = DeviceOf(device, &rest);
  if (d == Device::Ms)
    h.msRoot = folder;
  else if (d == Device::Host)
    h.hostRoot = folder;
}

std::string PlatformHostFilesRoot(const char* device) {
  HostFiles& h = H();
  std::lock_guard<std::mutex> lk(h.m);
  const char* rest = nullptr;
  const Device d = DeviceOf(device, &rest);
  return d == Device::Ms || d == Device::Host ? RootLocked(h, d) : std::string();
}

std::string PlatformHostFilesResolve(const char* path) {
  std::string out;
  Device d;
  return Resolve(path, &out, &d) == 0 ? out : std::string();
}

bool PlatformHostIsFd(SceUID fd) { return fd >= kFirstHostFd && HostFdOf(fd) >= 0; }

SceUID PlatformHostIoOpen(const char* path, int flags, int /*mode*/) {
  std::string full;
  Device d;
  // Only a creating open may make the device's folder; opening to read leaves the host untouched.
  if (const int e = Resolve(path, &full, &d, (flags & kIoCreate) != 0)) return e;
  const int hf = HostFlags(flags);
  if (hf < 0) return kIoErrorInvalid;
  const int fd = ::open(full.c_str(), hf, 0644);
  if (fd < 0) return ErrorOf(errno);
  struct stat st;
  // The host opens folders for reading without complaint, so they are sorted out after the open.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return kIoErrorInvalid;
  }
  HostFiles& h = H();
  std::lock_guard<std::mutex> lk(h.m);
  const SceUID id = h.nextFd++;
  h.fds[id] = fd;
  return id;
}

int PlatformHostIoClose(SceUID fd) {
  HostFiles& h = H();
  int hf;
  {
    std::lock_guard<std::mutex> lk(h.m);
    auto it = h.fds.find(fd);
    if (it == h.fds.end()) return kIoErrorBadFile;
    hf = it->second;
    // Taken out of the table before the host's close, so no other call finds a number the host may
    // soon reuse. It is gone even when that close fails.
    h.fds.erase(it);
  }
  return ::close(hf) == 0 ? 0 : ErrorOf(errno);
}

int PlatformHostIoRead(SceUID fd, void* data, SceSize size) {
  const int hf = HostFdOf(fd);
  if (hf < 0) return kIoErrorBadFile;
  const ssize_t n = ::read(hf, data, size);
  return n < 0 ? ErrorOf(errno) : int(n);
}

int PlatformHostIoWrite(SceUID fd, const void* data, SceSize size) {
  const int hf = HostFdOf(fd);
  if (hf < 0) return kIoErrorBadFile;
  const ssize_t n = ::write(hf, data, size);
  return n < 0 ? ErrorOf(errno) : int(n);
}

int64_t PlatformHostIoLseek(SceUID fd, int64_t offset, int whence) {
  const int hf = HostFdOf(fd);
  if (hf < 0) return kIoErrorBadFile;
  if (whence != kIoSeekSet && whence != kIoSeekCur && whence != kIoSeekEnd) return kIoErrorInvalid;
  const off_t r = ::lseek(hf, off_t(offset),
                          whence == kIoSeekSet   ? SEEK_SET
                          : whence == kIoSeekCur ? SEEK_CUR
                                                 : SEEK_END);
  return r < 0 ? ErrorOf(errno) : int64_t(r);
}

int sceIoRemove(const char* path) {
  std::string full;
  Device d;
  if (const int e = Resolve(path, &full, &d)) return e;
  return ::unlink(full.c_str()) == 0 ? 0 : ErrorOf(errno);
}

// Makes the last component only: for "ms0:/A/B", A must exist already.
int sceIoMkdir(const char* path, int /*mode*/) {
  std::string full;
  Device d;
  if (const int e = Resolve(path, &full, &d, true)) return e;
  return ::mkdir(full.c_str(), 0777) == 0 ? 0 : ErrorOf(errno);
}

int sceIoRmdir(const char* path) {
  std::string full;
  Device d;
  if (const int e = Resolve(path, &full, &d)) return e;
  return ::rmdir(full.c_str()) == 0 ? 0 : ErrorOf(errno);
}

int sceIoRename(const char* oldPath, const char* newPath) {
  std::string from, to;
  Device d1, d2;
  if (const int e = Resolve(oldPath, &from, &d1)) return e;
  if (const int e = Resolve(newPath, &to, &d2)) return e;
  // Both names must be on the same device, even though both devices are host folders. A file
  // already at the new name is replaced, as the host's rename does.
  if (d1 != d2) return kIoErrorInvalid;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : ErrorOf(errno);
}
