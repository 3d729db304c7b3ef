// The star panel window and view.
#include "game/menu/hobiStarPanelWin.h"

#include <cstdio>
#include <cstring>

#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiChoiceWin.h"
#include "game/hobi/hobiExamMarks.h"
#include "game/state/hobiSmallData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayData.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoSfx.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"

namespace {

// Runs a star panel in two forms, each with its own Panel record: a window where held star items
// are spent to light missing stars, and a view that just displays a panel. Both go through
// loading, sprite building, fade-in, open, fade-out and release, sharing one load counter, one
// pair of textures and the stepping code. In the window, pad input starts the placing, which
// lights stars colour by colour. Once none is missing, a second sequence sets the flags and blends
// in the finished picture. Lit stars and remaining counts are stored through calls outside the
// records, so clearing a record does not undo them.
constexpr int32_t kStars = 10, kColours = 7, kStarItem = 131;
// The sum comes to 47. AddFade drops whatever would go past it.
constexpr int32_t kFadeMax = 9 + 9 + 1 + 1 + 2 + 14 + kStars + 1;

struct Panel {
  int32_t id;
  int32_t state;
  int32_t placing, completion;
  // The colour now being lit. It moves upward and does not return to a lower colour while the
  // window stays open.
  int32_t colour;
  int32_t tick;
  int32_t compCounter;
  int32_t fadeStep;
  int32_t alphaCounter;
  char name[20];
  int32_t frame[9];
  int32_t picture, donePicture;
  int32_t star[kStars];
  int32_t caption[2];
  int32_t icon[14];
  hobiFrame heldFrame;
  int32_t badge;
  int32_t fade[kFadeMax];
  // Runs parallel to the fade list. The pieces of the two frames, built at alpha 0.8, get 1 and
  // the other sprites get 0.
  uint8_t fadeMark[kFadeMax];
  int32_t fadeCount;
  // Set when the last star is lit during this opening, as opposed to a panel that was already
  // complete when it opened.
  bool completedHere;
  bool view;
  int32_t closeRequest;
};
Panel gWin, gView;
int32_t gLoader;

// These return references into the shared texture table, so assigning to them registers or resets
// the entry itself.
int32_t& PanelTex() { return hobiWinModuleTexture[HOBI_MODULE_TEX_STAR_PANEL_1]; }
int32_t& DoneTex() { return hobiWinModuleTexture[HOBI_MODULE_TEX_STAR_PANEL_2]; }
int32_t Elements() { return hobiWinTexture[HOBI_TEX_SP_ELMNT]; }

bool Pressed(uint32_t button) { return (qujPadState.pressed[0] & button) != 0; }

void Disp(int32_t s, int32_t on) {
  if (s >= 0) Gxo2DSetSpriteDisp(s, uint8_t(on));
}

int32_t Sprite(int32_t tex, float x, float y, float w, float h, float u, float v, float uw, float vh, float depth,
               float alpha) {
  const float pos[2] = {x, y}, size[2] = {w, h}, uv[4] = {u, v, u + uw, v + vh}, white[4] = {1, 1, 1, alpha};
  return hobiNewSprite(pos, size, uv, white, tex, depth);
}

bool Completed(int32_t id) { return kmvoraGetStarPanelCompFlag(id) == 1; }

void Clear(Panel& p) {
  std::memset(&p, 0, sizeof p);
  // Filling with 0xff bytes makes every slot -1, meaning no sprite. The zero left by the first
  // memset would pass the >= 0 tests as a real sprite number.
  std::memset(p.frame, 0xff, sizeof p.frame);
  std::memset(p.star, 0xff, sizeof p.star);
  std::memset(p.caption, 0xff, sizeof p.caption);
  std::memset(p.icon, 0xff, sizeof p.icon);
  std::memset(p.heldFrame.sprite, 0xff, sizeof p.heldFrame.sprite);
  p.picture = p.donePicture = p.badge = -1;
}

int32_t ClampId(int32_t id, const char* under, const char* over) {
  if (id < 0) {
    GxoPrintf("%s", under);
    return 0;
  }
  if (id > kHobiStarPanels - 1) {
    GxoPrintf("%s", over);
    return kHobiStarPanels - 1;
  }
  return id;
}

// The loader shared by the window and the view: pictures registered on its sixth update, true on the
// eleventh, when the sprites may be built.
bool Load(int32_t id) {
  if (gLoader == 5) {
    char path[96], tag[24];
    const char* stem = hobiGetStarPanelStem(id);
    const bool done = Completed(id);
    std::snprintf(path, sizeof path, "disc0:/PSP_GAME/USRDIR/data/window/2d/starpnl/%s_%s.gim", stem, done ? "b" : "a");
    // A completed panel loads its "b" picture here and needs no second one. An unfinished panel
    // loads "a" here and "b" below, ready to be blended in on completion.
    PanelTex() = GxoEntry2DTexture("hobi_starpanel", path, GXO_MEM_SECTION, 8);
    if (!done) {
      std::snprintf(path, sizeof path, "disc0:/PSP_GAME/USRDIR/data/window/2d/starpnl/%s_b.gim", stem);
      std::snprintf(tag, sizeof tag, "hobi_%s_b", stem);
      DoneTex() = GxoEntry2DTexture(tag, path, GXO_MEM_SECTION, 8);
    }
  }
  if (++gLoader < 11) return false;
  // Back to 0, so the next opening counts its loading updates from the start.
  gLoader = 0;
  return true;
}

void MakeFrame(int32_t* frame, float x0, float y0, float x1, float y1) {
  // Corners 16 x 32 above and 16 x 16 below, edges stretched, from the element sheet's frame cells.
  const float xs[3] = {x0, x0 + 16, x1 - 16}, ys[3] = {y0, y0 + 32, y1 - 16};
  // For the window, x 32 to 368 and y 8 to 256 give column widths of 16, 304 and 16 and row
  // heights of 32, 200 and 16.
  const float ws[3] = {16, x1 - x0 - 32, 16}, hs[3] = {32, y1 - y0 - 48, 16};
  const float vs[3] = {64, 96, 112};
  for (int32_t r = 0; r < 3; r++)
    for (int32_t c = 0; c < 3; c++)
      frame[3 * r + c] =
          Sprite(Elements(), xs[c], ys[r], ws[c], hs[r], 16 * float(c), vs[r], 16, r == 0 ? 32 : 16, -8, 0.8f);
}

// The panel picture and its stars at (x, y).
void MakePicture(Panel& p, float x, float y) {
  p.picture = Sprite(PanelTex(), x, y, 224, 192, 0, 0, 224, 192, -7, 1);
  float px[kStars] = {}, py[kStars] = {}, u[kStars] = {}, v[kStars] = {};
  kmhobiGetStarPanelDefPos(p.id, px, py);
  // The u, v values choose each star's look. A completed panel takes them from the star table; an
  // unfinished one takes the saved cells, which LightOne updates, so stars lit in an earlier
  // opening show as lit.
  if (Completed(p.id))
    kmhobiGetStarPanelStarTex(p.id, u, v);
  else
    kmhobiGetStarPanelPos(p.id, u, v);
  const int32_t n = kmhobiGetStarPanelStarNum(p.id);
  // Panels with fewer than ten stars leave the remaining slots at -1.
  for (int32_t s = 0; s < n && s < kStars; s++)
    p.star[s] = Sprite(Elements(), x + px[s], y + py[s], 16, 16, u[s], v[s], 16, 16, -5, 1);
}

void AddFade(Panel& p, int32_t s, uint8_t mark) {
  // Missing sprites are skipped, so the list has no gaps and callers can pass whole arrays.
  if (s >= 0 && p.fadeCount < kFadeMax) {
    p.fadeMark[p.fadeCount] = mark;
    p.fade[p.fadeCount++] = s;
  }
}

void BuildWindow() {
  Panel& p = gWin;
  MakeFrame(p.frame, 32, 8, 368, 256);
  MakePicture(p, 48, 48);
  // Starts at alpha 0, at a depth between the picture (-7) and the stars (-5). It is left out of
  // the fade list, so the fade-in does not reveal it.
  if (!Completed(p.id)) p.donePicture = Sprite(DoneTex(), 48, 48, 224, 192, 0, 0, 224, 192, -6, 0);
  p.caption[0] = Sprite(Elements(), 288, 48, 64, 16, 0, 32, 64, 16, -6, 1);
  p.caption[1] = Sprite(Elements(), 376, 16, 64, 16, 0, 48, 64, 16, -6, 1);
  for (int32_t i = 0; i < kColours; i++) {
    // Icons 0-6 stand beside the missing counts and 7-13 beside the held counts. The colour number
    // selects the row of the sheet, so colour 2 is the cell at (80, 32).
    p.icon[i] = Sprite(Elements(), 288, 64.0f + 16.0f * float(i), 16, 16, 80, 16.0f * float(i), 16, 16, -6, 1);
    p.icon[7 + i] = Sprite(Elements(), 384, 32.0f + 16.0f * float(i), 16, 16, 80, 16.0f * float(i), 16, 16, -6, 1);
  }
  const hobiBox box = {80, 144, 368, 8, -7};
  const hobiColor white = {1, 1, 1, 0.8f};
  hobiCreateFrame(&p.heldFrame, 1, hobiWinTexture[HOBI_TEX_WINDOWS], &box, &white);
  p.badge = hobiCreateBadge(112, 96);
  std::snprintf(p.name, sizeof p.name, "%s", hobiGetStarPanelName(p.id));
  p.fadeCount = 0;
  for (int32_t s : p.heldFrame.sprite) AddFade(p, s, 1);
  for (int32_t s : p.frame) AddFade(p, s, 1);
  AddFade(p, p.picture, 0);
  for (int32_t s : p.caption) AddFade(p, s, 0);
  for (int32_t s : p.icon) AddFade(p, s, 0);
  for (int32_t s : p.star) AddFade(p, s, 0);
  // The badge of an unfinished panel stays out of the list, and the completion steps show it
  // later.
  if (Completed(p.id)) AddFade(p, p.badge, 0);
}

void BuildView() {
  Panel& p = gView;
  MakeFrame(p.frame, 112, 8, 368, 256);
  MakePicture(p, 128, 48);
  if (Completed(p.id)) p.badge = hobiCreateBadge(192, 96);
  std::snprintf(p.name, sizeof p.name, "%s", hobiGetStarPanelName(p.id));
  p.fadeCount = 0;
  for (int32_t s : p.frame) AddFade(p, s, 1);
  AddFade(p, p.picture, 0);
  for (int32_t s : p.star) AddFade(p, s, 0);
  // For an unfinished panel the badge is still -1 and is skipped.
  AddFade(p, p.badge, 0);
}

// Text is drawn after the step counter has advanced. The first fade-in update therefore gives (1 +
// 1) x 0.125 = 0.25, and the first fade-out update 1 - 0.125 = 0.875.
float TextAlpha(const Panel& p) {
  if (p.state == HOBI_STARPANEL_FADE_IN) return float(p.fadeStep + 1) * 0.125f;
  if (p.state == HOBI_STARPANEL_FADE_OUT) return 1.0f - float(p.fadeStep) * 0.125f;
  return 1;
}

void DrawName(const Panel& p, float centre) {
  const hobiColor white = {1, 1, 1, TextAlpha(p)};
  // Every two bytes move the start 8 to the left: a 12-byte name centred on 200 starts at 152.
  const float x = centre - float(std::strlen(p.name) / 2) * 8;
  kmhobiPrintfColor(&white, "%s", x, 36, -6, p.name);
}

void DrawCounts() {
  const Panel& p = gWin;
  const float a = TextAlpha(p);
  const hobiColor white = {1, 1, 1, a}, grey = {0.3f, 0.3f, 0.3f, a};
  // A panel completed before this opening shows 0 for each colour without asking for its counts.
  const bool done = Completed(p.id) && !p.completedHere;
  for (int32_t c = 0; c < kColours; c++) {
    const int32_t missing = done ? 0 : kmhobiGetStarPanelRest(p.id, c);
    // Every count above 0 is white, however many stars are missing.
    kmhobiPrintfColor(missing > 0 ? &white : &grey, "×%d", 304, 80.0f + 16.0f * float(c), -6, missing);
    kmhobiPrintfColor(&white, "×%02d", 400, 48.0f + 16.0f * float(c), -6, kmwemCountPlayerItem(kStarItem + c));
  }
}

int32_t StarsBefore(int32_t id, int32_t colourLast) {
  // Stars of colours 0..colourLast: their count in the table order of the panel.
  float u[kStars] = {}, v[kStars] = {};
  kmhobiGetStarPanelStarTex(id, u, v);
  int32_t n = 0;
  // The colour is read from the star's texture row: v = 32 gives 32 / 16 = 2. Stars of colourLast
  // itself are counted too.
  for (int32_t s = 0; s < kmhobiGetStarPanelStarNum(id) && s < kStars; s++)
    if (int32_t(v[s] / 16) <= colourLast) n++;
  return n;
}

// The stars up to colour c less those up to c - 1 leave the number of colour c alone.
bool ColourHasStars(int32_t id, int32_t c) { return StarsBefore(id, c) - (c > 0 ? StarsBefore(id, c - 1) : 0) > 0; }

bool LightOne(Panel& p, int32_t c) {
  const int32_t held = kmwemCountPlayerItem(kStarItem + c), missing = kmhobiGetStarPanelRest(p.id, c);
  // False tells PlaceStars to go on to the next colour, either because no such star is held or
  // because none is missing.
  if (held < 1 || missing < 1) return false;
  kmhobiDelStarItem(c, 1);
  kmhobiDecStarPanelRest(p.id, c, 1);
  // Stars of a colour light in table order, which needs the table sorted by colour. With two stars
  // of colour 0, three of colour 1 and two of those still missing, s = 5 - 2 = 3, the second star
  // of colour 1. The missing count must be the one read before the decrement.
  const int32_t s = StarsBefore(p.id, c) - missing;
  if (s >= 0 && s < kStars) {
    if (p.star[s] >= 0) Gxo2DSetSpriteUV(p.star[s], 80, 16.0f * float(c), 96, 16.0f * float(c) + 16);
    // Saves the lit look, so a later opening draws this star lit.
    kmhobiSetStarPanelPos(p.id, s, 80, 16.0f * float(c));
  }
  return true;
}

void PlaceStars() {
  Panel& p = gWin;
  int32_t missing = 0;
  for (int32_t c = 0; c < kColours; c++) missing += kmhobiGetStarPanelRest(p.id, c);
  // Checked before lighting anything, so completion is noticed on the update after the last star
  // was lit.
  if (missing == 0) {
    kmwemClearStarPanel(kmwemGetStarPanelID());
    kmvoraSetStarPanelCompFlag(p.id);
    kmvoraSetEventFlag(5);
    p.completion = HOBI_STAR_COMP_WAIT;
    p.placing = HOBI_STAR_IDLE;
    p.tick = 0;
    p.completedHere = true;
    return;
  }
  // The counter begins at 15, so the first star lights at once. After each reset to 0 the next one
  // comes 15 updates later.
  if (++p.tick <= 14) return;
  while (p.colour <= kColours - 1 && !ColourHasStars(p.id, p.colour)) p.colour++;
  while (p.colour <= kColours - 1 && !LightOne(p, p.colour)) p.colour++;
  p.tick = 0;
  // Reached when the held stars can light nothing more although some are still missing. While a
  // colour can still be lit, p.colour stays on it.
  if (p.colour > kColours - 1) p.placing = HOBI_STAR_PLACED;
}

void Complete() {
  Panel& p = gWin;
  switch (p.completion) {
    case HOBI_STAR_COMP_WAIT:
      // Lets 15 updates pass and goes on at the 16th.
      if (++p.compCounter <= 15) break;
      GxoPlaySE(20);
      kmvoraSetEventFlag(5);
      Disp(p.badge, 1);
      Disp(p.donePicture, 1);
      p.alphaCounter = 0;
      p.completion = HOBI_STAR_COMP_FADE;
      break;
    case HOBI_STAR_COMP_FADE:
      // Counts 0 to 80 are drawn, and 80 x 0.0125 = 1, so the finished picture is fully opaque on
      // the last of these 81 updates.
      if (p.donePicture >= 0) Gxo2DSetSpriteAlpha(p.donePicture, float(p.alphaCounter) * 0.0125f);
      if (++p.alphaCounter > 80) {
        // The unfinished picture can go now that the finished one covers it.
        Disp(p.picture, 0);
        if (p.donePicture >= 0) Gxo2DSetSpriteAlpha(p.donePicture, 1);
        p.completion = HOBI_STAR_COMP_INPUT;
      }
      break;
    case HOBI_STAR_COMP_INPUT:
      hobiSetChoiceWinInputOff(0);
      p.completion = HOBI_STAR_COMP_DONE;
      break;
    default: break;
  }
}

void WindowInput() {
  Panel& p = gWin;
  // The completion steps begin on the update after the one that lit the last star.
  if (p.completion >= HOBI_STAR_COMP_WAIT && p.completion <= HOBI_STAR_COMP_INPUT) {
    Complete();
    return;
  }
  if (p.placing == HOBI_STAR_PLACING) PlaceStars();
  if (p.placing == HOBI_STAR_PLACED) {
    hobiSetChoiceWinInputOff(0);
    p.placing = HOBI_STAR_USED;
  }
  // PlaceStars may have started the completion just now. Returning keeps a press on this same
  // update from closing the window.
  if (p.completion == HOBI_STAR_COMP_WAIT) return;
  const int32_t row = kmhobiGetChoiceCursor();
  // Quit (circle on the second row) and cross close the window; the stars placed so far stay.
  const bool quit = Pressed(QUJ_PAD_CIRCLE) && row == 1, cross = !Pressed(QUJ_PAD_CIRCLE) && Pressed(QUJ_PAD_CROSS);
  if (quit || cross) {
    GxoPlaySE(quit ? 0 : 2);
    p.state = HOBI_STARPANEL_FADE_OUT;
    p.completion = HOBI_STAR_COMP_NONE;
    // Quitting while stars are being placed stops the placing. The stars already lit were saved
    // one by one.
    p.placing = HOBI_STAR_IDLE;
    return;
  }
  if (!Pressed(QUJ_PAD_CIRCLE)) return;
  if (p.completion == HOBI_STAR_COMP_DONE || Completed(p.id)) {
    GxoPlaySE(2);
  } else if (p.placing != HOBI_STAR_IDLE) {
    GxoPlaySE(0);
  } else {
    GxoPlaySE(0);
    p.placing = HOBI_STAR_PLACING;
    // Locks the choice window's input during the placing. It is unlocked when the stars run out or
    // the completion steps end.
    hobiSetChoiceWinInputOff(1);
  }
}

void ReleasePictures() {
  for (int32_t* tex : {&PanelTex(), &DoneTex()}) {
    if (*tex >= 0) Gxo3DReleaseTexture(*tex);
    *tex = -1;
  }
}

void ReleaseSprites(Panel& p) {
  // Takes the slot by reference, so each one is back to -1 after its sprite is cleared.
  auto release = [](int32_t& s) {
    if (s >= 0) Gxo2DClearSprite(s);
    s = -1;
  };
  for (int32_t& s : p.frame) release(s);
  for (int32_t& s : p.star) release(s);
  for (int32_t& s : p.caption) release(s);
  for (int32_t& s : p.icon) release(s);
  release(p.picture);
  release(p.donePicture);
  release(p.badge);
  // The view does not build this frame, so its first slot is still -1 and the release is skipped.
  if (p.heldFrame.sprite[0] >= 0) hobiReleaseFrame(&p.heldFrame);
  std::memset(p.heldFrame.sprite, 0xff, sizeof p.heldFrame.sprite);
}

// Fades, release and names shared by the window and the view; returns false once the state is done.
void Step(Panel& p, float nameCentre) {
  switch (p.state) {
    case HOBI_STARPANEL_FADE_IN:
      if (hobiSpritesFade(0, p.fadeStep++, p.fadeCount, p.fade, p.fadeMark)) {
        p.fadeStep = 0;
        for (int32_t i = 0; i < p.fadeCount; i++) Disp(p.fade[i], 1);
        // The choice window opens after the fade-in, and the view has none.
        if (!p.view) kmhobiOpenChoiceWinAt("星を使う<n>やめる", 368, 160);
        p.state = HOBI_STARPANEL_OPEN;
      }
      break;
    case HOBI_STARPANEL_FADE_OUT:
      // Step 0 makes this run once per fade-out. The picture is swapped in the list because the
      // unfinished one is already hidden and the finished one was not listed.
      if (p.fadeStep == 0 && !p.view) {
        kmhobiCloseChoiceWin();
        // A panel completed while open fades out with its finished picture.
        if (p.completedHere)
          for (int32_t i = 0; i < p.fadeCount; i++)
            if (p.fade[i] == p.picture) p.fade[i] = p.donePicture;
      }
      if (hobiSpritesFade(1, p.fadeStep++, p.fadeCount, p.fade, p.fadeMark)) {
        p.fadeStep = 0;
        for (int32_t i = 0; i < p.fadeCount; i++) Disp(p.fade[i], 0);
        // These two may be absent from the fade list, so they are hidden explicitly.
        Disp(p.donePicture, 0);
        Disp(p.badge, 0);
        p.state = HOBI_STARPANEL_RELEASE;
      }
      break;
    case HOBI_STARPANEL_RELEASE:
      // Sprites and textures are kept until the picture's sprite reports itself free, and just
      // then does the panel count as closed and may be opened again.
      if (p.picture < 0 || Gxo2DIsSpriteFree(p.picture)) {
        ReleaseSprites(p);
        ReleasePictures();
        p.state = HOBI_STARPANEL_CLOSED;
        p.closeRequest = 0;
      }
      return;
    default: break;
  }
  if (p.state >= HOBI_STARPANEL_FADE_IN && p.state <= HOBI_STARPANEL_FADE_OUT) {
    DrawName(p, nameCentre);
    if (!p.view) DrawCounts();
  }
}

}  // namespace

const char* hobiGetStarPanelName(int32_t panel) {
  static const char* const kNames[kHobiStarPanels] = {
      "牡羊座",     "牡牛座",   "双子座",     "蟹座",     "獅子座",       "乙女座",         "天秤座",
      "蠍座",       "射手座",   "山羊座",     "水瓶座",   "魚座",         "こと座",         "わし座",
      "オリオン座", "こぐま座", "おおぐま座", "南十字星", "カシオペア座", "アンドロメダ座", "ペガサス座",
      "こいぬ座",   "一角獣座", "うさぎ座",   "白鳥座"};
  // An index out of range gives the first name.
  return kNames[panel >= 0 && panel < kHobiStarPanels ? panel : 0];
}

const char* hobiGetStarPanelStem(int32_t panel) {
  static const char* const kStems[kHobiStarPanels] = {"ari", "tau", "gem", "cnc", "leo", "vir", "lib", "sco", "sgr",
                                                      "cap", "aqr", "psc", "lyr", "aql", "ori", "umi", "uma", "cru",
                                                      "cas", "and", "peg", "cmi", "mon", "lep", "cyg"};
  // Uses the same order as the names. Index 14 gives "ori", so the files are ori_a.gim and
  // ori_b.gim.
  return kStems[panel >= 0 && panel < kHobiStarPanels ? panel : 0];
}

void hobiStarPanelLoad() {
  kmhobiInitStarPanelTable();
  kmhobiSetStarPanel(-1);
  kmhobiClearStarPanelStat();
}

void hobiStarPanelInit() {
  Clear(gWin);
  Clear(gView);
  // Clearing wipes this flag, so it has to be set again after every clear of the view.
  gView.view = true;
  gWin.tick = 15;
  gLoader = 0;
}

void hobiStarPanelTerm() {}

void kmhobiOpenStarPanel(int32_t panel) {
  // A call while the window is in use is ignored, which keeps its sprites and progress intact.
  if (gWin.state != HOBI_STARPANEL_CLOSED) return;
  Clear(gWin);
  gWin.id = ClampId(panel, "Warning!: kmhobiOpenStarPanel() - panel_id is under 0!\n",
                    "Warning!: kmhobiOpenStarPanel() - panel_id overed the max!\n");
  // Already past the delay of 14, so the first star lights without waiting.
  gWin.tick = 15;
  gWin.state = HOBI_STARPANEL_LOADING;
}

int32_t kmhobiGetStarPanelStat() { return gWin.state; }

void kmhobiOpenStarPanelView(int32_t panel) {
  if (gView.state != HOBI_STARPANEL_CLOSED) return;
  Clear(gView);
  gView.view = true;
  gView.id = ClampId(panel, "Warning!: kmhobiOpenStarPanelView() - panel_id is under 0!\n",
                     "Warning!: kmhobiOpenStarPanelView() - panel_id overed the max!\n");
  gView.state = HOBI_STARPANEL_LOADING;
  gView.closeRequest = 0;
}

void kmhobiCloseStarPanelView() {
  // A request during loading or fade-in is remembered and acted on once the view is open.
  if (gView.state >= HOBI_STARPANEL_LOADING && gView.state <= HOBI_STARPANEL_OPEN) gView.closeRequest = 1;
}

void hobiStarPanelUpdate() {
  Panel& w = gWin;
  // Load is called just while the state is loading, since each call advances the shared counter.
  if (w.state == HOBI_STARPANEL_LOADING && Load(w.id)) {
    BuildWindow();
    w.placing = HOBI_STAR_IDLE;
    w.completion = HOBI_STAR_COMP_NONE;
    w.colour = w.compCounter = w.alphaCounter = 0;
    w.state = HOBI_STARPANEL_FADE_IN;
  } else if (w.state == HOBI_STARPANEL_OPEN) {
    WindowInput();
  }
  // Tested after the transitions above, so the first fade step runs on the same update that built
  // the sprites or took the quit press. The name is centred on 200, the middle of the frame from
  // 32 to 368.
  if (w.state >= HOBI_STARPANEL_FADE_IN) Step(w, 200);

  Panel& v = gView;
  if (v.state == HOBI_STARPANEL_LOADING && Load(v.id)) {
    BuildView();
    v.state = HOBI_STARPANEL_FADE_IN;
  } else if (v.state == HOBI_STARPANEL_OPEN && v.closeRequest) {
    v.state = HOBI_STARPANEL_FADE_OUT;
  }
  // 240 is the middle of the view's narrower frame, from 112 to 368.
  if (v.state >= HOBI_STARPANEL_FADE_IN) Step(v, 240);
}

hobiStarPanelView hobiStarPanelGetView() { return {gWin.id, gWin.state, gWin.placing, gWin.completion, gView.state}; }
// Gives -1 both for an index outside 0-9 and for a slot that holds no star.
int32_t hobiStarPanelGetStarSprite(int32_t star) { return star >= 0 && star < kStars ? gWin.star[star] : -1; }
