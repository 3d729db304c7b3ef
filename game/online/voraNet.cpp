// The online task's network: libraries, the browser's start and stop, the service's requests and the
// mail exchange.
#include "game/online/voraNet.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "browser/host/api/PspBrowser.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/net/IoManager.h"
#include "browser/loader/page/PsTask.h"
#include "browser/script/jsTask.h"
#include "game/field/qujSave.h"
#include "game/hobi/hobiDialog.h"
#include "game/online/voraBrowser.h"
#include "game/online/voraDownload.h"
#include "game/online/voraFont.h"
#include "game/online/voraProc.h"
#include "game/state/hobiBottleMail.h"
#include "game/state/voraBrowserData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraNewGame.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoSystem.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformDialog.h"
#include "platform/PlatformHttp.h"
#include "platform/PlatformKernel.h"

#ifndef QUJ_ONLINE_HOST
// Used when the build names no host; the environment variable of the same name still takes
// precedence in voraServiceHost.
#define QUJ_ONLINE_HOST "qdnv-island.example"
#endif

namespace {

constexpr int kHeapSize = 0x400000;
constexpr int kWorkSize = 0x10000;
constexpr int kProcBufferSize = 1024;
constexpr int kApctlIpObtained = 4;
constexpr int kApctlDisconnected = 0;
constexpr int kApctlEventDisconnect = 6;
constexpr unsigned kHttpsOptions = 0x3d;
constexpr unsigned kConnectTimeOut = 60000000, kSendTimeOut = 60000000, kRecvTimeOut = 120000000;
constexpr int kErrorNetwork = static_cast<int>(0x80431063), kErrorSsl = static_cast<int>(0x80431075);
constexpr char kCommError[] = "通信エラーが発生しました。";
constexpr char kServerError[] = "サーバー障害が発生しました。";
constexpr char kIslander[] = "吉吉島の住人";

// The state shared by the requests, the browser's start and stop and the mail exchange. There is
// one body and one reply buffer, so a reply must be used before the next request.
struct NetState {
  int apctlHandler = -1;
  // Set once the service has accepted the player's data; until it is cleared, voraNetSendUserInfo
  // goes straight on to opening the page.
  uint8_t userInfoSent = 0;
  // Arms voraApctlHandler for one lost connection; the handler clears it after opening the dialog.
  uint8_t bApctl_error = 0;
  // Counts the calls of voraNetSendUserInfo and then the receive and send steps of the mail
  // exchange against their limits, so it goes back to zero when the exchange starts and again
  // before sending.
  int32_t visits = 0;
  int32_t exchangeSave = 0;  // ExchangeSave
  void* heap = nullptr;
  void* work = nullptr;
  char procBuffer[kProcBufferSize] = {};
  pspBrowserInitData init{};
  voraNetMail mail{};
  char body[VORA_NET_BODY_SIZE + 4] = {};
  char reply[VORA_NET_REPLY_SIZE] = {};
};
NetState gNet;

// The save after a mail exchange that changed the mail stocks.
enum ExchangeSave : int32_t { EXCHANGE_SAVE_NONE, EXCHANGE_SAVE_PENDING, EXCHANGE_SAVE_BUSY };

// Joins texts into a field, cut to its size (always terminated).
void CopyText(char* out, size_t size, std::initializer_list<const char*> parts) {
  size_t n = 0;
  for (const char* part : parts) {
    // One byte is kept for the terminator; once the field is full, k is 0 and the remaining parts
    // are dropped. The size must be at least 1, or the subtraction would wrap around.
    const size_t k = std::min(std::strlen(part), size - 1 - n);
    std::memcpy(out + n, part, k);
    n += k;
  }
  out[n] = 0;
}

void OpenError(const char* text, int32_t state) {
  kmhobiOpenDialog1(text);
  voraBrowserState = state;
}

bool Disconnected() {
  int state = -1;
  return sceNetApctlGetState(&state) == 0 && state == kApctlDisconnected;
}

// The request URL: the base URL and the endpoint.
const char* Endpoint(const char* name) {
  static char url[VORA_NET_URL_SIZE];
  CopyText(url, sizeof url, {voraGetBrowserTexts()->base, name});
  return url;
}

// The body's form text; the bytes behind its terminator are zeros.
void Body(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Body(const char* format, ...) {
  // Post sends the full buffer size whatever the text's length, so without this the end of an
  // earlier, longer form would go out behind a shorter one.
  std::memset(gNet.body, 0, sizeof gNet.body);
  va_list args;
  va_start(args, format);
  std::vsnprintf(gNet.body, VORA_NET_BODY_SIZE, format, args);
  va_end(args);
}

// Sends what the last call of Body wrote. Nonzero means status 200 and a reply read to its end
// into gNet.reply.
int32_t Post(const char* endpoint) {
  return postHTTPRequest(Endpoint(endpoint), VORA_NET_BODY_SIZE, gNet.body, gNet.reply);
}

// A player's text as a form value: the bytes that would end or split a field ('&', '=', '%', '+')
// are escaped, so that a nickname or a letter can never add fields of its own; the others go as they
// are (Shift-JIS).
const char* FormValue(const char* text, char* out, size_t size) {
  size_t n = 0;
  // Room for a three-character escape and the terminator is required before each byte, so a long
  // value is not cut inside an escape: "a&b" becomes "a%26b".
  for (const char* p = text; *p && n + 4 <= size; p++) {
    const char c = *p;
    if (c == '&' || c == '=' || c == '%' || c == '+') {
      std::snprintf(out + n, 4, "%%%02X", static_cast<unsigned>(static_cast<uint8_t>(c)));
      n += 3;
    } else {
      out[n++] = c;
    }
  }
  out[n] = 0;
  return out;
}

// The service's answer for nothing to deliver: an empty reply or one starting with "OK".
// voraNetSendUserInfo takes the same answer as acceptance.
bool NoneWaiting(const char* reply) { return reply[0] == 0 || std::strncmp(reply, "OK", 2) == 0; }

// The text behind a key up to the next line feed, cut to the field.
bool Value(const char* reply, const char* key, char* out, size_t size) {
  const char* at = std::strstr(reply, key);
  if (!at) return false;
  at += std::strlen(key);
  size_t n = 0;
  while (at[n] && at[n] != '\n') n++;
  if (n >= size) n = size - 1;
  std::memcpy(out, at, n);
  out[n] = 0;
  return true;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A parsed mail into the receive stock: addressed mail keeps its sender's handle, bottle mail is
// signed by the islanders. A mail whose item is not one of the game's or whose date is no date is not
// kept (the mail reader could not show it).
void StoreMail(bool addressed) {
  const voraNetMail& m = gNet.mail;
  bmdata probe{};
  probe.year = m.year;
  probe.month = m.month;
  probe.date = m.day;
  probe.item_id = m.item;
  // Checked on a scratch record, so that a rejected mail leaves the receive stock untouched.
  if (!hobiCheckBMData(&probe)) {
    GxoPrintf("received mail not kept (item %d, date %d.%d.%d)\n", int(m.item), int(m.year), int(m.month), int(m.day));
    return;
  }
  bmdata* slot = kmvoraGetRecvStockTop();
  if (!slot) return;
  slot->bm_type = addressed ? 0 : 1;
  slot->year = m.year;
  slot->month = m.month;
  slot->date = m.day;
  CopyText(slot->handlename, sizeof slot->handlename, {addressed ? m.handle : kIslander});
  std::memcpy(slot->uid, m.sender, HOBI_UID_SIZE);
  slot->zero = 0;
  CopyText(slot->text, sizeof slot->text, {m.message});
  slot->item_id = m.item;
  kmvoraAddRecvStock();
  // This marks the save as due; voraNetSaveAfterExchange starts it.
  gNet.exchangeSave = EXCHANGE_SAVE_PENDING;
}

// One receive request of state 32 (addressed) or 33 (bottle mail): true when the exchange goes on in
// the same state.
bool ReceiveOne(bool addressed, int32_t next) {
  const char* endpoint = addressed ? "receivemail.php" : "receivebottlemail.php";
  const char* uid = voraGetBrowserTexts()->uid;
  // The uid alone asks for the next mail; the same endpoint called with a del_id as well removes
  // it.
  Body("uid=%s", uid);
  // A failed fetch ends the whole exchange, while an empty one goes on to the next state.
  if (!Post(endpoint)) {
    voraBrowserState = VORA_BROWSER_STATE_OPEN_PAGE;
    return false;
  }
  if (NoneWaiting(gNet.reply)) {
    // Bottle mail is the last receive state, so the send state starts counting at zero; after
    // addressed mail the count runs on.
    if (!addressed) gNet.visits = 0;
    voraBrowserState = next;
    return false;
  }
  // Must come before the second request, which overwrites gNet.reply.
  netParseMailReply(gNet.reply);
  // Addressed mail is kept if kmhobiIsNCBUid accepts its sender or it is a system mail. The delete
  // request below goes out for a mail that is not kept as well, or it could be fetched again.
  if (!addressed || kmhobiIsNCBUid(gNet.mail.sender) || gNet.mail.systemMail) StoreMail(addressed);
  Body("uid=%s&del_id=%s", uid, gNet.mail.delId);
  // After a failed delete the state is left at once, since the next fetch could bring the same
  // mail again.
  if (Post(endpoint)) return true;
  if (!addressed) gNet.visits = 0;
  voraBrowserState = next;
  return false;
}

// One send of state 31.
void SendOne() {
  // The caller has checked that the stock holds a mail; after the sort the one at index 0 is sent.
  kmvoraSortSendStock();
  const bmdata* mail = kmvoraGetSendStockData(0);
  const char* uid = voraGetBrowserTexts()->uid;
  char nickValue[64], textValue[3 * HOBI_BM_TEXT_SIZE + 1];
  const char* nick = FormValue(kmwemGetPlayerNickName(), nickValue, sizeof nickValue);
  const char* text = FormValue(mail->text, textValue, sizeof textValue);
  if (mail->bm_type != 0) {
    Body("uid=%s&handle=%s&message=%s&item=%d&cond=1", uid, nick, text, mail->item_id);
    // The mail leaves the stock on the exact answer "OK"; otherwise it stays and a later call
    // tries again, up to the send limit.
    if (Post("sendbottlemail.php") && std::strcmp(gNet.reply, "OK") == 0) {
      kmvoraDelSendStock(0);
      gNet.exchangeSave = EXCHANGE_SAVE_PENDING;
    }
    return;
  }
  char to[2 * HOBI_UID_SIZE + 1];
  // Two lower-case digits a byte, so 0x0A becomes "0a"; each terminator is overwritten by the next
  // pair.
  for (int i = 0; i < HOBI_UID_SIZE; i++) std::snprintf(to + 2 * i, 3, "%02x", mail->uid[i]);
  Body("uid=%s&fromuser=%s&sender=%s&handle=%s&message=%s&item=%d", uid, uid, to, nick, text, mail->item_id);
  if (Post("sendmail.php") && std::strcmp(gNet.reply, "OK") == 0) {
    kmvoraDelSendStock(0);
    gNet.exchangeSave = EXCHANGE_SAVE_PENDING;
  }
}

// One request of the request functions: GET or POST, the status read, the reply read whole.
int32_t Request(const char* url, int method, const char* body, int32_t length, char* reply) {
  // Cleared first, so that a request failing before any data arrives leaves an empty text.
  std::memset(reply, 0, VORA_NET_REPLY_SIZE);
  const int tmpl = sceHttpCreateTemplate(kVoraUserAgent, 1, 1);
  if (tmpl < 0) return 0;
  if (sceHttpSetConnectTimeOut(tmpl, kConnectTimeOut) < 0) GxoPrintf("sceHttpSetConnectTimeOut() failed.\n");
  if (sceHttpSetSendTimeOut(tmpl, kSendTimeOut) < 0) GxoPrintf("sceHttpSetSendTimeOut() failed.\n");
  if (sceHttpSetRecvTimeOut(tmpl, kRecvTimeOut) < 0) GxoPrintf("sceHttpSetRecvTimeOut() failed.\n");
  int32_t ok = 0;
  const int conn = sceHttpCreateConnectionWithURL(tmpl, url, 1);
  const int req =
      conn < 0 ? -1 : sceHttpCreateRequestWithURL(conn, method, url, method == SCE_HTTP_METHOD_POST ? length : 0);
  if (req >= 0) {
    if (method == SCE_HTTP_METHOD_POST)
      sceHttpAddExtraHeader(req, "Content-Type", "application/x-www-form-urlencoded", 0);
    const int sent = sceHttpSendRequest(req, body, method == SCE_HTTP_METHOD_POST ? unsigned(length) : 0);
    int status = 0;
    if (sent < 0) {
      int detail = 0;
      uint32_t bits = 0;
      if (sent == kErrorNetwork && sceHttpGetNetworkErrno(req, &detail) == 0) GxoPrintf("errno = %d\n", detail);
      if (sent == kErrorSsl && sceHttpsGetSslError(req, &detail, &bits) == 0) GxoPrintf("ssl error %x\n", bits);
    } else if (sceHttpGetStatusCode(req, &status) == 0) {
      GxoPrintf("response code = %d\n", status);
      if (status == 200) {
        // The reply is read into the buffer's start, keeping its last byte as the terminator; a reply
        // that does not fit fails the request, so a cut text is never taken for the service's answer.
        int at = 0;
        for (;;) {
          // Read aside first, because a full chunk may be larger than the room left in `reply`.
          char chunk[VORA_NET_REPLY_SIZE];
          const int n = sceHttpReadData(req, chunk, sizeof chunk);
          // Zero bytes mark the end of the data, the one place where the request succeeds.
          if (n == 0) {
            ok = 1;
            break;
          }
          if (n < 0) break;
          if (n > VORA_NET_REPLY_SIZE - 1 - at) {
            GxoPrintf("reply too long\n");
            std::memset(reply, 0, VORA_NET_REPLY_SIZE);
            break;
          }
          std::memcpy(reply + at, chunk, size_t(n));
          at += n;
        }
      }
    }
    sceHttpDeleteRequest(req);
  }
  if (conn >= 0) sceHttpDeleteConnection(conn);
  sceHttpDeleteTemplate(tmpl);
  return ok;
}

}  // namespace

const char* voraServiceHost() {
  // The environment is read once, at the first call; an empty variable counts as unset.
  static const char* host = [] {
    const char* set = std::getenv("QUJ_ONLINE_HOST");
    return set && set[0] ? set : QUJ_ONLINE_HOST;
  }();
  return host;
}

const char* voraDefaultServiceHost() { return QUJ_ONLINE_HOST; }

const voraNetMail* voraNetGetMail() { return &gNet.mail; }

void netParseMailReply(const char* reply) {
  voraNetMail& m = gNet.mail;
  m.systemMail = 0;
  char text[256];
  Value(reply, "id=", m.delId, sizeof m.delId);
  if (Value(reply, "fromuser=", text, sizeof text)) {
    // The word stands in place of a uid; the sender is then all zeros and the flag lets ReceiveOne
    // keep the mail.
    if (std::strcmp(text, "SYSTEMMAIL") == 0) {
      m.systemMail = 1;
      std::memset(m.sender, 0, sizeof m.sender);
    } else {
      // 32 hexadecimal digits read pairwise; a short or broken value leaves zeros behind it.
      std::memset(m.sender, 0, sizeof m.sender);
      for (int i = 0; i < HOBI_UID_SIZE; i++) {
        // The low digit is read after a valid high one, so the loop does not pass the terminator:
        // "3f" gives 3 * 16 + 15 = 63.
        const int hi = Hex(text[2 * i]), lo = hi < 0 ? -1 : Hex(text[2 * i + 1]);
        if (hi < 0 || lo < 0) break;
        m.sender[i] = static_cast<uint8_t>(hi * 16 + lo);
      }
    }
  }
  if (Value(reply, "date=", text, sizeof text)) {
    // year in characters 1-4, month in 6-7, day in 9-10; what is missing reads as 0
    char part[8];
    // Cuts n characters from position `at`: "2009-07-15" gives 2009, 7 and 15. A text ending
    // before `at` leaves `part` empty, which atoi reads as 0.
    auto field = [&](size_t at, size_t n) {
      size_t len = std::strlen(text);
      std::memset(part, 0, sizeof part);
      if (at < len) std::memcpy(part, text + at, std::min(n, len - at));
      return std::atoi(part);
    };
    m.year = field(0, 4);
    m.month = field(5, 2);
    m.day = field(8, 2);
  }
  Value(reply, "handle=", m.handle, sizeof m.handle);
  Value(reply, "message=", m.message, sizeof m.message);
  if (Value(reply, "item=", text, sizeof text)) m.item = std::atoi(text);
}

// Brings the libraries up in the order they build on each other: SSL and HTTP before HTTPS, then
// certificates, options and cache. The first failure returns -1 and leaves the earlier steps in
// place; voraTermNet has their counterparts.
int32_t initNet2() {
  gNet.apctlHandler = -1;
  if (sceNetApctlAddHandler(voraApctlHandler, nullptr) < 0) {
    GxoPrintf("sceNetApctlAddHandler() failed.\n");
    return -1;
  }
  gNet.apctlHandler = 0;
  SceNetApctlInfo info;
  if (sceNetApctlGetInfo(kSceNetApctlInfoIp, &info) < 0) {
    GxoPrintf("sceNetApctlGetInfo() failed. \n");
    return -1;
  }
  GxoPrintf("obtained IP addr: %s\n", info.ip);
  if (sceSslInit(153600) < 0) {
    GxoPrintf("sceSslInit() failed. \n");
    return -1;
  }
  if (sceHttpInit(40960) < 0) {
    GxoPrintf("sceHttpInit() failed. \n");
    return -1;
  }
  if (sceHttpsInit() < 0) {
    GxoPrintf("sceHttpsInitWithPath() failed. \n");
    return -1;
  }
  if (sceHttpsLoadDefaultCert(0, 0) < 0) {
    GxoPrintf("sceHttpsLoadDefaultCert() failed. \n");
    return -1;
  }
  const int r = sceHttpsDisableOption(kHttpsOptions);
  if (r < 0) {
    GxoPrintf("sceHttpsDisableOption() returns %x\n", static_cast<unsigned>(r));
    return -1;
  }
  if (sceHttpInitCache(0) < 0) {
    GxoPrintf("sceHttpInitCache() failed. \n");
    return -1;
  }
  return 0;
}

void voraTermNet() {
  sceHttpEndCache();
  sceHttpsEnd();
  sceHttpEnd();
  sceSslEnd();
  sceNetFreeThreadinfo(0);
  if (sceNetApctlDisconnect() < 0) {
    GxoPrintf("sceNetApctlDisconnect() failed.\n");
  } else {
    // The disconnect was taken: wait until the access point reports it.
    for (int i = 0; i < 60; i++) {
      int state = -1;
      if (sceNetApctlGetState(&state) < 0 || state == kApctlDisconnected) break;
      // One second a round, so the wait ends after about a minute at the latest. The handler is
      // still registered meanwhile and may be called; it does nothing unless bApctl_error is set.
      sceKernelDelayThread(1000000);
    }
  }
  if (gNet.apctlHandler >= 0) sceNetApctlDelHandler(gNet.apctlHandler);
  gNet.apctlHandler = -1;
  sceNetApctlTerm();
  sceNetResolverTerm();
  sceNetInetTerm();
  sceNetTerm();
}

void voraApctlHandler(int oldState, int newState, int event, int, void*) {
  // Only the step from an obtained address to disconnected counts, so a failing connection attempt
  // opens no dialog.
  if (oldState != kApctlIpObtained || newState != kApctlDisconnected || event != kApctlEventDisconnect) return;
  if (!gNet.bApctl_error) return;
  OpenError(kCommError, VORA_BROWSER_STATE_ERROR_EXIT);
  gNet.bApctl_error = 0;
}

void voraStartBrowser() {
  voraBrowserTexts* t = voraGetBrowserTexts();
  // The base comes first, since the other addresses, the request endpoints and the origin for
  // "proc:" links are taken from it.
  std::snprintf(t->base, sizeof t->base, "http://%s/", voraServiceHost());
  CopyText(t->home, sizeof t->home, {t->base, "bgcolor.php?uid=", t->uid});
  CopyText(t->top, sizeof t->top, {t->base, "top.php?uid=", t->uid});
  CopyText(t->open, sizeof t->open, {t->home});
  if (!gNet.heap) gNet.heap = PlatformHeapAlloc(kHeapSize, 64);
  if (!gNet.work) gNet.work = PlatformHeapAlloc(kWorkSize, 64);
  pspBrowserInitData& d = gNet.init;
  d = pspBrowserInitData{};
  d.frameBuffer = voraGetFrameBuffer(0);
  d.bufferWidth = d.bufferHeight = d.viewWidth = 512;
  d.viewHeight = 272;
  d.workBlock = gNet.work;
  d.workSize = kWorkSize;
  d.heapBlock = gNet.heap;
  d.heapSize = kHeapSize;
  d.cacheSize = 0x40000;
  d.unitId = "ZQPV48213";
  d.homeURL = t->home;
  d.bgColor = "#FFFFFF";
  d.flags = 0x27000000;
  d.threadPriority = 65;
  // Must match the cell size of the glyphs that voraAddBrowserFonts registers.
  d.fontSize = VORA_FONT_SIZE;
  d.downloadTypes[0] = "application/x-psp";
  d.downloadTypes[1] = d.downloadTypes[2] = d.downloadTypes[3] = "";
  d.userAgentSuffix = t->agentSuffix;
  d.framesetPage = "file://disc0:/PSP_GAME/USRDIR/data/browser/error_f.htm";
  // The browser's page loading, layout and script tasks, which the core starts.
  ps_install(lo_main, iom_main);
  js_installTask();
  // The order of the tests keeps pspBrowserInit from being called without its memory.
  if (!gNet.heap || !gNet.work || pspBrowserInit(&d) != 0) GxoPrintf("[ ERROR  ] - pspBrowserInit\n");
  voraAddBrowserFonts();
  // "proc:" links reach the game only from the service's own pages, by the rule of voraIsServiceUrl.
  if (pspBrowserAllowProcOrigin(t->base) != 0) GxoPrintf("[ ERROR  ] - pspBrowserAllowProcOrigin\n");
  voraAddBrowserProcs(gNet.procBuffer);
  voraClearBusyCounter();
}

// The textures' memory section stays as it is: the frame buffers and the pointer are the task's from
// its init to its exit, and the browser started after the next connection dialog draws into them again.
void voraStopBrowser() {
  // The browser has to end first, because its heap and work area lie in the blocks freed next.
  pspBrowserExit();
  PlatformHeapFree(gNet.heap);
  PlatformHeapFree(gNet.work);
  gNet.heap = gNet.work = nullptr;
}

int32_t getHTTPRequest(const char* url, char* reply) {
  GxoPrintf("getHTTPRequest %s\n", url);
  return Request(url, SCE_HTTP_METHOD_GET, nullptr, 0, reply);
}

// `length` bytes of `body` are sent, not its text length, so the buffer must be at least that
// long.
int32_t postHTTPRequest(const char* url, int32_t length, const char* body, char* reply) {
  GxoPrintf("postHTTPRequest %s %d\n", url, static_cast<int>(length));
  return Request(url, SCE_HTTP_METHOD_POST, body, length, reply);
}

void voraNetSendUserInfo() {
  if (Disconnected()) {
    OpenError(kCommError, VORA_BROWSER_STATE_ERROR_EXIT);
    return;
  }
  // The count rises with each call that finds a connection, so a service that keeps giving other
  // answers ends in the error dialog.
  if (++gNet.visits > VORA_NET_VISIT_LIMIT) {
    OpenError(kServerError, VORA_BROWSER_STATE_ERROR_EXIT);
    return;
  }
  // The data is sent from the service's own pages, and once until the mark is cleared; otherwise
  // the page is opened without a mail exchange.
  if (!voraOnServicePage() || gNet.userInfoSent) {
    voraBrowserState = VORA_BROWSER_STATE_OPEN_PAGE;
    return;
  }
  kmvoraCheckEventMileage();
  unsigned words[8];
  for (int i = 0; i < 8; i++) {
    unsigned w = 0;
    // Five flags of two bits fill ten bits of a word: 1, 2, 0, 0, 3 give 1 + 8 + 768 = 777, sent
    // as "0309".
    for (int k = 0; k < 5; k++) w |= unsigned(kmvoraGetEventMileageFlag(i, k) & 3) << (2 * k);
    words[i] = w;
  }
  char nick[64];
  // The last word goes first, so the 32 digits read as one number with word 0 lowest.
  Body("uid=%s&handle=%s&mileage=%04x%04x%04x%04x%04x%04x%04x%04x&money=%d", voraGetBrowserTexts()->uid,
       FormValue(kmwemGetPlayerNickName(), nick, sizeof nick), words[7], words[6], words[5], words[4], words[3],
       words[2], words[1], words[0], static_cast<int>(kmwemGetPlayerMoney()));
  if (!Post("setuserinfo.php")) {
    OpenError(kCommError, VORA_BROWSER_STATE_ERROR_EXIT);
    return;
  }
  // Any other reply leaves the state alone, so a further call posts again.
  if (NoneWaiting(gNet.reply)) {
    gNet.userInfoSent = 1;
    voraBrowserState = VORA_BROWSER_STATE_BOTTLEMAIL_START;
  }
}

void voraNetMailExchange() {
  // The start state is passed through in the same call, which goes on to the first receive
  // request.
  if (voraBrowserState == VORA_BROWSER_STATE_BOTTLEMAIL_START) {
    gNet.visits = 0;
    voraBrowserState = VORA_BROWSER_STATE_MAIL_RECV;
  }
  if (Disconnected()) {
    OpenError(kCommError, VORA_BROWSER_STATE_ERROR_EXIT);
    return;
  }
  // One step a call. Both receive states draw on the same count: if addressed mail takes 3 calls,
  // bottle mail has VORA_NET_VISIT_LIMIT - 3 left.
  switch (voraBrowserState) {
    case VORA_BROWSER_STATE_MAIL_RECV:
      if (gNet.visits >= VORA_NET_VISIT_LIMIT) {
        voraBrowserState = VORA_BROWSER_STATE_BOTTLEMAIL_RECV;
        return;
      }
      gNet.visits++;
      ReceiveOne(true, VORA_BROWSER_STATE_BOTTLEMAIL_RECV);
      return;
    case VORA_BROWSER_STATE_BOTTLEMAIL_RECV:
      if (gNet.visits >= VORA_NET_VISIT_LIMIT) {
        gNet.visits = 0;
        voraBrowserState = VORA_BROWSER_STATE_MAIL_SEND;
        return;
      }
      gNet.visits++;
      ReceiveOne(false, VORA_BROWSER_STATE_MAIL_SEND);
      return;
    case VORA_BROWSER_STATE_MAIL_SEND:
      // Counted before the test, so from a count of zero at most VORA_NET_SEND_LIMIT - 1 sends are
      // tried.
      if (++gNet.visits >= VORA_NET_SEND_LIMIT) {
        voraBrowserState = VORA_BROWSER_STATE_OPEN_PAGE;
        return;
      }
      kmvoraSortSendStock();
      if (kmvoraGetSendStockNum() == 0) {
        kmvoraClearSendStock();
        voraBrowserState = VORA_BROWSER_STATE_OPEN_PAGE;
        return;
      }
      SendOne();
      return;
    default: return;
  }
}

// Meant to be called until it returns 1: the first call starts a due save, later ones wait for it,
// and without changed stocks 1 comes at once. A failed save is logged and does not hold the caller
// back.
int32_t voraNetSaveAfterExchange() {
  if (gNet.exchangeSave == EXCHANGE_SAVE_PENDING) {
    qujSaveGame();
    gNet.exchangeSave = EXCHANGE_SAVE_BUSY;
    return 0;
  }
  if (gNet.exchangeSave == EXCHANGE_SAVE_BUSY) {
    if (qujSaveIsBusy()) return 0;
    if (qujSaveGetResult() != GXO_UTIL_STAT_SUCCESS) GxoPrintf("the save after the mail exchange failed\n");
    gNet.exchangeSave = EXCHANGE_SAVE_NONE;
  }
  return 1;
}

int32_t voraNetVisitCount() { return gNet.visits; }
void voraNetSetVisitCount(int32_t n) { gNet.visits = n; }
int32_t voraNetUserInfoSent() { return gNet.userInfoSent; }
void voraNetClearUserInfoSent() { gNet.userInfoSent = 0; }
void voraNetSetApctlError(int32_t on) { gNet.bApctl_error = on ? 1 : 0; }
