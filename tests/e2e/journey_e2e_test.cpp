// A journey through the game in two runs of the program over one save folder, headless on virtual time
// with a fixed clock and seed, the pad pressed by quj_journey_run's driver: the new game from the
// title, its profile typed on map 5 and the player's costume figure shown there (a golden picture),
// map 22, a walk, a talk with a resident and the main menu's save;
// then a second run continues from the title, passes map 3, comes back to the saved place with the
// same player and deletes the save from the main menu. The savedata dialog's screens come up on the
// way and are answered as a pad script answers them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/GoldenPicture.h"
#include "common/Sjis.h"
#include "common/TempFiles.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code;
  std::vector<std::string> lines;
  std::string err;
};

// A run of the driver; the game's log lines (--log) are kept in `log` when asked for.
Outcome Journey(const std::string& which, const std::string& saves, const std::string& start = "2006-07-15 12:00:00",
                std::string* log = nullptr) {
  const std::string base = quj_test::TempPath("journey-" + which);
  const std::string cmd = std::string("'") + QUJ_JOURNEY_RUN + "' --headless --trace --start-time '" + start + "'" +
                          (log ? " --log" : "") + " --seed 7 --frames 20000 --save '" + saves + "' --journey " + which +
                          " --picture '" + base + ".png' >'" + base + ".out' 2>'" + base + ".err'";
  const int status = std::system(cmd.c_str());
  Outcome r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}, quj_test::ReadText(base + ".err")};
  const std::string out = quj_test::ReadText(base + ".out");
  if (log) *log = out + r.err;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);)
    if (l.rfind("journey ", 0) == 0) r.lines.push_back(l.substr(8));
  return r;
}

// The line that starts with the text, without it; "" when none.
std::string After(const Outcome& r, const std::string& start) {
  for (const std::string& l : r.lines)
    if (l.rfind(start, 0) == 0) return l.substr(start.size());
  return "";
}

bool Has(const Outcome& r, const std::string& line) {
  for (const std::string& l : r.lines)
    if (l == line) return true;
  return false;
}

std::string Hex(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char b[3];
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}

// The savedata dialog's screens in the order they came up.
std::vector<std::string> Screens(const Outcome& r) {
  std::vector<std::string> v;
  for (const std::string& l : r.lines)
    if (l.rfind("screen ", 0) == 0) v.push_back(l.substr(7));
  return v;
}

std::string Joined(const Outcome& r) {
  std::string all;
  for (const std::string& l : r.lines) all += l + "\n";
  return all + r.err;
}

TEST(Journey, ANewGameSavedOnMap22ContinuesThereInTheNextRunAndIsDeleted) {
  const std::string saves = quj_test::TempPath("journey-saves");
  fs::remove_all(saves);
  fs::create_directories(saves);

  const Outcome first = Journey("new", saves);
  ASSERT_EQ(first.code, 0) << Joined(first);
  EXPECT_TRUE(Has(first, "title cursor 0 logos shown 1")) << "no save yet: the cursor on the new game\n"
                                                          << Joined(first);
  // three logos faded in, held and faded out (25 + 60 + 25 frames each) before the title
  EXPECT_GE(std::atoi(After(first, "title menu at frame ").c_str()), 3 * (25 + 60 + 25));
  EXPECT_TRUE(Has(first, "map 5"));
  // "はなこ" typed and converted; the first candidate of the dictionary
  EXPECT_EQ(After(first, "typed name "), Hex(quj_test::Sjis("花子"))) << Joined(first);
  EXPECT_EQ(After(first, "profile "), "sex 1 blood 2 birthday 1990-5-17");
  // the costume figure of the sex chosen (the other sex's hidden) turns on motion 44 beside the player
  EXPECT_TRUE(Has(first, "costume shown sex 1 other hidden 1 motion 44")) << Joined(first);
  std::vector<uint32_t> shot;
  int w = 0, h = 0;
  std::string error;
  ASSERT_TRUE(PlatformPngRead(quj_test::TempPath("journey-new.png"), &shot, &w, &h, &error)) << error;
  quj_test::ExpectGoldenPicture(shot.data(), 480, std::string(QUJ_SOURCE_DIR) + "/tests/e2e/golden/journey-costume.png",
                                "journey-costume");
  const std::string onMap22 = After(first, "map22 ");
  EXPECT_NE(onMap22.find("name " + Hex(quj_test::Sjis("花子")) + " nickname " + Hex(quj_test::Sjis("はな")) + " "),
            std::string::npos)
      << onMap22;
  EXPECT_NE(onMap22.find(" map 22 cell 13 9 "), std::string::npos) << onMap22;
  EXPECT_NE(After(first, "walked to cell "), "13 9") << "the walk moves the player";
  EXPECT_TRUE(Has(first, "talk with Marian"));
  EXPECT_TRUE(Has(first, "talk ended"));
  EXPECT_TRUE(Has(first, "save result 1")) << Joined(first);
  EXPECT_TRUE(Has(first, "save again result 1")) << Joined(first);
  // the savedata dialog's screens: a new save saves at once, the second asks before it overwrites
  EXPECT_EQ(Screens(first), (std::vector<std::string>{"セーブ: セーブしています…", "セーブ: セーブしました。",
                                                      "セーブ: 「吉吉の島」のセーブデータを上書きしますか？",
                                                      "セーブ: セーブしています…", "セーブ: セーブしました。"}))
      << Joined(first);
  const std::string saved = After(first, "saved ");
  ASSERT_NE(saved.find(" map 22 cell "), std::string::npos) << saved;

  // the save file: its size, the map and the player's place at their offsets
  const std::vector<uint8_t> file = quj_test::ReadFile(saves + "/ZQPV482130000/REVO.BIN");
  ASSERT_EQ(file.size(), 226606u);
  int32_t map = -1;
  float x = 0, z = 0;
  std::memcpy(&map, &file[248], 4);
  std::memcpy(&x, &file[252], 4);
  std::memcpy(&z, &file[256], 4);
  EXPECT_EQ(map, 22);
  const std::string cell = std::to_string(int(x / 39.2f)) + " " + std::to_string(int(z / 39.2f));
  EXPECT_NE(saved.find(" map 22 cell " + cell + " "), std::string::npos) << saved << " x " << x << " z " << z;

  const Outcome second = Journey("continue", saves);
  ASSERT_EQ(second.code, 0) << Joined(second);
  EXPECT_TRUE(Has(second, "title cursor 1 logos shown 1")) << "a save: the cursor on continue\n" << Joined(second);
  EXPECT_NE(After(second, "before "), saved) << "a fresh start is not the saved game";
  EXPECT_TRUE(Has(second, "map 3"));
  EXPECT_EQ(After(second, "loaded "), saved) << "the same player, money, belongings and place";
  // the main menu's delete asks first: declined, the save stays; agreed to, it goes
  EXPECT_TRUE(Has(second, "kept result 2 file 1")) << Joined(second);
  EXPECT_TRUE(Has(second, "delete result 1")) << Joined(second);
  const std::string ask = "削除: 「吉吉の島」のセーブデータを削除しますか？";
  EXPECT_EQ(Screens(second), (std::vector<std::string>{ask, ask, "削除: 削除しています…", "削除: 削除しました。"}))
      << Joined(second);
  EXPECT_FALSE(fs::exists(saves + "/ZQPV482130000/REVO.BIN"));
}

// A game saved with a fishing line set on 15 July and continued two days later: the continue runs the
// day change before the saved place comes back, so the line has bitten, the day's fishing grass stock
// is full again and the diary has an entry for the day away (the last play stays the day saved).
TEST(Journey, AGameContinuedOnALaterDayGoesThroughTheDayChange) {
  const std::string saves = quj_test::TempPath("journey-later-saves");
  fs::remove_all(saves);
  fs::create_directories(saves);
  const Outcome first = Journey("line", saves);
  ASSERT_EQ(first.code, 0) << Joined(first);
  ASSERT_TRUE(Has(first, "save result 1")) << Joined(first);
  EXPECT_EQ(After(first, "saved "), "line 1 count 0 stock 5 last play 2006-7-15");

  std::string log;
  const Outcome later = Journey("later", saves, "2006-07-17 09:00:00", &log);
  ASSERT_EQ(later.code, 0) << Joined(later);
  EXPECT_EQ(After(later, "today "), "2006-7-17");
  EXPECT_NE(log.find("kmwem Exit LoadGame End"), std::string::npos) << "the continue's catch-up ran";
  EXPECT_EQ(After(later, "continued "), "line 1 count 1 stock 20 last play 2006-7-15") << Joined(later);
  EXPECT_NE(After(later, "diary of the day away "), "-") << Joined(later);
}

}  // namespace
