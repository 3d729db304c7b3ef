#include "game/field/qujTitleState.h"

QujTitleState qujTitleState;
