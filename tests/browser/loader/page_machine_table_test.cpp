// The state machine's table against its cell map written out state range by state range, and the
// dispatcher's handling of states and events outside the table.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/browser/loader/PageMachineFixture.h"

namespace {

// The cell map: per event, handler names with the states (ranges inclusive) whose cell holds them.
// "ignore" stands for every handler that frees the payload and stays. A stop before the task is ready
// is kept until it is (ps_stopEarly) instead of being ignored.
// clang-format off
const char* const kCellMap[] = {
  "0x00 ignore 1-26; ps_u0000 0",
  "0x01 ps_u0103 3,6-26; ps_stopEarly 0-2; ignore 4-5",
  "0x02 ignore 0-2,4-5,9,19-22,25-26; ps_u0203 3,13-17; ps_holdIfMovable 10-12,24; ps_u0206 6; ps_u0207 7; ps_u0208 8; ps_u0212 18; ps_u0217 23",
  "0x03 ps_u0303 3,6-26; ignore 0-2,4-5",
  "0x04 ps_relay 3,6-18,20-26; ignore 0-2,4-5,19",
  "0x05 ignore 0-5,10-17,19,21-25; ps_u0508 8,26; ps_u0506 6; ps_u0507 7; ps_u0509 9; ps_u0512 18; ps_u0514 20",
  "0x06 ps_relay 3,6-26; ignore 0-2,4-5",
  "0x07 ignore 0-2,4-26; ps_u0703 3",
  "0x08 ignore 0-26",
  "0x09 ignore 0-26",
  "0x0A ps_u0A03 3,6-18,20,23-26; ignore 0-2,4-5,19,21-22",
  "0x0B ignore 0-2,4-12,18-22,24-26; ps_u0B03 3,13-17,23",
  "0x0C ignore 0-2,4-22,24-26; ps_u0C03 3,23",
  "0x0D ignore 0-2,4-12,18-26; ps_relay 3,13-17",
  "0x0E ignore 0-18,20-26; ps_u0E13 19",
  "0x0F ps_relay 3,6-26; ignore 0-2,4-5",
  "0x10 ignore 0,2-26; ps_l1001 1",
  "0x11 ignore 0-4,6-26; ps_l1105 5",
  "0x12 ps_l1203 3,6-26; ignore 0-2,4-5",
  "0x13 ignore 0-6,9-15,17,21,23-25; ps_l1308 8,20,22,26; ps_l1307 7; ps_l1310 16; ps_l1312 18; ps_hold 19",
  "0x14 ignore 0-26",
  "0x15 ignore 0-26",
  "0x16 ps_relay 3,6-18,20-26; ignore 0-2,4-5,19",
  "0x17 ignore 0-2,4-5,9,19-25; ps_l1703 3,13-17; ps_l1708 8,18,26; ps_hold 10-12; ps_l1706 6; ps_l1707 7",
  "0x18 ignore 0-26",
  "0x19 ps_l1903 3,6-26; ignore 0-2,4-5",
  "0x1A ignore 0-2,4-5,9,16,19-26; ps_l1A03 3,13-15,17; ps_hold 10-12; ps_l1A08 8,18; ps_l1A06 6; ps_l1A07 7",
  "0x1B ignore 0-17,20-26; ps_l1B12 18; ps_hold 19",
  "0x1C ignore 0-2,4-10,18,21-23,25; ps_l1C03 3,13-17; ps_l1C18 24,26; ps_l1C0B 11; ps_l1C0C 12; ps_hold 19; ps_l1C14 20",
  "0x1D ignore 0-26",
  "0x1E ignore 0-26",
  "0x1F ignore 0-6,9-17,20-26; ps_l1F07 7-8,18; ps_hold 19",
  "0x20 ignore 0-1,3-26; ps_i2002 2",
  "0x21 ignore 0-3,5-26; ps_i2104 4",
  "0x22 ignore 0-5,7,11,13-17,23-24; ps_hold 19,22; ps_i2206 6; ps_i2208 8; ps_i2209 9; ps_i220A 10; ps_i220C 12; ps_i2212 18; ps_i2214 20; ps_i2215 21; ps_i2219 25; ps_i221A 26",
  "0x23 ignore 0-5,7,11,13-17,23-24; ps_hold 19,22; ps_i2306 6; ps_i2308 8; ps_i2309 9; ps_i230A 10; ps_i230C 12; ps_i2312 18; ps_i2314 20; ps_i2315 21; ps_i2319 25; ps_i231A 26",
  "0x24 ignore 0-5,7,9-17,21,23-25; ps_i2406 6,8; ps_hold 19,22; ps_i2412 18; ps_i2414 20; ps_i241A 26",
  "0x25 ignore 0-5,7,9-17,21,23-25; ps_i2406 6,8; ps_hold 19,22; ps_i2412 18; ps_i2414 20; ps_i241A 26",
  "0x26 ignore 0-5,13-15,17,23-25; ps_i2607 7-8,10-12,16,18,26; ps_i2606 9,21; ps_hold 19,22; ps_pageProgress 6; ps_i2614 20",
  "0x27 ignore 0-26",
  "0x28 ignore 0-26",
  "0x29 ignore 0-5,9-17,21-26; ps_i2906 6-8; ps_i2912 18; ps_hold 19; ps_i2914 20",
  "0x2A ignore 0-26",
  "0x2B ignore 0-2,4-5,7-26; ps_relay 3; ps_l1F07 6",
  "0x2C ignore 0-2,4-26; ps_relay 3",
  "0x2D ignore 0-5,9-17,21,23-25; ps_i2D06 6-8,26; ps_hold 19,22; ps_i2D12 18; ps_i2D14 20",
  "0x2E ignore 0-26",
  "0x2F ignore 0-26",
  "0x30 ps_relay 3,6-26; ignore 0-2,4-5",
  "0x31 ignore 0-2,4-22,24-26; ps_u3103 3,23",
  "0x32 ignore 0-21,23-26; ps_u3216 22",
  "0x33 ignore 0-2,4-22,24-26; ps_relay 3,23",
  "0x34 ignore 0-2,4-22,24-26; ps_relay 3,23",
  "0x35 ignore 0-22,24-26; ps_u3517 23",
  "0x36 ps_relay 3,6-26; ignore 0-2,4-5",
  "0x37 ps_relay 3,6-26; ignore 0-2,4-5",
  "0x38 ps_l3803 3,6-17,21,24-26; ignore 0-2,4-5,22-23; ps_l3813 19-20; ps_l3812 18",
  "0x39 ignore 0-2,4-17,20-26; ps_l3903 3; ps_l3912 18; ps_hold 19",
  "0x3A ps_relay 3,6-26; ignore 0-2,4-5",
  "0x3B ps_relay 3,6-26; ignore 0-2,4-5",
  "0x3C ps_relay 3,6-26; ignore 0-2,4-5",
  "0x3D ps_relay 3,6-26; ignore 0-2,4-5",
  "0x3E ps_relay 3,6-26; ignore 0-2,4-5",
  "0x3F ignore 0-26",
};
// clang-format on

// Expands the map into 27 x 64 expected names; every cell must be named exactly once.
std::vector<std::string> ExpectedCells() {
  // One slot for each state and event pair, laid out state by state: slot = state * PS_EVENT_COUNT
  // + event, the order in which the table test reads ps_StateTable. State 10 with event 0x02 is
  // slot 10 * 64 + 2 = 642. A slot still empty at the end was not named by the map.
  std::vector<std::string> cells(PS_STATE_COUNT * PS_EVENT_COUNT);
  for (const char* line : kCellMap) {
    std::istringstream in(line);
    std::string code;
    in >> code;
    // Base 16 accepts the 0x prefix, so "0x1B" gives 27. The event comes from the text and not
    // from the row's position, so reordering rows changes nothing.
    const int event = std::stoi(code, nullptr, 16);
    std::string rest;
    std::getline(in, rest);
    std::istringstream groups(rest);
    std::string group;
    // Groups end at ';'. The blank after each one is skipped by the formatted read of the name.
    while (std::getline(groups, group, ';')) {
      std::istringstream g(group);
      std::string name, ranges;
      // The range list is read as one word, so it must contain no blanks: in "3, 6-26" everything
      // after the comma would be lost and those cells would show up as missing.
      g >> name >> ranges;
      std::istringstream r(ranges);
      std::string range;
      while (std::getline(r, range, ',')) {
        // A single state has no dash. find then returns npos, substr takes the whole text, and the
        // range ends where it starts: "3" covers only state 3, while "6-26" covers 6 to 26
        // inclusive.
        const size_t dash = range.find('-');
        const int from = std::stoi(range.substr(0, dash));
        const int to = dash == std::string::npos ? from : std::stoi(range.substr(dash + 1));
        for (int s = from; s <= to; ++s) {
          std::string& cell = cells[size_t(s * PS_EVENT_COUNT + event)];
          // EXPECT and not ASSERT, because a fatal assertion needs a function returning void.
          // After a duplicate is reported, the later name replaces the earlier one and parsing
          // goes on.
          EXPECT_TRUE(cell.empty()) << "state " << s << " event " << event << " named twice";
          // The shorthand becomes the name that ps_handlerName has to return for such a cell,
          // since the comparison is by text.
          cell = name == "ignore" ? "ps_ignore" : name;
        }
      }
    }
  }
  return cells;
}

TEST(PageMachineTable, EveryCellHoldsTheHandlerOfTheCellMap) {
  // This test does not use the fixture, so it builds the table itself before reading it.
  ps_buildStateTable();
  const std::vector<std::string> expected = ExpectedCells();
  int mismatches = 0;
  for (int s = 0; s < PS_STATE_COUNT; ++s) {
    for (int e = 0; e < PS_EVENT_COUNT; ++e) {
      const std::string& want = expected[size_t(s * PS_EVENT_COUNT + e)];
      // A gap is a mistake in the map, not in the table, so the test stops here instead of
      // comparing with an empty name.
      ASSERT_FALSE(want.empty()) << "state " << s << " event " << e << " missing from the map";
      const char* got = ps_handlerName(ps_StateTable[s * PS_EVENT_COUNT + e]);
      // Must come before the comparison below: comparing a std::string with a null pointer is
      // undefined.
      ASSERT_NE(got, nullptr) << "state " << s << " event " << e << " holds an unnamed function";
      // The counter moves only when the names differ, because && skips its right side otherwise.
      // The first 20 differences are printed one by one; later ones are only counted and appear in
      // the total checked after the loops.
      if (want != got && mismatches++ < 20) {
        ADD_FAILURE() << "state " << s << " event 0x" << std::hex << e << std::dec << ": " << got << ", want " << want;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

using quj_test::PageMachineTest;
using quj_test::Sent;

TEST_F(PageMachineTest, StatesAndEventsOutsideTheTableAreIgnored) {
  struct Case {
    int state, code;
  };
  // The values sit just past the edges and far beyond them. Events run from 0 to 63 and states
  // from 0 to 26, so 64 and 27 are the first invalid ones. Event and state need separate checks:
  // state * 64 + 64 is the first cell of the next state's row, so a bad event can still give an
  // index inside the table.
  const Case cases[] = {{PS_ST_IDLE, 64},  {PS_ST_IDLE, -1}, {PS_ST_IDLE, 0x7fffffff},
                        {200, PS_EV_OPEN}, {-3, PS_EV_DATA}, {27, PS_EV_END}};
  for (const Case& c : cases) {
    // The state is written directly, as no event could lead to 200 or -3.
    ps_state.state = c.state;
    Event(MQ_IOM, c.code, 1, 0, 0, 0, "payload", 8);  // the payload is freed (the pool check finds a leak)
    EXPECT_EQ(ps_state.state, c.state) << c.code;
    // Ignoring also means sending nothing, so all three queues are checked after each event.
    EXPECT_TRUE(Ui().empty());
    EXPECT_TRUE(Lo().empty());
    EXPECT_TRUE(Iom().empty());
  }
  // The last case leaves state 27 behind; put a valid one back before the fixture finishes.
  ps_state.state = PS_ST_IDLE;
}

TEST_F(PageMachineTest, RelaysReplaceTheSourceAndTheCodeOnly) {
  // toUi selects the queue on which the relayed message is expected, and next is the state after
  // it.
  struct Case {
    int state, in, out, next;
    bool toUi;
  };
  // The first two cases stay where they are. The two PS_ST_CONFIRM cases show that a relay can
  // also end a state: the message goes out and the machine returns to idle.
  const Case cases[] = {
      {PS_ST_IDLE, PS_EV_COOKIES_CLEARED, 0x12, PS_ST_IDLE, true},
      {PS_ST_LOADING, PS_EV_LAYOUT_3C, 0x19, PS_ST_LOADING, true},
      {PS_ST_CONFIRM, PS_EV_CLEAR_COOKIES, 0x0B, PS_ST_IDLE, false},
      {PS_ST_CONFIRM, PS_EV_IOM_12, 0x0C, PS_ST_IDLE, false},
  };
  for (const Case& c : cases) {
    ps_state.state = c.state;
    // The four numbers all differ, so swapped arguments would be noticed.
    Event(MQ_UI, c.in, 11, 22, 44, 55, "abc", 4);
    const std::vector<Sent> sent = c.toUi ? Ui() : Iom();
    // Fatal, because the lines below read sent[0].
    ASSERT_EQ(sent.size(), 1u) << c.in;
    EXPECT_EQ(sent[0].code, c.out);
    EXPECT_EQ(sent[0].arg1, 11);
    EXPECT_EQ(sent[0].arg2, 22);
    EXPECT_EQ(sent[0].arg4, 44);
    EXPECT_EQ(sent[0].arg5, 55);
    // Length 4 takes in the terminating zero, so the relay must pass on the whole payload and not
    // just its three letters.
    EXPECT_EQ(sent[0].bytes, std::string("abc", 4));
    EXPECT_EQ(ps_state.state, c.next);
  }
}

}  // namespace

namespace {

// Cells that act on nothing still free what the event brought (the fixture's pool check finds a leak).
TEST_F(PageMachineTest, CellsThatDoNothingStillFreeThePayload) {
  struct Case {
    int state, code, word1, next;
  };
  // Doing nothing refers to the payload, not always to the state: PS_EV_CONFIRM_CANCEL still moves
  // from PS_ST_CONFIRM to idle. PS_EV_END is tried with both 0 and 77 as first word, and neither
  // may leave PS_ST_ABORT_IOM.
  const Case cases[] = {
      {PS_ST_IDLE, PS_EV_NOP, 0, PS_ST_IDLE},
      {PS_ST_CONFIRM, PS_EV_CONFIRM_CANCEL, 0, PS_ST_IDLE},
      {PS_ST_ABORT_IOM, PS_EV_END, 0, PS_ST_ABORT_IOM},
      {PS_ST_ABORT_IOM, PS_EV_END, 77, PS_ST_ABORT_IOM},  // no such session
      {PS_ST_LOADING, PS_EV_DATA, 77, PS_ST_LOADING},
      {PS_ST_REQUEST, PS_EV_REDIRECT, 77, PS_ST_REQUEST},
  };
  for (const Case& c : cases) {
    // Set anew for each case, since the one before may have ended in another state.
    ps_state.state = c.state;
    Event(MQ_IOM, c.code, c.word1, 0, 0, 0, "payload", 8);
    EXPECT_EQ(ps_state.state, c.next) << c.code;
  }
  ps_state.state = PS_ST_IDLE;
}

}  // namespace
