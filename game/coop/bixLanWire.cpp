// The co-op records: packing the name card and reading what peers send.
#include "game/coop/bixLanWire.h"

#include <cmath>
#include <cstring>

namespace {

bool within(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// The search stops after size bytes, so text without a NUL is rejected instead of being read past
// its field.
bool terminated(const char* s, size_t size) { return std::memchr(s, 0, size) != nullptr; }

// The card's values that are shown through tables (sex, blood type, signs).
bool cardValuesSound(int32_t sex, int32_t blood, int32_t horoscope, int32_t zodiac) {
  return within(sex, 0, 1) && within(blood, 0, 3) && within(horoscope, 0, 11) && within(zodiac, 0, 11);
}

// The six profile values: psychology type, two outfit models, blood type x 2 + sex, star sign, fruit.
bool profileValuesSound(const int16_t v[6]) {
  // The caller's array must follow this order exactly. The packed fourth value tops out at 3 x 2 +
  // 1 = 7, and -1 is the lowest outfit model accepted.
  return within(v[0], 0, 19) && v[1] >= -1 && v[2] >= -1 && within(v[3], 0, 7) && within(v[4], 0, 11) &&
         within(v[5], 0, 7);
}

// Returns the first fault found, the name before the values. bixLanReadPeerTable tests the result
// as a condition, so BIX_RECORD_OK has to stay 0.
int32_t readExtract(const bixLanCardExtract& e) {
  // The name's bytes and its terminating byte: a NUL must come at the latest at the terminating byte.
  if (!terminated(e.name, BIX_LAN_NAME_CHARS + 1)) return BIX_RECORD_NAME;
  // Six open flags occupy bits 0 to 5, so 0x3f (63) is the largest valid mask.
  if (!cardValuesSound(e.sex, e.blood, e.horoscope, e.zodiac) || e.open > 0x3f) return BIX_RECORD_RANGE;
  return BIX_RECORD_OK;
}

}  // namespace

// Narrows the card's fields to the record's smaller types by plain casts: years keep 16 bits,
// months, days and signs 8.
void bixLanPackNameCard(const hobiNameCard* card, bixLanCardExtract* e) {
  // The clearing must come first: the open flags below are only ORed in, so leftover bits would
  // show up as set flags.
  std::memset(e, 0, sizeof(*e));
  e->cardYear = (int16_t)card->date[0];
  e->birthYear = (int16_t)card->birthday[0];
  e->cardMonth = (uint8_t)card->date[1];
  e->cardDay = (uint8_t)card->date[2];
  e->birthMonth = (uint8_t)card->birthday[1];
  e->birthDay = (uint8_t)card->birthday[2];
  e->sex = (uint8_t)card->sex;
  e->blood = (uint8_t)card->blood;
  e->horoscope = (uint8_t)card->horoscope;
  e->zodiac = (uint8_t)card->zodiac;
  // Any nonzero entry counts as open. With open[0] and open[2] set, the mask becomes 1 + 4 = 5.
  for (int32_t k = 0; k < 6; k++)
    if (card->open[k] != 0) e->open |= (uint8_t)(1u << k);
  std::memcpy(e->name, card->nickname, BIX_LAN_NAME_CHARS);
  // readExtract searches name and this byte as one run, so nameEnd has to stay directly behind
  // name in the struct.
  e->nameEnd = card->nickname[BIX_LAN_NAME_CHARS];
  std::memcpy(e->uid, card->uid, HOBI_UID_SIZE);
  e->carried = card->pad[0];
  for (int32_t i = 0; i < 20; i++) e->psyScore[i] = (int16_t)card->psyScore[i];
  for (int32_t i = 0; i < 5; i++) e->answer[i] = (int16_t)card->answer[i];
  for (int32_t i = 0; i < 4; i++) e->value[i] = (int16_t)card->value[i];
}

// Reverses bixLanPackNameCard field by field without checking ranges; for received tables that
// check happens earlier, in readExtract.
void bixLanUnpackNameCard(const bixLanCardExtract* e, hobiNameCard* card) {
  card->date[0] = e->cardYear;
  card->date[1] = e->cardMonth;
  card->date[2] = e->cardDay;
  card->birthday[0] = e->birthYear;
  card->birthday[1] = e->birthMonth;
  card->birthday[2] = e->birthDay;
  card->sex = e->sex;
  card->blood = e->blood;
  card->horoscope = e->horoscope;
  card->zodiac = e->zodiac;
  // Gives back 0 or 1, whatever nonzero value was packed: a mask of 5 sets open[0] and open[2] and
  // clears the other four.
  for (int32_t k = 0; k < 6; k++) card->open[k] = (e->open >> k) & 1;
  std::memcpy(card->nickname, e->name, BIX_LAN_NAME_CHARS);
  // The terminating byte comes from the peer: the name always ends inside its field.
  card->nickname[BIX_LAN_NAME_CHARS] = 0;
  std::memcpy(card->uid, e->uid, HOBI_UID_SIZE);
  card->pad[0] = e->carried;
  card->pad[1] = 0;
  card->pad[2] = 0;
  for (int32_t i = 0; i < 20; i++) card->psyScore[i] = e->psyScore[i];
  for (int32_t i = 0; i < 5; i++) card->answer[i] = e->answer[i];
  for (int32_t i = 0; i < 4; i++) card->value[i] = e->value[i];
}

int32_t bixLanReadProfile(const void* bytes, int32_t length, bixLanProfile* out) {
  // The length must match exactly; a shorter or longer record is refused before anything is
  // copied.
  if (bytes == nullptr || length != (int32_t)sizeof(bixLanProfile)) return BIX_RECORD_SIZE;
  bixLanProfile p;
  // Working on a local copy removes any alignment demand on bytes and leaves out untouched when a
  // check fails.
  std::memcpy(&p, bytes, sizeof(p));
  if (!terminated(p.card.nickname, HOBI_BM_NAME_SIZE)) return BIX_RECORD_NAME;
  const int16_t values[6] = {p.psyType, p.clothUpper, p.clothLower, p.bloodSex, p.horoscope, p.fruit};
  if (!profileValuesSound(values) || !cardValuesSound(p.card.sex, p.card.blood, p.card.horoscope, p.card.zodiac) ||
      !within(p.affinity.horoscope, 0, 11) || !within(p.affinity.blood, 0, 3))
    return BIX_RECORD_RANGE;
  *out = p;
  return BIX_RECORD_OK;
}

// All or nothing: one bad entry rejects the whole table, and out is written only after every entry
// has passed.
int32_t bixLanReadPeerTable(const void* bytes, int32_t length, PeerInfo out[BIX_LAN_PEERS]) {
  if (bytes == nullptr || length != BIX_LAN_PEER_TABLE_SIZE) return BIX_RECORD_SIZE;
  PeerInfo t[BIX_LAN_PEERS];
  std::memcpy(t, bytes, sizeof(t));
  // Entries in the free state are checked like the others, so their card and profile must hold
  // valid values too; zeros there pass.
  for (const PeerInfo& e : t) {
    if (const int32_t fault = readExtract(e.card)) return fault;
    if (!within(e.state, BIX_PEER_FREE, BIX_PEER_IN_ROOM) || e.timeout < 0 || !profileValuesSound(e.profile))
      return BIX_RECORD_RANGE;
    // A rock kind of -1 is accepted beside 0 to 4, while strength and reward may not be negative.
    for (int32_t a = 0; a < BIX_LAN_AREAS; a++)
      if (!within(e.rockKind[a], -1, 4) || e.rockStrength[a] < 0 || e.rockReward[a] < 0) return BIX_RECORD_RANGE;
    for (float f : e.affinity)
      if (!std::isfinite(f)) return BIX_RECORD_FLOAT;
  }
  std::memcpy(out, t, sizeof(t));
  return BIX_RECORD_OK;
}

int32_t bixLanReadPlayer(const void* bytes, int32_t length, bixLanPlayer* out) {
  if (bytes == nullptr || length != (int32_t)sizeof(bixLanPlayer)) return BIX_RECORD_SIZE;
  bixLanPlayer p;
  std::memcpy(&p, bytes, sizeof(p));
  const float floats[] = {p.pos[0],  p.pos[1],  p.pos[2],  p.pos[3], p.hold[0],
                          p.hold[1], p.hold[2], p.hold[3], p.rot,    p.itemScale};
  // NaN fails every ordered comparison and could slip through range tests, so floats are tested
  // for being finite, ahead of the integer fields.
  for (float f : floats)
    if (!std::isfinite(f)) return BIX_RECORD_FLOAT;
  // lost and taken are masks with one bit per peer: with 4 peers, say, the limit is 16 and 15
  // means all of them. dealTo and givenTo may equal BIX_LAN_PEERS, one more than a slot may, and
  // partner may be -1.
  if (p.slot >= BIX_LAN_PEERS || p.action > BIX_LAN_LAST_ACTION || !within(p.partner, -1, BIX_LAN_PEERS - 1) ||
      (p.map > BIX_LAN_LAST_MAP && p.map != BIX_LAN_MAP_IN_DOOR) || p.item < -1 || p.open > 0x3f ||
      p.lost >= (1u << BIX_LAN_PEERS) || p.dealTo > BIX_LAN_PEERS || p.taken >= (1u << BIX_LAN_PEERS) ||
      p.givenTo > BIX_LAN_PEERS)
    return BIX_RECORD_RANGE;
  // Each byte is a flag, so only 0 and 1 pass.
  for (uint8_t b : p.broken)
    if (b > 1) return BIX_RECORD_RANGE;
  *out = p;
  return BIX_RECORD_OK;
}
