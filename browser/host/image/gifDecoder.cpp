// GIF decoder: the block walk, colour tables, graphic control and looping extensions, key colours for
// transparency, LZW decoding with interlaced row order, and the image count of the header step.
#include "browser/host/image/gifDecoder.h"

#include <cstring>

#include "browser/host/image/imgdecMemory.h"

namespace {

// Interlace passes, indexed by the pass number; the last column ends the walk.
constexpr int kPassStep[5] = {8, 8, 4, 2, 0};
constexpr int kPassStart[5] = {0, 4, 2, 1, 0};
constexpr int kMaxCodeSize = 11;  // 12-bit codes at most: the tables hold 4096 entries

// What gif_readCode answers besides a code.
constexpr int kCodeTerminator = -1;  // a block terminator before the image is complete
constexpr int kCodeDataEnds = -2;    // the data ends (the image keeps what was decoded)
// The previous code before any code was read, and right after a clear code.
constexpr int kNoCodeYet = -2;
constexpr int kAfterClear = -1;
constexpr int kNoCode = -1;  // the decoder's current code before the first
// What the steps of a frame answer besides the results: the data ended before anything of the frame
// could be shown, the frame is gone from the list and the parse ends there.
constexpr int kFrameDropped = 0;

int gif_readHeader(gif_Decoder* d) {
  imgdec_Reader* r = d->reader;
  for (int i = 0; i < 6; i++) imgdec_readByte(r);
  d->screenWidth = static_cast<uint16_t>(imgdec_readU16(r, 0));
  d->screenHeight = static_cast<uint16_t>(imgdec_readU16(r, 0));
  int packed = imgdec_readByte(r);
  d->globalFlag = static_cast<uint8_t>(packed >> 7);
  d->tableSize = static_cast<uint16_t>(2 << (packed & 7));
  d->globalCount = d->globalFlag ? d->tableSize : 0;
  d->background = static_cast<uint8_t>(imgdec_readByte(r));
  imgdec_readByte(r);
  return IMGDEC_OK;
}

int gif_readPalette(gif_Decoder* d, bool global) {
  imgdec_free(d->localPalette);
  d->localPalette = nullptr;
  if (global) {
    imgdec_free(d->globalPalette);
    d->globalPalette = nullptr;
  }
  d->localPalette = static_cast<uint8_t*>(imgdec_alloc(static_cast<size_t>(d->tableSize) * 3));
  if (!d->localPalette) return IMGDEC_ERR_MEMORY;
  if (global) {
    d->globalPalette = static_cast<uint8_t*>(imgdec_alloc(static_cast<size_t>(d->globalCount) * 3));
    if (!d->globalPalette) return IMGDEC_ERR_MEMORY;
  }
  for (int i = 0; i < d->tableSize * 3; i++) d->localPalette[i] = static_cast<uint8_t>(imgdec_readByte(d->reader));
  if (global) std::memcpy(d->globalPalette, d->localPalette, static_cast<size_t>(d->globalCount) * 3);
  return IMGDEC_OK;
}

int gif_readGraphicControl(gif_Decoder* d) {
  imgdec_Reader* r = d->reader;
  imgdec_readByte(r);
  int packed = imgdec_readByte(r);
  d->transparent = static_cast<uint8_t>(packed & 1);
  d->disposal = (packed >> 2) & 7;
  d->delay = static_cast<uint16_t>(imgdec_readU16(r, 0));
  d->transparentIndex = static_cast<uint8_t>(imgdec_readByte(r));
  return imgdec_readByte(r) == 0 ? 1 : -1;
}

void gif_skipSubBlocks(imgdec_Reader* r) {
  for (;;) {
    int size = imgdec_readByte(r);
    if (!size) return;
    imgdec_skip(r, size);
  }
}

int gif_readApplication(gif_Decoder* d) {
  imgdec_Reader* r = d->reader;
  imgdec_skip(r, imgdec_readByte(r));
  for (;;) {
    int size = imgdec_readByte(r);
    if (!size) return IMGDEC_OK;
    if (size == 3) {
      imgdec_readByte(r);
      int count = imgdec_readU16(r, 0);
      d->loopCount = count ? count : -1;
    } else {
      imgdec_skip(r, size);
    }
  }
}

void gif_readImageDescriptor(gif_Decoder* d) {
  imgdec_Reader* r = d->reader;
  gif_Frame* f = d->current;
  f->x = static_cast<uint16_t>(imgdec_readU16(r, 0));
  f->y = static_cast<uint16_t>(imgdec_readU16(r, 0));
  f->width = static_cast<uint16_t>(imgdec_readU16(r, 0));
  f->height = static_cast<uint16_t>(imgdec_readU16(r, 0));
  f->delay = d->delay;
  int packed = imgdec_readByte(r);
  d->localFlag = static_cast<uint8_t>(packed >> 7);
  d->interlaced = static_cast<uint8_t>((packed >> 6) & 1);
  if (d->localFlag) d->tableSize = static_cast<uint16_t>(2 << (packed & 7));
}

int gif_pickKeyColour(gif_Decoder* d) {
  uint8_t* table = d->localFlag ? d->localPalette : d->globalPalette;
  int count = d->localFlag ? d->tableSize : d->globalCount;
  if (!table || d->transparentIndex >= count) return IMGDEC_ERR_DATA;
  int r = 9, g = 9;
  for (int tries = 0;; tries++) {
    bool collides = false;
    for (int i = 0; i < count && !collides; i++) {
      const uint8_t* e = table + i * 3;
      collides = (e[0] & 0xF8) == (r & 0xF8) && (e[1] & 0xF8) == (g & 0xF8) && (e[2] & 0xF8) == 8;
    }
    if (!collides) break;
    if (tries + 1 >= 2 * count) return IMGDEC_ERR_DATA;
    if (r < 249) {
      r += 8;
    } else {
      r = 9;
      g += 8;
    }
  }
  uint8_t* e = table + d->transparentIndex * 3;
  if (!d->localFlag) {
    std::memcpy(d->savedEntry, e, 3);
    d->restorePending = 1;
  }
  e[0] = static_cast<uint8_t>(r);
  e[1] = static_cast<uint8_t>(g);
  e[2] = 9;
  d->current->keyR = static_cast<uint8_t>(r);
  d->current->keyG = static_cast<uint8_t>(g);
  d->current->keyB = 9;
  return IMGDEC_OK;
}

// The next LZW code: the code, kCodeTerminator or kCodeDataEnds.
int gif_readCode(gif_Decoder* d) {
  imgdec_Reader* r = d->reader;
  while (d->bitCount < d->codeWidth) {
    if (d->blockPos >= d->blockSize) {
      // The data ending where a sub-block would start is a cut file, not a terminator.
      if (!r->more) return kCodeDataEnds;
      int size = imgdec_readByte(r);
      if (!size) return kCodeTerminator;
      if (imgdec_readBytes(r, d->blockData, size) != 0) return kCodeDataEnds;
      d->blockSize = size;
      d->blockPos = 0;
    }
    d->bitBuffer |= static_cast<uint32_t>(d->blockData[d->blockPos++]) << d->bitCount;
    d->bitCount += 8;
  }
  int code = static_cast<int>(d->bitBuffer & static_cast<uint32_t>(d->codeMask));
  d->bitBuffer >>= d->codeWidth;
  d->bitCount -= d->codeWidth;
  return code;
}

// Where the pixels of an image go, with the colour tables in use.
struct PixelWriter {
  gif_Decoder* d;
  gif_Frame* f;
  const uint8_t* local;
  int localCount;
  const uint8_t* global;
  int globalCount;
  int total;
};

// Outputs one pixel of colour index `index` and steps to the next position (interlace passes included);
// false once the image's pixel count is reached.
inline bool gif_putPixel(PixelWriter& w, int index) {
  gif_Decoder* d = w.d;
  gif_Frame* f = w.f;
  uint8_t rgb[3] = {0, 0, 0};
  const uint8_t* c = nullptr;
  if (w.local && index < w.localCount) {
    c = w.local + index * 3;
  } else if (w.global && index < w.globalCount) {
    c = w.global + index * 3;
  } else if (f->transparent) {
    rgb[0] = f->keyR;
    rgb[1] = f->keyG;
    rgb[2] = f->keyB;
  }
  if (!c) c = rgb;
  if (d->pass < 4) {
    uint8_t* o = f->pixels + d->rowOffset + d->column * 3;
    o[0] = c[0];
    o[1] = c[1];
    o[2] = c[2];
  }
  if (++d->column >= f->width) {
    d->column = 0;
    d->row += d->rowStep;
    while (d->row >= f->height && d->pass < 4) {
      d->pass++;
      d->rowStep = kPassStep[d->pass];
      d->row = kPassStart[d->pass];
    }
    d->rowOffset = d->row * f->width * 3;
  }
  return ++d->pixelsOut < w.total;
}

// A fresh LZW state for the current image.
void gif_startLzw(gif_Decoder* d) {
  d->clearCode = 1 << d->minCodeSize;
  d->endCode = d->clearCode + 1;
  d->nextCode = d->clearCode + 2;
  d->codeWidth = d->minCodeSize + 1;
  d->codeMask = (1 << d->codeWidth) - 1;
  d->bitCount = 0;
  d->bitBuffer = 0;
  d->blockPos = d->blockSize = 0;
  d->stackDepth = 0;
  d->prevCode = kNoCodeYet;
  d->code = kNoCode;
}

// What a pixel sink answers for each colour index it is handed.
enum SinkAnswer { kSinkMore, kSinkFull, kSinkBad };
// Why the LZW loop stopped.
enum LzwStop {
  kLzwDone,        // the sink is full or the end code came
  kLzwTerminator,  // a block terminator before the image was complete
  kLzwDataEnds,    // the data ends
  kLzwFailed,      // the pixel stack overflowed or the sink refused an index
};

// Runs the LZW decoder from the decoder's state and hands every pixel's colour index to sink(index).
// When the sink is full in the middle of a string, the rest of it stays on the stack and the state is
// left ready to go on: pixels left on the stack by an earlier run are handed over first.
template <typename Sink>
LzwStop gif_runLzw(gif_Decoder* d, Sink&& sink) {
  while (d->stackDepth > 0) {
    SinkAnswer a = sink(d->stack[--d->stackDepth]);
    if (a != kSinkMore) return a == kSinkFull ? kLzwDone : kLzwFailed;
  }
  for (;;) {
    int code = gif_readCode(d);
    if (code == kCodeTerminator) return kLzwTerminator;
    if (code == kCodeDataEnds) return kLzwDataEnds;
    d->code = code;
    if (d->prevCode == kNoCodeYet || code == d->clearCode) {  // the very first code counts as a clear code
      d->codeWidth = d->minCodeSize + 1;
      d->codeMask = (1 << d->codeWidth) - 1;
      d->nextCode = d->clearCode + 2;
      d->prevCode = kAfterClear;
      continue;
    }
    if (code == d->endCode) return kLzwDone;
    if (d->prevCode == kAfterClear) {
      d->prevCode = d->firstChar = code;
      SinkAnswer a = sink(code);
      if (a != kSinkMore) return a == kSinkFull ? kLzwDone : kLzwFailed;
      continue;
    }
    int c = code;
    if (code >= d->nextCode) {
      d->stack[d->stackDepth++] = d->firstChar;
      c = d->prevCode;
    }
    while (c >= d->clearCode) {
      if (d->stackDepth >= 4096) return kLzwFailed;
      d->stack[d->stackDepth++] = d->suffix[c];
      c = d->prefix[c];
    }
    if (d->stackDepth >= 4096) return kLzwFailed;
    d->stack[d->stackDepth++] = c;
    d->firstChar = c;
    // The table grows before the string is output, so that a sink that fills up mid-string leaves a
    // state that goes on correctly.
    if (d->nextCode < 4096) {
      d->prefix[d->nextCode] = d->prevCode;
      d->suffix[d->nextCode] = d->firstChar;
      d->nextCode++;
      if (d->nextCode > d->codeMask && d->codeWidth < 12) {
        d->codeWidth++;
        d->codeMask = (1 << d->codeWidth) - 1;
      }
    }
    d->prevCode = code;
    while (d->stackDepth > 0) {
      SinkAnswer a = sink(d->stack[--d->stackDepth]);
      if (a != kSinkMore) return a == kSinkFull ? kLzwDone : kLzwFailed;
    }
  }
}

// Decodes the current image into its frame's pixels. Data that ends early keeps what was decoded.
LzwStop gif_decodeImage(gif_Decoder* d) {
  gif_Frame* f = d->current;
  gif_startLzw(d);
  d->pixelsOut = 0;
  PixelWriter out{d,
                  f,
                  d->localFlag ? d->localPalette : nullptr,
                  d->tableSize,
                  d->globalFlag ? d->globalPalette : nullptr,
                  d->globalCount,
                  f->width * f->height};
  return gif_runLzw(d, [&](int index) { return gif_putPixel(out, index) ? kSinkMore : kSinkFull; });
}

// Takes the current frame, the last of the list, out of it and frees it; the one before it becomes
// the current frame.
void gif_dropCurrent(gif_Decoder* d) {
  gif_Frame* f = d->current;
  gif_Frame** link = &d->frames;
  gif_Frame* before = nullptr;
  while (*link && *link != f) {
    before = *link;
    link = &(*link)->next;
  }
  if (*link) *link = f->next;
  imgdec_free(f->pixels);
  imgdec_free(f->localPalette);
  imgdec_free(f);
  d->current = before;
}

int gif_decodeFrame(gif_Decoder* d) {
  gif_Frame* f = d->current;
  // Sizes are checked before anything is allocated.
  uint64_t size = static_cast<uint64_t>(f->width) * f->height * 3;
  if (size == 0) return IMGDEC_ERR_DATA;
  if (size > static_cast<uint64_t>(INT32_MAX - 64)) return IMGDEC_ERR_MEMORY;
  const int64_t framePixels = static_cast<int64_t>(f->width) * f->height;
  if (d->pixelBudget > 0 && d->pixelsAllocated + framePixels > d->pixelBudget) return IMGDEC_ERR_MEMORY;
  d->pixelsAllocated += framePixels;
  // A band of gif_decodeRows may hold the buffer: a buffer of another size is replaced.
  if (f->pixels && f->size != static_cast<int>(size)) {
    imgdec_free(f->pixels);
    f->pixels = nullptr;
  }
  f->size = static_cast<int>(size);
  if (!f->pixels) {
    f->pixels = static_cast<uint8_t*>(imgdec_alloc(size));
    if (!f->pixels) return IMGDEC_ERR_MEMORY;
  }
  std::memset(f->pixels, 0xFF, size);
  d->rowOffset = d->column = d->row = 0;
  d->rowStep = d->interlaced ? 8 : 1;
  d->pass = d->interlaced ? 0 : 3;
  const LzwStop stop = gif_decodeImage(d);
  if (stop == kLzwTerminator || stop == kLzwFailed) return IMGDEC_ERR_DATA;
  if (d->transparent && d->restorePending && d->transparentIndex < d->globalCount && d->globalPalette) {
    std::memcpy(d->globalPalette + d->transparentIndex * 3, d->savedEntry, 3);
    d->restorePending = 0;
  }
  if (stop == kLzwDataEnds) {
    d->cut = 1;
    // A frame of which no pixel arrived would be white made up by the decoder: it is no picture.
    if (d->pixelsOut == 0) {
      gif_dropCurrent(d);
      return kFrameDropped;
    }
  }
  d->framesDecoded++;
  int rest = imgdec_readByte(d->reader);
  if (rest) imgdec_skip(d->reader, rest + 1);
  return IMGDEC_OK;
}

int gif_readImage(gif_Decoder* d, bool decode) {
  gif_Frame* f = static_cast<gif_Frame*>(imgdec_alloc(sizeof(gif_Frame)));
  if (!f) return IMGDEC_ERR_MEMORY;
  std::memset(f, 0, sizeof *f);
  gif_Frame** tail = &d->frames;
  while (*tail) tail = &(*tail)->next;
  *tail = f;
  d->current = f;
  gif_readImageDescriptor(d);
  if (d->localFlag) {
    int rc = gif_readPalette(d, false);
    if (rc < 0) return rc;
    f->localPalette = static_cast<uint8_t*>(imgdec_alloc(static_cast<size_t>(d->tableSize) * 3));
    if (!f->localPalette) return IMGDEC_ERR_MEMORY;
    std::memcpy(f->localPalette, d->localPalette, static_cast<size_t>(d->tableSize) * 3);
    f->localFlag = 1;
    f->localCount = d->tableSize;
  }
  if (d->transparent) {
    f->transparent = 1;
    if (gif_pickKeyColour(d) < 0) f->transparent = d->transparent = 0;
  }
  f->delay = d->delay;
  f->disposal = d->disposal;
  d->minCodeSize = static_cast<uint8_t>(imgdec_readByte(d->reader));
  // A header cut by the end of the data read zeros in place of its last fields: no frame of it.
  if (d->reader->over) {
    d->cut = 1;
    gif_dropCurrent(d);
    return kFrameDropped;
  }
  // Codes wider than 12 bits would index past the 4096-entry tables.
  if (d->minCodeSize > kMaxCodeSize) return IMGDEC_ERR_DATA;
  if (!decode) {
    d->savedPos = imgdec_tell(d->reader);
    return IMGDEC_OK;
  }
  return gif_decodeFrame(d);
}

int gif_parseBlocks(gif_Decoder* d, bool decode) {
  imgdec_Reader* r = d->reader;
  if (!decode) {
    gif_readHeader(d);
    if (d->globalFlag && gif_readPalette(d, true) < 0) return IMGDEC_ERR_DATA;
  } else {
    int rc = gif_decodeFrame(d);
    if (rc <= kFrameDropped) return rc == kFrameDropped ? IMGDEC_OK : rc;
  }
  for (;;) {
    int intro = imgdec_readByte(r);
    if (intro == 0x21) {
      int label = imgdec_readByte(r);
      int rc = 1;
      if (label == 0xF9) {
        rc = gif_readGraphicControl(d);
      } else if (label == 0xFF) {
        rc = gif_readApplication(d);
      } else {
        gif_skipSubBlocks(r);
      }
      if (rc < 0) return IMGDEC_ERR_DATA;
    } else if (intro == 0x2C) {
      int rc = gif_readImage(d, decode);
      if (rc == kFrameDropped) return IMGDEC_OK;
      if (rc < 0 || !decode) return rc;
    } else {
      return IMGDEC_OK;
    }
  }
}

// The block walk; the data ending before the trailer (a read past it) is noted as a cut.
int gif_parse(gif_Decoder* d, bool decode) {
  const int rc = gif_parseBlocks(d, decode);
  if (d->reader->over) d->cut = 1;
  return rc;
}

// A cursor over the file that never steps past its last byte.
struct Walk {
  const uint8_t* data;
  size_t length;
  size_t pos;
  bool Step(size_t n) {
    if (pos + n >= length) return false;
    pos += n;
    return true;
  }
  uint8_t At() const { return data[pos]; }
  // Sub-blocks from pos (a size byte) up to and over the terminator.
  bool SkipSubBlocks() {
    while (At() != 0)
      if (!Step(At() + 1u)) return false;
    return Step(1);
  }
};

// Walks the blocks from the cursor: counts the images; true when it ended at the trailer.
bool gif_scanBlocks(Walk* w, int* images) {
  for (;;) {
    uint8_t b = w->At();
    if (b == 0x3B) return true;
    if (b == 0x21) {
      if (!w->Step(1)) return false;
      uint8_t label = w->At();
      if (label == 0xF9) {
        if (!w->Step(7)) return false;
        continue;
      }
      size_t skip = label == 0x01 ? 14 : label == 0xFE ? 1 : label == 0xFF ? 13 : 0;
      if (!skip || !w->Step(skip) || !w->SkipSubBlocks()) return false;
    } else if (b == 0x2C) {
      if (!w->Step(9)) return false;
      uint8_t packed = w->At();
      size_t table = packed & 0x80 ? 3u * (2u << (packed & 7)) : 0;
      if (!w->Step(1 + table) || !w->Step(1) || !w->SkipSubBlocks()) return false;
      (*images)++;
    } else {
      return false;
    }
  }
}

void gif_freeFrames(gif_Decoder* d) {
  gif_Frame* f = d->frames;
  while (f) {
    gif_Frame* next = f->next;
    imgdec_free(f->pixels);
    imgdec_free(f->localPalette);
    imgdec_free(f);
    f = next;
  }
  d->frames = d->current = nullptr;
}

// The row list of an interlaced band: for each band row k (display row rowsDelivered + k), the pair
// (k, the row's position in file order), grouped by interlace pass in file order, which sorts the
// pairs by file position. Returns the pair count or IMGDEC_ERR_MEMORY.
int gif_buildRowList(gif_Decoder* d, int n, int height) {
  imgdec_free(d->rowList);
  d->rowList = static_cast<int*>(imgdec_alloc(static_cast<size_t>(n) * 2 * sizeof(int)));
  if (!d->rowList) return IMGDEC_ERR_MEMORY;
  const int pass1 = (height - 1) / 8 + 1;  // file position of the first row of each later pass
  const int pass2 = pass1 + (height + 3) / 8;
  const int pass3 = (height + 1) / 2;
  int at = 0;
  for (int pass = 0; pass < 4; pass++) {
    for (int k = 0; k < n; k++) {
      const int e = d->rowsDelivered + k;
      const int m = e % 8;
      const int rowPass = m == 0 ? 0 : m == 4 ? 1 : m == 2 || m == 6 ? 2 : 3;
      if (rowPass != pass) continue;
      d->rowList[at++] = k;
      d->rowList[at++] = pass == 0   ? e / 8
                         : pass == 1 ? pass1 + e / 8
                         : pass == 2 ? pass2 + e / 4
                                     : pass3 + (e - 1) / 2;
    }
  }
  d->rowListPos = 0;
  return n;
}

void gif_freeRowList(gif_Decoder* d) {
  imgdec_free(d->rowList);
  d->rowList = nullptr;
  d->rowListPos = 0;
}

// An interlaced band: the image decoded again from its start, keeping the pixels of the rows in the
// row list, each in its band row.
LzwStop gif_decodeInterlacedBand(gif_Decoder* d, gif_Frame* f, int n, const uint8_t* table, int count) {
  gif_startLzw(d);
  const int w = f->width;
  const int64_t total = static_cast<int64_t>(w) * f->height;
  int64_t pixel = 0;
  int column = 0, fileRow = 0;
  return gif_runLzw(d, [&](int index) {
    if (index >= count) return kSinkBad;
    const int* pair = d->rowList + 2 * d->rowListPos;
    if (fileRow == pair[1])
      std::memcpy(f->pixels + (static_cast<size_t>(pair[0]) * w + column) * 3, table + index * 3, 3);
    if (++column == w) {
      column = 0;
      if (fileRow == pair[1] && ++d->rowListPos == n) return kSinkFull;
      fileRow++;
    }
    return ++pixel < total ? kSinkMore : kSinkFull;
  });
}

// A plain band: the next n rows, going on from the state the last band left.
LzwStop gif_decodePlainBand(gif_Decoder* d, gif_Frame* f, int n, const uint8_t* table, int count) {
  if (d->rowsDelivered > 0 && d->code == d->endCode) return kLzwDone;  // the image ended in an earlier band
  const int64_t target = static_cast<int64_t>(n) * f->width;
  int64_t pixel = 0;
  return gif_runLzw(d, [&](int index) {
    if (index >= count) return kSinkBad;
    std::memcpy(f->pixels + pixel * 3, table + index * 3, 3);
    return ++pixel < target ? kSinkMore : kSinkFull;
  });
}

}  // namespace

int gif_create(gif_Decoder** decoder) {
  *decoder = static_cast<gif_Decoder*>(imgdec_alloc(sizeof(gif_Decoder)));
  if (!*decoder) return IMGDEC_ERR_MEMORY;
  std::memset(*decoder, 0, sizeof(gif_Decoder));
  (*decoder)->reader = static_cast<imgdec_Reader*>(imgdec_alloc(sizeof(imgdec_Reader)));
  if (!(*decoder)->reader) {
    imgdec_free(*decoder);
    *decoder = nullptr;
    return IMGDEC_ERR_MEMORY;
  }
  imgdec_readerInit((*decoder)->reader);
  (*decoder)->prevCode = kNoCodeYet;
  (*decoder)->code = kNoCode;
  return IMGDEC_OK;
}

int gif_setData(gif_Decoder* decoder, const uint8_t* data, int length) {
  imgdec_readerSet(decoder->reader, data, data ? length : 0);
  return IMGDEC_OK;
}

int gif_getInfo(gif_Decoder* d, gif_Info* info) {
  int rc = gif_parse(d, false);
  info->width = d->screenWidth;
  info->height = d->screenHeight;
  info->loopCount = 0;
  info->rows = 0;
  info->frame = d->frames;
  info->frameCount = 0;
  info->cut = d->cut;
  if (!d->current) return IMGDEC_ERR_DATA;
  if (rc < 0) return rc;
  // Count the images: the first one, whose data starts here, then the blocks after it.
  const imgdec_Reader* r = d->reader;
  int images = 1;
  if (d->savedPos) {
    Walk w{r->start, static_cast<size_t>(r->length), static_cast<size_t>(d->savedPos - r->start)};
    if (w.pos < w.length && w.SkipSubBlocks()) gif_scanBlocks(&w, &images);
  }
  info->frameCount = images;
  return rc;
}

int gif_decode(gif_Decoder* d, gif_Info* info) {
  int rc = d->current ? gif_parse(d, true) : -1;
  if (rc == IMGDEC_OK && !d->frames) rc = IMGDEC_ERR_DATA;  // the end of the data took every frame
  info->width = d->screenWidth;
  info->height = d->screenHeight;
  info->loopCount = d->loopCount;
  info->frameCount = d->framesDecoded;
  info->rows = 0;
  info->frame = d->frames;
  info->cut = d->cut;
  return rc;
}

int gif_decodeRows(gif_Decoder* d, gif_Info* info, int n) {
  if (!d || !info) return IMGDEC_ERR_DATA;
  gif_Frame* f = d->current;
  // Only an image whose header step succeeded has its data position and a code size the tables hold.
  if (!f || !d->savedPos || d->minCodeSize > kMaxCodeSize) return IMGDEC_ERR_DATA;
  if (n > f->height - d->rowsDelivered) n = f->height - d->rowsDelivered;
  if (n <= 0) return IMGDEC_ERR_DATA;
  const uint64_t size = static_cast<uint64_t>(n) * f->width * 3;
  if (size == 0) return IMGDEC_ERR_DATA;
  if (size > static_cast<uint64_t>(INT32_MAX - 64)) return IMGDEC_ERR_MEMORY;
  imgdec_free(f->pixels);
  f->pixels = static_cast<uint8_t*>(imgdec_alloc(size));
  f->size = f->pixels ? static_cast<int>(size) : 0;
  if (!f->pixels) return IMGDEC_ERR_MEMORY;
  std::memset(f->pixels, 0, size);
  // The colour table in use, as gif_decode takes it; an index outside it is damage.
  const uint8_t* table = d->localFlag ? d->localPalette : d->globalFlag ? d->globalPalette : nullptr;
  const int count = !table ? 0 : d->localFlag ? d->tableSize : d->globalCount;
  imgdec_Reader* r = d->reader;
  const int dataOffset = static_cast<int>(d->savedPos - r->start);
  LzwStop stop;
  if (d->interlaced) {
    int rc = gif_buildRowList(d, n, f->height);
    if (rc < 0) return rc;
    stop = imgdec_seek(r, dataOffset) == IMGDEC_READ_OK ? gif_decodeInterlacedBand(d, f, n, table, count) : kLzwFailed;
    gif_freeRowList(d);
  } else {
    if (d->rowsDelivered == 0) {
      if (imgdec_seek(r, dataOffset) != IMGDEC_READ_OK) return IMGDEC_ERR_DATA;
      gif_startLzw(d);
    }
    stop = gif_decodePlainBand(d, f, n, table, count);
  }
  // A missing or short sub-block fails here, unlike gif_decode, which keeps what arrived.
  if (stop != kLzwDone) return IMGDEC_ERR_DATA;
  d->rowsDelivered += n;
  info->width = d->screenWidth;
  info->height = d->screenHeight;
  info->loopCount = 0;
  info->frameCount = 1;
  info->rows = d->rowsDelivered;
  info->frame = f;
  return n;
}

int gif_destroy(gif_Decoder* d) {
  if (!d) return IMGDEC_ERR_DATA;
  gif_freeFrames(d);
  gif_freeRowList(d);
  imgdec_free(d->localPalette);
  imgdec_free(d->globalPalette);
  imgdec_free(d->reader);
  imgdec_free(d);
  return IMGDEC_OK;
}

int gif_reset(gif_Decoder* d) {
  imgdec_free(d->localPalette);
  imgdec_free(d->globalPalette);
  d->localPalette = d->globalPalette = nullptr;
  gif_freeFrames(d);
  gif_freeRowList(d);
  d->rowsDelivered = 0;
  d->pixelsAllocated = 0;
  d->savedPos = nullptr;
  imgdec_readerInit(d->reader);
  d->bitCount = d->blockPos = d->blockSize = d->stackDepth = 0;
  d->bitBuffer = 0;
  d->prevCode = kNoCodeYet;
  d->code = kNoCode;
  d->framesDecoded = 0;
  d->cut = 0;
  return IMGDEC_OK;
}

int gif_isComplete(const uint8_t* data, int length) {
  if (!data || length < 13) return IMGDEC_ERR_DATA;
  Walk w{data, static_cast<size_t>(length), 10};
  uint8_t packed = w.At();
  size_t table = packed & 0x80 ? 3u * (2u << (packed & 7)) : 0;
  if (!w.Step(3 + table)) return IMGDEC_ERR_DATA;
  int images = 0;
  return gif_scanBlocks(&w, &images) ? IMGDEC_OK : IMGDEC_ERR_DATA;
}
