// viewpic: widget-tree scenes rendered by the browser's page view (see ViewPic.h).
#include "tools/viewpic/ViewPic.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

#include "browser/host/view/View.h"
#include "tools/common/ToolFiles.h"
#include "tools/fontpages/FontPages.h"

namespace viewpic {

namespace {

// The full-width ranges, indexed through a table each.
constexpr struct { uint32_t first, last; } kFullRanges[3] = {{0x3000, 0x30FF}, {0x4E00, 0x9FFF}, {0xFF00, 0xFFEF}};

// A 16-pixel glyph reduced to the browser's cell: a cell pixel is ink when any source pixel it covers is.
void reduce(const fontpages::Glyph& g, int cellW, std::vector<uint8_t>* out) {
  // Needs a cell no larger than the source, or some cell pixels would cover none of it. With 12
  // rows, say, cell row 2 covers source rows from 32 / 12 = 2 up to but not including 48 / 12 = 4.
  const int srcW = g.width, cellH = kFontSize;
  // Rows are packed without gaps but each glyph starts on a byte, so glyph N lies at N * bytes.
  const size_t bytes = size_t(cellW * cellH + 7) / 8;
  const size_t base = out->size();
  out->resize(base + bytes, 0);
  for (int y = 0; y < cellH; ++y) {
    for (int x = 0; x < cellW; ++x) {
      bool ink = false;
      for (int sy = y * 16 / cellH; sy < (y + 1) * 16 / cellH && !ink; ++sy) {
        for (int sx = x * srcW / cellW; sx < (x + 1) * srcW / cellW && !ink; ++sx) {
          ink = (g.rows[sy] >> (15 - sx)) & 1;
        }
      }
      const int bit = y * cellW + x;
      // The leftmost pixel takes the highest bit: bit 13 is byte 1, mask 0x80 >> 5 = 0x04.
      if (ink) (*out)[base + size_t(bit >> 3)] |= uint8_t(0x80 >> (bit & 7));
    }
  }
}

// ---- Scene lines

struct Line {
  std::vector<std::string> words;  // kind, numbers, flags, key=value
  std::vector<std::string> texts;  // quoted texts in order
};

// Words and quoted texts go to separate lists, so a text may stand anywhere among the words; the
// order between the two lists is lost.
bool splitLine(const std::string& line, Line* out, std::string* error) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '"') {
      std::string text;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        // An escaped n gives a newline; any other character after a backslash stands for itself,
        // which is how a quote or a backslash gets into a text.
        if (d == '\\' && i < line.size()) {
          d = line[i++];
          if (d == 'n') d = '\n';
        }
        text += d;
      }
      if (!closed) {
        *error = "a text is not closed";
        return false;
      }
      out->texts.push_back(text);
    } else {
      const size_t end = line.find_first_of(" \t\r\"", i);
      out->words.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
      i = end == std::string::npos ? line.size() : end;
    }
  }
  return true;
}

bool number(const std::string& word, int lo, int hi, int* value) {
  if (word.empty() || word.size() > 9) return false;
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  if (*end || v < lo || v > hi) return false;
  *value = int(v);
  return true;
}

struct PageText {
  int x, y, wrap;
  int r, g, b;
  std::string text;
};

// Filled by RenderScene and Builder and read by paintPage through its `data` pointer, so it must
// outlive the page.
struct Scene {
  bool pointer = true;
  std::vector<PageText> texts;
};

// Paint callback of the page: white ground first, then the texts in scene order, so a later one
// lies on top. Wrapped texts go through the drw_ call between gc_begin and gc_end, the others
// straight through gc_drawText.
int paintPage(wgt_Node*, gc_Obj* gc, void* data, int x, int y, int w, int h) {
  const auto* scene = static_cast<const Scene*>(data);
  gc_setColor(gc, 255, 255, 255);
  gc_fillRect(gc, x, y, w, h);
  for (const PageText& t : scene->texts) {
    gc_setColor(gc, t.r, t.g, t.b);
    if (t.wrap > 0) {
      gc_begin(gc);
      drw_textWrapped(nullptr, t.x, t.y, t.text.c_str(), drw_rgb15(t.r, t.g, t.b), t.wrap, int(t.text.size()), kHeight);
      gc_end();
    } else {
      gc_drawText(gc, t.text.c_str(), int(t.text.size()), t.x, t.y);
    }
  }
  return 0;
}

// Builds one widget line; false with an error for a line it cannot read.
class Builder {
 public:
  Builder(wgt_Node* page, Scene* scene) : page_(page), scene_(scene) {}

  // Expects at least one word, which RenderScene ensures. Reads the coordinates, sorts the other
  // words into flags and values, makes the widget from them and finally applies what the kinds
  // share. After an error the widgets made so far are left to RenderScene's teardown.
  bool build(const Line& l, std::string* error) {
    const std::string& kind = l.words[0];
    if (kind == "mode") {
      if (l.words.size() != 2 || (l.words[1] != "key" && l.words[1] != "pointer"))
        return fail(error, "mode key|pointer");
      // RenderScene has applied the mode already, before the view started.
      scene_->pointer = l.words[1] == "pointer";
      return true;
    }
    // How many coordinate words follow the kind: 2 for a position, 4 for a position and a size.
    static const std::map<std::string, int> kCoords = {{"text", 2},  {"button", 2},  {"checkbox", 2},
                                                       {"radio", 2}, {"listbox", 4}, {"dropdown", 4},
                                                       {"input", 4}, {"textarea", 4}};
    const auto it = kCoords.find(kind);
    if (it == kCoords.end()) return fail(error, "unknown widget kind " + kind);
    int c[4] = {0, 0, 0, 0};
    if (l.words.size() < size_t(1 + it->second)) return fail(error, kind + " needs its position and size");
    for (int i = 0; i < it->second; ++i) {
      if (!number(l.words[size_t(1 + i)], i < 2 ? -1000 : 1, i < 2 ? 1000 : 512, &c[i])) {
        return fail(error, kind + ": a bad position or size");
      }
    }
    // Both lists are members and would otherwise carry over from the line before.
    flags_.clear();
    values_.clear();
    for (size_t i = size_t(1 + it->second); i < l.words.size(); ++i) {
      const std::string& w = l.words[i];
      const size_t eq = w.find('=');
      if (eq == std::string::npos) {
        flags_.push_back(w);
        continue;
      }
      int v = 0;
      // Only colour is read as six hex digits; the other values are decimals from -1 to 4096.
      const bool colour = w.compare(0, eq, "colour") == 0;
      if (colour ? !hex(w.substr(eq + 1), &v) : !number(w.substr(eq + 1), -1, 4096, &v)) {
        return fail(error, kind + ": a bad value in " + w);
      }
      values_.emplace_back(w.substr(0, eq), v);
    }
    const char* text = l.texts.empty() ? nullptr : l.texts[0].c_str();
    wgt_Node* w = nullptr;
    if (kind == "text") {
      if (!text) return fail(error, "text needs a text");
      // colour=FF8000 splits into red 255, green 128 and blue 0. The text is no widget: paintPage
      // draws it later, and the return skips the shared steps below.
      const int colour = value("colour", 0);
      scene_->texts.push_back(
          PageText{c[0], c[1], value("wrap", 0), (colour >> 16) & 255, (colour >> 8) & 255, colour & 255, text});
      return true;
    }
    if (kind == "button") {
      w = wgt_createButton(page_, text, nullptr, 0);
    } else if (kind == "checkbox") {
      w = wgt_createCheckBox(page_, text);
      if (w && flag("checked")) wgt_setChecked(w, 1);
    } else if (kind == "radio") {
      // The first radio button makes the group and later ones join it, so a page has one group of
      // radios.
      if (!group_) group_ = wgt_createGroup(page_);
      w = group_ ? wgt_createRadio(group_, text) : nullptr;
      if (w) wgt_setRadioChecked(w, flag("checked") ? 1 : 0);
    } else if (kind == "listbox") {
      w = wgt_createListBox(page_, flag("multiple"));
      for (size_t i = 0; w && i < l.texts.size(); ++i) wgt_listAddItem(w, l.texts[i].c_str(), -1);
      if (w) w->cursor = value("cursor", 0);
      // Walks the list itself because select may be given more than once, while value() returns
      // just the first match.
      for (const auto& kv : values_) {
        if (w && kv.first == "select") wgt_listSelectItem(w, kv.second);
      }
    } else if (kind == "dropdown") {
      w = wgt_createDropDown(page_);
      for (size_t i = 0; w && i < l.texts.size(); ++i) wgt_comboAddItem(w, l.texts[i].c_str(), int(i));
      if (w) wgt_comboSetSelected(w, value("selected", -1));
    } else if (kind == "input") {
      w = wgt_createInput(page_);
      if (w) {
        wgt_inputSetMaxLength(w, value("max", -1));
        if (flag("password")) wgt_inputSetPassword(w);
        wgt_inputSetText(w, text);
      }
    } else {
      w = wgt_createTextArea(page_);
      if (w) {
        wgt_textareaSetText(w, text);
        if (flag("readonly")) wgt_textareaSetReadOnly(w, 0);
        w->topLine = value("top", 0);
      }
    }
    if (!w) return fail(error, kind + ": the widget cannot be made");
    wgt_setPosition(w, c[0], c[1]);
    if (it->second == 4) wgt_setSize(w, c[2], c[3]);
    if (flag("disabled")) wgt_setEnabled(w, 0);
    if (flag("focus")) {
      wgt_setFocusColor(w, 0, 0, 255);
      wgt_setFocus(w, 1);
    }
    // RenderScene feeds the view one idle input, so a pressed look or an opened list is set up
    // here directly.
    if (flag("pressed")) w->pressed = 1;
    if (flag("open")) view_internal::enterPopup(VIEW_POPUP_DROPDOWN_LIST, w);
    return true;
  }

 private:
  static bool fail(std::string* error, const std::string& why) {
    *error = why;
    return false;
  }
  static bool hex(const std::string& s, int* v) {
    if (s.size() != 6 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    char* end = nullptr;
    *v = int(std::strtol(s.c_str(), &end, 16));
    return *end == 0;
  }
  bool flag(const char* name) const {
    for (const std::string& f : flags_) {
      if (f == name) return true;
    }
    return false;
  }
  int value(const char* name, int fallback) const {
    for (const auto& kv : values_) {
      if (kv.first == name) return kv.second;
    }
    return fallback;
  }

  wgt_Node* page_;
  Scene* scene_;
  wgt_Node* group_ = nullptr;
  std::vector<std::string> flags_;
  std::vector<std::pair<std::string, int>> values_;
};

}  // namespace

bool LoadGameGlyphs(const std::string& hexPath, GlyphSet* out, std::string* error) {
  std::string text;
  if (!ToolReadFile(hexPath, &text, error)) return false;
  fontpages::HexFont font;
  if (!fontpages::ReadHexFont(text, &font, error)) return false;
  *out = GlyphSet{};
  // A missing character still takes a slot, as a blank glyph: this range has no index table, so a
  // glyph goes by its place, 'A' at 0x41 - 0x20 = 33.
  for (uint32_t cp = 0x20; cp <= 0x7E; ++cp) {
    const auto g = font.find(cp);
    reduce(g != font.end() ? g->second : fontpages::Glyph{8, {}}, kFontSize / 2, &out->half);
  }
  uint16_t glyphs = 0;
  for (int r = 0; r < 3; ++r) {
    for (uint32_t cp = kFullRanges[r].first; cp <= kFullRanges[r].last; ++cp) {
      const auto g = font.find(cp);
      if (g == font.end() || g->second.width != 16) {
        // Every code point gets an index entry, with 0xFFFF for no glyph, so entry cp - first
        // stays right. The three ranges hold 256 + 20992 + 240 = 21488 code points, so a real
        // glyph number never reaches that mark.
        out->index[r].push_back(0xFFFF);
        continue;
      }
      out->index[r].push_back(glyphs++);
      reduce(g->second, kFontSize, &out->full);
    }
  }
  // The ranges keep raw pointers into `half`, `full` and `index`, so they are made only when these
  // have stopped growing; resizing one afterwards could leave its pointers dangling.
  out->ranges.push_back(pspBrowserFont{FNT_RANGE_HALF, 0x20, 0x7E, out->half.data(), nullptr});
  for (int r = 0; r < 3; ++r) {
    out->ranges.push_back(pspBrowserFont{FNT_RANGE_INDEXED, kFullRanges[r].first, kFullRanges[r].last, out->full.data(),
                                         out->index[r].data()});
  }
  return true;
}

std::string GameFontPath() { return QUJ_GAME_FONT_HEX; }

uint32_t ToRgba(uint16_t p) {
  // Red sits in the low five bits and bit 15 is ignored. Repeating the top three bits below widens
  // 0-31 to the full 0-255: 31 gives 248 | 7 = 255, 16 gives 128 | 4 = 132.
  const uint32_t r = p & 31, g = (p >> 5) & 31, b = (p >> 10) & 31;
  return 0xFF000000u | (((b << 3) | (b >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((r << 3) | (r >> 2));
}

bool RenderScene(const std::string& sceneText, const GlyphSet& glyphs, std::vector<uint32_t>* pixels,
                 std::string* error) {
  // All lines are read before anything is built, because view_init needs the pointer mode wherever
  // the mode line stands.
  std::vector<Line> lines;
  std::istringstream in(sceneText);
  std::string raw;
  Scene scene;
  for (int n = 1; std::getline(in, raw); ++n) {
    Line l;
    if (!splitLine(raw, &l, error)) {
      *error = "line " + std::to_string(n) + ": " + *error;
      return false;
    }
    if (l.words.empty() && l.texts.empty()) continue;
    if (l.words.empty() || l.words[0][0] == '#') continue;
    lines.push_back(l);
    if (l.words[0] == "mode" && l.words.size() == 2) scene.pointer = l.words[1] == "pointer";
  }
  // zeroed in one go (new[] with ()), not a pixel at a time as a vector's fill may be
  const std::unique_ptr<uint16_t[]> buffer(new uint16_t[size_t(kWidth) * 512]());
  const uint32_t flags = (scene.pointer ? VIEW_POINTER : 0) | VIEW_SCROLL_X | VIEW_SCROLL_Y | VIEW_KEY_REPEAT;
  const view_Display display{buffer.get(), kWidth, 512, kWidth, kHeight, flags, kFontSize};
  // This return needs no teardown; after it every path runs to the end, where the three closing
  // calls undo the setup.
  if (view_init(&display) != 0) {
    *error = "the view does not start";
    return false;
  }
  for (const pspBrowserFont& r : glyphs.ranges) fnt_addRange(&r);
  wgt_Node* root = wgt_create(nullptr);
  bool ok = root && wgt_systemInit(root, nullptr) == 0;
  // The page gets the address of `scene` while its texts are still missing; they are read when the
  // page is painted, after Builder has added them.
  wgt_Node* page = ok ? wgt_createFrame(root, paintPage, &scene) : nullptr;
  ok = page != nullptr;
  if (ok) {
    wgt_setSize(root, kWidth, kHeight);
    wgt_setSize(page, kWidth, kHeight);
    wgt_setContentSize(page, kWidth, kHeight);
    wgt_setFocus(root, 0);
    Builder builder(page, &scene);
    for (const Line& l : lines) {
      if (!builder.build(l, error)) {
        ok = false;
        break;
      }
    }
  }
  if (ok) {
    // Marks the whole page for painting; the update then draws it into `buffer`, from which the
    // kHeight visible rows are converted.
    wgt_invalidate(page, 0, 0, kWidth, kHeight);
    const view_Input idle{-1, -1, 0};
    view_update(&idle);
    pixels->assign(size_t(kWidth) * kHeight, 0);
    for (size_t i = 0; i < pixels->size(); ++i) (*pixels)[i] = ToRgba(buffer[i]);
  } else if (error->empty()) {
    *error = "the widgets cannot be made";
  }
  // Runs after a failure too. Widgets go before the widget system and that before the view, the
  // reverse of the setup; `buffer` and `scene` are locals and outlast all three.
  wgt_destroyAll();
  wgt_systemTerm();
  view_term();
  return ok;
}

}  // namespace viewpic
