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

#include "platform/PlatformPng.h"

namespace {

TEST(Screenshot, TheFirstModeOfQuj) {
  const std::string dir = "screenshot-mode0";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directory(dir);
  const std::string cmd = std::string("'") + QUJ_PROGRAM +
                          "' --headless --start-time '2005-09-30 12:00:00' --frames 30 --screenshot 30 "
                          "--screenshot-dir " + dir + " >" + dir + "/out.txt 2>&1";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  // only the chosen frame is written
  std::vector<std::string> shots;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".png") shots.push_back(e.path().filename().string());
  ASSERT_EQ(shots, std::vector<std::string>{"quj-000030.png"});

  const std::string shot = dir + "/quj-000030.png";
  const std::string stored = std::string(QUJ_SOURCE_DIR) + "/tests/e2e/golden/quj-mode0.png";
  const char* update = std::getenv("QUJ_UPDATE_GOLDEN");
  if (update && *update == '1') {
    std::filesystem::copy_file(shot, stored, std::filesystem::copy_options::overwrite_existing);
    return;
  }
  std::vector<uint32_t> got, want;
  int w = 0, h = 0, ww = 0, wh = 0;
  std::string error;
  ASSERT_TRUE(PlatformPngRead(shot, &got, &w, &h, &error)) << error;
  ASSERT_TRUE(PlatformPngRead(stored, &want, &ww, &wh, &error)) << error;
  ASSERT_EQ(w, 480);
  ASSERT_EQ(h, 272);
  ASSERT_EQ(ww, w);
  ASSERT_EQ(wh, h);
  int differ = 0, first = -1;
  for (size_t i = 0; i < got.size(); i++)
    if ((got[i] & 0xFFFFFF) != (want[i] & 0xFFFFFF) && !differ++) first = int(i);
  EXPECT_EQ(differ, 0) << "first at (" << first % 480 << ", " << first / 480 << "); the frame is in " << shot;
}

}  // namespace
