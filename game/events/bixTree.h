// Growing trees: eight maps hold one tree each beside a plate. The tree grows through five stages as
// the player feeds it soul orbs; at stage 5 it bears an item, which the player shakes down onto a free
// cell next to the tree. A fruit left for 25 hours of game time is lost and the tree starts again.
// The lasting values (unlocked, energy, time stamp) live in the island event record.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

constexpr int32_t kBixTreeCount = 8;
constexpr int32_t kBixTreeStageMax = 5;
constexpr int32_t kBixTreeOutcomes = 5;
constexpr int32_t kBixTreePlateModel = 1471;
constexpr int32_t kBixTreeFruitHours = 25;

enum BixTreeState : int32_t {
  BIX_TREE_NONE = 0,
  BIX_TREE_IDLE = 1,
  BIX_TREE_CHOICE = 2,
  BIX_TREE_MESSAGE = 3,
  BIX_TREE_ITEM_WINDOW = 4,
  BIX_TREE_THROW = 5,
  BIX_TREE_ABSORB = 6,
  BIX_TREE_GROW = 8,
  BIX_TREE_HARVEST = 10,
  BIX_TREE_SHAKE = 11,
  BIX_TREE_FALL = 12,
  BIX_TREE_LANDED = 13,
};

struct bixTree {
  int32_t state;                              // BixTreeState
  int32_t stageObject[kBixTreeStageMax + 1];  // map objects of stages 0-5, -1 none
  int32_t fruit[kBixTreeOutcomes];            // item objects; only the drawn outcome's exists
  int32_t plate;
  int32_t tree;  // 0-7
  int32_t energy;
  int32_t stage;
  int32_t animStage;  // the stage whose object grows
  int32_t outcome;
  float timer;
  K5WVector fruitPos, dropPos;
  int32_t item;        // the fed item id
  int32_t itemObject;  // its thrown item object
  K5WVector savedScale;
  int32_t value;  // the fed item's energy
};

// Host hooks.
void bixStartUpTree();
void bixFieldEnterTree();
void bixTreeProc();
void bixExitTree();

// Adds energy, recomputes the stage and stores the energy; 1 when the stage changed.
int32_t bixTreeAddEnergy(int32_t amount);
// Draws the outcome by today's overall fortune, creates its fruit hidden above the tree and stamps the
// time.
void bixTreeBearFruit();

// The stage of an energy (1-5; a locked tree is stage 0), the energy a stage needs, a stage's model.
int32_t bixTreeStageOf(int32_t energy);
int32_t bixTreeStageEnergy(int32_t stage);
int32_t bixTreeStageModel(int32_t tree, int32_t stage);
// The fruit item model of an outcome on a tree; the tree of a map, -1 none.
int32_t bixTreeFruitModel(int32_t outcome, int32_t tree);
int32_t bixTreeOfMap(int32_t map);
// The time stamp of a game time: whole hours since 2000-01-01 00:00, so that a year's end and the
// months' lengths count as they are.
int32_t bixTreeTimeStamp(int32_t year, int32_t month, int32_t day, int32_t hour);
const bixTree* bixGetTree();
