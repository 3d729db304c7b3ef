// The exam marks (see hobiExamMarks.h). Each mark is one sprite of a 2D picture; the pictures that the
// module registers itself are given back only once their hidden sprite has not been drawn for two
// frames, so that no picture still in a display list loses its texture.
#include "game/hobi/hobiExamMarks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/hobi/hobi2D.h"
#include "game/hobi/hobi2DInternal.h"
#include "game/hobi/hobiString.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"

using namespace hobi2d;

namespace {

constexpr float kWhite[4] = {1, 1, 1, 1};
// Goes with the quarter marks 1.57075 and 4.71225 in HopStep, which are half and one and a half
// times this value.
constexpr float kPi = 3.1415f;
constexpr float kRestY = 92;

const char* const kCertNames[kHobiCertCount] = {
    "ruzu国５級英語資格",   "ruzu国３級英語資格",     "ruzu国３級漢字資格",   "ruzu国１級漢字資格",
    "ruzu国ツーリスト資格", "ruzu国天気予報資格",     "ruzu国危険物取扱資格", "ruzu国電気工事資格",
    "ruzu国建築家資格",     "ruzu国コンクリート資格", "ruzu国消防士資格",     "ruzu国火薬取扱資格",
    "ruzu国保育士資格",     "ruzu国ＦＰ資格",         "ruzu国美容師資格",     "ruzu国料理人資格",
    "ruzu国不動産資格",     "ruzu国ボート操縦資格",   "ruzu国情報処理資格",   "ruzu国公害対策資格",
    "ruzu国ドライバー資格", "ruzu国秘書資格",         "ruzu国色彩資格",       "ruzu国アロマテラピー資格",
    "ruzu国インテリア資格",
};

// A mark that hops in and ends by itself.
enum hobiHopStat : int32_t { HOBI_HOP_NONE = 0, HOBI_HOP_SHOWN = 1 };
// The certificate window's steps: the zoom in and out, then the release of its sprites.
enum hobiCertStep : int32_t {
  HOBI_CERT_CLOSED = 0,
  HOBI_CERT_OPENING = 1,
  HOBI_CERT_OPEN = 2,
  HOBI_CERT_CLOSING = 3,
  HOBI_CERT_RELEASING = 4,
};

// Stamp 0 hops and ends by itself, stamp 1 stays until it is closed. They share one sprite and
// each open clears the whole record, so one may be up at a time.
struct Qualified {
  int32_t sprite;
  int32_t state0;  // hobiHopStat
  int32_t state1;  // hobiWinStat
  int32_t close1;
};
// Hit and miss share the sprite and the picture in gHmMb. The close fields are requests that
// StepHitMiss carries out once the hidden sprite is free.
struct HitMiss {
  int32_t sprite;
  int32_t hitState, hitClose;
  int32_t missState, missClose;
};
struct CorrectWrong {
  int32_t sprite;
  int32_t picture;  // 0 correct, 1 wrong
  int32_t correctState, correctClose;
  int32_t wrongState, wrongClose;
};
// The hop of qualified stamp 0 and the hit mark (one of them at a time).
struct Hop {
  // x0, y0 is where the current bounce starts, dx, dy its travel and height, x, y the place
  // reached, and phase runs from 0 to 2 pi within one bounce.
  float phase, dx, dy, x0, y0, x, y;
  int32_t count;
};
// Three entries handed out in order. Closing a mark does not give its entry back: count returns to
// 0 only through a release or a reset.
struct OXMarks {
  float x[3], y[3], depth[3];
  int32_t sprite[3], kind[3];
  int32_t count;
  int32_t bob[3], state[3], close[3];
  uint8_t release;
};
constexpr int32_t kCertSprites = 16;
// w, h, x and y keep the resting rectangles that the zoom works from. step is the zoom's frame
// number; frame counts the opening updates and decides when the text may appear.
struct Cert {
  char name[29];
  char nick[13];
  float nameX, nickX;
  int32_t sprite[kCertSprites];
  float w[kCertSprites], h[kCertSprites], x[kCertSprites], y[kCertSprites];
  int32_t step;
  int16_t frame;
  int32_t state;  // hobiCertStep
  int32_t close;
};

Qualified gQual;
HitMiss gHitMiss;
CorrectWrong gCorrectWrong;
Hop gHop;
OXMarks gOX;
Cert gCert;
// gHmMb is the picture of window46.gim, used by the hit and miss logos and by the O/X marks;
// gCrctWrng is that of window48.gim.
int32_t gHmMb = -1, gCrctWrng = -1;

// A mark's record with no sprite.
template <typename T>
void Clear(T& r) {
  // Works on plain records only. Sprite fields become 0, not -1, so a caller that makes no sprite
  // right after it must set them itself.
  std::memset(&r, 0, sizeof r);
}
void ClearAll() {
  Clear(gQual);
  gQual.sprite = -1;
  Clear(gHitMiss);
  gHitMiss.sprite = -1;
  Clear(gCorrectWrong);
  gCorrectWrong.sprite = -1;
  Clear(gOX);
  for (int32_t& id : gOX.sprite) id = -1;
  Clear(gCert);
  for (int32_t& id : gCert.sprite) id = -1;
}

int32_t Register(const char* key, const char* file) {
  char path[128];
  // The directory takes 38 of the 128 bytes and nothing checks the length, so a file name may have
  // at most 89 characters.
  std::strcpy(path, "disc0:/PSP_GAME/USRDIR/data/window/2d/");
  std::strcat(path, file);
  return GxoEntry2DTexture(key, path, GXO_MEM_SECTION, 8);
}
void GiveBack(int32_t& tex) {
  if (tex >= 0) Gxo3DReleaseTexture(tex);
  // Written back through the reference, so a second call finds nothing to release.
  tex = -1;
}
// True when nothing is left to wait for: the sprite is gone, or the 2D system reports it free.
bool Free(int32_t id) { return !Live(id) || Gxo2DIsSpriteFree(id) == 1; }

int32_t Window45() { return hobiWinTexture[HOBI_TEX_WINDOW45]; }

// ---- The hop of stamp 0 and the hit mark

void HopStart(float x) {
  gHop.x0 = x;
  gHop.y0 = -108;
  gHop.x = x;
  gHop.y = -108;
  gHop.count = 0;
  gHop.phase = 0;
}
void HopClear() { Clear(gHop); }

// One frame of the hop of sprite `id` resting at x `centre` with width w. Returns 1 when the hop has
// ended (count 7), after hiding the sprite on the way from count 5 to 6.
int32_t HopStep(int32_t id, float centre, float w) {
  Hop& h = gHop;
  if (h.count >= 7) return 1;
  // The drop: 14 pixels an update from -108, capped at 92. The mark is at rest after 15 steps, and
  // the update after that begins the first bounce.
  if (h.count == 0) {
    Move(id, h.x, h.y);
    Size(id, w, 88);
    if (h.y < kRestY) {
      h.y = std::min(kRestY, h.y + 14);
    } else {
      h.count = 1;
      h.x0 = h.x;
      h.y0 = kRestY;
      h.phase = 0;
    }
    return 0;
  }
  // Steps of 0.32 pass 2 pi at 6.4, so a bounce takes 20 updates. The count goes from 1 to 6 in
  // five bounces, then the mark is hidden.
  if (h.phase > 6.2831855f) {
    h.dx = float(std::rand() % 128 - 64);
    // Negative is up: the result lies between -96 and -65.
    h.dy = float(std::rand() % 32 - 96);
    h.x0 = h.x;
    h.y0 = kRestY;
    // A landing point right of the centre turns the travel left, one left of it turns it right:
    // from 132 with centre 132, a drawn 40 becomes -40.
    if (h.x0 + h.dx > centre) {
      h.dx = -std::fabs(h.dx);
    } else if (h.x0 + h.dx < centre) {
      h.dx = std::fabs(h.dx);
    }
    h.phase = 0;
    h.count++;
    if (h.count == 6) {
      Show(id, false);
      // From here on each call returns 1 at the top, so StepHitMiss can go on asking while it
      // waits for the sprite to be free.
      h.count = 7;
      return 1;
    }
  }
  const float p = h.phase;
  // First half of the phase: the mark is in the air, x moving evenly and y along a sine arc.
  if (p < kPi) {
    h.x = h.x0 + p / kPi * h.dx;
    h.y = h.y0 + std::sin(p) * h.dy;
    if (p > 1.57075f) {
      Move(id, h.x, h.y);
      Size(id, w, 88);
    } else {
      // Stretched while rising. Top and height change by the same amount, so the bottom edge
      // follows the arc: at phase 0 the top is 32 higher and the height 120.
      Move(id, h.x, h.y - 32 * std::cos(p));
      Size(id, w, 88 + 32 * std::cos(p));
    }
  } else if (p < 4.71225f) {
    h.y = h.y0;
    h.x = h.x0 + h.dx;
    // Landed and squashed: wider by 64 * -sin(p) and moved left by half of that, so the middle
    // stays in place. The lowered top keeps the bottom edge where it was.
    Move(id, h.x + 32 * std::sin(p), h.y + 16 * std::sin(2 * p));
    Size(id, w - 64 * std::sin(p), 88 - 16 * std::sin(2 * p));
  } else {
    // Narrows back to w while growing to a height of 120, the shape with which the next bounce
    // starts.
    Move(id, h.x + 32 * std::sin(p), h.y - 32 * std::cos(p));
    Size(id, w - 64 * std::sin(p), 88 + 32 * std::cos(p));
  }
  h.phase += 0.32f;
  return 0;
}

// ---- Steps

void StepQualified() {
  // 132 and 216 must match the resting x and the width given in kmhobiOpenQualified; 132 + 216 / 2
  // is 240.
  if (gQual.state0 > HOBI_HOP_NONE && HopStep(gQual.sprite, 132, 216) == 1) {
    Release(gQual.sprite);
    HopClear();
    gQual.state0 = HOBI_HOP_NONE;
  }
  // The sprite was already released by kmhobiCloseQualified2. These steps only let a caller see
  // the closing state for one update before it reads closed.
  int32_t& s = gQual.state1;
  if (s == HOBI_WIN_OPENING) {
    s = HOBI_WIN_OPEN;
  } else if (s == HOBI_WIN_OPEN && gQual.close1) {
    s = HOBI_WIN_CLOSING;
  } else if (s == HOBI_WIN_CLOSING) {
    s = HOBI_WIN_CLOSED;
    gQual.close1 = 0;
  }
}

void StepHitMiss() {
  HitMiss& m = gHitMiss;
  if (m.hitState > HOBI_HOP_NONE) {
    // A close request is tested first, which skips HopStep, so the hop stops where it is.
    const bool ended = m.hitClose || HopStep(m.sprite, 124, 232) == 1;
    // The state stays at shown until the picture has been given back, and kmhobiOpenHitLogo
    // refuses until then.
    if (ended && Free(m.sprite)) {
      // The sprite goes before the picture it draws with.
      Release(m.sprite);
      GiveBack(gHmMb);
      HopClear();
      m.hitClose = 0;
      m.hitState = HOBI_HOP_NONE;
    }
  }
  int32_t& s = m.missState;
  if (s == HOBI_WIN_OPENING) {
    s = HOBI_WIN_OPEN;
  } else if (s == HOBI_WIN_OPEN && m.missClose) {
    if (Free(m.sprite)) {
      Release(m.sprite);
      GiveBack(gHmMb);
      s = HOBI_WIN_CLOSING;
    }
  } else if (s == HOBI_WIN_CLOSING) {
    s = HOBI_WIN_CLOSED;
    m.missClose = 0;
  }
}

void StepCorrectWrong() {
  CorrectWrong& c = gCorrectWrong;
  // One step for both marks, run on each state in turn; a state at closed passes through
  // untouched. The sprite is hidden on one update and released on a later one, once it is free.
  auto step = [&c](int32_t& s, int32_t& close) {
    if (s == HOBI_WIN_OPENING) {
      Show(c.sprite, true);
      s = HOBI_WIN_OPEN;
    } else if (s == HOBI_WIN_OPEN && close) {
      Show(c.sprite, false);
      s = HOBI_WIN_CLOSING;
    } else if (s == HOBI_WIN_CLOSING && Free(c.sprite)) {
      Release(c.sprite);
      GiveBack(gCrctWrng);
      s = HOBI_WIN_CLOSED;
      close = 0;
    }
  };
  step(c.correctState, c.correctClose);
  step(c.wrongState, c.wrongClose);
}

// One offset in pixels per update, so a full bob takes 30 updates. The table starts and ends at 0,
// so the wrap in StepOX makes no jump.
constexpr float kBob[30] = {0,      0.52f,  1.02f,  1.47f,  1.86f,  2.17f,  2.38f,  2.49f,  2.49f,  2.38f,
                            2.17f,  1.86f,  1.47f,  1.02f,  0.52f,  0,      -0.52f, -1.02f, -1.47f, -1.86f,
                            -2.17f, -2.49f, -2.49f, -2.38f, -2.17f, -1.86f, -1.47f, -1.02f, -0.52f, 0};

void StepOX() {
  OXMarks& o = gOX;
  // Stands before the early return below, because by now the marks may all be closed and the
  // picture must still be given back.
  if (o.release && Free(o.sprite[0])) {
    for (int32_t& id : o.sprite) Release(id);
    GiveBack(gHmMb);
    o.release = 0;
    o.count = 0;
  }
  bool any = false;
  for (int32_t s : o.state) any = any || s != HOBI_WIN_CLOSED;
  if (!any) return;
  for (int32_t i = 0; i < 3; i++) {
    if (o.state[i] == HOBI_WIN_OPENING) {
      Show(o.sprite[i], true);
      o.bob[i] = 0;
      o.state[i] = HOBI_WIN_OPEN;
    } else if (o.state[i] == HOBI_WIN_OPEN && o.close[i]) {
      o.state[i] = HOBI_WIN_CLOSING;
    } else if (o.state[i] == HOBI_WIN_CLOSING) {
      o.state[i] = HOBI_WIN_CLOSED;
      o.close[i] = 0;
    } else {
      // An offset from the stored place, not from the last one, so the mark does not drift.
      Move(o.sprite[i], o.x[i], o.y[i] + kBob[o.bob[i]]);
      if (++o.bob[i] >= 30) o.bob[i] = 0;
    }
  }
}

constexpr uint8_t kCertSound[2] = {1, 1};

void StepCert() {
  Cert& c = gCert;
  switch (c.state) {
    case HOBI_CERT_OPENING:
      c.frame++;
      // step is passed before it is raised, so the zoom starts at 0. The second argument is 0 for
      // the way in and 1 for the way out.
      if (hobiSpritesZoom(kCertSound, 0, c.step++, kCertSprites, c.sprite, c.w, c.h, c.x, c.y) == 1) {
        c.state = HOBI_CERT_OPEN;
        c.step = 0;
      }
      break;
    case HOBI_CERT_OPEN:
      // A close asked for during the zoom in waits in close until the zoom has ended.
      if (c.close) c.state = HOBI_CERT_CLOSING;
      break;
    case HOBI_CERT_CLOSING:
      if (hobiSpritesZoom(kCertSound, 1, c.step++, kCertSprites, c.sprite, c.w, c.h, c.x, c.y) == 1) {
        for (int32_t id : c.sprite) Show(id, false);
        c.state = HOBI_CERT_RELEASING;
        c.frame = 0;
        c.step = 0;
      }
      break;
    case HOBI_CERT_RELEASING:
      if (Free(c.sprite[0])) {
        for (int32_t& id : c.sprite) Release(id);
        // Clears the entry in the shared module table as well, since GiveBack takes it by
        // reference.
        GiveBack(hobiWinModuleTexture[HOBI_MODULE_TEX_QUAL]);
        c.close = 0;
        c.state = HOBI_CERT_CLOSED;
      }
      break;
    default: break;
  }
  // frame counts only while opening, so the text appears from the ninth update on and stays
  // through OPEN. A zoom in shorter than nine updates would leave the certificate without text.
  if ((c.state == HOBI_CERT_OPENING || c.state == HOBI_CERT_OPEN) && c.frame >= 9) {
    const hobiColor colour = {10 / 255.0f, 10 / 255.0f, 10 / 255.0f, 1};
    hobiBox box = {16, 16, c.nameX, 95, -5};
    hobiPrintfEx(&box, &colour, 0, 1, "%s", c.name);
    box.x = c.nickX;
    box.y = 128;
    hobiPrintfEx(&box, &colour, 0, 1, "%s", c.nick);
  }
}

// The certificate's sprites: position, size, cell (u0, v0, u1, v1) and depth.
struct CertCell {
  float x, y, w, h, u0, v0, u1, v1, depth;
};
// 0 and 1 are the upper halves, 2 and 3 the lower, 4 to 7 the left edge, 8 to 11 the right edge,
// 12 the middle stretched from a 32 by 32 cell, and 13 to 15 lie on top of it. Sprite 3, for
// example, is at x 240 with v 144 to 192. Together they span x 64 to 416 and y 16 to 240.
CertCell CertSprite(int32_t i) {
  if (i < 2) return {64.0f + 176 * i, 16, 176, 48, 0, 48.0f * i, 176, 48.0f * i + 48, -7};
  if (i < 4) return {64.0f + 176 * (i - 2), 192, 176, 48, 0, 96.0f + 48 * (i - 2), 176, 144.0f + 48 * (i - 2), -7};
  if (i < 8) return {64, 64.0f + 32 * (i - 4), 48, 32, 176, 0, 224, 32, -7};
  if (i < 12) return {368, 64.0f + 32 * (i - 8), 48, 32, 176, 32, 224, 64, -7};
  if (i == 12) return {112, 64, 256, 128, 176, 96, 208, 128, -7};
  if (i == 13) return {208, 56, 64, 16, 176, 64, 240, 80, -6};
  if (i == 14) return {224, 112, 16, 16, 176, 80, 192, 96, -6};
  return {128, 144, 224, 48, 0, 192, 224, 240, -6};
}

}  // namespace

// ---- Qualified stamps

void kmhobiOpenQualified() {
  if (gQual.state0 != HOBI_HOP_NONE) return;
  Clear(gQual);
  gQual.sprite = Sprite(132, -108, 216, 88, 0, 64, 216, 152, kWhite, Window45(), -5);
  HopStart(132);
  gQual.state0 = HOBI_HOP_SHOWN;
  Show(gQual.sprite, true);
}

void kmhobiOpenQualified2() {
  if (gQual.state1 != HOBI_WIN_CLOSED) return;
  Clear(gQual);
  gQual.sprite = Sprite(120, 92, 240, 88, 0, 152, 240, 240, kWhite, Window45(), -5);
  Show(gQual.sprite, true);
  gQual.state1 = HOBI_WIN_OPENING;
}

void kmhobiCloseQualified() {
  if (gQual.state0 <= HOBI_HOP_NONE) return;
  Show(gQual.sprite, false);
  Release(gQual.sprite);
  HopClear();
  gQual.state0 = HOBI_HOP_NONE;
}

void kmhobiCloseQualified2() {
  if (gQual.state1 != HOBI_WIN_OPEN) return;
  Show(gQual.sprite, false);
  Release(gQual.sprite);
  // Read by StepQualified, which moves the state on to closing and then closed over the next two
  // updates.
  gQual.close1 = 1;
}

int32_t kmhobiGetQualifiedStat() { return gQual.state0; }
int32_t kmhobiGetQualified2Stat() { return gQual.state1; }

// ---- Hit and miss

void kmhobiOpenHitLogo() {
  if (gHitMiss.hitState != HOBI_HOP_NONE) return;
  Clear(gHitMiss);
  gHmMb = Register("hm_mb", "window46.gim");
  gHitMiss.sprite = Sprite(124, -108, 232, 88, 0, 0, 232, 88, kWhite, gHmMb, -5);
  HopStart(124);
  gHitMiss.hitState = HOBI_HOP_SHOWN;
  Show(gHitMiss.sprite, true);
}

void kmhobiCloseHitLogo() {
  if (gHitMiss.hitState <= HOBI_HOP_NONE) return;
  // Hidden here, released in StepHitMiss: the picture may still be in use by a frame already
  // queued.
  Show(gHitMiss.sprite, false);
  gHitMiss.hitClose = 1;
}

int32_t kmhobiGetHitLogoStat() { return gHitMiss.hitState; }

void kmhobiOpenMissLogo() {
  if (gHitMiss.missState != HOBI_WIN_CLOSED) return;
  Clear(gHitMiss);
  gHmMb = Register("hm_mb", "window46.gim");
  gHitMiss.sprite = Sprite(124, 92, 232, 88, 0, 88, 232, 176, kWhite, gHmMb, -5);
  Show(gHitMiss.sprite, true);
  gHitMiss.missState = HOBI_WIN_OPENING;
}

void kmhobiCloseMissLogo() {
  if (gHitMiss.missState != HOBI_WIN_OPEN) return;
  Show(gHitMiss.sprite, false);
  gHitMiss.missClose = 1;
  HopClear();
}

int32_t kmhobiGetMissLogoStat() { return gHitMiss.missState; }

// ---- Correct and wrong

namespace {
void OpenCorrectWrong(int32_t picture) {
  Clear(gCorrectWrong);
  gCrctWrng = Register("crct_wrng", "window48.gim");
  gCorrectWrong.picture = picture;
  // The two pictures lie one above the other, 80 high: correct takes v 0 to 80, wrong 80 to 160.
  // StepCorrectWrong shows the sprite on the next update.
  gCorrectWrong.sprite = Sprite(120, 96, 240, 80, 0, 80.0f * picture, 240, 80.0f * picture + 80, kWhite, gCrctWrng, -3);
}
}  // namespace

void kmhobiOpenCorrect() {
  if (gCorrectWrong.correctState != HOBI_WIN_CLOSED) return;
  OpenCorrectWrong(0);
  gCorrectWrong.correctState = HOBI_WIN_OPENING;
}

void kmhobiOpenWrong() {
  if (gCorrectWrong.wrongState != HOBI_WIN_CLOSED) return;
  OpenCorrectWrong(1);
  gCorrectWrong.wrongState = HOBI_WIN_OPENING;
}

void kmhobiCloseCorrect() {
  // Ignored while the mark is still opening; a caller has to wait until the state reads open.
  if (gCorrectWrong.correctState == HOBI_WIN_OPEN) gCorrectWrong.correctClose = 1;
}
void kmhobiCloseWrong() {
  if (gCorrectWrong.wrongState == HOBI_WIN_OPEN) gCorrectWrong.wrongClose = 1;
}
int32_t kmhobiGetCorrectStat() { return gCorrectWrong.correctState; }
int32_t kmhobiGetWrongStat() { return gCorrectWrong.wrongState; }

// ---- O/X marks

void hobiOXMarkReset() {
  Clear(gOX);
  for (int32_t& id : gOX.sprite) id = -1;
}

// Must run before the first kmhobiOpenOXMark, whose sprites take their picture from gHmMb.
void hobiOXMarkLoad() { gHmMb = Register("hm_mb", "window46.gim"); }

int32_t kmhobiOpenOXMark(int32_t kind, float x, float y) {
  OXMarks& o = gOX;
  if (o.count >= 3) {
    GxoPrintf("Warning!! in kmhobiOpenOXMark() - Register is already full!\n");
    return -1;
  }
  // The returned sprite number is the handle for the close and state calls. Kind 0 takes the left
  // cell (u 0 to 80), any other kind the one beside it (80 to 160).
  const int32_t i = o.count++;
  const float u0 = kind == 0 ? 0 : 80;
  o.kind[i] = kind;
  o.x[i] = x;
  o.y[i] = y;
  o.depth[i] = -20;
  o.sprite[i] = Sprite(x, y, 80, 80, u0, 176, u0 + 80, 256, kWhite, gHmMb, -20);
  o.state[i] = HOBI_WIN_OPENING;
  return o.sprite[i];
}

void kmhobiCloseOXMark(int32_t sprite) {
  for (int32_t i = 0; i < 3; i++) {
    // Unused entries hold -1, so a negative number has to be refused or it would match them.
    if (gOX.sprite[i] == sprite && sprite >= 0 && gOX.state[i] == HOBI_WIN_OPEN) {
      gOX.close[i] = 1;
      Show(sprite, false);
    }
  }
}

void hobiOXMarkRelease() {
  // Just a request: StepOX gives sprites and picture back once the first sprite is free.
  if (gHmMb >= 0) gOX.release = 1;
}

int32_t kmhobiGetOXMarkStat(int32_t sprite) {
  for (int32_t i = 0; i < 3; i++) {
    if (sprite >= 0 && gOX.sprite[i] == sprite) return gOX.state[i];
  }
  return 0;
}

// ---- Certificate

const char* kmhobiGetCertName(int32_t certificate) {
  return certificate >= 0 && certificate < kHobiCertCount ? kCertNames[certificate] : "";
}

void kmhobiOpenCertWin(int32_t certificate) {
  Cert& c = gCert;
  if (c.state != HOBI_CERT_CLOSED) return;
  Clear(c);
  // A reference into the module table, so the number stored there is the one StepCert gives back.
  int32_t& tex = hobiWinModuleTexture[HOBI_MODULE_TEX_QUAL];
  tex = Register("qual", "qual.gim");
  for (int32_t i = 0; i < kCertSprites; i++) {
    const CertCell s = CertSprite(i);
    c.sprite[i] = Sprite(s.x, s.y, s.w, s.h, s.u0, s.v0, s.u1, s.v1, kWhite, tex, s.depth);
  }
  // 28 bytes into a field of 29 that was just cleared, so the terminator is there even for a
  // longer name; nick does the same with 12 of 13.
  std::strncpy(c.name, kmhobiGetCertName(certificate), 28);
  const char* nick = kmwemGetPlayerNickName();
  std::strncpy(c.nick, nick != nullptr ? nick : "", 12);
  // A name of 28 bytes starts at 240 - 112 = 128, a nickname of 12 bytes at 224 - 96 = 128.
  c.nameX = 240.0f - float(std::strlen(c.name)) * 4;
  c.nickX = 224.0f - float(std::strlen(c.nick)) * 8;
  // Read before the first zoom step changes the sprites; both zooms work from these resting
  // rectangles.
  for (int32_t i = 0; i < kCertSprites; i++) hobiGetSpriteRect(c.sprite[i], &c.w[i], &c.h[i], &c.x[i], &c.y[i]);
  c.step = 0;
  c.state = HOBI_CERT_OPENING;
}

int32_t kmhobiCloseCertWin() {
  if (gCert.state == HOBI_CERT_OPENING || gCert.state == HOBI_CERT_OPEN) gCert.close = 1;
  return 1;
}

int32_t kmhobiGetCertWinStat() {
  switch (gCert.state) {
    case HOBI_CERT_CLOSED: return HOBI_PANEL_CLOSED;
    case HOBI_CERT_OPEN: return HOBI_PANEL_OPEN;
    // Opening, closing and releasing all read as moving, so closed is reported only after the
    // picture has been given back.
    default: return HOBI_PANEL_MOVING;
  }
}

// No record of the sprite is kept here; the caller holds the returned number and has to release
// it.
int32_t hobiCreateBadge(float x, float y) { return Sprite(x, y, 96, 64, 0, 0, 96, 64, kWhite, Window45(), -3); }

// ---- Hooks

void hobiExamMarksLoad() {}
void hobiExamMarksTerm() {}

void hobiExamMarksInit() {
  // Forgets the sprites and pictures without releasing them, which leaves nothing for the steps to
  // do until the next open.
  ClearAll();
  gHmMb = -1;
  gCrctWrng = -1;
}

void hobiExamMarksUpdate() {
  StepQualified();
  StepHitMiss();
  StepCorrectWrong();
  StepOX();
  StepCert();
}
