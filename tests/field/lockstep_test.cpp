// The frame loop and the ad-hoc link in lockstep: each frame of the loop ends a frame of the link, so
// two game processes on one hub run frame by frame together.
#include <gtest/gtest.h>

#include "field/FieldFixture.h"
#include "gxo/kmMain.h"
#include "platform/PlatformAdhoc.h"
#include "platform/PlatformAdhocHub.h"

namespace {

class Lockstep : public FieldFixture {};

TEST_F(Lockstep, EveryFrameOfTheLoopEndsAFrameOfTheLink) {
  PlatformAdhocHub hub(true);
  ASSERT_NE(hub.port(), 0);
  const uint8_t mac[6] = {0x02, 0, 0, 0, 0x55, 0x01};
  auto console = PlatformAdhocNewConsole(mac, hub.address());
  PlatformAdhocUse(console);
  ASSERT_EQ(sceNetAdhocInit(), 0);
  const SceNetAdhocctlAdhocId product{0, {'Z', 'Q', 'P', 'V', '4', '8', '2', '1', '3'}, {}};
  ASSERT_EQ(sceNetAdhocctlInit(8192, 16, &product), 0);
  const uint8_t group[8] = {'K', 'O', 'R', 'I', 'M', 'O', 'S', 'A'};
  ASSERT_EQ(PlatformAdhocConnect(group), 0);
  ASSERT_TRUE(hub.WaitMembers(1));
  const uint32_t before = hub.frame();
  for (int i = 0; i < 3; i++) kmFrameLoopOnce();
  EXPECT_EQ(hub.frame(), before + 3);
  sceNetAdhocctlTerm();
  sceNetAdhocTerm();
  PlatformAdhocUse(nullptr);
}

}  // namespace
