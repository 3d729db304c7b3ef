// The host event bridge: input events to page-loading requests, task events to host events.
#include "browser/host/api/CoreBridge.h"

#include <atomic>
#include <cstring>

#include "browser/host/os/EMem.h"
#include "browser/host/view/View.h"

namespace {

// Translates between the widget system and the core in both directions, with core_sysCallback as
// the entry for both. Input events go through kInputHandlers and become requests to the
// page-loading task; task events go through kTaskHandlers or kPlainEvents and become calls of the
// host's handler. A task handler uses up its record: it frees it, moves the payload into a new
// request, or leaves it with a dialog until core_sendDialogAnswer. A failed allocation here sets
// gLatch, which blocks everything but the end event until core_resetBridge clears it.
std::atomic<bool> gLatch{false};
// The kind of the last pointer input sent; a press after a reset, so that a drag begins with its start.
int gLastPointerKind = CORE_PTR_PRESS;

// Negative, so it cannot meet a real input kind, which run from 0 to 25.
constexpr int kBareMessage = -1;

// Accepts null, because the end event arrives without a record.
void freeRecord(core_EventRecord* record) {
  if (!record) return;
  if (record->payload) E_free(nullptr, record->payload.get());
  E_free(nullptr, record);
}

void callHandler(int type, void* argument, void* answer) {
  if (core_record && core_record->handler) core_record->handler(type, argument, answer);
}

void outOfMemory() {
  // Built on the stack, as memory has just run out; the handler may use it only during the call.
  api_AllocReport report{-1, "AllocationError(API_SYSCB)"};
  callHandler(API_EV_OUT_OF_MEMORY, &report, nullptr);
  // Set after the call, so this report is the last thing the host hears before the end event.
  gLatch = true;
}

int send(int code, int arg1, int arg3, int arg4, int length, void* payload) {
  return core_sendRequest(code, arg1, arg3, arg4, length, payload);
}

// A NUL-terminated copy of a {int length, bytes} payload, bounded by the payload's size.
char* countedText(const core_EventRecord* record) {
  const auto* bytes = static_cast<const uint8_t*>(record->payload.get());
  int32_t n = 0;
  if (bytes && record->length >= 4) memcpy(&n, bytes, 4);
  const int room = record->length >= 4 ? record->length - 4 : 0;
  // A count that does not fit becomes all the bytes after the first four: in a 10-byte payload
  // both 50 and -1 give 6.
  if (n < 0 || n > room) n = room;
  char* text = static_cast<char*>(E_malloc(nullptr, size_t(n) + 1));
  if (!text) return nullptr;
  if (n) memcpy(text, bytes + 4, size_t(n));
  text[n] = 0;
  return text;
}

// A null text gives an empty copy, so a null result means just one thing, no memory.
char* copyText(const char* text, int length) {
  if (!text) length = 0;
  char* copy = static_cast<char*>(E_malloc(nullptr, size_t(length) + 1));
  if (!copy) return nullptr;
  if (length) memcpy(copy, text, size_t(length));
  copy[length] = 0;
  return copy;
}

// ---- Input (host thread)

void sendPointer(int kind, const view_Event* event) {
  OS_mq_msg msg{};
  if (core_buildPointerInput(&msg, kind, event->a, event->b, event->button, event->target) != CORE_OK) {
    outOfMemory();
    return;
  }
  // Remembered only when the request was queued, so drag and release handling follow what the
  // page-loading task was really sent.
  if (send(CORE_REQ_INPUT, 0, 0, 0, msg.length, msg.payload.get()) == CORE_OK) gLastPointerKind = kind;
}

// The view's key codes and their key kinds; a code not listed is CORE_KEY_OTHER.
constexpr struct {
  // Several codes may share a kind. Kinds 8 to 23 are the ones core_sendInput makes from host keys
  // 0 to 15, so code 181 acts like key 15.
  int code;
  int kind;            // kBareMessage: no key input, a bare start message instead
  // Differs from kind for codes 164 to 167 alone, which turn from bare messages into kinds 21, 19,
  // 22 and 20.
  int navigationKind;  // the kind while key navigation is on
} kKeyKinds[] = {
    {128, 8, 8},
    {129, 18, 18},
    {130, 17, 17},
    {131, 14, 14},
    {194, 14, 14},
    {201, 14, 14},
    {132, 13, 13},
    {193, 13, 13},
    {200, 13, 13},
    {158, 9, 9},
    {159, 10, 10},
    {164, kBareMessage, 21},
    {165, kBareMessage, 19},
    {166, kBareMessage, 22},
    {167, kBareMessage, 20},
    {168, 11, 11},
    {169, 12, 12},
    {178, 15, 15},
    {202, 15, 15},
    {179, 16, 16},
    {203, 16, 16},
    {181, 23, 23},
    {133, kBareMessage, kBareMessage},
    {171, kBareMessage, kBareMessage},
    {172, kBareMessage, kBareMessage},
    {173, kBareMessage, kBareMessage},
    {174, kBareMessage, kBareMessage},
    {175, kBareMessage, kBareMessage},
    {176, kBareMessage, kBareMessage},
    {177, kBareMessage, kBareMessage},
    {180, kBareMessage, kBareMessage},
    {182, kBareMessage, kBareMessage},
};

int keyKindOf(int code, bool keyNavigation) {
  for (const auto& row : kKeyKinds) {
    if (row.code == code) return keyNavigation ? row.navigationKind : row.kind;
  }
  return CORE_KEY_OTHER;
}

void onPress(view_Event* event) { sendPointer(CORE_PTR_PRESS, event); }

// Ends a running drag first. The end changes the last kind, so the release still follows; a second
// release in a row is dropped.
void onRelease(view_Event* event) {
  if (gLastPointerKind == CORE_PTR_DRAG) sendPointer(CORE_PTR_DRAG_END, event);
  // A release follows whatever came before it, once.
  if (gLastPointerKind != CORE_PTR_RELEASE) sendPointer(CORE_PTR_RELEASE, event);
}

void onClick(view_Event* event) { sendPointer(CORE_PTR_CLICK, event); }

void onMove(view_Event* event) {
  // Other pointer events do not depend on this switch.
  if (core_record->pointerInput == 1) sendPointer(CORE_PTR_MOVE, event);
}

// The start goes out once, straight after a press: press, drag, drag, release is sent as kinds 0,
// 4, 5, 5, 6, 1.
void onDrag(view_Event* event) {
  if (gLastPointerKind == CORE_PTR_PRESS) sendPointer(CORE_PTR_DRAG_START, event);
  sendPointer(CORE_PTR_DRAG, event);
}

void onResize(view_Event*) {
  int w = 0, h = 0;
  wgt_getSize(core_record->root, &w, &h);
  core_record->config.viewWidth = w;
  core_record->config.viewHeight = h;
  // The new size is already in the configuration, which the message does not repeat. The 1 in arg3
  // sets this apart from the relayout after a font size change, which sends 0.
  send(CORE_REQ_RELAYOUT, 0, 1, 0, 0, nullptr);
}

void onKey(view_Event* event) {
  const int kind = keyKindOf(event->a, core_record->keyNavigation != 0);
  if (kind == kBareMessage) {
    // Carries no payload, unlike the start request from core_start, which brings the core's
    // record.
    send(CORE_REQ_START, 0, 0, 0, 0, nullptr);
    return;
  }
  OS_mq_msg msg{};
  // The view's own key code goes along with the kind, cut to 16 bits, so codes that share a kind
  // can still be told apart.
  if (core_buildKeyInput(&msg, kind, event->a, event->b, event->target) != CORE_OK) {
    outOfMemory();
    return;
  }
  send(CORE_REQ_INPUT, 0, 0, 0, msg.length, msg.payload.get());
}

void onInput8(view_Event* event) {
  OS_mq_msg msg{};
  // Uses the pointer layout with zero coordinates and leaves gLastPointerKind alone, so a drag in
  // progress is not disturbed.
  if (core_buildPointerInput(&msg, CORE_PTR_KIND_24, 0, 0, 0, event->target) != CORE_OK) {
    outOfMemory();
    return;
  }
  send(CORE_REQ_INPUT, 0, 0, 0, msg.length, msg.payload.get());
}

constexpr struct {
  int code;
  void (*handler)(view_Event* event);
  bool pointer;  // dropped while key navigation is on
} kInputHandlers[] = {
    {VIEW_EV_PRESS, onPress, true}, {VIEW_EV_RELEASE, onRelease, true}, {VIEW_EV_CLICK, onClick, true},
    {VIEW_EV_MOVE, onMove, true},   {VIEW_EV_DRAG, onDrag, true},       {VIEW_EV_RESIZE, onResize, false},
    {VIEW_EV_KEY, onKey, false},    {VIEW_EV_INPUT_8, onInput8, false},
};

// The first row with the event's code settles it, even when key navigation drops the event.
// Resize, key and input 8 events pass in both modes, and a code without a row is ignored.
void inputEvent(view_Event* event) {
  const bool keyNavigation = core_record->keyNavigation != 0;
  for (const auto& row : kInputHandlers) {
    if (row.code != event->code) continue;
    if (!(row.pointer && keyNavigation)) row.handler(event);
    return;
  }
}

// ---- Task events (message thread)

// The dialog request's payload: u16 kind, 2 bytes, then (int length, text padded to 4) pairs.
bool parseDialog(core_EventRecord* record, api_Dialog* dialog) {
  *dialog = api_Dialog{};
  // Set before any check, because core_sendDialogAnswer needs the record to reply and to free it
  // even when parsing fails.
  dialog->record = record;
  const auto* bytes = static_cast<const uint8_t*>(record->payload.get());
  const int size = record->length;
  if (!bytes || size < 4) return false;
  // The two bytes after the kind are skipped by starting at 4.
  memcpy(&dialog->kind, bytes, 2);
  int texts = 0;
  switch (dialog->kind) {
    case API_DIALOG_SSL_IN:
    case API_DIALOG_SSL_OUT: texts = 0; break;
    case API_DIALOG_TWO_TEXTS: texts = 2; break;
    case API_DIALOG_PASSWORD: texts = 4; break;
    default: texts = 1; break;
  }
  int at = 4;
  for (int i = 0; i < texts; ++i) {
    int32_t n = 0;
    if (at + 4 > size) return false;
    memcpy(&n, bytes + at, 4);
    at += 4;
    // Compared with the bytes left, not by adding to the position, so a huge count cannot
    // overflow.
    if (n < 0 || n > size - at) return false;
    dialog->textLength[i] = n;
    // Points into the payload and has no NUL of its own: use it with textLength, and only until
    // the dialog is answered.
    dialog->text[i] = reinterpret_cast<const char*>(bytes + at);
    // The next length starts on a multiple of 4: a 5-byte text at 8 moves the position to 16. The
    // last text may lack its padding, as nothing is read after it.
    at += (n + 3) & ~3;
  }
  return true;
}

// Each task event handler owns the record: it frees it, or hands it on.

// Events whose argument is the payload itself, or nothing, or the record (the handler reads the
// payload within the record's length).
enum class Pass { kNothing, kPayload, kRecord };
constexpr struct {
  int viewEvent;
  int type;
  // With kPayload the host gets no length, so the payload must show its own end, as the
  // NUL-terminated text of CORE_EV_PROC does.
  Pass pass;
} kPlainEvents[] = {
    {CORE_EV_COMPLETE, API_EV_COMPLETE, Pass::kNothing},          {CORE_EV_PROC, API_EV_PROC, Pass::kPayload},
    {CORE_EV_NOTICE_11, API_EV_NOTICE_11, Pass::kPayload},        {CORE_EV_GEOMETRY, API_EV_GEOMETRY, Pass::kRecord},
    {CORE_EV_INPUT_REQUEST, API_EV_INPUT_REQUEST, Pass::kRecord}, {CORE_EV_PROC_LIST, API_EV_PROC_LIST, Pass::kRecord},
    {CORE_EV_TEXT_PAIR, API_EV_TEXT_PAIR, Pass::kRecord},         {CORE_EV_NOTIFY, API_EV_NOTIFY, Pass::kNothing},
    {CORE_EV_FRAMESET, API_EV_FRAMESET, Pass::kNothing},
};

void onPlainEvent(int viewEvent, core_EventRecord* record) {
  for (const auto& row : kPlainEvents) {
    if (row.viewEvent != viewEvent) continue;
    void* argument = row.pass == Pass::kPayload  ? record->payload.get()
                     : row.pass == Pass::kRecord ? static_cast<void*>(record)
                                                 : nullptr;
    callHandler(row.type, argument, nullptr);
    break;
  }
  // Freed only after the call, so the host must copy whatever it wants to keep from the argument.
  freeRecord(record);
}

void onRunning(int, core_EventRecord* record) {
  int zero = 0;
  callHandler(API_EV_RUNNING, &zero, nullptr);
  freeRecord(record);
  gLastPointerKind = CORE_PTR_PRESS;
}

void onEnded(int, core_EventRecord* record) {
  int zero = 0;
  callHandler(API_EV_ENDED, &zero, nullptr);
  // The message task posts this event without a record, so the record may be null here.
  freeRecord(record);
}

void onCountedText(int viewEvent, core_EventRecord* record) {
  char* text = countedText(record);
  // The copy stands alone, so the record's memory can go back before the host is called.
  freeRecord(record);
  if (!text) {
    outOfMemory();
    return;
  }
  callHandler(viewEvent == CORE_EV_OPENING ? API_EV_OPENING : API_EV_REDIRECT, text, nullptr);
  E_free(nullptr, text);
}

void onProgress(int, core_EventRecord* record) {
  api_Progress progress{};
  // A missing or short payload is reported as progress of all zeros.
  if (record->payload && record->length >= int(sizeof progress)) {
    memcpy(&progress, record->payload.get(), sizeof progress);
  }
  callHandler(API_EV_PROGRESS, &progress, nullptr);
  freeRecord(record);
}

void onDone(int, core_EventRecord* record) {
  // Turns a negative arg3 into a positive code, 1 into -1 and the rest into 0: -5 gives 5, 1 gives
  // -1, 2 gives 0.
  int result = record->arg3 < 0 ? -record->arg3 : record->arg3 == 1 ? -1 : 0;
  callHandler(API_EV_DONE, &result, nullptr);
  freeRecord(record);
}

void onDownload(int, core_EventRecord* record) {
  api_DownloadOffer offer{};
  const auto* notice = static_cast<const core_DownloadNotice*>(record->payload.get());
  if (notice && record->length >= int(sizeof(core_DownloadNotice))) {
    // The texts still belong to the payload and end with it below.
    offer = api_DownloadOffer{notice->url, notice->contentType, notice->contentLength};
  }
  callHandler(API_EV_DOWNLOAD, &offer, nullptr);
  freeRecord(record);
}

void onFindResult(int, core_EventRecord* record) {
  int answer[2] = {record->arg3, 0};
  callHandler(API_EV_FIND_RESULT, answer, nullptr);
  freeRecord(record);
}

void onDialog(int, core_EventRecord* record) {
  api_Dialog dialog;
  api_DialogAnswer answer{};
  if (!parseDialog(record, &dialog)) {
    // A request that cannot be read is declined and handed back as it stands.
    dialog.kind = API_DIALOG_CONFIRM;
    // Declining under the confirm kind makes core_sendDialogAnswer build no new payload, so the
    // unreadable one travels back unchanged.
    answer.state = API_ANSWER_DECLINED;
    core_sendDialogAnswer(&dialog, &answer);
    return;
  }
  callHandler(API_EV_DIALOG, &dialog, &answer);
  // With API_ANSWER_LATER the record stays allocated until core_sendDialogAnswer is called for it.
  // This dialog is a local, so a host that answers later needs its own copy.
  if (answer.state != API_ANSWER_LATER) core_sendDialogAnswer(&dialog, &answer);
}

void onNavigation(int, core_EventRecord* record) {
  const auto* open = static_cast<const core_OpenRequest*>(record->payload.get());
  // A payload too short for the record gives an empty URL, so the host gets a text in each case.
  char* url = open && record->length >= int(sizeof(core_OpenRequest)) ? copyText(open->url, open->urlLength)
                                                                      : copyText(nullptr, 0);
  if (!url) {
    freeRecord(record);
    outOfMemory();
    return;
  }
  int answer = 0;
  callHandler(API_EV_NAVIGATION, url, &answer);
  // The same payload goes back as an open request with the host's decision in arg4: 0 for the
  // answer 1, else 1. core_sendRequest owns it now, so only the record itself is freed below.
  send(CORE_REQ_OPEN, record->arg1, record->arg3, answer == 1 ? 0 : 1, record->length, record->payload.get());
  E_free(nullptr, url);
  E_free(nullptr, record);
}

void onSubmission(int, core_EventRecord* record) {
  // Sent on before the host is told, since this event takes no answer. The payload moves with the
  // request, leaving just the record to free.
  send(CORE_REQ_SUBMIT_GO, record->arg1, record->arg3, 0, record->length, record->payload.get());
  callHandler(API_EV_SUBMISSION, nullptr, nullptr);
  E_free(nullptr, record);
}

void onDownloadDecision(int, core_EventRecord* record) {
  int answer = 0;
  callHandler(API_EV_DOWNLOAD_DECISION, record->payload.get(), &answer);
  // A reply is sent only when arg3 asks for one. It carries no payload, so freeRecord still has
  // both blocks to free.
  if (record->arg3 != 0) send(CORE_REQ_DOWNLOAD_DECISION, 0, answer == 1 ? 0 : 1, 0, 0, nullptr);
  freeRecord(record);
}

void onOutOfMemory(int, core_EventRecord* record) {
  api_AllocReport report{-1, "AllocationError"};
  const auto* error = static_cast<const core_AllocError*>(record->payload.get());
  if (error && record->length >= int(sizeof(core_AllocError))) {
    // Copying the pointer is enough, because the text is static data; without a full payload the
    // general text above stands.
    report = api_AllocReport{error->code, error->text.get()};
  }
  callHandler(API_EV_OUT_OF_MEMORY, &report, nullptr);
  freeRecord(record);
}

constexpr struct {
  int viewEvent;
  // Gets the event number as well, which lets onCountedText serve two rows.
  void (*handler)(int viewEvent, core_EventRecord* record);
} kTaskHandlers[] = {
    {CORE_EV_RUNNING, onRunning},
    {CORE_EV_ENDED, onEnded},
    {CORE_EV_OPENING, onCountedText},
    {CORE_EV_REDIRECT, onCountedText},
    {CORE_EV_PROGRESS, onProgress},
    {CORE_EV_DONE, onDone},
    {CORE_EV_DOWNLOAD, onDownload},
    {CORE_EV_FIND_RESULT, onFindResult},
    {CORE_EV_DIALOG, onDialog},
    {CORE_EV_NAVIGATION, onNavigation},
    {CORE_EV_SUBMISSION, onSubmission},
    {CORE_EV_DOWNLOAD_DECISION, onDownloadDecision},
    {CORE_EV_OUT_OF_MEMORY, onOutOfMemory},
};

// The handler of the row, else the plain events' (which frees a record no row takes).
void taskEvent(int viewEvent, core_EventRecord* record) {
  for (const auto& row : kTaskHandlers) {
    if (row.viewEvent == viewEvent) return row.handler(viewEvent, record);
  }
  onPlainEvent(viewEvent, record);
}

void putInt(uint8_t*& at, int32_t value) {
  memcpy(at, &value, 4);
  at += 4;
}

// Moves on by the padded length but writes only the text, so the buffer must be zeroed beforehand:
// 5 bytes are written, 8 are passed.
void putPadded(uint8_t*& at, const char* text, int length) {
  if (length) memcpy(at, text, size_t(length));
  at += (length + 3) & ~3;
}

int textLength(const char* text) { return text ? int(strlen(text)) : 0; }

}  // namespace

// Called by core_init, so that a new core does not start out blocked by an allocation failure of
// the one before.
void core_resetBridge() {
  gLatch = false;
  gLastPointerKind = CORE_PTR_PRESS;
}

// Reports each name as unset.
const char* core_getEnv(const char*) { return nullptr; }

// Fills only payload and length; the request code is given when sending. On success the caller
// holds the block until core_sendRequest takes it, on failure there is nothing to free.
int core_buildPointerInput(OS_mq_msg* msg, int kind, int x, int y, int buttons, wgt_Node* widget) {
  auto* input = static_cast<core_PointerInput*>(E_hostMalloc(sizeof(core_PointerInput)));
  msg->payload = p32<void>(input);
  if (!input) return CORE_ERROR;
  *input = core_PointerInput{kind, widget, x, y, buttons};
  msg->length = int32_t(sizeof(core_PointerInput));
  return CORE_OK;
}

int core_buildKeyInput(OS_mq_msg* msg, int keyKind, int keyCode, int second, wgt_Node* widget) {
  auto* input = static_cast<core_KeyInput*>(E_hostMalloc(sizeof(core_KeyInput)));
  msg->payload = p32<void>(input);
  if (!input) return CORE_ERROR;
  *input = core_KeyInput{uint16_t(keyKind), 0, widget, uint16_t(keyCode), uint16_t(second), {}};
  msg->length = int32_t(sizeof(core_KeyInput));
  return CORE_OK;
}

// Uses up the dialog's record and the answer's two texts, which must come from the pool, and
// clears the pointers to them. A host that chose to answer later calls this itself, once per
// dialog.
int core_sendDialogAnswer(api_Dialog* dialog, api_DialogAnswer* answer) {
  core_EventRecord* request = dialog->record;
  const bool accepted = answer->state == API_ANSWER_ACCEPTED;
  void* payload = request ? request->payload.get() : nullptr;
  int length = request ? request->length : 0;
  int result = CORE_OK;
  uint8_t* built = nullptr;
  int builtLength = 0;
  const int kind = dialog->kind;
  if (kind == API_DIALOG_TWO_TEXTS) {
    const int n = accepted ? textLength(answer->first) : 0;
    // Kind, a zero and the text length make 12 bytes; an accepted "abc" adds 3 and its NUL, 16 in
    // all.
    builtLength = accepted ? 12 + n + 1 : 12;
  } else if (kind == API_DIALOG_PASSWORD) {
    const int n1 = accepted ? textLength(answer->first) : 0, n2 = accepted ? textLength(answer->second) : 0;
    // Kind, two zeros and the first length make 16 bytes; texts of 3 and 5 characters then give 16
    // + 4 + 4 + 5 + 1 = 30.
    builtLength = accepted ? 16 + ((n1 + 3) & ~3) + 4 + n2 + 1 : 16;
  } else if (kind == API_DIALOG_PROMPT) {
    const int n = accepted ? textLength(answer->first) : 0;
    // Kind and length make 8 bytes, and the 4 spare zeros end the text even when it needs no
    // padding: 5 characters give 8 + 8 + 4 = 20.
    builtLength = accepted ? 8 + ((n + 3) & ~3) + 4 : 12;
  }
  // The other kinds keep the request's own payload as the answer.
  if (builtLength) {
    built = static_cast<uint8_t*>(E_malloc(nullptr, size_t(builtLength)));
    if (!built) {
      result = CORE_ERROR;
      // The error result skips both requests below, so the old payload would have no other owner.
      if (payload) E_free(nullptr, payload);
      payload = nullptr;
    } else {
      // The zeros serve as padding, as closing NUL and, for a declined dialog, as the text length.
      memset(built, 0, size_t(builtLength));
      uint8_t* at = built;
      putInt(at, kind);
      if (kind == API_DIALOG_TWO_TEXTS) {
        putInt(at, 0);
        if (accepted) {
          putInt(at, textLength(answer->first));
          memcpy(at, answer->first ? answer->first : "", size_t(textLength(answer->first)) + 1);
        }
      } else if (kind == API_DIALOG_PASSWORD) {
        putInt(at, 0);
        putInt(at, 0);
        if (accepted) {
          putInt(at, textLength(answer->first));
          putPadded(at, answer->first, textLength(answer->first));
          putInt(at, textLength(answer->second));
          // Copies no NUL; the last byte of the block is still zero.
          if (answer->second) memcpy(at, answer->second, size_t(textLength(answer->second)));
        }
      } else {
        if (accepted) {
          putInt(at, textLength(answer->first));
          putPadded(at, answer->first, textLength(answer->first));
        }
      }
      if (payload) E_free(nullptr, payload);
      payload = built;
      length = builtLength;
    }
  }
  // A find dialog sends its search as a separate request ahead of the answer, with an empty text
  // if declined. Bit 0 of the options becomes first and bit 1 second: options 2 gives first 0,
  // second 1.
  if (result == CORE_OK && kind == API_DIALOG_FIND) {
    const char* text = accepted && answer->first ? answer->first : "";
    const size_t n = strlen(text);
    auto* find = static_cast<core_FindRequest*>(E_malloc(nullptr, sizeof(core_FindRequest) + n + 1));
    // Without memory the search is left out, but the dialog still gets its answer.
    if (find) {
      *find = core_FindRequest{0, uint16_t((answer->options >> 1) & 1), int32_t(answer->options & 1), int32_t(n),
                               reinterpret_cast<char*>(find + 1)};
      memcpy(find->text, text, n + 1);
      send(CORE_REQ_FIND_TEXT, request ? request->arg1 : 0, 0, 0, int(sizeof(core_FindRequest) + n + 1), find);
    }
  }
  if (result == CORE_OK) {
    // For API_DIALOG_SSL_IN the host's answer does not count and 0 is sent; for the others 0 means
    // accepted.
    const int declined = kind == API_DIALOG_SSL_IN ? 0 : (accepted ? 0 : 1);
    result = send(CORE_REQ_DIALOG_ANSWER, request ? request->arg1 : 0, declined, request ? request->arg4 : 0, length,
                  payload);
  }
  if (answer->first) E_free(nullptr, answer->first);
  if (answer->second) E_free(nullptr, answer->second);
  answer->first = answer->second = nullptr;
  // Frees the record alone, as its payload has been freed or sent by now.
  if (request) E_free(nullptr, request);
  dialog->record = nullptr;
  // Reports only a failed build, not a failed send, and comes last because it calls the host and
  // sets gLatch.
  if (result != CORE_OK && !built && builtLength) outOfMemory();
  return result;
}

int core_sysCallback(wgt_Node*, view_Event* event) {
  if (!event || !core_record) return 0;
  const int code = event->code;
  auto* record = static_cast<core_EventRecord*>(event->message);
  // After the bridge's own out-of-memory report only the core's end still goes through, so that a
  // restart waiting for it can finish.
  if (gLatch && code != CORE_EV_ENDED) {
    // Blocked task events still own their records, so these are freed here; input events own none.
    if (code >= CORE_EV_FIRST) freeRecord(record);
    return 0;
  }
  // The two ranges separate the directions: input goes out as requests, task events go to the
  // host. Codes outside both are ignored.
  if (code >= VIEW_EV_INPUT_FIRST && code <= VIEW_EV_INPUT_LAST) {
    inputEvent(event);
  } else if (code >= CORE_EV_FIRST && code <= CORE_EV_LAST) {
    taskEvent(code, record);
  }
  return 0;
}
