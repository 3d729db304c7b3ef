// Frameset lengths and cell rectangles (see LoFrame.h).
#include "browser/layout/LoFrame.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum class Unit : uint8_t { kPixels = 'd', kPercent = 'p', kRelative = 'a' };

struct Length {
  int value;
  Unit unit;
  int result;
};

std::vector<Length> parse(const char* text) {
  std::vector<Length> out;
  const char* p = text ? text : "";
  for (;;) {
    const char* end = std::strchr(p, ',');
    const size_t n = end ? size_t(end - p) : std::strlen(p);
    const std::string piece(p, n);
    Length l{int(std::strtol(piece.c_str(), nullptr, 10)), Unit::kPixels, 0};
    if (piece.find('*') != std::string::npos) {
      l.unit = Unit::kRelative;
      if (l.value == 0) l.value = 1;  // "*" is "1*"
    } else if (piece.find('%') != std::string::npos) {
      l.unit = Unit::kPercent;
    }
    out.push_back(l);
    if (!end) break;
    p = end + 1;
  }
  return out;
}

// Sums in 64 bits: a page may give values near the int limits.
int64_t sumOf(const std::vector<Length>& list, Unit unit) {
  int64_t s = 0;
  for (const Length& l : list)
    if (l.unit == unit) s += l.value;
  return s;
}

bool all(const std::vector<Length>& list, Unit unit) {
  for (const Length& l : list)
    if (l.unit != unit) return false;
  return true;
}

int clampInt(double v) { return v < 0 ? 0 : v > 2147483647.0 ? 2147483647 : int(v); }

// The entries of a class share the space in proportion to their values; a class summing to 0 (or
// less) gets nothing, so no size goes below 0.
void scale(std::vector<Length>& list, Unit unit, int space) {
  const int64_t s = sumOf(list, unit);
  if (s <= 0 || space <= 0) return;
  for (Length& l : list)
    if (l.unit == unit) l.result = clampInt(double(l.value) * space / double(s) + 0.5);
}

}  // namespace

int lo_resolveLengths(const char* text, int available, int* out, int capacity) {
  if (!out || capacity < 1) return 0;
  std::vector<Length> list = parse(text);
  if ((all(list, Unit::kPixels) && sumOf(list, Unit::kPixels) == 0) ||
      (all(list, Unit::kPercent) && sumOf(list, Unit::kPercent) == 0))
    for (Length& l : list) l.value = 1;
  const int64_t p = sumOf(list, Unit::kPixels), q = sumOf(list, Unit::kPercent);
  bool relative = false;
  for (const Length& l : list) relative = relative || l.unit == Unit::kRelative;
  if (p >= available || all(list, Unit::kPixels)) {
    scale(list, Unit::kPixels, available);
  } else {
    for (Length& l : list)
      if (l.unit == Unit::kPixels) l.result = l.value;
    const int rest = int(available - p);
    if (q >= 100 || !relative) {
      scale(list, Unit::kPercent, rest);
    } else {
      for (Length& l : list)
        if (l.unit == Unit::kPercent) l.result = int(int64_t(rest) * l.value / 100);
      const int space = clampInt(double(rest) * double(100 - q) / 100);
      scale(list, Unit::kRelative, space);
      // The rounding remainder goes to the first relative entry.
      int64_t given = 0;
      Length* first = nullptr;
      for (Length& l : list) {
        if (l.unit != Unit::kRelative) continue;
        given += l.result;
        if (!first) first = &l;
      }
      if (first && sumOf(list, Unit::kRelative) > 0)
        first->result = clampInt(double(first->result) + double(space - given));
    }
  }
  int count = 0;
  int64_t total = 0;
  for (; count < int(list.size()) && count < capacity - 1; ++count) {
    out[count] = list[size_t(count)].result < 0 ? 0 : list[size_t(count)].result;
    total += out[count];
  }
  out[count] = -1;
  if (count > 0 && total < available) out[0] += int(available - total);
  // An excess is taken from the front: values it exceeds become 0, the next one absorbs the rest.
  int64_t excess = total - available;
  for (int i = 0; i < count && excess > 0; ++i) {
    if (excess > out[i]) {
      excess -= out[i];
      out[i] = 0;
    } else {
      out[i] -= int(excess);
      excess = 0;
    }
  }
  return count;
}

void lo_parseFramesetLengths(lo_FramesetData* f, const char* cols, const char* rows) {
  if (!f) return;
  auto resolve = [f](const char* text, int whole, int* out, int* count) {
    if (!text) {
      *count = 0;
      out[0] = -1;
      return;
    }
    const int k = lo_resolveLengths(text, whole, out, LO_FRAME_LINES + 1);
    int space = k < 2 ? whole : whole - f->borderSize * (k - 1);
    if (space < 0) space = 0;
    *count = lo_resolveLengths(text, space, out, LO_FRAME_LINES + 1);
  };
  resolve(cols, f->width, f->columnWidths, &f->columnCount);
  resolve(rows, f->height, f->rowHeights, &f->rowCount);
}

void lo_frameCellRect(int* width, int* height, int* x, int* y, const lo_FramesetData* f, int index) {
  if (!f || index < 0) return;
  const int c = f->columnCount, r = f->rowCount;
  const int row = c > 0 ? index / c : index, column = c > 0 ? index % c : 0;
  if (row >= LO_FRAME_LINES || column >= LO_FRAME_LINES) return;
  int cx = f->x, cy = f->y, w = c > 0 || r > 0 ? f->width : 0, h = c > 0 || r > 0 ? f->height : 0;
  if (c > 0) {
    w = column < c ? f->columnWidths[column] : 0;
    for (int i = 0; i < column && i < c; ++i) cx += f->columnWidths[i] + f->borderSize;
  }
  if (r > 0) {
    h = row < r ? f->rowHeights[row] : 0;
    for (int i = 0; i < row && i < r; ++i) cy += f->rowHeights[i] + f->borderSize;
  }
  *width = w;
  *height = h;
  *x = cx;
  *y = cy;
}
