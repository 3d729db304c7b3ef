// The disc builder's core: lays files out as a disc image and reads an image's directory back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/PlatformDiscImage.h"

// One file of the disc: its name on the disc ("PSP_GAME/USRDIR/data/quj.ini") and either a host file
// to copy or the bytes themselves.
struct DiscFile {
  std::string name;
  std::string hostPath;        // used when not empty
  std::vector<uint8_t> bytes;  // used when hostPath is empty
};

struct DiscTableEntry {
  std::string name;
  uint32_t sector = 0;
  uint32_t size = 0;
};

// A UMD holds about 1.8 GB; tests pass smaller capacities.
constexpr uint32_t kDiscDefaultCapacitySectors = 878906;

// Writes the image (through a temporary file, so a refused build leaves no image behind). Files are
// laid out in name order, each from a sector boundary, with one spare sector after the last. Refuses
// an empty, absolute or too long name, a duplicate name, a file over 4 GiB and an image that does not
// fit the capacity. On success fills entries (ascending sectors) when given.
bool DiscWriteImage(const std::vector<DiscFile>& files, const std::string& imagePath, uint32_t capacitySectors,
                    std::vector<DiscTableEntry>* entries, std::string* error);

// Reads and checks an image's directory; its identity (size and checksum of the header and directory
// sectors, platform/PlatformDiscImage.h) too when asked.
bool DiscReadDirectory(const std::string& imagePath, std::vector<DiscTableEntry>* entries, std::string* error,
                       DiscImageIdentity* identity = nullptr);

// The C++ source of the framework's disc file table: every entry under prefix, named without it, and
// the identity of the image it was made from.
std::string DiscTableSource(const std::vector<DiscTableEntry>& entries, const std::string& prefix,
                            const std::string& origin, const DiscImageIdentity& identity);
