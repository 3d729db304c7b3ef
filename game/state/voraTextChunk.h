// Text chunk files ("unchiku.bin", "teikei.bin" and the other text files of the disc): a sequence of
// chunks, each a 4-byte little-endian size that counts the whole chunk with its size word (read byte
// by byte: chunks need not be aligned), then a NUL-terminated Shift-JIS text.
#pragma once

#include <cstdint>

// The text of chunk n (0 = the first) of a file of `size` bytes; no pointer when the file ends before
// chunk n, a size word is below 5 or runs past the file, or the text has no NUL inside its chunk.
const char* kmvoraGetTextChunk(const void* file, uint32_t size, int32_t n);
