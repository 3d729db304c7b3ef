// The console's file manager over the disc image, and the disc drive (UMD).
//
// "umd0:" is the raw disc: positions and sizes count 2048-byte sectors. "disc0:/..." paths name the
// image's files (the ini file and module files are opened by path); positions and sizes count bytes.
// "ms0:" and "host0:" are served over host folders (platform/PlatformHostFiles.h); other devices are
// not served. The image is the one PlatformDiscOpenImage opened, else the program
// options' disc image (--disc, $QUJ_DISC_IMAGE or the build's sample disc), opened at first use; an
// image that cannot be read is a fatal host error.
//
// The drive has a state (bits below) that changes when the disc is activated, taken out, put back or
// the console suspends; every change notifies the registered disc callbacks. Waits for a drive state
// are kernel waits, so they run callbacks (the CB form) and take part in virtual time.
//
// Tests inject faults: errors with given codes for the next operations of a kind, a removed disc, a
// suspended drive, reads held until released, and how many polls an asynchronous operation stays
// busy.
#pragma once

#include <cstdint>
#include <string>

#include "platform/PlatformDiscImage.h"
#include "platform/PlatformKernel.h"

// Drive state bits.
constexpr int kUmdNotPresent = 0x01;
constexpr int kUmdPresent = 0x02;
constexpr int kUmdNotReady = 0x08;
constexpr int kUmdReady = 0x10;
constexpr int kUmdReadable = 0x20;

// Error codes of the file manager and the drive.
constexpr int kIoErrorNoEntry = int(0x80010002u);   // no such file
constexpr int kIoErrorInvalid = int(0x80010016u);   // bad argument
constexpr int kIoErrorReadOnly = int(0x8001001eu);  // the disc cannot be written
constexpr int kIoErrorNoDevice = int(0x80020321u);  // a device this layer does not serve
constexpr int kIoErrorBadFile = int(0x80020323u);   // not an open descriptor
constexpr int kIoErrorTooManyFiles = int(0x80020320u);
constexpr int kIoErrorAsyncBusy = int(0x80020329u);  // an asynchronous operation is running
constexpr int kIoErrorNoAsync = int(0x8002032au);    // no asynchronous operation to poll
constexpr int kUmdErrorNotReady = int(0x80210001u);  // the drive is not ready (suspended)
constexpr int kUmdErrorNoDisc = int(0x80210003u);    // no disc in the drive

// Open flags and seek origins.
constexpr int kIoReadOnly = 0x0001;
constexpr int kIoWriteOnly = 0x0002;
constexpr int kIoReadWrite = 0x0003;
constexpr int kIoCreate = 0x0200;
constexpr int kIoTruncate = 0x0400;
constexpr int kIoSeekSet = 0;
constexpr int kIoSeekCur = 1;
constexpr int kIoSeekEnd = 2;

// ---- File manager

SceUID sceIoOpen(const char* path, int flags, int mode);
int sceIoClose(SceUID fd);
int sceIoRead(SceUID fd, void* data, SceSize size);
int sceIoWrite(SceUID fd, const void* data, SceSize size);
int64_t sceIoLseek(SceUID fd, int64_t offset, int whence);
// Asynchronous forms: the operation is started (its result kept for the poll); a second one on the
// same descriptor before the first was polled to its end is refused.
int sceIoReadAsync(SceUID fd, void* data, SceSize size);
int sceIoLseekAsync(SceUID fd, int64_t offset, int whence);
// 0 when the operation has ended (its result in *result), 1 while it runs, or an error.
int sceIoPollAsync(SceUID fd, int64_t* result);
int sceIoWaitAsync(SceUID fd, int64_t* result);
int sceIoWaitAsyncCB(SceUID fd, int64_t* result);

// ---- The drive

int sceUmdGetDriveStat();
int sceUmdGetErrorStat();
// Wait until the state has any of the bits in stat; timeout in microseconds, 0 for none.
int sceUmdWaitDriveStat(int stat);
int sceUmdWaitDriveStatWithTimer(int stat, SceUInt timeout);
int sceUmdWaitDriveStatCB(int stat, SceUInt timeout);
// Mount and unmount the disc for the drive name "disc0:".
int sceUmdActivate(int mode, const char* drive);
int sceUmdDeactivate(int mode, const char* drive);

// ---- Host side

// Opens a disc image; the drive then holds a disc, not yet activated. False when it cannot be read or
// is not a whole disc image, with the reason in *error when given ("no such file", "not a disc image",
// "truncated: ...").
bool PlatformDiscOpenImage(const char* path, std::string* error = nullptr);
// The identity of the image the drive holds (platform/PlatformDiscImage.h).
DiscImageIdentity PlatformDiscIdentity();
const char* PlatformDiscImagePath();
// True when the image has a file of that name ("disc0:/PSP_GAME/..." or a name from the disc's root).
bool PlatformDiscHasFile(const char* path);
// Reads up to n bytes from the start of such a file; the bytes read, or -1 when there is no such file.
int PlatformDiscReadFileHead(const char* path, void* data, size_t n);

// Fault injection for tests.
enum class PlatformDiscOp { Open, Read, Seek, LoadModule };
// The next `count` operations of that kind fail with `code`.
void PlatformDiscInjectError(PlatformDiscOp op, int code, int count = 1);
// The error an operation of that kind must report now, or 0 (used by the module manager too).
int PlatformDiscTakeInjectedError(PlatformDiscOp op);
void PlatformDiscRemove();
void PlatformDiscInsert();
// A suspended drive is present but not ready; an asynchronous read running then ends in an error.
void PlatformDiscSuspend(bool suspended);
// Asynchronous operations report busy for this many polls before they end (1 by default).
void PlatformDiscSetAsyncPolls(int polls);
// While holding, every read blocks inside the file manager (a disc access in progress) until
// released. PlatformDiscWaitHeldRead waits until a read is blocked there.
void PlatformDiscHoldReads(bool hold);
void PlatformDiscWaitHeldRead();
// Back to a fresh drive: no faults, every descriptor closed, the disc present and not activated.
void PlatformDiscReset();
