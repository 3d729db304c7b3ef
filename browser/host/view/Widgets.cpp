// The widget kinds: constructors, operations, looks and event handlers (see View.h).
#include <algorithm>
#include <cstring>
#include <mutex>

#include "browser/host/os/EMem.h"
#include "browser/host/view/View.h"

using namespace view_internal;

namespace {

// Gives each widget type its constructor, look, event handler and operations, all chosen by the
// type bits in a widget's flags. Constructors build the node through makeWidget and then fill in
// the fields of their type; drawLook and handleEvent switch on the type to reach the functions
// above them. List boxes and drop-downs share one doubly linked item list, a cursor and a scroll
// offset. Texts and items are host-heap copies that the widget owns until freeTypeData, while
// images and callback data are kept as the pointers given. A change shows through a requested
// redraw, not by drawing at once.
constexpr uint16_t kDarkGrey = 0x294A;
constexpr uint16_t kMidGrey = 0x4210;
constexpr uint16_t kDisabledText = 0x318C;
// Packed 15-bit colour with red in the low five bits: 0x0019 is red 25 of 31 with no green or
// blue.
constexpr uint16_t kRed = 0x0019;
constexpr uint16_t kWhite = 0x7FFF;
constexpr uint16_t kBlack = 0;
constexpr int kStrip = 16;  // the scroll strip that clicks test

// wgt_setColors takes three separate components, unlike the packed constants above.
constexpr int kGreyFg[3] = {0, 0, 0};
constexpr int kGreyBg[3] = {128, 128, 128};
constexpr int kLightBg[3] = {220, 220, 220};

uint32_t typeOf(const wgt_Node* w) { return w->flags & WGT_TYPE_MASK; }
// The widget check runs first, so the flags are not read through a pointer it rejects.
bool is(const wgt_Node* w, uint32_t type) { return isWidget(w) && typeOf(w) == type; }

// The widget operations hold the view's lock while they read or change a widget.
using Guard = std::lock_guard<std::recursive_mutex>;

// Copies exactly length bytes and adds the terminator, so it can also cut a longer text. Whoever
// receives the copy must release it with E_hostFree.
char* copyText(const char* text, int length) {
  auto* c = static_cast<char*>(E_hostMalloc(size_t(length) + 1));
  if (!c) return nullptr;
  memcpy(c, text, size_t(length));
  c[length] = 0;
  return c;
}

// A copy of a text for a widget: NULL or empty keeps none (ok stays true); a failed copy clears ok.
char* keepText(const char* text, bool* ok) {
  *ok = true;
  // A null result alone is therefore no error; callers must look at ok to tell an empty text from
  // failed memory.
  if (!text || !*text) return nullptr;
  char* c = copyText(text, int(strlen(text)));
  *ok = c != nullptr;
  return c;
}

const fnt_Obj* fontOf(const wgt_Node* w) { return w->font ? w->font : fnt_getDefault(); }

int textWidth(const wgt_Node* w, const char* text, int* height) {
  int tw = 0, th = 0;
  fnt_getTextExtent(fontOf(w), text, text ? int(strlen(text)) : 0, &tw, &th);
  if (height) *height = th;
  return tw;
}

// Common part of the constructors: makes the node, replaces its type bits and sets its size.
// Colours are changed only when both fg and bg are given; otherwise those from wgt_create stay.
wgt_Node* makeWidget(wgt_Node* parent, uint32_t type, int width, int height, const int* fg, const int* bg) {
  wgt_Node* w = wgt_create(parent);
  if (!w) return nullptr;
  w->flags = (w->flags & ~WGT_TYPE_MASK) | type;
  w->width = int16_t(width);
  w->height = int16_t(height);
  if (fg && bg) wgt_setColors(w, fg, bg);
  view_requestRedraw();
  return w;
}

void redraw() { view_requestRedraw(); }

// Walks from the first item, so the cost grows with the index. Negative indexes and those past the
// end give null, which callers use as their range check.
wgt_Item* itemAt(const wgt_Node* w, int index) {
  if (index < 0) return nullptr;
  wgt_Item* it = w->first;
  for (int i = 0; it && i < index; ++i) it = it->next;
  return it;
}

void freeItem(wgt_Item* it) {
  if (it->text) E_hostFree(it->text);
  E_hostFree(it);
}

// Where a neighbour is missing, the list's own first or last pointer is moved instead. Cursor and
// scroll are not adjusted here; that is left to the callers.
void removeItem(wgt_Node* w, wgt_Item* it) {
  (it->prev ? it->prev->next : w->first) = it->next;
  (it->next ? it->next->prev : w->last) = it->prev;
  freeItem(it);
  --w->count;
}

void clearItems(wgt_Node* w) {
  while (w->first) removeItem(w, w->first);
  w->count = 0;
}

// Returns an unlinked item, or null with nothing left allocated when either the record or its text
// copy fails.
wgt_Item* newItem(const char* text, int key) {
  auto* it = static_cast<wgt_Item*>(E_hostMalloc(sizeof(wgt_Item)));
  if (!it) return nullptr;
  *it = wgt_Item{};
  bool ok = true;
  it->text = keepText(text, &ok);
  if (!ok) {
    E_hostFree(it);
    return nullptr;
  }
  // The byte length is cached beside the text; an item without text has length 0 and a null text.
  it->length = it->text ? int(strlen(it->text)) : 0;
  it->mark = WGT_ITEM_UNSELECTED;
  it->key = key;
  return it;
}

// Links a fresh item in front of before, or at the end when before is null. The append path relies
// on next still being null from newItem.
void insertBefore(wgt_Node* w, wgt_Item* it, wgt_Item* before) {
  if (!before) {
    it->prev = w->last;
    (w->last ? w->last->next : w->first) = it;
    w->last = it;
  } else {
    it->next = before;
    it->prev = before->prev;
    (before->prev ? before->prev->next : w->first) = it;
    before->prev = it;
  }
  ++w->count;
}

// The caller owns the returned copy. An item without text gives an empty string, so null means no
// such item or no memory.
char* itemText(const wgt_Node* w, int index) {
  const wgt_Item* it = itemAt(w, index);
  if (!it) return nullptr;
  return copyText(it->text ? it->text : "", it->length);
}

// ---- Looks

bool hasFocusRing(const wgt_Node* w) { return focus() == w && w->focusColor != 0; }

// The focus ring takes the place of the bevel, so a widget has one or the other. A focusColor of 0
// means no ring, even with the focus.
void focusRing(const wgt_Node* w, int x, int y, int width, int height, uint16_t c1, uint16_t c2) {
  if (hasFocusRing(w)) {
    drw_rect(x, y, width, height, w->focusColor);
  } else {
    drw_bevel(x, y, width, height, c1, c2);
  }
}

uint16_t textColour(const wgt_Node* w) { return (w->flags & WGT_DISABLED) ? kDisabledText : w->fgColor; }
void clipView() { drw_setClip(0, 0, viewWidth(), viewHeight()); }
// Key mode is simply the absence of the host's pointer flag, and it is read anew at each call.
bool keyMode() { return !(hostFlags() & VIEW_POINTER); }

void thumb(int x, int y, int width, int height) {
  drw_fillRect(x, y, width, height, kMidGrey);
  drw_bevel(x, y, width - 1, height - 1, kWhite, kBlack);
}

void drawButton(const wgt_Node* w, int x, int y, int width, int height) {
  drw_fillRect(x, y, width, height, w->bgColor);
  focusRing(w, x, y, width - 1, height - 1, kWhite, kBlack);
  // A pressed button shifts its content two pixels right and down, but only while it shows the
  // focus ring.
  const int e = hasFocusRing(w) && w->pressed ? 2 : 0;
  drw_setClip(x + 2, y + 2, width - 3, height - 3);
  // Text and image exclude each other by imageContent. Content larger than the button gets a
  // negative offset from the centring and is cut on both sides by the clip.
  if (w->imageContent == 0 && w->textLength > 0) {
    int tw = 0, th = 0;
    fnt_getTextExtent(fontOf(w), w->text, w->textLength, &tw, &th);
    drw_text(fontOf(w), x + (width - tw) / 2 + e, y + (height - th) / 2 + e, w->text, textColour(w), w->textLength);
  } else if (w->imageContent == 1 && w->image && w->image->pixels) {
    const img_Obj* im = w->image;
    drw_image(x + (width - im->width) / 2 + e, y + (height - im->height) / 2 + e, im->width, im->height, im->pixels,
              DRW_BLOCK_TRANSPARENT);
  }
}

// Draws the mark alone, at the pattern's own size; the widget's width, height and label text play
// no part here.
void drawMark(const wgt_Node* w, int x, int y, int on, int off) {
  drw_pattern(x, y, w->checked ? on : off, w->bgColor);
  if (hasFocusRing(w)) {
    const int p = ctl_patternSize();
    drw_rect(x, y, p - 1, p - 1, w->focusColor);
  }
}

// The rightmost pattern width holds the two arrows and the track, the rest the rows. The scroll
// offset is in pixels and zero or negative, since it is added to each row's position.
void drawListBox(wgt_Node* w, int x, int y, int width, int height) {
  const int p = ctl_patternSize(), lh = lineHeight(w);
  drw_fillRect(x, y, width - p, height, w->bgColor);
  focusRing(w, x, y, width - 1, height - 1, kBlack, kWhite);
  drw_rect(x + 1, y + 1, width - 3, height - 3, kDarkGrey);
  drw_fillRect(x + width - p - 2, y + p + 2, p, height - 2 * p - 4, kDarkGrey);
  drw_pattern(x + width - p - 2, y + 2, DRW_PAT_UP, w->bgColor);
  drw_pattern(x + width - p - 2, y + height - p - 2, DRW_PAT_DOWN, w->bgColor);
  // With keys, the cursor row must stay visible, so scroll follows it. With height 64, 12-pixel
  // rows, y 0 and cursor 6, r is 72, beyond 64 - 12 - 3 = 49; scroll becomes 64 - 72 - 12 - 3 =
  // -23, which puts r at 49. A row above the top edge becomes the first visible row.
  if (keyMode()) {
    const int r = w->cursor * lh + w->scroll + y;
    if (r > y + height - lh - 3) w->scroll = height - w->cursor * lh - lh - 3;
    if (r < y + 2) w->scroll = -w->cursor * lh;
  }
  drw_setClip(x + 2, y + 2, width - p - 2, height - 4);
  // Walks through the whole list; rows outside the box are cut by the clip set above.
  int row = y + w->scroll + 2, i = 0;
  for (const wgt_Item* it = w->first; it; it = it->next, ++i, row += lh) {
    // With multiple choice the items' own marks decide what is lit, and the cursor is only the red
    // outline below. With single choice the cursor is the selection.
    const bool lit = w->multiple ? it->mark == WGT_ITEM_SELECTED : i == w->cursor;
    if (lit) drw_fillRect(x + 2, row, width - p - 3, lh, w->fgColor);
    if (w->multiple && keyMode() && i == w->cursor) drw_rect(x + 2, row, width - p - 5, lh - 1, kRed);
    drw_text(fontOf(w), x + 3, row, it->text, lit ? w->bgColor : textColour(w), it->length);
  }
  // The thumb lies outside the row clip, so the clip must be widened first.
  clipView();
  // Taking at least the visible height keeps the thumb from growing beyond the track. With p 10,
  // height 104 and 20 rows of 10 pixels, m is 200 and the track 80; a scroll of -50 puts the thumb
  // 20 pixels down with a length of 40.
  const int m = std::max(w->count * lh, height - 4);
  if (m > 0) {
    const int track = height - 2 * p - 4;
    thumb(x + width - p - 1, y + p + 2 + (-w->scroll * track / m), p - 2, (height - 4) * track / m);
  }
}

// The closed box, p + 4 pixels high whatever the widget's own height. The open list is drawn
// separately by drawDropDownList.
void drawDropDown(const wgt_Node* w, int x, int y, int width) {
  const int p = ctl_patternSize();
  drw_fillRect(x, y, width, p + 4, w->bgColor);
  focusRing(w, x, y, width - 1, p + 3, kBlack, kWhite);
  drw_rect(x + 1, y + 1, width - 3, p + 1, kDarkGrey);
  drw_pattern(x + width - p - 2, y + 2, DRW_PAT_DOWN, w->bgColor);
  drw_setClip(x + 2, y + 2, width - p - 2, p);
  // The selected index is not range-checked where it is set: a missing option draws nothing.
  if (const wgt_Item* it = itemAt(w, w->cursor)) drw_text(fontOf(w), x + 2, y + 2, it->text, textColour(w), it->length);
}

void drawInputFrame(const wgt_Node* w, int x, int y, int width, int height) {
  drw_fillRect(x, y, width - 1, height - 1, w->bgColor);
  focusRing(w, x, y, width - 1, height - 1, kBlack, kWhite);
  drw_rect(x + 1, y + 1, width - 3, height - 3, kDarkGrey);
}

void drawInput(const wgt_Node* w, int x, int y, int width, int height) {
  drawInputFrame(w, x, y, width, height);
  if (w->textLength == 0) return;
  drw_setClip(x + 2, y + 2, width - 4, height - 4);
  if (w->mode & WGT_INPUT_PASSWORD) {
    drw_password(fontOf(w), x + 2, y + 2, w->text, textColour(w), w->textLength);
  } else {
    drw_text(fontOf(w), x + 2, y + 2, w->text, textColour(w), w->textLength);
  }
}

void drawTextArea(wgt_Node* w, int x, int y, int width, int height) {
  drawInputFrame(w, x, y, width, height);
  if (w->textLength == 0) return;
  const int p = ctl_patternSize(), lh = lineHeight(w);
  // An editable area has no scroll bar and wraps at width - 4; the read-only path below gives up
  // another pattern width for its bar.
  if (w->readOnly == WGT_TEXTAREA_EDITABLE) {
    drw_setClip(x + 2, y + 2, width - 4, height - 4);
    const int breaks = drw_textWrapped(fontOf(w), x + 2, y - w->topLine * lh + 2, w->text, textColour(w), width - 4,
                                       w->textLength, y + height - 2);
    // The last allowed top line is known only after the text was wrapped, so each drawing renews
    // it. With 20 breaks, height 100 and 12-pixel lines it is 20 - 8 + 1 = 13.
    w->lastTopLine = std::max(0, breaks - height / std::max(lh, 1) + 1);
    return;
  }
  drw_setClip(x + 2, y + 2, width - p - 4, height - 4);
  const int breaks = drw_textWrapped(fontOf(w), x + 2, y - w->topLine * lh + 2, w->text, textColour(w), width - p - 4,
                                     w->textLength, y + height - 2);
  // handleTextArea stops scrolling down at this value, so its limit is that of the latest drawing.
  w->lastTopLine = std::max(0, breaks - height / std::max(lh, 1));
  clipView();
  const int track = height - 2 * p - 4;
  drw_fillRect(x + width - p - 2, y + p + 2, p, track, kDarkGrey);
  drw_pattern(x + width - p - 2, y + 2, DRW_PAT_UP, w->bgColor);
  drw_pattern(x + width - p - 2, y + height - p - 2, DRW_PAT_DOWN, w->bgColor);
  const int lines = breaks * lh;
  // Text that fits, or has no lines, fills the track, which also avoids dividing by zero. With a
  // track of 80, height 104 and 200 pixels of text, the thumb is 100 * 80 / 200 = 40 long.
  const int th = (lines < height - 4 || lines <= 0) ? track : (height - 4) * track / lines;
  // Spreads the top lines over the free part of the track: at lastTopLine the thumb touches the
  // lower arrow. With nothing to scroll the offset is 0 and the division is skipped.
  const int off = w->lastTopLine ? (track - th) * w->topLine / w->lastTopLine : 0;
  thumb(x + width - p - 2, y + p + 2 + off, p, th);
}

// ---- Handlers

bool editable(const wgt_Node* w) { return (w->mode & WGT_INPUT_EDITABLE) != 0; }
bool isKey(int code, const view_Event* e, int key) { return code == VIEW_EV_KEY && e->a == key; }
// Clicks of any other button, such as cancel, do not count.
bool isClick(int code, const view_Event* e) { return code == VIEW_EV_CLICK && e->button == VIEW_EVB_SELECT; }

// Tracks the pressed state from the pointer or the select key and names the button as the event's
// target. The pointer path returns -1 and the key path 0, so only the former is passed on.
int handleButton(wgt_Node* w, int code, view_Event* e) {
  if ((code == VIEW_EV_PRESS || code == VIEW_EV_RELEASE) && e->button == VIEW_EVB_SELECT) {
    w->pressed = code == VIEW_EV_PRESS;
    e->target = w;
    redraw();
    return -1;  // the hook sees presses and releases too
  }
  if (isKey(code, e, VIEW_KEY_SELECT_DOWN) || isKey(code, e, VIEW_KEY_SELECT_UP)) {
    w->pressed = e->a == VIEW_KEY_SELECT_DOWN;
    e->target = w;
    redraw();
    return 0;
  }
  return -1;
}

int handleListBox(wgt_Node* w, int code, view_Event* e, int px, int py) {
  // The activate key opens the stepping popup in key mode only, but counts as handled in pointer
  // mode too.
  if (isKey(code, e, VIEW_KEY_ACTIVATE)) {
    if (keyMode()) {
      e->target = w;
      enterPopup(VIEW_POPUP_LIST_STEP, w);
    }
    return 0;
  }
  // wgt_contains answers 0 for a point inside, so any other result leaves the event alone.
  if (!isClick(code, e) || keyMode() || wgt_contains(w, px, py) != 0) return -1;
  const int x = w->absX, y = w->absY, lh = lineHeight(w);
  e->target = w;
  // A click in the right-hand strip only scrolls, by one row: its top 16 pixels go up and its
  // bottom 16 go down, with no change of the selection.
  if (px > x + w->width - kStrip) {
    if (py < y + kStrip) w->scroll = std::min(0, w->scroll + lh);
    if (py > y + w->height - kStrip) {
      // The lowest allowed scroll, at which the last row meets the bottom edge. Height 64 with ten
      // 12-pixel rows gives 60 - 120 = -60; a list that fits gives 0.
      const int floor = std::min(0, (w->height - 4) - lh * w->count);
      w->scroll = std::max(floor, w->scroll - lh);
    }
    redraw();
    return -1;
  }
  // Removes the scroll and the two-pixel border before dividing: 40 pixels below the top edge with
  // scroll -12 and 12-pixel rows is (40 + 12 - 2) / 12 = row 4.
  const int row = (py - w->scroll - y - 2) / std::max(lh, 1);
  // Division truncates toward zero, so a click on the border just above the first row, offset -1
  // or -2, still picks row 0. A click below the last row finds no item.
  wgt_Item* it = (py - w->scroll - y - 2) >= 0 || row == 0 ? itemAt(w, row) : nullptr;
  if (!it) return -1;
  w->cursor = row;
  // Multiple choice toggles the clicked row's mark and leaves the others as they are.
  if (w->multiple) it->mark = it->mark == WGT_ITEM_SELECTED ? WGT_ITEM_UNSELECTED : WGT_ITEM_SELECTED;
  setFlag(VIEW_FLAG_CHANGE);
  redraw();
  return 0;
}

int handleTextArea(wgt_Node* w, int code, view_Event* e, int px, int py) {
  // Only read-only areas are scrolled here. For an editable one the activate key and clicks return
  // -1 untouched.
  const bool readOnly = w->readOnly != WGT_TEXTAREA_EDITABLE;
  if (isKey(code, e, VIEW_KEY_ACTIVATE)) {
    if (!readOnly) return -1;
    e->target = w;
    enterPopup(VIEW_POPUP_TEXTAREA_SCROLL, w);
    return 0;
  }
  if (!isClick(code, e) || keyMode() || !readOnly) return -1;
  const int x = w->absX, y = w->absY;
  if (!(x + w->width - kStrip < px && px <= x + w->width && y <= py && py <= y + w->height)) return -1;
  e->target = w;
  // topLine counts lines, not pixels, and moves by one a click between 0 and lastTopLine.
  if (py < y + kStrip && w->topLine > 0) {
    --w->topLine;
    redraw();
  }
  if (py > y + w->height - kStrip && w->topLine < w->lastTopLine) {
    ++w->topLine;
    redraw();
  }
  return 0;
}

}  // namespace

// ---- Inside the view

int view_internal::lineHeight(const wgt_Node* w) {
  const fnt_Obj* f = fontOf(w);
  // Callers divide by this height, so it must never be 0; without a font, 12 is used.
  return f ? std::max<int>(f->height, 1) : 12;
}

// Releases what the widget owns, its text and items, and leaves image, font and callback data
// alone. The fields are cleared as well, so a second call finds nothing to free.
void view_internal::freeTypeData(wgt_Node* w) {
  if (w->text) E_hostFree(w->text);
  w->text = nullptr;
  w->textLength = 0;
  clearItems(w);
}

// Draws a widget at its absolute position, which must be up to date by then. Types with no look
// here leave through the default case without touching the clip.
void view_internal::drawLook(wgt_Node* w) {
  const int x = w->absX, y = w->absY, width = w->width, height = w->height;
  switch (typeOf(w)) {
    case WGT_BOX: drw_bevel(x, y, width, height, kBlack, kWhite); break;
    case WGT_BUTTON: drawButton(w, x, y, width, height); break;
    case WGT_CHECKBOX: drawMark(w, x, y, DRW_PAT_BOX_CHECKED, DRW_PAT_BOX); break;
    case WGT_RADIO: drawMark(w, x, y, DRW_PAT_RADIO_ON, DRW_PAT_RADIO); break;
    case WGT_LISTBOX: drawListBox(w, x, y, width, height); break;
    case WGT_DROPDOWN: drawDropDown(w, x, y, width); break;
    case WGT_INPUT: drawInput(w, x, y, width, height); break;
    case WGT_TEXTAREA: drawTextArea(w, x, y, width, height); break;
    default: return;
  }
  // The looks narrow the clip to their own inside; it is widened again so that the next widget is
  // not cut.
  clipView();
}

// The list opens below a box whose top lies in the upper half of the view, and above it otherwise.
// In a view 272 high with 12-pixel lines, the list is 64 high: a 20-pixel box at 100 opens it at
// 120, one at 200 opens it at 136.
void view_internal::dropDownListRect(const wgt_Node* w, int* top, int* height) {
  const int l = 5 * lineHeight(w);
  *height = l + 4;
  *top = w->absY < viewHeight() / 2 ? w->absY + w->height : w->absY - *height;
}

// Draws the open list, five rows high however many options there are, from the same rectangle that
// dropDownListRelease tests. The two must agree, or clicks would miss the rows shown.
void view_internal::drawDropDownList(wgt_Node* w) {
  const int p = ctl_patternSize(), lh = lineHeight(w), l = 5 * lh;
  int top = 0, t = 0;
  dropDownListRect(w, &top, &t);
  const int x = w->absX, width = w->width;
  drw_fillRect(x, top, width, t, w->bgColor);
  focusRing(w, x, top, width - 1, l + 3, kBlack, kWhite);
  drw_rect(x + 1, top + 1, width - 2, l + 2, kDarkGrey);
  drw_fillRect(x + width - p - 2, top + p + 2, p, l - 2 * p, kDarkGrey);
  drw_pattern(x + width - p - 2, top + 2, DRW_PAT_UP, w->bgColor);
  drw_pattern(x + width - p - 2, top + l - p + 2, DRW_PAT_DOWN, w->bgColor);
  drw_setClip(x + 2, top + 2, width - p - 2, l);
  int row = top + w->scroll + 2, i = 0;
  for (const wgt_Item* it = w->first; it; it = it->next, ++i, row += lh) {
    const bool lit = i == w->cursor;
    if (lit) drw_fillRect(x + 2, row, width - p - 2, lh, w->fgColor);
    drw_text(fontOf(w), x + 2, row, it->text, lit ? w->bgColor : w->fgColor, it->length);
  }
  clipView();
  // At least the visible five rows, so a short list gets a thumb that fills the track, and the
  // divisor cannot be 0.
  const int m = std::max(w->count * lh, l);
  const int track = t - 2 * p - 4;
  thumb(x + width - p - 2, top + p + 2 + (-w->scroll * track / m), p, l * track / m);
}

// Handles the pointer's release while the list is open: outside it closes the list, on an option
// it selects and closes, and in the right-hand strip it scrolls and leaves the list open.
int view_internal::dropDownListRelease(wgt_Node* w, int px, int py) {
  const int lh = lineHeight(w), l = 5 * lh;
  int top = 0, t = 0;
  dropDownListRect(w, &top, &t);
  const int x = w->absX;
  // Leaving the popup this way keeps the earlier selection.
  if (px < x || px > x + w->width || py < top || py > top + l + 4) {
    endPopup();
    return 0;
  }
  if (px <= x + w->width - kStrip) {
    const int offset = py - w->scroll - top - 2;
    const int row = offset / lh;
    // The blank space under the last option and the top border select nothing, and the list stays
    // open.
    if (offset >= 0 && row < w->count) {
      w->cursor = row;
      endPopup();
    }
    return 0;
  }
  if (py < top + kStrip) w->scroll = std::min(0, w->scroll + lh);
  // The limit is 0 for up to five options; eight options of 12 pixels allow down to 60 - 96 = -36.
  if (py > top + l - 12) w->scroll = std::max(std::min(0, l - lh * w->count), w->scroll - lh);
  view_requestRedraw();
  return 0;
}

// Routes an event to the handler of the widget's type. A handler that takes the event writes the
// widget into e->target; the result tells the caller whether to go on, with -1 leaving the event
// for the hook.
int view_internal::handleEvent(wgt_Node* w, int code, view_Event* e, int px, int py) {
  switch (typeOf(w)) {
    case WGT_BUTTON: return handleButton(w, code, e);
    case WGT_CHECKBOX:
      if (isClick(code, e) || isKey(code, e, VIEW_KEY_ACTIVATE)) {
        // Any value other than 1 turns into 1, so odd values set through wgt_setChecked are
        // normalised by the first click.
        w->checked = w->checked == 1 ? 0 : 1;
        e->target = w;
        redraw();
      }
      return -1;
    case WGT_RADIO:
      if (isClick(code, e) || isKey(code, e, VIEW_KEY_ACTIVATE)) {
        e->target = w;
        wgt_Node* group = w->parent;
        if (is(group, WGT_RADIO_GROUP) && group->selected != w) {
          // The group points to its previous member, so that one can be unchecked without a walk
          // through all children.
          if (is(group->selected, WGT_RADIO)) group->selected->checked = 0;
          w->checked = 1;
          group->selected = w;
          redraw();
        }
      }
      return -1;
    case WGT_LISTBOX: return handleListBox(w, code, e, px, py);
    case WGT_DROPDOWN:
      // The pointer opens the full list as a popup, while the activate key below starts a mode
      // that steps through the options.
      if (isClick(code, e) && !keyMode()) {
        e->target = w;
        enterPopup(VIEW_POPUP_DROPDOWN_LIST, w);
        return 0;
      }
      if (isKey(code, e, VIEW_KEY_ACTIVATE)) {
        e->target = w;
        enterPopup(VIEW_POPUP_DROPDOWN_STEP, w);
        return 0;
      }
      return -1;
    case WGT_INPUT:
      if ((isClick(code, e) && !keyMode()) || isKey(code, e, VIEW_KEY_ACTIVATE)) {
        e->target = w;
        return editable(w) ? -1 : 0;  // an editable input's activation starts the host's text entry
      }
      return -1;
    case WGT_TEXTAREA: return handleTextArea(w, code, e, px, py);
    default: return -1;
  }
}

// ---- Constructors

wgt_Node* wgt_createBox(wgt_Node* parent, const char* text) {
  // A null parent is let through, but a pointer that is no widget is refused before anything is
  // allocated.
  if (parent && !isWidget(parent)) return nullptr;
  Guard g(view_internal::lock());
  bool ok = true;
  // The text is copied before the node is made, so a failed copy leaves the widget tree as it was.
  char* copy = keepText(text, &ok);
  if (!ok) return nullptr;
  wgt_Node* w = makeWidget(parent, WGT_BOX, 64, 20, nullptr, nullptr);
  if (!w) {
    // No widget has taken the copy over yet, so it must be freed here.
    if (copy) E_hostFree(copy);
    return nullptr;
  }
  w->text = copy;
  return w;
}

wgt_Node* wgt_createContainer(wgt_Node* parent) { return makeWidget(parent, WGT_CONTAINER, 64, 20, nullptr, nullptr); }

wgt_Node* wgt_createButton(wgt_Node* parent, const char* text, img_Obj* image, int content) {
  if (parent && !isWidget(parent)) return nullptr;
  Guard g(view_internal::lock());
  bool ok = true;
  char* copy = keepText(text, &ok);
  if (!ok) return nullptr;
  wgt_Node* w = makeWidget(parent, WGT_BUTTON, 64, 20, kGreyFg, kGreyBg);
  if (!w) {
    if (copy) E_hostFree(copy);
    return nullptr;
  }
  w->text = copy;
  w->textLength = copy ? int(strlen(copy)) : 0;
  // Only the pointer is kept: the widget does not free the image, which must therefore live as
  // long as the button shows it.
  w->image = image;
  w->imageContent = content;
  int th = 0;
  const int tw = textWidth(w, copy, &th);
  // The size follows the text with four pixels added: text of 40 x 12 gives a button of 44 x 16.
  // Without text it is 68 x 24, whatever the image's size.
  w->width = int16_t(tw ? tw + 4 : 68);
  w->height = int16_t(tw ? th + 4 : 24);
  return w;
}

namespace {
// Shared by check boxes and radios, which differ only in their type and parent. The height is that
// of the label, and the width leaves 20 pixels more than the label needs.
wgt_Node* makeMark(wgt_Node* parent, uint32_t type, const char* text) {
  Guard g(view_internal::lock());
  bool ok = true;
  char* copy = keepText(text, &ok);
  if (!ok) return nullptr;
  wgt_Node* w = makeWidget(parent, type, 64, 20, kGreyFg, kLightBg);
  if (!w) {
    if (copy) E_hostFree(copy);
    return nullptr;
  }
  w->text = copy;
  int th = 0;
  const int tw = textWidth(w, copy, &th);
  w->width = int16_t(tw + 20);
  w->height = int16_t(th);
  return w;
}
}  // namespace

wgt_Node* wgt_createCheckBox(wgt_Node* parent, const char* text) {
  if (parent && !isWidget(parent)) return nullptr;
  return makeMark(parent, WGT_CHECKBOX, text);
}

// A group has no size and no look; it is the parent that ties its radios together through its
// selected pointer.
wgt_Node* wgt_createGroup(wgt_Node* parent) { return makeWidget(parent, WGT_RADIO_GROUP, 0, 0, nullptr, nullptr); }

wgt_Node* wgt_createRadio(wgt_Node* group, const char* text) {
  // A radio is made only directly under a group, which is why the other radio functions can take
  // its parent for the group.
  if (!is(group, WGT_RADIO_GROUP)) return nullptr;
  // makeMark takes the same lock again, which works because the mutex is recursive.
  Guard g(view_internal::lock());
  wgt_Node* w = makeMark(group, WGT_RADIO, text);
  if (w && !group->selected) group->selected = w;
  return w;
}

wgt_Node* wgt_createHidden(wgt_Node* parent, const char* text) {
  if (parent && !isWidget(parent)) return nullptr;
  Guard g(view_internal::lock());
  // Built as a box and then given another type, all under one lock. drawLook has no case for the
  // new type, so nothing is drawn for it.
  wgt_Node* w = wgt_createBox(parent, text);
  if (w) w->flags = (w->flags & ~WGT_TYPE_MASK) | WGT_HIDDEN;
  return w;
}

wgt_Node* wgt_createListBox(wgt_Node* parent, int multiple) {
  Guard g(view_internal::lock());
  wgt_Node* w = makeWidget(parent, WGT_LISTBOX, 64, 20, kGreyFg, kLightBg);
  if (w) w->multiple = multiple ? 1 : 0;
  return w;
}

wgt_Node* wgt_createDropDown(wgt_Node* parent) {
  Guard g(view_internal::lock());
  wgt_Node* w = makeWidget(parent, WGT_DROPDOWN, 64, 20, kGreyFg, kLightBg);
  // -1 stands for no selection: itemAt finds nothing for it, so the closed box stays empty.
  if (w) w->cursor = -1;
  return w;
}

wgt_Node* wgt_createInput(wgt_Node* parent) {
  Guard g(view_internal::lock());
  wgt_Node* w = makeWidget(parent, WGT_INPUT, 64, 20, kGreyFg, kGreyBg);
  if (w) {
    w->mode = 1;
    // No limit; wgt_inputSetText cuts the text only for values above 0.
    w->maxLength = -1;
  }
  return w;
}

wgt_Node* wgt_createTextArea(wgt_Node* parent) {
  Guard g(view_internal::lock());
  wgt_Node* w = makeWidget(parent, WGT_TEXTAREA, 64, 20, kGreyFg, kGreyBg);
  if (w) {
    w->readOnly = WGT_TEXTAREA_EDITABLE;
    w->topLine = 0;
  }
  return w;
}

wgt_Node* wgt_createFrame(wgt_Node* parent, wgt_PaintFn paint, void* data) {
  Guard g(view_internal::lock());
  wgt_Node* w = makeWidget(parent, WGT_FRAME, 64, 20, nullptr, nullptr);
  if (w) {
    w->paint = paint;
    w->data = data;
    // The content starts at the widget's default size, until wgt_setContentSize gives the page's
    // own.
    w->contentW = 64;
    w->contentH = 20;
    // Each new frame is registered as the main one as it is created.
    view_internal::setMainFrame(w);
  }
  return w;
}

wgt_Node* wgt_createCustom(wgt_Node* parent, wgt_CustomFn callback, void* value1, int value2) {
  Guard g(view_internal::lock());
  wgt_Node* w = makeWidget(parent, WGT_CUSTOM, 64, 20, nullptr, nullptr);
  if (w) {
    w->custom = callback;
    w->data = value1;
    w->value2 = value2;
  }
  return w;
}

// Makes a custom widget that has a pattern function instead of a callback.
wgt_Node* wgt_createPattern(wgt_Node* parent, wgt_PatternFn draw, uint32_t word1, uint32_t word2) {
  Guard g(view_internal::lock());
  wgt_Node* w = makeWidget(parent, WGT_CUSTOM, 64, 20, nullptr, nullptr);
  if (w) {
    w->pattern = draw;
    // data holds a plain number here, not an address, so it must not be dereferenced for such a
    // widget.
    w->data = reinterpret_cast<void*>(uintptr_t(word1));
    w->value2 = int(word2);
  }
  return w;
}

// ---- Operations

int wgt_setButtonImage(wgt_Node* button, img_Obj* image) {
  Guard g(view_internal::lock());
  if (!is(button, WGT_BUTTON)) return -1;
  // The former image is not freed, and the new one shows only if the button was created with image
  // content.
  button->image = image;
  redraw();
  return 0;
}

int wgt_setButtonText(wgt_Node* button, const char* text) {
  Guard g(view_internal::lock());
  if (!is(button, WGT_BUTTON)) return -1;
  bool ok = true;
  // The new copy is made before the old text is freed, so a failure keeps the old text, and
  // passing the button's own text works. The button's size is not measured again.
  char* copy = keepText(text, &ok);
  if (!ok) return -1;
  if (button->text) E_hostFree(button->text);
  button->text = copy;
  button->textLength = copy ? int(strlen(copy)) : 0;
  redraw();
  return 0;
}

int wgt_setChecked(wgt_Node* box, int value) {
  Guard g(view_internal::lock());
  if (!is(box, WGT_CHECKBOX)) return -1;
  // Stored as given: the look shows any nonzero value as checked.
  box->checked = value;
  redraw();
  return 0;
}

int wgt_getChecked(const wgt_Node* box) {
  Guard g(view_internal::lock());
  return is(box, WGT_CHECKBOX) ? box->checked : -1;
}

// Checking a radio unchecks the group's previous member, so that a group never shows two checked.
int wgt_setRadioChecked(wgt_Node* radio, int value) {
  Guard g(view_internal::lock());
  if (!is(radio, WGT_RADIO)) return -1;
  radio->checked = value;
  wgt_Node* group = radio->parent;
  if (value == 1 && is(group, WGT_RADIO_GROUP)) {
    if (group->selected != radio && is(group->selected, WGT_RADIO)) group->selected->checked = 0;
    group->selected = radio;
  }
  redraw();
  return 0;
}

int wgt_getRadioChecked(const wgt_Node* radio) {
  Guard g(view_internal::lock());
  return is(radio, WGT_RADIO) ? radio->checked : -1;
}

wgt_Node* wgt_getRadioGroup(const wgt_Node* radio) {
  Guard g(view_internal::lock());
  return is(radio, WGT_RADIO) ? radio->parent : nullptr;
}

int wgt_listAddItem(wgt_Node* list, const char* text, int index) {
  Guard g(view_internal::lock());
  if (!is(list, WGT_LISTBOX)) return -1;
  wgt_Item* it = newItem(text, 0);
  if (!it) return -1;
  // An index that is negative or past the end appends; 0 puts the item first.
  insertBefore(list, it, (index < 0 || index >= list->count) ? nullptr : itemAt(list, index));
  redraw();
  return 0;
}

int wgt_listRemoveItem(wgt_Node* list, int index) {
  Guard g(view_internal::lock());
  if (!is(list, WGT_LISTBOX) || index < 0 || index >= list->count) return -1;
  wgt_Item* it = itemAt(list, index);
  if (!it) return -1;
  removeItem(list, it);
  // When the row under the cursor goes, the cursor moves to the first row.
  if (list->cursor == index) list->cursor = 0;
  redraw();
  return 0;
}

int wgt_listClear(wgt_Node* list) {
  Guard g(view_internal::lock());
  if (!is(list, WGT_LISTBOX)) return -1;
  clearItems(list);
  list->cursor = 0;
  redraw();
  return 0;
}

int wgt_listCount(wgt_Node* list) {
  Guard g(view_internal::lock());
  if (!is(list, WGT_LISTBOX)) return -1;
  // Counts the real items and stores the result, so the cached count is corrected along the way.
  int n = 0;
  for (const wgt_Item* it = list->first; it; it = it->next) ++n;
  list->count = n;
  return n;
}

// Returns a copy that the caller must free, or null for a missing row or another widget type.
char* wgt_listGetItemText(const wgt_Node* list, int index) {
  Guard g(view_internal::lock());
  return is(list, WGT_LISTBOX) ? itemText(list, index) : nullptr;
}

int wgt_listSelectItem(wgt_Node* list, int index) {
  Guard g(view_internal::lock());
  if (!is(list, WGT_LISTBOX)) return -1;
  // In a single-choice list the cursor is the selection. With multiple choice the mark sits on the
  // item, so the row must exist, and other marked rows stay marked.
  if (!list->multiple) {
    list->cursor = index;
  } else {
    wgt_Item* it = itemAt(list, index);
    if (!it) return -1;
    it->mark = WGT_ITEM_SELECTED;
  }
  redraw();
  return 0;
}

int wgt_listDeselectItem(wgt_Node* list, int index) {
  Guard g(view_internal::lock());
  if (!is(list, WGT_LISTBOX)) return -1;
  // A single-choice list keeps its selection: the call changes nothing there and still returns 0.
  if (list->multiple) {
    wgt_Item* it = itemAt(list, index);
    if (!it) return -1;
    it->mark = WGT_ITEM_UNSELECTED;
  }
  redraw();
  return 0;
}

int wgt_listIsSelected(const wgt_Node* list, int index) {
  Guard g(view_internal::lock());
  if (!is(list, WGT_LISTBOX)) return -1;
  // Answers from the same place that drawListBox reads, the cursor or the item's mark, so it
  // agrees with what is shown. A missing row in a multiple-choice list counts as not selected.
  if (!list->multiple) return index == list->cursor ? 1 : 0;
  const wgt_Item* it = itemAt(list, index);
  return it && it->mark == WGT_ITEM_SELECTED ? 1 : 0;
}

// Options are appended in call order. The key is stored with the option and is what
// wgt_comboRemoveItem searches for.
int wgt_comboAddItem(wgt_Node* combo, const char* text, int key) {
  Guard g(view_internal::lock());
  if (!is(combo, WGT_DROPDOWN)) return -1;
  wgt_Item* it = newItem(text, key);
  if (!it) return -1;
  insertBefore(combo, it, nullptr);
  redraw();
  return 0;
}

int wgt_comboRemoveItem(wgt_Node* combo, int key) {
  Guard g(view_internal::lock());
  if (!is(combo, WGT_DROPDOWN)) return -1;
  // Searches by key, not by position, and stops at the first match, so later options with the same
  // key stay.
  wgt_Item* it = combo->first;
  while (it && it->key != key) it = it->next;
  if (!it) return -1;
  removeItem(combo, it);
  if (key == combo->cursor) combo->cursor = 0;
  redraw();
  return 0;
}

int wgt_comboClear(wgt_Node* combo) {
  Guard g(view_internal::lock());
  if (!is(combo, WGT_DROPDOWN)) return -1;
  clearItems(combo);
  combo->cursor = -1;
  redraw();
  return 0;
}

char* wgt_comboGetItemText(const wgt_Node* combo, int index) {
  Guard g(view_internal::lock());
  return is(combo, WGT_DROPDOWN) ? itemText(combo, index) : nullptr;
}

int wgt_comboSetSelected(wgt_Node* combo, int index) {
  Guard g(view_internal::lock());
  if (!is(combo, WGT_DROPDOWN)) return -1;
  combo->cursor = index;
  redraw();
  return 0;
}

// -1 means either that nothing is selected or that the widget is no drop-down.
int wgt_comboGetSelected(const wgt_Node* combo) {
  Guard g(view_internal::lock());
  return is(combo, WGT_DROPDOWN) ? combo->cursor : -1;
}

// The text is cut after the input's limit of characters (an invalid lead byte ends it); the caller's
// text is left as it is and only the kept bytes are copied.
int wgt_inputSetText(wgt_Node* input, const char* text) {
  Guard g(view_internal::lock());
  if (!is(input, WGT_INPUT)) return -1;
  const int full = text ? int(strlen(text)) : 0;
  int keep = full;
  if (input->maxLength > 0) {
    keep = 0;
    uint32_t code = 0;
    // Steps over whole characters, so a multi-byte one is never split. With a limit of 3, a text
    // of characters 1, 2, 1 and 1 bytes long keeps 4 of its 5 bytes.
    for (int chars = 0; keep < full && chars < input->maxLength; ++chars) {
      const int n = drw_utf8Next(text, keep, full, &code);
      if (!n) break;
      keep += n;
    }
  }
  char* copy = nullptr;
  // Nothing kept means a null text, not an empty copy. The old text is freed only after the new
  // copy has succeeded.
  if (keep > 0) {
    copy = copyText(text, keep);
    if (!copy) return -1;
  }
  if (input->text) E_hostFree(input->text);
  input->text = copy;
  // A length in bytes, although the limit counts characters.
  input->textLength = keep;
  redraw();
  return 0;
}

// Password mode affects the drawing only; the copy returned here holds the text as it was stored.
char* wgt_inputGetText(const wgt_Node* input) {
  Guard g(view_internal::lock());
  if (!is(input, WGT_INPUT)) return nullptr;
  return copyText(input->text ? input->text : "", input->textLength);
}

int wgt_inputSetMaxLength(wgt_Node* input, int characters) {
  Guard g(view_internal::lock());
  if (!is(input, WGT_INPUT)) return -1;
  // Text already in the input is not cut; the limit applies from the next wgt_inputSetText.
  input->maxLength = characters;
  return 0;
}

int wgt_inputSetPassword(wgt_Node* input) {
  Guard g(view_internal::lock());
  if (!is(input, WGT_INPUT)) return -1;
  // Adds the password bit and leaves the others, so the input can be editable at the same time.
  input->mode |= WGT_INPUT_PASSWORD;
  return 0;
}

int wgt_inputSetEditable(wgt_Node* input, int value) {
  Guard g(view_internal::lock());
  if (!is(input, WGT_INPUT)) return -1;
  // Only the editable bit of value counts, and password mode survives the change.
  input->mode = (input->mode & ~WGT_INPUT_EDITABLE) | (uint32_t(value) & WGT_INPUT_EDITABLE);
  return 0;
}

// Answers 0 for yes and -1 for no, so the result must not be used as a truth value.
int wgt_inputIsInput(const wgt_Node* widget) { return is(widget, WGT_INPUT) ? 0 : -1; }

// Inputs keep no selection: the range is reported as empty at 0, and wgt_inputGetSelectedText
// gives null to match.
int wgt_inputGetSelection(const wgt_Node* input, int* start, int* end) {
  if (!is(input, WGT_INPUT)) return -1;
  if (start) *start = 0;
  if (end) *end = 0;
  return 0;
}

char* wgt_inputGetSelectedText(const wgt_Node*) { return nullptr; }

// Replaces the text as wgt_setButtonText does, copy first and free after. The scroll limit
// lastTopLine is measured again at the next drawing.
int wgt_textareaSetText(wgt_Node* area, const char* text) {
  Guard g(view_internal::lock());
  if (!is(area, WGT_TEXTAREA)) return -1;
  bool ok = true;
  char* copy = keepText(text, &ok);
  if (!ok) return -1;
  if (area->text) E_hostFree(area->text);
  area->text = copy;
  area->textLength = copy ? int(strlen(copy)) : 0;
  redraw();
  return 0;
}

char* wgt_textareaGetText(const wgt_Node* area) {
  Guard g(view_internal::lock());
  if (!is(area, WGT_TEXTAREA)) return nullptr;
  return copyText(area->text ? area->text : "", area->textLength);
}

int wgt_textareaSetReadOnly(wgt_Node* area, int value) {
  Guard g(view_internal::lock());
  if (!is(area, WGT_TEXTAREA)) return -1;
  // Any value other than WGT_TEXTAREA_EDITABLE makes the area read-only, which gives it a scroll
  // bar and lets clicks scroll it.
  area->readOnly = value;
  return 0;
}

// 0 for yes and -1 for no, as in wgt_inputIsInput.
int wgt_textareaCheck(const wgt_Node* widget) { return is(widget, WGT_TEXTAREA) ? 0 : -1; }

int wgt_textareaGetSelection(const wgt_Node* area, int* start, int* end) {
  if (!is(area, WGT_TEXTAREA)) return -1;
  if (start) *start = 0;
  if (end) *end = 0;
  return 0;
}

char* wgt_textareaGetSelectedText(const wgt_Node*) { return nullptr; }

int wgt_setFrameData(wgt_Node* frame, void* data) {
  Guard g(view_internal::lock());
  if (!is(frame, WGT_FRAME)) return -1;
  // Only the pointer is replaced; the former data is not freed and stays the caller's to release.
  frame->data = data;
  redraw();
  return 0;
}

int wgt_setScrollPos(wgt_Node* frame, int x, int y) {
  Guard g(view_internal::lock());
  if (!is(frame, WGT_FRAME)) return -1;
  // An axis the host has not enabled keeps its old offset. Negative offsets become 0, but there is
  // no upper limit by the content size.
  if (hostFlags() & VIEW_SCROLL_X) frame->scrollX = std::max(x, 0);
  if (hostFlags() & VIEW_SCROLL_Y) frame->scrollY = std::max(y, 0);
  // The invalidated area starts at the scroll offset, so it is the part of the content now in
  // view.
  return wgt_invalidate(frame, frame->scrollX, frame->scrollY, frame->width, frame->height);
}

int wgt_getScrollPos(const wgt_Node* frame, int* x, int* y) {
  Guard g(view_internal::lock());
  // Both outputs are written even on failure, as 0, so a caller that ignores the result still
  // reads defined values.
  const bool ok = is(frame, WGT_FRAME);
  if (x) *x = ok ? frame->scrollX : 0;
  if (y) *y = ok ? frame->scrollY : 0;
  return ok ? 0 : -1;
}

int wgt_getViewSize(const wgt_Node* frame, int* w, int* h) {
  Guard g(view_internal::lock());
  if (!is(frame, WGT_FRAME)) return -1;
  // The visible size of the frame itself; wgt_getContentSize gives that of the page inside it.
  if (w) *w = frame->width;
  if (h) *h = frame->height;
  return 0;
}

int wgt_setContentSize(wgt_Node* frame, int w, int h) {
  Guard g(view_internal::lock());
  if (!is(frame, WGT_FRAME)) return -1;
  // Only recorded: neither the scroll position nor the screen changes with it.
  frame->contentW = w;
  frame->contentH = h;
  return 0;
}

int wgt_getContentSize(const wgt_Node* frame, int* w, int* h) {
  Guard g(view_internal::lock());
  if (!is(frame, WGT_FRAME)) return -1;
  if (w) *w = frame->contentW;
  if (h) *h = frame->contentH;
  return 0;
}

int wgt_setFrameScrolling(wgt_Node* frame, int value) {
  Guard g(view_internal::lock());
  if (!is(frame, WGT_FRAME)) return -1;
  frame->scrolling1 = value;
  return 0;
}

int wgt_setFrameScrolling2(wgt_Node* frame, int value) {
  Guard g(view_internal::lock());
  if (!is(frame, WGT_FRAME)) return -1;
  frame->scrolling2 = value;
  return 0;
}

// A checked cast: the same pointer for a frame, null for anything else.
wgt_Node* wgt_asFrame(wgt_Node* widget) { return is(widget, WGT_FRAME) ? widget : nullptr; }
// Frames draw no scroll bars of their own, so the answer is no and the width below is 0.
int wgt_frameHasScrollBar(const wgt_Node*) { return 0; }
int wgt_frameScrollBarWidth(const wgt_Node*) { return 0; }
// Links nothing: a widget gets its parent when it is created, and this call only reports whether
// the first argument is a widget.
int wgt_attachChild(wgt_Node* widget, wgt_Node*) { return isWidget(widget) ? 0 : -1; }
int wgt_raise(wgt_Node*, wgt_Node*) { return 0; }
