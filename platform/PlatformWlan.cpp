// The wireless LAN address stand-in (see PlatformWlan.h).
#include "platform/PlatformWlan.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// One lock guards the six bytes as a unit, so a reader gets no mix of an old and a new address
// when another thread sets one.
std::mutex wlanLock;
uint8_t wlanAddr[6] = {0x02, 0x00, 0x00, 0x4b, 0x4d, 0x01};

}  // namespace

int sceWlanGetEtherAddr(uint8_t* etherAddr) {
  std::lock_guard<std::mutex> hold(wlanLock);
  std::memcpy(etherAddr, wlanAddr, sizeof wlanAddr);
  return 0;
}

void PlatformSetEtherAddr(const uint8_t etherAddr[6]) {
  std::lock_guard<std::mutex> hold(wlanLock);
  std::memcpy(wlanAddr, etherAddr, sizeof wlanAddr);
}

namespace {
std::atomic<int> wlanSwitch{1};
}  // namespace

int sceWlanGetSwitchState() { return wlanSwitch.load(); }

// Folds nonzero values to 1, so the getter returns 0 or 1.
void PlatformSetWlanSwitch(int on) { wlanSwitch.store(on ? 1 : 0); }
