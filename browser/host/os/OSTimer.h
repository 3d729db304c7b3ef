// The browser's timer service and clock. Tasks never sleep on timers: they ask the service to post an
// ordinary message (word 0 = 9, word 4 = the timer's id) to their queue after a period, once or every
// period. A 10 ms platform alarm wakes the service's thread "pspBrowser-Timer", which counts every
// running timer down by the time that really passed on the system clock, so a late wake-up makes a
// timer late without making later expiries drift. Timers fire at most once per wake-up.
#pragma once

#include <cstdint>

#include "browser/host/os/OSTask.h"

// Results of the timer calls.
constexpr int OS_TIMER_OK = 0;
constexpr int OS_TIMER_ERROR = -1;

constexpr uint16_t OS_TIMER_PERIODIC = 1;  // any other kind fires once
constexpr uint16_t OS_TIMER_RUNNING = 1;
constexpr uint16_t OS_TIMER_FIRED = 0x100;
constexpr int OS_TIMER_TICK_US = 10000;

struct OS_timer {
  int id;  // the node's address / 2: the handle
  uint16_t kind;
  uint16_t flags;
  OS_mqd_t queue;
  OS_mq_msg* message;
  int period;     // ms
  int remaining;  // ms until the next expiry
  OS_timer* next;
};

struct OS_timespec {
  int tv_sec;
  int tv_nsec;
};

int OS_timer_init();   // 0; -1 when the service runs already or a step fails
void OS_timer_term();  // stops the service and frees every timer
// A stopped timer posting {9, arg1, arg2, code 0, id} to the queue; -1 without the service or memory.
int OS_timer_create(OS_mqd_t queue, int kind, int periodMs, int arg1, int arg2);
int OS_timer_start(int id);  // running, not fired; -1 for an unknown id or no service
int OS_timer_stop(int id);   // keeps the remaining time
void OS_timer_delete(int id);
// The system time (microseconds since power-on) as seconds and nanoseconds; -1 for NULL.
int OS_clock_gettime(int clock, OS_timespec* ts);
