// Tree changes over the kinds' method tables: inserting, moving and removing children, fragments, the
// hierarchy checks, the orphan list's ownership, read-only flags, and deep trees walked without
// recursion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/loader/dom/DomTree.h"
#include "tests/browser/host/BrowserPoolFixture.h"

namespace {

dom_StrView View(const std::u16string& s) {
  return {static_cast<uint32_t>(s.size()), reinterpret_cast<const uint16_t*>(s.data())};
}

std::u16string Units(const dom_StrView& v) {
  return v.length ? std::u16string(reinterpret_cast<const char16_t*>(v.data), v.length) : u"";
}

template <size_t kPoolBytes>
class DomTreeFixture : public ::testing::Test {
 protected:
  E_Pool* pool() const { return pool_.pool(); }
  quj_test::BrowserPool pool_{kPoolBytes};

 public:
  void SetUp() override { ASSERT_TRUE(pool_.ok()); }
};

template <size_t kPoolBytes>
class DomTreeBase : public DomTreeFixture<kPoolBytes> {
  using DomTreeFixture<kPoolBytes>::pool;

 protected:
  void SetUp() override {
    DomTreeFixture<kPoolBytes>::SetUp();
    before_ = pool()->usedBytes;
    doc_ = NewDocument();
  }
  void TearDown() override {
    if (doc_) dom_destroyNode(doc_);
    for (dom_Node* d : others_) dom_destroyNode(d);
    // Every node, string and array went back to the pool exactly once.
    EXPECT_EQ(pool()->usedBytes, before_);
  }

  dom_Node* NewDocument() {
    auto* d = static_cast<dom_Document*>(dom_alloc(sizeof(dom_Document)));
    dom_initDocument(d, nullptr, nullptr, nullptr);
    return d;
  }
  template <typename T>
  T* Orphan(T* n) {
    dom_orphanPush(n);
    return n;
  }
  dom_Node* Element(const std::u16string& name, dom_Node* doc = nullptr) {
    dom_StrRec* field = &dom_emptyStr;
    EXPECT_EQ(dom_strNew(&field, View(name)), 1);
    auto* e = static_cast<dom_Element*>(dom_alloc(sizeof(dom_Element)));
    dom_initElement(e, nullptr, doc ? doc : doc_, &field);
    dom_strRelease(&field);
    return Orphan(e);
  }
  dom_Node* Text(const std::u16string& text, dom_Node* doc = nullptr) {
    auto* t = static_cast<dom_CharData*>(dom_alloc(sizeof(dom_CharData)));
    dom_initCharData(t, nullptr, DOM_TEXT_NODE, doc ? doc : doc_, nullptr);
    EXPECT_EQ(t->ops->setNodeValue(t, View(text)), 0);
    return Orphan(t);
  }
  dom_Node* Fragment() {
    auto* f = static_cast<dom_Fragment*>(dom_alloc(sizeof(dom_Fragment)));
    dom_initFragment(f, doc_);
    return Orphan(f);
  }
  dom_Node* Attr() {
    auto* a = static_cast<dom_Attr*>(dom_alloc(sizeof(dom_Attr)));
    dom_initAttr(a, doc_, nullptr);
    return Orphan(a);
  }
  dom_Node* Notation() {
    auto* o = static_cast<dom_Notation*>(dom_alloc(sizeof(dom_Notation)));
    dom_initNotation(o, doc_, nullptr);
    return Orphan(o);
  }
  dom_Node* EntityRef() {
    auto* r = static_cast<dom_EntityRef*>(dom_alloc(sizeof(dom_EntityRef)));
    dom_initEntityRef(r, doc_, nullptr);
    return Orphan(r);
  }

  static int Append(dom_Node* parent, dom_Node* child) {
    dom_Node* out;
    return dom_treeAppend(parent, child, &out);
  }
  static int Insert(dom_Node* parent, dom_Node* child, dom_Node* ref) {
    dom_Node* out;
    return parent->ops->insertBefore(parent, child, ref, &out);
  }
  static int Remove(dom_Node* parent, dom_Node* child) {
    dom_Node* out;
    return parent->ops->removeChild(parent, child, &out);
  }

  // The children by name, checking every link of the chain on the way.
  static std::string Children(dom_Node* parent) {
    std::string s;
    dom_Node* previous = nullptr;
    for (dom_Node* c = parent->ops->firstChild(parent); c; c = c->ops->nextSibling(c)) {
      EXPECT_EQ(c->ops->parentNode(c), parent);
      EXPECT_EQ(c->ops->previousSibling(c), previous);
      EXPECT_EQ(c->docLink.next, nullptr);  // a child is never an orphan
      dom_StrView v = c->name->view;
      if (c->nodeType == DOM_TEXT_NODE) c->ops->getNodeValue(c, &v);
      for (char16_t u : Units(v)) s += static_cast<char>(u);
      s += ' ';
      previous = c;
    }
    EXPECT_EQ(parent->ops->lastChild(parent), previous);
    return s;
  }

  static int OrphanCount(dom_Node* doc) {
    auto* d = static_cast<dom_Document*>(doc);
    int n = 0;
    for (dom_Link* l = d->orphans.next; l != &d->orphans; l = l->next) ++n;
    return n;
  }

  int before_ = 0;
  dom_Node* doc_ = nullptr;
  std::vector<dom_Node*> others_;
};

using DomTreeTest = DomTreeBase<4u << 20>;
// A tree 100,000 deep does not fit the browser's 4 MB.
using DomDeepTreeTest = DomTreeBase<40u << 20>;

TEST_F(DomTreeTest, InsertMoveAndRemoveKeepTheChainSound) {
  dom_Node* body = Element(u"BODY");
  dom_Node* a = Element(u"A");
  dom_Node* b = Element(u"B");
  dom_Node* c = Element(u"C");
  EXPECT_EQ(OrphanCount(doc_), 4);
  ASSERT_EQ(Append(doc_, body), 0);
  ASSERT_EQ(Append(body, a), 0);
  ASSERT_EQ(Append(body, c), 0);
  ASSERT_EQ(Insert(body, b, c), 0);
  EXPECT_EQ(Children(body), "A B C ");
  EXPECT_EQ(OrphanCount(doc_), 0);
  // A child of the same parent moves: it is taken out first and linked again before the reference.
  ASSERT_EQ(Insert(body, c, a), 0);
  EXPECT_EQ(Children(body), "C A B ");
  ASSERT_EQ(Append(body, c), 0);
  EXPECT_EQ(Children(body), "A B C ");
  // Removing puts the node back on the orphan list; replacing swaps in place.
  ASSERT_EQ(Remove(body, b), 0);
  EXPECT_EQ(Children(body), "A C ");
  EXPECT_EQ(OrphanCount(doc_), 1);
  dom_Node* out;
  ASSERT_EQ(dom_treeReplace(body, b, a, &out), 0);
  EXPECT_EQ(out, a);
  EXPECT_EQ(Children(body), "B C ");
  EXPECT_EQ(a->ops->parentNode(a), nullptr);
  EXPECT_EQ(OrphanCount(doc_), 1);
  EXPECT_EQ(body->ops->hasChildNodes(body), 1);
  EXPECT_EQ(a->ops->hasChildNodes(a), 0);
}

TEST_F(DomTreeTest, RefusedInsertionsLeaveTheTreeAsItWas) {
  dom_Node* html = Element(u"HTML");
  dom_Node* body = Element(u"BODY");
  dom_Node* p = Element(u"P");
  dom_Node* text = Text(u"t");
  ASSERT_EQ(Append(doc_, html), 0);
  ASSERT_EQ(Append(html, body), 0);
  ASSERT_EQ(Append(body, p), 0);
  dom_Node* other = NewDocument();
  others_.push_back(other);
  dom_Node* foreign = Element(u"X", other);
  dom_Node* stray = Element(u"S");
  // clang-format off
  struct { const char* what; dom_Node* parent; dom_Node* child; dom_Node* ref; int status; } cases[] = {
      {"the node into itself", p, p, nullptr, DOM_HIERARCHY_REQUEST_ERR},
      {"an ancestor below its descendant", p, html, nullptr, DOM_HIERARCHY_REQUEST_ERR},
      {"the parent into its child", p, body, nullptr, DOM_HIERARCHY_REQUEST_ERR},
      {"a node before itself", body, p, p, DOM_HIERARCHY_REQUEST_ERR},
      {"a document", body, other, nullptr, DOM_WRONG_DOCUMENT_ERR},
      {"the own document", body, doc_, nullptr, DOM_HIERARCHY_REQUEST_ERR},
      {"an attribute", body, Attr(), nullptr, DOM_HIERARCHY_REQUEST_ERR},
      {"a notation", body, Notation(), nullptr, DOM_HIERARCHY_REQUEST_ERR},
      {"a node of another document", body, foreign, nullptr, DOM_WRONG_DOCUMENT_ERR},
      {"before a node that is not a child", body, stray, html, DOM_NOT_FOUND_ERR},
      {"into a text node", text, stray, nullptr, DOM_HIERARCHY_REQUEST_ERR},
  };
  // clang-format on
  for (auto& c : cases) {
    EXPECT_EQ(Insert(c.parent, c.child, c.ref), c.status) << c.what;
    EXPECT_EQ(Children(doc_), "HTML ") << c.what;
    EXPECT_EQ(Children(html), "BODY ") << c.what;
    EXPECT_EQ(Children(body), "P ") << c.what;
  }
  EXPECT_EQ(Remove(body, stray), DOM_NOT_FOUND_ERR);
  EXPECT_EQ(Remove(text, stray), DOM_NOT_FOUND_ERR);
  // A text node may go straight under the document.
  EXPECT_EQ(Append(doc_, text), 0);
}

TEST_F(DomTreeTest, FragmentsMoveTheirChildrenInOrder) {
  dom_Node* body = Element(u"BODY");
  dom_Node* end = Element(u"END");
  ASSERT_EQ(Append(body, end), 0);
  dom_Node* f = Fragment();
  for (const char16_t* n : {u"A", u"B", u"C"}) ASSERT_EQ(Append(f, Element(n)), 0);
  dom_Node* out;
  ASSERT_EQ(body->ops->insertBefore(body, f, end, &out), 0);
  EXPECT_EQ(out, f);
  EXPECT_EQ(Children(body), "A B C END ");
  EXPECT_EQ(f->ops->firstChild(f), nullptr);
  // A fragment into itself or below itself is refused instead of looping.
  dom_Node* inner = Element(u"I");
  ASSERT_EQ(Append(f, inner), 0);
  EXPECT_EQ(Append(f, f), DOM_HIERARCHY_REQUEST_ERR);
  EXPECT_EQ(Append(inner, f), DOM_HIERARCHY_REQUEST_ERR);
  EXPECT_EQ(Children(f), "I ");
  // A fragment above the target is refused before any child moves.
  dom_Node* g = Fragment();
  dom_Node* g1 = Element(u"G1");
  dom_Node* g2 = Element(u"G2");
  dom_Node* target = Element(u"T");
  ASSERT_EQ(Append(g, g1), 0);
  ASSERT_EQ(Append(g, g2), 0);
  ASSERT_EQ(Append(g2, target), 0);
  EXPECT_EQ(Append(target, g), DOM_HIERARCHY_REQUEST_ERR);
  EXPECT_EQ(Children(target), "");
  EXPECT_EQ(Children(g), "G1 G2 ");
}

TEST_F(DomTreeTest, ReadOnlyFlagsReachTheWholeSubtree) {
  dom_Node* ref = EntityRef();
  dom_Node* e = Element(u"E");
  dom_Node* t = Text(u"t");
  ASSERT_EQ(Append(e, t), 0);
  EXPECT_EQ(e->flags, 0);
  ASSERT_EQ(Append(ref, e), 0);
  EXPECT_EQ(e->flags & DOM_FLAG_READONLY, DOM_FLAG_READONLY);
  EXPECT_EQ(t->flags & DOM_FLAG_READONLY, DOM_FLAG_READONLY);
  EXPECT_EQ(static_cast<dom_Element*>(e)->attributeMap.flags & DOM_FLAG_READONLY, DOM_FLAG_READONLY);
  // Nothing clears a flag: taken out again, the subtree stays read-only.
  ASSERT_EQ(Remove(ref, e), 0);
  EXPECT_EQ(t->flags & DOM_FLAG_READONLY, DOM_FLAG_READONLY);
}

TEST_F(DomTreeTest, NodeValuesAndNamesByKind) {
  dom_Node* e = Element(u"DIV");
  dom_Node* t = Text(u"hello");
  dom_Node* f = Fragment();
  dom_StrView v;
  // clang-format off
  struct { dom_Node* node; int setStatus; std::u16string value; } cases[] = {
      {e, DOM_NO_MODIFICATION_ALLOWED_ERR, u""},
      {doc_, DOM_NO_MODIFICATION_ALLOWED_ERR, u""},
      {f, DOM_NO_MODIFICATION_ALLOWED_ERR, u""},
      {t, 0, u"new"},
  };
  // clang-format on
  for (auto& c : cases) {
    EXPECT_EQ(c.node->ops->setNodeValue(c.node, View(u"new")), c.setStatus);
    ASSERT_EQ(c.node->ops->getNodeValue(c.node, &v), 0);
    EXPECT_EQ(Units(v), c.value);
  }
  for (dom_Node* n : {t, f, doc_}) EXPECT_EQ(n->name->view.length, 0u);
  EXPECT_EQ(Units(e->name->view), u"DIV");
  EXPECT_EQ(e->ops->hasAttributes(e), 0);
  EXPECT_NE(e->ops->attributes(e), nullptr);
  EXPECT_EQ(t->ops->attributes(t), nullptr);
  EXPECT_EQ(e->ops->setPrefix(e, View(u"x")), DOM_NAMESPACE_ERR);
  dom_Node* out;
  EXPECT_EQ(doc_->ops->cloneNode(doc_, 1, &out), DOM_NOT_SUPPORTED_ERR);
  EXPECT_EQ(out, nullptr);
  for (dom_Node* n : {EntityRef(), Notation()}) EXPECT_EQ(n->flags & DOM_FLAG_READONLY, DOM_FLAG_READONLY);
}

TEST_F(DomTreeTest, DestroyingTheDocumentFreesTreeAndOrphansOnce) {
  // Removed subtrees, replaced nodes, re-inserted subtrees and never-inserted nodes all end up owned
  // by exactly one place; the fixture checks that the pool is back where it started.
  dom_Node* html = Element(u"HTML");
  ASSERT_EQ(Append(doc_, html), 0);
  dom_Node* sub = Element(u"SUB");
  ASSERT_EQ(Append(sub, Text(u"in sub")), 0);
  ASSERT_EQ(Append(html, sub), 0);
  ASSERT_EQ(Remove(html, sub), 0);
  ASSERT_EQ(Append(html, sub), 0);
  ASSERT_EQ(Remove(html, sub), 0);  // an orphan with a subtree of its own
  dom_Node* kept = Element(u"KEPT");
  ASSERT_EQ(Append(html, kept), 0);
  dom_Node* out;
  ASSERT_EQ(dom_treeReplace(html, Element(u"NEW"), kept, &out), 0);
  Text(u"never inserted");
  EXPECT_EQ(OrphanCount(doc_), 3);
  // Destroying one orphan on its own takes it off the list first.
  dom_destroyNode(out);
  EXPECT_EQ(OrphanCount(doc_), 2);
  // Releasing the caches destroys the orphans but keeps the tree.
  doc_->ops->releaseCaches(doc_);
  EXPECT_EQ(OrphanCount(doc_), 0);
  EXPECT_EQ(Children(html), "NEW ");
}

TEST_F(DomDeepTreeTest, ATreeNestedDeepWalksAndFreesWithoutRecursion) {
  constexpr int kDepth = 100000;
  // Built from the bottom up, so each insertion's ancestor check is short.
  dom_Node* at = Element(u"D");
  ASSERT_EQ(Append(at, Text(u"leaf")), 0);
  dom_Node* top = at;
  for (int i = 1; i < kDepth; ++i) {
    dom_Node* e = Element(u"D");
    ASSERT_EQ(Append(e, top), 0);
    top = e;
  }
  // Flags pushed down from the top reach the deepest node.
  dom_Node* ref = EntityRef();
  ASSERT_EQ(Append(ref, top), 0);
  EXPECT_EQ(at->flags & DOM_FLAG_READONLY, DOM_FLAG_READONLY);
  // An insertion at the bottom checks the whole chain of ancestors for a cycle.
  EXPECT_EQ(Append(at, top), DOM_HIERARCHY_REQUEST_ERR);
  ASSERT_EQ(Remove(ref, top), 0);
  ASSERT_EQ(Append(doc_, top), 0);
}

}  // namespace
