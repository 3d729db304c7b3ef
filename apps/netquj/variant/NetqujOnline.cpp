// The browser-mode program runs the online task.
#include "game/kmGame.h"
#include "game/online/voraBrowser.h"

const KmOnlineTask kmOnlineTask = {voraInitBrowser, voraUpdateBrowser, voraTermBrowser};
