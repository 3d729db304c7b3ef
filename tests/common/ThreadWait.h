// Waits of tests on other threads, each with a short limit of its own: a thread that never ends (a hang
// in the code under test) fails its test at once instead of holding the run until the test runner's
// time-out. On virtual time the limit is virtual too: when every thread waits, the clock jumps to it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/PlatformKernel.h"

namespace quj_test {

// Far longer than any wait a test stages (a few virtual seconds at most).
constexpr SceUInt kThreadWaitLimitUs = 60u * 1000000u;

// Waits for the end of thread id and returns its exit status. A thread still running at the limit fails
// the test; the result is then the time-out error.
inline int WaitThreadEnd(SceUID id) {
  SceUInt limit = kThreadWaitLimitUs;
  const int status = sceKernelWaitThreadEnd(id, &limit);
  PlatformThreadInfo info;
  if (status == kSceErrorWaitTimeout && PlatformGetThreadInfo(id, &info) && !info.ended) {
    ADD_FAILURE() << "thread \"" << info.name << "\" did not end within " << kThreadWaitLimitUs / 1000000 << " seconds";
  }
  return status;
}

// Waits on a semaphore as a test's own thread, within the same limit (the time-out error past it).
inline int WaitSema(SceUID sema, int signal) {
  SceUInt limit = kThreadWaitLimitUs;
  return sceKernelWaitSema(sema, signal, &limit);
}

// Polls until done() holds, a (virtual) step at a time, as the game's own waits for another thread do;
// false when it still does not hold at the limit.
template <typename Done>
bool WaitUntil(Done done, SceUInt stepUs = 166, SceUInt limitUs = kThreadWaitLimitUs) {
  for (SceUInt waited = 0; !done(); waited += stepUs) {
    if (waited >= limitUs) return false;
    sceKernelDelayThread(stepUs);
  }
  return true;
}

// Polls until done() holds, a short sleep of the host at a time, for what takes the host's time rather
// than the virtual clock's (other threads' work, a server, another process); false when it still does not
// hold at the same limit, counted on the host's clock: however loaded the machine, only a hang reaches it.
template <typename Done>
bool WaitOnHost(Done done, std::chrono::microseconds step = std::chrono::microseconds(500)) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::microseconds(kThreadWaitLimitUs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= limit) return done();
    std::this_thread::sleep_for(step);
  }
  return true;
}

}  // namespace quj_test
