// The star panel, the newspaper flags, the small profile records, the nickname numbering, the calendar
// functions and their save blocks.
#include <gtest/gtest.h>

#include <cstdlib>

#include "StateTestUtil.h"
#include "game/state/hobiSmallData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemItem.h"

namespace {

// Fills year, month and day; the remaining five fields stay zero.
wemGameTime Date(int32_t year, int32_t month, int32_t day) { return {year, month, day, 0, 0, 0, 0, 0}; }

TEST(StarPanel, TableStarsMatchTheirPlaces) {
  kmhobiInitStarPanelTable();
  const int32_t stars[25] = {4, 8, 8, 5, 8, 7, 5, 5, 8, 4, 7, 7, 4, 5, 10, 5, 8, 4, 5, 7, 8, 2, 6, 7, 7};
  for (int32_t p = 0; p < 25; p++) {
    EXPECT_EQ(kmhobiGetStarPanelStarNum(p), stars[p]) << p;
    // Ten places are the most a panel has, so the getter is given arrays of ten whatever the
    // panel's own count.
    float x[10], y[10];
    ASSERT_EQ(kmhobiGetStarPanelDefPos(p, x, y), 1);
    for (int32_t s = stars[p]; s < 10; s++) EXPECT_EQ(x[s] + y[s], 0.0f) << p;  // no place past the stars
  }
  float x[10], y[10];
  // Panel 14 is the one with ten stars, so index 9 is a real place here and not an unused zero.
  kmhobiGetStarPanelDefPos(14, x, y);
  EXPECT_EQ(x[9], 114.0f);
  EXPECT_EQ(y[9], 104.0f);
  EXPECT_EQ(kmhobiGetStarPanelDefPos(25, x, y), 0);
  EXPECT_EQ(kmhobiGetStarPanelDefPos(-1, x, y), 0);
}

TEST(StarPanel, StartingAPanel) {
  struct Case {
    // The number asked for is brought into 0-24: 30 starts panel 24 and -3 starts panel 0.
    int32_t asked, started;
  } cases[] = {{30, 24}, {-3, 0}, {5, 5}};
  for (const Case& c : cases) {
    // The complete flag is set first, so the 0 expected below can come only from the start
    // clearing it.
    kmvoraSetStarPanelCompFlag(c.started);
    kmhobiStartStarPanel(c.asked);
    EXPECT_EQ(kmhobiGetStarPanelCurrent(), c.started);
    EXPECT_EQ(kmvoraGetStarPanelCompFlag(c.started), 0);  // started again: no longer complete
  }
  // Panel 5: 4 2 0 1 0 0 0 stars missing; every star waits at the start place.
  const int32_t rest[7] = {4, 2, 0, 1, 0, 0, 0};
  // The counts add up to the panel's seven stars, 4 + 2 + 1. Stars are laid out by colour: 0 to 3
  // are colour 0, 4 and 5 colour 1, and 6 colour 3. The texture checks below rest on this order,
  // with v = 16 * colour.
  for (int32_t c = 0; c < 7; c++) EXPECT_EQ(kmhobiGetStarPanelRest(5, c), rest[c]);
  float x[10], y[10];
  kmhobiGetStarPanelPos(5, x, y);
  // Index 9 is past this panel's seven stars, yet it holds the start place too: starting fills the
  // whole array of ten.
  EXPECT_EQ(x[9], 48.0f);
  EXPECT_EQ(y[0], 16.0f);
  float u[10] = {}, v[10] = {};
  kmhobiGetStarPanelStarTex(5, u, v);
  EXPECT_EQ(u[6], 80.0f);
  EXPECT_EQ(v[5], 16.0f);  // the sixth star is of colour 1
  EXPECT_EQ(v[6], 48.0f);  // the seventh of colour 3
  // Colours run from 0 to 6. A bad colour or panel reads as -1, which cannot be mistaken for a
  // count of 0.
  EXPECT_EQ(kmhobiGetStarPanelRest(5, 7), -1);
  EXPECT_EQ(kmhobiGetStarPanelRest(-1, 0), -1);
  // The third argument is the amount taken: 4 - 3 leaves 1. The result is 1 when the change was
  // made and 0 when it was refused.
  EXPECT_EQ(kmhobiDecStarPanelRest(5, 0, 3), 1);
  EXPECT_EQ(kmhobiGetStarPanelRest(5, 0), 1);
  EXPECT_EQ(kmhobiDecStarPanelRest(5, -1, 1), 0);
  // The limit is the ten slots of the record, not the seven stars of panel 5, so star 9 is
  // accepted and star 10 refused.
  EXPECT_EQ(kmhobiSetStarPanelPos(5, 9, 1.5f, 2.5f), 1);
  EXPECT_EQ(kmhobiSetStarPanelPos(5, 10, 1.0f, 1.0f), 0);
  EXPECT_EQ(kmhobiSetStarPanelPos(-2, 0, 1.0f, 1.0f), 0);

  // -1 is a valid value meaning no panel in progress. Setting it also empties the seven colour
  // counts, which still held panel 5's remainder.
  kmhobiSetStarPanel(-1);
  EXPECT_EQ(kmhobiGetStarPanelCurrent(), -1);
  for (int32_t c = 0; c < 7; c++) EXPECT_EQ(kmhobiGetStarPanelRest(0, c), 0);
  kmhobiSetStarPanel(-2);  // neither a panel nor none: ignored
  EXPECT_EQ(kmhobiGetStarPanelCurrent(), -1);
}

TEST(StarPanel, StarPiecesInTheInventory) {
  kmwemClearPlayerItems();
  // Star pieces are ordinary inventory items with id 131 + colour, so colour 2 is item 133. Colour
  // 7 would be item 138, which is why that item is checked below after the refused add.
  kmhobiAddStarItem(2, 5);
  EXPECT_EQ(kmhobiGetStarItemNum(2), 5);
  EXPECT_EQ(kmwemCountPlayerItem(133), 5);
  kmhobiDelStarItem(2, 6);  // too few: nothing removed
  EXPECT_EQ(kmhobiGetStarItemNum(2), 5);
  kmhobiDelStarItem(2, 5);
  EXPECT_EQ(kmhobiGetStarItemNum(2), 0);
  kmhobiAddStarItem(7, 1);  // no such colour
  EXPECT_EQ(kmwemCountPlayerItem(138), 0);
  EXPECT_EQ(kmhobiGetStarItemNum(-1), 0);
}

// Days are numbered as in a leap year, whatever the year given. 1 March is 31 + 29 = 60 in both
// 2005 and 2008, 31 December is 365, and 29 February 2005 is accepted as 59.
TEST(Newspaper, ReadFlagsByDayOfYear) {
  kmhobiClearNewsReadFlags();
  struct Case {
    int32_t year, month, day, index;
  } cases[] = {{2005, 3, 1, 60}, {2008, 3, 1, 60}, {2005, 12, 31, 365}, {2005, 1, 1, 0}, {2005, 2, 29, 59}};
  int32_t size = 0;
  // This pointer leads to the live record, so flags set later through the setter show up in it
  // without another call.
  const uint8_t* flags = (const uint8_t*)kmhobiGetSaveNewsPaper(&size);
  ASSERT_EQ(size, 366);
  for (const Case& c : cases) {
    const wemGameTime t = Date(c.year, c.month, c.day);
    kmhobiSetNewsReadFlag(&t);
    EXPECT_EQ(flags[c.index], 1) << c.month << "/" << c.day;
    EXPECT_EQ(kmhobiGetNewsReadFlag(&t), 1);
  }
  EXPECT_EQ(kmhobiGetNewsReadNum(), 4);  // 1 March of two years is one flag
  // Month 13, month 0, 31 April and day 0 name no slot. Setting them must do nothing, and reading
  // them gives 0.
  const wemGameTime bad[] = {Date(2005, 13, 1), Date(2005, 0, 1), Date(2005, 4, 31), Date(2005, 1, 0)};
  for (const wemGameTime& t : bad) {
    kmhobiSetNewsReadFlag(&t);
    EXPECT_EQ(kmhobiGetNewsReadFlag(&t), 0);
  }
  // An unchanged count shows that the bad dates did not mark some other day either.
  EXPECT_EQ(kmhobiGetNewsReadNum(), 4);
  kmhobiSetAllNewsReadFlags();
  EXPECT_EQ(kmhobiGetNewsReadNum(), 366);
}

TEST(Calendar, DaysBetween) {
  struct Case {
    wemGameTime a, b;
    // The count runs from a to b and is 0 when b is earlier. From 31 January to 1 March 2005 it is
    // 28 + 1 = 29; from 2001 to 2005 it is 4 * 365 + 1 = 1461, the extra day being 29 February
    // 2004.
    int32_t days;
  } cases[] = {
      {Date(2008, 2, 28), Date(2008, 3, 1), 2},   {Date(2007, 12, 31), Date(2008, 1, 1), 1},
      {Date(2005, 6, 15), Date(2005, 6, 15), 0},  {Date(2005, 6, 15), Date(2005, 6, 10), 0},
      {Date(2007, 2, 28), Date(2007, 3, 1), 1},   {Date(2000, 1, 1), Date(2001, 1, 1), 366},
      {Date(2001, 1, 1), Date(2005, 1, 1), 1461}, {Date(2005, 6, 15), Date(2004, 6, 15), 0},
      {Date(2005, 1, 31), Date(2005, 3, 1), 29},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kmhobiGetDaysBetween(&c.a, &c.b), c.days)
        << c.a.year << "-" << c.a.month << "-" << c.a.day << " to " << c.b.year << "-" << c.b.month << "-" << c.b.day;
}

TEST(Calendar, LeapYearsAndMonths) {
  struct Case {
    int32_t year, leap;
  } years[] = {{2000, 1}, {1900, 0}, {2004, 1}, {2005, 0}, {2100, 0}, {2400, 1}};
  for (const Case& c : years) {
    EXPECT_EQ(kmhobiIsLeapYear(c.year), c.leap) << c.year;
    // The leap value doubles as the extra day: 28 + 1 = 29 in 2000, 28 + 0 in 1900.
    EXPECT_EQ(kmhobiGetDaysInMonth(c.year, 2), 28 + c.leap);
  }
  EXPECT_EQ(kmhobiGetDaysInMonth(2005, 4), 30);
  EXPECT_EQ(kmhobiGetDaysInMonth(2005, 12), 31);
  EXPECT_EQ(kmhobiGetDaysInMonth(2005, 13), 0);
}

TEST(Nicknames, NumberingAcrossCategories) {
  struct Case {
    // The id is the category's starting number plus the index: category 1 starts at 12, so index 3
    // gives 15. Categories are clamped to 0-50, so -2 counts as 0, and 60 gives 498 as 50 does.
    int32_t category, index, id;
  } cases[] = {{1, 3, 15}, {0, 5, 5}, {-2, 4, 4}, {50, 0, 498}, {49, 6, 497}, {60, 0, 498}};
  for (const Case& c : cases) EXPECT_EQ(kmhobiGetAdanaID(c.category, c.index), c.id) << c.category;
}

TEST(SmallRecords, CompareForSorting) {
  struct Rec {
    // Both ends of the int range are included because a comparison by subtraction would overflow
    // on them. The key comes first in the struct, since the comparator is handed the address of
    // the whole element.
    int32_t key, other;
  } recs[] = {{5, 0}, {-3, 1}, {INT32_MAX, 2}, {INT32_MIN, 3}, {0, 4}};
  qsort(recs, 5, sizeof(Rec), hobiCompareInt);
  const int32_t want[5] = {INT32_MIN, -3, 0, 5, INT32_MAX};
  for (int i = 0; i < 5; i++) EXPECT_EQ(recs[i].key, want[i]);
}

TEST(SmallRecords, SaveBlocksRoundTrip) {
  struct Block {
    void* (*get)(int32_t*);
    void (*set)(const void*, int32_t);
    int32_t size;
  } blocks[] = {{kmhobiGetSaveNewsPaper, kmhobiSetSaveNewsPaper, 366},
                {kmhobiGetSaveStarPanel, kmhobiSetSaveStarPanel, 96},
                {kmhobiGetSaveBloodHatena, kmhobiSetSaveBloodHatena, 1},
                {kmhobiGetSaveBrowserCOU, kmhobiSetSaveBrowserCOU, 1},
                {kmhobiGetSaveDummy, kmhobiSetSaveDummy, 32}};
  // Puts a valid panel number into the star panel block. Its setter checks that number, and one
  // out of range would come back changed and break the byte comparison.
  kmhobiStartStarPanel(3);
  for (const Block& b : blocks) {
    int32_t size = 0;
    unsigned char* rec = (unsigned char*)b.get(&size);
    ASSERT_EQ(size, b.size);
    // A separate copy is needed because rec is the live record: flipping a byte there would change
    // both sides of the comparison.
    UnalignedBlock stored(rec, size);
    stored.bytes()[0] ^= 1;  // one byte changed: the setter must bring it in
    b.set(stored.data(), size);
    EXPECT_EQ(std::memcmp(rec, stored.data(), size), 0) << size;
  }
  kmhobiSetBloodHatena(1);
  int32_t size = 0;
  EXPECT_EQ(*(uint8_t*)kmhobiGetSaveBloodHatena(&size), 1);
  // The loop above flipped this record's byte, so clearing it is checked from a state the loop has
  // touched.
  kmhobiClearBrowserCOU();
  EXPECT_EQ(kmhobiGetBrowserCOU(), 0);
}

TEST(SmallRecords, StarPanelBlockChecksThePanelInProgress) {
  int32_t size = 0;
  void* rec = kmhobiGetSaveStarPanel(&size);
  UnalignedBlock stored(rec, size);
  const int16_t bad = 40;
  // The panel in progress is a 16-bit number in the last two bytes of the 96-byte block. 40 is
  // beyond the last panel, 24, and loads as -1, no panel.
  std::memcpy(stored.bytes() + 94, &bad, 2);
  kmhobiSetSaveStarPanel(stored.data(), size);
  EXPECT_EQ(kmhobiGetStarPanelCurrent(), -1);
  // A short block is read only as far as it goes.
  kmhobiSetSaveStarPanel(stored.data(), 40);
  EXPECT_EQ(kmhobiGetStarPanelRest(0, 0), 0);
}

}  // namespace
