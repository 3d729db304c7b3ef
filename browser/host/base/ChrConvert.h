// The browser's character-set conversion: Shift_JIS, EUC-JP, ISO-2022-JP, UTF-8 and 8-bit text to and from
// UCS-2 (16-bit units, no surrogate pairing), a few direct byte-to-byte conversions, detection of the
// character set of a document that declares none, and the JIS X 0201/0208/0212 mappings under them.
//
// Every conversion takes (output, input, input count) and returns the number of output units or bytes;
// a null output counts only. Nothing is terminated. Each routine reads only the `count` units it is given
// and writes no more than it returns, so an output sized by a counting call (or by the per-unit rule:
// 2 bytes per unit for Shift_JIS, 3 for EUC-JP and UTF-8, 6 for ISO-2022-JP, 1 for 8-bit text; one unit
// per byte for every decoder; 3 bytes per byte for the direct conversions to UTF-8, one for UTF-8 to
// Shift_JIS and two for UTF-8 to EUC-JP, where DEL becomes "??") is never overrun, whatever the bytes. Unmapped
// characters decode as "?" and encode as "??"; a character cut off by the end of the input is dropped.
#pragma once

#include <cstdint>

// What the coding checks answer for bytes that are not of the coding checked.
constexpr int CHR_NOT_THIS_CODING = -1;

// A character set as configured or named by an HTTP charset.
enum chr_Code {
  CHR_CODE_AUTO = 0,
  CHR_CODE_SJIS = 1,
  CHR_CODE_EUCJP = 2,
  CHR_CODE_ISO2022JP = 3,
  CHR_CODE_UTF8 = 4,
  CHR_CODE_LATIN1 = 5,  // ISO-8859-1 or us-ascii
};

// The character set a document was parsed with (a different numbering: never mix the two).
enum chr_DocCode {
  CHR_DOC_NONE = -1,  // no name matched
  CHR_DOC_ASCII = 0,  // 7-bit text, decoded as ISO-8859-1
  CHR_DOC_ISO2022JP = 1,
  CHR_DOC_SJIS = 2,
  CHR_DOC_EUCJP = 3,
  CHR_DOC_UNDECIDED = 4,  // decoded as ISO-8859-1
  CHR_DOC_UTF8 = 5,
};

// Single characters. The JIS codes are row x 256 + cell, both 0x21-0x7E.
uint16_t chr_jisX0201ToUcs2(int byte);       // "?" when unmapped
uint8_t chr_ucs2ToJisX0201(uint16_t unit);   // 0 when unmapped
uint16_t chr_jisX0208ToUcs2(int code);       // "?" outside the range or for an empty cell
uint16_t chr_jisX0212ToUcs2(int code);       // "?" likewise
uint16_t chr_ucs2ToJisX0208(uint16_t unit);  // 0 when unmapped
uint16_t chr_ucs2ToJisX0212(uint16_t unit);  // 0 when unmapped

// Bytes to UCS-2.
int chr_sjisToUcs2(uint16_t* out, const uint8_t* in, int count);
int chr_eucjpToUcs2(uint16_t* out, const uint8_t* in, int count);
int chr_iso2022jpToUcs2(uint16_t* out, const uint8_t* in, int count);
int chr_utf8ToUcs2(uint16_t* out, const uint8_t* in, int count);
int chr_latin1ToUcs2(uint16_t* out, const uint8_t* in, int count);

// UCS-2 to bytes. The three Japanese encoders write the full-width cent, pound and not signs
// (U+FFE0-U+FFE2) as the JIS X 0208 cells of the cent, pound and not signs, which decode as U+00A2,
// U+00A3 and U+00AC.
int chr_ucs2ToSjis(uint8_t* out, const uint16_t* in, int count);
int chr_ucs2ToEucjp(uint8_t* out, const uint16_t* in, int count);
// Units below U+0100 go out as single bytes in ASCII mode, but for the signs that JIS X 0208 holds;
// the output ends in the mode of its last unit.
int chr_ucs2ToIso2022jp(uint8_t* out, const uint16_t* in, int count);
int chr_ucs2ToUtf8(uint8_t* out, const uint16_t* in, int count);
int chr_ucs2ToAscii(uint8_t* out, const uint16_t* in, int count);  // the low byte of each unit

// Decoding in pieces, for a converter that reads its input a piece at a time and stops at bad bytes
// (code: CHR_CODE_SJIS, CHR_CODE_EUCJP, CHR_CODE_ISO2022JP or CHR_CODE_UTF8). Decodes the characters at
// the start of in[0..count) as the whole-input decoder would, at most one unit per byte, and stops
// before a character (or ISO-2022-JP escape) cut off by the end of the piece, to be handed on with the
// bytes that follow; at the end of the input the whole-input decoder gives what is left (a Shift_JIS
// byte 0xF0-0xFF ending a piece counts as cut off: the decoder pairs it with the next byte). With
// `strict` it also stops before the first character the decoder has no character for: a byte or
// sequence it shows as "?" (or as " " in UTF-8), an escape it does not know, an 8-bit byte in
// ISO-2022-JP, and in UTF-8 an overlong form or a surrogate. `mode` carries ISO-2022-JP's mode from
// piece to piece (0 at the start of the input).
struct chr_Piece {
  int used = 0;          // bytes taken
  bool invalid = false;  // strict: stopped before a character the decoder has no character for
  int mode = 0;          // ISO-2022-JP: in, the mode at the start of the piece; out, at its end
};
int chr_decodePiece(int code, uint16_t* out, const uint8_t* in, int count, bool strict, chr_Piece* piece);

// Bytes to bytes, one character at a time. The conversions from UTF-8 end at a byte that starts no
// sequence and at a sequence cut off by the end.
int chr_sjisToUtf8(uint8_t* out, const uint8_t* in, int count);
int chr_utf8ToSjis(uint8_t* out, const uint8_t* in, int count);
int chr_eucjpToUtf8(uint8_t* out, const uint8_t* in, int count);
int chr_utf8ToEucjp(uint8_t* out, const uint8_t* in, int count);

// Byte length of the longest run of whole characters of the NUL-terminated UTF-8 text that fits in
// `limit` bytes.
int chr_utf8FitLength(const char* text, int limit);

// The NUL-terminated text as Base64 (RFC 4648, "=" padding) in a new NUL-terminated block of the
// default pool (free it with E_free); null when the pool is exhausted.
char* chr_base64Encode(const char* text);

// The document character set of bytes that declare none: CHR_DOC_UTF8, CHR_DOC_ISO2022JP,
// CHR_DOC_SJIS, CHR_DOC_EUCJP, CHR_DOC_ASCII (pure 7-bit) or CHR_DOC_UNDECIDED.
int chr_detect(const uint8_t* in, int count);

// The passes of chr_detect and their companions. The checks return -1 when the text cannot be in that
// set, else flags: 1 a double-byte character, 2 a half-width katakana, 4 a character of NEC row 13 or
// the NEC-selected IBM rows, 8 a character of an unassigned row.
bool chr_checkUtf8(const uint8_t* in, int count);   // five well-formed multi-byte sequences
int chr_scanMarkers(const uint8_t* in, int count);  // a chr_DocCode; CHR_DOC_UNDECIDED for 8-bit text
int chr_checkSjis(const uint8_t* in, int count);
int chr_checkEucjp(const uint8_t* in, int count);
int chr_checkIso2022jp(const uint8_t* in, int count);  // flags: 1 double-byte escape, 2 ESC ( I seen, 4, 8
int chr_isSevenBit(const uint8_t* in, int count);      // 0 when every byte is 0x07-0x0D or 0x20-0x7E, else -1

// The generated tables (ChrTables.cpp): both forward tables, JIS X 0208 then JIS X 0212, 94 x 94 units
// each at (row - 0x21) x 94 + cell - 0x21, 0 unmapped; the reverse tables by the unit's high byte, rows of
// 256 JIS codes, absent rows null.
extern const uint16_t chrJisToUcs2Table[2 * 94 * 94];
extern const uint16_t* const chrUcs2ToJisX0208Rows[256];
extern const uint16_t* const chrUcs2ToJisX0212Rows[256];
