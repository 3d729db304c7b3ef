// What the player sees, hears and presses: screenshots of headless runs, and window mode (SDL2,
// optional at build time): the frame at 1x-4x integer scale, the keyboard and game controllers as the
// pad, the audio output to the sound device, closing the window as the console's exit request.
//
// Options of the host programs (parsed by PlatformParseOptions):
//   --screenshot FRAMES   frames to write as PNG files: "N[,N...]" or "every:N" (repeatable)
//   --screenshot-dir DIR  where they go (default: the current folder)
//   --scale N             window scale 1-4 (default 2)
//   --keymap FILE         keyboard map: lines "BUTTON KEY [KEY...]", see PlatformKeymapParse
//   --wav FILE            headless: the sound output to a WAV file
//   --mute                no sound output
#pragma once

#include <string>
#include <vector>

#include "platform/PlatformDisplay.h"
#include "platform/PlatformKernel.h"

struct PlatformScreenOptions {
  PlatformScreenshotPlan screenshots;
  bool screenshotsChosen = false;
  bool screenshotDirChosen = false;
  int scale = 2;
  std::string keymap;
  std::string wav;
  bool mute = false;
};

// The names of the options above; whether `name` is one of them, and whether it takes a value.
std::vector<std::string> PlatformScreenOptionNames();
bool PlatformScreenOptionKnown(const std::string& name);
bool PlatformScreenOptionTakesValue(const std::string& name);
// Takes one option with its value; false with a message for a bad value.
bool PlatformScreenOption(const std::string& name, const std::string& value, PlatformScreenOptions* o,
                          std::string* error);
// Their lines of the --help text.
std::string PlatformScreenUsage();
// The options that carry over when the program starts the other one (a headless run carries none
// of the window's).
std::vector<std::string> PlatformScreenExecArgs(const PlatformScreenOptions& o, bool headless);

// Before the game starts: screenshots (files named after the program) and the sound sink. False with
// a message when the screenshot folder (a folder that can be written), the WAV file or the key map
// (read and checked in headless runs too) cannot be used.
bool PlatformScreenStart(const PlatformScreenOptions& o, const char* program, bool headless, std::string* error);
// Window mode, before the game starts: opens the window, then the sound device. False with a one-line
// message when there is no window: no display (SDL's off-screen and dummy drivers count as none
// unless SDL_VIDEODRIVER names them) or a build without SDL2.
bool PlatformWindowOpen(const PlatformScreenOptions& o, const char* program, std::string* error);
// Until the game's thread ends: headless runs just wait; window mode runs the window on this (the
// host's main) thread. Closing the window raises the console's exit request.
void PlatformScreenRun(SceUID gameThread, const PlatformScreenOptions& o, const char* program, bool headless);
// Whether this build has window mode.
bool PlatformWindowAvailable();

#if QUJ_HAVE_SDL2
// A window event meant for a shown system dialog (platform/PlatformDialog.h): typed text, the input
// method's unfinished text, Backspace, Return (and the keypad's Enter) and Escape, a controller's
// circle (confirm) and cross (cancel). True when a dialog took it; the window then ignores it.
union SDL_Event;
bool PlatformWindowDialogEvent(const SDL_Event& e);
#endif

// The keyboard map: for each pad button, the keys (SDL key names, e.g. "Z", "Return", "Left") that
// press it. Text: one line per button, "BUTTON KEY [KEY...]" ("#" starts a comment); BUTTON is one of
// up down left right cross circle square triangle l r start select. A name with a blank in it (SDL's
// "Left Shift", "Keypad 5") is quoted ("Left Shift"), or is the whole rest of the line unquoted when
// that names one key; a "#" inside quotes is part of the name. A UTF-8 byte order mark at the start of
// the text is passed over. Lines replace the default keys of their button. False with a message naming
// the line.
struct PlatformKeymap {
  struct Entry {
    uint32_t button;
    std::vector<std::string> keys;
  };
  std::vector<Entry> entries;
};
PlatformKeymap PlatformDefaultKeymap();
bool PlatformKeymapParse(const std::string& text, PlatformKeymap* map, std::string* error);
