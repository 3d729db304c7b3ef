// The co-op records byte for byte, the name card's extract both ways, and the readers' refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "game/coop/bixLanIsland.h"
#include "game/coop/bixLanWire.h"

namespace {

// Turns the spaced hex text of the golden tables into bytes, so "d200 0600" gives d2, 00, 06, 00.
// Spaces may stand anywhere between bytes, but the two digits of one byte must stay together,
// because digits are taken in pairs from the current position. Text that is not hex makes
// std::stoul throw, which fails the test.
std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      i++;
      continue;
    }
    out.push_back(uint8_t(std::stoul(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

// Copies the record as it lies in memory, padding included, so T must be trivially copyable. The
// callers fill their record with memset before setting its fields; otherwise padding bytes would
// hold arbitrary values and the comparisons could vary from run to run.
template <class T>
std::vector<uint8_t> Bytes(const T& record) {
  std::vector<uint8_t> out(sizeof(T));
  std::memcpy(out.data(), &record, sizeof(T));
  return out;
}

// Expected bytes at an offset of a record.
struct At {
  // Counted in bytes from the start of the whole buffer, not of a nested entry; the peer table
  // test therefore adds the start of its entry by hand.
  size_t offset;
  const char* hex;
};

// Checks only the listed ranges, so bytes between two entries of the list go unnoticed.
void ExpectBytes(const std::vector<uint8_t>& bytes, const std::vector<At>& golden) {
  for (const At& at : golden) {
    const std::vector<uint8_t> want = Hex(at.hex);
    // Guards the iterator arithmetic below against running past the record. The ASSERT leaves this
    // helper alone: the remaining entries are skipped, but the calling test goes on.
    ASSERT_LE(at.offset + want.size(), bytes.size()) << at.offset;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + long(at.offset), bytes.begin() + long(at.offset + want.size())),
              want)
        << "at offset " << at.offset;
  }
}

// Builds the card shared by most tests here, with values that differ from field to field so that a
// swapped or shifted field shows up. The memset matters because whole cards are later compared
// with memcmp, and it also supplies the name's terminator, the thirteenth byte.
hobiNameCard SampleCard() {
  hobiNameCard c;
  std::memset(&c, 0, sizeof c);
  c.date[0] = 2024;
  c.date[1] = 12;
  c.date[2] = 31;
  std::memcpy(c.nickname, "ABCDEFGHIJKL", 12);  // twelve characters fill the field
  for (int i = 0; i < 16; i++) c.uid[i] = uint8_t(0x10 + i);
  c.pad[0] = 0x7e;
  c.birthday[0] = 1990;
  c.birthday[1] = 7;
  c.birthday[2] = 4;
  c.sex = 1;
  c.blood = 3;
  c.horoscope = 11;
  c.zodiac = 6;
  const int32_t open[6] = {1, 0, 5, 0, -1, 0};  // any nonzero value shows the field
  std::memcpy(c.open, open, sizeof open);
  // Runs from -500 to 1400, so both signs cross the narrowing to 16 bits: -500 becomes the bytes
  // 0c fe, and 1400 becomes 78 05.
  for (int i = 0; i < 20; i++) c.psyScore[i] = i * 100 - 500;
  for (int i = 0; i < 5; i++) c.answer[i] = i + 1;
  for (int i = 0; i < 4; i++) c.value[i] = -(i + 1);
  return c;
}

TEST(CoopWire, CardExtractPacksEveryFieldAtItsOffset) {
  const hobiNameCard card = SampleCard();
  bixLanCardExtract e;
  // A nonzero filler shows whether the packer writes the zero bytes itself: the name's end at
  // offset 25 and the byte at 43 would read cc if it skipped them.
  std::memset(&e, 0xcc, sizeof e);
  bixLanPackNameCard(&card, &e);
  // Multi-byte values are expected low byte first, so 2024, which is 0x07e8, reads e8 07. The
  // flags 1, 0, 5, 0, -1, 0 become bits 0, 2 and 4, that is 1 + 4 + 16 = 0x15. The scores start at
  // 44 and take two bytes each, which puts score 19 at 44 + 38 = 82 and the answers at 84.
  ExpectBytes(Bytes(e), {
                            {0, "e807 c607"},                  // card year 2024, birth year 1990
                            {4, "0c 1f 07 04 01 03 0b 06"},    // months, days, sex, blood, signs
                            {12, "15"},                        // disclosure flags 0, 2 and 4 set
                            {13, "4142434445464748494a4b4c"},  // the twelve name characters
                            {25, "00"},                        // the name's terminating byte
                            {26, "101112131415161718191a1b1c1d1e1f"},
                            {42, "7e 00"},                     // the carried byte, then 0
                            {44, "0cfe 70fe d4fe"},            // scores -500, -400, -300
                            {82, "7805"},                      // score 19: 1400
                            {84, "0100 0200 0300 0400 0500"},  // answers
                            {94, "ffff feff fdff fcff"},       // further values -1..-4
                        });
}

// Uses values whose top bit is set, where the two ways of widening differ: 200 read as a signed
// byte would come out as -56, and 0xfffe read without sign as 65534.
TEST(CoopWire, CardExtractUnpacksWithSignedAndUnsignedWidening) {
  bixLanCardExtract e;
  std::memset(&e, 0, sizeof e);
  e.cardYear = -2;  // 0xfffe widens with sign
  e.birthYear = 0x7fff;
  e.cardMonth = 200;  // a byte widens without sign
  e.birthDay = 0xff;
  e.open = 0x3f;
  std::memcpy(e.name, "NAMEOFTWELVE", 12);
  e.nameEnd = 'X';  // a peer's unterminated name ends inside the card's field all the same
  e.carried = 0x99;
  e.psyScore[0] = -32768;
  e.psyScore[19] = 32767;
  e.answer[4] = -1;
  e.value[3] = -300;

  hobiNameCard card;
  // The filler makes the zeros expected in pad[1] and pad[2], and the end of the nickname, the
  // work of the unpacker and not leftovers.
  std::memset(&card, 0xcc, sizeof card);
  bixLanUnpackNameCard(&e, &card);
  EXPECT_EQ(card.date[0], -2);
  EXPECT_EQ(card.birthday[0], 32767);
  EXPECT_EQ(card.date[1], 200);
  EXPECT_EQ(card.birthday[2], 255);
  for (int k = 0; k < 6; k++) EXPECT_EQ(card.open[k], 1) << k;
  EXPECT_STREQ(card.nickname, "NAMEOFTWELVE");
  // The cast compares the plain byte value; as a signed char 0x99 would be -103.
  EXPECT_EQ(uint8_t(card.pad[0]), 0x99);
  EXPECT_EQ(card.pad[1], 0);
  EXPECT_EQ(card.pad[2], 0);
  EXPECT_EQ(card.psyScore[0], -32768);
  EXPECT_EQ(card.psyScore[19], 32767);
  EXPECT_EQ(card.answer[4], -1);
  EXPECT_EQ(card.value[3], -300);

  // Unpacks into the same card, whose six flags are all 1 from the call before. The zeros expected
  // now show that the unpacker also clears a flag and does not merely set it.
  e.open = 0x05;  // flags 0 and 2 only
  bixLanUnpackNameCard(&e, &card);
  const int32_t want[6] = {1, 0, 1, 0, 0, 0};
  for (int k = 0; k < 6; k++) EXPECT_EQ(card.open[k], want[k]) << k;
}

// The round trip loses one thing: a disclosure flag travels as a single bit, so 5 and -1 both come
// back as 1. The expected card is the sample with just that array replaced.
TEST(CoopWire, CardSurvivesPackAndUnpackWithFlagsAsZeroOrOne) {
  const hobiNameCard card = SampleCard();
  // Left unfilled, so the packer has to write whatever the unpacker reads back; a skipped field
  // would bring an arbitrary value into the comparison.
  bixLanCardExtract e;
  bixLanPackNameCard(&card, &e);
  hobiNameCard back;
  std::memset(&back, 0, sizeof back);
  bixLanUnpackNameCard(&e, &back);
  hobiNameCard want = card;
  const int32_t open[6] = {1, 0, 1, 0, 1, 0};
  std::memcpy(want.open, open, sizeof open);
  EXPECT_EQ(std::memcmp(&back, &want, sizeof want), 0);
}

TEST(CoopWire, ProfileCarriesTheCardAndTheSixValues) {
  bixLanProfile p;
  std::memset(&p, 0, sizeof p);
  p.affinity.horoscope = 5;
  p.affinity.blood = 2;
  p.card = SampleCard();
  // Several of these values sit on the edge of what the reader accepts: psychology type 19, blood
  // and sex 7 and star sign 11 pass, while the refusal cases below reject 20, 8 and 12.
  p.psyType = 19;
  p.clothUpper = 300;
  p.clothLower = -1;
  p.bloodSex = 7;
  p.horoscope = 11;
  p.fruit = 3;
  // Unlike the extract, the profile carries the card at full width: the year takes four bytes
  // here. The card spans 396 to 608, and the six 16-bit values after it end at 620, the length
  // passed to the reader.
  ExpectBytes(Bytes(p), {
                            {0, "05000000 02000000"},
                            {396, "e8070000 0c000000 1f000000"},  // the card's date
                            {408, "4142434445464748494a4b4c00"},  // its name and terminator
                            {608, "1300 2c01 ffff 0700 0b00 0300"},
                        });
  bixLanProfile read;
  ASSERT_EQ(bixLanReadProfile(&p, 620, &read), BIX_RECORD_OK);
  EXPECT_EQ(std::memcmp(&read, &p, sizeof p), 0);
}

TEST(CoopWire, PeerTableIsFiveEntriesOfFixedLayout) {
  PeerInfo t[BIX_LAN_PEERS];
  std::memset(t, 0, sizeof t);
  // Fills a middle entry, so the checks depend on the 196-byte stride as well as on the offsets
  // within an entry.
  PeerInfo& e = t[2];
  e.timeout = 210;
  e.state = BIX_PEER_IN_ROOM;
  const uint8_t mac[6] = {0x02, 0, 0, 0x4b, 0x4d, 0x03};
  std::memcpy(e.mac, mac, 6);
  e.rockKind[0] = -1;
  e.rockKind[8] = 4;
  e.rockStrength[8] = 12;
  e.rockReward[8] = 500;
  e.affinity[0] = 1.0f;
  e.affinity[3] = -0.5f;
  const hobiNameCard card = SampleCard();
  bixLanPackNameCard(&card, &e.card);
  const int16_t profile[6] = {4, 120, 121, 6, 9, 7};
  std::memcpy(e.profile, profile, sizeof profile);
  // Entry 2 starts at 392. Inside it the nine rock kinds start at 10, the strengths at 28 and the
  // rewards at 46, two bytes each, so area 8 is found at 26, 44 and 62. The extract starts at 80,
  // which puts its name at 80 + 13 = 93.
  const size_t at = 2 * 196;
  ExpectBytes(Bytes(t), {
                            {at + 0, "d200 0600 02 00 00 4b 4d 03"},
                            {at + 10, "ffff"},          // area 0: no rock
                            {at + 26, "0400"},          // area 8: rock kind 4
                            {at + 44, "0c00"},          // its strength
                            {at + 62, "f401"},          // its reward
                            {at + 64, "0000803f"},      // affinity to the first other slot
                            {at + 76, "000000bf"},      // to the last
                            {at + 80, "e807 c607 0c"},  // the card extract
                            {at + 93, "4142434445464748494a4b4c00"},
                            {at + 182, "0400 7800 7900 0600 0900 0700 0000"},
                            {at + 196, "0000"},  // entry 3 begins
                        });
  PeerInfo read[BIX_LAN_PEERS];
  ASSERT_EQ(bixLanReadPeerTable(t, BIX_LAN_PEER_TABLE_SIZE, read), BIX_RECORD_OK);
  EXPECT_EQ(std::memcmp(read, t, sizeof t), 0);
}

// Compares all 80 bytes instead of chosen offsets, so the two zero bytes at the end count too.
// Changing the size or order of a field in bixLanPlayer breaks this test.
TEST(CoopWire, PlayerRecordGoldenBytes) {
  bixLanPlayer p;
  std::memset(&p, 0, sizeof p);
  const float pos[4] = {1.0f, -2.5f, 100.0f, 1.0f};
  const float hold[4] = {0.5f, 0.0f, -1.0f, 1.0f};
  std::memcpy(p.pos, pos, sizeof pos);
  std::memcpy(p.hold, hold, sizeof hold);
  p.rot = 3.14159265f;
  p.itemScale = 1.0f;
  p.item = BIX_LAN_NAME_CARD_ITEM;
  p.partner = -1;
  p.map = BIX_LAN_MAP_IN_DOOR;
  p.motion = 46;
  p.slot = 3;
  p.action = BIX_LAN_ACT_LEAVING;
  p.open = 0x2d;
  p.lost = 0x04;
  // Nine different values, so a hit count stored under the wrong area is visible.
  for (int a = 0; a < 9; a++) p.hits[a] = uint8_t(a + 1);
  p.broken[1] = 1;
  // Its two bytes differ, which makes the byte order visible: 34 12.
  p.seq = 0x1234;
  p.deal = 7;
  p.dealTo = 2;
  p.answer[4] = 9;
  p.taken = 0x10;
  const std::vector<uint8_t> want =
      Hex("0000803f 000020c0 0000c842 0000803f"
          "0000003f 00000000 000080bf 0000803f"
          "db0f4940 0000803f c702 ffff ff 2e 03 15 2d 04"
          "010203040506070809 000100000000000000"
          "3412 07 02 0000000009 10 0000");
  EXPECT_EQ(Bytes(p), want);
  bixLanPlayer read;
  // Reads from the literal bytes, not from p, so the reader is checked against the written layout
  // independently of the struct's own copy.
  ASSERT_EQ(bixLanReadPlayer(want.data(), 80, &read), BIX_RECORD_OK);
  EXPECT_EQ(std::memcmp(&read, &p, sizeof p), 0);
}

// A sound record of each kind, changed by one case at a time.
struct Sound {
  bixLanProfile profile;
  PeerInfo table[BIX_LAN_PEERS];
  bixLanPlayer player;
};

// Each record built here must pass its reader, or a refusal case could fail for a reason other
// than its own change. Zero suits the fields left alone; the explicit -1 values stand for no rock,
// no partner and no item, and slot 4 is the highest one accepted.
Sound SoundRecords() {
  Sound s;
  std::memset(&s, 0, sizeof s);
  s.profile.card = SampleCard();
  s.profile.psyType = 19;
  for (int i = 0; i < BIX_LAN_PEERS; i++) {
    s.table[i].state = BIX_PEER_ESTABLISHED;
    // Depends on the profile's card having been set above.
    bixLanPackNameCard(&s.profile.card, &s.table[i].card);
    for (int a = 0; a < BIX_LAN_AREAS; a++) s.table[i].rockKind[a] = -1;
  }
  s.player.pos[3] = 1.0f;
  s.player.partner = -1;
  s.player.item = -1;
  s.player.slot = 4;
  return s;
}

// Each case changes one thing in a sound record, or only the length, and names the exact fault
// expected. A new field check in a reader needs a row here, and the three sound rows guard against
// a reader that refuses everything.
TEST(CoopWire, ReadersRefuseMalformedRecords) {
  enum Kind { kProfile, kTable, kPlayer };
  struct Case {
    const char* name;
    Kind kind;
    // A std::function and not a plain function pointer, because the float cases capture nan or
    // inf.
    std::function<void(Sound&)> change;
    int32_t length;  // 0: the record's own
    int32_t fault;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // clang-format off
  const Case cases[] = {
      {"sound profile", kProfile, [](Sound&) {}, 0, BIX_RECORD_OK},
      {"profile one byte short", kProfile, [](Sound&) {}, 619, BIX_RECORD_SIZE},
      {"profile one byte long", kProfile, [](Sound&) {}, 621, BIX_RECORD_SIZE},
      {"profile empty", kProfile, [](Sound&) {}, -1, BIX_RECORD_SIZE},
      {"profile name unterminated", kProfile, [](Sound& s) { std::memset(s.profile.card.nickname, 'A', 13); }, 0, BIX_RECORD_NAME},
      {"psychology type 20", kProfile, [](Sound& s) { s.profile.psyType = 20; }, 0, BIX_RECORD_RANGE},
      {"psychology type -1", kProfile, [](Sound& s) { s.profile.psyType = -1; }, 0, BIX_RECORD_RANGE},
      {"blood and sex 8", kProfile, [](Sound& s) { s.profile.bloodSex = 8; }, 0, BIX_RECORD_RANGE},
      {"star sign 12", kProfile, [](Sound& s) { s.profile.horoscope = 12; }, 0, BIX_RECORD_RANGE},
      {"fruit kind 8", kProfile, [](Sound& s) { s.profile.fruit = 8; }, 0, BIX_RECORD_RANGE},
      {"outfit model -2", kProfile, [](Sound& s) { s.profile.clothUpper = -2; }, 0, BIX_RECORD_RANGE},
      {"card blood type 4", kProfile, [](Sound& s) { s.profile.card.blood = 4; }, 0, BIX_RECORD_RANGE},
      {"card zodiac -1", kProfile, [](Sound& s) { s.profile.card.zodiac = -1; }, 0, BIX_RECORD_RANGE},
      {"affinity sign 12", kProfile, [](Sound& s) { s.profile.affinity.horoscope = 12; }, 0, BIX_RECORD_RANGE},

      {"sound peer table", kTable, [](Sound&) {}, 0, BIX_RECORD_OK},
      {"table of four entries", kTable, [](Sound&) {}, 784, BIX_RECORD_SIZE},
      {"table one byte long", kTable, [](Sound&) {}, 981, BIX_RECORD_SIZE},
      {"peer state 7", kTable, [](Sound& s) { s.table[3].state = 7; }, 0, BIX_RECORD_RANGE},
      {"peer state -1", kTable, [](Sound& s) { s.table[0].state = -1; }, 0, BIX_RECORD_RANGE},
      {"time-out counter negative", kTable, [](Sound& s) { s.table[1].timeout = -10; }, 0, BIX_RECORD_RANGE},
      {"rock kind 5", kTable, [](Sound& s) { s.table[0].rockKind[4] = 5; }, 0, BIX_RECORD_RANGE},
      {"rock kind 99", kTable, [](Sound& s) { s.table[0].rockKind[8] = 99; }, 0, BIX_RECORD_RANGE},
      {"rock strength negative", kTable, [](Sound& s) { s.table[0].rockStrength[0] = -1; }, 0, BIX_RECORD_RANGE},
      {"rock reward negative", kTable, [](Sound& s) { s.table[0].rockReward[2] = -5; }, 0, BIX_RECORD_RANGE},
      {"affinity NaN", kTable, [nan](Sound& s) { s.table[4].affinity[1] = nan; }, 0, BIX_RECORD_FLOAT},
      {"affinity infinite", kTable, [inf](Sound& s) { s.table[0].affinity[0] = -inf; }, 0, BIX_RECORD_FLOAT},
      {"name without terminator", kTable, [](Sound& s) { std::memset(s.table[2].card.name, 'A', 13); }, 0, BIX_RECORD_NAME},
      {"extract sex 2", kTable, [](Sound& s) { s.table[1].card.sex = 2; }, 0, BIX_RECORD_RANGE},
      {"extract star sign 12", kTable, [](Sound& s) { s.table[1].card.horoscope = 12; }, 0, BIX_RECORD_RANGE},
      {"extract disclosure bit 6", kTable, [](Sound& s) { s.table[1].card.open = 0x40; }, 0, BIX_RECORD_RANGE},
      {"entry psychology type 20", kTable, [](Sound& s) { s.table[4].profile[0] = 20; }, 0, BIX_RECORD_RANGE},
      {"entry fruit kind 8", kTable, [](Sound& s) { s.table[4].profile[5] = 8; }, 0, BIX_RECORD_RANGE},

      {"sound player record", kPlayer, [](Sound&) {}, 0, BIX_RECORD_OK},
      {"record of 79 bytes", kPlayer, [](Sound&) {}, 79, BIX_RECORD_SIZE},
      {"record of 81 bytes", kPlayer, [](Sound&) {}, 81, BIX_RECORD_SIZE},
      {"sender slot 5", kPlayer, [](Sound& s) { s.player.slot = 5; }, 0, BIX_RECORD_RANGE},
      {"sender slot 255", kPlayer, [](Sound& s) { s.player.slot = 255; }, 0, BIX_RECORD_RANGE},
      {"action 24", kPlayer, [](Sound& s) { s.player.action = 24; }, 0, BIX_RECORD_RANGE},
      {"partner slot 5", kPlayer, [](Sound& s) { s.player.partner = 5; }, 0, BIX_RECORD_RANGE},
      {"partner slot -2", kPlayer, [](Sound& s) { s.player.partner = -2; }, 0, BIX_RECORD_RANGE},
      {"map 104", kPlayer, [](Sound& s) { s.player.map = 104; }, 0, BIX_RECORD_RANGE},
      {"map 255 in a door", kPlayer, [](Sound& s) { s.player.map = 255; }, 0, BIX_RECORD_OK},
      {"offered item -2", kPlayer, [](Sound& s) { s.player.item = -2; }, 0, BIX_RECORD_RANGE},
      {"lost mask bit 5", kPlayer, [](Sound& s) { s.player.lost = 0x20; }, 0, BIX_RECORD_RANGE},
      {"offer to slot 5", kPlayer, [](Sound& s) { s.player.dealTo = 6; }, 0, BIX_RECORD_RANGE},
      {"taken mask bit 5", kPlayer, [](Sound& s) { s.player.taken = 0x20; }, 0, BIX_RECORD_RANGE},
      {"broken seen 2", kPlayer, [](Sound& s) { s.player.broken[8] = 2; }, 0, BIX_RECORD_RANGE},
      {"position NaN", kPlayer, [nan](Sound& s) { s.player.pos[0] = nan; }, 0, BIX_RECORD_FLOAT},
      {"hold infinite", kPlayer, [inf](Sound& s) { s.player.hold[2] = inf; }, 0, BIX_RECORD_FLOAT},
      {"rotation NaN", kPlayer, [nan](Sound& s) { s.player.rot = nan; }, 0, BIX_RECORD_FLOAT},
      {"item scale infinite", kPlayer, [inf](Sound& s) { s.player.itemScale = inf; }, 0, BIX_RECORD_FLOAT},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Built anew for each case, so one case's change does not carry over into the next.
    Sound s = SoundRecords();
    c.change(s);
    // Room for a length one past any record, so the long cases read bytes that are there.
    std::vector<uint8_t> bytes(1024, 0);
    const void* record = c.kind == kProfile ? (const void*)&s.profile
                         : c.kind == kTable ? (const void*)s.table
                                            : (const void*)&s.player;
    // The wire sizes are written out as numbers: 980 is five entries of 196 bytes, and the case
    // with 784 is four of them.
    const int32_t size = c.kind == kProfile ? 620 : c.kind == kTable ? 980 : 80;
    std::memcpy(bytes.data(), record, size_t(size));
    // Decodes the length column: 0 becomes the record's own size, a negative value becomes length
    // 0 with a null pointer, and other values pass as they are, such as 619 for a profile one byte
    // short.
    const int32_t length = c.length == 0 ? size : c.length < 0 ? 0 : c.length;
    const uint8_t* from = c.length < 0 ? nullptr : bytes.data();

    // What a refused read leaves: the receiver's record as it was.
    Sound target;
    std::memset(&target, 0xab, sizeof target);
    const Sound before = target;
    int32_t fault = -1;
    if (c.kind == kProfile) fault = bixLanReadProfile(from, length, &target.profile);
    if (c.kind == kTable) fault = bixLanReadPeerTable(from, length, target.table);
    if (c.kind == kPlayer) fault = bixLanReadPlayer(from, length, &target.player);
    EXPECT_EQ(fault, c.fault) << c.name;
    if (c.fault != BIX_RECORD_OK) {
      // Compares the whole Sound, so a reader that copies first and checks afterwards fails, and
      // so does one that writes into a neighbouring record. Accepted reads are left out, since
      // they do change the target.
      EXPECT_EQ(std::memcmp(&target, &before, sizeof target), 0) << c.name;
    }
  }
}

}  // namespace
