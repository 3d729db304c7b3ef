#include "k5w/K5WPrim.h"

#include "k5w/K5WGe.h"
#include "platform/ge/GeCommands.h"

namespace {

uint32_t* Put(uint32_t* out, uint32_t command, uint32_t argument) {
  *out = GeWord(command, argument);
  return out + 1;
}

}  // namespace

uint32_t* K5WPacket__EmitBlend(uint32_t* p, uint32_t preset) {
  struct Preset {
    uint32_t alpha, fixA, fixB;
  };
  Preset b;
  switch (preset) {
    case 0:
      return p;
    case 1:
      b = {0x0AA, 0x000000, 0xFFFFFF};
      break;
    case 2:
      b = {0x0AA, 0xFFFFFF, 0x000000};
      break;
    case 17:
      b = {0x0A2, 0x000000, 0xFFFFFF};
      break;
    case 18:
      b = {0x2A2, 0x000000, 0xFFFFFF};
      break;
    case 32:
      b = {0x054, 0x000000, 0x000000};
      break;
    case 33:
      b = {0x0A4, 0x000000, 0xFFFFFF};
      break;
    case 34:
      b = {0x2A4, 0x000000, 0xFFFFFF};
      break;
    default:
      b = {0x032, 0x000000, 0x000000};
      break;
  }
  p = Put(p, GE_BLEND, b.alpha);
  p = Put(p, GE_BLEND_FIXED_A, b.fixA);
  return Put(p, GE_BLEND_FIXED_B, b.fixB);
}

uint32_t* K5WContext__EmitInitialState(uint32_t* p) {
  p = K5WPacket__EmitBlend(p, 16);
  p = K5WGe__EnableBlend(p, 1);
  p = K5WGe__EnableAlphaTest(p, 1);
  p = K5WGe__AlphaTest(p, GE_TEST_GREATER, 0, 0xFF);
  p = K5WGe__EnableDepthTest(p, 1);
  p = Put(p, GE_DEPTH_TEST, GE_TEST_GREATER_EQUAL);
  p = K5WGe__EnableStencilTest(p, 0);
  p = Put(p, GE_CULL_ENABLE, 0);
  p = K5WGe__EnableFog(p, 0);
  p = Put(p, GE_COLOR_TEST_ENABLE, 0);
  p = Put(p, GE_LOGIC_OP_ENABLE, 0);
  p = K5WGe__EnableTexture(p, 0);
  p = Put(p, GE_SCISSOR1, 0);
  return Put(p, GE_SCISSOR2, 479 | 271 << 10);
}
