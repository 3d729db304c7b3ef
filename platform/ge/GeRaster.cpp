#include "platform/ge/GeRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <xmmintrin.h>

#include "platform/ConsoleMemory.h"
#include "platform/PlatformLog.h"
#include "platform/ge/GeCommands.h"
#include "platform/ge/GeRasterCapture.h"
#include "platform/ge/GeRasterInternal.h"

namespace ge_raster {

GeRasterStats gStats;

namespace {

GeRasterFillHook gFillHook = nullptr;
void* gFillHookUser = nullptr;

// A triangle or sprite that survived clipping and culling, shown to the capture hook, then filled.
void FillTriangle(const Draw& d, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                  const ScreenVertex& provoking) {
  if (gFillHook) {
    const ScreenVertex v[4] = {a, b, c, provoking};
    gFillHook(gFillHookUser, d, 4, v);
  }
  DrawTriangle(d, a, b, c, provoking);
}
void FillSprite(const Draw& d, const ScreenVertex& a, const ScreenVertex& b) {
  if (gFillHook) {
    const ScreenVertex v[2] = {a, b};
    gFillHook(gFillHookUser, d, 2, v);
  }
  DrawSprite(d, a, b);
}

float RegFloat(const GeState& s, uint32_t command) { return GeArgumentFloat(s.reg[command]); }

// Vertices of one draw (a PRIM counts at most 65535 vertices; an index list refers to at most 65536).
constexpr uint32_t kMaxVertices = 65536;
Vertex gVertices[kMaxVertices];
ScreenVertex gScreen[kMaxVertices];  // their screen positions (whether or not they lie on the screen)

constexpr int kMaxClip = 12;

// The clip-space planes a transformed triangle is cut by: near (z >= -w), a small positive w, and a
// guard band of +-4096 pixels around the screen that keeps screen coordinates in fixed-point range.
struct Planes {
  float p[6][4];
  int count;
};

Planes MakePlanes(const Draw& d) {
  Planes pl{};
  auto set = [&](float a, float b, float c, float w) {
    float* q = pl.p[pl.count++];
    q[0] = a, q[1] = b, q[2] = c, q[3] = w;
  };
  set(0, 0, 1, 1);  // z + w >= 0
  set(0, 0, 0, 1);  // w - 1e-5 >= 0 (the constant is applied in Distance)
  const float g = 4096.0f;
  float tx = d.viewportCentre[0] - d.offsetX, ty = d.viewportCentre[1] - d.offsetY;
  float sx = d.viewportScale[0], sy = d.viewportScale[1];
  set(sx, 0, 0, tx + g);   // screen x >= -g
  set(-sx, 0, 0, g - tx);  // screen x <= g
  set(0, sy, 0, ty + g);
  set(0, -sy, 0, g - ty);
  return pl;
}

float Distance(const float* q, const Vertex& v, int plane) {
  float d = q[0] * v.cx + q[1] * v.cy + q[2] * v.cz + q[3] * v.cw;
  return plane == 1 ? d - 1e-5f : d;
}

Vertex Lerp(const Vertex& a, const Vertex& b, float t) {
  Vertex o;
  auto l = [t](float x, float y) { return x + (y - x) * t; };
  o.cx = l(a.cx, b.cx), o.cy = l(a.cy, b.cy), o.cz = l(a.cz, b.cz), o.cw = l(a.cw, b.cw);
  o.u = l(a.u, b.u), o.v = l(a.v, b.v);
  o.r = l(a.r, b.r), o.g = l(a.g, b.g), o.b = l(a.b, b.b), o.a = l(a.a, b.a);
  o.sr = l(a.sr, b.sr), o.sg = l(a.sg, b.sg), o.sb = l(a.sb, b.sb);
  o.fog = l(a.fog, b.fog);
  return o;
}

// The planes' coefficients lane by lane (two groups of four; lanes past the planes are 0), for the
// outcodes of a draw's vertices.
struct PlaneLanes {
  __m128 q[2][4];
  __m128 offset;  // the constant Distance takes from plane 1
};

PlaneLanes LanesOf(const Planes& pl) {
  PlaneLanes l;
  for (int g = 0; g < 2; g++)
    for (int c = 0; c < 4; c++) {
      float v[4] = {};
      for (int k = 0; k < 4 && 4 * g + k < pl.count; k++) v[k] = pl.p[4 * g + k][c];
      l.q[g][c] = _mm_loadu_ps(v);
    }
  l.offset = _mm_setr_ps(0, 1e-5f, 0, 0);
  return l;
}

// Outcode bit per plane that the vertex lies outside of: Distance of every plane, four at once (the
// same products and sums in the same order, lane by lane).
uint32_t Outcode(const Planes& pl, const PlaneLanes& l, const Vertex& v) {
  const __m128 x = _mm_set1_ps(v.cx), y = _mm_set1_ps(v.cy), z = _mm_set1_ps(v.cz), w = _mm_set1_ps(v.cw);
  uint32_t code = 0;
  for (int g = 0; g < 2; g++) {
    const __m128* q = l.q[g];
    __m128 d = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(q[0], x), _mm_mul_ps(q[1], y)), _mm_mul_ps(q[2], z)),
                          _mm_mul_ps(q[3], w));
    if (g == 0) d = _mm_sub_ps(d, l.offset);
    code |= uint32_t(_mm_movemask_ps(_mm_cmplt_ps(d, _mm_setzero_ps()))) << (4 * g);
  }
  return code & ((1u << pl.count) - 1);
}

// Whether a primitive lies wholly outside, from the AND and the OR of its vertices' outcodes: outside the
// near plane together, or outside one guard-band side together while nothing lies behind the eye (the
// guard-band planes hold only for positive w).
bool Rejected(uint32_t all, uint32_t any) {
  if (all & 3) return true;
  return !(any & 3) && all;
}

// Sutherland-Hodgman clipping of a convex polygon by the planes in `mask`.
int ClipPolygon(const Planes& pl, uint32_t mask, Vertex* poly, int n) {
  Vertex tmp[kMaxClip];
  for (int i = 0; i < pl.count && n > 0; i++) {
    if (!(mask & (1u << i))) continue;
    int m = 0;
    for (int j = 0; j < n; j++) {
      const Vertex& a = poly[j];
      const Vertex& b = poly[(j + 1) % n];
      float da = Distance(pl.p[i], a, i), db = Distance(pl.p[i], b, i);
      if (da >= 0 && m < kMaxClip) tmp[m++] = a;
      if ((da >= 0) != (db >= 0) && m < kMaxClip) tmp[m++] = Lerp(a, b, da / (da - db));
    }
    std::memcpy(poly, tmp, sizeof(Vertex) * m);
    n = m;
  }
  return n;
}

// (inlined: a returned copy read back in wider pieces than it was written in would wait for its stores)
__attribute__((always_inline)) inline ScreenVertex ToScreen(const Draw& d, const Vertex& v) {
  ScreenVertex s;
  if (d.through) {
    s.x = v.cx, s.y = v.cy, s.z = v.cz, s.rw = 1;
  } else {
    float rw = 1.0f / v.cw;
    s.x = d.viewportScale[0] * v.cx * rw + d.viewportCentre[0] - d.offsetX;
    s.y = d.viewportScale[1] * v.cy * rw + d.viewportCentre[1] - d.offsetY;
    s.z = d.viewportScale[2] * v.cz * rw + d.viewportCentre[2];
    s.rw = rw;
  }
  s.u = v.u * s.rw, s.v = v.v * s.rw;
  s.r = v.r, s.g = v.g, s.b = v.b, s.a = v.a;
  s.sr = v.sr, s.sg = v.sg, s.sb = v.sb;
  s.fog = v.fog;
  return s;
}

bool Culled(const Draw& d, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  if (!d.cull) return false;
  float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
  // area > 0: clockwise as seen on the screen (y grows downward)
  return d.cullFace ? area > 0 : area < 0;
}

// Triangle (i, j, k) of the draw's vertices v, whose screen positions are sv.
void Triangle(const Draw& d, const Planes& pl, const Vertex* v, const ScreenVertex* sv, uint32_t i, uint32_t j,
              uint32_t k) {
  gStats.triangles++;
  const Vertex &a = v[i], &b = v[j], &c = v[k];
  const ScreenVertex &sa = sv[i], &sb = sv[j], &provoking = sv[k];  // flat colour of the last vertex
  if (d.through) {
    if (!Culled(d, sa, sb, provoking)) FillTriangle(d, sa, sb, provoking, provoking);
    return;
  }
  uint32_t ca = a.code, cb = b.code, cc = c.code;
  if (Rejected(ca & cb & cc, ca | cb | cc)) return;
  if (!(ca | cb | cc)) {
    if (!Culled(d, sa, sb, provoking)) FillTriangle(d, sa, sb, provoking, provoking);
    return;
  }
  Vertex poly[kMaxClip] = {a, b, c};
  int n = ClipPolygon(pl, ca | cb | cc, poly, 3);
  if (n < 3) return;
  ScreenVertex s[kMaxClip];
  for (int i = 0; i < n; i++) s[i] = ToScreen(d, poly[i]);
  for (int i = 1; i + 1 < n; i++)
    if (!Culled(d, s[0], s[i], s[i + 1])) FillTriangle(d, s[0], s[i], s[i + 1], provoking);
}

void Line(const Draw& d, const Planes& pl, Vertex a, Vertex b) {
  if (!d.through) {
    if (Rejected(a.code & b.code, a.code | b.code)) return;
    for (int i = 0; i < pl.count; i++) {
      float da = Distance(pl.p[i], a, i), db = Distance(pl.p[i], b, i);
      if (da < 0 && db < 0) return;
      if (da < 0)
        a = Lerp(a, b, da / (da - db));
      else if (db < 0)
        b = Lerp(b, a, db / (db - da));
    }
  }
  DrawLine(d, ToScreen(d, a), ToScreen(d, b));
}

void Point(const Draw& d, const Vertex& a) {
  if (!d.through && a.code) return;
  DrawPoint(d, ToScreen(d, a));
}

void Sprite(const Draw& d, const Vertex& a, const Vertex& b) {
  if (!d.through && (a.code | b.code)) return;
  FillSprite(d, ToScreen(d, a), ToScreen(d, b));
}

uint32_t Rgb(const GeState& s, uint32_t c) { return s.reg[c] & 0xFFFFFF; }

bool SetUpFragment(const GeState& s, Draw* d) {
  Fragment& f = d->frag;
  const uint32_t* r = s.reg;
  f.through = d->through;
  uint32_t clear = r[GE_CLEAR_MODE];
  f.clearMode = clear & GE_CLEAR_ON;
  f.clearColour = clear & GE_CLEAR_COLOR;
  f.clearAlpha = clear & GE_CLEAR_STENCIL;
  f.clearDepth = clear & GE_CLEAR_DEPTH;
  f.alphaTest = r[GE_ALPHA_TEST_ENABLE] & 1;
  f.alphaFunc = r[GE_ALPHA_TEST] & 7;
  f.alphaRef = r[GE_ALPHA_TEST] >> 8 & 0xFF;
  f.alphaMask = r[GE_ALPHA_TEST] >> 16 & 0xFF;
  f.colourTest = r[GE_COLOR_TEST_ENABLE] & 1;
  f.colourFunc = r[GE_COLOR_TEST] & 3;
  f.colourRef = r[GE_COLOR_REF] & 0xFFFFFF;
  f.colourMask = r[GE_COLOR_MASK] & 0xFFFFFF;
  f.stencilTest = r[GE_STENCIL_TEST_ENABLE] & 1;
  f.stencilFunc = r[GE_STENCIL_TEST] & 7;
  f.stencilRef = r[GE_STENCIL_TEST] >> 8 & 0xFF;
  f.stencilMask = r[GE_STENCIL_TEST] >> 16 & 0xFF;
  f.stencilFail = r[GE_STENCIL_OP] & 7;
  f.stencilZFail = r[GE_STENCIL_OP] >> 8 & 7;
  f.stencilPass = r[GE_STENCIL_OP] >> 16 & 7;
  f.depthTest = (r[GE_DEPTH_TEST_ENABLE] & 1) && !d->through;
  f.depthFunc = r[GE_DEPTH_TEST] & 7;
  f.depthWrite = f.depthTest && !(r[GE_DEPTH_MASK] & 1);
  f.depthMin = r[GE_MIN_DEPTH] & 0xFFFF;
  f.depthMax = r[GE_MAX_DEPTH] & 0xFFFF;
  f.blend = r[GE_BLEND_ENABLE] & 1;
  f.blendSrc = r[GE_BLEND] & 0xF;
  f.blendDst = r[GE_BLEND] >> 4 & 0xF;
  f.blendEq = r[GE_BLEND] >> 8 & 7;
  f.fixA = Rgb(s, GE_BLEND_FIXED_A);
  f.fixB = Rgb(s, GE_BLEND_FIXED_B);
  f.rgbMask = r[GE_PIXEL_MASK_RGB] & 0xFFFFFF;
  f.alphaMask8 = r[GE_PIXEL_MASK_ALPHA] & 0xFF;
  f.fog = (r[GE_FOG_ENABLE] & 1) && !d->through;
  f.fogColour = Rgb(s, GE_FOG_COLOR);
  f.secondary = (r[GE_LIGHTING_ENABLE] & 1) && !d->through && (r[GE_LIGHT_MODE] & 1);
  f.flat = !(r[GE_SHADE_MODEL] & 1);
  f.pixelFormat = r[GE_PIXEL_FORMAT] & 3;
  f.frameWidth = r[GE_FRAME_WIDTH] & 0x7FC;  // a multiple of 4 pixels
  f.depthWidth = r[GE_DEPTH_WIDTH] & 0x7FC;
  f.scissorX0 = int(r[GE_SCISSOR1] & 0x3FF);
  f.scissorY0 = int(r[GE_SCISSOR1] >> 10 & 0x3FF);
  f.scissorX1 = int(r[GE_SCISSOR2] & 0x3FF);
  f.scissorY1 = int(r[GE_SCISSOR2] >> 10 & 0x3FF);
  f.scissorX1 = std::min<int>(f.scissorX1, int(f.frameWidth) - 1);
  if (f.scissorX1 < f.scissorX0 || f.scissorY1 < f.scissorY0) {
    f.frame = nullptr;
    return true;  // nothing can be drawn
  }
  uint32_t bpp = PixelBytes(f.pixelFormat);
  uint32_t frameAddr = GeAddressFromHigh(r[GE_FRAME_WIDTH], r[GE_FRAME_BUFFER]);
  size_t frameBytes = size_t(f.scissorY1 + 1) * f.frameWidth * bpp;
  if (!PlatformIsConsoleMemory(GePointer(frameAddr), frameBytes)) return false;
  f.frame = static_cast<uint8_t*>(GePointer(frameAddr));
  bool needDepth = f.depthTest || (f.clearMode && f.clearDepth);
  f.depth = nullptr;
  if (needDepth) {
    uint32_t depthAddr = GeAddressFromHigh(r[GE_DEPTH_WIDTH], r[GE_DEPTH_BUFFER]);
    size_t depthBytes = size_t(f.scissorY1 + 1) * f.depthWidth * 2;
    if (f.depthWidth < f.frameWidth && f.scissorX1 >= int(f.depthWidth)) return false;
    if (!PlatformIsConsoleMemory(GePointer(depthAddr), depthBytes) || (depthAddr & 1)) return false;
    f.depth = static_cast<uint16_t*>(GePointer(depthAddr));
  }
  return true;
}

}  // namespace
}  // namespace ge_raster

using namespace ge_raster;

const char* GeRasterResultName(int result) {
  switch (result) {
    case GE_RASTER_OK: return "ok";
    case GE_RASTER_BAD_VERTEX_TYPE: return "vertex type that cannot be drawn";
    case GE_RASTER_BAD_VERTICES: return "vertex or index data outside console memory";
    case GE_RASTER_BAD_TEXTURE: return "texture outside console memory or of an unknown format";
    case GE_RASTER_BAD_FRAME_BUFFER: return "frame or depth buffer outside console memory";
    case GE_RASTER_BAD_PRIMITIVE: return "unknown primitive type";
  }
  return "unknown result";
}

int GeRasterDraw(const GeDraw& draw, const GeState& s) {
  if (draw.command != GE_PRIM) return GE_RASTER_OK;  // curved surfaces are not drawn
  uint32_t primitive = draw.primitive;
  if (primitive > GE_PRIM_SPRITES) return GE_RASTER_BAD_PRIMITIVE;
  uint32_t count = std::min<uint32_t>(draw.count, kMaxVertices - 1);
  static Draw d;
  const uint32_t* r = s.reg;
  d.through = (draw.vertexType & GE_VT_THROUGH) != 0;
  d.cull = (r[GE_CULL_ENABLE] & 1) && primitive >= GE_PRIM_TRIANGLES && primitive <= GE_PRIM_TRIANGLE_FAN;
  d.cullFace = r[GE_FRONT_FACE] & 1;
  d.viewportScale[0] = RegFloat(s, GE_VIEWPORT_SX);
  d.viewportScale[1] = RegFloat(s, GE_VIEWPORT_SY);
  d.viewportScale[2] = RegFloat(s, GE_VIEWPORT_SZ);
  d.viewportCentre[0] = RegFloat(s, GE_VIEWPORT_TX);
  d.viewportCentre[1] = RegFloat(s, GE_VIEWPORT_TY);
  d.viewportCentre[2] = RegFloat(s, GE_VIEWPORT_TZ);
  d.offsetX = float(r[GE_OFFSET_X] & 0xFFFF) / 16.0f;
  d.offsetY = float(r[GE_OFFSET_Y] & 0xFFFF) / 16.0f;
  if (!SetUpFragment(s, &d)) return GE_RASTER_BAD_FRAME_BUFFER;
  bool textured = (r[GE_TEXTURE_ENABLE] & 1) && !d.frag.clearMode;
  d.tex.enabled = false;
  if (textured && !SetUpTexture(s, &d.tex)) return GE_RASTER_BAD_TEXTURE;
  if (d.frag.frame) {
    // decoded textures whose bytes this draw writes over are dropped; its own texture is read as it
    // stands while it is drawn over
    const Fragment& f = d.frag;
    size_t rows = size_t(f.scissorY1 + 1);
    const uint8_t* frameEnd = f.frame + rows * f.frameWidth * PixelBytes(f.pixelFormat);
    const Texture* t = d.tex.enabled ? &d.tex : nullptr;
    bool over = ForgetDecodedTextures(t, f.frame, frameEnd);
    if (f.depth) {
      const uint8_t* depth = reinterpret_cast<const uint8_t*>(f.depth);
      over |= ForgetDecodedTextures(t, depth, depth + rows * f.depthWidth * 2);
    }
    if (t) d.tex.noCache = over;
  }

  const uint32_t* ix;  // the vertex of each place of the draw
  uint32_t vertices;
  int result = ReadVertices(s, draw, d, count, gVertices, &ix, &vertices);
  if (result != GE_RASTER_OK) return result;
  gStats.draws++;
  if (!d.frag.frame) return GE_RASTER_OK;

  // outcodes and screen positions once a vertex, however many primitives share it
  Planes pl = MakePlanes(d);
  if (!d.through) {
    const PlaneLanes lanes = LanesOf(pl);
    for (uint32_t i = 0; i < vertices; i++) gVertices[i].code = Outcode(pl, lanes, gVertices[i]);
  }
  const Vertex* v = gVertices;
  const ScreenVertex* sv = gScreen;
  if (primitive >= GE_PRIM_TRIANGLES && primitive <= GE_PRIM_TRIANGLE_FAN)
    for (uint32_t i = 0; i < vertices; i++) gScreen[i] = ToScreen(d, gVertices[i]);
  switch (primitive) {
    case GE_PRIM_POINTS:
      for (uint32_t i = 0; i < count; i++) Point(d, v[ix[i]]);
      break;
    case GE_PRIM_LINES:
      for (uint32_t i = 0; i + 1 < count; i += 2) Line(d, pl, v[ix[i]], v[ix[i + 1]]);
      break;
    case GE_PRIM_LINE_STRIP:
      for (uint32_t i = 0; i + 1 < count; i++) Line(d, pl, v[ix[i]], v[ix[i + 1]]);
      break;
    case GE_PRIM_TRIANGLES:
      for (uint32_t i = 0; i + 2 < count; i += 3) Triangle(d, pl, v, sv, ix[i], ix[i + 1], ix[i + 2]);
      break;
    case GE_PRIM_TRIANGLE_STRIP:
      // odd triangles are taken in reverse order so that every triangle keeps the strip's winding
      for (uint32_t i = 0; i + 2 < count; i++) {
        if (i & 1)
          Triangle(d, pl, v, sv, ix[i + 1], ix[i], ix[i + 2]);
        else
          Triangle(d, pl, v, sv, ix[i], ix[i + 1], ix[i + 2]);
      }
      break;
    case GE_PRIM_TRIANGLE_FAN:
      for (uint32_t i = 1; i + 1 < count; i++) Triangle(d, pl, v, sv, ix[0], ix[i], ix[i + 1]);
      break;
    case GE_PRIM_SPRITES:
      for (uint32_t i = 0; i + 1 < count; i += 2) Sprite(d, v[ix[i]], v[ix[i + 1]]);
      break;
  }
  return GE_RASTER_OK;
}

void GeRasterDrawHook(void*, const GeDraw& draw, const GeState& state) {
  int result = GeRasterDraw(draw, state);
  if (result != GE_RASTER_OK) {
    gStats.refused++;
    gStats.lastError = result;
    PlatformLog("GE: draw at %08X not drawn: %s\n", draw.listAddress, GeRasterResultName(result));
  }
}

void GeRasterSetFillHook(GeRasterFillHook hook, void* user) {
  gFillHook = hook;
  gFillHookUser = user;
}

void GeRasterResetStats() { gStats = GeRasterStats{}; }
GeRasterStats GeRasterGetStats() { return gStats; }
