#include "platform/ge/GeExecutor.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/ConsoleMemory.h"
#include "platform/ge/GeVertex.h"

namespace {

enum Kind : uint8_t { kUnknown = 0, kState, kEnable };

// The commands the stand-in takes: those of GeCommands.h. The others (offset and origin addressing,
// region, block transfers) are written by nothing in the system and stop a run as unknown words.
struct CommandTable {
  Kind kind[256];
  constexpr CommandTable() : kind{} {
    auto state = [this](uint32_t first, uint32_t last) {
      for (uint32_t c = first; c <= last; ++c) kind[c] = kState;
    };
    state(0x00, 0x02);
    state(0x04, 0x0C);
    state(0x0E, 0x10);
    state(0x12, 0x12);
    state(0x2A, 0x33);
    state(0x36, 0x38);
    state(0x3A, 0x4D);
    state(0x50, 0x51);
    state(0x53, 0x58);
    state(0x5B, 0xB1);
    state(0xB8, 0xD0);
    state(0xD2, 0xE9);
    for (uint32_t c = 0x17; c <= 0x28; ++c) kind[c] = kEnable;
  }
};
constexpr CommandTable kCommands;

struct Run {
  GeState* s;
  const GeRunOptions* options;
  GeRunResult* r;
  uint32_t at;  // address of the word being executed
  uint32_t word;

  GeError Fail(GeError e, const char* fmt, ...) __attribute__((format(printf, 3, 4))) {
    r->error = e;
    r->address = at;
    r->word = word;
    va_list ap;
    va_start(ap, fmt);
    int n = snprintf(r->message, sizeof r->message, "GE: ");
    vsnprintf(r->message + n, sizeof r->message - n, fmt, ap);
    va_end(ap);
    size_t used = strlen(r->message);
    snprintf(r->message + used, sizeof r->message - used, " (word %08X at %08X)", word, at);
    return e;
  }

  bool Inside(uint32_t address, uint64_t bytes) {
    if (bytes == 0) bytes = 1;
    if (bytes > 0x10000000u) return false;
    return PlatformIs32BitAddress(GePointer(address), static_cast<size_t>(bytes));
  }

  GeError CheckData(const char* what, uint32_t address, uint64_t bytes) {
    if (Inside(address, bytes)) return GE_OK;
    return Fail(GE_ERROR_BAD_ADDRESS, "%s at %08X (%llu bytes) lies outside console memory and the program image", what,
                address, static_cast<unsigned long long>(bytes));
  }

  GeError CheckTarget(uint32_t target) {
    if ((target & 3) == 0 && Inside(target, 4)) return GE_OK;
    return Fail(GE_ERROR_BAD_ADDRESS, "list target %08X lies outside console memory and the program image", target);
  }

  GeError CheckTextures() {
    static constexpr uint32_t kBits[8] = {16, 16, 16, 32, 4, 8, 16, 32};
    uint32_t format = s->reg[GE_TEX_FORMAT];
    if (format > 7) return Fail(GE_ERROR_BAD_WORD, "textured draw with texture format %u", format);
    uint32_t levels = ((s->reg[GE_TEX_MODE] >> 16) & 7) + 1;
    for (uint32_t l = 0; l < levels; ++l) {
      // Only the first row is certain to exist: a level's height is a power of two that may exceed
      // the rows of the picture behind it.
      uint32_t rowBytes = GeStateTextureBufferWidth(*s, l) * kBits[format] / 8;
      if (GeError e = CheckData("texture level", GeStateTextureAddress(*s, l), rowBytes)) return e;
    }
    return GE_OK;
  }

  // A draw: vertex type, vertex and index data, textures; then the report.
  GeError Draw(uint32_t command, uint32_t primitive, uint32_t count) {
    const uint32_t vt = s->reg[GE_VTYPE];
    GeVertexLayout l;
    if (!GeVertexLayoutOf(vt, &l)) return Fail(GE_ERROR_BAD_WORD, "draw with vertex type %06X, which cannot be drawn", vt);
    GeDraw d{};
    d.command = command;
    d.primitive = primitive;
    d.count = count;
    d.vertexType = vt;
    d.vertexAddress = s->vertexAddress;
    d.listAddress = at;
    const uint32_t indexSize = GeIndexSize(l.indexFormat);
    if (indexSize) {
      d.indexAddress = s->indexAddress;
      if (count) {
        if (GeError e = CheckData("index data", s->indexAddress, uint64_t{count} * indexSize)) return e;
        uint32_t highest = 0;
        const uint8_t* p = static_cast<const uint8_t*>(GePointer(s->indexAddress));
        for (uint32_t i = 0; i < count; ++i) {
          uint32_t v = indexSize == 1 ? p[i] : static_cast<uint32_t>(p[2 * i] | p[2 * i + 1] << 8);
          if (v > highest) highest = v;
        }
        d.vertexCount = highest + 1;
      }
    } else {
      d.vertexCount = count;
    }
    if (d.vertexCount) {
      if (GeError e = CheckData("vertex data", s->vertexAddress, uint64_t{d.vertexCount} * l.vertexBytes)) return e;
    }
    bool clearing = s->reg[GE_CLEAR_MODE] & GE_CLEAR_ON;
    if ((s->reg[GE_TEXTURE_ENABLE] & 1) && !clearing && count) {
      if (GeError e = CheckTextures()) return e;
    }
    r->draws += 1;
    if (options->onDraw) options->onDraw(options->user, d, *s);
    if (command == GE_PRIM) {
      if (indexSize)
        s->indexAddress += count * indexSize;
      else
        s->vertexAddress += count * l.vertexBytes;
    }
    return GE_OK;
  }

  // Matrix uploads: a start word sets the element index, each data word fills one element.
  GeError Element(float* m, uint32_t* index, uint32_t size, const char* what, uint32_t argument) {
    if (*index >= size) return Fail(GE_ERROR_BAD_WORD, "more %s data than the matrix holds", what);
    m[(*index)++] = GeArgumentFloat(argument);
    return GE_OK;
  }
  GeError Start(uint32_t* index, uint32_t size, const char* what, uint32_t argument) {
    if (argument >= size) return Fail(GE_ERROR_BAD_WORD, "%s start at element %u", what, argument);
    *index = argument;
    return GE_OK;
  }
};

}  // namespace

void GeState__Reset(GeState* state) { std::memset(state, 0, sizeof *state); }

namespace {
std::atomic<uint32_t> gListSerial{0};
}  // namespace

uint32_t GeListSerial() { return gListSerial.load(std::memory_order_relaxed); }

GeError GeExecuteList(GeState* s, uint32_t address, const GeRunOptions& options, GeRunResult* result) {
  gListSerial.fetch_add(1, std::memory_order_relaxed);
  std::memset(result, 0, sizeof *result);
  Run run{s, &options, result, address, 0};
  uint32_t stack[kGeCallDepth];
  uint32_t depth = 0;
  uint32_t pc = address;
  for (;;) {
    run.at = pc;
    run.word = 0;
    if (result->words >= options.wordLimit)
      return run.Fail(GE_ERROR_RUNAWAY, "more than %u words: the list runs in a circle", options.wordLimit);
    if ((pc & 3) || !run.Inside(pc, 4))
      return run.Fail(GE_ERROR_BAD_ADDRESS, "list word at %08X lies outside console memory and the program image", pc);
    const uint32_t word = *static_cast<const uint32_t*>(GePointer(pc));
    run.word = word;
    result->words += 1;
    pc += 4;
    const uint32_t cmd = GeCommandOf(word), arg = GeArgumentOf(word);
    switch (kCommands.kind[cmd]) {
      case kUnknown:
        return run.Fail(GE_ERROR_BAD_WORD, "unknown command %02X", cmd);
      case kEnable:
        if (arg > 1) return run.Fail(GE_ERROR_BAD_WORD, "enable word %02X with argument %06X", cmd, arg);
        break;
      case kState:
        break;
    }
    const uint32_t target = GeAddressFrom(s->reg[GE_BASE], arg);
    switch (cmd) {
      case GE_VADDR:
        s->vertexAddress = target;
        break;
      case GE_IADDR:
        s->indexAddress = target;
        break;
      case GE_PRIM: {
        uint32_t primitive = (arg >> 16) & 7;
        if (primitive > GE_PRIM_SPRITES || (arg >> 19))
          return run.Fail(GE_ERROR_BAD_WORD, "primitive type %u", arg >> 16);
        if (GeError e = run.Draw(GE_PRIM, primitive, arg & 0xFFFF)) return e;
        break;
      }
      case GE_BEZIER:
      case GE_SPLINE:
        if (GeError e = run.Draw(cmd, 0, (arg & 0xFF) * ((arg >> 8) & 0xFF))) return e;
        break;
      case GE_BBOX: {
        // The box test needs the transform of a rasteriser; the box counts as inside, so the
        // conditional jump that follows is not taken.
        GeVertexLayout l;
        if (!GeVertexLayoutOf(s->reg[GE_VTYPE], &l))
          return run.Fail(GE_ERROR_BAD_WORD, "box test with vertex type %06X", s->reg[GE_VTYPE]);
        if (GeError e = run.CheckData("box vertices", s->vertexAddress, uint64_t{arg & 0xFFFF} * l.vertexBytes))
          return e;
        break;
      }
      case GE_JUMP:
        if (GeError e = run.CheckTarget(target)) return e;
        pc = target;
        break;
      case GE_BJUMP:
        if (GeError e = run.CheckTarget(target)) return e;
        break;
      case GE_CALL:
        if (GeError e = run.CheckTarget(target)) return e;
        if (depth >= static_cast<uint32_t>(kGeCallDepth))
          return run.Fail(GE_ERROR_CALL_DEPTH, "call deeper than %d lists", kGeCallDepth);
        stack[depth++] = pc;
        if (depth > result->maxDepth) result->maxDepth = depth;
        pc = target;
        break;
      case GE_RET:
        if (depth) {
          pc = stack[--depth];
        } else if (options.called) {
          return GE_OK;
        } else {
          return run.Fail(GE_ERROR_RETURN, "return with nothing to return to");
        }
        break;
      case GE_END:
        return GE_OK;
      case GE_SIGNAL:
        s->signals += 1;
        break;
      case GE_FINISH:
        s->finishes += 1;
        break;
      case GE_BONE_INDEX:
        if (GeError e = run.Start(&s->boneIndex, 96, "bone matrix", arg)) return e;
        break;
      case GE_BONE_DATA:
        if (GeError e = run.Element(&s->bone[0][0], &s->boneIndex, 96, "bone matrix", arg)) return e;
        break;
      case GE_WORLD_START:
        if (GeError e = run.Start(&s->worldIndex, 12, "world matrix", arg)) return e;
        break;
      case GE_WORLD_DATA:
        if (GeError e = run.Element(s->world, &s->worldIndex, 12, "world matrix", arg)) return e;
        break;
      case GE_VIEW_START:
        if (GeError e = run.Start(&s->viewIndex, 12, "view matrix", arg)) return e;
        break;
      case GE_VIEW_DATA:
        if (GeError e = run.Element(s->view, &s->viewIndex, 12, "view matrix", arg)) return e;
        break;
      case GE_PROJ_START:
        if (GeError e = run.Start(&s->projIndex, 16, "projection matrix", arg)) return e;
        break;
      case GE_PROJ_DATA:
        if (GeError e = run.Element(s->proj, &s->projIndex, 16, "projection matrix", arg)) return e;
        break;
      case GE_TGEN_START:
        if (GeError e = run.Start(&s->tgenIndex, 12, "texture matrix", arg)) return e;
        break;
      case GE_TGEN_DATA:
        if (GeError e = run.Element(s->tgen, &s->tgenIndex, 12, "texture matrix", arg)) return e;
        break;
      case GE_CLUT_LOAD: {
        uint32_t clut = GeAddressFromHigh(s->reg[GE_CLUT_ADDR_HIGH], s->reg[GE_CLUT_ADDR]);
        uint32_t bytes = (arg & 0x3F) * 32;
        if (arg > 0x3F) return run.Fail(GE_ERROR_BAD_WORD, "palette load of %u blocks", arg);
        if (bytes) {
          if (GeError e = run.CheckData("palette", clut, bytes)) return e;
        }
        s->clutAddress = clut;
        s->clutBytes = bytes;
        break;
      }
      default:
        break;
    }
    s->reg[cmd] = arg;
  }
}
