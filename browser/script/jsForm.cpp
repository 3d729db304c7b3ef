// Forms, their controls and the options of selects. Values the controls show on screen live in the
// control's layout box and widget; until a control has one, its properties read and write the element's
// attributes. Form actions (submit, reset, click, focus, blur, select) are messages to the layout task.
#include <cstring>
#include <utility>

#include "browser/host/os/EMem.h"
#include "browser/host/view/FormControl.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoForm.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/dom/DomNode.h"
#include "browser/script/jsArray.h"
#include "browser/script/jsConvert.h"
#include "browser/script/jsPage.h"
#include "browser/script/jsString.h"

namespace {

// R blocks writing; W leaves a property writable but marks it permanent.
constexpr uint8_t R = JS_PROP_READONLY, W = JS_PROP_PERMANENT;
// Used for the "elements" and "options" arrays. ownArray finds them again by name, so a script
// must not be able to replace or delete them.
constexpr int kFixed = JS_PROP_READONLY | JS_PROP_DONTENUM | JS_PROP_PERMANENT;

// These numbers travel as the value of a LO_JS_FORM_ACTION message, so the receiving side depends
// on them; do not renumber one side alone.
enum js_FormActionValue : int { JS_FORM_SUBMIT = 0, JS_FORM_RESET = 1, JS_FORM_CLICK = 2 };
enum js_FocusValue : int { JS_FOCUS = 0, JS_BLUR = 1 };

bool tagIs(dom_Node* node, const char* upper) {
  if (!node || dom_getNodeType(node) != DOM_ELEMENT_NODE) return false;
  const dom_String name = dom_getNodeName(node);
  // Despite its name, dom_strcaseeqC is used here as a comparison that gives 0 for a match.
  return dom_strcaseeqC(&name, upper) == 0;
}

// Counts the element's descendants whose tag is one of the names.
int countDescendants(dom_Node* node, const char* const* tags, int n) {
  int count = 0;
  for (dom_Node* c = dom_getFirstChild(node); c; c = dom_getNextSibling(c)) {
    for (int i = 0; i < n; ++i)
      if (tagIs(c, tags[i])) {
        ++count;
        // One match is enough, so a node is counted once even if the list held its tag twice.
        break;
      }
    // The search goes on inside matched elements too: a LABEL around an INPUT adds 2 to the length
    // of a form.
    count += countDescendants(c, tags, n);
  }
  return count;
}

js_ControlPrivate* controlOf(js_Value v) { return static_cast<js_ControlPrivate*>(js_getPrivate(v)); }

void freePrivate(js_Object*, void* p) {
  if (p) E_free(nullptr, p);
}
void controlMark(js_Object*, void* p) {
  // The record holds the owner where only this hook reports it to the collector. An option thus
  // keeps its select alive, and the select its form.
  if (auto* c = static_cast<js_ControlPrivate*>(p)) js_mark(c->owner);
}

// Makes the record first and the object second, and attaches the record only once it is filled.
// The mark and free hooks accept a null record, which covers the time between. If either
// allocation fails, or the frame has no prototype for the class, the record is released and
// JS_NOVALUE returned.
js_Value newControl(js_Context* cx, js_PageFrame* frame, dom_Node* element, js_Value owner, int cls) {
  auto* priv = static_cast<js_ControlPrivate*>(E_calloc(nullptr, sizeof(js_ControlPrivate)));
  js_Object* o = priv && frame->protos[cls] ? js_newHostObject(cx, frame->protos[cls]) : nullptr;
  if (!o) {
    if (priv) E_free(nullptr, priv);
    return JS_NOVALUE;
  }
  *priv = js_ControlPrivate{element, owner, cls};
  js_setPrivate(js_objectValue(o), priv);
  return js_objectValue(o);
}

// Gives the element its names in the owner and the collection (NAME, CLASS and ID in that order).
void nameAll(js_Context* cx, js_Object* owner, js_Value obj, js_Object* collection, dom_Node* element,
             const js_HostPropertySpec* reserved) {
  js_RootGuard guard(cx);
  for (const char* attr : {"NAME", "CLASS", "ID"}) {
    const js_Value name = js_attribute(cx, element, attr);
    // Each name is a fresh value that nothing else is known to hold, so it stays rooted while the
    // element is named, which can allocate.
    guard.push(name);
    js_nameElement(cx, owner, obj, collection, name, reserved, 1);
  }
}

// Returns the array kept as an own property of the owner, or null when the owner is no object or
// has no such property. It never creates one; the functions that make controls and options take
// null as a reason to refuse.
js_Object* ownArray(js_Context* cx, js_Value owner, const char* name) {
  if (!js_isObject(owner)) return nullptr;
  const js_Value v = js_getOwnProperty(js_objectOf(owner), js_atomizeName(cx, name));
  return js_isObject(v) ? js_objectOf(v) : nullptr;
}

// Renaming: the collection loses the old name; the element is named anew (unless reserved).
void js_renameElement(js_Context* cx, js_Value obj, js_ControlPrivate* c, js_Value value, const char* collectionName,
                      const js_HostPropertySpec* reserved) {
  js_RootGuard guard(cx);
  js_Object* collection = ownArray(cx, c->owner, collectionName);
  // The old name has to be read before the attribute is overwritten below, since it is the key to
  // delete from the collection.
  const js_Value old = js_attribute(cx, c->element, "NAME");
  guard.push(old);
  // An empty or missing NAME has no entry to remove. Entries made from CLASS or ID stay, unless
  // one equals the old NAME.
  if (collection && js_isString(old) && js_stringOf(old)->length) {
    const js_Value key = js_atomize(old);
    if (key != JS_UNDEFINED) js_deleteProperty(cx, collection, key);
  }
  // The attribute is changed even when the owner has no collection; only the naming is skipped
  // then.
  js_setAttribute(cx, c->element, "NAME", value);
  if (collection && js_isObject(c->owner))
    js_nameElement(cx, js_objectOf(c->owner), obj, collection, value, reserved, 1);
}

// ---- Form

enum js_FormId : int {
  JS_F_ACTION = 1,
  JS_F_ELEMENTS,
  JS_F_ENCODING,
  JS_F_LENGTH,
  JS_F_METHOD,
  JS_F_NAME,
  JS_F_TARGET
};

// Maps a property id to its attribute, for reading in formGet and writing in formSet. Null marks
// the ids without an attribute of their own, "elements" and "length", which the callers handle
// apart.
const char* formAttribute(int id) {
  switch (id) {
    case JS_F_ACTION: return "ACTION";
    case JS_F_ENCODING: return "ENCTYPE";
    case JS_F_METHOD: return "METHOD";
    case JS_F_NAME: return "NAME";
    case JS_F_TARGET: return "TARGET";
    default: return nullptr;
  }
}

js_Value formGet(js_Context* cx, js_Object*, void* p, int id) {
  auto* c = static_cast<js_ControlPrivate*>(p);
  if (!c) return JS_NOVALUE;
  if (const char* attr = formAttribute(id)) return js_attribute(cx, c->element, attr);
  if (id == JS_F_LENGTH) {
    static const char* const kTags[] = {"BUTTON", "FIELDSET", "INPUT",    "ISINDEX", "LEGEND",
                                        "OBJECT", "SELECT",   "TEXTAREA", "LABEL"};
    // Counted from the DOM at each read and not taken from the "elements" array, so the two
    // numbers can differ. The 9 must match the rows of kTags.
    return js_makeInt(countDescendants(c->element, kTags, 9));
  }
  // Reached for "elements": its array is a property that js_newFormObject defines on the object,
  // not something computed here.
  return JS_NOVALUE;
}

int formSet(js_Context* cx, js_Object* obj, void* p, int id, js_Value v) {
  auto* c = static_cast<js_ControlPrivate*>(p);
  if (!c) return 0;
  // The name is tested before the general attribute case because it needs more than the attribute:
  // the form's entry in the document's "forms" has to move as well.
  if (id == JS_F_NAME) {
    if (!js_isString(v)) return 0;
    js_renameElement(cx, js_objectValue(obj), c, v, "forms", js_documentProperties);
    return 1;
  }
  // An assignment to "elements" is reported as handled and changes nothing.
  if (id == JS_F_ELEMENTS) return 1;
  if (const char* attr = formAttribute(id)) {
    js_setAttribute(cx, c->element, attr, v);
    return 1;
  }
  return 0;
}

// Sends a form action or focus message for the element of `this`.
js_Value elementMessage(const js_CallRecord* call, int code, int value) {
  // Without a record no message is posted. The result is undefined either way, so the caller
  // cannot tell from it whether anything was sent.
  if (js_ControlPrivate* c = controlOf(call->thisv))
    js_postLayout(code, js_sessionOf(c->element), value, 0, c->element);
  return JS_UNDEFINED;
}

js_Value formReset(js_Context*, const js_CallRecord* call) {
  return elementMessage(call, LO_JS_FORM_ACTION, JS_FORM_RESET);
}

// Only the string is folded, and only A to Z, so the prefix must be given in lower case. For
// "MailTo:x" the M (77) becomes 109, which equals 'm'. A string shorter than the prefix does not
// match.
bool beginsFolded(const js_String* s, const char* prefix) {
  for (int i = 0; prefix[i]; ++i) {
    if (i >= s->length) return false;
    uint16_t u = js_stringChars(s)[i];
    if (u >= 'A' && u <= 'Z') u = uint16_t(u + 32);
    if (u != uint8_t(prefix[i])) return false;
  }
  return true;
}

// A form whose action mails or posts to news is not submitted by a script.
js_Value formSubmit(js_Context* cx, const js_CallRecord* call) {
  js_ControlPrivate* c = controlOf(call->thisv);
  if (!c) return JS_UNDEFINED;
  // The attribute is read at the time of the call, so an action that a script has just assigned is
  // the one tested. A refused submit returns the integer 0 and posts nothing; otherwise the result
  // is undefined.
  const js_Value action = js_attribute(cx, c->element, "ACTION");
  if (js_isString(action) &&
      (beginsFolded(js_stringOf(action), "mailto:") || beginsFolded(js_stringOf(action), "news:")))
    return js_makeInt(0);
  return elementMessage(call, LO_JS_FORM_ACTION, JS_FORM_SUBMIT);
}

constexpr uint32_t kMouse = js_eventBit(13) | js_eventBit(14) | js_eventBit(15) | js_eventBit(16) | js_eventBit(17);
// Each set from here to kTextEvents contains the one before and adds to it. The handleEvent
// methods pass the set of their kind to js_handleEvent as the events that kind accepts.
constexpr uint32_t kButtonEvents = kMouse | js_eventBit(2) | js_eventBit(4) | js_eventBit(8);
constexpr uint32_t kChoiceEvents = kButtonEvents | js_eventBit(3);
constexpr uint32_t kTextEvents = kChoiceEvents | js_eventBit(21);

js_Value formHandleEvent(js_Context* cx, const js_CallRecord* call) {
  // A form takes the button set plus two bits of its own, but neither the bit added for choices
  // nor the one added for text.
  return js_handleEvent(cx, call, kButtonEvents | js_eventBit(19) | js_eventBit(22));
}

// No count goes with this table or the ones below, so the closing row of nulls is what ends them
// and must stay last.
const js_MethodSpec kFormMethods[] = {
    {"handleEvent", formHandleEvent, 1}, {"reset", formReset, 0}, {"submit", formSubmit, 0}, {nullptr, nullptr, 0}};

// ---- Controls

enum js_ControlId : int {
  // One numbering serves the controls of all kinds. The property tables turn names into these ids,
  // and the hooks switch on them; the last three matter to selects only and are handled in
  // selectGet and selectSet.
  JS_C_FORM = 1,
  JS_C_NAME,
  JS_C_TYPE,
  JS_C_VALUE,
  JS_C_DEFAULT_VALUE,
  JS_C_CHECKED,
  JS_C_DEFAULT_CHECKED,
  JS_C_LENGTH,
  JS_C_OPTIONS,
  JS_C_SELECTED_INDEX,
};

// The kinds whose value is read from a text field on screen. A file field is among them for
// reading, but js_controlSetProperty does not treat it as text.
bool textKind(int cls) {
  return cls == JS_PC_FILEUPLOAD || cls == JS_PC_PASSWORD || cls == JS_PC_TEXT || cls == JS_PC_TEXTAREA;
}

int optionCount(dom_Node* select) {
  static const char* const kOption[] = {"OPTION"};
  return countDescendants(select, kOption, 1);
}

// The control's layout box when it is of the kind and its widget is on screen; the caller holds the
// layout data lock (the layout frees boxes under it).
lo_Box* shownBox(const js_ControlPrivate* c, int boxKind) {
  auto* box = c->element ? static_cast<lo_Box*>(c->element->layoutBox) : nullptr;
  return box && box->kind == boxKind && fctl_widget(box) ? box : nullptr;
}

bool shownChecked(const js_ControlPrivate* c) {
  js_DataLock lock;
  if (c->kind == JS_PC_CHECKBOX) {
    lo_Box* box = shownBox(c, LO_BOX_CHECKBOX);
    // Only exactly 1 counts as checked here, and for a radio button only a positive number; zero
    // and negative results read as false.
    return box && fctl_getChecked(box) == 1;
  }
  lo_Box* box = shownBox(c, LO_BOX_RADIO);
  return box && fctl_getRadioChecked(box) > 0;
}

// A checkbox's widget and record take the state; checking a radio button first unchecks the checked
// members of its group (a radio without a group changes nothing).
void setShownChecked(const js_ControlPrivate* c, bool on) {
  js_DataLock lock;
  if (c->kind == JS_PC_CHECKBOX) {
    if (lo_Box* box = shownBox(c, LO_BOX_CHECKBOX)) {
      fctl_setChecked(box, on ? 1 : 0);
      lo_toggleData(box)->checked = on ? 1 : 0;
    }
    return;
  }
  lo_Box* box = c->kind == JS_PC_RADIO ? shownBox(c, LO_BOX_RADIO) : nullptr;
  // The group is looked up from the document of the box, so this needs the same lock as the box
  // itself.
  lo_RadioGroup* group = box ? lo_findRadioGroup(lo_documentOf(box), box) : nullptr;
  if (!group) return;
  if (on) {
    for (lo_RadioMember* m = group->first; m; m = m->next) {
      // Skips the button being set, members without a record and those already unchecked, so only
      // a member that really changes has its widget touched.
      if (m->box == box || !m->box->data || lo_toggleData(m->box)->checked == 0) continue;
      // Widget and record change together. With A checked and B being set, A is cleared in both
      // places first, and B is set in both after the loop.
      fctl_setRadioChecked(m->box, 0);
      lo_toggleData(m->box)->checked = 0;
    }
  }
  // Unchecking touches this button alone, so the group can end up with none checked.
  fctl_setRadioChecked(box, on ? 1 : 0);
  lo_toggleData(box)->checked = on ? 1 : 0;
}

// Tells a list box from a drop-down, which decides which widget calls fit: one row without
// "multiple" is a drop-down, four rows or "multiple" a list box. The caller holds the layout data
// lock.
bool isListBox(lo_Box* select) {
  const lo_SelectData* d = lo_selectData(select);
  return d && (d->multiple || d->rows > 1);
}

// A widget changed behind the view's back is drawn again.
void redraw(lo_Box* box) {
  if (wgt_Node* w = fctl_widget(box)) wgt_invalidate(w, 0, 0, 0, 0);
}

// An INPUT button's new caption: its VALUE, the caption of its record and the label on screen. A BUTTON
// element (another box kind) keeps what it shows.
void setCaption(js_Context* cx, const js_ControlPrivate* c, js_Value v) {
  auto isInputButton = [c] {
    js_DataLock lock;
    auto* box = c->element ? static_cast<lo_Box*>(c->element->layoutBox) : nullptr;
    return box && box->kind == LO_BOX_INPUTBUTTON && box->data;
  };
  // This test takes and drops the lock, so that converting the value and writing the attribute run
  // without it. The box may go or change meanwhile, which is why it is fetched and tested again
  // below.
  if (!isInputButton()) return;
  js_RootGuard guard(cx);
  const js_Value text = js_toString(cx, v);
  guard.push(text);
  if (!js_isString(text)) return;
  js_setAttribute(cx, c->element, "VALUE", text);
  char* caption = js_utf8Of(cx, text);
  if (!caption) return;
  {
    js_DataLock lock;
    auto* box = static_cast<lo_Box*>(c->element->layoutBox);
    if (box && box->kind == LO_BOX_INPUTBUTTON && box->data) {
      lo_InputButtonData* data = lo_inputButtonData(box);
      // After the swap the record owns the new caption and the local variable the old one. The
      // single free at the end then releases the old caption, or the new one when the box was
      // gone.
      std::swap(data->caption, caption);
      if (wgt_Node* w = fctl_widget(box)) {
        wgt_setButtonText(w, data->caption);
        redraw(box);
      }
    }
  }
  if (caption) E_free(nullptr, caption);
}

js_Value js_controlGetProperty(js_Context* cx, js_Object*, void* p, int id) {
  auto* c = static_cast<js_ControlPrivate*>(p);
  if (!c) return JS_NOVALUE;
  switch (id) {
    case JS_C_FORM: return c->owner;
    case JS_C_NAME: return js_attribute(cx, c->element, "NAME");
    case JS_C_TYPE:
      // The type of a select depends only on whether MULTIPLE is present, whatever its value.
      if (c->kind == JS_PC_SELECT)
        return js_newStringFromCString(cx, js_hasAttribute(c->element, "MULTIPLE") ? "select-multiple" : "select-one",
                                       0);
      if (c->kind == JS_PC_TEXTAREA) return js_newStringFromCString(cx, "textarea", 0);
      return js_attribute(cx, c->element, "TYPE");
    case JS_C_VALUE:
      if (textKind(c->kind)) {
        {
          // The text in the control's field on screen; null when it cannot be read.
          js_DataLock lock;
          if (lo_Box* box = shownBox(c, LO_BOX_TEXTFIELD)) {
            // The first call, with no buffer, asks for the length; a negative answer means the
            // text cannot be read and ends as null.
            const int n = fctl_getText(box, nullptr, 0);
            char* text = n >= 0 ? static_cast<char*>(E_malloc(nullptr, size_t(n) + 1)) : nullptr;
            if (!text) return JS_NULL;
            const int got = fctl_getText(box, text, n);
            // The string is made from the count the second call returns, not from the first.
            const js_Value v = got >= 0 ? js_utf8Value(cx, text, got) : JS_NULL;
            E_free(nullptr, text);
            return v;
          }
        }
        // Without the control's field on screen, its attribute.
        const js_Value v = js_attribute(cx, c->element, "VALUE");
        // A missing and an empty VALUE both read as null for the text kinds.
        return js_isString(v) && js_stringOf(v)->length ? v : JS_NULL;
      }
      // A radio button without a VALUE, or with an empty one, reads as "on"; a checkbox gets its
      // attribute as it is.
      if (c->kind == JS_PC_RADIO && js_attributeLength(c->element, "VALUE") == 0)
        return js_newStringFromCString(cx, "on", 0);
      return js_attribute(cx, c->element, "VALUE");
    case JS_C_DEFAULT_VALUE:
      if (c->kind == JS_PC_TEXTAREA) {
        // The default text of a TEXTAREA is its first child, if that is a text node; with no child
        // or another kind of node first, the result is the empty string.
        dom_Node* child = dom_getFirstChild(c->element);
        if (!child || dom_getNodeType(child) != DOM_TEXT_NODE) return js_emptyString();
        const dom_String v = dom_getNodeValue(child);
        return js_newStringFromChars(cx, v.data, int(v.length));
      }
      return js_attribute(cx, c->element, "VALUE");
    case JS_C_CHECKED: return js_boolean(shownChecked(c));  // only a widget on screen is ever checked
    case JS_C_DEFAULT_CHECKED: return js_boolean(js_hasAttribute(c->element, "CHECKED"));
    default: return JS_NULL;
  }
}

int js_controlSetProperty(js_Context* cx, js_Object* obj, void* p, int id, js_Value v) {
  auto* c = static_cast<js_ControlPrivate*>(p);
  if (!c) return 0;
  switch (id) {
    case JS_C_NAME:
      // The reserved list keeps a control called, say, "action" from taking the place of the
      // form's own property. The NAME attribute changes all the same.
      if (js_isString(v)) js_renameElement(cx, js_objectValue(obj), c, v, "elements", js_formProperties);
      break;
    case JS_C_VALUE:
      // Buttons and text fields change what is on screen only; the others their attribute.
      if (c->kind == JS_PC_CHECKBOX || c->kind == JS_PC_HIDDEN || c->kind == JS_PC_RADIO ||
          c->kind == JS_PC_FILEUPLOAD) {
        js_setAttribute(cx, c->element, "VALUE", v);
      } else if (c->kind == JS_PC_BUTTON || c->kind == JS_PC_RESET || c->kind == JS_PC_SUBMIT) {
        setCaption(cx, c, v);
      } else if (c->kind == JS_PC_PASSWORD || c->kind == JS_PC_TEXT || c->kind == JS_PC_TEXTAREA) {
        char* text = js_utf8Of(cx, v);
        js_DataLock lock;
        // The text was converted before the lock was taken. Without a field on screen, or when the
        // conversion failed, nothing changes, not even the attribute. The buffer is freed here, so
        // the field must not keep the pointer.
        if (lo_Box* box = text ? shownBox(c, LO_BOX_TEXTFIELD) : nullptr) fctl_setText(box, text);
        if (text) E_free(nullptr, text);
      }
      break;
    case JS_C_DEFAULT_VALUE:
      if (c->kind == JS_PC_TEXTAREA) {
        dom_Node* child = dom_getFirstChild(c->element);
        const js_Value s = js_toString(cx, v);
        // The default is written only into an existing first text child. A TEXTAREA that is empty
        // or begins with another node keeps its content, and the assignment has no effect.
        if (child && dom_getNodeType(child) == DOM_TEXT_NODE && js_isString(s)) {
          const js_String* str = js_stringOf(s);
          const dom_String data{uint32_t(str->length), uint32_t(str->length),
                                const_cast<uint16_t*>(js_stringChars(str))};
          dom_setNodeValue(child, &data);
        }
      } else {
        js_setAttribute(cx, c->element, "VALUE", v);
      }
      break;
    case JS_C_CHECKED:
      // Only real booleans count: 1 or "true" is ignored, though the assignment is still reported
      // as handled.
      if (v == JS_TRUE || v == JS_FALSE) setShownChecked(c, v == JS_TRUE);
      break;
    case JS_C_DEFAULT_CHECKED:
      // The presence of the attribute is the state, as the getter reads it, so false has to remove
      // it and not store another value.
      if (v == JS_TRUE) js_setAttribute(cx, c->element, "CHECKED", js_newStringFromCString(cx, "CHECKED", 0));
      if (v == JS_FALSE) js_removeAttribute(c->element, "CHECKED");
      break;
    default: break;
  }
  return 1;
}

js_Value selectGet(js_Context* cx, js_Object* obj, void* p, int id) {
  auto* c = static_cast<js_ControlPrivate*>(p);
  if (!c) return JS_NOVALUE;
  // Options are counted at any depth, so those inside an OPTGROUP are included.
  if (id == JS_C_LENGTH) return js_makeInt(optionCount(c->element));
  if (id == JS_C_SELECTED_INDEX) {
    // A drop-down's selected index; a list box's first selected item; none without a list on screen.
    js_DataLock lock;
    lo_Box* box = shownBox(c, LO_BOX_SELECT);
    if (!box) return js_makeInt(-1);
    // A drop-down has one choice and can be asked for it directly. A list box may have several,
    // and the loop below returns the lowest: with items 1 and 3 selected the answer is 1.
    if (!isListBox(box)) return js_makeInt(fctl_getSelectedIndex(box));
    const int n = optionCount(c->element);
    for (int i = 0; i < n; ++i)
      if (fctl_isOptionSelected(box, i) == 1) return js_makeInt(i);
    return js_makeInt(-1);
  }
  if (id == JS_C_OPTIONS) return JS_NOVALUE;
  return js_controlGetProperty(cx, obj, p, id);
}

// Selects the option at the index alone: the options' records, then the widget.
void selectOnly(const js_ControlPrivate* c, int index) {
  js_DataLock lock;
  lo_Box* box = shownBox(c, LO_BOX_SELECT);
  if (!box) return;
  int i = 0;
  // An index that matches no entry, such as -1, clears every record, so this also serves to select
  // nothing.
  for (lo_Option* o = lo_selectData(box)->first; o; o = o->next, ++i) o->selected = i == index ? 1 : 0;
  if (!isListBox(box)) {
    fctl_setSelectedIndex(box, index);
    return;
  }
  const int n = optionCount(c->element);
  // A list box has no single choice to set, so each item is switched by itself, the others off.
  for (i = 0; i < n; ++i) fctl_setOptionSelected(box, i, i == index ? 1 : 0);
}

int selectSet(js_Context* cx, js_Object* obj, void* p, int id, js_Value v) {
  if (id == JS_C_SELECTED_INDEX) {
    // A value that is not an integer is ignored and the selection stays, but the assignment is
    // still reported as handled.
    if (auto* c = static_cast<js_ControlPrivate*>(p); c && js_isInt(v)) selectOnly(c, js_intValue(v));
    return 1;
  }
  // Claimed here so that they do not reach the shared setter; the options array and its length
  // cannot be assigned.
  if (id == JS_C_LENGTH || id == JS_C_OPTIONS) return 1;
  return js_controlSetProperty(cx, obj, p, id, v);
}

js_Value ctlBlur(js_Context*, const js_CallRecord* call) { return elementMessage(call, LO_JS_FOCUS, JS_BLUR); }
js_Value ctlFocus(js_Context*, const js_CallRecord* call) { return elementMessage(call, LO_JS_FOCUS, JS_FOCUS); }
js_Value ctlClick(js_Context*, const js_CallRecord* call) {
  return elementMessage(call, LO_JS_FORM_ACTION, JS_FORM_CLICK);
}
js_Value ctlSelect(js_Context*, const js_CallRecord* call) { return elementMessage(call, LO_JS_SELECT, 0); }
js_Value buttonEvent(js_Context* cx, const js_CallRecord* call) { return js_handleEvent(cx, call, kButtonEvents); }
js_Value choiceEvent(js_Context* cx, const js_CallRecord* call) { return js_handleEvent(cx, call, kChoiceEvents); }
js_Value textEvent(js_Context* cx, const js_CallRecord* call) { return js_handleEvent(cx, call, kTextEvents); }

const js_MethodSpec kButtonMethods[] = {{"blur", ctlBlur, 0},
                                        {"click", ctlClick, 0},
                                        {"focus", ctlFocus, 0},
                                        {"handleEvent", buttonEvent, 1},
                                        {nullptr, nullptr, 0}};
// Hidden fields share the button properties but have no handleEvent.
const js_MethodSpec kHiddenMethods[] = {
    {"blur", ctlBlur, 0}, {"click", ctlClick, 0}, {"focus", ctlFocus, 0}, {nullptr, nullptr, 0}};
const js_MethodSpec kTextMethods[] = {{"blur", ctlBlur, 0},
                                      {"focus", ctlFocus, 0},
                                      {"select", ctlSelect, 0},
                                      {"handleEvent", textEvent, 1},
                                      {nullptr, nullptr, 0}};
const js_MethodSpec kFileMethods[] = {{"blur", ctlBlur, 0},
                                      {"focus", ctlFocus, 0},
                                      {"select", ctlSelect, 0},
                                      {"handleEvent", choiceEvent, 1},
                                      {nullptr, nullptr, 0}};
const js_MethodSpec kSelectMethods[] = {
    {"blur", ctlBlur, 0}, {"focus", ctlFocus, 0}, {"handleEvent", choiceEvent, 1}, {nullptr, nullptr, 0}};

const js_HostPropertySpec kButtonProperties[] = {
    {"form", JS_C_FORM, R}, {"name", JS_C_NAME, W}, {"type", JS_C_TYPE, R}, {"value", JS_C_VALUE, W}, {nullptr, 0, 0}};
const js_HostPropertySpec kToggleProperties[] = {{"checked", JS_C_CHECKED, W},
                                                 {"defaultChecked", JS_C_DEFAULT_CHECKED, W},
                                                 {"form", JS_C_FORM, R},
                                                 {"name", JS_C_NAME, W},
                                                 {"type", JS_C_TYPE, R},
                                                 {"value", JS_C_VALUE, W},
                                                 {nullptr, 0, 0}};
// With these flags and the null setter in kFileClass, a script can read the chosen file's value
// but not choose a file by assigning it.
const js_HostPropertySpec kFileProperties[] = {
    {"form", JS_C_FORM, R}, {"name", JS_C_NAME, R}, {"type", JS_C_TYPE, R}, {"value", JS_C_VALUE, R}, {nullptr, 0, 0}};
const js_HostPropertySpec kTextProperties[] = {{"defaultValue", JS_C_DEFAULT_VALUE, W},
                                               {"form", JS_C_FORM, R},
                                               {"name", JS_C_NAME, W},
                                               {"type", JS_C_TYPE, R},
                                               {"value", JS_C_VALUE, W},
                                               {nullptr, 0, 0}};

// A control class over the shared hooks.
constexpr js_HostClass controlClass(const char* name, const js_HostPropertySpec* properties,
                                    const js_MethodSpec* methods) {
  // The mark and free hooks are the same for all kinds because newControl gives every object the
  // same sort of record.
  return js_HostClass{name,        properties, methods, nullptr, js_controlGetProperty, js_controlSetProperty,
                      controlMark, freePrivate};
}

const js_HostClass kButtonClass = controlClass("Button", kButtonProperties, kButtonMethods);
const js_HostClass kCheckboxClass = controlClass("Checkbox", kToggleProperties, kButtonMethods);
const js_HostClass kFileClass = {"Fileupload",          kFileProperties, kFileMethods, nullptr,
                                 js_controlGetProperty, nullptr,         controlMark,  freePrivate};
const js_HostClass kHiddenClass = controlClass("Hidden", kButtonProperties, kHiddenMethods);
const js_HostClass kPasswordClass = controlClass("Password", kTextProperties, kTextMethods);
const js_HostClass kRadioClass = controlClass("Radio", kToggleProperties, kButtonMethods);
const js_HostClass kResetClass = controlClass("Reset", kButtonProperties, kButtonMethods);
// Selects have hooks of their own for the list ids; the remaining ids are passed on to the shared
// ones.
const js_HostClass kSelectClass = {"Select",  js_selectProperties, kSelectMethods, nullptr,
                                   selectGet, selectSet,           controlMark,    freePrivate};
const js_HostClass kSubmitClass = controlClass("Submit", kButtonProperties, kButtonMethods);
const js_HostClass kTextClass = controlClass("Text", kTextProperties, kTextMethods);
const js_HostClass kTextareaClass = controlClass("Textarea", kTextProperties, kTextMethods);

// ---- Option

enum js_OptionId : int { JS_O_DEFAULT_SELECTED = 1, JS_O_INDEX, JS_O_LENGTH, JS_O_SELECTED, JS_O_TEXT, JS_O_VALUE };

const js_HostPropertySpec kOptionProperties[] = {{"defaultSelected", JS_O_DEFAULT_SELECTED, W},
                                                 {"index", JS_O_INDEX, R},
                                                 {"length", JS_O_LENGTH, R},
                                                 {"selected", JS_O_SELECTED, W},
                                                 {"text", JS_O_TEXT, W},
                                                 {"value", JS_O_VALUE, W},
                                                 {nullptr, 0, 0}};

// The option's place among the OPTION elements of its select, -1 when it is not there.
int optionIndex(dom_Node* select, dom_Node* option, int* seen) {
  // Walks the tree in document order with one running count, which the caller starts at 0 and the
  // recursion shares. The option is recognised before it is counted: with A and B in an OPTGROUP
  // and C after it, A and B raise the count to 2, and C gets index 2.
  for (dom_Node* c = dom_getFirstChild(select); c; c = dom_getNextSibling(c)) {
    if (c == option) return *seen;
    if (tagIs(c, "OPTION")) ++*seen;
    const int inner = optionIndex(c, option, seen);
    if (inner >= 0) return inner;
  }
  return -1;
}

// The SELECT box an option shows in, found from the option's box, when its list is on screen; the caller
// holds the layout data lock.
lo_Box* shownSelect(const js_ControlPrivate* option) {
  // Climbs from the option's box to the nearest SELECT box and stops there: if that one has no
  // record or widget, the answer is null and no outer box is tried.
  for (auto* b = option->element ? static_cast<lo_Box*>(option->element->layoutBox) : nullptr; b; b = b->parent)
    if (b->kind == LO_BOX_SELECT) return b->data && fctl_widget(b) ? b : nullptr;
  return nullptr;
}

// The result also serves as the position in the widget and in the entry list, so these must keep
// the order of the DOM. It is -1 when the owner has no record.
int indexOfOption(const js_ControlPrivate* c) {
  const js_ControlPrivate* select = controlOf(c->owner);
  int seen = 0;
  return select ? optionIndex(select->element, c->element, &seen) : -1;
}

lo_Option* optionEntry(lo_Box* select, int index) {
  lo_Option* o = lo_selectData(select)->first;
  for (int i = 0; o && i < index; ++i) o = o->next;
  // An index past the end has run the pointer to null already; a negative one skipped the loop and
  // would otherwise return the first entry. The box must have its record, which shownSelect
  // checks.
  return index >= 0 ? o : nullptr;
}

// Whether the option's item is selected in the list on screen; undefined without one.
js_Value shownSelected(const js_ControlPrivate* c) {
  // The index comes from the DOM and is worked out before the lock; only the box and widget are
  // read under it.
  const int i = indexOfOption(c);
  js_DataLock lock;
  lo_Box* box = shownSelect(c);
  if (!box || i < 0) return JS_NOVALUE;
  return js_boolean(isListBox(box) ? fctl_isOptionSelected(box, i) == 1 : fctl_getSelectedIndex(box) == i);
}

// Selects or deselects the option: the records first (a single select keeps at most this one), then the
// list on screen.
void setShownSelected(const js_ControlPrivate* c, bool on) {
  const int index = indexOfOption(c);
  js_DataLock lock;
  lo_Box* box = shownSelect(c);
  if (!box || index < 0) return;
  // This is not the same question as isListBox: a select of four rows without "multiple" clears
  // the other records here, yet is updated through the list box call below.
  const bool multiple = lo_selectData(box)->multiple != 0;
  int i = 0;
  for (lo_Option* o = lo_selectData(box)->first; o; o = o->next, ++i) {
    if (i == index)
      o->selected = on ? 1 : 0;
    else if (!multiple)
      o->selected = 0;
  }
  if (isListBox(box))
    fctl_setOptionSelected(box, index, on ? 1 : 0);
  else
    fctl_setSelectedIndex(box, on ? index : -1);
  redraw(box);
}

// The option's text as the list on screen holds it; null when it cannot be read.
js_Value shownText(js_Context* cx, const js_ControlPrivate* c) {
  const int i = indexOfOption(c);
  char* text = nullptr;
  {
    js_DataLock lock;
    lo_Box* box = shownSelect(c);
    // The text belongs to this function once returned. The block ends the lock before the script
    // string is made from it.
    text = box && i >= 0 ? fctl_getOptionText(box, i) : nullptr;
  }
  if (!text) return JS_NULL;
  const js_Value v = js_utf8Value(cx, text);
  // The option text is released with E_hostFree, unlike the E_malloc buffers in this code, which
  // go to E_free.
  E_hostFree(text);
  return v;
}

// The OPTION's text in the DOM: its first text child's data, or a new text child when it has no
// children at all (children without text are left as they are).
void setOptionDomText(dom_Node* option, const js_String* text) {
  const dom_String data{uint32_t(text->length), uint32_t(text->length), const_cast<uint16_t*>(js_stringChars(text))};
  dom_Node* first = dom_getFirstChild(option);
  for (dom_Node* n = first; n; n = dom_getNextSibling(n)) {
    // Only direct children are looked at; comments and elements before the text are passed over
    // and kept.
    if (dom_getNodeType(n) != DOM_TEXT_NODE) continue;
    dom_setNodeValue(n, &data);
    return;
  }
  if (first) return;
  if (dom_Node* node = dom_createTextNode(option->ownerDocument, &data)) dom_appendChild(option, node);
}

// A new text for the option: its item on screen (keeping its selection), its entry's label and its text
// in the DOM.
void setShownText(js_Context* cx, const js_ControlPrivate* c, js_Value v) {
  // The value must already be a string, as optionSet checks, because the DOM step reads it as one.
  // When the option is not in its select or the conversion fails, neither screen nor DOM changes.
  const int i = indexOfOption(c);
  char* text = i >= 0 ? js_utf8Of(cx, v) : nullptr;
  if (!text) return;
  {
    js_DataLock lock;
    lo_Box* box = shownSelect(c);
    lo_Option* entry = box ? optionEntry(box, i) : nullptr;
    wgt_Node* w = box ? fctl_widget(box) : nullptr;
    // The entry takes over the new label and the old one moves into the local variable, which is
    // freed at the end. Without an entry the variable still holds the new text, so the same free
    // fits.
    if (entry) std::swap(entry->label, text);
    if (entry && w) {
      if (isListBox(box)) {
        // The item is replaced by removing and adding it at the same place, so its selection has
        // to be noted first and given back afterwards.
        const bool was = wgt_listIsSelected(w, i) == 1;
        wgt_listRemoveItem(w, i);
        wgt_listAddItem(w, entry->label, i);
        if (was) wgt_listSelectItem(w, i);
      } else {
        // The drop-down's items again from the entries (items are appended only), the choice kept.
        const int chosen = wgt_comboGetSelected(w);
        wgt_comboClear(w);
        // Items are numbered from 0 in entry order, as before the clearing, so the remembered
        // choice still means the same option.
        int k = 0;
        for (lo_Option* o = lo_selectData(box)->first; o; o = o->next) wgt_comboAddItem(w, o->label, k++);
        wgt_comboSetSelected(w, chosen);
      }
      redraw(box);
    }
  }
  if (text) E_free(nullptr, text);
  // The DOM is updated after the lock is released, and also when no list is on screen.
  setOptionDomText(c->element, js_stringOf(v));
}

js_Value optionGet(js_Context* cx, js_Object*, void* p, int id) {
  auto* c = static_cast<js_ControlPrivate*>(p);
  if (!c) return JS_NOVALUE;
  js_ControlPrivate* select = controlOf(c->owner);
  switch (id) {
    case JS_O_DEFAULT_SELECTED: return js_boolean(js_hasAttribute(c->element, "SELECTED"));
    case JS_O_INDEX: {
      int seen = 0;
      return js_makeInt(select ? optionIndex(select->element, c->element, &seen) : -1);
    }
    case JS_O_LENGTH: {
      js_Object* options = ownArray(cx, c->owner, "options");
      // This is the length of the select's whole options array, not something of the option
      // itself; three options each answer 3.
      return options ? js_getNamedProperty(cx, options, "length") : JS_NOVALUE;
    }
    case JS_O_VALUE: return js_attribute(cx, c->element, "VALUE");
    case JS_O_SELECTED: return shownSelected(c);
    case JS_O_TEXT: return shownText(cx, c);
    default: return JS_NOVALUE;
  }
}

int optionSet(js_Context* cx, js_Object*, void* p, int id, js_Value v) {
  auto* c = static_cast<js_ControlPrivate*>(p);
  // Unlike the setters of forms and controls, this one reports an assignment as handled even when
  // the object has no record.
  if (!c) return 1;
  // Each case tests the type along with the id, so a value of the wrong type falls through the
  // chain and is ignored, while 1 is still returned.
  if (id == JS_O_DEFAULT_SELECTED && v == JS_TRUE)
    js_setAttribute(cx, c->element, "SELECTED", js_newStringFromCString(cx, "SELECTED", 0));
  else if (id == JS_O_DEFAULT_SELECTED && v == JS_FALSE)
    js_removeAttribute(c->element, "SELECTED");
  else if (id == JS_O_VALUE && js_isString(v))
    js_setAttribute(cx, c->element, "VALUE", v);
  else if (id == JS_O_SELECTED && (v == JS_TRUE || v == JS_FALSE))
    setShownSelected(c, v == JS_TRUE);
  else if (id == JS_O_TEXT && js_isString(v))
    setShownText(cx, c, v);
  return 1;
}

}  // namespace

// Besides describing the form, this table is the reserved list when controls are named in a form,
// so a property added here also becomes a name that controls cannot take.
const js_HostPropertySpec js_formProperties[] = {{"action", JS_F_ACTION, W},     {"elements", JS_F_ELEMENTS, W},
                                                 {"encoding", JS_F_ENCODING, W}, {"length", JS_F_LENGTH, R},
                                                 {"method", JS_F_METHOD, W},     {"name", JS_F_NAME, W},
                                                 {"target", JS_F_TARGET, W},     {nullptr, 0, 0}};
// Serves in the same way as the reserved list when options are named in their select.
const js_HostPropertySpec js_selectProperties[] = {{"form", JS_C_FORM, R},
                                                   {"length", JS_C_LENGTH, R},
                                                   {"name", JS_C_NAME, W},
                                                   {"options", JS_C_OPTIONS, R},
                                                   {"selectedIndex", JS_C_SELECTED_INDEX, W},
                                                   {"type", JS_C_TYPE, R},
                                                   {nullptr, 0, 0}};

const js_HostClass js_formClass = {"Form",  js_formProperties, kFormMethods, nullptr,
                                   formGet, formSet,           controlMark,  freePrivate};
const js_HostClass js_optionClass = {"Option",  kOptionProperties, nullptr,     nullptr,
                                     optionGet, optionSet,         controlMark, freePrivate};
// Forms and options are not in this list; their classes are exported by themselves above.
const js_HostClass* const js_controlClasses[] = {&kButtonClass,   &kCheckboxClass, &kFileClass,    &kHiddenClass,
                                                 &kPasswordClass, &kRadioClass,    &kResetClass,   &kSelectClass,
                                                 &kSubmitClass,   &kTextClass,     &kTextareaClass};

js_Value js_newFormObject(js_Context* cx, js_PageFrame* frame, dom_Node* element, const html_EventAttr* events) {
  const js_Value form = newControl(cx, frame, element, js_objectValue(frame->document), JS_PC_FORM);
  if (form == JS_NOVALUE) return form;
  js_RootGuard guard(cx);
  guard.push(form);
  // If the array cannot be made the form is still returned, but js_newControlObject will then find
  // no "elements" and refuse to make controls for it.
  if (js_Object* elements = js_newArray(cx, 0))
    js_defineNamedProperty(cx, js_objectOf(form), "elements", js_objectValue(elements), kFixed);
  js_compileHandlerAttributes(cx, js_objectOf(form), events);
  return form;
}

js_Value js_newControlObject(js_Context* cx, js_Binding* form, dom_Node* element, int kind,
                             const html_EventAttr* events) {
  js_PageFrame* frame = js_frameOf(cx);
  // The binding keeps the form's object as a plain word, which is turned back into a value here.
  const js_Value owner = js_Value::fromWord(form->object);
  js_Object* elements = frame ? ownArray(cx, owner, "elements") : nullptr;
  // Checked before anything is made, so a failure leaves no half-registered control. It also
  // proves that the owner is an object, which the naming below relies on.
  if (!elements) return JS_NOVALUE;
  const js_Value obj = newControl(cx, frame, element, owner, kind);
  if (obj == JS_NOVALUE) return obj;
  js_RootGuard guard(cx);
  // From here on arrays, names and handlers are allocated, and nothing else refers to the new
  // object until it has been appended.
  guard.push(obj);
  if (kind == JS_PC_SELECT)
    if (js_Object* options = js_newArray(cx, 0))
      js_defineNamedProperty(cx, js_objectOf(obj), "options", js_objectValue(options), kFixed);
  // Controls take their index in "elements" from the order in which they are made, so the caller
  // has to create them in document order for the two to agree.
  js_arrayAppend(cx, elements, obj);
  nameAll(cx, js_objectOf(owner), obj, elements, element, js_formProperties);
  js_compileHandlerAttributes(cx, js_objectOf(obj), events);
  return obj;
}

js_Value js_newOptionObject(js_Context* cx, js_Binding* select, dom_Node* element) {
  js_PageFrame* frame = js_frameOf(cx);
  const js_Value owner = js_Value::fromWord(select->object);
  js_Object* options = frame ? ownArray(cx, owner, "options") : nullptr;
  // An option needs its select's "options" array first, so the select must have been made by
  // js_newControlObject before its options.
  if (!options) return JS_NOVALUE;
  const js_Value obj = newControl(cx, frame, element, owner, JS_PC_OPTION);
  if (obj == JS_NOVALUE) return obj;
  js_RootGuard guard(cx);
  guard.push(obj);
  // Appending makes the option reachable from its select, while the option's record marks the
  // select in turn, so the two keep each other alive as long as either is reachable.
  js_arrayAppend(cx, options, obj);
  nameAll(cx, js_objectOf(owner), obj, options, element, js_selectProperties);
  return obj;
}
