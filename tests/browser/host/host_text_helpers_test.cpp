// The host's character helpers: each direction over a table of texts, bad sequences and cut-off
// characters, lengths in bytes on the UCS-2 side, counting without an output, and no write past the
// counted size. They need no running browser.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "CharsetTestUtil.h"
#include "browser/host/api/PspBrowser.h"

using namespace charset_test;

namespace {

// Runs six converters between Shift-JIS, UTF-8 and UCS-2 over tables of input and wanted output. A
// table row goes through Helper, which calls the converter once to count and once to write, then
// returns the result as plain bytes, so that char and uint16_t outputs are compared in the same
// way. Chars and UnitBytes bring the inputs and the wanted units into matching forms. The later
// tests call the converters directly with lengths of zero or less and null inputs, and chain them
// to take one text through all three encodings.
constexpr uint8_t kGuard = 0xA5;

// Counts, then converts into a buffer of exactly the counted size followed by guard bytes, and checks
// that both passes agree and the guard is untouched. The result is in output bytes.
template <typename Out, typename In>
std::vector<uint8_t> Helper(int (*helper)(Out*, const In*, int), const std::vector<In>& in, int length) {
  // A null output asks for the size alone. The answer is in bytes even when Out is uint16_t, which
  // is why it can size a byte buffer as it stands.
  const int counted = helper(nullptr, in.data(), length);
  EXPECT_GE(counted, 0);
  // Eight extra bytes leave room to notice an overrun of up to four UCS-2 units. The guard value
  // is not zero, so a terminator written after the text would show as well.
  std::vector<uint8_t> buffer(static_cast<size_t>(counted) + 8, kGuard);
  const int written = helper(reinterpret_cast<Out*>(buffer.data()), in.data(), length);
  EXPECT_EQ(counted, written) << "counting and converting disagree";
  for (size_t i = static_cast<size_t>(counted); i < buffer.size(); ++i) EXPECT_EQ(kGuard, buffer[i]) << i;
  // The guard is cut off so that the caller compares converted bytes alone.
  buffer.resize(static_cast<size_t>(counted));
  return buffer;
}

// The converters take char while the tables hold unsigned bytes. The copy keeps the bit patterns,
// so 0x82 is still 0x82 to a converter that reads it as unsigned.
std::vector<char> Chars(const Bytes& b) { return std::vector<char>(b.begin(), b.end()); }

// UCS-2 units as the bytes a host holds them in (this machine's order).
Bytes UnitBytes(const Units& u) {
  Bytes b(u.size() * 2);
  // An empty vector may return a null data pointer, which memcpy must not be given even for a size
  // of 0.
  if (!u.empty()) std::memcpy(b.data(), u.data(), b.size());
  return b;
}

// The function pointer lets both directions share one table. The length passed is in.size(), so no
// row depends on a terminator.
struct FromBytesCase {
  const char* what;
  int (*helper)(char*, const char*, int);
  Bytes in;
  Bytes want;
};

// Bad input has different results by direction. From Shift-JIS, 0xF0 gives one ? and the 0x40
// after it is read afresh as @. From UTF-8, a malformed or four-byte sequence stops the conversion
// and keeps what came before it, while a well-formed but unmapped character goes on: U+00E9
// becomes the byte 0xE9, and U+20AC becomes two question marks, the width of a double-byte
// character.
TEST(HostTextHelpers, ShiftJisAndUtf8) {
  const FromBytesCase cases[] = {
      {"sjis: hiragana, letter", pspBrowserSjisToUtf8, B({0x82, 0xA0, 'A'}), B({0xE3, 0x81, 0x82, 'A'})},
      {"sjis: wave dash", pspBrowserSjisToUtf8, B({0x81, 0x60}), B({0xEF, 0xBD, 0x9E})},
      {"sjis: half-width katakana", pspBrowserSjisToUtf8, B({0xB1}), B({0xEF, 0xBD, 0xB1})},
      {"sjis: lead byte cut off by the end", pspBrowserSjisToUtf8, B({'A', 0x82}), B({'A'})},
      {"sjis: 0xF0 and above give one ? by itself", pspBrowserSjisToUtf8, B({0xF0, 0x40}), B("?@")},
      {"sjis: empty row and stray bytes", pspBrowserSjisToUtf8, B({0xED, 0x40, 0x80, 0xA0}), B("???")},
      {"utf8: hiragana, letter", pspBrowserUtf8ToSjis, B({0xE3, 0x81, 0x82, 'A'}), B({0x82, 0xA0, 'A'})},
      {"utf8: cent sign", pspBrowserUtf8ToSjis, B({0xC2, 0xA2}), B({0x81, 0x91})},
      {"utf8: unmapped below U+0100 keeps its byte", pspBrowserUtf8ToSjis, B({0xC3, 0xA9}), B({0xE9})},
      {"utf8: unmapped above", pspBrowserUtf8ToSjis, B({0xE2, 0x82, 0xAC}), B("??")},
      {"utf8: a stray continuation byte ends", pspBrowserUtf8ToSjis, B({'A', 0x80, 'B'}), B({'A'})},
      {"utf8: a four-byte sequence ends", pspBrowserUtf8ToSjis, B({'A', 0xF0, 0x9F, 0x98, 0x80}), B({'A'})},
      {"utf8: a sequence cut off by the end", pspBrowserUtf8ToSjis, B({'A', 0xE3, 0x81}), B({'A'})},
  };
  for (const FromBytesCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.want, Helper(c.helper, Chars(c.in), static_cast<int>(c.in.size())));
  }
}

// Here want holds units, not bytes, and UnitBytes turns it into bytes before the comparison.
struct ToUcs2Case {
  const char* what;
  int (*helper)(uint16_t*, const char*, int);
  Bytes in;
  Units want;
};

// The bytes 0x82 0xA0 'A' make two units, so the converter must return 4. Unlike the way from
// UTF-8 to Shift-JIS, a stray UTF-8 byte becomes a space here and the conversion continues.
TEST(HostTextHelpers, IntoUcs2CountsBytes) {
  const ToUcs2Case cases[] = {
      {"sjis", pspBrowserSjisToUcs2, B({0x82, 0xA0, 'A'}), U({0x3042, 'A'})},
      {"sjis: lead byte cut off", pspBrowserSjisToUcs2, B({'A', 0x82}), U({'A'})},
      {"sjis: 0xF0 and above pair with the next byte", pspBrowserSjisToUcs2, B({0xFA, 0x40}), U({'?', '?'})},
      {"utf8", pspBrowserUtf8ToUcs2, B({0xE3, 0x81, 0x82, 0xC3, 0xA9}), U({0x3042, 0xE9})},
      {"utf8: a stray byte is a space", pspBrowserUtf8ToUcs2, B({0x80, 'A', 0xFF}), U({' ', 'A', ' '})},
      {"utf8: cut off by the end", pspBrowserUtf8ToUcs2, B({0xE3, 0x81}), U({})},
  };
  for (const ToUcs2Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(UnitBytes(c.want), Helper(c.helper, Chars(c.in), static_cast<int>(c.in.size())));
  }
}

// The length is kept apart from the input so that a row can end in the middle of a unit.
struct FromUcs2Case {
  const char* what;
  int (*helper)(char*, const uint16_t*, int);
  Units in;
  int length;  // in bytes
  Bytes want;
};

// Only whole units are converted: length 3 covers one unit and half of the next, so only U+3042
// comes out. A lone surrogate is encoded like any other three-byte value: 0xD83D splits into 0xD,
// 0x20 and 0x3D, giving ED A0 BD.
TEST(HostTextHelpers, FromUcs2TakesBytes) {
  const FromUcs2Case cases[] = {
      {"sjis", pspBrowserUcs2ToSjis, U({0x3042, 'A'}), 4, B({0x82, 0xA0, 'A'})},
      {"sjis: an odd last byte is left out", pspBrowserUcs2ToSjis, U({0x3042, 'A'}), 3, B({0x82, 0xA0})},
      {"sjis: unmapped", pspBrowserUcs2ToSjis, U({0x2603, 0x20AC}), 4, B("????")},
      {"sjis: half-width katakana", pspBrowserUcs2ToSjis, U({0xFF71}), 2, B({0xB1})},
      {"utf8", pspBrowserUcs2ToUtf8, U({'A', 0xE9, 0x3042}), 6, B({'A', 0xC3, 0xA9, 0xE3, 0x81, 0x82})},
      {"utf8: a surrogate by itself", pspBrowserUcs2ToUtf8, U({0xD83D}), 2, B({0xED, 0xA0, 0xBD})},
      {"utf8: one byte is no unit", pspBrowserUcs2ToUtf8, U({'A'}), 1, B({})},
  };
  for (const FromUcs2Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.want, Helper(c.helper, std::vector<uint16_t>(c.in), c.length));
  }
}

// A length of -1 does not mean "up to the terminator": "AB" has one, and the result is still 0.
TEST(HostTextHelpers, NoInputConvertsNothing) {
  char out[8] = {};
  uint16_t units[4] = {};
  const uint16_t ucs[2] = {'A', 'B'};
  for (int length : {0, -1, -1000}) {
    SCOPED_TRACE(length);
    EXPECT_EQ(0, pspBrowserSjisToUtf8(out, "AB", length));
    EXPECT_EQ(0, pspBrowserUtf8ToSjis(out, "AB", length));
    EXPECT_EQ(0, pspBrowserSjisToUcs2(units, "AB", length));
    EXPECT_EQ(0, pspBrowserUtf8ToUcs2(units, "AB", length));
    EXPECT_EQ(0, pspBrowserUcs2ToSjis(out, ucs, length));
    EXPECT_EQ(0, pspBrowserUcs2ToUtf8(out, ucs, length));
  }
  EXPECT_EQ(0, pspBrowserSjisToUtf8(out, nullptr, 4));
  EXPECT_EQ(0, pspBrowserUtf8ToSjis(out, nullptr, 4));
  EXPECT_EQ(0, pspBrowserSjisToUcs2(units, nullptr, 4));
  EXPECT_EQ(0, pspBrowserUtf8ToUcs2(units, nullptr, 4));
  EXPECT_EQ(0, pspBrowserUcs2ToSjis(out, nullptr, 4));
  EXPECT_EQ(0, pspBrowserUcs2ToUtf8(out, nullptr, 4));
  // Both arrays began zeroed, so a nonzero first element means that a call wrote output while
  // reporting none.
  EXPECT_EQ(0, out[0]);
  EXPECT_EQ(0, units[0]);
}

// A Japanese text through every pair of helpers and back.
TEST(HostTextHelpers, RoundTrips) {
  // The text must hold only characters that survive every direction, since a single ? would break
  // the way back.
  const Bytes sjis = Encode("CP932", "ゲーム「島」の鍵 ¢£ ｱｲｳ ABC 123");
  const Bytes utf8 = B(std::string("ゲーム「島」の鍵 ¢£ ｱｲｳ ABC 123"));
  EXPECT_EQ(utf8, Helper(pspBrowserSjisToUtf8, Chars(sjis), static_cast<int>(sjis.size())));
  EXPECT_EQ(sjis, Helper(pspBrowserUtf8ToSjis, Chars(utf8), static_cast<int>(utf8.size())));
  const Bytes units = Helper(pspBrowserSjisToUcs2, Chars(sjis), static_cast<int>(sjis.size()));
  EXPECT_EQ(units, Helper(pspBrowserUtf8ToUcs2, Chars(utf8), static_cast<int>(utf8.size())));
  // The helper returned bytes, so the unit count is half of that. The calls below still pass
  // units.size(), because the converters take their length in bytes.
  std::vector<uint16_t> u(units.size() / 2);
  std::memcpy(u.data(), units.data(), units.size());
  EXPECT_EQ(sjis, Helper(pspBrowserUcs2ToSjis, u, static_cast<int>(units.size())));
  EXPECT_EQ(utf8, Helper(pspBrowserUcs2ToUtf8, u, static_cast<int>(units.size())));
}

}  // namespace
