// The online task's side of the network: the libraries started after the connection dialog and
// stopped after a visit, the browser started with its configuration, the two request functions that
// talk to the island's service outside the browser, the service's endpoints, and the mail exchange
// run once per visit between the first service page and the top page.
//
// The service is one HTTP host whose name is a setting (QUJ_ONLINE_HOST, default
// "qdnv-island.example"); its endpoints are scripts in the host's root folder. Bodies are form texts
// sent as they are (Shift-JIS, no URL encoding), always 1500 bytes long; replies are plain texts of
// less than 1500 bytes.
#pragma once

#include <cstdint>

#include "game/state/hobiBottleMail.h"

enum : int32_t {
  VORA_NET_BODY_SIZE = 1500,   // every POST sends this many bytes of the body buffer
  VORA_NET_REPLY_SIZE = 1500,  // the reply buffer
  VORA_NET_URL_SIZE = 512,
  VORA_NET_VISIT_LIMIT = 20,  // user-information tries and receive requests of a visit
  VORA_NET_SEND_LIMIT = 31,   // the send loop ends when its counter reaches this (30 sends)
};

// The user agent of the request functions; the browser's own name is followed by the suffix.
inline constexpr char kVoraUserAgent[] = "QDNV PSP BROWSER 0209 ZQPV48213";
inline constexpr char kVoraAgentSuffix[] = " ZQPV48213";

// The service's host name (the setting, read once).
const char* voraServiceHost();
// The host name this build was made with: the service's host when QUJ_ONLINE_HOST is not set.
const char* voraDefaultServiceHost();

// A mail as the service's reply gives it. A key missing from a reply keeps the previous value; only
// the system-mail flag starts at 0 for every parse.
struct voraNetMail {
  char delId[256];
  uint8_t sender[HOBI_UID_SIZE + 1];
  uint8_t systemMail;
  int32_t year, month, day;
  char handle[32];
  char message[256];
  int32_t item;
};
const voraNetMail* voraNetGetMail();
void netParseMailReply(const char* reply);

// The network after the connection dialog: 0 ready, -1 at the first failing step (logged).
int32_t initNet2();
// Ends the libraries, disconnects and waits until the access point reports state 0.
void voraTermNet();
// The access point's handler: a change from state 4 to 0 with event 6 while the task allows it ends
// the visit with the communication-error dialog.
void voraApctlHandler(int oldState, int newState, int event, int error, void* arg);
// The embedded browser started with the task's configuration and frame buffer / stopped (its heap and
// work blocks given back; the frame buffers stay the task's until its exit).
void voraStartBrowser();
void voraStopBrowser();

// The request functions: 1 when the service answered 200 and the whole reply was read into `reply`
// (VORA_NET_REPLY_SIZE bytes, cleared first, always terminated), else 0; a reply of
// VORA_NET_REPLY_SIZE bytes or more fails with an empty buffer.
int32_t getHTTPRequest(const char* url, char* reply);
int32_t postHTTPRequest(const char* url, int32_t length, const char* body, char* reply);

// The steps of the online task's states 20 (user information) and 30-33 (mail exchange): each sets
// the task's next state.
void voraNetSendUserInfo();
void voraNetMailExchange();

// The game saved after a mail exchange that kept, sent or removed mail (the service has already
// deleted what it handed over): the first call starts the save, later calls wait; 1 once it is done or
// when there was nothing to save. A failed save is only logged (leaving asks again).
int32_t voraNetSaveAfterExchange();

// The visit counter and the user-information-sent flag (tests).
int32_t voraNetVisitCount();
void voraNetSetVisitCount(int32_t n);
int32_t voraNetUserInfoSent();
void voraNetClearUserInfoSent();
// 1 while the access point's handler may end the visit (from the connection dialog's end until the
// first page is opened).
void voraNetSetApctlError(int32_t on);
