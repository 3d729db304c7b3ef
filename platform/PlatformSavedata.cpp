#include "platform/PlatformSavedata.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/PlatformLog.h"

namespace {

struct {
  std::mutex lock;
  int32_t status = kSceUtilityStatusNone;
  SceUtilitySavedataParam* param = nullptr;
  std::string root;
  bool haveAnswer = false;
  int32_t answer = 0;
  SavedataWriteStep failStep = SavedataWriteStep::kNone;
  int failErr = 0;
} gSave;

constexpr uint32_t kClusterBytes = 32 * 1024;

bool PlainName(const char* s, size_t max, bool dots) {
  const size_t n = strnlen(s, max);
  if (n == 0 || n == max) return false;
  for (size_t i = 0; i < n; ++i) {
    const char c = s[i];
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || (dots && c == '.' && i > 0);
    if (!ok) return false;
  }
  return true;
}

// The folder of a save, or "" when the game or save name is not a plain name.
std::string SaveFolder(const char* gameName, const char* saveName) {
  if (!PlainName(gameName, 13, false) || !PlainName(saveName, 20, false)) return "";
  return gSave.root + "/" + gameName + saveName;
}

bool MakeFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string part = path.substr(0, i);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Writes a file whole or not at all: "path.new" written, flushed and renamed over "path". 0 or errno.
int WriteWhole(const std::string& path, const void* data, size_t size, bool injectable) {
  const SavedataWriteStep fail = injectable ? gSave.failStep : SavedataWriteStep::kNone;
  const int failErr = gSave.failErr ? gSave.failErr : EIO;
  if (injectable) gSave.failStep = SavedataWriteStep::kNone;
  const std::string temp = path + ".new";
  if (fail == SavedataWriteStep::kCreate) return failErr;
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return errno;
  int err = 0;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  size_t left = size;
  if (fail == SavedataWriteStep::kWrite) {
    // half the bytes reach the new file, then the write fails
    if (left > 1 && write(fd, p, left / 2) < 0) err = errno;
    err = failErr;
  }
  while (err == 0 && left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    p += n;
    left -= size_t(n);
  }
  if (err == 0 && fail == SavedataWriteStep::kFlush) err = failErr;
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && fail == SavedataWriteStep::kRename) err = failErr;
  if (err == 0 && rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(temp.c_str());
    return err;
  }
  // the rename itself made lasting
  const size_t slash = path.rfind('/');
  const int dir = open(path.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return 0;
}

// Reads a whole file into buf (at most bufSize bytes); *size is set when it was read.
enum ReadResult { kReadUnreadable = -2, kReadTooLarge = -1, kReadMissing = 0, kReadDone = 1 };
ReadResult ReadWhole(const std::string& path, void* buf, uint32_t bufSize, uint32_t* size) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno == ENOENT ? kReadMissing : kReadUnreadable;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return kReadUnreadable;
  }
  if (uint64_t(st.st_size) > bufSize) {
    close(fd);
    return kReadTooLarge;
  }
  uint8_t* p = static_cast<uint8_t*>(buf);
  uint32_t got = 0;
  while (got < uint32_t(st.st_size)) {
    const ssize_t n = read(fd, p + got, uint32_t(st.st_size) - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += uint32_t(n);
  }
  close(fd);
  if (got != uint32_t(st.st_size)) return kReadUnreadable;
  *size = got;
  return kReadDone;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

struct Extra {
  const char* name;
  SceUtilitySavedataFileData SceUtilitySavedataParam::*file;
};
const Extra kExtras[] = {
    {"ICON0.PNG", &SceUtilitySavedataParam::icon0},
    {"ICON1.PMF", &SceUtilitySavedataParam::icon1},
    {"PIC1.PNG", &SceUtilitySavedataParam::pic1},
    {"SND0.AT3", &SceUtilitySavedataParam::snd0},
};
constexpr const char* kParamFile = "PARAM.BIN";

// The first listed save that exists (list load and list delete), or "".
std::string FirstListed(const SceUtilitySavedataParam& p, std::string* saveName) {
  if (!p.saveNameList) return "";
  for (int i = 0; i < 1024 && p.saveNameList[i][0] != 0; ++i) {
    const std::string folder = SaveFolder(p.gameName, p.saveNameList[i]);
    if (!folder.empty() && Exists(folder + "/" + p.fileName)) {
      *saveName = std::string(p.saveNameList[i], strnlen(p.saveNameList[i], 20));
      return folder;
    }
  }
  return "";
}

// A data file name: a plain name that is none of the save's own files.
bool DataFileName(const char* name) {
  if (!PlainName(name, 64, true) || std::strcmp(name, kParamFile) == 0) return false;
  for (const Extra& e : kExtras)
    if (std::strcmp(name, e.name) == 0) return false;
  return true;
}

int32_t Load(SceUtilitySavedataParam* p) {
  std::string saveName = p->saveName;
  std::string folder = SaveFolder(p->gameName, p->saveName);
  if (p->mode == kSceSavedataListLoad) folder = FirstListed(*p, &saveName);
  if (!DataFileName(p->fileName)) return kSavedataErrLoadParam;
  if (p->mode != kSceSavedataListLoad && folder.empty()) return kSavedataErrLoadParam;
  if (folder.empty()) return kSavedataErrLoadNoData;
  uint32_t size = 0;
  switch (ReadWhole(folder + "/" + p->fileName, p->dataBuf, p->dataBuf ? p->dataBufSize : 0, &size)) {
    case kReadMissing: return kSavedataErrLoadNoData;
    case kReadTooLarge: return kSavedataErrLoadBroken;
    case kReadUnreadable: return kSavedataErrLoadAccess;
    case kReadDone: break;
  }
  p->dataSize = size;
  if (p->mode == kSceSavedataListLoad) snprintf(p->saveName, sizeof p->saveName, "%s", saveName.c_str());
  for (const Extra& e : kExtras) {
    SceUtilitySavedataFileData& f = p->*e.file;
    f.size = 0;
    uint32_t n = 0;
    if (f.buf && ReadWhole(folder + "/" + e.name, f.buf, f.bufSize, &n) == kReadDone) f.size = n;
  }
  SceUtilitySavedataSFOParam sfo;
  uint32_t n = 0;
  if (ReadWhole(folder + "/" + kParamFile, &sfo, sizeof sfo, &n) == kReadDone && n == sizeof sfo) {
    sfo.title[sizeof sfo.title - 1] = 0;
    sfo.savedataTitle[sizeof sfo.savedataTitle - 1] = 0;
    sfo.detail[sizeof sfo.detail - 1] = 0;
    p->sfoParam = sfo;
  }
  p->bind = 1;
  return 0;
}

int32_t SaveError(int err) { return err == ENOSPC || err == EDQUOT ? kSavedataErrSaveNoSpace : kSavedataErrSaveAccess; }

int32_t Save(SceUtilitySavedataParam* p) {
  std::string folder = SaveFolder(p->gameName, p->saveName);
  if (folder.empty() && p->mode == kSceSavedataListSave && p->saveNameList)
    folder = SaveFolder(p->gameName, p->saveNameList[0]);
  if (folder.empty() || !DataFileName(p->fileName) || p->dataSize > p->dataBufSize || (p->dataSize > 0 && !p->dataBuf))
    return kSavedataErrSaveParam;
  if (!MakeFolders(folder)) return SaveError(errno);
  for (const Extra& e : kExtras) {
    const SceUtilitySavedataFileData& f = p->*e.file;
    if (!f.buf || f.size == 0 || f.size > f.bufSize) continue;
    if (const int err = WriteWhole(folder + "/" + e.name, f.buf, f.size, false)) return SaveError(err);
  }
  if (const int err = WriteWhole(folder + "/" + kParamFile, &p->sfoParam, sizeof p->sfoParam, false))
    return SaveError(err);
  if (const int err = WriteWhole(folder + "/" + p->fileName, p->dataBuf, p->dataSize, true)) return SaveError(err);
  return 0;
}

int32_t Delete(SceUtilitySavedataParam* p) {
  std::string saveName;
  std::string folder =
      p->mode == kSceSavedataListDelete ? FirstListed(*p, &saveName) : SaveFolder(p->gameName, p->saveName);
  if (p->mode != kSceSavedataListDelete && folder.empty()) return kSavedataErrDeleteParam;
  if (folder.empty() || !Exists(folder)) return kSavedataErrDeleteNoData;
  DIR* d = opendir(folder.c_str());
  if (!d) return kSavedataErrDeleteAccess;
  int32_t result = 0;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (unlink((folder + "/" + e->d_name).c_str()) != 0) result = kSavedataErrDeleteAccess;
  }
  closedir(d);
  if (rmdir(folder.c_str()) != 0 && result == 0) result = kSavedataErrDeleteAccess;
  return result;
}

void SizeText(char* out, size_t n, int64_t kb) {
  if (kb >= 1024 * 1024)
    snprintf(out, n, "%lld GB", static_cast<long long>(kb / (1024 * 1024)));
  else if (kb >= 1024)
    snprintf(out, n, "%lld MB", static_cast<long long>(kb / 1024));
  else
    snprintf(out, n, "%lld KB", static_cast<long long>(kb));
}

int32_t ClampKB(uint64_t bytes) {
  const uint64_t kb = (bytes + 1023) / 1024;
  return kb > 0x7fffffff ? 0x7fffffff : int32_t(kb);
}

int32_t Sizes(SceUtilitySavedataParam* p) {
  if (!PlainName(p->gameName, 13, false)) return kSavedataErrSizesParam;
  if (SceUtilitySavedataMsFreeInfo* f = p->msFree) {
    // the free space of the root, or of the nearest folder above it that exists
    std::string at = gSave.root;
    struct statvfs vfs {};
    while (statvfs(at.c_str(), &vfs) != 0 && at.find('/') != std::string::npos) at = at.substr(0, at.rfind('/'));
    const uint64_t bytes = uint64_t(vfs.f_bavail) * vfs.f_frsize;
    f->clusterSize = int32_t(kClusterBytes);
    const uint64_t clusters = bytes / kClusterBytes;
    f->freeClusters = clusters > 0x7fffffff / 32 ? 0x7fffffff / 32 : int32_t(clusters);
    f->freeKB = f->freeClusters * 32;
    SizeText(f->freeString, sizeof f->freeString, f->freeKB);
  }
  if (SceUtilitySavedataUsedDataInfo* u = p->msData) {
    uint64_t bytes = 0, clusters = 0;
    const std::string folder = SaveFolder(u->gameName, u->saveName);
    if (DIR* d = folder.empty() ? nullptr : opendir(folder.c_str())) {
      while (dirent* e = readdir(d)) {
        struct stat st;
        if (e->d_name[0] == '.' || lstat((folder + "/" + e->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
          continue;
        bytes += uint64_t(st.st_size);
        clusters += (uint64_t(st.st_size) + kClusterBytes - 1) / kClusterBytes;
      }
      closedir(d);
    }
    u->usedClusters = int32_t(clusters);
    u->usedKB = ClampKB(bytes);
    SizeText(u->usedString, sizeof u->usedString, u->usedKB);
    u->used32KB = int32_t(clusters * 32);
    SizeText(u->used32String, sizeof u->used32String, u->used32KB);
  }
  if (SceUtilitySavedataNeedInfo* need = p->utilityData) {
    uint64_t bytes = p->dataSize + sizeof p->sfoParam, clusters = 1;  // one cluster for the folder
    clusters += (uint64_t(p->dataSize) + kClusterBytes - 1) / kClusterBytes + 1;
    for (const Extra& e : kExtras) {
      const SceUtilitySavedataFileData& f = p->*e.file;
      if (!f.buf || f.size == 0) continue;
      bytes += f.size;
      clusters += (uint64_t(f.size) + kClusterBytes - 1) / kClusterBytes;
    }
    need->neededClusters = int32_t(clusters);
    need->neededKB = ClampKB(bytes);
    SizeText(need->neededString, sizeof need->neededString, need->neededKB);
    need->needed32KB = int32_t(clusters * 32);
    SizeText(need->needed32String, sizeof need->needed32String, need->needed32KB);
  }
  return 0;
}

void Run(SceUtilitySavedataParam* p) {
  if (gSave.haveAnswer) {
    gSave.haveAnswer = false;
    p->base.result = gSave.answer;
    return;
  }
  int32_t r = 0;
  switch (p->mode) {
    case kSceSavedataAutoLoad:
    case kSceSavedataLoad:
    case kSceSavedataListLoad: r = Load(p); break;
    case kSceSavedataAutoSave:
    case kSceSavedataSave:
    case kSceSavedataListSave: r = Save(p); break;
    case kSceSavedataListDelete:
    case kSceSavedataDelete: r = Delete(p); break;
    case kSceSavedataSizes: r = Sizes(p); break;
    default: r = kSavedataErrLoadParam; break;
  }
  PlatformLog("platform: savedata mode %d %s%s/%s: result 0x%08x\n", p->mode, p->gameName, p->saveName, p->fileName,
              unsigned(r));
  p->base.result = r;
}

}  // namespace

int sceUtilitySavedataInitStart(SceUtilitySavedataParam* param) {
  std::lock_guard<std::mutex> hold(gSave.lock);
  if (gSave.status != kSceUtilityStatusNone) return kSceUtilityErrorBusy;
  if (!param || param->base.size != sizeof *param) return kSceUtilityErrorBadParam;
  gSave.param = param;
  gSave.status = kSceUtilityStatusInit;
  return 0;
}

int sceUtilitySavedataGetStatus() {
  std::lock_guard<std::mutex> hold(gSave.lock);
  const int32_t s = gSave.status;
  if (s == kSceUtilityStatusInit) gSave.status = kSceUtilityStatusVisible;
  if (s == kSceUtilityStatusFinished) {
    gSave.status = kSceUtilityStatusNone;
    gSave.param = nullptr;
  }
  return s;
}

int sceUtilitySavedataUpdate(int) {
  std::lock_guard<std::mutex> hold(gSave.lock);
  if (gSave.status != kSceUtilityStatusVisible) return kSceUtilityErrorWrongStatus;
  Run(gSave.param);
  gSave.status = kSceUtilityStatusQuit;
  return 0;
}

int sceUtilitySavedataShutdownStart() {
  std::lock_guard<std::mutex> hold(gSave.lock);
  if (gSave.status == kSceUtilityStatusQuit) {
    gSave.status = kSceUtilityStatusFinished;
    return 0;
  }
  if (gSave.status == kSceUtilityStatusInit || gSave.status == kSceUtilityStatusVisible) {
    // shut down before it was answered (a suspend): as if the user had cancelled
    gSave.param->base.result = kSceUtilityResultCancelled;
    gSave.status = kSceUtilityStatusFinished;
    return 0;
  }
  return kSceUtilityErrorWrongStatus;
}

void PlatformSavedataSetRoot(const std::string& root) {
  std::lock_guard<std::mutex> hold(gSave.lock);
  gSave.root = root;
  while (gSave.root.size() > 1 && gSave.root.back() == '/') gSave.root.pop_back();
}

const std::string& PlatformSavedataRoot() { return gSave.root; }

bool PlatformSavedataCheckRoot(const std::string& root, std::string* why) {
  // the root, or the nearest folder above it that exists, must be a folder we may write into
  std::string at = root;
  struct stat st;
  while (stat(at.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      *why = std::strerror(errno);
      return false;
    }
    const size_t slash = at.rfind('/');
    if (slash == std::string::npos) {
      at.assign(1, '.');
    } else {
      at.erase(slash == 0 ? 1 : slash);  // the folder above, "/" at the top
    }
  }
  if (!S_ISDIR(st.st_mode)) {
    *why = at == root ? "it is not a folder" : at + " is not a folder";
    return false;
  }
  if (access(at.c_str(), W_OK | X_OK) != 0) {
    *why = at == root ? "it cannot be written" : at + " cannot be written";
    return false;
  }
  return true;
}

void PlatformSavedataAnswerNext(int32_t result) {
  std::lock_guard<std::mutex> hold(gSave.lock);
  gSave.haveAnswer = true;
  gSave.answer = result;
}

void PlatformSavedataFailNext(SavedataWriteStep step, int err) {
  std::lock_guard<std::mutex> hold(gSave.lock);
  gSave.failStep = step;
  gSave.failErr = err;
}

void PlatformSavedataReset() {
  std::lock_guard<std::mutex> hold(gSave.lock);
  gSave.status = kSceUtilityStatusNone;
  gSave.param = nullptr;
  gSave.haveAnswer = false;
  gSave.failStep = SavedataWriteStep::kNone;
  gSave.failErr = 0;
}
