// View images, dithering and animations (see ViewImage.h).
#include "browser/host/view/ViewImage.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "browser/host/image/gifDecoder.h"
#include "browser/host/image/imgdec.h"
#include "browser/host/image/jpgDecoder.h"
#include "browser/host/image/pngDecoder.h"
#include "browser/host/os/EMem.h"

namespace {

// decodeJpeg takes this value, not IMGDEC_OK, as the sign that the header was read; any other
// result drops the picture.
constexpr int kJpegAtScan = 0xDA;  // jpg_getInfo: the header scan reached the first scan
// Converted pixels carry this bit, so black becomes 0x8000 and stays distinct from 0, which marks
// a transparent pixel in keyed images.
constexpr uint16_t kOpaque = 0x8000;

// Only the value IMG_DITHER turns dithering on; anything else stored here converts plainly.
// Relaxed order is enough because no other data is published through it.
std::atomic<int> gConversion{IMG_PLAIN};

int8_t gDither[IMG_DITHER_SIZE * IMG_DITHER_SIZE];
std::once_flag gDitherOnce;

// The cached off-screen image and its context; lent to one borrower at a time.
struct ImageCache {
  // The size the pixels were allocated for. It stays fixed while img_create rewrites the image's
  // own width and height for each borrower, so the room available must be judged by these two.
  int width = 0, height = 0;
  img_Obj* image = nullptr;
  gc_Obj* gc = nullptr;
  bool imageLent = false;
  bool gcLent = false;
} gCache;

bool isImage(const img_Obj* i) { return i && i->kind == VIEW_REC_IMAGE; }
bool isAnimation(const anm_Obj* a) { return a && a->kind == VIEW_REC_ANIMATION; }

// The 64-bit parameters keep the product from overflowing, and the side limits are tested before
// it is formed.
bool sizeAllowed(int64_t w, int64_t h) {
  return w > 0 && h > 0 && w <= IMG_MAX_SIDE && h <= IMG_MAX_SIDE && w * h <= IMG_MAX_PIXELS;
}

// A new image with its own w x h pixels (contents undefined), after the size limits.
img_Obj* newImage(int w, int h, int pixelKind) {
  if (!sizeAllowed(w, h)) return nullptr;
  img_Obj* image = img_new();
  if (!image) return nullptr;
  image->pixels = static_cast<uint16_t*>(E_hostMalloc(size_t(w) * size_t(h) * sizeof(uint16_t)));
  if (!image->pixels) {
    // img_free copes with a record whose pixels are still null, so the half-built image can go
    // through the normal path.
    img_free(image);
    return nullptr;
  }
  image->width = w;
  image->height = h;
  image->pixelKind = pixelKind;
  return image;
}

void freePixelsAndRecord(img_Obj* image) {
  // Only these two kinds own their pixel memory; with any other kind just the record is freed and
  // the pixels are left alone.
  if (image->pixelKind == IMG_PIXELS_OPAQUE || image->pixelKind == IMG_PIXELS_KEYED) {
    if (image->pixels) E_hostFree(image->pixels);
  }
  image->pixels = nullptr;
  image->kind = VIEW_REC_NONE;
  E_hostFree(image);
}

// Red lands in bits 0-4, green in 5-9, blue in 10-14, each losing its low three bits: (255, 128,
// 8) gives 31 + (16 << 5) + (1 << 10) = 0x061F. Inputs must lie in 0 to 255, or they spill into
// the neighbouring fields.
uint16_t pack15(int r, int g, int b) { return uint16_t((r >> 3) | ((g >> 3) << 5) | ((b >> 3) << 10)); }

// The conversion of one picture: the switch and the matrix are read once.
class Converter {
 public:
  // Reading the switch here means that img_setNoDither, called during a decode, cannot leave one
  // picture half dithered and half plain.
  Converter() : plain_(gConversion.load(std::memory_order_relaxed) != IMG_DITHER), matrix_(img_ditherMatrix()) {}
  uint16_t operator()(int x, int y, const uint8_t* rgb) const {
    if (plain_) return pack15(rgb[0], rgb[1], rgb[2]) | kOpaque;
    // Matrix values run from 0 to 63, so the offset runs from -32 to 31 and the pattern repeats
    // every 8 pixels. Grey 100 at (0, 0), where the matrix holds 0, becomes 68 and packs to level
    // 8; at (1, 0), where it holds 32, it stays 100 and packs to level 12.
    const int d = matrix_[(y & 7) * IMG_DITHER_SIZE + (x & 7)] - 32;
    // Without the clamp a dark or bright channel would leave the byte range and corrupt the other
    // channels in pack15.
    auto adjust = [d](int c) { return std::clamp(c + d, 0, 255); };
    return pack15(adjust(rgb[0]), adjust(rgb[1]), adjust(rgb[2])) | kOpaque;
  }

 private:
  bool plain_;
  const int8_t* matrix_;
};

// ---- GIF frames

bool isKey(const gif_Frame* f, const uint8_t* rgb) {
  // The key is compared by colour, so every pixel of that colour counts as transparent, wherever
  // it lies in the frame.
  return f->transparent && rgb[0] == f->keyR && rgb[1] == f->keyG && rgb[2] == f->keyB;
}

// Calls fn(canvas index, frame pixel, column and row in the frame) for every pixel of the frame that
// lies on the canvas and is not the frame's key colour; the frame is placed at its offsets and clipped.
template <typename Fn>
void forEachPainted(const gif_Frame* f, int canvasW, int canvasH, Fn fn) {
  if (!f->pixels) return;
  // Clipping is on the right and bottom only. A 40-wide frame at x = 80 on a 100-wide canvas
  // paints 20 columns; a frame that starts beyond the edge gives a width of zero or less and the
  // loops do not run.
  const int w = std::min<int>(f->width, canvasW - f->x);
  const int h = std::min<int>(f->height, canvasH - f->y);
  for (int fy = 0; fy < h; ++fy) {
    // The source step uses the frame's full width, not the clipped one, since the cut-off pixels
    // are still present in each row.
    const uint8_t* src = f->pixels + size_t(fy) * f->width * 3;
    const size_t row = size_t(f->y + fy) * size_t(canvasW) + f->x;
    for (int fx = 0; fx < w; ++fx, src += 3) {
      if (!isKey(f, src)) fn(row + size_t(fx), src, fx, fy);
    }
  }
}

// The dither position of a pixel is its place in the frame's own rectangle moved by (dx, dy).
void paintFrame(uint16_t* canvas, int canvasW, int canvasH, const gif_Frame* f, int dx, int dy) {
  const Converter convert;
  forEachPainted(f, canvasW, canvasH,
                 [&](size_t at, const uint8_t* rgb, int fx, int fy) { canvas[at] = convert(fx + dx, fy + dy, rgb); });
}

bool coversCanvas(const gif_Frame* f, int canvasW, int canvasH) {
  return f->x == 0 && f->y == 0 && f->width >= canvasW && f->height >= canvasH;
}

// A GIF decoder that has read the header and decoded every frame, within the limits; NULL otherwise.
gif_Decoder* decodeGif(const uint8_t* data, int size, gif_Info* info, bool animation) {
  // On success the caller owns the decoder and must destroy it, but only after its last use of
  // info->frame; both callers keep that order.
  gif_Decoder* d = nullptr;
  if (gif_create(&d) != IMGDEC_OK) return nullptr;
  gif_setData(d, data, size);
  // The screen size is checked on the header alone, before gif_decode does the costly work.
  bool ok = gif_getInfo(d, info) == IMGDEC_OK && sizeAllowed(info->width, info->height);
  // Every composed frame is a picture of the screen's size.
  const int64_t area = int64_t(info->width) * info->height;
  // An animation stores one full-screen image per frame, so the total is what counts: 30 frames of
  // 500 x 400 are 6,000,000 pixels. A reported count below 1 is taken as one frame.
  if (ok && animation) ok = int64_t(std::max(info->frameCount, 1)) * area <= ANM_MAX_PIXELS;
  // Set for still pictures too, because gif_decode goes through all the frames even when only the
  // first will be used.
  d->pixelBudget = ANM_MAX_PIXELS;
  if (ok) ok = gif_decode(d, info) == IMGDEC_OK && info->frame;
  if (!ok) {
    gif_destroy(d);
    return nullptr;
  }
  return d;
}

img_Obj* decodeStillGif(const uint8_t* data, int size) {
  gif_Info info{};
  gif_Decoder* d = decodeGif(data, size, &info, false);
  if (!d) return nullptr;
  const gif_Frame* first = info.frame;
  // A first frame that leaves part of the screen bare needs transparent pixels even when it has no
  // key colour of its own.
  const bool keyed = first->transparent || !coversCanvas(first, info.width, info.height);
  img_Obj* image = newImage(info.width, info.height, keyed ? IMG_PIXELS_KEYED : IMG_PIXELS_OPAQUE);
  if (image) {
    // A first frame smaller than the screen is placed at its offsets; the rest stays transparent.
    if (keyed) std::memset(image->pixels, 0, size_t(info.width) * info.height * sizeof(uint16_t));
    paintFrame(image->pixels, info.width, info.height, first, first->x, first->y);  // image positions
  }
  gif_destroy(d);
  return image;
}

// ---- PNG and JPEG

img_Obj* decodePng(const uint8_t* data, int size) {
  png_Decoder* d = nullptr;
  if (png_create(&d) != 1) return nullptr;
  img_Obj* image = nullptr;
  png_Info header{}, info{};
  // The limits are applied to the header before decoding, and the decoded size must then equal the
  // one that was checked. The alpha plane is required even for pictures without transparency.
  if (png_setData(d, data, size) == 1 && png_getInfo(d, &header) == 1 && sizeAllowed(header.width, header.height) &&
      png_decode(d, &info) == 1 && info.width == header.width && info.height == header.height && info.rgb &&
      info.alpha) {
    const bool keyed = info.transparent != 0;
    image = newImage(int(info.width), int(info.height), keyed ? IMG_PIXELS_KEYED : IMG_PIXELS_OPAQUE);
    if (image) {
      const Converter convert;
      const int w = image->width;
      for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < w; ++x) {
          const size_t at = size_t(y) * w + x;
          // Transparency is all or nothing: only alpha 0 becomes the transparent 0, while alpha 1
          // to 255 is stored as a solid pixel without blending.
          image->pixels[at] = keyed && info.alpha[at] == 0 ? 0 : convert(x, y, info.rgb + at * 3);
        }
      }
    }
  }
  png_destroy(d);
  return image;
}

img_Obj* decodeJpeg(const uint8_t* data, int size) {
  jpg_Decoder* d = nullptr;
  if (jpg_create(&d) != IMGDEC_OK) return nullptr;
  img_Obj* image = nullptr;
  jpg_Info info{};
  jpg_setData(d, data, size);
  if (jpg_getInfo(d, &info) == kJpegAtScan && sizeAllowed(info.width, info.height) &&
      jpg_decode(d, &info) == IMGDEC_OK && info.rgb) {
    // There is no alpha plane here, so the image is always of the opaque kind.
    image = newImage(int(info.width), int(info.height), IMG_PIXELS_OPAQUE);
    if (image) {
      const Converter convert;
      const int w = image->width;
      for (int y = 0; y < image->height; ++y) {
        const uint8_t* row = info.rgb + size_t(y) * w * 3;
        for (int x = 0; x < w; ++x) image->pixels[size_t(y) * w + x] = convert(x, y, row + x * 3);
      }
    }
  }
  jpg_destroy(d);
  return image;
}

// ---- Animations

void freeFrames(anm_Frame* f) {
  while (f) {
    anm_Frame* next = f->next;
    // The image is null when composeFrame ran out of memory after it had linked the frame.
    if (f->image) img_free(f->image);
    E_hostFree(f);
    f = next;
  }
}

// Composes the frame over a copy of the canvas, then applies its disposal to the canvas; false when
// memory runs out.
bool composeFrame(anm_Frame** tail, uint16_t* canvas, int w, int h, const gif_Frame* f) {
  // The frame joins the list before its image is allocated, so on failure the caller's anm_free
  // finds and releases it. If the record itself cannot be allocated, *tail stays null.
  auto* frame = static_cast<anm_Frame*>(E_hostMalloc(sizeof(anm_Frame)));
  if (!frame) return false;
  *frame = anm_Frame{nullptr, 0, 0, int16_t(w), int16_t(h), f->delay, nullptr};
  *tail = frame;
  frame->image = newImage(w, h, IMG_PIXELS_KEYED);
  if (!frame->image) return false;
  // The canvas holds what the next frame will be drawn over, while each stored image is a complete
  // picture that can be shown without its predecessors.
  const size_t bytes = size_t(w) * h * sizeof(uint16_t);
  uint16_t* pixels = frame->image->pixels;
  std::memcpy(pixels, canvas, bytes);
  paintFrame(pixels, w, h, f, 0, 0);  // positions inside the frame
  switch (f->disposal) {
    case GIF_DISPOSE_NONE:
    case GIF_DISPOSE_KEEP: std::memcpy(canvas, pixels, bytes); break;
    case GIF_DISPOSE_BACKGROUND:
      // Only the pixels the frame painted go back to transparent.
      std::memcpy(canvas, pixels, bytes);
      // Walking the same painted set again leaves alone whatever showed through the frame's
      // key-coloured pixels.
      forEachPainted(f, w, h, [&](size_t at, const uint8_t*, int, int) { canvas[at] = 0; });
      break;
    default: break;  // the canvas stays as it was before this frame
  }
  return true;
}

}  // namespace

// ---- Images

img_Obj* img_new() {
  // The record starts without pixels but with an owning kind, so pixels attached later must come
  // from E_hostMalloc unless the kind is changed as well.
  auto* image = static_cast<img_Obj*>(E_hostMalloc(sizeof(img_Obj)));
  if (!image) return nullptr;
  *image = img_Obj{VIEW_REC_IMAGE, IMG_PIXELS_OPAQUE, 0, 0, nullptr};
  return image;
}

// Returns 1 when the image was freed or handed back, and 0 for null or a record that is not an
// image.
int img_free(img_Obj* image) {
  if (!isImage(image)) return 0;
  if (image == gCache.image) {
    // The cached image belongs to the view: freeing it gives it back.
    gCache.imageLent = false;
    return 1;
  }
  freePixelsAndRecord(image);
  return 1;
}

img_Obj* img_create(int w, int h) {
  if (w <= 0 || h <= 0) return nullptr;
  // The test is on area, not on sides, as the pixels are one flat block: a 640 x 480 cache
  // (307,200) can serve 300 x 1000 (300,000). A larger request, or one made while the image is
  // lent, gets its own allocation. Neither path clears the pixels.
  if (gCache.image && !gCache.imageLent && int64_t(gCache.width) * gCache.height >= int64_t(w) * h) {
    gCache.image->width = w;
    gCache.image->height = h;
    gCache.imageLent = true;
    return gCache.image;
  }
  return newImage(w, h, IMG_PIXELS_OPAQUE);
}

void img_release(img_Obj* image) {
  if (image && image == gCache.image) {
    gCache.imageLent = false;
    return;
  }
  img_free(image);
}

// The outputs are written even on failure, as 0, and either pointer may be null.
int img_getSize(const img_Obj* image, int* w, int* h) {
  const bool ok = isImage(image);
  if (w) *w = ok ? image->width : 0;
  if (h) *h = ok ? image->height : 0;
  return ok ? 0 : -1;
}

img_Obj* img_createFilled(uint32_t rgb, int w, int h, int fw, int fh) {
  if (w <= 0 || h <= 0 || fw <= 0 || fh <= 0) return nullptr;
  img_Obj* image = newImage(w, h, IMG_PIXELS_KEYED);
  if (!image) return nullptr;
  const uint16_t colour = drw_rgb15(int(rgb >> 16), int(rgb >> 8), int(rgb)) | kOpaque;
  // A fill larger than the image is cut to it: in a 4 x 3 image, a fill of 2 x 9 covers 2 columns
  // and all 3 rows.
  const int cw = std::min(fw, w), ch = std::min(fh, h);
  for (int y = 0; y < h; ++y) {
    uint16_t* row = image->pixels + size_t(y) * w;
    // newImage leaves the pixels undefined, so each row is made transparent before its filled part
    // is written.
    std::fill(row, row + w, uint16_t(0));
    if (y < ch) std::fill(row, row + cw, colour);
  }
  return image;
}

img_Obj* img_createChecker(uint32_t rgbA, uint32_t rgbB) {
  img_Obj* image = newImage(2, 2, IMG_PIXELS_OPAQUE);
  if (!image) return nullptr;
  const uint16_t a = drw_rgb15(int(rgbA >> 16), int(rgbA >> 8), int(rgbA));
  const uint16_t b = drw_rgb15(int(rgbB >> 16), int(rgbB >> 8), int(rgbB));
  // The colours sit on the diagonals, a b over b a, so that repeating the 2 x 2 tile gives an
  // unbroken checkerboard.
  image->pixels[0] = a;
  image->pixels[1] = b;
  image->pixels[2] = b;
  image->pixels[3] = a;
  return image;
}

// ---- Conversion

void img_setNoDither(int value) { gConversion.store(value, std::memory_order_relaxed); }
int img_getNoDither() { return gConversion.load(std::memory_order_relaxed); }

int img_buildDither(int8_t* out, int size) {
  // The last test admits powers of two only: 6 & 5 is 4, so 6 is refused. On refusal the output is
  // left untouched.
  if (!out || size < 2 || size > IMG_DITHER_SIZE || (size & (size - 1)) != 0) return 0;
  int m[IMG_DITHER_SIZE][IMG_DITHER_SIZE] = {{0, 2}, {3, 1}};
  // Doubling from 2 to 4 turns the top row 0 2 into 0 8 2 10. It works in place because the three
  // other quadrants lie outside the n x n part still being read. The result holds each value from
  // 0 to size * size - 1 once.
  for (int n = 2; n < size; n *= 2) {
    // Each quadrant of the doubled matrix is 4 times the smaller one plus 0, 2, 3 or 1.
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        const int v = 4 * m[i][j];
        m[i][j + n] = v + 2;
        m[i + n][j] = v + 3;
        m[i + n][j + n] = v + 1;
        m[i][j] = v;
      }
    }
  }
  for (int i = 0; i < size; ++i) {
    for (int j = 0; j < size; ++j) out[i * size + j] = int8_t(m[i][j]);
  }
  return 1;
}

void img_initDither() {
  // Decodes on several threads may ask for the matrix at the same moment; call_once makes the
  // later ones wait until it is complete.
  std::call_once(gDitherOnce, [] { img_buildDither(gDither, IMG_DITHER_SIZE); });
}

const int8_t* img_ditherMatrix() {
  img_initDither();
  return gDither;
}

uint16_t img_ditherPixel(int x, int y, int r, int g, int b) {
  // Clamping comes before the narrowing, as 256 would otherwise wrap to 0. When dithering is off,
  // Converter ignores the position.
  const uint8_t rgb[3] = {uint8_t(std::clamp(r, 0, 255)), uint8_t(std::clamp(g, 0, 255)),
                          uint8_t(std::clamp(b, 0, 255))};
  return Converter()(x, y, rgb);
}

// ---- Decoding

int img_probe(const uint8_t* data, int size, int* w, int* h, int* frames) {
  // Only a GIF is opened and has its outputs written; for the other types w, h and frames keep
  // whatever the caller put there.
  switch (imgdec_getType(data, size)) {
    case IMGDEC_GIF: {
      // These defaults are what the caller receives when the GIF header cannot be read, together
      // with IMG_TYPE_NONE.
      int width = IMG_PROBE_DEFAULT_SIDE, height = IMG_PROBE_DEFAULT_SIDE, count = 0;
      int result = IMG_TYPE_NONE;
      gif_Decoder* d = nullptr;
      if (gif_create(&d) == IMGDEC_OK) {
        gif_Info info{};
        gif_setData(d, data, size);
        if (gif_getInfo(d, &info) == IMGDEC_OK) {
          width = info.width;
          height = info.height;
          count = info.frameCount;
          result = count > 1 ? IMG_TYPE_GIF_ANIMATED : IMG_TYPE_GIF;
        }
        gif_destroy(d);
      }
      if (w) *w = width;
      if (h) *h = height;
      if (frames) *frames = count;
      return result;
    }
    case IMGDEC_PNG: return IMG_TYPE_PNG;
    case IMGDEC_JPEG: return IMG_TYPE_JPEG;
    default: return IMG_TYPE_NONE;
  }
}

img_Obj* img_decode(const uint8_t* data, int size, int type) {
  if (!data || size <= 0) return nullptr;
  // The caller's type is followed without probing the data. IMG_TYPE_GIF_ANIMATED has no case here
  // and yields null; anm_decode builds animations, whereas IMG_TYPE_GIF gives just the first
  // frame.
  switch (type) {
    case IMG_TYPE_GIF: return decodeStillGif(data, size);
    case IMG_TYPE_PNG: return decodePng(data, size);
    case IMG_TYPE_JPEG: return decodeJpeg(data, size);
    default: return nullptr;
  }
}

// ---- Animations

anm_Obj* anm_decode(const uint8_t* data, int size) {
  if (!data || size <= 1) return nullptr;
  gif_Info info{};
  gif_Decoder* d = decodeGif(data, size, &info, true);
  if (!d) return nullptr;
  const int w = info.width, h = info.height;
  auto* a = static_cast<anm_Obj*>(E_hostMalloc(sizeof(anm_Obj)));
  auto* canvas = static_cast<uint16_t*>(E_hostMalloc(size_t(w) * h * sizeof(uint16_t)));
  bool ok = a && canvas;
  // The record is filled in at once, so that anm_free can take it even if the canvas allocation
  // failed or no frame was composed.
  if (a) *a = anm_Obj{VIEW_REC_ANIMATION, nullptr, nullptr, info.loopCount, 0, 0};
  if (canvas) std::memset(canvas, 0, size_t(w) * h * sizeof(uint16_t));
  anm_Frame** tail = a ? &a->frames : nullptr;
  for (const gif_Frame* f = info.frame; ok && f; f = f->next) {
    ok = composeFrame(tail, canvas, w, h, f);
    // The guard covers a frame record that could not be allocated; tail then still points at the
    // null end of the list.
    if (*tail) tail = &(*tail)->next;
  }
  if (canvas) E_hostFree(canvas);
  gif_destroy(d);
  if (!ok) {
    // Releases the frames composed so far; a null record is ignored by the kind check.
    anm_free(a);
    return nullptr;
  }
  a->frameCount = info.frameCount;
  return a;
}

void anm_free(anm_Obj* a) {
  if (!isAnimation(a)) return;
  freeFrames(a->frames);
  a->kind = VIEW_REC_NONE;
  E_hostFree(a);
}

// Steps to the next frame and returns its image, which stays the property of the animation. A null
// `current` means that nothing has been shown yet, so a rewind returns null and the call after it
// gives the first frame.
img_Obj* anm_nextFrame(anm_Obj* a, int rewind) {
  if (!isAnimation(a) || !a->frames) return nullptr;
  if (rewind == ANM_REWIND) {
    a->current = nullptr;
    a->loopsDone = 0;
    return nullptr;
  }
  if (!a->current) {
    a->current = a->frames;
  } else if (a->current->next) {
    a->current = a->current->next;
  } else if (a->loopCount != ANM_LOOP_FOREVER && a->loopsDone >= a->loopCount) {
    // The loops are used up: the last frame stays.
  } else {
    // loopCount counts the repeats after the first pass: with 3 frames and a loopCount of 2, the
    // frames run three times, 9 steps in all, and further calls keep returning the last one.
    if (a->loopCount != ANM_LOOP_FOREVER) a->loopsDone++;
    a->current = a->frames;
  }
  return a->current->image;
}

void anm_getFrameInfo(const anm_Obj* a, int* x, int* y, int* w, int* h, int* delay) {
  // Before the first step, this describes the frame that anm_nextFrame will return first.
  const anm_Frame* f = isAnimation(a) ? (a->current ? a->current : a->frames) : nullptr;
  if (x) *x = f ? f->x : 0;
  if (y) *y = f ? f->y : 0;
  if (w) *w = f ? f->width : 0;
  if (h) *h = f ? f->height : 0;
  if (!delay) return;
  *delay = f ? f->delay : 0;
  // This mirrors the condition under which anm_nextFrame stays on the last frame; the two must
  // change together, or callers would be given a delay for a step that never comes.
  if (f && a->current && !f->next && a->loopCount != ANM_LOOP_FOREVER && a->loopsDone >= a->loopCount) {
    *delay = ANM_DELAY_HOLD;
  }
}

// ---- The cached off-screen image

int img_cacheInit(int width, int height) {
  img_cacheTerm();
  if (width <= 0 || height <= 0) return 0;  // no view yet: every image gets pixels of its own
  img_Obj* image = newImage(width, height, IMG_PIXELS_OPAQUE);
  gc_Obj* gc = image ? gc_create(nullptr, image) : nullptr;
  // gCache is still empty at this point, so img_free really frees the image instead of treating it
  // as a returned loan.
  if (!gc) {
    if (image) img_free(image);
    return -1;
  }
  gCache = ImageCache{width, height, image, gc, false, false};
  return 0;
}

void img_cacheTerm() {
  img_Obj* image = gCache.image;
  gc_Obj* gc = gCache.gc;
  // The cache is emptied before anything is released. Were gCache.image still set, img_free would
  // only mark the loan as ended and the pixels would leak.
  gCache = ImageCache{};
  if (gc) gc_release(gc);
  if (image) img_free(image);
}

gc_Obj* img_lendCachedGc(img_Obj* image) {
  // One context serves one borrower; null tells the caller that the image is not the cached one or
  // that the context is already out.
  if (!image || image != gCache.image || !gCache.gc || gCache.gcLent) return nullptr;
  gc_Obj* gc = gCache.gc;
  gc->image = image;
  gc->font = fnt_getDefault();
  gc->areaX = gc->areaY = gc->clipX = gc->clipY = 0;
  // The area follows the size img_create gave the image for this loan, not the full cache size.
  // Font, clip and pen are reset too, so nothing carries over from the previous borrower.
  gc->areaW = gc->clipW = int16_t(image->width);
  gc->areaH = gc->clipH = int16_t(image->height);
  gc->pen = 0;
  // This loan is separate from the image's: img_release does not end it, only img_returnCachedGc
  // does.
  gCache.gcLent = true;
  return gc;
}

bool img_returnCachedGc(gc_Obj* gc) {
  // False means that the context is not the cached one and nothing was changed.
  if (!gc || gc != gCache.gc) return false;
  gCache.gcLent = false;
  return true;
}
