// Window toolkit and menu hooks that the framework's start-up, frame loop and task tables call, until the 2D user interface builds them.
// Whoever builds a function deletes it here and in the .cpp beside this file and declares it in its
// module's own header.
#pragma once

#include <cstdint>

void hobi2DLoad();
void hobiCrosswordStartUp();
void hobiMainMenuStartUp();
// KM_TASK_STRING
void hobiStringInit();
void hobiStringUpdate();
void hobiStringTerm();
// KM_TASK_WINDOW
void hobi2DInit();
void hobi2DUpdate();
void hobi2DTerm();
// KM_TASK_FIELDINFO
void hobiFieldInfoInit();
void hobiFieldInfoUpdate();
void hobiFieldInfoTerm();
// KM_TASK_MAINMENU
void hobiMainMenuInit();
void hobiMainMenuUpdate();
void hobiMainMenuTerm();
