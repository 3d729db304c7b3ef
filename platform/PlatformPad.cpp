/*
 * Turns a text script and the window's live input into controller state, frame by frame. Parsing
 * builds a list of frame ranges that replaces the old one whole; StateAt looks up what the script
 * holds at a frame and WithLive lays the live input over it. A latch read moves the frame counter
 * on and compares the new frame with the one before, while a peek looks one frame past the counter
 * without moving it. Everything shared sits in one Pad behind one mutex, which is let go while the
 * dialogs and the frame hook are called.
 */
#include "platform/PlatformPad.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/PlatformClock.h"
#include "platform/PlatformDialog.h"
#include "platform/PlatformLog.h"
#include "platform/PlatformText.h"

namespace {

// One parsed script line, covering frames first to last with both ends included.
struct PadLine {
  int first;
  int last;
  uint32_t held;
  uint32_t taps;
  bool hasStick;
  uint8_t x;
  uint8_t y;
  // Handed over only when the counter equals first, so a line for 10-20 answers once, at frame 10.
  std::vector<std::pair<DialogAnswer, std::string>> answers;
  int slot = -1;  // the pad-slot request of its frames, -1 none  // given to the dialogs at the first frame
};

// The defaults are a pad at rest, which also stands for the state before frame 1.
struct PadState {
  uint32_t held = 0;
  uint32_t taps = 0;
  uint8_t x = 128;
  uint8_t y = 128;
  int slot = 0;
};

struct Pad {
  std::mutex lock;
  int cycle = 0;
  int mode = kSceCtrlModeDigital;
  int framesRead = 0;
  int slotRequest = 0;  // of the frame last read
  std::vector<PadLine> script;
  void (*hook)(int) = nullptr;
  // the window's keyboard and controllers: held now, held at the last latch, pressed since it
  PadState live, liveLatched;
  // Collects presses until the next latch. Without it a press and release between two latches
  // would leave live equal to liveLatched and go unseen.
  uint32_t liveMade = 0;
};

// The script's state with the window's buttons and stick added.
PadState WithLive(PadState s, const PadState& live) {
  s.held |= live.held;
  // Off centre on either axis, the live stick replaces both script values: live (128, 200) over
  // script (0, 0) gives (128, 200).
  if (live.x != 128 || live.y != 128) s.x = live.x, s.y = live.y;
  return s;
}

// Made on first use and never deleted, so the pad still exists for calls made while static objects
// are destroyed.
Pad& ThePad() {
  static Pad* p = new Pad;
  return *p;
}

constexpr int kMaxFrame = 100000000;

struct ButtonName {
  const char* name;
  uint32_t bit;
};
constexpr ButtonName kButtons[] = {
    {"select", kSceCtrlSelect},     {"start", kSceCtrlStart},   {"up", kSceCtrlUp},       {"right", kSceCtrlRight},
    {"down", kSceCtrlDown},         {"left", kSceCtrlLeft},     {"l", kSceCtrlLTrigger},  {"r", kSceCtrlRTrigger},
    {"triangle", kSceCtrlTriangle}, {"circle", kSceCtrlCircle}, {"cross", kSceCtrlCross}, {"square", kSceCtrlSquare},
};

// Returns 0 for an unknown name, which no entry of the table uses as its bit. Case matters.
uint32_t ButtonBit(const std::string& name) {
  for (const auto& b : kButtons)
    if (name == b.name) return b.bit;
  return 0;
}

// A decimal number within [lo, hi] spanning the whole text.
bool ParseInt(const std::string& s, long lo, long hi, long* out) {
  // Ten digits can exceed a 32-bit long, but strtol then returns LONG_MAX, which is still above
  // each upper bound used here.
  if (s.empty() || s.size() > 10) return false;
  // Refuses the signs and leading spaces that strtol itself would take.
  for (char c : s)
    if (c < '0' || c > '9') return false;
  long v = std::strtol(s.c_str(), nullptr, 10);
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Each matching line overwrites the buttons and stick of earlier ones instead of merging: with
// "1-10 cross" followed by "5 up", frame 5 holds up alone.
PadState StateAt(const Pad& p, int frame) {
  PadState s;
  for (const PadLine& l : p.script) {
    if (frame < l.first || frame > l.last) continue;
    s.held = l.held;
    s.taps = l.taps;
    s.x = l.hasStick ? l.x : 128;
    s.y = l.hasStick ? l.y : 128;
  }
  // the slot request holds over the lines that name none
  for (const PadLine& l : p.script)
    if (frame >= l.first && frame <= l.last && l.slot >= 0) s.slot = l.slot;
  return s;
}

// Writes *out only on success. Otherwise *why holds the message, to which the caller adds the line
// number.
bool ParseLine(const std::string& raw, PadLine* out, std::string* why) {
  std::istringstream in(raw);
  std::string frames;
  in >> frames;
  long first, last;
  size_t dash = frames.find('-');
  if (dash == std::string::npos) {
    if (!ParseInt(frames, 1, kMaxFrame, &first)) {
      *why = "bad frame number '" + frames + "' (1 to 100000000)";
      return false;
    }
    last = first;
  } else if (!ParseInt(frames.substr(0, dash), 1, kMaxFrame, &first) ||
             !ParseInt(frames.substr(dash + 1), 1, kMaxFrame, &last) || last < first) {
    *why = "bad frame range '" + frames + "' (FIRST-LAST, 1 <= FIRST <= LAST)";
    return false;
  }
  // The slot keeps its default of -1 here, so a line without "slot:" can be told from one asking
  // for slot 0.
  PadLine l{int(first), int(last), 0, 0, false, 128, 128, {}};
  std::string item;
  while (in >> item) {
    DialogAnswer answer;
    std::string text, bad;
    // The dialogs get first refusal of each item. A false result with a message in bad rejects the
    // line; with bad empty, the item is tried as pad input below.
    if (PlatformDialogParseItem(item, &answer, &text, &bad)) {
      l.answers.push_back({answer, text});
    } else if (!bad.empty()) {
      *why = bad;
      return false;
    } else if (item.rfind("tap:", 0) == 0) {
      uint32_t bit = ButtonBit(item.substr(4));
      if (!bit) {
        *why = "unknown button in '" + item + "'";
        return false;
      }
      l.taps |= bit;
    } else if (item.rfind("slot:", 0) == 0) {
      long slot;
      if (!ParseInt(item.substr(5), 0, 3, &slot)) {
        *why = "bad slot '" + item + "' (slot:N with N 0-3)";
        return false;
      }
      l.slot = int(slot);
    } else if (item.rfind("stick:", 0) == 0) {
      std::string xy = item.substr(6);
      size_t comma = xy.find(',');
      long x, y;
      if (comma == std::string::npos || !ParseInt(xy.substr(0, comma), 0, 255, &x) ||
          !ParseInt(xy.substr(comma + 1), 0, 255, &y)) {
        *why = "bad stick '" + item + "' (stick:X,Y with 0-255 each)";
        return false;
      }
      l.hasStick = true;
      l.x = uint8_t(x);
      l.y = uint8_t(y);
    } else {
      uint32_t bit = ButtonBit(item);
      if (!bit) {
        *why = "unknown button '" + item + "'";
        return false;
      }
      l.held |= bit;
    }
  }
  *out = l;
  return true;
}

}  // namespace

// The script is swapped in only after the whole text has parsed, so a malformed text leaves the
// earlier script running. The frame counter is not touched.
bool PlatformPadParseScript(const std::string& text, std::string* error) {
  std::vector<PadLine> lines;
  std::istringstream in(text.substr(PlatformByteOrderMarkLength(text)));
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    // Counted before blank and comment lines are skipped, so that messages give the line's place
    // in the text.
    number++;
    size_t hash = raw.find('#');
    if (hash != std::string::npos) raw.resize(hash);
    if (raw.find_first_not_of(" \t\r") == std::string::npos) continue;
    PadLine l;
    std::string why;
    if (!ParseLine(raw, &l, &why)) {
      if (error) *error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    lines.push_back(l);
  }
  Pad& p = ThePad();
  std::lock_guard<std::mutex> g(p.lock);
  p.script = std::move(lines);
  return true;
}

bool PlatformPadLoadScript(const char* path, std::string* error) {
  std::string text, why;
  if (!PlatformReadUserFile(path, &text, &why)) {
    if (error) *error = std::string("cannot read pad script '") + path + "': " + why;
    return false;
  }
  if (!PlatformPadParseScript(text, &why)) {
    if (error) *error = PlatformShownText(std::string("pad script '") + path + "' " + why);
    return false;
  }
  return true;
}

void PlatformPadReset() {
  Pad& p = ThePad();
  std::lock_guard<std::mutex> g(p.lock);
  p.script = {};  // its memory too: a reset leaves nothing behind
  p.framesRead = 0;
  p.cycle = 0;
  p.mode = kSceCtrlModeDigital;
  // A button still down through a reset counts as newly pressed at the next PlatformPadSetLive,
  // because live is at rest again.
  p.live = p.liveLatched = PadState{};
  p.liveMade = 0;
  p.slotRequest = 0;
}

int PlatformPadFramesRead() {
  Pad& p = ThePad();
  std::lock_guard<std::mutex> g(p.lock);
  return p.framesRead;
}

void PlatformPadSetFrameHook(void (*hook)(int frame)) {
  Pad& p = ThePad();
  std::lock_guard<std::mutex> g(p.lock);
  p.hook = hook;
}

int sceCtrlSetSamplingCycle(int cycle) {
  Pad& p = ThePad();
  std::lock_guard<std::mutex> g(p.lock);
  int old = p.cycle;
  p.cycle = cycle;
  return old;
}

int sceCtrlSetSamplingMode(int mode) {
  Pad& p = ThePad();
  std::lock_guard<std::mutex> g(p.lock);
  int old = p.mode;
  p.mode = mode;
  return old;
}

int sceCtrlGetSamplingCycle(int* cycle) {
  Pad& p = ThePad();
  std::lock_guard<std::mutex> g(p.lock);
  if (cycle) *cycle = p.cycle;
  return 0;
}

int sceCtrlGetSamplingMode(int* mode) {
  Pad& p = ThePad();
  std::lock_guard<std::mutex> g(p.lock);
  if (mode) *mode = p.mode;
  return 0;
}

int sceCtrlPeekBufferPositive(SceCtrlData* data, int count) {
  if (!data || count <= 0) return 0;
  if (count > 64) count = 64;
  // The low 32 bits of the microsecond clock, so the stamp wraps about every 71.6 minutes.
  uint32_t stamp = uint32_t(PlatformClockNowUs());
  Pad& p = ThePad();
  std::lock_guard<std::mutex> g(p.lock);
  // The frame that the next latch will read: before any latch framesRead is 0 and this shows frame
  // 1. Taps are left out, since only held goes into the samples.
  PadState s = WithLive(StateAt(p, p.framesRead + 1), p.live);
  for (int i = 0; i < count; i++) {
    SceCtrlData d{};
    d.timeStamp = stamp;
    d.buttons = s.held;
    // the stick reads centred in digital mode
    d.lx = p.mode == kSceCtrlModeAnalog ? s.x : 128;
    d.ly = p.mode == kSceCtrlModeAnalog ? s.y : 128;
    data[i] = d;
  }
  return count;
}

int sceCtrlReadLatch(SceCtrlLatch* latch) {
  Pad& p = ThePad();
  void (*hook)(int) = nullptr;
  int frame;
  std::vector<std::pair<DialogAnswer, std::string>> answers;
  {
    // The hook and answers are copied out under the lock and used after it is released: std::mutex
    // is not recursive, so a callback that asks for the pad would otherwise deadlock.
    std::lock_guard<std::mutex> g(p.lock);
    frame = ++p.framesRead;
    hook = p.hook;
    for (const PadLine& l : p.script)
      if (l.first == frame) answers.insert(answers.end(), l.answers.begin(), l.answers.end());
  }
  for (const auto& a : answers) PlatformDialogAnswer(a.first, a.second);
  if (hook) hook(frame);
  std::lock_guard<std::mutex> g(p.lock);
  // The live part comes from the last latch, not from now, so that changes in between show up as
  // made or broken.
  PadState prev = WithLive(frame > 1 ? StateAt(p, frame - 1) : PadState{}, p.liveLatched);
  PadState cur = WithLive(StateAt(p, frame), p.live);
  // Cross going down and up between latches is in liveMade but in neither live.held nor prev.held,
  // so it becomes a tap. Had it been held at the last latch, only its break would be reported.
  cur.taps |= p.liveMade & ~p.live.held & ~prev.held;  // pressed and let go again since the last latch
  p.liveLatched = p.live;
  p.liveMade = 0;
  p.slotRequest = cur.slot;
  // With 0x10 held before and 0x4010 now, make is 0x4000 and brk is 0. A tap sets its bit in both.
  uint32_t make = (cur.held & ~prev.held) | cur.taps;
  uint32_t brk = (prev.held & ~cur.held) | cur.taps;
  if (make | brk) PlatformTrace("pad frame %d made 0x%x broken 0x%x\n", frame, make, brk);
  // A null latch still uses up the frame.
  if (latch) {
    latch->make = (cur.held & ~prev.held) | cur.taps;
    latch->brk = (prev.held & ~cur.held) | cur.taps;
    latch->press = cur.held;
    latch->release = kSceCtrlAllButtons & ~cur.held;
  }
  return frame;
}

int PlatformPadGetSlotRequest() {
  Pad& p = ThePad();
  std::lock_guard<std::mutex> g(p.lock);
  return p.slotRequest;
}

void PlatformPadSetLive(uint32_t held, uint8_t x, uint8_t y) {
  Pad& p = ThePad();
  std::lock_guard<std::mutex> g(p.lock);
  // Must come before live.held is replaced, as a new press is found by comparing with the old
  // value.
  p.liveMade |= held & ~p.live.held;
  p.live.held = held & kSceCtrlAllButtons;
  p.live.x = x, p.live.y = y;
}
