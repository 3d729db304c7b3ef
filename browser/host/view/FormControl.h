// The form-control facade: the layout task, the script bindings and form submission work on layout
// boxes; these operations find the box's widget and call the widget operation that fits the control.
// The layout's box record is the layout's own: it hands down how to read a box (fctl_setBoxAccess).
// A box without a widget gives FCTL_NO_WIDGET; other failures are the widget operations' -1.
#pragma once

#include "browser/host/view/View.h"

struct lo_Box;

constexpr int FCTL_NO_WIDGET = -100;

// What the facade reads of a box: its widget (NULL until the control is built) and, for text controls,
// whether it is a text area (the first word of the box's type data is 1) or a single-line input.
struct fctl_BoxAccess {
  wgt_Node* (*widget)(const lo_Box* box);
  int (*isTextArea)(const lo_Box* box);
  // Whether the box's control is disabled (form submission leaves it out); NULL reads the widget's state.
  int (*isDisabled)(const lo_Box* box);
};
void fctl_setBoxAccess(const fctl_BoxAccess* access);

// Text controls. fctl_getText copies at most size bytes and a 0 byte (the buffer holds size + 1
// bytes); a text area's line feeds without a carriage return before them get one; the result is the
// bytes copied, or the full length when buffer is NULL.
int fctl_setText(lo_Box* box, const char* text);
int fctl_getText(lo_Box* box, char* buffer, int size);
// The same copies from a text area's or an input's widget.
int lay_copyTextAreaText(wgt_Node* w, char* buffer, int size);
int lay_copyInputText(wgt_Node* w, char* buffer, int size);
int fctl_setSelection(lo_Box* box, const char* unused, int start, int end);
int fctl_getSelection(lo_Box* box, int* start, int* end);
int fctl_getSelectedText(lo_Box* box, char** text);
int fctl_select(lo_Box* box);
int fctl_measureInput(const fnt_Obj* font, int columns, int* w, int* h);
int fctl_measureTextArea(const fnt_Obj* font, int rows, int columns, int* w, int* h);

// Check boxes and radio buttons.
int fctl_setChecked(lo_Box* box, int value);
int fctl_getChecked(lo_Box* box);
int fctl_setRadioChecked(lo_Box* box, int value);
int fctl_getRadioChecked(lo_Box* box);
int fctl_measureCheckBox(int* w, int* h);
int fctl_measureRadio(int* w, int* h);

// Buttons, drop-downs, list boxes and text.
int fctl_measureButton(const fnt_Obj* font, const char* text, int length, int* w, int* h);
int fctl_setSelectedIndex(lo_Box* box, int index);
int fctl_getSelectedIndex(lo_Box* box);
int fctl_measureDropDown(const fnt_Obj* font, const char* text, int factor, int* w, int* h);
int fctl_setOptionSelected(lo_Box* box, int index, int on);
int fctl_isOptionSelected(lo_Box* box, int index);
int fctl_measureListBox(const fnt_Obj* font, const char* text, int rows, int* w, int* h);
void fctl_measureText(const fnt_Obj* font, const char* text, int length, int* w, int* h);
// The number of leading bytes of the text whose pieces (split at break opportunities: after a space or
// a hyphen, around CJK characters) fit into the width; when not even the first piece fits, w gets its
// width and the result is its byte length when 0 <= limit < that width, else 0.
int fctl_fitText(const fnt_Obj* font, const char* text, int length, int width, int limit, int* w);

// The box's widget (NULL when none) and whether its control is disabled (1) or not (0).
wgt_Node* fctl_widget(const lo_Box* box);
int fctl_isDisabled(const lo_Box* box);
// A copy of option #index's displayed text of a list box or drop-down (E_hostFree); NULL when none.
char* fctl_getOptionText(lo_Box* box, int index);
