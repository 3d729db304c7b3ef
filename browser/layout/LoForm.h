// Form controls: the boxes of INPUT, SELECT, OPTION, TEXTAREA and BUTTON with their kind records,
// the document's forms and radio groups, the control values kept across history, what activating a
// control does (toggle, check, ask for text or a file, submit, reset), form submission, and the view
// widgets placed over the controls' content boxes. Everything runs on the layout task's thread.
#pragma once

#include <cstdint>

#include "browser/layout/LoBox.h"
#include "browser/loader/page/FormEncode.h"

struct HST_Node;
struct dom_Node;
struct ps_Body;
struct wgt_Node;

// The kind of a control element (the form code's classification).
enum lo_ControlKind : int {
  LO_CTL_NONE = FORM_CTL_NONE,
  LO_CTL_BUTTON = FORM_CTL_BUTTON,
  LO_CTL_CHECKBOX = FORM_CTL_CHECKBOX,
  LO_CTL_FILE = FORM_CTL_FILE,
  LO_CTL_HIDDEN = FORM_CTL_HIDDEN,
  LO_CTL_IMAGE = FORM_CTL_IMAGE,
  LO_CTL_PASSWORD = FORM_CTL_PASSWORD,
  LO_CTL_RADIO = FORM_CTL_RADIO,
  LO_CTL_RESET = FORM_CTL_RESET,
  LO_CTL_SELECT = FORM_CTL_SELECT,
  LO_CTL_SUBMIT = FORM_CTL_SUBMIT,
  LO_CTL_TEXT = FORM_CTL_TEXT,
  LO_CTL_TEXTAREA = FORM_CTL_TEXTAREA,
};

// ---- Kind records

enum lo_TextFieldKind : int { LO_FIELD_TEXT = 0, LO_FIELD_TEXTAREA = 1, LO_FIELD_PASSWORD = 2 };

struct lo_TextFieldData {
  int subtype;    // lo_TextFieldKind; a file field is a text field
  int size;       // SIZE in characters, or COLS
  int rows;       // ROWS of a TEXTAREA
  int maxLength;  // MAXLENGTH, -1 when absent
  void* widget;
  char* value;   // owned UTF-8
  char* edited;  // owned: the text when the field gained the focus
  int readOnly;
  int inputMode;  // IM, -1 when absent
};

struct lo_ToggleData {
  char* group;  // owned radio NAME
  void* widget;
  int checked;
};

struct lo_InputButtonData {
  int reset;
  void* widget;
  char* caption;  // owned
};

struct lo_ButtonData {
  void* word;
  lo_BoxList line;
  int penX;
};

struct lo_Option {
  lo_Option* next;
  lo_Option* prev;
  char* label;  // owned
  char* value;  // owned, NULL when the VALUE attribute is present but empty
  dom_Node* element;
  int selected;
  void* widget;
};

struct lo_SelectData {
  int multiple;
  int rows;  // visible rows, at least 1
  lo_Option* first;
  int* restored;  // owned: a count and that many ascending option indices; NULL when none
};

inline lo_TextFieldData* lo_fieldData(lo_Box* b) { return static_cast<lo_TextFieldData*>(b->data); }
inline lo_ToggleData* lo_toggleData(lo_Box* b) { return static_cast<lo_ToggleData*>(b->data); }
inline lo_InputButtonData* lo_inputButtonData(lo_Box* b) { return static_cast<lo_InputButtonData*>(b->data); }
inline lo_SelectData* lo_selectData(lo_Box* b) { return static_cast<lo_SelectData*>(b->data); }
// Whether a SELECT shows a list box (several rows or multiple) rather than a drop-down.
inline bool lo_isListBox(const lo_SelectData* s) { return s->rows > 1 || s->multiple; }

// Frees what a control's kind record owns (the record itself is freed with the box); a SELECT leaves
// the SELECT register.
void lo_freeControlRecord(lo_Box* box);

// ---- Builders (entries of the element table) and close handlers

lo_Box* lo_buildInput(dom_Node* node, lo_Box* parent, lo_Box* after);
lo_Box* lo_buildSelect(dom_Node* node, lo_Box* parent, lo_Box* after);
lo_Box* lo_buildOption(dom_Node* node, lo_Box* parent, lo_Box* after);
lo_Box* lo_buildTextArea(dom_Node* node, lo_Box* parent, lo_Box* after);
lo_Box* lo_buildButton(dom_Node* node, lo_Box* parent, lo_Box* after);
void lo_closeSelect(dom_Node* node, lo_Box* box);
void lo_closeOption(dom_Node* node, lo_Box* box);
void lo_closeTextArea(dom_Node* node, lo_Box* box);
// Measures a text field, text area, input button or SELECT again with its style's font (after a change
// of the text size setting); its widget, when it has one, takes that font.
void lo_measureControl(lo_Box* box);

// ---- Forms and radio groups of a document box

struct lo_FormEntry {
  lo_Form form;  // the FORM element and its controls, as the form encoder reads them
  lo_FormEntry* next;
};

struct lo_RadioMember {
  lo_RadioMember* prev;
  lo_RadioMember* next;
  lo_Box* box;
};

struct lo_RadioGroup {
  lo_RadioGroup* prev;
  lo_RadioGroup* next;
  lo_RadioMember* first;
  char* name;  // owned
};

int lo_controlKind(dom_Node* element);
void lo_addForm(lo_Box* document, dom_Node* form);
// Appends the control to the given FORM's entry, or to the last form's when form is NULL.
void lo_addFormControl(lo_Box* document, dom_Node* form, dom_Node* control);
lo_FormEntry* lo_findFormEntry(lo_Box* document, dom_Node* element);
void lo_freeForms(lo_Box* document);
void lo_addRadio(lo_Box* radio);
lo_RadioGroup* lo_findRadioGroup(lo_Box* document, lo_Box* radio);
void lo_freeRadioGroups(lo_Box* document);
// The previous member of the radio box's group, NULL for the first or an ungrouped one.
lo_Box* lo_radioGroupPrev(lo_Box* radio);
dom_Node* lo_enclosingForm(dom_Node* element);
dom_Node* lo_nextForm(dom_Node* element);

// ---- Values kept across history

// Every control of the document saves its value into the session memo (text fields with a widget,
// not passwords; check boxes and radios; SELECT selections), dropping what was saved before.
void lo_saveControlValues(lo_Box* document);
// One control's value appended to its document's saved values (nothing for a control without one).
void lo_saveControlValue(lo_Box* document, lo_Box* control);
// Hands the next saved value to the control when its kind matches; 1 when it did.
int lo_restoreControlValue(lo_Box* document, lo_Box* control);
void lo_clearSavedValues(int session);

// ---- Activation and submission

// Results of lo_activateControl and lo_submitForm.
enum lo_FormResult : int { LO_FORM_OK = 0, LO_FORM_FAILED = -1 };

// Does what activating the control means; form is the box of its FORM (NULL when none).
int lo_activateControl(const ps_Body* message, lo_Box* form, lo_Box* control, int kind);
// The box is a form control that lo_activateControl handles.
bool lo_isControlBox(const lo_Box* box);
int lo_submitForm(lo_Box* form, lo_Box* control, int x, int y);
void lo_resetForm(lo_Box* form, lo_Box* control);
// Every form of the page and of all frames below it back to its initial values.
void lo_resetPageForms(HST_Node* page);
// Hands the input and script code the form side of their hooks: control kinds, the scripts'
// submit(), reset(), click() and select() on controls, a SELECT's changed selection, typed text and
// the text fields' change test.
void lo_installFormHooks();

// ---- Text and file names from the host

// The mode word of a text input request.
enum lo_TextInputMode : int { LO_TEXT_INPUT_TEXT = 0, LO_TEXT_INPUT_PASSWORD = 1, LO_TEXT_INPUT_TEXTAREA = 2 };
// Asks the host, through the page loader (0x3b), to edit a field: the mode, the field's input mode
// (IM), its maximum length and its current text (NULL for none). 0, or -1 when nothing was queued.
int lo_requestTextInput(int messageArg, int mode, int inputMode, int maxLength, const char* text);
// The page loader's text entry (0x310: replaces the focused field's selection when word 4 is 0) and
// field text (0x312: the host's answer to a text input request becomes the focused field's text; a
// single-line field takes the first line). Both free the payload.
void lo_textEntry(ps_Body* body);
void lo_setFieldText(ps_Body* body);

// The layout task's nested receive (a file control waits for its file name): blocks until the page
// loader's message `code` arrives and returns it in `out`; the loader's stop (0x302) runs the task's
// stop and ends the wait with LO_PS_STOP; timer messages are handled on the spot; everything else is
// kept, in order, for the task's main loop (lo_takeDeferred), which reads it before any queue.
// LO_WAIT_FAILED when the queue fails.
constexpr int LO_WAIT_FAILED = -1;
int lo_waitForMessage(ps_Body* out, int code);
bool lo_takeDeferred(ps_Body* out);
void lo_freeDeferred();  // with the payloads (the task's end)

// ---- Widgets

// Makes the control box's widget when it has none, fills a SELECT's items, and places every control
// widget over its content box. LO_WIDGET_ERROR when a widget could not be made.
int lo_buildControlWidget(wgt_Node* parent, lo_Box* box);
// Registers how the view's form-control service reads a layout box.
void lo_setControlAccess();

// The register of SELECT boxes, in the order they were built.
void lo_selectRegisterAdd(lo_Box* select);
lo_Box* lo_selectRegisterFind(wgt_Node* widget);
void lo_selectRegisterDrop(int session);  // every entry when session is 0
void lo_selectRegisterRemove(lo_Box* select);
void lo_selectRegisterFree();
