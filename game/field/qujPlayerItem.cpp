// The player's item actions (see qujPlayerItem.h).
#include "game/field/qujPlayerItem.h"

#include <cstdio>

#include "game/field/kmFieldImport.h"
#include "game/field/qujChara.h"
#include "game/field/qujFieldItem.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujMap.h"
#include "game/field/qujPlayer.h"
#include "game/state/qujGrid.h"
#include "game/state/tezRoom.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/kmMain.h"

namespace {

// Runs the player's eating, placing, equipment messages and clothing changes as small state
// machines over one shared record, st. A start or request function fills in the fields and sets
// the first state, and an update function called once a frame moves it on by at most one state.
// Eating, placing and messages hold KM_STATUS_EVENT from start to end, which keeps the pad control
// in qujPlayer.cpp out. Clothing changes replace the part slots in the player's record and need
// several frames, because an old part has to be hidden and releasable first.
constexpr int32_t kSection = 3;

QujPlayerItemState st;

// These tests go by model number alone. Clothing covers the upper (from 490) and lower (from 520)
// models; head models start at 558 and belong to none of these groups.
bool IsFruit(qujModelID m) { return m >= 441 && m <= 448; }
bool IsMushroom(qujModelID m) { return m >= 449 && m <= 451; }
bool IsClothing(qujModelID m) { return m >= 490 && m <= 549; }
bool IsGlasses(qujModelID m) { return m >= 550 && m <= 557; }
bool IsFurniture(qujModelID m) { return m >= 585 && m <= 674; }

// Never gives null, so the result can go straight into a %s.
const char* ItemName(qujModelID model) {
  const char* name = kmwemGetItemDataName(kmwemConvIDModel2ItemData(model));
  return name != nullptr ? name : "";
}

// The fortune bonus that the equipment or furniture slot of the item's category gives now: the
// points of the piece in that slot, with its lucky-colour bonus.
int32_t SlotFortune(qujModelID model) {
  // Categories 8 to 10 map to equipment slots 1 to 3, and 12 to 19 to furniture slots 0 to 7;
  // category 9 reads equipment slot 2. The model only selects the slot. The points come from
  // whatever is in it now, so calls before and after a change can be compared.
  const int32_t category = kmwemGetItemDataCategory(kmwemConvIDModel2ItemData(model));
  int32_t item = -1;
  if (category >= 8 && category <= 10)
    item = kmwemGetPlayerEquipItem(category - 7);
  else if (category >= 12 && category <= 19)
    item = kmwemGetPlayerFurnitureItem(category - 12);
  if (item < 0) return 0;
  return kmwemGetItemDataFortunePoint(item, 0) + kmwemGetItemColorBonus(item);
}

void SetItemScale(int32_t object, const float* s) {
  const K5WVector v = {s[0], s[1], s[2], s[3]};
  qujItemObjectSetScale(object, &v);
}

// Has to be called on each frame while the item is held, because the point between the hands moves
// with the motion.
void ItemAtHold(int32_t object) {
  K5WVector hold;
  qujPlayerGetHoldPos(&hold);
  qujItemObjectSetPos(object, &hold);
}

// Adds 0.02 to x, y and z and stops at 1, so growing from 0 takes about 50 frames. The fourth
// component is left alone.
void Grow(float* s) {
  for (int i = 0; i < 3; i++) s[i] = s[i] + 0.02f > 1.0f ? 1.0f : s[i] + 0.02f;
}

// Gives -1 for a model without a table row, and the callers leave such a slot empty.
qujCharaID RegisterPart(int32_t model) {
  const QUJMODELINFO* row = qujGetModelInfo(model);
  if (row == nullptr) return -1;
  const qujCharaID slot = qujCharaRegist(row, GXO_MEM_SECTION, kSection);
  qujCharaSetNoUpdate(slot, 1);
  return slot;
}

// A cell of the map that an item may be put on: placement allowed, no grid object, and no item object
// but the one being put.
bool CellFree(int32_t x, int32_t z, int32_t self) {
  const int32_t map = kmwemGetPlayerMapID();
  if (!kmqujGridCanPut(map, x, z) || kmqujGridGetModel(map, x, z) != -1) return false;
  // The item being placed is recorded on its cell before the animation starts, so the second
  // search has to accept that cell when it finds self there.
  const int32_t item = qujItemObjectFindAtCell(x, z);
  return item == -1 || (self >= 0 && item == self);
}

}  // namespace

const QujPlayerItemState* qujPlayerGetItemState() { return &st; }

// Also true when another motion has taken over, so a state waiting for motion m does not wait for
// ever after an interruption.
uint8_t qujPlayerMotionEnded(int32_t m) { return !qujPlayerIsMotionPlaying() || qujPlayerGetMotion() != m ? 1 : 0; }

void qujPlayerResetItemActions() {
  st = QujPlayerItemState{};
  st.eatenObject = st.putObject = -1;
  st.putCell[0] = st.putCell[1] = -1;
  // -1 means "leave this part as it is". The zeros of the fresh record would ask for clothing
  // number 0 instead.
  for (int32_t& r : st.request) r = -1;
}

// Only eating and the clothing change are put back. A message already requested keeps its fields,
// so it can still be shown after the task init.
void qujPlayerInitItemActions() {
  st.eatenObject = -1;
  st.eating = 0;
  st.eatState = QUJ_EAT_START;
  st.outfitState = QUJ_OUTFIT_DONE;
}

// ---- eating ----

// A fruit gives its rate in percent of the maximum HP. A mushroom gives its rate in percent of the
// maximum, scaled by the day's health fortune f (-100..100) read as a percentage too: at f = 100 it
// equals a fruit, at f = -100 it takes as much, at -20 a fifth of that. Taken literally (times f, not
// f / 100) the formula makes any fortune of 10 or more a full heal and any of -10 or less a collapse
// (-200 HP at -20), the fortune's size then meaning nothing; the division restores its scale.
// The result stays within the maximum either way, so a large rate in the ini file converts to an
// int defined.
int32_t qujPlayerCalcEatHP(qujModelID model) {
  // With a maximum of 200 and a rate of 10, a fruit gives 20, or 10 when HP is already 190. A
  // mushroom at fortune -20 gives 200 * 0.1 * -0.2 = -4. A model that is neither gives 0.
  const int32_t max = kmwemGetPlayerMaxHP(), hp = kmwemGetPlayerHP();
  double v = 0.0;
  if (IsFruit(model))
    v = max * static_cast<double>(qujPlayerGetFruitsRecoveryRate()) * 0.01;
  else if (IsMushroom(model))
    v = max * static_cast<double>(qujPlayerGetKinokoRecoveryRate()) * 0.01 * kmwemGetPlayerFortune(2) * 0.01;
  const double bound = max > 0 ? max : 0;
  const int32_t c = static_cast<int32_t>(v < -bound ? -bound : v > bound ? bound : v);
  // A loss is returned in full, without regard to the current HP; only a gain is cut to the room
  // left below the maximum.
  if (c < 0) return c;
  return c < max - hp ? c : max - hp;
}

void qujPlayerStartEat(qujModelID model) {
  // A second request during a meal is dropped, so the object being eaten is not replaced and lost.
  if (st.eating) return;
  st.eatenModel = model;
  kmStatusFlags |= KM_STATUS_EVENT;
  st.eating = 1;
  st.eatState = QUJ_EAT_START;
  st.eatenObject = qujItemObjectCreate(qujGetModelInfo(model));
  // Starts at size zero, so the item does not show at full size before the first update has put it
  // in the hands.
  st.eatScale[0] = st.eatScale[1] = st.eatScale[2] = 0.0f;
  st.eatScale[3] = 1.0f;
  SetItemScale(st.eatenObject, st.eatScale);
}

uint8_t qujPlayerIsEating() { return st.eating; }

void qujPlayerUpdateEat() {
  if (!st.eating) return;
  const int32_t obj = st.eatenObject;
  switch (st.eatState) {
    case QUJ_EAT_START: {
      const K5WVector rot = {0.0f, 0.0f, 0.0f, 1.0f};
      qujPlayerTurnTo(&rot);
      qujPlayerPlayMotion(16, 0);
      st.eatScale[0] = st.eatScale[1] = st.eatScale[2] = 0.0f;
      st.eatScale[3] = 1.0f;
      SetItemScale(obj, st.eatScale);
      ItemAtHold(obj);
      st.eatCounter = 0;
      st.eatState = QUJ_EAT_GROWING;
      break;
    }
    case QUJ_EAT_GROWING:
      Grow(st.eatScale);
      SetItemScale(obj, st.eatScale);
      ItemAtHold(obj);
      // The motion decides when this state ends, not the scale, which simply stays at 1 once it
      // gets there.
      if (qujPlayerMotionEnded(16)) st.eatState = QUJ_EAT_EATING;
      break;
    case QUJ_EAT_EATING:
      qujPlayerPlayMotion(13, 1);
      ItemAtHold(obj);
      // Holds the eating motion for 60 updates; the counter was cleared in the first state.
      if (++st.eatCounter >= 60) st.eatState = QUJ_EAT_SHRINKING;
      break;
    case QUJ_EAT_SHRINKING:
      ItemAtHold(obj);
      for (int i = 0; i < 3; i++) st.eatScale[i] -= 0.02f;
      // All three axes shrink alike, so x speaks for them. The item is only hidden here; it is
      // deleted in the last state.
      if (st.eatScale[0] <= 0.0f) {
        st.eatScale[0] = st.eatScale[1] = st.eatScale[2] = 0.0f;
        qujItemObjectSetVisibleFlag(obj, 0);
        st.eatState = QUJ_EAT_TELL;
      }
      SetItemScale(obj, st.eatScale);
      break;
    case QUJ_EAT_TELL: {
      // Worked out once, before HP changes, and used for both the change and the text. Calculated
      // again afterwards, a gain could come out smaller because less room is left below the
      // maximum.
      const int32_t c = qujPlayerCalcEatHP(st.eatenModel);
      if (c >= 0)
        kmwemIncPlayerHP(c);
      else
        kmwemDecPlayerHP(-c);
      char text[160];
      if (IsMushroom(st.eatenModel) && c < 0)
        std::snprintf(text, sizeof text, "%sを食べた<n>HPが%d減ってしまった", ItemName(st.eatenModel), -c);
      else
        std::snprintf(text, sizeof text, "%sを食べた<n>HPが%d回復した", ItemName(st.eatenModel), c);
      kmFieldImport().openDialog1(text);
      st.eatState = QUJ_EAT_TOLD;
      break;
    }
    case QUJ_EAT_TOLD:
      // A status of 0 means that the dialog has been closed, and until then the event flag stays
      // up.
      if (kmFieldImport().getDialog1Stat() == 0) st.eatState = QUJ_EAT_END;
      break;
    case QUJ_EAT_END:
      kmStatusFlags &= ~KM_STATUS_EVENT;
      qujItemObjectDelete(obj);
      st.eatenObject = -1;
      st.eating = 0;
      st.eatState = QUJ_EAT_START;
      break;
    default: break;
  }
}

// ---- putting ----

int32_t qujPlayerFindPutCellEx(int32_t* outX, int32_t* outZ, int32_t mode, int32_t self) {
  // One row per direction, in the numbering of qujPlayerGetDir4 and qujPlayerGetCellSide: the cell
  // straight ahead, its two neighbours, the sides, the three behind, and last the player's own
  // cell. From 13, 13 in direction 0 the search tries 13, 14, then 14, 14, then 12, 14.
  static constexpr int8_t kOrder[4][9][2] = {
      {{0, 1}, {1, 1}, {-1, 1}, {1, 0}, {-1, 0}, {1, -1}, {0, -1}, {-1, -1}, {0, 0}},
      {{1, 0}, {1, -1}, {1, 1}, {0, -1}, {0, 1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 0}},
      {{0, -1}, {-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}, {0, 0}},
      {{-1, 0}, {-1, 1}, {-1, -1}, {0, 1}, {0, -1}, {1, 1}, {1, 0}, {1, -1}, {0, 0}},
  };
  // Mode 0 searches from the way the player faces, any other mode from the side of the cell the
  // player stands on.
  const int32_t d = (mode == 0 ? qujPlayerGetDir4() : qujPlayerGetCellSide()) & 3;
  const int32_t bx = kmwemGetPlayerGridX(), bz = kmwemGetPlayerGridZ();
  for (const auto& o : kOrder[d]) {
    const int32_t x = bx + o[0], z = bz + o[1];
    if (CellFree(x, z, self)) {
      *outX = x;
      *outZ = z;
      return 1;
    }
  }
  *outX = *outZ = -1;
  // Both outputs are -1 on failure, which overwrites what the caller had there.
  return 0;
}

int32_t qujPlayerFindPutCell(int32_t* outX, int32_t* outZ) { return qujPlayerFindPutCellEx(outX, outZ, 0); }
int32_t qujPlayerFindPutCellBySide(int32_t* outX, int32_t* outZ) { return qujPlayerFindPutCellEx(outX, outZ, 1); }

int32_t qujPlayerStartPut(qujModelID model) {
  int32_t x, z;
  // Returns 0 with nothing changed when a placing is already running or no cell around the player
  // is free. The cell found is used for the record below.
  if (st.putting || !qujPlayerFindPutCell(&x, &z)) return 0;
  GxoPrintf("Put: Model %d Grid %d-%d\n", static_cast<int>(model), static_cast<int>(x), static_cast<int>(z));
  kmStatusFlags |= KM_STATUS_EVENT;
  st.putting = 1;
  st.putState = QUJ_PUT_TURN;
  st.putObject = qujItemObjectCreate(qujGetModelInfo(model));
  // The item is entered in the field record at once, before the animation, and stays at size zero
  // until it is taken in hand.
  qujAddFieldItem(st.putObject, kmwemGetPlayerMapID(), x, z, model);
  st.putScale[0] = st.putScale[1] = st.putScale[2] = 0.0f;
  st.putScale[3] = 1.0f;
  SetItemScale(st.putObject, st.putScale);
  GxoPrintf("Put!!! %d \n", static_cast<int>(st.putObject));
  return 1;
}

void qujPlayerUpdatePut() {
  if (!st.putting) return;
  const int32_t obj = st.putObject;
  switch (st.putState) {
    case QUJ_PUT_TURN: {
      // Passing obj lets the cell that this item already occupies count as free; otherwise the
      // item would block itself.
      if (!qujPlayerFindPutCellEx(&st.putCell[0], &st.putCell[1], 0, obj)) {
        // The cell filled up meanwhile: the item and its field-item record go again, so no invisible
        // item is left behind (and saved) on the first cell.
        const int32_t record = qujFindFieldItem(obj);
        if (record >= 0) qujDeleteFieldItem(record);
        qujItemObjectDelete(obj);
        st.putObject = -1;
        st.putting = 0;
        kmStatusFlags &= ~KM_STATUS_EVENT;
        break;
      }
      K5WVector centre;
      qujGridToWorld(&centre, st.putCell[0], st.putCell[1]);
      qujPlayerTurnToPoint(&centre);
      st.putState = QUJ_PUT_TURNING;
      break;
    }
    case QUJ_PUT_TURNING:
      // The item is taken out only after the turn has finished, so the throw goes towards the
      // chosen cell.
      if (!qujPlayerIsTurning()) st.putState = QUJ_PUT_TAKE;
      break;
    case QUJ_PUT_TAKE:
      qujPlayerPlayMotion(16, 0);
      st.putScale[0] = st.putScale[1] = st.putScale[2] = 0.0f;
      st.putScale[3] = 1.0f;
      SetItemScale(obj, st.putScale);
      ItemAtHold(obj);
      st.putState = QUJ_PUT_GROWING;
      break;
    case QUJ_PUT_GROWING:
      Grow(st.putScale);
      SetItemScale(obj, st.putScale);
      ItemAtHold(obj);
      if (qujPlayerMotionEnded(16)) st.putState = QUJ_PUT_THROW;
      break;
    case QUJ_PUT_THROW:
      // The growing state ends with the motion, so the scale may still be short of 1 and is made
      // full here.
      st.putScale[0] = st.putScale[1] = st.putScale[2] = 1.0f;
      SetItemScale(obj, st.putScale);
      qujPlayerPlayMotion(21, 0);
      ItemAtHold(obj);
      st.putState = QUJ_PUT_THROWING;
      break;
    case QUJ_PUT_THROWING:
      ItemAtHold(obj);
      // The item leaves the hands at 0.2 of the throwing motion. If another motion has replaced
      // it, the item is let go at once, so the placing still comes to an end.
      if (qujPlayerGetMotionFrame() >= 0.2f || qujPlayerGetMotion() != 21) st.putState = QUJ_PUT_MOVING;
      break;
    case QUJ_PUT_MOVING: {
      st.putCounter++;
      K5WVector hold, centre;
      qujPlayerGetHoldPos(&hold);
      qujGridToWorld(&centre, st.putCell[0], st.putCell[1]);
      // t goes from 0.1 to 1.0 over ten updates and blends x and z from the hands to the cell's
      // centre, while the height stays that of the hands. At t = 0.3 the item has gone three
      // tenths of the way.
      const float t = st.putCounter * 0.1f;
      const K5WVector at = {centre.x * t + hold.x * (1.0f - t), hold.y, centre.z * t + hold.z * (1.0f - t), 1.0f};
      qujItemObjectSetPos(obj, &at);
      if (st.putCounter >= 10) {
        // qujPlayerStartPut does not clear this counter, so it has to go back to 0 here or the
        // next item would start part of the way along. Gravity is switched on only now, above the
        // cell.
        st.putCounter = 0;
        qujItemObjectSetGravityFlag(obj, 1);
        st.putState = QUJ_PUT_END;
      }
      break;
    }
    case QUJ_PUT_END:
      st.putting = 0;
      st.putState = QUJ_PUT_TURN;
      kmStatusFlags &= ~KM_STATUS_EVENT;
      // Only the handle is dropped; the object stays on the field as a placed item.
      st.putObject = -1;
      break;
    default: break;
  }
}

// ---- item message ----

void qujPlayerStartEquipMsg(qujModelID model) {
  // A new request replaces one in progress and starts the delay again.
  st.equipMsg = 1;
  kmStatusFlags |= KM_STATUS_EVENT;
  st.equipMsgItem = model;
  st.equipMsgState = QUJ_EQUIP_MSG_PUT_ON;
  st.equipMsgCounter = 0;
}

void qujPlayerStartRemoveMsg(qujModelID model) {
  qujPlayerStartEquipMsg(model);
  // Has to come after the call above, which sets the state for putting on.
  st.equipMsgState = QUJ_EQUIP_MSG_TAKE_OFF;
}

uint8_t qujPlayerIsEquipMsg() { return st.equipMsg; }
int32_t qujPlayerIsEventPending() { return st.equipMsg; }

// To be called while the old piece is still in its slot, since the message later compares the
// slot's points then with this value.
void qujPlayerSetFortuneBefore(qujModelID model) { st.fortuneBefore = SlotFortune(model); }
void qujPlayerClearFortuneBefore() { st.fortuneBefore = 0; }

void qujPlayerUpdateEquipMsg() {
  // During a fade the delay does not count either, so the text opens on the tenth update after the
  // screen is clear.
  if (!st.equipMsg || (kmStatusFlags & KM_STATUS_FADE)) return;
  const qujModelID m = st.equipMsgItem;
  char text[256];
  switch (st.equipMsgState) {
    case QUJ_EQUIP_MSG_PUT_ON: {
      if (++st.equipMsgCounter < 10) break;
      // Length of the first part in bytes, which is where the fortune line is appended. The item
      // name has to be short enough to leave room for that line in the buffer.
      int n = 0;
      if (IsClothing(m))
        n = std::snprintf(text, sizeof text, "%sを着た<n>", ItemName(m));
      else if (IsFurniture(m))
        n = std::snprintf(text, sizeof text, "%sを置いた<n>", ItemName(m));
      else if (IsGlasses(m))
        n = std::snprintf(text, sizeof text, "%sをかけた", ItemName(m));
      else
        text[0] = '\0';
      if (IsClothing(m) || IsFurniture(m)) {
        // With 5 points before and 8 now, d is 3 and the text tells of a rise; 8 before and 5 now
        // gives -3, shown as a drop of 3. Glasses get no fortune line.
        const int32_t d = SlotFortune(m) - st.fortuneBefore;
        if (d >= 1)
          std::snprintf(text + n, sizeof text - n, "全ての運勢値が%dあがった", d);
        else if (d < 0)
          std::snprintf(text + n, sizeof text - n, "全ての運勢値が%d減った", -d);
        else
          std::snprintf(text + n, sizeof text - n, "運勢値は変わらなかった");
      }
      kmFieldImport().openDialog1(text);
      st.equipMsgState = QUJ_EQUIP_MSG_SHOWN;
      break;
    }
    case QUJ_EQUIP_MSG_TAKE_OFF:
      if (++st.equipMsgCounter < 10) break;
      if (IsGlasses(m))
        std::snprintf(text, sizeof text, "%sをはずした", ItemName(m));
      else
        text[0] = '\0';
      kmFieldImport().openDialog1(text);
      st.equipMsgState = QUJ_EQUIP_MSG_SHOWN;
      break;
    case QUJ_EQUIP_MSG_SHOWN:
      if (kmFieldImport().getDialog1Stat() == 0) st.equipMsgState = QUJ_EQUIP_MSG_END;
      break;
    case QUJ_EQUIP_MSG_END:
      st.equipMsg = 0;
      kmStatusFlags &= ~KM_STATUS_EVENT;
      st.equipMsgCounter = 0;
      st.equipMsgState = QUJ_EQUIP_MSG_PUT_ON;
      break;
    default: break;
  }
}

// ---- outfit ----

void qujPlayerChangeHead(int32_t n) {
  // The reload is requested even if the number is then refused. qujPlayerReloadParts reads the
  // clothing numbers back, so in that case it loads the ones still in force.
  qujPlayerEditState()->reloadParts = 1;
  if (!kmqujSetClothHead(n)) GxoPrintf("[PLAYER] Change Head Faild.\n");
}
void qujPlayerChangeUpper(int32_t n) {
  qujPlayerEditState()->reloadParts = 1;
  if (!kmqujSetClothUpper(n)) GxoPrintf("[PLAYER] Change Upper Faild.\n");
}
void qujPlayerChangeLower(int32_t n) {
  qujPlayerEditState()->reloadParts = 1;
  if (!kmqujSetClothLower(n)) GxoPrintf("[PLAYER] Change Lower Faild.\n");
}
void qujPlayerChangeMegane(int32_t n) {
  qujPlayerEditState()->reloadParts = 1;
  if (!kmqujSetClothMegane(n)) GxoPrintf("[PLAYER] Change Megane Faild.\n");
}

// -1 leaves a part alone, and glasses -2 takes them off. A number equal to the one worn is turned
// into -1, so an unchanged part is not reloaded. Nothing is changed here; qujPlayerUpdateOutfit
// does it over the next frames.
void qujPlayerRequestOutfit(int32_t head, int32_t upper, int32_t lower, int32_t glasses) {
  qujPlayerClearFortuneBefore();
  bool change = false;
  if (head != -1) {
    if (head == kmqujGetClothHead())
      head = -1;
    else
      change = true;
  }
  if (upper != -1) {
    // Read now, while the old piece is still worn.
    st.fortuneBefore = SlotFortune(490 + kmqujGetClothUpper());
    if (upper == kmqujGetClothUpper())
      upper = -1;
    else
      change = true;
  }
  if (lower != -1) {
    st.fortuneBefore = SlotFortune(520 + kmqujGetClothLower());
    if (lower == kmqujGetClothLower())
      lower = -1;
    else
      change = true;
  }
  if (glasses != -1) {
    const int32_t worn = kmqujGetClothMegane();
    // With none worn, a request of -2 is no change and any number is one. With glasses 2 worn, -2
    // or 3 is a change and 2 is not.
    const bool glassesChange = worn < 0 ? glasses != -2 : glasses != worn;
    if (glassesChange)
      st.outfitState = QUJ_OUTFIT_HIDE;
    else
      glasses = -1;
  }
  st.request[0] = head;
  st.request[1] = upper;
  st.request[2] = lower;
  st.request[3] = glasses;
  if (change) st.outfitState = QUJ_OUTFIT_HIDE;
}

int32_t qujPlayerIsOutfitDone() { return st.outfitState == QUJ_OUTFIT_DONE ? 1 : 0; }

void qujPlayerUpdateOutfit() {
  qujPlayerState* p = qujPlayerEditState();
  qujCharaID* slots[4] = {&p->head, &p->upper, &p->lower, &p->glasses};
  if (st.outfitState == QUJ_OUTFIT_HIDE) {
    for (qujCharaID* s : slots)
      if (*s >= 0) qujCharaSetVisible(*s, 0);
    // The release waits for a later call, so the old parts are hidden for at least one update
    // before they go.
    st.outfitState = QUJ_OUTFIT_CHANGE;
    return;
  }
  if (st.outfitState != QUJ_OUTFIT_CHANGE) return;
  // All the requested parts must be releasable before the first is released, so the outfit changes
  // in one go and not piece by piece.
  for (int i = 0; i < 4; i++)
    if (st.request[i] != -1 && *slots[i] >= 0 && !qujCharaCanRelease(*slots[i])) return;
  for (int i = 0; i < 4; i++) {
    if (st.request[i] == -1) continue;
    // The slot is emptied and the clothing number stored before any part is registered, because
    // the new model numbers are read back from the game data below.
    if (*slots[i] >= 0) qujCharaRelease(*slots[i]);
    *slots[i] = -1;
    switch (i) {
      case 0: kmqujSetClothHead(st.request[0]); break;
      case 1: kmqujSetClothUpper(st.request[1]); break;
      case 2: kmqujSetClothLower(st.request[2]); break;
      default: kmqujSetClothMegane(st.request[3] == -2 ? -1 : st.request[3]); break;
    }
  }
  K5WVector pos, rot;
  qujPlayerGetPos(&pos);
  qujPlayerGetRot(&rot);
  // Same order as the slots: head, upper, lower, glasses. Upper number 5 becomes model 495.
  static constexpr int32_t kBase[4] = {558, 490, 520, 550};
  const int32_t numbers[4] = {kmqujGetClothHead(), kmqujGetClothUpper(), kmqujGetClothLower(), kmqujGetClothMegane()};
  for (int i = 0; i < 4; i++) {
    if (st.request[i] == -1) continue;
    if (i == 3 && numbers[3] < 0) continue;
    *slots[i] = RegisterPart(kBase[i] + numbers[i]);
    if (*slots[i] < 0) continue;
    qujCharaGet(*slots[i])->bodySphere = -1;
    // CopyBodyToParts has already run in this frame, so without these two calls the new part would
    // be shown before it was put at the body's place. The next copy also gives it the scale.
    qujCharaSetRotNow(*slots[i], &rot);
    qujCharaSetPosNow(*slots[i], &pos);
  }
  for (qujCharaID* s : slots)
    if (*s >= 0) qujCharaSetVisible(*s, 1);
  // Starts the body's current motion again on all the slots, so that new parts and old ones begin
  // it together.
  qujPlayerPlayMotion(qujPlayerGetMotion(), 1);
  for (int32_t& r : st.request) r = -1;
  st.outfitState = QUJ_OUTFIT_DONE;
}

// Registers all four parts again at once, with no hiding and no wait for release. They are not
// placed here; CopyBodyToParts does that on the next frame.
void qujPlayerReloadParts() {
  qujPlayerState* p = qujPlayerEditState();
  qujCharaID* slots[4] = {&p->head, &p->upper, &p->lower, &p->glasses};
  for (qujCharaID* s : slots)
    if (*s >= 0) qujCharaRelease(*s);
  p->head = RegisterPart(558 + kmqujGetClothHead());
  p->upper = RegisterPart(490 + kmqujGetClothUpper());
  p->lower = RegisterPart(520 + kmqujGetClothLower());
  const int32_t glasses = kmqujGetClothMegane();
  p->glasses = glasses >= 0 ? RegisterPart(550 + glasses) : -1;
  for (qujCharaID* s : slots)
    if (*s >= 0) qujCharaPlayMotion(*s, 1, 1);
}
