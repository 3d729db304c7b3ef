// The graphics utility library's stand-in: the console's small library over the graphics engine that
// opens immediate display lists, sets up the frame and depth buffers, clears, calls other lists,
// finishes and swaps the buffers.
//
// Every function writes the real command words (platform/ge/GeCommands.h) into the list opened by
// sceGuStart. sceGuFinish closes the list (FINISH, END) and runs it at once through the display-list
// executor with the rasteriser as its draw hook, then calls the finish callback; the graphics engine's
// work of a frame is therefore done when the list is closed, and sceGuSync never waits. A list the
// executor refuses is logged and kept as the last run's result (PlatformGuLastRun).
//
// Buffer addresses are offsets into video memory, as on the console. Only AppMain draws.
#pragma once

#include <cstdint>

#include "platform/ge/GeExecutor.h"

// List kinds of sceGuStart (only the immediate kind is used).
enum : int { GU_DIRECT = 0, GU_CALL = 1, GU_SEND = 2 };
// States of sceGuEnable / sceGuDisable.
enum : int {
  GU_ALPHA_TEST = 0,
  GU_DEPTH_TEST = 1,
  GU_SCISSOR_TEST = 2,
  GU_STENCIL_TEST = 3,
  GU_BLEND = 4,
  GU_CULL_FACE = 5,
  GU_DITHER = 6,
  GU_FOG = 7,
  GU_CLIP_PLANES = 8,
  GU_TEXTURE_2D = 9,
  GU_LIGHTING = 10,
};
// Pixel formats of the frame buffer.
enum : int { GU_PSM_5650 = 0, GU_PSM_5551 = 1, GU_PSM_4444 = 2, GU_PSM_8888 = 3 };
// Clear flags.
enum : int { GU_COLOR_BUFFER_BIT = 1, GU_STENCIL_BUFFER_BIT = 2, GU_DEPTH_BUFFER_BIT = 4 };
// Shade models, the callback kind of sceGuSetCallback.
enum : int { GU_FLAT = 0, GU_SMOOTH = 1 };
enum : int { GU_CALLBACK_SIGNAL = 1, GU_CALLBACK_FINISH = 4 };

void sceGuInit();
void sceGuTerm();
// Opens a list in the caller's buffer (console memory or the program image, 4-byte aligned).
void sceGuStart(int kind, void* list);
// Closes and runs the open list; returns its size in bytes.
int sceGuFinish();
void sceGuSendCommandi(int command, int argument);
void sceGuDrawBuffer(int psm, void* fbp, int frameWidth);
void sceGuDispBuffer(int width, int height, void* dispbp, int dispWidth);
void sceGuDepthBuffer(void* zbp, int zbw);
void sceGuEnable(int state);
void sceGuDisable(int state);
void sceGuOffset(unsigned x, unsigned y);
// The rectangle from (x0, y0) to (x1 - 1, y1 - 1).
void sceGuScissor(int x0, int y0, int x1, int y1);
void sceGuBlendFunc(int equation, int source, int destination, unsigned fixedA, unsigned fixedB);
void sceGuDepthFunc(int function);
void sceGuShadeModel(int mode);
void sceGuClearColor(unsigned colour);
void sceGuClearDepth(unsigned depth);
void sceGuClearStencil(unsigned stencil);
// Clears the buffers the flags name over the whole screen (a sprite drawn in clear mode).
void sceGuClear(int flags);
void sceGuCallList(const void* list);
int sceGuDisplay(int on);
// Waits for the engine (it has always finished here); returns 0.
int sceGuSync(int mode, int what);
// Swaps the draw and display buffers and shows the new display buffer; returns the new draw buffer
// (a video-memory offset).
void* sceGuSwapBuffers();
// The finish callback runs after every list, with its argument 0.
void* sceGuSetCallback(int kind, void (*callback)(int));
// Debug text: queued lines drawn into the frame buffer by the flush (here: kept for tests only).
int sceGuDebugPrint(int x, int y, unsigned colour, const char* text);
void sceGuDebugFlush();

// ---- host side ----

// The draw hook of every run (default: the rasteriser); none restores the default.
void PlatformGuSetDrawHook(GeDrawHook hook, void* user);
// What the last run of a list gave.
const GeRunResult& PlatformGuLastRun();
// Lists run and lists the executor refused since start-up.
uint32_t PlatformGuRunCount();
uint32_t PlatformGuErrorCount();
// The video-memory offsets of the current draw and display buffers.
uint32_t PlatformGuDrawBuffer();
uint32_t PlatformGuDisplayBuffer();
// Debug text lines queued since the last flush (at most kPlatformGuDebugLines), and the lines flushed
// since start-up.
constexpr int kPlatformGuDebugLines = 256;
int PlatformGuDebugLineCount();
const char* PlatformGuDebugLine(int i);
uint32_t PlatformGuDebugFlushedCount();
