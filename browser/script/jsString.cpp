// Strings, the atom table, the predefined names, text buffers, character classes and case mapping.
#include "browser/script/jsString.h"

#include <cstring>

#include "browser/host/os/EMem.h"

namespace {

// Makes the script engine's strings and interns names, so that equal names share one string and
// can be compared as values. Atomizing hashes the units, walks one chain of the table and, when
// nothing matches, enters a string as the new atom. The table holds its strings weakly: after
// js_markAtoms has marked the roots, js_sweepAtoms drops the entries whose string stayed unmarked.
// Text of unknown length is gathered in a chunked buffer and copied out in one piece to become a
// string or an atom. The remaining helpers classify, fold, compare and copy 16-bit units and keep
// no state.
struct AtomEntry {
  AtomEntry* next;
  js_Value atom;  // a string value
  // The full hash, not the bucket number: Find skips most unequal strings by it, and GrowAtomTable
  // places entries anew without reading their strings.
  uint32_t hash;
};

// The atom table: JS_ATOM_BUCKETS chains to start with; when there are more than two entries a chain
// on average the chains are spread over a table about twice as large (from the memory pool; while none
// can be had the table stays as it is), so a name is found or added in a few steps however many there
// are.
AtomEntry* gFirstBuckets[JS_ATOM_BUCKETS];
// Points at gFirstBuckets or at a block from E_calloc; only the latter may go to E_free, hence the
// comparison before each free.
AtomEntry** gBuckets = gFirstBuckets;
uint32_t gBucketCount = JS_ATOM_BUCKETS;
// Decides when the table grows, and AddOrFail reads it to learn whether js_addAtom made an entry.
int gAtomEntries = 0;
js_Object* gPrototypes[JS_KIND_COUNT];
js_Object* gSpareOutOfMemory = nullptr;
// The one empty string handed out for zero-length text; while it is JS_UNDEFINED,
// js_newStringFromChars makes a real cell for a count of 0.
js_Value gEmpty;

// clang-format off
const char* const kNames[JS_ATOM_COUNT] = {
  "Array", "Boolean", "Date", "Error", "EvalError", "Function", "InternalError", "Math", "Number",
  "Object", "RangeError", "ReferenceError", "RegExp", "String", "SyntaxError", "TypeError", "URIError",
  "global", "E", "Infinity", "LN10", "LN2", "LOG10E", "LOG2E", "MAX_VALUE", "MIN_VALUE",
  "NEGATIVE_INFINITY", "NaN", "OutOfMemory", "PI", "POSITIVE_INFINITY", "RegExp", "SQRT1_2", "SQRT2",
  "__proto__", "arguments", "boolean", "break", "callee", "column", "constructor", "continue", "exec",
  "false", "fromCharCode", "function", "global", "ignoreCase", "index", "input", "lastIndex", "length",
  "line", "message", "multiline", "name", "null", "number", "object", "prototype", "return", "source",
  "string", "toLocaleString", "toString", "true", "undefined", "valueOf", "-Infinity", "0",
};
// clang-format on

void StringFinalize(void* cell) {
  auto* s = static_cast<js_String*>(cell);
  void* chars = js_fromWord32<void>(s->chars);
  // The size must be the one js_newStringFromChars took, two bytes a unit, so length may not
  // change during a string's life.
  if (chars) js_giveSmall(chars, 2u * static_cast<size_t>(s->length));
  s->chars = 0;
  s->length = 0;
}

// Must give the same result as js_hashChars for the same text, or js_atomizeName would miss atoms
// made from 16-bit units and add a second one. "PI" gives 80, then (80 * 37) ^ 73 = 3033 in both.
// The cast keeps bytes above 127 from being sign-extended.
uint32_t HashLatin1(const char* text, int n) {
  uint32_t h = 0;
  for (int i = 0; i < n; ++i) h = (h * 37u) ^ static_cast<unsigned char>(text[i]);
  return h;
}

// The entry whose string has these units, or NULL.
template <class Match>
AtomEntry* Find(uint32_t hash, int count, Match match) {
  for (AtomEntry* e = gBuckets[hash % gBucketCount]; e; e = e->next) {
    if (e->hash != hash) continue;
    const js_String* s = js_stringOf(e->atom);
    // The length is compared first, so match may read count units without running past the string.
    if (s->length == count && match(js_stringChars(s))) return e;
  }
  return nullptr;
}

// The integer of a canonical integer text, or JS_NOVALUE.
js_Value CanonicalInteger(const uint16_t* u, int n) {
  int i = 0;
  bool negative = false;
  if (n >= 1 && u[0] == '-') {
    negative = true;
    i = 1;
  }
  if (i >= n) return JS_NOVALUE;
  // A leading zero is accepted for a lone "0" only: "07" is not how the number 7 is written, so it
  // has to stay a distinct name.
  if (u[i] == '0') return i + 1 == n ? js_makeInt(0) : JS_NOVALUE;
  int32_t v = 0;
  for (; i < n; ++i) {
    int d = js_decimalDigit(u[i]);
    if (d < 0) return JS_NOVALUE;
    // Keeps the result within -536870912 to 536870911 and rejects before the multiplication could
    // overflow. 53687091 followed by 1 still passes as 536870911; followed by 2 it passes only
    // with a minus sign.
    if (v > 53687091 || (v == 53687091 && d >= (negative ? 3 : 2))) return JS_NOVALUE;
    v = v * 10 + d;
  }
  return js_makeInt(negative ? -v : v);
}

js_TextChunk* NewChunk(bool collect) {
  auto* c = static_cast<js_TextChunk*>(collect ? js_takeBlock(sizeof(js_TextChunk))
                                               : E_malloc(nullptr, sizeof(js_TextChunk)));
  if (c) c->next = nullptr;
  return c;
}

}  // namespace

const js_Class js_stringClass = {"string", JS_CLASS_STRING, nullptr, StringFinalize,
                                 nullptr,  nullptr,         nullptr, nullptr};

// ---- strings ----

js_Value js_emptyString() { return gEmpty; }

js_Value js_newStringFromChars(js_Context* cx, const uint16_t* units, int count) {
  // Zero-length text shares gEmpty once that exists, so no cell is spent on it.
  if (count == 0 && gEmpty != JS_UNDEFINED) return gEmpty;
  // The characters first: long texts come from the memory pool, which garbage strings can fill long
  // before enough string cells are made to start a collection; when it is full, a collection makes
  // room (a collection may run here as in the cell's allocation below).
  const size_t bytes = 2u * static_cast<size_t>(count > 0 ? count : 0);
  void* chars = nullptr;
  if (count >= 1) {
    const bool canCollect = js_gcEnabled();
    chars = canCollect ? js_tryTakeSmall(bytes) : js_takeSmall(bytes);
    if (!chars && canCollect) {
      // The units are copied only after this collection. If they belong to a string cell, the
      // caller must keep that string reachable, or its finalizer gives the characters back first.
      js_gc();
      chars = js_takeSmall(bytes);
    }
    if (!chars) {
      if (cx && cx->exception == JS_UNDEFINED) cx->exception = js_predefinedAtom(JS_ATOM_OutOfMemory);
      return JS_UNDEFINED;
    }
    // Without units the characters stay uninitialized; the caller has to fill them before anything
    // reads the string, as js_newStringFromCString does.
    if (units) std::memcpy(chars, units, bytes);
  }
  // the characters go back when the cell cannot be had, also when the thread unwinds from there
  struct HeldChars {
    void* chars;
    size_t bytes;
    ~HeldChars() { js_giveSmall(chars, bytes); }
  } held{chars, bytes};
  auto* s = static_cast<js_String*>(js_allocCell(cx, JS_CLASS_STRING));
  if (!s) return JS_UNDEFINED;
  // From here the cell owns the characters and StringFinalize returns them; left in held, they
  // would be given back while the string still uses them.
  held.chars = nullptr;
  s->chars = chars ? js_word32(chars) : 0;
  s->length = chars ? count : 0;
  return js_stringValue(s);
}

// Widens each byte to one unit. A count of 0 means the text is NUL-terminated and gets measured; a
// positive count with no text gives a string of zero units.
js_Value js_newStringFromCString(js_Context* cx, const char* text, int count) {
  if (count == 0 && text) count = static_cast<int>(std::strlen(text));
  if (count == 0 && gEmpty != JS_UNDEFINED) return gEmpty;
  js_Value v = js_newStringFromChars(cx, nullptr, count);
  if (v == JS_UNDEFINED || count < 1) return v;
  // Writing through the const pointer is allowed only because the string is new: nobody has hashed
  // or shared it yet. An atom changed this way would no longer be found under its hash.
  uint16_t* u = const_cast<uint16_t*>(js_stringChars(js_stringOf(v)));
  for (int i = 0; i < count; ++i) u[i] = text ? static_cast<unsigned char>(text[i]) : 0;
  return v;
}

// Orders by unit value, then by length; the sign is the answer. "ab" against "abc" gives 2 - 3 =
// -1, and "a" against "B" gives 97 - 66 = 31, so case counts.
int js_compareStrings(const js_String* a, const js_String* b) {
  const uint16_t* ua = js_stringChars(a);
  const uint16_t* ub = js_stringChars(b);
  int n = a->length < b->length ? a->length : b->length;
  for (int i = 0; i < n; ++i) {
    if (ua[i] != ub[i]) return static_cast<int>(ua[i]) - static_cast<int>(ub[i]);
  }
  return a->length - b->length;
}

int js_equalStrings(const js_String* a, const js_String* b) {
  if (a->length != b->length) return 0;
  return js_equalChars(js_stringChars(a), js_stringChars(b), a->length);
}

// ---- atoms ----

uint32_t js_hashChars(const uint16_t* units, int count) {
  uint32_t h = 0;
  for (int i = 0; i < count; ++i) h = (h * 37u) ^ units[i];
  return h;
}

// Spreads the entries over a table about twice as large; nothing changes when it cannot be allocated.
static void GrowAtomTable() {
  // With 10 buckets the 21st entry would lead here and the new table would have 21.
  const uint32_t count = gBucketCount * 2 + 1;
  auto* buckets = static_cast<AtomEntry**>(E_calloc(nullptr, count * sizeof(AtomEntry*)));
  if (!buckets) return;
  for (uint32_t i = 0; i < gBucketCount; ++i) {
    for (AtomEntry* e = gBuckets[i]; e;) {
      AtomEntry* next = e->next;
      // The entries are relinked, not copied, so pointers to them stay good; the order within a
      // chain may change.
      AtomEntry*& head = buckets[e->hash % count];
      e->next = head;
      head = e;
      e = next;
    }
  }
  if (gBuckets != gFirstBuckets) E_free(nullptr, gBuckets);
  gBuckets = buckets;
  gBucketCount = count;
}

// Does not look for an equal string: callers run Find first, since a duplicate would give one name
// two atoms. When no entry can be had it returns silently, which AddOrFail turns into a failure.
void js_addAtom(js_Value atom, uint32_t hash) {
  if (!js_isString(atom)) return;
  auto* e = static_cast<AtomEntry*>(js_takeSmall(sizeof(AtomEntry)));
  if (!e) return;
  e->atom = atom;
  e->hash = hash;
  AtomEntry*& head = gBuckets[hash % gBucketCount];
  e->next = head;
  head = e;
  // Growing comes last, once the entry is linked, so that it moves along with the others. The
  // reference head may point into the freed table afterwards.
  if (++gAtomEntries > 2 * static_cast<int>(gBucketCount)) GrowAtomTable();
}

// Adds the entry and answers the atom; 0 when the entry cannot be made (the string would be an atom
// nobody finds again).
static js_Value AddOrFail(js_Value atom, uint32_t hash) {
  const int before = gAtomEntries;
  js_addAtom(atom, hash);
  return gAtomEntries > before ? atom : JS_UNDEFINED;
}

// The answer need not be a string: "42" becomes the integer 42, while "042" and "536870912" become
// string atoms. For a new name the given string itself becomes the atom, without a copy.
js_Value js_atomize(js_Value str) {
  if (!js_isString(str)) return JS_UNDEFINED;
  const js_String* s = js_stringOf(str);
  const uint16_t* u = js_stringChars(s);
  js_Value n = CanonicalInteger(u, s->length);
  if (n != JS_NOVALUE) return n;
  uint32_t h = js_hashChars(u, s->length);
  AtomEntry* e = Find(h, s->length, [&](const uint16_t* c) { return js_equalChars(c, u, s->length) != 0; });
  if (e) return e->atom;
  return AddOrFail(str, h);
}

// Unlike js_atomize this does not turn digits into an integer: the units of "42" give a string
// atom. A string is allocated only when the name is new.
js_Value js_atomizeChars(js_Context* cx, const uint16_t* units, int count) {
  uint32_t h = js_hashChars(units, count);
  AtomEntry* e = Find(h, count, [&](const uint16_t* c) { return js_equalChars(c, units, count) != 0; });
  if (e) return e->atom;
  js_Value s = js_newStringFromChars(cx, units, count);
  if (s == JS_UNDEFINED) return JS_UNDEFINED;
  return AddOrFail(s, h);
}

// Looks the bytes up directly, so a name that is already an atom costs no allocation. No text
// counts as the empty name.
js_Value js_atomizeName(js_Context* cx, const char* text) {
  int n = text ? static_cast<int>(std::strlen(text)) : 0;
  uint32_t h = HashLatin1(text, n);
  AtomEntry* e = Find(h, n, [&](const uint16_t* c) { return js_equalCharsAscii(c, text, n) != 0; });
  if (e) return e->atom;
  js_Value s = js_newStringFromCString(cx, text, n);
  if (s == JS_UNDEFINED) return JS_UNDEFINED;
  return AddOrFail(s, h);
}

void js_initAtoms() {
  // a table grown in an earlier pool is left to it (js_freeAtoms gives it back at shutdown)
  std::memset(gFirstBuckets, 0, sizeof gFirstBuckets);
  gBuckets = gFirstBuckets;
  gBucketCount = JS_ATOM_BUCKETS;
  gAtomEntries = 0;
  while (js_firstContext()) js_freeContext(js_firstContext());
}

int js_initPredefinedAtoms() {
  for (int i = 0; i < JS_ATOM_COUNT; ++i) {
    // The position in kNames is the atom's index, so both must keep the same order. A text listed
    // twice, such as "RegExp", gives the same atom in both places.
    js_predefinedAtoms[i] = js_atomizeName(nullptr, kNames[i]);
    if (js_predefinedAtoms[i] == JS_UNDEFINED) return 0;
  }
  if (gEmpty == JS_UNDEFINED) gEmpty = js_newStringFromChars(nullptr, nullptr, 0);
  return gEmpty != JS_UNDEFINED;
}

// Drops the references without freeing anything; the cells are left to the collector. Setting
// gEmpty to JS_UNDEFINED makes js_initPredefinedAtoms create it anew.
void js_clearPredefinedAtoms() {
  for (js_Value& v : js_predefinedAtoms) v = JS_UNDEFINED;
  for (js_Object*& p : gPrototypes) p = nullptr;
  gSpareOutOfMemory = nullptr;
  gEmpty = JS_UNDEFINED;
}

// The roots this code holds. Other atoms are deliberately not marked through the table: one that
// nothing else refers to may go, and atomizing its text again makes a new one.
void js_markAtoms() {
  for (js_Value v : js_predefinedAtoms) js_mark(v);
  for (js_Object* p : gPrototypes) js_markCell(p);
  js_markCell(gSpareOutOfMemory);
  js_mark(gEmpty);
}

void js_sweepAtoms() {
  for (uint32_t i = 0; i < gBucketCount; ++i) {
    AtomEntry** link = &gBuckets[i];
    while (*link) {
      AtomEntry* e = *link;
      // The mark is a bit in the string's chars word, so this must run while the marks are still
      // set and before unmarked string cells are reclaimed.
      if (js_stringOf(e->atom)->chars & JS_CELL_MARK) {
        link = &e->next;
      } else {
        *link = e->next;
        js_giveSmall(e, sizeof(AtomEntry));
        --gAtomEntries;
      }
    }
  }
}

// Gives back the entries and a grown table, not the strings, which are cells of the collector.
void js_freeAtoms() {
  for (uint32_t i = 0; i < gBucketCount; ++i) {
    while (AtomEntry* head = gBuckets[i]) {
      gBuckets[i] = head->next;
      js_giveSmall(head, sizeof(AtomEntry));
    }
  }
  if (gBuckets != gFirstBuckets) E_free(nullptr, gBuckets);
  gBuckets = gFirstBuckets;
  gBucketCount = JS_ATOM_BUCKETS;
  gAtomEntries = 0;
}

int js_atomCount() { return gAtomEntries; }

js_Value js_predefinedAtoms[JS_ATOM_COUNT];

const char* js_predefinedName(int index) { return index >= 0 && index < JS_ATOM_COUNT ? kNames[index] : nullptr; }

js_Object* js_standardPrototype(int kind) { return kind >= 0 && kind < JS_KIND_COUNT ? gPrototypes[kind] : nullptr; }

void js_setStandardPrototype(int kind, js_Object* obj) {
  if (kind >= 0 && kind < JS_KIND_COUNT) gPrototypes[kind] = obj;
}

// Kept reachable by js_markAtoms until it is replaced or js_clearPredefinedAtoms drops it.
js_Object* js_spareOutOfMemoryError() { return gSpareOutOfMemory; }
void js_setSpareOutOfMemoryError(js_Object* error) { gSpareOutOfMemory = error; }

// ---- text buffers ----

js_TextBuf* js_newTextBuf(bool collect) {
  E_Held held(collect ? js_takeBlock(sizeof(js_TextBuf)) : E_malloc(nullptr, sizeof(js_TextBuf)));
  auto* b = static_cast<js_TextBuf*>(held.get());
  if (!b) return nullptr;
  js_TextChunk* c = NewChunk(collect);
  if (!c) return nullptr;
  // Until the first chunk exists, held owns the header and frees it on the early return.
  held.release();
  b->head = b->tail = b->current = c;
  b->capacity = JS_TEXTBUF_CHUNK;
  b->currentFirst = 0;
  b->length = 0;
  b->failed = 0;
  b->collect = collect ? 1 : 0;
  return b;
}

void js_freeTextBuf(js_TextBuf* b) {
  if (!b) return;
  for (js_TextChunk* c = b->head; c;) {
    js_TextChunk* next = c->next;
    E_free(nullptr, c);
    c = next;
  }
  E_free(nullptr, b);
}

// Keeps the chunks for the next text, and clears the failure mark, which otherwise sticks.
void js_textBufClear(js_TextBuf* b) {
  if (!b) return;
  b->length = 0;
  b->failed = 0;
}

// Makes current the chunk that contains index, adding chunks as needed; length is unchanged. Were
// a chunk 100 units, index 250 would raise the capacity to 300 and stop at the chunk starting at
// 200. On failure the chunks already added stay and count in the capacity.
int js_textBufSeek(js_TextBuf* b, int index) {
  if (!b || index < 0) return 0;
  while (index >= b->capacity) {
    js_TextChunk* c = NewChunk(b->collect);
    if (!c) return 0;
    b->tail->next = c;
    b->tail = c;
    b->capacity += JS_TEXTBUF_CHUNK;
  }
  // Chunks link forward only, so going back starts again at the head; reading in ascending order
  // avoids that walk.
  if (index < b->currentFirst) {
    b->current = b->head;
    b->currentFirst = 0;
  }
  while (index >= b->currentFirst + JS_TEXTBUF_CHUNK) {
    b->current = b->current->next;
    b->currentFirst += JS_TEXTBUF_CHUNK;
  }
  return 1;
}

void js_textBufAppend(js_TextBuf* b, uint16_t unit) {
  if (!b) return;
  if (!js_textBufSeek(b, b->length)) {
    // The unit is lost but the caller is not told; js_newStringFromBuf later refuses the
    // incomplete text because of this mark.
    b->failed = 1;
    return;
  }
  b->current->units[b->length - b->currentFirst] = unit;
  b->length += 1;
}

void js_textBufAppendAscii(js_TextBuf* b, const char* text) {
  if (!b || !text) return;
  for (; *text; ++text) js_textBufAppend(b, static_cast<unsigned char>(*text));
}

void js_textBufAppendString(js_TextBuf* b, js_Value str) {
  if (!b || !js_isString(str)) return;
  const js_String* s = js_stringOf(str);
  const uint16_t* u = js_stringChars(s);
  int done = 0;
  while (done < s->length) {
    if (!js_textBufSeek(b, b->length)) {
      b->failed = 1;
      return;
    }
    // At least 1, since the seek has put length inside the current chunk, so each round makes
    // progress.
    int room = b->currentFirst + JS_TEXTBUF_CHUNK - b->length;
    int n = s->length - done < room ? s->length - done : room;
    std::memcpy(&b->current->units[b->length - b->currentFirst], u + done, 2u * static_cast<size_t>(n));
    b->length += n;
    done += n;
  }
}

void js_textBufAppendNumber(js_TextBuf* b, uint32_t value, int minDigits, int radix) {
  if (!b || radix < 2 || radix > 36) return;
  if (minDigits > 1 || value >= static_cast<uint32_t>(radix)) {
    // The higher digits are written first, by recursion. Value 10 in radix 16 with minDigits 4
    // recurses with 0 and 3, 2, 1, which gives "000a". A value of 0 still writes one digit.
    js_textBufAppendNumber(b, value / radix, minDigits > 1 ? minDigits - 1 : 0, radix);
  }
  int d = static_cast<int>(value % radix);
  js_textBufAppend(b, static_cast<uint16_t>(d < 10 ? '0' + d : 'a' + d - 10));
}

// Answers 0 outside the text, which looks the same as a stored zero unit, so callers must go by
// length. Reading moves current, hence the buffer cannot be const.
uint16_t js_textBufCharAt(js_TextBuf* b, int index) {
  if (!b || index < 0 || index >= b->length || !js_textBufSeek(b, index)) return 0;
  return b->current->units[index - b->currentFirst];
}

int js_textBufEqualsString(js_TextBuf* b, js_Value str) {
  if (!b || !js_isString(str)) return 0;
  const js_String* s = js_stringOf(str);
  if (s->length != b->length) return 0;
  const uint16_t* u = js_stringChars(s);
  for (int i = 0; i < s->length; ++i) {
    if (js_textBufCharAt(b, i) != u[i]) return 0;
  }
  return 1;
}

int js_textBufEqualsAscii(js_TextBuf* b, const char* text) {
  if (!b || !text) return 0;
  int i = 0;
  for (; i < b->length; ++i) {
    // Testing for the terminator first keeps a buffer longer than the text from reading past the
    // text's end.
    if (!text[i] || js_textBufCharAt(b, i) != static_cast<unsigned char>(text[i])) return 0;
  }
  // Rejects a text that goes on after the buffer ends: "ab" in the buffer against "abc" stops at
  // 'c'.
  return text[i] == 0;
}

// The buffer's units copied out in one piece (a pool block the caller frees); NULL when empty or out
// of memory.
static uint16_t* CopyOut(js_TextBuf* b) {
  if (b->length < 1) return nullptr;
  auto* u = static_cast<uint16_t*>(E_malloc(nullptr, 2u * static_cast<size_t>(b->length)));
  if (!u) return nullptr;
  int i = 0;
  // Walks from head with its own pointer, leaving current and currentFirst untouched.
  for (js_TextChunk* c = b->head; c && i < b->length; c = c->next) {
    int n = b->length - i < JS_TEXTBUF_CHUNK ? b->length - i : JS_TEXTBUF_CHUNK;
    std::memcpy(u + i, c->units, 2u * static_cast<size_t>(n));
    i += n;
  }
  return u;
}

// Out of memory: the marker in the context (when it has no exception yet) and undefined.
static js_Value BufferOutOfMemory(js_Context* cx) {
  if (cx && cx->exception == JS_UNDEFINED) cx->exception = js_predefinedAtom(JS_ATOM_OutOfMemory);
  return JS_UNDEFINED;
}

js_Value js_newStringFromBuf(js_Context* cx, js_TextBuf* b) {
  if (!b) return JS_UNDEFINED;
  if (b->failed) return BufferOutOfMemory(cx);
  // Handled before the copy because CopyOut also answers NULL for an empty buffer, which would be
  // taken for lack of memory.
  if (b->length == 0) return js_newStringFromChars(cx, nullptr, 0);
  const E_Held u(CopyOut(b));
  if (!u.get()) return BufferOutOfMemory(cx);
  return js_newStringFromChars(cx, static_cast<uint16_t*>(u.get()), b->length);
}

// Digits stay a string atom here, as in js_atomizeChars. When the copy cannot be made the result
// is undefined and no exception is set.
js_Value js_atomizeBuf(js_Context* cx, js_TextBuf* b) {
  if (!b) return JS_UNDEFINED;
  if (b->length == 0) return js_atomizeChars(cx, nullptr, 0);
  const E_Held u(CopyOut(b));
  if (!u.get()) return JS_UNDEFINED;
  return js_atomizeChars(cx, static_cast<uint16_t*>(u.get()), b->length);
}

// ---- character classes ----

int js_isSpace(uint16_t c) {
  return c == 0x09 || c == 0x0B || c == 0x0C || c == 0x20 || c == 0xA0 || c == 0x2000 || c == 0x2001;
}
int js_isLineTerminator(uint16_t c) { return c == 0x0A || c == 0x0D || c == 0x2028 || c == 0x2029; }
int js_isSpaceOrLineTerminator(uint16_t c) { return js_isSpace(c) || js_isLineTerminator(c); }
int js_isAlnum(uint16_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
int js_isWordChar(uint16_t c) { return js_isAlnum(c) || c == '_'; }
// The digit helpers answer -1 for anything else, so a result must be tested before it is used as a
// value.
int js_decimalDigit(uint16_t c) { return c >= '0' && c <= '9' ? c - '0' : -1; }
int js_octalDigit(uint16_t c) { return c >= '0' && c <= '7' ? c - '0' : -1; }
int js_hexDigit(uint16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
// Letters are upper case here, while js_textBufAppendNumber writes lower case.
uint16_t js_digitChar(int value) {
  if (value >= 0 && value < 10) return static_cast<uint16_t>('0' + value);
  if (value >= 10 && value < 36) return static_cast<uint16_t>('A' + value - 10);
  return '?';
}
int js_charInAscii(uint16_t c, const char* text) {
  if (!text) return 0;
  // The terminator ends the loop before it is compared, so a zero unit is not found in any text.
  for (; *text; ++text) {
    if (c == static_cast<unsigned char>(*text)) return 1;
  }
  return 0;
}

// Maps one unit to one unit, so text keeps its length; a unit without a mapping here, such as 223,
// comes back unchanged.
uint16_t js_toUpperChar(uint16_t c) {
  bool odd = c & 1;
  if ((c >= 97 && c <= 122) || (c >= 224 && c <= 246) || (c >= 248 && c <= 254)) return c - 32;
  if (c == 255) return 376;
  // Must come before the parity ranges: 305 is odd and lies within 256 to 311, so it would
  // otherwise become 304.
  if (c == 305) return 73;
  if (c == 383) return 83;
  // In these ranges the capital is the even code and its small letter the next odd one, 257 to
  // 256; in the ranges of the next line the parity is reversed, 314 to 313.
  if (((c >= 256 && c <= 311) || (c >= 330 && c <= 375)) && odd) return c - 1;
  if (((c >= 313 && c <= 328) || (c >= 377 && c <= 382)) && !odd) return c - 1;
  if (c >= 512 && c <= 535 && odd) return c - 1;
  if (c >= 1072 && c <= 1103) return c - 32;
  if ((c >= 1105 && c <= 1116) || c == 1118 || c == 1119) return c - 80;
  if (c >= 1120 && c <= 1151 && odd) return c - 1;
  if (c >= 1377 && c <= 1414) return c - 48;
  if (c >= 65345 && c <= 65370) return c - 32;
  return c;
}

// Not an exact inverse of js_toUpperChar: 305 goes up to 73, but 73 comes down to 105.
uint16_t js_toLowerChar(uint16_t c) {
  bool odd = c & 1;
  if ((c >= 65 && c <= 90) || (c >= 192 && c <= 214) || (c >= 216 && c <= 222)) return c + 32;
  if (c == 376) return 255;
  // Must precede the parity ranges, where the even 304 would become 305 instead of 105.
  if (c == 304) return 105;
  if (((c >= 256 && c <= 311) || (c >= 330 && c <= 375)) && !odd) return c + 1;
  if (((c >= 313 && c <= 328) || (c >= 377 && c <= 382)) && odd) return c + 1;
  if (c >= 512 && c <= 535 && !odd) return c + 1;
  if (c >= 1040 && c <= 1071) return c + 32;
  if ((c >= 1025 && c <= 1036) || c == 1038 || c == 1039) return c + 80;
  if (c >= 1120 && c <= 1151 && !odd) return c + 1;
  // The second range has no way back in js_toUpperChar: 4256 becomes 4304, which that function
  // leaves as it is.
  if ((c >= 1329 && c <= 1366) || (c >= 4256 && c <= 4293)) return c + 48;
  if (c >= 65313 && c <= 65338) return c + 32;
  return c;
}

// Does not know the lengths: callers make sure both sides have n units. An n of 0 counts as equal.
int js_equalChars(const uint16_t* a, const uint16_t* b, int n) {
  for (int i = 0; i < n; ++i) {
    if (a[i] != b[i]) return 0;
  }
  return 1;
}

int js_equalCharsAscii(const uint16_t* units, const char* text, int n) {
  for (int i = 0; i < n; ++i) {
    if (units[i] != static_cast<unsigned char>(text[i])) return 0;
  }
  return 1;
}

// Folds both sides, so the text may be in either case. Unit 304 folds to 105 and therefore matches
// "i" and "I".
int js_equalCharsAsciiNoCase(const uint16_t* units, const char* text, int n) {
  for (int i = 0; i < n; ++i) {
    if (js_toLowerChar(units[i]) != js_toLowerChar(static_cast<unsigned char>(text[i]))) return 0;
  }
  return 1;
}

// Case is ignored by lowering both sides only: 383 matches neither "s" nor "S", although
// js_toUpperChar takes it to 83.
int js_equalCharsCase(const uint16_t* a, const uint16_t* b, int n, int ignoreCase) {
  if (!ignoreCase) return js_equalChars(a, b, n);
  for (int i = 0; i < n; ++i) {
    if (js_toLowerChar(a[i]) != js_toLowerChar(b[i])) return 0;
  }
  return 1;
}

// Writes no terminator and answers the position after the last unit, so copies can be chained; the
// caller provides the room.
uint16_t* js_copyAscii(uint16_t* dst, const char* text) {
  if (!text) return dst;
  for (; *text; ++text) *dst++ = static_cast<unsigned char>(*text);
  return dst;
}

uint16_t* js_copyUnits(uint16_t* dst, const uint16_t* units, int count) {
  if (count <= 0 || !units) return dst;
  // The two areas must not overlap, as memcpy requires.
  std::memcpy(dst, units, 2u * static_cast<size_t>(count));
  return dst + count;
}

uint16_t* js_copyStringChars(uint16_t* dst, const js_String* s) {
  return js_copyUnits(dst, js_stringChars(s), s->length);
}
