// Find in page over a box tree: forward, backward, wrap-around, letter case, matches split between
// sibling text boxes, and scrolling the match into view.
#include <gtest/gtest.h>

#include <map>

#include "tests/browser/host/BrowserPoolFixture.h"
#include "tests/browser/host/FakeBoxes.h"

namespace quj_test {
namespace {

class FindTextTest : public BrowserPoolTest {
 protected:
  void SetUp() override {
    BrowserPoolTest::SetUp();
    root_ = boxes_.Frame();
    lo_Box* p1 = boxes_.Block(root_);
    boxesByName_["t1"] = boxes_.Text(p1, "Hello wor");
    boxesByName_["t2"] = boxes_.Text(p1, "ld and hello World");
    boxesByName_["t3"] = boxes_.Text(boxes_.Block(root_), "wor");  // "wor" + "ld" across parents: no match
    boxesByName_["t4"] = boxes_.Text(boxes_.Block(root_), "ld again \xE5\xB3\xB6 \xC3\x89");
  }
  void TearDown() override { find_reset(); }

  FakeBoxes boxes_;
  lo_Box* root_ = nullptr;
  std::map<std::string, lo_Box*> boxesByName_;  // names in document order
};

TEST_F(FindTextTest, SearchesInSequence) {
  struct Step {
    const char* text;
    int backward, caseSensitive;
    int result;
    const char* first;  // box and offsets of the match, or "" when none
    int start;
    const char* last;
    int end;
  };
  const Step steps[] = {
      // Forward, letter case ignored: the split word, then the next, then nothing, then the top again.
      {"world", 0, 0, 1, "t1", 6, "t2", 2},
      {"world", 0, 0, 1, "t2", 13, "t2", 18},
      {"world", 0, 0, 0, "", 0, "", 0},
      {"world", 0, 0, 1, "t1", 6, "t2", 2},
      // A new text starts from the top; letter case kept.
      {"World", 0, 1, 1, "t2", 13, "t2", 18},
      {"World", 0, 1, 0, "", 0, "", 0},
      // Backward from the end, then from the previous match's start.
      {"hello", 1, 0, 1, "t2", 7, "t2", 12},
      {"hello", 1, 0, 1, "t1", 0, "t1", 5},
      {"hello", 1, 0, 0, "", 0, "", 0},
      {"world", 1, 0, 1, "t2", 13, "t2", 18},
      {"world", 1, 0, 1, "t1", 6, "t2", 2},
      // Non-ASCII bytes match exactly, whatever the case rule.
      {"\xE5\xB3\xB6", 0, 0, 1, "t4", 9, "t4", 12},
      {"\xC3\xA9", 0, 0, 0, "", 0, "", 0},
      {"", 0, 0, 0, "", 0, "", 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.text) + (s.backward ? " backward" : " forward"));
    ASSERT_EQ(find_text(root_, s.text, s.backward, s.caseSensitive), s.result);
    if (!s.result) continue;
    // The match's boxes carry it as their selections.
    std::string first, last;
    int start = -1, end = -1;
    for (const auto& [name, box] : boxesByName_) {
      if (box->text.selectionEnd == 0) continue;
      if (first.empty()) first = name, start = box->text.selectionStart;
      last = name, end = box->text.selectionEnd;
    }
    EXPECT_EQ(first, s.first);
    EXPECT_EQ(start, s.start);
    EXPECT_EQ(last, s.last);
    EXPECT_EQ(end, s.end);
  }
}

TEST_F(FindTextTest, MatchesAreScrolledIntoView) {
  FakeBoxes boxes;
  lo_Box* frame = boxes.Frame();
  lo_Box* near = boxes.Text(frame, "near", 10, 10, 40, 12);
  lo_Box* wide = boxes.Text(frame, "wide", 300, 200, 400, 12);
  wide->edges[9] = 2;  // a left edge: the match starts after it
  ASSERT_EQ(find_text(frame, "near", 0, 0), 1);
  EXPECT_TRUE(frame->scrolls.empty());
  EXPECT_EQ(frame->repaints, 1);
  EXPECT_EQ(near->text.selectionEnd, 4);
  // Wider than the view: its left edge goes to the view's left edge; its bottom into view.
  ASSERT_EQ(find_text(frame, "wide", 0, 0), 1);
  ASSERT_EQ(frame->scrolls.size(), 1u);
  EXPECT_EQ(frame->scrolls[0], std::make_pair(302, 212 - 50));
  EXPECT_EQ(near->text.selectionEnd, 0);  // the previous match's mark went
}

TEST(FindCharEqual, FoldsOnlyAsciiLetters) {
  EXPECT_TRUE(find_charEqual('a', 'A', 0));
  EXPECT_FALSE(find_charEqual('a', 'A', 1));
  EXPECT_FALSE(find_charEqual('[', '{', 0));
  EXPECT_FALSE(find_charEqual(0xE9, 0xC9, 0));
}

}  // namespace
}  // namespace quj_test
