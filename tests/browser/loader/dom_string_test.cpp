// The document tree's text: shared string records, unit comparisons, the constant names, and the
// growable arrays and text buffers of the nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/loader/dom/DomNode.h"
#include "tests/browser/host/BrowserPoolFixture.h"

namespace {

using quj_test::BrowserPoolTest;

std::u16string Units(const dom_StrView& v) {
  return v.length ? std::u16string(reinterpret_cast<const char16_t*>(v.data), v.length) : u"";
}

dom_StrView View(const std::u16string& s) {
  return {static_cast<uint32_t>(s.size()), reinterpret_cast<const uint16_t*>(s.data())};
}

class DomStringTest : public BrowserPoolTest {};

TEST_F(DomStringTest, RecordsAreSharedCountedAndFreedWithTheirLastField) {
  int before = pool()->usedBytes;
  dom_StrRec* a = &dom_emptyStr;
  dom_StrRec* b = &dom_emptyStr;
  ASSERT_EQ(dom_strNew(&a, View(u"BODY")), 1);
  EXPECT_EQ(a->refs, 1u);
  EXPECT_EQ(Units(a->view), u"BODY");
  dom_strAssign(&b, &a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->refs, 2u);
  // A new record for a field drops the old one without freeing it while it is shared.
  ASSERT_EQ(dom_strNew(&a, View(u"HEAD")), 1);
  EXPECT_EQ(b->refs, 1u);
  EXPECT_EQ(Units(b->view), u"BODY");
  dom_strRelease(&a);
  dom_strRelease(&b);
  EXPECT_EQ(a, &dom_emptyStr);
  EXPECT_EQ(b, &dom_emptyStr);
  EXPECT_EQ(pool()->usedBytes, before);
  // Assigning from no field or from the empty record never touches the shared empty record's count.
  dom_strAssign(&a, nullptr);
  dom_strAssign(&b, &a);
  dom_strRelease(&a);
  EXPECT_EQ(dom_emptyStr.refs, 1u);
  EXPECT_EQ(dom_emptyStr.view.length, 0u);
  // An empty text gets a record of its own with no data.
  ASSERT_EQ(dom_strNew(&a, View(u"")), 1);
  EXPECT_NE(a, &dom_emptyStr);
  EXPECT_EQ(a->view.data, nullptr);
  dom_strRelease(&a);
  EXPECT_EQ(pool()->usedBytes, before);
}

TEST_F(DomStringTest, DropFreesAtOneOrZero) {
  // clang-format off
  struct { uint32_t refs; int freed; uint32_t after; } cases[] = {
      {0, 1, 0}, {1, 1, 0}, {2, 0, 1}, {7, 0, 6},
  };
  // clang-format on
  for (auto& c : cases) {
    dom_StrRec rec = {c.refs, {0, nullptr}};
    EXPECT_EQ(dom_strDrop(&rec), c.freed) << c.refs;
    EXPECT_EQ(rec.refs, c.after) << c.refs;
  }
}

TEST_F(DomStringTest, ANewRecordThatDoesNotFitLeavesTheFieldAlone) {
  dom_StrRec* a = &dom_emptyStr;
  ASSERT_EQ(dom_strNew(&a, View(u"keep")), 1);
  std::vector<uint16_t> huge(3u << 20, 'x');
  EXPECT_EQ(dom_strNew(&a, {static_cast<uint32_t>(huge.size()), huge.data()}), 0);
  EXPECT_EQ(Units(a->view), u"keep");
  // A length whose byte count would wrap is refused before anything is allocated.
  EXPECT_EQ(dom_strNew(&a, {0xFFFFFFFFu, huge.data()}), 0);
  EXPECT_EQ(Units(a->view), u"keep");
  dom_strRelease(&a);
}

TEST_F(DomStringTest, ViewOfAStringOrOfNone) {
  uint16_t units[] = {'a', 'b'};
  dom_String s = {2, 2, units};
  dom_StrView v = dom_strView(&s);
  EXPECT_EQ(v.length, 2u);
  EXPECT_EQ(v.data, units);
  v = dom_strView(nullptr);
  EXPECT_EQ(v.length, 0u);
  EXPECT_EQ(v.data, nullptr);
}

TEST(DomCompare, UnitsAndCaseFoldedUnits) {
  // clang-format off
  struct { std::u16string a, b; int exact, folded; } cases[] = {
      {u"", u"", 0, 0},
      {u"A", u"A", 0, 0},
      {u"A", u"a", -1, 0},
      {u"body", u"BODY", 1, 0},
      {u"AB", u"ABC", -1, -1},
      {u"ABC", u"AB", 1, 1},
      {u"", u"x", -1, -1},
      {u"\u00e9", u"\u00c9", 1, 1},      // only ASCII letters fold
      {u"\uffff", u"a", 1, 1},           // units compare unsigned
      {u"[", u"a", -1, 1},  // '[' lies between the cases: above 'A', below 'a'
      {u"_", u"a", -1, 1},
      {u"b", u"A", 1, 1},
  };
  // clang-format on
  for (auto& c : cases) {
    auto* a = reinterpret_cast<const uint16_t*>(c.a.data());
    auto* b = reinterpret_cast<const uint16_t*>(c.b.data());
    auto na = static_cast<uint32_t>(c.a.size()), nb = static_cast<uint32_t>(c.b.size());
    EXPECT_EQ(dom_ucsCompare(a, na, b, nb), c.exact) << static_cast<int>(c.a.size());
    EXPECT_EQ(dom_ucsCaseCompare(a, na, b, nb), c.folded) << static_cast<int>(c.a.size());
  }
  EXPECT_EQ(dom_ucsToUpper('z'), 'Z');
  EXPECT_EQ(dom_ucsToUpper('{'), '{');
  EXPECT_EQ(dom_ucsToUpper('`'), '`');
  EXPECT_EQ(dom_ucsToUpper(0xE9), 0xE9);
  EXPECT_EQ(dom_ucsToLower('A'), 'a');
  EXPECT_EQ(dom_ucsToLower('@'), '@');
  EXPECT_EQ(dom_ucsToLower('['), '[');
}

TEST(DomStaticNames, OrderAndUnits) {
  // clang-format off
  struct { int index; std::u16string name; } cases[] = {
      {0, u"A"}, {9, u"HTML"}, {16, u"TEXTAREA"}, {17, u"ABOVE"}, {51, u"HTTP-EQUIV"}, {52, u"ID"},
      {92, u"BOX"}, {108, u"VSIDES"}, {109, u"on"}, {110, u"select-one"}, {111, u"select-multiple"},
      {112, u"textarea"}, {113, u"FOCUSCOLOR"},
  };
  // clang-format on
  for (auto& c : cases) {
    const dom_String& s = dom_StaticNames[c.index];
    EXPECT_EQ(s.size, s.length);
    EXPECT_EQ(Units({s.length, s.data}), c.name) << c.index;
  }
}

TEST_F(DomStringTest, PointerArrayInsertRemoveAndClear) {
  int before = pool()->usedBytes;
  dom_PtrArray a;
  dom_ptrArrayInit(&a, 1);
  int v[5];
  ASSERT_EQ(dom_ptrArrayInsert(&a, 0, &v[1]), 1);
  EXPECT_EQ(a.capacity, 2u);                        // count + grow + 1
  ASSERT_EQ(dom_ptrArrayInsert(&a, 99, &v[3]), 1);  // clamped to the end
  ASSERT_EQ(dom_ptrArrayInsert(&a, 0, &v[0]), 1);
  ASSERT_EQ(dom_ptrArrayInsert(&a, 2, &v[2]), 1);
  ASSERT_EQ(a.count, 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dom_ptrArrayGet(&a, i), &v[i]) << i;
  EXPECT_EQ(dom_ptrArrayGet(&a, 4), nullptr);
  dom_ptrArraySet(&a, 4, &v[4]);  // beyond count: nothing
  EXPECT_EQ(a.count, 4u);
  uint32_t cap = a.capacity;
  dom_ptrArrayRemove(&a, 1);
  dom_ptrArrayRemove(&a, 7);
  EXPECT_EQ(a.count, 3u);
  EXPECT_EQ(a.capacity, cap);  // never shrinks
  EXPECT_EQ(dom_ptrArrayGet(&a, 1), &v[2]);
  dom_ptrArrayClear(&a);
  EXPECT_EQ(a.count, 0u);
  EXPECT_EQ(a.capacity, 0u);
  EXPECT_EQ(pool()->usedBytes, before);
}

TEST_F(DomStringTest, TextBufferEdits) {
  int before = pool()->usedBytes;
  dom_TextBuf b;
  dom_textBufInit(&b, 4);
  ASSERT_EQ(dom_textBufInsert(&b, 0, View(u"held")), 1);
  EXPECT_EQ(b.capacity, 8u);  // need + grow
  ASSERT_EQ(dom_textBufInsert(&b, 2, View(u"XY")), 1);
  EXPECT_EQ(b.capacity, 8u);  // fitted in place
  EXPECT_EQ(Units({b.length, b.data}), u"heXYld");
  ASSERT_EQ(dom_textBufInsert(&b, 100, View(u"!!!")), 1);  // clamped to the end, grows
  EXPECT_EQ(Units({b.length, b.data}), u"heXYld!!!");
  EXPECT_EQ(b.capacity, 13u);
  dom_textBufRemove(&b, 2, 2);
  EXPECT_EQ(Units({b.length, b.data}), u"held!!!");
  dom_textBufRemove(&b, 4, 100);  // count clamped
  dom_textBufRemove(&b, 100, 1);  // position clamped: nothing
  EXPECT_EQ(Units({b.length, b.data}), u"held");
  ASSERT_EQ(dom_textBufResize(&b, 2), 1);
  EXPECT_EQ(Units({b.length, b.data}), u"he");
  EXPECT_EQ(b.capacity, 2u);
  ASSERT_EQ(dom_textBufReserve(&b, 1), 1);
  EXPECT_EQ(b.capacity, 2u);
  ASSERT_EQ(dom_textBufResize(&b, 0), 1);
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.length, 0u);
  dom_textBufFree(&b);
  EXPECT_EQ(pool()->usedBytes, before);
}

TEST_F(DomStringTest, ATextInsertThatDoesNotFitChangesNothing) {
  dom_TextBuf b;
  dom_textBufInit(&b, 4);
  ASSERT_EQ(dom_textBufInsert(&b, 0, View(u"he")), 1);
  std::vector<uint16_t> huge(3u << 20, 'x');
  EXPECT_EQ(dom_textBufInsert(&b, 1, {static_cast<uint32_t>(huge.size()), huge.data()}), 0);
  EXPECT_EQ(dom_textBufInsert(&b, 1, {0xFFFFFFF0u, huge.data()}), 0);
  EXPECT_EQ(Units({b.length, b.data}), u"he");
  EXPECT_EQ(b.capacity, 6u);
  dom_textBufFree(&b);
}

}  // namespace
