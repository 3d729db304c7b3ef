// What the game state calls in the modules above it: the field world, the profile window, the event
// script and residents, the mini events. The game state includes none of their headers; the program
// hands it this table before anything runs (kmSetStateImport, from game/kmGame.cpp), as it hands the
// framework the game's table.
#pragma once

#include <cstdint>

// The script work record as the game state sees it: the resident being talked to, the fortune fields
// in their order and the three work variables that the fortune commands write. The script module owns
// the record (one static instance, voraScript).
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

struct KmStateImport {
  // The field world.
  // Starts the player's collapse once (the HP operations call it whenever HP is left at 0).
  void (*playerSetDead)();
  // Plays the level-up effect (called once after one or more level-ups).
  void (*playerStartLevelUp)();
  // 1 for a real map of the 104-entry map table, 0 for a placeholder or an id outside 0-103.
  int32_t (*isValidMap)(int32_t map);
  // The world position x, y, z of the player's character.
  void (*playerGetWorldPos)(float* pos);
  // The player of the next field starts at this world position instead of a start cell.
  void (*playerSetStartWorldPos)(float x, float z);
  // Requests a field change: next mode, map, start cell, outfit (-1 keeps a value), arrival rotation
  // in degrees (-1 keeps it) and the glasses flag.
  void (*changeField)(int32_t mode, int32_t map, int32_t x, int32_t z, int32_t head, int32_t upper, int32_t lower,
                      int32_t glasses, float rotation, uint8_t glassesFlag);
  // Model id of the 3D object of a character slot, -1 when the slot has no object.
  int32_t (*charaGetModelId)(int32_t slot);

  // The new-game profile window: the birthday typed (each value -1 while any of its digits is empty)
  // and the blood type chosen (0-3, or 4 for the choice without a blood type).
  void (*getBirthdayInput)(int32_t* year, int32_t* month, int32_t* day);
  int32_t (*getBloodInput)();

  // The event script and the residents.
  voraScriptWork* scriptWork;
  // Argument n (0-8) of the record at command index pc of the running script.
  int32_t (*getScriptArg)(int32_t pc, int32_t n);
  // The daily resident layout (runs once per calendar date) and its save record.
  void (*initNPCDayStart)();
  void* (*getNPCInitData)();
  int32_t (*getNPCInitDataSize)();
  // A random blood type: 0 (A) 40 %, 1 (B) 20 %, 2 (O) 30 %, 3 (AB) 10 %.
  int32_t (*randomBloodType)();
  // Debug log of the game data code (the log, like the framework's).
  void (*debugPrintf)(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

  // The mini events: the first guardian angel of a new island, the fortune grass texts of the day.
  void (*resetGuardAngel)();
  void (*uranaisouDayStart)();

  // The crossword window: reloads the crossword of the week into its working record (the day change).
  void (*reloadCrossData)();
};

// Hands the game state the table of the modules above it (kept, not copied).
void kmSetStateImport(const KmStateImport* table);
// The table; a program that has handed none ends with a message.
const KmStateImport& kmStateImport();
