#include "platform/PlatformWindow.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/PlatformAudio.h"
#include "platform/PlatformDialog.h"
#include "platform/PlatformLog.h"
#include "platform/PlatformPad.h"
#include "platform/PlatformText.h"

#if QUJ_HAVE_SDL2
#include <SDL.h>
#endif

namespace {

struct ButtonName {
  const char* name;
  uint32_t bit;
};
constexpr ButtonName kButtons[] = {
    {"up", kSceCtrlUp},       {"down", kSceCtrlDown},     {"left", kSceCtrlLeft},     {"right", kSceCtrlRight},
    {"cross", kSceCtrlCross}, {"circle", kSceCtrlCircle}, {"square", kSceCtrlSquare}, {"triangle", kSceCtrlTriangle},
    {"l", kSceCtrlLTrigger},  {"r", kSceCtrlRTrigger},    {"start", kSceCtrlStart},   {"select", kSceCtrlSelect},
};

// Whether the window knows a key of this name (any name in a build without a window, which reads no
// keys).
bool KeyNameKnown(const std::string& name);

PlatformKeymap gKeymap;

}  // namespace

PlatformKeymap PlatformDefaultKeymap() {
  PlatformKeymap m;
  m.entries = {{kSceCtrlUp, {"Up"}},       {kSceCtrlDown, {"Down"}},   {kSceCtrlLeft, {"Left"}},
               {kSceCtrlRight, {"Right"}}, {kSceCtrlCross, {"X"}},     {kSceCtrlCircle, {"Z", "Return"}},
               {kSceCtrlSquare, {"A"}},    {kSceCtrlTriangle, {"S"}},  {kSceCtrlLTrigger, {"Q"}},
               {kSceCtrlRTrigger, {"W"}},  {kSceCtrlStart, {"Space"}}, {kSceCtrlSelect, {"Backspace"}}};
  return m;
}

namespace {

// The words of a key map line up to its comment: blank-separated, or in double quotes (a name with a
// blank or a "#" in it). False when a quote is not closed.
struct KeymapWord {
  std::string text;
  bool quoted;
};
bool KeymapWords(const std::string& line, std::vector<KeymapWord>* words) {
  size_t i = 0;
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) i++;
    if (i == line.size() || line[i] == '#') return true;
    if (line[i] == '"') {
      const size_t close = line.find('"', i + 1);
      if (close == std::string::npos) return false;
      words->push_back({line.substr(i + 1, close - i - 1), true});
      i = close + 1;
      continue;
    }
    const size_t end = line.find_first_of(" \t\r#\"", i);
    words->push_back({line.substr(i, end == std::string::npos ? std::string::npos : end - i), false});
    i = end == std::string::npos ? line.size() : end;
  }
}

}  // namespace

bool PlatformKeymapParse(const std::string& text, PlatformKeymap* map, std::string* error) {
  std::istringstream in(text.substr(PlatformByteOrderMarkLength(text)));
  std::string line;
  int number = 0;
  PlatformKeymap m = *map;
  while (std::getline(in, line)) {
    number++;
    const std::string at = "key map line " + std::to_string(number) + ": ";
    std::vector<KeymapWord> words;
    if (!KeymapWords(line, &words)) {
      *error = at + "a quote that is not closed";
      return false;
    }
    if (words.empty()) continue;
    const std::string& button = words[0].text;
    uint32_t bit = 0;
    for (const auto& b : kButtons)
      if (button == b.name) bit = b.bit;
    if (!bit) {
      *error = at + "unknown button '" + button + "'";
      return false;
    }
    std::vector<std::string> keys;
    bool quotes = false;
    std::string whole;  // the unquoted words as one name, blanks made single
    for (size_t k = 1; k < words.size(); k++) {
      keys.push_back(words[k].text);
      quotes |= words[k].quoted;
      whole += (k > 1 ? " " : "") + words[k].text;
    }
    const auto unknown = std::find_if(keys.begin(), keys.end(), [](const std::string& k) { return !KeyNameKnown(k); });
    if (unknown != keys.end()) {
      // several unquoted words that together name one key ("Left Shift") are that key
      if (!quotes && keys.size() > 1 && KeyNameKnown(whole)) {
        keys.clear();
        keys.push_back(whole);
      } else {
        *error = at + "unknown key '" + *unknown + "'";
        if (!quotes && keys.size() > 1) *error += " (nor is '" + whole + "' a key name)";
        return false;
      }
    }
    if (keys.empty()) {
      *error = at + "no key for '" + button + "'";
      return false;
    }
    auto it = std::find_if(m.entries.begin(), m.entries.end(), [&](const auto& e) { return e.button == bit; });
    if (it != m.entries.end())
      it->keys = keys;
    else
      m.entries.push_back({bit, keys});
  }
  *map = m;
  return true;
}

bool PlatformScreenStart(const PlatformScreenOptions& o, const char* program, bool headless, std::string* error) {
  // the screenshots' folder must be there before the first picture, not fail once a frame
  if (o.screenshotsChosen || o.screenshotDirChosen) {
    const std::string& dir = o.screenshots.dir;
    struct stat st;
    std::string why;
    if (stat(dir.c_str(), &st) != 0)
      why = std::strerror(errno);
    else if (!S_ISDIR(st.st_mode))
      why = "not a folder";
    else if (access(dir.c_str(), W_OK | X_OK) != 0)
      why = "it cannot be written";
    if (!why.empty()) {
      *error = "cannot use the screenshot folder '" + dir + "': " + why;
      return false;
    }
  }
  if (o.screenshotsChosen) {
    PlatformScreenshotPlan plan = o.screenshots;
    plan.prefix = program;
    PlatformDisplaySetScreenshots(plan);
  }
  // the key map is read and checked in every run, so a missing or broken one is told at once even
  // where no window takes its keys
  gKeymap = PlatformDefaultKeymap();
  if (!o.keymap.empty()) {
    std::string text, why;
    if (!PlatformReadUserFile(o.keymap, &text, &why)) {
      *error = "cannot read the key map '" + o.keymap + "': " + why;
      return false;
    }
    if (!PlatformKeymapParse(text, &gKeymap, error)) {
      *error = PlatformShownText(o.keymap + ": " + *error);
      return false;
    }
  }
  if (headless && !o.wav.empty() && !o.mute) {
    if (!PlatformAudioUseWavSink(o.wav, error)) return false;
    std::atexit(PlatformAudioClose);
  }
  return true;
}

#if QUJ_HAVE_SDL2

namespace {

std::mutex gPictureLock;
uint32_t gPicture[kDisplayWidth * kDisplayHeight];
bool gPictureNew = false;

void OnPresent(const uint32_t* pixels, int) {
  std::lock_guard<std::mutex> g(gPictureLock);
  std::memcpy(gPicture, pixels, sizeof gPicture);
  gPictureNew = true;
}

void AudioCallback(void*, Uint8* stream, int len) { PlatformAudioPull(reinterpret_cast<int16_t*>(stream), len / 4); }

struct Keys {
  uint32_t button;
  std::vector<SDL_Scancode> codes;
};

// The window, its picture and sound, and the pad's sources.
struct Screen {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::vector<Keys> keys;
  std::vector<SDL_GameController*> pads;
  bool closing = false;
  int scale = 1;
  std::vector<uint32_t> picture, shown;  // the last picture presented; what the window shows
  bool havePicture = false;
  uint64_t dialogRevision = ~uint64_t(0);
  bool textInput = false;
  bool padQuiet = false;  // a dialog was shown: the pad stays still until every key is let go
};

Screen gScreen;

// Standard error kept quiet for its life: the libraries under SDL print lines of their own when there
// is no display or sound device; the program says what matters in one line.
struct QuietStderr {
  int saved = -1;
  QuietStderr() {
    std::fflush(stderr);
    saved = dup(STDERR_FILENO);
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && quiet >= 0) dup2(quiet, STDERR_FILENO);
    if (quiet >= 0) close(quiet);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved < 0) return;
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
};

// The window at its scale with a streaming texture of the display; false with the reason when there
// is none. SDL's off-screen and dummy video drivers show nothing: where SDL falls back on one of them
// for want of a display, there is none (one named in SDL_VIDEODRIVER was asked for, as tests do).
bool OpenWindow(Screen* s, const PlatformScreenOptions& o, const char* program, std::string* why) {
  int started;
  {
    const QuietStderr quiet;
    started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
  }
  if (started != 0) {
    *why = SDL_GetError();
    if (why->empty()) *why = "no display";
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (!driver || (invisible && !(asked && strcasecmp(asked, driver) == 0))) {
    *why = std::string("no display (the video driver is '") + (driver ? driver : "none") + "')";
    SDL_Quit();
    return false;
  }
  s->window = SDL_CreateWindow(program, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDisplayWidth * o.scale,
                               kDisplayHeight * o.scale, 0);
  s->renderer =
      s->window ? SDL_CreateRenderer(s->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (s->window && !s->renderer) s->renderer = SDL_CreateRenderer(s->window, -1, 0);
  s->texture = s->renderer ? SDL_CreateTexture(s->renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                               kDisplayWidth, kDisplayHeight)
                           : nullptr;
  if (!s->texture) {
    *why = SDL_GetError();
    return false;
  }
  SDL_RenderSetLogicalSize(s->renderer, kDisplayWidth, kDisplayHeight);
  SDL_RenderSetIntegerScale(s->renderer, SDL_TRUE);
  SDL_StopTextInput();  // on only while the on-screen keyboard is shown
  s->scale = o.scale;
  s->picture.assign(size_t(kDisplayWidth) * kDisplayHeight, 0xFF000000u);
  s->shown = s->picture;
  return true;
}

SDL_AudioDeviceID gAudio = 0;

// The sound device, opened before the game starts (none when muted). Without a device the libraries
// under SDL print a screenful of errors on standard error: they are kept quiet, and the program says
// once that the sound is off. Sound then trails the clock by about 70 ms.
void OpenSound(const PlatformScreenOptions& o, const char* program) {
  if (o.mute) return;
  std::string why;
  {
    const QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      why = SDL_GetError();
    } else {
      SDL_AudioSpec want{}, have{};
      want.freq = kPspAudioRate;
      want.format = AUDIO_S16SYS;
      want.channels = 2;
      want.samples = 1024;
      want.callback = AudioCallback;
      gAudio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      if (!gAudio) why = SDL_GetError();
    }
  }
  if (!gAudio) {
    std::fprintf(stderr, "%s: no sound device (%s); the sound is off\n", program,
                 why.empty() ? "none found" : why.c_str());
    return;
  }
  PlatformAudioUseDeviceSink(3072);
  SDL_PauseAudioDevice(gAudio, 0);
}

// The key map's keys as scan codes (their names were checked when the map was read).
std::vector<Keys> KeysOfMap(const PlatformKeymap& map) {
  std::vector<Keys> keys;
  for (const auto& e : map.entries) {
    Keys k{e.button, {}};
    for (const std::string& name : e.keys) {
      const SDL_Keycode code = SDL_GetKeyFromName(name.c_str());
      if (code != SDLK_UNKNOWN) k.codes.push_back(SDL_GetScancodeFromKey(code));
    }
    keys.push_back(k);
  }
  return keys;
}

bool KeyNameKnown(const std::string& name) { return SDL_GetKeyFromName(name.c_str()) != SDLK_UNKNOWN; }

// The window's events: closing it raises the console's exit request (the game's exit callback ends
// the program); a controller plugged in joins the pad.
void HandleEvents(Screen* s) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (PlatformWindowDialogEvent(e)) continue;
    if (e.type == SDL_QUIT && !s->closing) {
      s->closing = true;
      PlatformRaiseExitRequest();
    } else if (e.type == SDL_CONTROLLERDEVICEADDED) {
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) s->pads.push_back(c);
    }
  }
}

// The pad: keys and controllers (the left stick as the analogue stick), read at every turn. While a
// dialog is shown, and after it until every key and button is let go, the pad stays still: the keys
// that answered the dialog do not reach the game.
void ReadPad(Screen& s) {
  const Uint8* state = SDL_GetKeyboardState(nullptr);
  uint32_t held = 0;
  for (const Keys& k : s.keys)
    for (SDL_Scancode c : k.codes)
      if (state[c]) held |= k.button;
  int lx = 128, ly = 128;
  static const struct {
    SDL_GameControllerButton b;
    uint32_t bit;
  } kPadButtons[] = {{SDL_CONTROLLER_BUTTON_A, kSceCtrlCross},
                     {SDL_CONTROLLER_BUTTON_B, kSceCtrlCircle},
                     {SDL_CONTROLLER_BUTTON_X, kSceCtrlSquare},
                     {SDL_CONTROLLER_BUTTON_Y, kSceCtrlTriangle},
                     {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kSceCtrlLTrigger},
                     {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kSceCtrlRTrigger},
                     {SDL_CONTROLLER_BUTTON_START, kSceCtrlStart},
                     {SDL_CONTROLLER_BUTTON_BACK, kSceCtrlSelect},
                     {SDL_CONTROLLER_BUTTON_DPAD_UP, kSceCtrlUp},
                     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kSceCtrlDown},
                     {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kSceCtrlLeft},
                     {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kSceCtrlRight}};
  for (SDL_GameController* c : s.pads) {
    if (!SDL_GameControllerGetAttached(c)) continue;
    for (const auto& b : kPadButtons)
      if (SDL_GameControllerGetButton(c, b.b)) held |= b.bit;
    int ax = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    int ay = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    if (std::abs(ax) > 4000 || std::abs(ay) > 4000) lx = (ax + 32768) >> 8, ly = (ay + 32768) >> 8;
  }
  if (PlatformDialogVisible())
    s.padQuiet = true;
  else if (s.padQuiet && held == 0)
    s.padQuiet = false;
  if (s.padQuiet) held = 0, lx = ly = 128;
  PlatformPadSetLive(held, uint8_t(std::clamp(lx, 0, 255)), uint8_t(std::clamp(ly, 0, 255)));
}

// Text input (and the input method) on while the on-screen keyboard is shown, its candidates by the
// field.
void SetTextInput(Screen* s, const PlatformDialogView& view) {
  const bool want = view.kind == PlatformDialogView::kKeyboard;
  if (want == s->textInput) return;
  s->textInput = want;
  if (!want) {
    SDL_StopTextInput();
    return;
  }
  const PlatformDialogRect f = PlatformDialogFieldRect(view);
  SDL_Rect r{f.x * s->scale, f.y * s->scale, f.w * s->scale, f.h * s->scale};
  SDL_SetTextInputRect(&r);
  SDL_StartTextInput();
}

// Shows the picture the display presented last with the shown dialog's panel over it, when either
// is new.
void ShowPicture(Screen* s) {
  bool show = false;
  {
    std::lock_guard<std::mutex> g(gPictureLock);
    if (gPictureNew) {
      std::memcpy(s->picture.data(), gPicture, sizeof gPicture);
      gPictureNew = false;
      s->havePicture = show = true;
    }
  }
  const uint64_t revision = PlatformDialogRevision();
  if (revision != s->dialogRevision) {
    s->dialogRevision = revision;
    show = s->havePicture;
    const PlatformDialogView view = PlatformDialogGetView();
    SetTextInput(s, view);
  }
  if (show) {
    s->shown = s->picture;
    PlatformDialogDrawOverlay(s->shown.data());
    SDL_UpdateTexture(s->texture, nullptr, s->shown.data(), kDisplayWidth * 4);
    SDL_RenderClear(s->renderer);
    SDL_RenderCopy(s->renderer, s->texture, nullptr, nullptr);
    SDL_RenderPresent(s->renderer);
  }
}

void CloseSound() {
  if (!gAudio) return;
  SDL_CloseAudioDevice(gAudio);
  gAudio = 0;
  PlatformAudioUseNullSink();
}

void CloseScreen(Screen* s) {
  PlatformDisplaySetPresentHook(nullptr);
  CloseSound();
  for (SDL_GameController* c : s->pads) SDL_GameControllerClose(c);
  SDL_DestroyTexture(s->texture);
  SDL_DestroyRenderer(s->renderer);
  SDL_DestroyWindow(s->window);
  SDL_Quit();
}

}  // namespace

bool PlatformWindowDialogEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_TEXTINPUT: return PlatformDialogTypeText(e.text.text);
    case SDL_TEXTEDITING: return PlatformDialogCompose(e.edit.text);
    case SDL_KEYDOWN:
      switch (e.key.keysym.sym) {
        case SDLK_BACKSPACE: return PlatformDialogKey(kDialogKeyBackspace);
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return PlatformDialogKey(kDialogKeyReturn);
        case SDLK_ESCAPE: return PlatformDialogKey(kDialogKeyEscape);
        default: return false;
      }
    case SDL_CONTROLLERBUTTONDOWN:
      // circle confirms, cross cancels, as the pad's buttons are mapped
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B) return PlatformDialogKey(kDialogKeyReturn);
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) return PlatformDialogKey(kDialogKeyEscape);
      return false;
    default: return false;
  }
}

bool PlatformWindowAvailable() { return true; }

bool PlatformWindowOpen(const PlatformScreenOptions& o, const char* program, std::string* error) {
  std::string why;
  if (!OpenWindow(&gScreen, o, program, &why)) {
    *error = "no window: " + why + "; run it with --headless to play without one";
    return false;
  }
  OpenSound(o, program);
  return true;
}

void PlatformScreenRun(SceUID gameThread, const PlatformScreenOptions&, const char*, bool headless) {
  if (headless || !gScreen.texture) {
    sceKernelWaitThreadEnd(gameThread, nullptr);
    return;
  }
  Screen& s = gScreen;
  PlatformDisplaySetPresentHook(&OnPresent);
  s.keys = KeysOfMap(gKeymap);
  for (;;) {
    HandleEvents(&s);
    ReadPad(s);
    ShowPicture(&s);
    SceUInt timeout = 2000;  // the game runs at 30 frames a second at most; look again in 2 ms
    if (sceKernelWaitThreadEnd(gameThread, &timeout) >= 0) break;
  }
  CloseScreen(&s);
}

#else

namespace {
bool KeyNameKnown(const std::string&) { return true; }
}  // namespace

bool PlatformWindowAvailable() { return false; }

bool PlatformWindowOpen(const PlatformScreenOptions&, const char*, std::string* error) {
  *error = "no window: this build has none (SDL2 was not found); run it with --headless";
  return false;
}

void PlatformScreenRun(SceUID gameThread, const PlatformScreenOptions&, const char*, bool) {
  sceKernelWaitThreadEnd(gameThread, nullptr);
}

#endif
