// The main menu's belongings page (持ち物: look, statues, soul orbs, eating, lucky items, putting down
// and throwing away, each through the belongings window) and the room's furniture pages (one per
// furniture kind under 入れ替え: the piece chosen goes into the player's room).
#pragma once

#include <cstdint>

// The belongings page's actions, in the rows of its list.
enum hobiItemAction : int32_t {
  HOBI_ITEM_LOOK = 0,
  HOBI_ITEM_STATUES = 1,
  HOBI_ITEM_USE = 2,      // a soul orb's energy to the player
  HOBI_ITEM_EAT = 3,      // not on the co-op island
  HOBI_ITEM_RELEASE = 4,  // a lucky item worn for today
  HOBI_ITEM_PUT = 5,      // not on the co-op island nor without a free cell in front
  HOBI_ITEM_THROW = 6,
  HOBI_ITEM_QUIT = 7,
  HOBI_ITEM_ACTIONS
};

void hobiMenuItemOpen();
int32_t hobiMenuItemUpdate();
void hobiMenuItemClose();
void hobiMenuItemReset();

// Furniture page 0-7 (クローゼット, 机, ベッド, カーテン, 電気スタンド, 鏡, 壁紙, 床).
void hobiMenuFurnitureOpen(int32_t kind);
int32_t hobiMenuFurnitureUpdate(int32_t kind);
void hobiMenuFurnitureClose(int32_t kind);

// The soul orb's message for the player at `level` with `exp` gaining `energy`, and the levels it
// gains (the message of a jump to the last level is the last-level one, whatever the start).
int32_t hobiMenuSoulOrbText(int32_t level, int32_t exp, int32_t energy, const char* nickname, char* out, int32_t size);
// The message of wearing lucky item `item` for today.
void hobiMenuLuckyItemText(int32_t item, char* out, int32_t size);

// What the page holds (tests): its step, the action, the list (-1 while closed) and the levels the
// last soul orb gained.
struct hobiMenuItemView {
  int32_t step, action, list, levels;
};
hobiMenuItemView hobiMenuItemGetView();
