// quj_coop_save: writes a player's save for the co-op runs, or counts an item in one. The program starts
// up as quj does, enters the field as a new game does, takes the player's name and nickname from --name
// TEXT (the bytes as given, Shift JIS), belongings from --item ID COUNT and sex, blood type and star sign
// from --profile SEX BLOOD SIGN, then saves the game through the savedata dialog the way the main
// menu's save does. The rest of the options are the program's (--headless, --save, --frames, --trace
// ...); the run ends at its frame limit.
//
// quj_coop_save --count ITEM --save DIR reads the game's save file in DIR the way a load applies its
// belongings and prints "holds N of item ITEM"; nothing else runs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RunMain.h"
#include "game/field/qujField.h"
#include "game/field/qujSave.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoTask.h"
#include "gxo/kmMain.h"
#include "platform/PlatformLog.h"

namespace {

std::string name;
int item = -1, count = 0;
int profile[3] = {-1, -1, -1};  // sex, blood type, star sign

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
      if (profile[0] >= 0) {
        kmwemSetPlayerSex(profile[0]);
        kmwemSetPlayerBlood(profile[1]);
        kmwemSetPlayerHoroscope(profile[2]);
        // the island's fruit follows blood type and sex, as a new game with this profile sets it
        kmvoraSetIslandFruit(2 * profile[1] + profile[0]);
        kmvoraSetFruitFlag(2 * profile[1] + profile[0]);
      }
      PlatformTrace("coop save holds %d of item %d\n", item >= 0 ? int(kmwemCountPlayerItem(item)) : 0, item);
      qujSaveRequest(0, 0);
    }
  }
}

void TakeName(char** v) { name = v[0]; }
void TakeItem(char** v) {
  item = std::atoi(v[0]);
  count = std::atoi(v[1]);
}
void TakeProfile(char** v) {
  for (int i = 0; i < 3; i++) profile[i] = std::atoi(v[i]);
}

// The belongings blocks of the save file in `folder` applied as a load applies them; -1 when the file
// cannot be read whole.
int CountItem(const std::string& folder, int id) {
  std::ifstream in(folder + "/ZQPV482130000/REVO.BIN", std::ios::binary);
  const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.size() != QUJ_SAVE_GAME_SIZE) return -1;
  size_t at = 0;
  for (const kmSaveBlock* b = kmSaveBlockTable; b->name[0]; b++) {
    if (std::strcmp(b->name, "wemplayerItem") == 0 || std::strcmp(b->name, "wemplayerItemHidden") == 0)
      b->set(file.data() + at, b->size);
    at += size_t(b->size);
  }
  return kmwemCountPlayerItem(id);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--count") == 0 && std::strcmp(argv[3], "--save") == 0) {
    const int id = std::atoi(argv[2]);
    const int n = CountItem(argv[4], id);
    if (n < 0) {
      std::fprintf(stderr, "quj_coop_save: no whole save file in %s\n", argv[4]);
      return 1;
    }
    std::printf("holds %d of item %d\n", n, id);
    return 0;
  }
  return e2e_run::RunMain(argc, argv, SaveAppMain,
                          {{"--name", 1, TakeName}, {"--item", 2, TakeItem}, {"--profile", 3, TakeProfile}});
}
