/*
 * Turns a command line and the environment into a PlatformOptions, sets up the host services in a
 * fixed order and runs the game's main on a console thread. Parsing goes through a table of option
 * rows whose callbacks write into one options object, and the result is handed over only when the
 * whole line is good. The game's arguments are joined into one block of NUL-terminated strings,
 * which the thread entry splits again into argv. The globals in the unnamed namespace carry what
 * the thread entry and the frame hook cannot get as parameters, so they are set before the thread
 * starts. The about text and the expected disc identity have to be set before PlatformMain, which
 * reads them on its way.
 */
#include "platform/PlatformMain.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

#include "platform/PlatformAdhoc.h"
#include "platform/PlatformDisc.h"
#include "platform/PlatformKernel.h"
#include "platform/PlatformLog.h"
#include "platform/PlatformPad.h"
#include "platform/PlatformSavedata.h"
#include "platform/PlatformText.h"
#include "platform/PlatformWindow.h"

#ifndef QUJ_SAMPLE_DISC_IMAGE
// A relative name, used when the build defines no path and neither --disc nor the environment
// names an image.
#define QUJ_SAMPLE_DISC_IMAGE "quj_disc.img"
#endif

namespace {

// Set by PlatformMain before it creates user_main, because the thread entry receives nothing but
// the argument block.
PlatformGameMain gGameMain = nullptr;
// While this is false, PlatformMain skips the identity check and takes any image that opens.
bool gHaveDiscIdentity = false;
DiscImageIdentity gDiscIdentity{};
// Printed between the usage line and the ARGs line of the help, so the text has to end with a
// newline.
std::string gAbout = "Runs the game.\n";

// Takes plain decimal digits only, so the signs, leading blanks and trailing text that strtoul
// would let through are refused. *out is written only on success.
bool ParseUnsigned(const std::string& s, unsigned long max, unsigned long* out) {
  // The length counts leading zeros too: "0000000007" passes with its 10 characters, and one more
  // zero is refused.
  if (s.empty() || s.size() > 10) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  unsigned long v = std::strtoul(s.c_str(), nullptr, 10);
  if (v > max) return false;
  *out = v;
  return true;
}

// A variable that is set but empty counts as unset. With neither variable usable the folder is
// "./.local/share/quj", below the working directory.
std::string DefaultSaveDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/quj";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/quj";
}

// "user_main": the console's start of a program: split the argument block and call main.
int UserMain(SceSize length, void* argp) {
  // These strings own the bytes that argv points to, so the vector must stay alive and unchanged
  // until the game's main returns.
  std::vector<std::string> args = PlatformSplitArgBlock(static_cast<const char*>(argp), length);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  // The closing null pointer that C promises for argv[argc]; the count passed below comes from
  // args and leaves it out.
  argv.push_back(nullptr);
  return gGameMain(int(args.size()), argv.data());
}

// 0 means no limit. PlatformMain sets it before it installs the hook.
long gFrameLimit = 0;

// Lets the first gFrameLimit frames pass and asks for the exit on each later one. With a limit of
// 3, frames 1 to 3 return at once, frame 4 prints the two lines and raises the request, and frame
// 5, if the game still gets there, raises it again without printing.
void FrameLimitHook(int frame) {
  if (gFrameLimit <= 0 || frame <= gFrameLimit) return;
  if (frame == gFrameLimit + 1) {
    PlatformLog("platform: frame limit %ld reached\n", gFrameLimit);
    PlatformTrace("end after %ld frames\n", gFrameLimit);
  }
  // as the HOME button: the program's exit callback ends it, or the platform does
  PlatformRaiseExitRequest();
}

}  // namespace

void PlatformSetAbout(const std::string& text) { gAbout = text; }

// The text is put together at each call, so it shows the about text set last and the options that
// the screen layer describes itself.
std::string PlatformUsage(const char* program) {
  std::string p = program;
  return "Usage: " + p + " [OPTION...] [--] [ARG...]\n" + gAbout +
         "ARGs are the game's start arguments (\"room\", \"fromqdnv\").\n"
         "\n"
         "  --disc IMAGE          disc image to play (default: $" +
         kPlatformDiscEnv +
         ", else the\n"
         "                        sample disc of the build)\n"
         "  --save DIR            folder of the save data (default: $" +
         kPlatformSaveEnv +
         ", else\n"
         "                        $XDG_DATA_HOME/quj or ~/.local/share/quj)\n"
         "  --headless            run without a window on virtual time (nothing waits)\n"
         "  --frames N            end the run after N frames, as the HOME button would\n"
         "  --pad-script FILE     press the pad as FILE says: lines \"FRAME[-LAST] ITEM...\"\n"
         "  --start-time \"YYYY-MM-DD HH:MM:SS\"\n"
         "                        the console's clock at the start (headless; default: now)\n"
         "  --seed N              seed of the C library's random numbers\n"
         "  --log                 print the program's log on standard error\n"
         "  --trace               print the trace lines (start-up hooks, modes) on standard output\n"
         "  --argv0 TEXT          the program's argv[0] (load-and-execute passes it)\n"
         "  --debug-menu          start in the game's debug start menu instead of the title\n"
         "  --debug-start MAP     start the game directly on map MAP (0-103) through the debug start menu\n"
         "  --adhoc-hub PORT      the ad-hoc link's hub on the loopback interface (PORT or 127.0.0.1:PORT;\n"
         "                        default: $QUJ_ADHOC_HUB; without one co-op play finds the link down)\n"
         "  -h, --help            show this help and exit\n" +
         PlatformScreenUsage() +
         "\n"
         "Environment: QUJ_ADHOC_MAC, the console's address on the ad-hoc link (such as 02:00:00:00:00:07;\n"
         "each program in co-op play needs its own).\n"
         "Pad scripts and key maps: docs/ARCHITECTURE.md, section \"Pad scripts and key maps\".\n";
}

namespace {

// One option of the program's command line: its name, whether it takes a value ("--name VALUE" or
// "--name=VALUE"), and what it does with it (false: refused, the reason in *error).
struct OptionRow {
  // Holds the leading dashes as well, since the parser compares it with the whole option name as
  // typed.
  std::string name;
  bool takesValue;
  // The callbacks keep pointers into the options object being filled, so a row must not be used
  // after that object is gone.
  std::function<bool(const std::string& value, std::string* error)> apply;
};

// Writes *error only when the value is empty; the name serves the message alone.
bool NonEmpty(const std::string& name, const std::string& value, std::string* error) {
  if (value.empty()) *error = "option '" + name + "' needs a non-empty value";
  return !value.empty();
}

// The options of the host programs; the screenshot, window, key and sound options come from
// platform/PlatformWindow.h.
std::vector<OptionRow> OptionTable(PlatformOptions* o, std::string* argv0) {
  // The pointer is captured by value, so the row stays usable after OptionTable returns. The flag
  // can only be switched on; giving it twice changes nothing.
  auto flag = [](const char* name, bool* on) {
    return OptionRow{name, false, [on](const std::string&, std::string*) {
                       *on = true;
                       return true;
                     }};
  };
  // An empty value can arrive as "--disc=" or as an empty next argument; both are refused here,
  // and the slot keeps its default.
  auto path = [](const char* name, std::string* slot) {
    return OptionRow{name, true, [name, slot](const std::string& v, std::string* error) {
                       if (!NonEmpty(name, v, error)) return false;
                       *slot = v;
                       return true;
                     }};
  };
  std::vector<OptionRow> rows = {
      flag("--headless", &o->headless),
      flag("--log", &o->log),
      flag("--trace", &o->trace),
      path("--disc", &o->discImage),
      path("--save", &o->saveDir),
      path("--pad-script", &o->padScript),
      {"--frames", true,
       [o](const std::string& v, std::string* error) {
         unsigned long n;
         // Zero is refused because a frame count of 0 stands for "no limit" in PlatformOptions.
         if (!ParseUnsigned(v, 1000000000ul, &n) || n == 0) {
           *error = "option '--frames' needs a whole number from 1 to 1000000000, not '" + v + "'";
           return false;
         }
         o->frames = long(n);
         return true;
       }},
      {"--seed", true,
       [o](const std::string& v, std::string* error) {
         unsigned long n;
         // The bound is the largest 32-bit value, so the conversion to unsigned below loses
         // nothing.
         if (!ParseUnsigned(v, 0xfffffffful, &n)) {
           *error = "option '--seed' needs a whole number from 0 to 4294967295, not '" + v + "'";
           return false;
         }
         o->haveSeed = true;
         o->seed = unsigned(n);
         return true;
       }},
      {"--start-time", true,
       [o](const std::string& v, std::string* error) {
         // The parser writes straight into the options; haveStartTime is set only after it
         // succeeds, and PlatformMain uses the start time only when that is set.
         if (!PlatformParseDateTime(v.c_str(), &o->startTime)) {
           *error = "option '--start-time' needs a date and time \"YYYY-MM-DD HH:MM:SS\", not '" + v + "'";
           return false;
         }
         o->haveStartTime = true;
         return true;
       }},
      flag("--debug-menu", &o->debugMenu),
      {"--debug-start", true,
       [o](const std::string& v, std::string* error) {
         unsigned long n;
         // Map 0 is a valid choice, which is why "no map" is -1 in PlatformOptions and not 0.
         if (!ParseUnsigned(v, 103ul, &n)) {
           *error = "option '--debug-start' needs a map number from 0 to 103, not '" + v + "'";
           return false;
         }
         o->debugStartMap = int(n);
         return true;
       }},
      {"--adhoc-hub", true,
       [o](const std::string& v, std::string* error) {
         if (!PlatformAdhocHubIsValid(v)) {
           *error = "option '--adhoc-hub' needs a port (1-65535) or 127.0.0.1:PORT, not '" + v + "'";
           return false;
         }
         o->adhocHub = v;
         return true;
       }},
      {"--argv0", true,
       [argv0](const std::string& v, std::string*) {
         *argv0 = v;
         // Any text is accepted, even an empty one, unlike the path options above.
         return true;
       }},
  };
  // The screen layer names its own options, so a new one there needs no row here. The rows above
  // come first in the search and would win over a screen option of the same name.
  for (const std::string& name : PlatformScreenOptionNames()) {
    // The name is captured by copy, because the loop's reference does not outlive its turn while
    // the row does.
    rows.push_back({name, PlatformScreenOptionTakesValue(name), [o, name](const std::string& v, std::string* error) {
                      return PlatformScreenOption(name, v, &o->screen, error);
                    }});
  }
  return rows;
}

}  // namespace

// Fills a local object and moves it to *out at the very end, so a refused command line leaves *out
// as it was. When an option is repeated, each value is applied in turn and the last one stands.
bool PlatformParseOptions(int argc, const char* const* argv, const char* program, PlatformOptions* out,
                          std::string* error) {
  PlatformOptions o;
  o.program = program;
  const char* envDisc = std::getenv(kPlatformDiscEnv);
  const char* envSave = std::getenv(kPlatformSaveEnv);
  // The environment gives the defaults and the table overwrites them later, which is how an option
  // takes precedence over its variable.
  o.discImage = envDisc && *envDisc ? envDisc : QUJ_SAMPLE_DISC_IMAGE;
  o.saveDir = envSave && *envSave ? envSave : DefaultSaveDir();
  // For the program "quj" this gives "disc0:/PSP_GAME/USRDIR/quj.psp.prx", the same module path
  // that PlatformLoadExecProgram knows.
  std::string argv0 = std::string("disc0:/PSP_GAME/USRDIR/") + program + ".psp.prx";
  // The rows point at o and argv0, so both have to stay in place until the loop below is done.
  const std::vector<OptionRow> table = OptionTable(&o, &argv0);
  std::vector<std::string> rest;
  bool onlyArgs = false;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    // An empty string and a lone "-" are game arguments too. Options may follow game arguments, so
    // "room --log" still switches the log on.
    if (onlyArgs || a.empty() || a[0] != '-' || a == "-") {
      rest.push_back(a);
      continue;
    }
    // Only the first "--" is swallowed; a second one is caught by the test above and goes to the
    // game.
    if (a == "--") {
      onlyArgs = true;
      continue;
    }
    if (a == "-h" || a == "--help") {
      // Parsing goes on after this, so a bad option later on the line is still reported instead of
      // the help.
      o.help = true;
      continue;
    }
    std::string name = a, value;
    bool inlineValue = false;
    size_t eq = a.find('=');
    // Cuts at the first '=', so "--save=a=b" gives the name "--save" and the value "a=b". Options
    // with a single dash are not cut.
    if (a.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      inlineValue = true;
    }
    auto row = std::find_if(table.begin(), table.end(), [&](const OptionRow& r) { return r.name == name; });
    if (row == table.end()) {
      *error = "unknown option '" + name + "'";
      return false;
    }
    // "--log=0" is an error, since ignoring the value would switch on what the user meant to leave
    // off.
    if (!row->takesValue && inlineValue) {
      *error = "option '" + name + "' takes no value";
      return false;
    }
    if (row->takesValue && !inlineValue) {
      if (i + 1 >= argc) {
        *error = "option '" + name + "' needs a value";
        return false;
      }
      // The next argument is taken whatever it looks like: "--save --log" makes "--log" the
      // folder. Moving i on keeps the value from being parsed again.
      value = argv[++i];
    }
    if (!row->apply(value, error)) return false;
    // The name goes in without its value, and defaults from the environment are not listed.
    // PlatformOptionWarnings relies on both.
    o.given.push_back(name);
  }
  // the ad-hoc link's settings from the environment: a value that cannot be used is told at once, not
  // found out when co-op play finds the link down
  const char* envHub = std::getenv("QUJ_ADHOC_HUB");
  // Checked only when --adhoc-hub gave nothing, since the option outranks the variable. The value
  // is not copied into the options.
  if (o.adhocHub.empty() && envHub && *envHub && !PlatformAdhocHubIsValid(envHub)) {
    *error = std::string("QUJ_ADHOC_HUB needs a port (1-65535) or 127.0.0.1:PORT, not '") + envHub + "'";
    return false;
  }
  const char* envMac = std::getenv("QUJ_ADHOC_MAC");
  if (envMac && *envMac && !PlatformAdhocMacIsValid(envMac)) {
    *error = std::string("QUJ_ADHOC_MAC needs a console address such as 02:00:00:00:00:07, not '") + envMac + "'";
    return false;
  }
  // The 1 stands for argv[0]. With a limit of 20, 19 arguments pass; more would not survive the
  // split of the argument block, which yields at most 20.
  if (int(rest.size()) + 1 > kPlatformMaxArgs) {
    *error = "too many program arguments (at most " + std::to_string(kPlatformMaxArgs - 1) + ")";
    return false;
  }
  // Done after the loop because --argv0 may stand anywhere on the line.
  o.gameArgs.push_back(argv0);
  for (auto& r : rest) o.gameArgs.push_back(r);
  *out = std::move(o);
  return true;
}

std::vector<std::string> PlatformOptionWarnings(const PlatformOptions& o) {
  struct ModeOnly {
    const char* name;
    bool headless;  // the mode that uses it
    const char* instead;
  };
  static constexpr ModeOnly kModeOnly[] = {
      {"--scale", false, "there is no window"},
      {"--keymap", false, "the pad script or nothing presses the pad"},
      {"--wav", true, "the sound goes to the sound device"},
      {"--start-time", true, "the clock is the host's"},
  };
  std::vector<std::string> lines;
  for (const ModeOnly& m : kModeOnly) {
    // An option is worth a line only in the other mode: --wav has headless true, so a headless run
    // skips it and a window run goes on to look whether it was given.
    if (m.headless == o.headless) continue;
    // Looks for the name once per table row, so an option given twice still makes one line.
    if (std::find(o.given.begin(), o.given.end(), m.name) == o.given.end()) continue;
    lines.push_back(std::string("option '") + m.name + "' is for " + (m.headless ? "headless" : "window") +
                    " runs; this " + (o.headless ? "headless" : "window") + " run ignores it (" + m.instead + ")");
  }
  return lines;
}

// Takes effect only when called before PlatformMain, which compares the identity before any thread
// starts.
void PlatformExpectDiscImage(const DiscImageIdentity& identity) {
  gDiscIdentity = identity;
  gHaveDiscIdentity = true;
}

int PlatformMain(int argc, char** argv, const char* program, PlatformGameMain gameMain) {
  PlatformOptions o;
  std::string error;
  if (!PlatformParseOptions(argc, argv, program, &o, &error)) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, PlatformShownText(error).c_str(), program);
    return 2;
  }
  // Comes before the disc is opened, so the help works without a usable disc image.
  if (o.help) {
    std::fputs(PlatformUsage(program).c_str(), stdout);
    return 0;
  }
  // the disc image, before anything starts: the program's file table was made from one image only
  std::string why;
  if (!PlatformDiscOpenImage(o.discImage.c_str(), &why)) {
    std::fprintf(stderr, "%s: cannot use the disc image %s: %s\n", program, PlatformShownText(o.discImage).c_str(),
                 why.c_str());
    return 1;
  }
  const DiscImageIdentity id = PlatformDiscIdentity();
  // Both size and checksum have to match; a difference in either one refuses the image.
  if (gHaveDiscIdentity && (id.bytes != gDiscIdentity.bytes || id.checksum != gDiscIdentity.checksum)) {
    std::fprintf(stderr,
                 "%s: cannot use the disc image %s: it is not the disc this program's file table was made "
                 "from (%llu bytes with checksum %08x where %llu bytes with checksum %08x are expected)\n",
                 program, o.discImage.c_str(), static_cast<unsigned long long>(id.bytes), id.checksum,
                 static_cast<unsigned long long>(gDiscIdentity.bytes), gDiscIdentity.checksum);
    return 1;
  }
  // the save folder: one that is there or can be made when the game first saves
  if (!PlatformSavedataCheckRoot(o.saveDir, &why)) {
    std::fprintf(stderr, "%s: cannot use the save folder %s: %s\n", program, PlatformShownText(o.saveDir).c_str(),
                 why.c_str());
    return 1;
  }
  PlatformSavedataSetRoot(o.saveDir);
  PlatformSavedataShowScreens(true);  // the player sees and answers the savedata dialog
  PlatformSetLogEnabled(o.log);
  PlatformSetTraceEnabled(o.trace);
  if (o.headless) {
    ScePspDateTime start = o.startTime;
    // Without --start-time the virtual clock starts at the host's local time, so two such runs
    // begin at different times.
    if (!o.haveStartTime) {
      std::time_t now = std::time(nullptr);
      std::tm tm{};
      localtime_r(&now, &tm);
      // struct tm counts years from 1900 and months from 0, hence the additions. A leap second can
      // give tm_sec 60, which is held at 59; the last field, below the second, starts at 0.
      start = ScePspDateTime{uint16_t(tm.tm_year + 1900),
                             uint16_t(tm.tm_mon + 1),
                             uint16_t(tm.tm_mday),
                             uint16_t(tm.tm_hour),
                             uint16_t(tm.tm_min),
                             uint16_t(tm.tm_sec > 59 ? 59 : tm.tm_sec),
                             0};
    }
    PlatformClockUseVirtualTime(start);
    // The frames wait for the network's answers, so a run is the same however fast they come.
    PlatformKernelSetOutsideWaitsHoldClock(true);
  } else {
    PlatformClockUseRealTime();
  }
  PlatformPadReset();
  if (!o.padScript.empty() && !PlatformPadLoadScript(o.padScript.c_str(), &error)) {
    std::fprintf(stderr, "%s: %s\n", program, PlatformShownText(error).c_str());
    // A pad script that cannot be loaded ends with code 2, like a bad option, while the disc and
    // the save folder above end with 1.
    return 2;
  }
  if (!PlatformScreenStart(o.screen, program, o.headless, &error)) {
    std::fprintf(stderr, "%s: %s\n", program, PlatformShownText(error).c_str());
    return 2;
  }
  if (!o.headless && !PlatformWindowOpen(o.screen, program, &error)) {
    std::fprintf(stderr, "%s: %s\n", program, PlatformShownText(error).c_str());
    return 1;
  }
  // a run that starts: the options it ignores, one line each
  for (const std::string& line : PlatformOptionWarnings(o))
    std::fprintf(stderr, "%s: warning: %s\n", program, line.c_str());
  // Without --seed the C library keeps its default, the sequence of srand(1).
  if (o.haveSeed) std::srand(o.seed);
  if (!o.adhocHub.empty()) PlatformAdhocSetHub(o.adhocHub);
  // The limit is in place before the hook that reads it.
  gFrameLimit = o.frames;
  PlatformPadSetFrameHook(FrameLimitHook);
  // Has to come before the thread starts, so that the game finds its options through
  // PlatformGetOptions.
  PlatformSetOptions(o);
  gGameMain = gameMain;

  // the start argument block: every argument NUL-terminated
  std::string block;
  // Each argument adds its bytes and one NUL: "a" and "room" make 7 bytes. An empty argument is a
  // single NUL and so keeps its place in argv.
  for (const std::string& a : o.gameArgs) {
    block += a;
    block.push_back('\0');
  }
  SceUID th = sceKernelCreateThread("user_main", UserMain, 32, 256 * 1024, kSceThreadAttrUser, nullptr);
  if (th <= 0) {
    std::fprintf(stderr, "%s: cannot create the thread user_main (0x%08x)\n", program, unsigned(th));
    return 1;
  }
  // The size includes the last NUL. The block is a local of PlatformMain and lives until the run
  // below has returned.
  sceKernelStartThread(th, SceSize(block.size()), block.data());
  PlatformScreenRun(th, o.screen, program, o.headless);  // window mode shows the window meanwhile
  // Writes out the buffers of all open output streams.
  std::fflush(nullptr);
  // A run that got this far reports 0, whatever the game's main returned.
  return 0;
}
