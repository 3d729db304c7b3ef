// Empty hooks until their modules are built (see EventsPending.h).
#include "game/events/EventsPending.h"

// mini-event modules set-up
void bixStartUp() {}
// co-op partners' name labels, every frame
void qujLanAvatarProject() {}
// network configuration dialog update, every frame
void kmbixLanNetconfUpdate() {}
// KM_TASK_MISC
void bixInitMiscProc() {}
void bixMiscProc() {}
void bixExitMiscProc() {}
// KM_TASK_EVENT
void wemEventInit() {}
void wemEventExec() {}
void wemEventExit() {}
