/*
 * Grows the byte image at its end and returns offsets, not pointers, since a later allocation may
 * move the bytes.
 */
#include "tools/k5wwriter/ByteWriter.h"

namespace k5wtool {

uint32_t ByteWriter::Alloc(size_t size, size_t align) {
  size_t at = (bytes_.size() + align - 1) / align * align;
  bytes_.resize(at + size, 0);
  return static_cast<uint32_t>(at);
}

uint32_t ByteWriter::String(const std::string& s) {
  uint32_t at = Alloc(s.size() + 1, 1);
  std::memcpy(bytes_.data() + at, s.data(), s.size());
  return at;
}

}  // namespace k5wtool
