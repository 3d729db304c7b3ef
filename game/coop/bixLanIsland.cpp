// Co-op island play: field entry and exit, start of play, the portal, the player records and leaving.
#include "game/coop/bixLanIsland.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/coop/bixLanAvatar.h"
#include "game/coop/bixLanLink.h"
#include "game/coop/bixLanPlay.h"
#include "game/coop/bixLanRock.h"
#include "game/coop/bixLanState.h"
#include "game/coop/hobiLanNameLabel.h"
#include "game/coop/qujLanAvatar.h"
#include "game/events/bixEffect.h"
#include "game/events/bixUtil.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobiChoiceWin.h"
#include "game/hobi/hobiDialog.h"
#include "game/hobi/hobiMsgWin.h"
#include "game/state/bixSaveData.h"
#include "game/state/qujGrid.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoSystem.h"
#include "gxo/kmMain.h"
#include "platform/PlatformLog.h"

namespace {

// Runs co-op play on the island, from field entry to leaving. bixInitLanIsland picks the state for
// the map just entered and starts play through bixLanBeginPlay. During play bixLanExchangePlayers
// receives and sends the player records and finds silent partners, while bixLanIslandProc fills
// the own record and reacts to the actions in the others'. A partner's action steps from LEAVING
// to LEFT to GONE, and held items follow the item number in each record. Everything works on the
// one module from bixLanGetModule, whose arrays are indexed by slot and use -1 for no object.
constexpr int32_t kMapSection = 6;  // the map's objects
constexpr int32_t kModelPlazaStone = 1487;
constexpr int32_t kModelPortal = 1670;
constexpr int32_t kModelPlazaDoor = 1478;
constexpr int32_t kEffectPortal = 26;
constexpr int32_t kSeAppear = 195;
constexpr int32_t kTimeoutLimit = 210;      // frames without records before a partner is gone
constexpr int32_t kTimeoutDoorLimit = 900;  // the same while the partner passes a door
constexpr float kPi = 3.1416f;
constexpr int32_t kFruitItem[8] = {3, 4, 5, 6, 7, 8, 9, 10};  // the item of each extra fruit kind
constexpr int32_t kEffectReceived = 19;
constexpr int32_t kSeReceived = 20;
constexpr int32_t kMotionWithdraw = 18;

// Puts an object on the ground of a plaza cell and enters its model in the plaza's grid. When the
// object cannot be created, the grid is left alone and -1 comes back.
int32_t CreateOnCell(int32_t model, int32_t x, int32_t z) {
  const int32_t o = qujObjectCreate(qujGetModelInfo(model), GXO_MEM_SECTION, kMapSection);
  if (o < 0) return -1;
  K5WVector p;
  kmbixGetCellGroundPos(&p, x, z);
  qujObjectSetPos(o, &p);
  kmqujGridSetCell(BIX_LAN_MAP_PLAZA, x, z, (int16_t)model, 0, 0, 0);
  return o;
}

// Brings an angle into the range from -kPi to kPi: 4.0 becomes 4.0 - 6.2832 = -2.2832.
float Wrap(float a) {
  while (a > kPi) a -= 2.0f * kPi;
  while (a < -kPi) a += 2.0f * kPi;
  return a;
}

bool IsMember(const PeerInfo& e) { return e.state == BIX_PEER_ESTABLISHED || e.state == BIX_PEER_IN_ROOM; }

void Point(float out[4], const K5WVector& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
  out[3] = 1.0f;
}

}  // namespace

// The window gets the whole text, the module a copy cut to its buffer. A new message starts the
// 150 frames again, even if the last one is still open.
void bixLanShowMessage(const char* text) {
  bixLanModule* m = bixLanGetModule();
  std::snprintf(m->message, sizeof m->message, "%s", text);
  kmhobiOpenMsgWin(text);
  m->messageTimer = 150;
  PlatformTrace("coop message %s\n", text);
}

// A message counts as read once the timer is below 100, which is 51 ticks after it opened, or as
// soon as its window is closed.
int32_t bixLanMessageQuiet() { return bixLanGetModule()->messageTimer < 100 || kmhobiGetMsgWinStat() == 0 ? 1 : 0; }

// The message window is not among these; its timer closes it.
void bixLanCloseWindows() {
  kmhobiCloseDialog();
  kmhobiCloseDialog2();
  kmhobiCloseChoiceWin();
  bixLanCloseMenus();
}

void bixLanTickMessage() {
  bixLanModule* m = bixLanGetModule();
  // An idle timer must not reach the close below, or a message window opened by other code would
  // be shut on every frame.
  if (m->messageTimer <= 0) return;
  if (--m->messageTimer == 0) kmhobiCloseMsgWin();
}

void bixInitLanIsland() {
  bixLanModule* m = bixLanGetModule();
  GxoPrintf("/*--- bixInitLanIsland ---*/\n");
  kmStatusFlags &= ~(KM_STATUS_EVENT | KM_STATUS_LAN | KM_STATUS_LANBUSY);
  m->leaveQuestion = 0;
  m->messageTimer = 0;
  for (int32_t slot = 0; slot < BIX_LAN_PEERS; slot++) {
    m->avatar[slot] = -1;
    m->label[slot] = -1;
    m->joined[slot] = 0;
    m->leaveState[slot] = BIX_LAN_LEAVE_NONE;
    m->leaveEffect[slot] = 0;
    m->leaveShown[slot] = 0;
    m->heldObject[slot] = -1;
    m->heldModel[slot] = -1;
    m->heldRelease[slot] = 0;
  }
  // The slots were set to -1 above, so no slot refers to an avatar from before this reset.
  qujLanAvatarInit();
  m->plazaObject = -1;
  m->portal = -1;
  const int32_t map = kmwemGetPlayerMapID();
  // Read before any bixLanSetState below, because the branches depend on the state the field was
  // entered with.
  const int32_t s = m->state;
  if (map == BIX_LAN_MAP_PLAZA) {
    m->plazaObject = CreateOnCell(kModelPlazaStone, 13, 10);
    CreateOnCell(kModelPortal, 12, 25);
    CreateOnCell(kModelPlazaDoor, 12, 24);
    bixLanSetState(BIX_LAN_ST_PLAZA_ARRIVED);
  } else if (map >= BIX_LAN_MAP_FIRST_AREA && map <= BIX_LAN_MAP_ARRIVAL &&
             (s == BIX_LAN_ST_ARRIVING || s == BIX_LAN_ST_PLAY)) {
    // Must come before the state is set to PLAY: bixLanBeginPlay tells the first entry of a play
    // from a walk into the next area by the state it still finds.
    bixLanBeginPlay();
    bixLanSetState(BIX_LAN_ST_PLAY);
    bixLanCreateRock();
  } else if (map >= BIX_LAN_MAP_FIRST_AREA && map <= BIX_LAN_MAP_ARRIVAL && m->errorPending) {
    // errorPending stays set here; it is cleared in the last branch, where co-op is off.
    bixLanSetState(BIX_LAN_ST_AFTER_ERROR);
  } else {
    bixLanSetState(BIX_LAN_ST_OFF);
    m->errorPending = 0;
  }
}

void bixExitLanIsland() {
  const int32_t s = bixLanGetState();
  GxoPrintf("/*--- bixExitLanIsland ---*/\n");
  // In these four states the function returns without touching the network.
  if (s == 0 || s == 1 || s == 24 || s == 25) return;
  // Taken down from the top: the sockets first, then matching and the ad hoc connection, and the
  // network modules they run on last.
  bixLanPdpDelete(0);
  bixLanPdpDelete(1);
  bixLanMatchingTerm();
  bixLanAdhocDisconnect();
  bixLanNetTerm();
}

void bixLanBeginPlay() {
  bixLanModule* m = bixLanGetModule();
  kmStatusFlags |= KM_STATUS_LAN;
  kmStatusFlags &= ~(KM_STATUS_EVENT | KM_STATUS_LANBUSY);
  // A socket that is already open is kept.
  if (m->pdp[1] <= 0) bixLanPdpCreate(1);
  // Walking from one area to another enters again with the state at PLAY, and the deals must
  // survive that.
  if (m->state != BIX_LAN_ST_PLAY) {
    bixLanResetDeals();  // the first entry of this play
    PlatformTrace("coop play in slot %d\n", int(m->ownSlot));
  }
  bixLanSetAction(BIX_LAN_ACT_FREE);
  for (int32_t slot = 0; slot < BIX_LAN_PEERS; slot++) {
    m->avatar[slot] = -1;
    m->label[slot] = -1;
    m->joined[slot] = 0;
    m->leaveShown[slot] = 0;
    // Far above the jump limit of bixLanUpdatePartners, so a partner is put straight at its
    // recorded place.
    m->moveStep[slot] = 999.0f;
    m->peers[slot].timeout = 0;
    m->heldObject[slot] = -1;  // the field's item objects are new on every entry
    m->heldModel[slot] = -1;
    m->heldRelease[slot] = 0;
  }
  // Has to follow the loop: it creates an avatar where the slot holds -1, and the loop would wipe
  // the new handles.
  bixLanSyncAvatars(0);
}

void bixLanOpenPortal() {
  bixLanModule* m = bixLanGetModule();
  K5WVector p, q;
  qujPlayerGetCellCentre(&p);
  // Cells are 39.2 units wide and the cast cuts off the fraction: x = 520 gives 13.26, so cell 13.
  kmbixGetCellGroundPos(&p, (int32_t)(p.x / 39.2f), (int32_t)(p.z / 39.2f));
  q = p;
  // Afterwards p is where the player goes and q is where the portal stands.
  kmbixFindEmptyCell(&p, &q, 13, 0);
  qujPlayerMoveTo(&p);
  // The heading from the portal to the player. With the player 39.2 further along x and level in z
  // it is 1.5708; the portal gets the opposite one, 4.7124, wrapped to -1.5708.
  const float angle = Wrap(std::atan2(p.x - q.x, p.z - q.z));
  K5WVector rot{};
  rot.y = angle;
  qujPlayerTurnTo(&rot);
  // A portal from an earlier opening on this map is used again.
  if (m->portal < 0) m->portal = qujObjectCreate(qujGetModelInfo(kModelPortal), GXO_MEM_SECTION, kMapSection);
  // Starts at nothing; bixLanGrowPortal brings it to full size.
  m->portalScale = 0.0f;
  if (m->portal >= 0) {
    K5WVector r{};
    r.y = Wrap(angle + kPi);
    K5WVector zero{};
    qujObjectSetPos(m->portal, &q);
    qujObjectSetRot(m->portal, &r);
    qujObjectSetScale(m->portal, &zero);
    qujObjectSetVisible(m->portal, 1);
  }
  bixPlayEffect(kEffectPortal, &q);
  GxoPlaySE(kSeAppear);
}

// Adds a tenth per call and returns 1 at full size, after about ten calls. The scale also grows
// when the portal object could not be created, so a caller waiting for 1 is not held up.
int32_t bixLanGrowPortal() {
  bixLanModule* m = bixLanGetModule();
  m->portalScale += 0.1f;
  if (m->portalScale > 1.0f) m->portalScale = 1.0f;
  if (m->portal >= 0) {
    K5WVector s{m->portalScale, m->portalScale, m->portalScale, 1.0f};
    qujObjectSetScale(m->portal, &s);
  }
  return m->portalScale >= 1.0f ? 1 : 0;
}

// One frame of record traffic in a fixed order: take in what arrived, send the own record, mark
// silent partners, then move the avatars by the result.
void bixLanExchangePlayers() {
  bixLanModule* m = bixLanGetModule();
  const int32_t own = m->ownSlot;
  // Receive every queued record; one from a sender slot outside the table or from the own slot is dropped.
  for (;;) {
    // The spare byte makes an overlong packet show: its length exceeds the record's size, so
    // bixLanReadPlayer can tell it from a whole one.
    uint8_t bytes[sizeof(bixLanPlayer) + 1];
    uint8_t src[6];
    uint16_t port = 0;
    // Goes in as the buffer's size and comes back as the received length, so it is set again for
    // each packet.
    int got = sizeof bytes;
    // The last argument asks for no waiting; an empty queue returns the would-block error, which
    // ends the loop without a log line.
    const int r = sceNetAdhocPdpRecv(m->pdp[1], src, &port, bytes, &got, 0, 1);
    if (r < 0) {
      if (r != kSceNetAdhocErrorWouldBlock) GxoPrintf("PDP Packet Receive ERROR!!!\n");
      break;
    }
    bixLanPlayer record;
    if (port != BIX_LAN_PLAYER_PORT || bixLanReadPlayer(bytes, got, &record) != BIX_RECORD_OK) {
      m->refused++;
      continue;
    }
    const int32_t slot = record.slot;
    // Only the slot's own console speaks for it.
    if (slot < 0 || slot >= BIX_LAN_PEERS || slot == own || std::memcmp(m->peers[slot].mac, src, 6) != 0) {
      m->refused++;
      continue;
    }
    // A record no newer than one already taken (doubled, replayed or overtaken) is dropped.
    if (m->seqSeen[slot] && (int16_t)(uint16_t)(record.seq - m->seqIn[slot]) <= 0) continue;
    // The difference is taken as signed 16 bits, which carries the order over the wrap: after
    // 65535, number 0 gives 1 and is taken, while 65530 gives -5 and is dropped. Until seqSeen is
    // set, any number is taken.
    m->seqSeen[slot] = 1;
    m->seqIn[slot] = record.seq;
    m->players[slot] = record;
    m->peers[slot].timeout = 0;
    // Needs the record already stored above, because it measures the way to the new place.
    bixLanNoteMoveStep(slot);
  }
  // Send to one target every even frame.
  const uint32_t frame = GxoGetFrameCount();
  if (own >= 0 && own < BIX_LAN_PEERS) {
    m->players[own].slot = (uint8_t)own;
    // The owner's records name the slots its table does not hold as members (a guest dropped before the
    // start, one gone since): the guests let them go too, so that every view follows the owner's. The
    // guests' own losses stay their own.
    uint8_t lost = 0;
    if (!m->child)
      for (int32_t slot = 0; slot < BIX_LAN_PEERS; slot++)
        if (!IsMember(m->peers[slot])) lost = (uint8_t)(lost | (1u << slot));
    m->players[own].lost = lost;
    if (frame % 2 == 0) {
      // Frames 0, 2, 4, 6 and 8 of every ten serve slots 0 to 4, so a partner gets one record in
      // ten frames. The own slot's turn passes unused.
      const int32_t target = (int32_t)(frame % 10) / 2;
      if (target != own && IsMember(m->peers[target])) {
        // Ten is the number of frames between two sends to the same partner, which makes the
        // timeout a frame count. A record received from that partner sets it back to 0.
        m->peers[target].timeout = (int16_t)(m->peers[target].timeout + 10);
        // One counter serves all targets, so a partner sees gaps in the numbers; the receiving
        // side asks just for a higher one.
        m->players[own].seq = ++m->seqOut;
        sceNetAdhocPdpSend(m->pdp[1], m->peers[target].mac, BIX_LAN_PLAYER_PORT, &m->players[own],
                           (int)sizeof(bixLanPlayer), 0, 1);
      }
    }
    m->peers[own].timeout = 0;
  }
  // A partner whose records stopped is gone.
  for (int32_t slot = 0; slot < BIX_LAN_PEERS; slot++) {
    if (slot == own || !IsMember(m->peers[slot]) || m->leaveState[slot] != BIX_LAN_LEAVE_NONE) continue;
    bixLanPlayer& p = m->players[slot];
    // The count grows in tens and must exceed the limit: a silent partner is given up at 220, one
    // passing a door at 910.
    const int32_t limit = p.action == BIX_LAN_ACT_DOOR ? kTimeoutDoorLimit : kTimeoutLimit;
    // An action at LEAVING or beyond is left alone, so a departure under way does not start over.
    if (m->peers[slot].timeout > limit && p.action < BIX_LAN_ACT_LEAVING) p.action = BIX_LAN_ACT_LEAVING;
  }
  bixLanUpdatePartners();
}

// Changes the own action and does what belongs to entering it. The copy in the own record reaches
// the partners with the next sends; the status flags and windows act on this console alone.
void bixLanSetAction(int32_t action) {
  bixLanModule* m = bixLanGetModule();
  GxoPrintf("** Action changed:%d\n", action);
  m->action = action;
  if (m->ownSlot >= 0 && m->ownSlot < BIX_LAN_PEERS) m->players[m->ownSlot].action = (uint8_t)action;
  const uint32_t both = KM_STATUS_EVENT | KM_STATUS_LANBUSY;
  switch (action) {
    case BIX_LAN_ACT_FREE:
      kmStatusFlags &= ~both;
      qujPlayerSetHoldMotion(0);
      break;
    case BIX_LAN_ACT_TIME_UP:
      kmStatusFlags |= KM_STATUS_EVENT;
      bixLanHideRockPieces();
      bixLanCloseMenus();
      break;
    case BIX_LAN_ACT_DOOR:
    case BIX_LAN_ACT_ITEM_OFFER:
    case BIX_LAN_ACT_CARD_OFFER:
    case BIX_LAN_ACT_ITEM_CONFIRM:
    case BIX_LAN_ACT_GIVE_UP:
    case BIX_LAN_ACT_CARD_CONFIRM:
    case BIX_LAN_ACT_ROCK_HIT: kmStatusFlags |= both; break;
    case BIX_LAN_ACT_ITEM_HELD_OUT:
    case BIX_LAN_ACT_CARD_HELD_OUT:
      // LANBUSY stays on but EVENT is taken off, since the message asks the player to walk up to
      // somebody.
      kmStatusFlags = (kmStatusFlags & ~KM_STATUS_EVENT) | KM_STATUS_LANBUSY;
      bixLanShowMessage(action == BIX_LAN_ACT_ITEM_HELD_OUT ? "アイテムを渡したい人に近づいてください"
                                                            : "名刺を渡したい人に近づいてください");
      break;
    case BIX_LAN_ACT_APPROACH: kmStatusFlags = (kmStatusFlags & ~KM_STATUS_EVENT) | KM_STATUS_LANBUSY; break;
    case BIX_LAN_ACT_ITEM_WAIT:
    case BIX_LAN_ACT_CARD_WAIT:
      kmStatusFlags |= both;
      bixLanShowMessage(action == BIX_LAN_ACT_ITEM_WAIT ? "アイテムが受け取られるのを待っています"
                                                        : "名刺が受け取られるのを待っています");
      // Counts from the start of this action, so a value left by an earlier one must go.
      m->actionWait = 0;
      break;
    case BIX_LAN_ACT_ITEM_TAKER_WAIT:
    case BIX_LAN_ACT_CARD_TAKER_WAIT:
    case BIX_LAN_ACT_LEAVING:
      // For LEAVING this starts the count that bixLanIslandProc runs to 30.
      m->actionWait = 0;
      kmStatusFlags |= both;
      break;
    case BIX_LAN_ACT_ITEM_RECEIVED:
    case BIX_LAN_ACT_CARD_RECEIVED: {
      K5WVector hold;
      qujPlayerGetHoldPos(&hold);
      bixPlayEffect(kEffectReceived, &hold);
      GxoPlaySE(kSeReceived);
      kmStatusFlags |= KM_STATUS_LANBUSY;
      break;
    }
    case BIX_LAN_ACT_ITEM_SHRINK:
    case BIX_LAN_ACT_CARD_SHRINK:
      kmStatusFlags |= both;
      qujPlayerPlayMotion(kMotionWithdraw, 0);
      // Full size is where the shrinking begins. The scale is part of the record, so the partners
      // see the item shrink too.
      if (m->ownSlot >= 0 && m->ownSlot < BIX_LAN_PEERS) m->players[m->ownSlot].itemScale = 1.0f;
      qujPlayerSetHoldMotion(0);
      break;
    case BIX_LAN_ACT_LEFT: kmStatusFlags |= KM_STATUS_LANBUSY; break;
    default: break;  // the end banner and the end of play
  }
}

void bixLanIslandProc() {
  bixLanModule* m = bixLanGetModule();
  const int32_t own = m->ownSlot;
  for (int32_t slot = 0; slot < BIX_LAN_PEERS; slot++) {
    bixLanPlayer& p = m->players[slot];
    bixLanCopyCardDisclosure(slot);
    if (slot == own) {
      K5WVector pos, hold;
      qujPlayerGetPos(&pos);
      qujPlayerGetHoldPos(&hold);
      Point(p.pos, pos);
      Point(p.hold, hold);
      p.rot = qujPlayerGetRotY();
      p.motion = (uint8_t)qujPlayerGetMotion();
      // While the player passes a door, the map already in the record is kept.
      if (m->action != BIX_LAN_ACT_DOOR) p.map = (uint8_t)kmwemGetPlayerMapID();
      // Runs after the own record has its new place and motion, and before the switch, which thus
      // acts on an action set here in the same frame.
      bixLanUpdateRocks();
      bixLanSettleDeals();
      bixLanStepOwnAction();
      switch (m->action) {
        case BIX_LAN_ACT_LEAVING:
          // Ends on the 31st frame. By then about three records with LEAVING have gone to each
          // partner, so losing one does not hide the departure.
          if (++m->actionWait > 30) {
            kmhobiDeleteLANName(m->label[slot]);
            m->label[slot] = -1;
            bixLanSetAction(BIX_LAN_ACT_LEFT);
          }
          break;
        case BIX_LAN_ACT_LEFT:
          bixLanSetState(BIX_LAN_ST_LEAVING_PLAY);
          // GONE has no case here, so the state change above happens once.
          bixLanSetAction(BIX_LAN_ACT_GONE);
          break;
        default: break;
      }
      continue;
    }
    if (!IsMember(m->peers[slot])) continue;
    // A free partner holds nothing out; with item at -1 bixLanSyncHeldItem lets its object go.
    if (p.action == BIX_LAN_ACT_FREE) {
      p.partner = -1;
      p.item = -1;
    }
    char text[256];
    char name[BIX_LAN_NAME_CHARS + 1];
    std::memcpy(name, m->peers[slot].card.name, BIX_LAN_NAME_CHARS);
    name[BIX_LAN_NAME_CHARS] = 0;
    // From 211 on the timeout has passed the 210 frames of bixLanExchangePlayers, so the text
    // speaks of a lost connection. Below that the partner left by itself or was reported lost, and
    // the text says it went back to the plaza.
    if (p.action == BIX_LAN_ACT_LEAVING) {
      // A late record can bring LEAVING back after it was moved on; the mark keeps the message
      // from showing twice.
      if (!m->leaveShown[slot]) {
        std::snprintf(
            text, sizeof text,
            m->peers[slot].timeout >= 211 ? "%sさんとの通信が切れました" : "%sさんは<n>集いの広場に帰りました", name);
        bixLanShowMessage(text);
        m->leaveShown[slot] = 1;
      }
      p.action = BIX_LAN_ACT_LEFT;
    } else if (p.action == BIX_LAN_ACT_LEFT) {
      // The partner's avatar, label and peer entry are freed over the next frames by
      // bixLanUpdateLeaving.
      bixLanRequestLeave(slot, 1);
      p.action = BIX_LAN_ACT_GONE;
    }
  }
  // Comes after the loop, so that items use this frame's hold points and the item numbers cleared
  // above.
  for (int32_t slot = 0; slot < BIX_LAN_PEERS; slot++) bixLanSyncHeldItem(slot);
  bixLanTickMessage();
}

void bixLanChooseDempa() {
  bixLanModule* m = bixLanGetModule();
  // These values mean that nothing came over, and they stand when no source is found.
  m->dempaTree = 0;
  m->dempaFruit = -1;
  m->dempaButterfly = 0;
  m->dempaName[0] = 0;
  const int32_t own = m->ownSlot;
  if (own < 0 || own >= BIX_LAN_PEERS) return;
  // Bounded: without another member there is no source.
  int32_t src = -1;
  for (int32_t tries = 0; tries < 64 && src < 0; tries++) {
    // Adds 1 to 4 to the own slot, which cannot lead back to it among five: own slot 3 plus 3 is
    // 6, so slot 1.
    const int32_t s = (own + std::rand() % 4 + 1) % BIX_LAN_PEERS;
    GxoPrintf("*!*!*! DEMPA Searching srcid=%d dstid = %d\n", s, own);
    if (IsMember(m->peers[s])) src = s;
  }
  if (src < 0) return;
  GxoPrintf("!!**!!**!! DEMPA Decided srcid=%d -> dstid = %d\n", src, own);
  std::memcpy(m->dempaName, m->peers[src].card.name, BIX_LAN_NAME_CHARS);
  m->dempaName[BIX_LAN_NAME_CHARS] = 0;
  const PeerInfo& from = m->peers[src];
  const PeerInfo& self = m->peers[own];
  // A tree seed and a fruit come over from an island of another sex or blood type.
  if (from.card.sex != self.card.sex || from.card.blood != self.card.blood) {
    const int32_t tree = from.profile[3];
    // A kind whose flag is already set is not reported as new.
    if (!kmbixGetTreeKindFlag(tree)) {
      kmbixSetTreeKindFlag(tree, 1);
      m->dempaTree = 1;
    }
    const int32_t fruit = from.profile[5];
    if (!kmvoraGetFruitFlag(fruit)) {
      kmvoraSetFruitFlag(fruit);
      m->dempaFruit = kFruitItem[fruit];
    }
  }
  // A butterfly comes over from an island of another star sign.
  const int32_t sign = from.profile[4];
  if (from.card.horoscope != self.card.horoscope && !kmbixGetDempaFlag(sign)) {
    kmbixSetDempaFlag(sign, 1);
    m->dempaButterfly = 1;
  }
}

namespace {

bool HeldSlot(int32_t slot) { return slot >= 0 && slot < BIX_LAN_PEERS; }

// The model of the item a record holds out: its value read as the taker reads it, as an item's model id
// first, then as its sub id; the name card's model for a card.
int32_t HeldItemModel(int16_t value) {
  int32_t item = kmwemConvIDModel2ItemData(value);
  if (item < 0) item = kmwemConvIDSub2ItemData(value);
  return item >= 0 ? kmwemGetItemDataModelID(item) : value;
}

}  // namespace

// Shows the object when asked to and when its holder is on the own map; otherwise it hides it.
void bixLanShowHeldItem(int32_t slot, int32_t show) {
  bixLanModule* m = bixLanGetModule();
  if (!HeldSlot(slot) || m->heldObject[slot] < 0) return;
  const bool here = m->players[slot].map == (uint8_t)kmwemGetPlayerMapID();
  qujItemObjectSetVisibleFlag(m->heldObject[slot], show == 1 && here ? 1 : 0);
}

void bixLanHideHeldItem(int32_t slot) {
  bixLanModule* m = bixLanGetModule();
  if (!HeldSlot(slot) || m->heldObject[slot] < 0) return;
  // Marked even when it was not in view (its holder on another map), so that a later item never
  // reuses an object of another model.
  qujItemObjectSetVisibleFlag(m->heldObject[slot], 0);
  m->heldRelease[slot] = 1;
}

// Deletes an object marked by bixLanHideHeldItem. If it cannot be released yet, nothing changes
// and the next bixLanSyncHeldItem tries again.
void bixLanFreeHeldItem(int32_t slot) {
  bixLanModule* m = bixLanGetModule();
  if (!HeldSlot(slot) || m->heldObject[slot] < 0 || !m->heldRelease[slot]) return;
  if (!qujItemObjectCanRelease(m->heldObject[slot])) return;
  qujItemObjectDelete(m->heldObject[slot]);
  GxoPrintf("==--- ItemObject(%d) deleted.\n", (int)m->heldObject[slot]);
  m->heldObject[slot] = -1;
  m->heldModel[slot] = -1;
  m->heldRelease[slot] = 0;
  if (slot == m->ownSlot) m->players[slot].item = -1;
}

void bixLanTakeHeldItem(int32_t from, int16_t value) {
  bixLanModule* m = bixLanGetModule();
  const int32_t own = m->ownSlot;
  if (!HeldSlot(from) || !HeldSlot(own) || from == own) return;
  m->players[own].item = value;
  m->players[own].itemScale = 1.0f;
  if (m->heldObject[own] >= 0) return;  // the own one is still being let go: a new one follows
  m->heldObject[own] = m->heldObject[from];
  m->heldModel[own] = m->heldModel[from];
  m->heldRelease[own] = m->heldRelease[from];
  // The giver's slot gives up the handle, so that one slot alone owns the object and it is not
  // deleted twice.
  m->heldObject[from] = -1;
  m->heldModel[from] = -1;
  m->heldRelease[from] = 0;
}

void bixLanHideAllHeldItems() {
  for (int32_t slot = 0; slot < BIX_LAN_PEERS; slot++) bixLanHideHeldItem(slot);
}

// Brings a slot's object in line with its record: creates a missing one, hides one that no longer
// fits, and otherwise moves it along. A change of model takes several calls, as the old object
// must be freed before a new one is made.
void bixLanSyncHeldItem(int32_t slot) {
  bixLanModule* m = bixLanGetModule();
  if (!HeldSlot(slot)) return;
  const bixLanPlayer& p = m->players[slot];
  const bool member = slot == m->ownSlot || IsMember(m->peers[slot]);
  // A slot that is no longer a member counts as holding nothing, so a departed partner's item goes
  // too.
  const int32_t model = member && p.item >= 0 ? HeldItemModel(p.item) : -1;
  int32_t& object = m->heldObject[slot];
  const K5WVector hold{p.hold[0], p.hold[1], p.hold[2], 1.0f};
  if (object < 0) {
    // A model without an entry gives no object, and the slot stays at -1.
    const QUJMODELINFO* row = model >= 0 ? qujGetModelInfo(model) : nullptr;
    if (row != nullptr) {
      object = qujItemObjectCreate(row);
      if (object >= 0) {
        // The item is placed at the hand on each call; gravity would pull it down in between.
        qujItemObjectSetGravityFlag(object, 0);
        GxoPrintf("==--- ItemObject(%d) registered.\n", (int)object);
        m->heldModel[slot] = model;
        m->heldRelease[slot] = 0;
        const K5WVector one{1.0f, 1.0f, 1.0f, 0.0f};
        qujItemObjectSetPos(object, &hold);
        qujItemObjectSetScale(object, &one);
        bixLanShowHeldItem(slot, 1);
      }
    }
  } else if (model < 0 || model != m->heldModel[slot]) {
    bixLanHideHeldItem(slot);
  } else if (!m->heldRelease[slot]) {
    // Reached while no release is pending; an object being let go is neither moved nor shown
    // again.
    const K5WVector scale{p.itemScale, p.itemScale, p.itemScale, 0.0f};
    const K5WVector rot{0.0f, p.rot, 0.0f, 0.0f};
    qujItemObjectSetPos(object, &hold);
    qujItemObjectSetScale(object, &scale);
    qujItemObjectSetRot(object, &rot);
    bixLanShowHeldItem(slot, 1);
  }
  // Does nothing unless the object is marked, perhaps just above or on an earlier frame.
  bixLanFreeHeldItem(slot);
}

// Returns an empty text for an item without a name, so the result can go straight into a format
// string.
const char* bixLanItemName(int32_t item) {
  const char* name = kmwemGetItemDataName(item);
  return name ? name : "";
}
