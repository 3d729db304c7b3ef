// Actor, camera and 3D scene commands against the fake table: scaling over frames, the orbit camera,
// placing and turning actors.
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptFixture.h"

namespace {

using Scene = ScriptFixture;

TEST_F(Scene, ScaleWithZeroFramesTakesFifteenEveryTime) {
  AddScript("pakon",
            "Label @a\nScale 0 200 0\nScaleWait 0\nSetWorkCommon 1\nBreak\nScale 0 100 0\nScaleWait 0\nExit\n");
  Disc();
  Start(1);
  EXPECT_EQ(voraGetScriptCommand(1)->arg[2], 15);  // written back into the record
  int frames = 1;
  while (voraScript.work_common == 0 && frames < 40) {
    Frames(1);
    frames++;
  }
  EXPECT_EQ(frames, 16);
  EXPECT_EQ(Fake().charaScale[0].x, 2.0f);  // exactly on its target
  voraScript.work_common = 0;
  Frames(1);  // the second scale starts
  frames = 1;
  while (Running() && frames < 40) {
    Frames(1);
    frames++;
  }
  EXPECT_EQ(frames, 16);
  EXPECT_EQ(Fake().charaScale[0].y, 1.0f);
}

TEST_F(Scene, TargetPlacesTheOrbitCamera) {
  AddScript("pakon", "Target 1 0 -10 0 5 50 90\nTarget 0 0 0 0 0 0 0\nDefaultCamera\nSetWorkCommon 3\nExit\n");
  Disc();
  voraScript.iPlayerChrID = 0;
  voraScript.iNPCChrID = 5;
  Fake().charaPos[5] = K5WVector{100, 0, 200, 1};
  Fake().charaPos[0] = K5WVector{10, 0, 20, 1};
  Fake().charaRot[0] = K5WVector{0, 1.0f, 0, 1};  // the player's facing, not used without an angle
  voraStartScript(1);
  voraScript.iPlayerChrID = 0;
  voraScript.iNPCChrID = 5;
  Frames(1);
  // the resident: look-at = position + model offset (0, -40, 0) + (0, -10, 0); the eye offset
  // (0, -20, 100) plus height 5 and distance 50, turned by 90 degrees about the vertical axis
  // (the camera of the second command then follows the player)
  EXPECT_EQ(voraScript.work_common, 0);
  EXPECT_EQ(voraScriptState.camera_mode, 0);
  EXPECT_EQ(Fake().cameraType, 0);
  // run the first command alone to see its placement
  voraScriptState.pc = 0;
  ASSERT_EQ(scpCommandTable[83](0), 1);
  EXPECT_EQ(voraScriptState.camera_mode, 2);
  EXPECT_EQ(Fake().cameraType, 4);
  EXPECT_FLOAT_EQ(Fake().target.x, 100.0f);
  EXPECT_FLOAT_EQ(Fake().target.y, -50.0f);
  EXPECT_FLOAT_EQ(Fake().target.z, 200.0f);
  EXPECT_NEAR(Fake().eye.x, 250.0f, 1e-3);
  EXPECT_NEAR(Fake().eye.y, -65.0f, 1e-3);
  EXPECT_NEAR(Fake().eye.z, 200.0f, 1e-3);
  // the player without an angle: its facing is ignored
  ASSERT_EQ(scpCommandTable[83](1), 2);
  EXPECT_EQ(voraScriptState.camera_mode, 1);
  EXPECT_FLOAT_EQ(voraScriptState.cam_heading, 0.0f);
  EXPECT_NEAR(Fake().eye.x, 10.0f, 1e-3);
  EXPECT_NEAR(Fake().eye.z, 120.0f, 1e-3);
}

TEST_F(Scene, PlaceTurnAndMove) {
  AddScript("pakon",
            "Pos 0 6 100 0 200\nRot 0 3\nPan 0 6 90 0\nPanWait 0\nSetWorkCommon 1\n"
            "Move 5 3 1 2 3 4 5 6 7\nMoveWait 5\nExit\n");
  Disc();
  Start(1);
  EXPECT_EQ(Fake().charaPos[0].x, 100.0f);
  EXPECT_EQ(Fake().charaPos[0].z, 200.0f);
  EXPECT_EQ(voraGetScriptCommand(2)->arg[3], 15);
  EXPECT_EQ(voraScript.work_common, 0);
  Frames(15);
  EXPECT_EQ(voraScript.work_common, 1);
  EXPECT_NEAR(Fake().charaRot[0].y, 3.1415927f / 2, 1e-5);
  // a camera-target move with a mode outside 0, 1, 7, 8, 9 changes nothing and goes on
  EXPECT_EQ(voraScriptState.camera_mode, 0);
  EXPECT_FALSE(Running());
}

}  // namespace
