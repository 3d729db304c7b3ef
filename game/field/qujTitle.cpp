// The title screen (see qujTitle.h).
#include "game/field/qujTitle.h"

#include <cstdio>
#include <cstring>

#include "game/field/FieldPending.h"
#include "game/field/kmFieldImport.h"
#include "game/field/qujCamera.h"
#include "game/field/qujField.h"
#include "game/field/qujIni.h"
#include "game/field/qujLoading.h"
#include "game/field/qujModeChange.h"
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

QujTitleState qujTitleState;

namespace {

QujTitleState& title = qujTitleState;

constexpr const char* kMusic = "disc0:/PSP_GAME/USRDIR/data/title/titlbgm.at3";
constexpr const char* kArchive = "disc0:/PSP_GAME/USRDIR/data/title/title.cts";
constexpr float kFadeStep = 0.04f;
constexpr int32_t kHold = 60;
constexpr int32_t kMusicVolume = 10000;

// The crossword dialogs (states 204-207) and the autoload notice (209).
const char* const kCrossDialogs[4] = {
    "”メモリースティック”が抜かれたため<n>クロスワードデータのロードに<n>失敗しました。このまま続けますか？",
    "クロスワードデータのロードに<n>失敗しました。データが壊れています。<n>このままゲームを続けますか？",
    "アクセスエラーが発生したため<n>クロスワードデータのロードに<n>失敗しました。このまま続けますか？",
    "クロスワードデータがありません。<n>このままゲームを続けますか？",
};
constexpr const char* kAutoload = "クロスワードデータの<n>オートロードを行います。";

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
  if (sprite < 0) return;
  Gxo2DSetSpriteAlpha(sprite, alpha);
  Gxo2DSetSpriteDisp(sprite, alpha > 0.0f ? 1 : 0);
}

// One step of a fade: true when the alpha has reached its end.
bool FadeIn(float& alpha) {
  alpha += kFadeStep;
  if (alpha < 1.0f) return false;
  alpha = 1.0f;
  return true;
}
bool FadeOut(float& alpha) {
  alpha -= kFadeStep;
  if (alpha > 0.0f) return false;
  alpha = 0.0f;
  return true;
}

void Goto(int32_t state) {
  title.state = state;
  title.counter = 0;
}

void Wipe() {
  float black[4];
  qujGetPresetColor(black, 0);
  qujWipeStart(black, 1, 240.0f, 136.0f, 30.0f);
}

// Leaves the title for the field (on the given map) or another mode.
void Leave(int32_t target, int32_t map) {
  title.changeTarget = target;
  if (target == KM_MODE_FIELD) {
    title.nextMap = map;
    qujChangeField(KM_MODE_FIELD, map, -1, -1, -1, -1, -1, -1, -1.0f, 0);
  }
  GxoPrintf("Wipe Start!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n");
  Wipe();
  qujMusicStop();
  title.state = 999;
}

// The state after a crossword load: the first load goes on silently without a file, a retry asks.
int32_t CrossResultState(bool retry) {
  const int32_t stat = qujSaveGetResultCW();
  if (stat == GXO_UTIL_STAT_SUCCESS) return qujGetCrossLoadResult() == 0 ? 400 : 205;
  switch (stat) {
    case -17: return retry ? 207 : 400;
    case -11:
    case -12: return 204;
    case -16: return 205;
    default: return 206;
  }
}

bool Pressed(uint32_t button) { return (qujPadState.pressed[0] & button) != 0; }

void Menu() {
  if (kmStatusFlags & KM_STATUS_FADE) return;
  if (Pressed(QUJ_PAD_RIGHT))
    title.cursor = (title.cursor + 1) % QUJ_TITLE_ITEMS;
  else if (Pressed(QUJ_PAD_LEFT))
    title.cursor = (title.cursor + 2) % QUJ_TITLE_ITEMS;
  if (!Pressed(QUJ_PAD_CIRCLE)) return;
  GxoPlaySE(0);
  PlatformTrace("title choice %d\n", int(title.cursor));
  switch (title.cursor) {
    case 0: Leave(KM_MODE_FIELD, 5); break;
    case 1: Goto(90); break;
    default:
      title.launchArgCount = 1;
      Leave(KM_MODE_STAFFROLL, -1);
      break;
  }
}

// Queues a map's archives for the loading screen: the plain archive (with its .gma for the new game's
// map), the "x" archive, the new game's extra archives, then the "y" archive. Archives other than the
// plain one are queued only when the disc has them.
void QueueArchive(const char* path, int32_t section) {
  if (GxoGetFileSize(path) < 0) return;
  const size_t n = std::strlen(path);
  const bool gma = n > 4 && std::strcmp(path + n - 4, ".gma") == 0;
  qujLoadingAdd(gma ? QUJ_LOADING_GMA : QUJ_LOADING_CT, path, GXO_MEM_SECTION, section);
}

void QueueMap(int32_t map) {
  const bool newGame = map == 5;
  char path[QUJ_PATH_MAX];
  qujMakeMapFileName(map, path, "", ".cts");
  qujLoadingAdd(QUJ_LOADING_CT, path, GXO_MEM_SECTION, 6);
  if (newGame) qujMakeMapFileName(map, path, "", ".gma"), QueueArchive(path, 6);
  qujMakeMapFileName(map, path, "x", ".cts");
  QueueArchive(path, 6);
  if (newGame) {
    qujMakeMapFileName(map, path, "x", ".gma");
    QueueArchive(path, 6);
    static const char* const kExtras[4] = {"xm201.cts", "xm201.gma", "xm202.cts", "xm202.gma"};
    char dir[QUJ_PATH_MAX];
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
  title.changeTarget = -1;
  if (target != KM_MODE_FIELD) {
    qujChangeMode(target, 0);
    return;
  }
  char path[QUJ_PATH_MAX];
  qujMakeMapFileName(title.nextMap, path, "", ".cts");
  if (GxoGetFileSize(path) >= 0) {
    qujLoadingReset(KM_MODE_FIELD);
    QueueMap(title.nextMap);
    qujChangeMode(KM_MODE_LOADING, 0);
  } else {
    qujChangeMode(KM_MODE_FIELD, 0);
  }
  qujCameraSetTypeTarget(0, -1);
  qujMusicStop();
}

}  // namespace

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
    title.cursor = 2;
    title.launchFlag = 1;
    title.state = 8;
    title.phase = 1;
  } else {
    title.cursor = 0;
    title.phase = 0;
    title.state = 0;
  }
  title.launchArgCount = 0;
  title.musicSize = GxoGetFileSize(kMusic);
  title.music = title.musicSize > 0 ? GxoLoadFile(kMusic, GXO_MEM_SECTION, 12) : nullptr;
  // the pictures come from the title archive when the disc has one, else from their own files
  void* archive = GxoGetFileSize(kArchive) >= 0 ? GxoLoadFile(kArchive, GXO_MEM_WORK, 0) : nullptr;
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
  for (int32_t i = 0; i < QUJ_TITLE_ITEMS; i++) title.item[i] = MenuItem(texTitle, i);
  kmtezSetNetCrossWorldFlag(0);
  qujMusicReset();
}

void qujTitleTaskFrame() {
  if (title.phase == 0)
    qujTitleCheckPhase();
  else
    qujTitleMainPhase();
}

void qujTitleTaskExit() { qujMusicStop(); }

void qujTitleCheckPhase() {
  switch (title.state) {
    case 0:
      // a query the dialog refuses to start (another dialog runs) finds no save
      title.state = GxoStartSaveData(8, 0, 0) == 0 ? 1 : 10;
      break;
    case 1:
      if (GxoGetUtilType() != GXO_UTIL_NONE) break;
      // a save exists when the query measured data in the game's save folder
      if (GxoGetUtilStat() == GXO_UTIL_STAT_SUCCESS && GxoGetMsDataSize() > 0) title.cursor = 1;
      title.state = 10;
      break;
    case 10:
      title.phase = 1;
      if (title.launchFlag) {
        title.state = 8;
      } else {
        title.launchFlag = 1;
        title.state = 0;
      }
      break;
    default: break;
  }
}

void qujTitleMainPhase() {
  const KmFieldImport& win = kmFieldImport();
  bool showA = false, showB = false, showC = false, showTitle = false, showMenu = false;
  switch (title.state) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: {
      // Each logo fades in, holds and fades out: three states a logo.
      const int32_t logo = title.state / 3, step = title.state % 3;
      float& alpha = logo == 0 ? title.alphaA : logo == 1 ? title.alphaB : title.alphaC;
      (logo == 0 ? showA : logo == 1 ? showB : showC) = true;
      const bool done = step == 0 ? FadeIn(alpha) : step == 1 ? title.counter >= kHold : FadeOut(alpha);
      if (done) Goto(title.state + 1);
      break;
    }
    case 9:
      showTitle = true;
      if (FadeIn(title.alphaTitle)) {
        if (title.music) qujMusicStart(title.music, title.musicSize, -1, kMusicVolume);
        Goto(10);
      }
      break;
    case 10:
      showTitle = showMenu = true;
      Menu();
      break;
    case 90:
      showTitle = showMenu = true;
      qujMusicPause(1);
      Goto(91);
      break;
    case 91:
      showTitle = showMenu = true;
      if (title.counter >= 6) Goto(100);
      break;
    case 100:
      showTitle = showMenu = true;
      qujLoadGame();
      Goto(101);
      break;
    case 101:
      showTitle = showMenu = true;
      if (qujIsGameLoading()) break;
      if (GxoGetUtilType() == GXO_UTIL_NONE && qujSaveGetResult() == GXO_UTIL_STAT_SUCCESS) {
        Goto(200);
      } else {
        PlatformTrace("title load failed %d\n", int(qujSaveGetResult()));
        qujMusicPause(0);
        Goto(10);
      }
      break;
    case 200:
      showTitle = showMenu = true;
      Goto(201);
      break;
    case 201:
      showTitle = showMenu = true;
      if (title.counter >= 30) Goto(202);
      break;
    case 202:
    case 211:
      showTitle = showMenu = true;
      qujLoadCrossData();
      Goto(title.state + 1);
      break;
    case 203:
    case 212:
      showTitle = showMenu = true;
      if (qujIsCrossLoading()) break;
      Goto(CrossResultState(title.state == 212));
      PlatformTrace("title crossword load %d -> %d\n", int(qujSaveGetResultCW()), int(title.state));
      break;
    case 204:
    case 205:
    case 206:
    case 207:
      showTitle = showMenu = true;
      win.openDialog2Hold(kCrossDialogs[title.state - 204]);
      win.setDialog2Select(0);
      Goto(208);
      break;
    case 208:
      showTitle = showMenu = true;
      if (!Pressed(QUJ_PAD_CIRCLE)) break;
      {
        const int32_t answer = win.getDialog2Select();
        win.closeDialog2();
        Goto(answer == 0 ? 400 : 209);
      }
      break;
    case 209:
      showTitle = showMenu = true;
      if (title.counter < 16) break;
      win.openDialog1Hold(kAutoload);
      Goto(210);
      break;
    case 210:
      showTitle = showMenu = true;
      if (!Pressed(QUJ_PAD_CROSS)) break;
      win.closeDialog1();
      Goto(211);
      break;
    case 400:
      showTitle = showMenu = true;
      Leave(KM_MODE_FIELD, 3);
      break;
    default:  // 999: waiting for the change
      showTitle = showMenu = true;
      break;
  }
  SetAlpha(title.logoA, showA ? title.alphaA : 0.0f);
  SetAlpha(title.logoB, showB ? title.alphaB : 0.0f);
  SetAlpha(title.logoC, showC ? title.alphaC : 0.0f);
  SetAlpha(title.title, showTitle ? title.alphaTitle : 0.0f);
  for (int32_t i = 0; i < QUJ_TITLE_ITEMS; i++) {
    if (title.item[i] < 0) continue;
    SetAlpha(title.item[i], showMenu ? 1.0f : 0.0f);
    const float v0 = i == title.cursor ? 288.0f : 272.0f;
    Gxo2DSetSpriteV(title.item[i], v0, v0 + 16.0f);
  }
  GxoPrintfLine("title stat %d\n", int(title.state));
  GxoPrintfLine("title curol %d\n", int(title.cursor));
  title.counter++;
  if (title.changeTarget != -1 && !(kmStatusFlags & KM_STATUS_FADE)) ChangeMode();
}
