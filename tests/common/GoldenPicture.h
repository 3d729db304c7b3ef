// Comparison of a 480 x 272 picture with a stored one (a PNG file of the repository). With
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

// pixels: 272 rows of stride 32-bit pixels (0xAABBGGRR); alpha is not compared.
inline void ExpectGoldenPicture(const uint32_t* pixels, int stride, const std::string& stored,
                                const std::string& name) {
  std::string error;
  const char* update = std::getenv("QUJ_UPDATE_GOLDEN");
  if (update && *update == '1') {
    ASSERT_TRUE(PlatformPngWrite(stored, pixels, 480, 272, stride, false, &error)) << error;
    return;
  }
  std::vector<uint32_t> want;
  int w = 0, h = 0;
  ASSERT_TRUE(PlatformPngRead(stored, &want, &w, &h, &error)) << error;
  ASSERT_EQ(w, 480);
  ASSERT_EQ(h, 272);
  int differ = 0, fx = -1, fy = -1;
  for (int y = 0; y < 272; y++) {
    for (int x = 0; x < 480; x++) {
      if ((pixels[y * stride + x] & 0xFFFFFF) != (want[y * 480 + x] & 0xFFFFFF) && !differ++) fx = x, fy = y;
    }
  }
  if (differ) {
    const std::string actual = TempPath(name + ".actual.png");
    PlatformPngWrite(actual, pixels, 480, 272, stride, false, &error);
    ADD_FAILURE() << name << ": " << differ << " pixels differ, the first at (" << fx << ", " << fy << "): " << std::hex
                  << (pixels[fy * stride + fx] & 0xFFFFFF) << " instead of " << (want[fy * 480 + fx] & 0xFFFFFF)
                  << "; the picture is in " << actual;
  }
}

}  // namespace quj_test
