// What the event script reaches of the field, the windows, the residents and the framework: one table
// of functions, filled with the modules' own functions. Tests hand the interpreter a table of fakes
// (voraSetWorld) to drive it frame by frame without a field.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

struct VoraWorld {
  // The pad record of the input task: the buttons pressed this frame and those held, per port 0-3.
  uint32_t (*padPressed)(int32_t port);
  uint32_t (*padHeld)(int32_t port);
  void (*playSe)(int32_t n);
  int32_t (*random)();

  // The message window and name plate: state 0 none, 1 opening, 2 open, 3 closing; the printer's end
  // and the next-page mark.
  int32_t (*msgWinStat)();
  int32_t (*msgEnd)();
  int32_t (*msgWinBlinkMark)();
  void (*openMsgWin)(const char* text);
  void (*setMsgWinText)(const char* text);
  void (*closeMsgWin)();
  int32_t (*namePlateStat)();
  void (*openNamePlate)(const char* text);
  void (*setNamePlateText)(const char* text);
  void (*closeNamePlate)();
  // The choice windows: yes/no, three rows, a list of rows separated by "<n>"; and text drawn at a
  // screen position this frame.
  void (*openSelect2)();
  void (*setSelect2Cursor)(int32_t row);
  int32_t (*getSelect2Cursor)();
  void (*closeSelect2)();
  void (*openSelect3)();
  int32_t (*getSelect3Cursor)();
  void (*closeSelect3)();
  void (*openChoiceWin)(const char* text);
  int32_t (*getChoiceCursor)();
  void (*closeChoiceWin)();
  void (*printText)(int32_t x, int32_t y, const char* text);

  // The camera: its type, placement, rebuild, eye and the look-at and eye offsets of a model.
  int32_t (*cameraGetType)();
  void (*cameraSetType)(int32_t type);
  void (*cameraSetTypeTarget)(int32_t type, int32_t slot);
  void (*cameraSetPos)(const K5WVector* eye);
  void (*cameraSetPosTarget)(const K5WVector* eye, const K5WVector* target);
  int32_t (*cameraUpdate)();
  void (*cameraGetPos)(K5WVector* out);
  void (*cameraGetTargetOffset)(int32_t model, K5WVector* out);
  void (*cameraGetEyeOffset)(int32_t model, K5WVector* out);

  // Character slots (the player's body is one of them).
  int32_t (*playerCharaSlot)();
  void (*charaGetPos)(int32_t slot, K5WVector* out);
  void (*charaSetPos)(int32_t slot, const K5WVector* pos);
  void (*charaGetRot)(int32_t slot, K5WVector* out);
  void (*charaSetRot)(int32_t slot, const K5WVector* rot);
  void (*charaGetScale)(int32_t slot, K5WVector* out);
  void (*charaSetScale)(int32_t slot, const K5WVector* scale);
  void (*charaScaleTo)(int32_t slot, const K5WVector* scale);
  void (*charaMoveTo)(int32_t slot, const K5WVector* pos);
  uint8_t (*charaIsMoving)(int32_t slot);
  uint8_t (*charaIsTurning)(int32_t slot);
  float (*charaTurnToPoint)(int32_t slot, const K5WVector* point);
  int32_t (*charaGetModelId)(int32_t slot);
  void (*charaPlayMotion)(int32_t slot, int32_t motion, uint8_t loop);
  uint8_t (*charaIsMotionPlaying)(int32_t slot);
  int32_t (*charaGetMotion)(int32_t slot);
  void (*charaPlayIdleMotion)(int32_t slot, uint8_t loop);
  void (*charaPlayTalkMotion)(int32_t slot, uint8_t loop);
  void (*charaPlayExtraMotion)(int32_t slot, uint8_t loop);
  void (*charaSetMotionLoop)(int32_t slot, uint8_t loop);
  void (*charaSetTalkAnim)(int32_t slot, uint8_t on);
  uint8_t (*charaGetTalkAnim)(int32_t slot);
  void (*charaSetVisible)(int32_t slot, uint8_t visible);
  void (*charaSetNodeVisible)(int32_t slot, int32_t node, uint8_t on);
  void (*charaGetBoneMidPos)(int32_t slot, int32_t a, int32_t b, K5WVector* out);
  // The player's own operations.
  void (*playerPlayMotion)(int32_t motion, uint8_t loop);
  uint8_t (*playerIsMotionPlaying)();
  void (*playerGetHoldPos)(K5WVector* out);
  void (*playerSetPartsVisible)(uint8_t visible);
  void (*playerGetGridPos)(int32_t* out);
  int32_t (*playerFindPutCell)(int32_t* x, int32_t* z);

  // Map objects.
  int32_t (*objectGetModelId)(int32_t id);
  void (*objectGetPos)(int32_t id, K5WVector* out);
  void (*objectSetPos)(int32_t id, const K5WVector* pos);
  void (*objectGetRot)(int32_t id, K5WVector* out);
  void (*objectSetRot)(int32_t id, const K5WVector* rot);
  void (*objectGetScale)(int32_t id, K5WVector* out);
  void (*objectSetScale)(int32_t id, const K5WVector* scale);
  void (*objectSetVisible)(int32_t id, uint8_t visible);
  uint8_t (*objectIsVisible)(int32_t id);
  void (*objectSetNodeVisible)(int32_t id, int32_t node, uint8_t on);
  void (*objectSetAlpha)(int32_t id, float alpha);
  int32_t (*objectFindAtCell)(int32_t x, int32_t z);
  int32_t (*objectFindSignboardAtCell)(int32_t x, int32_t z);

  // Item objects.
  int32_t (*itemObjectCreate)(int32_t model);
  void (*itemObjectDeleteOrder)(int32_t slot);
  int32_t (*itemObjectGetModelId)(int32_t slot);
  uint8_t (*itemObjectIsUsed)(int32_t slot);
  uint8_t (*itemObjectIsVisible)(int32_t slot);
  // 1 while a mini event claims the item object (its hidden flag): no interaction takes it.
  uint8_t (*itemObjectIsHidden)(int32_t slot);
  void (*itemObjectGetPos)(int32_t slot, K5WVector* out);
  void (*itemObjectSetPos)(int32_t slot, const K5WVector* pos);
  void (*itemObjectGetRot)(int32_t slot, K5WVector* out);
  void (*itemObjectSetRot)(int32_t slot, const K5WVector* rot);
  void (*itemObjectGetScale)(int32_t slot, K5WVector* out);
  void (*itemObjectSetScale)(int32_t slot, const K5WVector* scale);
  void (*itemObjectSetVisibleFlag)(int32_t slot, uint8_t visible);
  void (*itemObjectSetGravityFlag)(int32_t slot, uint8_t on);
  int32_t (*itemObjectFindAtCell)(int32_t x, int32_t z);
  // Field items: the record of an item object moved to a cell (0), or none there (-1); a new record
  // for an item object.
  int32_t (*fieldItemMove)(int32_t itemObject, int32_t x, int32_t z);
  void (*fieldItemAdd)(int32_t itemObject, int32_t map, int32_t x, int32_t z, int32_t model);
  void (*fieldCellClear)(int32_t map, int32_t x, int32_t z);
  // The grid cell an item object was laid on (by the residents' layout or as a field item): 1 and the
  // cell, 0 when neither laid it.
  int32_t (*itemObjectCell)(int32_t itemObject, int32_t* x, int32_t* z);

  // Screen effects and lights.
  void (*wipeStart)(const float colour[4], int32_t close, float cx, float cy, float frames);
  void (*wipeExShow)(const float colour[4], float side);
  void (*clearWipeEx)();
  void (*fadeStart)(const float from[4], const float to[4], float frames);
  void (*lightApplyPreset)(float frames);
  void (*lightSetColour)(int32_t light, const float colour[4], float frames);
  void (*effectPlay)(int32_t effect, const K5WVector* pos);

  // The residents of the map (their index in the map's list; -1 none).
  int32_t (*npcFindKind)(int32_t kind);
  // The nearest resident, monument or item object in front of the player (one of them, -1 the others).
  void (*npcFindNearest)(int32_t* npc, int32_t* object, int32_t* itemObject);
  int32_t (*npcGetScript)(int32_t npc);
  int32_t (*npcGetCharaSlot)(int32_t npc);
  int32_t (*npcCount)();
  void (*npcStopForTalk)(int32_t npc);
  void (*npcRunToPlayer)(int32_t npc);
  int32_t (*npcGetState)(int32_t npc);
  void (*npcDelItemObject)(int32_t itemObject);
};

// The table the interpreter uses: the game's unless a test handed another (nullptr restores it).
const VoraWorld& voraWorld();
void voraSetWorld(const VoraWorld* world);
// The game's own table (a test copies it and replaces what it fakes).
const VoraWorld& voraGameWorld();
