// adhochub: the ad-hoc link's hub (platform/PlatformAdhocHub.h) as a program. It binds a port on
// 127.0.0.1 (--port, else a free one), prints it on a line of its own and runs until its standard input
// ends, which also ends it when whoever started it goes away. --members N holds the lockstep's frames
// until N consoles have joined and reported a frame; --cut-at MAC@FRAME cuts a console off from the
// release of that lockstep frame on. Lines on the standard input steer it:
//   cut MAC / join MAC   cut a console off or join it again
//   kill MAC             remove a console as if it was killed
// MAC is written as 02:00:00:00:00:07. A line it cannot read is told and passed over; input that is not
// lines of text (a NUL byte, a line longer than 255 bytes) is told once and ends the hub (exit 1).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/PlatformAdhocHub.h"
#include "platform/PlatformLog.h"
#include "platform/PlatformText.h"
#include "tools/common/ToolOptions.h"

namespace {

bool number(const char* text, long low, long high, long* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!text[0] || *end || v < low || v > high) return false;
  *out = v;
  return true;
}

bool mac(const char* text, uint8_t out[6]) {
  unsigned v[6];
  char tail;
  if (std::sscanf(text, "%x:%x:%x:%x:%x:%x%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &tail) != 6) return false;
  for (int i = 0; i < 6; i++) {
    if (v[i] > 255) return false;
    out[i] = uint8_t(v[i]);
  }
  return true;
}

const char kUsage[] =
    "usage: adhochub [--lockstep] [--port PORT] [--members N] [--seed N] [--loss PERCENT]\n"
    "                [--duplicate PERCENT] [--reorder] [--delay FRAMES] [--port-only PORT]\n"
    "                [--lose-releases PERCENT] [--cut-at MAC@FRAME]...\n";

int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

constexpr size_t kLineMax = 255;

// The next line of standard input without its line end: 1 a line, 0 the end, -1 not a line of text.
int nextLine(std::string* line) {
  line->clear();
  int c;
  while ((c = std::getc(stdin)) != EOF && c != '\n') {
    if (c == 0 || line->size() >= kLineMax) return -1;
    line->push_back(char(c));
  }
  return c == EOF && line->empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (ToolAnswerHelp(argc, argv, kUsage)) return 0;
  bool lockstep = false;
  long hold = 0, port = 0;
  PlatformAdhocHubFaults faults;
  struct Cut {
    uint8_t mac[6];
    uint32_t frame;
  };
  std::vector<Cut> cuts;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    long v = 0;
    const char* next = i + 1 < argc ? argv[i + 1] : "";
    if (a == "--lockstep") {
      lockstep = true;
    } else if (a == "--members" && number(next, 1, 64, &v)) {
      hold = v;
      i++;
    } else if (a == "--reorder") {
      faults.reorder = true;
    } else if (a == "--seed" && number(next, 0, 0xffffffffL, &v)) {
      faults.seed = uint32_t(v);
      i++;
    } else if (a == "--loss" && number(next, 0, 100, &v)) {
      faults.lossPercent = int(v);
      i++;
    } else if (a == "--duplicate" && number(next, 0, 100, &v)) {
      faults.duplicatePercent = int(v);
      i++;
    } else if (a == "--delay" && number(next, 0, 300, &v)) {
      faults.delayFrames = int(v);
      i++;
    } else if (a == "--port-only" && number(next, 1, 65535, &v)) {
      faults.onlyPort = uint16_t(v);
      i++;
    } else if (a == "--port" && number(next, 1, 65535, &v)) {
      port = v;
      i++;
    } else if (a == "--lose-releases" && number(next, 0, 100, &v)) {
      faults.releaseLossPercent = int(v);
      i++;
    } else if (a == "--cut-at" && std::strchr(next, '@') && std::strlen(next) < 64) {
      char address[64];
      std::snprintf(address, sizeof address, "%s", next);
      char* at = std::strchr(address, '@');
      *at = 0;
      Cut c{};
      if (!mac(address, c.mac) || !number(at + 1, 0, 0x7fffffffL, &v)) return usage();
      c.frame = uint32_t(v);
      cuts.push_back(c);
      i++;
    } else {
      return usage();
    }
  }
  PlatformAdhocHub hub(lockstep, faults, uint16_t(port));
  if (hub.port() == 0) {
    std::fprintf(stderr, "adhochub: cannot bind a port on 127.0.0.1\n");
    return 1;
  }
  hub.HoldUntilMembers(int(hold));
  for (const Cut& c : cuts) hub.PartitionAt(c.mac, c.frame, true);
  std::printf("%u\n", unsigned(hub.port()));
  std::fflush(stdout);
  std::string line;
  for (int got; (got = nextLine(&line)) != 0;) {
    if (got < 0) {
      std::fprintf(stderr, "adhochub: standard input is not lines of commands (a NUL byte or a line over %zu bytes)\n",
                   kLineMax);
      return 1;
    }
    char verb[16], address[64];
    uint8_t m[6];
    if (std::sscanf(line.c_str(), "%15s %63s", verb, address) != 2 || !mac(address, m)) {
      std::fprintf(stderr, "adhochub: cannot read the line: %s\n", PlatformShownText(line).c_str());
      continue;
    }
    if (std::strcmp(verb, "cut") == 0)
      hub.Partition(m, true);
    else if (std::strcmp(verb, "join") == 0)
      hub.Partition(m, false);
    else if (std::strcmp(verb, "kill") == 0)
      hub.Kill(m);
    else
      std::fprintf(stderr, "adhochub: unknown command %s\n", PlatformShownText(verb).c_str());
  }
  return 0;
}
