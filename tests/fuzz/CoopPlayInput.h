// The input of the co-op play fuzz target (coop_play_fuzz.cpp), shared with its seed writer: a setup
// byte, then a run of operations, each an operation byte and its operands.
#pragma once

#include <cstdint>

namespace coopfuzz {

// Setup byte: bit 0 the role (0 the room's owner, 1 a guest); bits 1-2 where the console starts; bits
// 3-4 the guests besides the owner (1-4) in the table of the start states that have one; bits 5-6 a
// guest's own slot (1-4, kept within the guests).
enum Start : uint8_t {
  kStartRoom = 0,      // the owner waits for guests (18), a guest looks for rooms (11)
  kStartAwaited = 1,   // everybody in the room, the start awaited (20)
  kStartPlay = 2,      // arriving on the co-op island (24), the field entry of map 91 starts play
  kStartAnswered = 3,  // the owner asks whether to start (15), a guest waits for the owner's answer (19)
};

// Operations (the operation byte modulo kOps).
enum Op : uint8_t {
  kFrames = 0,    // count byte (1-32 frames), pad byte (pressed on the first: bit 0 circle, 1 cross,
                  // 2 triangle, 3 square, 4 up, 5 down, 6 left, 7 right)
  kTable = 1,     // sender byte, then 980 bytes: a peer table on the table port
  kRecord = 2,    // sender byte, then 80 bytes: a player record on the record port
  kMatching = 3,  // sender byte, message byte, length byte (0: none, else a 620-byte profile), bytes
  kLink = 4,      // kind byte, 4-byte value, flags byte, length byte, bytes: a datagram of the link as if
                  // from the hub (releases with their frame numbers, join answers)
  kField = 5,     // map byte: a field entry (22 or 82-92)
  kDialogs = 6,   // every dialog answered and closed
  kMenu = 7,      // call byte, argument byte: the main menu's co-op calls, the ad-hoc control's events
  kOps = 8
};

// Senders: a byte below 5 is the slot whose console sends (kSlotMac with 0x40 + slot as its last byte);
// any other byte is the last byte of a stranger's address.
constexpr uint8_t kSlotMac[6] = {0x02, 0, 0, 0, 0, 0x40};
constexpr uint16_t kTablePort = 59634;
constexpr uint16_t kRecordPort = 59635;
constexpr uint16_t kMatchingPort = 59677;

}  // namespace coopfuzz
