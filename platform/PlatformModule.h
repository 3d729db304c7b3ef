// The console's module manager, load-and-execute and console id, on the host.
//
// Modules: the platform's optional modules are services of this layer, always there; loading one
// stands for starting its service and succeeds when the module file is on the disc ("disc0:/...") and
// is one of this layer's module files (it begins "Platform module "), as on the console a module loads
// only from its file and a damaged file does not load. Injected disc faults apply to loads.
//
// Load-and-execute: "disc0:/PSP_GAME/USRDIR/quj.psp.prx" and ".../netquj.psp.prx" are our two host
// programs; the running process is replaced by the other program (exec) with the start argument block
// split as the console splits it and the host options kept (disc image, save folder, headless, clock,
// frames left, seed, log, trace). "netbquj.psp.prx" is not part of this system: the request is logged
// and the program ends with code 0.
#pragma once

#include <string>
#include <vector>

#include "platform/PlatformKernel.h"

struct PlatformModuleOptions {
  SceSize size;  // 20
  SceUID textPartition;
  SceUID dataPartition;
  SceUInt flags;
  char position;
  char access;
  char reserved[2];
};
static_assert(sizeof(PlatformModuleOptions) == 20);

constexpr int kModuleErrorUnknownModule = int(0x8002012eu);
constexpr int kModuleErrorAlreadyStarted = int(0x80020133u);
constexpr int kModuleErrorNotStarted = int(0x80020134u);
constexpr int kModuleErrorNotAModule = int(0x80020148u);  // the file holds no module this layer knows

SceUID sceKernelLoadModule(const char* path, int flags, const PlatformModuleOptions* options);
int sceKernelStartModule(SceUID modid, SceSize argLength, void* argp, int* status, void* option);
int sceKernelStopModule(SceUID modid, SceSize argLength, void* argp, int* status, void* option);
int sceKernelUnloadModule(SceUID modid);

// The modules loaded now, by path, in load order (tests).
int PlatformLoadedModuleCount();
bool PlatformModuleLoaded(const char* path);
void PlatformModulesReset();

struct PlatformLoadExecParam {
  SceSize size;  // 16
  SceSize args;  // bytes of the argument block
  void* argp;
  const char* key;
};

// Replaces the program; returns only on failure (an unknown program, a file not on the disc, an exec
// that failed), with an error code.
int sceKernelLoadExec(const char* path, const PlatformLoadExecParam* param);
// Tests: with a recorder set, load-and-execute of a program of this system hands the recorder the
// module path and the arguments it would pass and replaces nothing (it returns 0). nullptr: exec again.
using PlatformLoadExecRecorder = void (*)(const char* path, const std::vector<std::string>& args);
void PlatformSetLoadExecRecorder(PlatformLoadExecRecorder recorder);
// The host program that load-and-execute runs for a module path ("quj", "netquj"), or empty.
std::string PlatformLoadExecProgram(const char* path);
// The host executable of a program: beside the running one, or in its build folder's sibling.
std::string PlatformProgramExecutable(const std::string& program);

// The console id (16 bytes): fixed per host user, so that saves and peers see one console.
int sceOpenPSIDGetOpenPSID(unsigned char id[16]);
