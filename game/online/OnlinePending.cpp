// Stand-ins until their modules are built (see OnlinePending.h).
#include "game/online/OnlinePending.h"

void voraAddBrowserFonts() {}

namespace {
int32_t gKeypadValue = 0;
}  // namespace

void hobiBrowserKeypadOpen(int32_t, int32_t value, float, float) { gKeypadValue = value; }
int32_t hobiBrowserKeypadResult() { return HOBI_BROWSER_KEYPAD_CANCEL; }
int32_t hobiBrowserKeypadValue() { return gKeypadValue; }
void hobiBrowserKeypadClose() {}
