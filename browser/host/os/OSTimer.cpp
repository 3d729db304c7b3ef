// The timer service's thread, woken by a 10 ms platform alarm, its timer list and the clock (see
// OSTimer.h).
#include "browser/host/os/OSTimer.h"

#include <atomic>

#include "browser/host/os/EMem.h"
#include "platform/PlatformKernel.h"

namespace {

// Counts timers down on one thread and posts a timer's message to its queue when the time is up.
// An alarm signals a semaphore; the thread wakes, arms the next alarm, takes the elapsed
// milliseconds off the running timers and waits again. Calling tasks share the list with the
// thread, so both work on it under the service's mutex. OS_timer_init has to succeed before a
// timer can be created, and OS_timer_term waits for the thread to end before it frees the service.
struct TimerService {
  OS_timer* list;  // the sentinel; NULL once the service is stopping
  OS_thread_t thread;
  OS_mutex_t mutex;
  SceUID alarm;
  int lastSec;
  int lastNsec;
};

TimerService* gService = nullptr;
std::atomic<SceUID> gSema{-1};
std::atomic<bool> gAlarmLive{false};  // the alarm handler signals only while the thread runs

SceUInt AlarmHandler(void*) {
  // a late thread never finds more than one wake-up pending: the semaphore's maximum is 1
  if (gAlarmLive) sceKernelSignalSema(gSema, 1);
  // Zero tells the platform not to repeat the alarm; TimerTask arms a new one after each wake-up.
  return 0;
}

void FreeTimer(OS_timer* t) {
  if (t->message) E_free(nullptr, t->message);
  E_free(nullptr, t);
}

// The caller holds the mutex. The search starts behind the sentinel, and a NULL list finds
// nothing.
OS_timer* FindLocked(TimerService* s, int id) {
  for (OS_timer* t = s->list ? s->list->next : nullptr; t; t = t->next)
    if (t->id == id) return t;
  return nullptr;
}

void* TimerTask(void*) {
  TimerService* s = gService;
  for (;;) {
    if (sceKernelWaitSema(gSema, 1, nullptr) != 0) break;
    OS_mutex_lock(s->mutex);
    // stopping: no next tick; OS_timer_term cancels the one still pending (a later service would
    // otherwise be woken by it too)
    if (!s->list) break;
    s->alarm = sceKernelSetAlarm(OS_TIMER_TICK_US, AlarmHandler, nullptr);
    if (s->alarm < 0) break;
    OS_timespec now{};
    OS_clock_gettime(0, &now);
    // The nanosecond part may be negative: from 5 s 990,000,000 ns to 6 s 10,000,000 ns gives 1000
    // - 980 = 20 ms.
    const int elapsed = (now.tv_sec - s->lastSec) * 1000 + (now.tv_nsec - s->lastNsec) / 1000000;
    s->lastSec = now.tv_sec;
    s->lastNsec = now.tv_nsec;
    for (OS_timer* t = s->list->next; t; t = t->next) {
      // A one-shot that has fired holds 0x101, not 1, so it is passed over until OS_timer_start
      // writes plain RUNNING again.
      if (t->flags != OS_TIMER_RUNNING) continue;
      t->remaining -= elapsed;
      if (t->remaining > 0) continue;
      if (t->kind == OS_TIMER_PERIODIC) {
        OS_mq_send(t->queue, t->message, OS_MQ_MSG_SIZE, 0);  // a failed send is ignored
      } else if (!(t->flags & OS_TIMER_FIRED)) {
        OS_mq_send(t->queue, t->message, OS_MQ_MSG_SIZE, 0);
        t->flags |= OS_TIMER_FIRED;
      }
      // The full period is loaded whatever the overshoot: with period 50, remaining 10 and 30 ms
      // elapsed, one message goes out and 50 is set, not 30.
      t->remaining = t->period;
    }
    OS_mutex_unlock(s->mutex);
  }
  // the mutex is held here
  gAlarmLive = false;
  sceKernelDeleteSema(gSema);
  gSema = -1;
  OS_mutex_unlock(s->mutex);
  OS_thread_exit(nullptr);
}

bool gEntryNamed = OS_thread_registerEntry("pspBrowser-Timer", TimerTask);

}  // namespace

int OS_clock_gettime(int, OS_timespec* ts) {
  if (!ts) return OS_TIMER_ERROR;
  const int64_t us = sceKernelGetSystemTimeWide();
  ts->tv_sec = int(us / 1000000);
  ts->tv_nsec = int(us % 1000000) * 1000;
  return 0;
}

int OS_timer_init() {
  if (gService) return OS_TIMER_ERROR;
  auto* s = static_cast<TimerService*>(E_calloc(nullptr, sizeof(TimerService)));
  if (!s) return OS_TIMER_ERROR;
  // The zero left by E_calloc would pass the ">= 0" test of the failure path as an alarm to
  // cancel.
  s->alarm = -1;
  s->mutex = OS_mutex_create();
  s->list = static_cast<OS_timer*>(E_calloc(nullptr, sizeof(OS_timer)));
  if (!s->mutex || OS_mutex_init(s->mutex, nullptr) != 0 || !s->list) {
    OS_mutex_delete(s->mutex);
    if (s->list) E_free(nullptr, s->list);
    E_free(nullptr, s);
    return OS_TIMER_ERROR;
  }
  OS_timespec now{};
  OS_clock_gettime(0, &now);
  s->lastSec = now.tv_sec;
  s->lastNsec = now.tv_nsec;
  gSema = sceKernelCreateSema("pspBrowser-timer", 0, 0, 1, nullptr);
  // TimerTask reads gService as its first step, so it has to be set before the thread is created.
  gService = s;
  gAlarmLive = true;
  if (gSema >= 0) s->alarm = sceKernelSetAlarm(OS_TIMER_TICK_US, AlarmHandler, nullptr);
  if (!gEntryNamed) OS_thread_registerEntry("pspBrowser-Timer", TimerTask);
  if (gSema < 0 || s->alarm < 0 || OS_thread_create(&s->thread, nullptr, TimerTask, nullptr) != 0) {
    gAlarmLive = false;
    if (s->alarm >= 0) sceKernelCancelAlarm(s->alarm);
    if (gSema >= 0) sceKernelDeleteSema(gSema);
    gSema = -1;
    gService = nullptr;
    OS_mutex_delete(s->mutex);
    E_free(nullptr, s->list);
    E_free(nullptr, s);
    return OS_TIMER_ERROR;
  }
  return 0;
}

void OS_timer_term() {
  TimerService* s = gService;
  if (!s) return;
  OS_mutex_lock(s->mutex);
  for (OS_timer* t = s->list; t;) {
    OS_timer* next = t->next;
    FreeTimer(t);
    t = next;
  }
  s->list = nullptr;
  // Signalled with the mutex still held: the woken thread cannot get past its lock to delete the
  // semaphore before this call is done.
  sceKernelSignalSema(gSema, 1);
  OS_mutex_unlock(s->mutex);
  // The thread still uses the mutex and the service record on its way out, so both are released
  // only after the join.
  OS_thread_join(s->thread, nullptr);
  sceKernelCancelAlarm(s->alarm);
  OS_mutex_delete(s->mutex);
  gService = nullptr;
  E_free(nullptr, s);
}

int OS_timer_create(OS_mqd_t queue, int kind, int periodMs, int arg1, int arg2) {
  TimerService* s = gService;
  if (!s) return OS_TIMER_ERROR;
  auto* t = static_cast<OS_timer*>(E_calloc(nullptr, sizeof(OS_timer)));
  auto* m = static_cast<OS_mq_msg*>(E_calloc(nullptr, sizeof(OS_mq_msg)));
  if (!t || !m) {
    if (t) E_free(nullptr, t);
    if (m) E_free(nullptr, m);
    return OS_TIMER_ERROR;
  }
  // Halving a 32-bit address keeps the handle non-negative as an int, so it cannot be mistaken for
  // OS_TIMER_ERROR.
  t->id = int(reinterpret_cast<uintptr_t>(t) / 2);
  t->kind = uint16_t(kind);
  t->queue = queue;
  t->message = m;
  t->period = periodMs;
  t->remaining = periodMs;
  m->source = MQ_TIMER;
  m->arg1 = arg1;
  m->arg2 = arg2;
  m->arg3 = t->id;
  OS_mutex_lock(s->mutex);
  // The node is complete before it is linked in behind the sentinel, which is why the head needs
  // no special case.
  t->next = s->list->next;
  s->list->next = t;
  OS_mutex_unlock(s->mutex);
  return t->id;
}

// Overwrites the whole flag word, which also clears FIRED; the remaining time is left alone.
static int SetFlags(int id, uint16_t flags) {
  TimerService* s = gService;
  if (!s) return OS_TIMER_ERROR;
  OS_mutex_lock(s->mutex);
  OS_timer* t = FindLocked(s, id);
  if (t) t->flags = flags;
  OS_mutex_unlock(s->mutex);
  return t ? 0 : -1;
}

int OS_timer_start(int id) { return SetFlags(id, OS_TIMER_RUNNING); }
int OS_timer_stop(int id) { return SetFlags(id, 0); }

void OS_timer_delete(int id) {
  TimerService* s = gService;
  if (!s) return;
  OS_mutex_lock(s->mutex);
  for (OS_timer* prev = s->list; prev && prev->next; prev = prev->next) {
    if (prev->next->id == id) {
      OS_timer* t = prev->next;
      prev->next = t->next;
      FreeTimer(t);
      break;
    }
  }
  OS_mutex_unlock(s->mutex);
}
