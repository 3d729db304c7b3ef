#include "k5w/K5WPrim.h"

#include <cmath>
#include <cstring>

#include "k5w/K5WCamera.h"
#include "k5w/K5WClip.h"
#include "k5w/K5WFog.h"
#include "k5w/K5WGe.h"
#include "k5w/K5WRenderStage.h"
#include "platform/ge/GeCommands.h"

namespace {

K5WVector gScale2D = {1, 1, 1, 1};
K5WVector gOffset2D = {0, 0, 0, 0};

uint32_t* Put(uint32_t* out, uint32_t command, uint32_t argument) {
  *out = GeWord(command, argument);
  return out + 1;
}

int16_t S16(float v) {
  if (!(v == v)) return 0;
  if (v >= 32767.0f) return 32767;
  if (v <= -32768.0f) return -32768;
  return static_cast<int16_t>(v);
}

void Coordinates(uint8_t* out, const K5WVector& v) {
  const int16_t c[3] = {S16(v.x * gScale2D.x + gOffset2D.x), S16(v.y * gScale2D.y + gOffset2D.y),
                        S16(v.z * gScale2D.z + gOffset2D.z)};
  std::memcpy(out, c, 6);
}

void Texels(uint8_t* out, const K5WVector& uv) {
  const int16_t t[2] = {S16(uv.x), S16(uv.y)};
  std::memcpy(out, t, 4);
}

void Colour(uint8_t* out, const K5WColor& c) {
  uint32_t packed = K5WColor__ToRGBA8888(&c);
  std::memcpy(out, &packed, 4);
}

// A 2D draw: inline vertices in the given format, the flat colour, texturing, the draw.
uint32_t* Draw2D(uint32_t* p, uint32_t primitive, uint32_t format, uint32_t n, const K5WVector* positions,
                 const K5WVector* uvs, const K5WColor* colours, bool flat) {
  const uint32_t stride = format == kK5WVertex2D        ? 6
                          : format == kK5WVertex2DUV    ? 10
                          : format == kK5WVertex2DColor ? 12
                                                        : 16;
  uint8_t* data;
  uint32_t* after = K5WPrim__SkipData(p, stride * n, &data);
  std::memset(data, 0, stride * n);
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t* v = data + stride * i;
    switch (format) {
      case kK5WVertex2D: Coordinates(v, positions[i]); break;
      case kK5WVertex2DUV:
        Texels(v, uvs[i]);
        Coordinates(v + 4, positions[i]);
        break;
      case kK5WVertex2DColor:
        Colour(v, colours[i]);
        Coordinates(v + 4, positions[i]);
        break;
      default:
        Texels(v, uvs[i]);
        Colour(v + 4, colours[i]);
        Coordinates(v + 8, positions[i]);
        break;
    }
  }
  p = after;
  if (flat) p = K5WGe__MaterialColors(p, 1, K5WColor__ToRGBA8888(colours));
  p = K5WGe__EnableTexture(p, uvs ? 1 : 0);
  return K5WGe__Draw(p, primitive, format, n, nullptr, data);
}

constexpr uint32_t kVertexUV = 3, kVertexColour = 7u << 2, kVertexNormal = 3u << 5, kVertexPosition = 3u << 7;

uint32_t BatchType(const K5WVector* normals, const K5WColor* colours, const K5WVector* uvs) {
  return kVertexPosition | (uvs ? kVertexUV : 0) | (colours ? kVertexColour : 0) | (normals ? kVertexNormal : 0);
}

// The strips of a batch: inline data and a draw (or the clipper) per strip.
uint32_t* Strips(uint32_t* p, uint32_t primitive, uint32_t minRun, uint32_t count, const K5WVector* positions,
                 const K5WVector* normals, const K5WColor* colours, const K5WVector* uvs, const uint8_t* flags,
                 uint32_t clip, K5WRenderStage* stage) {
  const uint32_t type = BatchType(normals, colours, uvs);
  K5WPrim__SplitStrips(count, flags, minRun, [&](uint32_t first, uint32_t n) {
    uint8_t* data;
    p = K5WPrim__WriteVertexData(p, &data, first, n, positions, normals, colours, uvs);
    const K5WCamera* camera = stage ? stage->camera : nullptr;
    if (clip && camera)
      p = K5WClip__WriteStrip(p, &camera->blendedViewProj, primitive, type, n, nullptr, data, nullptr);
    else
      p = K5WGe__Draw(p, primitive, type, n, nullptr, data);
  });
  return p;
}

uint32_t* White(uint32_t* p) { return K5WGe__MaterialColorsAll(p, 0xFFFFFFFF); }

}  // namespace

// ---- render-state blocks ----

uint32_t* K5WPacket__EmitBlend(uint32_t* p, uint32_t preset) {
  struct Preset {
    uint32_t alpha, fixA, fixB;
  };
  Preset b;
  switch (preset) {
    case K5W_BLEND_NONE: return p;
    case K5W_BLEND_KEEP: b = {0x0AA, 0x000000, 0xFFFFFF}; break;
    case K5W_BLEND_REPLACE: b = {0x0AA, 0xFFFFFF, 0x000000}; break;
    case K5W_BLEND_ADD: b = {0x0A2, 0x000000, 0xFFFFFF}; break;
    case K5W_BLEND_SUBTRACT: b = {0x2A2, 0x000000, 0xFFFFFF}; break;
    case K5W_BLEND_DEST_ALPHA: b = {0x054, 0x000000, 0x000000}; break;
    case K5W_BLEND_ADD_DEST_ALPHA: b = {0x0A4, 0x000000, 0xFFFFFF}; break;
    case K5W_BLEND_SUBTRACT_DEST_ALPHA: b = {0x2A4, 0x000000, 0xFFFFFF}; break;
    default:  // K5W_BLEND_NORMAL and every other number
      b = {0x032, 0x000000, 0x000000};
      break;
  }
  p = Put(p, GE_BLEND, b.alpha);
  p = Put(p, GE_BLEND_FIXED_A, b.fixA);
  return Put(p, GE_BLEND_FIXED_B, b.fixB);
}

uint32_t* K5WContext__EmitInitialState(uint32_t* p) {
  p = K5WPacket__EmitBlend(p, K5W_BLEND_NORMAL);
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

uint32_t* K5WRenderStage__EmitCamera(uint32_t* p, K5WRenderStage* stage) {
  const K5WCamera* c = stage->camera;
  if (!c) return p;
  p = K5WGe__WriteMatrixByKind(p, 1, &c->geView);
  p = K5WGe__WriteMatrixByKind(p, 0, &c->geProj);
  const K5WMatrix& t = c->visibleViewport;
  *p++ = GeFloatWord(GE_VIEWPORT_SX, t.m[0][0]);
  *p++ = GeFloatWord(GE_VIEWPORT_SY, t.m[1][1]);
  *p++ = GeFloatWord(GE_VIEWPORT_SZ, t.m[2][2]);
  *p++ = GeFloatWord(GE_VIEWPORT_TX, t.m[3][0]);
  *p++ = GeFloatWord(GE_VIEWPORT_TY, t.m[3][1]);
  *p++ = GeFloatWord(GE_VIEWPORT_TZ, t.m[3][2]);
  p = Put(p, GE_MIN_DEPTH, static_cast<uint32_t>(c->zf) & 0xFFFF);
  p = Put(p, GE_MAX_DEPTH, static_cast<uint32_t>(c->zn) & 0xFFFF);
  K5WGe__SetRegion(c->viewport[0], c->viewport[1], c->viewport[2], c->viewport[3]);
  return K5WGe__Scissor(p, 1);
}

uint32_t* K5WPrim__EmitWorldMatrix(uint32_t* p, const K5WMatrix* matrix) {
  return matrix ? K5WGe__WriteMatrixByKind(p, 2, matrix) : p;
}

uint32_t* K5WPrim__EmitMatrix(uint32_t* p, uint32_t which, const K5WMatrix* matrix) {
  return K5WGe__WriteMatrixByKind(p, which, matrix);
}

uint32_t* K5WPrim__SkipData(uint32_t* p, uint32_t n, uint8_t** data) {
  *data = reinterpret_cast<uint8_t*>(p + 2);
  return K5WGe__SkipData(p, n);
}

void K5WPrim__SetScale2D(const K5WVector* scale) { gScale2D = *scale; }
void K5WPrim__SetOffset2D(const K5WVector* offset) { gOffset2D = *offset; }

// ---- 2D primitives ----

uint32_t* K5WPrim__DrawRect2D(uint32_t* p, const K5WVector* c, const K5WColor* colour) {
  return Draw2D(p, GE_PRIM_SPRITES, kK5WVertex2D, 2, c, nullptr, colour, true);
}
uint32_t* K5WPrim__DrawRect2DUV(uint32_t* p, const K5WVector* c, const K5WVector* uvs, const K5WColor* colour) {
  return Draw2D(p, GE_PRIM_SPRITES, kK5WVertex2DUV, 2, c, uvs, colour, true);
}
uint32_t* K5WPrim__DrawTriangle2DFlat(uint32_t* p, const K5WVector* v, const K5WColor* colour) {
  return Draw2D(p, GE_PRIM_TRIANGLES, kK5WVertex2D, 3, v, nullptr, colour, true);
}
uint32_t* K5WPrim__DrawTriangle2DFlatUV(uint32_t* p, const K5WVector* v, const K5WVector* uvs, const K5WColor* colour) {
  return Draw2D(p, GE_PRIM_TRIANGLES, kK5WVertex2DUV, 3, v, uvs, colour, true);
}
uint32_t* K5WPrim__DrawTriangle2DColor(uint32_t* p, const K5WVector* v, const K5WColor* colours) {
  return Draw2D(p, GE_PRIM_TRIANGLES, kK5WVertex2DColor, 3, v, nullptr, colours, false);
}
uint32_t* K5WPrim__DrawTriangle2D(uint32_t* p, const K5WVector* v, const K5WVector* uvs, const K5WColor* colours) {
  return Draw2D(p, GE_PRIM_TRIANGLES, kK5WVertex2DColorUV, 3, v, uvs, colours, false);
}
uint32_t* K5WPrim__DrawLine2D(uint32_t* p, const K5WVector* v, const K5WColor* colour) {
  return Draw2D(p, GE_PRIM_LINES, kK5WVertex2D, 2, v, nullptr, colour, true);
}
uint32_t* K5WPrim__DrawLine2DUV(uint32_t* p, const K5WVector* v, const K5WVector* uvs, const K5WColor* colour) {
  return Draw2D(p, GE_PRIM_LINES, kK5WVertex2DUV, 2, v, uvs, colour, true);
}
uint32_t* K5WPrim__DrawLine2DColor(uint32_t* p, const K5WVector* v, const K5WColor* colours) {
  return Draw2D(p, GE_PRIM_LINES, kK5WVertex2DColor, 2, v, nullptr, colours, false);
}
uint32_t* K5WPrim__DrawLine2DColorUV(uint32_t* p, const K5WVector* v, const K5WVector* uvs, const K5WColor* colours) {
  return Draw2D(p, GE_PRIM_LINES, kK5WVertex2DColorUV, 2, v, uvs, colours, false);
}
uint32_t* K5WPrim__DrawPoint2D(uint32_t* p, const K5WVector* v, const K5WColor* colour) {
  return Draw2D(p, GE_PRIM_POINTS, kK5WVertex2D, 1, v, nullptr, colour, true);
}
uint32_t* K5WPrim__DrawPoint2DUV(uint32_t* p, const K5WVector* v, const K5WVector* uv, const K5WColor* colour) {
  return Draw2D(p, GE_PRIM_POINTS, kK5WVertex2DUV, 1, v, uv, colour, true);
}

uint32_t* K5WPrim__ClearDepth2D(uint32_t* p) {
  static const K5WVector kScreen[2] = {{0, 0, 0, 1}, {479, 271, 0, 1}};
  static const K5WColor kBlack = {0, 0, 0, 1};
  p = Put(p, GE_CLEAR_MODE, GE_CLEAR_ON | GE_CLEAR_DEPTH);
  p = K5WPrim__DrawRect2D(p, kScreen, &kBlack);
  return Put(p, GE_CLEAR_MODE, GE_CLEAR_COLOR | GE_CLEAR_STENCIL | GE_CLEAR_DEPTH);
}

// ---- 3D vertex batches ----

uint32_t* K5WPrim__WriteVertexData(uint32_t* p, uint8_t** data, uint32_t first, uint32_t count,
                                   const K5WVector* positions, const K5WVector* normals, const K5WColor* colours,
                                   const K5WVector* uvs) {
  const uint32_t stride = 12 + (uvs ? 8 : 0) + (colours ? 4 : 0) + (normals ? 12 : 0);
  uint8_t* out;
  p = K5WPrim__SkipData(p, stride * count, &out);
  *data = out;
  for (uint32_t i = first; i < first + count; ++i) {
    if (uvs) {
      std::memcpy(out, &uvs[i].x, 8);
      out += 8;
    }
    if (colours) {
      Colour(out, colours[i]);
      out += 4;
    }
    if (normals) {
      std::memcpy(out, &normals[i].x, 12);
      out += 12;
    }
    std::memcpy(out, &positions[i].x, 12);
    out += 12;
  }
  return p;
}

uint32_t* K5WPrim__DrawStrips3D(uint32_t* p, uint32_t count, const K5WVector* positions, const K5WVector* normals,
                                const K5WColor* colours, const K5WVector* uvs, const uint8_t* flags, uint32_t clip,
                                K5WRenderStage* stage) {
  p = K5WGe__EnableLighting(p, normals ? 1 : 0);
  p = K5WGe__EnableTexture(p, uvs ? 1 : 0);
  p = Put(p, GE_CULL_ENABLE, 0);
  if (uvs) {
    p = K5WGe__TextureScale(p, 1.0f, 1.0f);
    p = K5WGe__TextureOffset(p, 0.0f, 0.0f);
  }
  return Strips(p, GE_PRIM_TRIANGLE_STRIP, 3, count, positions, normals, colours, uvs, flags, clip, stage);
}

uint32_t* K5WPrim__DrawStripsEnvMap(uint32_t* p, uint32_t count, const K5WVector* positions, const K5WColor* colours,
                                    const K5WVector* normals, const uint8_t* flags, uint32_t clip,
                                    K5WRenderStage* stage) {
  p = K5WGe__EnableLighting(p, 0);
  p = K5WGe__EnableTexture(p, normals ? 1 : 0);
  p = Put(p, GE_CULL_ENABLE, 0);
  if (normals) {
    p = K5WGe__WriteMatrixByKind(p, 3, K5WMatrix__GetIdentity());
    p = K5WGe__TextureMap(p, GE_TMAP_MATRIX, 0, 0);  // projection through the texture matrix, last source
    p = K5WGe__TextureProjection(p, GE_TPROJ_NORMAL);
    p = K5WGe__TextureScale(p, 1.0f, 1.0f);
    p = K5WGe__TextureOffset(p, 0.0f, 0.0f);
  }
  p = Strips(p, GE_PRIM_TRIANGLE_STRIP, 3, count, positions, normals, colours, nullptr, flags, clip, stage);
  return K5WGe__TextureMap(p, GE_TMAP_UV, 0, 0);
}

uint32_t* K5WPrim__DrawLineStrips3D(uint32_t* p, uint32_t count, const K5WVector* positions, const K5WVector* normals,
                                    const K5WColor* colours, const K5WVector* uvs, const uint8_t* flags) {
  p = K5WGe__EnableLighting(p, normals ? 1 : 0);
  p = K5WGe__EnableTexture(p, uvs ? 1 : 0);
  p = Put(p, GE_CULL_ENABLE, 0);
  if (uvs) {
    p = K5WGe__TextureScale(p, 1.0f, 1.0f);
    p = K5WGe__TextureOffset(p, 0.0f, 0.0f);
  }
  return Strips(p, GE_PRIM_LINE_STRIP, 2, count, positions, normals, colours, uvs, flags, 0, nullptr);
}

uint32_t* K5WPrim__DrawMeshEnvMap(uint32_t* p, const K5WMatrix* matrix, uint32_t count, const K5WVector* normals,
                                  const K5WColor* colours, const K5WVector* positions, const uint8_t* flags) {
  if (!colours) p = White(p);
  p = K5WPrim__EmitWorldMatrix(p, matrix ? matrix : K5WMatrix__GetIdentity());
  return K5WPrim__DrawStripsEnvMap(p, count, positions, colours, normals, flags, 0, nullptr);
}

uint32_t* K5WPrim__DrawMeshEnvMapColor(uint32_t* p, const K5WMatrix* matrix, uint32_t count, const K5WVector* normals,
                                       const K5WColor* colour, const K5WVector* positions, const uint8_t* flags) {
  p = colour ? K5WGe__MaterialColorsAll(p, K5WColor__ToRGBA8888(colour)) : White(p);
  p = K5WPrim__EmitWorldMatrix(p, matrix ? matrix : K5WMatrix__GetIdentity());
  return K5WPrim__DrawStripsEnvMap(p, count, positions, nullptr, normals, flags, 0, nullptr);
}

uint32_t* K5WPrim__DrawLines(uint32_t* p, const K5WMatrix* matrix, uint32_t count, const K5WVector* uvs,
                             const K5WColor* colours, const K5WVector* positions, const uint8_t* flags) {
  p = K5WPrim__EmitWorldMatrix(p, matrix);
  if (!colours) p = White(p);
  return K5WPrim__DrawLineStrips3D(p, count, positions, nullptr, colours, uvs, flags);
}

uint32_t* K5WPrim__DrawLinesColor(uint32_t* p, K5WRenderStage*, const K5WMatrix* matrix, uint32_t count,
                                  const K5WColor* colour, const K5WVector* positions, const uint8_t* flags) {
  p = K5WPrim__EmitWorldMatrix(p, matrix);
  p = colour ? K5WGe__MaterialColorsAll(p, K5WColor__ToRGBA8888(colour)) : White(p);
  return K5WPrim__DrawLineStrips3D(p, count, positions, nullptr, nullptr, nullptr, flags);
}

// ---- raw draws and curved surfaces ----

uint32_t* K5WPrim__EmitDraw(uint32_t* p, uint32_t primitive, uint32_t vertexType, uint32_t count, const void* indices,
                            const void* vertices) {
  return K5WGe__Draw(p, primitive, vertexType, count, indices, vertices);
}

uint32_t* K5WPrim__EmitBezier(uint32_t* p, uint32_t vertexType, uint32_t uCount, uint32_t vCount, const void* indices,
                              const void* vertices) {
  return K5WGe__DrawBezier(p, vertexType, uCount, vCount, indices, vertices);
}

uint32_t* K5WPrim__EmitSpline(uint32_t* p, uint32_t vertexType, uint32_t uCount, uint32_t vCount, uint32_t uEdge,
                              uint32_t vEdge, const void* indices, const void* vertices) {
  return K5WGe__DrawSpline(p, vertexType, uCount, vCount, uEdge, vEdge, indices, vertices);
}

uint32_t* K5WPrim__EmitPatchDivision(uint32_t* p, uint32_t s, uint32_t t) {
  return Put(p, GE_PATCH_DIVIDE, (s & 0xFF) | (t & 0x7F) << 8);
}

uint32_t* K5WPrim__EmitPatchFace(uint32_t* p, uint32_t kind) {
  return Put(p, GE_PATCH_FACE, kind == 4 ? 0u : kind == 2 ? 1u : 2u);
}

namespace {

// Control points of a half sphere as one 4 x 7 Bezier patch pair (u around, v from pole to pole),
// with 8-bit indices; only the debug sphere draws it.
struct SpherePatch {
  float points[28][3];
  uint8_t indices[28];
  SpherePatch() {
    for (int v = 0; v < 7; ++v)
      for (int u = 0; u < 4; ++u) {
        float lat = -1.5707964f + 3.1415927f * static_cast<float>(v) / 6.0f;
        float lon = 3.1415927f * static_cast<float>(u) / 3.0f;
        int i = v * 4 + u;
        points[i][0] = std::cos(lat) * std::cos(lon);
        points[i][1] = std::sin(lat);
        points[i][2] = std::cos(lat) * std::sin(lon);
        indices[i] = static_cast<uint8_t>(i);
      }
  }
};
const SpherePatch gSpherePatch;

}  // namespace

uint32_t* K5WPrim__DrawSphere(uint32_t* p, const K5WVector* centre, const K5WColor* colour, float radius) {
  K5WMatrix world;
  K5WMatrix__Identity(&world);
  world.m[0][0] = world.m[1][1] = world.m[2][2] = radius;
  K5WMatrix__Translate(&world, &world, centre);
  p = K5WGe__WriteMatrixByKind(p, 2, &world);
  p = K5WGe__MaterialColorsAll(p, K5WColor__ToRGBA8888(colour));
  p = K5WGe__EnableTexture(p, 1);
  p = K5WGe__EnableLighting(p, 1);
  return K5WGe__DrawBezier(p, 0x980, 4, 7, gSpherePatch.indices, gSpherePatch.points);
}
