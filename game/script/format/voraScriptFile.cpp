// The script file: names, the built-in item script and the load check (see voraScriptFile.h).
#include "game/script/format/voraScriptFile.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// Ties the numbers used in script files to names, supplies the item script that is built into the
// program, and checks a loaded script file before its records are used. The tables are indexed
// directly by number, so their order is part of the file format. Lookups answer nullptr or -1 for
// a number or name they do not know. The check walks the records through voraReadWord and asks
// voraTextArgument which of them carry a text number to test.
const char* const kCommandNames[] = {
#define VORA_COMMAND(name, number) "scp" #name,
#define VORA_COMMAND_PASS(number) nullptr,
#include "game/script/format/voraScriptCommands.inc"
#undef VORA_COMMAND
#undef VORA_COMMAND_PASS
};
// Catches a line missing from the command list. Numbers without a command still need their line,
// which fills the place with nullptr.
static_assert(std::size(kCommandNames) == kVoraCommandMax, "a name for every command number");

// Every line of the command list sits at the place of its number, so the numbers and the names agree.
#define VORA_COMMAND(name, number) static_assert(kVoraCmd##name == (number), "command " #name " out of place");
// The list is expanded a second time for these checks because the size test above cannot notice
// two swapped lines: the array would be just as long.
#define VORA_COMMAND_PASS(number) static_assert(kVoraCmdPass##number == (number), "command " #number " out of place");
#include "game/script/format/voraScriptCommands.inc"
#undef VORA_COMMAND
#undef VORA_COMMAND_PASS

// The position is the script number that chain commands store, so inserting or reordering names
// would redirect existing scripts. "item" is number 29, and the last name, "debug6", is 110.
const char* const kScriptNames[kVoraScriptNameMax] = {
    "sample",   "pakon",    "pekon",    "moguyan",  "moguboss", "korimosa", "marian",   "vonda",    "chiyo",
    "jill",     "rudivoz",  "kino",     "hoshi",    "daho",     "masyu",    "s_dori",   "karameru", "stony",
    "mokus",    "saga",     "j_dori",   "hiyopi",   "gk_boss",  "sarao",    "penta1_1", "penta1_2", "penta2",
    "penta3",   "kurere",   "item",     "gk01",     "gk02",     "gk03",     "gk04",     "gk05",     "gk06",
    "gk07",     "gk08",     "gk09",     "gk10",     "gk11",     "gk12",     "gk13",     "gk14",     "gk15",
    "gk16",     "gk17",     "gk18",     "gk19",     "gk20",     "gk21",     "gk22",     "gk23",     "gk24",
    "gk25",     "gk26",     "gk27",     "gk28",     "gk29",     "gk30",     "gk31",     "gk32",     "gk33",
    "gk34",     "gk35",     "gk36",     "gk37",     "gk38",     "gk39",     "gk40",     "gk41",     "gk42",
    "gk43",     "gk44",     "gk45",     "gk46",     "gk47",     "gk48",     "gk49",     "gk50",     "new",
    "load",     "chiwawa",  "amesyo",   "ga_boss",  "varir",    "doroz",    "katorea",  "daisy",    "ziz",
    "load2",    "stone",    "wood",     "btlget",   "btlpost",  "newspapr", "moguvice", "lan_boss", "lan_bos2",
    "rudivoz2", "rudivoz3", "rudivoz4", "rudivoz5", "debug",    "debug2",   "debug3",   "debug4",   "debug5",
    "hint",     "statue",   "debug6",
};

}  // namespace

// The item pickup: look, ask the belongings and the ground for room, then pick up, or refuse.
const voraScriptCommand voraItemScript[kVoraItemScriptRecords] = {
    {kVoraCmdBreak, {}},
    {kVoraCmdIdleMotion, {}},
    {kVoraCmdPan, {0, 11}},
    {kVoraCmdPanWait, {}},
    {kVoraCmdMotion, {0, 21}},
    {kVoraCmdWait, {21}},
    {kVoraCmdTarget, {0, 0, 0, 0, 18, 76}},
    {kVoraCmdAtouch, {11}},
    {kVoraCmdMotionWait, {}},
    {kVoraCmdItemInCheck, {}},
    {kVoraCmdIf, {3, 1, -1}},
    {kVoraCmdFieldItemDel, {}},
    {kVoraCmdItemPutCheck, {}},
    {kVoraCmdIf, {3, 1, -1}},
    {kVoraCmdItemGetDialog, {1}},
    {kVoraCmdDialog1Wait, {}},
    {kVoraCmdScale, {3, 0, 14}},
    {kVoraCmdScaleWait, {3}},
    {kVoraCmdItemDel, {}},
    {kVoraCmdIdleMotion, {}},
    {kVoraCmdWait, {30}},
    {kVoraCmdExit, {}},
    {kVoraCmdEndIf, {}},
    {kVoraCmdItemGetDialog, {1}},
    {kVoraCmdDialog1Wait, {}},
    {kVoraCmdPan, {0, 17}},
    {kVoraCmdMotion, {0, 21}},
    {kVoraCmdWait, {21}},
    {kVoraCmdAtouch, {6}},
    {kVoraCmdAtouch, {17}},
    {kVoraCmdIdleMotion, {}},
    {kVoraCmdItemGetDialog, {2}},
    {kVoraCmdDialog1Wait, {}},
    {kVoraCmdExit, {}},
    {kVoraCmdEndIf, {}},
    {kVoraCmdItemGetDialog, {0}},
    {kVoraCmdDialog1Wait, {}},
    {kVoraCmdMotion, {0, 18}},
    {kVoraCmdWait, {9}},
    {kVoraCmdScale, {3, 0, 12}},
    {kVoraCmdScaleWait, {3}},
    {kVoraCmdMotionWait, {}},
    {kVoraCmdItemIn, {11}},
    {kVoraCmdFieldItemDel, {}},
    {kVoraCmdInvisible, {11}},
    {kVoraCmdItemDel, {}},
    {kVoraCmdIdleMotion, {}},
    {kVoraCmdExit, {}},
};

// Built from the tag list in its order, so a position here is the number that voraFindTag returns.
const char* const voraTagNames[kVoraTagMax] = {
#define VORA_TAG_NAME(name) #name,
    VORA_TAG_LIST(VORA_TAG_NAME)
#undef VORA_TAG_NAME
};

// The word is given by its length and needs no terminator. Comparing lengths first keeps a mere
// prefix from matching and keeps memcmp inside the name. Upper and lower case differ.
int32_t voraFindTag(const char* word, size_t length) {
  for (int32_t i = 0; i < kVoraTagMax; i++)
    if (std::strlen(voraTagNames[i]) == length && std::memcmp(voraTagNames[i], word, length) == 0) return i;
  return -1;
}

// Returns nullptr for a number out of range and also for a number in range that has no command, so
// callers must expect both.
const char* voraCommandName(int32_t command) {
  if (command < 0 || command >= kVoraCommandMax) return nullptr;
  return kCommandNames[command];
}

int32_t voraCommandByName(const char* name) {
  if (name == nullptr || name[0] == '\0') return -1;
  for (int32_t i = 0; i < kVoraCommandMax; i++) {
    const char* n = kCommandNames[i];
    if (n == nullptr) continue;
    // Skipping three characters passes over the "scp" that the table puts before each name, so
    // "scpWait" and "Wait" find the same command.
    if (std::strcmp(n, name) == 0 || std::strcmp(n + 3, name) == 0) return i;
  }
  return -1;
}

const char* voraScriptName(int32_t script) {
  if (script < 0 || script >= kVoraScriptNameMax) return nullptr;
  return kScriptNames[script];
}

// Returns 0 with the path in `out`, or -1 for an unknown script or a buffer that is too small.
// Script 29 gives a path ending in "script/item.scb".
int32_t voraScriptPath(int32_t script, char* out, size_t outSize) {
  if (outSize == 0) return -1;
  out[0] = '\0';
  const char* name = voraScriptName(script);
  if (name == nullptr) return -1;
  const int n = std::snprintf(out, outSize, "disc0:/PSP_GAME/USRDIR/data/script/%s.scb", name);
  if (n < 0 || size_t(n) >= outSize) {
    // A cut-off path is emptied, so a caller that overlooks the result does not go on to open a
    // wrong file name.
    out[0] = '\0';
    return -1;
  }
  return 0;
}

// Gives the index of the argument that holds a text number, or -1 for a command without one. A
// further command that takes a text must be added here, or voraScriptCheck will not test its
// number.
int32_t voraTextArgument(int32_t command) {
  switch (command) {
    case kVoraCmdTalk:
    case kVoraCmdSelectStr:  // the items
      return 0;
    default: return -1;
  }
}

// Puts the word together byte by byte, lowest first, so neither the alignment of the offset nor
// the machine's byte order matters. The bytes 2c 01 00 00 give 300. The offset is not checked; the
// caller must know that four bytes are there.
int32_t voraReadWord(const void* file, uint32_t offset) {
  const uint8_t* p = static_cast<const uint8_t*>(file) + offset;
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

int32_t voraScriptCheck(const void* file, uint32_t size, char* why, size_t whySize) {
  // Every message takes exactly two numbers, in the order they are passed. With a whySize of 0
  // nothing is written, so a caller may do without the reason.
  auto refuse = [&](const char* fmt, int32_t a, int32_t b) {
    if (whySize > 0) std::snprintf(why, whySize, fmt, a, b);
    return 0;
  };
  if (whySize > 0) why[0] = '\0';
  // The loop below compares no offset with the size, so its reads rest on this minimum together
  // with the limit on the record count.
  if (file == nullptr || size < kVoraDataOffset)
    return refuse("the file has %d bytes, fewer than the %d of a script", int32_t(file ? size : 0),
                  int32_t(kVoraDataOffset));
  const int32_t count = voraReadWord(file, 0);
  if (count < 0 || count > kVoraRecordMax) return refuse("record count %d outside 0-%d", count, kVoraRecordMax);
  for (int32_t r = 0; r < count; r++) {
    // A record is 40 bytes, the command word followed by nine arguments. Record 2 starts 80 bytes
    // into the table and its argument 0 lies at 84.
    const uint32_t at = kVoraRecordOffset + uint32_t(r) * 40;
    const int32_t command = voraReadWord(file, at);
    // The upper limits in this message and the two below are written out as text, so changing a
    // constant means changing its message too.
    if (command < 0 || command >= kVoraCommandMax) return refuse("record %d: command %d outside 0-307", r, command);
    const int32_t textArg = voraTextArgument(command);
    if (textArg >= 0) {
      const int32_t text = voraReadWord(file, at + 4 + 4 * uint32_t(textArg));
      if (text < 0 || text >= kVoraTextMax) return refuse("record %d: text %d outside 0-99", r, text);
    }
    // The script number to chain to is argument 0, right behind the command word, and must have an
    // entry in the name table.
    if (command == kVoraCmdChain) {
      const int32_t script = voraReadWord(file, at + 4);
      if (script < 0 || script >= kVoraScriptNameMax)
        return refuse("record %d: chain to script %d outside 0-110", r, script);
    }
  }
  return 1;
}
