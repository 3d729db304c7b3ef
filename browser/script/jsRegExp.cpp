// Regular expressions: parser, compiled tree, backtracking matcher and the RegExp built-in.
#include "browser/script/jsRegExp.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <new>

#include "browser/script/jsConvert.h"
#include "browser/script/jsError.h"
#include "browser/script/jsGlobal.h"
#include "browser/script/jsNumber.h"
#include "browser/script/jsString.h"
#include "browser/script/jsStringBuiltins.h"

// The compiled tree. Nodes refer to each other by index; literal texts live in one unit array.
enum RegNodeKind : uint8_t {
  REG_EMPTY,
  REG_ALTERNATIVE,  // a | b
  REG_SEQUENCE,     // first, rest
  REG_REPEAT,       // atom with min, max (-1 unbounded), greedy, first capture and capture count inside
  REG_ASSERTION,    // ^ $ b B
  REG_GROUP,        // inner, group number
  REG_LOOKAHEAD,
  REG_NEGATIVE_LOOKAHEAD,
  REG_LITERAL,  // units [text, text + length)
  REG_CLASS,    // items [text, text + length) of the item array, negated
  REG_BACKREFERENCE,
  REG_ANY,
};

// One element of a class: a unit, a range, or one of the escapes \d \D \s \S \w \W.
enum RegItemKind : uint8_t {
  ITEM_UNIT,
  ITEM_RANGE,
  ITEM_DIGIT,
  ITEM_NOT_DIGIT,
  ITEM_SPACE,
  ITEM_NOT_SPACE,
  ITEM_WORD,
  ITEM_NOT_WORD
};

struct RegItem {
  uint8_t kind;
  uint16_t lo;
  uint16_t hi;
};

struct RegNode {
  uint8_t kind;
  uint8_t greedy;
  uint8_t negated;
  int32_t a = -1;  // left, first, atom or inner node; assertion unit; group or reference number
  int32_t b = -1;  // right or rest node
  int32_t min = 0;
  int32_t max = 0;
  int32_t capFirst = 0;
  int32_t capCount = 0;
  int32_t text = 0;  // literal: offset in units; class: offset in items
  int32_t length = 0;
  int32_t table = -1;  // class: index of its answers for the units below 256 in the program's tables
};

struct js_RegProgram {
  std::vector<RegNode> nodes;
  std::vector<uint16_t> units;
  std::vector<RegItem> items;
  int32_t root = -1;
  // When startKnown, a match consumes a first unit, and a unit below 256 can be that unit only when its
  // bit is set in startUnits (units from 256 up are always tried).
  bool startKnown = false;
  uint64_t startUnits[4] = {0, 0, 0, 0};
  // A literal every match holds (units [mustText, mustText + mustLength)); mustLength 0 for none.
  int32_t mustText = 0;
  int32_t mustLength = 0;
  // Per class node, bit u set when the class (negation and case included) accepts unit u below 256.
  std::vector<std::array<uint64_t, 4>> classTables;
};

namespace {

// Memory one attempt may hold for continuations, frames and capture copies.
constexpr size_t kMatchMemoryLimit = 16u << 20;

bool Failed(js_Context* cx) { return cx->exception != JS_UNDEFINED; }

void OutOfMemory(js_Context* cx) {
  if (!Failed(cx)) cx->exception = js_predefinedAtom(JS_ATOM_OutOfMemory);
}

bool IsWordUnit(uint16_t c) { return js_isWordChar(c) != 0; }
bool IsLineTerminator(uint16_t c) { return c == 10 || c == 13 || c == 0x2028 || c == 0x2029; }
bool IsRegSpace(uint16_t c) {
  return c == 9 || c == 11 || c == 12 || c == 32 || c == 0xA0 || c == 0x2000 || c == 0x2001 || IsLineTerminator(c);
}

// ---- Parser ----

class Parser {
 public:
  Parser(const uint16_t* src, int32_t length, js_RegProgram* prog) : s_(src), n_(length), prog_(prog) {}

  int32_t Parse() { return Alternation(); }
  bool error() const { return error_; }
  bool tooDeep() const { return tooDeep_; }
  int32_t groups() const { return groups_; }

 private:
  int32_t Peek(int32_t k = 0) const { return pos_ + k < n_ ? s_[pos_ + k] : -1; }

  int32_t Add(const RegNode& n) {
    prog_->nodes.push_back(n);
    return static_cast<int32_t>(prog_->nodes.size() - 1);
  }
  int32_t Make(uint8_t kind, int32_t a = -1, int32_t b = -1) {
    RegNode n{};
    n.kind = kind;
    n.a = a;
    n.b = b;
    return Add(n);
  }

  int32_t Alternation() {
    const int32_t left = Sequence();
    if (Peek() != '|') return left;
    ++pos_;
    const int32_t right = Alternation();
    return Make(REG_ALTERNATIVE, left, right);
  }

  int32_t Sequence() {
    std::vector<int32_t> terms;
    for (;;) {
      const int32_t t = Term();
      if (t < 0) break;
      terms.push_back(t);
    }
    if (terms.empty()) return Make(REG_EMPTY);
    int32_t chain = terms.back();
    for (size_t i = terms.size() - 1; i-- > 0;) chain = Make(REG_SEQUENCE, terms[i], chain);
    return chain;
  }

  // A decimal number at the position; -1 when none (values saturate).
  int32_t Number() {
    if (Peek() < 0 || js_decimalDigit(static_cast<uint16_t>(Peek())) < 0) return -1;
    int64_t v = 0;
    while (Peek() >= 0 && js_decimalDigit(static_cast<uint16_t>(Peek())) >= 0) {
      v = v * 10 + js_decimalDigit(static_cast<uint16_t>(Peek()));
      if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
      ++pos_;
    }
    return static_cast<int32_t>(v);
  }

  int32_t Term() {
    const int32_t c = Peek();
    if (c < 0) return -1;
    if (c == '^' || c == '$') {
      ++pos_;
      return Make(REG_ASSERTION, c);
    }
    if (c == '\\' && (Peek(1) == 'b' || Peek(1) == 'B')) {
      pos_ += 2;
      return Make(REG_ASSERTION, s_[pos_ - 1]);
    }
    const int32_t groupsBefore = groups_;
    const int32_t atom = Atom();
    if (atom < 0) return -1;
    int32_t min = 0;
    int32_t max = 0;
    const int32_t q = Peek();
    if (q == '*') {
      max = -1;
    } else if (q == '+') {
      min = 1;
      max = -1;
    } else if (q == '?') {
      max = 1;
    } else if (q == '{') {
      ++pos_;
      const int32_t n = Number();
      min = n < 0 ? 0 : n;
      max = min;
      if (Peek() == ',') {
        ++pos_;
        const int32_t m = Number();
        max = m < 0 ? -1 : (m < min ? min : m);
      }
      if (Peek() != '}') {
        error_ = true;
        return atom;
      }
    } else {
      return atom;
    }
    ++pos_;
    RegNode r{};
    r.kind = REG_REPEAT;
    r.a = atom;
    r.min = min;
    r.max = max;
    r.greedy = 1;
    if (Peek() == '?') {
      r.greedy = 0;
      ++pos_;
    }
    r.capFirst = groupsBefore;
    r.capCount = groups_ - groupsBefore;
    return Add(r);
  }

  // The length of the escape at pos_ (a backslash) as an atom or class element.
  int32_t EscapeLength(int32_t at) const {
    auto unit = [&](int32_t k) { return at + k < n_ ? static_cast<int32_t>(s_[at + k]) : -1; };
    const int32_t c = unit(1);
    if (c < 0) return 1;
    if (c == '0') {
      const int32_t first = unit(2);
      const int most = first >= '0' && first < '4' ? 3 : 2;
      int k = 0;
      while (k < most && unit(2 + k) >= '0' && unit(2 + k) <= '7') ++k;
      return 2 + k;
    }
    if (c == 'c') return unit(2) < 0 ? 2 : 3;
    if (c == 'x' || c == 'u') {
      const int digits = c == 'x' ? 2 : 4;
      for (int k = 0; k < digits; ++k) {
        const int32_t d = unit(2 + k);
        if (d < 0 || js_hexDigit(static_cast<uint16_t>(d)) < 0) return 2;
      }
      return 2 + digits;
    }
    return 2;
  }

  int32_t ClassNode(int32_t textStart, int32_t textEnd, bool negated) {
    RegNode n{};
    n.kind = REG_CLASS;
    n.negated = negated ? 1 : 0;
    n.text = static_cast<int32_t>(prog_->items.size());
    ParseItems(textStart, textEnd);
    n.length = static_cast<int32_t>(prog_->items.size()) - n.text;
    return Add(n);
  }

  // One element of class text at i: its item and where the next begins. A unit value or -1 when the
  // element is a class escape (\d and the like).
  int32_t Element(int32_t i, int32_t end, RegItem* item, int32_t* next) const {
    const uint16_t c = s_[i];
    if (c != '\\' || i + 1 >= end) {
      *next = i + 1;
      item->kind = ITEM_UNIT;
      item->lo = item->hi = c;
      return c;
    }
    int32_t len = EscapeLength(i);
    if (i + len > end) len = end - i;
    *next = i + len;
    const uint16_t e = s_[i + 1];
    int32_t v = e;
    switch (e) {
      case 'd': item->kind = ITEM_DIGIT; return -1;
      case 'D': item->kind = ITEM_NOT_DIGIT; return -1;
      case 's': item->kind = ITEM_SPACE; return -1;
      case 'S': item->kind = ITEM_NOT_SPACE; return -1;
      case 'w': item->kind = ITEM_WORD; return -1;
      case 'W': item->kind = ITEM_NOT_WORD; return -1;
      case 'b': v = 8; break;
      case 'f': v = 12; break;
      case 'n': v = 10; break;
      case 'r': v = 13; break;
      case 't': v = 9; break;
      case 'v': v = 11; break;
      case 'c':
        if (len == 3) v = s_[i + 2] & 31;
        break;
      case 'x':
      case 'u':
        if (len > 2) {
          v = 0;
          for (int32_t k = i + 2; k < i + len; ++k) v = v * 16 + js_hexDigit(s_[k]);
        }
        break;
      case '0':
        v = 0;
        for (int32_t k = i + 2; k < i + len; ++k) v = v * 8 + (s_[k] - '0');
        break;
      default: break;
    }
    item->kind = ITEM_UNIT;
    item->lo = item->hi = static_cast<uint16_t>(v);
    return v & 0xFFFF;
  }

  void ParseItems(int32_t i, int32_t end) {
    while (i < end) {
      RegItem x{};
      int32_t next = 0;
      const int32_t xv = Element(i, end, &x, &next);
      if (xv >= 0 && next < end && s_[next] == '-' && next + 1 < end) {
        RegItem y{};
        int32_t after = 0;
        const int32_t yv = Element(next + 1, end, &y, &after);
        if (yv >= 0) {
          RegItem r{ITEM_RANGE, static_cast<uint16_t>(xv), static_cast<uint16_t>(yv)};
          prog_->items.push_back(r);
          i = after;
          continue;
        }
      }
      prog_->items.push_back(x);
      i = next;
    }
  }

  int32_t Atom() {
    const int32_t c = Peek();
    if (c == '.') {
      ++pos_;
      return Make(REG_ANY);
    }
    if (c == '\\') {
      const int32_t d = Peek(1);
      if (d >= '1' && d <= '9') {
        ++pos_;
        return Make(REG_BACKREFERENCE, Number());
      }
      const int32_t len = EscapeLength(pos_);
      const int32_t start = pos_;
      pos_ += len;
      return ClassNode(start, pos_, false);
    }
    if (c == '[') {
      ++pos_;
      bool negated = false;
      if (Peek() == '^') {
        negated = true;
        ++pos_;
      }
      const int32_t start = pos_;
      while (pos_ < n_ && s_[pos_] != ']') pos_ += s_[pos_] == '\\' ? 2 : 1;
      if (pos_ > n_) pos_ = n_;
      const int32_t end = pos_;
      if (pos_ >= n_) {
        error_ = true;
      } else {
        ++pos_;
      }
      return ClassNode(start, end, negated);
    }
    if (c == '(') {
      if (depth_ >= kMaxDepth) {
        error_ = tooDeep_ = true;
        return -1;
      }
      ++pos_;
      const DepthScope scope(&depth_);
      if (Peek() == '?' && (Peek(1) == ':' || Peek(1) == '=' || Peek(1) == '!')) {
        const int32_t k = Peek(1);
        pos_ += 2;
        const int32_t inner = Alternation();
        if (Peek() == ')') {
          ++pos_;
        } else {
          error_ = true;
        }
        if (k == ':') return inner;
        return Make(k == '=' ? REG_LOOKAHEAD : REG_NEGATIVE_LOOKAHEAD, inner);
      }
      const int32_t number = ++groups_;
      const int32_t inner = Alternation();
      if (Peek() == ')') {
        ++pos_;
      } else {
        error_ = true;
      }
      return Make(REG_GROUP, inner, number);
    }
    // a literal run
    auto stops = [](int32_t u, const char* set) { return u < 0 || js_charInAscii(static_cast<uint16_t>(u), set); };
    if (stops(c, "()|\\.[^$")) return -1;
    const int32_t start = pos_++;
    while (!stops(Peek(), "*+?{()|\\.[^$")) ++pos_;
    const int32_t q = Peek();
    if (pos_ - start >= 2 && (q == '*' || q == '+' || q == '?' || q == '{')) --pos_;
    RegNode n{};
    n.kind = REG_LITERAL;
    n.text = static_cast<int32_t>(prog_->units.size());
    n.length = pos_ - start;
    prog_->units.insert(prog_->units.end(), s_ + start, s_ + pos_);
    return Add(n);
  }

  // Groups nest at most this deep (the parser recurses once a level).
  static constexpr int kMaxDepth = 200;
  struct DepthScope {
    explicit DepthScope(int* d) : d_(d) { ++*d_; }
    ~DepthScope() { --*d_; }
    int* d_;
  };

  const uint16_t* s_;
  int32_t n_;
  int32_t pos_ = 0;
  int32_t groups_ = 0;
  int depth_ = 0;
  bool error_ = false;
  bool tooDeep_ = false;  // groups nested beyond kMaxDepth
  js_RegProgram* prog_;
};

// ---- Matcher ----

bool ClassTest(const js_RegProgram& p, const RegNode& n, uint16_t u, bool ignoreCase) {
  const uint16_t up = ignoreCase ? js_toUpperChar(u) : u;
  const uint16_t low = ignoreCase ? js_toLowerChar(u) : u;
  for (int32_t i = 0; i < n.length; ++i) {
    const RegItem& it = p.items[n.text + i];
    bool hit = false;
    switch (it.kind) {
      case ITEM_UNIT: hit = u == it.lo || up == it.lo || low == it.lo; break;
      case ITEM_RANGE:
        hit = (up >= it.lo && up <= it.hi) || (low >= it.lo && low <= it.hi) || (u >= it.lo && u <= it.hi);
        break;
      case ITEM_DIGIT: hit = u >= '0' && u <= '9'; break;
      case ITEM_NOT_DIGIT: hit = !(u >= '0' && u <= '9'); break;
      case ITEM_SPACE: hit = IsRegSpace(u); break;
      case ITEM_NOT_SPACE: hit = !IsRegSpace(u); break;
      case ITEM_WORD: hit = IsWordUnit(u); break;
      case ITEM_NOT_WORD: hit = !IsWordUnit(u); break;
      default: break;
    }
    if (hit) return true;
  }
  return false;
}

// What a node may do first: consume one of the units below 256 whose bit is set (units from 256 up are
// left out, so always tried), or match without consuming anything (nullable).
struct StartSet {
  uint64_t bits[4];
  bool nullable;
};

// Sets bit u when the node's own test accepts unit u, for every u below 256.
// The units below 256 of the escapes \d, \s and \w, each as four words of bits.
struct EscapeBits {
  uint64_t digit[4] = {0, 0, 0, 0};
  uint64_t space[4] = {0, 0, 0, 0};
  uint64_t word[4] = {0, 0, 0, 0};
};

const EscapeBits& Escapes() {
  static const EscapeBits bits = [] {
    EscapeBits b;
    for (uint16_t u = 0; u < 256; ++u) {
      const uint64_t bit = uint64_t{1} << (u & 63);
      if (u >= '0' && u <= '9') b.digit[u >> 6] |= bit;
      if (IsRegSpace(u)) b.space[u >> 6] |= bit;
      if (IsWordUnit(u)) b.word[u >> 6] |= bit;
    }
    return b;
  }();
  return bits;
}

// The units below 256 a class accepts when case does not matter to it, item by item (the same answers
// as ClassTest without ignoreCase).
void AddClassUnits(const js_RegProgram& p, const RegNode& n, StartSet* set) {
  const EscapeBits& esc = Escapes();
  uint64_t bits[4] = {0, 0, 0, 0};
  for (int32_t i = 0; i < n.length; ++i) {
    const RegItem& it = p.items[n.text + i];
    const uint64_t* escape = nullptr;
    bool negatedEscape = false;
    switch (it.kind) {
      case ITEM_UNIT:
        if (it.lo < 256) bits[it.lo >> 6] |= uint64_t{1} << (it.lo & 63);
        break;
      case ITEM_RANGE:
        for (uint32_t u = it.lo; u <= it.hi && u < 256; ++u) bits[u >> 6] |= uint64_t{1} << (u & 63);
        break;
      case ITEM_DIGIT:
      case ITEM_NOT_DIGIT: escape = esc.digit; break;
      case ITEM_SPACE:
      case ITEM_NOT_SPACE: escape = esc.space; break;
      case ITEM_WORD:
      case ITEM_NOT_WORD: escape = esc.word; break;
      default: break;
    }
    negatedEscape = it.kind == ITEM_NOT_DIGIT || it.kind == ITEM_NOT_SPACE || it.kind == ITEM_NOT_WORD;
    if (escape) {
      for (int w = 0; w < 4; ++w) bits[w] |= negatedEscape ? ~escape[w] : escape[w];
    }
  }
  for (int w = 0; w < 4; ++w) set->bits[w] |= n.negated ? ~bits[w] : bits[w];
}

void AddUnitsAccepted(const js_RegProgram& p, const RegNode& n, bool ignoreCase, StartSet* set) {
  if (n.kind == REG_LITERAL && !ignoreCase) {
    const uint16_t u = p.units[n.text];
    if (u < 256) set->bits[u >> 6] |= uint64_t{1} << (u & 63);
    return;
  }
  if (n.kind == REG_CLASS && !ignoreCase) {
    AddClassUnits(p, n, set);
    return;
  }
  for (uint16_t u = 0; u < 256; ++u) {
    bool hit;
    if (n.kind == REG_LITERAL) {
      hit = js_equalCharsCase(&u, p.units.data() + n.text, 1, 1) != 0;
    } else if (n.kind == REG_CLASS) {
      hit = ClassTest(p, n, u, ignoreCase) != (n.negated != 0);
    } else {
      hit = !IsLineTerminator(u);
    }
    if (hit) set->bits[u >> 6] |= uint64_t{1} << (u & 63);
  }
}

// The start set of a node from its children's. Children are made before their parents, so one pass in
// node order sees every child first; a node that refers forward, or one whose first step cannot be told
// (a back reference), may start anywhere and match empty, which turns the filter off.
StartSet NodeStartSet(const js_RegProgram& p, const std::vector<StartSet>& sets, int32_t i, bool ignoreCase) {
  const StartSet anything = {{~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}}, true};
  const StartSet empty = {{0, 0, 0, 0}, true};
  const RegNode& n = p.nodes[i];
  const bool aBefore = n.a >= 0 && n.a < i;
  const bool bBefore = n.b >= 0 && n.b < i;
  StartSet s = {{0, 0, 0, 0}, false};
  switch (n.kind) {
    case REG_EMPTY:
    case REG_ASSERTION:
    case REG_LOOKAHEAD:
    case REG_NEGATIVE_LOOKAHEAD: return empty;
    case REG_LITERAL:
      if (n.length <= 0) return empty;
      AddUnitsAccepted(p, n, ignoreCase, &s);
      return s;
    case REG_CLASS:
    case REG_ANY: AddUnitsAccepted(p, n, ignoreCase, &s); return s;
    case REG_GROUP: return aBefore ? sets[n.a] : anything;
    case REG_REPEAT:
      if (n.max == 0) return empty;
      s = aBefore ? sets[n.a] : anything;
      if (n.min == 0) s.nullable = true;
      return s;
    case REG_ALTERNATIVE:
    case REG_SEQUENCE:
      if (!aBefore || !bBefore) return anything;
      s = sets[n.a];
      if (n.kind == REG_ALTERNATIVE || sets[n.a].nullable) {
        for (int w = 0; w < 4; ++w) s.bits[w] |= sets[n.b].bits[w];
        s.nullable = n.kind == REG_ALTERNATIVE ? sets[n.a].nullable || sets[n.b].nullable : sets[n.b].nullable;
      }
      return s;
    default: return anything;
  }
}

// Fills the program's start filter and its required literal: the longest literal run among the
// terms of the top-level sequence (a term there is matched once by every match), when case matters.
void AnalyseProgram(js_RegProgram* p, bool ignoreCase) {
  const auto count = static_cast<int32_t>(p->nodes.size());
  p->startKnown = false;
  p->mustLength = 0;
  if (p->root < 0 || p->root >= count) return;
  std::vector<StartSet> sets(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    sets[i] = NodeStartSet(*p, sets, i, ignoreCase);
    RegNode& n = p->nodes[i];
    if (n.kind == REG_CLASS) {
      n.table = static_cast<int32_t>(p->classTables.size());
      p->classTables.push_back({sets[i].bits[0], sets[i].bits[1], sets[i].bits[2], sets[i].bits[3]});
    }
  }
  const StartSet& root = sets[p->root];
  if (!root.nullable) {
    for (int w = 0; w < 4; ++w) p->startUnits[w] = root.bits[w];
    p->startKnown = true;
  }
  if (ignoreCase) return;
  for (int32_t i = p->root; i >= 0 && i < count;) {
    const RegNode& n = p->nodes[i];
    const int32_t term = n.kind == REG_SEQUENCE ? n.a : i;
    if (term >= 0 && term < count) {
      const RegNode& t = p->nodes[term];
      if (t.kind == REG_LITERAL && t.length > p->mustLength) {
        p->mustText = t.text;
        p->mustLength = t.length;
      }
    }
    if (n.kind != REG_SEQUENCE || n.b >= i) break;
    i = n.b;
  }
}

enum ContKind : uint8_t { CONT_NODE, CONT_GROUP_END, CONT_REPEAT_STEP };
enum FrameKind : uint8_t { FRAME_ALTERNATIVE, FRAME_SKIP, FRAME_LAZY, FRAME_LOOKAHEAD, FRAME_NEGATIVE };

// What must match after a node: a chain through next (-1 ends it).
struct Cont {
  uint8_t kind;
  int32_t node;
  int32_t next;
  int32_t min;
  int32_t max;
  int32_t pos;  // group or iteration start
};

struct State {
  int32_t pos;
  int32_t caps;  // offset of the capture pairs in the capture store
};

struct Frame {
  uint8_t kind;
  int32_t node;
  State state;
  int32_t cont;
  int32_t min;
  int32_t max;
  // the stores' sizes when the frame was pushed: a failure back to it gives the rest back
  size_t conts;
  size_t caps;
};

// The memory of the attempts, kept between them (scans try one position after another); emptied at
// each start and given back when an attempt made it large.
struct MatchStore {
  std::vector<Cont> conts;
  std::vector<Frame> frames;
  std::vector<int32_t> caps;

  void Begin() {
    conts.clear();
    frames.clear();
    caps.clear();
  }
  void End() {
    constexpr size_t kKeep = 256u << 10;
    if (conts.capacity() * sizeof(Cont) + frames.capacity() * sizeof(Frame) + caps.capacity() * sizeof(int32_t) >
        kKeep) {
      std::vector<Cont>().swap(conts);
      std::vector<Frame>().swap(frames);
      std::vector<int32_t>().swap(caps);
    }
  }
};

class Matcher {
 public:
  Matcher(js_Context* cx, const js_RegExp* re, const uint16_t* subject, int32_t length, MatchStore& store)
      : cx_(cx),
        p_(*re->program),
        ncap_(re->captureCount),
        s_(subject),
        n_(length),
        ic_(re->ignoreCase != 0),
        ml_(re->multiline != 0),
        store_(store) {}
  ~Matcher() { store_.End(); }

  // 1 matched, 0 not, -1 with an exception pending. The attempt moves between three modes: running a
  // node, going on after a node that succeeded (with its continuation), and backtracking after a failure.
  int Run(int32_t index, js_Match* out) {
    store_.Begin();
    Cursor c{{index, NewCaps(-1)}, p_.root, -1, RUN};
    for (int32_t steps = 1;; ++steps) {
      if (!WithinLimits(steps)) return -1;
      switch (c.mode) {
        case RUN: RunNode(&c); break;
        case SUCCEED:
          if (Succeed(&c)) {
            out->end = c.st.pos;
            out->captures.assign(caps_.begin() + c.st.caps, caps_.begin() + c.st.caps + 2 * ncap_);
            return 1;
          }
          break;
        case FAIL:
          if (!Backtrack(&c)) return 0;
          break;
      }
    }
  }

 private:
  enum Mode { RUN, SUCCEED, FAIL };
  // Where an attempt stands: the subject position with the captures, the node to run, the continuation
  // to go on with, and the mode.
  struct Cursor {
    State st;
    int32_t node;
    int32_t k;
    Mode mode;
  };

  // The step limit, and every 4096 steps the stop request and the instruction budget; false after
  // raising the error that ends the attempt.
  bool WithinLimits(int32_t steps) {
    const bool checkpoint = (steps & 4095) == 0;
    const char* limit = nullptr;
    if (steps > JS_REGEXP_STEP_LIMIT) {
      limit = "regular expression too complex";
    } else if (checkpoint && cx_->stop.load(std::memory_order_relaxed)) {
      limit = "script stopped";
    } else if (checkpoint && cx_->budgetOn && --cx_->budget < 0) {
      cx_->budget = 0;
      limit = "instruction budget exhausted";
    } else if (Memory() > kMatchMemoryLimit) {
      limit = "regular expression too complex";
    }
    if (!limit) return true;
    Abort(limit);
    return false;
  }

  // Runs the cursor's node: it matches at once (SUCCEED or FAIL) or names the next node to run.
  void RunNode(Cursor* c) {
    const RegNode& n = p_.nodes[c->node];
    State& st = c->st;
    switch (n.kind) {
      case REG_EMPTY: c->mode = SUCCEED; break;
      case REG_ALTERNATIVE:
        Push(FRAME_ALTERNATIVE, n.b, st, c->k);
        c->node = n.a;
        break;
      case REG_SEQUENCE:
        c->k = NewCont(CONT_NODE, n.b, c->k);
        c->node = n.a;
        break;
      case REG_GROUP:
        c->k = NewCont(CONT_GROUP_END, c->node, c->k);
        conts_[c->k].pos = st.pos;
        c->node = n.a;
        break;
      case REG_LOOKAHEAD:
      case REG_NEGATIVE_LOOKAHEAD:
        Push(n.kind == REG_LOOKAHEAD ? FRAME_LOOKAHEAD : FRAME_NEGATIVE, c->node, st, c->k);
        c->node = n.a;
        c->k = -1;
        break;
      case REG_LITERAL: {
        const bool hit =
            st.pos + n.length <= n_ && js_equalCharsCase(s_ + st.pos, p_.units.data() + n.text, n.length, ic_ ? 1 : 0);
        if (hit) st.pos += n.length;
        c->mode = hit ? SUCCEED : FAIL;
        break;
      }
      case REG_CLASS:
      case REG_ANY: {
        const bool hit =
            st.pos < n_ && (n.kind == REG_CLASS ? ClassAccepts(n, s_[st.pos]) : !IsLineTerminator(s_[st.pos]));
        if (hit) ++st.pos;
        c->mode = hit ? SUCCEED : FAIL;
        break;
      }
      case REG_ASSERTION: c->mode = Assertion(n.a, st.pos) ? SUCCEED : FAIL; break;
      case REG_BACKREFERENCE: c->mode = BackReference(n.a, &st) ? SUCCEED : FAIL; break;
      case REG_REPEAT: c->mode = Repeat(c->node, n.min, n.max, &st, &c->node, &c->k) ? RUN : SUCCEED; break;
      default: c->mode = FAIL; break;
    }
  }

  // Goes on after a success with the cursor's continuation; true when nothing is left to match (the
  // attempt matched).
  bool Succeed(Cursor* c) {
    State& st = c->st;
    if (c->k < 0) {
      // the continuation ran out: choices left open are dropped up to a lookahead
      while (!frames_.empty()) {
        const Frame f = frames_.back();
        frames_.pop_back();
        if (f.kind == FRAME_LOOKAHEAD) {
          st.pos = f.state.pos;
          c->k = f.cont;
          return false;
        }
        if (f.kind == FRAME_NEGATIVE) {
          c->mode = FAIL;
          return false;
        }
      }
      return true;
    }
    const Cont k = conts_[c->k];
    switch (k.kind) {
      case CONT_NODE:
        c->node = k.node;
        c->k = k.next;
        c->mode = RUN;
        break;
      case CONT_GROUP_END: {
        const int32_t group = p_.nodes[k.node].b;
        st.caps = CopyCaps(st.caps);
        if (group >= 1 && group <= ncap_) {
          caps_[st.caps + 2 * (group - 1)] = k.pos;
          caps_[st.caps + 2 * (group - 1) + 1] = st.pos;
        }
        c->k = k.next;
        break;
      }
      case CONT_REPEAT_STEP:
        if (k.min == 0 && st.pos == k.pos) {
          c->mode = FAIL;
          break;
        }
        c->k = k.next;
        c->mode = Repeat(k.node, k.min > 0 ? k.min - 1 : 0, k.max > 0 ? k.max - 1 : k.max, &st, &c->node, &c->k)
                      ? RUN
                      : SUCCEED;
        break;
      default: c->mode = FAIL; break;
    }
    return false;
  }

  // After a failure: resumes the innermost open choice; false when none is left (no match here).
  bool Backtrack(Cursor* c) {
    if (frames_.empty()) return false;
    const Frame f = frames_.back();
    frames_.pop_back();
    conts_.resize(f.conts);
    caps_.resize(f.caps);
    switch (f.kind) {
      case FRAME_ALTERNATIVE:
        c->node = f.node;
        c->st = f.state;
        c->k = f.cont;
        c->mode = RUN;
        break;
      case FRAME_LAZY: {
        const RegNode& r = p_.nodes[f.node];
        c->st = f.state;
        c->st.caps = ResetCaps(c->st.caps, r);
        c->node = r.a;
        c->k = f.cont;
        c->mode = RUN;
        break;
      }
      case FRAME_SKIP:
      case FRAME_NEGATIVE:
        c->st = f.state;
        c->k = f.cont;
        c->mode = SUCCEED;
        break;
      default: break;  // a failed lookahead fails on
    }
    return true;
  }

  bool ClassAccepts(const RegNode& n, uint16_t u) const {
    if (u < 256 && n.table >= 0) return ((p_.classTables[n.table][u >> 6] >> (u & 63)) & 1) != 0;
    return ClassTest(p_, n, u, ic_) != (n.negated != 0);
  }

  int Abort(const char* text) {
    js_Object* e = js_newErrorText(cx_, text, JS_ATOM_InternalError);
    if (e) {
      cx_->exception = js_objectValue(e);
    } else {
      OutOfMemory(cx_);
    }
    return -1;
  }

  size_t Memory() const {
    return conts_.size() * sizeof(Cont) + frames_.size() * sizeof(Frame) + caps_.size() * sizeof(int32_t);
  }

  int32_t NewCaps(int32_t fill) {
    const auto at = static_cast<int32_t>(caps_.size());
    caps_.insert(caps_.end(), static_cast<size_t>(2 * ncap_), fill);
    return at;
  }
  int32_t CopyCaps(int32_t from) {
    const auto at = static_cast<int32_t>(caps_.size());
    for (int32_t i = 0; i < 2 * ncap_; ++i) caps_.push_back(caps_[from + i]);
    return at;
  }
  int32_t ResetCaps(int32_t from, const RegNode& r) {
    if (r.capCount <= 0) return from;
    const int32_t at = CopyCaps(from);
    for (int32_t g = r.capFirst; g < r.capFirst + r.capCount && g < ncap_; ++g) {
      caps_[at + 2 * g] = -1;
      caps_[at + 2 * g + 1] = -1;
    }
    return at;
  }

  int32_t NewCont(uint8_t kind, int32_t node, int32_t next) {
    Cont c{kind, node, next, 0, 0, 0};
    conts_.push_back(c);
    return static_cast<int32_t>(conts_.size() - 1);
  }

  void Push(uint8_t kind, int32_t node, State st, int32_t cont, int32_t min = 0, int32_t max = 0) {
    Frame f{kind, node, st, cont, min, max, conts_.size(), caps_.size()};
    frames_.push_back(f);
  }

  bool Assertion(int32_t which, int32_t pos) const {
    switch (which) {
      case '^': return pos == 0 || (ml_ && pos <= n_ && IsLineTerminator(s_[pos - 1]));
      case '$': return pos == n_ || (ml_ && pos < n_ && IsLineTerminator(s_[pos]));
      case 'b':
      case 'B': {
        const bool before = pos > 0 && pos <= n_ && IsWordUnit(s_[pos - 1]);
        const bool at = pos < n_ && IsWordUnit(s_[pos]);
        return (before != at) == (which == 'b');
      }
      default: return false;
    }
  }

  bool BackReference(int32_t n, State* st) const {
    if (n < 1 || n > ncap_) return false;
    const int32_t a = caps_[st->caps + 2 * (n - 1)];
    const int32_t b = caps_[st->caps + 2 * (n - 1) + 1];
    if (a < 0 || b < a) return true;
    const int32_t len = b - a;
    if (st->pos + len > n_ || !js_equalCharsCase(s_ + st->pos, s_ + a, len, ic_ ? 1 : 0)) return false;
    st->pos += len;
    return true;
  }

  // Starts a repeat of the node with the counts: true when the atom runs next (node and k set), false
  // when the state succeeds with k as it is.
  bool Repeat(int32_t repeatNode, int32_t min, int32_t max, State* st, int32_t* node, int32_t* k) {
    const RegNode& r = p_.nodes[repeatNode];
    if (max == 0) return false;
    const int32_t step = NewCont(CONT_REPEAT_STEP, repeatNode, *k);
    conts_[step].min = min;
    conts_[step].max = max;
    conts_[step].pos = st->pos;
    if (min == 0 && !r.greedy) {
      Push(FRAME_LAZY, repeatNode, *st, step);
      return false;
    }
    if (min == 0) Push(FRAME_SKIP, repeatNode, *st, *k);
    st->caps = ResetCaps(st->caps, r);
    *node = r.a;
    *k = step;
    return true;
  }

  js_Context* cx_;
  const js_RegProgram& p_;
  int32_t ncap_;
  const uint16_t* s_;
  int32_t n_;
  bool ic_;
  bool ml_;
  MatchStore& store_;
  std::vector<Cont>& conts_ = store_.conts;
  std::vector<Frame>& frames_ = store_.frames;
  std::vector<int32_t>& caps_ = store_.caps;
};

// ---- The RegExp object ----

js_Value RegExpGet(js_Context* cx, js_Object* obj, js_Value key) {
  auto* re = reinterpret_cast<js_RegExp*>(obj);
  if (key == js_predefinedAtom(JS_ATOM_source)) return re->source;
  if (key == js_predefinedAtom(JS_ATOM_global) || key == js_predefinedAtom(JS_ATOM_global2)) {
    return js_boolean(re->global != 0);
  }
  if (key == js_predefinedAtom(JS_ATOM_ignoreCase)) return js_boolean(re->ignoreCase != 0);
  if (key == js_predefinedAtom(JS_ATOM_multiline)) return js_boolean(re->multiline != 0);
  if (key == js_predefinedAtom(JS_ATOM_lastIndex)) return js_newNumber(cx, re->lastIndex);
  return js_getOwnProperty(obj, key);
}

void RegExpPut(js_Context* cx, js_Object* obj, js_Value key, js_Value value) {
  auto* re = reinterpret_cast<js_RegExp*>(obj);
  if (key == js_predefinedAtom(JS_ATOM_lastIndex)) {
    const double d = js_valueToDouble(js_toNumber(cx, value));
    re->lastIndex = std::isfinite(d) ? d : 0;
    return;
  }
  js_defineOrRaise(cx, obj, key, value, JS_PROP_KEEP);
}

int RegExpCanPut(js_Context* cx, js_Object* obj, js_Value key) {
  (void)cx;
  if (key == js_predefinedAtom(JS_ATOM_lastIndex)) return 1;
  if (key == js_predefinedAtom(JS_ATOM_source) || key == js_predefinedAtom(JS_ATOM_global) ||
      key == js_predefinedAtom(JS_ATOM_ignoreCase) || key == js_predefinedAtom(JS_ATOM_multiline)) {
    return 0;
  }
  return js_ownWritable(obj, key);
}

void RegExpMark(void* cell) {
  js_objectMark(cell);
  js_mark(static_cast<js_RegExp*>(cell)->source);
}

void RegExpFinalize(void* cell) {
  auto* re = static_cast<js_RegExp*>(cell);
  delete re->program;
  re->program = nullptr;
  js_objectFinalize(cell);
}

// The RegExp converted to a string: "/" source "/" and the flags.
js_Value RegExpText(js_Context* cx, const js_RegExp* re) {
  std::vector<uint16_t> u{'/'};
  const js_String* s = js_stringOf(re->source);
  if (js_stringChars(s)) u.insert(u.end(), js_stringChars(s), js_stringChars(s) + s->length);
  u.push_back('/');
  if (re->global) u.push_back('g');
  if (re->ignoreCase) u.push_back('i');
  if (re->multiline) u.push_back('m');
  js_Value v = js_newStringFromChars(cx, u.data(), static_cast<int>(u.size()));
  if (!js_isString(v)) OutOfMemory(cx);
  return js_isString(v) ? v : JS_UNDEFINED;
}

// The message of a pattern whose groups nest too deeply: why, and the start of the expression's text
// (the whole text may be very long).
js_Value TooDeepMessage(js_Context* cx, const js_String* text) {
  constexpr int kShown = 32;
  std::vector<uint16_t> u;
  for (const char* c = "regular expression nested too deeply: "; *c; ++c) u.push_back(static_cast<uint8_t>(*c));
  const int shown = text->length > kShown ? kShown : text->length;
  u.insert(u.end(), js_stringChars(text), js_stringChars(text) + shown);
  if (shown < text->length) u.insert(u.end(), 3, '.');
  js_Value v = js_newStringFromChars(cx, u.data(), static_cast<int>(u.size()));
  if (!js_isString(v)) OutOfMemory(cx);
  return js_isString(v) ? v : JS_UNDEFINED;
}

void SyntaxError(js_Context* cx, js_Value message) {
  if (Failed(cx)) return;
  js_Object* e = js_newError(cx, message, JS_ATOM_SyntaxError);
  if (e) {
    cx->exception = js_objectValue(e);
  } else {
    OutOfMemory(cx);
  }
}

// The global RegExp constructor of the context, or NULL.
js_Object* GlobalRegExp(js_Context* cx) {
  if (!js_isObject(cx->global)) return nullptr;
  js_Value v = js_getProperty(cx, cx->global, js_predefinedAtom(JS_ATOM_RegExp));
  return js_isObject(v) ? js_objectOf(v) : nullptr;
}

// "$1" to "$9" of the global RegExp get a match's first nine captures.
void SetLegacyCaptures(js_Context* cx, js_Value subject, const js_Match& m) {
  js_Object* ctor = GlobalRegExp(cx);
  if (!ctor) return;
  js_RootGuard guard(cx);
  guard.push(js_objectValue(ctor));
  for (int k = 1; k <= 9 && k <= m.captureCount(); ++k) {
    js_Value v = js_captureValue(cx, subject, m, k);
    if (Failed(cx)) return;
    if (v == JS_UNDEFINED) v = js_emptyString();
    guard.push(v);
    char name[3] = {'$', static_cast<char>('0' + k), 0};
    js_Value key = js_atomizeName(cx, name);
    if (!js_isString(key)) return;
    js_defineProperty(ctor, key, v, JS_PROP_PERMANENT);
  }
}

js_RegExp* ThisRegExp(js_Context* cx, const js_CallRecord* call) {
  js_RegExp* re = js_regExpOf(call->thisv);
  if (!re) js_throwTypeError(cx, JS_UNDEFINED);
  return re;
}

// The subject of exec and test: the argument, or without one the global RegExp's "input".
js_Value Subject(js_Context* cx, const js_CallRecord* call) {
  js_Value v = call->args[0];
  if (call->argc < 1) {
    js_Object* ctor = GlobalRegExp(cx);
    v = ctor ? js_getProperty(cx, js_objectValue(ctor), js_predefinedAtom(JS_ATOM_input)) : JS_UNDEFINED;
    if (v == JS_NOVALUE) v = JS_UNDEFINED;
  }
  return js_toString(cx, v);
}

js_Value RegExpConstructor(js_Context* cx, const js_CallRecord* call) {
  return js_toRegExp(cx, call->args[0], call->args[1], call->construct);
}

// exec and test: the match on the subject text of the arguments; test wants no result array.
js_Value ExecOnSubject(js_Context* cx, const js_CallRecord* call, int wantArray) {
  js_RegExp* re = ThisRegExp(cx, call);
  if (!re) return JS_UNDEFINED;
  js_RootGuard guard(cx);
  js_Value s = Subject(cx, call);
  if (Failed(cx)) return JS_UNDEFINED;
  guard.push(s);
  return js_regexpExec(cx, re, s, wantArray);
}

js_Value RegExpExecNative(js_Context* cx, const js_CallRecord* call) { return ExecOnSubject(cx, call, 1); }

js_Value RegExpTestNative(js_Context* cx, const js_CallRecord* call) {
  js_Value r = ExecOnSubject(cx, call, 0);
  if (Failed(cx)) return JS_UNDEFINED;
  return js_boolean(r != JS_NULL);
}

js_Value RegExpToStringNative(js_Context* cx, const js_CallRecord* call) {
  js_RegExp* re = ThisRegExp(cx, call);
  if (!re) return JS_UNDEFINED;
  return RegExpText(cx, re);
}

const js_MethodSpec kRegExpMethods[] = {
    {"exec", RegExpExecNative, 1},
    {"test", RegExpTestNative, 1},
    {"toString", RegExpToStringNative, 0},
};

}  // namespace

const js_Class js_regexpClass = {"regexp",  JS_CLASS_REGEXP, RegExpMark,   RegExpFinalize,
                                 RegExpGet, RegExpPut,       RegExpCanPut, nullptr};

void js_initRegExpPools() { js_registerClassPool(&js_regexpClass, sizeof(js_RegExp), 16, 16); }

js_RegExp* js_regExpOf(js_Value v) {
  if (!js_isObject(v) || js_classOf(js_objectOf(v)) != &js_regexpClass) return nullptr;
  return reinterpret_cast<js_RegExp*>(js_objectOf(v));
}

int js_initRegExpClass(js_Context* cx, js_Object* global) {
  js_RootGuard guard(cx);
  js_Object* proto = js_newObject(cx, JS_ATOM_Object, js_standardPrototype(JS_ATOM_Object));
  if (!proto) return 0;
  guard.push(js_objectValue(proto));
  js_NativeFunction* ctor = js_initStandardClass(cx, global, JS_ATOM_RegExp, proto, RegExpConstructor, 2,
                                                 kRegExpMethods, static_cast<int>(std::size(kRegExpMethods)));
  if (!ctor) return 0;
  for (int k = 1; k <= 9; ++k) {
    char n[3] = {'$', static_cast<char>('0' + k), 0};
    js_defineNamed(cx, &ctor->header, n, js_emptyString(), 0, 0);
  }
  return !Failed(cx);
}

js_RegExp* js_newRegExp(js_Context* cx, js_Value source, js_Value flags) {
  js_RootGuard guard(cx);
  guard.push(source);
  guard.push(flags);
  auto* re = static_cast<js_RegExp*>(js_allocCell(cx, JS_CLASS_REGEXP));
  if (!re) return nullptr;
  js_initObject(&re->header, JS_ATOM_RegExp, js_standardPrototype(JS_ATOM_RegExp));
  re->source = js_isString(source) ? source : js_emptyString();
  re->program = nullptr;
  re->lastIndex = 0;
  re->captureCount = 0;
  re->global = re->ignoreCase = re->multiline = 0;
  if (js_isString(flags)) {
    const js_String* f = js_stringOf(flags);
    for (int i = 0; i < f->length; ++i) {
      const uint16_t c = js_stringChars(f)[i];
      if (c == 'g') {
        re->global = 1;
      } else if (c == 'i') {
        re->ignoreCase = 1;
      } else if (c == 'm') {
        re->multiline = 1;
      } else {
        guard.push(js_objectValue(&re->header));
        SyntaxError(cx, flags);
        break;
      }
    }
  }
  return re;
}

int js_compileRegExp(js_Context* cx, js_RegExp* re) {
  auto* prog = new (std::nothrow) js_RegProgram;
  if (!prog) {
    OutOfMemory(cx);
    return 0;
  }
  const js_String* s = js_stringOf(re->source);
  Parser parser(js_stringChars(s), s->length, prog);
  try {
    prog->root = parser.Parse();
  } catch (const std::bad_alloc&) {
    delete prog;
    OutOfMemory(cx);
    return 0;
  }
  try {
    AnalyseProgram(prog, re->ignoreCase != 0);
  } catch (const std::bad_alloc&) {
    prog->startKnown = false;
    prog->mustLength = 0;
    for (RegNode& n : prog->nodes) n.table = -1;
  }
  delete re->program;
  re->program = prog;
  re->captureCount = parser.groups();
  if (parser.error()) {
    js_RootGuard guard(cx);
    guard.push(js_objectValue(&re->header));
    js_Value text = RegExpText(cx, re);
    if (js_isString(text) && parser.tooDeep()) text = TooDeepMessage(cx, js_stringOf(text));
    if (js_isString(text)) {
      guard.push(text);
      SyntaxError(cx, text);
    }
  }
  return 1;
}

js_Value js_toRegExp(js_Context* cx, js_Value pattern, js_Value flags, int construct) {
  js_RootGuard guard(cx);
  js_RegExp* from = js_regExpOf(pattern);
  if (from && !construct && flags == JS_UNDEFINED) return pattern;
  if (from && flags != JS_UNDEFINED) return js_throwTypeError(cx, JS_UNDEFINED);
  js_Value source;
  js_Value flagText = JS_UNDEFINED;
  if (from) {
    source = from->source;
  } else {
    source = pattern == JS_UNDEFINED ? js_emptyString() : js_toString(cx, pattern);
    if (Failed(cx)) return JS_UNDEFINED;
    guard.push(source);
    if (flags != JS_UNDEFINED) {
      flagText = js_toString(cx, flags);
      if (Failed(cx)) return JS_UNDEFINED;
      guard.push(flagText);
    }
  }
  js_RegExp* re = js_newRegExp(cx, source, flagText);
  if (!re) return JS_UNDEFINED;
  guard.push(js_objectValue(&re->header));
  if (from) {
    re->global = from->global;
    re->ignoreCase = from->ignoreCase;
    re->multiline = from->multiline;
  }
  if (Failed(cx)) return JS_UNDEFINED;
  js_compileRegExp(cx, re);
  if (Failed(cx)) return JS_UNDEFINED;
  return js_objectValue(&re->header);
}

namespace {

// Whether an attempt at index can match at all by the program's start filter.
bool MayStartAt(const js_RegProgram& p, const uint16_t* chars, int32_t length, int32_t index) {
  if (!p.startKnown) return true;
  if (index >= length) return false;
  const uint16_t u = chars[index];
  return u >= 256 || ((p.startUnits[u >> 6] >> (u & 63)) & 1) != 0;
}

// The last position from which the required literal occurs in the subject at or after from; -1 when it
// does not (no match can start past that position, since the literal lies inside the match).
int32_t LastRequiredLiteral(const js_RegProgram& p, const uint16_t* chars, int32_t length, int32_t from) {
  const uint16_t* lit = p.units.data() + p.mustText;
  for (int32_t i = length - p.mustLength; i >= from; --i) {
    if (chars[i] == lit[0] && js_equalChars(chars + i, lit, p.mustLength)) return i;
  }
  return -1;
}

// Tries the attempts of a RegExp at from, from + 1, ... up to last: 1 with *at the first position that
// matched, 0 when none did, -1 with an exception pending. Positions the start filter or the required
// literal rule out are passed over without an attempt.
int SearchProgram(js_Context* cx, js_RegExp* re, js_Value subject, int32_t from, int32_t last, js_Match* match,
                  int32_t* at) {
  if (!re->program && !js_compileRegExp(cx, re)) return -1;
  if (!re->program || re->program->root < 0) return 0;
  const js_RegProgram& p = *re->program;
  const js_String* s = js_stringOf(subject);
  const uint16_t* chars = js_stringChars(s);
  if (p.mustLength > 0 && last >= from) {
    const int32_t lastLiteral = LastRequiredLiteral(p, chars, s->length, from);
    if (lastLiteral < last) last = lastLiteral;
  }
  int r = 0;
  int32_t i = from;
  try {
    static thread_local MatchStore store;
    Matcher m(cx, re, chars, s->length, store);
    for (; i <= last; ++i) {
      if (!MayStartAt(p, chars, s->length, i)) continue;
      r = m.Run(i, match);
      if (r != 0) break;
    }
  } catch (const std::bad_alloc&) {
    OutOfMemory(cx);
    return -1;
  }
  if (r <= 0) return r;
  *at = i;
  if (re->captureCount > 0) {
    js_RootGuard guard(cx);
    guard.push(js_objectValue(&re->header));
    guard.push(subject);
    SetLegacyCaptures(cx, subject, *match);
    if (Failed(cx)) return -1;
  }
  return 1;
}

}  // namespace

int js_regexpMatchAt(js_Context* cx, js_Value pattern, js_Value subject, int32_t index, js_Match* match) {
  int32_t at = 0;
  return js_regexpSearch(cx, pattern, subject, index, index, match, &at);
}

int js_regexpSearch(js_Context* cx, js_Value pattern, js_Value subject, int32_t from, int32_t last, js_Match* match,
                    int32_t* at) {
  const js_String* s = js_stringOf(subject);
  if (from < 0) from = 0;
  if (last > s->length) last = s->length;
  if (from > last) return 0;
  js_RegExp* re = js_regExpOf(pattern);
  if (re) return SearchProgram(cx, re, subject, from, last, match, at);
  if (!js_isString(pattern)) return 0;
  const js_String* p = js_stringOf(pattern);
  const uint16_t* chars = js_stringChars(s);
  for (int32_t i = from; i <= last && i + p->length <= s->length; ++i) {
    if (p->length == 0 || js_equalChars(chars + i, js_stringChars(p), p->length)) {
      match->end = i + p->length;
      match->captures.clear();
      *at = i;
      return 1;
    }
  }
  return 0;
}

js_Value js_captureValue(js_Context* cx, js_Value subject, const js_Match& match, int index) {
  if (index < 1 || index > match.captureCount()) return JS_UNDEFINED;
  const int32_t a = match.captures[2 * (index - 1)];
  const int32_t b = match.captures[2 * (index - 1) + 1];
  if (a < 0 || b < a) return JS_UNDEFINED;
  js_Value v = js_newStringFromChars(cx, js_stringChars(js_stringOf(subject)) + a, b - a);
  if (!js_isString(v)) {
    OutOfMemory(cx);
    return JS_UNDEFINED;
  }
  return v;
}

js_Value js_regexpExec(js_Context* cx, js_RegExp* re, js_Value subject, int wantArray, js_Match* match,
                       int32_t* startOut) {
  js_RootGuard guard(cx);
  guard.push(js_objectValue(&re->header));
  guard.push(subject);
  js_Match local;
  js_Match& m = match ? *match : local;
  const int32_t length = js_stringOf(subject)->length;
  int64_t i = 0;
  if (re->global) {
    const double li = re->lastIndex;
    i = li > 2147483647.0 ? 2147483647 : static_cast<int64_t>(std::trunc(li));
  }
  int32_t start = 0;
  const int r = i < 0 || i > length ? 0
                                    : js_regexpSearch(cx, js_objectValue(&re->header), subject, static_cast<int32_t>(i),
                                                      length, &m, &start);
  if (r < 0) return JS_UNDEFINED;
  if (r == 0) {
    re->lastIndex = 0;
    return JS_NULL;
  }
  if (startOut) *startOut = start;
  if (re->global) re->lastIndex = m.end;
  js_Value text = js_newStringFromChars(cx, js_stringChars(js_stringOf(subject)) + start, m.end - start);
  if (!js_isString(text)) {
    OutOfMemory(cx);
    return JS_UNDEFINED;
  }
  if (!wantArray) return text;
  guard.push(text);
  js_Object* array = js_newResultArray(cx);
  if (!array) return JS_UNDEFINED;
  const js_Value av = js_objectValue(array);
  guard.push(av);
  js_putProperty(cx, av, js_predefinedAtom(JS_ATOM_index), js_makeInt(start));
  js_putProperty(cx, av, js_predefinedAtom(JS_ATOM_input), subject);
  if (!js_resultArrayAppend(cx, array, text)) return JS_UNDEFINED;
  for (int k = 1; k <= re->captureCount; ++k) {
    js_Value c = js_captureValue(cx, subject, m, k);
    if (Failed(cx) || !js_resultArrayAppend(cx, array, c)) return JS_UNDEFINED;
  }
  return Failed(cx) ? JS_UNDEFINED : av;
}
