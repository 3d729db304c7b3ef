// Empty hooks until their modules are built (see OnlinePending.h).
#include "game/online/OnlinePending.h"

// KM_TASK_ONLINE
void voraInitBrowser() {}
void voraUpdateBrowser() {}
void voraTermBrowser() {}
