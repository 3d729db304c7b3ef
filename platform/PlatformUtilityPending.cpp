#include "platform/PlatformUtilityPending.h"

// No dialog runs yet, so there is nothing to shut down.
int sceUtilityOskShutdownStart() { return 0; }
int sceUtilityMsgDialogShutdownStart() { return 0; }
int sceUtilityNetconfShutdownStart() { return 0; }
