// The field data files of a map from a readable text grid.
//
// The text (UTF-8 or ASCII, "#" starts a comment, blank lines are skipped):
//
//   place T 0 0 100 100     a grid letter: T = placement kind 0, rotation 0 degrees, scales 100 % and 100 %
//   field                   then up to 40 lines: line z, column x; '.' nothing, a placed letter that kind
//   putstat                 then up to 26 lines (z 0-25) of placement values
//   attr                    then up to 26 lines (z 0-25) of ground attributes
//
// In a grid line spaces are ignored and a short line or a missing line is empty. Value grids write one
// character a cell: '.' or '0'-'9' for 0-9 ('.' is 0), 'a'-'z' for 10-35, '-' for -1. The files: field
// 1600 records of 10 bytes (record 40 x + z: u16 0, s16 kind or -1, u16 rotation, u16 horizontal scale,
// u16 vertical scale); putstat and attr 40 rows of 40 s16, cell (x, z) at row 25 - z, column x, rows
// 26-39 zero. All little endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FieldMapFiles {
  std::vector<uint8_t> field;    // 16,000 bytes
  std::vector<uint8_t> putstat;  // 3,200 bytes
  std::vector<uint8_t> attr;     // 3,200 bytes
};

// Fills out from the text; false with a message naming the line on a fault.
bool FieldMapFromText(const std::string& text, FieldMapFiles* out, std::string* error);

// One record of a field file (tests, seeds): kind -1 leaves the cell empty.
void FieldMapPutRecord(std::vector<uint8_t>* field, int x, int z, int kind, int rotation, int scaleXZ, int scaleY);
