// What the field world calls in the window toolkit above it: the player's sequences show the dialog,
// the message window and the choice window; the title shows its yes/no dialogs and its held notice.
// The field includes none of the window headers; the program hands it this table before anything runs
// (kmSetFieldImport, from game/kmGame.cpp), as it hands the game state its table.
#pragma once

#include <cstdint>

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
};

// Hands the field the table of the windows (kept, not copied).
void kmSetFieldImport(const KmFieldImport* table);
// The table; a program that has handed none ends with a message.
const KmFieldImport& kmFieldImport();
