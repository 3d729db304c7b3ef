// Co-op island play, the part the state machine stands on: the field-entry and field-exit hooks, the
// start of play, the portal, the player-record exchange with the partners' time-outs, and the own
// actions of leaving. The hand-overs are in bixLanPlay.h.
#pragma once

#include <cstdint>

// The field-entry hook (every field start) and the field-exit hook of the mini-event task.
void bixInitLanIsland();
void bixExitLanIsland();
// The start of play on each co-op island map: the co-op bit, the player-record socket, the avatars.
void bixLanBeginPlay();
// The portal at an empty cell next to the player, scale 0; its growth (1 once it is full size).
void bixLanOpenPortal();
int32_t bixLanGrowPortal();
// Once a frame in play: the player records received and sent, the partners' time-outs.
void bixLanExchangePlayers();
// Once a frame in play: the own action's step and the partners' leaving.
void bixLanIslandProc();
// The own action in play (the partners see it in the player record).
enum bixLanAction : int32_t {
  BIX_LAN_ACT_FREE = 0,  // nothing under way
  BIX_LAN_ACT_TIME_UP = 1,
  BIX_LAN_ACT_END_BANNER = 2,
  BIX_LAN_ACT_DOOR = 3,
  BIX_LAN_ACT_ITEM_OFFER = 4,
  BIX_LAN_ACT_ITEM_HELD_OUT = 5,
  BIX_LAN_ACT_CARD_OFFER = 6,
  BIX_LAN_ACT_CARD_HELD_OUT = 7,
  BIX_LAN_ACT_APPROACH = 8,
  BIX_LAN_ACT_ITEM_CONFIRM = 9,
  BIX_LAN_ACT_ITEM_WAIT = 10,
  BIX_LAN_ACT_ITEM_TAKER_WAIT = 11,
  BIX_LAN_ACT_ITEM_RECEIVED = 12,
  BIX_LAN_ACT_ITEM_SHRINK = 13,
  BIX_LAN_ACT_GIVE_UP = 14,
  BIX_LAN_ACT_CARD_CONFIRM = 15,
  BIX_LAN_ACT_CARD_WAIT = 16,
  BIX_LAN_ACT_CARD_TAKER_WAIT = 17,
  BIX_LAN_ACT_CARD_RECEIVED = 18,
  BIX_LAN_ACT_CARD_SHRINK = 19,
  BIX_LAN_ACT_ROCK_HIT = 20,
  BIX_LAN_ACT_LEAVING = 21,  // the leave message shown to the partners
  BIX_LAN_ACT_LEFT = 22,     // the own label taken down, play ends next
  BIX_LAN_ACT_GONE = 23,     // play has ended
};
void bixLanSetAction(int32_t action);
// The island whose seed, fruit and butterfly come over at the start.
void bixLanChooseDempa();
// The items the players hold out, drawn as item objects at their hold positions. Show: visible only
// when show is 1 and the slot's record is on the own map. Hide: hidden and marked for deletion. Free:
// a marked object is deleted once the item-object layer lets it go (the own record then holds out
// nothing). Sync: once a frame per slot, the object follows the slot's record.
void bixLanShowHeldItem(int32_t slot, int32_t show);
void bixLanHideHeldItem(int32_t slot);
void bixLanFreeHeldItem(int32_t slot);
void bixLanHideAllHeldItems();
void bixLanSyncHeldItem(int32_t slot);
// A taker takes over the item object the giver in slot `from` held out, and holds the item (its record's
// value: a sub id or model id, the name card's model).
void bixLanTakeHeldItem(int32_t from, int16_t value);
// The message window with the text for 150 frames, and its count (once a frame in play).
void bixLanShowMessage(const char* text);
void bixLanTickMessage();
// 1 when the message window is closed or its text has stood 50 frames.
int32_t bixLanMessageQuiet();
// The dialog, the yes/no dialog, the choice window, the main menu and the island map closed.
void bixLanCloseWindows();
// The name of an item (Shift-JIS).
const char* bixLanItemName(int32_t item);
