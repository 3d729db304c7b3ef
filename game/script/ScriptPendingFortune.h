// Temporary stand-ins for the event script and resident services that the fortune code calls: the
// script work record, the loaded script's command records, the daily resident layout and its save
// record, and the random blood type. Whoever builds the script engine and the resident manager
// replaces them and deletes this file and ScriptPendingFortune.cpp.
#pragma once

#include <cstdint>

// The script work record (one static instance): here only the fields the fortune code reads and
// writes, the fortune fields in their order.
struct voraScriptWork {
  int32_t iNPCChrID;  // character slot of the resident being talked to
  int32_t iBirthYear;
  int32_t iBirthMonth;
  int32_t iBirthDay;
  int32_t iBirthSpare[5];
  int32_t iBlood;      // 0 A, 1 B, 2 O, 3 AB
  int32_t iZodiac;     // 0 rat ... 11 boar
  int32_t iHoroscope;  // 0 Aries ... 11 Pisces
  int32_t iSignSpare[4];
  int32_t iFortuneText[6];
  int32_t iFortune[6];
  int32_t iHoroscopeTotal;
  int32_t iZodiacTotal;
  int32_t iBloodTotal;
  int32_t work_common;   // work variable selector 0
  int32_t work_common2;  // selector 1
  int32_t work_common3;  // selector 2
};
extern voraScriptWork voraScript;

// One command of a loaded script: the command number and nine arguments.
struct voraScriptCommand {
  int32_t command;
  int32_t arg[9];
};
static_assert(sizeof(voraScriptCommand) == 40, "a script command is 40 bytes");

// The record at command index pc of the running script.
const voraScriptCommand* voraGetScriptCommand(int32_t pc);
// Stand-in only: the command records that voraGetScriptCommand reads (no script engine yet).
void voraSetScriptCommands(const voraScriptCommand* records, int32_t count);

// The daily resident layout (runs once per calendar date) and its save record.
void kmvoraInitNPCDayStart();
void* voraGetNPCInitData();
int32_t voraGetNPCInitDataSize();

// Debug log of the game data code: prints nothing.
void voraDebugPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A random blood type: 0 (A) 40 %, 1 (B) 20 %, 2 (O) 30 %, 3 (AB) 10 %.
int32_t voraRandomBloodType();
