// p32<T>: a 32-bit reference field.
//
// Records whose bytes are relocated in place or carry addresses by design (resource files, picture
// offset tables, memory block headers, script value words, messages) hold 4-byte references. On the
// host such a reference is the low 32 bits of an address in console memory or the program image.
// Checked builds (debug and sanitizer) stop at once when any other address is stored.
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/ConsoleMemory.h"

[[noreturn]] void PlatformP32Fault(const void* p);

// True when p may be stored in a 32-bit reference: null, console memory or the program image.
inline bool p32Fits(const void* p) { return p == nullptr || PlatformIs32BitAddress(p); }

template <class T>
class p32 {
 public:
  p32() = default;
  p32(std::nullptr_t) : raw_(0) {}
  p32(T* p) : raw_(Encode(p)) {}  // NOLINT: converts like a pointer

  operator T*() const { return reinterpret_cast<T*>(static_cast<uintptr_t>(raw_)); }
  T* get() const { return *this; }
  T* operator->() const { return *this; }
  std::add_lvalue_reference_t<T> operator*() const { return *get(); }
  explicit operator bool() const { return raw_ != 0; }

  // The stored word itself (an offset before relocation, an address after).
  uint32_t raw() const { return raw_; }
  void setRaw(uint32_t v) { raw_ = v; }
  static p32 fromRaw(uint32_t v) {
    p32 r;
    r.raw_ = v;
    return r;
  }

 private:
  static uint32_t Encode(const void* p) {
#if defined(QUJ_CHECK_P32) && QUJ_CHECK_P32
    if (!p32Fits(p)) PlatformP32Fault(p);
#endif
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
  }
  uint32_t raw_;
};

static_assert(sizeof(p32<int>) == 4);
