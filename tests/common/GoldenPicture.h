// Comparison of a picture (480 x 272 unless given) with a stored one (a PNG file of the repository). With
// QUJ_UPDATE_GOLDEN=1 the picture is stored instead, after a deliberate change. On a difference the
// picture is written to the test's scratch folder for a look, and the failure names it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/TempFiles.h"
#include "platform/PlatformPng.h"

namespace quj_test {

// 15-bit screen pixels (5 bits each of red, green, blue from the low bits) as opaque 32-bit ones.
inline std::vector<uint32_t> FromRgb15(const uint16_t* pixels, size_t count) {
  std::vector<uint32_t> out(count);
  auto c8 = [](int c5) { return uint32_t(c5 << 3 | c5 >> 2); };
  for (size_t i = 0; i < count; ++i) {
    const uint16_t p = pixels[i];
    out[i] = 0xFF000000 | c8(p & 31) | c8(p >> 5 & 31) << 8 | c8(p >> 10 & 31) << 16;
  }
  return out;
}

// pixels: height rows of stride 32-bit pixels (0xAABBGGRR); alpha is not compared.
inline void ExpectGoldenPicture(const uint32_t* pixels, int stride, const std::string& stored, const std::string& name,
                                int width = 480, int height = 272) {
  std::string error;
  const char* update = std::getenv("QUJ_UPDATE_GOLDEN");
  if (update && *update == '1') {
    ASSERT_TRUE(PlatformPngWrite(stored, pixels, width, height, stride, false, &error)) << error;
    return;
  }
  std::vector<uint32_t> want;
  int w = 0, h = 0;
  ASSERT_TRUE(PlatformPngRead(stored, &want, &w, &h, &error)) << error;
  ASSERT_EQ(w, width);
  ASSERT_EQ(h, height);
  int differ = 0, fx = -1, fy = -1;
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      if ((pixels[y * stride + x] & 0xFFFFFF) != (want[y * width + x] & 0xFFFFFF) && !differ++) fx = x, fy = y;
    }
  }
  if (differ) {
    const std::string actual = TempPath(name + ".actual.png");
    PlatformPngWrite(actual, pixels, width, height, stride, false, &error);
    ADD_FAILURE() << name << ": " << differ << " pixels differ, the first at (" << fx << ", " << fy << "): " << std::hex
                  << (pixels[fy * stride + fx] & 0xFFFFFF) << " instead of " << (want[fy * width + fx] & 0xFFFFFF)
                  << "; the picture is in " << actual;
  }
}

// A 480 x 272 picture a program wrote (a --screenshot file) compared with a stored one.
inline void ExpectGoldenScreenshot(const std::string& file, const std::string& stored, const std::string& name) {
  std::vector<uint32_t> shot;
  int w = 0, h = 0;
  std::string error;
  ASSERT_TRUE(PlatformPngRead(file, &shot, &w, &h, &error)) << error;
  ASSERT_EQ(w, 480);
  ASSERT_EQ(h, 272);
  ExpectGoldenPicture(shot.data(), 480, stored, name);
}

}  // namespace quj_test
