// The page view's calls that the host interface and the core make, until the view and its widgets are
// built. Whoever builds the view deletes what it replaces here and declares it in its own header.
//
// The stand-in keeps a widget tree of plain records, a hook callback, the redraw flags of the frame
// cycle (a redraw requested, a frame drawn and not yet acknowledged), the host's flags and the glyph
// ranges. Its frame step maps the pointer-mode select button to press, release and click events and
// pointer moves to move or drag events, all sent to the hook with no widget (it draws nothing, so no
// control is under the pointer); key mode and drawing are not stood in.
#pragma once

#include <cstdint>

// Results of the view's calls.
constexpr int VIEW_OK = 0;
constexpr int VIEW_ERROR = -1;

// One glyph range the host registers (pspBrowserAddFont).
struct pspBrowserFont {
  uint8_t kind;  // 0 full width in code order, 1 half width in code order, 16 full width by index
  uint32_t first;
  uint32_t last;
  const uint8_t* bitmaps;
  const uint16_t* index;
};

struct view_Display {
  uint16_t* pixels;
  int bufferWidth;
  int bufferHeight;
  int viewWidth;
  int viewHeight;
  uint32_t flags;  // bits 24, 25, 26, 29 of the host's flags
  int fontSize;
};

constexpr uint32_t VIEW_KEY_REPEAT = 0x01000000;
constexpr uint32_t VIEW_SCROLL_X = 0x02000000;
constexpr uint32_t VIEW_SCROLL_Y = 0x04000000;
constexpr uint32_t VIEW_POINTER = 0x20000000;

// The host's input of one frame: pointer position and button word (0x10 select, 0x20 cancel).
struct view_Input {
  int x;
  int y;
  uint32_t buttons;
};

struct fnt_Obj {
  uint8_t kind;  // 4
  int style;
  int size;
};

struct wgt_Node {
  uint8_t kind;  // 1
  wgt_Node* parent;
  wgt_Node* firstChild;
  wgt_Node* nextSibling;
  uint32_t flags;  // bit 29 shown
  int fg[3];
  int bg[3];
  int16_t x, y, width, height;
};

// The input events the view hands the hook; codes from 9 on are the core's task events
// (core_TaskEvent).
enum view_EventCode : int {
  VIEW_EV_PRESS = 1,
  VIEW_EV_RELEASE = 2,
  VIEW_EV_CLICK = 3,
  VIEW_EV_MOVE = 4,
  VIEW_EV_DRAG = 5,
  VIEW_EV_RESIZE = 6,
  VIEW_EV_KEY = 7,  // a = the view's key code, b the second key value
  VIEW_EV_INPUT_8 = 8,
};
constexpr int VIEW_EV_INPUT_FIRST = VIEW_EV_PRESS;
constexpr int VIEW_EV_INPUT_LAST = VIEW_EV_INPUT_8;

// An event handed to the hook: input (a, b the pointer, button 1 select, 3 cancel) or a core event
// (codes 9-33) carrying the message task's record.
struct view_Event {
  int16_t code;
  wgt_Node* target;
  int16_t a;
  int16_t b;
  int16_t button;
  void* message;
};

using view_Hook = int (*)(wgt_Node* widget, view_Event* event);

int view_init(const view_Display* display);  // 0, -1 when started already or the display is unusable
int view_term();                             // 0, -1 when not started
int wgt_systemInit(wgt_Node* root, view_Hook hook);
void wgt_systemTerm();
// One frame: 1 when a frame was drawn or a drawn frame still waits, 0 otherwise, -1 when not started.
int view_update(const view_Input* input);
void view_framePresented();
int view_setFrameBuffer(uint16_t* pixels);
void view_setScrollAxes(uint32_t flags);
int view_scrollTo(int x, int y);
int view_getScroll(int* x, int* y);
int view_requestRedraw();

wgt_Node* wgt_create(wgt_Node* parent);
int wgt_destroy(wgt_Node* widget);
int wgt_setPosition(wgt_Node* widget, int x, int y);
int wgt_setSize(wgt_Node* widget, int w, int h);
int wgt_getSize(const wgt_Node* widget, int* w, int* h);
int wgt_setColors(wgt_Node* widget, const int fg[3], const int bg[3]);
int wgt_show(wgt_Node* widget);
int wgt_setFocus(wgt_Node* widget, int flag);
// Builds an event (code, widget, message) and hands it to the hook at once.
int wgt_postEvent(wgt_Node* widget, int code, void* message);

int fnt_addRange(const pspBrowserFont* range);  // 1, or 0 when 16 are registered
fnt_Obj* fnt_create(const char* name, int size, int style);
int fnt_destroy(fnt_Obj* font);

// What the stand-in saw (tests): the frames given input, the last input, the registered ranges.
int view_pendingInputFrames();
view_Input view_pendingLastInput();
int view_pendingRangeCount();
