// Display geometry, the debug text overlay and frame timing: a two-column overlay of 30 lines of 40
// characters drawn through the graphics utility library's debug text while the overlay is on, and a
// load meter (processor and graphics bars, memory figures, a blinking marker) while debug mode is on.
// Times are counted in display lines, 280 to a vertical period.
#pragma once

#include <cstdint>

constexpr int kGxoDebugLines = 30;
constexpr int kGxoDebugColumns = 40;
constexpr int kGxoLinesPerVblank = 280;

struct GXODISPLAYGEOMETRY {
  int32_t screenW, screenH;
  int32_t areaW, areaH, areaX, areaY;
  int32_t offsetX, offsetY;  // sixteenths of a pixel
};

void GxoDebugStartUp();
void GxoSetDisplayArea(int32_t screenW, int32_t screenH, int32_t areaW, int32_t areaH, int32_t areaX, int32_t areaY);
const GXODISPLAYGEOMETRY* GxoGetDisplayGeometry();
void GxoSetDebugDisp(uint8_t flag);
uint8_t GxoGetDebugDisp();
void GxoDebugInit();
void GxoDebugExit();
void GxoClearDebugText();
void GxoClearDebugText1();
void GxoClearDebugText2();
// Appends a line to column one or two (the overlay's own writers).
void GxoDebugTextLine(int32_t column, const char* text);
void GxoDebugFrameStart();
void GxoDrawDebugText();

void GxoFrameTimeStart();
void GxoResetLoadMax();
void GxoMeasureCpuLoad();
void GxoMeasureGpuLoad();
void GxoDrawLoadMeter();
// The graphics engine's finish callback: notes the display line at which the engine finished.
void GxoGeFinishCallback(int argument);

struct GXOLOADFIGURES {
  int32_t frameVcount;   // vertical count at the frame start
  int32_t finishHcount;  // line at which the graphics engine last finished
  int32_t cpuTime, cpuMax, gpuTime, gpuMax;
  int32_t heapFree, workFree, sectionFree, vramFree;
  int32_t blink;
};
const GXOLOADFIGURES* GxoGetLoadFigures();

void GxoSetDebugWord(int32_t value);
int32_t GxoCopyString(const char* source, char* destination);
