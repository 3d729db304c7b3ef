// The host event bridge: the one callback the core registers with the view on the root widget. In the
// host thread it turns the user input the view does not consume (pointer, keys, resize) into input
// requests for the page-loading task; in the message thread it unpacks every task message the message
// task posts as a view event into the argument the host interface expects, calls the host interface's
// handler, sends the answers and forwarded requests that some events need, and frees the message.
#pragma once

#include <cstdint>

#include "browser/host/api/Core.h"

struct view_Event;
struct wgt_Node;

// Host events (the handler's type).
enum api_CoreEvent : int {
  API_EV_RUNNING = 1,
  API_EV_ENDED = 2,
  API_EV_OPENING = 3,
  API_EV_PROGRESS = 4,
  API_EV_DONE = 5,
  API_EV_NAVIGATION = 6,
  API_EV_SUBMISSION = 7,
  API_EV_PROC = 9,
  API_EV_DOWNLOAD = 10,
  API_EV_NOTICE_11 = 11,
  API_EV_FIND_RESULT = 12,
  API_EV_DIALOG = 13,
  API_EV_REDIRECT = 14,
  API_EV_DOWNLOAD_DECISION = 17,
  API_EV_OUT_OF_MEMORY = 18,
  API_EV_GEOMETRY = 20,
  API_EV_INPUT_REQUEST = 21,
  API_EV_PROC_LIST = 22,
  API_EV_TEXT_PAIR = 23,
  API_EV_NOTIFY = 24,
  API_EV_COMPLETE = 25,
  API_EV_FRAMESET = 26,
};

// The kinds of dialog a task asks for; the host answers alerts, confirms, prompts, passwords and the
// two SSL notices, the others are declined at once.
enum api_DialogKind : uint16_t {
  API_DIALOG_ALERT = 0,
  API_DIALOG_CONFIRM = 1,
  API_DIALOG_TWO_TEXTS = 2,
  API_DIALOG_PASSWORD = 3,
  API_DIALOG_PROMPT = 4,
  API_DIALOG_FIND = 5,  // answered with a find-text request
  API_DIALOG_SSL_IN = 6,
  API_DIALOG_SSL_OUT = 7,
};

// A dialog the host is asked for (host event 13), built from the requesting task's payload; the texts
// point into that payload, which stays with the record.
struct api_Dialog {
  uint16_t kind;  // api_DialogKind
  int textLength[4];
  const char* text[4];
  core_EventRecord* record;  // the message task's record of the request
};

// The host's answer; texts are copies in the default pool, freed by core_sendDialogAnswer.
enum api_AnswerState : int {
  API_ANSWER_LATER = -1,
  API_ANSWER_DECLINED = 0,
  API_ANSWER_ACCEPTED = 1,
};
struct api_DialogAnswer {
  int state;  // api_AnswerState
  char* first;
  char* second;
  uint32_t options;
};

// The arguments of the events whose payload the bridge unpacks.
struct api_Progress {
  int percent, received, expected;
};
struct api_DownloadOffer {
  const char* url;
  const char* mimeType;
  int size;
};
struct api_AllocReport {
  int code;
  const char* text;
};

// The view's callback (given to wgt_systemInit).
int core_sysCallback(wgt_Node* widget, view_Event* event);
int core_sendDialogAnswer(api_Dialog* dialog, api_DialogAnswer* answer);
int core_buildPointerInput(OS_mq_msg* msg, int kind, int x, int y, int buttons, wgt_Node* widget);
int core_buildKeyInput(OS_mq_msg* msg, int keyKind, int keyCode, int second, wgt_Node* widget);
// Clears the out-of-memory latch and the last pointer kind (the core's set-up).
void core_resetBridge();
// The storage folder lookup of the I/O manager: no variable is set, so NULL for every name.
const char* core_getEnv(const char* name);
