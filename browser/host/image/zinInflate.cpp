// Zlib stream inflater over a chain of input pieces. The codes of each block are turned into lookup
// tables (a primary table indexed by the next bits, with second-level tables for long codes); the
// decoding loop reads through a 64-bit bit buffer that is refilled across piece boundaries.
#include "browser/host/image/zinInflate.h"

#include <cstring>
#include <utility>

#include "browser/host/image/imgdecMemory.h"

namespace {

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                        33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

constexpr int kMaxCodeLength = 15;
constexpr int kLitBits = 11;  // primary table bits of the literal/length alphabet
constexpr int kDistBits = 8;  // of the distance alphabet
constexpr int kClBits = 7;    // of the code-length alphabet (its codes are never longer)
// Room for the primary table and every second-level table: a long code needs at most
// 2^(15 - primary bits) entries, and an alphabet has at most 288 (32) codes.
constexpr int kLitTableSize = (1 << kLitBits) + 288 * (1 << (kMaxCodeLength - kLitBits));
constexpr int kDistTableSize = (1 << kDistBits) + 32 * (1 << (kMaxCodeLength - kDistBits));

// Table entry: bits 0-5 the bits a symbol takes at this level, its code and the extra bits after it
// (0: no code; a shift by the entry's low six bits consumes them), bit 6 a literal, bit 7 the end of
// the block, bit 8 a second-level table follows, bit 9 a symbol the alphabet does not use (lengths 286
// and 287, distances 30 and 31); bits 10-13 the length of the code at this level, which the extra bits
// follow (for a second-level table: its index bits); bits 16-31 the value: the literal byte, the base
// of a length or distance, the code-length symbol, or the second-level table's start. One lookup gives
// all that a symbol needs, and one shift consumes it.
constexpr uint32_t kLiteral = 0x40;
constexpr uint32_t kEndOfBlock = 0x80;
constexpr uint32_t kSubTable = 0x100;
constexpr uint32_t kUnusedSymbol = 0x200;
constexpr int kCodeShift = 10;

inline int SymbolBits(uint32_t e) { return static_cast<int>(e & 63); }
inline int CodeLength(uint32_t e) { return static_cast<int>((e >> kCodeShift) & 15); }
// A length or distance: the base plus the extra bits, from `bits`, the buffer before the symbol was
// consumed at this level.
inline int SymbolValue(uint32_t e, uint64_t bits) {
  const uint32_t taken = static_cast<uint32_t>(bits) & ((1u << SymbolBits(e)) - 1);
  return static_cast<int>(e >> 16) + static_cast<int>(taken >> CodeLength(e));
}

enum Alphabet { kCodeLengthAlphabet, kLitLenAlphabet, kDistanceAlphabet };

// The entry of symbol s of the alphabet whose code at this level is `length` bits long.
uint32_t SymbolEntry(Alphabet a, int s, int length) {
  const uint32_t code = (static_cast<uint32_t>(length) << kCodeShift) | static_cast<uint32_t>(length);
  if (a == kCodeLengthAlphabet) return (static_cast<uint32_t>(s) << 16) | code;
  if (a == kDistanceAlphabet) {
    if (s >= 30) return kUnusedSymbol | code;
    return (static_cast<uint32_t>(kDistanceBase[s]) << 16) | (code + kDistanceExtra[s]);
  }
  if (s < 256) return (static_cast<uint32_t>(s) << 16) | kLiteral | code;
  if (s == 256) return kEndOfBlock | code;
  if (s > 285) return kUnusedSymbol | code;
  return (static_cast<uint32_t>(kLengthBase[s - 257]) << 16) | (code + kLengthExtra[s - 257]);
}

struct Tables {
  uint32_t lit[kLitTableSize];
  uint32_t dist[kDistTableSize];
  uint32_t cl[1 << kClBits];
  int litMax, distMax, clMax;  // largest code length of each alphabet (0 when it has no code)
};

// Each byte with its bits in reverse order.
constexpr struct ReversedBytes {
  uint8_t v[256];
  constexpr ReversedBytes() : v() {
    for (int b = 0; b < 256; b++)
      for (int i = 0; i < 8; i++) v[b] |= static_cast<uint8_t>(((b >> i) & 1) << (7 - i));
  }
} kReversed;

// The low `length` bits (1-15) of code in reverse order.
inline uint32_t Reverse(uint32_t code, int length) {
  const uint32_t r16 = (static_cast<uint32_t>(kReversed.v[code & 0xFF]) << 8) | kReversed.v[(code >> 8) & 0xFF];
  return r16 >> (16 - length);
}

// Packs the codes of an alphabet, the canonical ones of its code lengths, into its decoding table;
// a code that does not fit its length (an over-full set of lengths) never matches, and bit patterns
// that no code starts with stay empty. The primary table is built a length at a time: the entries of
// the codes up to one length repeat every 2^length entries, so the part built so far is copied once
// to double it before the codes of the next length go in.
int zin_packCodes(const uint8_t* lengths, int count, int primaryBits, Alphabet alphabet, uint32_t* table,
                  int* largest) {
  // Counted in two halves, so that a run of equal lengths does not wait on one counter.
  int perLength[kMaxCodeLength + 1] = {}, perLengthOdd[kMaxCodeLength + 1] = {};
  int s = 0;
  for (; s + 1 < count; s += 2) {
    perLength[lengths[s]]++;
    perLengthOdd[lengths[s + 1]]++;
  }
  if (s < count) perLength[lengths[s]]++;
  uint32_t next[kMaxCodeLength + 2] = {};
  int firstOf[kMaxCodeLength + 2] = {};  // where each length's symbols start in `sorted`
  uint32_t code = 0, kraft = 0;
  *largest = 0;
  perLength[0] = perLengthOdd[0] = 0;
  for (int len = 1; len <= kMaxCodeLength; len++) {
    perLength[len] += perLengthOdd[len];
    code = (code + perLength[len - 1]) << 1;
    next[len] = code;
    firstOf[len + 1] = firstOf[len] + perLength[len];
    if (perLength[len]) *largest = len;
    kraft += static_cast<uint32_t>(perLength[len]) << (kMaxCodeLength - len);
  }
  // The symbols by length, in symbol order within a length (the order their codes are given in).
  uint16_t sorted[288];
  int fill[kMaxCodeLength + 2];
  std::memcpy(fill, firstOf, sizeof fill);
  for (s = 0; s < count; s++)
    if (lengths[s]) sorted[fill[lengths[s]]++] = static_cast<uint16_t>(s);
  // A complete set of lengths covers every second-level entry; others leave entries to read as empty.
  const bool complete = kraft == 1u << kMaxCodeLength;
  table[0] = 0;
  uint32_t size = 1;
  for (int len = 1; len <= primaryBits; len++) {
    std::memcpy(table + size, table, size * sizeof(uint32_t));
    size <<= 1;
    for (int k = firstOf[len]; k < firstOf[len + 1]; k++) {
      const uint32_t c = next[len]++;
      if (c >= (1u << len)) break;  // over-full: this code and the rest of this length do not fit
      table[Reverse(c, len)] = SymbolEntry(alphabet, sorted[k], len);
    }
  }
  if (*largest <= primaryBits) return 0;
  // The longer codes: the longest one behind each primary index that needs a second level, a table of
  // that many index bits for each, then their entries.
  uint8_t subLength[1 << kLitBits];
  uint16_t prefixes[288];
  uint32_t codes[288];
  int prefixCount = 0;
  std::memset(subLength, 0, size);
  for (int len = primaryBits + 1; len <= kMaxCodeLength; len++) {
    for (int k = firstOf[len]; k < firstOf[len + 1]; k++) {
      codes[k] = next[len]++;
      if (codes[k] >= (1u << len)) continue;
      const uint32_t prefix = Reverse(codes[k] >> (len - primaryBits), primaryBits);
      if (!subLength[prefix]) prefixes[prefixCount++] = static_cast<uint16_t>(prefix);
      subLength[prefix] = static_cast<uint8_t>(len);  // lengths come in rising order
    }
  }
  uint32_t used = size;
  for (int k = 0; k < prefixCount; k++) {
    const uint32_t p = prefixes[k];
    int bits = subLength[p] - primaryBits;
    table[p] =
        (used << 16) | (static_cast<uint32_t>(bits) << kCodeShift) | kSubTable | static_cast<uint32_t>(primaryBits);
    if (!complete) std::memset(table + used, 0, (1u << bits) * sizeof(uint32_t));
    used += 1u << bits;
  }
  for (int len = primaryBits + 1; len <= kMaxCodeLength; len++) {
    for (int k = firstOf[len]; k < firstOf[len + 1]; k++) {
      if (codes[k] >= (1u << len)) continue;
      const uint32_t prefix = Reverse(codes[k] >> (len - primaryBits), primaryBits);
      const uint32_t head = table[prefix];
      const int bits = CodeLength(head);
      uint32_t* sub = table + (head >> 16);
      const int rest = len - primaryBits;
      const uint32_t low = Reverse(codes[k] & ((1u << rest) - 1), rest);
      const uint32_t entry = SymbolEntry(alphabet, sorted[k], rest);
      for (uint32_t i = low; i < (1u << bits); i += 1u << rest) sub[i] = entry;
    }
  }
  return 0;
}

// The bit buffer over the chain. Bits above `count` are either zero or the stream's next bits (the fast
// refill loads a whole word but counts only the bytes it consumed).
struct BitReader {
  uint64_t buffer;
  int count;
  const uint8_t* in;
  const uint8_t* inEnd;
  zin_Segment* segment;
  int64_t fetched;  // bytes taken from the chain since the reader was set up
  int64_t startByte;

  bool NextSegment() {
    while (segment && in == inEnd) {
      segment = segment->next;
      if (!segment) return false;
      in = segment->data;
      inEnd = segment->data + segment->length;
    }
    return segment != nullptr;
  }
  void Refill() {
    while (count <= 56) {
      if (inEnd - in >= 8) {
        uint64_t v;
        std::memcpy(&v, in, 8);
        buffer |= v << count;
        int taken = (63 - count) >> 3;
        in += taken;
        fetched += taken;
        count |= 56;
        return;
      }
      if (in == inEnd && !NextSegment()) return;
      buffer |= static_cast<uint64_t>(*in++) << count;
      fetched++;
      count += 8;
    }
  }
  uint32_t Take(int n) {
    uint32_t v = static_cast<uint32_t>(buffer & ((1ull << n) - 1));
    buffer >>= n;
    count -= n;
    return v;
  }
};

// Global index of the byte under the stream's cursor (the whole chain counted).
int64_t StreamBytePos(const zin_Stream* s) {
  if (!s->segment) return s->totalLength;
  int64_t pos = 0;
  for (const zin_Segment* g = reinterpret_cast<const zin_Segment*>(s); g && g != s->segment; g = g->next)
    pos += g->length;
  return pos + s->bytePos;
}

// Puts the stream's cursor on global bit `bit` of the chain.
void StreamSeekBit(zin_Stream* s, int64_t bit) {
  int64_t byte = bit >> 3;
  s->bitPos = static_cast<int>(bit & 7);
  zin_Segment* g = reinterpret_cast<zin_Segment*>(s);
  while (g && byte >= g->length) {
    byte -= g->length;
    g = g->next;
  }
  s->segment = g;
  if (!g) {
    s->bytePos = 0;
    s->bitPos = 0;
    s->cursor = nullptr;
    return;
  }
  s->bytePos = static_cast<int>(byte);
  s->cursor = g->data + byte;
}

void ReaderStart(BitReader* r, zin_Stream* s) {
  r->buffer = 0;
  r->count = 0;
  r->fetched = 0;
  r->startByte = StreamBytePos(s);
  r->segment = s->segment;
  if (!r->segment) {
    r->in = r->inEnd = nullptr;
    return;
  }
  r->in = s->cursor;
  r->inEnd = r->segment->data + r->segment->length;
  if (s->bitPos) {
    r->buffer = static_cast<uint64_t>(*r->in++) >> s->bitPos;
    r->count = 8 - s->bitPos;
    r->fetched = 1;
  }
}

void ReaderFinish(BitReader* r, zin_Stream* s) { StreamSeekBit(s, (r->startByte + r->fetched) * 8 - r->count); }

// Output: the growing buffer of the stream, kept in locals while a block is decoded.
struct Output {
  zin_Stream* s;
  uint8_t* out;
  int length;
  int capacity;
  const BitReader* reader;  // the input read so far (for sizing the buffer), or nullptr
};

// Deflate data gives at most 258 bytes for every two bits (a longest match whose length and distance
// codes take one bit each): no stream of these pieces needs a larger buffer.
int64_t MostOutput(const zin_Stream* s) { return static_cast<int64_t>(s->totalLength) * 1032 + 1024; }

int Grow(Output* o, int64_t needed) {
  if (needed > INT32_MAX) return ZIN_NO_MEMORY;
  // The plain step: the input's size at first, then 7/5 of the buffer.
  int64_t step = o->out ? o->capacity * int64_t{7} / 5 : o->s->totalLength;
  if (step < needed) step = needed;
  if (step > INT32_MAX) step = INT32_MAX;
  // The output so far against the input it came from, carried over the whole input, with an eighth
  // to spare: a stream that stays as compressible as it was needs no second move. When that much
  // memory is not to be had, the plain step is tried.
  int64_t likely = 0;
  const int64_t read = o->reader ? o->reader->startByte + o->reader->fetched : 0;
  if (o->out && read > 0) {
    likely = static_cast<int64_t>(o->length) * o->s->totalLength / read;
    likely += likely / 8;
    const int64_t most = MostOutput(o->s);
    if (likely > most) likely = most;
    if (likely > INT32_MAX) likely = INT32_MAX;
  }
  uint8_t* bigger = nullptr;
  int64_t cap = 0;
  for (const int64_t size : {likely, step}) {
    if (size < step) continue;
    bigger = static_cast<uint8_t*>(imgdec_alloc(static_cast<size_t>(size)));
    cap = size;
    if (bigger) break;
  }
  if (!bigger) return ZIN_NO_MEMORY;
  if (o->out) {
    std::memcpy(bigger, o->out, static_cast<size_t>(o->length));
    imgdec_free(o->out);
  }
  o->out = bigger;
  o->capacity = static_cast<int>(cap);
  o->s->out = bigger;
  o->s->outCapacity = o->capacity;
  return ZIN_OK;
}

inline int Room(Output* o, int n) {
  if (static_cast<int64_t>(o->length) + n <= o->capacity) return ZIN_OK;
  return Grow(o, static_cast<int64_t>(o->length) + n);
}

// Bytes that a wide match copy may write past the match's end.
constexpr int kCopySlack = 32;

inline uint64_t LoadWord(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void StoreWord(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// Copies `length` bytes (1 or more) from `distance` back to dst in whole words, writing up to 31 bytes
// past the match's end (bytes that later output overwrites or that lie beyond the output). A short
// match takes no branch on its length, and a repeat shorter than 32 bytes is written from registers
// rather than read back from the match's own recent writes (reads that would wait for those writes).
inline void CopyMatchWide(uint8_t* dst, int length, int distance) {
  uint8_t* const end = dst + length;
  const uint8_t* src = dst - distance;
  if (distance < 8) {
    // A period of 1-7 bytes repeated through two words (the second starting where the first leaves
    // the period), written by the largest multiple of the period that they hold.
    const uint64_t period = LoadWord(src) & (~0ull >> (64 - 8 * distance));
    const int phase = 8 % distance;
    uint64_t lo = period;
    uint64_t hi =
        phase ? ((period >> (8 * phase)) | (period << (8 * (distance - phase)))) & (~0ull >> (64 - 8 * distance))
              : period;
    for (int shift = 8 * distance; shift < 64; shift *= 2) {
      lo |= lo << shift;
      hi |= hi << shift;
    }
    const int step = 16 - 16 % distance;
    do {
      StoreWord(dst, lo);
      StoreWord(dst + 8, hi);
      dst += step;
    } while (dst < end);
    return;
  }
  // The 32 bytes from the match's source: all of a short match, or the repeated period (its first
  // `distance` bytes) of one that overlaps itself.
  const uint64_t w0 = LoadWord(src), w1 = LoadWord(src + 8), w2 = LoadWord(src + 16), w3 = LoadWord(src + 24);
  StoreWord(dst, w0);
  StoreWord(dst + 8, w1);
  StoreWord(dst + 16, w2);
  StoreWord(dst + 24, w3);
  if (length <= 32 && length <= distance) return;
  if (distance < 32) {
    // The period written `distance` apart: what a write puts past the period, the next overwrites.
    for (dst += distance; dst < end; dst += distance) {
      StoreWord(dst, w0);
      StoreWord(dst + 8, w1);
      StoreWord(dst + 16, w2);
      StoreWord(dst + 24, w3);
    }
    return;
  }
  dst += 32;
  src += 32;
  do {
    StoreWord(dst, LoadWord(src));
    StoreWord(dst + 8, LoadWord(src + 8));
    StoreWord(dst + 16, LoadWord(src + 16));
    StoreWord(dst + 24, LoadWord(src + 24));
    src += 32;
    dst += 32;
  } while (dst < end);
}

// Copies a match of `length` bytes from `distance` back (checked by the caller).
inline void CopyMatch(Output* o, int length, int distance) {
  uint8_t* dst = o->out + o->length;
  o->length += length;
  if (static_cast<int64_t>(o->length) + kCopySlack <= o->capacity) {
    CopyMatchWide(dst, length, distance);
  } else if (distance == 1) {
    std::memset(dst, dst[-1], static_cast<size_t>(length));
  } else {
    const uint8_t* src = dst - distance;
    for (int i = 0; i < length; i++) dst[i] = src[i];
  }
}

// Decodes one symbol with `table`: its entry, with its bits consumed (the code and its extra bits),
// and in *value the symbol's value (a length or distance with its extra bits). 0, -1 (input ended) or
// -3 (no such code).
inline int Decode(BitReader* r, const uint32_t* table, int primaryBits, int largest, uint32_t* entry, int* value) {
  uint32_t e = table[r->buffer & ((1u << primaryBits) - 1)];
  int consumed = 0;
  if (e & kSubTable) {
    if (r->count < primaryBits) return ZIN_INPUT_ENDED;
    consumed = primaryBits;
    e = table[(e >> 16) + ((r->buffer >> primaryBits) & ((1u << CodeLength(e)) - 1))];
  }
  if (!SymbolBits(e)) return r->count >= largest ? ZIN_INVALID : ZIN_INPUT_ENDED;
  // A code whose extra bits are cut off: the input ended within the symbol.
  if (consumed + SymbolBits(e) > r->count) return ZIN_INPUT_ENDED;
  const uint64_t bits = r->buffer >> consumed;
  r->buffer = bits >> SymbolBits(e);
  r->count -= consumed + SymbolBits(e);
  *entry = e;
  *value = SymbolValue(e, bits);
  return ZIN_OK;
}

inline int Need(BitReader* r, int n) {
  if (r->count < n) r->Refill();
  return r->count >= n;
}

// The block's bulk: runs while the piece holds 8 more bytes (a whole-word refill) and the output has
// room for the longest match and its copy's slack, so no symbol needs a bounds or input check of its
// own. The bit buffer and the output position stay in locals: a store of an output byte could
// otherwise alias them and force them back to memory on every literal. Returns ZIN_OK at the end of
// the block, 1 when the slow loop must take over, or an error.
constexpr int kFastGoOn = 1;

__attribute__((always_inline)) inline int zin_huffmanFast(BitReader* r, Output* o, const Tables* t) {
  constexpr uint32_t kLitMask = (1u << kLitBits) - 1;
  constexpr uint32_t kDistMask = (1u << kDistBits) - 1;
  // 16 bytes: the refill before the loop and the one in its first turn.
  if (r->inEnd - r->in < 16 || o->capacity - o->length < 258 + kCopySlack) return kFastGoOn;
  uint64_t buffer = r->buffer;
  int count = r->count;
  const uint8_t* in = r->in;
  const uint8_t* const inStart = in;
  const uint8_t* const inLast = r->inEnd - 8;
  uint8_t* const out = o->out;
  uint8_t* op = out + o->length;
  uint8_t* const outLast = out + (o->capacity - (258 + kCopySlack));
  // At least 56 bits after a refill: the longest length code with its extra bits and the longest
  // distance code with its extra bits take 48.
  auto refill = [&] {
    buffer |= LoadWord(in) << count;
    in += (63 - count) >> 3;
    count |= 56;
  };
  int rc = kFastGoOn;
  // Every turn of the loop starts with at least 56 bits in the buffer and 8 bytes of input left, takes
  // one symbol (or two literals, or a length and distance), refills once and then checks the bounds, so
  // the refill and the next lookup take no branch of their own.
  refill();
  uint32_t e = t->lit[buffer & kLitMask];
  for (;;) {
    if (e & kSubTable) {
      e = t->lit[(e >> 16) + ((buffer >> kLitBits) & ((1u << CodeLength(e)) - 1))];
      buffer >>= kLitBits;
      count -= kLitBits;
    }
    if (e & kLiteral) {
      buffer >>= SymbolBits(e);
      count -= SymbolBits(e);
      *op++ = static_cast<uint8_t>(e >> 16);
      // Two literals take at most 30 of the 56 bits, so a second literal and the lookup after it need
      // no refill. That lookup goes ahead of the refill, which only adds bits above the count.
      e = t->lit[buffer & kLitMask];
      if (e & kLiteral) {
        buffer >>= SymbolBits(e);
        count -= SymbolBits(e);
        *op++ = static_cast<uint8_t>(e >> 16);
        e = t->lit[buffer & kLitMask];
      }
      refill();
      if (in > inLast || op > outLast) break;
      continue;
    }
    // The end of the block, a symbol the alphabet does not use, and bits no code starts with.
    if ((e & (kEndOfBlock | kUnusedSymbol)) || !SymbolBits(e)) {
      buffer >>= SymbolBits(e);
      count -= SymbolBits(e);
      rc = (e & kEndOfBlock) ? ZIN_OK : ZIN_INVALID;
      break;
    }
    const int matchLength = SymbolValue(e, buffer);
    buffer >>= SymbolBits(e);
    count -= SymbolBits(e);
    e = t->dist[buffer & kDistMask];
    if (e & kSubTable) {
      e = t->dist[(e >> 16) + ((buffer >> kDistBits) & ((1u << CodeLength(e)) - 1))];
      buffer >>= kDistBits;
      count -= kDistBits;
    }
    const int distance = SymbolValue(e, buffer);
    buffer >>= SymbolBits(e);
    count -= SymbolBits(e);
    if ((e & kUnusedSymbol) || !SymbolBits(e) || distance > op - out) {
      rc = ZIN_INVALID;
      break;
    }
    uint8_t* const dst = op;
    op += matchLength;
    refill();
    e = t->lit[buffer & kLitMask];
    CopyMatchWide(dst, matchLength, distance);
    if (in > inLast || op > outLast) break;
  }
  r->buffer = buffer;
  r->count = count;
  r->fetched += in - inStart;
  r->in = in;
  o->length = static_cast<int>(op - out);
  return rc;
}

__attribute__((always_inline)) inline int HuffmanBlockLoop(BitReader* r, Output* o, const Tables* t) {
  for (;;) {
    int fast = zin_huffmanFast(r, o, t);
    if (fast != kFastGoOn) return fast;
    if (r->count < 48) r->Refill();
    uint32_t e;
    int length;
    int rc = Decode(r, t->lit, kLitBits, t->litMax, &e, &length);
    if (rc) return rc;
    if (e & kLiteral) {
      if (o->length >= o->capacity) {
        rc = Room(o, 1);
        if (rc) return rc;
      }
      o->out[o->length++] = static_cast<uint8_t>(e >> 16);
      continue;
    }
    if (e & kEndOfBlock) return ZIN_OK;
    if (e & kUnusedSymbol) return ZIN_INVALID;
    int distance;
    rc = Decode(r, t->dist, kDistBits, t->distMax, &e, &distance);
    if (rc) return rc;
    if (e & kUnusedSymbol) return ZIN_INVALID;
    if (distance > o->length) return ZIN_INVALID;
    if (static_cast<int64_t>(o->length) + length > o->capacity) {
      rc = Room(o, length);
      if (rc) return rc;
    }
    CopyMatch(o, length, distance);
  }
}

// The block loop is all shifts by counts held in registers: on processors with BMI2 it is compiled a
// second time with its three-operand shifts, picked once at run time. Both give the same bytes.
int HuffmanBlockPlain(BitReader* r, Output* o, const Tables* t) { return HuffmanBlockLoop(r, o, t); }
#if defined(__x86_64__)
__attribute__((target("bmi2"))) int HuffmanBlockBmi2(BitReader* r, Output* o, const Tables* t) {
  return HuffmanBlockLoop(r, o, t);
}
#endif

int zin_huffmanBlock(BitReader* r, Output* o, const Tables* t) {
#if defined(__x86_64__)
  static const bool bmi2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("bmi2") != 0;
  }();
  if (bmi2) return HuffmanBlockBmi2(r, o, t);
#endif
  return HuffmanBlockPlain(r, o, t);
}

const Tables* zin_fixedTables() {
  static Tables* fixed = [] {
    static Tables t;
    uint8_t lengths[288];
    for (int i = 0; i < 144; i++) lengths[i] = 8;
    for (int i = 144; i < 256; i++) lengths[i] = 9;
    for (int i = 256; i < 280; i++) lengths[i] = 7;
    for (int i = 280; i < 288; i++) lengths[i] = 8;
    zin_packCodes(lengths, 288, kLitBits, kLitLenAlphabet, t.lit, &t.litMax);
    uint8_t d[32];
    std::memset(d, 5, sizeof d);
    zin_packCodes(d, 32, kDistBits, kDistanceAlphabet, t.dist, &t.distMax);
    return &t;
  }();
  return fixed;
}

// A block of the fixed codes.
int zin_fixedBlock(BitReader* r, Output* o) { return zin_huffmanBlock(r, o, zin_fixedTables()); }

// Reads `total` code lengths of the literal/length and distance alphabets as one sequence, through the
// code-length code in t->cl; a repeat may cross from one alphabet into the other.
int zin_readCodeLengths(BitReader* r, const Tables* t, uint8_t* lengths, int total) {
  int n = 0;
  int previous = -1;
  while (n < total) {
    if (r->count < 16) r->Refill();
    uint32_t e;
    int sym;
    int rc = Decode(r, t->cl, kClBits, t->clMax, &e, &sym);
    if (rc) return rc;
    if (sym < 16) {
      lengths[n++] = static_cast<uint8_t>(sym);
      previous = sym;
      continue;
    }
    int repeat, value;
    if (sym == 16) {
      if (previous < 0) return ZIN_INVALID;
      if (!Need(r, 2)) return ZIN_INPUT_ENDED;
      repeat = 3 + static_cast<int>(r->Take(2));
      value = previous;
    } else if (sym == 17) {
      if (!Need(r, 3)) return ZIN_INPUT_ENDED;
      repeat = 3 + static_cast<int>(r->Take(3));
      value = 0;
    } else {
      if (!Need(r, 7)) return ZIN_INPUT_ENDED;
      repeat = 11 + static_cast<int>(r->Take(7));
      value = 0;
    }
    if (n + repeat > total) return ZIN_INVALID;
    std::memset(lengths + n, value, static_cast<size_t>(repeat));
    n += repeat;
    previous = value;
  }
  return ZIN_OK;
}

int zin_dynamicBlock(BitReader* r, Output* o, Tables* t) {
  if (!Need(r, 14)) return ZIN_INPUT_ENDED;
  int hlit = static_cast<int>(r->Take(5)) + 257;
  int hdist = static_cast<int>(r->Take(5)) + 1;
  int hclen = static_cast<int>(r->Take(4)) + 4;
  uint8_t clLengths[19] = {};
  for (int i = 0; i < hclen; i++) {
    if (!Need(r, 3)) return ZIN_INPUT_ENDED;
    clLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(r->Take(3));
  }
  zin_packCodes(clLengths, 19, kClBits, kCodeLengthAlphabet, t->cl, &t->clMax);
  uint8_t lengths[288 + 32];
  int rc = zin_readCodeLengths(r, t, lengths, hlit + hdist);
  if (rc) return rc;
  zin_packCodes(lengths, hlit, kLitBits, kLitLenAlphabet, t->lit, &t->litMax);
  zin_packCodes(lengths + hlit, hdist, kDistBits, kDistanceAlphabet, t->dist, &t->distMax);
  return zin_huffmanBlock(r, o, t);
}

int zin_storedBlock(BitReader* r, Output* o) {
  r->Take(r->count & 7);
  if (!Need(r, 32)) return ZIN_INPUT_ENDED;
  uint32_t len = r->Take(16);
  uint32_t nlen = r->Take(16);
  // The stored bytes are copied from the pieces: forget any look-ahead bits beyond the count.
  r->buffer &= r->count >= 64 ? ~0ull : (1ull << r->count) - 1;
  if ((len ^ 0xFFFF) != nlen) return ZIN_INVALID;
  int left = static_cast<int>(len);
  if (!left) return ZIN_OK;
  int rc = Room(o, left);
  if (rc) return rc;
  // Whole bytes still in the bit buffer first, then straight from the pieces.
  while (left && r->count >= 8) {
    o->out[o->length++] = static_cast<uint8_t>(r->Take(8));
    left--;
  }
  while (left) {
    if (r->in == r->inEnd && !r->NextSegment()) return ZIN_INPUT_ENDED;
    int share = static_cast<int>(r->inEnd - r->in);
    if (share > left) share = left;
    std::memcpy(o->out + o->length, r->in, static_cast<size_t>(share));
    o->length += share;
    r->in += share;
    r->fetched += share;
    left -= share;
  }
  return ZIN_OK;
}

int zin_inflateBlocks(BitReader* r, Output* o) {
  if (!Need(r, 16)) return ZIN_INPUT_ENDED;
  uint32_t cmf = r->Take(8);
  uint32_t flg = r->Take(8);
  if ((cmf & 15) != 8 || (cmf * 256 + flg) % 31 != 0) return ZIN_INVALID;
  if (flg & 0x20) {
    if (!Need(r, 32)) return ZIN_INPUT_ENDED;
    r->Take(32);
  }
  Tables* tables = nullptr;
  int rc = ZIN_OK;
  for (;;) {
    if (!Need(r, 3)) {
      rc = ZIN_INPUT_ENDED;
      break;
    }
    uint32_t header = r->Take(3);
    int type = static_cast<int>(header >> 1);
    if (type == 0) {
      rc = zin_storedBlock(r, o);
    } else if (type == 1) {
      rc = zin_fixedBlock(r, o);
    } else if (type == 2) {
      if (!tables) tables = static_cast<Tables*>(imgdec_alloc(sizeof(Tables)));
      rc = tables ? zin_dynamicBlock(r, o, tables) : ZIN_NO_MEMORY;
    } else {
      rc = ZIN_INVALID;
    }
    if (rc || (header & 1)) break;
  }
  if (tables) imgdec_free(tables);
  return rc;
}

}  // namespace

zin_Stream* zin_open(const uint8_t* data, int length) {
  if (length < 0) return nullptr;
  zin_Stream* s = static_cast<zin_Stream*>(imgdec_alloc(sizeof(zin_Stream)));
  if (!s) return nullptr;
  std::memset(s, 0, sizeof *s);
  s->data = data;
  s->length = length;
  s->totalLength = length;
  s->segment = reinterpret_cast<zin_Segment*>(s);
  s->cursor = data;
  if (!length) StreamSeekBit(s, 0);
  return s;
}

int zin_append(zin_Stream* stream, const uint8_t* data, int length) {
  if (length < 0 || length > INT32_MAX - stream->totalLength) return ZIN_INVALID;
  zin_Segment* g = static_cast<zin_Segment*>(imgdec_alloc(sizeof(zin_Segment)));
  if (!g) return ZIN_NO_MEMORY;
  g->next = nullptr;
  g->data = data;
  g->length = length;
  int64_t pos = StreamBytePos(stream) * 8 + stream->bitPos;
  zin_Segment* last = reinterpret_cast<zin_Segment*>(stream);
  while (last->next) last = last->next;
  last->next = g;
  stream->totalLength += length;
  StreamSeekBit(stream, pos);  // a stream that had been read to its end goes on in the new piece
  return ZIN_OK;
}

void zin_close(zin_Stream* stream) {
  if (!stream) return;
  zin_Segment* g = stream->next;
  while (g) {
    zin_Segment* next = g->next;
    imgdec_free(g);
    g = next;
  }
  if (stream->out) imgdec_free(stream->out);
  imgdec_free(stream);
}

int zin_reserve(zin_Stream* stream, int length) {
  // A larger size than the stream can give cannot be meant and is not allocated.
  const int64_t most = MostOutput(stream);
  const int64_t size = length < most ? length : most;
  if (size <= stream->outCapacity) return ZIN_OK;
  uint8_t* bigger = static_cast<uint8_t*>(imgdec_alloc(static_cast<size_t>(size)));
  if (!bigger) return ZIN_NO_MEMORY;
  if (stream->out) {
    std::memcpy(bigger, stream->out, static_cast<size_t>(stream->outLength));
    imgdec_free(stream->out);
  }
  stream->out = bigger;
  stream->outCapacity = static_cast<int>(size);
  return ZIN_OK;
}

int zin_inflate(zin_Stream* stream, uint8_t** out, int* outLength) {
  *out = stream->out;
  *outLength = stream->outLength;
  BitReader r;
  ReaderStart(&r, stream);
  Output o{stream, stream->out, stream->outLength, stream->outCapacity, &r};
  int rc = zin_inflateBlocks(&r, &o);
  ReaderFinish(&r, stream);
  stream->out = o.out;
  stream->outLength = o.length;
  stream->outCapacity = o.capacity;
  *out = o.out;
  *outLength = o.length;
  return rc;
}

int zin_peekBits(zin_Stream* stream, int count, int order, uint32_t* value) {
  if (count > 32) return ZIN_BAD_COUNT;
  int64_t bit = StreamBytePos(stream) * 8 + stream->bitPos;
  if (count < 0 || static_cast<int64_t>(stream->totalLength) * 8 - bit < count) return ZIN_INPUT_ENDED;
  const zin_Segment* g = stream->segment;
  int byte = stream->bytePos;
  int b = stream->bitPos;
  uint32_t v = 0;
  for (int i = 0; i < count; i++) {
    while (byte >= g->length) {
      g = g->next;
      byte = 0;
    }
    uint32_t bitValue = (g->data[byte] >> b) & 1;
    if (order) {
      v = (v << 1) | bitValue;
    } else {
      v |= bitValue << i;
    }
    if (++b == 8) {
      b = 0;
      byte++;
    }
  }
  *value = v;
  return ZIN_OK;
}

void zin_skipBits(zin_Stream* stream, int count) {
  int64_t bit = StreamBytePos(stream) * 8 + stream->bitPos + count;
  int64_t end = static_cast<int64_t>(stream->totalLength) * 8;
  StreamSeekBit(stream, bit < end ? bit : end);
}

int zin_getBits(zin_Stream* stream, int count, int order, uint32_t* value) {
  int rc = zin_peekBits(stream, count, order, value);
  if (rc == ZIN_OK) zin_skipBits(stream, count);
  return rc;
}

int zin_output(zin_Stream* stream, const uint8_t* bytes, int count) {
  if (count <= 0) return ZIN_BAD_COUNT;
  Output o{stream, stream->out, stream->outLength, stream->outCapacity, nullptr};
  // The bytes may lie in the old buffer: keep their offset across a move.
  bool inside = stream->out && bytes >= stream->out && bytes < stream->out + stream->outLength;
  ptrdiff_t offset = inside ? bytes - stream->out : 0;
  int rc = Room(&o, count);
  if (rc) return rc;
  const uint8_t* src = inside ? o.out + offset : bytes;
  for (int i = 0; i < count; i++) o.out[o.length + i] = src[i];
  stream->outLength = o.length + count;
  return ZIN_OK;
}

int zin_assignCodes(zin_Code* codes, int largest, int count, int leftAlign) {
  int perLength[kMaxCodeLength + 1] = {};
  for (int s = 0; s < count; s++)
    if (codes[s].length <= kMaxCodeLength) perLength[codes[s].length]++;
  perLength[0] = 0;
  uint32_t next[kMaxCodeLength + 1] = {};
  uint32_t code = 0;
  for (int len = 1; len <= kMaxCodeLength; len++) {
    code = (code + perLength[len - 1]) << 1;
    next[len] = code;
  }
  for (int s = 0; s < count; s++) {
    uint32_t len = codes[s].length;
    codes[s].symbol = static_cast<uint32_t>(s);
    if (!len || len > kMaxCodeLength) continue;
    codes[s].code = next[len]++;
    if (leftAlign && static_cast<int>(len) <= largest) codes[s].code <<= largest - static_cast<int>(len);
  }
  return ZIN_OK;
}

namespace {
// Quicksort by code value with the middle element as pivot; the smaller side is sorted by recursion,
// the larger one by the loop, so the depth stays below log2(count).
void SortByCode(zin_Code* c, int lo, int hi) {
  while (lo < hi) {
    const uint32_t pivot = c[lo + (hi - lo) / 2].code;
    int i = lo, j = hi;
    while (i <= j) {
      while (c[i].code < pivot) i++;
      while (c[j].code > pivot) j--;
      if (i <= j) std::swap(c[i++], c[j--]);
    }
    if (j - lo < hi - i) {
      SortByCode(c, lo, j);
      lo = i;
    } else {
      SortByCode(c, i, hi);
      hi = j;
    }
  }
}
}  // namespace

int zin_sortCodes(zin_Code* codes, int count) {
  int used = 0;
  for (int s = 0; s < count; s++)
    if (codes[s].length) codes[used++] = codes[s];
  SortByCode(codes, 0, used - 1);
  return used;
}
