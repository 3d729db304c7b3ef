// The script source reader and the lexer.
//
// The reader pulls bytes or UTF-16 units one at a time through a read function, decodes them into
// UTF-16 characters with a lookahead of up to 16 units and folds every line terminator (CR, LF, CR LF,
// U+2028, U+2029) into one LF. The lexer turns characters into tokens on demand for the parser, one
// token of lookahead, recording the line and column of each token. It reports no errors: anything it
// cannot read becomes a token the parser refuses.
#pragma once

#include <cstdint>

#include "browser/script/jsString.h"

// Returns the next byte or unit (non-negative), or a negative value at the end.
using js_ReadFn = int (*)(void* arg);

enum js_Encoding : uint8_t {
  JS_ENC_UNITS = 0,    // one unit (or Latin-1 byte) per read
  JS_ENC_UTF8 = 1,     // UTF-8 bytes
  JS_ENC_UTF16BE = 2,  // UTF-16 bytes, high byte first
  JS_ENC_UTF16LE = 3,  // UTF-16 bytes, low byte first
  JS_ENC_DBCS = 4,     // a byte with the top bit set and the next one form one code, high byte first
};

constexpr int JS_LOOKAHEAD = 16;

struct js_Reader {
  js_ReadFn read;
  void* arg;
  uint8_t atEnd;
  uint8_t atLineStart;  // 1 at creation and after a consumed LF
  uint8_t encoding;
  uint8_t count;  // units in the lookahead
  uint16_t look[JS_LOOKAHEAD];
  int32_t line;          // from 1 (stays at JS_INT_MAX past it)
  int32_t column;        // from 1 (likewise)
  int32_t position;      // successful reads so far
  int32_t lastRawBreak;  // the first terminator of the run being folded, -1 outside a run
};

// Tokens.
enum js_Token : uint8_t {
  JS_TOK_NONE = 0,
  JS_TOK_BREAK = 1,
  JS_TOK_ELSE = 2,
  JS_TOK_NEW = 3,
  JS_TOK_VAR = 4,
  JS_TOK_CASE = 5,
  JS_TOK_FINALLY = 6,
  JS_TOK_RETURN = 7,
  JS_TOK_VOID = 8,
  JS_TOK_CATCH = 9,
  JS_TOK_FOR = 10,
  JS_TOK_SWITCH = 11,
  JS_TOK_WHILE = 12,
  JS_TOK_CONTINUE = 13,
  JS_TOK_FUNCTION = 14,
  JS_TOK_THIS = 15,
  JS_TOK_WITH = 16,
  JS_TOK_DEFAULT = 17,
  JS_TOK_IF = 18,
  JS_TOK_THROW = 19,
  JS_TOK_DELETE = 20,
  JS_TOK_IN = 21,
  JS_TOK_TRY = 22,
  JS_TOK_DO = 23,
  JS_TOK_INSTANCEOF = 24,
  JS_TOK_TYPEOF = 25,
  JS_TOK_NULL = 26,
  JS_TOK_TRUE = 27,
  JS_TOK_FALSE = 28,
  JS_TOK_RESERVED = 29,
  JS_TOK_BAD = 30,
  JS_TOK_LBRACE = 50,
  JS_TOK_RBRACE = 51,
  JS_TOK_LPAREN = 52,
  JS_TOK_RPAREN = 53,
  JS_TOK_LBRACKET = 54,
  JS_TOK_RBRACKET = 55,
  JS_TOK_DOT = 56,
  JS_TOK_SEMI = 57,
  JS_TOK_COMMA = 58,
  JS_TOK_LT = 59,
  JS_TOK_GT = 60,
  JS_TOK_LE = 61,
  JS_TOK_GE = 62,
  JS_TOK_EQ = 63,
  JS_TOK_NE = 64,
  JS_TOK_STRICT_EQ = 65,
  JS_TOK_STRICT_NE = 66,
  JS_TOK_PLUS = 67,
  JS_TOK_MINUS = 68,
  JS_TOK_STAR = 69,
  JS_TOK_PERCENT = 70,
  JS_TOK_INC = 71,
  JS_TOK_DEC = 72,
  JS_TOK_SHL = 73,
  JS_TOK_SAR = 74,
  JS_TOK_SHR = 75,
  JS_TOK_AMP = 76,
  JS_TOK_BAR = 77,
  JS_TOK_CARET = 78,
  JS_TOK_BANG = 79,
  JS_TOK_TILDE = 80,
  JS_TOK_AND = 81,
  JS_TOK_OR = 82,
  JS_TOK_QUESTION = 83,
  JS_TOK_COLON = 84,
  JS_TOK_ASSIGN = 85,
  JS_TOK_ADD_ASSIGN = 86,
  JS_TOK_SUB_ASSIGN = 87,
  JS_TOK_MUL_ASSIGN = 88,
  JS_TOK_MOD_ASSIGN = 89,
  JS_TOK_SHL_ASSIGN = 90,
  JS_TOK_SAR_ASSIGN = 91,
  JS_TOK_SHR_ASSIGN = 92,
  JS_TOK_AND_ASSIGN = 93,
  JS_TOK_OR_ASSIGN = 94,
  JS_TOK_XOR_ASSIGN = 95,
  JS_TOK_DIV_ASSIGN = 96,
  JS_TOK_SLASH = 97,
  JS_TOK_NEWLINE = 101,
  JS_TOK_EOF = 102,
  JS_TOK_IDENT = 103,
  JS_TOK_NUMBER = 104,
  JS_TOK_STRING = 105,
  JS_TOK_REGEXP = 106,
};

struct js_Parser {
  js_Context* cx;
  js_Reader* reader;
  int32_t line;  // of the current token's first character
  int32_t column;
  int32_t position;
  uint8_t token;      // 0: the next peek scans a new token
  uint8_t prevToken;  // the token current before it (101: a line break preceded the current token)
  uint16_t errors;
  js_TextBuf* text;  // identifier, string or regular expression text
  double number;     // the last number token
  int32_t depth;     // nesting of the parse functions (a guard besides the native stack's)
  uint32_t* kept;    // values already kept as parse roots (open addressing, 0 = empty)
  int32_t keptCapacity;
  int32_t keptCount;
  uint32_t memoryFailures;  // the parser's count of allocation failures when this parse began
};

// How many node and node-list allocations of the tree builder have failed so far (a parser notes the
// count it starts with).
uint32_t js_parseMemoryFailures();
// Ends the parse with out of memory: an error is counted and out of memory becomes the pending
// exception unless an earlier error is.
void js_parseOutOfMemory(js_Parser* p);

// Chains the keyword table into its buckets (once per engine start; repeated calls do nothing).
void js_initKeywords();

// NULL when out of memory.
js_Reader* js_newReader(js_ReadFn read, void* arg, int encoding);
void js_freeReader(js_Reader* r);
// NULL when out of memory (the reader is then not freed).
js_Parser* js_newParser(js_Context* cx, js_Reader* reader);
// Frees the text buffer, the reader and the state.
void js_freeParser(js_Parser* p);

// The character at lookahead position index (0 when the input ends first; index below 16).
uint16_t js_peekChar(js_Reader* r, int index);
inline uint16_t js_curChar(js_Reader* r) { return js_peekChar(r, 0); }
void js_advance(js_Reader* r, int n);
inline void js_nextChar(js_Reader* r) { js_advance(r, 1); }
// Consumes the text and answers 1 when the next characters equal it; else 0, nothing consumed.
int js_matchAscii(js_Reader* r, const char* text);

// The next token (0: nothing, scan again).
int js_lexToken(js_Parser* p);
// The current token, scanning until one that is neither 0 nor a line break.
int js_peekToken(js_Parser* p);
// The same, but a line break is returned.
int js_peekTokenNL(js_Parser* p);
inline void js_consumeToken(js_Parser* p) { p->token = 0; }

// Called by the parser when "/" (equalsFirst 0) or "/=" (1) begins a primary expression: the body
// of the regular expression into the text buffer; then its flags.
void js_lexRegExp(js_Parser* p, int equalsFirst);
void js_lexRegExpFlags(js_Parser* p);

// x to the integer power n by recursive squaring (n < 0: (1/x) to -n).
double js_powInt(double x, int n);

// A read function over a range of UTF-16 units (encoding 0).
struct js_UnitSource {
  const uint16_t* cur;
  const uint16_t* end;
};
int js_readUtf16Unit(void* source);
