// Camera-facing sprites and the debug shapes of the immediate writers.
#include <cmath>
#include <cstring>

#include "k5w/K5WCamera.h"
#include "k5w/K5WFog.h"
#include "k5w/K5WGe.h"
#include "k5w/K5WPrim.h"
#include "k5w/K5WRenderStage.h"
#include "platform/ge/GeCommands.h"

namespace {

// Constant vertex data the graphics engine reads (program image).
const float kPlainQuad[4][3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
const float kTexturedQuad[4][5] = {
    {0, 0, -0.5f, -0.5f, 0}, {1, 0, 0.5f, -0.5f, 0}, {0, 1, -0.5f, 0.5f, 0}, {1, 1, 0.5f, 0.5f, 0}};
constexpr uint32_t kSpriteType = 0x180, kSpriteTypeUV = 0x183;

// One shared record carries a batch from Begin to Draw, so two sprite batches cannot be
// interleaved.
struct SpriteState {
  uint8_t textured;
  const void* vertices;  // the quad in use
  // The w of the last Draw; 0 forces the next one to send the whole matrix.
  float lastDivisor;
  uint32_t lastColour;
  K5WMatrix rows;  // orientation rows 0-2
};
SpriteState gSprite;

uint32_t* Put(uint32_t* out, uint32_t command, uint32_t argument) {
  *out = GeWord(command, argument);
  return out + 1;
}

// The reset is needed because Draw with an unchanged w sends the translation alone and would keep
// the old orientation.
void LoadRows(const K5WMatrix* m, float sx, float sy) {
  gSprite.rows = *m;
  for (int j = 0; j < 4; ++j) {
    gSprite.rows.m[0][j] *= sx;
    gSprite.rows.m[1][j] *= sy;
  }
  gSprite.lastDivisor = 0;
}

}  // namespace

// The rows must be set by one of the three row calls before Draw. A textured batch also needs
// SetUV first, since its vertex pointer is null until then; a plain one gets its quad and base
// address here.
uint32_t* K5WSprite__Begin(uint32_t* p, K5WRenderStage* stage, uint32_t textured) {
  p = K5WRenderStage__EmitCamera(p, stage);
  if (stage->fog) p = K5WFog__Emit(p, stage);
  gSprite.textured = textured ? 1 : 0;
  gSprite.vertices = textured ? nullptr : kPlainQuad;
  p = K5WGe__EnableLighting(p, 0);
  p = K5WGe__EnableTexture(p, gSprite.textured);
  if (textured) {
    p = K5WGe__TextureScale(p, 1.0f, 1.0f);
    p = K5WGe__TextureOffset(p, 0.0f, 0.0f);
  } else {
    *p++ = GeBaseWord(GeAddressOf(kPlainQuad));
  }
  p = Put(p, GE_VTYPE, textured ? kSpriteTypeUV : kSpriteType);
  p = Put(p, GE_CULL_ENABLE, 0);
  gSprite.lastDivisor = 0;
  gSprite.lastColour = 0;
  return p;
}

uint32_t* K5WSprite__SetRows(uint32_t* p, const K5WMatrix* matrix) {
  LoadRows(matrix, 1, 1);
  return p;
}

uint32_t* K5WSprite__SetCameraRows(uint32_t* p, K5WRenderStage* stage) {
  LoadRows(K5WCamera__GetInverseView(stage->camera), 1, 1);
  return p;
}

uint32_t* K5WSprite__SetCameraRowsScaled(uint32_t* p, K5WRenderStage* stage, float sx, float sy) {
  LoadRows(K5WCamera__GetInverseView(stage->camera), sx, sy);
  return p;
}

// x, y hold one corner's u, v and z, w the opposite one's: {0.5, 0, 1, 1} gives u 0.5, 1, 0.5, 1
// over the strip.
uint32_t* K5WSprite__SetUV(uint32_t* p, const K5WVector* rect) {
  if (rect->x == 0 && rect->y == 0 && rect->z == 1 && rect->w == 1) {
    gSprite.vertices = kTexturedQuad;
  } else {
    const float uv[4][2] = {{rect->x, rect->y}, {rect->z, rect->y}, {rect->x, rect->w}, {rect->z, rect->w}};
    uint8_t* data;
    p = K5WPrim__SkipData(p, sizeof kTexturedQuad, &data);
    float* v = reinterpret_cast<float*>(data);
    for (int i = 0; i < 4; ++i) {
      v[5 * i] = uv[i][0];
      v[5 * i + 1] = uv[i][1];
      std::memcpy(v + 5 * i + 2, kPlainQuad[i], 12);
    }
    gSprite.vertices = data;
  }
  *p++ = GeBaseWord(GeAddressOf(gSprite.vertices));
  return p;
}

// The division by w covers the rows as well as the position, so w also shrinks the sprite: with
// {4, 2, 0, 2} the centre lands at (2, 1, 0) and the quad is half its size.
uint32_t* K5WSprite__Draw(uint32_t* p, const K5WVector* position, const K5WColor* colour) {
  const float w = position->w;
  // The rows sent earlier were scaled by this same w and still hold, provided nothing else wrote
  // the world matrix in between. Index 9 is the start of row 3, after three rows of three values.
  if (w == gSprite.lastDivisor) {
    p = Put(p, GE_WORLD_START, 9);
    *p++ = GeFloatWord(GE_WORLD_DATA, position->x / w);
    *p++ = GeFloatWord(GE_WORLD_DATA, position->y / w);
    *p++ = GeFloatWord(GE_WORLD_DATA, position->z / w);
  } else {
    K5WMatrix world = gSprite.rows;
    world.m[3][0] = position->x, world.m[3][1] = position->y, world.m[3][2] = position->z, world.m[3][3] = 1;
    if (w != 1.0f) {
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) world.m[i][j] /= w;
    }
    p = K5WGe__WriteMatrixByKind(p, 2, &world);
  }
  gSprite.lastDivisor = w;
  // Null means opaque white; it differs from the 0 set by Begin, so a first sprite without a
  // colour sends it.
  const uint32_t packed = colour ? K5WColor__ToRGBA8888(colour) : 0xFFFFFFFFu;
  if (packed != gSprite.lastColour) {
    p = K5WGe__MaterialColors(p, 1, packed);
    gSprite.lastColour = packed;
  }
  p = Put(p, GE_VADDR, GeAddressOf(gSprite.vertices));
  return Put(p, GE_PRIM, GE_PRIM_TRIANGLE_STRIP << 16 | 4);
}

uint32_t* K5WSprite__End(uint32_t* p) { return p; }

// ---- debug shapes ----

namespace {

const K5WColor kCircleColours[3] = {{1, 0.25f, 0.25f, 1}, {0.25f, 1, 0.25f, 1}, {0.25f, 0.25f, 1, 1}};
// Bits 0, 1 and 2 of a corner number choose the positive side in x, y and z. The first ten entries
// form one strip of nine edges; the flags at 10, 12 and 14 start the pairs 2-6, 3-7 and 1-5, which
// makes twelve edges with none drawn twice.
constexpr int kBoxOrder[16] = {0, 1, 3, 2, 0, 4, 5, 7, 6, 4, 2, 6, 3, 7, 1, 5};
const uint8_t kBoxBreaks[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0};

uint32_t* Box(uint32_t* p, K5WRenderStage* stage, const K5WMatrix* matrix, const K5WVector& centre,
              const K5WVector& half, const K5WColor* colour) {
  K5WVector v[16];
  for (int i = 0; i < 16; ++i) {
    int k = kBoxOrder[i];
    v[i] = {centre.x + half.x * ((k & 1) ? 1.0f : -1.0f), centre.y + half.y * ((k & 2) ? 1.0f : -1.0f),
            centre.z + half.z * ((k & 4) ? 1.0f : -1.0f), 1};
  }
  return K5WPrim__DrawLinesColor(p, stage, matrix, 16, colour, v, kBoxBreaks);
}

}  // namespace

uint32_t* K5WDebug__DrawSphere(uint32_t* p, K5WRenderStage* stage, const K5WMatrix* matrix, const K5WVector* c,
                               float r) {
  for (int circle = 0; circle < 3; ++circle) {
    K5WVector v[10];
    // Starting at the centre adds a spoke out to the first point. The nine points are 45 degrees
    // apart, and the ninth falls on the first again to close the circle.
    v[0] = {c->x, c->y, c->z, 1};
    for (int k = 0; k < 9; ++k) {
      float a = static_cast<float>(k) * 0.78539819f;
      float s = std::sin(a) * r, co = std::cos(a) * r;
      v[k + 1] = {c->x, c->y, c->z, 1};
      if (circle == 0) v[k + 1].x += co, v[k + 1].z += s;
      if (circle == 1) v[k + 1].x += s, v[k + 1].y += co;
      if (circle == 2) v[k + 1].y += s, v[k + 1].z += co;
    }
    p = K5WPrim__DrawLinesColor(p, stage, matrix, 10, &kCircleColours[circle], v, nullptr);
  }
  return p;
}

uint32_t* K5WDebug__DrawBox(uint32_t* p, K5WRenderStage* stage, const K5WMatrix* matrix, const K5WVector* centre,
                            const K5WVector* half, const K5WColor* colour) {
  return Box(p, stage, matrix, *centre, *half, colour);
}

// Draws the cube from -1 to 1 on each axis, so the box matrix carries the half sizes. With a null
// box the object matrix alone places it.
uint32_t* K5WDebug__DrawMatrixBox(uint32_t* p, K5WRenderStage* stage, const K5WMatrix* box, const K5WMatrix* object,
                                  const K5WColor* colour) {
  K5WMatrix world = *object;
  if (box) K5WMatrix__Multiply(&world, object, box);
  return Box(p, stage, &world, {0, 0, 0, 1}, {1, 1, 1, 0}, colour);
}
