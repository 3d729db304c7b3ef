// The source reader and the lexer.
#include "browser/script/jsLexer.h"

#include <iterator>

#include "browser/host/os/EMem.h"
#include "browser/script/jsNumber.h"

namespace {

// ---- keywords ----

struct KeywordRow {
  KeywordRow* next;
  // Zero, like length, until js_initKeywords fills both in. The hash must be built by the same
  // formula as in js_lexIdentifier, or no keyword would be found.
  uint32_t hash;
  uint16_t length;
  uint16_t token;
  const char* name;
};

// The order of rows does not matter, since lookup goes through the buckets. The longest name,
// "synchronized", has 12 letters, and js_lexIdentifier relies on that limit.
KeywordRow gKeywords[] = {
    {nullptr, 0, 0, JS_TOK_BREAK, "break"},
    {nullptr, 0, 0, JS_TOK_CASE, "case"},
    {nullptr, 0, 0, JS_TOK_CATCH, "catch"},
    {nullptr, 0, 0, JS_TOK_CONTINUE, "continue"},
    {nullptr, 0, 0, JS_TOK_DEFAULT, "default"},
    {nullptr, 0, 0, JS_TOK_DELETE, "delete"},
    {nullptr, 0, 0, JS_TOK_DO, "do"},
    {nullptr, 0, 0, JS_TOK_ELSE, "else"},
    {nullptr, 0, 0, JS_TOK_FINALLY, "finally"},
    {nullptr, 0, 0, JS_TOK_FOR, "for"},
    {nullptr, 0, 0, JS_TOK_FUNCTION, "function"},
    {nullptr, 0, 0, JS_TOK_IF, "if"},
    {nullptr, 0, 0, JS_TOK_IN, "in"},
    {nullptr, 0, 0, JS_TOK_INSTANCEOF, "instanceof"},
    {nullptr, 0, 0, JS_TOK_NEW, "new"},
    {nullptr, 0, 0, JS_TOK_RETURN, "return"},
    {nullptr, 0, 0, JS_TOK_SWITCH, "switch"},
    {nullptr, 0, 0, JS_TOK_THIS, "this"},
    {nullptr, 0, 0, JS_TOK_THROW, "throw"},
    {nullptr, 0, 0, JS_TOK_TRY, "try"},
    {nullptr, 0, 0, JS_TOK_TYPEOF, "typeof"},
    {nullptr, 0, 0, JS_TOK_VAR, "var"},
    {nullptr, 0, 0, JS_TOK_VOID, "void"},
    {nullptr, 0, 0, JS_TOK_WHILE, "while"},
    {nullptr, 0, 0, JS_TOK_WITH, "with"},
    {nullptr, 0, 0, JS_TOK_NULL, "null"},
    {nullptr, 0, 0, JS_TOK_TRUE, "true"},
    {nullptr, 0, 0, JS_TOK_FALSE, "false"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "abstract"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "boolean"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "byte"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "char"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "class"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "const"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "debugger"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "double"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "enum"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "export"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "extends"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "final"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "float"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "goto"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "implements"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "import"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "int"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "interface"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "long"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "native"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "package"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "private"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "protected"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "public"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "short"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "static"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "super"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "synchronized"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "throws"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "transient"},
    {nullptr, 0, 0, JS_TOK_RESERVED, "volatile"},
};
static_assert(std::size(gKeywords) == 59);

constexpr int kKeywordBuckets = 31;
KeywordRow* gBuckets[kKeywordBuckets];
bool gKeywordsReady = false;

// Needs js_initKeywords to have run: with empty buckets every word comes back as JS_TOK_IDENT.
// Hash and length are compared before the characters, so a different word that merely shares the
// bucket is rejected cheaply.
int FindKeyword(const uint16_t* units, int length, uint32_t hash) {
  for (KeywordRow* k = gBuckets[hash % kKeywordBuckets]; k; k = k->next) {
    if (k->hash == hash && k->length == length && js_equalCharsAscii(units, k->name, length)) return k->token;
  }
  return JS_TOK_IDENT;
}

// ---- the reader ----

bool IsBreak(int c) { return c == 0x0A || c == 0x0D || c == 0x2028 || c == 0x2029; }

// The end is sticky: after the first negative read atEnd is set and the read function is not
// called again. Only successful reads count in position.
int ReadByte(js_Reader* r) {
  if (r->atEnd) return -1;
  int b = r->read(r->arg);
  if (b < 0) {
    r->atEnd = 1;
    return -1;
  }
  ++r->position;
  return b;
}

// Decodes one character into the lookahead; 0 at the end of input (nothing added).
int js_decodeChar(js_Reader* r) {
  // A full lookahead also answers 0, so a 0 here does not by itself prove that the input has
  // ended.
  if (r->count >= JS_LOOKAHEAD) return 0;
  int c = ReadByte(r);
  if (c < 0) return 0;
  uint16_t second = 0;
  bool pair = false;
  switch (r->encoding) {
    // The lead byte gives the number of following bytes, and each of those adds its low 6 bits. E2
    // 82 AC starts with 2, becomes 0x82 and then 0x20AC. A byte that opens no sequence stands for
    // its own value, and a sequence cut off by the end keeps the bits read so far.
    case JS_ENC_UTF8: {
      int more = 0;
      uint32_t u = static_cast<uint32_t>(c);
      if ((c & 0xE0) == 0xC0) {
        more = 1;
        u = c & 0x1F;
      } else if ((c & 0xF0) == 0xE0) {
        more = 2;
        u = c & 0x0F;
      } else if ((c & 0xF8) == 0xF0) {
        more = 3;
        u = c & 0x07;
      }
      for (int i = 0; i < more; ++i) {
        int b = ReadByte(r);
        if (b < 0) break;
        u = (u << 6) | (static_cast<uint32_t>(b) & 0x3F);
      }
      // Characters above 0xFFFF become a surrogate pair. For U+1F600, v is 0xF600, so the halves
      // are 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00. The 20-bit mask keeps the first
      // half within 0xD800 to 0xDBFF.
      if (u > 0xFFFF) {
        uint32_t v = (u - 0x10000) & 0xFFFFF;
        c = 0xD800 + static_cast<int>(v >> 10);
        second = static_cast<uint16_t>(0xDC00 + (v & 0x3FF));
        pair = true;
      } else {
        c = static_cast<int>(u);
      }
      break;
    }
    case JS_ENC_UTF16BE: {
      int b = ReadByte(r);
      // When the input ends in the middle of a unit, the missing byte counts as 0.
      c = ((c & 0xFF) << 8) | (b < 0 ? 0 : b & 0xFF);
      break;
    }
    case JS_ENC_UTF16LE: {
      int b = ReadByte(r);
      c = (c & 0xFF) | ((b < 0 ? 0 : b & 0xFF) << 8);
      break;
    }
    case JS_ENC_DBCS:
      if (c & 0x80) {
        int b = ReadByte(r);
        c = ((c & 0xFF) << 8) | (b < 0 ? 0 : b & 0xFF);
      }
      break;
    default: c &= 0xFFFF; break;
  }
  // CR LF yields one LF: CR is stored as LF, then the LF differs from lastRawBreak and is dropped.
  // CR CR yields two, because an equal terminator starts a new line. In CR LF CR LF the second CR
  // equals the remembered one, so two lines result. A dropped terminator returns 1 with nothing
  // added, which is why js_peekChar loops on count.
  if (IsBreak(c)) {
    // a terminator that differs from the first of its run folds into that one
    if (r->lastRawBreak >= 0 && r->lastRawBreak != c) return 1;
    r->lastRawBreak = c;
    c = 0x0A;
  } else {
    r->lastRawBreak = -1;
  }
  r->look[r->count++] = static_cast<uint16_t>(c);
  if (pair && r->count < JS_LOOKAHEAD) r->look[r->count++] = second;
  return 1;
}

}  // namespace

// Fills in hash and length and pushes each row at the head of its bucket. For "do", h is 100 after
// the "d", then 3700 ^ 111 = 3611, and 3611 % 31 puts the row in bucket 15.
void js_initKeywords() {
  if (gKeywordsReady) return;
  for (KeywordRow*& b : gBuckets) b = nullptr;
  for (KeywordRow& k : gKeywords) {
    uint32_t h = 0;
    int n = 0;
    for (const char* c = k.name; *c; ++c, ++n) h = (h * 37u) ^ static_cast<uint8_t>(*c);
    k.hash = h;
    k.length = static_cast<uint16_t>(n);
    k.next = gBuckets[h % kKeywordBuckets];
    gBuckets[h % kKeywordBuckets] = &k;
  }
  gKeywordsReady = true;
}

// The reader keeps arg as a bare pointer, so whatever it points to must live as long as the
// reader. The fields count, atEnd and position are not assigned here and must therefore come
// zeroed from js_takeBlock.
js_Reader* js_newReader(js_ReadFn read, void* arg, int encoding) {
  if (!read) return nullptr;
  auto* r = static_cast<js_Reader*>(js_takeBlock(sizeof(js_Reader), true));
  if (!r) return nullptr;
  r->read = read;
  r->arg = arg;
  // An encoding outside the enum is read as plain units.
  r->encoding = static_cast<uint8_t>(encoding >= 0 && encoding <= JS_ENC_DBCS ? encoding : JS_ENC_UNITS);
  r->atLineStart = 1;
  r->line = 1;
  r->column = 1;
  // Must not stay 0: js_decodeChar would take 0 for a remembered terminator and fold away the
  // first line break of the text.
  r->lastRawBreak = -1;
  return r;
}

void js_freeReader(js_Reader* r) {
  if (r) E_free(nullptr, r);
}

js_Parser* js_newParser(js_Context* cx, js_Reader* reader) {
  // Held until the text buffer exists, so that the early return does not leak the block. After
  // success the parser owns the reader too, and js_freeParser frees both.
  E_Held held(js_takeBlock(sizeof(js_Parser), true));
  auto* p = static_cast<js_Parser*>(held.get());
  if (!p) return nullptr;
  // the compile's own text: a chunk that finds the pool full collects first
  p->text = js_newTextBuf(true);
  if (!p->text) return nullptr;
  held.release();
  p->cx = cx;
  p->reader = reader;
  p->memoryFailures = js_parseMemoryFailures();
  return p;
}

void js_freeParser(js_Parser* p) {
  if (!p) return;
  js_freeTextBuf(p->text);
  js_freeReader(p->reader);
  if (p->kept) E_free(nullptr, p->kept);
  E_free(nullptr, p);
}

uint16_t js_peekChar(js_Reader* r, int index) {
  if (index < 0 || index >= JS_LOOKAHEAD) return 0;
  // Loops because one decode may add nothing (a folded terminator) or two units (a surrogate
  // pair).
  while (r->count <= index) {
    if (!js_decodeChar(r)) return 0;
  }
  return r->look[index];
}

void js_advance(js_Reader* r, int n) {
  for (int i = 0; i < n; ++i) {
    if (r->count == 0 && !js_decodeChar(r)) return;
    uint16_t c = r->look[0];
    for (int k = 1; k < r->count; ++k) r->look[k - 1] = r->look[k];
    --r->count;
    // Lines are counted on consumption, not on decoding, so looking ahead does not disturb the
    // position of the current token. Terminators are already folded here, so CR LF counts as one
    // line; a surrogate pair counts as two columns.
    if (c == 0x0A) {
      if (r->line < JS_INT_MAX) ++r->line;
      r->column = 1;
      r->atLineStart = 1;
    } else {
      if (r->column < JS_INT_MAX) ++r->column;
      r->atLineStart = 0;
    }
  }
}

// Compares by peeking and advances only after a full match. The text may have at most JS_LOOKAHEAD
// characters, since js_peekChar answers 0 beyond that.
int js_matchAscii(js_Reader* r, const char* text) {
  int n = 0;
  for (; text[n]; ++n) {
    if (js_peekChar(r, n) != static_cast<uint8_t>(text[n]) || (r->count <= n)) return 0;
  }
  js_advance(r, n);
  return 1;
}

// ---- the lexer ----

namespace {

// A peeked 0 alone is ambiguous: a NUL character in the source also reads as 0 but leaves count at
// 1 or more. Only an empty lookahead means the end.
bool AtEnd(js_Reader* r) { return js_peekChar(r, 0) == 0 && r->count == 0; }

bool IsIdentChar(uint16_t c) { return js_isAlnum(c) || c == '_' || c == '$' || c == '\\' || c >= 128; }

// After the backslash: the character the escape stands for (consumed).
uint16_t js_lexEscape(js_Reader* r) {
  uint16_t c = js_curChar(r);
  if (AtEnd(r)) return 0;
  js_nextChar(r);
  switch (c) {
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    case 'u':
    case 'x': {
      // The digits are peeked first and consumed only when all of them are valid. \x41 gives 4 *
      // 16 + 1 = 65, while \xZ gives the letter x and leaves Z as the next character.
      const int digits = c == 'u' ? 4 : 2;
      int value = 0;
      for (int i = 0; i < digits; ++i) {
        int d = js_hexDigit(js_peekChar(r, i));
        if (d < 0) return c;  // the letter itself; the digits stay
        value = value * 16 + d;
      }
      js_advance(r, digits);
      return static_cast<uint16_t>(value);
    }
    default: break;
  }
  // Octal escapes stay within one byte: a first digit up to 3 allows three digits (\377 is 255), a
  // higher one only two, so \400 is \40 (32) followed by the character 0. A character that is no
  // octal digit stands for itself.
  int d = js_octalDigit(c);
  if (d < 0) return c;
  const int maxDigits = d <= 3 ? 3 : 2;
  int value = d;
  for (int i = 1; i < maxDigits; ++i) {
    int e = js_octalDigit(js_curChar(r));
    if (e < 0) break;
    value = value * 8 + e;
    js_nextChar(r);
  }
  return static_cast<uint16_t>(value);
}

// Adds a unit to the token's text; a unit that cannot be kept ends the parse with out of memory rather
// than with a shorter name or string.
void AppendUnit(js_Parser* p, uint16_t unit) {
  // The append's failure is recognised by the length not having grown.
  const int32_t before = p->text->length;
  js_textBufAppend(p->text, unit);
  if (p->text->length == before) js_parseOutOfMemory(p);
}

int js_lexIdentifier(js_Parser* p) {
  js_Reader* r = p->reader;
  js_textBufClear(p->text);
  bool escaped = false;
  uint32_t hash = 0;
  for (;;) {
    uint16_t c = js_curChar(r);
    if (AtEnd(r) || c == 0x0A || js_isSpace(c) || !IsIdentChar(c)) break;
    js_nextChar(r);
    if (c == '\\') {
      escaped = true;
      c = js_lexEscape(r);
    }
    // Computed over the decoded characters, in step with the formula in js_initKeywords.
    hash = (hash * 37u) ^ c;
    AppendUnit(p, c);
  }
  const int length = p->text->length;
  if (length == 0) return JS_TOK_NONE;
  // A word written with an escape is not a keyword, even if it spells one. The limit of 12 is the
  // longest name in gKeywords and the size of units; a longer keyword needs both raised.
  if (escaped || length > 12) return JS_TOK_IDENT;
  uint16_t units[12];
  for (int i = 0; i < length; ++i) units[i] = js_textBufCharAt(p->text, i);
  return FindKeyword(units, length, hash);
}

int js_lexNumber(js_Parser* p) {
  js_Reader* r = p->reader;
  uint16_t c = js_curChar(r);
  if (c == '0' && (js_peekChar(r, 1) == 'x' || js_peekChar(r, 1) == 'X')) {
    js_advance(r, 2);
    js_BinaryDigits bits;
    for (int d; (d = js_hexDigit(js_curChar(r))) >= 0 && !AtEnd(r); js_nextChar(r)) js_addBinaryDigit(&bits, d, 4);
    p->number = js_binaryValue(&bits);
    return JS_TOK_NUMBER;
  }
  // the digits of the integer part, read as decimal and, after a leading 0, as octal too
  js_DecimalDigits decimal;
  if (c == '0' && js_octalDigit(js_peekChar(r, 1)) >= 0) {
    // octal unless an 8 or a 9 turns up among the digits: then the digits were decimal all along
    js_nextChar(r);
    js_BinaryDigits octal;
    for (;;) {
      uint16_t d = js_curChar(r);
      if (AtEnd(r) || js_decimalDigit(d) < 0) break;
      // 018 takes this jump: the 1 is already in both accumulators, the 8 is still unread, and
      // reading goes on as decimal to give 18. 017 never jumps and gives 1 * 8 + 7 = 15, with no
      // fraction or exponent looked for after it.
      if (d >= '8') goto decimalDigits;
      js_addBinaryDigit(&octal, d - '0', 3);
      js_addDecimalDigit(&decimal, d - '0', false);
      js_nextChar(r);
    }
    p->number = js_binaryValue(&octal);
    return JS_TOK_NUMBER;
  }
decimalDigits:
  for (int d; !AtEnd(r) && (d = js_decimalDigit(js_curChar(r))) >= 0; js_nextChar(r))
    js_addDecimalDigit(&decimal, d, false);
  if (js_curChar(r) == '.' && !AtEnd(r)) {
    js_nextChar(r);
    for (int d; !AtEnd(r) && (d = js_decimalDigit(js_curChar(r))) >= 0; js_nextChar(r))
      js_addDecimalDigit(&decimal, d, true);
  }
  int64_t exponent = 0;
  bool negative = false;
  c = js_curChar(r);
  if ((c == 'e' || c == 'E') && !AtEnd(r)) {
    js_nextChar(r);
    c = js_curChar(r);
    if (c == '+' || c == '-') {
      negative = c == '-';
      js_nextChar(r);
    }
    for (int d; !AtEnd(r) && (d = js_decimalDigit(js_curChar(r))) >= 0; js_nextChar(r)) {
      // The exponent stops growing at nine digits, so it cannot overflow, but further digits are
      // still consumed and do not start a new token.
      if (exponent < 100000000) exponent = exponent * 10 + d;
    }
  }
  p->number = js_decimalValue(&decimal, negative ? -exponent : exponent);
  return JS_TOK_NUMBER;
}

int js_lexString(js_Parser* p) {
  js_Reader* r = p->reader;
  const uint16_t quote = js_curChar(r);
  js_nextChar(r);
  js_textBufClear(p->text);
  for (;;) {
    uint16_t c = js_curChar(r);
    if (AtEnd(r) || c == 0x0A) break;  // cut off: what was read so far
    js_nextChar(r);
    // Tested before escapes are decoded, so a quote produced by an escape goes into the text
    // instead of closing the string.
    if (c == quote) break;
    if (c == '\\') {
      if (AtEnd(r)) break;
      c = js_lexEscape(r);
    }
    AppendUnit(p, c);
  }
  return JS_TOK_STRING;
}

void SkipLine(js_Reader* r) {
  while (!AtEnd(r) && js_curChar(r) != 0x0A) js_nextChar(r);
}

// Longest match among the punctuators that are not handled on their own.
int LexPunctuator(js_Reader* r, uint16_t c) {
  // Consumed before the switch, so even an unknown character moves the reader on and the lexer
  // cannot stall on it.
  js_nextChar(r);
  auto next = [&](uint16_t want) {
    if (js_curChar(r) == want && !AtEnd(r)) {
      js_nextChar(r);
      return true;
    }
    return false;
  };
  switch (c) {
    case '{': return JS_TOK_LBRACE;
    case '}': return JS_TOK_RBRACE;
    case '(': return JS_TOK_LPAREN;
    case ')': return JS_TOK_RPAREN;
    case '[': return JS_TOK_LBRACKET;
    case ']': return JS_TOK_RBRACKET;
    case ';': return JS_TOK_SEMI;
    case ',': return JS_TOK_COMMA;
    case '~': return JS_TOK_TILDE;
    case '?': return JS_TOK_QUESTION;
    case ':': return JS_TOK_COLON;
    case '=':
      if (next('=')) return next('=') ? JS_TOK_STRICT_EQ : JS_TOK_EQ;
      return JS_TOK_ASSIGN;
    case '!':
      if (next('=')) return next('=') ? JS_TOK_STRICT_NE : JS_TOK_NE;
      return JS_TOK_BANG;
    case '+':
      if (next('+')) return JS_TOK_INC;
      return next('=') ? JS_TOK_ADD_ASSIGN : JS_TOK_PLUS;
    case '-':
      if (next('-')) return JS_TOK_DEC;
      return next('=') ? JS_TOK_SUB_ASSIGN : JS_TOK_MINUS;
    case '*': return next('=') ? JS_TOK_MUL_ASSIGN : JS_TOK_STAR;
    case '%': return next('=') ? JS_TOK_MOD_ASSIGN : JS_TOK_PERCENT;
    case '&':
      if (next('&')) return JS_TOK_AND;
      return next('=') ? JS_TOK_AND_ASSIGN : JS_TOK_AMP;
    case '|':
      if (next('|')) return JS_TOK_OR;
      return next('=') ? JS_TOK_OR_ASSIGN : JS_TOK_BAR;
    case '^': return next('=') ? JS_TOK_XOR_ASSIGN : JS_TOK_CARET;
    default: return JS_TOK_BAD;
  }
}

}  // namespace

int js_lexToken(js_Parser* p) {
  js_Reader* r = p->reader;
  // Taken before the spaces are skipped, because consuming them clears atLineStart; an indented
  // "-->" still counts as being at the start of its line.
  const bool lineStart = r->atLineStart != 0;
  while (!AtEnd(r) && js_isSpace(js_curChar(r))) js_nextChar(r);
  p->line = r->line;
  p->column = r->column;
  // Reads done minus units still waiting: with one unit per read, 12 reads and 2 waiting units
  // place the token at 10.
  p->position = r->position - r->count;
  if (AtEnd(r)) return JS_TOK_EOF;
  const uint16_t c = js_curChar(r);
  if (c == 0x0A) {
    js_nextChar(r);
    return JS_TOK_NEWLINE;
  }
  if (js_decimalDigit(c) >= 0) return js_lexNumber(p);
  // The rest of the line is a comment. SkipLine leaves the LF itself, so a second JS_TOK_NEWLINE
  // follows, which Peek absorbs.
  if (lineStart && js_matchAscii(r, "-->")) {
    SkipLine(r);
    return JS_TOK_NEWLINE;
  }
  if (c < 32) {
    js_nextChar(r);
    return JS_TOK_NONE;
  }
  switch (c) {
    case '"':
    case '\'': return js_lexString(p);
    case '$':
    case '\\':
    case '_': return js_lexIdentifier(p);
    case '.':
      if (js_decimalDigit(js_peekChar(r, 1)) >= 0) return js_lexNumber(p);
      js_nextChar(r);
      return JS_TOK_DOT;
    case '/':
      // A block comment containing a line break counts as a line break for the parser; one without
      // is nothing and the scan goes on. An unclosed comment runs to the end of the input.
      if (js_matchAscii(r, "/*")) {
        bool sawBreak = false;
        while (!AtEnd(r) && !js_matchAscii(r, "*/")) {
          if (js_curChar(r) == 0x0A) sawBreak = true;
          js_nextChar(r);
        }
        return sawBreak ? JS_TOK_NEWLINE : JS_TOK_NONE;
      }
      if (js_matchAscii(r, "//")) {
        SkipLine(r);
        return JS_TOK_NEWLINE;
      }
      // Whether a slash divides or opens a regular expression depends on the grammar, so only the
      // operator is reported here; the parser calls js_lexRegExp when it expects an operand.
      js_nextChar(r);
      if (js_matchAscii(r, "=")) return JS_TOK_DIV_ASSIGN;
      return JS_TOK_SLASH;
    case '<':
      // The first character is gone, so the texts below are the remainders of the operators.
      // Longer ones must be tried first: testing "<" before "<=" would split "<<=" into two
      // tokens.
      js_nextChar(r);
      if (js_matchAscii(r, "=")) return JS_TOK_LE;
      if (js_matchAscii(r, "<=")) return JS_TOK_SHL_ASSIGN;
      if (js_matchAscii(r, "<")) return JS_TOK_SHL;
      if (js_matchAscii(r, "!--")) {
        SkipLine(r);
        return JS_TOK_NEWLINE;
      }
      return JS_TOK_LT;
    case '>':
      js_nextChar(r);
      if (js_matchAscii(r, "=")) return JS_TOK_GE;
      // Same rule here: ">>=", ">>", ">=" and ">" are tried in this order, so that ">>>=" is not
      // read as ">>" followed by ">=".
      if (js_matchAscii(r, ">>=")) return JS_TOK_SHR_ASSIGN;
      if (js_matchAscii(r, ">>")) return JS_TOK_SHR;
      if (js_matchAscii(r, ">=")) return JS_TOK_SAR_ASSIGN;
      if (js_matchAscii(r, ">")) return JS_TOK_SAR;
      return JS_TOK_GT;
    default: break;
  }
  if (js_isAlnum(c) || c >= 128) {
    int t = js_lexIdentifier(p);
    if (t != JS_TOK_NONE) return t;
  }
  if (c < 128) {
    int t = LexPunctuator(r, c);
    if (t != JS_TOK_BAD) return t;
    return JS_TOK_BAD;
  }
  js_nextChar(r);
  return JS_TOK_BAD;
}

namespace {

// The token field is both the current token and the one-token lookahead; js_consumeToken empties
// it. Since consumption leaves 0 there, prevToken is JS_TOK_NEWLINE only when a line break was
// scanned and passed over: "a b" leaves 0 before b, while a break between them leaves 101.
int Peek(js_Parser* p, bool keepNewline) {
  for (;;) {
    if (p->token != JS_TOK_NONE && (keepNewline || p->token != JS_TOK_NEWLINE)) return p->token;
    int t = js_lexToken(p);
    // Skipped before prevToken is touched, so a comment after a line break does not hide that
    // break.
    if (t == JS_TOK_NONE) continue;
    p->prevToken = p->token;
    p->token = static_cast<uint8_t>(t);
  }
}

}  // namespace

int js_peekToken(js_Parser* p) { return Peek(p, false); }
int js_peekTokenNL(js_Parser* p) { return Peek(p, true); }

void js_lexRegExp(js_Parser* p, int equalsFirst) {
  js_Reader* r = p->reader;
  js_textBufClear(p->text);
  // The "=" was already consumed as part of the "/=" token, so it has to be put back at the front
  // of the pattern.
  if (equalsFirst) AppendUnit(p, '=');
  int backslashes = 0;
  for (;;) {
    uint16_t c = js_curChar(r);
    if (AtEnd(r) || c == 0x0A) break;
    js_nextChar(r);
    if (c == '/' && (backslashes & 1) == 0) break;
    backslashes = c == '\\' ? backslashes + 1 : 0;
    AppendUnit(p, c);
  }
}

void js_lexRegExpFlags(js_Parser* p) {
  js_Reader* r = p->reader;
  // Reuses the same buffer, so the caller must have taken the pattern out before asking for the
  // flags.
  js_textBufClear(p->text);
  // Repeated flags are kept as written, and any other character is left for the next token.
  for (uint16_t c; !AtEnd(r) && ((c = js_curChar(r)) == 'g' || c == 'i' || c == 'm'); js_nextChar(r)) {
    AppendUnit(p, c);
  }
}

double js_powInt(double x, int n) {
  if (n == 0) return 1;
  if (n < 0) {
    // -INT32_MIN does not fit an int, so the 2^31 factors are split into 1 and INT32_MAX.
    if (n == INT32_MIN) return js_powInt(1 / x, 1) * js_powInt(1 / x, INT32_MAX);
    return js_powInt(1 / x, -n);
  }
  // Halving keeps the recursion to about 31 levels. For x = 2 and n = 5, half is 2 squared = 4,
  // and the odd n adds one more factor: 4 * 4 * 2 = 32.
  double half = js_powInt(x, n / 2);
  return (n & 1) ? half * half * x : half * half;
}

int js_readUtf16Unit(void* source) {
  auto* s = static_cast<js_UnitSource*>(source);
  // The end pointer is exclusive. A null source reads as empty, and since a unit is never
  // negative, -1 cannot be confused with one.
  if (!s || s->cur >= s->end) return -1;
  return *s->cur++;
}
