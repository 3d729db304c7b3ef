// Fortune grass.
#include "game/events/bixUranaisou.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/events/bixEffect.h"
#include "game/events/bixGuardAngel.h"
#include "game/events/bixUtil.h"
#include "game/field/qujCamera.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobiDialog.h"
#include "game/state/bixSaveData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoSfx.h"
#include "gxo/kmMain.h"

namespace {

// Runs the fortune grass as a small state machine that bixUranaisouProc steps. Map entry scatters
// blades over the map's spot unless that spot is already picked; a pick then goes through motion,
// text panel, fortune change and message before control returns to the player. gGrass holds what
// lasts for one map visit, while the picked flags, text ids and used marks are kept behind the
// kmbix getters and setters. The draw in kmbixUranaisouDayStart has to come first, since all later
// steps find their text through the id it stored.
constexpr int32_t kTexts = 400;
constexpr int32_t kBlades = 10;
constexpr int32_t kBladeModel = 452;
constexpr int32_t kPickMotion = 34;
constexpr const char* kPath = "disc0:/PSP_GAME/USRDIR/data/misctext/uso_data.bin";

// The far edges are exclusive: {47, 15, 21, 18, 22} covers x 15-17 and z 21, three cells. The
// index in kSpots is also the spot number used for the flags, text ids and panel lines.
struct Spot {
  int32_t map, xFrom, zFrom, xTo, zTo;
};
constexpr Spot kSpots[3] = {{30, 20, 1, 23, 4}, {47, 15, 21, 18, 22}, {52, 19, 2, 22, 3}};

// A negative object means this blade was not created; loops over the blades have to skip it.
struct Blade {
  int32_t object, x, z;
};

// chosen indexes blade and is -1 until a pick; spot is -1 on a map without pickable grass. The
// file pointer is set only together with its size.
struct Grass {
  int32_t state;
  const void* file;
  uint32_t fileSize;
  Blade blade[kBlades];
  int32_t spot;
  int32_t chosen;
  int32_t counter;
};
Grass gGrass{};
// Kept outside gGrass, so a map entry does not reset it.
const BixGrassPanel* gPanel = nullptr;

// Reads byte by byte, so p needs no alignment. The top byte is widened to unsigned before the
// shift, which keeps a value of 0x80 or more out of an int's sign bit.
uint32_t Word(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Places a blade's item object 2 units above the player's hold point (y grows downward).
void HoldBlade() {
  if (gGrass.chosen < 0) return;
  const int32_t object = gGrass.blade[gGrass.chosen].object;
  if (object < 0) return;
  K5WVector hold{};
  qujPlayerGetHoldPos(&hold);
  hold.y -= 2.0f;
  qujItemObjectSetGravityFlag(object, 0);
  qujItemObjectSetPos(object, &hold);
}

// Only picked spots are sent and marked used, so a text that was drawn but never picked can be
// drawn again on a later day. The mark is set even without a panel.
void PublishTexts() {
  kmbixLoadUranaisouData();
  for (int32_t spot = 0; spot < 3; spot++) {
    if (!kmbixGetUranaisouFlag(spot)) continue;
    if (gPanel != nullptr) gPanel->setText(kmbixGetTextUranaisou(spot), spot);
    kmbixSetUranaisouUsedFlag(kmbixGetUranaisouTextID(spot), 1);
  }
}

bool CellTaken(int32_t x, int32_t z) { return qujObjectFindAtCell(x, z) != -1; }

void PlaceBlades(const Spot& s) {
  const int32_t w = s.xTo - s.xFrom, d = s.zTo - s.zFrom;
  for (Blade& b : gGrass.blade) {
    // A spot whose cells are all taken gets no blade rather than a field entry that never ends.
    int32_t tries = 0;
    // tries counts only draws that hit a taken cell, so reaching 1000 means the last draw failed
    // too and b.x and b.z are not usable.
    do {
      b.x = s.xFrom + rand() % w;
      b.z = s.zFrom + rand() % d;
    } while (CellTaken(b.x, b.z) && ++tries < 1000);
    if (tries >= 1000) {
      b.object = -1;
      continue;
    }
    b.object = qujItemObjectCreate(qujGetModelInfo(kBladeModel));
    if (b.object < 0) continue;
    K5WVector at{};
    kmbixGetCellGroundPos(&at, b.x, b.z);
    qujItemObjectSetPos(b.object, &at);
  }
}

void StepWaiting() {
  if (!kmbixIsActionPressed((qujPadState.pressed[0] & QUJ_PAD_CIRCLE) ? 1 : 0)) return;
  K5WVector position{}, rotation{};
  qujPlayerGetPos(&position);
  qujPlayerGetRot(&rotation);
  // The first blade in index order that is in reach and in front wins, not the nearest one.
  for (int32_t i = 0; i < kBlades; i++) {
    if (gGrass.blade[i].object < 0) continue;
    K5WVector at{};
    qujItemObjectGetPos(gGrass.blade[i].object, &at);
    if (!kmbixIsInFrontOf(&position, &rotation, &at, 40.0f)) continue;
    // This flag makes kmbixIsFree return 0, so no other action press is accepted until the finish
    // state clears it.
    kmStatusFlags |= KM_STATUS_EVENT;
    kmbixPlayerSetMotion(kPickMotion, 0);
    qujPlayerTurnToPoint(&at);
    gGrass.chosen = i;
    gGrass.counter = 0;
    gGrass.state = BIX_URANAISOU_PICKING;
    return;
  }
}

void StepPicking() {
  gGrass.counter++;
  if (gGrass.counter == 22) GxoPlaySE(97);
  // From the 21st step on, camera and blade are set again on each step, so both follow the hand as
  // the motion moves it.
  if (gGrass.counter >= 21) {
    const K5WVector offset{15.0f, 2.0f, -50.0f, 1.0f};
    kmbixCameraAtHold(&offset);
    HoldBlade();
  }
  // The picking motion has ended once it no longer plays (a body without it never started it).
  if (qujPlayerIsMotionPlaying() && qujPlayerGetMotion() == kPickMotion) return;
  K5WVector first{};
  if (gGrass.blade[0].object >= 0) qujItemObjectGetPos(gGrass.blade[0].object, &first);
  bixPlayEffect(14, &first);
  // The flag must be set before PublishTexts, which skips spots without it; otherwise the new text
  // would be neither listed nor marked used.
  kmbixSetUranaisouFlag(gGrass.spot, 1);
  PublishTexts();
  if (gPanel != nullptr) gPanel->openSingle(bixUranaisouGetRecord(kmbixGetUranaisouTextID(gGrass.spot)).text);
  GxoPlaySE(98);
  // The chosen blade stays visible in the hand until the finish state hides it.
  for (int32_t i = 0; i < kBlades; i++)
    if (i != gGrass.chosen && gGrass.blade[i].object >= 0) qujItemObjectSetVisibleFlag(gGrass.blade[i].object, 0);
  gGrass.state = BIX_URANAISOU_PANEL;
}

void StepPanel() {
  HoldBlade();
  // Without a panel this passes at once and the fortune change follows directly. A change of 0
  // takes the plus branch.
  if (gPanel != nullptr && gPanel->isOpen() != 0) return;
  const int32_t kind = bixUranaisouGetKind(gGrass.spot);
  const int32_t change = bixUranaisouGetValue(gGrass.spot);
  char text[128];
  if (change >= 0) {
    std::snprintf(text, sizeof text, "%sが＋%dされました", kmbixGetFortuneName(kind), int(change));
    kmwemIncPlayerAddFortune(kind, change);
  } else {
    // The change's size, kept within int for the most negative word.
    const int32_t size = change == INT32_MIN ? INT32_MAX : -change;
    std::snprintf(text, sizeof text, "%sが－%dされました", kmbixGetFortuneName(kind), int(size));
    kmwemDecPlayerAddFortune(kind, size);
  }
  kmhobiOpenDialog1(text);
  gGrass.state = BIX_URANAISOU_MESSAGE;
}

}  // namespace

// Walks the chain from the start, since a record's place is known only from the sizes before it.
// With 40 bytes holding records of 16 and 24, n = 1 is found at 16, and n = 2 stops at 40 with no
// bytes left. Skipped records have only their size checked. On success the text points into the
// file, so it is valid only as long as the file is.
bool bixUranaisouParseRecord(const void* file, uint32_t size, int32_t n, BixUranaisouRecord* out) {
  if (file == nullptr || n < 0) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(file);
  uint32_t at = 0;
  for (int32_t i = 0;; i++) {
    if (size - at < 4) return false;
    const uint32_t record = Word(bytes + at);
    // Because record never exceeds what is left, at never passes size and the unsigned size - at
    // cannot wrap. The minimum size also guarantees that the walk moves forward.
    if (record < 13 || record % 4 != 0 || record > size - at) return false;
    if (i == n) {
      const int32_t kind = int32_t(Word(bytes + at + 4));
      const char* text = reinterpret_cast<const char*>(bytes + at + 12);
      if (kind < 0 || kind > 5 || std::memchr(text, 0, record - 12) == nullptr) return false;
      *out = {kind, int32_t(Word(bytes + at + 8)), text};
      return true;
    }
    at += record;
  }
}

void kmbixSetGrassPanel(const BixGrassPanel* panel) { gPanel = panel; }

void kmbixUranaisouDayStart() {
  int32_t a = rand() % kTexts;
  const int32_t step = rand() % 10 + 1;
  for (int32_t spot = 0; spot < 3; spot++) {
    int32_t text = a;
    // The search wraps: from 398 with 398 and 399 used it takes 0, and with step 5 the next spot
    // starts at 5. If all texts are used, the start itself is taken again. Nothing is marked used
    // here, so spots can share a text when few are left.
    for (int32_t k = 0; k < kTexts; k++) {
      const int32_t t = (a + k) % kTexts;
      if (!kmbixGetUranaisouUsedFlag(t)) {
        text = t;
        break;
      }
    }
    kmbixSetUranaisouFlag(spot, 0);
    kmbixSetUranaisouTextID(spot, text);
    a = (text + step) % kTexts;
  }
}

void kmbixLoadUranaisouData() {
  // After a failed load the pointer stays null, so the next request tries again.
  if (gGrass.file != nullptr) return;
  void* file = GxoLoadFile(kPath, GXO_MEM_SECTION, 11);
  uint32_t size = 0;
  if (file == nullptr || !GxoLoadedBlockSize(file, &size)) return;
  gGrass.file = file;
  gGrass.fileSize = size;
}

BixUranaisouRecord bixUranaisouGetRecord(int32_t n) {
  kmbixLoadUranaisouData();
  BixUranaisouRecord record{};
  // A missing file or record: the built-in one, which changes nothing.
  if (!bixUranaisouParseRecord(gGrass.file, gGrass.fileSize, n, &record)) return {0, 0, "エラー"};
  return record;
}

int32_t bixUranaisouGetKind(int32_t spot) { return bixUranaisouGetRecord(kmbixGetUranaisouTextID(spot)).kind; }
int32_t bixUranaisouGetValue(int32_t spot) { return bixUranaisouGetRecord(kmbixGetUranaisouTextID(spot)).change; }

const char* kmbixGetTextUranaisou(int32_t spot) {
  if (spot < 0 || spot > 2 || !kmbixGetUranaisouFlag(spot)) return "";
  return bixUranaisouGetRecord(kmbixGetUranaisouTextID(spot)).text;
}

void bixStartUpUranaisou() { kmbixUranaisouDayStart(); }

void bixInitUranaisou() {
  // Only forgets the pointer and frees nothing; the next text request loads the file anew.
  gGrass.file = nullptr;
  gGrass.fileSize = 0;
  gGrass.state = BIX_URANAISOU_NOTHING;
  gGrass.spot = -1;
  gGrass.chosen = -1;
  for (Blade& b : gGrass.blade) b = {-1, 0, 0};
  const int32_t map = kmwemGetPlayerMapID();
  for (int32_t spot = 0; spot < 3; spot++) {
    if (kSpots[spot].map != map || kmbixGetUranaisouFlag(spot)) continue;
    PlaceBlades(kSpots[spot]);
    gGrass.state = BIX_URANAISOU_WAITING;
    gGrass.spot = spot;
    // Sends the texts of spots picked earlier to the panel again; this map's own spot is still
    // unpicked and is skipped.
    PublishTexts();
    break;
  }
  GxoPrintf("/*--- bixInitUranaisou ---*/\n");
}

void bixUranaisouProc() {
  switch (gGrass.state) {
    case BIX_URANAISOU_WAITING: StepWaiting(); break;
    case BIX_URANAISOU_PICKING: StepPicking(); break;
    case BIX_URANAISOU_PANEL: StepPanel(); break;
    case BIX_URANAISOU_MESSAGE:
      HoldBlade();
      // The camera returns only after the message has closed, and the blade is held up until then.
      if (hobiGetDialogStat() == HOBI_DIALOG_NONE) {
        qujCameraRestoreType();
        qujCameraUpdate();
        gGrass.state = BIX_URANAISOU_FINISH;
      }
      break;
    case BIX_URANAISOU_FINISH:
      // Undoes what StepWaiting set, the event flag and the picking motion, so the player can act
      // again.
      kmStatusFlags &= ~KM_STATUS_EVENT;
      kmbixPlayerSetMotion(1, 1);
      if (gGrass.chosen >= 0 && gGrass.blade[gGrass.chosen].object >= 0)
        qujItemObjectSetVisibleFlag(gGrass.blade[gGrass.chosen].object, 0);
      gGrass.state = BIX_URANAISOU_NOTHING;
      break;
    default: break;
  }
}

void bixExitUranaisou() { gGrass.state = BIX_URANAISOU_NOTHING; }

int32_t bixUranaisouGetState() { return gGrass.state; }
int32_t bixUranaisouGetSpot() { return gGrass.spot; }
int32_t bixUranaisouGetBlade(int32_t i) { return i >= 0 && i < kBlades ? gGrass.blade[i].object : -1; }
