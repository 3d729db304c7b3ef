// Text code conversion: Shift-JIS <-> UCS-2 through the committed conversion table (gxo/GxoSjisTable.h),
// UCS-2 <-> UTF-8 by rule. The game's texts are Shift-JIS; the system dialogs want UCS-2 (on-screen
// keyboard) or UTF-8 (savedata texts, message dialog).
//
// A lookup takes constant time: an index over the table is built once, on first use, and gives the
// same result as searching the pairs from the first one. UCS-2 texts are little-endian 16-bit code
// units at any alignment. Every string function stops at the end of its input (a NUL, or the byte
// count it is given) and writes at most `outSize` bytes; a character that no longer fits whole is left
// out.
#pragma once

#include <cstdint>

// The UCS-2 code of a Shift-JIS code (a byte, or lead x 256 + trail). The line feed 10 gives 10; a
// code not in the table logs "Not Found SjisToUcs2:%x" and gives 0.
uint32_t GxoSjisToUcs2(uint32_t sjis);
// The same lookup without the log line: 0 for a code not in the table (the log's own conversion uses
// it, so that a stray byte in a log line does not print another line in the middle of it).
uint32_t GxoSjisFindUcs2(uint32_t sjis);
// The Shift-JIS code of a UCS-2 code; a code not in the table (the line feed too) logs
// "Not Found Ucs2ToSjis:%x" and gives 0.
uint32_t GxoUcs2ToSjis(uint32_t ucs2);

// A NUL-terminated Shift-JIS text as UCS-2, one code unit a character (bytes 0x81-0x9F and 0xE0-0xFC
// lead a two-byte character; a lead byte whose trail would be the NUL ends the text). Writes no
// terminator. Returns the bytes written.
int32_t GxoSjisToUcs2String(void* out, const char* sjis, int32_t outSize);
// `bytes` bytes of UCS-2 as Shift-JIS (two bytes, high first, for a code above 0xFF), then a NUL.
// Returns the bytes written before the NUL.
int32_t GxoUcs2ToSjisString(char* out, const void* ucs2, int32_t bytes, int32_t outSize);
// `bytes` bytes of UCS-2 as UTF-8 of one to three bytes a unit, then a NUL. Returns the bytes written
// before the NUL.
int32_t GxoUcs2ToUtf8(char* out, const void* ucs2, int32_t bytes, int32_t outSize);
// A NUL-terminated UTF-8 text as UCS-2: a byte below 0x80 is a character, one of 0xE0 or more takes
// two further bytes, any other one more (a NUL among them ends the text); the low bits form the code.
// Then a two-byte terminator. Returns the bytes written before the terminator, plus one.
int32_t GxoUtf8ToUcs2(void* out, const char* utf8, int32_t outSize);
