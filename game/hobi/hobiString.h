// String drawing: Shift-JIS text, printf-style formats and the window markup turned into glyph records
// of the font layer (one line, line breaks, text wrapped by a character count with the line-start rule,
// colour tags), and the paced message text of the message window with its typing sound, page marks
// and scrolling (task KM_TASK_STRING).
//
// Text positions are the lower-left corner of the first glyph's box in screen pixels. Immediate
// drawers use font buffer 0, which the font layer empties every frame: a caller draws again in every
// frame its text is to be seen. The paced message uses font buffer 1, which this module empties.
//
// Markup: "<n>" breaks a line in every drawer; "<p>" waits for the next page in the paced text and
// breaks a line in text blocks; "<s.." scrolls the paced text; "<col.WORD>" starts a colour and
// "</col>" ends it; "<PN>" in a text block is the player's name.
//
// Texts that come from data (script texts, names, mails) are never handed over as a format: the
// drawers without "Printf" in their names take them as they are.
#pragma once

#include <cstdint>

struct hobiPos {
  float x, y, depth;
};
struct hobiColor {
  float r, g, b, a;
};
// Glyph box of the full-width glyph (the height is also the line pitch without gap) and the position.
struct hobiBox {
  float w, h, x, y, depth;
};
struct hobiTextColor {
  hobiColor text;
  hobiColor edge;
};
struct hobiTextLayout {
  int32_t noShadow;     // 0: the font layer draws the glyph's edge in the edge colour
  int32_t orientation;  // 0 upright, 1 flipped top to bottom, 2 mirrored left to right
  int32_t gap;          // extra line gap in pixels
  int32_t perLine;      // characters per line
};

constexpr int32_t kHobiFormatSize = 1025;   // format buffers; formatted text is cut at 1024 bytes
constexpr int32_t kHobiBlockSize = 400;     // text blocks hold at most 399 bytes
constexpr int32_t kHobiMsgTextSize = 1024;  // the paced message holds at most 1023 bytes

// The parameter before the arguments of each printf drawer is a double: a float cannot start a
// variable argument list.
#define HOBI_PRINTF(f, a) __attribute__((format(printf, f, a)))

// One line, every byte a character (no line breaks), 16 x 16 glyphs.
void hobiDrawString(const char* text, float x, float y);
void hobiDrawStringColor(const hobiColor* colour, const char* text, float x, float y, float depth);
void hobiDrawStringColorStage(int32_t stage, const hobiColor* colour, const char* text, float x, float y, float depth);
void hobiPrintfPlain(const char* fmt, float x, float y, double depth, ...) HOBI_PRINTF(1, 5);
// The first full-width character of the text only.
void hobiDrawChar16(const char* text, float x, float y, float depth);
void hobiDrawChar16Edge(const hobiPos* pos, const hobiTextColor* colour, int32_t noShadow, const char* text);

// Formatted text with line breaks ("<n>" and byte 0x0A).
void kmhobiPrintfXY(const char* fmt, float x, double y, ...) HOBI_PRINTF(1, 4);
void hobiPrintf(const char* fmt, float x, float y, double depth, ...) HOBI_PRINTF(1, 5);
void kmhobiPrintfColor(const hobiColor* colour, const char* fmt, float x, float y, double depth, ...) HOBI_PRINTF(2, 6);
void hobiPrintfEdge(const hobiColor* colour, const hobiColor* edge, const char* fmt, float x, float y, double depth,
                    ...) HOBI_PRINTF(3, 7);
void hobiPrintfSize(const char* fmt, float x, float y, float depth, float w, double h, ...) HOBI_PRINTF(1, 7);
void hobiPrintfTurn(int32_t orientation, const char* fmt, float x, float y, double depth, ...) HOBI_PRINTF(2, 6);
void hobiPrintfEx(const hobiBox* box, const hobiColor* colour, int32_t orientation, int32_t noShadow, const char* fmt,
                  ...) HOBI_PRINTF(5, 6);
// hobiPrintf on another 2D layer (layer 5 stands above the loading picture).
void hobiPrintfLayer(int32_t layer, const char* fmt, float x, float y, double depth, ...) HOBI_PRINTF(2, 6);

// Formatted text wrapped by a count of characters ("<n>" breaks; byte 0x0A is a two-byte glyph).
void hobiPrintfWrapXY(const hobiPos* pos, int32_t perLine, const char* fmt, double gap, ...) HOBI_PRINTF(3, 5);
void hobiPrintfWrapEx(const hobiBox* box, const hobiColor* colour, int32_t orientation, int32_t noShadow,
                      int32_t perLine, float gap, const char* fmt, ...) HOBI_PRINTF(7, 8);
void hobiPrintfWrap(const hobiBox* box, const hobiTextColor* colour, const hobiTextLayout* layout, const char* fmt, ...)
    HOBI_PRINTF(4, 5);

// Formatted text with colour tags, white until a tag.
void hobiPrintfColorTag(const char* fmt, float x, float y, double depth, ...) HOBI_PRINTF(1, 5);

// Plain text with line breaks.
void hobiDrawText(const char* text, float x, float y, float depth);
void hobiDrawTextColor(const hobiColor* colour, const char* text, float x, float y, float depth);
void hobiDrawTextEdge(const hobiColor* colour, const hobiColor* edge, const char* text, float x, float y, float depth);
void hobiDrawTextEx(const hobiBox* box, const hobiColor* colour, int32_t orientation, int32_t noShadow,
                    const char* text);

// Text blocks: at most 399 bytes, "<PN>" expanded, wrapped by full-width units with the line-start rule.
void hobiDrawTextWrap(const hobiPos* pos, int32_t perLine, const char* text, float gap);
void hobiDrawTextWrapColor(const hobiPos* pos, int32_t perLine, const hobiTextColor* colour, const char* text,
                           float gap);
void hobiDrawTextWrapEx(const hobiBox* box, const hobiTextColor* colour, const hobiTextLayout* layout,
                        const char* text);
// Text blocks with colour tags.
void hobiDrawTagText(const hobiPos* pos, int32_t perLine, const char* text, float gap);
void hobiDrawTagTextEx(const hobiBox* box, const hobiTextColor* colour, const hobiTextLayout* layout, const char* text);
void kmhobiDrawString_Comp(int32_t stage, const hobiBox* box, const hobiTextColor* colour, const hobiTextLayout* layout,
                           const char* text);

// 2 for the full-width marks that may not begin a line, 1 for '!', ',' and '?', else 0.
int32_t hobiCheckKinsoku(uint8_t first, uint8_t second);
// Parses the colour word after "<col."; sets the four corner colours; returns the text after the tag.
const char* hobiParseColorTag(const char* p, hobiColor* corners);
// Every occurrence of search in source replaced; at most 1023 bytes copied to dest.
void hobiReplaceString(const char* search, const char* replacement, const char* source, char* dest);

// The paced message text.
void hobiMsgTextInit();
// Starts a message at (x, y): the text is taken as it is (at most 1023 bytes), never as a format.
void hobiMsgTextStart(const char* text, float x, float y);
void hobiMsgTextStop();
void hobiMsgTextDraw();
int32_t hobiMsgTextIsPageWait();
void hobiMsgTextNextPage();
int32_t hobiMsgTextGetScrollReq();
void hobiMsgTextStartScroll();
int32_t hobiMsgTextIsScrolling();
int32_t hobiMsgTextIsEnd();
int32_t hobiMsgTextIsTyping();
void hobiMsgTextSetDisp(uint8_t on);
void hobiMsgTextSetDim(uint8_t on);
int32_t hobiMsgTextGetPageNum();
int32_t hobiMsgTextIsActive();

// KM_TASK_STRING.
void hobiStringLoad();
void hobiStringInit();
void hobiStringUpdate();
void hobiStringTerm();
