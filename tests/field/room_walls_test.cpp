// The player's room r001 (map 99) on the sample disc: its left, right and back walls stop the player,
// the near side stays open.
#include <gtest/gtest.h>

#include <string>

#include "field/FieldFixture.h"
#include "game/field/qujChara.h"
#include "game/field/qujField.h"
#include "game/field/qujPlayer.h"
#include "game/state/wemPlayer.h"
#include "gxo/kmMain.h"

namespace {

class RoomWalls : public FieldFixture {
 protected:
  // Enters the room on the cell and waits for the opening wipe, which holds the player still.
  void Enter(int32_t x, int32_t z) { EnterAfterTheWipe(99, x, z); }
  // Holds the stick at (sx, sy) for the frames and gives the player's last position.
  K5WVector Push(const char* stick, int frames) {
    const int first = PlatformPadFramesRead() + 1;
    const std::string line =
        std::to_string(first) + "-" + std::to_string(first + frames - 1) + " stick:" + stick + "\n";
    std::string error;
    EXPECT_TRUE(PlatformPadParseScript(line, &error)) << error;
    for (int i = 0; i < frames; i++) kmFrameLoopOnce();
    K5WVector p;
    qujPlayerGetPos(&p);
    return p;
  }
};

// The room's floor spans x 0..280 and z 0..240; its walls stand at x 0, x 280 and z 240, and the
// player's figure has a radius of 10.
TEST_F(RoomWalls, TheWallsStopThePlayerAndTheNearSideIsOpen) {
  Enter(3, 0);
  const K5WVector back = Push("128,0", 120);
  EXPECT_LE(back.z, 240.0f - 10.0f + 0.01f);
  EXPECT_GT(back.z, 200.0f);
  EXPECT_TRUE(qujCharaIsCollided(qujPlayerGetCharaSlot()));
  EXPECT_FLOAT_EQ(back.y, 0.0f);  // still on the floor, not slid under the wall
  EXPECT_EQ(kmwemGetPlayerMapID(), 99);

  const K5WVector right = Push("255,128", 120);
  EXPECT_LE(right.x, 280.0f - 10.0f + 0.01f);
  EXPECT_GT(right.x, 240.0f);

  const K5WVector left = Push("0,128", 120);
  EXPECT_GE(left.x, 10.0f - 0.01f);
  EXPECT_LT(left.x, 40.0f);

  // towards the camera nothing stops the player: it walks off the floor
  const K5WVector open = Push("128,255", 120);
  EXPECT_LT(open.z, 0.0f);
}

}  // namespace
