#include "game/field/qujPad.h"

QUJPADSTATE qujPadState;
