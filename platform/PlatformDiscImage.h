// The disc image file: the stand-in for the game disc.
//
// A plain file of 2048-byte sectors made by the disc builder (tools/discbuild). Sector 0 holds the
// volume header, the sectors after it the directory (one 128-byte record per file, ascending start
// sectors), then every file from a sector boundary. At least one spare sector follows the last file,
// since the framework reads one sector past a file whose size is a multiple of 2048.
//
// Names are paths from the disc's root ("PSP_GAME/USRDIR/data/quj.ini"); "disc0:/" paths are served by
// name and "umd0:" reads by sector.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kDiscSectorSize = 2048;
constexpr char kDiscImageMagic[8] = {'Q', 'U', 'J', 'D', 'I', 'S', 'C', 0};
constexpr uint32_t kDiscImageVersion = 1;
constexpr uint32_t kDiscNameField = 120;  // NUL-terminated, so at most 119 characters

struct DiscImageHeader {
  char magic[8];
  uint32_t version;
  uint32_t sectorCount;     // sectors in the whole image
  uint32_t dirSector;       // first sector of the directory
  uint32_t dirSectorCount;  // sectors of the directory
  uint32_t fileCount;       // records in the directory
  uint32_t reserved[3];
};
static_assert(sizeof(DiscImageHeader) == 40);

struct DiscImageDirEntry {
  char name[kDiscNameField];
  uint32_t sector;  // first sector of the file
  uint32_t size;    // size in bytes
};
static_assert(sizeof(DiscImageDirEntry) == 128);

constexpr uint32_t kDiscDirEntriesPerSector = kDiscSectorSize / sizeof(DiscImageDirEntry);

// The identity of an image: its size and a CRC-32 of its volume header and directory sectors, which
// fix every file's name, place and size. The disc file table compiled into the programs carries the
// identity of the image it was made from, and a program refuses any other image.
struct DiscImageIdentity {
  uint64_t bytes;
  uint32_t checksum;
};

// CRC-32 (the zlib polynomial) of `size` bytes, continuing from `crc` (0 to start).
inline uint32_t DiscImageChecksum(const uint8_t* data, size_t size, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < size; i++) {
    crc ^= data[i];
    for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}
