// The host event bridge: input events to page-loading requests, task events to host events.
#include "browser/host/api/CoreBridge.h"

#include <atomic>
#include <cstring>

#include "browser/host/os/EMem.h"
#include "browser/host/view/ViewPending.h"

namespace {

std::atomic<bool> gLatch{false};
int gLastPointerKind = 0;

constexpr int kKeyNavigationOnly = -2;
constexpr int kBareMessage = -1;

void freeRecord(core_EventRecord* record) {
  if (!record) return;
  if (record->payload) E_free(nullptr, record->payload.get());
  E_free(nullptr, record);
}

void callHandler(int type, void* argument, void* answer) {
  if (core_record && core_record->handler) core_record->handler(type, argument, answer);
}

void outOfMemory() {
  api_AllocReport report{-1, "AllocationError(API_SYSCB)"};
  callHandler(API_EV_OUT_OF_MEMORY, &report, nullptr);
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
  if (n < 0 || n > room) n = room;
  char* text = static_cast<char*>(E_malloc(nullptr, size_t(n) + 1));
  if (!text) return nullptr;
  if (n) memcpy(text, bytes + 4, size_t(n));
  text[n] = 0;
  return text;
}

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
  if (core_buildPointerInput(&msg, kind, event->a, event->b, event->button, event->target) != 0) {
    outOfMemory();
    return;
  }
  if (send(CORE_REQ_INPUT, 0, 0, 0, msg.length, msg.payload.get()) == 0) gLastPointerKind = kind;
}

int keyKindOf(int code, bool keyNavigation) {
  switch (code) {
    case 128: return 8;
    case 129: return 18;
    case 130: return 17;
    case 131: case 194: case 201: return 14;
    case 132: case 193: case 200: return 13;
    case 158: return 9;
    case 159: return 10;
    case 164: return keyNavigation ? 21 : kBareMessage;
    case 165: return keyNavigation ? 19 : kBareMessage;
    case 166: return keyNavigation ? 22 : kBareMessage;
    case 167: return keyNavigation ? 20 : kBareMessage;
    case 168: return 11;
    case 169: return 12;
    case 178: case 202: return 15;
    case 179: case 203: return 16;
    case 181: return 23;
    case 133: case 171: case 172: case 173: case 174: case 175: case 176: case 177: case 180: case 182:
      return kBareMessage;
    default: return 7;
  }
}

void inputEvent(view_Event* event) {
  const bool keyNavigation = core_record->keyNavigation != 0;
  const bool pointer = event->code >= 1 && event->code <= 5;
  if (pointer && keyNavigation) return;
  switch (event->code) {
    case 1:
      sendPointer(0, event);
      break;
    case 2:
      if (gLastPointerKind == 5) sendPointer(6, event);
      // A release follows whatever came before it, once.
      if (gLastPointerKind != 1) sendPointer(1, event);
      break;
    case 3:
      sendPointer(2, event);
      break;
    case 4:
      if (core_record->pointerInput == 1) sendPointer(3, event);
      break;
    case 5:
      if (gLastPointerKind == 0) sendPointer(4, event);
      sendPointer(5, event);
      break;
    case 6: {
      int w = 0, h = 0;
      wgt_getSize(core_record->root, &w, &h);
      core_record->config.viewWidth = w;
      core_record->config.viewHeight = h;
      send(CORE_REQ_RELAYOUT, 0, 1, 0, 0, nullptr);
      break;
    }
    case 7: {
      const int kind = keyKindOf(event->a, keyNavigation);
      if (kind == kBareMessage) {
        send(CORE_REQ_START, 0, 0, 0, 0, nullptr);
        break;
      }
      OS_mq_msg msg{};
      if (core_buildKeyInput(&msg, kind, event->a, event->b, event->target) != 0) {
        outOfMemory();
        break;
      }
      send(CORE_REQ_INPUT, 0, 0, 0, msg.length, msg.payload.get());
      break;
    }
    case 8: {
      OS_mq_msg msg{};
      if (core_buildPointerInput(&msg, 24, 0, 0, 0, event->target) != 0) {
        outOfMemory();
        break;
      }
      send(CORE_REQ_INPUT, 0, 0, 0, msg.length, msg.payload.get());
      break;
    }
    default:
      break;
  }
}

// ---- Task events (message thread)

// The dialog request's payload: u16 kind, 2 bytes, then (int length, text padded to 4) pairs.
bool parseDialog(core_EventRecord* record, api_Dialog* dialog) {
  *dialog = api_Dialog{};
  dialog->record = record;
  const auto* bytes = static_cast<const uint8_t*>(record->payload.get());
  const int size = record->length;
  if (!bytes || size < 4) return false;
  memcpy(&dialog->kind, bytes, 2);
  int texts = 0;
  switch (dialog->kind) {
    case 6: case 7: texts = 0; break;
    case 2: texts = 2; break;
    case 3: texts = 4; break;
    default: texts = 1; break;
  }
  int at = 4;
  for (int i = 0; i < texts; ++i) {
    int32_t n = 0;
    if (at + 4 > size) return false;
    memcpy(&n, bytes + at, 4);
    at += 4;
    if (n < 0 || n > size - at) return false;
    dialog->textLength[i] = n;
    dialog->text[i] = reinterpret_cast<const char*>(bytes + at);
    at += (n + 3) & ~3;
  }
  return true;
}

void taskEvent(int viewEvent, core_EventRecord* record) {
  switch (viewEvent) {
    case 9: {
      int zero = 0;
      callHandler(API_EV_RUNNING, &zero, nullptr);
      freeRecord(record);
      gLastPointerKind = 0;
      break;
    }
    case 10: {
      int zero = 0;
      callHandler(API_EV_ENDED, &zero, nullptr);
      freeRecord(record);
      break;
    }
    case 11:
    case 24: {
      char* text = countedText(record);
      freeRecord(record);
      if (!text) {
        outOfMemory();
        break;
      }
      callHandler(viewEvent == 11 ? API_EV_OPENING : API_EV_REDIRECT, text, nullptr);
      E_free(nullptr, text);
      break;
    }
    case 12: {
      api_Progress progress{};
      if (record->payload && record->length >= int(sizeof progress)) {
        memcpy(&progress, record->payload.get(), sizeof progress);
      }
      callHandler(API_EV_PROGRESS, &progress, nullptr);
      freeRecord(record);
      break;
    }
    case 13: {
      int result = record->arg3 < 0 ? -record->arg3 : record->arg3 == 1 ? -1 : 0;
      callHandler(API_EV_DONE, &result, nullptr);
      freeRecord(record);
      break;
    }
    case 14:
      callHandler(API_EV_COMPLETE, nullptr, nullptr);
      freeRecord(record);
      break;
    case 15:
      callHandler(API_EV_PROC, record->payload.get(), nullptr);
      freeRecord(record);
      break;
    case 16: {
      api_DownloadOffer offer{};
      const auto* notice = static_cast<const core_DownloadNotice*>(record->payload.get());
      if (notice && record->length >= int(sizeof(core_DownloadNotice))) {
        offer = api_DownloadOffer{notice->url, notice->contentType, notice->contentLength};
      }
      callHandler(API_EV_DOWNLOAD, &offer, nullptr);
      freeRecord(record);
      break;
    }
    case 17: {
      int answer[2] = {record->arg3, 0};
      callHandler(API_EV_FIND_RESULT, answer, nullptr);
      freeRecord(record);
      break;
    }
    case 18: {
      api_Dialog dialog;
      api_DialogAnswer answer{};
      if (!parseDialog(record, &dialog)) {
        // A request that cannot be read is declined and handed back as it stands.
        dialog.kind = 1;
        answer.state = 0;
        core_sendDialogAnswer(&dialog, &answer);
        break;
      }
      callHandler(API_EV_DIALOG, &dialog, &answer);
      if (answer.state != -1) core_sendDialogAnswer(&dialog, &answer);
      break;
    }
    case 21: {
      const auto* open = static_cast<const core_OpenRequest*>(record->payload.get());
      char* url = open && record->length >= int(sizeof(core_OpenRequest)) ? copyText(open->url, open->urlLength)
                                                                           : copyText(nullptr, 0);
      if (!url) {
        freeRecord(record);
        outOfMemory();
        break;
      }
      int answer = 0;
      callHandler(API_EV_NAVIGATION, url, &answer);
      send(CORE_REQ_OPEN, record->arg1, record->arg3, answer == 1 ? 0 : 1, record->length, record->payload.get());
      E_free(nullptr, url);
      E_free(nullptr, record);
      break;
    }
    case 22:
      send(CORE_REQ_SUBMIT_GO, record->arg1, record->arg3, 0, record->length, record->payload.get());
      callHandler(API_EV_SUBMISSION, nullptr, nullptr);
      E_free(nullptr, record);
      break;
    case 23:
      callHandler(API_EV_NOTICE_11, record->payload.get(), nullptr);
      freeRecord(record);
      break;
    case 25: {
      int answer = 0;
      callHandler(API_EV_DOWNLOAD_DECISION, record->payload.get(), &answer);
      if (record->arg3 != 0) send(CORE_REQ_DOWNLOAD_DECISION, 0, answer == 1 ? 0 : 1, 0, 0, nullptr);
      freeRecord(record);
      break;
    }
    case 27: case 28: case 29: case 30: {
      static constexpr int kTypes[] = {API_EV_GEOMETRY, API_EV_INPUT_REQUEST, API_EV_PROC_LIST, API_EV_TEXT_PAIR};
      // The handler reads the payload within its length.
      callHandler(kTypes[viewEvent - 27], record, nullptr);
      freeRecord(record);
      break;
    }
    case 31:
      callHandler(API_EV_NOTIFY, nullptr, nullptr);
      freeRecord(record);
      break;
    case 32:
      callHandler(API_EV_FRAMESET, nullptr, nullptr);
      freeRecord(record);
      break;
    case 33: {
      api_AllocReport report{-1, "AllocationError"};
      const auto* error = static_cast<const core_AllocError*>(record->payload.get());
      if (error && record->length >= int(sizeof(core_AllocError))) {
        report = api_AllocReport{error->code, error->text.get()};
      }
      callHandler(API_EV_OUT_OF_MEMORY, &report, nullptr);
      freeRecord(record);
      break;
    }
    default:
      freeRecord(record);
      break;
  }
}

void putInt(uint8_t*& at, int32_t value) {
  memcpy(at, &value, 4);
  at += 4;
}

void putPadded(uint8_t*& at, const char* text, int length) {
  if (length) memcpy(at, text, size_t(length));
  at += (length + 3) & ~3;
}

int textLength(const char* text) { return text ? int(strlen(text)) : 0; }

}  // namespace

void core_resetBridge() {
  gLatch = false;
  gLastPointerKind = 0;
}

const char* core_getEnv(const char*) { return nullptr; }

int core_buildPointerInput(OS_mq_msg* msg, int kind, int x, int y, int buttons, wgt_Node* widget) {
  auto* input = static_cast<core_PointerInput*>(E_hostMalloc(sizeof(core_PointerInput)));
  msg->payload = p32<void>(input);
  if (!input) return -1;
  *input = core_PointerInput{kind, widget, x, y, buttons};
  msg->length = int32_t(sizeof(core_PointerInput));
  return 0;
}

int core_buildKeyInput(OS_mq_msg* msg, int keyKind, int keyCode, int second, wgt_Node* widget) {
  auto* input = static_cast<core_KeyInput*>(E_hostMalloc(sizeof(core_KeyInput)));
  msg->payload = p32<void>(input);
  if (!input) return -1;
  *input = core_KeyInput{uint16_t(keyKind), 0, widget, uint16_t(keyCode), uint16_t(second), {}};
  msg->length = int32_t(sizeof(core_KeyInput));
  return 0;
}

int core_sendDialogAnswer(api_Dialog* dialog, api_DialogAnswer* answer) {
  core_EventRecord* request = dialog->record;
  const bool accepted = answer->state == 1;
  void* payload = request ? request->payload.get() : nullptr;
  int length = request ? request->length : 0;
  int result = 0;
  uint8_t* built = nullptr;
  int builtLength = 0;
  const int kind = dialog->kind;
  if (kind == 2) {
    const int n = accepted ? textLength(answer->first) : 0;
    builtLength = accepted ? 12 + n + 1 : 12;
  } else if (kind == 3) {
    const int n1 = accepted ? textLength(answer->first) : 0, n2 = accepted ? textLength(answer->second) : 0;
    builtLength = accepted ? 16 + ((n1 + 3) & ~3) + 4 + n2 + 1 : 16;
  } else if (kind == 4) {
    const int n = accepted ? textLength(answer->first) : 0;
    builtLength = accepted ? 8 + ((n + 3) & ~3) + 4 : 12;
  }
  if (builtLength) {
    built = static_cast<uint8_t*>(E_malloc(nullptr, size_t(builtLength)));
    if (!built) {
      result = -1;
      if (payload) E_free(nullptr, payload);
      payload = nullptr;
    } else {
      memset(built, 0, size_t(builtLength));
      uint8_t* at = built;
      putInt(at, kind);
      if (kind == 2) {
        putInt(at, 0);
        if (accepted) {
          putInt(at, textLength(answer->first));
          memcpy(at, answer->first ? answer->first : "", size_t(textLength(answer->first)) + 1);
        }
      } else if (kind == 3) {
        putInt(at, 0);
        putInt(at, 0);
        if (accepted) {
          putInt(at, textLength(answer->first));
          putPadded(at, answer->first, textLength(answer->first));
          putInt(at, textLength(answer->second));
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
  if (result == 0 && kind == 5) {
    const char* text = accepted && answer->first ? answer->first : "";
    const size_t n = strlen(text);
    auto* find = static_cast<core_FindRequest*>(E_malloc(nullptr, sizeof(core_FindRequest) + n + 1));
    if (find) {
      *find = core_FindRequest{0, uint16_t((answer->options >> 1) & 1), int32_t(answer->options & 1), int32_t(n),
                               reinterpret_cast<char*>(find + 1)};
      memcpy(find->text, text, n + 1);
      send(CORE_REQ_FIND_TEXT, request ? request->arg1 : 0, 0, 0, int(sizeof(core_FindRequest) + n + 1), find);
    }
  }
  if (result == 0) {
    const int declined = kind == 6 ? 0 : (accepted ? 0 : 1);
    result = send(CORE_REQ_DIALOG_ANSWER, request ? request->arg1 : 0, declined, request ? request->arg4 : 0, length,
                  payload);
  }
  if (answer->first) E_free(nullptr, answer->first);
  if (answer->second) E_free(nullptr, answer->second);
  answer->first = answer->second = nullptr;
  if (request) E_free(nullptr, request);
  dialog->record = nullptr;
  if (result != 0 && !built && builtLength) outOfMemory();
  return result;
}

int core_sysCallback(wgt_Node*, view_Event* event) {
  if (!event || !core_record) return 0;
  const int code = event->code;
  auto* record = static_cast<core_EventRecord*>(event->message);
  // After the bridge's own out-of-memory report only the core's end still goes through, so that a
  // restart waiting for it can finish.
  if (gLatch && code != 10) {
    if (code >= 9) freeRecord(record);
    return 0;
  }
  if (code >= 1 && code <= 8) {
    inputEvent(event);
  } else if (code >= 9 && code <= 33) {
    taskEvent(code, record);
  }
  return 0;
}
