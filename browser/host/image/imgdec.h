// Picture decoding entry: the kind of a picture from its first bytes, and the byte and bit reader
// through which the GIF and JPEG decoders read a whole file held in memory.
//
// Every decoder follows one calling pattern on a context of its own: create, set data (the whole
// file, which must stay in place until the last decode call returned), get info, decode (only after
// get info succeeded), destroy. GIF and JPEG return 1 for success, -1 for damaged or refused data and
// -2 when an allocation failed; PNG returns 1 or 0. Decoded pictures are 8-bit RGB (red first) owned
// by the context until destroy.
#pragma once

#include <cstdint>

// Results of the GIF and JPEG decoders' calls.
enum imgdec_Result : int {
  IMGDEC_OK = 1,
  IMGDEC_ERR_DATA = -1,    // damaged or refused data
  IMGDEC_ERR_MEMORY = -2,  // an allocation failed
};

enum {
  IMGDEC_GIF = 1,
  IMGDEC_JPEG = 2,
  IMGDEC_PNG = 4,
  IMGDEC_NONE = -1,
};

// The kind of the picture from its first bytes alone: PNG signature, "GIF87a"/"GIF89a", FF D8 FF.
int imgdec_sniff(const uint8_t* data, int length);
// The entry the view calls: the same as imgdec_sniff.
int imgdec_getType(const uint8_t* data, int length);

// Input cursor of the GIF and JPEG decoders.
struct imgdec_Reader {
  const uint8_t* cur;    // the byte being read
  const uint8_t* start;  // first byte of the data
  const uint8_t* end;    // one past the last byte
  int length;
  int bitPos;   // bit position in the current byte: 7 = at a byte boundary; below 0 the next byte is due
  int stuffed;  // 0 after a 0xFF 0x00 pair whose 0x00 has not been stepped over yet; else 1
  int more;     // 1 while unread bytes remain; 0 once the end was reached
  int over;     // 1 once a read or skip asked for bytes past the end (a byte read there is 0)
};

// A reader with no data (bitPos 7, stuffed 1, more 1, over 0).
void imgdec_readerInit(imgdec_Reader* r);
// Points the reader at the data.
void imgdec_readerSet(imgdec_Reader* r, const uint8_t* data, int length);
// Moves one byte on; at the last byte the reader stays and `more` becomes 0.
void imgdec_advance(imgdec_Reader* r);

// The next byte (0 at the end); drops a partly read byte first.
int imgdec_readByte(imgdec_Reader* r);
// Two bytes, big-endian when bigEndian is non-zero (JPEG), else little-endian (GIF); a byte past the
// end reads as 0.
int imgdec_readU16(imgdec_Reader* r, int bigEndian);
// Four bytes, in the order of imgdec_readU16; a byte past the end reads as 0.
uint32_t imgdec_readU32(imgdec_Reader* r, int bigEndian);
// One bit of the current byte (the next byte once this one is used up), least significant first when
// order is above 0, else most significant first; no stuffing and no end check, but 0 without a byte.
int imgdec_readBit(imgdec_Reader* r, int order);
// 7 at a byte boundary; else drops the partly read byte and answers 0.
int imgdec_align(imgdec_Reader* r);
// Copies count bytes: IMGDEC_READ_OK, or IMGDEC_ERR_DATA and nothing copied when fewer remain.
constexpr int IMGDEC_READ_OK = 0;
int imgdec_readBytes(imgdec_Reader* r, uint8_t* buffer, int count);
// Moves count bytes on: IMGDEC_READ_OK, or IMGDEC_ERR_DATA and no move when that is beyond the end.
int imgdec_skip(imgdec_Reader* r, int count);
// The address of the next unread byte (0 when none).
const uint8_t* imgdec_tell(const imgdec_Reader* r);
// The byte offset of the reader from the start of the data.
int imgdec_offset(const imgdec_Reader* r);
// Moves the reader to the byte at `offset` from the start (at a byte boundary): IMGDEC_READ_OK, or
// IMGDEC_ERR_DATA and no move when that is outside the data.
int imgdec_seek(imgdec_Reader* r, int offset);
// JPEG entropy-coded data: count bits, most significant first, stepping over stuffed 0x00 bytes;
// IMGDEC_BITS_END when the data ends, minus the marker code when a marker comes first.
constexpr int IMGDEC_BITS_END = -1;
int imgdec_readBits(imgdec_Reader* r, int count);
