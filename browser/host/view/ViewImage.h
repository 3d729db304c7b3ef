// View images: image objects and their ownership, the one off-screen image of view size that is lent
// out again and again, conversion of decoded RGB pixels to 15-bit colour (plain or with an 8 x 8
// ordered dither), decoding of GIF, PNG and JPEG data into images, and animated GIFs whose frames are
// composed onto a canvas by each frame's disposal method.
//
// The cache is used from the host's thread only (one borrower at a time, no lock). Decoding runs on
// the task that loads the page's images; it reads the conversion switch and the dither matrix only.
// Every picture is checked against the size limits below before any of its pixels is allocated.
#pragma once

#include <cstdint>

#include "browser/host/view/Draw.h"

// What img_probe tells of a picture, and the types img_decode takes.
enum img_Type : int {
  IMG_TYPE_NONE = 0,
  IMG_TYPE_GIF = 1,           // a GIF with one image
  IMG_TYPE_GIF_ANIMATED = 2,  // a GIF with several images (img_decode shows the first)
  IMG_TYPE_PNG = 3,
  IMG_TYPE_JPEG = 4,
};

// Size limits: a picture whose side or area is larger, or an animation whose composed frames would
// hold more pixels, is refused before anything of its size is allocated.
constexpr int IMG_MAX_SIDE = 8192;
constexpr int64_t IMG_MAX_PIXELS = int64_t(1) << 22;  // 2048 x 2048
constexpr int64_t ANM_MAX_PIXELS = int64_t(1) << 23;  // all frames of one animation together

// The GIF probe's sizes when the header cannot be read.
constexpr int IMG_PROBE_DEFAULT_SIDE = 32;

// The conversion switch: plain conversion, or ordered dithering.
enum img_Conversion : int {
  IMG_DITHER = 0,
  IMG_PLAIN = 1,
};

constexpr int IMG_DITHER_SIZE = 8;

// A frame of an animation: the composed picture of the whole logical screen at that frame.
struct anm_Frame {
  anm_Frame* next;
  int16_t x, y;  // always 0, 0: every frame image covers the screen
  int16_t width, height;
  int delay;  // hundredths of a second, as the GIF gives it
  img_Obj* image;
};

struct anm_Obj {
  uint8_t kind;  // VIEW_REC_ANIMATION
  anm_Frame* frames;
  anm_Frame* current;  // NULL before the first step
  int loopCount;       // repetitions after the first play; ANM_LOOP_FOREVER
  int frameCount;
  int loopsDone;
};
constexpr int ANM_LOOP_FOREVER = -1;
constexpr int ANM_DELAY_HOLD = -1;  // anm_getFrameInfo: the last frame is shown for good

// anm_nextFrame's rewind flag.
enum anm_Step : int {
  ANM_STEP = 0,
  ANM_REWIND = 1,
};

// Images.
img_Obj* img_new();
int img_free(img_Obj* image);  // 1, or 0 when not an image
img_Obj* img_create(int w, int h);
void img_release(img_Obj* image);
int img_getSize(const img_Obj* image, int* w, int* h);
img_Obj* img_createFilled(uint32_t rgb, int w, int h, int fw, int fh);
img_Obj* img_createChecker(uint32_t rgbA, uint32_t rgbB);

// Conversion.
void img_setNoDither(int value);
int img_getNoDither();
// Builds the ordered-dither matrix of size x size (a power of two up to 8) into out, row by row, by
// recursive doubling from the 2 x 2 matrix: 1, or 0 for any other size.
int img_buildDither(int8_t* out, int size);
void img_initDither();
const int8_t* img_ditherMatrix();  // the 8 x 8 matrix (built on first use)
uint16_t img_ditherPixel(int x, int y, int r, int g, int b);

// Decoding.
int img_probe(const uint8_t* data, int size, int* w, int* h, int* frames);
img_Obj* img_decode(const uint8_t* data, int size, int type);

// Animations.
anm_Obj* anm_decode(const uint8_t* data, int size);
void anm_free(anm_Obj* animation);
img_Obj* anm_nextFrame(anm_Obj* animation, int rewind);
void anm_getFrameInfo(const anm_Obj* animation, int* x, int* y, int* w, int* h, int* delay);

// The cached off-screen image of view size and its graphics context, made by wgt_systemInit and
// released by wgt_systemTerm.
int img_cacheInit(int width, int height);  // 0, or -1 when memory runs out
void img_cacheTerm();
// For gc_create and gc_release: the cached context when the image is the cached image and the context
// is free (NULL otherwise); and whether a context was the lent cached one (it is free again then).
gc_Obj* img_lendCachedGc(img_Obj* image);
bool img_returnCachedGc(gc_Obj* gc);
