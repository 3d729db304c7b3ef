// The programs on the sample disc: quj launches netquj, netquj launches quj with "room" (start mode
// 14), and a disc missing one platform module file ends the program at start-up.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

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

TEST(Launch, QujStartsNetqujWhichStartsQujWithRoom) {
  const ProgramRun r = RunCommand("QUJ_TEST_LAUNCH_FRAME=3 " + kBin + "/apps/quj/quj --disc " + kSampleDisc +
                           " --headless --start-time '2006-05-01 12:00:00' --frames 8 --trace");
  ASSERT_TRUE(WIFEXITED(r.status)) << r.out;
  EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.out;
  // the three programs write to the same output, one after the other
  const char* steps[] = {"start mode 0 ", "load-exec netquj\n", "start mode 6 ", "load-exec quj\n",
                         "start mode 14 launch flag 1 launch argc 0 room 1\n"};
  size_t at = 0;
  for (const char* s : steps) {
    const size_t found = r.out.find(s, at);
    ASSERT_NE(found, std::string::npos) << "missing \"" << s << "\" after offset " << at << " in:\n" << r.out;
    at = found + strlen(s);
  }
  EXPECT_EQ(r.out.find("load-exec", at), std::string::npos) << r.out;
}

TEST(Launch, ADiscWithoutAModuleFileEndsTheProgramAtStartUp) {
  std::vector<DiscTableEntry> entries;
  std::string error;
  ASSERT_TRUE(DiscReadDirectory(kSampleDisc, &entries, &error)) << error;
  std::ifstream in(kSampleDisc, std::ios::binary);
  std::vector<DiscFile> files;
  for (const DiscTableEntry& e : entries) {
    if (e.name == "PSP_GAME/USRDIR/gxodata/memab.prx") continue;
    DiscFile f{e.name, "", std::vector<uint8_t>(e.size)};
    in.seekg(std::streamoff(e.sector) * 2048);
    in.read(reinterpret_cast<char*>(f.bytes.data()), std::streamsize(e.size));
    files.push_back(std::move(f));
  }
  ASSERT_EQ(files.size() + 1, entries.size());
  const std::string image = quj_test::TempPath("without-module.img");
  ASSERT_TRUE(DiscWriteImage(files, image, kDiscDefaultCapacitySectors, nullptr, &error)) << error;
  const ProgramRun r = RunCommand(kBin + "/apps/quj/quj --disc " + image + " --headless --frames 5 --log --trace 2>&1");
  std::filesystem::remove(image);
  ASSERT_TRUE(WIFEXITED(r.status)) << r.out;
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
  EXPECT_NE(r.out.find("fatal error : cannot load Module disc0:/PSP_GAME/USRDIR/gxodata/memab.prx\n"
                       "GxoLoadModuleSet Error.\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("mode enter"), std::string::npos) << r.out;  // no mode was entered
}

}  // namespace
