// The butterfly maxims window: a numbered maxim ("蝶々の格言") on a fortune panel. Nothing in the game
// opens it; the trivia module clears and steps it.
#pragma once

#include <cstdint>

// Opens the panel with the text (at most 299 bytes kept) and its number (shown + 1) unless it is open.
void kmhobiOpenMaxim(const char* text, int32_t number);
// Asks the window to close while it opens or is shown; returns 1.
int32_t kmhobiCloseMaxim();
// 0 closed, 1 shown (or closed with the request still set), 2 opening or closing.
int32_t kmhobiGetMaximStat();

// Called by the trivia module.
void hobiMaximClear();
void hobiMaximUpdate();
