// The texture archive (.gma) writer's core.
//
// Layout (little endian): the entry count; 28-byte entries {0, size, offset of the data from the start
// of the file in 4-byte units, 16-byte NUL-terminated name with its extension}; the data, each entry
// from a multiple of 16.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/ArchiveInput.h"

constexpr uint32_t kGmaEntrySize = 28;
constexpr uint32_t kGmaNameField = 16;

// Builds the archive. Refuses an empty or too long name, a duplicate texture name (the name before its
// last ".", which is the texture's key) and data past the offset range.
bool GmaBuildArchive(const std::vector<ArchiveEntry>& entries, std::vector<uint8_t>* out, std::string* error);
