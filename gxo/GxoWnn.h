// The kana-kanji dictionaries: the conversion engine started with its two dictionaries from the disc,
// loaded whole into heap memory and kept for the program's life, and the calls the name entry makes,
// passed on to the engine (platform/PlatformKanaKanji.h) unchanged.
#pragma once

#include <cstdint>

constexpr const char* kGxoWnnStemPath = "disc0:/PSP_GAME/USRDIR/gxodata/dic/wnndic.stm";
constexpr const char* kGxoWnnAttachedPath = "disc0:/PSP_GAME/USRDIR/gxodata/dic/wnndic.fzk";
constexpr uint32_t kGxoWnnFreqSize = 8192;

// Start-up (part of the module set): the engine, its dictionaries, work and environment areas.
void GxoWnnStartUp();

// Ends the current conversion.
int32_t GxoWnnReset();
// Converts a Shift-JIS reading (1 to 100 characters) into buf (1 to 32767 bytes): the converted
// text, a NUL and the reading; the segment count, negative on failure.
int32_t GxoWnnConvert(const char* reading, char* buf, int32_t size);
// A segment's candidate; with candidate -1, no buffer and size 0, a value whose low byte is nonzero
// when the segment has candidates.
int32_t GxoWnnGetCandidate(int32_t segment, int32_t candidate, char* buf, int32_t size);
// The segment's candidates, each followed by the separator; the count or a negative code.
int32_t GxoWnnGetCandidates(int32_t segment, char* buf, int32_t size, int32_t separator);
