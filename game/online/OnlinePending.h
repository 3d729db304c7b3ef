// Online hooks that the framework's start-up, frame loop and task tables call, until the online task builds them.
// Whoever builds a function deletes it here and in the .cpp beside this file and declares it in its
// module's own header.
#pragma once

#include <cstdint>

// KM_TASK_ONLINE
void voraInitBrowser();
void voraUpdateBrowser();
void voraTermBrowser();
