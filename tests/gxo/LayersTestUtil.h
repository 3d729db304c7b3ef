// Helpers of the drawing-layer tests: the program's start-up on virtual time, a frame's draws as the
// executor reports them, vertex reading, test pictures and Shift-JIS text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/Sjis.h"
#include "game/field/qujIni.h"
#include "game/kmGame.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo3d/Gxo3D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "gxo/gxofont/GxoFont.h"
#include "gxo/kmMain.h"
#include "k5w/K5WPicture.h"
#include "platform/ConsoleHeap.h"
#include "platform/ConsoleMemory.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformDisc.h"
#include "platform/PlatformGu.h"
#include "platform/PlatformPad.h"
#include "platform/ge/GeExecutor.h"
#include "platform/ge/GeRaster.h"
#include "platform/ge/GeVertex.h"
#include "tools/picwrite/PicWrite.h"

namespace layers_test {

// Every draw recorded, then drawn by the rasteriser.
inline void RecordAndDraw(void* user, const GeDraw& draw, const GeState& state) {
  GeDrawLog::Hook(user, draw, state);
  GeRasterDrawHook(nullptr, draw, state);
}

// The fog a new process starts with (a test may set another).
inline const K5WFogDesc kProgramStartFog = Gxo3DFogDesc;

// The program's start-up, as AppMain runs it, with every list's draws recorded.
inline GeDrawLog& StartProgram(bool resetHeap = true) {
  static GeDrawLog log;
  PlatformClockUseVirtualTime(ScePspDateTime{2005, 9, 30, 12, 0, 0, 0});
  PlatformPadReset();
  PlatformGuSetDrawHook(RecordAndDraw, &log);
  // every test starts the program afresh: the previous start-up's memory goes back to the heap
  if (resetHeap) {
    GxoReleaseMemSections();  // the memory manager lets go of its blocks before the heap forgets them
    PlatformHeapReset();
    PlatformHeapSetLimit(kConsoleMainSize);
  }
  // the sample disc in a fresh drive, whatever disc an earlier test of the program put in
  PlatformDiscReset();
  EXPECT_TRUE(PlatformDiscOpenImage(QUJ_BINARY_DIR "/disc/disc.img"));
  Gxo3DSetFog(&kProgramStartFog);
  kmInstallGame();
  qujIniClearKeys();  // a start in a new process finds no ini key registered yet
  kmAppStartUp();
  // the layers are looked at in the start mode without the title screen, whose logos would cover
  // the picture and whose save check would hold the pad while the savedata dialog runs
  static void (*const nothing)() = [] {};
  kmTaskInitTable[KM_TASK_TITLE] = kmTaskFrameTable[KM_TASK_TITLE] = kmTaskExitTable[KM_TASK_TITLE] = nothing;
  log.draws.clear();
  return log;
}

// Registers the font pages of the sample disc from the staged disc tree (whatever the disc reader
// serves), so that the font layer's next mode entry finds them under their keys.
inline void RegisterFontPagesFromStage() {
  static const char* const kKeys[] = {"font1", "font2", "font3", "font4", "font5", "font6", "font7", "fontA"};
  static std::vector<uint8_t> pages[8];
  for (int i = 0; i < 8; i++) {
    if (pages[i].empty()) {
      std::string path = std::string(QUJ_BINARY_DIR) + "/disc/stage/PSP_GAME/USRDIR/data/start/" + kKeys[i] + ".gim";
      FILE* f = std::fopen(path.c_str(), "rb");
      if (!f) continue;
      uint8_t buf[65536];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) pages[i].insert(pages[i].end(), buf, buf + n);
      std::fclose(f);
    }
    Gxo3DEntryMemTexture(kKeys[i], pages[i].data(), uint32_t(pages[i].size()), i < 5 ? GXO_MEM_VRAM : GXO_MEM_HEAP, 0);
  }
  GxoFontReqRegTextures();
  GxoFontInit();
}

// A GIM picture of w x h texels of one colour (0xAABBGGRR).
inline std::vector<uint8_t> SolidGim(int w, int h, uint32_t rgba) {
  picwrite::Picture p;
  p.width = w;
  p.height = h;
  for (int i = 0; i < w * h; i++) {
    for (int k = 0; k < 4; k++) p.rgba.push_back(uint8_t(rgba >> (8 * k)));
  }
  picwrite::GimOptions options;
  options.layout = picwrite::Layout::k8888;
  std::vector<uint8_t> out;
  std::string error;
  picwrite::WriteGim({p}, options, &out, &error);
  return out;
}

using quj_test::Sjis;

struct Vertex {
  int x, y, z;
  int u, v;
  uint32_t colour;
};

// Vertex k of a draw (through-mode 16-bit positions and texture coordinates).
inline Vertex ReadVertex(const GeDraw& d, uint32_t k) {
  GeVertexLayout l;
  GeVertexLayoutOf(d.vertexType, &l);
  const uint8_t* v = reinterpret_cast<const uint8_t*>(uintptr_t(d.vertexAddress)) + k * l.stride;
  Vertex out{};
  int16_t s[3];
  std::memcpy(s, v + l.posOffset, sizeof s);
  out.x = s[0], out.y = s[1], out.z = s[2];
  if (l.texFormat) {
    int16_t t[2];
    std::memcpy(t, v + l.texOffset, sizeof t);
    out.u = t[0], out.v = t[1];
  }
  if (l.colorFormat == 7) std::memcpy(&out.colour, v + l.colorOffset, 4);
  return out;
}

// Through-mode draws of a log (what the 2D and font layers write).
inline std::vector<GeDrawRecord> ThroughDraws(const GeDrawLog& log) {
  std::vector<GeDrawRecord> out;
  for (const GeDrawRecord& r : log.draws) {
    if ((r.draw.vertexType & GE_VT_THROUGH) && !(r.state.reg[GE_CLEAR_MODE] & GE_CLEAR_ON)) out.push_back(r);
  }
  return out;
}

}  // namespace layers_test
