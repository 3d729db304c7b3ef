// A resource file copied into console memory (16-byte aligned, exactly its size, so that under the
// sanitizer a read past its end is reported), freed at scope end, and the 32-bit words of a file image.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ConsoleHeap.h"

class ConsoleFile {
 public:
  explicit ConsoleFile(const std::vector<uint8_t>& bytes) : size_(static_cast<uint32_t>(bytes.size())) {
    data_ = static_cast<uint8_t*>(PlatformHeapAlloc(bytes.size(), 16));
    std::memcpy(data_, bytes.data(), bytes.size());
  }
  ~ConsoleFile() { PlatformHeapFree(data_); }
  ConsoleFile(const ConsoleFile&) = delete;
  ConsoleFile& operator=(const ConsoleFile&) = delete;

  template <class T>
  T* as() const {
    return reinterpret_cast<T*>(data_);
  }
  uint8_t* bytes() const { return data_; }
  uint32_t size() const { return size_; }
  std::vector<uint8_t> copy() const { return std::vector<uint8_t>(data_, data_ + size_); }
  uint32_t address() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data_)); }
  uint32_t u32(uint32_t at) const {
    uint32_t v;
    std::memcpy(&v, data_ + at, 4);
    return v;
  }
  void setU32(uint32_t at, uint32_t v) { std::memcpy(data_ + at, &v, 4); }
  uint16_t u16(uint32_t at) const {
    uint16_t v;
    std::memcpy(&v, data_ + at, 2);
    return v;
  }
  void setU16(uint32_t at, uint16_t v) { std::memcpy(data_ + at, &v, 2); }

 private:
  uint8_t* data_;
  uint32_t size_;
};

inline void PutU32(std::vector<uint8_t>& b, uint32_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
inline uint32_t GetU32(const std::vector<uint8_t>& b, uint32_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
