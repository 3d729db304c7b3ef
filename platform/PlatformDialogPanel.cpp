// The system dialogs' panel: the picture dimmed, a box with the dialog's title, its text and, for the
// keyboard, the field with the text typed so far, a cursor and the count of characters; the keys at
// the foot (a savedata screen names its own, or none). Glyphs are 8 or 16 pixels wide and 16 high, built into the
// program (DialogGlyphs.inc, written at build time from a bitmap font); a character without one shows as a box.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/PlatformDialog.h"
#include "platform/PlatformDisplay.h"

namespace {

struct Glyph {
  uint16_t code;
  uint8_t width;
  uint16_t rows[16];  // bit 15 leftmost
};

const Glyph kGlyphs[] = {
#include "platform/DialogGlyphs.inc"
};

const Glyph* FindGlyph(char16_t c) {
  const Glyph* end = kGlyphs + sizeof kGlyphs / sizeof kGlyphs[0];
  const Glyph* g = std::lower_bound(kGlyphs, end, c, [](const Glyph& a, char16_t b) { return a.code < b; });
  return g != end && g->code == c ? g : nullptr;
}

int Width(char16_t c) {
  if (const Glyph* g = FindGlyph(c)) return g->width;
  return c >= 0x2E80 ? 16 : 8;
}

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | b << 16 | g << 8 | r; }

constexpr uint32_t kPanel = Rgb(0x1C, 0x24, 0x3C), kBorder = Rgb(0xB8, 0xC4, 0xDC), kTitle = Rgb(0xFF, 0xFF, 0xFF),
                   kText = Rgb(0xE4, 0xE8, 0xF0), kHint = Rgb(0x98, 0xA4, 0xBC), kField = Rgb(0xF4, 0xF4, 0xF4),
                   kFieldText = Rgb(0x10, 0x10, 0x18), kComposing = Rgb(0x20, 0x50, 0xC8);

constexpr int kPanelX = 32, kPanelW = kDisplayWidth - 2 * kPanelX, kPad = 12, kInnerW = kPanelW - 2 * kPad;
constexpr int kLine = 18, kBodyLines = 8, kFieldLines = 3, kFieldInset = 4;

struct Canvas {
  uint32_t* px;
  void Fill(int x, int y, int w, int h, uint32_t c) {
    for (int j = std::max(y, 0); j < std::min(y + h, kDisplayHeight); ++j)
      for (int i = std::max(x, 0); i < std::min(x + w, kDisplayWidth); ++i) px[j * kDisplayWidth + i] = c;
  }
  void Frame(int x, int y, int w, int h, uint32_t c) {
    Fill(x, y, w, 1, c), Fill(x, y + h - 1, w, 1, c), Fill(x, y, 1, h, c), Fill(x + w - 1, y, 1, h, c);
  }
  // One character at (x, y), its top left; returns its width.
  int Char(int x, int y, char16_t ch, uint32_t c) {
    const Glyph* g = FindGlyph(ch);
    if (!g) {
      const int w = Width(ch);
      Frame(x + 1, y + 2, w - 2, 12, c);
      return w;
    }
    for (int j = 0; j < 16; ++j)
      for (int i = 0; i < g->width; ++i)
        if (g->rows[j] & (0x8000 >> i)) Fill(x + i, y + j, 1, 1, c);
    return g->width;
  }
  int Text(int x, int y, const std::u16string& s, uint32_t c) {
    for (char16_t ch : s) x += Char(x, y, ch, c);
    return x;
  }
};

int TextWidth(const std::u16string& s) {
  int w = 0;
  for (char16_t c : s) w += Width(c);
  return w;
}

// Lines of at most `width` pixels; "\n" breaks a line, "\r" is left out.
std::vector<std::u16string> Wrap(const std::u16string& s, int width) {
  std::vector<std::u16string> lines(1);
  int w = 0;
  for (char16_t c : s) {
    if (c == u'\r') continue;
    if (c == u'\n') {
      lines.emplace_back();
      w = 0;
      continue;
    }
    const int cw = Width(c);
    if (w + cw > width && !lines.back().empty()) {
      // a Latin word moves to the next line whole, when the line has a space before it
      std::u16string carry;
      const size_t space = lines.back().rfind(u' ');
      if (c > u' ' && c < 0x80 && space != std::u16string::npos && space + 1 < lines.back().size()) {
        carry = lines.back().substr(space + 1);
        lines.back().erase(space);
      }
      lines.push_back(carry);
      w = TextWidth(carry);
    }
    lines.back().push_back(c);
    w += cw;
  }
  return lines;
}

// The panel's rows for a view: where the box, the body, the field and the foot lie.
struct Layout {
  std::vector<std::u16string> body;
  int top, height, bodyY, fieldY, footY;
};

Layout LayOut(const PlatformDialogView& v) {
  Layout l;
  if (!v.text.empty()) l.body = Wrap(v.text, kInnerW);
  const size_t most = v.kind == PlatformDialogView::kKeyboard ? kBodyLines - 3 : kBodyLines;
  if (l.body.size() > most) {
    l.body.resize(most);
    std::u16string& last = l.body.back();
    while (!last.empty() && TextWidth(last) + Width(u'…') > kInnerW) last.pop_back();
    last.push_back(u'…');
  }
  const int field = v.kind == PlatformDialogView::kKeyboard ? kFieldLines * kLine + 2 * kFieldInset + 6 : 0;
  l.height = 8 + kLine + 8 + int(l.body.size()) * kLine + field + 6 + kLine + 6;
  l.top = (kDisplayHeight - l.height) / 2;
  l.bodyY = l.top + 8 + kLine + 8;
  l.fieldY = l.bodyY + int(l.body.size()) * kLine + 2;
  l.footY = l.top + l.height - 6 - kLine;
  return l;
}

}  // namespace

PlatformDialogRect PlatformDialogFieldRect(const PlatformDialogView& v) {
  const Layout l = LayOut(v);
  return {kPanelX + kPad, l.fieldY, kInnerW, kFieldLines * kLine + 2 * kFieldInset};
}

void PlatformDialogDrawPanel(const PlatformDialogView& v, uint32_t* picture) {
  if (v.kind == PlatformDialogView::kNone) return;
  for (int i = 0; i < kDisplayWidth * kDisplayHeight; ++i)
    picture[i] = 0xFF000000u | (picture[i] >> 1 & 0x7F7F7Fu);  // the game's picture dimmed behind the panel
  Canvas cv{picture};
  const Layout l = LayOut(v);
  cv.Fill(kPanelX, l.top, kPanelW, l.height, kPanel);
  cv.Frame(kPanelX, l.top, kPanelW, l.height, kBorder);
  const int x = kPanelX + kPad;
  cv.Text(x, l.top + 8 + 1, v.title, kTitle);
  cv.Fill(x, l.top + 8 + kLine + 3, kInnerW, 1, kBorder);
  for (size_t i = 0; i < l.body.size(); ++i) cv.Text(x, l.bodyY + int(i) * kLine + 1, l.body[i], kText);

  std::u16string hint = v.kind == PlatformDialogView::kSavedata ? v.keys : u"○ Return 決定　× Esc 取消";
  if (v.kind == PlatformDialogView::kKeyboard) {
    const PlatformDialogRect f = PlatformDialogFieldRect(v);
    cv.Fill(f.x, f.y, f.w, f.h, kField);
    // The last lines of the typed text and the unfinished one, so the cursor stays in sight.
    const std::u16string all = v.typed + v.composing;
    std::vector<std::u16string> lines = Wrap(all, f.w - 2 * kFieldInset - 2);
    const size_t first = lines.size() > size_t(kFieldLines) ? lines.size() - kFieldLines : 0;
    size_t index = 0;  // position in `all` of the first shown character
    for (size_t i = 0; i < first; ++i) index += lines[i].size();
    int cx = f.x + kFieldInset, cy = f.y + kFieldInset;
    for (size_t i = first; i < lines.size(); ++i) {
      cx = f.x + kFieldInset, cy = f.y + kFieldInset + int(i - first) * kLine;
      for (char16_t ch : lines[i]) {
        const bool composing = index++ >= v.typed.size();
        const int w = cv.Char(cx, cy + 1, ch, composing ? kComposing : kFieldText);
        if (composing) cv.Fill(cx, cy + 17, w, 1, kComposing);
        cx += w;
      }
    }
    cv.Fill(cx, cy + 1, 1, 16, kFieldText);  // the cursor
    const std::string count = std::to_string(v.typed.size()) + "/" + std::to_string(v.limit);
    const std::u16string count16(count.begin(), count.end());
    cv.Text(x + kInnerW - TextWidth(count16), l.footY + 1, count16, kHint);
    hint += u"　BS 1字消す";
  }
  cv.Text(x, l.footY + 1, hint, kHint);
}

void PlatformDialogDrawOverlay(uint32_t* picture) { PlatformDialogDrawPanel(PlatformDialogGetView(), picture); }
