// The island map on the sample disc: every development stage opens with its own pair of pictures, beside
// the crossword's and the diary's pictures that share the map's memory section for the field visit.
#include <gtest/gtest.h>

#include "field/FieldFixture.h"
#include "game/menu/hobiIslandMapWin.h"
#include "game/state/wemGameData.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "gxo/kmMain.h"

namespace {

class IslandPictures : public FieldFixture {
 protected:
  void TearDown() override {
    for (int32_t n = 0; n < 24; n++) kmwemClearStatueFlag(n);
    FieldFixture::TearDown();
  }
  static void RunUntil(bool (*done)()) {
    for (int i = 0; i < 30 && !done(); i++) kmFrameLoopOnce();
  }
};

TEST_F(IslandPictures, EveryStageOpensWithItsPictures) {
  EnterAfterTheWipe(22);
  for (int32_t stage = 0; stage <= 24; stage++) {
    for (int32_t n = 0; n < 24; n++) {
      if (n < stage)
        kmwemSetStatueFlag(n);
      else
        kmwemClearStatueFlag(n);
    }
    Tap("l");
    RunUntil([] { return hobiMapGetView().state == HOBI_MAP_MARKER; });
    ASSERT_EQ(hobiMapGetView().state, HOBI_MAP_MARKER) << stage;
    EXPECT_EQ(hobiMapGetView().stage, stage);
    for (const char* key : {"hobi_map1", "hobi_map2", "cw_elmnt", "notebook"}) {
      const int32_t texture = Gxo3DGetTextureID(key);
      ASSERT_GE(texture, 0) << key << " of stage " << stage;
      EXPECT_NE(Gxo3DGetTextureImage(texture, 0), nullptr) << key << " of stage " << stage;
    }
    EXPECT_EQ(Gxo2DGetSpriteTex(hobiMapGetView().picture[0]), Gxo3DGetTextureID("hobi_map1"));
    Tap("cross");
    RunUntil([] { return hobiMapGetView().state == HOBI_MAP_CLOSED; });
    ASSERT_EQ(hobiMapGetView().state, HOBI_MAP_CLOSED) << stage;
    EXPECT_EQ(Gxo3DGetTextureID("hobi_map1"), -1) << "given back at closing";
  }
}

}  // namespace
