// The file manager over a disc image, the drive states and callbacks, injected faults, the module
// stand-in and load-and-execute's mapping.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "common/TempFiles.h"
#include "common/ThreadWait.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformDisc.h"
#include "platform/PlatformKernel.h"
#include "platform/PlatformModule.h"
#include "tools/discbuild/DiscWriter.h"

namespace {

constexpr ScePspDateTime kStart{2006, 4, 1, 10, 0, 0, 0};

// Byte i is seed + 7 * i modulo 256, so a test can rebuild a file's expected content from its size
// and seed: Bytes(100, 1) begins 1, 8, 15.
std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; i++) v[i] = uint8_t(seed + i * 7);
  return v;
}

// Adds no terminating zero, so the file is exactly as long as the text.
std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class DiscTest : public ::testing::Test {
 protected:
  // Runs once for the suite: all tests read the same image, and entries_ keeps the table that
  // SectorOf searches.
  static void SetUpTestSuite() {
    image_ = quj_test::TempPath("disc_test.img");
    std::string error;
    // The module test depends on these contents: pspnet.prx has the whole marker text, libssl.prx
    // has it cut short and libfont.prx has only pattern bytes. memab.prx and quj.psp.prx are
    // absent and serve as the missing files.
    ASSERT_TRUE(DiscWriteImage({{"PSP_GAME/USRDIR/data/quj.ini", "", Bytes(100, 1)},
                                {"PSP_GAME/USRDIR/data/big.bin", "", Bytes(5000, 2)},
                                {"PSP_GAME/USRDIR/gxodata/pspnet.prx", "", Text("Platform module pspnet.prx")},
                                {"PSP_GAME/USRDIR/gxodata/libssl.prx", "", Text("Platform modul")},
                                {"PSP_GAME/USRDIR/gxodata/libfont.prx", "", Bytes(40, 5)},
                                {"PSP_GAME/USRDIR/netquj.psp.prx", "", Bytes(10, 4)}},
                               image_, 1000, &entries_, &error))
        << error;
  }
  static void TearDownTestSuite() { std::filesystem::remove(image_); }
  void SetUp() override {
    PlatformClockUseVirtualTime(kStart);
    ASSERT_TRUE(PlatformDiscOpenImage(image_.c_str()));
    PlatformDiscReset();
    PlatformModulesReset();
    // A drive that is not activated refuses raw reads with kUmdErrorNotReady, so every test begins
    // with an activated one.
    ASSERT_EQ(sceUmdActivate(1, "disc0:"), 0);
  }
  void TearDown() override { PlatformDiscReset(); }
  // An unknown name gives 0 without failing the test, so a misspelt path would quietly point at
  // the start of the image.
  uint32_t SectorOf(const char* name) {
    for (const DiscTableEntry& e : entries_)
      if (e.name == name) return e.sector;
    return 0;
  }
  static std::string image_;
  static std::vector<DiscTableEntry> entries_;
};
std::string DiscTest::image_;
std::vector<DiscTableEntry> DiscTest::entries_;

TEST_F(DiscTest, RawDeviceReadsAndSeeksBySector) {
  const SceUID fd = sceIoOpen("umd0:", kIoReadOnly, 0644);
  ASSERT_GE(fd, 0);
  const uint32_t big = SectorOf("PSP_GAME/USRDIR/data/big.bin");
  EXPECT_EQ(sceIoLseek(fd, big, kIoSeekSet), int64_t(big));
  // The 0xee fill shows that the padding is really written: 5000 bytes need three sectors of 2048,
  // and the 1144 bytes left over must come back as 0.
  std::vector<uint8_t> buf(3 * 2048, 0xee);
  EXPECT_EQ(sceIoRead(fd, buf.data(), 3), 3);  // counts sectors
  EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 5000, Bytes(5000, 2).begin()));
  EXPECT_EQ(buf[5000], 0);  // the rest of the last sector is padding
  EXPECT_EQ(sceIoLseek(fd, 0, kIoSeekCur), int64_t(big + 3));
  // at the end of the image a read comes back short
  const int64_t last = sceIoLseek(fd, -1, kIoSeekEnd);
  // The seek left one sector before the end, so a request for three returns 1 and the position
  // moves by 1.
  EXPECT_EQ(sceIoRead(fd, buf.data(), 3), 1);
  EXPECT_EQ(sceIoLseek(fd, 0, kIoSeekCur), last + 1);
  EXPECT_EQ(sceIoClose(fd), 0);
  EXPECT_EQ(sceIoClose(fd), kIoErrorBadFile);
}

TEST_F(DiscTest, Disc0PathsServeTheImagesFilesByByte) {
  const SceUID fd = sceIoOpen("disc0:/PSP_GAME/USRDIR/data/quj.ini", kIoReadOnly, 0);
  ASSERT_GE(fd, 0);
  std::vector<uint8_t> buf(200, 0);
  EXPECT_EQ(sceIoRead(fd, buf.data(), 60), 60);
  // 60 of the 100 bytes are already read, so a request for 140 gets the remaining 40.
  EXPECT_EQ(sceIoRead(fd, buf.data() + 60, 140), 40);  // stops at the file's end
  EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 100, Bytes(100, 1).begin()));
  EXPECT_EQ(sceIoLseek(fd, 0, kIoSeekEnd), 100);
  sceIoClose(fd);

  const struct {
    const char* path;
    int flags;
    int error;
  } refused[] = {
      {"disc0:/PSP_GAME/USRDIR/data/none.ini", kIoReadOnly, kIoErrorNoEntry},
      {"disc0:/PSP_GAME/USRDIR/data/quj.ini", kIoWriteOnly | kIoCreate | kIoTruncate, kIoErrorReadOnly},
      {"flash0:/kd/x.prx", kIoReadOnly, kIoErrorNoDevice},
  };
  // In order: a file that is not on the disc, an attempt to write to read-only media, and a device
  // that is not served. Each has its own error code.
  for (const auto& r : refused) EXPECT_EQ(sceIoOpen(r.path, r.flags, 0644), r.error) << r.path;
  EXPECT_TRUE(PlatformDiscHasFile("disc0:/PSP_GAME/USRDIR/gxodata/pspnet.prx"));
  EXPECT_FALSE(PlatformDiscHasFile("disc0:/PSP_GAME/USRDIR/gxodata/memab.prx"));
}

TEST_F(DiscTest, DriveStatesFollowTheDisc) {
  EXPECT_EQ(sceUmdGetDriveStat(), kUmdPresent | kUmdReady | kUmdReadable);
  std::vector<uint8_t> buf(2048);
  const SceUID fd = sceIoOpen("umd0:", kIoReadOnly, 0);
  ASSERT_GE(fd, 0);
  // The descriptor stays open while the disc is out; after the insert it reads again without a new
  // open or activation.
  PlatformDiscRemove();
  EXPECT_EQ(sceUmdGetDriveStat(), kUmdNotPresent);
  EXPECT_EQ(sceIoRead(fd, buf.data(), 1), kUmdErrorNoDisc);
  PlatformDiscInsert();
  EXPECT_EQ(sceIoRead(fd, buf.data(), 1), 1);
  PlatformDiscSuspend(true);
  EXPECT_EQ(sceUmdGetDriveStat(), kUmdPresent | kUmdNotReady);
  EXPECT_EQ(sceIoRead(fd, buf.data(), 1), kUmdErrorNotReady);
  PlatformDiscSuspend(false);
  EXPECT_EQ(sceUmdDeactivate(1, "disc0:"), 0);
  // Deactivation takes away only the readable flag: the disc is still present and ready, yet reads
  // are refused.
  EXPECT_EQ(sceUmdGetDriveStat(), kUmdPresent | kUmdReady);
  EXPECT_EQ(sceIoRead(fd, buf.data(), 1), kUmdErrorNotReady);
  EXPECT_EQ(sceUmdActivate(1, "ms0:"), kIoErrorInvalid);
  sceIoClose(fd);
}

TEST_F(DiscTest, InjectedErrorsHitTheirOperationsOnce) {
  std::vector<uint8_t> buf(2048);
  // Without a count the error hits one operation, so the second open succeeds.
  PlatformDiscInjectError(PlatformDiscOp::Open, int(0x80010013u));
  EXPECT_EQ(sceIoOpen("umd0:", kIoReadOnly, 0), int(0x80010013u));
  const SceUID fd = sceIoOpen("umd0:", kIoReadOnly, 0);
  ASSERT_GE(fd, 0);
  // The count of 2 is shared by both kinds of read: the plain one and the asynchronous one each
  // use up one, and the third read works.
  PlatformDiscInjectError(PlatformDiscOp::Read, int(0x8001b003u), 2);
  EXPECT_EQ(sceIoRead(fd, buf.data(), 1), int(0x8001b003u));
  EXPECT_EQ(sceIoReadAsync(fd, buf.data(), 1), int(0x8001b003u));  // asynchronous reads too
  EXPECT_EQ(sceIoRead(fd, buf.data(), 1), 1);
  PlatformDiscInjectError(PlatformDiscOp::Seek, int(0x80010016u));
  // The code is cast to int before it is widened, so the sign extends and the 64-bit result stays
  // negative like other errors.
  EXPECT_EQ(sceIoLseek(fd, 0, kIoSeekSet), int64_t(int(0x80010016u)));
  EXPECT_EQ(sceIoLseek(fd, 0, kIoSeekSet), 0);
  sceIoClose(fd);
}

TEST_F(DiscTest, AsynchronousReadsEndAfterTheirPolls) {
  std::vector<uint8_t> buf(2 * 2048);
  const SceUID fd = sceIoOpen("umd0:", kIoReadOnly, 0);
  sceIoLseek(fd, SectorOf("PSP_GAME/USRDIR/data/big.bin"), kIoSeekSet);
  int64_t result = -1;
  // With no read started there is nothing to poll, which is an error and not a finished result.
  EXPECT_EQ(sceIoPollAsync(fd, &result), kIoErrorNoAsync);
  PlatformDiscSetAsyncPolls(2);
  ASSERT_EQ(sceIoReadAsync(fd, buf.data(), 2), 0);
  // A descriptor runs one asynchronous read at a time; the refused second request leaves the first
  // running.
  EXPECT_EQ(sceIoReadAsync(fd, buf.data(), 2), kIoErrorAsyncBusy);
  // With two polls set, the first two answer 1 for still running; the third answers 0 and stores
  // the result, here 2 sectors.
  EXPECT_EQ(sceIoPollAsync(fd, &result), 1);
  EXPECT_EQ(sceIoPollAsync(fd, &result), 1);
  EXPECT_EQ(sceIoPollAsync(fd, &result), 0);
  EXPECT_EQ(result, 2);
  // a suspend while a read runs: busy until the drive is back, then it ends in an error
  ASSERT_EQ(sceIoReadAsync(fd, buf.data(), 1), 0);
  PlatformDiscSuspend(true);
  // Four polls are more than the two that normally end a read, so it is the suspend that keeps it
  // busy.
  for (int i = 0; i < 4; i++) EXPECT_EQ(sceIoPollAsync(fd, &result), 1);
  PlatformDiscSuspend(false);
  EXPECT_EQ(sceIoPollAsync(fd, &result), 0);
  // The poll itself returns 0 because the read is over; the failure arrives only through result.
  EXPECT_EQ(result, kUmdErrorNotReady);
  sceIoClose(fd);
}

// Globals, because a lambda passed as a plain function pointer cannot capture local variables.
int gCallbackCount;
int gCallbackArg;

TEST_F(DiscTest, StateChangesWakeWaitersAndNotifyDiscCallbacks) {
  const SceUID cb = sceKernelCreateCallback(
      "UMD",
      [](int count, int arg, void*) -> int {
        gCallbackCount += count;
        gCallbackArg = arg;
        return 0;
      },
      nullptr);
  ASSERT_GT(cb, 0);
  ASSERT_EQ(sceUmdRegisterUMDCallBack(cb), 0);
  gCallbackCount = 0;
  PlatformDiscRemove();
  // The removal is delivered when this thread checks its callbacks, and the drive state arrives as
  // arg.
  EXPECT_EQ(sceKernelCheckCallback(), 1);
  EXPECT_EQ(gCallbackArg, kUmdNotPresent);

  // a kernel thread waits for the disc, without time-out, until it is put back
  const SceUID th = sceKernelCreateThread(
      "waiter", [](SceSize, void*) -> int { return sceUmdWaitDriveStatCB(kUmdPresent, 0); }, 40, 0x4000, 0, nullptr);
  ASSERT_EQ(sceKernelStartThread(th, 0, nullptr), 0);
  // The disc is still out, so this limited wait times out while the thread's unlimited one must go
  // on.
  EXPECT_EQ(sceUmdWaitDriveStatWithTimer(kUmdPresent, 1000), kSceErrorWaitTimeout);
  PlatformDiscInsert();
  EXPECT_EQ(quj_test::WaitThreadEnd(th), 0);
  sceKernelDeleteThread(th);
  sceKernelCheckCallback();
  EXPECT_EQ(gCallbackArg, kUmdPresent | kUmdReady | kUmdReadable);
  // Unregistered before it is deleted, so the drive does not keep the id of a callback that is
  // gone.
  sceUmdUnRegisterUMDCallBack(cb);
  sceKernelDeleteCallback(cb);
}

TEST_F(DiscTest, ModulesLoadWhenTheirFileIsOnTheDisc) {
  const SceUID id = sceKernelLoadModule("disc0:/PSP_GAME/USRDIR/gxodata/pspnet.prx", 0, nullptr);
  ASSERT_GE(id, 0);
  EXPECT_GE(sceKernelStartModule(id, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(PlatformModuleLoaded("disc0:/PSP_GAME/USRDIR/gxodata/pspnet.prx"));
  EXPECT_EQ(sceKernelLoadModule("disc0:/PSP_GAME/USRDIR/gxodata/memab.prx", 0, nullptr), kIoErrorNoEntry);
  // a file that holds no module (damaged, or cut short) does not load
  EXPECT_EQ(sceKernelLoadModule("disc0:/PSP_GAME/USRDIR/gxodata/libssl.prx", 0, nullptr), kModuleErrorNotAModule);
  EXPECT_EQ(sceKernelLoadModule("disc0:/PSP_GAME/USRDIR/gxodata/libfont.prx", 0, nullptr), kModuleErrorNotAModule);
  // This same path loaded above, so the failure can come only from the injected error.
  PlatformDiscInjectError(PlatformDiscOp::LoadModule, int(0x80020190u));
  EXPECT_EQ(sceKernelLoadModule("disc0:/PSP_GAME/USRDIR/gxodata/pspnet.prx", 0, nullptr), int(0x80020190u));
  // Stop comes before unload; once unloaded, the id is no longer known and a second unload fails.
  EXPECT_GE(sceKernelStopModule(id, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_GE(sceKernelUnloadModule(id), 0);
  EXPECT_EQ(PlatformLoadedModuleCount(), 0);
  EXPECT_EQ(sceKernelUnloadModule(id), kModuleErrorUnknownModule);
}

TEST_F(DiscTest, LoadExecMapsModulePathsToThePrograms) {
  // The mapping looks at the path alone: quj.psp.prx gives its program although this disc lacks
  // the file, and an unrecognised name gives an empty string.
  EXPECT_EQ(PlatformLoadExecProgram("disc0:/PSP_GAME/USRDIR/quj.psp.prx"), "quj");
  EXPECT_EQ(PlatformLoadExecProgram("disc0:/PSP_GAME/USRDIR/netquj.psp.prx"), "netquj");
  EXPECT_EQ(PlatformLoadExecProgram("disc0:/PSP_GAME/USRDIR/other.prx"), "");
  // quj.psp.prx is not on this disc: refused like any missing file
  EXPECT_EQ(sceKernelLoadExec("disc0:/PSP_GAME/USRDIR/quj.psp.prx", nullptr), kIoErrorNoEntry);
  EXPECT_EXIT(sceKernelLoadExec("disc0:/PSP_GAME/USRDIR/netbquj.psp.prx", nullptr), ::testing::ExitedWithCode(0), "");
}

}  // namespace
