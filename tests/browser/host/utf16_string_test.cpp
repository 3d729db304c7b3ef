// The UTF-16 string helpers: copies with and without their 0, signed and case-folding comparisons,
// duplicates from the pool and searching.
#include <gtest/gtest.h>

#include <vector>

#include "BaseRecordsFixture.h"
#include "browser/host/base/Wstr.h"
#include "browser/host/os/EMem.h"

namespace {

using Utf16StringTest = quj_test::BaseRecordsTest;
using W = std::vector<uint16_t>;

// The pointer from Z(...).data() on an unnamed result lives only until the end of the full
// expression, so a string whose address is compared later needs a named W.
W Z(const char16_t* s) {
  W w;
  for (; *s; ++s) w.push_back(static_cast<uint16_t>(*s));
  w.push_back(0);
  return w;
}

TEST_F(Utf16StringTest, LengthAndCopies) {
  W s = Z(u"style");
  EXPECT_EQ(5, wstr_len(s.data()));
  EXPECT_EQ(0, wstr_len(Z(u"").data()));
  // The 0x7777 filler shows which units a copy left alone, so a write past the 0 or past the count
  // fails the whole-vector comparison.
  W dst(8, 0x7777);
  EXPECT_EQ(dst.data(), wstr_cpy(dst.data(), s.data()));
  EXPECT_EQ(W({'s', 't', 'y', 'l', 'e', 0, 0x7777, 0x7777}), dst);
  W n(8, 0x7777);
  wstr_ncpy(n.data(), s.data(), 5);  // n equal to the length: no 0
  EXPECT_EQ(W({'s', 't', 'y', 'l', 'e', 0x7777, 0x7777, 0x7777}), n);
  W m(8, 0x7777);
  wstr_ncpy(m.data(), Z(u"ab").data(), 6);  // the 0 is copied, no padding after it
  EXPECT_EQ(W({'a', 'b', 0, 0x7777, 0x7777, 0x7777, 0x7777, 0x7777}), m);
}

TEST_F(Utf16StringTest, Comparisons) {
  struct Case {
    const char16_t *a, *b;
    int n;
    int cmp, ncmp, casecmp, ncasecmp;
  };
  // Expected values are exact differences, not just signs. For A against U+FF21 the plain
  // comparisons wrap to signed 16 bits: 65 - 65313 = -65248, plus 65536 gives 288. The folding
  // ones return the unwrapped 97 - 65313 = -65216. A string that ends first counts as 0 there, so
  // "ab" against "abc" gives 0 - 'c' = -99.
  const Case cases[] = {
      {u"abc", u"abc", 3, 0, 0, 0, 0},
      {u"abc", u"abd", 2, -1, 0, -1, 0},
      {u"A", u"\uFF21", 1, 0x41 - 0xFF21 + 0x10000, 0x41 - 0xFF21 + 0x10000, 0x61 - 0xFF21, 0x61 - 0xFF21},
      {u"Color", u"cOLOR", 5, 'C' - 'c', 'C' - 'c', 0, 0},
      {u"ab", u"abc", 3, -'c', -'c', -'c', -'c'},
      {u"[", u"{", 1, '[' - '{', '[' - '{', '[' - '{', '[' - '{'},  // only A-Z fold
      {u"x", u"y", 0, -1, 0, -1, 0},
      {u"\u00C9", u"\u00E9", 1, 0xC9 - 0xE9, 0xC9 - 0xE9, 0xC9 - 0xE9, 0xC9 - 0xE9},
  };
  for (const Case& c : cases) {
    W a = Z(c.a), b = Z(c.b);
    SCOPED_TRACE(testing::Message() << a[0] << " " << b[0]);
    EXPECT_EQ(c.cmp, wstr_cmp(a.data(), b.data()));
    // The count limits only this comparison and the last one; with n = 0 they give 0 even for "x"
    // and "y".
    EXPECT_EQ(c.ncmp, wstr_ncmp(a.data(), b.data(), c.n));
    EXPECT_EQ(c.casecmp, wstr_casecmp(a.data(), b.data()));
    EXPECT_EQ(c.ncasecmp, wstr_ncasecmp(a.data(), b.data(), c.n));
  }
  // units more than 0x7FFF apart compare the other way round
  EXPECT_GT(wstr_cmp(Z(u"A").data(), Z(u"\uFF21").data()), 0);
}

TEST_F(Utf16StringTest, DuplicatesAndSearch) {
  W s = Z(u"font-size");
  uint16_t* d = wstr_dup(s.data());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(0, wstr_cmp(d, s.data()));
  // The duplicate belongs to the caller and goes back through E_free, where 0 is the expected
  // result.
  EXPECT_EQ(0, E_free(nullptr, d));
  uint16_t* n = wstr_ndup(s.data(), 4);
  ASSERT_NE(n, nullptr);
  // Equality with "font" also needs a 0 after the four copied units.
  EXPECT_EQ(0, wstr_cmp(n, Z(u"font").data()));
  E_free(nullptr, n);
  // A count beyond the source's length still gives a string ending at the source's own 0.
  uint16_t* longer = wstr_ndup(Z(u"ab").data(), 6);
  ASSERT_NE(longer, nullptr);
  EXPECT_EQ(0, wstr_cmp(longer, Z(u"ab").data()));
  E_free(nullptr, longer);

  // An empty search string matches at the start.
  EXPECT_EQ(s.data(), wstr_str(s.data(), Z(u"").data()));
  EXPECT_EQ(s.data() + 5, wstr_str(s.data(), Z(u"size").data()));
  EXPECT_EQ(s.data() + 4, wstr_str(s.data(), Z(u"-").data()));
  EXPECT_EQ(nullptr, wstr_str(s.data(), Z(u"Size").data()));
  EXPECT_EQ(nullptr, wstr_str(Z(u"ab").data(), Z(u"abc").data()));
  EXPECT_EQ(nullptr, wstr_str(Z(u"").data(), Z(u"a").data()));
}

}  // namespace
