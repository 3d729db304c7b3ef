/*
 * Turns RGBA pictures into the bytes of GIM, TIM2, BMP and TGA files, built in a caller's vector
 * and not written to disk. Each writer takes a similar path: CheckPictures, format codes chosen
 * from the layout, Levels where the format has them, MakePalette for indexed layouts, texel
 * encoding, and headers whose sizes come from the encoded data. GIM and TIM2 share EncodeRows and
 * EncodePalette, which put red in the low bits; BMP and TGA pack their own pixels with blue
 * lowest. Bytes are mostly appended, so the order of the calls is the file layout.
 */
#include "tools/picwrite/PicWrite.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace picwrite {

namespace {

// The message in CheckPictures spells out 512, so a change here must be made there too.
constexpr int kMaxSide = 512;
// Palette entries beyond the picture's colours: opaque black.
constexpr uint32_t kPadColor = 0xFF000000u;

void Put8(std::vector<uint8_t>* o, uint32_t v) { o->push_back(uint8_t(v)); }
// Low byte first, whatever the machine's byte order; bits above the low 16 are dropped.
void Put16(std::vector<uint8_t>* o, uint32_t v) {
  o->push_back(uint8_t(v));
  o->push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>* o, uint32_t v) {
  Put16(o, v & 0xFFFF);
  Put16(o, v >> 16);
}
// Overwrites bytes that must already exist, since indexing does not grow the vector. WriteTim2
// first resizes out by a whole picture header and then fills in its fields this way.
void Set16(std::vector<uint8_t>* o, size_t at, uint32_t v) {
  (*o)[at] = uint8_t(v);
  (*o)[at + 1] = uint8_t(v >> 8);
}
void Set32(std::vector<uint8_t>* o, size_t at, uint32_t v) {
  Set16(o, at, v & 0xFFFF);
  Set16(o, at + 2, v >> 16);
}
// Counts from the start of this vector, not of the file. GimSequenceData's bytes follow a 16-byte
// block header, so a multiple of 4 here is also one within the block.
void PadTo(std::vector<uint8_t>* o, size_t multiple) {
  while (o->size() % multiple) o->push_back(0);
}

// Gives 0xAABBGGRR on any machine, because it shifts single bytes instead of reading a word. The
// position is not checked here.
uint32_t Rgba(const Picture& p, int x, int y) {
  const uint8_t* s = &p.rgba[(size_t(y) * p.width + x) * 4];
  return uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 | uint32_t(s[3]) << 24;
}

uint32_t R(uint32_t c) { return c & 0xFF; }
uint32_t G(uint32_t c) { return (c >> 8) & 0xFF; }
uint32_t B(uint32_t c) { return (c >> 16) & 0xFF; }
uint32_t A(uint32_t c) { return c >> 24; }

// Graphics-engine texel values, red in the low bits.
uint32_t To5650(uint32_t c) { return R(c) >> 3 | (G(c) >> 2) << 5 | (B(c) >> 3) << 11; }
// Channels are cut, not rounded: 255 becomes 31 and 7 becomes 0. Alpha keeps one bit, so 127 gives
// 0 and 128 gives 0x8000.
uint32_t To5551(uint32_t c) { return R(c) >> 3 | (G(c) >> 3) << 5 | (B(c) >> 3) << 10 | (A(c) >= 128 ? 0x8000u : 0u); }
uint32_t To4444(uint32_t c) { return R(c) >> 4 | (G(c) >> 4) << 4 | (B(c) >> 4) << 8 | (A(c) >> 4) << 12; }

// TIM2 keeps alpha as 0-128.
uint32_t Tim2Alpha(uint32_t a) { return (a * 128 + 127) / 255; }

bool Indexed(Layout l) { return l == Layout::kT4 || l == Layout::kT8; }
int Bits(Layout l) {
  switch (l) {
    case Layout::k8888: return 32;
    case Layout::kRgb24: return 24;
    case Layout::kT4: return 4;
    case Layout::kT8: return 8;
    // The three 16-bit layouts end here; a new layout of another size needs its own case.
    default: return 16;
  }
}
// Meaningful only when Indexed is true: any layout but t4 gives 256.
int PaletteSize(Layout l) { return l == Layout::kT4 ? 16 : 256; }

// Later code relies on these checks: there is a first picture to read, sides are 1 to kMaxSide,
// and rgba holds exactly the texels that Rgba will index. WriteTim2 passes sameSize as false
// because each of its pictures gets a header with its own size.
bool CheckPictures(const std::vector<Picture>& ps, std::string* error, bool sameSize = true) {
  if (ps.empty()) {
    *error = "no picture given";
    return false;
  }
  for (const Picture& p : ps) {
    if (p.width < 1 || p.height < 1 || p.width > kMaxSide || p.height > kMaxSide) {
      *error = "picture of " + std::to_string(p.width) + " x " + std::to_string(p.height) +
               ": the game reads pictures of 1 to 512 texels a side";
      return false;
    }
    // The sides are checked before this product, so a negative width never reaches the cast.
    if (p.rgba.size() != size_t(p.width) * p.height * 4) {
      *error = "picture data does not match its size";
      return false;
    }
    if (sameSize && (p.width != ps[0].width || p.height != ps[0].height)) {
      *error = "all frames of one picture must have the same size";
      return false;
    }
  }
  return true;
}

// The levels of a picture, each half the previous (rounded up).
std::vector<Picture> Levels(const Picture& p, int levels, bool nearest) {
  // Level 0 is the picture itself. A side of 5 goes 5, 3, 2, 1 and then stays 1, so asking for
  // more levels than a picture can halve repeats the smallest one instead of failing.
  std::vector<Picture> out{p};
  for (int l = 1; l < levels; l++) out.push_back(Downsample(out.back(), nearest));
  return out;
}

// Encodes the rows of a picture (or its palette indices) into rows of rowBytes bytes each (at least
// the texels' bytes; the rest stays zero). 4-bit texels: the first of a byte in its low nibble.
std::vector<uint8_t> EncodeRows(const Picture& p, const std::vector<uint8_t>* indices, Layout l, size_t rowBytes,
                                bool tim2Alpha) {
  // The zero fill matters twice: t4 nibbles are ORed into the row, and bytes beyond the texels
  // become the padding.
  std::vector<uint8_t> out(rowBytes * p.height, 0);
  for (int y = 0; y < p.height; y++) {
    uint8_t* row = &out[rowBytes * y];
    for (int x = 0; x < p.width; x++) {
      uint32_t c = Rgba(p, x, y);
      switch (l) {
        case Layout::k5650:
          row[2 * x] = uint8_t(To5650(c));
          row[2 * x + 1] = uint8_t(To5650(c) >> 8);
          break;
        case Layout::k5551:
          row[2 * x] = uint8_t(To5551(c));
          row[2 * x + 1] = uint8_t(To5551(c) >> 8);
          break;
        case Layout::k4444:
          row[2 * x] = uint8_t(To4444(c));
          row[2 * x + 1] = uint8_t(To4444(c) >> 8);
          break;
        case Layout::k8888:
          row[4 * x] = uint8_t(R(c));
          row[4 * x + 1] = uint8_t(G(c));
          row[4 * x + 2] = uint8_t(B(c));
          // Tim2Alpha rounds to the nearest step: 255 gives 32767 / 255 = 128, 128 gives 64, and 1
          // still gives 1.
          row[4 * x + 3] = uint8_t(tim2Alpha ? Tim2Alpha(A(c)) : A(c));
          break;
        case Layout::kRgb24:
          row[3 * x] = uint8_t(R(c));
          row[3 * x + 1] = uint8_t(G(c));
          row[3 * x + 2] = uint8_t(B(c));
          break;
        case Layout::kT4: {
          // Indices are packed by picture width, not by rowBytes, and must be given for t4 and t8.
          // They stay below 16 here because the writers cap a t4 palette at PaletteSize.
          uint8_t v = (*indices)[size_t(y) * p.width + x];
          // Indices 3 and 10 side by side make the byte 0xA3.
          row[x / 2] |= (x & 1) ? uint8_t(v << 4) : v;
          break;
        }
        case Layout::kT8: row[x] = (*indices)[size_t(y) * p.width + x]; break;
      }
    }
  }
  return out;
}

// Palette entries in 8888 (or 5551) form, padded to count entries with opaque black.
std::vector<uint8_t> EncodePalette(const std::vector<uint32_t>& pal, int count, bool entries32, bool tim2Alpha) {
  std::vector<uint8_t> out;
  for (int i = 0; i < count; i++) {
    // The palette is written in full however few colours are used, so its byte size depends only
    // on count and entry width. The padding becomes 0x8000 as 5551, and its alpha becomes 128 with
    // tim2Alpha.
    uint32_t c = i < int(pal.size()) ? pal[i] : kPadColor;
    if (entries32) {
      Put8(&out, R(c));
      Put8(&out, G(c));
      Put8(&out, B(c));
      Put8(&out, tim2Alpha ? Tim2Alpha(A(c)) : A(c));
    } else {
      Put16(&out, To5551(c));
    }
  }
  return out;
}

// Rounds bits up to bytes, then bytes up to a multiple of 16: 30 texels of 4 bits take 15 bytes
// and give 16, 33 texels of 32 bits take 132 bytes and give 144.
uint32_t GimPitch(uint32_t w, int bits) { return ((w * bits + 7) / 8 + 15) & ~15u; }

// The codes go into the image header. Rgb24 gets -1, on which WriteGim refuses it. WriteGim writes
// 3 and 1 itself for palette entries, and these must agree with 8888 and 5551 here.
int GimFormat(Layout l) {
  switch (l) {
    case Layout::k5650: return 0;
    case Layout::k5551: return 1;
    case Layout::k4444: return 2;
    case Layout::k8888: return 3;
    case Layout::kT4: return 4;
    case Layout::kT8: return 5;
    default: return -1;
  }
}

// The data part of a GIM image (or palette) block: the 48-byte header, the table of level offsets
// and the levels of every frame. data[f * levels + l] holds level l of frame f, rows padded to 16.
std::vector<uint8_t> GimImageData(int format, int bits, int width, int height, int levels, int frames, bool palette,
                                  const std::vector<std::vector<uint8_t>>& data) {
  // Header plus 4 bytes an offset, rounded up to 16 in one step, which works because 48 is itself
  // a multiple of 16. One level gives 67 & ~15 = 64, five give 83 & ~15 = 80.
  uint32_t tableArea = (4 * uint32_t(levels) * frames + 63) & ~15u;
  uint32_t total = tableArea;
  for (const auto& d : data) total += uint32_t(d.size());
  std::vector<uint8_t> o;
  // The pushes from here to the frame count must add up to exactly 48 bytes, since tableArea
  // counts on that. A field added or widened would put the level offsets out.
  Put16(&o, 48);
  Put16(&o, 0);
  Put16(&o, uint32_t(format));
  Put16(&o, 0);
  Put16(&o, uint32_t(width));
  Put16(&o, uint32_t(height));
  Put16(&o, uint32_t(bits));
  Put16(&o, 16);
  Put16(&o, 1);
  Put16(&o, 2);
  Put32(&o, 0);
  Put32(&o, 48);
  Put32(&o, tableArea);
  Put32(&o, total);
  Put32(&o, 0);
  Put16(&o, palette ? 2 : 1);
  Put16(&o, uint32_t(levels));
  Put16(&o, 3);
  Put16(&o, uint32_t(frames));
  // Offsets count from the start of this data, not of the block or file. Two frames of 64 bytes
  // with one level each lie at 64 and 128.
  uint32_t at = tableArea;
  for (const auto& d : data) {
    Put32(&o, at);
    at += uint32_t(d.size());
  }
  // Fills the gap after the last offset; without it the levels would begin before the place the
  // table names.
  o.resize(tableArea, 0);
  for (const auto& d : data) o.insert(o.end(), d.begin(), d.end());
  return o;
}

// A GIM block: 16-byte header, data, children.
std::vector<uint8_t> GimBlock(uint16_t type, const std::vector<uint8_t>& data,
                              const std::vector<std::vector<uint8_t>>& children) {
  std::vector<uint8_t> o;
  // Both figures count from the start of the block, and size includes the children, so children
  // must be complete before their parent is built. With 100 data bytes and one child of 50,
  // childOffset is 116 and size 166.
  uint32_t childOffset = 16 + uint32_t(data.size());
  uint32_t size = childOffset;
  for (const auto& c : children) size += uint32_t(c.size());
  Put16(&o, type);
  Put16(&o, 0);
  Put32(&o, size);
  Put32(&o, childOffset);
  Put32(&o, 16);
  o.insert(o.end(), data.begin(), data.end());
  for (const auto& c : children) o.insert(o.end(), c.begin(), c.end());
  return o;
}

std::vector<uint8_t> GimSequenceData(const GimSequence& s) {
  std::vector<uint8_t> o;
  // Offsets count from the start of this data: 24 header bytes, 4 a setup pair, 8 a track entry,
  // then the keys. With no setup and two tracks of 3 keys, the track entries start at 24 and the
  // key streams at 40 and 46.
  uint32_t setupOffset = 24;
  uint32_t trackOffset = setupOffset + 4 * uint32_t(s.setup.size());
  uint32_t streamAt = trackOffset + 8 * uint32_t(s.tracks.size());
  Put16(&o, 0);
  Put16(&o, 0);
  Put16(&o, s.start);
  Put16(&o, s.end);
  Put16(&o, s.speed);
  Put16(&o, s.loop);
  Put16(&o, uint32_t(s.setup.size()));
  Put16(&o, uint32_t(s.tracks.size()));
  Put32(&o, setupOffset);
  Put32(&o, trackOffset);
  for (const auto& c : s.setup) {
    Put16(&o, c.first);
    Put16(&o, uint16_t(c.second));
  }
  for (const GimTrack& t : s.tracks) {
    Put16(&o, t.channel);
    Put16(&o, t.mode);
    Put32(&o, streamAt);
    streamAt += 2 * uint32_t(t.keys.size());
  }
  // Keys must follow in the same track order as the entries above, whose stream offsets were
  // worked out from it.
  for (const GimTrack& t : s.tracks) {
    for (int16_t k : t.keys) Put16(&o, uint16_t(k));
  }
  // An odd number of keys in total leaves the size 2 bytes short of a multiple of 4.
  PadTo(&o, 4);
  return o;
}

// ---- run-length encoders ----

// BMP run-length rows (values are 8-bit, or nibbles with rle4), bottom row first.
std::vector<uint8_t> BmpRle(const std::vector<std::vector<uint8_t>>& rowsTopDown, bool rle4) {
  // Each row is coded alone. In 8-bit form the row 5 5 5 7 8 9 gives 03 05 for the run, 00 03 07
  // 08 09 00 for the literal, and then the row's end code.
  std::vector<uint8_t> o;
  // The test comes before the decrement, so the unsigned index ends after row 0 without wrapping
  // inside the loop.
  for (size_t r = rowsTopDown.size(); r-- > 0;) {
    const std::vector<uint8_t>& v = rowsTopDown[r];
    size_t i = 0;
    while (i < v.size()) {
      size_t run = 1;
      while (i + run < v.size() && run < 255 && v[i + run] == v[i]) run++;
      if (run >= 2) {
        Put8(&o, uint32_t(run));
        Put8(&o, rle4 ? uint32_t(v[i] << 4 | v[i]) : v[i]);
        i += run;
        continue;
      }
      // literal: up to the next pair of equal values
      size_t lit = 1;
      while (i + lit < v.size() && lit < 255 && !(i + lit + 1 < v.size() && v[i + lit] == v[i + lit + 1])) lit++;
      // After a zero byte, the values 0, 1 and 2 mean end of line, end of bitmap and a move, so a
      // literal needs a count of at least 3. Shorter ones go out as runs of one.
      if (lit < 3) {
        for (size_t k = 0; k < lit; k++) {
          Put8(&o, 1);
          Put8(&o, rle4 ? uint32_t(v[i + k] << 4) : v[i + k]);
        }
      } else {
        Put8(&o, 0);
        Put8(&o, uint32_t(lit));
        size_t start = o.size();
        if (rle4) {
          for (size_t k = 0; k < lit; k += 2) {
            // An odd count leaves the low nibble of the last byte zero.
            uint32_t hi = v[i + k], lo = k + 1 < lit ? v[i + k + 1] : 0;
            Put8(&o, hi << 4 | lo);
          }
        } else {
          for (size_t k = 0; k < lit; k++) Put8(&o, v[i + k]);
        }
        // BMP literals fill whole 16-bit units; the added byte is not part of the count.
        if ((o.size() - start) & 1) Put8(&o, 0);
      }
      i += lit;
    }
    Put8(&o, 0);
    // Row 0, the top one, is written last and so gets the end-of-bitmap code in place of end of
    // line.
    Put8(&o, r == 0 ? 1 : 0);
  }
  return o;
}

// TGA run-length packets over pixels of n bytes; packets run on across rows.
std::vector<uint8_t> TgaRle(const std::vector<uint8_t>& px, size_t n) {
  // px must hold whole pixels of n bytes. Three equal pixels followed by two different ones give
  // 0x82 with one pixel, then 0x01 with two.
  std::vector<uint8_t> o;
  size_t count = px.size() / n;
  auto same = [&](size_t a, size_t b) { return std::memcmp(&px[a * n], &px[b * n], n) == 0; };
  size_t i = 0;
  while (i < count) {
    size_t run = 1;
    while (i + run < count && run < 128 && same(i, i + run)) run++;
    if (run >= 2) {
      // The low 7 bits hold the count less one, which is why both packet kinds stop at 128 pixels:
      // a full run has the header 0xFF.
      Put8(&o, 0x80 | uint32_t(run - 1));
      o.insert(o.end(), px.begin() + i * n, px.begin() + (i + 1) * n);
      i += run;
      continue;
    }
    // The pixel at i is known to differ from the next one. The raw packet grows until an equal
    // pair lies ahead, which is left to start a run packet.
    size_t raw = 1;
    while (i + raw < count && raw < 128 && !(i + raw + 1 < count && same(i + raw, i + raw + 1))) raw++;
    Put8(&o, uint32_t(raw - 1));
    o.insert(o.end(), px.begin() + i * n, px.begin() + (i + raw) * n);
    i += raw;
  }
  return o;
}

}  // namespace

// Names must match exactly, case included; an unknown one leaves *layout as it was. LayoutName
// repeats the same names, so a new layout goes in both.
bool ParseLayout(const std::string& name, Layout* layout) {
  static const std::map<std::string, Layout> kNames = {
      {"5650", Layout::k5650},   {"5551", Layout::k5551}, {"4444", Layout::k4444}, {"8888", Layout::k8888},
      {"rgb24", Layout::kRgb24}, {"t4", Layout::kT4},     {"t8", Layout::kT8}};
  auto it = kNames.find(name);
  if (it == kNames.end()) return false;
  *layout = it->second;
  return true;
}

const char* LayoutName(Layout layout) {
  switch (layout) {
    case Layout::k5650: return "5650";
    case Layout::k5551: return "5551";
    case Layout::k4444: return "4444";
    case Layout::k8888: return "8888";
    case Layout::kRgb24: return "rgb24";
    case Layout::kT4: return "t4";
    case Layout::kT8: return "t8";
  }
  // Reached only by a value outside the enum, as the switch lists every layout.
  return "?";
}

Picture Downsample(const Picture& p, bool nearest) {
  Picture o;
  o.width = (p.width + 1) / 2;
  o.height = (p.height + 1) / 2;
  o.rgba.resize(size_t(o.width) * o.height * 4);
  for (int y = 0; y < o.height; y++) {
    for (int x = 0; x < o.width; x++) {
      uint8_t* d = &o.rgba[(size_t(y) * o.width + x) * 4];
      if (nearest) {
        // The source texel is inside the picture even for odd sides: width 5 gives 3 columns, read
        // from 0, 2 and 4. Copying exact colours means smaller levels add nothing to the palette.
        std::memcpy(d, &p.rgba[(size_t(2 * y) * p.width + 2 * x) * 4], 4);
        continue;
      }
      for (int c = 0; c < 4; c++) {
        uint32_t sum = 0, n = 0;
        for (int dy = 0; dy < 2; dy++) {
          for (int dx = 0; dx < 2; dx++) {
            int sx = 2 * x + dx, sy = 2 * y + dy;
            // On an odd edge fewer texels count: two along the side, one in the corner. The
            // top-left texel is inside in any case, so n is never 0 in the division below.
            if (sx >= p.width || sy >= p.height) continue;
            sum += p.rgba[(size_t(sy) * p.width + sx) * 4 + c];
            n++;
          }
        }
        // Adding n / 2 rounds to the nearest: 1, 2, 2, 2 sum to 7, and (7 + 2) / 4 gives 2, not 1.
        // Alpha is averaged like a colour and does not weight the others.
        d[c] = uint8_t((sum + n / 2) / n);
      }
    }
  }
  return o;
}

bool MakePalette(const std::vector<Picture>& pictures, int maxColors, std::vector<uint32_t>* palette,
                 std::vector<std::vector<uint8_t>>* indices, std::string* error) {
  // Colours are compared as whole RGBA values, so texels that differ only in alpha take separate
  // entries. Indices are stored in a byte, so maxColors must not exceed 256. On failure the
  // outputs hold a partial result.
  std::map<uint32_t, int> index;
  palette->clear();
  indices->clear();
  for (const Picture& p : pictures) {
    std::vector<uint8_t> ix(size_t(p.width) * p.height);
    for (int y = 0; y < p.height; y++) {
      for (int x = 0; x < p.width; x++) {
        uint32_t c = Rgba(p, x, y);
        auto it = index.find(c);
        if (it == index.end()) {
          // Tested before the new colour is added, so exactly maxColors colours pass: with 16, the
          // 17th different one is refused.
          if (int(palette->size()) == maxColors) {
            *error = "the picture has more than " + std::to_string(maxColors) +
                     " colours; reduce its colours first (for example with an image converter)";
            return false;
          }
          it = index.emplace(c, int(palette->size())).first;
          palette->push_back(c);
        }
        ix[size_t(y) * p.width + x] = uint8_t(it->second);
      }
    }
    indices->push_back(std::move(ix));
  }
  return true;
}

void Swizzle(uint8_t* data, uint32_t rowBytes, uint32_t h) {
  // The copy is needed because blocks are written over rows that are still to be read. With
  // rowBytes 32 and h 8, the start of row 1 lands at byte 16 and the second half of row 0 at 8 *
  // 16 = 128.
  std::vector<uint8_t> src(data, data + size_t(rowBytes) * h);
  uint32_t blocksAcross = rowBytes / 16;
  uint8_t* dst = data;
  for (uint32_t by = 0; by < h / 8; by++) {
    for (uint32_t bx = 0; bx < blocksAcross; bx++) {
      for (uint32_t r = 0; r < 8; r++) {
        std::memcpy(dst, &src[size_t(by * 8 + r) * rowBytes + bx * 16], 16);
        dst += 16;
      }
    }
  }
}

bool WriteGim(const std::vector<Picture>& frames, const GimOptions& opt, std::vector<uint8_t>* out,
              std::string* error) {
  // The blocks nest, so they are built from the inside out: type 2 holds one block of type 3,
  // which holds the image (4), the palette (5) if indexed, and the sequences (6).
  if (!CheckPictures(frames, error)) return false;
  int format = GimFormat(opt.layout);
  if (format < 0) {
    *error = std::string("GIM pictures have no ") + LayoutName(opt.layout) + " layout";
    return false;
  }
  if (opt.levels < 1 || opt.levels > 8) {
    *error = "GIM pictures have 1 to 8 levels";
    return false;
  }
  bool indexed = Indexed(opt.layout);
  int bits = Bits(opt.layout);
  std::vector<Picture> all;  // frame-major, levels in order
  for (const Picture& f : frames) {
    for (Picture& l : Levels(f, opt.levels, indexed)) all.push_back(std::move(l));
  }
  std::vector<uint32_t> pal;
  std::vector<std::vector<uint8_t>> idx;
  // One palette serves all frames and levels, so the limit applies to them together: two t4 frames
  // of 10 colours with none in common need 20 and are refused.
  if (indexed && !MakePalette(all, PaletteSize(opt.layout), &pal, &idx, error)) return false;
  std::vector<std::vector<uint8_t>> data;
  for (size_t i = 0; i < all.size(); i++) {
    data.push_back(EncodeRows(all[i], indexed ? &idx[i] : nullptr, opt.layout, GimPitch(all[i].width, bits), false));
  }
  std::vector<std::vector<uint8_t>> children;
  children.push_back(GimBlock(
      4, GimImageData(format, bits, frames[0].width, frames[0].height, opt.levels, int(frames.size()), false, data),
      {}));
  if (indexed) {
    int colors = PaletteSize(opt.layout);
    int pbits = opt.palette32 ? 32 : 16;
    std::vector<uint8_t> entries = EncodePalette(pal, colors, opt.palette32, false);
    // The palette is stored as an image one row high, so it follows the pitch rule of picture
    // rows: 16 entries of 16 bits make 32 bytes.
    entries.resize(GimPitch(uint32_t(colors), pbits), 0);
    children.push_back(GimBlock(5, GimImageData(opt.palette32 ? 3 : 1, pbits, colors, 1, 1, 1, true, {entries}), {}));
  }
  for (const GimSequence& s : opt.sequences) children.push_back(GimBlock(6, GimSequenceData(s), {}));
  std::vector<uint8_t> picture = GimBlock(3, {}, children);
  std::vector<uint8_t> root = GimBlock(2, {}, {picture});
  static const char kSignature[] = "MIG.00.1PSP";
  // The text has 11 characters, so 12 takes in its closing zero. The resize below then puts the
  // root block at byte 16.
  out->assign(kSignature, kSignature + 12);
  out->resize(16, 0);
  out->insert(out->end(), root.begin(), root.end());
  return true;
}

bool WriteTim2(const std::vector<Picture>& pictures, const Tim2Options& opt, std::vector<uint8_t>* out,
               std::string* error) {
  if (!CheckPictures(pictures, error, false)) return false;
  int type;
  switch (opt.layout) {
    case Layout::k5551: type = 1; break;
    case Layout::kRgb24: type = 2; break;
    case Layout::k8888: type = 3; break;
    case Layout::kT4: type = 4; break;
    case Layout::kT8: type = 5; break;
    default: *error = std::string("TIM2 pictures have no ") + LayoutName(opt.layout) + " layout"; return false;
  }
  if (opt.levels < 1 || opt.levels > 7) {
    *error = "TIM2 pictures here have 1 to 7 levels";
    return false;
  }
  if (opt.version != 3 && opt.version != 4) {
    *error = "TIM2 version must be 3 or 4";
    return false;
  }
  bool indexed = Indexed(opt.layout);
  int bits = Bits(opt.layout);
  out->assign({'T', 'I', 'M', '2'});
  Put8(out, uint32_t(opt.version));
  Put8(out, opt.header128 ? 1 : 0);
  Put16(out, uint32_t(pictures.size()));
  out->resize(opt.header128 ? 128 : 16, 0);
  for (const Picture& pic : pictures) {
    std::vector<Picture> levels = Levels(pic, opt.levels, indexed);
    std::vector<uint32_t> pal;
    std::vector<std::vector<uint8_t>> idx;
    // Each picture has a palette of its own, shared only by its levels. By now out holds the file
    // header and earlier pictures, so after a false return its content is not a finished file.
    if (indexed && !MakePalette(levels, PaletteSize(opt.layout), &pal, &idx, error)) return false;
    std::vector<uint8_t> image;
    std::vector<uint32_t> levelSizes;
    for (size_t l = 0; l < levels.size(); l++) {
      const Picture& lp = levels[l];
      // Rows are packed with no padding, unlike GIM; only the level as a whole is padded to 16
      // bytes further down.
      uint32_t rowBytes = (uint32_t(lp.width) * bits + 7) / 8;
      std::vector<uint8_t> rows =
          EncodeRows(lp, indexed ? &idx[l] : nullptr, opt.layout, rowBytes, opt.layout == Layout::k8888);
      // A level that fits in one block of 16 bytes by 8 rows keeps its plain row order and skips
      // the size check. So a 64 x 64 t8 picture can have 4 levels, though the last, 8 x 8, has
      // rows of only 8 bytes.
      if (opt.swizzle && !(rowBytes <= 16 && lp.height <= 8)) {
        if (rowBytes % 16 != 0 || lp.height % 8 != 0) {
          *error = "level " + std::to_string(l) + " (" + std::to_string(lp.width) + " x " + std::to_string(lp.height) +
                   ") cannot be swizzled: its rows must be whole 16-byte units and its height a multiple of 8";
          return false;
        }
        Swizzle(rows.data(), rowBytes, uint32_t(lp.height));
      }
      rows.resize((rows.size() + 15) & ~size_t(15), 0);
      levelSizes.push_back(uint32_t(rows.size()));
      image.insert(image.end(), rows.begin(), rows.end());
    }
    std::vector<uint8_t> clut;
    int colors = 0, clutType = 0;
    if (indexed) {
      colors = PaletteSize(opt.layout);
      clut = EncodePalette(pal, colors, opt.palette32, true);
      int entry = opt.palette32 ? 4 : 2;
      if (colors == 256) {  // 256-entry palettes are stored with entries 8-15 and 16-23 of every 32 swapped
        // The colour of index 8 moves to place 16 and that of index 16 to place 8, while 0-7 and
        // 24-31 stay. The texel indices are not changed to match.
        for (int run = 0; run < 256; run += 32) {
          for (int i = 8; i < 16; i++) {
            std::swap_ranges(clut.begin() + (run + i) * entry, clut.begin() + (run + i + 1) * entry,
                             clut.begin() + (run + i + 8) * entry);
          }
        }
      }
      clut.resize((clut.size() + 15) & ~size_t(15), 0);
      clutType = opt.palette32 ? 3 : 1;
    }
    // With several levels a table of their sizes starts at byte 64, and the header is rounded up
    // to 16: 2 levels give 80 bytes, 5 give 84 and so 96.
    uint32_t header = 48;
    if (opt.levels >= 2) header = (64 + 4 * uint32_t(opt.levels) + 15) & ~15u;
    // Taken before the resize, so it marks the start of this picture's header. The field offsets
    // below are relative to it.
    size_t at = out->size();
    out->resize(at + header, 0);
    // The sizes include the padding of each level and the palette; the image must be inserted
    // before the palette, as at the end of the loop.
    Set32(out, at + 0, header + uint32_t(image.size()) + uint32_t(clut.size()));
    Set32(out, at + 4, uint32_t(clut.size()));
    Set32(out, at + 8, uint32_t(image.size()));
    Set16(out, at + 12, header);
    Set16(out, at + 14, uint32_t(colors));
    (*out)[at + 16] = opt.swizzle ? 0x04 : 0x00;  // private flags: texels already swizzled
    (*out)[at + 17] = uint8_t(opt.levels);
    (*out)[at + 18] = uint8_t(clutType);
    (*out)[at + 19] = uint8_t(type);
    Set16(out, at + 20, uint32_t(pic.width));
    Set16(out, at + 22, uint32_t(pic.height));
    if (opt.linear) {
      // texture register: magnifying filter bit 5, minifying filter bits 6-8
      Set32(out, at + 32, 1u << 5 | (opt.levels >= 2 ? 3u : 1u) << 6);
    }
    if (opt.levels >= 2) {
      for (int l = 0; l < opt.levels; l++) Set32(out, at + 64 + 4 * size_t(l), levelSizes[l]);
    }
    out->insert(out->end(), image.begin(), image.end());
    out->insert(out->end(), clut.begin(), clut.end());
  }
  return true;
}

bool WriteBmp(const Picture& pic, const BmpOptions& opt, std::vector<uint8_t>* out, std::string* error) {
  if (!CheckPictures({pic}, error)) return false;
  int bpp;
  // Codes of the BMP header: 0 plain, 1 run-length with 8 bits, 2 run-length with 4 bits, 3 bit
  // fields with colour masks.
  uint32_t compression = 0;
  switch (opt.layout) {
    case Layout::kT4:
      bpp = 4;
      compression = opt.rle ? 2 : 0;
      break;
    case Layout::kT8:
      bpp = 8;
      compression = opt.rle ? 1 : 0;
      break;
    case Layout::k5551: bpp = 16; break;
    case Layout::k5650:
      bpp = 16;
      compression = 3;
      break;
    case Layout::kRgb24: bpp = 24; break;
    case Layout::k8888: bpp = 32; break;
    default: *error = std::string("BMP pictures have no ") + LayoutName(opt.layout) + " layout"; return false;
  }
  if (opt.rle && bpp > 8) {
    *error = "BMP run-length encoding is for t4 and t8 pictures";
    return false;
  }
  bool indexed = Indexed(opt.layout);
  std::vector<uint32_t> pal;
  std::vector<std::vector<uint8_t>> idx;
  if (indexed && !MakePalette({pic}, PaletteSize(opt.layout), &pal, &idx, error)) return false;
  int colors = indexed ? PaletteSize(opt.layout) : 0;
  // 14 bytes of file header and 40 of info header, then 12 for three masks or 4 a palette entry. A
  // t8 picture gives 54 + 1024 = 1078, which is also where its pixels start.
  uint32_t headerBytes = 54 + (compression == 3 ? 12 : 0) + 4 * uint32_t(colors);

  std::vector<uint8_t> pixels;
  // BMP rows fill whole 32-bit units: 5 pixels of 24 bits are 120 bits, 151 / 32 = 4 units, so 16
  // bytes.
  uint32_t srcPitch = (uint32_t(pic.width) * bpp + 31) / 32 * 4;
  if (indexed && opt.rle) {
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < pic.height; y++) {
      // BmpRle takes one index a byte even for t4 and packs the nibbles itself.
      rows.emplace_back(idx[0].begin() + size_t(y) * pic.width, idx[0].begin() + size_t(y + 1) * pic.width);
    }
    pixels = BmpRle(rows, bpp == 4);
  } else {
    // A positive height in the header means the bottom row comes first.
    for (int y = pic.height - 1; y >= 0; y--) {
      std::vector<uint8_t> row(srcPitch, 0);
      for (int x = 0; x < pic.width; x++) {
        uint32_t c = Rgba(pic, x, y);
        switch (bpp) {
          case 4:
            // The first pixel goes in the high nibble, the reverse of EncodeRows: indices 3 and 10
            // make 0x3A.
            row[x / 2] |= uint8_t((x & 1) ? idx[0][size_t(y) * pic.width + x] : idx[0][size_t(y) * pic.width + x] << 4);
            break;
          case 8: row[x] = idx[0][size_t(y) * pic.width + x]; break;
          case 16: {
            // Red is in the high bits here, so To5650 and To5551 cannot be used. The 5650 form
            // must match the masks written after the header; the other leaves bit 15 zero and so
            // drops alpha.
            uint32_t v = compression == 3 ? (R(c) >> 3) << 11 | (G(c) >> 2) << 5 | B(c) >> 3
                                          : (R(c) >> 3) << 10 | (G(c) >> 3) << 5 | B(c) >> 3;
            row[2 * x] = uint8_t(v);
            row[2 * x + 1] = uint8_t(v >> 8);
            break;
          }
          default: {
            uint8_t* p = &row[size_t(x) * (bpp / 8)];
            p[0] = uint8_t(B(c));
            p[1] = uint8_t(G(c));
            p[2] = uint8_t(R(c));
            if (bpp == 32) p[3] = uint8_t(A(c));
            break;
          }
        }
      }
      pixels.insert(pixels.end(), row.begin(), row.end());
    }
  }
  out->assign({'B', 'M'});
  Put32(out, headerBytes + uint32_t(pixels.size()));
  Put32(out, 0);
  Put32(out, headerBytes);
  Put32(out, 40);
  Put32(out, uint32_t(pic.width));
  Put32(out, uint32_t(pic.height));
  Put16(out, 1);
  Put16(out, uint32_t(bpp));
  Put32(out, compression);
  Put32(out, uint32_t(pixels.size()));
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, uint32_t(colors));
  Put32(out, 0);
  if (compression == 3) {
    Put32(out, 0xF800);
    Put32(out, 0x07E0);
    Put32(out, 0x001F);
  }
  for (int i = 0; i < colors; i++) {
    uint32_t c = i < int(pal.size()) ? pal[i] : kPadColor;
    Put8(out, B(c));
    Put8(out, G(c));
    Put8(out, R(c));
    // Palette alpha is not stored, yet MakePalette still gives colours that differ only in alpha
    // separate entries.
    Put8(out, 0);
  }
  out->insert(out->end(), pixels.begin(), pixels.end());
  return true;
}

bool WriteTga(const Picture& pic, const TgaOptions& opt, std::vector<uint8_t>* out, std::string* error) {
  if (!CheckPictures({pic}, error)) return false;
  int depth, alphaBits = 0;
  switch (opt.layout) {
    case Layout::kT8: depth = 8; break;
    case Layout::k5551:
      depth = 16;
      alphaBits = 1;
      break;
    case Layout::kRgb24: depth = 24; break;
    case Layout::k8888:
      depth = 32;
      alphaBits = 8;
      break;
    default: *error = std::string("TGA pictures have no ") + LayoutName(opt.layout) + " layout"; return false;
  }
  bool indexed = opt.layout == Layout::kT8;
  std::vector<uint32_t> pal;
  std::vector<std::vector<uint8_t>> idx;
  if (indexed && !MakePalette({pic}, 256, &pal, &idx, error)) return false;
  size_t n = size_t(depth / 8);
  std::vector<uint8_t> px;
  for (int r = 0; r < pic.height; r++) {
    // Without topDown, file row 0 of a picture 4 high comes from row 3. The 0x20 bit in the
    // header's last byte must agree with this choice.
    int y = opt.topDown ? r : pic.height - 1 - r;
    for (int x = 0; x < pic.width; x++) {
      uint32_t c = Rgba(pic, x, y);
      switch (depth) {
        case 8: Put8(&px, idx[0][size_t(y) * pic.width + x]); break;
        case 16: Put16(&px, (A(c) >= 128 ? 0x8000u : 0u) | (R(c) >> 3) << 10 | (G(c) >> 3) << 5 | B(c) >> 3); break;
        default:
          Put8(&px, B(c));
          Put8(&px, G(c));
          Put8(&px, R(c));
          if (depth == 32) Put8(&px, A(c));
          break;
      }
    }
  }
  out->clear();
  Put8(out, 0);
  Put8(out, indexed ? 1 : 0);
  // Type 1 is colour-mapped and 2 true colour; adding 8 marks run-length packets, giving 9 or 10.
  Put8(out, (indexed ? 1 : 2) | (opt.rle ? 8 : 0));
  Put16(out, 0);
  Put16(out, indexed ? 256 : 0);
  Put8(out, indexed ? (opt.map32 ? 32 : 24) : 0);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, uint32_t(pic.width));
  Put16(out, uint32_t(pic.height));
  Put8(out, uint32_t(depth));
  // The low bits give the number of alpha bits a pixel, 0x20 says the first row is the top one.
  Put8(out, uint32_t(alphaBits) | (opt.topDown ? 0x20 : 0));
  if (indexed) {
    for (int i = 0; i < 256; i++) {
      uint32_t c = i < int(pal.size()) ? pal[i] : kPadColor;
      Put8(out, B(c));
      Put8(out, G(c));
      Put8(out, R(c));
      if (opt.map32) Put8(out, A(c));
    }
  }
  if (opt.rle) {
    // Packets count pixels, not bytes, so n must be the pixel size just written to the header.
    std::vector<uint8_t> packed = TgaRle(px, n);
    out->insert(out->end(), packed.begin(), packed.end());
  } else {
    out->insert(out->end(), px.begin(), px.end());
  }
  return true;
}

}  // namespace picwrite
