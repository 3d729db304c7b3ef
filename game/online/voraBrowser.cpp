// The online task: the visit's state machine, the browser's drawing shown as two grids of sprites,
// the pointer and the browser's status codes.
#include "game/online/voraBrowser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "browser/host/api/PspBrowser.h"
#include "game/comm/hobiBrowserKeyboard.h"
#include "game/field/qujPad.h"
#include "game/field/qujSave.h"
#include "game/field/qujScreenFx.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiChoiceWin.h"
#include "game/hobi/hobiDialog.h"
#include "game/online/voraDownload.h"
#include "game/online/voraNet.h"
#include "game/online/voraProc.h"
#include "game/state/voraNewGame.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoDialog.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoSystem.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "platform/PlatformDialog.h"
#include "platform/PlatformHttp.h"
#include "platform/PlatformLog.h"
#include "platform/PlatformWlan.h"

int32_t voraBrowserState = VORA_BROWSER_STATE_INIT;
voraBrowserInputRec voraBrowserInput{};
int32_t voraKeypadMode = 0;

namespace {

constexpr char kFrameTexture[] = "disc0:/PSP_GAME/USRDIR/data/browser/sample.gim";
constexpr char kPointerTexture[] = "disc0:/PSP_GAME/USRDIR/data/browser/cur.gim";
constexpr int32_t kTexSection = 6;
constexpr int32_t kColumns = 15, kRows = 9, kGridSlots = 256, kTile = 32;
constexpr float kPointerW = 12.0f, kPointerH = 24.0f, kPointerDepth = -121.0f, kTileDepth = 0.0f;
constexpr int32_t kBusyLimit = 1800;
constexpr uint32_t kHttpsOptions = 0x3d;
constexpr int32_t kSeDecide = 0, kSeCancel = 2;
constexpr int32_t kAnswerYes = 0;
constexpr char kCommError[] = "通信エラーが発生しました。";
constexpr char kQuitProgram[] = "disc0:/PSP_GAME/USRDIR/quj.psp.prx";
constexpr char kRoomArgument[] = "\0room\0";  // an empty first argument, then "room"; ends in two NULs

struct Task {
  voraBrowserTexts texts{};
  int32_t tex[2] = {-1, -1};
  uint16_t* pixels[2] = {nullptr, nullptr};
  int32_t grid[2][kGridSlots];
  int32_t shown = 0;
  int32_t pointerTex = -1;
  int32_t pointer = -1;
  int32_t busy = 0;
  uint32_t press = 0;  // a circle or cross press the page has not taken yet
  int32_t downloadSize = 0;
  int32_t downloadCounter = 0;  // frames without progress
  char mime[300] = {};
};
Task gTask;
int32_t gPointerX = 240, gPointerY = 136;  // kept over a re-entry of the task within one run

bool DialogClosed() { return hobiGetDialogStat() == 0; }
bool Pressed(uint32_t bit) { return (qujPadState.pressed[0] & bit) != 0; }
bool Held(uint32_t bit) { return (qujPadState.held[0] & bit) != 0; }

void Error(const char* text, int32_t state) {
  kmhobiOpenDialog1(text);
  voraBrowserState = state;
}

void ShowPointer(bool show) {
  if (gTask.pointer >= 0) Gxo2DSetSpriteDisp(gTask.pointer, show ? 1 : 0);
}

void ShowGrid(int32_t g, bool show) {
  for (int32_t r = 0; r < kRows; r++)
    for (int32_t c = 0; c < kColumns; c++) {
      const int32_t s = gTask.grid[g][r * 16 + c];
      if (s >= 0) Gxo2DSetSpriteDisp(s, show ? 1 : 0);
    }
}

void ShowTile0(int32_t g, bool show) {
  if (gTask.grid[g][0] >= 0) Gxo2DSetSpriteDisp(gTask.grid[g][0], show ? 1 : 0);
}

void BuildGrid(int32_t g) {
  for (int32_t& s : gTask.grid[g]) s = -1;
  const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f}, size[2] = {float(kTile), float(kTile)};
  for (int32_t r = 0; r < kRows; r++)
    for (int32_t c = 0; c < kColumns; c++) {
      const float pos[2] = {float(kTile * c), float(kTile * r)};
      const float uv[4] = {float(kTile * c), float(kTile * r), float(kTile * (c + 1)), float(kTile * (r + 1))};
      gTask.grid[g][r * 16 + c] = hobiNewSprite(pos, size, uv, white, gTask.tex[g], kTileDepth);
    }
  ShowGrid(g, g == gTask.shown);
}

// The browser's status word and current URL while the page is not loading.
void Open(const char* url) {
  if (pspBrowserSetState(PSPBROWSER_CMD_OPEN, const_cast<char*>(url)) != 0)
    GxoPrintf("[ ERROR  ] - pspBrowserSetState\n");
}

// The field's new text sent to the browser: the game's Shift-JIS text (the keyboard's or the keypad's)
// as the UTF-8 the browser keeps.
void SendFieldText(const char* sjis) {
  char utf8[3 * 513 + 1];
  const int n = pspBrowserSjisToUtf8(utf8, sjis, int(std::strlen(sjis)));
  utf8[n] = 0;
  pspBrowserSetState(PSPBROWSER_INPUT_REQUEST, utf8);
}

// The field keeps its own text: the answer carries none. The field's text is UTF-8 and the task's copy
// of it may be cut to its buffer, so it is never handed back.
void KeepFieldText() { pspBrowserSetState(PSPBROWSER_INPUT_REQUEST, nullptr); }

// Ends the editing of a field: the keypad window closed on a service page, the field keeping its text.
void EndEditing() {
  if (voraKeypadMode != 1) return;
  voraKeypadMode = 0;
  if (voraOnServicePage()) {
    hobiBrowserKeypadClose();
    KeepFieldText();
  }
}

// A field's text asked for: a number from the browser keypad on the service's pages, any text from the
// system keyboard elsewhere. The keyboard starts empty (the field's UTF-8 text is not the keyboard's
// Shift-JIS); an edited text replaces the field's, an unedited or cancelled keyboard leaves it.
void TextInput() {
  voraBrowserTexts& t = gTask.texts;
  if (voraKeypadMode == 0) {
    api_TextQuery q;
    q.buffer = t.field;
    q.size = sizeof t.field;
    pspBrowserGetState(PSPBROWSER_INPUT_REQUEST, &q);
    if (voraOnServicePage()) {
      hobiBrowserKeypadOpen(q.first, std::atoi(t.field), 320.0f, 80.0f);
    } else {
      GxoSetOskText("", "");
      GxoStartOsk(0, 0);
      qujDimScreen(1);
    }
    voraKeypadMode = 1;
    return;
  }
  if (voraOnServicePage()) {
    const int32_t result = hobiBrowserKeypadResult();
    if (result == HOBI_BROWSER_KEYPAD_ENTER) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%d", static_cast<int>(hobiBrowserKeypadValue()));
      SendFieldText(digits);
    } else if (result == HOBI_BROWSER_KEYPAD_CANCEL) {
      KeepFieldText();
    } else {
      return;
    }
    voraKeypadMode = 0;
    hobiBrowserKeypadClose();
    return;
  }
  if (GxoGetUtilType() != GXO_UTIL_NONE) return;
  qujDimScreen(0);
  if (GxoGetUtilStat() == GXO_UTIL_STAT_SUCCESS)
    SendFieldText(GxoGetOskText());
  else
    KeepFieldText();
  voraKeypadMode = 0;
}

void FlipBuffers() {
  const int32_t g = gTask.shown;
  ShowTile0(g, false);
  ShowGrid(g, true);
  pspBrowserSetState(PSPBROWSER_CMD_FRAME_BUFFER, gTask.pixels[g]);
  gTask.shown = 1 - g;
  pspBrowserSetState(PSPBROWSER_EXEC_UPDATE, nullptr);
  ShowTile0(gTask.shown, true);
  ShowGrid(gTask.shown, false);
}

void ReadError() {
  int code = 0;
  pspBrowserGetState(PSPBROWSER_READ_ERROR, &code);
  if (code >= PSPBROWSER_READ_ERROR_STATUS && code <= PSPBROWSER_READ_ERROR_STATUS_LAST) {
    char text[64];
    std::snprintf(text, sizeof text, "サーバー障害が発生しました(%d)", 400 + (code - PSPBROWSER_READ_ERROR_STATUS));
    Error(text, VORA_BROWSER_STATE_400_FAILED);
  } else if (code >= PSPBROWSER_READ_ERROR_CERT && code <= PSPBROWSER_READ_ERROR_CERT_LAST) {
    kmhobiOpenDialog2("セキュリティ証明書が一致しません。<n>接続しますか？");
    voraBrowserState = VORA_BROWSER_STATE_SSL_ERROR_WAIT;
  } else {
    Error(kCommError, VORA_BROWSER_STATE_ERROR_EXIT);
  }
}

void HandleStatus(int32_t status) {
  switch (status) {
    case PSPBROWSER_INPUT_REQUEST: TextInput(); break;
    case PSPBROWSER_ALERT: pspBrowserSetState(PSPBROWSER_ALERT, nullptr); break;
    case PSPBROWSER_CONFIRM: {
      int answer = 0;
      pspBrowserSetState(PSPBROWSER_CONFIRM, &answer);
      break;
    }
    case PSPBROWSER_PROMPT: {
      // A page's file control asks for a file name through the prompt; the game has no such dialog, so
      // the request is declined at once (the page would otherwise wait for an answer until the visit ends).
      api_PromptAnswer answer{nullptr, 1};
      pspBrowserSetState(PSPBROWSER_PROMPT, &answer);
      break;
    }
    case PSPBROWSER_PASSWORD: Error("BASIC認証には対応していません。", VORA_BROWSER_STATE_ERROR_EXIT); break;
    case PSPBROWSER_SSL_IN:
      kmhobiOpenDialog2("ＳＳＬ対応サイトに入りますか？");
      voraBrowserState = VORA_BROWSER_STATE_SSL_IN_WAIT;
      sceHttpsEnableOption(kHttpsOptions);
      break;
    case PSPBROWSER_SSL_OUT: {
      int answer = 0;
      pspBrowserSetState(PSPBROWSER_SSL_OUT, &answer);
      sceHttpsEnableOption(kHttpsOptions);
      break;
    }
    case PSPBROWSER_EXEC_UPDATE: FlipBuffers(); break;
    case PSPBROWSER_READ_ERROR: ReadError(); break;
    case PSPBROWSER_FATAL_ERROR:
      pspBrowserSetState(PSPBROWSER_FATAL_ERROR, nullptr);
      Error(kCommError, VORA_BROWSER_STATE_ERROR_EXIT);
      break;
    case PSPBROWSER_EXEC_DOWNLOAD: {
      api_TextQuery q;
      q.buffer = gTask.texts.current;
      q.size = sizeof gTask.texts.current;
      q.mimeBuffer = gTask.mime;
      q.mimeSize = sizeof gTask.mime;
      pspBrowserGetState(PSPBROWSER_EXEC_DOWNLOAD, &q);
      gTask.downloadSize = q.offeredSize;
      pspBrowserSetState(PSPBROWSER_EXEC_DOWNLOAD, nullptr);
      voraBrowserState = VORA_BROWSER_STATE_DOWNLOAD;
      gTask.downloadCounter = 0;
      break;
    }
    default: break;
  }
}

// The pointer moved by the stick and the d-pad held; on another site than the service an edge pushed
// past scrolls the page by the overshoot.
void MovePointer() {
  const uint32_t held = qujPadState.held[0];
  gPointerX += (qujPadStickX(held) - 128) / 32;
  gPointerY += (qujPadStickY(held) - 128) / 32;
  if (Held(QUJ_PAD_UP)) gPointerY -= 6;
  if (Held(QUJ_PAD_DOWN)) gPointerY += 6;
  if (Held(QUJ_PAD_LEFT)) gPointerX -= 6;
  if (Held(QUJ_PAD_RIGHT)) gPointerX += 6;
  if (voraOnServicePage()) {
    gPointerX = gPointerX < 0 ? 0 : gPointerX > 476 ? 476 : gPointerX;
    gPointerY = gPointerY < 0 ? 0 : gPointerY > 268 ? 268 : gPointerY;
    return;
  }
  auto scroll = [](int dx, int dy) {
    int view[4] = {0, 0, 0, 0};
    pspBrowserGetState(PSPBROWSER_QUERY_GEOMETRY, view);
    int xy[2] = {view[0] + dx, view[1] + dy};
    pspBrowserSetState(PSPBROWSER_CMD_SCROLL, xy);
  };
  if (gPointerX < 0) {
    scroll(gPointerX, 0);
    gPointerX = 0;
  }
  if (gPointerY < 0) {
    scroll(0, gPointerY);
    gPointerY = 0;
  }
  if (gPointerX > 479) {
    scroll(gPointerX - 479, 0);
    gPointerX = 479;
  }
  if (gPointerY > 271) {
    scroll(0, gPointerY - 271);
    gPointerY = 271;
  }
}

// A yes/no question of the states that wait for one: -1 while it is open, else the answer (0 yes).
int32_t Answer() { return DialogClosed() ? kmhobiGetDialog2Select() : -1; }

// A question asked; the waiting state comes next.
void Ask(const char* text, int32_t wait) {
  kmhobiOpenDialog2(text);
  voraBrowserState = wait;
}

// Once the question is answered, the state for yes or for no.
void OnAnswer(int32_t yes, int32_t no) {
  const int32_t a = Answer();
  if (a >= 0) voraBrowserState = a == kAnswerYes ? yes : no;
}

void Restart() {
  voraStopBrowser();
  voraTermNet();
  voraBrowserState = VORA_BROWSER_STATE_NETCONF_START;
}

void MenuFrame() {
  if (Pressed(QUJ_PAD_CIRCLE)) {
    const int32_t row = kmhobiGetBrowserMenuCursor();
    kmhobiCloseBrowserMenu();
    GxoPlaySE(kSeDecide);
    voraBrowserTexts& t = gTask.texts;
    switch (row) {
      case 0:
        Open(t.top);
        std::snprintf(t.open, sizeof t.open, "%s", t.top);
        std::snprintf(t.current, sizeof t.current, "%s", t.base);
        voraBrowserState = VORA_BROWSER_STATE_USERINFO;
        break;
      case 1:
        pspBrowserSetState(PSPBROWSER_CMD_RELOAD, nullptr);
        voraBrowserState = VORA_BROWSER_STATE_BROWSE;
        break;
      case 2: voraBrowserState = VORA_BROWSER_STATE_QUIT_ASK; break;
      default: voraBrowserState = VORA_BROWSER_STATE_BROWSE; break;
    }
  } else if (Pressed(QUJ_PAD_CROSS)) {
    kmhobiCloseBrowserMenu();
    GxoPlaySE(kSeCancel);
    voraBrowserState = VORA_BROWSER_STATE_BROWSE;
  }
}

// ---- The phases of a visit, each a frame of the states it owns.

// Loading the save and bringing the network up (states 0-11).
void StartFrame(int32_t s) {
  voraBrowserTexts& t = gTask.texts;
  switch (s) {
    case VORA_BROWSER_STATE_INIT: voraBrowserState = VORA_BROWSER_STATE_LOAD_START; break;
    case VORA_BROWSER_STATE_LOAD_START:
      qujLoadGame();
      voraBrowserState = VORA_BROWSER_STATE_LOAD_WAIT;
      break;
    case VORA_BROWSER_STATE_LOAD_WAIT:
      if (qujIsGameLoading()) break;
      if (qujSaveGetResult() == GXO_UTIL_STAT_SUCCESS) {
        std::snprintf(t.uid, sizeof t.uid, "%s", kmvoraGetUidString());
        voraBrowserState = VORA_BROWSER_STATE_NETCONF_START;
      } else {
        voraBrowserState = VORA_BROWSER_STATE_NOLOAD_ASK;
      }
      break;
    case VORA_BROWSER_STATE_NOLOAD_ASK:
      Ask("ロードを行わずに終了しても<n>よろしいですか？", VORA_BROWSER_STATE_NOLOAD_WAIT);
      break;
    case VORA_BROWSER_STATE_NOLOAD_WAIT: OnAnswer(VORA_BROWSER_STATE_EXIT, VORA_BROWSER_STATE_LOAD_START); break;
    case VORA_BROWSER_STATE_NETCONF_START:
      GxoStartNetconf(0, 0);
      qujDimScreen(1);
      voraBrowserState = VORA_BROWSER_STATE_NETCONF_WAIT;
      break;
    case VORA_BROWSER_STATE_NETCONF_WAIT:
      if (GxoGetUtilType() != GXO_UTIL_NONE) break;
      qujDimScreen(0);
      if (GxoGetUtilStat() == GXO_UTIL_STAT_SUCCESS) {
        if (initNet2() != 0) GxoPrintf("initNet2 failed\n");
        voraStartBrowser();
        voraNetSetApctlError(1);
        voraNetSetVisitCount(0);
        voraBrowserState = VORA_BROWSER_STATE_USERINFO;
      } else {
        voraBrowserState = VORA_BROWSER_STATE_SAVE_START;
      }
      break;
    default: break;
  }
}

// The error exits once their message is closed: the browser and the network torn down, or one page back
// after an HTTP error (states 13 and 14).
void ErrorFrame(int32_t s) {
  if (s == VORA_BROWSER_STATE_ERROR_EXIT) EndEditing();
  if (!DialogClosed()) return;
  if (s == VORA_BROWSER_STATE_ERROR_EXIT) {
    Restart();
    return;
  }
  pspBrowserSetState(PSPBROWSER_CMD_BACK, nullptr);
  voraBrowserState = VORA_BROWSER_STATE_BROWSE;
}

// The user information, the mail exchange and the page they end on (states 20-99).
void ExchangeFrame(int32_t s) {
  switch (s) {
    case VORA_BROWSER_STATE_USERINFO: voraNetSendUserInfo(); break;
    case VORA_BROWSER_STATE_BOTTLEMAIL_START:
    case VORA_BROWSER_STATE_MAIL_RECV:
    case VORA_BROWSER_STATE_BOTTLEMAIL_RECV:
    case VORA_BROWSER_STATE_MAIL_SEND: voraNetMailExchange(); break;
    case VORA_BROWSER_STATE_OPEN_PAGE:
      if (!voraNetSaveAfterExchange()) break;
      voraNetSetApctlError(0);
      Open(gTask.texts.open);
      ShowPointer(true);
      voraKeypadMode = 0;
      voraBrowserState = VORA_BROWSER_STATE_BROWSE;
      break;
    default: break;
  }
}

void BrowseFrame(int32_t) { voraBrowseFrame(); }
void DownloadFrame(int32_t) { voraDownloadFrame(); }
void SaveAfterProcFrame(int32_t) { voraSaveAfterProcFrame(); }

// The browser menu (states 200 and 201).
void MenuPhase(int32_t s) {
  if (s == VORA_BROWSER_STATE_MENU) {
    MenuFrame();
    return;
  }
  kmhobiOpenBrowserMenu();
  GxoPlaySE(kSeDecide);
  voraBrowserState = VORA_BROWSER_STATE_MENU;
}

// Leaving: the questions, the save and the start of quj in the room (states 700-1000).
void QuitFrame(int32_t s) {
  switch (s) {
    case VORA_BROWSER_STATE_QUIT_ASK: Ask("ブラウザを終了しますか？", VORA_BROWSER_STATE_QUIT_WAIT); break;
    case VORA_BROWSER_STATE_QUIT_WAIT: OnAnswer(VORA_BROWSER_STATE_SAVE_START, VORA_BROWSER_STATE_BROWSE); break;
    case VORA_BROWSER_STATE_QUIT_NOSAVE_ASK:
      Ask("セーブを行わずに終了しても<n>よろしいですか？", VORA_BROWSER_STATE_QUIT_NOSAVE_WAIT);
      break;
    case VORA_BROWSER_STATE_QUIT_NOSAVE_WAIT: OnAnswer(VORA_BROWSER_STATE_EXIT, VORA_BROWSER_STATE_SAVE_START); break;
    case VORA_BROWSER_STATE_SAVE_START:
      qujSaveGame();
      voraBrowserState = VORA_BROWSER_STATE_SAVE_WAIT;
      break;
    case VORA_BROWSER_STATE_SAVE_WAIT:
      if (qujSaveIsBusy()) break;
      voraBrowserState =
          qujSaveGetResult() == GXO_UTIL_STAT_SUCCESS ? VORA_BROWSER_STATE_EXIT : VORA_BROWSER_STATE_QUIT_NOSAVE_ASK;
      break;
    case VORA_BROWSER_STATE_EXIT: GxoLoadExec(kQuitProgram, kRoomArgument); break;
    default: break;
  }
}

// The answers to the SSL question and the certificate question (states 1100 and 1101): yes goes on
// with the page, no tears the browser and the network down.
void SslAnswerFrame(int32_t s) {
  ShowPointer(false);
  const int32_t a = Answer();
  if (a < 0) return;
  if (a != kAnswerYes) {
    Restart();
    return;
  }
  if (s == VORA_BROWSER_STATE_SSL_IN_WAIT)
    pspBrowserSetState(PSPBROWSER_SSL_IN, nullptr);
  else
    sceHttpsDisableOption(kHttpsOptions);
  voraBrowserTexts& t = gTask.texts;
  std::snprintf(t.open, sizeof t.open, "%s", t.current);
  ShowPointer(true);
  voraBrowserState = VORA_BROWSER_STATE_USERINFO;
}

// The phases by their first and last states.
constexpr struct Phase {
  int32_t first, last;
  void (*frame)(int32_t state);
} kPhases[] = {
    {VORA_BROWSER_STATE_INIT, VORA_BROWSER_STATE_NETCONF_WAIT, StartFrame},
    {VORA_BROWSER_STATE_ERROR_EXIT, VORA_BROWSER_STATE_400_FAILED, ErrorFrame},
    {VORA_BROWSER_STATE_USERINFO, VORA_BROWSER_STATE_OPEN_PAGE, ExchangeFrame},
    {VORA_BROWSER_STATE_BROWSE, VORA_BROWSER_STATE_BROWSE, BrowseFrame},
    {VORA_BROWSER_STATE_DOWNLOAD, VORA_BROWSER_STATE_DOWNLOAD_LAST, DownloadFrame},
    {VORA_BROWSER_STATE_MENU_OPEN, VORA_BROWSER_STATE_MENU, MenuPhase},
    {VORA_BROWSER_STATE_BET_SAVE, VORA_BROWSER_STATE_BET_SAVE_LAST, SaveAfterProcFrame},
    {VORA_BROWSER_STATE_PRIZE_SAVE, VORA_BROWSER_STATE_PRIZE_SAVE_LAST, SaveAfterProcFrame},
    {VORA_BROWSER_STATE_QUIT_ASK, VORA_BROWSER_STATE_EXIT, QuitFrame},
    {VORA_BROWSER_STATE_SSL_IN_WAIT, VORA_BROWSER_STATE_SSL_ERROR_WAIT, SslAnswerFrame},
};

}  // namespace

voraBrowserTexts* voraGetBrowserTexts() { return &gTask.texts; }
uint16_t* voraGetFrameBuffer(int32_t which) { return which == 0 || which == 1 ? gTask.pixels[which] : nullptr; }
int32_t voraGetShownGrid() { return gTask.shown; }
int32_t voraOnServicePage() { return voraIsServiceUrl(gTask.texts.current); }
void voraClearBusyCounter() { gTask.busy = 0; }
int32_t voraGetDownloadSize() { return gTask.downloadSize; }

void voraError(const char* text, int32_t state) { Error(text, state); }
void voraAsk(const char* text, int32_t wait) { Ask(text, wait); }
void voraOnAnswer(int32_t yes, int32_t no) { OnAnswer(yes, no); }
int32_t voraApConnected() {
  int apState = 0;
  if (sceNetApctlGetState(&apState) != 0) return -1;
  return apState == 0 ? 0 : 1;
}

void voraInitBrowser() {
  voraNetClearUserInfoSent();
  voraBrowserTexts& t = gTask.texts;
  t = voraBrowserTexts{};
  std::snprintf(t.uid, sizeof t.uid, "%s", kmvoraGetUidString());
  std::snprintf(t.httpAgent, sizeof t.httpAgent, "%s", kVoraUserAgent);
  std::snprintf(t.agentSuffix, sizeof t.agentSuffix, "%s", kVoraAgentSuffix);
  const char* names[2] = {"tex0", "tex1"};
  for (int32_t g = 0; g < 2; g++) {
    gTask.tex[g] = GxoEntry2DTexture(names[g], kFrameTexture, GXO_MEM_SECTION, kTexSection);
    gTask.pixels[g] = gTask.tex[g] >= 0 ? static_cast<uint16_t*>(Gxo3DGetTextureImage(gTask.tex[g], 0)) : nullptr;
  }
  gTask.shown = 0;
  BuildGrid(0);
  BuildGrid(1);
  gTask.pointerTex = GxoEntry2DTexture("curtex", kPointerTexture, GXO_MEM_SECTION, kTexSection);
  const float pos[2] = {float(gPointerX), float(gPointerY)}, size[2] = {kPointerW, kPointerH};
  const float uv[4] = {0.0f, 0.0f, kPointerW, kPointerH}, white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  gTask.pointer = hobiNewSprite(pos, size, uv, white, gTask.pointerTex, kPointerDepth);
  ShowPointer(false);
  voraKeypadMode = 0;
  gTask.busy = 0;
  gTask.press = 0;
  voraBrowserState = VORA_BROWSER_STATE_INIT;
}

void voraTermBrowser() {
  pspBrowserExit();
  GxoResetMemSection(GXO_MEM_SECTION, kTexSection);
}

int32_t voraCheckWlanSwitch() {
  if (sceWlanGetSwitchState() != 0) return 1;
  kmhobiOpenDialog1("通信エラーが発生しました。ワイヤレス<n>ＬＡＮスイッチがオフになっています。");
  voraBrowserState = VORA_BROWSER_STATE_ERROR_EXIT;
  pspBrowserSetState(PSPBROWSER_CMD_STOP_LOADING, nullptr);
  return 0;
}

void voraBrowseFrame() {
  voraBrowserTexts& t = gTask.texts;
  int apState = -1;
  if (sceNetApctlGetState(&apState) == 0 && apState == 0) {
    Error(kCommError, VORA_BROWSER_STATE_ERROR_EXIT);
    return;
  }
  const bool editing = voraKeypadMode != 0;
  if (!editing) {
    if (Pressed(QUJ_PAD_TRIANGLE)) {
      voraBrowserState = VORA_BROWSER_STATE_MENU_OPEN;
      return;
    }
    MovePointer();
    voraBrowserInput.x = gPointerX;
    voraBrowserInput.y = gPointerY;
    uint32_t buttons = 0;
    if (Pressed(QUJ_PAD_UP)) buttons |= VORA_BUTTON_UP;
    if (Pressed(QUJ_PAD_DOWN)) buttons |= VORA_BUTTON_DOWN;
    if (Pressed(QUJ_PAD_LEFT)) buttons |= VORA_BUTTON_LEFT;
    if (Pressed(QUJ_PAD_RIGHT)) buttons |= VORA_BUTTON_RIGHT;
    uint32_t status = 0;
    pspBrowserGetState(PSPBROWSER_QUERY_STATUS, &status);
    const bool loading = (status & PSPBROWSER_STATUS_BUSY) != 0;
    if (!loading) {
      api_TextQuery q;
      q.buffer = t.current;
      q.size = sizeof t.current;
      pspBrowserGetState(PSPBROWSER_QUERY_URL, &q);
    }
    if (voraOnServicePage() && !voraNetUserInfoSent()) {
      std::snprintf(t.open, sizeof t.open, "%s", t.top);
      std::snprintf(t.current, sizeof t.current, "%s", t.base);
      voraBrowserState = VORA_BROWSER_STATE_USERINFO;
      return;
    }
    if (loading) {
      if (++gTask.busy > kBusyLimit) Error(kCommError, VORA_BROWSER_STATE_ERROR_EXIT);
      gTask.press = 0;
    } else {
      gTask.busy = 0;
      // A press is handed over on the frames up to the first one on which the page takes input (none
      // while it is being laid out or the browser still reports something to the task), so a tap on a
      // busy frame is not lost; its release follows on the next frame that takes input.
      if (Pressed(QUJ_PAD_CROSS))
        gTask.press = VORA_BUTTON_CROSS;
      else if (Pressed(QUJ_PAD_CIRCLE))
        gTask.press = VORA_BUTTON_CIRCLE;
      buttons |= gTask.press;
    }
    voraBrowserInput.buttons = buttons;
  } else {
    gTask.press = 0;
  }
  view_Input input{voraBrowserInput.x, voraBrowserInput.y, voraBrowserInput.buttons};
  const int inputFrames = view_inputFrames();
  const int32_t status = int32_t(pspBrowserUpdate(editing ? nullptr : &input) & PSPBROWSER_STATUS_CODE);
  if (view_inputFrames() != inputFrames) gTask.press = 0;
  if (status != PSPBROWSER_EXEC_DOWNLOAD && !voraCheckWlanSwitch()) return;
  HandleStatus(status);
  if (gTask.pointer >= 0) Gxo2DSetSpritePos(gTask.pointer, float(gPointerX), float(gPointerY));
}

void voraUpdateBrowser() {
  static int32_t traced = -1;
  if (voraBrowserState != traced) {
    traced = voraBrowserState;
    PlatformTrace("online state %d\n", static_cast<int>(traced));
  }
  const int32_t s = voraBrowserState;
  if (s != VORA_BROWSER_STATE_BROWSE) gTask.press = 0;  // a press left from browsing goes nowhere later
  for (const Phase& p : kPhases) {
    if (s >= p.first && s <= p.last) {
      p.frame(s);
      return;
    }
  }
}
