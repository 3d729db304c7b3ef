// Graphics-engine command words: numbers and field layouts.
//
// One header for everything that writes or reads display lists: the engine's command writers, the
// framework's immediate lists and the executor (platform/ge). A command word holds the command number
// in bits 24-31 and a 24-bit argument in bits 0-23. A float argument is the IEEE bits shifted right by
// 8. An address argument carries bits 0-23 of the address; bits 24-27 travel in a preceding BASE word
// (or in the buffer-width word of a texture level or palette); bits 28-31 never travel, so everything
// the graphics engine reads lies below 0x10000000 (console memory and the program image do).
#pragma once

#include <cstdint>
#include <cstring>

enum GeCommand : uint32_t {
  GE_NOP = 0x00,
  GE_VADDR = 0x01,   // vertex address, bits 0-23
  GE_IADDR = 0x02,   // index address, bits 0-23
  GE_PRIM = 0x04,    // draw: primitive type << 16 | vertex count
  GE_BEZIER = 0x05,  // u count | v count << 8
  GE_SPLINE = 0x06,  // u count | v count << 8 | u edge << 16 | v edge << 18
  GE_BBOX = 0x07,    // bounding-box test of count vertices
  GE_JUMP = 0x08,
  GE_BJUMP = 0x09,  // jump taken when the last bounding-box test found the box outside
  GE_CALL = 0x0A,
  GE_RET = 0x0B,
  GE_END = 0x0C,
  GE_SIGNAL = 0x0E,  // kind << 16 | value
  GE_FINISH = 0x0F,
  GE_BASE = 0x10,   // address bits 24-27 in argument bits 16-19
  GE_VTYPE = 0x12,  // vertex type, see GE_VT_*
  GE_LIGHTING_ENABLE = 0x17,
  GE_LIGHT0_ENABLE = 0x18,  // lights 0-3: 0x18 + i
  GE_CLIP_ENABLE = 0x1C,    // clip planes
  GE_CULL_ENABLE = 0x1D,    // back-face culling
  GE_TEXTURE_ENABLE = 0x1E,
  GE_FOG_ENABLE = 0x1F,
  GE_DITHER_ENABLE = 0x20,
  GE_BLEND_ENABLE = 0x21,
  GE_ALPHA_TEST_ENABLE = 0x22,
  GE_DEPTH_TEST_ENABLE = 0x23,
  GE_STENCIL_TEST_ENABLE = 0x24,
  GE_ANTIALIAS_ENABLE = 0x25,
  GE_PATCH_CULL_ENABLE = 0x26,
  GE_COLOR_TEST_ENABLE = 0x27,
  GE_LOGIC_OP_ENABLE = 0x28,
  GE_BONE_INDEX = 0x2A,     // bone matrix element index: bone x 12
  GE_BONE_DATA = 0x2B,      // one float of the bone matrices
  GE_MORPH_WEIGHT0 = 0x2C,  // weights 0-7: 0x2C + i
  GE_PATCH_DIVIDE = 0x36,   // s | t << 8
  GE_PATCH_PRIM = 0x37,     // 0 triangles, 1 lines, 2 points
  GE_PATCH_FACE = 0x38,
  GE_WORLD_START = 0x3A,  // world matrix element index, then 12 GE_WORLD_DATA
  GE_WORLD_DATA = 0x3B,
  GE_VIEW_START = 0x3C,
  GE_VIEW_DATA = 0x3D,
  GE_PROJ_START = 0x3E,  // projection: 16 GE_PROJ_DATA
  GE_PROJ_DATA = 0x3F,
  GE_TGEN_START = 0x40,  // texture-generation matrix: 12 GE_TGEN_DATA
  GE_TGEN_DATA = 0x41,
  GE_VIEWPORT_SX = 0x42,  // viewport scale x, y, z (floats)
  GE_VIEWPORT_SY = 0x43,
  GE_VIEWPORT_SZ = 0x44,
  GE_VIEWPORT_TX = 0x45,  // viewport position x, y, z (floats)
  GE_VIEWPORT_TY = 0x46,
  GE_VIEWPORT_TZ = 0x47,
  GE_TEX_SCALE_U = 0x48,
  GE_TEX_SCALE_V = 0x49,
  GE_TEX_OFFSET_U = 0x4A,
  GE_TEX_OFFSET_V = 0x4B,
  GE_OFFSET_X = 0x4C,  // screen offset, 12.4 fixed: (x & 0xFFF) << 4
  GE_OFFSET_Y = 0x4D,
  GE_SHADE_MODEL = 0x50,  // 0 flat, 1 smooth
  GE_REVERSE_NORMAL = 0x51,
  GE_MATERIAL_SOURCE = 0x53,  // vertex colour feeds: 1 ambient | 2 diffuse | 4 specular
  GE_MATERIAL_EMISSIVE = 0x54,
  GE_MATERIAL_AMBIENT = 0x55,
  GE_MATERIAL_DIFFUSE = 0x56,
  GE_MATERIAL_SPECULAR = 0x57,
  GE_MATERIAL_ALPHA = 0x58,  // ambient alpha
  GE_SPECULAR_POWER = 0x5B,
  GE_AMBIENT_COLOR = 0x5C,
  GE_AMBIENT_ALPHA = 0x5D,
  GE_LIGHT_MODE = 0x5E,      // 0 single colour, 1 separate specular
  GE_LIGHT_TYPE0 = 0x5F,     // + i: components | kind << 8, see GE_LIGHT_*
  GE_LIGHT_POS0 = 0x63,      // + 3i: x, y, z
  GE_LIGHT_DIR0 = 0x6F,      // + 3i: spot direction x, y, z
  GE_LIGHT_ATTEN0 = 0x7B,    // + 3i: constant, linear, quadratic attenuation
  GE_SPOT_EXPONENT0 = 0x87,  // + i
  GE_SPOT_CUTOFF0 = 0x8B,    // + i
  GE_LIGHT_AMBIENT0 = 0x8F,  // + 3i: ambient, diffuse, specular colour of light i
  GE_LIGHT_DIFFUSE0 = 0x90,
  GE_LIGHT_SPECULAR0 = 0x91,
  GE_FRONT_FACE = 0x9B,    // 0 or 1: which winding is culled
  GE_FRAME_BUFFER = 0x9C,  // address bits 0-23
  GE_FRAME_WIDTH = 0x9D,   // width | address bits 24-27 << 16
  GE_DEPTH_BUFFER = 0x9E,
  GE_DEPTH_WIDTH = 0x9F,
  GE_TEX_ADDR0 = 0xA0,       // + level: address bits 0-23
  GE_TEX_WIDTH0 = 0xA8,      // + level: buffer width | address bits 24-27 << 16
  GE_CLUT_ADDR = 0xB0,       // address bits 0-23
  GE_CLUT_ADDR_HIGH = 0xB1,  // address >> 8: bits 24-27 in argument bits 16-19
  GE_TEX_SIZE0 = 0xB8,       // + level: log2 width | log2 height << 8
  GE_TEX_MAP_MODE = 0xC0,    // map mode | projection source << 8
  GE_TEX_ENV_MAP = 0xC1,     // environment-map sources: u light | v light << 8
  GE_TEX_MODE = 0xC2,        // swizzled | multi-palette << 8 | highest level << 16
  GE_TEX_FORMAT = 0xC3,      // GE_TPF_*
  GE_CLUT_LOAD = 0xC4,       // 32-byte blocks
  GE_CLUT_MODE = 0xC5,       // format | shift << 2 | mask << 8 | start << 16
  GE_TEX_FILTER = 0xC6,      // minifying | magnifying << 8
  GE_TEX_WRAP = 0xC7,        // u | v << 8: 0 repeat, 1 clamp
  GE_TEX_LEVEL = 0xC8,       // level mode | bias (signed 4.4) << 16
  GE_TEX_FUNC = 0xC9,        // function | alpha used << 8 | double << 16
  GE_TEX_ENV_COLOR = 0xCA,
  GE_TEX_FLUSH = 0xCB,
  GE_TEX_SYNC = 0xCC,
  GE_FOG_END = 0xCD,    // float
  GE_FOG_RANGE = 0xCE,  // float: 1 / (end - start)
  GE_FOG_COLOR = 0xCF,
  GE_TEX_SLOPE = 0xD0,     // float
  GE_PIXEL_FORMAT = 0xD2,  // frame buffer: 0 5650, 1 5551, 2 4444, 3 8888
  GE_CLEAR_MODE = 0xD3,    // on | GE_CLEAR_* flags
  GE_SCISSOR1 = 0xD4,      // x0 | y0 << 10
  GE_SCISSOR2 = 0xD5,      // x1 | y1 << 10
  GE_MIN_DEPTH = 0xD6,
  GE_MAX_DEPTH = 0xD7,
  GE_COLOR_TEST = 0xD8,  // function 0-3
  GE_COLOR_REF = 0xD9,
  GE_COLOR_MASK = 0xDA,
  GE_ALPHA_TEST = 0xDB,    // function | reference << 8 | mask << 16
  GE_STENCIL_TEST = 0xDC,  // function | reference << 8 | mask << 16
  GE_STENCIL_OP = 0xDD,    // fail | depth fail << 8 | pass << 16
  GE_DEPTH_TEST = 0xDE,    // function
  GE_BLEND = 0xDF,         // source | destination << 4 | equation << 8
  GE_BLEND_FIXED_A = 0xE0,
  GE_BLEND_FIXED_B = 0xE1,
  GE_DITHER0 = 0xE2,  // dither matrix rows 0-3
  GE_LOGIC_OP = 0xE6,
  GE_DEPTH_MASK = 0xE7,      // 1 = depth is not written
  GE_PIXEL_MASK_RGB = 0xE8,  // set bits are not written
  GE_PIXEL_MASK_ALPHA = 0xE9,
};

// Primitive types of GE_PRIM.
enum GePrimitive : uint32_t {
  GE_PRIM_POINTS = 0,
  GE_PRIM_LINES = 1,
  GE_PRIM_LINE_STRIP = 2,
  GE_PRIM_TRIANGLES = 3,
  GE_PRIM_TRIANGLE_STRIP = 4,
  GE_PRIM_TRIANGLE_FAN = 5,
  GE_PRIM_SPRITES = 6,  // axis-aligned rectangles from two corners
};

// Vertex type word (GE_VTYPE). Component formats: 1 = 8-bit, 2 = 16-bit, 3 = float; colour
// 4 = 5650, 5 = 5551, 6 = 4444, 7 = 8888. platform/ge/GeVertex.h decodes the layout.
constexpr uint32_t GE_VT_TEX_SHIFT = 0, GE_VT_TEX_MASK = 3u << 0;
constexpr uint32_t GE_VT_COLOR_SHIFT = 2, GE_VT_COLOR_MASK = 7u << 2;
constexpr uint32_t GE_VT_NORMAL_SHIFT = 5, GE_VT_NORMAL_MASK = 3u << 5;
constexpr uint32_t GE_VT_POS_SHIFT = 7, GE_VT_POS_MASK = 3u << 7;
constexpr uint32_t GE_VT_WEIGHT_SHIFT = 9, GE_VT_WEIGHT_MASK = 3u << 9;
constexpr uint32_t GE_VT_INDEX_SHIFT = 11, GE_VT_INDEX_MASK = 3u << 11;      // 1 u8, 2 u16
constexpr uint32_t GE_VT_WEIGHTS_SHIFT = 14, GE_VT_WEIGHTS_MASK = 7u << 14;  // weight count - 1
constexpr uint32_t GE_VT_MORPHS_SHIFT = 18, GE_VT_MORPHS_MASK = 7u << 18;    // morph count - 1
constexpr uint32_t GE_VT_THROUGH = 1u << 23;                                 // screen coordinates, no transform
// Bits that send a vertex type past the engine's near-plane clipper: weights, morphs, through mode.
constexpr uint32_t GE_VT_NOT_CLIPPABLE = 0x9DC000;

constexpr uint32_t GE_VT_8BIT = 1, GE_VT_16BIT = 2, GE_VT_FLOAT = 3;
constexpr uint32_t GE_VT_COLOR_5650 = 4, GE_VT_COLOR_5551 = 5, GE_VT_COLOR_4444 = 6, GE_VT_COLOR_8888 = 7;

// Light kinds and components of GE_LIGHT_TYPE0 + i (argument: components | kind << 8).
enum GeLightKind : uint32_t { GE_LIGHT_DIRECTIONAL = 0, GE_LIGHT_POINT = 1, GE_LIGHT_SPOT = 2 };
enum GeLightComponents : uint32_t {
  GE_LIGHT_AMBIENT_DIFFUSE = 0,
  GE_LIGHT_DIFFUSE_SPECULAR = 1,
  GE_LIGHT_POWERED_DIFFUSE = 2,
};

// Texture pixel formats (GE_TEX_FORMAT) and palette colour formats (GE_CLUT_MODE bits 0-1).
enum GeTexFormat : uint32_t {
  GE_TPF_5650 = 0,
  GE_TPF_5551 = 1,
  GE_TPF_4444 = 2,
  GE_TPF_8888 = 3,
  GE_TPF_T4 = 4,
  GE_TPF_T8 = 5,
  GE_TPF_T16 = 6,
  GE_TPF_T32 = 7,
};

// Frame-buffer pixel formats (GE_PIXEL_FORMAT).
enum GePixelFormat : uint32_t { GE_PF_5650 = 0, GE_PF_5551 = 1, GE_PF_4444 = 2, GE_PF_8888 = 3 };

// Vertex colours that stand for material colours (GE_MATERIAL_SOURCE bits).
constexpr uint32_t GE_MATERIAL_VERTEX_AMBIENT = 1, GE_MATERIAL_VERTEX_DIFFUSE = 2, GE_MATERIAL_VERTEX_SPECULAR = 4;

// Texture map modes (GE_TEX_MAP_MODE bits 0-1) and projection sources (bits 8-9).
enum GeTexMapMode : uint32_t { GE_TMAP_UV = 0, GE_TMAP_MATRIX = 1, GE_TMAP_ENVIRONMENT = 2 };
enum GeTexProjection : uint32_t {
  GE_TPROJ_POSITION = 0,
  GE_TPROJ_UV = 1,
  GE_TPROJ_NORMALIZED_NORMAL = 2,
  GE_TPROJ_NORMAL = 3,
};

// Test functions of the alpha, depth and stencil tests.
enum GeTestFunc : uint32_t {
  GE_TEST_NEVER = 0,
  GE_TEST_ALWAYS = 1,
  GE_TEST_EQUAL = 2,
  GE_TEST_NOT_EQUAL = 3,
  GE_TEST_LESS = 4,
  GE_TEST_LESS_EQUAL = 5,
  GE_TEST_GREATER = 6,
  GE_TEST_GREATER_EQUAL = 7,
};

// Blend factors (GE_BLEND bits 0-3 source, 4-7 destination) and equations (bits 8-10).
enum GeBlendFactor : uint32_t {
  GE_BF_SRC_COLOR = 0,  // as source factor: the destination colour; as destination: the source colour
  GE_BF_ONE_MINUS_SRC_COLOR = 1,
  GE_BF_SRC_ALPHA = 2,
  GE_BF_ONE_MINUS_SRC_ALPHA = 3,
  GE_BF_DST_ALPHA = 4,
  GE_BF_ONE_MINUS_DST_ALPHA = 5,
  GE_BF_DOUBLE_SRC_ALPHA = 6,
  GE_BF_ONE_MINUS_DOUBLE_SRC_ALPHA = 7,
  GE_BF_DOUBLE_DST_ALPHA = 8,
  GE_BF_ONE_MINUS_DOUBLE_DST_ALPHA = 9,
  GE_BF_FIXED = 10,  // GE_BLEND_FIXED_A for the source, GE_BLEND_FIXED_B for the destination
};
enum GeBlendEquation : uint32_t {
  GE_BE_ADD = 0,
  GE_BE_SUBTRACT = 1,
  GE_BE_REVERSE_SUBTRACT = 2,
  GE_BE_MIN = 3,
  GE_BE_MAX = 4,
  GE_BE_ABS_DIFFERENCE = 5,
};

// Stencil operations (GE_STENCIL_OP fields).
enum GeStencilOp : uint32_t {
  GE_SOP_KEEP = 0,
  GE_SOP_ZERO = 1,
  GE_SOP_REPLACE = 2,
  GE_SOP_INVERT = 3,
  GE_SOP_INCREMENT = 4,
  GE_SOP_DECREMENT = 5,
};

// Clear mode (GE_CLEAR_MODE): bit 0 on; while on, primitives write the buffers named by the flags
// (colour, alpha and stencil, depth) with the vertex values and no tests.
constexpr uint32_t GE_CLEAR_ON = 1;
constexpr uint32_t GE_CLEAR_COLOR = 1u << 8;
constexpr uint32_t GE_CLEAR_STENCIL = 1u << 9;
constexpr uint32_t GE_CLEAR_DEPTH = 1u << 10;

// Texture function (GE_TEX_FUNC bits 0-2).
enum GeTexFunction : uint32_t {
  GE_TFX_MODULATE = 0,
  GE_TFX_DECAL = 1,
  GE_TFX_BLEND = 2,
  GE_TFX_REPLACE = 3,
  GE_TFX_ADD = 4,
};

// Texture filters (GE_TEX_FILTER fields).
enum GeTexFilter : uint32_t {
  GE_TFLT_NEAREST = 0,
  GE_TFLT_LINEAR = 1,
  GE_TFLT_NEAREST_MIPMAP_NEAREST = 4,
  GE_TFLT_LINEAR_MIPMAP_NEAREST = 5,
  GE_TFLT_NEAREST_MIPMAP_LINEAR = 6,
  GE_TFLT_LINEAR_MIPMAP_LINEAR = 7,
};
// The bits of a minifying filter: linear texels, linear between levels, levels in use.
constexpr uint32_t GE_TFLT_LINEAR_BIT = 1, GE_TFLT_BETWEEN_LEVELS_BIT = 2, GE_TFLT_MIPMAP_BIT = 4;

// Texture level modes (GE_TEX_LEVEL bits 0-1): the level from the footprint, the bias alone, or the
// slope (GE_TEX_SLOPE).
enum GeTexLevelMode : uint32_t { GE_TLEVEL_AUTO = 0, GE_TLEVEL_CONSTANT = 1, GE_TLEVEL_SLOPE = 2 };

// ---- word helpers ----

constexpr uint32_t GeWord(uint32_t command, uint32_t argument) { return command << 24 | (argument & 0xFFFFFFu); }
constexpr uint32_t GeCommandOf(uint32_t word) { return word >> 24; }
constexpr uint32_t GeArgumentOf(uint32_t word) { return word & 0xFFFFFFu; }

// The top 24 bits of a float, as a float argument carries it.
inline uint32_t GeFloatArgument(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits >> 8;
}
inline uint32_t GeFloatWord(uint32_t command, float f) { return GeWord(command, GeFloatArgument(f)); }
// The float a 24-bit argument stands for (its low 8 mantissa bits zero).
inline float GeArgumentFloat(uint32_t argument) {
  uint32_t bits = (argument & 0xFFFFFFu) << 8;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// The 28 address bits that travel, split over BASE (bits 24-27) and the address argument.
constexpr uint32_t GeBaseWord(uint32_t address) { return GeWord(GE_BASE, (address & 0x0FFFFFFFu) >> 8); }
constexpr uint32_t GeAddressArgument(uint32_t address) { return address & 0xFFFFFFu; }
// Rebuilds an address from a BASE argument and an address argument.
constexpr uint32_t GeAddressFrom(uint32_t baseArgument, uint32_t addressArgument) {
  return (baseArgument & 0x0F0000u) << 8 | (addressArgument & 0xFFFFFFu);
}
// The same for a texture level or palette whose bits 24-27 sit in bits 16-19 of a companion word.
constexpr uint32_t GeAddressFromHigh(uint32_t highArgument, uint32_t lowArgument) {
  return (highArgument & 0x0F0000u) << 8 | (lowArgument & 0xFFFFFFu);
}

// The graphics engine's view of a host address and back: the identity on the host, since console
// memory and the program image lie below 0x10000000.
inline uint32_t GeAddressOf(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
inline void* GePointer(uint32_t address) { return reinterpret_cast<void*>(static_cast<uintptr_t>(address)); }
