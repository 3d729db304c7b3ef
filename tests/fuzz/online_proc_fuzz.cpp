// The service pages' "proc:" queries as the online task's handlers read them (prize, bet, mileage: keys
// anywhere, Base64 values, decimal amounts, hexadecimal flags), and a jigsaw download laid out into the
// bonus record. The task's base URL names a service, so the handlers' host checks run; no request
// reaches the network (nothing listens on the service's port).
#include <cstdio>
#include <cstring>
#include <string>

#include "game/online/voraBrowser.h"
#include "game/online/voraDownload.h"
#include "game/online/voraProc.h"
#include "game/state/wemBonusJigsaw.h"
#include "game/state/wemPlayer.h"

namespace {
volatile size_t sink;  // keeps the reads
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::snprintf(voraGetBrowserTexts()->base, 512, "http://island.example/");
  const std::string query(reinterpret_cast<const char*>(data), size);
  kmwemSetPlayerMoney(1000);
  voraProcBet("", query.c_str(), nullptr);
  voraProcMileage("", query.c_str(), nullptr);
  char out[VORA_PROC_TEXT_SIZE];
  sink = sink + size_t(voraBase64Decode(query.c_str(), query.size(), out, sizeof out)) + std::strlen(out);
  static uint8_t record[WEM_BONUS_JIGSAW_SIZE];
  sink = sink + size_t(voraBuildBonusJigsaw(data, int32_t(size), size, record)) + record[71824];
  sink = sink + std::strlen(voraProcBetOkUrl()) + std::strlen(voraProcOpenedUrl()) + size_t(kmwemGetPlayerMoney());
  return 0;
}
