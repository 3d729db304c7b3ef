// The browser's resource types: `mime_Type` ids from a URL's or file's extension or from an HTTP media
// type, over one table. All comparisons ignore ASCII case.
#pragma once

// Ids of the table; -1 also stands for an unknown type in the lookups' results.
enum mime_Type {
  MIME_UNKNOWN = -1,
  MIME_OCTET_STREAM = 0,
  MIME_IMAGE_BMP = 1,
  MIME_IMAGE_GIF = 2,
  MIME_IMAGE_JPEG = 3,
  MIME_IMAGE_PNG = 4,
  MIME_TEXT_HTML = 5,
  MIME_TEXT_PLAIN = 6,
  MIME_SERVER_PAGE = 20,  // server-side script pages (no media type)
  MIME_MEDIA = 21,        // media and archives (no media type)
};

// One row: id, media type name (or null), null-terminated extensions (or null). Ended by id -1.
struct mime_Row {
  int id;
  const char* name;
  const char* const* extensions;
};
extern const mime_Row mime_table[];

// The type of a URL or file name by the extension after its last "." (once cut at its first "#" and
// then its first "?"): 5 (text/html) without a ".", -1 for an extension of no row or when out of memory.
int mime_getTypeByExtension(const char* name);
// The id of a media type name; -1 for null or an unknown name.
int mime_getTypeByName(const char* mediaType);
// 1 when a row has that media type name, else 0.
int mime_isKnownName(const char* mediaType);
// 1 when the name holds no "." or its extension is in the table, else 0.
int mime_hasKnownExtension(const char* name);
