// What the field world calls in the layers above it: the player's sequences show the dialog, the
// message window and the choice window; the title shows its yes/no dialogs and its held notice; the
// field task, the player and the mode change call the mini events and co-op play. The field includes
// none of their headers; the program hands it this table before anything runs (kmSetFieldImport, from
// game/kmGame.cpp), as it hands the game state its table.
#pragma once

#include <cstdint>

struct K5WVector;

struct KmFieldImport {
  // The one-button dialog: opens with a text (ignored while one is up); its state, 0 once closed.
  void (*openDialog1)(const char* text);
  int32_t (*getDialog1Stat)();
  // The message window: opens with a text; closes.
  int32_t (*openMsgWin)(const char* text);
  int32_t (*closeMsgWin)();
  // The choice window at a position with its rows ("<n>" between rows); closes; its cursor row.
  void (*openChoiceWinAt)(const char* text, float x, float y);
  void (*closeChoiceWin)();
  void (*setChoiceCursor)(int32_t row);
  int32_t (*getChoiceCursor)();
  // The held yes/no dialog; 1 puts its cursor on yes, 0 on no; the answer (0 yes, 1 no); closes.
  void (*openDialog2Hold)(const char* text);
  void (*setDialog2Select)(int32_t yes);
  int32_t (*getDialog2Select)();
  int32_t (*closeDialog2)();
  // The held one-button notice; closes.
  void (*openDialog1Hold)(const char* text);
  int32_t (*closeDialog1)();

  // The mini events: their set-up at each field entry (after the grid's map objects exist, before the
  // warp doors); a winter footprint and a running step's dust or splash; a field effect at a position;
  // the guardian angel out, called, sent back; its character slot (-1 none) and its keep flag across a
  // mode change.
  void (*eventsFieldEnter)();
  void (*putFootprint)(const K5WVector* position, float size);
  void (*playFootstepEffect)(const K5WVector* position);
  void (*playEffect)(int32_t effect, const K5WVector* position);
  int32_t (*isGuardAngelOut)();
  int32_t (*callGuardAngel)();
  int32_t (*returnGuardAngel)();
  int32_t (*getGuardAngelCharaSlot)();
  void (*clearGuardAngelCharaSlot)();
  int32_t (*getGuardAngelKeep)();
  void (*clearGuardAngelKeep)();
  // Co-op play: the player passed a warp door to another map.
  void (*callBackThroughDoor)(int32_t map, int32_t x, int32_t z);
};

// Hands the field the table of the windows (kept, not copied).
void kmSetFieldImport(const KmFieldImport* table);
// The table; a program that has handed none ends with a message.
const KmFieldImport& kmFieldImport();
