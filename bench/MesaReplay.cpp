/*
 * Draws a captured frame with Mesa's off-screen OpenGL in a forked child process and compares its
 * CPU time with that of a function run in this process. The child turns each captured draw into a
 * GL state and the fills into one vertex array with batches, then waits on a pipe. Each request
 * byte makes it draw the frame once and send back wall and CPU seconds. Start has to succeed
 * before Frame is called, and Stop ends the child by closing the pipes. VersusMesa alternates the
 * two renderers and reports medians.
 */
#include "MesaReplay.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "platform/ge/GeCommands.h"

namespace {

constexpr int kWidth = 480, kHeight = 272;

// One interleaved element of the array that GL reads through the pointers set in Init. The
// position is in clip space, and s and t are fractions of the texture's size.
struct GlVertex {
  float x, y, z, w;
  float s, t;
  uint8_t rgba[4];
  float fog;  // fog coordinate: linear fog from 0 to 1 leaves 1 - fog of the fragment's colour
};

// The fixed-function state of one draw.
struct GlState {
  GLuint texture;  // 0: untextured
  GLint minFilter, magFilter, wrapS, wrapT, envMode;
  GLfloat envColour[4];
  bool blend;
  GLenum blendSrc, blendDst, blendEq;
  GLfloat blendColour[4];
  bool alphaTest;
  GLenum alphaFunc;
  GLfloat alphaRef;
  bool depthTest;
  GLenum depthFunc;
  bool depthWrite;
  bool fog;
  GLfloat fogColour[4];
  // Left, bottom, width and height, with the bottom counted upwards from the lowest row as
  // glScissor wants it.
  GLint scissor[4];
  bool colourMask[4];
  bool flat;
};

// A run of neighbouring vertices drawn with one state; `state` is the draw's index in the captured
// frame and in states_ alike.
struct Batch {
  uint32_t state;
  GLint first;
  GLsizei count;
};

// Entry points fetched by name in Init, which fails if one is missing; Draw relies on them being
// set.
PFNGLFOGCOORDPOINTERPROC fogCoordPointer;
PFNGLBLENDEQUATIONPROC blendEquation;
PFNGLBLENDCOLORPROC blendColor;

// Indexed by the engine's test code, for the alpha and the depth test alike; callers mask the code
// to 0..7.
const GLenum kTests[8] = {GL_NEVER, GL_ALWAYS, GL_EQUAL, GL_NOTEQUAL, GL_LESS, GL_LEQUAL, GL_GREATER, GL_GEQUAL};

// Red sits in the lowest byte: 0xFF8000 gives red 0, green 128/255 and blue 1.
void Rgb(uint32_t c, GLfloat* out, float a = 1.0f) {
  out[0] = float(c & 0xFF) / 255.0f, out[1] = float(c >> 8 & 0xFF) / 255.0f, out[2] = float(c >> 16 & 0xFF) / 255.0f;
  out[3] = a;
}

// A blend factor of the engine; the fixed colours become GL's one constant colour (or one / zero).
GLenum Factor(uint32_t code, bool source, uint32_t fixed, GlState* s) {
  switch (code) {
    // The same code means the opposite side's colour: the destination's when it scales the source,
    // the source's when it scales the destination.
    case GE_BF_SRC_COLOR: return source ? GL_DST_COLOR : GL_SRC_COLOR;
    case GE_BF_ONE_MINUS_SRC_COLOR: return source ? GL_ONE_MINUS_DST_COLOR : GL_ONE_MINUS_SRC_COLOR;
    case GE_BF_SRC_ALPHA:
    // The doubled alpha codes share the plain factors, as glBlendFunc has none that doubles alpha.
    case GE_BF_DOUBLE_SRC_ALPHA: return GL_SRC_ALPHA;
    case GE_BF_ONE_MINUS_SRC_ALPHA:
    case GE_BF_ONE_MINUS_DOUBLE_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case GE_BF_DST_ALPHA:
    case GE_BF_DOUBLE_DST_ALPHA: return GL_DST_ALPHA;
    case GE_BF_ONE_MINUS_DST_ALPHA:
    case GE_BF_ONE_MINUS_DOUBLE_DST_ALPHA: return GL_ONE_MINUS_DST_ALPHA;
  }
  // Codes without a case above count as a fixed colour. White and black need no constant, which
  // leaves blendColour untouched for the other factor.
  if (fixed == 0xFFFFFF) return GL_ONE;
  if (fixed == 0) return GL_ZERO;
  Rgb(fixed, s->blendColour);
  return GL_CONSTANT_COLOR;
}

// The GL side of the replay, living in the child process. Init does the translation and the
// texture uploads once, so that Draw does nothing but set states and draw.
class Child {
 public:
  bool Init(const CapturedFrame& frame) {
    // OSMesa renders straight into this memory, 480 * 272 * 4 = 522,240 bytes, so it must not be
    // resized while the context is in use.
    buffer_.resize(size_t(kWidth) * kHeight * 4);
    // 16 depth bits match the 0..65535 depth range that Vertex converts from; there is no stencil
    // or accumulation buffer.
    ctx_ = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr);
    if (!ctx_ || !OSMesaMakeCurrent(ctx_, buffer_.data(), GL_UNSIGNED_BYTE, kWidth, kHeight)) return false;
    fogCoordPointer = reinterpret_cast<PFNGLFOGCOORDPOINTERPROC>(OSMesaGetProcAddress("glFogCoordPointer"));
    blendEquation = reinterpret_cast<PFNGLBLENDEQUATIONPROC>(OSMesaGetProcAddress("glBlendEquation"));
    blendColor = reinterpret_cast<PFNGLBLENDCOLORPROC>(OSMesaGetProcAddress("glBlendColor"));
    if (!fogCoordPointer || !blendEquation || !blendColor) return false;
    glViewport(0, 0, kWidth, kHeight);
    // Both matrices stay identity because Vertex already delivers clip coordinates.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_DITHER);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 0.0f);
    glFogf(GL_FOG_END, 1.0f);
    glFogi(GL_FOG_COORDINATE_SOURCE, GL_FOG_COORDINATE);
    // One state per draw, in the frame's order, since a batch finds its state by the draw's index.
    for (const ge_raster::Draw& d : frame.draws) states_.push_back(StateOf(d));
    for (const CapturedFill& f : frame.fills) Add(frame.draws[f.draw], f);
    if (vertices_.empty()) return false;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_FOG_COORDINATE_ARRAY);
    // GL keeps these raw addresses and reads them at each draw call, so vertices_ must not grow
    // from here on.
    glVertexPointer(4, GL_FLOAT, sizeof(GlVertex), &vertices_[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(GlVertex), &vertices_[0].s);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(GlVertex), vertices_[0].rgba);
    fogCoordPointer(GL_FLOAT, sizeof(GlVertex), &vertices_[0].fog);
    // the first frames build the driver's code for each state
    for (int i = 0; i < 3; i++) Draw();
    return glGetError() == GL_NO_ERROR;
  }

  void Draw() {
    for (const Batch& b : batches_) {
      Apply(states_[b.state]);
      glDrawArrays(GL_TRIANGLES, b.first, b.count);
    }
    // GL may return from draw calls before the pixels are finished; without this wait the times
    // taken around Draw would miss part of the work.
    glFinish();
  }

 private:
  GLuint TextureOf(const ge_raster::Texture& t) {
    // Texels are identified by address, format and palette, not compared by content. Filters and
    // wrapping are left out of the key because Apply sets them at each bind.
    const auto key = std::make_tuple(t.level[0].data, t.format, t.clutAddress, t.clutMode, t.levelCount, t.alphaUsed);
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // GL expects a full mipmap chain by default, and a texture with fewer levels would be
    // incomplete under a mipmap filter. Three levels give a maximum of 2.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, t.levelCount - 1);
    std::vector<uint32_t> texels;
    for (int i = 0; i < t.levelCount; i++) {
      const ge_raster::TexLevel& l = t.level[i];
      texels.assign(size_t(l.width) * l.height, 0);
      t.decodeLevel(t, l, texels.data());
      // With GL_RGB8 the texture has no alpha of its own, so the texture functions pass the vertex
      // colour's alpha through.
      glTexImage2D(GL_TEXTURE_2D, i, t.alphaUsed ? GL_RGBA8 : GL_RGB8, GLsizei(l.width), GLsizei(l.height), 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, texels.data());
    }
    textures_[key] = name;
    return name;
  }

  GlState StateOf(const ge_raster::Draw& d) {
    const ge_raster::Fragment& f = d.frag;
    const ge_raster::Texture& t = d.tex;
    GlState s{};
    if (t.enabled && !f.clearMode) {
      s.texture = TextureOf(t);
      static const GLint kMin[8] = {GL_NEAREST,
                                    GL_LINEAR,
                                    GL_NEAREST,
                                    GL_LINEAR,
                                    GL_NEAREST_MIPMAP_NEAREST,
                                    GL_LINEAR_MIPMAP_NEAREST,
                                    GL_NEAREST_MIPMAP_LINEAR,
                                    GL_LINEAR_MIPMAP_LINEAR};
      // With a single level only the lowest bit counts, which drops the mipmap part: code 6
      // becomes GL_NEAREST, but GL_NEAREST_MIPMAP_LINEAR when there are more levels.
      s.minFilter = t.levelCount > 1 ? kMin[t.minFilter & 7] : kMin[t.minFilter & 1];
      s.magFilter = t.magFilter ? GL_LINEAR : GL_NEAREST;
      s.wrapS = t.clampU ? GL_CLAMP_TO_EDGE : GL_REPEAT;
      s.wrapT = t.clampV ? GL_CLAMP_TO_EDGE : GL_REPEAT;
      static const GLint kEnv[5] = {GL_MODULATE, GL_DECAL, GL_BLEND, GL_REPLACE, GL_ADD};
      s.envMode = kEnv[t.function < 5 ? t.function : 0];
      Rgb(t.envColour, s.envColour);
    }
    s.flat = f.flat;
    s.scissor[0] = f.scissorX0;
    // The engine's rows count from the top and its limits are inclusive. Rows 10 to 19 become
    // bottom 272 - 1 - 19 = 252 and height 10.
    s.scissor[1] = kHeight - 1 - f.scissorY1;
    s.scissor[2] = f.scissorX1 - f.scissorX0 + 1;
    s.scissor[3] = f.scissorY1 - f.scissorY0 + 1;
    if (f.clearMode) {
      // the vertices' colour and depth go straight into the buffers the clear names
      s.depthTest = f.clearDepth;
      s.depthFunc = GL_ALWAYS;
      s.depthWrite = f.clearDepth;
      s.colourMask[0] = s.colourMask[1] = s.colourMask[2] = f.clearColour;
      s.colourMask[3] = f.clearAlpha;
      return s;
    }
    s.blend = f.blend;
    s.blendSrc = Factor(f.blendSrc, true, f.fixA, &s);
    s.blendDst = Factor(f.blendDst, false, f.fixB, &s);
    static const GLenum kEq[6] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX, GL_FUNC_ADD};
    s.blendEq = kEq[f.blendEq < 6 ? f.blendEq : 0];
    s.alphaTest = f.alphaTest;
    s.alphaFunc = kTests[f.alphaFunc & 7];
    s.alphaRef = float(f.alphaRef) / 255.0f;
    s.depthTest = f.depthTest;
    s.depthFunc = kTests[f.depthFunc & 7];
    s.depthWrite = f.depthWrite;
    s.fog = f.fog;
    Rgb(f.fogColour, s.fogColour);
    // GL can only open or close a whole channel, so one is closed when all eight of its bits are
    // masked. A red mask of 0xFF stops red; 0x0F still writes all of it.
    for (int c = 0; c < 3; c++) s.colourMask[c] = (f.rgbMask >> (8 * c) & 0xFF) != 0xFF;
    s.colourMask[3] = f.alphaMask8 != 0xFF;
    return s;
  }

  // Undoes the projection of a screen vertex so that GL's own division by w brings it back to the
  // same pixel, with perspective-correct texturing. For x = 360 and w = 2, g.x is (360 / 240 - 1)
  // * 2 = 1; GL divides to 0.5 and the viewport maps that to 360. Colour and fog come from a
  // separate vertex, for flat shading.
  GlVertex Vertex(const ge_raster::Texture& t, const ge_raster::ScreenVertex& p, const ge_raster::ScreenVertex& colour,
                  float x, float y, float u, float v) const {
    const float w = 1.0f / p.rw;
    // u and v arrive divided by w; multiplying restores texels, and level 0's size scales them to
    // 0..1.
    const float su = t.enabled ? u * w / float(t.level[0].width) : 0.0f;
    const float sv = t.enabled ? v * w / float(t.level[0].height) : 0.0f;
    GlVertex g{};
    g.x = (x / (kWidth / 2.0f) - 1.0f) * w;
    // Flipped because GL's y axis points up.
    g.y = (1.0f - y / (kHeight / 2.0f)) * w;
    g.z = (p.z / 65535.0f * 2.0f - 1.0f) * w;
    g.w = w;
    g.s = su, g.t = sv;
    const float c[4] = {colour.r, colour.g, colour.b, colour.a};
    // Clamped first, since converting a float outside the byte's range is undefined; 300 becomes
    // 255.
    for (int i = 0; i < 4; i++) g.rgba[i] = uint8_t(c[i] < 0 ? 0 : c[i] > 255 ? 255 : c[i]);
    // A captured fog of 1 keeps the fragment's colour whole, which is coordinate 0 here.
    g.fog = 1.0f - colour.fog;
    return g;
  }

  void Add(const ge_raster::Draw& d, const CapturedFill& f) {
    const uint32_t state = f.draw;
    // Only consecutive fills of one draw are joined, which keeps the drawing order that blending
    // and depth depend on. Fills of draws 0, 0, 1, 0 make three batches.
    if (batches_.empty() || batches_.back().state != state) batches_.push_back({state, GLint(vertices_.size()), 0});
    const ge_raster::Texture& t = d.tex;
    // Four vertices mean a triangle plus the vertex that holds its flat colour.
    if (f.vertices == 4) {
      for (int i = 0; i < 3; i++) {
        const ge_raster::ScreenVertex& p = f.v[i];
        // flat triangles take the colour of their last vertex in GL, of the flat-colour vertex here
        const ge_raster::ScreenVertex& c = d.frag.flat && i == 2 ? f.v[3] : p;
        vertices_.push_back(Vertex(t, p, c, p.x, p.y, p.u, p.v));
      }
      batches_.back().count += 3;
      return;
    }
    // a sprite: two triangles over the corners' rectangle, in the second corner's colour and depth
    const ge_raster::ScreenVertex &a = f.v[0], &b = f.v[1];
    const float xs[2] = {a.x, b.x}, ys[2] = {a.y, b.y}, us[2] = {a.u, b.u}, vs[2] = {a.v, b.v};
    // Each pair picks the x side and the y side. Corners (10, 20) and (30, 40) give the triangles
    // (10,20) (30,20) (10,40) and (30,20) (30,40) (10,40).
    const int corners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& k : corners) vertices_.push_back(Vertex(t, b, b, xs[k[0]], ys[k[1]], us[k[0]], vs[k[1]]));
    batches_.back().count += 6;
  }

  static void Enable(GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); }

  // GL state persists between batches, so every switch is set each time; details behind a switch
  // that is off are skipped, as GL ignores them.
  static void Apply(const GlState& s) {
    Enable(GL_TEXTURE_2D, s.texture != 0);
    if (s.texture) {
      glBindTexture(GL_TEXTURE_2D, s.texture);
      // These settings belong to the texture object, which several states can share with different
      // filters, so they are set again after each bind.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, s.minFilter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, s.magFilter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, s.wrapS);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, s.wrapT);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, s.envMode);
      glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, s.envColour);
    }
    Enable(GL_BLEND, s.blend);
    if (s.blend) {
      glBlendFunc(s.blendSrc, s.blendDst);
      blendEquation(s.blendEq);
      blendColor(s.blendColour[0], s.blendColour[1], s.blendColour[2], s.blendColour[3]);
    }
    Enable(GL_ALPHA_TEST, s.alphaTest);
    if (s.alphaTest) glAlphaFunc(s.alphaFunc, s.alphaRef);
    Enable(GL_DEPTH_TEST, s.depthTest);
    if (s.depthTest) {
      glDepthFunc(s.depthFunc);
      glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
    }
    Enable(GL_FOG, s.fog);
    if (s.fog) glFogfv(GL_FOG_COLOR, s.fogColour);
    glEnable(GL_SCISSOR_TEST);
    glScissor(s.scissor[0], s.scissor[1], s.scissor[2], s.scissor[3]);
    glColorMask(s.colourMask[0], s.colourMask[1], s.colourMask[2], s.colourMask[3]);
    glShadeModel(s.flat ? GL_FLAT : GL_SMOOTH);
  }

  OSMesaContext ctx_ = nullptr;
  std::vector<uint8_t> buffer_;
  std::vector<GlState> states_;
  std::vector<GlVertex> vertices_;
  std::vector<Batch> batches_;
  std::map<std::tuple<const uint8_t*, uint32_t, uint32_t, uint32_t, int, bool>, GLuint> textures_;
};

double Seconds(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Loops because a pipe may take fewer bytes than asked; an error gives false.
bool WriteAll(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t k = write(fd, p, n);
    if (k <= 0) return false;
    p += k, n -= size_t(k);
  }
  return true;
}
// Also gives false at end of file, which is how each process notices that the other has closed its
// end.
bool ReadAll(int fd, void* data, size_t n) {
  char* p = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t k = read(fd, p, n);
    if (k <= 0) return false;
    p += k, n -= size_t(k);
  }
  return true;
}

// The child's whole life: it sends a header and a text, then serves frame requests until the pipe
// closes or another byte arrives.
[[noreturn]] void RunChild(const char* driver, const CapturedFrame& frame, int in, int out) {
  // Mesa reads these variables while it sets up, so they must precede Init. Zero threads keeps
  // llvmpipe's rasterising in the calling thread.
  setenv("GALLIUM_DRIVER", driver, 1);
  setenv("LP_NUM_THREADS", "0", 1);
  Child child;
  const bool ok = child.Init(frame);
  std::string renderer = ok ? reinterpret_cast<const char*>(glGetString(GL_RENDERER)) : "no OSMesa context";
  const uint32_t header[2] = {ok ? 1u : 0u, uint32_t(renderer.size())};
  WriteAll(out, header, sizeof header);
  WriteAll(out, renderer.data(), renderer.size());
  char request;
  while (ok && ReadAll(in, &request, 1) && request == 'f') {
    const double wall = Seconds(CLOCK_MONOTONIC), cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    child.Draw();
    const double times[2] = {Seconds(CLOCK_MONOTONIC) - wall, Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu};
    if (!WriteAll(out, times, sizeof times)) break;
  }
  // Skips exit handlers and the flushing of output buffers copied from the parent, which could
  // otherwise print the same text twice.
  _exit(0);
}

}  // namespace

bool MesaReplay::Start(const char* driver, const CapturedFrame& frame, std::string* error) {
  int down[2], up[2];
  if (pipe(down) != 0 || pipe(up) != 0) {
    *error = "no pipe";
    return false;
  }
  // The child inherits the captured frame and the texture memory it points to through fork, so
  // nothing of them has to go through the pipe.
  child_ = fork();
  if (child_ == 0) {
    // If the child kept this write end, it would never see end of file, and Stop would wait for it
    // forever.
    close(down[1]);
    close(up[0]);
    RunChild(driver, frame, down[0], up[1]);
  }
  close(down[0]);
  close(up[1]);
  // Stored before the fork result is checked, so that Stop can close them on failure.
  toChild_ = down[1], fromChild_ = up[0];
  if (child_ < 0) {
    *error = "no child process";
    Stop();
    return false;
  }
  uint32_t header[2];
  // Blocks until Init is over, warm-up frames included, so the first Frame call doesn't pay for
  // the setup.
  if (!ReadAll(fromChild_, header, sizeof header)) {
    *error = "the child ended";
    Stop();
    return false;
  }
  renderer_.assign(header[1], '\0');
  ReadAll(fromChild_, renderer_.data(), header[1]);
  if (!header[0]) {
    *error = renderer_;
    Stop();
    return false;
  }
  return true;
}

bool MesaReplay::Frame(double* wall, double* cpu) {
  double times[2];
  if (!WriteAll(toChild_, "f", 1) || !ReadAll(fromChild_, times, sizeof times)) return false;
  *wall = times[0], *cpu = times[1];
  return true;
}

// Closing the request pipe must come before waitpid, since it is what ends the child's loop.
// Resetting to -1 makes a second call do nothing.
void MesaReplay::Stop() {
  if (toChild_ >= 0) close(toChild_);
  if (fromChild_ >= 0) close(fromChild_);
  toChild_ = fromChild_ = -1;
  if (child_ > 0) waitpid(child_, nullptr, 0);
  child_ = -1;
}

namespace {
// Sorts its own copy. An even count gives the upper middle value, so 1, 2, 3, 4 yields 3, and an
// empty list gives 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
}  // namespace

void ReplayVersusMesa(benchmark::State& state, const CapturedFrame& frame, const char* driver) {
  VersusMesa(state, frame, driver, [&frame] { FrameCaptureReplay(frame); });
}

void VersusMesa(benchmark::State& state, const CapturedFrame& frame, const char* driver,
                const std::function<void()>& run) {
  MesaReplay mesa;
  std::string error;
  if (!mesa.Start(driver, frame, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<double> ours, theirs, ratios;
  for (auto _ : state) {
    // Counts the CPU time of the calling thread alone; work that `run` hands to other threads
    // would not show up.
    const double start = Seconds(CLOCK_THREAD_CPUTIME_ID);
    run();
    const double own = Seconds(CLOCK_THREAD_CPUTIME_ID) - start;
    double wall = 0.0, cpu = 0.0;
    if (!mesa.Frame(&wall, &cpu)) {
      state.SkipWithError("the renderer's process ended");
      break;
    }
    ours.push_back(own * 1e3), theirs.push_back(cpu * 1e3);
    // Paired within one iteration, so a slow spell of the machine tends to hit both sides. 4 ms
    // against 8 ms gives 0.5; below 1, `run` is the cheaper one. A zero reading is left out to
    // avoid dividing by it.
    if (cpu > 0) ratios.push_back(own / cpu);
  }
  state.counters["ours_ms"] = Median(ours);
  state.counters[std::string(driver) + "_ms"] = Median(theirs);
  state.counters["ratio"] = Median(ratios);
  state.SetLabel(mesa.Renderer());
}
