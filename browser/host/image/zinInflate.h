// Zlib stream inflater: one zlib stream (RFC 1950 header, RFC 1951 deflate data) whose bytes lie in
// several separate pieces (a PNG file's IDAT data), inflated at once into one growing output buffer
// taken from the browser's pool. No sliding window: back-references reach into the whole output. The
// Adler-32 trailer is neither read nor checked.
#pragma once

#include <cstdint>

// One added piece of input; the bytes stay the caller's.
struct zin_Segment {
  zin_Segment* next;
  const uint8_t* data;
  int length;
};

// The head record; its first three fields are those of a segment, so the head is the first piece.
struct zin_Stream {
  zin_Segment* next;
  const uint8_t* data;
  int length;
  int totalLength;        // sum of the lengths of all pieces
  zin_Segment* segment;   // piece being read; NULL once the last byte of the last piece was consumed
  int bytePos;            // index of the current byte in that piece
  int bitPos;             // next bit of the current byte, 0 (least significant) to 7
  const uint8_t* cursor;  // address of the current byte
  uint8_t* out;           // output buffer (owned)
  int outLength;          // bytes produced
  int outCapacity;        // bytes allocated for out
};

// One symbol of a Huffman alphabet (the assignment of canonical codes).
struct zin_Code {
  uint32_t code;
  uint32_t length;  // 0 = symbol unused
  uint32_t symbol;
};

enum {
  ZIN_OK = 0,
  ZIN_INPUT_ENDED = -1,  // the input ended before the bits needed (the output so far is kept)
  ZIN_NO_MEMORY = -2,
  ZIN_INVALID = -3,
  ZIN_BAD_COUNT = -5,  // a bit count above 32, or an output length of 0 or less
};

// A stream whose first piece is the given bytes (NULL without memory or for a negative length).
zin_Stream* zin_open(const uint8_t* data, int length);
// Adds a piece at the end of the chain: 0, or -2 without memory.
int zin_append(zin_Stream* stream, const uint8_t* data, int length);
// Frees the pieces' records, the output buffer and the stream (the caller clears its own reference).
void zin_close(zin_Stream* stream);
// Sizes the output buffer for `length` bytes where the caller knows what the stream should give (a
// PNG's header does), so that inflating fills one buffer instead of growing it; more output still
// grows it. A size beyond what the stream's bytes can give is cut to that. 0, or -2 without memory
// (the stream is then as it was).
int zin_reserve(zin_Stream* stream, int length);
// Inflates the whole stream. *out and *outLength report the output buffer both before it starts and
// when it ends, so a caller sees the partial output after a failure. Result: one of the codes above.
int zin_inflate(zin_Stream* stream, uint8_t** out, int* outLength);

// Bit reading (least significant bit of each byte first, pieces in chain order). order 1: the first bit
// read becomes the most significant of the value (Huffman codes); order 0: it is bit 0. When fewer than
// count bits remain: -1 and nothing consumed; count above 32: -5.
int zin_getBits(zin_Stream* stream, int count, int order, uint32_t* value);
int zin_peekBits(zin_Stream* stream, int count, int order, uint32_t* value);
void zin_skipBits(zin_Stream* stream, int count);
// Appends count bytes to the output (they may come from the output itself): 0, -2 or -5.
int zin_output(zin_Stream* stream, const uint8_t* bytes, int count);
// Canonical codes for the lengths in codes[0..count) (largest length L); with leftAlign each code is
// shifted left by L - length. 0.
int zin_assignCodes(zin_Code* codes, int largest, int count, int leftAlign);
// Moves the used codes (length above 0) of codes[0..count) to the front with their symbols and sorts
// them by code value (left-aligned codes of one alphabet then run from short to long): the number of
// used codes.
int zin_sortCodes(zin_Code* codes, int count);
