// The console's kernel services on the host: threads, semaphores, event flags, callbacks, delays and
// program exit.
//
// Every service takes one kernel lock, like the console's single-processor kernel. Threads are host
// threads; their priorities are recorded, not honoured. Kernel objects are named by positive ids; a
// negative result is an error code (the kSce* constants below).
//
// Time: every wait with a time-out and every delay runs on the platform clock (PlatformClock.h). On
// virtual time nothing sleeps: the clock jumps to the earliest wake time as soon as no thread created
// by these services is running, so a run is repeatable and tests take no wall time.
//
// Callbacks belong to the thread that created them. A notification is queued on that thread and runs
// there only at sceKernelCheckCallback or inside a wait whose name ends in CB.
#pragma once

#include <cstddef>
#include <cstdint>

using SceUID = int32_t;
using SceSize = uint32_t;
using SceUInt = uint32_t;
using SceUInt64 = uint64_t;

// Error codes.
constexpr int kSceErrorIllegalPriority = int(0x80020193u);
constexpr int kSceErrorIllegalStackSize = int(0x800201bcu);
constexpr int kSceErrorIllegalArgument = int(0x800200d2u);
constexpr int kSceErrorUnknownThread = int(0x80020198u);
constexpr int kSceErrorUnknownSema = int(0x80020199u);
constexpr int kSceErrorUnknownEventFlag = int(0x8002019au);
constexpr int kSceErrorUnknownCallback = int(0x800201a1u);
constexpr int kSceErrorNotDormant = int(0x800201a4u);
constexpr int kSceErrorDormant = int(0x800201a2u);
constexpr int kSceErrorWaitTimeout = int(0x800201a8u);
constexpr int kSceErrorWaitDeleted = int(0x800201b5u);
constexpr int kSceErrorSemaZero = int(0x800201adu);            // poll: the count is below the request
constexpr int kSceErrorSemaOverflow = int(0x800201aeu);        // signal beyond the maximum
constexpr int kSceErrorEventFlagCondition = int(0x800201afu);  // poll: the bits are not there
constexpr int kSceErrorEventFlagMulti = int(0x800201b0u);      // a second waiter without the attribute
constexpr int kSceErrorEventFlagZeroPattern = int(0x800201b1u);
constexpr int kSceErrorIllegalMode = int(0x800201b2u);

// ---- Threads

using SceKernelThreadEntry = int (*)(SceSize args, void* argp);

constexpr SceUInt kSceThreadAttrUser = 0x80000000u;
constexpr SceUInt kSceThreadAttrVfpu = 0x00004000u;
// Host threads get at least this much stack, whatever the console asked for (host frames are larger).
constexpr size_t kPlatformMinThreadStack = 256 * 1024;

// A new dormant thread: priority 1..126 (smaller runs first, recorded only), stack of at least 0x200
// bytes as asked. Returns its id, or an error.
SceUID sceKernelCreateThread(const char* name, SceKernelThreadEntry entry, int initPriority, int stackSize,
                             SceUInt attr, void* option);
// Starts a dormant thread; the argument block is copied and the entry gets the copy.
int sceKernelStartThread(SceUID thid, SceSize argLength, void* argp);
// Waits until the thread has ended and returns its exit status (timeout in microseconds, or none).
int sceKernelWaitThreadEnd(SceUID thid, SceUInt* timeout);
int sceKernelWaitThreadEndCB(SceUID thid, SceUInt* timeout);
// Deletes a dormant or ended thread.
int sceKernelDeleteThread(SceUID thid);
// Ends the calling thread (never returns); the second also deletes it. The stack is unwound first (the
// destructors of every frame run): waiters see the end only after that.
[[noreturn]] void sceKernelExitThread(int status);
[[noreturn]] void sceKernelExitDeleteThread(int status);
// Sleep until woken; a wake-up sent before the sleep is kept and ends the next sleep at once.
int sceKernelSleepThread();
int sceKernelSleepThreadCB();
int sceKernelWakeupThread(SceUID thid);
SceUID sceKernelGetThreadId();
// Delays the calling thread (microseconds); the CB form runs the thread's callbacks meanwhile.
int sceKernelDelayThread(SceUInt delayUs);
int sceKernelDelayThreadCB(SceUInt delayUs);

// Marks a thread as paced by a blocking output (the sound threads, paced by their audio writes): on
// virtual time its timed waits never move the clock by themselves; they end when the waits of other
// threads (the frame loop's vertical blanks, delays) have moved the clock that far. So a sound thread
// runs alongside the game without driving its time, and stands still while nothing else waits.
int PlatformKernelSetPaced(SceUID thid, bool paced);

// What the kernel recorded of a thread (tests and the host entry).
struct PlatformThreadInfo {
  char name[32];
  int priority;
  int stackSize;     // as asked
  size_t hostStack;  // as given to the host thread
  SceUInt attr;
  bool ended;
  int exitStatus;
};
bool PlatformGetThreadInfo(SceUID thid, PlatformThreadInfo* out);
// The id of the most recent thread created with this name, or 0.
SceUID PlatformFindThread(const char* name);

// ---- Semaphores

SceUID sceKernelCreateSema(const char* name, SceUInt attr, int initCount, int maxCount, void* option);
int sceKernelDeleteSema(SceUID semaid);
int sceKernelSignalSema(SceUID semaid, int signal);
int sceKernelWaitSema(SceUID semaid, int signal, SceUInt* timeout);
int sceKernelWaitSemaCB(SceUID semaid, int signal, SceUInt* timeout);
// Takes the count at once or returns kSceErrorSemaZero.
int sceKernelPollSema(SceUID semaid, int signal);
// The current count, or an error (tests).
int PlatformSemaCount(SceUID semaid);
// A semaphore's state: its counts and how many threads wait on it.
struct SceKernelSemaInfo {
  SceSize size;
  char name[32];
  SceUInt attr;
  int initCount;
  int currentCount;
  int maxCount;
  int numWaitThreads;
};
int sceKernelReferSemaStatus(SceUID semaid, SceKernelSemaInfo* info);

// ---- Mailboxes: messages passed by address, oldest first. The first two words of a message are the
// kernel's (a link), as on the console; the sender owns the rest.

constexpr int kSceErrorUnknownMbx = int(0x8002019bu);
SceUID sceKernelCreateMbx(const char* name, SceUInt attr, void* option);
int sceKernelDeleteMbx(SceUID mbxid);  // waiting receivers end with kSceErrorWaitDeleted
int sceKernelSendMbx(SceUID mbxid, void* message);
int sceKernelReceiveMbx(SceUID mbxid, void** message, SceUInt* timeout);

// Lets the other ready threads of that priority run (0: the caller's). The host's threads are
// preemptive, so this only yields the processor.
int sceKernelRotateThreadReadyQueue(int priority);

// Waits outside the kernel (a socket poll of the HTTP stand-in): between the two calls the calling
// thread does not count as running, so on virtual time the clock may move on while it waits for the
// network, driven by the waits of the other threads.
void PlatformKernelBeginOutsideWait();
void PlatformKernelEndOutsideWait();
// Headless program runs (PlatformMain): outside waits hold the clock as running work does, so on virtual
// time the program's frames wait for the network's answer and a run does not depend on how fast the
// other side answers (or on the machine's load). Such a wait's own time-outs then run on the host's
// time. PlatformKernelOutsideWaitsHoldClock answers whether they do now (on virtual time only).
void PlatformKernelSetOutsideWaitsHoldClock(bool hold);
bool PlatformKernelOutsideWaitsHoldClock();

// ---- Alarms and system time (platform/PlatformAlarm.cpp)

// Microseconds since power-on: the platform clock.
int64_t sceKernelGetSystemTimeWide();
// An alarm calls handler(common) `clockUs` microseconds from now on the platform's alarm thread (the
// console's interrupt context: a handler only signals, never waits). A non-zero result arms it again
// that many microseconds later; 0 ends it. Returns the alarm's id or an error. The alarm thread is
// paced: on virtual time alarms fall due as the waits of other threads move the clock, never moving
// it by themselves.
using SceKernelAlarmHandler = SceUInt (*)(void* common);
SceUID sceKernelSetAlarm(SceUInt clockUs, SceKernelAlarmHandler handler, void* common);
// Cancels a pending alarm (safe while its handler runs: it is not armed again). An unknown id (ended
// or cancelled already) gives kSceErrorUnknownAlarm.
int sceKernelCancelAlarm(SceUID alarmid);
constexpr int kSceErrorUnknownAlarm = int(0x800201a3u);

// ---- Event flags

constexpr SceUInt kSceEventFlagAttrMultiWaiters = 0x200;
constexpr SceUInt kSceEventFlagWaitAnd = 0x00;
constexpr SceUInt kSceEventFlagWaitOr = 0x01;
constexpr SceUInt kSceEventFlagWaitClearAll = 0x10;
constexpr SceUInt kSceEventFlagWaitClear = 0x20;

SceUID sceKernelCreateEventFlag(const char* name, SceUInt attr, SceUInt bits, void* option);
int sceKernelDeleteEventFlag(SceUID evid);
int sceKernelSetEventFlag(SceUID evid, SceUInt bits);
// Keeps only the bits given (pattern &= bits).
int sceKernelClearEventFlag(SceUID evid, SceUInt bits);
int sceKernelWaitEventFlag(SceUID evid, SceUInt bits, SceUInt wait, SceUInt* outBits, SceUInt* timeout);
int sceKernelWaitEventFlagCB(SceUID evid, SceUInt bits, SceUInt wait, SceUInt* outBits, SceUInt* timeout);
int sceKernelPollEventFlag(SceUID evid, SceUInt bits, SceUInt wait, SceUInt* outBits);

// ---- Callbacks

using SceKernelCallbackFunction = int (*)(int count, int arg, void* common);

SceUID sceKernelCreateCallback(const char* name, SceKernelCallbackFunction func, void* common);
int sceKernelDeleteCallback(SceUID cbid);
// Queues a notification on the callback's thread: the count goes up and the argument is kept.
int sceKernelNotifyCallback(SceUID cbid, int arg);
// Runs the calling thread's pending callbacks; returns how many ran.
int sceKernelCheckCallback();

// The exit callback (the console's HOME button), power callbacks (slots 0-15) and disc callbacks.
int sceKernelRegisterExitCallback(SceUID cbid);
int scePowerRegisterCallback(int slot, SceUID cbid);
int scePowerUnregisterCallback(int slot);
int sceUmdRegisterUMDCallBack(SceUID cbid);
int sceUmdUnRegisterUMDCallBack(SceUID cbid);

// Power event bits passed to power callbacks.
constexpr int kScePowerStandby = 0x00080000;
constexpr int kScePowerSuspending = 0x00010000;
constexpr int kScePowerResuming = 0x00020000;
constexpr int kScePowerResumeComplete = 0x00040000;

// Events from outside the program. The exit request notifies the registered exit callback; with none
// registered the process ends with code 0, as the console ends a program that does not handle it.
void PlatformRaiseExitRequest();
void PlatformRaisePowerEvent(int powerBits);
void PlatformRaiseDiscEvent(int driveState);

// Battery figures (a console on external power with a full battery).
int scePowerIsPowerOnline();
int scePowerIsBatteryExist();
int scePowerIsBatteryCharging();
int scePowerIsLowBattery();
int scePowerGetBatteryLifePercent();
int scePowerGetBatteryLifeTime();

// ---- Memory figures of the console heap (platform/ConsoleHeap.h)

SceSize sceKernelTotalFreeMemSize();
SceSize sceKernelMaxFreeMemSize();

// ---- Ending the program

// The console's exit-game service: ends the process with code 0.
[[noreturn]] void sceKernelExitGame();
// Ends the process with the given code, output flushed. The game's plain exit(code) calls land here.
[[noreturn]] void PlatformExitProcess(int code);
// The console's endless loop after a fatal check: a message on standard error; in a headless run the
// process then ends with kPlatformHaltExitCode so that tests see it; in window mode it loops on the
// vertical blank for ever.
constexpr int kPlatformHaltExitCode = 3;
[[noreturn]] void PlatformHalt(const char* why);
