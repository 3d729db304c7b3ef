// Crossword and trivia writers (see TextData.h).
#include "tools/textdata/TextData.h"

#include <iconv.h>

#include <cstring>
#include <functional>
#include <map>
#include <sstream>

#include "game/state/qujCrossword.h"

namespace {

// The next word of a line (separated by spaces), and the rest of the line after it.
bool SplitWord(const std::string& line, std::string* word, std::string* rest) {
  // Only the one space after the word is dropped: further spaces stay at the start of `rest`, and
  // a line that begins with a space gives an empty word.
  const size_t end = line.find(' ');
  *word = line.substr(0, end);
  *rest = end == std::string::npos ? "" : line.substr(end + 1);
  return !word->empty();
}

// Digits only, no sign, at most six of them, so `v` never passes 999999 and cannot overflow.
// `*out` is left as it was on failure.
bool ParseInt(const std::string& s, int64_t lo, int64_t hi, int32_t* out) {
  if (s.empty() || s.size() > 6) return false;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  *out = int32_t(v);
  return true;
}

// A text into a field of `size` bytes (NUL included).
bool PutText(const std::string& utf8, char* field, size_t size, const char* what, std::string* error) {
  std::string sjis;
  if (!TextToSjis(utf8, &sjis, error)) return false;
  if (sjis.size() >= size) {
    *error = std::string(what) + " is " + std::to_string(sjis.size()) + " bytes, at most " + std::to_string(size - 1);
    return false;
  }
  // Copies no NUL: the field must already hold zeros, which the memset in CrosswordFromText
  // provides.
  std::memcpy(field, sjis.data(), sjis.size());
  return true;
}

}  // namespace

bool TextToSjis(const std::string& utf8, std::string* sjis, std::string* error) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == (iconv_t)-1) {
    *error = "no UTF-8 to CP932 conversion";
    return false;
  }
  // CP932 takes at most two bytes a character and UTF-8 at least one, so twice the input length
  // suffices.
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* o = out.data();
  size_t outLeft = out.size();
  // iconv moves `in` and `o` along and counts both remainders down. It fails on a character CP932
  // lacks and on malformed or cut-off UTF-8. The descriptor is closed before the result is tested,
  // so both outcomes release it.
  const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  if (r == size_t(-1)) {
    *error = "\"" + utf8 + "\" has no Shift-JIS form";
    return false;
  }
  // Cuts the unused tail: five full-width kana are 15 bytes of UTF-8, the buffer is 34, 24 are
  // left over, so 10 remain.
  out.resize(out.size() - outLeft);
  *sjis = out;
  return true;
}

namespace {

// The characters a crossword cell may hold: the 71 katakana of the crossword's glyphs and "０".
bool IsCrosswordCell(const std::string& utf8) {
  static const std::string kCells =
      "アイウエオハヒフヘホカキクケコマミムメモサシスセソヤユヨタチツテトラリルレロナニヌネノワンー"
      "ガギグゲゴバビブベボザジズゼゾパピプペポダヂヅデド０";
  // Each character of the table takes three bytes in UTF-8; steps of three keep a match from
  // straddling two characters, and a text of another length never equals a three-byte slice.
  for (size_t at = 0; at < kCells.size(); at += 3)
    if (kCells.compare(at, 3, utf8) == 0) return true;
  return false;
}

// Every character of a UTF-8 row a crossword cell.
bool CrosswordRowCells(const std::string& row, std::string* fault) {
  for (size_t at = 0; at < row.size();) {
    const uint8_t lead = uint8_t(row[at]);
    // The lead byte tells the length of the character. A stray or cut-off sequence gives a piece
    // that is not in the table, so the row fails there.
    const size_t len = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    const std::string ch = row.substr(at, len);
    if (!IsCrosswordCell(ch)) {
      *fault = "\"" + ch + "\" is no crossword cell (katakana of the glyph table or \"０\")";
      return false;
    }
    at += len;
  }
  return true;
}

// A clue's start cell: an open cell where its word begins (the grid's edge or a blocked cell before).
bool ClueStartsWord(const qujCrossData& cw, bool across, int32_t x, int32_t y) {
  // Rows follow one another by `side`, not by the largest side: with side 5, cell (2, 1) is entry
  // 7. The bytes 82 4F are "０" in Shift-JIS, the blocked cell.
  auto open = [&cw](int32_t cx, int32_t cy) { return std::memcmp(cw.answer[cx + cy * cw.side], "\x82\x4f", 2) != 0; };
  if (!open(x, y)) return false;
  // The edge test comes first so that no cell at -1 is read.
  return across ? x == 0 || !open(x - 1, y) : y == 0 || !open(x, y - 1);
}

}  // namespace

// Reads statement by statement into one qujCrossData, whose bytes become the file. The first fault
// ends the run with its line number and leaves `*out` alone.
bool CrosswordFromText(const std::string& source, std::vector<uint8_t>* out, std::string* error) {
  static qujCrossData cw;
  // The struct is static, so the clearing removes the last call's puzzle. It also supplies the
  // NULs PutText leaves out and sets the side and clue counts to zero. Calls must not overlap.
  std::memset(&cw, 0, sizeof cw);
  int32_t rows = 0;
  std::istringstream lines(source);
  std::string line;
  for (int32_t number = 1; std::getline(lines, line); number++) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::string word, rest;
    SplitWord(line, &word, &rest);
    std::string fault;
    const std::string at = "line " + std::to_string(number) + ": ";
    if (word == "side") {
      if (!ParseInt(rest, 1, QUJ_CROSS_SIDE_MAX, &cw.side) ||
          (cw.side != 5 && cw.side != 8 && cw.side != 10 && cw.side != 12)) {
        cw.side = 0;
        fault = "the side is 5, 8, 10 or 12";
      }
    } else if (word == "cross") {
      // The result needs no test: a failure leaves its message in `fault`, which is looked at
      // after the statement.
      PutText(rest, cw.cross, sizeof cw.cross, "the title", &fault);
    } else if (word == "come") {
      PutText(rest, cw.crossCome, sizeof cw.crossCome, "the announcement", &fault);
    } else if (word == "row") {
      std::string sjis;
      // The side must come first because it sets where each row starts; the row limit after it
      // keeps the memcpy inside the grid.
      if (cw.side == 0) {
        fault = "a row before the side";
      } else if (rows >= cw.side) {
        fault = "more rows than the side";
      } else if (CrosswordRowCells(rest, &fault) && TextToSjis(rest, &sjis, &fault)) {
        // every cell one full-width character: two bytes, the first a lead byte
        bool ok = sjis.size() == size_t(2 * cw.side);
        for (size_t i = 0; ok && i < sjis.size(); i += 2) {
          const uint8_t lead = uint8_t(sjis[i]);
          ok = (lead >= 0x81 && lead <= 0x9f) || (lead >= 0xe0 && lead <= 0xfc);
        }
        if (ok) {
          std::memcpy(cw.answer[rows * cw.side], sjis.data(), sjis.size());
          rows++;
        } else {
          fault = "a row is " + std::to_string(cw.side) + " full-width characters";
        }
      }
    } else if (word == "across" || word == "down") {
      const bool across = word == "across";
      int32_t& count = across ? cw.acrossNum : cw.downNum;
      std::string xs, ys, text;
      // `rest` is source and target at once: SplitWord copies the word and builds the remainder
      // before it assigns it.
      SplitWord(rest, &xs, &rest);
      SplitWord(rest, &ys, &text);
      int32_t x = 0, y = 0;
      if (cw.side == 0) {
        fault = "a clue before the side";
      } else if (count >= QUJ_CROSS_CLUES) {
        fault = "more than 60 clues";
      } else if (!ParseInt(xs, 0, cw.side - 1, &x) || !ParseInt(ys, 0, cw.side - 1, &y)) {
        fault = "a clue's start cell lies outside the grid";
      } else if (PutText(text, across ? cw.acrossText[count] : cw.downText[count], QUJ_CROSS_CLUE_SIZE, "a clue",
                         &fault)) {
        (across ? cw.acrossX : cw.downX)[count] = x;
        (across ? cw.acrossY : cw.downY)[count] = y;
        count++;
      }
    } else {
      fault = "unknown statement \"" + word + "\"";
    }
    if (!fault.empty()) {
      *error = at + fault;
      return false;
    }
  }
  if (cw.side == 0 || rows != cw.side) {
    *error = "the grid needs its side and one row a line";
    return false;
  }
  // Clues are checked after the last line because they may stand before the rows they refer to.
  // One index runs over both lists: with 3 across clues, i = 3 is down clue 0.
  for (int32_t i = 0; i < cw.acrossNum + cw.downNum; i++) {
    const bool across = i < cw.acrossNum;
    const int32_t k = across ? i : i - cw.acrossNum;
    const int32_t x = across ? cw.acrossX[k] : cw.downX[k], y = across ? cw.acrossY[k] : cw.downY[k];
    if (!ClueStartsWord(cw, across, x, y)) {
      *error = std::string(across ? "the across" : "the down") + " clue at " + std::to_string(x) + " " +
               std::to_string(y) + " does not start a word";
      return false;
    }
  }
  // The file is the struct's memory as it stands, so its layout and the host's byte order are the
  // file format.
  out->assign((const uint8_t*)&cw, (const uint8_t*)&cw + sizeof cw);
  return true;
}

std::vector<uint8_t> TextChunkFile(const std::vector<std::string>& sjisTexts) {
  std::vector<uint8_t> file;
  for (const std::string& text : sjisTexts) {
    // The size counts itself and the NUL: "AB" gives 4 + 2 + 1 = 7, written 07 00 00 00. An empty
    // text still takes five bytes.
    const uint32_t size = uint32_t(4 + text.size() + 1);
    for (int k = 0; k < 4; k++) file.push_back(uint8_t(size >> (8 * k)));
    file.insert(file.end(), text.begin(), text.end());
    file.push_back(0);
  }
  return file;
}

// Calls `entry` with each line of a source that is not empty or a comment ("#") and the line's
// "line N: " prefix for messages; stops at the first entry that fails.
static bool ForEachEntry(const std::string& source,
                         const std::function<bool(const std::string&, const std::string&)>& entry) {
  std::istringstream lines(source);
  std::string line;
  for (int32_t number = 1; std::getline(lines, line); number++) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (!entry(line, "line " + std::to_string(number) + ": ")) return false;
  }
  return true;
}

// A text of a source line in Shift-JIS, the message prefixed with the line.
static bool EntrySjis(const std::string& text, const std::string& at, std::string* sjis, std::string* error) {
  if (TextToSjis(text, sjis, error)) return true;
  *error = at + *error;
  return false;
}

bool TriviaFromText(const std::string& source, std::vector<uint8_t>* out, std::string* error) {
  static constexpr int32_t kPerType = 300;
  static constexpr int32_t kCount[5] = {300, 300, 300, 300, 455};
  // Ordered by chunk number, so the source may give entries in any order and the last key is the
  // highest. Only type 4, the last block, can exceed 300 entries without running into a next one:
  // it covers chunks 1200 to 1654.
  std::map<int32_t, std::string> entries;
  const bool ok = ForEachEntry(source, [&](const std::string& line, const std::string& at) {
    std::string ts, ns, rest, text;
    SplitWord(line, &ts, &rest);
    SplitWord(rest, &ns, &text);
    int32_t type = 0, n = 0;
    if (!ParseInt(ts, 0, 4, &type) || !ParseInt(ns, 0, kCount[type] - 1, &n)) {
      *error = at + "an entry is TYPE (0-4) NUMBER (0-299, 0-454 for type 4) TEXT";
      return false;
    }
    std::string sjis;
    if (!EntrySjis(text, at, &sjis, error)) return false;
    if (!entries.emplace(n + kPerType * type, sjis).second) {
      *error = at + "entry " + ts + " " + ns + " given twice";
      return false;
    }
    return true;
  });
  if (!ok) return false;
  // The file ends with the highest entry given: "2 15" alone is chunk 15 + 300 * 2 = 615 and makes
  // 616 chunks, all but the last empty. No entries make an empty file.
  std::vector<std::string> texts(entries.empty() ? 0 : size_t(entries.rbegin()->first + 1));
  for (const auto& [index, sjis] : entries) texts[size_t(index)] = sjis;
  *out = TextChunkFile(texts);
  return true;
}

bool NewspaperFromText(const std::string& source, std::vector<uint8_t>* out, std::string* error) {
  static constexpr int32_t kDays = 31;
  static constexpr size_t kArticleMax = 699;
  std::vector<std::string> texts(kDays);
  // Kept apart from the texts because an article may be empty and a second one for its day must
  // still be refused.
  std::vector<bool> given(kDays, false);
  const bool ok = ForEachEntry(source, [&](const std::string& line, const std::string& at) {
    std::string ds, text;
    SplitWord(line, &ds, &text);
    int32_t day = 0;
    if (!ParseInt(ds, 1, kDays, &day)) {
      *error = at + "an article is DAY (1-31) TEXT";
      return false;
    }
    std::string sjis;
    if (!EntrySjis(text, at, &sjis, error)) return false;
    if (sjis.size() > kArticleMax) {
      *error = at + "the article is " + std::to_string(sjis.size()) + " bytes, at most 699 are shown";
      return false;
    }
    if (given[size_t(day - 1)]) {
      *error = at + "day " + ds + " given twice";
      return false;
    }
    given[size_t(day - 1)] = true;
    texts[size_t(day - 1)] = sjis;
    return true;
  });
  if (!ok) return false;
  *out = TextChunkFile(texts);
  return true;
}

bool FortuneGrassFromText(const std::string& source, std::vector<uint8_t>* out, std::string* error) {
  std::vector<uint8_t> file;
  std::istringstream lines(source);
  std::string line;
  int32_t records = 0;
  for (int32_t number = 1; std::getline(lines, line); number++) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::string at = "line " + std::to_string(number) + ": ";
    std::string ks, cs, rest, text;
    SplitWord(line, &ks, &rest);
    SplitWord(rest, &cs, &text);
    int32_t kind = 0, change = 0;
    const bool negative = !cs.empty() && cs[0] == '-';
    // ParseInt knows no sign, so the minus is taken off first; "--5" still fails on the second
    // one.
    if (!ParseInt(ks, 0, 5, &kind) || !ParseInt(negative ? cs.substr(1) : cs, 0, 999999, &change)) {
      *error = at + "a record is KIND (0-5) CHANGE (-999999 to 999999) TEXT";
      return false;
    }
    if (negative) change = -change;
    std::string sjis;
    if (!TextToSjis(text, &sjis, error)) {
      *error = at + *error;
      return false;
    }
    // Three words, the text and at least one NUL, rounded up to a multiple of 4: three text bytes
    // give 19 / 4 * 4 = 16, four give 20.
    const uint32_t size = uint32_t((12 + sjis.size() + 1 + 3) / 4 * 4);
    // A negative change goes out in two's complement: -5 becomes FB FF FF FF.
    for (uint32_t word : {size, uint32_t(kind), uint32_t(change)})
      for (int b = 0; b < 4; b++) file.push_back(uint8_t(word >> (8 * b)));
    file.insert(file.end(), sjis.begin(), sjis.end());
    file.resize(file.size() + (size - 12 - sjis.size()), 0);
    records++;
  }
  if (records > 400) {
    *error = "at most 400 records";
    return false;
  }
  *out = std::move(file);
  return true;
}
