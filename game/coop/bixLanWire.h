// The records co-op play sends between consoles: the player profile (matching data), the peer table
// (the parent's five peer entries) and the player record, with the name card's extract inside the peer
// entries. All are little-endian with the host's natural layout, so each is copied byte for byte; every
// received one goes through its reader, which refuses a record of the wrong size or with a value that
// would be used as an index out of its range, an unterminated name or a non-finite float.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "game/state/hobiBottleMail.h"
#include "game/state/voraPsyData.h"

static_assert(std::endian::native == std::endian::little, "the co-op records are little-endian");

enum : int32_t {
  BIX_LAN_PEERS = 5,       // consoles in a room, the parent's entry first
  BIX_LAN_AREAS = 9,       // island areas with a rock each
  BIX_LAN_NAME_CHARS = 12  // bytes of an owner name before its terminating byte
};

// The player profile, sent as the matching service's data.
struct bixLanProfile {
  voraAffinityData affinity;
  hobiNameCard card;
  int16_t psyType;     // 0-19: the largest psychology test deviation
  int16_t clothUpper;  // model of the worn upper outfit
  int16_t clothLower;  // model of the worn lower outfit
  int16_t bloodSex;    // blood type x 2 + sex
  int16_t horoscope;   // star sign 0-11
  int16_t fruit;       // extra fruit kind 0-7 of the player's island
};
static_assert(sizeof(bixLanProfile) == 620, "a profile is 620 bytes");
static_assert(offsetof(bixLanProfile, card) == 396 && offsetof(bixLanProfile, psyType) == 608 &&
                  offsetof(bixLanProfile, fruit) == 618,
              "profile layout");

// A name card packed small for the peer table.
struct bixLanCardExtract {
  int16_t cardYear;
  int16_t birthYear;
  uint8_t cardMonth, cardDay, birthMonth, birthDay;
  uint8_t sex, blood, horoscope, zodiac;
  uint8_t open;  // bit k set when the card's disclosure flag k is nonzero
  char name[BIX_LAN_NAME_CHARS];
  char nameEnd;  // the name's terminating byte
  uint8_t uid[HOBI_UID_SIZE];
  uint8_t carried;  // the card's byte after the user id, carried unchanged
  uint8_t unused;
  int16_t psyScore[20];
  int16_t answer[5];
  int16_t value[4];
};
static_assert(sizeof(bixLanCardExtract) == 102, "a card extract is 102 bytes");
static_assert(offsetof(bixLanCardExtract, open) == 12 && offsetof(bixLanCardExtract, name) == 13 &&
                  offsetof(bixLanCardExtract, nameEnd) == 25 && offsetof(bixLanCardExtract, uid) == 26 &&
                  offsetof(bixLanCardExtract, carried) == 42 && offsetof(bixLanCardExtract, psyScore) == 44 &&
                  offsetof(bixLanCardExtract, answer) == 84 && offsetof(bixLanCardExtract, value) == 94,
              "card extract layout");

// Peer states.
enum : int16_t {
  BIX_PEER_FREE = 0,
  BIX_PEER_RESERVED = 1,
  BIX_PEER_CANCELLED = 2,
  BIX_PEER_SELECTED = 3,
  BIX_PEER_REQUESTED = 4,
  BIX_PEER_ESTABLISHED = 5,
  BIX_PEER_IN_ROOM = 6
};

// One entry of the peer table.
struct PeerInfo {
  int16_t timeout;  // frames since the last player record from this peer, in steps of 10
  int16_t state;    // BIX_PEER_*
  uint8_t mac[6];
  int16_t rockKind[BIX_LAN_AREAS];      // 0-4, -1 none (the parent's entry)
  int16_t rockStrength[BIX_LAN_AREAS];  // hits needed
  int16_t rockReward[BIX_LAN_AREAS];    // money
  float affinity[BIX_LAN_PEERS - 1];    // to every other slot in slot order
  bixLanCardExtract card;
  int16_t profile[6];  // the profile's six values (psychology type to fruit kind)
  uint8_t pad[2];
};
static_assert(sizeof(PeerInfo) == 196, "a peer entry is 196 bytes");
static_assert(offsetof(PeerInfo, rockKind) == 10 && offsetof(PeerInfo, rockStrength) == 28 &&
                  offsetof(PeerInfo, rockReward) == 46 && offsetof(PeerInfo, affinity) == 64 &&
                  offsetof(PeerInfo, card) == 80 && offsetof(PeerInfo, profile) == 182,
              "peer entry layout");
constexpr int32_t BIX_LAN_PEER_TABLE_SIZE = BIX_LAN_PEERS * (int32_t)sizeof(PeerInfo);
static_assert(BIX_LAN_PEER_TABLE_SIZE == 980, "the peer table is 980 bytes");

// The player record each console sends its partners during play.
struct bixLanPlayer {
  float pos[4];   // x, y, z, w (1.0); y grows downward
  float hold[4];  // where the carried item is drawn
  float rot;      // about the vertical axis, radians
  float itemScale;
  int16_t item;     // offered item, 711 a name card, -1 none
  int16_t partner;  // slot faced in an exchange, -1 none
  uint8_t map;      // 255 while passing a door
  uint8_t motion;
  uint8_t slot;  // the sender's slot 0-4
  uint8_t action;
  uint8_t open;  // disclosure bits of the sender's card
  uint8_t lost;  // bit i: the sender has lost slot i
  uint8_t hits[BIX_LAN_AREAS];
  uint8_t broken[BIX_LAN_AREAS];
  // What makes a hand-over happen at most once over a link that loses, doubles and reorders records,
  // and never on both sides when it is cut:
  uint16_t seq;                   // the sender's record number, one more for every record; older ones are dropped
  uint8_t deal;                   // the sender's open or unsettled offer (a number that never repeats soon), 0 none
  uint8_t dealTo;                 // the slot the offer went to + 1, 0 none
  uint8_t answer[BIX_LAN_PEERS];  // per giver slot: the last offer of that slot this console settled
  uint8_t taken;                  // bit g: the settled offer of slot g was taken up (clear: it was declined)
  uint8_t given;                  // the sender's last offer that it gave (it left its belongings), 0 none
  uint8_t givenTo;                // the slot that offer went to + 1, 0 none
};
static_assert(sizeof(bixLanPlayer) == 80, "a player record is 80 bytes");
static_assert(offsetof(bixLanPlayer, rot) == 32 && offsetof(bixLanPlayer, item) == 40 &&
                  offsetof(bixLanPlayer, map) == 44 && offsetof(bixLanPlayer, slot) == 46 &&
                  offsetof(bixLanPlayer, lost) == 49 && offsetof(bixLanPlayer, hits) == 50 &&
                  offsetof(bixLanPlayer, broken) == 59 && offsetof(bixLanPlayer, seq) == 68 &&
                  offsetof(bixLanPlayer, answer) == 72 && offsetof(bixLanPlayer, given) == 78,
              "player record layout");

enum : int32_t {
  BIX_LAN_MAP_IN_DOOR = 255,
  BIX_LAN_LAST_MAP = 103,
  BIX_LAN_LAST_ACTION = 23,
  BIX_LAN_NAME_CARD_ITEM = 711
};

// Why a received record was refused (0: taken).
enum bixLanRecordFault : int32_t {
  BIX_RECORD_OK = 0,
  BIX_RECORD_SIZE,   // not the record's size
  BIX_RECORD_NAME,   // a name without its terminating byte
  BIX_RECORD_RANGE,  // a value used as an index, a state or a count out of its range
  BIX_RECORD_FLOAT   // a non-finite float
};

// Packs a name card into its extract and back. Unpacking widens bytes without sign and 16-bit values
// with sign, sets each disclosure flag to 0 or 1 and terminates the name.
void bixLanPackNameCard(const hobiNameCard* card, bixLanCardExtract* extract);
void bixLanUnpackNameCard(const bixLanCardExtract* extract, hobiNameCard* card);

// The readers of received bytes: each copies a record into *out only when it is whole and sound and
// answers a bixLanRecordFault.
int32_t bixLanReadProfile(const void* bytes, int32_t length, bixLanProfile* out);
int32_t bixLanReadPeerTable(const void* bytes, int32_t length, PeerInfo out[BIX_LAN_PEERS]);
int32_t bixLanReadPlayer(const void* bytes, int32_t length, bixLanPlayer* out);
