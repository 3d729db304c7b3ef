// Actor and camera commands: place, turn, scale and move the player, the residents, the map object and
// the item object of an event, at once or over frames, and steer the script camera.
#include "game/field/qujMap.h"
#include "game/script/scpCommands.h"
#include "game/script/voraScript.h"
#include "game/script/voraWorld.h"

namespace {

// Each handler picks its subject from argument 0 and, where it has one, a mode from argument 1,
// then acts through the function table that voraWorld() returns. Immediate changes are done within
// the call, while changes over frames are handed to voraMoveStart under a movement type.
// scpMoveWait and scpPanWait later poll those same types and return their own index until the work
// is done, so a script that must not overlap movements runs the wait after the start. Camera
// commands also set the shared S.camera_mode and switch the camera to type 4 before they set or
// start anything.
constexpr float kPi = 3.1415927f;
VoraScriptRecord& E = voraScript;
VoraScriptState& S = voraScriptState;

float ArgF(int32_t pc, int32_t k) { return float(voraArg(pc, k)); }
// Takes three consecutive arguments starting at k, so Vec(pc, 4) reads arguments 4, 5 and 6; w is
// fixed at 1.
K5WVector Vec(int32_t pc, int32_t k) { return {ArgF(pc, k), ArgF(pc, k + 1), ArgF(pc, k + 2), 1.0f}; }
// w is set to 1 again rather than summed, so chained additions still give a position with w = 1.
K5WVector Add(const K5WVector& a, const K5WVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 1.0f}; }

// A turn over frames: a movement slot of the rotation type from the current rotation to the same
// rotation with the heading replaced. Argument 3 holds the frames; 0 means 15 (written back).
void TurnOver(int32_t pc, int32_t type, int32_t slot, float heading) {
  const VoraWorld& w = voraWorld();
  voraScriptCommand* r = voraGetScriptRecord(pc);
  // The default is stored in the loaded record itself, so the next run of this record already
  // finds 15.
  if (r->arg[3] == 0) r->arg[3] = 15;
  K5WVector from, to;
  w.charaGetRot(slot, &from);
  // Copying the whole rotation first keeps x and z equal at both ends, so only the heading changes
  // during the movement.
  to = from;
  to.y = heading;
  voraMoveStart(type, &from, &to, float(r->arg[3]));
}

float Heading(int32_t slot) {
  K5WVector rot;
  voraWorld().charaGetRot(slot, &rot);
  return rot.y;
}

void CharaPos(int32_t slot, K5WVector* out) { voraWorld().charaGetPos(slot, out); }

void TurnToward(int32_t slot, const K5WVector& point) { voraWorld().charaTurnToPoint(slot, &point); }

}  // namespace

// Mode 6 places the subject at the coordinates in arguments 2 to 4. The other modes take the place
// from elsewhere or add to the current one; a mode that a subject does not handle changes nothing,
// and the script goes on.
int32_t scpPos(int32_t pc) {
  const VoraWorld& w = voraWorld();
  const int32_t mode = voraArg(pc, 1);
  K5WVector p = Vec(pc, 2);
  switch (voraArg(pc, 0)) {
    case 0:
      if (mode == 1) {
        // The resident's position replaces the coordinates read from the record, so arguments 2 to
        // 4 have no effect in this mode.
        CharaPos(E.iNPCChrID, &p);
        w.charaSetPos(E.iPlayerChrID, &p);
      } else if (mode == 6) {
        w.charaSetPos(E.iPlayerChrID, &p);
      }
      break;
    case 1:
      if (mode == 6) w.charaSetPos(E.iNPCChrID, &p);
      break;
    case 2:
      if (mode == 6) {
        w.objectSetPos(E.iObjectID, &p);
      } else if (mode == 12) {
        K5WVector at;
        w.objectGetPos(E.iObjectID, &at);
        // The arguments are an offset here: an object at (10, 0, 5) with arguments (0, 3, 0) ends
        // at (10, 3, 5).
        at = Add(at, p);
        w.objectSetPos(E.iObjectID, &at);
      }
      break;
    case 3:
      if (mode == 6) {
        w.itemObjectSetPos(E.iItemObjectID, &p);
      } else if (mode == 9) {
        voraGetCamPair(&p);
        p.y += 8.0f;
        w.itemObjectSetPos(E.iItemObjectID, &p);
      }
      break;
    case 4: {
      S.camera_mode = VORA_CAM_FOLLOW;
      w.cameraSetType(4);
      // The camera has no mode word, so its coordinates start at argument 1 instead of 2.
      const K5WVector eye = Vec(pc, 1);
      w.cameraSetPos(&eye);
      break;
    }
    default: break;
  }
  return pc + 1;
}

// The current rotation is read first and only y is replaced, so the tilt in x and z survives the
// command.
int32_t scpRot(int32_t pc) {
  const VoraWorld& w = voraWorld();
  K5WVector rot;
  switch (voraArg(pc, 0)) {
    case 0:
    case 1: {
      const int32_t slot = voraArg(pc, 0) == 0 ? E.iPlayerChrID : E.iNPCChrID;
      w.charaGetRot(slot, &rot);
      rot.y = ArgF(pc, 1);
      w.charaSetRot(slot, &rot);
      break;
    }
    case 2:
      w.objectGetRot(E.iObjectID, &rot);
      // The script gives whole degrees and the object gets radians: 90 becomes about 1.5708.
      rot.y = ArgF(pc, 1) * kPi / 180.0f;
      w.objectSetRot(E.iObjectID, &rot);
      break;
    default: break;
  }
  return pc + 1;
}

int32_t scpScl(int32_t pc) {
  const VoraWorld& w = voraWorld();
  // The argument is a percentage applied evenly to the three axes, so 150 gives 1.5. Only the map
  // object and the item object use it; characters get arguments 1 to 3 as separate axis values.
  const float s = ArgF(pc, 1) / 100.0f;
  const K5WVector all{s, s, s, 1.0f};
  switch (voraArg(pc, 0)) {
    case 0:
    case 1: {
      const K5WVector scale = Vec(pc, 1);
      w.charaScaleTo(voraArg(pc, 0) == 0 ? E.iPlayerChrID : E.iNPCChrID, &scale);
      break;
    }
    case 2: w.objectSetScale(E.iObjectID, &all); break;
    case 3: w.itemObjectSetScale(E.iItemObjectID, &all); break;
    default: break;
  }
  return pc + 1;
}

int32_t scpMove(int32_t pc) {
  const VoraWorld& w = voraWorld();
  switch (voraArg(pc, 0)) {
    case 0:
    case 1: {
      const K5WVector to = Vec(pc, 1);
      w.charaMoveTo(voraArg(pc, 0) == 0 ? E.iPlayerChrID : E.iNPCChrID, &to);
      break;
    }
    // The goal is a grid cell, the player's hold position or the resident's position, each with an
    // offset from the record. An unlisted mode leaves before gravity is switched off or a movement
    // starts.
    case 3: {
      K5WVector from, to;
      const int32_t mode = voraArg(pc, 1);
      if (mode == 6) {
        qujGridToWorld(&to, voraArg(pc, 2), voraArg(pc, 3));
        to = Add(to, Vec(pc, 4));
      } else if (mode == 0) {
        w.playerGetHoldPos(&to);
        to = Add(Add(to, K5WVector{0, 5.0f, 0, 1}), Vec(pc, 2));
      } else if (mode == 1) {
        CharaPos(E.iNPCChrID, &to);
        to = Add(Add(to, K5WVector{0, -30.0f, 0, 1}), Vec(pc, 2));
      } else {
        break;
      }
      w.itemObjectGetPos(E.iItemObjectID, &from);
      // Gravity is switched off before the movement starts, so the item's height is left to the
      // throw.
      w.itemObjectSetGravityFlag(E.iItemObjectID, 0);
      voraMoveStart(VORA_MOVE_ITEM_THROW, &from, &to, 0.0f);
      break;
    }
    case 4: {
      S.camera_mode = VORA_CAM_EYE;
      w.cameraSetType(4);
      const K5WVector to = Vec(pc, 1);
      // The movement starts from the eye held in S.cam_eye, and argument 4 is its length.
      voraMoveStart(VORA_MOVE_CAM_EYE, &S.cam_eye, &to, ArgF(pc, 4));
      break;
    }
    case 5: {
      const int32_t mode = voraArg(pc, 1);
      // The mode is checked before the camera state is touched, so an unlisted mode leaves the
      // camera as it was.
      if (mode != 0 && mode != 1 && mode != 7 && mode != 8 && mode != 9) break;
      S.camera_mode = VORA_CAM_ORBIT_MOVING;
      w.cameraSetType(4);
      const K5WVector ofs = Vec(pc, 2);
      // The argument order is rotated: x comes from argument 7, y from 5 and z from 6.
      const K5WVector adj{ArgF(pc, 7), ArgF(pc, 5), ArgF(pc, 6), 1.0f};
      voraMoveStart(VORA_MOVE_CAM_TARGET_OFS, &S.cam_target_ofs, &ofs, ArgF(pc, 8));
      voraMoveStart(VORA_MOVE_CAM_EYE_ADJ, &S.cam_eye_adj, &adj, ArgF(pc, 8));
      break;
    }
    default: break;
  }
  return pc + 1;
}

// Returning pc runs this record again in the next frame. A subject without a case is not busy, so
// the script passes straight on.
int32_t scpMoveWait(int32_t pc) {
  const VoraWorld& w = voraWorld();
  bool busy = false;
  switch (voraArg(pc, 0)) {
    case 0: busy = w.charaIsMoving(E.iPlayerChrID); break;
    case 1: busy = w.charaIsMoving(E.iNPCChrID); break;
    case 3: busy = voraMoveIsDone(VORA_MOVE_ITEM_THROW) == 0; break;
    case 4: busy = voraMoveIsDone(VORA_MOVE_CAM_EYE) == 0; break;
    // The wait ends as soon as either movement is done; scpMove starts both with the same length,
    // argument 8.
    case 5: busy = voraMoveIsDone(VORA_MOVE_CAM_TARGET_OFS) == 0 && voraMoveIsDone(VORA_MOVE_CAM_EYE_ADJ) == 0; break;
    default: break;
  }
  return busy ? pc : pc + 1;
}

int32_t scpPan(int32_t pc) {
  const VoraWorld& w = voraWorld();
  const int32_t target = voraArg(pc, 0), mode = voraArg(pc, 1);
  const float a2 = ArgF(pc, 2);
  K5WVector p;
  // Any number other than 0, 1 or 7 gives the third resident, so callers must filter first; those
  // below pass only 0, 1, 7 or 8.
  auto charaOf = [&](int32_t who) {
    return who == 0 ? E.iPlayerChrID : who == 1 ? E.iNPCChrID : who == 7 ? E.iNPC2ChrID : E.iNPC3ChrID;
  };
  switch (target) {
    case 0:
      switch (mode) {
        case 1:
          CharaPos(E.iNPCChrID, &p);
          TurnToward(E.iPlayerChrID, p);
          break;
        case 2:
          w.objectGetPos(E.iObjectID, &p);
          TurnToward(E.iPlayerChrID, p);
          break;
        case 11:
          w.itemObjectGetPos(E.iItemObjectID, &p);
          TurnToward(E.iPlayerChrID, p);
          break;
        case 17:
          qujGridToWorld(&p, E.grid_x, E.grid_y);
          TurnToward(E.iPlayerChrID, p);
          break;
        case 6: TurnOver(pc, VORA_MOVE_PLAYER_ROT, E.iPlayerChrID, a2 * kPi / 180.0f); break;
        // Mode 12 turns relative to the current heading: from 0.5 radians, an argument of 90 leads
        // to about 2.07.
        case 12: TurnOver(pc, VORA_MOVE_PLAYER_ROT, E.iPlayerChrID, Heading(E.iPlayerChrID) + a2 * kPi / 180.0f); break;
        default: break;
      }
      break;
    case 1:
    case 7:
    case 8: {
      const int32_t slot = charaOf(target);
      const int32_t type = target == 1 ? VORA_MOVE_NPC_ROT : target == 7 ? VORA_MOVE_NPC2_ROT : VORA_MOVE_NPC3_ROT;
      if (mode == 6) {
        TurnOver(pc, type, slot, a2);
      } else if (mode == 12) {
        TurnOver(pc, type, slot, Heading(slot) + a2 * kPi / 180.0f);
      } else if (mode == 4) {
        w.cameraGetPos(&p);
        TurnToward(slot, p);
      } else if ((mode == 0 || mode == 1 || mode == 7 || mode == 8) && mode != target) {
        CharaPos(charaOf(mode), &p);
        TurnToward(slot, p);
      }
      break;
    }
    case 4: {
      // The earlier target movement is finished first, because S.cam_target is read below as the
      // start of the next one.
      voraMoveFinish(VORA_MOVE_CAM_TARGET);
      S.camera_mode = VORA_CAM_EYE_TARGET;
      w.cameraSetType(4);
      if (mode == 0 || mode == 1 || mode == 7 || mode == 8) {
        const int32_t model = mode == 0   ? E.iPlayerModelID
                              : mode == 1 ? E.iNPCModelID
                              : mode == 7 ? E.iNPC2ModelID
                                          : E.iNPC3ModelID;
        K5WVector ofs;
        CharaPos(charaOf(mode), &p);
        w.cameraGetTargetOffset(model, &ofs);
        // The base is the character's position plus an offset looked up by model, so the model ID
        // and the character slot must belong to the same actor.
        S.cam_base_target = Add(p, ofs);
      } else if (mode == 9) {
        voraGetCamPair(&S.cam_base_target);
      } else {
        break;
      }
      S.cam_target_ofs = Vec(pc, 2);
      // The goal is base plus offset: base (100, 20, 50) with offset (0, 10, 0) gives (100, 30,
      // 50), reached over the frames in argument 5.
      const K5WVector to = Add(S.cam_base_target, S.cam_target_ofs);
      voraMoveStart(VORA_MOVE_CAM_TARGET, &S.cam_target, &to, ArgF(pc, 5));
      break;
    }
    default: break;
  }
  return pc + 1;
}

// scpPan turns a character either through charaTurnToPoint or through a rotation movement, so both
// must be idle before the script goes on.
int32_t scpPanWait(int32_t pc) {
  const VoraWorld& w = voraWorld();
  bool busy = false;
  switch (voraArg(pc, 0)) {
    case 0: busy = w.charaIsTurning(E.iPlayerChrID) || voraMoveIsDone(VORA_MOVE_PLAYER_ROT) == 0; break;
    case 1: busy = w.charaIsTurning(E.iNPCChrID) || voraMoveIsDone(VORA_MOVE_NPC_ROT) == 0; break;
    case 7: busy = w.charaIsTurning(E.iNPC2ChrID) || voraMoveIsDone(VORA_MOVE_NPC2_ROT) == 0; break;
    case 8: busy = w.charaIsTurning(E.iNPC3ChrID) || voraMoveIsDone(VORA_MOVE_NPC3_ROT) == 0; break;
    case 4: busy = voraMoveIsDone(VORA_MOVE_CAM_TARGET) == 0; break;
    default: break;
  }
  return busy ? pc : pc + 1;
}
