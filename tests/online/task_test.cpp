// The online task while browsing, driven through the browser's status codes: each way a visit fails
// (the wireless switch, the access point, a fatal browser error, a password page, the read errors, the
// secure-connection questions, a page that keeps loading) shows its message or question, and closing
// or answering it leads to the state the visit goes on in.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/comm/hobiBrowserKeyboard.h"
#include "gxo/GxoMem.h"
#include "online/OnlineTaskFixture.h"
#include "platform/PlatformGu.h"

namespace {

using quj_test::BrowserHostTest;
using quj_test::FakeLoader;
using quj_test::OnlineTaskTest;

constexpr char kPage[] = "http://elsewhere.example/page.html";
constexpr char kCommError[] = "通信エラーが発生しました。";

// A dialog request of the page loader: kind, then (length, text padded to 4) pairs.
void PostDialog(int kind, const std::vector<std::string>& texts) {
  std::vector<uint8_t> p(4, 0);
  p[0] = uint8_t(kind);
  for (const std::string& t : texts) {
    const int32_t n = int32_t(t.size());
    const size_t at = p.size();
    p.resize(at + 4 + ((t.size() + 3) & ~size_t(3)), 0);
    std::memcpy(p.data() + at, &n, 4);
    std::memcpy(p.data() + at + 4, t.data(), t.size());
  }
  BrowserHostTest::PostUi(CORE_UI_DIALOG, 0, 0, 0, p.data(), int(p.size()));
}

// A load that ends with the page loader's result (HTTP and TLS failures as 1400-1416 and 1600-1604).
void LoadEnds(int result) { BrowserHostTest::PostUi(CORE_UI_DONE, 0, -result); }

using OnlineTaskErrors = OnlineTaskTest;

TEST_F(OnlineTaskErrors, EachFailureShowsItsDialogAndGoesOnWhereTheVisitContinues) {
  struct Case {
    const char* name;
    std::function<void()> cause;
    const char* dialog;  // its lines joined by "<n>"
    int32_t state;       // while the dialog is shown
    bool question;       // a yes/no question, answered with `yes`
    bool yes;
    int32_t next;  // the first state after the dialog
    int loader;    // a request the page loader receives meanwhile (0: none looked for)
  } cases[] = {
      {"wireless switch off", [] { PlatformSetWlanSwitch(0); },
       "通信エラーが発生しました。ワイヤレス<n>ＬＡＮスイッチがオフになっています。", VORA_BROWSER_STATE_ERROR_EXIT,
       false, false, VORA_BROWSER_STATE_NETCONF_START, CORE_REQ_STOP_LOADING},
      {"access point lost", [] { PlatformNetSetApctlState(0); }, kCommError, VORA_BROWSER_STATE_ERROR_EXIT, false,
       false, VORA_BROWSER_STATE_NETCONF_START, 0},
      {"fatal browser error",
       [] {
         static const core_AllocError report{-1, p32<const char>("AllocationError(PS)")};
         BrowserHostTest::PostUi(CORE_UI_OUT_OF_MEMORY, 0, 0, 0, &report, sizeof report);
       },
       kCommError, VORA_BROWSER_STATE_ERROR_EXIT, false, false, VORA_BROWSER_STATE_NETCONF_START, 0},
      {"password page",
       [] {
         PostDialog(3, {"island.example", "island", "", ""});
       },
       "BASIC認証には対応していません。", VORA_BROWSER_STATE_ERROR_EXIT, false, false, VORA_BROWSER_STATE_NETCONF_START,
       0},
      {"HTTP 400", [] { LoadEnds(1400); }, "サーバー障害が発生しました(400)", VORA_BROWSER_STATE_400_FAILED, false,
       false, VORA_BROWSER_STATE_BROWSE, 0},
      {"HTTP 404", [] { LoadEnds(1404); }, "サーバー障害が発生しました(404)", VORA_BROWSER_STATE_400_FAILED, false,
       false, VORA_BROWSER_STATE_BROWSE, 0},
      {"HTTP 416", [] { LoadEnds(1416); }, "サーバー障害が発生しました(416)", VORA_BROWSER_STATE_400_FAILED, false,
       false, VORA_BROWSER_STATE_BROWSE, 0},
      {"HTTP 401 answered", [] { LoadEnds(1401); }, kCommError, VORA_BROWSER_STATE_ERROR_EXIT, false, false,
       VORA_BROWSER_STATE_NETCONF_START, 0},
      {"another read error", [] { LoadEnds(2); }, kCommError, VORA_BROWSER_STATE_ERROR_EXIT, false, false,
       VORA_BROWSER_STATE_NETCONF_START, 0},
      {"certificate mismatch, yes", [] { LoadEnds(1600); }, "セキュリティ証明書が一致しません。<n>接続しますか？",
       VORA_BROWSER_STATE_SSL_ERROR_WAIT, true, true, VORA_BROWSER_STATE_USERINFO, 0},
      {"certificate mismatch, no", [] { LoadEnds(1604); }, "セキュリティ証明書が一致しません。<n>接続しますか？",
       VORA_BROWSER_STATE_SSL_ERROR_WAIT, true, false, VORA_BROWSER_STATE_NETCONF_START, 0},
      {"entering a secure site, yes", [] { PostDialog(6, {}); }, "ＳＳＬ対応サイトに入りますか？",
       VORA_BROWSER_STATE_SSL_IN_WAIT, true, true, VORA_BROWSER_STATE_USERINFO, CORE_REQ_DIALOG_ANSWER},
      {"entering a secure site, no", [] { PostDialog(6, {}); }, "ＳＳＬ対応サイトに入りますか？",
       VORA_BROWSER_STATE_SSL_IN_WAIT, true, false, VORA_BROWSER_STATE_NETCONF_START, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Browse(kPage);
    c.cause();
    ASSERT_TRUE(FramesUntil([&] { return voraBrowserState != VORA_BROWSER_STATE_BROWSE; }));
    EXPECT_EQ(voraBrowserState, c.state);
    ASSERT_TRUE(FramesUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_OPEN; }));
    EXPECT_EQ(DialogText(), c.dialog);
    Frames(30);  // the visit waits for the answer
    EXPECT_EQ(voraBrowserState, c.state);
    EXPECT_EQ(AnswerDialog(c.state, c.question, c.yes), c.next);
    if (c.next == VORA_BROWSER_STATE_USERINFO) {
      EXPECT_EQ(std::string(voraGetBrowserTexts()->open), kPage);  // the page is opened again
    }
    if (c.loader) {
      const std::vector<int> codes = LoaderCodes();
      EXPECT_NE(std::find(codes.begin(), codes.end(), c.loader), codes.end());
    }
    PlatformSetWlanSwitch(1);
  }
}

// The busy watchdog: a page that reports loading for more than 1800 frames in a row ends the visit
// with the communication error; one frame without loading starts the count again. The frames run whole
// but draw nothing (nobody looks at them), so their count costs little time.
TEST_F(OnlineTaskErrors, APageLoadingForMoreThan1800FramesEndsTheVisit) {
  struct NoDrawing {
    NoDrawing() {
      PlatformGuSetDrawHook([](void*, const GeDraw&, const GeState&) {}, nullptr);
    }
    ~NoDrawing() { PlatformGuSetDrawHook(nullptr, nullptr); }
  } noDrawing;
  Browse(kPage);
  auto open = [] { ASSERT_EQ(pspBrowserSetState(PSPBROWSER_CMD_OPEN, const_cast<char*>(kPage)), 0); };
  // The frames until the visit ends: the first frame still sees the page idle, 1801 more count.
  auto framesToError = [] {
    int frames = 0;
    while (voraBrowserState == VORA_BROWSER_STATE_BROWSE && frames < 3000) {
      kmFrameLoopOnce();
      frames++;
    }
    return frames;
  };
  open();
  Frames(500);  // a count that would end the visit 500 frames early if it went on
  ASSERT_EQ(voraBrowserState, VORA_BROWSER_STATE_BROWSE);
  LoadEnds(0);
  ASSERT_TRUE(FramesUntil([] { return (pspBrowserUpdate(nullptr) & PSPBROWSER_STATUS_BUSY) == 0; }));
  kmFrameLoopOnce();  // the task sees the page idle
  open();
  EXPECT_EQ(framesToError(), 1 + 1801);
  EXPECT_EQ(voraBrowserState, VORA_BROWSER_STATE_ERROR_EXIT);
  ASSERT_TRUE(FramesUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_OPEN; }));
  EXPECT_EQ(DialogText(), kCommError);
}

// A visit ended by an error tears the browser down and offers the connection again; the browser started
// then draws into the same two textures. They stay the task's: their memory section still holds them
// after the teardown's frame has ended, and what the section hands out next lies beside them.
TEST_F(OnlineTaskErrors, TheFrameBuffersOutliveAnErrorsTeardownForTheNextBrowser) {
  constexpr int32_t kTexSection = 6;
  constexpr size_t kBufferBytes = 512 * 512 * 2;
  Browse(kPage);
  const int32_t freeBefore = GxoGetSectionFreeSize(kTexSection);
  static const core_AllocError report{-1, p32<const char>("AllocationError(PS)")};
  BrowserHostTest::PostUi(CORE_UI_OUT_OF_MEMORY, 0, 0, 0, &report, sizeof report);
  ASSERT_TRUE(FramesUntil([] { return voraBrowserState == VORA_BROWSER_STATE_ERROR_EXIT; }));
  ASSERT_EQ(AnswerDialog(VORA_BROWSER_STATE_ERROR_EXIT, false, false), VORA_BROWSER_STATE_NETCONF_START);
  started_ = false;  // the task stopped the browser
  Frames(2);         // the teardown's frame has ended
  EXPECT_EQ(GxoGetSectionFreeSize(kTexSection), freeBefore);
  auto* other = static_cast<uint8_t*>(GxoMallocSection(kBufferBytes, kTexSection));
  for (int32_t g = 0; g < 2; ++g) {
    const auto* buffer = reinterpret_cast<const uint8_t*>(voraGetFrameBuffer(g));
    ASSERT_NE(buffer, nullptr);
    const bool apart = !other || other + kBufferBytes <= buffer || buffer + kBufferBytes <= other;
    EXPECT_TRUE(apart) << "frame buffer " << g;
  }
  GxoFree(other);
}

// A page's alert and confirm and the notice of leaving a secure site are answered at once (confirm and
// the notice with 0, accepted) without a dialog of the game's; browsing goes on.
TEST_F(OnlineTaskErrors, AlertsConfirmsAndLeavingASecureSiteAreAnsweredWithoutADialog) {
  Browse(kPage);
  for (int kind : {0, 1, 7}) {
    SCOPED_TRACE(kind);
    PostDialog(kind, kind == 7 ? std::vector<std::string>{} : std::vector<std::string>{"note"});
    std::vector<quj_test::LoaderRequest> answers;
    ASSERT_TRUE(FramesUntil([&] {
      for (quj_test::LoaderRequest& r : quj_test::FakeLoader::get().take())
        if (r.msg.code == CORE_REQ_DIALOG_ANSWER) answers.push_back(r);
      return !answers.empty();
    }));
    EXPECT_EQ(answers[0].msg.arg3, 0);  // accepted
    EXPECT_EQ(voraBrowserState, VORA_BROWSER_STATE_BROWSE);
    EXPECT_EQ(hobiGetDialogStat(), HOBI_DIALOG_NONE);
  }
}

// ---- Text fields

// "山田太郎" in UTF-8, as the browser keeps a field's text.
const std::string kYamada = reinterpret_cast<const char*>(u8"山田太郎");

// The layout's request for a field's new text: the field's number for the keypad and its text (UTF-8).
void RequestText(int field, const std::string& text) {
  static std::vector<char> block;
  block.assign(sizeof(core_InputRequest) + text.size() + 1, 0);
  std::memcpy(block.data() + sizeof(core_InputRequest), text.data(), text.size());
  const core_InputRequest request{0, field, 0, 0, block.data() + sizeof(core_InputRequest)};
  std::memcpy(block.data(), &request, sizeof request);
  BrowserHostTest::PostUi(CORE_UI_INPUT_REQUEST, 0, 0, 0, block.data(), int(block.size()));
}

// The field's text once the task's answer has reached the page: an answer without text leaves the
// field as it was. "" with a failure when no answer came.
std::string FieldAfterAnswer(const std::string& before) {
  std::string answer;
  bool answered = false;
  if (!OnlineTaskTest::FramesUntil([&] {
        for (quj_test::LoaderRequest& r : quj_test::FakeLoader::get().take()) {
          if (r.msg.code != CORE_REQ_INPUT_ANSWER || r.payload.size() < 4) continue;
          int32_t n = 0;
          std::memcpy(&n, r.payload.data(), 4);
          answer = n > 0 ? std::string(reinterpret_cast<const char*>(r.payload.data()) + 4) : before;
          answered = true;
        }
        return answered;
      })) {
    ADD_FAILURE() << "the field's text was never answered";
  }
  return answer;
}

using OnlineTaskTextInput = OnlineTaskTest;

// On another site the system keyboard edits the field. Its text never changes charset on the way: a
// field holding Japanese keeps it when the keyboard is closed unedited or cancelled, and what the player
// types reaches the field as the same characters.
TEST_F(OnlineTaskTextInput, TheKeyboardKeepsAndTypesJapaneseInAFieldOfAnotherSite) {
  Browse(kPage);
  struct Case {
    const char* name;
    DialogAnswer answer;
    const char* typed;  // UTF-8, for a typed answer
    std::string field;  // after the answer
  } cases[] = {
      {"closed unedited", DialogAnswer::kOk, "", kYamada},
      {"cancelled", DialogAnswer::kCancel, "", kYamada},
      {"typed", DialogAnswer::kText, reinterpret_cast<const char*>(u8"山田太郎と花子"),
       reinterpret_cast<const char*>(u8"山田太郎と花子")},
      {"cleared", DialogAnswer::kText, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RequestText(1, kYamada);
    ASSERT_TRUE(FramesUntil([] { return PlatformDialogGetView().kind == PlatformDialogView::kKeyboard; }));
    EXPECT_EQ(voraKeypadMode, 1);
    // Whatever the keyboard starts with is the field's own text or nothing, never another reading of it.
    const std::u16string shown = PlatformDialogGetView().typed;
    EXPECT_TRUE(shown.empty() || shown == u"山田太郎") << std::string(shown.begin(), shown.end());
    Frames(10);  // the keyboard waits for the player
    EXPECT_TRUE(FakeLoader::get().take().empty());
    PlatformDialogAnswer(c.answer, c.typed);
    EXPECT_EQ(FieldAfterAnswer(kYamada), c.field);
    ASSERT_TRUE(FramesUntil([] { return voraKeypadMode == 0; }));
  }
}

// On a page of the service the browser keypad fills the field with a number: cancel leaves the field's
// text as it was (Japanese included), enter gives the keypad's value.
TEST_F(OnlineTaskTextInput, TheKeypadFillsAServiceFieldAndCancelKeepsItsText) {
  quj_test::ServiceStandin service("online-keypad", "");
  BrowseService(service, std::string("bgcolor.php?uid=") + quj_test::kOnlineUid);
  auto press = [](const char* button) {
    Tap(button);
    Frames(2);
  };
  struct Case {
    const char* name;
    std::string text;                  // the field's text before
    std::vector<const char*> buttons;  // on the keypad, from its top left key
    std::string field;                 // after
  } cases[] = {
      {"cancel", kYamada, {"down", "down", "right", "circle"}, kYamada},
      {"a digit and enter", "12", {"right", "right", "circle", "down", "down", "right", "down", "circle"}, "122"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RequestText(2, c.text);
    ASSERT_TRUE(FramesUntil([] { return hobiBrowserKeypadState() == HOBI_BROWSER_KEYPAD_OPEN; }));
    EXPECT_EQ(PlatformDialogGetView().kind, PlatformDialogView::kNone);  // no system keyboard
    for (const char* b : c.buttons) press(b);
    EXPECT_EQ(FieldAfterAnswer(c.text), c.field);
    ASSERT_TRUE(FramesUntil([] { return hobiBrowserKeypadState() == HOBI_BROWSER_KEYPAD_CLOSED; }));
    EXPECT_EQ(voraKeypadMode, 0);
  }
  // A visit that ends while the keypad is open leaves the field's text as it was too.
  RequestText(2, kYamada);
  ASSERT_TRUE(FramesUntil([] { return hobiBrowserKeypadState() == HOBI_BROWSER_KEYPAD_OPEN; }));
  PlatformNetSetApctlState(0);
  EXPECT_EQ(FieldAfterAnswer(kYamada), kYamada);
  EXPECT_EQ(voraBrowserState, VORA_BROWSER_STATE_ERROR_EXIT);
  EXPECT_EQ(voraKeypadMode, 0);
}

}  // namespace
