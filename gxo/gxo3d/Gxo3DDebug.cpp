/*
 * Queues debug shapes in fixed arrays until they are drawn, and runs a text overlay steered by the
 * pad. Gxo3DDrawDebugPrims sends the queued shapes to their render stage and clears the queued
 * marks, which frees the entries for new shapes. The overlay keeps its state in one record that
 * Gxo3DDebugDisp first updates from the button triggers and then prints from. Its object page also
 * acts on the scene, as it can hide and show the selected object.
 */
#include "gxo/gxo3d/Gxo3DDebug.h"

#include <cstring>

#include "gxo/GxoDebug.h"
#include "gxo/GxoPad.h"
#include "gxo/GxoTiming.h"
#include "gxo/gxo3d/Gxo3D.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "k5w/K5WModelDraw.h"

namespace {

struct DebugPrims {
  GXOBOX boxes[kGxoDebugBoxMax];
  GXOSPHERE spheres[kGxoDebugSphereMax];
  GXOLINE lines[kGxoDebugLineMax];
};
DebugPrims gxoDebugPrims;
GXODEBUGDISP gxoDebugDisp;

constexpr int kDebugStage = 3;
constexpr int kPages = 4;
constexpr char kPageNames[kPages][17] = {"DEBUG INFO", "CAMERA", "CHARACTER", "OBJECT"};
constexpr uint32_t kSelect = 0x1, kStart = 0x8, kUp = 0x10, kRight = 0x20, kDown = 0x40, kLeft = 0x80;
constexpr uint32_t kL = 0x100, kTriangle = 0x1000, kCross = 0x4000;
constexpr int kDebugPadSlot = 1;

// The first entry not queued, or entry 0 (with the message) when all are.
template <class T, size_t N>
T& Take(T (&entries)[N], const char* full) {
  for (T& e : entries)
    if (!e.queued) return e;
  GxoPrintf("%s", full);
  return entries[0];
}

void PrintObjectPage(const GXODEBUGDISP& d) {
  GxoPrintfLine("GXO OBJECT DEBUG");
  // The index is used unchecked; Gxo3DDebugDisp wraps it into the pool before this call.
  const GXOOBJECT* o = Gxo3DGetObject(d.object);
  GxoPrintfLine("ID %d", d.object);
  if (!o->used) {
    GxoPrintfLine("NO USE");
    return;
  }
  GxoPrintfLine("RENDER   %d", o->render);
  GxoPrintfLine("VERTEX   %d NODE %d", o->vertexValue, o->nodeCount);
  GxoPrintfLine("VISBLE   %d", o->visible);
  GxoPrintfLine("MOTION   %d", o->playing);
  GxoPrintfLine("USERID   %d", o->userId);
  if (!d.detail) {
    GxoPrintfLine("MotionNum     %d", o->motionNum);
    GxoPrintfLine("MotionID      %d", o->motionId);
    GxoPrintfLine("LoopFlag      %d", o->loop);
    GxoPrintfLine("Frame         %2.2f", double(o->frame));
    GxoPrintfLine("FrameRate     %2.2f", double(o->frameRate));
    GxoPrintfLine("BlendFrame    %2.2f", double(o->blendFrame));
    GxoPrintfLine("BlendRate     %2.2f", double(o->blendRate));
    GxoPrintfLine("BlendMotionID %d", o->blendMotionId);
    GxoPrintfLine("BlenFlag      %d", o->blending);
    GxoPrintfLine("BlendSpeed    %2.2f", double(o->blendSpeed));
  } else {
    GxoPrintfLine("  TRS %6.2f %6.2f %6.2f", double(o->trs.x), double(o->trs.y), double(o->trs.z));
    GxoPrintfLine("  ROT %6.2f %6.2f %6.2f", double(o->rot.x), double(o->rot.y), double(o->rot.z));
    GxoPrintfLine("  SCL %6.2f %6.2f %6.2f", double(o->scl.x), double(o->scl.y), double(o->scl.z));
  }
}

}  // namespace

void Gxo3DEntryBox(const K5WVector* position, const K5WVector* rotation, const K5WVector* size,
                   const K5WColor* colour) {
  GXOBOX& b = Take(gxoDebugPrims.boxes, "GXOBOX BUFFER OVER FLOW.\n");
  // The vectors and the colour are copied, so the caller's own need not live until the draw.
  b = GXOBOX{1, *position, *rotation, *size, *colour};
}

void Gxo3DEntrySphere(const K5WVector* centre, float radius) {
  GXOSPHERE& s = Take(gxoDebugPrims.spheres, "GXOSPHERE BUFFER OVER FLOW.\n");
  s = GXOSPHERE{1, *centre, radius};
}

void Gxo3DEntryLine(const K5WVector* start, const K5WVector* end, const K5WColor* colour) {
  GXOLINE& l = Take(gxoDebugPrims.lines, "GXOLINE BUFFER OVER FLOW.\n");
  l = GXOLINE{1, *start, *end, *colour};
}

int32_t Gxo3DCountDebugPrims() {
  int32_t n = 0;
  // queued is 0 or 1, so the sum is the number of waiting entries.
  for (const GXOBOX& b : gxoDebugPrims.boxes) n += b.queued;
  for (const GXOSPHERE& s : gxoDebugPrims.spheres) n += s.queued;
  for (const GXOLINE& l : gxoDebugPrims.lines) n += l.queued;
  return n;
}

void Gxo3DDrawDebugPrims() {
  K5WRenderStage* stage = Gxo3DGetStage(kDebugStage);
  // Without the stage the queues are kept, and the shapes wait for a later call that has one.
  if (!stage) return;
  static const K5WColor kWhite = {1.0f, 1.0f, 1.0f, 1.0f};
  static const K5WVector kCentre = {0.0f, 0.0f, 0.0f, 1.0f};
  for (GXOBOX& b : gxoDebugPrims.boxes) {
    if (!b.queued) continue;
    K5WMatrix m;
    K5WMatrix__Identity(&m);
    K5WMatrix__RotateXYZ(&m, &m, &b.rotation);
    K5WMatrix__Translate(&m, &m, &b.position);
    K5WRenderStage__DrawDebugBox(stage, &m, &b.colour, &b.size, &kCentre);
    // The cleared mark makes the entry free again; a shape meant to stay visible has to be queued
    // anew for the next draw.
    b.queued = 0;
  }
  for (GXOSPHERE& s : gxoDebugPrims.spheres) {
    if (!s.queued) continue;
    K5WMatrix m;
    K5WMatrix__Identity(&m);
    K5WMatrix__Translate(&m, &m, &s.centre);
    K5WRenderStage__DrawDebugSphere(stage, &m, &kWhite, s.radius);
    s.queued = 0;
  }
  for (GXOLINE& l : gxoDebugPrims.lines) {
    if (!l.queued) continue;
    K5WRenderStage__DrawDebugLine(stage, &l.start, &l.end, &l.colour);
    l.queued = 0;
  }
}

// Value-initialising the record hides the overlay and selects page 0, object 0 and no detail.
void Gxo3DDebugDispReset() { gxoDebugDisp = GXODEBUGDISP{}; }

const GXODEBUGDISP* Gxo3DGetDebugDisp() { return &gxoDebugDisp; }

void Gxo3DDebugDisp() {
  GXODEBUGDISP& d = gxoDebugDisp;
  const uint32_t hold = GxoGetPadHold(kDebugPadSlot), pressed = GxoGetPadTrigger(kDebugPadSlot);
  // Start turns the page unless L is held. Page 3 is followed by (3 + 1) % 4 = 0, and the
  // selection goes back to object 0.
  if ((pressed & kStart) && !(hold & kL)) {
    d.page = (d.page + 1) % kPages;
    d.object = 0;
  }
  if (pressed & kSelect) {
    d.shown = !d.shown;
    // The text is cleared on both switches, so lines printed before do not stay behind when the
    // overlay goes off.
    GxoClearDebugText();
  }
  if (d.shown) {
    GxoPrintfLine("MODE %s", kPageNames[d.page]);
    if (d.page == 0) {
      GxoPrintfLine("PAD Info\n\n");
      GxoPrintfLine("------------------------------------------------------------------------");
      GxoPrintfLine(" PAD1\n");
      const int32_t x = GxoGetPadAnalog(0, 1), y = GxoGetPadAnalog(0, 2);
      // The pair in brackets is the offset from 128: a reading of 200 prints 72.
      GxoPrintfLine(" ANALOG %d %d (%d %d)\n", x, y, x - 128, y - 128);
    } else if (d.page == 1) {
      K5WVector eye, dir, up;
      Gxo3DGetCameraPos(&eye);
      Gxo3DGetCameraDir(&dir);
      Gxo3DGetCameraUp(&up);
      GxoPrintfLine("POS X %.2f", double(eye.x));
      GxoPrintfLine("POS Y %.2f", double(eye.y));
      GxoPrintfLine("POS Z %.2f", double(eye.z));
      GxoPrintfLine("VEC X %.2f", double(dir.x));
      GxoPrintfLine("VEC Y %.2f", double(dir.y));
      GxoPrintfLine("VEC Z %.2f", double(dir.z));
      GxoPrintfLine(" UP X %.2f", double(up.x));
      GxoPrintfLine(" UP Y %.2f", double(up.y));
      GxoPrintfLine(" UP Z %.2f", double(up.z));
    }
  }
  if (d.page != 3) return;
  // the object page reads the pad also while it is not shown
  const int32_t pool = Gxo3DGetObjPoolSize();
  // Right wins over left and up over down, but the two pairs add up: right and up together move
  // the selection by 11.
  int32_t step = 0;
  if (pressed & kRight)
    step += 1;
  else if (pressed & kLeft)
    step -= 1;
  if (pressed & kUp)
    step += 10;
  else if (pressed & kDown)
    step -= 10;
  // In C++ the remainder of a negative number is negative or 0, so the pool size is added and the
  // remainder taken again. With a pool of 64, object 5 less 10 gives -5, then 59.
  d.object = ((d.object + step) % pool + pool) % pool;
  if ((pressed & kCross) && Gxo3DIsObjUsed(d.object))
    Gxo3DSetObjVisible(d.object, Gxo3DGetObjVisible(d.object) ? 0 : 1);
  // Selecting and hiding an object work without the overlay, while the detail switch and the
  // printing need it shown.
  if (!d.shown) return;
  if (pressed & kTriangle) d.detail = !d.detail;
  PrintObjectPage(d);
}
