// The script assembler and disassembler (see ScriptAsm.h).
#include "tools/scbasm/ScriptAsm.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "game/script/format/voraScriptFile.h"

namespace {

constexpr uint32_t kMaxFileSize = 1u << 20;

bool IsLead(uint8_t b) { return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc); }

bool Convert(const char* from, const char* to, const std::string& in, std::string* out) {
  // one descriptor per direction, opened once, reset before each use and closed at exit
  struct Descriptors {
    std::map<std::string, iconv_t> open;
    ~Descriptors() {
      for (auto& entry : open)
        if (entry.second != (iconv_t)-1) iconv_close(entry.second);
    }
  };
  static Descriptors descriptors;
  std::map<std::string, iconv_t>& open = descriptors.open;
  const std::string key = std::string(from) + ">" + to;
  auto it = open.find(key);
  if (it == open.end()) it = open.emplace(key, iconv_open(to, from)).first;
  iconv_t cd = it->second;
  if (cd == (iconv_t)-1) return false;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string buf(in.size() * 4 + 8, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = buf.data();
  size_t dstLeft = buf.size();
  const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  if (r == size_t(-1) || srcLeft != 0) return false;
  buf.resize(buf.size() - dstLeft);
  *out = buf;
  return true;
}

void PutWord(std::vector<uint8_t>* f, uint32_t at, int32_t v) {
  for (int i = 0; i < 4; i++) (*f)[at + i] = uint8_t(uint32_t(v) >> (8 * i));
}

// A quoted text at s[pos] ('"'), to Shift-JIS; pos moves past the closing quote.
bool ParseQuoted(const std::string& s, size_t* pos, std::string* sjis, std::string* error,
                 std::vector<bool>* escaped = nullptr) {
  if (*pos >= s.size() || s[*pos] != '"') {
    *error = "a quoted text was expected";
    return false;
  }
  std::string out, run;
  std::vector<bool> mask;
  auto flush = [&]() {
    if (run.empty()) return true;
    std::string conv;
    if (!Convert("UTF-8", "CP932", run, &conv)) {
      *error = "\"" + run + "\" has no Shift-JIS form";
      return false;
    }
    out += conv;
    mask.resize(out.size(), false);
    run.clear();
    return true;
  };
  size_t i = *pos + 1;
  for (;; i++) {
    if (i >= s.size()) {
      *error = "the quoted text has no end";
      return false;
    }
    const char c = s[i];
    if (c == '"') break;
    if (c != '\\') {
      run += c;
      continue;
    }
    if (i + 1 >= s.size()) {
      *error = "a '\\' ends the line";
      return false;
    }
    const char e = s[++i];
    if (e == '"' || e == '\\') {
      run += e;
    } else if (e == 'x' && i + 2 < s.size() && std::isxdigit(uint8_t(s[i + 1])) && std::isxdigit(uint8_t(s[i + 2]))) {
      if (!flush()) return false;
      out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      mask.push_back(true);
      i += 2;
    } else {
      *error = std::string("unknown escape \\") + e;
      return false;
    }
  }
  if (!flush()) return false;
  *pos = i + 1;
  *sjis = out;
  if (escaped != nullptr) *escaped = mask;
  return true;
}

// Whether the '<' at t[i] starts a tag the game knows.
bool TagAt(const std::string& t, size_t i) {
  const std::string rest = t.substr(i, 16);
  if (rest.compare(0, 3, "<n>") == 0 || rest.compare(0, 3, "<p>") == 0 || rest.compare(0, 6, "</col>") == 0 ||
      rest.compare(0, 2, "<s") == 0)
    return true;
  const size_t close = t.find('>', i);
  if (close == std::string::npos) return false;
  if (t.compare(i, 5, "<col.") == 0) return true;
  return voraFindTag(t.data() + i + 1, close - i - 1) >= 0;
}

// Every '<' of a Shift-JIS text (but those written as an escape) starts a tag the game knows.
bool CheckTags(const std::string& t, const std::vector<bool>& escaped, std::string* error) {
  for (size_t i = 0; i < t.size(); i++) {
    const uint8_t b = uint8_t(t[i]);
    if (IsLead(b)) {
      i++;
      continue;
    }
    if (b != '<' || escaped[i] || TagAt(t, i)) continue;
    const size_t close = t.find('>', i);
    *error = "unknown tag " + t.substr(i, close == std::string::npos ? 8 : close - i + 1);
    return false;
  }
  return true;
}

std::vector<std::string> Words(const std::string& s, size_t from) {
  std::vector<std::string> w;
  std::istringstream in(s.substr(from));
  std::string x;
  while (in >> x) w.push_back(x);
  return w;
}

bool ParseInt(const std::string& w, int64_t* v) {
  if (w.empty()) return false;
  size_t used = 0;
  try {
    *v = std::stoll(w, &used, 0);
  } catch (...) {
    return false;
  }
  return used == w.size();
}

// The typed records of the data area: where record (index...) lies from the area's start, and its
// fields in order (a 32-bit word, or a text slot of that many bytes). An index runs from `low` to
// `high` and moves the record by `stride` bytes.
struct ShapeIndex {
  const char* name;
  int64_t low, high, stride;
};
struct ShapeField {
  uint32_t at;
  uint32_t text;  // 0 for a word, else the slot size
};
struct Shape {
  const char* name;
  uint32_t size;
  int64_t base;  // from the data area's start, before the indexes
  std::vector<ShapeIndex> index;
  std::vector<ShapeField> fields;
};
const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes = {
      // quiz and exam question: correct row, answer mode, question, choices ("<n>" between rows)
      {"quiz", 192, 0, {{"question", 0, 749, 192}}, {{0, 0}, {4, 0}, {8, 120}, {128, 64}}},
      // psychology question: answer kind, trait, three pictures, three answers' points, question,
      // choices, the text after the answer, the comments on answers 0-2
      {"psy", 1608, 0, {{"question", 0, 149, 1608}},
       {{0, 0}, {4, 0}, {8, 0}, {12, 0}, {16, 0}, {20, 0}, {24, 0}, {28, 0},
        {32, 128}, {160, 128}, {288, 360}, {648, 320}, {968, 320}, {1288, 320}}},
      // psychology trait text of trait 0-19 at level 1-3
      {"trait", 384, 326868 - 85604 - 384, {{"trait", 0, 19, 1152}, {"level", 1, 3, 384}}, {{0, 384}}},
      // examination question: trait (22 none), question
      {"kensa", 132, 0, {{"question", 0, 289, 132}}, {{0, 0}, {4, 128}}},
      // examination result entry: type name, description
      {"kensaresult", 392, 123884 - 85604, {{"entry", 0, 47, 392}}, {{0, 32}, {32, 360}}},
      // tarot entry: three texts
      {"tarot", 1080, 0, {{"card", 0, 77, 1080}}, {{0, 360}, {360, 360}, {720, 360}}},
      // question record of a question-and-answer talk: the question, three texts for each of two answers
      {"question", 672, 0, {{"record", 0, 1000, 672}},
       {{0, 96}, {96, 96}, {192, 96}, {288, 96}, {384, 96}, {480, 96}, {576, 96}}},
      // colour therapy text: colour 0-11, slot 0-19
      {"colour", 360, 0, {{"colour", 0, 11, 7200}, {"slot", 0, 19, 360}}, {{0, 360}}},
  };
  return shapes;
}

// The words of a statement: numbers and names as they stand, quoted texts converted to Shift-JIS
// (with their escaped bytes).
struct Item {
  bool quoted;
  std::string text;
  std::vector<bool> escaped;
};
bool SplitItems(const std::string& line, size_t pos, std::vector<Item>* items, std::string* error) {
  while (true) {
    pos = line.find_first_not_of(" \t", pos);
    if (pos == std::string::npos) return true;
    Item item{};
    if (line[pos] == '"') {
      item.quoted = true;
      if (!ParseQuoted(line, &pos, &item.text, error, &item.escaped)) return false;
    } else {
      const size_t e = line.find_first_of(" \t", pos);
      item.text = line.substr(pos, e == std::string::npos ? std::string::npos : e - pos);
      pos = e == std::string::npos ? line.size() : e;
    }
    items->push_back(item);
  }
}

struct Record {
  int line;
  int32_t command;
  std::vector<std::string> args;
  bool raw;  // written as "cmd N": outside the nesting check
};

}  // namespace

bool AssembleScript(const std::string& source, std::vector<uint8_t>* file, std::string* error) {
  std::vector<uint8_t> f(kVoraDataOffset, 0);
  std::vector<uint8_t> data;
  std::vector<bool> written;  // bytes of the data area a statement has written
  std::map<std::string, int32_t> texts;
  std::vector<Record> records;
  std::set<int32_t> usedTexts;
  int32_t nextText = 0;
  int64_t count = -1;
  int countLine = 0;
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };

  std::istringstream lines(source);
  std::string line;
  while (std::getline(lines, line)) {
    lineNo++;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t b = line.find_first_not_of(" \t");
    if (b == std::string::npos || line[b] == '#') continue;
    size_t e = line.find_first_of(" \t", b);
    const std::string op = line.substr(b, e == std::string::npos ? std::string::npos : e - b);
    size_t pos = e == std::string::npos ? line.size() : line.find_first_not_of(" \t", e);
    if (pos == std::string::npos) pos = line.size();
    std::string why;

    if (op == "text") {
      size_t ne = line.find_first_of(" \t", pos);
      const std::string name = line.substr(pos, ne == std::string::npos ? std::string::npos : ne - pos);
      if (name.empty() || name[0] == '"' || name[0] == '@') return fail("a text needs a name");
      if (texts.count(name)) return fail("text " + name + " is defined twice");
      pos = ne == std::string::npos ? line.size() : line.find_first_not_of(" \t", ne);
      if (pos == std::string::npos) pos = line.size();
      std::string sjis, dial;
      std::vector<bool> escaped;
      if (!ParseQuoted(line, &pos, &sjis, &why, &escaped)) return fail(why);
      if (!CheckTags(sjis, escaped, &why)) return fail(why);
      if (sjis.size() >= size_t(kVoraTextSize))
        return fail("text " + name + " is " + std::to_string(sjis.size()) + " bytes, at most 639");
      if (sjis.find('\0') != std::string::npos) return fail("text " + name + " holds a zero byte");
      int64_t at = nextText;
      size_t p2 = pos;
      while (true) {
        p2 = line.find_first_not_of(" \t", p2);
        if (p2 == std::string::npos) break;
        if (line.compare(p2, 5, "name ") == 0) {
          p2 = line.find_first_not_of(" \t", p2 + 4);
          if (p2 == std::string::npos) return fail("name needs a quoted text");
          if (!ParseQuoted(line, &p2, &dial, &why)) return fail(why);
          if (dial.size() >= size_t(kVoraTextNameSize))
            return fail("the name of text " + name + " is " + std::to_string(dial.size()) + " bytes, at most 7");
          if (dial.find('\0') != std::string::npos) return fail("a name holds a zero byte");
        } else if (line.compare(p2, 3, "at ") == 0) {
          const std::vector<std::string> w = Words(line, p2 + 3);
          if (w.empty() || !ParseInt(w[0], &at)) return fail("at needs a text number");
          p2 = line.find(w[0], p2 + 3) + w[0].size();
        } else {
          return fail("unexpected " + line.substr(p2));
        }
      }
      if (at < 0 || at >= kVoraTextMax) return fail("text number " + std::to_string(at) + " outside 0-99");
      if (usedTexts.count(int32_t(at))) return fail("text number " + std::to_string(at) + " is used twice");
      usedTexts.insert(int32_t(at));
      texts[name] = int32_t(at);
      nextText = int32_t(at) + 1;
      std::memcpy(&f[kVoraTextOffset + uint32_t(at) * kVoraTextSize], sjis.data(), sjis.size());
      std::memcpy(&f[kVoraTextNameOffset + uint32_t(at) * kVoraTextNameSize], dial.data(), dial.size());
      continue;
    }

    if (op == "count") {
      const std::vector<std::string> w = Words(line, pos);
      if (w.size() != 1 || !ParseInt(w[0], &count) || count < 0 || count > kVoraRecordMax)
        return fail("count needs one number 0-520");
      countLine = lineNo;
      continue;
    }

    if (op == "data") {
      const std::vector<std::string> w = Words(line, pos);
      if (w.empty()) return fail("data needs a kind");
      const std::string& kind = w[0];
      int64_t n = 0;
      const Shape* shape = nullptr;
      for (const Shape& sh : Shapes())
        if (kind == sh.name) shape = &sh;
      if (shape != nullptr) {
        std::vector<Item> items;
        if (!SplitItems(line, line.find(kind, pos) + kind.size(), &items, &why)) return fail(why);
        if (items.size() != shape->index.size() + shape->fields.size())
          return fail("data " + kind + " needs " + std::to_string(shape->index.size()) + " index and " +
                      std::to_string(shape->fields.size()) + " fields");
        int64_t at = shape->base;
        size_t k = 0;
        for (const ShapeIndex& ix : shape->index) {
          const Item& it = items[k++];
          if (it.quoted || !ParseInt(it.text, &n) || n < ix.low || n > ix.high)
            return fail(std::string(ix.name) + " of " + kind + " must be " + std::to_string(ix.low) + "-" +
                        std::to_string(ix.high));
          at += n * ix.stride;
        }
        std::vector<uint8_t> rec(shape->size, 0);
        for (const ShapeField& field : shape->fields) {
          const Item& it = items[k++];
          if (field.text == 0) {
            if (it.quoted || !ParseInt(it.text, &n) || n < INT32_MIN || n > UINT32_MAX)
              return fail("field " + std::to_string(k) + " of " + kind + " needs a number");
            for (int b = 0; b < 4; b++) rec[field.at + b] = uint8_t(uint64_t(n) >> (8 * b));
            continue;
          }
          if (!it.quoted) return fail("field " + std::to_string(k) + " of " + kind + " needs a quoted text");
          if (!CheckTags(it.text, it.escaped, &why)) return fail(why);
          if (it.text.size() >= field.text)
            return fail("field " + std::to_string(k) + " of " + kind + " is " + std::to_string(it.text.size()) +
                        " bytes, at most " + std::to_string(field.text - 1));
          if (it.text.find('\0') != std::string::npos) return fail("a text holds a zero byte");
          std::memcpy(&rec[field.at], it.text.data(), it.text.size());
        }
        const size_t end = size_t(at) + shape->size;
        if (end + kVoraDataOffset > kMaxFileSize) return fail("the file grows past 1 MB");
        if (data.size() < end) data.resize(end, 0);
        written.resize(data.size(), false);
        for (size_t b = size_t(at); b < end; b++) {
          if (written[b]) return fail("data " + kind + " overlaps bytes written before, at " + std::to_string(b));
          written[b] = true;
        }
        std::memcpy(&data[size_t(at)], rec.data(), rec.size());
        continue;
      }
      if (kind == "text") {
        if (w.size() < 3 || !ParseInt(w[1], &n) || n <= 0 || n > kMaxFileSize) return fail("data text needs a slot size");
        size_t q = line.find('"', pos);
        if (q == std::string::npos) return fail("data text needs a quoted text");
        std::string sjis;
        std::vector<bool> escaped;
        if (!ParseQuoted(line, &q, &sjis, &why, &escaped)) return fail(why);
        if (!CheckTags(sjis, escaped, &why)) return fail(why);
        if (sjis.size() >= size_t(n))
          return fail("the text is " + std::to_string(sjis.size()) + " bytes, at most " + std::to_string(n - 1));
        const size_t at = data.size();
        data.resize(at + size_t(n), 0);
        std::memcpy(&data[at], sjis.data(), sjis.size());
      } else if (kind == "int32") {
        for (size_t i = 1; i < w.size(); i++) {
          if (!ParseInt(w[i], &n) || n < INT32_MIN || n > UINT32_MAX) return fail("bad number " + w[i]);
          for (int k = 0; k < 4; k++) data.push_back(uint8_t(uint64_t(n) >> (8 * k)));
        }
      } else if (kind == "bytes") {
        for (size_t i = 1; i < w.size(); i++) {
          if (w[i].size() != 2 || !std::isxdigit(uint8_t(w[i][0])) || !std::isxdigit(uint8_t(w[i][1])))
            return fail("bad byte " + w[i]);
          data.push_back(uint8_t(std::stoi(w[i], nullptr, 16)));
        }
      } else if (kind == "zero") {
        if (w.size() != 2 || !ParseInt(w[1], &n) || n < 0 || n > kMaxFileSize) return fail("data zero needs a size");
        data.resize(data.size() + size_t(n), 0);
      } else if (kind == "at") {
        if (w.size() != 2 || !ParseInt(w[1], &n) || n < 0 || n > kMaxFileSize) return fail("data at needs an offset");
        if (size_t(n) < data.size())
          return fail("data at " + std::to_string(n) + " lies before the " + std::to_string(data.size()) + " bytes written");
        data.resize(size_t(n), 0);
      } else {
        return fail("unknown data kind " + kind);
      }
      if (data.size() + kVoraDataOffset > kMaxFileSize) return fail("the file grows past 1 MB");
      written.resize(data.size(), kind != "at");
      continue;
    }

    // A record.
    std::vector<std::string> w = Words(line, pos);
    int32_t command;
    if (op == "cmd") {
      int64_t n;
      if (w.empty() || !ParseInt(w[0], &n) || n < 0 || n >= kVoraCommandMax) return fail("cmd needs a number 0-307");
      command = int32_t(n);
      w.erase(w.begin());
    } else {
      command = voraCommandByName(op.c_str());
      if (command < 0) return fail("unknown command " + op);
    }
    if (w.size() > 9) return fail(op + " has more than nine arguments");
    if (records.size() >= size_t(kVoraRecordMax)) return fail("more than 520 records");
    records.push_back({lineNo, command, w, op == "cmd"});
  }

  // Labels: "@L<n>" is number n; other names follow the highest of those.
  std::map<std::string, int32_t> labels;
  std::map<std::string, int> labelLine;
  int64_t highest = -1;
  for (const Record& r : records)
    for (const std::string& a : r.args) {
      int64_t n;
      if (a.size() > 2 && a[0] == '@' && a[1] == 'L' && ParseInt(a.substr(2), &n) && n >= 0 && n <= INT32_MAX) {
        labels[a] = int32_t(n);
        if (n > highest) highest = n;
      }
    }
  for (const Record& r : records) {
    lineNo = r.line;
    if (r.command == 7) {
      if (r.args.empty() || r.args[0].empty() || r.args[0][0] != '@') continue;
      if (labelLine.count(r.args[0])) return fail("label " + r.args[0] + " is defined twice");
      labelLine[r.args[0]] = r.line;
      if (!labels.count(r.args[0])) labels[r.args[0]] = int32_t(++highest);
    }
  }

  // Records, nesting and references.
  int depth = 0;
  std::vector<int> openLines;
  for (size_t i = 0; i < records.size(); i++) {
    const Record& r = records[i];
    lineNo = r.line;
    const uint32_t at = kVoraRecordOffset + uint32_t(i) * 40;
    PutWord(&f, at, r.command);
    for (size_t k = 0; k < r.args.size(); k++) {
      const std::string& a = r.args[k];
      int64_t n;
      int32_t v;
      if (ParseInt(a, &n)) {
        if (n < INT32_MIN || n > UINT32_MAX) return fail("number " + a + " does not fit 32 bits");
        v = int32_t(uint32_t(uint64_t(n)));
      } else if (a[0] == '@') {
        if (r.command == 6 && k == 0 && !labelLine.count(a)) return fail("Goto " + a + " has no label");
        if (!labels.count(a)) return fail("label " + a + " is never defined");
        v = labels[a];
      } else if (texts.count(a)) {
        v = texts[a];
      } else {
        return fail("unknown text or value " + a);
      }
      PutWord(&f, at + 4 + 4 * uint32_t(k), v);
    }
    const int32_t textArg = voraTextArgument(r.command);
    if (textArg >= 0) {
      const int32_t t = voraReadWord(f.data(), at + 4 + 4 * uint32_t(textArg));
      if (t < 0 || t >= kVoraTextMax) return fail("text number " + std::to_string(t) + " outside 0-99");
    }
    if (r.command == 10) {
      const int32_t s = voraReadWord(f.data(), at + 4);
      if (voraScriptName(s) == nullptr) return fail("Chain to script " + std::to_string(s) + " outside 0-110");
    }
    if (r.raw) continue;
    if (r.command == 2 || r.command == 5) {
      depth++;
      openLines.push_back(r.line);
    } else if (r.command == 3 && depth == 0) {
      return fail("Else without If");
    } else if (r.command == 4) {
      if (depth == 0) return fail("EndIf without If");
      depth--;
      openLines.pop_back();
    }
  }
  if (depth != 0) {
    lineNo = openLines.back();
    return fail("If without EndIf");
  }
  if (count >= 0 && count < int64_t(records.size())) {
    lineNo = countLine;
    return fail("count " + std::to_string(count) + " is less than the " + std::to_string(records.size()) + " records");
  }
  PutWord(&f, 0, count >= 0 ? int32_t(count) : int32_t(records.size()));
  f.insert(f.end(), data.begin(), data.end());
  *file = std::move(f);
  return true;
}

namespace {

std::string QuoteSjis(const uint8_t* p, size_t n) {
  const std::string text(reinterpret_cast<const char*>(p), n);
  std::string out = "\"";
  for (size_t i = 0; i < n;) {
    const uint8_t b = p[i];
    const size_t len = IsLead(b) && i + 1 < n ? 2 : 1;
    std::string utf8;
    if (b == '<' && !TagAt(text, i)) {
      out += "\\x3c";
    } else if (b >= 0x20 && b < 0x7f) {
      if (b == '"' || b == '\\') out += '\\';
      out += char(b);
    } else if ((b >= 0xa1 && b <= 0xdf) || len == 2) {
      // only characters that come back as the same bytes are written as themselves
      const std::string bytes(reinterpret_cast<const char*>(p + i), len);
      std::string back;
      if (Convert("CP932", "UTF-8", bytes, &utf8) && Convert("UTF-8", "CP932", utf8, &back) && back == bytes) {
        out += utf8;
      } else {
        for (size_t k = 0; k < len; k++) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02x", p[i + k]);
          out += hex;
        }
      }
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    }
    i += len;
  }
  return out + "\"";
}

size_t Length(const uint8_t* p, size_t max) {
  size_t n = 0;
  while (n < max && p[n] != 0) n++;
  return n;
}

}  // namespace

bool DisassembleScript(const std::vector<uint8_t>& file, std::string* source, std::string* error) {
  char why[160];
  if (!voraScriptCheck(file.data(), uint32_t(file.size()), why, sizeof why)) {
    *error = why;
    return false;
  }
  const uint8_t* f = file.data();
  std::ostringstream out;
  const int32_t count = voraReadWord(f, 0);

  // Texts: those records name, and every slot that holds a text or a dial name.
  int32_t next = 0;
  std::set<int32_t> shown;
  for (int32_t t = 0; t < kVoraTextMax; t++) {
    const uint8_t* text = f + kVoraTextOffset + t * kVoraTextSize;
    const uint8_t* dial = f + kVoraTextNameOffset + t * kVoraTextNameSize;
    const size_t tn = Length(text, kVoraTextSize);
    const size_t dn = Length(dial, kVoraTextNameSize);
    // Bytes after a text's end or a name's end are not kept: a slot is its text up to the zero.
    if (tn == 0 && dn == 0) continue;
    out << "text t" << t << ' ' << QuoteSjis(text, tn == size_t(kVoraTextSize) ? tn - 1 : tn);
    if (dn > 0) out << " name " << QuoteSjis(dial, dn == size_t(kVoraTextNameSize) ? dn - 1 : dn);
    if (t != next) out << " at " << t;
    out << '\n';
    next = t + 1;
    shown.insert(t);
  }

  // Records, without the trailing no-operation records the count word covers.
  int32_t last = count;
  while (last > 0) {
    bool zero = true;
    for (int k = 0; k < 10; k++) zero = zero && voraReadWord(f, kVoraRecordOffset + uint32_t(last - 1) * 40 + 4 * k) == 0;
    if (!zero) break;
    last--;
  }
  if (last != count) out << "count " << count << '\n';
  std::set<int32_t> labelled;
  for (int32_t r = 0; r < last; r++)
    if (voraReadWord(f, kVoraRecordOffset + uint32_t(r) * 40) == 7)
      labelled.insert(voraReadWord(f, kVoraRecordOffset + uint32_t(r) * 40 + 4));
  // Conditions whose If, Else and EndIf do not nest are written as raw numbers (the game runs them:
  // a skip that runs out ends the script).
  bool nested = true;
  {
    int d = 0;
    for (int32_t r = 0; r < last && nested; r++) {
      const int32_t c = voraReadWord(f, kVoraRecordOffset + uint32_t(r) * 40);
      if (c == 2 || c == 5) d++;
      if ((c == 3 || c == 4) && d == 0) nested = false;
      if (c == 4) d--;
    }
    if (d != 0) nested = false;
  }
  int depth = 0;
  std::set<int32_t> written;
  for (int32_t r = 0; r < last; r++) {
    const uint32_t at = kVoraRecordOffset + uint32_t(r) * 40;
    const int32_t command = voraReadWord(f, at);
    const bool condition = command == 2 || command == 3 || command == 4 || command == 5;
    int32_t args[9];
    int n = 0;
    for (int k = 0; k < 9; k++) {
      args[k] = voraReadWord(f, at + 4 + 4 * k);
      if (args[k] != 0) n = k + 1;
    }
    if (nested && (command == 3 || command == 4)) depth--;
    out << std::string(size_t(depth) * 2, ' ');
    if (nested && (command == 2 || command == 5 || command == 3)) depth++;
    const char* name = voraCommandName(command);
    if (name != nullptr && (nested || !condition))
      out << (name + 3);
    else
      out << "cmd " << command;
    const int32_t textArg = voraTextArgument(command);
    if ((command == 6 || command == 7) && n == 0 && labelled.count(0)) n = 1;
    if (textArg >= 0 && n <= textArg && shown.count(args[textArg])) n = textArg + 1;
    for (int k = 0; k < n; k++) {
      // a second label of the same number (the first one is the one a Goto finds) as a number
      if ((command == 6 || command == 7) && k == 0 && args[0] >= 0 && labelled.count(args[0]) &&
          (command == 6 || written.insert(args[0]).second))
        out << " @L" << args[0];
      else if (k == textArg && shown.count(args[k]))
        out << " t" << args[k];
      else
        out << ' ' << args[k];
    }
    out << '\n';
  }

  // The data area: zero runs of 16 bytes or more as "data zero", the rest as bytes.
  const size_t size = file.size();
  size_t i = kVoraDataOffset;
  while (i < size) {
    size_t z = i;
    while (z < size && f[z] == 0) z++;
    if (z - i >= 16 || z == size) {
      if (z > i) out << "data zero " << (z - i) << '\n';
      i = z;
      continue;
    }
    const size_t end = std::min(size, i + 16);
    out << "data bytes";
    for (size_t k = i; k < end; k++) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02x", f[k]);
      out << hex;
    }
    out << '\n';
    i = end;
  }
  *source = out.str();
  return true;
}

std::vector<uint8_t> ItemScriptFile() {
  std::vector<uint8_t> f(kVoraDataOffset, 0);
  PutWord(&f, 0, kVoraRecordMax);
  for (int32_t r = 0; r < kVoraItemScriptRecords; r++) {
    PutWord(&f, kVoraRecordOffset + uint32_t(r) * 40, voraItemScript[r].command);
    for (int k = 0; k < 9; k++) PutWord(&f, kVoraRecordOffset + uint32_t(r) * 40 + 4 + 4 * k, voraItemScript[r].arg[k]);
  }
  return f;
}
