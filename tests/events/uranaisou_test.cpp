// Fortune grass: the text file as the writer makes it and the reader takes it, the daily draw, texts
// running out, a missing file, and a blade picked on the field: its text on the single panel, then the
// fortune changed by the record's amount with its message. The sample disc has none of the grass maps:
// the player enters map 22, the player's map number is set to 30 and the grass's init runs as the next
// map entry would run it (spot 0's cells lie on map 22's grid too).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/Sjis.h"
#include "events/EventFixture.h"
#include "game/events/bixUranaisou.h"
#include "game/events/bixUtil.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujMap.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiDialog.h"
#include "game/menu/hobiFTDWin.h"
#include "game/state/bixSaveData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoFile.h"
#include "tools/textdata/TextData.h"

namespace {

using quj_test::Sjis;

void ClearGrassDays() {
  for (int32_t t = 0; t < 400; t++) kmbixSetUranaisouUsedFlag(t, 0);
  for (int32_t s = 0; s < 3; s++) kmbixSetUranaisouFlag(s, 0);
}

TEST(UranaisouFile, TheWritersRecordsReadBack) {
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(FortuneGrassFromText("# texts\n0 3 晴れ\r\n5 -12 雨<n>のち曇り\n2 0 a\n", &file, &error)) << error;
  struct Case {
    int32_t kind, change;
    const char* text;
  } cases[] = {{0, 3, "晴れ"}, {5, -12, "雨<n>のち曇り"}, {2, 0, "a"}};
  uint32_t at = 0;
  for (int32_t n = 0; n < 3; n++) {
    BixUranaisouRecord r{};
    ASSERT_TRUE(bixUranaisouParseRecord(file.data(), uint32_t(file.size()), n, &r)) << n;
    EXPECT_EQ(r.kind, cases[n].kind);
    EXPECT_EQ(r.change, cases[n].change);
    EXPECT_EQ(std::string(r.text), Sjis(cases[n].text));
    const uint32_t size = file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t(file[at + 3]) << 24;
    EXPECT_EQ(size % 4, 0u) << "the words of the next record stay aligned";
    at += size;
  }
  EXPECT_EQ(at, file.size());
  BixUranaisouRecord r{};
  EXPECT_FALSE(bixUranaisouParseRecord(file.data(), uint32_t(file.size()), 3, &r)) << "past the last record";
  for (const char* bad : {"6 1 kind", "x 1 t", "1 1.5 t", "1 --2 t"})
    EXPECT_FALSE(FortuneGrassFromText(std::string(bad) + "\n", &file, &error)) << bad;
}

TEST(UranaisouFile, BrokenRecordsAreRefused) {
  auto record = [](uint32_t size, int32_t kind, const std::string& text) {
    std::vector<uint8_t> r;
    for (uint32_t w : {size, uint32_t(kind), 7u})
      for (int b = 0; b < 4; b++) r.push_back(uint8_t(w >> (8 * b)));
    r.insert(r.end(), text.begin(), text.end());
    return r;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"size below 13", record(12, 0, std::string("abc\0", 4))},
      {"size not a multiple of 4", record(17, 0, std::string("abcd\0", 5))},
      {"size past the end", record(32, 0, std::string("abc\0", 4))},
      {"kind 6", record(16, 6, std::string("abc\0", 4))},
      {"kind -1", record(16, -1, std::string("abc\0", 4))},
      {"no NUL", record(16, 0, "abcd")},
      {"short", {4, 0}},
  };
  for (const Case& c : cases) {
    BixUranaisouRecord r{};
    EXPECT_FALSE(bixUranaisouParseRecord(c.bytes.data(), uint32_t(c.bytes.size()), 0, &r)) << c.what;
  }
  const std::vector<uint8_t> good = record(16, 4, std::string("abc\0", 4));
  BixUranaisouRecord r{};
  EXPECT_TRUE(bixUranaisouParseRecord(good.data(), uint32_t(good.size()), 0, &r));
}

// The seed whose first two draws give the start text and the step.
unsigned SeedFor(int32_t start, int32_t step) {
  for (unsigned seed = 1; seed < 2000000; seed++) {
    srand(seed);
    const int32_t a = rand() % 400;
    if (a == start && rand() % 10 + 1 == step) return seed;
  }
  return 0;
}

TEST(UranaisouDraw, StartAndStepPickTheSpotsTexts) {
  const unsigned seed = SeedFor(398, 5);
  ASSERT_NE(seed, 0u);
  struct Case {
    const char* what;
    std::vector<int32_t> used;
    int32_t texts[3];
  } cases[] = {
      {"nothing used", {}, {398, 3, 8}},
      {"used texts skipped across the wrap", {398, 399, 0, 5}, {1, 6, 11}},
      {"all used: the drawn texts again", {-1}, {398, 3, 8}},
  };
  for (const Case& c : cases) {
    ClearGrassDays();
    for (int32_t t : c.used) {
      if (t >= 0) kmbixSetUranaisouUsedFlag(t, 1);
      for (int32_t all = 0; t < 0 && all < 400; all++) kmbixSetUranaisouUsedFlag(all, 1);
    }
    kmbixSetUranaisouFlag(1, 1);
    srand(seed);
    kmbixUranaisouDayStart();
    for (int32_t s = 0; s < 3; s++) {
      EXPECT_EQ(kmbixGetUranaisouTextID(s), c.texts[s]) << c.what << " spot " << s;
      EXPECT_EQ(kmbixGetUranaisouFlag(s), 0) << c.what;
    }
  }
  ClearGrassDays();
}

class UranaisouField : public EventFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    EnterAfterTheWipe(22);
    ClearGrassDays();
    srand(11);
  }
  void TearDown() override {
    GxoSetDiscFileTable(nullptr, 0);
    ClearGrassDays();
    FieldFixture::TearDown();
  }
  // The ten blades stand on cells x0..x1-1, z0..z1-1.
  static void ExpectBladesOn(int32_t x0, int32_t x1, int32_t z0, int32_t z1) {
    for (int32_t i = 0; i < 10; i++) {
      const int32_t blade = bixUranaisouGetBlade(i);
      ASSERT_GE(blade, 0) << i;
      K5WVector at{};
      qujItemObjectGetPos(blade, &at);
      int32_t x = 0, z = 0;
      qujWorldToGrid(&at, &x, &z);
      EXPECT_TRUE(x >= x0 && x < x1 && z >= z0 && z < z1)
          << x << "," << z << " at " << at.x << " " << at.y << " " << at.z;
    }
  }
  static void EnterGrassMap(int32_t map) {
    kmwemSetPlayerMapID(map);
    bixInitUranaisou();
  }
};

TEST_F(UranaisouField, ABladePickedShowsItsTextAndChangesTheFortune) {
  kmbixSetUranaisouTextID(0, 7);  // kind 1, change +6 in the sample disc's file
  EnterGrassMap(30);
  ASSERT_EQ(bixUranaisouGetState(), BIX_URANAISOU_WAITING);
  EXPECT_EQ(bixUranaisouGetSpot(), 0);
  ExpectBladesOn(20, 23, 1, 4);
  // the player a little beside blade 0, facing it
  K5WVector blade{};
  qujItemObjectGetPos(bixUranaisouGetBlade(0), &blade);
  K5WVector stand = blade;
  stand.z += 20.0f;
  qujPlayerSetPosNow(&stand);
  qujPlayerTurnToPoint(&blade);
  kmFrameLoopOnce();
  const int32_t before = kmwemGetPlayerAddFortune(1);
  Tap("circle");
  ASSERT_GT(RunUntil([] { return bixUranaisouGetState() == BIX_URANAISOU_PICKING; }, 5), 0);
  EXPECT_TRUE(kmStatusFlags & KM_STATUS_EVENT);
  ASSERT_GT(RunUntil([] { return bixUranaisouGetState() == BIX_URANAISOU_PANEL; }), 0)
      << int(qujPlayerIsMotionPlaying()) << " motion " << qujPlayerGetMotion() << " state " << bixUranaisouGetState();
  EXPECT_EQ(kmbixGetUranaisouFlag(0), 1);
  EXPECT_EQ(kmbixGetUranaisouUsedFlag(7), 1);
  EXPECT_NE(kmhobiIsFTD_GrassOpen(), 0);
  const std::string text = Sjis("思い切って挑戦するとよい結果に（7）");
  EXPECT_EQ(std::string(hobiFTDGetGrassText(0)), text);
  ASSERT_GT(RunUntil([] { return kmhobiIsFTD_GrassOpen() == 1; }, 30), 0);
  EXPECT_EQ(kmwemGetPlayerAddFortune(1), before) << "changed only after the panel";
  Tap("cross");
  ASSERT_GT(RunUntil([] { return bixUranaisouGetState() == BIX_URANAISOU_MESSAGE; }, 30), 0);
  EXPECT_EQ(DialogText(), Sjis("恋愛運が＋6されました"));
  EXPECT_EQ(kmwemGetPlayerAddFortune(1), before + 6);
  ASSERT_GT(RunUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_OPEN; }, 30), -1);
  Tap("cross");
  ASSERT_GT(RunUntil([] { return bixUranaisouGetState() == BIX_URANAISOU_NOTHING; }, 60), 0);
  EXPECT_FALSE(kmStatusFlags & KM_STATUS_EVENT);
  EXPECT_STREQ(kmbixGetTextUranaisou(0), text.c_str());
  // picked today: the next entry places no blade
  EnterGrassMap(30);
  EXPECT_EQ(bixUranaisouGetState(), BIX_URANAISOU_NOTHING);
  EXPECT_EQ(bixUranaisouGetBlade(0), -1);
}

// The sample disc's three grass maps, entered through the field: each grows its ten blades on its own
// spot's cells.
TEST_F(UranaisouField, TheSampleDiscsGrassMapsGrowBladesOnTheirSpots) {
  struct GrassMap {
    int32_t map, spot, x0, x1, z0, z1;  // blades on cells x0..x1-1, z0..z1-1
  };
  const GrassMap maps[] = {{30, 0, 20, 23, 1, 4}, {47, 1, 15, 18, 21, 22}, {52, 2, 19, 22, 2, 3}};
  for (const GrassMap& g : maps) {
    EnterMapByDoor(g.map, 13, 9);
    ASSERT_EQ(kmwemGetPlayerMapID(), g.map);
    ASSERT_EQ(bixUranaisouGetState(), BIX_URANAISOU_WAITING) << g.map;
    EXPECT_EQ(bixUranaisouGetSpot(), g.spot) << g.map;
    SCOPED_TRACE(g.map);
    ExpectBladesOn(g.x0, g.x1, g.z0, g.z1);
  }
}

TEST_F(UranaisouField, TheListShowsPickedSpotsFromTheTop) {
  kmbixSetUranaisouTextID(2, 3);
  kmbixSetUranaisouFlag(2, 1);
  EnterGrassMap(22);  // no grass here; the picked spot's text is published
  kmhobiOpenFTD_GrassList();
  EXPECT_EQ(std::string(hobiFTDGetGrassText(0)), Sjis("うっかり忘れ物に気をつけて（3）"));
  EXPECT_EQ(std::string(hobiFTDGetGrassText(1)), Sjis("占いを受けていません"));
  EXPECT_EQ(std::string(hobiFTDGetGrassText(2)), Sjis("占いを受けていません"));
  ASSERT_GT(RunUntil([] { return kmhobiGetFTD_GrassListStat() == HOBI_PANEL_OPEN; }, 30), 0);
  kmhobiCloseFTD_GrassList();
  ASSERT_GT(RunUntil([] { return kmhobiGetFTD_GrassListStat() == HOBI_PANEL_CLOSED; }, 30), 0);
  // before any fortune every slot says so
  kmbixSetUranaisouFlag(2, 0);
  kmhobiOpenFTD_GrassList();
  for (int32_t i = 0; i < 3; i++) EXPECT_EQ(std::string(hobiFTDGetGrassText(i)), Sjis("占いを受けていません")) << i;
  kmhobiCloseFTD_GrassList();
  RunUntil([] { return kmhobiGetFTD_GrassListStat() == HOBI_PANEL_CLOSED; }, 30);
}

TEST_F(UranaisouField, AMissingFileGivesTheErrorRecordAndNoChange) {
  GxoSetDiscFileTable(nullptr, 0);
  static const GxoDiscFile kNone[1] = {};
  GxoSetDiscFileTable(kNone, 0);
  kmbixSetUranaisouTextID(1, 9);
  kmbixSetUranaisouFlag(1, 1);
  EnterGrassMap(47);  // forgets the loaded file
  const BixUranaisouRecord r = bixUranaisouGetRecord(9);
  EXPECT_EQ(std::string(r.text), Sjis("エラー"));
  EXPECT_EQ(r.kind, 0);
  EXPECT_EQ(r.change, 0);
  EXPECT_EQ(std::string(kmbixGetTextUranaisou(1)), Sjis("エラー"));
  EXPECT_STREQ(kmbixGetTextUranaisou(0), "") << "not picked";
}

}  // namespace
