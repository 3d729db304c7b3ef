// The form-control facade (see FormControl.h).
#include "browser/host/view/FormControl.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "browser/host/os/EMem.h"

namespace {

// Turns operations on layout boxes into calls on the widgets behind them, and works out the pixel
// sizes of controls and runs of text. Box operations look up the widget through the table kept
// here and stop when there is none; the text operations then ask the same table which of the two
// text controls they face. The measuring functions take no box and work from fonts, texts and
// counts. Until fctl_setBoxAccess fills the table, every box counts as having no widget.
fctl_BoxAccess gAccess{};

// Only an answer of exactly 1 means a text area; without the callback a box is handled as a
// single-line input.
bool textArea(const lo_Box* box) { return gAccess.isTextArea && gAccess.isTextArea(box) == 1; }

// A copy of the text with a carriage return before every line feed that has none.
char* withCarriageReturns(const char* text, int* length) {
  // The first pass counts bytes for the allocation and the second writes them, so both must use
  // the same test or the copy overruns its memory. "a\nb\r\n" counts 1+2+1+1+1 = 6: the first line
  // feed gains a carriage return, the second already has one.
  int n = 0;
  const int len = int(strlen(text));
  for (int i = 0; i < len; ++i) n += (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ? 2 : 1;
  auto* out = static_cast<char*>(E_hostMalloc(size_t(n) + 1));
  if (!out) return nullptr;
  int k = 0;
  for (int i = 0; i < len; ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out[k++] = '\r';
    out[k++] = text[i];
  }
  out[k] = 0;
  *length = k;
  // The caller owns the copy and gives it back with E_hostFree; length is set only on success.
  return out;
}

// With length 10 and size 4 it copies 4 bytes and puts the 0 at buffer[4], the byte past size. A
// negative size copies nothing but still writes the 0.
int copyOut(const char* text, int length, char* buffer, int size) {
  if (!buffer) return length;
  const int n = size < 0 ? 0 : (length < size ? length : size);
  memcpy(buffer, text, size_t(n));
  buffer[n] = 0;
  return n;
}

bool breakAfter(uint32_t c) { return c == ' ' || c == '-'; }

bool cjk(uint32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x31BF) || (c >= 0x31F0 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FAF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF);
}

// The UTF-8 character at text[pos] of up to three bytes; 0 ends the walk.
int char3(const char* text, int pos, int length, uint32_t* code) {
  const int n = drw_utf8Next(text, pos, length, code);
  return n > 3 ? 0 : n;
}

// Sizes of many columns or rows stop at the largest int instead of wrapping.
int saturated(int64_t v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v); }

}  // namespace

// The table is copied, so the caller's struct need not outlive the call; null puts the empty table
// back.
void fctl_setBoxAccess(const fctl_BoxAccess* access) { gAccess = access ? *access : fctl_BoxAccess{}; }

// A null box and a missing callback both come out as "no widget", so callers have a single result
// to test.
wgt_Node* fctl_widget(const lo_Box* box) { return box && gAccess.widget ? gAccess.widget(box) : nullptr; }

int fctl_isDisabled(const lo_Box* box) {
  // The layout's own answer wins; the widget's flag counts only without that callback, and a box
  // without a widget is then enabled.
  if (gAccess.isDisabled) return gAccess.isDisabled(box) ? 1 : 0;
  wgt_Node* w = fctl_widget(box);
  if (!w) return 0;
  std::lock_guard<std::recursive_mutex> g(view_internal::lock());
  return view_internal::isWidget(w) && (w->flags & WGT_DISABLED) ? 1 : 0;
}

int fctl_setText(lo_Box* box, const char* text) {
  wgt_Node* w = fctl_widget(box);
  if (!w) return FCTL_NO_WIDGET;
  if (textArea(box)) {
    wgt_textareaSetText(w, text);
  } else {
    wgt_inputSetText(w, text);
  }
  return 0;
}

int lay_copyTextAreaText(wgt_Node* w, char* buffer, int size) {
  // The widget operation hands out a copy, which is freed as soon as it is converted. When no text
  // can be had, a buffer with room is left as an empty string. With a null buffer the result
  // includes the added carriage returns, so it can exceed the length of the widget's text.
  char* text = wgt_textareaGetText(w);
  if (!text) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  int length = 0;
  char* converted = withCarriageReturns(text, &length);
  E_hostFree(text);
  if (!converted) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  const int n = copyOut(converted, length, buffer, size);
  E_hostFree(converted);
  return n;
}

int lay_copyInputText(wgt_Node* w, char* buffer, int size) {
  char* text = wgt_inputGetText(w);
  if (!text) return 0;
  const int n = copyOut(text, int(strlen(text)), buffer, size);
  E_hostFree(text);
  return n;
}

int fctl_getText(lo_Box* box, char* buffer, int size) {
  wgt_Node* w = fctl_widget(box);
  if (!w) return FCTL_NO_WIDGET;
  return textArea(box) ? lay_copyTextAreaText(w, buffer, size) : lay_copyInputText(w, buffer, size);
}

int fctl_setSelection(lo_Box* box, const char*, int, int) {
  wgt_Node* w = fctl_widget(box);
  if (!w) return FCTL_NO_WIDGET;
  if (textArea(box)) return 0;
  return wgt_inputIsInput(w) == 0 ? 0 : -1;
}

int fctl_getSelection(lo_Box* box, int* start, int* end) {
  if (!fctl_widget(box)) return FCTL_NO_WIDGET;
  if (start) *start = 0;
  if (end) *end = 0;
  return 0;
}

int fctl_getSelectedText(lo_Box* box, char** text) {
  if (!fctl_widget(box)) return FCTL_NO_WIDGET;
  if (textArea(box) && text) *text = nullptr;
  return 0;
}

int fctl_select(lo_Box* box) { return fctl_widget(box) ? 0 : FCTL_NO_WIDGET; }

int fctl_measureInput(const fnt_Obj* font, int columns, int* w, int* h) {
  // 20 columns of a font whose 'x' advances 8 give 20 * 8 + 4 = 164. The product is formed in 64
  // bits so that saturated sees the true value.
  if (w) *w = saturated(int64_t(columns) * fnt_advance(font, 'x') + 4);
  if (h) *h = (font ? font->height : 0) + 4;
  return 0;
}

int fctl_measureTextArea(const fnt_Obj* font, int rows, int columns, int* w, int* h) {
  if (w) *w = saturated(int64_t(columns) * fnt_advance(font, 'x') + 4);
  // 5 rows of a font 16 high give 84; without a font only the 4 remain.
  if (h) *h = saturated(int64_t(rows) * (font ? font->height : 0) + 4);
  return 0;
}

int fctl_setChecked(lo_Box* box, int value) {
  wgt_Node* w = fctl_widget(box);
  if (!w) return FCTL_NO_WIDGET;
  wgt_setChecked(w, value);
  return 0;
}

int fctl_getChecked(lo_Box* box) {
  wgt_Node* w = fctl_widget(box);
  return w ? wgt_getChecked(w) : FCTL_NO_WIDGET;
}

int fctl_setRadioChecked(lo_Box* box, int value) {
  wgt_Node* w = fctl_widget(box);
  if (!w) return FCTL_NO_WIDGET;
  wgt_setRadioChecked(w, value);
  return 0;
}

int fctl_getRadioChecked(lo_Box* box) {
  wgt_Node* w = fctl_widget(box);
  return w ? wgt_getRadioChecked(w) : FCTL_NO_WIDGET;
}

int fctl_measureCheckBox(int* w, int* h) {
  if (w) *w = 4;
  if (h) *h = 4;
  return 0;
}

int fctl_measureRadio(int* w, int* h) { return fctl_measureCheckBox(w, h); }

int fctl_measureButton(const fnt_Obj* font, const char* text, int length, int* w, int* h) {
  int tw = 0, th = 0;
  fnt_getTextExtent(font, text, length, &tw, &th);
  if (w) *w = tw + 4;
  if (h) *h = th + 4;
  return 0;
}

int fctl_setSelectedIndex(lo_Box* box, int index) {
  wgt_Node* w = fctl_widget(box);
  if (!w) return FCTL_NO_WIDGET;
  wgt_comboSetSelected(w, index);
  return 0;
}

int fctl_getSelectedIndex(lo_Box* box) {
  wgt_Node* w = fctl_widget(box);
  return w ? wgt_comboGetSelected(w) : FCTL_NO_WIDGET;
}

int fctl_measureDropDown(const fnt_Obj* font, const char* text, int factor, int* w, int* h) {
  // An empty text is measured as "x", so that the control still gets the height of a line.
  if (!text || !*text) text = "x";
  int tw = 0, th = 0;
  fnt_getTextExtent(font, text, int(strlen(text)), &tw, &th);
  // The factor scales the text only, not the added 26: a text 40 wide with factor 2 gives 106.
  if (w) *w = factor * tw + 26;
  if (h) *h = th + 4;
  return 0;
}

int fctl_setOptionSelected(lo_Box* box, int index, int on) {
  wgt_Node* w = fctl_widget(box);
  if (!w) return FCTL_NO_WIDGET;
  // Only 1 selects; other values, nonzero ones included, deselect.
  if (on == 1) {
    wgt_listSelectItem(w, index);
  } else {
    wgt_listDeselectItem(w, index);
  }
  return 0;
}

int fctl_isOptionSelected(lo_Box* box, int index) {
  wgt_Node* w = fctl_widget(box);
  return w ? wgt_listIsSelected(w, index) : FCTL_NO_WIDGET;
}

int fctl_measureListBox(const fnt_Obj* font, const char* text, int rows, int* w, int* h) {
  if (!text || !*text) text = "x";
  int tw = 0, th = 0;
  fnt_getTextExtent(font, text, int(strlen(text)), &tw, &th);
  if (w) *w = tw + 20;
  if (h) *h = saturated(int64_t(rows) * th + 4);
  return 0;
}

void fctl_measureText(const fnt_Obj* font, const char* text, int length, int* w, int* h) {
  fnt_getTextExtent(font, text, length, w, h);
}

// Adds up character widths into a piece and hands the piece to closePiece at each break
// opportunity. With characters 10 wide and width 60, "ab cd ef" splits into "ab ", "cd " and "ef":
// the first two reach exactly 60, the third would reach 80, so the result is 6 and w is 60. A
// space counts in the piece it ends.
int fctl_fitText(const fnt_Obj* font, const char* text, int length, int width, int limit, int* w) {
  if (!text) return 0;
  int fitted = 0, fittedWidth = 0;  // bytes and width of the pieces that fit
  int pos = 0, pieceStart = 0, pieceWidth = 0;
  uint32_t code = 0, prev = 0;
  bool first = true;
  auto closePiece = [&](int end) {
    // An empty piece always fits, so an empty text ends with result 0 and width 0.
    if (end == pieceStart) return true;
    if (fittedWidth + pieceWidth > width) {
      // A first piece 50 wide in a width of 40 is still taken whole with limit 45, but gives 0
      // with limit 50 or -1; w is 50 in all three cases.
      if (first) {
        if (w) *w = pieceWidth;
        fitted = (limit >= 0 && limit < pieceWidth) ? end - pieceStart : 0;
      } else if (w) {
        *w = fittedWidth;
      }
      return false;
    }
    fittedWidth += pieceWidth;
    fitted = end;
    first = false;
    pieceStart = end;
    pieceWidth = 0;
    return true;
  };
  while (pos < length) {
    const int n = char3(text, pos, length, &code);
    if (!n) break;
    // A break opportunity before a CJK character and before anything that follows a space, a hyphen
    // or a CJK character.
    if (pos > pieceStart && (cjk(code) || breakAfter(prev) || cjk(prev))) {
      if (!closePiece(pos)) return fitted;
    }
    pieceWidth += fnt_advance(font, code);
    pos += n;
    prev = code;
  }
  // The last piece has no break behind it, so it is closed here, also when the walk stopped early.
  if (!closePiece(pos)) return fitted;
  if (w) *w = fittedWidth;
  return fitted;
}

char* fctl_getOptionText(lo_Box* box, int index) {
  wgt_Node* w = fctl_widget(box);
  if (!w) return nullptr;
  // The drop-down is asked only after the list box operation found nothing, so callers need not
  // know which control the box holds.
  char* text = wgt_listGetItemText(w, index);
  return text ? text : wgt_comboGetItemText(w, index);
}
