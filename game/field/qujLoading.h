// The loading screen of the loading mode (KM_MODE_LOADING, run by the scene task): a caller queues the
// next map's archives and changes to the loading mode through the mode change; the screen shows one of
// 56 loading pictures (or the date window on the reload at the start of a new day) and a progress gauge,
// reads the queued archives one after the other with the framework's split read, registers them and
// then requests the target mode itself. Its done flag tells the frame loop and the field that the
// archives are in memory already.
#pragma once

#include <cstdint>

enum {
  QUJ_LOADING_CT = 1,   // a file archive, registered in CT group 2
  QUJ_LOADING_GMA = 2,  // a texture archive, its textures registered and the archive given back
  QUJ_LOADING_QUEUE_MAX = 10,
  QUJ_LOADING_PICTURES = 56,
};

struct qujLoadingEntry {
  int32_t kind;
  int32_t memType;
  int32_t section;
  char path[64];
  void* data;  // the loaded file, set when its read starts (null when it could not start)
};

// The states of the loading screen. Tests compare these numbers.
enum qujLoadingStep : int32_t {
  QUJ_LOADING_STATE_IDLE = -1,
  QUJ_LOADING_STATE_READING = 0,  // reads the queued archives one after the other
  QUJ_LOADING_STATE_READ = 1,     // two frames with the full gauge
  QUJ_LOADING_STATE_SHOWN = 2,
  QUJ_LOADING_STATE_FINISH = 3,  // closes the windows and requests the target mode
};

struct qujLoadingState {
  int32_t targetMode;
  int32_t state;  // qujLoadingStep
  int32_t position;
  int32_t done;
  uint32_t shownHistory[2];  // bit n: picture n + 1 shown since the history was last cleared
  int32_t count;
  qujLoadingEntry queue[QUJ_LOADING_QUEUE_MAX];
  int32_t frameCounter;  // 0-100, the gauge
};

const qujLoadingState* qujLoadingGetState();

// The caller's order: reset with the mode to reach, add each archive, then qujChangeMode to the loading
// mode. An entry past the tenth, or with a path that does not fit, is refused with a log line.
void qujLoadingReset(int32_t targetMode);
void qujLoadingAdd(int32_t kind, const char* path, int32_t memType, int32_t section);
int32_t qujLoadingIsDone();
void qujLoadingSetDone(int32_t value);

void qujLoadingStartUp();
void qujLoadingInit();
void qujLoadingFrame();
void qujLoadingExit();

// The windows the loading screen opens belong to the window layer above the field; the game hands them
// over at program start (none: nothing opens).
struct QujLoadingWindows {
  void (*openDateWin)(int32_t mode);
  int32_t (*closeDateWin)();
  void (*openGauge)(int32_t mode, float percent);
  void (*setGauge)(float percent);
  void (*closeGauge)();
};
void qujLoadingSetWindows(const QujLoadingWindows* windows);

// The loading picture: a full-screen 2D sprite over its texture, which is given back in the second
// frame after the picture is hidden.
struct qujLoadingImageState {
  int32_t texture;  // GxoTexID, -1 none
  int32_t sprite;   // -1 none
  int32_t countdown;
  uint8_t shown;
};
const qujLoadingImageState* qujLoadingImageGetState();
void qujLoadingImageStartUp();
void qujLoadingImageShow(const char* name, const char* path);
void qujLoadingImageHide();
// The frame loop's hooks: mode entry (the sprite made again while the picture is shown), mode exit (the
// sprite forgotten: the 2D layer drops every sprite), every frame (the texture's countdown).
void qujLoadingImageModeInit();
void qujLoadingImageModeExit();
void qujLoadingImageFrame();
// The texture purge's keeper: one reference on the picture's texture.
void qujLoadingImageHoldTexture(int32_t* refCounts);
