// The fortune display panels: the general panel and its lucky-colour variant, the nickname panel, the
// tarot panel and the two fortune-grass panels (one blade's text, and the list of today's). Each runs
// the ruled frame's open zoom, open and close zoom in this module's frame hook; the send-message window
// rides on the same hooks.
#pragma once

#include <cstdint>

#include "game/menu/hobiFTDFrame.h"

// Window module hooks (the application-mode program's window task): init clears every panel and the
// send-message window; the frame hook steps them in the order general, nickname, tarot, grass,
// send-message.
void hobiFTDWinInit();
void hobiFTDWinTerm();
void hobiFTDWinUpdate();

// General panel (title, text, stars 0-4 for one to five, -1 none, side labels > 0 shows the left and
// right key labels) and the lucky-colour panel (the same and a lucky colour 0-9, -1 none). They share
// one record: the states read the same.
void kmhobiOpenFTD_General(const char* title, const char* text, int32_t stars, int32_t sideLabels);
void kmhobiOpenFTD_Marianne(const char* title, const char* text, int32_t stars, int32_t sideLabels, int32_t colour);
int32_t kmhobiCloseFTD_General();
int32_t kmhobiCloseFTD_Marianne();
// 0 closed, 1 open, 2 opening or closing.
int32_t kmhobiGetFTD_GeneralStat();
int32_t kmhobiGetFTD_MarianneStat();
// The name of lucky colour 0-9.
const char* hobiLuckyColorName(int32_t colour);

// Nickname panel: the nickname's kind, the nickname, its text and its global number (its picture).
void kmhobiOpenFTD_Adana(const char* kind, const char* name, const char* text, int32_t id);
int32_t kmhobiCloseFTD_Adana();
int32_t kmhobiGetFTD_AdanaStat();
// Registers the picture of nickname `id` under `tag` into *tex.
void kmhobiLoadAdanaPicture(const char* tag, int32_t* tex, int32_t id);

// Tarot panel: card 0-43 (-1 none), its name, its kind and the reading. It also closes on cross.
void kmhobiOpenFTD_Tarot(int32_t card, const char* name, const char* kind, const char* text, int32_t sideLabels);
void kmhobiCloseFTD_Tarot();
int32_t kmhobiGetFTD_TarotStat();
int32_t kmhobiIsFTD_TarotClosing();

// Fortune-grass panels. The list shows the texts of the spots picked today from the top; the single
// panel one blade's text, and closes on cross. Opening either clears the record they share.
void kmhobiOpenFTD_GrassList();
int32_t kmhobiCloseFTD_GrassList();
int32_t kmhobiGetFTD_GrassListStat();
void kmhobiOpenFTD_GrassSingle(const char* text);
int32_t kmhobiIsFTD_GrassOpen();
// Takes the single panel down at once.
void kmhobiCloseFTD_GrassSingle();
// Puts a spot's text (spot 0-2) into the shared record.
void kmhobiFTD_SetGrassStr(const char* text, int32_t spot);

// What the panels hold (tests and pages that look at them).
struct hobiFTDGeneralView {
  const char* title;
  const char* text;
  int32_t stars;  // filled stars shown
  int32_t colour;
  int32_t lucky;
  int32_t state;
};
hobiFTDGeneralView hobiFTDGetGeneral();
struct hobiFTDAdanaView {
  const char* kind;
  const char* name;
  const char* text;
  int32_t id;
  int32_t state;
};
hobiFTDAdanaView hobiFTDGetAdana();
struct hobiFTDTarotView {
  const char* name;
  const char* kind;
  const char* text;
  int32_t card;
  int32_t cardSprite;
  int32_t state;
};
hobiFTDTarotView hobiFTDGetTarot();
// Text slot 0-2 of the grass panels.
const char* hobiFTDGetGrassText(int32_t slot);
