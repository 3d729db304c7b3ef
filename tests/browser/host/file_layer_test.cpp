// The browser's file layer over the platform's memory stick and host devices: device prefixes, open
// modes, one opening per path, whole-file reads and writes, Japanese names, and paths that would leave
// their device's folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "BrowserPoolFixture.h"
#include "browser/host/os/FileLayer.h"
#include "common/TempFiles.h"
#include "platform/PlatformHostFiles.h"

namespace {

namespace fs = std::filesystem;
using quj_test::ReadText;
using quj_test::TempPath;
using quj_test::WriteFile;

// Runs the browser's file calls against two temporary host folders that stand in for ms0: and
// host0:, then looks at the same files from the host side to check the result. SetUp makes the
// folders and maps them to their device prefixes before file_init, so every test body starts with
// a ready layer. TearDown expects file_term to succeed, and since that call returns -1 while a
// file is open, a test that leaves a handle open fails there.
class FileLayerTest : public quj_test::BrowserPoolTest {
 protected:
  void SetUp() override {
    BrowserPoolTest::SetUp();
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The running test's name is part of the path, so files left by one test of this fixture are
    // not found by another.
    base_ = TempPath("files_" + name + "/");
    ms_ = base_ + "ms0/";
    host_ = base_ + "host0/";
    fs::create_directories(ms_);
    fs::create_directories(host_);
    // A sibling of both device folders, so a device path reaches it only by climbing out with ".."
    // or by following a link.
    fs::create_directories(base_ + "outside");
    PlatformHostFilesSetRoot("ms0:", ms_);
    PlatformHostFilesSetRoot("host0:", host_);
    ASSERT_EQ(file_init(), 0);
  }
  void TearDown() override { EXPECT_EQ(file_term(), 0); }

  std::string ReadAll(const char* path) {
    int n = -1;
    char* b = file_readAll(path, &n);
    if (!b) return "<none>";
    std::string s(b, size_t(n));
    E_free(nullptr, b);
    return s;
  }

  std::string base_, ms_, host_;
};

TEST_F(FileLayerTest, OnlyTheThreeDevicesAreAccepted) {
  struct Case {
    const char* path;
    bool opens;
  };
  // The prefix is matched without regard to letter case and needs its colon, so "ms0" is refused.
  // The slash after the colon is optional: "host0:d.txt" lands in the host0 folder like
  // "Host0:/c.txt".
  const Case cases[] = {
      {"ms0:/a.txt", true},  {"MS0:/b.txt", true},   {"Host0:/c.txt", true},
      {"host0:d.txt", true}, {"umd0:/e.txt", false}, {"/tmp/f.txt", false},
      {"f.txt", false},      {"ftp0:/g.txt", false}, {"", false},
      {"ms0", false},
  };
  // Mode "wb" creates the file, so a null handle here comes from the path and not from a file that
  // is absent.
  for (const Case& c : cases) {
    file_Handle f = file_open(c.path, "wb");
    EXPECT_EQ(f != nullptr, c.opens) << c.path;
    if (f) {
      EXPECT_EQ(file_close(f), 0);
    }
  }
  EXPECT_TRUE(fs::exists(ms_ + "a.txt"));
  EXPECT_TRUE(fs::exists(ms_ + "b.txt"));
  EXPECT_TRUE(fs::exists(host_ + "c.txt"));
  EXPECT_TRUE(fs::exists(host_ + "d.txt"));
  EXPECT_EQ(file_open("disc0:/PSP_GAME/new.txt", "wb"), nullptr);  // the disc is read only
  EXPECT_EQ(file_open(nullptr, "rb"), nullptr);
}

TEST_F(FileLayerTest, EveryOpenModeReadsWritesCreatesAndAppends) {
  struct Case {
    const char* mode;
    bool existing;      // the file holds "old" before
    const char* write;  // written after opening ("" nothing)
    bool readsBack;     // reading from the start gives the file's bytes
    const char* after;  // the file afterwards ("<none>": it does not exist)
  };
  const Case cases[] = {
      {"r", false, "", false, "<none>"},  {"r", true, "new", true, "old"},  // not writable: the write fails
      {"rb", true, "", true, "old"},      {"r+", true, "N", true, "Nld"},
      {"rb+", true, "NE", true, "NEd"},   {"w", true, "new", false, "new"},
      {"wb", false, "new", false, "new"}, {"w+", true, "new", true, "new"},
      {"wb+", false, "x", true, "x"},     {"a", true, "new", false, "oldnew"},
      {"ab", false, "new", false, "new"}, {"a+", true, "+", true, "old+"},
      {"ab+", true, "+", true, "old+"},   {"q", true, "new", false, "oldnew"},  // any other letter appends
  };
  // A number per case gives each its own file; otherwise the "old" of one case or the output of
  // another would leak into the next.
  int i = 0;
  for (const Case& c : cases) {
    const std::string name = "mode" + std::to_string(i++) + ".txt";
    const std::string path = "ms0:/" + name;
    if (c.existing) WriteFile(ms_ + name, "old");
    file_Handle f = file_open(path.c_str(), c.mode);
    // The read modes do not create a file, so there is no handle to use or close.
    if (!c.existing && c.mode[0] == 'r') {
      EXPECT_EQ(f, nullptr) << c.mode;
      continue;
    }
    ASSERT_NE(f, nullptr) << c.mode;
    // The count written is not checked here, because mode "r" is meant to fail; the final contents
    // show whether the write took effect. With "r+", "N" over "old" leaves "Nld", as opening does
    // not truncate.
    if (*c.write) file_write(c.write, 1, int(std::strlen(c.write)), f);
    char buf[16] = {};
    // Without going back to the start, a "w+" file holding "new" would be read from position 3,
    // its end, and give nothing.
    file_seek(f, 0, 0);
    const int got = file_read(buf, 1, 15, f);
    EXPECT_EQ(got > 0, c.readsBack) << c.mode;
    EXPECT_EQ(file_close(f), 0);
    // ReadAll opens the path again, which works only after the close above, since a path can be
    // open once at a time.
    EXPECT_EQ(ReadAll(path.c_str()), c.after) << c.mode;
  }
}

TEST_F(FileLayerTest, APathIsOpenOnceAndTheLayerEndsOnlyWhenAllAreClosed) {
  file_Handle f = file_open("ms0:/once.txt", "wb");
  ASSERT_NE(f, nullptr);
  // Even a reader is refused while the writer holds the path.
  EXPECT_EQ(file_open("ms0:/once.txt", "rb"), nullptr);
  EXPECT_EQ(file_term(), -1);
  // The refused file_term has left the layer running, so the handle can still be closed below.
  EXPECT_EQ(file_isReady(), 0);
  EXPECT_EQ(file_close(f), 0);
  EXPECT_EQ(file_close(f), -1);
  f = file_open("ms0:/once.txt", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(file_close(f), 0);
}

// The calls build the 13 bytes "first\nxsecond": 6 with the newline, 1 for the character and 6 for
// the last word. The later reads and seeks are checked against that layout.
TEST_F(FileLayerTest, CharactersLinesAndPositions) {
  file_Handle f = file_open("host0:/lines.txt", "wb+");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(file_puts("first\nnot this", f), 0);  // up to the newline
  // Only the low byte is written and returned: 0x178 becomes 0x78, which is 'x'.
  EXPECT_EQ(file_putc(0x178, f), 0x78);
  EXPECT_EQ(file_puts("second", f), 0);
  EXPECT_EQ(file_tell(f), 13);
  EXPECT_EQ(file_seek(f, 0, 0), 0);
  char line[8];
  // The newline is consumed but not stored. The buffer of 8 had room for it, so it was dropped and
  // not cut off.
  EXPECT_STREQ(file_gets(line, sizeof line, f), "first");
  EXPECT_STREQ(file_gets(line, 4, f), "xse");  // size - 1 bytes
  EXPECT_STREQ(file_gets(line, sizeof line, f), "cond");
  EXPECT_EQ(file_gets(line, sizeof line, f), nullptr);
  EXPECT_EQ(file_getc(f), -1);
  // The seek returns the new position: 2 back from the end at 13 is 11, where the 'n' of "second"
  // stands.
  EXPECT_EQ(file_seek(f, -2, 2), 11);
  EXPECT_EQ(file_getc(f), 'n');
  EXPECT_EQ(file_close(f), 0);
  EXPECT_EQ(file_getc(f), -1);  // closed: unknown handle
  EXPECT_EQ(file_putc('a', f), -1);
  // Block reads and writes report a count, so an unknown handle gives 0 here and not -1.
  EXPECT_EQ(file_read(line, 1, 1, f), 0);
  EXPECT_EQ(file_write("a", 1, 1, f), 0);
}

TEST_F(FileLayerTest, WholeFilesAndNames) {
  // A length of zero is refused before the file is opened, so not even an empty file appears.
  EXPECT_EQ(file_writeAll("ms0:/all.bin", "abc", 0, 0), FILE_ERR_ARGUMENT);
  EXPECT_FALSE(fs::exists(ms_ + "all.bin"));
  EXPECT_EQ(file_writeAll("", "abc", 3, 0), FILE_ERR_ARGUMENT);
  EXPECT_EQ(file_writeAll("ms0:/all.bin", "abc", 3, 0), 0);
  // With 3 as the last argument the second write lands after the first three bytes and keeps them.
  EXPECT_EQ(file_writeAll("ms0:/all.bin", "def", 3, 3), 0);
  EXPECT_EQ(ReadAll("ms0:/all.bin"), "abcdef");
  EXPECT_EQ(file_writeAll("ms0:/no/such/folder.bin", "x", 1, 0), FILE_ERR_OPEN);
  WriteFile(ms_ + "empty.txt", "");
  // Starting from -1 shows that the call itself stores the 0. An empty file still gives a block,
  // holding just the terminating zero, while a missing one gives null.
  int n = -1;
  char* b = file_readAll("ms0:/empty.txt", &n);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(E_blockPayload(nullptr, b), 8);  // one byte asked
  E_free(nullptr, b);
  EXPECT_EQ(file_readAll("ms0:/missing", &n), nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(file_readAll("", &n), nullptr);

  EXPECT_EQ(file_mkdir("ms0:/dir"), 0);
  EXPECT_EQ(file_mkdir("ms0:/dir"), -1);
  EXPECT_EQ(file_rename("ms0:/all.bin", "ms0:/dir/moved.bin"), 0);
  EXPECT_EQ(ReadAll("ms0:/dir/moved.bin"), "abcdef");
  EXPECT_EQ(file_rename("ms0:/dir/moved.bin", "host0:/moved.bin"), -1);  // not across devices
  EXPECT_EQ(file_rmdir("ms0:/dir"), -1);                                 // not empty
  // Succeeds only because the refused move across devices left the file where it was. It must go
  // before the folder can be removed.
  EXPECT_EQ(file_remove("ms0:/dir/moved.bin"), 0);
  EXPECT_EQ(file_remove("ms0:/dir/moved.bin"), -1);
  EXPECT_EQ(file_rmdir("ms0:/dir"), 0);
  EXPECT_EQ(file_delete(""), FILE_ERR_ARGUMENT);
  EXPECT_EQ(file_delete("ms0:/empty.txt"), 0);
  EXPECT_FALSE(fs::exists(ms_ + "empty.txt"));
  EXPECT_EQ(file_openDir("ms0:/"), nullptr);
  EXPECT_EQ(file_readDir(nullptr), nullptr);
  EXPECT_EQ(file_closeDir(nullptr), 0);
}

TEST_F(FileLayerTest, JapaneseNamesAndNoBreakSpaces) {
  EXPECT_EQ(file_mkdir("ms0:/日記"), 0);
  // The length is in bytes, not characters: the two characters of the text take 6 in UTF-8. Only
  // the name is converted, the contents are stored as given.
  EXPECT_EQ(file_writeAll("ms0:/日記/ボトルメール.txt", "手紙", int(std::strlen("手紙")), 0), 0);
  EXPECT_EQ(ReadText(ms_ + "日記/ボトルメール.txt"), "手紙");  // the host sees the name in UTF-8
  EXPECT_EQ(ReadAll("ms0:/日記/ボトルメール.txt"), "手紙");
  char* euc = file_convertPath("ms0:/日記");
  ASSERT_NE(euc, nullptr);
  EXPECT_STREQ(euc, "ms0:/\xC6\xFC\xB5\xAD");  // the EUC-JP bytes the file manager is given
  E_free(nullptr, euc);
  EXPECT_EQ(file_convertPath(""), nullptr);
  EXPECT_EQ(file_convertPath(nullptr), nullptr);

  WriteFile(ms_ + "a b.txt", "spaced");
  // The literal is split because a hex escape takes every hex digit that follows, and the 'b'
  // would become part of \xA0.
  EXPECT_EQ(ReadAll("ms0:/a\xC2\xA0"
                    "b.txt"),
            "spaced");  // U+00A0 opens the name with a space
}

TEST_F(FileLayerTest, PathsThatLeaveTheirDevicesFolderAreRefused) {
  WriteFile(base_ + "outside/secret.txt", "secret");
  WriteFile(ms_ + "inside.txt", "inside");
  fs::create_directories(ms_ + "sub");
  fs::create_symlink(base_ + "outside", ms_ + "out");
  fs::create_symlink(base_ + "outside/secret.txt", ms_ + "secret-link");
  // The link's target does not exist, so opening it with "wb" would create a file outside the
  // device folder if the link were followed.
  fs::create_symlink(base_ + "outside/none.txt", ms_ + "dangling");
  fs::create_symlink(ms_ + "sub", ms_ + "sub-link");
  struct Case {
    const char* path;
    const char* mode;
  };
  // Both reading and creating are tried, through "..", through a linked folder and through linked
  // files. In the overlong case, the bytes C0 AE carry the bits of 0x2E, a '.', for a decoder that
  // accepts two bytes for it.
  const Case refused[] = {
      {"ms0:/../outside/secret.txt", "rb"},
      {"ms0:/sub/../../outside/secret.txt", "rb"},
      {"ms0:/../escaped.txt", "wb"},
      {"host0:/..", "rb"},
      {"ms0:/\xC0\xAE\xC0\xAE/outside/secret.txt", "rb"},  // an overlong ".." in UTF-8
      {"ms0:/out/secret.txt", "rb"},
      {"ms0:/out/new.txt", "wb"},
      {"ms0:/secret-link", "rb"},
      {"ms0:/dangling", "wb"},
  };
  for (const Case& c : refused) EXPECT_EQ(file_open(c.path, c.mode), nullptr) << c.path;
  EXPECT_EQ(file_remove("ms0:/../outside/secret.txt"), -1);
  EXPECT_EQ(file_rename("ms0:/inside.txt", "ms0:/../outside/moved.txt"), -1);
  EXPECT_EQ(file_mkdir("ms0:/../made"), -1);
  // The error returns alone would not show a side effect, so the host folder is checked for
  // changed or newly made files.
  EXPECT_EQ(ReadText(base_ + "outside/secret.txt"), "secret");
  EXPECT_FALSE(fs::exists(base_ + "escaped.txt"));
  EXPECT_FALSE(fs::exists(base_ + "outside/new.txt"));
  EXPECT_FALSE(fs::exists(base_ + "outside/none.txt"));
  EXPECT_FALSE(fs::exists(base_ + "made"));
  // what stays inside is fine, through ".." and links alike
  EXPECT_EQ(ReadAll("ms0:/sub/../inside.txt"), "inside");
  // Links as such are not refused: this one ends in the device's own "sub" folder, where the next
  // check finds the file.
  EXPECT_EQ(file_writeAll("ms0:/sub-link/in.txt", "in", 2, 0), 0);
  EXPECT_EQ(ReadText(ms_ + "sub/in.txt"), "in");
}

TEST_F(FileLayerTest, FilesAreCreatedReadable) {
  // The mask is fixed so the result does not depend on the environment: 0666 without 022 is 0644.
  // It applies to the whole process, so it is restored before the ASSERT below can leave the test.
  const mode_t old = umask(022);
  EXPECT_EQ(file_writeAll("ms0:/readable.txt", "x", 1, 0), 0);
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat((ms_ + "readable.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

}  // namespace
