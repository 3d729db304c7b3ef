// Stand-ins until their modules are built (see OnlinePending.h).
#include "game/online/OnlinePending.h"

void voraAddBrowserFonts() {}
