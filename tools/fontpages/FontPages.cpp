#include "tools/fontpages/FontPages.h"

#include <cstdio>

namespace fontpages {

namespace {

struct SjisPair {
  uint32_t sjis, ucs2;
};
constexpr SjisPair kSjisTable[] = {
#include "gxo/GxoSjisTable.inc"
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// JIS X 0208 row (1-94) of a double-byte Shift-JIS code.
int JisRow(uint16_t code) {
  int lead = code >> 8, trail = code & 0xFF;
  int row = (lead <= 0x9F ? lead - 0x81 : lead - 0xC1) * 2 + 1;
  return trail >= 0x9F ? row + 1 : row;
}

void PutGlyph(picwrite::Picture* p, int x0, int y0, int cellWidth, const Glyph& g) {
  int dx = (cellWidth - g.width) / 2;
  if (dx < 0) dx = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < g.width && dx + x < cellWidth; ++x) {
      if (!(g.rows[y] & (0x8000u >> x))) continue;
      uint8_t* px = &p->rgba[(size_t(y0 + y) * p->width + x0 + dx + x) * 4];
      px[0] = px[1] = px[2] = px[3] = 255;
    }
  }
}

picwrite::Picture Blank(int w, int h) {
  picwrite::Picture p;
  p.width = w;
  p.height = h;
  p.rgba.assign(size_t(w) * h * 4, 0);
  return p;
}

}  // namespace

bool ReadHexFont(const std::string& text, HexFont* font, std::string* error) {
  size_t pos = 0;
  int lineNo = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    size_t colon = line.find(':');
    std::string digits = colon == std::string::npos ? "" : line.substr(colon + 1);
    bool ok = colon != std::string::npos && colon >= 4 && colon <= 6 && (digits.size() == 32 || digits.size() == 64);
    uint32_t cp = 0;
    for (size_t i = 0; ok && i < colon; ++i) {
      int d = HexDigit(line[i]);
      ok = d >= 0;
      cp = cp * 16 + uint32_t(d);
    }
    Glyph g;
    g.width = digits.size() == 64 ? 16 : 8;
    int perRow = g.width / 4;
    for (int y = 0; ok && y < 16; ++y) {
      uint32_t v = 0;
      for (int k = 0; ok && k < perRow; ++k) {
        int d = HexDigit(digits[size_t(y * perRow + k)]);
        ok = d >= 0;
        v = v * 16 + uint32_t(d);
      }
      g.rows[y] = uint16_t(g.width == 8 ? v << 8 : v);
    }
    if (!ok) {
      *error = "line " + std::to_string(lineNo) + " is not a glyph line";
      return false;
    }
    (*font)[cp] = g;
  }
  return true;
}

std::vector<uint16_t> FullWidthOrder() {
  std::vector<uint16_t> level1, level2, hira, kata, latin, digits, symbols;
  uint16_t space = 0;
  for (const SjisPair& p : kSjisTable) {
    if (p.sjis < 0x100) continue;  // one-byte codes and the terminator
    uint16_t code = uint16_t(p.sjis);
    int row = JisRow(code);
    if (code == 0x8140) {
      space = code;
    } else if (row >= 16 && row <= 47) {
      level1.push_back(code);
    } else if (row >= 48) {
      level2.push_back(code);
    } else if (row == 4) {
      hira.push_back(code);
    } else if (row == 5) {
      kata.push_back(code);
    } else if (row == 3 && code >= 0x8260) {
      latin.push_back(code);
    } else if (row == 3) {
      digits.push_back(code);
    } else {
      symbols.push_back(code);
    }
  }
  std::vector<uint16_t> order;
  for (auto* part : {&level1, &level2, &hira, &kata, &latin, &digits, &symbols}) {
    order.insert(order.end(), part->begin(), part->end());
  }
  order.push_back(space);
  return order;
}

std::vector<uint8_t> HalfWidthOrder() {
  std::vector<uint8_t> order;
  for (int c = 0; c < 26; ++c) {
    order.push_back(uint8_t('A' + c));
    order.push_back(uint8_t('a' + c));
  }
  for (int c = '0'; c <= '9'; ++c) order.push_back(uint8_t(c));
  for (int c = 0x21; c <= 0x7E; ++c) {
    bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alnum) order.push_back(uint8_t(c));
  }
  order.push_back(0xA5);
  order.push_back(' ');
  return order;
}

uint32_t FullWidthUnicode(uint16_t code) {
  for (const SjisPair& p : kSjisTable) {
    if (p.sjis == code) return p.ucs2;
  }
  return 0;
}

uint32_t HalfWidthUnicode(uint8_t c) { return c == 0xA5 ? 0x00A5 : c; }

Pages DrawPages(const HexFont& font) {
  Pages pages;
  for (int i = 0; i < kPageCount; ++i) pages.full.push_back(Blank(kPageSize, kPageSize));
  pages.half = Blank(kHalfWidth, kHalfHeight);
  std::vector<uint16_t> full = FullWidthOrder();
  for (size_t i = 0; i < full.size(); ++i) {
    uint32_t cp = FullWidthUnicode(full[i]);
    auto it = font.find(cp);
    if (it == font.end()) {
      pages.missing.push_back(cp);
      continue;
    }
    int x = FullCellX(int(i)), y = FullCellY(int(i));
    PutGlyph(&pages.full[size_t(y / kPageSize)], x, y % kPageSize, 16, it->second);
  }
  std::vector<uint8_t> half = HalfWidthOrder();
  for (size_t i = 0; i < half.size(); ++i) {
    uint32_t cp = HalfWidthUnicode(half[i]);
    auto it = font.find(cp);
    if (it == font.end()) {
      pages.missing.push_back(cp);
      continue;
    }
    PutGlyph(&pages.half, HalfCellX(int(i)), HalfCellY(int(i)) - 2, 8, it->second);
  }
  return pages;
}

std::string TableSource() {
  std::string s =
      "// Generated by quj_fontpages with the font pages: the cells of the full-width pages font1-font7\n"
      "// and of the half-width page fontA. Do not edit.\n";
  char buf[64];
  std::vector<uint16_t> full = FullWidthOrder();
  std::snprintf(buf, sizeof buf, "#define GXO_FONT_FULL_COUNT %d\n", int(full.size()));
  s += buf;
  s += "#ifdef GXO_FONT_FULL_TABLE\n";
  for (size_t i = 0; i < full.size(); ++i) {
    std::snprintf(buf, sizeof buf, "{0x%04X, %d, %d},%s", full[i], FullCellX(int(i)), FullCellY(int(i)),
                  i % 4 == 3 ? "\n" : " ");
    s += buf;
  }
  s += "\n#endif\n#ifdef GXO_FONT_HALF_TABLE\n";
  std::vector<uint8_t> half = HalfWidthOrder();
  for (size_t i = 0; i < half.size(); ++i) {
    std::snprintf(buf, sizeof buf, "{0x%02X, 0, %d, %d},%s", half[i], HalfCellX(int(i)), HalfCellY(int(i)),
                  i % 4 == 3 ? "\n" : " ");
    s += buf;
  }
  s += "#endif\n";
  return s;
}

}  // namespace fontpages
