#include "platform/PlatformSavedata.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <zlib.h>

#include "platform/PlatformDialog.h"
#include "platform/PlatformLog.h"

namespace {

// The screens of a dialog that shows them: none yet, a question before deleting or overwriting, the
// work under way, its end (shown for a while), a failure or damaged data (shown until answered).
enum class Screen { kStart, kConfirm, kWorking, kDone, kFailed };
// Updates the end screen stays up (about a second and a half at the game's 30 frames a second).
constexpr int kDoneUpdates = 45;

struct {
  std::mutex lock;
  int32_t status = kSceUtilityStatusNone;
  SceUtilitySavedataParam* param = nullptr;
  std::string root;
  bool haveAnswer = false;
  int32_t answer = 0;
  SavedataWriteStep failStep = SavedataWriteStep::kNone;
  int failErr = 0;
  bool screens = false;
  Screen screen = Screen::kStart;
  int doneLeft = 0;
  int lastErr = 0;  // the host error of the last failed save or delete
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

// Writes a file whole or not at all: a temporary file of this writer's own ("path.new.XXXXXX") written,
// flushed and renamed over "path". 0 or errno.
int WriteWhole(const std::string& path, const void* data, size_t size, bool injectable) {
  const SavedataWriteStep fail = injectable ? gSave.failStep : SavedataWriteStep::kNone;
  const int failErr = gSave.failErr ? gSave.failErr : EIO;
  if (injectable) gSave.failStep = SavedataWriteStep::kNone;
  std::string temp = path + ".new.XXXXXX";
  if (fail == SavedataWriteStep::kCreate) return failErr;
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  fchmod(fd, 0644);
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

// What PARAM.BIN keeps after the texts: the size and CRC-32 of the data file as saved, and of the one
// before it while a save is under way (a save that fails after PARAM.BIN was replaced leaves the
// previous data file, which must still load). A data file that matches neither is damaged. A PARAM.BIN
// of the texts alone (older saves) checks nothing.
struct DataSums {
  char magic[4];
  uint32_t count;  // 1 or 2
  uint32_t size[2];
  uint32_t crc[2];
};
static_assert(sizeof(DataSums) == 24);
constexpr char kSumsMagic[4] = {'Q', 'S', 'U', 'M'};

struct ParamFile {
  SceUtilitySavedataSFOParam sfo;
  DataSums sums;
};
static_assert(sizeof(ParamFile) == sizeof(SceUtilitySavedataSFOParam) + sizeof(DataSums));

// PARAM.BIN of a folder: its texts (false when unreadable or of another size) and whether it carries
// the data file's sums.
bool ReadParam(const std::string& folder, ParamFile* out, bool* haveSums);

uint32_t Crc(const void* data, uint32_t size) {
  return uint32_t(crc32(crc32(0L, Z_NULL, 0), static_cast<const Bytef*>(data), size));
}

bool SumsMatch(const DataSums& sums, uint32_t size, uint32_t crc) {
  for (uint32_t i = 0; i < sums.count && i < 2; ++i)
    if (sums.size[i] == size && sums.crc[i] == crc) return true;
  return false;
}

// The size and CRC-32 of a whole file; false when it cannot be read.
bool FileSum(const std::string& path, uint32_t* size, uint32_t* crc) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  uLong c = crc32(0L, Z_NULL, 0);
  uint64_t n = 0;
  uint8_t chunk[16384];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      close(fd);
      return false;
    }
    if (got == 0) break;
    c = crc32(c, chunk, uInt(got));
    n += uint64_t(got);
  }
  close(fd);
  if (n > 0xFFFFFFFFu) return false;
  *size = uint32_t(n);
  *crc = uint32_t(c);
  return true;
}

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
  ParamFile param;
  bool haveSums = false;
  const bool haveParam = ReadParam(folder, &param, &haveSums);
  if (haveSums && !SumsMatch(param.sums, size, Crc(p->dataBuf, size))) return kSavedataErrLoadBroken;
  p->dataSize = size;
  if (p->mode == kSceSavedataListLoad) snprintf(p->saveName, sizeof p->saveName, "%s", saveName.c_str());
  for (const Extra& e : kExtras) {
    SceUtilitySavedataFileData& f = p->*e.file;
    f.size = 0;
    uint32_t n = 0;
    if (f.buf && ReadWhole(folder + "/" + e.name, f.buf, f.bufSize, &n) == kReadDone) f.size = n;
  }
  if (haveParam) p->sfoParam = param.sfo;
  p->bind = 1;
  return 0;
}

bool ReadParam(const std::string& folder, ParamFile* out, bool* haveSums) {
  *haveSums = false;
  uint32_t n = 0;
  if (ReadWhole(folder + "/" + kParamFile, out, sizeof *out, &n) != kReadDone) return false;
  if (n != sizeof out->sfo && n != sizeof *out) return false;
  out->sfo.title[sizeof out->sfo.title - 1] = 0;
  out->sfo.savedataTitle[sizeof out->sfo.savedataTitle - 1] = 0;
  out->sfo.detail[sizeof out->sfo.detail - 1] = 0;
  *haveSums = n == sizeof *out && std::memcmp(out->sums.magic, kSumsMagic, 4) == 0 && out->sums.count >= 1 &&
              out->sums.count <= 2;
  return true;
}

int32_t SaveError(int err) {
  gSave.lastErr = err;
  return err == ENOSPC || err == EDQUOT ? kSavedataErrSaveNoSpace : kSavedataErrSaveAccess;
}

// Holds the save root's lock for its own life: `fd` >= 0 when it was taken, else `err` says why
// (EBUSY: another program holds it).
struct RootLock {
  int fd = -1;
  int err = 0;
  RootLock() {
    fd = PlatformSavedataLock();
    if (fd < 0) err = errno;
    if (err == EBUSY) PlatformLog("platform: the save folder %s is in use by another program\n", gSave.root.c_str());
  }
  ~RootLock() { PlatformSavedataUnlock(fd); }
};

int32_t Save(SceUtilitySavedataParam* p) {
  std::string folder = SaveFolder(p->gameName, p->saveName);
  if (folder.empty() && p->mode == kSceSavedataListSave && p->saveNameList)
    folder = SaveFolder(p->gameName, p->saveNameList[0]);
  if (folder.empty() || !DataFileName(p->fileName) || p->dataSize > p->dataBufSize || (p->dataSize > 0 && !p->dataBuf))
    return kSavedataErrSaveParam;
  const RootLock lock;
  if (lock.fd < 0) return SaveError(lock.err);
  if (!MakeFolders(folder)) return SaveError(errno);
  for (const Extra& e : kExtras) {
    const SceUtilitySavedataFileData& f = p->*e.file;
    if (!f.buf || f.size == 0 || f.size > f.bufSize) continue;
    if (const int err = WriteWhole(folder + "/" + e.name, f.buf, f.size, false)) return SaveError(err);
  }
  // PARAM.BIN with the new data file's sums, and the present data file's while it is sound, so that
  // either loads until the new one has taken its place
  ParamFile param{};
  param.sfo = p->sfoParam;
  std::memcpy(param.sums.magic, kSumsMagic, 4);
  param.sums.count = 1;
  param.sums.size[0] = p->dataSize;
  param.sums.crc[0] = Crc(p->dataBuf, p->dataSize);
  ParamFile old;
  bool oldSums = false;
  ReadParam(folder, &old, &oldSums);
  uint32_t size = 0, crc = 0;
  if (FileSum(folder + "/" + p->fileName, &size, &crc) && (!oldSums || SumsMatch(old.sums, size, crc))) {
    param.sums.size[1] = size;
    param.sums.crc[1] = crc;
    param.sums.count = 2;
  }
  if (const int err = WriteWhole(folder + "/" + kParamFile, &param, sizeof param, false)) return SaveError(err);
  if (const int err = WriteWhole(folder + "/" + p->fileName, p->dataBuf, p->dataSize, true)) return SaveError(err);
  PlatformTrace("save write %s\n", p->fileName);  // told once the file is there
  return 0;
}

int32_t Delete(SceUtilitySavedataParam* p) {
  std::string saveName;
  std::string folder =
      p->mode == kSceSavedataListDelete ? FirstListed(*p, &saveName) : SaveFolder(p->gameName, p->saveName);
  if (p->mode != kSceSavedataListDelete && folder.empty()) return kSavedataErrDeleteParam;
  if (folder.empty() || !Exists(folder)) return kSavedataErrDeleteNoData;
  const RootLock lock;
  if (lock.fd < 0) {
    gSave.lastErr = lock.err;
    return kSavedataErrDeleteAccess;
  }
  DIR* d = opendir(folder.c_str());
  if (!d) {
    gSave.lastErr = errno;
    return kSavedataErrDeleteAccess;
  }
  int32_t result = 0;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (unlink((folder + "/" + e->d_name).c_str()) != 0) {
      gSave.lastErr = errno;
      result = kSavedataErrDeleteAccess;
    }
  }
  closedir(d);
  if (rmdir(folder.c_str()) != 0 && result == 0) {
    gSave.lastErr = errno;
    result = kSavedataErrDeleteAccess;
  }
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

// ---- The dialog's screens

enum class Work { kLoad, kSave, kDelete, kSizes };
Work WorkOf(int32_t mode) {
  switch (mode) {
    case kSceSavedataAutoSave:
    case kSceSavedataSave:
    case kSceSavedataListSave: return Work::kSave;
    case kSceSavedataListDelete:
    case kSceSavedataDelete: return Work::kDelete;
    case kSceSavedataSizes: return Work::kSizes;
    default: return Work::kLoad;
  }
}

std::u16string Utf16(const std::string& utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const uint8_t b = uint8_t(utf8[i]);
    const size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    uint32_t c = n == 1 ? (b < 0x80 ? b : 0xFFFD) : b & (0x7Fu >> n);
    for (size_t k = 1; k < n; ++k) {
      if (i + k >= utf8.size() || (uint8_t(utf8[i + k]) & 0xC0) != 0x80) {
        c = 0xFFFD;
        break;
      }
      c = c << 6 | (uint8_t(utf8[i + k]) & 0x3Fu);
    }
    i += n;
    out.push_back(c > 0xFFFF ? u'\uFFFD' : char16_t(c));
  }
  return out;
}

// The folder of the save a save or delete works on ("" when the names are not plain).
std::string TargetFolder(const SceUtilitySavedataParam& p) {
  std::string saveName;
  if (p.mode == kSceSavedataListDelete) return FirstListed(p, &saveName);
  std::string folder = SaveFolder(p.gameName, p.saveName);
  if (folder.empty() && p.mode == kSceSavedataListSave && p.saveNameList)
    folder = SaveFolder(p.gameName, p.saveNameList[0]);
  return folder;
}

// The save's name for the questions: the title the save keeps, or the one it is about to get.
std::u16string SaveTitle(const SceUtilitySavedataParam& p, const std::string& folder) {
  ParamFile param;
  bool sums = false;
  std::string title(p.sfoParam.title, strnlen(p.sfoParam.title, sizeof p.sfoParam.title));
  if (title.empty() && ReadParam(folder, &param, &sums)) title = param.sfo.title;
  return title.empty() ? u"" : u"「" + Utf16(title) + u"」の";
}

void Show(const char16_t* title, const std::u16string& text, const char16_t* keys) {
  PlatformDialogView v;
  v.kind = PlatformDialogView::kSavedata;
  v.title = title;
  v.text = text;
  v.keys = keys;
  PlatformDialogShowSavedata(v, keys[0] != 0);
}

constexpr const char16_t* kYesNo = u"○ Return はい　× Esc いいえ";
constexpr const char16_t* kOk = u"○ Return 決定";

// Why a save or delete failed, for the failure screen.
std::u16string Cause(Work work, int32_t result) {
  std::u16string why;
  const int err = gSave.lastErr;
  if (result == kSavedataErrDeleteNoData) return u"削除するセーブデータがありません。";
  if (result == kSavedataErrSaveParam || result == kSavedataErrDeleteParam)
    return u"セーブデータの名前が正しくありません。";
  if (result == kSavedataErrSaveNoSpace)
    why = u"保存先の空き容量が足りません。";
  else if (err == EBUSY)
    return u"セーブデータのフォルダーはほかのプログラムが使っています。\nしばらくしてからもう一度お試しください。";
  else if (err == EACCES || err == EPERM || err == EROFS)
    why = work == Work::kSave ? u"保存先に書き込めません（書き込みが許されていません）。"
                              : u"保存先のデータを消せません（書き込みが許されていません）。";
  else
    why = work == Work::kSave ? u"保存先への書き込みに失敗しました。" : u"保存先のデータを消せませんでした。";
  if (err != 0) why += u"\n(" + Utf16(std::strerror(err)) + u")";
  return why;
}

// The end of the work: the done screen, or the failure screen naming the cause.
void ShowOutcome(SceUtilitySavedataParam* p, Work work, bool hadSave) {
  const int32_t r = p->base.result;
  if (r == 0) {
    Show(work == Work::kSave ? u"セーブ" : u"削除", work == Work::kSave ? u"セーブしました。" : u"削除しました。", u"");
    gSave.doneLeft = kDoneUpdates;
    gSave.screen = Screen::kDone;
    return;
  }
  std::u16string text = work == Work::kSave ? u"セーブできませんでした。\n" : u"削除できませんでした。\n";
  text += Cause(work, r);
  if (work == Work::kSave && hadSave) text += u"\n前のセーブデータはそのまま残っています。";
  Show(work == Work::kSave ? u"セーブ" : u"削除", text, kOk);
  gSave.screen = Screen::kFailed;
}

void ShowWorking(Work work) {
  Show(work == Work::kSave ? u"セーブ" : u"削除",
       work == Work::kSave ? u"セーブしています…\nしばらくお待ちください。" : u"削除しています…", u"");
  gSave.screen = Screen::kWorking;
}

// One update of a shown dialog that shows its screens; true once it has ended with the record's
// result set. The automatic modes and the size query show nothing (the game tells their outcome
// itself); a load shows only damaged data; a save or delete asks before it overwrites or deletes a
// save, shows the work, then its end or its failure.
bool StepScreens(SceUtilitySavedataParam* p) {
  const Work work = WorkOf(p->mode);
  const bool automatic = p->mode == kSceSavedataAutoLoad || p->mode == kSceSavedataAutoSave;
  DialogAnswer answer;
  switch (gSave.screen) {
    case Screen::kStart: {
      if (gSave.haveAnswer || work == Work::kSizes || automatic) {
        Run(p);
        return true;
      }
      if (work == Work::kLoad) {
        Run(p);
        if (p->base.result != kSavedataErrLoadBroken) return true;
        Show(u"ロード", u"このセーブデータは壊れています。\n読み込めません。", kOk);
        gSave.screen = Screen::kFailed;
        return false;
      }
      const std::string folder = TargetFolder(*p);
      const bool exists =
          !folder.empty() && (work == Work::kSave ? Exists(folder + "/" + p->fileName) : Exists(folder));
      if (!exists) {
        ShowWorking(work);
        return false;
      }
      const std::u16string title = SaveTitle(*p, folder);
      if (work == Work::kSave)
        Show(u"セーブ", title + u"セーブデータを上書きしますか？\n前のデータは新しいデータに置き換わります。", kYesNo);
      else
        Show(u"削除", title + u"セーブデータを削除しますか？\n削除したデータは元に戻せません。", kYesNo);
      gSave.screen = Screen::kConfirm;
      return false;
    }
    case Screen::kConfirm:
      if (!PlatformDialogTakeSavedataAnswer(&answer)) return false;
      if (answer == DialogAnswer::kCancel) {
        p->base.result = kSceUtilityResultCancelled;
        PlatformLog("platform: savedata mode %d %s%s/%s: declined\n", p->mode, p->gameName, p->saveName, p->fileName);
        return true;
      }
      ShowWorking(work);
      return false;
    case Screen::kWorking: {
      // the working screen has been shown for a frame; now the work
      const std::string folder = TargetFolder(*p);
      const bool hadSave = work == Work::kSave && !folder.empty() && Exists(folder + "/" + p->fileName);
      gSave.lastErr = 0;
      Run(p);
      ShowOutcome(p, work, hadSave);
      return false;
    }
    case Screen::kDone: return --gSave.doneLeft <= 0;
    case Screen::kFailed: return PlatformDialogTakeSavedataAnswer(&answer);
  }
  return true;
}

void EndScreens() {
  if (gSave.screens && gSave.screen != Screen::kStart) PlatformDialogShowSavedata(PlatformDialogView{}, false);
  gSave.screen = Screen::kStart;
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
  if (!gSave.screens) {
    Run(gSave.param);
  } else {
    if (!StepScreens(gSave.param)) return 0;
    EndScreens();
  }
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
    // shut down before it was answered (a suspend): as if the user had cancelled, unless the work
    // was done already (its end screen was up)
    if (gSave.screen != Screen::kDone && gSave.screen != Screen::kFailed)
      gSave.param->base.result = kSceUtilityResultCancelled;
    EndScreens();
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
  // A folder made in it and taken away again: the permission bits alone do not tell (the superuser
  // passes them, and a folder such as /proc takes nothing whatever they say).
  std::string probe = (at == "/" ? std::string() : at) + "/.quj-save-check-XXXXXX";
  if (mkdtemp(probe.data()) == nullptr) {
    *why =
        (at == root ? std::string("it cannot be written") : at + " cannot hold it") + " (" + std::strerror(errno) + ")";
    return false;
  }
  rmdir(probe.c_str());
  return true;
}

int PlatformSavedataLock() {
  const std::string root = gSave.root;
  if (!MakeFolders(root)) return -1;
  const int fd =
      open((root + "/" + kPlatformSavedataLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno == EWOULDBLOCK ? EBUSY : errno;
    close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

void PlatformSavedataUnlock(int handle) {
  if (handle >= 0) close(handle);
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

void PlatformSavedataShowScreens(bool on) {
  std::lock_guard<std::mutex> hold(gSave.lock);
  gSave.screens = on;
}

void PlatformSavedataReset() {
  std::lock_guard<std::mutex> hold(gSave.lock);
  EndScreens();
  gSave.screens = false;
  gSave.lastErr = 0;
  gSave.status = kSceUtilityStatusNone;
  gSave.param = nullptr;
  gSave.haveAnswer = false;
  gSave.failStep = SavedataWriteStep::kNone;
  gSave.failErr = 0;
}
