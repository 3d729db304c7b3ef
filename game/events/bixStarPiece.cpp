// Star pieces: built at map entry from today's count of the map's colour, floating and twinkling, and
// the catching sequence that turns one into an item.
#include "game/events/bixStarPiece.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/events/bixEffect.h"
#include "game/events/bixUtil.h"
#include "game/field/qujCamera.h"
#include "game/field/qujField.h"
#include "game/field/qujMap.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobiDialog.h"
#include "game/state/bixSaveData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoSystem.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DMath.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/gxo3d/Gxo3DShadow.h"
#include "gxo/gxo3d/Gxo3DSprite.h"
#include "gxo/kmMain.h"

namespace {

// Builds up to five floating star sprites on the maps that have a colour and plays the sequence
// that turns one into an item. bixInitStarPiece fills the shared module sp, and bixStarPieceProc
// does nothing until that has set active. Each call first runs Float, which moves every piece and
// reports one in reach, then advances a single sequence state shared by all pieces.
// KM_STATUS_EVENT is held from the catch until the done state, which returns to waiting for the
// next piece. bixExitStarPiece releases the sprites and shadows.
constexpr int32_t kTexType = 2;
constexpr int32_t kTexSection = 11;
// Within this range the player shows the hold motion; a catch needs the shorter range below.
constexpr float kSightRange = 160.0f;
constexpr float kCatchRange = 30.0f;

constexpr int32_t kMaps[kBixStarColours] = {30, 12, 66, 25, 72, 79, 9};
// In colour order and consecutive: bixGetStarPieceName finds the colour by subtracting the first
// id.
constexpr int32_t kItems[kBixStarColours] = {131, 132, 133, 134, 135, 136, 137};
const char* const kNames[kBixStarColours] = {"黄色", "青色", "ピンク色", "オレンジ色", "紫色", "緑色", "赤色"};
const char* const kTextures[kBixStarColours] = {
    "disc0:/PSP_GAME/USRDIR/data/2deffect/texstar1.gim", "disc0:/PSP_GAME/USRDIR/data/2deffect/texstar2.gim",
    "disc0:/PSP_GAME/USRDIR/data/2deffect/texstar3.gim", "disc0:/PSP_GAME/USRDIR/data/2deffect/texstar4.gim",
    "disc0:/PSP_GAME/USRDIR/data/2deffect/texstar5.gim", "disc0:/PSP_GAME/USRDIR/data/2deffect/texstar6.gim",
    "disc0:/PSP_GAME/USRDIR/data/2deffect/texstar7.gim"};
// clang-format off
constexpr int8_t kPlaces[kBixStarColours][kBixStarPiecesMax][2] = {
    {{14, 12}, {14, 9}, {17, 10}, {19, 12}, {19, 9}},
    {{9, 22}, {9, 20}, {10, 21}, {12, 22}, {12, 20}},
    {{9, 15}, {9, 12}, {13, 13}, {16, 14}, {17, 9}},
    {{5, 7}, {5, 4}, {7, 5}, {10, 7}, {9, 4}},
    {{14, 14}, {14, 10}, {17, 11}, {19, 13}, {18, 9}},
    {{12, 12}, {12, 10}, {13, 11}, {15, 12}, {15, 10}},
    {{12, 11}, {11, 10}, {13, 9}, {14, 11}, {14, 8}},
};
// clang-format on
constexpr float kTwinkle[6] = {0.0f, 0.0f, 0.25f, 0.5f, 0.5f, 0.25f};

bixStarPieceModule sp{};

K5WVector V(float x, float y, float z) { return K5WVector{x, y, z, 1.0f}; }

bool DialogClosed() { return hobiGetDialogStat() == HOBI_DIALOG_NONE; }

// Uses piece 0 when nothing has been picked, so the index stays inside the array.
bixStarPieceOne& Picked() { return sp.piece[sp.picked >= 0 && sp.picked < kBixStarPiecesMax ? sp.picked : 0]; }

// Floats the pieces; the highest index in reach, or -1.
int32_t Float() {
  int32_t reach = -1;
  const uint32_t frame = GxoGetFrameCount();
  for (int32_t i = 0; i < sp.count; i++) {
    bixStarPieceOne& p = sp.piece[i];
    // Slots whose sprite could not be created still count in sp.count and have to be passed over.
    if (p.sprite < 0) continue;
    K5WVector at{};
    if (p.state == BIX_STAR_FLOATING) {
      if (frame % 180 == 0) GxoPlaySE(96);
      // Two linked phases keep the pieces out of step. The first advances by 0.05 a frame for
      // piece 0 and 0.09 for piece 4; its sine makes the second advance by between -0.04 and 0.06,
      // so the bobbing slows, briefly reverses and drifts on.
      p.a = GxoWrapAngle(p.a + 0.01f * static_cast<float>(i) + 0.05f);
      p.b = GxoWrapAngle(p.b + 0.05f * std::sin(p.a) + 0.01f);
      Gxo3DGetSpritePos(p.sprite, &at);
      at.w = 1.0f;
      K5WVector ground = at;
      Gxo3DGetObjCollisionY(qujFieldGetObject(QUJ_FIELD_OBJ_GROUND_COLLISION), &ground, &at);
      // Measured from the ground and not from the last height, so the motion cannot build up.
      // Smaller y is higher: the piece hovers between 40 and 140 units above the ground.
      at.y = ground.y - (50.0f * std::sin(p.b) + 90.0f);
      if (kmbixIsInFrontOfPlayer(&at, kSightRange)) reach = i;
    } else {
      // A held piece follows the player's hand and is never reported as in reach.
      qujPlayerGetHoldPos(&at);
      at.w = 1.0f;
    }
    Gxo3DSetSpritePos(p.sprite, &at);
    if (p.shadow >= 0) Gxo3DSetShadowPos(p.shadow, &at);
    // Each step lasts two frames and neighbouring pieces are one step apart. The offsets pick
    // quarters 0, 0, 1, 2, 2, 1 of the texture, a cycle of 12 frames.
    const float u = kTwinkle[(static_cast<uint32_t>(i) + frame / 2) % 6];
    const K5WVector uv{u, 0.0f, u + 0.25f, 1.0f};
    Gxo3DSetSpriteUV(p.sprite, &uv);
  }
  return reach;
}

void StepWaiting(int32_t reach) {
  if (reach < 0) return;
  // Set on each waiting frame with a piece in sight, before circle is looked at.
  qujPlayerSetHoldMotion(1);
  if (!kmbixIsActionPressed((qujPadState.pressed[0] & QUJ_PAD_CIRCLE) ? 1 : 0)) return;
  K5WVector at{};
  Gxo3DGetSpritePos(sp.piece[reach].sprite, &at);
  at.w = 1.0f;
  // Float only tested the longer range, so the distance is checked again here; a press from too
  // far away changes nothing.
  if (!kmbixIsInFrontOfPlayer(&at, kCatchRange)) return;
  kmStatusFlags |= KM_STATUS_EVENT;
  sp.picked = reach;
  // From the next frame Float attaches the piece to the hand.
  sp.piece[reach].state = BIX_STAR_HELD;
  kmbixPlayerSetMotion(17, 0);
  sp.counter = 0;
  K5WVector hold{};
  qujPlayerGetHoldPos(&hold);
  bixPlayEffect(19, &hold);
  sp.state = BIX_STAR_CATCHING;
}

void StepGot() {
  // Waits 30 frames and acts on the next one; the counter was cleared when the previous message
  // closed.
  if (++sp.counter <= 30) return;
  const int32_t item = kItems[sp.colour];
  // Room is tested before adding. With no room the saved count is not lowered, so the piece is
  // there again at the next map entry, though it is still put away for now.
  if (kmwemTestAddPlayerItemOne(item) < 0) {
    kmhobiOpenDialog1("しかし、これ以上持てない");
  } else {
    kmwemAddPlayerItemOne(item);
    // The saved count goes down only together with a successful add, and is kept from going below
    // 0.
    const int32_t left = kmbixGetStarPieceNum(sp.colour) - 1;
    kmbixSetStarPieceNum(sp.colour, left < 0 ? 0 : left);
    char text[160];
    // The number shown is read after the add and so includes the new piece.
    std::snprintf(text, sizeof text, "これで%sの星のかけらは<n>%d個になった", bixGetStarPieceName(item),
                  static_cast<int>(kmwemCountPlayerItem(item)));
    kmhobiOpenDialog1(text);
  }
  sp.state = BIX_STAR_COUNT_MESSAGE;
}

}  // namespace

int32_t bixGetStarMapIndex(int32_t map) {
  for (int32_t c = 0; c < kBixStarColours; c++)
    if (kMaps[c] == map) return c;
  return -1;
}

const char* bixGetStarPieceName(int32_t item) {
  // Item 133 gives colour 2; ids outside the seven get the fallback name.
  const int32_t c = item - kItems[0];
  return c >= 0 && c < kBixStarColours ? kNames[c] : "どどめ色";
}

int32_t bixGetStarPieceItem(int32_t colour) { return colour >= 0 && colour < kBixStarColours ? kItems[colour] : -1; }

void bixGetStarPiecePlace(int32_t colour, int32_t k, int32_t* x, int32_t* z) {
  // Out-of-range arguments are replaced by 0, so both outputs are always written.
  const int32_t c = colour >= 0 && colour < kBixStarColours ? colour : 0;
  const int32_t p = k >= 0 && k < kBixStarPiecesMax ? k : 0;
  *x = kPlaces[c][p][0];
  *z = kPlaces[c][p][1];
}

const bixStarPieceModule* bixGetStarPiece() { return &sp; }

void bixStarPieceStartUp() {}

void bixInitStarPiece() {
  sp = bixStarPieceModule{};
  sp.picked = -1;
  sp.texture = -1;
  // Handles of 0 or more count as valid, so the zeroed slots must be set to -1.
  for (bixStarPieceOne& p : sp.piece) p.sprite = p.shadow = -1;
  sp.colour = bixGetStarMapIndex(kmwemGetPlayerMapID());
  // On a map without a colour, active stays 0 and no sprites are made.
  if (sp.colour >= 0) {
    sp.texture = GxoEntry2DTexture("piecestar", kTextures[sp.colour], kTexType, kTexSection);
    // the saved count is read from a save file: at most the five places
    int32_t count = kmbixGetStarPieceNum(sp.colour);
    sp.count = count < 0 ? 0 : count > kBixStarPiecesMax ? kBixStarPiecesMax : count;
    const uint32_t start = static_cast<uint32_t>(rand());
    for (int32_t i = 0; i < sp.count; i++) {
      bixStarPieceOne& p = sp.piece[i];
      p.sprite = Gxo3DEntrySprite();
      if (p.sprite < 0) continue;  // no sprite left: the piece is skipped
      p.shadow = Gxo3DCreateShadow();
      if (p.shadow >= 0) Gxo3DSetShadowSize(p.shadow, 20.0f);
      Gxo3DSetSpriteBillboard(p.sprite, 1);
      const K5WVector uv{0.0f, 0.0f, 0.25f, 1.0f};
      Gxo3DSetSpriteTexture(p.sprite, sp.texture, &uv);
      const K5WVector scale = V(16.0f, 16.0f, 16.0f);
      Gxo3DSetSpriteScale(p.sprite, &scale);
      Gxo3DSetSpriteLight(p.sprite, 0);
      Gxo3DSetSpriteDisp(p.sprite, 1);
      // Random starting phases from 0 to 2.9 keep the pieces from bobbing together.
      p.a = static_cast<float>(rand() % 30) * 0.1f;
      p.b = static_cast<float>(rand() % 30) * 0.1f;
      // Takes consecutive places from a random start, wrapping at five, so no two pieces share
      // one. With start % 5 equal to 3 and four pieces, the places are 3, 4, 0 and 1.
      const int32_t k =
          static_cast<int32_t>((start % kBixStarPiecesMax + static_cast<uint32_t>(i)) % kBixStarPiecesMax);
      bixGetStarPiecePlace(sp.colour, k, &p.x, &p.z);
      K5WVector at{};
      qujGridToWorld(&at, p.x, p.z);
      at.w = 1.0f;
      Gxo3DSetSpritePos(p.sprite, &at);
      if (p.shadow >= 0) {
        Gxo3DSetShadowPos(p.shadow, &at);
        Gxo3DSetShadowDisp(p.shadow, 1);
      }
      p.state = BIX_STAR_FLOATING;
    }
    sp.active = 1;
    sp.state = BIX_STAR_WAITING;
  }
  GxoPrintf("/*--- bixInitStarPiece ---*/\n");
}

void bixStarPieceProc() {
  if (!sp.active) return;
  // Runs in every state, so the other pieces keep floating during a catch and the held one stays
  // in the hand. The result matters only while waiting.
  const int32_t reach = Float();
  switch (sp.state) {
    case BIX_STAR_WAITING: StepWaiting(reach); break;
    case BIX_STAR_CATCHING: {
      // Lets the catching motion run for 30 frames before the sound and message.
      if (++sp.counter <= 30) break;
      GxoPlaySE(20);
      char text[160];
      std::snprintf(text, sizeof text, "%sの星のかけらを手に入れた", kNames[sp.colour]);
      kmhobiOpenDialog1(text);
      sp.state = BIX_STAR_GOT_MESSAGE;
      break;
    }
    case BIX_STAR_GOT_MESSAGE:
      // The sequence is held here until the player has closed the message.
      if (!DialogClosed()) break;
      {
        const K5WVector offset = V(-72.0f, 0.5f, -16.0f);
        kmbixCameraAtHold(&offset);
      }
      sp.counter = 0;
      sp.state = BIX_STAR_ADDING;
      break;
    case BIX_STAR_ADDING: StepGot(); break;
    case BIX_STAR_COUNT_MESSAGE:
      if (!DialogClosed()) break;
      {
        const K5WVector offset = V(78.0f, 0.5f, -16.0f);
        kmbixCameraAtHold(&offset);
      }
      kmbixPlayerSetMotion(18, 0);
      sp.counter = 0;
      // Matches the sprite scale set at creation, so the shrinking starts without a jump.
      sp.scale = 16.0f;
      GxoPlaySE(8);
      sp.state = BIX_STAR_PUTTING_AWAY;
      break;
    case BIX_STAR_PUTTING_AWAY: {
      // Full size for four frames, then 1.6 smaller on each frame, reaching 0 after about ten
      // steps; the test stops it from going negative.
      if (++sp.counter >= 5) {
        sp.scale = sp.scale > 1.6f ? sp.scale - 1.6f : 0.0f;
        const K5WVector scale = V(sp.scale, sp.scale, sp.scale);
        Gxo3DSetSpriteScale(Picked().sprite, &scale);
      }
      // The end of the motion, not the scale, finishes this step.
      if (!qujPlayerIsMotionPlaying()) sp.state = BIX_STAR_DONE;
      break;
    }
    case BIX_STAR_DONE: {
      bixStarPieceOne& p = Picked();
      // The piece is only hidden and stays in the held state, so it cannot be caught again during
      // this visit. Its sprite is released at map exit.
      Gxo3DSetSpriteDisp(p.sprite, 0);
      if (p.shadow >= 0) Gxo3DSetShadowDisp(p.shadow, 0);
      kmbixPlayerSetMotion(1, 1);
      // Gives back the control taken in StepWaiting; the camera type is restored after the two
      // close views.
      kmStatusFlags &= ~KM_STATUS_EVENT;
      qujCameraRestoreType();
      qujCameraUpdate();
      sp.state = BIX_STAR_WAITING;
      break;
    }
    default: break;
  }
}

void bixExitStarPiece() {
  // Goes over all five slots and not just sp.count; unused ones hold -1 and are skipped. Setting
  // the handles back to -1 makes a second call harmless.
  for (bixStarPieceOne& p : sp.piece) {
    if (p.sprite >= 0) Gxo3DResetSprite(p.sprite);
    if (p.shadow >= 0) Gxo3DResetShadow(p.shadow);
    p.sprite = p.shadow = -1;
  }
  sp.active = 0;
  GxoPrintf("/*--- bixExitStarPiece ---*/\n");
}
