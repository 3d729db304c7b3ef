// The kana-kanji conversion engine stand-in: our own converter over two dictionary files in our own
// format (written by tools/kkdic), handed over by the framework at start-up, with the engine's work
// and environment areas in memory the framework gives it.
//
// Stem dictionary ("QKKS"): a 32-byte header (magic, version 1, entry count, index offset, text
// offset, text size, longest reading in bytes, 0), the index (12 bytes an entry: reading offset and
// candidates offset into the text area, reading length in bytes, candidate count), entries sorted by
// their reading's bytes, and the text area of NUL-terminated Shift-JIS strings. Attached-word
// dictionary ("QKKF"): a 16-byte header (magic, version 1, word count, 0), then the words (hiragana
// readings of particles and endings) as NUL-terminated Shift-JIS strings. All numbers little-endian.
// A dictionary is checked whole when it is handed over; one that fails is refused.
//
// Conversion: a Shift-JIS reading of 1 to 100 characters is cut into segments, each a dictionary word
// (or a run of characters the dictionary lacks) followed by any attached words, choosing the fewest
// segments and then the longest words (a character of the first attached word counting twice). A segment's candidates
// are its word's dictionary candidates with the attached words after them, then the reading in hiragana and in
// katakana. Readings the dictionary lacks come back as kana.
#pragma once

#include <cstdint>

constexpr uint32_t kKkStemMagic = 0x534B4B51;      // "QKKS"
constexpr uint32_t kKkAttachedMagic = 0x464B4B51;  // "QKKF"
constexpr int32_t kKkMaxReadingChars = 100;
constexpr int32_t kKkMaxWordChars = 16;  // the longest reading of a dictionary word

// Errors.
constexpr int32_t kKkErrNoDictionary = -1;
constexpr int32_t kKkErrBadDictionary = -2;
constexpr int32_t kKkErrBadReading = -3;  // empty, over 100 characters, or a cut two-byte character
constexpr int32_t kKkErrBuffer = -4;      // no buffer, or the result does not fit
constexpr int32_t kKkErrNoConversion = -5;
constexpr int32_t kKkErrRange = -6;  // no such segment or candidate
constexpr int32_t kKkErrNoWork = -7;

// Start-up, in this order: init; the stem dictionary with its frequency area (result: dictionary
// number 1 in the low byte); the attached-word dictionary (2); the work area and the environment area
// of the sizes asked for. Areas and dictionaries stay the caller's and must live as long as the engine.
constexpr int32_t kKkModeNone = 0;  // the mode before kkInit and after kkReset
int32_t kkInit(int32_t mode);
int32_t kkSetStemDictionary(const void* dic, uint32_t size, void* freq, uint32_t freqSize);
int32_t kkSetAttachedDictionary(const void* dic, uint32_t size);
uint32_t kkGetWorkSize();
int32_t kkSetWork(void* work, uint32_t size);
uint32_t kkGetEnvSize();
int32_t kkSetEnv(void* env, uint32_t size);

// Ends the current conversion.
int32_t kkEndConvert();
// Converts a reading: the buffer gets the converted text (each segment's first candidate), a NUL, the
// reading and a NUL; the segment count, or an error (the buffer then holds an empty text).
int32_t kkConvert(const char* reading, char* buf, int32_t size);
// A segment's candidate into buf (NUL-terminated), its length; with candidate kKkCandidateCount the
// segment's candidate count (at most 255).
constexpr int32_t kKkCandidateCount = -1;
int32_t kkGetCandidate(int32_t segment, int32_t candidate, char* buf, int32_t size);
// Every candidate of a segment that fits, each followed by `separator`, then a NUL; how many.
int32_t kkGetCandidates(int32_t segment, char* buf, int32_t size, int32_t separator);
// The reading's part that a segment covers (tests), NUL-terminated; its length.
int32_t kkGetSegmentReading(int32_t segment, char* buf, int32_t size);

// Forgets the dictionaries and areas (tests).
void kkReset();
