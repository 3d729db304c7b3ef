/*
 * Checks the stocks of sent and received mail, two rings of 99 letters inside the browser record.
 * A letter is written straight into the slot at the write position and then committed, which moves
 * the position on; once the ring is full, the oldest letter is overwritten. The helpers number the
 * letters and read the stocks back as lists of those numbers, so that order and loss show at once.
 * Sorting and removing move the kept letters to the front of the ring, oldest first, and the
 * tables check the write position along with them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "StateTestUtil.h"
#include "game/state/voraBrowserData.h"

namespace {

// Letters are told apart by their year.
void AddSend(int32_t letter) {
  // The slot may still hold an older letter, so it is cleared before it is filled. The commit
  // comes last, because it moves the write position to the next slot.
  bmdata* m = kmvoraGetSendStockTop();
  std::memset(m, 0, sizeof *m);
  m->year = letter;
  kmvoraAddSendStock();
}
void AddRecv(int32_t letter, uint8_t uidByte = 0) {
  bmdata* m = kmvoraGetRecvStockTop();
  std::memset(m, 0, sizeof *m);
  m->year = letter;
  // Only the last byte of the id varies, so a removal by uid has to compare all 16 bytes to tell
  // the letters apart.
  m->uid[15] = uidByte;
  kmvoraAddRecvStock();
}

std::vector<int32_t> Send() {
  std::vector<int32_t> v;
  for (int32_t i = 0; i < kmvoraGetSendStockNum(); i++) v.push_back(kmvoraGetSendStockData(i)->year);
  return v;
}
std::vector<int32_t> Recv() {
  int32_t size;
  // The received letters are read from the array itself, in slot order. That equals their age only
  // while the ring has not wrapped, or after a pop or removal has moved them to the front.
  voraBrowserData* b = (voraBrowserData*)kmvoraGetBrowserData(&size);
  std::vector<int32_t> v;
  for (int32_t i = 0; i < b->recvNum; i++) v.push_back(b->recvStock[i].year);
  return v;
}
std::vector<int32_t> Range(int32_t from, int32_t to) {
  std::vector<int32_t> v;
  for (int32_t i = from; i <= to; i++) v.push_back(i);
  return v;
}
int32_t SendPos() {
  int32_t size;
  // This is the slot the next letter goes into, from 0 to 98; a full, sorted ring has it back at
  // 0.
  return ((voraBrowserData*)kmvoraGetBrowserData(&size))->sendCounter;
}
int32_t RecvPos() {
  int32_t size;
  return ((voraBrowserData*)kmvoraGetBrowserData(&size))->recvCounter;
}

TEST(voraStock, SendStockRing) {
  struct Case {
    const char* what;
    int32_t added;  // letters 1..added
    int32_t del;    // entry removed after a sort, -1 none
    std::vector<int32_t> sorted;
    int32_t pos;  // write position at the end
  };
  // With 203 letters the ring keeps the newest 99, 105 to 203. Deleting entry 0 after 100 letters
  // removes letter 2, the oldest one left, although slot 0 holds letter 100 by then: entries count
  // by age, and the removal sorts the ring itself. That leaves 98 letters and position 98.
  const Case cases[] = {
      {"empty", 0, -1, {}, 0},
      {"three", 3, -1, {1, 2, 3}, 3},
      {"full", 99, -1, Range(1, 99), 0},
      {"one past full", 100, -1, Range(2, 100), 0},
      {"wrapped twice", 99 + 99 + 5, -1, Range(105, 203), 0},
      {"delete the first of three", 3, 0, {2, 3}, 2},
      {"delete the last of three", 3, 2, {1, 2}, 2},
      {"delete at the count", 3, 3, {1, 2, 3}, 3},
      {"delete a negative entry", 3, -5, {1, 2, 3}, 3},
      {"delete after a wrap", 100, 0, Range(3, 100), 98},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kmvoraClearSendStock();
    for (int32_t l = 1; l <= c.added; l++) AddSend(l);
    // Letter 100 has gone into slot 0 over letter 1, so the count stays at 99 and the next slot is
    // 1. This is the state before any sort.
    if (c.added == 100) {
      EXPECT_EQ(kmvoraGetSendStockNum(), 99);
      EXPECT_EQ(SendPos(), 1);
    }
    // Here -1 stands for a plain sort, which is why the case of a negative entry uses -5.
    if (c.del == -1)
      kmvoraSortSendStock();
    else
      kmvoraDelSendStock(c.del);
    EXPECT_EQ(Send(), c.sorted);
    EXPECT_EQ(SendPos(), c.pos);
  }
  EXPECT_EQ(kmvoraGetSendStockData(99), nullptr);
  EXPECT_EQ(kmvoraGetSendStockData(-1), nullptr);
}

TEST(voraStock, ReceiveStockPopAndDeleteByUid) {
  struct Case {
    const char* what;
    int32_t added;
    std::vector<uint8_t> uids;  // uid byte of each letter (0 when missing)
    int32_t pops;
    std::vector<int32_t> popped;  // letters popped, 0 for none
    bool delUid;                  // then remove the letters of uid byte 7
    std::vector<int32_t> left;
    int32_t pos;
  };
  // After 101 letters, slots 0 and 1 hold letters 100 and 101. Popping both leaves letters 3 to
  // 99, which then fill slots 0 to 96, with the write position at 97.
  const Case cases[] = {
      {"pop on empty", 0, {}, 1, {0}, false, {}, 0},
      {"pop newest first", 3, {}, 2, {3, 2}, false, {1}, 1},
      {"pop after a wrap gives the newest", 101, {}, 2, {101, 100}, false, Range(3, 99), 97},
      {"pop them all and one more", 2, {}, 3, {2, 1, 0}, false, {}, 0},
      {"delete by uid keeps the order", 5, {0, 7, 0, 7, 0}, 0, {}, true, {1, 3, 5}, 3},
      {"delete by uid of none", 3, {1, 2, 3}, 0, {}, true, {1, 2, 3}, 3},
      {"delete by uid of all", 3, {7, 7, 7}, 0, {}, true, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kmvoraClearRecvStock();
    for (int32_t l = 1; l <= c.added; l++) AddRecv(l, l - 1 < (int32_t)c.uids.size() ? c.uids[l - 1] : 0);
    for (int32_t p = 0; p < c.pops; p++) {
      const bmdata* m = kmvoraPopRecvStock();
      // Letters are numbered from 1, so 0 is free to stand for a pop that returned null.
      EXPECT_EQ(m ? m->year : 0, c.popped[p]) << p;
    }
    if (c.delUid) {
      uint8_t uid[16] = {};
      uid[15] = 7;
      kmvoraDelRecvStockUid(uid);
    }
    EXPECT_EQ(Recv(), c.left);
    EXPECT_EQ(kmvoraGetRecvStockNum(), (int32_t)c.left.size());
    EXPECT_EQ(RecvPos(), c.pos);
  }
  // after a removal by uid, the next letter becomes the entry after the kept ones
  kmvoraClearRecvStock();
  // Removing letters 2 and 4 leaves three, so letter 6 must go into slot 3 and not into slot 5,
  // where the position stood before.
  for (int32_t l = 1; l <= 5; l++) AddRecv(l, l == 2 || l == 4 ? 7 : 0);
  uint8_t uid[16] = {};
  uid[15] = 7;
  kmvoraDelRecvStockUid(uid);
  AddRecv(6);
  EXPECT_EQ(Recv(), (std::vector<int32_t>{1, 3, 5, 6}));
  EXPECT_EQ(kmvoraGetRecvStockLast()->year, 6);
  kmvoraClearRecvStock();
  EXPECT_EQ(kmvoraGetRecvStockLast(), nullptr);
}

TEST(voraStock, CommittedMailIsTerminated) {
  kmvoraClearRecvStock();
  bmdata* m = kmvoraGetRecvStockTop();
  // Both fields are filled to their last byte, with no NUL. The commit has to put one in, or the
  // strlen calls below would run past the field.
  std::memset(m->handlename, 'n', sizeof m->handlename);
  std::memset(m->text, 't', sizeof m->text);
  kmvoraAddRecvStock();
  const bmdata* got = kmvoraGetRecvStockLast();
  EXPECT_EQ(std::strlen(got->handlename), 12u);
  EXPECT_EQ(std::strlen(got->text), 199u);
}

TEST(voraStock, DamagedCountsAndPositionsLoadWithinTheRing) {
  struct Case {
    int32_t num, pos;  // stored
    int32_t loadedNum, loadedPos;
  };
  // The count is clamped to 0 to 99. A position from 0 to the count is kept, since a ring may have
  // wrapped, as with 3 and 1; otherwise the count takes its place, so 7 and 9 load as 7 and 7. At
  // a full count the substitute is 0, because slot 99 does not exist.
  const Case cases[] = {
      {5, 5, 5, 5},  {99, 40, 99, 40}, {99, 0, 99, 0}, {3, 1, 3, 1}, {100, 7, 99, 7},
      {-4, 2, 0, 0}, {7, 99, 7, 7},    {7, -1, 7, 7},  {7, 9, 7, 7}, {INT32_MAX, INT32_MIN, 99, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.num << " " << c.pos);
    static voraBrowserData stored;
    std::memset(&stored, 0, sizeof stored);
    stored.sendNum = stored.recvNum = c.num;
    stored.sendCounter = stored.recvCounter = c.pos;
    // Slot 98 lies beyond the count in several cases, so the load has to terminate the texts of
    // unused slots as well.
    std::memset(stored.recvStock[98].text, 'x', sizeof stored.recvStock[98].text);
    UnalignedBlock block(&stored, sizeof stored);
    kmvoraSetBrowserData(block.data(), sizeof stored);
    EXPECT_EQ(kmvoraGetSendStockNum(), c.loadedNum);
    EXPECT_EQ(kmvoraGetRecvStockNum(), c.loadedNum);
    EXPECT_EQ(SendPos(), c.loadedPos);
    EXPECT_EQ(RecvPos(), c.loadedPos);
    int32_t size;
    voraBrowserData* b = (voraBrowserData*)kmvoraGetBrowserData(&size);
    EXPECT_EQ(std::strlen(b->recvStock[98].text), 199u);
    // every operation then stays within the ring
    kmvoraSortSendStock();
    kmvoraDelSendStock(0);
    AddSend(1);
    kmvoraPopRecvStock();
    uint8_t uid[16] = {};
    kmvoraDelRecvStockUid(uid);
    EXPECT_LE(kmvoraGetSendStockNum(), 99);
  }
}

TEST(voraStock, BonusJigsawId) {
  const uint8_t a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The two ids differ only in their last byte, so a comparison that stops short of eight bytes
  // would take them for equal.
  uint8_t b[8] = {1, 2, 3, 4, 5, 6, 7, 9};
  kmvoraSetBonusJigsawID(a);
  EXPECT_EQ(kmvoraIsBonusJigsawID(a), 1);
  EXPECT_EQ(kmvoraIsBonusJigsawID(b), 0);
  EXPECT_EQ(std::memcmp(kmvoraGetBonusJigsawID(), a, 8), 0);
  kmvoraClearBonusJigsawID();
  std::memset(b, 0, 8);
  EXPECT_EQ(kmvoraIsBonusJigsawID(b), 1);
  EXPECT_EQ(kmvoraGetNumbersState(), 0);
}

}  // namespace
