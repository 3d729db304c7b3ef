// The online task does nothing in the application-mode program: the online service lives in netquj.
#include "game/kmGame.h"

namespace {
void Nothing() {}
}  // namespace

const KmOnlineTask kmOnlineTask = {Nothing, Nothing, Nothing};
