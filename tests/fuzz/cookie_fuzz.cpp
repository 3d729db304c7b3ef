// Set-Cookie values from responses: each line of the input stored for a request, the Cookie values
// built from what was stored, then the jar saved to its block and read back from it.
#include <cstdint>
#include <cstring>
#include <string>

#include "browser/host/os/EMem.h"
#include "browser/loader/net/CookieJar.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformClock.h"

namespace {
uint8_t* gBlock = nullptr;
constexpr int kBlockSize = 4096;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PlatformClockUseVirtualTime(ScePspDateTime{2024, 5, 1, 12, 0, 0, 0});
  void* pool = PlatformHeapAlloc(1u << 20, 16);
  if (!pool || E_init(0, pool, 1u << 20) != 0) __builtin_trap();
  gBlock = static_cast<uint8_t*>(PlatformHeapAlloc(kBlockSize, 16));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const ck_Request requests[] = {{0, "www.example.com", "/dir/page.html"},
                                 {1, "shop.example.com", "/"},
                                 {0, "192.168.0.1", "/a/b"},
                                 {0, "localhost", "/"},
                                 {0, "evil.co.jp", "/"},
                                 {1, "someone.github.io", "/x/"}};
  constexpr int kRequests = int(sizeof requests / sizeof requests[0]);
  auto buildAll = [&requests]() {
    for (const ck_Request& r : requests) E_free(nullptr, ck_buildForRequest(&r));
  };
  if (ck_attachBlock(0, gBlock, kBlockSize) != 0 || ck_init() != 0) __builtin_trap();
  size_t at = 0;
  for (int i = 0; at <= input.size() && i < 64; ++i) {
    size_t end = input.find('\n', at);
    if (end == std::string::npos) end = input.size();
    const std::string line = input.substr(at, end - at);
    ck_setForRequest(&requests[i % kRequests], line.c_str());
    at = end + 1;
  }
  buildAll();
  ck_term();
  // what was saved is kept and read back
  if (ck_attachBlock(1, nullptr, 0) != 0) __builtin_trap();
  ck_init();
  buildAll();
  ck_clearAll();
  ck_term();
  return 0;
}
