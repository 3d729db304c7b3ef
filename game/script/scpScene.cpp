// Script commands for the 3D scene: scale actors over time, the orbit camera, visibility, motions,
// residents running to the player, map objects and items put up, taken away and held, field effects
// and lights.
#include <cmath>

#include "game/field/qujMap.h"
#include "game/hobi/hobiItemWin.h"
#include "game/script/scpCommands.h"
#include "game/script/voraNPC.h"
#include "game/script/voraScript.h"
#include "game/script/voraWorld.h"
#include "game/state/wemPlayer.h"

namespace {

// Performs the script's scene commands: every command takes the index of its record, reads its
// arguments with voraArg, acts through the function table of voraWorld() and returns the index to
// go on with. A wait returns its own index until the thing it waits for is done; the rest return
// pc + 1, also when the target is one they do not know. Actors, objects and items are reached
// through the ids kept in voraScript, so a command that puts something up decides what later ones
// scale, hide or delete. The orbit camera keeps its parts in voraScriptState, where scpTarget
// fills them and scpRandTarget shifts them.
constexpr float kPi = 3.1415927f;
VoraScriptRecord& E = voraScript;
VoraScriptState& S = voraScriptState;

float ArgF(int32_t pc, int32_t k) { return float(voraArg(pc, k)); }
// The w of both arguments is dropped and the result gets 1, so the sum is again a position.
K5WVector Add(const K5WVector& a, const K5WVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 1.0f}; }

// The character slot of a motion target: 0 the player, 1 the resident, 7 and 8 the second and third.
int32_t Slot(int32_t target) {
  switch (target) {
    case 0: return E.iPlayerChrID;
    case 1: return E.iNPCChrID;
    case 7: return E.iNPC2ChrID;
    case 8: return E.iNPC3ChrID;
    // No slot; the motion commands test the target before they call, so -1 does not reach the
    // world from them.
    default: return -1;
  }
}

// Gives the move type of targets 0 to 3 and -1 for others. scpScale and scpScaleWait both go
// through it, so the wait asks about the same move that the scale started.
int32_t ScaleType(int32_t target) {
  static const int32_t kTypes[4] = {VORA_MOVE_PLAYER_SCALE, VORA_MOVE_NPC_SCALE, VORA_MOVE_OBJECT_SCALE,
                                    VORA_MOVE_ITEM_SCALE};
  return target >= 0 && target < 4 ? kTypes[target] : -1;
}

// Shared by scpVisible and scpInvisible. The first argument picks the target, and 16 reads a
// second one for the node of the resident; unknown targets change nothing.
void SetVisible(int32_t pc, uint8_t on) {
  const VoraWorld& w = voraWorld();
  switch (voraArg(pc, 0)) {
    case 0: w.playerSetPartsVisible(on); break;
    case 1: w.charaSetVisible(E.iNPCChrID, on); break;
    case 3:
    case 11: w.itemObjectSetVisibleFlag(E.iItemObjectID, on); break;
    case 10:
      // Node 2 alone is switched, not the whole object, and the cross objects are refreshed after
      // the change.
      w.objectSetNodeVisible(E.iObjectID, 2, on);
      kmvoraRefreshCrossObjects();
      break;
    case 16: w.charaSetNodeVisible(E.iNPCChrID, voraArg(pc, 1), on); break;
    case 18: kmhobiSetItemWinVisible(on); break;
    default: break;
  }
}

}  // namespace

int32_t scpTilt(int32_t pc) {
  voraDebugPrintf("scpTilt\n");
  return pc + 1;
}

int32_t scpWaitTilt(int32_t pc) {
  voraDebugPrintf("scpWaitTilt\n");
  return pc + 1;
}

// Starts a move from the target's present scale to a uniform one given in percent and goes on at
// once; scpScaleWait is the command that holds the script until the move is done.
int32_t scpScale(int32_t pc) {
  voraDebugPrintf("scpScale\n");
  const VoraWorld& w = voraWorld();
  const int32_t target = voraArg(pc, 0);
  const int32_t type = ScaleType(target);
  if (type < 0) return pc + 1;
  K5WVector from;
  switch (target) {
    case 0: w.charaGetScale(E.iPlayerChrID, &from); break;
    case 1: w.charaGetScale(E.iNPCChrID, &from); break;
    case 2: w.objectGetScale(E.iObjectID, &from); break;
    // Target 3 only: ScaleType has already turned away everything outside 0 to 3.
    default: w.itemObjectGetScale(E.iItemObjectID, &from); break;
  }
  voraScriptCommand* r = voraGetScriptRecord(pc);
  // A length of 0 becomes 15. The value is written into the record itself, so the same command run
  // again reads 15 as well.
  if (r->arg[2] == 0) r->arg[2] = 15;
  const float s = ArgF(pc, 1) / 100.0f;
  // All three axes get the same factor, for example 150 gives 1.5; w is carried over from the
  // scale just read.
  const K5WVector to{s, s, s, from.w};
  voraMoveStart(type, &from, &to, float(r->arg[2]));
  return pc + 1;
}

// Stays on this command while the move of the target's type runs. An unknown target has no move
// and passes, otherwise the script would hang here.
int32_t scpScaleWait(int32_t pc) {
  const int32_t type = ScaleType(voraArg(pc, 0));
  return type >= 0 && voraMoveIsDone(type) == 0 ? pc : pc + 1;
}

int32_t scpCamera(int32_t pc) {
  voraDebugPrintf("scpCamera\n");
  const int32_t target = voraArg(pc, 0);
  // Only the player and the resident can be followed; other targets leave the camera and its mode
  // as they are.
  if (target != 0 && target != 1) return pc + 1;
  S.camera_mode = VORA_CAM_FOLLOW;
  voraWorld().cameraSetTypeTarget(0, target == 0 ? E.iPlayerChrID : E.iNPCChrID);
  return pc + 1;
}

// Gives the camera back to the game: the type held in saved_camera is set on the player, and the
// camera is updated before the frame is ended. saved_camera must hold the wanted type by then.
int32_t scpDefaultCamera(int32_t pc) {
  voraDebugPrintf("scpDefaultCamera\n");
  const VoraWorld& w = voraWorld();
  S.camera_mode = VORA_CAM_GAME;
  w.cameraSetTypeTarget(S.saved_camera, E.iPlayerChrID);
  w.cameraUpdate();
  S.frame_end = 1;
  return pc + 1;
}

// Sets up the orbit camera on one actor or on the pair. Arguments 1 to 3 shift the point looked
// at, 4 and 5 are added to the y and z of the eye offset, and 6 is an angle in degrees added to
// the heading. The eye is the looked-at point plus the offset turned by that sum.
int32_t scpTarget(int32_t pc) {
  voraDebugPrintf("scpTarget\n");
  const VoraWorld& w = voraWorld();
  const int32_t target = voraArg(pc, 0);
  int32_t mode, slot, model;
  switch (target) {
    case 0: mode = VORA_CAM_ORBIT_PLAYER, slot = E.iPlayerChrID, model = E.iPlayerModelID; break;
    case 1: mode = VORA_CAM_ORBIT_NPC, slot = E.iNPCChrID, model = E.iNPCModelID; break;
    case 7: mode = VORA_CAM_ORBIT_NPC2, slot = E.iNPC2ChrID, model = w.charaGetModelId(E.iNPC2ChrID); break;
    case 8: mode = VORA_CAM_ORBIT_NPC3, slot = E.iNPC3ChrID, model = w.charaGetModelId(E.iNPC3ChrID); break;
    // The pair has no slot or model of its own; the branch for target 9 below uses neither, so -1
    // is not passed on.
    case 9: mode = VORA_CAM_ORBIT_PAIR, slot = -1, model = -1; break;
    // Left before any camera state is written, so an unknown target keeps the running camera
    // whole.
    default: return pc + 1;
  }
  const float angle = ArgF(pc, 6);
  S.camera_mode = mode;
  w.cameraSetType(4);
  // Heading 0 is the default and stays for the player without an angle, so that shot does not turn
  // with the player.
  K5WVector rot{0, 0, 0, 1};
  if (target == 9) {
    voraGetCamPair(&S.cam_base_target);
    // With no model offset for a pair, the distance of the eye comes from arguments 4 and 5 alone;
    // the heading is the resident's.
    S.cam_eye_ofs = K5WVector{0, 0, 0, 1};
    w.charaGetRot(E.iNPCChrID, &rot);
  } else {
    K5WVector pos, ofs;
    w.charaGetPos(slot, &pos);
    w.cameraGetTargetOffset(model, &ofs);
    S.cam_base_target = Add(pos, ofs);
    w.cameraGetEyeOffset(model, &S.cam_eye_ofs);
    // the player's facing counts only when an angle is given
    if (target != 0 || voraArg(pc, 6) != 0) w.charaGetRot(slot, &rot);
  }
  // Kept without the angle of argument 6, which goes into cam_eye_adj.x; adding it here too would
  // count it twice.
  S.cam_heading = rot.y;
  S.cam_target_ofs = K5WVector{ArgF(pc, 1), ArgF(pc, 2), ArgF(pc, 3), 1.0f};
  S.cam_target = Add(S.cam_base_target, S.cam_target_ofs);
  // The parts have different units: x is an angle in degrees, y and z are lengths. scpRandTarget
  // adds to them in the same order.
  S.cam_eye_adj = K5WVector{angle, ArgF(pc, 4), ArgF(pc, 5), 1.0f};
  const float ox = S.cam_eye_ofs.x, oy = S.cam_eye_ofs.y + ArgF(pc, 4), oz = S.cam_eye_ofs.z + ArgF(pc, 5);
  // The heading is in radians and the argument in degrees, so only the angle is converted.
  const float h = S.cam_heading + angle * kPi / 180.0f;
  const float c = std::cos(h), s = std::sin(h);
  // Turns the offset about the vertical axis. With heading 0, angle 90 and an offset of x 0, z
  // 100, cosine is 0 and sine 1, so the eye stands 100 along x from the target and level with it
  // in z.
  S.cam_eye = {S.cam_target.x + ox * c + oz * s, S.cam_target.y + oy, S.cam_target.z - ox * s + oz * c, 1.0f};
  w.cameraSetPosTarget(&S.cam_eye, &S.cam_target);
  w.cameraUpdate();
  return pc + 1;
}

// Varies the resident's orbit shot by random amounts and hides the player. It changes cam_eye_adj
// without computing a new eye position here, and it adds to what is there, so repeated commands
// pile up until scpTarget writes the adjustment afresh.
int32_t scpRandTarget(int32_t pc) {
  voraDebugPrintf("scpRandTarget\n");
  const VoraWorld& w = voraWorld();
  const int32_t a = w.random(), b = w.random();
  if (a % 100 >= 80 && b % 100 >= 70) w.random();
  voraDebugPrintf("mode=%d\n", 0);
  S.camera_mode = VORA_CAM_ORBIT_NPC;
  w.cameraSetType(4);
  w.playerSetPartsVisible(0);
  // For a draw that is not negative the ranges are -15 to 14 here, -10 to 9 for the depth and -45
  // to 44 degrees for the angle.
  const float dy = float(w.random() % 30 - 15);
  const float dz = float(w.random() % 20 - 10);
  const float dh = float(w.random() % 90 - 45);
  voraDebugPrintf("dist_y:%f dist_z:%f\n", dy, dz);
  voraDebugPrintf("rot:%f\n", dh);
  S.cam_eye_adj.x += dh;
  S.cam_eye_adj.y += dy;
  S.cam_eye_adj.z += dz;
  voraDebugPrintf("CameraTgtDist.y:%f CameraTgtDist.z:%f\n", S.cam_eye_adj.y, S.cam_eye_adj.z);
  voraDebugPrintf("CameraTgtDist.x:%f\n", S.cam_eye_adj.x);
  return pc + 1;
}

int32_t scpVisible(int32_t pc) {
  voraDebugPrintf("scpVisible\n");
  SetVisible(pc, 1);
  return pc + 1;
}

int32_t scpInvisible(int32_t pc) {
  voraDebugPrintf("scpInvisible\n");
  SetVisible(pc, 0);
  return pc + 1;
}

int32_t scpModelChange(int32_t pc) {
  voraDebugPrintf("scpModelChange\n");
  if (voraArg(pc, 0) == 0) voraNPCModelChange(voraArg(pc, 1));
  return pc + 1;
}

int32_t scpMotion(int32_t pc) {
  voraDebugPrintf("scpMotion\n");
  const int32_t target = voraArg(pc, 0);
  // Only the value 1 loops; any other plays the motion once.
  const uint8_t loop = voraArg(pc, 2) == 1 ? 1 : 0;
  if (target == 0)
    voraWorld().playerPlayMotion(voraArg(pc, 1), loop);
  else if (target == 1 || target == 7 || target == 8)
    voraWorld().charaPlayMotion(Slot(target), voraArg(pc, 1), loop);
  return pc + 1;
}

// Holds the script while the target's motion plays. Targets that scpMotion does not play count as
// not busy and pass at once.
int32_t scpMotionWait(int32_t pc) {
  const int32_t target = voraArg(pc, 0);
  bool busy = false;
  if (target == 0)
    busy = voraWorld().playerIsMotionPlaying();
  else if (target == 1 || target == 7 || target == 8)
    busy = voraWorld().charaIsMotionPlaying(Slot(target));
  return busy ? pc : pc + 1;
}

// Puts an actor back to its idle motion, looped, and clears a talk animation that is still set.
// iTalkActor is not touched, so voraUpdateTalkMotion goes on working for the same speaker.
int32_t scpIdleMotion(int32_t pc) {
  const VoraWorld& w = voraWorld();
  const int32_t target = voraArg(pc, 0);
  if (target == 0) {
    w.playerPlayMotion(1, 1);
  } else if (target == 1 || target == 7 || target == 8) {
    w.charaPlayIdleMotion(Slot(target), 1);
    if (w.charaGetTalkAnim(Slot(target))) w.charaSetTalkAnim(Slot(target), 0);
  }
  return pc + 1;
}

// Starts the looped talk motion and names the speaker in iTalkActor, which voraUpdateTalkMotion
// reads while the message is typed. The target number is stored, not the slot, and 0 for the
// player makes that function do nothing.
int32_t scpSpeakMotion(int32_t pc) {
  const VoraWorld& w = voraWorld();
  const int32_t target = voraArg(pc, 0);
  if (target == 0) {
    w.playerPlayMotion(0, 1);
    E.iTalkActor = 0;
  } else if (target == 1 || target == 7 || target == 8) {
    w.charaPlayTalkMotion(Slot(target), 1);
    w.charaSetTalkAnim(Slot(target), 1);
    E.iTalkActor = target;
  }
  return pc + 1;
}

int32_t scpExtraMotion(int32_t pc) {
  const int32_t target = voraArg(pc, 0);
  if (target == 0)
    voraWorld().playerPlayMotion(3, 1);
  else if (target == 1 || target == 7 || target == 8)
    voraWorld().charaPlayExtraMotion(Slot(target), 1);
  return pc + 1;
}

namespace {

// Gives the resident's own id, which the npc calls take, while Slot gives the character slot for
// the chara calls; the two must not be mixed. -1 stands for no resident.
int32_t NpcOf(int32_t target) {
  return target == 1 ? E.iNPCID : target == 7 ? E.iNPC2ID : target == 8 ? E.iNPC3ID : -1;
}

}  // namespace

int32_t scpWalk(int32_t pc) {
  voraDebugPrintf("scpWalk\n");
  const int32_t npc = NpcOf(voraArg(pc, 0));
  if (npc >= 0) voraWorld().npcRunToPlayer(npc);
  return pc + 1;
}

// Waits until the resident has stopped or is standing; any other state keeps the script here.
// Targets without a resident pass.
int32_t scpWalkWait(int32_t pc) {
  voraDebugPrintf("scpWalkWait\n");
  const int32_t npc = NpcOf(voraArg(pc, 0));
  if (npc < 0) return pc + 1;
  const int32_t state = voraWorld().npcGetState(npc);
  return state == VORA_NPC_STOP || state == VORA_NPC_STANDING ? pc + 1 : pc;
}

// Looks up one of the extra objects and keeps it in work_object for scpObjPut. The second argument
// is a key of the table, not an index: 7 fetches object 434. A key that is not listed leaves
// work_object as it was.
int32_t scpObjGet(int32_t pc) {
  voraDebugPrintf("scpObjGet\n");
  if (voraArg(pc, 0) != 4) return pc + 1;
  static const int32_t kWhich[][2] = {{0, 427}, {1, 428}, {7, 434}, {8, 436}, {10, 437}};
  for (const auto& k : kWhich)
    if (voraArg(pc, 1) == k[0]) E.work_object = kmvoraNPCGetExtraObject(k[1]);
  return pc + 1;
}

int32_t scpObjPut(int32_t pc) {
  voraDebugPrintf("scpObjPut\n");
  const VoraWorld& w = voraWorld();
  const int32_t where = voraArg(pc, 0);
  if (where != 0 && where != 1) return pc + 1;
  // From here on iObjectID means this object, so scaling, alpha, visibility and scpObjDel all work
  // on it.
  E.iObjectID = E.work_object;
  K5WVector p;
  w.charaGetPos(where == 0 ? E.iPlayerChrID : E.iNPCChrID, &p);
  w.objectSetVisible(E.iObjectID, 1);
  w.objectSetPos(E.iObjectID, &p);
  return pc + 1;
}

int32_t scpObjDel(int32_t pc) {
  voraDebugPrintf("scpObjDel\n");
  // The object is hidden, not destroyed, and iObjectID keeps its value.
  voraWorld().objectSetVisible(E.iObjectID, 0);
  return pc + 1;
}

// Creates the item object and places it at the player's hold position, at the resident's bones or
// at the camera's pair point. The first two also set the holder's flag; the pair leaves both flags
// alone.
int32_t scpItemPut(int32_t pc) {
  voraDebugPrintf("scpItemPut\n");
  const VoraWorld& w = voraWorld();
  const int32_t where = voraArg(pc, 0);
  if (where != 0 && where != 1 && where != 9) return pc + 1;
  // For the player a missing model falls back to model 0; the other places pass the value on
  // unchanged.
  if (where == 0 && E.iItemModelID < 0) E.iItemModelID = 0;
  // The new id replaces the one held before, so scpItemDel and scpAtouch reach only the new object
  // afterwards.
  E.iItemObjectID = w.itemObjectCreate(E.iItemModelID);
  // On a failed creation the script goes on with no item, and the hold flags keep their values.
  if (E.iItemObjectID < 0) return pc + 1;
  w.itemObjectSetGravityFlag(E.iItemObjectID, 0);
  K5WVector p;
  if (where == 0) {
    w.playerGetHoldPos(&p);
    p.y += 5.0f;
    E.bPlayerHold = 1;
  } else if (where == 1) {
    // Model 303 uses bones 28 and 29 where the other models use 30 and 31.
    w.charaGetBoneMidPos(E.iNPCChrID, E.iNPCModelID == 303 ? 28 : 30, E.iNPCModelID == 303 ? 29 : 31, &p);
    p.y += 5.0f;
    E.bNPCHold = 1;
  } else {
    voraGetCamPair(&p);
    // The argument comes on top of a fixed 8, so -3 gives a shift of 5.
    p.y += 8.0f + ArgF(pc, 1);
  }
  w.itemObjectSetPos(E.iItemObjectID, &p);
  return pc + 1;
}

int32_t scpItemDel(int32_t pc) {
  voraDebugPrintf("scpItemDel\n");
  // A negative id is what a failed scpItemPut leaves behind, and there is nothing to delete then.
  if (E.iItemObjectID >= 0) voraWorld().itemObjectDeleteOrder(E.iItemObjectID);
  return pc + 1;
}

// Moves the item between holders. Values 0, 1 and 6 change the flags alone; 11 and 17 also place
// the object and switch its gravity.
int32_t scpAtouch(int32_t pc) {
  voraDebugPrintf("scpAtouch\n");
  const VoraWorld& w = voraWorld();
  switch (voraArg(pc, 0)) {
    case 0: E.bPlayerHold = 1, E.bNPCHold = 0; break;
    case 1: E.bPlayerHold = 0, E.bNPCHold = 1; break;
    case 6: E.bPlayerHold = 0, E.bNPCHold = 0; break;
    case 11: {
      E.bPlayerHold = 1;
      K5WVector p;
      w.playerGetHoldPos(&p);
      p.y += 5.0f;
      w.itemObjectSetPos(E.iItemObjectID, &p);
      w.itemObjectSetGravityFlag(E.iItemObjectID, 0);
      break;
    }
    case 17: {
      // Both flags are cleared, gravity is turned on and the item is set on the map cell in grid_x
      // and grid_y, which must be filled beforehand.
      E.bPlayerHold = 0, E.bNPCHold = 0;
      w.itemObjectSetGravityFlag(E.iItemObjectID, 1);
      K5WVector p;
      qujGridToWorld(&p, E.grid_x, E.grid_y);
      w.itemObjectSetPos(E.iItemObjectID, &p);
      voraDebugPrintf("voraScript.grid_x:%d,voraScript.grid_y:%d\n", E.grid_x, E.grid_y);
      break;
    }
    default: break;
  }
  return pc + 1;
}

// The first argument is the command's own number, not that of the effect: 5 plays effect 31, while
// 7 and 16 both play 15, one at the resident and one at the player. Numbers without a case play
// nothing.
int32_t scpEffect(int32_t pc) {
  const VoraWorld& w = voraWorld();
  K5WVector npc, player, p;
  w.charaGetPos(E.iNPCChrID, &npc);
  w.charaGetPos(E.iPlayerChrID, &player);
  const K5WVector up50{npc.x, npc.y - 50.0f, npc.z, 1.0f};
  switch (voraArg(pc, 0)) {
    case 0: w.effectPlay(4, &npc); break;
    case 1: w.effectPlay(5, &up50); break;
    case 2: w.effectPlay(6, &up50); break;
    case 3: w.effectPlay(9, &npc); break;
    case 4: w.effectPlay(10, &npc); break;
    case 5: w.effectPlay(31, &npc); break;
    case 6: w.effectPlay(12, &npc); break;
    case 7: w.effectPlay(15, &npc); break;
    case 8: w.effectPlay(16, &npc); break;
    case 9: w.effectPlay(17, &npc); break;
    case 10: w.effectPlay(23, &npc); break;
    case 11: w.effectPlay(24, &npc); break;
    case 13:
      p = {player.x, player.y - 50.0f, player.z, 1.0f};
      w.effectPlay(28, &p);
      break;
    case 14: w.effectPlay(33, &npc); break;
    case 15: w.effectPlay(34, &npc); break;
    case 16: w.effectPlay(15, &player); break;
    case 17:
      voraDebugPrintf("Grid:%d,%d\n", voraArg(pc, 1), voraArg(pc, 2));
      // The cell comes from arguments 1 and 2, not from the grid fields that scpAtouch uses.
      qujGridToWorld(&p, voraArg(pc, 1), voraArg(pc, 2));
      w.effectPlay(4, &p);
      break;
    case 18: w.effectPlay(30, &npc); break;
    case 19:
      // Giving the same bone twice yields the place of that one bone, so the effect is played once
      // at bone 30 and once at 31.
      w.charaGetBoneMidPos(E.iNPCChrID, 30, 30, &p);
      w.effectPlay(35, &p);
      w.charaGetBoneMidPos(E.iNPCChrID, 31, 31, &p);
      w.effectPlay(35, &p);
      break;
    case 20: {
      // Scatters the effect around the resident: for draws that are not negative x and z shift by
      // -50 to 49, and 0 to 99 is taken off y.
      const float dx = float(w.random() % 100 - 50);
      const float dy = float(w.random() % 100);
      const float dz = float(w.random() % 100 - 50);
      p = {npc.x + dx, npc.y - dy, npc.z + dz, 1.0f};
      w.effectPlay(2, &p);
      break;
    }
    default: break;
  }
  return pc + 1;
}

int32_t scpObjAlpha(int32_t pc) {
  voraDebugPrintf("scpObjAlpha\n");
  voraWorld().objectSetAlpha(E.iObjectID, 0.5f);
  return pc + 1;
}

int32_t scpTexAnim(int32_t pc) {
  voraDebugPrintf("scpTexAnim\n");
  voraNPCSetTexAnimFrame(1);
  return pc + 1;
}

int32_t scpLight(int32_t pc) {
  voraDebugPrintf("scpLight\n");
  const int32_t which = voraArg(pc, 0);
  // Values 13 to 15 stand for lights 0 to 2; others would give an index outside that range.
  if (which < 13 || which > 15) return pc + 1;
  // The divisor is 256, so 128 gives 0.5 and 255 stays just below 1.
  const float colour[4] = {ArgF(pc, 1) / 256.0f, ArgF(pc, 2) / 256.0f, ArgF(pc, 3) / 256.0f, 1.0f};
  if (which == 15) voraDebugPrintf("scpLight AMBIENT %f %f %f %d\n", colour[0], colour[1], colour[2], voraArg(pc, 4));
  voraWorld().lightSetColour(which - 13, colour, ArgF(pc, 4));
  return pc + 1;
}

int32_t scpDefaultLight(int32_t pc) {
  voraDebugPrintf("scpDefaultLight\n");
  voraWorld().lightApplyPreset(ArgF(pc, 0));
  return pc + 1;
}
