// Instruction counts of a benchmark's timed loop: run the benchmark under
//   valgrind --tool=callgrind --collect-atstart=no bench/X --benchmark_filter=... --benchmark_min_time=0
// and callgrind counts only what runs while a CallgrindCount lives: with a minimum time of 0 one
// benchmark runs its loop once, so the "Collected" figure is the instructions of one iteration. Exact
// whatever the machine's load; outside valgrind the requests cost a few instructions.
#pragma once

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define QUJ_CALLGRIND_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define QUJ_CALLGRIND_TOGGLE() \
  do {                         \
  } while (0)
#endif

struct CallgrindCount {
  CallgrindCount() { QUJ_CALLGRIND_TOGGLE(); }
  ~CallgrindCount() { QUJ_CALLGRIND_TOGGLE(); }
  CallgrindCount(const CallgrindCount&) = delete;
  CallgrindCount& operator=(const CallgrindCount&) = delete;
};
