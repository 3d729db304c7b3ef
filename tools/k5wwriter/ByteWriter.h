// A growing little-endian byte image with aligned allocation, used by the writers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace k5wtool {

class ByteWriter {
 public:
  // Appends size zero bytes at the next multiple of align; returns their offset.
  uint32_t Alloc(size_t size, size_t align = 4);
  uint32_t String(const std::string& s);  // NUL-terminated, unaligned
  uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }

  void U8(uint32_t at, uint8_t v) { bytes_.at(at) = v; }
  void U16(uint32_t at, uint16_t v) { Put(at, &v, 2); }
  void U32(uint32_t at, uint32_t v) { Put(at, &v, 4); }
  void S16(uint32_t at, int16_t v) { Put(at, &v, 2); }
  void F32(uint32_t at, float v) { Put(at, &v, 4); }
  void Bytes(uint32_t at, const void* p, size_t n) { Put(at, p, n); }
  uint32_t ReadU32(uint32_t at) const {
    uint32_t v;
    std::memcpy(&v, &bytes_.at(at), 4);
    return v;
  }

  std::vector<uint8_t>& data() { return bytes_; }

 private:
  void Put(uint32_t at, const void* p, size_t n) {
    if (at + n > bytes_.size()) bytes_.resize(at + n);
    std::memcpy(bytes_.data() + at, p, n);
  }
  std::vector<uint8_t> bytes_;
};

}  // namespace k5wtool
