// The page request builders, the submission handler and the redirect records.
#include "browser/loader/page/PsRequest.h"

#include <strings.h>

#include <cstring>

#include "browser/host/base/AuthCache.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/base/MimeType.h"
#include "browser/host/base/UrlInfo.h"
#include "browser/host/os/EMem.h"
#include "browser/loader/page/PsTask.h"

namespace {

// Head of a linked list with one record per redirected session, in the order of their first
// redirect. The list owns the records and their addresses.
ps_Redirect* gRedirects = nullptr;

// Accepts NULL, so callers can release the results of partly failed allocations without testing
// them. The cast lets blocks held through const pointers be freed.
void release(const void* p) {
  if (p) E_free(nullptr, const_cast<void*>(p));
}

// The copy has a NUL after its bytes and belongs to the caller. A negative length counts as 0, and
// at length 0 the source is not read and may be NULL.
char* copyBytes(const char* bytes, int length) {
  if (length < 0) length = 0;
  char* copy = static_cast<char*>(E_malloc(nullptr, size_t(length) + 1));
  if (!copy) return nullptr;
  if (length) memcpy(copy, bytes, size_t(length));
  copy[length] = 0;
  return copy;
}

int textLength(const char* text) { return text ? int(strlen(text)) : 0; }

// The lines of a request's header text, in their order.
struct Header {
  bool auth = false;
  // These pointers are borrowed, not copied; what they refer to must stay alive until write() has
  // run.
  const char* user = nullptr;
  int userLength = 0;
  const char* password = nullptr;
  int passwordLength = 0;
  const char* referer = nullptr;
  int refererLength = 0;
  const char* contentType = nullptr;
  int contentTypeLength = 0;

  static constexpr char kAuth[] = "Authorization: Basic ";
  static constexpr char kReferer[] = "Referer: ";

  // Must count exactly what write() puts out, since the block is sized from it. User "bob" with
  // password "pw" gives 21 + 3 + 1 + 2 = 27, a referer of 11 characters 9 + 11 = 20, and one
  // separator 2, in all 49.
  int length() const {
    int total = 0, lines = 0;
    if (auth) total += int(sizeof(kAuth) - 1) + userLength + 1 + passwordLength, ++lines;
    if (refererLength > 0) total += int(sizeof(kReferer) - 1) + refererLength, ++lines;
    if (contentTypeLength > 0) total += contentTypeLength, ++lines;
    return lines ? total + 2 * (lines - 1) : 0;
  }

  // Uses the same conditions and order as length(). It writes no closing NUL; the zeroed block
  // supplies that.
  void write(char* out) const {
    bool first = true;
    auto put = [&out](const char* bytes, int n) {
      if (n > 0) memcpy(out, bytes, size_t(n));
      out += n;
    };
    // The line break goes between lines and not after the last one, which matches 2 * (lines - 1)
    // in length().
    auto separate = [&]() {
      if (!first) put("\r\n", 2);
      first = false;
    };
    if (auth) {
      separate();
      put(kAuth, int(sizeof(kAuth) - 1));
      put(user, userLength);
      put(":", 1);
      put(password, passwordLength);
    }
    if (refererLength > 0) {
      separate();
      put(kReferer, int(sizeof(kReferer) - 1));
      put(referer, refererLength);
    }
    if (contentTypeLength > 0) {
      separate();
      // Written as it stands: ps_splitPostContent leaves the "Content-Type:" name in the text.
      put(contentType, contentTypeLength);
    }
  }

  // The line ps_getsend writes whenever an entry is found.
  void alwaysFrom(const auth_Entry* entry) {
    // No entry leaves the header without an Authorization line.
    if (!entry) return;
    auth = true;
    user = entry->user;
    userLength = textLength(entry->user);
    password = entry->password;
    passwordLength = textLength(entry->password);
  }
  // The top-level builders write it only when the user name or the password is not empty.
  void ifAnyFrom(const auth_Entry* entry) {
    alwaysFrom(entry);
    // An entry with both parts empty would otherwise send a line with nothing but a colon.
    if (auth && userLength == 0 && passwordLength == 0) auth = false;
  }
};

// Whether the referring page is of the request's own site. A page's address may carry what its site
// keeps for one visitor (the online service's pages carry the player's id), so it goes to no other site,
// as for the layout's picture requests.
bool refersWithinSite(const char* url, int urlLength, const char* referer, int refererLength) {
  // Both addresses come with a length, so copies with a NUL are made for the comparison. If a copy
  // fails the answer is false and the request goes without its Referer.
  char* target = copyBytes(url, urlLength);
  char* from = copyBytes(referer, refererLength);
  const bool same = target && from && url_sameOrigin(target, from);
  release(target);
  release(from);
  return same;
}

// One block: the record, the URL and the header text each with a NUL, then the body. A Referer goes
// only to the referring page's own site.
ps_Request* buildRequest(int tag, const char* url, int urlLength, const Header& given, const char* body, int bodyLength,
                         int* total) {
  // Works on a copy because the Referer may be dropped. This has to happen before the length is
  // taken, or the block would be sized for a line that is not written.
  Header header = given;
  if (header.refererLength > 0 && !refersWithinSite(url, urlLength, header.referer, header.refererLength)) {
    header.referer = nullptr;
    header.refererLength = 0;
  }
  const int headerLength = header.length();
  if (bodyLength < 0 || !body) bodyLength = 0;
  // A URL of 20, a header of 49 and a body of 10 bytes take the record plus 21 + 50 + 10 = 81
  // bytes. Without a header its NUL is left out too, and the body has none in any case, so its
  // reader must go by bodyLength.
  const size_t size =
      sizeof(ps_Request) + size_t(urlLength) + 1 + (headerLength ? size_t(headerLength) + 1 : 0) + size_t(bodyLength);
  // The zeroed block supplies the NULs after the URL and the header, and leaves the fields of
  // absent parts empty.
  ps_Request* request = static_cast<ps_Request*>(E_calloc(nullptr, size));
  if (!request) return nullptr;
  // The parts lie directly behind the record and its pointers lead into the same block, so one
  // E_free releases the whole request.
  char* at = reinterpret_cast<char*>(request + 1);
  request->requestTag = tag;
  request->urlLength = urlLength;
  request->url = at;
  memcpy(at, url, size_t(urlLength));
  at += urlLength + 1;
  if (headerLength) {
    request->headerLength = headerLength;
    request->header = at;
    header.write(at);
    at += headerLength + 1;
  }
  if (bodyLength) {
    request->bodyLength = bodyLength;
    request->body = at;
    memcpy(at, body, size_t(bodyLength));
  }
  *total = int(size);
  return request;
}

int send(int arg1, int arg2, int code, int arg3, int arg4, int length, ps_Request* request) {
  // Once queued the block belongs to the receiver and must not be touched here again.
  if (ps_commSend(MQ_IOM, arg1, arg2, code, arg3, arg4, length, request) == PS_OK) return PS_OK;
  // Not sent: the block is still ours.
  E_free(nullptr, request);
  return PS_ERROR;
}

int cutLength(int length, const char* url) {
  const int fragment = ps_fragmentIndex(length, url);
  return fragment > 0 ? fragment : length;
}

// Record and characters share one block, so a single release frees both. Returns NULL when memory
// runs out.
ps_Text* newText(const char* bytes, int length) {
  if (length < 0) length = 0;
  ps_Text* text = static_cast<ps_Text*>(E_malloc(nullptr, sizeof(ps_Text) + size_t(length) + 1));
  if (!text) return nullptr;
  text->length = length;
  text->bytes = reinterpret_cast<char*>(text + 1);
  if (length) memcpy(text->bytes, bytes, size_t(length));
  text->bytes[length] = 0;
  return text;
}

void replaceText(ps_Text*& field, const char* bytes, int length) {
  // The copy is made before the old text is released, because the bytes may lie inside that text:
  // resend() passes the stored URL and referer back in.
  ps_Text* text = bytes ? newText(bytes, length) : nullptr;
  release(field);
  field = text;
}

// The URL of a top-level request without fragment and credentials; `auth` becomes the entry to use.
char* topLevelURL(int urlLength, const char* url, const auth_Entry** auth) {
  const int cut = cutLength(urlLength, url);
  // If the URL carried credentials, the entry is looked up anew for the cleaned address and
  // replaces the caller's, even when nothing is found.
  if (char* taken = ps_takeUserInfo(url, cut)) {
    *auth = auth_find(taken);
    return taken;
  }
  char* copy = copyBytes(url, cut);
  // An entry given by the caller is kept; the lookup fills in only for a missing one. The returned
  // copy is the caller's to release.
  if (copy && !*auth) *auth = auth_find(copy);
  return copy;
}

void rememberTopRequest(int sessionID, int tag, int urlLength, const char* url, int refererLength,
                        const char* referer) {
  // resend() rebuilds a refused request from these values, and drainRefused() uses the session ID
  // to tell whether the request is still out. The URL is kept as given, with its fragment.
  ps_state.lastSessionID = sessionID;
  ps_state.lastRequestTag = tag;
  replaceText(ps_state.lastURL, url, urlLength);
  replaceText(ps_state.lastReferer, referer ? referer : "", referer ? refererLength : 0);
  ps_state.headerSeen = 0;
  pl_clear(ps_state.pageList);
}

int getRequest(HST_Node* node, const char* url, int urlLength, int mode, int kind) {
  char* cut = copyBytes(url, urlLength);
  if (!cut) {
    ps_err("(char*)E_malloc(ps_getsend: urlstring_p) failed");
    return PS_ERROR;
  }
  Header header;
  // The credentials found go to the node as well as into the header, so the node records what its
  // request was sent with.
  if (const auth_Entry* entry = auth_find(cut)) {
    HST_setAuthUser(node, entry->user, textLength(entry->user));
    HST_setAuthPassword(node, entry->password, textLength(entry->password));
    header.alwaysFrom(entry);
  }
  header.referer = HST_getReferer(node);
  header.refererLength = HST_getRefererLength(node);
  int total = 0;
  ps_Request* request = buildRequest(0, cut, urlLength, header, nullptr, 0, &total);
  release(cut);
  if (!request) {
    ps_err("(char*)E_malloc(ps_getsend) failed");
    return PS_ERROR;
  }
  // This number names the kind of external, 1 for a style sheet and 2 for a script; the receiving
  // handlers tell externals apart by the same values in arg4, with 0 for the page.
  const int resource = kind == PS_KIND_STYLE ? 1 : kind == PS_KIND_SCRIPT ? 2 : 0;
  return send(HST_getSessionID(node), kind == PS_KIND_DOCUMENT ? 1 : 0, PS_IOM_GET, mode, resource, total, request);
}

void prepareGet(HST_Node* node) {
  // The node becomes a plain GET. Without clearing the flag and the data, a repeat after a
  // password dialog would be sent as a POST.
  if (HST_getPostData(node)) HST_freePostData(node);
  HST_setPostFlag(node, 0);
  HST_setState(node, HST_STATE_REQUESTED);
  // An existing ID is kept, because redirect records and incoming answers are matched by it.
  if (HST_getSessionID(node) == 0) HST_setSessionID(node, ps_newSessionID());
}

}  // namespace

int ps_fragmentIndex(int count, const char* url) {
  // Returns 0 both for "no fragment" and for a '#' in first place, so callers can use just a
  // positive result as an index.
  if (!url || count <= 0) return 0;
  const void* hash = memchr(url, '#', size_t(count));
  return hash ? int(static_cast<const char*>(hash) - url) : 0;
}

char* ps_takeUserInfo(const char* url, int length) {
  if (!url || length <= 0) return nullptr;
  const char* result = url_extractCredentials(url, length);
  // Getting the same pointer back means that the URL held no credentials. Any other result is a
  // separate block that the caller must release.
  return result == url ? nullptr : const_cast<char*>(result);
}

int ps_splitPostContent(const char* content, int length, char** contentType, int* contentTypeLength, char** body,
                        int* bodyLength) {
  *contentType = *body = nullptr;
  *contentTypeLength = *bodyLength = 0;
  // The outputs were cleared just before, so empty content and a failed copy both leave them NULL
  // and 0.
  if (!content || length <= 0) return PS_OK;
  const char* bodyStart = content;
  int typeLength = 0;
  // Content that does not start with this name, in any letter case, is all body.
  if (length >= 13 && strncasecmp(content, "Content-Type:", 13) == 0) {
    // Assumes at first that there is no blank line, in which case everything is the type and the
    // body is empty; the loop corrects this when it finds one.
    typeLength = length;
    bodyStart = content + length;
    for (int i = 0; i + 4 <= length; ++i) {
      if (memcmp(content + i, "\r\n\r\n", 4) == 0) {
        // For "Content-Type: a/b\r\n\r\nx=1" the break is at 17, so the type has 17 characters,
        // the body starts at 21 and has 3.
        typeLength = i;
        bodyStart = content + i + 4;
        break;
      }
    }
  }
  const int restLength = int(content + length - bodyStart);
  char* type = typeLength ? copyBytes(content, typeLength) : nullptr;
  char* rest = restLength ? copyBytes(bodyStart, restLength) : nullptr;
  // A half-finished split is undone, so the caller gets both parts or neither.
  if ((typeLength && !type) || (restLength && !rest)) {
    release(type);
    release(rest);
    return PS_ERROR;
  }
  *contentType = type;
  *contentTypeLength = typeLength;
  *body = rest;
  *bodyLength = restLength;
  return PS_OK;
}

int ps_getsend(HST_Node* node, int mode, int kind) {
  if (!node) return PS_ERROR;
  prepareGet(node);
  const char* uri = HST_getCurURI(node);
  if (!uri) return PS_ERROR;
  return getRequest(node, uri, cutLength(HST_getCurURILength(node), uri), mode, kind);
}

int ps_LocationGetSend(HST_Node* node) {
  if (!node) return PS_ERROR;
  // Looked up by session ID, so a node without a redirect record cannot be sent from here and is
  // left unchanged.
  const ps_Redirect* redirect = ps_findRedirect(HST_getSessionID(node));
  if (!redirect || !redirect->location) {
    ps_err("(char*)E_malloc(ps_LocationGetSend: urlstring_p) failed");
    return PS_ERROR;
  }
  prepareGet(node);
  const int mode = HST_getLoadMode(node) == 1 ? 2 : ps_state.requestMode;
  int kind;
  // The record keeps the words of the redirect message. wordB names an external, 2 for a script
  // and any other non-zero value for a style sheet; only at 0 does wordA decide between document,
  // text and style.
  if (redirect->wordB == 2) {
    kind = PS_KIND_SCRIPT;
  } else if (redirect->wordB != 0) {
    kind = PS_KIND_STYLE;
  } else {
    kind = redirect->wordA == 1 ? PS_KIND_DOCUMENT : redirect->wordA == 0 ? PS_KIND_TEXT : PS_KIND_STYLE;
  }
  return getRequest(node, redirect->location, textLength(redirect->location), mode, kind);
}

int ps_HeadSend(int urlLength, const char* url, int refererLength, const char* referer, const auth_Entry* auth,
                int sessionID, int tag) {
  if (!url || urlLength < 0) return 0;
  // The pending submission is now continued with a GET. Changing its method keeps resend() from
  // repeating it as a POST after a password dialog.
  if (ps_state.submitting == 1 && ps_state.submitRecord && ps_state.submitRecord->method == 1) {
    ps_state.submitRecord->method = 0;
  }
  char* sent = topLevelURL(urlLength, url, &auth);
  if (!sent) {
    ps_err("Parser : E_malloc(ps_HeadSend) failed");
    return 1;
  }
  Header header;
  header.ifAnyFrom(auth);
  header.referer = referer;
  header.refererLength = referer ? refererLength : 0;
  int total = 0;
  ps_Request* request = buildRequest(tag, sent, textLength(sent), header, nullptr, 0, &total);
  release(sent);
  if (!request) {
    ps_err("Parser : E_malloc(ps_HeadSend) failed");
    return 1;
  }
  // A redirect passes its session ID and keeps it; with 0 the request starts a session of its own.
  const int session = sessionID ? sessionID : ps_newSessionID();
  send(session, 1, PS_IOM_GET, ps_state.requestMode, 0, total, request);
  // Comes after the sending, since url and referer may point into the very texts that are replaced
  // here.
  rememberTopRequest(session, tag, urlLength, url, refererLength, referer);
  return 1;
}

int ps_postsend(int urlLength, const char* url, int refererLength, const char* referer, const auth_Entry* auth,
                int contentTypeLength, const char* contentType, int bodyLength, const char* body, int sessionID,
                int tag) {
  if (!url || urlLength < 0) return PS_ERROR;
  // The cleaned copy is used for the request, while the address as given is what is remembered
  // afterwards.
  char* sent = topLevelURL(urlLength, url, &auth);
  if (!sent) {
    ps_err("Parser : E_malloc(ps_postsend) failed");
    return PS_ERROR;
  }
  // Taken from the cleaned address, so a fragment cannot hide the file extension.
  ps_state.mimeType = mime_getTypeByExtension(sent);
  Header header;
  header.ifAnyFrom(auth);
  header.referer = referer;
  header.refererLength = referer ? refererLength : 0;
  header.contentType = contentType;
  header.contentTypeLength = contentType ? contentTypeLength : 0;
  int total = 0;
  ps_Request* request = buildRequest(tag, sent, textLength(sent), header, body, bodyLength, &total);
  release(sent);
  if (!request) {
    ps_err("Parser : E_malloc(ps_postsend) failed");
    return PS_ERROR;
  }
  const int session = sessionID ? sessionID : ps_newSessionID();
  const int result = send(session, 1, PS_IOM_POST, 0, 0, total, request);
  rememberTopRequest(session, tag, urlLength, url, refererLength, referer);
  return result;
}

int ps_postsend_history(HST_Node* node, int mode) {
  if (!node || !HST_getCurURI(node)) return PS_ERROR;
  HST_setPostFlag(node, 1);
  // May be NULL; the request then goes out as a POST without a content type or body.
  const HST_PostData* post = HST_getPostData(node);
  HST_setState(node, HST_STATE_REQUESTED);
  // A node that already has a session keeps it, so the answer finds the same node.
  if (HST_getSessionID(node) == 0) HST_setSessionID(node, ps_newSessionID());
  const char* uri = HST_getCurURI(node);
  char* url = copyBytes(uri, cutLength(HST_getCurURILength(node), uri));
  if (!url) {
    ps_err("(char*)E_malloc(ps_postsend_history : urlstring_p) failed");
    return PS_ERROR;
  }
  ps_state.mimeType = mime_getTypeByExtension(url);
  Header header;
  header.alwaysFrom(auth_find(url));
  header.referer = HST_getReferer(node);
  header.refererLength = HST_getRefererLength(node);
  if (post) {
    header.contentType = post->contentType;
    header.contentTypeLength = post->contentType ? post->contentTypeLength : 0;
  }
  int total = 0;
  ps_Request* request =
      buildRequest(0, url, textLength(url), header, post ? post->body : nullptr, post ? post->bodyLength : 0, &total);
  release(url);
  if (!request) {
    ps_err("(char*)E_malloc(ps_postsend_history) failed");
    return PS_ERROR;
  }
  return send(HST_getSessionID(node), 1, PS_IOM_POST, mode, 0, total, request);
}

int ps_submit(ps_Body* body) {
  ps_SubmitRecord* record = static_cast<ps_SubmitRecord*>(body->payload.get());
  // Nothing was submitted, so the earlier submission and the echo words stay as they were.
  if (!record) return ps_state.state;
  // Kept for the later messages to the UI, which send them back so that it can match them to this
  // submission.
  ps_state.ps_uiEcho[0] = body->arg1;
  ps_state.ps_uiEcho[1] = body->arg4;
  // This copy serves only to find the type by its extension; the request builders make their own.
  char* url = copyBytes(record->url ? record->url : "", record->url ? record->urlLength : 0);
  ps_state.mimeType = url ? mime_getTypeByExtension(url) : MIME_UNKNOWN;
  if (record->method == 0) {
    ps_HeadSend(record->urlLength, record->url, record->refererLength, record->referer, nullptr, 0, record->requestTag);
  } else if (record->method == 1) {
    char *type = nullptr, *data = nullptr;
    int typeLength = 0, dataLength = 0;
    ps_splitPostContent(record->post, record->postLength, &type, &typeLength, &data, &dataLength);
    ps_postsend(record->urlLength, record->url, record->refererLength, record->referer, nullptr, typeLength, type,
                dataLength, data, 0, record->requestTag);
    release(type);
    release(data);
  } else {
    // An unknown method sends nothing. The record is freed here because it is not going to be
    // stored, and the state stays as it is.
    ps_err("ps_submit (PS_SUBMIT_NODE_type_ERROR) failed.");
    release(url);
    E_free(nullptr, record);
    return ps_state.state;
  }
  release(url);
  ps_state.lastRequestTag = record->requestTag;
  ps_state.submitting = 1;
  ps_state.historyNavigation = 0;
  ps_state.submitOpenKind = record->openKind;
  // A missing target is stored as an empty text, not as NULL. The new text is made before the old
  // one is released.
  ps_Text* target = newText(record->target ? record->target : "", record->target ? record->targetLength : 0);
  release(ps_state.submitTargetName);
  ps_state.submitTargetName = target;
  // The comparison keeps a record that is submitted a second time from being freed just before it
  // is stored again.
  if (ps_state.submitRecord && ps_state.submitRecord != record) E_free(nullptr, ps_state.submitRecord);
  // The record passes from the message to ps_state and must stay alive after the sending, as
  // resend() reads the method and post data from it.
  ps_state.submitRecord = record;
  ps_commSend(MQ_UI, ps_state.ps_uiEcho[0], 0, PS_UI_LOADING, 0, ps_state.ps_uiEcho[1], 0, nullptr);
  return PS_ST_TOP_REQUEST;
}

// ---- Redirect records

int ps_setRedirect(int sessionID, int wordA, int wordB, int length, const char* text) {
  // Copied first, so that when memory runs out an existing record keeps its old address and count.
  char* copy = copyBytes(text ? text : "", text ? length : 0);
  if (!copy) return PS_ERROR;
  ps_Redirect* record = ps_findRedirect(sessionID);
  if (record) {
    // Counts the redirects after the first; ps_i2D06 compares it with its limit.
    record->useCount += 1;
    release(record->location);
  } else {
    // The zeroed record starts with a count of 0 and no successor, which makes it fit to be the
    // last of the list.
    record = static_cast<ps_Redirect*>(E_calloc(nullptr, sizeof(ps_Redirect)));
    if (!record) {
      release(copy);
      return PS_ERROR;
    }
    record->sessionID = sessionID;
    ps_Redirect** link = &gRedirects;
    while (*link) link = &(*link)->next;
    *link = record;
  }
  record->wordA = wordA;
  record->wordB = wordB;
  record->location = copy;
  return PS_OK;
}

// The record stays owned by the list. Its address is replaced by the next redirect of the same
// session, so a pointer to that text must not be kept across ps_setRedirect.
ps_Redirect* ps_findRedirect(int sessionID) {
  for (ps_Redirect* r = gRedirects; r; r = r->next) {
    if (r->sessionID == sessionID) return r;
  }
  return nullptr;
}

void ps_freeRedirects() {
  while (gRedirects) {
    // The successor is read before the record is freed. Emptying the list also forgets the counts,
    // so a session redirected later starts again from 0.
    ps_Redirect* next = gRedirects->next;
    release(gRedirects->location);
    E_free(nullptr, gRedirects);
    gRedirects = next;
  }
}
