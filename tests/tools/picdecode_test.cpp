// picdecode: the browser's decoders from the command line, writing PAM with each frame's placement.
#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/TempFiles.h"
#include "tools/picdecode/PicDecode.h"

namespace {

// The tests start the built program from the build directory, so it must be built before they run.
const std::string kTool = std::string(QUJ_BINARY_DIR) + "/tools/picdecode/picdecode";

std::vector<uint8_t> TwoPixelPng() {
  // The first call gets a null buffer and only reports how much room is needed; the second encodes
  // into it and sets size again, and the last resize trims to that. The second pixel is blue with
  // alpha 0, which shows whether the colour of a transparent pixel survives.
  std::vector<uint8_t> out;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = 2;
  img.height = 1;
  img.format = PNG_FORMAT_RGBA;
  const uint8_t px[8] = {255, 0, 0, 255, 0, 0, 255, 0};
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&img, nullptr, &size, 0, px, 0, nullptr));
  out.resize(size);
  EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, px, 0, nullptr));
  out.resize(size);
  return out;
}

// A 2 x 1 GIF with a transparent second pixel that loops 3 times.
std::vector<uint8_t> TwoPixelGif() {
  return {'G', 'I', 'F', '8', '9',  'a', 2,   0,   1,   0,   0x80, 0,   0, 10, 20, 30, 40,   50,   60,   0x21, 0xFF,
          11,  'N', 'E', 'T', 'S',  'C', 'A', 'P', 'E', '2', '.',  '0', 3, 1,  3,  0,  0,    0x21, 0xF9, 4,    0x09,
          25,  0,   1,   0,   0x2C, 0,   0,   0,   0,   2,   0,    1,   0, 0,  2,  2,  0x44, 0x0A, 0,    0x3B};
}

TEST(PicdecodeTest, WritesPamFramesWithTheirPlacement) {
  const std::string png = quj_test::TempPath("two.png"), gif = quj_test::TempPath("two.gif");
  quj_test::WriteFile(png, TwoPixelPng());
  quj_test::WriteFile(gif, TwoPixelGif());
  const std::string out = quj_test::TempPath("two.pam");
  ASSERT_EQ(std::system((kTool + " -o " + out + " " + png).c_str()), 0);
  std::string pam = quj_test::ReadText(out);
  ASSERT_EQ(pam.substr(0, 3), "P7\n");
  EXPECT_NE(pam.find("WIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"), std::string::npos);
  // The frame data comes last, so the final 8 bytes are the two RGBA pixels. The explicit length
  // is needed because the literal contains zero bytes.
  EXPECT_EQ(pam.substr(pam.size() - 8), std::string("\xFF\0\0\xFF\0\0\xFF\0", 8));

  ASSERT_EQ(std::system((kTool + " -o " + out + " " + gif).c_str()), 0);
  pam = quj_test::ReadText(out);
  EXPECT_NE(pam.find("GIF frame 1 of 1 x 0 y 0 delay 25 disposal 2 loop 3\n"), std::string::npos);
  // The opaque pixel keeps its palette colour 10, 20, 30. The transparent one comes out as 9, 9, 9
  // with alpha 0, not as its palette entry 40, 50, 60.
  EXPECT_EQ(pam.substr(pam.size() - 8), std::string("\x0A\x14\x1E\xFF", 4) + std::string("\x09\x09\x09\0", 4));
}

TEST(PicdecodeTest, RefusesWhatIsNotAPicture) {
  const std::string bmp = quj_test::TempPath("x.bmp"), err = quj_test::TempPath("x.err");
  // The length of 6 keeps the zero bytes in the file. It can be read but has no known signature,
  // so the refusal concerns its content, unlike the missing file below.
  quj_test::WriteFile(bmp, std::string("BM\0\0\0\0", 6));
  EXPECT_NE(std::system((kTool + " " + bmp + " 2>" + err).c_str()), 0);
  EXPECT_EQ(quj_test::ReadText(err), "picdecode: " + bmp + ": not a GIF, JPEG or PNG picture\n");
  EXPECT_NE(std::system((kTool + " --pool 0 " + bmp + " 2>" + err).c_str()), 0);
  EXPECT_NE(std::system((kTool + " " + quj_test::TempPath("missing.png") + " 2>" + err).c_str()), 0);
  EXPECT_EQ(quj_test::ReadText(err),
            "picdecode: cannot read " + quj_test::TempPath("missing.png") + ": No such file or directory\n");
}

// A file cut anywhere is refused with one line and status 1, whatever the decoder could show of it.
TEST(PicdecodeTest, RefusesCutFilesInOneLine) {
  const std::vector<uint8_t> png = TwoPixelPng(), gif = TwoPixelGif();
  const std::string idat = "IDAT";
  // Gives the position just after the chunk name, the first byte of compressed data, so adding 4
  // cuts inside that data.
  const size_t pngData = size_t(std::search(png.begin(), png.end(), idat.begin(), idat.end()) - png.begin()) + 4;
  // The search starts after the 13 header bytes and the 6 colour table bytes, so a colour value
  // equal to 0x2C could not be taken for the image separator.
  const size_t gifImage = size_t(std::find(gif.begin() + 13 + 6, gif.end(), 0x2C) - gif.begin());
  const std::string pngCut = "the PNG picture is cut off (it ends before its IEND chunk)";
  const std::string gifCut = "the GIF picture is cut off (it ends before its trailer)";
  struct Case {
    const char* what;
    const std::vector<uint8_t>& file;
    // The number of leading bytes kept. For the GIF, 15 leaves two of the six colour bytes,
    // gifImage + 6 leaves the separator and five of the nine header bytes after it, and size - 4
    // stops right after the length of the data block.
    size_t keep;
    std::string message;
  } cases[] = {
      {"PNG cut in its header", png, 20, pngCut},
      {"PNG cut 4 bytes into its image data", png, pngData + 4, pngCut},
      {"PNG without the end of its IEND chunk", png, png.size() - 1, pngCut},
      {"GIF cut in its colour table", gif, 15, gifCut},
      {"GIF cut inside its image header", gif, gifImage + 6, gifCut},
      {"GIF cut in its image data", gif, gif.size() - 4, gifCut},
      {"GIF without its trailer", gif, gif.size() - 1, gifCut},
  };
  const std::string err = quj_test::TempPath("cut.err");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = quj_test::TempPath("cut.pic");
    quj_test::WriteFile(path, std::vector<uint8_t>(c.file.begin(), c.file.begin() + long(c.keep)));
    // Decoding and --info must both notice the cut, so a file whose header is intact is still
    // refused when only its details are asked for.
    for (const char* mode : {"-o /dev/null", "--info"}) {
      const int status = std::system((kTool + " " + mode + " " + path + " >/dev/null 2>" + err).c_str());
      // system returns a wait status rather than an exit code, so it has to be unpacked. Asking
      // for exactly 1 tells an orderly refusal from a crash, which the shell reports as a larger
      // number.
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 1);
      // The whole of stderr is compared, so an extra warning from a decoding library would also
      // fail here.
      EXPECT_EQ(quj_test::ReadText(err), "picdecode: " + path + ": " + c.message + "\n");
    }
  }
}

TEST(PicdecodeTest, DecodesInProcess) {
  // The pool of 8 MiB is set up before the first Decode and stays alive until the test ends.
  picdecode::PoolBlock pool(8 << 20);
  ASSERT_TRUE(pool.ok());
  picdecode::Picture p;
  std::string error;
  ASSERT_TRUE(picdecode::Decode(TwoPixelGif(), &p, &error)) << error;
  EXPECT_EQ(p.kind, "GIF");
  EXPECT_EQ(p.loopCount, 3);
  ASSERT_EQ(p.frames.size(), 1u);
  EXPECT_TRUE(p.frames[0].alpha);
  // Four bytes are only half of the PNG signature, so this input stops before the first chunk.
  EXPECT_FALSE(picdecode::Decode({0x89, 'P', 'N', 'G'}, &p, &error));
}

}  // namespace
