// Circular lists, chunked byte buffers, the header token scanner and the small text helpers (see
// LstBuf.h).
#include "browser/host/base/LstBuf.h"

#include <cstring>

#include "browser/host/os/EMem.h"

// ---- Lists

void lst_init(lst_Node* head) { head->next = head->prev = head; }

// In a circular list the place before the head is the tail, so inserting before the sentinel
// appends, also when the list is empty.
void lst_append(lst_Node* head, lst_Node* node) { lst_insertBefore(head, head, node); }

lst_Node* lst_popHead(lst_Node* head) {
  lst_Node* n = head->next;
  if (n == head) return nullptr;
  lst_remove(head, n);
  return n;
}

// The neighbours are joined without consulting the head, so the node must be linked somewhere. Its
// own links are cleared, so a loop has to fetch the following node before it removes the current
// one.
void lst_remove(lst_Node*, lst_Node* node) {
  node->prev->next = node->next;
  node->next->prev = node->prev;
  node->next = node->prev = nullptr;
}

void lst_insertBefore(lst_Node*, lst_Node* node, lst_Node* newNode) {
  newNode->next = node;
  // Read before `node->prev` is overwritten below, since that field is the only way to the
  // predecessor.
  newNode->prev = node->prev;
  node->prev->next = newNode;
  node->prev = newNode;
}

lst_Node* lst_next(lst_Node* head, lst_Node* node) {
  lst_Node* n = node ? node->next : head->next;
  return n == head ? nullptr : n;
}

lst_Node* lst_prev(lst_Node* head, lst_Node* node) {
  lst_Node* n = node ? node->prev : head->prev;
  return n == head ? nullptr : n;
}

int lst_count(lst_Node* head) {
  int n = 0;
  for (lst_Node* it = head->next; it != head; it = it->next) n++;
  return n;
}

// ---- Chunked buffers

namespace {

uint8_t* Data(buf_Chunk* c) { return reinterpret_cast<uint8_t*>(c + 1); }
// The cast holds because `link` is the first member of buf_Chunk, so both share one address.
// buf_free relies on the same layout when it frees the popped node directly.
buf_Chunk* ChunkOf(lst_Node* n) { return reinterpret_cast<buf_Chunk*>(n); }

buf_Chunk* NewChunk(int size) {
  auto* c = static_cast<buf_Chunk*>(E_malloc(nullptr, sizeof(buf_Chunk) + size_t(size)));
  if (!c) return nullptr;
  c->link.next = c->link.prev = nullptr;
  c->used = 0;
  c->kind = BUF_DATA;
  return c;
}

buf_Chunk* NextChunk(buf_Stream* s, buf_Chunk* c) { return ChunkOf(lst_next(&s->chunks, &c->link)); }

}  // namespace

buf_Stream* buf_create(int chunkSize) {
  if (chunkSize <= 0) return nullptr;
  auto* s = static_cast<buf_Stream*>(E_calloc(nullptr, sizeof(buf_Stream)));
  if (!s) return nullptr;
  buf_Chunk* c = NewChunk(chunkSize);
  if (!c) {
    E_free(nullptr, s);
    return nullptr;
  }
  s->chunkSize = chunkSize;
  lst_init(&s->chunks);
  lst_append(&s->chunks, &c->link);
  // Starting with one empty chunk keeps both pointers non-null, so reads and writes need no check
  // for an empty stream.
  s->writeChunk = s->readChunk = c;
  return s;
}

buf_Stream* buf_free(buf_Stream* s) {
  if (!s) return nullptr;
  while (lst_Node* n = lst_popHead(&s->chunks)) E_free(nullptr, n);
  E_free(nullptr, s);
  return nullptr;
}

// Fills the last chunk and adds further ones as needed: with a chunkSize of 4, six bytes go 4 and
// 2. If the second allocation fails, the result is BUF_ERROR, but the first 4 bytes stay stored
// and counted in `total`.
int buf_write(buf_Stream* s, const void* bytes, int len) {
  if (s->writeChunk->kind != BUF_DATA) return 0;
  auto* in = static_cast<const uint8_t*>(bytes);
  int left = len;
  while (left > 0) {
    buf_Chunk* c = s->writeChunk;
    if (c->used == s->chunkSize) {
      buf_Chunk* n = NewChunk(s->chunkSize);
      if (!n) return BUF_ERROR;
      lst_append(&s->chunks, &n->link);
      s->writeChunk = c = n;
    }
    const int room = s->chunkSize - c->used;
    const int take = left < room ? left : room;
    std::memcpy(Data(c) + c->used, in, size_t(take));
    c->used += take;
    s->total += take;
    in += take;
    left -= take;
  }
  return len;
}

int buf_putc(buf_Stream* s, int c) {
  const uint8_t b = uint8_t(c);
  return buf_write(s, &b, 1);
}

int buf_puts(buf_Stream* s, const char* text) { return buf_write(s, text, int(std::strlen(text))); }

int buf_read(buf_Stream* s, void* dest, int len) {
  if (s->readChunk->kind != BUF_DATA) return 0;
  auto* out = static_cast<uint8_t*>(dest);
  int got = 0;
  while (got < len) {
    buf_Chunk* c = s->readChunk;
    if (c->kind != BUF_DATA) break;
    // The reader steps on only when more bytes are wanted and a next chunk exists. At the end of
    // the data it stays in the last chunk, so bytes written later are still found.
    if (s->readOffset == c->used) {
      buf_Chunk* n = NextChunk(s, c);
      if (!n) break;
      s->readChunk = n;
      s->readOffset = 0;
      continue;
    }
    const int avail = c->used - s->readOffset;
    const int take = len - got < avail ? len - got : avail;
    std::memcpy(out + got, Data(c) + s->readOffset, size_t(take));
    s->readOffset += take;
    got += take;
  }
  return got;
}

int buf_getc(buf_Stream* s) {
  uint8_t b;
  // The byte is unsigned, so 0xFF comes back as 255 and can't be confused with -1.
  return buf_read(s, &b, 1) == 1 ? b : -1;
}

int buf_getSize(buf_Stream* s) { return s->total; }

int buf_tell(buf_Stream* s) {
  int pos = 0;
  for (lst_Node* n = lst_next(&s->chunks, nullptr); n && ChunkOf(n) != s->readChunk; n = lst_next(&s->chunks, n))
    pos += ChunkOf(n)->used;
  return pos + s->readOffset;
}

void buf_seek(buf_Stream* s, int pos) {
  if (pos < 0) pos = 0;
  buf_Chunk* c = ChunkOf(lst_next(&s->chunks, nullptr));
  // With chunks holding 4 and 2 bytes, position 5 becomes offset 1 in the second chunk, while 4
  // stays at the end of the first because the test is strict. Position 9 is reduced to 5, finds no
  // further chunk and is clamped to offset 2.
  while (pos > c->used) {
    buf_Chunk* n = NextChunk(s, c);
    if (!n) {
      pos = c->used;  // past the end: the end of the last chunk
      break;
    }
    pos -= c->used;
    c = n;
  }
  s->readChunk = c;
  s->readOffset = pos;
}

// Swaps each data chunk before the read chunk for a bare header with the same `used`, which keeps
// the sums in buf_tell and buf_seek unchanged. The read chunk itself is kept.
void buf_releaseRead(buf_Stream* s) {
  for (lst_Node* n = lst_next(&s->chunks, nullptr); n && ChunkOf(n) != s->readChunk;) {
    buf_Chunk* c = ChunkOf(n);
    lst_Node* following = lst_next(&s->chunks, n);
    if (c->kind == BUF_DATA) {
      auto* p = static_cast<buf_Chunk*>(E_malloc(nullptr, sizeof(buf_Chunk)));
      // Nothing has been unlinked for this chunk yet, so stopping here leaves the list whole.
      if (!p) return;
      p->used = c->used;
      p->kind = BUF_PLACEHOLDER;
      lst_insertBefore(&s->chunks, &c->link, &p->link);
      lst_remove(&s->chunks, &c->link);
      E_free(nullptr, c);
    }
    n = following;
  }
}

buf_Stream* buf_dup(buf_Stream* s) {
  if (!s) return nullptr;
  buf_Stream* d = buf_create(s->chunkSize);
  if (!d) return nullptr;
  // The copy is read through the source's own read position, which therefore moves.
  buf_seek(s, 0);
  uint8_t block[512];
  int copied = 0;
  while (copied < s->total) {
    const int n = buf_read(s, block, sizeof block);
    if (n == 0) break;
    if (buf_write(d, block, n) != n) return buf_free(d);
    copied += n;
  }
  return d;
}

// ---- Tokens and text utilities

void tok_next(const char* text, const char* skipSet, const char* stopSet, const char** start, const char** end) {
  const char* p = text;
  while (*p && std::strchr(skipSet, *p)) p++;
  if (!*p) {
    *start = *end = p;
    return;
  }
  // Zero-filled, so the three characters set below are already terminated for strchr.
  char quoted[4] = {};
  const char* stops = stopSet;
  // With ";" as stop set, the text "a;b" in double quotes yields a;b whole, because only the
  // matching quote or a line end stops it.
  if (*p == '"' || *p == '\'') {
    quoted[0] = *p;
    quoted[1] = '\r';
    quoted[2] = '\n';
    stops = quoted;
    p++;
  }
  *start = p;
  while (*p && !std::strchr(stops, *p)) p++;
  *end = p;
}

// A count of 0 gives 1. A terminator inside the range isn't a digit, so the scan ends there with
// 0.
int text_isDigits(const char* text, int count) {
  if (!text) return 0;
  for (int i = 0; i < count; i++)
    if (text[i] < '0' || text[i] > '9') return 0;
  return 1;
}

char* path_dupNoQuery(const char* text) {
  if (!text) return nullptr;
  // For "/a/b?x=1#y" this gives 4, the length of "/a/b".
  const size_t n = std::strcspn(text, "?#");
  if (n == 0 || n > 2048) return nullptr;
  auto* r = static_cast<char*>(E_malloc(nullptr, n + 1));
  if (!r) return nullptr;
  std::memcpy(r, text, n);
  r[n] = 0;
  return r;
}

int file_uploadAllowed() { return 1; }
