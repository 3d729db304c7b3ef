/*
 * One static record holds the overlay text, the display geometry and the load figures. In a frame,
 * GxoFrameTimeStart notes the vertical count, the two measure functions turn later counts into
 * display lines, and GxoDrawLoadMeter draws the result. The finish callback supplies the line that
 * the graphics figure needs. GxoDebugStartUp has to run before any text is added, because clearing
 * a column is also what sets its line pointers.
 */
#include "gxo/GxoTiming.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo3d/Gxo3D.h"
#include "k5w/K5WPrim.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformGu.h"
#include "platform/PlatformKernel.h"
#include "platform/PlatformLog.h"

namespace {

// Each line pointer refers to the text row of the same index, and count is the next free row. The
// pointers are null until ClearColumn has run.
struct Column {
  char text[kGxoDebugLines][kGxoDebugColumns + 1];
  char* line[kGxoDebugLines];
  int32_t count;
};

struct Debug {
  uint8_t disp;
  Column columns[2];
  GXODISPLAYGEOMETRY geometry;
  GXOLOADFIGURES load;
  int32_t word;
};
Debug gxoDebug;

void ClearColumn(Column& c) {
  for (int i = 0; i < kGxoDebugLines; i++) {
    // Ending each row at its first character is enough: the drawing loop prints all 30 rows, and
    // unused ones come out as empty strings.
    c.text[i][0] = '\0';
    c.line[i] = c.text[i];
  }
  c.count = 0;
}

uint32_t* Rect(uint32_t* p, float x0, float y0, float x1, float y1, const K5WColor& colour) {
  K5WVector corners[2] = {{x0, y0, -1.0f, 1.0f}, {x1, y1, -1.0f, 1.0f}};
  return K5WPrim__DrawRect2D(p, corners, &colour);
}

}  // namespace

// An overlay line: it goes to the log only while the overlay is on (every frame writes some).
void GxoPrintfAt(int column, int row, const char* fmt, ...) {
  if (!gxoDebug.disp) return;
  char text[256];
  va_list ap;
  va_start(ap, fmt);
  // Text beyond 255 characters is cut off.
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  GxoPrintf("[%d,%d] %s", column, row, text);
}

void GxoDebugStartUp() {
  gxoDebug.disp = 0;
  std::memset(&gxoDebug.geometry, 0, sizeof gxoDebug.geometry);
  // 0x8000 is 2048 pixels in sixteenths, the same offset GxoSetDisplayArea computes for a screen
  // of size 0.
  gxoDebug.geometry.offsetX = gxoDebug.geometry.offsetY = 0x8000;
  GxoClearDebugText();
  sceGuDebugFlush();
}

void GxoSetDisplayArea(int32_t screenW, int32_t screenH, int32_t areaW, int32_t areaH, int32_t areaX, int32_t areaY) {
  sceGuDebugFlush();
  // The offsets centre the screen in a 4096-pixel square, in sixteenths of a pixel: a width of 480
  // gives 1808 * 16 = 28928, a height of 272 gives 1912 * 16 = 30592.
  gxoDebug.geometry = {
      screenW, screenH, areaW, areaH, areaX, areaY, (4096 - screenW) / 2 * 16, (4096 - screenH) / 2 * 16};
}

const GXODISPLAYGEOMETRY* GxoGetDisplayGeometry() { return &gxoDebug.geometry; }
void GxoSetDebugDisp(uint8_t flag) { gxoDebug.disp = flag; }
uint8_t GxoGetDebugDisp() { return gxoDebug.disp; }
void GxoDebugInit() { GxoClearDebugText(); }
void GxoDebugExit() { GxoClearDebugText(); }
void GxoClearDebugText() {
  GxoClearDebugText1();
  GxoClearDebugText2();
}
void GxoClearDebugText1() { ClearColumn(gxoDebug.columns[0]); }
void GxoClearDebugText2() { ClearColumn(gxoDebug.columns[1]); }

// Column 0 is the first and any other number means the second. Lines past the thirtieth are
// dropped, and longer text is cut to 40 characters.
void GxoDebugTextLine(int32_t column, const char* text) {
  Column& c = gxoDebug.columns[column == 0 ? 0 : 1];
  if (c.count >= kGxoDebugLines) return;
  std::snprintf(c.line[c.count], kGxoDebugColumns + 1, "%s", text);
  c.count++;
}

void GxoDebugFrameStart() {
  if (gxoDebug.disp) sceGuDebugFlush();
}

void GxoDrawDebugText() {
  if (!gxoDebug.disp) return;
  static const int kX[2] = {32, 272}, kY[2] = {32, 0};
  for (int col = 0; col < 2; col++) {
    for (int i = kGxoDebugLines - 1; i >= 0; i--) {
      sceGuDebugPrint(kX[col], kY[col] + i * 8, 0xffffff, gxoDebug.columns[col].line[i]);
    }
  }
  // Column two is emptied after each drawing, so its writers must add their lines again every
  // frame. Column one stays until it is cleared explicitly.
  GxoClearDebugText2();
}

void GxoFrameTimeStart() { gxoDebug.load.frameVcount = int32_t(sceDisplayGetVcount()); }

void GxoResetLoadMax() {
  gxoDebug.load.cpuTime = gxoDebug.load.cpuMax = 0;
  gxoDebug.load.gpuTime = gxoDebug.load.gpuMax = 0;
}

void GxoMeasureCpuLoad() {
  GXOLOADFIGURES& l = gxoDebug.load;
  l.heapFree = GxoGetHeapFreeSize();
  l.workFree = GxoGetWorkFreeTotal();
  l.sectionFree = GxoGetSectionFreeTotal();
  l.vramFree = GxoGetVramFreeSize();
  l.cpuTime = (int32_t(sceDisplayGetVcount()) - l.frameVcount) * kGxoLinesPerVblank + sceDisplayGetCurrentHcount();
  if (l.cpuTime > l.cpuMax) l.cpuMax = l.cpuTime;
}

void GxoMeasureGpuLoad() {
  GXOLOADFIGURES& l = gxoDebug.load;
  // The line comes from the finish callback but the vertical count is read now, so the figure fits
  // only if this runs in the same vertical period as the finish.
  l.gpuTime = (int32_t(sceDisplayGetVcount()) - l.frameVcount) * kGxoLinesPerVblank + l.finishHcount;
  if (l.gpuTime > l.gpuMax) l.gpuMax = l.gpuTime;
}

void GxoGeFinishCallback(int) { gxoDebug.load.finishHcount = sceDisplayGetCurrentHcount(); }

void GxoDrawLoadMeter() {
  GXOLOADFIGURES& l = gxoDebug.load;
  K5WRenderStage* stage = K5WContext__CreateRenderStage(Gxo3DGetContext(), 0.0f);
  if (!stage) return;
  uint32_t* p = K5WRenderStage__BeginPacket(stage, 0.0f);
  if (gxoDebug.disp) {
    // Bars are half a pixel high per display line, so a full period of 280 lines is 140 pixels.
    p = Rect(p, 0.0f, 0.0f, 6.0f, float(l.cpuTime) / 2.0f, K5WColor{1.0f, 1.0f, 0.0f, 1.0f});
    p = Rect(p, 6.0f, 0.0f, 12.0f, float(l.gpuTime) / 2.0f, K5WColor{0.0f, 1.0f, 1.0f, 1.0f});
    char text[96];
    std::snprintf(text, sizeof text, "SMEM = %d, TMEM = %d, UMEM = %d VRAM = %d\n", l.heapFree / 1024,
                  l.workFree / 1024, l.sectionFree / 1024, l.vramFree / 1024);
    sceGuDebugPrint(32, 31 * 8, 0xffffff, text);
    std::snprintf(text, sizeof text, "SMEM = %d  Hcpu = %d/%d Hgraph = %d/%d\n", int(sceKernelTotalFreeMemSize()),
                  l.cpuTime, l.cpuMax, l.gpuTime, l.gpuMax);
    sceGuDebugPrint(32, 32 * 8, 0xffffff, text);
  }
  // The marker moves one corner per call: for k = 0 to 3 it stands at (456,248), (462,248),
  // (462,254) and (456,254), then starts again.
  int32_t k = l.blink;
  float x = ((k + 1) & 2) ? 462.0f : 456.0f;
  float y = (k & 2) ? 254.0f : 248.0f;
  if (gxoDebug.disp) {
    p = Rect(p, x, y, x + 7.0f, y + 7.0f, K5WColor{1.0f, 1.0f, 1.0f, 1.0f});
  } else {
    // With the overlay off both corners coincide, so the rectangle has no area, while the marker
    // position still advances.
    p = Rect(p, x + 7.0f, y + 7.0f, x + 7.0f, y + 7.0f, K5WColor{1.0f, 1.0f, 1.0f, 1.0f});
  }
  l.blink = (k + 1) % 4;
  K5WRenderStage__EndPacket(stage, p);
}

const GXOLOADFIGURES* GxoGetLoadFigures() { return &gxoDebug.load; }

void GxoSetDebugWord(int32_t value) { gxoDebug.word = value; }

// The source comes first, the reverse of strcpy. The destination needs room for the text and its
// NUL.
int32_t GxoCopyString(const char* source, char* destination) {
  std::strcpy(destination, source);
  return 0;
}
