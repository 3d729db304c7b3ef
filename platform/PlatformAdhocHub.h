// The hub of the ad-hoc link (platform/PlatformAdhoc.h): consoles of one machine meet through it on the
// loopback interface. It routes each console's datagrams by address to the members of its group and
// can hold every console in lockstep: a frame is released only when every member has reported the frame
// before done, and what was sent during a frame is delivered just before the next is released, so a
// run is the same on every machine. Faults are drawn from a seed: loss, duplication, reordering within
// a frame's deliveries and delay by whole frames, one console cut off, one console removed (killed).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct PlatformAdhocHubFaults {
  uint32_t seed = 1;
  int lossPercent = 0;       // of data datagrams
  int duplicatePercent = 0;  // sent twice
  bool reorder = false;      // each frame's deliveries shuffled (lockstep)
  int delayFrames = 0;       // each data datagram held 0..delayFrames more frames (lockstep)
  uint16_t onlyPort = 0;     // faults only on this port (0: every port)
};

class PlatformAdhocHub {
 public:
  // Binds 127.0.0.1 on a free port and starts the hub's thread; port() is 0 when that failed.
  explicit PlatformAdhocHub(bool lockstep, const PlatformAdhocHubFaults& faults = {});
  ~PlatformAdhocHub();
  PlatformAdhocHub(const PlatformAdhocHub&) = delete;
  PlatformAdhocHub& operator=(const PlatformAdhocHub&) = delete;

  uint16_t port() const;
  // "127.0.0.1:PORT", for QUJ_ADHOC_HUB.
  std::string address() const;
  // Cuts a console off (nothing to or from it) or joins it again.
  void Partition(const uint8_t mac[6], bool cut);
  // Removes a console as if it was killed: it no longer holds the lockstep, nothing reaches it.
  void Kill(const uint8_t mac[6]);
  // Members of the group, the last frame released, datagrams delivered and dropped so far.
  int members() const;
  uint32_t frame() const;
  uint64_t delivered() const;
  uint64_t dropped() const;
  // Lockstep: holds the frames until `n` consoles have joined, so that consoles started together begin
  // their lockstep on the same frame whatever their start-up took; once reached the hold is over.
  void HoldUntilMembers(int n);
  // Waits (host time, at most limitMs) until `n` consoles have joined; false on time-out.
  bool WaitMembers(int n, int limitMs = 20000) const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};
