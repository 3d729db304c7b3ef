// The resident manager (the NPC task, KM_TASK_NPC): once per calendar day it lays out where the island's
// residents, skeletons, puzzle pieces, bottles and collectable items are today and keeps that layout in
// the save block "voranpc" (352 records of 20 bytes); at every map entry it creates the characters, map
// objects and item objects of the current map from it; every frame it moves the wandering residents.
// The script interpreter finds its speakers here and stops them for a talk.
#pragma once

#include <cstddef>
#include <cstdint>

enum {
  VORA_NPC_RECORDS = 352,
  VORA_NPC_MAP_MAX = 16,  // characters registered on one map
  VORA_NPC_ITEM_MAX = 64,
  VORA_NPC_OBJECT_MAX = 32,
  VORA_NPC_NO_MAP = 255,   // a removed record
  VORA_NPC_NO_CELL = 255,  // cell (255, 255): a free cell is chosen at map entry
  VORA_NPC_FREE_CELL_TRIES = 50,
  VORA_NPC_SCRIPT_COUNT = 111,
};

// A placement record (the save block's and the master tables' layout).
struct voraNPCInitData {
  int16_t chrID;   // character kind; 0 ends a table (in the save block: the end of the list)
  uint8_t motion;  // rest motion played at registration; a puzzle piece's number
  uint8_t flag;    // copied into the map list, read by nobody else
  uint8_t loop;    // 1: the rest motion loops from its start; 0: once from a random frame
  uint8_t wander;  // 1: the resident wanders
  uint8_t chosen;  // 1: a random cell has already been chosen (crossword guide)
  uint8_t map;     // 255: removed
  uint8_t x, y;    // 255, 255: a free cell is chosen at map entry
  uint8_t pad0[2];
  float heading;     // radians
  uint8_t script;    // script number
  uint8_t resident;  // resident number (the name)
  uint8_t pad1[2];
};
static_assert(sizeof(voraNPCInitData) == 20 && offsetof(voraNPCInitData, heading) == 12 &&
                  offsetof(voraNPCInitData, script) == 16,
              "a placement record is 20 bytes");

// What a wandering resident does (a map character's iState).
enum voraNPCState : int32_t {
  VORA_NPC_CHOOSE_WALK = 0,  // picks a cell and starts walking
  VORA_NPC_WALKING = 1,
  VORA_NPC_STOP = 2,           // stops and stands
  VORA_NPC_STANDING = 3,       // stands (stopped for a talk, or resting)
  VORA_NPC_HELD = 4,           // does nothing
  VORA_NPC_RUN_TO_PLAYER = 5,  // starts running to the player
  VORA_NPC_RUNNING = 6,
  VORA_NPC_FOLLOW = 7,  // starts after the resident before it in the list
  VORA_NPC_FOLLOWING = 8,
};

// A character of the current map.
struct voraNPCMapChr {
  int32_t chr;  // character slot
  int32_t chrID;
  uint8_t flag;
  uint8_t wander;
  int32_t script;
  int32_t iState;  // voraNPCState
  int32_t counter;
  int32_t resident;
};

// The control record.
struct voraNPCControl {
  int32_t iMapChrCnt;
  int32_t iChrCnt;
  voraNPCMapChr chr[VORA_NPC_MAP_MAX];
  int32_t weekday;  // 0 Sunday - 6 Saturday
  int32_t week;     // day count / 7
  int32_t acorn_num;
  int32_t exp_num;
  int32_t iItem[VORA_NPC_ITEM_MAX];     // item objects created on this map, -1 unlinked
  int32_t iItemRec[VORA_NPC_ITEM_MAX];  // the save-block record behind each
  uint8_t iItemX[VORA_NPC_ITEM_MAX];    // the cell each lies on
  uint8_t iItemY[VORA_NPC_ITEM_MAX];
  int32_t iItemCnt;
  int32_t object[VORA_NPC_OBJECT_MAX];  // map objects created on this map
  int32_t objectModel[VORA_NPC_OBJECT_MAX];
  int32_t objectCnt;
  int32_t skulMap[3];     // today's three skeleton maps
  int32_t texAnim;        // the texture animation of kind 314 entered on this map, -1 none
  int32_t texAnimChr;     // the character slot it is shown on
  int32_t costume[2][3];  // the costume figures' character slots by sex (0, 1) and part (head, upper, lower)
};
extern voraNPCControl voraNPC;

// Start-up: the ini keys of the item tables.
void kmvoraInitNPCHaifu();
// The daily rule: runs when the stored last-layout date is not today's.
void kmvoraInitNPCDayStart();
// KM_TASK_NPC.
void voraInitNPC();
void voraUpdateNPC();
void voraTermNPC();

// The save block "voranpc": the 352 records, 7040 bytes.
void* voraGetNPCInitData();
int32_t voraGetNPCInitDataSize();
voraNPCInitData* voraNPCGetRecord(int32_t i);
// 1 when a record's kind, map, cell and script number are in range (a record of a loaded save file
// that is not is never used).
int32_t voraNPCIsValidRecord(const voraNPCInitData* r);
// 1 when a record is used on `map` at map entry: its map, and the kind allowed at today's weekday and
// the game clock's hour (maps 3 and 5 take every kind; the debug switch allows all).
int32_t voraNPCIsPresent(const voraNPCInitData* r, int32_t map);

// Lookups of the current map's characters by index (-1 or 0 past the list).
int32_t voraNPCFindKind(int32_t kind);
int32_t voraNPCGetChr(int32_t npc);
int32_t voraNPCGetCharaSlot(int32_t npc);
int32_t voraNPCGetScript(int32_t npc);
const char* voraNPCGetName(int32_t npc);
int32_t voraNPCGetCount();
int32_t voraNPCGetState(int32_t npc);
void voraNPCSetState(int32_t npc, int32_t state);
int32_t voraNPCIsResting(int32_t npc);
void voraNPCStopForTalk(int32_t npc);
void voraNPCRunToPlayer(int32_t npc);
// The nearest resident, map object (1559, 1666, 1667) or item object in front of the player: one of
// them, -1 in the other two.
void voraNPCFindNearest(int32_t* npc, int32_t* object, int32_t* itemObject);

// Item objects of the layout.
int32_t voraNPCItemPut(int32_t kind, int32_t x, int32_t y, int32_t record);
void kmvoraNPCDelItemObject(int32_t itemObject);
// The cell an item object of the layout was put on at map entry: 1 and the cell, 0 for an item object
// the layout did not put (or one already removed).
int32_t kmvoraNPCGetItemCell(int32_t itemObject, int32_t* x, int32_t* y);
// A free cell of the current map for a record of `kind`, entered in the grid; 0 after 50 failed tries.
int32_t voraNPCFindFreeCell(int32_t map, int32_t kind, int32_t* x, int32_t* y);

// Puzzle pieces: the hidden pieces into free records (piece 0 placed at once); all pieces removed.
void voraNPCPlacePieces();
void voraNPCClearPieces();

// Today's n-th skeleton map (0-2), 0 when there is none.
int32_t kmvoraGetSkulMap(int32_t n);
// Crossword monuments: node 2 shown or hidden by the crossword flags.
void kmvoraRefreshCrossObjects();
// Shows frame 0-2 of kind 314's texture animation on its figure (nothing when it has none on this map).
void voraNPCSetTexAnimFrame(int32_t frame);
// The extra map object of a model (-1 none).
int32_t kmvoraNPCGetExtraObject(int32_t model);
// The player's costume figures, built hidden where a resident of kind 257 stands: the head, upper and
// lower of each sex's costume (models 574, 514, 544 and 575, 515, 545). Variant 0 shows the three of the player's sex
// (0, else 1) and loops motion 44 on them; variant 1 plays motion 45 once. Nothing happens without figures.
void voraNPCModelChange(int32_t variant);
// A costume figure's character slot (sex 0-1, part 0-2), -1 none.
int32_t voraNPCGetCostume(int32_t sex, int32_t part);
