// The online task (KM_TASK_ONLINE) of netquj: the whole visit to the island's online service. It
// loads the player's save, brings the network up through the connection dialog, starts the embedded
// browser on the service's home page, sends the player's data and exchanges mail (voraNet.h), lets
// the player browse with an on-screen pointer while it shows the browser's drawing as sprites and
// answers the browser's status codes, and finally saves and starts quj again in the player's room.
// Every network failure ends in a message dialog, after which the browser and the network are torn
// down and the connection dialog is offered again.
#pragma once

#include <cstdint>

enum VoraBrowserState : int32_t {
  VORA_BROWSER_STATE_INIT = 0,
  VORA_BROWSER_STATE_LOAD_START = 1,
  VORA_BROWSER_STATE_LOAD_WAIT = 2,
  VORA_BROWSER_STATE_NOLOAD_ASK = 4,
  VORA_BROWSER_STATE_NOLOAD_WAIT = 5,
  VORA_BROWSER_STATE_NETCONF_START = 10,
  VORA_BROWSER_STATE_NETCONF_WAIT = 11,
  VORA_BROWSER_STATE_ERROR_EXIT = 13,
  VORA_BROWSER_STATE_400_FAILED = 14,
  VORA_BROWSER_STATE_USERINFO = 20,
  VORA_BROWSER_STATE_BOTTLEMAIL_START = 30,
  VORA_BROWSER_STATE_MAIL_SEND = 31,
  VORA_BROWSER_STATE_MAIL_RECV = 32,
  VORA_BROWSER_STATE_BOTTLEMAIL_RECV = 33,
  VORA_BROWSER_STATE_OPEN_PAGE = 99,
  VORA_BROWSER_STATE_BROWSE = 100,
  VORA_BROWSER_STATE_DOWNLOAD = 101,  // the download states run from here to 113
  VORA_BROWSER_STATE_DOWNLOAD_EXEC = 102,
  VORA_BROWSER_STATE_DOWNLOAD_END = 103,
  VORA_BROWSER_STATE_DOWNLOAD_FAILED = 104,
  VORA_BROWSER_STATE_DOWNLOAD_SAVE_START = 106,
  VORA_BROWSER_STATE_DOWNLOAD_SAVE_WAIT = 107,
  VORA_BROWSER_STATE_DOWNLOAD_NOSAVE_ASK = 108,
  VORA_BROWSER_STATE_DOWNLOAD_NOSAVE_WAIT = 109,
  VORA_BROWSER_STATE_DOWNLOAD_DELETE_ASK = 110,
  VORA_BROWSER_STATE_DOWNLOAD_DELETE_WAIT = 111,
  VORA_BROWSER_STATE_DOWNLOAD_DELETE_START = 112,
  VORA_BROWSER_STATE_DOWNLOAD_DELETE_BUSY = 113,
  VORA_BROWSER_STATE_DOWNLOAD_LAST = 113,
  VORA_BROWSER_STATE_MENU_OPEN = 200,
  VORA_BROWSER_STATE_MENU = 201,
  VORA_BROWSER_STATE_BET_SAVE = 300,  // the bet's saving states run to 303
  VORA_BROWSER_STATE_BET_SAVE_WAIT = 301,
  VORA_BROWSER_STATE_BET_NOSAVE_ASK = 302,
  VORA_BROWSER_STATE_BET_NOSAVE_WAIT = 303,
  VORA_BROWSER_STATE_BET_SAVE_LAST = 303,
  VORA_BROWSER_STATE_PRIZE_SAVE = 400,  // the prize's to 401
  VORA_BROWSER_STATE_PRIZE_SAVE_WAIT = 401,
  VORA_BROWSER_STATE_PRIZE_SAVE_LAST = 401,
  VORA_BROWSER_STATE_QUIT_ASK = 700,
  VORA_BROWSER_STATE_QUIT_WAIT = 701,
  VORA_BROWSER_STATE_QUIT_NOSAVE_ASK = 800,
  VORA_BROWSER_STATE_QUIT_NOSAVE_WAIT = 801,
  VORA_BROWSER_STATE_SAVE_START = 997,
  VORA_BROWSER_STATE_SAVE_WAIT = 998,
  VORA_BROWSER_STATE_EXIT = 1000,
  VORA_BROWSER_STATE_SSL_IN_WAIT = 1100,
  VORA_BROWSER_STATE_SSL_ERROR_WAIT = 1101,
};

extern int32_t voraBrowserState;

// The input handed to the browser every browsing frame: the pointer and the buttons pressed.
enum : uint32_t {
  VORA_BUTTON_UP = 0x01,
  VORA_BUTTON_DOWN = 0x02,
  VORA_BUTTON_LEFT = 0x04,
  VORA_BUTTON_RIGHT = 0x08,
  VORA_BUTTON_CIRCLE = 0x10,
  VORA_BUTTON_CROSS = 0x20,
};
struct voraBrowserInputRec {
  int32_t x, y;
  uint32_t buttons;
};
extern voraBrowserInputRec voraBrowserInput;

// 1 while an input field is being edited (with the keypad window or the on-screen keyboard).
extern int32_t voraKeypadMode;

// The task's texts: the user id, the two user agents and the URLs (512 bytes each).
struct voraBrowserTexts {
  char uid[64];
  char httpAgent[64];    // of the request functions
  char agentSuffix[32];  // handed to the browser behind its own name
  char home[512];
  char top[512];
  char base[512];
  char open[512];     // the page state 99 opens
  char current[512];  // the URL the browser last reported
  char field[513];    // the text of the input field being edited
};
voraBrowserTexts* voraGetBrowserTexts();
// The two frame buffers' pixels (16-bit, lines of 512) and the shown grid (0 or 1).
uint16_t* voraGetFrameBuffer(int32_t which);
int32_t voraGetShownGrid();
// 1 when the current URL is a page of the service (voraIsServiceUrl).
int32_t voraOnServicePage();
// The busy counter cleared (a browser start); the size the browser offered for the last download.
void voraClearBusyCounter();
int32_t voraGetDownloadSize();

// The task's hooks.
void voraInitBrowser();
void voraUpdateBrowser();
void voraTermBrowser();
// 1 when the wireless LAN switch is on; otherwise the error dialog, state 13 and the page stopped.
int32_t voraCheckWlanSwitch();
// The task's dialogs: a message then state `state`; a yes/no question then state `wait`, in which
// voraOnAnswer moves on to `yes` or `no` once it is answered.
void voraError(const char* text, int32_t state);
void voraAsk(const char* text, int32_t wait);
void voraOnAnswer(int32_t yes, int32_t no);
// 1 when the access point reports a connection, 0 when it reports none, -1 when it cannot be asked.
int32_t voraApConnected();
// One browsing frame (state 100).
void voraBrowseFrame();
