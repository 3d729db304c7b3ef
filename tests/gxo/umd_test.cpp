// Disc reads with retries on virtual time, a removed disc, the exit callback against a disc access in
// progress, and the module set.
#include <cstdio>
#include <cstring>
#include <thread>

#include "GxoDiscFixture.h"
#include "common/ThreadWait.h"
#include "gxo/GxoSystem.h"
#include "platform/PlatformKernel.h"
#include "platform/PlatformModule.h"

namespace {

class UmdTest : public GxoDiscFixture {
 protected:
  void SetUp() override {
    GxoDiscFixture::SetUp();
    MakeDisc({{"USRDIR/data/s100.bin", TestBytes(100, 1)}});
    StartDisc();
  }
};

// Runs body on a kernel thread (as the game's code runs on AppMain) and waits for it.
void OnKernelThread(SceKernelThreadEntry body, void* arg = nullptr) {
  const SceUID th = sceKernelCreateThread("AppMain", body, 21, 0x60000, 0x4000, nullptr);
  ASSERT_GT(th, 0);
  ASSERT_EQ(sceKernelStartThread(th, sizeof arg, &arg), 0);
  EXPECT_EQ(quj_test::WaitThreadEnd(th), 0);
  sceKernelDeleteThread(th);
}

int LoadS100(SceSize, void*) {
  void* p = GxoLoadFile("disc0:/PSP_GAME/USRDIR/data/s100.bin", GXO_MEM_SECTION, 0);
  if (!p) return 1;
  const bool same = memcmp(p, TestBytes(100, 1).data(), 100) == 0;
  GxoFree(p);
  return same ? 0 : 2;
}

TEST_F(UmdTest, InjectedReadErrorIsLoggedAndRetriedAfterOneSecond) {
  PlatformSetLogEnabled(true);
  PlatformDiscInjectError(PlatformDiscOp::Read, int(0x8001b003u));
  const int64_t before = PlatformClockNowUs();
  ::testing::internal::CaptureStderr();
  OnKernelThread(LoadS100);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("*** fatal error : GxoDvdUmdRetryRead (0x8001b003) ***"), std::string::npos) << log;
  EXPECT_NE(log.find("*** read failed. retry... : GxoDvdUmdRetryRead(0x8001b003) ***"), std::string::npos);
  EXPECT_EQ(PlatformClockNowUs() - before, 1000000);

  // a code outside the read list is retried too, without the fatal line
  PlatformDiscInjectError(PlatformDiscOp::Read, int(0x80010005u), 3);
  ::testing::internal::CaptureStderr();
  OnKernelThread(LoadS100);
  const std::string log2 = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log2.find("fatal error"), std::string::npos);
  EXPECT_EQ(PlatformClockNowUs() - before, 4000000);
}

TEST_F(UmdTest, RemovedDiscIsWaitedFor) {
  PlatformSetLogEnabled(true);
  PlatformDiscRemove();
  // the disc comes back five (virtual) seconds after the load started waiting for it
  const SceUID helper = sceKernelCreateThread(
      "insert",
      [](SceSize, void*) -> int {
        sceKernelDelayThread(5000000);
        PlatformDiscInsert();
        return 0;
      },
      40, 0x4000, 0, nullptr);
  const int64_t before = PlatformClockNowUs();
  ::testing::internal::CaptureStderr();
  const SceUID loader = sceKernelCreateThread("AppMain", LoadS100, 21, 0x60000, 0x4000, nullptr);
  ASSERT_EQ(sceKernelStartThread(loader, 0, nullptr), 0);
  ASSERT_EQ(sceKernelStartThread(helper, 0, nullptr), 0);
  EXPECT_EQ(quj_test::WaitThreadEnd(loader), 0);
  quj_test::WaitThreadEnd(helper);
  sceKernelDeleteThread(loader);
  sceKernelDeleteThread(helper);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("WAITTING: GxoDvdUmdRetryOpen"), std::string::npos) << log;
  EXPECT_EQ(PlatformClockNowUs() - before, 5000000);
}

TEST_F(UmdTest, SemaphoreIsFreeBetweenAccessesAndMissingBufferIsRefused) {
  EXPECT_EQ(GxoDvdUmdRetryReadSector(0, 1, nullptr), kIoErrorInvalid);
  EXPECT_EQ(GxoDvdUmdReadSectorDiv(0, 1, nullptr), kIoErrorInvalid);
  EXPECT_EQ(GxoDvdUmdReadFile(nullptr, 1, nullptr), kIoErrorInvalid);
  std::vector<uint8_t> buf(100);
  EXPECT_EQ(GxoDvdUmdReadFile("disc0:/PSP_GAME/USRDIR/data/s100.bin", 100, buf.data()), 100);
  EXPECT_EQ(buf, TestBytes(100, 1));
  EXPECT_EQ(GxoUmdIoPoll(), 0);  // taken: nobody else held it
  EXPECT_EQ(GxoUmdIoPoll(), kSceErrorSemaZero);
  EXPECT_EQ(GxoUmdIoSignal(), 0);
}

struct ExitRun : UmdTest {
  void TestBody() override {}
  void Go() { SetUp(); }
};

// A disc access in progress on another thread holds the semaphore inside its read; the exit callback
// runs on AppMain, and the read is let go one (virtual) second after AppMain blocked: only then may the
// program end.
void ExitDuringARead() {
  ExitRun run;
  run.Go();
  PlatformSetLogEnabled(true);
  PlatformDiscHoldReads(true);
  std::thread reader([] { LoadS100(0, nullptr); });
  PlatformDiscWaitHeldRead();
  const SceUID app = sceKernelCreateThread(
      "AppMain", [](SceSize, void*) -> int { return GxoExitCallbackFunc(1, 0, nullptr); }, 21, 0x60000, 0x4000,
      nullptr);
  sceKernelStartThread(app, 0, nullptr);
  const SceUID release = sceKernelCreateThread(
      "release",
      [](SceSize, void*) -> int {
        sceKernelDelayThread(1000000);
        fprintf(stderr, "releasing the read\n");
        PlatformDiscHoldReads(false);
        return 0;
      },
      40, 0x4000, 0, nullptr);
  sceKernelStartThread(release, 0, nullptr);
  reader.join();
  sceKernelWaitThreadEnd(app, nullptr);
  fprintf(stderr, "not ended\n");
  std::_Exit(9);
}

TEST(UmdDeathTest, ExitCallbackWaitsForADiscAccessInProgress) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ExitDuringARead(), ::testing::ExitedWithCode(0),
              "exit 1:0\n\\*\\* WAITTING: GxoExitCallbackFunc\\([0-9]+\\)\n(.|\n)*releasing the read");
}

TEST_F(UmdTest, ModuleSetLoadsFromTheDiscAndUnloads) {
  // the sample disc holds every module file
  GxoUmdShutDown();
  started_ = false;
  GxoSetDiscFileTable(nullptr, 0);
  ASSERT_TRUE(PlatformDiscOpenImage(QUJ_BINARY_DIR "/disc/disc.img"));
  PlatformDiscReset();
  PlatformModulesReset();
  PlatformSetLogEnabled(true);
  ::testing::internal::CaptureStderr();
  GxoLoadModuleSet();
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(PlatformLoadedModuleCount(), 10);  // quj's set
  for (const char* m : {"sc_sascore", "memab", "pspnet_adhoc_matching"})
    EXPECT_TRUE(PlatformModuleLoaded(("disc0:/PSP_GAME/USRDIR/gxodata/" + std::string(m) + ".prx").c_str())) << m;
  EXPECT_NE(log.find("load_module disc0:/PSP_GAME/USRDIR/gxodata/pspnet_adhoc_matching.prx ret = 0x"),
            std::string::npos);
  EXPECT_NE(log.find("PSID: "), std::string::npos);
  EXPECT_NE(log.find("Gxo StartUp End.\n"), std::string::npos);
  EXPECT_EQ(GxoSystemInfo.state[0], 1);
  GxoUnLoadModuleSet();
  EXPECT_EQ(PlatformLoadedModuleCount(), 0);
}

struct ModuleRun : GxoDiscFixture {
  void TestBody() override {}
  void Go() {
    SetUp();
    // every module of quj's set but memab.prx
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const char* m : {"sc_sascore", "audiocodec", "libatrac3plus", "ifhandle", "pspnet", "pspnet_adhoc_auth",
                          "pspnet_adhoc", "pspnet_adhocctl", "pspnet_adhoc_matching"}) {
      const std::string text = std::string("Platform module ") + m + ".prx";
      files.push_back({std::string("USRDIR/gxodata/") + m + ".prx", std::vector<uint8_t>(text.begin(), text.end())});
    }
    MakeDisc(files);
    PlatformSetLogEnabled(true);
    GxoLoadModuleSet();
    std::_Exit(9);
  }
};

// A missing module ends the program after the ones loaded are unloaded: its name on standard error
// and exit code 1 (the console's program ended with 0 and no word).
TEST(ModuleSetDeathTest, AMissingModuleFileEndsTheProgramWithItsNameAfterUnloading) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ModuleRun().Go(), ::testing::ExitedWithCode(1),
              "load_module disc0:/PSP_GAME/USRDIR/gxodata/pspnet.prx(.|\n)*"
              "fatal error : cannot load Module disc0:/PSP_GAME/USRDIR/gxodata/memab.prx\n"
              "GxoLoadModuleSet Error.\n"
              "quj: cannot load the module disc0:/PSP_GAME/USRDIR/gxodata/memab.prx \\(error 0x80010002\\)\n$");
}

TEST(SystemInfo, FrameCounterWrapsAfterADayAndLoadExecLengths) {
  GxoSystemInfo.frameCount = kGxoFrameCountWrap - 1;
  GxoCallbackPump();
  EXPECT_EQ(GxoGetFrameCount(), kGxoFrameCountWrap);
  EXPECT_EQ(GxoGetSecondCount(), kGxoFrameCountWrap / 30);
  GxoCallbackPump();
  EXPECT_EQ(GxoGetFrameCount(), 0u);
  EXPECT_EQ(GxoGetSecondCount(), 0u);

  const struct {
    const char* block;
    uint32_t length;
  } cases[] = {{"\0room\0", 6}, {"\0", 0}, {"a\0", 2}, {"a\0bc\0", 5}, {"ab\0c\0\0", 5}};
  for (const auto& c : cases) EXPECT_EQ(GxoLoadExecArgLength(c.block), c.length);
  EXPECT_EQ(GxoLoadExecArgLength(nullptr), 0u);
}

}  // namespace
