#include "tools/discbuild/DiscWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "platform/PlatformDiscImage.h"

namespace {

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) fclose(f);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

uint64_t SectorsOf(uint64_t size) { return std::max<uint64_t>(1, (size + kDiscSectorSize - 1) / kDiscSectorSize); }

bool CheckName(const std::string& name, std::string* error) {
  if (name.empty()) return Fail(error, "a file has an empty name");
  if (name.size() >= kDiscNameField)
    return Fail(error, "name too long for the directory field (" + std::to_string(name.size()) +
                           " characters, at most " + std::to_string(kDiscNameField - 1) + "): " + name);
  if (name.front() == '/' || name.back() == '/' || name.find("//") != std::string::npos)
    return Fail(error, "not a relative file path: " + name);
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f || c == '\\') return Fail(error, "bad character in name: " + name);
  return true;
}

// A file of the image: where its bytes come from, its size and its first sector.
struct Item {
  const DiscFile* file;
  uint64_t size;
  uint32_t sector;
};

// Checks the names and sizes of the files and lists them sorted by name.
bool ListFiles(const std::vector<DiscFile>& files, std::vector<Item>* items, std::string* error) {
  std::set<std::string> names;
  for (const DiscFile& f : files) {
    if (!CheckName(f.name, error)) return false;
    if (!names.insert(f.name).second) return Fail(error, "duplicate name: " + f.name);
    uint64_t size = f.bytes.size();
    if (!f.hostPath.empty()) {
      std::error_code ec;
      size = std::filesystem::file_size(f.hostPath, ec);
      if (ec) return Fail(error, "cannot read " + f.hostPath + ": " + ec.message());
    }
    if (size > UINT32_MAX) return Fail(error, "file too large for the size field: " + f.name);
    items->push_back({&f, size, 0});
  }
  std::sort(items->begin(), items->end(), [](const Item& a, const Item& b) { return a.file->name < b.file->name; });
  return true;
}

// Gives each file its sectors after the header and the directory, one spare sector after the last.
bool PlaceFiles(std::vector<Item>* items, uint32_t capacitySectors, uint64_t* dirSectors, uint64_t* sectorCount,
                std::string* error) {
  *dirSectors = std::max<uint64_t>(1, (items->size() + kDiscDirEntriesPerSector - 1) / kDiscDirEntriesPerSector);
  uint64_t next = 1 + *dirSectors;
  for (Item& it : *items) {
    if (next + SectorsOf(it.size) + 1 > capacitySectors)
      return Fail(error, "does not fit on the disc: " + it.file->name + " (capacity " +
                             std::to_string(capacitySectors) + " sectors)");
    it.sector = static_cast<uint32_t>(next);
    next += SectorsOf(it.size);
  }
  *sectorCount = next + 1;  // the spare sector after the last file
  if (*sectorCount > capacitySectors) return Fail(error, "the directory does not fit on the disc");
  return true;
}

// The header sector and the directory sectors.
std::vector<uint8_t> HeadSectors(const std::vector<Item>& items, uint64_t dirSectors, uint64_t sectorCount) {
  DiscImageHeader header{};
  memcpy(header.magic, kDiscImageMagic, sizeof header.magic);
  header.version = kDiscImageVersion;
  header.sectorCount = static_cast<uint32_t>(sectorCount);
  header.dirSector = 1;
  header.dirSectorCount = static_cast<uint32_t>(dirSectors);
  header.fileCount = static_cast<uint32_t>(items.size());

  std::vector<uint8_t> head((1 + dirSectors) * kDiscSectorSize, 0);
  memcpy(head.data(), &header, sizeof header);
  for (size_t i = 0; i < items.size(); i++) {
    DiscImageDirEntry e{};
    memcpy(e.name, items[i].file->name.data(), items[i].file->name.size());
    e.sector = items[i].sector;
    e.size = static_cast<uint32_t>(items[i].size);
    memcpy(head.data() + kDiscSectorSize + i * sizeof e, &e, sizeof e);
  }
  return head;
}

// Copies a file into the image and pads it to the end of its last sector; *ok turns false on a failed
// write or a file that shrank while being read. False when the host file cannot be opened.
bool CopyInto(FILE* out, const Item& it, std::vector<uint8_t>* buf, bool* ok) {
  uint64_t written = 0;
  if (it.file->hostPath.empty()) {
    *ok = *ok && (it.size == 0 || fwrite(it.file->bytes.data(), 1, it.size, out) == it.size);
    written = it.size;
  } else {
    FilePtr in(fopen(it.file->hostPath.c_str(), "rb"));
    if (!in) return false;
    size_t n;
    while (*ok && written < it.size && (n = fread(buf->data(), 1, buf->size(), in.get())) > 0) {
      n = static_cast<size_t>(std::min<uint64_t>(n, it.size - written));
      *ok = fwrite(buf->data(), 1, n, out) == n;
      written += n;
    }
    if (written != it.size) *ok = false;
  }
  const uint64_t pad = SectorsOf(it.size) * kDiscSectorSize - written;
  std::fill(buf->begin(), buf->end(), 0);
  *ok = *ok && fwrite(buf->data(), 1, pad, out) == pad;
  return true;
}

// Writes the whole image into tmp; removes it on failure.
bool WriteImageFile(const std::string& tmp, const std::vector<uint8_t>& head, const std::vector<Item>& items,
                    std::string* error) {
  FilePtr out(fopen(tmp.c_str(), "wb"));
  if (!out) return Fail(error, "cannot write " + tmp);
  bool ok = fwrite(head.data(), 1, head.size(), out.get()) == head.size();
  std::vector<uint8_t> buf(64 * kDiscSectorSize);
  for (const Item& it : items) {
    if (CopyInto(out.get(), it, &buf, &ok)) continue;
    out.reset();
    std::remove(tmp.c_str());
    return Fail(error, "cannot read " + it.file->hostPath);
  }
  std::fill(buf.begin(), buf.end(), 0);
  ok = ok && fwrite(buf.data(), 1, kDiscSectorSize, out.get()) == kDiscSectorSize;
  ok = fflush(out.get()) == 0 && ok;
  if (!ok) {
    out.reset();
    std::remove(tmp.c_str());
    return Fail(error, "write failed: " + tmp);
  }
  return true;
}

}  // namespace

bool DiscWriteImage(const std::vector<DiscFile>& files, const std::string& imagePath, uint32_t capacitySectors,
                    std::vector<DiscTableEntry>* entries, std::string* error) {
  std::vector<Item> items;
  uint64_t dirSectors = 0, sectorCount = 0;
  if (!ListFiles(files, &items, error) || !PlaceFiles(&items, capacitySectors, &dirSectors, &sectorCount, error))
    return false;
  const std::string tmp = imagePath + ".tmp";
  if (!WriteImageFile(tmp, HeadSectors(items, dirSectors, sectorCount), items, error)) return false;
  if (std::rename(tmp.c_str(), imagePath.c_str()) != 0) {
    std::remove(tmp.c_str());
    return Fail(error, "cannot replace " + imagePath);
  }
  if (entries) {
    entries->clear();
    for (const Item& it : items) entries->push_back({it.file->name, it.sector, static_cast<uint32_t>(it.size)});
  }
  return true;
}

bool DiscReadDirectory(const std::string& imagePath, std::vector<DiscTableEntry>* entries, std::string* error,
                       DiscImageIdentity* identity) {
  FilePtr in(fopen(imagePath.c_str(), "rb"));
  if (!in) return Fail(error, "cannot open " + imagePath);
  std::error_code ec;
  const uint64_t fileSize = std::filesystem::file_size(imagePath, ec);
  if (ec) return Fail(error, "cannot read " + imagePath);
  DiscImageHeader header{};
  if (fread(&header, sizeof header, 1, in.get()) != 1 ||
      memcmp(header.magic, kDiscImageMagic, sizeof header.magic) != 0 || header.version != kDiscImageVersion)
    return Fail(error, "not a disc image: " + imagePath);
  if (static_cast<uint64_t>(header.sectorCount) * kDiscSectorSize != fileSize || header.dirSector == 0 ||
      static_cast<uint64_t>(header.dirSectorCount) * kDiscDirEntriesPerSector < header.fileCount ||
      static_cast<uint64_t>(header.dirSector) + header.dirSectorCount > header.sectorCount)
    return Fail(error, "damaged disc image header: " + imagePath);
  if (fseek(in.get(), static_cast<long>(header.dirSector) * kDiscSectorSize, SEEK_SET) != 0)
    return Fail(error, "cannot read the directory of " + imagePath);
  entries->clear();
  uint32_t lastSector = 0;
  for (uint32_t i = 0; i < header.fileCount; i++) {
    DiscImageDirEntry e{};
    if (fread(&e, sizeof e, 1, in.get()) != 1) return Fail(error, "short directory in " + imagePath);
    if (memchr(e.name, 0, sizeof e.name) == nullptr)
      return Fail(error, "unterminated name in the directory of " + imagePath);
    const uint64_t end = static_cast<uint64_t>(e.sector) * kDiscSectorSize + e.size;
    if (e.sector < lastSector || e.sector < header.dirSector + header.dirSectorCount ||
        end > static_cast<uint64_t>(header.sectorCount) * kDiscSectorSize)
      return Fail(error, std::string("bad directory record: ") + e.name);
    lastSector = e.sector;
    entries->push_back({e.name, e.sector, e.size});
  }
  if (identity) {
    std::vector<uint8_t> head(static_cast<size_t>(header.dirSector + header.dirSectorCount) * kDiscSectorSize);
    if (fseek(in.get(), 0, SEEK_SET) != 0 || fread(head.data(), 1, head.size(), in.get()) != head.size())
      return Fail(error, "cannot read the directory of " + imagePath);
    *identity = {fileSize, DiscImageChecksum(head.data(), head.size())};
  }
  return true;
}

std::string DiscTableSource(const std::vector<DiscTableEntry>& entries, const std::string& prefix,
                            const std::string& origin, const DiscImageIdentity& identity) {
  std::string s;
  s += "// The disc file table, made from " + origin + " by quj_discbuild. Do not edit.\n";
  s += "#include \"gxo/GxoDiscFileTable.h\"\n\n";
  s += "const GxoDiscFile GxoDiscFileTable[] = {\n";
  int count = 0;
  for (const DiscTableEntry& e : entries) {
    if (e.name.compare(0, prefix.size(), prefix) != 0) continue;
    s += "    {\"";
    for (unsigned char c : e.name.substr(prefix.size())) {
      if (c == '"' || c == '\\') {
        s += '\\';
        s += static_cast<char>(c);
      } else if (c < 0x20 || c >= 0x7f) {
        char oct[8];
        snprintf(oct, sizeof oct, "\\%03o", c);
        s += oct;
      } else {
        s += static_cast<char>(c);
      }
    }
    s += "\", " + std::to_string(e.sector) + "u, " + std::to_string(e.size) + "u},\n";
    count++;
  }
  if (count == 0) s += "    {nullptr, 0u, 0u},\n";
  s += "};\n";
  s += "const int GxoDiscFileTableCount = " + std::to_string(count) + ";\n";
  char id[96];
  snprintf(id, sizeof id, "const DiscImageIdentity GxoDiscFileTableImage = {%lluull, 0x%08xu};\n",
           static_cast<unsigned long long>(identity.bytes), identity.checksum);
  s += id;
  return s;
}
