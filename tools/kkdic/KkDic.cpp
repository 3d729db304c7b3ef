/*
 * Builds the two binary dictionaries of the conversion engine from SKK text and a word list.
 * ReadSkk filters the UTF-8 lines into entries of Shift-JIS bytes and, under a budget, ranks and
 * trims them; WriteStem then joins equal readings and lays out header, index and text.
 * WriteAttached writes a flat word list, which DefaultAttachedWords can supply. Text enters
 * Shift-JIS through Utf8ToSjis, over a reverse map built once from the included table, and Chars
 * splits it again wherever a length or a test is in characters rather than bytes.
 */
#include "tools/kkdic/KkDic.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>

namespace kkdic {

namespace {

struct SjisPair {
  uint32_t sjis, ucs2;
};
constexpr SjisPair kSjisTable[] = {
#include "gxo/GxoSjisTable.inc"
};

// The map is built by the first call and shared by later ones. Pairs whose Shift-JIS code is 0 are
// left out, so a failed lookup is how Utf8ToSjis learns that a character has no code.
const std::unordered_map<uint32_t, uint32_t>& UcsToSjis() {
  static const std::unordered_map<uint32_t, uint32_t> map = [] {
    std::unordered_map<uint32_t, uint32_t> m;
    for (const SjisPair& p : kSjisTable)
      if (p.sjis != 0) m.emplace(p.ucs2, p.sjis);  // the first pair of a code wins
    return m;
  }();
  return map;
}

// Appends the low byte first whatever the host's byte order: 0x534B4B51 becomes 51 4B 4B 53, which
// reads "QKKS" in the file.
void Put32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

// Two-byte codes of hiragana, or the long-vowel mark 0x815B. Katakana, kanji and ASCII fail, which
// is how ReadSkk drops readings that contain them.
bool IsReadingChar(uint32_t sjis) { return (sjis >= 0x829F && sjis <= 0x82F1) || sjis == 0x815B; }

// The characters of a Shift-JIS text (one- or two-byte codes).
std::vector<uint32_t> Chars(const std::string& s) {
  std::vector<uint32_t> v;
  for (size_t i = 0; i < s.size(); ++i) {
    const uint8_t b = uint8_t(s[i]);
    // A lead byte takes the next byte with it, whatever that is: 82 A0 41 gives 0x82A0 and 0x41. A
    // lead byte that ends the text has no partner and is kept as a code of its own. Bytes from
    // 0xA0 to 0xDF are single codes.
    if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < s.size()) {
      v.push_back(uint32_t(b) << 8 | uint8_t(s[++i]));
    } else {
      v.push_back(b);
    }
  }
  return v;
}

}  // namespace

// On false, out holds the characters converted before the failing one, so callers must drop it.
bool Utf8ToSjis(const std::string& utf8, std::string* out) {
  out->clear();
  const auto& map = UcsToSjis();
  for (size_t i = 0; i < utf8.size();) {
    const uint8_t b = uint8_t(utf8[i]);
    uint32_t c;
    size_t n;
    if (b < 0x80) {
      c = b, n = 1;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1Fu, n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0Fu, n = 3;
    } else {
      return false;  // beyond the 16-bit codes, or not UTF-8
    }
    // Checked before the continuation bytes are read, so a sequence cut off by the end of the text
    // fails instead of reading past it.
    if (i + n > utf8.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      const uint8_t t = uint8_t(utf8[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E3 81 82 starts as 0x3, becomes 0xC1, then 0x3042.
      c = c << 6 | (t & 0x3Fu);
    }
    i += n;
    const auto it = map.find(c);
    // NUL is refused even if the table has it, because the writers end each text with a NUL.
    if (it == map.end() || c == 0) return false;
    if (it->second > 0xFF) out->push_back(char(it->second >> 8));
    out->push_back(char(it->second));
  }
  return true;
}

std::vector<Entry> ReadSkk(const std::string& text, const Limits& limits) {
  std::vector<Entry> entries;
  // Lines before the first "okuri-nasi" comment are ignored, and an "okuri-ari" comment switches
  // the reading off again, so the two sections may come in either order.
  bool okuriNasi = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(";;", 0) == 0) {
      if (line.find("okuri-nasi") != std::string::npos) okuriNasi = true;
      if (line.find("okuri-ari") != std::string::npos) okuriNasi = false;
      continue;
    }
    if (!okuriNasi || line.empty()) continue;
    const size_t space = line.find(" /");
    if (space == std::string::npos) continue;
    Entry e;
    if (!Utf8ToSjis(line.substr(0, space), &e.reading) || e.reading.empty()) continue;
    const std::vector<uint32_t> chars = Chars(e.reading);
    // The cap of 16 holds even when the caller asks for more, since WriteStem fails the whole
    // dictionary on a longer reading.
    if (chars.size() > std::min<size_t>(16, limits.maxReadingChars) ||
        !std::all_of(chars.begin(), chars.end(), IsReadingChar))
      continue;
    size_t c = space + 2;
    // Only accepted candidates count towards the limit; the ones skipped below do not use up a
    // place.
    while (c < line.size() && e.candidates.size() < limits.maxCandidates) {
      size_t slash = line.find('/', c);
      // A candidate must be closed by a slash; text after the last slash is ignored.
      if (slash == std::string::npos) break;
      std::string cand = line.substr(c, slash - c);
      c = slash + 1;
      const size_t semi = cand.find(';');
      // The note is cut first, so a candidate that consists of a note alone is then dropped as
      // empty.
      if (semi != std::string::npos) cand.resize(semi);
      if (cand.empty() || cand[0] == '(' || cand[0] == '[') continue;  // Lisp forms and okuri blocks
      std::string sjis;
      if (!Utf8ToSjis(cand, &sjis) || sjis.size() > limits.maxCandidateBytes) continue;
      if (limits.commonKanjiOnly) {
        const std::vector<uint32_t> cc = Chars(sjis);
        // Second-level kanji start at 0x989F in Shift-JIS; one such character drops the whole
        // candidate.
        if (std::any_of(cc.begin(), cc.end(), [](uint32_t k) { return k >= 0x989F; })) continue;
      }
      // Compared after the notes are gone, so the same word with two different notes is kept once,
      // at its first place.
      if (std::find(e.candidates.begin(), e.candidates.end(), sjis) == e.candidates.end()) e.candidates.push_back(sjis);
    }
    // No entry without candidates gets through, which the score below relies on when it takes
    // candidates[0].
    if (!e.candidates.empty()) entries.push_back(std::move(e));
  }
  if (limits.budget == 0) return entries;
  // Within the budget: readings of up to three characters first, then the longer ones whose first
  // candidate is written with the most used characters (the rarest of its characters counted over every
  // candidate of the source: a rough measure of how common the word is).
  std::unordered_map<uint32_t, size_t> uses;
  for (const Entry& e : entries)
    for (const std::string& c : e.candidates)
      for (uint32_t k : Chars(c)) ++uses[k];
  // The score is the lowest use count among the characters of the first candidate: with counts of
  // 500 and 3 it is 3.
  auto score = [&uses](const Entry& e) {
    size_t least = SIZE_MAX;
    for (uint32_t k : Chars(e.candidates[0])) least = std::min(least, uses[k]);
    return least;
  };
  std::vector<std::pair<size_t, size_t>> order;  // (rank, index)
  for (size_t i = 0; i < entries.size(); ++i) {
    const bool shortReading = Chars(entries[i].reading).size() <= 3;
    // The sort is ascending, so the score is subtracted to put high scores first: 500 ranks before
    // 3. Short readings get rank 0, ahead of all the longer ones.
    order.push_back({shortReading ? 0 : SIZE_MAX - score(entries[i]), i});
  }
  // Stability keeps the source order among equal ranks, and so among all the short readings.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Entry> sorted;
  for (const auto& o : order) sorted.push_back(std::move(entries[o.second]));
  entries = std::move(sorted);
  // Starts at the size of the header that WriteStem writes.
  size_t bytes = 32;
  size_t keep = 0;
  for (; keep < entries.size(); ++keep) {
    // The bytes WriteStem needs for the entry: a 12-byte index record, then the reading and each
    // candidate with a NUL. A 6-byte reading with two 4-byte candidates takes 12 + 7 + 5 + 5 = 29.
    // Joining equal readings can only make the file smaller, so the sum is an upper bound. Keep it
    // in step with WriteStem's layout.
    size_t n = 12 + entries[keep].reading.size() + 1;
    for (const std::string& c : entries[keep].candidates) n += c.size() + 1;
    // Stops at the first entry that does not fit; smaller ones further on are not tried.
    if (bytes + n > limits.budget) break;
    bytes += n;
  }
  entries.resize(keep);
  return entries;
}

bool WriteStem(std::vector<Entry> entries, std::vector<uint8_t>* out, std::string* error) {
  std::map<std::string, std::vector<std::string>> byReading;
  for (Entry& e : entries) {
    if (e.reading.empty() || e.reading.find('\0') != std::string::npos || Chars(e.reading).size() > 16) {
      *error = "a reading must be 1 to 16 characters without NUL";
      return false;
    }
    // Entries of equal reading share one list, in order of first appearance, so the candidates of
    // the earlier entry stay in front.
    std::vector<std::string>& list = byReading[e.reading];
    for (std::string& c : e.candidates) {
      if (c.empty() || c.find('\0') != std::string::npos) {
        *error = "a candidate must be a text without NUL";
        return false;
      }
      if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
    }
  }
  std::vector<uint8_t> text;
  std::vector<uint8_t> index;
  uint32_t longest = 0;
  for (const auto& [reading, cands] : byReading) {  // std::map: sorted by the reading's bytes
    // The count is stored in 16 bits below.
    if (cands.size() > 65535) {
      *error = "more than 65535 candidates for one reading";
      return false;
    }
    // Offsets count from the start of the text block, not of the file; the header tells where that
    // block begins. A 6-byte reading at 0 puts its candidates at 7.
    const uint32_t readingOff = uint32_t(text.size());
    text.insert(text.end(), reading.begin(), reading.end());
    text.push_back(0);
    const uint32_t candOff = uint32_t(text.size());
    for (const std::string& c : cands) {
      text.insert(text.end(), c.begin(), c.end());
      text.push_back(0);
    }
    // One 12-byte record per reading: two 32-bit offsets, then the reading's length in bytes
    // without its NUL and the number of candidates, 16 bits each, low byte first.
    Put32(&index, readingOff);
    Put32(&index, candOff);
    index.push_back(uint8_t(reading.size()));
    index.push_back(uint8_t(reading.size() >> 8));
    index.push_back(uint8_t(cands.size()));
    index.push_back(uint8_t(cands.size() >> 8));
    longest = std::max(longest, uint32_t(reading.size()));
  }
  // Cleared only after all the checks, so a failure leaves the caller's buffer as it was.
  out->clear();
  Put32(out, 0x534B4B51);  // "QKKS"
  Put32(out, 1);
  Put32(out, uint32_t(byReading.size()));
  // The index follows the header of eight 32-bit words, 32 bytes in all, and the text follows the
  // index.
  Put32(out, 32);
  Put32(out, uint32_t(32 + index.size()));
  Put32(out, uint32_t(text.size()));
  Put32(out, longest);
  Put32(out, 0);
  out->insert(out->end(), index.begin(), index.end());
  out->insert(out->end(), text.begin(), text.end());
  return true;
}

// A 16-byte header, then the words in the order given, each ended by a NUL, with no index or
// sorting. Unlike WriteStem, it clears out first, so a failure leaves a partial dictionary there.
bool WriteAttached(const std::vector<std::string>& words, std::vector<uint8_t>* out, std::string* error) {
  out->clear();
  Put32(out, 0x464B4B51);  // "QKKF"
  Put32(out, 1);
  Put32(out, uint32_t(words.size()));
  Put32(out, 0);
  for (const std::string& w : words) {
    if (w.empty() || w.find('\0') != std::string::npos || Chars(w).size() > 16) {
      *error = "an attached word must be 1 to 16 characters without NUL";
      return false;
    }
    out->insert(out->end(), w.begin(), w.end());
    out->push_back(0);
  }
  return true;
}

std::vector<std::string> DefaultAttachedWords() {
  static const char* const kWords[] = {
      "は",   "が",   "を",   "に",   "の",   "で",   "と",   "も",     "へ",     "や",   "か",     "ね",   "よ",
      "な",   "から", "まで", "より", "だけ", "しか", "ほど", "など",   "って",   "です", "でした", "ます", "ました",
      "には", "では", "とは", "へは", "にも", "でも", "とも", "からは", "までは", "の",   "のは",   "のが",
  };
  std::vector<std::string> v;
  for (const char* w : kWords) {
    std::string s;
    // A word without a Shift-JIS form is left out silently, and a word listed twice is kept at its
    // first place.
    if (Utf8ToSjis(w, &s) && std::find(v.begin(), v.end(), s) == v.end()) v.push_back(s);
  }
  return v;
}

}  // namespace kkdic
