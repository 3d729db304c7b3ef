/*
 * Builds display lists for the graphics engine in a caller's buffer and runs them when they are
 * closed. One static state holds the write position, the buffer layout, the clear values and the
 * engine state, and the calls read or change it. Between sceGuStart and sceGuFinish, calls append
 * command words at the write position; outside that span the words are dropped, while values kept
 * in the state still count for the next list. The engine state carries over from one run to the
 * next until sceGuInit resets it.
 */
#include "platform/PlatformGu.h"

#include <cstdio>
#include <cstring>

#include "platform/ConsoleMemory.h"
#include "platform/PlatformDisplay.h"
#include "platform/PlatformLog.h"
#include "platform/ge/GeRaster.h"

namespace {

struct GuState {
  // Both pointers are null while no list is open, and that is the test the writers use; listStart
  // stays at the first word so that sceGuFinish can measure and run the list.
  uint32_t* listStart = nullptr;
  uint32_t* pos = nullptr;
  uint32_t drawBuffer = 0, displayBuffer = 0, depthBuffer = 0;
  int frameWidth = 512, displayWidth = 512, depthWidth = 512, psm = GU_PSM_8888;
  int displayOn = 0;
  uint32_t clearColor = 0, clearDepth = 0, clearStencil = 0;
  void (*finish)(int) = nullptr;
  GeDrawHook hook = GeRasterDrawHook;
  void* hookUser = nullptr;
  GeState ge;
  GeRunResult last{};
  uint32_t runs = 0, errors = 0;
  char debugLines[kPlatformGuDebugLines][64];
  int debugCount = 0;
  uint32_t debugFlushed = 0;
};
GuState gu;

// Without an open list the word is dropped. There is no bound here, so the buffer given to
// sceGuStart must have room for everything written.
void Put(uint32_t command, uint32_t argument) {
  if (gu.pos) *gu.pos++ = GeWord(command, argument);
}

uint32_t VramAddress(uint32_t offset) { return uint32_t(kConsoleVramBase) + offset; }

void PutAddress(uint32_t low, uint32_t high, uint32_t address, uint32_t width) {
  Put(low, GeAddressArgument(address));
  // The high part of the address travels with the width: bits 24 to 27 move to bits 16 to 19.
  // Address 0x04044000 with width 512 gives 0x040200.
  Put(high, (width & 0xFFFF) | (((address >> 24) & 0xF) << 16));
}

void PutFrameBuffer() {
  PutAddress(GE_FRAME_BUFFER, GE_FRAME_WIDTH, VramAddress(gu.drawBuffer), uint32_t(gu.frameWidth));
  PutAddress(GE_DEPTH_BUFFER, GE_DEPTH_WIDTH, VramAddress(gu.depthBuffer), uint32_t(gu.depthWidth));
  Put(GE_PIXEL_FORMAT, uint32_t(gu.psm));
}

uint32_t EnableCommand(int state) {
  switch (state) {
    case GU_ALPHA_TEST: return GE_ALPHA_TEST_ENABLE;
    case GU_DEPTH_TEST: return GE_DEPTH_TEST_ENABLE;
    case GU_STENCIL_TEST: return GE_STENCIL_TEST_ENABLE;
    case GU_BLEND: return GE_BLEND_ENABLE;
    case GU_CULL_FACE: return GE_CULL_ENABLE;
    case GU_DITHER: return GE_DITHER_ENABLE;
    case GU_FOG: return GE_FOG_ENABLE;
    case GU_CLIP_PLANES: return GE_CLIP_ENABLE;
    case GU_TEXTURE_2D: return GE_TEXTURE_ENABLE;
    case GU_LIGHTING: return GE_LIGHTING_ENABLE;
    default: return 0;  // the scissor test has no switch of its own: the scissor region is the test
  }
}

void SetState(int state, uint32_t on) {
  uint32_t command = EnableCommand(state);
  if (command) Put(command, on);
}

}  // namespace

// Drops an open list without running it. The buffer offsets, the draw hook and the run counters
// survive.
void sceGuInit() {
  std::memset(&gu.ge, 0, sizeof gu.ge);
  GeState__Reset(&gu.ge);
  gu.listStart = gu.pos = nullptr;
  gu.finish = nullptr;
  gu.debugCount = 0;
}

void sceGuTerm() { gu.listStart = gu.pos = nullptr; }

void sceGuStart(int, void* list) {
  gu.listStart = gu.pos = static_cast<uint32_t*>(list);
  // Each list begins with the current buffers, so a swap or a buffer change made while no list was
  // open takes effect here.
  PutFrameBuffer();
}

int sceGuFinish() {
  if (!gu.listStart) return 0;
  Put(GE_FINISH, 0);
  Put(GE_END, 0);
  uint32_t* start = gu.listStart;
  // Counts the two closing words as well: a list opened and closed at once has five words of
  // buffer set-up and two of closing, 28 bytes.
  int bytes = int(reinterpret_cast<uint8_t*>(gu.pos) - reinterpret_cast<uint8_t*>(start));
  // Closed before the run, so that the draw hook and the finish callback cannot append to the list
  // being run, and the callback may open a new one.
  gu.listStart = gu.pos = nullptr;
  GeRunOptions options;
  options.onDraw = gu.hook;
  options.user = gu.hookUser;
  options.called = false;
  // The executor takes a 32-bit address, so the list's buffer must lie where its address fits in
  // 32 bits.
  GeExecuteList(&gu.ge, uint32_t(reinterpret_cast<uintptr_t>(start)), options, &gu.last);
  ++gu.runs;
  if (gu.last.error != GE_OK) {
    ++gu.errors;
    PlatformLog("[gu] list refused: %s\n", gu.last.message);
  }
  // Runs after a refused list too, and only once the counters and the last result are up to date.
  if (gu.finish) gu.finish(0);
  return bytes;
}

void sceGuSendCommandi(int command, int argument) { Put(uint32_t(command), uint32_t(argument) & 0xFFFFFF); }

void sceGuDrawBuffer(int psm, void* fbp, int frameWidth) {
  gu.psm = psm;
  gu.drawBuffer = uint32_t(reinterpret_cast<uintptr_t>(fbp));
  gu.frameWidth = frameWidth;
  PutFrameBuffer();
}

void sceGuDispBuffer(int, int, void* dispbp, int dispWidth) {
  gu.displayBuffer = uint32_t(reinterpret_cast<uintptr_t>(dispbp));
  gu.displayWidth = dispWidth;
  // With the display off the new buffer is only remembered, and sceGuDisplay shows it later. The
  // pixel format is the one last given to sceGuDrawBuffer.
  if (gu.displayOn) {
    sceDisplaySetFrameBuf(PlatformVram() + gu.displayBuffer, gu.displayWidth, gu.psm, 0);
  }
}

void sceGuDepthBuffer(void* zbp, int zbw) {
  gu.depthBuffer = uint32_t(reinterpret_cast<uintptr_t>(zbp));
  gu.depthWidth = zbw;
  PutAddress(GE_DEPTH_BUFFER, GE_DEPTH_WIDTH, VramAddress(gu.depthBuffer), uint32_t(gu.depthWidth));
}

void sceGuEnable(int state) { SetState(state, 1); }
void sceGuDisable(int state) { SetState(state, 0); }

void sceGuOffset(unsigned x, unsigned y) {
  Put(GE_OFFSET_X, (x & 0xFFF) << 4);
  Put(GE_OFFSET_Y, (y & 0xFFF) << 4);
}

void sceGuScissor(int x0, int y0, int x1, int y1) {
  Put(GE_SCISSOR1, uint32_t(x0) | uint32_t(y0) << 10);
  // The far corner is stored inclusive: 480 by 272 becomes 479 | 271 << 10. Coordinates must fit
  // in ten bits, or x would spill into y.
  Put(GE_SCISSOR2, uint32_t(x1 - 1) | uint32_t(y1 - 1) << 10);
}

void sceGuBlendFunc(int equation, int source, int destination, unsigned fixedA, unsigned fixedB) {
  Put(GE_BLEND, uint32_t(source) | uint32_t(destination) << 4 | uint32_t(equation) << 8);
  Put(GE_BLEND_FIXED_A, fixedA & 0xFFFFFF);
  Put(GE_BLEND_FIXED_B, fixedB & 0xFFFFFF);
}

void sceGuDepthFunc(int function) { Put(GE_DEPTH_TEST, uint32_t(function)); }
void sceGuShadeModel(int mode) { Put(GE_SHADE_MODEL, uint32_t(mode)); }
void sceGuClearColor(unsigned colour) { gu.clearColor = colour; }
void sceGuClearDepth(unsigned depth) { gu.clearDepth = depth; }
void sceGuClearStencil(unsigned stencil) { gu.clearStencil = stencil; }

// The two vertices are stored inside the list itself, behind a jump that leads the engine past
// them. A clear takes 14 words of the list: 8 commands and 6 words of data.
void sceGuClear(int flags) {
  if (!gu.pos) return;
  // Two corners of a screen-wide sprite: 8888 colour then 16-bit x, y, z, through mode (stride 12).
  struct Vertex {
    uint32_t colour;
    int16_t x, y;
    uint16_t z, pad;
  };
  static_assert(sizeof(Vertex) == 12);
  uint32_t flagsBits = (flags & GU_COLOR_BUFFER_BIT ? GE_CLEAR_COLOR : 0) |
                       (flags & GU_STENCIL_BUFFER_BIT ? GE_CLEAR_STENCIL : 0) |
                       (flags & GU_DEPTH_BUFFER_BIT ? GE_CLEAR_DEPTH : 0);
  Put(GE_CLEAR_MODE, GE_CLEAR_ON | flagsBits);
  // The stencil value takes the place of the colour's top byte: colour 0xFF102030 with stencil
  // 0x80 is drawn as 0x80102030.
  uint32_t colour = (gu.clearColor & 0xFFFFFF) | (gu.clearStencil & 0xFF) << 24;
  // Two words are left for the base and the jump; the 24 bytes of vertices fill the next six, and
  // commands go on after them.
  uint32_t* data = gu.pos + 2;
  uint32_t after = uint32_t(reinterpret_cast<uintptr_t>(data + 6));
  *gu.pos++ = GeBaseWord(after);
  *gu.pos++ = GeWord(GE_JUMP, GeAddressArgument(after));
  Vertex v[2] = {{colour, 0, 0, uint16_t(gu.clearDepth), 0}, {colour, 480, 272, uint16_t(gu.clearDepth), 0}};
  std::memcpy(data, v, sizeof v);
  gu.pos = data + 6;
  uint32_t vertices = uint32_t(reinterpret_cast<uintptr_t>(data));
  Put(GE_VTYPE, GE_VT_THROUGH | GE_VT_16BIT << GE_VT_POS_SHIFT | GE_VT_COLOR_8888 << GE_VT_COLOR_SHIFT);
  *gu.pos++ = GeBaseWord(vertices);
  Put(GE_VADDR, GeAddressArgument(vertices));
  Put(GE_PRIM, GE_PRIM_SPRITES << 16 | 2);
  // Leaves clear mode, so that later draws in the list are ordinary ones.
  Put(GE_CLEAR_MODE, 0);
}

// The list is only referred to, not copied, so it must stay intact until sceGuFinish has run the
// open one.
void sceGuCallList(const void* list) {
  uint32_t a = uint32_t(reinterpret_cast<uintptr_t>(list));
  if (!gu.pos) return;
  *gu.pos++ = GeBaseWord(a);
  Put(GE_CALL, GeAddressArgument(a));
}

int sceGuDisplay(int on) {
  gu.displayOn = on;
  sceDisplaySetFrameBuf(on ? PlatformVram() + gu.displayBuffer : nullptr, gu.displayWidth, gu.psm, 0);
  return on;
}

int sceGuSync(int, int) { return 0; }

// Writes no command: a list already open keeps drawing to the old buffer, and the next sceGuStart
// picks up the new one. With draw 0 and display 0x88000, the result is 0x88000 and offset 0 is
// shown.
void* sceGuSwapBuffers() {
  uint32_t shown = gu.drawBuffer;
  gu.drawBuffer = gu.displayBuffer;
  gu.displayBuffer = shown;
  if (gu.displayOn) sceDisplaySetFrameBuf(PlatformVram() + gu.displayBuffer, gu.displayWidth, gu.psm, 0);
  return reinterpret_cast<void*>(uintptr_t(gu.drawBuffer));
}

void* sceGuSetCallback(int kind, void (*callback)(int)) {
  if (kind != GU_CALLBACK_FINISH) return nullptr;
  void (*old)(int) = gu.finish;
  gu.finish = callback;
  return reinterpret_cast<void*>(old);
}

int sceGuDebugPrint(int, int, unsigned, const char* text) {
  if (gu.debugCount >= kPlatformGuDebugLines) return -1;
  // Text longer than 63 characters is cut; null is stored as an empty line.
  std::snprintf(gu.debugLines[gu.debugCount++], sizeof gu.debugLines[0], "%s", text ? text : "");
  return 0;
}

void sceGuDebugFlush() {
  gu.debugFlushed += uint32_t(gu.debugCount);
  gu.debugCount = 0;
}

void PlatformGuSetDrawHook(GeDrawHook hook, void* user) {
  gu.hook = hook ? hook : GeRasterDrawHook;
  // The user pointer belongs to the given hook, so it goes when the default comes back.
  gu.hookUser = hook ? user : nullptr;
}
const GeRunResult& PlatformGuLastRun() { return gu.last; }
uint32_t PlatformGuRunCount() { return gu.runs; }
uint32_t PlatformGuErrorCount() { return gu.errors; }
uint32_t PlatformGuDrawBuffer() { return gu.drawBuffer; }
uint32_t PlatformGuDisplayBuffer() { return gu.displayBuffer; }
int PlatformGuDebugLineCount() { return gu.debugCount; }
const char* PlatformGuDebugLine(int i) { return i >= 0 && i < gu.debugCount ? gu.debugLines[i] : ""; }
uint32_t PlatformGuDebugFlushedCount() { return gu.debugFlushed; }
