// The CT archive writer's core.
//
// Layout (little endian): the magic "CTS", "CTD" or "CTA" with its NUL; the entry count; 44-byte
// entries {0, offset of the data from the data area, 0, size, 28-byte NUL-terminated name}; the data
// area from the first multiple of 2048 after the entries. Each entry's data starts at a multiple of
// the alignment (at least 16: models are relocated in place and read as 16-byte units).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/ArchiveInput.h"

constexpr uint32_t kCtEntrySize = 44;
constexpr uint32_t kCtNameField = 28;
constexpr uint32_t kCtDefaultAlign = 64;

// Offset of the data area of an archive of count entries.
constexpr uint64_t CtDataAreaOffset(uint64_t count) { return (8 + kCtEntrySize * count + 2047) / 2048 * 2048; }

// Builds the archive. Refuses another magic, an alignment that is not a power of two of at least 16,
// an empty or too long name, a duplicate name and data past the 32-bit offset range.
bool CtBuildArchive(const std::string& magic, const std::vector<ArchiveEntry>& entries, uint32_t align,
                    std::vector<uint8_t>* out, std::string* error);
