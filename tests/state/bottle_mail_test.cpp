/*
 * Exercises the lists of written and received bottle mails, the player's own name card and the
 * cards received from others, together with the save blocks that carry them. Lists are filled
 * through the add calls and read back by index, then overwritten as raw bytes to see that counts
 * and texts are brought within bounds on loading. The state lives in the game modules and outlasts
 * a test, so a test clears, initialises or loads what it is about to read.
 */
#include "game/state/hobiBottleMail.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DaysTestUtil.h"
#include "game/state/voraNewGame.h"
#include "game/state/voraPsyData.h"

namespace {

const int32_t kDate[3] = {2006, 5, 1};
const uint8_t kUid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Written mails are told apart by their item id.
void AddWritten(int32_t n) { kmhobiAddBMData(0, kDate, "name", kUid, "text", n, 3); }

// Returns the item ids in list order, so one comparison shows both which mails remain and how they
// are ordered.
std::vector<int32_t> Written() {
  std::vector<int32_t> v;
  for (int32_t i = 0; i < kmhobiGetBMNum(); i++) v.push_back(kmhobiGetBMItemID(i));
  return v;
}

TEST(hobiBottleMail, MailLists) {
  struct Case {
    const char* what;
    int32_t added;
    int32_t del;  // -1 none
    std::vector<int32_t> left;
  };
  // The list holds 99 mails: adding ids 1 to 100 pushes out id 1 and leaves 2 to 100.
  std::vector<int32_t> full;
  for (int32_t n = 2; n <= 100; n++) full.push_back(n);
  const Case cases[] = {
      {"three", 3, -1, {1, 2, 3}},
      {"one past full drops the oldest", 100, -1, full},
      {"delete the last of three", 3, 2, {1, 2}},
      {"delete the first of three", 3, 0, {2, 3}},
      {"delete at the count", 3, 3, {1, 2, 3}},
      {"delete a negative entry", 3, -1, {1, 2, 3}},
      {"delete the only one", 1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kmhobiClearBMData();
    for (int32_t n = 1; n <= c.added; n++) AddWritten(n);
    // A del of -1 normally means no deletion, but one case really deletes entry -1. It is
    // recognised by the word negative in its description, so rewording that text would skip its
    // call.
    if (c.del != -1 || std::string(c.what).find("negative") != std::string::npos) kmhobiDelBMData(c.del);
    EXPECT_EQ(Written(), c.left);
  }
  // The last case leaves the list empty, so every index is outside it. Reads of a mail or a type
  // then give -1, and a read of the text gives a null pointer.
  bmdata m;
  EXPECT_EQ(kmhobiGetBMData(99, &m), -1);
  EXPECT_EQ(kmhobiGetBMData(-1, &m), -1);
  EXPECT_EQ(kmhobiGetBMText(99), nullptr);
  EXPECT_EQ(kmhobiGetBMType(-1), -1);
}

TEST(hobiBottleMail, SenderByMailType) {
  struct Case {
    int32_t type;
    const char* name;  // expected
    bool uid;
  };
  // The cases keep a pointer into this string, so it has to outlive them.
  const std::string residents = Sjis("吉吉島の住人");
  // Type 0 keeps the given name and uid, type 1 puts a fixed text in place of the name, and type 2
  // leaves the name empty. Types 1 and 2 store a zero uid.
  const Case cases[] = {{0, "a very long nickname", true}, {1, residents.c_str(), false}, {2, "", false}};
  for (const Case& c : cases) {
    kmhobiClearBMRData();
    const std::string text(300, 'x');
    kmhobiAddBMRData(c.type, kDate, "a very long nickname", kUid, text.c_str(), 5, 0);
    bmdata m;
    ASSERT_EQ(kmhobiGetBMRData(0, &m), 0);
    EXPECT_EQ(m.bm_type, c.type);
    // Names are cut to 12 bytes: the long nickname becomes "a very long " with its trailing space,
    // while the six two-byte characters of the residents' text just fit.
    EXPECT_EQ(std::string(m.handlename), std::string(c.name).substr(0, 12)) << c.type;
    uint8_t zero[16] = {};
    EXPECT_EQ(std::memcmp(m.uid, c.uid ? kUid : zero, 16), 0) << c.type;
    // Of the 300 characters given, 199 remain in front of the terminator.
    EXPECT_EQ(std::strlen(m.text), 199u);
    EXPECT_EQ(m.year, 2006);
    // The field date holds the day of the month, the third number of kDate.
    EXPECT_EQ(m.date, 1);
    EXPECT_EQ(m.item_id, 5);
  }
}

TEST(hobiBottleMail, EntrySetters) {
  kmhobiClearBMData();
  AddWritten(1);
  kmhobiSetBMName(0, "0123456789abcdef");
  kmhobiSetBMText(0, "hello");
  kmhobiSetBMItemID(0, 77);
  uint8_t uid[16];
  std::memset(uid, 0xee, 16);
  kmhobiSetBMUid(0, uid);
  bmdata m;
  kmhobiGetBMData(0, &m);
  EXPECT_STREQ(m.handlename, "0123456789ab");
  EXPECT_STREQ(kmhobiGetBMText(0), "hello");
  EXPECT_EQ(kmhobiGetBMItemID(0), 77);
  EXPECT_EQ(std::memcmp(m.uid, uid, 16), 0);
  EXPECT_EQ(m.zero, 0);
  // Setting the text of a missing entry must not create one: the count stays 1.
  kmhobiSetBMText(5, "nowhere");  // no such entry
  EXPECT_EQ(kmhobiGetBMNum(), 1);
}

// Builds cards whose uids share their first 15 bytes, so a lookup has to compare all 16 to tell
// them apart.
hobiNameCard Card(uint8_t lastUidByte) {
  hobiNameCard c{};
  std::memcpy(c.uid, kUid, 16);
  c.uid[15] = lastUidByte;
  std::snprintf(c.nickname, sizeof c.nickname, "card%d", lastUidByte);
  return c;
}

TEST(hobiNameCard, ReceivedCards) {
  kmhobiClearNCBData();
  hobiNameCard out;
  // Adding and deleting cards answers 1 for success and 0 for refusal, whereas kmhobiGetBMRData
  // answers 0 for success.
  EXPECT_EQ(kmhobiGetNCBData(0, &out), 0);
  EXPECT_EQ(kmhobiGetNCBName(0), nullptr);
  EXPECT_EQ(kmhobiDelNCBData(0), 0);
  EXPECT_EQ(kmhobiIsNCBUid(kUid), 0);
  for (int32_t i = 0; i < 100; i++) {
    hobiNameCard c = Card((uint8_t)i);
    ASSERT_EQ(kmhobiAddNCBData(&c), 1);
  }
  // A full card list refuses the newcomer, unlike the mail list, which drops its oldest entry.
  hobiNameCard extra = Card(200);
  EXPECT_EQ(kmhobiCanAddNCB(), 0);
  EXPECT_EQ(kmhobiAddNCBData(&extra), 0);
  EXPECT_EQ(kmhobiIsNCBUid(extra.uid), 0);  // differs in its last byte only
  EXPECT_EQ(kmhobiIsNCBUid(Card(99).uid), 1);
  EXPECT_EQ(kmhobiDelNCBData(100), 0);
  // Deleting closes the gap: card51 moves to index 50, card99 to index 98, and index 99 is no
  // longer an entry.
  EXPECT_EQ(kmhobiDelNCBData(50), 1);
  EXPECT_EQ(kmhobiGetNCBNum(), 99);
  EXPECT_STREQ(kmhobiGetNCBName(49), "card49");
  EXPECT_STREQ(kmhobiGetNCBName(50), "card51");
  EXPECT_EQ(kmhobiGetNCBUid(98)[15], 99);
  EXPECT_EQ(kmhobiGetNCBUid(99), nullptr);
  // a card from another player whose nickname fills its field
  kmhobiClearNCBData();
  hobiNameCard longName = Card(1);
  // Fills the whole field and leaves no terminator, so the 12 characters read back show that the
  // list supplies one.
  std::memset(longName.nickname, 'z', sizeof longName.nickname);
  kmhobiAddNCBData(&longName);
  EXPECT_EQ(std::strlen(kmhobiGetNCBName(0)), 12u);
  kmhobiDelNCBData(0);
  EXPECT_EQ(kmhobiGetNCBNum(), 0);
}

TEST(hobiNameCard, OwnCard) {
  // The date set here is the one kmhobiUpdateNameCard writes into the card further down; until
  // then the card's year is 0.
  StartUpAt(2006, 7, 8);
  kmwemSetPlayerHoroscope(4);
  kmwemSetPlayerBlood(3);
  kmhobiInitNameCard();
  int32_t size;
  // This points into the live record, so the effect of the later calls is read through it without
  // fetching it again.
  hobiNameCard* own = (hobiNameCard*)kmhobiGetSaveNameCard(&size);
  EXPECT_EQ(size, 212);
  EXPECT_EQ(own->date[0], 0);
  EXPECT_EQ(own->horoscope, 4);
  EXPECT_EQ(own->blood, 3);
  EXPECT_EQ(std::memcmp(own->uid, kmvoraGetUid(), 16), 0);
  const int32_t open[6] = {1, 0, 1, 1, 0, 0};
  for (int32_t s = 0; s < 6; s++) EXPECT_EQ(kmhobiGetNameCardOpen(s), open[s]) << s;
  kmhobiSetNameCardOpen(2, 0);
  // The value 5 reads back as 1, and index 6, one past the six flags, is ignored on writing and
  // reads as 0.
  kmhobiSetNameCardOpen(1, 5);
  kmhobiSetNameCardOpen(6, 1);
  EXPECT_EQ(kmhobiGetNameCardOpen(2), 0);
  EXPECT_EQ(kmhobiGetNameCardOpen(1), 1);
  EXPECT_EQ(kmhobiGetNameCardOpen(6), 0);
  hobiNameCard psy{};
  psy.psyScore[3] = 33;
  psy.value[3] = 44;
  psy.sex = 9;  // not taken
  kmhobiSetNameCardPsy(&psy);
  EXPECT_EQ(own->psyScore[3], 33);
  EXPECT_EQ(own->value[3], 44);
  EXPECT_NE(own->sex, 9);
  // The update works on the same record: it fills in the date and keeps the scores and open flags
  // set before.
  EXPECT_EQ(kmhobiUpdateNameCard(), own);
  EXPECT_EQ(own->date[0], 2006);
  EXPECT_EQ(own->date[1], 7);
  EXPECT_EQ(own->date[2], 8);
  EXPECT_EQ(own->psyScore[3], 33);
  EXPECT_EQ(kmhobiGetNameCardOpen(1), 1);
}

// Describes one save block for the table-driven tests: its accessors, its size, where its count
// lies and the greatest count it may hold.
struct Block {
  const char* name;
  void* (*get)(int32_t*);
  void (*set)(const void*, int32_t);
  int32_t size;
  int32_t countOffset;  // -1 none
  int32_t max;
};
// The sizes follow from the entries: 99 mails of 256 bytes put the count at 25344, and 100 cards
// of 212 bytes put it at 21200. Four bytes of count end each list, and the single card has none.
const Block kBlocks[] = {
    {"hobibmsavedata", kmhobiGetSaveBMData, kmhobiSetSaveBMData, 25348, 25344, 99},
    {"hobibmrsavedata", kmhobiGetSaveBMRData, kmhobiSetSaveBMRData, 25348, 25344, 99},
    {"hobincsavedata", kmhobiGetSaveNameCard, kmhobiSetSaveNameCard, 212, -1, 0},
    {"hobincbsavedata", kmhobiGetSaveNCBData, kmhobiSetSaveNCBData, 21204, 21200, 100},
};

TEST(hobiBottleMail, BlocksHaveTheirSizesAndRoundTrip) {
  for (const Block& b : kBlocks) {
    SCOPED_TRACE(b.name);
    int32_t size = 0;
    uint8_t* record = (uint8_t*)b.get(&size);
    ASSERT_EQ(size, b.size);
    std::vector<uint8_t> bytes(size);
    for (int32_t i = 0; i < size; i++) bytes[i] = uint8_t(i % 13 == 12 ? 0 : 'a' + i % 7);
    if (b.countOffset >= 0) std::memcpy(&bytes[b.countOffset], &b.max, 4);
    UnalignedBlock stored(bytes.data(), size);
    b.set(stored.data(), size);
    // The comparison uses what the first load left, not the bytes handed in, because loading may
    // change them: the received list drops mails with unknown items.
    std::vector<uint8_t> saved(record, record + size);
    // With the record wiped, matching bytes can only come from the second load.
    std::memset(record, 0, size);
    UnalignedBlock again(saved.data(), size);
    b.set(again.data(), size);
    EXPECT_EQ(std::memcmp(record, saved.data(), size), 0);
  }
}

TEST(hobiBottleMail, DamagedCountsLoadWithinTheirLists) {
  const int32_t counts[] = {-1, 0, 50, 99, 100, 101, 5000, INT32_MIN, INT32_MAX};
  for (const Block& b : kBlocks) {
    if (b.countOffset < 0) continue;
    for (int32_t stored : counts) {
      SCOPED_TRACE(testing::Message() << b.name << " " << stored);
      std::vector<uint8_t> bytes(b.size, 'q');
      std::memcpy(&bytes[b.countOffset], &stored, 4);
      b.set(bytes.data(), b.size);
      int32_t size;
      const uint8_t* record = (const uint8_t*)b.get(&size);
      const int32_t loaded = ReadI32(record, b.countOffset);
      // A count is clamped to its list: 5000 becomes 99 for mails and 100 for cards, and a
      // negative one becomes 0.
      const int32_t expected = stored < 0 ? 0 : stored > b.max ? b.max : stored;
      // the received list keeps only mails it can show, and 'q' records have no known item
      EXPECT_EQ(loaded, b.set == kmhobiSetSaveBMRData ? 0 : expected);
    }
  }
  // the lists then work within their records
  std::vector<uint8_t> bytes(25348, 'q');
  const int32_t huge = 5000;
  std::memcpy(&bytes[25344], &huge, 4);
  kmhobiSetSaveBMData(bytes.data(), 25348);
  // Index 98 is the last entry after clamping. Its text was all 'q' without a terminator, yet it
  // ends after 199 characters.
  EXPECT_EQ(std::strlen(kmhobiGetBMText(98)), 199u);
  // The list is full, so adding drops the oldest mail and the new one lands at index 98.
  AddWritten(7);
  EXPECT_EQ(kmhobiGetBMNum(), 99);
  EXPECT_EQ(kmhobiGetBMItemID(98), 7);
  kmhobiDelBMData(98);
  std::vector<uint8_t> cards(21204, 'q');
  std::memcpy(&cards[21200], &huge, 4);
  kmhobiSetSaveNCBData(cards.data(), 21204);
  EXPECT_EQ(std::strlen(kmhobiGetNCBName(99)), 12u);
  EXPECT_EQ(kmhobiIsNCBUid(kUid), 0);
  EXPECT_EQ(kmhobiDelNCBData(99), 1);
  // a short block: the stored bytes, then zeros
  std::vector<uint8_t> shortBlock(100, 'r');
  // These 100 bytes end inside the first 212-byte card, so the count comes from the zeros that
  // follow.
  kmhobiSetSaveNCBData(shortBlock.data(), 100);
  EXPECT_EQ(kmhobiGetNCBNum(), 0);
}

}  // namespace

// Received mail comes from other players through the online service and from saves: a mail with an
// item the game does not have, or a date that is no date, is refused when it arrives and dropped when a
// save brings it, the others keeping their order.
TEST(hobiBottleMail, ReceivedMailOutsideItsRangesIsRefused) {
  // Items -1, 0 and 288 are kept while 289 is not. Months 0 and 13, day 32 and the years -1 and
  // 10000 are refused as well.
  struct Case {
    int32_t item, year, month, day;
    bool kept;
  } cases[] = {{-1, 2006, 5, 1, true},   {0, 2006, 5, 1, true},          {288, 2006, 12, 31, true},
               {289, 2006, 5, 1, false}, {INT32_MAX, 2006, 5, 1, false}, {5, 2006, 13, 1, false},
               {5, 2006, 0, 1, false},   {5, 2006, 5, 32, false},        {5, -1, 5, 1, false},
               {5, 10000, 5, 1, false}};
  std::vector<bmdata> block(100);
  int32_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.item << " " << c.year << "." << c.month << "." << c.day);
    kmhobiClearBMRData();
    const int32_t date[3] = {c.year, c.month, c.day};
    kmhobiAddBMRData(0, date, "name", kUid, "text", c.item, 0);
    EXPECT_EQ(kmhobiGetBMRNum(), c.kept ? 1 : 0);
    // The same case also goes into a save block, so arrival and loading are held to one rule.
    bmdata& m = block[size_t(n++)];
    m.year = c.year;
    m.month = c.month;
    m.date = c.day;
    m.item_id = c.item;
    // The counter has already moved on, so the texts number from 1 and the three kept cases are
    // mails 1 to 3.
    std::snprintf(m.text, sizeof m.text, "mail %d", static_cast<int>(n));
  }
  std::vector<uint8_t> bytes(25348);
  std::memcpy(bytes.data(), block.data(), sizeof(bmdata) * 99);
  // By now n is 10, the count the block claims; loading brings it down to the three mails that
  // pass.
  std::memcpy(&bytes[25344], &n, 4);
  kmhobiSetSaveBMRData(bytes.data(), 25348);
  ASSERT_EQ(kmhobiGetBMRNum(), 3);
  const char* kept[] = {"mail 1", "mail 2", "mail 3"};
  for (int32_t i = 0; i < 3; i++) {
    bmdata m;
    ASSERT_EQ(kmhobiGetBMRData(i, &m), 0);
    EXPECT_STREQ(m.text, kept[i]);
  }
}
