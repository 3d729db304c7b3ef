// The main menu's chart page (あなたのカルテ: the psychology diagnoses and analyses and the send
// message) and guardian angel page (守護天使: feeding it soul orbs, its status, sending it back).
#pragma once

#include <cstdint>

void hobiMenuChartOpen();
int32_t hobiMenuChartUpdate();
void hobiMenuChartClose();

// The angel page is entered only once the angel has come out.
void hobiMenuAngelOpen();
int32_t hobiMenuAngelUpdate();
void hobiMenuAngelClose();

// Both pages' own state cleared (a fresh opening or the menu's closing).
void hobiMenuChartReset();

// What the pages hold (tests): their steps, the chart row and diagnosis entry, the angel entry and
// the angel list (-1 while closed).
struct hobiMenuChartView {
  int32_t chartStep, row, sub;
  int32_t angelStep, angelEntry, angelList;
};
hobiMenuChartView hobiMenuChartGetView();
