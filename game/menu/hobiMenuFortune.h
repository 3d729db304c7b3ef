// The main menu's fortune page (占い): today's five fortune panels paged with left and right, the
// nickname fortunes as icons over two pages, and the fortune grass summary; each from the page's list.
#pragma once

#include <cstdint>

void hobiMenuFortuneOpen();
// HOBI_PAGE_STAY while the page runs, HOBI_PAGE_BACK when cross leaves its list.
int32_t hobiMenuFortuneUpdate();
// Closes the list and whatever panel the page still holds open (the menu closed from outside).
void hobiMenuFortuneClose();
// Clears the page's own state (the menu opening fresh or closing): step, entry, panel, icon cursor.
void hobiMenuFortuneReset();

// What the page holds (tests): its step, the entry chosen, the panel shown and the icon page.
struct hobiMenuFortuneView {
  int32_t step, entry, panel, iconPage;
  int32_t list;  // the list's menu window, -1 while closed
};
hobiMenuFortuneView hobiMenuFortuneGetView();
