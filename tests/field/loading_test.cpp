// The loading screen on the sample disc: the room's two archives read over frames with the gauge, the
// target requested three frames after the last one, the loading pictures' history, the picture's
// texture given back two frames after it is hidden, and a queue that refuses an eleventh archive.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>

#include "field/FieldFixture.h"
#include "game/field/qujField.h"
#include "game/field/qujLoading.h"
#include "game/field/qujModeChange.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "gxo/kmMain.h"
#include "platform/PlatformDisc.h"

namespace {

constexpr const char* kRoom = "disc0:/PSP_GAME/USRDIR/data/room/r001/";

int32_t ShownCount() {
  const qujLoadingState* s = qujLoadingGetState();
  return std::popcount(s->shownHistory[0]) + std::popcount(s->shownHistory[1] & 0xffffffu);
}

bool Shown(int32_t n) { return (qujLoadingGetState()->shownHistory[n / 32] >> (n % 32)) & 1u; }

class Loading : public FieldFixture {
 protected:
  void TearDown() override {
    PlatformDiscSetAsyncPolls(1);
    FieldFixture::TearDown();
  }
  // One loading screen run by hand (the scene task's calls), for its picture only.
  static void PickOnePicture() {
    qujLoadingReset(KM_MODE_FIELD);
    qujLoadingInit();
    qujLoadingExit();
    qujLoadingImageFrame();
    qujLoadingImageFrame();
  }
};

TEST_F(Loading, TheRoomsArchivesAreReadWithTheGaugeAndTheTargetFollowsThreeFramesLater) {
  EnterField(22, KM_MODE_FIELD);
  // each split read takes a few frames, so the gauge is seen rising
  PlatformDiscSetAsyncPolls(4);
  // the field's own way into the room: its archives are on the disc, so the field queues them
  qujChangeField(KM_MODE_FIELD, 99, 3, 0, -1, -1, -1, -1, 180.0f, 0);
  qujStartFieldChange(KM_MODE_FIELD);
  for (int i = 0; i < 60 && GxoGetMode() != KM_MODE_LOADING; i++) kmFrameLoopOnce();
  ASSERT_EQ(GxoGetMode(), KM_MODE_LOADING);
  const qujLoadingState* s = qujLoadingGetState();
  ASSERT_EQ(s->count, 2);
  EXPECT_EQ(s->queue[0].kind, QUJ_LOADING_CT);
  EXPECT_STREQ(s->queue[0].path, "disc0:/PSP_GAME/USRDIR/data/room/r001/r001.cts");
  EXPECT_EQ(s->queue[1].kind, QUJ_LOADING_GMA);
  EXPECT_STREQ(s->queue[1].path, "disc0:/PSP_GAME/USRDIR/data/room/r001/r001.gma");
  EXPECT_EQ(qujLoadingImageGetState()->shown, 1);
  EXPECT_EQ(ShownCount(), 1);
  // the frames of the loading mode, from its first
  std::vector<int32_t> gauge = {s->frameCounter};
  int processedFrame = -1, requestFrame = -1;
  for (int f = 1; f < 40 && requestFrame < 0; f++) {
    const int32_t before = s->position;
    kmFrameLoopOnce();
    if (s->state == 1 && before == 1) processedFrame = f;
    if (s->state == -1) requestFrame = f;
    gauge.push_back(s->state == -1 ? 100 : s->frameCounter);
  }
  ASSERT_GT(processedFrame, 2);
  ASSERT_EQ(requestFrame, processedFrame + 3);
  // one percent a frame while reading, full once the last archive is in
  for (int f = 0; f < processedFrame; f++) EXPECT_EQ(gauge[f], f + 1) << f;
  for (int f = processedFrame; f <= requestFrame; f++) EXPECT_EQ(gauge[f], 100) << f;
  EXPECT_EQ(qujLoadingIsDone(), 1);
  EXPECT_EQ(qujLoadingImageGetState()->shown, 0);
  // the archives are registered: the room's files come from memory, its floor texture is in
  EXPECT_GE(GxoFindCTList("disc0:/PSP_GAME/USRDIR/data/room/r001/r001.k5r"), 0);
  EXPECT_GE(Gxo3DGetTextureID("r001flr"), 0);
  EXPECT_EQ(GxoGetMemSection(GXO_MEM_WORK, 0)->usedCount, 0);  // the texture archive went back
  // the room is entered without reading them again, and the done flag is cleared
  kmFrameLoopOnce();
  ASSERT_EQ(GxoGetMode(), KM_MODE_FIELD);
  EXPECT_EQ(kmwemGetPlayerMapID(), 99);
  EXPECT_EQ(qujLoadingIsDone(), 0);
  EXPECT_GE(GxoFindCTList("disc0:/PSP_GAME/USRDIR/data/room/r001/r001.k5r"), 0);
}

TEST_F(Loading, AMissingArchiveIsSkippedAndNothingQueuedStillReachesTheTarget) {
  EnterField(22, KM_MODE_FIELD);
  qujLoadingReset(KM_MODE_FIELD);
  qujLoadingAdd(QUJ_LOADING_GMA, "disc0:/PSP_GAME/USRDIR/data/room/r009/r009.gma", GXO_MEM_SECTION, 6);
  qujLoadingInit();
  EXPECT_EQ(qujLoadingGetState()->queue[0].data, nullptr);
  for (int f = 0; f < 5 && qujLoadingGetState()->state != -1; f++) qujLoadingFrame();
  EXPECT_EQ(qujLoadingGetState()->state, -1);
  EXPECT_EQ(qujLoadingIsDone(), 1);
  qujLoadingReset(KM_MODE_FIELD);
  qujLoadingInit();
  for (int f = 0; f < 5 && qujLoadingGetState()->state != -1; f++) qujLoadingFrame();
  EXPECT_EQ(qujLoadingGetState()->state, -1);
}

TEST_F(Loading, TheQueueRefusesAnEleventhArchiveAndAPathThatDoesNotFit) {
  qujLoadingReset(KM_MODE_FIELD);
  for (int i = 0; i < 11; i++) qujLoadingAdd(QUJ_LOADING_CT, "disc0:/PSP_GAME/USRDIR/data/room/r001/r001.cts", 2, 6);
  EXPECT_EQ(qujLoadingGetState()->count, QUJ_LOADING_QUEUE_MAX);
  qujLoadingReset(KM_MODE_FIELD);
  const std::string longPath = "disc0:/PSP_GAME/USRDIR/data/" + std::string(60, 'x') + ".cts";
  qujLoadingAdd(QUJ_LOADING_CT, longPath.c_str(), 2, 6);
  EXPECT_EQ(qujLoadingGetState()->count, 0);
}

TEST_F(Loading, EveryPictureIsShownOnceBeforeTheHistoryStartsAgain) {
  EnterField(22, KM_MODE_FIELD);
  srand(11);
  for (int i = 0; i < QUJ_LOADING_PICTURES; i++) {
    PickOnePicture();
    EXPECT_EQ(ShownCount(), i + 1);
  }
  // all shown: 56 probes, the history cleared, the first pick the only one marked
  srand(12);
  const int32_t first = rand() % QUJ_LOADING_PICTURES;
  srand(12);
  PickOnePicture();
  EXPECT_EQ(ShownCount(), 1);
  EXPECT_TRUE(Shown(first));
  // 55 shown and the only one left 55 probes away from the pick: cleared too, and it is then the only
  // one marked
  for (int i = 1; i < QUJ_LOADING_PICTURES - 1; i++) PickOnePicture();
  ASSERT_EQ(ShownCount(), QUJ_LOADING_PICTURES - 1);
  int32_t left = 0;
  while (Shown(left)) left++;
  unsigned seed = 1;
  for (;; seed++) {
    srand(seed);
    if (rand() % QUJ_LOADING_PICTURES == (left + 1) % QUJ_LOADING_PICTURES) break;
  }
  srand(seed);
  PickOnePicture();
  EXPECT_EQ(ShownCount(), 1);
  EXPECT_TRUE(Shown(left));
}

TEST_F(Loading, NoPictureOnTheWayToMapFive) {
  EnterField(22, KM_MODE_FIELD);
  qujChangeField(KM_MODE_FIELD, 5, 13, 9, -1, -1, -1, -1, 0.0f, 0);
  const int32_t shown = ShownCount();
  qujLoadingReset(KM_MODE_FIELD);
  qujLoadingInit();
  EXPECT_EQ(ShownCount(), shown);
  EXPECT_EQ(qujLoadingImageGetState()->texture, -1);
}

TEST_F(Loading, ThePicturesTextureGoesBackInTheSecondFrameAfterTheHide) {
  EnterField(22, KM_MODE_FIELD);
  qujLoadingImageShow("ldimg01", "disc0:/PSP_GAME/USRDIR/data/title/l01.gim");
  const int32_t texture = qujLoadingImageGetState()->texture;
  ASSERT_GE(texture, 0);
  EXPECT_GE(qujLoadingImageGetState()->sprite, 0);
  // a second picture while one is registered changes nothing
  qujLoadingImageShow("ldimg02", "disc0:/PSP_GAME/USRDIR/data/title/l02.gim");
  EXPECT_EQ(qujLoadingImageGetState()->texture, texture);
  EXPECT_EQ(Gxo3DGetTextureID("ldimg02"), -1);
  qujLoadingImageHide();
  EXPECT_EQ(qujLoadingImageGetState()->sprite, -1);
  qujLoadingImageFrame();
  EXPECT_EQ(Gxo3DGetTextureID("ldimg01"), texture);
  qujLoadingImageFrame();
  EXPECT_EQ(Gxo3DGetTextureID("ldimg01"), -1);
  EXPECT_EQ(qujLoadingImageGetState()->texture, -1);
}

// All 56 loading pictures are on the disc, and each one's image fits its memory section beside the
// shared window pictures the game keeps there.
TEST_F(Loading, AllFiftySixPicturesResolve) {
  EnterField(22, KM_MODE_FIELD);
  ASSERT_GE(Gxo3DGetTextureID("windows"), 0);
  ASSERT_GE(Gxo3DGetTextureID("kb_elmnt"), 0);
  for (int n = 1; n <= QUJ_LOADING_PICTURES; n++) {
    char path[64], key[16];
    std::snprintf(path, sizeof path, "disc0:/PSP_GAME/USRDIR/data/title/l%02d.gim", n);
    std::snprintf(key, sizeof key, "ldimg%02d", n);
    qujLoadingImageShow(key, path);
    const int32_t texture = qujLoadingImageGetState()->texture;
    EXPECT_GE(texture, 0) << path;
    EXPECT_NE(Gxo3DGetTextureImage(texture, 0), nullptr) << path;
    qujLoadingImageHide();
    qujLoadingImageFrame();
    qujLoadingImageFrame();
    ASSERT_EQ(qujLoadingImageGetState()->texture, -1) << path;
  }
}

}  // namespace
