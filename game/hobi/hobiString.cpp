// String drawing and the paced message text (see hobiString.h).
#include "game/hobi/hobiString.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoSfx.h"
#include "gxo/gxofont/GxoFont.h"

namespace {

constexpr int32_t kStage = 1;
constexpr hobiColor kWhite = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr hobiColor kDarkEdge = {10 / 255.0f, 10 / 255.0f, 10 / 255.0f, 1.0f};

// Module storage.
char gFormat[3][kHobiFormatSize];
int32_t gLineCount;
// Holds the result of TakeBlock, so a second call overwrites the text that the first one returned.
char gBlock[kHobiBlockSize];

// State of the paced message. The current page is laid out again from pageStart on each draw,
// taking the steps firstStep to reveal inclusive, and pageBytes is counted afresh up to where the
// layout stopped. A new page does not reset reveal; it moves firstStep up to it.
struct hobiMsgTextState {
  hobiColor colour;
  float x, y;
  int32_t drawnReveal;
  int32_t pageBytes;
  int32_t lineCount;
  int32_t reveal;
  int32_t firstStep;
  int32_t pageStart;
  int32_t perLine;
  float gap;
  int32_t framesPerReveal;
  int32_t frameCounter;
  int32_t scrollReq;
  int32_t scrolling;
  int32_t scrollSteps;
  int32_t pageWait;
  int32_t pageCount;
  uint8_t display;
  uint8_t dim;
};
hobiMsgTextState gMsg;
char gMsgText[kHobiMsgTextSize];
char gReplace[1024];
GxoFontGlyph gMsgQuad;
// Kept outside gMsg, so the memset in hobiMsgTextStop does not touch the end flag:
// hobiMsgTextIsEnd keeps its answer until the next start or init.
int32_t gMsgActive, gMsgEnd, gMsgSound, gMsgTyping;

// ---- Glyphs

// How the character at the walk position is drawn.
enum GlyphClass { kHalf, kBlank, kFull };

struct Pen {
  float gw, gh, depth;
  hobiColor colour;
  int32_t noShadow, orientation;
  int32_t buffer, stage;
  bool prevHalf;  // the previous glyph was half-width (the '?' rule)
};

// Classifies the character at p: its class and its byte count. A lead byte right before the end of
// the text is taken alone, so a walk never passes the terminator.
GlyphClass Classify(const char* p, bool prevHalf, int32_t* bytes) {
  // p must not stand on the terminator, because p[1] is read below. The callers check for the end
  // of the text first.
  const uint8_t c = uint8_t(p[0]);
  *bytes = 1;
  if (c == '?') return prevHalf ? kHalf : kBlank;
  if (c >= 0x20 && c <= 0x7E) return kHalf;
  if (p[1] != 0) *bytes = 2;
  return kFull;
}

// Puts one glyph at (x, y) (lower-left corner of its box) and returns its box width.
float PutGlyph(Pen& pen, const char* p, GlyphClass cls, int32_t bytes, float x, float y) {
  GxoFontGlyph g{};
  // The advance equals the box width: with a 16-unit pen a half-width glyph moves x by 8, a full
  // one or a blank by 16.
  const float w = cls == kHalf ? pen.gw * 0.5f : pen.gw;
  g.glyph = cls == kBlank ? kGxoFontSpaceGlyph : 0;
  // The font layer's corner order: top left, top right, bottom left, bottom right.
  g.corner[0] = {x, y - pen.gh, pen.depth, 1.0f};
  g.corner[1] = {x + w, y - pen.gh, pen.depth, 1.0f};
  g.corner[2] = {x, y, pen.depth, 1.0f};
  g.corner[3] = {x + w, y, pen.depth, 1.0f};
  for (K5WColor& c : g.colour) c = {pen.colour.r, pen.colour.g, pen.colour.b, pen.colour.a};
  g.noShadow = pen.noShadow;
  g.variant = pen.orientation;
  g.halfWidth = cls == kHalf ? 1 : 0;
  // The font call gets a terminated string of its own, so a one-byte character is passed without
  // the byte that follows it in the text.
  char ch[3] = {p[0], bytes == 2 ? p[1] : char(0), 0};
  GxoFontPutChar(ch, &g, pen.buffer, pen.stage);
  // Classify needs this for the next character, so code that moves on without calling PutGlyph has
  // to set it by hand, as MsgGlyph does for hidden text.
  pen.prevHalf = cls == kHalf;
  return w;
}

// Draws the character at p by its class; advances p and x.
void DrawChar(Pen& pen, const char*& p, float& x, float y) {
  int32_t bytes;
  GlyphClass cls = Classify(p, pen.prevHalf, &bytes);
  x += PutGlyph(pen, p, cls, bytes, x, y);
  p += bytes;
}

// Advances p by up to n bytes, never past the terminator.
const char* Skip(const char* p, int32_t n) {
  while (n-- > 0 && *p) p++;
  return p;
}

// The comparison ends at the text's terminator, so a tag cut off by the end of the text simply
// does not match.
bool StartsWith(const char* p, const char* tag) { return std::strncmp(p, tag, std::strlen(tag)) == 0; }

// Colour parts scale to 255 but alpha to 128, so an opaque edge is passed as 128. Each caller in
// this module calls GxoFontResetColor after putting its text, so that the edge does not carry over
// to later strings.
void SetEdge(const hobiColor& e) {
  GxoFontSetColor(int32_t(e.r * 255.0f), int32_t(e.g * 255.0f), int32_t(e.b * 255.0f), int32_t(e.a * 128.0f));
}

// The pen writes to font buffer 0. The paced message builds its own pen for buffer 1, which can
// then be cleared without touching these strings. prevHalf starts false, so a leading '?' comes
// out blank.
Pen MakePen(const hobiBox& box, const hobiColor& colour, int32_t orientation, int32_t noShadow, int32_t stage) {
  return Pen{box.w, box.h, box.depth, colour, noShadow, orientation, 0, stage, false};
}

hobiBox Box16(float x, float y, float depth) { return hobiBox{16.0f, 16.0f, x, y, depth}; }

// Formats into format buffer 0, cut at 1024 bytes.
const char* Format(const char* fmt, va_list ap) {
  std::vsnprintf(gFormat[0], kHobiFormatSize, fmt ? fmt : "", ap);
  return gFormat[0];
}

// ---- Drawers

// One line, every byte a character.
void PutLine(Pen& pen, const char* text, float x, float y) {
  char line[kHobiFormatSize];
  std::snprintf(line, sizeof line, "%s", text ? text : "");
  for (const char* p = line; *p;) DrawChar(pen, p, x, y);
}

// One-line printf rules: byte 0x0A and "<n>" end the line.
void hobiPutText(Pen& pen, const hobiBox& box, const char* text) {
  float x = box.x, y = box.y;
  for (const char* p = text; *p;) {
    if (*p == 0x0A || StartsWith(p, "<n>")) {
      p += *p == 0x0A ? 1 : 3;
      x = box.x;
      y += box.h;
      continue;
    }
    DrawChar(pen, p, x, y);
  }
}

void hobiPutColorText(Pen& pen, const hobiBox& box, const char* text) {
  float x = box.x, y = box.y;
  for (const char* p = text; *p;) {
    if (*p == 0x0A || StartsWith(p, "<n>")) {
      p += *p == 0x0A ? 1 : 3;
      x = box.x;
      y += box.h;
      continue;
    }
    if (StartsWith(p, "<col.")) {
      // Filled with the current colour first, because hobiParseColorTag leaves the corners
      // untouched for a name it does not know. Only corner 0 is used, as the pen has one colour
      // for the whole glyph.
      hobiColor corners[4] = {pen.colour, pen.colour, pen.colour, pen.colour};
      p = hobiParseColorTag(p + 5, corners);
      pen.colour = corners[0];
      continue;
    }
    if (StartsWith(p, "</col>")) {
      p += 6;
      // The closing tag goes back to white, not to the colour that was set before the opening tag.
      pen.colour = kWhite;
      continue;
    }
    DrawChar(pen, p, x, y);
  }
}

// Wrapped by a count of characters; the module's line count carries the current line's count.
void hobiPutTextWrap(Pen& pen, const hobiBox& box, int32_t perLine, float gap, const char* text) {
  float x = box.x, y = box.y;
  gLineCount = 0;
  for (const char* p = text; *p;) {
    if (StartsWith(p, "<n>")) {
      p += 3;
      x = box.x;
      y += box.h + gap;
      gLineCount = 0;
      continue;
    }
    if (gLineCount >= perLine) {
      // A character that may not start a line is put past the end of the full one. The count stays
      // as it is, so several such marks in a row can hang there, and the next ordinary character
      // still breaks the line.
      const int32_t k = hobiCheckKinsoku(uint8_t(p[0]), uint8_t(p[0] ? p[1] : 0));
      if (k == 1) {
        x += PutGlyph(pen, p, kHalf, 1, x, y);
        p += 1;
        continue;
      }
      if (k == 2) {
        x += PutGlyph(pen, p, kFull, 2, x, y);
        p += 2;
        continue;
      }
      // After the break the character is drawn without testing the count again, so the walk moves
      // on even when perLine is zero.
      x = box.x;
      y += box.h + gap;
      gLineCount = 0;
    }
    DrawChar(pen, p, x, y);
    gLineCount++;
  }
  gLineCount = 0;
}

// Text blocks: copies the text into the block buffer with "<PN>" expanded (warning past 399 bytes).
const char* TakeBlock(const char* text) {
  if (!text) text = "";
  size_t n = std::strlen(text);
  if (n > kHobiBlockSize - 1) {
    GxoPrintf("\n*---------- WARNING ----------*/\nkmhobiDrawString_Comp() - string size over.\n");
    // The source is cut by bytes before the name is put in. The output needs its own limit in the
    // loop below, because a name longer than the four bytes of its tag makes the text grow.
    n = kHobiBlockSize - 1;
  }
  const char* name = kmwemGetPlayerName();
  if (!name) name = "";
  size_t out = 0;
  for (size_t i = 0; i < n && out < kHobiBlockSize - 1;) {
    // Looks only within the cut length, so a tag that straddles the cut is copied as plain bytes.
    if (n - i >= 4 && std::strncmp(text + i, "<PN>", 4) == 0) {
      for (const char* q = name; *q && out < kHobiBlockSize - 1; q++) gBlock[out++] = *q;
      i += 4;
      continue;
    }
    gBlock[out++] = text[i++];
  }
  gBlock[out] = 0;
  return gBlock;
}

// Wrapped by full-width units with the line-start rule; colour tags when tags is set.
void hobiPutTextBlock(Pen& pen, const hobiBox& box, const hobiTextColor& colour, const hobiTextLayout& layout,
                      const char* text, bool tags) {
  const char* block = TakeBlock(text);
  SetEdge(colour.edge);
  pen.colour = colour.text;
  float x = box.x, y = box.y, fill = 0.0f;
  const float limit = float(layout.perLine);
  for (const char* p = block; *p;) {
    // A raw line feed moves down by the box height alone, while "<n>", "<p>" and a forced wrap add
    // the layout's gap. "<p>" does not wait here; it is just another line break.
    if (*p == 0x0A) {
      p++;
      x = box.x, y += box.h, fill = 0.0f;
      continue;
    }
    if (p[0] == '<' && (p[1] == 'n' || p[1] == 'p') && p[2] == '>') {
      p += 3;
      x = box.x, y += box.h + float(layout.gap), fill = 0.0f;
      continue;
    }
    // With tags set, anything that starts with "</" counts as the closing tag and takes six bytes.
    // It restores the block's own text colour, not white. Markup is handled before the fill test,
    // so a tag at the end of a full line does not force a break.
    if (tags && p[0] == '<' && p[1] == '/') {
      p = Skip(p, 6);
      pen.colour = colour.text;
      continue;
    }
    if (tags && p[0] == '<' && p[1] == 'c') {
      hobiColor corners[4] = {pen.colour, pen.colour, pen.colour, pen.colour};
      p = hobiParseColorTag(Skip(p, 5), corners);
      pen.colour = corners[0];
      continue;
    }
    // The test looks at the fill before the character is added, so a line may run over by half a
    // unit. With perLine 2, three half-width letters make 1.5, a two-byte character still fits in
    // and makes 2.5, and the next one wraps.
    if (fill >= limit) {
      if (hobiCheckKinsoku(uint8_t(p[0]), uint8_t(p[0] ? p[1] : 0)) != 0) {
        DrawChar(pen, p, x, y);  // hangs at the end of the full line, adds nothing
        continue;
      }
      x = box.x, y += box.h + float(layout.gap), fill = 0.0f;
    }
    int32_t bytes;
    Classify(p, pen.prevHalf, &bytes);
    DrawChar(pen, p, x, y);
    // A two-byte character adds 1 and a one-byte character 0.5, which is why perLine counts
    // full-width units here and not characters as in hobiPutTextWrap.
    fill += bytes * 0.5f;
  }
  GxoFontResetColor();
}

void DrawFormattedEx(int32_t stage, const hobiBox& box, const hobiColor& colour, int32_t orientation, int32_t noShadow,
                     const char* text) {
  Pen pen = MakePen(box, colour, orientation, noShadow, stage);
  hobiPutText(pen, box, text);
}

// The plain text drawers: the caller's text as it is, by the one-line rules.
void hobiPutString(const hobiBox& box, const hobiColor& colour, int32_t orientation, int32_t noShadow,
                   const char* text) {
  DrawFormattedEx(kStage, box, colour, orientation, noShadow, text);
}

// Text wrapped by character count with the caller's edge colour, which is reset afterwards.
void hobiPutTextWrapEdge(const hobiBox& box, const hobiTextColor& colour, const hobiTextLayout& layout,
                         const char* text) {
  SetEdge(colour.edge);
  Pen pen = MakePen(box, colour.text, layout.orientation, layout.noShadow, kStage);
  hobiPutTextWrap(pen, box, layout.perLine, float(layout.gap), text);
  GxoFontResetColor();
}

}  // namespace

// ---- Support

int32_t hobiCheckKinsoku(uint8_t first, uint8_t second) {
  if (first == 0x81) {
    switch (second) {
      case 0x41:
      case 0x42:
      case 0x48:
      case 0x49:
      case 0x76:
      case 0x6A: return 2;
      default: break;
    }
  }
  if (first == '!' || first == ',' || first == '?') return 1;
  return 0;
}

// p points just past "<col.". The first letter picks the colour, and for 'B' the third letter
// decides between blue and black. The skip covers the rest of the name and the '>': "BLUE>" is 5
// bytes, "RED>" is 4. The rest of the name is not checked, so a misspelt one still skips the fixed
// count.
const char* hobiParseColorTag(const char* p, hobiColor* corners) {
  hobiColor c;
  int32_t skip = 0;
  switch (p[0]) {
    case 'B':
      if (p[1] && p[2] == 'U') {
        c = {0, 0, 1, 1}, skip = 5;
      } else if (p[1] && p[2] == 'A') {
        c = {0, 0, 0, 1}, skip = 6;
      } else {
        return Skip(p, 2);
      }
      break;
    case 'G': c = {0, 1, 0, 1}, skip = 6; break;
    case 'L': c = {0, 1, 1, 1}, skip = 10; break;
    case 'P': c = {1, 0, 1, 1}, skip = 7; break;
    case 'R': c = {1, 0, 0, 1}, skip = 4; break;
    case 'W': c = {1, 1, 1, 1}, skip = 6; break;
    case 'Y': c = {1, 1, 0, 1}, skip = 7; break;
    // An unknown letter takes nothing, so the callers go on to lay out the rest of the tag as
    // ordinary text.
    default: return p;
  }
  for (int k = 0; k < 4; k++) corners[k] = c;
  return Skip(p, skip);
}

// The result is built in gReplace and copied at the end, so dest may be the same buffer as source.
// It is cut at 1023 bytes, and dest must have room for the result and its terminator. Inserted
// text is not searched again: replacing "a" by "aa" in "aXa" gives "aaXaa".
void hobiReplaceString(const char* search, const char* replacement, const char* source, char* dest) {
  const size_t sn = std::strlen(search), rn = std::strlen(replacement);
  size_t out = 0;
  for (const char* p = source; *p && out < sizeof gReplace - 1;) {
    // An empty search string has to be ruled out, since it would match everywhere without moving
    // p.
    if (sn > 0 && std::strncmp(p, search, sn) == 0) {
      for (size_t k = 0; k < rn && out < sizeof gReplace - 1; k++) gReplace[out++] = replacement[k];
      p += sn;
      continue;
    }
    gReplace[out++] = *p++;
  }
  gReplace[out] = 0;
  std::memcpy(dest, gReplace, out + 1);
}

// ---- One-line drawers

void hobiDrawStringColorStage(int32_t stage, const hobiColor* colour, const char* text, float x, float y, float depth) {
  Pen pen = MakePen(Box16(x, y, depth), colour ? *colour : kWhite, 0, 0, stage);
  PutLine(pen, text, x, y);
}

void hobiDrawStringColor(const hobiColor* colour, const char* text, float x, float y, float depth) {
  hobiDrawStringColorStage(kStage, colour, text, x, y, depth);
}

void hobiDrawString(const char* text, float x, float y) { hobiDrawStringColor(&kWhite, text, x, y, -1.0f); }

// The last named parameter is a double because va_start may not be used on a float, which argument
// promotion would change. The other printf drawers that end in a number keep to the same rule. The
// formatted text goes through PutLine, so breaks and tags are not obeyed.
void hobiPrintfPlain(const char* fmt, float x, float y, double depth, ...) {
  va_list ap;
  va_start(ap, depth);
  const char* text = Format(fmt, ap);
  va_end(ap);
  hobiDrawStringColor(&kWhite, text, x, y, depth);
}

// Draws one character only, without classifying it: the first two bytes go out as one full-width
// glyph, or the single byte when the text is that short.
void hobiDrawChar16(const char* text, float x, float y, float depth) {
  if (!text || !text[0]) return;
  Pen pen = MakePen(Box16(x, y, depth), kWhite, 0, 0, kStage);
  PutGlyph(pen, text, kFull, text[1] ? 2 : 1, x, y);
}

void hobiDrawChar16Edge(const hobiPos* pos, const hobiTextColor* colour, int32_t noShadow, const char* text) {
  if (!text || !text[0]) return;
  SetEdge(colour->edge);
  Pen pen = MakePen(Box16(pos->x, pos->y, pos->depth), colour->text, 0, noShadow, kStage);
  PutGlyph(pen, text, kFull, text[1] ? 2 : 1, pos->x, pos->y);
  GxoFontResetColor();
}

void hobiPrintfLayer(int32_t layer, const char* fmt, float x, float y, double depth, ...) {
  va_list ap;
  va_start(ap, depth);
  const char* text = Format(fmt, ap);
  va_end(ap);
  DrawFormattedEx(layer, Box16(x, y, depth), kWhite, 0, 0, text);
}

void hobiPrintfEx(const hobiBox* box, const hobiColor* colour, int32_t orientation, int32_t noShadow, const char* fmt,
                  ...) {
  va_list ap;
  va_start(ap, fmt);
  const char* text = Format(fmt, ap);
  va_end(ap);
  DrawFormattedEx(kStage, *box, *colour, orientation, noShadow, text);
}

void kmhobiPrintfXY(const char* fmt, float x, double y, ...) {
  va_list ap;
  va_start(ap, y);
  const char* text = Format(fmt, ap);
  va_end(ap);
  DrawFormattedEx(kStage, Box16(x, y, -3.0f), kWhite, 0, 0, text);
}

void hobiPrintf(const char* fmt, float x, float y, double depth, ...) {
  va_list ap;
  va_start(ap, depth);
  const char* text = Format(fmt, ap);
  va_end(ap);
  DrawFormattedEx(kStage, Box16(x, y, depth), kWhite, 0, 0, text);
}

void kmhobiPrintfColor(const hobiColor* colour, const char* fmt, float x, float y, double depth, ...) {
  va_list ap;
  va_start(ap, depth);
  const char* text = Format(fmt, ap);
  va_end(ap);
  DrawFormattedEx(kStage, Box16(x, y, depth), colour ? *colour : kWhite, 0, 0, text);
}

void hobiPrintfEdge(const hobiColor* colour, const hobiColor* edge, const char* fmt, float x, float y, double depth,
                    ...) {
  va_list ap;
  va_start(ap, depth);
  const char* text = Format(fmt, ap);
  va_end(ap);
  SetEdge(*edge);
  DrawFormattedEx(kStage, Box16(x, y, depth), *colour, 0, 0, text);
  GxoFontResetColor();
}

void hobiPrintfSize(const char* fmt, float x, float y, float depth, float w, double h, ...) {
  va_list ap;
  va_start(ap, h);
  const char* text = Format(fmt, ap);
  va_end(ap);
  DrawFormattedEx(kStage, hobiBox{w, float(h), x, y, depth}, kWhite, 0, 0, text);
}

void hobiPrintfTurn(int32_t orientation, const char* fmt, float x, float y, double depth, ...) {
  va_list ap;
  va_start(ap, depth);
  const char* text = Format(fmt, ap);
  va_end(ap);
  DrawFormattedEx(kStage, Box16(x, y, depth), kWhite, orientation, 0, text);
}

// ---- Wrapped printf drawers

void hobiPrintfWrapEx(const hobiBox* box, const hobiColor* colour, int32_t orientation, int32_t noShadow,
                      int32_t perLine, float gap, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const char* text = Format(fmt, ap);
  va_end(ap);
  Pen pen = MakePen(*box, *colour, orientation, noShadow, kStage);
  hobiPutTextWrap(pen, *box, perLine, gap, text);
}

void hobiPrintfWrapXY(const hobiPos* pos, int32_t perLine, const char* fmt, double gap, ...) {
  va_list ap;
  va_start(ap, gap);
  const char* text = Format(fmt, ap);
  va_end(ap);
  const hobiBox box = Box16(pos->x, pos->y, pos->depth);
  Pen pen = MakePen(box, kWhite, 0, 0, kStage);
  hobiPutTextWrap(pen, box, perLine, gap, text);
}

void hobiPrintfWrap(const hobiBox* box, const hobiTextColor* colour, const hobiTextLayout* layout, const char* fmt,
                    ...) {
  va_list ap;
  va_start(ap, fmt);
  const char* text = Format(fmt, ap);
  va_end(ap);
  hobiPutTextWrapEdge(*box, *colour, *layout, text);
}

void hobiPrintfColorTag(const char* fmt, float x, float y, double depth, ...) {
  va_list ap;
  va_start(ap, depth);
  const char* text = Format(fmt, ap);
  va_end(ap);
  const hobiBox box = Box16(x, y, depth);
  Pen pen = MakePen(box, kWhite, 0, 0, kStage);
  hobiPutColorText(pen, box, text);
}

// ---- Plain text drawers

void hobiDrawTextEx(const hobiBox* box, const hobiColor* colour, int32_t orientation, int32_t noShadow,
                    const char* text) {
  hobiPutString(*box, *colour, orientation, noShadow, text ? text : "");
}

void hobiDrawText(const char* text, float x, float y, float depth) {
  const hobiBox box = Box16(x, y, depth);
  hobiDrawTextEx(&box, &kWhite, 0, 0, text);
}

void hobiDrawTextColor(const hobiColor* colour, const char* text, float x, float y, float depth) {
  const hobiBox box = Box16(x, y, depth);
  hobiDrawTextEx(&box, colour, 0, 0, text);
}

void hobiDrawTextEdge(const hobiColor* colour, const hobiColor* edge, const char* text, float x, float y, float depth) {
  const hobiBox box = Box16(x, y, depth);
  SetEdge(*edge);
  hobiDrawTextEx(&box, colour, 0, 0, text);
  GxoFontResetColor();
}

// ---- Text blocks

void hobiDrawTextWrapEx(const hobiBox* box, const hobiTextColor* colour, const hobiTextLayout* layout,
                        const char* text) {
  Pen pen = MakePen(*box, colour->text, layout->orientation, layout->noShadow, kStage);
  hobiPutTextBlock(pen, *box, *colour, *layout, text, false);
}

void hobiDrawTextWrapColor(const hobiPos* pos, int32_t perLine, const hobiTextColor* colour, const char* text,
                           float gap) {
  const hobiBox box = Box16(pos->x, pos->y, pos->depth);
  // The layout keeps a whole number, so the gap loses its fraction: 8.5 becomes 8.
  const hobiTextLayout layout = {0, 0, int32_t(gap), perLine};
  hobiDrawTextWrapEx(&box, colour, &layout, text);
}

void hobiDrawTextWrap(const hobiPos* pos, int32_t perLine, const char* text, float gap) {
  const hobiTextColor colour = {kWhite, kDarkEdge};
  hobiDrawTextWrapColor(pos, perLine, &colour, text, gap);
}

void kmhobiDrawString_Comp(int32_t stage, const hobiBox* box, const hobiTextColor* colour, const hobiTextLayout* layout,
                           const char* text) {
  Pen pen = MakePen(*box, colour->text, layout->orientation, layout->noShadow, stage);
  hobiPutTextBlock(pen, *box, *colour, *layout, text, true);
}

void hobiDrawTagTextEx(const hobiBox* box, const hobiTextColor* colour, const hobiTextLayout* layout,
                       const char* text) {
  kmhobiDrawString_Comp(kStage, box, colour, layout, text);
}

void hobiDrawTagText(const hobiPos* pos, int32_t perLine, const char* text, float gap) {
  const hobiBox box = Box16(pos->x, pos->y, pos->depth);
  const hobiTextColor colour = {kWhite, kDarkEdge};
  const hobiTextLayout layout = {0, 0, int32_t(gap), perLine};
  kmhobiDrawString_Comp(kStage, &box, &colour, &layout, text);
}

// ---- Paced message text

void hobiMsgTextInit() {
  std::memset(gMsgText, 0, sizeof gMsgText);
  std::memset(gReplace, 0, sizeof gReplace);
  std::memset(&gMsg, 0, sizeof gMsg);
  std::memset(&gMsgQuad, 0, sizeof gMsgQuad);
  gMsg.display = 1;
  gMsgActive = 0;
  gMsgEnd = 0;
  gMsgSound = 0;
  gMsgTyping = 0;
}

// The text is copied, so the caller's string need not outlive the call, and a text longer than the
// buffer is cut. Clearing gMsg also undoes any dimming and hiding from the message before.
void hobiMsgTextStart(const char* text, float x, float y) {
  std::memset(gMsgText, 0, sizeof gMsgText);
  std::memset(&gMsg, 0, sizeof gMsg);
  std::memset(&gMsgQuad, 0, sizeof gMsgQuad);
  std::snprintf(gMsgText, sizeof gMsgText, "%s", text ? text : "");
  gMsg.colour = kWhite;
  gMsg.x = x, gMsg.y = y;
  // Must stay above zero: MsgMarkup would otherwise answer every character with a line break and
  // lay nothing out.
  gMsg.perLine = 24;
  gMsg.gap = 8.0f;
  gMsg.framesPerReveal = 1;
  gMsg.display = 1;
  gMsgActive = 1;
  gMsgEnd = 0;
  gMsgTyping = 0;
}

void hobiMsgTextStop() {
  GxoFontClearBuffer(1);
  std::memset(gMsgText, 0, sizeof gMsgText);
  std::memset(gReplace, 0, sizeof gReplace);
  // The display flag is carried over the memset, so stopping a message does not change whether
  // text is shown. The dim flag is not kept.
  const uint8_t display = gMsg.display;
  std::memset(&gMsg, 0, sizeof gMsg);
  gMsg.display = display;
  std::memset(&gMsgQuad, 0, sizeof gMsgQuad);
  gMsgActive = 0;
}

namespace {

// The typing sound: every fourth frame while characters are still coming.
void MsgTypingSound() {
  // Compares the reveal drawn last frame with the current one, so it has to run before
  // hobiMsgTextDraw copies one to the other. At a page break or the end of the text the reveal
  // stops growing, the two become equal and the sound ceases.
  gMsgTyping = gMsg.drawnReveal < gMsg.reveal ? 1 : 0;
  if (gMsgTyping) {
    if (gMsgSound == 0) GxoPlaySE(5);
    gMsgSound = (gMsgSound + 1) % 4;
  }
}

// One frame of the scroll that brings the next page up. Returns the y of the page's first line.
float MsgScrollStep() {
  if (!gMsg.scrolling) return gMsg.y;
  gMsg.scrollSteps++;
  // Steps 1 to 3 put the page 12, 24 and 36 units higher. Step 4 would make 48, past the limit of
  // 40, so that frame already shows the next page at the top.
  const float y = gMsg.y - float(gMsg.scrollSteps) * 12.0f;
  if (y >= gMsg.y - 40.0f) return y;
  // pageBytes still holds the count from the last draw, up to but not including the "<s>", and the
  // 3 steps over that tag. hobiMsgTextDraw must therefore call this before it clears pageBytes.
  gMsg.pageStart += gMsg.pageBytes + 3;
  gMsg.firstStep = gMsg.reveal;
  gMsg.pageCount++;
  gMsg.scrollReq = gMsg.scrolling = gMsg.scrollSteps = gMsg.pageWait = 0;
  return gMsg.y;  // the next page starts at the top again
}

// The page being laid out: the pen, its place, the text still to lay out and the current line's fill.
struct MsgLayout {
  Pen pen;
  float x, y;
  const char* p;
  float fill;
};

void MsgLineBreak(MsgLayout& l) {
  l.x = gMsg.x;
  l.y += 16.0f + gMsg.gap;
  l.fill = 0.0f;
  gMsg.lineCount++;
}

enum MsgFlow { kMsgGlyph, kMsgNext, kMsgStop };

// The text's end, its markup (line, page and scroll breaks, colours) and the line break that the
// line's fill forces. kMsgGlyph when a character comes, kMsgNext when the markup was taken, kMsgStop
// when the layout ends for this frame.
MsgFlow MsgMarkup(MsgLayout& l, int32_t* step) {
  const char* p = l.p;
  if (*p == 0) {
    gMsgEnd = 1;
    gMsg.pageWait = 0;
    return kMsgStop;
  }
  if (*p == 0x0D || *p == 0x0A) {
    // A carriage return and line feed pair counts as one break, so it does not leave an empty
    // line.
    const int32_t n = (p[0] == 0x0D && p[1] == 0x0A) ? 2 : 1;
    l.p += n;
    gMsg.pageBytes += n;
    MsgLineBreak(l);
    return kMsgNext;
  }
  if (p[0] == '<' && p[1] == 'n') {
    const char* q = Skip(p, 3);
    gMsg.pageBytes += int32_t(q - p);
    l.p = q;
    MsgLineBreak(l);
    return kMsgNext;
  }
  if (p[0] == '<' && p[1] == 'p') {
    gMsg.pageWait = 1;
    return kMsgStop;
  }
  if (p[0] == '<' && p[1] == 's') {
    // While the page scrolls it is still drawn up to this same tag each frame, so without the test
    // the request would be raised again.
    if (!gMsg.scrolling) gMsg.scrollReq = 1;
    return kMsgStop;
  }
  if (StartsWith(p, "</col")) {
    const char* q = Skip(p, 6);
    gMsg.pageBytes += int32_t(q - p);
    l.p = q;
    gMsg.colour = kWhite;
    return kMsgNext;
  }
  if (StartsWith(p, "<col")) {
    hobiColor corners[4] = {gMsg.colour, gMsg.colour, gMsg.colour, gMsg.colour};
    const char* q = hobiParseColorTag(Skip(p, 5), corners);
    gMsg.colour = corners[0];
    gMsg.pageBytes += int32_t(q - p);
    l.p = q;
    (*step)--;  // the character after the tag belongs to this step
    return kMsgNext;
  }
  // The break takes a step of its own and no bytes; the fill is then zero, so the next step
  // returns the same character as a glyph. A mark that may not start a line passes through and
  // hangs at the end of the full one.
  if (l.fill >= float(gMsg.perLine) && hobiCheckKinsoku(uint8_t(p[0]), uint8_t(p[0] ? p[1] : 0)) == 0) {
    MsgLineBreak(l);
    return kMsgNext;
  }
  return kMsgGlyph;
}

// The character at the layout's place, drawn when the text is shown, and the pen moved past it.
void MsgGlyph(MsgLayout& l) {
  int32_t bytes;
  const GlyphClass cls = Classify(l.p, l.pen.prevHalf, &bytes);
  l.pen.colour = gMsg.colour;
  if (gMsg.dim == 1)
    l.pen.colour.a = 0.6f;
  else if (gMsg.dim == 0)
    l.pen.colour.a = 1.0f;
  if (gMsg.display == 1) {
    l.x += PutGlyph(l.pen, l.p, cls, bytes, l.x, l.y);
  } else {
    // Hidden text is still laid out with the widths of the 16-unit pen, so the reveal, page waits
    // and the end of the text are reached just as when it is shown.
    l.x += cls == kHalf ? 8.0f : 16.0f;
    l.pen.prevHalf = cls == kHalf;
  }
  l.p += bytes;
  gMsg.pageBytes += bytes;
  l.fill += cls == kHalf ? 0.5f : 1.0f;
}

}  // namespace

// Draws one frame of the message and then moves the pacing on. Font buffer 1 must be cleared
// beforehand, as hobiStringUpdate does, because the whole visible part of the page is put again
// each time.
void hobiMsgTextDraw() {
  MsgTypingSound();
  const float top = MsgScrollStep();
  gMsg.pageBytes = 0;
  gMsg.lineCount = 0;
  gMsg.drawnReveal = gMsg.reveal;
  // The page is walked from its start, so the colour has to start afresh as well. A colour opened
  // on one page therefore does not reach into the next.
  gMsg.colour = kWhite;

  const int32_t length = int32_t(std::strlen(gMsgText));
  MsgLayout l{Pen{16.0f, 16.0f, -19.0f, kWhite, 0, 0, 1, kStage, false}, gMsg.x, top,
              gMsgText + (gMsg.pageStart < length ? gMsg.pageStart : length), 0.0f};
  for (int32_t step = gMsg.firstStep; step <= gMsg.reveal; step++) {
    const MsgFlow flow = MsgMarkup(l, &step);
    // Leaving here skips the pacing below, so the reveal stands still until the page is changed.
    if (flow == kMsgStop) return;
    if (flow == kMsgGlyph) MsgGlyph(l);
  }
  // With framesPerReveal at 1, a plain text shows 1, 1, 3, 5 characters on its first four frames:
  // the counter starts at zero and lets the first frame pass. Later pages begin with the counter
  // at 1 and go 1, 3, 5.
  if (gMsg.frameCounter >= gMsg.framesPerReveal) {
    gMsg.reveal += 2;
    gMsg.frameCounter = 0;
  }
  gMsg.frameCounter++;
  gMsg.colour = kWhite;
}

int32_t hobiMsgTextIsPageWait() { return gMsg.pageWait; }

// Meant for when hobiMsgTextIsPageWait answers 1, since only then does pageBytes end right at the
// tag. In "AB<p>CD" it is 2, and 2 + 3 puts the new page at C. Setting firstStep to reveal makes
// that page start with a single step.
void hobiMsgTextNextPage() {
  gMsg.pageStart += gMsg.pageBytes + 3;
  gMsg.firstStep = gMsg.reveal;
  gMsg.pageCount++;
  gMsg.pageWait = 0;
}

int32_t hobiMsgTextGetScrollReq() { return gMsg.scrollReq; }
// Only sets the flags; the movement itself happens in MsgScrollStep on the draws that follow. Call
// it once hobiMsgTextGetScrollReq answers 1, so that the page has been laid out up to its scroll
// tag.
void hobiMsgTextStartScroll() {
  gMsg.scrolling = 1;
  gMsg.scrollReq = 0;
}
int32_t hobiMsgTextIsScrolling() { return gMsg.scrolling; }
int32_t hobiMsgTextIsEnd() { return gMsgEnd; }
int32_t hobiMsgTextIsTyping() { return gMsgTyping; }
// Only the value 1 shows the text; with any other value the message goes on pacing unseen.
void hobiMsgTextSetDisp(uint8_t on) { gMsg.display = on; }
void hobiMsgTextSetDim(uint8_t on) { gMsg.dim = on; }
int32_t hobiMsgTextGetPageNum() { return gMsg.pageCount; }
int32_t hobiMsgTextIsActive() { return gMsgActive; }

// ---- KM_TASK_STRING

void hobiStringLoad() {}

void hobiStringInit() {
  std::memset(gFormat, 0, sizeof gFormat);
  gLineCount = 0;
  hobiMsgTextInit();
}

// The message moves on only through this call, so its speed is tied to how often the task is
// updated. Without an active message buffer 1 is left alone; hobiMsgTextStop has already cleared
// it.
void hobiStringUpdate() {
  if (!gMsgActive) return;
  GxoFontClearBuffer(1);
  hobiMsgTextDraw();
}

void hobiStringTerm() {
  gLineCount = 0;
  std::memset(gFormat, 0, sizeof gFormat);
}
