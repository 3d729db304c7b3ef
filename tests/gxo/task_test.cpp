#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "game/field/qujIni.h"
#include "game/kmGame.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoTask.h"
#include "gxo/kmMain.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformDisc.h"
#include "platform/PlatformPad.h"

namespace {

std::vector<std::string> gLog;
int gRequestFrom = -1;  // the task whose frame function requests a mode
int gRequestMode = -1;
int gRequestInInit = -1;
int gModeSeen = -2;

template <int N>
void Init() {
  gLog.push_back("i" + std::to_string(N));
  gModeSeen = GxoGetMode();
  if (N == gRequestInInit) GxoSetMode(gRequestMode);
}
template <int N>
void Frame() {
  gLog.push_back("f" + std::to_string(N));
  if (N == gRequestFrom) GxoSetMode(gRequestMode);
}
template <int N>
void Exit() {
  gLog.push_back("e" + std::to_string(N));
  gModeSeen = GxoGetMode();
}

template <int... N>
constexpr std::array<GxoTaskFunc, sizeof...(N)> Table(std::integer_sequence<int, N...>, int kind) {
  return {kind == 0 ? &Init<N> : kind == 1 ? &::Frame<N> : &Exit<N>...};
}
const auto kInit = Table(std::make_integer_sequence<int, KM_TASK_MAX>{}, 0);
const auto kFrame = Table(std::make_integer_sequence<int, KM_TASK_MAX>{}, 1);
const auto kExit = Table(std::make_integer_sequence<int, KM_TASK_MAX>{}, 2);

std::vector<std::string> Names(char phase, std::vector<int> tasks) {
  std::vector<std::string> v;
  for (int t : tasks) v.push_back(phase + std::to_string(t));
  return v;
}

class TaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GxoTaskReset();
    gLog.clear();
    gRequestFrom = gRequestMode = gRequestInInit = -1;
  }
  void Install() {
    GxoSetTaskTable(&kmTaskPriority[0][0], kFrame.data(), kInit.data(), kExit.data(), KM_MODE_MAX, KM_TASK_MAX);
  }
  // The scheduler's part of a frame as the frame loop runs it.
  void RunFrame() {
    if (!GxoTaskIsRunning()) {
      GxoTaskInit();
      GxoTaskSetRunning();
    }
    GxoTaskFrame();
    if (!GxoTaskIsRunning()) GxoTaskExit();
  }
};

TEST_F(TaskTest, EveryModeRunsItsTasksInPriorityOrder) {
  const std::vector<std::vector<int>> kOrders = {
      {0, 3, 4, 5, 6, 13, 1, 24},
      {0, 20, 2, 3, 4, 5, 10, 9, 11, 7, 8, 13, 14, 15, 17, 19, 22, 1, 24},
      {0, 20, 2, 3, 4, 5, 10, 9, 11, 7, 8, 13, 14, 15, 17, 19, 22, 1},
      {0, 2, 3, 4, 5, 10, 9, 11, 7, 8, 18, 22, 1},
      {0, 4, 5, 10, 9, 11, 12, 1, 24},
      {0, 2, 4, 5, 1},
      {0, 4, 5, 13, 21, 24},
      {0, 3, 4, 5, 10, 1},
      {0, 4, 5, 10, 16, 1},
      {8, 0, 20, 3, 4, 5, 21, 10, 13, 9, 7, 19, 1},
      {0, 4, 5, 10, 17, 23},
      {0, 4, 5, 10, 17, 23},
      {0, 4, 5},
      {0, 2, 4, 3, 5, 9, 10, 25, 1},
      {0, 4, 5, 26, 13, 1, 24},
      {4, 17, 13},
      {27},
  };
  ASSERT_EQ(kOrders.size(), size_t(KM_MODE_MAX));
  Install();
  for (int mode = 0; mode < KM_MODE_MAX; mode++) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    gLog.clear();
    ASSERT_EQ(GxoSetMode(mode), 1);
    RunFrame();
    std::vector<std::string> want = Names('i', kOrders[mode]);
    for (auto& f : Names('f', kOrders[mode])) want.push_back(f);
    EXPECT_EQ(gLog, want);
    gLog.clear();
    GxoSetMode(mode);
    GxoTaskExit();
    std::vector<int> reversed(kOrders[mode].rbegin(), kOrders[mode].rend());
    EXPECT_EQ(gLog, Names('e', reversed));
  }
}

TEST_F(TaskTest, ModeRequestedInAFrameTakesEffectAfterIt) {
  Install();
  GxoSetMode(KM_MODE_BLANK);  // tasks 0 4 5
  RunFrame();
  gLog.clear();
  gRequestFrom = 4;
  gRequestMode = KM_MODE_CHANGE;  // task 27 alone
  RunFrame();
  // every task still runs its frame; then the exits in reverse
  EXPECT_EQ(gLog, (std::vector<std::string>{"f0", "f4", "f5", "e5", "e4", "e0"}));
  EXPECT_EQ(gModeSeen, KM_MODE_BLANK);  // exit hooks see the mode being left
  EXPECT_EQ(GxoGetMode(), KM_MODE_BLANK);
  gLog.clear();
  gRequestFrom = -1;
  RunFrame();
  EXPECT_EQ(gLog, (std::vector<std::string>{"i27", "f27"}));
  EXPECT_EQ(gModeSeen, KM_MODE_CHANGE);  // init hooks see the new mode
}

TEST_F(TaskTest, RequestsBeforeTheTableOrFromInitHooks) {
  EXPECT_EQ(GxoSetMode(3), 0);
  EXPECT_EQ(GxoGetMode(), -1);
  Install();
  // a request made by an init hook is lost: the entry marks the scheduler running after the inits
  gRequestInInit = 27;
  gRequestMode = KM_MODE_TITLE;
  GxoSetMode(KM_MODE_CHANGE);
  RunFrame();
  RunFrame();
  EXPECT_EQ(gLog, (std::vector<std::string>{"i27", "f27", "f27"}));
  EXPECT_EQ(GxoGetMode(), KM_MODE_CHANGE);
}

TEST_F(TaskTest, EmptyModesAndTheLightTasksExit) {
  static const int32_t kEmpty[2][KM_TASK_MAX] = {
      {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
      {1000, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
       -1,   -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 999}};
  GxoSetTaskTable(&kEmpty[0][0], kFrame.data(), kInit.data(), kExit.data(), 2, KM_TASK_MAX);
  GxoSetMode(0);
  RunFrame();
  GxoSetMode(1);
  GxoTaskExit();  // as the frame end would: mode 0 has no task to leave
  RunFrame();
  gRequestFrom = 27;
  gRequestMode = 0;
  RunFrame();
  gRequestFrom = -1;
  RunFrame();
  // a priority of 1000 leaves the task out; 999 is in
  EXPECT_EQ(gLog, (std::vector<std::string>{"i27", "f27", "f27", "e27"}));
}

TEST_F(TaskTest, NodeAccess) {
  EXPECT_EQ(GxoTaskSetNode(3, &::Frame<3>), 1);
  EXPECT_EQ(GxoTaskGetNode(3)->priority, 30);
  EXPECT_EQ(GxoTaskSetNode(3, &::Frame<4>), 0);  // already active
  EXPECT_EQ(GxoTaskFindNode(&::Frame<3>), GxoTaskGetNode(3));
  EXPECT_EQ(GxoTaskClearNode(3), 1);
  EXPECT_EQ(GxoTaskClearNode(3), 0);
  EXPECT_EQ(GxoTaskGetNode(128), nullptr);
  EXPECT_EQ(GxoTaskSetNodePrio(5, &::Frame<5>, 77), 1);
  EXPECT_EQ(GxoTaskGetNode(5)->priority, 77);
}

// The whole frame loop: the status clears, the start-up order and the mode change at the frame's end.
class FrameLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformClockUseVirtualTime(ScePspDateTime{2005, 9, 30, 12, 0, 0, 0});
    PlatformPadReset();
    gLog.clear();
    gRequestFrom = gRequestMode = gRequestInInit = -1;
    GxoReleaseMemSections();  // the previous start-up's memory goes back to the heap
    PlatformHeapReset();
    PlatformDiscReset();
    ASSERT_TRUE(PlatformDiscOpenImage(QUJ_BINARY_DIR "/disc/disc.img"));
    kmInstallGame();
    qujIniClearKeys();  // a start in a new process finds no ini key registered yet
    kmAppStartUp();
    // the recording tables in place of the game's, entering the blank mode
    GxoSetTaskTable(&kmTaskPriority[0][0], kFrame.data(), kInit.data(), kExit.data(), KM_MODE_MAX, KM_TASK_MAX);
    GxoSetMode(KM_MODE_BLANK);
  }
};

// The start-up fills the scheduler's function tables from the game's task rows: every task has its
// three functions, and the light task's exit is its frame function.
TEST_F(FrameLoopTest, TheGamesTaskRowsFillTheFunctionTables) {
  for (int task = 0; task < KM_TASK_MAX; task++) {
    SCOPED_TRACE("task " + std::to_string(task));
    EXPECT_EQ(kmTaskInitTable[task], (*kmGameImport().taskRows)[task].init);
    EXPECT_EQ(kmTaskFrameTable[task], (*kmGameImport().taskRows)[task].frame);
    EXPECT_EQ(kmTaskExitTable[task], (*kmGameImport().taskRows)[task].exit);
    EXPECT_NE(kmTaskFrameTable[task], nullptr);
  }
  EXPECT_EQ(kmTaskExitTable[KM_TASK_LIGHT], kmTaskFrameTable[KM_TASK_LIGHT]);
}

uint32_t gStatusSeen;
void ClearMenuThenLook() {
  gStatusSeen = kmStatusFlags;
  GxoReqClearMenuStatus();
}

TEST_F(FrameLoopTest, ModeChangeRunsExitsAtTheFrameEndAndInitsBeforeTheNextPadRead) {
  kmFrameLoopOnce();
  EXPECT_EQ(gLog, (std::vector<std::string>{"i0", "i4", "i5", "f0", "f4", "f5"}));
  EXPECT_EQ(PlatformPadFramesRead(), 1);
  gLog.clear();
  gRequestFrom = 0;
  gRequestMode = KM_MODE_CHANGE;
  unsigned vblanks = sceDisplayGetVcount();
  kmFrameLoopOnce();
  EXPECT_EQ(gLog, (std::vector<std::string>{"f0", "f4", "f5", "e5", "e4", "e0"}));
  EXPECT_GE(sceDisplayGetVcount() - vblanks, 2u);  // the frame was drawn and flipped
  gLog.clear();
  gRequestFrom = -1;
  kmFrameLoopOnce();
  EXPECT_EQ(gLog, (std::vector<std::string>{"i27", "f27"}));
  EXPECT_EQ(PlatformPadFramesRead(), 3);
}

TEST_F(FrameLoopTest, DeferredStatusClearFollowsTheTaskFrames) {
  kmFrameLoopOnce();
  kmStatusFlags |= KM_STATUS_MENU | KM_STATUS_EVENT;
  GxoReqClearEventStatus();
  kmFrameLoopOnce();
  EXPECT_EQ(kmStatusFlags & (KM_STATUS_MENU | KM_STATUS_EVENT), KM_STATUS_MENU);
  static const GxoTaskFunc kFrames[KM_TASK_MAX] = {ClearMenuThenLook};
  static GxoTaskFunc frames[KM_TASK_MAX];
  for (int i = 0; i < KM_TASK_MAX; i++) frames[i] = kFrame[i];
  frames[4] = kFrames[0];
  frames[5] = [] { gLog.push_back(kmStatusFlags & KM_STATUS_MENU ? "menu set" : "menu clear"); };
  GxoSetTaskTable(&kmTaskPriority[0][0], frames, kInit.data(), kExit.data(), KM_MODE_MAX, KM_TASK_MAX);
  gLog.clear();
  kmFrameLoopOnce();
  // the task after the request still sees the bit; it is clear once the frame's tasks are done
  // (installing the tables restarts the mode: its inits run first)
  EXPECT_EQ(gLog, (std::vector<std::string>{"i0", "i4", "i5", "f0", "menu set"}));
  EXPECT_EQ(kmStatusFlags & KM_STATUS_MENU, 0u);
}

}  // namespace
