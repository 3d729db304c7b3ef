// The least each window and menu stand-in does until its module is built (see HobiPending.h).
#include "game/menu/HobiPending.h"

#include <cstring>

const char* kmwemGetSendMessage() { return nullptr; }
