// PNG decoder: every standard colour type and bit depth, plain or Adam7-interlaced, into an RGB buffer
// and a separate alpha plane, with the file's gamma (display exponent 2.2) and transparency applied.
// The IDAT data is inflated where it lies in the file. Results: 1 for success, 0 for any failure.
//
// Data that ends before the IEND chunk is reported (`cut`). A picture whose compressed data ends early
// keeps its complete rows (the rest black and transparent); one without a complete row fails.
#pragma once

#include <cstdint>

struct zin_Stream;

struct png_Decoder {
  const uint8_t* data;  // start of the file
  int length;
  const uint8_t* cur;  // the next chunk's length field
  zin_Stream* chain;   // IDAT pieces collected so far; NULL outside a run of IDAT chunks
  uint32_t width, height;
  uint8_t bitDepth;    // 1, 2, 4, 8 or 16
  uint8_t colourType;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGB + alpha
  uint8_t compression, filterMethod;
  uint8_t interlace;  // 1 = Adam7; any other value is taken as plain
  uint32_t gamma;     // gAMA value (gamma x 100000)
  uint32_t paletteCount;
  uint32_t pixelsPerUnitX, pixelsPerUnitY;
  uint8_t unit;
  uint8_t* palette;                     // 256 entries of alpha, R, G, B; entries past paletteCount are opaque black
  int transparent;                      // an alpha channel or a usable tRNS chunk
  uint8_t* gammaTable;                  // 256 entries, NULL without gAMA
  uint16_t keyGrey, keyGreen, keyBlue;  // tRNS colour key (keyGrey is the red key of RGB pictures)
  uint8_t* rgb;                         // output: width x height x 3 bytes, rows top to bottom
  uint8_t* alpha;                       // output: width x height bytes, 0 = fully transparent
  int pass;                             // pass being converted
  int row;                              // row being converted
  int headerSeen;                       // the walk in progress has read IHDR
  int cut;                              // the walk in progress met the end of the data before IEND
};

struct png_Info {
  uint32_t width, height;
  int transparent;
  uint32_t rows;         // png_decode: height; png_getInfo: 0
  const uint8_t* rgb;    // png_decode: the RGB buffer; png_getInfo: NULL
  const uint8_t* alpha;  // png_decode: the alpha plane; png_getInfo: NULL
  int cut;               // 1 when the data ended before the IEND chunk (whatever the result)
};

int png_create(png_Decoder** decoder);
// 0 for NULL data or a length of 0 or less.
int png_setData(png_Decoder* decoder, const uint8_t* data, int length);
// Checks the signature and reads the header chunk, which must come first.
int png_getInfo(png_Decoder* decoder, png_Info* info);
// Walks every chunk from the start up to IEND and decodes the picture.
int png_decode(png_Decoder* decoder, png_Info* info);
// Frees the gamma table, the outputs, the palette, an open IDAT chain and the decoder. 1.
int png_destroy(png_Decoder* decoder);
// Zero-fills the decoder (frees nothing). 1.
int png_reset(png_Decoder* decoder);
