// Elements, attributes and the attribute map; the document factories, the implementation object and
// the HTML skeleton; the text dump.
#include <string>
#include <vector>

#include "browser/host/os/OSTask.h"
#include "tests/browser/loader/DomApiFixture.h"

namespace {

using quj_test::DomApiTest;
using quj_test::IsOrphan;
using quj_test::Narrow;

std::string MapNames(dom_Node* element) {
  std::string s;
  dom_NamedNodeMap* map = dom_getAttributes(element);
  for (uint32_t i = 0; i < dom_mapLength(map); ++i) {
    dom_Node* attr = dom_mapItem(map, i);
    EXPECT_EQ(dom_getAttrOwnerElement(attr), element);
    EXPECT_FALSE(IsOrphan(attr));  // an attached attribute is owned by its element
    s += Narrow(dom_getAttrName(attr)) + "=" + Narrow(dom_getAttrValue(attr)) + " ";
  }
  return s;
}

TEST_F(DomApiTest, AttributesStaySortedAndReplaceInPlace) {
  dom_Node* e = El(u"P");
  // Names in unit order, case counting: upper-case letters sort before lower-case ones.
  for (const char16_t* name : {u"b", u"a", u"c", u"B", u"ab"}) dom_setAttribute(e, S(name), S(u"v"));
  EXPECT_EQ(MapNames(e), "B=v a=v ab=v b=v c=v ");

  dom_Node* before = dom_getAttributeNode(e, S(u"a"));
  dom_setAttribute(e, S(u"a"), S(u"new"));
  EXPECT_EQ(dom_getException(), 0);
  EXPECT_EQ(dom_getAttributeNode(e, S(u"a")), before);
  EXPECT_EQ(dom_mapLength(dom_getAttributes(e)), 5u);
  EXPECT_EQ(Narrow(dom_getAttribute(e, S(u"a"))), "new");
  EXPECT_EQ(dom_getAttrSpecified(before), 1);

  // A lower-case name never finds an upper-case one, and an absent name is empty without an error.
  EXPECT_EQ(Narrow(dom_getAttribute(e, S(u"A"))), "");
  EXPECT_EQ(dom_getException(), 0);
  EXPECT_EQ(dom_hasAttribute(e, S(u"A")), 0);
  EXPECT_EQ(dom_hasAttribute(e, S(u"B")), 1);
  EXPECT_EQ(dom_getAttributeNode(e, S(u"C")), nullptr);
  EXPECT_EQ(dom_getException(), 0);

  dom_removeAttribute(e, S(u"zz"));
  EXPECT_EQ(dom_getException(), 0);
  dom_removeAttribute(e, S(u"b"));
  EXPECT_EQ(MapNames(e), "B=v a=new ab=v c=v ");
  EXPECT_EQ(dom_hasAttributes(e), 0);  // the interface answers 0 even with attributes
}

// The elements of one name share a record the document keeps for a while; names that
// crowd each other out of the document's places, nodes destroyed while their name is still kept, and
// nodes that outlive their name's place all keep their own names (the fixture checks that every record
// went back to the pool with the document).
TEST_F(DomApiTest, ManyNamesOfElementsAndAttributesStayTheirOwn) {
  auto name = [](const char16_t* head, int i) {
    return head + std::u16string(1, char16_t(u'A' + i % 26)) + std::u16string(1, char16_t(u'a' + i / 26));
  };
  std::vector<dom_Node*> kept;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 120; ++i) {
      dom_Node* e = El(name(u"E", i));
      ASSERT_NE(e, nullptr);
      dom_setAttribute(e, S(name(u"N", i)), S(name(u"v", i)));
      dom_setAttribute(e, S(u"ID"), S(name(u"i", round)));
      ASSERT_EQ(dom_getException(), 0);
      if (i % 3 == round)
        kept.push_back(e);
      else
        dom_destroyNode(e);  // its name may still be kept by the document
    }
  }
  for (size_t k = 0; k < kept.size(); ++k) {
    dom_Node* e = kept[k];
    const std::string tag = Narrow(dom_getNodeName(e));
    ASSERT_EQ(tag.size(), 3u);
    ASSERT_EQ(tag[0], 'E');
    const int i = (tag[1] - 'A') + 26 * (tag[2] - 'a');
    EXPECT_EQ(MapNames(e),
              "ID=i" + std::string(1, char('A' + i % 3)) + "a N" + tag.substr(1) + "=v" + tag.substr(1) + " ")
        << tag;
  }
}

TEST_F(DomApiTest, SetAttributeNodeChecksAndReplacement) {
  dom_Node* e = El(u"P");
  dom_Node* other = El(u"Q");
  dom_Node* held = dom_createAttribute(doc_, S(u"x"));
  ASSERT_EQ(dom_setAttributeNode(other, held), nullptr);
  EXPECT_EQ(dom_getException(), 0);
  dom_Node* foreignDoc = dom_implCreateDocument(impl_, nullptr, nullptr, nullptr);
  dom_Node* foreign = dom_createAttribute(foreignDoc, S(u"y"));
  dom_Node* text = Txt(u"t");

  struct Case {
    const char* what;
    dom_Node* attr;
    int code;
  };
  const Case cases[] = {
      {"held by another element", held, DOM_INUSE_ATTRIBUTE_ERR},
      {"a text node", text, DOM_HIERARCHY_REQUEST_ERR},
      {"another document's", foreign, DOM_WRONG_DOCUMENT_ERR},
      {"none", nullptr, DOM_HIERARCHY_REQUEST_ERR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(dom_setAttributeNode(e, c.attr), nullptr);
    EXPECT_EQ(dom_getException(), c.code);
    EXPECT_EQ(dom_mapLength(dom_getAttributes(e)), 0u);
  }

  // A new attribute of a held name takes the old one's place; the old one comes back detached.
  dom_setAttribute(e, S(u"x"), S(u"old"));
  dom_Node* old = dom_getAttributeNode(e, S(u"x"));
  dom_Node* fresh = dom_createAttribute(doc_, S(u"x"));
  dom_setAttrValue(fresh, S(u"fresh"));
  EXPECT_EQ(dom_getAttrSpecified(fresh), 1);  // no owner yet
  EXPECT_EQ(dom_setAttributeNode(e, fresh), old);
  EXPECT_EQ(dom_getAttrOwnerElement(old), nullptr);
  EXPECT_TRUE(IsOrphan(old));
  EXPECT_EQ(MapNames(e), "x=fresh ");

  // Removing by node: only an attribute this element holds.
  EXPECT_EQ(dom_removeAttributeNode(e, old), nullptr);
  EXPECT_EQ(dom_getException(), DOM_NOT_FOUND_ERR);
  EXPECT_EQ(dom_removeAttributeNode(other, fresh), nullptr);
  EXPECT_EQ(dom_getException(), DOM_NOT_FOUND_ERR);
  EXPECT_EQ(dom_removeAttributeNode(e, fresh), fresh);
  EXPECT_EQ(dom_getException(), 0);
  EXPECT_TRUE(IsOrphan(fresh));
  EXPECT_EQ(dom_mapLength(dom_getAttributes(e)), 0u);
  dom_destroyNode(foreignDoc);
}

TEST_F(DomApiTest, AnAttributeCanNeverHoldItsOwnElement) {
  dom_Node* e = El(u"P");
  dom_Node* attr = dom_createAttribute(doc_, S(u"a"));
  // The element under the attribute, then the attribute on the element: refused.
  ASSERT_EQ(dom_appendChild(attr, e), e);
  EXPECT_EQ(dom_setAttributeNode(e, attr), nullptr);
  EXPECT_EQ(dom_getException(), DOM_HIERARCHY_REQUEST_ERR);
  // The other way round: an element under its own attribute, or under an attribute of a descendant.
  dom_Node* root = El(u"DIV");
  dom_Node* child = El(u"SPAN");
  dom_appendChild(root, child);
  dom_setAttribute(child, S(u"b"), S(u"v"));
  dom_Node* childAttr = dom_getAttributeNode(child, S(u"b"));
  EXPECT_EQ(dom_appendChild(childAttr, root), nullptr);
  EXPECT_EQ(dom_getException(), DOM_HIERARCHY_REQUEST_ERR);
  EXPECT_EQ(dom_appendChild(childAttr, child), nullptr);
  EXPECT_EQ(dom_getException(), DOM_HIERARCHY_REQUEST_ERR);
  EXPECT_EQ(dom_getParentNode(child), root);
}

TEST_F(DomApiTest, ReadOnlyElementsAndMapsRefuseChanges) {
  dom_Node* ref = dom_createEntityReference(doc_, S(u"amp"));
  dom_Node* e = El(u"P");
  dom_setAttribute(e, S(u"a"), S(u"1"));
  // Inserting into a read-only node is refused; a subtree placed there before inherits the flag.
  EXPECT_EQ(dom_appendChild(ref, e), nullptr);
  EXPECT_EQ(dom_getException(), DOM_NO_MODIFICATION_ALLOWED_ERR);
  dom_Node* inserted;
  ASSERT_EQ(ref->ops->insertBefore(ref, e, nullptr, &inserted), 0);
  dom_Node* attr = dom_getAttributeNode(e, S(u"a"));
  dom_NamedNodeMap* map = dom_getAttributes(e);

  dom_setAttribute(e, S(u"b"), S(u"2"));
  EXPECT_EQ(dom_getException(), DOM_NO_MODIFICATION_ALLOWED_ERR);
  dom_removeAttribute(e, S(u"a"));
  EXPECT_EQ(dom_getException(), DOM_NO_MODIFICATION_ALLOWED_ERR);
  dom_setAttrValue(attr, S(u"x"));
  EXPECT_EQ(dom_getException(), DOM_NO_MODIFICATION_ALLOWED_ERR);
  EXPECT_EQ(dom_mapSetNamedItem(map, dom_createAttribute(doc_, S(u"c"))), nullptr);
  EXPECT_EQ(dom_getException(), DOM_NO_MODIFICATION_ALLOWED_ERR);
  EXPECT_EQ(dom_mapRemoveNamedItem(map, S(u"a")), nullptr);
  EXPECT_EQ(dom_getException(), DOM_NO_MODIFICATION_ALLOWED_ERR);
  // Moving the element out of its read-only parent is a change to the parent.
  dom_Node* elsewhere = El(u"DIV");
  EXPECT_EQ(dom_appendChild(elsewhere, e), nullptr);
  EXPECT_EQ(dom_getException(), DOM_NO_MODIFICATION_ALLOWED_ERR);
  EXPECT_EQ(MapNames(e), "a=1 ");
  EXPECT_EQ(dom_mapGetNamedItem(map, S(u"a")), attr);
}

TEST_F(DomApiTest, CloningAnElementCopiesAttributesAndSharesValues) {
  dom_Node* e = El(u"P");
  dom_setAttribute(e, S(u"b"), S(u"2"));
  dom_setAttribute(e, S(u"a"), S(u"1"));
  dom_appendChild(e, Txt(u"t"));
  dom_Node* shallow = dom_cloneNode(e, 0);
  ASSERT_NE(shallow, nullptr);
  EXPECT_TRUE(IsOrphan(shallow));
  EXPECT_EQ(MapNames(shallow), "a=1 b=2 ");
  EXPECT_EQ(dom_getFirstChild(shallow), nullptr);
  // The copy's values share the source's records: no text was copied.
  EXPECT_EQ(static_cast<dom_Attr*>(dom_getAttributeNode(shallow, S(u"a")))->value,
            static_cast<dom_Attr*>(dom_getAttributeNode(e, S(u"a")))->value);
  EXPECT_EQ(dom_getAttrSpecified(dom_getAttributeNode(shallow, S(u"a"))), 1);
  dom_Node* deep = dom_cloneNode(e, 1);
  EXPECT_EQ(dom_dumpTree(deep), "<P a=\"1\" b=\"2\">\n  \"t\"\n");
  // Changing the copy leaves the source alone.
  dom_setAttribute(deep, S(u"a"), S(u"changed"));
  EXPECT_EQ(Narrow(dom_getAttribute(e, S(u"a"))), "1");
  // A bare attribute copy is not specified until it is set on an element.
  dom_Node* attrCopy = dom_cloneNode(dom_getAttributeNode(e, S(u"b")), 1);
  EXPECT_EQ(static_cast<dom_Attr*>(attrCopy)->specified, 0);
  EXPECT_EQ(Narrow(dom_getAttrValue(attrCopy)), "2");
}

TEST_F(DomApiTest, FactoriesMakeOrphansOfEveryKind) {
  struct Case {
    const char* what;
    dom_Node* node;
    int type;
    const char* name;
    const char* value;
  };
  const Case cases[] = {
      {"element keeps its case", El(u"html"), DOM_ELEMENT_NODE, "html", ""},
      {"fragment", dom_createDocumentFragment(doc_), DOM_DOCUMENT_FRAGMENT_NODE, "", ""},
      {"text", Txt(u"hi"), DOM_TEXT_NODE, "", "hi"},
      {"comment", dom_createComment(doc_, S(u"c")), DOM_COMMENT_NODE, "", "c"},
      {"CDATA", dom_createCDATASection(doc_, S(u"d")), DOM_CDATA_SECTION_NODE, "", "d"},
      {"instruction", dom_createProcessingInstruction(doc_, S(u"xml"), S(u"v=1")), DOM_PROCESSING_INSTRUCTION_NODE,
       "xml", "v=1"},
      {"attribute", dom_createAttribute(doc_, S(u"id")), DOM_ATTRIBUTE_NODE, "id", ""},
      {"entity reference", dom_createEntityReference(doc_, S(u"amp")), DOM_ENTITY_REFERENCE_NODE, "amp", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.node, nullptr);
    EXPECT_EQ(dom_getNodeType(c.node), c.type);
    EXPECT_EQ(dom_getOwnerDocument(c.node), doc_);
    EXPECT_TRUE(IsOrphan(c.node));
    EXPECT_EQ(Narrow(dom_getNodeName(c.node)), c.name);
    EXPECT_EQ(Narrow(dom_getNodeValue(c.node)), c.value);
    EXPECT_EQ(dom_getException(), 0);
  }
  EXPECT_TRUE(cases[7].node->flags & DOM_FLAG_READONLY);

  // Refusals: namespaces and document types are not supported, there is no doctype or element by id.
  dom_Node* out = doc_;
  EXPECT_EQ(dom_docOps(doc_)->createElementNS(doc_, &out), DOM_NOT_SUPPORTED_ERR);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(dom_implCreateDocumentType(impl_, S(u"html"), nullptr, nullptr), nullptr);
  EXPECT_EQ(dom_getException(), DOM_NOT_SUPPORTED_ERR);
  EXPECT_EQ(dom_getDoctype(doc_), nullptr);
  EXPECT_EQ(dom_getDocumentElement(doc_), nullptr);
  EXPECT_EQ(dom_getElementById(doc_, S(u"x")), nullptr);
  EXPECT_EQ(dom_getImplementation(doc_), impl_);
  // A factory asked of something that is not a document fails without a node.
  EXPECT_EQ(dom_createElement(cases[0].node, S(u"X")), nullptr);
  EXPECT_EQ(dom_getException(), DOM_FAILURE);
}

// A task whose allocation fails ends its thread from the pool's out-of-memory hook: the factories'
// node whose text found no memory goes back to the pool as the thread unwinds (the fixture checks the
// pool once the document is gone).
TEST_F(DomApiTest, ANodeWhoseTextFindsNoMemoryGoesBackWhenItsThreadEnds) {
  struct Work {
    dom_Node* document;
    const dom_String* text;
    bool made = false;
    std::vector<void*> filler;
  } work{doc_, S(std::u16string(20000, u'x')), false, {}};
  OS_thread_t thread = 0;
  auto run = [](void* arg) -> void* {
    auto* w = static_cast<Work*>(arg);
    E_setAllocErrorHook(nullptr, [] { OS_thread_exit(nullptr); });
    // room for the node, none for its text
    void* room = E_tryMalloc(nullptr, 1024);
    for (size_t size = 1u << 20; size >= 1; size /= 2)
      while (void* b = E_tryMalloc(nullptr, size)) w->filler.push_back(b);
    E_free(nullptr, room);
    w->made = dom_createTextNode(w->document, w->text) != nullptr;
    return nullptr;
  };
  ASSERT_EQ(OS_thread_create(&thread, nullptr, run, &work), 0);
  ASSERT_EQ(OS_thread_join(thread, nullptr), 0);
  for (void* b : work.filler) E_free(nullptr, b);
  EXPECT_FALSE(work.made);  // the thread ended inside the call
}

TEST_F(DomApiTest, HasFeatureKnowsCoreOneAndTwo) {
  struct Case {
    const char16_t* feature;
    const char16_t* version;
    int answer;
  };
  const Case cases[] = {
      {u"Core", u"2.0", 1}, {u"core", u"1.0", 1}, {u"CORE", u"2.0", 1}, {u"Core", u"", 0},
      {u"Core", u"3.0", 0}, {u"XML", u"1.0", 0},  {u"Cor", u"1.0", 0},  {u"", u"1.0", 0},
  };
  dom_Node* e = El(u"P");
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(*S(c.feature)) + " " + Narrow(*S(c.version)));
    EXPECT_EQ(dom_implHasFeature(impl_, S(c.feature), S(c.version)), c.answer);
    EXPECT_EQ(dom_isSupported(e, S(c.feature), S(c.version)), c.answer);
  }
}

TEST_F(DomApiTest, TheHtmlSkeletonAndItsBody) {
  dom_Node* html = dom_createHTMLDocument(impl_);
  ASSERT_NE(html, nullptr);
  EXPECT_EQ(dom_dumpTree(html), "#document\n  <HTML>\n    <HEAD>\n      <TITLE>\n    <BODY>\n");
  dom_Node* body = dom_getBodyElement(html);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(Narrow(dom_getTagName(body)), "BODY");
  EXPECT_EQ(dom_getParentNode(dom_getParentNode(body)), html);
  dom_destroyNode(html);

  // The body is found in any case, and a frameset counts as one.
  for (const char16_t* name : {u"body", u"FrameSet"}) {
    dom_Node* top = El(u"HTML");
    dom_appendChild(doc_, top);
    dom_appendChild(top, El(u"HEAD"));
    dom_Node* b = El(name);
    dom_appendChild(top, b);
    EXPECT_EQ(dom_getBodyElement(doc_), b);
    dom_removeChild(doc_, top);
  }
}

TEST_F(DomApiTest, TheDumpShowsEveryKindOnItsOwnLine) {
  dom_Node* frag = dom_createDocumentFragment(doc_);
  dom_Node* e = El(u"A");
  dom_setAttribute(e, S(u"HREF"), S(u"x\"y"));
  dom_appendChild(frag, e);
  dom_appendChild(e, Txt(u"line\nnext\t\\ \x01 \u00e9 \U0001F600 \xd800"));
  dom_appendChild(e, dom_createComment(doc_, S(u"note")));
  dom_appendChild(frag, dom_createCDATASection(doc_, S(u"raw")));
  dom_appendChild(frag, dom_createProcessingInstruction(doc_, S(u"pi"), S(u"d")));
  dom_appendChild(frag, dom_createEntityReference(doc_, S(u"amp")));
  EXPECT_EQ(dom_dumpTree(frag),
            "#document-fragment\n"
            "  <A HREF=\"x\\\"y\">\n"
            "    \"line\\nnext\\t\\\\ \\u0001 \xC3\xA9 \xF0\x9F\x98\x80 \xEF\xBF\xBD\"\n"
            "    <!-- \"note\" -->\n"
            "  <![CDATA[\"raw\"]]>\n"
            "  <?pi \"d\"?>\n"
            "  &amp;\n");
}

}  // namespace
