// The file manager's memory stick ("ms0:") and host ("host0:") devices, over host folders, and the
// file manager's calls on names (remove, rename, folders) for every device.
//
// "ms0:" is the save root (--save, $QUJ_SAVE_DIR or the default save folder); "host0:" is a sandbox
// folder, "host0" inside the save root unless set. Device names compare ignoring case. Every path is
// confined to its device's folder: its EUC-JP bytes become UTF-8 first, "." components go, ".." takes
// the previous component away and is refused when there is none, and a symbolic link anywhere on the
// path that leads out of the folder is refused (kIoErrorPermission). Files are created readable (0644,
// less the umask) whatever mode is asked; folders 0777 less the umask. "disc0:" and "umd0:" stay read
// only. A device's folder is made by the first call that creates something in it. Descriptors of
// these devices never collide with the disc's.
#pragma once

#include <cstdint>
#include <string>

#include "platform/PlatformKernel.h"

constexpr int kIoWriteAppend = 0x0100;  // writes go to the end of the file
constexpr int kIoExclusive = 0x0800;    // with create: refused when the file exists
constexpr int kIoErrorExists = int(0x80010011u);
constexpr int kIoErrorPermission = int(0x8001000du);  // a path that would leave its device's folder
constexpr int kIoErrorNotEmpty = int(0x8001005au);

// True when the path names "ms0:" or "host0:".
bool PlatformHostFileDevice(const char* path);
// The folder of "ms0:" or "host0:"; an empty folder goes back to the default.
void PlatformHostFilesSetRoot(const char* device, const std::string& folder);
std::string PlatformHostFilesRoot(const char* device);
// The host path a device path stands for after confinement, or "" when it is refused (tests, tools).
std::string PlatformHostFilesResolve(const char* path);

bool PlatformHostIsFd(SceUID fd);
SceUID PlatformHostIoOpen(const char* path, int flags, int mode);
int PlatformHostIoClose(SceUID fd);
int PlatformHostIoRead(SceUID fd, void* data, SceSize size);
int PlatformHostIoWrite(SceUID fd, const void* data, SceSize size);
int64_t PlatformHostIoLseek(SceUID fd, int64_t offset, int whence);

int sceIoRemove(const char* path);
int sceIoMkdir(const char* path, int mode);
int sceIoRmdir(const char* path);
int sceIoRename(const char* oldPath, const char* newPath);
