// The browser-mode program's object pool: one object of one node entry and one motion slot. A model
// of more nodes is refused whole; ids past 0 have no user.
#include <gtest/gtest.h>

#include "ObjectsTestUtil.h"
#include "gxo/gxo3d/Gxo3DCache.h"
#include "gxo/gxo3d/Gxo3DTexture.h"

namespace {

using namespace layers_test;
using namespace objects_test;

TEST(NetqujObjects, OneObjectOfOneNode) {
  StartProgram();
  kmFrameLoopOnce();
  EXPECT_EQ(Gxo3DGetObjPoolSize(), 1);
  EXPECT_EQ(Gxo3DGetObjNodeLimit(), 1);
  const int32_t textures = Gxo3DGetTextureRefTotal();
  EXPECT_EQ(Gxo3DCreateObject("figure.k5r", kModelDir, 1, GXO_MEM_SECTION, 0), -1) << "eight nodes";
  EXPECT_EQ(Gxo3DGetTextureRefTotal(), textures);
  EXPECT_EQ(Gxo3DGetModelCache()->count, 0);

  const GxoObjID box = Gxo3DCreateObject("box.k5r", kModelDir, 2, GXO_MEM_SECTION, 0);
  EXPECT_EQ(box, 0);
  EXPECT_EQ(Gxo3DCreateObject("box.k5r", kModelDir, 2, GXO_MEM_SECTION, 0), -1);
  EXPECT_EQ(Gxo3DGetObjUserID(0), 2);
  EXPECT_EQ(Gxo3DGetObjUserID(1), -1);
  // one motion name is taken of a list
  const std::string names = MotionNames({"walk.k5m", "wave.k5m"});
  Gxo3DLoadObjMotions(box, names.data(), kModelDir, GXO_MEM_SECTION, 0);
  EXPECT_EQ(Gxo3DGetObjMotionNum(box), 1);
  kmFrameLoopOnce();
  ASSERT_EQ(PlatformGuLastRun().error, GE_OK) << PlatformGuLastRun().message;
}

}  // namespace
