/*
 * Unpacks the format fields of a vertex type word, then lays the present components out with a
 * running offset to get their positions and the vertex size. The result is written before the
 * validity test, so it is filled in even on false.
 */
#include "platform/ge/GeVertex.h"

#include "platform/ge/GeCommands.h"

namespace {

// A zero size, as colour formats 1-3 give, leaves the offset unchanged and avoids dividing by
// zero.
uint32_t Align(uint32_t offset, uint32_t a) { return a ? (offset + a - 1) / a * a : offset; }

}  // namespace

bool GeVertexLayoutOf(uint32_t vt, GeVertexLayout* out) {
  GeVertexLayout l{};
  l.texFormat = static_cast<uint8_t>((vt & GE_VT_TEX_MASK) >> GE_VT_TEX_SHIFT);
  l.colorFormat = static_cast<uint8_t>((vt & GE_VT_COLOR_MASK) >> GE_VT_COLOR_SHIFT);
  l.normalFormat = static_cast<uint8_t>((vt & GE_VT_NORMAL_MASK) >> GE_VT_NORMAL_SHIFT);
  l.posFormat = static_cast<uint8_t>((vt & GE_VT_POS_MASK) >> GE_VT_POS_SHIFT);
  l.weightFormat = static_cast<uint8_t>((vt & GE_VT_WEIGHT_MASK) >> GE_VT_WEIGHT_SHIFT);
  l.indexFormat = static_cast<uint8_t>((vt & GE_VT_INDEX_MASK) >> GE_VT_INDEX_SHIFT);
  // The field stores the count less one, so without weights it must be overridden to 0.
  l.weightCount = static_cast<uint8_t>(l.weightFormat ? ((vt & GE_VT_WEIGHTS_MASK) >> GE_VT_WEIGHTS_SHIFT) + 1 : 0);
  l.morphCount = static_cast<uint8_t>(((vt & GE_VT_MORPHS_MASK) >> GE_VT_MORPHS_SHIFT) + 1);
  l.through = (vt & GE_VT_THROUGH) ? 1 : 0;

  uint32_t offset = 0, largest = 1;
  // Each call advances the shared offset, so the order of the calls below is the component order
  // in memory.
  auto place = [&](uint32_t elementSize, uint32_t elements) {
    offset = Align(offset, elementSize);
    uint32_t at = offset;
    offset += elementSize * elements;
    if (elementSize > largest) largest = elementSize;
    return static_cast<uint8_t>(at);
  };
  if (l.weightFormat) l.weightOffset = place(GeElementSize(l.weightFormat), l.weightCount);
  if (l.texFormat) l.texOffset = place(GeElementSize(l.texFormat), 2);
  if (l.colorFormat) l.colorOffset = place(GeColorSize(l.colorFormat), 1);
  if (l.normalFormat) l.normalOffset = place(GeElementSize(l.normalFormat), 3);
  if (l.posFormat) l.posOffset = place(GeElementSize(l.posFormat), 3);
  l.alignment = static_cast<uint8_t>(largest);
  // Tail padding keeps the next vertex aligned: float texture, 8888 colour and 8-bit position end
  // at 15, so stride is 16.
  l.stride = static_cast<uint16_t>(Align(offset, largest));
  l.vertexBytes = static_cast<uint16_t>(l.stride * l.morphCount);
  *out = l;
  bool colourOk = l.colorFormat == 0 || l.colorFormat >= 4;
  return l.posFormat != 0 && colourOk && l.indexFormat != 3;
}
