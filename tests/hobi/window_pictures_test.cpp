// The window pictures of the sample disc hold what the windows cut from them: every cell the windows
// name in the shared window picture, the crossword's hint panes and the quiz's answer rows; a cell
// that a window stretches repeats along the stretch (so a stretched ruled line stays one line), and
// the fields behind the windows' texts keep those texts legible.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/TempFiles.h"
#include "k5w/K5WPicture.h"
#include "platform/ConsoleHeap.h"

namespace {

// A picture of the staged disc decoded to 8888 texels (0xAABBGGRR).
struct Texels {
  int width = 0, height = 0;
  std::vector<uint32_t> rgba;
  uint32_t at(int x, int y) const { return rgba[size_t(y) * width + x]; }
};

// The picture's texels go to the console heap, whatever allocator an earlier test of this program left.
void* HeapAlloc(size_t size) { return PlatformHeapAlloc(size, 64); }

Texels LoadPicture(const std::string& name) {
  struct HeapImages {
    HeapImages() { K5WPicture__SetImageAllocator(HeapAlloc, PlatformHeapFree); }
    ~HeapImages() { K5WPicture__SetImageAllocator(nullptr, nullptr); }
  } heapImages;
  Texels t;
  const std::string path = std::string(QUJ_DISC_STAGE_PATH) + "/PSP_GAME/USRDIR/data/window/2d/" + name;
  std::vector<uint8_t> bytes = quj_test::ReadFile(path);
  EXPECT_FALSE(bytes.empty()) << path;
  if (bytes.empty()) return t;
  K5WPicture* p = K5WPicture__Create(nullptr);
  EXPECT_NE(K5WPicture__Load(p, bytes.data(), int(bytes.size()), 0), 0) << path;
  const K5WImageBlock* image = K5WPicture__GetImage(p);
  const K5WImageBlock* palette = K5WPicture__GetPalette(p);
  if (image == nullptr || image->pixelOrder != 0) {
    ADD_FAILURE() << path << ": no image in normal order";
    K5WPicture__Release(p);
    return t;
  }
  t.width = image->width;
  t.height = image->height;
  t.rgba.resize(size_t(t.width) * t.height);
  const uint8_t* pixels = K5WPicture__GetImagePixels(p, 0, 0);
  const uint32_t pitch = K5WImageBlock__Pitch(image->width, image->bitsPerPixel);
  auto entry = [&](int i) {
    uint32_t c = 0;
    std::memcpy(&c, K5WPicture__GetPalettePixels(p, 0, 0) + 4 * i, 4);
    return c;
  };
  for (int y = 0; y < t.height; y++) {
    const uint8_t* row = pixels + size_t(y) * pitch;
    for (int x = 0; x < t.width; x++) {
      uint32_t c = 0;
      switch (image->format) {
        case K5W_PIXEL_8888: std::memcpy(&c, row + 4 * x, 4); break;
        case K5W_PIXEL_T8: c = entry(row[x]); break;
        case K5W_PIXEL_T4: c = entry((x & 1) ? row[x / 2] >> 4 : row[x / 2] & 15); break;
        default: ADD_FAILURE() << path << ": format " << image->format; break;
      }
      t.rgba[size_t(y) * t.width + x] = c;
    }
  }
  if (palette) {
    EXPECT_EQ(palette->format, K5W_PIXEL_8888) << path;
  }
  K5WPicture__Release(p);
  return t;
}

// How a window draws a cell: as it is, stretched along u (each row repeats one texel), along v (each
// column repeats one texel) or both ways (one texel everywhere).
enum Stretch { kAsIs, kAlongU, kAlongV, kBothWays };

struct Cell {
  const char* what;
  int u0, v0, u1, v1;
  Stretch stretch;
};

uint32_t Alpha(uint32_t c) { return c >> 24; }

void ExpectCell(const Texels& t, const Cell& c) {
  SCOPED_TRACE(c.what);
  ASSERT_LE(c.u1, t.width);
  ASSERT_LE(c.v1, t.height);
  int drawn = 0;
  for (int y = c.v0; y < c.v1; y++)
    for (int x = c.u0; x < c.u1; x++) drawn += Alpha(t.at(x, y)) > 0;
  EXPECT_GT(drawn, 0) << "the cell holds nothing";
  for (int y = c.v0; y < c.v1; y++) {
    for (int x = c.u0; x < c.u1; x++) {
      const uint32_t first = c.stretch == kAlongU   ? t.at(c.u0, y)
                             : c.stretch == kAlongV ? t.at(x, c.v0)
                                                    : t.at(c.u0, c.v0);
      if (c.stretch != kAsIs && t.at(x, y) != first) {
        ADD_FAILURE() << "texel (" << x << ", " << y << ") breaks the stretch";
        return;
      }
    }
  }
}

// The relative luminance of a colour and the contrast ratio of two (1 to 21).
double Luminance(uint32_t c) {
  auto lin = [](uint32_t v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(c & 0xFF) + 0.7152 * lin(c >> 8 & 0xFF) + 0.0722 * lin(c >> 16 & 0xFF);
}
double Contrast(uint32_t a, uint32_t b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr uint32_t kWhiteText = 0xFFFFFFFF;
constexpr uint32_t kDarkText = 0xFF0A0A0A;  // the lists' and answer rows' words

TEST(WindowPictures, TheSharedWindowPictureHoldsEveryCellTheWindowsCut) {
  const Texels t = LoadPicture("windows.gim");
  ASSERT_EQ(t.width, 256);
  ASSERT_EQ(t.height, 256);
  std::vector<Cell> cells = {
      {"scroll track top", 0, 0, 16, 16, kAsIs},
      {"scroll track body", 16, 0, 32, 16, kAlongV},
      {"scroll thumb", 32, 0, 48, 16, kAsIs},
      {"scroll up arrow", 0, 16, 16, 32, kAsIs},
      {"scroll down arrow", 16, 16, 32, 32, kAsIs},
      {"scroll arrow back", 32, 16, 48, 32, kAsIs},
      {"menu cursor left cap", 192, 48, 208, 64, kAsIs},
      {"menu cursor middle", 208, 48, 224, 64, kAlongU},
      {"menu cursor right cap", 224, 48, 240, 64, kAsIs},
      {"list cursor left cap", 200, 64, 208, 80, kAsIs},
      {"list cursor middle", 208, 64, 224, 80, kAlongU},
      {"list cursor right cap", 224, 64, 232, 80, kAsIs},
      {"ruled line", 96, 64, 112, 80, kAlongU},
      {"underline", 112, 64, 128, 80, kAlongU},
      {"dialog button selected", 192, 16, 240, 32, kAsIs},
      {"dialog button not selected", 192, 32, 240, 48, kAsIs},
      {"close button", 160, 128, 224, 144, kAsIs},
      {"next-page mark 1", 240, 16, 256, 32, kAsIs},
      {"next-page mark 2", 240, 32, 256, 48, kAsIs},
      {"next-page mark 3", 240, 48, 256, 64, kAsIs},
      {"list mark", 240, 0, 256, 16, kAsIs},
      {"bar left cap", 232, 80, 240, 104, kAsIs},
      {"bar middle", 240, 80, 248, 104, kAlongU},
      {"bar right cap", 248, 80, 256, 104, kAsIs},
      {"icon panel cell", 96, 16, 128, 48, kAsIs},
      {"icon panel cursor", 128, 16, 160, 48, kAsIs},
      {"icon panel mark", 160, 16, 192, 48, kAsIs},
      {"icon panel divider", 224, 0, 232, 8, kBothWays},
      {"guide: pages", 0, 32, 64, 48, kAsIs},
      {"guide: back", 0, 48, 64, 64, kAsIs},
      {"guide: description", 48, 64, 96, 80, kAsIs},
      {"status guide icon 1", 72, 32, 92, 48, kAsIs},
      {"status guide icon 2", 72, 48, 92, 64, kAsIs},
      {"purchase guide buy", 144, 48, 192, 64, kAsIs},
      {"purchase guide sell", 144, 64, 192, 80, kAsIs},
      {"purchase guide 2", 144, 80, 192, 96, kAsIs},
      {"purchase guide 3", 144, 96, 192, 112, kAsIs},
      {"equip mark", 96, 48, 112, 64, kAsIs},
      {"price label", 160, 176, 192, 192, kAsIs},
      {"colour label", 160, 160, 240, 176, kAsIs},
      {"rank emblem", 0, 136, 112, 152, kAsIs},
  };
  // frames 0-3: corner, top edge, left edge, centre
  const int frames[4][8] = {{96, 0, 112, 0, 192, 176, 128, 0},
                            {144, 0, 160, 0, 208, 176, 176, 0},
                            {192, 0, 208, 0, 224, 176, 224, 0},
                            {0, 80, 16, 80, 224, 112, 32, 80}};
  static const char* const kFrameNames[4] = {"frame 0", "frame 1", "frame 2", "frame 3"};
  for (int f = 0; f < 4; f++) {
    const int* c = frames[f];
    cells.push_back({kFrameNames[f], c[0], c[1], c[0] + 16, c[1] + 16, kAsIs});
    cells.push_back({kFrameNames[f], c[2], c[3], c[2] + 16, c[3] + 16, kAlongU});
    cells.push_back({kFrameNames[f], c[4], c[5], c[4] + 16, c[5] + 16, kAlongV});
    cells.push_back({kFrameNames[f], c[6], c[7], c[6] + 16, c[7] + 16, kBothWays});
  }
  for (int i = 0; i < 5; i++) {
    cells.push_back({"status tab", 48 * i, 192, 48 * i + 48, 208, kAsIs});
    cells.push_back({"status tab, current", 48 * i, 208, 48 * i + 48, 224, kAsIs});
  }
  for (int i = 0; i < 7; i++) cells.push_back({"star colour", 240, 104 + 16 * i, 256, 120 + 16 * i, kAsIs});
  for (int column : {0, 1, 2, 4, 7, 8, 10, 12, 13, 14, 15})
    cells.push_back({"category icon", 16 * column, 240, 16 * column + 16, 256, kAsIs});
  for (const Cell& c : cells) ExpectCell(t, c);

  // a stretched ruled line or underline is one line at the row's foot, under the row's glyphs
  for (int u : {96, 112}) {
    for (int y = 64; y < 79; y++) EXPECT_EQ(Alpha(t.at(u, y)), 0u) << u << " " << y;
    EXPECT_GT(Alpha(t.at(u, 79)), 0u) << u;
  }
  // the colour swatches show the ten lucky colours (the item colour table's)
  const uint32_t lucky[10] = {0xFFFFFF, 0x1DD9F9, 0x3F7CF6, 0x0816DE, 0xCC9DF5,
                              0xC9A31E, 0x59991A, 0x993B69, 0x0E449F, 0x000000};
  for (int c = 0; c < 10; c++) {
    const uint32_t texel = t.at(16 * c + 8, 232);
    EXPECT_EQ(Alpha(texel), 255u) << c;
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(int(texel >> shift & 0xFF), int(lucky[c] >> shift & 0xFF), 8) << "swatch " << c;
  }
  // the words on the frames stay legible: white ones on the dark frames 0 and 1, the lists' dark ones
  // on frame 2, and on frame 3 both the white words and the dark and coloured ones of the messages
  EXPECT_GE(Contrast(t.at(128, 0), kWhiteText), 4.5);
  EXPECT_GE(Contrast(t.at(176, 0), kWhiteText), 4.5);
  EXPECT_GE(Contrast(t.at(224, 0), kDarkText), 4.5);
  EXPECT_GE(Contrast(t.at(32, 80), kWhiteText), 3.0);
  EXPECT_GE(Contrast(t.at(32, 80), kDarkText), 3.0);
}

// The crossword's hint panes are frames of type 4 cut from its own picture; the hints are white.
TEST(WindowPictures, TheCrosswordPictureHoldsTheHintPanesFrame) {
  const Texels t = LoadPicture("cw_elmnt.gim");
  ASSERT_EQ(t.width, 192);
  for (const Cell& c : {Cell{"pane corner", 0, 0, 16, 16, kAsIs}, Cell{"pane top edge", 16, 0, 32, 16, kAlongU},
                        Cell{"pane left edge", 0, 16, 16, 32, kAlongV}, Cell{"pane field", 32, 0, 48, 16, kBothWays}})
    ExpectCell(t, c);
  EXPECT_GE(Contrast(t.at(32, 0), kWhiteText), 4.5);
}

// The quiz and colour windows' answer rows carry dark words: the rows are pale.
TEST(WindowPictures, TheKeyboardPictureHoldsTheAnswerRows) {
  const Texels t = LoadPicture("kb_elmnt.gim");
  for (const Cell& c : {Cell{"row left cap", 80, 0, 96, 16, kAsIs}, Cell{"row middle", 96, 0, 112, 16, kAlongU},
                        Cell{"row right cap", 112, 0, 128, 16, kAsIs}})
    ExpectCell(t, c);
  EXPECT_GE(Contrast(t.at(104, 8), kDarkText), 4.5);
}

}  // namespace
