// The hub of the ad-hoc link (platform/PlatformAdhoc.h): consoles of one machine meet through it on the
// loopback interface. It routes each console's datagrams by address to the members of its group and
// can hold every console in lockstep: a frame is released only when every member has reported the frame
// before done, and what was sent during a frame is delivered just before the next is released, so a
// run is the same on every machine. Faults are drawn from a seed: loss, duplication, reordering within
// a frame's deliveries and delay by whole frames, lost releases, one console cut off (at once or from a
// given frame), one console removed (killed).
//
// The lockstep's frames count on from the frames the first console to join had run, so that a frame of
// consoles started together has the same number on the hub as on each of them.
//
// A member is the address (host and port) it joined from: only packets from there speak for it, and a
// join or leave for it from anywhere else is refused. The hub answers every frame report with the
// frame released last, so a console whose release was lost gets it again, and drops a member it has
// not heard for the link's silence limit (a killed process), so that the others go on without it.
// In lockstep a member holds the releases (and is sent them) only once it has reported a frame, and
// the hub also drops one that has not reported the frame released last for the link's lag limit,
// whatever else it sends: a member that never reports holds up nobody, one that stopped not for long.
// A round of the hub's loop takes a bounded number of datagrams, so no stream of them keeps it from
// counting silences.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct PlatformAdhocHubFaults {
  uint32_t seed = 1;
  int lossPercent = 0;         // of data datagrams
  int duplicatePercent = 0;    // sent twice
  bool reorder = false;        // each frame's deliveries shuffled (lockstep)
  int delayFrames = 0;         // each data datagram held 0..delayFrames more frames (lockstep)
  uint16_t onlyPort = 0;       // faults only on this port (0: every port)
  int releaseLossPercent = 0;  // of the releases sent to each console (the answer to a report is never lost)
};

class PlatformAdhocHub {
 public:
  // Binds 127.0.0.1 on `port` (0: a free one) and starts the hub's thread; port() is 0 when that failed.
  explicit PlatformAdhocHub(bool lockstep, const PlatformAdhocHubFaults& faults = {}, uint16_t port = 0);
  ~PlatformAdhocHub();
  PlatformAdhocHub(const PlatformAdhocHub&) = delete;
  PlatformAdhocHub& operator=(const PlatformAdhocHub&) = delete;

  uint16_t port() const;
  // "127.0.0.1:PORT", for QUJ_ADHOC_HUB.
  std::string address() const;
  // Cuts a console off (nothing to or from it) or joins it again; in lockstep also from the release of
  // `frame` on (datagrams still waiting for that release are dropped too).
  void Partition(const uint8_t mac[6], bool cut);
  void PartitionAt(const uint8_t mac[6], uint32_t frame, bool cut);
  // Removes a console as if it was killed: it no longer holds the lockstep, nothing reaches it.
  void Kill(const uint8_t mac[6]);
  // Members of the group, the last frame released, datagrams delivered and dropped so far.
  int members() const;
  uint32_t frame() const;
  uint64_t delivered() const;
  uint64_t dropped() const;
  // Lockstep: holds the frames until `n` consoles have joined and reported a frame, so that consoles
  // started together begin their lockstep on the same frame whatever their start-up took; once reached
  // the hold is over.
  void HoldUntilMembers(int n);
  // Waits (host time, at most limitMs) until `n` consoles have joined; false on time-out.
  bool WaitMembers(int n, int limitMs = 20000) const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};
