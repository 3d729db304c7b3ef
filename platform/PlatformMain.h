// The host program entry: command-line options, platform set-up, and the console's start of a program
// (the thread "user_main" that splits the start argument block and calls the program's main).
//
//   PROGRAM [OPTION...] [--] [ARG...]
// The ARGs become the game's argv[1..]; argv[0] is the program's module path unless --argv0 gives it.
// Options the console did not have (log, trace, headless, frame limit, pad script, start time, seed)
// never change what the game does with the same input; they choose the input and what is shown. The
// test entry (--debug-menu, --debug-start MAP) chooses the start screen: the game's debug start menu.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/PlatformClock.h"
#include "platform/PlatformDiscImage.h"
#include "platform/PlatformWindow.h"

// Environment variables that name the disc image and the save folder (options take precedence).
constexpr const char* kPlatformDiscEnv = "QUJ_DISC_IMAGE";
constexpr const char* kPlatformSaveEnv = "QUJ_SAVE_DIR";
// The most arguments the console splits from a start argument block.
constexpr int kPlatformMaxArgs = 20;

struct PlatformOptions {
  std::string program;    // "quj" or "netquj"
  std::string discImage;  // --disc, $QUJ_DISC_IMAGE, or the build's sample disc
  std::string saveDir;    // --save, $QUJ_SAVE_DIR, or $XDG_DATA_HOME/quj (~/.local/share/quj)
  bool headless = false;
  long frames = 0;  // 0: no limit
  std::string padScript;
  bool haveStartTime = false;
  ScePspDateTime startTime{};
  bool haveSeed = false;
  unsigned seed = 0;
  bool log = false;
  bool trace = false;
  bool help = false;
  bool debugMenu = false;             // --debug-menu: start in the debug start menu
  int debugStartMap = -1;             // --debug-start MAP: start on MAP through the debug start menu, -1 none
  std::string adhocHub;               // --adhoc-hub HUB: the ad-hoc link's hub, else $QUJ_ADHOC_HUB
  std::vector<std::string> gameArgs;  // the game's argv, argv[0] first
  PlatformScreenOptions screen;       // screenshots, window, keys, sound (platform/PlatformWindow.h)
  std::vector<std::string> given;     // the names of the options given, in order
};

// Parses a command line (argv[0] is skipped). False with a message in *error for an unknown option,
// a missing or malformed value, or too many game arguments.
bool PlatformParseOptions(int argc, const char* const* argv, const char* program, PlatformOptions* out,
                          std::string* error);
// The options given that the run's mode does not use, one line each: the window's (--scale,
// --keymap) in a headless run, the headless run's (--wav, --start-time) in a window. The run goes on
// without them; PlatformMain prints the lines as warnings.
std::vector<std::string> PlatformOptionWarnings(const PlatformOptions& o);
// What the program is, for its --help text after the usage line (whole lines; default "Runs the game.").
void PlatformSetAbout(const std::string& text);
// The usage text of --help.
std::string PlatformUsage(const char* program);
// The options the running program was started with (PlatformMain sets them, before the game starts).
const PlatformOptions& PlatformGetOptions();
void PlatformSetOptions(const PlatformOptions& options);

// Splits a start argument block (NUL-terminated strings, `length` bytes) at its NULs into at most
// kPlatformMaxArgs arguments: "\0room\0" gives "" and "room".
std::vector<std::string> PlatformSplitArgBlock(const char* block, size_t length);
// The command line that starts `programPath` with the running program's options (disc, save folder,
// headless, remaining frames, clock at its current time, seed, log, trace) and the given game argv:
// what load-and-execute hands to exec.
std::vector<std::string> PlatformExecArgv(const std::string& programPath, const std::vector<std::string>& gameArgv);

// The identity of the disc image the program's file table was made from. PlatformMain refuses any
// other image before the program starts; without it any whole, readable image is taken.
void PlatformExpectDiscImage(const DiscImageIdentity& identity);
// Ends the program at its edge (a disc image or a module it cannot use): "<program>: <message>" as
// one line on standard error, then the exit code.
[[noreturn]] void PlatformExitWithMessage(int code, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

using PlatformGameMain = int (*)(int argc, char** argv);
// The whole host entry: parses the options (a bad one, or a pad script, key map or screenshot folder
// that cannot be used: a message on standard error, exit code 2; an option of the other mode: a
// warning line, and the run goes on; --help: usage on standard output, code 0), opens the disc image (a missing,
// unreadable, truncated or foreign one: a message naming it and the fault, exit code 1), sets up log, trace, clock,
// seed, pad script and frame limit, then runs `gameMain` on the thread "user_main" (priority 32, 256 KiB, user
// attribute) with the game's argv passed as the console's start argument block, and waits for it.
// Returns the exit code of the process.
int PlatformMain(int argc, char** argv, const char* program, PlatformGameMain gameMain);
