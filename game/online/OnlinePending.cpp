// Stand-ins until their modules are built (see OnlinePending.h).
#include "game/online/OnlinePending.h"

#include "browser/host/api/PspBrowser.h"
#include "game/online/voraBrowser.h"

void voraAddBrowserFonts() {}

void voraAddBrowserProcs(char*) {}

void voraDownloadFrame() {
  pspBrowserSetState(PSPBROWSER_EXEC_DOWNLOADING, nullptr);
  voraBrowserState = VORA_BROWSER_STATE_BROWSE;
}

void voraSaveAfterProcFrame() { voraBrowserState = VORA_BROWSER_STATE_BROWSE; }

namespace {
int32_t gKeypadValue = 0;
}  // namespace

void hobiBrowserKeypadOpen(int32_t, int32_t value, float, float) { gKeypadValue = value; }
int32_t hobiBrowserKeypadResult() { return HOBI_BROWSER_KEYPAD_CANCEL; }
int32_t hobiBrowserKeypadValue() { return gKeypadValue; }
void hobiBrowserKeypadClose() {}
