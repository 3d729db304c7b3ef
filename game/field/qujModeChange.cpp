// The mode change task (see qujModeChange.h).
#include "game/field/qujModeChange.h"

#include "game/field/kmFieldImport.h"
#include "game/field/qujChara.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujSeason.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoStream.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/gxo3d/Gxo3DTexAnim.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "gxo/kmMain.h"
#include "platform/PlatformLog.h"

namespace {

// Carries out a scene change in two steps. qujChangeMode stores the target and kind, requests the
// transition mode and marks the player's and the angel's slots; the task hooks then put a black
// sprite up, count kCoverFrames down and, when the count runs out, release by kind and request the
// target mode. The request lives in targetMode and changeKind, which the last frame reads and then
// sets back to -1.
constexpr int32_t kCoverFrames = 3;

int32_t targetMode = -1;
int32_t changeKind = -1;
int32_t frameCounter = 0;

// The black cover of the transition mode: the whole screen, in front of everything but the dialogs.
GXO2DSPRITE CoverTemplate() {
  GXO2DSPRITE s{};
  s.x = 0.0f;
  s.y = 0.0f;
  s.prio = -1.0f;
  s.w = 480.0f;
  s.h = 272.0f;
  s.rot = 1.0f;
  s.r = s.g = s.b = 0.0f;
  s.a = 1.0f;
  s.tex = -1;
  s.disp = 1;
  return s;
}

// Marks the player's five slots (the glasses only when worn) kept or not.
void MarkPlayer(uint8_t keep) {
  if (qujPlayerGetCharaSlot() >= 0) qujPlayerSetKeep(keep);
}

void Release3D() {
  Gxo3DReleaseObjects();
  Gxo3DReleaseTexAnims();
  Gxo3DReleaseUnusedTextures();
}

}  // namespace

void qujChangeMode(int32_t target, int32_t kind) {
  PlatformTrace("mode change to %d kind %d\n", static_cast<int>(target), static_cast<int>(kind));
  targetMode = target;
  changeKind = kind;
  GxoSetMode(KM_MODE_CHANGE);
  // Comes before the marking below: a reset clears the loaded state, so MarkPlayer gets 0, while
  // kind 2 leaves it, so a loaded figure is marked 1 and is released later by its slots.
  if (kind == QUJ_MODE_CHANGE_RESET) {
    qujPlayerClearLoaded();
    kmFieldImport().clearGuardAngelKeep();
  } else if (kind == QUJ_MODE_CHANGE_RELEASE_PLAYER) {
    kmFieldImport().clearGuardAngelKeep();
  }
  MarkPlayer(qujPlayerIsLoaded() ? 1 : 0);
  const int32_t angel = kmFieldImport().getGuardAngelCharaSlot();
  if (angel >= 0) qujCharaSetKeep(angel, kmFieldImport().getGuardAngelKeep() ? 1 : 0);
}

void qujChangeModeStopMusic(int32_t target) {
  qujChangeMode(target, QUJ_MODE_CHANGE_RESET);
  GxoStopStream(-1);
  qujMusicReset();
}

int32_t qujModeChangeGetTarget() { return targetMode; }
int32_t qujModeChangeGetKind() { return changeKind; }

void qujModeChangeStartUp() {
  targetMode = -1;
  changeKind = -1;
}

void qujModeChangeTaskInit() {
  frameCounter = kCoverFrames;
  const GXO2DSPRITE cover = CoverTemplate();
  Gxo2DEntrySprite(-1, &cover);
}

void qujModeChangeTaskFrame() {
  --frameCounter;
  PlatformTrace("mode change cover %d\n", static_cast<int>(frameCounter));
  // From 3 the count goes 2, 1, 0, so two calls return here and the third does the release.
  if (frameCounter > 0) return;
  switch (changeKind) {
    case QUJ_MODE_CHANGE_RESET:
    case QUJ_MODE_CHANGE_RELEASE_PLAYER:
      qujReleasePlayerCharas();
      // The memory sections are reset last, after the character slots and 3D objects that were
      // using them.
      Release3D();
      qujReleaseFieldSections();
      break;
    case QUJ_MODE_CHANGE_KEEP_PLAYER:
      Release3D();
      // Sections 3 and 5 are left alone here, because they hold the kept figure.
      qujReleaseModeSections();
      break;
    default: break;
  }
  PlatformTrace("mode change requests %d\n", static_cast<int>(targetMode));
  GxoSetMode(targetMode);
  targetMode = -1;
  changeKind = -1;
}

void qujModeChangeTaskExit() {}

void qujReleasePlayerCharas() {
  if (qujPlayerGetCharaSlot() >= 0) {
    const qujPlayerState* p = qujPlayerGetState();
    for (qujCharaID slot : {p->body, p->head, p->upper, p->lower, p->glasses})
      if (slot != -1) qujCharaRelease(slot);
    qujPlayerForgetSlots();
  }
  const int32_t angel = kmFieldImport().getGuardAngelCharaSlot();
  if (angel >= 0) {
    qujCharaRelease(angel);
    kmFieldImport().clearGuardAngelCharaSlot();
  }
}

void qujReleaseFieldSections() {
  GxoResetMemSection(GXO_MEM_SECTION, 3);
  GxoResetMemSection(GXO_MEM_SECTION, 5);
  qujReleaseModeSections();
}

void qujReleaseModeSections() {
  static constexpr int32_t kSections[] = {4, 6, 7, 8, 9, 10, 11, 13, 12};
  for (int32_t s : kSections) GxoResetMemSection(GXO_MEM_SECTION, s);
  GxoResetMemSection(GXO_MEM_WORK, 0);
}
