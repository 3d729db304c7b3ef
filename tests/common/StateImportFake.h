// The modules above the game state, as the game-state tests see them: a table the game state calls
// through that answers as those modules' contracts say, with inputs a test sets, and counts what the
// game state asked of them. A test program that links it has it installed before its tests run.
#pragma once

#include <cstdint>

#include "game/script/format/voraScriptCommand.h"
#include "game/state/kmStateImport.h"

// The script work record that the game state reads and writes in the tests.
extern voraScriptWork voraScript;

struct StateImportFake {
  // Inputs: the profile window's birthday and blood type, the loaded script's command records, the
  // model id of every character slot.
  int32_t birthdayInput[3] = {-1, -1, -1};
  int32_t bloodInput = 4;
  const voraScriptCommand* commands = nullptr;
  int32_t commandCount = 0;
  int32_t slotModel = -1;
  // What the game state asked: the player's collapse and level-up effect, field changes, new guardian
  // angels, days of fortune grass, daily resident layouts that ran.
  int32_t deaths = 0;
  int32_t levelUps = 0;
  int32_t fieldChanges = 0;
  int32_t lastFieldMap = -1;
  int32_t guardAngels = 0;
  int32_t grassDays = 0;
  int32_t layouts = 0;
  int32_t crossReloads = 0;
};

// The fake's inputs and counts (one for the test program).
StateImportFake& StateFake();
// Back to the inputs and counts above.
void ResetStateFake();
// The command records that voraGetScriptCommand reads.
void voraSetScriptCommands(const voraScriptCommand* records, int32_t count);
