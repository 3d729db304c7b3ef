// The fortune display panels.
#include "game/menu/hobiFTDWin.h"

#include <cstdio>
#include <cstring>

#include "game/events/bixUranaisou.h"
#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/menu/hobiSendMessage.h"
#include "game/menu/hobiTarotWin.h"
#include "game/state/bixSaveData.h"
#include "game/state/hobiSmallData.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"

namespace {

// Runs the fortune panels as small state machines over static records, one record per panel kind,
// with the two grass panels sharing theirs. An open call does nothing unless its own panel is
// closed; otherwise it clears the record, builds the frame and sprites, copies the texts and
// enters kOpening. From then on hobiFTDWinUpdate, run once per frame, moves the panel through the
// zoom, the open stage, the closing zoom and a last cleanup step. Texts are drawn anew on each
// frame, while sprites are switched on and off at the state changes. Close requests are flags that
// the step acts on in kOpen, and the status functions combine that flag with the state.
enum State : int32_t { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3, kFinishing = 4 };

constexpr const char* kBlank = "　";
constexpr const char* kTodaysFortune = "今日の占い";
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Serves both the plain and the lucky-colour panel, told apart by `lucky`. The text buffers count
// bytes with the terminator, so the 13-byte title holds six two-byte characters.
struct General {
  hobiFTDFrame frame;
  char title[13];
  char text[344];
  int32_t rating;
  int32_t star[5];
  // Sprite of the colour sample; it stays -1 unless `lucky` is set and a colour was chosen.
  int32_t swatch;
  int32_t label[3];  // centre, left, right
  // `stars` is the number of star sprites to show, one more than the number the caller passed.
  // `colour` is 0-9 or -1 for none.
  int32_t stars, colour, sideLabels, lucky;
  int32_t state, closeRequest;
};

// Unlike the general panel, this one loads a texture of its own, so its teardown has to wait for
// the picture sprite. kindX and nameX are worked out once at opening, from the copied texts.
struct Adana {
  hobiFTDFrame frame;
  char kind[19];
  char name[17];
  char text[246];
  float kindX, nameX;
  int32_t id;
  int32_t picture;
  int32_t label;
  int32_t state, closeRequest;
};

struct Tarot {
  hobiFTDFrame frame;
  char name[11];
  char kind[7];
  char text[260];
  int32_t label[3];  // left, centre, right
  // A handle, not the card's number: the sprite is created even when there is no card, and then
  // simply stays hidden.
  int32_t card;      // sprite
  int32_t cardNo;    // -1 none
  int32_t sideLabels;
  int32_t state, closeRequest;
};

// Shared by the list and the single panel. The single panel uses only entry 0 of the text arrays
// and leaves the marks at -1. Each panel has its own state and close request, but there is only
// one frame.
struct Grass {
  hobiFTDFrame frame;
  const char* title;
  char text[3][85];
  float titleDepth, titleX, titleY;
  float textX[3], textY[3];
  int32_t marks[2];
  int32_t label;
  int32_t listState, singleState;
  int32_t listCloseRequest, singleCloseRequest;
};

General gGeneral;
Adana gAdana;
Tarot gTarot;
Grass gGrass;

int32_t& NicknameTexture() { return hobiWinModuleTexture[HOBI_MODULE_TEX_NICKNAME_PANEL]; }
int32_t& TarotTexture() { return hobiWinModuleTexture[HOBI_MODULE_TEX_TAROT_2]; }

// Show and Release take 0 as a real sprite handle, so a record that was only zeroed would claim
// sprite 0. Each Clear function therefore sets the handles to -1 after its memset.
void NoSprites(hobiFTDFrame& frame) {
  for (int32_t& s : frame.pieces) s = -1;
  for (int32_t& s : frame.lines) s = -1;
}

// Forgets the handles without releasing the sprites, so it may only run when the panel owns none.
// Colour needs -1 as well, because 0 is a valid lucky colour.
void ClearGeneral() {
  std::memset(&gGeneral, 0, sizeof gGeneral);
  NoSprites(gGeneral.frame);
  gGeneral.rating = gGeneral.swatch = -1;
  for (int32_t& s : gGeneral.star) s = -1;
  for (int32_t& s : gGeneral.label) s = -1;
  gGeneral.colour = -1;
}

void ClearAdana() {
  std::memset(&gAdana, 0, sizeof gAdana);
  NoSprites(gAdana.frame);
  gAdana.picture = gAdana.label = -1;
}

void ClearTarot() {
  std::memset(&gTarot, 0, sizeof gTarot);
  NoSprites(gTarot.frame);
  for (int32_t& s : gTarot.label) s = -1;
  gTarot.card = -1;
  // Card 0 exists, so "no card" has to be -1 rather than the zero left by the memset.
  gTarot.cardNo = -1;
}

void ClearGrass() {
  std::memset(&gGrass, 0, sizeof gGrass);
  NoSprites(gGrass.frame);
  gGrass.marks[0] = gGrass.marks[1] = gGrass.label = -1;
}

// Copies at most `size` - 1 bytes and terminates; a missing text becomes the full-width space.
void CopyText(char* dst, size_t size, const char* src, const char* warning) {
  if (src == nullptr) {
    GxoPrintf("%s", warning);
    // The substitute is a visible-width character instead of a null pointer, so the measuring and
    // drawing code needs no null check.
    src = kBlank;
  }
  // The limit is in bytes, not characters: the 11-byte tarot name takes five two-byte characters
  // and the terminator, and anything longer is cut.
  std::snprintf(dst, size, "%s", src);
}

// Characters of a Shift-JIS text: a byte 0x20-0x7E is one, any other starts a two-byte one.
int32_t Characters(const char* text) {
  int32_t n = 0;
  for (const char* p = text; *p;) {
    const uint8_t c = uint8_t(*p);
    // If a lead byte is the last byte before the terminator, as after a cut in CopyText, the step
    // is 1 instead of 2. Without this test the pointer would jump over the terminator and read on
    // past the text.
    p += (c >= 0x20 && c <= 0x7e) || p[1] == 0 ? 1 : 2;
    n++;
  }
  return n;
}

// Texture coordinates are in pixels, not fractions: an 80 x 16 label taken from (96, 176) ends at
// (176, 192).
int32_t Sprite(float x, float y, float w, float h, float u0, float v0, float u1, float v1, int32_t tex, float depth) {
  const float pos[2] = {x, y}, size[2] = {w, h}, uv[4] = {u0, v0, u1, v1};
  return hobiNewSprite(pos, size, uv, kWhite, tex, depth);
}

int32_t Ftwin() { return hobiWinTexture[HOBI_TEX_FTWIN]; }
int32_t Windows() { return hobiWinTexture[HOBI_TEX_WINDOWS]; }

void Show(int32_t s, uint8_t on) {
  if (s >= 0) Gxo2DSetSpriteDisp(s, on);
}

// Resets the handle through the reference, so a second Release of the same field does nothing.
void Release(int32_t& s) {
  if (s >= 0) Gxo2DClearSprite(s);
  s = -1;
}

// A handle that is negative or out of range counts as free. A panel whose picture sprite was never
// created can thus still leave kFinishing instead of waiting there forever.
bool Free(int32_t s) { return s < 0 || s >= kGxo2DSpriteMax || Gxo2DIsSpriteFree(s); }

// A closed state with the request still set reads as moving, so both must be clear before a caller
// sees the panel as closed. For this reason the cleanup steps clear the request together with the
// state.
int32_t Stat(int32_t state, int32_t closeRequest) {
  if (state == kClosed && !closeRequest) return HOBI_PANEL_CLOSED;
  return state == kOpen ? HOBI_PANEL_OPEN : HOBI_PANEL_MOVING;
}

bool CrossPressed() { return (qujPadState.pressed[0] & QUJ_PAD_CROSS) != 0; }

void DrawWrap(const char* text, float x, float y, float depth, int32_t perLine) {
  const hobiPos pos{x, y, depth};
  hobiDrawTextWrap(&pos, perLine, text, 8.0f);
}

// ---- General and lucky-colour panel

void BuildGeneral(int32_t stars, int32_t sideLabels) {
  hobiCreateFTDFrame(&gGeneral.frame, 8, 56, 8, -7);
  gGeneral.rating = Sprite(304, 20, 80, 16, 0, 240, 80, 256, Ftwin(), -6);
  for (int32_t i = 0; i < 5; i++)
    gGeneral.star[i] = Sprite(304 + 16.0f * float(i), 20, 16, 16, 80, 240, 96, 256, Ftwin(), -5);
  if (gGeneral.lucky && gGeneral.colour >= 0) {
    // The colour samples lie side by side, 16 pixels each: colour 3 uses u 48 to 64.
    const float u = 16.0f * float(gGeneral.colour);
    gGeneral.swatch = Sprite(208, 48, 16, 16, u, 224, u + 16, 240, Windows(), -5);
  }
  gGeneral.label[0] = Sprite(200, 236, 80, 16, 96, 176, 176, 192, Ftwin(), -6);
  gGeneral.label[1] = Sprite(96, 236, 80, 16, 96, 208, 176, 224, Ftwin(), -6);
  gGeneral.label[2] = Sprite(304, 236, 80, 16, 96, 192, 176, 208, Ftwin(), -6);
  hobiStoreFTDFrameRect(&gGeneral.frame);
  // The caller counts from 0, with -1 for none: 4 becomes five stars and -1 becomes zero, which
  // suits the `i < stars` test in ShowGeneral.
  gGeneral.stars = stars + 1;
  gGeneral.sideLabels = sideLabels;
}

// With `on` 0 everything is hidden whatever the record holds; with 1 the optional sprites also
// have to meet their own conditions.
void ShowGeneral(uint8_t on) {
  Show(gGeneral.rating, on);
  for (int32_t i = 0; i < 5; i++) Show(gGeneral.star[i], on && i < gGeneral.stars);
  Show(gGeneral.label[0], on);
  Show(gGeneral.label[1], on && gGeneral.sideLabels > 0);
  Show(gGeneral.label[2], on && gGeneral.sideLabels > 0);
  Show(gGeneral.swatch, on && gGeneral.lucky && gGeneral.colour >= 0);
}

void UpdateGeneral() {
  General& g = gGeneral;
  switch (g.state) {
    case kOpening:
      if (hobiAnimFTDFrame(&g.frame, 0) == 1) {
        ShowGeneral(1);
        g.state = kOpen;
        // The opening and closing zooms share this counter, so it must return to 0 here or the
        // closing zoom would start partway.
        g.frame.animStep = 0;
      }
      break;
    case kOpen:
      // A request made during the opening zoom waits until this state, so the panel finishes
      // opening before it closes.
      if (g.closeRequest) {
        ShowGeneral(0);
        g.state = kClosing;
      }
      break;
    case kClosing:
      if (hobiAnimFTDFrame(&g.frame, 1) == 1) {
        Show(g.swatch, 0);
        // Everything can be released at once, because these sprites use the shared window textures
        // and the panel has no texture of its own to free.
        hobiReleaseFTDFrame(&g.frame);
        Release(g.rating);
        for (int32_t& s : g.star) Release(s);
        for (int32_t& s : g.label) Release(s);
        Release(g.swatch);
        g.lucky = 0;
        g.frame.animStep = 0;
        g.state = kFinishing;
        return;
      }
      break;
    // This extra step keeps the status at moving for one more frame after the release; open calls
    // are refused until it has run.
    case kFinishing:
      g.closeRequest = 0;
      g.state = kClosed;
      break;
    default: break;
  }
  // No text is drawn during the opening zoom, but it is drawn on the frame that zoom ends and
  // through the closing zoom. The last closing frame returns earlier, once the frame is gone.
  if (g.state != kOpen && g.state != kClosing) return;
  hobiDrawText(kTodaysFortune, 96, 36, -6);
  // Centres the title on x 240, counting 16 pixels per character: six characters start at 240 - 48
  // = 192.
  hobiDrawText(g.title, 240.0f - 8.0f * float(Characters(g.title)), 36, -6);
  float y = 64;
  if (g.lucky) {
    hobiDrawText("ラッキーカラー：", 80, 64, -5);
    if (g.colour >= 0) hobiDrawText(hobiLuckyColorName(g.colour), 224, 64, -5);
    // The colour line takes one 24-pixel row, so the reading starts at 88 instead of 64.
    y += 24;
  }
  DrawWrap(g.text, 80, y, -5, 20);
}

// ---- Nickname panel

void UpdateAdana() {
  Adana& a = gAdana;
  switch (a.state) {
    case kOpening:
      if (hobiAnimFTDFrame(&a.frame, 0) == 1) {
        Show(a.picture, 1);
        Show(a.label, 1);
        a.state = kOpen;
        a.frame.animStep = 0;
      }
      break;
    case kOpen:
      if (a.closeRequest) {
        Show(a.picture, 0);
        Show(a.label, 0);
        a.state = kClosing;
      }
      break;
    case kClosing:
      if (hobiAnimFTDFrame(&a.frame, 1) == 1) {
        // Only hides the frame for now; the sprites and the texture are released in kFinishing.
        hobiHideFTDFrame(&a.frame);
        a.frame.animStep = 0;
        a.state = kFinishing;
        return;
      }
      break;
    case kFinishing:
      // Stays in this state, frame after frame, until the picture sprite is reported free. Only
      // then are the sprites released, and the texture after the sprite that used it. The status
      // reads moving all the while.
      if (Free(a.picture)) {
        hobiReleaseFTDFrame(&a.frame);
        Release(a.picture);
        Release(a.label);
        if (NicknameTexture() >= 0) Gxo3DReleaseTexture(NicknameTexture());
        NicknameTexture() = -1;
        a.closeRequest = 0;
        a.state = kClosed;
      }
      break;
    default: break;
  }
  if (a.state != kOpen && a.state != kClosing) return;
  hobiDrawText(a.kind, a.kindX, 44, -6);
  hobiDrawText(a.name, a.nameX, 44, -6);
  // The wrap width leaves room for the picture on the left: 15 characters of 16 pixels from x 160
  // end at 400, the same right edge as 20 characters from x 80 on the general panel.
  DrawWrap(a.text, 160, 72, -5, 15);
}

// ---- Tarot panel

void ShowTarot(uint8_t on) {
  Show(gTarot.label[1], on);
  Show(gTarot.label[0], on && gTarot.sideLabels > 0);
  Show(gTarot.label[2], on && gTarot.sideLabels > 0);
  Show(gTarot.card, on && gTarot.cardNo >= 0);
}

void UpdateTarot() {
  Tarot& t = gTarot;
  switch (t.state) {
    case kOpening:
      if (hobiAnimFTDFrame(&t.frame, 0) == 1) {
        ShowTarot(1);
        t.state = kOpen;
        t.frame.animStep = 0;
      }
      break;
    case kOpen:
      // The cross button sets the same flag as kmhobiCloseFTD_Tarot, so both ways of closing take
      // the branch below, on this very frame.
      if (CrossPressed()) t.closeRequest = 1;
      if (t.closeRequest) {
        ShowTarot(0);
        Show(t.card, 0);
        if (t.card >= 0) Gxo2DSetSpriteRot(t.card, 0.0f);
        t.state = kClosing;
      }
      break;
    case kClosing:
      if (hobiAnimFTDFrame(&t.frame, 1) == 1) {
        hobiHideFTDFrame(&t.frame);
        t.frame.animStep = 0;
        t.state = kFinishing;
        return;
      }
      break;
    case kFinishing:
      // Same wait as on the nickname panel: the card's sheet is released only after the sprite
      // drawing from it has been reported free and released.
      if (Free(t.card)) {
        hobiReleaseFTDFrame(&t.frame);
        for (int32_t& s : t.label) Release(s);
        Release(t.card);
        if (TarotTexture() >= 0) {
          Gxo3DReleaseTexture(TarotTexture());
          TarotTexture() = -1;
        }
        t.closeRequest = 0;
        t.state = kClosed;
      }
      break;
    default: break;
  }
  if (t.state != kOpen && t.state != kClosing) return;
  hobiDrawText(kTodaysFortune, 96, 36, -5);
  if (t.cardNo >= 0) {
    hobiDrawText("タロット", 184, 36, -5);
    hobiDrawText(t.name, 256, 36, -5);
    // Placed after the name with an 8-pixel gap: a five-character name puts the kind at 256 + 80 +
    // 8 = 344.
    hobiDrawText(t.kind, 256.0f + 16.0f * float(Characters(t.name)) + 8.0f, 36, -5);
  }
  // With a card the text starts to its right; without one it moves to the left margin, still
  // wrapping at 14 characters.
  DrawWrap(t.text, t.cardNo >= 0 ? 176 : 80, 64, -5, 14);
}

// ---- Fortune-grass panels

void GrassStepHidingMarkedLines(int32_t direction, int32_t* done) {
  *done = hobiAnimFTDFrame(&gGrass.frame, direction);
  // Hidden again after every zoom step, so that these two lines stay off whatever the step does to
  // the frame's sprites.
  Show(gGrass.frame.lines[2], 0);
  Show(gGrass.frame.lines[5], 0);
}

// Used both at the end of the closing zoom and by the immediate close, which skips the zoom.
void ReleaseGrassSingle() {
  hobiReleaseFTDFrame(&gGrass.frame);
  Release(gGrass.label);
}

void UpdateGrassSingle() {
  Grass& g = gGrass;
  switch (g.singleState) {
    case kOpening:
      if (hobiAnimFTDFrame(&g.frame, 0) == 1) {
        Show(g.label, 1);
        g.singleState = kOpen;
        g.frame.animStep = 0;
      }
      break;
    case kOpen:
      // The cross button is the only thing that starts this closing zoom;
      // kmhobiCloseFTD_GrassSingle takes the panel down without one.
      if (CrossPressed()) {
        Show(g.label, 0);
        g.singleCloseRequest = 1;
        g.singleState = kClosing;
      }
      break;
    case kClosing:
      if (hobiAnimFTDFrame(&g.frame, 1) == 1) {
        ReleaseGrassSingle();
        g.singleState = kFinishing;
        g.frame.animStep = 0;
        return;
      }
      break;
    case kFinishing:
      g.singleCloseRequest = 0;
      g.singleState = kClosed;
      break;
    default: break;
  }
  if (g.singleState != kOpen && g.singleState != kClosing) return;
  hobiDrawText(g.title, g.titleX, g.titleY, g.titleDepth);
  DrawWrap(g.text[0], g.textX[0], g.textY[0], -4, 20);
}

void UpdateGrassList() {
  Grass& g = gGrass;
  int32_t done = 0;
  switch (g.listState) {
    case kOpening:
      GrassStepHidingMarkedLines(0, &done);
      if (done) {
        Show(g.marks[0], 1);
        Show(g.marks[1], 1);
        Show(g.label, 1);
        g.listState = kOpen;
        g.frame.animStep = 0;
      }
      break;
    case kOpen:
      if (g.listCloseRequest) {
        // Hides all the ruled lines before the closing zoom starts, not only the two that stay
        // hidden during it.
        for (int32_t i = 0; i < g.frame.rows; i++) Show(g.frame.lines[i], 0);
        Show(g.marks[0], 0);
        Show(g.marks[1], 0);
        Show(g.label, 0);
        g.listState = kClosing;
      }
      break;
    case kClosing:
      GrassStepHidingMarkedLines(1, &done);
      if (done) {
        hobiReleaseFTDFrame(&g.frame);
        Release(g.marks[0]);
        Release(g.marks[1]);
        Release(g.label);
        g.listState = kFinishing;
        g.frame.animStep = 0;
        return;
      }
      break;
    case kFinishing:
      g.listCloseRequest = 0;
      g.listState = kClosed;
      break;
    default: break;
  }
  if (g.listState != kOpen && g.listState != kClosing) return;
  hobiDrawText(g.title, g.titleX, g.titleY, g.titleDepth);
  for (int32_t i = 0; i < 3; i++) DrawWrap(g.text[i], g.textX[i], g.textY[i], -5, 20);
}

// Fills the shared record for the list. The caller must clear the record beforehand, and
// afterwards store the frame's rectangles and set the state.
void hobiCreateFTD_Grass() {
  Grass& g = gGrass;
  hobiCreateFTDFrame(&g.frame, 8, 56, 8, -7);
  g.marks[0] = Sprite(232, 92, 16, 16, 240, 0, 256, 16, Windows(), -6);
  g.marks[1] = Sprite(232, 164, 16, 16, 240, 0, 256, 16, Windows(), -6);
  g.label = Sprite(200, 240, 80, 16, 96, 176, 176, 192, Ftwin(), -6);
  g.title = "今日の一言";
  g.titleDepth = -5;
  g.titleX = 200;
  g.titleY = 36;
  for (int32_t i = 0; i < 3; i++) {
    g.textX[i] = 80;
    // The three texts are three 24-pixel rows apart, at y 64, 136 and 208.
    g.textY[i] = 64.0f + 72.0f * float(i);
  }
  kmbixLoadUranaisouData();
  // All three slots get the default message first, so those not filled below still show something.
  for (char* text : g.text) std::snprintf(text, sizeof g.text[0], "%s", "占いを受けていません");
  // Slots fill from the top without gaps: if spots 0 and 2 were picked, their texts go to slots 0
  // and 1, and slot 2 keeps the default message.
  int32_t slot = 0;
  for (int32_t spot = 0; spot < 3; spot++) {
    if (!kmbixGetUranaisouFlag(spot)) continue;
    CopyText(g.text[slot], sizeof g.text[slot], kmbixGetTextUranaisou(spot),
             "Warning!: hobiCreateFTD_Grass() - kmbixGetTextUranaisou() is NULL!\n");
    slot++;
  }
}

}  // namespace

// ---- Module hooks

void hobiFTDWinInit() {
  ClearGeneral();
  ClearAdana();
  ClearTarot();
  ClearGrass();
  hobiSendMessageClear();
}

void hobiFTDWinTerm() {}

// Both grass steps run each frame although they share one frame record. This works because opening
// either panel clears both states first, so at most one of the two is active.
void hobiFTDWinUpdate() {
  UpdateGeneral();
  UpdateAdana();
  UpdateTarot();
  UpdateGrassSingle();
  UpdateGrassList();
  hobiSendMessageUpdate();
}

// ---- General and lucky-colour panel

const char* hobiLuckyColorName(int32_t colour) {
  static const char* const kNames[10] = {"ホワイト", "イエロー", "オレンジ", "レッド",   "ピンク",
                                         "ブルー",   "グリーン", "パープル", "ブラウン", "ブラック"};
  return colour >= 0 && colour < 10 ? kNames[colour] : kBlank;
}

// The texts are copied after the record is cleared, so `title` and `text` must not point into it,
// as the pointers from hobiFTDGetGeneral do.
void kmhobiOpenFTD_General(const char* title, const char* text, int32_t stars, int32_t sideLabels) {
  if (gGeneral.state != kClosed) return;
  ClearGeneral();
  BuildGeneral(stars, sideLabels);
  CopyText(gGeneral.title, sizeof gGeneral.title, title, "Warning!: kmhobiOpenFTD_General() - title is NULL!\n");
  CopyText(gGeneral.text, sizeof gGeneral.text, text, "Warning!: kmhobiOpenFTD_General() - conts_str is NULL!\n");
  gGeneral.state = kOpening;
}

void kmhobiOpenFTD_Marianne(const char* title, const char* text, int32_t stars, int32_t sideLabels, int32_t colour) {
  if (gGeneral.state != kClosed) return;
  ClearGeneral();
  gGeneral.lucky = 1;
  if (colour > 9) {
    GxoPrintf("Warning!: kmhobiOpenFTD_Marianne() - lucky color overed the limit!\n");
    colour = 9;
  }
  // Any negative colour becomes -1: the caption is then drawn without a name or a swatch.
  gGeneral.colour = colour < 0 ? -1 : colour;
  BuildGeneral(stars, sideLabels);
  CopyText(gGeneral.title, sizeof gGeneral.title, title, "Warning!: kmhobiOpenFTD_Marianne() - title is NULL!\n");
  CopyText(gGeneral.text, sizeof gGeneral.text, text, "Warning!: kmhobiOpenFTD_Marianne() - conts_str is NULL!\n");
  gGeneral.state = kOpening;
}

// Returns 1 even when the panel is closed and the call has no effect, so the result does not tell
// whether a close began.
int32_t kmhobiCloseFTD_General() {
  if (gGeneral.state == kOpening || gGeneral.state == kOpen) gGeneral.closeRequest = 1;
  return 1;
}
int32_t kmhobiCloseFTD_Marianne() { return kmhobiCloseFTD_General(); }
int32_t kmhobiGetFTD_GeneralStat() { return Stat(gGeneral.state, gGeneral.closeRequest); }
int32_t kmhobiGetFTD_MarianneStat() { return kmhobiGetFTD_GeneralStat(); }

// ---- Nickname panel

void kmhobiLoadAdanaPicture(const char* tag, int32_t* tex, int32_t id) {
  char path[96];
  // The number is padded to three digits: id 7 loads ai_007.gim.
  std::snprintf(path, sizeof path, "disc0:/PSP_GAME/USRDIR/data/window/2d/ai_all/ai_%03d.gim", id);
  *tex = GxoEntry2DTexture(tag, path, GXO_MEM_SECTION, 8);
}

void kmhobiOpenFTD_Adana(const char* kind, const char* name, const char* text, int32_t id) {
  if (gAdana.state != kClosed) return;
  // Pictures are numbered below the total, which is itself no nickname.
  if (id < 0 || id >= kmhobiGetAdanaID(50, 0)) {
    GxoPrintf("!!Warning!! adana id value undered/overed the limit! - %d\n", id);
    id = 0;
  }
  ClearAdana();
  hobiCreateFTDFrame(&gAdana.frame, 7, 56, 16, -7);
  // Created without a texture, because the picture is loaded further down; the sprite gets it just
  // before the opening zoom starts.
  gAdana.picture = Sprite(80, 56, 64, 64, 0, 0, 64, 64, -1, -5);
  gAdana.label = Sprite(200, 224, 80, 16, 96, 176, 176, 192, Ftwin(), -5);
  hobiStoreFTDFrameRect(&gAdana.frame);
  CopyText(gAdana.kind, sizeof gAdana.kind, kind, "Warning!: kmhobiOpenFTD_Adana() - adana_type is NULL!\n");
  CopyText(gAdana.name, sizeof gAdana.name, name, "Warning!: kmhobiOpenFTD_Adana() - adana_name is NULL!\n");
  CopyText(gAdana.text, sizeof gAdana.text, text, "Warning!: kmhobiOpenFTD_Adana() - adana_conts is NULL!\n");
  // Each text is centred on its own column, 168 for the kind and 320 for the name: nine characters
  // of kind start at 168 - 72 = 96.
  gAdana.kindX = 168.0f - 8.0f * float(Characters(gAdana.kind));
  gAdana.nameX = 320.0f - 8.0f * float(Characters(gAdana.name));
  gAdana.id = id;
  kmhobiLoadAdanaPicture("hobi_adana", &NicknameTexture(), id);
  if (gAdana.picture >= 0) Gxo2DSetSpriteTex(gAdana.picture, NicknameTexture());
  gAdana.state = kOpening;
}

int32_t kmhobiCloseFTD_Adana() {
  // A request during the opening zoom is dropped, not kept as on the general panel. The caller
  // must wait for the open status before asking.
  if (gAdana.state == kOpen) gAdana.closeRequest = 1;
  return 1;
}
int32_t kmhobiGetFTD_AdanaStat() { return Stat(gAdana.state, gAdana.closeRequest); }

// ---- Tarot panel

void kmhobiOpenFTD_Tarot(int32_t card, const char* name, const char* kind, const char* text, int32_t sideLabels) {
  if (gTarot.state != kClosed) return;
  ClearTarot();
  // Other negative numbers pass through unchanged and also mean no card, since later tests only
  // ask whether the number is at least 0.
  if (card > 43) card = -1;  // no such card: the reading alone
  hobiCreateFTDFrame(&gTarot.frame, 8, 56, 8, -7);
  gTarot.label[0] = Sprite(96, 240, 80, 16, 96, 208, 176, 224, Ftwin(), -6);
  gTarot.label[1] = Sprite(200, 240, 80, 16, 96, 176, 176, 192, Ftwin(), -6);
  gTarot.label[2] = Sprite(304, 240, 80, 16, 96, 192, 176, 208, Ftwin(), -6);
  {
    const float pos[2] = {120, 112}, size[2] = {96, 128}, uv[4] = {0, 0, 96, 128};
    // The shared window texture only fills in here. For a real card the sheet, its rectangle and
    // the rotation are set below; without a card the sprite is never shown.
    gTarot.card = hobiNewSpriteRot(pos, size, uv, kWhite, Windows(), 1, -5, 0.0f);
  }
  hobiStoreFTDFrameRect(&gTarot.frame);
  if (card >= 0) {
    const hobiTarotCardPic& pic = hobiGetTarotCardPic(card);
    char tag[24];
    std::snprintf(tag, sizeof tag, "tarot_pic%d", pic.sheet + 1);
    TarotTexture() = GxoEntry2DTexture(tag, hobiGetTarotSheetPath(pic.sheet), GXO_MEM_SECTION, 8);
    if (gTarot.card >= 0) {
      // Odd numbers get a rotation of 0.5 and even ones none: card 7 is turned, card 6 is not.
      Gxo2DSetSpriteRot(gTarot.card, card % 2 == 1 ? 0.5f : 0.0f);
      Gxo2DSetSpriteRGB(gTarot.card, 1.0f, 1.0f, 1.0f);
      Gxo2DSetSpriteUV(gTarot.card, pic.u0, pic.v0, pic.u1, pic.v1);
      Gxo2DSetSpriteTex(gTarot.card, TarotTexture());
    }
  }
  CopyText(gTarot.name, sizeof gTarot.name, name, "Warning!: kmhobiOpenFTD_Tarot() - tcard_name is NULL!\n");
  CopyText(gTarot.kind, sizeof gTarot.kind, kind, "Warning!: kmhobiOpenFTD_Tarot() - tcard_type is NULL!\n");
  CopyText(gTarot.text, sizeof gTarot.text, text, "Warning!: kmhobiOpenFTD_Tarot() - tcard_conts is NULL!\n");
  gTarot.state = kOpening;
  gTarot.cardNo = card;
  gTarot.sideLabels = sideLabels;
}

// A close while the panel is closed would leave a request that nothing clears and the panel reading
// "moving" for good: it is ignored.
void kmhobiCloseFTD_Tarot() {
  if (gTarot.state != kClosed) gTarot.closeRequest = 1;
}
int32_t kmhobiGetFTD_TarotStat() { return Stat(gTarot.state, gTarot.closeRequest); }
int32_t kmhobiIsFTD_TarotClosing() { return gTarot.state == kClosing ? 1 : 0; }

// ---- Fortune-grass panels

void kmhobiOpenFTD_GrassList() {
  if (gGrass.listState != kClosed) return;
  ClearGrass();
  hobiCreateFTD_Grass();
  hobiStoreFTDFrameRect(&gGrass.frame);
  gGrass.listState = kOpening;
}

int32_t kmhobiCloseFTD_GrassList() {
  if (gGrass.listState == kOpening || gGrass.listState == kOpen) gGrass.listCloseRequest = 1;
  return 1;
}
int32_t kmhobiGetFTD_GrassListStat() { return Stat(gGrass.listState, gGrass.listCloseRequest); }

// `text` must not come from hobiFTDGetGrassText, because the shared record is cleared before the
// copy.
void kmhobiOpenFTD_GrassSingle(const char* text) {
  if (gGrass.singleState != kClosed) return;
  ClearGrass();
  Grass& g = gGrass;
  hobiCreateFTDFrame(&g.frame, 2, 56, 80, -6);
  g.label = Sprite(200, 168, 80, 16, 96, 176, 176, 192, Ftwin(), -5);
  g.title = "今日の一言";
  g.titleDepth = -4;
  g.titleX = 200;
  g.titleY = 108;
  g.textX[0] = 80;
  g.textY[0] = 136;
  hobiStoreFTDFrameRect(&g.frame);
  CopyText(g.text[0], sizeof g.text[0], text, "Warning!: kmhobiOpenFTD_GrassSingle() - conts_str is NULL!\n");
  g.singleState = kOpening;
}

// Returns the three-way panel status, not a yes or no: a panel that is still zooming also gives a
// non-zero result.
int32_t kmhobiIsFTD_GrassOpen() { return Stat(gGrass.singleState, gGrass.singleCloseRequest); }

void kmhobiCloseFTD_GrassSingle() {
  if (gGrass.singleState == kClosed) return;
  hobiHideFTDFrame(&gGrass.frame);
  Show(gGrass.label, 0);
  ReleaseGrassSingle();
  gGrass.singleState = kClosed;
  // kFinishing does not run on this path, so the request has to be cleared here; otherwise the
  // status would keep reading moving.
  gGrass.singleCloseRequest = 0;
}

// Call it after opening a grass panel, since opening clears the record and the text with it. The
// number picks the slot directly, and values outside 0-2 are moved to the nearest end.
void kmhobiFTD_SetGrassStr(const char* text, int32_t spot) {
  if (spot < 0) {
    GxoPrintf("!!Warining!! Uranaisou Num is under 0!\n");
    spot = 0;
  }
  if (spot > 2) spot = 2;  // three slots
  std::memset(gGrass.text[spot], 0, sizeof gGrass.text[spot]);
  CopyText(gGrass.text[spot], sizeof gGrass.text[spot], text,
           "Warning!: kmhobiFTD_SetGrassStr() - conts_str is NULL!\n");
  gGrass.textX[spot] = 80;
}

// ---- Views

hobiFTDGeneralView hobiFTDGetGeneral() {
  return {gGeneral.title, gGeneral.text, gGeneral.stars, gGeneral.colour, gGeneral.lucky, gGeneral.state};
}
hobiFTDAdanaView hobiFTDGetAdana() { return {gAdana.kind, gAdana.name, gAdana.text, gAdana.id, gAdana.state}; }
hobiFTDTarotView hobiFTDGetTarot() {
  return {gTarot.name, gTarot.kind, gTarot.text, gTarot.cardNo, gTarot.card, gTarot.state};
}
const char* hobiFTDGetGrassText(int32_t slot) { return slot >= 0 && slot < 3 ? gGrass.text[slot] : ""; }
