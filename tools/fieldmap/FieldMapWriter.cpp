// The field data files of a map from a text grid (see FieldMapWriter.h).
#include "tools/fieldmap/FieldMapWriter.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace {

constexpr int kGrid = 40;
constexpr int kValueRows = 26;  // the readers take z 0-25

struct Placement {
  int kind, rotation, scaleXZ, scaleY;
};

// Keeps the low 16 bits, so -1 is stored as FF FF.
void Put16(std::vector<uint8_t>* bytes, size_t at, int value) {
  (*bytes)[at] = static_cast<uint8_t>(value & 0xff);
  (*bytes)[at + 1] = static_cast<uint8_t>((value >> 8) & 0xff);
}

// The whole string must be a number: "12x" stops strtol at the x and is refused. A number too big
// for long comes back clamped and fails the range check.
bool ParseInt(const std::string& s, int lo, int hi, int* out) {
  char* end = nullptr;
  const long v = strtol(s.c_str(), &end, 10);
  if (s.empty() || *end != 0 || v < lo || v > hi) return false;
  *out = static_cast<int>(v);
  return true;
}

bool CellValue(char c, int* value) {
  if (c == '.')
    *value = 0;
  else if (c >= '0' && c <= '9')
    *value = c - '0';
  else if (c >= 'a' && c <= 'z')
    *value = c - 'a' + 10;
  else if (c == '-')
    *value = -1;
  else
    return false;
  return true;
}

}  // namespace

// Does no bounds check: x and z must be 0-39 and field already full size. Cell (2, 3) is record
// 83, at byte 830.
void FieldMapPutRecord(std::vector<uint8_t>* field, int x, int z, int kind, int rotation, int scaleXZ, int scaleY) {
  const size_t at = static_cast<size_t>(x * kGrid + z) * 10;
  Put16(field, at, 0);
  Put16(field, at + 2, kind);
  Put16(field, at + 4, rotation);
  Put16(field, at + 6, scaleXZ);
  Put16(field, at + 8, scaleY);
}

bool FieldMapFromText(const std::string& text, FieldMapFiles* out, std::string* error) {
  out->field.assign(kGrid * kGrid * 10, 0);
  out->putstat.assign(kGrid * kGrid * 2, 0);
  out->attr.assign(kGrid * kGrid * 2, 0);
  // Zeroed bytes would read as kind 0, a real placement, so every cell first gets kind -1.
  for (int x = 0; x < kGrid; x++)
    for (int z = 0; z < kGrid; z++) FieldMapPutRecord(&out->field, x, z, -1, 0, 0, 0);
  // Looked up as each grid line is read, so a place line must come before the first field line
  // that uses its letter. A repeated letter changes later lines only.
  std::map<char, Placement> places;
  std::string section;
  int row = 0;
  std::istringstream in(text);
  std::string line;
  for (int lineNo = 1; std::getline(in, line); lineNo++) {
    auto fail = [&](const std::string& what) {
      *error = "line " + std::to_string(lineNo) + ": " + what;
      return false;
    };
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string first;
    // Skipped lines do not advance the row; an empty grid row in the middle needs at least one
    // '.'.
    if (!(words >> first)) continue;
    // Naming a section again restarts it at row 0 over the cells already written.
    if (first == "field" || first == "putstat" || first == "attr") {
      section = first;
      row = 0;
      continue;
    }
    if (first == "place") {
      std::string letter, k, r, h, v;
      Placement p{};
      // '.' cannot be a placed letter because the field grid reads it as an empty cell.
      if (!(words >> letter >> k >> r >> h >> v) || letter.size() != 1 || letter == "." ||
          !ParseInt(k, 0, 32767, &p.kind) || !ParseInt(r, 0, 359, &p.rotation) || !ParseInt(h, 0, 65535, &p.scaleXZ) ||
          !ParseInt(v, 0, 65535, &p.scaleY))
        return fail("place LETTER KIND ROTATION SCALEXZ SCALEY expected");
      places[letter[0]] = p;
      continue;
    }
    if (section.empty()) return fail("a grid line before field, putstat or attr");
    std::string cells;
    for (char c : line)
      if (c != ' ' && c != '\t') cells += c;
    // The 26-line limit also keeps 25 - row below from going negative.
    const int rows = section == "field" ? kGrid : kValueRows;
    if (row >= rows) return fail(section + " has at most " + std::to_string(rows) + " lines");
    if (cells.size() > kGrid) return fail("more than 40 cells");
    for (int x = 0; x < static_cast<int>(cells.size()); x++) {
      const char c = cells[x];
      if (section == "field") {
        if (c == '.') continue;
        const auto p = places.find(c);
        if (p == places.end()) return fail(std::string("no place line for '") + c + "'");
        FieldMapPutRecord(&out->field, x, row, p->second.kind, p->second.rotation, p->second.scaleXZ, p->second.scaleY);
      } else {
        int value = 0;
        if (!CellValue(c, &value)) return fail(std::string("not a cell value: '") + c + "'");
        std::vector<uint8_t>* map = section == "putstat" ? &out->putstat : &out->attr;
        Put16(map, static_cast<size_t>((25 - row) * kGrid + x) * 2, value);
      }
    }
    row++;
  }
  return true;
}
