// The sight window: a full-screen scope with the name of the player's map, which zooms in and out and
// fades to black and back. It is a module of its own that no window list runs: nothing in the game
// opens it.
#pragma once

#include <cstdint>

// The module's hooks: the texture hook registers the scope picture.
void hobiSightWinLoad();
void hobiSightWinInit();
void hobiSightWinTerm();
void hobiSightWinUpdate();

enum hobiSightZoom : int32_t { HOBI_SIGHT_INSTANT = 0, HOBI_SIGHT_ZOOM_IN = 1 };

void kmhobiOpenSight(int32_t zoomKind);
// Hides the buttons and zooms out; the window then closes.
void kmhobiCloseSight();
void kmhobiSightFadeOut();
void kmhobiSightFadeIn();
// 1 while the fade is still running.
int32_t kmhobiIsSightFadingOut();
int32_t kmhobiIsSightFadingIn();
// Settled: zoomed in and not closing; moving otherwise.
enum hobiSightStat : int32_t { HOBI_SIGHT_STAT_MOVING = -1, HOBI_SIGHT_STAT_CLOSED = 0, HOBI_SIGHT_STAT_SETTLED = 1 };
int32_t kmhobiGetSightStat();

// What the window holds (tests).
struct hobiSightView {
  int32_t state;
  const char* mapName;
  float nameX;
  int32_t leftHalf, rightHalf, fade;
};
hobiSightView hobiSightGetView();
