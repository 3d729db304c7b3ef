// The network libraries up for one test, and the online task's texts pointed at a stand-in service.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/online/voraBrowser.h"
#include "online/ServiceStandin.h"
#include "platform/PlatformDialog.h"
#include "platform/PlatformHttp.h"

namespace quj_test {

inline constexpr char kOnlineUid[] = "00112233445566778899aabbccddeeff";

// The Base64 text of a text, padded (the service's pages carry their URLs and lists so).
inline std::string B64(const std::string& text) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < text.size(); i += 3) {
    uint32_t n = uint32_t(uint8_t(text[i])) << 16;
    if (i + 1 < text.size()) n |= uint32_t(uint8_t(text[i + 1])) << 8;
    if (i + 2 < text.size()) n |= uint8_t(text[i + 2]);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < text.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < text.size() ? kAlphabet[n & 63] : '=';
  }
  return out;
}

// The libraries up and the access point connected, whatever a test before left it in (one that lost it
// on purpose would otherwise end the next test's visit at its first request).
inline void OnlineNetUp() {
  sceNetInit(0x20000, 42, 4096, 42, 4096);
  sceNetInetInit();
  sceNetApctlInit(0x8000, 48);
  sceHttpInit(40960);
  PlatformNetSetApctlState(4);
}
inline void OnlineNetDown() {
  sceHttpEnd();
  sceNetApctlTerm();
  sceNetInetTerm();
  sceNetTerm();
}
// The task's texts pointed at the service, the browser on its first page.
inline void OnlineVisit(const ServiceStandin& service) {
  ASSERT_TRUE(service.ok());
  voraBrowserTexts* t = voraGetBrowserTexts();
  std::snprintf(t->uid, sizeof t->uid, "%s", kOnlineUid);
  const std::string base = "http://" + service.Host() + "/";
  std::snprintf(t->base, sizeof t->base, "%s", base.c_str());
  std::snprintf(t->current, sizeof t->current, "%s", (base + "bgcolor.php?uid=" + kOnlineUid).c_str());
}

class OnlineNetTest : public ::testing::Test {
 protected:
  void SetUp() override { OnlineNetUp(); }
  void TearDown() override { OnlineNetDown(); }
  static void Visit(const ServiceStandin& service) { OnlineVisit(service); }
};

}  // namespace quj_test
