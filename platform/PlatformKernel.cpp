/*
 * Runs console-style threads, mailboxes, semaphores, event flags and callbacks on host pthreads,
 * with the shared state in one Kernel object behind one mutex. A service that must wait marks its
 * thread `waiting`, puts it in the object's queue and calls Block; the service that satisfies the
 * wait hands over the result and calls Wake. Time comes from the host's steady clock or from a
 * virtual clock. The virtual clock moves only in Advance, once the count of running kernel threads
 * is zero, so that count has to be right at each start, block, wake and end. Callbacks run on the
 * thread that created them, inside its callback waits or when it checks for them.
 */
#include "platform/PlatformKernel.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ConsoleHeap.h"
#include "platform/PlatformAudio.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformLog.h"

namespace {

using Lock = std::unique_lock<std::mutex>;
using Clock = std::chrono::steady_clock;

struct KThread;
using TimerMap = std::multimap<int64_t, KThread*>;

// Other threads, wait queues and timers hold raw pointers to this record, so it lives behind a
// unique_ptr and never moves. Apart from what the thread sets up for itself before it starts
// waiting, others change it under the kernel mutex.
struct KThread {
  SceUID id = 0;
  std::string name;
  int priority = 0;
  int stackSize = 0;
  // Stack size given to the pthread; `stackSize` keeps the value the caller asked for, so that it
  // can be reported unchanged.
  size_t hostStack = 0;
  SceUInt attr = 0;
  SceKernelThreadEntry entry = nullptr;
  enum class State { Dormant, Running, Ended } state = State::Dormant;
  bool counted = true;       // created here; host threads that merely call the services are not counted
  bool paced = false;        // its timed waits never move the virtual clock (PlatformKernelSetPaced)
  bool timerDrives = false;  // its timer, while it has one, may move the virtual clock
  bool deleteOnExit = false;
  // The thread's own copy of its start arguments; the entry gets a pointer into it, so it must
  // stay untouched while the thread runs.
  std::vector<unsigned char> args;
  int exitStatus = 0;

  // Waiting: `waiting` while the thread waits for a condition (object, time, wake-up); `blocked` while
  // it sits in its condition variable and so does not count as running.
  std::condition_variable cv;
  bool waiting = false;
  bool blocked = false;
  bool callbackWait = false;
  // What Block returns: set by Wake, and thus 0, an error, or an ended thread's exit status.
  // `timerResult` is the value used when the deadline is what ends the wait.
  int wakeResult = 0;
  int timerResult = 0;
  bool hasTimer = false;
  // Valid only while `hasTimer` is set and the clock is virtual; on the real clock only `deadline`
  // is used. Multimap iterators survive other insertions and erasures, so it can be kept here.
  TimerMap::iterator timer;
  int64_t deadline = 0;
  // The queue that holds this thread, or null. Code that has already popped the thread clears this
  // first, so that Wake doesn't search the queue again.
  std::deque<KThread*>* waitQueue = nullptr;
  bool sleeping = false;
  // Wake-ups that came while the thread wasn't sleeping; each lets one later sleep return at once.
  int wakeupCount = 0;
  // what it waits for
  int semaNeed = 0;
  SceUInt evWant = 0;
  SceUInt evMode = 0;
  // The flag's bits at the moment the wait was satisfied, taken before any clearing.
  SceUInt evGot = 0;
  std::deque<KThread*> endWaiters;
  void* mbxMessage = nullptr;  // handed over by a send to a waiting receiver
  bool outside = false;        // in an outside wait (not counted as running)
};

// `count` stays between 0 and `max`; waiters are served strictly in order of arrival.
struct KSema {
  std::string name;
  SceUInt attr = 0;
  int initCount = 0;
  int count = 0;
  int max = 0;
  std::deque<KThread*> waiters;
};

// At most one of the two queues has entries: a send goes to a waiting receiver if there is one,
// and a receive waits only when no message is stored.
struct KMbx {
  std::string name;
  std::deque<void*> messages;
  std::deque<KThread*> waiters;
};

struct KEventFlag {
  std::string name;
  SceUInt attr = 0;
  SceUInt bits = 0;
  std::deque<KThread*> waiters;
};

// Notifications add up in `count` until the owner runs the callback, while `arg` keeps only the
// latest. Two notifications with 1 and 2 give one call with count 2 and argument 2.
struct KCallback {
  std::string name;
  SceKernelCallbackFunction func = nullptr;
  void* common = nullptr;
  KThread* owner = nullptr;
  int count = 0;
  int arg = 0;
};

struct Kernel {
  std::mutex m;
  // One counter serves every kind of object. It starts at 1, so 0 can mean "none", and it only
  // grows, so the id of a deleted object doesn't come to name a newer one.
  SceUID nextId = 1;
  std::map<SceUID, std::unique_ptr<KThread>> threads;
  // Records for host threads that called a service. They are not in `threads`, so services that
  // look a thread up by id don't find them.
  std::vector<std::unique_ptr<KThread>> adopted;
  std::map<SceUID, std::unique_ptr<KSema>> semas;
  std::map<SceUID, std::unique_ptr<KMbx>> mbxs;
  std::map<SceUID, std::unique_ptr<KEventFlag>> flags;
  std::map<SceUID, std::unique_ptr<KCallback>> callbacks;
  SceUID exitCallback = 0;
  SceUID powerSlots[16] = {};
  std::vector<SceUID> discCallbacks;

  bool virtualTime = false;
  int64_t nowUs = 0;  // virtual time
  Clock::time_point realStart = Clock::now();
  // Raised by whoever wakes a thread, not by the thread once it gets going. Otherwise the clock
  // could jump between the wake and the moment the host schedules the thread.
  int running = 0;  // counted threads that are not blocked
  TimerMap timers;
  int drivingTimers = 0;      // timers of threads that are not paced
  bool outsideHolds = false;  // outside waits hold the clock (headless program runs)
};

Kernel& K() {
  static Kernel* k = new Kernel;  // never destroyed: threads may outlive static destruction
  return *k;
}

// The record of the calling host thread. It is null until ThreadMain sets it or Current adopts the
// thread.
thread_local KThread* tCurrent = nullptr;

// Microseconds since the last clock reset. The caller holds the kernel mutex, which isn't
// recursive; PlatformClockNowUs is the form for callers without it.
int64_t NowLocked(const Kernel& k) {
  if (k.virtualTime) return k.nowUs;
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - k.realStart).count();
}

// Gives a host thread a record on its first call, so that it can wait and own callbacks like a
// kernel thread. It is uncounted, so it doesn't hold back the virtual clock.
KThread* Current(Kernel& k) {
  if (tCurrent) return tCurrent;
  auto t = std::make_unique<KThread>();
  t->id = k.nextId++;
  t->name = "host";
  t->priority = 32;
  t->counted = false;
  t->state = KThread::State::Running;
  tCurrent = t.get();
  k.adopted.push_back(std::move(t));
  return tCurrent;
}

KThread* FindThread(Kernel& k, SceUID id) {
  auto it = k.threads.find(id);
  return it == k.threads.end() ? nullptr : it->second.get();
}

// Ends a wait, whatever its cause. The first caller wins: a thread no longer `waiting` is left
// alone, so a time-out and a signal can't both set the result.
void Wake(Kernel& k, KThread* t, int result) {
  if (!t->waiting) return;
  t->waiting = false;
  t->sleeping = false;
  t->wakeResult = result;
  // A wait ended by its deadline leaves the thread still queued. It must go, or a later signal
  // would be spent on a thread that has stopped waiting.
  if (t->waitQueue) {
    auto& q = *t->waitQueue;
    q.erase(std::remove(q.begin(), q.end(), t), q.end());
    t->waitQueue = nullptr;
  }
  if (t->hasTimer) {
    if (k.virtualTime) {
      k.timers.erase(t->timer);
      if (t->timerDrives) k.drivingTimers--;
    }
    t->hasTimer = false;
  }
  // A waiting thread that isn't blocked may be running a callback inside Block. Clearing `waiting`
  // is then enough, as Block checks it when the callback returns, and the thread already counts as
  // running.
  if (t->blocked) {
    t->blocked = false;
    if (t->counted) k.running++;
    t->cv.notify_one();
  }
}

// Wakes every thread of a wait queue with the same result.
void WakeAll(Kernel& k, std::deque<KThread*>& queue, int result) {
  while (!queue.empty()) {
    KThread* t = queue.front();
    queue.pop_front();
    t->waitQueue = nullptr;
    Wake(k, t, result);
  }
}

template <class Map>
auto Find(Map& map, SceUID id) -> decltype(map.begin()->second.get()) {
  auto it = map.find(id);
  return it == map.end() ? nullptr : it->second.get();
}

// On virtual time: when no counted thread runs, jump to the earliest wake time and wake the threads
// due then. Host threads that merely call the services are not counted: when only they wake, the
// clock moves on at their next wait. Counted threads due at the same time wake one at a time, the
// higher priority (smaller number) first, as the console would run them; the next wakes when the
// one before waits again, so a run does not depend on the host's scheduling. Timers of paced threads
// never move the clock by themselves: they fall due when other waits have moved it that far.
void Advance(Kernel& k) {
  // Any running thread could still create an earlier deadline, so the clock stands still until all
  // counted threads are blocked, ended or in outside waits.
  if (!k.virtualTime || k.running != 0 || k.timers.empty()) return;
  int64_t when = k.timers.begin()->first;
  if (when > k.nowUs) {
    // Only paced threads have timers left, and those may not move the clock. With one driving
    // timer present, the jump still goes to the earliest timer, paced or not, so deadlines are met
    // in order.
    if (k.drivingTimers == 0) return;
    k.nowUs = when;
  }
  // Example: at 1000, two counted threads are due at 5000 with priorities 40 and 20. The clock
  // jumps to 5000 and 20 wakes. When it blocks again, the timer of 40 is already due and wakes
  // without another jump. With equal priorities the earlier timer entry wins.
  KThread* first = nullptr;
  for (auto it = k.timers.begin(); it != k.timers.end() && it->first <= k.nowUs;) {
    KThread* t = it->second;
    // Step on before waking: Wake erases the thread's timer entry, which would invalidate the
    // iterator.
    ++it;
    if (!t->counted)
      Wake(k, t, t->timerResult);
    else if (!first || t->priority < first->priority)
      first = t;
  }
  if (first) Wake(k, first, first->timerResult);
}

bool HasPendingCallbacks(Kernel& k, KThread* t) {
  for (auto& [id, cb] : k.callbacks)
    if (cb->owner == t && cb->count > 0) return true;
  return false;
}

// Runs the thread's pending callbacks and returns how many calls it made. It searches from the
// start after each call, because the map may have changed while the mutex was released.
int RunCallbacks(Kernel& k, KThread* t, Lock& lk) {
  int ran = 0;
  for (;;) {
    KCallback* due = nullptr;
    SceUID dueId = 0;
    for (auto& [id, cb] : k.callbacks) {
      if (cb->owner == t && cb->count > 0) {
        due = cb.get();
        dueId = id;
        break;
      }
    }
    if (!due) return ran;
    int count = due->count;
    int arg = due->arg;
    // Cleared before the call, so that a notification arriving during the callback is kept and
    // leads to another call.
    due->count = 0;
    due->arg = 0;
    SceKernelCallbackFunction func = due->func;
    void* common = due->common;
    // The callback may use kernel services, which take the same mutex. Everything needed was
    // copied out above because the callback may delete its own entry; for the same reason the
    // entry is later erased by id, not through `due`.
    lk.unlock();
    int r = func(count, arg, common);
    lk.lock();
    ran++;
    // a callback that returns nonzero is deleted, as on the console
    if (r != 0) k.callbacks.erase(dueId);
  }
}

// Waits until Wake; the caller has set `waiting` and queued the thread. deadlineUs < 0: no time-out.
int Block(Kernel& k, KThread* t, Lock& lk, int64_t deadlineUs, int timerResult, bool callbacks) {
  t->callbackWait = callbacks;
  if (deadlineUs >= 0) {
    t->hasTimer = true;
    t->deadline = deadlineUs;
    t->timerResult = timerResult;
    // Only the virtual clock needs the timer map; on the real clock the condition variable's timed
    // wait does the work.
    if (k.virtualTime) {
      t->timer = k.timers.emplace(deadlineUs, t);
      // Recorded per wait, so that changing `paced` during the wait can't unbalance
      // `drivingTimers` when Wake takes the timer away.
      t->timerDrives = !t->paced;
      if (t->timerDrives) k.drivingTimers++;
    }
  }
  // Each round either finds the wait over, runs callbacks, or blocks. Notify unblocks the thread
  // without ending its wait, so after the callbacks it blocks again with the same timer and queue
  // place.
  for (;;) {
    if (!t->waiting) break;
    if (callbacks && HasPendingCallbacks(k, t)) {
      RunCallbacks(k, t, lk);
      continue;
    }
    // The thread must count as blocked before Advance is called, since it may be the last one
    // running. Advance may even wake this very thread, and then the loop below is skipped.
    t->blocked = true;
    if (t->counted) k.running--;
    Advance(k);
    while (t->blocked) {
      if (!k.virtualTime && t->hasTimer) {
        auto until = k.realStart + std::chrono::microseconds(t->deadline);
        // `blocked` is tested again because another thread may have called Wake between the
        // time-out and the mutex being retaken; that result then stands.
        if (t->cv.wait_until(lk, until) == std::cv_status::timeout && t->blocked && Clock::now() >= until) {
          Wake(k, t, t->timerResult);
        }
      } else {
        t->cv.wait(lk);
      }
    }
  }
  t->callbackWait = false;
  return t->wakeResult;
}

// Turns a relative time-out into a point on the current clock: 500 at time 1000 gives 1500. A null
// pointer gives -1, which Block takes as no deadline.
int64_t DeadlineFrom(Kernel& k, const SceUInt* timeout) { return timeout ? NowLocked(k) + int64_t(*timeout) : -1; }

// Waiters are woken before the record may be erased, and they get the exit status as a copied
// result. Advance comes last, so that waiters just made running keep the clock still.
void FinishThread(Kernel& k, KThread* t) {
  Lock lk(k.m);
  t->state = KThread::State::Ended;
  if (t->counted) k.running--;
  WakeAll(k, t->endWaiters, t->exitStatus);
  if (t->deleteOnExit) k.threads.erase(t->id);
  tCurrent = nullptr;
  Advance(k);
}

void SetExitStatus(Kernel& k, KThread* t, int status, bool deleteOnExit) {
  Lock lk(k.m);
  t->exitStatus = status;
  t->deleteOnExit = t->deleteOnExit || deleteOnExit;
}

// The thread ends for its waiters only once everything on its stack is gone: when its entry returns,
// and at the end of the unwinding that sceKernelExitThread starts, after every frame's destructors ran.
struct ThreadEnd {
  KThread* t;
  ~ThreadEnd() { FinishThread(K(), t); }
};

// `end` is built before the entry is called, so it is destroyed on a normal return and on a
// pthread_exit alike. After pthread_exit the SetExitStatus line isn't reached, and the status set
// by the exit service stays.
void* ThreadMain(void* p) {
  KThread* t = static_cast<KThread*>(p);
  tCurrent = t;
  ThreadEnd end{t};
  const int status = t->entry(SceSize(t->args.size()), t->args.empty() ? nullptr : t->args.data());
  SetExitStatus(K(), t, status, false);
  return nullptr;
}

// For bits 0x5 and want 0x3, the "or" mode matches because 0x1 is shared; otherwise all wanted
// bits are needed, and 0x2 is missing.
bool EventFlagMatch(SceUInt bits, SceUInt want, SceUInt mode) {
  return (mode & kSceEventFlagWaitOr) ? (bits & want) != 0 : (bits & want) == want;
}

// Applies the clearing a satisfied wait asked for; if both clear bits are set in the mode,
// clearing everything wins.
void EventFlagTake(KEventFlag* e, SceUInt want, SceUInt mode) {
  if (mode & kSceEventFlagWaitClearAll)
    e->bits = 0;
  else if (mode & kSceEventFlagWaitClear)
    e->bits &= ~want;
}

void Notify(Kernel& k, KCallback* cb, int arg) {
  cb->count++;
  cb->arg = arg;
  KThread* t = cb->owner;
  // Only a thread blocked in a callback wait is stirred. In other cases the count stays pending
  // until the owner's next callback wait or check.
  if (t && t->blocked && t->callbackWait) {
    t->blocked = false;
    if (t->counted) k.running++;
    t->cv.notify_one();
  }
}

}  // namespace

// ---- Clock (shared with PlatformClock.cpp)

void PlatformKernelResetClock(bool virtualTime) {
  Kernel& k = K();
  Lock lk(k.m);
  k.virtualTime = virtualTime;
  k.nowUs = 0;
  k.realStart = Clock::now();
  k.timers.clear();
  k.drivingTimers = 0;
  // every timed wait ends: its deadline belonged to the old clock
  std::vector<KThread*> timed;
  for (auto& [id, t] : k.threads)
    if (t->hasTimer) timed.push_back(t.get());
  for (auto& t : k.adopted)
    if (t->hasTimer) timed.push_back(t.get());
  for (KThread* t : timed) {
    // The timer map was emptied above, so the stored iterators are dead. Clearing `hasTimer` first
    // keeps Wake from erasing through one or lowering the zeroed counter.
    t->hasTimer = false;
    Wake(k, t, t->timerResult);
  }
}

bool PlatformClockIsVirtual() {
  Kernel& k = K();
  Lock lk(k.m);
  return k.virtualTime;
}

int64_t PlatformClockNowUs() {
  Kernel& k = K();
  Lock lk(k.m);
  return NowLocked(k);
}

// Delays the calling thread until the clock reads wakeUs.
int PlatformKernelDelayUntil(int64_t wakeUs, bool callbacks) {
  Kernel& k = K();
  Lock lk(k.m);
  KThread* t = Current(k);
  // A time already past becomes now. The thread still goes through Block, so on virtual time due
  // threads of higher priority may run first, and a negative time can't be mistaken for "no
  // deadline".
  if (wakeUs < NowLocked(k)) wakeUs = NowLocked(k);
  t->waiting = true;
  return Block(k, t, lk, wakeUs, 0, callbacks);
}

// ---- Threads

int PlatformKernelSetPaced(SceUID thid, bool paced) {
  Kernel& k = K();
  Lock lk(k.m);
  KThread* t = FindThread(k, thid);
  if (!t) return kSceErrorUnknownThread;
  t->paced = paced;
  return 0;
}

// Only makes the record, in the dormant state; the pthread is created by sceKernelStartThread.
SceUID sceKernelCreateThread(const char* name, SceKernelThreadEntry entry, int initPriority, int stackSize,
                             SceUInt attr, void* /*option*/) {
  if (!entry || !name) return kSceErrorIllegalArgument;
  if (initPriority < 1 || initPriority > 126) return kSceErrorIllegalPriority;
  if (stackSize < 0x200) return kSceErrorIllegalStackSize;
  Kernel& k = K();
  Lock lk(k.m);
  auto t = std::make_unique<KThread>();
  t->id = k.nextId++;
  t->name = name;
  t->priority = initPriority;
  t->stackSize = stackSize;
  // Doubles the requested stack, applies the minimum and rounds up to a multiple of 64 KiB. A
  // request of 0x10400 doubles to 0x20800 and, if that is above the minimum, becomes 0x30000.
  size_t want = std::max(size_t(stackSize) * 2, kPlatformMinThreadStack);
  t->hostStack = (want + 0xffff) & ~size_t(0xffff);
  t->attr = attr;
  t->entry = entry;
  SceUID id = t->id;
  k.threads[id] = std::move(t);
  return id;
}

int sceKernelStartThread(SceUID thid, SceSize argLength, void* argp) {
  Kernel& k = K();
  Lock lk(k.m);
  KThread* t = FindThread(k, thid);
  if (!t) return kSceErrorUnknownThread;
  // An ended thread is refused as well: it has to be deleted and created anew to run again.
  if (t->state != KThread::State::Dormant) return kSceErrorNotDormant;
  if (argp && argLength) {
    auto* b = static_cast<unsigned char*>(argp);
    t->args.assign(b, b + argLength);
  } else {
    t->args.clear();
  }
  t->state = KThread::State::Running;
  t->endWaiters.clear();
  // Counted before the pthread exists, so the virtual clock can't jump while the host is still
  // starting it; a failed creation takes the count back.
  k.running++;
  pthread_attr_t a;
  pthread_attr_init(&a);
  pthread_attr_setstacksize(&a, t->hostStack);
  // Nobody joins the pthread; its end is made known through `state` and `endWaiters`.
  pthread_attr_setdetachstate(&a, PTHREAD_CREATE_DETACHED);
  pthread_t handle;
  int rc = pthread_create(&handle, &a, ThreadMain, t);
  pthread_attr_destroy(&a);
  if (rc != 0) {
    t->state = KThread::State::Dormant;
    k.running--;
    return kSceErrorIllegalArgument;
  }
  return 0;
}

static int WaitThreadEnd(SceUID thid, SceUInt* timeout, bool callbacks) {
  Kernel& k = K();
  Lock lk(k.m);
  KThread* t = FindThread(k, thid);
  if (!t) return kSceErrorUnknownThread;
  // A finished thread's status can be read at once and repeatedly until it is deleted. A dormant
  // thread is an error, not a wait.
  if (t->state == KThread::State::Ended) return t->exitStatus;
  if (t->state == KThread::State::Dormant) return kSceErrorDormant;
  KThread* self = Current(k);
  if (self == t) return kSceErrorIllegalArgument;
  self->waiting = true;
  self->waitQueue = &t->endWaiters;
  t->endWaiters.push_back(self);
  return Block(k, self, lk, DeadlineFrom(k, timeout), kSceErrorWaitTimeout, callbacks);
}

int sceKernelWaitThreadEnd(SceUID thid, SceUInt* timeout) { return WaitThreadEnd(thid, timeout, false); }
int sceKernelWaitThreadEndCB(SceUID thid, SceUInt* timeout) { return WaitThreadEnd(thid, timeout, true); }

int sceKernelDeleteThread(SceUID thid) {
  Kernel& k = K();
  Lock lk(k.m);
  KThread* t = FindThread(k, thid);
  if (!t) return kSceErrorUnknownThread;
  if (t->state == KThread::State::Running) return kSceErrorNotDormant;
  k.threads.erase(thid);
  return 0;
}

void sceKernelExitThread(int status) {
  Kernel& k = K();
  KThread* t = tCurrent;
  if (!t || !t->counted) PlatformFatal("sceKernelExitThread outside a kernel thread");
  SetExitStatus(k, t, status, false);
  pthread_exit(nullptr);  // unwinds the stack; the thread ends at its bottom (ThreadMain)
}

void sceKernelExitDeleteThread(int status) {
  Kernel& k = K();
  KThread* t = tCurrent;
  if (!t || !t->counted) PlatformFatal("sceKernelExitDeleteThread outside a kernel thread");
  SetExitStatus(k, t, status, true);
  pthread_exit(nullptr);
}

static int SleepThread(bool callbacks) {
  Kernel& k = K();
  Lock lk(k.m);
  KThread* t = Current(k);
  // Uses up a stored wake-up instead of sleeping, so a wake-up sent just before the sleep isn't
  // lost.
  if (t->wakeupCount > 0) {
    t->wakeupCount--;
    return 0;
  }
  t->waiting = true;
  t->sleeping = true;
  return Block(k, t, lk, -1, 0, callbacks);
}

int sceKernelSleepThread() { return SleepThread(false); }
int sceKernelSleepThreadCB() { return SleepThread(true); }

int sceKernelWakeupThread(SceUID thid) {
  Kernel& k = K();
  Lock lk(k.m);
  KThread* t = FindThread(k, thid);
  if (!t) return kSceErrorUnknownThread;
  // A thread in another kind of wait, such as a delay, isn't disturbed; the wake-up is stored for
  // its next sleep.
  if (t->waiting && t->sleeping)
    Wake(k, t, 0);
  else
    t->wakeupCount++;
  return 0;
}

SceUID sceKernelGetThreadId() {
  Kernel& k = K();
  Lock lk(k.m);
  return Current(k)->id;
}

int sceKernelDelayThread(SceUInt delayUs) {
  // DelayUntil takes the mutex itself, so the time is read in a separate step. Advance can't move
  // the virtual clock in between while the calling kernel thread counts as running.
  return PlatformKernelDelayUntil(PlatformClockNowUs() + int64_t(delayUs), false);
}

int sceKernelDelayThreadCB(SceUInt delayUs) {
  return PlatformKernelDelayUntil(PlatformClockNowUs() + int64_t(delayUs), true);
}

bool PlatformGetThreadInfo(SceUID thid, PlatformThreadInfo* out) {
  Kernel& k = K();
  Lock lk(k.m);
  KThread* t = FindThread(k, thid);
  if (!t || !out) return false;
  std::snprintf(out->name, sizeof out->name, "%s", t->name.c_str());
  out->priority = t->priority;
  out->stackSize = t->stackSize;
  out->hostStack = t->hostStack;
  out->attr = t->attr;
  out->ended = t->state == KThread::State::Ended;
  out->exitStatus = t->exitStatus;
  return true;
}

SceUID PlatformFindThread(const char* name) {
  Kernel& k = K();
  Lock lk(k.m);
  // If several threads share the name, the highest id wins, which is the one created last; 0 means
  // there is none.
  SceUID found = 0;
  for (auto& [id, t] : k.threads)
    if (t->name == name) found = id;
  return found;
}

// ---- Mailboxes

SceUID sceKernelCreateMbx(const char* name, SceUInt, void*) {
  Kernel& k = K();
  Lock lk(k.m);
  auto m = std::make_unique<KMbx>();
  m->name = name ? name : "";
  SceUID id = k.nextId++;
  k.mbxs[id] = std::move(m);
  return id;
}

int sceKernelDeleteMbx(SceUID mbxid) {
  Kernel& k = K();
  Lock lk(k.m);
  KMbx* m = Find(k.mbxs, mbxid);
  if (!m) return kSceErrorUnknownMbx;
  // Waiters must be released before the erase, since each holds a pointer to the queue inside this
  // object.
  WakeAll(k, m->waiters, kSceErrorWaitDeleted);
  k.mbxs.erase(mbxid);
  return 0;
}

int sceKernelSendMbx(SceUID mbxid, void* message) {
  if (!message) return kSceErrorIllegalArgument;
  Kernel& k = K();
  Lock lk(k.m);
  KMbx* m = Find(k.mbxs, mbxid);
  if (!m) return kSceErrorUnknownMbx;
  if (!m->waiters.empty()) {
    KThread* t = m->waiters.front();
    m->waiters.pop_front();
    t->waitQueue = nullptr;
    // The message goes straight to the longest-waiting receiver, so another thread can't take it
    // before that receiver gets to run.
    t->mbxMessage = message;
    Wake(k, t, 0);
  } else {
    m->messages.push_back(message);
  }
  return 0;
}

int sceKernelReceiveMbx(SceUID mbxid, void** message, SceUInt* timeout) {
  if (!message) return kSceErrorIllegalArgument;
  Kernel& k = K();
  Lock lk(k.m);
  KMbx* m = Find(k.mbxs, mbxid);
  if (!m) return kSceErrorUnknownMbx;
  if (!m->messages.empty()) {
    *message = m->messages.front();
    m->messages.pop_front();
    return 0;
  }
  KThread* t = Current(k);
  t->mbxMessage = nullptr;
  t->waiting = true;
  t->waitQueue = &m->waiters;
  m->waiters.push_back(t);
  int r = Block(k, t, lk, DeadlineFrom(k, timeout), kSceErrorWaitTimeout, false);
  if (r == 0) *message = t->mbxMessage;
  t->mbxMessage = nullptr;
  return r;
}

// The priority argument is ignored: this only offers the host scheduler a chance to switch
// threads.
int sceKernelRotateThreadReadyQueue(int) {
  std::this_thread::yield();
  return 0;
}

void PlatformKernelBeginOutsideWait() {
  Kernel& k = K();
  Lock lk(k.m);
  KThread* t = Current(k);
  // Nested calls don't stack: the first End closes the wait. When outside waits hold the clock,
  // `outside` stays false, so the matching End does nothing and the thread keeps counting as
  // running.
  if (t->outside || k.outsideHolds) return;
  t->outside = true;
  // The thread isn't in Block here, but it must stop counting as running, or the virtual clock
  // would stand still for as long as the outside wait lasts.
  if (t->counted) {
    k.running--;
    Advance(k);
  }
}

void PlatformKernelEndOutsideWait() {
  Kernel& k = K();
  Lock lk(k.m);
  KThread* t = Current(k);
  if (!t->outside) return;
  t->outside = false;
  if (t->counted) k.running++;
}

void PlatformKernelSetOutsideWaitsHoldClock(bool hold) {
  Kernel& k = K();
  Lock lk(k.m);
  // Affects later Begin calls only; a thread already in an outside wait still gets its count back
  // at End, which looks at the thread's own flag.
  k.outsideHolds = hold;
}

bool PlatformKernelOutsideWaitsHoldClock() {
  Kernel& k = K();
  Lock lk(k.m);
  return k.outsideHolds && k.virtualTime;
}

// ---- Semaphores

SceUID sceKernelCreateSema(const char* name, SceUInt attr, int initCount, int maxCount, void*) {
  if (maxCount <= 0 || initCount < 0 || initCount > maxCount) return kSceErrorIllegalArgument;
  Kernel& k = K();
  Lock lk(k.m);
  auto s = std::make_unique<KSema>();
  s->name = name ? name : "";
  s->attr = attr;
  s->initCount = initCount;
  s->count = initCount;
  s->max = maxCount;
  SceUID id = k.nextId++;
  k.semas[id] = std::move(s);
  return id;
}

int sceKernelDeleteSema(SceUID semaid) {
  Kernel& k = K();
  Lock lk(k.m);
  KSema* s = Find(k.semas, semaid);
  if (!s) return kSceErrorUnknownSema;
  WakeAll(k, s->waiters, kSceErrorWaitDeleted);
  k.semas.erase(semaid);
  return 0;
}

int sceKernelSignalSema(SceUID semaid, int signal) {
  Kernel& k = K();
  Lock lk(k.m);
  KSema* s = Find(k.semas, semaid);
  if (!s) return kSceErrorUnknownSema;
  // The whole signal is refused if it would pass the maximum, even when queued waiters would have
  // taken some of it.
  if (signal <= 0 || s->count + signal > s->max) return kSceErrorSemaOverflow;
  s->count += signal;
  // Stops at the first waiter that can't be served. With needs 3 and 1 queued, a count of 2 wakes
  // nobody; at 4 both wake and the count returns to 0.
  while (!s->waiters.empty() && s->count >= s->waiters.front()->semaNeed) {
    KThread* t = s->waiters.front();
    s->waiters.pop_front();
    s->count -= t->semaNeed;
    t->waitQueue = nullptr;
    Wake(k, t, 0);
  }
  return 0;
}

static int WaitSema(SceUID semaid, int signal, SceUInt* timeout, bool callbacks) {
  Kernel& k = K();
  Lock lk(k.m);
  KSema* s = Find(k.semas, semaid);
  if (!s) return kSceErrorUnknownSema;
  // A need above the maximum could never be met, so it is refused instead of waiting for good.
  if (signal <= 0 || signal > s->max) return kSceErrorIllegalArgument;
  // A newcomer queues behind existing waiters even if the count would do for it, or a thread with
  // a large need could be overtaken endlessly.
  if (s->waiters.empty() && s->count >= signal) {
    s->count -= signal;
    return 0;
  }
  KThread* t = Current(k);
  t->semaNeed = signal;
  t->waiting = true;
  t->waitQueue = &s->waiters;
  s->waiters.push_back(t);
  return Block(k, t, lk, DeadlineFrom(k, timeout), kSceErrorWaitTimeout, callbacks);
}

int sceKernelWaitSema(SceUID semaid, int signal, SceUInt* timeout) { return WaitSema(semaid, signal, timeout, false); }
int sceKernelWaitSemaCB(SceUID semaid, int signal, SceUInt* timeout) { return WaitSema(semaid, signal, timeout, true); }

int sceKernelPollSema(SceUID semaid, int signal) {
  Kernel& k = K();
  Lock lk(k.m);
  KSema* s = Find(k.semas, semaid);
  if (!s) return kSceErrorUnknownSema;
  if (signal <= 0) return kSceErrorIllegalArgument;
  if (!s->waiters.empty() || s->count < signal) return kSceErrorSemaZero;
  s->count -= signal;
  return 0;
}

int PlatformSemaCount(SceUID semaid) {
  Kernel& k = K();
  Lock lk(k.m);
  auto it = k.semas.find(semaid);
  return it == k.semas.end() ? kSceErrorUnknownSema : it->second->count;
}

int sceKernelReferSemaStatus(SceUID semaid, SceKernelSemaInfo* info) {
  Kernel& k = K();
  Lock lk(k.m);
  KSema* s = Find(k.semas, semaid);
  if (!s) return kSceErrorUnknownSema;
  if (!info) return kSceErrorIllegalArgument;
  *info = SceKernelSemaInfo{};
  info->size = sizeof *info;
  std::snprintf(info->name, sizeof info->name, "%s", s->name.c_str());
  info->attr = s->attr;
  info->initCount = s->initCount;
  info->currentCount = s->count;
  info->maxCount = s->max;
  info->numWaitThreads = int(s->waiters.size());
  return 0;
}

// ---- Event flags

SceUID sceKernelCreateEventFlag(const char* name, SceUInt attr, SceUInt bits, void*) {
  Kernel& k = K();
  Lock lk(k.m);
  auto e = std::make_unique<KEventFlag>();
  e->name = name ? name : "";
  e->attr = attr;
  e->bits = bits;
  SceUID id = k.nextId++;
  k.flags[id] = std::move(e);
  return id;
}

int sceKernelDeleteEventFlag(SceUID evid) {
  Kernel& k = K();
  Lock lk(k.m);
  KEventFlag* e = Find(k.flags, evid);
  if (!e) return kSceErrorUnknownEventFlag;
  WakeAll(k, e->waiters, kSceErrorWaitDeleted);
  k.flags.erase(evid);
  return 0;
}

int sceKernelSetEventFlag(SceUID evid, SceUInt bits) {
  Kernel& k = K();
  Lock lk(k.m);
  KEventFlag* e = Find(k.flags, evid);
  if (!e) return kSceErrorUnknownEventFlag;
  e->bits |= bits;
  // Visits the waiters in order of arrival, and one waiter's clearing affects those after it. With
  // bits 0x1 and two waiters for 0x1, the first clearing it, only the first wakes. The index moves
  // only when nothing was erased.
  for (size_t i = 0; i < e->waiters.size();) {
    KThread* t = e->waiters[i];
    if (EventFlagMatch(e->bits, t->evWant, t->evMode)) {
      t->evGot = e->bits;
      EventFlagTake(e, t->evWant, t->evMode);
      e->waiters.erase(e->waiters.begin() + long(i));
      t->waitQueue = nullptr;
      Wake(k, t, 0);
    } else {
      i++;
    }
  }
  return 0;
}

int sceKernelClearEventFlag(SceUID evid, SceUInt bits) {
  Kernel& k = K();
  Lock lk(k.m);
  auto it = k.flags.find(evid);
  if (it == k.flags.end()) return kSceErrorUnknownEventFlag;
  // The argument is the mask of bits to keep, not those to clear: 0x7 with argument 0x5 leaves
  // 0x5.
  it->second->bits &= bits;
  return 0;
}

static int CheckEventFlagMode(SceUInt bits, SceUInt wait) {
  if (bits == 0) return kSceErrorEventFlagZeroPattern;
  // Refuses mode bits outside 0x31, and 0x10 and 0x20 together.
  if ((wait & ~SceUInt(0x31)) != 0 || (wait & 0x30) == 0x30) return kSceErrorIllegalMode;
  return 0;
}

static int WaitEventFlag(SceUID evid, SceUInt bits, SceUInt wait, SceUInt* outBits, SceUInt* timeout, bool callbacks) {
  if (int bad = CheckEventFlagMode(bits, wait)) return bad;
  Kernel& k = K();
  Lock lk(k.m);
  KEventFlag* e = Find(k.flags, evid);
  if (!e) return kSceErrorUnknownEventFlag;
  // Without the multi-waiter attribute a second thread is refused even if the bits would already
  // satisfy it.
  if (!e->waiters.empty() && !(e->attr & kSceEventFlagAttrMultiWaiters)) return kSceErrorEventFlagMulti;
  if (EventFlagMatch(e->bits, bits, wait)) {
    if (outBits) *outBits = e->bits;
    EventFlagTake(e, bits, wait);
    return 0;
  }
  KThread* t = Current(k);
  t->evWant = bits;
  t->evMode = wait;
  t->evGot = 0;
  t->waiting = true;
  t->waitQueue = &e->waiters;
  e->waiters.push_back(t);
  int r = Block(k, t, lk, DeadlineFrom(k, timeout), kSceErrorWaitTimeout, callbacks);
  // The caller's variable is written only on success; after a time-out or deletion it keeps its
  // old value.
  if (r == 0 && outBits) *outBits = t->evGot;
  return r;
}

int sceKernelWaitEventFlag(SceUID evid, SceUInt bits, SceUInt wait, SceUInt* outBits, SceUInt* timeout) {
  return WaitEventFlag(evid, bits, wait, outBits, timeout, false);
}
int sceKernelWaitEventFlagCB(SceUID evid, SceUInt bits, SceUInt wait, SceUInt* outBits, SceUInt* timeout) {
  return WaitEventFlag(evid, bits, wait, outBits, timeout, true);
}

int sceKernelPollEventFlag(SceUID evid, SceUInt bits, SceUInt wait, SceUInt* outBits) {
  if (int bad = CheckEventFlagMode(bits, wait)) return bad;
  Kernel& k = K();
  Lock lk(k.m);
  KEventFlag* e = Find(k.flags, evid);
  if (!e) return kSceErrorUnknownEventFlag;
  // Unlike the waiting form, a poll reports the current bits even when the condition isn't met.
  if (outBits) *outBits = e->bits;
  if (!EventFlagMatch(e->bits, bits, wait)) return kSceErrorEventFlagCondition;
  EventFlagTake(e, bits, wait);
  return 0;
}

// ---- Callbacks

SceUID sceKernelCreateCallback(const char* name, SceKernelCallbackFunction func, void* common) {
  if (!func) return kSceErrorIllegalArgument;
  Kernel& k = K();
  Lock lk(k.m);
  auto cb = std::make_unique<KCallback>();
  cb->name = name ? name : "";
  cb->func = func;
  cb->common = common;
  // The creating thread becomes the owner, and only that thread will run the callback.
  cb->owner = Current(k);
  SceUID id = k.nextId++;
  k.callbacks[id] = std::move(cb);
  return id;
}

int sceKernelDeleteCallback(SceUID cbid) {
  Kernel& k = K();
  Lock lk(k.m);
  if (!k.callbacks.erase(cbid)) return kSceErrorUnknownCallback;
  // Drops every registration of the id too: the exit callback, all power slots and the disc list.
  if (k.exitCallback == cbid) k.exitCallback = 0;
  for (SceUID& s : k.powerSlots)
    if (s == cbid) s = 0;
  std::erase(k.discCallbacks, cbid);
  return 0;
}

int sceKernelNotifyCallback(SceUID cbid, int arg) {
  Kernel& k = K();
  Lock lk(k.m);
  auto it = k.callbacks.find(cbid);
  if (it == k.callbacks.end()) return kSceErrorUnknownCallback;
  Notify(k, it->second.get(), arg);
  return 0;
}

int sceKernelCheckCallback() {
  Kernel& k = K();
  Lock lk(k.m);
  return RunCallbacks(k, Current(k), lk);
}

int sceKernelRegisterExitCallback(SceUID cbid) {
  Kernel& k = K();
  Lock lk(k.m);
  if (!k.callbacks.count(cbid)) return kSceErrorUnknownCallback;
  k.exitCallback = cbid;
  return 0;
}

int scePowerRegisterCallback(int slot, SceUID cbid) {
  Kernel& k = K();
  Lock lk(k.m);
  if (!k.callbacks.count(cbid)) return kSceErrorUnknownCallback;
  if (slot < 0 || slot > 15) return kSceErrorIllegalArgument;
  k.powerSlots[slot] = cbid;
  return 0;
}

int scePowerUnregisterCallback(int slot) {
  Kernel& k = K();
  Lock lk(k.m);
  if (slot < 0 || slot > 15) return kSceErrorIllegalArgument;
  if (!k.powerSlots[slot]) return kSceErrorUnknownCallback;
  k.powerSlots[slot] = 0;
  return 0;
}

int sceUmdRegisterUMDCallBack(SceUID cbid) {
  Kernel& k = K();
  Lock lk(k.m);
  if (!k.callbacks.count(cbid)) return kSceErrorUnknownCallback;
  // The same id may be listed twice; each disc event then adds 2 to its count, and unregistering
  // removes one entry at a time.
  k.discCallbacks.push_back(cbid);
  return 0;
}

int sceUmdUnRegisterUMDCallBack(SceUID cbid) {
  Kernel& k = K();
  Lock lk(k.m);
  auto it = std::find(k.discCallbacks.begin(), k.discCallbacks.end(), cbid);
  if (it == k.discCallbacks.end()) return kSceErrorUnknownCallback;
  k.discCallbacks.erase(it);
  return 0;
}

void PlatformRaiseExitRequest() {
  Kernel& k = K();
  {
    // The lock covers only this block, so the logging and the exit below run without it.
    Lock lk(k.m);
    auto it = k.callbacks.find(k.exitCallback);
    if (k.exitCallback && it != k.callbacks.end()) {
      Notify(k, it->second.get(), 0);
      return;
    }
  }
  PlatformLog("platform: exit request and no exit callback: the program ends\n");
  PlatformExitProcess(0);
}

void PlatformRaisePowerEvent(int powerBits) {
  Kernel& k = K();
  Lock lk(k.m);
  for (SceUID s : k.powerSlots) {
    // Slots store ids, not pointers. A callback deleted by its own nonzero return leaves its id
    // here, and this lookup then skips it.
    auto it = k.callbacks.find(s);
    if (s && it != k.callbacks.end()) Notify(k, it->second.get(), powerBits);
  }
}

void PlatformRaiseDiscEvent(int driveState) {
  Kernel& k = K();
  Lock lk(k.m);
  for (SceUID s : k.discCallbacks) {
    auto it = k.callbacks.find(s);
    if (it != k.callbacks.end()) Notify(k, it->second.get(), driveState);
  }
}

// These power answers are constants; PlatformRaisePowerEvent notifies callbacks but doesn't change
// them.
int scePowerIsPowerOnline() { return 1; }
int scePowerIsBatteryExist() { return 1; }
int scePowerIsBatteryCharging() { return 0; }
int scePowerIsLowBattery() { return 0; }
int scePowerGetBatteryLifePercent() { return 100; }
int scePowerGetBatteryLifeTime() { return 300; }

SceSize sceKernelTotalFreeMemSize() { return SceSize(PlatformHeapFreeTotal()); }
SceSize sceKernelMaxFreeMemSize() { return SceSize(PlatformHeapLargestFree()); }

// ---- Ending the program

void PlatformExitProcess(int code) {
  // _exit skips atexit handlers, static destructors and stdio flushing, so the audio is closed
  // first and all streams are flushed by hand. Other threads may still be running at this point.
  PlatformAudioClose();  // a WAV file gets its sizes
  std::fflush(nullptr);
  _exit(code);
}

void sceKernelExitGame() {
  PlatformLog("platform: exit game\n");
  PlatformExitProcess(0);
}

void PlatformHalt(const char* why) {
  std::fprintf(stderr, "platform: endless loop: %s\n", why ? why : "");
  std::fflush(nullptr);
  // On virtual time the process ends with its own exit code; on the real clock the call never
  // returns and keeps waiting for display frames.
  if (PlatformClockIsVirtual()) PlatformExitProcess(kPlatformHaltExitCode);
  for (;;) sceDisplayWaitVblankStart();
}
