// GIF decoder: 87a and 89a pictures, still or animated, into one RGB buffer per frame. Transparent
// pixels of a frame carry a key colour that differs, in the top 5 bits of at least one channel, from
// every colour of the frame's colour table. Results: 1 success, -1 damaged data, -2 no memory.
//
// Data that ends before the trailer is reported (`cut`): the frames before the end are delivered, the
// one the end cut keeps the rows its whole data sub-blocks gave (the rest white); a frame whose header
// was cut, or of which no pixel arrived, is dropped, and without any frame the call fails.
#pragma once

#include <cstdint>

#include "browser/host/image/imgdec.h"

// A frame's disposal method: what becomes of the screen after the frame was shown.
enum gif_Disposal : int {
  GIF_DISPOSE_NONE = 0,
  GIF_DISPOSE_KEEP = 1,
  GIF_DISPOSE_BACKGROUND = 2,
  GIF_DISPOSE_PREVIOUS = 3,
};

struct gif_Frame {
  gif_Frame* next;
  uint16_t x, y;  // position on the logical screen
  uint16_t width, height;
  int size;         // bytes of pixels: width x height x 3, or the band's rows after gif_decodeRows
  int transparent;  // 1 when the frame has a usable transparent colour
  uint8_t keyR, keyG, keyB;
  int disposal;    // 0-7 as stored
  uint16_t delay;  // hundredths of a second
  uint8_t localFlag;
  uint16_t localCount;
  uint8_t* localPalette;  // copy of the local table (localCount x 3 bytes)
  uint8_t* pixels;        // RGB, rows top to bottom; pixels no code reached stay white
};

struct gif_Decoder {
  imgdec_Reader* reader;
  uint16_t screenWidth, screenHeight;
  uint8_t background;
  uint8_t globalFlag;
  uint16_t globalCount;
  uint8_t* globalPalette;
  uint8_t localFlag;
  uint16_t tableSize;
  uint8_t* localPalette;
  int loopCount;  // 0 no looping extension; -1 for ever; else the stored count
  int framesDecoded;
  uint8_t transparent;
  int restorePending;
  uint8_t savedEntry[3];
  uint8_t transparentIndex;
  int disposal;
  uint16_t delay;
  uint8_t interlaced;
  int* rowList;  // band decoding of an interlaced frame: (band row, row in file order) pairs
  int rowListPos;
  int rowOffset;
  int column;
  int row;
  int rowStep;
  int pass;
  uint8_t minCodeSize;
  gif_Frame* current;
  gif_Frame* frames;
  int clearCode, endCode;
  int nextCode;
  int code;
  int firstChar;
  int bitCount;
  int codeWidth;
  int codeMask;
  int stackDepth;
  int blockPos, blockSize;
  int prevCode;
  int pixelsOut;
  uint8_t blockData[256];
  uint32_t bitBuffer;
  int stack[4096];
  int prefix[4096];
  int suffix[4096];
  const uint8_t* savedPos;  // the first image's data (set by gif_getInfo)
  int rowsDelivered;        // rows delivered by gif_decodeRows
  // Frame pixels gif_decode may still allocate for all frames together; a frame beyond it fails with
  // -2 before its buffer is allocated. 0 (the default) sets no limit.
  int64_t pixelBudget;
  int64_t pixelsAllocated;
  int cut;  // the data ended before the trailer
};

struct gif_Info {
  uint16_t width, height;  // logical screen size
  int loopCount;           // gif_decode: the decoder's loop count; otherwise 0
  int frameCount;          // gif_getInfo: images counted in the file; gif_decode: frames decoded; gif_decodeRows: 1
  int rows;                // gif_decodeRows: rows delivered so far; otherwise 0
  gif_Frame* frame;        // gif_getInfo: the first frame (no pixels); gif_decode: the frame list; gif_decodeRows: the
                           // current frame, whose pixels hold the band
  int cut;                 // gif_getInfo, gif_decode: 1 when the data ended before the trailer (whatever the result)
};

int gif_create(gif_Decoder** decoder);
int gif_setData(gif_Decoder* decoder, const uint8_t* data, int length);
int gif_getInfo(gif_Decoder* decoder, gif_Info* info);
int gif_decode(gif_Decoder* decoder, gif_Info* info);
// Band decoding of the current frame (after gif_getInfo): its next n rows, top to bottom, into a fresh
// zero-filled buffer that replaces the frame's pixels; n is cut at the frame's last row. Returns the rows
// delivered, or -1 (no rows left, damaged data, a colour index outside the table in use) or -2. Plain
// frames go on from where the last band stopped; interlaced frames are decoded again from their start
// for every band, keeping the pixels of the band's rows. The colours are those of gif_decode.
int gif_decodeRows(gif_Decoder* decoder, gif_Info* info, int n);
int gif_destroy(gif_Decoder* decoder);
int gif_reset(gif_Decoder* decoder);
// 1 when the blocks of a whole file can be walked up to the trailer, else -1.
int gif_isComplete(const uint8_t* data, int length);
