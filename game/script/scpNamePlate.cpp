// The name plate commands: the speaking resident's name shown above the message window, and closed.
#include <cstdio>

#include "game/hobi/hobiMsgWin.h"
#include "game/script/scpCommands.h"
#include "game/script/voraNPC.h"
#include "game/script/voraScript.h"
#include "game/script/voraTag.h"
#include "game/script/voraWorld.h"

// Argument 0: 7 the second resident of the interaction, 8 the third, otherwise the interaction's own.
int32_t scpNamePlateOpen(int32_t pc) {
  const int32_t who = voraArg(pc, 0);
  const int32_t npc = who == 7 ? voraScript.iNPC2ID : who == 8 ? voraScript.iNPC3ID : voraScript.iNPCID;
  char name[64];
  std::snprintf(name, sizeof name, "%s", voraNPCGetName(npc));
  voraExpandTextTags(name, sizeof name);
  const VoraWorld& w = voraWorld();
  if (w.namePlateStat() != HOBI_PLATE_CLOSED)
    w.setNamePlateText(name);
  else
    w.openNamePlate(name);
  return pc + 1;
}

int32_t scpNamePlateClose(int32_t pc) {
  const VoraWorld& w = voraWorld();
  if (w.namePlateStat() != HOBI_PLATE_CLOSED) w.closeNamePlate();
  return pc + 1;
}
