// The script interpreter core: start, load and check, step, end, movement slots, the script camera
// and the work variables (see voraScript.h).
#include "game/script/voraScript.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "game/field/qujIni.h"
#include "game/field/qujMap.h"
#include "game/menu/hobiJigsawWin.h"
#include "game/script/voraWorld.h"
#include "game/state/bixSaveData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraPsyData.h"
#include "game/state/wemGame.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/kmMain.h"
#include "platform/PlatformLog.h"

// Runs one script at a time, from the button press that picks a target to the cleanup at its end.
// A press looks for a counter, resident, monument or item, stores the entities in voraScript and
// starts a script number; the file is then loaded, checked and installed as the current buffer.
// Each frame the update steps commands until one yields, then advances the movement slots and last
// the camera, which reads what those slots wrote. voraScriptState holds the buffer, position and
// load state. A failed or refused load leaves no buffer, and the next step takes that as the end
// of the script.
VoraScriptRecord voraScript;
VoraScriptState voraScriptState;

namespace {

constexpr float kPi = 3.1415927f;
// Script files and the built item script live in this memory section, which is cleared as a whole
// when a script ends or chains. Nothing that must outlive a script may be allocated in it.
constexpr int32_t kScriptSection = 7;
constexpr uint32_t kCircle = 0x200;

// The file whose asynchronous read is running (its check comes when the read has ended).
uint8_t* readingFile = nullptr;
// A copy, because the path passed to voraScriptLoad is a local buffer of its caller and is needed
// again for messages when the read has ended.
char readingPath[128];

VoraScriptState& S = voraScriptState;

// Clears the indices only. The matching slot and model fields keep their old values until the
// functions that pick a target set them.
void ResetEventRecord() {
  voraScript.iNPCID = voraScript.iNPC2ID = voraScript.iNPC3ID = -1;
  voraScript.iObjectID = -1;
  voraScript.iItemObjectID = -1;
}

// Takes a file whose read has ended: checked, then it may run; refused, it is given back.
int32_t Install(uint8_t* file, uint32_t size, const char* path) {
  char why[160];
  if (!voraScriptCheck(file, size, why, sizeof why)) {
    voraDebugPrintf("Load script file: [ %s ] REFUSED: %s\n", path, why);
    PlatformLog("ERROR: script file %s refused: %s\n", path, why);
    // The file belongs to this function from the call on. With the buffer pointer cleared the
    // command count reads as 0, so the running script ends at its next step.
    GxoFree(file);
    S.voraScriptBuf = nullptr;
    S.size = 0;
    return -1;
  }
  S.voraScriptBuf = file;
  S.size = size;
  return 1;
}

// The pick-up script comes from a table in the program, laid out in memory just as a script file
// would be, so that the rest of the interpreter needs no special case.
int32_t BuildItemScript() {
  uint8_t* buf = static_cast<uint8_t*>(GxoMalloc(kVoraItemScriptSize, GXO_MEM_SECTION, kScriptSection));
  if (buf == nullptr) return -1;
  std::memset(buf, 0, kVoraItemScriptSize);
  // The first word is the record count, lowest byte first; the memset has already zeroed its two
  // upper bytes.
  buf[0] = uint8_t(kVoraRecordMax & 0xff);
  buf[1] = uint8_t(kVoraRecordMax >> 8);
  for (int32_t r = 0; r < kVoraItemScriptRecords; r++) {
    uint8_t* rec = buf + kVoraRecordOffset + 40 * uint32_t(r);
    // Reads the record as ten consecutive 32-bit words, the command and then its arguments, which
    // make up the 40 bytes of a file record.
    const int32_t* words = &voraItemScript[r].command;
    // Written byte by byte, so the layout does not depend on the machine: a word 0x0102 becomes 02
    // 01 00 00.
    for (int k = 0; k < 10; k++)
      for (int b = 0; b < 4; b++) rec[4 * k + b] = uint8_t(uint32_t(words[k]) >> (8 * b));
  }
  return Install(buf, kVoraItemScriptSize, "item.scb");
}

void LoadFailed(const char* path) {
  voraDebugPrintf("Load script file: [ %s ] FAILED\n", path);
  PlatformLog("ERROR: script file %s could not be read\n", path);
  S.voraScriptBuf = nullptr;
  S.size = 0;
}

// The character slot of a resident of the map's list, -1 past it.
int32_t NpcSlot(int32_t npc) { return npc < 0 ? -1 : voraWorld().npcGetCharaSlot(npc); }
int32_t SlotModel(int32_t slot) { return slot < 0 ? -1 : voraWorld().charaGetModelId(slot); }

// The resident of a kind becomes the interaction's NPC.
void SetNpcOfKind(int32_t kind) {
  // When no resident of the kind is here the index is negative, slot and model become -1, and
  // StartNpcScript does nothing.
  voraScript.iNPCID = voraWorld().npcFindKind(kind);
  voraScript.iNPCChrID = NpcSlot(voraScript.iNPCID);
  voraScript.iNPCModelID = SlotModel(voraScript.iNPCChrID);
}

// Passing -1 clears a companion's slot and model too, so nobody from an earlier talk remains.
void SetCompanions(int32_t second, int32_t third) {
  voraScript.iNPC2ID = second;
  voraScript.iNPC2ChrID = NpcSlot(second);
  voraScript.iNPC2ModelID = SlotModel(voraScript.iNPC2ChrID);
  voraScript.iNPC3ID = third;
  voraScript.iNPC3ChrID = NpcSlot(third);
  voraScript.iNPC3ModelID = SlotModel(voraScript.iNPC3ChrID);
}

void StartNpcScript() {
  if (voraScript.iNPCID < 0) return;
  voraStartScript(voraWorld().npcGetScript(voraScript.iNPCID));
}

// A snapshot taken when a start is attempted; the fields must stay in this order because they are
// copied as one block.
void CopyGameTime() {
  const wemGameTime* t = kmwemGetGameTime();
  const int32_t words[7] = {t->year, t->month, t->day, t->hour, t->minute, t->second, t->week};
  std::memcpy(voraScript.gameTime, words, sizeof words);
}

K5WVector Add(const K5WVector& a, const K5WVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 1.0f}; }

// The orbit camera: the eye offset turned about the vertical axis by the heading, around the target.
void ApplyOrbit() {
  const VoraWorld& w = voraWorld();
  // Target first, because the eye is placed relative to it.
  S.cam_target = Add(S.cam_base_target, S.cam_target_ofs);
  const float ox = S.cam_eye_ofs.x;
  const float oy = S.cam_eye_ofs.y + S.cam_eye_adj.y;
  const float oz = S.cam_eye_ofs.z + S.cam_eye_adj.z;
  // The adjustment's x is an angle in degrees added to the heading, while its y and z shift the
  // eye offset itself. With offset (0, 0, 100) a heading of 0 puts the eye at z + 100, and a
  // quarter turn puts it at x + 100.
  const float h = S.cam_heading + S.cam_eye_adj.x * kPi / 180.0f;
  const float c = std::cos(h), s = std::sin(h);
  S.cam_eye = {S.cam_target.x + ox * c + oz * s, S.cam_target.y + oy, S.cam_target.z - ox * s + oz * c, 1.0f};
  w.cameraSetPosTarget(&S.cam_eye, &S.cam_target);
}

// Called after voraMoveUpdate, so a moving eye or target shows in the same frame. VORA_CAM_GAME
// has no case here, and the camera is then left as it is.
void ApplyCamera() {
  const VoraWorld& w = voraWorld();
  switch (S.camera_mode) {
    case VORA_CAM_EYE: w.cameraSetPos(&S.cam_eye); break;
    case VORA_CAM_EYE_TARGET: w.cameraSetPosTarget(&S.cam_eye, &S.cam_target); break;
    case VORA_CAM_ORBIT_MOVING: ApplyOrbit(); break;
    case VORA_CAM_ORBIT_PLAYER:
    case VORA_CAM_ORBIT_NPC:
    case VORA_CAM_ORBIT_NPC2:
    case VORA_CAM_ORBIT_NPC3:
    case VORA_CAM_ORBIT_PAIR: {
      // The debug pads nudge the orbit while a button is held.
      const uint32_t p2 = w.padHeld(2), p3 = w.padHeld(3);
      if (p2 & 0x004) S.cam_eye_adj.z += 1.0f;
      if (p2 & 0x010) S.cam_eye_adj.z -= 1.0f;
      if (p2 & 0x020) S.cam_eye_adj.x += 1.0f;
      if (p2 & 0x008) S.cam_eye_adj.x -= 1.0f;
      if (p2 & 0x100) S.cam_eye_adj.y -= 1.0f;
      if (p2 & 0x400) S.cam_eye_adj.y += 1.0f;
      if (p2 & 0x800) S.cam_target_ofs.y -= 1.0f;
      if (p2 & 0x200) S.cam_target_ofs.y += 1.0f;
      if (p3 & 0x004) S.cam_target_ofs.z += 1.0f;
      if (p3 & 0x010) S.cam_target_ofs.z -= 1.0f;
      if (p3 & 0x020) S.cam_target_ofs.x -= 1.0f;
      if (p3 & 0x008) S.cam_target_ofs.x += 1.0f;
      if (p3 & 0x100) S.cam_target_ofs.y -= 1.0f;
      if (p3 & 0x400) S.cam_target_ofs.y += 1.0f;
      ApplyOrbit();
      w.cameraUpdate();
      break;
    }
    default: break;
  }
}

// Sets the entity of a slot type to a value.
void ApplySlot(int32_t type, const K5WVector& v) {
  const VoraWorld& w = voraWorld();
  const VoraScriptRecord& e = voraScript;
  switch (type) {
    case VORA_MOVE_PLAYER_ROT: w.charaSetRot(e.iPlayerChrID, &v); break;
    case VORA_MOVE_PLAYER_SCALE: w.charaSetScale(e.iPlayerChrID, &v); break;
    case VORA_MOVE_NPC_POS: w.charaSetPos(e.iNPCChrID, &v); break;
    case VORA_MOVE_NPC_ROT: w.charaSetRot(e.iNPCChrID, &v); break;
    case VORA_MOVE_NPC_SCALE: w.charaSetScale(e.iNPCChrID, &v); break;
    case VORA_MOVE_OBJECT_POS: w.objectSetPos(e.iObjectID, &v); break;
    case VORA_MOVE_OBJECT_ROT: w.objectSetRot(e.iObjectID, &v); break;
    case VORA_MOVE_OBJECT_SCALE: w.objectSetScale(e.iObjectID, &v); break;
    case VORA_MOVE_ITEM_POS: w.itemObjectSetPos(e.iItemObjectID, &v); break;
    case VORA_MOVE_ITEM_ROT: w.itemObjectSetRot(e.iItemObjectID, &v); break;
    case VORA_MOVE_ITEM_SCALE: w.itemObjectSetScale(e.iItemObjectID, &v); break;
    // The camera types only store the value here; ApplyCamera passes it on, if the current camera
    // mode uses that field.
    case VORA_MOVE_CAM_EYE: S.cam_eye = v; break;
    case VORA_MOVE_CAM_TARGET: S.cam_target = v; break;
    case VORA_MOVE_CAM_TARGET_OFS: S.cam_target_ofs = v; break;
    case VORA_MOVE_CAM_EYE_ADJ: S.cam_eye_adj = v; break;
    case VORA_MOVE_NPC2_POS: w.charaSetPos(e.iNPC2ChrID, &v); break;
    case VORA_MOVE_NPC2_ROT: w.charaSetRot(e.iNPC2ChrID, &v); break;
    case VORA_MOVE_NPC2_SCALE: w.charaSetScale(e.iNPC2ChrID, &v); break;
    case VORA_MOVE_NPC3_POS: w.charaSetPos(e.iNPC3ChrID, &v); break;
    case VORA_MOVE_NPC3_ROT: w.charaSetRot(e.iNPC3ChrID, &v); break;
    case VORA_MOVE_NPC3_SCALE: w.charaSetScale(e.iNPC3ChrID, &v); break;
    default: w.charaSetPos(e.iPlayerChrID, &v); break;  // VORA_MOVE_PLAYER_POS, and 23 or more
  }
}

// The scripts an interaction starts by number (the script names' order).
constexpr int32_t kScriptItem = 29, kScriptStone = 91, kScriptBottleGet = 93, kScriptBottlePost = 94,
                  kScriptNewspaper = 95, kScriptStatue = 109;

// A counter or the post box on the player's cell. True when a start was reached.
bool InteractAtCell(const int32_t cell[2]) {
  const VoraWorld& w = voraWorld();
  VoraScriptRecord& e = voraScript;
  // A signboard on the cell goes before any other object there.
  int32_t object = w.objectFindSignboardAtCell(cell[0], cell[1]);
  if (object < 0) object = w.objectFindAtCell(cell[0], cell[1]);
  e.iObjectID = object;
  e.iObjectModelID = object < 0 ? -1 : w.objectGetModelId(object);
  if (e.iObjectModelID != -1 && w.objectIsVisible(object)) {
    // Pairs of a counter's model and the kind of resident who serves at it.
    static const int32_t kCounters[][2] = {{1467, 281}, {1468, 293}, {1469, 278}, {1472, 280},
                                           {1475, 271}, {1479, 260}, {1487, 304}};
    for (const auto& c : kCounters)
      if (e.iObjectModelID == c[0]) {
        SetNpcOfKind(c[1]);
        StartNpcScript();
        // The press counts as handled even if that resident is absent or the start is refused, so
        // no other target is tried.
        return true;
      }
    if (e.iObjectModelID == 1485) {
      // With no resident set, voraStartScript has nobody to stop for a talk.
      e.iNPCID = -1;
      voraStartScript(kScriptBottlePost);
      return true;
    }
  }
  e.iObjectID = -1;
  return false;
}

// The nearest resident in front (-1 none) with the two that follow it in the map's list.
bool InteractResident(int32_t npc) {
  if (npc < 0) return false;
  const VoraWorld& w = voraWorld();
  VoraScriptRecord& e = voraScript;
  voraDebugPrintf("voraScript.iNPCID = %d\n", npc);
  e.iPlayerModelID = SlotModel(e.iPlayerChrID);
  e.iNPCChrID = NpcSlot(npc);
  e.iNPCModelID = SlotModel(e.iNPCChrID);
  switch (e.iNPCModelID) {
    case 260:
    case 271:
    case 278:
    case 280:
    case 281:
    case 289:
    case 290:
    case 291:
    case 293:
    // Returning false lets the same press go on to the monument, the item and the shop counter.
    case 304: return false;  // these speak only through their counters and monuments
    case 320:
    case 321:
      // Addressing either companion starts the script of kind 319, with 320 and 321 always in the
      // same companion places.
      SetNpcOfKind(319);
      SetCompanions(w.npcFindKind(320), w.npcFindKind(321));
      StartNpcScript();
      return true;
    default: {
      // The next two residents of the map's list, none past its end.
      const int32_t count = w.npcCount();
      // Resident 3 in a list of 5 gets companions 4 and -1.
      SetCompanions(npc + 1 < count ? npc + 1 : -1, npc + 2 < count ? npc + 2 : -1);
      StartNpcScript();
      return true;
    }
  }
}

// The crossword monument, a stone or a wooden sign in front.
bool InteractMonument() {
  const VoraWorld& w = voraWorld();
  VoraScriptRecord& e = voraScript;
  if (e.iObjectID < 0) return false;
  voraDebugPrintf("voraScript.iObjectID = %d\n", e.iObjectID);
  e.iObjectModelID = w.objectGetModelId(e.iObjectID);
  if (e.iObjectModelID == 1559) {
    // The crossword monument: Moguyan and his two friends come while its crossword is open.
    const bool solved =
        qujIsSecondIsland() ? kmvoraGetEventFlag(23) != 0 : (kmvoraGetEventFlag(1) != 0 || kmvoraGetEventFlag(25) != 0);
    // A solved crossword falls through: 1559 is neither of the sign models below, so the function
    // returns false and the press moves on to items.
    if (!solved) {
      voraDebugPrintf("もぐやんを探して設定\n");
      SetNpcOfKind(289);
      SetCompanions(w.npcFindKind(290), w.npcFindKind(291));
      StartNpcScript();
      K5WVector at;
      w.objectGetPos(e.iObjectID, &at);
      // Brings all three to the monument's position; one that is not on this map has slot -1 and
      // is passed over.
      for (const int32_t slot : {e.iNPCChrID, e.iNPC2ChrID, e.iNPC3ChrID})
        if (slot >= 0) w.charaSetPos(slot, &at);
      return true;
    }
  }
  if (e.iObjectModelID == 1666 || e.iObjectModelID == 1667) {
    voraDebugPrintf("石碑・木の看板\n");
    e.iNPCID = -1;
    voraStartScript(kScriptStone);
    return true;
  }
  return false;
}

// An item object in front, or else on the player's cell.
bool InteractItem(const int32_t cell[2]) {
  const VoraWorld& w = voraWorld();
  VoraScriptRecord& e = voraScript;
  // The item in front has priority, and the player's own cell is searched only when there is none.
  if (e.iItemObjectID == -1) e.iItemObjectID = w.itemObjectFindAtCell(cell[0], cell[1]);
  voraDebugPrintf("item : voraScript.iItemObjectID = %d\n", e.iItemObjectID);
  // No item is picked up while the LAN status is set, and hidden or invisible items do not react.
  if (e.iItemObjectID < 0 || (kmStatusFlags & KM_STATUS_LAN) || w.itemObjectIsHidden(e.iItemObjectID) ||
      !w.itemObjectIsVisible(e.iItemObjectID))
    return false;
  const int32_t model = w.itemObjectGetModelId(e.iItemObjectID);
  e.iItemModelID = model;
  // Two numberings share the model field: 0 to 256 go through one conversion, all other models
  // through the other.
  e.iItemID = model >= 0 && model <= 256 ? kmwemConvIDSub2ItemData(model) : kmwemConvIDModel2ItemData(model);
  // Presets the quantity and item for the script that is about to start.
  e.work_num = 1;
  e.work_item = e.iItemID;
  e.iNPCID = -1;
  if (model == 454) {
    voraStartScript(kScriptBottleGet);
    return true;
  }
  if (model == 455) {
    voraStartScript(kScriptNewspaper);
    return true;
  }
  // A negative item number must not reach the statue conversion, so it counts as no statue.
  const int32_t statue = e.iItemID < 0 ? -1 : kmwemConvIDItemData2Statue(e.iItemID);
  if (statue != -1) {
    voraStartScript(kScriptStatue);
    kmwemSetStatuePresentFlag(statue);
    return true;
  }
  // The bottle, newspaper and statues have been dealt with above. Model 452 and anything outside
  // these ranges starts nothing.
  if ((model >= 0 && model <= 256) || (model >= 438 && model <= 725 && model != 452)) {
    voraStartScript(kScriptItem);
    return true;
  }
  return false;
}

// The two counters' cells of the shops.
bool InteractShopCounter(const int32_t cell[2]) {
  const int32_t map = voraScript.iMapID;
  // The player must stand on cell (3, 1) or (3, 2). Map 100 is served by kind 285, map 101 by kind
  // 286.
  if ((map != 100 && map != 101) || cell[0] != 3 || (cell[1] != 1 && cell[1] != 2)) return false;
  SetNpcOfKind(map == 100 ? 285 : 286);
  StartNpcScript();
  return true;
}

// The interaction of a circle press: the first target that has a script starts it. Returns 1 when a
// start was reached (taken or refused), 0 when nothing was found.
int32_t Interact() {
  const VoraWorld& w = voraWorld();
  VoraScriptRecord& e = voraScript;
  e.iMapID = kmwemGetPlayerMapID();
  voraDebugPrintf("voraScript.iMapID = %d\n", e.iMapID);
  e.iPlayerChrID = w.playerCharaSlot();
  voraDebugPrintf("voraScript.iPlayerChrID = %d\n", e.iPlayerChrID);
  // Must come before the searches, so that a target from an earlier press cannot be taken for a
  // new one.
  ResetEventRecord();
  int32_t cell[2] = {0, 0};
  w.playerGetGridPos(cell);
  if (InteractAtCell(cell)) return 1;
  // The nearest resident, monument or item in front.
  int32_t npc = -1, front = -1, item = -1;
  w.npcFindNearest(&npc, &front, &item);
  e.iNPCID = npc;
  e.iObjectID = front;
  e.iItemObjectID = item;
  // The order is the priority: each function runs only if those before it returned false, so a
  // resident who can speak hides an item lying in front.
  return InteractResident(npc) || InteractMonument() || InteractItem(cell) || InteractShopCounter(cell) ? 1 : 0;
}

}  // namespace

const char* voraLoadStateName(int32_t state) {
  static const char* const kNames[] = {"ready", "reading", "late motion"};
  return state >= 0 && state < int32_t(std::size(kNames)) ? kNames[state] : "?";
}

void voraDebugPrintf(const char* fmt, ...) {
  if (!PlatformLogEnabled()) return;
  // the scripts' texts are Shift-JIS: the framework's log shows them as UTF-8
  char text[1024];
  va_list ap;
  va_start(ap, fmt);
  // Longer messages are cut to 1023 bytes plus the terminator.
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  // Passed as an argument, not as the format, so a percent sign in the finished text is printed
  // and not interpreted.
  GxoPrintf("%s", text);
}

void voraScriptStartUp() {
  // The default goes in before the key is registered, since the key refers to this same field.
  voraScript.kurere_A = 2;
  qujIniRegist("kurere_A", QUJ_INI_INT, &voraScript.kurere_A, nullptr);
  // the bonus puzzle is laid out afresh at every start (a loaded game brings its own layout)
  voraJigsawSetSolved(kVoraJigsawBonus);
  voraJigsawShuffle(kVoraJigsawBonus);
}

void voraInitScript() {
  voraDebugPrintf("enter init voraScript.\n");
  // -1 means there is no camera to restore, which voraEndScript tests.
  S.saved_camera = -1;
  S.load_state = VORA_LOAD_READY;
  kmvoraSetPawnshopFlag(0);
  voraDebugPrintf("exit init voraScript.\n");
}

void voraStartScript(int32_t s) {
  voraDebugPrintf("Script start:%d\n", s);
  voraDebugPrintf("loading:%d %s\n", S.load_state, voraLoadStateName(S.load_state));
  // A start during a running read would replace the file being waited for.
  if (S.load_state == VORA_LOAD_READING) return;
  CopyGameTime();
  voraScript.iMapID = kmwemGetPlayerMapID();
  const int32_t map = voraScript.iMapID;
  // On map 92 only a running event blocks the start, and the speaker is always the resident of
  // kind 304, whatever the caller had chosen.
  if (map == 92) {
    if (kmStatusFlags & KM_STATUS_EVENT) return;
    SetNpcOfKind(304);
  } else if (map != 5 && map != 3) {
    static const struct {
      uint32_t bit;
      const char* line;
    } kBusy[] = {{KM_STATUS_MSGWIN, "メッセージウィンドウが動いている\n"},
                 {KM_STATUS_MENU, "メニューが動いている\n"},
                 {KM_STATUS_MINIGAME, "ミニゲームが動いている\n"},
                 {KM_STATUS_EVENT, "イベントが動いている\n"},
                 {KM_STATUS_FADE, "フェードが動いている\n"}};
    // This loop only logs the reasons; the mask test after it does the refusing.
    for (const auto& b : kBusy)
      if (kmStatusFlags & b.bit) voraDebugPrintf("%s", b.line);
    if (kmStatusFlags & 0x1f) return;
  }
  if (S.running == 1 || S.ready != 1) return;
  char path[96];
  // Resolved before any state changes. Otherwise an unknown number would leave the event status
  // set with no script to clear it.
  if (voraScriptPath(s, path, sizeof path) != 0) {
    voraDebugPrintf("Script start: no script %d\n", s);
    return;
  }
  kmStatusFlags |= KM_STATUS_EVENT;
  S.running = 1;
  S.ready = 0;
  // Kept so that voraEndScript can put the player's camera back.
  S.saved_camera = voraWorld().cameraGetType();
  S.camera_mode = VORA_CAM_GAME;
  voraDebugPrintf("Script start : %d\n", s);
  // Maps 3, 5 and 92 have the script in place before this call returns. Elsewhere the read goes on
  // in the background and voraUpdateScript waits for it.
  if (map == 5 || map == 3 || map == 92)
    voraScriptLoadSync(path);
  else
    voraScriptLoad(path);
  voraWorld().playerPlayMotion(1, 1);
  if (voraScript.iNPCID != -1) voraWorld().npcStopForTalk(voraScript.iNPCID);
  voraScript.talk_motion = 1;
  // Only these work values start from 0; the others are not touched here, so a later script can
  // still read them.
  voraScript.work_exp = 0;
  voraScript.work_stamp = 0;
  voraScript.iTalkActor = -1;
  voraScript.wait_count = 0;
  S.select_num = 0;
  S.debug_ofs = 0;
  // A hold flag left set would make voraUpdateScript go on pulling an item to somebody's hand.
  voraScript.bPlayerHold = 0;
  voraScript.bNPCHold = 0;
}

// Also reached from the debug pad in mid-script, so it resets everything itself and does not rely
// on how far the script got.
void voraEndScript() {
  kmStatusFlags &= ~KM_STATUS_EVENT;
  S.ready = 1;
  S.running = 0;
  // voraStartScript does not reset the position, so it has to return to 0 here.
  S.pc = 0;
  const VoraWorld& w = voraWorld();
  if (S.saved_camera != -1) {
    w.cameraSetTypeTarget(S.saved_camera, w.playerCharaSlot());
    w.cameraUpdate();
    S.saved_camera = -1;
  }
  w.lightApplyPreset(0.0f);
  w.playerPlayMotion(1, 1);
  w.playerSetPartsVisible(1);
  w.closeMsgWin();
  w.closeNamePlate();
  // The pointers into the script section are dropped before the section is cleared below, so none
  // is left dangling.
  readingFile = nullptr;
  S.load_state = VORA_LOAD_READY;
  S.voraScriptBuf = nullptr;
  S.size = 0;
  GxoClearSectionMem(kScriptSection);
}

int32_t voraScriptLoad(const char* path) {
  voraDebugPrintf("Load script file: [ %s ]\n", path);
  S.voraScriptBuf = nullptr;
  S.size = 0;
  // No file is read for the pick-up script. It is ready at once, even through this asynchronous
  // path.
  if (std::strstr(path, "item.scb") != nullptr) {
    S.load_state = VORA_LOAD_READY;
    return BuildItemScript();
  }
  void* file = DivFileMalloc(path, GXO_MEM_SECTION, kScriptSection);
  if (file == nullptr) {
    LoadFailed(path);
    return -1;
  }
  // The block is not yet filled, so it is kept apart from voraScriptBuf. Until the read ends, the
  // accessors behave as if no script were loaded.
  readingFile = static_cast<uint8_t*>(file);
  std::snprintf(readingPath, sizeof readingPath, "%s", path);
  S.load_state = VORA_LOAD_READING;
  return 1;
}

int32_t voraScriptLoadSync(const char* path) {
  voraDebugPrintf("Load script file: [ %s ]\n", path);
  S.voraScriptBuf = nullptr;
  S.size = 0;
  if (std::strstr(path, "item.scb") != nullptr) {
    S.load_state = VORA_LOAD_READY;
    return BuildItemScript();
  }
  void* file = GxoLoadFile(path, GXO_MEM_SECTION, kScriptSection);
  uint32_t size = 0;
  // Install needs the size for its check, so a block whose size cannot be told counts as a failed
  // load.
  if (file == nullptr || !GxoLoadedBlockSize(file, &size)) {
    LoadFailed(path);
    return -1;
  }
  voraDebugPrintf("後読みモーションチェック:%d\n", voraScript.iNPCModelID);
  voraDebugPrintf("読み込み完了\n");
  S.load_state = VORA_LOAD_READY;
  return Install(static_cast<uint8_t*>(file), size, path);
}

// Despite the name, 1 means that a script is running and its file is no longer being read.
int32_t voraScriptIsIdle() { return S.running == 1 && S.load_state == VORA_LOAD_READY ? 1 : 0; }

int32_t voraGetScriptCount() { return S.voraScriptBuf == nullptr ? 0 : voraReadWord(S.voraScriptBuf, 0); }

voraScriptCommand* voraGetScriptRecord(int32_t pc) {
  static voraScriptCommand none;
  if (S.voraScriptBuf == nullptr || pc < 0 || pc >= kVoraRecordMax) {
    // The blank record is wiped at each use, because callers get a writable pointer and might have
    // changed it.
    none = voraScriptCommand{};
    return &none;
  }
  // Records are 40 bytes at offset 4: their words are 4-byte aligned in the loaded buffer.
  return reinterpret_cast<voraScriptCommand*>(S.voraScriptBuf + kVoraRecordOffset + 40 * uint32_t(pc));
}

const voraScriptCommand* voraGetScriptCommand(int32_t pc) { return voraGetScriptRecord(pc); }

// k is not checked here and must be a valid argument index.
int32_t voraArg(int32_t pc, int32_t k) { return voraGetScriptRecord(pc)->arg[k]; }

const char* voraGetScriptText(int32_t t) {
  // One shared buffer: the text holds until the next call. Names have a buffer of their own, so a
  // text and a name can be used together.
  static char text[kVoraTextSize];
  text[0] = '\0';
  if (S.voraScriptBuf == nullptr || t < 0 || t >= kVoraTextMax) return text;
  std::memcpy(text, S.voraScriptBuf + kVoraTextOffset + uint32_t(t) * kVoraTextSize, kVoraTextSize - 1);
  // A text that fills its whole field without a terminator loses its last byte and is still
  // properly ended.
  text[kVoraTextSize - 1] = '\0';
  return text;
}

const char* voraGetScriptTextName(int32_t t) {
  static char name[kVoraTextNameSize];
  name[0] = '\0';
  if (S.voraScriptBuf == nullptr || t < 0 || t >= kVoraTextMax) return name;
  std::memcpy(name, S.voraScriptBuf + kVoraTextNameOffset + uint32_t(t) * kVoraTextNameSize, kVoraTextNameSize - 1);
  name[kVoraTextNameSize - 1] = '\0';
  return name;
}

const char* voraGetScriptFileText(uint32_t offset) {
  if (S.voraScriptBuf == nullptr || offset >= S.size) return nullptr;
  const char* p = reinterpret_cast<const char*>(S.voraScriptBuf + offset);
  // The pointer is given out only if a zero byte follows before the end of the file, so reading
  // the string cannot leave the buffer. It points into the file and is valid only as long as the
  // script is loaded.
  return std::memchr(p, 0, S.size - offset) != nullptr ? p : nullptr;
}

int32_t voraScriptStep() {
  const int32_t count = voraGetScriptCount();
  if (S.voraScriptBuf == nullptr || count == 0) return VORA_STEP_END;
  if (S.pc < 0 || S.pc >= count) {
    S.pc = count;
    return VORA_STEP_END;
  }
  const voraScriptCommand* r = voraGetScriptRecord(S.pc);
  if (r->command == kVoraCmdBreak) {
    // Moves on before yielding, so the next frame resumes after the break and does not meet it
    // again.
    S.pc++;
    return VORA_STEP_YIELD;
  }
  if (r->command == kVoraCmdChain) {
    char path[96];
    // Read before the section is cleared, because r points into the memory being released.
    const int32_t next = r->arg[0];
    GxoClearSectionMem(kScriptSection);
    S.voraScriptBuf = nullptr;
    S.size = 0;
    // If the number has no path, the buffer stays empty and the next step ends the script. The
    // running state and event status stay set across the change, so no other start can slip in
    // between.
    if (voraScriptPath(next, path, sizeof path) == 0) voraScriptLoad(path);
    S.pc = 0;
    return VORA_STEP_YIELD;
  }
  if (r->command < 0 || r->command >= kVoraCommandMax) {
    // The load check lets no such record run; a record rewritten since ends the script.
    S.pc = count;
    return VORA_STEP_END;
  }
  // Cleared before each command, so that a 1 afterwards can only come from the command just run.
  S.frame_end = 0;
  const int32_t old = S.pc;
  // A handler gets its own position and returns the next one. Returning the same position means it
  // is still waiting and will be called again next frame.
  const int32_t next = scpCommandTable[r->command](old);
  S.pc = next;
  // Asked again because the command may itself have dropped or replaced the script.
  if (voraGetScriptCount() == 0) return VORA_STEP_END;
  if (next >= voraGetScriptCount() || next < 0) {
    S.pc = voraGetScriptCount();
    return VORA_STEP_END;
  }
  if (next == old) return VORA_STEP_YIELD;
  if (S.frame_end == 1) return VORA_STEP_YIELD;
  return VORA_STEP_NEXT;
}

void voraUpdateScript() {
  const VoraWorld& w = voraWorld();
  VoraScriptRecord& e = voraScript;
  bool interacted = false;
  if (!S.running) {
    e.iMapID = kmwemGetPlayerMapID();
    // These two maps start their resident's script without a button. While none is running the
    // attempt is repeated every frame.
    if (e.iMapID == 5 || e.iMapID == 3) {
      SetNpcOfKind(e.iMapID == 5 ? 279 : 314);
      StartNpcScript();
    }
  }
  // Besides these status bits, the script state must be both not running and ready before a press
  // is taken.
  if (!(kmStatusFlags & (KM_STATUS_MENU | KM_STATUS_MINIGAME | KM_STATUS_EVENT)) && (w.padPressed(0) & kCircle) &&
      !S.running && S.ready == 1)
    interacted = Interact() != 0;
  // The debug pad is skipped in a frame whose press was handled, so it cannot end a script that
  // has just been started.
  if (!interacted) {
    const uint32_t debug = w.padPressed(3);
    if (debug & 0x001) voraEndScript();
    if (debug & 0x800) kmvoraSetDebugMode(kmvoraGetDebugMode() == 1 ? 0 : 1);
  }
  if (S.running != 1) return;
  if (S.load_state == VORA_LOAD_READING) {
    // Until the read has ended no command, movement or camera step runs.
    if (!GxoIsDivFileEnd()) return;
    voraDebugPrintf("読み込み完了\n");
    voraDebugPrintf("後読みモーションチェック:%d\n", e.iNPCModelID);
    uint32_t size = 0;
    uint8_t* file = readingFile;
    readingFile = nullptr;
    S.load_state = VORA_LOAD_READY;
    if (file == nullptr || !GxoLoadedBlockSize(file, &size))
      LoadFailed(readingPath);
    else
      Install(file, size, readingPath);
  }
  // A held item is put back at the hand every frame, 5 units higher in y, with gravity off so that
  // it does not fall between updates.
  if (e.bPlayerHold == 1) {
    K5WVector p;
    w.playerGetHoldPos(&p);
    p.y += 5.0f;
    w.itemObjectSetPos(e.iItemObjectID, &p);
    w.itemObjectSetGravityFlag(e.iItemObjectID, 0);
  }
  if (e.bNPCHold == 1) {
    K5WVector p;
    // The hand is the middle of two bones: 28 and 29 for model 303, 30 and 31 for the others.
    if (e.iNPCModelID == 303)
      w.charaGetBoneMidPos(e.iNPCChrID, 28, 29, &p);
    else
      w.charaGetBoneMidPos(e.iNPCChrID, 30, 31, &p);
    p.y += 5.0f;
    w.itemObjectSetPos(e.iItemObjectID, &p);
    w.itemObjectSetGravityFlag(e.iItemObjectID, 0);
  }
  // Runs any number of commands in one frame. A script that jumps in a circle must therefore
  // contain a break, a waiting command or one that sets frame_end, or this loop would not finish.
  for (;;) {
    const int32_t r = voraScriptStep();
    if (r == VORA_STEP_NEXT) continue;
    if (r == VORA_STEP_END) voraEndScript();
    break;
  }
  // After the commands, so a movement started in this frame already takes its first step.
  voraMoveUpdate();
  ApplyCamera();
}

int32_t voraGetWork(int32_t selector) {
  const VoraScriptRecord& e = voraScript;
  switch (selector) {
    case VORA_WORK_COMMON: return e.work_common;
    case VORA_WORK_COMMON2: return e.work_common2;
    case VORA_WORK_COMMON3: return e.work_common3;
    case VORA_WORK_FLAG: return e.work_flag;
    case VORA_WORK_RAND: return e.work_rand;
    case VORA_WORK_TALK: return e.work_talk;
    case VORA_WORK_MONEY: return e.work_money;
    case VORA_WORK_SELECT: return e.work_select;
    case VORA_WORK_VALUE8: return e.work_value8;
    case VORA_WORK_EXP: return e.work_exp;
    // Folds the time bands into three: bands 1 and 2 give 0, 3 and 4 give 1, the rest 2.
    case VORA_WORK_TIME_BAND: {
      const int32_t band = kmwemGetTimeArea();
      if (band == 1 || band == 2) return 0;
      if (band == 3 || band == 4) return 1;
      return 2;
    }
    case VORA_WORK_NUM: return e.work_num;
    case VORA_WORK_NUM2: return e.work_num2;
    case VORA_WORK_NUM3: return e.work_num3;
    case VORA_WORK_OBJECT: return e.work_object;
    case VORA_STATUS_MONEY: return kmwemGetPlayerMoney();
    case VORA_STATUS_LEVEL: return kmwemGetPlayerLevel();
    case VORA_STATUS_LAN: return (kmStatusFlags & KM_STATUS_LAN) ? 1 : 0;
    case VORA_STATUS_SEX: return kmwemGetPlayerSex();
    case VORA_STATUS_SALES_DAY: return kmwemIsSalesDay(kmwemGetGameTime());
    case VORA_STATUS_JIGSAW: return kmvoraGetJigsawNum();
    case VORA_STATUS_STATUE:
      // Searches downwards and returns the highest statue owned plus 1: with statues 0 and 5 the
      // result is 6, and with none it is 0.
      for (int32_t n = 23; n >= 0; n--)
        if (kmwemGetStatueFlag(n)) return n + 1;
      return 0;
    case VORA_STATUS_STATUE_PRESENT:
      for (int32_t n = 23; n >= 0; n--)
        if (kmwemGetStatuePresentFlag(n)) return n + 1;
      return 0;
    case VORA_STATUS_GALEVEL: return kmbixGetGuardAngelLevel();
    case VORA_STATUS_EXP: return kmwemGetPlayerExp();
    case VORA_STATUS_SAGASHI: return kmbixGetSagashiLEVEL();
    case VORA_STATUS_STAMP: return kmwemGetPlayerStamp();
    // Gives 1 only if all three results are non-zero and statues 32 to 39 are all owned.
    case VORA_STATUS_SENDMESSAGE: {
      for (int32_t i = 0; i < 3; i++)
        if (kmvoraGetPsyKensaResult(i) == 0) return 0;
      for (int32_t n = 32; n <= 39; n++)
        if (!kmwemGetStatueFlag(n)) return 0;
      return 1;
    }
    case VORA_STATUS_STATUES_24_31:
      for (int32_t n = 24; n <= 31; n++)
        if (!kmwemGetStatueFlag(n)) return 0;
      return 1;
    default: return 0;
  }
}

int32_t voraMoveStart(int32_t type, const K5WVector* from, const K5WVector* to, float frames) {
  for (VoraMoveSlot& s : S.move_slot) {
    // A finished slot is kept so that voraMoveIsDone can still see it, and is reused only for its
    // own type. A running slot is never overwritten, and with no slot available the result is -1.
    if (s.state == VORA_MOVE_FREE || (s.state == VORA_MOVE_FINISHED && s.type == type)) {
      s.state = VORA_MOVE_RUNNING;
      s.type = type;
      s.from = *from;
      s.to = *to;
      s.frames = frames;
      // Starts at 1, not 0, so the first update already moves: with 10 frames the first lies at
      // one tenth and the tenth on the target.
      s.step = 1.0f;
      if (type == VORA_MOVE_ITEM_THROW) {
        s.t = 0.0f;
        const float dx = to->x - from->x, dy = to->y - from->y, dz = to->z - from->z;
        s.distance = std::sqrt(dx * dx + dy * dy + dz * dz);
      }
      return 0;
    }
  }
  return -1;
}

int32_t voraMoveIsDone(int32_t type) {
  for (const VoraMoveSlot& s : S.move_slot)
    if (s.type == type && (s.state == VORA_MOVE_RUNNING || s.state == VORA_MOVE_FINISHED))
      return s.state == VORA_MOVE_RUNNING ? 0 : 1;
  // A type that was never started counts as done, so a script waiting for it does not hang.
  return 1;
}

// Stops the movement where it is; the end value is not applied.
void voraMoveFinish(int32_t type) {
  for (VoraMoveSlot& s : S.move_slot)
    if (s.type == type && s.state == VORA_MOVE_RUNNING) s.state = VORA_MOVE_FINISHED;
}

void voraStepToward(K5WVector* from, const K5WVector* to, float step) {
  if (from->x == to->x && from->y == to->y && from->z == to->z) return;
  float dx = to->x - from->x, dy = to->y - from->y, dz = to->z - from->z;
  const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Scales the direction to length 1, so step is the distance covered along the straight line and
  // not on each axis.
  if (len > 0.0f) dx /= len, dy /= len, dz /= len;
  const float d[3] = {dx, dz, dy};
  float* c[3] = {&from->x, &from->z, &from->y};
  const float target[3] = {to->x, to->z, to->y};
  for (int i = 0; i < 3; i++) {
    // An axis within about 0.0175 of its target is set onto it exactly, so that the equality test
    // at the top can succeed.
    if (std::fabs(target[i] - *c[i]) <= kPi / 180.0f) {
      *c[i] = target[i];
      continue;
    }
    const float before = *c[i];
    *c[i] += step * d[i];
    // An axis that would pass its target stops on it: from 0 to 20 in steps of 8 it goes 8, 16, 20
    // and does not swing about the end.
    if ((before < target[i] && *c[i] > target[i]) || (before > target[i] && *c[i] < target[i])) *c[i] = target[i];
  }
}

void voraMoveUpdate() {
  for (VoraMoveSlot& s : S.move_slot) {
    if (s.state != VORA_MOVE_RUNNING) continue;
    if (s.type == VORA_MOVE_ITEM_THROW) {
      // A thrown item: 8 units a frame across, a parabola in height.
      const float t = s.t;
      voraStepToward(&s.from, &s.to, 8.0f);
      // The path takes about distance / 8 frames, so t runs from 0 to about 2. At distance 160
      // that is 20 frames of 0.1 each.
      if (s.distance > 0.0f) s.t += 16.0f / s.distance;
      K5WVector p = s.from;
      // The added height is 0 at t = 0 and t = 2 and largest at t = 1, where distance 160 gives
      // -80. Only the copy p is bent; s.from stays on the straight line for the next step.
      p.y = s.from.y + (s.distance / 2.0f) * ((t - 1.0f) * (t - 1.0f) - 1.0f);
      voraWorld().itemObjectSetPos(voraScript.iItemObjectID, &p);
      // Height is not tested: the throw is over as soon as x and z have arrived.
      if (s.from.x == s.to.x && s.from.z == s.to.z) s.state = VORA_MOVE_FINISHED;
      continue;
    }
    K5WVector v;
    // A movement of 0 frames jumps straight to its end, which also avoids the division below.
    if (s.frames == 0.0f) {
      v = s.to;
      s.state = VORA_MOVE_FINISHED;
    } else {
      const float k = s.step / s.frames;
      v = {s.from.x + (s.to.x - s.from.x) * k, s.from.y + (s.to.y - s.from.y) * k, s.from.z + (s.to.z - s.from.z) * k,
           s.from.w + (s.to.w - s.from.w) * k};
      s.step += 1.0f;
      // The last frame uses the end value itself, so no rounding error remains. With 2.5 frames
      // the second update already finishes, because step has become 3.
      if (s.step > s.frames) {
        v = s.to;
        s.state = VORA_MOVE_FINISHED;
      }
    }
    ApplySlot(s.type, v);
  }
}

// The point halfway between the player and the resident, each taken at position plus the camera
// offset of its model. At x 100 and 140 with no x offsets the result is 120. Both slots and models
// must have been set by an interaction first.
void voraGetCamPair(K5WVector* out) {
  const VoraWorld& w = voraWorld();
  K5WVector p, n, po, no;
  w.charaGetPos(voraScript.iPlayerChrID, &p);
  w.charaGetPos(voraScript.iNPCChrID, &n);
  w.cameraGetTargetOffset(voraScript.iPlayerModelID, &po);
  w.cameraGetTargetOffset(voraScript.iNPCModelID, &no);
  *out = {(p.x + po.x + n.x + no.x) / 2.0f, (p.y + po.y + n.y + no.y) / 2.0f, (p.z + po.z + n.z + no.z) / 2.0f, 1.0f};
}
