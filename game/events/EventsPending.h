// Stand-ins of the mini events until their modules are built: the hooks of their modules in the
// host's table, and the services the game state, the field and the script call. Whoever
// builds a function deletes it here and in EventsPending.cpp and declares it in its module's own header.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

// The hooks of the mini-event modules of the host's table that are not built yet: each does nothing.
