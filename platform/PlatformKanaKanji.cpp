#include "platform/PlatformKanaKanji.h"

#include <cstring>
#include <new>

namespace {

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

bool IsLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

struct Stem {
  const uint8_t* index = nullptr;
  const uint8_t* text = nullptr;
  uint32_t count = 0;
  uint32_t textSize = 0;
  uint32_t entryReading(uint32_t i) const { return Le32(index + 12 * i); }
  uint32_t entryCandidates(uint32_t i) const { return Le32(index + 12 * i + 4); }
  uint32_t entryLength(uint32_t i) const { return Le16(index + 12 * i + 8); }
  uint32_t entryCount(uint32_t i) const { return Le16(index + 12 * i + 10); }
};

struct Segment {
  uint16_t start;    // byte offset in the reading
  uint16_t length;   // bytes of the whole segment
  uint16_t stemLen;  // bytes of its word (the rest are attached words)
  int32_t entry;     // the word's dictionary entry, -1 for characters the dictionary lacks
};

constexpr uint32_t kWorkMagic = 0x4B4B574B;  // "KWKK"

// The engine's work area: the current conversion.
constexpr int32_t kNoConversion = -1;  // the segment count of a work area without a conversion

struct Work {
  uint32_t magic;
  int32_t segmentCount;  // kNoConversion before a conversion and after a failed one
  char reading[2 * kKkMaxReadingChars + 1];
  Segment segments[kKkMaxReadingChars];
};

struct Env {
  uint32_t magic;
  int32_t mode;
};

struct {
  int32_t mode = kKkModeNone;
  bool haveStem = false;
  Stem stem;
  const uint8_t* attached = nullptr;  // NUL-terminated words, back to back
  uint32_t attachedCount = 0;
  Work* work = nullptr;
  Env* env = nullptr;
} gKk;

// A NUL-terminated string inside [text, text + size) at offset `off`: its length, or -1.
int32_t StringAt(const uint8_t* text, uint32_t size, uint32_t off) {
  if (off >= size) return -1;
  const void* nul = std::memchr(text + off, 0, size - off);
  return nul ? int32_t(static_cast<const uint8_t*>(nul) - (text + off)) : -1;
}

int CompareReading(const Stem& s, uint32_t i, const char* r, uint32_t len) {
  const uint32_t elen = s.entryLength(i);
  const int c = std::memcmp(s.text + s.entryReading(i), r, elen < len ? elen : len);
  if (c != 0) return c;
  return elen < len ? -1 : elen > len ? 1 : 0;
}

// The entry whose reading is exactly r[0..len), or -1.
int32_t Find(const char* r, uint32_t len) {
  const Stem& s = gKk.stem;
  uint32_t lo = 0, hi = s.count;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    const int c = CompareReading(s, mid, r, len);
    if (c == 0) return int32_t(mid);
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return -1;
}

// The length in bytes of the attached word at r (of at most `left` bytes) that is longest, or 0.
uint32_t AttachedAt(const char* r, uint32_t left) {
  uint32_t best = 0;
  const uint8_t* w = gKk.attached;
  for (uint32_t i = 0; w && i < gKk.attachedCount; ++i) {
    const uint32_t n = uint32_t(std::strlen(reinterpret_cast<const char*>(w)));
    if (n > best && n <= left && std::memcmp(w, r, n) == 0) best = n;
    w += n + 1;
  }
  return best;
}

int32_t Fail(char* buf, int32_t size, int32_t code) {
  if (buf && size > 0) buf[0] = 0;
  return code;
}

bool Ready() { return gKk.work && gKk.work->magic == kWorkMagic; }

bool ValidSegment(int32_t segment) { return Ready() && segment >= 0 && segment < gKk.work->segmentCount; }

// The katakana of a hiragana character (two bytes), else the character unchanged.
void Katakana(uint8_t* c) {
  const uint32_t code = uint32_t(c[0]) << 8 | c[1];
  if (code < 0x829F || code > 0x82F1) return;
  uint32_t k = 0x8340 + (code - 0x829F);
  if (k >= 0x837F) ++k;  // the katakana row skips 0x837F
  c[0] = uint8_t(k >> 8);
  c[1] = uint8_t(k);
}

// Candidate `i` of a segment into out (at most outSize bytes with its NUL): its length, or kKkErrRange
// when there is no such candidate, kKkErrBuffer when it does not fit.
int32_t Candidate(const Segment& seg, int32_t i, char* out, int32_t outSize) {
  const char* reading = gKk.work->reading + seg.start;
  const char* suffix = reading + seg.stemLen;
  const int32_t suffixLen = seg.length - seg.stemLen;
  int32_t dictCount = 0;
  if (seg.entry >= 0) dictCount = int32_t(gKk.stem.entryCount(uint32_t(seg.entry)));
  const char* head;
  int32_t headLen;
  bool kata = false;
  if (i < 0) return kKkErrRange;
  if (i < dictCount) {
    uint32_t off = gKk.stem.entryCandidates(uint32_t(seg.entry));
    for (int32_t k = 0; k < i; ++k) off += uint32_t(StringAt(gKk.stem.text, gKk.stem.textSize, off)) + 1;
    head = reinterpret_cast<const char*>(gKk.stem.text + off);
    headLen = StringAt(gKk.stem.text, gKk.stem.textSize, off);
  } else if (i == dictCount || i == dictCount + 1) {
    head = reading;
    headLen = seg.stemLen;
    kata = i == dictCount + 1;
  } else {
    return kKkErrRange;
  }
  const int32_t len = headLen + suffixLen;
  if (!out || len + 1 > outSize) return kKkErrBuffer;
  std::memcpy(out, head, size_t(headLen));
  if (kata) {
    for (int32_t k = 0; k + 1 < headLen;) {
      if (IsLead(uint8_t(out[k]))) {
        Katakana(reinterpret_cast<uint8_t*>(out + k));
        k += 2;
      } else {
        ++k;
      }
    }
  }
  std::memcpy(out + headLen, suffix, size_t(suffixLen));
  out[len] = 0;
  return len;
}

int32_t CandidateCount(const Segment& seg) {
  return (seg.entry >= 0 ? int32_t(gKk.stem.entryCount(uint32_t(seg.entry))) : 0) + 2;
}

}  // namespace

int32_t kkInit(int32_t mode) {
  kkReset();
  gKk.mode = mode;
  return 0;
}

int32_t kkSetStemDictionary(const void* dic, uint32_t size, void* freq, uint32_t freqSize) {
  (void)freq;
  (void)freqSize;  // no learning: the frequency area stays as it is
  gKk.haveStem = false;
  const uint8_t* d = static_cast<const uint8_t*>(dic);
  if (!d || size < 32 || Le32(d) != kKkStemMagic || Le32(d + 4) != 1) return kKkErrBadDictionary;
  const uint32_t count = Le32(d + 8), indexOff = Le32(d + 12), textOff = Le32(d + 16), textSize = Le32(d + 20);
  if (indexOff < 32 || indexOff > size || count > (size - indexOff) / 12) return kKkErrBadDictionary;
  if (textOff < 32 || textOff > size || textSize > size - textOff) return kKkErrBadDictionary;
  Stem s{d + indexOff, d + textOff, count, textSize};
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t len = s.entryLength(i);
    if (len == 0 || len > 2 * kKkMaxWordChars || StringAt(s.text, textSize, s.entryReading(i)) != int32_t(len))
      return kKkErrBadDictionary;
    uint32_t off = s.entryCandidates(i);
    for (uint32_t k = 0; k < s.entryCount(i); ++k) {
      const int32_t n = StringAt(s.text, textSize, off);
      if (n < 0) return kKkErrBadDictionary;
      off += uint32_t(n) + 1;
    }
    if (i > 0) {
      const char* r = reinterpret_cast<const char*>(s.text + s.entryReading(i));
      if (CompareReading(s, i - 1, r, len) >= 0) return kKkErrBadDictionary;  // the search needs the order
    }
  }
  gKk.stem = s;
  gKk.haveStem = true;
  return 1;
}

int32_t kkSetAttachedDictionary(const void* dic, uint32_t size) {
  gKk.attached = nullptr;
  gKk.attachedCount = 0;
  const uint8_t* d = static_cast<const uint8_t*>(dic);
  if (!gKk.haveStem) return kKkErrNoDictionary;
  if (!d || size < 16 || Le32(d) != kKkAttachedMagic || Le32(d + 4) != 1) return kKkErrBadDictionary;
  const uint32_t count = Le32(d + 8);
  uint32_t off = 16;
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t n = StringAt(d, size, off);
    if (n <= 0 || n > 2 * kKkMaxWordChars) return kKkErrBadDictionary;
    off += uint32_t(n) + 1;
  }
  gKk.attached = d + 16;
  gKk.attachedCount = count;
  return 2;
}

uint32_t kkGetWorkSize() { return sizeof(Work); }

int32_t kkSetWork(void* work, uint32_t size) {
  if (!work || size < sizeof(Work) || reinterpret_cast<uintptr_t>(work) % alignof(Work) != 0) return kKkErrNoWork;
  gKk.work = new (work) Work{};
  gKk.work->magic = kWorkMagic;
  gKk.work->segmentCount = kNoConversion;
  return 0;
}

uint32_t kkGetEnvSize() { return sizeof(Env); }

int32_t kkSetEnv(void* env, uint32_t size) {
  if (!env || size < sizeof(Env) || reinterpret_cast<uintptr_t>(env) % alignof(Env) != 0) return kKkErrNoWork;
  gKk.env = new (env) Env{kWorkMagic, gKk.mode};
  return 0;
}

int32_t kkEndConvert() {
  if (!Ready()) return kKkErrNoWork;
  gKk.work->segmentCount = kNoConversion;
  return 0;
}

int32_t kkConvert(const char* reading, char* buf, int32_t size) {
  if (!buf || size <= 0) return kKkErrBuffer;
  if (!Ready()) return Fail(buf, size, kKkErrNoWork);
  Work& w = *gKk.work;
  w.segmentCount = kNoConversion;
  if (!gKk.haveStem) return Fail(buf, size, kKkErrNoDictionary);
  if (!reading) return Fail(buf, size, kKkErrBadReading);
  // the characters' byte offsets
  uint16_t at[kKkMaxReadingChars + 1];
  int32_t chars = 0;
  uint32_t bytes = 0;
  while (reading[bytes] != 0) {
    if (chars == kKkMaxReadingChars) return Fail(buf, size, kKkErrBadReading);
    at[chars++] = uint16_t(bytes);
    if (IsLead(uint8_t(reading[bytes]))) {
      if (reading[bytes + 1] == 0) return Fail(buf, size, kKkErrBadReading);
      bytes += 2;
    } else {
      bytes += 1;
    }
  }
  if (chars == 0) return Fail(buf, size, kKkErrBadReading);
  at[chars] = uint16_t(bytes);
  std::memcpy(w.reading, reading, bytes);
  w.reading[bytes] = 0;

  // Fewest segments, then the longest words, the first attached word counting double: cost[i] = the best
  // cost of the reading's first i characters ending a segment there. A segment is a word (or one unknown
  // character) and any attached words.
  constexpr int32_t kSegmentCost = 1000, kUnknownCost = 3000;
  int32_t cost[kKkMaxReadingChars + 1];
  int16_t from[kKkMaxReadingChars + 1], stemEnd[kKkMaxReadingChars + 1];
  int32_t entryOf[kKkMaxReadingChars + 1];
  for (int32_t i = 0; i <= chars; ++i) cost[i] = INT32_MAX;
  cost[0] = 0;
  for (int32_t i = 0; i < chars; ++i) {
    if (cost[i] == INT32_MAX) continue;
    for (int32_t j = i + 1; j <= chars && j - i <= kKkMaxWordChars; ++j) {
      const int32_t entry = Find(w.reading + at[i], at[j] - at[i]);
      if (entry < 0 && j > i + 1) continue;
      int32_t c = cost[i] + (entry >= 0 ? kSegmentCost - 10 * (j - i) : kUnknownCost);
      // the word alone, then with each run of attached words after it
      int32_t end = j;
      for (;;) {
        if (c < cost[end]) {
          cost[end] = c;
          from[end] = int16_t(i);
          stemEnd[end] = int16_t(j);
          entryOf[end] = entry;
        }
        if (end == chars) break;
        const uint32_t n = AttachedAt(w.reading + at[end], uint32_t(bytes - at[end]));
        if (n == 0) break;
        int32_t next = end;
        while (next < chars && at[next] < at[end] + n) ++next;
        if (at[next] != at[end] + n) break;  // a word that ends inside a character
        // a word with its particle beats a longer word; a chain of particles is no better for its length
        c += end == j ? -20 * (next - end) : 5;
        end = next;
      }
    }
  }
  // the segments, back to front, then in order; runs of unknown characters become one segment
  Segment rev[kKkMaxReadingChars];
  int32_t n = 0;
  for (int32_t e = chars; e > 0; e = from[e]) {
    rev[n++] = Segment{at[from[e]], uint16_t(at[e] - at[from[e]]), uint16_t(at[stemEnd[e]] - at[from[e]]), entryOf[e]};
  }
  int32_t count = 0;
  for (int32_t k = n - 1; k >= 0; --k) {
    const Segment& s = rev[k];
    if (count > 0 && s.entry < 0 && w.segments[count - 1].entry < 0 &&
        w.segments[count - 1].stemLen == w.segments[count - 1].length) {
      Segment& last = w.segments[count - 1];
      last.stemLen = uint16_t(last.stemLen + s.stemLen);
      last.length = uint16_t(last.length + s.length);
      continue;
    }
    w.segments[count++] = s;
  }
  w.segmentCount = count;

  // the text of the first candidates, a NUL, the reading, a NUL
  int32_t pos = 0;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t len = Candidate(w.segments[k], 0, buf + pos, size - pos);
    if (len < 0) {
      w.segmentCount = kNoConversion;
      return Fail(buf, size, kKkErrBuffer);
    }
    pos += len;
  }
  if (pos + 1 + int32_t(bytes) + 1 > size) {
    w.segmentCount = kNoConversion;
    return Fail(buf, size, kKkErrBuffer);
  }
  buf[pos] = 0;
  std::memcpy(buf + pos + 1, w.reading, bytes + 1);
  return count;
}

int32_t kkGetCandidate(int32_t segment, int32_t candidate, char* buf, int32_t size) {
  if (!ValidSegment(segment))
    return Ready() && gKk.work->segmentCount == kNoConversion ? kKkErrNoConversion : kKkErrRange;
  const Segment& seg = gKk.work->segments[segment];
  if (candidate == kKkCandidateCount) {
    const int32_t count = CandidateCount(seg);
    return count > 255 ? 255 : count;
  }
  const int32_t len = Candidate(seg, candidate, buf, size);
  if (len < 0) return Fail(buf, size, len);
  return len;
}

int32_t kkGetCandidates(int32_t segment, char* buf, int32_t size, int32_t separator) {
  if (!buf || size <= 0) return kKkErrBuffer;
  if (!ValidSegment(segment)) {
    buf[0] = 0;
    return Ready() && gKk.work->segmentCount == kNoConversion ? kKkErrNoConversion : kKkErrRange;
  }
  const Segment& seg = gKk.work->segments[segment];
  int32_t pos = 0, done = 0;
  for (int32_t i = 0; i < CandidateCount(seg); ++i) {
    const int32_t len = Candidate(seg, i, buf + pos, size - pos - 1);  // room for the separator
    if (len < 0) break;
    pos += len;
    buf[pos++] = char(separator);
    ++done;
  }
  buf[pos] = 0;
  return done;
}

int32_t kkGetSegmentReading(int32_t segment, char* buf, int32_t size) {
  if (!ValidSegment(segment) || !buf) return kKkErrRange;
  const Segment& seg = gKk.work->segments[segment];
  if (seg.length + 1 > size) return Fail(buf, size, kKkErrBuffer);
  std::memcpy(buf, gKk.work->reading + seg.start, seg.length);
  buf[seg.length] = 0;
  return seg.length;
}

void kkReset() {
  gKk.mode = kKkModeNone;
  gKk.haveStem = false;
  gKk.stem = Stem{};
  gKk.attached = nullptr;
  gKk.attachedCount = 0;
  gKk.work = nullptr;
  gKk.env = nullptr;
}
