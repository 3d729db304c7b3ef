// The maze cave: the guide, the three forks, the paths and the way out.
#include "game/events/bixMayoi.h"

#include <cstdlib>

#include "game/events/bixGuardAngel.h"
#include "game/events/bixUtil.h"
#include "game/field/qujCamera.h"
#include "game/field/qujField.h"
#include "game/field/qujMap.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobiChoiceWin.h"
#include "game/hobi/hobiMsgWin.h"
#include "game/state/bixSaveData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoSfx.h"
#include "gxo/kmMain.h"

namespace {

// Runs the maze as one state machine held in mz, set up by bixInitMayoi for the player's map and
// stepped by bixMayoiProc. At the entrance GuideStep handles the talk, then sends the player
// inside or straight to the good exit. Inside, PrepareFork sets up a fork and ForkStep plays it
// through to the closing wipe, which calls PrepareFork again; after the third fork that call
// compares the choices with the answer and saves the outcome, and Leave changes the map. The init
// clears mz except for the answer, so the answer and the saved day state are what link one map to
// the next.
constexpr int32_t kType = 2, kSection = 6;
// The guide and the fork characters start at the same model row; the forks go on from it, using
// rows 272 to 275.
constexpr int32_t kGuideRow = 272, kForkRow = 272, kMarkerRow = 1466;

K5WVector V(float x, float y, float z) { return K5WVector{x, y, z, 1.0f}; }

const K5WVector kStart = V(227.0f, 0.0f, 247.0f);
const K5WVector kForkPoint = V(481.3f, 0.0f, 483.2f);
const K5WVector kForkChara = V(525.0f, 0.0f, 518.0f);
// Each path has three points, matching the pathLength set in the choice step; a path of another
// length needs that number changed too.
const K5WVector kRightPath[3] = {V(578.0f, 0.0f, 440.8f), V(729.0f, 0.0f, 425.8f), V(870.6f, 0.0f, 428.8f)};
const K5WVector kLeftPath[3] = {V(444.0f, 0.0f, 585.3f), V(433.0f, 0.0f, 787.4f), V(433.0f, 0.0f, 852.0f)};
const K5WVector kMarkerPos[2] = {V(433.0f, 0.0f, 885.0f), V(900.6f, 0.0f, 428.8f)};
const K5WVector kMarkerRot[2] = {V(0.0f, 0.0f, 0.0f), V(0.0f, 1.57f, 0.0f)};

constexpr const char* kForkText[kBixMayoiForks] = {"左か右かどちらでも、ピンときたほうにすすんでくれ。",
                                                   "とるべき道は二つに一つ。左か右か、さあどっちに行く？",
                                                   "これが最後の分かれ道だよ。右か左か選んでくれ。"};
// Camera offsets from the player, one row per fork, read with forkShown - 1.
constexpr float kForkCamera[kBixMayoiForks][3] = {{0, -144, 125}, {0, -16, 144}, {45, -80, -45}};

bixMayoiModule mz{};

// Subtracts because up is negative y in this world.
K5WVector Raised(const K5WVector& p, float by) { return V(p.x, p.y - by, p.z); }

void CameraFromPlayer(float x, float y, float z, const K5WVector& look) {
  const K5WVector offset = V(x, y, z);
  kmbixCameraFromPlayer(&offset, &look);
}

K5WVector PlayerRaised(float by) {
  K5WVector p{};
  qujPlayerGetPos(&p);
  return Raised(p, by);
}

// The camera keeps its eye and looks at the point.
void LookAt(const K5WVector& look) {
  K5WVector eye{};
  qujCameraGetPos(&eye);
  qujCameraSetPosTarget(&eye, &look);
}

// Opens the choice once the message has been shown whole; true when it opened.
bool AskWhenShown(const char* choices) {
  if (!kmhobiGetMsgEnd()) return false;
  kmhobiOpenChoiceWin(choices);
  return true;
}

// On circle the row chosen, with the choice and message windows closed; -1 before.
int32_t Chosen() {
  if (!(qujPadState.pressed[0] & QUJ_PAD_CIRCLE)) return -1;
  const int32_t row = kmhobiGetChoiceCursor();
  kmhobiCloseChoiceWin();
  kmhobiCloseMsgWin();
  return row;
}

// Valid only while forkShown is a real fork number; it serves directly as the index, so fork 1
// uses fork[1].
qujCharaID ForkChara() { return mz.fork[mz.forkShown]; }

// Moves on to the next fork, or ends the round after the third. It works from the current scene,
// so it must be called exactly once per finished fork.
void PrepareFork() {
  qujPlayerSetTurnSpeed(12.0f);
  mz.forkShown = mz.scene - BIX_MAYOI_ENTERING + 1;  // entering -> fork 1, fork 1 -> fork 2 ...
  // Coming from fork 3 (scene 4) gives 4 - 1 + 1 = 4, which is past the last fork, so the round is
  // decided here.
  if (mz.forkShown > kBixMayoiForks) {
    // All three bits must match: right, left, right gives 1 + 4 = 5 and wins only if the answer is
    // 5.
    const bool lucky = mz.choices == mz.answer;
    mz.scene = lucky ? BIX_MAYOI_LEAVE_GOOD : BIX_MAYOI_LEAVE_BAD;
    if (lucky) {
      kmbixSetMayoiClear(kmbixGetMayoiClear() + 1);
      kmwemIncCaveCount();
    }
    // The scene can be saved as the day state because the leave scenes and the day outcomes share
    // their values, 5 for good and 6 for bad. Renumbering either enum would break this.
    kmbixSetMayoiState(mz.scene);
    return;
  }
  // The reverse of the sum above: fork 1 becomes scene 2, BIX_MAYOI_FORK1.
  mz.scene = BIX_MAYOI_ENTERING + mz.forkShown;
  // Each fork is played on the same ground, so the player goes back to the start and the
  // characters and markers are placed afresh.
  qujPlayerSetPosNow(&kStart);
  qujPlayerSetRotY(0.5f);
  CameraFromPlayer(0, -32, 125, PlayerRaised(25));
  // Hides the whole set first so that only this fork's character is seen.
  for (qujCharaID c : mz.fork)
    if (c >= 0) qujCharaSetVisible(c, 0);
  const qujCharaID c = ForkChara();
  if (c >= 0) {
    qujCharaSetPos(c, &kForkChara);
    qujCharaFacePoint(c, &kStart);
    qujCharaSetVisible(c, 1);
    kmbixCharaSetMotion(c, 0, 1);
  }
  for (int32_t i = 0; i < 2; i++)
    if (mz.marker[i] >= 0) {
      qujObjectSetPos(mz.marker[i], &kMarkerPos[i]);
      qujObjectSetRot(mz.marker[i], &kMarkerRot[i]);
    }
  mz.step = BIX_MAYOI_FORK_CAMERA;
}

const K5WVector* Path() { return mz.pathLeft ? kLeftPath : kRightPath; }

// One frame of walking the chosen path; true at its end.
bool WalkPath() {
  // The eye stays where the choice step put it and only the view follows the player, on each frame
  // of the walk.
  LookAt(PlayerRaised(40));
  if (mz.pathIndex >= mz.pathLength) return true;
  K5WVector p{};
  qujPlayerGetPos(&p);
  const K5WVector& target = Path()[mz.pathIndex];
  // A point counts as reached within 4 units on the ground plane, so the player needn't hit it
  // exactly before turning to the next.
  if (kmbixIsNearXZ(&p, &target, 4.0f)) {
    mz.pathIndex++;
    if (mz.pathIndex >= mz.pathLength) {
      qujPlayerStop();
      kmbixPlayerSetMotion(1, 1);
      return true;
    }
    qujPlayerSetMoveSpeed(2.4f);
    qujPlayerSetTurnSpeed(1.0f);
    // Only the later points are started here; the choice step has already sent the player to point
    // 0.
    qujPlayerMoveTo(&Path()[mz.pathIndex]);
  }
  return false;
}

// One frame of the current fork. Each case does its work and sets the next step, so the steps run
// in enum order and the wipe step hands over to PrepareFork.
void ForkStep() {
  const qujCharaID c = ForkChara();
  switch (mz.step) {
    case BIX_MAYOI_FORK_CAMERA: {
      const float* o = kForkCamera[mz.forkShown - 1];
      CameraFromPlayer(o[0], o[1], o[2], PlayerRaised(40));
      qujPlayerFacePoint(&kForkPoint);
      mz.step = BIX_MAYOI_FORK_OPEN;
      mz.counter = 0;
      break;
    }
    case BIX_MAYOI_FORK_OPEN:
      mz.counter++;
      // The opening wipe starts on the tenth frame, unless a fade is already running, and the walk
      // begins on the 42nd, leaving time for the picture to open.
      if (mz.counter == 10 && !(kmStatusFlags & KM_STATUS_FADE)) kmbixStartWipe(0);
      if (mz.counter > 41) {
        kmbixPlayerSetMotion(0, 1);
        qujPlayerSetMoveSpeed(1.92f);
        qujPlayerSetTurnSpeed(12.0f);
        qujPlayerMoveTo(&kForkPoint);
        mz.step = BIX_MAYOI_FORK_WALK_IN;
      }
      break;
    case BIX_MAYOI_FORK_WALK_IN: {
      LookAt(PlayerRaised(40));
      K5WVector p{};
      qujPlayerGetPos(&p);
      if (c >= 0) qujCharaTurnToPoint(c, &p);
      // The character keeps turning towards the player until the walk ends; only then do the
      // camera move in and the text open.
      if (qujPlayerIsMoving()) break;
      kmbixPlayerSetMotion(1, 1);
      K5WVector at{};
      if (c >= 0) qujCharaGetPos(c, &at);
      CameraFromPlayer(0, -60, 0, Raised(at, 50));
      // The player's parts are hidden during the question and shown again once a choice is made.
      qujPlayerSetPartsVisible(0);
      kmhobiOpenMsgWin(kForkText[mz.forkShown - 1]);
      if (c >= 0) kmbixCharaSetMotion(c, 1, 1);
      mz.step = BIX_MAYOI_FORK_TEXT;
      break;
    }
    case BIX_MAYOI_FORK_TEXT:
      if (AskWhenShown("　右へ→<n>←左へ　")) mz.step = BIX_MAYOI_FORK_CHOICE;
      break;
    case BIX_MAYOI_FORK_CHOICE: {
      const int32_t row = Chosen();
      if (row < 0) break;
      // Row 0 is the right-hand path because it is listed first in the choice string; the two must
      // stay in step.
      const bool right = row == 0;
      qujPlayerSetPartsVisible(1);
      if (c >= 0) kmbixCharaSetMotion(c, 2, 0);
      // Fork 1, 2 and 3 give bits 1, 2 and 4. Only a right turn sets its bit, so a left turn
      // relies on choices having been cleared before the first fork.
      const int32_t bit = 1 << (mz.forkShown - 1);
      mz.pathLeft = right ? 0 : 1;
      CameraFromPlayer(right ? 90.0f : -90.0f, -200, 164, PlayerRaised(25));
      if (right) mz.choices |= bit;
      // the close camera shows only when this fork's choice is the lucky one
      if (((mz.answer & bit) != 0) == right)
        CameraFromPlayer(right ? 80.0f : -80.0f, -64, right ? 20.0f : 60.0f, PlayerRaised(40));
      mz.pathLength = 3;
      mz.pathIndex = 0;
      kmbixPlayerSetMotion(0, 1);
      qujPlayerSetTurnSpeed(5.0f);
      qujPlayerMoveTo(&Path()[0]);
      mz.step = BIX_MAYOI_FORK_PATH;
      break;
    }
    case BIX_MAYOI_FORK_PATH:
      if (WalkPath()) {
        kmbixStartWipe(1);
        kmbixPlayerSetMotion(26, 0);
        mz.step = BIX_MAYOI_FORK_WIPE;
      }
      break;
    case BIX_MAYOI_FORK_WIPE:
      // Waits until the closing wipe is over, so the jump back to the start isn't seen.
      if (kmStatusFlags & KM_STATUS_FADE) break;
      GxoPlaySE(22);
      kmbixPlayerSetMotion(1, 1);
      PrepareFork();
      break;
    default: break;
  }
}

// Going back to idle in the same call keeps the map change from being requested again on the next
// frame.
void Leave(int32_t x, int32_t z) {
  qujChangeField(KM_MODE_FIELD, kBixMayoiExitMap, x, z, -1, -1, -1, -1, 0.0f, 0);
  qujCameraRestoreType();
  mz.scene = BIX_MAYOI_IDLE;
}

// One frame of the entrance talk: waiting, greeting, question and wipe. Answering no leads back to
// waiting.
void GuideStep() {
  K5WVector guide{};
  if (mz.guide >= 0) qujCharaGetPos(mz.guide, &guide);
  switch (mz.scene) {
    case BIX_MAYOI_GUIDE_WAITING: {
      if (!kmbixIsActionPressed((qujPadState.pressed[0] & QUJ_PAD_CIRCLE) ? 1 : 0) || mz.guide < 0) break;
      K5WVector p{}, rot{};
      qujPlayerGetPos(&p);
      qujPlayerGetRot(&rot);
      // The player must face the guide and be within 40 units for the press to count.
      if (!kmbixIsInFrontOf(&p, &rot, &guide, 40.0f)) break;
      // Marks an event as running during the talk; the refusal branch clears it again.
      kmStatusFlags |= KM_STATUS_EVENT;
      kmbixPlayerSetMotion(1, 1);
      qujPlayerTurnToPoint(&guide);
      CameraFromPlayer(-80, -100, 80, Raised(guide, 40));
      qujCharaTurnToPoint(mz.guide, &p);
      const int32_t day = kmbixGetMayoiState();
      kmhobiOpenMsgWin(day == BIX_MAYOI_GOOD ? "おめでとう。今日は運が良かったね。洞窟の出口までご案内するよ。"
                       : day == BIX_MAYOI_BAD ? "さっきは運が悪かったみたいだね。もういちど入るかい？"
                                              : "ここは、まよいの洞窟だよ。運試しに入ってみるかい？");
      // Drawn only on a fresh day, so a retry after a bad outcome keeps the same lucky route.
      // Asking again on a day that is still fresh draws a new one.
      if (day == BIX_MAYOI_FRESH) mz.answer = rand() % 8;
      kmbixCharaSetMotion(mz.guide, 1, 1);
      mz.scene = BIX_MAYOI_GUIDE_TALKING;
      break;
    }
    case BIX_MAYOI_GUIDE_TALKING:
      qujPlayerTurnToPoint(&guide);
      if (AskWhenShown("はい<n>いいえ")) mz.scene = BIX_MAYOI_GUIDE_QUESTION;
      break;
    case BIX_MAYOI_GUIDE_QUESTION: {
      const int32_t row = Chosen();
      if (row < 0) break;
      const bool yes = row == 0;
      if (!yes) {
        kmbixCharaSetMotion(mz.guide, 0, 1);
        kmStatusFlags &= ~KM_STATUS_EVENT;
        qujCameraRestoreType();
        mz.scene = BIX_MAYOI_GUIDE_WAITING;
        break;
      }
      kmbixReturnGuardAngel();
      kmbixCharaSetMotion(mz.guide, 2, 0);
      kmbixStartWipe(1);
      mz.choices = 0;
      mz.scene = BIX_MAYOI_GUIDE_WIPE;
      break;
    }
    case BIX_MAYOI_GUIDE_WIPE:
      if (kmStatusFlags & KM_STATUS_FADE) break;
      // After a good outcome the maze is skipped: the next frame's Leave goes to the good exit.
      if (kmbixGetMayoiState() == BIX_MAYOI_GOOD) {
        mz.scene = BIX_MAYOI_LEAVE_GOOD;
        break;
      }
      qujChangeField(KM_MODE_FIELD, kBixMayoiInsideMap, 0, 0, -1, -1, -1, -1, 0.0f, 0);
      // The old outcome is wiped on entry; the day stays fresh until PrepareFork saves the new
      // result.
      kmbixSetMayoiState(BIX_MAYOI_FRESH);
      mz.scene = BIX_MAYOI_IDLE;
      break;
    default: break;
  }
}

}  // namespace

const bixMayoiModule* bixGetMayoi() { return &mz; }
// The mask keeps the value within the eight routes, so 9 becomes 1. A talk with the guide on a
// fresh day overwrites it.
void bixSetMayoiAnswer(int32_t answer) { mz.answer = answer & 7; }

void bixMayoiStartUp() {}

void bixInitMayoi() {
  GxoPrintf("/*--- bixInitMayoi ---*/\n");
  const int32_t answer = mz.answer;  // the day's answer lives on across the maps
  mz = bixMayoiModule{};
  mz.answer = answer;
  mz.guide = -1;
  // Slot 0 may be a real character, so unused slots must be -1, which the checks for >= 0 rely on.
  for (qujCharaID& c : mz.fork) c = -1;
  mz.marker[0] = mz.marker[1] = -1;
  const int32_t map = kmwemGetPlayerMapID();
  if (map == kBixMayoiInsideMap) {
    mz.scene = BIX_MAYOI_ENTERING;
    for (int32_t i = 0; i < 4; i++) {
      mz.fork[i] = qujCharaRegist(qujGetModelInfo(kForkRow + i), kType, kSection);
      if (mz.fork[i] >= 0) qujCharaSetVisible(mz.fork[i], 0);
    }
    for (int32_t& m : mz.marker) m = qujObjectCreate(qujGetModelInfo(kMarkerRow), kType, kSection);
  } else if (map == kBixMayoiEntranceMap) {
    const int32_t day = kmbixGetMayoiState();
    // Any saved value other than the two outcomes counts as a fresh day.
    if (day != BIX_MAYOI_GOOD && day != BIX_MAYOI_BAD) kmbixSetMayoiState(BIX_MAYOI_FRESH);
    mz.guide = qujCharaRegist(qujGetModelInfo(kGuideRow), kType, kSection);
    if (mz.guide >= 0) {
      K5WVector at{}, p{};
      qujGridToWorld(&at, 11, 5);
      qujCharaSetPos(mz.guide, &at);
      qujPlayerGetPos(&p);
      qujCharaFacePoint(mz.guide, &p);
    }
    mz.scene = BIX_MAYOI_GUIDE_WAITING;
  } else if (map == kBixMayoiExitMap) {
    mz.scene = BIX_MAYOI_EXIT_MAP;
  }
}

void bixMayoiProc() {
  switch (mz.scene) {
    case BIX_MAYOI_ENTERING:
      kmStatusFlags |= KM_STATUS_EVENT;
      // Cleared before the first fork, since the choice step only ever adds bits.
      mz.choices = 0;
      PrepareFork();
      break;
    case BIX_MAYOI_FORK1:
    case BIX_MAYOI_FORK2:
    case BIX_MAYOI_FORK3: ForkStep(); break;
    case BIX_MAYOI_LEAVE_GOOD: Leave(4, 16); break;
    case BIX_MAYOI_LEAVE_BAD: Leave(21, 15); break;
    case BIX_MAYOI_GUIDE_WAITING:
    case BIX_MAYOI_GUIDE_TALKING:
    case BIX_MAYOI_GUIDE_QUESTION:
    case BIX_MAYOI_GUIDE_WIPE: GuideStep(); break;
    default: break;
  }
}

void bixExitMayoi() { GxoPrintf("/*--- bixExitMayoi ---*/\n"); }
