// The tarot card window: twelve face-down cards swirl about the screen centre until circle; the picked
// card bobs, the cards gather into a pile and the top card turns over to show the card drawn, one of
// the 22 major arcana upright or reversed; circle clears the table. Cards 0-43: arcana k / 2, even
// upright, odd reversed.
#pragma once

#include <cstdint>

// Window module hooks (the application-mode program's window task).
void hobiTarotLoad();
void hobiTarotInit();
void hobiTarotTerm();
void hobiTarotUpdate();

// Starts the scene (while it runs: draws the swirl anew).
void kmhobiOpenTarot();
// The card drawn, 0-43.
int32_t kmhobiGetTarotCard();
// 1 from the open until the scene has ended.
int32_t kmhobiGetTarotOpen();
// The name of card k's arcana and its position word (upright or reversed); the full-width space
// outside 0-43.
const char* kmhobiGetTarotName(int32_t card);
const char* kmhobiGetTarotPosition(int32_t card);

// Where a card's face lies: texel rectangle and picture sheet 0-5.
struct hobiTarotCardPic {
  float u0, v0, u1, v1;
  int32_t sheet;
};
// Card 0-43 (any other gives card 0).
const hobiTarotCardPic& hobiGetTarotCardPic(int32_t card);
// The disc path of sheet 0-5.
const char* hobiGetTarotSheetPath(int32_t sheet);

// The scene as it stands (tests): state 0-10 and card i's sprite.
int32_t hobiTarotGetState();
int32_t hobiTarotGetSprite(int32_t i);
