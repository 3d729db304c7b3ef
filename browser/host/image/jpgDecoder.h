// JPEG decoder: 8-bit Huffman-coded pictures, baseline sequential or progressive, greyscale or YCbCr,
// into one RGB buffer of whole MCU rows. Refused: SOF1, lossless, hierarchical and arithmetic frames,
// other precisions, 16-bit quantisation tables, two or four components, component identifiers above
// 3, two-component scans and APP0 segments that are neither JFIF nor JFXX.
//
// Results: 1 success, -1 damaged or refused data, -2 no memory; jpg_getInfo returns the marker at
// which its header scan stopped (218 start of scan, 217 end of image) or a negative value. Damage in
// the entropy-coded data is not a failure: the picture keeps what was decoded before it. Data that ends
// before its end-of-image marker is reported (`cut`); a cut picture of which no block arrived fails.
#pragma once

#include <cstddef>
#include <cstdint>

#include "browser/host/image/imgdec.h"

struct jpg_Huffman;

struct jpg_Component {
  uint8_t id, h, v, quantTable;
  uint16_t width, height, widthBlocks, heightBlocks;  // progressive frames only
};

struct jpg_ScanComponent {
  uint8_t selector, dcTable, acTable;
};

struct jpg_Decoder {
  imgdec_Reader* reader;  // input cursor (big-endian 16-bit reads)
  uint8_t* rgb;           // output: 3 bytes per pixel, width x 3 bytes per row, whole MCU rows
  int16_t* planes[3];     // samples of one MCU for Y, Cb, Cr: (hMax x 8) x (vMax x 8) each
  int16_t dcPred[3];
  int16_t* coef;  // the 64 coefficients of the block being decoded, natural order
  int16_t idctOut[64];
  int16_t* coefStore[3];        // progressive: every coefficient block of each component
  uint16_t storeRowsZeroed[3];  // progressive: MCU rows of each store zeroed (the rest when first reached)
  uint8_t precision;            // 0 until a frame header was read
  uint16_t width, height;
  uint8_t components;
  uint16_t widthBlocks, heightBlocks;
  uint16_t mcusPerRow, mcuRows;
  uint8_t jfifKind;  // 1 JFIF, 2 JFXX, 0 none seen
  uint8_t scanComponents;
  uint8_t ss, se, ah, al;
  jpg_Component comp[3];
  jpg_ScanComponent scanComp[3];
  jpg_Huffman* huff[2][4];  // [0 DC, 1 AC][identifier]
  uint32_t quant[4][64];    // natural order
  uint8_t progressive;
  uint8_t hMax, vMax;
  uint32_t restartInterval;
  uint32_t restartCount;
  uint32_t mcuRowsDone;
  uint32_t eobRun;
  uint32_t scanEnded;
  size_t rgbSize;
  bool compactPlanes;  // every plane holds its component's own samples (see jpg_compactPlanes)
  int rowWidth;        // samples in a row of an MCU row (compact planes)
  int32_t* rowTerms;   // colour terms of one row (compact planes)
  int cut;             // the data ends before its end-of-image marker (set by jpg_getInfo)
  bool noBlock;        // the last decode reached no block of the picture
};

struct jpg_Info {
  uint32_t width, height;
  uint32_t mcuRows;
  uint32_t rowsDone;
  uint8_t progressive;
  const uint8_t* rgb;  // NULL from jpg_getInfo
  int cut;             // 1 when the data ends before its end-of-image marker (whatever the result)
};

int jpg_create(jpg_Decoder** decoder);
int jpg_setData(jpg_Decoder* decoder, const uint8_t* data, int length);
int jpg_getInfo(jpg_Decoder* decoder, jpg_Info* info);
int jpg_decode(jpg_Decoder* decoder, jpg_Info* info);
// Band decoding of baseline pictures: the next n MCU rows into a fresh buffer; pixel rows or -1/-2.
int jpg_decodeRows(jpg_Decoder* decoder, jpg_Info* info, int n);
int jpg_destroy(jpg_Decoder* decoder);
int jpg_reset(jpg_Decoder* decoder);
