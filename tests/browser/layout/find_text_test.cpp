// Text search messages on pages built with the fixed-metric font: the loader's search answers with the
// search result and marks the match in its text box, a repeated search finds the next occurrence and
// starts again after the last, letter case counts only when asked, the script task's search answers
// "nothing found", and a page rebuilt after a match is searched afresh.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "browser/host/os/EMem.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoLayout.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/page/PsMachine.h"
#include "tests/browser/layout/BoxPageFixture.h"

namespace {

using lo_test::BoxPageTest;

class FindTextTest : public BoxPageTest {
 protected:
  void TearDown() override {
    lo_dropRequests(&lo_state.requests, 0);
    BoxPageTest::TearDown();
  }

  lo_Box* LaidOut(const std::string& html) {
    lo_Box* root = Build(html);
    if (root) lo_layoutDocument(root);
    return root;
  }

  // Sends 0x308 for the text (search flag set), or the script message 0x807 when asked, and gives back
  // body[4] of its one answer, or -1.
  int Search(const std::string& text, int backward, int caseSensitive, int toScript = 0, bool fromScript = false) {
    const int size = int(16 + text.size() + 1);
    auto* block = static_cast<uint8_t*>(E_calloc(nullptr, size_t(size)));
    const uint16_t options[4] = {0, uint16_t(backward), uint16_t(caseSensitive), 0};
    memcpy(block, options, sizeof options);
    memcpy(block + 16, text.data(), text.size());
    const int32_t words[2] = {1, int32_t(p32<uint8_t>(block + 16).raw())};
    memcpy(block + 8, words, sizeof words);
    const int session = lo_test::BoxPage::kSession;
    if (fromScript) {
      ps_Body body{LO_SOURCE_SCRIPT, session, 0, LO_JS_FIND_OR_ASK, 0, 0, size, p32<void>(block)};
      lo_scriptMessage(&body);
    } else {
      ps_Body body{MQ_PS, session, 0, LO_PS_FIND, toScript, 0, size, p32<void>(block)};
      lo_pageMessage(&body);
    }
    int answer = -1, count = 0;
    for (lo_Request* r = lo_state.requests.head; r; r = r->next) {
      if (r->body.code == PS_EV_LAYOUT_3A) continue;  // every layout reports the view state
      ++count;
      EXPECT_EQ(r->body.code, toScript || fromScript ? int(LO_JS_FIND_ANSWER) : int(PS_EV_FIND_RESULT));
      answer = r->body.arg3;
    }
    lo_dropRequests(&lo_state.requests, 0);
    return count == 1 ? answer : -1;
  }

  static lo_TextData* FirstText(lo_Box* box) {
    if (box->kind == LO_BOX_TEXT) return lo_textData(box);
    for (lo_Box* c = box->child; c; c = c->next)
      if (lo_TextData* t = FirstText(c)) return t;
    return nullptr;
  }
};

TEST_F(FindTextTest, RepeatedSearchesWalkTheOccurrencesAndStartAgainAfterTheLast) {
  lo_Box* root = LaidOut("<body>alpha beta alpha</body>");
  ASSERT_NE(root, nullptr);
  lo_TextData* text = FirstText(root);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Search("alpha", 0, 0), 1);
  EXPECT_EQ(text->selStart, 0);
  EXPECT_EQ(text->selEnd, 5);
  EXPECT_EQ(Search("alpha", 0, 0), 1);
  EXPECT_EQ(text->selStart, 11);
  EXPECT_EQ(text->selEnd, 16);
  EXPECT_EQ(Search("alpha", 0, 0), 0);
  EXPECT_EQ(Search("alpha", 0, 0), 1);
  EXPECT_EQ(text->selStart, 0);
  // Backward from the end finds the last occurrence first.
  EXPECT_EQ(Search("beta", 1, 0), 1);
  EXPECT_EQ(text->selStart, 6);
}

TEST_F(FindTextTest, LetterCaseCountsOnlyWhenAsked) {
  ASSERT_NE(LaidOut("<body>Island life</body>"), nullptr);
  struct Case {
    const char* text;
    int caseSensitive, result;
  };
  const Case cases[] = {{"ISLAND", 0, 1}, {"ISLAND", 1, 0}, {"Island", 1, 1}, {"sea", 0, 0}, {"", 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(Search(c.text, 0, c.caseSensitive), c.result) << c.text;
}

TEST_F(FindTextTest, TheScriptTaskHearsWhetherNothingWasFound) {
  ASSERT_NE(LaidOut("<body>coconut</body>"), nullptr);
  EXPECT_EQ(Search("nut", 0, 0, 1), 0);
  EXPECT_EQ(Search("crab", 0, 0, 1), 1);
  // The script message of its own, answered alike.
  EXPECT_EQ(Search("coco", 0, 0, 0, true), 0);
  EXPECT_EQ(Search("crab", 0, 0, 0, true), 1);
}

TEST_F(FindTextTest, APageBuiltAgainAfterAMatchIsSearchedAfresh) {
  ASSERT_NE(LaidOut("<body>shell shell</body>"), nullptr);
  EXPECT_EQ(Search("shell", 0, 0), 1);
  Restart();
  lo_Box* root = LaidOut("<body>one shell</body>");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Search("shell", 0, 0), 1);
  EXPECT_EQ(FirstText(root)->selStart, 4);
}

TEST_F(FindTextTest, ASearchWithoutTextOrPageFindsNothing) {
  // No payload: nothing is searched.
  ps_Body body{MQ_PS, lo_test::BoxPage::kSession, 0, LO_PS_FIND, 0, 0, 0, p32<void>()};
  lo_pageMessage(&body);
  ASSERT_NE(lo_state.requests.head, nullptr);
  EXPECT_EQ(lo_state.requests.head->body.arg3, 0);
  lo_dropRequests(&lo_state.requests, 0);
  // A page without a document box.
  EXPECT_EQ(Search("x", 0, 0), 0);
}

}  // namespace
