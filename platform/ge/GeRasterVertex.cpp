// Vertex reading, transform, lighting, texture-coordinate generation and fog of one draw.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <xmmintrin.h>

#include "platform/ConsoleMemory.h"
#include "platform/ge/GeCommands.h"
#include "platform/ge/GeRasterInternal.h"
#include "platform/ge/GeVertex.h"

namespace ge_raster {
namespace {

struct Vec3 {
  float x, y, z;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Normalise(Vec3 a) {
  float l = std::sqrt(Dot(a, a));
  return l > 0 ? a * (1.0f / l) : a;
}

// p x M for a 4 x 3 matrix (rows 0-3, columns 0-2), p = (x, y, z, w).
inline Vec3 Mul43(const float* m, Vec3 p, float w) {
  return {p.x * m[0] + p.y * m[3] + p.z * m[6] + w * m[9], p.x * m[1] + p.y * m[4] + p.z * m[7] + w * m[10],
          p.x * m[2] + p.y * m[5] + p.z * m[8] + w * m[11]};
}

// A matrix as its rows in lanes (4 x 3: the fourth lane 0), for products of all columns at once with
// the same products and sums, in the same order, as Mul43.
struct Rows {
  __m128 r[4];
};
Rows RowsOf43(const float* m) {
  Rows o;
  for (int i = 0; i < 4; i++) o.r[i] = _mm_setr_ps(m[3 * i], m[3 * i + 1], m[3 * i + 2], 0);
  return o;
}
Rows RowsOf44(const float* m) {
  Rows o;
  for (int i = 0; i < 4; i++) o.r[i] = _mm_loadu_ps(m + 4 * i);
  return o;
}
inline __m128 Mul(const Rows& m, Vec3 p, float w) {
  return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(p.x), m.r[0]), _mm_mul_ps(_mm_set1_ps(p.y), m.r[1])),
                               _mm_mul_ps(_mm_set1_ps(p.z), m.r[2])),
                    _mm_mul_ps(_mm_set1_ps(w), m.r[3]));
}
inline Vec3 ToVec3(__m128 v) {
  alignas(16) float f[4];
  _mm_store_ps(f, v);
  return {f[0], f[1], f[2]};
}

// Decoded components of one vertex before transform.
struct Raw {
  float u, v;
  float r, g, b, a;  // 0-255
  Vec3 n, p;
  float w[8];
};

inline uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline float F32(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

void ReadColour(uint32_t format, const uint8_t* p, float* out) {
  uint32_t c = 0;
  switch (format) {
    case GE_VT_COLOR_5650: c = From5650(U16(p)); break;
    case GE_VT_COLOR_5551: c = From5551(U16(p)); break;
    case GE_VT_COLOR_4444: c = From4444(U16(p)); break;
    case GE_VT_COLOR_8888: std::memcpy(&c, p, 4); break;
  }
  out[0] = float(c & 0xFF), out[1] = float(c >> 8 & 0xFF), out[2] = float(c >> 16 & 0xFF), out[3] = float(c >> 24);
}

// Reads element i of a component of format f (1 8-bit, 2 16-bit, 3 float). Signed elements (normals
// and transformed positions) scale 8-bit by 1/128 and 16-bit by 1/32768, as do unsigned ones
// (texture coordinates, weights); `raw` keeps the integers (through mode).
float Element(uint32_t f, const uint8_t* p, int i, bool isSigned, bool raw) {
  switch (f) {
    case GE_VT_8BIT: {
      float v = isSigned ? float(int8_t(p[i])) : float(p[i]);
      return raw ? v : v * (1.0f / 128.0f);
    }
    case GE_VT_16BIT: {
      uint16_t u = U16(p + 2 * i);
      float v = isSigned ? float(int16_t(u)) : float(u);
      return raw ? v : v * (1.0f / 32768.0f);
    }
    case GE_VT_FLOAT: return F32(p + 4 * i);
  }
  return 0;
}

void ReadRaw(const GeVertexLayout& l, const uint8_t* p, bool through, Raw* out) {
  if (l.weightFormat)
    for (int i = 0; i < l.weightCount; i++) out->w[i] = Element(l.weightFormat, p + l.weightOffset, i, false, false);
  if (l.texFormat) {
    out->u = Element(l.texFormat, p + l.texOffset, 0, false, through);
    out->v = Element(l.texFormat, p + l.texOffset, 1, false, through);
  }
  if (l.colorFormat) {
    float c[4];
    ReadColour(l.colorFormat, p + l.colorOffset, c);
    out->r = c[0], out->g = c[1], out->b = c[2], out->a = c[3];
  }
  if (l.normalFormat)
    out->n = {Element(l.normalFormat, p + l.normalOffset, 0, true, false),
              Element(l.normalFormat, p + l.normalOffset, 1, true, false),
              Element(l.normalFormat, p + l.normalOffset, 2, true, false)};
  if (through) {
    // screen pixels: x and y signed, depth unsigned
    out->p = {Element(l.posFormat, p + l.posOffset, 0, true, true),
              Element(l.posFormat, p + l.posOffset, 1, true, true),
              Element(l.posFormat, p + l.posOffset, 2, false, true)};
  } else {
    out->p = {Element(l.posFormat, p + l.posOffset, 0, true, false),
              Element(l.posFormat, p + l.posOffset, 1, true, false),
              Element(l.posFormat, p + l.posOffset, 2, true, false)};
  }
}

// A vertex with all its morph targets blended by the morph weights.
void ReadMorphed(const GeVertexLayout& l, const uint8_t* p, bool through, const float* weights, Raw* out) {
  if (l.morphCount <= 1) {
    ReadRaw(l, p, through, out);
    return;
  }
  Raw sum{};
  for (int m = 0; m < l.morphCount; m++) {
    Raw t{};
    ReadRaw(l, p + m * l.stride, through, &t);
    float k = weights[m];
    sum.u += t.u * k, sum.v += t.v * k;
    sum.r += t.r * k, sum.g += t.g * k, sum.b += t.b * k, sum.a += t.a * k;
    sum.n = sum.n + t.n * k;
    sum.p = sum.p + t.p * k;
    for (int i = 0; i < 8; i++) sum.w[i] += t.w[i] * k;
  }
  *out = sum;
}

struct Light {
  bool on;
  uint32_t kind, components;
  Vec3 pos, dir;
  float att[3];
  float spotExp, spotCut;
  float amb[4], dif[4], specular[4];  // the fourth lanes 0
  float ambTerm[4], difTerm[4];       // amb and dif times the material's colours (not the vertex's)
};

struct Lighting {
  bool on;
  uint32_t source;                                         // vertex colour feeds: GE_MATERIAL_VERTEX_*
  float emissive[4], ambient[4], diffuse[4], specular[4];  // emissive[3] and diffuse[3] 0
  float lightAmbient[4];
  float power;
  bool separate;
  bool reverse;
  Light light[4];
  Vec3 eye;
  // what does not change from vertex to vertex when the ambient colour is the material's: emissive
  // plus the ambient light's share, and the alpha
  float base[4];
  float alpha;
};

void Rgb(uint32_t c, float* out) {
  out[0] = float(c & 0xFF), out[1] = float(c >> 8 & 0xFF), out[2] = float(c >> 16 & 0xFF);
}
void Rgb0(uint32_t c, float* out) { Rgb(c, out), out[3] = 0; }

float Reg(const GeState& s, uint32_t c) { return GeArgumentFloat(s.reg[c]); }

void SetUpLighting(const GeState& s, Lighting* L) {
  const uint32_t* r = s.reg;
  L->source = r[GE_MATERIAL_SOURCE] & 7;
  Rgb0(r[GE_MATERIAL_EMISSIVE], L->emissive);
  Rgb(r[GE_MATERIAL_AMBIENT], L->ambient);
  L->ambient[3] = float(r[GE_MATERIAL_ALPHA] & 0xFF);
  Rgb0(r[GE_MATERIAL_DIFFUSE], L->diffuse);
  Rgb0(r[GE_MATERIAL_SPECULAR], L->specular);
  Rgb(r[GE_AMBIENT_COLOR], L->lightAmbient);
  L->lightAmbient[3] = float(r[GE_AMBIENT_ALPHA] & 0xFF);
  L->power = Reg(s, GE_SPECULAR_POWER);
  L->separate = r[GE_LIGHT_MODE] & 1;
  L->reverse = r[GE_REVERSE_NORMAL] & 1;
  for (int i = 0; i < 4; i++) {
    Light& l = L->light[i];
    l.on = r[GE_LIGHT0_ENABLE + i] & 1;
    l.kind = r[GE_LIGHT_TYPE0 + i] >> 8 & 3;
    l.components = r[GE_LIGHT_TYPE0 + i] & 3;
    l.pos = {Reg(s, GE_LIGHT_POS0 + 3 * i), Reg(s, GE_LIGHT_POS0 + 3 * i + 1), Reg(s, GE_LIGHT_POS0 + 3 * i + 2)};
    l.dir = Normalise(
        {Reg(s, GE_LIGHT_DIR0 + 3 * i), Reg(s, GE_LIGHT_DIR0 + 3 * i + 1), Reg(s, GE_LIGHT_DIR0 + 3 * i + 2)});
    for (int k = 0; k < 3; k++) l.att[k] = Reg(s, GE_LIGHT_ATTEN0 + 3 * i + k);
    l.spotExp = Reg(s, GE_SPOT_EXPONENT0 + i);
    l.spotCut = Reg(s, GE_SPOT_CUTOFF0 + i);
    Rgb0(r[GE_LIGHT_AMBIENT0 + 3 * i], l.amb);
    Rgb0(r[GE_LIGHT_DIFFUSE0 + 3 * i], l.dif);
    Rgb0(r[GE_LIGHT_SPECULAR0 + 3 * i], l.specular);
    if (l.kind == GE_LIGHT_DIRECTIONAL) l.pos = Normalise(l.pos);
  }
  for (Light& l : L->light)
    for (int k = 0; k < 4; k++) l.ambTerm[k] = l.amb[k] * L->ambient[k], l.difTerm[k] = l.dif[k] * L->diffuse[k];
  for (int k = 0; k < 4; k++) L->base[k] = L->emissive[k] + L->lightAmbient[k] * L->ambient[k] / 255.0f;
  L->alpha = std::clamp(L->ambient[3] * L->lightAmbient[3] / 255.0f, 0.0f, 255.0f);
  // The eye in world space: the view matrix is a rotation and a translation.
  const float* v = s.view;
  Vec3 t = {v[9], v[10], v[11]};
  L->eye = {-(t.x * v[0] + t.y * v[1] + t.z * v[2]), -(t.x * v[3] + t.y * v[4] + t.z * v[5]),
            -(t.x * v[6] + t.y * v[7] + t.z * v[8])};
}

// Lit colour of a vertex at world position P with world normal N; c is the vertex colour (0-255)
// or the material ambient colour when the vertex has none.
void LightVertex(const Lighting& L, Vec3 P, Vec3 N, const float* c, Vertex* out) {
  const float* amb = (L.source & GE_MATERIAL_VERTEX_AMBIENT) ? c : L.ambient;
  const float* dif = (L.source & GE_MATERIAL_VERTEX_DIFFUSE) ? c : L.diffuse;
  const float* spc = (L.source & GE_MATERIAL_VERTEX_SPECULAR) ? c : L.specular;
  // red, green and blue in lanes 0-2 (the same products, sums and quotients in the same order as one
  // channel at a time); lane 3 is not used
  const __m128 k255 = _mm_set1_ps(255.0f);
  const __m128 ambLanes = _mm_loadu_ps(amb), difLanes = _mm_loadu_ps(dif);
  const bool vertexAmbient = L.source & GE_MATERIAL_VERTEX_AMBIENT,
             vertexDiffuse = L.source & GE_MATERIAL_VERTEX_DIFFUSE;
  __m128 col4 = vertexAmbient ? _mm_add_ps(_mm_loadu_ps(L.emissive),
                                           _mm_div_ps(_mm_mul_ps(_mm_loadu_ps(L.lightAmbient), ambLanes), k255))
                              : _mm_loadu_ps(L.base);
  __m128 sec4 = _mm_setzero_ps();
  if (L.reverse) N = N * -1.0f;
  Vec3 V{};
  bool haveV = false;  // the direction to the eye, needed only by specular lights
  for (const auto& l : L.light) {
    if (!l.on) continue;
    Vec3 Ld;
    float att = 1;
    if (l.kind == GE_LIGHT_DIRECTIONAL) {
      Ld = l.pos;
    } else {
      Vec3 d = l.pos - P;
      float dist = std::sqrt(Dot(d, d));
      Ld = dist > 0 ? d * (1.0f / dist) : d;
      float q = l.att[0] + l.att[1] * dist + l.att[2] * dist * dist;
      att = q > 0 ? std::min(1.0f / q, 1.0f) : 1.0f;
      if (l.kind == GE_LIGHT_SPOT) {
        float sd = Dot(l.dir, Ld);
        att *= sd > l.spotCut ? std::pow(std::max(sd, 0.0f), l.spotExp) : 0.0f;
      }
    }
    float ndotl = Dot(N, Ld);
    float diff = std::max(ndotl, 0.0f);
    if (l.components == GE_LIGHT_POWERED_DIFFUSE) diff = std::pow(diff, L.power);
    float specular = 0;
    if (l.components == GE_LIGHT_DIFFUSE_SPECULAR && ndotl > 0 && (l.specular[0] || l.specular[1] || l.specular[2])) {
      if (!haveV) V = Normalise(L.eye - P), haveV = true;
      float nh = Dot(N, Normalise(Ld + V));
      specular = nh > 0 ? std::pow(nh, L.power) : 0;
    }
    const __m128 ambTerm = vertexAmbient ? _mm_mul_ps(_mm_loadu_ps(l.amb), ambLanes) : _mm_loadu_ps(l.ambTerm);
    const __m128 difTerm = vertexDiffuse ? _mm_mul_ps(_mm_loadu_ps(l.dif), difLanes) : _mm_loadu_ps(l.difTerm);
    const __m128 sum = _mm_add_ps(ambTerm, _mm_mul_ps(difTerm, _mm_set1_ps(diff)));
    col4 = _mm_add_ps(col4, _mm_div_ps(_mm_mul_ps(_mm_set1_ps(att), sum), k255));
    if (specular == 0) continue;  // a specular term of +0 changes no sum (none of them is -0)
    // att x light x material x specular / 255 in lanes, in that order (kept in registers: a vector
    // read back over scalar stores into it would wait for them)
    const __m128 sk =
        _mm_div_ps(_mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(att), _mm_loadu_ps(l.specular)), _mm_loadu_ps(spc)),
                              _mm_set1_ps(specular)),
                   k255);
    if (L.separate)
      sec4 = _mm_add_ps(sec4, sk);
    else
      col4 = _mm_add_ps(col4, sk);
  }
  // std::clamp(x, 0, 255) in every lane (a NaN stays a NaN)
  const __m128 under = _mm_cmplt_ps(col4, _mm_setzero_ps()), over = _mm_cmplt_ps(k255, col4);
  col4 = _mm_andnot_ps(under, _mm_or_ps(_mm_and_ps(over, k255), _mm_andnot_ps(over, col4)));
  alignas(16) float col[4], sec[4];
  _mm_store_ps(col, col4);
  _mm_store_ps(sec, sec4);
  auto clamp = [](float x) { return std::clamp(x, 0.0f, 255.0f); };
  out->r = col[0], out->g = col[1], out->b = col[2];
  out->a = vertexAmbient ? clamp(amb[3] * L.lightAmbient[3] / 255.0f) : L.alpha;
  out->sr = clamp(sec[0]), out->sg = clamp(sec[1]), out->sb = clamp(sec[2]);
}

// 4 x 3 times 4 x 3 (both with an implied last column 0, 0, 0, 1): a then b.
void Mul4343(const float* a, const float* b, float* out) {
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 3; c++) {
      float v = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
      if (r == 3) v += b[9 + c];
      out[r * 3 + c] = v;
    }
}

// 4 x 3 then 4 x 4.
void Mul4344(const float* a, const float* b, float* out) {
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) {
      float v = a[r * 3] * b[c] + a[r * 3 + 1] * b[4 + c] + a[r * 3 + 2] * b[8 + c];
      if (r == 3) v += b[12 + c];
      out[r * 4 + c] = v;
    }
}

// What a draw's vertices share: the transforms, lighting, fog and texture-coordinate state.
struct VertexSetup {
  bool through, lighting, fog, textured;
  bool directional;    // lit by directional lights only: four vertices are lit at a time
  float texW, texH;    // level 0 in texels
  float matColour[4];  // the material's ambient colour, for vertices without a colour
  Lighting L;
  float worldView[12], full[16];
  Rows worldRows, fullRows, boneRows[8];
  float fogEnd, fogRange;
  uint32_t mapMode;
  Vec3 envU, envV;  // the environment map's light directions
  float morph[8];
};

void SetUpVertices(const GeState& s, const Draw& d, VertexSetup* vs) {
  const uint32_t* r = s.reg;
  vs->through = d.through;
  vs->lighting = !d.through && (r[GE_LIGHTING_ENABLE] & 1);
  vs->fog = d.frag.fog;
  vs->textured = d.tex.enabled;
  vs->texW = vs->textured ? float(d.tex.level[0].width) : 1.0f;
  vs->texH = vs->textured ? float(d.tex.level[0].height) : 1.0f;
  Rgb(r[GE_MATERIAL_AMBIENT], vs->matColour);
  vs->matColour[3] = float(r[GE_MATERIAL_ALPHA] & 0xFF);
  vs->L = Lighting{};
  if (vs->lighting) SetUpLighting(s, &vs->L);
  vs->directional = vs->lighting;
  for (const Light& l : vs->L.light) vs->directional &= !l.on || l.kind == GE_LIGHT_DIRECTIONAL;
  Mul4343(s.world, s.view, vs->worldView);
  Mul4344(vs->worldView, s.proj, vs->full);
  vs->worldRows = RowsOf43(s.world);
  vs->fullRows = RowsOf44(vs->full);
  for (int k = 0; k < 8; k++) vs->boneRows[k] = RowsOf43(s.bone[k]);
  vs->fogEnd = GeArgumentFloat(r[GE_FOG_END]), vs->fogRange = GeArgumentFloat(r[GE_FOG_RANGE]);
  vs->mapMode = d.tex.mapMode;
  vs->envU = vs->envV = Vec3{};
  if (vs->textured && vs->mapMode == GE_TMAP_ENVIRONMENT) {
    uint32_t lu = d.tex.envU & 3, lv = d.tex.envV & 3;
    vs->envU = Normalise({GeArgumentFloat(r[GE_LIGHT_POS0 + 3 * lu]), GeArgumentFloat(r[GE_LIGHT_POS0 + 3 * lu + 1]),
                          GeArgumentFloat(r[GE_LIGHT_POS0 + 3 * lu + 2])});
    vs->envV = Normalise({GeArgumentFloat(r[GE_LIGHT_POS0 + 3 * lv]), GeArgumentFloat(r[GE_LIGHT_POS0 + 3 * lv + 1]),
                          GeArgumentFloat(r[GE_LIGHT_POS0 + 3 * lv + 2])});
  }
  for (int i = 0; i < 8; i++) vs->morph[i] = GeStateFloat(s, GE_MORPH_WEIGHT0 + i);
}

// The texture coordinates of a vertex (in texels of level 0) from its own, a texture matrix or the
// environment map; p and n the skinned model-space position and normal, wn the world normal.
void TexCoords(const GeState& s, const Draw& d, const VertexSetup& vs, const Raw& raw, Vec3 p, Vec3 n, Vec3 wn,
               Vertex* o) {
  float u = raw.u, v = raw.v;
  if (vs.mapMode == GE_TMAP_MATRIX) {
    Vec3 src;
    switch (d.tex.projection) {
      case GE_TPROJ_POSITION: src = p; break;
      case GE_TPROJ_UV: src = {raw.u, raw.v, 0}; break;
      case GE_TPROJ_NORMALIZED_NORMAL: src = Normalise(n); break;
      default: src = n; break;
    }
    Vec3 t = Mul43(s.tgen, src, 1);
    if (d.tex.projection == GE_TPROJ_POSITION && t.z != 0) t = t * (1.0f / t.z);
    u = t.x, v = t.y;
  } else if (vs.mapMode == GE_TMAP_ENVIRONMENT) {
    u = (1 + Dot(wn, vs.envU)) * 0.5f;
    v = (1 + Dot(wn, vs.envV)) * 0.5f;
  }
  o->u = (u * d.tex.scaleU + d.tex.offsetU) * vs.texW;
  o->v = (v * d.tex.scaleV + d.tex.offsetV) * vs.texH;
}

// What the second half of a vertex's work needs from the first: the decoded components, the skinned
// model-space position and normal, the world position and the world normal (normalised in between).
struct Pending {
  Raw raw;
  Vec3 pos, n, wp, wn;
};

// The first half of one vertex read from p: skinned, transformed to clip space, its world position and
// world normal (not yet normalised); through mode takes it as it stands. Returns whether the second half
// is needed.
bool TransformVertex(const VertexSetup& vs, const GeVertexLayout& l, const uint8_t* p, Pending* pv, Vertex* o) {
  Raw& raw = pv->raw;
  raw = Raw{};
  ReadMorphed(l, p, vs.through, vs.morph, &raw);
  o->sr = o->sg = o->sb = 0;
  o->fog = 1;
  if (vs.through) {
    const float* c = l.colorFormat ? &raw.r : vs.matColour;
    o->cx = raw.p.x, o->cy = raw.p.y, o->cz = raw.p.z, o->cw = 1;
    o->u = raw.u, o->v = raw.v;
    o->r = c[0], o->g = c[1], o->b = c[2], o->a = c[3];
    return false;
  }
  Vec3 pos = raw.p, n = raw.n;
  if (l.weightFormat) {
    __m128 sp = _mm_setzero_ps(), sn = _mm_setzero_ps();
    for (int k = 0; k < l.weightCount; k++) {
      const __m128 w = _mm_set1_ps(raw.w[k]);
      sp = _mm_add_ps(sp, _mm_mul_ps(Mul(vs.boneRows[k], pos, 1), w));
      sn = _mm_add_ps(sn, _mm_mul_ps(Mul(vs.boneRows[k], n, 0), w));
    }
    pos = ToVec3(sp), n = ToVec3(sn);
  }
  pv->pos = pos, pv->n = n;
  const bool lit = vs.lighting;
  pv->wp = lit ? ToVec3(Mul(vs.worldRows, pos, 1)) : Vec3{};
  // the clip position pos x full (its last row added as it is)
  const Rows& full = vs.fullRows;
  _mm_storeu_ps(&o->cx, _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(pos.x), full.r[0]),
                                                         _mm_mul_ps(_mm_set1_ps(pos.y), full.r[1])),
                                              _mm_mul_ps(_mm_set1_ps(pos.z), full.r[2])),
                                   full.r[3]));
  pv->wn = Vec3{0, 0, 0};
  if (lit || (vs.textured && vs.mapMode != GE_TMAP_UV)) pv->wn = ToVec3(Mul(vs.worldRows, n, 0));
  return true;
}

// Normalise of the world normals of `count` pending vertices, four at a time: the same products, sums,
// root and quotient in each lane as Normalise.
void NormaliseWorldNormals(Pending* pv, int count) {
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const Vec3 &a = pv[i].wn, &b = pv[i + 1].wn, &c = pv[i + 2].wn, &e = pv[i + 3].wn;
    const __m128 x = _mm_setr_ps(a.x, b.x, c.x, e.x), y = _mm_setr_ps(a.y, b.y, c.y, e.y),
                 z = _mm_setr_ps(a.z, b.z, c.z, e.z);
    const __m128 l = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)));
    const __m128 positive = _mm_cmpgt_ps(l, _mm_setzero_ps());
    // lanes of zero length keep their vector: a factor of 1 leaves it as it is
    const __m128 k =
        _mm_or_ps(_mm_and_ps(positive, _mm_div_ps(_mm_set1_ps(1.0f), l)), _mm_andnot_ps(positive, _mm_set1_ps(1.0f)));
    alignas(16) float xs[4], ys[4], zs[4];
    _mm_store_ps(xs, _mm_mul_ps(x, k)), _mm_store_ps(ys, _mm_mul_ps(y, k)), _mm_store_ps(zs, _mm_mul_ps(z, k));
    for (int j = 0; j < 4; j++) pv[i + j].wn = {xs[j], ys[j], zs[j]};
  }
  for (; i < count; i++) pv[i].wn = Normalise(pv[i].wn);
}

// The second half: lit, fogged and given its texture coordinates.
void FinishVertex(const GeState& s, const Draw& d, const VertexSetup& vs, const GeVertexLayout& l, const Pending& pv,
                  bool lit, Vertex* o) {
  const float* c = l.colorFormat ? &pv.raw.r : vs.matColour;
  if (lit) {
    // lit already
  } else if (vs.lighting) {
    LightVertex(vs.L, pv.wp, pv.wn, c, o);
  } else {
    o->r = c[0], o->g = c[1], o->b = c[2], o->a = c[3];
  }
  if (vs.fog) {
    // the view-space depth (the z of pos x worldView); the view looks along -z
    const float* wv = vs.worldView;
    const Vec3 pos = pv.pos;
    const float vz = pos.x * wv[2] + pos.y * wv[5] + pos.z * wv[8] + wv[11];
    o->fog = std::clamp((vs.fogEnd + vz) * vs.fogRange, 0.0f, 1.0f);
  }
  if (vs.textured)
    TexCoords(s, d, vs, pv.raw, pv.pos, pv.n, pv.wn, o);
  else
    o->u = o->v = 0;
}

// Four values of a row of vertex colours (channel k of each), or of one colour.
inline __m128 ChannelOf(const Pending* pv, const float* colour, int k) {
  if (colour) return _mm_set1_ps(colour[k]);
  return _mm_setr_ps((&pv[0].raw.r)[k], (&pv[1].raw.r)[k], (&pv[2].raw.r)[k], (&pv[3].raw.r)[k]);
}
inline __m128 Clamp255(__m128 v) {  // std::clamp(v, 0, 255) in every lane (a NaN stays a NaN)
  const __m128 k255 = _mm_set1_ps(255.0f);
  const __m128 under = _mm_cmplt_ps(v, _mm_setzero_ps()), over = _mm_cmplt_ps(k255, v);
  return _mm_andnot_ps(under, _mm_or_ps(_mm_and_ps(over, k255), _mm_andnot_ps(over, v)));
}
inline __m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
inline __m128 Dot4(__m128 ax, __m128 ay, __m128 az, __m128 bx, __m128 by, __m128 bz) {
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(ax, bx), _mm_mul_ps(ay, by)), _mm_mul_ps(az, bz));
}
// Normalise in every lane: the same products, sums, root and quotient.
inline void Normalise4(__m128& x, __m128& y, __m128& z) {
  const __m128 l = _mm_sqrt_ps(Dot4(x, y, z, x, y, z));
  const __m128 k = Select(_mm_cmpgt_ps(l, _mm_setzero_ps()), _mm_div_ps(_mm_set1_ps(1.0f), l), _mm_set1_ps(1.0f));
  x = _mm_mul_ps(x, k), y = _mm_mul_ps(y, k), z = _mm_mul_ps(z, k);
}
// std::pow(x, e) of the lanes where `where` is set, else 0.
inline __m128 PowWhere(__m128 where, __m128 x, float e) {
  alignas(16) float xs[4];
  _mm_store_ps(xs, x);
  const int m = _mm_movemask_ps(where);
  for (int i = 0; i < 4; i++) xs[i] = (m >> i & 1) ? std::pow(xs[i], e) : 0.0f;
  return _mm_load_ps(xs);
}

// LightVertex for four vertices under directional lights only, a vertex a lane: the same products,
// sums, quotients, roots and powers in each lane as LightVertex for its vertex (a directional light's
// attenuation is 1, and 1 x v is v). `colour` is the colour of vertices without one, else nullptr.
void LightFour(const Lighting& L, const float* colour, const Pending* pv, Vertex* out) {
  const __m128 k255 = _mm_set1_ps(255.0f), zero = _mm_setzero_ps();
  const bool vertexAmbient = L.source & GE_MATERIAL_VERTEX_AMBIENT,
             vertexDiffuse = L.source & GE_MATERIAL_VERTEX_DIFFUSE,
             vertexSpecular = L.source & GE_MATERIAL_VERTEX_SPECULAR;
  __m128 c[3], col[3], sec[3] = {zero, zero, zero};
  for (int k = 0; k < 3; k++) {
    c[k] = ChannelOf(pv, colour, k);
    col[k] = vertexAmbient ? _mm_add_ps(_mm_set1_ps(L.emissive[k]),
                                        _mm_div_ps(_mm_mul_ps(_mm_set1_ps(L.lightAmbient[k]), c[k]), k255))
                           : _mm_set1_ps(L.base[k]);
  }
  __m128 nx = _mm_setr_ps(pv[0].wn.x, pv[1].wn.x, pv[2].wn.x, pv[3].wn.x),
         ny = _mm_setr_ps(pv[0].wn.y, pv[1].wn.y, pv[2].wn.y, pv[3].wn.y),
         nz = _mm_setr_ps(pv[0].wn.z, pv[1].wn.z, pv[2].wn.z, pv[3].wn.z);
  if (L.reverse) {
    const __m128 minus = _mm_set1_ps(-1.0f);
    nx = _mm_mul_ps(nx, minus), ny = _mm_mul_ps(ny, minus), nz = _mm_mul_ps(nz, minus);
  }
  __m128 vx = zero, vy = zero, vz = zero;
  bool haveV = false;  // the direction to the eye, needed only by specular lights
  for (const auto& l : L.light) {
    if (!l.on) continue;
    const __m128 lx = _mm_set1_ps(l.pos.x), ly = _mm_set1_ps(l.pos.y), lz = _mm_set1_ps(l.pos.z);
    const __m128 ndotl = Dot4(nx, ny, nz, lx, ly, lz);
    // std::max(ndotl, 0): ndotl unless it is below 0
    __m128 diff = Select(_mm_cmplt_ps(ndotl, zero), zero, ndotl);
    if (l.components == GE_LIGHT_POWERED_DIFFUSE) diff = PowWhere(_mm_castsi128_ps(_mm_set1_epi32(-1)), diff, L.power);
    __m128 specular = zero;
    if (l.components == GE_LIGHT_DIFFUSE_SPECULAR && (l.specular[0] || l.specular[1] || l.specular[2])) {
      const __m128 lit = _mm_cmpgt_ps(ndotl, zero);
      if (_mm_movemask_ps(lit)) {
        if (!haveV) {
          vx = _mm_sub_ps(_mm_set1_ps(L.eye.x), _mm_setr_ps(pv[0].wp.x, pv[1].wp.x, pv[2].wp.x, pv[3].wp.x));
          vy = _mm_sub_ps(_mm_set1_ps(L.eye.y), _mm_setr_ps(pv[0].wp.y, pv[1].wp.y, pv[2].wp.y, pv[3].wp.y));
          vz = _mm_sub_ps(_mm_set1_ps(L.eye.z), _mm_setr_ps(pv[0].wp.z, pv[1].wp.z, pv[2].wp.z, pv[3].wp.z));
          Normalise4(vx, vy, vz);
          haveV = true;
        }
        __m128 hx = _mm_add_ps(lx, vx), hy = _mm_add_ps(ly, vy), hz = _mm_add_ps(lz, vz);
        Normalise4(hx, hy, hz);
        const __m128 nh = Dot4(nx, ny, nz, hx, hy, hz);
        specular = PowWhere(_mm_and_ps(lit, _mm_cmpgt_ps(nh, zero)), nh, L.power);
      }
    }
    const __m128 some = _mm_cmpneq_ps(specular, zero);  // lanes whose specular term is added
    for (int k = 0; k < 3; k++) {
      const __m128 ambTerm = vertexAmbient ? _mm_mul_ps(_mm_set1_ps(l.amb[k]), c[k]) : _mm_set1_ps(l.ambTerm[k]);
      const __m128 difTerm = vertexDiffuse ? _mm_mul_ps(_mm_set1_ps(l.dif[k]), c[k]) : _mm_set1_ps(l.difTerm[k]);
      col[k] = _mm_add_ps(col[k], _mm_div_ps(_mm_add_ps(ambTerm, _mm_mul_ps(difTerm, diff)), k255));
      if (!_mm_movemask_ps(some)) continue;
      const __m128 spc = vertexSpecular ? c[k] : _mm_set1_ps(L.specular[k]);
      const __m128 sk =
          _mm_div_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(l.specular[k]), spc), specular), k255);  // 1 x light x ...
      if (L.separate)
        sec[k] = Select(some, _mm_add_ps(sec[k], sk), sec[k]);
      else
        col[k] = Select(some, _mm_add_ps(col[k], sk), col[k]);
    }
  }
  alignas(16) float o[6][4];
  for (int k = 0; k < 3; k++) _mm_store_ps(o[k], Clamp255(col[k])), _mm_store_ps(o[3 + k], Clamp255(sec[k]));
  for (int i = 0; i < 4; i++) {
    const float* amb = vertexAmbient ? (colour ? colour : &pv[i].raw.r) : L.ambient;
    out[i].r = o[0][i], out[i].g = o[1][i], out[i].b = o[2][i];
    out[i].a = vertexAmbient ? std::clamp(amb[3] * L.lightAmbient[3] / 255.0f, 0.0f, 255.0f) : L.alpha;
    out[i].sr = o[3][i], out[i].sg = o[4][i], out[i].sb = o[5][i];
  }
}

// Vertices first to last into dst, in blocks: each block's world normals are normalised together.
void TransformVertices(const GeState& s, const Draw& d, const VertexSetup& vs, const GeVertexLayout& l,
                       const uint8_t* base, uint32_t count, Vertex* dst) {
  constexpr uint32_t kBlock = 32;
  Pending pending[kBlock];
  for (uint32_t first = 0; first < count; first += kBlock) {
    const uint32_t n = std::min(kBlock, count - first);
    bool rest = false;
    for (uint32_t i = 0; i < n; i++)
      rest = TransformVertex(vs, l, base + size_t(first + i) * l.vertexBytes, &pending[i], &dst[first + i]);
    if (!rest) continue;  // through mode: done
    NormaliseWorldNormals(pending, int(n));
    uint32_t lit = 0;
    if (vs.directional)
      for (; lit + 4 <= n; lit += 4)
        LightFour(vs.L, l.colorFormat ? nullptr : vs.matColour, &pending[lit], &dst[first + lit]);
    for (uint32_t i = 0; i < n; i++) FinishVertex(s, d, vs, l, pending[i], i < lit, &dst[first + i]);
  }
}

}  // namespace

int ReadVertices(const GeState& s, const GeDraw& draw, const Draw& d, uint32_t count, Vertex* out,
                 const uint32_t** order, uint32_t* vertexCount) {
  GeVertexLayout l;
  if (!GeVertexLayoutOf(draw.vertexType, &l)) return GE_RASTER_BAD_VERTEX_TYPE;
  const uint8_t* base = static_cast<const uint8_t*>(GePointer(draw.vertexAddress));
  uint32_t isize = GeIndexSize(l.indexFormat);
  // vertex i of the draw (count at most 65535): itself, or the index list's entry i
  static uint32_t identity[65536], picked[65536];
  if (identity[65535] == 0)
    for (uint32_t i = 0; i < 65536; i++) identity[i] = i;
  uint32_t vertices = count;
  *order = identity;
  if (isize) {
    const uint8_t* index = static_cast<const uint8_t*>(GePointer(draw.indexAddress));
    if (count && !PlatformIs32BitAddress(index, size_t(count) * isize)) return GE_RASTER_BAD_VERTICES;
    uint32_t maxIndex = 0;
    if (isize == 1)
      for (uint32_t i = 0; i < count; i++) picked[i] = index[i], maxIndex = std::max<uint32_t>(maxIndex, index[i]);
    else
      for (uint32_t i = 0; i < count; i++) picked[i] = U16(index + 2 * i), maxIndex = std::max(maxIndex, picked[i]);
    vertices = count ? maxIndex + 1 : 0;
    *order = picked;
  }
  if (vertices && !PlatformIs32BitAddress(base, size_t(vertices) * l.vertexBytes)) return GE_RASTER_BAD_VERTICES;

  VertexSetup vs;
  SetUpVertices(s, d, &vs);
  // each referenced vertex is transformed once; an indexed draw picks them by index
  TransformVertices(s, d, vs, l, base, vertices, out);
  *vertexCount = vertices;
  return GE_RASTER_OK;
}

}  // namespace ge_raster
