/*
 * Checks all names, then assigns offsets in 64-bit arithmetic, and only then sizes and fills the
 * buffer, so a refusal sets *error and leaves *out as it was.
 */
#include "tools/gma/GmaWriter.h"

#include <cstring>
#include <set>

namespace {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

bool Fail(std::string* error, const std::string& message) {
  *error = message;
  return false;
}

uint64_t Align16(uint64_t v) { return (v + 15) / 16 * 16; }

}  // namespace

bool GmaBuildArchive(const std::vector<ArchiveEntry>& entries, std::vector<uint8_t>* out, std::string* error) {
  std::set<std::string> keys;
  for (const ArchiveEntry& e : entries) {
    if (e.name.empty()) return Fail(error, "an entry has an empty name");
    if (e.name.size() >= kGmaNameField)
      return Fail(error, "name too long for the entry's name field (" + std::to_string(e.name.size()) +
                             " characters, at most " + std::to_string(kGmaNameField - 1) + "): " + e.name);
    // Without a dot rfind gives npos and the whole name is the key; "a.gim" and "a.png" both give
    // "a" and collide.
    const std::string key = e.name.substr(0, e.name.rfind('.'));
    if (!keys.insert(key).second) return Fail(error, "duplicate texture name: " + e.name);
  }
  // For two entries, 4 + 56 = 60, so the data starts at 64.
  uint64_t at = Align16(4 + uint64_t{kGmaEntrySize} * entries.size());
  std::vector<uint64_t> offsets;
  for (const ArchiveEntry& e : entries) {
    offsets.push_back(at);
    at = Align16(at + e.bytes.size());
    if (at > UINT32_MAX) return Fail(error, "does not fit the archive's 32-bit sizes: " + e.name);
  }
  // The zero fill supplies the padding, the names' NULs and each entry's first word.
  out->assign(at, 0);
  Put32(*out, 0, static_cast<uint32_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); i++) {
    const size_t h = 4 + i * kGmaEntrySize;
    Put32(*out, h + 4, static_cast<uint32_t>(entries[i].bytes.size()));
    // Exact, as offsets are multiples of 16: 64 is stored as 16.
    Put32(*out, h + 8, static_cast<uint32_t>(offsets[i] / 4));
    memcpy(out->data() + h + 12, entries[i].name.data(), entries[i].name.size());
    // An empty vector's data() may be null, which memcpy must not get.
    if (!entries[i].bytes.empty()) memcpy(out->data() + offsets[i], entries[i].bytes.data(), entries[i].bytes.size());
  }
  return true;
}
