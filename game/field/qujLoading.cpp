// The loading screen and its picture (see qujLoading.h).
#include "game/field/qujLoading.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/field/qujField.h"
#include "game/field/qujGma.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "platform/PlatformLog.h"

namespace {

// Runs the loading screen as a small state machine over a queue of archives. Callers fill the
// queue with qujLoadingReset and qujLoadingAdd; qujLoadingInit then picks a picture and starts the
// first read, and qujLoadingFrame polls that read, registers the result and starts the next. When
// the queue is through, the gauge stays full for a moment, the windows close and the target mode
// is requested. The picture has its own state and hooks, because its texture has to outlive the
// sprite and the mode change.
constexpr int32_t kGaugeFull = 100;
constexpr int32_t kPictureSection = 2;

qujLoadingState loading;
qujLoadingImageState image = {-1, -1, 0, 0};

void NoDateWin(int32_t) {}
int32_t NoCloseDateWin() { return 1; }
void NoGauge(int32_t, float) {}
void NoSetGauge(float) {}
void NoCloseGauge() {}
const QujLoadingWindows kNoWindows = {NoDateWin, NoCloseDateWin, NoGauge, NoSetGauge, NoCloseGauge};
const QujLoadingWindows* windows = &kNoWindows;

bool NewDayReload() { return qujFieldGetState()->dayChangePending != 0; }

// One bit per picture in 32-bit words: n = 40 is bit 8 of word 1.
bool Shown(int32_t n) { return (loading.shownHistory[n / 32] >> (n % 32)) & 1u; }

// A random picture not shown since the history was cleared; the history is cleared first when (nearly)
// every picture has been shown.
int32_t PickPicture() {
  int32_t n = rand() % QUJ_LOADING_PICTURES;
  int32_t probes = 0;
  // Walks on from the random start, wrapping at the end, to the first picture not yet shown. The
  // probe count ends the loop when the history is full.
  while (Shown(n) && probes < QUJ_LOADING_PICTURES) {
    n = (n + 1) % QUJ_LOADING_PICTURES;
    probes++;
  }
  // 55 probes mean that only the picture just found was left, 56 that none was. Clearing comes
  // before the mark below, so the chosen picture is the first one in the new history.
  if (probes >= QUJ_LOADING_PICTURES - 1) loading.shownHistory[0] = loading.shownHistory[1] = 0;
  loading.shownHistory[n / 32] |= 1u << (n % 32);
  return n;
}

// Starts the split read of the entry at the position: a file archive into its own memory, a texture
// archive into work memory (it is given back once its textures are registered).
void StartRead() {
  qujLoadingEntry& e = loading.queue[loading.position];
  // The entry's own memType and section are not used for this read; ProcessEntry passes them on
  // for the textures.
  if (e.kind == QUJ_LOADING_GMA)
    e.data = DivFileMalloc(e.path, GXO_MEM_WORK, 0);
  else
    e.data = DivFileMalloc(e.path, e.memType, e.section);
  PlatformTrace("loading read %s %s\n", e.path, e.data != nullptr ? "started" : "failed");
}

// The entry whose read has ended; an entry whose read never started registers nothing.
void ProcessEntry() {
  qujLoadingEntry& e = loading.queue[loading.position];
  if (e.data == nullptr) return;
  if (e.kind == QUJ_LOADING_CT) {
    // The block is not freed here, and e.data keeps pointing at it.
    GxoEntryCTList(e.data, 2);
    return;
  }
  uint32_t size = 0;
  GxoLoadedBlockSize(e.data, &size);
  qujGmaEntryTextures(e.data, size, e.memType, e.section, e.path);
  // an archive served from a registered file archive stays with it
  if (GxoCTListByData(e.data) == nullptr) GxoFreeWorkMem(e.data);
  // Keeps the queue from holding a pointer to a block that may just have been freed.
  e.data = nullptr;
}

// Can run twice, from the finish state and again from qujLoadingExit; the picture's hide ignores
// the second call.
void CloseWindows() {
  windows->closeGauge();
  qujLoadingImageHide();
  windows->closeDateWin();
}

GXO2DSPRITE PictureTemplate() {
  GXO2DSPRITE s{};
  s.prio = -128.0f;
  s.w = 480.0f;
  s.h = 272.0f;
  s.rot = 1.0f;
  // The texture range equals the sprite size, so the picture is drawn one texel to a pixel over
  // the 480 x 272 screen.
  s.u1 = 480.0f;
  s.v1 = 272.0f;
  s.r = s.g = s.b = 1.0f;
  s.a = 1.0f;
  s.tex = image.texture;
  s.disp = 1;
  return s;
}

}  // namespace

const qujLoadingState* qujLoadingGetState() { return &loading; }

// Leaves the picture history alone, so pictures do not repeat from one loading to the next. The
// position and gauge are reset later, by qujLoadingInit.
void qujLoadingReset(int32_t targetMode) {
  loading.targetMode = targetMode;
  loading.state = QUJ_LOADING_STATE_IDLE;
  loading.count = 0;
  loading.done = 0;
}

void qujLoadingAdd(int32_t kind, const char* path, int32_t memType, int32_t section) {
  if (loading.count >= QUJ_LOADING_QUEUE_MAX) {
    GxoPrintf("[QUJ LOADING] queue BUFFER OVER %s\n", path);
    return;
  }
  // A path may have at most 63 characters, which leaves room for the terminator. Both checks come
  // before the count goes up, so a refused entry takes no slot.
  if (std::strlen(path) >= sizeof loading.queue[0].path) {
    GxoPrintf("[QUJ LOADING] path too long %s\n", path);
    return;
  }
  qujLoadingEntry& e = loading.queue[loading.count++];
  e.kind = kind;
  e.memType = memType;
  e.section = section;
  std::snprintf(e.path, sizeof e.path, "%s", path);
  e.data = nullptr;
}

int32_t qujLoadingIsDone() { return loading.done; }
void qujLoadingSetDone(int32_t value) { loading.done = value; }

// Clears the whole state, including the picture history that qujLoadingReset keeps.
void qujLoadingStartUp() {
  loading = qujLoadingState{};
  loading.state = QUJ_LOADING_STATE_IDLE;
}

// Only the pointer is kept, so the caller's table must stay alive; null brings the empty callbacks
// back.
void qujLoadingSetWindows(const QujLoadingWindows* w) { windows = w != nullptr ? w : &kNoWindows; }

void qujLoadingInit() {
  if (!NewDayReload() && qujFieldGetNextMap() != 5) {
    // PickPicture counts from 0 and the files from 1, so the names run from l01 to l56.
    const int32_t n = PickPicture() + 1;
    char name[16], path[64];
    std::snprintf(name, sizeof name, "ldimg%02d", static_cast<int>(n));
    std::snprintf(path, sizeof path, "disc0:/PSP_GAME/USRDIR/data/title/l%02d.gim", static_cast<int>(n));
    PlatformTrace("loading picture %d\n", static_cast<int>(n));
    qujLoadingImageShow(name, path);
  }
  loading.state = QUJ_LOADING_STATE_READING;
  loading.position = 0;
  loading.frameCounter = 0;
  // An empty queue starts no read; the first frame sees the zero count and goes straight to the
  // full gauge.
  if (loading.count > 0) StartRead();
}

void qujLoadingFrame() {
  if (loading.state == QUJ_LOADING_STATE_IDLE) return;
  // The counter is still 0 only in the first frame after qujLoadingInit, so the windows open once.
  if (loading.frameCounter == 0) {
    if (NewDayReload()) windows->openDateWin(0);
    windows->openGauge(0, 0.0f);
  }
  // The gauge grows by one a frame whatever the reads do, stops at 100 and jumps there once the
  // last entry is processed.
  if (loading.frameCounter < kGaugeFull) loading.frameCounter++;
  switch (loading.state) {
    case QUJ_LOADING_STATE_READING:
      if (loading.count == 0) {
        // nothing queued: finish as after the last archive
        loading.frameCounter = kGaugeFull;
        loading.state = QUJ_LOADING_STATE_READ;
        break;
      }
      if (!GxoIsDivFileEnd()) break;
      // Must come before the position moves on, since ProcessEntry and StartRead both work on the
      // entry at the current position.
      ProcessEntry();
      if (++loading.position < loading.count) {
        StartRead();
      } else {
        loading.frameCounter = kGaugeFull;
        loading.state = QUJ_LOADING_STATE_READ;
      }
      break;
    case QUJ_LOADING_STATE_READ:
    // Counts 1 to 2 to 3, so these states and the finish state must keep consecutive numbers.
    case QUJ_LOADING_STATE_SHOWN: loading.state++; break;
    case QUJ_LOADING_STATE_FINISH:
      CloseWindows();
      PlatformTrace("loading done, mode request %d\n", static_cast<int>(loading.targetMode));
      GxoSetMode(loading.targetMode);
      loading.state = QUJ_LOADING_STATE_IDLE;
      loading.done = 1;
      loading.frameCounter = 0;
      // Returns early because the gauge is already closed and must not be set again.
      return;
    default: break;
  }
  windows->setGauge(static_cast<float>(loading.frameCounter));
  PlatformTrace("loading gauge %d\n", static_cast<int>(loading.frameCounter));
}

void qujLoadingExit() {
  CloseWindows();
  loading.state = QUJ_LOADING_STATE_IDLE;
}

const qujLoadingImageState* qujLoadingImageGetState() { return &image; }

void qujLoadingImageStartUp() { image = qujLoadingImageState{-1, -1, 0, 0}; }

void qujLoadingImageShow(const char* name, const char* path) {
  // A texture still held, even one waiting out its countdown, makes this call do nothing.
  if (image.texture >= 0) return;
  image.texture = GxoEntry2DTexture(name, path, GXO_MEM_SECTION, kPictureSection);
  // a picture whose image could not be read (no room in its section) is registered without one
  if (image.texture >= 0 && Gxo3DGetTextureImage(image.texture, 0) == nullptr) {
    Gxo3DReleaseTexture(image.texture);
    image.texture = -1;
  }
  if (image.texture < 0) {
    GxoPrintf("[QUJ LOADING] no picture %s\n", path);
    return;
  }
  const GXO2DSPRITE s = PictureTemplate();
  image.sprite = Gxo2DEntrySprite(image.texture, &s);
  image.shown = 1;
}

void qujLoadingImageHide() {
  // Without a sprite there is nothing to hide, and a repeated call does not restart the countdown.
  if (image.sprite < 0) return;
  Gxo2DClearSprite(image.sprite);
  image.sprite = -1;
  image.countdown = 2;
  image.shown = 0;
}

void qujLoadingImageModeInit() {
  if (!image.shown || image.texture < 0) return;
  const GXO2DSPRITE s = PictureTemplate();
  image.sprite = Gxo2DEntrySprite(image.texture, &s);
}

void qujLoadingImageModeExit() { image.sprite = -1; }

void qujLoadingImageFrame() {
  if (image.texture < 0 || image.shown) return;
  // The first call after hiding takes the countdown from 2 to 1, the second to 0, and only then is
  // the texture released.
  if (--image.countdown > 0) return;
  Gxo3DReleaseTexture(image.texture);
  image.texture = -1;
}

void qujLoadingImageHoldTexture(int32_t* refCounts) {
  if (image.texture >= 0 && image.texture < kGxoTextureMax) refCounts[image.texture]++;
}
