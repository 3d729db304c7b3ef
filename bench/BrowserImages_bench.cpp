// The browser's picture decoders and inflater against the standard libraries on the same files, from a
// 64 x 64 icon to a 2048 x 2048 picture, photograph-like or screenshot-like: PNG against libpng and
// spng, JPEG against libjpeg-turbo (its defaults, and its integer transform without smoothed upsampling,
// the closest work), GIF against giflib (indices expanded to RGB as ours are), inflate against zlib and
// libdeflate (given the output size, as a PNG's header gives it to ours). Pixels per second.
//
// PNG pictures are RGB, greyscale and greyscale with alpha.
//
// For side-by-side figures on a loaded machine, BM_PngVersus, BM_JpegVersus and BM_InflateVersus run
// ours and the peers in interleaved rounds and report median CPU times and ratios; run them on one
// core, e.g.
//   taskset -c 3 bench/BrowserImages_bench --benchmark_filter=Versus --benchmark_min_time=2
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <jpeglib.h>
#include <libdeflate.h>
#include <png.h>
#include <spng.h>
#include <zlib.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "browser/host/image/gifDecoder.h"
#include "browser/host/image/jpgDecoder.h"
#include "browser/host/image/pngDecoder.h"
#include "browser/host/image/zinInflate.h"
#include "browser/host/os/EMem.h"
#include "common/GifFiles.h"
#include "common/JpegFiles.h"
#include "platform/ConsoleHeap.h"

namespace {

using Bytes = std::vector<uint8_t>;

const int kSizes[][2] = {{64, 64}, {320, 240}, {1024, 768}, {2048, 2048}};
constexpr int kSizeCount = 4;

// The browser's pool over one large block of console memory for the whole run.
bool Pool() {
  static const bool ok = [] {
    constexpr size_t kBytes = 60u << 20;  // nearly all of the console's main memory
    void* block = PlatformHeapAlloc(kBytes, 16);
    if (!block) return false;
    // Its pages are touched once here, as the peers' output buffers are before their timing starts.
    std::memset(block, 0, kBytes);
    return E_init(0, block, kBytes) == 0;
  }();
  return ok;
}

// A photograph-like RGB picture: gradients, edges and noise.
Bytes Photo(int w, int h) {
  Bytes px(static_cast<size_t>(w) * h * 3);
  uint32_t seed = 7;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      seed = seed * 1103515245 + 12345;
      int n = static_cast<int>((seed >> 16) & 7) - 4;
      int edge = ((x / 37 + y / 29) % 4 == 0) ? 50 : 0;
      int v[3] = {static_cast<int>(128 + 100 * std::sin(x * 0.02) * std::cos(y * 0.03)) + edge + n,
                  static_cast<int>(255.0 * y / h) + n, static_cast<int>(255.0 * x / w) - edge + n};
      for (int c = 0; c < 3; c++)
        px[(static_cast<size_t>(y) * w + x) * 3 + c] = static_cast<uint8_t>(v[c] < 0 ? 0 : v[c] > 255 ? 255 : v[c]);
    }
  return px;
}

// A screenshot-like RGB picture: a flat desktop, windows with borders and title bars, lines of
// text-like strokes and a few icons; long runs of one colour and sharp edges.
Bytes Screenshot(int w, int h) {
  Bytes px(static_cast<size_t>(w) * h * 3);
  auto fill = [&](int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b) {
    for (int y = y0 < 0 ? 0 : y0; y < y1 && y < h; y++)
      for (int x = x0 < 0 ? 0 : x0; x < x1 && x < w; x++) {
        uint8_t* p = px.data() + (static_cast<size_t>(y) * w + x) * 3;
        p[0] = r;
        p[1] = g;
        p[2] = b;
      }
  };
  fill(0, 0, w, h, 58, 110, 165);
  uint32_t seed = 99;
  auto next = [&seed](int n) {
    seed = seed * 1103515245 + 12345;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
  };
  const int windows = 1 + w * h / 60000;
  for (int k = 0; k < windows; k++) {
    const int ww = w / 3 + next(w / 2 + 1), wh = h / 3 + next(h / 2 + 1);
    const int x0 = next(w - ww / 2 + 1) - ww / 4, y0 = next(h - wh / 2 + 1) - wh / 4;
    fill(x0 - 1, y0 - 1, x0 + ww + 1, y0 + wh + 1, 40, 40, 40);
    fill(x0, y0, x0 + ww, y0 + wh, 236, 233, 216);
    fill(x0, y0, x0 + ww, y0 + 18, 10, 36, 106);
    fill(x0 + 4, y0 + 24, x0 + ww - 4, y0 + wh - 4, 255, 255, 255);
    // Text: rows of words, each word a run of glyph cells with a few dark strokes.
    for (int ty = y0 + 28; ty + 10 < y0 + wh - 4; ty += 14) {
      for (int tx = x0 + 8; tx + 40 < x0 + ww - 8;) {
        const int letters = 2 + next(8);
        for (int l = 0; l < letters; l++, tx += 6) {
          const int strokes = next(1 << 12);
          for (int s = 0; s < 12; s++)
            if (strokes >> s & 1) fill(tx + s % 3 * 2, ty + s / 3 * 2, tx + s % 3 * 2 + 1, ty + s / 3 * 2 + 3, 0, 0, 0);
        }
        tx += 6;
      }
    }
    for (int i = 0; i < 3; i++) {  // icons
      const int ix = x0 + 8 + i * 40, iy = y0 + wh - 40;
      fill(ix, iy, ix + 32, iy + 32, static_cast<uint8_t>(next(256)), static_cast<uint8_t>(next(256)), 60);
      fill(ix + 8, iy + 8, ix + 24, iy + 24, 250, 210, static_cast<uint8_t>(next(256)));
    }
  }
  return px;
}

// The picture of a benchmark's kind argument: 0 photograph-like, 1 screenshot-like.
Bytes Picture(int kind, int w, int h) { return kind ? Screenshot(w, h) : Photo(w, h); }

Bytes EncodePng(const Bytes& px, int w, int h, png_uint_32 format = PNG_FORMAT_RGB) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(w);
  img.height = static_cast<png_uint_32>(h);
  img.format = format;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&img, nullptr, &size, 0, px.data(), 0, nullptr);
  Bytes out(size);
  png_image_write_to_memory(&img, out.data(), &size, 0, px.data(), 0, nullptr);
  out.resize(size);
  return out;
}

// The PNG of a benchmark's kind argument, from the photograph-like picture: 0 RGB, 1 greyscale (its
// luminance), 2 greyscale with alpha (a soft-edged mask of discs over a gradient).
Bytes PngFile(int kind, int w, int h) {
  const Bytes rgb = Photo(w, h);
  if (kind == 0) return EncodePng(rgb, w, h);
  const size_t n = static_cast<size_t>(w) * h;
  const int channels = kind == 1 ? 1 : 2;
  Bytes px(n * channels);
  for (size_t i = 0; i < n; i++) {
    const uint8_t* c = rgb.data() + i * 3;
    px[i * channels] = static_cast<uint8_t>((c[0] * 77 + c[1] * 150 + c[2] * 29) >> 8);
    if (channels == 2) {
      const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
      const int dx = x % 64 - 32, dy = y % 64 - 32, d = dx * dx + dy * dy;
      const int a = d < 400 ? 255 : d < 900 ? 255 - (d - 400) / 2 : 128 * x / w;
      px[i * 2 + 1] = static_cast<uint8_t>(a);
    }
  }
  return EncodePng(px, w, h, kind == 1 ? PNG_FORMAT_GRAY : PNG_FORMAT_GA);
}
// What the peers decode a kind into: RGB, and RGBA where the file has alpha (ours writes an RGB buffer
// and an alpha plane).
bool PngHasAlpha(int kind) { return kind == 2; }

// Photographs 4:2:0 at quality 85, as the library writes by default; screenshots without chroma
// subsampling at quality 90, as screen captures are kept sharp.
Bytes EncodeJpeg(const Bytes& px, int w, int h, bool progressive, bool screenshot) {
  jpeg_test::EncodeOptions o;
  o.h0 = o.v0 = screenshot ? 1 : 2;
  o.quality = screenshot ? 90 : 85;
  o.progressive = progressive;
  return jpeg_test::Encode(px, w, h, o);
}

// 6 x 6 x 6 colour cube indices.
Bytes EncodeGif(const Bytes& px, int w, int h, bool interlace) {
  gif_test::GifPlan plan{w, h, std::vector<GifColorType>(256), -1, {}};
  for (int i = 0; i < 216; i++)
    plan.global[i] = {static_cast<GifByteType>(i / 36 * 51), static_cast<GifByteType>(i / 6 % 6 * 51),
                      static_cast<GifByteType>(i % 6 * 51)};
  gif_test::FramePlan frame{0, 0, w, h, interlace, {}, false, 0, 0, -1, {}};
  frame.indices.resize(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < frame.indices.size(); i++) {
    const uint8_t* p = px.data() + i * 3;
    frame.indices[i] = static_cast<uint8_t>((p[0] * 6 / 256) * 36 + (p[1] * 6 / 256) * 6 + p[2] * 6 / 256);
  }
  plan.frames.push_back(std::move(frame));
  return gif_test::WriteGif(plan);
}

// ---- PNG -------------------------------------------------------------------------------------------

bool OursPng(const Bytes& file) {
  png_Decoder* d = nullptr;
  png_create(&d);
  png_Info info{};
  png_setData(d, file.data(), static_cast<int>(file.size()));
  const bool ok = png_getInfo(d, &info) && png_decode(d, &info);
  benchmark::DoNotOptimize(info.rgb);
  png_destroy(d);
  return ok;
}

bool LibpngOnce(const Bytes& file, int kind, Bytes* out) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  png_image_begin_read_from_memory(&img, file.data(), file.size());
  img.format = PngHasAlpha(kind) ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  const bool ok = png_image_finish_read(&img, nullptr, out->data(), 0, nullptr);
  benchmark::DoNotOptimize(out->data());
  return ok;
}

bool SpngOnce(const Bytes& file, int kind, Bytes* out) {
  spng_ctx* ctx = spng_ctx_new(0);
  spng_set_png_buffer(ctx, file.data(), file.size());
  const bool ok =
      spng_decode_image(ctx, out->data(), out->size(), PngHasAlpha(kind) ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8, 0) == 0;
  benchmark::DoNotOptimize(out->data());
  spng_ctx_free(ctx);
  return ok;
}

// Arguments: size, and the kind of PngFile.
void BM_PngOurs(benchmark::State& state) {
  const int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
  Bytes file = PngFile(static_cast<int>(state.range(1)), w, h);
  if (!Pool()) state.SkipWithError("no pool");
  for (auto _ : state)
    if (!OursPng(file)) state.SkipWithError("decode failed");
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_PngLibpng(benchmark::State& state) {
  const int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
  const int kind = static_cast<int>(state.range(1));
  Bytes file = PngFile(kind, w, h);
  Bytes out(static_cast<size_t>(w) * h * 4);
  for (auto _ : state)
    if (!LibpngOnce(file, kind, &out)) state.SkipWithError("libpng failed");
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_PngSpng(benchmark::State& state) {
  const int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
  const int kind = static_cast<int>(state.range(1));
  Bytes file = PngFile(kind, w, h);
  Bytes out(static_cast<size_t>(w) * h * (PngHasAlpha(kind) ? 4 : 3));
  for (auto _ : state)
    if (!SpngOnce(file, kind, &out)) state.SkipWithError("spng failed");
  state.SetItemsProcessed(state.iterations() * w * h);
}

// ---- JPEG ------------------------------------------------------------------------------------------

Bytes JpegFile(const benchmark::State& state, int* w, int* h) {
  *w = kSizes[state.range(0)][0];
  *h = kSizes[state.range(0)][1];
  const bool screenshot = state.range(2) != 0;
  return EncodeJpeg(Picture(screenshot, *w, *h), *w, *h, state.range(1) != 0, screenshot);
}

bool OursJpeg(const Bytes& file) {
  jpg_Decoder* d = nullptr;
  jpg_create(&d);
  jpg_Info info{};
  jpg_setData(d, file.data(), static_cast<int>(file.size()));
  const bool ok = jpg_getInfo(d, &info) == 0xDA && jpg_decode(d, &info) == 1;
  benchmark::DoNotOptimize(info.rgb);
  jpg_destroy(d);
  return ok;
}

void LibjpegOnce(const Bytes& file, bool closest, Bytes* out, int w) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_RGB;
  if (closest) {
    d.dct_method = JDCT_ISLOW;
    d.do_fancy_upsampling = FALSE;
  }
  jpeg_start_decompress(&d);
  while (d.output_scanline < d.output_height) {
    JSAMPROW r = out->data() + static_cast<size_t>(d.output_scanline) * w * 3;
    jpeg_read_scanlines(&d, &r, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  benchmark::DoNotOptimize(out->data());
}

void BM_JpegOurs(benchmark::State& state) {
  int w, h;
  Bytes file = JpegFile(state, &w, &h);
  if (!Pool()) state.SkipWithError("no pool");
  for (auto _ : state)
    if (!OursJpeg(file)) state.SkipWithError("decode failed");
  state.SetItemsProcessed(state.iterations() * w * h);
}

void LibjpegDecode(benchmark::State& state, bool closest) {
  int w, h;
  Bytes file = JpegFile(state, &w, &h);
  Bytes out(static_cast<size_t>(w) * h * 3);
  for (auto _ : state) LibjpegOnce(file, closest, &out, w);
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_JpegLibjpegDefault(benchmark::State& state) { LibjpegDecode(state, false); }
void BM_JpegLibjpegClosest(benchmark::State& state) { LibjpegDecode(state, true); }

// ---- GIF -------------------------------------------------------------------------------------------

Bytes GifFile(const benchmark::State& state, int* w, int* h) {
  *w = kSizes[state.range(0)][0];
  *h = kSizes[state.range(0)][1];
  return EncodeGif(Photo(*w, *h), *w, *h, state.range(1) != 0);
}

void BM_GifOurs(benchmark::State& state) {
  int w, h;
  Bytes file = GifFile(state, &w, &h);
  if (!Pool()) state.SkipWithError("no pool");
  for (auto _ : state) {
    gif_Decoder* d = nullptr;
    gif_create(&d);
    gif_Info info{};
    gif_setData(d, file.data(), static_cast<int>(file.size()));
    if (gif_getInfo(d, &info) != 1 || gif_decode(d, &info) != 1) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(info.frame->pixels);
    gif_destroy(d);
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_GifGiflib(benchmark::State& state) {
  int w, h;
  Bytes file = GifFile(state, &w, &h);
  Bytes out(static_cast<size_t>(w) * h * 3);
  struct Source {
    const Bytes* b;
    size_t pos;
  };
  for (auto _ : state) {
    Source src{&file, 0};
    int err = 0;
    GifFileType* g = DGifOpen(
        &src,
        [](GifFileType* f, GifByteType* b, int n) {
          Source* s = static_cast<Source*>(f->UserData);
          size_t k = std::min(static_cast<size_t>(n), s->b->size() - s->pos);
          std::memcpy(b, s->b->data() + s->pos, k);
          s->pos += k;
          return static_cast<int>(k);
        },
        &err);
    if (DGifSlurp(g) != GIF_OK) state.SkipWithError("giflib failed");
    const SavedImage& im = g->SavedImages[0];
    const ColorMapObject* map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : g->SColorMap;
    for (size_t i = 0; i < static_cast<size_t>(w) * h; i++) {
      const GifColorType& c = map->Colors[im.RasterBits[i]];
      out[i * 3] = c.Red;
      out[i * 3 + 1] = c.Green;
      out[i * 3 + 2] = c.Blue;
    }
    benchmark::DoNotOptimize(out.data());
    DGifCloseFile(g, &err);
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}

// ---- inflate: the filtered rows of PNG pictures -------------------------------------------------

// Photographs filtered with Sub, as PNG writers choose for them; screenshots (flat streams: long
// runs and repeats) unfiltered, as writers choose for flat colours.
Bytes RawRows(int kind, int w, int h) {
  Bytes px = Picture(kind, w, h), raw;
  for (int y = 0; y < h; y++) {
    raw.push_back(kind ? 0 : 1);
    const uint8_t* row = px.data() + static_cast<size_t>(y) * w * 3;
    for (int x = 0; x < w * 3; x++) raw.push_back(static_cast<uint8_t>(row[x] - (!kind && x >= 3 ? row[x - 3] : 0)));
  }
  return raw;
}

struct InflateInput {
  Bytes raw, z;
};

InflateInput InflateFile(const benchmark::State& state) {
  InflateInput in;
  in.raw = RawRows(static_cast<int>(state.range(2)), kSizes[state.range(0)][0], kSizes[state.range(0)][1]);
  uLongf size = compressBound(in.raw.size());
  in.z.resize(size);
  compress2(in.z.data(), &size, in.raw.data(), in.raw.size(), static_cast<int>(state.range(1)));
  in.z.resize(size);
  return in;
}

bool OursInflate(const InflateInput& in) {
  zin_Stream* s = zin_open(in.z.data(), static_cast<int>(in.z.size()));
  zin_reserve(s, static_cast<int>(in.raw.size()));  // as the PNG decoder does from its header
  uint8_t* out = nullptr;
  int length = 0;
  const bool ok = zin_inflate(s, &out, &length) == 0 && static_cast<size_t>(length) == in.raw.size();
  benchmark::DoNotOptimize(out);
  zin_close(s);
  return ok;
}

bool LibdeflateOnce(libdeflate_decompressor* d, const InflateInput& in, Bytes* out) {
  size_t size = 0;
  const bool ok =
      libdeflate_zlib_decompress(d, in.z.data(), in.z.size(), out->data(), out->size(), &size) == LIBDEFLATE_SUCCESS;
  benchmark::DoNotOptimize(out->data());
  return ok;
}

void BM_InflateOurs(benchmark::State& state) {
  InflateInput in = InflateFile(state);
  if (!Pool()) state.SkipWithError("no pool");
  for (auto _ : state)
    if (!OursInflate(in)) state.SkipWithError("inflate failed");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.raw.size()));
}

bool ZlibOnce(const InflateInput& in, Bytes* out) {
  uLongf size = out->size();
  const bool ok = uncompress(out->data(), &size, in.z.data(), in.z.size()) == Z_OK;
  benchmark::DoNotOptimize(out->data());
  return ok;
}

void BM_InflateZlib(benchmark::State& state) {
  InflateInput in = InflateFile(state);
  Bytes out(in.raw.size());
  for (auto _ : state)
    if (!ZlibOnce(in, &out)) state.SkipWithError("zlib failed");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.raw.size()));
}

void BM_InflateLibdeflate(benchmark::State& state) {
  InflateInput in = InflateFile(state);
  Bytes out(in.raw.size());
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  for (auto _ : state)
    if (!LibdeflateOnce(d, in, &out)) state.SkipWithError("libdeflate failed");
  libdeflate_free_decompressor(d);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.raw.size()));
}

// ---- side by side ----------------------------------------------------------------------------------

// Ours and the peers in interleaved rounds: each iteration decodes once with each (repeated for small
// pictures so that a round lasts long enough for the thread's CPU clock), and the counters give the
// median CPU milliseconds of each and their ratios, so that a loaded machine slows all alike.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

template <class Ours, class... Peers>
void Versus(benchmark::State& state, int repeats, const std::vector<std::string>& names, Ours ours, Peers... peers) {
  std::vector<std::function<bool()>> runs = {ours, peers...};
  std::vector<std::vector<double>> ms(runs.size());
  for (auto _ : state) {
    for (size_t k = 0; k < runs.size(); k++) {
      const double start = ThreadCpuMs();
      for (int i = 0; i < repeats; i++)
        if (!runs[k]()) state.SkipWithError("decode failed");
      ms[k].push_back((ThreadCpuMs() - start) / repeats);
    }
  }
  const double oursMs = Median(ms[0]);
  state.counters["ours_ms"] = oursMs;
  for (size_t k = 1; k < runs.size(); k++) {
    state.counters[names[k - 1] + "_ms"] = Median(ms[k]);
    state.counters["vs_" + names[k - 1]] = oursMs / Median(ms[k]);
  }
}

int Repeats(const benchmark::State& state) { return state.range(0) == 0 ? 40 : state.range(0) == 1 ? 4 : 1; }

// PNG against libpng and spng.
void BM_PngVersus(benchmark::State& state) {
  const int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
  const int kind = static_cast<int>(state.range(1));
  Bytes file = PngFile(kind, w, h);
  Bytes out(static_cast<size_t>(w) * h * 4);
  if (!Pool()) state.SkipWithError("no pool");
  Versus(
      state, Repeats(state), {"libpng", "spng"}, [&] { return OursPng(file); },
      [&] { return LibpngOnce(file, kind, &out); },
      [&] {
        out.resize(static_cast<size_t>(w) * h * (PngHasAlpha(kind) ? 4 : 3));
        return SpngOnce(file, kind, &out);
      });
}

// JPEG against libjpeg-turbo's closest work and its defaults.
void BM_JpegVersus(benchmark::State& state) {
  int w, h;
  Bytes file = JpegFile(state, &w, &h);
  Bytes out(static_cast<size_t>(w) * h * 3);
  if (!Pool()) state.SkipWithError("no pool");
  Versus(
      state, Repeats(state), {"closest", "default"}, [&] { return OursJpeg(file); },
      [&] {
        LibjpegOnce(file, true, &out, w);
        return true;
      },
      [&] {
        LibjpegOnce(file, false, &out, w);
        return true;
      });
}

// Inflate against zlib and libdeflate.
void BM_InflateVersus(benchmark::State& state) {
  InflateInput in = InflateFile(state);
  Bytes out(in.raw.size());
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  if (!Pool()) state.SkipWithError("no pool");
  Versus(
      state, Repeats(state), {"zlib", "libdeflate"}, [&] { return OursInflate(in); },
      [&] { return ZlibOnce(in, &out); }, [&] { return LibdeflateOnce(d, in, &out); });
  libdeflate_free_decompressor(d);
}

// Arguments: size (0 icon, 1 QVGA, 2 1024 x 768, 3 2048 x 2048); second: the PNG kind (PngFile) /
// progressive / interlaced / zlib level; third (JPEG, inflate): 0 photograph-like, 1 screenshot-like.
void SizesAnd(benchmark::internal::Benchmark* b, std::initializer_list<int> second) {
  for (int v : second)
    for (int s = 0; s < kSizeCount; s++) b->Args({s, v});
}
void SizesAndKinds(benchmark::internal::Benchmark* b, std::initializer_list<int> second) {
  for (int kind = 0; kind < 2; kind++)
    for (int v : second)
      for (int s = 0; s < kSizeCount; s++) b->Args({s, v, kind});
}

BENCHMARK(BM_PngOurs)->Apply([](benchmark::internal::Benchmark* b) { SizesAnd(b, {0, 1, 2}); });
BENCHMARK(BM_PngLibpng)->Apply([](benchmark::internal::Benchmark* b) { SizesAnd(b, {0, 1, 2}); });
BENCHMARK(BM_PngSpng)->Apply([](benchmark::internal::Benchmark* b) { SizesAnd(b, {0, 1, 2}); });
BENCHMARK(BM_JpegOurs)->Apply([](benchmark::internal::Benchmark* b) { SizesAndKinds(b, {0, 1}); });
BENCHMARK(BM_JpegLibjpegDefault)->Apply([](benchmark::internal::Benchmark* b) { SizesAndKinds(b, {0, 1}); });
BENCHMARK(BM_JpegLibjpegClosest)->Apply([](benchmark::internal::Benchmark* b) { SizesAndKinds(b, {0, 1}); });
BENCHMARK(BM_GifOurs)->Apply([](benchmark::internal::Benchmark* b) { SizesAnd(b, {0, 1}); });
BENCHMARK(BM_GifGiflib)->Apply([](benchmark::internal::Benchmark* b) { SizesAnd(b, {0, 1}); });
BENCHMARK(BM_InflateOurs)->Apply([](benchmark::internal::Benchmark* b) { SizesAndKinds(b, {1, 6, 9}); });
BENCHMARK(BM_InflateZlib)->Apply([](benchmark::internal::Benchmark* b) { SizesAndKinds(b, {1, 6, 9}); });
BENCHMARK(BM_InflateLibdeflate)->Apply([](benchmark::internal::Benchmark* b) { SizesAndKinds(b, {1, 6, 9}); });
BENCHMARK(BM_PngVersus)->Apply([](benchmark::internal::Benchmark* b) { SizesAnd(b, {0, 1, 2}); });
BENCHMARK(BM_JpegVersus)->Apply([](benchmark::internal::Benchmark* b) { SizesAndKinds(b, {0, 1}); });
BENCHMARK(BM_InflateVersus)->Apply([](benchmark::internal::Benchmark* b) { SizesAndKinds(b, {1, 6, 9}); });

}  // namespace
