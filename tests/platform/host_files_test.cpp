// The file manager's memory stick and host devices over host folders: open flags, descriptors apart
// from the disc's, names in EUC-JP, and confinement to the device's folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "common/TempFiles.h"
#include "platform/PlatformDisc.h"
#include "platform/PlatformHostFiles.h"

namespace {

namespace fs = std::filesystem;

class HostFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = quj_test::TempPath(std::string("hostfiles_") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/");
    fs::remove_all(root_);  // a repeated run of the test starts from empty folders too
    fs::create_directories(root_ + "ms");
    fs::create_directories(root_ + "outside");
    PlatformHostFilesSetRoot("ms0:", root_ + "ms");
    PlatformHostFilesSetRoot("host0:", root_ + "host");  // made at first use
  }
  std::string root_;
};

TEST_F(HostFilesTest, FlagsDescriptorsAndDevices) {
  const SceUID fd = sceIoOpen("ms0:/a.bin", kIoWriteOnly | kIoCreate | kIoTruncate, 0);
  ASSERT_GE(fd, 0x1000);  // apart from the disc's descriptors
  EXPECT_EQ(sceIoWrite(fd, "hello", 5), 5);
  EXPECT_EQ(sceIoLseek(fd, 0, kIoSeekCur), 5);
  EXPECT_EQ(sceIoClose(fd), 0);
  EXPECT_EQ(sceIoClose(fd), kIoErrorBadFile);
  EXPECT_EQ(sceIoOpen("ms0:/a.bin", kIoWriteOnly | kIoCreate | kIoExclusive, 0), kIoErrorExists);
  const SceUID app = sceIoOpen("MS0:/a.bin", kIoWriteOnly | kIoWriteAppend, 0);
  ASSERT_GE(app, 0);
  EXPECT_EQ(sceIoWrite(app, "!", 1), 1);
  sceIoClose(app);
  const SceUID rd = sceIoOpen("ms0:a.bin", kIoReadOnly, 0);
  char buf[8] = {};
  EXPECT_EQ(sceIoRead(rd, buf, sizeof buf), 6);
  EXPECT_STREQ(buf, "hello!");
  EXPECT_LT(sceIoWrite(rd, "x", 1), 0);  // opened for reading: refused
  sceIoClose(rd);
  EXPECT_EQ(sceIoOpen("ms0:/missing", kIoReadOnly, 0), kIoErrorNoEntry);
  EXPECT_EQ(sceIoOpen("ms0:/", kIoReadOnly, 0), kIoErrorInvalid);  // a folder is not a file
  EXPECT_EQ(sceIoOpen("host0:/made.txt", kIoWriteOnly | kIoCreate, 0) >= 0, true);
  EXPECT_TRUE(fs::exists(root_ + "host/made.txt"));
  EXPECT_EQ(sceIoRemove("disc0:/PSP_GAME/x"), kIoErrorReadOnly);
  EXPECT_EQ(sceIoRemove("nul0:/x"), kIoErrorNoDevice);
}

TEST_F(HostFilesTest, NamesAreEucJpAndStayInsideTheirFolder) {
  EXPECT_EQ(sceIoMkdir("ms0:/\xC6\xFC\xB5\xAD", 0777), 0);  // 日記
  EXPECT_TRUE(fs::is_directory(root_ + "ms/日記"));
  EXPECT_EQ(sceIoRmdir("ms0:/\xC6\xFC\xB5\xAD"), 0);
  EXPECT_EQ(sceIoOpen("ms0:/\xFF\xFF", kIoReadOnly, 0), kIoErrorInvalid);  // not EUC-JP
  fs::create_symlink(root_ + "outside", root_ + "ms/link");
  struct Case {
    const char* path;
    bool inside;
  };
  const Case cases[] = {
      {"ms0:/x/../y", true},  {"ms0:/./y", true},   {"ms0:/..", false},        {"ms0:/x/../../y", false},
      {"ms0:/link/y", false}, {"ms0:/link", false}, {"host0:/../ms/y", false}, {"ms0://y", true},
  };
  for (const Case& c : cases) {
    const std::string host = PlatformHostFilesResolve(c.path);
    EXPECT_EQ(!host.empty(), c.inside) << c.path;
    if (c.inside) {
      EXPECT_EQ(fs::path(host).filename(), "y") << c.path;
    }
  }
  EXPECT_EQ(sceIoOpen("ms0:/../escape", kIoWriteOnly | kIoCreate, 0), kIoErrorPermission);
  EXPECT_EQ(sceIoRename("ms0:/a", "ms0:/link/a"), kIoErrorPermission);
  EXPECT_FALSE(fs::exists(root_ + "escape"));
}

}  // namespace
