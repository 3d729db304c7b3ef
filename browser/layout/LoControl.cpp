// The box builders of the form controls (see LoForm.h): one box per control with its kind record,
// its default colours, its measured size, its focus entry and its place in its form.
#include <algorithm>
#include <cstring>

#include "browser/host/os/EMem.h"
#include "browser/host/view/Draw.h"
#include "browser/host/view/FormControl.h"
#include "browser/host/view/View.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoBuild.h"
#include "browser/layout/LoElements.h"
#include "browser/layout/LoFocus.h"
#include "browser/layout/LoForm.h"
#include "browser/layout/LoImage.h"
#include "browser/layout/LoStyle.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/dom/DomApi.h"

namespace {

// Builds and measures the boxes of INPUT, SELECT, OPTION, TEXTAREA and BUTTON. A builder gets an
// inline box, hangs the control's record on box->data, sets default colours and lets the cascade
// override them; controls sized here are measured after that, because the size depends on the
// final font and lengths. The control is then entered in the focus list and its form. SELECT and
// TEXTAREA are completed by their close handlers, since options and text come from child nodes.
// lo_measureControl later repeats the measurement from the stored records.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kFace = 0xCCCCCC;
constexpr uint32_t kLight = 0xEEEEEE;
constexpr uint32_t kShadow = 0x444444;
constexpr int kControlMargin = 2;
constexpr int kButtonPadding = 2;
constexpr int kButtonBorder = 2;
constexpr int kDefaultColumns = 10;
constexpr int kDefaultRows = 2;
// "参照" (browse), the caption of a file control's button.
constexpr const char* kBrowseCaption = "\xE5\x8F\x82\xE7\x85\xA7";

// The builders that ask this make no box for a control nested in a BUTTON.
bool insideButton(lo_Box* parent) { return lo_findElement(parent, LO_EL_BUTTON) != nullptr; }

// A NULL text is passed on with length 0, so strlen never sees it.
char* copyText(const char* text) { return lo_copyText(text, text ? int(std::strlen(text)) : 0); }

void freeText(char*& text) {
  if (text) E_free(nullptr, text);
  // Clearing the caller's pointer makes a second call on the same field harmless.
  text = nullptr;
}

// A control box of the element's id with its style initialised and a zeroed record (NULL on no memory).
lo_Box* controlBox(dom_Node* node, lo_Box* parent, lo_Box* after, int elementId, size_t recordSize) {
  // The record is allocated before the box, so running out of memory here leaves nothing to take
  // out of the box tree. A size of 0 is for callers that attach their record later or need none.
  void* data = recordSize ? E_calloc(nullptr, recordSize) : nullptr;
  if (recordSize && !data) return nullptr;
  lo_Box* box = lo_newInlineBox(node, parent, after);
  if (!box) {
    if (data) E_free(nullptr, data);
    return nullptr;
  }
  box->elementId = int16_t(elementId);
  box->data = data;
  return box;
}

void setMargins(lo_Box* box, int16_t m) {
  for (int16_t& v : box->style->margin) v = m;
}

void setColours(lo_Box* box, uint32_t text, uint32_t background) {
  box->style->color = text;
  box->style->bgColor = background;
}

int mWidth(const css_Style* s) {
  int w = 0, h = 0;
  if (s->font) fnt_getTextExtent(static_cast<const fnt_Obj*>(s->font), "m", 1, &w, &h);
  // Without a font, or when it measures nothing, the em width of the setup stands in; with no
  // setup either, the result is 0.
  if (w == 0 && lo_state.setup) w = lo_state.setup->emWidth;
  return w;
}

// The box's size from its content size: a pixel width or height of the style wins, then the margins,
// borders and paddings are added.
void lo_setContentSize(lo_Box* box, int w, int h) {
  const css_Style* s = box->style;
  // A percentage is not resolved here, so the measured width stays. With content of 100, a style
  // width of 80 px, margins of 2 and no border or padding, the box becomes 80 + 2 + 2 = 84 wide.
  if ((s->sizeUnits & CSS_WIDTH_MASK) == CSS_WIDTH_PX) w = s->width;
  if ((s->sizeUnits & CSS_HEIGHT_MASK) == CSS_HEIGHT_PX) h = s->height;
  // The limit applies to the content alone; the edges added below can take the box past it.
  w = std::min(w, LO_MAX_LENGTH);
  h = std::min(h, LO_MAX_LENGTH);
  box->width = w + s->margin[CSS_SIDE_LEFT] + s->margin[CSS_SIDE_RIGHT] + s->borderWidth[CSS_SIDE_LEFT] +
               s->borderWidth[CSS_SIDE_RIGHT] + s->padding[CSS_SIDE_LEFT] + s->padding[CSS_SIDE_RIGHT];
  box->height = h + s->margin[CSS_SIDE_TOP] + s->margin[CSS_SIDE_BOTTOM] + s->borderWidth[CSS_SIDE_TOP] +
                s->borderWidth[CSS_SIDE_BOTTOM] + s->padding[CSS_SIDE_TOP] + s->padding[CSS_SIDE_BOTTOM];
}

const fnt_Obj* fontOf(const lo_Box* box) { return static_cast<const fnt_Obj*>(box->style->font); }

void lo_sizeInputButton(lo_Box* box, const char* caption) {
  int w = 0, h = 0;
  if (caption && *caption) {
    fctl_measureButton(fontOf(box), caption, int(std::strlen(caption)), &w, &h);
  } else {
    // With no caption to measure, the content is a square two "m" wide, so the button does not
    // collapse to its borders.
    w = h = 2 * mWidth(box->style);
  }
  lo_setContentSize(box, w, h);
}

// Check boxes and radio buttons are squares two "m" wide.
void lo_sizeCheckbox(lo_Box* box) {
  const int side = 2 * mWidth(box->style);
  lo_setContentSize(box, side, side);
}

void lo_sizeRadio(lo_Box* box) { lo_sizeCheckbox(box); }

// A text area of its columns and rows, or a one-line field of its size in characters; the defaults
// where none is given.
void lo_sizeTextarea(lo_Box* box, int cols, int rows) {
  int w = 0, h = 0;
  // The measuring call takes rows before columns, the reverse of this function's own order. The
  // builder stores 0 for a missing or zero COLS or ROWS, which selects 10 columns and 2 rows here.
  fctl_measureTextArea(fontOf(box), rows > 0 ? rows : kDefaultRows, cols > 0 ? cols : kDefaultColumns, &w, &h);
  lo_setContentSize(box, w, h);
}

void lo_sizeTextInput(lo_Box* box, int size) {
  int w = 0, h = 0;
  fctl_measureInput(fontOf(box), size > 0 ? size : kDefaultColumns, &w, &h);
  lo_setContentSize(box, w, h);
}

void measureField(lo_Box* box) {
  const lo_TextFieldData* f = lo_fieldData(box);
  // size holds columns for a text area and characters for a one-line field; rows counts only for
  // the former.
  if (f->subtype == LO_FIELD_TEXTAREA)
    lo_sizeTextarea(box, f->size, f->rows);
  else
    lo_sizeTextInput(box, f->size);
}

// A SELECT measures its widest and tallest option: as a drop-down, or as a list box of its rows.
void lo_sizeSelect(lo_Box* box) {
  const lo_SelectData* s = lo_selectData(box);
  int w = 0, h = 0;
  const lo_Option* widest = nullptr;
  // Starting at -1 lets even an option of zero width be picked, and the strict comparison below
  // keeps the first of equally wide ones. The measured height plays no part in the choice.
  int widestWidth = -1;
  for (const lo_Option* o = s->first; o; o = o->next) {
    int tw = 0, th = 0;
    fctl_measureText(fontOf(box), o->label, int(std::strlen(o->label)), &tw, &th);
    if (tw > widestWidth) {
      widestWidth = tw;
      widest = o;
    }
  }
  // A SELECT without options, as it is when first built, is measured with an empty text.
  const char* text = widest ? widest->label : "";
  if (lo_isListBox(s)) {
    fctl_measureListBox(fontOf(box), text, s->rows, &w, &h);
  } else {
    fctl_measureDropDown(fontOf(box), text, 1, &w, &h);
  }
  lo_setContentSize(box, w, h);
}

// The tab index of TABINDEX: a decimal number cut to 16 bits; absent or negative counts as 0.
int tabIndexOf(dom_Node* node) {
  const int v = lo_getAttrInt(node, "TABINDEX");
  return v > 0 ? lo_clamp16(v) : 0;
}

// A DISABLED control is marked and gets no focus entry; any other gets its FOCUSCOLOR and an entry.
void registerFocus(dom_Node* node, lo_Box* box, lo_Box* entryBox) {
  if (lo_hasAttrName(node, "DISABLED") == 0) {
    box->disabled = 1;
    // box and entryBox differ for a file control, whose focus entry belongs to the browse button.
    // Both get the mark, and likewise both get the focus colour below.
    if (entryBox != box) entryBox->disabled = 1;
    return;
  }
  lo_attrFocusColor(node, box);
  if (entryBox != box) lo_attrFocusColor(node, entryBox);
  // A box with no document above it gets no focus entry.
  if (lo_Box* doc = lo_documentOf(box)) lo_addFocusEntry(doc, LO_FOCUS_ELEMENT, entryBox, tabIndexOf(node), nullptr);
}

void registerWithForm(dom_Node* node, lo_Box* box) {
  if (lo_Box* doc = lo_documentOf(box)) lo_addFormControl(doc, nullptr, node);
}

lo_Box* inputButton(dom_Node* node, lo_Box* box, int kind) {
  auto* b = static_cast<lo_InputButtonData*>(E_calloc(nullptr, sizeof(lo_InputButtonData)));
  // lo_buildInput does not look at this result: the box stays in place without a record, and
  // lo_measureControl passes over such boxes.
  if (!b) return nullptr;
  box->data = b;
  box->kind = LO_BOX_INPUTBUTTON;
  b->reset = kind == LO_CTL_RESET ? 1 : 0;
  // An empty VALUE reads as NULL just like a missing one, so both get the default caption. A plain
  // button has no default and may keep a NULL caption.
  b->caption = lo_getAttrText(node, "VALUE");
  if (!b->caption && kind == LO_CTL_RESET) b->caption = copyText("RESET");
  if (!b->caption && kind == LO_CTL_SUBMIT) b->caption = copyText("SUBMIT");
  setColours(box, kBlack, kFace);
  lo_cascade(node, box);
  lo_sizeInputButton(box, b->caption);
  return box;
}

lo_Box* toggle(dom_Node* node, lo_Box* box, int kind) {
  auto* t = static_cast<lo_ToggleData*>(E_calloc(nullptr, sizeof(lo_ToggleData)));
  if (!t) return nullptr;
  // Record and kind are attached before the restore call below, which is given only the document
  // and the box.
  box->data = t;
  box->kind = kind == LO_CTL_RADIO ? LO_BOX_RADIO : LO_BOX_CHECKBOX;
  lo_Box* doc = lo_documentOf(box);
  // A restored state wins over CHECKED; the attribute counts only when nothing was restored.
  if (!doc || lo_restoreControlValue(doc, box) != 1) t->checked = lo_hasAttrName(node, "CHECKED") == 0 ? 1 : 0;
  setColours(box, kBlack, kFace);
  lo_cascade(node, box);
  if (box->kind == LO_BOX_RADIO) {
    lo_sizeRadio(box);
  } else {
    lo_sizeCheckbox(box);
  }
  // The group name is stored before lo_addRadio is called with the box. A radio button with no
  // NAME is not added, and a checkbox never reaches the assignment.
  if (kind == LO_CTL_RADIO && (t->group = lo_getAttrText(node, "NAME")) != nullptr) lo_addRadio(box);
  return box;
}

lo_TextFieldData* textField(dom_Node* node, lo_Box* box, int subtype, bool takeValue) {
  auto* f = static_cast<lo_TextFieldData*>(E_calloc(nullptr, sizeof(lo_TextFieldData)));
  if (!f) return nullptr;
  box->data = f;
  box->kind = LO_BOX_TEXTFIELD;
  f->subtype = subtype;
  f->readOnly = lo_hasAttrName(node, "READONLY") == 0 ? 1 : 0;
  // A text area always gets -1, the same value a missing MAXLENGTH gives.
  f->maxLength = subtype == LO_FIELD_TEXTAREA ? -1 : lo_getAttrInt(node, "MAXLENGTH");
  f->inputMode = lo_getAttrInt(node, "IM");
  lo_Box* doc = lo_documentOf(box);
  // A password field is never restored; the test on its subtype comes first, so the restore call
  // is not even made.
  const bool restored = subtype != LO_FIELD_PASSWORD && doc && lo_restoreControlValue(doc, box) == 1;
  // takeValue is false for a file control, whose VALUE is ignored, and for a text area, whose text
  // arrives when the element closes.
  if (!restored && takeValue) f->value = lo_getAttrText(node, "VALUE");
  return f;
}

// A file control's button: a second box of the INPUT, right after the field, with the field's style.
lo_Box* browseButton(dom_Node* node, lo_Box* field) {
  auto* b = static_cast<lo_InputButtonData*>(E_calloc(nullptr, sizeof(lo_InputButtonData)));
  lo_Box* box = b ? lo_newBox(nullptr, 1) : nullptr;
  // The box is not in the tree yet, so on failure it and the record can be freed without
  // unlinking.
  if (!box || !(b->caption = copyText(kBrowseCaption))) {
    if (box) E_free(nullptr, box);
    if (b) E_free(nullptr, b);
    return nullptr;
  }
  box->node = node;
  box->data = b;
  box->kind = LO_BOX_INPUTBUTTON;
  box->flow = LO_FLOW_INLINE;
  box->elementId = LO_EL_INPUT;
  lo_insertBox(box, field->parent, field);
  *box->style = *field->style;
  // The colours follow the style copy because the copy brings the field's own colours with it.
  setColours(box, kBlack, kFace);
  box->style->whiteSpace = CSS_WS_NOWRAP;
  lo_sizeInputButton(box, b->caption);
  return box;
}

}  // namespace

lo_Box* lo_buildInput(dom_Node* node, lo_Box* parent, lo_Box* after) {
  // With NULL returned, anything below this element attaches to the parent's box.
  if (insideButton(parent)) return nullptr;
  lo_Box* box = controlBox(node, parent, after, LO_EL_INPUT, 0);
  if (!box) return nullptr;
  lo_attrReplacedAlign(node, box);
  setMargins(box, kControlMargin);
  const int kind = lo_controlKind(node);
  // The focus entry goes to the control's own box, except that a file control redirects it to its
  // browse button.
  lo_Box* focusBox = box;
  switch (kind) {
    case LO_CTL_BUTTON:
    case LO_CTL_RESET:
    case LO_CTL_SUBMIT: inputButton(node, box, kind); break;
    case LO_CTL_CHECKBOX:
    case LO_CTL_RADIO: toggle(node, box, kind); break;
    // A hidden control leaves early: it joins its form but is neither measured nor given a focus
    // entry.
    case LO_CTL_HIDDEN: registerWithForm(node, box); return box;
    case LO_CTL_IMAGE: lo_setupImageInput(node, box); break;
    case LO_CTL_FILE: {
      lo_TextFieldData* f = textField(node, box, LO_FIELD_TEXT, false);
      if (!f) break;
      setColours(box, kBlack, kWhite);
      box->style->whiteSpace = CSS_WS_NOWRAP;
      // The cascade has to run before browseButton, which copies the field's finished style.
      lo_cascade(node, box);
      measureField(box);
      focusBox = browseButton(node, box);
      if (!focusBox) {
        // A file control is all or nothing: without its button the field is unlinked first, then
        // freed.
        lo_unlinkBox(box);
        lo_freeBox(box);
        return nullptr;
      }
      // Two boxes carry this node; the field, not the button, is the one the node is tied to.
      dom_setLayoutBox(node, box);
      break;
    }
    default: {
      lo_TextFieldData* f =
          textField(node, box, kind == LO_CTL_PASSWORD ? LO_FIELD_PASSWORD : LO_FIELD_TEXT, kind != LO_CTL_FILE);
      if (!f) break;
      const int size = lo_getAttrInt(node, "SIZE");
      // A SIZE that is missing or 0 is stored as 0, which lo_sizeTextInput replaces by its default
      // of 10 characters.
      f->size = size > 0 ? size : 0;
      setColours(box, kBlack, kWhite);
      lo_cascade(node, box);
      measureField(box);
      break;
    }
  }
  registerFocus(node, box, focusBox);
  registerWithForm(node, box);
  return box;
}

lo_Box* lo_buildSelect(dom_Node* node, lo_Box* parent, lo_Box* after) {
  if (insideButton(parent)) return nullptr;
  lo_Box* box = controlBox(node, parent, after, LO_EL_SELECT, sizeof(lo_SelectData));
  if (!box) return nullptr;
  box->kind = LO_BOX_SELECT;
  lo_SelectData* s = lo_selectData(box);
  s->multiple = lo_hasAttrName(node, "MULTIPLE") == 0 ? 1 : 0;
  const int rows = lo_getAttrInt(node, "SIZE");
  s->rows = rows > 0 ? rows : 1;
  // No options exist yet, so a restored selection can only be kept in the record; lo_closeSelect
  // applies it once the list is complete.
  if (lo_Box* doc = lo_documentOf(box)) lo_restoreControlValue(doc, box);
  setMargins(box, kControlMargin);
  setColours(box, kBlack, kWhite);
  lo_cascade(node, box);
  // This size is provisional, taken with an empty list; lo_closeSelect measures again with the
  // options.
  lo_sizeSelect(box);
  registerFocus(node, box, box);
  registerWithForm(node, box);
  lo_selectRegisterAdd(box);
  return box;
}

void lo_closeSelect(dom_Node*, lo_Box* box) {
  if (!box || box->kind != LO_BOX_SELECT || !box->data) return;
  lo_SelectData* s = lo_selectData(box);
  if (s->restored) {
    // restored[0] is a count and the option indexes follow it. With {2, 0, 3}, option 0 matches
    // and moves k to 2, options 1 and 2 are cleared, option 3 matches and moves k to 3, and later
    // options fail the count test. The indexes must ascend, because k never goes back.
    int i = 0, k = 1;
    for (lo_Option* o = s->first; o; o = o->next, ++i) {
      o->selected = k <= s->restored[0] && s->restored[k] == i ? 1 : 0;
      if (o->selected) ++k;
    }
  }
  lo_sizeSelect(box);
}

lo_Box* lo_buildOption(dom_Node* node, lo_Box* parent, lo_Box* after) {
  // An OPTION outside a SELECT gets no box, and lo_closeOption then does nothing for it.
  if (!lo_findElement(parent, LO_EL_SELECT)) return nullptr;
  return controlBox(node, parent, after, LO_EL_OPTION, 0);
}

void lo_closeOption(dom_Node* node, lo_Box* box) {
  lo_Box* select = box ? lo_findElement(box->parent, LO_EL_SELECT) : nullptr;
  // The SELECT found must really have its record, since the option list hangs on it.
  if (!select || select->kind != LO_BOX_SELECT || !select->data) return;
  lo_SelectData* s = lo_selectData(select);
  lo_Option* last = s->first;
  while (last && last->next) last = last->next;
  // The OPTION closed again (an unfinished run is walked twice): its old entry goes.
  if (last && last->element == node) {
    // The old entry is the last in the list, so only the one link leading to it has to be cut.
    if (last->prev) {
      last->prev->next = nullptr;
    } else {
      s->first = nullptr;
    }
    freeText(last->label);
    freeText(last->value);
    E_free(nullptr, last);
    last = s->first;
    while (last && last->next) last = last->next;
  }
  auto* o = static_cast<lo_Option*>(E_calloc(nullptr, sizeof(lo_Option)));
  if (!o) return;
  o->element = node;
  char* label = lo_getCollapsedText(node);
  // An OPTION without text gets an empty label instead of NULL; lo_sizeSelect calls strlen on
  // every label and depends on this.
  o->label = label ? label : copyText("");
  if (lo_hasAttrName(node, "VALUE") != 0) {
    // Without a VALUE attribute the collapsed label doubles as the value, in a copy of its own so
    // that the two can be freed separately.
    o->value = copyText(o->label);
  } else {
    o->value = lo_getAttrText(node, "VALUE");  // NULL when present but empty
  }
  // A NULL value means failure only when VALUE is absent, because an attribute that is present but
  // empty gives NULL legitimately.
  if (!o->label || (lo_hasAttrName(node, "VALUE") != 0 && !o->value)) {
    freeText(o->label);
    freeText(o->value);
    E_free(nullptr, o);
    return;
  }
  // With a restored selection SELECTED is ignored, as lo_closeSelect sets each flag from the saved
  // indexes.
  if (!s->restored && lo_hasAttrName(node, "SELECTED") == 0) {
    bool earlier = false;
    for (lo_Option* e = s->first; e; e = e->next) earlier = earlier || e->selected;
    // In a single-choice list the first SELECTED option wins: a second one finds earlier true and
    // gets 0. With MULTIPLE both are selected.
    o->selected = s->multiple || !earlier ? 1 : 0;
  }
  // Linking comes after the last failure exit, so a half-filled option never enters the list.
  o->prev = last;
  if (last) {
    last->next = o;
  } else {
    s->first = o;
  }
}

lo_Box* lo_buildTextArea(dom_Node* node, lo_Box* parent, lo_Box* after) {
  if (insideButton(parent)) return nullptr;
  lo_Box* box = controlBox(node, parent, after, LO_EL_TEXTAREA, 0);
  if (!box) return nullptr;
  lo_TextFieldData* f = textField(node, box, LO_FIELD_TEXTAREA, false);
  setMargins(box, kControlMargin);
  setColours(box, kBlack, kWhite);
  // f is NULL when memory ran out; the box is then neither filled nor measured, but is still
  // registered below.
  if (f) {
    const int cols = lo_getAttrInt(node, "COLS"), rows = lo_getAttrInt(node, "ROWS");
    f->size = cols > 0 ? cols : 0;
    f->rows = rows > 0 ? rows : 0;
  }
  lo_cascade(node, box);
  if (f) measureField(box);
  registerFocus(node, box, box);
  registerWithForm(node, box);
  return box;
}

void lo_closeTextArea(dom_Node* node, lo_Box* box) {
  if (!box || box->kind != LO_BOX_TEXTFIELD || !box->data) return;
  lo_Box* doc = lo_documentOf(box);
  // A page restored from history keeps the text the player typed.
  if (doc && lo_memoFind(lo_docData(doc)->session)) return;
  lo_TextFieldData* f = lo_fieldData(box);
  // The old text goes first, so closing the same element twice replaces the value without leaking
  // it.
  freeText(f->value);
  // The text is kept uncollapsed, unlike an OPTION's label, so line breaks and spaces survive.
  f->value = lo_getTextContent(node);
}

lo_Box* lo_buildButton(dom_Node* node, lo_Box* parent, lo_Box* after) {
  if (insideButton(parent)) return nullptr;
  lo_Box* box = controlBox(node, parent, after, LO_EL_BUTTON, sizeof(lo_ButtonData));
  if (!box) return nullptr;
  box->kind = LO_BOX_BUTTON;
  box->flow = LO_FLOW_INLINE_BLOCK;
  css_Style* s = box->style;
  s->bgSet = 1;
  setColours(box, kBlack, kFace);
  for (int side = 0; side < CSS_SIDE_COUNT; ++side) {
    // Margin 1, padding 2 and border 2 put 5 pixels on each side of the content, 10 across, unless
    // the cascade changes them.
    s->margin[side] = 1;
    s->padding[side] = kButtonPadding;
    s->borderWidth[side] = kButtonBorder;
    s->borderStyle[side] = CSS_BORDER_SOLID;
  }
  // Light top and left edges against dark right and bottom ones make the button look raised.
  s->borderColor[CSS_SIDE_TOP] = s->borderColor[CSS_SIDE_LEFT] = kLight;
  s->borderColor[CSS_SIDE_RIGHT] = s->borderColor[CSS_SIDE_BOTTOM] = kShadow;
  if (lo_hasAttrName(node, "DISABLED") == 0) {
    box->disabled = 1;
    // A disabled button shows light text on its grey face and, since registerFocus is skipped, has
    // no focus entry.
    s->color = kLight;
  } else {
    registerFocus(node, box, box);
  }
  registerWithForm(node, box);
  // The cascade can come last because no measuring follows, and it may still override every
  // default above, the disabled text colour included.
  lo_cascade(node, box);
  return box;
}

namespace {

// Each control measured again with its own attributes.
void lo_refreshTextField(lo_Box* box) { measureField(box); }
// The caption may be NULL here; lo_sizeInputButton then uses its square.
void lo_refreshInputButton(lo_Box* box) { lo_sizeInputButton(box, lo_inputButtonData(box)->caption); }
void lo_refreshSelect(lo_Box* box) { lo_sizeSelect(box); }

}  // namespace

void lo_measureControl(lo_Box* box) {
  if (!box->data || !box->style) return;
  switch (box->kind) {
    case LO_BOX_TEXTFIELD: lo_refreshTextField(box); break;
    case LO_BOX_INPUTBUTTON: lo_refreshInputButton(box); break;
    case LO_BOX_SELECT: lo_refreshSelect(box); break;
    // Other kinds, such as check boxes, radio buttons and BUTTON, keep their size and also skip
    // the font update below.
    default: return;
  }
  // An attached widget is handed the style's font as well, so that it matches the font the box was
  // just measured with.
  if (box->widget && box->style->font)
    wgt_setFont(static_cast<wgt_Node*>(box->widget), const_cast<fnt_Obj*>(fontOf(box)));
}
