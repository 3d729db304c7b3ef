// Alarms and the system time over the platform clock. One kernel thread, "PlatformAlarm", waits for
// the earliest alarm and calls its handler; it is paced, so on virtual time alarms never move the
// clock by themselves and fire as other threads' waits move it.
#include <cstdint>
#include <map>
#include <mutex>

#include "platform/PlatformClock.h"
#include "platform/PlatformKernel.h"
#include "platform/PlatformLog.h"

namespace {

struct Alarm {
  int64_t due;
  SceKernelAlarmHandler handler;
  void* common;
  bool firing = false;
  bool cancelled = false;
};

struct Alarms {
  std::mutex m;
  std::map<SceUID, Alarm> pending;
  SceUID nextId = 1;
  SceUID thread = 0;
  SceUID wake = 0;  // signalled when an earlier alarm is set
};

Alarms& A() {
  static Alarms* a = new Alarms;  // never destroyed: the alarm thread outlives static destruction
  return *a;
}

// The earliest alarm that is not firing, or none.
SceUID EarliestLocked(Alarms& a) {
  SceUID best = 0;
  for (auto& [id, al] : a.pending)
    if (!al.firing && (!best || al.due < a.pending[best].due)) best = id;
  return best;
}

int AlarmThread(SceSize, void*) {
  Alarms& a = A();
  for (;;) {
    SceUInt timeout = 0;
    bool timed = false;
    {
      std::lock_guard<std::mutex> lk(a.m);
      if (SceUID id = EarliestLocked(a)) {
        const int64_t left = a.pending[id].due - PlatformClockNowUs();
        timed = true;
        timeout = SceUInt(left <= 0 ? 0 : left > 0x7fffffff ? 0x7fffffff : left);
      }
    }
    if (!timed || timeout > 0) sceKernelWaitSema(a.wake, 1, timed ? &timeout : nullptr);
    // fire every alarm that is due, one at a time, outside the lock
    for (;;) {
      SceUID id;
      Alarm fire{};
      {
        std::lock_guard<std::mutex> lk(a.m);
        id = EarliestLocked(a);
        if (!id || a.pending[id].due > PlatformClockNowUs()) break;
        a.pending[id].firing = true;
        fire = a.pending[id];
      }
      const SceUInt again = fire.handler(fire.common);
      std::lock_guard<std::mutex> lk(a.m);
      Alarm& al = a.pending[id];
      if (al.cancelled || again == 0) {
        a.pending.erase(id);
      } else {
        al.firing = false;
        al.due = PlatformClockNowUs() + int64_t(again);
      }
    }
  }
}

}  // namespace

int64_t sceKernelGetSystemTimeWide() { return PlatformClockNowUs(); }

SceUID sceKernelSetAlarm(SceUInt clockUs, SceKernelAlarmHandler handler, void* common) {
  if (!handler) return kSceErrorIllegalArgument;
  Alarms& a = A();
  std::lock_guard<std::mutex> lk(a.m);
  if (!a.thread) {
    a.wake = sceKernelCreateSema("PlatformAlarmWake", 0, 0, 1, nullptr);
    a.thread = sceKernelCreateThread("PlatformAlarm", AlarmThread, 1, 0x4000, 0, nullptr);
    if (a.wake < 0 || a.thread < 0) PlatformFatal("the alarm thread cannot be made");
    PlatformKernelSetPaced(a.thread, true);
    sceKernelStartThread(a.thread, 0, nullptr);
  }
  const SceUID id = a.nextId++;
  a.pending[id] = Alarm{PlatformClockNowUs() + int64_t(clockUs), handler, common};
  // the thread plans again (a wake-up already pending is enough)
  sceKernelSignalSema(a.wake, 1);
  return id;
}

int sceKernelCancelAlarm(SceUID alarmid) {
  Alarms& a = A();
  std::lock_guard<std::mutex> lk(a.m);
  auto it = a.pending.find(alarmid);
  if (it == a.pending.end() || it->second.cancelled) return kSceErrorUnknownAlarm;
  if (it->second.firing)
    it->second.cancelled = true;
  else
    a.pending.erase(it);
  return 0;
}
