// A document tree test over the programming interface: a pool, one DOM user, an implementation and an
// empty document, and a check that everything went back to the pool at the end.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "browser/loader/dom/DomApi.h"
#include "browser/loader/dom/DomDump.h"
#include "browser/loader/dom/DomTree.h"
#include "tests/browser/host/BrowserPoolFixture.h"

namespace quj_test {

inline std::string Narrow(const dom_String& s) {
  std::string out;
  for (uint32_t i = 0; i < s.length; ++i) out += static_cast<char>(s.data[i]);
  return out;
}

// Whether the node is on its document's orphan list.
inline bool IsOrphan(const dom_Node* n) { return n->docLink.next != nullptr; }

template <size_t kPoolBytes = (4u << 20)>
class DomApiTestBase : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(pool_.ok());
    before_ = Used();
    dom_init();
    impl_ = dom_newImplementation();
    ASSERT_NE(impl_, nullptr);
    doc_ = dom_implCreateDocument(impl_, nullptr, nullptr, nullptr);
    ASSERT_NE(doc_, nullptr);
  }
  void TearDown() override {
    if (doc_) dom_destroyNode(doc_);
    dom_freeImplementation(impl_);
    dom_term();
    // Every node, list, string and array went back to the pool exactly once.
    EXPECT_EQ(Used(), before_);
  }
  // The payload bytes of the pool's used blocks without its out-of-memory reserve, which a failed
  // allocation shrinks.
  int Used() const {
    E_Pool* pool = pool_.pool();
    return pool->usedBytes - (pool->reserve ? E_blockPayload(pool, pool->reserve) : 0);
  }

  // A dom_String over text the fixture keeps alive.
  const dom_String* S(const std::u16string& text) {
    texts_.push_back(text);
    const std::u16string& kept = texts_.back();
    strings_.push_back({static_cast<uint32_t>(kept.size()), static_cast<uint32_t>(kept.size()),
                        reinterpret_cast<uint16_t*>(const_cast<char16_t*>(kept.data()))});
    return &strings_.back();
  }
  dom_Node* El(const std::u16string& name, dom_Node* doc = nullptr) {
    dom_Node* e = dom_createElement(doc ? doc : doc_, S(name));
    EXPECT_NE(e, nullptr);
    return e;
  }
  dom_Node* Txt(const std::u16string& text, dom_Node* doc = nullptr) {
    dom_Node* t = dom_createTextNode(doc ? doc : doc_, S(text));
    EXPECT_NE(t, nullptr);
    return t;
  }
  E_Pool* pool() const { return pool_.pool(); }

  BrowserPool pool_{kPoolBytes};
  int before_ = 0;
  dom_Implementation* impl_ = nullptr;
  dom_Node* doc_ = nullptr;
  std::deque<std::u16string> texts_;
  std::deque<dom_String> strings_;
};

using DomApiTest = DomApiTestBase<>;

}  // namespace quj_test
