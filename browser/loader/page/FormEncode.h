// Form submission encoding: the form data set built from a form's controls (each name and value in
// the page's character code) written as application/x-www-form-urlencoded text or as a
// multipart/form-data body with a generated boundary and file uploads. A POST's text begins with its
// own "Content-Type:" line and a blank line. The same module resets a form's controls to their
// defaults.
//
// Uploads: a file input's text names a local file, but only a file the user chose through the host's
// file dialog is read (the host registers it with form_allowUpload); any other path, whoever set it,
// is sent as an empty part with its content type, like a file that cannot be read.
#pragma once

#include <cstdint>

struct dom_Node;
struct dom_String;
struct lo_Box;

// The layout task's form record: the FORM element and its controls in document order.
struct lo_FormControl {
  dom_Node* element;
  lo_FormControl* next;
};
struct lo_Form {
  dom_Node* form;
  lo_FormControl* controls;
};

// Control kinds of a form element.
enum form_ControlKind : int {
  FORM_CTL_NONE = 0,
  FORM_CTL_BUTTON = 1,
  FORM_CTL_CHECKBOX = 2,
  FORM_CTL_FILE = 3,
  FORM_CTL_HIDDEN = 4,
  FORM_CTL_IMAGE = 5,
  FORM_CTL_PASSWORD = 6,
  FORM_CTL_RADIO = 7,
  FORM_CTL_RESET = 8,
  FORM_CTL_SELECT = 9,
  FORM_CTL_SUBMIT = 10,
  FORM_CTL_TEXT = 11,
  FORM_CTL_TEXTAREA = 12,
};

struct form_File {
  const char* contentType;  // a constant of the extension table
  int length;
  char* data;  // the whole file; NULL when it was not read
};

struct form_Entry {
  char* name;   // in the character code; percent-encoded unless multipart
  char* value;  // the same; NULL when empty
  form_File* file;
  form_Entry* next;
};

struct form_DataSet {
  int post;
  int multipart;
  int code;  // chr_DocCode
  int count;
  form_Entry* first;
  form_Entry* last;
};

// The encoded text, NUL-terminated, owned by the caller (E_free of the default pool).
struct form_Result {
  int length;
  char* text;
};

constexpr int FORM_NO_FORM = -1;
constexpr int FORM_NO_MEMORY = -2;

// The length of the encoded text; FORM_NO_FORM, or FORM_NO_MEMORY (the result stays {0, NULL}).
int form_encode(const lo_Form* form, lo_Box* activating, int x, int y, int code, form_Result* out);
// Resets the controls below the FORM element to their defaults.
void form_reset(dom_Node* formElement);
int form_controlKind(dom_Node* element);

void form_escapeByte(char* buffer, uint8_t byte);
int form_addEntry(form_DataSet* set, const dom_String* name, const dom_String* value, form_File* file);
int form_serialize(form_DataSet* set, form_Result* out);
void form_initDataSet(form_DataSet* set, int post, int multipart, int code);
void form_clearDataSet(form_DataSet* set);
form_File* form_readFile(const char* path);
void form_freeFile(form_File* file);
const char* form_fileType(const char* name);
const char* form_memfind(const char* bytes, int length, const char* text);

// The host's file dialog: a path the user chose may be uploaded (a copy is kept); clearing forgets all.
int form_allowUpload(const char* path);
void form_clearUploads();
int form_uploadChosen(const char* path);  // 1 when the user chose the path
