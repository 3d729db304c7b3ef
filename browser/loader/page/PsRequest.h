// The page request builders: every page, frame, script and style sheet the browser loads goes to the
// I/O manager as a `ps_Request` (its code 2 for GET, 3 for POST), built from a history node or from a
// form submission. The URL goes without its fragment and without credentials written into it; the
// header text holds "Authorization" (Basic credentials from the auth cache), "Referer" and, for a POST,
// "Content-Type" lines, separated by CR LF, without a final CR LF.
//
// A request is one block of the default pool: the record, then the URL, the header text and the body.
// The message's payload length is the size of that whole block.
#pragma once

#include <cstdint>

struct HST_Node;
struct auth_Entry;
struct ps_Body;

struct ps_Request {
  int32_t reserved[3];  // 0
  int32_t requestTag;
  int32_t urlLength;
  char* url;
  int32_t headerLength;  // 0 when there is none
  char* header;          // NULL when none
  int32_t bodyLength;
  char* body;  // NULL when none
};

// The submission record the layout task builds for a form (and the host side for re-posts).
struct ps_SubmitRecord {
  uint16_t openKind;
  int32_t method;  // 0 GET, 1 POST
  int32_t requestTag;
  int32_t urlLength;
  char* url;
  int32_t refererLength;
  char* referer;
  int32_t targetLength;
  char* target;
  int32_t postLength;
  char* post;  // POST: "Content-Type: ..." CR LF CR LF body; GET: the form data and the URL's fragment
};

// One redirect per session id.
struct ps_Redirect {
  int sessionID;
  int wordA;  // words 2 and 5 of the redirected request
  int wordB;
  int useCount;
  char* location;
  ps_Redirect* next;
};

// Resource kinds of ps_getsend.
constexpr int PS_KIND_DOCUMENT = 0;
constexpr int PS_KIND_STYLE = 1;
constexpr int PS_KIND_TEXT = 2;
constexpr int PS_KIND_SCRIPT = 3;

int ps_getsend(HST_Node* node, int mode, int kind);
int ps_LocationGetSend(HST_Node* node);
int ps_HeadSend(int urlLength, const char* url, int refererLength, const char* referer, const auth_Entry* auth,
                int sessionID, int tag);
int ps_postsend(int urlLength, const char* url, int refererLength, const char* referer, const auth_Entry* auth,
                int contentTypeLength, const char* contentType, int bodyLength, const char* body, int sessionID,
                int tag);
int ps_postsend_history(HST_Node* node, int mode);
int ps_submit(ps_Body* body);

// The URL without the user name and password of its authority, in a new block, once they are stored in
// the auth cache; NULL when the URL carries none.
char* ps_takeUserInfo(const char* url, int length);
int ps_fragmentIndex(int count, const char* url);
int ps_splitPostContent(const char* content, int length, char** contentType, int* contentTypeLength, char** body,
                        int* bodyLength);

int ps_setRedirect(int sessionID, int wordA, int wordB, int length, const char* text);
ps_Redirect* ps_findRedirect(int sessionID);
void ps_freeRedirects();
