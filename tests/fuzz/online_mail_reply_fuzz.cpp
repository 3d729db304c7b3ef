// The online service's mail replies as the online task reads them: the reply buffer (at most 1499
// bytes and its terminator) parsed into a mail, whose texts are then read whole.
#include <cstring>

#include "game/online/voraNet.h"

namespace {
volatile size_t sink;  // keeps the reads
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static char reply[VORA_NET_REPLY_SIZE];
  if (size >= sizeof reply) return 0;
  std::memcpy(reply, data, size);
  reply[size] = 0;
  netParseMailReply(reply);
  const voraNetMail* m = voraNetGetMail();
  sink = sink + std::strlen(m->delId) + std::strlen(m->handle) + std::strlen(m->message) + size_t(m->sender[15]) +
         size_t(m->year) + size_t(m->month) + size_t(m->day) + size_t(m->item);
  return 0;
}
