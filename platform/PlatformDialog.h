// The on-screen keyboard, network configuration and message dialog stand-ins, the panel that also
// shows the savedata dialog's screens, and the network libraries the network configuration needs.
//
// The three dialogs keep the console's status cycle (platform/PlatformSavedata.h): InitStart -> 1 ->
// 2 (visible) -> 3 (quit, once answered) -> ShutdownStart -> 4 -> 0; one of them at a time. A visible
// dialog waits for an answer:
//  - in a window, from its keys (the window shows the dialog's panel over the picture, PlatformDialogDrawPanel):
//    typed text goes into the keyboard's field, Backspace takes the last character away, Return
//    confirms, Escape cancels;
//  - in a headless run, from the pad script (platform/PlatformPad.h): "type:TEXT" (UTF-8, "%20" for a
//    space, "%25" for "%") enters TEXT into the keyboard and confirms, "dialog:ok" confirms and
//    "dialog:cancel" cancels the dialog shown at or after that frame;
//  - in tests, from PlatformDialogAnswer.
// Scripted answers are taken in order, one a dialog. The network libraries come up and down in their
// order without a network; the access point's address is the loopback address.
#pragma once

#include <cstdint>
#include <string>

#include "platform/PlatformSavedata.h"

// On-screen keyboard.
struct SceUtilityOskData {
  int32_t inputType;
  int32_t lines;
  const uint16_t* desc;    // UCS-2, NUL-terminated
  const uint16_t* intext;  // UCS-2, NUL-terminated, or none
  int32_t outtextLength;   // code units outtext holds
  uint16_t* outtext;       // UCS-2, NUL-terminated on return
  int32_t result;          // 0 unedited, 1 cancelled, 2 edited
  int32_t outtextLimit;    // characters the user may type
};
struct SceUtilityOskParams {
  SceUtilityParamBase base;
  int32_t datacount;
  SceUtilityOskData* data;
  int32_t state;
  int32_t reserved;
};
enum : int32_t { kSceOskResultUnedited = 0, kSceOskResultCancelled = 1, kSceOskResultChanged = 2 };

int sceUtilityOskInitStart(SceUtilityOskParams* params);
int sceUtilityOskGetStatus();
int sceUtilityOskUpdate(int vblanks);
int sceUtilityOskShutdownStart();

// Message dialog.
enum : int32_t { kSceMsgDialogError = 0, kSceMsgDialogText = 1 };  // what a message dialog shows
struct SceUtilityMsgDialogParams {
  SceUtilityParamBase base;
  int32_t mode;  // kSceMsgDialogError or kSceMsgDialogText
  int32_t errorValue;
  char message[512];  // UTF-8
  int32_t options;
  int32_t buttonPressed;
};

int sceUtilityMsgDialogInitStart(SceUtilityMsgDialogParams* params);
int sceUtilityMsgDialogGetStatus();
int sceUtilityMsgDialogUpdate(int vblanks);
int sceUtilityMsgDialogShutdownStart();

// Network configuration.
struct SceUtilityNetconfAdhoc {
  uint8_t name[8];
};
enum : int32_t { kSceNetconfActionConnectAdhoc = 2 };  // joins the ad-hoc group named in adhocparam
struct SceUtilityNetconfData {
  SceUtilityParamBase base;
  int32_t action;
  SceUtilityNetconfAdhoc* adhocparam;
};

int sceUtilityNetconfInitStart(SceUtilityNetconfData* data);
int sceUtilityNetconfGetStatus();
int sceUtilityNetconfUpdate(int vblanks);
int sceUtilityNetconfShutdownStart();

// The network libraries.
int sceNetInit(int poolSize, int calloutPriority, int calloutStack, int netintrPriority, int netintrStack);
int sceNetTerm();
int sceNetInetInit();
int sceNetInetTerm();
int sceNetResolverInit();
int sceNetResolverTerm();
int sceNetApctlInit(int stackSize, int priority);
int sceNetApctlTerm();
using SceNetApctlHandler = void (*)(int oldState, int newState, int event, int error, void* arg);
int sceNetApctlAddHandler(SceNetApctlHandler handler, void* arg);
constexpr int kSceNetApctlInfoIp = 8;
union SceNetApctlInfo {
  char ip[16];
  uint8_t raw[128];
};
int sceNetApctlGetInfo(int code, SceNetApctlInfo* info);
// The access point's connection state (4: connected with an address) while the library is up.
int sceNetApctlGetState(int* state);
// The state sceNetApctlGetState reports from now on (tests; 4 by default); a change is reported to
// the handler that is registered (event 6, "disconnected", when the new state is 0; 5 otherwise).
void PlatformNetSetApctlState(int state);
// The one handler the stand-in keeps: its id (0), or an error while the access point is down.
int sceNetApctlDelHandler(int handlerId);
// Disconnects: the state becomes 0 (reported to the handler).
int sceNetApctlDisconnect();
// Frees the calling thread's network information (nothing to free here).
int sceNetFreeThreadinfo(int threadId);

// Answers of the dialogs: the pad script's items reach the dialogs here.
enum class DialogAnswer { kOk, kCancel, kText };
void PlatformDialogAnswer(DialogAnswer answer, const std::string& utf8Text = "");
// A pad-script item that answers a dialog ("type:TEXT", "dialog:ok", "dialog:cancel"): true and the
// answer for one, false with a reason in *why for a malformed one; false with *why empty for an item
// that is none of these.
bool PlatformDialogParseItem(const std::string& item, DialogAnswer* answer, std::string* text, std::string* why);
// Whether a dialog is shown (a savedata screen too).
bool PlatformDialogVisible();

// The window's keys while a dialog is shown. Text typed (UTF-8; control characters are left out) goes
// into the keyboard's field up to its limit; the input method's unfinished text is shown after it.
// Keys: Backspace takes the field's last character away, Return confirms, Escape cancels; the answer is
// taken at the dialog's next update. Each returns whether a shown dialog took it.
enum : int { kDialogKeyBackspace = 8, kDialogKeyReturn = 13, kDialogKeyEscape = 27 };
bool PlatformDialogTypeText(const std::string& utf8);
bool PlatformDialogCompose(const std::string& utf8);
bool PlatformDialogKey(int key);

// What the shown dialog's panel holds (UTF-16 texts); kind kNone when no dialog is shown.
struct PlatformDialogView {
  enum Kind { kNone, kKeyboard, kMessage, kNetwork, kSavedata } kind = kNone;
  std::u16string title;
  std::u16string text;       // the message or the keyboard's description; "\n" breaks a line
  std::u16string typed;      // the keyboard's field
  std::u16string composing;  // the input method's unfinished text
  size_t limit = 0;          // characters the field takes
  std::u16string keys;       // the savedata screen's line of keys at the foot ("" for none)
};

// The savedata dialog's screens (platform/PlatformSavedata.h) share the panel, the window's keys and
// the scripted answers. PlatformDialogShowSavedata puts a screen up (kind kSavedata) or takes it down
// (kNone); `answered` says whether the screen waits for an answer. PlatformDialogTakeSavedataAnswer
// gives the shown screen's answer once: Return or Escape pressed in the window since it was put up,
// else the next scripted answer (a "type:" answer counts as confirming); false while there is none.
void PlatformDialogShowSavedata(const PlatformDialogView& view, bool answered);
bool PlatformDialogTakeSavedataAnswer(DialogAnswer* answer);
PlatformDialogView PlatformDialogGetView();
// Counts every change of what the panel shows, so the window redraws only then.
uint64_t PlatformDialogRevision();
// Draws the panel of `view` over a 480 x 272 picture of 0xAABBGGRR pixels (nothing for kNone). The
// glyphs are built into the program: every character of the Shift-JIS table; others show as a box.
void PlatformDialogDrawPanel(const PlatformDialogView& view, uint32_t* picture);
// Where the keyboard's field lies on the picture (for the input method's candidate window).
struct PlatformDialogRect {
  int x, y, w, h;
};
PlatformDialogRect PlatformDialogFieldRect(const PlatformDialogView& view);
// The shown dialog's panel over a picture (PlatformDialogDrawPanel of PlatformDialogGetView).
void PlatformDialogDrawOverlay(uint32_t* picture);
// Forgets the dialogs, their answers and the network libraries' state (tests).
void PlatformDialogReset();
// The network libraries' state (tests): which are up.
struct PlatformNetState {
  bool net, inet, resolver, apctl;
};
PlatformNetState PlatformNetGetState();
