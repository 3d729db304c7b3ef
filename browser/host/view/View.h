// The page view: the widget tree (the page's frames and form controls), its per-frame step that turns
// the host's pointer and buttons into widget events, and the redraw into the host's 16-bit pixel buffer.
//
// Threads. The host's thread runs view_update (input, handlers, the hook for input events and all
// drawing, the frames' paint callbacks included). The layout and script tasks build and change widgets
// with the tree operations. One view lock (recursive) keeps them apart: every tree operation holds it
// while it changes the tree, and view_update only tries it, skipping the frame (returning 0, input and
// drawing left for a later frame) when a task holds it or has opened an update bracket
// (wgt_beginUpdate ... wgt_endUpdate; brackets nest, the outermost end closes them). A frame thus
// never walks a tree that is being changed. A paint callback runs under the lock: it must not wait for
// a lock that a task holds while it calls a tree operation.
#pragma once

#include <cstdint>
#include <mutex>

#include "browser/host/view/Draw.h"

// Results of the view's calls.
constexpr int VIEW_OK = 0;
constexpr int VIEW_ERROR = -1;

struct view_Display {
  uint16_t* pixels;
  int bufferWidth;
  int bufferHeight;
  int viewWidth;  // also the row pitch of drawing
  int viewHeight;
  uint32_t flags;  // bits 24, 25, 26, 29 of the host's flags
  int fontSize;    // glyph cell side, 1 to DRW_GLYPH_MAX
};

constexpr uint32_t VIEW_KEY_REPEAT = 0x01000000;
constexpr uint32_t VIEW_SCROLL_X = 0x02000000;
constexpr uint32_t VIEW_SCROLL_Y = 0x04000000;
constexpr uint32_t VIEW_POINTER = 0x20000000;

// The host's buttons in view_Input.
enum view_Button : uint32_t {
  VIEW_BTN_UP = 0x01,
  VIEW_BTN_DOWN = 0x02,
  VIEW_BTN_LEFT = 0x04,
  VIEW_BTN_RIGHT = 0x08,
  VIEW_BTN_SELECT = 0x10,
  VIEW_BTN_CANCEL = 0x20,
  VIEW_BTN_DIGIT1 = 0x100,  // 0x100 ... 0x8000: the digit keys 1 to 8
};

// The host's input of one frame.
struct view_Input {
  int x;
  int y;
  uint32_t buttons;
};

// Widget types (flags bits 0-3).
enum wgt_Type : uint32_t {
  WGT_PLAIN = 0,
  WGT_BOX = 1,
  WGT_CONTAINER = 2,
  WGT_BUTTON = 3,
  WGT_CHECKBOX = 4,
  WGT_RADIO_GROUP = 5,
  WGT_RADIO = 6,
  WGT_HIDDEN = 7,
  WGT_LISTBOX = 8,
  WGT_DROPDOWN = 9,
  WGT_INPUT = 10,
  WGT_TEXTAREA = 11,
  WGT_FRAME = 12,
  WGT_CUSTOM = 13,
};

constexpr uint32_t WGT_TYPE_MASK = 0x0F;
constexpr uint32_t WGT_DIRTY = 1u << 23;
constexpr uint32_t WGT_SHOWN = 1u << 29;
constexpr uint32_t WGT_DISABLED = 1u << 30;

struct wgt_Node;
struct gc_Obj;

// A frame's paint callback: (widget, window context, callback data, x, y, w, h) in content coordinates.
using wgt_PaintFn = int (*)(wgt_Node* frame, gc_Obj* gc, void* data, int x, int y, int w, int h);
using wgt_CustomFn = void (*)(wgt_Node* widget, void* value1, int value2);
// A pattern widget's draw callback: (widget, window context, word 1, word 2); the context draws in the
// widget's own coordinates, clipped to the widget.
using wgt_PatternFn = int (*)(wgt_Node* widget, gc_Obj* gc, uint32_t word1, uint32_t word2);

// A list-box item and a drop-down option.
struct wgt_Item {
  wgt_Item* prev;
  wgt_Item* next;
  char* text;
  int length;
  int mark;  // 0 selected, -1 not (multiple-choice boxes)
  int key;   // drop-down options: the caller's key
};
constexpr int WGT_ITEM_SELECTED = 0;
constexpr int WGT_ITEM_UNSELECTED = -1;

// A widget. The type data of each kind has its own named fields (the text lengths are ints, so that
// long page texts do not wrap).
struct wgt_Node {
  uint8_t kind;  // VIEW_REC_WIDGET
  wgt_Node* parent;
  wgt_Node* firstChild;
  wgt_Node* nextSibling;
  fnt_Obj* font;
  uint32_t flags;
  int fgRed, fgGreen, fgBlue;
  int bgRed, bgGreen, bgBlue;
  uint16_t fgColor, bgColor;
  uint16_t focusColor;  // 0 none; bit 15 when given through wgt_setFocusColor
  int16_t absX, absY;
  int16_t x, y, width, height;
  int16_t dirtyX, dirtyY, dirtyW, dirtyH;
  // Type data.
  char* text;          // boxes, buttons, check boxes, radios, holders, inputs, text areas
  int textLength;      // buttons, inputs, text areas
  int imageContent;    // buttons: 0 text, 1 image
  img_Obj* image;      // buttons
  int pressed;         // buttons
  int checked;         // check boxes, radios
  wgt_Node* selected;  // radio groups: the selected member
  int multiple;        // list boxes
  wgt_Item* first;     // list-box items, drop-down options
  wgt_Item* last;
  int cursor;                // list boxes (the selected index in single choice); drop-downs: selected index
  int count;                 // items or options
  int scroll;                // list-box or drop-down list offset in pixels, 0 or negative
  int maxLength;             // inputs: characters, -1 none
  uint32_t mode;             // inputs: bits 0-15 editable, bit 16 password
  int topLine, lastTopLine;  // text areas
  int readOnly;              // text areas: -1 editable, any other value read-only
  wgt_PaintFn paint;         // frames
  void* data;                // frames: callback data; custom: value 1
  int scrollX, scrollY, contentW, contentH;  // frames
  int scrolling1, scrolling2;                // frames: kept for the layout
  wgt_CustomFn custom;                       // custom widgets
  int value2;                                // custom widgets; pattern widgets: word 2
  wgt_PatternFn pattern;                     // pattern widgets (custom kind; `data` holds word 1)
};

constexpr uint32_t WGT_INPUT_EDITABLE = 0xFFFF;
constexpr uint32_t WGT_INPUT_PASSWORD = 0x10000;
constexpr int WGT_TEXTAREA_EDITABLE = -1;

// Event codes; codes 9-33 are the core's task events (core_TaskEvent).
enum view_EventCode : int {
  VIEW_EV_PRESS = 1,
  VIEW_EV_RELEASE = 2,
  VIEW_EV_CLICK = 3,
  VIEW_EV_MOVE = 4,
  VIEW_EV_DRAG = 5,
  VIEW_EV_RESIZE = 6,
  VIEW_EV_KEY = 7,      // a = key code, b = 0
  VIEW_EV_INPUT_8 = 8,  // change: a popup mode ended, or a list box took a click
};
constexpr int VIEW_EV_CHANGE = VIEW_EV_INPUT_8;
constexpr int VIEW_EV_INPUT_FIRST = VIEW_EV_PRESS;
constexpr int VIEW_EV_INPUT_LAST = VIEW_EV_INPUT_8;

// Key codes of VIEW_EV_KEY.
enum view_Key : int {
  VIEW_KEY_NONE = 0,  // the cancel button pressed in pointer mode
  VIEW_KEY_ACTIVATE = 128,
  VIEW_KEY_SELECT_DOWN = 162,
  VIEW_KEY_SELECT_UP = 163,
  VIEW_KEY_LEFT = 164,
  VIEW_KEY_UP = 165,
  VIEW_KEY_RIGHT = 166,
  VIEW_KEY_DOWN = 167,
  VIEW_KEY_DIGIT1 = 0x31,  // 0x31 ... 0x38
};

// Buttons of an event.
enum view_EventButton : int16_t {
  VIEW_EVB_NONE = 0,
  VIEW_EVB_SELECT = 1,
  VIEW_EVB_CANCEL = 3,
};

struct view_Event {
  int16_t code;
  wgt_Node* target;
  int16_t a;  // key code or pointer x
  int16_t b;  // 0 for keys, else pointer y
  int16_t button;
  void* message;  // core events: the message task's record
};

using view_Hook = int (*)(wgt_Node* widget, view_Event* event);

// Popup modes.
enum view_PopupMode : int {
  VIEW_POPUP_NONE = 0,
  VIEW_POPUP_LIST_STEP = 1,
  VIEW_POPUP_DROPDOWN_STEP = 2,
  VIEW_POPUP_DROPDOWN_LIST = 3,
  VIEW_POPUP_TEXTAREA_SCROLL = 4,
};

// View flags.
enum view_Flag : uint32_t {
  VIEW_FLAG_REDRAW = 0x01,
  VIEW_FLAG_DRAWN = 0x02,
  VIEW_FLAG_UPDATE = 0x08,
  VIEW_FLAG_CHANGE = 0x10,
};

// ---- Start, stop, frame (host thread)
int view_init(const view_Display* display);  // 0, -1 when started already or the display is unusable
int view_term();                             // 0, -1 when not started
int wgt_systemInit(wgt_Node* root, view_Hook hook);
void wgt_systemTerm();
int view_update(const view_Input* input);  // 1 a frame drawn or waiting, 0 otherwise, -1 not started
void view_framePresented();
int view_setFrameBuffer(uint16_t* pixels);
void view_setScrollAxes(uint32_t flags);
int view_scrollTo(int x, int y);
int view_getScroll(int* x, int* y);
void view_getSize(int* w, int* h);
int view_noop();
int view_requestRedraw();

// ---- Tree operations (any thread)
wgt_Node* wgt_create(wgt_Node* parent);
int wgt_destroy(wgt_Node* widget);
void wgt_destroyAll();
wgt_Node* wgt_getParent(const wgt_Node* widget);
int wgt_setPosition(wgt_Node* widget, int x, int y);
int wgt_getPosition(const wgt_Node* widget, int* x, int* y);
int wgt_setSize(wgt_Node* widget, int w, int h);
int wgt_getSize(const wgt_Node* widget, int* w, int* h);
int wgt_setFont(wgt_Node* widget, fnt_Obj* font);
int wgt_setColors(wgt_Node* widget, const int fg[3], const int bg[3]);
int wgt_getColors(const wgt_Node* widget, int fg[3], int bg[3]);
int wgt_setFocusColor(wgt_Node* widget, int r, int g, int b);
int wgt_setEnabled(wgt_Node* widget, int flag);
int wgt_show(wgt_Node* widget);
int wgt_setFocus(wgt_Node* widget, int flag);
int wgt_invalidate(wgt_Node* widget, int x, int y, int w, int h);
void wgt_beginUpdate();
void wgt_endUpdate();
wgt_Node* view_hitTest(wgt_Node* widget, int x, int y);
int wgt_contains(const wgt_Node* widget, int x, int y);
int view_dispatch(wgt_Node* widget, int code, view_Event* event, int x, int y);
int wgt_postEvent(wgt_Node* widget, int code, void* message);

// ---- Widget kinds (Widgets.cpp)
wgt_Node* wgt_createBox(wgt_Node* parent, const char* text);
wgt_Node* wgt_createContainer(wgt_Node* parent);
wgt_Node* wgt_createButton(wgt_Node* parent, const char* text, img_Obj* image, int content);
wgt_Node* wgt_createCheckBox(wgt_Node* parent, const char* text);
wgt_Node* wgt_createGroup(wgt_Node* parent);
wgt_Node* wgt_createRadio(wgt_Node* group, const char* text);
wgt_Node* wgt_createHidden(wgt_Node* parent, const char* text);
wgt_Node* wgt_createListBox(wgt_Node* parent, int multiple);
wgt_Node* wgt_createDropDown(wgt_Node* parent);
wgt_Node* wgt_createInput(wgt_Node* parent);
wgt_Node* wgt_createTextArea(wgt_Node* parent);
wgt_Node* wgt_createFrame(wgt_Node* parent, wgt_PaintFn paint, void* data);
wgt_Node* wgt_createCustom(wgt_Node* parent, wgt_CustomFn callback, void* value1, int value2);
// A custom widget that, once shown, draws its area through the callback on every redraw.
wgt_Node* wgt_createPattern(wgt_Node* parent, wgt_PatternFn draw, uint32_t word1, uint32_t word2);

int wgt_setButtonImage(wgt_Node* button, img_Obj* image);
int wgt_setButtonText(wgt_Node* button, const char* text);
int wgt_setChecked(wgt_Node* box, int value);
int wgt_getChecked(const wgt_Node* box);
int wgt_setRadioChecked(wgt_Node* radio, int value);
int wgt_getRadioChecked(const wgt_Node* radio);
wgt_Node* wgt_getRadioGroup(const wgt_Node* radio);
int wgt_listAddItem(wgt_Node* list, const char* text, int index);
int wgt_listRemoveItem(wgt_Node* list, int index);
int wgt_listClear(wgt_Node* list);
int wgt_listCount(wgt_Node* list);
char* wgt_listGetItemText(const wgt_Node* list, int index);  // a copy (E_hostFree)
int wgt_listSelectItem(wgt_Node* list, int index);
int wgt_listDeselectItem(wgt_Node* list, int index);
int wgt_listIsSelected(const wgt_Node* list, int index);
int wgt_comboAddItem(wgt_Node* combo, const char* text, int key);
int wgt_comboRemoveItem(wgt_Node* combo, int key);
int wgt_comboClear(wgt_Node* combo);
char* wgt_comboGetItemText(const wgt_Node* combo, int index);  // a copy (E_hostFree)
int wgt_comboSetSelected(wgt_Node* combo, int index);
int wgt_comboGetSelected(const wgt_Node* combo);
int wgt_inputSetText(wgt_Node* input, const char* text);
char* wgt_inputGetText(const wgt_Node* input);  // a copy (E_hostFree)
int wgt_inputSetMaxLength(wgt_Node* input, int characters);
int wgt_inputSetPassword(wgt_Node* input);
int wgt_inputSetEditable(wgt_Node* input, int value);
int wgt_inputIsInput(const wgt_Node* widget);
int wgt_inputGetSelection(const wgt_Node* input, int* start, int* end);
char* wgt_inputGetSelectedText(const wgt_Node* input);
int wgt_textareaSetText(wgt_Node* area, const char* text);
char* wgt_textareaGetText(const wgt_Node* area);  // a copy (E_hostFree)
int wgt_textareaSetReadOnly(wgt_Node* area, int value);
int wgt_textareaCheck(const wgt_Node* widget);
int wgt_textareaGetSelection(const wgt_Node* area, int* start, int* end);
char* wgt_textareaGetSelectedText(const wgt_Node* area);
int wgt_setFrameData(wgt_Node* frame, void* data);
int wgt_setScrollPos(wgt_Node* frame, int x, int y);
int wgt_getScrollPos(const wgt_Node* frame, int* x, int* y);
int wgt_getViewSize(const wgt_Node* frame, int* w, int* h);
int wgt_setContentSize(wgt_Node* frame, int w, int h);
int wgt_getContentSize(const wgt_Node* frame, int* w, int* h);
int wgt_setFrameScrolling(wgt_Node* frame, int value);
int wgt_setFrameScrolling2(wgt_Node* frame, int value);
wgt_Node* wgt_asFrame(wgt_Node* widget);
int wgt_frameHasScrollBar(const wgt_Node* frame);
int wgt_frameScrollBarWidth(const wgt_Node* frame);
int wgt_attachChild(wgt_Node* widget, wgt_Node* child);
int wgt_raise(wgt_Node* widget, wgt_Node* other);

// Frames that ran their input step since the start (host thread): a host that hands a press over for a
// single frame tells by it whether the view took the press or skipped the frame.
int view_inputFrames();

// Inspection (tests and the picture tool): the view's state.
struct view_Inspect {
  wgt_Node* root;
  wgt_Node* focus;
  wgt_Node* mainFrame;
  int popupMode;
  wgt_Node* popupWidget;
  uint32_t flags;
  int inputFrames;  // frames that ran their input step
};
view_Inspect view_inspect();

// ---- Inside the view (View.cpp and Widgets.cpp)
namespace view_internal {
std::recursive_mutex& lock();  // the view lock
bool isWidget(const wgt_Node* w);
wgt_Node*& focus();
wgt_Node*& hookWidget();
int& popupMode();
wgt_Node*& popupWidget();
uint32_t hostFlags();
int viewHeight();
int viewWidth();
void setFlag(uint32_t flag);
void setMainFrame(wgt_Node* frame);
void enterPopup(int mode, wgt_Node* widget);
void endPopup();
// The widget kinds' looks and handlers.
void drawLook(wgt_Node* w);
void drawDropDownList(wgt_Node* w);
int handleEvent(wgt_Node* w, int code, view_Event* event, int x, int y);
int dropDownListRelease(wgt_Node* w, int px, int py);
void dropDownListRect(const wgt_Node* w, int* top, int* height);
void freeTypeData(wgt_Node* w);
int lineHeight(const wgt_Node* w);
}  // namespace view_internal
