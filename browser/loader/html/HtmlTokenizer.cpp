// The HTML tokenizer: a cursor over the appended input, the main loop that classifies what stands at
// the cursor, start and end tags with their attributes, character data, character references and
// comments; each construct becomes an event for the sink (the tree builder).
#include <cstring>
#include <iterator>

#include "browser/host/os/EMem.h"
#include "browser/loader/html/HtmlParser.h"

namespace {

// A row holds a name without its "&" and ";" and the one 16-bit unit it stands for. Names are
// compared with their case, so "Dagger" (0x2021) and "dagger" (0x2020) are separate rows.
struct Entity {
  uint16_t code;
  const char* name;
};

// The named character references, in ASCII order of their names.
// clang-format off
constexpr Entity html_EntityTable[] = {
    {0x00C6, "AElig"}, {0x00C1, "Aacute"}, {0x00C2, "Acirc"}, {0x00C0, "Agrave"}, {0x0391, "Alpha"}, {0x00C5, "Aring"},
    {0x00C3, "Atilde"}, {0x00C4, "Auml"}, {0x0392, "Beta"}, {0x00C7, "Ccedil"}, {0x03A7, "Chi"}, {0x2021, "Dagger"},
    {0x0394, "Delta"}, {0x00D0, "ETH"}, {0x00C9, "Eacute"}, {0x00CA, "Ecirc"}, {0x00C8, "Egrave"}, {0x0395, "Epsilon"},
    {0x0397, "Eta"}, {0x00CB, "Euml"}, {0x0393, "Gamma"}, {0x00CD, "Iacute"}, {0x00CE, "Icirc"}, {0x00CC, "Igrave"},
    {0x0399, "Iota"}, {0x00CF, "Iuml"}, {0x039A, "Kappa"}, {0x039B, "Lambda"}, {0x039C, "Mu"}, {0x00D1, "Ntilde"},
    {0x039D, "Nu"}, {0x0152, "OElig"}, {0x00D3, "Oacute"}, {0x00D4, "Ocirc"}, {0x00D2, "Ograve"}, {0x03A9, "Omega"},
    {0x039F, "Omicron"}, {0x00D8, "Oslash"}, {0x00D5, "Otilde"}, {0x00D6, "Ouml"}, {0x03A6, "Phi"}, {0x03A0, "Pi"},
    {0x2033, "Prime"}, {0x03A8, "Psi"}, {0x03A1, "Rho"}, {0x0160, "Scaron"}, {0x03A3, "Sigma"}, {0x00DE, "THORN"},
    {0x03A4, "Tau"}, {0x0398, "Theta"}, {0x00DA, "Uacute"}, {0x00DB, "Ucirc"}, {0x00D9, "Ugrave"}, {0x03A5, "Upsilon"},
    {0x00DC, "Uuml"}, {0x039E, "Xi"}, {0x00DD, "Yacute"}, {0x0178, "Yuml"}, {0x0396, "Zeta"}, {0x00E1, "aacute"},
    {0x00E2, "acirc"}, {0x00B4, "acute"}, {0x00E6, "aelig"}, {0x00E0, "agrave"}, {0x2135, "alefsym"},
    {0x03B1, "alpha"}, {0x0026, "amp"}, {0x2227, "and"}, {0x2220, "ang"}, {0x00E5, "aring"}, {0x2248, "asymp"},
    {0x00E3, "atilde"}, {0x00E4, "auml"}, {0x201E, "bdquo"}, {0x03B2, "beta"}, {0x00A6, "brvbar"}, {0x2022, "bull"},
    {0x2229, "cap"}, {0x00E7, "ccedil"}, {0x00B8, "cedil"}, {0x00A2, "cent"}, {0x03C7, "chi"}, {0x02C6, "circ"},
    {0x2663, "clubs"}, {0x2245, "cong"}, {0x00A9, "copy"}, {0x21B5, "crarr"}, {0x222A, "cup"}, {0x00A4, "curren"},
    {0x21D3, "dArr"}, {0x2020, "dagger"}, {0x2193, "darr"}, {0x00B0, "deg"}, {0x03B4, "delta"}, {0x2666, "diams"},
    {0x00F7, "divide"}, {0x00E9, "eacute"}, {0x00EA, "ecirc"}, {0x00E8, "egrave"}, {0x2205, "empty"}, {0x2003, "emsp"},
    {0x2002, "ensp"}, {0x03B5, "epsilon"}, {0x2261, "equiv"}, {0x03B7, "eta"}, {0x00F0, "eth"}, {0x00EB, "euml"},
    {0x20AC, "euro"}, {0x2203, "exist"}, {0x0192, "fnof"}, {0x2200, "forall"}, {0x00BD, "frac12"}, {0x00BC, "frac14"},
    {0x00BE, "frac34"}, {0x2044, "frasl"}, {0x03B3, "gamma"}, {0x2265, "ge"}, {0x003E, "gt"}, {0x21D4, "hArr"},
    {0x2194, "harr"}, {0x2665, "hearts"}, {0x2026, "hellip"}, {0x00ED, "iacute"}, {0x00EE, "icirc"}, {0x00A1, "iexcl"},
    {0x00EC, "igrave"}, {0x2111, "image"}, {0x221E, "infin"}, {0x222B, "int"}, {0x03B9, "iota"}, {0x00BF, "iquest"},
    {0x2208, "isin"}, {0x00EF, "iuml"}, {0x03BA, "kappa"}, {0x21D0, "lArr"}, {0x03BB, "lambda"}, {0x2329, "lang"},
    {0x00AB, "laquo"}, {0x2190, "larr"}, {0x2308, "lceil"}, {0x201C, "ldquo"}, {0x2264, "le"}, {0x230A, "lfloor"},
    {0x2217, "lowast"}, {0x25CA, "loz"}, {0x200E, "lrm"}, {0x2039, "lsaquo"}, {0x2018, "lsquo"}, {0x003C, "lt"},
    {0x00AF, "macr"}, {0x2014, "mdash"}, {0x00B5, "micro"}, {0x00B7, "middot"}, {0x2212, "minus"}, {0x03BC, "mu"},
    {0x2207, "nabla"}, {0x00A0, "nbsp"}, {0x2013, "ndash"}, {0x2260, "ne"}, {0x220B, "ni"}, {0x00AC, "not"},
    {0x2209, "notin"}, {0x2284, "nsub"}, {0x00F1, "ntilde"}, {0x03BD, "nu"}, {0x00F3, "oacute"}, {0x00F4, "ocirc"},
    {0x0153, "oelig"}, {0x00F2, "ograve"}, {0x203E, "oline"}, {0x03C9, "omega"}, {0x03BF, "omicron"},
    {0x2295, "oplus"}, {0x2228, "or"}, {0x00AA, "ordf"}, {0x00BA, "ordm"}, {0x00F8, "oslash"}, {0x00F5, "otilde"},
    {0x2297, "otimes"}, {0x00F6, "ouml"}, {0x00B6, "para"}, {0x2202, "part"}, {0x2030, "permil"}, {0x22A5, "perp"},
    {0x03C6, "phi"}, {0x03C0, "pi"}, {0x03D6, "piv"}, {0x00B1, "plusmn"}, {0x00A3, "pound"}, {0x2032, "prime"},
    {0x220F, "prod"}, {0x221D, "prop"}, {0x03C8, "psi"}, {0x0022, "quot"}, {0x21D2, "rArr"}, {0x221A, "radic"},
    {0x232A, "rang"}, {0x00BB, "raquo"}, {0x2192, "rarr"}, {0x2309, "rceil"}, {0x201D, "rdquo"}, {0x211C, "real"},
    {0x00AE, "reg"}, {0x230B, "rfloor"}, {0x03C1, "rho"}, {0x200F, "rlm"}, {0x203A, "rsaquo"}, {0x2019, "rsquo"},
    {0x201A, "sbquo"}, {0x0161, "scaron"}, {0x22C5, "sdot"}, {0x00A7, "sect"}, {0x00AD, "shy"}, {0x03C3, "sigma"},
    {0x03C2, "sigmaf"}, {0x223C, "sim"}, {0x2660, "spades"}, {0x2282, "sub"}, {0x2286, "sube"}, {0x2211, "sum"},
    {0x2283, "sup"}, {0x00B9, "sup1"}, {0x00B2, "sup2"}, {0x00B3, "sup3"}, {0x2287, "supe"}, {0x00DF, "szlig"},
    {0x03C4, "tau"}, {0x2234, "there4"}, {0x03B8, "theta"}, {0x03D1, "thetasym"}, {0x2009, "thinsp"},
    {0x00FE, "thorn"}, {0x02DC, "tilde"}, {0x00D7, "times"}, {0x2122, "trade"}, {0x21D1, "uArr"}, {0x00FA, "uacute"},
    {0x2191, "uarr"}, {0x00FB, "ucirc"}, {0x00F9, "ugrave"}, {0x00A8, "uml"}, {0x03D2, "upsih"}, {0x03C5, "upsilon"},
    {0x00FC, "uuml"}, {0x2118, "weierp"}, {0x03BE, "xi"}, {0x00FD, "yacute"}, {0x00A5, "yen"}, {0x00FF, "yuml"},
    {0x03B6, "zeta"}, {0x200D, "zwj"}, {0x200C, "zwnj"},
};
// clang-format on
static_assert(std::size(html_EntityTable) == 252);
// Runs at compile time, so a row with an empty name stops the build. html_charRef rejects a row on
// its first letter before it measures the name, and that shortcut needs every name to have one.
constexpr bool NoEmptyEntityName() {
  for (const Entity& e : html_EntityTable)
    if (!e.name[0]) return false;
  return true;
}
static_assert(NoEmptyEntityName(), "a reference is matched from its first letter");

// What the results 130-159 of a reference stand for.
constexpr uint16_t html_C1Table[30] = {0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x005E, 0x2030, 0x0160, 0x2039,
                                       0x0276, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x00B7,
                                       0x2013, 0x2014, 0x007E, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The 0 that html_peek answers beyond the input is neither blank, letter nor digit, so loops built
// on these tests stop there without a bounds check of their own.
bool IsBlank(uint16_t u) { return u == ' ' || u == '\t' || u == '\r' || u == '\n'; }
bool IsLetter(uint16_t u) { return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'); }
bool IsDigit(uint16_t u) { return u >= '0' && u <= '9'; }
bool IsHex(uint16_t u) { return IsDigit(u) || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'); }
// Decides whether a "<" opens markup or is plain text: "<b" and "</" do, while the "<" in "a<3"
// stays character data.
bool IsTagStart(uint16_t u) { return IsLetter(u) || u == '!' || u == '/' || u == '?'; }
// Folds ASCII letters and leaves other units as they are, so names in other scripts pass through
// unchanged.
uint16_t Lower(uint16_t u) { return u >= 'A' && u <= 'Z' ? static_cast<uint16_t>(u + 32) : u; }
uint16_t Upper(uint16_t u) { return u >= 'a' && u <= 'z' ? static_cast<uint16_t>(u - 32) : u; }
// Needs a unit that IsHex accepts; "F" gives 'f' - 'a' + 10 = 15.
int HexValue(uint16_t u) { return IsDigit(u) ? u - '0' : Lower(u) - 'a' + 10; }

uint16_t Cur(const ps_ParserContext* ctx) { return html_peek(ctx, 0); }

// The token lives on this stack frame and points at the caller's name array and the parser's
// reused buffers, so a sink that wants to keep anything must copy it before returning. Without a
// sink the event is dropped.
void Send(ps_ParserContext* ctx, html_TokenKind kind, const uint16_t* name, uint32_t nameLength,
          const uint16_t* value = nullptr, uint32_t valueLength = 0) {
  if (!ctx->sink) return;
  html_Token t{kind, name, nameLength, value, valueLength};
  ctx->sink(ctx, &t);
}

// Puts the cursor on a unit index; past the end it stays on the last unit and 1 is answered.
int MoveTo(ps_ParserContext* ctx, uint32_t pos) {
  int ended = 0;
  if (pos >= ctx->unitCount) {
    // The cursor never stands beyond the last unit; with no input it is 0. The answer 1 tells the
    // caller that the unit now under the cursor has already been passed, so it must not be read
    // again.
    pos = ctx->unitCount ? ctx->unitCount - 1 : 0;
    ended = 1;
  }
  ctx->cursor = pos;
  // Finds the block holding the position by its exclusive end: with ends 10 and 25, position 9 is
  // in block 0 and position 10 in block 1. Moves made here cross blocks even during a pause, which
  // html_advance refuses to do.
  uint32_t b = 0;
  while (b + 1 < ctx->blockCount && ctx->blockEnds[b] <= pos) ++b;
  ctx->block = b;
  return ended;
}

uint32_t BlockStart(const ps_ParserContext* ctx) { return ctx->block ? ctx->blockEnds[ctx->block - 1] : 0; }

// Skips blanks; 1 when the end was reached.
int SkipBlanks(ps_ParserContext* ctx) {
  // When the last unit is itself a blank, the cursor stays on it and the answer is 1.
  while (IsBlank(Cur(ctx)))
    if (html_advance(ctx)) return 1;
  return 0;
}

// Moves to the next ">" at or after the cursor; past it with `past`. Without one, to the end.
void SkipToGt(ps_ParserContext* ctx, bool past) {
  for (uint32_t i = ctx->cursor; i < ctx->unitCount; ++i)
    if (ctx->units[i] == '>') {
      // A ">" that is the last unit cannot be passed: MoveTo then leaves the cursor on it.
      MoveTo(ctx, past ? i + 1 : i);
      return;
    }
  MoveTo(ctx, ctx->unitCount);
}

// Capacity and need count elements, while `unit` is the element size in bytes. Capacity doubles
// from `first`, so a need of 3000 from an empty array with first 1024 gives 4096. On failure the
// old array and capacity stay valid. On success the array may have moved, so pointers into it must
// be taken again.
bool GrowTo(void** p, uint32_t* capacity, uint32_t need, size_t unit, uint32_t first) {
  if (need <= *capacity) return true;
  // The 64-bit count keeps the doubling from wrapping before the byte limit below is checked.
  uint64_t cap = *capacity ? *capacity : first;
  while (cap < need) cap *= 2;
  if (cap * unit > UINT32_MAX) return false;
  void* q = E_realloc(nullptr, *p, static_cast<size_t>(cap * unit));
  if (!q) return false;
  *p = q;
  *capacity = static_cast<uint32_t>(cap);
  return true;
}

// A numeric reference after "&#"; `p` is on the first unit after "#" (or after "#x").
uint32_t NumericRef(const ps_ParserContext* ctx, uint32_t p, uint32_t end, bool hex, uint32_t amp, html_Units* out) {
  // Units past the end of the block read as 0, which is no digit and no ";", so the scan ends
  // there.
  auto at = [&](uint32_t i) -> uint16_t { return i < end ? ctx->units[i] : 0; };
  uint32_t q = p;
  while (at(q) == '0') ++q;
  uint32_t value = 0, digits = 0;
  // Leading zeros are already skipped and do not count here. Further digits are consumed but
  // ignored, so "&#1234567;" gives 12345; this bounds the value to 0xFFFF in hex and 99999 in
  // decimal.
  const uint32_t keep = hex ? 4 : 5;
  while (hex ? IsHex(at(q)) : IsDigit(at(q))) {
    if (digits < keep) value = value * (hex ? 16 : 10) + static_cast<uint32_t>(HexValue(at(q)));
    ++digits;
    ++q;
  }
  if (digits == 0) {  // no digit, or zeros only: the "&" stands for itself
    html_unitsPush(out, '&');
    // The cursor goes just behind the "&", so the rest is read again as ordinary characters:
    // "&#0;" comes out as those same four characters.
    return amp + 1;
  }
  if (at(q) == ';') ++q;
  // Five decimal digits can exceed 16 bits; without this step 70000 would be cut to an unrelated
  // unit by the cast below. It becomes "&" instead, with the digits still consumed.
  if (!hex && value >= 0xFFFE) value = '&';
  // For example 150 takes entry 20 of the table, 0x2013; the hex form "&#x96;" arrives at the same
  // entry.
  if (value >= 130 && value <= 159) value = html_C1Table[value - 130];
  html_unitsPush(out, static_cast<uint16_t>(value));
  return q;
}

}  // namespace

void html_newUnitVector(html_Units* u) { *u = {nullptr, 0, 0}; }

// When the buffer cannot grow, the unit is dropped and the length stays as it was; the caller is
// not told.
void html_unitsPush(html_Units* u, uint16_t unit) {
  if (u->length == u->capacity && !GrowTo(reinterpret_cast<void**>(&u->data), &u->capacity, u->length + 1, 2, 1024))
    return;
  u->data[u->length++] = unit;
}

void html_unitsAppend(html_Units* u, const uint16_t* units, uint32_t count) {
  if (!count) return;
  if (!GrowTo(reinterpret_cast<void**>(&u->data), &u->capacity, u->length + count, 2, 1024)) return;
  std::memcpy(u->data + u->length, units, size_t{2} * count);
  u->length += count;
}

// The vector is left empty and usable, so it may be filled or freed again.
void html_unitsFree(html_Units* u) {
  if (u->data) E_free(nullptr, u->data);
  html_newUnitVector(u);
}

// Fields not set below rely on the zeroed allocation: no input, no document, empty buffers. The
// caller owns the context and ends it with html_freeParser.
ps_ParserContext* html_newParser() {
  auto* ctx = static_cast<ps_ParserContext*>(E_calloc(nullptr, sizeof(ps_ParserContext)));
  if (!ctx) return nullptr;
  ctx->docCode = 2;  // Shift_JIS until chosen
  ctx->current = &html_UnknownElement;
  ctx->runState = HTML_RUN_RUNNING;
  ctx->scriptState = HTML_SCRIPT_NONE;
  ctx->scriptCharset = 2;
  ctx->waitState = HTML_WAIT_NORMAL;
  ctx->styleKind = HTML_STYLE_OTHER;
  ctx->linkState = HTML_LINK_NONE;
  ctx->limitState = HTML_LIMIT_NORMAL;
  ctx->sink = html_handleToken;
  // No comment is being searched. Zero would not do as the mark, because a comment can begin at
  // unit 0.
  ctx->commentAt = UINT32_MAX;
  return ctx;
}

// Drops the input and the position in it but keeps the tree position, the script and style states
// and the text buffers, so the context can take new input. Capacities go to zero together with the
// pointers, since GrowTo would otherwise trust memory that has been freed.
void html_resetParser(ps_ParserContext* ctx) {
  if (ctx->units) E_free(nullptr, ctx->units);
  if (ctx->blockEnds) E_free(nullptr, ctx->blockEnds);
  if (ctx->leftover) E_free(nullptr, ctx->leftover);
  ctx->units = nullptr;
  ctx->unitCount = ctx->unitCapacity = 0;
  ctx->blockEnds = nullptr;
  ctx->blockCount = ctx->blockCapacity = 0;
  ctx->block = ctx->cursor = 0;
  ctx->leftover = nullptr;
  ctx->leftoverLength = 0;
  ctx->commentAt = UINT32_MAX;
}

// Frees what the context owns. The document and the script objects it points to are not released
// here, and html_copyParserState shares those pointers between contexts.
void html_freeParser(ps_ParserContext* ctx) {
  if (!ctx) return;
  html_resetParser(ctx);
  html_unitsFree(&ctx->scriptText);
  html_unitsFree(&ctx->text);
  html_unitsFree(&ctx->value);
  if (ctx->scriptSource) E_free(nullptr, ctx->scriptSource);
  if (ctx->writtenText) E_free(nullptr, ctx->writtenText);
  html_freeOpenStack(&ctx->open);
  E_free(nullptr, ctx);
}

// Copies the units in, so the caller keeps its own array. Answers 1 on success and 0 on failure,
// with the existing input unchanged. An empty block succeeds without being recorded, because
// html_advance relies on blocks having at least one unit. Growing may move ctx->units, so pointers
// into it do not survive this call.
int html_appendBlock(ps_ParserContext* ctx, const uint16_t* units, uint32_t count) {
  if (!count) return 1;
  if (!units || count > UINT32_MAX - ctx->unitCount) return 0;
  // Both arrays double, so feeding a page in many small blocks stays linear.
  if (!GrowTo(reinterpret_cast<void**>(&ctx->units), &ctx->unitCapacity, ctx->unitCount + count, 2, 1024)) return 0;
  // Both arrays are grown before either is filled, so a failure here cannot leave units that
  // belong to no block.
  if (!GrowTo(reinterpret_cast<void**>(&ctx->blockEnds), &ctx->blockCapacity, ctx->blockCount + 1, 4, 5)) return 0;
  std::memcpy(ctx->units + ctx->unitCount, units, size_t{2} * count);
  ctx->unitCount += count;
  ctx->blockEnds[ctx->blockCount++] = ctx->unitCount;
  MoveTo(ctx, ctx->cursor);
  return 1;
}

// True while the cursor is on the last unit, not after it, and also for empty input. Loops
// therefore handle the unit under the cursor first and only then try to advance.
int html_atEnd(const ps_ParserContext* ctx) { return ctx->cursor + 1 >= ctx->unitCount; }

uint16_t html_peek(const ps_ParserContext* ctx, uint32_t offset) {
  // The sum is made in 64 bits so that a large offset cannot wrap round to a valid index.
  uint64_t i = uint64_t{ctx->cursor} + offset;
  return i < ctx->unitCount ? ctx->units[i] : 0;
}

uint32_t html_blockEnd(const ps_ParserContext* ctx) { return ctx->blockCount ? ctx->blockEnds[ctx->block] : 0; }

// Answers 1 when the cursor did not move. A pause takes effect at the border of a block: steps
// inside the current block still succeed, the step into the next one is refused. With ends 10 and
// 25, a paused parser stops on unit 9.
int html_advance(ps_ParserContext* ctx) {
  if (html_atEnd(ctx)) return 1;
  bool crosses = ctx->cursor + 1 >= ctx->blockEnds[ctx->block];
  if (crosses && ctx->runState == HTML_RUN_PAUSED) return 1;
  ++ctx->cursor;
  // One step can enter no further than the next block, since no block is empty; that keeps
  // ctx->block in step without a search.
  if (crosses) ++ctx->block;
  return 0;
}

// Steps already made are kept when the end or a pause stops it early.
int html_skip(ps_ParserContext* ctx, uint32_t n) {
  for (; n; --n)
    if (html_advance(ctx)) return 1;
  return 0;
}

void html_rewindToTag(ps_ParserContext* ctx) {
  if (!ctx->unitCount) return;
  // Tests the cursor's own unit first and the block's first unit last; the comparison comes before
  // the decrement, so a block starting at 0 does not wrap. The search stays inside the block, so
  // ctx->block remains right. Without a "<" the cursor does not move.
  for (uint32_t i = ctx->cursor + 1; i-- > BlockStart(ctx);)
    if (ctx->units[i] == '<') {
      ctx->cursor = i;
      return;
    }
}

void html_skipTag(ps_ParserContext* ctx) { SkipToGt(ctx, false); }

// Reads the reference at the "&" under the cursor, pushes one unit to `out` and moves behind what
// it used. The answer is MoveTo's: 1 means the input is used up, and callers must stop rather than
// read the last unit again.
int html_charRef(ps_ParserContext* ctx, int inAttribute, html_Units* out) {
  const uint32_t amp = ctx->cursor;
  const uint32_t end = html_blockEnd(ctx);  // the scan stops at the end of the current block
  auto at = [&](uint32_t i) -> uint16_t { return i < end ? ctx->units[i] : 0; };
  uint32_t next = amp + 1;
  if (at(amp + 1) == '#') {
    bool hex = at(amp + 2) == 'x' || at(amp + 2) == 'X';
    // "&#x" without a hex digit is no reference: the "&" is pushed and reading goes on at the "#".
    if (hex && !IsHex(at(amp + 3))) {
      html_unitsPush(out, '&');
    } else {
      next = NumericRef(ctx, amp + (hex ? 3 : 2), end, hex, amp, out);
    }
    return MoveTo(ctx, next);
  }
  uint32_t run = 0;
  while (IsLetter(at(amp + 1 + run)) || IsDigit(at(amp + 1 + run))) ++run;
  const uint16_t* cand = ctx->units + amp + 1;
  // The longest name in the table, "thetasym", has eight letters, so a longer prefix could not
  // match.
  const uint32_t compared = run < 8 ? run : 8;
  // Going backwards through the ASCII order meets a longer name before its own prefix: "&notin;"
  // finds "notin" before "not" could claim its first three letters.
  for (size_t k = std::size(html_EntityTable); run && k-- > 0;) {
    const char* name = html_EntityTable[k].name;
    if (static_cast<uint8_t>(name[0]) != cand[0]) continue;  // names are not empty: no match
    uint32_t n = static_cast<uint32_t>(std::strlen(name));
    bool fits = inAttribute ? n == run : n <= compared;
    if (!fits) continue;
    uint32_t i = 0;
    while (i < n && cand[i] == static_cast<uint8_t>(name[i])) ++i;
    if (i < n) continue;
    next = amp + 1 + n;
    if (n == run && at(next) == ';') ++next;
    uint16_t value = html_EntityTable[k].code;
    if (value >= 130 && value <= 159) value = html_C1Table[value - 130];
    html_unitsPush(out, value);
    return MoveTo(ctx, next);
  }
  html_unitsPush(out, '&');
  return MoveTo(ctx, next);
}

namespace {

// One attribute of a start tag: its name, raised to upper case, and its value, references decoded; sent
// as an event unless the input ended inside it.
void html_attribute(ps_ParserContext* ctx) {
  uint16_t u;
  html_Units& value = ctx->value;
  // The buffer is shared by all attributes of the parser: emptying it keeps its memory, and the
  // value sent for one attribute is overwritten by the next.
  value.length = 0;
  // Attribute name: up to "=", a blank, ">" or "/>", raised to upper case.
  uint16_t attr[HTML_NAME_MAX];
  uint32_t attrLength = 0;
  // Set when the cursor could not go on inside the attribute; from then on nothing is sent for it,
  // so the sink never gets half a value.
  bool lost = false;
  for (;;) {
    u = Cur(ctx);
    if (u == '=' || IsBlank(u) || u == '>' || (u == '/' && html_peek(ctx, 1) == '>')) break;
    // A name longer than the array is cut to its size, but its remaining units are still consumed.
    if (attrLength < HTML_NAME_MAX) attr[attrLength++] = Upper(u);
    if (html_advance(ctx)) {
      lost = true;
      break;
    }
  }
  if (!lost) SkipBlanks(ctx);
  if (!lost && Cur(ctx) == '=') {
    lost = html_advance(ctx) || SkipBlanks(ctx);
    uint16_t q = Cur(ctx);
    if (lost) {
    } else if (q == '"' || q == '\'') {
      // Quoted: up to the same quote, which is consumed; CR and LF dropped.
      lost = html_advance(ctx);
      // A ">" or the other kind of quote is ordinary content here, so title="a>b" does not end the
      // tag.
      while (!lost) {
        u = Cur(ctx);
        if (u == q) {
          // The result may be ignored: when the closing quote is the last unit the value is
          // complete and is still sent.
          html_advance(ctx);
          break;
        }
        if (u == '&') {
          lost = html_charRef(ctx, 1, &value);
          // html_charRef has already moved past the reference; advancing here as well would lose a
          // unit.
          continue;
        }
        if (u != '\r' && u != '\n') html_unitsPush(&value, u);
        lost = html_advance(ctx);
      }
    } else {
      // Bare: up to a blank or ">" (a "/" before ">" belongs to the value).
      while (!lost) {
        u = Cur(ctx);
        if (IsBlank(u) || u == '>') break;
        if (u == '&') {
          lost = html_charRef(ctx, 1, &value);
          continue;
        }
        html_unitsPush(&value, u);
        lost = html_advance(ctx);
      }
    }
    if (!lost) SkipBlanks(ctx);
    if (!lost) {
      // An empty value sends the same event as no value, so alt="" and a bare alt look alike to
      // the sink.
      if (value.length)
        Send(ctx, HTML_TOKEN_ATTR_VALUE, attr, attrLength, value.data, value.length);
      else
        Send(ctx, HTML_TOKEN_ATTR, attr, attrLength);
    }
  } else if (!lost) {
    Send(ctx, HTML_TOKEN_ATTR, attr, attrLength);
  }
}

// A start tag at "<" and a letter. The cursor is left on its ">".
void html_startTag(ps_ParserContext* ctx) {
  // Stays set while the sink handles this tag; html_tokenize clears it after classification,
  // unless the parser was paused or stopped.
  ctx->inStartTag = 1;
  html_advance(ctx);
  uint16_t name[HTML_NAME_MAX];
  uint32_t length = 0;
  for (;;) {
    uint16_t u = Cur(ctx);
    if (IsBlank(u) || u == '>' || (u == '/' && html_peek(ctx, 1) == '>')) break;
    if (length < HTML_NAME_MAX) name[length++] = Lower(u);
    if (html_advance(ctx)) return;  // the input ends inside the name: the tag is dropped
  }
  // The element must be current before the first event: START_END and END carry no name, and the
  // sink chooses its handler by ctx->current.
  ctx->current = html_lookupElement(name, length);
  // Counted before the START event, so the sink's check for a nested FORM sees a count of 1 for
  // the outermost one. A TEXTAREA that has to wait for its end tag takes this count back before
  // rewinding.
  html_countOpen(ctx, ctx->current);
  Send(ctx, HTML_TOKEN_START, name, length);
  SkipBlanks(ctx);
  // The sink can pause on the START event and put the cursor back on "<"; reading attributes then
  // would take the tag's own name for one.
  while (ctx->runState != HTML_RUN_PAUSED && !html_atEnd(ctx)) {
    uint16_t u = Cur(ctx);
    if (u == '>' || (u == '/' && html_peek(ctx, 1) == '>')) break;
    uint32_t before = ctx->cursor;
    html_attribute(ctx);
    // An attribute that could not move the cursor would be read again without end.
    if (ctx->cursor == before) break;
  }
  bool selfClosing = false;
  if (Cur(ctx) == '/' && html_peek(ctx, 1) == '>') {
    if (html_advance(ctx)) return;
    selfClosing = true;
  }
  // Sent even when the sink paused on START, so a handler that can pause there must look at
  // runState, as the one for TEXTAREA does.
  Send(ctx, HTML_TOKEN_START_END, nullptr, 0);
  if (selfClosing) Send(ctx, HTML_TOKEN_END, nullptr, 0);
}

// An end tag, the cursor after "</" (or after the "<" of "<a>"). The cursor is left on its ">".
void html_endTag(ps_ParserContext* ctx) {
  // "</>" names nothing: no event is sent and the current element stays.
  if (Cur(ctx) == '>') return;
  if (SkipBlanks(ctx)) return;
  uint16_t name[HTML_NAME_MAX];
  uint32_t length = 0;
  bool rest = false;  // later units up to ">" are ignored
  for (;;) {
    uint16_t u = Cur(ctx);
    if (u == '>') break;
    // Whatever follows the name is passed over, so "</p class=x>" closes "p".
    if (IsBlank(u)) rest = true;
    if (!rest && length < HTML_NAME_MAX) name[length++] = Lower(u);
    if (html_advance(ctx)) return;  // no ">": nothing is sent
  }
  ctx->current = html_lookupElement(name, length);
  Send(ctx, HTML_TOKEN_END, nullptr, 0);
}

// A comment: to the ">" of the first later "-->", or a pause until one arrives. The search resumes
// where the last one stopped, so an open comment costs once per unit, not once per block.
void html_comment(ps_ParserContext* ctx) {
  // Starting right behind the "<" lets the opening dashes serve as the closing ones, so "<!-->" is
  // a whole comment.
  uint32_t from = ctx->cursor + 1;
  if (ctx->commentAt == ctx->cursor && ctx->commentScanned > from) from = ctx->commentScanned;
  const uint16_t* u = ctx->units;
  for (uint32_t i = from; i + 2 < ctx->unitCount; ++i)
    if (u[i] == '-' && u[i + 1] == '-' && u[i + 2] == '>') {
      ctx->commentAt = UINT32_MAX;
      MoveTo(ctx, i + 2);
      return;
    }
  ctx->commentAt = ctx->cursor;
  // The last two units are searched again next time, because they may be the "--" of an end whose
  // ">" has not arrived. With 100 units buffered, starts up to 97 have been tried and the search
  // resumes at 98.
  ctx->commentScanned = ctx->unitCount > from + 2 ? ctx->unitCount - 2 : from;
  // The cursor stays on the "<", so the next html_tokenize comes back here through html_classify.
  ctx->runState = HTML_RUN_PAUSED;
}

// Compares with case: "<!doctype" does not match "<!DOCTYPE" and is skipped by the general "<!"
// branch instead.
bool Matches(const ps_ParserContext* ctx, const char* text) {
  for (uint32_t i = 0; text[i]; ++i)
    if (html_peek(ctx, i) != static_cast<uint8_t>(text[i])) return false;
  return true;
}

// What stands at the cursor, and the reading of it.
void html_classify(ps_ParserContext* ctx) {
  if (Cur(ctx) != '<') return;
  uint16_t next = html_peek(ctx, 1);
  // An "<a>" without attributes counts as the end tag "</a>"; html_endTag reads the name from the
  // "a".
  if ((next == 'a' || next == 'A') && html_peek(ctx, 2) == '>') {
    html_advance(ctx);
    html_endTag(ctx);
  } else if (IsLetter(next)) {
    html_startTag(ctx);
  } else if (next == '/' && ctx->cursor + 2 < ctx->unitCount && !IsBlank(html_peek(ctx, 2))) {
    html_skip(ctx, 2);
    html_endTag(ctx);
  } else if (Matches(ctx, "<!--")) {
    html_comment(ctx);
  } else if (Matches(ctx, "<!DOCTYPE")) {
    SkipToGt(ctx, false);
  } else if (Matches(ctx, "<![")) {
    // Ends at "]>" rather than at the first ">", so markup inside the section is skipped with it;
    // with no "]>" buffered, the rest of the input is passed over.
    for (uint32_t i = ctx->cursor + 3; i + 1 < ctx->unitCount; ++i)
      if (ctx->units[i] == ']' && ctx->units[i + 1] == '>') {
        MoveTo(ctx, i + 1);
        return;
      }
    MoveTo(ctx, ctx->unitCount);
  } else if (next == '?' || next == '!') {
    SkipToGt(ctx, true);
  } else if (IsBlank(next) || (next == '/' && IsBlank(html_peek(ctx, 2)))) {
    html_skip(ctx, 2);  // a stray "<" goes with the unit after it
  }
}

// Character data up to the next tag, as one text event.
void html_text(ps_ParserContext* ctx) {
  // A tag leaves the cursor on its ">", which must not become text.
  if (Cur(ctx) == '>' && html_advance(ctx)) return;
  if (Cur(ctx) == '<' && IsTagStart(html_peek(ctx, 1))) return;
  html_Units& text = ctx->text;
  text.length = 0;
  for (;;) {
    uint16_t u = Cur(ctx);
    if (u == '<' && IsTagStart(html_peek(ctx, 1))) break;
    if (u == '&') {
      if (html_charRef(ctx, 0, &text)) break;
      continue;
    }
    html_unitsPush(&text, u);
    if (html_advance(ctx)) break;  // the last unit is included
  }
  if (text.length) Send(ctx, HTML_TOKEN_TEXT, nullptr, 0, text.data, text.length);
}

}  // namespace

// Each turn reads one construct and then the text behind it. It returns at the end of the input,
// on a pause or at the limit; position and state stay in the context, so a later call continues
// from there.
void html_tokenize(ps_ParserContext* ctx) {
  if (!ctx || !ctx->unitCount) return;
  while (!html_atEnd(ctx) && ctx->runState != HTML_RUN_PAUSED && ctx->limitState != HTML_LIMIT_STOPPED) {
    uint32_t before = ctx->cursor;
    html_classify(ctx);
    // The sink or an open comment may have paused the parser with the cursor set back for another
    // reading; going on to html_text would disturb that position.
    if (ctx->runState == HTML_RUN_PAUSED || ctx->limitState == HTML_LIMIT_STOPPED) break;
    ctx->inStartTag = 0;
    // A construct cut off by the end of the input leaves its last unit under the cursor: not text.
    if (ctx->cursor != before && html_atEnd(ctx) && Cur(ctx) != '>') break;
    html_text(ctx);
    // Every turn consumes input; a turn that could not is ended by dropping one unit.
    if (ctx->cursor == before && ctx->runState != HTML_RUN_PAUSED && html_advance(ctx)) break;
  }
}

// Answers 1 when the text holds a tag and leaves no script or style open, judged by the last tag
// in it: "<b>x" gives 1, "<script>f()" gives 0, "<script>f()</script>" gives 1. Once a script has
// been seen, styles are not considered. Text without tags gives 0.
int html_writtenTextComplete(const uint16_t* units, uint32_t count) {
  if (!units) return 0;
  auto startsAt = [&](uint32_t i, const char* word) {
    for (uint32_t k = 0; word[k]; ++k)
      if (i + k >= count || Lower(units[i + k]) != static_cast<uint8_t>(word[k])) return false;
    return true;
  };
  bool anyTag = false, script = false, style = false;
  uint32_t lastTag = 0;
  for (uint32_t i = 0; i + 1 < count; ++i) {
    if (units[i] != '<' || !IsTagStart(units[i + 1])) continue;
    anyTag = true;
    lastTag = i;
    script = script || startsAt(i, "<script");
    style = style || startsAt(i, "<style");
  }
  if (!anyTag) return 0;
  if (script) return startsAt(lastTag, "</script") ? 1 : 0;
  if (style) return startsAt(lastTag, "</style") ? 1 : 0;
  return 1;
}

// Puts the waiting text in front of the unit under the cursor and leaves the cursor index alone,
// so the new text is read next. The waiting text is released in every case, also when there was no
// memory to insert it.
void html_insertWrittenText(ps_ParserContext* ctx) {
  if (!ctx->writtenText) return;
  // writtenLength counts bytes, two to a unit.
  uint32_t n = ctx->writtenLength / 2;
  if (n && ctx->unitCount <= UINT32_MAX - n &&
      GrowTo(reinterpret_cast<void**>(&ctx->units), &ctx->unitCapacity, ctx->unitCount + n, 2, 1024)) {
    if (!ctx->blockCount) {
      if (GrowTo(reinterpret_cast<void**>(&ctx->blockEnds), &ctx->blockCapacity, 1, 4, 5)) {
        std::memcpy(ctx->units, ctx->writtenText, size_t{2} * n);
        ctx->unitCount = n;
        ctx->blockEnds[ctx->blockCount++] = n;
      }
    } else {
      uint32_t at = ctx->cursor;
      // The two ranges overlap whenever the tail is longer than the inserted text, which memcpy
      // does not allow.
      std::memmove(ctx->units + at + n, ctx->units + at, size_t{2} * (ctx->unitCount - at));
      std::memcpy(ctx->units + at, ctx->writtenText, size_t{2} * n);
      ctx->unitCount += n;
      // The text joins the current block, so this end and the later ones shift: ends 10 and 25
      // with the cursor on 12 and five new units become 10 and 30.
      for (uint32_t b = ctx->block; b < ctx->blockCount; ++b) ctx->blockEnds[b] += n;
    }
  }
  E_free(nullptr, ctx->writtenText);
  ctx->writtenText = nullptr;
  ctx->writtenLength = 0;
  // The remembered index no longer points at the same unit once the input has shifted.
  ctx->commentAt = UINT32_MAX;
}

// Carries over states and shared pointers but not the input, the cursor or the owned buffers such
// as scriptText, scriptSource and writtenText. Copying those pointers would make html_freeParser
// release them twice.
void html_copyParserState(ps_ParserContext* to, const ps_ParserContext* from) {
  to->docCode = from->docCode;
  to->sessionId = from->sessionId;
  to->resourceMode = from->resourceMode;
  to->document = from->document;
  to->insertion = from->insertion;
  to->current = from->current;
  std::memcpy(to->openCounts, from->openCounts, sizeof(to->openCounts));
  to->runState = from->runState;
  to->scriptState = from->scriptState;
  to->scriptKind = from->scriptKind;
  to->scriptCharset = from->scriptCharset;
  to->waitState = from->waitState;
  to->styleKind = from->styleKind;
  to->linkState = from->linkState;
  to->windowObject = from->windowObject;
  to->formObject = from->formObject;
  to->selectObject = from->selectObject;
  to->nodeCount = from->nodeCount;
  to->limitState = from->limitState;
  to->sink = from->sink;
  to->sinkData = from->sinkData;
}

// Folds the value but not `name`, which must therefore be given in lower case.
int html_valueIs(const char* name, const uint16_t* value, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) {
    if (!name[i] || static_cast<uint8_t>(Lower(value[i]) & 0xFF) != static_cast<uint8_t>(name[i])) return 0;
  }
  return 1;
}

// `n` is the number of leading units that must agree: "JavaScript1.2" passes for "javascript" with
// n = 10, while a value shorter than n fails. `name` must be lower case and at least n long.
int html_valueStartsWith(const char* name, const uint16_t* value, uint32_t length, uint32_t n) {
  if (length < n) return 0;
  for (uint32_t i = 0; i < n; ++i)
    if (!name[i] || static_cast<uint8_t>(Lower(value[i]) & 0xFF) != static_cast<uint8_t>(name[i])) return 0;
  return 1;
}
