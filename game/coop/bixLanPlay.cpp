// Co-op island play: the hand-overs of items and name cards between partners and the end of the time.
#include "game/coop/bixLanPlay.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/coop/bixLanIsland.h"
#include "game/coop/bixLanLink.h"
#include "game/coop/bixLanRock.h"
#include "game/coop/bixLanState.h"
#include "game/coop/hobiLanCntDwn.h"
#include "game/coop/hobiLanNameLabel.h"
#include "game/coop/qujLanAvatar.h"
#include "game/events/bixEffect.h"
#include "game/events/bixUtil.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobiDialog.h"
#include "game/state/hobiBottleMail.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoSfx.h"
#include "gxo/kmMain.h"
#include "platform/PlatformLog.h"

namespace {

constexpr float kFacingRange = 64.0f;
enum : int32_t { kGiveWaitLimit = 90 /* frames a giver waits for the taker */, kEndBannerSeconds = 3 };
const char kError[] = "えらー";

bool IsMember(const PeerInfo& e) { return e.state == BIX_PEER_ESTABLISHED || e.state == BIX_PEER_IN_ROOM; }
bool Pressed(uint32_t bit) { return (qujPadState.pressed[0] & bit) != 0; }

bool Gone(const bixLanModule* m, int32_t slot) {
  return slot < 0 || slot >= BIX_LAN_PEERS || !IsMember(m->peers[slot]) ||
         m->players[slot].action >= BIX_LAN_ACT_LEAVING || m->leaveState[slot] != BIX_LAN_LEAVE_NONE;
}

const char* Name(const bixLanModule* m, int32_t slot) {
  static char name[BIX_LAN_NAME_CHARS + 1];
  name[0] = 0;
  if (slot >= 0 && slot < BIX_LAN_PEERS) {
    std::memcpy(name, m->peers[slot].card.name, BIX_LAN_NAME_CHARS);
    name[BIX_LAN_NAME_CHARS] = 0;
  }
  return name;
}

void Say(const char* format, const char* a = "", const char* b = "") {
  char text[256];
  std::snprintf(text, sizeof text, format, a, b);
  bixLanShowMessage(text);
}

bixLanPlayer& Own(bixLanModule* m) { return m->players[m->ownSlot]; }

// The taker's answer to the offer of giver slot g: settled once, never changed afterwards.
void Answer(bixLanModule* m, int32_t g, uint8_t deal, bool taken) {
  bixLanPlayer& own = Own(m);
  own.answer[g] = deal;
  if (taken)
    own.taken = (uint8_t)(own.taken | (1u << g));
  else
    own.taken = (uint8_t)(own.taken & ~(1u << g));
}

// The giver's offer the own console has still to settle, when giver slot g holds one out to it.
bool OpenOfferFrom(const bixLanModule* m, int32_t g) {
  const bixLanPlayer& gp = m->players[g];
  return gp.deal != 0 && gp.dealTo == m->ownSlot + 1 && m->players[m->ownSlot].answer[g] != gp.deal;
}

void TurnToSlot(const bixLanModule* m, int32_t slot) {
  K5WVector p{m->players[slot].pos[0], m->players[slot].pos[1], m->players[slot].pos[2], 1.0f};
  qujPlayerTurnToPoint(&p);
}

void Ask(const char* format, const char* name) {
  char text[256];
  std::snprintf(text, sizeof text, format, name);
  kmhobiOpenDialog2Hold(text);
}

// The held question answered with circle: 1 yes, 0 no, -1 not yet.
int32_t Answered() {
  if (!Pressed(QUJ_PAD_CIRCLE)) return -1;
  const int32_t yes = kmhobiGetDialog2Select() == 0 ? 1 : 0;
  kmhobiCloseDialog2();
  return yes;
}

// A new offer to the taker: its number, kept until the taker settles it.
void OpenDeal(bixLanModule* m, int32_t taker, int32_t item) {
  uint8_t n = (uint8_t)(m->dealCount[taker] + 1);
  if (n == 0) n = 1;
  m->dealCount[taker] = n;
  m->dealTaker = taker;
  m->dealNumber = n;
  m->dealItem = item;
  Own(m).deal = n;
  Own(m).dealTo = (uint8_t)(taker + 1);
}

const char* ItemName(int32_t item) { return bixLanItemName(item); }

// The value a record holds an item out by: its sub id, or its model id when it has none.
int16_t HeldValue(int32_t item) {
  const int32_t sub = kmwemGetItemDataSubID(item);
  return (int16_t)(sub >= 0 ? sub : kmwemGetItemDataModelID(item));
}

// The item a giver's record holds out: its value read as a model id first, then as a sub id.
int32_t OfferedItem(int16_t value) {
  const int32_t byModel = kmwemConvIDModel2ItemData(value);
  return byModel >= 0 ? byModel : kmwemConvIDSub2ItemData(value);
}

// The giver's step while it waits for the taker (actions 10 and 16).
void GiverWaits(bixLanModule* m, int32_t heldOut, int32_t shrink, const char* failed) {
  const int32_t t = Own(m).partner;
  if (t < 0 || m->players[t].partner != m->ownSlot) {
    bixLanSetAction(heldOut);
  } else if (m->dealTaker < 0) {
    // The taker settled the offer: taken (bixLanSettleDeals said so and cleared the held item) or not.
    if (Own(m).item < 0) {
      bixLanSetAction(BIX_LAN_ACT_FREE);
    } else {
      bixLanShowMessage(failed);
      bixLanSetAction(shrink);
    }
  } else if (m->actionWait > kGiveWaitLimit) {
    bixLanShowMessage(failed);
    bixLanSetAction(shrink);
  }
  m->actionWait++;
}

// The giver's step while it holds something out (actions 5 and 7).
void GiverHoldsOut(bixLanModule* m, int32_t shrink, int32_t confirm, const char* stopped, const char* question) {
  if (Pressed(QUJ_PAD_CROSS)) {
    bixLanShowMessage(stopped);
    bixLanSetAction(shrink);
    return;
  }
  const int32_t action = bixLanFindFacingPartner(m->ownSlot);
  const int32_t t = Own(m).partner;
  // One offer at a time: the last one must be settled first.
  if (action == BIX_LAN_ACT_APPROACH && m->players[t].partner == m->ownSlot && m->dealTaker < 0) {
    TurnToSlot(m, t);
    Ask(question, Name(m, t));
    OpenDeal(m, t, confirm == BIX_LAN_ACT_ITEM_CONFIRM ? m->offerItem : -1);
    bixLanSetAction(confirm);
  }
}

// The giver's question answered (actions 9 and 15).
void GiverConfirms(bixLanModule* m, int32_t wait, int32_t shrink, const char* notGiven, const char* notGivenTo,
                   const char* stopped) {
  const int32_t yes = Answered();
  if (yes < 0) return;
  const int32_t t = Own(m).partner;
  if (yes == 0) {
    bixLanShowMessage(stopped);
    bixLanSetAction(shrink);
  } else if (t >= 0 && m->players[t].partner == m->ownSlot) {
    bixLanSetAction(wait);
  } else {
    const char* name = Name(m, t);
    if (name[0])
      Say(notGivenTo, name);
    else
      bixLanShowMessage(notGiven);
    bixLanSetAction(shrink);
  }
}

// The taker's step while it waits for the giver's yes (actions 11 and 17): the offer is taken up (the
// answer first, so that it is never taken up twice) when the giver waits for it to be taken. Taken up,
// the taker waits for the giver's record to say it was given (bixLanSettleDeals), whatever the pad.
void TakerWaits(bixLanModule* m, int32_t giverWaits, int32_t giverAsks, const char* notReceived) {
  const int32_t me = m->ownSlot;
  const int32_t t = Own(m).partner;
  if (m->takeFrom >= 0) return;
  if (t < 0 || m->players[t].partner != me) {
    bixLanSetAction(BIX_LAN_ACT_FREE);
  } else if (m->players[t].action == giverWaits && OpenOfferFrom(m, t)) {
    Answer(m, t, m->players[t].deal, true);
    m->takeFrom = t;
    m->takeNumber = m->players[t].deal;
    m->takeCard = giverWaits == BIX_LAN_ACT_CARD_WAIT ? 1 : 0;
    PlatformTrace("coop took up offer %d of slot %d\n", int(m->takeNumber), int(t));
  } else if (Pressed(QUJ_PAD_CROSS) || m->players[t].action != giverAsks) {
    Say(notReceived, Name(m, t));
    bixLanSetAction(BIX_LAN_ACT_FREE);
  }
}

// The giver gives the offer the taker took up: the item leaves the belongings, and the own record says
// the offer was given.
void Give(bixLanModule* m, int32_t t) {
  bixLanPlayer& own = Own(m);
  if (m->dealItem >= 0) {
    kmwemDelPlayerItemOne(m->dealItem);
    PlatformTrace("coop gave item %d, holds %d\n", int(m->dealItem), int(kmwemCountPlayerItem(m->dealItem)));
    Say("%sさんに<n>%sを渡しました", Name(m, t), ItemName(m->dealItem));
  } else {
    Say("%sさんに名刺を渡しました", Name(m, t));
  }
  own.item = -1;
  own.given = m->dealNumber;
  own.givenTo = (uint8_t)(t + 1);
  m->offerItem = -1;
}

// The taker receives the offer it took up once the giver's record says it was given; it gives up when
// the giver withdrew it or is gone.
void Receive(bixLanModule* m) {
  const int32_t g = m->takeFrom;
  if (g < 0) return;
  const int32_t me = m->ownSlot;
  const bixLanPlayer& gp = m->players[g];
  const bool waiting = m->action == BIX_LAN_ACT_ITEM_TAKER_WAIT || m->action == BIX_LAN_ACT_CARD_TAKER_WAIT;
  if (gp.given == m->takeNumber && gp.givenTo == me + 1) {
    m->takeFrom = -1;
    bixLanTakeHeldItem(g, m->takeCard ? (int16_t)BIX_LAN_NAME_CARD_ITEM : HeldValue(m->takeItem));
    if (!m->takeCard) {
      kmwemAddPlayerItemOne(m->takeItem);
      PlatformTrace("coop took item %d, holds %d\n", int(m->takeItem), int(kmwemCountPlayerItem(m->takeItem)));
      Say("%sさんから<n>%sを受け取りました", Name(m, g), ItemName(m->takeItem));
    } else {
      hobiNameCard card;
      bixLanUnpackNameCard(&m->peers[g].card, &card);
      kmhobiAddNCBData(&card);
      PlatformTrace("coop took the name card of %s, cards %d\n", Name(m, g), int(kmhobiGetNCBNum()));
      Say("%sさんから<n>名刺を受け取りました", Name(m, g));
    }
    if (waiting) bixLanSetAction(m->takeCard ? BIX_LAN_ACT_CARD_RECEIVED : BIX_LAN_ACT_ITEM_RECEIVED);
  } else if (Gone(m, g) || gp.deal != m->takeNumber || gp.dealTo != me + 1) {
    m->takeFrom = -1;
    PlatformTrace("coop offer %d of slot %d was not given\n", int(m->takeNumber), int(g));
    if (waiting) {
      Say(m->takeCard ? "%sさんから<n>名刺を受け取れませんでした" : "%sさんから<n>アイテムを受け取れませんでした",
          Name(m, g));
      bixLanSetAction(BIX_LAN_ACT_FREE);
    }
  }
}

void Shrink(bixLanModule* m) {
  bixLanPlayer& own = Own(m);
  own.itemScale = own.itemScale - 0.1f < 0.0f ? 0.0f : own.itemScale - 0.1f;
  if (!qujPlayerIsMotionPlaying()) {
    own.item = -1;
    m->offerItem = -1;
    bixLanSetAction(BIX_LAN_ACT_FREE);
  }
}

}  // namespace

void kmbixLanGiveItem(int32_t item) {
  bixLanModule* m = bixLanGetModule();
  if (m->ownSlot < 0 || m->ownSlot >= BIX_LAN_PEERS) return;
  Own(m).item = HeldValue(item);
  m->offerItem = item;
  bixLanSetAction(BIX_LAN_ACT_ITEM_OFFER);
}

void kmbixLanGiveNameCard() {
  bixLanModule* m = bixLanGetModule();
  if (m->ownSlot < 0 || m->ownSlot >= BIX_LAN_PEERS) return;
  bixLanSetCardDisclosure();
  bixLanSetAction(BIX_LAN_ACT_CARD_OFFER);
}

void kmbixLanDoorCallBack(int32_t map) {
  bixLanModule* m = bixLanGetModule();
  GxoPrintf("*=*=*=* CallBack Through the Door.\n");
  m->doorMap = map;
  if (m->action == BIX_LAN_ACT_ITEM_HELD_OUT && m->ownSlot >= 0) {
    Own(m).item = -1;
    m->offerItem = -1;
  }
  bixLanSetAction(BIX_LAN_ACT_DOOR);
}

void bixCallBackThroughDoor(int32_t map, int32_t, int32_t) {
  if (bixLanIsState(BIX_LAN_ST_PLAY))
    kmbixLanDoorCallBack(map);
  else
    GxoPrintf("*=*=*=* CallBack Through the Door.\n");
}

void bixLanSetCardDisclosure() {
  bixLanModule* m = bixLanGetModule();
  if (m->ownSlot < 0 || m->ownSlot >= BIX_LAN_PEERS) return;
  const hobiNameCard* card = kmhobiUpdateNameCard();
  uint8_t bits = 0;
  for (int32_t k = 0; k < 6; k++)
    if (card->open[k]) bits = (uint8_t)(bits | (1u << k));
  Own(m).open = bits;
}

void bixLanCopyCardDisclosure(int32_t slot) {
  bixLanModule* m = bixLanGetModule();
  if (slot < 0 || slot >= BIX_LAN_PEERS) return;
  m->peers[slot].card.open = m->players[slot].open;
}

int32_t kmbixLanGetMemberNum() {
  const bixLanModule* m = bixLanGetModule();
  int32_t n = 0;
  for (const PeerInfo& e : m->peers)
    if (IsMember(e)) n++;
  return n;
}

int32_t bixLanGetMemberSlot(int32_t n) {
  const bixLanModule* m = bixLanGetModule();
  if (n == 0) return m->ownSlot;
  int32_t k = 0;
  for (int32_t slot = 0; slot < BIX_LAN_PEERS; slot++) {
    if (slot == m->ownSlot || !IsMember(m->peers[slot])) continue;
    if (++k == n) return slot;
  }
  return -1;
}

const char* kmbixLanGetMemberName(int32_t n) {
  const int32_t slot = bixLanGetMemberSlot(n);
  return slot < 0 ? kError : Name(bixLanGetModule(), slot);
}

const char* kmbixLanGetMemberType(int32_t n) {
  const int32_t slot = bixLanGetMemberSlot(n);
  if (slot < 0) return kError;
  const char* name = qujLanPsyTypeName(bixLanGetModule()->peers[slot].profile[0]);
  return name ? name : kError;
}

float kmbixLanGetMemberAffinity(int32_t n) {
  const bixLanModule* m = bixLanGetModule();
  if (n <= 0 || n > BIX_LAN_PEERS - 1 || m->ownSlot < 0 || m->ownSlot >= BIX_LAN_PEERS) return 0.0f;
  return std::trunc(m->peers[m->ownSlot].affinity[n - 1]);
}

int32_t bixLanFindFacingPartner(int32_t slot) {
  bixLanModule* m = bixLanGetModule();
  if (slot < 0 || slot >= BIX_LAN_PEERS) return -1;
  bixLanPlayer& me = m->players[slot];
  const K5WVector from{me.pos[0], me.pos[1], me.pos[2], 1.0f};
  const K5WVector rot{0.0f, me.rot, 0.0f, 0.0f};
  int32_t best = -1;
  float bestDistance = kFacingRange;
  for (int32_t other = 0; other < BIX_LAN_PEERS; other++) {
    if (other == slot || Gone(m, other) || m->players[other].map != me.map) continue;
    const bixLanPlayer& o = m->players[other];
    const K5WVector to{o.pos[0], o.pos[1], o.pos[2], 1.0f};
    const float dx = to.x - from.x, dz = to.z - from.z;
    const float distance = std::sqrt(dx * dx + dz * dz);
    if (distance < bestDistance && kmbixIsInFrontOf(&from, &rot, &to, kFacingRange)) {
      best = other;
      bestDistance = distance;
    }
  }
  me.partner = (int16_t)best;
  return best < 0 ? -1 : m->players[best].action;
}

int32_t bixLanIsGiverInFront(float range) {
  bixLanModule* m = bixLanGetModule();
  const bixLanPlayer& me = m->players[m->ownSlot];
  const K5WVector from{me.pos[0], me.pos[1], me.pos[2], 1.0f};
  const K5WVector rot{0.0f, me.rot, 0.0f, 0.0f};
  for (int32_t other = 0; other < BIX_LAN_PEERS; other++) {
    if (other == m->ownSlot || Gone(m, other) || m->players[other].map != me.map) continue;
    const bixLanPlayer& o = m->players[other];
    if (o.action != BIX_LAN_ACT_ITEM_HELD_OUT && o.action != BIX_LAN_ACT_CARD_HELD_OUT &&
        o.action != BIX_LAN_ACT_ITEM_WAIT && o.action != BIX_LAN_ACT_CARD_WAIT)
      continue;
    const K5WVector to{o.pos[0], o.pos[1], o.pos[2], 1.0f};
    if (kmbixIsInFrontOf(&from, &rot, &to, range)) return 1;
  }
  return 0;
}

void bixLanResetDeals() {
  bixLanModule* m = bixLanGetModule();
  std::memset(m->dealCount, 0, sizeof m->dealCount);
  std::memset(m->seqSeen, 0, sizeof m->seqSeen);
  m->dealTaker = -1;
  m->dealNumber = 0;
  m->dealItem = -1;
  m->offerItem = -1;
  m->takeItem = -1;
  m->takeFrom = -1;
  m->takeNumber = 0;
  m->takeCard = 0;
  m->timeUpDone = 0;
  if (m->ownSlot >= 0 && m->ownSlot < BIX_LAN_PEERS) {
    bixLanPlayer& own = Own(m);
    std::memset(own.answer, 0, sizeof own.answer);
    own.taken = 0;
    own.deal = 0;
    own.dealTo = 0;
    own.given = 0;
    own.givenTo = 0;
    own.item = -1;
    own.partner = -1;
  }
}

void bixLanSettleDeals() {
  bixLanModule* m = bixLanGetModule();
  const int32_t me = m->ownSlot;
  if (me < 0 || me >= BIX_LAN_PEERS) return;
  bixLanPlayer& own = Own(m);
  // As taker: an offer held out to this console that it is not about to take is declined for good.
  for (int32_t g = 0; g < BIX_LAN_PEERS; g++) {
    if (g == me || !OpenOfferFrom(m, g)) continue;
    const int32_t ga = m->players[g].action;
    const bool asking = ga == BIX_LAN_ACT_ITEM_CONFIRM || ga == BIX_LAN_ACT_ITEM_WAIT ||
                        ga == BIX_LAN_ACT_CARD_CONFIRM || ga == BIX_LAN_ACT_CARD_WAIT;
    const bool engaged =
        own.partner == g && (m->action == BIX_LAN_ACT_APPROACH || m->action == BIX_LAN_ACT_ITEM_TAKER_WAIT ||
                             m->action == BIX_LAN_ACT_CARD_TAKER_WAIT);
    if (Gone(m, g) || !asking || !engaged) Answer(m, g, m->players[g].deal, false);
  }
  // As taker: an offer taken up is received once given.
  Receive(m);
  // As giver: the own offer is given when the taker took it up; it ends unsettled (the item stays with
  // the giver) when the taker declined it or is gone, or the giver no longer asks or waits.
  const int32_t t = m->dealTaker;
  if (t >= 0) {
    const bixLanPlayer& tp = m->players[t];
    const int32_t a = m->action;
    const bool asking = a == BIX_LAN_ACT_ITEM_CONFIRM || a == BIX_LAN_ACT_ITEM_WAIT || a == BIX_LAN_ACT_CARD_CONFIRM ||
                        a == BIX_LAN_ACT_CARD_WAIT;
    if (tp.answer[me] == m->dealNumber) {
      if (tp.taken & (1u << me)) Give(m, t);
      m->dealTaker = -1;
    } else if (Gone(m, t) || !asking) {
      m->dealTaker = -1;
    }
  }
  own.deal = m->dealTaker >= 0 ? m->dealNumber : 0;
  own.dealTo = (uint8_t)(m->dealTaker + 1);
}

namespace {

// The own action's step (a table of handlers by action, below).

void StepFree(bixLanModule* m) {
  bixLanPlayer& own = Own(m);
  own.partner = -1;
  own.item = -1;
  own.map = (uint8_t)kmwemGetPlayerMapID();
  if (!m->timeUpDone && kmhobiIsLANCntDwnActive() && kmhobiGetLANCntDwnLeft() == 0) {
    m->timeUpDone = 1;
    bixLanSetAction(BIX_LAN_ACT_TIME_UP);
  } else if (kmbixIsActionPressed(Pressed(QUJ_PAD_CIRCLE) ? 1 : 0)) {
    if (bixLanStartRockHit()) {
      bixLanSetAction(BIX_LAN_ACT_ROCK_HIT);
    } else if (bixLanIsGiverInFront(kFacingRange)) {
      bixLanSetAction(BIX_LAN_ACT_APPROACH);
      qujPlayerSetHoldMotion(1);
    }
  }
}

void StepTimeUp(bixLanModule*) {
  if (kmStatusFlags & KM_STATUS_MENU) return;
  kmhobiOpenLANEnd(kEndBannerSeconds);
  bixLanSetAction(BIX_LAN_ACT_END_BANNER);
}

void StepEndBanner(bixLanModule*) {
  if (!kmhobiIsLANEndOpen()) bixLanSetAction(BIX_LAN_ACT_FREE);
}

void StepDoor(bixLanModule* m) {
  Own(m).map = BIX_LAN_MAP_IN_DOOR;
  if (kmwemGetPlayerMapID() == m->doorMap) bixLanSetAction(BIX_LAN_ACT_FREE);
}

void StepItemOffer(bixLanModule*) { bixLanSetAction(BIX_LAN_ACT_ITEM_HELD_OUT); }

void StepItemHeldOut(bixLanModule* m) {
  GiverHoldsOut(m, BIX_LAN_ACT_ITEM_SHRINK, BIX_LAN_ACT_ITEM_CONFIRM, "アイテムを渡すのをやめました",
                "%sさんに<n>アイテムを渡しますか？");
}

void StepCardOffer(bixLanModule* m) {
  Own(m).item = BIX_LAN_NAME_CARD_ITEM;
  bixLanSetAction(BIX_LAN_ACT_CARD_HELD_OUT);
}

void StepCardHeldOut(bixLanModule* m) {
  GiverHoldsOut(m, BIX_LAN_ACT_CARD_SHRINK, BIX_LAN_ACT_CARD_CONFIRM, "名刺を渡すのをやめました",
                "%sさんに<n>名刺を渡しますか？");
}

// The taker goes up to a giver facing it, until the giver asks (its offer still open).
void StepApproach(bixLanModule* m) {
  const int32_t me = m->ownSlot;
  const int32_t pa = bixLanFindFacingPartner(me);
  const int32_t p = Own(m).partner;
  if (pa < 0 || m->players[p].partner != me) {
    bixLanSetAction(BIX_LAN_ACT_FREE);
  } else if ((pa == BIX_LAN_ACT_ITEM_CONFIRM || pa == BIX_LAN_ACT_ITEM_WAIT) && OpenOfferFrom(m, p)) {
    // Also an offer already waiting: the record of its question was lost.
    TurnToSlot(m, p);
    m->takeItem = OfferedItem(m->players[p].item);
    if (m->takeItem < 0 || kmwemTestAddPlayerItemOne(m->takeItem) < 0) {
      Say("持ち物がいっぱいです<n>%sをもらうことは出来ません", ItemName(m->takeItem));
      bixLanSetAction(BIX_LAN_ACT_GIVE_UP);
    } else {
      Say("%sさんから<n>%sをもらおうとしています", Name(m, p), ItemName(m->takeItem));
      bixLanSetAction(BIX_LAN_ACT_ITEM_TAKER_WAIT);
    }
  } else if ((pa == BIX_LAN_ACT_CARD_CONFIRM || pa == BIX_LAN_ACT_CARD_WAIT) && OpenOfferFrom(m, p)) {
    TurnToSlot(m, p);
    if (!kmhobiCanAddNCB()) {
      bixLanShowMessage("これ以上名刺を持てません");
      bixLanSetAction(BIX_LAN_ACT_GIVE_UP);
    } else {
      Say("%sさんから<n>名刺をもらおうとしています", Name(m, p));
      bixLanSetAction(BIX_LAN_ACT_CARD_TAKER_WAIT);
    }
  }
}

void StepItemConfirm(bixLanModule* m) {
  GiverConfirms(m, BIX_LAN_ACT_ITEM_WAIT, BIX_LAN_ACT_ITEM_SHRINK, "アイテムを渡せませんでした",
                "%sさんに<n>アイテムを渡せませんでした", "アイテムを渡すのをやめました");
}

void StepItemWait(bixLanModule* m) {
  GiverWaits(m, BIX_LAN_ACT_ITEM_HELD_OUT, BIX_LAN_ACT_ITEM_SHRINK, "アイテムを渡せませんでした");
}

void StepItemTakerWait(bixLanModule* m) {
  TakerWaits(m, BIX_LAN_ACT_ITEM_WAIT, BIX_LAN_ACT_ITEM_CONFIRM, "%sさんから<n>アイテムを受け取れませんでした");
}

// Actions 12 and 18: the taker holds what it received until the giver stops waiting or turns away.
void StepReceived(bixLanModule* m) {
  const bool item = m->action == BIX_LAN_ACT_ITEM_RECEIVED;
  const int32_t t = Own(m).partner;
  const int32_t holding = item ? BIX_LAN_ACT_ITEM_WAIT : BIX_LAN_ACT_CARD_WAIT;
  if (t < 0 || m->players[t].partner != m->ownSlot || m->players[t].action != holding)
    bixLanSetAction(item ? BIX_LAN_ACT_ITEM_SHRINK : BIX_LAN_ACT_CARD_SHRINK);
}

void StepGiveUp(bixLanModule*) { bixLanSetAction(BIX_LAN_ACT_FREE); }

void StepCardConfirm(bixLanModule* m) {
  GiverConfirms(m, BIX_LAN_ACT_CARD_WAIT, BIX_LAN_ACT_CARD_SHRINK, "名刺を渡せませんでした",
                "%sさんに<n>名刺を渡せませんでした", "名刺を渡すのをやめました");
}

void StepCardWait(bixLanModule* m) {
  GiverWaits(m, BIX_LAN_ACT_CARD_HELD_OUT, BIX_LAN_ACT_CARD_SHRINK, "名刺を渡せませんでした");
}

void StepCardTakerWait(bixLanModule* m) {
  TakerWaits(m, BIX_LAN_ACT_CARD_WAIT, BIX_LAN_ACT_CARD_CONFIRM, "%sさんから<n>名刺を受け取れませんでした");
}

void StepRockHit(bixLanModule*) {
  if (bixLanStepRockHit()) bixLanSetAction(BIX_LAN_ACT_FREE);
}

// Actions 21-23 are stepped by the island's play step; 2 waits for the end banner above.
void StepNone(bixLanModule*) {}

struct ActionStep {
  bool carrying;  // the carrying pose is held every frame of the action
  void (*step)(bixLanModule* m);
};
constexpr ActionStep kActionSteps[BIX_LAN_ACT_GONE + 1] = {
    {false, StepFree},          // 0
    {false, StepTimeUp},        // 1
    {false, StepEndBanner},     // 2
    {false, StepDoor},          // 3
    {false, StepItemOffer},     // 4
    {true, StepItemHeldOut},    // 5
    {false, StepCardOffer},     // 6
    {true, StepCardHeldOut},    // 7
    {true, StepApproach},       // 8
    {true, StepItemConfirm},    // 9
    {true, StepItemWait},       // 10
    {true, StepItemTakerWait},  // 11
    {true, StepReceived},       // 12
    {false, Shrink},            // 13
    {true, StepGiveUp},         // 14
    {true, StepCardConfirm},    // 15
    {true, StepCardWait},       // 16
    {true, StepCardTakerWait},  // 17
    {false, StepReceived},      // 18
    {false, Shrink},            // 19
    {false, StepRockHit},       // 20
    {false, StepNone},          // 21
    {false, StepNone},          // 22
    {false, StepNone},          // 23
};

}  // namespace

void bixLanStepOwnAction() {
  bixLanModule* m = bixLanGetModule();
  if (m->ownSlot < 0 || m->ownSlot >= BIX_LAN_PEERS) return;
  const int32_t a = m->action;
  if (a < 0 || a > BIX_LAN_ACT_GONE) return;
  if (kActionSteps[a].carrying) qujPlayerSetHoldMotion(1);
  kActionSteps[a].step(m);
}
