// Co-op island play: the rocks broken together.
#include "game/coop/bixLanRock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/coop/bixLanIsland.h"
#include "game/coop/bixLanLink.h"
#include "game/coop/bixLanPlay.h"
#include "game/coop/bixLanState.h"
#include "game/coop/hobiLanCntDwn.h"
#include "game/events/bixEffect.h"
#include "game/events/bixItemAnim.h"
#include "game/events/bixUtil.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPlayer.h"
#include "game/state/bixSaveData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoSfx.h"
#include "platform/PlatformLog.h"

namespace {

// Rocks live in two places: entry 0 of the peer table holds each area's kind, strength and reward,
// while each player's record holds that player's own hits and broken marks. bixLanIsRockBroken
// adds the hits of all records, so each side finds a break for itself. bixLanUpdateRocks then
// shakes or breaks the rock and pays the own share once. The objects in Rocks belong to the map
// entered last, so bixLanCreateRock has to run on entry before a swing or the update uses them.
constexpr int32_t kMapSection = 6;
constexpr int32_t kModelRock = 1428;  // + kind
constexpr int32_t kModelPiece = 1476;
constexpr int32_t kModelMoney = 680;
constexpr int32_t kSeShake = 105;
constexpr int32_t kSeBreak = 107;
constexpr int32_t kEffectBreak = 1;
constexpr int32_t kEffectHit = 22;
constexpr int32_t kMotionStand = 1;
constexpr int32_t kMotionSwing = 22;
// The swing counts on this frame after its start, not when the button is pressed.
constexpr int32_t kHitFrame = 12;

constexpr int32_t kSite[BIX_LAN_AREAS][2] = {{11, 19}, {14, 14}, {11, 10}, {16, 7}, {13, 13},
                                             {10, 12}, {18, 16}, {15, 14}, {12, 7}};
// Tenths per kind: each row adds up to 10, except that of area 4, which is all zero and so never
// gets a rock.
constexpr int32_t kWeight[BIX_LAN_AREAS][5] = {{0, 3, 2, 3, 2}, {2, 2, 3, 2, 1}, {0, 3, 2, 3, 2},
                                               {3, 2, 2, 2, 1}, {0, 0, 0, 0, 0}, {0, 2, 3, 3, 2},
                                               {0, 2, 3, 3, 2}, {2, 2, 2, 2, 2}, {2, 2, 2, 3, 1}};
constexpr int32_t kStrength[5] = {3, 5, 15, 30, 60};
constexpr int32_t kBaseReward[5] = {10, 50, 100, 500, 1000};
// Indexed by the number of members, 1 to 5; entry 0 only fills the table, since the count is held
// at 1 or more.
constexpr int32_t kPercent[BIX_LAN_PEERS + 1] = {100, 100, 120, 150, 180, 200};
constexpr int32_t kPieceOffset[3][5][2] = {{{-2, -1}, {-1, -2}, {0, -2}, {1, -2}, {2, -1}},
                                           {{-2, -2}, {-1, -3}, {0, -3}, {1, -3}, {2, -2}},
                                           {{-2, -4}, {-1, -4}, {0, -4}, {1, -4}, {2, -4}}};

struct RockState {
  // The hit sum seen at the last check; a higher sum means somebody has struck since then.
  int16_t hitSum[BIX_LAN_AREAS];
  float shake[BIX_LAN_AREAS];
  int32_t rock = -1;
  int32_t pieces[5] = {-1, -1, -1, -1, -1};
  int32_t money = -1;
  int32_t hitCounter = 0;
};
RockState Rocks;

int32_t Area() {
  const int32_t a = kmwemGetPlayerMapID() - BIX_LAN_MAP_FIRST_AREA;
  return a >= 0 && a < BIX_LAN_AREAS ? a : -1;
}

int32_t PieceOffsetRow(int32_t kind) { return kind <= 1 ? 0 : kind == 2 ? 1 : 2; }

void PlaceOnCell(int32_t o, int32_t x, int32_t z) {
  if (o < 0) return;
  K5WVector p;
  kmbixGetCellGroundPos(&p, x, z);
  qujObjectSetPos(o, &p);
}

int32_t Create(int32_t model) { return qujObjectCreate(qujGetModelInfo(model), GXO_MEM_SECTION, kMapSection); }

// The weighted kind of an area: -1 when its weights give none.
int32_t ChooseKind(int32_t area) {
  // A draw of 0-9 is run down by the weights. In area 1 (2, 2, 3, 2, 1) a draw of 5 goes to 3, 1
  // and -2, which picks kind 2.
  int32_t r = std::rand() % 10;
  for (int32_t kind = 0; kind < 5; kind++) {
    r -= kWeight[area][kind];
    if (r < 0) return kind;
  }
  return -1;
}

}  // namespace

void bixLanClearRocks() {
  bixLanModule* m = bixLanGetModule();
  for (int32_t a = 0; a < BIX_LAN_AREAS; a++) {
    m->peers[0].rockKind[a] = -1;
    m->peers[0].rockStrength[a] = 0;
    m->peers[0].rockReward[a] = 0;
    Rocks.hitSum[a] = 0;
    Rocks.shake[a] = 0.0f;
  }
  for (bixLanPlayer& p : m->players) {
    std::memset(p.hits, 0, sizeof p.hits);
    std::memset(p.broken, 0, sizeof p.broken);
  }
  m->rewardFlag = 0;
}

void bixLanPlaceRocks() {
  bixLanModule* m = bixLanGetModule();
  bixLanClearRocks();
  const int32_t n = kmbixLanGetMemberNum();
  PeerInfo& e = m->peers[0];
  for (int32_t i = 0; i < n; i++) {
    int32_t a = std::rand() % BIX_LAN_AREAS;
    for (int32_t probe = 0; probe < BIX_LAN_AREAS; probe++) {
      a = (a + probe) % BIX_LAN_AREAS;
      if (e.rockKind[a] >= 0) continue;
      const int32_t kind = ChooseKind(a);
      // An area whose weights give no kind is passed over without using up this member's rock.
      if (kind < 0) continue;
      e.rockKind[a] = (int16_t)kind;
      e.rockStrength[a] = (int16_t)kStrength[kind];
      const int32_t count = n < 1 ? 1 : n > BIX_LAN_PEERS ? BIX_LAN_PEERS : n;
      // Base times member percentage times a random 70-150 percent. Kind 2 with 3 members and a
      // draw of 100 gives 100 * 150 * 100 / 10000 = 150. The largest result, 3000, fits the 16-bit
      // field; the smallest, 7, is raised to 10.
      int32_t reward = kBaseReward[kind] * kPercent[count] * (std::rand() % 81 + 70) / 10000;
      e.rockReward[a] = (int16_t)(reward < 10 ? 10 : reward);
      PlatformTrace("coop rock placed on map %d, kind %d, strength %d, reward %d\n", int(BIX_LAN_MAP_FIRST_AREA + a),
                    int(kind), int(e.rockStrength[a]), int(e.rockReward[a]));
      break;
    }
  }
}

int32_t bixLanRockShare(int32_t reward, int32_t hits, int32_t strength) {
  // Without a strength there is nothing to divide by, so the minimum is paid.
  if (strength <= 0) return 10;
  // For example, reward 155 with 5 of 15 hits gives 51, which is paid as 50.
  int32_t share = reward * hits / strength;
  if (share < 10) share = 10;
  return share / 10 * 10;
}

// Not a pure question: a rise of the sum starts the shake and the sound and is then remembered, so
// the first caller to see a new hit uses it up. A broken mark in a record answers before the hits
// are added.
int32_t bixLanIsRockBroken(int32_t area) {
  bixLanModule* m = bixLanGetModule();
  if (area < 0 || area >= BIX_LAN_AREAS) return 0;
  int32_t sum = 0;
  for (int32_t slot = 0; slot < BIX_LAN_PEERS; slot++) {
    if (m->players[slot].broken[area]) return 1;
    sum += m->players[slot].hits[area];
  }
  if (sum > Rocks.hitSum[area]) {
    Rocks.shake[area] = 10.0f;
    if (Area() == area) GxoPlaySE(kSeShake);
    GxoPrintf("==== --- sum = %d HP = %d\n", sum, m->peers[0].rockStrength[area]);
  }
  Rocks.hitSum[area] = (int16_t)sum;
  // The kind is tested first because an area without a rock has strength 0, which a sum of 0 would
  // already reach.
  return m->peers[0].rockKind[area] >= 0 && sum >= m->peers[0].rockStrength[area] ? 1 : 0;
}

void bixLanCreateRock() {
  bixLanModule* m = bixLanGetModule();
  Rocks.rock = -1;
  for (int32_t& p : Rocks.pieces) p = -1;
  // Made before the early returns, since the reward message can come up on a map that has no rock
  // of its own.
  Rocks.money = Create(kModelMoney);
  if (Rocks.money >= 0) qujObjectSetVisible(Rocks.money, 0);
  const int32_t a = Area();
  if (a < 0) return;
  const int32_t kind = m->peers[0].rockKind[a];
  if (kind < 0 || kind > 4 || bixLanIsRockBroken(a)) return;
  Rocks.rock = Create(kModelRock + kind);
  PlaceOnCell(Rocks.rock, kSite[a][0], kSite[a][1]);
  // Once the time is up the rock still stands, but its pieces are hidden and parked on cell 25,
  // 25. bixLanStartRockHit looks for a piece in front of the player, so no new swing begins at the
  // rock.
  const bool timeUp = kmhobiIsLANCntDwnActive() && kmhobiGetLANCntDwnLeft() == 0;
  for (int32_t i = 0; i < 5; i++) {
    Rocks.pieces[i] = Create(kModelPiece);
    if (timeUp) {
      PlaceOnCell(Rocks.pieces[i], 25, 25);
      if (Rocks.pieces[i] >= 0) qujObjectSetVisible(Rocks.pieces[i], 0);
    } else {
      // For kind 2 in area 0 the first piece stands at 11 - 2, 19 - 2, that is cell 9, 17.
      const int32_t* d = kPieceOffset[PieceOffsetRow(kind)][i];
      PlaceOnCell(Rocks.pieces[i], kSite[a][0] + d[0], kSite[a][1] + d[1]);
    }
  }
}

void bixLanHideRockPieces() {
  for (int32_t p : Rocks.pieces) {
    if (p < 0) continue;
    qujObjectSetVisible(p, 0);
    PlaceOnCell(p, 25, 25);
  }
}

void bixLanUpdateRocks() {
  bixLanModule* m = bixLanGetModule();
  const int32_t own = m->ownSlot;
  if (own < 0 || own >= BIX_LAN_PEERS) return;
  bixLanPlayer& me = m->players[own];
  const int32_t here = Area();
  // All areas are followed, not just the one on the current map, because a partner may finish a
  // rock the own player has struck and left.
  for (int32_t a = 0; a < BIX_LAN_AREAS; a++) {
    if (!bixLanIsRockBroken(a)) {
      if (Rocks.shake[a] > 0.0f && here == a && Rocks.rock >= 0) {
        K5WVector p;
        kmbixGetCellGroundPos(&p, kSite[a][0], kSite[a][1]);
        // The offset starts from the cell each time, so the rock does not wander. The shake halves
        // every frame from 10 and drops to 0 below 0.1, which makes seven shaken frames.
        p.x += bixRandSigned(Rocks.shake[a]);
        p.z += bixRandSigned(Rocks.shake[a]);
        qujObjectSetPos(Rocks.rock, &p);
      }
      Rocks.shake[a] *= 0.5f;
      if (Rocks.shake[a] < 0.1f) Rocks.shake[a] = 0.0f;
      continue;
    }
    // The own mark is what keeps the reward, the sound and the effect to a single time per rock.
    if (me.broken[a]) continue;
    if (here == a) {
      if (Rocks.rock >= 0) {
        K5WVector p;
        qujObjectGetPos(Rocks.rock, &p);
        qujObjectSetVisible(Rocks.rock, 0);
        bixPlayEffect(kEffectBreak, &p);
      }
      GxoPlaySE(kSeBreak);
      bixLanHideRockPieces();
    }
    if (me.hits[a] != 0) {
      m->reward = bixLanRockShare(m->peers[0].rockReward[a], me.hits[a], m->peers[0].rockStrength[a]);
      kmwemIncPlayerMoney(m->reward);
      kmbixSetRockCount(kmbixGetRockCount() + 1);
      const int32_t played = kmwemIncRockCount();
      m->rewardFlag = 1;
      PlatformTrace("coop rock on map %d broken, own hits %d, paid %d, island rocks %d, play rocks %d\n",
                    int(BIX_LAN_MAP_FIRST_AREA + a), int(me.hits[a]), int(m->reward), int(kmbixGetRockCount()),
                    int(played));
    }
    me.broken[a] = 1;
  }
  // The money is already paid; only the message and the coin wait here until the player is free
  // and no other message is up.
  if (m->rewardFlag && kmbixIsFree() && m->action == BIX_LAN_ACT_FREE && bixLanMessageQuiet()) {
    m->rewardFlag = 0;
    bixLanCloseWindows();
    char text[128];
    std::snprintf(text, sizeof text, "岩を破壊した<n>%dｚを得た", m->reward);
    bixLanShowMessage(text);
    if (Rocks.money >= 0) bixStartItemPop(Rocks.money);
  }
}

int32_t bixLanStartRockHit() {
  const int32_t a = Area();
  if (a < 0 || Rocks.rock < 0) return 0;
  int32_t cell[2] = {-1, -1};
  qujPlayerGetGridPos(cell);
  // The rock's number stays set after a break, so it is the moved pieces that stop a swing at a
  // broken rock.
  if (kmbixGetObjectFacing(cell[0], cell[1], kModelPiece) < 0) return 0;
  K5WVector site;
  kmbixGetCellGroundPos(&site, kSite[a][0], kSite[a][1]);
  qujPlayerTurnToPoint(&site);
  qujPlayerPlayMotion(kMotionStand, 0);
  qujPlayerPlayMotion(kMotionSwing, 0);
  Rocks.hitCounter = 0;
  return 1;
}

int32_t bixLanStepRockHit() {
  bixLanModule* m = bixLanGetModule();
  // The counter passes the hit frame once per swing, so a swing adds at most one hit; a motion
  // that ends sooner adds none.
  if (++Rocks.hitCounter == kHitFrame) {
    const K5WVector local{0.0f, -44.0f, -32.0f, 1.0f};
    K5WVector at;
    kmbixPlayerLocalToWorld(&at, &local);
    bixPlayEffect(kEffectHit, &at);
    const int32_t a = Area();
    if (a >= 0 && m->ownSlot >= 0 && m->ownSlot < BIX_LAN_PEERS) {
      uint8_t& hits = m->players[m->ownSlot].hits[a];
      // Held at 255, because wrapping to 0 would make the sum of all records fall.
      if (hits < 255) hits++;
    }
  }
  if (!qujPlayerIsMotionPlaying()) {
    Rocks.hitCounter = 0;
    return 1;
  }
  return 0;
}
