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

class OnlineNetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sceNetInit(0x20000, 42, 4096, 42, 4096);
    sceNetInetInit();
    sceNetApctlInit(0x8000, 48);
    sceHttpInit(40960);
  }
  void TearDown() override {
    sceHttpEnd();
    sceNetApctlTerm();
    sceNetInetTerm();
    sceNetTerm();
  }
  // The task's texts pointed at the service, the browser on its first page.
  static void Visit(const ServiceStandin& service) {
    ASSERT_TRUE(service.ok());
    voraBrowserTexts* t = voraGetBrowserTexts();
    std::snprintf(t->uid, sizeof t->uid, "%s", kOnlineUid);
    const std::string base = "http://" + service.Host() + "/";
    std::snprintf(t->base, sizeof t->base, "%s", base.c_str());
    std::snprintf(t->current, sizeof t->current, "%s", (base + "bgcolor.php?uid=" + kOnlineUid).c_str());
  }
};

}  // namespace quj_test
