// The page view: input mapping, dispatch, focus, popup modes, key repeat, the redraw cycle, the tree's
// lock against a task that changes widgets, and the widget kinds' operations.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "browser/host/os/EMem.h"
#include "browser/host/view/ViewImage.h"
#include "tests/browser/host/ViewFixture.h"

namespace quj_test {
namespace {

constexpr uint32_t kSelect = VIEW_BTN_SELECT, kCancel = VIEW_BTN_CANCEL, kDown = VIEW_BTN_DOWN;

TEST_F(ViewTest, KeyRepeatComesAfter24FramesThenEveryTwo) {
  Stop();
  Start(VIEW_KEY_REPEAT);
  std::vector<int> frames;
  for (int f = 1; f <= 30; ++f) {
    const size_t before = records().size();
    Frame(0, 0, kDown);
    for (size_t i = before; i < records().size(); ++i) {
      if (records()[i].code == VIEW_EV_KEY && records()[i].a == VIEW_KEY_DOWN) frames.push_back(f);
    }
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 25, 27, 29}));
}

TEST_F(ViewTest, PressOverTheBackgroundGoesToTheHookWithNoWidget) {
  wgt_Node* button = wgt_createButton(root_, "ok", nullptr, 0);
  wgt_setPosition(button, 100, 100);
  Frame(0, 0, 0);  // draws, so the button has its place
  records().clear();
  Frame(10, 10, kSelect);
  EXPECT_EQ(view_inspect().focus, nullptr);
  Frame(10, 10, 0);
  EXPECT_EQ(Codes(), (std::vector<int>{VIEW_EV_DRAG, VIEW_EV_PRESS, VIEW_EV_RELEASE, VIEW_EV_CLICK}));
  for (const HookRecord& r : records()) EXPECT_EQ(r.target, nullptr);
  // A press on the button focuses it; the hook still sees press, release and click of the button.
  records().clear();
  Frame(105, 105, 0);
  Frame(105, 105, kSelect);
  Frame(105, 105, 0);
  EXPECT_EQ(view_inspect().focus, button);
  EXPECT_EQ(Codes(), (std::vector<int>{VIEW_EV_MOVE, VIEW_EV_PRESS, VIEW_EV_RELEASE, VIEW_EV_CLICK}));
  EXPECT_EQ(records()[3].target, button);
}

TEST_F(ViewTest, CancelWhileSelectIsHeldKeepsTheReleaseButNotTheClick) {
  Frame(10, 10, 0);
  records().clear();
  Frame(10, 10, kSelect);
  Frame(10, 10, kSelect | kCancel);
  Frame(10, 10, 0);
  EXPECT_EQ(Codes(), (std::vector<int>{VIEW_EV_PRESS, 1000 + VIEW_KEY_NONE, VIEW_EV_RELEASE, VIEW_EV_RELEASE}));
  EXPECT_EQ(records()[1].button, VIEW_EVB_CANCEL);
  EXPECT_EQ(records()[3].button, VIEW_EVB_CANCEL);
}

TEST_F(ViewTest, AnUpdateBracketSkipsFramesAndLosesNoHeldButton) {
  Frame(10, 10, 0);
  records().clear();
  wgt_beginUpdate();
  EXPECT_EQ(Frame(10, 10, kSelect), 0);
  EXPECT_EQ(Frame(10, 10, 0), 0);  // a press and release inside the bracket are not seen
  // A bracket opened inside it (the layout's widget update within its change) ends without closing it.
  wgt_beginUpdate();
  wgt_endUpdate();
  EXPECT_EQ(Frame(10, 10, kSelect), 0);
  wgt_endUpdate();
  EXPECT_TRUE(records().empty());
  Frame(10, 10, kSelect);  // still held: seen as new now
  EXPECT_EQ(Codes(), (std::vector<int>{VIEW_EV_PRESS}));
}

TEST_F(ViewTest, RedrawWaitsForTheHostsAcknowledgement) {
  const view_Input idle{0, 0, 0};
  EXPECT_EQ(view_update(&idle), 1);  // the start's picture
  EXPECT_EQ(view_update(nullptr), 0);
  view_requestRedraw();
  EXPECT_EQ(view_update(&idle), 1);  // the first picture still waits: nothing drawn
  EXPECT_EQ(view_inspect().flags & VIEW_FLAG_REDRAW, VIEW_FLAG_REDRAW);
  view_framePresented();
  EXPECT_EQ(view_update(&idle), 1);
  EXPECT_EQ(view_inspect().flags & VIEW_FLAG_REDRAW, 0u);
  view_framePresented();
  EXPECT_EQ(view_update(&idle), 0);
}

TEST_F(ViewTest, InvalidateWidensThePendingRectangle) {
  wgt_Node* w = wgt_createContainer(root_);
  wgt_invalidate(w, 0, 0, 10, 10);
  wgt_invalidate(w, 20, 5, 10, 10);
  EXPECT_EQ((std::vector<int>{w->dirtyX, w->dirtyY, w->dirtyW, w->dirtyH}), (std::vector<int>{0, 0, 30, 15}));
}

TEST_F(ViewTest, CreateWithoutParentReplacesTheTree) {
  wgt_Node* child = wgt_createInput(root_);
  ASSERT_NE(child, nullptr);
  wgt_Node* fresh = wgt_create(nullptr);
  EXPECT_EQ(view_inspect().root, fresh);
  EXPECT_EQ(fresh->firstChild, nullptr);
  EXPECT_EQ(view_inspect().focus, nullptr);
  root_ = fresh;
}

TEST_F(ViewTest, ScrollOfASmallPageStaysAtTheOrigin) {
  wgt_Node* frame = wgt_createFrame(root_, nullptr, nullptr);
  wgt_setContentSize(frame, 100, 100);
  view_scrollTo(50, 50);
  int x = -1, y = -1;
  view_getScroll(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  wgt_setContentSize(frame, 2000, 1000);
  view_scrollTo(50, 900);
  view_getScroll(&x, &y);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 1000 - kH);
}

// A frame repaints only its pending rectangle, through its paint callback, in content coordinates;
// what the callback draws stays inside the frame on the screen.
TEST_F(ViewTest, FramesPaintTheirPendingRectangleInContentCoordinates) {
  struct Paint {
    int calls = 0;
    int x = 0, y = 0, w = 0, h = 0;
  } paint;
  wgt_Node* frame = wgt_createFrame(
      root_,
      [](wgt_Node*, gc_Obj* gc, void* data, int x, int y, int w, int h) {
        auto* p = static_cast<Paint*>(data);
        *p = Paint{p->calls + 1, x, y, w, h};
        gc_setColor(gc, 255, 0, 0);
        gc_fillRect(gc, -1000, -1000, 3000, 3000);
        gc_setColor(gc, 0, 0, 255);
        gc_fillRect(gc, 5, 7, 1, 1);  // the content's point (5, 7): the frame's top-left pixel
        return 0;
      },
      &paint);
  wgt_setPosition(frame, 10, 20);
  wgt_setSize(frame, 100, 50);
  wgt_setContentSize(frame, 400, 400);
  Frame(0, 0, 0);
  pixels_.assign(pixels_.size(), 0);
  wgt_setScrollPos(frame, 5, 7);
  Frame(0, 0, 0);
  ASSERT_EQ(paint.calls, 1);
  EXPECT_EQ((std::vector<int>{paint.x, paint.y, paint.w, paint.h}), (std::vector<int>{5, 7, 100, 50}));
  const uint16_t red = 0x801F, blue = 0xFC00;
  EXPECT_EQ(Px(10, 20), blue);
  EXPECT_EQ(Px(11, 20), red);
  EXPECT_EQ(Px(109, 69), red);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{9, 20}, {10, 19}, {110, 69}, {109, 70}}) {
    EXPECT_EQ(Px(x, y), 0) << x << "," << y;
  }
  // Nothing pending: the next redraw leaves the frame's pixels alone.
  view_requestRedraw();
  Frame(0, 0, 0);
  EXPECT_EQ(paint.calls, 1);
  // The whole frame invalidated is the whole part of the content it shows, wherever the frame sits.
  wgt_invalidate(frame, 0, 0, 0, 0);
  Frame(0, 0, 0);
  ASSERT_EQ(paint.calls, 2);
  EXPECT_EQ((std::vector<int>{paint.x, paint.y, paint.w, paint.h}), (std::vector<int>{5, 7, 100, 50}));
}

TEST_F(ViewTest, HitTestSkipsDisabledWidgetsWithTheirChildren) {
  wgt_Node* outer = wgt_createButton(root_, "big", nullptr, 0);
  wgt_setSize(outer, 100, 100);
  wgt_Node* inner = wgt_createButton(outer, "in", nullptr, 0);
  Frame(0, 0, 0);
  EXPECT_EQ(view_hitTest(root_, 5, 5), inner);
  EXPECT_EQ(view_hitTest(root_, 50, 50), outer);
  wgt_setEnabled(outer, 0);
  EXPECT_EQ(view_hitTest(root_, 5, 5), nullptr);
}

TEST_F(ViewTest, AWidgetDestroyedBetweenPressAndReleaseGetsNoRelease) {
  wgt_Node* b = wgt_createButton(root_, "x", nullptr, 0);
  Frame(0, 0, 0);
  Frame(2, 2, kSelect);
  ASSERT_EQ(view_inspect().focus, b);
  wgt_destroy(b);
  records().clear();
  Frame(2, 2, 0);
  EXPECT_EQ(Codes(), (std::vector<int>{VIEW_EV_RELEASE, VIEW_EV_CLICK}));
  EXPECT_EQ(records()[0].target, nullptr);
}

TEST_F(ViewTest, CheckBoxesAndRadiosToggleOnClicks) {
  wgt_Node* box = wgt_createCheckBox(root_, nullptr);
  wgt_Node* group = wgt_createGroup(root_);
  wgt_Node* r1 = wgt_createRadio(group, nullptr);
  wgt_Node* r2 = wgt_createRadio(group, nullptr);
  ASSERT_TRUE(box && r1 && r2);
  EXPECT_EQ(wgt_createRadio(root_, nullptr), nullptr);  // a radio needs a group
  wgt_setSize(box, 12, 12);
  wgt_setPosition(r1, 0, 20);
  wgt_setPosition(r2, 0, 40);
  wgt_setSize(r1, 12, 12);
  wgt_setSize(r2, 12, 12);
  wgt_setRadioChecked(r1, 1);
  Frame(0, 0, 0);
  auto click = [&](int x, int y) {
    Frame(x, y, 0);
    Frame(x, y, kSelect);
    Frame(x, y, 0);
  };
  click(3, 3);
  EXPECT_EQ(wgt_getChecked(box), 1);
  click(3, 3);
  EXPECT_EQ(wgt_getChecked(box), 0);
  click(3, 43);
  EXPECT_EQ(wgt_getRadioChecked(r2), 1);
  EXPECT_EQ(wgt_getRadioChecked(r1), 0);
  EXPECT_EQ(group->selected, r2);
  // Checking through the operation also unchecks the previous member: never two checked.
  wgt_setRadioChecked(r1, 1);
  EXPECT_EQ(wgt_getRadioChecked(r2), 0);
}

TEST_F(ViewTest, AMultipleChoiceListToggleMovesTheCursorAndReportsAChange) {
  wgt_Node* list = wgt_createListBox(root_, 1);
  wgt_setSize(list, 100, 64);
  for (const char* t : {"one", "two", "three"}) wgt_listAddItem(list, t, -1);
  Frame(0, 0, 0);
  wgt_setFocus(list, 1);
  records().clear();
  Frame(10, 2 + 12 + 5, 0);
  Frame(10, 2 + 12 + 5, kSelect);
  Frame(10, 2 + 12 + 5, 0);
  EXPECT_EQ(list->cursor, 1);
  EXPECT_EQ(wgt_listIsSelected(list, 1), 1);
  // The click was consumed by the list; the change event followed in the same frame.
  EXPECT_EQ(Codes(), (std::vector<int>{VIEW_EV_MOVE, VIEW_EV_PRESS, VIEW_EV_RELEASE, VIEW_EV_CHANGE}));
  Frame(10, 2 + 12 + 5, kSelect);
  Frame(10, 2 + 12 + 5, 0);
  EXPECT_EQ(wgt_listIsSelected(list, 1), 0);
  // A click in the scroll strip scrolls by one line and goes on to the hook.
  for (int i = 0; i < 5; ++i) wgt_listAddItem(list, "more", -1);
  records().clear();
  Frame(95, 60, 0);
  Frame(95, 60, kSelect);
  Frame(95, 60, 0);
  EXPECT_EQ(list->scroll, -12);
  EXPECT_EQ(Codes().back(), VIEW_EV_CLICK);
}

TEST_F(ViewTest, ListAndDropDownOperations) {
  wgt_Node* list = wgt_createListBox(root_, 0);
  for (const char* t : {"a", "b", "c"}) wgt_listAddItem(list, t, -1);
  wgt_listAddItem(list, "first", 0);
  EXPECT_EQ(wgt_listCount(list), 4);
  char* t = wgt_listGetItemText(list, 0);
  EXPECT_STREQ(t, "first");
  E_hostFree(t);
  EXPECT_EQ(wgt_listGetItemText(list, 4), nullptr);
  wgt_listSelectItem(list, 2);
  EXPECT_EQ(wgt_listIsSelected(list, 2), 1);
  EXPECT_EQ(wgt_listRemoveItem(list, 2), 0);
  EXPECT_EQ(list->cursor, 0);  // the cursor's item went
  EXPECT_EQ(wgt_listRemoveItem(list, 3), -1);
  EXPECT_EQ(wgt_listClear(list), 0);
  EXPECT_EQ(wgt_listGetItemText(list, 0), nullptr);

  wgt_Node* combo = wgt_createDropDown(root_);
  EXPECT_EQ(wgt_comboGetSelected(combo), -1);
  wgt_comboAddItem(combo, "x", 7);
  wgt_comboAddItem(combo, "y", 1);
  wgt_comboSetSelected(combo, 1);
  EXPECT_EQ(wgt_comboRemoveItem(combo, 1), 0);  // the key equals the selected index
  EXPECT_EQ(wgt_comboGetSelected(combo), 0);
  EXPECT_EQ(wgt_comboRemoveItem(combo, 3), -1);
  EXPECT_EQ(wgt_listAddItem(combo, "wrong kind", -1), -1);
}

TEST_F(ViewTest, DropDownPopupModes) {
  wgt_Node* combo = wgt_createDropDown(root_);
  wgt_setPosition(combo, 10, 10);
  wgt_setSize(combo, 100, 16);
  for (const char* t : {"a", "b", "c"}) wgt_comboAddItem(combo, t, 0);
  Frame(0, 0, 0);
  // Pointer mode: a click opens the list below the box; a click on its third row picks it.
  Frame(20, 15, 0);
  Frame(20, 15, kSelect);
  Frame(20, 15, 0);
  ASSERT_EQ(view_inspect().popupMode, VIEW_POPUP_DROPDOWN_LIST);
  records().clear();
  const int top = 10 + 16;
  Frame(20, top + 2 + 2 * 12 + 3, kSelect);
  Frame(20, top + 2 + 2 * 12 + 3, 0);
  EXPECT_EQ(view_inspect().popupMode, VIEW_POPUP_NONE);
  EXPECT_EQ(wgt_comboGetSelected(combo), 2);
  EXPECT_EQ(Codes(), (std::vector<int>{VIEW_EV_CHANGE}));
  // A click outside the open list closes it and keeps the choice.
  Frame(20, 15, kSelect);
  Frame(20, 15, 0);
  ASSERT_EQ(view_inspect().popupMode, VIEW_POPUP_DROPDOWN_LIST);
  Frame(300, 200, kSelect);
  Frame(300, 200, 0);
  EXPECT_EQ(view_inspect().popupMode, VIEW_POPUP_NONE);
  EXPECT_EQ(wgt_comboGetSelected(combo), 2);
}

TEST_F(ViewTest, KeyModeStepping) {
  Stop();
  Start(0);
  wgt_Node* combo = wgt_createDropDown(root_);
  wgt_setFocus(combo, 1);
  auto press = [&](uint32_t b) {
    Frame(0, 0, b);
    Frame(0, 0, 0);
  };
  press(kSelect);  // key 128 on release: stepping mode
  ASSERT_EQ(view_inspect().popupMode, VIEW_POPUP_DROPDOWN_STEP);
  press(kDown);  // no options: from "none" to 0
  EXPECT_EQ(wgt_comboGetSelected(combo), 0);
  press(kDown);
  EXPECT_EQ(wgt_comboGetSelected(combo), 0);
  records().clear();
  press(kCancel);
  EXPECT_EQ(view_inspect().popupMode, VIEW_POPUP_NONE);
  EXPECT_EQ(Codes(), (std::vector<int>{VIEW_EV_CHANGE}));

  // A list box: down steps the cursor, select ends single choice.
  wgt_Node* list = wgt_createListBox(root_, 0);
  for (const char* t : {"a", "b"}) wgt_listAddItem(list, t, -1);
  wgt_setFocus(list, 1);
  press(kSelect);
  ASSERT_EQ(view_inspect().popupMode, VIEW_POPUP_LIST_STEP);
  press(kDown);
  press(kDown);
  EXPECT_EQ(list->cursor, 1);
  press(kSelect);
  EXPECT_EQ(view_inspect().popupMode, VIEW_POPUP_NONE);

  // A read-only text area scrolls by lines up to its last top line; ending sends no change.
  wgt_Node* area = wgt_createTextArea(root_);
  wgt_setSize(area, 100, 40);
  wgt_textareaSetReadOnly(area, 0);
  wgt_textareaSetText(area, "1\n2\n3\n4\n5\n6");
  wgt_setFocus(area, 1);
  Frame(0, 0, 0);  // drawn: the last top line is known
  press(kSelect);
  ASSERT_EQ(view_inspect().popupMode, VIEW_POPUP_TEXTAREA_SCROLL);
  for (int i = 0; i < 10; ++i) press(kDown);
  EXPECT_EQ(area->topLine, area->lastTopLine);
  EXPECT_GT(area->lastTopLine, 0);
  records().clear();
  press(kCancel);
  EXPECT_EQ(view_inspect().popupMode, VIEW_POPUP_NONE);
  EXPECT_TRUE(Codes().empty());
}

// Key mode: select becomes keys 162 and 163 and, on release, activation (128) for the widget that
// had the focus at the press; the digit buttons become the digit characters on release.
TEST_F(ViewTest, KeyModeKeysGoToTheFocus) {
  Stop();
  Start(0);
  wgt_Node* button = wgt_createButton(root_, "b", nullptr, 0);
  wgt_setFocusColor(button, 255, 0, 0);
  wgt_setFocus(button, 1);
  records().clear();
  Frame(0, 0, kSelect);
  EXPECT_EQ(button->pressed, 1);  // key 162 presses the button and goes no further
  Frame(0, 0, 0);
  EXPECT_EQ(button->pressed, 0);
  Frame(0, 0, VIEW_BTN_DIGIT1 << 2);
  Frame(0, 0, 0);
  EXPECT_EQ(Codes(), (std::vector<int>{1000 + VIEW_KEY_ACTIVATE, 1000 + '3'}));
  EXPECT_EQ(records()[0].target, button);
  // A press whose focus moved away before the release activates nothing: the new focus only gets
  // the release (163), which an input passes on.
  wgt_Node* other = wgt_createInput(root_);
  records().clear();
  Frame(0, 0, kSelect);
  wgt_setFocus(other, 1);
  Frame(0, 0, 0);
  EXPECT_EQ(Codes(), (std::vector<int>{1000 + VIEW_KEY_SELECT_UP}));
}

// A read-only text area scrolls by a line for each click in its 16-pixel strip.
TEST_F(ViewTest, ReadOnlyTextAreasScrollFromTheirStrip) {
  wgt_Node* area = wgt_createTextArea(root_);
  wgt_setSize(area, 100, 40);
  wgt_textareaSetReadOnly(area, 0);
  wgt_textareaSetText(area, "1\n2\n3\n4\n5\n6\n7");
  Frame(0, 0, 0);
  ASSERT_EQ(area->lastTopLine, 3);  // six breaks, three lines shown
  auto click = [&](int x, int y) {
    Frame(x, y, 0);
    Frame(x, y, kSelect);
    Frame(x, y, 0);
  };
  for (int i = 0; i < 6; ++i) click(95, 35);
  EXPECT_EQ(area->topLine, 3);
  click(95, 3);
  EXPECT_EQ(area->topLine, 2);
  records().clear();
  click(50, 20);  // outside the strip: the hook gets the click
  EXPECT_EQ(area->topLine, 2);
  EXPECT_EQ(Codes().back(), VIEW_EV_CLICK);
}

TEST_F(ViewTest, InputTextIsCutAtItsLimitWithoutTouchingTheCallersText) {
  wgt_Node* in = wgt_createInput(root_);
  wgt_inputSetMaxLength(in, 3);
  char text[] = "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A";  // five 3-byte kana
  ASSERT_EQ(wgt_inputSetText(in, text), 0);
  EXPECT_EQ(in->textLength, 9);
  EXPECT_EQ(strlen(text), 15u);
  char* got = wgt_inputGetText(in);
  EXPECT_EQ(std::string(got), std::string(text, 9));
  E_hostFree(got);
  wgt_inputSetMaxLength(in, 0);  // a limit of 0 cuts nothing
  wgt_inputSetText(in, text);
  EXPECT_EQ(in->textLength, 15);
  wgt_inputSetText(in, nullptr);
  got = wgt_inputGetText(in);
  EXPECT_STREQ(got, "");
  E_hostFree(got);
}

TEST_F(ViewTest, TextAreaLastTopLineDependsOnEditing) {
  // 10 line breaks in a 40-pixel area of 12-pixel lines.
  wgt_Node* area = wgt_createTextArea(root_);
  wgt_setSize(area, 200, 40);
  wgt_textareaSetText(area, "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk");
  Frame(0, 0, 0);
  EXPECT_EQ(area->lastTopLine, 8);
  wgt_textareaSetReadOnly(area, 0);  // asks for no redraw of its own
  view_requestRedraw();
  Frame(0, 0, 0);
  EXPECT_EQ(area->lastTopLine, 7);
}

TEST_F(ViewTest, WrongKindsAndNullsAreRefused) {
  wgt_Node* in = wgt_createInput(root_);
  EXPECT_EQ(wgt_setChecked(in, 1), -1);
  EXPECT_EQ(wgt_getChecked(nullptr), -1);
  EXPECT_EQ(wgt_textareaGetText(in), nullptr);
  EXPECT_EQ(wgt_destroy(nullptr), -1);
  EXPECT_EQ(wgt_setPosition(reinterpret_cast<wgt_Node*>(half_.data()), 0, 0), -1);
  EXPECT_EQ(wgt_contains(nullptr, 5, 5), 0);
  int x = 0, y = 0;
  EXPECT_EQ(wgt_getScrollPos(in, &x, &y), -1);
}

TEST_F(ViewTest, ATaskChangingWidgetsNeverMeetsADrawingFrame) {
  Frame(0, 0, 0);
  std::atomic<bool> stop{false};
  std::thread task([&] {
    for (int i = 0; i < 300 && !stop; ++i) {
      wgt_beginUpdate();
      wgt_Node* list = wgt_createListBox(root_, i & 1);
      for (int k = 0; k < 4; ++k) wgt_listAddItem(list, "item", -1);
      wgt_Node* in = wgt_createInput(root_);
      wgt_inputSetText(in, "text");
      wgt_endUpdate();
      wgt_setPosition(list, i % 100, 0);
      wgt_destroy(list);
      wgt_destroy(in);
    }
  });
  for (int f = 0; f < 300; ++f) Frame(f % 50, 10, (f & 4) ? kSelect : 0);
  stop = true;
  task.join();
  EXPECT_EQ(root_->firstChild, nullptr);
}

// The widget system's start makes the off-screen image of view size that repaints borrow, and its
// end gives it back to the pool.
TEST_F(ViewTest, TheWidgetSystemKeepsTheCachedOffScreenImage) {
  img_Obj* lent = img_create(kW, kH);
  ASSERT_NE(lent, nullptr);
  img_release(lent);
  EXPECT_EQ(img_create(kH, kW), lent);  // the same area, lent again
  gc_Obj* gc = gc_create(nullptr, lent);
  EXPECT_EQ(gc_fillRect(gc, 0, 0, 2, 2), 0);
  EXPECT_EQ(gc_release(gc), 0);
  img_release(lent);
  const int before = E_getPool(nullptr)->usedBytes;
  wgt_systemTerm();
  const int after = E_getPool(nullptr)->usedBytes;
  EXPECT_LE(after, before - kW * kH * 2);
  img_Obj* own = img_create(kW, kH);  // no cache after the end: an image of its own, freed on release
  ASSERT_NE(own, nullptr);
  EXPECT_GE(E_getPool(nullptr)->usedBytes, after + kW * kH * 2);
  img_release(own);
  EXPECT_EQ(E_getPool(nullptr)->usedBytes, after);
}

}  // namespace
}  // namespace quj_test
