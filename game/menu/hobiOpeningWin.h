// The opening-screens module: five small windows stepped by one window module, in this order each
// frame: the two-choice quiz window, the colour therapy chart and its result, the date window and
// today's ranking window. Each window loads and releases its own textures.
#pragma once

#include <cstdint>

// The window task's hooks.
void hobiOpeningWinLoad();
void hobiOpeningWinInit();
void hobiOpeningWinTerm();
void hobiOpeningWinUpdate();

// ---- Two-choice quiz: a question (one "<n>" and colour tags allowed) over two answers joined by "<n>",
// with a highlight bar moved by up and down. Circle and cross are the script's to read.
void kmhobiOpenQuiz2Win(const char* question, const char* answers);
void kmhobiCloseQuiz2Win();
// 0 first answer, 1 second; kept after the close until the next open.
int32_t kmhobiGetQuiz2Select();

// ---- Colour therapy: the chart of two colours 0-11 (rows 0 and 1) under a question, and the result
// panel with a title and a text.
void kmhobiOpenColorTherapy(const char* question, int32_t colour1, int32_t colour2);
void kmhobiCloseColorTherapy();
int32_t kmhobiGetColorTherapySelect();
void kmhobiOpenColorTherapyResult(const char* title, const char* text);
void kmhobiCloseColorTherapyResult();
// 0 closed, 1 shown (or closed with the request still set), 2 opening or closing.
int32_t kmhobiGetColorTherapyResultStat();
// The colour names of the chart (a full-width space outside 0-11).
const char* hobiColorTherapyName(int32_t colour);

// ---- The date window: form 0 is text only (the loading screen's date), form 1 stands on the opening
// picture. The close of form 0 takes effect at once (1); form 1 hides at once and releases its
// sprites once they are free (0).
enum hobiDateForm : int32_t { HOBI_DATE_TEXT_ONLY = 0, HOBI_DATE_PICTURE = 1 };
// The picture form and today's ranking share their pictures: one opens only while the other is closed.
void kmhobiOpenDateWin(int32_t form);
int32_t kmhobiCloseDateWin();
// ---- Today's ranking over the opening picture; the caller computes the day's ranking first.
void kmhobiOpenTodayRanking();
void kmhobiCloseTodayRanking();

// The states of the quiz, the chart, the date and the ranking window: opened (shown on the next frame),
// shown, and (the chart) closing until its sprites are free.
enum hobiOpeningWinState : int32_t {
  HOBI_OPENING_CLOSED = 0,
  HOBI_OPENING_OPENED = 1,
  HOBI_OPENING_SHOWN = 2,
  HOBI_OPENING_CLOSING = 3,
};

// What the windows hold (tests).
struct hobiOpeningView {
  int32_t quizState, quizSelect, quizTwoLines;
  const char* quizLine1;
  const char* quizLine2;
  float quizWidth1, quizWidth2, quizAnswerFrameW;
  int32_t chartState, chartSelect, chartTwoLines;
  const char* chartLine1;
  const char* chartLine2;
  float chartWidth1, chartWidth2;
  int32_t chartBar;     // the bar's left piece
  int32_t resultState;  // hobiFTDPanelState
  float resultTitleX;
  int32_t dateState, dateForm;
  const char* dateText;
  const char* daysText;
  int32_t rankState;
  const char* rankPlayer;
  const char* rankTop;
  float rankPlayerX;
};
hobiOpeningView hobiOpeningGetView();
