// The title screen (see qujTitle.h).
#include "game/field/qujTitle.h"

#include <cstdio>
#include <cstring>

#include "game/field/kmFieldImport.h"
#include "game/field/qujCamera.h"
#include "game/field/qujField.h"
#include "game/field/qujIni.h"
#include "game/field/qujLoading.h"
#include "game/field/qujModeChange.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujPad.h"
#include "game/field/qujSave.h"
#include "game/field/qujScreenFx.h"
#include "game/field/qujSeason.h"
#include "game/state/qujCrossword.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoSaveData.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoSystem.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/kmMain.h"
#include "platform/PlatformLog.h"
#include "platform/PlatformSavedata.h"

// Runs the title screen from one shared state, in two phases. The check phase looks for a save to
// choose the first menu item; the main phase then goes through logos, title picture, menu and the
// loading of game and crossword data. Each frame of the main phase runs the step for title.state,
// sets the sprites to match and counts the frame, while Goto changes the state and restarts the
// count. Leaving takes two parts: Leave notes the target and starts a wipe, and ChangeMode
// switches once the fade status is clear.
QujTitleState qujTitleState;

namespace {

QujTitleState& title = qujTitleState;

constexpr const char* kMusic = "disc0:/PSP_GAME/USRDIR/data/title/titlbgm.at3";
constexpr const char* kArchive = "disc0:/PSP_GAME/USRDIR/data/title/title.cts";
// Alpha change per frame, so a whole fade takes about 25 frames.
constexpr float kFadeStep = 0.04f;
constexpr int32_t kHold = 60;
constexpr int32_t kMusicVolume = 10000;

// The crossword dialogs (states QUJ_TITLE_STEP_ASK_CARD_REMOVED to QUJ_TITLE_STEP_ASK_NO_DATA) and the
// autoload notice.
const char* const kCrossDialogs[4] = {
    "”メモリースティック”が抜かれたため<n>クロスワードデータのロードに<n>失敗しました。このまま続けますか？",
    "クロスワードデータのロードに<n>失敗しました。データが壊れています。<n>このままゲームを続けますか？",
    "アクセスエラーが発生したため<n>クロスワードデータのロードに<n>失敗しました。このまま続けますか？",
    "クロスワードデータがありません。<n>このままゲームを続けますか？",
};
constexpr const char* kAutoload = "クロスワードデータの<n>オートロードを行います。";

// Makes a hidden sprite over the whole 480 by 272 screen, placed by its centre. It starts with
// alpha 0 and display off, and SetAlpha brings it into view later.
int32_t FullScreen(int32_t tex) {
  GXO2DSPRITE s{};
  s.x = 240.0f;
  s.y = 136.0f;
  s.prio = -128.0f;
  s.w = 480.0f;
  s.h = 272.0f;
  s.rot = 1.0f;
  s.u1 = 480.0f;
  s.v1 = 272.0f;
  s.r = s.g = s.b = 1.0f;
  s.a = 0.0f;
  s.tex = tex;
  s.center = 1;
  s.disp = 0;
  return Gxo2DEntrySprite(tex, &s);
}

// Cuts item i out of the title texture, from the strip just below the 272-line picture. Item 1
// sits at x 200 and uses u 80 to 160. The rows from 272 hold the plain look; qujTitleMainPhase
// moves v to 288 for the chosen item.
int32_t MenuItem(int32_t tex, int32_t i) {
  GXO2DSPRITE s{};
  s.x = 64.0f + 136.0f * float(i);
  s.y = 232.0f;
  s.prio = -120.0f;
  s.w = 80.0f;
  s.h = 16.0f;
  s.rot = 1.0f;
  s.u0 = 80.0f * float(i);
  s.u1 = s.u0 + 80.0f;
  s.v0 = 272.0f;
  s.v1 = 288.0f;
  s.r = s.g = s.b = 1.0f;
  s.a = 0.0f;
  s.tex = tex;
  s.center = 1;
  s.disp = 0;
  return Gxo2DEntrySprite(tex, &s);
}

// A sprite at alpha 0 is not drawn at all.
void SetAlpha(int32_t sprite, float alpha) {
  // A negative handle stands for a sprite that does not exist.
  if (sprite < 0) return;
  Gxo2DSetSpriteAlpha(sprite, alpha);
  Gxo2DSetSpriteDisp(sprite, alpha > 0.0f ? 1 : 0);
}

// One step of a fade: true when the alpha has reached its end.
bool FadeIn(float& alpha) {
  // Works on the caller's alpha and ends on exactly 1, however the float steps add up.
  alpha += kFadeStep;
  if (alpha < 1.0f) return false;
  alpha = 1.0f;
  return true;
}
bool FadeOut(float& alpha) {
  // Ends on exactly 0, which makes SetAlpha switch the sprite off.
  alpha -= kFadeStep;
  if (alpha > 0.0f) return false;
  alpha = 0.0f;
  return true;
}

// The counter is raised at the end of the same frame, so the new state's first step sees 1, and a
// test for 60 passes on its 60th step.
void Goto(int32_t state) {
  title.state = state;
  title.counter = 0;
}

void Wipe() {
  // Closes to the middle of the screen in 30 frames. The fade status that runs with it holds back
  // ChangeMode.
  float black[4];
  qujGetPresetColor(black, 0);
  qujWipeStart(black, 1, 240.0f, 136.0f, 30.0f);
}

// Leaves the title for the field (on the given map) or another mode.
void Leave(int32_t target, int32_t map) {
  // Any value but -1 asks qujTitleMainPhase for a mode change. That test comes later in this same
  // frame, so the wipe must have raised KM_STATUS_FADE by then, or the mode would change before it
  // is seen.
  title.changeTarget = target;
  if (target == KM_MODE_FIELD) {
    title.nextMap = map;
    qujChangeField(KM_MODE_FIELD, map, -1, -1, -1, -1, -1, -1, -1.0f, 0);
  }
  GxoPrintf("Wipe Start!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n");
  Wipe();
  qujMusicStop();
  // This state has no step of its own, so input is ignored until the change.
  title.state = QUJ_TITLE_STEP_LEAVING;
}

// The state after a crossword load: the first load goes on silently without a file, a retry asks.
int32_t CrossResultState(bool retry) {
  // A successful read is not enough: the data must also have been taken by the crossword,
  // otherwise it counts as broken.
  const int32_t stat = qujSaveGetResultCW();
  if (stat == GXO_UTIL_STAT_SUCCESS)
    return qujGetCrossLoadResult() == QUJ_CROSS_TAKEN ? QUJ_TITLE_STEP_ENTER_FIELD : QUJ_TITLE_STEP_ASK_BROKEN;
  switch (stat) {
    // A missing file is normal on the first load and goes straight to the field. After a retry the
    // player is asked, having just chosen to load again.
    case QUJ_SAVE_ERR_NO_DATA: return retry ? QUJ_TITLE_STEP_ASK_NO_DATA : QUJ_TITLE_STEP_ENTER_FIELD;
    case QUJ_SAVE_ERR_NO_CARD:
    case QUJ_SAVE_ERR_CARD_REMOVED: return QUJ_TITLE_STEP_ASK_CARD_REMOVED;
    case QUJ_SAVE_ERR_BROKEN: return QUJ_TITLE_STEP_ASK_BROKEN;
    default: return QUJ_TITLE_STEP_ASK_ACCESS_ERROR;
  }
}

bool Pressed(uint32_t button) { return (qujPadState.pressed[0] & button) != 0; }

void Menu() {
  // Ignores input while a fade or wipe is running.
  if (kmStatusFlags & KM_STATUS_FADE) return;
  // Adding 2 modulo the three items is one step left without going below zero: 0 becomes 2, and 1
  // becomes 0. Right wins if both are pressed.
  if (Pressed(QUJ_PAD_RIGHT))
    title.cursor = (title.cursor + 1) % QUJ_TITLE_ITEMS;
  else if (Pressed(QUJ_PAD_LEFT))
    title.cursor = (title.cursor + 2) % QUJ_TITLE_ITEMS;
  if (!Pressed(QUJ_PAD_CIRCLE)) return;
  GxoPlaySE(0);
  PlatformTrace("title choice %d\n", int(title.cursor));
  switch (title.cursor) {
    case QUJ_TITLE_ITEM_NEW_GAME: Leave(KM_MODE_FIELD, 5); break;
    // The music is paused before the load begins, and resumes only if the load fails.
    case QUJ_TITLE_ITEM_CONTINUE: Goto(QUJ_TITLE_STEP_PAUSE_MUSIC); break;
    default:
      // Makes the next qujTitleTaskInit skip the logos and the save check and put the cursor back
      // on this item.
      title.launchArgCount = 1;
      Leave(KM_MODE_STAFFROLL, -1);
      break;
  }
}

// Queues a map's archives for the loading screen: the plain archive (with its .gma for the new game's
// map), the "x" archive, the new game's extra archives, then the "y" archive. Archives other than the
// plain one are queued only when the disc has them.
void QueueArchive(const char* path, int32_t section) {
  // A negative size means the file does not exist, so optional archives are passed over quietly.
  if (GxoGetFileSize(path) < 0) return;
  const size_t n = std::strlen(path);
  // The ending decides the loading type; the length test keeps the pointer inside short paths.
  const bool gma = n > 4 && std::strcmp(path + n - 4, ".gma") == 0;
  qujLoadingAdd(gma ? QUJ_LOADING_GMA : QUJ_LOADING_CT, path, GXO_MEM_SECTION, section);
}

void QueueMap(int32_t map) {
  // Map 5 is the one Menu passes to Leave for a new game.
  const bool newGame = map == 5;
  char path[QUJ_PATH_MAX];
  qujMakeMapFileName(map, path, "", ".cts");
  // Queued without a test, because ChangeMode has already found this file.
  qujLoadingAdd(QUJ_LOADING_CT, path, GXO_MEM_SECTION, 6);
  if (newGame) qujMakeMapFileName(map, path, "", ".gma"), QueueArchive(path, 6);
  qujMakeMapFileName(map, path, "x", ".cts");
  QueueArchive(path, 6);
  if (newGame) {
    qujMakeMapFileName(map, path, "x", ".gma");
    QueueArchive(path, 6);
    static const char* const kExtras[4] = {"xm201.cts", "xm201.gma", "xm202.cts", "xm202.gma"};
    char dir[QUJ_PATH_MAX];
    // The extra archives lie in the same season folder but have fixed names, so their paths are
    // put together by hand.
    qujGetMapSeasonDir(map, dir);
    for (int32_t i = 0; i < 4; i++) {
      std::snprintf(path, sizeof path, "%s%s", dir, kExtras[i]);
      QueueArchive(path, i < 2 ? 6 : 10);
    }
  }
  qujMakeMapFileName(map, path, "y", ".cts");
  QueueArchive(path, 12);
}

void ChangeMode() {
  const int32_t target = title.changeTarget;
  // Cleared first, so that one request causes one change even if another title frame follows.
  title.changeTarget = -1;
  if (target != KM_MODE_FIELD) {
    qujChangeMode(target, QUJ_MODE_CHANGE_RESET);
    return;
  }
  char path[QUJ_PATH_MAX];
  qujMakeMapFileName(title.nextMap, path, "", ".cts");
  // A map without a plain archive skips the loading screen and enters the field directly.
  if (GxoGetFileSize(path) >= 0) {
    // The queue is reset before the map's files are added, since a reset afterwards would act on
    // the new entries.
    qujLoadingReset(KM_MODE_FIELD);
    QueueMap(title.nextMap);
    qujChangeMode(KM_MODE_LOADING, QUJ_MODE_CHANGE_RESET);
  } else {
    qujChangeMode(KM_MODE_FIELD, QUJ_MODE_CHANGE_RESET);
  }
  qujCameraSetTypeTarget(QUJ_CAMERA_FOLLOW0, -1);
  qujMusicStop();
}

// A logo fades in, holds and fades out; the state's place in its three tells which.
void LogoStep() {
  // Relies on the nine logo states being numbered from 0 in groups of three. State 4 gives logo 1
  // and part 1, the hold of the second logo.
  const int32_t logo = title.state / 3, part = title.state % 3;
  float& alpha = logo == 0 ? title.alphaA : logo == 1 ? title.alphaB : title.alphaC;
  const bool done = part == 0 ? FadeIn(alpha) : part == 1 ? title.counter >= kHold : FadeOut(alpha);
  if (done) Goto(title.state + 1);
}

void TitleInStep() {
  // The music waits until the picture is fully visible. Without a music file the title goes on
  // silently.
  if (!FadeIn(title.alphaTitle)) return;
  if (title.music) qujMusicStart(title.music, title.musicSize, -1, kMusicVolume);
  Goto(QUJ_TITLE_STEP_MENU);
}

void PauseMusicStep() {
  qujMusicPause(1);
  Goto(QUJ_TITLE_STEP_PAUSE_WAIT);
}

void PauseWaitStep() {
  // Gives the stopped stream a few frames before the save load starts.
  if (title.counter >= 6) Goto(QUJ_TITLE_STEP_LOAD_GAME);
}

void LoadGameStep() {
  qujLoadGame();
  Goto(QUJ_TITLE_STEP_LOAD_GAME_WAIT);
}

void LoadGameWaitStep() {
  // The load counts as good only when no system dialog is left running and the result is success.
  // Anything else resumes the music and returns to the menu; after success the music stays paused
  // until Leave stops it.
  if (qujIsGameLoading()) return;
  if (GxoGetUtilType() == GXO_UTIL_NONE && qujSaveGetResult() == GXO_UTIL_STAT_SUCCESS) {
    Goto(QUJ_TITLE_STEP_LOADED);
  } else {
    PlatformTrace("title load failed %d\n", int(qujSaveGetResult()));
    qujMusicPause(0);
    Goto(QUJ_TITLE_STEP_MENU);
  }
}

void CrossDelayStep() {
  if (title.counter >= 30) Goto(QUJ_TITLE_STEP_CROSS_LOAD);
}

// The first load and the retry; each is followed by its own waiting state.
void CrossLoadStep() {
  // The same call serves both loads. The waiting state chosen next remembers which one it was, and
  // CrossLoadWaitStep uses that to decide how to treat a missing file.
  qujLoadCrossData();
  Goto(title.state == QUJ_TITLE_STEP_CROSS_LOAD ? QUJ_TITLE_STEP_CROSS_LOAD_WAIT : QUJ_TITLE_STEP_CROSS_RELOAD_WAIT);
}

void CrossLoadWaitStep() {
  if (qujIsCrossLoading()) return;
  // The old state is read for the argument before Goto replaces it, so the trace below already
  // names the new state.
  Goto(CrossResultState(title.state == QUJ_TITLE_STEP_CROSS_RELOAD_WAIT));
  PlatformTrace("title crossword load %d -> %s\n", int(qujSaveGetResultCW()), qujTitleStepName(title.state));
}

void AskStep() {
  const KmFieldImport& win = kmFieldImport();
  win.openDialog2Hold(kCrossDialogs[title.state - QUJ_TITLE_STEP_ASK_CARD_REMOVED]);
  // Puts the selection on the first answer, which AnswerStep treats as going on without the data.
  win.setDialog2Select(0);
  Goto(QUJ_TITLE_STEP_ANSWER);
}

void AnswerStep() {
  if (!Pressed(QUJ_PAD_CIRCLE)) return;
  const KmFieldImport& win = kmFieldImport();
  // Read before the dialog is closed. Answer 0 enters the field; the other one leads through the
  // notice to another load.
  const int32_t answer = win.getDialog2Select();
  win.closeDialog2();
  Goto(answer == 0 ? QUJ_TITLE_STEP_ENTER_FIELD : QUJ_TITLE_STEP_NOTICE_DELAY);
}

void NoticeDelayStep() {
  // Leaves some frames between closing the question and opening the notice.
  if (title.counter < 16) return;
  kmFieldImport().openDialog1Hold(kAutoload);
  Goto(QUJ_TITLE_STEP_NOTICE);
}

void NoticeStep() {
  // The notice is closed with cross, while the question before it is answered with circle.
  if (!Pressed(QUJ_PAD_CROSS)) return;
  kmFieldImport().closeDialog1();
  Goto(QUJ_TITLE_STEP_CROSS_RELOAD);
}

void RunStep(int32_t step) {
  switch (step) {
    case QUJ_TITLE_STEP_LOGO_A_IN:
    case QUJ_TITLE_STEP_LOGO_A_HOLD:
    case QUJ_TITLE_STEP_LOGO_A_OUT:
    case QUJ_TITLE_STEP_LOGO_B_IN:
    case QUJ_TITLE_STEP_LOGO_B_HOLD:
    case QUJ_TITLE_STEP_LOGO_B_OUT:
    case QUJ_TITLE_STEP_LOGO_C_IN:
    case QUJ_TITLE_STEP_LOGO_C_HOLD:
    case QUJ_TITLE_STEP_LOGO_C_OUT: LogoStep(); break;
    case QUJ_TITLE_STEP_TITLE_IN: TitleInStep(); break;
    case QUJ_TITLE_STEP_MENU: Menu(); break;
    case QUJ_TITLE_STEP_PAUSE_MUSIC: PauseMusicStep(); break;
    case QUJ_TITLE_STEP_PAUSE_WAIT: PauseWaitStep(); break;
    case QUJ_TITLE_STEP_LOAD_GAME: LoadGameStep(); break;
    case QUJ_TITLE_STEP_LOAD_GAME_WAIT: LoadGameWaitStep(); break;
    case QUJ_TITLE_STEP_LOADED: Goto(QUJ_TITLE_STEP_CROSS_DELAY); break;
    case QUJ_TITLE_STEP_CROSS_DELAY: CrossDelayStep(); break;
    case QUJ_TITLE_STEP_CROSS_LOAD:
    case QUJ_TITLE_STEP_CROSS_RELOAD: CrossLoadStep(); break;
    case QUJ_TITLE_STEP_CROSS_LOAD_WAIT:
    case QUJ_TITLE_STEP_CROSS_RELOAD_WAIT: CrossLoadWaitStep(); break;
    case QUJ_TITLE_STEP_ASK_CARD_REMOVED:
    case QUJ_TITLE_STEP_ASK_BROKEN:
    case QUJ_TITLE_STEP_ASK_ACCESS_ERROR:
    case QUJ_TITLE_STEP_ASK_NO_DATA: AskStep(); break;
    case QUJ_TITLE_STEP_ANSWER: AnswerStep(); break;
    case QUJ_TITLE_STEP_NOTICE_DELAY: NoticeDelayStep(); break;
    case QUJ_TITLE_STEP_NOTICE: NoticeStep(); break;
    // A loaded game enters on map 3, whichever way the crossword load ended.
    case QUJ_TITLE_STEP_ENTER_FIELD: Leave(KM_MODE_FIELD, 3); break;
    default: break;  // QUJ_TITLE_STEP_LEAVING: waiting for the change
  }
}

}  // namespace

// Call before qujTitleTaskInit, which reads the count and then clears it. A count of 1 takes the
// short way to the title; a set flag only leaves out the logos after the save check.
void qujTitleSetLaunch(uint8_t flag, int32_t argCount) {
  title.launchFlag = flag;
  title.launchArgCount = argCount;
}

void qujTitleStartUp() {}

void qujTitleTaskInit() {
  title.changeTarget = -1;
  title.counter = 0;
  qujMusicStop();
  if (title.launchArgCount == 1) {
    title.cursor = QUJ_TITLE_ITEM_STAFF_ROLL;
    title.launchFlag = 1;
    // The alpha of this logo is set to 0 below, so its fade-out ends on the first step and the
    // title fades in at once, with no logo seen.
    title.state = QUJ_TITLE_STEP_LOGO_C_OUT;
    title.phase = QUJ_TITLE_PHASE_MAIN;
  } else {
    title.cursor = QUJ_TITLE_ITEM_NEW_GAME;
    title.phase = QUJ_TITLE_PHASE_CHECK;
    title.state = QUJ_TITLE_CHECK_QUERY;
  }
  // Used up here, so the next entry checks for a save again unless the count is set anew.
  title.launchArgCount = 0;
  title.musicSize = GxoGetFileSize(kMusic);
  // A missing or empty file leaves null, which TitleInStep tests before starting the music.
  title.music = title.musicSize > 0 ? GxoLoadFile(kMusic, GXO_MEM_SECTION, 12) : nullptr;
  // the pictures come from the title archive when the disc has one, else from their own files
  void* archive = GxoGetFileSize(kArchive) >= 0 ? GxoLoadFile(kArchive, GXO_MEM_WORK, 0) : nullptr;
  // The list must stand while the four textures are entered. Afterwards it is released first, and
  // only then is the memory it was made from freed.
  if (archive) GxoEntryCTList(archive, 4);
  const int32_t texTitle =
      GxoEntry2DTexture("title", "disc0:/PSP_GAME/USRDIR/data/title/title.gim", GXO_MEM_SECTION, 6);
  const int32_t texA =
      GxoEntry2DTexture("tqalogo", "disc0:/PSP_GAME/USRDIR/data/title/tqalogo.gim", GXO_MEM_SECTION, 6);
  const int32_t texB =
      GxoEntry2DTexture("lobelologo", "disc0:/PSP_GAME/USRDIR/data/title/vytlogo.gim", GXO_MEM_SECTION, 6);
  const int32_t texC =
      GxoEntry2DTexture("quorlogo", "disc0:/PSP_GAME/USRDIR/data/title/quorlogo.gim", GXO_MEM_SECTION, 6);
  title.title = FullScreen(texTitle);
  title.logoA = FullScreen(texA);
  title.logoB = FullScreen(texB);
  title.logoC = FullScreen(texC);
  if (archive) {
    GxoReleaseCTList(4);
    GxoFree(archive);
  }
  title.alphaTitle = title.alphaA = title.alphaB = title.alphaC = 0.0f;
  // The items share the title picture's texture, so they need no file of their own.
  for (int32_t i = 0; i < QUJ_TITLE_ITEMS; i++) title.item[i] = MenuItem(texTitle, i);
  kmtezSetNetCrossWorldFlag(0);
  qujMusicReset();
}

void qujTitleTaskFrame() {
  if (title.phase == QUJ_TITLE_PHASE_CHECK)
    qujTitleCheckPhase();
  else
    qujTitleMainPhase();
}

void qujTitleTaskExit() { qujMusicStop(); }

// Takes one state per frame and ends by handing title.state over to the main phase. The two phases
// use the same field with different sets of values, so phase and state must change together.
void qujTitleCheckPhase() {
  switch (title.state) {
    case QUJ_TITLE_CHECK_QUERY:
      // a query the dialog refuses to start (another dialog runs) finds no save
      title.state = GxoStartSaveData(kSceSavedataSizes, 0, 0) == 0 ? QUJ_TITLE_CHECK_QUERY_WAIT : QUJ_TITLE_CHECK_DONE;
      break;
    case QUJ_TITLE_CHECK_QUERY_WAIT:
      // The result is read only after the dialog has gone.
      if (GxoGetUtilType() != GXO_UTIL_NONE) break;
      // a save exists when the query measured data in the game's save folder
      if (GxoGetUtilStat() == GXO_UTIL_STAT_SUCCESS && GxoGetMsDataSize() > 0) title.cursor = QUJ_TITLE_ITEM_CONTINUE;
      title.state = QUJ_TITLE_CHECK_DONE;
      break;
    case QUJ_TITLE_CHECK_DONE:
      title.phase = QUJ_TITLE_PHASE_MAIN;
      // The logos play on the first pass only: the flag is set then and makes later passes start
      // at the end of the last logo.
      if (title.launchFlag) {
        title.state = QUJ_TITLE_STEP_LOGO_C_OUT;
      } else {
        title.launchFlag = 1;
        title.state = QUJ_TITLE_STEP_LOGO_A_IN;
      }
      break;
    default: break;
  }
}

void qujTitleMainPhase() {
  // The state is kept from before the step, because the sprites below are set for the state that
  // just ran. When the title's fade-in ends, the menu therefore appears one frame later.
  const int32_t step = title.state;
  RunStep(step);
  // the logos show in their own states only, the title from its fade-in on, the menu after it
  const bool logos = step >= QUJ_TITLE_STEP_LOGO_A_IN && step <= QUJ_TITLE_STEP_LOGO_C_OUT;
  const int32_t logo = logos ? step / 3 : -1;
  const bool showTitle = !logos, showMenu = !logos && step != QUJ_TITLE_STEP_TITLE_IN;
  // Logos other than the current one get 0, which also switches their sprites off.
  SetAlpha(title.logoA, logo == 0 ? title.alphaA : 0.0f);
  SetAlpha(title.logoB, logo == 1 ? title.alphaB : 0.0f);
  SetAlpha(title.logoC, logo == 2 ? title.alphaC : 0.0f);
  SetAlpha(title.title, showTitle ? title.alphaTitle : 0.0f);
  for (int32_t i = 0; i < QUJ_TITLE_ITEMS; i++) {
    if (title.item[i] < 0) continue;
    SetAlpha(title.item[i], showMenu ? 1.0f : 0.0f);
    const float v0 = i == title.cursor ? 288.0f : 272.0f;
    Gxo2DSetSpriteV(title.item[i], v0, v0 + 16.0f);
  }
  GxoPrintfLine("title stat %d\n", int(title.state));
  GxoPrintfLine("title curol %d\n", int(title.cursor));
  // Counted after the step, also on a frame that changed the state.
  title.counter++;
  // Waits for the wipe to finish. Steps that start no change leave the target at -1.
  if (title.changeTarget != -1 && !(kmStatusFlags & KM_STATUS_FADE)) ChangeMode();
}

// Every state has a name: a state left out of the switch fails the build.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
const char* qujTitleStepName(int32_t step) {
  // The cast to the enum is what lets the compiler check the cases for gaps.
  switch (static_cast<qujTitleStep>(step)) {
    case QUJ_TITLE_STEP_LOGO_A_IN: return "LOGO_A_IN";
    case QUJ_TITLE_STEP_LOGO_A_HOLD: return "LOGO_A_HOLD";
    case QUJ_TITLE_STEP_LOGO_A_OUT: return "LOGO_A_OUT";
    case QUJ_TITLE_STEP_LOGO_B_IN: return "LOGO_B_IN";
    case QUJ_TITLE_STEP_LOGO_B_HOLD: return "LOGO_B_HOLD";
    case QUJ_TITLE_STEP_LOGO_B_OUT: return "LOGO_B_OUT";
    case QUJ_TITLE_STEP_LOGO_C_IN: return "LOGO_C_IN";
    case QUJ_TITLE_STEP_LOGO_C_HOLD: return "LOGO_C_HOLD";
    case QUJ_TITLE_STEP_LOGO_C_OUT: return "LOGO_C_OUT";
    case QUJ_TITLE_STEP_TITLE_IN: return "TITLE_IN";
    case QUJ_TITLE_STEP_MENU: return "MENU";
    case QUJ_TITLE_STEP_PAUSE_MUSIC: return "PAUSE_MUSIC";
    case QUJ_TITLE_STEP_PAUSE_WAIT: return "PAUSE_WAIT";
    case QUJ_TITLE_STEP_LOAD_GAME: return "LOAD_GAME";
    case QUJ_TITLE_STEP_LOAD_GAME_WAIT: return "LOAD_GAME_WAIT";
    case QUJ_TITLE_STEP_LOADED: return "LOADED";
    case QUJ_TITLE_STEP_CROSS_DELAY: return "CROSS_DELAY";
    case QUJ_TITLE_STEP_CROSS_LOAD: return "CROSS_LOAD";
    case QUJ_TITLE_STEP_CROSS_LOAD_WAIT: return "CROSS_LOAD_WAIT";
    case QUJ_TITLE_STEP_ASK_CARD_REMOVED: return "ASK_CARD_REMOVED";
    case QUJ_TITLE_STEP_ASK_BROKEN: return "ASK_BROKEN";
    case QUJ_TITLE_STEP_ASK_ACCESS_ERROR: return "ASK_ACCESS_ERROR";
    case QUJ_TITLE_STEP_ASK_NO_DATA: return "ASK_NO_DATA";
    case QUJ_TITLE_STEP_ANSWER: return "ANSWER";
    case QUJ_TITLE_STEP_NOTICE_DELAY: return "NOTICE_DELAY";
    case QUJ_TITLE_STEP_NOTICE: return "NOTICE";
    case QUJ_TITLE_STEP_CROSS_RELOAD: return "CROSS_RELOAD";
    case QUJ_TITLE_STEP_CROSS_RELOAD_WAIT: return "CROSS_RELOAD_WAIT";
    case QUJ_TITLE_STEP_ENTER_FIELD: return "ENTER_FIELD";
    case QUJ_TITLE_STEP_LEAVING: return "LEAVING";
  }
  // Reached for a number that is not a state.
  return "?";
}
#pragma GCC diagnostic pop
