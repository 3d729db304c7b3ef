// The screen options of the host programs (screenshots, window scale, key map file, sound): plain text
// work, apart from the window itself so that parsing them or passing them on brings no SDL2 along.
#include <string>
#include <vector>

#include "platform/PlatformWindow.h"

namespace {

// *out is written even when the number is out of range: "9" for 1 to 4 stores 9 and returns false.
bool ParseCount(const std::string& s, long lo, long hi, long* out) {
  // At most six digits keep std::stol from overflowing, which would throw. Digits only refuses
  // signs, blanks and trailing text, so "2x" is not read as 2.
  if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  *out = std::stol(s);
  return *out >= lo && *out <= hi;
}

// One screen option: its name, whether it takes a value, and what it does with it (false: refused,
// the reason in *error). Every value must be non-empty.
struct ScreenOptionRow {
  const char* name;
  bool takesValue;
  bool (*apply)(const std::string& value, PlatformScreenOptions* o, std::string* error);
};

// Names, lookup and handling all come from this table; a new option needs a row here and its line
// in PlatformScreenUsage by hand. The lambdas capture nothing, so they convert to the plain
// function pointers of the rows.
constexpr ScreenOptionRow kScreenOptions[] = {
    {"--screenshot", true,
     [](const std::string& v, PlatformScreenOptions* o, std::string* error) {
       std::string why;
       if (!PlatformParseScreenshotFrames(v, &o->screenshots, &why)) {
         *error = "option '--screenshot': " + why;
         return false;
       }
       // PlatformScreenStart hands the plan to the display only when this is set.
       o->screenshotsChosen = true;
       return true;
     }},
    {"--screenshot-dir", true,
     [](const std::string& v, PlatformScreenOptions* o, std::string*) {
       o->screenshots.dir = v;
       // Kept apart from screenshotsChosen: a named folder is checked at the start even when no
       // frames were asked for.
       o->screenshotDirChosen = true;
       return true;
     }},
    {"--scale", true,
     [](const std::string& v, PlatformScreenOptions* o, std::string* error) {
       long n;
       // The number goes to a local first, so a refused value leaves o->scale as it was.
       if (!ParseCount(v, 1, 4, &n)) {
         *error = "option '--scale' needs a whole number from 1 to 4, not '" + v + "'";
         return false;
       }
       o->scale = int(n);
       return true;
     }},
    {"--keymap", true,
     [](const std::string& v, PlatformScreenOptions* o, std::string*) {
       o->keymap = v;
       return true;
     }},
    {"--wav", true,
     [](const std::string& v, PlatformScreenOptions* o, std::string*) {
       o->wav = v;
       return true;
     }},
    {"--mute", false,
     [](const std::string&, PlatformScreenOptions* o, std::string*) {
       o->mute = true;
       return true;
     }},
};

const ScreenOptionRow* FindScreenOption(const std::string& name) {
  for (const ScreenOptionRow& row : kScreenOptions) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> PlatformScreenOptionNames() {
  std::vector<std::string> names;
  for (const ScreenOptionRow& row : kScreenOptions) names.push_back(row.name);
  return names;
}

bool PlatformScreenOptionKnown(const std::string& name) { return FindScreenOption(name) != nullptr; }

// False for an unknown name too; PlatformScreenOptionKnown tells the two cases apart.
bool PlatformScreenOptionTakesValue(const std::string& name) {
  const ScreenOptionRow* row = FindScreenOption(name);
  return row && row->takesValue;
}

bool PlatformScreenOption(const std::string& name, const std::string& value, PlatformScreenOptions* o,
                          std::string* error) {
  const ScreenOptionRow* row = FindScreenOption(name);
  // An unknown name counts as success and changes neither *o nor *error.
  if (row == nullptr) return true;
  if (row->takesValue && value.empty()) {
    *error = "option '" + name + "' needs a non-empty value";
    return false;
  }
  return row->apply(value, o, error);
}

std::string PlatformScreenUsage() {
  return "  --screenshot FRAMES   write the pictures of these frames as PNG files: N[,N...] or\n"
         "                        every:N (frames count from 1)\n"
         "  --screenshot-dir DIR  folder of the screenshots (default: the current folder)\n"
         "  --scale N             window size, 1 to 4 times 480 x 272 (default 2)\n"
         "  --keymap FILE         keyboard map: lines \"BUTTON KEY [KEY...]\"\n"
         "  --wav FILE            headless: write the sound output to a WAV file\n"
         "  --mute                no sound output\n";
}

// Turns parsed options back into arguments: scale 3 with mute gives "--scale 3 --mute", and only
// "--mute" when headless, where window size and keys have no use. The screenshot and WAV options
// are not passed on.
std::vector<std::string> PlatformScreenExecArgs(const PlatformScreenOptions& o, bool headless) {
  std::vector<std::string> v;
  // 2 is the default the usage text names, so it is left out; the two must change together.
  if (!headless && o.scale != 2) v.insert(v.end(), {"--scale", std::to_string(o.scale)});
  if (!headless && !o.keymap.empty()) v.insert(v.end(), {"--keymap", o.keymap});
  if (o.mute) v.push_back("--mute");
  return v;
}
