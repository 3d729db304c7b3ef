// The console's display: which frame buffer is shown. Every time the shown buffer is set (the swap at
// the end of a frame) the picture is presented: a headless run writes it as a PNG screenshot when the
// frame is one of those chosen, and window mode shows it (platform/PlatformWindow.h). A screenshot is
// the picture as the player sees it, with a shown system dialog's panel over it; after a screenshot
// that cannot be written (one line on standard error) no more are tried.
//
// Frames are numbered as the pad numbers them (PlatformPadFramesRead): the picture presented by the
// swap of frame N is screenshot N. The display shows 480 x 272 pixels of the buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kDisplayWidth = 480, kDisplayHeight = 272;

// Pixel formats of the display and the graphics engine's colour buffer.
enum : int {
  kPspDisplayPixelFormat565 = 0,
  kPspDisplayPixelFormat5551 = 1,
  kPspDisplayPixelFormat4444 = 2,
  kPspDisplayPixelFormat8888 = 3
};

int sceDisplaySetMode(int mode, int width, int height);
int sceDisplayGetMode(int* mode, int* width, int* height);
// Shows the buffer at topaddr (console memory; none switches the picture off), bufferwidth pixels per
// row. Returns 0, or a negative error for a buffer outside video and main memory or a bad format.
int sceDisplaySetFrameBuf(const void* topaddr, int bufferwidth, int pixelformat, int sync);
int sceDisplayGetFrameBuf(void** topaddr, int* bufferwidth, int* pixelformat, int sync);

// Which presented frames become PNG files: those listed and every `every`-th (0: none), written to
// dir/prefix-NNNNNN.png.
struct PlatformScreenshotPlan {
  std::vector<long> frames;
  long every = 0;
  std::string dir = ".";
  std::string prefix = "frame";
};
// Parses a screenshot choice: "N[,N...]" (frame numbers from 1) or "every:N". False with a message.
bool PlatformParseScreenshotFrames(const std::string& text, PlatformScreenshotPlan* plan, std::string* error);
void PlatformDisplaySetScreenshots(const PlatformScreenshotPlan& plan);
// Screenshots written so far (their paths), and the last write error ("" when none).
std::vector<std::string> PlatformDisplayScreenshotsWritten();
std::string PlatformDisplayScreenshotError();

// The shown picture as 480 x 272 RGBA8888 pixels (alpha 255); false while no buffer is shown.
bool PlatformDisplayCopyShown(uint32_t* out);
// Called with every presented picture (480 x 272 RGBA8888) and its frame number, on the thread that
// swapped; none to remove. The window takes its pictures here.
void PlatformDisplaySetPresentHook(void (*hook)(const uint32_t* pixels, int frame));
// Forgets the shown buffer, the screenshot plan and the hook (tests).
void PlatformDisplayReset();
