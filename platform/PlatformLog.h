// Host log and trace output.
//
// The system's log functions (GxoPrintf and the like) print nothing on the console; on the host they
// go here, and appear when the program runs with --log. Trace lines (--trace) are the few lines that
// tests and demos compare: they go to standard output.
#pragma once

#include <cstdarg>

void PlatformSetLogEnabled(bool on);
bool PlatformLogEnabled();
void PlatformSetTraceEnabled(bool on);
bool PlatformTraceEnabled();

void PlatformLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void PlatformLogV(const char* fmt, va_list ap);
void PlatformTrace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// An error of the host layer itself that cannot go on (never used for game-level failures).
[[noreturn]] void PlatformFatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
