// What each chunk type's handlers fix inside its data block (shared by relocation and the file check).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

// A data block holds up to three plain references and up to two arrays of references; every offset
// is from the start of the block. An array's count is a field of width 1, 2 or 4 bytes.
struct K5WChunkRefArray {
  uint8_t at;
  uint8_t countAt;
  uint8_t countWidth;
};

struct K5WChunkRefs {
  uint8_t refCount;
  uint8_t refs[3];
  uint8_t arrayCount;
  K5WChunkRefArray arrays[2];
};

constexpr int kK5WChunkTypes = 90;

constexpr K5WChunkRefs ChunkRefs(std::initializer_list<int> refs, std::initializer_list<K5WChunkRefArray> arrays = {}) {
  K5WChunkRefs r{};
  for (int v : refs) r.refs[r.refCount++] = static_cast<uint8_t>(v);
  for (const K5WChunkRefArray& a : arrays) r.arrays[r.arrayCount++] = a;
  return r;
}

constexpr std::array<K5WChunkRefs, kK5WChunkTypes> MakeChunkRefs() {
  std::array<K5WChunkRefs, kK5WChunkTypes> t{};
  for (int type : {13, 30, 49, 51, 71, 73, 76, 83, 84, 85, 86, 89}) t[type] = ChunkRefs({0});
  t[14] = ChunkRefs({4});
  t[38] = ChunkRefs({20, 24});
  t[52] = ChunkRefs({32, 36, 40});
  t[80] = ChunkRefs({8, 16, 24});
  t[88] = ChunkRefs({8, 12, 16});
  t[8] = ChunkRefs({0}, {{4, 8, 4}});
  t[29] = ChunkRefs({0}, {{4, 8, 4}});
  t[45] = ChunkRefs({}, {{0, 4, 2}});
  t[56] = ChunkRefs({}, {{0, 8, 4}, {4, 8, 4}});
  t[70] = ChunkRefs({0, 4}, {{8, 16, 2}});
  t[77] = ChunkRefs({0, 8}, {{4, 14, 1}});
  t[82] = ChunkRefs({16, 20, 28}, {{24, 44, 2}, {32, 46, 2}});
  return t;
}

inline constexpr std::array<K5WChunkRefs, kK5WChunkTypes> kK5WChunkRefs = MakeChunkRefs();

// The chunk types a model may not hold: a file with any of them fails to load.
inline constexpr int kK5WRejectedChunkTypes[] = {4, 22, 36, 44, 46, 47, 54, 63, 64, 65, 72, 78, 81};

constexpr bool K5WChunkTypeRejected(int type) {
  for (int rejected : kK5WRejectedChunkTypes)
    if (type == rejected) return true;
  return false;
}

inline uint32_t K5WChunkReadCount(const uint8_t* block, const K5WChunkRefArray& a) {
  switch (a.countWidth) {
    case 1: return block[a.countAt];
    case 2: return static_cast<uint32_t>(block[a.countAt]) | static_cast<uint32_t>(block[a.countAt + 1]) << 8;
    default:
      return static_cast<uint32_t>(block[a.countAt]) | static_cast<uint32_t>(block[a.countAt + 1]) << 8 |
             static_cast<uint32_t>(block[a.countAt + 2]) << 16 | static_cast<uint32_t>(block[a.countAt + 3]) << 24;
  }
}

// Bytes of a data block that the handler of a type reads (0 when it reads none).
constexpr uint32_t K5WChunkRefsExtent(const K5WChunkRefs& r) {
  uint32_t end = 0;
  for (int i = 0; i < r.refCount; ++i) end = end > r.refs[i] + 4u ? end : r.refs[i] + 4u;
  for (int i = 0; i < r.arrayCount; ++i) {
    uint32_t e1 = r.arrays[i].at + 4u, e2 = static_cast<uint32_t>(r.arrays[i].countAt) + r.arrays[i].countWidth;
    end = end > e1 ? end : e1;
    end = end > e2 ? end : e2;
  }
  return end;
}
