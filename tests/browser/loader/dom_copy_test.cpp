// Live node lists, copies and imports, normalizing, character data editing and splitting, through the
// programming interface; and trees nested 100,000 deep copied, dumped, normalized and freed.
#include <string>
#include <vector>

#include "tests/browser/loader/DomApiFixture.h"

namespace {

using quj_test::DomApiTest;
using quj_test::IsOrphan;
using quj_test::Narrow;

// Renders a list as one string: a text node as # and its data, other nodes by name, each followed
// by a space, so a P and a text "t" give "P #t ". The length is read once up front, so the tree
// must not change while it runs. It also checks that reading the length raised no exception.
std::string Names(dom_NodeList* list) {
  std::string s;
  uint32_t n = dom_nodeListLength(list);
  EXPECT_EQ(dom_getException(), 0);
  for (uint32_t i = 0; i < n; ++i) {
    dom_Node* node = dom_nodeListItem(list, i);
    if (node->nodeType == DOM_TEXT_NODE) s += '#';
    s += Narrow(node->nodeType == DOM_TEXT_NODE ? dom_getData(node) : dom_getNodeName(node));
    s += ' ';
  }
  // The index equal to the length is the first one past the end and must answer null.
  EXPECT_EQ(dom_nodeListItem(list, n), nullptr);
  return s;
}

// The children of a node with their texts, as the dump shows them.
std::string Dump(dom_Node* n) { return dom_dumpTree(n); }

TEST_F(DomApiTest, ListsFollowTheTreeAndAreCachedPerName) {
  dom_Node* root = El(u"DIV");
  dom_appendChild(doc_, root);
  dom_NodeList* all = dom_docGetElementsByTagName(doc_, S(u"*"));
  dom_NodeList* ps = dom_docGetElementsByTagName(doc_, S(u"P"));
  dom_NodeList* lower = dom_docGetElementsByTagName(doc_, S(u"p"));
  dom_NodeList* children = dom_getChildNodes(root);
  // Taken before the children exist, the lists show them on their next question.
  EXPECT_EQ(Names(all), "DIV ");
  // No P exists yet, so an empty string here means a valid list of length 0.
  EXPECT_EQ(Names(ps), "");
  dom_Node* p1 = El(u"P");
  dom_Node* span = El(u"SPAN");
  dom_Node* p2 = El(u"P");
  dom_appendChild(root, p1);
  dom_appendChild(p1, span);
  dom_appendChild(span, p2);
  // The text node turns up only in the child list below; the "*" lists hold elements alone.
  dom_appendChild(root, Txt(u"t"));
  EXPECT_EQ(Names(all), "DIV P SPAN P ");
  EXPECT_EQ(Names(ps), "P P ");
  EXPECT_EQ(Names(lower), "");  // names compare exactly
  EXPECT_EQ(Names(children), "P #t ");
  EXPECT_EQ(Names(dom_getElementsByTagName(root, S(u"*"))), "P SPAN P ");  // the root itself is not listed
  // Asking again gives the same list record.
  EXPECT_EQ(dom_docGetElementsByTagName(doc_, S(u"P")), ps);
  EXPECT_EQ(dom_getChildNodes(root), children);
  // A change deep down reaches the lists of every ancestor.
  dom_removeChild(span, p2);
  // p2 sat three levels below root, yet the list taken from the document notices its removal.
  EXPECT_EQ(Names(ps), "P ");
  EXPECT_EQ(Names(all), "DIV P SPAN ");
  // A leaf's child list is the shared empty list.
  dom_NodeList* none = dom_getChildNodes(Txt(u"x"));
  // The address is compared, so a leaf must hand out this one static record and not merely some
  // list of length 0.
  EXPECT_EQ(none, &dom_emptyNodeList);
  EXPECT_EQ(dom_getException(), 0);
  EXPECT_EQ(dom_nodeListLength(none), 0u);
  // Releasing the document's caches frees every list; new questions make new ones.
  doc_->ops->releaseCaches(doc_);
  // From here on all, ps, lower and children point at freed lists and must not be used, which is
  // why the next line asks for a list afresh.
  EXPECT_EQ(static_cast<dom_Document*>(doc_)->listsInUse, 0u);
  EXPECT_EQ(Names(dom_docGetElementsByTagName(doc_, S(u"SPAN"))), "SPAN ");
}

TEST_F(DomApiTest, InsertionEdgeCases) {
  dom_Node* parent = El(u"P");
  dom_Node* a = El(u"A");
  dom_Node* b = El(u"B");
  dom_appendChild(parent, a);
  dom_appendChild(parent, b);
  // A child inserted again before another child moves; before itself nothing changes.
  EXPECT_EQ(dom_insertBefore(parent, b, a), b);
  EXPECT_EQ(Names(dom_getChildNodes(parent)), "B A ");
  // The null result comes with an unchanged order, so a caller cannot read null as "the child was
  // taken out".
  EXPECT_EQ(dom_insertBefore(parent, b, b), nullptr);
  EXPECT_EQ(Names(dom_getChildNodes(parent)), "B A ");
  // A fragment of three moves all three in order and is left empty; the result is the fragment.
  dom_Node* frag = dom_createDocumentFragment(doc_);
  for (const char16_t* n : {u"X", u"Y", u"Z"}) dom_appendChild(frag, El(n));
  EXPECT_EQ(dom_appendChild(parent, frag), frag);
  EXPECT_EQ(Names(dom_getChildNodes(parent)), "B A X Y Z ");
  EXPECT_FALSE(dom_hasChildNodes(frag));

  // A second document of the same implementation, needed only to supply a node with a foreign
  // owner.
  dom_Node* otherDoc = dom_implCreateDocument(impl_, nullptr, nullptr, nullptr);
  // One refused insertion: child goes into "into" before ref, where a null ref means at the end,
  // and code is the exception expected.
  struct Case {
    const char* what;
    dom_Node* into;
    dom_Node* child;
    dom_Node* ref;
    int code;
  };
  // The nodes are created while the table is built, before the first insertion is tried. In "an
  // ancestor", a is already a child of parent, so putting parent under a would close a cycle.
  const Case cases[] = {
      {"the parent itself", parent, parent, nullptr, DOM_HIERARCHY_REQUEST_ERR},
      {"an ancestor", a, parent, nullptr, DOM_HIERARCHY_REQUEST_ERR},
      {"the document", parent, doc_, nullptr, DOM_HIERARCHY_REQUEST_ERR},
      {"an attribute", parent, dom_createAttribute(doc_, S(u"x")), nullptr, DOM_HIERARCHY_REQUEST_ERR},
      {"another document's node", parent, El(u"Q", otherDoc), nullptr, DOM_WRONG_DOCUMENT_ERR},
      {"into a text node", Txt(u"t"), El(u"R"), nullptr, DOM_HIERARCHY_REQUEST_ERR},
      {"before a stranger", parent, El(u"S"), El(u"T"), DOM_NOT_FOUND_ERR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(dom_insertBefore(c.into, c.child, c.ref), nullptr);
    EXPECT_EQ(dom_getException(), c.code);
  }
  // None of the refused insertions may have unlinked or moved a child, so the order is still the
  // one from before the loop.
  EXPECT_EQ(Names(dom_getChildNodes(parent)), "B A X Y Z ");
  // b is a sibling of a and not its child, so there is nothing to remove.
  EXPECT_EQ(dom_removeChild(a, b), nullptr);
  EXPECT_EQ(dom_getException(), DOM_NOT_FOUND_ERR);
  // replaceChild answers the old child, now an orphan.
  dom_Node* w = El(u"W");
  EXPECT_EQ(dom_replaceChild(parent, w, a), a);
  EXPECT_TRUE(IsOrphan(a));
  EXPECT_EQ(Names(dom_getChildNodes(parent)), "B W X Y Z ");
  // The test destroys this document itself, after the last case that uses a node from it.
  dom_destroyNode(otherDoc);
}

TEST_F(DomApiTest, ClonesByKind) {
  // The entity is put together by hand: allocate, initialize with doc_ as owner, then push it as
  // an orphan. The notation below takes the same three steps.
  dom_Node* entity = static_cast<dom_Node*>(dom_alloc(sizeof(dom_Entity)));
  dom_initEntity(static_cast<dom_Entity*>(entity), doc_, nullptr);
  dom_orphanPush(entity);
  dom_Node* inserted;
  // Called through the node's own operation table, which hands the result back through the last
  // argument. This text is the "e" expected under the entity's copy.
  entity->ops->insertBefore(entity, Txt(u"e"), nullptr, &inserted);
  dom_Node* notation = static_cast<dom_Node*>(dom_alloc(sizeof(dom_Notation)));
  dom_initNotation(static_cast<dom_Notation*>(notation), doc_, nullptr);
  dom_orphanPush(notation);
  dom_Node* frag = dom_createDocumentFragment(doc_);
  dom_appendChild(frag, Txt(u"f"));

  // A code of 0 means a copy is expected and its dump is compared; with any other code the copy
  // must be null and dump is not looked at.
  struct Case {
    const char* what;
    dom_Node* node;
    int code;
    const char* dump;
  };
  const Case cases[] = {
      {"document", doc_, DOM_NOT_SUPPORTED_ERR, ""},
      {"notation", notation, DOM_NOT_SUPPORTED_ERR, ""},
      {"entity reference", dom_createEntityReference(doc_, S(u"amp")), DOM_NOT_SUPPORTED_ERR, ""},
      {"entity gives a reference", entity, 0, "&;\n  \"e\"\n"},
      {"fragment", frag, 0, "#document-fragment\n  \"f\"\n"},
      {"comment", dom_createComment(doc_, S(u"c")), 0, "<!-- \"c\" -->\n"},
      {"CDATA", dom_createCDATASection(doc_, S(u"d")), 0, "<![CDATA[\"d\"]]>\n"},
      {"instruction", dom_createProcessingInstruction(doc_, S(u"p"), S(u"q")), 0, "<?p \"q\"?>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The copy is deep, so the entity and the fragment must bring their text child along. The
    // entity was given no name, hence the bare "&;" in its expected dump.
    dom_Node* copy = dom_cloneNode(c.node, 1);
    EXPECT_EQ(dom_getException(), c.code);
    if (c.code) {
      EXPECT_EQ(copy, nullptr);
      continue;
    }
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(IsOrphan(copy));
    EXPECT_EQ(Dump(copy), c.dump);
  }
  // A deep copy that meets a node it cannot copy fails and answers nothing.
  dom_Node* e = El(u"P");
  // Cloned directly, a reference gives DOM_NOT_SUPPORTED_ERR, as in the table above. Met below the
  // node being copied, the same refusal surfaces as DOM_FAILURE.
  dom_Node* ref = dom_createEntityReference(doc_, S(u"x"));
  dom_appendChild(e, ref);
  EXPECT_EQ(dom_cloneNode(e, 1), nullptr);
  EXPECT_EQ(dom_getException(), DOM_FAILURE);
}

TEST_F(DomApiTest, ImportCopiesIntoAnotherDocument) {
  dom_Node* source = dom_implCreateDocument(impl_, nullptr, nullptr, nullptr);
  dom_Node* e = El(u"P", source);
  dom_setAttribute(e, S(u"id"), S(u"1"));
  dom_appendChild(e, Txt(u"t", source));
  dom_Node* ref = dom_createEntityReference(source, S(u"amp"));
  dom_Node* inserted;
  // The reference gets a child so that the deep import below has something to leave out.
  ref->ops->insertBefore(ref, Txt(u"&", source), nullptr, &inserted);
  dom_appendChild(e, ref);
  const std::string before = Dump(e);

  // A shallow import still carries the attributes; only the children, "t" and the reference, stay
  // behind.
  dom_Node* shallow = dom_importNode(doc_, e, 0);
  ASSERT_NE(shallow, nullptr);
  EXPECT_EQ(dom_getOwnerDocument(shallow), doc_);
  EXPECT_EQ(Dump(shallow), "<P id=\"1\">\n");
  dom_Node* deep = dom_importNode(doc_, e, 1);
  // An entity reference comes over without its children.
  EXPECT_EQ(Dump(deep), "<P id=\"1\">\n  \"t\"\n  &amp;\n");
  EXPECT_EQ(dom_getOwnerDocument(dom_getFirstChild(deep)), doc_);
  // The source attribute belongs to e, but its copy must arrive with no owner element.
  dom_Node* attr = dom_importNode(doc_, dom_getAttributeNode(e, S(u"id")), 0);
  EXPECT_EQ(static_cast<dom_Attr*>(attr)->specified, 1);
  EXPECT_EQ(dom_getAttrOwnerElement(attr), nullptr);
  // A document node cannot be imported, even with the deep flag set.
  EXPECT_EQ(dom_importNode(doc_, source, 1), nullptr);
  EXPECT_EQ(dom_getException(), DOM_NOT_SUPPORTED_ERR);
  EXPECT_EQ(Dump(e), before);  // importing never changes the source
  dom_destroyNode(source);
}

TEST_F(DomApiTest, NormalizeMergesTextAndDropsEmptyOnes) {
  dom_Node* p = El(u"P");
  dom_Node* inner = El(u"B");
  // "a", "" and "b" are adjacent and should become one "ab". The last empty text follows an
  // element, has nothing to merge with and should vanish.
  for (dom_Node* c : {Txt(u"a"), Txt(u""), Txt(u"b"), inner, Txt(u"")}) dom_appendChild(p, c);
  dom_appendChild(inner, Txt(u"x"));
  dom_appendChild(inner, Txt(u"y"));
  // The empty CDATA section separates "y" from "z", so the result is "xy", the section, then "z"
  // and not "xyz".
  dom_appendChild(inner, dom_createCDATASection(doc_, S(u"")));
  dom_appendChild(inner, Txt(u"z"));
  dom_setAttribute(p, S(u"a"), S(u"v"));
  dom_Node* attr = dom_getAttributeNode(p, S(u"a"));
  dom_Node* inAttr;
  // Two text children are placed under the attribute itself, to show that normalizing an element
  // also reaches below its attributes. The dump still heads the attribute with "v" while the
  // children merge to "12".
  attr->ops->insertBefore(attr, Txt(u"1"), nullptr, &inAttr);
  attr->ops->insertBefore(attr, Txt(u"2"), nullptr, &inAttr);
  dom_normalize(p);
  EXPECT_EQ(dom_getException(), 0);
  // CDATA sections are neither merged nor dropped.
  EXPECT_EQ(Dump(p), "<P a=\"v\">\n  \"ab\"\n  <B>\n    \"xy\"\n    <![CDATA[\"\"]]>\n    \"z\"\n");
  EXPECT_EQ(Dump(attr), "a=\"v\"\n  \"12\"\n");
}

TEST_F(DomApiTest, CharacterDataEditing) {
  dom_Node* t = Txt(u"hello");
  // The edits are plain function pointers, so the lambdas cannot capture anything; the fixture is
  // passed in as a parameter for those that need S.
  struct Case {
    const char* what;
    void (*edit)(DomApiTest*, dom_Node*);
    int code;
    const char* after;
  };
  // Offsets run from 0 to the length, 5 for "hello": inserting at 5 appends, while 6 is an error
  // and leaves the text alone. A count reaching past the end is cut short, so replacing 9 units
  // from offset 3 with "p" keeps "hel" and gives "help".
  const Case cases[] = {
      {"append", [](DomApiTest* f, dom_Node* n) { dom_appendData(n, f->S(u"!")); }, 0, "hello!"},
      {"insert at end", [](DomApiTest* f, dom_Node* n) { dom_insertData(n, 5, f->S(u"?")); }, 0, "hello?"},
      {"insert past end", [](DomApiTest* f, dom_Node* n) { dom_insertData(n, 6, f->S(u"?")); }, DOM_INDEX_SIZE_ERR,
       "hello"},
      {"delete middle", [](DomApiTest*, dom_Node* n) { dom_deleteData(n, 1, 3); }, 0, "ho"},
      {"delete beyond", [](DomApiTest*, dom_Node* n) { dom_deleteData(n, 2, 100); }, 0, "he"},
      {"delete past end", [](DomApiTest*, dom_Node* n) { dom_deleteData(n, 6, 1); }, DOM_INDEX_SIZE_ERR, "hello"},
      {"replace range", [](DomApiTest* f, dom_Node* n) { dom_replaceData(n, 1, 3, f->S(u"ipp")); }, 0, "hippo"},
      {"replace to end", [](DomApiTest* f, dom_Node* n) { dom_replaceData(n, 3, 9, f->S(u"p")); }, 0, "help"},
      {"replace all", [](DomApiTest* f, dom_Node* n) { dom_setData(n, f->S(u"new")); }, 0, "new"},
      {"set empty", [](DomApiTest*, dom_Node* n) { dom_setNodeValue(n, nullptr); }, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same node serves all cases, so it is reset first; otherwise each edit would start from
    // the previous result.
    dom_setData(t, S(u"hello"));
    c.edit(this, t);
    EXPECT_EQ(dom_getException(), c.code);
    EXPECT_EQ(Narrow(dom_getData(t)), c.after);
    EXPECT_EQ(dom_getLength(t), std::string(c.after).size());
  }
  dom_setData(t, S(u"12345"));
  EXPECT_EQ(Narrow(dom_substringData(t, 1, 2)), "23");
  // Offset 5 equals the length and is a valid empty range. Offset 6 also yields an empty string,
  // so only the exception tells the two apart.
  EXPECT_EQ(Narrow(dom_substringData(t, 5, 10)), "");
  EXPECT_EQ(dom_getException(), 0);
  EXPECT_EQ(Narrow(dom_substringData(t, 6, 1)), "");
  EXPECT_EQ(dom_getException(), DOM_INDEX_SIZE_ERR);
  // Editing something that is not character data is refused without a change.
  dom_Node* e = El(u"P");
  dom_appendData(e, S(u"x"));
  EXPECT_EQ(dom_getException(), DOM_FAILURE);
  EXPECT_EQ(dom_splitText(e, 0), nullptr);
  // Setting the value of a node that has none.
  dom_setNodeValue(e, S(u"x"));
  EXPECT_EQ(dom_getException(), DOM_NO_MODIFICATION_ALLOWED_ERR);
}

TEST_F(DomApiTest, SplitTextKeepsTheHeadAndInsertsTheTail) {
  dom_Node* p = El(u"P");
  dom_Node* t = Txt(u"abcde");
  dom_appendChild(p, t);
  dom_appendChild(p, El(u"B"));
  // The split at 3 leaves "abc" in t, and "de" goes directly after it, ahead of B.
  dom_Node* tail = dom_splitText(t, 3);
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(Dump(p), "<P>\n  \"abc\"\n  \"de\"\n  <B>\n");
  EXPECT_EQ(dom_getNextSibling(t), tail);
  // t now holds only three units, so offset 4 is past its end although it was valid before the
  // split.
  EXPECT_EQ(dom_splitText(t, 4), nullptr);
  EXPECT_EQ(dom_getException(), DOM_INDEX_SIZE_ERR);
  // A comment without a parent splits too; the new one stays an orphan.
  dom_Node* c = dom_createComment(doc_, S(u"xy"));
  // Offset 0 is allowed: the head becomes empty and the new node takes the whole text.
  dom_Node* rest = dom_splitText(c, 0);
  EXPECT_EQ(Narrow(dom_getData(c)), "");
  EXPECT_EQ(Narrow(dom_getData(rest)), "xy");
  EXPECT_TRUE(IsOrphan(rest));
  // Inside an entity reference the text is read-only.
  dom_Node* ref = dom_createEntityReference(doc_, S(u"r"));
  dom_Node* locked = Txt(u"locked");
  dom_Node* inserted;
  ref->ops->insertBefore(ref, locked, nullptr, &inserted);
  dom_setData(locked, S(u"x"));
  EXPECT_EQ(dom_getException(), DOM_NO_MODIFICATION_ALLOWED_ERR);
  EXPECT_EQ(dom_splitText(locked, 1), nullptr);
  EXPECT_EQ(dom_getException(), DOM_NO_MODIFICATION_ALLOWED_ERR);
  // Both refusals must come before any change to the data.
  EXPECT_EQ(Narrow(dom_getData(locked)), "locked");
}

TEST_F(DomApiTest, RemovedSubtreesAndListsAreFreedOnceWithTheDocument) {
  // Remove, replace and re-insert subtrees with lists alive, then let the fixture free the document.
  dom_Node* root = El(u"DIV");
  dom_appendChild(doc_, root);
  dom_NodeList* all = dom_docGetElementsByTagName(doc_, S(u"*"));
  std::vector<dom_Node*> kids;
  for (int i = 0; i < 20; ++i) {
    dom_Node* k = El(u"P");
    dom_appendChild(k, Txt(u"t"));
    dom_appendChild(root, k);
    kids.push_back(k);
  }
  // The DIV and its 20 P elements; the texts do not count.
  EXPECT_EQ(dom_nodeListLength(all), 21u);
  // Takes out the ten children with even indices, leaving the DIV and ten P elements.
  for (int i = 0; i < 20; i += 2) dom_removeChild(root, kids[i]);
  EXPECT_EQ(dom_nodeListLength(all), 11u);
  // kids[0], removed above, returns in place of kids[1], so the count stays at 11. Putting the
  // removed kids[2] under kids[0] then makes it 12.
  dom_replaceChild(root, kids[0], kids[1]);
  dom_appendChild(kids[0], kids[2]);
  // Creates a list on a subtree that is detached, so that one too is alive when the document is
  // freed.
  dom_getChildNodes(kids[4]);
  EXPECT_EQ(dom_nodeListLength(all), 12u);
  // Only kids[2] counts; kids[0] is the root of the question and is not listed.
  EXPECT_EQ(dom_nodeListLength(dom_getElementsByTagName(kids[0], S(u"P"))), 1u);
}

using DomDeepApiTest = quj_test::DomApiTestBase<(56u << 20)>;

// At this depth, code that called itself once per level would need 100,000 nested calls for each
// operation.
TEST_F(DomDeepApiTest, ATreeNestedDeepCopiesImportsDumpsAndNormalizes) {
  constexpr int kDepth = 100000;
  // Built from the bottom up, so each insertion's ancestor check stays short.
  dom_Node* top = Txt(u"leaf");
  // After each round top is the parentless root of the tree so far. An empty text is added at
  // rounds 0, 1000 and so on up to 99000, which gives normalizing 100 nodes to drop, spread over
  // the depth.
  for (int i = 0; i < kDepth; ++i) {
    dom_Node* e = El(u"D");
    dom_appendChild(e, top);
    if (i % 1000 == 0) dom_appendChild(e, Txt(u""));
    top = e;
  }
  dom_appendChild(doc_, top);
  const std::string dump = dom_dumpTree(top);
  // The leaf lies 100,000 levels below top. At such a depth the dump writes the level as a number
  // after @ instead of the indentation seen in small trees.
  EXPECT_NE(dump.find("@100000 \"leaf\"\n"), std::string::npos);
  dom_Node* copy = dom_cloneNode(top, 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(dom_dumpTree(copy), dump);
  // The first copy is destroyed before the import begins, so the two big copies never exist side
  // by side.
  dom_destroyNode(copy);
  dom_Node* other = dom_implCreateDocument(impl_, nullptr, nullptr, nullptr);
  dom_Node* imported = dom_importNode(other, top, 1);
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(dom_dumpTree(imported), dump);
  // The imported tree belongs to other, so it must not be used after this.
  dom_destroyNode(other);
  dom_normalize(doc_);
  EXPECT_EQ(dom_getException(), 0);
  // Normalizing removes only text nodes, so the number of D elements must still equal the depth.
  EXPECT_EQ(dom_nodeListLength(dom_docGetElementsByTagName(doc_, S(u"D"))), static_cast<uint32_t>(kDepth));
}

}  // namespace
