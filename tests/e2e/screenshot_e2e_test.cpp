// The headless run of quj on the sample disc writes a screenshot of its first mode: the frame list
// that the 3D layer submits runs through the executor and the rasteriser, the swap shows it through
// the display service, and the chosen frame is written as a PNG file. The picture is compared with the
// stored one (tests/e2e/golden; QUJ_UPDATE_GOLDEN=1 stores the new one after a deliberate change).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/GoldenPicture.h"
#include "common/TempFiles.h"
#include "platform/PlatformPng.h"

namespace {

TEST(Screenshot, TheFirstModeOfQuj) {
  const std::string dir = quj_test::TempPath("screenshot-mode0");
  std::filesystem::create_directory(dir);
  const std::string cmd = std::string("'") + QUJ_PROGRAM +
                          "' --headless --start-time '2005-09-30 12:00:00' --frames 30 --screenshot 30 "
                          "--screenshot-dir " +
                          dir + " >" + dir + "/out.txt 2>&1";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  // only the chosen frame is written
  std::vector<std::string> shots;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".png") shots.push_back(e.path().filename().string());
  ASSERT_EQ(shots, std::vector<std::string>{"quj-000030.png"});

  std::vector<uint32_t> shot;
  int w = 0, h = 0;
  std::string error;
  ASSERT_TRUE(PlatformPngRead(dir + "/quj-000030.png", &shot, &w, &h, &error)) << error;
  ASSERT_EQ(w, 480);
  ASSERT_EQ(h, 272);
  quj_test::ExpectGoldenPicture(shot.data(), 480, std::string(QUJ_SOURCE_DIR) + "/tests/e2e/golden/quj-mode0.png",
                                "quj-mode0");
}

}  // namespace
