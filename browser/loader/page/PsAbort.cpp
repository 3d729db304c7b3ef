// Handlers of the state machine that abort a page load and take up the navigations held meanwhile, run
// downloads for the host, and the small handlers of the table (echoes, relays to the layout, notices).
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "browser/host/base/AuthCache.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/loader/net/IoManager.h"
#include "browser/loader/page/PsMachine.h"

namespace {

// Each handler takes one event, passes on, holds or frees its payload, and returns the machine's
// next state; stay() repeats the current one. An abort tells the network side, the layout or both
// to stop, and a navigation that caused it is held. Later events return the aborted nodes to the
// new state, and the machine goes idle only when nothing is left to wait for. Downloads share the
// running and cancelled flags, and ps_u3216 replays the events held while a download offer was
// open. Notices to the host carry the two words in ps_uiEcho.
int stay() { return ps_state.state; }

void sendStopPage() { ps_commSend(MQ_LO, 0, 0, PS_LO_STOP_PAGE, 0, 0, 0, nullptr); }

// Passes on the result of ps_abortAll, which ps_l1F07 tests to see whether there is anything on
// the network side to wait for.
int abortAll() {
  ps_Body m{MQ_PS, 0, 0, PS_IOM_ABORT, 1, 0, 0, p32<void>()};
  return ps_abortAll(&m);
}

// Later notices such as progress and done send these two words back to the host. There is one pair
// only, so a newer request replaces the older one's words.
void remember(const ps_Body* body) {
  ps_state.ps_uiEcho[0] = body->arg1;
  ps_state.ps_uiEcho[1] = body->arg4;
}

// The node an I/O-manager event is about: the external resource of word 5, else the node of word 1.
HST_Node* eventNode(const ps_Body* body) {
  if (body->arg4 != 0) return ps_findExternal(body->arg1, body->arg4);
  return HST_getNodeBySessionID(body->arg1);
}

// Looks at document nodes and at both kinds of external resource, since an abort is over only when
// none of the three still has a request ending.
bool anyAborting() {
  return HST_getNodeByState(PS_LS_ABORTING) != nullptr || ps_findExternalByState(PS_LS_ABORTING, 1) ||
         ps_findExternalByState(PS_LS_ABORTING, 2);
}

// Takes every held event: the first of each listed code goes back to the task's queue, the others are
// dropped.
void repostFirstHeld(std::initializer_list<int> codes) {
  // Lives for one call and is indexed by event code, hence the range test before it is used. With
  // OPEN, LINK, OPEN held and both codes listed, the first OPEN and the LINK go back in that order
  // and the second OPEN is freed.
  bool sent[64] = {};
  ps_Body held;
  while (ps_takeHeld(&held)) {
    bool wanted = false;
    for (int c : codes) wanted = wanted || c == held.code;
    if (wanted && held.code >= 0 && held.code < 64 && !sent[held.code]) {
      sent[held.code] = true;
      ps_repost(&held);
    } else {
      ps_freePayload(&held);
    }
  }
}

void backToIdleFlags() {
  ps_state.unloadPending = 0;
  ps_state.alertShown = 0;
}

// Ends the aborted request of an event: a document node that has no document yet gets the replacement
// page; the node goes back to load state 0. False when the event names no node.
bool endAborted(ps_Body* body) {
  HST_Node* node = eventNode(body);
  if (!node) {
    ps_freePayload(body);
    return false;
  }
  const auto* text = static_cast<const char*>(body->payload.get());
  // A nonzero fourth word means an external resource, which never gets a replacement page.
  if (body->arg4 == 0 && !node->document) {
    if (text && body->length > 0 && text[0] != 0) {
      // Remembered because the parse below may settle a character set for the replacement page. A
      // node whose set was unknown is put back to unknown afterwards, so that choice does not
      // carry over to a later load.
      const int before = node->charset;
      int unknown = 0;
      ps_DomBuild r = ps_domBuildFor(node);
      r.data = text;
      // The text may end before the payload does or fill it without a NUL, so the length is the
      // smaller of the two. A payload of 100 bytes with a NUL at offset 40 gives 40.
      r.dataLength = int(strnlen(text, size_t(body->length)));
      r.charCode = ps_chooseCharset(node, &unknown);
      r.kind = PS_DOM_HTML;
      ps_freeDomResult(parseDomBuild(&r));
      if (before == HST_CHARSET_UNKNOWN) HST_setCharset(node, HST_CHARSET_UNKNOWN);
    }
    ps_notifyLayout(node->sessionID);
  }
  HST_setState(node, PS_LS_NEW);
  // Freed only now because the parse reads its text straight from the payload.
  ps_freePayload(body);
  return true;
}

}  // namespace

// ---- Default handlers of the machine

int ps_holdIfMovable(ps_Body* body) {
  // An event that is held keeps its payload for the later replay, so the payload is freed only on
  // the other branch.
  if (ps_canMoveInHistory(body->arg3, body->arg1, body->arg4)) {
    ps_save(body, 0);
  } else {
    ps_freePayload(body);
  }
  return stay();
}

// ---- Aborting a page load

namespace {

// The history check comes first, so a navigation that cannot be carried out is dropped without
// disturbing the page being loaded. The iom and layout flags say who is told to stop, and next
// must be the state that waits for exactly those.
int abortOpen(ps_Body* body, bool iom, bool layout, int next) {
  if (!ps_canMoveInHistory(body->arg3, body->arg1, body->arg4)) {
    ps_freePayload(body);
    return stay();
  }
  if (iom) abortAll();
  if (layout) sendStopPage();
  ps_save(body, 0);
  return next;
}

// Like abortOpen but without the history check: the event is always held and the abort always
// starts.
int abortHolding(ps_Body* body, bool iom, bool layout, int next) {
  if (iom) abortAll();
  if (layout) sendStopPage();
  ps_save(body, 0);
  return next;
}

}  // namespace

int ps_u0206(ps_Body* body) { return abortOpen(body, true, false, PS_ST_ABORT_IOM); }
int ps_u0207(ps_Body* body) { return abortOpen(body, false, true, PS_ST_ABORT_LAYOUT); }
int ps_u0208(ps_Body* body) { return abortOpen(body, true, true, PS_ST_ABORT_BOTH); }
int ps_u0212(ps_Body* body) { return abortOpen(body, true, true, PS_ST_ABORT_BOTH); }

// This handler and the two below are plain stops: the event is freed instead of held, so it leaves
// no navigation to take up when the abort ends.
int ps_u0506(ps_Body* body) {
  ps_freePayload(body);
  abortAll();
  return PS_ST_ABORT_IOM;
}
int ps_u0507(ps_Body* body) {
  ps_freePayload(body);
  sendStopPage();
  return PS_ST_ABORT_LAYOUT;
}
int ps_u0508(ps_Body* body) {
  ps_freePayload(body);
  abortAll();
  sendStopPage();
  return PS_ST_ABORT_BOTH;
}
int ps_u0512(ps_Body* body) { return ps_u0508(body); }

int ps_l1706(ps_Body* body) { return abortHolding(body, true, false, PS_ST_ABORT_IOM); }
int ps_l1707(ps_Body* body) { return abortHolding(body, false, true, PS_ST_ABORT_LAYOUT); }
int ps_l1708(ps_Body* body) { return abortHolding(body, true, true, PS_ST_ABORT_BOTH); }
int ps_l1A06(ps_Body* body) { return abortHolding(body, true, false, PS_ST_ABORT_IOM); }
int ps_l1A07(ps_Body* body) { return abortHolding(body, false, true, PS_ST_ABORT_LAYOUT); }
int ps_l1A08(ps_Body* body) { return abortHolding(body, true, true, PS_ST_ABORT_BOTH); }

// Aborts on behalf of one page. The next state depends on whether ps_abortAll reported anything:
// with 2 the machine waits for the network and the layout, with 0 for the layout only.
int ps_l1F07(ps_Body* body) {
  const int aborted = abortAll();
  if (HST_Node* node = HST_getNodeBySessionID(body->arg1)) HST_setState(node, PS_LS_ABORTING);
  ps_commSend(MQ_LO, body->arg1, 0, PS_LO_STOP_PAGE, 0, 0, 0, nullptr);
  ps_flushScriptQueue();
  ps_freePayload(body);
  return aborted > 0 ? PS_ST_ABORT_BOTH : PS_ST_ABORT_LAYOUT;
}

int ps_i220A(ps_Body* body) {
  if (body->arg1 == 0) {
    ps_commSend(MQ_UI, ps_state.ps_uiEcho[0], 0, PS_UI_DONE, 1, ps_state.ps_uiEcho[1], 0, nullptr);
    ps_freePayload(body);
    return PS_ST_IDLE;
  }
  // endAborted frees the payload whether it finds a node or not, so it must not be freed again
  // here.
  if (!endAborted(body)) return stay();
  // Several requests may have been aborted together, and each reports its own end. Only the last
  // one gets past this line.
  if (anyAborting()) return stay();
  ps_notifyDone();
  ps_MailBoxClean();
  backToIdleFlags();
  return PS_ST_IDLE;
}

// Here two things must have happened: the last aborted request has ended and the layout has
// acknowledged the stop. If the requests finish first, the machine goes on waiting for the layout
// alone.
int ps_i220C(ps_Body* body) {
  if (!endAborted(body)) return stay();
  if (anyAborting()) return stay();
  if (!ps_state.layoutAcked) return PS_ST_ABORT_LAYOUT;
  ps_notifyDone();
  ps_MailBoxClean();
  backToIdleFlags();
  // Cleared for the next abort; a leftover 1 would make that one finish without waiting for the
  // layout.
  ps_state.layoutAcked = 0;
  return PS_ST_IDLE;
}

int ps_i230A(ps_Body* body) {
  if (body->arg1 == 0) {
    ps_freePayload(body);
    return stay();
  }
  HST_Node* node = eventNode(body);
  ps_freePayload(body);
  // A node still marked as aborting is left alone, as its mark is taken off by endAborted when the
  // abort itself is reported.
  if (!node || node->loadState == PS_LS_ABORTING) return stay();
  HST_setState(node, PS_LS_NEW);
  // A request that was not aborted ended: the abort goes on while aborted requests or other requests of
  // the page are still out.
  if (anyAborting() || ps_anyNodeInStates(PS_LS_REQUESTED, PS_LS_SHOWN + 1)) return stay();
  ps_notifyDone();
  repostFirstHeld({PS_EV_OPEN, PS_EV_LINK});
  backToIdleFlags();
  return PS_ST_IDLE;
}

int ps_i230C(ps_Body* body) {
  HST_Node* node = eventNode(body);
  ps_freePayload(body);
  if (!node || node->loadState == PS_LS_ABORTING) return stay();
  HST_setState(node, PS_LS_NEW);
  return PS_ST_ABORT_LAYOUT;
}

int ps_l1C0C(ps_Body* body) {
  ps_freePayload(body);
  // Only recorded; the change to idle is made in ps_i220C once the requests have ended too.
  ps_state.layoutAcked = 1;
  return stay();
}

int ps_l1C03(ps_Body* body) {
  ps_commSend(MQ_UI, ps_state.ps_uiEcho[0], 0, PS_UI_COMPLETE, 0, ps_state.ps_uiEcho[1], 0, nullptr);
  // The event's own words and payload travel on to the host. The payload belongs to the queue once
  // the send succeeds, so it is freed here only when the send fails.
  if (ps_commSend(MQ_UI, body->arg1, body->arg2, PS_UI_DONE, body->arg3, body->arg4, body->length,
                  body->payload.get()) != 0) {
    ps_freePayload(body);
  }
  // Comes after both notices, so the host's messages about the old page are sent before a held
  // navigation can start. At most one link, one submit and one open are taken up again.
  repostFirstHeld({PS_EV_LINK, PS_EV_SUBMIT, PS_EV_OPEN});
  ps_state.historyNavigation = 0;
  backToIdleFlags();
  return PS_ST_IDLE;
}

int ps_l1C0B(ps_Body* body) { return ps_l1C03(body); }

// ---- Downloads

int ps_u0B03(ps_Body* body) {
  ps_state.downloadRunning = 1;
  // Lets ps_i2906 show an offer again, since it drops new ones while this flag is set.
  ps_state.alertShown = 0;
  ps_setDownloadCancelWord(0);
  const auto* request = static_cast<const ps_DownloadRequest*>(body->payload.get());
  const char* url = request && request->url ? request->url : "";
  const int urlLength = int(strlen(url));
  // Credentials stored for the URL go with the download as an Authorization header.
  char* header = nullptr;
  int headerLength = 0;
  if (const auth_Entry* auth = auth_find(url)) {
    const char* user = auth->user ? auth->user : "";
    const char* password = auth->password ? auth->password : "";
    if (*user || *password) {
      static const char kPrefix[] = "Authorization: Basic ";
      headerLength = int(sizeof kPrefix - 1 + strlen(user) + 1 + strlen(password));
      header = static_cast<char*>(E_malloc(nullptr, size_t(headerLength) + 1));
      if (header) {
        snprintf(header, size_t(headerLength) + 1, "%s%s:%s", kPrefix, user, password);
      } else {
        // Keeps the sizes below in step with the missing header; the download then goes out
        // without one.
        headerLength = 0;
      }
    }
  }
  // The record, the URL and the header share one block, so the receiver has a single thing to
  // free. With a 20-character URL and a 30-character header the texts take 21 and 31 bytes after
  // the record, each with its NUL.
  const size_t size = sizeof(iom_FetchRecord) + size_t(urlLength) + 1 + size_t(headerLength) + (header ? 1 : 0);
  // Zeroed memory supplies both final NULs and leaves the header fields empty when there is no
  // header.
  auto* block = static_cast<char*>(E_calloc(nullptr, size));
  if (block) {
    auto* record = reinterpret_cast<iom_FetchRecord*>(block);
    char* text = block + sizeof(iom_FetchRecord);
    memcpy(text, url, size_t(urlLength));
    record->hostWord = request ? int32_t(request->word) : 0;
    record->urlLength = urlLength;
    record->url = text;
    if (header) {
      char* h = text + urlLength + 1;
      memcpy(h, header, size_t(headerLength));
      record->headerLength = headerLength;
      record->header = h;
    }
    record->callback = request ? request->callback : nullptr;
    if (ps_commSend(MQ_IOM, 0, 0, PS_IOM_DOWNLOAD, 0, 0, int(size), block) != 0) E_free(nullptr, block);
  }
  // The block holds its own copies of the URL and the header by now, so both the header buffer and
  // the request's payload can go.
  if (header) E_free(nullptr, header);
  ps_freePayload(body);
  return PS_ST_DOWNLOAD;
}

int ps_i2606(ps_Body* body) {
  const ps_PayloadScope payload{body};
  const auto* words = static_cast<const int32_t*>(body->payload.get());
  // Needs two 32-bit words, hence the 8 bytes. Once the user has cancelled, no further progress is
  // shown.
  if (!ps_state.downloadCancelled && words && body->length >= 8) {
    const int received = words[0], expected = words[1];
    // Multiplied in 64 bits because 30000000 bytes times 100 no longer fits an int; of 40000000
    // expected that gives 75. An unknown total counts as 0 percent, and more bytes than expected
    // are cut to 100 below.
    int percent = expected > 0 ? int(int64_t(received) * 100 / expected) : 0;
    if (percent > 100) percent = 100;
    // The notice's record goes back to the pool unless the host's queue takes it, also when the
    // queue's copy finds no memory and the out-of-memory path ends the task.
    E_Held notice(E_malloc(nullptr, 12));
    if (auto* out = static_cast<int32_t*>(notice.get())) {
      out[0] = percent;
      out[1] = received;
      out[2] = expected;
      if (ps_commSend(MQ_UI, ps_state.ps_uiEcho[0], 0, PS_UI_PROGRESS, 0, ps_state.ps_uiEcho[1], 12, out) == 0) {
        notice.release();
      }
    }
  }
  return stay();
}

// Only asks for the end of the download. The machine stays where it is until ps_i2209 handles the
// failure event, and meanwhile the cancelled flag silences progress and makes ps_i2309 ignore a
// normal end.
int ps_u0509(ps_Body* body) {
  ps_freePayload(body);
  ps_commSend(MQ_IOM, 0, 0, PS_IOM_ABORT, 0, 0, 0, nullptr);
  ps_setDownloadCancelWord(1);
  ps_state.downloadCancelled = 1;
  return stay();
}

// Ends a download that failed or was cancelled. The host gets the done notice with 1 here and with
// 0 from ps_i2309, and all download flags are cleared so the next one starts fresh.
int ps_i2209(ps_Body* body) {
  ps_commSend(MQ_UI, ps_state.ps_uiEcho[0], 0, PS_UI_DONE, 1, ps_state.ps_uiEcho[1], 0, nullptr);
  ps_setDownloadCancelWord(0);
  ps_state.downloadRunning = 0;
  ps_state.downloadCancelled = 0;
  ps_freePayload(body);
  return PS_ST_IDLE;
}

int ps_i2309(ps_Body* body) {
  ps_freePayload(body);
  if (ps_state.downloadCancelled) return stay();
  ps_commSend(MQ_UI, ps_state.ps_uiEcho[0], 0, PS_UI_DONE, 0, ps_state.ps_uiEcho[1], 0, nullptr);
  ps_setDownloadCancelWord(0);
  ps_state.downloadRunning = 0;
  return PS_ST_IDLE;
}

int ps_i2906(ps_Body* body) {
  const uint32_t key = uint32_t(body->arg1);
  // Offers are dropped for session numbers in this range, for pages that no longer exist and while
  // another offer is showing. Comparing as unsigned puts negative numbers above the range instead
  // of below it.
  if ((key >= 0x8000001u && key <= 0x10000000u) || !HST_getNodeBySessionID(body->arg1) || ps_state.alertShown) {
    ps_freePayload(body);
    return stay();
  }
  ps_state.alertShown = 1;
  if (ps_commSend(MQ_UI, body->arg1, body->arg2, PS_UI_DOWNLOAD_OFFER, body->arg3, body->arg4, body->length,
                  body->payload.get()) != 0) {
    ps_freePayload(body);
  }
  // Only an offer with 1 here makes the machine wait for an answer; others are just passed to the
  // host.
  if (body->arg3 != 1) return stay();
  // ps_u3216 needs this to pick the right handlers for the held events and to return to the
  // interrupted state.
  ps_state.stateBeforeOffer = ps_state.state;
  return PS_ST_OFFER;
}

int ps_u3216(ps_Body* body) {
  const bool declined = body->arg3 == 1;
  ps_freePayload(body);
  if (declined) {
    // A running download is stopped by a message to the I/O manager, a page load through
    // ps_abortAll.
    if (ps_state.downloadRunning) {
      ps_commSend(MQ_IOM, 0, 0, PS_IOM_ABORT, 0, 0, 0, nullptr);
    } else {
      ps_Body m{MQ_PS, 0, 0, PS_IOM_ABORT, 0, 0, 0, p32<void>()};
      ps_abortAll(&m);
    }
  }
  const int before = ps_state.stateBeforeOffer;
  // Serves as a marker during the replay: a handler that returns the current state leaves it at
  // the offer, which means that nothing has moved on yet.
  ps_state.state = PS_ST_OFFER;
  ps_Body held;
  while (ps_takeHeld(&held)) {
    // After a refusal every held event is dropped. Otherwise only codes from PS_EV_FAILED to
    // PS_EV_REDIRECT are replayed, which relies on the order of those codes.
    if (declined || held.code < PS_EV_FAILED || held.code > PS_EV_REDIRECT) {
      ps_freePayload(&held);
      continue;
    }
    // While a replay runs the state is the offer's until a replayed handler moves it on.
    const int current = ps_state.state == PS_ST_OFFER ? before : ps_state.state;
    int result = ps_state.state;
    // The handlers are called directly here, so the event code is set for them by hand.
    ps_state.event = held.code;
    switch (held.code) {
      case PS_EV_FAILED:
        // The top-request test uses the state before the offer, so it holds for the whole replay,
        // while the external and script tests follow the state as replayed events change it. If an
        // external load was interrupted and its data leaves the state alone, its end still goes to
        // ps_i231A.
        result = ps_state.downloadRunning      ? ps_i2209(&held)
                 : before == PS_ST_TOP_REQUEST ? ps_i2214(&held)
                 : current == PS_ST_EXTERNAL   ? ps_i221A(&held)
                 : current == PS_ST_SCRIPT     ? ps_i2212(&held)
                                               : ps_i2208(&held);
        break;
      case PS_EV_END:
        result = ps_state.downloadRunning      ? ps_i2309(&held)
                 : before == PS_ST_TOP_REQUEST ? ps_i2314(&held)
                 : current == PS_ST_EXTERNAL   ? ps_i231A(&held)
                 : current == PS_ST_SCRIPT     ? ps_i2312(&held)
                                               : ps_i2308(&held);
        break;
      case PS_EV_DATA:
      case PS_EV_POST_DATA:
        result = before == PS_ST_TOP_REQUEST ? ps_i2414(&held)
                 : current == PS_ST_EXTERNAL ? ps_i241A(&held)
                 : current == PS_ST_SCRIPT   ? ps_i2412(&held)
                                             : ps_i2406(&held);
        break;
      case PS_EV_PROGRESS:
        result = before == PS_ST_TOP_REQUEST ? ps_i2614(&held)
                 : ps_state.downloadRunning  ? ps_i2606(&held)
                                             : ps_pageProgress(&held);
        break;
      case PS_EV_REDIRECT:
        result = before == PS_ST_TOP_REQUEST ? ps_i2D14(&held) : ps_i2D06(&held);
        // The machine now waits for a dialog, so the replay stops at once and the remaining events
        // stay held.
        if (result == PS_ST_DIALOG) return result;
        break;
      default: ps_freePayload(&held); break;
    }
    // Stored after each event so that the next one is routed by the state this one led to.
    ps_state.state = result;
  }
  if (declined) return PS_ST_ABORT_IOM;
  // If no replayed event moved the machine on, it returns to where the offer interrupted it.
  return ps_state.state == PS_ST_OFFER ? before : ps_state.state;
}

// ---- Small handlers

int ps_u0303(ps_Body* body) {
  remember(body);
  ps_commSend(MQ_LO, ps_newSessionID(), 0, PS_LO_RELAYOUT, body->arg3, 0, 0, nullptr);
  ps_freePayload(body);
  return stay();
}

// These two codes have no sender; a payload one brings is freed rather than lost.
int ps_u0703(ps_Body* body) {
  ps_freePayload(body);
  return PS_ST_IDLE;
}

int ps_u3103(ps_Body* body) {
  ps_freePayload(body);
  return PS_ST_IDLE;
}

int ps_u0A03(ps_Body* body) {
  remember(body);
  if (ps_commSend(MQ_LO, ps_newSessionID(), 0, PS_LO_COMMAND, 0, 0, body->length, body->payload.get()) != 0) {
    ps_freePayload(body);
  }
  return stay();
}

int ps_u0C03(ps_Body* body) {
  // Frees the payload only; the words of the event are still used to address the reply.
  ps_freePayload(body);
  HST_Node* page = HST_getHeadHistoryNode();
  if (!page) return stay();
  const int length = page->title ? page->titleLength : 0;
  // Four bytes for the length, then the title and a final NUL. The title "News" takes 9 bytes,
  // while the message length below is 8 because the NUL is not counted. A page without a title
  // sends length 0.
  auto* block = static_cast<char*>(E_malloc(nullptr, size_t(length) + 5));
  if (!block) return stay();
  const int32_t n = length;
  memcpy(block, &n, 4);
  if (length) memcpy(block + 4, page->title, size_t(length));
  block[4 + length] = 0;
  if (ps_commSend(MQ_UI, body->arg1, body->arg2, PS_UI_TITLE, body->arg3, body->arg4, length + 4, block) != 0) {
    E_free(nullptr, block);
  }
  return stay();
}

int ps_l1203(ps_Body* body) {
  ps_freePayload(body);
  ps_commSend(MQ_UI, body->arg1, 0, PS_UI_FIND_RESULT, body->arg3, body->arg4, 0, nullptr);
  return stay();
}

int ps_l1903(ps_Body* body) {
  // Addressed with the remembered words of the host's last request rather than with those of the
  // event; only the third word and the payload come from the event.
  if (ps_commSend(MQ_UI, ps_state.ps_uiEcho[0], 0, PS_UI_VIEW_NOTICE, body->arg3, ps_state.ps_uiEcho[1], body->length,
                  body->payload.get()) != 0) {
    ps_freePayload(body);
  }
  return stay();
}
