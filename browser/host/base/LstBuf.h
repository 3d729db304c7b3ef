// Small building blocks shared by the browser's networking and host code: an intrusive circular list
// with a sentinel head (`lst_Node`), a byte buffer that grows in fixed-size chunks and is read back in
// order (`buf_Stream`), a token scanner for header texts (`tok_next`), two small text utilities and the
// upload switch of form submission.
// Memory comes from the default pool; nothing locks (each list or buffer belongs to one task).
#pragma once

#include <cstdint>

// What a buffer write answers when no chunk could be added.
constexpr int BUF_ERROR = -1;

struct lst_Node {
  lst_Node* next;  // in a head: the first node
  lst_Node* prev;  // in a head: the last node
};

void lst_init(lst_Node* head);
void lst_append(lst_Node* head, lst_Node* node);
lst_Node* lst_popHead(lst_Node* head);  // NULL when empty
void lst_remove(lst_Node* head, lst_Node* node);
void lst_insertBefore(lst_Node* head, lst_Node* node, lst_Node* newNode);
lst_Node* lst_next(lst_Node* head, lst_Node* node);  // NULL node: the first
lst_Node* lst_prev(lst_Node* head, lst_Node* node);  // NULL node: the last
int lst_count(lst_Node* head);

// One chunk: a header and, for a data chunk, chunkSize bytes after it. A released chunk is a
// header-only placeholder that keeps its `used`, so positions stay the same.
struct buf_Chunk {
  lst_Node link;
  int used;
  uint8_t kind;  // 1 data, 0 placeholder
};
constexpr uint8_t BUF_DATA = 1;
constexpr uint8_t BUF_PLACEHOLDER = 0;

struct buf_Stream {
  int chunkSize;
  int total;  // bytes ever written
  lst_Node chunks;
  buf_Chunk* writeChunk;
  buf_Chunk* readChunk;
  int readOffset;
};

buf_Stream* buf_create(int chunkSize);
buf_Stream* buf_free(buf_Stream* s);                       // returns NULL
int buf_write(buf_Stream* s, const void* bytes, int len);  // len; 0 placeholder; -1 no memory
int buf_putc(buf_Stream* s, int c);
int buf_puts(buf_Stream* s, const char* text);
int buf_read(buf_Stream* s, void* dest, int len);
int buf_getc(buf_Stream* s);  // -1 at the end
int buf_getSize(buf_Stream* s);
int buf_tell(buf_Stream* s);
void buf_seek(buf_Stream* s, int pos);
void buf_releaseRead(buf_Stream* s);
buf_Stream* buf_dup(buf_Stream* s);

// Skips characters of skipSet, then takes a token up to a character of stopSet (or, for a token that
// starts with a quote, up to the same quote, CR or LF; the quote is not part of it). end is left on
// the stop character.
void tok_next(const char* text, const char* skipSet, const char* stopSet, const char** start, const char** end);

int text_isDigits(const char* text, int count);
// A new copy of the text up to its first '?' or '#'; NULL for NULL, an empty prefix, a prefix longer
// than 2048 characters or no memory.
char* path_dupNoQuery(const char* text);
// Answers 1: file uploads are on; which file may be sent is form_uploadChosen's answer (FormEncode.h).
int file_uploadAllowed();
