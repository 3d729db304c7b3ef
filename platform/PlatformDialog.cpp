/*
 * Runs the keyboard, message and network dialogs through one state machine that serves one dialog
 * at a time. Starting sets it to Init, the first status query makes it visible, an update applies
 * a waiting answer and moves it to Quit, shutdown makes it Finished, and the next status query
 * frees it. The window side only records typed text and keys; results reach the caller's structs
 * in the update or shutdown call. The savedata screen has its own slot but draws on the same queue
 * of answers. Flags for the network services share the lock.
 */
#include "platform/PlatformDialog.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/PlatformAdhoc.h"
#include "platform/PlatformLog.h"
#include "platform/PlatformText.h"

namespace {

enum Kind { kNone, kOsk, kMsg, kNet };

// Shared by the game's calls and the window's, under lock. osk, msg and net point at the caller's
// own structs, not at copies, so those must stay alive until the dialog has been answered.
struct {
  std::mutex lock;
  Kind kind = kNone;
  int32_t status = kSceUtilityStatusNone;
  SceUtilityOskParams* osk = nullptr;
  SceUtilityMsgDialogParams* msg = nullptr;
  SceUtilityNetconfData* net = nullptr;
  std::u16string typed;      // the keyboard's field
  std::u16string composing;  // the input method's unfinished text
  int keyAnswer = -1;        // a DialogAnswer from the window's keys, taken at the next update
  uint64_t revision = 0;     // counts changes of what the panel shows
  // Answers queued ahead of time. The ordinary dialogs and the savedata screen take from the same
  // front, in the order they ask.
  std::deque<std::pair<DialogAnswer, std::string>> answers;
  PlatformNetState netState{};
  PlatformDialogView saveScreen;  // the savedata dialog's screen (kind kNone: none)
  bool saveAnswered = false;      // whether it waits for an answer
  int saveKey = -1;               // a DialogAnswer from the window's keys for it
} gDlg;

constexpr int kErrNetAlready = int(0x80410001);
constexpr int kErrNetNotUp = int(0x80410002);

// Damaged input gives U+FFFD, and so does a character above U+FFFF, rather than a surrogate pair.
// The field's length limit and backspace can therefore work on single units.
std::u16string Utf8ToUnits(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const uint8_t b = uint8_t(s[i]);
    uint32_t c = b;
    size_t n = 1;
    if (b >= 0xF0)
      c = b & 0x07u, n = 4;
    else if (b >= 0xE0)
      c = b & 0x0Fu, n = 3;
    else if (b >= 0xC0)
      c = b & 0x1Fu, n = 2;
    else if (b >= 0x80)
      c = 0xFFFD;  // a stray continuation byte
    // Each following byte adds six bits: E3 81 82 gives 3, 0xC1, then 0x3042. A byte that does not
    // fit ends the sequence and is read again as a start: E3 81 41 gives U+FFFD and then A.
    for (size_t k = 1; k < n; ++k) {
      if (i + k >= s.size() || (uint8_t(s[i + k]) & 0xC0) != 0x80) {
        c = 0xFFFD;
        n = k;
        break;
      }
      c = c << 6 | (uint8_t(s[i + k]) & 0x3Fu);
    }
    i += n;
    out.push_back(c > 0xFFFF ? u'\uFFFD' : char16_t(c));
  }
  return out;
}

std::u16string Units(const uint16_t* s, size_t max) {
  std::u16string out;
  for (size_t i = 0; s && i < max && s[i] != 0; ++i) out.push_back(char16_t(s[i]));
  return out;
}

// Claims the single dialog slot. The size field must match the struct exactly, and a refusal
// changes nothing. The init functions store the caller's pointer afterwards.
int Start(Kind kind, SceUtilityParamBase* base, size_t size) {
  std::lock_guard<std::mutex> hold(gDlg.lock);
  if (gDlg.kind != kNone) return kSceUtilityErrorBusy;
  if (!base || base->size != size) return kSceUtilityErrorBadParam;
  gDlg.kind = kind;
  gDlg.status = kSceUtilityStatusInit;
  gDlg.composing.clear();
  gDlg.keyAnswer = -1;
  gDlg.revision++;
  return 0;
}

// Returns the state as it was and then moves it on, so the caller sees Init and Finished once
// each. This polling is also what makes a dialog visible and what frees the slot: without it an
// update is refused and the next start stays busy.
int Status(Kind kind) {
  std::lock_guard<std::mutex> hold(gDlg.lock);
  if (gDlg.kind != kind) return kSceUtilityStatusNone;
  const int32_t s = gDlg.status;
  if (s == kSceUtilityStatusInit) gDlg.status = kSceUtilityStatusVisible, gDlg.revision++;
  if (s == kSceUtilityStatusFinished) {
    gDlg.status = kSceUtilityStatusNone;
    gDlg.kind = kNone;
    gDlg.revision++;
  }
  return s;
}

// The keyboard's output: the field's text into outtext, NUL-terminated.
void PutOskText(SceUtilityOskData* d, const std::u16string& text) {
  if (!d->outtext || d->outtextLength <= 0) return;
  // One unit is kept for the NUL: a length of 16 takes 15 units of text.
  const size_t n = std::min(text.size(), size_t(d->outtextLength - 1));
  for (size_t i = 0; i < n; ++i) d->outtext[i] = uint16_t(text[i]);
  d->outtext[n] = 0;
}

// Units the field may hold: a limit of 20 with a buffer of 16 gives 15. A limit of zero or less
// gives 0, and nothing can be typed.
size_t OskLimit(const SceUtilityOskData* d) {
  size_t limit = d->outtextLimit > 0 ? size_t(d->outtextLimit) : 0;
  if (d->outtextLength > 0) limit = std::min(limit, size_t(d->outtextLength - 1));
  return limit;
}

// Answers the shown dialog (with the lock held).
void Answer(DialogAnswer a, const std::string& text) {
  switch (gDlg.kind) {
    case kOsk: {
      SceUtilityOskData* d = gDlg.osk->data;
      const std::u16string initial = Units(d->intext, 512);
      // kText replaces the whole field, cut to the limit; kOk keeps what was typed.
      if (a == DialogAnswer::kText) gDlg.typed = Utf8ToUnits(text).substr(0, OskLimit(d));
      if (a == DialogAnswer::kCancel) {
        d->result = kSceOskResultCancelled;
        PutOskText(d, initial);
      } else {
        // Unedited only for a plain OK on unchanged text; a kText answer counts as changed even
        // when equal.
        d->result = gDlg.typed == initial && a != DialogAnswer::kText ? kSceOskResultUnedited : kSceOskResultChanged;
        PutOskText(d, gDlg.typed);
      }
      gDlg.osk->base.result = kSceUtilityResultOk;
      break;
    }
    case kMsg:
      gDlg.msg->base.result = a == DialogAnswer::kCancel ? kSceUtilityResultCancelled : kSceUtilityResultOk;
      gDlg.msg->buttonPressed = a == DialogAnswer::kCancel ? 0 : 1;
      break;
    case kNet:
      gDlg.net->base.result = a == DialogAnswer::kCancel ? kSceUtilityResultCancelled : kSceUtilityResultOk;
      // The ad-hoc connect action joins its group through the link's hub; a link that is down fails it.
      if (a != DialogAnswer::kCancel && gDlg.net->action == kSceNetconfActionConnectAdhoc && gDlg.net->adhocparam) {
        // Runs with gDlg.lock held, so nothing it does may call a function here that takes the
        // lock. A failure becomes the dialog's result, and the dialog still ends.
        const int r = PlatformAdhocConnect(gDlg.net->adhocparam->name);
        if (r != 0) gDlg.net->base.result = r;
      }
      break;
    default: return;
  }
  PlatformLog("platform: dialog %d answered %d\n", int(gDlg.kind), int(a));
  gDlg.status = kSceUtilityStatusQuit;
  gDlg.composing.clear();
  gDlg.keyAnswer = -1;
  gDlg.revision++;
}

int Update(Kind kind) {
  std::lock_guard<std::mutex> hold(gDlg.lock);
  if (gDlg.kind != kind || gDlg.status != kSceUtilityStatusVisible) return kSceUtilityErrorWrongStatus;
  // A key from the window goes before the queue, and one update applies one answer at most. With
  // none waiting the dialog just stays up.
  if (gDlg.keyAnswer >= 0) {
    Answer(DialogAnswer(gDlg.keyAnswer), "");
  } else if (!gDlg.answers.empty()) {
    const auto a = gDlg.answers.front();
    gDlg.answers.pop_front();
    Answer(a.first, a.second);
  }
  return 0;
}

int Shutdown(Kind kind) {
  std::lock_guard<std::mutex> hold(gDlg.lock);
  if (gDlg.kind != kind) return kSceUtilityErrorWrongStatus;
  if (gDlg.status == kSceUtilityStatusInit || gDlg.status == kSceUtilityStatusVisible) {
    Answer(DialogAnswer::kCancel, "");  // shut down before it was answered (a suspend)
  }
  if (gDlg.status != kSceUtilityStatusQuit) return kSceUtilityErrorWrongStatus;
  gDlg.status = kSceUtilityStatusFinished;
  return 0;
}

}  // namespace

int sceUtilityOskInitStart(SceUtilityOskParams* params) {
  // Checked before Start claims the slot, since a refusal afterwards would leave it taken. A null
  // params passes here and is refused by Start.
  if (params && (params->datacount != 1 || !params->data)) return kSceUtilityErrorBadParam;
  const int r = Start(kOsk, params ? &params->base : nullptr, sizeof *params);
  if (r != 0) return r;
  std::lock_guard<std::mutex> hold(gDlg.lock);
  gDlg.osk = params;
  gDlg.typed = Units(params->data->intext, 512).substr(0, OskLimit(params->data));
  params->data->result = kSceOskResultUnedited;
  return 0;
}
int sceUtilityOskGetStatus() { return Status(kOsk); }
int sceUtilityOskUpdate(int) { return Update(kOsk); }
int sceUtilityOskShutdownStart() { return Shutdown(kOsk); }

int sceUtilityMsgDialogInitStart(SceUtilityMsgDialogParams* params) {
  const int r = Start(kMsg, params ? &params->base : nullptr, sizeof *params);
  if (r != 0) return r;
  std::lock_guard<std::mutex> hold(gDlg.lock);
  gDlg.msg = params;
  params->buttonPressed = 0;
  return 0;
}
int sceUtilityMsgDialogGetStatus() { return Status(kMsg); }
int sceUtilityMsgDialogUpdate(int) { return Update(kMsg); }
int sceUtilityMsgDialogShutdownStart() { return Shutdown(kMsg); }

int sceUtilityNetconfInitStart(SceUtilityNetconfData* data) {
  const int r = Start(kNet, data ? &data->base : nullptr, sizeof *data);
  if (r != 0) return r;
  std::lock_guard<std::mutex> hold(gDlg.lock);
  gDlg.net = data;
  return 0;
}
int sceUtilityNetconfGetStatus() { return Status(kNet); }
int sceUtilityNetconfUpdate(int) { return Update(kNet); }
int sceUtilityNetconfShutdownStart() { return Shutdown(kNet); }

namespace {
// Raises one service's flag, chosen by member pointer. With required set, sceNetInit must have
// come first; raising a flag that is already up is an error.
int Up(bool PlatformNetState::*which, bool required) {
  std::lock_guard<std::mutex> hold(gDlg.lock);
  if (required && !gDlg.netState.net) return kErrNetNotUp;
  if (gDlg.netState.*which) return kErrNetAlready;
  gDlg.netState.*which = true;
  return 0;
}
// Clears that flag alone: taking net down leaves the flags of the other services as they are.
int Down(bool PlatformNetState::*which) {
  std::lock_guard<std::mutex> hold(gDlg.lock);
  if (!(gDlg.netState.*which)) return kErrNetNotUp;
  gDlg.netState.*which = false;
  return 0;
}
}  // namespace

int sceNetInit(int poolSize, int, int, int, int) {
  return poolSize > 0 ? Up(&PlatformNetState::net, false) : kSceUtilityErrorBadParam;
}
int sceNetTerm() { return Down(&PlatformNetState::net); }
int sceNetInetInit() { return Up(&PlatformNetState::inet, true); }
int sceNetInetTerm() { return Down(&PlatformNetState::inet); }
int sceNetResolverInit() { return Up(&PlatformNetState::resolver, true); }
int sceNetResolverTerm() { return Down(&PlatformNetState::resolver); }
namespace {
// Starts at 4, the value sceNetApctlInit also restores after a disconnect.
std::atomic<int> gApctlState{4};
std::atomic<bool> gApctlDisconnected{false};  // by sceNetApctlDisconnect: the next start connects again
}  // namespace

int sceNetApctlInit(int, int) {
  const int r = Up(&PlatformNetState::apctl, true);
  // exchange clears the mark as it reads it, so the state returns to 4 once per disconnect. A
  // failed init leaves the mark for the next one.
  if (r == 0 && gApctlDisconnected.exchange(false)) gApctlState.store(4);
  return r;
}
int sceNetApctlTerm() { return Down(&PlatformNetState::apctl); }
namespace {
SceNetApctlHandler gApctlHandler = nullptr;
void* gApctlHandlerArg = nullptr;
}  // namespace

// There is one handler slot, guarded by gDlg.lock, and adding another handler replaces the first.
// Its id is 0, which sceNetApctlDelHandler expects.
int sceNetApctlAddHandler(SceNetApctlHandler handler, void* arg) {
  std::lock_guard<std::mutex> hold(gDlg.lock);
  if (!handler || !gDlg.netState.apctl) return kErrNetNotUp;
  gApctlHandler = handler;
  gApctlHandlerArg = arg;
  return 0;
}

int sceNetApctlDelHandler(int handlerId) {
  std::lock_guard<std::mutex> hold(gDlg.lock);
  if (handlerId != 0 || !gApctlHandler) return kSceUtilityErrorBadParam;
  gApctlHandler = nullptr;
  gApctlHandlerArg = nullptr;
  return 0;
}

int sceNetFreeThreadinfo(int) { return 0; }
int sceNetApctlGetInfo(int code, SceNetApctlInfo* info) {
  std::lock_guard<std::mutex> hold(gDlg.lock);
  if (!gDlg.netState.apctl) return kErrNetNotUp;
  if (code != kSceNetApctlInfoIp || !info) return kSceUtilityErrorBadParam;
  std::memset(info, 0, sizeof *info);
  std::snprintf(info->ip, sizeof info->ip, "127.0.0.1");
  return 0;
}

int sceNetApctlGetState(int* state) {
  std::lock_guard<std::mutex> hold(gDlg.lock);
  if (!gDlg.netState.apctl) return kErrNetNotUp;
  if (!state) return kSceUtilityErrorBadParam;
  *state = gApctlState.load();
  return 0;
}

void PlatformNetSetApctlState(int state) {
  const int before = gApctlState.exchange(state);
  SceNetApctlHandler handler = nullptr;
  void* arg = nullptr;
  {
    std::lock_guard<std::mutex> hold(gDlg.lock);
    // Copied under the lock and called after it is released, because a handler that asks for the
    // state through sceNetApctlGetState takes the same lock.
    handler = gApctlHandler;
    arg = gApctlHandlerArg;
  }
  if (handler && before != state) handler(before, state, state == 0 ? 6 : 5, 0, arg);
}

int sceNetApctlDisconnect() {
  {
    std::lock_guard<std::mutex> hold(gDlg.lock);
    if (!gDlg.netState.apctl) return kErrNetNotUp;
  }
  PlatformNetSetApctlState(0);
  gApctlDisconnected.store(true);
  return 0;
}

void PlatformDialogAnswer(DialogAnswer answer, const std::string& utf8Text) {
  std::lock_guard<std::mutex> hold(gDlg.lock);
  // No dialog needs to be up: the answer waits in the queue until a dialog or savedata screen
  // takes it.
  gDlg.answers.push_back({answer, utf8Text});
}

bool PlatformDialogParseItem(const std::string& item, DialogAnswer* answer, std::string* text, std::string* why) {
  // A false return with why empty means the text is no dialog item; with why filled it is one, but
  // malformed.
  why->clear();
  if (item == "dialog:ok" || item == "dialog:cancel") {
    *answer = item == "dialog:ok" ? DialogAnswer::kOk : DialogAnswer::kCancel;
    text->clear();
    return true;
  }
  if (item.rfind("dialog:", 0) == 0) {
    *why = "bad dialog answer '" + item + "' (dialog:ok or dialog:cancel)";
    return false;
  }
  if (item.rfind("type:", 0) != 0) return false;
  text->clear();
  // Starts after the five characters of type: and turns %XX into a byte, so type:%41b gives Ab. A
  // percent sign itself is written %25.
  for (size_t i = 5; i < item.size(); ++i) {
    if (item[i] != '%') {
      text->push_back(item[i]);
      continue;
    }
    auto hex = [](char c) {
      return c >= '0' && c <= '9'   ? c - '0'
             : c >= 'A' && c <= 'F' ? c - 'A' + 10
             : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                    : -1;
    };
    if (i + 2 >= item.size() || hex(item[i + 1]) < 0 || hex(item[i + 2]) < 0) {
      *why = "bad escape in '" + item + "' (%XX with two hex digits)";
      return false;
    }
    text->push_back(char(hex(item[i + 1]) * 16 + hex(item[i + 2])));
    i += 2;
  }
  // Checked after decoding, because escapes can put together any bytes.
  if (!PlatformIsUtf8(*text)) {
    *why = "text that is not UTF-8 in '" + item + "'";
    return false;
  }
  *answer = DialogAnswer::kText;
  return true;
}

bool PlatformDialogVisible() {
  std::lock_guard<std::mutex> hold(gDlg.lock);
  return (gDlg.kind != kNone && gDlg.status == kSceUtilityStatusVisible) ||
         gDlg.saveScreen.kind != PlatformDialogView::kNone;
}

void PlatformDialogShowSavedata(const PlatformDialogView& view, bool answered) {
  std::lock_guard<std::mutex> hold(gDlg.lock);
  gDlg.saveScreen = view;
  // Here true means that the screen still waits for an answer; a view of kind kNone never does.
  gDlg.saveAnswered = view.kind != PlatformDialogView::kNone && answered;
  // A key meant for the screen before must not answer this one.
  gDlg.saveKey = -1;
  gDlg.revision++;
}

bool PlatformDialogTakeSavedataAnswer(DialogAnswer* answer) {
  std::lock_guard<std::mutex> hold(gDlg.lock);
  // Polls without waiting: false until there is an answer. A key goes before the queue, and a
  // queued kText counts as OK.
  if (!gDlg.saveAnswered) return false;
  if (gDlg.saveKey >= 0) {
    *answer = DialogAnswer(gDlg.saveKey);
  } else if (!gDlg.answers.empty()) {
    *answer = gDlg.answers.front().first == DialogAnswer::kCancel ? DialogAnswer::kCancel : DialogAnswer::kOk;
    gDlg.answers.pop_front();
  } else {
    return false;
  }
  PlatformLog("platform: savedata screen answered %d\n", int(*answer));
  gDlg.saveKey = -1;
  // The screen itself stays until PlatformDialogShowSavedata replaces it or a reset; it just takes
  // no more answers.
  gDlg.saveAnswered = false;
  gDlg.revision++;
  return true;
}

void PlatformDialogReset() {
  std::lock_guard<std::mutex> hold(gDlg.lock);
  gDlg.kind = kNone;
  gDlg.status = kSceUtilityStatusNone;
  gDlg.osk = nullptr;
  gDlg.msg = nullptr;
  gDlg.net = nullptr;
  gDlg.typed.clear();
  gDlg.composing.clear();
  gDlg.keyAnswer = -1;
  gDlg.revision++;
  gDlg.answers.clear();
  gDlg.netState = {};
  gDlg.saveScreen = {};
  gDlg.saveAnswered = false;
  gDlg.saveKey = -1;
}

PlatformNetState PlatformNetGetState() {
  std::lock_guard<std::mutex> hold(gDlg.lock);
  return gDlg.netState;
}

namespace {

// Whether the window's keys reach a dialog now: one is shown and has no answer waiting (lock held).
bool TakesKeys() { return gDlg.kind != kNone && gDlg.status == kSceUtilityStatusVisible && gDlg.keyAnswer < 0; }

// Drops control characters and DEL, so a newline or tab typed in the window is not kept.
std::u16string Printable(const std::string& utf8) {
  std::u16string units = Utf8ToUnits(utf8);
  units.erase(std::remove_if(units.begin(), units.end(), [](char16_t c) { return c < 0x20 || c == 0x7F; }),
              units.end());
  return units;
}

}  // namespace

bool PlatformDialogTypeText(const std::string& utf8) {
  std::lock_guard<std::mutex> hold(gDlg.lock);
  if (!TakesKeys() || gDlg.kind != kOsk) return false;
  const size_t limit = OskLimit(gDlg.osk->data);
  // Characters past the limit are dropped, but the call still returns true, as the keyboard has
  // taken the input.
  for (char16_t c : Printable(utf8)) {
    if (gDlg.typed.size() < limit) gDlg.typed.push_back(c);
  }
  gDlg.composing.clear();
  gDlg.revision++;
  return true;
}

bool PlatformDialogCompose(const std::string& utf8) {
  std::lock_guard<std::mutex> hold(gDlg.lock);
  if (!TakesKeys() || gDlg.kind != kOsk) return false;
  // Replaces the unfinished text whole. It stays out of typed, so an answer applied now does not
  // include it.
  gDlg.composing = Printable(utf8);
  gDlg.revision++;
  return true;
}

// Returns whether the key was used up here; false means no dialog wanted it. An ordinary dialog
// comes before the savedata screen.
bool PlatformDialogKey(int key) {
  std::lock_guard<std::mutex> hold(gDlg.lock);
  if (gDlg.kind == kNone && gDlg.saveScreen.kind != PlatformDialogView::kNone) {
    // a savedata screen: Return confirms, Escape cancels; a screen that waits for nothing still keeps
    // them from the game
    if (key != kDialogKeyReturn && key != kDialogKeyEscape) return false;
    if (gDlg.saveAnswered && gDlg.saveKey < 0) {
      gDlg.saveKey = int(key == kDialogKeyReturn ? DialogAnswer::kOk : DialogAnswer::kCancel);
      gDlg.revision++;
    }
    return true;
  }
  if (gDlg.kind != kNone && gDlg.status == kSceUtilityStatusVisible && gDlg.keyAnswer >= 0)
    return key == kDialogKeyBackspace || key == kDialogKeyReturn || key == kDialogKeyEscape;  // already answered
  if (!TakesKeys()) return false;
  if (!gDlg.composing.empty())  // the input method has the key while it composes
    return key == kDialogKeyBackspace || key == kDialogKeyReturn || key == kDialogKeyEscape;
  switch (key) {
    case kDialogKeyBackspace:
      if (gDlg.kind != kOsk) return false;
      if (!gDlg.typed.empty()) gDlg.typed.pop_back();
      break;
    // Only recorded: the next Update applies it, so the caller's struct changes during the
    // caller's own call.
    case kDialogKeyReturn: gDlg.keyAnswer = int(DialogAnswer::kOk); break;
    case kDialogKeyEscape: gDlg.keyAnswer = int(DialogAnswer::kCancel); break;
    default: return false;
  }
  gDlg.revision++;
  return true;
}

PlatformDialogView PlatformDialogGetView() {
  std::lock_guard<std::mutex> hold(gDlg.lock);
  PlatformDialogView v;
  // Without a visible dialog the savedata screen shows; its kind is kNone when there is none
  // either.
  if (gDlg.kind == kNone || gDlg.status != kSceUtilityStatusVisible) return gDlg.saveScreen;
  switch (gDlg.kind) {
    case kOsk:
      v.kind = PlatformDialogView::kKeyboard;
      v.title = u"文字入力";
      v.text = Units(gDlg.osk->data->desc, 512);
      v.typed = gDlg.typed;
      v.composing = gDlg.composing;
      v.limit = OskLimit(gDlg.osk->data);
      break;
    case kMsg: {
      v.kind = PlatformDialogView::kMessage;
      if (gDlg.msg->mode == kSceMsgDialogError) {
        char code[16];
        // As unsigned, a negative error value prints as eight hex digits, such as 80410001.
        std::snprintf(code, sizeof code, "%08X", unsigned(gDlg.msg->errorValue));
        v.title = u"エラー";
        v.text = u"エラーが発生しました。\n(" + Utf8ToUnits(code) + u")";
      } else {
        v.title = u"メッセージ";
        // The length is bounded by the array, so a message that fills it with no NUL is not read
        // past its end.
        v.text = Utf8ToUnits(std::string(gDlg.msg->message, strnlen(gDlg.msg->message, sizeof gDlg.msg->message)));
      }
      break;
    }
    case kNet:
      v.kind = PlatformDialogView::kNetwork;
      v.title = u"ネットワーク設定";
      v.text = u"アクセスポイントに接続します。";
      break;
    default: break;
  }
  return v;
}

uint64_t PlatformDialogRevision() {
  std::lock_guard<std::mutex> hold(gDlg.lock);
  return gDlg.revision;
}
