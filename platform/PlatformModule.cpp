/*
 * Stands in for the console's module manager, its load-and-execute call and its console id.
 * Modules are entries in one list behind a mutex: loading checks the disc file and adds an entry,
 * and the other calls find it by id and change or remove it, but no module code is run.
 * Load-and-execute maps a module path to a host program, finds its executable near the running one
 * and replaces the process, unless a recorder is set to take the request instead.
 */
#include "platform/PlatformModule.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/PlatformDisc.h"
#include "platform/PlatformLog.h"
#include "platform/PlatformMain.h"

namespace {

struct Module {
  SceUID id;
  std::string path;
  bool started;
};

struct Modules {
  std::mutex m;
  std::vector<Module> loaded;
  // Counts up and is not set back by PlatformModulesReset, so an old id does not come to mean a
  // newer module.
  SceUID nextId = 0x100;
};

// The static is built at the first call, which C++ makes thread-safe, so no order of static
// initialisation matters.
Modules& M() {
  static Modules s;
  return s;
}

// The caller holds s.m and keeps it while using the result: a load or unload can move the entries
// and leave the pointer dangling.
Module* FindLocked(Modules& s, SceUID id) {
  for (Module& mod : s.loaded)
    if (mod.id == id) return &mod;
  return nullptr;
}

}  // namespace

// The checks run from the argument to the drive, the path and the file's contents, and the first
// failure decides the error. Nothing is recorded until all have passed. Loading a path twice gives
// two entries with ids of their own.
SceUID sceKernelLoadModule(const char* path, int /*flags*/, const PlatformModuleOptions* /*options*/) {
  if (!path) return kIoErrorInvalid;
  if (const int e = PlatformDiscTakeInjectedError(PlatformDiscOp::LoadModule)) return e;
  const int state = sceUmdGetDriveStat();
  if (state & kUmdNotPresent) return kUmdErrorNoDisc;
  if (!(state & kUmdReadable)) return kUmdErrorNotReady;
  if (strncmp(path, "disc0:", 6) != 0) return kIoErrorNoDevice;
  if (!PlatformDiscHasFile(path)) return kIoErrorNoEntry;
  static constexpr char kModuleText[] = "Platform module ";
  // One less than the literal's size, which leaves out its closing NUL: 16 bytes are read and
  // compared.
  char head[sizeof kModuleText - 1];
  // A file shorter than the mark gives a smaller count and is refused before the buffer is
  // compared.
  if (PlatformDiscReadFileHead(path, head, sizeof head) != int(sizeof head) ||
      std::memcmp(head, kModuleText, sizeof head) != 0)
    return kModuleErrorNotAModule;
  Modules& s = M();
  std::lock_guard<std::mutex> lk(s.m);
  const SceUID id = s.nextId++;
  s.loaded.push_back({id, path, false});
  PlatformLog("platform: module %s loaded (id 0x%x)\n", path, id);
  return id;
}

// Success returns the module's id, not 0. The argument block is ignored, and *status, where the
// caller wants it, gets 0.
int sceKernelStartModule(SceUID modid, SceSize, void*, int* status, void*) {
  Modules& s = M();
  std::lock_guard<std::mutex> lk(s.m);
  Module* mod = FindLocked(s, modid);
  if (!mod) return kModuleErrorUnknownModule;
  if (mod->started) return kModuleErrorAlreadyStarted;
  mod->started = true;
  if (status) *status = 0;
  return modid;
}

int sceKernelStopModule(SceUID modid, SceSize, void*, int* status, void*) {
  Modules& s = M();
  std::lock_guard<std::mutex> lk(s.m);
  Module* mod = FindLocked(s, modid);
  if (!mod) return kModuleErrorUnknownModule;
  if (!mod->started) return kModuleErrorNotStarted;
  // Puts the entry back to its state after loading, so the module can be started again under the
  // same id.
  mod->started = false;
  if (status) *status = 0;
  return modid;
}

int sceKernelUnloadModule(SceUID modid) {
  Modules& s = M();
  std::lock_guard<std::mutex> lk(s.m);
  for (size_t i = 0; i < s.loaded.size(); i++) {
    if (s.loaded[i].id == modid) {
      // Later entries move down one place, which keeps the list in load order.
      s.loaded.erase(s.loaded.begin() + long(i));
      return modid;
    }
  }
  return kModuleErrorUnknownModule;
}

int PlatformLoadedModuleCount() {
  Modules& s = M();
  std::lock_guard<std::mutex> lk(s.m);
  return int(s.loaded.size());
}

bool PlatformModuleLoaded(const char* path) {
  Modules& s = M();
  std::lock_guard<std::mutex> lk(s.m);
  // Compares the path exactly as it was given at loading; whether the module is started does not
  // matter.
  for (const Module& mod : s.loaded)
    if (mod.path == path) return true;
  return false;
}

void PlatformModulesReset() {
  Modules& s = M();
  std::lock_guard<std::mutex> lk(s.m);
  s.loaded.clear();
}

std::string PlatformLoadExecProgram(const char* path) {
  if (!path) return {};
  if (strcmp(path, "disc0:/PSP_GAME/USRDIR/quj.psp.prx") == 0) return "quj";
  if (strcmp(path, "disc0:/PSP_GAME/USRDIR/netquj.psp.prx") == 0) return "netquj";
  return {};
}

std::string PlatformProgramExecutable(const std::string& program) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // On Linux this link names the running executable. If it cannot be read, the result is empty and
  // the caller reports that no program was found.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path dir = self.parent_path();
  // With /b/quj/quj running and "netquj" wanted, this tries /b/quj/netquj and then
  // /b/netquj/netquj. The first regular file that may be executed wins.
  for (const fs::path& p : {dir / program, dir.parent_path() / program / program})
    if (fs::is_regular_file(p, ec) && access(p.c_str(), X_OK) == 0) return p.string();
  return {};
}

namespace {
// Atomic, so it can be set on one thread while another asks for a load-and-execute.
std::atomic<PlatformLoadExecRecorder> gLoadExecRecorder{nullptr};
}

void PlatformSetLoadExecRecorder(PlatformLoadExecRecorder recorder) { gLoadExecRecorder = recorder; }

int sceKernelLoadExec(const char* path, const PlatformLoadExecParam* param) {
  if (!path) return kIoErrorInvalid;
  // Handled before the lookup, which does not know this path and would turn the request into an
  // error instead of an end with code 0.
  if (strcmp(path, "disc0:/PSP_GAME/USRDIR/netbquj.psp.prx") == 0) {
    PlatformLog("platform: load-and-execute of %s: that program is not part of this system; ending\n", path);
    PlatformTrace("load-exec %s: not part of this system\n", path);
    PlatformExitProcess(0);
  }
  const std::string program = PlatformLoadExecProgram(path);
  if (program.empty()) return kIoErrorNoEntry;
  if (!PlatformDiscHasFile(path)) return kIoErrorNoEntry;
  // Read once into a local, so the pointer tested is the pointer called. The path and disc checks
  // have passed by now, so a recorder sees only requests for known programs that are on the disc.
  if (PlatformLoadExecRecorder recorder = gLoadExecRecorder) {
    std::vector<std::string> args;
    if (param && param->argp && param->args > 0)
      args = PlatformSplitArgBlock(static_cast<const char*>(param->argp), param->args);
    recorder(path, args);
    return 0;
  }
  const std::string exe = PlatformProgramExecutable(program);
  if (exe.empty()) {
    PlatformLog("platform: load-and-execute of %s: no host program %s\n", path, program.c_str());
    return kIoErrorNoEntry;
  }
  std::vector<std::string> gameArgv;
  if (param && param->argp && param->args > 0)
    gameArgv = PlatformSplitArgBlock(static_cast<const char*>(param->argp), param->args);
  // Puts the host options in front of the game's arguments, so the new program goes on with the
  // same disc, save folder and mode.
  const std::vector<std::string> args = PlatformExecArgv(exe, gameArgv);
  std::vector<char*> argv;
  // execv wants char* but does not write to the strings. They belong to args, which must live
  // until the call.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  PlatformTrace("load-exec %s\n", program.c_str());
  // exec throws away the process's memory, and with it any output still held in stdio buffers.
  fflush(nullptr);
  execv(exe.c_str(), argv.data());
  // Reached only when execv failed, since on success it does not return.
  PlatformLog("platform: load-and-execute of %s failed\n", path);
  return kIoErrorNoEntry;
}

int sceOpenPSIDGetOpenPSID(unsigned char id[16]) {
  if (!id) return kIoErrorInvalid;
  // a console id made from the host user: the same for every run of this user
  const unsigned uid = unsigned(getuid());
  static const unsigned char base[16] = {0x51, 0x55, 0x4a, 0x00, 0x70, 0x73, 0x70, 0x00,
                                         0x68, 0x6f, 0x73, 0x74, 0x00, 0x00, 0x00, 0x00};
  memcpy(id, base, 16);
  // Writes the user id over the last four bytes, highest byte first: user 1000 (0x3e8) gives 00 00
  // 03 e8.
  for (int i = 0; i < 4; i++) id[12 + i] = static_cast<unsigned char>(uid >> (24 - 8 * i));
  return 0;
}
