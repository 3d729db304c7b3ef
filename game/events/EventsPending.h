// Mini event and co-op hooks that the framework's start-up, frame loop and task tables call, until the mini events and co-op play builds them.
// Whoever builds a function deletes it here and in the .cpp beside this file and declares it in its
// module's own header.
#pragma once

#include <cstdint>

void bixStartUp();
void qujLanAvatarProject();
void kmbixLanNetconfUpdate();
// KM_TASK_MISC
void bixInitMiscProc();
void bixMiscProc();
void bixExitMiscProc();
// KM_TASK_EVENT
void wemEventInit();
void wemEventExec();
void wemEventExit();
