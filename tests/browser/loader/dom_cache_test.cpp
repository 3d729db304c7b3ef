// The document cache with its held documents and memory pressure; string conversions and the folded
// comparisons; the HTML helpers of the programming interface.
#include <cstring>
#include <string>
#include <vector>

#include "tests/browser/loader/DomApiFixture.h"

namespace {

using quj_test::DomApiTest;
using quj_test::IsOrphan;
using quj_test::Narrow;

class DomCacheTest : public DomApiTest {
 public:
  // A new skeleton document of the fixture's implementation.
  dom_Node* Page() {
    dom_Node* d = dom_createHTMLDocument(impl_);
    EXPECT_NE(d, nullptr);
    return d;
  }
  dom_DocCache* cache() { return dom_getDocCache(); }
  std::vector<dom_Node*> Inactive() {
    std::vector<dom_Node*> docs;
    for (dom_Link* l = cache()->inactive.next; l != &cache()->inactive; l = l->next)
      docs.push_back(reinterpret_cast<dom_DocCacheEntry*>(l)->document);
    return docs;
  }
};

TEST_F(DomCacheTest, AddGetReleaseRemoveAndClear) {
  const dom_String* name = S(u"TeST");
  dom_Node* first = Page();
  dom_Node* second = Page();
  dom_Node* third = Page();
  ASSERT_EQ(dom_cacheAdd(name, first), 1);
  // The current document keeps its orphans and lists until it is deactivated.
  dom_Node* orphan = dom_createElement(first, S(u"X"));
  EXPECT_TRUE(IsOrphan(orphan));
  dom_nodeListLength(dom_docGetElementsByTagName(first, S(u"*")));
  EXPECT_EQ(static_cast<dom_Document*>(first)->listsInUse, 1u);

  ASSERT_EQ(dom_cacheAdd(name, second), 1);
  EXPECT_EQ(static_cast<dom_Document*>(first)->listsInUse, 0u);
  EXPECT_EQ(static_cast<dom_Document*>(first)->orphans.next, &static_cast<dom_Document*>(first)->orphans);
  ASSERT_EQ(dom_cacheAdd(S(u"other"), third), 1);
  EXPECT_EQ(Inactive(), (std::vector<dom_Node*>{second, first}));

  // Getting the same name gives the current one when it has it, else the first inactive one.
  EXPECT_EQ(dom_cacheGet(S(u"nothing")), nullptr);
  EXPECT_EQ(dom_cacheGet(name), second);
  EXPECT_EQ(cache()->current->document, second);
  EXPECT_EQ(Inactive(), (std::vector<dom_Node*>{third, first}));
  dom_cacheRelease(S(u"other"));  // not the current one's name: nothing happens
  EXPECT_EQ(cache()->current->document, second);
  dom_cacheRelease(name);
  EXPECT_EQ(cache()->current, nullptr);
  EXPECT_EQ(dom_cacheGet(name), second);

  // Removing never takes the current document; clearing leaves it alone.
  dom_cacheRemove(name);
  EXPECT_EQ(Inactive(), (std::vector<dom_Node*>{third}));
  dom_cacheClear();
  EXPECT_EQ(Inactive(), std::vector<dom_Node*>{});
  EXPECT_EQ(cache()->current->document, second);
  // The last user destroys what is left.
}

TEST_F(DomCacheTest, MemoryPressureDestroysTheOldestUnheldDocument) {
  const dom_String* name = S(u"TeST");
  dom_Node* oldest = Page();
  dom_Node* held = Page();
  dom_Node* newer = Page();
  dom_Node* current = Page();
  for (dom_Node* d : {oldest, held, newer, current}) ASSERT_EQ(dom_cacheAdd(name, d), 1);
  EXPECT_EQ(Inactive(), (std::vector<dom_Node*>{newer, held, oldest}));
  EXPECT_EQ(dom_cacheRetain(held), 1);
  EXPECT_EQ(dom_cacheRetain(doc_), 0);  // never cached

  EXPECT_EQ(dom_releaseMemory(), 1);
  EXPECT_EQ(Inactive(), (std::vector<dom_Node*>{newer, held}));
  // A held document is passed over.
  EXPECT_EQ(dom_releaseMemory(), 1);
  EXPECT_EQ(Inactive(), (std::vector<dom_Node*>{held}));
  EXPECT_EQ(dom_releaseMemory(), 0);
  // Cleared while held: out of the cache, still whole, destroyed when the holder lets go.
  dom_cacheClear();
  EXPECT_EQ(Inactive(), std::vector<dom_Node*>{});
  EXPECT_NE(dom_getBodyElement(held), nullptr);
  EXPECT_EQ(dom_cacheRetain(held), 1);
  dom_cacheDrop(held);
  dom_cacheDrop(held);
  EXPECT_EQ(cache()->held.next, &cache()->held);
  EXPECT_EQ(cache()->current->document, current);
}

TEST_F(DomCacheTest, AFullPoolDestroysCachedDocumentsToMakeRoom) {
  const dom_String* name = S(u"page");
  // Documents of ever more elements until the pool can take no more, all cached.
  std::vector<dom_Node*> pages;
  for (;;) {
    dom_Node* d = dom_createHTMLDocument(impl_);
    if (!d) break;
    ASSERT_EQ(dom_cacheAdd(name, d), 1);
    dom_Node* body = dom_getBodyElement(d);
    for (int i = 0; i < 2000; ++i) dom_appendChild(body, dom_createElement(d, S(u"P")));
    pages.push_back(d);
    if (pages.size() == 200) break;
  }
  // The pool never ran dry while an inactive document could give memory back: only the current
  // document and a few recent ones are left.
  ASSERT_EQ(pages.size(), 200u);
  EXPECT_LT(Inactive().size(), 199u);
  EXPECT_EQ(cache()->current->document, pages.back());
}

TEST_F(DomCacheTest, AddingADocumentTwiceKeepsOneEntry) {
  dom_Node* a = Page();
  dom_Node* b = Page();
  ASSERT_EQ(dom_cacheAdd(S(u"a"), a), 1);
  ASSERT_EQ(dom_cacheAdd(S(u"a"), a), 1);
  EXPECT_EQ(Inactive(), std::vector<dom_Node*>{});
  ASSERT_EQ(dom_cacheAdd(S(u"b"), b), 1);
  ASSERT_EQ(dom_cacheAdd(S(u"again"), a), 1);
  EXPECT_EQ(cache()->current->document, a);
  EXPECT_EQ(Inactive(), (std::vector<dom_Node*>{b}));
  // Held after leaving the cache, it comes back with its holder's count.
  dom_cacheRetain(b);
  dom_cacheClear();
  ASSERT_EQ(dom_cacheAdd(S(u"b"), b), 1);
  EXPECT_EQ(cache()->current->document, b);
  EXPECT_EQ(cache()->held.next, &cache()->held);
  dom_cacheDrop(b);
  EXPECT_EQ(Inactive(), (std::vector<dom_Node*>{a}));
}

TEST_F(DomCacheTest, FreeingTheImplementationTakesItsDocuments) {
  dom_Implementation* other = dom_newImplementation();
  dom_Node* mine = Page();
  dom_Node* theirs = dom_createHTMLDocument(other);
  dom_Node* theirsHeld = dom_createHTMLDocument(other);
  ASSERT_EQ(dom_cacheAdd(S(u"a"), theirsHeld), 1);
  ASSERT_EQ(dom_cacheAdd(S(u"b"), mine), 1);
  ASSERT_EQ(dom_cacheAdd(S(u"c"), theirs), 1);
  dom_cacheRetain(theirsHeld);
  dom_freeImplementation(other);
  EXPECT_EQ(cache()->current, nullptr);
  EXPECT_EQ(Inactive(), (std::vector<dom_Node*>{mine}));
  // The held one outlives its implementation and no longer points at it.
  EXPECT_EQ(dom_getImplementation(theirsHeld), nullptr);
  EXPECT_EQ(dom_isSupported(theirsHeld, S(u"Core"), S(u"1.0")), 0);
  dom_cacheDrop(theirsHeld);
  EXPECT_EQ(cache()->held.next, &cache()->held);
}

TEST_F(DomCacheTest, UsersAreCounted) {
  // The fixture is one user; a second one ending leaves the cache alone.
  dom_init();
  dom_Node* page = Page();
  ASSERT_EQ(dom_cacheAdd(S(u"x"), page), 1);
  dom_term();
  EXPECT_EQ(cache()->current->document, page);
  EXPECT_EQ(dom_initCount, 1u);
}

TEST(DomUsers, TermWithoutInitDoesNothing) {
  ASSERT_EQ(dom_initCount, 0u);
  dom_term();
  EXPECT_EQ(dom_initCount, 0u);
  dom_init();
  EXPECT_EQ(dom_initCount, 1u);
  dom_term();
  EXPECT_EQ(dom_initCount, 0u);
}

TEST_F(DomApiTest, ConversionsToAndFromBytes) {
  dom_String utf = dom_strFromUTF8("a\xC3\xA9\xE3\x81\x82");
  ASSERT_EQ(utf.length, 3u);
  EXPECT_EQ(utf.size, 3u);
  EXPECT_EQ(utf.data[1], 0xE9);
  EXPECT_EQ(utf.data[2], 0x3042);
  struct Case {
    int selector;
    const char* bytes;
  };
  const Case cases[] = {
      {5, "a\xC3\xA9\xE3\x81\x82"},
      {2, "a?\x82\xA0"},  // Shift_JIS has no e-acute
      {3, "a?\xA4\xA2"},
      {0, "a\xE9\x42"},  // the low bytes, not UTF-8
      {4, "a\xE9\x42"},
      {-1, "a\xE9\x42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    char* out = dom_strToCharset(&utf, c.selector);
    ASSERT_NE(out, nullptr);
    std::string got(out);
    if (c.selector == 2 || c.selector == 3) {
      // The e-acute has no code there; only the ends are fixed.
      EXPECT_EQ(got.substr(0, 1), "a");
      EXPECT_EQ(got.substr(got.size() - 2), std::string(c.bytes).substr(2));
    } else {
      EXPECT_EQ(got, c.bytes);
    }
    E_free(nullptr, out);
  }
  char* jis = dom_strToISO2022JP(&utf);
  ASSERT_NE(jis, nullptr);
  EXPECT_EQ(std::string(jis).substr(0, 1), "a");
  E_free(nullptr, jis);
  dom_freeString(&utf);
  EXPECT_EQ(utf.data, nullptr);
  EXPECT_EQ(utf.length, 0u);
  dom_freeString(&utf);  // a second free does nothing

  dom_String ascii = dom_strFromASCII("\xC1z");
  ASSERT_EQ(ascii.length, 2u);
  EXPECT_EQ(ascii.data[0], 0x41);
  EXPECT_EQ(ascii.data[1], 'z');
  dom_String joined;
  dom_strConcat(&joined, &ascii, S(u"!"));
  EXPECT_EQ(Narrow(joined), "Az!");
  EXPECT_EQ(dom_strLength(&joined), 3u);
  dom_freeString(&joined);
  dom_freeString(&ascii);

  const int used = pool()->usedBytes;
  dom_String none;
  dom_strConcat(&none, S(u""), nullptr);
  EXPECT_EQ(none.data, nullptr);
  EXPECT_EQ(none.size, 0u);
  EXPECT_EQ(dom_strFromUTF8("").data, nullptr);
  EXPECT_EQ(dom_strFromUTF8(nullptr).data, nullptr);
  EXPECT_EQ(dom_strFromASCII("").data, nullptr);
  EXPECT_EQ(pool()->usedBytes, used);  // nothing was allocated for empty results
  char* empty = dom_strToUTF8(nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  E_free(nullptr, empty);
}

TEST_F(DomApiTest, FoldedComparisons) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int order;  // sign
    int equal;
  };
  const Case cases[] = {
      {u"InPuT", u"INPUT", 0, 0}, {u"input", u"INPUTS", -1, 1}, {u"INPUTS", u"input", 1, 1},
      {u"a", u"b", -1, 1},        {u"[", u"a", 1, 1},           {u"\uFF41", u"\uFF21", 1, 1},
      {u"", u"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(*S(c.a)) + " / " + Narrow(*S(c.b)));
    int order = dom_strcaseorder(S(c.a), S(c.b));
    EXPECT_EQ((order > 0) - (order < 0), c.order);
    EXPECT_EQ(dom_strcasecmp(S(c.a), S(c.b)) != 0, c.equal != 0);
    std::string bytes;
    for (const char16_t* p = c.b; *p; ++p) bytes += static_cast<char>(*p < 0x80 ? *p : '?');
    if (std::u16string(c.b).find_first_of(u"\uFF21") == std::u16string::npos) {
      int orderC = dom_strcasecmpC(S(c.a), bytes.c_str());
      EXPECT_EQ((orderC > 0) - (orderC < 0), c.order);
      EXPECT_EQ(dom_strcaseeqC(S(c.a), bytes.c_str()) != 0, c.equal != 0);
    }
  }
  // Lengths that differ are never equal, even for a prefix.
  EXPECT_EQ(dom_strcasecmp(S(u"SELECT"), S(u"select-one")), 1);
  EXPECT_EQ(dom_strcaseeqC(S(u"input"), "INPUT"), 0);
}

TEST_F(DomApiTest, FormHelpersCountByFoldedNames) {
  dom_Node* form = El(u"FORM");
  dom_Node* after = El(u"INPUT");
  dom_appendChild(doc_, form);
  dom_appendChild(doc_, after);
  EXPECT_EQ(dom_countFormControls(form), 0);  // what follows the form is not counted

  dom_Node* select = El(u"select");
  dom_appendChild(form, select);
  dom_appendChild(form, El(u"Input"));
  dom_appendChild(form, El(u"textarea"));
  dom_appendChild(form, El(u"DIV"));
  dom_Node* o1 = El(u"OPTION");
  dom_Node* group = El(u"OPTGROUP");
  dom_Node* o2 = El(u"option");
  dom_Node* o3 = El(u"OPTION");
  dom_appendChild(select, o1);
  dom_appendChild(select, group);
  dom_appendChild(group, o2);
  dom_appendChild(select, o3);
  EXPECT_EQ(dom_countFormControls(form), 3);
  EXPECT_EQ(dom_countOptions(select), 3);
  EXPECT_EQ(dom_getOptionIndex(o1), 0);
  EXPECT_EQ(dom_getOptionIndex(o2), 1);
  EXPECT_EQ(dom_getOptionIndex(o3), 2);
  EXPECT_EQ(dom_getOptionIndex(El(u"OPTION")), 0);  // outside any SELECT
  EXPECT_EQ(Narrow(dom_getSelectType(select)), "select-one");
  dom_setAttribute(select, S(u"MULTIPLE"), S(u""));
  EXPECT_EQ(Narrow(dom_getSelectType(select)), "select-multiple");
  EXPECT_EQ(dom_findAncestorByTag(o2, S(u"Select")), select);
  EXPECT_EQ(dom_findAncestorByTag(o2, S(u"optgroup")), group);
  EXPECT_EQ(dom_findAncestorByTag(o2, S(u"TABLE")), nullptr);

  dom_Node* title = El(u"TITLE");
  dom_appendChild(title, dom_createComment(doc_, S(u"c")));
  EXPECT_EQ(Narrow(dom_getFirstText(title)), "");
  dom_appendChild(title, Txt(u"Name"));
  EXPECT_EQ(Narrow(dom_getFirstText(title)), "Name");

  // Document order within a root, never beyond it.
  std::string order;
  for (dom_Node* n = form; n; n = dom_nextInTree(n, form)) {
    order += Narrow(dom_getNodeName(n));
    order += ' ';
  }
  EXPECT_EQ(order, "FORM select OPTION OPTGROUP option OPTION Input textarea DIV ");
}

}  // namespace
