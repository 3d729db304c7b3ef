// What the resident manager's two halves (and its tests) share: the master tables, the item tuning,
// the random map of a class, the presence of a kind today and today's skeleton maps.
#pragma once

#include <cstdint>

#include "game/script/voraNPC.h"

// The main placement table and the field object table (each ends with a zero row), the crossword trio.
const voraNPCInitData* voraNPCMainTable();
const voraNPCInitData* voraNPCFieldObjectTable();
const voraNPCInitData* voraNPCCrossTrio();
// 1 when a kind is placed at today's weekday and the game clock's hour (the debug switch allows all).
int32_t voraNPCKindAllowed(int32_t kind);

// The item tables by fortune level 0-4 (the ini file's item_haifu keys).
struct voraNPCTuning {
  int32_t fruitCount[5];
  int32_t expShare[5][3];    // percent of exp_num: yellow, blue, pink
  int32_t acornShare[5][3];  // percent of acorn_num: acorn, chief acorn, director acorn
  int32_t mushroomCount[5][3];
};
voraNPCTuning& voraNPCGetTuning();
// A random map 0-79 that passes the class test: a bounded number of draws, then the maps in order from
// a random start; -1 when no map passes.
int32_t voraNPCRandomMap(int32_t (*hasClass)(int32_t map));
// Today's three skeleton maps taken again from the layout (after a restart or a load).
void voraNPCRebuildSkulMaps();
