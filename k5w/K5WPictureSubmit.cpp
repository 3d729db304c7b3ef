// A picture's texture state sent through the graphics utility library: the image, levels, frames and
// palette as K5WPicture__EmitTextureState writes them into the engine's lists, then the state the
// option mask chooses (level mode and bias, texture offset and scale, blend preset, texture function,
// filters, wrap). Nothing in the system calls it; the engine's drawing uses the list writer.
#include <cmath>

#include "k5w/K5WPicture.h"
#include "platform/PlatformGu.h"
#include "platform/ge/GeCommands.h"

namespace {

void Send(uint32_t word) { sceGuSendCommandi(int(GeCommandOf(word)), int(GeArgumentOf(word))); }
void SendFloat(uint32_t command, float value) { Send(GeFloatWord(command, value)); }

}  // namespace

void K5WPicture__SubmitImage(K5WPicture* picture) {
  // at most: mode, format, flush, eight levels of four words, a palette mode and two loads of three
  uint32_t words[64];
  const uint32_t* end = K5WPicture__EmitTextureState(words, picture);
  for (const uint32_t* w = words; w < end; ++w) Send(*w);
}

void K5WPicture__SubmitState(K5WPicture* picture) {
  if (!picture) return;
  const uint32_t options = picture->options;
  if (options & 0x2) {
    // level mode 1 with the frame blend as the bias while two frames blend by level, else mode 0
    const bool blend = options & 0x1;
    float bias = blend ? std::trunc(picture->frameBlend * 16.0f) : 0.0f;
    int32_t b = !(bias > -128.0f) ? -128 : bias > 127.0f ? 127 : int32_t(bias);  // NaN: -128
    Send(GeWord(GE_TEX_LEVEL, (blend ? 1u : 0u) | (uint32_t(b) & 0xFF) << 16));
  }
  if (options & 0x4) {
    const bool transform = picture->flags & 0x20;
    const K5WVector& t = picture->uvTransform;
    SendFloat(GE_TEX_OFFSET_U, transform ? t.x : 0.0f);
    SendFloat(GE_TEX_OFFSET_V, transform ? t.y : 0.0f);
    SendFloat(GE_TEX_SCALE_U, transform ? t.z : 1.0f);
    SendFloat(GE_TEX_SCALE_V, transform ? t.w : 1.0f);
  }
  if ((options & 0x100) && picture->blendPreset >= 0 && picture->blendPreset < 7) {
    // the presets' fixed source colour is white
    const K5WPictureBlend& p = K5WPicture__GetBlendTable()[picture->blendPreset];
    sceGuBlendFunc(p.operation, p.source, p.destination, 0xFFFFFFFFu, p.fixedDestination);
  }
  if (options & 0x200)
    Send(GeWord(GE_TEX_FUNC, (uint32_t(picture->texFunction[0]) & 7) | (uint32_t(picture->texFunction[1]) & 1) << 8));
  if (options & 0x400)
    Send(GeWord(GE_TEX_FILTER, (uint32_t(picture->filter[0]) & 7) | (uint32_t(picture->filter[1]) & 1) << 8));
  if (options & 0x800)
    Send(GeWord(GE_TEX_WRAP, (uint32_t(picture->wrap[0]) & 1) | (uint32_t(picture->wrap[1]) & 1) << 8));
}

void K5WPicture__Submit(K5WPicture* picture) {
  K5WPicture__SubmitImage(picture);
  K5WPicture__SubmitState(picture);
}
