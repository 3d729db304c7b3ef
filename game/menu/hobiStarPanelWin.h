// The star panel window and the star panel view: one of 25 constellation pictures with its stars
// (at most 10), lit one by one with the star fragments the player holds (items 131-137, colours 0-6).
// The window shows the stars still needed and the fragments held and lets the player use them; the
// last star lights the finished picture and a badge. The view shows a panel without input for the
// script.
#pragma once

#include <cstdint>

// The window's and the view's states.
enum hobiStarPanelState : int32_t {
  HOBI_STARPANEL_CLOSED = 0,
  HOBI_STARPANEL_LOADING = 1,
  HOBI_STARPANEL_FADE_IN = 2,
  HOBI_STARPANEL_OPEN = 3,
  HOBI_STARPANEL_FADE_OUT = 4,
  HOBI_STARPANEL_RELEASE = 5,
};
// Placing step (A) and completion step (B) of the window.
enum hobiStarPlacing : int32_t { HOBI_STAR_IDLE = 0, HOBI_STAR_PLACING = 1, HOBI_STAR_PLACED = 2, HOBI_STAR_USED = 4 };
enum hobiStarCompletion : int32_t {
  HOBI_STAR_COMP_NONE = 0,
  HOBI_STAR_COMP_WAIT = 1,
  HOBI_STAR_COMP_FADE = 2,
  HOBI_STAR_COMP_INPUT = 3,
  HOBI_STAR_COMP_DONE = 4,
};

constexpr int32_t kHobiStarPanels = 25;

// Window module hooks (the application-mode program's window task).
void hobiStarPanelLoad();
void hobiStarPanelInit();
void hobiStarPanelTerm();
void hobiStarPanelUpdate();

// Opens the window on panel 0-24 (clamped with a warning); ignored unless closed.
void kmhobiOpenStarPanel(int32_t panel);
int32_t kmhobiGetStarPanelStat();
// The view.
void kmhobiOpenStarPanelView(int32_t panel);
void kmhobiCloseStarPanelView();

// A panel's name and picture file stem.
const char* hobiGetStarPanelName(int32_t panel);
const char* hobiGetStarPanelStem(int32_t panel);

// The window as it stands (tests): panel, placing and completion steps, and star s's sprite.
struct hobiStarPanelView {
  int32_t panel, state, placing, completion, viewState;
};
hobiStarPanelView hobiStarPanelGetView();
int32_t hobiStarPanelGetStarSprite(int32_t star);
