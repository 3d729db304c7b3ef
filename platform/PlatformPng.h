// PNG pictures of the frame buffer: a small writer (screenshots) and a reader for the pictures the
// tests compare with, over zlib. Pixels are RGBA8888 words with red in the lowest byte, as the
// graphics engine stores them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Encodes width x height pixels (rows `stride` pixels apart) as an 8-bit PNG: RGB when `alpha` is
// false (the alpha bytes are dropped), else RGBA.
std::vector<uint8_t> PlatformPngEncode(const uint32_t* pixels, int width, int height, int stride, bool alpha);
// The same, written to a file; false with a message in *error when the file cannot be written.
bool PlatformPngWrite(const std::string& path, const uint32_t* pixels, int width, int height, int stride, bool alpha,
                      std::string* error);

// Decodes an 8-bit, non-interlaced PNG of colour type grey, grey + alpha, RGB or RGBA (opaque where it
// has no alpha). False with a message for anything else or for broken data.
bool PlatformPngDecode(const uint8_t* data, size_t size, std::vector<uint32_t>* pixels, int* width, int* height,
                       std::string* error);
bool PlatformPngRead(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height,
                     std::string* error);
