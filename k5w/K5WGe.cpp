/*
 * Encodes graphics-engine commands as 32-bit words in a display list. The writers take the current
 * list position and return the position after their words, so calls chain; none of them checks for
 * room, which the caller must secure beforehand. Where one command packs values that separate
 * calls set, the shared state remembers the other half so that it can be sent again. The same
 * state holds the depth range, the scissor region and the stack of open box skips, whose Begin and
 * End calls must pair up.
 */
#include "k5w/K5WGe.h"

#include "platform/ge/GeCommands.h"

namespace {

// One state serves every list being written. It reflects the order in which the writers were
// called, not the order in which the engine runs the lists.
K5WGeState gState;

inline uint32_t* Put(uint32_t* out, uint32_t command, uint32_t argument) {
  *out = GeWord(command, argument);
  return out + 1;
}

inline uint32_t* PutFloat(uint32_t* out, uint32_t command, float f) {
  *out = GeFloatWord(command, f);
  return out + 1;
}

// Keeps the base word's bits outside the field mask and ors in the field values.
inline uint32_t Fields(uint32_t baseWord, uint32_t fieldMask, uint32_t fields) {
  // The field values must already be shifted and masked, since a stray bit would be ored into a
  // neighbouring field.
  return (baseWord & ~fieldMask) | fields;
}

inline uint32_t Address(const void* p) { return GeAddressOf(p); }

// Index of the highest set bit (the value is nonzero).
uint32_t Log2(uint32_t v) { return 31u - static_cast<uint32_t>(__builtin_clz(v)); }

}  // namespace

const K5WGeState* K5WGe__GetState() { return &gState; }
void K5WGe__ResetState() { gState = K5WGeState{}; }
// Writes no command. The new mode reaches the engine when K5WGe__TextureProjection next packs it.
void K5WGe__SetTextureMapMode(int32_t mode) { gState.texMapMode = mode; }

// ---- lists ----

uint32_t* K5WGe__Ret(uint32_t* out) { return Put(out, GE_RET, 0); }
uint32_t* K5WGe__End(uint32_t* out) { return Put(out, GE_END, 0); }

uint32_t* K5WGe__Signal(uint32_t* out, uint32_t kind, uint32_t value) {
  // The kind goes in bits 16 to 23 and the value in the low 16 bits. The END word after it is part
  // of the signal sequence.
  out = Put(out, GE_SIGNAL, (kind & 0xFF) << 16 | (value & 0xFFFF));
  return Put(out, GE_END, 0);
}

// A command word has room for 24 address bits, so a BASE word with the top bits must come directly
// before the call. The called list has to finish with RET.
uint32_t* K5WGe__Call(uint32_t* out, const void* address) {
  *out++ = GeBaseWord(Address(address));
  return Put(out, GE_CALL, Address(address));
}

uint32_t* K5WGe__Jump(uint32_t* out, const void* address) {
  *out++ = GeBaseWord(Address(address));
  return Put(out, GE_JUMP, Address(address));
}

uint32_t* K5WGe__SkipData(uint32_t* out, uint32_t n) {
  // Two jump words plus the data rounded up to whole words: n = 5 gives 16 bytes, 8 for the jump
  // and 8 for the data. The caller places the data at out + 2 and goes on writing at the returned
  // position.
  uint32_t* after = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) + ((n + 11) & ~3u));
  K5WGe__Jump(out, after);
  return after;
}

uint32_t* K5WGe__BeginBoxSkip(uint32_t* out, uint32_t vertexType, uint32_t count, const void* indices,
                              const void* vertices) {
  // Type 0 writes no word, so the vertex type already in force stays.
  if (vertexType) out = Put(out, GE_VTYPE, vertexType);
  *out++ = GeBaseWord(Address(indices));
  // The one BASE word, taken from the indices, also serves the vertices and the jump that End
  // fills in, so all of these addresses must share one 16 MB window.
  out = Put(out, GE_IADDR, Address(indices));
  out = Put(out, GE_VADDR, Address(vertices));
  out = Put(out, GE_BBOX, count);
  // The reserved word stays a harmless no-op until the matching End fills it in.
  *out = GeWord(GE_NOP, 0);
  // The stack keeps a pointer into the list itself, so this memory must stay in place until the
  // matching End has patched it.
  if (gState.skipTop >= 0 && gState.skipTop < kK5WGeSkipDepth) gState.skipStack[gState.skipTop++] = out;
  return out + 1;
}

uint32_t* K5WGe__EndBoxSkip(uint32_t* out, const void* target) {
  // Patches the innermost open skip, so nested pairs close in reverse order. With nothing open, no
  // word is changed.
  if (gState.skipTop > 0) *gState.skipStack[--gState.skipTop] = GeWord(GE_BJUMP, Address(target));
  return out;
}

// ---- draws ----

namespace {

// BASE of the vertices, IADDR, VADDR. Index data in another 16 MB window than the vertices gets its
// own BASE first (and the vertices theirs again), since both addresses take their top bits from BASE.
uint32_t* Vertices(uint32_t* out, uint32_t vertexType, bool alwaysType, const void* indices, const void* vertices) {
  // Plain draws treat type 0 as "keep the current type"; the patch draws ask for the word even
  // when it is 0.
  if (vertexType || alwaysType) out = Put(out, GE_VTYPE, vertexType);
  const uint32_t v = Address(vertices), i = Address(indices);
  // Compares address bits 24 to 27. Indices at 0x08800000 and vertices at 0x09000000 differ there
  // and need two BASE words; without indices there is nothing to compare.
  const bool apart = indices && ((i ^ v) & 0x0F000000u);
  *out++ = GeBaseWord(apart ? i : v);
  if (indices) out = Put(out, GE_IADDR, i);
  // This must come after IADDR and before VADDR, because an address command uses the BASE in force
  // when it is executed.
  if (apart) *out++ = GeBaseWord(v);
  return Put(out, GE_VADDR, v);
}

}  // namespace

uint32_t* K5WGe__Draw(uint32_t* out, uint32_t primitive, uint32_t vertexType, uint32_t count, const void* indices,
                      const void* vertices) {
  out = Vertices(out, vertexType, false, indices, vertices);
  // The count has 16 bits, so a larger draw must be split by the caller: 65536 would be encoded as
  // 0.
  return Put(out, GE_PRIM, (primitive & 7) << 16 | (count & 0xFFFF));
}

uint32_t* K5WGe__DrawBezier(uint32_t* out, uint32_t vertexType, uint32_t uCount, uint32_t vCount, const void* indices,
                            const void* vertices) {
  out = Vertices(out, vertexType, true, indices, vertices);
  return Put(out, GE_BEZIER, (uCount & 0xFF) | (vCount & 0xFF) << 8);
}

uint32_t* K5WGe__DrawSpline(uint32_t* out, uint32_t vertexType, uint32_t uCount, uint32_t vCount, uint32_t uMode,
                            uint32_t vMode, const void* indices, const void* vertices) {
  out = Vertices(out, vertexType, true, indices, vertices);
  // Counts take one byte each and the edge modes two bits each: counts 4 and 5 with modes 3 and 0
  // give 0x30504.
  return Put(out, GE_SPLINE, (uCount & 0xFF) | (vCount & 0xFF) << 8 | (uMode & 3) << 16 | (vMode & 3) << 18);
}

uint32_t* K5WGe__DrawSpline2(uint32_t* out, uint32_t vertexType, uint32_t uCount, uint32_t vCount, uint32_t uMode,
                             uint32_t vMode, const void* indices, const void* vertices) {
  return K5WGe__DrawSpline(out, vertexType, uCount, vCount, uMode, vMode, indices, vertices);
}

uint32_t* K5WGe__PatchDivide(uint32_t* out, uint32_t baseWord, uint32_t t) {
  // Replaces bits 8 to 14; the division for the other direction comes in with the low bits of the
  // base word.
  return Put(out, GE_PATCH_DIVIDE, Fields(baseWord, 0x7Fu << 8, (t & 0x7F) << 8));
}

uint32_t* K5WGe__PatchPrimitive(uint32_t* out, uint32_t primitive) {
  // Patches number their primitives differently from draws: triangle strip is 0, line strip 1, and
  // any other value becomes 2.
  uint32_t v = primitive == GE_PRIM_TRIANGLE_STRIP ? 0 : primitive == GE_PRIM_LINE_STRIP ? 1 : 2;
  return Put(out, GE_PATCH_PRIM, v);
}

// ---- enables ----

uint32_t* K5WGe__EnableLighting(uint32_t* out, uint32_t on) { return Put(out, GE_LIGHTING_ENABLE, on); }
uint32_t* K5WGe__EnableLight(uint32_t* out, uint32_t i, uint32_t on) {
  // Each light has its own enable command. The index wraps at four, so 5 addresses light 1.
  return Put(out, GE_LIGHT0_ENABLE + (i & 3), on);
}
uint32_t* K5WGe__EnableTexture(uint32_t* out, uint32_t on) { return Put(out, GE_TEXTURE_ENABLE, on); }
uint32_t* K5WGe__EnableFog(uint32_t* out, uint32_t on) { return Put(out, GE_FOG_ENABLE, on); }
uint32_t* K5WGe__EnableDither(uint32_t* out, uint32_t on) { return Put(out, GE_DITHER_ENABLE, on); }
uint32_t* K5WGe__EnableBlend(uint32_t* out, uint32_t on) { return Put(out, GE_BLEND_ENABLE, on); }
uint32_t* K5WGe__EnableAlphaTest(uint32_t* out, uint32_t on) { return Put(out, GE_ALPHA_TEST_ENABLE, on); }
uint32_t* K5WGe__EnableDepthTest(uint32_t* out, uint32_t on) { return Put(out, GE_DEPTH_TEST_ENABLE, on); }
uint32_t* K5WGe__EnableStencilTest(uint32_t* out, uint32_t on) { return Put(out, GE_STENCIL_TEST_ENABLE, on); }

// ---- matrices ----

uint32_t* K5WGe__WriteMatrixByKind(uint32_t* out, uint32_t kind, const K5WMatrix* m) {
  static constexpr uint32_t kStart[4] = {GE_PROJ_START, GE_VIEW_START, GE_WORLD_START, GE_TGEN_START};
  // An unknown kind writes nothing and leaves the position unchanged.
  if (kind > 3) return out;
  uint32_t start = kStart[kind], data = start + 1;
  // Resets the engine's write index to the first element; each data word then advances it. Without
  // this the values would land wherever the previous upload stopped.
  out = Put(out, start, 0);
  // Projection sends all 16 values. The other kinds send 12, leaving out the fourth element of
  // each row, so the lengths are 17 and 13 words with the start word.
  if (kind == 0) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) out = PutFloat(out, data, m->m[i][j]);
  } else {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j) out = PutFloat(out, data, m->m[i][j]);
  }
  return out;
}

// The index counts floats, and a bone has 12 of them: bone 2 starts at 24.
uint32_t* K5WGe__BoneIndex(uint32_t* out, uint32_t i) { return Put(out, GE_BONE_INDEX, i * 12); }

// Writes at the engine's current bone index, so K5WGe__BoneIndex must come first. The index
// advances with each word, so further matrices can follow directly for consecutive bones.
uint32_t* K5WGe__BoneMatrix(uint32_t* out, const K5WMatrix* m) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) out = PutFloat(out, GE_BONE_DATA, m->m[i][j]);
  return out;
}

uint32_t* K5WGe__Bone(uint32_t* out, uint32_t i, const K5WMatrix* m) {
  return K5WGe__BoneMatrix(K5WGe__BoneIndex(out, i), m);
}

// ---- material and lights ----

uint32_t* K5WGe__MaterialColors(uint32_t* out, uint32_t mask, uint32_t colour) {
  // The mask bits combine: 1 is ambient with alpha, 2 diffuse, 4 specular. Alpha needs its own
  // command because the top byte of the colour does not fit in a command argument.
  if (mask & 1) {
    out = Put(out, GE_MATERIAL_AMBIENT, colour);
    out = Put(out, GE_MATERIAL_ALPHA, colour >> 24);
  }
  if (mask & 2) out = Put(out, GE_MATERIAL_DIFFUSE, colour);
  if (mask & 4) out = Put(out, GE_MATERIAL_SPECULAR, colour);
  return out;
}

uint32_t* K5WGe__MaterialColorsAll(uint32_t* out, uint32_t colour) {
  out = Put(out, GE_MATERIAL_AMBIENT, colour);
  out = Put(out, GE_MATERIAL_ALPHA, colour >> 24);
  out = Put(out, GE_MATERIAL_DIFFUSE, colour);
  return Put(out, GE_MATERIAL_SPECULAR, colour);
}

uint32_t* K5WGe__AmbientLight(uint32_t* out, uint32_t colour) {
  out = Put(out, GE_AMBIENT_COLOR, colour);
  return Put(out, GE_AMBIENT_ALPHA, colour >> 24);
}

uint32_t* K5WGe__LightMode(uint32_t* out, uint32_t mode) { return Put(out, GE_LIGHT_MODE, mode); }

uint32_t* K5WGe__Light(uint32_t* out, uint32_t i, uint32_t kind, uint32_t components, const K5WVector* position) {
  // Position commands are laid out three per light and type commands one per light: light 2 uses
  // offsets 6, 7 and 8 for position and 2 for type.
  i &= 3;
  out = PutFloat(out, GE_LIGHT_POS0 + 3 * i, position->x);
  out = PutFloat(out, GE_LIGHT_POS0 + 3 * i + 1, position->y);
  out = PutFloat(out, GE_LIGHT_POS0 + 3 * i + 2, position->z);
  // The kind goes in bits 8 and 9. The low bit is set for a components value of exactly 6 and
  // clear for any other.
  return Put(out, GE_LIGHT_TYPE0 + i, (kind & 3) << 8 | (components == 6 ? 1u : 0u));
}

uint32_t* K5WGe__Spot(uint32_t* out, uint32_t i, const K5WVector* direction, float exponent, float cutoff) {
  i &= 3;
  out = PutFloat(out, GE_SPOT_EXPONENT0 + i, exponent);
  out = PutFloat(out, GE_SPOT_CUTOFF0 + i, cutoff);
  out = PutFloat(out, GE_LIGHT_DIR0 + 3 * i, direction->x);
  out = PutFloat(out, GE_LIGHT_DIR0 + 3 * i + 1, direction->y);
  return PutFloat(out, GE_LIGHT_DIR0 + 3 * i + 2, direction->z);
}

uint32_t* K5WGe__LightColor(uint32_t* out, uint32_t i, uint32_t which, uint32_t colour) {
  // Here the value selects a single colour and is not a mask: 1 is ambient, 2 diffuse, and
  // everything else, 3 included, specular.
  uint32_t command = which == 1 ? GE_LIGHT_AMBIENT0 : which == 2 ? GE_LIGHT_DIFFUSE0 : GE_LIGHT_SPECULAR0;
  return Put(out, command + 3 * (i & 3), colour);
}

uint32_t* K5WGe__SpecularPower(uint32_t* out, float power) { return PutFloat(out, GE_SPECULAR_POWER, power); }

// ---- textures and palettes ----

uint32_t* K5WGe__TextureLevel(uint32_t* out, uint32_t level, uint32_t width, uint32_t height, uint32_t bufferWidth,
                              const void* address) {
  uint32_t a = Address(address);
  level &= 7;
  out = Put(out, GE_TEX_ADDR0 + level, a);
  // The address command carries the low 24 bits, so address bits 24 to 27 travel here above the
  // buffer width: 0x04110000 puts 4 in bits 16 to 19.
  out = Put(out, GE_TEX_WIDTH0 + level, (bufferWidth & 0xFFFF) | ((a >> 24) & 0xF) << 16);
  // Sizes are sent as exponents, so both must be nonzero powers of two; 256 by 128 gives 0x708.
  // Another size would be rounded down.
  out = Put(out, GE_TEX_SIZE0 + level, Log2(width) | Log2(height) << 8);
  // Drops cached texels, which could otherwise still come from the previous texture.
  return Put(out, GE_TEX_FLUSH, 0);
}

uint32_t* K5WGe__TextureMode(uint32_t* out, uint32_t format, uint32_t maxLevel, uint32_t multiPalette,
                             uint32_t baseWord) {
  // Sets the multiple-palette flag in bit 8 and the highest mip level in bits 16 to 18; the
  // remaining bits come from the base word.
  out = Put(out, GE_TEX_MODE, Fields(baseWord, 1u << 8 | 7u << 16, (multiPalette & 1) << 8 | (maxLevel & 7) << 16));
  out = Put(out, GE_TEX_FORMAT, format);
  return Put(out, GE_TEX_FLUSH, 0);
}

uint32_t* K5WGe__TextureFilter(uint32_t* out, uint32_t baseWord, uint32_t mag) {
  return Put(out, GE_TEX_FILTER, Fields(baseWord, 1u << 8, (mag & 1) << 8));
}

uint32_t* K5WGe__TextureFunction(uint32_t* out, uint32_t baseWord, uint32_t alpha, uint32_t doubled) {
  return Put(out, GE_TEX_FUNC, Fields(baseWord, 1u << 8 | 1u << 16, (alpha & 1) << 8 | (doubled & 1) << 16));
}

uint32_t* K5WGe__TextureWrap(uint32_t* out, uint32_t baseWord, uint32_t v) {
  return Put(out, GE_TEX_WRAP, Fields(baseWord, 1u << 8, (v & 1) << 8));
}

uint32_t* K5WGe__TextureEnvColor(uint32_t* out, uint32_t colour) { return Put(out, GE_TEX_ENV_COLOR, colour); }
uint32_t* K5WGe__TextureFlush(uint32_t* out) { return Put(out, GE_TEX_FLUSH, 0); }

uint32_t* K5WGe__TextureMap(uint32_t* out, uint32_t mapMode, uint32_t baseWord, uint32_t lightMode) {
  // Map mode and projection share one command, so each setter stores its own half and sends the
  // remembered other half along. Map mode 1 with projection 2 gives 0x201.
  gState.texMapMode = static_cast<int32_t>(mapMode);
  out = Put(out, GE_TEX_MAP_MODE, (mapMode & 3) | (static_cast<uint32_t>(gState.texProjection) & 3) << 8);
  return Put(out, GE_TEX_ENV_MAP, Fields(baseWord, 3u << 8, (lightMode & 3) << 8));
}

uint32_t* K5WGe__TextureProjection(uint32_t* out, uint32_t mode) {
  gState.texProjection = static_cast<int32_t>(mode);
  return Put(out, GE_TEX_MAP_MODE, (static_cast<uint32_t>(gState.texMapMode) & 3) | (mode & 3) << 8);
}

uint32_t* K5WGe__TextureOffset(uint32_t* out, float u, float v) {
  out = PutFloat(out, GE_TEX_OFFSET_U, u);
  return PutFloat(out, GE_TEX_OFFSET_V, v);
}

uint32_t* K5WGe__TextureScale(uint32_t* out, float u, float v) {
  out = PutFloat(out, GE_TEX_SCALE_U, u);
  return PutFloat(out, GE_TEX_SCALE_V, v);
}

uint32_t* K5WGe__PaletteMode(uint32_t* out, uint32_t baseWord, uint32_t shift, uint32_t mask, uint32_t start) {
  // Shift, mask and start go into bits 2, 8 and 16 upwards, and the palette format stays in the
  // low two bits of the base word. Base 3 with mask 0xFF and zeros elsewhere gives 0xFF03.
  return Put(out, GE_CLUT_MODE,
             Fields(baseWord, 0x1Fu << 2 | 0xFFu << 8 | 0x1Fu << 16,
                    (shift & 0x1F) << 2 | (mask & 0xFF) << 8 | (start & 0x1F) << 16));
}

uint32_t* K5WGe__PaletteLoad(uint32_t* out, uint32_t blocks, const void* address) {
  uint32_t a = Address(address);
  out = Put(out, GE_CLUT_ADDR, a);
  // Moves address bits 24 to 27 down to bits 16 to 19: 0x08812340 becomes 0x88123.
  out = Put(out, GE_CLUT_ADDR_HIGH, (a & 0x0FFFFFFF) >> 8);
  // The load reads from the address set by the two words before it, so it has to come last.
  return Put(out, GE_CLUT_LOAD, blocks);
}

// ---- per-fragment state ----

uint32_t* K5WGe__AlphaTest(uint32_t* out, uint32_t baseWord, uint32_t reference, uint32_t mask) {
  // Reference and mask are set here; the comparison function is the low byte of the base word.
  return Put(out, GE_ALPHA_TEST, Fields(baseWord, 0xFFFFu << 8, (reference & 0xFF) << 8 | (mask & 0xFF) << 16));
}

uint32_t* K5WGe__Blend(uint32_t* out, uint32_t equation, uint32_t source, uint32_t destination, uint32_t fixedSource,
                       uint32_t fixedDestination) {
  // The source factor doubles as the base word: source 2, destination 3 and equation 0 give 0x32.
  out = Put(out, GE_BLEND, Fields(source, 0xFu << 4 | 7u << 8, (destination & 0xF) << 4 | (equation & 7) << 8));
  out = Put(out, GE_BLEND_FIXED_A, fixedSource);
  return Put(out, GE_BLEND_FIXED_B, fixedDestination);
}

uint32_t* K5WGe__StencilOp(uint32_t* out, uint32_t fail, uint32_t depthFail, uint32_t pass) {
  return Put(out, GE_STENCIL_OP, Fields(fail, 7u << 8 | 7u << 16, (depthFail & 7) << 8 | (pass & 7) << 16));
}

uint32_t* K5WGe__PixelMask(uint32_t* out, uint32_t mask) {
  out = Put(out, GE_PIXEL_MASK_RGB, mask);
  return Put(out, GE_PIXEL_MASK_ALPHA, mask >> 24);
}

uint32_t* K5WGe__Fog(uint32_t* out, uint32_t colour, float near, float far) {
  out = Put(out, GE_FOG_COLOR, colour);
  out = PutFloat(out, GE_FOG_END, far);
  // The engine multiplies by the reciprocal of the fog depth, so near and far must differ: 10 and
  // 60 give 0.02.
  return PutFloat(out, GE_FOG_RANGE, 1.0f / (far - near));
}

// ---- screen ----

uint32_t* K5WGe__Viewport(uint32_t* out, int32_t x, int32_t y, int32_t width, int32_t height) {
  // Scales are half the size, and the y scale is negative because screen y grows downward. x and y
  // are the centre, not a corner. A 480 by 272 view gets scales 240 and -136.
  out = PutFloat(out, GE_VIEWPORT_SX, static_cast<float>(width / 2));
  out = PutFloat(out, GE_VIEWPORT_SY, static_cast<float>(-height / 2));
  out = PutFloat(out, GE_VIEWPORT_TX, static_cast<float>(x));
  return PutFloat(out, GE_VIEWPORT_TY, static_cast<float>(y));
}

uint32_t* K5WGe__ScreenOffset(uint32_t* out, uint32_t x, uint32_t y) {
  // The offset is fixed point with four fraction bits, so 1808 is sent as 28928.
  out = Put(out, GE_OFFSET_X, (x & 0xFFF) << 4);
  return Put(out, GE_OFFSET_Y, (y & 0xFFF) << 4);
}

uint32_t* K5WGe__DepthRange(uint32_t* out, int32_t nearValue, int32_t farValue) {
  gState.depthNear = nearValue;
  gState.depthFar = farValue;
  // Depth maps to a midpoint and a signed half range: near 65535 and far 0 give midpoint 32767 and
  // scale -32768.
  int32_t d = (nearValue + farValue) / 2;
  out = PutFloat(out, GE_VIEWPORT_SZ, static_cast<float>(d - nearValue));
  out = PutFloat(out, GE_VIEWPORT_TZ, static_cast<float>(gState.depthOffset + d));
  // The far value is sent as the minimum and the near value as the maximum, so near is expected to
  // be the larger number.
  out = Put(out, GE_MIN_DEPTH, static_cast<uint32_t>(farValue) & 0xFFFF);
  return Put(out, GE_MAX_DEPTH, static_cast<uint32_t>(nearValue) & 0xFFFF);
}

uint32_t* K5WGe__DepthOffset(uint32_t* out, int32_t offset) {
  gState.depthOffset = offset;
  // The offset is part of the viewport's depth centre, so the whole range is sent again from the
  // remembered near and far values.
  return K5WGe__DepthRange(out, gState.depthNear, gState.depthFar);
}

// Stores the region without writing a command; it takes effect at the next K5WGe__Scissor. The far
// corner is inclusive, so x = 0 with width 480 ends at 479.
void K5WGe__SetRegion(int32_t x, int32_t y, int32_t width, int32_t height) {
  gState.x0 = x;
  gState.y0 = y;
  gState.x1 = x + width - 1;
  gState.y1 = y + height - 1;
}

uint32_t* K5WGe__Scissor(uint32_t* out, uint32_t on) {
  gState.scissorEnabled = static_cast<uint8_t>(on);
  // Coordinates have 10 bits each, so values above 1023 wrap.
  auto f = [](int32_t v) { return static_cast<uint32_t>(v) & 0x3FF; };
  if (on) {
    out = Put(out, GE_SCISSOR1, f(gState.x0) | f(gState.y0) << 10);
    return Put(out, GE_SCISSOR2, f(gState.x1) | f(gState.y1) << 10);
  }
  // Turning the scissor off widens the rectangle to start at 0, 0 but keeps the remembered far
  // corner, so the region must be set beforehand in this case too.
  out = Put(out, GE_SCISSOR1, 0);
  return Put(out, GE_SCISSOR2, f(gState.x1));
}
