// quj_coop_save: writes a player's save for the co-op runs. The program starts up as quj does, enters
// the field as a new game does, takes the player's name and nickname from --name TEXT (the bytes as
// given, Shift JIS) and belongings from --item ID COUNT, then saves the game through the savedata dialog the way
// the main menu's save does. The rest of the options are the program's (--headless, --save, --frames,
// --trace ...); the run ends at its frame limit.
#include <cstdlib>
#include <string>

#include "RunMain.h"
#include "game/field/qujField.h"
#include "game/field/qujSave.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoTask.h"
#include "gxo/kmMain.h"
#include "platform/PlatformLog.h"

namespace {

std::string name;
int item = -1, count = 0;

int SaveAppMain(SceSize, void*) {
  kmAppStartUp();
  qujChangeField(KM_MODE_FIELD, 92, 13, 13, -1, -1, -1, -1, 0.0f, 0);
  GxoSetMode(KM_MODE_FIELD);
  for (int frame = 1;; frame++) {
    kmFrameLoopOnce();
    if (frame == 10) {
      kmwemSetPlayerName(name.c_str());
      kmwemSetPlayerNickName(name.c_str());  // what the name card, and so the partners, show
      if (item >= 0) kmwemAddPlayerItem(item, count);
      PlatformTrace("coop save holds %d of item %d\n", item >= 0 ? int(kmwemCountPlayerItem(item)) : 0, item);
      qujSaveRequest(0, 0);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  return e2e_run::RunMain(argc, argv, SaveAppMain,
                          {{"--name", 1, [](char** v) { name = v[0]; }}, {"--item", 2, [](char** v) {
                                                                            item = std::atoi(v[0]);
                                                                            count = std::atoi(v[1]);
                                                                          }}});
}
