// Decoding with the browser's decoders into plain frames, and the PAM writer.
#include "tools/picdecode/PicDecode.h"

#include <climits>
#include <cstring>

#include "browser/host/image/gifDecoder.h"
#include "browser/host/image/imgdec.h"
#include "browser/host/image/jpgDecoder.h"
#include "browser/host/image/pngDecoder.h"
#include "browser/host/os/EMem.h"
#include "platform/ConsoleHeap.h"

namespace picdecode {

namespace {

// The one-line refusal of a file whose data ends before its end mark.
std::string CutOff(const char* kind, const char* mark) {
  return std::string("the ") + kind + " picture is cut off (it ends before its " + mark + ")";
}

// The n RGB pixels at rgb as RGBA into out, each alpha from alphaOf(index, pixel); out is sized
// once (an insert per pixel grew it, copying the frame over and over).
template <typename AlphaOf>
void CopyAsRgba(const uint8_t* rgb, size_t n, AlphaOf alphaOf, std::vector<uint8_t>* out) {
  // Both callers share this loop and differ in alphaOf: PNG looks the alpha up by pixel index, GIF
  // works it out from the colour.
  out->resize(n * 4);
  uint8_t* o = out->data();
  for (size_t i = 0; i < n; i++, rgb += 3, o += 4) {
    o[0] = rgb[0];
    o[1] = rgb[1];
    o[2] = rgb[2];
    o[3] = alphaOf(i, rgb);
  }
}

bool DecodePng(const uint8_t* data, int length, Picture* p, std::string* error) {
  png_Decoder* d = nullptr;
  if (!png_create(&d)) {
    *error = "out of memory";
    return false;
  }
  png_Info info{};
  // Each step runs only if the one before succeeded. info starts zeroed, so the cut flag can be
  // read even when an early step fails.
  bool ok = png_setData(d, data, length) && png_getInfo(d, &info) && png_decode(d, &info) && !info.cut;
  if (ok) {
    p->width = static_cast<int>(info.width);
    p->height = static_cast<int>(info.height);
    Frame f;
    f.width = p->width;
    f.height = p->height;
    f.alpha = info.transparent != 0;
    // Multiplied as size_t, so that large dimensions do not overflow a narrower type.
    const size_t n = static_cast<size_t>(info.width) * info.height;
    if (f.alpha)
      CopyAsRgba(
          info.rgb, n, [&](size_t i, const uint8_t*) { return info.alpha[i]; }, &f.pixels);
    else
      f.pixels.assign(info.rgb, info.rgb + n * 3);
    // The frame holds its own copy of the pixels, so it stays valid after the decoder is destroyed
    // below.
    p->frames.push_back(std::move(f));
  } else {
    *error = info.cut ? CutOff("PNG", "IEND chunk") : "damaged or unsupported PNG picture";
  }
  png_destroy(d);
  return ok;
}

// The decoder shows what a cut file holds, as a page would; the tool refuses the file.
bool DecodeJpeg(const uint8_t* data, int length, Picture* p, std::string* error) {
  jpg_Decoder* d = nullptr;
  if (jpg_create(&d) != 1) {
    *error = "out of memory";
    return false;
  }
  jpg_Info info{};
  jpg_setData(d, data, length);
  int rc = jpg_getInfo(d, &info);
  // Decoding goes ahead only when jpg_getInfo gave 0xDA and the file is not cut. Any other result
  // stays in rc, where it fails the test for 1 and selects the message, -2 being out of memory.
  if (rc == 0xDA && !info.cut) rc = jpg_decode(d, &info);
  bool ok = rc == 1 && info.rgb && !info.cut;
  if (ok) {
    p->width = static_cast<int>(info.width);
    p->height = static_cast<int>(info.height);
    Frame f;
    f.width = p->width;
    f.height = p->height;
    // Three bytes per pixel; alpha keeps its default of false, so ToPam writes the frame as RGB.
    f.pixels.assign(info.rgb, info.rgb + static_cast<size_t>(info.width) * info.height * 3);
    p->frames.push_back(std::move(f));
  } else {
    *error = info.cut   ? CutOff("JPEG", "end-of-image marker")
             : rc == -2 ? "out of memory"
                        : "damaged or unsupported JPEG picture";
  }
  jpg_destroy(d);
  return ok;
}

// Frames are taken as the file stores them, each with its own rectangle and offset. Nothing is
// drawn over an earlier frame, so a caller that wants the animation must apply position and
// disposal itself.
bool DecodeGif(const uint8_t* data, int length, Picture* p, std::string* error) {
  gif_Decoder* d = nullptr;
  if (gif_create(&d) != 1) {
    *error = "out of memory";
    return false;
  }
  gif_Info info{};
  gif_setData(d, data, length);
  int rc = gif_getInfo(d, &info);
  if (rc == 1) rc = gif_decode(d, &info);
  bool ok = rc == 1 && !info.cut;
  if (ok) {
    p->width = info.width;
    p->height = info.height;
    p->loopCount = info.loopCount;
    for (const gif_Frame* g = info.frame; g; g = g->next) {
      // A frame without pixels is passed over, so the numbers ToPam gives count the frames kept.
      if (!g->pixels) continue;
      Frame f;
      f.x = g->x;
      f.y = g->y;
      f.width = g->width;
      f.height = g->height;
      f.delay = g->delay;
      f.disposal = g->disposal;
      f.alpha = g->transparent != 0;
      // The frame's own size, which may be smaller than the picture's.
      const size_t n = static_cast<size_t>(g->width) * g->height;
      if (f.alpha) {
        CopyAsRgba(
            g->pixels, n,
            [g](size_t, const uint8_t* c) -> uint8_t {
              // A pixel is transparent only if all three channels match the key: with key 255, 0,
              // 255 the pixel 255, 0, 255 gets alpha 0 and 255, 0, 254 gets 255. The colour bytes
              // are copied unchanged either way.
              return c[0] == g->keyR && c[1] == g->keyG && c[2] == g->keyB ? 0 : 255;
            },
            &f.pixels);
      } else {
        f.pixels.assign(g->pixels, g->pixels + n * 3);
      }
      p->frames.push_back(std::move(f));
    }
  } else {
    *error = info.cut ? CutOff("GIF", "trailer") : rc == -2 ? "out of memory" : "damaged GIF picture";
  }
  gif_destroy(d);
  return ok;
}

}  // namespace

// The picture is reset first, so nothing of an earlier result remains. kind is set before the
// decoder runs and so stays filled in even when decoding fails.
bool Decode(const std::vector<uint8_t>& file, Picture* picture, std::string* error) {
  *picture = Picture();
  // The decoders take the length as an int; a larger size would not survive the cast below.
  if (file.size() > static_cast<size_t>(INT_MAX)) {
    *error = "file too large";
    return false;
  }
  const int length = static_cast<int>(file.size());
  // The type is judged from the file's bytes, so the name and its extension play no part.
  switch (imgdec_getType(file.data(), length)) {
    case IMGDEC_PNG: picture->kind = "PNG"; return DecodePng(file.data(), length, picture, error);
    case IMGDEC_JPEG: picture->kind = "JPEG"; return DecodeJpeg(file.data(), length, picture, error);
    case IMGDEC_GIF: picture->kind = "GIF"; return DecodeGif(file.data(), length, picture, error);
    default: *error = "not a GIF, JPEG or PNG picture"; return false;
  }
}

std::string ToPam(const Picture& picture) {
  std::string out;
  for (size_t k = 0; k < picture.frames.size(); k++) {
    const Frame& f = picture.frames[k];
    // PAM has no header fields for position, delay, disposal or loop count, so they go into a
    // comment line that PAM readers skip. The pixels follow ENDHDR directly as raw bytes: a 2 x 1
    // RGB frame adds 6 of them, and the next frame's P7 comes right after.
    out += "P7\n# " + picture.kind + " frame " + std::to_string(k + 1) + " of " +
           std::to_string(picture.frames.size()) + " x " + std::to_string(f.x) + " y " + std::to_string(f.y) +
           " delay " + std::to_string(f.delay) + " disposal " + std::to_string(f.disposal) + " loop " +
           std::to_string(picture.loopCount) + "\nWIDTH " + std::to_string(f.width) + "\nHEIGHT " +
           std::to_string(f.height) + "\nDEPTH " + (f.alpha ? "4" : "3") + "\nMAXVAL 255\nTUPLTYPE " +
           (f.alpha ? "RGB_ALPHA" : "RGB") + "\nENDHDR\n";
    out.append(f.pixels.begin(), f.pixels.end());
  }
  return out;
}

PoolBlock::PoolBlock(size_t bytes) {
  // A size beyond INT_MAX is not even requested; block_ stays null and the object reports ok() as
  // false.
  block_ = bytes <= static_cast<size_t>(INT_MAX) ? PlatformHeapAlloc(bytes, 16) : nullptr;
  // The pool is set up only on a block that was obtained, and E_init returns 0 on success.
  ok_ = block_ && E_init(0, block_, bytes) == 0;
}

PoolBlock::~PoolBlock() {
  // The pool is closed before its memory is given back, and only if it was opened.
  if (ok_) E_term(nullptr);
  PlatformHeapFree(block_);
}

}  // namespace picdecode
