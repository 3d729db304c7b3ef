// Forms, radio groups, saved control values, activation and submission (see LoForm.h).
#include "browser/layout/LoForm.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "browser/host/api/Core.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/base/UrlInfo.h"
#include "browser/host/os/EMem.h"
#include "browser/host/view/FormControl.h"
#include "browser/layout/LoBuild.h"
#include "browser/layout/LoElements.h"
#include "browser/layout/LoFocus.h"
#include "browser/layout/LoInput.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/page/PsRequest.h"
#include "browser/loader/page/PsTask.h"

namespace {

// Message codes that hand an activation to a control.
constexpr int kInputMessage = 0x306;
constexpr int kScriptDefaultAction = 0x804;
constexpr int kScriptFormAction = 0x80b;

void freeText(char*& text) {
  if (text) E_free(nullptr, text);
  text = nullptr;
}

char* copyText(const char* text) { return lo_copyText(text, text ? int(std::strlen(text)) : 0); }

bool isElementNamed(dom_Node* n, int id) {
  return n && dom_getNodeType(n) == DOM_ELEMENT_NODE && lo_elementIdOf(n) == id;
}

lo_FormEntry*& formsOf(lo_Box* document) { return reinterpret_cast<lo_FormEntry*&>(lo_docData(document)->forms); }
lo_RadioGroup*& groupsOf(lo_Box* document) {
  return reinterpret_cast<lo_RadioGroup*&>(lo_docData(document)->radioGroups);
}

// ---- Saved values

struct SavedEntry {
  int kind;  // lo_BoxKind of the control
  int checked;
  char* text;      // a text field's text
  int* selection;  // a SELECT's: a count and that many indices
  SavedEntry* next;
};

// The saved values of a document's controls, in document order (kept in its session memo).
struct lo_SavedValue {
  SavedEntry* first;
  SavedEntry* last;
};

void freeSaved(SavedEntry* v) {
  freeText(v->text);
  if (v->selection) E_free(nullptr, v->selection);
  E_free(nullptr, v);
}

// A SELECT's selection: every selected option's index of a list box, the one selected of a drop-down.
int* selectionOf(lo_Box* select) {
  lo_SelectData* s = lo_selectData(select);
  int count = 0;
  for (lo_Option* o = s->first; o; o = o->next) ++count;
  auto* out = static_cast<int*>(E_calloc(nullptr, sizeof(int) * size_t(count + 1)));
  if (!out) return nullptr;
  const bool list = lo_isListBox(s);
  const int chosen = list ? -1 : fctl_getSelectedIndex(select);
  int i = 0;
  for (lo_Option* o = s->first; o; o = o->next, ++i) {
    const bool on = !select->widget ? o->selected != 0 : list ? fctl_isOptionSelected(select, i) == 1 : i == chosen;
    if (on) out[++out[0]] = i;
  }
  return out;
}

SavedEntry* savedEntryOf(lo_Box* box) {
  SavedEntry v{box->kind, 0, nullptr, nullptr, nullptr};
  switch (box->kind) {
    case LO_BOX_TEXTFIELD: {
      if (!box->widget || lo_fieldData(box)->subtype == LO_FIELD_PASSWORD) return nullptr;
      const int n = fctl_getText(box, nullptr, 0);
      v.text = static_cast<char*>(E_calloc(nullptr, size_t(n > 0 ? n : 0) + 1));
      if (!v.text) return nullptr;
      if (n > 0) fctl_getText(box, v.text, n);
      break;
    }
    case LO_BOX_CHECKBOX: v.checked = box->widget ? fctl_getChecked(box) : lo_toggleData(box)->checked; break;
    case LO_BOX_RADIO: v.checked = box->widget ? fctl_getRadioChecked(box) : lo_toggleData(box)->checked; break;
    case LO_BOX_SELECT:
      if (!(v.selection = selectionOf(box))) return nullptr;
      break;
    default: return nullptr;
  }
  auto* out = static_cast<SavedEntry*>(E_calloc(nullptr, sizeof(SavedEntry)));
  if (!out) {
    freeText(v.text);
    if (v.selection) E_free(nullptr, v.selection);
    return nullptr;
  }
  *out = v;
  return out;
}

// ---- Submission

bool startsWithFolded(const char* text, const char* prefix) { return strncasecmp(text, prefix, strlen(prefix)) == 0; }

char* historyText(const char* text, int length) { return text && length > 0 ? lo_copyText(text, length) : nullptr; }

// The submission record the page loader reads: one block, the record then its texts (each NUL-ended).
// The URL goes without its fragment; a GET's fragment follows the data and counts in the data length.
void* submissionPayload(int method, int requestTag, const char* url, const char* referrer, const char* target,
                        const char* data, int dataLength, int* length) {
  const char* hash = strchr(url, '#');
  const int u = hash ? int(hash - url) : int(strlen(url));
  const int fragment = hash && method == 0 ? int(strlen(hash)) : 0;
  const int r = referrer ? int(strlen(referrer)) : 0;
  const int t = target ? int(strlen(target)) : 0;
  const int size = int(sizeof(ps_SubmitRecord)) + u + 1 + r + 1 + t + 1 + dataLength + fragment + 1;
  auto* block = static_cast<char*>(E_calloc(nullptr, size_t(size)));
  if (!block) return nullptr;
  auto* record = reinterpret_cast<ps_SubmitRecord*>(block);
  record->openKind = 0;
  record->method = method;
  record->requestTag = requestTag;
  char* at = block + sizeof(ps_SubmitRecord);
  auto put = [&at](const char* text, int n, char** field, int32_t* fieldLength) {
    memcpy(at, text, size_t(n));
    *field = at;
    *fieldLength = n;
    at += n + 1;
  };
  put(url, u, &record->url, &record->urlLength);
  put(referrer ? referrer : "", r, &record->referer, &record->refererLength);
  if (target) put(target, t, &record->target, &record->targetLength);
  record->post = at;
  memcpy(at, data ? data : "", size_t(dataLength));
  memcpy(at + dataLength, hash ? hash : "", size_t(fragment));
  record->postLength = dataLength + fragment;
  *length = size;
  return block;
}

}  // namespace

// ---- Records

void lo_freeControlRecord(lo_Box* box) {
  if (!box->data) return;
  switch (box->kind) {
    case LO_BOX_TEXTFIELD:
      freeText(lo_fieldData(box)->value);
      freeText(lo_fieldData(box)->edited);
      break;
    case LO_BOX_CHECKBOX:
    case LO_BOX_RADIO: freeText(lo_toggleData(box)->group); break;
    case LO_BOX_INPUTBUTTON: freeText(lo_inputButtonData(box)->caption); break;
    case LO_BOX_BUTTON: lo_boxListClear(&static_cast<lo_ButtonData*>(box->data)->line); break;
    case LO_BOX_SELECT: {
      lo_SelectData* s = lo_selectData(box);
      for (lo_Option* o = s->first; o;) {
        lo_Option* next = o->next;
        freeText(o->label);
        freeText(o->value);
        E_free(nullptr, o);
        o = next;
      }
      s->first = nullptr;
      if (s->restored) E_free(nullptr, s->restored);
      s->restored = nullptr;
      lo_selectRegisterRemove(box);
      break;
    }
    default: break;
  }
}

bool lo_isControlBox(const lo_Box* box) {
  if (!box) return false;
  switch (box->kind) {
    case LO_BOX_TEXTFIELD:
    case LO_BOX_CHECKBOX:
    case LO_BOX_RADIO:
    case LO_BOX_INPUTBUTTON:
    case LO_BOX_BUTTON:
    case LO_BOX_SELECT: return true;
    default: return box->elementId == LO_EL_INPUT;
  }
}

// ---- Forms

int lo_controlKind(dom_Node* element) { return form_controlKind(element); }

void lo_addForm(lo_Box* document, dom_Node* form) {
  if (!document || !document->data || !form) return;
  auto* e = static_cast<lo_FormEntry*>(E_calloc(nullptr, sizeof(lo_FormEntry)));
  if (!e) return;
  e->form.form = form;
  lo_FormEntry** link = &formsOf(document);
  while (*link) link = &(*link)->next;
  *link = e;
}

void lo_addFormControl(lo_Box* document, dom_Node* form, dom_Node* control) {
  if (!document || !document->data) return;
  lo_FormEntry* entry = formsOf(document);
  if (form) {
    while (entry && entry->form.form != form) entry = entry->next;
  } else {
    while (entry && entry->next) entry = entry->next;
  }
  if (!entry) return;
  lo_FormControl** link = &entry->form.controls;
  while (*link) {
    if ((*link)->element == control) return;  // a control built again after a partial build
    link = &(*link)->next;
  }
  auto* c = static_cast<lo_FormControl*>(E_calloc(nullptr, sizeof(lo_FormControl)));
  if (!c) return;
  c->element = control;
  *link = c;
}

lo_FormEntry* lo_findFormEntry(lo_Box* document, dom_Node* element) {
  if (!document || !document->data) return nullptr;
  for (lo_FormEntry* e = formsOf(document); e; e = e->next) {
    if (e->form.form == element) return e;
    for (lo_FormControl* c = e->form.controls; c; c = c->next)
      if (c->element == element) return e;
  }
  return nullptr;
}

void lo_freeForms(lo_Box* document) {
  if (!document || !document->data) return;
  for (lo_FormEntry* e = formsOf(document); e;) {
    lo_FormEntry* next = e->next;
    for (lo_FormControl* c = e->form.controls; c;) {
      lo_FormControl* n = c->next;
      E_free(nullptr, c);
      c = n;
    }
    E_free(nullptr, e);
    e = next;
  }
  formsOf(document) = nullptr;
}

dom_Node* lo_enclosingForm(dom_Node* element) {
  for (dom_Node* n = element; n; n = dom_getParentNode(n))
    if (isElementNamed(n, LO_EL_FORM)) return n;
  return nullptr;
}

dom_Node* lo_nextForm(dom_Node* element) {
  dom_Node* root = element;
  while (root && dom_getParentNode(root)) root = dom_getParentNode(root);
  for (dom_Node* n = element; n; n = lo_nextNode(root, n))
    if (isElementNamed(n, LO_EL_FORM)) return n;
  return nullptr;
}

// ---- Radio groups

void lo_addRadio(lo_Box* radio) {
  lo_Box* doc = radio ? lo_documentOf(radio) : nullptr;
  const char* name = radio && radio->data ? lo_toggleData(radio)->group : nullptr;
  if (!doc || !doc->data || !name) return;
  auto* m = static_cast<lo_RadioMember*>(E_calloc(nullptr, sizeof(lo_RadioMember)));
  if (!m) return;
  m->box = radio;
  lo_Box* form = lo_findElement(radio, LO_EL_FORM);
  lo_RadioGroup* last = nullptr;
  lo_RadioGroup* g = groupsOf(doc);
  for (; g; last = g, g = g->next)
    if (strcmp(g->name, name) == 0 && g->first && lo_findElement(g->first->box, LO_EL_FORM) == form) break;
  if (!g) {
    g = static_cast<lo_RadioGroup*>(E_calloc(nullptr, sizeof(lo_RadioGroup)));
    if (!g || !(g->name = copyText(name))) {
      if (g) E_free(nullptr, g);
      E_free(nullptr, m);
      return;
    }
    g->prev = last;
    if (last) {
      last->next = g;
    } else {
      groupsOf(doc) = g;
    }
  }
  lo_RadioMember** link = &g->first;
  lo_RadioMember* prev = nullptr;
  while (*link) {
    prev = *link;
    link = &(*link)->next;
  }
  m->prev = prev;
  *link = m;
}

lo_RadioGroup* lo_findRadioGroup(lo_Box* document, lo_Box* radio) {
  if (!document || !document->data) return nullptr;
  for (lo_RadioGroup* g = groupsOf(document); g; g = g->next)
    for (lo_RadioMember* m = g->first; m; m = m->next)
      if (m->box == radio) return g;
  return nullptr;
}

void lo_freeRadioGroups(lo_Box* document) {
  if (!document || !document->data) return;
  for (lo_RadioGroup* g = groupsOf(document); g;) {
    lo_RadioGroup* next = g->next;
    for (lo_RadioMember* m = g->first; m;) {
      lo_RadioMember* n = m->next;
      E_free(nullptr, m);
      m = n;
    }
    freeText(g->name);
    E_free(nullptr, g);
    g = next;
  }
  groupsOf(document) = nullptr;
}

lo_Box* lo_radioGroupPrev(lo_Box* radio) {
  if (!radio || radio->kind != LO_BOX_RADIO || !radio->data || !lo_toggleData(radio)->group) return nullptr;
  lo_RadioGroup* g = lo_findRadioGroup(lo_documentOf(radio), radio);
  for (lo_RadioMember* m = g ? g->first : nullptr; m; m = m->next)
    if (m->box == radio) return m->prev ? m->prev->box : nullptr;
  return nullptr;
}

// ---- Saved values

void lo_clearSavedValues(int session) {
  lo_SessionMemo* memo = lo_memoFind(session);
  auto* list = memo ? static_cast<lo_SavedValue*>(memo->savedValues) : nullptr;
  if (!list) return;
  for (SavedEntry* v = list->first; v;) {
    SavedEntry* next = v->next;
    freeSaved(v);
    v = next;
  }
  E_free(nullptr, list);
  memo->savedValues = nullptr;
}

void lo_saveControlValue(lo_Box* document, lo_Box* control) {
  if (!document || !document->data || !control) return;
  SavedEntry* v = savedEntryOf(control);
  if (!v) return;
  lo_SessionMemo* memo = lo_memoAdd(lo_docData(document)->session);
  auto* list = memo ? static_cast<lo_SavedValue*>(memo->savedValues) : nullptr;
  if (memo && !list) memo->savedValues = list = static_cast<lo_SavedValue*>(E_calloc(nullptr, sizeof(lo_SavedValue)));
  if (!list) {
    freeSaved(v);
    return;
  }
  if (list->last) {
    list->last->next = v;
  } else {
    list->first = v;
  }
  list->last = v;
}

void lo_saveControlValues(lo_Box* document) {
  if (!document || !document->data) return;
  lo_clearSavedValues(lo_docData(document)->session);
  for (lo_Box* b = document->child; b && b != document;) {
    // A frame's controls belong to the frame's own session.
    if (b->kind != LO_BOX_DOCUMENT) lo_saveControlValue(document, b);
    if (b->child && b->kind != LO_BOX_DOCUMENT) {
      b = b->child;
      continue;
    }
    while (b && b != document && !b->next) b = b->parent;
    if (!b || b == document) break;
    b = b->next;
  }
}

int lo_restoreControlValue(lo_Box* document, lo_Box* control) {
  if (!document || !document->data || !control) return 0;
  lo_DocumentData* d = lo_docData(document);
  lo_SessionMemo* memo = lo_memoFind(d->session);
  auto* list = memo ? static_cast<lo_SavedValue*>(memo->savedValues) : nullptr;
  if (!list) return 0;
  auto* cursor = static_cast<SavedEntry*>(d->restoreCursor);
  SavedEntry* next = cursor ? cursor->next : list->first;
  if (!next || next->kind != control->kind || !control->data) return 0;
  switch (control->kind) {
    case LO_BOX_TEXTFIELD: {
      char* copy = copyText(next->text ? next->text : "");
      if (!copy) return 0;
      freeText(lo_fieldData(control)->value);
      lo_fieldData(control)->value = copy;
      break;
    }
    case LO_BOX_CHECKBOX:
    case LO_BOX_RADIO: lo_toggleData(control)->checked = next->checked; break;
    case LO_BOX_SELECT: {
      const int n = next->selection ? next->selection[0] : 0;
      auto* copy = static_cast<int*>(E_calloc(nullptr, sizeof(int) * size_t(n + 1)));
      if (!copy) return 0;
      if (n) memcpy(copy, next->selection, sizeof(int) * size_t(n + 1));
      lo_SelectData* s = lo_selectData(control);
      if (s->restored) E_free(nullptr, s->restored);
      s->restored = copy;
      break;
    }
    default: return 0;
  }
  d->restoreCursor = next;
  return 1;
}

// ---- Activation

namespace {

// The dialog kind of a file-name request, and the size of its request.
constexpr int32_t kFileNameDialog = 4;
constexpr int kFileNameRequestSize = 36;

// An owned copy of the text the field shows ("" for an empty field); NULL without a widget or memory.
char* shownText(lo_Box* field) {
  const int n = field->widget ? fctl_getText(field, nullptr, 0) : -1;
  auto* text = n >= 0 ? static_cast<char*>(E_calloc(nullptr, size_t(n) + 1)) : nullptr;
  if (text && n > 0 && fctl_getText(field, text, n) < 0) text[0] = 0;
  return text;
}

// A change event for the control's element, when a script watches it.
void changeEvent(lo_Box* control) {
  dom_Node* node = control->node;
  lo_Box* document = lo_documentOf(control);
  if (!node || !node->scriptObject || !document || lo_state.displayMode != LO_DISPLAY_NORMAL) return;
  js_EventRecord record;
  lo_eventInit(&record, JS_EV_CHANGE, node, 0, 0);
  lo_eventSend(node->scriptObject, &record, lo_docData(document)->session);
}

// A text field asks the host for its new text, while the focused document is live. A read-only field
// asks nothing: its text is not the player's to change.
void askForText(const ps_Body* message, lo_Box* field) {
  if (field->kind != LO_BOX_TEXTFIELD || !field->data) return;
  const lo_TextFieldData* f = lo_fieldData(field);
  lo_Box* focused = lo_focusedDocument();
  if (f->readOnly || !focused || !lo_isLive(focused)) return;
  const int mode = f->subtype == LO_FIELD_PASSWORD   ? LO_TEXT_INPUT_PASSWORD
                   : f->subtype == LO_FIELD_TEXTAREA ? LO_TEXT_INPUT_TEXTAREA
                                                     : LO_TEXT_INPUT_TEXT;
  char* text = shownText(field);
  lo_requestTextInput(message ? message->arg1 : 0, mode, f->inputMode, f->maxLength, text && *text ? text : nullptr);
  freeText(text);
}

// The file name of a dialog answer {kind, L1, text 1 padded to 4, L2, text 2}: the two texts joined (an
// owned copy); NULL when the answer does not hold them or memory runs out.
char* fileNameOf(const ps_Body* answer) {
  const auto* bytes = static_cast<const char*>(answer->payload.get());
  if (!bytes || answer->length < 12) return nullptr;
  int32_t l1 = 0, l2 = 0;
  memcpy(&l1, bytes + 4, 4);
  const int64_t second = 8 + ((int64_t(l1) + 3) & ~int64_t(3));
  if (l1 < 0 || second + 4 > answer->length) return nullptr;
  memcpy(&l2, bytes + second, 4);
  if (l2 < 0 || l2 > answer->length - second - 4) return nullptr;
  auto* name = static_cast<char*>(E_malloc(nullptr, size_t(l1) + size_t(l2) + 1));
  if (!name) return nullptr;
  memcpy(name, bytes + 8, size_t(l1));
  memcpy(name + l1, bytes + second + 4, size_t(l2));
  name[l1 + l2] = 0;
  return name;
}

// The browse button of a file control asks the host for a file name (straight to the page loader, not
// through the request list) and waits for the answer; the name becomes the text of the control's field.
// A stop, a declined answer or one that cannot be read leaves the field as it was.
int askForFileName(lo_Box* button) {
  auto* field = button->node ? static_cast<lo_Box*>(button->node->layoutBox) : nullptr;
  if (button->kind != LO_BOX_INPUTBUTTON || !field || field->kind != LO_BOX_TEXTFIELD || !field->data)
    return LO_FORM_OK;
  auto* request = static_cast<int32_t*>(E_calloc(nullptr, kFileNameRequestSize));
  if (!request) return LO_FORM_OK;
  request[0] = kFileNameDialog;
  const ps_Body ask{MQ_LO, 0, 0, PS_EV_SCRIPT_DIALOG, 0, 0, kFileNameRequestSize, p32<void>(request)};
  if (!lo_send(lo_state.mqPs, &ask)) {
    E_free(nullptr, request);
    return LO_FORM_OK;
  }
  ps_Body answer{};
  if (lo_waitForMessage(&answer, LO_PS_DIALOG_ANSWER) != LO_PS_DIALOG_ANSWER) return LO_FORM_OK;
  int result = LO_FORM_OK;
  if (answer.arg3 == 0 && answer.payload) {
    char* name = fileNameOf(&answer);
    if (!name) {
      result = LO_FORM_FAILED;
    } else {
      lo_DataLock lock;
      if (field->widget) {
        fctl_setText(field, name);
      } else {
        freeText(lo_fieldData(field)->value);
        lo_fieldData(field)->value = name;
        name = nullptr;
      }
    }
    freeText(name);
  }
  lo_freePayload(&answer);
  return result;
}

// The options of a SELECT take its widget's state; a change goes to the scripts.
void takeSelection(lo_Box* control) {
  lo_SelectData* s = lo_selectData(control);
  const bool list = lo_isListBox(s);
  const int chosen = list ? -1 : fctl_getSelectedIndex(control);
  bool changed = false;
  {
    lo_DataLock lock;
    int i = 0;
    for (lo_Option* o = s->first; o; o = o->next, ++i) {
      const int on = (list ? fctl_isOptionSelected(control, i) == 1 : i == chosen) ? 1 : 0;
      changed = changed || on != o->selected;
      o->selected = on;
    }
  }
  if (changed) changeEvent(control);
}

}  // namespace

namespace {

// Where the pointer hit an image input, from the image box's corner (the screen position plus the
// scroll, less the frames' and the box's places), also when a handler's answer lets the pointer's
// activation go on; (0, 0) for any other activation.
void imagePoint(const ps_Body* message, lo_Box* image, int* x, int* y) {
  int px = 0, py = 0;
  *x = *y = 0;
  if (!lo_pointerPoint(message, &px, &py)) return;
  int ox = 0, oy = 0, sx = 0, sy = 0, vw = 0, vh = 0;
  lo_frameOrigin(image, &ox, &oy);
  if (lo_Box* d = lo_documentOf(image)) lo_getView(d, &sx, &sy, &vw, &vh);
  *x = px + sx - ox - image->x;
  *y = py + sy - oy - image->y;
}

}  // namespace

int lo_activateControl(const ps_Body* message, lo_Box* form, lo_Box* control, int kind) {
  // A reset button acts without a kind record of its own, and so does an image input whose picture
  // record could not be made.
  if (!control || (!control->data && kind != LO_CTL_IMAGE && kind != LO_CTL_RESET)) return LO_FORM_OK;
  switch (kind) {
    case LO_CTL_CHECKBOX: {
      bool toggle = message && (message->code == kScriptDefaultAction || message->code == kScriptFormAction);
      if (message && message->code == kInputMessage && message->payload) {
        const auto* c = static_cast<const lo_InputCommand*>(message->payload.get());
        toggle = c->code == LO_IN_ACTIVATE || c->code == LO_IN_ACCESS_KEY;
      }
      if (toggle) fctl_setChecked(control, fctl_getChecked(control) == 1 ? 0 : 1);
      const int checked = fctl_getChecked(control);
      if (checked >= 0) lo_toggleData(control)->checked = checked;
      break;
    }
    case LO_CTL_RADIO: {
      lo_toggleData(control)->checked = 1;
      if (fctl_getRadioChecked(control) != 1) fctl_setRadioChecked(control, 1);
      lo_RadioGroup* g = lo_findRadioGroup(lo_documentOf(control), control);
      for (lo_RadioMember* m = g ? g->first : nullptr; m; m = m->next) {
        if (m->box == control) continue;
        lo_toggleData(m->box)->checked = 0;
        if (fctl_getRadioChecked(m->box) == 1) fctl_setRadioChecked(m->box, 0);
      }
      break;
    }
    case LO_CTL_SUBMIT: return lo_submitForm(form, control, 0, 0);
    case LO_CTL_IMAGE: {
      int x, y;
      imagePoint(message, control, &x, &y);
      return lo_submitForm(form, control, x, y);
    }
    case LO_CTL_RESET: lo_resetForm(form, control); break;
    case LO_CTL_SELECT: takeSelection(control); break;
    case LO_CTL_TEXT:
    case LO_CTL_PASSWORD:
    case LO_CTL_TEXTAREA: askForText(message, control); break;
    case LO_CTL_FILE: return askForFileName(control);
    default: break;
  }
  return LO_FORM_OK;
}

namespace {

// The form entry of a submission: the FORM box's, else the control's.
lo_FormEntry* entryFor(lo_Box* document, lo_Box* form, lo_Box* control) {
  lo_FormEntry* e = form && form->node ? lo_findFormEntry(document, form->node) : nullptr;
  if (!e && control && control->node) e = lo_findFormEntry(document, control->node);
  return e;
}

}  // namespace

int lo_submitForm(lo_Box* form, lo_Box* control, int x, int y) {
  lo_Box* document = lo_documentOf(form ? form : control);
  lo_DocumentData* d = document ? lo_docData(document) : nullptr;
  HST_Node* page = d ? d->frameContext : nullptr;
  lo_FormEntry* entry = d ? entryFor(document, form, control) : nullptr;
  if (!page || !entry) return LO_FORM_FAILED;
  dom_Node* formElement = entry->form.form;
  char* action = lo_getAttrText(formElement, "ACTION");
  char* own = historyText(HST_getCurURI(page), HST_getCurURILength(page));
  const char* target = action ? action : own;
  if (!target) {
    freeText(own);
    return LO_FORM_FAILED;
  }
  // Special schemes go to the host without the form's data; a script URL runs.
  for (const char* scheme : {"mailto:", "proc:", "fax:", "tel:", "javascript:"}) {
    if (!startsWithFolded(target, scheme)) continue;
    ps_Body caller{};
    caller.arg1 = d->session;
    const int r = lo_openLink(&caller, page, target, nullptr, nullptr, 0, 0, 0);
    freeText(action);
    freeText(own);
    return r == 0 ? LO_FORM_OK : LO_FORM_FAILED;
  }
  char* base = d->baseURL ? copyText(d->baseURL) : historyText(HST_getBaseURI(page), HST_getBaseURILength(page));
  if (!base) base = copyText(own);
  char* url = url_resolve(base ? base : "", target);
  freeText(base);
  freeText(action);
  form_Result data{0, nullptr};
  if (!url || form_encode(&entry->form, control, x, y, d->charCode, &data) < 0) {
    freeText(url);
    freeText(own);
    return LO_FORM_FAILED;
  }
  char* method = lo_getAttrText(formElement, "METHOD");
  const int post = method && strcasecmp(method, "post") == 0 ? 1 : 0;
  freeText(method);
  char* frameName = historyText(HST_getFrameName(page), HST_getFrameNameLength(page));
  int result = LO_FORM_FAILED;
  char* full = url;
  if (!post) {
    // GET: the data becomes the URL's query (a fragment stays at the end).
    const char* hash = strchr(url, '#');
    const size_t head = hash ? size_t(hash - url) : strlen(url);
    const char* query = strchr(url, '?');
    const size_t keep = query && size_t(query - url) < head ? size_t(query - url) : head;
    full = static_cast<char*>(E_calloc(nullptr, keep + 1 + size_t(data.length) + (hash ? strlen(hash) : 0) + 1));
    if (full) {
      memcpy(full, url, keep);
      full[keep] = '?';
      memcpy(full + keep + 1, data.text ? data.text : "", size_t(data.length));
      if (hash) strcat(full, hash);
    }
  }
  int length = 0;
  const int uid = lo_hasAttrName(formElement, "UID") == 0 ? 1 : 0;
  void* payload = full ? submissionPayload(post, uid, full, own, frameName, post ? data.text : nullptr,
                                           post ? data.length : 0, &length)
                       : nullptr;
  if (payload) {
    result = lo_queueMessage(MQ_PS, 0, PS_EV_SUBMIT, uid, post, length, payload) ? LO_FORM_OK : LO_FORM_FAILED;
  }
  if (full != url) freeText(full);
  freeText(url);
  freeText(own);
  freeText(frameName);
  if (data.text) E_free(nullptr, data.text);
  return result;
}

void lo_resetForm(lo_Box* form, lo_Box* control) {
  lo_Box* document = lo_documentOf(form ? form : control);
  lo_FormEntry* entry = document ? entryFor(document, form, control) : nullptr;
  if (entry) form_reset(entry->form.form);
}

void lo_resetPageForms(HST_Node* page) {
  if (!page) return;
  for (HST_Node* frame = HST_getChildNode(page); frame; frame = HST_getNextNode(frame)) lo_resetPageForms(frame);
  lo_Box* document = lo_pageBox(HST_getSessionID(page));
  if (!document || !document->data) return;
  for (lo_FormEntry* e = formsOf(document); e; e = e->next) form_reset(e->form.form);
}

namespace {

// The focused document's current entry when it is a text field the player may change; NULL otherwise.
lo_Box* focusedField() {
  lo_Box* document = lo_focusedDocument();
  lo_FocusEntry* e = document && lo_isLive(document) ? lo_focusCurrent(document) : nullptr;
  lo_Box* field = e ? e->box : nullptr;
  if (!field || field->disabled || field->kind != LO_BOX_TEXTFIELD || !field->data) return nullptr;
  return lo_fieldData(field)->readOnly ? nullptr : field;
}

// The text of a payload {count, bytes} up to its first NUL (an owned copy); NULL for a count of 0, a
// count beyond the payload, or no memory.
char* countedText(const ps_Body* body) {
  const auto* bytes = static_cast<const char*>(body->payload.get());
  int32_t count = 0;
  if (!bytes || body->length < 4) return nullptr;
  memcpy(&count, bytes, 4);
  if (count <= 0 || count > body->length - 4) return nullptr;
  const void* end = memchr(bytes + 4, 0, size_t(count));
  return lo_copyText(bytes + 4, end ? int(static_cast<const char*>(end) - (bytes + 4)) : count);
}

// The field's selection is replaced by the text.
void replaceSelection(lo_Box* field, const char* text) {
  char* now = shownText(field);
  if (!now) return;
  const size_t n = strlen(now), added = strlen(text);
  int start = 0, end = 0;
  fctl_getSelection(field, &start, &end);
  const size_t from = start < 0 ? 0 : std::min(size_t(start), n);
  const size_t to = end < 0 ? from : std::max(from, std::min(size_t(end), n));
  auto* joined = static_cast<char*>(E_malloc(nullptr, from + added + (n - to) + 1));
  if (joined) {
    memcpy(joined, now, from);
    memcpy(joined + from, text, added);
    memcpy(joined + from + added, now + to, n - to + 1);
    lo_DataLock lock;
    fctl_setText(field, joined);
    E_free(nullptr, joined);
  }
  freeText(now);
}

// A SELECT's widget reported a new selection.
void selectChanged(int widgetKey) {
  lo_Box* select = lo_selectRegisterFind(p32<wgt_Node>::fromRaw(uint32_t(widgetKey)).get());
  lo_Box* document = select ? lo_documentOf(select) : nullptr;
  if (!document || !lo_isLive(document) || select->disabled || !select->data) return;
  takeSelection(select);
}

// A text field gaining the focus keeps the text it shows; losing it, it has changed when it shows
// another.
void keepText(lo_Box* field) {
  if (!field->data) return;
  lo_TextFieldData* f = lo_fieldData(field);
  freeText(f->edited);
  f->edited = shownText(field);
}

bool textChanged(lo_Box* field) {
  if (!field->data || !lo_fieldData(field)->edited) return false;
  char* now = shownText(field);
  const bool changed = now && strcmp(now, lo_fieldData(field)->edited) != 0;
  freeText(now);
  return changed;
}

// Messages the nested receive keeps for the main loop, in arrival order.
struct Deferred {
  ps_Body body;
  Deferred* next;
};
Deferred* gDeferred = nullptr;
Deferred** gDeferredEnd = &gDeferred;

}  // namespace

int lo_requestTextInput(int messageArg, int mode, int inputMode, int maxLength, const char* text) {
  const size_t n = text ? strlen(text) : 0;
  if (n > size_t(INT32_MAX) - sizeof(core_InputRequest) - 1) return -1;
  const size_t size = sizeof(core_InputRequest) + n + 1;
  auto* request = static_cast<core_InputRequest*>(E_calloc(nullptr, size));
  if (!request) return -1;
  char* copy = reinterpret_cast<char*>(request + 1);
  if (n) memcpy(copy, text, n);
  *request = core_InputRequest{mode, inputMode, maxLength, int32_t(n), copy};
  return lo_queueMessage(MQ_PS, messageArg, PS_EV_LAYOUT_3B, 0, 0, int(size), request) ? 0 : -1;
}

void lo_textEntry(ps_Body* body) {
  if (lo_Box* field = body->arg3 == 0 ? focusedField() : nullptr) {
    char* text = countedText(body);
    replaceSelection(field, text ? text : "");
    freeText(text);
  }
  lo_freePayload(body);
}

void lo_setFieldText(ps_Body* body) {
  lo_Box* field = focusedField();
  char* text = field ? countedText(body) : nullptr;
  if (text) {
    if (lo_fieldData(field)->subtype != LO_FIELD_TEXTAREA) text[strcspn(text, "\r\n")] = 0;
    lo_DataLock lock;
    fctl_setText(field, text);
  }
  freeText(text);
  lo_freePayload(body);
}

namespace {

int waitForMessage(ps_Body* out, int code) {
  for (;;) {
    if (!lo_receive(lo_state.mqLo, out)) {
      *out = ps_Body{};
      return LO_WAIT_FAILED;
    }
    if (out->source == MQ_PS && out->code == code) return code;
    if (out->source == MQ_PS && out->code == LO_PS_STOP) {
      lo_stop(out);
      return LO_PS_STOP;
    }
    if (out->source == MQ_TIMER) {
      lo_holdTree();
      lo_timerMessage(out);
      lo_releaseTree();
      continue;
    }
    // Kept in memory rather than in the reserve queue, whose few places a page's picture answers
    // would overrun while the host takes its time: nothing that arrives during the wait is lost.
    auto* kept = static_cast<Deferred*>(E_calloc(nullptr, sizeof(Deferred)));
    if (!kept) {
      lo_freePayload(out);
      continue;
    }
    kept->body = *out;
    *gDeferredEnd = kept;
    gDeferredEnd = &kept->next;
  }
}

}  // namespace

int lo_waitForMessage(ps_Body* out, int code) {
  // The loader parses on while the host answers, and it is the one that hands the answer on: the
  // document tree is given up for the wait.
  const int depth = lo_dropTree();
  const int got = waitForMessage(out, code);
  lo_retakeTree(depth);
  return got;
}

bool lo_takeDeferred(ps_Body* out) {
  Deferred* first = gDeferred;
  if (!first) return false;
  *out = first->body;
  gDeferred = first->next;
  if (!gDeferred) gDeferredEnd = &gDeferred;
  E_free(nullptr, first);
  return true;
}

void lo_freeDeferred() {
  ps_Body body;
  while (lo_takeDeferred(&body)) lo_freePayload(&body);
}

void lo_installFormHooks() {
  static const lo_InputHooks hooks = [] {
    lo_InputHooks h{};
    h.controlKind = lo_controlKind;
    h.selectChanged = selectChanged;
    h.setText = replaceSelection;
    h.keepText = keepText;
    h.textChanged = textChanged;
    h.selectText = [](lo_Box* field) { fctl_select(field); };
    h.submitForm = [](const ps_Body*, lo_Box* form) { return lo_submitForm(form, nullptr, 0, 0); };
    h.resetForm = [](lo_Box* form) {
      lo_resetForm(form, nullptr);
      return int(LO_FORM_OK);
    };
    h.activateControl = lo_activateControl;
    return h;
  }();
  lo_setInputHooks(&hooks);
}
