// Ghosts of maps 48 and 49: waiting unseen, rising, the scare close-up, and the two endings (the
// player scared, or the angel's fight).
#include "game/events/bixObake.h"

#include <cmath>
#include <cstdlib>

#include "game/events/bixEffect.h"
#include "game/events/bixGuardAngel.h"
#include "game/events/bixUtil.h"
#include "game/field/qujCamera.h"
#include "game/field/qujIni.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujPlayer.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoSfx.h"
#include "gxo/gxo3d/Gxo3DMath.h"

namespace {

// Steps each ghost through its own state machine, with bixObakeProc reading the player's cell once
// per frame and passing it to Step. A waiting ghost rises when the player comes near, grows, and
// is shown in a close-up; the protection draw made at the rise then decides between circling the
// player and being fought. Both endings shrink the ghost away, give it a new cell through
// bixPlaceObake and return it to waiting. On other maps bixInitObake switches the ghosts off, and
// Step does nothing for them.
constexpr int32_t kTexType = 2;
constexpr int32_t kCharaSection = 6;
constexpr int32_t kTriggerDistance = 3;  // a ghost rises below this many cells
constexpr int32_t kMoveDistance = 11;    // an idle ghost this far away moves
constexpr float kMoveFrames = 300.0f;
constexpr int32_t kEffectRise = 18;
constexpr int32_t kEffectVanish = 29;

// The default count, which the ini entry registered at start-up can replace; read it through
// Count, which keeps it within the ghosts array.
int32_t obake = 3;
bixObake ghosts[kBixObakeMax];
int32_t protectedDraw;  // the angel's protection draw of the current encounter

K5WVector V(float x, float y, float z) { return K5WVector{x, y, z, 1.0f}; }

int32_t Count() { return obake < 0 ? 0 : obake > kBixObakeMax ? kBixObakeMax : obake; }

bool IsGhostMap(int32_t map) { return map == 48 || map == 49; }

// Distance in steps along x and z: cells (5, 5) and (6, 7) are 1 + 2 = 3 apart, just too far for a
// ghost to rise.
int32_t Manhattan(int32_t ax, int32_t az, int32_t bx, int32_t bz) { return std::abs(ax - bx) + std::abs(az - bz); }

void PlayerCell(int32_t* x, int32_t* z) {
  int32_t cell[2];
  qujPlayerGetGridPos(cell);
  *x = cell[0];
  *z = cell[1];
}

void SetScale(qujCharaID slot, float s) {
  const K5WVector scale = V(s, s, s);
  qujCharaSetScaleNow(slot, &scale);
}

float Scale(qujCharaID slot) {
  K5WVector s{};
  qujCharaGetScale(slot, &s);
  return s.x;
}

void FacePlayer(const bixObake& g) {
  K5WVector body{};
  qujPlayerGetPos(&body);
  qujCharaFacePoint(g.slot, &body);
}

void Rise(bixObake& g) {
  kmbixGetCellGroundPos(&g.pos, g.x, g.z);
  qujCharaSetPosNow(g.slot, &g.pos);
  FacePlayer(g);
  SetScale(g.slot, 0.1f);
  bixPlayEffect(kEffectRise, &g.pos);
  GxoPlaySE(37);
  // Drawn now but read only when the close-up ends; the value must last through the rise, grow and
  // scare states.
  protectedDraw = kmbixGuardAngelTryProtect(g.slot);
  g.state = BIX_OBAKE_RISE;
  g.timer = 0.0f;
  GxoPlaySE(38);
}

// The placed camera of the scare close-up; the ghost's number picks one of three.
void ScareCamera(int32_t i, const bixObake& g) {
  const float t = g.timer;
  K5WVector at{}, player{};
  qujCharaGetPos(g.slot, &at);
  K5WVector eye{}, look = V(at.x, at.y - 48.0f, at.z);
  // The eye is an offset from the player that drifts as the timer runs from 0 to 4. Case 0 moves
  // from (20, 50) to (28, 46) in x and z, case 1 mirrors it on the other side, and the third looks
  // at the point midway between ghost and player.
  switch (i % 3) {
    case 0: eye = V(20.0f + 2.0f * t, -10.0f, 50.0f - t); break;
    case 1: eye = V(-20.0f - 2.0f * t, -10.0f, 50.0f - t); break;
    default:
      qujPlayerGetPos(&player);
      eye = V(105.0f + t, -10.0f, 4.0f * t - 72.0f);
      look = V((at.x + player.x) * 0.5f, at.y - 48.0f, (at.z + player.z) * 0.5f);
      break;
  }
  kmbixCameraFromPlayer(&eye, &look);
}

// The ghost circles the scared player: its offset turned about the vertical axis by the timer.
void Circle(bixObake& g) {
  K5WMatrix turn;
  K5WMatrix__RotateY(&turn, K5WMatrix__GetIdentity(), GxoWrapAngle(g.timer));
  K5WVector offset{}, body{}, at{};
  // Turns the stored offset by the full angle each time instead of turning the last position
  // further, so no error builds up and the ghost follows the player's position.
  K5WMatrix__TransformVector(&offset, &turn, &g.pos);
  qujPlayerGetPos(&body);
  at = V(body.x + offset.x, body.y + offset.y, body.z + offset.z);
  qujCharaSetPosNow(g.slot, &at);
}

void Step(int32_t i, bixObake& g, int32_t px, int32_t pz) {
  switch (g.state) {
    case BIX_OBAKE_WAIT:
      if (kmbixIsFree() && Manhattan(g.x, g.z, px, pz) < kTriggerDistance) {
        Rise(g);
        return;
      }
      g.timer += 1.0f;
      // The timer keeps counting while the player is closer than 11 cells, so an overdue ghost
      // moves as soon as the distance allows. Placing it resets the timer.
      if (g.timer > kMoveFrames && Manhattan(g.x, g.z, px, pz) >= kMoveDistance) bixPlaceObake(i);
      return;
    case BIX_OBAKE_RISE:
      qujPlayerTurnToPoint(&g.pos);
      g.timer += 0.1f;
      // At 0.1 a frame this takes about 20 frames.
      if (g.timer > 2.0f) {
        kmbixPlayerSetMotion(7, 1);
        qujCharaPlayMotion(g.slot, 2, 0);
        qujCharaSetVisible(g.slot, 1);
        SetScale(g.slot, 0.1f);
        g.state = BIX_OBAKE_GROW;
        g.timer = 0.0f;
        GxoPlaySE(39);
      }
      return;
    case BIX_OBAKE_GROW: {
      // The timer doubles as the scale here, growing by 0.2 a frame and held at 2.0 until the
      // motion has finished as well.
      g.timer = std::fmin(g.timer + 0.2f, 2.0f);
      SetScale(g.slot, g.timer);
      if (!qujCharaIsMotionPlaying(g.slot) && g.timer >= 2.0f) {
        qujCharaPlayMotion(g.slot, 1, 1);
        K5WVector at{}, body{};
        qujCharaGetPos(g.slot, &at);
        qujPlayerGetPos(&body);
        // From here g.pos holds the ghost's offset from the player, not a place in the world;
        // Circle adds it to the player's position.
        K5WVector__Sub(&g.pos, &at, &body);
        g.pos.w = 0.0f;
        qujCameraSaveType();
        qujCameraSetType(4);
        // the close-up lasts its 40 frames from here
        g.state = BIX_OBAKE_SCARE;
        g.timer = 0.0f;
        GxoPlaySE(40);
      }
      return;
    }
    case BIX_OBAKE_SCARE:
      FacePlayer(g);
      ScareCamera(i, g);
      g.timer += 0.1f;
      if (g.timer > 4.0f) {
        // A draw of zero means no protection, so the player is scared; any other value starts the
        // angel's fight.
        if (!protectedDraw) {
          kmbixGuardAngelObakeScare();
          GxoPlaySE(40);
          g.state = BIX_OBAKE_CIRCLE;
        } else {
          g.state = BIX_OBAKE_FOUGHT;
          kmbixGuardAngelFightObake(g.slot);
        }
        g.timer = 0.0f;
        qujCharaPlayMotion(g.slot, 0, 1);
      }
      return;
    case BIX_OBAKE_CIRCLE:
      FacePlayer(g);
      g.timer += 0.1f;
      Circle(g);
      // The timer is the angle in radians, so 6.2 is just short of a full circle, after about 62
      // frames.
      if (g.timer > 6.2f) {
        qujCharaPlayMotion(g.slot, 1, 1);
        g.state = BIX_OBAKE_VANISH;
      }
      return;
    case BIX_OBAKE_VANISH: {
      const float s = std::fmax(Scale(g.slot) - 0.1f, 0.0f);
      SetScale(g.slot, s);
      if (s <= 0.0f) {
        K5WVector at{};
        // The place is asked of the character because g.pos has held the circling offset since the
        // close-up.
        qujCharaGetPos(g.slot, &at);
        bixPlayEffect(kEffectVanish, &at);
        GxoPlaySE(41);
        qujCharaSetVisible(g.slot, 0);
        bixPlaceObake(i);
        g.state = BIX_OBAKE_BACK;
      }
      return;
    }
    case BIX_OBAKE_FOUGHT: {
      g.timer += 0.1f;
      const float s = Scale(g.slot);
      if (s > 1.0f) {
        SetScale(g.slot, std::fmax(s - 0.1f, 1.0f));
        // True on the one frame where the scale reaches 1.0; after that the outer test fails, so
        // the motion starts once.
        if (s - 0.1f <= 1.0f) qujCharaPlayMotion(g.slot, 1, 1);
      }
      if (g.timer > 3.0f) g.state = BIX_OBAKE_DEFEATED;
      return;
    }
    case BIX_OBAKE_DEFEATED: {
      K5WVector rot{};
      qujCharaGetRot(g.slot, &rot);
      rot.y = GxoWrapAngle(rot.y - 0.3f);
      qujCharaSetRotNow(g.slot, &rot);
      // Only x shrinks steadily, and Scale reads x back, so the random flicker of 0 to 0.198 on y
      // and z never feeds into the next frame. From 1.0 this takes about 50 frames.
      const float sx = std::fmax(Scale(g.slot) - 0.02f, 0.0f);
      const float flicker = static_cast<float>(rand() % 100) / 500.0f;
      const K5WVector scale = V(sx, sx + flicker, sx + flicker);
      qujCharaSetScaleNow(g.slot, &scale);
      if (sx <= 0.0f) {
        qujCharaSetVisible(g.slot, 0);
        bixPlaceObake(i);
        g.state = BIX_OBAKE_GONE;
      }
      return;
    }
    case BIX_OBAKE_GONE:
      bixPlayEffect(kEffectVanish, &g.pos);
      GxoPlaySE(42);
      g.state = BIX_OBAKE_BACK;
      return;
    case BIX_OBAKE_BACK: g.state = BIX_OBAKE_WAIT; return;
    default: return;
  }
}

}  // namespace

// Draws cells until one is at least 3 steps from the player and from each other counted ghost, so
// a newly placed ghost can't rise at once. The loop has no limit on its tries. It changes the cell
// and timer but leaves the state to the caller.
void bixPlaceObake(int32_t i) {
  int32_t px = 0, pz = 0;
  PlayerCell(&px, &pz);
  bixObake& g = ghosts[i];
  for (;;) {
    // Gives 3 to 21 on each axis.
    const int32_t x = rand() % 19 + 3;
    const int32_t z = rand() % 19 + 3;
    bool ok = Manhattan(x, z, px, pz) >= kTriggerDistance;
    for (int32_t j = 0; ok && j < Count(); j++)
      if (j != i && Manhattan(x, z, ghosts[j].x, ghosts[j].z) < kTriggerDistance) ok = false;
    if (!ok) continue;
    g.x = x;
    g.z = z;
    break;
  }
  g.timer = 0.0f;
  GxoPrintfNotice("※オバケ[%d] X=%d Y=%d\n", i, g.x, g.z);
}

void bixStartUpObake() { qujIniRegist("obake", QUJ_INI_INT, &obake, nullptr); }

void bixInitObake() {
  GxoPrintf("/*--- bixInitObake ---*/\n");
  if (!IsGhostMap(kmwemGetPlayerMapID())) {
    // Covers the whole array, not just the counted ghosts, so none stays active from an earlier
    // map.
    for (bixObake& g : ghosts) g.state = BIX_OBAKE_OFF;
    return;
  }
  for (int32_t i = 0; i < Count(); i++) {
    bixObake& g = ghosts[i];
    g.state = BIX_OBAKE_OFF;
    g.slot = qujCharaRegist(qujGetModelInfo(kBixObakeModel), kTexType, kCharaSection);
    qujCharaPlayMotion(g.slot, 2, 0);
    qujCharaSetVisible(g.slot, 0);
    // A ghost still at (0, 0) blocks no cell for the others, since the nearest possible draw, (3,
    // 3), is 6 steps away.
    g.x = g.z = 0;
    bixPlaceObake(i);
    g.state = BIX_OBAKE_WAIT;
  }
}

void bixObakeProc() {
  int32_t px = 0, pz = 0;
  PlayerCell(&px, &pz);
  for (int32_t i = 0; i < Count(); i++) Step(i, ghosts[i], px, pz);
}

void bixExitObake() {}

// Checked against the array size rather than the count, so a ghost beyond the count can still be
// read; other numbers give null.
const bixObake* bixGetObake(int32_t i) { return i >= 0 && i < kBixObakeMax ? &ghosts[i] : nullptr; }

int32_t bixGetObakeCount() { return Count(); }
