#include <gtest/gtest.h>

#include "platform/PlatformMain.h"
#include "platform/PlatformPad.h"
#include "platform/PlatformWindow.h"

namespace {

// The window's keys and controllers reach the game as the pad: held buttons make and break at the
// latches, a press let go between two latches is a tap, the stick reads in analogue mode.
TEST(PlatformWindow, LiveButtonsAreThePad) {
  PlatformPadReset();
  SceCtrlLatch l;
  PlatformPadSetLive(kSceCtrlCross, 128, 128);
  sceCtrlReadLatch(&l);
  EXPECT_EQ(l.make, kSceCtrlCross);
  EXPECT_EQ(l.press, kSceCtrlCross);
  sceCtrlReadLatch(&l);
  EXPECT_EQ(l.make, 0u);
  EXPECT_EQ(l.press, kSceCtrlCross);
  PlatformPadSetLive(kSceCtrlCross | kSceCtrlUp, 128, 128);
  PlatformPadSetLive(kSceCtrlCross, 128, 128);  // up pressed and let go within the frame
  PlatformPadSetLive(0, 128, 128);
  sceCtrlReadLatch(&l);
  EXPECT_EQ(l.make, kSceCtrlUp);
  EXPECT_EQ(l.brk, kSceCtrlUp | kSceCtrlCross);
  EXPECT_EQ(l.press, 0u);
  sceCtrlSetSamplingMode(1);
  PlatformPadSetLive(kSceCtrlStart, 30, 250);
  SceCtrlData d;
  ASSERT_EQ(sceCtrlPeekBufferPositive(&d, 1), 1);
  EXPECT_EQ(d.buttons, kSceCtrlStart);
  EXPECT_EQ(d.lx, 30);
  EXPECT_EQ(d.ly, 250);
  PlatformPadReset();
  ASSERT_EQ(sceCtrlPeekBufferPositive(&d, 1), 1);
  EXPECT_EQ(d.buttons, 0u);
}

TEST(PlatformWindow, KeymapLinesReplaceTheDefaultKeys) {
  PlatformKeymap m = PlatformDefaultKeymap();
  std::string error;
  ASSERT_TRUE(PlatformKeymapParse("# mine\ncircle Return K\n\nstart Escape  # pause\n", &m, &error)) << error;
  for (const auto& e : m.entries) {
    if (e.button == kSceCtrlCircle) {
      EXPECT_EQ(e.keys, (std::vector<std::string>{"Return", "K"}));
    }
    if (e.button == kSceCtrlStart) {
      EXPECT_EQ(e.keys, (std::vector<std::string>{"Escape"}));
    }
    if (e.button == kSceCtrlCross) {
      EXPECT_EQ(e.keys, (std::vector<std::string>{"X"}));
    }
  }
  for (const char* bad : {"home X\n", "circle\n", "cross X\nsquare\n"}) {
    PlatformKeymap k = PlatformDefaultKeymap();
    EXPECT_FALSE(PlatformKeymapParse(bad, &k, &error)) << bad;
    EXPECT_NE(error.find("line"), std::string::npos) << bad;
  }
}

#if QUJ_HAVE_SDL2
// Key names that hold a blank (SDL's "Left Shift", "Keypad 5"): the whole rest of a line when it names
// one key, or quoted; a "#" inside quotes is part of the name. A name SDL does not know is refused,
// and so is a quote left open. (A build without a window checks no key name.)
TEST(PlatformWindow, KeyNamesWithABlank) {
  struct Case {
    const char* line;
    std::vector<std::string> keys;  // of circle; none: the line is refused with `error`
    const char* error;
  };
  const Case cases[] = {
      {"circle Left Shift", {"Left Shift"}, ""},
      {"circle   keypad   5  # spaced out", {"keypad 5"}, ""},
      {"circle Keypad Enter", {"Keypad Enter"}, ""},
      {"circle \"Left Shift\" Z \"Right Alt\"", {"Left Shift", "Z", "Right Alt"}, ""},
      {"\xEF\xBB\xBF"
       "circle \"Keypad #\"  # the keypad's hash sign",
       {"Keypad #"},
       ""},
      {"circle Return K", {"Return", "K"}, ""},
      {"circle Left Shift Z", {}, "key map line 1: unknown key 'Shift' (nor is 'Left Shift Z' a key name)"},
      {"circle Page Up", {}, "key map line 1: unknown key 'Page' (nor is 'Page Up' a key name)"},
      {"circle \"Page Up\"", {}, "key map line 1: unknown key 'Page Up'"},
      {"circle \"Left Shift", {}, "key map line 1: a quote that is not closed"},
      {"circle \"\"", {}, "key map line 1: unknown key ''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PlatformKeymap m = PlatformDefaultKeymap();
    std::string error;
    const bool ok = PlatformKeymapParse(std::string(c.line) + "\n", &m, &error);
    EXPECT_EQ(ok, !c.keys.empty());
    if (!ok) {
      EXPECT_EQ(error, c.error);
      continue;
    }
    for (const auto& e : m.entries) {
      if (e.button == kSceCtrlCircle) {
        EXPECT_EQ(e.keys, c.keys);
      }
    }
  }
}
#endif

// The host programs take the screen options with the others; bad values get a clear message.
TEST(PlatformWindow, ScreenOptions) {
  const char* good[] = {"quj",
                        "--headless",
                        "--screenshot",
                        "30,60",
                        "--screenshot=every:100",
                        "--screenshot-dir",
                        "/tmp/shots",
                        "--scale=3",
                        "--keymap",
                        "keys.txt",
                        "--wav",
                        "out.wav",
                        "--mute",
                        "room"};
  PlatformOptions o;
  std::string error;
  ASSERT_TRUE(PlatformParseOptions(int(std::size(good)), good, "quj", &o, &error)) << error;
  EXPECT_TRUE(o.screen.screenshotsChosen);
  EXPECT_EQ(o.screen.screenshots.frames, (std::vector<long>{30, 60}));
  EXPECT_EQ(o.screen.screenshots.every, 100);
  EXPECT_EQ(o.screen.screenshots.dir, "/tmp/shots");
  EXPECT_EQ(o.screen.scale, 3);
  EXPECT_EQ(o.screen.keymap, "keys.txt");
  EXPECT_EQ(o.screen.wav, "out.wav");
  EXPECT_TRUE(o.screen.mute);
  ASSERT_EQ(o.gameArgs.size(), 2u);
  EXPECT_EQ(o.gameArgs[1], "room");
  struct {
    std::vector<const char*> args;
    const char* says;
  } bad[] = {{{"quj", "--scale", "5"}, "--scale"},           {{"quj", "--scale=0"}, "--scale"},
             {{"quj", "--screenshot", "x"}, "--screenshot"}, {{"quj", "--screenshot"}, "needs a value"},
             {{"quj", "--mute=1"}, "takes no value"},        {{"quj", "--wav="}, "non-empty"}};
  for (auto& b : bad) {
    PlatformOptions p;
    EXPECT_FALSE(PlatformParseOptions(int(b.args.size()), b.args.data(), "quj", &p, &error)) << b.args[1];
    EXPECT_NE(error.find(b.says), std::string::npos) << error;
  }
}

}  // namespace
