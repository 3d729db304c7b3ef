/*
 * Walks a display list word by word, as the graphics engine would, but draws nothing: it checks
 * the words and the memory they point at and hands draws to a callback. GeExecuteList fetches a
 * word, looks its command up in kCommands, runs the handler if there is one, then keeps the
 * argument in the caller's GeState. Handlers work on a Run, which holds the position, the call
 * stack and the result of one execution. The first error ends the run through Run::Fail. GeState
 * outlives the run, so registers, addresses and matrices carry over to the next list until
 * GeState__Reset.
 */
#include "platform/ge/GeExecutor.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/ConsoleMemory.h"
#include "platform/ge/GeVertex.h"

namespace {

struct Run {
  GeState* s;
  const GeRunOptions* options;
  GeRunResult* r;
  uint32_t at;  // address of the word being executed
  uint32_t word;
  uint32_t pc;  // address of the next word
  // Return addresses: entries 0 to depth - 1 are in use, and depth is the next free slot.
  uint32_t stack[kGeCallDepth];
  uint32_t depth;
  bool ended;  // the list has ended without an error
  // a block of list words known to lie in memory: [wordsFrom, wordsTo) (the check of every word would
  // cost a call a word)
  uint32_t wordsFrom, wordsTo;

  // Fills the result and gives the error back, so a check can report and return in one statement.
  // In the format attribute the implicit this counts as argument 1, which makes fmt number 3.
  GeError Fail(GeError e, const char* fmt, ...) __attribute__((format(printf, 3, 4))) {
    r->error = e;
    r->address = at;
    r->word = word;
    va_list ap;
    va_start(ap, fmt);
    int n = snprintf(r->message, sizeof r->message, "GE: ");
    vsnprintf(r->message + n, sizeof r->message - n, fmt, ap);
    va_end(ap);
    // The length is measured again because vsnprintf returns the length it wanted, not what
    // fitted; a long message is cut and the suffix gets whatever room is left.
    size_t used = strlen(r->message);
    snprintf(r->message + used, sizeof r->message - used, " (word %08X at %08X)", word, at);
    return e;
  }

  bool Inside(uint32_t address, uint64_t bytes) {
    // An empty range still needs a valid address, so it is tested as one byte.
    if (bytes == 0) bytes = 1;
    // Rejected while still 64 bits wide, before the cast to size_t could drop high bits.
    if (bytes > 0x10000000u) return false;
    return PlatformIs32BitAddress(GePointer(address), static_cast<size_t>(bytes));
  }

  // Whether the list word at pc lies in memory: a word of the block last checked does; else its
  // aligned block of 256 bytes is checked whole, or the word alone where the block is not whole.
  bool WordInside(uint32_t pc) {
    // One unsigned comparison tests both ends: a pc below wordsFrom wraps to a huge number and
    // fails. Both bounds start at 0, an empty block, so the first word takes the slow path.
    if (pc - wordsFrom < wordsTo - wordsFrom) return true;
    constexpr uint32_t kBlock = 256;
    const uint32_t block = pc & ~(kBlock - 1);
    // The sum wraps to 0 for the last block of the 32-bit range, which then falls to the
    // single-word check. A pc of 0x08801234 gives the block 0x08801200 to 0x08801300. The caller
    // has already checked that pc is a multiple of 4, so a word cannot straddle two blocks.
    if (block + kBlock > block && Inside(block, kBlock)) {
      wordsFrom = block, wordsTo = block + kBlock;
      return true;
    }
    return Inside(pc, 4);
  }

  GeError CheckData(const char* what, uint32_t address, uint64_t bytes) {
    if (Inside(address, bytes)) return GE_OK;
    return Fail(GE_ERROR_BAD_ADDRESS, "%s at %08X (%llu bytes) lies outside console memory and the program image", what,
                address, static_cast<unsigned long long>(bytes));
  }

  // Checked while the jump or call word is still current, so the error names that word and not the
  // place it leads to.
  GeError CheckTarget(uint32_t target) {
    if ((target & 3) == 0 && Inside(target, 4)) return GE_OK;
    return Fail(GE_ERROR_BAD_ADDRESS, "list target %08X lies outside console memory and the program image", target);
  }

  GeError CheckTextures() {
    // Bits per texel, indexed by GeTexFormat; the test of the format below keeps the index in
    // range. A T4 row with a buffer width of 512 takes 512 * 4 / 8 = 256 bytes.
    static constexpr uint32_t kBits[8] = {16, 16, 16, 32, 4, 8, 16, 32};
    uint32_t format = s->reg[GE_TEX_FORMAT];
    if (format > 7) return Fail(GE_ERROR_BAD_WORD, "textured draw with texture format %u", format);
    // The register holds the highest level, not the number of levels: 0 means one level, 7 means
    // eight.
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
    if (!GeVertexLayoutOf(vt, &l))
      return Fail(GE_ERROR_BAD_WORD, "draw with vertex type %06X, which cannot be drawn", vt);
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
        // The draw gives no vertex count when it is indexed, so the largest index decides how much
        // vertex data must exist: indices 0, 5, 2 need 6 vertices. The index data has to pass its
        // check before this loop reads it.
        uint32_t highest = 0;
        const uint8_t* p = static_cast<const uint8_t*>(GePointer(s->indexAddress));
        for (uint32_t i = 0; i < count; ++i) {
          // 16-bit indices are put together from bytes, low byte first, so the index address need
          // not be even.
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
    // Clear mode writes plain vertex values, so a texture left enabled from earlier draws may
    // point nowhere without stopping the run.
    if ((s->reg[GE_TEXTURE_ENABLE] & 1) && !clearing && count) {
      if (GeError e = CheckTextures()) return e;
    }
    // Reached after the checks have passed, so a failing draw is neither counted nor reported. A
    // draw of count 0 is still reported, with no data checked.
    r->draws += 1;
    if (options->onDraw) options->onDraw(options->user, d, *s);
    // GE_PRIM moves on past the data it used, so a following draw can continue without a new
    // address word. An indexed draw of 6 16-bit indices moves the index address by 12 and leaves
    // the vertex address alone. Patches move neither. The callback above sees the addresses from
    // before the step.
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
    // The index is kept in GeState and goes up with each data word: after a start at 0, the world
    // matrix takes 12 words and a 13th fails until a new start word.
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

// ---- command handlers: each returns GE_OK to go on (or sets `ended`), or the error that stops the run ----

using Handler = GeError (*)(Run& run, uint32_t command, uint32_t argument);

// An address argument with the BASE in force.
uint32_t Target(const Run& run, uint32_t argument) { return GeAddressFrom(run.s->reg[GE_BASE], argument); }

// BASE is joined in when the address word runs; a later BASE word does not change the stored
// address.
GeError VertexAddress(Run& run, uint32_t, uint32_t arg) {
  run.s->vertexAddress = Target(run, arg);
  return GE_OK;
}
GeError IndexAddress(Run& run, uint32_t, uint32_t arg) {
  run.s->indexAddress = Target(run, arg);
  return GE_OK;
}
// Bits 16-18 hold the type and bits 19-23 must be zero: 0x040006 is a triangle strip of 6
// vertices. Type 7 is refused.
GeError Primitive(Run& run, uint32_t, uint32_t arg) {
  uint32_t primitive = (arg >> 16) & 7;
  if (primitive > GE_PRIM_SPRITES || (arg >> 19)) return run.Fail(GE_ERROR_BAD_WORD, "primitive type %u", arg >> 16);
  return run.Draw(GE_PRIM, primitive, arg & 0xFFFF);
}
// The count is the number of control points, u times v: an argument of 0x0404 gives 16. The edge
// bits of a spline do not enter it.
GeError Patch(Run& run, uint32_t cmd, uint32_t arg) { return run.Draw(cmd, 0, (arg & 0xFF) * ((arg >> 8) & 0xFF)); }
// The box test needs the transform of a rasteriser; the box counts as inside, so the conditional jump
// that follows is not taken.
GeError BoundingBox(Run& run, uint32_t, uint32_t arg) {
  GeVertexLayout l;
  if (!GeVertexLayoutOf(run.s->reg[GE_VTYPE], &l))
    return run.Fail(GE_ERROR_BAD_WORD, "box test with vertex type %06X", run.s->reg[GE_VTYPE]);
  return run.CheckData("box vertices", run.s->vertexAddress, uint64_t{arg & 0xFFFF} * l.vertexBytes);
}
GeError Jump(Run& run, uint32_t, uint32_t arg) {
  uint32_t target = Target(run, arg);
  if (GeError e = run.CheckTarget(target)) return e;
  run.pc = target;
  return GE_OK;
}
// The target is checked although the jump is not taken, so a bad one still stops the run.
GeError BoxJump(Run& run, uint32_t, uint32_t arg) { return run.CheckTarget(Target(run, arg)); }
GeError Call(Run& run, uint32_t, uint32_t arg) {
  uint32_t target = Target(run, arg);
  if (GeError e = run.CheckTarget(target)) return e;
  if (run.depth >= static_cast<uint32_t>(kGeCallDepth))
    return run.Fail(GE_ERROR_CALL_DEPTH, "call deeper than %d lists", kGeCallDepth);
  // pc already points past the call word, so the return resumes at the word after it. Nothing but
  // pc is saved: a BASE set in the called list stays in force after the return.
  run.stack[run.depth++] = run.pc;
  if (run.depth > run.r->maxDepth) run.r->maxDepth = run.depth;
  run.pc = target;
  return GE_OK;
}
// With an empty stack, a return ends the run normally if the options say the list itself is a
// called one; otherwise it is an error.
GeError Return(Run& run, uint32_t, uint32_t) {
  if (run.depth) {
    run.pc = run.stack[--run.depth];
  } else if (run.options->called) {
    run.ended = true;
  } else {
    return run.Fail(GE_ERROR_RETURN, "return with nothing to return to");
  }
  return GE_OK;
}
// Ends the whole run, even from inside a called list, since depth is not looked at.
GeError End(Run& run, uint32_t, uint32_t) {
  run.ended = true;
  return GE_OK;
}
GeError Signal(Run& run, uint32_t, uint32_t) {
  run.s->signals += 1;
  return GE_OK;
}
// Counts and goes on; it takes GE_END to stop the list.
GeError Finish(Run& run, uint32_t, uint32_t) {
  run.s->finishes += 1;
  return GE_OK;
}
// A palette load counts blocks of 32 bytes, in 6 bits.
constexpr uint32_t kClutBlockBytes = 32, kClutBlocksMax = 0x3F;
GeError PaletteLoad(Run& run, uint32_t, uint32_t arg) {
  GeState* s = run.s;
  uint32_t clut = GeAddressFromHigh(s->reg[GE_CLUT_ADDR_HIGH], s->reg[GE_CLUT_ADDR]);
  uint32_t bytes = (arg & kClutBlocksMax) * kClutBlockBytes;
  if (arg > kClutBlocksMax) return run.Fail(GE_ERROR_BAD_WORD, "palette load of %u blocks", arg);
  if (bytes) {
    if (GeError e = run.CheckData("palette", clut, bytes)) return e;
  }
  // The address is fixed at the load, so later palette address words have no effect on it before
  // the next load. The colours are not copied. A load of 0 blocks skips the memory check but still
  // sets both fields; 16 blocks are 512 bytes.
  s->clutAddress = clut;
  s->clutBytes = bytes;
  return GE_OK;
}

// The matrices loaded element by element: a start word and its data words.
struct MatrixUpload {
  uint32_t start, data;
  uint32_t size;  // elements
  const char* what;
  float* (*elements)(GeState& s);
  uint32_t* (*index)(GeState& s);
};
// The handler templates pick a row by its number, so the order here must match the numbers used in
// kHandlers.
constexpr MatrixUpload kMatrices[] = {
    {GE_BONE_INDEX, GE_BONE_DATA, 8 * 12, "bone matrix", [](GeState& s) { return &s.bone[0][0]; },
     [](GeState& s) { return &s.boneIndex; }},
    {GE_WORLD_START, GE_WORLD_DATA, 12, "world matrix", [](GeState& s) { return s.world; },
     [](GeState& s) { return &s.worldIndex; }},
    {GE_VIEW_START, GE_VIEW_DATA, 12, "view matrix", [](GeState& s) { return s.view; },
     [](GeState& s) { return &s.viewIndex; }},
    {GE_PROJ_START, GE_PROJ_DATA, 16, "projection matrix", [](GeState& s) { return s.proj; },
     [](GeState& s) { return &s.projIndex; }},
    {GE_TGEN_START, GE_TGEN_DATA, 12, "texture matrix", [](GeState& s) { return s.tgen; },
     [](GeState& s) { return &s.tgenIndex; }},
};
// Element checks its index against the row's size alone, so a size larger than the array would let
// it write past the end.
static_assert(kMatrices[0].size * sizeof(float) == sizeof(GeState::bone) &&
              kMatrices[1].size * sizeof(float) == sizeof(GeState::world) &&
              kMatrices[2].size * sizeof(float) == sizeof(GeState::view) &&
              kMatrices[3].size * sizeof(float) == sizeof(GeState::proj) &&
              kMatrices[4].size * sizeof(float) == sizeof(GeState::tgen));

// A Handler is a plain function pointer with no room for data, so the matrix row is a template
// argument.
template <int M>
GeError MatrixStart(Run& run, uint32_t, uint32_t arg) {
  const MatrixUpload& m = kMatrices[M];
  return run.Start(m.index(*run.s), m.size, m.what, arg);
}
template <int M>
GeError MatrixData(Run& run, uint32_t, uint32_t arg) {
  const MatrixUpload& m = kMatrices[M];
  return run.Element(m.elements(*run.s), m.index(*run.s), m.size, m.what, arg);
}

// The commands with more to do than keeping their argument.
struct HandlerRow {
  uint32_t command;
  Handler handler;
};
constexpr HandlerRow kHandlers[] = {
    {GE_VADDR, VertexAddress},
    {GE_IADDR, IndexAddress},
    {GE_PRIM, Primitive},
    {GE_BEZIER, Patch},
    {GE_SPLINE, Patch},
    {GE_BBOX, BoundingBox},
    {GE_JUMP, Jump},
    {GE_BJUMP, BoxJump},
    {GE_CALL, Call},
    {GE_RET, Return},
    {GE_END, End},
    {GE_SIGNAL, Signal},
    {GE_FINISH, Finish},
    {GE_CLUT_LOAD, PaletteLoad},
    {GE_BONE_INDEX, MatrixStart<0>},
    {GE_BONE_DATA, MatrixData<0>},
    {GE_WORLD_START, MatrixStart<1>},
    {GE_WORLD_DATA, MatrixData<1>},
    {GE_VIEW_START, MatrixStart<2>},
    {GE_VIEW_DATA, MatrixData<2>},
    {GE_PROJ_START, MatrixStart<3>},
    {GE_PROJ_DATA, MatrixData<3>},
    {GE_TGEN_START, MatrixStart<4>},
    {GE_TGEN_DATA, MatrixData<4>},
};

enum Kind : uint8_t { kUnknown = 0, kState, kEnable };

// The commands the stand-in takes: those of GeCommands.h. The others (offset and origin addressing,
// region, block transfers) are written by nothing in the system and stop a run as unknown words.
struct CommandTable {
  // A command needs a kind to be accepted; a handler is optional, and null means that the argument
  // is just kept. A row in kHandlers without a matching range below would not be reached.
  Kind kind[256];
  Handler handler[256];
  constexpr CommandTable() : kind{}, handler{} {
    auto state = [this](uint32_t first, uint32_t last) {
      for (uint32_t c = first; c <= last; ++c) kind[c] = kState;
    };
    // Ranges skip the numbers without a name, which stay kUnknown, the zero value: this one covers
    // 0x00 to 0x02 and leaves 0x03 unknown.
    state(GE_NOP, GE_IADDR);
    state(GE_PRIM, GE_END);
    state(GE_SIGNAL, GE_BASE);
    state(GE_VTYPE, GE_VTYPE);
    state(GE_BONE_INDEX, GE_MORPH_WEIGHT0 + 7);
    state(GE_PATCH_DIVIDE, GE_PATCH_FACE);
    state(GE_WORLD_START, GE_OFFSET_Y);
    state(GE_SHADE_MODEL, GE_REVERSE_NORMAL);
    state(GE_MATERIAL_SOURCE, GE_MATERIAL_ALPHA);
    state(GE_SPECULAR_POWER, GE_CLUT_ADDR_HIGH);
    state(GE_TEX_SIZE0, GE_TEX_SLOPE);
    state(GE_PIXEL_FORMAT, GE_PIXEL_MASK_ALPHA);
    for (uint32_t c = GE_LIGHTING_ENABLE; c <= GE_LOGIC_OP_ENABLE; ++c) kind[c] = kEnable;
    for (const HandlerRow& row : kHandlers) handler[row.command] = row.handler;
  }
};
constexpr CommandTable kCommands;

}  // namespace

// Clears the signal and finish counts along with the registers and matrices.
void GeState__Reset(GeState* state) { std::memset(state, 0, sizeof *state); }

namespace {
// Goes up once for each run started, including those that fail. Relaxed order is enough for a bare
// count; it publishes no other data to a reader.
std::atomic<uint32_t> gListSerial{0};
}  // namespace

uint32_t GeListSerial() { return gListSerial.load(std::memory_order_relaxed); }

GeError GeExecuteList(GeState* s, uint32_t address, const GeRunOptions& options, GeRunResult* result) {
  gListSerial.fetch_add(1, std::memory_order_relaxed);
  std::memset(result, 0, sizeof *result);
  Run run{s, &options, result, address, 0, address, {}, 0, false, 0, 0};
  for (;;) {
    run.at = run.pc;
    // Cleared so that an error raised before the fetch does not report the previous word.
    run.word = 0;
    // The count covers words in jumped-to and called lists too, and is what stops a list that
    // jumps back to itself.
    if (result->words >= options.wordLimit)
      return run.Fail(GE_ERROR_RUNAWAY, "more than %u words: the list runs in a circle", options.wordLimit);
    if ((run.pc & 3) || !run.WordInside(run.pc))
      return run.Fail(GE_ERROR_BAD_ADDRESS, "list word at %08X lies outside console memory and the program image",
                      run.pc);
    const uint32_t word = *static_cast<const uint32_t*>(GePointer(run.pc));
    run.word = word;
    result->words += 1;
    // Stepped before the handler runs, so a jump can overwrite pc and a call can save it.
    run.pc += 4;
    const uint32_t cmd = GeCommandOf(word), arg = GeArgumentOf(word);
    switch (kCommands.kind[cmd]) {
      case kUnknown: return run.Fail(GE_ERROR_BAD_WORD, "unknown command %02X", cmd);
      case kEnable:
        if (arg > 1) return run.Fail(GE_ERROR_BAD_WORD, "enable word %02X with argument %06X", cmd, arg);
        break;
      case kState: break;
    }
    if (Handler handler = kCommands.handler[cmd]) {
      if (GeError e = handler(run, cmd, arg)) return e;
      if (run.ended) return GE_OK;
    }
    // Stored after the handler, so a word that fails or ends the run leaves its register
    // unchanged.
    s->reg[cmd] = arg;
  }
}
