// The page history: the 16-entry list, drops, back and forward, node trees and the released sessions,
// resource lists, searches and in-page jumps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BrowserPoolFixture.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"

namespace {

// Fixture that gives each test one fresh history on the browser pool and checks afterwards that
// the pool is as full as before. A node that a test neither hands to the history nor frees fails
// that check, so leaks show up without assertions in the tests themselves.
class PageHistoryTest : public quj_test::BrowserPoolTest {
 protected:
  void SetUp() override {
    BrowserPoolTest::SetUp();
    // Read before HST_create, so the memory of the history itself has to come back too.
    usedBefore_ = E_getPool(nullptr)->usedBytes;
    ASSERT_EQ(HST_create(), 0);
  }
  void TearDown() override {
    // Some tests end the history themselves, and a second HST_term returns -1, so it is called
    // only while a history exists.
    if (hst_history) HST_term();
    // Everything the history took is back in the pool.
    EXPECT_EQ(E_getPool(nullptr)->usedBytes, usedBefore_);
  }

  // The returned node belongs to the caller, who must push it, hang it under another node or free
  // it. The checks are EXPECTs because a gtest ASSERT cannot be used in a function that returns a
  // value.
  static HST_Node* node(const std::string& uri, int session) {
    HST_Node* n = HST_newNode();
    EXPECT_NE(n, nullptr);
    EXPECT_EQ(HST_setCurURI(n, uri.c_str(), int(uri.size())), 0);
    HST_setSessionID(n, session);
    return n;
  }
  // The session ID equals the number in the URI, so the released lists below read as page numbers.
  static HST_Node* page(int i) { return node("http://h/" + std::to_string(i), i); }
  // Building a std::string from a null pointer is undefined, so a missing node or URI becomes a
  // text that fails the comparison instead.
  static std::string uriOf(HST_Node* n) { return n && n->uri ? n->uri : "<none>"; }
  // The list begins with an entry of session -1 even when nothing was released; real IDs follow in
  // the order of their release.
  static std::vector<int> released() {
    std::vector<int> ids;
    for (HST_Released* r = HST_getReleasedSessions(); r; r = r->next) ids.push_back(r->sessionID);
    return ids;
  }

  int usedBefore_ = 0;
};

TEST_F(PageHistoryTest, EmptyHistory) {
  EXPECT_EQ(HST_getHistoryNode(0), nullptr);
  EXPECT_EQ(HST_getHeadHistoryNode(), nullptr);
  // The back count is the number of entries older than the current one: -1 without entries, 0 with
  // one, 15 with sixteen.
  EXPECT_EQ(HST_getBackCount(), -1);
  EXPECT_EQ(HST_getHistoryCount(), 0);
  EXPECT_EQ(HST_goBack(), -1);
  EXPECT_EQ(HST_goForward(), -1);
  EXPECT_EQ(HST_getNodeBySessionID(1), nullptr);
  EXPECT_EQ(HST_copyURIAt(0), nullptr);
  EXPECT_EQ(released(), std::vector<int>{-1});
  EXPECT_EQ(HST_create(), -1);  // one history at a time
  EXPECT_EQ(HST_init(), 0);
}

TEST_F(PageHistoryTest, SixteenEntriesAtMost) {
  for (int i = 1; i <= 16; ++i) ASSERT_EQ(HST_pushNode(page(i)), 0);
  EXPECT_EQ(HST_getHistoryCount(), 16);
  EXPECT_EQ(HST_getBackCount(), 15);
  ASSERT_EQ(HST_pushNode(page(17)), 0);
  EXPECT_EQ(HST_getHistoryCount(), 16);
  // Offsets count from the current entry, negative towards older ones: page 17 is at 0, so -15 is
  // page 2.
  EXPECT_EQ(uriOf(HST_getHistoryNode(-15)), "http://h/2");  // the oldest went
  EXPECT_EQ(HST_getHistoryNode(-16), nullptr);
  EXPECT_EQ(released(), (std::vector<int>{-1, 1}));
}

TEST_F(PageHistoryTest, PushAfterGoingBackDropsTheNewerEntries) {
  for (int i = 1; i <= 4; ++i) HST_pushNode(page(i));
  EXPECT_EQ(HST_getBackCount(), 3);
  ASSERT_EQ(HST_goBack(), 0);
  ASSERT_EQ(HST_goBack(), 0);
  EXPECT_EQ(uriOf(HST_getHeadHistoryNode()), "http://h/2");
  EXPECT_EQ(uriOf(HST_getHistoryNode(2)), "http://h/4");
  EXPECT_EQ(HST_getHistoryNode(3), nullptr);
  // Page 2 is current, so 3 and 4 are dropped before 5 is added: the list is 1, 2, 5.
  HST_pushNode(page(5));
  EXPECT_EQ(HST_getHistoryCount(), 3);
  EXPECT_EQ(uriOf(HST_getHistoryNode(-1)), "http://h/2");
  EXPECT_EQ(HST_getHistoryNode(1), nullptr);
  EXPECT_EQ(released(), (std::vector<int>{-1, 3, 4}));
  HST_freeReleasedSessions();
  EXPECT_EQ(released(), std::vector<int>{-1});
}

TEST_F(PageHistoryTest, DropEntriesAndCurrent) {
  for (int i = 1; i <= 5; ++i) HST_pushNode(page(i));
  HST_goBack();
  HST_goBack();  // current 3
  EXPECT_EQ(HST_dropEntries(HST_DROP_NEWER), 0);
  EXPECT_EQ(HST_getHistoryCount(), 3);
  EXPECT_EQ(HST_dropEntries(HST_DROP_OLDER), 0);
  EXPECT_EQ(HST_getHistoryCount(), 1);
  HST_pushNode(page(6));
  // The list is 3, 6 here. Dropping the current entry makes the older one current, and dropping
  // the last one leaves the history empty.
  HST_dropCurrent();
  EXPECT_EQ(uriOf(HST_getHeadHistoryNode()), "http://h/3");
  HST_dropCurrent();
  EXPECT_EQ(HST_getHeadHistoryNode(), nullptr);
  // Each drop releases the entry nearest the current one first: newer gives 4, 5, older gives 2,
  // 1, then the two current drops give 6 and 3.
  EXPECT_EQ(released(), (std::vector<int>{-1, 4, 5, 2, 1, 6, 3}));
  HST_term();
  EXPECT_EQ(HST_dropEntries(HST_DROP_NEWER), -1);
}

TEST_F(PageHistoryTest, FreeingAFrameReleasesItsSubtreeAndKeepsSiblingsLinked) {
  HST_Node* p = page(1);
  HST_Node* a = node("http://h/a", 2);
  HST_Node* b = node("http://h/b", 3);
  HST_Node* c = node("http://h/c", 4);
  HST_Node* b1 = node("http://h/b1", 5);
  HST_Node* b2 = node("http://h/b2", 6);
  HST_Node* b11 = node("http://h/b11", 7);
  HST_addChildNode(p, a);
  HST_addChildNode(p, b);
  HST_addChildNode(p, c);
  HST_addChildNode(b, b1);
  HST_addChildNode(b, b2);
  HST_addChildNode(b1, b11);
  HST_setBaseURI(b1, "http://h/base/", 14);  // owned texts go with the node
  HST_setTitle(b2, "title", 5);
  HST_pushNode(p);
  EXPECT_EQ(b2->parent, b);
  EXPECT_EQ(b2->prevSibling, b1);
  HST_freeNode(b);
  // Pre-order: b (3), its child b1 (5), b11 below that (7), then b2 (6).
  EXPECT_EQ(released(), (std::vector<int>{-1, 3, 5, 7, 6}));
  EXPECT_EQ(a->nextSibling, c);
  EXPECT_EQ(c->prevSibling, a);
  // Freeing the first child has to move the parent's firstChild on to the next sibling.
  HST_freeNode(a);
  EXPECT_EQ(p->firstChild, c);
  EXPECT_EQ(HST_getNodeBySessionID(4), c);
  EXPECT_EQ(HST_getNodeBySessionID(0), nullptr);
}

TEST_F(PageHistoryTest, SearchesOfTheCurrentPage) {
  HST_Node* p = page(1);
  HST_Node* main = node("http://h/main", 2);
  HST_Node* menu = node("http://h/menu", 3);
  HST_setFrameName(main, "main", 4);
  HST_setFrameName(menu, "m", 1);
  HST_addChildNode(p, main);
  HST_addChildNode(p, menu);
  HST_setState(menu, 6);
  // Only the address matters: the search has to find the node that was given this same pointer.
  int document = 0;
  HST_setDocument(main, &document);
  HST_pushNode(p);
  // A name that begins a frame name matches it, first in pre-order.
  EXPECT_EQ(HST_getNodeByName("m", 1), main);
  // The prefix rule works one way: the searched name is longer than the frame name "m", so it does
  // not match.
  EXPECT_EQ(HST_getNodeByName("menu", 4), nullptr);
  EXPECT_EQ(HST_getNodeByState(6), menu);
  EXPECT_EQ(HST_getNodeByDocument(&document), main);
  EXPECT_EQ(HST_findNodeByURI("http://h/me", 11), menu);
  HST_pushNode(page(9));
  EXPECT_EQ(HST_findNodeByURI("http://h/me", 11), menu);  // older entries are searched too
  EXPECT_EQ(HST_getNodeByState(6), nullptr);              // only the current page
  EXPECT_EQ(HST_findNodeByURI(nullptr, 0), nullptr);
}

TEST_F(PageHistoryTest, BaseURINeedsSchemeAndHost) {
  HST_Node* n = page(1);
  struct Case {
    const char* text;
    bool kept;
  } cases[] = {
      {"http://h/dir/", true}, {"/dir/", false}, {"dir/x", false}, {"http:/dir", false}, {"file://ms0/x", true}};
  for (const Case& c : cases) {
    EXPECT_EQ(HST_setBaseURI(n, c.text, int(strlen(c.text))), 0) << c.text;
    EXPECT_EQ(HST_getBaseURI(n) != nullptr, c.kept) << c.text;
    EXPECT_EQ(HST_getBaseURILength(n), c.kept ? int(strlen(c.text)) : 0) << c.text;
  }
  // The last case left a kept text, so this call replaces an owned one, which must go back to the
  // pool as well.
  HST_setBaseURI(n, "http://h/", 9);
  HST_freeNode(n);  // the base URI goes with the node (checked by the pool count)
}

TEST_F(PageHistoryTest, WordsTextsHeaderAndPostData) {
  HST_Node* n = page(1);
  HST_setLoadMode(n, 7);
  HST_setPostFlag(n, -1);
  // Load mode and post flag read back as 1 for any nonzero value tried here, 7 and -1 alike.
  EXPECT_EQ(HST_getLoadMode(n), 1);
  EXPECT_EQ(HST_getPostFlag(n), 1);
  HST_setLoadError(n, 1, 1404);
  // Clearing the flag with code 0 leaves the earlier code 1404 in place.
  HST_setLoadError(n, 0, 0);
  EXPECT_EQ(HST_getLoadErrorFlag(n), 0);
  EXPECT_EQ(HST_getLoadErrorCode(n), 1404);
  ASSERT_EQ(HST_setPostData(n, "Content-Type: a", 15, "x=1", 3), 0);
  // The second call replaces both parts: an empty content type becomes null rather than keeping
  // the first one.
  ASSERT_EQ(HST_setPostData(n, "", 0, "y=22", 4), 0);
  EXPECT_EQ(HST_getPostData(n)->contentType, nullptr);
  EXPECT_EQ(std::string(HST_getPostData(n)->body, 4), "y=22");
  HST_setAuthUser(n, "u", 1);
  HST_setAuthPassword(n, "p", 1);
  HST_setReferer(n, "http://r/", 9);
  HST_setBaseTarget(n, "t", 1);
  EXPECT_EQ(HST_setTitle(n, "a title", 7), 0);
  EXPECT_STREQ(HST_getTitle(n), "a title");
  HST_pushNode(n);
  // The copy belongs to the caller and must be freed before the pool is compared in TearDown.
  char* title = HST_copyTitleAt(0);
  ASSERT_NE(title, nullptr);
  EXPECT_STREQ(title, "a title");
  E_free(nullptr, title);
}

TEST_F(PageHistoryTest, ExternalResourceLists) {
  HST_Node* p = page(1);
  HST_Node* frame = node("http://h/f", 2);
  HST_addChildNode(p, frame);
  EXPECT_EQ(HST_getExternalJS(frame, 1), nullptr);
  HST_addExternalJS(frame, node("http://h/a.js", 10));
  HST_addExternalJS(frame, node("http://h/b.js", 11));
  HST_Node* css = node("http://h/s.css", 12);
  HST_setState(css, 1);
  HST_addExternalCSS(p, css);
  HST_setAuthUser(css, "u", 1);  // freed with the list
  EXPECT_EQ(HST_getExternalJSCount(frame), 2);
  EXPECT_EQ(uriOf(HST_getExternalJS(frame, 0)), "http://h/a.js");
  // Index 0 and index 1 both name the first entry, so the second is at 2 and 3 is past the end.
  EXPECT_EQ(uriOf(HST_getExternalJS(frame, 1)), "http://h/a.js");
  EXPECT_EQ(uriOf(HST_getExternalJS(frame, 2)), "http://h/b.js");
  EXPECT_EQ(HST_getExternalJS(frame, 3), nullptr);
  EXPECT_EQ(HST_hasExternal(frame, 11, "JS"), 1);
  EXPECT_EQ(HST_hasExternal(frame, 11, "CSS"), 0);
  // The search starts at the page and goes down into its frames; the ID variant returns the
  // owner's session, or -1 when no node lists the resource.
  EXPECT_EQ(HST_findExternalOwner(p, 11, "JS"), frame);
  EXPECT_EQ(HST_findExternalOwnerID(p, 12, "CSS"), 1);
  EXPECT_EQ(HST_findExternalOwnerID(p, 99, "CSS"), -1);
  EXPECT_EQ(uriOf(HST_findExternal(p, 11, "JS")), "http://h/b.js");
  EXPECT_EQ(HST_findCSSByState(p, 1), css);
  EXPECT_EQ(HST_findJSByState(p, 1), nullptr);
  HST_freeExternalJS(frame);
  EXPECT_EQ(HST_getExternalJSCount(frame), 0);
  // The page was never pushed, so HST_term would not reach it; its frame goes with it.
  HST_freeNode(p);  // the style sheet list goes with its node
}

TEST_F(PageHistoryTest, InPageJumps) {
  HST_Node* p = page(1);
  HST_pushNode(p);
  // HST_setJump fills the entry under the cursor, and HST_pushJump opens an empty one after it and
  // moves there. The calls below give "#top", "#a", "#b" at 0, 1, 2.
  ASSERT_EQ(HST_setJump(p, 1, 0, 0, "#top"), 0);
  ASSERT_EQ(HST_pushJump(p), 0);
  ASSERT_EQ(HST_setJump(p, 1, 0, 100, "#a"), 0);
  ASSERT_EQ(HST_pushJump(p), 0);
  ASSERT_EQ(HST_setJump(p, 1, 0, 200, "#b"), 0);
  EXPECT_EQ(HST_setJump(p, 1, 0, 0, nullptr), -1);
  EXPECT_EQ(HST_getJumpCursor(p), 2);
  EXPECT_EQ(HST_getJump(p, 1), nullptr);  // the cursor is on the last entry
  EXPECT_STREQ(HST_getJump(p, -1)->text, "#a");
  EXPECT_EQ(HST_moveJump(p, -2), 1);
  EXPECT_EQ(HST_moveJump(p, -1), 0);  // not below entry 0
  EXPECT_EQ(HST_getJumpCursor(p), 0);
  EXPECT_STREQ(HST_getJump(p, 0)->text, "#top");
  // From entry 0 to "#a" at 1, so the push cuts off entry 2 and puts an empty one in its place:
  // jumpLast is 2 again.
  HST_moveJump(p, 1);
  ASSERT_EQ(HST_pushJump(p), 0);  // drops "#b"
  EXPECT_EQ(p->jumpLast, 2);
  EXPECT_EQ(HST_getJump(p, 0)->text, nullptr);
  EXPECT_EQ(HST_getJump(p, 0)->back, HST_getJump(p, -1));
  // Only entry 0 survives, and the cursor returns to it.
  HST_clearJumps(p);
  EXPECT_EQ(p->jumpLast, 0);
  EXPECT_STREQ(HST_getJump(p, 0)->text, "#top");
}

TEST_F(PageHistoryTest, NextDifferingSessionAgainstTheAdjacentEntry) {
  // Older page 1 with frames a(2), b(3); current page 10 with a(2) shared and b changed to c(4).
  HST_Node* older = page(1);
  HST_addChildNode(older, node("http://h/a", 2));
  HST_addChildNode(older, node("http://h/b", 3));
  HST_Node* current = page(10);
  HST_addChildNode(current, node("http://h/a", 2));
  HST_addChildNode(current, node("http://h/c", 4));
  HST_pushNode(older);
  HST_pushNode(current);
  EXPECT_EQ(HST_nextDiffSessionID(0, 0), 0);
  EXPECT_EQ(HST_nextDiffSessionID(1, 0), 0);  // no newer entry
  // The walk starts with the two page nodes, which differ.
  EXPECT_EQ(HST_nextDiffSessionID(-1, 0), 10);
  // From a differing node, its children are skipped; the page has no sibling, so the walk ends.
  EXPECT_EQ(HST_nextDiffSessionID(-1, 10), 0);
  // Reloading a page keeps its session: then only the changed frame differs.
  HST_setSessionID(current, 1);
  HST_setCurURI(current, "http://h/1", 10);
  // Only one older entry exists, yet -3 still compares with it. The pages (1) and the frames a (2)
  // agree, so the first difference is c, 4 against 3.
  EXPECT_EQ(HST_nextDiffSessionID(-3, 0), 4);
  EXPECT_EQ(HST_nextDiffSessionID(-1, 4), 0);
}

TEST_F(PageHistoryTest, UnlinkingAnEntryAndWithoutHistory) {
  HST_pushNode(page(1));
  HST_pushNode(page(2));
  HST_pushNode(page(3));
  // Page 3 is current, so this takes out page 2 and page 1 becomes its direct neighbour.
  HST_unlinkEntry(hst_history->current->older);
  EXPECT_EQ(HST_getHistoryCount(), 2);
  EXPECT_EQ(uriOf(HST_getHistoryNode(-1)), "http://h/1");
  HST_term();
  EXPECT_EQ(HST_term(), -1);
  EXPECT_EQ(HST_pushNode(nullptr), -1);
  EXPECT_EQ(HST_getBackCount(), -1);
  HST_Node* loose = page(4);
  HST_freeNode(loose);  // without a history nothing is recorded, nothing leaks
}

}  // namespace
