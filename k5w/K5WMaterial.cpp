#include "k5w/K5WMaterial.h"

#include <cmath>
#include <cstring>

#include "k5w/K5WBind.h"
#include "k5w/K5WCamera.h"
#include "k5w/K5WContext.h"
#include "k5w/K5WFog.h"
#include "k5w/K5WGe.h"
#include "k5w/K5WLight.h"
#include "k5w/K5WModel.h"
#include "k5w/K5WMotionEval.h"
#include "k5w/K5WPicture.h"
#include "k5w/K5WPrim.h"
#include "k5w/K5WRenderStage.h"
#include "k5w/K5WTexture.h"
#include "k5w/K5WTextureHeap.h"
#include "platform/ge/GeCommands.h"

namespace {

// Layer data fields.
constexpr uint32_t kShininessAt = 12, kAlphaRefAt = 16, kBlendAt = 36, kStencilRefAt = 40, kAlphaTestAt = 45,
                   kDepthTestAt = 47, kCullAt = 48, kFogAt = 49, kLightingAt = 50, kMaskAt = 51, kStencilTestAt = 53,
                   kSceneAmbientAt = 54;

float F32(const uint8_t* d, uint32_t at) {
  float f;
  std::memcpy(&f, d + at, 4);
  return f;
}
uint32_t U32(const uint8_t* d, uint32_t at) {
  uint32_t v;
  std::memcpy(&v, d + at, 4);
  return v;
}
int32_t S32(const uint8_t* d, uint32_t at) { return static_cast<int32_t>(U32(d, at)); }

uint32_t* Put(uint32_t* out, uint32_t command, uint32_t argument) {
  *out = GeWord(command, argument);
  return out + 1;
}

const K5WMaterialData* Data(K5WChunk* material) {
  return reinterpret_cast<const K5WMaterialData*>(material->data.get());
}

uint32_t Address32(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// Either child of a block, evaluated at time 0 (none: zero).
K5WVector Channel(K5WChunk* block, uint32_t child) {
  K5WVector v = {0, 0, 0, 0};
  if (block && block->data && K5WChunk__ChildCount(block) > child)
    K5WChunk__EvalVectorChannel(&block->children[child], &v, 0.0f);
  return v;
}

bool HasData(K5WChunk* c) { return c && c->data; }

// The light set's ambient, white for the constant model, or black.
uint32_t* Ambient(uint32_t* p, K5WRenderStage* stage, uint32_t model, bool sceneAmbient) {
  if (model == 0) {
    p = Put(p, GE_AMBIENT_COLOR, 0xFFFFFF);
    return Put(p, GE_AMBIENT_ALPHA, 0xFF);
  }
  if (sceneAmbient) return K5WLightSet__EmitAmbient(p, stage);
  p = Put(p, GE_AMBIENT_COLOR, 0);
  return Put(p, GE_AMBIENT_ALPHA, 0xFF);
}

uint32_t* Shininess(uint32_t* p, const uint8_t* d) {
  return K5WGe__SpecularPower(p, (F32(d, kShininessAt) - 0.9f) * 50.0f);
}

// The colour and lighting words of a layer.
uint32_t* Lighting(uint32_t* p, K5WRenderStage* stage, K5WChunk* layer, const K5WNodeDisplay* record) {
  const uint8_t* d = layer->data;
  const uint32_t model = d[kLightingAt];
  K5WChunk* block = K5WTextureLayer__GetColorBlock(layer);
  K5WColor colour = {0, 0, 0, 0};
  bool explicitColour = false, emissive = false;
  if (HasData(block)) {
    K5WVector c = Channel(block, 0), second = Channel(block, 1);
    colour = {c.x, c.y, c.z, c.w};
    emissive = second.x == 1.0f;
    explicitColour = true;
  }
  if (record && record->override) {
    if (record->colourMode == 1.0f) {
      K5WColor__Add(&colour, &colour, &record->colour);
      emissive = true;
    } else {
      colour = record->colour;
      emissive = false;
    }
    explicitColour = true;
  }
  const uint32_t packed = K5WColor__ToRGBA8888(&colour);
  const bool sceneAmbient = d[kSceneAmbientAt] != 0;

  if (explicitColour && !emissive) {
    p = Put(p, GE_MATERIAL_EMISSIVE, 0);
    p = Put(p, GE_MATERIAL_AMBIENT, packed);
    p = Put(p, GE_MATERIAL_ALPHA, packed >> 24);
    switch (model) {
      case 0:
        p = Put(p, GE_MATERIAL_SPECULAR, 0);
        p = Put(p, GE_MATERIAL_DIFFUSE, 0);
        break;
      case 1:
        p = Put(p, GE_MATERIAL_SPECULAR, 0);
        p = Put(p, GE_MATERIAL_DIFFUSE, packed);
        break;
      case 2:
        p = Put(p, GE_MATERIAL_SPECULAR, packed);
        p = Put(p, GE_MATERIAL_DIFFUSE, 0);
        p = Shininess(p, d);
        break;
      default: break;
    }
    p = Ambient(p, stage, model, sceneAmbient);
    p = K5WGe__EnableLighting(p, 1);
    return Put(p, GE_MATERIAL_SOURCE, 0);
  }

  // the vertex colour feeds the material; an emissive colour goes first, from the diffuse word on
  p = Put(p, GE_MATERIAL_EMISSIVE, emissive ? packed : 0);
  switch (model) {
    case 0:
      if (!emissive) p = Put(p, GE_MATERIAL_SPECULAR, 0);
      p = Put(p, GE_MATERIAL_DIFFUSE, 0);
      break;
    case 1:
      if (!emissive) p = Put(p, GE_MATERIAL_SPECULAR, 0);
      break;
    case 2:
      p = Put(p, GE_MATERIAL_DIFFUSE, 0);
      p = Shininess(p, d);
      break;
    default: break;
  }
  p = Ambient(p, stage, model, sceneAmbient);
  p = K5WGe__EnableLighting(p, 1);
  return Put(p, GE_MATERIAL_SOURCE, 1u | (model == 1 ? 2u : 0u) | (model == 2 ? 4u : 0u));
}

uint32_t TestFunction(uint8_t byte) { return static_cast<uint32_t>(byte - 1) & 7; }

// The low byte of r x 255 (0 for a value that is not positive, or not a number at all).
uint32_t Reference(float r) {
  float v = r * 255.0f;
  return v > 0 && std::isfinite(v) ? static_cast<uint32_t>(std::fmod(v, 256.0f)) : 0;
}

// Lights 2 and 3 as the sources of the environment map.
uint32_t* EnvironmentLights(uint32_t* p, const K5WVector& light2, const K5WVector& light3) {
  const K5WVector pos[2] = {light2, light3};
  for (uint32_t k = 0; k < 2; ++k) {
    *p++ = GeFloatWord(GE_LIGHT_POS0 + 3 * (2 + k), pos[k].x);
    *p++ = GeFloatWord(GE_LIGHT_POS0 + 3 * (2 + k) + 1, pos[k].y);
    *p++ = GeFloatWord(GE_LIGHT_POS0 + 3 * (2 + k) + 2, pos[k].z);
  }
  p = Put(p, GE_LIGHT_TYPE0 + 2, 0);
  p = Put(p, GE_LIGHT_TYPE0 + 3, 0);
  p = K5WGe__EnableLight(p, 2, 0);
  p = K5WGe__EnableLight(p, 3, 0);
  return K5WGe__TextureMap(p, GE_TMAP_ENVIRONMENT, 2, 3);
}

// One layer's state list; textureSlot counts the textured layers written so far.
uint32_t* LayerList(uint32_t* p, K5WRenderStage* stage, K5WPacketEntry* entry, K5WChunk* layer,
                    const K5WNodeDisplay* record, uint32_t* textureSlot) {
  const uint8_t* d = layer->data;
  // a. texture
  if (S32(d, kK5WLayerTextureIdAt) == -1) {
    p = K5WGe__EnableTexture(p, 0);
  } else {
    p = K5WPacketEntry__EmitTexture(p, entry, (*textureSlot)++);
    p = K5WGe__EnableTexture(p, 1);
  }
  // b. blend; c, d. colour and lighting
  p = K5WPacket__EmitBlend(p, U32(d, kBlendAt));
  p = Lighting(p, stage, layer, record);
  // e. write masks
  const uint8_t mask = d[kMaskAt];
  p = Put(p, GE_DEPTH_MASK, (mask >> 4) & 1);
  const uint32_t rgb = ((mask & 1) ? 0xFFu : 0) | ((mask & 2) ? 0xFF00u : 0) | ((mask & 4) ? 0xFF0000u : 0);
  p = K5WGe__PixelMask(p, rgb | ((mask & 0x28) ? 0xFF000000u : 0));
  // f. tests
  if (d[kAlphaTestAt]) {
    p = Put(p, GE_ALPHA_TEST, TestFunction(d[kAlphaTestAt]) | Reference(F32(d, kAlphaRefAt)) << 8 | 0xFF0000);
    p = K5WGe__EnableAlphaTest(p, 1);
  }
  if (d[kDepthTestAt]) {
    p = Put(p, GE_DEPTH_TEST, TestFunction(d[kDepthTestAt]));
    p = K5WGe__EnableDepthTest(p, 1);
  }
  if (d[kStencilTestAt]) {
    p = Put(p, GE_STENCIL_TEST, TestFunction(d[kStencilTestAt]) | Reference(F32(d, kStencilRefAt)) << 8 | 0xFF0000);
    p = K5WGe__EnableStencilTest(p, 1);
  }
  // g. culling
  switch (d[kCullAt]) {
    case 0: p = Put(p, GE_CULL_ENABLE, 0); break;
    case 1:
      p = Put(p, GE_CULL_ENABLE, 1);
      p = Put(p, GE_FRONT_FACE, 0);
      break;
    case 2:
      p = Put(p, GE_CULL_ENABLE, 1);
      p = Put(p, GE_FRONT_FACE, 1);
      break;
    default: break;
  }
  // h. fog switch
  if (stage->fog) p = K5WGe__EnableFog(p, d[kFogAt] != 0);
  // i. texture transform
  K5WChunk* transform = K5WTextureLayer__GetTransformBlock(layer);
  if (HasData(transform)) {
    K5WVector o = Channel(transform, 0), s = Channel(transform, 1);
    p = K5WGe__TextureScale(p, s.x, s.y);
    p = K5WGe__TextureOffset(p, o.x / s.x, o.y / s.y);
  } else {
    p = K5WGe__TextureScale(p, 1.0f, 1.0f);
    p = K5WGe__TextureOffset(p, 0.0f, 0.0f);
  }
  // j. environment mapping
  if (K5WTextureLayer__GetEnvMapCount(layer) > 0) {
    const uint8_t* env = K5WTextureLayer__GetEnvMap(layer, 0)->data;
    switch (env ? env[kK5WEnvModeAt] : 255) {
      case 1: {
        const K5WMatrix* v = stage->camera ? &stage->camera->view : K5WMatrix__GetIdentity();
        const K5WVector x = {v->m[0][0], v->m[1][0], v->m[2][0], 0}, y = {v->m[0][1], v->m[1][1], v->m[2][1], 0};
        p = EnvironmentLights(p, x, y);
        break;
      }
      case 2: {
        K5WVector first, second;
        std::memcpy(&first, env, 16);
        std::memcpy(&second, env + 16, 16);
        p = EnvironmentLights(p, second, first);
        break;
      }
      case 0:
      case 3:
      case 4: return K5WGe__Ret(p);
      default: break;
    }
  } else {
    p = K5WGe__TextureMap(p, GE_TMAP_UV, 0, 0);
  }
  return K5WGe__Ret(p);
}

uint32_t PacketHash(K5WRenderStage* stage, K5WChunk* material) {
  uint32_t h = Address32(stage->camera) + Address32(stage->lightSet) + Address32(stage->fog) + Address32(material) +
               Data(material)->id;
  h += h >> 16;
  h += h >> 8;
  return h;
}

void Unlink(K5WMaterialPacket* p) {
  p->prev->next = p->next;
  p->next->prev = p->prev;
}

}  // namespace

void K5WMaterialPacket__InsertAfter(K5WMaterialPacket* at, K5WMaterialPacket* packet) {
  packet->next = at->next;
  packet->prev = at;
  at->next->prev = packet;
  at->next = packet;
}

void K5WMaterialPacket__MoveAfter(K5WMaterialPacket* at, K5WMaterialPacket* packet) {
  Unlink(packet);
  K5WMaterialPacket__InsertAfter(at, packet);
}

K5WPacketEntry* K5WMaterial__MakePacketKey(K5WRenderStage* stage, K5WChunk* material, const K5WNodeDisplay* record) {
  const K5WMaterialData* m = Data(material);
  uint32_t ids[64];
  uint32_t count = 0;
  for (K5WChunk* l = K5WMaterial__GetLayerBegin(material); l != K5WMaterial__GetLayerEnd(material) && count < 64; ++l) {
    int32_t id = S32(l->data, kK5WLayerTextureIdAt);
    if (id != -1) ids[count++] = static_cast<uint32_t>(id);
  }
  K5WPacketKey key;
  K5WPacketKey__Init(&key);
  key.priority = m->priority + (record ? record->priorityOffset : 0.0f);
  key.ids = ids;
  key.count = count;
  key.sortKind = m->sortKind;
  key.direction = m->direction;
  key.extra = m->extra;
  return K5WRenderStage__CreatePacketEntry(stage, &key);
}

namespace {

// The registers a state list writes, one bit per command. False when the list holds anything but
// register words before its closing return: flow, draws, addresses or a second return.
struct Registers {
  uint32_t bits[8];
};
bool ListWrites(const uint32_t* begin, const uint32_t* end, Registers* out) {
  *out = Registers{};
  if (end <= begin || end[-1] != GeWord(GE_RET, 0)) return false;
  for (const uint32_t* w = begin; w + 1 < end; ++w) {
    const uint32_t command = GeCommandOf(*w);
    if (command <= 0x14) return false;
    out->bits[command >> 5] |= 1u << (command & 31);
  }
  return true;
}

// The command lists call a state list only when another one was called last (the context's state
// cache), and only the chunks of one entry run between two chunks of its list. A packet whose common
// list has the same words as the one its entry shares calls that one instead, so that the chunks of
// packets in the same lights, fog and camera do not load the same matrices and lights again. Safe
// when no layer list of the sharing packets changes a register of the common list that another one
// then draws with: every layer list writes the same of those registers (again, before its geometry),
// and none writes the others.
void ShareCommonList(K5WMaterialPacket* packet, const uint32_t* commonEnd, const uint32_t* end) {
  K5WPacketEntry* e = packet->entry;
  if (!e || packet->layerCount == 0) return;
  const auto* common = static_cast<const uint32_t*>(GePointer(packet->commonList));
  Registers set, rewritten{};
  if (!ListWrites(common, commonEnd, &set)) return;
  for (uint32_t i = 0; i < packet->layerCount; ++i) {
    const auto* begin = static_cast<const uint32_t*>(GePointer(packet->layerLists[i]));
    const auto* next =
        i + 1 < packet->layerCount ? static_cast<const uint32_t*>(GePointer(packet->layerLists[i + 1])) : end;
    Registers layer;
    if (!ListWrites(begin, next, &layer)) return;
    for (int k = 0; k < 8; ++k) layer.bits[k] &= set.bits[k];
    if (i == 0)
      rewritten = layer;
    else if (std::memcmp(&layer, &rewritten, sizeof layer) != 0)
      return;
  }
  const auto words = static_cast<uint32_t>(commonEnd - common);
  if (e->sharedCommon && e->sharedWords == words &&
      std::memcmp(e->sharedRewritten, rewritten.bits, sizeof rewritten.bits) == 0 &&
      std::memcmp(GePointer(e->sharedCommon), common, words * sizeof(uint32_t)) == 0) {
    packet->commonList = e->sharedCommon;
    return;
  }
  e->sharedCommon = packet->commonList;
  e->sharedWords = words;
  std::memcpy(e->sharedRewritten, rewritten.bits, sizeof rewritten.bits);
}

}  // namespace

K5WMaterialPacket* K5WMaterialPacket__Get(K5WRenderStage* stage, K5WChunk* material, const K5WNodeDisplay* record) {
  const bool cacheable = !record || (!record->override && record->priorityOffset == 0.0f);
  const uint16_t id = Data(material)->id;
  uint32_t h = 0;
  K5WMaterialPacket** bucket = nullptr;
  if (cacheable) {
    h = PacketHash(stage, material);
    bucket = &stage->materialBuckets[h & 0xFF];
    if (K5WMaterialPacket* first = *bucket) {
      K5WMaterialPacket* p = first;
      do {
        if (p->hash == h && p->material == material && p->id == id && p->lightSet == stage->lightSet &&
            p->fog == stage->fog && p->camera == stage->camera) {
          if (p != first) {
            K5WMaterialPacket__MoveAfter(first, p);
            *bucket = p;
          }
          return p;
        }
        p = p->next;
      } while (p != first);
    }
  }

  K5WContext* ctx = stage->ctx;
  auto* packet = static_cast<K5WMaterialPacket*>(
      K5WContext__AllocFrame(ctx, static_cast<uint32_t>((sizeof(K5WMaterialPacket) + 15) / 16)));
  *packet = K5WMaterialPacket{};
  packet->hash = h;
  packet->next = packet->prev = packet;
  packet->entry = K5WMaterial__MakePacketKey(stage, material, record);
  packet->chunks = packet->entry->chunks;
  packet->sorted = Data(material)->sortKind;
  packet->layerCount = static_cast<uint32_t>(K5WMaterial__GetLayerCount(material));
  packet->layerLists = packet->layerCount
                           ? static_cast<uint32_t*>(K5WContext__AllocFrame(ctx, (packet->layerCount * 4 + 15) / 16))
                           : nullptr;
  packet->lightSet = stage->lightSet;
  packet->camera = stage->camera;
  packet->fog = stage->fog;
  packet->material = material;
  packet->id = id;

  // the state lists, at the list position
  uint32_t* p = K5WContext__GetListPos(ctx);
  packet->commonList = GeAddressOf(p);
  p = K5WLightSet__EmitLights(p, stage);
  p = K5WFog__Emit(p, stage);
  p = K5WRenderStage__EmitCamera(p, stage);
  p = K5WGe__Ret(p);
  const uint32_t* commonEnd = p;
  uint32_t textureSlot = 0;
  uint32_t i = 0;
  for (K5WChunk* l = K5WMaterial__GetLayerBegin(material); l != K5WMaterial__GetLayerEnd(material); ++l, ++i) {
    packet->layerLists[i] = GeAddressOf(p);
    p = LayerList(p, stage, packet->entry, l, record, &textureSlot);
  }
  K5WContext__SetListPos(ctx, p);
  ShareCommonList(packet, commonEnd, p);

  if (cacheable) {
    if (*bucket) K5WMaterialPacket__InsertAfter(*bucket, packet);
    *bucket = packet;
  }
  return packet;
}

// ---- picture texture state ----

namespace {

uint32_t Log2Up(uint32_t v) {
  uint32_t p = K5WTextureHeap__RoundUpPow2(v ? v : 1);
  return 31u - static_cast<uint32_t>(__builtin_clz(p));
}

uint32_t* Level(uint32_t* p, uint32_t level, const uint8_t* pixels, uint32_t width, uint32_t height,
                uint32_t bufferWidth) {
  const uint32_t a = GeAddressOf(pixels);
  p = Put(p, GE_TEX_ADDR0 + level, a);
  p = Put(p, GE_TEX_WIDTH0 + level, (bufferWidth & 0xFFFF) | ((a >> 24) & 0xF) << 16);
  return Put(p, GE_TEX_SIZE0 + level, Log2Up(width) | Log2Up(height) << 8);
}

uint32_t* PaletteLoad(uint32_t* p, const uint8_t* clut, uint32_t blocks) { return K5WGe__PaletteLoad(p, blocks, clut); }

// Texels of a level width texels wide, rounded up to whole 16-byte units.
uint32_t BufferWidth(uint32_t width, uint32_t bits) { return bits ? ((width * bits + 127) / 128) * 128 / bits : width; }

int Wrap(int frame, int count) {
  if (count <= 0) return 0;
  int f = frame % count;
  return f < 0 ? f + count : f;
}

}  // namespace

uint32_t* K5WPicture__EmitTextureState(uint32_t* p, K5WPicture* picture) {
  if (!picture || !picture->image) return p;
  K5WImageBlock* image = picture->image;
  K5WImageBlock* palette = picture->palette;
  const uint32_t format = image->format, bits = image->bitsPerPixel;
  const uint32_t swizzled = image->pixelOrder ? 1 : 0;
  const uint32_t flags = picture->flags;
  const bool blend = (picture->options & 1) != 0;

  if (!flags) {
    p = Put(p, GE_TEX_MODE, swizzled);
    p = Put(p, GE_TEX_FORMAT, format);
    p = Level(p, 0, K5WPicture__GetImagePixels(picture, 0, 0), image->width, image->height,
              static_cast<uint32_t>(picture->bufferWidth));
    p = K5WGe__TextureFlush(p);
    if (palette) {
      p = Put(p, GE_CLUT_MODE,
              (palette->format & 3) | (picture->clutMode[0] & 0x1F) << 2 | (picture->clutMode[1] & 0xFF) << 8 |
                  (picture->clutMode[2] & 0x1F) << 16);
      p = PaletteLoad(p, K5WPicture__GetPalettePixels(picture, 0, 0), static_cast<uint32_t>(picture->clutLoadSize));
    }
    return p;
  }

  const int frames = image->frameCount;
  const int frameA = Wrap(picture->imageFrame[0], frames), frameB = Wrap(picture->imageFrame[1], frames);
  if (blend) {
    const uint32_t multi = (flags >> 3) & 1;
    p = Put(p, GE_TEX_MODE, swizzled | multi << 8 | 1u << 16);
    p = Put(p, GE_TEX_FORMAT, format);
    p = K5WGe__TextureFlush(p);
    const int pick[2] = {frameA, frameB};
    for (uint32_t k = 0; k < 2; ++k) {
      p = Level(p, k, K5WPicture__GetImagePixels(picture, 0, pick[k]), image->width, image->height,
                BufferWidth(image->width, bits));
      p = K5WGe__TextureFlush(p);
    }
  } else {
    const uint32_t multi = (flags >> 2) & 1;
    const uint32_t levels = image->levelCount ? image->levelCount : 1;
    p = Put(p, GE_TEX_MODE, swizzled | multi << 8 | ((levels - 1) & 7) << 16);
    p = Put(p, GE_TEX_FORMAT, format);
    p = K5WGe__TextureFlush(p);
    uint32_t w = image->width, h = image->height, bw = BufferWidth(image->width, bits);
    for (uint32_t k = 0; k < levels && k < 8; ++k) {
      p = Level(p, k, K5WPicture__GetImagePixels(picture, static_cast<int>(k), frameA), w, h, bw);
      p = K5WGe__TextureFlush(p);
      if (image->levelType == 1) {
        w = (w + 1) / 2, h = (h + 1) / 2, bw = (bw + 1) / 2;
      }
    }
  }

  if (palette) {
    p = Put(p, GE_CLUT_MODE,
            (palette->format & 3) | (picture->clutMode[0] & 0x1F) << 2 | (picture->clutMode[1] & 0xFF) << 8 |
                (picture->clutMode[2] & 0x1F) << 16);
    const int pframes = palette->frameCount;
    const int pa = Wrap(picture->paletteFrame[0], pframes), pb = Wrap(picture->paletteFrame[1], pframes);
    const uint32_t hblocks = palette->width / 16 * (palette->format == GE_TPF_8888 ? 2 : 1);
    if (!blend || pframes <= 1) {
      // without blending, or one palette frame for both picture frames: frame A's palette as it stands
      p = PaletteLoad(p, K5WPicture__GetPalettePixels(picture, 0, pa), static_cast<uint32_t>(picture->clutLoadSize));
    } else if (palette->levelCount <= 1 && pb == pa + 1 && hblocks <= 16) {
      p = PaletteLoad(p, K5WPicture__GetPalettePixels(picture, 0, pa), 2 * hblocks);
    } else if (hblocks <= 16 && pb > 0) {
      // B into the second half by a load of twice the blocks ending with it (the palette's rows before
      // B come first), then A over the first half
      p = PaletteLoad(p, K5WPicture__GetPalettePixels(picture, 0, pb) - hblocks * 32, 2 * hblocks);
      p = PaletteLoad(p, K5WPicture__GetPalettePixels(picture, 0, pa), hblocks);
    } else {
      // B cannot join A: nothing of the palette lies before its first frame, and two frames of more
      // than 16 blocks do not fit the 32 blocks of palette memory; A alone
      p = PaletteLoad(p, K5WPicture__GetPalettePixels(picture, 0, pa), hblocks);
    }
  }
  return p;
}
