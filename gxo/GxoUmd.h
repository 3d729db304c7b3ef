// Disc reading with retries.
//
// Every disc access goes through here: the drive is waited for, every single platform call is made
// under the disc I/O semaphore GXO_UMD_IO_SEMA (so the exit callback can wait for an access in
// progress), and failures are logged and retried once a second for ever. A watch thread activates the
// drive at start-up and deactivates it at shutdown. One asynchronous sector read (the split read) can
// run at a time; GxoUmdFrame services it once per frame.
#pragma once

#include <cstdint>

#include "platform/PlatformKernel.h"
#include "platform/PlatformModule.h"

int GxoDvdUmdRetryOpen(const char* path, int flags, int mode);
int GxoDvdUmdRetryRead(SceUID fd, void* buf, SceSize size);
int GxoDvdUmdRetryReadDiv(SceUID fd, void* buf, SceSize size);
SceUID GxoDvdUmdRetryLoadModule(const char* path, int flags, const PlatformModuleOptions* options);
int GxoDvdUmdLoadStartModule(const char* path, const PlatformModuleOptions* options, SceUID* modid);
int64_t GxoDvdUmdSeek(SceUID fd, int64_t offset, int whence);
int GxoDvdUmdRetryReadSector(uint32_t sector, uint32_t count, void* buf);
int GxoDvdUmdReadSectorDiv(uint32_t sector, uint32_t count, void* buf);
int GxoDvdUmdReadFile(const char* path, SceSize size, void* buf);

// Phase hooks of the disc I/O module.
void GxoUmdStartUp();
void GxoUmdInit();
void GxoUmdFrame();
void GxoUmdExit();
void GxoUmdShutDown();

int GxoUmdIoPoll();
int GxoUmdIoWait();
int GxoUmdIoWaitCB();
int GxoUmdIoSignal();

// The split read (used by the file loader): 1 while none runs.
bool GxoUmdDivIdle();
// Starts an asynchronous seek of the raw device as the split operation (no read follows).
int GxoDvdUmdSeekDiv(uint32_t sector);
