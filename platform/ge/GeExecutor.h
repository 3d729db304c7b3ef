// The graphics engine's front end: walks a display list and keeps the engine state.
//
// It follows BASE, JUMP, CALL, RET and END, decodes every word, checks every address it is given
// (list words, call and jump targets, vertex and index data of each draw, texture levels in use,
// palette loads) against console memory and the program image, and keeps the state the words set in a
// GeState. Each draw is reported with the state in force, which is what a rasteriser consumes. A word
// it does not know, an address outside memory, too deep a call or a runaway list stops the walk with a
// clear error.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ge/GeCommands.h"

constexpr int kGeCallDepth = 8;
// Words one run may execute before it counts as a runaway (a list that jumps in a circle).
constexpr uint32_t kGeDefaultWordLimit = 1u << 24;

enum GeError : int {
  GE_OK = 0,
  GE_ERROR_BAD_WORD,     // an unknown command, or a field the engine cannot take
  GE_ERROR_BAD_ADDRESS,  // a list, data or target address outside console memory and the image
  GE_ERROR_CALL_DEPTH,   // a CALL beyond the return stack
  GE_ERROR_RETURN,       // a RET with nothing to return to, in a list that must end with END
  GE_ERROR_RUNAWAY,      // more words than kGeDefaultWordLimit (or the run's own limit)
};

// The engine state a list leaves, as a rasteriser reads it.
//
// reg[c] holds the last 24-bit argument of command c: enables (GE_*_ENABLE, bit 0), test functions,
// blend and fixed colours, material and light colours (RGB, red lowest) and alphas, light kinds,
// fog, texture formats, filters, wrap, function, level mode, palette mode, scissor, depth range,
// viewport and texture scale/offset (floats: use GeStateFloat), clear mode, masks. Matrices are kept
// decoded, addresses rebuilt from their BASE or companion words.
struct GeState {
  uint32_t reg[256];
  float world[12];  // rows 0-3, columns 0-2 (points are row vectors: p x M)
  float view[12];
  float proj[16];  // rows 0-3, columns 0-3
  float tgen[12];  // texture-generation matrix
  float bone[8][12];
  uint32_t worldIndex, viewIndex, projIndex, tgenIndex, boneIndex;  // next element of each upload
  uint32_t vertexAddress;  // VADDR with its BASE; advanced past each plain draw
  uint32_t indexAddress;   // IADDR with its BASE; advanced past each indexed draw
  uint32_t clutAddress;    // the palette last loaded, and its size
  uint32_t clutBytes;
  uint32_t signals;  // SIGNAL and FINISH words seen
  uint32_t finishes;
};

// The float a register holds (for the commands whose argument is a float).
inline float GeStateFloat(const GeState& s, uint32_t command) { return GeArgumentFloat(s.reg[command]); }
// Address of texture level l and its buffer width in texels.
inline uint32_t GeStateTextureAddress(const GeState& s, uint32_t level) {
  return GeAddressFromHigh(s.reg[GE_TEX_WIDTH0 + level], s.reg[GE_TEX_ADDR0 + level]);
}
inline uint32_t GeStateTextureBufferWidth(const GeState& s, uint32_t level) {
  return s.reg[GE_TEX_WIDTH0 + level] & 0xFFFF;
}

void GeState__Reset(GeState* state);

struct GeDraw {
  uint32_t command;    // GE_PRIM, GE_BEZIER or GE_SPLINE
  uint32_t primitive;  // GePrimitive of a GE_PRIM draw
  uint32_t count;      // vertices of a GE_PRIM draw; control points of a patch
  uint32_t vertexType;
  uint32_t vertexAddress;
  uint32_t indexAddress;  // 0 when the vertex type has no index format
  uint32_t vertexCount;   // vertices read (the highest index + 1 for an indexed draw)
  uint32_t listAddress;   // where the draw word lies
};

using GeDrawHook = void (*)(void* user, const GeDraw& draw, const GeState& state);

struct GeRunOptions {
  GeDrawHook onDraw = nullptr;
  void* user = nullptr;
  // The list was called (as the engine's frame list is, from the framework's list): its last RET
  // ends the run. Otherwise the run must end with END, and a RET with nothing to return to is an error.
  bool called = true;
  uint32_t wordLimit = kGeDefaultWordLimit;
};

struct GeRunResult {
  GeError error;
  uint32_t address;  // the word at fault (or the word that ended the run)
  uint32_t word;
  uint32_t words;  // words executed
  uint32_t draws;
  uint32_t maxDepth;  // deepest call
  char message[192];
};

// Runs the list at address with the given state (kept across runs, as on the hardware).
GeError GeExecuteList(GeState* state, uint32_t address, const GeRunOptions& options, GeRunResult* result);
// Counts the runs since start-up (a run's draws see it unchanged). Memory that the engine does not
// write itself changes only between runs, so a draw hook may keep what it derives from memory (such
// as decoded textures) while the count stays the same.
uint32_t GeListSerial();

// For tests and tools: every draw with a copy of the state in force.
struct GeDrawRecord {
  GeDraw draw;
  GeState state;
};
struct GeDrawLog {
  std::vector<GeDrawRecord> draws;
  static void Hook(void* user, const GeDraw& draw, const GeState& state) {
    static_cast<GeDrawLog*>(user)->draws.push_back({draw, state});
  }
};
