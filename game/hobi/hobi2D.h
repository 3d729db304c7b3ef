// The 2D window layer: the window task (KM_TASK_WINDOW) that steps every window module from fixed call
// lists, the shared window textures and input lock, and the building blocks of every window: hidden
// 2D sprites, nine-slice frames, list windows, the pool of menu windows, zoom and fade steps.
#pragma once

#include <cstdint>
#include <span>

#include "game/hobi/hobiString.h"

// ---- Shared window textures (GxoTexID, -1 while not loaded)
enum hobiWinTextureTag {
  HOBI_TEX_WINDOWS,
  HOBI_TEX_NOTEBOOK,
  HOBI_TEX_SP_ELMNT,
  HOBI_TEX_WINDOW45,
  HOBI_TEX_FTWIN,
  HOBI_TEX_KB_ELMNT,
  HOBI_TEX_UNCHIKU,
  HOBI_TEX_COUNTER,
  HOBI_TEX_PROGRESS,
  HOBI_TEX_COUNT
};
extern int32_t hobiWinTexture[HOBI_TEX_COUNT];

// Pictures of single window modules, set back to -1 at every mode entry (application mode): each
// module registers its own on its next open.
enum hobiWinModuleTextureTag {
  HOBI_MODULE_TEX_ITEM_DESCRIPTION,
  HOBI_MODULE_TEX_STAR_PANEL_1,
  HOBI_MODULE_TEX_STAR_PANEL_2,
  HOBI_MODULE_TEX_QUAL,
  HOBI_MODULE_TEX_NICKNAME_PANEL,
  HOBI_MODULE_TEX_TAROT_1,
  HOBI_MODULE_TEX_TAROT_2,
  HOBI_MODULE_TEX_NEWSPAPER,
  HOBI_MODULE_TEX_COUNT
};
extern int32_t hobiWinModuleTexture[HOBI_MODULE_TEX_COUNT];

// ---- Window states, as the windows' state getters answer them (scripts wait on these numbers)

// The opening windows (money bar, keyboards, profile windows ...).
enum hobiWinStat : int32_t { HOBI_WIN_CLOSED = 0, HOBI_WIN_OPENING = 1, HOBI_WIN_OPEN = 2, HOBI_WIN_CLOSING = 3 };
// The panels that zoom in and out (certificate, fortune panels, search window ...).
enum hobiPanelStat : int32_t { HOBI_PANEL_CLOSED = 0, HOBI_PANEL_OPEN = 1, HOBI_PANEL_MOVING = 2 };

// One frame of delay after a window changes: a step that reads 0 or less adds 1 and does nothing else.
extern int32_t hobiWinInputWait;

// ---- Sprites

// A hidden sprite: position and size in pixels, texture rectangle in texels (left, top, right,
// bottom), colour RGBA 0-1, texture (-1 untextured) and sort key. Returns its id, or -1 when the 2D
// layer is full.
int32_t hobiNewSprite(const float* pos, const float* size, const float* uv, const float* colour, int32_t tex,
                      float depth);
int32_t hobiNewSpriteRot(const float* pos, const float* size, const float* uv, const float* colour, int32_t tex,
                         uint8_t centre, float depth, float rotation);
// The same from plain numbers, white at the given alpha: position, size, texel rectangle (left, top,
// right, bottom), alpha, texture and sort key.
int32_t hobiNewSpriteAt(float x, float y, float w, float h, float u0, float v0, float u1, float v1, float alpha,
                        int32_t tex, float depth);
// The sprite's size and position.
void hobiGetSpriteRect(int32_t sprite, float* w, float* h, float* x, float* y);

// ---- Frames

// A nine-slice frame; sprites in the order top left, top right, bottom left, bottom right, top,
// bottom, left, right, centre.
struct hobiFrame {
  hobiColor colour;
  hobiBox box;
  int32_t sprite[9];
};
hobiFrame* hobiCreateFrame(hobiFrame* frame, int32_t type, int32_t tex, const hobiBox* box, const hobiColor* colour);
void hobiShowFrame(hobiFrame* frame, int32_t on);
float hobiSetFrameW(hobiFrame* frame, float w);
void hobiSetFrameH(hobiFrame* frame, float h);
void hobiSetFrameX(hobiFrame* frame, float x);
void hobiSetFrameY(hobiFrame* frame, float y);
void hobiDimFrame(hobiFrame* frame, int32_t on);
void hobiReleaseFrame(hobiFrame* frame);

// ---- List windows

struct hobiGWinC {
  hobiColor colour;
  hobiBox box;
  uint8_t scrollPresent;
  float scrollX, scrollY, scrollHeight, scrollPerRow;
  uint8_t linePresent, lineCount;
  uint8_t cursorPresent, rows;
  int8_t row;
  float cursorX, cursorY, cursorW;
  uint8_t extraCount;
  int32_t frame[9];   // row order: top left, top, top right, left, centre, right, bottom left, bottom, right
  int32_t scroll[7];  // up arrow, down arrow, their backs, track top, track body, thumb
  int32_t line[12];
  int32_t cursor[3];
  int32_t extra[5];
};
static_assert(sizeof(hobiGWinC) <= 256, "list windows fit their 256-byte record");
void hobiCreateGWinC(hobiGWinC* win, int32_t type, int32_t tex, const hobiBox* box);
void hobiCreateGWinCAlpha(hobiGWinC* win, int32_t type, int32_t tex, const hobiBox* box, float alpha);
void hobiAddGWinC_ScrollBar(hobiGWinC* win, float x, float y, float height, float perRow);
void hobiAddGWinC_UnderLine(hobiGWinC* win, int32_t count, float x, float y, float width);
// box: x, y, depth, width, alpha.
void hobiAddGWinC_Cursor(hobiGWinC* win, int32_t rows, const float* box, int32_t tex);
void hobiAddGWinC_Sprite(hobiGWinC* win, const float* pos, const float* size, const float* uv, int32_t tex);
void hobiShowGWinC(hobiGWinC* win);
void hobiHideGWinC(hobiGWinC* win);
void hobiReleaseGWinC(hobiGWinC* win);
void hobiSetGWinC_Cursor(hobiGWinC* win, int32_t row);
int32_t hobiGetGWinC_Cursor(const hobiGWinC* win);
int32_t hobiMoveGWinC_Cursor(hobiGWinC* win);
void hobiSetGWinC_ScrollBar(hobiGWinC* win, int32_t firstRow, int32_t cursorRow);

// ---- Menu windows

// A menu window is known by its slot, 0-19; -1 is no slot and every operation refuses it.
using hobiMenuWin = int32_t;

constexpr int32_t kHobiMenuWinSlots = 20;
constexpr int32_t kHobiMenuWinRows = 12;
constexpr int32_t kHobiMenuWinRowBytes = 48;
// box: x, y, depth, width (not read). Returns the slot or -1 when all 20 are in use.
hobiMenuWin hobiCreateMenuWin(int32_t kind, const float* box, int32_t count, const char* text);
void hobiOpenMenuWin(hobiMenuWin slot);
void hobiCloseMenuWin(hobiMenuWin slot);
void hobiCloseAllMenuWins();
void hobiSetMenuWinCursor(hobiMenuWin slot, int32_t row);
int32_t hobiGetMenuWinCursor(hobiMenuWin slot);
int32_t hobiGetMenuWinStat(hobiMenuWin slot);
void hobiDisableMenuWinItem(hobiMenuWin slot, int32_t row);
int32_t hobiGetMenuWinDisabled(hobiMenuWin slot, int32_t* rows);
void hobiSetMenuWinRows(hobiMenuWin slot, int32_t n);
int32_t hobiGetMenuWinRows(hobiMenuWin slot);
void hobiSetMenuWinText(hobiMenuWin slot, const char* text);
void hobiResizeMenuWin(hobiMenuWin slot, float w, float h);
void hobiMoveMenuWin(hobiMenuWin slot, float x, float y);
void hobiSetMenuWinW(hobiMenuWin slot, float w);
void hobiSetMenuWinH(hobiMenuWin slot, float h);
void hobiSetMenuWinX(hobiMenuWin slot, float x);
void hobiSetMenuWinY(hobiMenuWin slot, float y);
float hobiGetMenuWinW(hobiMenuWin slot);
float hobiGetMenuWinX(hobiMenuWin slot);
float hobiGetMenuWinY(hobiMenuWin slot);
void hobiSetMenuWinInputOff(hobiMenuWin slot, int32_t on);
void hobiShowMenuWin(hobiMenuWin slot, int32_t show);
void hobiSetMenuWinTextVisible(hobiMenuWin slot, int32_t on);
void hobiShowAllMenuWins(int32_t show);
void hobiSetMenuWinBlink(hobiMenuWin slot, int32_t on);
// The slot of the last create (-1 after a failed one).
hobiMenuWin hobiGetLastMenuWin();
// The frame of a slot (tests and windows that look at its place).
const hobiFrame* hobiGetMenuWinFrame(hobiMenuWin slot);
// The menu window step of the window task.
void hobiMenuWinUpdate();

// ---- Animation steps (one call a frame with a step number the window keeps)
// sound: two bytes, sound on opening and on closing. Returns 1 when the step is past the end.
int32_t hobiSpritesZoom(const uint8_t* sound, int32_t mode, int32_t step, int32_t count, const int32_t* sprites,
                        const float* w, const float* h, const float* x, const float* y);
int32_t hobiSpritesFade(int32_t out, int32_t step, int32_t count, const int32_t* sprites, const uint8_t* marks);

// ---- Utilities
int32_t hobiIsAsciiPrint(int32_t c);
int32_t hobiGetLevelEnergy(int32_t level);
int32_t hobiIsMapOpen();

// ---- KM_TASK_WINDOW
// A window module: one source file whose hooks the window task calls; a phase the module has nothing to
// do in has no hook (nullptr). Load runs once at start-up, Init at every entry to a mode with the
// window task, Term at its exit and Update every frame of it.
using hobiWinHook = void (*)();
struct hobiWinModule {
  hobiWinHook load, init, term, update;
};
// The window modules of one program kind in call order: Load, Init and Update walk it from the first
// module on, Term from the last back, so the exits run in the reverse order of the entries.
using hobiWinModuleList = std::span<const hobiWinModule>;
// Hands the window task the module lists of the application-mode and the browser-mode program (kept,
// not copied); a task step without them ends the program with a message.
void hobi2DSetModules(hobiWinModuleList app, hobiWinModuleList browser);

void hobi2DLoad();
void hobi2DInit();
void hobi2DUpdate();
void hobi2DTerm();
