// The framework's log and debug text functions.
//
// The log functions print nothing on the console; on the host they go to the platform log (shown with
// --log), their Shift-JIS text turned into UTF-8. GxoPrintfAt writes a line of the debug overlay.
#pragma once

void GxoPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void GxoPrintfNotice(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void GxoPrintfLine(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void GxoPrintfAt(int column, int row, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
