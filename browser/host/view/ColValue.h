// Colour values: a colour text (one of the browser's 147 colour names, or hexadecimal digits with or
// without a leading "#") as an int 0xRRGGBB.
#pragma once

struct col_Name {
  int value;  // 0xRRGGBB
  const char* name;
};

constexpr int kColNameCount = 147;
extern const col_Name col_names[kColNameCount];  // sorted by name in ASCII order

constexpr int COL_NO_TEXT = -100;

// The value of a colour text; COL_NO_TEXT for a null text. A text that starts with "#" is read as hexadecimal
// digits; any other is looked up by name (ASCII case ignored) and, when no name matches, read as
// hexadecimal digits whole. The digits are split into three equal parts (the last padded with "0"),
// each read at full width ("O" counts as 0; any other character ends the whole reading with what was
// read): so "#FFF" is 0x0F0F0F and "#123456789" 0x1275789.
int col_parse(const char* text);
int col_parseName(const char* text);  // the same, the host interface's entry
