// The cell map of the page-loading state machine as data, the table built from it, and the one
// dispatcher that reads the table.
#include <cstdio>

#include "browser/loader/page/PsMachine.h"

namespace {

using Mask = uint32_t;  // bit s: the cell of state s

// One bit for one state. The highest state named in the map is 26, so a 32-bit mask holds them; a
// state number of 32 or more would not fit the shift.
constexpr Mask S(int s) { return Mask(1) << s; }
// Both ends are included: R(10, 12) sets bits 10, 11 and 12, which is 0x1C00. With from greater
// than to the mask is empty, and the row would then fill no cell.
constexpr Mask R(int from, int to) {
  Mask m = 0;
  for (int s = from; s <= to; ++s) m |= S(s);
  return m;
}

// One row puts one handler into the cells of one event for each state in the mask. An event whose
// treatment depends on the state has several rows: 0x05 runs ps_u0506 in state 6 but ps_u0507 in
// state 7. The masks of rows with the same event do not overlap, and a new row has to keep it so,
// because on a clash the later row would silently win.
struct Cell {
  int event;
  ps_Handler handler;
  Mask states;
};

// Every cell not listed here ignores its event (the payload is freed, the state stays).
// clang-format off
constexpr Cell kCells[] = {
  {0x00, ps_u0000, S(0)},
  // A stop before the task is ready is kept and run once it is (else the browser could never stop).
  {0x01, ps_stopEarly, R(0, 2)},
  {0x01, ps_u0103, S(3) | R(6, 26)},
  {0x02, ps_u0203, S(3) | R(13, 17)},
  {0x02, ps_holdIfMovable, R(10, 12) | S(24)},
  {0x02, ps_u0206, S(6)},
  {0x02, ps_u0207, S(7)},
  {0x02, ps_u0208, S(8)},
  {0x02, ps_u0212, S(18)},
  {0x02, ps_u0217, S(23)},
  {0x03, ps_u0303, S(3) | R(6, 26)},
  {0x04, ps_relay, S(3) | R(6, 18) | R(20, 26)},
  {0x05, ps_u0508, S(8) | S(26)},
  {0x05, ps_u0506, S(6)},
  {0x05, ps_u0507, S(7)},
  {0x05, ps_u0509, S(9)},
  {0x05, ps_u0512, S(18)},
  {0x05, ps_u0514, S(20)},
  {0x06, ps_relay, S(3) | R(6, 26)},
  {0x07, ps_u0703, S(3)},
  {0x0A, ps_u0A03, S(3) | R(6, 18) | S(20) | R(23, 26)},
  {0x0B, ps_u0B03, S(3) | R(13, 17) | S(23)},
  {0x0C, ps_u0C03, S(3) | S(23)},
  {0x0D, ps_relay, S(3) | R(13, 17)},
  {0x0E, ps_u0E13, S(19)},
  {0x0F, ps_relay, S(3) | R(6, 26)},
  {0x10, ps_l1001, S(1)},
  {0x11, ps_l1105, S(5)},
  {0x12, ps_l1203, S(3) | R(6, 26)},
  {0x13, ps_l1308, S(8) | S(20) | S(22) | S(26)},
  {0x13, ps_l1307, S(7)},
  {0x13, ps_l1310, S(16)},
  {0x13, ps_l1312, S(18)},
  {0x13, ps_hold, S(19)},
  {0x16, ps_relay, S(3) | R(6, 18) | R(20, 26)},
  {0x17, ps_l1703, S(3) | R(13, 17)},
  {0x17, ps_l1708, S(8) | S(18) | S(26)},
  {0x17, ps_hold, R(10, 12)},
  {0x17, ps_l1706, S(6)},
  {0x17, ps_l1707, S(7)},
  {0x19, ps_l1903, S(3) | R(6, 26)},
  {0x1A, ps_l1A03, S(3) | R(13, 15) | S(17)},
  {0x1A, ps_hold, R(10, 12)},
  {0x1A, ps_l1A08, S(8) | S(18)},
  {0x1A, ps_l1A06, S(6)},
  {0x1A, ps_l1A07, S(7)},
  {0x1B, ps_l1B12, S(18)},
  {0x1B, ps_hold, S(19)},
  {0x1C, ps_l1C03, S(3) | R(13, 17)},
  {0x1C, ps_l1C18, S(24) | S(26)},
  {0x1C, ps_l1C0B, S(11)},
  {0x1C, ps_l1C0C, S(12)},
  {0x1C, ps_hold, S(19)},
  {0x1C, ps_l1C14, S(20)},
  {0x1F, ps_l1F07, R(7, 8) | S(18)},
  {0x1F, ps_hold, S(19)},
  {0x20, ps_i2002, S(2)},
  {0x21, ps_i2104, S(4)},
  {0x22, ps_hold, S(19) | S(22)},
  {0x22, ps_i2206, S(6)},
  {0x22, ps_i2208, S(8)},
  {0x22, ps_i2209, S(9)},
  {0x22, ps_i220A, S(10)},
  {0x22, ps_i220C, S(12)},
  {0x22, ps_i2212, S(18)},
  {0x22, ps_i2214, S(20)},
  {0x22, ps_i2215, S(21)},
  {0x22, ps_i2219, S(25)},
  {0x22, ps_i221A, S(26)},
  {0x23, ps_hold, S(19) | S(22)},
  {0x23, ps_i2306, S(6)},
  {0x23, ps_i2308, S(8)},
  {0x23, ps_i2309, S(9)},
  {0x23, ps_i230A, S(10)},
  {0x23, ps_i230C, S(12)},
  {0x23, ps_i2312, S(18)},
  {0x23, ps_i2314, S(20)},
  {0x23, ps_i2315, S(21)},
  {0x23, ps_i2319, S(25)},
  {0x23, ps_i231A, S(26)},
  {0x24, ps_i2406, S(6) | S(8)},
  {0x24, ps_hold, S(19) | S(22)},
  {0x24, ps_i2412, S(18)},
  {0x24, ps_i2414, S(20)},
  {0x24, ps_i241A, S(26)},
  {0x25, ps_i2406, S(6) | S(8)},
  {0x25, ps_hold, S(19) | S(22)},
  {0x25, ps_i2412, S(18)},
  {0x25, ps_i2414, S(20)},
  {0x25, ps_i241A, S(26)},
  {0x26, ps_i2607, R(7, 8) | R(10, 12) | S(16) | S(18) | S(26)},
  {0x26, ps_i2606, S(9) | S(21)},
  {0x26, ps_hold, S(19) | S(22)},
  {0x26, ps_pageProgress, S(6)},
  {0x26, ps_i2614, S(20)},
  {0x29, ps_i2906, R(6, 8)},
  {0x29, ps_i2912, S(18)},
  {0x29, ps_hold, S(19)},
  {0x29, ps_i2914, S(20)},
  {0x2B, ps_relay, S(3)},
  {0x2B, ps_l1F07, S(6)},
  {0x2C, ps_relay, S(3)},
  {0x2D, ps_i2D06, R(6, 8) | S(26)},
  {0x2D, ps_hold, S(19) | S(22)},
  {0x2D, ps_i2D12, S(18)},
  {0x2D, ps_i2D14, S(20)},
  {0x30, ps_relay, S(3) | R(6, 26)},
  {0x31, ps_u3103, S(3) | S(23)},
  {0x32, ps_u3216, S(22)},
  {0x33, ps_relay, S(3) | S(23)},
  {0x34, ps_relay, S(3) | S(23)},
  {0x35, ps_u3517, S(23)},
  {0x36, ps_relay, S(3) | R(6, 26)},
  {0x37, ps_relay, S(3) | R(6, 26)},
  {0x38, ps_l3803, S(3) | R(6, 17) | S(21) | R(24, 26)},
  {0x38, ps_l3813, R(19, 20)},
  {0x38, ps_l3812, S(18)},
  {0x39, ps_l3903, S(3)},
  {0x39, ps_l3912, S(18)},
  {0x39, ps_hold, S(19)},
  {0x3A, ps_relay, S(3) | R(6, 26)},
  {0x3B, ps_relay, S(3) | R(6, 26)},
  {0x3C, ps_relay, S(3) | R(6, 26)},
  {0x3D, ps_relay, S(3) | R(6, 26)},
  {0x3E, ps_relay, S(3) | R(6, 26)},
};
// clang-format on

struct Name {
  // Compared by address, so a handler has one name here however many cells it fills.
  ps_Handler handler;
  const char* name;
};

// The # operator turns the identifier itself into the text, so the name cannot drift from the
// handler when one is renamed.
#define PS_NAME(h) \
  { h, #h }
// Kept by hand beside kCells. A handler added there and not here still runs, but ps_handlerName
// then returns nullptr for it.
constexpr Name kNames[] = {
    PS_NAME(ps_ignore), PS_NAME(ps_hold),  PS_NAME(ps_holdIfMovable), PS_NAME(ps_relay), PS_NAME(ps_stopEarly),
    PS_NAME(ps_u0000),  PS_NAME(ps_u0103), PS_NAME(ps_u0203),         PS_NAME(ps_u0206), PS_NAME(ps_u0207),
    PS_NAME(ps_u0208),  PS_NAME(ps_u0212), PS_NAME(ps_u0217),         PS_NAME(ps_u0303), PS_NAME(ps_u0506),
    PS_NAME(ps_u0507),  PS_NAME(ps_u0508), PS_NAME(ps_u0509),         PS_NAME(ps_u0512), PS_NAME(ps_u0514),
    PS_NAME(ps_u0703),  PS_NAME(ps_u0A03), PS_NAME(ps_u0B03),         PS_NAME(ps_u0C03), PS_NAME(ps_u0E13),
    PS_NAME(ps_l1001),  PS_NAME(ps_l1105), PS_NAME(ps_l1203),         PS_NAME(ps_l1307), PS_NAME(ps_l1308),
    PS_NAME(ps_l1310),  PS_NAME(ps_l1312), PS_NAME(ps_l1703),         PS_NAME(ps_l1706), PS_NAME(ps_l1707),
    PS_NAME(ps_l1708),  PS_NAME(ps_l1903), PS_NAME(ps_l1A03),         PS_NAME(ps_l1A06), PS_NAME(ps_l1A07),
    PS_NAME(ps_l1A08),  PS_NAME(ps_l1B12), PS_NAME(ps_l1C03),         PS_NAME(ps_l1C0B), PS_NAME(ps_l1C0C),
    PS_NAME(ps_l1C14),  PS_NAME(ps_l1C18), PS_NAME(ps_l1F07),         PS_NAME(ps_i2002), PS_NAME(ps_i2104),
    PS_NAME(ps_i2206),  PS_NAME(ps_i2208), PS_NAME(ps_i2209),         PS_NAME(ps_i220A), PS_NAME(ps_i220C),
    PS_NAME(ps_i2212),  PS_NAME(ps_i2214), PS_NAME(ps_i2215),         PS_NAME(ps_i2219), PS_NAME(ps_i221A),
    PS_NAME(ps_i2306),  PS_NAME(ps_i2308), PS_NAME(ps_i2309),         PS_NAME(ps_i230A), PS_NAME(ps_i230C),
    PS_NAME(ps_i2312),  PS_NAME(ps_i2314), PS_NAME(ps_i2315),         PS_NAME(ps_i2319), PS_NAME(ps_i231A),
    PS_NAME(ps_i2406),  PS_NAME(ps_i2412), PS_NAME(ps_i2414),         PS_NAME(ps_i241A), PS_NAME(ps_pageProgress),
    PS_NAME(ps_i2607),  PS_NAME(ps_i2606), PS_NAME(ps_i2614),         PS_NAME(ps_i2906), PS_NAME(ps_i2912),
    PS_NAME(ps_i2914),  PS_NAME(ps_i2D06), PS_NAME(ps_i2D12),         PS_NAME(ps_i2D14), PS_NAME(ps_u3103),
    PS_NAME(ps_u3216),  PS_NAME(ps_u3517), PS_NAME(ps_l3803),         PS_NAME(ps_l3812), PS_NAME(ps_l3813),
    PS_NAME(ps_l3903),  PS_NAME(ps_l3912),
};
#undef PS_NAME

}  // namespace

// Has to run before the first message is dispatched. It takes two passes: the first gives each
// cell ps_ignore, the second overwrites the cells that kCells lists. Swapping them would wipe the
// map.
void ps_buildStateTable() {
  for (ps_Handler& cell : ps_StateTable) cell = ps_ignore;
  for (const Cell& c : kCells) {
    for (int s = 0; s < PS_STATE_COUNT; ++s) {
      // The table is laid out state by state, PS_EVENT_COUNT cells to a state, so state 3 with
      // event 0x07 sits at 3 * PS_EVENT_COUNT + 7. ps_dispatch computes the same index; the two
      // must change together.
      if (c.states & S(s)) ps_StateTable[s * PS_EVENT_COUNT + c.event] = c.handler;
    }
  }
}

// A linear search, returning nullptr for an unknown handler. The name does not identify the cell:
// ps_l1F07 serves event 0x1F in states 7, 8 and 18, but also event 0x2B in state 6.
const char* ps_handlerName(ps_Handler handler) {
  for (const Name& n : kNames) {
    if (n.handler == handler) return n.name;
  }
  return nullptr;
}

// Runs one message through its cell and stores the state the handler returns. The handler gets a
// copy it may change, so the caller's message stays as it was, but the payload pointer is shared
// and passes to the handler.
void ps_dispatch(const ps_Body* message) {
  ps_Body copy = *message;
  ps_state.event = copy.code;
  const int state = ps_state.state;
  // Checked before the index is computed, since a bad code would otherwise read another state's
  // cell or run past the table. The message is dropped with its payload and the state stays.
  if (state < 0 || state >= PS_STATE_COUNT || copy.code < 0 || copy.code >= PS_EVENT_COUNT) {
    char text[80];
    snprintf(text, sizeof text, "Parser : no cell for state %d event %d", state, copy.code);
    ps_err(text);
    ps_freePayload(&copy);
    return;
  }
  ps_Handler handler = ps_StateTable[state * PS_EVENT_COUNT + copy.code];
  // A null cell exists until ps_buildStateTable has run, because the table starts zeroed; it
  // counts as ps_ignore. From this call on the payload belongs to the handler, which may have
  // freed it or sent it on, so nothing below touches it.
  const int next = handler ? handler(&copy) : ps_ignore(&copy);
  // An impossible result is not stored, since the next dispatch would then fail its range check
  // for each message that follows.
  if (next < 0 || next >= PS_STATE_COUNT) {
    char text[80];
    snprintf(text, sizeof text, "Parser : state %d after event %d is no state", next, copy.code);
    ps_err(text);
    return;
  }
  // Stored after the handler has returned, so a handler still reads the old state in
  // ps_state.state and returns that value to stay. Event 0x33 in state 23 goes to ps_relay, whose
  // row names 3, and the machine is then in state 3.
  ps_state.state = next;
}
