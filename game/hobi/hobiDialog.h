// The message dialog: the game's one modal notice box, up to seven centred lines with one button
// picture (kind 0, closed with cross), a yes/no pair (kind 1, closed with circle) or no button (kind 2,
// closed with cross). Callers open it and poll its state every frame until it reads 0 again; an open
// request while it is not 0 is ignored. With hold 1 only a close call ends it.
#pragma once

#include <cstdint>

enum hobiDialogStat : int32_t {
  HOBI_DIALOG_NONE = 0,
  HOBI_DIALOG_OPENING = 1,
  HOBI_DIALOG_OPEN = 2,
  HOBI_DIALOG_CLOSING = 3,
  HOBI_DIALOG_CLOSED = 4,
};

// The dialog's kinds (an open request's kind is clamped to them).
enum hobiDialogKind : int32_t {
  HOBI_DIALOG_BUTTON = 0,     // one button picture, closed with cross
  HOBI_DIALOG_YES_NO = 1,     // yes and no, closed with circle
  HOBI_DIALOG_NO_BUTTON = 2,  // no button, closed with cross
};

void hobiOpenDialog(const char* text, int32_t kind, int32_t hold);
int32_t kmhobiCloseDialog();
int32_t hobiCloseDialogQuiet();
int32_t hobiGetDialogStat();
// The yes/no cursor: 0 yes, 1 no.
int32_t kmhobiGetDialog2Select();
void kmhobiSetDialog2Select(int32_t yes);

void kmhobiOpenDialog1(const char* text);
void kmhobiOpenDialog1Hold(const char* text);
void kmhobiOpenDialog2(const char* text);
void kmhobiOpenDialog2Hold(const char* text);
void kmhobiOpenDialog3(const char* text);
void kmhobiOpenDialog3Hold(const char* text);
void kmhobiOpenDialogKind(const char* text, int32_t kind);
int32_t kmhobiCloseDialog1();
int32_t kmhobiCloseDialog2();
int32_t kmhobiCloseDialog3();
int32_t kmhobiGetDialog1Stat();
int32_t kmhobiGetDialog2Stat();
int32_t kmhobiGetDialog3Stat();

// Layout as laid out by the last open (tests and screenshots): the frame box, line count, line x and
// first line y, button y.
struct hobiDialogLayout {
  float w, h, x, y;
  int32_t lines;
  float lineX[7];
  float lineY;
  float buttonY;
  const char* line[7];
};
void hobiGetDialogLayout(hobiDialogLayout* out);

// Window task hooks.
void hobiDialogInit();
void hobiDialogUpdate();
