// Co-op records as a peer sends them: the first byte picks the reader (profile, peer table, player
// record), the rest is the datagram. What a reader takes is then used as the receiver uses it: the names
// printed, the card extracts unpacked into name cards, the indexes looked up.
#include <cstring>

#include "FuzzInput.h"
#include "game/coop/bixLanWire.h"

namespace {

volatile size_t sink;  // keeps the reads

void UseCard(const bixLanCardExtract& e) {
  hobiNameCard card;
  bixLanUnpackNameCard(&e, &card);
  static const int32_t kSigns[12] = {};
  static const int32_t kBlood[4] = {};
  sink = sink + std::strlen(e.name) + std::strlen(card.nickname) + size_t(kSigns[card.horoscope]) +
         size_t(kSigns[card.zodiac]) + size_t(kBlood[card.blood]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const uint8_t kind = data[0];
  fuzz::ConsoleInput in(data + 1, size - 1);
  if (!in.ok()) return 0;
  const int32_t length = int32_t(size - 1);
  static const int32_t kPsyTypes[20] = {};
  if (kind % 3 == 0) {
    bixLanProfile p;
    if (bixLanReadProfile(in.bytes(), length, &p) == BIX_RECORD_OK) {
      bixLanCardExtract e;
      bixLanPackNameCard(&p.card, &e);
      UseCard(e);
      sink = sink + std::strlen(p.card.nickname) + size_t(kPsyTypes[p.psyType]);
    }
  } else if (kind % 3 == 1) {
    PeerInfo table[BIX_LAN_PEERS];
    if (bixLanReadPeerTable(in.bytes(), length, table) == BIX_RECORD_OK)
      for (const PeerInfo& e : table) {
        UseCard(e.card);
        sink = sink + size_t(kPsyTypes[e.profile[0]]);
      }
  } else {
    bixLanPlayer p;
    static const int32_t kActions[BIX_LAN_LAST_ACTION + 1] = {};
    static bixLanPlayer records[BIX_LAN_PEERS];
    if (bixLanReadPlayer(in.bytes(), length, &p) == BIX_RECORD_OK) {
      records[p.slot] = p;
      sink = sink + size_t(kActions[p.action]) + (p.partner >= 0 ? records[p.partner].slot : 0u);
    }
  }
  return 0;
}
