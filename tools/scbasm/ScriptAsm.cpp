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
      {"psy",
       1608,
       0,
       {{"question", 0, 149, 1608}},
       {{0, 0},
        {4, 0},
        {8, 0},
        {12, 0},
        {16, 0},
        {20, 0},
        {24, 0},
        {28, 0},
        {32, 128},
        {160, 128},
        {288, 360},
        {648, 320},
        {968, 320},
        {1288, 320}}},
      // psychology trait text of trait 0-19 at level 1-3
      {"trait", 384, 326868 - 85604 - 384, {{"trait", 0, 19, 1152}, {"level", 1, 3, 384}}, {{0, 384}}},
      // examination question: trait (22 none), question
      {"kensa", 132, 0, {{"question", 0, 289, 132}}, {{0, 0}, {4, 128}}},
      // examination result entry: type name, description
      {"kensaresult", 392, 123884 - 85604, {{"entry", 0, 47, 392}}, {{0, 32}, {32, 360}}},
      // tarot entry: three texts
      {"tarot", 1080, 0, {{"card", 0, 77, 1080}}, {{0, 360}, {360, 360}, {720, 360}}},
      // question record of a question-and-answer talk: the question, three texts for each of two answers
      {"question",
       672,
       0,
       {{"record", 0, 1000, 672}},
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

// Command numbers the assembler and disassembler look at: the condition nesting, the jumps and the chain.
constexpr int32_t kCmdIf = 2;
constexpr int32_t kCmdElse = 3;
constexpr int32_t kCmdEndIf = 4;
constexpr int32_t kCmdIfWork = 5;
constexpr int32_t kCmdGoto = 6;
constexpr int32_t kCmdLabel = 7;
constexpr int32_t kCmdChain = 10;

constexpr uint32_t kRecordSize = 40;  // the command word and nine arguments
constexpr int kArgMax = 9;

uint32_t RecordAt(size_t record) { return kVoraRecordOffset + uint32_t(record) * kRecordSize; }
uint32_t ArgAt(size_t record, size_t k) { return RecordAt(record) + 4 + 4 * uint32_t(k); }

// What the statements of a source build up, and the line a failure names.
struct Assembly {
  std::vector<uint8_t> f = std::vector<uint8_t>(kVoraDataOffset, 0);  // count, records, texts, names
  std::vector<uint8_t> data;                                          // the data area
  std::vector<bool> written;                                          // bytes of the data area a statement has written
  std::map<std::string, int32_t> texts;                               // text numbers by name
  std::set<int32_t> usedTexts;
  int32_t nextText = 0;
  std::vector<Record> records;
  int64_t count = -1;  // the count statement's word, -1 without one
  int countLine = 0;
  std::map<std::string, int32_t> labels;  // label numbers by @name
  std::map<std::string, int> labelLine;   // the line of each name's Label record
  int lineNo = 0;
  std::string* error = nullptr;

  bool Fail(const std::string& why) {
    *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  }
};

// One line of the source: its first word and where the words after it start.
struct Statement {
  const std::string& line;
  const std::string& op;
  size_t pos;
};

// The options after a text: `name "NAME"` (its dial entry) and `at N` (its number).
bool TextOptions(Assembly* a, const std::string& line, size_t pos, const std::string& name, std::string* dial,
                 int64_t* at) {
  std::string why;
  while (true) {
    pos = line.find_first_not_of(" \t", pos);
    if (pos == std::string::npos) return true;
    if (line.compare(pos, 5, "name ") == 0) {
      pos = line.find_first_not_of(" \t", pos + 4);
      if (pos == std::string::npos) return a->Fail("name needs a quoted text");
      if (!ParseQuoted(line, &pos, dial, &why)) return a->Fail(why);
      if (dial->size() >= size_t(kVoraTextNameSize))
        return a->Fail("the name of text " + name + " is " + std::to_string(dial->size()) + " bytes, at most 7");
      if (dial->find('\0') != std::string::npos) return a->Fail("a name holds a zero byte");
    } else if (line.compare(pos, 3, "at ") == 0) {
      const std::vector<std::string> w = Words(line, pos + 3);
      if (w.empty() || !ParseInt(w[0], at)) return a->Fail("at needs a text number");
      pos = line.find(w[0], pos + 3) + w[0].size();
    } else {
      return a->Fail("unexpected " + line.substr(pos));
    }
  }
}

// text NAME "TEXT" [name "NAME"] [at N]: the text and its dial name go into their slots at once.
bool TextStatement(Assembly* a, const Statement& s) {
  const std::string& line = s.line;
  const size_t ne = line.find_first_of(" \t", s.pos);
  const std::string name = line.substr(s.pos, ne == std::string::npos ? std::string::npos : ne - s.pos);
  if (name.empty() || name[0] == '"' || name[0] == '@') return a->Fail("a text needs a name");
  if (a->texts.count(name)) return a->Fail("text " + name + " is defined twice");
  size_t pos = ne == std::string::npos ? line.size() : line.find_first_not_of(" \t", ne);
  if (pos == std::string::npos) pos = line.size();
  std::string sjis, dial, why;
  std::vector<bool> escaped;
  if (!ParseQuoted(line, &pos, &sjis, &why, &escaped)) return a->Fail(why);
  if (!CheckTags(sjis, escaped, &why)) return a->Fail(why);
  if (sjis.size() >= size_t(kVoraTextSize))
    return a->Fail("text " + name + " is " + std::to_string(sjis.size()) + " bytes, at most 639");
  if (sjis.find('\0') != std::string::npos) return a->Fail("text " + name + " holds a zero byte");
  int64_t at = a->nextText;
  if (!TextOptions(a, line, pos, name, &dial, &at)) return false;
  if (at < 0 || at >= kVoraTextMax) return a->Fail("text number " + std::to_string(at) + " outside 0-99");
  if (a->usedTexts.count(int32_t(at))) return a->Fail("text number " + std::to_string(at) + " is used twice");
  a->usedTexts.insert(int32_t(at));
  a->texts[name] = int32_t(at);
  a->nextText = int32_t(at) + 1;
  std::memcpy(&a->f[kVoraTextOffset + uint32_t(at) * kVoraTextSize], sjis.data(), sjis.size());
  std::memcpy(&a->f[kVoraTextNameOffset + uint32_t(at) * kVoraTextNameSize], dial.data(), dial.size());
  return true;
}

// count N: the record count word, checked against the records once all are read.
bool CountStatement(Assembly* a, const Statement& s) {
  const std::vector<std::string> w = Words(s.line, s.pos);
  if (w.size() != 1 || !ParseInt(w[0], &a->count) || a->count < 0 || a->count > kVoraRecordMax)
    return a->Fail("count needs one number 0-520");
  a->countLine = a->lineNo;
  return true;
}

// The fields of a typed record after its indexes (items from *k on), into rec.
bool ShapeFields(Assembly* a, const Shape& shape, const std::vector<Item>& items, size_t* k,
                 std::vector<uint8_t>* rec) {
  const std::string kind = shape.name;
  std::string why;
  int64_t n = 0;
  for (const ShapeField& field : shape.fields) {
    const Item& it = items[(*k)++];
    const std::string nth = "field " + std::to_string(*k) + " of " + kind;
    if (field.text == 0) {
      if (it.quoted || !ParseInt(it.text, &n) || n < INT32_MIN || n > UINT32_MAX)
        return a->Fail(nth + " needs a number");
      for (int b = 0; b < 4; b++) (*rec)[field.at + b] = uint8_t(uint64_t(n) >> (8 * b));
      continue;
    }
    if (!it.quoted) return a->Fail(nth + " needs a quoted text");
    if (!CheckTags(it.text, it.escaped, &why)) return a->Fail(why);
    if (it.text.size() >= field.text)
      return a->Fail(nth + " is " + std::to_string(it.text.size()) + " bytes, at most " +
                     std::to_string(field.text - 1));
    if (it.text.find('\0') != std::string::npos) return a->Fail("a text holds a zero byte");
    std::memcpy(&(*rec)[field.at], it.text.data(), it.text.size());
  }
  return true;
}

// Puts a typed record at `at` of the data area, over bytes no statement has written yet.
bool PlaceRecord(Assembly* a, const std::string& kind, size_t at, const std::vector<uint8_t>& rec) {
  const size_t end = at + rec.size();
  if (end + kVoraDataOffset > kMaxFileSize) return a->Fail("the file grows past 1 MB");
  if (a->data.size() < end) a->data.resize(end, 0);
  a->written.resize(a->data.size(), false);
  for (size_t b = at; b < end; b++) {
    if (a->written[b]) return a->Fail("data " + kind + " overlaps bytes written before, at " + std::to_string(b));
    a->written[b] = true;
  }
  std::memcpy(&a->data[at], rec.data(), rec.size());
  return true;
}

// data SHAPE INDEX... FIELD...: a typed record at the place its indexes give.
bool DataRecord(Assembly* a, const Statement& s, const Shape& shape) {
  const std::string kind = shape.name;
  std::vector<Item> items;
  std::string why;
  if (!SplitItems(s.line, s.line.find(kind, s.pos) + kind.size(), &items, &why)) return a->Fail(why);
  if (items.size() != shape.index.size() + shape.fields.size())
    return a->Fail("data " + kind + " needs " + std::to_string(shape.index.size()) + " index and " +
                   std::to_string(shape.fields.size()) + " fields");
  int64_t at = shape.base;
  size_t k = 0;
  for (const ShapeIndex& ix : shape.index) {
    const Item& it = items[k++];
    int64_t n = 0;
    if (it.quoted || !ParseInt(it.text, &n) || n < ix.low || n > ix.high)
      return a->Fail(std::string(ix.name) + " of " + kind + " must be " + std::to_string(ix.low) + "-" +
                     std::to_string(ix.high));
    at += n * ix.stride;
  }
  std::vector<uint8_t> rec(shape.size, 0);
  return ShapeFields(a, shape, items, &k, &rec) && PlaceRecord(a, kind, size_t(at), rec);
}

// The plain kinds of data statements, each appending to the data area (w[0] is the kind).
bool DataText(Assembly* a, const Statement& s, const std::vector<std::string>& w) {
  int64_t n = 0;
  if (w.size() < 3 || !ParseInt(w[1], &n) || n <= 0 || n > kMaxFileSize) return a->Fail("data text needs a slot size");
  size_t q = s.line.find('"', s.pos);
  if (q == std::string::npos) return a->Fail("data text needs a quoted text");
  std::string sjis, why;
  std::vector<bool> escaped;
  if (!ParseQuoted(s.line, &q, &sjis, &why, &escaped)) return a->Fail(why);
  if (!CheckTags(sjis, escaped, &why)) return a->Fail(why);
  if (sjis.size() >= size_t(n))
    return a->Fail("the text is " + std::to_string(sjis.size()) + " bytes, at most " + std::to_string(n - 1));
  const size_t at = a->data.size();
  a->data.resize(at + size_t(n), 0);
  std::memcpy(&a->data[at], sjis.data(), sjis.size());
  return true;
}

bool DataInt32(Assembly* a, const Statement&, const std::vector<std::string>& w) {
  for (size_t i = 1; i < w.size(); i++) {
    int64_t n = 0;
    if (!ParseInt(w[i], &n) || n < INT32_MIN || n > UINT32_MAX) return a->Fail("bad number " + w[i]);
    for (int k = 0; k < 4; k++) a->data.push_back(uint8_t(uint64_t(n) >> (8 * k)));
  }
  return true;
}

bool DataBytes(Assembly* a, const Statement&, const std::vector<std::string>& w) {
  for (size_t i = 1; i < w.size(); i++) {
    if (w[i].size() != 2 || !std::isxdigit(uint8_t(w[i][0])) || !std::isxdigit(uint8_t(w[i][1])))
      return a->Fail("bad byte " + w[i]);
    a->data.push_back(uint8_t(std::stoi(w[i], nullptr, 16)));
  }
  return true;
}

bool DataZero(Assembly* a, const Statement&, const std::vector<std::string>& w) {
  int64_t n = 0;
  if (w.size() != 2 || !ParseInt(w[1], &n) || n < 0 || n > kMaxFileSize) return a->Fail("data zero needs a size");
  a->data.resize(a->data.size() + size_t(n), 0);
  return true;
}

bool DataAt(Assembly* a, const Statement&, const std::vector<std::string>& w) {
  int64_t n = 0;
  if (w.size() != 2 || !ParseInt(w[1], &n) || n < 0 || n > kMaxFileSize) return a->Fail("data at needs an offset");
  if (size_t(n) < a->data.size())
    return a->Fail("data at " + std::to_string(n) + " lies before the " + std::to_string(a->data.size()) +
                   " bytes written");
  a->data.resize(size_t(n), 0);
  return true;
}

using DataFunc = bool (*)(Assembly* a, const Statement& s, const std::vector<std::string>& w);
struct DataKind {
  const char* name;
  DataFunc append;
};
constexpr DataKind kDataKinds[] = {
    {"text", DataText}, {"int32", DataInt32}, {"bytes", DataBytes}, {"zero", DataZero}, {"at", DataAt},
};

// data KIND ...: a typed record, or one of the plain kinds.
bool DataStatement(Assembly* a, const Statement& s) {
  const std::vector<std::string> w = Words(s.line, s.pos);
  if (w.empty()) return a->Fail("data needs a kind");
  const std::string& kind = w[0];
  for (const Shape& shape : Shapes())
    if (kind == shape.name) return DataRecord(a, s, shape);
  const DataKind* found = nullptr;
  for (const DataKind& k : kDataKinds)
    if (kind == k.name) found = &k;
  if (found == nullptr) return a->Fail("unknown data kind " + kind);
  if (!found->append(a, s, w)) return false;
  if (a->data.size() + kVoraDataOffset > kMaxFileSize) return a->Fail("the file grows past 1 MB");
  a->written.resize(a->data.size(), kind != "at");
  return true;
}

// COMMAND ARG... or cmd NUMBER ARG...: a record, whose arguments wait for the labels.
bool RecordStatement(Assembly* a, const Statement& s) {
  std::vector<std::string> w = Words(s.line, s.pos);
  int32_t command;
  if (s.op == "cmd") {
    int64_t n;
    if (w.empty() || !ParseInt(w[0], &n) || n < 0 || n >= kVoraCommandMax) return a->Fail("cmd needs a number 0-307");
    command = int32_t(n);
    w.erase(w.begin());
  } else {
    command = voraCommandByName(s.op.c_str());
    if (command < 0) return a->Fail("unknown command " + s.op);
  }
  if (w.size() > size_t(kArgMax)) return a->Fail(s.op + " has more than nine arguments");
  if (a->records.size() >= size_t(kVoraRecordMax)) return a->Fail("more than 520 records");
  a->records.push_back({a->lineNo, command, w, s.op == "cmd"});
  return true;
}

using StatementFunc = bool (*)(Assembly* a, const Statement& s);
struct StatementKind {
  const char* name;
  StatementFunc assemble;
};
// Every other first word is a command.
constexpr StatementKind kStatements[] = {
    {"text", TextStatement},
    {"count", CountStatement},
    {"data", DataStatement},
};

// Reads the source line by line: texts, the count and the data area go into place at once, records
// wait for the labels.
bool ReadStatements(Assembly* a, const std::string& source) {
  std::istringstream lines(source);
  std::string line;
  while (std::getline(lines, line)) {
    a->lineNo++;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t b = line.find_first_not_of(" \t");
    if (b == std::string::npos || line[b] == '#') continue;
    const size_t e = line.find_first_of(" \t", b);
    const std::string op = line.substr(b, e == std::string::npos ? std::string::npos : e - b);
    size_t pos = e == std::string::npos ? line.size() : line.find_first_not_of(" \t", e);
    if (pos == std::string::npos) pos = line.size();
    StatementFunc assemble = RecordStatement;
    for (const StatementKind& k : kStatements)
      if (op == k.name) assemble = k.assemble;
    if (!assemble(a, {line, op, pos})) return false;
  }
  return true;
}

// Labels: "@L<n>" is number n; other names follow the highest of those, in the order of their Label
// records.
bool NumberLabels(Assembly* a) {
  int64_t highest = -1;
  for (const Record& r : a->records)
    for (const std::string& arg : r.args) {
      int64_t n;
      if (arg.size() > 2 && arg[0] == '@' && arg[1] == 'L' && ParseInt(arg.substr(2), &n) && n >= 0 && n <= INT32_MAX) {
        a->labels[arg] = int32_t(n);
        if (n > highest) highest = n;
      }
    }
  for (const Record& r : a->records) {
    a->lineNo = r.line;
    if (r.command != kCmdLabel || r.args.empty() || r.args[0].empty() || r.args[0][0] != '@') continue;
    if (a->labelLine.count(r.args[0])) return a->Fail("label " + r.args[0] + " is defined twice");
    a->labelLine[r.args[0]] = r.line;
    if (!a->labels.count(r.args[0])) a->labels[r.args[0]] = int32_t(++highest);
  }
  return true;
}

// How an argument becomes a word. A resolver that does not take the argument answers kNotThis and the
// next row tries.
enum class Operand { kResolved, kNotThis, kFailed };
using OperandFunc = Operand (*)(Assembly* a, const Record& r, size_t k, int32_t* v);
struct OperandKind {
  const char* name;
  OperandFunc resolve;
};

Operand Refuse(Assembly* a, const std::string& why) {
  a->Fail(why);
  return Operand::kFailed;
}

Operand NumberOperand(Assembly* a, const Record& r, size_t k, int32_t* v) {
  const std::string& arg = r.args[k];
  int64_t n;
  if (!ParseInt(arg, &n)) return Operand::kNotThis;
  if (n < INT32_MIN || n > UINT32_MAX) return Refuse(a, "number " + arg + " does not fit 32 bits");
  *v = int32_t(uint32_t(uint64_t(n)));
  return Operand::kResolved;
}

Operand LabelOperand(Assembly* a, const Record& r, size_t k, int32_t* v) {
  const std::string& arg = r.args[k];
  if (arg[0] != '@') return Operand::kNotThis;
  if (r.command == kCmdGoto && k == 0 && !a->labelLine.count(arg)) return Refuse(a, "Goto " + arg + " has no label");
  const auto it = a->labels.find(arg);
  if (it == a->labels.end()) return Refuse(a, "label " + arg + " is never defined");
  *v = it->second;
  return Operand::kResolved;
}

Operand TextOperand(Assembly* a, const Record& r, size_t k, int32_t* v) {
  const auto it = a->texts.find(r.args[k]);
  if (it == a->texts.end()) return Operand::kNotThis;
  *v = it->second;
  return Operand::kResolved;
}

constexpr OperandKind kOperands[] = {
    {"number", NumberOperand},
    {"label", LabelOperand},
    {"text", TextOperand},
};

// Writes record i with its arguments resolved, and checks its text number and chained script.
bool WriteRecord(Assembly* a, size_t i) {
  const Record& r = a->records[i];
  a->lineNo = r.line;
  PutWord(&a->f, RecordAt(i), r.command);
  for (size_t k = 0; k < r.args.size(); k++) {
    int32_t v = 0;
    Operand result = Operand::kNotThis;
    for (const OperandKind& kind : kOperands)
      if ((result = kind.resolve(a, r, k, &v)) != Operand::kNotThis) break;
    if (result == Operand::kFailed) return false;
    if (result == Operand::kNotThis) return a->Fail("unknown text or value " + r.args[k]);
    PutWord(&a->f, ArgAt(i, k), v);
  }
  const int32_t textArg = voraTextArgument(r.command);
  if (textArg >= 0) {
    const int32_t t = voraReadWord(a->f.data(), ArgAt(i, size_t(textArg)));
    if (t < 0 || t >= kVoraTextMax) return a->Fail("text number " + std::to_string(t) + " outside 0-99");
  }
  if (r.command == kCmdChain) {
    const int32_t s = voraReadWord(a->f.data(), ArgAt(i, 0));
    if (voraScriptName(s) == nullptr) return a->Fail("Chain to script " + std::to_string(s) + " outside 0-110");
  }
  return true;
}

// If and IfWork open a condition and EndIf closes it; Else and EndIf need one open. `open` holds the
// lines of the open ones.
bool Nest(Assembly* a, const Record& r, std::vector<int>* open) {
  if (r.raw) return true;
  if (r.command == kCmdIf || r.command == kCmdIfWork) {
    open->push_back(r.line);
  } else if (r.command == kCmdElse && open->empty()) {
    return a->Fail("Else without If");
  } else if (r.command == kCmdEndIf) {
    if (open->empty()) return a->Fail("EndIf without If");
    open->pop_back();
  }
  return true;
}

// Records, nesting and references.
bool EmitRecords(Assembly* a) {
  std::vector<int> open;
  for (size_t i = 0; i < a->records.size(); i++)
    if (!WriteRecord(a, i) || !Nest(a, a->records[i], &open)) return false;
  if (!open.empty()) {
    a->lineNo = open.back();
    return a->Fail("If without EndIf");
  }
  return true;
}

// The count word and the data area after the fixed part.
bool Finish(Assembly* a, std::vector<uint8_t>* file) {
  if (a->count >= 0 && a->count < int64_t(a->records.size())) {
    a->lineNo = a->countLine;
    return a->Fail("count " + std::to_string(a->count) + " is less than the " + std::to_string(a->records.size()) +
                   " records");
  }
  PutWord(&a->f, 0, a->count >= 0 ? int32_t(a->count) : int32_t(a->records.size()));
  a->f.insert(a->f.end(), a->data.begin(), a->data.end());
  *file = std::move(a->f);
  return true;
}

}  // namespace

bool AssembleScript(const std::string& source, std::vector<uint8_t>* file, std::string* error) {
  Assembly a;
  a.error = error;
  return ReadStatements(&a, source) && NumberLabels(&a) && EmitRecords(&a) && Finish(&a, file);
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

// Texts: every slot that holds a text or a dial name, with its number where it does not follow the one
// before. Returns the numbers written.
std::set<int32_t> WriteTexts(const uint8_t* f, std::ostream* out) {
  int32_t next = 0;
  std::set<int32_t> shown;
  for (int32_t t = 0; t < kVoraTextMax; t++) {
    const uint8_t* text = f + kVoraTextOffset + t * kVoraTextSize;
    const uint8_t* dial = f + kVoraTextNameOffset + t * kVoraTextNameSize;
    const size_t tn = Length(text, kVoraTextSize);
    const size_t dn = Length(dial, kVoraTextNameSize);
    // Bytes after a text's end or a name's end are not kept: a slot is its text up to the zero.
    if (tn == 0 && dn == 0) continue;
    *out << "text t" << t << ' ' << QuoteSjis(text, tn == size_t(kVoraTextSize) ? tn - 1 : tn);
    if (dn > 0) *out << " name " << QuoteSjis(dial, dn == size_t(kVoraTextNameSize) ? dn - 1 : dn);
    if (t != next) *out << " at " << t;
    *out << '\n';
    next = t + 1;
    shown.insert(t);
  }
  return shown;
}

// The end of the program: the count, less the trailing no-operation records it covers.
int32_t ProgramEnd(const uint8_t* f, int32_t count) {
  int32_t last = count;
  while (last > 0) {
    bool zero = true;
    for (uint32_t w = 0; w < kRecordSize; w += 4) zero = zero && voraReadWord(f, RecordAt(size_t(last - 1)) + w) == 0;
    if (!zero) break;
    last--;
  }
  return last;
}

// Whether the program's If, IfWork, Else and EndIf nest.
bool Nests(const uint8_t* f, int32_t last) {
  int d = 0;
  for (int32_t r = 0; r < last; r++) {
    const int32_t c = voraReadWord(f, RecordAt(size_t(r)));
    if (c == kCmdIf || c == kCmdIfWork) d++;
    if ((c == kCmdElse || c == kCmdEndIf) && d == 0) return false;
    if (c == kCmdEndIf) d--;
  }
  return d == 0;
}

// What the record lines depend on: whether the conditions nest (those of a program that does not are
// written as raw numbers: the game runs them, and a skip that runs out ends the script), the label
// numbers, the texts written and the indent.
struct Listing {
  const uint8_t* f = nullptr;
  bool nested = true;
  std::set<int32_t> labelled;  // numbers of Label records
  std::set<int32_t> shown;     // text numbers written as texts
  std::set<int32_t> written;   // label numbers already written as a Label's @L name
  int depth = 0;
};

void WriteRecordLine(Listing* l, int32_t r, std::ostream* out) {
  const int32_t command = voraReadWord(l->f, RecordAt(size_t(r)));
  const bool condition = command == kCmdIf || command == kCmdElse || command == kCmdEndIf || command == kCmdIfWork;
  const bool jump = command == kCmdGoto || command == kCmdLabel;
  int32_t args[kArgMax];
  int n = 0;
  for (int k = 0; k < kArgMax; k++) {
    args[k] = voraReadWord(l->f, ArgAt(size_t(r), size_t(k)));
    if (args[k] != 0) n = k + 1;
  }
  if (l->nested && (command == kCmdElse || command == kCmdEndIf)) l->depth--;
  *out << std::string(size_t(l->depth) * 2, ' ');
  if (l->nested && (command == kCmdIf || command == kCmdIfWork || command == kCmdElse)) l->depth++;
  const char* name = voraCommandName(command);
  if (name != nullptr && (l->nested || !condition))
    *out << (name + 3);
  else
    *out << "cmd " << command;
  const int32_t textArg = voraTextArgument(command);
  if (jump && n == 0 && l->labelled.count(0)) n = 1;
  if (textArg >= 0 && n <= textArg && l->shown.count(args[textArg])) n = textArg + 1;
  for (int k = 0; k < n; k++) {
    // a second label of the same number (the first one is the one a Goto finds) as a number
    if (jump && k == 0 && args[0] >= 0 && l->labelled.count(args[0]) &&
        (command == kCmdGoto || l->written.insert(args[0]).second))
      *out << " @L" << args[0];
    else if (k == textArg && l->shown.count(args[k]))
      *out << " t" << args[k];
    else
      *out << ' ' << args[k];
  }
  *out << '\n';
}

// The data area: zero runs of 16 bytes or more as "data zero", the rest as bytes, 16 a line.
void WriteDataArea(const std::vector<uint8_t>& file, std::ostream* out) {
  const uint8_t* f = file.data();
  const size_t size = file.size();
  size_t i = kVoraDataOffset;
  while (i < size) {
    size_t z = i;
    while (z < size && f[z] == 0) z++;
    if (z - i >= 16 || z == size) {
      if (z > i) *out << "data zero " << (z - i) << '\n';
      i = z;
      continue;
    }
    const size_t end = std::min(size, i + 16);
    *out << "data bytes";
    for (size_t k = i; k < end; k++) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02x", f[k]);
      *out << hex;
    }
    *out << '\n';
    i = end;
  }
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
  Listing listing;
  listing.f = f;
  listing.shown = WriteTexts(f, &out);
  const int32_t last = ProgramEnd(f, count);
  if (last != count) out << "count " << count << '\n';
  for (int32_t r = 0; r < last; r++)
    if (voraReadWord(f, RecordAt(size_t(r))) == kCmdLabel)
      listing.labelled.insert(voraReadWord(f, ArgAt(size_t(r), 0)));
  listing.nested = Nests(f, last);
  for (int32_t r = 0; r < last; r++) WriteRecordLine(&listing, r, &out);
  WriteDataArea(file, &out);
  *source = out.str();
  return true;
}

std::vector<uint8_t> ItemScriptFile() {
  std::vector<uint8_t> f(kVoraDataOffset, 0);
  PutWord(&f, 0, kVoraRecordMax);
  for (int32_t r = 0; r < kVoraItemScriptRecords; r++) {
    PutWord(&f, RecordAt(size_t(r)), voraItemScript[r].command);
    for (int k = 0; k < kArgMax; k++) PutWord(&f, ArgAt(size_t(r), size_t(k)), voraItemScript[r].arg[k]);
  }
  return f;
}
