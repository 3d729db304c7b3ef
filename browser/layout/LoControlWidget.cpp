// The view widgets of the form controls and the register of SELECT boxes (see LoForm.h).
#include <cstdint>

#include "browser/host/os/EMem.h"
#include "browser/host/view/FormControl.h"
#include "browser/host/view/View.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoForm.h"
#include "browser/layout/LoStyle.h"
#include "browser/layout/LoTask.h"
#include "browser/layout/LoWidget.h"

namespace {

// Gives form control boxes their view widgets and keeps a register that leads from a SELECT's
// widget back to its box. lo_buildControlWidget is the way in: the first call for a box creates
// the widget through newWidget and stores it in the box, and later calls reuse it, refill a SELECT
// and place the widget again. The creation functions finish in dress, which applies the box's
// style. The register is a singly linked list behind an empty head node, with entries tagged by
// session so that a whole session can be dropped at once. An entry must go before its box is
// freed, because a lookup reads the widget out of the box.
struct lo_SelectRegister {
  int session;
  lo_Box* select;
  lo_SelectRegister* next;
};

// The register's head node; its `next` is the first entry. Made on first use.
lo_SelectRegister* gSelects = nullptr;

wgt_Node* widgetOf(const lo_Box* box) { return static_cast<wgt_Node*>(box->widget); }

// Splits a 0xRRGGBB value into red, green and blue: 0xFF8000 gives 255, 128, 0. Bits above the low
// 24 are ignored.
void rgb(uint32_t colour, int out[3]) {
  out[0] = int(colour >> 16 & 0xFF);
  out[1] = int(colour >> 8 & 0xFF);
  out[2] = int(colour & 0xFF);
}

// The colours, focus frame colour and (unless it is a mark) font of a new control widget; a disabled
// control's widget is disabled.
wgt_Node* dress(wgt_Node* w, const lo_Box* box, bool font) {
  // Null passes through, so a caller can hand in the result of a create call unchecked.
  if (!w) return nullptr;
  const css_Style* s = box->style;
  int fg[3], bg[3], focus[3];
  rgb(s->color, fg);
  rgb(s->bgColor, bg);
  rgb(s->focusColor, focus);
  wgt_setColors(w, fg, bg);
  wgt_setFocusColor(w, focus[0], focus[1], focus[2]);
  // The style holds its font as const while the widget call wants a mutable pointer, hence the
  // casts. Without a font in the style the widget keeps the one it was created with.
  if (font && s->font) wgt_setFont(w, const_cast<fnt_Obj*>(static_cast<const fnt_Obj*>(s->font)));
  wgt_attachChild(w, nullptr);
  if (box->disabled) wgt_setEnabled(w, 0);
  return w;
}

wgt_Node* lo_newInputWidget(wgt_Node* parent, lo_Box* box) {
  const lo_TextFieldData* f = lo_fieldData(box);
  wgt_Node* w = wgt_createInput(parent);
  if (!w) return nullptr;
  // The text goes in before the limit, so a longer initial text is shown whole.
  wgt_inputSetText(w, f->value ? f->value : "");
  if (f->subtype == LO_FIELD_PASSWORD) wgt_inputSetPassword(w);
  if (f->readOnly) wgt_inputSetEditable(w, 0);
  // A negative maxLength means no limit; 0 is a real limit and is passed on.
  if (f->maxLength >= 0) wgt_inputSetMaxLength(w, f->maxLength);
  return dress(w, box, true);
}

wgt_Node* lo_newTextAreaWidget(wgt_Node* parent, lo_Box* box) {
  const lo_TextFieldData* f = lo_fieldData(box);
  wgt_Node* w = wgt_createTextArea(parent);
  if (!w) return nullptr;
  wgt_textareaSetText(w, f->value ? f->value : "");
  if (f->readOnly) wgt_textareaSetReadOnly(w, 1);
  return dress(w, box, true);
}

wgt_Node* lo_newCheckBoxWidget(wgt_Node* parent, lo_Box* box) {
  wgt_Node* w = wgt_createCheckBox(parent, nullptr);
  if (w) wgt_setChecked(w, lo_toggleData(box)->checked);
  return dress(w, box, false);
}

wgt_Node* lo_newButtonWidget(wgt_Node* parent, lo_Box* box) {
  const char* caption = lo_inputButtonData(box)->caption;
  return dress(wgt_createButton(parent, caption ? caption : "", nullptr, 0), box, true);
}

wgt_Node* lo_newDropDownWidget(wgt_Node* parent, lo_Box* box) { return dress(wgt_createDropDown(parent), box, true); }

wgt_Node* lo_newListBoxWidget(wgt_Node* parent, lo_Box* box) {
  return dress(wgt_createListBox(parent, lo_selectData(box)->multiple), box, true);
}

// Radio widgets live inside a group widget. The first radio of a group creates it, and a later one
// asks the previous radio's widget for it; if that radio has no widget yet, a new group is made.
wgt_Node* lo_newRadioWidget(wgt_Node* parent, lo_Box* box) {
  lo_Box* prev = lo_radioGroupPrev(box);
  wgt_Node* group = prev && prev->widget ? wgt_getRadioGroup(widgetOf(prev)) : nullptr;
  const bool made = !group;
  if (made && !(group = wgt_createGroup(parent))) return nullptr;
  // The group is shown here because lo_buildControlWidget shows just the radio widget it gets
  // back.
  if (made) wgt_show(group);
  wgt_Node* w = wgt_createRadio(group, nullptr);
  if (!w) {
    // Only a group made by this call is destroyed; one taken from the previous radio still holds
    // that radio.
    if (made) wgt_destroy(group);
    return nullptr;
  }
  wgt_setRadioChecked(w, lo_toggleData(box)->checked);
  return dress(w, box, false);
}

// Fills a SELECT's widget with its options; a drop-down keeps exactly one selected option, the last
// selected one, or the first when none is.
void fillSelect(lo_Box* box) {
  lo_SelectData* s = lo_selectData(box);
  wgt_Node* w = widgetOf(box);
  if (lo_isListBox(s)) {
    // Cleared first, since this runs again on every rebuild and would otherwise append the options
    // a second time.
    wgt_listClear(w);
    int i = 0;
    for (lo_Option* o = s->first; o; o = o->next, ++i) {
      wgt_listAddItem(w, o->label, -1);
      fctl_setOptionSelected(box, i, o->selected ? 1 : 0);
    }
    return;
  }
  wgt_comboClear(w);
  // With A, B and C where B and C are selected, k ends at 2 and the second pass clears B. With
  // none selected, A's flag is set and k becomes 0. An empty SELECT leaves k at -1, which goes to
  // the widget as it is.
  int k = -1, i = 0;
  for (lo_Option* o = s->first; o; o = o->next, ++i) {
    wgt_comboAddItem(w, o->label, i);
    if (o->selected) k = i;
  }
  if (k < 0 && s->first) {
    s->first->selected = 1;
    k = 0;
  }
  i = 0;
  for (lo_Option* o = s->first; o; o = o->next, ++i)
    if (i != k) o->selected = 0;
  wgt_comboSetSelected(w, k);
}

// Picks the creation function by box kind. The box's data and style must be set, as the functions
// read both without a test; lo_buildControlWidget checks them beforehand.
wgt_Node* newWidget(wgt_Node* parent, lo_Box* box) {
  switch (box->kind) {
    case LO_BOX_TEXTFIELD:
      return lo_fieldData(box)->subtype == LO_FIELD_TEXTAREA ? lo_newTextAreaWidget(parent, box)
                                                             : lo_newInputWidget(parent, box);
    case LO_BOX_CHECKBOX: return lo_newCheckBoxWidget(parent, box);
    case LO_BOX_RADIO: return lo_newRadioWidget(parent, box);
    case LO_BOX_INPUTBUTTON: return lo_newButtonWidget(parent, box);
    case LO_BOX_SELECT:
      return lo_isListBox(lo_selectData(box)) ? lo_newListBoxWidget(parent, box) : lo_newDropDownWidget(parent, box);
    default: return nullptr;
  }
}

// ---- What the view's form-control service reads of a box

wgt_Node* accessWidget(const lo_Box* box) { return lo_isControlBox(box) ? widgetOf(box) : nullptr; }
int accessIsTextArea(const lo_Box* box) {
  return box->kind == LO_BOX_TEXTFIELD && box->data &&
                 lo_fieldData(const_cast<lo_Box*>(box))->subtype == LO_FIELD_TEXTAREA
             ? 1
             : 0;
}
int accessIsDisabled(const lo_Box* box) { return box->disabled ? 1 : 0; }

}  // namespace

// Boxes of other kinds are accepted and left alone, so the caller need not sort out the controls
// first.
int lo_buildControlWidget(wgt_Node* parent, lo_Box* box) {
  switch (box->kind) {
    case LO_BOX_TEXTFIELD:
    case LO_BOX_CHECKBOX:
    case LO_BOX_RADIO:
    case LO_BOX_INPUTBUTTON:
    case LO_BOX_SELECT: break;
    default: return LO_WIDGET_OK;
  }
  // A control without its record or style is skipped and still reports success; the error result
  // is kept for a widget that could not be created.
  if (!box->data || !box->style) return LO_WIDGET_OK;
  wgt_Node* w = widgetOf(box);
  const bool made = !w;
  if (made) {
    if (!(w = newWidget(parent, box))) return LO_WIDGET_ERROR;
    // A SELECT's widget is stored at once: filling it reaches the widget through the box.
    box->widget = w;
  }
  if (box->kind == LO_BOX_SELECT) fillSelect(box);
  const css_Style* s = box->style;
  // The widget covers the content area only. With x 10, width 100 and a margin of 4, border of 1
  // and padding of 2 on both sides, left is 17 and the width is 100 - 14 = 86.
  const int left = box->x + s->margin[CSS_SIDE_LEFT] + s->borderWidth[CSS_SIDE_LEFT] + s->padding[CSS_SIDE_LEFT];
  const int top = box->y + s->margin[CSS_SIDE_TOP] + s->borderWidth[CSS_SIDE_TOP] + s->padding[CSS_SIDE_TOP];
  const int width =
      box->width - (s->margin[CSS_SIDE_LEFT] + s->margin[CSS_SIDE_RIGHT] + s->borderWidth[CSS_SIDE_LEFT] +
                    s->borderWidth[CSS_SIDE_RIGHT] + s->padding[CSS_SIDE_LEFT] + s->padding[CSS_SIDE_RIGHT]);
  const int height =
      box->height - (s->margin[CSS_SIDE_TOP] + s->margin[CSS_SIDE_BOTTOM] + s->borderWidth[CSS_SIDE_TOP] +
                     s->borderWidth[CSS_SIDE_BOTTOM] + s->padding[CSS_SIDE_TOP] + s->padding[CSS_SIDE_BOTTOM]);
  wgt_setPosition(w, left, top);
  wgt_setSize(w, width, height);
  // Shown after it has its place and size, and only on creation, so a rebuild does not change the
  // visibility of an existing widget.
  if (made) wgt_show(w);
  return LO_WIDGET_OK;
}

void lo_setControlAccess() {
  // Static, so the address handed over stays valid after this function returns.
  static const fctl_BoxAccess access{accessWidget, accessIsTextArea, accessIsDisabled};
  fctl_setBoxAccess(&access);
}

// ---- The SELECT register

void lo_selectRegisterAdd(lo_Box* select) {
  lo_Box* doc = select ? lo_documentOf(select) : nullptr;
  // The head comes zeroed, so the list starts empty. If memory runs out, here or for the entry,
  // the SELECT simply stays unregistered.
  if (!gSelects && !(gSelects = static_cast<lo_SelectRegister*>(E_calloc(nullptr, sizeof(lo_SelectRegister))))) return;
  auto* e = static_cast<lo_SelectRegister*>(E_calloc(nullptr, sizeof(lo_SelectRegister)));
  if (!e) return;
  // Session 0 stands for a SELECT with no document or no document data.
  e->session = doc && doc->data ? lo_docData(doc)->session : 0;
  e->select = select;
  // Starting at the head node means there is a node to append to even when the list is empty.
  // Entries stay in the order they were added.
  lo_SelectRegister* last = gSelects;
  while (last->next) last = last->next;
  last->next = e;
}

// Compares with the widget the box holds now, so a SELECT may be registered before its widget
// exists.
lo_Box* lo_selectRegisterFind(wgt_Node* widget) {
  for (lo_SelectRegister* e = gSelects ? gSelects->next : nullptr; e; e = e->next)
    if (e->select->widget == widget) return e->select;
  return nullptr;
}

namespace {

template <typename Drop>
void dropEntries(Drop drop) {
  if (!gSelects) return;
  // prev moves on only past a kept entry, so neighbouring entries that both match are dropped too.
  // The head node is not offered to the test.
  for (lo_SelectRegister* prev = gSelects; prev->next;) {
    lo_SelectRegister* e = prev->next;
    if (drop(e)) {
      prev->next = e->next;
      E_free(nullptr, e);
    } else {
      prev = e;
    }
  }
}

}  // namespace

// Session 0 drops the entries of every session.
void lo_selectRegisterDrop(int session) {
  dropEntries([session](const lo_SelectRegister* e) { return session == 0 || e->session == session; });
}

// Drops every entry of this box, so one added twice leaves nothing behind.
void lo_selectRegisterRemove(lo_Box* select) {
  dropEntries([select](const lo_SelectRegister* e) { return e->select == select; });
}

// The entries go first, since they are reached through the head. Resetting the pointer lets a
// later add start a new register.
void lo_selectRegisterFree() {
  lo_selectRegisterDrop(0);
  if (gSelects) E_free(nullptr, gSelects);
  gSelects = nullptr;
}
