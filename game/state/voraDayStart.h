// The day start: every new calendar day it clears the day's flags and fortune texts, computes the
// fortune of the day (base fortune of the six kinds and the lucky colour), the rankings of the day,
// the number of the day and the crossword of the week, and lets the residents be laid out.
#pragma once

void kmvoraInitDayStart();
// The fortune of the day alone (called only by the day start).
void kmMakeDayFortune();
