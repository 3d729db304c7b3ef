// The guardian angel: a flying character the player calls out and sends back (square), that follows
// the player, flies over nearby items and shows where a buried one lies (the player digs it up under
// it), protects the player from ghosts and grows in level with the soul energy it is fed and earns.
// Its HP drains once a real-time minute while it is out and comes back while it rests; a ring of up to
// five stars shows it. When it departs for good a new kind arrives, drawn by weight. The module also
// places the day's hidden item of the map and the balls of golden statues whose hint is known.
// The lasting values live in the island event record (bixSaveData.h); the record below lasts one map
// visit.
#pragma once

#include <cstdint>

#include "game/field/qujChara.h"
#include "k5w/K5WMath.h"

constexpr int32_t kBixAngelKindCount = 48;
constexpr int32_t kBixAngelLevelMax = 50;
constexpr int32_t kBixAngelStarCount = 5;
constexpr int32_t kBixAngelBallMax = 4;

enum BixAngelState : int32_t {
  BIX_ANGEL_NONE = -1,  // not on this map (maps 3 and 5)
  BIX_ANGEL_REST = 0,
  BIX_ANGEL_APPEAR = 1,
  BIX_ANGEL_OUT = 2,
  BIX_ANGEL_LEAVE = 3,
  BIX_ANGEL_REFUSED = 4,
  BIX_ANGEL_FIGHT_APPROACH = 10,
  BIX_ANGEL_FIGHT = 11,
  BIX_ANGEL_DIG = 15,
  BIX_ANGEL_DUG = 16,
  BIX_ANGEL_STAND_BY = 20,
  BIX_ANGEL_MESSAGE = 21,
  BIX_ANGEL_DEPART = 30,
  BIX_ANGEL_NEW = 31,
  BIX_ANGEL_SCARED = 40,
};

struct bixGuardAngel {
  int32_t model;  // model id of the current kind
  qujCharaID slot;
  int32_t state;  // BixAngelState
  bool called;    // the player has it out; it comes out again after a map change or a dialog
  float phase;    // radians: hovering, circling and the stars
  int32_t counter;
  int32_t minuteStamp;  // minute x 60 + second of the real-time clock at the last HP step
  K5WVector target;
  float scale;
  int32_t stars[kBixAngelStarCount];  // 3D sprites, -1 none
  qujCharaID ghostSlot;
  bool shown, hidden, starsOn;
  int32_t starTexture;
  int32_t hiddenIndex;       // which hidden item of the day lies on this map, -1 none
  int32_t hiddenItemObject;  // its item object, -1 none
  int32_t balls[kBixAngelBallMax];
  int32_t ballCount;
  bool loaded;         // the character is registered
  int32_t targetItem;  // item object it flies to, -1 none
};

// Host hooks.
void bixStartUpGuardAngel();
void bixInitGuardAngel();
void bixGuardAngelProc();
void bixExitGuardAngel();

// 1 when the angel comes out or is already out (the player task's square, the main menu).
int32_t kmbixCallGuardAngel();
// Sends the angel back when it is out: 1; else 0 and nothing happens.
int32_t kmbixReturnGuardAngel();
int32_t kmbixIsGuardAngelOut();
// True when HP x 100 / max HP is above 9; when false it also forgets the call.
int32_t kmbixGuardAngelHasHP();
// Gives the angel the soul energy of the item (a soul orb).
void kmbixFeedGuardAngel(int32_t item);
// Adds energy, raises the level and shows what happened; the amount given, or 0 at level 50.
int32_t kmbixGuardAngelAddEnergy(int32_t amount);
// The ghosts: the protection draw (1 when the angel protects), the fight, the scare.
int32_t kmbixGuardAngelTryProtect(qujCharaID ghost);
void kmbixGuardAngelFightObake(qujCharaID ghost);
void kmbixGuardAngelObakeScare();
// The HP a ghost scare takes from the player today (by the health fortune).
int32_t kmbixGuardAngelObakeDamage();
// Statue balls: makes statue n's ball on this map findable (1 when one was); the hints of the last
// eight balls once every statue stands.
int32_t kmbixGuardAngelReadyStatue(int32_t statue);
void kmbixGuardAngelCheckAllStatues();
// The angel departs for good and a new one arrives (a script's command).
void kmbixGuardAngelDepart();
int32_t kmbixGetGuardAngelPreValue();
// The name of fortune kind 0-5, "えらー" for any other.
const char* kmbixGetFortuneName(int32_t kind);
// The character slot and the registered flag, which the mode change keeps or clears.
int32_t kmbixGetGuardAngelSlot();
int32_t kmbixIsGuardAngelLoaded();
void kmbixClearGuardAngelLoaded();
void kmbixClearGuardAngelSlot();
// The first angel of a new game.
void kmbixResetGuardAngel();
void kmbixSetGuardAngelHide();
// The index of the first field item of the model, -1 none.
int32_t kmbixFindFieldItemByModel(int32_t model);

// Tables and tuning (tests): the energy needed for level 1-50, the maximum HP of a level, the kind
// table's weight and model, the tuning values as used (a divisor of 0 or less from the ini file keeps
// its built-in value).
int32_t bixGuardAngelLevelEnergy(int32_t level);
int32_t bixGuardAngelLevelMaxHP(int32_t level);
int32_t bixGuardAngelKindWeight(int32_t kind);
int32_t bixGuardAngelKindModel(int32_t kind);
int32_t bixGuardAngelDecHP();
int32_t bixGuardAngelWinRatio();
const bixGuardAngel* bixGetGuardAngel();
