// The main menu's network page (ネットワーク: going to and leaving the co-op island, the participant
// list, name cards, and during co-op play giving an item or the own name card to a partner) and the
// room PC (the lab's home page: terms of use once, a save, then the browser-mode program; name cards).
#pragma once

#include <cstdint>

void hobiMenuNetworkOpen();
int32_t hobiMenuNetworkUpdate();
void hobiMenuNetworkClose();

// The room PC, run every frame by the room menu while the PC is in use: -1 when it is left.
int32_t hobiRoomPCPage();

// The pages' state cleared (a fresh opening or the menu's closing).
void hobiMenuNetworkReset();

// The throw-away question of a received name card: the owner's name and "さんの名刺を捨てますか？",
// cut to fit `size` bytes.
void hobiMenuCardQuestion(int32_t card, char* out, int32_t size);
// The network list's first row on the co-op island of map `map`: to the gathering plaza, or home.
void hobiMenuIslandRow(int32_t map, char* out, int32_t size);

// What the pages hold (tests): the step, the row and sub-row, and the lists on screen (-1 none).
struct hobiMenuNetworkView {
  int32_t step, row, sub;
  int32_t list, second, third;
};
hobiMenuNetworkView hobiMenuNetworkGetView();
