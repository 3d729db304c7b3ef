// The kana-kanji dictionaries of the conversion engine (platform/PlatformKanaKanji.h describes the
// format): written from entries, and the entries read from an SKK dictionary (UTF-8 text).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kkdic {

struct Entry {
  std::string reading;                  // Shift-JIS hiragana
  std::vector<std::string> candidates;  // Shift-JIS
};

// Limits of what the reader keeps of a source dictionary.
struct Limits {
  size_t maxCandidates = 24;      // per reading
  size_t maxCandidateBytes = 48;  // of Shift-JIS
  size_t maxReadingChars = 16;
  bool commonKanjiOnly = true;  // candidates of the first-level kanji, kana and symbols alone
  size_t budget = 0;            // the stem dictionary's most bytes (0: no limit)
};

// The UTF-8 text as Shift-JIS through the game's conversion table; false when a character has no code.
bool Utf8ToSjis(const std::string& utf8, std::string* out);

// The "okuri-nasi" entries of an SKK dictionary (UTF-8 lines "reading /cand;note/cand/"): readings of
// hiragana (and "ー") of at most `maxReadingChars` (<= 16) characters; candidates without their notes, Lisp forms and
// characters outside Shift-JIS dropped; entries left without candidates dropped. Within a budget the
// readings of up to three characters come first, then the longer ones written with the most used
// characters.
std::vector<Entry> ReadSkk(const std::string& utf8Text, const Limits& limits);

// The stem dictionary ("QKKS"): entries sorted by reading (one entry per reading: candidates of equal
// readings joined, repeats dropped). False with a message for a reading that is empty, longer than 16
// characters or not NUL-free, or for more than 65535 candidates of one reading.
bool WriteStem(std::vector<Entry> entries, std::vector<uint8_t>* out, std::string* error);
// The attached-word dictionary ("QKKF").
bool WriteAttached(const std::vector<std::string>& words, std::vector<uint8_t>* out, std::string* error);
// The attached words the sample disc carries (particles and copulas), Shift-JIS.
std::vector<std::string> DefaultAttachedWords();

}  // namespace kkdic
