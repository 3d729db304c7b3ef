// The player's item actions: eating a fruit or a mushroom, putting an item down on a free cell in
// front of the player, the message after wearing, taking off or placing an item, and changing the
// outfit parts. Each is started by an operation and advanced once a frame by the player task; while one
// runs it holds KM_STATUS_EVENT.
#pragma once

#include <cstdint>

#include "game/field/qujModelInfo.h"

// Eating: the item grows in the hand, is eaten for 60 frames, shrinks, and the HP change is told.
enum qujEatStep : int32_t {
  QUJ_EAT_START = 0,
  QUJ_EAT_GROWING = 1,
  QUJ_EAT_EATING = 2,
  QUJ_EAT_SHRINKING = 3,
  QUJ_EAT_TELL = 4,
  QUJ_EAT_TOLD = 5,  // until the dialog is closed
  QUJ_EAT_END = 6,
};

// Putting an item down: turn to the free cell, the item grows in the hand and moves onto the cell.
enum qujPutStep : int32_t {
  QUJ_PUT_TURN = 0,
  QUJ_PUT_TURNING = 1,
  QUJ_PUT_TAKE = 2,
  QUJ_PUT_GROWING = 3,
  QUJ_PUT_THROW = 4,
  QUJ_PUT_THROWING = 5,
  QUJ_PUT_MOVING = 6,  // 10 frames from the hand to the cell
  QUJ_PUT_END = 7,
};

// The message after wearing, placing (from QUJ_EQUIP_MSG_PUT_ON) or taking off (from
// QUJ_EQUIP_MSG_TAKE_OFF) an item, each after 10 frames.
enum qujEquipMsgStep : int32_t {
  QUJ_EQUIP_MSG_PUT_ON = 0,
  QUJ_EQUIP_MSG_SHOWN = 1,  // until the dialog is closed
  QUJ_EQUIP_MSG_END = 2,
  QUJ_EQUIP_MSG_TAKE_OFF = 10,
};

// The outfit change: the parts hidden for a frame, then changed once they can be released.
enum qujOutfitStep : int32_t {
  QUJ_OUTFIT_DONE = 0,
  QUJ_OUTFIT_HIDE = 1,
  QUJ_OUTFIT_CHANGE = 2,
};

struct QujPlayerItemState {
  // eating
  uint8_t eating;
  int32_t eatState;     // qujEatStep
  int32_t eatenObject;  // item object, -1 none
  qujModelID eatenModel;
  int32_t eatCounter;
  float eatScale[4];
  // putting
  uint8_t putting;
  int32_t putState;   // qujPutStep
  int32_t putObject;  // item object, -1 none
  int32_t putCell[2];
  int32_t putCounter;
  float putScale[4];
  // item message
  uint8_t equipMsg;
  qujModelID equipMsgItem;
  int32_t equipMsgState;  // qujEquipMsgStep
  int32_t equipMsgCounter;
  int32_t fortuneBefore;
  // outfit change: -1 no change; glasses -2 takes them off
  int32_t outfitState;  // qujOutfitStep
  int32_t request[4];   // head, upper, lower, glasses
};
const QujPlayerItemState* qujPlayerGetItemState();

// Program start and task init.
void qujPlayerResetItemActions();
void qujPlayerInitItemActions();

void qujPlayerStartEat(qujModelID model);
uint8_t qujPlayerIsEating();
// HP change of eating the model: fruit and mushrooms by their ini rates, 0 for anything else.
int32_t qujPlayerCalcEatHP(qujModelID model);
// 1 when the put started, 0 when no cell is free or a put runs.
int32_t qujPlayerStartPut(qujModelID model);
// A free cell around the player by the facing (mode 0) or by the side of the cell centre (mode 1):
// 1 with the cell, 0 with (-1, -1). An item object `self` lying on a cell does not block it.
int32_t qujPlayerFindPutCellEx(int32_t* outX, int32_t* outZ, int32_t mode, int32_t self = -1);
int32_t qujPlayerFindPutCell(int32_t* outX, int32_t* outZ);
int32_t qujPlayerFindPutCellBySide(int32_t* outX, int32_t* outZ);
void qujPlayerStartEquipMsg(qujModelID model);
void qujPlayerStartRemoveMsg(qujModelID model);
uint8_t qujPlayerIsEquipMsg();
// 1 while the item message runs (the player task then holds KM_STATUS_EVENT).
int32_t qujPlayerIsEventPending();
void qujPlayerSetFortuneBefore(qujModelID model);
void qujPlayerClearFortuneBefore();
void qujPlayerChangeHead(int32_t n);
void qujPlayerChangeUpper(int32_t n);
void qujPlayerChangeLower(int32_t n);
void qujPlayerChangeMegane(int32_t n);
void qujPlayerRequestOutfit(int32_t head, int32_t upper, int32_t lower, int32_t glasses);
int32_t qujPlayerIsOutfitDone();
// The parts registered again from the outfit numbers (the player task, when an outfit number changed).
void qujPlayerReloadParts();

// 1 when the player's motion m has ended, or never started because the figure has no such motion (a
// sequence waiting for it then goes on instead of holding the player for ever).
uint8_t qujPlayerMotionEnded(int32_t m);

// Per-frame steps (the player task calls them in its order).
void qujPlayerUpdateEquipMsg();
void qujPlayerUpdateEat();
void qujPlayerUpdatePut();
void qujPlayerUpdateOutfit();
