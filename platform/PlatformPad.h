// The console's controller: sampling settings, buffered samples in positive logic (a set bit is a
// pressed button) and the latch of buttons made, broken, pressed and released since the last read.
//
// The pad advances one frame at every latch read, which the framework makes once at the start of each
// frame; the samples peeked before that read belong to the same frame. Frames count from 1.
//
// Headless runs are driven by a pad script (text, see PlatformPadParseScript); without one, no button
// is pressed and the stick rests at its centre (128, 128).
#pragma once

#include <cstdint>
#include <string>

// Button bits.
constexpr uint32_t kSceCtrlSelect = 0x000001;
constexpr uint32_t kSceCtrlStart = 0x000008;
constexpr uint32_t kSceCtrlUp = 0x000010;
constexpr uint32_t kSceCtrlRight = 0x000020;
constexpr uint32_t kSceCtrlDown = 0x000040;
constexpr uint32_t kSceCtrlLeft = 0x000080;
constexpr uint32_t kSceCtrlLTrigger = 0x000100;
constexpr uint32_t kSceCtrlRTrigger = 0x000200;
constexpr uint32_t kSceCtrlTriangle = 0x001000;
constexpr uint32_t kSceCtrlCircle = 0x002000;
constexpr uint32_t kSceCtrlCross = 0x004000;
constexpr uint32_t kSceCtrlSquare = 0x008000;
constexpr uint32_t kSceCtrlAllButtons = 0x00f3f9;

struct SceCtrlData {
  uint32_t timeStamp;  // microseconds of the platform clock
  uint32_t buttons;
  uint8_t lx;
  uint8_t ly;
  uint8_t reserved[6];
};

struct SceCtrlLatch {
  uint32_t make;     // pressed since the last read
  uint32_t brk;      // let go since the last read
  uint32_t press;    // held now
  uint32_t release;  // not held now
};

// Both return the previous setting.
int sceCtrlSetSamplingCycle(int cycle);
// Sampling modes: digital (the stick reads centred) or analogue.
enum : int { kSceCtrlModeDigital = 0, kSceCtrlModeAnalog = 1 };
int sceCtrlSetSamplingMode(int mode);
int sceCtrlGetSamplingCycle(int* cycle);
int sceCtrlGetSamplingMode(int* mode);
// Fills up to count samples of the current frame; returns how many (at most 64).
int sceCtrlPeekBufferPositive(SceCtrlData* data, int count);
// The latch of the current frame; then the pad moves to the next frame. Returns the frame's number.
int sceCtrlReadLatch(SceCtrlLatch* latch);

// The pad script, one line per frame or range of frames ("#" starts a comment):
//   FRAME[-LAST] [ITEM...]
// ITEMs: a button name held during those frames (select start up right down left l r triangle circle
// cross square), "tap:NAME" for a button pressed and let go within the frame (made and broken, never
// held), "stick:X,Y" for the analogue stick (0-255 each), "slot:N" for the framework's pad-slot
// request (N 0-3: the slot, a debug controller's port, that the buttons are read into while the game
// follows the request; 0 where no line names one, and a line naming none keeps an overlapping one's).
// Frames count from 1. A frame no line names holds nothing with the stick centred; where lines
// overlap, the later line holds. A UTF-8 byte order mark at the start of the text is passed over.
// Returns false with a message naming the line when the text is malformed.
bool PlatformPadParseScript(const std::string& text, std::string* error);
// Reads and parses a script file, which may be a pipe (see PlatformReadUserFile); false with a message
// when it cannot be read or parsed.
bool PlatformPadLoadScript(const char* path, std::string* error);
// Forgets the script and starts again at frame 1 with the default sampling settings.
void PlatformPadReset();
// Latch reads so far (the number of the last frame read).
int PlatformPadFramesRead();
// The pad-slot request of the frame last read (0-3).
int PlatformPadGetSlotRequest();
// Called with the frame number at every latch read, before the latch is returned (the host entry's
// frame limit). None to remove.
void PlatformPadSetFrameHook(void (*hook)(int frame));
// The window's keyboard and game controllers: the buttons held now and the stick (0-255, 128 at rest),
// added to the script's. A button pressed and let go between two latch reads counts as a tap.
void PlatformPadSetLive(uint32_t held, uint8_t x, uint8_t y);
