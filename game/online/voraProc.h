// The service pages' "proc:" links into the game: "prize" adds prize money, "bet" takes stakes and
// "mileage" exchanges the mileage flags, each ending on a page the service named; and the saving
// states that follow a bet (300-303) or a prize (400-401).
//
// Outside input is taken only in its safe form: the handlers act for pages of the service's host (the
// browser's proc origin) and follow only confirmation URLs on that host; amounts are whole decimal
// numbers from 0 to the money's maximum and their sums are computed without overflow; Base64 texts
// are decoded into bounded, terminated buffers.
#pragma once

#include <cstddef>
#include <cstdint>

enum : int32_t {
  VORA_PROC_TEXT_SIZE = 256,  // a decoded Base64 value
  VORA_PROC_URL_SIZE = 512,   // the OK URLs kept for after the save
  VORA_PROC_PRIZE_ENTRIES = 7,
  VORA_PROC_STAKES = 6,
  VORA_PROC_MILESTONES = 8,
  VORA_PROC_MILEAGE_COLUMNS = 5,
};

// Registers the three handlers with the browser; `buffer` is the task's handler argument.
void voraAddBrowserProcs(char* buffer);
int voraProcPrize(const char* path, const char* query, void* user);
int voraProcBet(const char* path, const char* query, void* user);
int voraProcMileage(const char* path, const char* query, void* user);

// The saving states after a bet or a prize.
void voraSaveAfterProcFrame();

// Base64 (RFC 4648, "=" padding optional) decoded into `out` of `size` bytes, always terminated: the
// decoded length, or -1 for a character outside the alphabet or a text too long for the buffer (the
// buffer then holds an empty text).
int32_t voraBase64Decode(const char* text, size_t length, char* out, size_t size);
// 1 when the URL is a page of the service: the scheme, host and port of the task's base URL and a path
// under its path (the query and the fragment do not count); 0 for anything else and before the base URL
// is set.
int32_t voraIsServiceUrl(const char* url);

// The last prize's total and the last bet's stake; the URLs shown after the save.
int32_t voraProcPrizeTotal();
int32_t voraProcStake();
const char* voraProcPrizeOkUrl();
const char* voraProcBetOkUrl();
// The last page a handler opened (tests).
const char* voraProcOpenedUrl();
