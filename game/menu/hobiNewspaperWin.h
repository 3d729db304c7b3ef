// The newspaper window: the island's daily paper of one date, a masthead line (paper name, date,
// weekday, issue number = day of the year) and the day's article read from the month's file
// "data/newsppr/jan.bin" ... "dec.bin" (a chain of text chunks, chunk d - 1 = day d). The script opens
// it for today; the diary reopens it for any day whose paper was read.
#pragma once

#include <cstdint>

// The window's states.
enum hobiNewsState : int32_t {
  HOBI_NEWS_CLOSED = 0,
  HOBI_NEWS_OPENING = 1,
  HOBI_NEWS_OPEN = 2,
  HOBI_NEWS_CLOSING = 3,
  HOBI_NEWS_RELEASING = 4,
  HOBI_NEWS_RELEASED = 5,
};

constexpr int32_t kHobiNewsArticleSize = 700;  // at most 699 bytes of an article are kept

// Window module hooks (the application-mode program's window task; no start-up hook).
void hobiNewspaperInit();
void hobiNewspaperTerm();
void hobiNewspaperUpdate();

// Opens the paper of a date given as a game time's integers (year, month, day, hour, minute, second,
// weekday); ignored unless the window is closed.
void kmhobiOpenNewspaper(const int32_t* gameTime);
// Requests the closing while the window opens or is open; 1 in any case.
int32_t kmhobiCloseNewspaper();
// 0 closed, 1 open, -1 opening, closing or a close requested.
int32_t kmhobiGetNewsStat();
// Reads the article of the shown day from month file 0-11 into the window (an empty article, and a
// log line, when the file cannot be read or holds no such day).
void hobiLoadNewsText(int32_t month);

// The issue number of a date: its day of the year, 1 January = 1.
int32_t hobiGetNewsIssue(int32_t year, int32_t month, int32_t day);
// The month file's path of month index 0-11.
const char* hobiGetNewsPath(int32_t month);

// The window as it stands (tests): state, issue number and article.
int32_t hobiNewspaperGetState();
int32_t hobiNewspaperGetIssue();
const char* hobiNewspaperGetArticle();
