// Pictures of a page: IMG, image OBJECT and image INPUT sources and background pictures are fetched by
// the layout task from the I/O manager, decoded once per URL and document, shared by every box that
// names the URL, and fitted to their boxes. The first arrival of a picture may change box sizes and lay
// the document out again. A document's picture list holds one entry per URL; the entry owns the decoded
// picture and lists the boxes waiting on it. Everything here runs on the layout thread.
#pragma once

#include <cstdint>

#include "browser/host/os/OSTimer.h"
#include "browser/layout/LoBox.h"
#include "browser/loader/page/PsTask.h"

struct img_Obj;
struct anm_Obj;
struct lo_Request;

// Formats of a decoded picture, as the view's format detection names them.
enum lo_PictureFormat : int {
  LO_PICTURE_GIF = 1,
  LO_PICTURE_ANIMATED = 2,
  LO_PICTURE_PNG = 3,
  LO_PICTURE_JPEG = 4,
};

struct lo_Picture {
  int format;          // lo_PictureFormat
  img_Obj* image;      // the still image, or the animation's current frame
  anm_Obj* animation;  // animated pictures only
  OS_timespec delay;   // how long the current frame is shown
  OS_timespec shown;   // when the current frame was shown
  int finished;        // 1 once an animation reached a frame that holds for good
  int builtin;         // 1 for the task's own pictures, which are never released with an entry
};

// States of a picture-list entry.
enum lo_EntryState : int { LO_ENTRY_WAITING = 0, LO_ENTRY_READY = 1, LO_ENTRY_FAILED = 2 };

struct lo_ImageEntry {
  lo_ImageEntry* next;
  lo_ImageEntry* prev;
  int loaded;  // 1 once data or a failure arrived
  char* url;   // owned
  lo_Picture* picture;
  int word;
  int state;           // lo_EntryState
  lo_BoxList waiting;  // the boxes that show or wait for the picture
};

// The picture list of a document (lo_DocumentData.pictures).
struct lo_ImageList {
  int words[2];
  lo_ImageEntry* first;
  lo_ImageEntry* last;
};

// The task's own pictures (lo_state.images): the placeholder and the broken mark, 14 x 14, and the
// three list bullets, 16 x 16.
enum lo_BuiltinPicture : int {
  LO_PICTURE_PLACEHOLDER = 0,
  LO_PICTURE_BROKEN = 1,
  LO_PICTURE_DISC = 2,
  LO_PICTURE_CIRCLE = 3,
  LO_PICTURE_SQUARE = 4,
};
constexpr int LO_PICTURE_BUILTIN_SIDE = 14;
constexpr int LO_PICTURE_BULLET_SIDE = 16;

// Results of lo_requestImage.
enum lo_RequestResult : int { LO_PICTURE_PENDING = 0, LO_PICTURE_APPLIED = 1, LO_PICTURE_RESIZED = 2 };

// ---- Built-in pictures

void lo_builtinPictures();  // makes the placeholder and broken-image pictures (start)
void lo_freeBuiltinPictures();
lo_Picture* lo_builtinPicture(int which);  // lo_BuiltinPicture; NULL before the start

// ---- Decoded pictures

lo_Picture* lo_decodePicture(const uint8_t* data, int length);  // NULL when not a picture
lo_Picture* lo_decodePictureFile(const char* path);
// The current image's size; answers 1 for an animated picture.
int lo_pictureSize(const lo_Picture* picture, int* width, int* height);
void lo_releasePicture(lo_Picture* picture);  // built-in pictures are kept
// Moves an animated picture on when its frame's delay has passed since it was shown: 1 when the frame
// changed.
int lo_pictureStep(lo_Picture* picture, const OS_timespec& now);
// Back to the first frame, shown now: 1, or 0 for a still or finished picture.
int lo_pictureRestart(lo_Picture* picture, const OS_timespec& now);

// ---- The picture list

lo_ImageList* lo_imageListOf(lo_Box* document);  // made on first use; NULL on no memory
lo_ImageEntry* lo_findImageEntry(lo_ImageList* list, const char* url);
// Adds the box to the entry of the URL (made when missing); NULL on no memory.
lo_ImageEntry* lo_imageEntryAdd(lo_ImageList* list, lo_Box* box, const char* url);
void lo_imageEntryLeave(lo_ImageEntry* entry, lo_Box* box);
void lo_freeImageList(lo_Box* document);
// Forgets a box that is being freed: its waiting places and the requests that name it.
void lo_pictureForgetBox(lo_Box* box);

// ---- Requests and answers

int lo_requestImage(lo_Box* box, const char* url, int session);  // lo_RequestResult
// A background picture (BACKGROUND, background-image): the reference resolved against the document's
// base and requested for the box; nothing while pictures are off.
void lo_requestBackground(lo_Box* box, const char* reference);
// The document's base URL: its BASE element's, else its page's address (owned; NULL when none).
char* lo_documentBase(lo_Box* document);
// Queues a picture request to the I/O manager; NULL when refused or out of memory.
lo_Request* lo_requestURL(lo_Box* box, const char* url, int session, int loadMode, int secondary, const char* referrer,
                          const char* user, const char* password);
// The request's header text: the referrer and the stored credential go only to the referring page's
// own origin. Owned text, NULL when there is nothing to send.
char* lo_requestHeaders(const char* url, const char* origin, const char* referrer, const char* user,
                        const char* password);
int lo_sameOrigin(const char* a, const char* b);  // 1 when scheme, host and port agree

void lo_bindPicture(lo_Box* box, lo_Picture* picture);
int lo_fitPicture(lo_Box* box, lo_Picture* picture, int width, int height);  // 1 when the size changed
int lo_applyPicture(lo_ImageEntry* entry, lo_Picture* picture, int final);
void lo_markBroken(lo_ImageEntry* entry);
int lo_imageData(lo_Request* request, lo_Box* box, const uint8_t* data, int length, int final);
int lo_imageFailed(lo_Request* request, lo_Box* box);
// Where a response's body starts: after the first CR LF CR LF, else after the first LF LF, else 0.
int lo_findHeaderEnd(const uint8_t* data, int length);

// The I/O manager's messages (0x501-0x506) and the script's picture source change (0x80e).
void lo_pictureMessage(ps_Body* body, int mode);
void lo_pictureSourceChange(ps_Body* body);

// The "proc:" image list of a page's document (message 0x3c): the count, then for each image box whose
// source was deferred {x, y, width, height, URL length, URL} (32-bit words, the URL a pool reference to
// its text further on), then the texts, each ending in a NUL. Each URL moves into the list, so a box
// is reported once. NULL when no memory could be had (the URLs stay in their boxes).
int32_t* lo_procImageList(int session, int* length);
