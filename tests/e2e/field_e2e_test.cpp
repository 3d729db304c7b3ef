// The field entered headless on the sample disc as a new game enters it (mode 1, map 22): what the map
// loader loads, the grid and the object list it fills, a field change that waits for the closing wipe,
// pictures of the map, and damaged or missing map files on a copy of the disc image.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/GoldenPicture.h"
#include "common/TempFiles.h"
#include "platform/PlatformPng.h"
#include "tools/discbuild/DiscWriter.h"

namespace {

struct Outcome {
  int code;
  std::vector<std::string> lines;
  std::string err;
};

std::string Quote(const std::string& s) { return "'" + s + "'"; }

Outcome RunField(const std::string& name, const std::vector<std::string>& args) {
  const std::string base = quj_test::TempPath(name);
  std::string cmd = Quote(QUJ_FIELD_RUN) + " --headless --trace";
  if (std::find(args.begin(), args.end(), "--start-time") == args.end()) cmd += " --start-time '2006-07-15 12:00:00'";
  for (const auto& a : args) {
    cmd += ' ';
    cmd += Quote(a);
  }
  cmd += " >" + base + ".out 2>" + base + ".err";
  const int status = std::system(cmd.c_str());
  Outcome r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}, quj_test::ReadText(base + ".err")};
  std::istringstream in(quj_test::ReadText(base + ".out"));
  for (std::string l; std::getline(in, l);) r.lines.push_back(l);
  return r;
}

// Index of the first line that starts with the text, -1 when none (from a line on).
int Find(const std::vector<std::string>& lines, const std::string& start, int from = 0) {
  for (int i = from; i < static_cast<int>(lines.size()); i++)
    if (lines[i].rfind(start, 0) == 0) return i;
  return -1;
}

int Count(const std::vector<std::string>& lines, const std::string& start) {
  return static_cast<int>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
}

constexpr const char* kMapDir = "disc0:/PSP_GAME/USRDIR/data/map/normal/m022/";

TEST(FieldEntry, Map22LoadsItsTerrainWeatherCollisionAndGrid) {
  const Outcome r = RunField("entry", {"--frames", "5"});
  ASSERT_EQ(r.code, 0) << r.err;
  const int enter = Find(r.lines, "field enter map 22 mode 1");
  ASSERT_GE(enter, 0);
  // terrain, fine-weather and rain overlays from the season's folder, the collision objects and files
  for (const std::string& line : {std::string("field object 748 ") + kMapDir + "m022.k5r -> ",
                                  std::string("field object 847 ") + kMapDir + "m022f.k5r -> ",
                                  std::string("field object 1045 ") + kMapDir + "m022r.k5r -> ",
                                  std::string("field object 1144 ") + kMapDir + "m022c.k5r -> ",
                                  std::string("field collision ") + kMapDir + "m022c.k5c -> 0",
                                  std::string("field object 1244 ") + kMapDir + "m022cw.k5r -> ",
                                  std::string("field collision ") + kMapDir + "m022cw.k5c -> 0"}) {
    const int at = Find(r.lines, line, enter);
    ASSERT_GE(at, 0) << line;
    EXPECT_EQ(r.lines[at].find("-> -1"), std::string::npos) << r.lines[at];
  }
  // no archive on the disc: the map is built from single files
  EXPECT_GE(Find(r.lines, std::string("field CT not found ") + kMapDir + "m022.cts", enter), 0);
  // field22.bin places 13 trees and 2 rocks; the house of map 22 joins the list
  EXPECT_GE(Find(r.lines, "field grid objects 15", enter), 0);
  EXPECT_GE(Find(r.lines, "field ready map 22 objects 16", enter), 0);
  // the area music starts on the second frame
  EXPECT_GE(Find(r.lines, "field music bg0", enter), 0);
  EXPECT_EQ(Count(r.lines, "field enter"), 1);
}

TEST(FieldEntry, AFieldChangeBecomesAModeRequestOnlyAfterTheWipe) {
  const Outcome r = RunField("change", {"--frames", "70", "--change-at", "20"});
  ASSERT_EQ(r.code, 0) << r.err;
  const int asked = Find(r.lines, "test asks for a field change after frame 20");
  ASSERT_GE(asked, 0);
  EXPECT_GE(Find(r.lines, "field change request mode 1 map 22", asked), 0);
  const int request = Find(r.lines, "field mode request 1 map 22", asked);
  ASSERT_GE(request, 0);
  // the closing wipe of 30 frames clears the fade bit in its 32nd frame: the request is carried out in
  // frame 52, not before
  const int frame51 = Find(r.lines, "frame 51", asked), frame52 = Find(r.lines, "frame 52", asked);
  ASSERT_GE(frame51, 0);
  EXPECT_GT(request, frame51);
  EXPECT_LT(request, frame52);
  // through the transition mode back into the field, which builds map 22 again
  const int change = Find(r.lines, "mode enter 16", request);
  ASSERT_GE(change, 0);
  const int again = Find(r.lines, "field enter map 22 mode 1", change);
  ASSERT_GE(again, 0);
  EXPECT_GE(Find(r.lines, "field ready map 22 objects 16", again), 0);
}

// The player standing on map 22 after the opening wipe, by day and by night (the lights and fog of the
// time band); an iris wipe half closed over the field; rain once it has come in; the loading screen on
// the way into the room, its gauge part way: the picture fills the screen.
struct PictureCase {
  const char* name;  // the stored picture: tests/e2e/golden/NAME.png
  const char* time;
  int frame;  // the frame shot
  std::vector<std::string> args;
  bool loading;  // the loading picture shows and the room's archives are still being read
};
const PictureCase kPictures[] = {
    {"field-map22", "2006-07-15 12:00:00", 45, {}, false},
    {"field-map22-night", "2006-07-15 23:00:00", 45, {}, false},
    {"field-map22-wipe", "2006-07-15 12:00:00", 55, {"--change-at", "40"}, false},
    {"rain-map22", "2006-07-15 12:03:00", 150, {"--weather", "1", "--seed", "3"}, false},
    {"loading-room",
     "2006-07-15 12:03:00",
     52,
     {"--change-at", "5", "--change-map", "99", "--async-polls", "20", "--seed", "3"},
     true},
};

TEST(FieldEntry, PicturesOfMap22AndTheWayIntoTheRoom) {
  for (const PictureCase& c : kPictures) {
    SCOPED_TRACE(c.name);
    const std::string dir = quj_test::TempPath(std::string(c.name) + "-shots");
    std::filesystem::create_directory(dir);
    std::vector<std::string> args = {
        "--start-time",     c.time, "--frames", std::to_string(c.frame), "--screenshot", std::to_string(c.frame),
        "--screenshot-dir", dir};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome r = RunField(c.name, args);
    ASSERT_EQ(r.code, 0) << r.err;
    if (c.loading) {
      EXPECT_GE(Find(r.lines, "loading picture "), 0);
      EXPECT_GE(Find(r.lines, "loading gauge 10"), 0);
      EXPECT_LT(Find(r.lines, "loading done"), 0);
    }
    std::vector<uint32_t> shot;
    int w = 0, h = 0;
    std::string error;
    char file[32];
    std::snprintf(file, sizeof file, "/quj-%06d.png", c.frame);
    ASSERT_TRUE(PlatformPngRead(dir + file, &shot, &w, &h, &error)) << error;
    ASSERT_EQ(w, 480);
    ASSERT_EQ(h, 272);
    quj_test::ExpectGoldenPicture(shot.data(), 480,
                                  std::string(QUJ_SOURCE_DIR) + "/tests/e2e/golden/" + c.name + ".png", c.name);
  }
}

// An acorn lying on map 22 as a field item: the player walks onto its cell with the pad and presses
// circle; the built-in item script runs (the check, the dialog, the pick-up) and the acorn moves from
// the field into the belongings.
TEST(FieldEntry, ThePlayerPicksUpAFieldItemOnMap22) {
  const std::string pad = quj_test::TempPath("pickup.pad");
  // after the opening wipe: the figure turns north and runs from cell (13, 9) onto (13, 11), then
  // circle; the later presses close the item dialogs (cross), and find nothing once the acorn is gone
  quj_test::WriteFile(pad, "50-68 stick:128,0\n90 tap:circle\n130 tap:cross\n170 tap:cross\n");
  const Outcome r =
      RunField("pickup", {"--frames", "220", "--log", "--pad-script", pad, "--field-item", "438", "13", "11"});
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_GE(Find(r.lines, "field ready map 22"), 0);
  // the acorn lies on the field before the circle and is held after it
  const int before = Find(r.lines, "test frame 1 holds 0 field items 1");
  ASSERT_GE(before, 0);
  const int after = Find(r.lines, "test frame ", before + 1);
  ASSERT_GE(after, 0);
  int frame = 0, held = 0, items = 0;
  ASSERT_EQ(std::sscanf(r.lines[after].c_str(), "test frame %d holds %d field items %d", &frame, &held, &items), 3);
  EXPECT_GT(frame, 90);
  EXPECT_EQ(held, 1);
  EXPECT_EQ(items, 0);
  EXPECT_EQ(Find(r.lines, "test frame ", after + 1), -1);  // and nothing changes afterwards
  // the item script ran: the check, the dialog, the pick-up, and the acorn's item object went
  for (const char* line : {"Script start:29", "item : voraScript.iItemObjectID = 0", "scpAtouch", "scpItemDel",
                           "[ItemObject] Delete Order Finished. 0", "[Field Item] DelItemModel 438"})
    EXPECT_NE(r.err.find(line), std::string::npos) << line;
  EXPECT_NE(r.err.find("scpItemGetDialog"), std::string::npos);
}

// The effect tester on the debug controller's port: the pad script asks for pad slot 1 once the field
// is entered, steps the tester's number to 1 with cross and plays it at the player with square; the
// ring burst of puffs and sparks shows around the player part way through.
TEST(FieldEffects, TheTesterPortPlaysARingBurstAtThePlayer) {
  const std::string pad = quj_test::TempPath("tester.pad");
  quj_test::WriteFile(pad, "50-100 slot:1\n60 tap:cross\n70 tap:square\n");
  const std::string dir = quj_test::TempPath("tester-shots");
  std::filesystem::create_directory(dir);
  const Outcome r = RunField(
      "tester", {"--frames", "82", "--log", "--pad-script", pad, "--screenshot", "82", "--screenshot-dir", dir});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("SFX TEST 1"), std::string::npos);
  EXPECT_EQ(r.err.find("SFX TEST 2"), std::string::npos);
  std::vector<uint32_t> shot;
  int w = 0, h = 0;
  std::string error;
  ASSERT_TRUE(PlatformPngRead(dir + "/quj-000082.png", &shot, &w, &h, &error)) << error;
  ASSERT_EQ(w, 480);
  ASSERT_EQ(h, 272);
  quj_test::ExpectGoldenPicture(shot.data(), 480, std::string(QUJ_SOURCE_DIR) + "/tests/e2e/golden/effect-burst.png",
                                "effect-burst");
}

// A copy of the sample disc image with the bytes of some of its files replaced in place.
std::string PatchedDisc(const std::string& name, const std::vector<std::pair<std::string, uint8_t>>& files) {
  const std::string image = quj_test::TempPath(name + ".img");
  std::filesystem::copy_file(QUJ_DISC_IMAGE_PATH, image, std::filesystem::copy_options::overwrite_existing);
  std::vector<DiscTableEntry> entries;
  std::string error;
  EXPECT_TRUE(DiscReadDirectory(image, &entries, &error)) << error;
  std::fstream out(image, std::ios::in | std::ios::out | std::ios::binary);
  for (const auto& f : files) {
    bool found = false;
    for (const DiscTableEntry& e : entries) {
      if (e.name != f.first) continue;
      found = true;
      out.seekp(static_cast<std::streamoff>(e.sector) * 2048);
      std::vector<char> bytes(e.size);
      for (size_t i = 0; i < bytes.size(); i++) bytes[i] = static_cast<char>(f.second + i * 7);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_TRUE(found) << f.first;
  }
  return image;
}

TEST(FieldEntry, DamagedFieldDataAndIniAndAMapWithoutFiles) {
  const std::string image = PatchedDisc("damaged", {{"PSP_GAME/USRDIR/data/map/normal/m022/field22.bin", 0x35},
                                                    {"PSP_GAME/USRDIR/data/map/normal/m022/putstat22.bin", 0x81},
                                                    {"PSP_GAME/USRDIR/data/map/normal/m022/attr22.bin", 0xf0},
                                                    {"PSP_GAME/USRDIR/data/quj.ini", 0x3d}});
  // map 23 has no files at all on the disc
  const Outcome r = RunField("damaged", {"--disc", image, "--frames", "60", "--change-at", "5", "--change-map", "23"});
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_GE(Find(r.lines, "field ready map 22"), 0);
  const int missing = Find(r.lines, "field enter map 23 mode 1");
  ASSERT_GE(missing, 0);
  EXPECT_GE(Find(r.lines, "field object 749 disc0:/PSP_GAME/USRDIR/data/map/normal/m023/m023.k5r -> -1", missing), 0);
  EXPECT_GE(Find(r.lines, "field object 1145 disc0:/PSP_GAME/USRDIR/data/map/normal/m023/m023c.k5r -> -1", missing), 0);
  EXPECT_GE(Find(r.lines, "field ready map 23 objects 0", missing), 0);
}

// The lines that start with the text, from a line on and before another.
std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& start, int from = 0,
                                  int to = -1) {
  std::vector<std::string> out;
  for (int i = from; i < static_cast<int>(lines.size()) && (to < 0 || i < to); i++)
    if (lines[i].rfind(start, 0) == 0) out.push_back(lines[i]);
  return out;
}

// The player's figure faces the way it walks. The camera looks along +z from behind the start cell of
// map 22; with the stick held down the player walks toward it and turns its face to it, held up it walks
// away and shows the back of its head, hair down to the neck. The evening sun shines from the camera's
// side, so the face is lit: pale red skin, brighter and less red than the shirt, while the hair and the
// evening ground stay dark. The head stays about the middle of the screen as the camera follows.
TEST(FieldFigures, ThePlayerWalkingTowardTheCameraShowsItsFaceAndWalkingAwayItsBack) {
  struct Case {
    const char* name;
    const char* stick;
    bool face;
  };
  const Case cases[] = {{"toward", "128,255", true}, {"away", "128,0", false}};
  int faces[2] = {0, 0};
  for (int i = 0; i < 2; i++) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string pad = quj_test::TempPath(std::string("facing-") + c.name + ".pad");
    quj_test::WriteFile(pad, std::string("50-75 stick:") + c.stick + "\n");
    const std::string dir = quj_test::TempPath(std::string("facing-") + c.name + "-shots");
    std::filesystem::create_directory(dir);
    const Outcome r =
        RunField(std::string("facing-") + c.name, {"--start-time", "2006-07-15 17:30:00", "--frames", "75",
                                                   "--pad-script", pad, "--screenshot", "75", "--screenshot-dir", dir});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<uint32_t> shot;
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(PlatformPngRead(dir + "/quj-000075.png", &shot, &w, &h, &error)) << error;
    ASSERT_EQ(w, 480);
    // skin pixels in a 40 x 50 box about the head
    for (int y = 100; y < 150; y++)
      for (int x = 220; x < 260; x++) {
        const uint32_t p = shot[y * w + x];
        const int red = p & 0xff, green = (p >> 8) & 0xff, blue = (p >> 16) & 0xff;
        faces[i] += red >= 70 && green * 100 >= red * 35 && blue * 100 >= red * 35 && green * 100 < red * 60;
      }
  }
  // the face shows some 16 x 10 pixels of skin; the back of the head only the neck below the hair
  EXPECT_GE(faces[0], 120);
  EXPECT_LT(faces[1] * 2, faces[0]);
}

// Map 68, the fishing map, has the sea on three sides, 12 units down (the traced height is the figure's
// height over y 0). The player enters inland at cell (20, 9) and holds the stick toward the near shore
// (straight, and slanting toward either side) for longer than the walk to the water takes: the player
// reaches the shore row (z 4) and stays on dry ground, never beyond the shore nor down in the water.
TEST(FieldWalls, OnMap68ThePlayerWalkingTowardTheSeaStaysOnTheShore) {
  for (const char* stick : {"128,255", "40,255", "230,255"}) {
    SCOPED_TRACE(stick);
    const std::string pad = quj_test::TempPath("sea.pad");
    quj_test::WriteFile(pad, std::string("100-400 stick:") + stick + "\n");
    const Outcome r = RunField("sea", {"--frames", "400", "--pad-script", pad, "--change-at", "5", "--change-map", "68",
                                       "--change-cell", "20", "9"});
    ASSERT_EQ(r.code, 0) << r.err;
    const int enter = Find(r.lines, "field enter map 68 mode 1");
    ASSERT_GE(enter, 0);
    int cells = 0, shore = 0;
    for (int at = Find(r.lines, "player map 68 ", enter); at >= 0; at = Find(r.lines, "player map 68 ", at + 1)) {
      int x = 0, z = 0;
      float height = 0;
      ASSERT_EQ(std::sscanf(r.lines[at].c_str(), "player map 68 cell %d %d height %f", &x, &z, &height), 3);
      cells++;
      shore += z == 4;
      EXPECT_GE(z, 4) << r.lines[at];
      EXPECT_GT(height, -10.0f) << r.lines[at];
    }
    EXPECT_GE(cells, 6);
    EXPECT_GT(shore, 0);
  }
}

// Into the house and back: circle on the house door of map 22 covers the screen for three frames
// (mode 16), the loading screen reads the room's archives with its gauge (mode 15), the room is
// entered with the player's figure kept; walking off the room's open side to its exit cell and circle
// there lead back to map 22 at the door.
TEST(FieldDoors, IntoTheHouseAndBack) {
  const std::string script = quj_test::TempPath("house.pad");
  quj_test::WriteFile(script,
                      "# up from (13, 9) to the door cell (13, 11), then circle\n"
                      "40-89 stick:128,60\n"
                      "95 tap:circle\n"
                      "# in the room: down from (3, 0) to its exit cell (3, -1), then circle\n"
                      "200-229 stick:128,196\n"
                      "235 tap:circle\n");
  const Outcome r = RunField("house", {"--frames", "330", "--pad-script", script, "--async-polls", "4"});
  ASSERT_EQ(r.code, 0) << r.err;
  const int door = Find(r.lines, "player map 22 cell 13 11");
  ASSERT_GE(door, 0);
  const int request = Find(r.lines, "field mode request 1 map 99", door);
  ASSERT_GE(request, 0);
  // through the transition mode with the player kept, for exactly three frames
  const int change = Find(r.lines, "mode change to 15 kind 1", request);
  ASSERT_GE(change, 0);
  const int cover = Find(r.lines, "mode enter 16", change);
  const int leave = Find(r.lines, "mode exit 16", cover);
  ASSERT_GE(leave, 0);
  EXPECT_EQ(Starting(r.lines, "mode change cover ", cover, leave),
            (std::vector<std::string>{"mode change cover 2", "mode change cover 1", "mode change cover 0"}));
  EXPECT_GE(Find(r.lines, "mode change requests 15", cover), 0);
  // the loading screen: the room's archives, the gauge one percent a frame, then full
  const int loading = Find(r.lines, "mode enter 15", leave);
  ASSERT_GE(loading, 0);
  EXPECT_GE(Find(r.lines, "loading read disc0:/PSP_GAME/USRDIR/data/room/r001/r001.cts started", leave), 0);
  EXPECT_GE(Find(r.lines, "loading read disc0:/PSP_GAME/USRDIR/data/room/r001/r001.gma started", leave), 0);
  const int done = Find(r.lines, "loading done, mode request 1", loading);
  ASSERT_GE(done, 0);
  const std::vector<std::string> gauge = Starting(r.lines, "loading gauge ", loading, done);
  ASSERT_GE(gauge.size(), 6u);
  for (size_t i = 0; i + 3 < gauge.size(); i++) EXPECT_EQ(gauge[i], "loading gauge " + std::to_string(i + 1)) << i;
  for (size_t i = gauge.size() - 3; i < gauge.size(); i++) EXPECT_EQ(gauge[i], "loading gauge 100");
  // the room, built from the archives read, with the player kept
  const int room = Find(r.lines, "field enter map 99 mode 1", done);
  ASSERT_GE(room, 0);
  EXPECT_GE(Find(r.lines, "player map 99 cell 3 0", room), 0);
  // out through the room's exit, outside the grid, back to the door of map 22
  const int exitCell = Find(r.lines, "player map 99 cell 3 -1", room);
  ASSERT_GE(exitCell, 0);
  // the field did not read the room's archives itself
  EXPECT_TRUE(Starting(r.lines, "field CT", room, exitCell).empty());
  const int back = Find(r.lines, "field mode request 1 map 22", exitCell);
  ASSERT_GE(back, 0);
  const int map22 = Find(r.lines, "field enter map 22 mode 1", back);
  ASSERT_GE(map22, 0);
  EXPECT_GE(Find(r.lines, "player map 22 cell 13 11", map22), 0);
}

}  // namespace
