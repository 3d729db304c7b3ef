// The diary window: a month calendar (a 7 x 6 grid of days with today's cell, a mark on every day
// whose newspaper was read, a cursor) and, for the day picked, a diary page (month and day, weekday,
// the moon's age and the day's diary text in pages of four lines), from which the paper of a read day
// opens again. The main menu opens it and waits until it has closed.
#pragma once

#include <cstdint>

// The window's states.
enum hobiDiaryState : int32_t {
  HOBI_DIARY_CLOSED = 0,
  HOBI_DIARY_CALENDAR = 1,
  HOBI_DIARY_TO_PAGE = 2,
  HOBI_DIARY_PAGE = 3,
  HOBI_DIARY_TO_NEWSPAPER = 4,
  HOBI_DIARY_NEWSPAPER = 5,
  HOBI_DIARY_NEWSPAPER_CLOSING = 6,
  HOBI_DIARY_TO_CALENDAR = 99,
};

constexpr int32_t kHobiDiaryPages = 32;
constexpr int32_t kHobiDiaryPageBytes = 256;

// Window module hooks (the application-mode program's window task).
void hobiDiaryLoad();
void hobiDiaryInit();
void hobiDiaryTerm();
void hobiDiaryUpdate();

// Opens the calendar of the game clock's month with the cursor on today; 1. Does nothing while open.
int32_t kmhobiOpenDiary();
// The window's state (0 closed).
int32_t kmhobiGetDiaryStat();

// Cuts a diary text into pages of four lines of 28 bytes ("<n>" ends a line; the break ending a
// page's fourth line is dropped); returns the page count, at least 1.
int32_t hobiDiaryLayoutText(const char* text, char (*pages)[kHobiDiaryPageBytes]);

// The window as it stands (tests): the shown date, the cursor, the pages, the calendar's sprites.
struct hobiDiaryView {
  int32_t year, month, day, week;
  int32_t firstWeek, days;
  int32_t column, row;
  int32_t pageCount, page;
  int32_t arrowShown;
};
hobiDiaryView hobiDiaryGetView();
const char* hobiDiaryGetPage(int32_t page);
// Cell i (0-41): its sprite; newspaper mark of day d (1-31): its sprite; the cursor's and the moon's.
int32_t hobiDiaryGetCellSprite(int32_t i);
int32_t hobiDiaryGetMarkSprite(int32_t day);
int32_t hobiDiaryGetCursorSprite();
int32_t hobiDiaryGetMoonSprite();
