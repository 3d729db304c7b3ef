// The event script file (.scb): its layout, the 308 command names, the 111 script names, the built-in
// item script and the check every loaded file passes before a record of it runs. No dependencies: the
// script assembler and disassembler (tools/scbasm) build on the same file.
//
// Layout, all integers 32-bit little-endian:
//   0        record count n (0-520): records 0 to n-1 are the program
//   4        520 records of 40 bytes (command number 0-307, nine arguments)
//   20804    100 texts of 640 bytes (Shift-JIS with markup, NUL-terminated)
//   84804    100 text names of 8 bytes (NUL-terminated; the message-name dial)
//   85604    the data area, to the end of the file, laid out by the commands that read it
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/script/format/voraScriptCommand.h"

constexpr int32_t kVoraRecordMax = 520;
constexpr int32_t kVoraCommandMax = 308;
constexpr int32_t kVoraTextMax = 100;
constexpr int32_t kVoraTextSize = 640;
constexpr int32_t kVoraTextNameSize = 8;
constexpr uint32_t kVoraRecordOffset = 4;
constexpr uint32_t kVoraTextOffset = kVoraRecordOffset + kVoraRecordMax * 40;                 // 20804
constexpr uint32_t kVoraTextNameOffset = kVoraTextOffset + kVoraTextMax * kVoraTextSize;      // 84804
constexpr uint32_t kVoraDataOffset = kVoraTextNameOffset + kVoraTextMax * kVoraTextNameSize;  // 85604
static_assert(kVoraTextOffset == 20804 && kVoraTextNameOffset == 84804 && kVoraDataOffset == 85604,
              "script file layout");

// The built-in item script: its buffer size, the records it holds (every path ends in an Exit before
// the last of them) and the count word it carries.
constexpr uint32_t kVoraItemScriptSize = 349844;
constexpr int32_t kVoraItemScriptRecords = 48;
extern const voraScriptCommand voraItemScript[kVoraItemScriptRecords];

// The command numbers, from the command list: kVoraCmdTalk (120) for "scpTalk", kVoraCmdPass17 for a
// number that only passes. Scripts on the disc hold these numbers: they never move.
enum voraCommandId : int32_t {
#define VORA_COMMAND(name, number) kVoraCmd##name,
#define VORA_COMMAND_PASS(number) kVoraCmdPass##number,
#include "game/script/format/voraScriptCommands.inc"
#undef VORA_COMMAND
#undef VORA_COMMAND_PASS
  kVoraCmdCount
};
static_assert(kVoraCmdCount == kVoraCommandMax, "the command list has every command number");

// The handler name of a command number ("scpTalk"), or nullptr for the numbers that only pass (the
// no-operation numbers other than 0, and 268) and for numbers outside 0-307.
const char* voraCommandName(int32_t command);
// The command number of a handler name, with or without its "scp" ("scpTalk", "Talk"), or -1.
int32_t voraCommandByName(const char* name);

// The 111 script names, by script number ("sample", "pakon" ... "debug6").
constexpr int32_t kVoraScriptNameMax = 111;
const char* voraScriptName(int32_t script);
// The disc path of a script number, "disc0:/PSP_GAME/USRDIR/data/script/<name>.scb", into out (at least
// 64 bytes). Returns 0, or -1 (out empty) for a number outside 0-110: script numbers come from save
// files and script records, so they choose only among the 111 names.
int32_t voraScriptPath(int32_t script, char* out, size_t outSize);

// The argument of a command that holds a script text number (0-99), or -1 when it has none.
int32_t voraTextArgument(int32_t command);

// Checks a script file of `size` bytes: the size holds the fixed part (85,604 bytes), the record
// count is at most 520, every record the program may run has a command number 0-307, its text numbers
// are 0-99 and a chain names one of the 111 scripts. Returns 1 when the file may run; 0 with the reason
// in why (a line without newline) otherwise.
int32_t voraScriptCheck(const void* file, uint32_t size, char* why, size_t whySize);

// The value tags of message texts, in the order the expansion looks for them ("PN", "NN" ... "BTLDT",
// the words between '<' and '>'), and the number of them. The list builds the tag numbers
// (kVoraTagPN ...) and the names.
// clang-format off
#define VORA_TAG_LIST(X)                                                                                   \
  X(PN) X(NN) X(BLOOD) X(SEX) X(AGE) X(HORO) X(ZODIAC) X(ITEM) X(ITEM2) X(MONEY) X(NUM) X(NUM2) X(NUM3)    \
  X(HNUM) X(HNUM2) X(HNUM3) X(FLAG) X(STR) X(EXP) X(HEXP) X(GN) X(UC) X(UN) X(CROSS) X(CROSS_COME) X(CERT) \
  X(DAN) X(PSYTESTPER) X(PSYKENSAPER) X(BTLTXT) X(BTLDT)
// clang-format on
enum voraTagId : int32_t {
#define VORA_TAG_ID(name) kVoraTag##name,
  VORA_TAG_LIST(VORA_TAG_ID)
#undef VORA_TAG_ID
      kVoraTagCount
};
constexpr int32_t kVoraTagMax = 31;
static_assert(kVoraTagCount == kVoraTagMax, "the tag list has every tag");
extern const char* const voraTagNames[kVoraTagMax];
// The tag number of a word of `length` bytes, or -1.
int32_t voraFindTag(const char* word, size_t length);

// Little-endian words of a file (the file may be unaligned).
int32_t voraReadWord(const void* file, uint32_t offset);
