// The programs on the sample disc: quj's room PC saves and launches netquj on the save; a disc image
// the programs cannot use and a module they cannot load end them at start-up with a message, and so
// does a save folder they cannot use.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/TempFiles.h"
#include "tools/discbuild/DiscWriter.h"

namespace {

const std::string kBin = QUJ_BINARY_DIR;
const std::string kSampleDisc = kBin + "/disc/disc.img";

struct ProgramRun {
  int status;
  std::string out;
};

ProgramRun RunCommand(const std::string& command) {
  ProgramRun r{-1, {}};
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  r.status = pclose(p);
  return r;
}

// The room PC's home page entry: the terms agreed to (left, circle), the game saved, then netquj
// started by load-and-execute on that save. The runner is copied beside a link to netquj, where
// load-and-execute looks for the other program. (netquj's return to quj with "room" is the online
// end-to-end test's.)
TEST(Launch, TheRoomPcSavesAndStartsNetqujOnTheSave) {
  namespace fs = std::filesystem;
  const std::string dir = quj_test::TempPath("launch-pc");
  fs::remove_all(dir);
  fs::create_directories(dir + "/save");
  fs::copy_file(QUJ_WINDOW_RUN, dir + "/quj_window_run");
  fs::permissions(dir + "/quj_window_run", fs::perms::owner_exec, fs::perm_options::add);
  fs::create_symlink(kBin + "/apps/netquj/netquj", dir + "/netquj");
  quj_test::WriteFile(dir + "/pc.pad", std::string("40 tap:circle\n56 tap:circle\n80 tap:left\n84 tap:circle\n"));
  const ProgramRun r = RunCommand("'" + dir + "/quj_window_run' --disc " + kSampleDisc + " --save '" + dir +
                                  "/save' --headless --scene room --start-time '2006-07-15 12:00:00' --frames 300" +
                                  " --pad-script '" + dir + "/pc.pad' --trace 2>&1");
  ASSERT_TRUE(WIFEXITED(r.status)) << r.out;
  EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.out;
  // the two programs write to the same output, one after the other
  const char* steps[] = {"mode enter 1\n", "save write REVO.BIN\n", "load-exec netquj\n",
                         "start mode 6 launch flag 0 launch argc 0 room 0\n", "save load REVO.BIN\n"};
  size_t at = 0;
  for (const char* s : steps) {
    const size_t found = r.out.find(s, at);
    ASSERT_NE(found, std::string::npos) << "missing \"" << s << "\" after offset " << at << " in:\n" << r.out;
    at = found + strlen(s);
  }
  EXPECT_EQ(r.out.find("load-exec", at), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(dir + "/save/ZQPV482130000/REVO.BIN"));
}

// The sample disc's files without one, laid out again: an image the programs' file table was not
// made from.
std::vector<uint8_t> DiscWithout(const std::string& name) {
  std::vector<DiscTableEntry> entries;
  std::string error;
  EXPECT_TRUE(DiscReadDirectory(kSampleDisc, &entries, &error)) << error;
  const std::vector<uint8_t> disc = quj_test::ReadFile(kSampleDisc);
  std::vector<DiscFile> files;
  for (const DiscTableEntry& e : entries) {
    if (e.name == name) continue;
    const auto at = disc.begin() + std::ptrdiff_t(e.sector) * 2048;
    files.push_back({e.name, "", std::vector<uint8_t>(at, at + e.size)});
  }
  const std::string image = quj_test::TempPath("other-table.img");
  EXPECT_TRUE(DiscWriteImage(files, image, kDiscDefaultCapacitySectors, nullptr, &error)) << error;
  return quj_test::ReadFile(image);
}

// A disc image the program cannot use is refused before start-up: one line on standard error naming
// the file and the fault, exit code 1 (not a signal), nothing started.
TEST(Launch, ADiscImageTheProgramCannotUseIsRefusedBeforeStartUp) {
  std::vector<uint8_t> truncated = quj_test::ReadFile(kSampleDisc);
  truncated.resize(truncated.size() - 3000);
  std::vector<uint8_t> random(64 * 1024);
  uint32_t seed = 11;
  for (uint8_t& b : random) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  enum class Make { Nothing, File, Folder };
  const struct {
    const char* what;
    Make make;
    std::vector<uint8_t> bytes;
    const char* fault;
  } cases[] = {
      {"missing", Make::Nothing, {}, ": No such file or directory\n"},
      {"a folder", Make::Folder, {}, ": Is a directory\n"},
      {"truncated", Make::File, truncated, ": truncated: "},
      {"random bytes", Make::File, random, ": not a disc image\n"},
      {"another file table", Make::File, DiscWithout("PSP_GAME/USRDIR/gxodata/memab.prx"),
       ": it is not the disc this program's file table was made from"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string image = quj_test::TempPath(std::string("edge-") + c.what + ".img");
    if (c.make == Make::File) quj_test::WriteFile(image, c.bytes);
    if (c.make == Make::Folder) std::filesystem::create_directories(image);
    for (const char* program : {"quj", "netquj"}) {
      const ProgramRun r = RunCommand(kBin + "/apps/" + program + "/" + program + " --disc '" + image +
                                      "' --headless --frames 5 --trace 2>&1");
      ASSERT_TRUE(WIFEXITED(r.status)) << r.out;
      EXPECT_EQ(WEXITSTATUS(r.status), 1) << r.out;
      EXPECT_EQ(r.out.rfind(std::string(program) + ": cannot use the disc image " + image + ": ", 0), 0u) << r.out;
      EXPECT_NE(r.out.find(c.fault), std::string::npos) << r.out;
      EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;  // one line, nothing started
    }
  }
}

// A platform module that cannot be loaded (its file damaged on the disc) ends the program at start-up
// with its name and exit code 1.
TEST(Launch, AModuleThatCannotBeLoadedEndsTheProgramWithItsName) {
  std::vector<DiscTableEntry> entries;
  std::string error;
  ASSERT_TRUE(DiscReadDirectory(kSampleDisc, &entries, &error)) << error;
  std::vector<uint8_t> disc = quj_test::ReadFile(kSampleDisc);
  bool found = false;
  for (const DiscTableEntry& e : entries)
    if (e.name == "PSP_GAME/USRDIR/gxodata/memab.prx") {
      std::fill_n(disc.begin() + std::ptrdiff_t(e.sector) * 2048, e.size, uint8_t(0));
      found = true;
    }
  ASSERT_TRUE(found);
  const std::string image = quj_test::TempPath("damaged-module.img");
  quj_test::WriteFile(image, disc);
  const ProgramRun r = RunCommand(kBin + "/apps/quj/quj --disc " + image + " --headless --frames 5 --trace 2>&1");
  ASSERT_TRUE(WIFEXITED(r.status)) << r.out;
  EXPECT_EQ(WEXITSTATUS(r.status), 1) << r.out;
  EXPECT_NE(r.out.find("quj: cannot load the module disc0:/PSP_GAME/USRDIR/gxodata/memab.prx (error 0x80020148)\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("mode enter"), std::string::npos) << r.out;  // no mode was entered
}

}  // namespace

// A save folder the programs cannot use (a file, or below one) ends them before they start, with one
// line and exit code 1; a folder that is not there yet is taken (it is made at the first save).
TEST(Launch, AnUnusableSaveFolderEndsTheProgram) {
  const std::string file = quj_test::TempPath("save-folder-file");
  quj_test::WriteFile(file, std::string("x"));
  for (const std::string& folder : {file, file + "/below"}) {
    const ProgramRun r = RunCommand(kBin + "/apps/quj/quj --save '" + folder + "' --headless --frames 5 2>&1");
    ASSERT_TRUE(WIFEXITED(r.status)) << r.out;
    EXPECT_EQ(WEXITSTATUS(r.status), 1) << r.out;
    EXPECT_EQ(r.out.rfind("quj: cannot use the save folder " + folder + ": ", 0), 0u) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  }
  const std::string later = quj_test::TempPath("save-folder-later/quj");
  const ProgramRun r = RunCommand(kBin + "/apps/quj/quj --save '" + later + "' --headless --frames 5 2>&1");
  ASSERT_TRUE(WIFEXITED(r.status)) << r.out;
  EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.out;
  EXPECT_FALSE(std::filesystem::exists(later));  // nothing saved, nothing made
}
