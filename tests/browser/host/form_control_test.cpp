// The form-control facade: text copies (with carriage returns for text areas), checked states,
// selections, measures and text fitting, and boxes without widget.
#include <gtest/gtest.h>

#include "browser/host/os/EMem.h"
#include "tests/browser/host/FakeBoxes.h"
#include "tests/browser/host/ViewFixture.h"

namespace quj_test {
namespace {

// Drives the fctl_ calls through lo_Box objects and checks what comes back. A test makes a wgt_
// widget under root_, wraps it with boxes_.Control and from then on passes the box to the facade,
// so each result shows how the facade reaches the widget behind a box. The measuring and fitting
// tests need no box: they pass a font and plain values, and compare pixel sizes and byte counts.
class FormControlTest : public ViewTest {
 protected:
  // googletest builds a new fixture for each test, so no box or widget state carries over from one
  // test to the next.
  FakeBoxes boxes_;
};

TEST_F(FormControlTest, TextCopies) {
  lo_Box* area = boxes_.Control(wgt_createTextArea(root_), 1);
  lo_Box* input = boxes_.Control(wgt_createInput(root_), 0);
  // The input has 6 bytes. The lone LF grows to CR LF while the existing CR LF is not doubled,
  // which gives 7.
  ASSERT_EQ(fctl_setText(area, "a\nb\r\nc"), 0);
  // One byte more than the size passed below, because the size does not count the closing zero.
  char buffer[11] = {};
  EXPECT_EQ(fctl_getText(area, buffer, 10), 7);
  EXPECT_STREQ(buffer, "a\r\nb\r\nc");
  EXPECT_EQ(fctl_getText(area, nullptr, 0), 7);
  ASSERT_EQ(fctl_setText(input, "hello"), 0);
  // Filled with 'x' so that the zero at small[2] must have been written by the call.
  char small[3] = {'x', 'x', 'x'};
  EXPECT_EQ(fctl_getText(input, small, 2), 2);  // size bytes and a zero byte
  EXPECT_STREQ(small, "he");
  EXPECT_EQ(fctl_getText(input, nullptr, 0), 5);
  // Starting at -1 makes a call that writes nothing show up as a sum of -2.
  int s = -1, e = -1;
  EXPECT_EQ(fctl_getSelection(input, &s, &e), 0);
  EXPECT_EQ(s + e, 0);
  EXPECT_EQ(fctl_setSelection(input, nullptr, 1, 2), 0);
  EXPECT_EQ(fctl_setSelection(boxes_.Control(wgt_createButton(root_, "b", nullptr, 0)), nullptr, 1, 2), -1);
}

TEST_F(FormControlTest, EveryOperationOnABoxWithoutWidgetSaysSo) {
  lo_Box* none = boxes_.Control(nullptr);
  char buffer[4];
  char* text = nullptr;
  int a = 0, b = 0;
  // Getters return the same code in place of a length, state or index, so a caller has to test for
  // it before using the result.
  const int results[] = {fctl_setText(none, "x"),
                         fctl_getText(none, buffer, 3),
                         fctl_setSelection(none, "", 0, 0),
                         fctl_getSelection(none, &a, &b),
                         fctl_getSelectedText(none, &text),
                         fctl_select(none),
                         fctl_setChecked(none, 1),
                         fctl_getChecked(none),
                         fctl_setRadioChecked(none, 1),
                         fctl_getRadioChecked(none),
                         fctl_setSelectedIndex(none, 1),
                         fctl_getSelectedIndex(none),
                         fctl_setOptionSelected(none, 0, 1),
                         fctl_isOptionSelected(none, 0)};
  for (int r : results) EXPECT_EQ(r, FCTL_NO_WIDGET);
}

TEST_F(FormControlTest, StatesPassThrough) {
  lo_Box* box = boxes_.Control(wgt_createCheckBox(root_, nullptr));
  EXPECT_EQ(fctl_setChecked(box, 1), 0);
  EXPECT_EQ(fctl_getChecked(box), 1);
  EXPECT_EQ(fctl_getRadioChecked(box), -1);  // a check box is no radio
  wgt_Node* list = wgt_createListBox(root_, 1);
  for (const char* t : {"a", "b", "c"}) wgt_listAddItem(list, t, -1);
  lo_Box* lb = boxes_.Control(list);
  fctl_setOptionSelected(lb, 2, 1);
  EXPECT_EQ(fctl_isOptionSelected(lb, 2), 1);
  fctl_setOptionSelected(lb, 2, 0);
  EXPECT_EQ(fctl_isOptionSelected(lb, 2), 0);
  // The returned text belongs to the caller, who releases it with E_hostFree.
  char* t = fctl_getOptionText(lb, 1);
  EXPECT_STREQ(t, "b");
  E_hostFree(t);
  lo_Box* dd = boxes_.Control(wgt_createDropDown(root_));
  // No item was added to this drop-down, yet index 3 reads back unchanged.
  fctl_setSelectedIndex(dd, 3);
  EXPECT_EQ(fctl_getSelectedIndex(dd), 3);
}

TEST_F(FormControlTest, Measures) {
  const fnt_Obj* font = fnt_getDefault();
  struct Case {
    const char* what;
    int w, h, wantW, wantH;
  };
  int w[8] = {}, h[8] = {};
  fctl_measureInput(font, 10, &w[0], &h[0]);
  fctl_measureTextArea(font, 3, 10, &w[1], &h[1]);
  fctl_measureCheckBox(&w[2], &h[2]);
  fctl_measureButton(font, "Send", 4, &w[3], &h[3]);
  fctl_measureDropDown(font, "", 2, &w[4], &h[4]);
  fctl_measureListBox(font, "abc", 4, &w[5], &h[5]);
  // The text sizes fit a cell of 6 by 12 plus 4: ten columns give 64, three rows 40, four rows 52.
  const Case cases[] = {{"input", w[0], h[0], 64, 16},     {"text area", w[1], h[1], 64, 40},
                        {"check box", w[2], h[2], 4, 4},   {"button", w[3], h[3], 28, 16},
                        {"drop-down", w[4], h[4], 38, 16}, {"list box", w[5], h[5], 38, 52}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.w, c.wantW) << c.what;
    EXPECT_EQ(c.h, c.wantH) << c.what;
  }
}

TEST_F(FormControlTest, FittingBreaksAfterSpacesAndAroundKanji) {
  const fnt_Obj* font = fnt_getDefault();
  struct Case {
    const char* text;
    int width, limit;
    int bytes, w;
  };
  // When nothing fits, bytes is 0 and w still reports the width of the piece that failed: 6
  // letters of 6, so 36. Each kana takes 3 bytes and 12 pixels, so a width of 24 holds two of
  // them, or 6 bytes.
  const Case cases[] = {
      {"ab cd", 24, -1, 3, 18},                                 // "ab " fits, "cd" does not
      {"ab cd", 100, -1, 5, 30},                                // all of it
      {"abcdef", 12, -1, 0, 36},                                // the first piece does not fit, no limit
      {"abcdef", 12, 20, 6, 36},                                // ... with a limit below its width
      {"\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82", 24, -1, 6, 24},  // a break around each kana
  };
  for (const Case& c : cases) {
    int w = -1;
    EXPECT_EQ(fctl_fitText(font, c.text, int(strlen(c.text)), c.width, c.limit, &w), c.bytes) << c.text;
    EXPECT_EQ(w, c.w) << c.text;
  }
}

}  // namespace
}  // namespace quj_test
