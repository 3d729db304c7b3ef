// The psychology test windows, one window module: the analysis menu and the trait menus of the main
// menu's analysis page, a trait's result page (a title, a text and 0-3 marks), the analysis result
// page, the picture choice window of the tests' picture questions and the answer explanation page.
#pragma once

#include <cstdint>

// The window task's hooks.
void hobiPsyTestLoad();
void hobiPsyTestInit();
void hobiPsyTestTerm();
void hobiPsyTestUpdate();

// ---- Menus
// The analysis menu (eight rows; the farewell message row is disabled until its event flag is set).
int32_t kmhobiOpenPsyMenu();
void kmhobiClosePsyMenu();
void kmhobiSetPsyMenuCursor(int32_t row);
int32_t kmhobiGetPsyMenuCursor();
int32_t kmhobiGetPsyMenuOpen();
// The five traits of diagnosis 0-3.
void kmhobiOpenPsyTraitMenu(int32_t diagnosis);
void kmhobiClosePsyTraitMenu();
void kmhobiSetPsyTraitMenuCursor(int32_t row);
int32_t kmhobiGetPsyTraitMenuCursor();
int32_t kmhobiGetPsyTraitMenuOpen();
// The trait's name (index diagnosis x 5 + row), a full-width space outside 0-19.
const char* kmhobiGetPsyTraitName(int32_t trait);
// The test menu ("心理テスト", "やめる"), which nothing opens.
void kmhobiOpenPsyTestMenu();
void kmhobiClosePsyTestMenu();
int32_t kmhobiGetPsyTestMenuCursor();
int32_t kmhobiGetPsyTestMenuOpen();

// ---- Text pages: 0 closed, 1 open, 2 opening or closing.
// A trait's result: titled "あなたの" and the name, with `degree` marks (at most 3).
void kmhobiOpenPsyResult(const char* name, const char* text, int32_t degree);
int32_t kmhobiClosePsyResult();
int32_t kmhobiGetPsyResultStat();
void kmhobiOpenPsyKensaResult(const char* title, const char* text);
int32_t kmhobiClosePsyKensaResult();
int32_t kmhobiGetPsyKensaResultStat();
// The explanation of an answer.
void kmhobiOpenPsyAnswer(const char* title, const char* text);
int32_t kmhobiClosePsyAnswer();
int32_t kmhobiGetPsyAnswerStat();

// ---- Picture choice: two or three rows ("<n>" between their texts), each with picture 0-67.
void kmhobiOpenPsyPicture(const char* text, int32_t pictureA, int32_t pictureB, int32_t pictureC);
void kmhobiClosePsyPicture();
int32_t kmhobiGetPsyPictureCursor();
// The window's state: opened (shown on the next frame), shown, closing until its sprites are free.
enum hobiPsyPictureState : int32_t {
  HOBI_PSY_PICTURE_CLOSED = 0,
  HOBI_PSY_PICTURE_OPENED = 1,
  HOBI_PSY_PICTURE_SHOWN = 2,
  HOBI_PSY_PICTURE_CLOSING = 3,
};
int32_t kmhobiGetPsyPictureState();

// A picture's place: its sheet 0-2 (pic1-pic3) and its 48 x 48 cell's top-left texel.
struct hobiPsyPictureCell {
  int32_t sheet;
  float u, v;
};
hobiPsyPictureCell hobiPsyPictureCellOf(int32_t picture);

// What the windows hold (tests).
struct hobiPsyView {
  const char* resultTitle;
  int32_t resultMarks;
  int32_t markSprite[3];
  const char* kensaTitle;
  float answerTitleX;
  int32_t pictureRows, pictureCursor;
  int32_t pictureFrameTop;  // the frame's top-left sprite
  int32_t pictureBar;       // the bar's left piece
  int32_t menuSlot;
};
hobiPsyView hobiPsyGetView();
