// Co-op partners' avatars and name labels, following the player records, and the leave sequence.
#include "game/coop/bixLanAvatar.h"

#include <cmath>
#include <cstring>

#include "game/coop/bixLanIsland.h"
#include "game/coop/bixLanLink.h"
#include "game/coop/bixLanState.h"
#include "game/coop/hobiLanNameLabel.h"
#include "game/coop/qujLanAvatar.h"
#include "game/events/bixEffect.h"
#include "game/events/bixUtil.h"
#include "game/field/qujField.h"
#include "game/field/qujPlayer.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoSfx.h"
#include "gxo/gxo3d/Gxo3DObject.h"

namespace {

// Keeps the partners' avatars and name labels in step with the peer table and the player records.
// bixLanSyncAvatars gives a member slot its avatar and label, bixLanNoteMoveStep turns a received
// place into a walking step, and bixLanUpdatePartners walks the avatar there. Leaving takes
// several frames: bixLanRequestLeave marks the slot, then bixLanUpdateLeaving hides, releases and
// clears it. They share the module's per-slot arrays, where avatar is -1 for an empty slot,
// QUJ_LAN_OWN_AVATAR for the own one and an index below QUJ_LAN_AVATARS for a partner.
constexpr int32_t kEffectAppear = 27;
constexpr int32_t kSeAppear = 195;
constexpr float kLabelHeight = 70.0f;
constexpr float kParked = 400.0f;   // a label out of sight
constexpr float kJumpStep = 32.0f;  // a partner further than ten of these steps away is placed at once

// Start cells of the five slots.
constexpr int32_t kStartCell[BIX_LAN_PEERS][2] = {{13, 18}, {19, 14}, {16, 7}, {10, 7}, {7, 14}};

// Outfit models of the upper and lower body: a peer's profile names its outfits, and nothing else of the
// model table is loaded for it.
constexpr int32_t kUpperModels[2] = {490, 520}, kLowerModels[2] = {520, 550};
// The upper end is excluded: 519 passes as an upper body, while 520 gives -1 there but passes as a
// lower body.
int32_t Outfit(int32_t model, const int32_t (&range)[2]) { return model >= range[0] && model < range[1] ? model : -1; }

bool IsMember(int16_t state) { return state == BIX_PEER_ESTABLISHED || state == BIX_PEER_IN_ROOM; }
bool HasAvatar(int32_t index) { return index >= 0 && index < QUJ_LAN_AVATARS; }

// The name is copied as a fixed run of characters and terminated here, so `out` needs room for
// BIX_LAN_NAME_CHARS + 1.
void OwnerName(const bixLanModule* m, int32_t slot, char* out) {
  std::memcpy(out, m->peers[slot].card.name, BIX_LAN_NAME_CHARS);
  out[BIX_LAN_NAME_CHARS] = 0;
}

// The label at the anchor's screen position, parked while the anchor lies behind the camera.
void PlaceLabel(int32_t label, int32_t inFront, int32_t x, int32_t y) {
  if (label < 0) return;
  if (inFront)
    kmhobiSetLANNamePos(label, (float)x, (float)y);
  else
    kmhobiSetLANNamePos(label, kParked, kParked);
}

void PlaceOwnLabel(const bixLanModule* m, int32_t slot) {
  K5WVector p;
  qujPlayerGetPos(&p);
  p.y -= kLabelHeight;
  p.w = 1.0f;
  qujLanSetOwnAnchor(&p);
  int32_t x, y;
  const int32_t front = qujLanGetOwnScreenPos(&x, &y);
  PlaceLabel(m->label[slot], front, x, y);
}

void PlacePartnerLabel(const bixLanModule* m, int32_t slot) {
  const int32_t index = m->avatar[slot];
  if (!HasAvatar(index)) return;
  qujLanAvatarSetLabelHeight(index, kLabelHeight);
  int32_t x, y;
  const int32_t front = qujLanAvatarGetScreenPos(index, &x, &y);
  PlaceLabel(m->label[slot], front, x, y);
}

// The motion a partner is shown with: walking turns the standing motion into the walk and the
// carrying motions into the carrying walk.
int32_t ShownMotion(int32_t motion, bool moving) {
  if (!moving) return motion;
  if (motion == 1) return 0;
  if (motion == 17 || (motion >= 39 && motion <= 41)) return 46;
  return motion;
}

}  // namespace

void bixLanSyncAvatars(int32_t effect) {
  bixLanModule* m = bixLanGetModule();
  const int32_t own = bixLanGetOwnSlot();
  if (own < 0) return;
  const int32_t state = bixLanGetState();
  const bool placed =
      state == BIX_LAN_ST_ARRIVING || state == BIX_LAN_ST_PLAY;  // in play the places come from the records
  char name[BIX_LAN_NAME_CHARS + 1];
  int32_t index = 0;
  for (int32_t slot = 0; slot < BIX_LAN_PEERS; slot++) {
    if (slot == own) {
      // Runs once per stay: the slot goes back to -1 when its leave sequence ends or the island is
      // entered anew.
      if (m->avatar[slot] == -1) {
        if (!placed) {
          K5WVector p;
          kmbixGetCellGroundPos(&p, kStartCell[slot][0], kStartCell[slot][1]);
          qujPlayerSetPosNow(&p);
        }
        OwnerName(m, slot, name);
        m->label[slot] = kmhobiCreateLANName(name, kParked, kParked);
        m->avatar[slot] = QUJ_LAN_OWN_AVATAR;
        m->peers[slot].timeout = 0;
      }
      continue;
    }
    const PeerInfo& e = m->peers[slot];
    // A slot still leaving keeps its avatar index, so a peer who comes back gets a new avatar
    // after bixLanUpdateLeaving has set the slot to -1.
    if (m->avatar[slot] == -1 && IsMember(e.state) && index < QUJ_LAN_AVATARS) {
      qujLanAvatarCreate(index, qujLanPsyTypeBody(e.profile[0]), Outfit(e.profile[1], kUpperModels),
                         Outfit(e.profile[2], kLowerModels));
      K5WVector p;
      // Worked out even when the avatar is not put there, because the appear effect below plays at
      // this point.
      kmbixGetCellGroundPos(&p, kStartCell[slot][0], kStartCell[slot][1]);
      if (!placed) qujLanAvatarSetPos(index, &p);
      // Without the effect, when play begins, the avatar stays hidden until bixLanUpdatePartners
      // finds its partner on the own map.
      qujLanAvatarSetVisible(index, effect ? 1 : 0);
      OwnerName(m, slot, name);
      m->label[slot] = kmhobiCreateLANName(name, kParked, kParked);
      if (effect) {
        bixPlayEffect(kEffectAppear, &p);
        GxoPlaySE(kSeAppear);
      }
      m->avatar[slot] = index;
      m->peers[slot].timeout = 0;
    } else if (HasAvatar(m->avatar[slot]) && !IsMember(e.state)) {
      bixLanRequestLeave(slot, effect);
    }
    // Empty slots count too, which ties the index to the slot: with own slot 2, slots 0, 1, 3 and
    // 4 have indices 0, 1, 2 and 3 whoever is present. Counting members alone would shift the
    // indices when somebody leaves and could hand out one in use.
    index++;
  }
}

void bixLanRequestLeave(int32_t slot, int32_t effect) {
  if (slot < 0 || slot >= BIX_LAN_PEERS) return;
  bixLanModule* m = bixLanGetModule();
  // The first request decides the effect; later ones, such as the repeated calls from
  // bixLanSyncAvatars, change nothing.
  if (m->leaveState[slot] != BIX_LAN_LEAVE_NONE) return;
  m->leaveState[slot] = BIX_LAN_LEAVE_STARTED;
  m->leaveEffect[slot] = effect;
}

void bixLanLeaveAll(int32_t effect) {
  for (int32_t slot = 0; slot < BIX_LAN_PEERS; slot++) bixLanRequestLeave(slot, effect);
}

// A slot with an avatar needs at least two calls: the first hides it, a later one releases it and
// clears the slot. A slot without one is cleared on the first call.
void bixLanUpdateLeaving() {
  bixLanModule* m = bixLanGetModule();
  for (int32_t slot = 0; slot < BIX_LAN_PEERS; slot++) {
    const int32_t index = m->avatar[slot];
    int32_t& leave = m->leaveState[slot];
    if (leave == BIX_LAN_LEAVE_STARTED && HasAvatar(index)) {
      // The effect is left out for a partner on another map, where its position means nothing
      // here.
      if (m->leaveEffect[slot] && m->players[slot].map == (uint8_t)kmwemGetPlayerMapID()) {
        K5WVector p, ground;
        qujLanAvatarGetPos(index, &p);
        // Starts as the avatar's own position, so its height stands unless the collision query
        // writes another.
        ground = p;
        Gxo3DGetObjCollisionY(qujFieldGetObject(QUJ_FIELD_OBJ_GROUND_COLLISION), &ground, &p);
        p.y = ground.y;
        bixPlayEffect(kEffectAppear, &p);
        GxoPlaySE(kSeAppear);
      }
      qujLanAvatarSetVisible(index, 0);
      leave = BIX_LAN_LEAVE_RELEASING;
    } else if (leave == BIX_LAN_LEAVE_STARTED || leave == BIX_LAN_LEAVE_RELEASING) {
      if (leave == BIX_LAN_LEAVE_RELEASING && HasAvatar(index)) {
        // The parts stay until the drawing layer no longer uses them.
        if (!qujLanAvatarCanRelease(index)) continue;
        qujLanAvatarRelease(index);
      }
      // The slot is cleared after the release because avatar[slot] is the way to the index being
      // released. From here on the slot can be filled again.
      if (m->label[slot] >= 0) kmhobiDeleteLANName(m->label[slot]);
      m->label[slot] = -1;
      m->avatar[slot] = -1;
      m->joined[slot] = 0;
      DelPeerInfo(slot);
      leave = BIX_LAN_LEAVE_NONE;
    } else {
      leave = BIX_LAN_LEAVE_NONE;
    }
  }
}

void bixLanUpdateNameLabels() {
  const bixLanModule* m = bixLanGetModule();
  for (int32_t slot = 0; slot < BIX_LAN_PEERS; slot++) {
    if (m->avatar[slot] == QUJ_LAN_OWN_AVATAR)
      PlaceOwnLabel(m, slot);
    else
      PlacePartnerLabel(m, slot);
  }
}

// Must run after the new record is stored, since it measures from the shown avatar to
// players[slot].pos. Height is left out.
void bixLanNoteMoveStep(int32_t slot) {
  if (slot < 0 || slot >= BIX_LAN_PEERS) return;
  bixLanModule* m = bixLanGetModule();
  const int32_t index = m->avatar[slot];
  if (!HasAvatar(index)) return;
  K5WVector p;
  qujLanAvatarGetPos(index, &p);
  const float dx = m->players[slot].pos[0] - p.x, dz = m->players[slot].pos[2] - p.z;
  // A partner sends to this console once in ten frames, so a tenth of the way per frame arrives
  // about when the next record does: 120 units give a step of 12.
  m->moveStep[slot] = std::sqrt(dx * dx + dz * dz) / 10.0f;
}

void bixLanUpdatePartners() {
  bixLanModule* m = bixLanGetModule();
  const int32_t own = m->ownSlot;
  const uint8_t ownMap = (uint8_t)kmwemGetPlayerMapID();
  for (int32_t slot = 0; slot < BIX_LAN_PEERS; slot++) {
    if (!IsMember(m->peers[slot].state) || m->leaveState[slot] != BIX_LAN_LEAVE_NONE) continue;
    if (slot == own) {
      PlaceOwnLabel(m, slot);
      continue;
    }
    // Bit n of `lost` stands for slot n, so slot 3 is 0x08. The action set here is picked up by
    // bixLanIslandProc, which shows the message and starts the leave sequence.
    bixLanPlayer& p = m->players[slot];
    // Another partner lost this one: it is gone for everybody.
    if (p.action < 21)
      for (const bixLanPlayer& q : m->players)
        if (q.lost & (1u << slot)) p.action = BIX_LAN_ACT_LEAVING;
    const int32_t index = m->avatar[slot];
    if (!HasAvatar(index)) continue;
    const K5WVector to{p.pos[0], p.pos[1], p.pos[2], 1.0f};
    const float step = m->moveStep[slot];
    // Steps above 32 mean more than 320 units. The 999 set by bixLanBeginPlay also lands here, so
    // the first placement is a jump and not a walk across the map.
    if (step > kJumpStep) {
      qujLanAvatarSetPos(index, &to);
    } else {
      qujLanAvatarSetMoveSpeed(index, step);
      qujLanAvatarMoveTo(index, &to);
    }
    const bool here = p.map == ownMap;
    qujLanAvatarSetVisible(index, here && p.action != BIX_LAN_ACT_LEFT ? 1 : 0);
    const K5WVector rot{0.0f, p.rot, 0.0f, 0.0f};
    qujLanAvatarTurnTo(index, &rot);
    const int32_t motion = ShownMotion(p.motion, step > 0.0f);
    // Asked for on a change alone, so that a running motion is not started again on each frame.
    if (qujLanAvatarGetMotion(index) != motion) qujLanAvatarPlayMotion(index, motion, 1);
    if (here)
      PlacePartnerLabel(m, slot);
    else if (m->label[slot] >= 0)
      kmhobiSetLANNamePos(m->label[slot], kParked, kParked);
    // The received hold point is replaced by the one of the avatar as drawn, which may still be
    // walking to the received place. bixLanSyncHeldItem puts the item there, so it stays in the
    // hand.
    K5WVector hold;
    qujLanAvatarGetBoneMidPos(index, &hold);
    p.hold[0] = hold.x;
    p.hold[1] = hold.y;
    p.hold[2] = hold.z;
    p.hold[3] = 1.0f;
  }
}
