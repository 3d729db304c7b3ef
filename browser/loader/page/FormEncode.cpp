// Form submission encoding (see FormEncode.h).
#include "browser/loader/page/FormEncode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "browser/host/base/LstBuf.h"
#include "browser/host/os/EMem.h"
#include "browser/host/os/FileLayer.h"
#include "browser/host/view/FormControl.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/dom/DomNode.h"

namespace {

// Turns a form's controls into the text of a submission and puts controls back to their defaults.
// form_encode walks the form's control list, addControl decides per control whether and what it
// contributes, and form_addEntry converts, escapes and links each pair onto the data set.
// form_serialize then runs the urlencoded or multipart writer twice, once to count and once to
// write, and the data set is freed before the result is handed out. Whether the set is multipart
// must be settled before the first entry is added, because escaping happens on entry. The list of
// paths allowed for upload is shared by the whole process under one lock.
constexpr struct {
  const char* extension;
  const char* type;
} kFileTypes[] = {
    {".txt", "text/plain"}, {".html", "text/html"}, {".htm", "text/html"},   {".xml", "text/xml"},
    {".css", "text/css"},   {".gif", "image/gif"},  {".jpeg", "image/jpeg"}, {".jpg", "image/jpeg"},
    {".png", "image/png"},  {".bmp", "image/bmp"},
};
constexpr const char* kOctetStream = "application/octet-stream";

// The paths the user chose through the host's file dialog.
std::mutex gUploadLock;
// Guarded by gUploadLock. Paths are compared byte for byte and stay until form_clearUploads, so
// one choice covers later submissions too; a path added twice changes nothing for a lookup.
std::vector<std::string> gUploads;

// An attribute of an element by its ASCII name; the empty string when absent (points into the node).
dom_String attribute(dom_Node* element, const char* name) {
  dom_String n = dom_strFromASCII(name);
  dom_String v = dom_getAttribute(element, &n);
  dom_freeString(&n);
  return v;
}

// Tells an attribute that is present but empty from one that is absent, which attribute() cannot
// do. A checkbox with VALUE="" therefore sends an empty value, while one without VALUE sends "on".
bool hasAttribute(dom_Node* element, const char* name) {
  dom_String n = dom_strFromASCII(name);
  const int has = dom_hasAttribute(element, &n);
  dom_freeString(&n);
  return has == 1;
}

bool named(dom_Node* element, const char* tag) {
  dom_String t = dom_getTagName(element);
  return dom_strcaseeqC(&t, tag) == 0;
}

bool equalsFolded(const dom_String& s, const char* c) { return dom_strcaseeqC(&s, c) == 0; }

// Converts a text to the character code and, unless multipart, percent-encodes it.
char* encodeText(const dom_String* s, int code, bool escape) {
  // The conversion comes before the escaping, so percent codes stand for bytes of the page's
  // character code and a character of several bytes becomes several codes. The text "a b&" becomes
  // "a+b%26".
  char* bytes = dom_strToCharset(s, code);
  if (!bytes || !escape) return bytes;
  const size_t n = strlen(bytes);
  // Three bytes is the longest form of one byte ("%26"), and the extra one holds the final NUL.
  // form_escapeByte ends each piece with a NUL, which the next piece overwrites.
  auto* out = static_cast<char*>(E_malloc(nullptr, n * 3 + 1));
  if (out) {
    char* p = out;
    for (size_t i = 0; i < n; ++i) {
      form_escapeByte(p, uint8_t(bytes[i]));
      p += strlen(p);
    }
  }
  E_free(nullptr, bytes);
  return out;
}

// Adds a pair whose value is UTF-8 bytes (a control's text).
int addUtf8(form_DataSet* set, const dom_String* name, const char* utf8, form_File* file) {
  dom_String v = dom_strFromUTF8(utf8 ? utf8 : "");
  // Text went in but nothing came out, so the conversion failed; without this test the control
  // would be sent with an empty value instead of reporting the failure.
  if (utf8 && *utf8 && dom_strLength(&v) == 0) return FORM_NO_MEMORY;
  const int r = form_addEntry(set, name, &v, file);
  dom_freeString(&v);
  return r;
}

// A control's text (UTF-8, default pool), or NULL on no memory.
char* controlText(lo_Box* box) {
  // The first call, without a buffer, only asks for the length. A zero or negative answer still
  // yields an allocated empty string, so NULL means no memory and nothing else, and the caller
  // frees the result in every other case.
  const int n = fctl_getText(box, nullptr, 0);
  auto* buf = static_cast<char*>(E_malloc(nullptr, size_t(n > 0 ? n : 0) + 1));
  if (!buf) return nullptr;
  buf[0] = 0;
  if (n > 0) fctl_getText(box, buf, n);
  return buf;
}

// A select counts as a list with MULTIPLE or with a SIZE above 1: SIZE="4" is a list, while
// SIZE="1", no SIZE or an unreadable one is a drop-down. addSelect and form_reset both rely on
// this to choose between per-option state and a single selected index.
bool isListBox(dom_Node* select) {
  if (hasAttribute(select, "MULTIPLE")) return true;
  dom_String size = attribute(select, "SIZE");
  char* digits = dom_strToUTF8(&size);
  const bool many = digits && std::atoi(digits) > 1;
  if (digits) E_free(nullptr, digits);
  return many;
}

// Walks all OPTION elements below the select, nested ones included, in tree order. A list asks the
// control about each option and may add several pairs under one name; a drop-down adds at most the
// one at the selected index, and a negative index adds nothing.
int addSelect(form_DataSet* set, dom_Node* select, lo_Box* box, const dom_String* name) {
  const bool list = isListBox(select);
  const int chosen = list ? -1 : fctl_getSelectedIndex(box);
  if (!list && chosen < 0) return 0;
  int index = 0;
  for (dom_Node* n = dom_nextInTree(select, select); n; n = dom_nextInTree(n, select)) {
    if (dom_getNodeType(n) != DOM_ELEMENT_NODE || !named(n, "OPTION")) continue;
    const bool on = list ? fctl_isOptionSelected(box, index) == 1 : index == chosen;
    if (on) {
      int r = 0;
      if (hasAttribute(n, "VALUE")) {
        dom_String v = attribute(n, "VALUE");
        r = form_addEntry(set, name, &v, nullptr);
      } else {
        char* text = fctl_getOptionText(box, index);
        r = addUtf8(set, name, text ? text : "", nullptr);
        // The option's text comes from the host side and goes back through E_hostFree, not through
        // E_free as the other texts here do.
        if (text) E_hostFree(text);
      }
      if (r) return r;
    }
    // Counts every OPTION, selected or not, because the position in the tree is the index the
    // control knows the option by. Skipping one would shift all later options.
    ++index;
  }
  return 0;
}

// Adds the click position as two entries. An image named "map" clicked at 12,34 gives map.x=12 and
// map.y=34; without a name the fields are plain x and y.
int addImage(form_DataSet* set, const dom_String* name, int x, int y) {
  char* base = dom_strToUTF8(name);
  if (!base) return FORM_NO_MEMORY;
  const int values[2] = {x, y};
  for (int k = 0; k < 2; ++k) {
    std::string field = *base ? std::string(base) + (k ? ".y" : ".x") : std::string(k ? "y" : "x");
    char number[16];
    snprintf(number, sizeof number, "%u", unsigned(values[k]));
    dom_String n = dom_strFromUTF8(field.c_str());
    const int r = addUtf8(set, &n, number, nullptr);
    dom_freeString(&n);
    if (r) {
      E_free(nullptr, base);
      return r;
    }
  }
  E_free(nullptr, base);
  return 0;
}

int addFile(form_DataSet* set, const dom_String* name, lo_Box* box) {
  char* path = controlText(box);
  if (!path) return FORM_NO_MEMORY;
  form_File* file = nullptr;
  // Only a multipart set carries file contents. In an urlencoded one the file stays null and the
  // path text alone is sent as the value.
  if (set->multipart) {
    if (*path) {
      // The file is looked up by the path without its query part, and this shortened form is what
      // must match a path the user chose. The entry's value below still uses the full text.
      char* cut = path_dupNoQuery(path);
      if (!cut) {
        E_free(nullptr, path);
        return FORM_NO_MEMORY;
      }
      file = form_readFile(cut);
      E_free(nullptr, cut);
    } else {
      // An empty file input still sends a part. The name "." has no entry in the extension table,
      // so it gets the general binary type, with no data.
      file = static_cast<form_File*>(E_malloc(nullptr, sizeof(form_File)));
      if (file) *file = form_File{form_fileType("."), 0, nullptr};
    }
    if (!file) {
      E_free(nullptr, path);
      return FORM_NO_MEMORY;
    }
  }
  const int r = addUtf8(set, name, path, file);
  // The entry takes over the file only when it was added; after a failure it still belongs to this
  // function.
  if (r && file) form_freeFile(file);
  E_free(nullptr, path);
  return r;
}

// Returns 0 both when the control was added and when it has nothing to send; only a nonzero result
// is a failure. A control without a layout box or a disabled one is skipped, since its current
// state is read through the box.
int addControl(form_DataSet* set, dom_Node* element, lo_Box* activating, int x, int y) {
  lo_Box* box = static_cast<lo_Box*>(dom_getLayoutBox(element));
  if (!box || fctl_isDisabled(box)) return 0;
  const int kind = form_controlKind(element);
  dom_String name = attribute(element, "NAME");
  // Must come before the test for an empty name, because an image without a name still sends its
  // coordinates. As with submit buttons, only the one that started the submission counts.
  if (kind == FORM_CTL_IMAGE) return box == activating ? addImage(set, &name, x, y) : 0;
  if (dom_strLength(&name) == 0) return 0;
  switch (kind) {
    case FORM_CTL_CHECKBOX:
    case FORM_CTL_RADIO: {
      const int checked = kind == FORM_CTL_CHECKBOX ? fctl_getChecked(box) : fctl_getRadioChecked(box);
      if (checked != 1) return 0;
      if (hasAttribute(element, "VALUE")) {
        dom_String v = attribute(element, "VALUE");
        return form_addEntry(set, &name, &v, nullptr);
      }
      return addUtf8(set, &name, "on", nullptr);
    }
    case FORM_CTL_HIDDEN: {
      dom_String v = attribute(element, "VALUE");
      return form_addEntry(set, &name, &v, nullptr);
    }
    case FORM_CTL_SUBMIT: {
      if (box != activating) return 0;
      dom_String v = attribute(element, "VALUE");
      return form_addEntry(set, &name, &v, nullptr);
    }
    case FORM_CTL_TEXT:
    case FORM_CTL_PASSWORD:
    case FORM_CTL_TEXTAREA: {
      char* text = controlText(box);
      if (!text) return FORM_NO_MEMORY;
      const int r = addUtf8(set, &name, text, nullptr);
      E_free(nullptr, text);
      return r;
    }
    case FORM_CTL_FILE: return addFile(set, &name, box);
    case FORM_CTL_SELECT: return addSelect(set, element, box, &name);
    // Plain and reset buttons end here and add nothing, even when they have a name.
    default: return 0;
  }
}

// ---- Serialising

// Writes into the result in a second pass after counting in the first.
struct Writer {
  // Null during the counting pass, when put only adds up lengths. form_serialize sets it between
  // the passes and puts length back to 0, so both passes must make the same put calls.
  char* out = nullptr;
  int length = 0;
  void put(const char* bytes, int n) {
    if (out) memcpy(out + length, bytes, size_t(n));
    length += n;
  }
  void put(const char* text) {
    // A null text writes nothing, which is how an entry with an empty value comes out as "name=".
    if (text) put(text, int(strlen(text)));
  }
};

bool contains(const char* bytes, int length, const std::string& boundary) {
  return bytes && length > int(boundary.size()) && form_memfind(bytes, length, boundary.c_str());
}

// The boundary: 30 dashes and eleven hexadecimal digits of a number from 1 to 15, drawn again while an
// entry holds it; when the draws keep failing, larger numbers are taken in turn, so the search ends.
std::string chooseBoundary(const form_DataSet* set) {
  for (unsigned attempt = 0;; ++attempt) {
    // The first 64 attempts may draw the same number again. Attempt 64 then takes 16, attempt 65
    // takes 17 and so on, so each later attempt is a new candidate.
    const unsigned number = attempt < 64 ? unsigned(std::rand() % 15 + 1) : 16 + (attempt - 64);
    char digits[16];
    snprintf(digits, sizeof digits, "%011x", number);
    // Always 41 characters: the number 10 gives 30 dashes followed by "0000000000a".
    const std::string b = std::string(30, '-') + digits;
    bool taken = false;
    for (const form_Entry* e = set->first; e && !taken; e = e->next) {
      // Names, values and file data are all searched because a multipart body carries them
      // unescaped, and a boundary inside one of them would end its part early.
      taken = contains(e->name, e->name ? int(strlen(e->name)) : 0, b) ||
              contains(e->value, e->value ? int(strlen(e->value)) : 0, b) ||
              (e->file && contains(e->file->data, e->file->length, b));
    }
    if (!taken) return b;
  }
}

void writeUrlencoded(const form_DataSet* set, Writer* w) {
  // Only a POST carries the header line; for other methods the text is the bare list of pairs.
  if (set->post) w->put("Content-Type: application/x-www-form-urlencoded\r\n\r\n");
  bool first = true;
  for (const form_Entry* e = set->first; e; e = e->next) {
    if (!e->name || !*e->name) continue;
    if (!first) w->put("&");
    // Cleared only once an entry is written, so skipped entries leave no stray "&". Two entries,
    // the second empty, come out as "q=a+b&lang=".
    first = false;
    w->put(e->name);
    w->put("=");
    w->put(e->value);
  }
}

void writeMultipart(const form_DataSet* set, const std::string& b, Writer* w) {
  w->put("Content-Type: multipart/form-data; boundary=");
  // Each delimiter line is two dashes followed by the declared boundary. Since b already holds the
  // full delimiter, the header names it without its first two dashes.
  w->put(b.c_str() + 2);
  w->put("\r\n\r\n");
  for (const form_Entry* e = set->first; e; e = e->next) {
    if (!e->name || !*e->name) continue;
    w->put(b.c_str());
    w->put("\r\nContent-Disposition: form-data; name=\"");
    w->put(e->name);
    if (e->file) {
      // Only the part after the last slash is sent as the file name, so "/home/me/a.txt" becomes
      // "a.txt" and the local directory stays out of the body.
      const char* slash = e->value ? strrchr(e->value, '/') : nullptr;
      w->put("\"; filename=\"");
      w->put(e->value ? (slash ? slash + 1 : e->value) : "");
      w->put("\"\r\nContent-Type: ");
      w->put(e->file->contentType);
      w->put("\r\n\r\n");
      if (e->file->data) w->put(e->file->data, e->file->length);
    } else {
      w->put("\"\r\n\r\n");
      w->put(e->value);
    }
    w->put("\r\n");
  }
  w->put(b.c_str());
  w->put("--\r\n");
}

}  // namespace

// Maps an element to the kind of control it acts as, comparing names without regard to case.
// SELECT and TEXTAREA ignore TYPE. A BUTTON is a submit button unless TYPE says BUTTON or RESET,
// and an INPUT with a missing or unknown TYPE is a text field.
int form_controlKind(dom_Node* element) {
  if (!element || dom_getNodeType(element) != DOM_ELEMENT_NODE) return FORM_CTL_NONE;
  if (named(element, "SELECT")) return FORM_CTL_SELECT;
  if (named(element, "TEXTAREA")) return FORM_CTL_TEXTAREA;
  const bool input = named(element, "INPUT");
  if (!input && !named(element, "BUTTON")) return FORM_CTL_NONE;
  const bool typed = hasAttribute(element, "TYPE");
  const dom_String type = attribute(element, "TYPE");
  if (!input) {
    if (!typed) return FORM_CTL_SUBMIT;
    if (equalsFolded(type, "BUTTON")) return FORM_CTL_BUTTON;
    return equalsFolded(type, "RESET") ? FORM_CTL_RESET : FORM_CTL_SUBMIT;
  }
  if (!typed) return FORM_CTL_TEXT;
  constexpr struct {
    const char* name;
    int kind;
  } kTypes[] = {{"BUTTON", FORM_CTL_BUTTON}, {"CHECKBOX", FORM_CTL_CHECKBOX}, {"FILE", FORM_CTL_FILE},
                {"HIDDEN", FORM_CTL_HIDDEN}, {"IMAGE", FORM_CTL_IMAGE},       {"PASSWORD", FORM_CTL_PASSWORD},
                {"RADIO", FORM_CTL_RADIO},   {"RESET", FORM_CTL_RESET},       {"SUBMIT", FORM_CTL_SUBMIT}};
  for (const auto& t : kTypes) {
    if (equalsFolded(type, t.name)) return t.kind;
  }
  return FORM_CTL_TEXT;
}

// The buffer needs room for four bytes: a percent sign, two upper-case hexadecimal digits and the
// NUL. A space becomes "+", letters, digits and - _ . * stay as they are, and byte 0xE9 becomes
// "%E9".
void form_escapeByte(char* buffer, uint8_t byte) {
  if (byte == ' ') {
    strcpy(buffer, "+");
  } else if (byte == '-' || byte == '_' || byte == '.' || byte == '*' || (byte >= '0' && byte <= '9') ||
             (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) {
    buffer[0] = char(byte);
    buffer[1] = 0;
  } else {
    snprintf(buffer, 4, "%%%02X", unsigned(byte));
  }
}

void form_initDataSet(form_DataSet* set, int post, int multipart, int code) {
  *set = form_DataSet{post, multipart, code, 0, nullptr, nullptr};
}

void form_clearDataSet(form_DataSet* set) {
  for (form_Entry* e = set->first; e;) {
    // Read before the entry is freed, since the link lives inside it.
    form_Entry* next = e->next;
    if (e->name) E_free(nullptr, e->name);
    if (e->value) E_free(nullptr, e->value);
    if (e->file) form_freeFile(e->file);
    E_free(nullptr, e);
    e = next;
  }
  set->first = set->last = nullptr;
  set->count = 0;
}

// Appends a pair at the end, so entries keep the order they were added in. An empty name adds
// nothing and still returns 0. The set takes ownership of file only when the entry is linked; on
// failure it stays with the caller. The name and value are copied into new buffers by the
// conversion.
int form_addEntry(form_DataSet* set, const dom_String* name, const dom_String* value, form_File* file) {
  if (!name || dom_strLength(name) == 0) return 0;
  const bool escape = !set->multipart;
  char* n = encodeText(name, set->code, escape);
  if (!n) return FORM_NO_MEMORY;
  char* v = nullptr;
  if (value && dom_strLength(value) > 0) {
    v = encodeText(value, set->code, escape);
    if (!v) {
      E_free(nullptr, n);
      return FORM_NO_MEMORY;
    }
  }
  auto* e = static_cast<form_Entry*>(E_malloc(nullptr, sizeof(form_Entry)));
  if (!e) {
    E_free(nullptr, n);
    if (v) E_free(nullptr, v);
    return FORM_NO_MEMORY;
  }
  *e = form_Entry{n, v, file, nullptr};
  (set->last ? set->last->next : set->first) = e;
  set->last = e;
  ++set->count;
  return 0;
}

int form_serialize(form_DataSet* set, form_Result* out) {
  // Chosen once, before both passes, so that the text counted and the text written are the same.
  const std::string boundary = set->multipart ? chooseBoundary(set) : std::string();
  Writer w;
  for (int pass = 0; pass < 2; ++pass) {
    if (set->multipart) {
      writeMultipart(set, boundary, &w);
    } else {
      writeUrlencoded(set, &w);
    }
    if (pass == 0) {
      w.out = static_cast<char*>(E_malloc(nullptr, size_t(w.length) + 1));
      if (!w.out) return FORM_NO_MEMORY;
      w.length = 0;
    }
  }
  w.out[w.length] = 0;
  *out = form_Result{w.length, w.out};
  return w.length;
}

int form_encode(const lo_Form* form, lo_Box* activating, int x, int y, int code, form_Result* out) {
  *out = form_Result{0, nullptr};
  if (!form || !form->form) return FORM_NO_FORM;
  const dom_String method = attribute(form->form, "METHOD");
  const dom_String enctype = attribute(form->form, "ENCTYPE");
  const int post = dom_strcaseeqC(&method, "POST") == 0 ? 1 : 0;
  // Multipart needs a POST; with any other method ENCTYPE is ignored and the pairs are urlencoded.
  const int multipart = post && dom_strcaseeqC(&enctype, "MULTIPART/FORM-DATA") == 0 ? 1 : 0;
  form_DataSet set;
  form_initDataSet(&set, post, multipart, code);
  for (const lo_FormControl* c = form->controls; c; c = c->next) {
    if (addControl(&set, c->element, activating, x, y) != 0) {
      form_clearDataSet(&set);
      return FORM_NO_MEMORY;
    }
  }
  // Kept apart from *out so the caller sees {0, NULL} unless everything succeeded.
  form_Result result{0, nullptr};
  const int length = form_serialize(&set, &result);
  form_clearDataSet(&set);
  // Zero is a valid length, as for a GET form with nothing to send, so only negative values mean
  // failure.
  if (length < 0) return FORM_NO_MEMORY;
  *out = result;
  return length;
}

void form_reset(dom_Node* formElement) {
  if (!formElement) return;
  for (dom_Node* n = dom_nextInTree(formElement, formElement); n; n = dom_nextInTree(n, formElement)) {
    if (dom_getNodeType(n) != DOM_ELEMENT_NODE) continue;
    lo_Box* box = static_cast<lo_Box*>(dom_getLayoutBox(n));
    if (!box) continue;
    switch (form_controlKind(n)) {
      case FORM_CTL_CHECKBOX: {
        const int on = hasAttribute(n, "CHECKED") ? 1 : 0;
        if (fctl_getChecked(box) != on) fctl_setChecked(box, on);
        break;
      }
      case FORM_CTL_RADIO: {
        const int on = hasAttribute(n, "CHECKED") ? 1 : 0;
        if (fctl_getRadioChecked(box) != on) fctl_setRadioChecked(box, on);
        break;
      }
      case FORM_CTL_FILE: fctl_setText(box, ""); break;
      case FORM_CTL_TEXT:
      case FORM_CTL_PASSWORD:
      case FORM_CTL_TEXTAREA: {
        // The default of a text area is the text inside the element, while that of the input
        // fields is their VALUE attribute. A missing VALUE resets the field to empty.
        dom_String v = form_controlKind(n) == FORM_CTL_TEXTAREA ? dom_getFirstText(n) : attribute(n, "VALUE");
        char* text = dom_strToUTF8(&v);
        if (!text) return;
        fctl_setText(box, text);
        E_free(nullptr, text);
        break;
      }
      case FORM_CTL_SELECT: {
        const bool list = isListBox(n);
        const bool multiple = hasAttribute(n, "MULTIPLE");
        int index = 0, chosen = -1;
        for (dom_Node* o = dom_nextInTree(n, n); o; o = dom_nextInTree(o, n)) {
          if (dom_getNodeType(o) != DOM_ELEMENT_NODE || !named(o, "OPTION")) continue;
          // With MULTIPLE every SELECTED option counts, otherwise only the first. If options 1 and
          // 3 are marked, a single-choice select keeps 1.
          const bool selected = hasAttribute(o, "SELECTED") && (multiple || chosen < 0);
          if (selected && chosen < 0) chosen = index;
          if (list) fctl_setOptionSelected(box, index, selected ? 1 : 0);
          ++index;
        }
        // A drop-down always shows a choice, so it falls back to the first option when none is
        // marked. A list may end up with nothing selected.
        if (!list) fctl_setSelectedIndex(box, chosen < 0 ? 0 : chosen);
        break;
      }
      default: break;
    }
  }
}

// NULL means only that there was no memory. A path that was not chosen or cannot be read gives a
// record with its content type, length 0 and no data, so the submission goes on.
form_File* form_readFile(const char* path) {
  auto* file = static_cast<form_File*>(E_malloc(nullptr, sizeof(form_File)));
  if (!file) return nullptr;
  *file = form_File{form_fileType(path), 0, nullptr};
  // Only a file the user chose through the host's dialog is read.
  if (file_uploadAllowed() && form_uploadChosen(path)) {
    int length = 0;
    file->data = file_readAll(path, &length);
    file->length = file->data ? length : 0;
  }
  return file;
}

void form_freeFile(form_File* file) {
  if (!file) return;
  if (file->data) E_free(nullptr, file->data);
  E_free(nullptr, file);
}

const char* form_fileType(const char* name) {
  // Only the text from the last dot counts, so "photo.old.png" is looked up as ".png". A name
  // without a dot, or with an unlisted ending, gets the general binary type.
  const char* dot = name ? strrchr(name, '.') : nullptr;
  if (!dot) return kOctetStream;
  for (const auto& row : kFileTypes) {
    if (strcmp(dot, row.extension) == 0) return row.type;
  }
  return kOctetStream;
}

// Searches by length rather than up to a NUL, because file data may contain zero bytes. An empty
// or missing text is never found, and the loop bound keeps each comparison inside the given bytes.
const char* form_memfind(const char* bytes, int length, const char* text) {
  const int n = text ? int(strlen(text)) : 0;
  if (!bytes || n == 0 || n > length) return nullptr;
  for (int i = 0; i + n <= length; ++i) {
    if (bytes[i] == text[0] && memcmp(bytes + i, text, size_t(n)) == 0) return bytes + i;
  }
  return nullptr;
}

int form_allowUpload(const char* path) {
  if (!path || !*path) return -1;
  std::lock_guard<std::mutex> g(gUploadLock);
  gUploads.emplace_back(path);
  return 0;
}

void form_clearUploads() {
  std::lock_guard<std::mutex> g(gUploadLock);
  gUploads.clear();
}

int form_uploadChosen(const char* path) {
  if (!path) return 0;
  std::lock_guard<std::mutex> g(gUploadLock);
  for (const std::string& p : gUploads) {
    if (p == path) return 1;
  }
  return 0;
}
