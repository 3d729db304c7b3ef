// Objects: the property B-tree, the generic property operations along the prototype chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <vector>

#include "browser/script/ScriptFixture.h"
#include "browser/script/jsObject.h"

namespace {

using quj_test::ScriptEngineTest;

// Lists the keys of this one node, not of its children. It decodes them as integers, so it suits
// only trees whose keys were made with js_makeInt.
std::vector<int32_t> Keys(const js_PropNode* n) {
  std::vector<int32_t> k;
  for (int i = 0; i < n->count; ++i) k.push_back(js_intValue(n->entries[i].key));
  return k;
}

// Checks order, fill and equal leaf depth; returns the keys in order.
void CheckTree(const js_PropNode* n, bool root, int depth, int* leafDepth, std::vector<uint32_t>* out) {
  // An empty object has a null tree, and the recursion also ends here below a leaf.
  if (!n) return;
  ASSERT_LE(n->count, 4);
  // The root may hold fewer than two entries, for instance the single separator left by a first
  // split. Other nodes must be at least half full.
  if (!root) {
    ASSERT_GE(n->count, 2);
  }
  bool leaf = n->children[0] == nullptr;
  if (leaf) {
    // leafDepth starts at -1. The first leaf reached records its depth, and later leaves must
    // match it.
    if (*leafDepth < 0) *leafDepth = depth;
    ASSERT_EQ(*leafDepth, depth);
  }
  // A node with count entries has count + 1 children. Visiting child i before entry i puts the
  // keys into out in ascending order if the tree is sound.
  for (int i = 0; i <= n->count; ++i) {
    // A node has either all its children or none; a mix would be a broken split or merge.
    ASSERT_EQ(n->children[i] == nullptr, leaf);
    CheckTree(n->children[i], false, depth + 1, leafDepth, out);
    if (i < n->count) out->push_back(n->entries[i].key.word());
  }
}

std::vector<uint32_t> CheckedKeys(js_Object* o) {
  std::vector<uint32_t> keys;
  int leafDepth = -1;
  CheckTree(o->props, true, 0, &leafDepth, &keys);
  // is_sorted lets equal neighbours pass. Duplicates show up only where the caller compares the
  // keys with a set.
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  return keys;
}

TEST_F(ScriptEngineTest, KeysOneToFiveMakeARootOfThreeOverTwoLeaves) {
  js_Object* o = js_newObject(cx_, JS_ATOM_Object, nullptr);
  ASSERT_NE(o, nullptr);
  // The fifth key overflows the full node {1, 2, 3, 4}, so it splits and the middle key 3 moves
  // up.
  for (int k = 1; k <= 5; ++k) js_defineProperty(o, js_makeInt(k), js_makeInt(k * 10), 0);
  ASSERT_NE(o->props, nullptr);
  EXPECT_EQ(Keys(o->props), std::vector<int32_t>({3}));
  EXPECT_EQ(Keys(o->props->children[0]), std::vector<int32_t>({1, 2}));
  EXPECT_EQ(Keys(o->props->children[1]), std::vector<int32_t>({4, 5}));
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(js_getOwnProperty(o, js_makeInt(k)), js_makeInt(k * 10));

  // deleting 1: the leaf {2} borrows nothing from {4, 5} (2 entries) and merges: one leaf again
  js_removeProperty(o, js_makeInt(1));
  EXPECT_EQ(Keys(o->props), std::vector<int32_t>({2, 3, 4, 5}));
  // No children means the root is now a leaf: {2}, the separator 3 and {4, 5} became one node, and
  // the emptied root went away.
  EXPECT_EQ(o->props->children[0], nullptr);
}

TEST_F(ScriptEngineTest, DeleteBorrowsFromARichSiblingElseMerges) {
  js_Object* o = js_newObject(cx_, JS_ATOM_Object, nullptr);
  for (int k = 1; k <= 6; ++k) js_defineProperty(o, js_makeInt(k), JS_NULL, 0);
  // root {3}, leaves {1, 2} and {4, 5, 6}
  ASSERT_EQ(Keys(o->props), std::vector<int32_t>({3}));
  js_removeProperty(o, js_makeInt(1));  // {2} borrows through the separator: root {4}, {2, 3}, {5, 6}
  EXPECT_EQ(Keys(o->props), std::vector<int32_t>({4}));
  EXPECT_EQ(Keys(o->props->children[0]), std::vector<int32_t>({2, 3}));
  EXPECT_EQ(Keys(o->props->children[1]), std::vector<int32_t>({5, 6}));
  // With 5 moved up, the right leaf is {6}, one entry short. Its sibling {2, 3} has none to spare,
  // so {2, 3}, 5 and {6} join into one leaf.
  js_removeProperty(o, js_makeInt(4));  // an inner key: its successor 5 takes its place, then a merge
  EXPECT_EQ(Keys(o->props), std::vector<int32_t>({2, 3, 5, 6}));
  js_removeProperty(o, js_makeInt(42));  // absent: nothing
  EXPECT_EQ(Keys(o->props), std::vector<int32_t>({2, 3, 5, 6}));
}

TEST_F(ScriptEngineTest, RandomInsertsAndDeletesKeepABalancedOrderedTree) {
  js_Object* o = js_newObject(cx_, JS_ATOM_Object, nullptr);
  // Pushing the object on the script stack keeps it reachable while the atoms below are allocated.
  // The names are pushed for the same reason.
  js_push(cx_, js_objectValue(o));
  std::mt19937 rng(7);
  // The expected content, ordered by key word just as the tree is.
  std::set<uint32_t> model;
  std::vector<js_Value> names;
  for (int i = 0; i < 60; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%d", i);
    names.push_back(js_atomizeName(cx_, name));
    js_push(cx_, names.back());
  }
  for (int step = 0; step < 4000; ++step) {
    // About half the keys are integers from 0 to 299 and half are names, so both kinds mix in one
    // tree.
    js_Value key = rng() % 2 ? js_makeInt(static_cast<int32_t>(rng() % 300)) : names[rng() % names.size()];
    // Two steps in three insert. Many of them hit an existing key, and many removals an absent
    // one, which must leave the tree as it was.
    if (rng() % 3) {
      // Each key is stored as its own value, so the lookups after the loop can check a value by
      // its key word.
      js_defineProperty(o, key, key, 0);
      model.insert(key.word());
    } else {
      js_removeProperty(o, key);
      model.erase(key.word());
    }
    if (step % 97 == 0) {
      std::vector<uint32_t> keys = CheckedKeys(o);
      ASSERT_EQ(keys, std::vector<uint32_t>(model.begin(), model.end())) << step;
    }
  }
  for (uint32_t w : model) EXPECT_EQ(js_getOwnProperty(o, js_Value::fromWord(w)).word(), w);
  // enumeration walks the same order, skipping don't-enumerate entries
  js_defineProperty(o, js_makeInt(1000), JS_NULL, JS_PROP_DONTENUM);
  std::vector<uint32_t> listed;
  // JS_UNDEFINED both starts the walk and reports its end. In between, the last key returned is
  // the position to go on from.
  for (js_Value k = js_nextEnumKey(o, JS_UNDEFINED); k != JS_UNDEFINED; k = js_nextEnumKey(o, k))
    listed.push_back(k.word());
  EXPECT_EQ(listed, std::vector<uint32_t>(model.begin(), model.end()));
  for (uint32_t w : model) js_removeProperty(o, js_Value::fromWord(w));
  js_removeProperty(o, js_makeInt(1000));
  // Removing the last entry must leave a null root, not an empty node.
  EXPECT_EQ(o->props, nullptr);
}

TEST_F(ScriptEngineTest, EnumerationOrderIsByKeyWord) {
  js_Object* o = js_newObject(cx_, JS_ATOM_Object, nullptr);
  // 2 is defined before 1, so a listing in order of insertion would fail here.
  js_defineProperty(o, js_makeInt(2), JS_NULL, 0);
  js_defineProperty(o, js_makeInt(1), JS_NULL, 0);
  js_Value first = js_nextEnumKey(o, JS_UNDEFINED);
  EXPECT_EQ(first, js_makeInt(1));
  EXPECT_EQ(js_nextEnumKey(o, first), js_makeInt(2));
  EXPECT_EQ(js_nextEnumKey(o, js_makeInt(2)), JS_UNDEFINED);
}

TEST_F(ScriptEngineTest, GetPutAndDeleteAlongThePrototypeChain) {
  js_Object* proto = js_newObject(cx_, JS_ATOM_Object, nullptr);
  js_push(cx_, js_objectValue(proto));
  js_Object* o = js_newObject(cx_, JS_ATOM_Object, proto);
  js_push(cx_, js_objectValue(o));
  js_Value ov = js_objectValue(o);
  js_Value colour = js_atomizeName(cx_, "colour");
  js_Value fixed = js_atomizeName(cx_, "fixed");
  js_push(cx_, colour);
  js_push(cx_, fixed);
  js_defineProperty(proto, colour, js_makeInt(1), 0);
  js_defineProperty(proto, fixed, js_makeInt(2), JS_PROP_READONLY);

  EXPECT_EQ(js_getProperty(cx_, ov, colour), js_makeInt(1));
  EXPECT_EQ(js_putProperty(cx_, ov, colour, js_makeInt(5)), 1);  // shadows on the object itself
  EXPECT_EQ(js_getProperty(cx_, ov, colour), js_makeInt(5));
  EXPECT_EQ(js_getOwnProperty(proto, colour), js_makeInt(1));
  // read-only on the prototype: refused silently
  EXPECT_EQ(js_putProperty(cx_, ov, fixed, js_makeInt(9)), 0);
  EXPECT_EQ(js_getProperty(cx_, ov, fixed), js_makeInt(2));
  // The refused store must not leave an own entry behind either.
  EXPECT_EQ(js_findOwnEntry(o, fixed), nullptr);

  // delete: own entries only; permanent ones stay
  js_defineProperty(o, fixed, JS_NULL, JS_PROP_PERMANENT);
  // an own writable property takes the store, whatever the prototype's property of that name is
  EXPECT_EQ(js_putProperty(cx_, ov, fixed, js_makeInt(4)), 1);
  EXPECT_EQ(js_getOwnProperty(o, fixed), js_makeInt(4));
  EXPECT_EQ(js_getOwnProperty(proto, fixed), js_makeInt(2));
  // The own entry is permanent, so the delete reports JS_FALSE and leaves it.
  EXPECT_EQ(js_deleteProperty(cx_, o, fixed), JS_FALSE);
  EXPECT_EQ(js_deleteProperty(cx_, o, colour), JS_TRUE);
  // The prototype still has colour, but a delete looks only at the object itself, so the second
  // one finds nothing.
  EXPECT_EQ(js_deleteProperty(cx_, o, colour), JS_FALSE);
  EXPECT_EQ(js_getProperty(cx_, ov, colour), js_makeInt(1));
  EXPECT_EQ(js_deleteProperty(cx_, nullptr, colour), JS_FALSE);
  // JS_NOVALUE as the new value deletes
  js_putProperty(cx_, ov, colour, js_makeInt(3));
  EXPECT_EQ(js_putProperty(cx_, ov, colour, JS_NOVALUE), 1);
  EXPECT_EQ(js_findOwnEntry(o, colour), nullptr);

  // flags: KEEP leaves them, a new entry from KEEP gets 0
  js_defineProperty(o, colour, js_makeInt(1), JS_PROP_DONTENUM);
  js_defineProperty(o, colour, js_makeInt(2), JS_PROP_KEEP);
  // The second definition asked to keep the flags, so the don't-enumerate flag from the first must
  // survive the new value.
  EXPECT_EQ(js_findOwnEntry(o, colour)->flags, JS_PROP_DONTENUM);

  // __proto__ reads and sets the prototype; a loop is refused
  js_Value protoKey = js_predefinedAtom(JS_ATOM___proto__);
  EXPECT_EQ(js_getProperty(cx_, ov, protoKey), js_objectValue(proto));
  EXPECT_EQ(js_getProperty(cx_, js_objectValue(proto), protoKey), JS_NULL);
  // o already has proto as its prototype, so making o the prototype of proto would close a loop
  // that a walk along the chain could never leave.
  EXPECT_EQ(js_putProperty(cx_, js_objectValue(proto), protoKey, ov), 0);
  EXPECT_EQ(js_protoOf(proto), nullptr);
  EXPECT_EQ(js_putProperty(cx_, ov, protoKey, JS_NULL), 1);
  EXPECT_EQ(js_protoOf(o), nullptr);
}

TEST_F(ScriptEngineTest, PrimitiveBases) {
  js_Value abc = Str("abc");
  js_push(cx_, abc);
  js_Value length = js_predefinedAtom(JS_ATOM_length);
  EXPECT_EQ(js_getProperty(cx_, abc, length), js_makeInt(3));
  EXPECT_EQ(Text(js_getProperty(cx_, abc, js_makeInt(1))), "b");
  EXPECT_EQ(js_getProperty(cx_, abc, js_makeInt(5)), JS_UNDEFINED);
  // An index outside the text, negative or past the end, gives JS_UNDEFINED and not an empty
  // string.
  EXPECT_EQ(js_getProperty(cx_, abc, js_makeInt(-1)), JS_UNDEFINED);
  EXPECT_EQ(js_putProperty(cx_, abc, length, js_makeInt(1)), 0);
  for (js_Value base : {JS_UNDEFINED, JS_NULL}) {
    // JS_NOVALUE tells a base that can't have properties apart from a missing property, which
    // reads as JS_UNDEFINED.
    EXPECT_EQ(js_getProperty(cx_, base, length), JS_NOVALUE);
    EXPECT_EQ(js_putProperty(cx_, base, length, JS_TRUE), 0);
  }
}

TEST_F(ScriptEngineTest, PropertiesKeepTheirValuesAliveAndObjectsFreeTheirTrees) {
  js_Object* o = js_newObject(cx_, JS_ATOM_Object, nullptr);
  // This push is the only root the test sets up: the children and their labels stay alive only
  // through o's properties.
  js_push(cx_, js_objectValue(o));
  for (int i = 0; i < 50; ++i) {
    js_Object* child = js_newObject(cx_, JS_ATOM_Object, o);
    // The child is attached before its label is made, so it is already reachable if that
    // allocation collects.
    js_defineProperty(o, js_makeInt(i), js_objectValue(child), 0);
    js_defineNamed(cx_, child, "label", Str("child"), 0, 0);
  }
  js_gc();
  for (int i = 0; i < 50; ++i) {
    js_Value child = js_getOwnProperty(o, js_makeInt(i));
    ASSERT_TRUE(js_isObject(child));
    EXPECT_EQ(Text(js_getProperty(cx_, child, js_atomizeName(cx_, "label"))), "child");
  }
  js_pop(cx_);
  js_gc();  // the objects go, and their trees with them
  // Each child has o as its prototype and o holds each child, so a count of 0 also shows that such
  // cycles are collected.
  EXPECT_EQ(js_getPool(JS_CLASS_OBJECT)->liveCount, 0);
}

}  // namespace
