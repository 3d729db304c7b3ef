/*
 * Clips triangles on the processor and appends the resulting draws to a graphics engine command
 * list. K5WClip__WriteStrip decides whether a draw needs this; K5WClip__Primitive then decodes and
 * transforms vertices three at a time and compares their outcodes. Triangles inside the volume are
 * drawn from the source vertices, while crossing ones go to K5WClip__Triangle, which writes new
 * vertices into the list itself. These functions take the current list position and return the
 * next one; null from the first two means that the room ran out.
 */
#include "k5w/K5WClip.h"

#include <cmath>
#include <cstring>

#include "k5w/K5WGe.h"
#include "platform/ge/GeCommands.h"

namespace {

constexpr int kPolygonMax = 10;  // a triangle cut by six planes, and the closing copy
// Room one step of the clipper may write: a clipped triangle's fan (at most nine vertices of the
// output type) or a triangle copied from the source (three vertices), with its draw.
constexpr uintptr_t kStepBytes = 1024;

// Whether one more step fits before end (none: the caller made sure of the room).
bool Room(const uint32_t* out, const uint32_t* end) {
  // The order is tested first because the subtraction is unsigned and would wrap for a position
  // past the end. The largest fan is 9 vertices of 36 bytes, 324 in all, plus its commands.
  const auto o = reinterpret_cast<uintptr_t>(out), e = reinterpret_cast<uintptr_t>(end);
  return !end || (o <= e && e - o >= kStepBytes);
}

float F32(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Signed distance to one plane of the clip volume (the outcode's bit order); inside when <= 0.
float Distance(const K5WVector& c, int bit) {
  // Not scaled to a true length, since just the sign and the ratio of two distances to one plane
  // are used. For bit 0, x = 3 and w = 2 give 1, outside.
  switch (bit) {
    case 0: return c.x - c.w;
    case 1: return c.y - c.w;
    case 2: return c.z - c.w;
    case 3: return -(c.x + c.w);
    case 4: return -(c.y + c.w);
    default: return -(c.z + c.w);
  }
}

uint32_t IndexOf(const uint8_t* indices, uint32_t indexSize, uint32_t i) {
  if (!indices) return i;
  return indexSize == 1 ? indices[i] : U16(indices + 2 * i);
}

struct Source {
  const uint8_t* vertices;
  const uint8_t* indices;  // none for a plain list
  uint32_t indexSize;
  K5WVertexLayout layout;
  const K5WMatrix* clip;

  const uint8_t* Vertex(uint32_t k) const { return vertices + static_cast<size_t>(k) * layout.ge.vertexBytes; }
  // Decodes and transforms vertex number k of the draw (through the indices); returns its outcode.
  uint32_t Read(K5WDecodedVertex* v, uint32_t k) const {
    const uint8_t* data = Vertex(IndexOf(indices, indexSize, k));
    // Decode leaves position and clip unset and Transform fills them, so a vertex needs both
    // calls.
    K5WVertex__Decode(v, data, &layout);
    return K5WVertex__Transform(v, data, &layout, clip);
  }
};

uint32_t* Draw(uint32_t* p, uint32_t vertexType, uint32_t primitive, uint32_t count, const void* indices,
               const void* vertices) {
  return K5WGe__Draw(p, primitive, vertexType, count, indices, vertices);
}

// A run of strip triangles first .. last (inclusive) drawn from the source; an odd first triangle is
// copied in the order first, first + 2, first + 1 to keep its winding.
uint32_t* WriteRun(uint32_t* p, const Source& s, uint32_t vertexType, uint32_t first, uint32_t last) {
  if (first > last) return p;
  // The engine counts winding from the start of a draw, so a strip cannot simply begin at an odd
  // triangle. For first = 3 and last = 6, vertices 3, 5, 4 are copied as one triangle, and the
  // rest starts at 4 with 6 - 4 + 3 = 5 vertices.
  if (first & 1) {
    const uint32_t stride = s.layout.ge.vertexBytes;
    // The copy lies inside the command list, behind the two words with which K5WGe__SkipData
    // passes over it.
    uint8_t* copy = reinterpret_cast<uint8_t*>(p + 2);
    uint32_t* after = K5WGe__SkipData(p, 3 * stride);
    const uint32_t order[3] = {first, first + 2, first + 1};
    for (int i = 0; i < 3; ++i) std::memcpy(copy + i * stride, s.Vertex(order[i]), stride);
    p = Draw(after, vertexType, GE_PRIM_TRIANGLE_STRIP, 3, nullptr, copy);
    if (++first > last) return p;
  }
  return Draw(p, vertexType, GE_PRIM_TRIANGLE_STRIP, last - first + 3, nullptr, s.Vertex(first));
}

}  // namespace

void K5WVertex__GetLayout(uint32_t vertexType, K5WVertexLayout* layout) {
  GeVertexLayoutOf(vertexType, &layout->ge);
  layout->stride = layout->ge.stride;
  // 511 sets the texture, colour, normal and position fields; those the source lacks are taken
  // out. Texture and position alone give 511 - 28 - 96 = 387. No index format is set, so clipped
  // vertices are drawn in order.
  uint32_t out = 511;
  if (!layout->ge.texFormat) out -= 3;
  if (!layout->ge.colorFormat) out -= 28;
  if (!layout->ge.normalFormat) out -= 96;
  layout->outputType = out;
}

// Integers are scaled so that 128 or 32768 means 1: an unsigned byte of 64 gives 0.5 and 255 about
// 1.99, a signed -128 gives -1. Components beyond count stay zero.
void K5WVertex__DecodeVector(K5WVector* out, const uint8_t* data, uint32_t format, uint32_t count, bool isSigned) {
  float v[3] = {0, 0, 0};
  for (uint32_t i = 0; i < count; ++i) {
    switch (format) {
      case GE_VT_8BIT:
        v[i] =
            isSigned ? static_cast<float>(static_cast<int8_t>(data[i])) / 128.0f : static_cast<float>(data[i]) / 128.0f;
        break;
      case GE_VT_16BIT: {
        uint16_t u = U16(data + 2 * i);
        v[i] = isSigned ? static_cast<float>(static_cast<int16_t>(u)) / 32768.0f : static_cast<float>(u) / 32768.0f;
        break;
      }
      case GE_VT_FLOAT: v[i] = F32(data + 4 * i); break;
      default: break;
    }
  }
  *out = {v[0], v[1], v[2], 0};
}

// Red sits in the lowest bits and a channel is divided by its largest value, so 0xF00F in 4444 is
// red 1, green 0, blue 0, alpha 1. A vertex without colour becomes opaque white.
void K5WVertex__DecodeColor(K5WColor* out, const uint8_t* data, uint32_t format) {
  switch (format) {
    case GE_VT_COLOR_5650: {
      uint16_t c = U16(data);
      *out = {(c & 31) / 31.0f, ((c >> 5) & 63) / 63.0f, ((c >> 11) & 31) / 31.0f, 1};
      break;
    }
    case GE_VT_COLOR_5551: {
      uint16_t c = U16(data);
      *out = {(c & 31) / 31.0f, ((c >> 5) & 31) / 31.0f, ((c >> 10) & 31) / 31.0f, (c & 0x8000) ? 1.0f : 0.0f};
      break;
    }
    case GE_VT_COLOR_4444: {
      uint16_t c = U16(data);
      *out = {(c & 15) / 15.0f, ((c >> 4) & 15) / 15.0f, ((c >> 8) & 15) / 15.0f, ((c >> 12) & 15) / 15.0f};
      break;
    }
    case GE_VT_COLOR_8888: *out = {data[0] / 255.0f, data[1] / 255.0f, data[2] / 255.0f, data[3] / 255.0f}; break;
    default: *out = {1, 1, 1, 1}; break;
  }
}

void K5WVertex__Decode(K5WDecodedVertex* v, const uint8_t* data, const K5WVertexLayout* l) {
  const GeVertexLayout& g = l->ge;
  K5WVertex__DecodeVector(&v->uv, data + g.texOffset, g.texFormat, g.texFormat ? 2 : 0, false);
  K5WVertex__DecodeColor(&v->colour, data + g.colorOffset, g.colorFormat);
  K5WVertex__DecodeVector(&v->normal, data + g.normalOffset, g.normalFormat, g.normalFormat ? 3 : 0, true);
}

uint32_t K5WVertex__Transform(K5WDecodedVertex* v, const uint8_t* data, const K5WVertexLayout* l,
                              const K5WMatrix* clip) {
  // Reads three floats whatever the layout says, which is why K5WClip__WriteStrip clips only draws
  // with float positions.
  const uint8_t* p = data + l->ge.posOffset;
  v->position = {F32(p), F32(p + 4), F32(p + 8), 1};
  K5WMatrix__TransformVector(&v->clip, clip, &v->position);
  return K5WVertex__Outcode(&v->clip);
}

uint32_t K5WVertex__Outcode(const K5WVector* c) {
  // x > |w| implies x > w, which is a half-space, so a triangle whose vertices share a bit has no
  // part inside. The bit order must match Distance; K5WCamera__TestBox uses a different one.
  float w = std::fabs(c->w);
  return (c->x > w ? 1u : 0u) | (c->y > w ? 2u : 0u) | (c->z > w ? 4u : 0u) | (c->x < -w ? 8u : 0u) |
         (c->y < -w ? 16u : 0u) | (c->z < -w ? 32u : 0u);
}

void K5WVertex__Lerp(K5WDecodedVertex* out, const K5WDecodedVertex* a, const K5WDecodedVertex* b, float t) {
  // Built in a local, so out may be the same vertex as a or b.
  K5WDecodedVertex r;
  K5WVector__Lerp(&r.position, &b->position, &a->position, t);
  K5WVector__Lerp(&r.normal, &b->normal, &a->normal, t);
  K5WVector__Lerp(&r.uv, &b->uv, &a->uv, t);
  K5WColor__Lerp(&r.colour, &b->colour, &a->colour, t);
  K5WVector__Lerp(&r.clip, &b->clip, &a->clip, t);
  *out = r;
}

// Cuts the triangle against one plane after another, swapping two buffers, and writes what is left
// as a fan. An odd strip triangle has its last two vertices exchanged to keep its winding. Room is
// not checked here; the caller must have done so.
uint32_t* K5WClip__Triangle(uint32_t* out, const K5WDecodedVertex* v0, const K5WDecodedVertex* v1,
                            const K5WDecodedVertex* v2, uint32_t outputType, bool odd) {
  K5WDecodedVertex buffers[2][kPolygonMax];
  K5WDecodedVertex* poly = buffers[0];
  K5WDecodedVertex* next = buffers[1];
  poly[0] = *v0;
  poly[1] = odd ? *v2 : *v1;
  poly[2] = odd ? *v1 : *v2;
  int n = 3;
  static constexpr int kPlanes[6] = {5, 4, 3, 2, 1, 0};
  for (int bit : kPlanes) {
    // n is at most 9, as the loop below stops adding there, so the copy fits the tenth place and
    // the last edge needs no wrap-around.
    poly[n] = poly[0];  // close the loop
    int m = 0;
    for (int i = 0; i < n && m < kPolygonMax - 1; ++i) {
      const K5WDecodedVertex& c = poly[i];
      const K5WDecodedVertex& d = poly[i + 1];
      float dc = Distance(c.clip, bit), dn = Distance(d.clip, bit);
      bool cin = dc <= 0, nin = dn <= 0;
      if (cin) next[m++] = c;
      // The ends lie on different sides, so dn - dc cannot be zero. dc = -1 and dn = 3 give t =
      // 0.25, a quarter of the way from c to d.
      if (cin != nin && m < kPolygonMax - 1) K5WVertex__Lerp(&next[m++], &c, &d, std::fabs(dc / (dn - dc)));
    }
    // A triangle that passes outside a corner of the volume shares no outcode bit, so it is found
    // empty only here, and nothing is written.
    if (m == 0) return out;
    K5WDecodedVertex* t = poly;
    poly = next;
    next = t;
    n = m;
  }

  // the fan: inline vertex data in the output type, then its draw
  GeVertexLayout l;
  GeVertexLayoutOf(outputType, &l);
  uint8_t* data = reinterpret_cast<uint8_t*>(out + 2);
  for (int i = 0; i < n; ++i) {
    uint8_t* v = data + i * l.stride;
    std::memset(v, 0, l.stride);
    if (l.texFormat) std::memcpy(v + l.texOffset, &poly[i].uv.x, 8);
    if (l.colorFormat) {
      uint32_t c = K5WColor__ToRGBA8888(&poly[i].colour);
      std::memcpy(v + l.colorOffset, &c, 4);
    }
    if (l.normalFormat) std::memcpy(v + l.normalOffset, &poly[i].normal.x, 12);
    // The untransformed position goes out, because the engine transforms the fan itself; the clip
    // vector served to find the cuts.
    std::memcpy(v + l.posOffset, &poly[i].position.x, 12);
  }
  uint32_t* p = K5WGe__SkipData(out, static_cast<uint32_t>(n) * l.stride);
  return Draw(p, outputType, GE_PRIM_TRIANGLE_FAN, static_cast<uint32_t>(n), nullptr, data);
}

uint32_t* K5WClip__Primitive(uint32_t* out, const K5WMatrix* clip, uint32_t primitive, uint32_t vertexType,
                             uint32_t count, const void* indices, const void* vertices, const uint32_t* end) {
  Source s;
  K5WVertex__GetLayout(vertexType, &s.layout);
  s.vertices = static_cast<const uint8_t*>(vertices);
  s.indexSize = GeIndexSize(s.layout.ge.indexFormat);
  s.indices = s.indexSize ? static_cast<const uint8_t*>(indices) : nullptr;
  s.clip = clip;
  const uint32_t outType = s.layout.outputType;
  K5WDecodedVertex v[3];

  if (primitive == GE_PRIM_TRIANGLES) {
    // Leftover vertices are ignored: a count of 8 gives two triangles.
    for (uint32_t t = 0; t + 3 <= count; t += 3) {
      uint32_t c0 = s.Read(&v[0], t), c1 = s.Read(&v[1], t + 1), c2 = s.Read(&v[2], t + 2);
      if (c0 & c1 & c2) continue;
      if (!Room(out, end)) return nullptr;
      if (c0 | c1 | c2) {
        out = K5WClip__Triangle(out, &v[0], &v[1], &v[2], outType, false);
      } else if (s.indices) {
        // The index pointer advances but the vertex base stays, since index values count from the
        // start of the array.
        out = Draw(out, vertexType, GE_PRIM_TRIANGLES, 3, s.indices + t * s.indexSize, vertices);
      } else {
        out = Draw(out, vertexType, GE_PRIM_TRIANGLES, 3, nullptr, s.Vertex(t));
      }
    }
    return out;
  }

  // count - 2 further down is unsigned and would wrap for a shorter strip.
  if (count < 3) return out;
  if (s.indices) {
    for (uint32_t i = 2; i < count; ++i) {
      uint32_t c0 = s.Read(&v[0], i - 2), c1 = s.Read(&v[1], i - 1), c2 = s.Read(&v[2], i);
      if (c0 & c1 & c2) continue;
      if (!Room(out, end)) return nullptr;
      if (c0 | c1 | c2)
        out = K5WClip__Triangle(out, &v[0], &v[1], &v[2], outType, i & 1);
      else
        out = Draw(out, vertexType, GE_PRIM_TRIANGLE_STRIP, 3, s.indices + (i - 2) * s.indexSize, vertices);
    }
    return out;
  }

  // u is the first triangle not yet written. Eight vertices form triangles 0 to 5; if only 3
  // crosses, the output is run 0..2, the fan for 3, then run 4..5. Triangles wholly outside stay
  // in their run for the engine to discard, so they do not split the strip.
  uint32_t u = 0;
  for (uint32_t k = 0; k + 3 <= count; ++k) {
    uint32_t c0 = s.Read(&v[0], k), c1 = s.Read(&v[1], k + 1), c2 = s.Read(&v[2], k + 2);
    if ((c0 | c1 | c2) && !(c0 & c1 & c2)) {
      if (!Room(out, end)) return nullptr;
      // With k = 0 there is no run, and k - 1 would wrap. Run and fan are separate steps, so the
      // room is checked again between them.
      if (k > u) out = WriteRun(out, s, vertexType, u, k - 1);
      if (!Room(out, end)) return nullptr;
      out = K5WClip__Triangle(out, &v[0], &v[1], &v[2], outType, k & 1);
      u = k + 1;
    }
  }
  if (count - 2 > u) {
    if (!Room(out, end)) return nullptr;
    out = WriteRun(out, s, vertexType, u, count - 3);
  }
  return out;
}

uint32_t* K5WClip__WriteStrip(uint32_t* out, const K5WMatrix* clip, uint32_t primitive, uint32_t vertexType,
                              uint32_t count, const void* indices, const void* vertices, const uint32_t* end) {
  const bool floatPositions = ((vertexType & GE_VT_POS_MASK) >> GE_VT_POS_SHIFT) == GE_VT_FLOAT;
  // Only triangle lists and strips are clipped; points, lines, fans and sprites fall through to a
  // plain draw, as do vertices flagged not clippable or without float positions.
  if (!(vertexType & GE_VT_NOT_CLIPPABLE) && floatPositions) {
    if (primitive == GE_PRIM_TRIANGLES || primitive == GE_PRIM_TRIANGLE_STRIP)
      return K5WClip__Primitive(out, clip, primitive, vertexType, count, indices, vertices, end);
    if (primitive > GE_PRIM_SPRITES) return out;
  }
  if (!Room(out, end)) return nullptr;
  return Draw(out, vertexType, primitive, count, indices, vertices);
}
