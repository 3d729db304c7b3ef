// Pending: the system dialogs' shutdown services, which the power callback calls on suspend. The
// dialog services replace these stand-ins (and this file) when they land.
#pragma once

int sceUtilityOskShutdownStart();
int sceUtilityMsgDialogShutdownStart();
int sceUtilityNetconfShutdownStart();
