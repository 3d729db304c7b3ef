// The label anchors projected to the screen by the frame loop on a real field: the own anchor over
// the player lands on the display in front of the camera; an anchor behind the camera is flagged.
#include <gtest/gtest.h>

#include "field/FieldFixture.h"
#include "game/coop/qujLanAvatar.h"
#include "game/field/qujPlayer.h"
#include "gxo/gxo3d/Gxo3D.h"
#include "gxo/kmMain.h"

namespace {

class CoopProjection : public FieldFixture {};

TEST_F(CoopProjection, AnchorsOverThePlayerAndBehindTheCamera) {
  EnterField(22, KM_MODE_FIELD);
  for (int i = 0; i < 10; i++) kmFrameLoopOnce();
  qujLanAvatarInit();
  K5WVector p;
  qujPlayerGetPos(&p);
  p.y -= 70.0f;
  qujLanSetOwnAnchor(&p);
  kmFrameLoopOnce();
  int32_t x = -1, y = -1;
  EXPECT_EQ(qujLanGetOwnScreenPos(&x, &y), 1);
  EXPECT_GE(x, 0);
  EXPECT_LT(x, 480);
  EXPECT_GE(y, 0);
  EXPECT_LT(y, 272);
  // Further up means higher on the screen.
  p.y -= 30.0f;
  qujLanSetOwnAnchor(&p);
  kmFrameLoopOnce();
  int32_t x2 = -1, y2 = -1;
  EXPECT_EQ(qujLanGetOwnScreenPos(&x2, &y2), 1);
  EXPECT_LT(y2, y);
  // A point behind the camera.
  K5WVector eye, dir;
  Gxo3DGetCameraPos(&eye);
  Gxo3DGetCameraDir(&dir);
  const K5WVector behind{eye.x - dir.x * 100.0f, eye.y - dir.y * 100.0f, eye.z - dir.z * 100.0f, 1.0f};
  qujLanSetOwnAnchor(&behind);
  kmFrameLoopOnce();
  EXPECT_EQ(qujLanGetOwnScreenPos(&x, &y), 0);
}

}  // namespace
