// The system dialogs in a window: their panels drawn over the picture (compared with stored pictures),
// and the window's keys answering them, fed as the window's events would be, without a window.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/GoldenPicture.h"
#include "platform/PlatformDialog.h"
#include "platform/PlatformDisplay.h"
#include "platform/PlatformWindow.h"

#if QUJ_HAVE_SDL2
#include <SDL.h>
#endif

namespace {

std::string Golden(const char* name) { return std::string(QUJ_SOURCE_DIR) + "/tests/platform/golden/" + name; }

std::vector<uint16_t> Ucs2(const std::u16string& s) {
  std::vector<uint16_t> v(s.begin(), s.end());
  v.push_back(0);
  return v;
}

std::u16string Text(const uint16_t* s) {
  std::u16string out;
  while (*s) out.push_back(char16_t(*s++));
  return out;
}

// A picture with something on it for the panel to dim: bands of colour.
std::vector<uint32_t> Backdrop() {
  std::vector<uint32_t> p(size_t(kDisplayWidth) * kDisplayHeight);
  for (int y = 0; y < kDisplayHeight; ++y)
    for (int x = 0; x < kDisplayWidth; ++x)
      p[size_t(y) * kDisplayWidth + x] =
          0xFF000000u | uint32_t(x / 2) | uint32_t(y) << 8 | uint32_t((x + y) & 0xC0) << 16;
  return p;
}

// A keyboard record with its field, shown (status visible) until the test answers it.
struct Keyboard {
  SceUtilityOskData field{};
  SceUtilityOskParams params{};
  std::vector<uint16_t> desc, initial;
  uint16_t out[64];
  explicit Keyboard(const std::u16string& description, const std::u16string& intext = u"", int limit = 40) {
    desc = Ucs2(description);
    initial = Ucs2(intext);
    params.base.size = sizeof params;
    params.datacount = 1;
    params.data = &field;
    field.desc = desc.data();
    field.intext = intext.empty() ? nullptr : initial.data();
    field.outtext = out;
    field.outtextLength = 64;
    field.outtextLimit = limit;
    EXPECT_EQ(sceUtilityOskInitStart(&params), 0);
    EXPECT_EQ(sceUtilityOskGetStatus(), kSceUtilityStatusInit);
  }
  // Updates until the keyboard has gone; its field result (-1 while it was never answered).
  int Finish() {
    for (int i = 0; i < 6; ++i) {
      const int status = sceUtilityOskGetStatus();
      if (status == kSceUtilityStatusVisible) sceUtilityOskUpdate(2);
      if (status == kSceUtilityStatusQuit) sceUtilityOskShutdownStart();
      if (status == kSceUtilityStatusNone) return field.result;
    }
    return -1;
  }
};

struct Message {
  SceUtilityMsgDialogParams params{};
  Message(int mode, const char* utf8, int32_t error = 0) {
    params.base.size = sizeof params;
    params.mode = mode;
    params.errorValue = error;
    std::snprintf(params.message, sizeof params.message, "%s", utf8);
    EXPECT_EQ(sceUtilityMsgDialogInitStart(&params), 0);
    EXPECT_EQ(sceUtilityMsgDialogGetStatus(), kSceUtilityStatusInit);
  }
  int Update() {
    sceUtilityMsgDialogUpdate(2);
    return sceUtilityMsgDialogGetStatus();
  }
  void Close() {
    sceUtilityMsgDialogShutdownStart();
    sceUtilityMsgDialogGetStatus();
    sceUtilityMsgDialogGetStatus();
  }
};

class DialogPanelTest : public ::testing::Test {
 protected:
  void SetUp() override { PlatformDialogReset(); }
  void TearDown() override { PlatformDialogReset(); }
};

TEST_F(DialogPanelTest, PanelsOverThePicture) {
  {
    // a message of several lines, one broken by "\n", one too long for the panel's width
    Message m(1,
              "セーブデータが壊れています。\nもう一度ためしてください。 The quick brown fox jumps over the lazy dog "
              "again and again.");
    std::vector<uint32_t> picture = Backdrop();
    PlatformDialogDrawOverlay(picture.data());
    quj_test::ExpectGoldenPicture(picture.data(), kDisplayWidth, Golden("dialog-message.png"), "dialog-message");
    EXPECT_EQ(PlatformDialogGetView().title, u"メッセージ");
  }
  PlatformDialogReset();
  {
    // the keyboard: its description, the typed text, the input method's unfinished text underlined,
    // the cursor and the count
    Keyboard k(u"なまえを入れてください");
    ASSERT_TRUE(PlatformDialogTypeText("やまだ Taro"));
    ASSERT_TRUE(PlatformDialogCompose("はなこ"));
    std::vector<uint32_t> picture = Backdrop();
    PlatformDialogDrawOverlay(picture.data());
    quj_test::ExpectGoldenPicture(picture.data(), kDisplayWidth, Golden("dialog-keyboard.png"), "dialog-keyboard");
    const PlatformDialogView v = PlatformDialogGetView();
    const PlatformDialogRect f = PlatformDialogFieldRect(v);
    EXPECT_GT(f.w, 0);
    EXPECT_GE(f.y, 0);
    EXPECT_LE(f.y + f.h, kDisplayHeight);
  }
}

TEST_F(DialogPanelTest, EveryDialogFitsThePicture) {
  // A 512-byte message, a long description and a full field stay inside the picture: the panel cuts
  // the text and the field shows its last lines. Nothing is drawn outside the box but the dimming.
  std::string longText;
  while (longText.size() < 500) longText += "あいうえおかきくけこ";
  longText.resize(510);  // may cut a character: shown as a replacement box
  std::u16string longDesc(300, u'漢');
  std::u16string full(40, u'字');
  for (int which = 0; which < 4; ++which) {
    SCOPED_TRACE(which);
    PlatformDialogReset();
    SceUtilityNetconfData net{};
    std::unique_ptr<Message> m;
    std::unique_ptr<Keyboard> k;
    if (which == 0) m = std::make_unique<Message>(1, longText.c_str());
    if (which == 1) m = std::make_unique<Message>(0, "", int32_t(0x80110307));
    if (which == 2) {
      net.base.size = sizeof net;
      ASSERT_EQ(sceUtilityNetconfInitStart(&net), 0);
      sceUtilityNetconfGetStatus();
    }
    if (which == 3) {
      k = std::make_unique<Keyboard>(longDesc);
      PlatformDialogTypeText(std::string(40 * 3, 'x'));
    }
    const PlatformDialogView v = PlatformDialogGetView();
    ASSERT_NE(v.kind, PlatformDialogView::kNone);
    if (which == 1) {
      EXPECT_NE(v.text.find(u"80110307"), std::u16string::npos);
    }
    std::vector<uint32_t> picture(size_t(kDisplayWidth) * kDisplayHeight, 0xFFFFFFFFu);
    PlatformDialogDrawPanel(v, picture.data());
    // the top and bottom rows and the side margins are only dimmed
    for (int x = 0; x < kDisplayWidth; ++x) {
      EXPECT_EQ(picture[x], 0xFF7F7F7Fu) << x;
      EXPECT_EQ(picture[size_t(kDisplayHeight - 1) * kDisplayWidth + x], 0xFF7F7F7Fu) << x;
    }
    for (int y = 0; y < kDisplayHeight; ++y) EXPECT_EQ(picture[size_t(y) * kDisplayWidth + 5], 0xFF7F7F7Fu) << y;
    PlatformDialogReset();
  }
}

TEST_F(DialogPanelTest, KeysAnswerTheKeyboard) {
  struct Step {
    enum { kType, kCompose, kKey } what;
    const char* text;
    int key;
  };
  struct Case {
    const char* name;
    std::u16string initial;
    int limit;
    std::vector<Step> steps;
    int result;
    std::u16string out;
  } cases[] = {
      {"typed and confirmed",
       u"",
       40,
       {{Step::kType, "やま", 0},
        {Step::kType, "da", 0},
        {Step::kKey, "", kDialogKeyBackspace},
        {Step::kKey, "", kDialogKeyReturn}},
       kSceOskResultChanged,
       u"やまd"},
      {"confirmed untouched", u"はな", 40, {{Step::kKey, "", kDialogKeyReturn}}, kSceOskResultUnedited, u"はな"},
      {"edited back to the initial text",
       u"はな",
       40,
       {{Step::kKey, "", kDialogKeyBackspace}, {Step::kType, "な", 0}, {Step::kKey, "", kDialogKeyReturn}},
       kSceOskResultUnedited,
       u"はな"},
      {"cancelled keeps the initial text",
       u"はな",
       40,
       {{Step::kType, "xyz", 0}, {Step::kKey, "", kDialogKeyEscape}},
       kSceOskResultCancelled,
       u"はな"},
      {"the limit holds",
       u"",
       3,
       {{Step::kType, "abcdef", 0}, {Step::kKey, "", kDialogKeyReturn}},
       kSceOskResultChanged,
       u"abc"},
      {"control characters are left out",
       u"",
       40,
       {{Step::kType,
         "a\tb\r\n\x7f"
         "c",
         0},
        {Step::kKey, "", kDialogKeyReturn}},
       kSceOskResultChanged,
       u"abc"},
      {"backspace on an empty field",
       u"",
       40,
       {{Step::kKey, "", kDialogKeyBackspace}, {Step::kKey, "", kDialogKeyReturn}},
       kSceOskResultUnedited,
       u""},
      // while the input method composes, it has Return and Backspace; its finished text is typed
      {"input method",
       u"",
       40,
       {{Step::kCompose, "かん", 0},
        {Step::kKey, "", kDialogKeyReturn},
        {Step::kKey, "", kDialogKeyBackspace},
        {Step::kType, "漢", 0},
        {Step::kKey, "", kDialogKeyReturn}},
       kSceOskResultChanged,
       u"漢"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlatformDialogReset();
    Keyboard k(u"", c.initial, c.limit);
    ASSERT_EQ(sceUtilityOskGetStatus(), kSceUtilityStatusVisible);
    for (const Step& s : c.steps) {
      const bool taken = s.what == Step::kType      ? PlatformDialogTypeText(s.text)
                         : s.what == Step::kCompose ? PlatformDialogCompose(s.text)
                                                    : PlatformDialogKey(s.key);
      EXPECT_TRUE(taken);
    }
    EXPECT_EQ(k.Finish(), c.result);
    EXPECT_EQ(Text(k.out), c.out);
  }
}

TEST_F(DialogPanelTest, KeysAnswerOnlyTheShownDialog) {
  // nothing shown: the keys are the window's
  EXPECT_FALSE(PlatformDialogKey(kDialogKeyReturn));
  EXPECT_FALSE(PlatformDialogTypeText("a"));
  EXPECT_EQ(PlatformDialogGetView().kind, PlatformDialogView::kNone);

  // a message takes Return and Escape but no text and no Backspace
  for (int key : {kDialogKeyReturn, kDialogKeyEscape}) {
    Message m(1, "こんにちは");
    ASSERT_EQ(m.Update(), kSceUtilityStatusVisible);
    EXPECT_EQ(PlatformDialogGetView().text, u"こんにちは");
    EXPECT_FALSE(PlatformDialogTypeText("a"));
    EXPECT_FALSE(PlatformDialogKey(kDialogKeyBackspace));
    EXPECT_TRUE(PlatformDialogKey(key));
    EXPECT_TRUE(PlatformDialogKey(kDialogKeyReturn));  // a second press is swallowed, not kept
    EXPECT_EQ(m.Update(), kSceUtilityStatusQuit);
    EXPECT_EQ(m.params.base.result, key == kDialogKeyReturn ? 0 : 1);
    m.Close();
  }
  // the next dialog waits for its own answer
  Message next(1, "つぎ");
  ASSERT_EQ(next.Update(), kSceUtilityStatusVisible);
  EXPECT_EQ(next.Update(), kSceUtilityStatusVisible);
  next.Close();
}

#if QUJ_HAVE_SDL2
TEST_F(DialogPanelTest, WindowEventsReachTheDialog) {
  auto text = [](Uint32 type, const char* utf8) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_TEXTINPUT)
      std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    else
      std::snprintf(e.edit.text, sizeof e.edit.text, "%s", utf8);
    return e;
  };
  auto key = [](SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    return e;
  };
  auto button = [](Uint8 b) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = b;
    return e;
  };
  EXPECT_FALSE(PlatformWindowDialogEvent(key(SDLK_RETURN)));  // no dialog

  {
    Keyboard k(u"");
    sceUtilityOskGetStatus();
    EXPECT_TRUE(PlatformWindowDialogEvent(text(SDL_TEXTEDITING, "にほ")));
    EXPECT_EQ(PlatformDialogGetView().composing, u"にほ");
    EXPECT_TRUE(PlatformWindowDialogEvent(text(SDL_TEXTINPUT, "日本")));
    EXPECT_EQ(PlatformDialogGetView().composing, u"");
    EXPECT_TRUE(PlatformWindowDialogEvent(text(SDL_TEXTINPUT, "go")));
    EXPECT_TRUE(PlatformWindowDialogEvent(key(SDLK_BACKSPACE)));
    EXPECT_FALSE(PlatformWindowDialogEvent(key(SDLK_z)));  // other keys stay the window's
    EXPECT_EQ(PlatformDialogGetView().typed, u"日本g");
    EXPECT_TRUE(PlatformWindowDialogEvent(key(SDLK_KP_ENTER)));
    EXPECT_EQ(k.Finish(), kSceOskResultChanged);
    EXPECT_EQ(Text(k.out), u"日本g");
  }
  struct {
    SDL_Event event;
    int32_t result;
  } answers[] = {{key(SDLK_RETURN), 0},
                 {key(SDLK_ESCAPE), 1},
                 {button(SDL_CONTROLLER_BUTTON_B), 0},
                 {button(SDL_CONTROLLER_BUTTON_A), 1}};
  for (const auto& a : answers) {
    Message m(1, "はい");
    ASSERT_EQ(m.Update(), kSceUtilityStatusVisible);
    EXPECT_FALSE(PlatformWindowDialogEvent(button(SDL_CONTROLLER_BUTTON_X)));
    EXPECT_TRUE(PlatformWindowDialogEvent(a.event));
    EXPECT_EQ(m.Update(), kSceUtilityStatusQuit);
    EXPECT_EQ(m.params.base.result, a.result);
    m.Close();
  }
}
#endif

}  // namespace
