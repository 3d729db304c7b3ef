// The browser-mode program reads one start-up texture archive, tex1.gma.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayersTestUtil.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "gxo/kmMain.h"

namespace {

TEST(StartUpTexturesNetquj, OnlyTheFirstArchiveIsRead) {
  layers_test::StartProgram();
  std::vector<std::string> keys;
  for (int32_t i = 0; i < kmStartUpTexList.count; i++) keys.push_back(Gxo3DGetTextureKey(kmStartUpTexList.id[i]));
  // Whole vectors are compared, so a third start-up texture, or "cursor" listed before "fade",
  // fails here too.
  EXPECT_EQ(keys, (std::vector<std::string>{"fade", "cursor"}));
  // Looked up by key, not through the list, so a "frame" loaded but left unlisted would still be
  // caught.
  EXPECT_EQ(Gxo3DGetTextureID("frame"), -1);
}

}  // namespace
