// quj_field_run: the program's start-up and frame loop on the sample disc, as quj runs them, entering
// the field as a new game does (mode 1 on map 22 at cell (13, 9)); at the frame given by --change-at N
// (none by default) it asks for a field change to map 22 (or --change-map M, at cell (13, 9) or
// --change-cell X Z) the way the game's callers do: the request, the closing wipe and the event bit.
// --field-item MODEL X Z puts a field item of that model on cell (X, Z) of map 22 before the field is
// entered and traces how many of its item the player holds and how many field items there are
// whenever either changes. --weather W sets the day's weather before the field is entered;
// --async-polls N makes each split read of the disc take N polls. Every change of the player's map or
// cell is traced ("player map M cell X Z height H", H the figure's height over y 0). The field
// end-to-end tests run it headless with --trace, --frames, --screenshot and --pad-script.
#include <cstdint>
#include <cstdlib>

#include "RunMain.h"
#include "game/field/qujField.h"
#include "game/field/qujFieldItem.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujScreenFx.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoTask.h"
#include "gxo/kmMain.h"
#include "platform/PlatformDisc.h"
#include "platform/PlatformLog.h"

namespace {

int changeAt = -1;
int changeMap = 22;
int changeCell[2] = {13, 9};
int fieldItem[3] = {-1, 0, 0};  // model, cell x, cell z

// Traces the player's count of the field item's item and the field item count when they change.
void TraceFieldItem(int frame) {
  static int held = -1, items = -1;
  const int item = kmwemConvIDModel2ItemData(fieldItem[0]);
  const int nowHeld = item < 0 ? 0 : kmwemCountPlayerItem(item), nowItems = qujGetFieldItemCount();
  if (nowHeld == held && nowItems == items) return;
  held = nowHeld, items = nowItems;
  PlatformTrace("test frame %d holds %d field items %d\n", frame, held, items);
}

int weather = -1;
int asyncPolls = 1;

// Traces the player's map and cell when either changed.
void TracePlayerCell() {
  static int map = -1, x = -1000, z = -1000;
  if (GxoGetMode() != KM_MODE_FIELD) return;
  const int m = kmwemGetPlayerMapID(), cx = kmwemGetPlayerGridX(), cz = kmwemGetPlayerGridZ();
  if (m == map && cx == x && cz == z) return;
  map = m;
  x = cx;
  z = cz;
  K5WVector at{};
  qujPlayerGetPos(&at);
  PlatformTrace("player map %d cell %d %d height %.0f\n", m, cx, cz, static_cast<double>(-at.y));
}

int FieldAppMain(SceSize, void*) {
  kmAppStartUp();
  if (fieldItem[0] >= 0) qujAddFieldItem(-1, 22, fieldItem[1], fieldItem[2], fieldItem[0]);
  PlatformDiscSetAsyncPolls(asyncPolls);
  if (weather >= 0) kmwemSetWeather(weather);
  qujChangeField(KM_MODE_FIELD, 22, 13, 9, -1, -1, -1, -1, 0.0f, 0);
  GxoSetMode(KM_MODE_FIELD);
  for (int frame = 1;; frame++) {
    kmFrameLoopOnce();
    if (fieldItem[0] >= 0) TraceFieldItem(frame);
    TracePlayerCell();
    if (frame == changeAt) {
      PlatformTrace("test asks for a field change after frame %d\n", frame);
      const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
      qujChangeField(-1, changeMap, changeCell[0], changeCell[1], -1, -1, -1, -1, 0.0f, 0);
      qujWipeStart(black, 1, 240.0f, 136.0f, 30.0f);
      kmStatusFlags |= KM_STATUS_EVENT;
    }
    if (changeAt > 0 && frame >= changeAt && frame <= changeAt + 40) PlatformTrace("frame %d\n", frame);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // --change-at, --change-map, --field-item, --weather and --async-polls are this runner's own options
  return e2e_run::RunMain(argc, argv, FieldAppMain,
                          {{"--change-at", 1, [](char** v) { changeAt = atoi(v[0]); }},
                           {"--change-map", 1, [](char** v) { changeMap = atoi(v[0]); }},
                           {"--change-cell", 2,
                            [](char** v) {
                              changeCell[0] = atoi(v[0]);
                              changeCell[1] = atoi(v[1]);
                            }},
                           {"--field-item", 3,
                            [](char** v) {
                              for (int& f : fieldItem) f = atoi(*v++);
                            }},
                           {"--weather", 1, [](char** v) { weather = atoi(v[0]); }},
                           {"--async-polls", 1, [](char** v) { asyncPolls = atoi(v[0]); }}});
}
