// Temporary real-time clock record (see GxoPendingState.h).
#include "gxo/GxoPendingState.h"

GxoSystemTime GxoSystemTimeData = {2005, 1, 1, 0, 0, 0, 6, 0};
