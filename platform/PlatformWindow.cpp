#include "platform/PlatformWindow.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/PlatformAudio.h"
#include "platform/PlatformLog.h"
#include "platform/PlatformPad.h"

#if QUJ_HAVE_SDL2
#include <SDL.h>
#endif

namespace {

struct ButtonName {
  const char* name;
  uint32_t bit;
};
constexpr ButtonName kButtons[] = {
    {"up", kSceCtrlUp},         {"down", kSceCtrlDown},     {"left", kSceCtrlLeft},
    {"right", kSceCtrlRight},   {"cross", kSceCtrlCross},   {"circle", kSceCtrlCircle},
    {"square", kSceCtrlSquare}, {"triangle", kSceCtrlTriangle}, {"l", kSceCtrlLTrigger},
    {"r", kSceCtrlRTrigger},    {"start", kSceCtrlStart},   {"select", kSceCtrlSelect},
};

bool ParseCount(const std::string& s, long lo, long hi, long* out) {
  if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  *out = std::stol(s);
  return *out >= lo && *out <= hi;
}

PlatformKeymap gKeymap;

}  // namespace

bool PlatformScreenOptionKnown(const std::string& name) {
  return name == "--screenshot" || name == "--screenshot-dir" || name == "--scale" || name == "--keymap" ||
         name == "--wav" || name == "--mute";
}

bool PlatformScreenOptionTakesValue(const std::string& name) { return PlatformScreenOptionKnown(name) && name != "--mute"; }

bool PlatformScreenOption(const std::string& name, const std::string& value, PlatformScreenOptions* o,
                          std::string* error) {
  if (name == "--mute") {
    o->mute = true;
    return true;
  }
  if (value.empty()) {
    *error = "option '" + name + "' needs a non-empty value";
    return false;
  }
  if (name == "--screenshot") {
    std::string why;
    if (!PlatformParseScreenshotFrames(value, &o->screenshots, &why)) {
      *error = "option '--screenshot': " + why;
      return false;
    }
    o->screenshotsChosen = true;
  } else if (name == "--screenshot-dir") {
    o->screenshots.dir = value;
  } else if (name == "--scale") {
    long n;
    if (!ParseCount(value, 1, 4, &n)) {
      *error = "option '--scale' needs a whole number from 1 to 4, not '" + value + "'";
      return false;
    }
    o->scale = int(n);
  } else if (name == "--keymap") {
    o->keymap = value;
  } else if (name == "--wav") {
    o->wav = value;
  }
  return true;
}

std::string PlatformScreenUsage() {
  return "  --screenshot FRAMES   write the pictures of these frames as PNG files: N[,N...] or\n"
         "                        every:N (frames count from 1)\n"
         "  --screenshot-dir DIR  folder of the screenshots (default: the current folder)\n"
         "  --scale N             window size, 1 to 4 times 480 x 272 (default 2)\n"
         "  --keymap FILE         keyboard map: lines \"BUTTON KEY [KEY...]\" (see docs/ARCHITECTURE.md)\n"
         "  --wav FILE            headless: write the sound output to a WAV file\n"
         "  --mute                no sound output\n";
}

std::vector<std::string> PlatformScreenExecArgs(const PlatformScreenOptions& o) {
  std::vector<std::string> v;
  if (o.scale != 2) v.insert(v.end(), {"--scale", std::to_string(o.scale)});
  if (!o.keymap.empty()) v.insert(v.end(), {"--keymap", o.keymap});
  if (o.mute) v.push_back("--mute");
  return v;
}

PlatformKeymap PlatformDefaultKeymap() {
  PlatformKeymap m;
  m.entries = {{kSceCtrlUp, {"Up"}},        {kSceCtrlDown, {"Down"}},     {kSceCtrlLeft, {"Left"}},
               {kSceCtrlRight, {"Right"}},  {kSceCtrlCross, {"X"}},       {kSceCtrlCircle, {"Z", "Return"}},
               {kSceCtrlSquare, {"A"}},     {kSceCtrlTriangle, {"S"}},    {kSceCtrlLTrigger, {"Q"}},
               {kSceCtrlRTrigger, {"W"}},   {kSceCtrlStart, {"Space"}},   {kSceCtrlSelect, {"Backspace"}}};
  return m;
}

bool PlatformKeymapParse(const std::string& text, PlatformKeymap* map, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  PlatformKeymap m = *map;
  while (std::getline(in, line)) {
    number++;
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string button;
    if (!(words >> button)) continue;
    uint32_t bit = 0;
    for (const auto& b : kButtons)
      if (button == b.name) bit = b.bit;
    if (!bit) {
      *error = "key map line " + std::to_string(number) + ": unknown button '" + button + "'";
      return false;
    }
    std::vector<std::string> keys;
    for (std::string k; words >> k;) keys.push_back(k);
    if (keys.empty()) {
      *error = "key map line " + std::to_string(number) + ": no key for '" + button + "'";
      return false;
    }
    auto it = std::find_if(m.entries.begin(), m.entries.end(), [&](const auto& e) { return e.button == bit; });
    if (it != m.entries.end()) it->keys = keys;
    else m.entries.push_back({bit, keys});
  }
  *map = m;
  return true;
}

bool PlatformScreenStart(const PlatformScreenOptions& o, const char* program, bool headless, std::string* error) {
  if (o.screenshotsChosen) {
    PlatformScreenshotPlan plan = o.screenshots;
    plan.prefix = program;
    PlatformDisplaySetScreenshots(plan);
  }
  gKeymap = PlatformDefaultKeymap();
  if (!headless && !o.keymap.empty()) {
    std::ifstream f(o.keymap);
    if (!f) {
      *error = "cannot read the key map '" + o.keymap + "'";
      return false;
    }
    std::stringstream text;
    text << f.rdbuf();
    if (!PlatformKeymapParse(text.str(), &gKeymap, error)) {
      *error = o.keymap + ": " + *error;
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

void AudioCallback(void*, Uint8* stream, int len) {
  PlatformAudioPull(reinterpret_cast<int16_t*>(stream), len / 4);
}

struct Keys {
  uint32_t button;
  std::vector<SDL_Scancode> codes;
};

}  // namespace

bool PlatformWindowAvailable() { return true; }

void PlatformScreenRun(SceUID gameThread, const PlatformScreenOptions& o, const char* program, bool headless) {
  if (headless) {
    sceKernelWaitThreadEnd(gameThread, nullptr);
    return;
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "%s: no window (%s); running without one\n", program, SDL_GetError());
    sceKernelWaitThreadEnd(gameThread, nullptr);
    return;
  }
  SDL_Window* window = SDL_CreateWindow(program, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kDisplayWidth * o.scale, kDisplayHeight * o.scale, 0);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, 0);
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                                      kDisplayWidth, kDisplayHeight)
                                  : nullptr;
  if (!texture) {
    std::fprintf(stderr, "%s: no window (%s); running without one\n", program, SDL_GetError());
    sceKernelWaitThreadEnd(gameThread, nullptr);
    return;
  }
  SDL_RenderSetLogicalSize(renderer, kDisplayWidth, kDisplayHeight);
  SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
  PlatformDisplaySetPresentHook(&OnPresent);

  // sound to the device, trailing the clock by about 70 ms
  SDL_AudioDeviceID audio = 0;
  if (!o.mute && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want{}, have{};
    want.freq = kPspAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = AudioCallback;
    audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio) {
      PlatformAudioUseDeviceSink(3072);
      SDL_PauseAudioDevice(audio, 0);
    } else {
      PlatformLog("window: no sound device (%s)\n", SDL_GetError());
    }
  }

  std::vector<Keys> keys;
  for (const auto& e : gKeymap.entries) {
    Keys k{e.button, {}};
    for (const std::string& name : e.keys) {
      SDL_Keycode code = SDL_GetKeyFromName(name.c_str());
      if (code == SDLK_UNKNOWN) std::fprintf(stderr, "%s: key map: unknown key '%s'\n", program, name.c_str());
      else k.codes.push_back(SDL_GetScancodeFromKey(code));
    }
    keys.push_back(k);
  }
  std::vector<SDL_GameController*> pads;
  bool closing = false;
  for (;;) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT && !closing) {
        closing = true;
        PlatformRaiseExitRequest();  // the console's exit request: the game's exit callback ends it
      } else if (e.type == SDL_CONTROLLERDEVICEADDED) {
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) pads.push_back(c);
      }
    }
    // the pad: keys and controllers, read at every turn of the loop
    const Uint8* state = SDL_GetKeyboardState(nullptr);
    uint32_t held = 0;
    for (const Keys& k : keys)
      for (SDL_Scancode c : k.codes)
        if (state[c]) held |= k.button;
    int lx = 128, ly = 128;
    static const struct {
      SDL_GameControllerButton b;
      uint32_t bit;
    } kPadButtons[] = {{SDL_CONTROLLER_BUTTON_A, kSceCtrlCross},           {SDL_CONTROLLER_BUTTON_B, kSceCtrlCircle},
                       {SDL_CONTROLLER_BUTTON_X, kSceCtrlSquare},          {SDL_CONTROLLER_BUTTON_Y, kSceCtrlTriangle},
                       {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kSceCtrlLTrigger}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kSceCtrlRTrigger},
                       {SDL_CONTROLLER_BUTTON_START, kSceCtrlStart},       {SDL_CONTROLLER_BUTTON_BACK, kSceCtrlSelect},
                       {SDL_CONTROLLER_BUTTON_DPAD_UP, kSceCtrlUp},        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kSceCtrlDown},
                       {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kSceCtrlLeft},    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kSceCtrlRight}};
    for (SDL_GameController* c : pads) {
      if (!SDL_GameControllerGetAttached(c)) continue;
      for (const auto& b : kPadButtons)
        if (SDL_GameControllerGetButton(c, b.b)) held |= b.bit;
      int ax = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
      int ay = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
      if (std::abs(ax) > 4000 || std::abs(ay) > 4000) lx = (ax + 32768) >> 8, ly = (ay + 32768) >> 8;
    }
    PlatformPadSetLive(held, uint8_t(std::clamp(lx, 0, 255)), uint8_t(std::clamp(ly, 0, 255)));

    bool show = false;
    {
      std::lock_guard<std::mutex> g(gPictureLock);
      if (gPictureNew) {
        SDL_UpdateTexture(texture, nullptr, gPicture, kDisplayWidth * 4);
        gPictureNew = false;
        show = true;
      }
    }
    if (show) {
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
    }
    SceUInt timeout = 2000;  // the game runs at 30 frames a second at most; look again in 2 ms
    if (sceKernelWaitThreadEnd(gameThread, &timeout) >= 0) break;
  }
  PlatformDisplaySetPresentHook(nullptr);
  if (audio) {
    SDL_CloseAudioDevice(audio);
    PlatformAudioUseNullSink();
  }
  for (SDL_GameController* c : pads) SDL_GameControllerClose(c);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
}

#else

bool PlatformWindowAvailable() { return false; }

void PlatformScreenRun(SceUID gameThread, const PlatformScreenOptions&, const char* program, bool headless) {
  if (!headless)
    std::fprintf(stderr, "%s: this build has no window (SDL2 was not found); running without one\n", program);
  sceKernelWaitThreadEnd(gameThread, nullptr);
}

#endif
