// Helpers of the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/ConsoleHeap.h"

namespace fuzz {

// The input copied into console memory, 64-byte aligned as the framework's loads are, and exactly its
// size: in sanitizer builds the console heap's red zone after it catches a read past its end.
class ConsoleInput {
 public:
  ConsoleInput(const uint8_t* data, size_t size) : size_(size) {
    bytes_ = static_cast<uint8_t*>(PlatformHeapAlloc(size ? size : 1, 64));
    if (bytes_ && size) std::memcpy(bytes_, data, size);
  }
  ~ConsoleInput() { PlatformHeapFree(bytes_); }
  ConsoleInput(const ConsoleInput&) = delete;
  ConsoleInput& operator=(const ConsoleInput&) = delete;

  uint8_t* bytes() const { return bytes_; }
  template <class T>
  T* as() const {
    return reinterpret_cast<T*>(bytes_);
  }
  size_t size() const { return size_; }
  bool ok() const { return bytes_ != nullptr; }

 private:
  uint8_t* bytes_;
  size_t size_;
};

// Reads small values from the front of an input (what a target varies besides the file itself).
class Front {
 public:
  Front(const uint8_t*& data, size_t& size) : data_(data), size_(size) {}
  uint8_t Byte() {
    if (size_ == 0) return 0;
    uint8_t b = *data_;
    data_++;
    size_--;
    return b;
  }
  float Float() {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v |= uint32_t(Byte()) << (8 * i);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }

 private:
  const uint8_t*& data_;
  size_t& size_;
};

}  // namespace fuzz
