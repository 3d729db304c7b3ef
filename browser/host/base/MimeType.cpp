// The MIME table and its lookups (see MimeType.h).
#include "browser/host/base/MimeType.h"

#include <strings.h>

#include <cstring>

#include "browser/host/os/EMem.h"

namespace {

// Gives a block back to the default pool; null is nothing to give.
void release(void* p) {
  if (p) E_free(nullptr, p);
}

const char* const kBmp[] = {"bmp", nullptr};
const char* const kGif[] = {"gif", nullptr};
const char* const kJpeg[] = {"jpe", "jpeg", "jpg", nullptr};
const char* const kPng[] = {"png", nullptr};
const char* const kHtml[] = {"htm", "html", nullptr};
const char* const kText[] = {"txt", nullptr};
const char* const kServer[] = {"cgi", "asp", "jsp", nullptr};
const char* const kMedia[] = {"midi", "mid", "wav", "mp3", "mpeg", "mpg", "au",
                              "kid",  "zip", "jar", "jad", "lzh",  "asf", nullptr};

}  // namespace

// Both lookups walk the rows in order and stop at the id -1 row, so that row must stay last. The
// rows with a null name can be reached by extension alone.
const mime_Row mime_table[] = {
    {MIME_OCTET_STREAM, "application/octet-stream", nullptr},
    {MIME_IMAGE_BMP, "image/bmp", kBmp},
    {MIME_IMAGE_GIF, "image/gif", kGif},
    {MIME_IMAGE_JPEG, "image/jpeg", kJpeg},
    {MIME_IMAGE_PNG, "image/png", kPng},
    {MIME_TEXT_HTML, "text/html", kHtml},
    {MIME_TEXT_PLAIN, "text/plain", kText},
    {MIME_SERVER_PAGE, nullptr, kServer},
    {MIME_MEDIA, nullptr, kMedia},
    {MIME_UNKNOWN, nullptr, nullptr},
};

int mime_getTypeByExtension(const char* name) {
  if (!name) return MIME_UNKNOWN;
  const size_t len = strlen(name);
  char* copy = static_cast<char*>(E_malloc(nullptr, len + 1));
  if (!copy) return MIME_UNKNOWN;
  // The cuts below write into the text, so they work on a copy.
  memcpy(copy, name, len + 1);
  // "a.gif?v=1.2#x.png" becomes "a.gif?v=1.2", then "a.gif"; without the cuts the last "." would
  // be found in the fragment or query.
  if (char* p = strchr(copy, '#')) *p = 0;
  if (char* p = strchr(copy, '?')) *p = 0;
  int id = MIME_UNKNOWN;
  const char* dot = strrchr(copy, '.');
  if (!dot) {
    id = MIME_TEXT_HTML;
  } else {
    // The `break` below leaves just the inner loop; the test of `id` is what ends the walk over
    // the rows.
    for (const mime_Row* row = mime_table; row->id != MIME_UNKNOWN && id == MIME_UNKNOWN; ++row) {
      for (const char* const* ext = row->extensions; ext && *ext; ++ext) {
        if (strcasecmp(*ext, dot + 1) == 0) {
          id = row->id;
          break;
        }
      }
    }
  }
  release(copy);
  return id;
}

int mime_getTypeByName(const char* mediaType) {
  if (!mediaType) return MIME_UNKNOWN;
  for (const mime_Row* row = mime_table; row->id != MIME_UNKNOWN; ++row) {
    // Rows without a name are passed over, since strcasecmp needs two texts. The whole text must
    // match: "text/html; charset=utf-8" gives -1.
    if (row->name && strcasecmp(row->name, mediaType) == 0) return row->id;
  }
  return MIME_UNKNOWN;
}

int mime_isKnownName(const char* mediaType) { return mediaType && mime_getTypeByName(mediaType) != MIME_UNKNOWN; }

int mime_hasKnownExtension(const char* name) {
  if (!name) return 0;
  // A name without a "." passes at once, in line with the text/html answer it gets from
  // mime_getTypeByExtension.
  return !strchr(name, '.') || mime_getTypeByExtension(name) != MIME_UNKNOWN;
}
