// What the players do together on the co-op island: handing an item or the own name card to a partner
// standing face to face, and the end of the play time.
//
// A hand-over happens at most once, whatever the link does to the records, and is never on both sides
// when the link is cut. Every offer the giver asks about has a number; the taker settles each offer
// once, taking it up or declining it, and its record carries the last number it settled per giver
// together with the outcome. The giver's item leaves its belongings only when the taker's record says
// it takes that offer up; the giver's record then says the offer was given, and only then does the item
// reach the taker. An offer declined, withdrawn or left open when the taker is gone stays with the
// giver; a taker that took an offer up and then sees it withdrawn, or loses the giver, receives nothing.
// A cut between the giver's giving and the taker seeing it (one record's way) loses the item; no cut
// puts it on both sides. Records older than one already taken from a slot are dropped, so a replayed or
// late record never reopens a settled offer.
#pragma once

#include <cstdint>

// The main menu's offers: an item (wemItemID) or the own name card.
void kmbixLanGiveItem(int32_t item);
void kmbixLanGiveNameCard();
// The field's door code: the player passes a door to the map during play.
void kmbixLanDoorCallBack(int32_t map);
// The field's door hook (every door passage to another map): handed on to the door code while co-op
// play runs, else only logged.
void bixCallBackThroughDoor(int32_t map, int32_t x, int32_t z);

// The own record's disclosure bits, and a slot's copied into its card extract.
void bixLanSetCardDisclosure();
void bixLanCopyCardDisclosure(int32_t slot);

// The members: their number (the own entry included) and the slot of the n-th (0 the own).
int32_t kmbixLanGetMemberNum();
int32_t bixLanGetMemberSlot(int32_t n);
// The n-th member's owner name and psychology type, "えらー" when there is no such member.
const char* kmbixLanGetMemberName(int32_t n);
const char* kmbixLanGetMemberType(int32_t n);
// The own affinity to the n-th member (n 1-4), cut to a whole number; 0 otherwise.
float kmbixLanGetMemberAffinity(int32_t n);

// The slot's target: the nearest other player on its map standing in front of it within 64 units;
// answers that player's action, -1 when there is none.
int32_t bixLanFindFacingPartner(int32_t slot);
// 1 when a player holding something out stands in front of the own player within the range.
int32_t bixLanIsGiverInFront(float range);

// Every frame in play: the offers of the partners settled by the own record, the own unsettled offer
// followed to its end, and one step of the own action.
void bixLanSettleDeals();
void bixLanStepOwnAction();
// Starts a play: no offers open, no record numbers known.
void bixLanResetDeals();
