// The tarot card window.
#include "game/menu/hobiTarotWin.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoSfx.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"

namespace {

// Plays a card drawing as a state machine stepped by hobiTarotUpdate on the one static scene.
// Twelve sprites with the same back circle until the player presses the button, which fixes both
// the sprite picked and the card drawn. The picked sprite bobs, the face sheet is loaded, the
// sprites gather into a pile, and the top one turns and takes the face. A second press hides the
// cards; sprites and then textures are released, and open drops to 0 after a short wait. The
// result stays readable until the next opening from closed.
constexpr int32_t kCards = 12;

// Maps the 44 draws to picture cells: k / 2 is the card, and upright and reversed share a picture.
// Four cells fit a sheet, and everything is shifted by one because the first cell of sheet 0 holds
// the back. Draw 7 is card 3, so cell 0 of sheet 1; the last, 43, is cell 2 of sheet 5.
struct CardTable {
  hobiTarotCardPic pic[44];
  CardTable() {
    static const float kCell[4][2] = {{0, 0}, {96, 0}, {0, 128}, {96, 128}};
    for (int32_t k = 0; k < 44; k++) {
      const int32_t a = k / 2, cell = (a + 1) % 4;
      pic[k] = {kCell[cell][0], kCell[cell][1], kCell[cell][0] + 96, kCell[cell][1] + 128, (a + 1) / 4};
    }
  }
};
const CardTable kTable;

struct hobiTarot {
  int32_t card[kCards];
  // The draw, 0-43: even is upright, odd is reversed. Not to be confused with picked, which is the
  // index of one of the twelve sprites.
  int32_t drawn;
  int32_t open;
  int16_t state, counter, picked, bob, turn;
  float baseY;
  float angle[kCards], phase[kCards], spinStep[kCards];
  int32_t direction[kCards];
  float centreX[kCards], centreY[kCards], offsetX[kCards], offsetY[kCards];
  float stepX[kCards], stepY[kCards], stepRot[kCards];
  float targetX[kCards], targetY[kCards];
};
hobiTarot gScene;

// Returned by reference because the handles live in the shared window texture table, and GiveBack
// has to reset the slot there.
int32_t& BackTexture() { return hobiWinModuleTexture[HOBI_MODULE_TEX_TAROT_1]; }
int32_t& FaceTexture() { return hobiWinModuleTexture[HOBI_MODULE_TEX_TAROT_2]; }

void ShowCards(uint8_t on) {
  for (int32_t s : gScene.card)
    if (s >= 0) Gxo2DSetSpriteDisp(s, on);
}

bool Pressed(uint32_t button) { return (qujPadState.pressed[0] & button) != 0; }

void DrawSwirl() {
  for (int32_t i = 0; i < kCards; i++) {
    gScene.phase[i] = float(rand() % 20);
    gScene.angle[i] = float(rand() % 360);
    gScene.spinStep[i] = rand() % 2 == 0 ? -1.0f : 1.0f;
    gScene.offsetX[i] = float(rand() % 80);
    gScene.offsetY[i] = float(rand() % 80);
    gScene.direction[i] = rand() % 2;
    gScene.centreX[i] = float(rand() % 80 - 40);
    gScene.centreY[i] = float(rand() % 80 - 40);
  }
}

void Swirl() {
  for (int32_t i = 0; i < kCards; i++) {
    const int32_t s = gScene.card[i];
    if (s < 0) continue;
    Gxo2DSetSpriteDisp(s, 1);
    gScene.angle[i] += 12;
    if (gScene.angle[i] >= 720) gScene.angle[i] = 0;
    // A full circle is 720 units, so steps of 12 take 60 frames to go round. The sign of the
    // divisor sets the sense of rotation, and each card circles its own centre at radius 80.
    const double t = double(gScene.angle[i]) * 3.14159 / (gScene.direction[i] == 0 ? 360.0 : -360.0);
    gScene.offsetX[i] = float(80.0 * std::cos(t));
    gScene.offsetY[i] = float(80.0 * std::sin(t));
    Gxo2DSetSpritePos(s, 240 + gScene.centreX[i] + gScene.offsetX[i], 136 + gScene.centreY[i] + gScene.offsetY[i]);
    gScene.phase[i] += gScene.spinStep[i];
    if (gScene.phase[i] > 24) gScene.phase[i] = 0;
    if (gScene.phase[i] <= 0) gScene.phase[i] = 25;
    Gxo2DSetSpriteRot(s, gScene.phase[i] * 0.04f);
  }
}

// The picked sprite is put first in the order, so it gets the frontmost priority and the corner of
// the pile; the others follow, each one pixel further right and down. Steps are a sixteenth of the
// remaining way.
void GatherSetUp() {
  int32_t order[kCards];
  int32_t n = 0;
  order[n++] = gScene.picked;
  for (int32_t i = 0; i < kCards; i++)
    if (i != gScene.picked) order[n++] = i;
  for (int32_t k = 0; k < kCards; k++) {
    const int32_t i = order[k], s = gScene.card[i];
    if (s < 0) continue;
    Gxo2DSetSpritePrio(s, -6.0f - float(k));
    gScene.targetX[i] = 240.0f + float(k);
    gScene.targetY[i] = 136.0f + float(k);
    gScene.stepX[i] = (gScene.targetX[i] - Gxo2DGetSpriteX(s)) / 16;
    gScene.stepY[i] = (gScene.targetY[i] - Gxo2DGetSpriteY(s)) / 16;
    float r = Gxo2DGetSpriteRot(s);
    // Rotation 1 is a full turn, so an unrotated card can start from 1 without looking different.
    // Small angles are raised by a half, so each card unwinds at least half a turn on its way to
    // 0.
    if (r == 0) r = 1;
    if (r > 0 && r < 0.5f) r += 0.5f;
    Gxo2DSetSpriteRot(s, r);
    gScene.stepRot[i] = -r / 16;
  }
}

float Toward(float value, float step, float target) {
  const float next = value + step;
  return (step >= 0) == (next >= target) ? target : next;
}

// One gathering step; true when every card is at its place.
bool Gather() {
  bool all = true;
  for (int32_t i = 0; i < kCards; i++) {
    const int32_t s = gScene.card[i];
    if (s < 0) continue;
    const float x = Gxo2DGetSpriteX(s), y = Gxo2DGetSpriteY(s);
    if (x != gScene.targetX[i] || y != gScene.targetY[i]) {
      Gxo2DSetSpritePos(s, x == gScene.targetX[i] ? x : Toward(x, gScene.stepX[i], gScene.targetX[i]),
                        y == gScene.targetY[i] ? y : Toward(y, gScene.stepY[i], gScene.targetY[i]));
      const float r = Gxo2DGetSpriteRot(s) + gScene.stepRot[i];
      Gxo2DSetSpriteRot(s, r < 0 ? 0 : r);
    }
    if (Gxo2DGetSpriteX(s) != gScene.targetX[i] || Gxo2DGetSpriteY(s) != gScene.targetY[i]) all = false;
  }
  return all;
}

// Resetting the slot to -1 keeps a second call from releasing the same texture again.
void GiveBack(int32_t& tex) {
  if (tex >= 0) Gxo3DReleaseTexture(tex);
  tex = -1;
}

}  // namespace

const hobiTarotCardPic& hobiGetTarotCardPic(int32_t card) { return kTable.pic[card >= 0 && card < 44 ? card : 0]; }

const char* hobiGetTarotSheetPath(int32_t sheet) {
  static const char* const kPaths[6] = {
      "disc0:/PSP_GAME/USRDIR/data/window/2d/tcilust/pic1.gim",
      "disc0:/PSP_GAME/USRDIR/data/window/2d/tcilust/pic2.gim",
      "disc0:/PSP_GAME/USRDIR/data/window/2d/tcilust/pic3.gim",
      "disc0:/PSP_GAME/USRDIR/data/window/2d/tcilust/pic4.gim",
      "disc0:/PSP_GAME/USRDIR/data/window/2d/tcilust/pic5.gim",
      "disc0:/PSP_GAME/USRDIR/data/window/2d/tcilust/pic6.gim",
  };
  return kPaths[sheet >= 0 && sheet < 6 ? sheet : 0];
}

const char* kmhobiGetTarotName(int32_t card) {
  static const char* const kNames[22] = {"愚者", "奇術師", "女教皇",   "女帝", "皇帝",       "教皇", "恋人", "戦車",
                                         "正義", "隠者",   "運命の輪", "力",   "吊られた男", "死神", "節制", "悪魔",
                                         "塔",   "星",     "月",       "太陽", "審判",       "世界"};
  return card >= 0 && card < 44 ? kNames[card / 2] : "　";
}

const char* kmhobiGetTarotPosition(int32_t card) {
  if (card < 0 || card >= 44) return "　";
  return card % 2 == 0 ? "正位置" : "逆位置";
}

void hobiTarotLoad() {}

void hobiTarotInit() {
  std::memset(&gScene, 0, sizeof gScene);
  for (int32_t& s : gScene.card) s = -1;
}

void hobiTarotTerm() {}

// Only a closed window loads the back and creates sprites. A call while open keeps them and leaves
// the state alone, but rolls a new swirl, resets the counters and shows the cards.
void kmhobiOpenTarot() {
  if (gScene.open == 0) {
    BackTexture() = GxoEntry2DTexture("hobi_tarot", hobiGetTarotSheetPath(0), GXO_MEM_SECTION, 8);
    gScene.drawn = 0;
    gScene.picked = 0;
    const float size[2] = {96, 128}, uv[4] = {0, 0, 96, 128}, white[4] = {1, 1, 1, 1}, pos[2] = {240, 136};
    for (int32_t i = 0; i < kCards; i++)
      gScene.card[i] = hobiNewSpriteRot(pos, size, uv, white, BackTexture(), 1, -6.0f - float(i), 0.0f);
    gScene.open = 1;
  }
  gScene.turn = 0;
  DrawSwirl();
  ShowCards(1);
  gScene.counter = 0;
}

int32_t kmhobiGetTarotCard() { return gScene.drawn; }
int32_t kmhobiGetTarotOpen() { return gScene.open; }
int32_t hobiTarotGetState() { return gScene.state; }
int32_t hobiTarotGetSprite(int32_t i) { return i >= 0 && i < kCards ? gScene.card[i] : -1; }

void hobiTarotUpdate() {
  static const float kBob[30] = {0,       0.624f,  1.224f,  1.764f,  2.232f,  2.604f,  2.856f,  2.988f,
                                 2.988f,  2.856f,  2.604f,  2.232f,  1.764f,  1.224f,  0.624f,  0,
                                 -0.624f, -1.224f, -1.764f, -2.232f, -2.604f, -2.988f, -2.988f, -2.856f,
                                 -2.604f, -2.232f, -1.764f, -1.224f, -0.624f, 0};
  hobiTarot& s = gScene;
  if (!s.open) return;
  switch (s.state) {
    case 0:
      if (s.counter == 0) GxoPlaySE(34);
      s.counter++;
      Swirl();
      // Rolled anew on every swirling frame, so the frame of the button press decides the result.
      s.picked = int16_t(rand() % kCards);
      s.drawn = rand() % 44;
      if (Pressed(QUJ_PAD_CIRCLE)) {
        GxoStopSE(34);
        GxoStopSE(34);
        GxoPlaySE(0);
        const int32_t card = s.card[s.picked];
        if (card >= 0) {
          // Lifts the picked card in front of the others, whose priorities start at -6.
          Gxo2DSetSpritePrio(card, -5);
          s.baseY = Gxo2DGetSpriteY(card);
        }
        s.bob = 0;
        s.counter = 0;
        s.state = 1;
      }
      break;
    case 1: {
      const int32_t card = s.card[s.picked];
      if (card >= 0) Gxo2DSetSpriteY(card, s.baseY + kBob[s.bob]);
      s.bob = int16_t((s.bob + 1) % 30);
      // 91 frames are three rounds of the 30-entry table plus one, so the last one uses entry 0
      // and leaves the card at its resting height.
      if (++s.counter >= 91) {
        s.counter = 0;
        s.state = 2;
      }
      break;
    }
    case 2:
      // The face sheet is loaded once, on the first frame of this state, well before state 6 needs
      // it.
      if (s.counter == 0) {
        const hobiTarotCardPic& pic = hobiGetTarotCardPic(s.drawn);
        char tag[24];
        std::snprintf(tag, sizeof tag, "hobi_ta%d", pic.sheet + 1);
        FaceTexture() = GxoEntry2DTexture(tag, hobiGetTarotSheetPath(pic.sheet), GXO_MEM_SECTION, 8);
      }
      if (++s.counter > 16) {
        GatherSetUp();
        s.counter = 0;
        s.state = 3;
      }
      break;
    case 3:
      // Gather runs first on each frame. The counter ends the state even if a card has not
      // arrived, and the loop below then sets the final places exactly.
      if (Gather() || s.counter >= 16) {
        // Lays the pile out again in sprite order, so sprite 0 ends on top whichever was picked.
        // The swap does not show, as all twelve carry the same back, and state 6 can simply turn
        // card[0].
        for (int32_t j = 0; j < kCards; j++) {
          if (s.card[j] < 0) continue;
          Gxo2DSetSpritePos(s.card[j], 240.0f + float(j), 136.0f + float(j));
          Gxo2DSetSpritePrio(s.card[j], -6.0f - float(j));
          Gxo2DSetSpriteRot(s.card[j], 0);
        }
        s.counter = 0;
        s.turn = 0;
        s.state = 6;
      } else {
        s.counter++;
      }
      break;
    case 6: {
      const int32_t top = s.card[0];
      // Turn runs from 0 to 20, so the card makes one full rotation before the face replaces the
      // back.
      if (top >= 0) Gxo2DSetSpriteRot(top, float(s.turn) * 0.05f);
      if (s.turn == 0) GxoPlaySE(45);
      if (++s.turn >= 21) {
        if (top >= 0) {
          const hobiTarotCardPic& pic = hobiGetTarotCardPic(s.drawn);
          Gxo2DSetSpriteTex(top, FaceTexture());
          Gxo2DSetSpriteUV(top, pic.u0, pic.v0, pic.u1, pic.v1);
          // Half a turn puts a reversed card upside down; 1.0 is a full turn and looks upright.
          Gxo2DSetSpriteRot(top, s.drawn % 2 == 1 ? 0.5f : 1.0f);
        }
        s.turn = 0;
        s.state = 7;
      }
      break;
    }
    case 7:
      if (Pressed(QUJ_PAD_CIRCLE)) {
        GxoPlaySE(0);
        ShowCards(0);
        s.state = 8;
      }
      break;
    case 8:
      ShowCards(0);
      s.state = 9;
      break;
    case 9:
      // Waits until the hidden sprite is reported free before clearing, and lets go of the
      // textures only after the sprites that use them.
      if (s.card[0] < 0 || Gxo2DIsSpriteFree(s.card[0])) {
        for (int32_t& c : s.card) {
          if (c >= 0) Gxo2DClearSprite(c);
          c = -1;
        }
        GiveBack(BackTexture());
        GiveBack(FaceTexture());
        s.counter = 0;
        s.state = 10;
      }
      break;
    case 10:
      // Open stays 1 for these 11 frames, so a caller polling kmhobiGetTarotOpen waits them out.
      // State returns to 0 here because opening does not set it.
      if (++s.counter >= 11) {
        s.counter = 0;
        s.state = 0;
        s.open = 0;
      }
      break;
    default: break;
  }
}
