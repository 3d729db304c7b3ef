#include "FrameCapture.h"

#include "platform/ge/GeRasterCapture.h"

namespace {

uint64_t lastDraw = ~uint64_t(0);

void Capture(void* user, const ge_raster::Draw& d, int vertices, const ge_raster::ScreenVertex* v) {
  auto* frame = static_cast<CapturedFrame*>(user);
  // a new draw of the list starts a new state (the rasteriser counts its draws before filling them)
  const uint64_t draw = GeRasterGetStats().draws;
  if (draw != lastDraw || frame->draws.empty()) {
    frame->draws.push_back(d);
    // the copy looks its decoded texture levels up again when it is drawn
    for (int& e : frame->draws.back().tex.cacheEntry) e = -1;
    lastDraw = draw;
  }
  CapturedFill f{uint32_t(frame->draws.size() - 1), vertices, {}};
  for (int i = 0; i < vertices; i++) f.v[i] = v[i];
  frame->fills.push_back(f);
}

}  // namespace

void FrameCaptureBegin(CapturedFrame* frame) {
  *frame = CapturedFrame{};
  lastDraw = ~uint64_t(0);
  GeRasterSetFillHook(Capture, frame);
}

void FrameCaptureEnd() { GeRasterSetFillHook(nullptr, nullptr); }

void FrameCaptureReplay(const CapturedFrame& frame) {
  for (const CapturedFill& f : frame.fills) {
    const ge_raster::Draw& d = frame.draws[f.draw];
    if (f.vertices == 4)
      ge_raster::DrawTriangle(d, f.v[0], f.v[1], f.v[2], f.v[3]);
    else
      ge_raster::DrawSprite(d, f.v[0], f.v[1]);
  }
}
