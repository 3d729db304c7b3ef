// Input commands (message 0x306 from the page loader) and link activation. The host's pointer and
// buttons arrive as command records; the pad's moves run the focus operations of LoFocus.h on the
// document that holds the focus, activation follows the focused link, a click follows the link under
// the pointer, and opening a link sends a script URL to the script task, a special-scheme URL to the
// host (through the page loader) and anything else to the page loader as a navigation request. All of
// it runs on the layout thread.
#pragma once

#include <cstdint>

#include "browser/loader/page/PsTask.h"

struct HST_Node;
struct dom_Node;
struct lo_Box;
struct lo_MapArea;
struct lo_FocusEntry;

enum lo_InputCode : int16_t {
  LO_IN_PRESS = 0,
  LO_IN_RELEASE = 1,
  LO_IN_CLICK = 2,
  LO_IN_MOVE = 3,
  LO_IN_DRAG_START = 4,
  LO_IN_DRAG = 5,
  LO_IN_NONE = 6,
  LO_IN_ACCESS_KEY = 7,
  LO_IN_ACTIVATE = 8,
  LO_IN_PAGE_UP = 9,
  LO_IN_PAGE_DOWN = 10,
  LO_IN_HOME = 11,
  LO_IN_END = 12,
  LO_IN_LINE_UP = 13,
  LO_IN_LINE_DOWN = 14,
  LO_IN_COLUMN_LEFT = 15,
  LO_IN_COLUMN_RIGHT = 16,
  LO_IN_PREVIOUS = 17,
  LO_IN_NEXT = 18,
  LO_IN_UP = 19,
  LO_IN_DOWN = 20,
  LO_IN_LEFT = 21,
  LO_IN_RIGHT = 22,
  LO_IN_NEXT_FRAME = 23,
  LO_IN_SELECT_CHANGED = 24,
  LO_IN_SET_TEXT = 25,
};

// Buttons of the press and click commands.
enum lo_InputButton : int32_t { LO_BUTTON_MAIN = 1, LO_BUTTON_REPORT = 3 };

// The payload of 0x306 (20 bytes).
struct lo_InputCommand {
  int16_t code;  // lo_InputCode
  int16_t spare;
  int32_t widgetKey;  // selection changed: the SELECT's widget
  int32_t value;      // pointer x or the access key (set text has a native text pointer at +8)
  int32_t y;
  int32_t button;  // lo_InputButton
};
static_assert(sizeof(lo_InputCommand) == 20);

// What the form and frameset code adds to the input commands and the focus (each entry may be NULL).
struct lo_InputHooks {
  // A frame border drag: the start makes the drag outline (0 when made), a move moves it by the pointer's
  // change, the finish frees it and moves the border by the pointer's travel, a cancel frees it.
  int (*borderStart)(lo_Box* border);
  void (*borderMove)(lo_Box* border, int dx, int dy);
  void (*borderFinish)(lo_Box* border, int dx, int dy);
  void (*borderCancel)(lo_Box* border);
  // The SELECT shown by the widget changed its selection.
  void (*selectChanged)(int widgetKey);
  // The text (UTF-8, owned by the caller) replaces the text field's selection.
  void (*setText)(lo_Box* field, const char* text);
  // A text field gaining the focus keeps a copy of its text; one losing it answers whether its text
  // differs from that copy (a change event is then raised).
  void (*keepText)(lo_Box* field);
  bool (*textChanged)(lo_Box* field);
  // Forms: an element's control kind (0 for none), selecting all of a text field's text, submitting and
  // resetting a form, and a control's own action inside its form (the scripts' submit(), reset(),
  // click() and select() reach the form code through these).
  int (*controlKind)(dom_Node* element);
  void (*selectText)(lo_Box* field);
  int (*submitForm)(const ps_Body* message, lo_Box* form);
  int (*resetForm)(lo_Box* form);
  int (*activateControl)(const ps_Body* message, lo_Box* form, lo_Box* control, int kind);
};
void lo_setInputHooks(const lo_InputHooks* hooks);  // NULL removes them
const lo_InputHooks* lo_inputHooks();

// Forgets the pressed box, the hovered element and any drag (their boxes or nodes may be going away).
void lo_forgetPointer();

// Runs the command of a 0x306 message and frees its payload.
void lo_inputCommand(ps_Body* message);
// Queues 0x3a with the focused document's scroll position, frame size and content size; -1 when there
// is no focused document or nothing could be queued.
int lo_reportViewState(int messageArg);
// Queues the pointer report (0x19): what lies under (x, y) in the top page, or, with `focused`, at the
// focused entry: an image's address, a link's address, a text field's text. -1 when nothing was queued.
int lo_reportPointerInfo(int focused, int x, int y);
// The document box of the frame holding the focus, else of the deepest first frame of the current page.
lo_Box* lo_focusedDocument();

// The default action of a click or activation on a box (x, y in the frame's coordinates).
int lo_activateBox(const ps_Body* message, lo_Box* box, dom_Node* element, int x, int y);
// Whether an activation came from the pointer, and where on the screen: a pointer command (0x306 other
// than activate and access key), or the answer of a handler (0x804) to an event the pointer raised.
bool lo_pointerPoint(const ps_Body* message, int* x, int* y);
int lo_activateEntry(const ps_Body* message, lo_FocusEntry* entry, dom_Node* element);
int lo_followAnchor(const ps_Body* message, dom_Node* element, const char* extraQuery);
// Opens a URL from the page of a history node: 0, or -1 when it cannot be resolved, a script URL is
// empty, or the page may not open it.
int lo_openLink(const ps_Body* message, HST_Node* page, const char* url, const char* target, const char* extraQuery,
                int kind, int mode, int extra);

dom_Node* lo_findAnchorTarget(dom_Node* document, const char* fragment);
// Opens the HREF of an image-map area (AREA, or A with SHAPE) from the image's page: 0, or -1.
int lo_followArea(const ps_Body* message, lo_Box* image, lo_MapArea* area);
// The area of an image's client-side map under the view point (x, y): NULL when there is none or the
// box is no picture with a map (an INPUT image has none).
lo_MapArea* lo_hitImageMap(lo_Box* image, int x, int y);
dom_Node* lo_findLinkAncestor(dom_Node* element);  // the nearest A with HREF, ancestor-or-self
lo_Box* lo_hitTest(lo_Box* box, int x, int y);
dom_Node* lo_elementOfBox(lo_Box* box);
dom_Node* lo_nextNode(dom_Node* root, dom_Node* node);  // document order below root
lo_Box* lo_findAccessKey(lo_Box* document, int key);
