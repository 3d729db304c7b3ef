/*
 * Checks the kind, alignment and names, then places each entry's data, and only then sizes the
 * output once and fills it in place. The same list of offsets feeds the entry records and the data
 * copies, so the two agree. A refusal returns before the output bytes are touched.
 */
#include "tools/ctarc/CtWriter.h"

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

}  // namespace

bool CtBuildArchive(const std::string& magic, const std::vector<ArchiveEntry>& entries, uint32_t align,
                    std::vector<uint8_t>* out, std::string* error) {
  if (magic != "CTS" && magic != "CTD" && magic != "CTA")
    return Fail(error, "unknown archive kind \"" + magic + "\" (CTS, CTD or CTA)");
  if (align < 16 || (align & (align - 1)) != 0) return Fail(error, "alignment must be a power of two of at least 16");
  std::set<std::string> names;
  for (const ArchiveEntry& e : entries) {
    if (e.name.empty()) return Fail(error, "an entry has an empty name");
    if (e.name.size() >= kCtNameField)
      return Fail(error, "name too long for the entry's name field (" + std::to_string(e.name.size()) +
                             " characters, at most " + std::to_string(kCtNameField - 1) + "): " + e.name);
    if (!names.insert(e.name).second) return Fail(error, "duplicate name: " + e.name);
  }
  const uint64_t area = CtDataAreaOffset(entries.size());
  uint64_t offset = 0;
  std::vector<uint64_t> offsets;
  for (const ArchiveEntry& e : entries) {
    offsets.push_back(offset);
    // Rounds up to the alignment: with 64, 100 bytes take 128. An empty entry takes nothing and
    // shares its offset with the next.
    offset += (e.bytes.size() + align - 1) / align * align;
    if (offset > UINT32_MAX || area + offset > UINT32_MAX)
      return Fail(error, "does not fit the archive's 32-bit offsets: " + e.name);
  }
  // The zero fill supplies the padding, the two zero fields of each entry and the NUL after each
  // name.
  out->assign(area + offset, 0);
  memcpy(out->data(), magic.c_str(), 4);  // the magic and its NUL
  Put32(*out, 4, static_cast<uint32_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); i++) {
    const size_t at = 8 + i * kCtEntrySize;
    Put32(*out, at + 4, static_cast<uint32_t>(offsets[i]));
    Put32(*out, at + 12, static_cast<uint32_t>(entries[i].bytes.size()));
    memcpy(out->data() + at + 16, entries[i].name.data(), entries[i].name.size());
    // data() may be null for an empty vector, and memcpy must not get null even for zero bytes.
    if (!entries[i].bytes.empty())
      memcpy(out->data() + area + offsets[i], entries[i].bytes.data(), entries[i].bytes.size());
  }
  return true;
}
