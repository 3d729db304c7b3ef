// The online task does nothing in the application-mode program: the online service lives in netquj.
#include "game/online/OnlinePending.h"

void voraInitBrowser() {}
void voraUpdateBrowser() {}
void voraTermBrowser() {}
