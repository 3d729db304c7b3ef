// What quj shows headless on the sample disc around its figures, driven by pad scripts: the sky over
// the outdoor maps seen level through the close camera (R once) by day and by night, the backdrop about
// the player's room, and the staff roll's prop and resident beside the credits. The pictures are
// compared with the stored ones (tests/e2e/golden; QUJ_UPDATE_GOLDEN=1 stores new ones after a
// deliberate change).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/GoldenPicture.h"
#include "common/TempFiles.h"
#include "platform/PlatformPng.h"

namespace {

struct Shot {
  const char* name;  // the stored picture: tests/e2e/golden/NAME.png
  const char* time;  // the game clock at the start
  std::vector<std::string> args;
  const char* pad;  // the pad script
  int frame;        // the frame shot (and the last one run)
};

// Runs quj with its own save folder and compares the shot frame with the stored picture; the log
// (standard error) is returned for further looks.
std::string RunAndCompare(const Shot& s) {
  const std::string base = quj_test::TempPath(s.name);
  std::filesystem::create_directories(base + "/shots");
  std::filesystem::create_directories(base + "/save");
  quj_test::WriteFile(base + "/pad", s.pad);
  std::string cmd = std::string("'") + QUJ_PROGRAM + "' --headless --log --seed 5 --save '" + base +
                    "/save' --start-time '" + s.time + "' --frames " + std::to_string(s.frame) + " --screenshot " +
                    std::to_string(s.frame) + " --screenshot-dir '" + base + "/shots' --pad-script '" + base + "/pad'";
  for (const std::string& a : s.args) cmd += " '" + a + "'";
  cmd += " >'" + base + "/out' 2>'" + base + "/err'";
  const int status = std::system(cmd.c_str());
  const std::string log = quj_test::ReadText(base + "/err");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
  char file[32];
  std::snprintf(file, sizeof file, "/shots/quj-%06d.png", s.frame);
  std::vector<uint32_t> shot;
  int w = 0, h = 0;
  std::string error;
  EXPECT_TRUE(PlatformPngRead(base + file, &shot, &w, &h, &error)) << error;
  if (w == 480 && h == 272)
    quj_test::ExpectGoldenPicture(shot.data(), 480,
                                  std::string(QUJ_SOURCE_DIR) + "/tests/e2e/golden/" + s.name + ".png", s.name);
  else
    ADD_FAILURE() << s.name << ": a picture of " << w << " x " << h;
  return log;
}

// R on the island switches to the close camera, which looks level at the player's back: above the far
// ground lies the sky, in the fog's colour of the time of day (the noon haze, the night's dark blue).
TEST(Scenery, TheCloseCameraSeesTheSkyOverTheOutdoorMapsByDayAndByNight) {
  const char* pad = "60 tap:r\n";
  for (const Shot& s : {Shot{"sky-map22-noon", "2006-07-15 12:00:00", {"--debug-start", "22"}, pad, 120},
                        Shot{"sky-map22-night", "2006-07-15 23:00:00", {"--debug-start", "22"}, pad, 120},
                        Shot{"sky-map13-noon", "2006-07-15 12:00:00", {"--debug-start", "13"}, pad, 120},
                        Shot{"sky-map13-night", "2006-07-15 23:00:00", {"--debug-start", "13"}, pad, 120}}) {
    SCOPED_TRACE(s.name);
    RunAndCompare(s);
  }
}

// The player's room stands in a dim backdrop, with the mat at its exit, instead of in black.
TEST(Scenery, TheRoomStandsInItsBackdrop) {
  const std::string log = RunAndCompare({"room-backdrop", "2006-07-15 12:00:00", {"--debug-start", "99"}, "", 120});
  EXPECT_EQ(log.find("r001k.k5r: no model"), std::string::npos) << log;
}

// The title's third entry: the staff roll shows its resident on the prop's island in the left half and
// the credits rising in the right half.
TEST(Scenery, TheStaffRollShowsItsResidentOnItsPropBesideTheCredits) {
  const std::string log =
      RunAndCompare({"staff-roll", "2006-07-15 12:00:00", {}, "500 tap:right\n510 tap:right\n520 tap:circle\n", 700});
  EXPECT_NE(log.find("[quj Character] Regist disc0:/PSP_GAME/USRDIR/data/chara/"), std::string::npos) << log;
  EXPECT_EQ(log.find("no model for object"), std::string::npos) << log;
}

}  // namespace
