// DOM text: the shared string records, the constant names, unit comparisons, the DOM's blocks, and the
// growable pointer arrays and text buffers of the nodes.
#include <cstring>
#include <string>

#include "browser/host/os/EMem.h"
#include "browser/loader/dom/DomNode.h"

// Supplies the storage and text primitives the tree is built on. Blocks come from dom_alloc, which
// gives back batched frees and then evicts cached documents before it gives up, and go through
// dom_free, which gathers them while a batch lives on the thread. String records are shared by
// count, while pointer arrays and text buffers own one block each and replace it when they grow.
// Operations that can run out of memory allocate before they touch the old contents, so a failure
// leaves the field, array or buffer as it was.
thread_local int dom_exception = 0;

// Assigning and releasing leave this record's count alone, so it may be shared by countless fields
// without ever reaching zero.
dom_StrRec dom_emptyStr = {1, {0, nullptr}};

namespace {

// clang-format off
constexpr const char* kStaticNames[DOM_STATIC_NAME_COUNT] = {
    "A", "AREA", "BODY", "BUTTON", "CENTER", "FIELDSET", "FORM", "FRAMESET", "HEAD", "HTML", "INPUT", "ISINDEX",
    "LEGEND", "OBJECT", "OPTION", "SELECT", "TEXTAREA", "ABOVE", "ACCESSKEY", "ACTION", "ALIGN", "ALINK", "ALT",
    "BACKGROUND", "BEHAVIOR", "BELOW", "BGCOLOR", "BORDER", "BORDERCOLOR", "CELLPADDING", "CELLSPACING", "CHECKED",
    "CLASS", "CLASSID", "CLEAR", "COLOR", "COLS", "COLSPAN", "CONTENT", "COORDS", "DATA", "DIRECTION", "DISABLED",
    "ENCTYPE", "FOCUSNAVI", "FOCUSPARAM", "FRAME", "HEIGHT", "HIDDEN", "HREF", "HSPACE", "HTTP-EQUIV", "ID", "IM",
    "ISMAP", "LABEL", "LEFT", "LINK", "VISITED", "HOVER", "LOOP", "LOWSRC", "MARGINHEIGHT", "MARGINWIDTH",
    "MAXLENGTH", "METHOD", "MULTIPLE", "NAME", "READONLY", "ROWS", "ROWSPAN", "SCROLLING", "SELECTED", "SHAPE",
    "SIZE", "SPAN", "SRC", "START", "STYLE", "TABINDEX", "TARGET", "TEXT", "TITLE", "TOP", "TYPE", "UID", "USEMAP",
    "VALIGN", "VALUE", "VLINK", "VSPACE", "WIDTH", "BOX", "BASELINE", "BOTTOM", "CHECKBOX", "FILE", "HSIDES",
    "IMAGE", "LHS", "MIDDLE", "PASSWORD", "RADIO", "RESET", "RHS", "RIGHT", "SUBMIT", "VOID", "VSIDES", "on",
    "select-one", "select-multiple", "textarea", "FOCUSCOLOR",
};
// clang-format on

constexpr size_t StaticUnitCount() {
  size_t n = 0;
  for (const char* s : kStaticNames) n += std::char_traits<char>::length(s);
  return n;
}

struct StaticUnits {
  uint16_t units[StaticUnitCount()];
};

// Widens each character to one UTF-16 unit, going through uint8_t so that a signed char could not
// extend its sign into the upper byte.
constexpr StaticUnits MakeStaticUnits() {
  StaticUnits u{};
  size_t at = 0;
  for (const char* s : kStaticNames)
    for (const char* p = s; *p; ++p) u.units[at++] = static_cast<uint8_t>(*p);
  return u;
}

// The units of every constant name, back to back.
constinit StaticUnits gStaticUnits = MakeStaticUnits();

struct StaticTable {
  dom_String names[DOM_STATIC_NAME_COUNT];
};

// Must walk the names in the same order as MakeStaticUnits, since the offsets are running sums of
// lengths: "A" is at 0 with length 1, "AREA" at 1 with length 4, "BODY" at 5. The names have no
// terminator between them, so readers must go by length.
constexpr StaticTable MakeStaticTable(uint16_t* base) {
  StaticTable t{};
  uint32_t at = 0;
  for (int i = 0; i < DOM_STATIC_NAME_COUNT; ++i) {
    uint32_t n = static_cast<uint32_t>(std::char_traits<char>::length(kStaticNames[i]));
    t.names[i] = {n, n, base + at};
    at += n;
  }
  return t;
}

}  // namespace

namespace {
// Built at compile time, so the names can be used even by initializers that run before main.
constinit const StaticTable gStaticTable = MakeStaticTable(gStaticUnits.units);
}  // namespace

constinit const dom_String (&dom_StaticNames)[DOM_STATIC_NAME_COUNT] = gStaticTable.names;

namespace {
// The outermost batch of this thread, or null when frees go straight to the pool.
thread_local dom_FreeBatch* tFreeBatch = nullptr;

void HandBack(dom_FreeBatch* b) {
  if (b->count) E_freeMany(nullptr, b->blocks, b->count);
  b->count = 0;
}
}  // namespace

// Only the outermost batch registers itself; a nested one stays empty and its destructor returns
// at once, so blocks freed inside it wait for the outer batch to end.
dom_FreeBatch::dom_FreeBatch() : outer(tFreeBatch), count(0) {
  if (!outer) tFreeBatch = this;
}

dom_FreeBatch::~dom_FreeBatch() {
  if (outer) return;
  HandBack(this);
  tFreeBatch = nullptr;
}

// Each failed pass either empties the batch or destroys one cached document before trying again,
// so the loop ends when neither can yield anything. Blocks freed by destroying a document may land
// in the batch, which is why the batch is looked at again on every pass.
void* dom_alloc(size_t size) {
  for (;;) {
    void* p = E_malloc(nullptr, size);
    if (p) return p;
    // blocks a batch still holds are free already as far as the DOM is concerned
    if (tFreeBatch && tFreeBatch->count) {
      HandBack(tFreeBatch);
      continue;
    }
    if (!dom_releaseMemory()) return nullptr;
  }
}

void dom_free(void* p) {
  if (!p) return;
  dom_FreeBatch* b = tFreeBatch;
  if (!b) {
    E_free(nullptr, p);
    return;
  }
  // A full batch is emptied before the new block is stored: with 64 slots, the 65th free hands
  // back the first 64 and then takes slot 0.
  if (b->count == dom_FreeBatch::kBlocks) HandBack(b);
  b->blocks[b->count++] = p;
}

dom_StrView dom_strView(const dom_String* s) {
  if (!s) return {0, nullptr};
  return {s->length, s->data};
}

// A count of 3 becomes 2 and answers 0; a count of 1 becomes 0 and answers 1, which leaves the
// freeing to the caller.
int dom_strDrop(dom_StrRec* rec) {
  if (rec->refs <= 1) {
    rec->refs = 0;
    return 1;
  }
  --rec->refs;
  return 0;
}

void dom_strRelease(dom_StrRec** field) {
  dom_StrRec* old = *field;
  *field = &dom_emptyStr;
  // The shared empty record is never freed, whatever its count says.
  if (!old || old == &dom_emptyStr) return;
  if (dom_strDrop(old)) dom_free(old);
}

int dom_strNew(dom_StrRec** field, dom_StrView view) {
  // Keeps the record and its units within a 32-bit byte count.
  if (view.length > (UINT32_MAX - sizeof(dom_StrRec)) / 2) return 0;
  auto* rec = static_cast<dom_StrRec*>(dom_alloc(sizeof(dom_StrRec) + size_t{2} * view.length));
  if (!rec) return 0;
  auto* units = reinterpret_cast<uint16_t*>(rec + 1);
  if (view.length) std::memcpy(units, view.data, size_t{2} * view.length);
  rec->refs = 1;
  rec->view = {view.length, view.length ? units : nullptr};
  // The old record goes only after the units are copied, so the view may point into the very
  // record being replaced.
  dom_strRelease(field);
  *field = rec;
  return 1;
}

void dom_strAssign(dom_StrRec** field, dom_StrRec* const* source) {
  dom_StrRec* rec = source ? *source : &dom_emptyStr;
  if (!rec) rec = &dom_emptyStr;
  // Counting up before the release matters when both fields hold the same record: a count of 1
  // goes to 2 and back to 1, where the other order would free the record and then store it.
  if (rec != &dom_emptyStr) ++rec->refs;
  dom_strRelease(field);
  *field = rec;
}

// Folds ASCII letters only; other units, accented letters included, pass through unchanged.
uint16_t dom_ucsToUpper(uint16_t unit) { return unit >= 'a' && unit <= 'z' ? static_cast<uint16_t>(unit - 32) : unit; }

uint16_t dom_ucsToLower(uint16_t unit) { return unit >= 'A' && unit <= 'Z' ? static_cast<uint16_t>(unit + 32) : unit; }

namespace {

// The first differing unit decides, and length counts only when the shorter text is a head of the
// longer: "AB" against "ABC" gives -1, "B" against "ABC" gives 1. With kFold both sides are
// compared in upper case, so "td" equals "TD".
template <bool kFold>
int CompareUnits(const uint16_t* a, uint32_t aLength, const uint16_t* b, uint32_t bLength) {
  uint32_t n = aLength < bLength ? aLength : bLength;
  for (uint32_t i = 0; i < n; ++i) {
    uint16_t x = kFold ? dom_ucsToUpper(a[i]) : a[i];
    uint16_t y = kFold ? dom_ucsToUpper(b[i]) : b[i];
    if (x != y) return x > y ? 1 : -1;
  }
  if (aLength == bLength) return 0;
  return aLength < bLength ? -1 : 1;
}

}  // namespace

int dom_ucsCompare(const uint16_t* a, uint32_t aLength, const uint16_t* b, uint32_t bLength) {
  return CompareUnits<false>(a, aLength, b, bLength);
}

int dom_ucsCaseCompare(const uint16_t* a, uint32_t aLength, const uint16_t* b, uint32_t bLength) {
  return CompareUnits<true>(a, aLength, b, bLength);
}

void dom_ptrArrayInit(dom_PtrArray* a, uint32_t grow) { *a = {grow, 0, 0, nullptr}; }

int dom_ptrArrayInsert(dom_PtrArray* a, uint32_t position, void* item) {
  if (position > a->count) position = a->count;
  if (a->count < a->capacity) {
    std::memmove(a->items + position + 1, a->items + position, sizeof(void*) * (a->count - position));
    a->items[position] = item;
    ++a->count;
    return 1;
  }
  // Room for the new item plus grow spare slots: with a grow step of 4 the first insert makes 5
  // slots, and the sixth makes 5 + 4 + 1 = 10. The sum is done in 64 bits so it cannot wrap before
  // the limit check.
  uint64_t want = uint64_t{a->count} + a->grow + 1;
  if (want > UINT32_MAX / sizeof(void*)) return 0;
  auto** block = static_cast<void**>(dom_alloc(sizeof(void*) * want));
  if (!block) return 0;
  if (position) std::memcpy(block, a->items, sizeof(void*) * position);
  // Writing the item between the two copied parts opens the gap during the copy, so nothing has to
  // be moved twice.
  block[position] = item;
  if (a->count > position)
    std::memcpy(block + position + 1, a->items + position, sizeof(void*) * (a->count - position));
  dom_free(a->items);
  a->items = block;
  a->capacity = static_cast<uint32_t>(want);
  ++a->count;
  return 1;
}

// Closes the gap and keeps the order; the capacity stays for later inserts, and a position past
// the end is ignored.
void dom_ptrArrayRemove(dom_PtrArray* a, uint32_t position) {
  if (position >= a->count) return;
  std::memmove(a->items + position, a->items + position + 1, sizeof(void*) * (a->count - position - 1));
  --a->count;
}

void* dom_ptrArrayGet(const dom_PtrArray* a, uint32_t position) {
  return position < a->count ? a->items[position] : nullptr;
}

void dom_ptrArraySet(dom_PtrArray* a, uint32_t position, void* item) {
  if (position < a->count) a->items[position] = item;
}

// The grow step survives, so a cleared array can be filled again without another init.
void dom_ptrArrayClear(dom_PtrArray* a) {
  dom_free(a->items);
  a->items = nullptr;
  a->capacity = 0;
  a->count = 0;
}

void dom_textBufInit(dom_TextBuf* b, uint32_t grow) { *b = {grow, 0, 0, nullptr}; }

// Shrinking cuts the text: 10 units resized to 4 keep the first 4. A size of 0 frees the block and
// leaves data null.
int dom_textBufResize(dom_TextBuf* b, uint32_t n) {
  if (n == b->capacity) return 1;
  uint16_t* block = nullptr;
  if (n) {
    block = static_cast<uint16_t*>(dom_alloc(size_t{2} * n));
    if (!block) return 0;
  }
  uint32_t keep = b->length < n ? b->length : n;
  if (keep) std::memcpy(block, b->data, size_t{2} * keep);
  dom_free(b->data);
  b->data = block;
  b->length = keep;
  b->capacity = n;
  return 1;
}

// Never shrinks, unlike a direct resize.
int dom_textBufReserve(dom_TextBuf* b, uint32_t n) { return b->capacity < n ? dom_textBufResize(b, n) : 1; }

int dom_textBufInsert(dom_TextBuf* b, uint32_t position, dom_StrView text) {
  if (position > b->length) position = b->length;
  uint64_t need = uint64_t{b->length} + text.length;
  // Counts the spare units too, so the narrowing to 32 bits below loses nothing and the byte size
  // also fits in 32 bits.
  if (need + b->grow > UINT32_MAX / 2) return 0;
  if (!text.length) return 1;
  if (need <= b->capacity) {
    std::memmove(b->data + position + text.length, b->data + position, size_t{2} * (b->length - position));
    std::memcpy(b->data + position, text.data, size_t{2} * text.length);
    b->length = static_cast<uint32_t>(need);
    return 1;
  }
  // Leaves grow spare units after the text: 10 units plus 3 inserted with a grow step of 4 make a
  // block of 17.
  uint32_t size = static_cast<uint32_t>(need + b->grow);
  auto* block = static_cast<uint16_t*>(dom_alloc(size_t{2} * size));
  if (!block) return 0;
  if (position) std::memcpy(block, b->data, size_t{2} * position);
  std::memcpy(block + position, text.data, size_t{2} * text.length);
  if (b->length > position)
    std::memcpy(block + position + text.length, b->data + position, size_t{2} * (b->length - position));
  dom_free(b->data);
  b->data = block;
  b->capacity = size;
  b->length = static_cast<uint32_t>(need);
  return 1;
}

void dom_textBufRemove(dom_TextBuf* b, uint32_t position, uint32_t count) {
  if (position > b->length) position = b->length;
  // The position is clamped first so this subtraction cannot wrap, and comparing with the
  // remainder avoids adding position and count, which could overflow. With 10 units, removing 5 at
  // position 8 removes 2.
  if (count > b->length - position) count = b->length - position;
  if (!count) return;
  std::memmove(b->data + position, b->data + position + count, size_t{2} * (b->length - position - count));
  b->length -= count;
}

void dom_textBufFree(dom_TextBuf* b) {
  dom_free(b->data);
  b->data = nullptr;
  b->capacity = 0;
  b->length = 0;
}
