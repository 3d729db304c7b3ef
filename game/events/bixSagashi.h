// Treasure search: a resident's script gives the player a search target (1-25); the target's item
// lies hidden on one cell of one map. Standing on that cell sparkles; circle there opens the found
// dialog, after which the item drops onto the cell to be picked up like any item. The script then
// ends the search, which makes the target the player's new rank (0-25), and shows the rank plaque.
// Only the rank, the target and event flag 12 (the item was picked up) persist; the hidden item is
// prepared again at every entry of the target's map.
#pragma once

#include <cstdint>

constexpr int32_t kBixSagashiTargets = 25;
constexpr int32_t kBixSagashiFirstSubID = 172;  // the search item of target t has sub id 171 + t
constexpr int32_t kBixSagashiFoundFlag = 12;    // event flag: the search item was picked up

enum BixSagashiState : int32_t {
  BIX_SAGASHI_IDLE = 0,      // no search on this map, or found
  BIX_SAGASHI_PREPARED = 1,  // the hidden item exists
  BIX_SAGASHI_WATCHING = 2,  // watching the target cell
  BIX_SAGASHI_DIALOG = 3,    // the found dialog is open
  BIX_SAGASHI_DONE = 4,      // the item lies on the field
};

struct bixSagashiModule {
  int32_t state;   // BixSagashiState
  int32_t target;  // 1-25 while a search is prepared
  int32_t x, z;    // the target cell
  int32_t item;    // item object, -1 none
  int32_t sparkled;
};

// Host hooks.
void bixSagashiStartUp();
void bixInitSagashi();
void bixSagashiProc();
void bixExitSagashi();

// The script's start-search command (after it stored the target): prepares the search as a field
// entry does. The end-search command: the target becomes the rank.
void kmbixStartSagashi();
void kmbixEndSagashi();
// 1 when a search item is prepared on this map and the item id is the current target's item.
int32_t IsSagashiItem(int32_t item);
// The sub id of the next search item: 172 + rank.
int32_t kmbixGetSagashiItemSubID();
// The rank name of an index 0-24; "エラー" outside them.
const char* kmbixGetSagashiRankName(int32_t index);
// The hiding place of a target 1-25 (map, cell); 0 for other targets.
int32_t bixGetSagashiPlace(int32_t target, int32_t* map, int32_t* x, int32_t* z);
const bixSagashiModule* bixGetSagashi();
