// The browser's character-set conversion: the documented vectors, the JIS tables against glibc's iconv
// (CP932 and EUC-JP-MS) with the browser's own differences listed, the encoders and direct conversions,
// detection of undeclared pages, and the counting mode.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "BaseRecordsFixture.h"
#include "CharsetExercise.h"
#include "CharsetTestUtil.h"
#include "browser/host/base/ChrConvert.h"

using namespace charset_test;

namespace {

// The full-width sign of code page 932 for a half-width one of the Unicode consortium's tables.
uint16_t FullWidth(uint16_t unit) {
  // Only these four units change and every other one passes through, so a test can fold any
  // decoded unit before comparing it with iconv's: 0xA2 becomes 0xFFE0, while 0x3042 stays 0x3042.
  switch (unit) {
    case 0xA2: return 0xFFE0;
    case 0xA3: return 0xFFE1;
    case 0xAC: return 0xFFE2;
    case 0xA6: return 0xFFE4;
    default: return unit;
  }
}

// ---------------------------------------------------------------------------------------------------
// Decoders

struct DecodeCase {
  const char* name;
  // The arguments are the output units, the input bytes and a length. Since the decoders share
  // this signature, one table can hold rows for all of them.
  int (*fn)(uint16_t*, const uint8_t*, int);
  Bytes in;
  Units want;
};

TEST(CharsetDecode, Vectors) {
  const DecodeCase cases[] = {
      {"sjis wave dash", chr_sjisToUcs2, B({0x81, 0x60}), U({0xFF5E})},
      {"sjis backslash row 1", chr_sjisToUcs2, B({0x81, 0x5F, 0x81, 0x61, 0x81, 0x7C}), U({0xFF3C, 0x2225, 0xFF0D})},
      {"sjis cent pound not", chr_sjisToUcs2, B({0x81, 0x91, 0x81, 0x92, 0x81, 0xCA}), U({0xA2, 0xA3, 0xAC})},
      {"sjis circled one", chr_sjisToUcs2, B({0x87, 0x40}), U({0x2460})},
      {"sjis NEC-selected IBM is one ?", chr_sjisToUcs2, B({0xED, 0x40}), U({'?'})},
      {"sjis IBM extension is ??", chr_sjisToUcs2, B({0xFA, 0x40}), U({'?', '?'})},
      {"sjis user area is ??", chr_sjisToUcs2, B({0xF0, 0x40, 'a'}), U({'?', '?', 'a'})},
      {"sjis high byte alone at the end", chr_sjisToUcs2, B({'a', 0xFC}), U({'a', '?'})},
      {"sjis lead cut off", chr_sjisToUcs2, B({'a', 0x82}), U({'a'})},
      {"sjis katakana and ascii", chr_sjisToUcs2, B({'A', 0xB1, 0xDF}), U({'A', 0xFF71, 0xFF9F})},
      {"sjis 7F 80 A0 are ?", chr_sjisToUcs2, B({0x7F, 0x80, 0xA0}), U({'?', '?', '?'})},
      {"sjis impossible trail", chr_sjisToUcs2, B({0x81, 0x20, 0x88, 0x40}), U({'?', '?'})},
      {"sjis row 84 end", chr_sjisToUcs2, B({0xEA, 0xA4, 0xEA, 0xA5}), U({0x7199, '?'})},
      {"euc ss3 small roman one", chr_eucjpToUcs2, B({0x8F, 0xF3, 0xF3}), U({0x2170})},
      {"euc ss3 tilde", chr_eucjpToUcs2, B({0x8F, 0xA2, 0xB7}), U({0x7E})},
      {"euc hiragana a", chr_eucjpToUcs2, B({0xA4, 0xA2, 'x'}), U({0x3042, 'x'})},
      {"euc ss2 katakana", chr_eucjpToUcs2, B({0x8E, 0xB1}), U({0xFF71})},
      {"euc cut off", chr_eucjpToUcs2, B({'a', 0x8F, 0xA2}), U({'a'})},
      {"euc ss2 cut off", chr_eucjpToUcs2, B({0x8E}), U({})},
      {"euc bad second byte", chr_eucjpToUcs2, B({0xA4, 0x22}), U({'?'})},
      {"euc ss3 ascii bytes", chr_eucjpToUcs2, B({0x8F, 0x22, 0x37}), U({'?'})},
      {"2022 kana then ascii", chr_iso2022jpToUcs2, B({0x1B, 0x24, 0x42, 0x24, 0x22, 0x1B, 0x28, 0x42, 0x41}),
       U({0x3042, 'A'})},
      {"2022 JIS C 6226", chr_iso2022jpToUcs2, B({0x1B, '$', '@', 0x30, 0x21}), U({0x4E9C})},
      {"2022 X 0212", chr_iso2022jpToUcs2, B({0x1B, '$', '(', 'D', 0x22, 0x37, 0x73, 0x73}), U({0x7E, 0x2170})},
      {"2022 roman", chr_iso2022jpToUcs2, B({0x1B, '(', 'J', 'a', 0xB1}), U({'a', 0xFF71})},
      {"2022 ascii keeps high bytes", chr_iso2022jpToUcs2, B({0xE9, 'a'}), U({0xE9, 'a'})},
      {"2022 ESC ( I leaves I", chr_iso2022jpToUcs2, B({0x1B, '(', 'I', '1'}), U({'I', '1'})},
      {"2022 ESC ( I in kanji mode pairs the I", chr_iso2022jpToUcs2, B({0x1B, '$', 'B', 0x1B, '(', 'I', 0x21, 0x22}),
       U({chr_jisX0208ToUcs2(0x4921)})},
      {"2022 ESC x leaves x", chr_iso2022jpToUcs2, B({0x1B, 'x', 'y'}), U({'x', 'y'})},
      {"2022 ESC $ ( x leaves x", chr_iso2022jpToUcs2, B({0x1B, '$', '(', 'x'}), U({'x'})},
      {"2022 escape cut off", chr_iso2022jpToUcs2, B({'a', 0x1B, '$'}), U({'a'})},
      {"2022 lone ESC", chr_iso2022jpToUcs2, B({'a', 0x1B}), U({'a'})},
      {"2022 double byte cut off", chr_iso2022jpToUcs2, B({0x1B, '$', 'B', 0x24, 0x22, 0x24}), U({0x3042})},
      {"2022 line feed pairs", chr_iso2022jpToUcs2, B({0x1B, '$', 'B', 0x0A, 0x24}), U({'?'})},
      {"utf8 three bytes", chr_utf8ToUcs2, B({0xE3, 0x81, 0x82}), U({0x3042})},
      {"utf8 two bytes", chr_utf8ToUcs2, B({0xC3, 0xA9}), U({0xE9})},
      {"utf8 lone continuation", chr_utf8ToUcs2, B({0x80}), U({' '})},
      {"utf8 cut off", chr_utf8ToUcs2, B({'a', 0xE3, 0x81}), U({'a'})},
      {"utf8 four bytes are spaces", chr_utf8ToUcs2, B({0xF0, 0x9F, 0x98, 0x80}), U({' ', ' ', ' ', ' '})},
      {"utf8 overlong accepted", chr_utf8ToUcs2, B({0xC0, 0xAF}), U({'/'})},
      {"utf8 continuation unchecked", chr_utf8ToUcs2, B({0xC3, 'A', 'B'}), U({0xC1, 'B'})},
      {"latin1", chr_latin1ToUcs2, B({0, 'a', 0x80, 0xFF}), U({0, 'a', 0x80, 0xFF})},
  };
  for (const auto& c : cases) {
    // A failed comparison prints only the unit lists, so the trace is what names the row.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, Convert(c.fn, c.in));
  }
}

TEST(CharsetDecode, SingleCharacterMappers) {
  EXPECT_EQ('A', chr_jisX0201ToUcs2('A'));
  EXPECT_EQ(0xFF61, chr_jisX0201ToUcs2(0xA1));
  // The byte values lie just outside the accepted ranges, ASCII below 0x7F and katakana 0xA1 to
  // 0xDF. The values -1 and 0x100 do not fit a byte and must give '?' too, so the mapper may not
  // simply cut its argument to eight bits.
  for (int b : {0x7F, 0x80, 0xA0, 0xE0, 0xFF, -1, 0x100}) EXPECT_EQ('?', chr_jisX0201ToUcs2(b)) << b;
  EXPECT_EQ(0xFE, chr_ucs2ToJisX0201(0xFE));
  // Half-width katakana sit at a fixed distance from their bytes: 0xFF9F - 0xFEC0 = 0xDF.
  EXPECT_EQ(0xDF, chr_ucs2ToJisX0201(0xFF9F));
  // 0xFF gives 0, the same result as a unit with no mapping, although 0xFE just below it maps to
  // itself.
  EXPECT_EQ(0, chr_ucs2ToJisX0201(0xFF));
  EXPECT_EQ(0, chr_ucs2ToJisX0201(0x3042));
  EXPECT_EQ(0x3042, chr_jisX0208ToUcs2(0x2422));
  // These codes miss the table in different ways: bytes below 0x21 or above 0x7E, the unassigned
  // rows 9 (0x29 - 0x20) and 85, and the valid code 0x2422 negated or with a bit set above the low
  // sixteen. A lookup that checked only the low bytes would wrongly accept 0x12422.
  for (int code : {0x2020, 0x217F, 0x7F21, 0x2921, 0x7521, -0x2422, 0x12422}) {
    EXPECT_EQ('?', chr_jisX0208ToUcs2(code)) << std::hex << code;
  }
  // Here 0x2121 lies inside the 94 by 94 grid but has no character, and 0x2237, the tilde's code,
  // is the one spoilt by a sign or an extra high bit.
  for (int code : {0x2020, 0x217F, 0x7F21, 0x2121, 0x7521, -0x2237, 0x12237}) {
    EXPECT_EQ('?', chr_jisX0212ToUcs2(code)) << std::hex << code;
  }
  EXPECT_EQ(0x7E, chr_jisX0212ToUcs2(0x2237));
  // 0x747E is the last cell of row 84 (0x74 - 0x20), so this guards the far end of the table.
  EXPECT_EQ(0x9ED1, chr_jisX0212ToUcs2(0x747E));
  EXPECT_EQ(0x2422, chr_ucs2ToJisX0208(0x3042));
  // The bare reverse lookup does not fold the full-width cent sign to U+00A2. The encoders do
  // accept U+FFE0, as their vectors show, so the folding has to happen outside this function.
  EXPECT_EQ(0, chr_ucs2ToJisX0208(0xFFE0));
  EXPECT_EQ(0, chr_ucs2ToJisX0212(0x3042));
}

// ---------------------------------------------------------------------------------------------------
// The tables

TEST(CharsetTables, ReverseTablesInvertTheForwardTablesPreferringTheLowerCode) {
  struct Dup {
    uint16_t unit, jis;
  };
  // Each of these units has a code in row 2 and another in NEC's row 13 (lead byte 0x2D). The
  // reverse table must give the row 2 code, for instance 0x2262 for U+2252.
  const Dup row2Wins[] = {{0x2252, 0x2262}, {0x2261, 0x2261}, {0x222B, 0x2269}, {0x221A, 0x2265}, {0x22A5, 0x225D},
                          {0x2220, 0x225C}, {0x2235, 0x2268}, {0x2229, 0x2241}, {0x222A, 0x2240}};
  for (const auto& d : row2Wins) EXPECT_EQ(d.jis, chr_ucs2ToJisX0208(d.unit)) << std::hex << d.unit;
  EXPECT_EQ(0x2271, chr_ucs2ToJisX0212(0x2116));

  int mapped[2] = {0, 0};
  for (int table = 0; table < 2; ++table) {
    auto forward = table == 0 ? chr_jisX0208ToUcs2 : chr_jisX0212ToUcs2;
    auto reverse = table == 0 ? chr_ucs2ToJisX0208 : chr_ucs2ToJisX0212;
    for (int r = 0x21; r <= 0x7E; ++r) {
      for (int c = 0x21; c <= 0x7E; ++c) {
        uint16_t u = forward(r * 256 + c);
        // '?' is the forward lookup's mark for an empty cell, so such cells are neither counted
        // nor looked up in reverse.
        if (u == '?') {
          continue;
        }
        ++mapped[table];
        int back = reverse(u);
        // This is an ASSERT because 0 means "no code", and the checks below would otherwise go on
        // to use it as one.
        ASSERT_NE(0, back) << std::hex << r * 256 + c;
        // For a duplicated unit the reverse code may be lower than the cell being visited, but not
        // higher. The row 13 cell of U+2252 comes back as 0x2262, which still decodes to the same
        // unit.
        EXPECT_LE(back, r * 256 + c);
        EXPECT_EQ(u, forward(back));
      }
    }
    // The loop above visits only units that some cell produces. This one starts from the Unicode
    // side and so also catches a reverse entry for a unit that its code does not decode to. The
    // counter is an int because a uint16_t would wrap and never reach 0x10000.
    for (int u = 0; u < 0x10000; ++u) {
      int jis = reverse(static_cast<uint16_t>(u));
      if (jis) {
        EXPECT_EQ(u, forward(jis)) << std::hex << u;
      }
    }
  }
  // JIS X 0208 rows 1-8, 13 and 16-84 of code page 932; JIS X 0212 with the 106 characters of rows 83-84.
  EXPECT_EQ(6879 + 83, mapped[0]);
  // The totals count cells rather than distinct units, so a character with two codes counts twice.
  // Adding or removing a table entry changes these sums even when the round trips still hold.
  EXPECT_EQ(6067 + 106, mapped[1]);
}

// Every double-byte Shift_JIS code decodes as glibc's CP932 does, but for the listed differences.
TEST(CharsetTables, ShiftJisAgainstIconvCp932) {
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    // 0xA1 to 0xDF are single-byte katakana and 0xA0 is no lead byte, so none of them can begin a
    // pair.
    if (lead >= 0xA0 && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      Bytes in = B({lead, trail});
      Units ours = Convert(chr_sjisToUcs2, in);
      Bytes ref;
      // Exactly one 16-bit unit must come out. If iconv refuses the code or writes more, the
      // reference becomes '?', so codes that neither side maps are compared as well.
      bool mapped = Iconv("UCS-2LE", "CP932", in, &ref) && ref.size() == 2;
      // UCS-2LE puts the low byte first: 42 30 is joined as 0x42 | 0x30 << 8 = 0x3042.
      uint16_t want = mapped ? static_cast<uint16_t>(ref[0] | ref[1] << 8) : '?';
      int code = lead * 256 + trail;
      if (code == 0x8191 || code == 0x8192 || code == 0x81CA) {
        // the Unicode consortium's cent, pound and not signs rather than the full-width ones
        const uint16_t halfWidth = code == 0x8191 ? 0xA2 : code == 0x8192 ? 0xA3 : 0xAC;
        // The reference is checked as well, so this exception covers only the width of the sign
        // and not any other disagreement with iconv.
        EXPECT_EQ(want, FullWidth(halfWidth)) << std::hex << code;
        EXPECT_EQ(U({halfWidth}), ours);
      } else if (lead == 0xED || lead == 0xEE) {
        // The pair gives one '?' here but two for leads from 0xF0 up, so the length of the output
        // is part of what these two branches fix.
        EXPECT_EQ(U({'?'}), ours) << std::hex << code;  // no NEC-selected IBM extensions
      } else if (lead >= 0xF0) {
        EXPECT_EQ(U({'?', '?'}), ours) << std::hex << code;  // no user area, no IBM extensions
      } else {
        EXPECT_EQ(U({want}), ours) << std::hex << code;
      }
    }
  }
}

// Every EUC-JP code (two bytes, SS2, SS3) decodes as glibc's EUC-JP-MS does, but for the listed
// differences.
TEST(CharsetTables, EucJpAgainstIconvEucJpMs) {
  for (int r = 0xA1; r <= 0xFE; ++r) {
    for (int c = 0xA1; c <= 0xFE; ++c) {
      // The same row and cell are tried in both character sets: two bytes alone select JIS X 0208,
      // and a leading 0x8F (SS3) selects JIS X 0212.
      for (bool ss3 : {false, true}) {
        Bytes in = ss3 ? B({0x8F, r, c}) : B({r, c});
        Units ours = Convert(chr_eucjpToUcs2, in);
        Bytes ref;
        bool mapped = Iconv("UCS-2LE", "EUC-JP-MS", in, &ref) && ref.size() == 2;
        uint16_t want = mapped ? static_cast<uint16_t>(ref[0] | ref[1] << 8) : '?';
        // The SS3 byte goes above the two code bytes to keep the sets apart: 8F A2 B7 becomes
        // 0x8FA2B7, while A2 B7 is 0xA2B7.
        int code = (ss3 ? 0x8F0000 : 0) | r * 256 | c;
        SCOPED_TRACE(testing::Message() << std::hex << code);
        if (code == 0xA1F1 || code == 0xA1F2 || code == 0xA2CC || code == 0x8FA2C3) {
          // half-width cent, pound, not sign and broken bar rather than the full-width ones
          ASSERT_EQ(1u, ours.size());
          EXPECT_EQ(want, FullWidth(ours[0]));
        } else if (code == 0x8FA2B7) {
          EXPECT_EQ(0xFF5E, want);
          EXPECT_EQ(U({0x7E}), ours);  // the tilde of the Unicode consortium's JIS X 0212
        } else if (r >= 0xF5) {
          // Rows from 0xF5 (row 85) are user-defined, and iconv maps them into the Unicode private
          // use area. The range check confirms that this is the reason for the difference before
          // '?' is accepted.
          EXPECT_TRUE(want >= 0xE000 && want <= 0xF8FF);  // no user-defined area
          EXPECT_EQ(U({'?'}), ours);
        } else {
          EXPECT_EQ(U({want}), ours);
        }
      }
    }
  }
  // SS2 katakana follow a fixed offset: 0xA1 + 0xFEC0 = 0xFF61 and 0xDF + 0xFEC0 = 0xFF9F.
  for (int k = 0xA1; k <= 0xDF; ++k) EXPECT_EQ(U({k + 0xFEC0}), Convert(chr_eucjpToUcs2, B({0x8E, k})));
}

// Where iconv maps a unit both ways and our decoder reads iconv's bytes back as that unit (or, for the
// full-width cent, pound and not signs, as the half-width ones), our encoder writes the same bytes, but
// for the listed differences.
TEST(CharsetTables, EncodersAgainstIconv) {
  struct Set {
    const char* charset;
    int (*encode)(uint8_t*, const uint16_t*, int);
    int (*decode)(uint16_t*, const uint8_t*, int);
  };
  for (const Set& s :
       {Set{"CP932", chr_ucs2ToSjis, chr_sjisToUcs2}, Set{"EUC-JP-MS", chr_ucs2ToEucjp, chr_eucjpToUcs2}}) {
    int compared = 0;
    for (int u = 1; u < 0x10000; ++u) {
      // Surrogates are halves of a pair and not characters, so there is no single-unit reference
      // for them.
      if (u >= 0xD800 && u <= 0xDFFF) continue;
      Bytes ref, back;
      if (!Iconv(s.charset, "UCS-2LE", B({u & 0xFF, u >> 8}), &ref)) continue;
      // Converting back drops iconv's one-way mappings, where several units share the same bytes
      // and only one of them returns.
      if (!Iconv("UCS-2LE", s.charset, ref, &back) || back != B({u & 0xFF, u >> 8})) continue;
      const Units read = Convert(s.decode, ref);
      const bool folded = u >= 0xFFE0 && u <= 0xFFE2 && read.size() == 1 && FullWidth(read[0]) == u;
      // This leaves out codes that only iconv knows, such as the IBM extensions, which our decoder
      // reads as '?'.
      if (read != U({u}) && !folded) continue;
      SCOPED_TRACE(testing::Message() << s.charset << " U+" << std::hex << u);
      Bytes ours = Convert(s.encode, U({u}));
      const bool euc = s.encode == chr_ucs2ToEucjp;
      // The JIS X 0208 lookup comes first because signs such as U+00A7 and U+00B0 lie in this
      // range and have a proper two-byte code. A letter such as U+00C0 has none and is written as
      // 8E C0.
      if (euc && u >= 0xA1 && u <= 0xDF && !chr_ucs2ToJisX0208(static_cast<uint16_t>(u))) {
        EXPECT_EQ(B({0x8E, u}), ours);  // U+00A1-U+00DF outside JIS X 0208 become half-width katakana bytes
      } else if (euc && u == 0x7F) {
        EXPECT_EQ(B("??"), ours);  // only units below 0x7F pass as they are
      } else {
        EXPECT_EQ(ref, ours);
        ++compared;
      }
    }
    // Every filter above skips units silently. Without this floor the test would pass with nothing
    // compared, for instance if iconv did not know the character set.
    EXPECT_GT(compared, 7000) << s.charset;
  }
}

// Every unit from U+0080 to U+00FF that iconv writes as ISO-2022-JP comes out as iconv writes it
// (followed by a letter, so that both outputs end in ASCII), and our decoder reads it back; the
// units that JIS X 0208 lacks stay single bytes.
TEST(CharsetTables, Iso2022jpOfTheLatin1RangeAgainstIconv) {
  int throughX0208 = 0;
  for (int u = 0x80; u <= 0xFF; ++u) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << u);
    const Units text = U({u, 'A'});
    const Bytes ours = Convert(chr_ucs2ToIso2022jp, text);
    Bytes ref;
    // The JIS X 0208 lookup decides which form to expect: an escape, two bytes and an escape back
    // to ASCII, or a single raw byte.
    if (chr_ucs2ToJisX0208(static_cast<uint16_t>(u))) {
      ASSERT_TRUE(Iconv("ISO-2022-JP", "UCS-2LE", B({u, 0, 'A', 0}), &ref));
      EXPECT_EQ(ref, ours);
      EXPECT_EQ(text, Convert(chr_iso2022jpToUcs2, ours));
      ++throughX0208;
    } else {
      // No escape appears because the text never leaves ASCII mode. U+00FF becomes a 0 byte, the
      // same value chr_ucs2ToJisX0201 gives for it.
      EXPECT_EQ(B({u == 0xFF ? 0 : u, 'A'}), ours);
    }
  }
  EXPECT_EQ(11, throughX0208);  // the eight signs, and the cent, pound and not signs
}

// ---------------------------------------------------------------------------------------------------
// Encoders and direct conversions

struct EncodeCase {
  const char* name;
  int (*fn)(uint8_t*, const uint16_t*, int);
  Units in;
  Bytes want;
};

TEST(CharsetEncode, Vectors) {
  // A unit with no code usually becomes two '?'. Shift_JIS bytes are computed from the JIS code:
  // U+2252 is 0x2262, whose even row gives lead 0x81 and trail 0x62 + 0x7E = 0xE0. ISO-2022-JP
  // writes an escape only when the set changes, so U+3042 'A' takes 3 + 2 + 3 + 1 = 9 bytes, and
  // text ending in kanji is not switched back to ASCII.
  const EncodeCase cases[] = {
      {"sjis wave dash", chr_ucs2ToSjis, U({0xFF5E}), B({0x81, 0x60})},
      {"sjis cent", chr_ucs2ToSjis, U({0xA2}), B({0x81, 0x91})},
      {"sjis full-width cent pound not", chr_ucs2ToSjis, U({0xFFE0, 0xFFE1, 0xFFE2}),
       B({0x81, 0x91, 0x81, 0x92, 0x81, 0xCA})},
      {"sjis full-width broken bar", chr_ucs2ToSjis, U({0xFFE4}), B({'?', '?'})},
      {"sjis row 2 not NEC row 13", chr_ucs2ToSjis, U({0x2252}), B({0x81, 0xE0})},
      {"sjis small roman one", chr_ucs2ToSjis, U({0x2170}), B({'?', '?'})},
      {"sjis katakana", chr_ucs2ToSjis, U({'a', 0xFF71}), B({'a', 0xB1})},
      {"sjis unmapped low units keep their byte", chr_ucs2ToSjis, U({0x7F, 0x80, 0xE9}), B({0x7F, 0x80, 0xE9})},
      {"sjis row 84 and row 16", chr_ucs2ToSjis, U({0x7199, 0x4E9C}), B({0xEA, 0xA4, 0x88, 0x9F})},
      {"euc small roman one", chr_ucs2ToEucjp, U({0x2170}), B({0x8F, 0xF3, 0xF3})},
      {"euc hiragana", chr_ucs2ToEucjp, U({0x3042}), B({0xA4, 0xA2})},
      {"euc katakana", chr_ucs2ToEucjp, U({0xFF71}), B({0x8E, 0xB1})},
      {"euc no-break space", chr_ucs2ToEucjp, U({0xA0}), B({' '})},
      {"euc latin-1 letters as kana bytes", chr_ucs2ToEucjp, U({0xC0, 0xDF}), B({0x8E, 0xC0, 0x8E, 0xDF})},
      {"euc latin-1 above DF through X 0212", chr_ucs2ToEucjp, U({0xE9}), B({0x8F, 0xAB, 0xB1})},
      {"euc unmapped", chr_ucs2ToEucjp, U({0x7F, 0x2603}), B({'?', '?', '?', '?'})},
      {"euc full-width cent pound not", chr_ucs2ToEucjp, U({0xFFE0, 0xFFE1, 0xFFE2}),
       B({0xA1, 0xF1, 0xA1, 0xF2, 0xA2, 0xCC})},
      {"2022 the documented nine bytes", chr_ucs2ToIso2022jp, U({0x3042, 'A'}),
       B({0x1B, 0x24, 0x42, 0x24, 0x22, 0x1B, 0x28, 0x42, 0x41})},
      {"2022 ends in kanji", chr_ucs2ToIso2022jp, U({'A', 0x3042}), B({'A', 0x1B, '$', 'B', 0x24, 0x22})},
      {"2022 X 0212", chr_ucs2ToIso2022jp, U({0x2170, 0x3042}),
       B({0x1B, '$', '(', 'D', 0x73, 0x73, 0x1B, '$', 'B', 0x24, 0x22})},
      {"2022 unmapped and kana as ??", chr_ucs2ToIso2022jp, U({0x3042, 0xFF71}),
       B({0x1B, '$', 'B', 0x24, 0x22, 0x1B, '(', 'B', '?', '?'})},
      {"2022 U+00FF gives a 0 byte", chr_ucs2ToIso2022jp, U({0xFF}), B({0})},
      {"2022 full-width cent pound not", chr_ucs2ToIso2022jp, U({0xFFE0, 0xFFE1, 0xFFE2}),
       B({0x1B, '$', 'B', 0x21, 0x71, 0x21, 0x72, 0x22, 0x4C})},
      {"2022 signs below U+0100 through X 0208", chr_ucs2ToIso2022jp,
       U({0xB0, 0xB1, 0xD7, 0xF7, 0xA7, 0xB6, 0xB4, 0xA8, 0xA2, 0xA3, 0xAC, 'A'}),
       B({0x1B, '$',  'B',  0x21, 0x6B, 0x21, 0x5E, 0x21, 0x5F, 0x21, 0x60, 0x21, 0x78, 0x22, 0x79,
          0x21, 0x2D, 0x21, 0x2F, 0x21, 0x71, 0x21, 0x72, 0x22, 0x4C, 0x1B, '(',  'B',  'A'})},
      {"2022 a sign between ASCII letters", chr_ucs2ToIso2022jp, U({'x', 0xD7, 'y'}),
       B({'x', 0x1B, '$', 'B', 0x21, 0x5F, 0x1B, '(', 'B', 'y'})},
      {"utf8", chr_ucs2ToUtf8, U({'a', 0xE9, 0x3042}), B({'a', 0xC3, 0xA9, 0xE3, 0x81, 0x82})},
      {"utf8 surrogates one by one", chr_ucs2ToUtf8, U({0xD83D, 0xDE00}), B({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80})},
      {"ascii low bytes", chr_ucs2ToAscii, U({'a', 0x3042}), B({'a', 0x42})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, Convert(c.fn, c.in));
  }
}

struct DirectCase {
  const char* name;
  // Both sides are bytes here, so these converters need their own case type. They can also differ
  // from going through UCS-2, which is why they have their own vectors.
  int (*fn)(uint8_t*, const uint8_t*, int);
  Bytes in;
  Bytes want;
};

TEST(CharsetDirect, Vectors) {
  // Several rows differ from the two-step route. FA 40 gives '?' and '@', where chr_sjisToUcs2
  // gives two '?'. A stray UTF-8 byte ends the conversion to Shift_JIS, where chr_utf8ToUcs2
  // writes a space and goes on. C3 A9 (U+00E9) becomes the raw byte E9 in EUC-JP, though
  // chr_ucs2ToEucjp writes 8F AB B1.
  const DirectCase cases[] = {
      {"sjis to utf8", chr_sjisToUtf8, B({'a', 0x82, 0xA0, 0xB1}), B({'a', 0xE3, 0x81, 0x82, 0xEF, 0xBD, 0xB1})},
      {"sjis to utf8 high byte alone", chr_sjisToUtf8, B({0xFA, 0x40}), B({'?', '@'})},
      {"sjis to utf8 lead cut off", chr_sjisToUtf8, B({'a', 0x82}), B({'a'})},
      {"euc to utf8", chr_eucjpToUtf8, B({0xA4, 0xA2, 0x8F, 0xF3, 0xF3}), B({0xE3, 0x81, 0x82, 0xE2, 0x85, 0xB0})},
      {"utf8 to sjis", chr_utf8ToSjis, B({'a', 0xE3, 0x81, 0x82}), B({'a', 0x82, 0xA0})},
      {"utf8 to sjis two-byte low", chr_utf8ToSjis, B({0xC3, 0xA9, 0xC2, 0xA2}), B({0xE9, 0x81, 0x91})},
      {"utf8 to sjis two-byte unmapped", chr_utf8ToSjis, B({0xC4, 0x80}), B({'?', '?'})},
      {"utf8 to sjis stops at a stray byte", chr_utf8ToSjis, B({'a', 0x80, 'b'}), B({'a'})},
      {"utf8 to sjis stops at four bytes", chr_utf8ToSjis, B({'a', 0xF0, 0x9F, 0x98, 0x80}), B({'a'})},
      {"utf8 to sjis cut off", chr_utf8ToSjis, B({'a', 0xE3, 0x81}), B({'a'})},
      {"utf8 to euc", chr_utf8ToEucjp, B({0xE3, 0x81, 0x82}), B({0xA4, 0xA2})},
      {"utf8 to euc three bytes use X 0212", chr_utf8ToEucjp, B({0xE2, 0x85, 0xB0}), B({0x8F, 0xF3, 0xF3})},
      {"utf8 to euc two bytes skip X 0212", chr_utf8ToEucjp, B({0xC3, 0xA9}), B({0xE9})},
      {"utf8 to euc no-break space and kana bytes", chr_utf8ToEucjp, B({0xC2, 0xA0, 0xC3, 0x80}), B({' ', 0x8E, 0xC0})},
      {"utf8 to euc two-byte unmapped", chr_utf8ToEucjp, B({0xC4, 0x80}), B({'?', '?'})},
      {"utf8 to euc DEL takes two bytes", chr_utf8ToEucjp, B({0x7F, 0x7F}), B({'?', '?', '?', '?'})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, Convert(c.fn, c.in));
  }
}

TEST(CharsetDirect, FitLengthKeepsWholeCharacters) {
  struct Case {
    const char* text;
    // Both numbers are bytes, not characters.
    int limit, want;
  };
  // The letter b stands in a literal of its own because \x82b would be read as one hex escape. In
  // that text the kana takes bytes 1 to 3, so a limit of 3 leaves only the 'a' and a limit of 4
  // takes in the whole character.
  const Case cases[] = {
      {"abc", 10, 3},
      {"abc", 2, 2},
      {"a\xE3\x81\x82"
       "b",
       3, 1},
      {"a\xE3\x81\x82"
       "b",
       4, 4},
      {"\xC3\xA9\xC3\xA9", 3, 2},
      {"", 5, 0},
      {"abc", 0, 0},
      {"a\xE3\x81", 10, 1},  // a character cut off by the terminator is not counted
      {"a\xE3", 10, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.want, chr_utf8FitLength(c.text, c.limit)) << c.text << " " << c.limit;
}

// A Japanese text through every pair of converters comes back unchanged.
TEST(CharsetDirect, RoundTrips) {
  // The text mixes full-width, kanji, half-width katakana, ASCII, a row 13 character (①) and one
  // with two codes (≒), which must survive although only its lower code is written.
  const std::string text = "ａ島の生活は楽しい。ｱｲｳ ABC ①≒";
  const Units units = Ucs2(text);
  EXPECT_EQ(units, Convert(chr_sjisToUcs2, Convert(chr_ucs2ToSjis, units)));
  EXPECT_EQ(units, Convert(chr_eucjpToUcs2, Convert(chr_ucs2ToEucjp, units)));
  EXPECT_EQ(units, Convert(chr_utf8ToUcs2, Convert(chr_ucs2ToUtf8, units)));
  EXPECT_EQ(B(text), Convert(chr_sjisToUtf8, Convert(chr_utf8ToSjis, B(text))));
  EXPECT_EQ(B(text), Convert(chr_eucjpToUtf8, Convert(chr_utf8ToEucjp, B(text))));
  const std::string noKana = "島の生活は楽しい。ABC ①≒";
  EXPECT_EQ(Ucs2(noKana), Convert(chr_iso2022jpToUcs2, Convert(chr_ucs2ToIso2022jp, Ucs2(noKana))));
  // A round trip alone would also pass if an encoder and its decoder shared the same mistake, so
  // the bytes themselves are compared with an expected encoding.
  EXPECT_EQ(Encode("CP932", text), Convert(chr_utf8ToSjis, B(text)));
  EXPECT_EQ(Encode("EUC-JP-MS", text), Convert(chr_utf8ToEucjp, B(text)));
}

// ---------------------------------------------------------------------------------------------------
// Detection

TEST(CharsetDetect, Vectors) {
  struct Case {
    const char* name;
    Bytes in;
    int want;
  };
  // Five kana of three bytes each are just enough for UTF-8. The same text with four is taken for
  // Shift_JIS, so the two rows together fix the threshold.
  const Bytes fiveUtf8 = B("\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A");
  // E0 A1 B0 A1 reads as two EUC-JP pairs, or as one Shift_JIS pair and two katakana, and so stays
  // undecided. A4 A4 also fits both, but in Shift_JIS it would be katakana only, and EUC-JP wins.
  // E0 FD cannot be Shift_JIS because trail bytes end at 0xFC.
  const Case cases[] = {
      {"five utf8 sequences", fiveUtf8, CHR_DOC_UTF8},
      {"four utf8 sequences", B("\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88"), CHR_DOC_SJIS},
      {"ESC $ B", B("abc\x1B$B$\"\x1B(B"), CHR_DOC_ISO2022JP},
      {"ESC ( I", B("\x1B(I1"), CHR_DOC_ISO2022JP},
      {"sjis lead 0x82", B({'a', 0x82, 0xA0}), CHR_DOC_SJIS},
      {"byte FE", B({0xA4, 0xA2, 0xFE, 0xA1}), CHR_DOC_EUCJP},
      {"pure ascii", B("<html>plain</html>\r\n"), CHR_DOC_ASCII},
      {"empty", B(""), CHR_DOC_ASCII},
      {"valid both ways", B({0xE0, 0xA1, 0xB0, 0xA1}), CHR_DOC_UNDECIDED},
      {"euc only: sjis trail FF", B({0xE0, 0xFD}), CHR_DOC_EUCJP},
      {"euc with no double byte in sjis", B({0xA4, 0xA4}), CHR_DOC_EUCJP},
      {"neither: bad euc second byte", B({0xE0, 0x40}), CHR_DOC_SJIS},
      {"lone ESC marks 8-bit", B({0x1B, 'x', 0xE0, 0xA1}), CHR_DOC_SJIS},
  };
  for (const auto& c : cases) EXPECT_EQ(c.want, chr_detect(c.in.data(), static_cast<int>(c.in.size()))) << c.name;
}

// Pages written in each character set without a declared charset are recognised.
TEST(CharsetDetect, UndeclaredPages) {
  // The page needs at least five multi-byte characters in a row of ordinary prose, since shorter
  // UTF-8 text is not recognised as such.
  const std::string page =
      "<html><head><title>島の広場</title></head><body><p>今日の運勢は大吉です。"
      "ラッキーカラーは青、ラッキーナンバーは７。</p><p>住民たちが待っています。</p></body></html>\n";
  struct Case {
    const char* charset;
    int want;
  };
  for (const Case& c : {Case{"SHIFT_JIS", CHR_DOC_SJIS}, Case{"EUC-JP", CHR_DOC_EUCJP},
                        Case{"ISO-2022-JP", CHR_DOC_ISO2022JP}, Case{"UTF-8", CHR_DOC_UTF8}}) {
    Bytes bytes = Encode(c.charset, page);
    EXPECT_EQ(c.want, chr_detect(bytes.data(), static_cast<int>(bytes.size()))) << c.charset;
  }
}

TEST(CharsetDetect, Checks) {
  struct Case {
    const char* name;
    int (*fn)(const uint8_t*, int);
    Bytes in;
    // The result is -1 for invalid input and otherwise a set of bits: 1 for a double-byte
    // character, 2 for half-width katakana, 4 for row 13 or the NEC-selected characters, 8 for an
    // unassigned row. chr_isSevenBit returns 0 for yes and -1 for no, so its result must not be
    // used as a truth value.
    int want;
  };
  // Bits add up: 87 40 is a double-byte character in row 13 and gives 1 | 4 = 5. The checkers are
  // stricter than the decoders: SS3 sequences are refused here although chr_eucjpToUcs2 reads
  // them.
  const Case cases[] = {
      {"sjis kana", chr_checkSjis, B({'a', 0xB1}), 2},
      {"sjis double byte", chr_checkSjis, B({0x88, 0x9F}), 1},
      {"sjis row 13", chr_checkSjis, B({0x87, 0x40}), 1 | 4},
      {"sjis NEC-selected", chr_checkSjis, B({0xED, 0x40}), 1 | 4},
      {"sjis unassigned row", chr_checkSjis, B({0x85, 0x40}), 1 | 8},
      {"sjis control byte", chr_checkSjis, B({0x01}), -1},
      {"sjis 0xF0", chr_checkSjis, B({0xF0, 0x40}), -1},
      {"sjis trail 7F", chr_checkSjis, B({0x81, 0x7F}), -1},
      {"euc double byte", chr_checkEucjp, B({0xA4, 0xA2}), 1},
      {"euc row 13", chr_checkEucjp, B({0xAD, 0xA1}), 1 | 4},
      {"euc kana", chr_checkEucjp, B({0x8E, 0xB1}), 2},
      {"euc ss3 is not valid", chr_checkEucjp, B({0x8F, 0xA2, 0xB7}), -1},
      {"euc second byte", chr_checkEucjp, B({0xA4, 0x41}), -1},
      {"2022 double", chr_checkIso2022jp, B("\x1B$B$\"\x1B(B"), 1},
      {"2022 kana", chr_checkIso2022jp, B("\x1B(I1"), 2},
      {"2022 row 13", chr_checkIso2022jp, B("\x1B$B-!"), 1 | 4},
      {"2022 bad escape", chr_checkIso2022jp, B("\x1B(Z"), -1},
      {"2022 eight bit", chr_checkIso2022jp, B({0xA4}), -1},
      {"seven bit", chr_isSevenBit, B("ab\r\n"), 0},
      {"not seven bit", chr_isSevenBit, B({'a', 0x80}), -1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.want, c.fn(c.in.data(), static_cast<int>(c.in.size()))) << c.name;
}

}  // namespace

namespace {

// Random bytes through every converter (the sanitizer build checks every read and write), with runs of
// the bytes that start sequences so that cut-off characters and escapes come often.
TEST(CharsetRandom, EveryConverterStaysInItsBuffers) {
  // The seed is fixed and mt19937 gives the same sequence on every platform, so the round number
  // in a failure message is enough to find the input again.
  std::mt19937 rng(20261214);
  const uint8_t interesting[] = {0x1B, '$',  '(',  'B',  'D',  0x81, 0x8E, 0x8F,
                                 0xA4, 0xC3, 0xE3, 0xEF, 0xF0, 0xFF, 0x80, 0};
  for (int round = 0; round < 3000; ++round) {
    // Lengths run from 0 to 39, so empty input is tried as well.
    Bytes in(rng() % 40);
    // Two bytes in three come from the list and the rest are arbitrary. sizeof serves as the
    // element count only because the elements are single bytes.
    for (uint8_t& b : in) b = (rng() % 3) ? interesting[rng() % sizeof interesting] : static_cast<uint8_t>(rng());
    // The result is a description of what went wrong, and an empty string means that all checks
    // held.
    std::string fault = ExerciseConverters(in.data(), in.size());
    ASSERT_TRUE(fault.empty()) << fault << " on round " << round;
  }
}

// Decoding in pieces of every size from 1 to 9 bytes over random text rich in lead bytes, escapes and
// cut characters decodes as the whole input does (the converter tool reads its files so).
TEST(CharsetRandom, DecodingInPiecesDecodesAsTheWholeInputDoes) {
  std::mt19937 rng(20261216);
  const uint8_t interesting[] = {0x1B, '$',  '(',  'B',  'D',  'J',  0x81, 0x82, 0xA0, 0x8E, 0x8F, 0xA4,
                                 0xB1, 0xC3, 0xE0, 0xE3, 0xED, 0xEF, 0xF0, 0xFF, 0x80, 0x7F, 0x21, 'a'};
  for (int round = 0; round < 3000; ++round) {
    Bytes in(rng() % 48);
    // Three bytes in four come from the list, which also holds valid trail bytes, so that complete
    // characters occur beside the broken ones.
    for (uint8_t& b : in) b = (rng() % 4) ? interesting[rng() % sizeof interesting] : static_cast<uint8_t>(rng());
    // The step lies between 1 and 9. With a step of 1 the input is cut at every byte, inside each
    // character and escape.
    const int step = 1 + static_cast<int>(rng() % 9);
    std::string fault = ExercisePieces(in.data(), in.size(), step);
    ASSERT_TRUE(fault.empty()) << fault << " on round " << round;
  }
}

}  // namespace

namespace {

using CharsetBase64Test = quj_test::BaseRecordsTest;

TEST_F(CharsetBase64Test, Rfc4648Vectors) {
  struct Case {
    const char *text, *want;
  };
  // The lengths 0 to 6 cover each remainder modulo 3, and with it the padding "==", "=" and none.
  // The bytes FF FE must be read as unsigned: their bits split into 111111, 111111 and 111000,
  // which are '/', '/' and '4'.
  const Case cases[] = {{"", ""},
                        {"f", "Zg=="},
                        {"fo", "Zm8="},
                        {"foo", "Zm9v"},
                        {"foob", "Zm9vYg=="},
                        {"fooba", "Zm9vYmE="},
                        {"foobar", "Zm9vYmFy"},
                        {"\xFF\xFE", "//4="}};
  for (const Case& c : cases) {
    char* out = chr_base64Encode(c.text);
    // Stop here on null, since the comparison and the release below need a real string.
    ASSERT_NE(out, nullptr);
    // This is an EXPECT so that a mismatch still reaches E_free: the caller owns the returned
    // string and would otherwise leak it.
    EXPECT_STREQ(c.want, out) << c.text;
    E_free(nullptr, out);
  }
}

}  // namespace
