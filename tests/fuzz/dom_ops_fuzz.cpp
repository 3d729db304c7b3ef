// The document tree driven by a script's worth of operations: each input is a sequence of operations
// (a code byte and argument bytes) over a table of node handles in two documents, as a hostile page's
// script could call them. Nothing may crash, loop for ever, leak or be freed twice: the pool must be
// back where it was after the documents are gone.
#include <cstdint>
#include <string>

#include "browser/host/os/EMem.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/dom/DomDump.h"
#include "browser/loader/dom/DomTree.h"
#include "platform/ConsoleHeap.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

constexpr size_t kPoolBytes = 1u << 20;
constexpr int kMaxHandles = 128;
constexpr int kMaxLists = 16;

struct Run {
  dom_Node* docs[2] = {};
  dom_Node* nodes[kMaxHandles] = {};
  int count = 0;
  dom_NodeList* lists[kMaxLists] = {};
  int listCount = 0;
  const uint8_t* data;
  size_t size;

  uint8_t Byte() {
    if (!size) return 0;
    --size;
    return *data++;
  }
  dom_Node* Node() {
    uint8_t b = Byte();
    if (b == 0xFF || !count) return nullptr;  // the none argument, now and then
    return nodes[b % count];
  }
  void Keep(dom_Node* n) {
    if (!n) return;
    if (count < kMaxHandles)
      nodes[count++] = n;
    else
      nodes[Byte() % kMaxHandles] = n;
  }
  void KeepList(dom_NodeList* l) {
    if (l && listCount < kMaxLists) lists[listCount++] = l;
  }
  dom_Node* Doc() { return docs[Byte() & 1]; }

  // After caches are released only what hangs in the documents' trees is left: the handles are
  // rebuilt from a walk of both trees (attributes included), and every list is gone.
  void Rebuild() {
    count = 0;
    listCount = 0;
    for (dom_Node* d : docs)
      for (dom_Node* n = d; n && count < kMaxHandles; n = dom_walkNext(n, d, true)) nodes[count++] = n;
  }
};

// The operations a step can take, chosen by one input byte; the order is the byte's value, so
// kept inputs keep their meaning.
enum Op : uint8_t {
  kCreateElement,
  kCreateText,
  kCreateComment,
  kCreateFragment,
  kCreateAttribute,
  kCreateEntityReference,
  kAppendChild,
  kInsertBefore,
  kRemoveChild,
  kReplaceChild,
  kCloneNode,
  kImportNode,
  kSetAttribute,
  kRemoveAttribute,
  kSetAttributeNode,
  kRemoveAttributeNode,
  kGetAttributeNode,
  kNormalize,
  kSplitText,
  kCharacterData,
  kChildNodes,
  kElementsByTagName,
  kListItem,
  kReleaseCaches,
  kAttributeMap,
  kDumpTree,
  kFormQueries,
  kSetNodeValue,
  kSetAttrValue,
  kNodeReads,
  kOpCount
};

// A few names in both cases, text with the units a page could hold.
const dom_String* Name(uint8_t b) {
  static const char16_t* const kNames[] = {u"P", u"p", u"A", u"*", u"BODY", u"", u"id", u"SELECT", u"OPTION"};
  static dom_String strings[sizeof kNames / sizeof kNames[0]];
  static bool ready = false;
  if (!ready) {
    for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i) {
      uint32_t n = static_cast<uint32_t>(std::char_traits<char16_t>::length(kNames[i]));
      strings[i] = {n, n, reinterpret_cast<uint16_t*>(const_cast<char16_t*>(kNames[i]))};
    }
    ready = true;
  }
  return &strings[b % (sizeof kNames / sizeof kNames[0])];
}

dom_String Text(Run* r, std::u16string* store) {
  uint8_t n = r->Byte() % 8;
  store->clear();
  for (uint8_t i = 0; i < n; ++i) {
    uint8_t b = r->Byte();
    store->push_back(b < 0x80 ? static_cast<char16_t>(b) : static_cast<char16_t>(0xD800 + b));
  }
  return {n, n, reinterpret_cast<uint16_t*>(store->data())};
}

// The operations on text, lists, maps and node values (kSplitText and after).
void StepText(Run* r, uint8_t op, std::u16string* store) {
  switch (op) {
    case kSplitText: {
      dom_Node* a = r->Node();
      r->Keep(dom_splitText(a, r->Byte() % 10));
      break;
    }
    case kCharacterData: {
      dom_Node* a = r->Node();
      uint8_t offset = r->Byte() % 10;
      uint8_t count = r->Byte() % 10;
      dom_String t = Text(r, store);
      switch (r->Byte() % 5) {
        case 0: dom_insertData(a, offset, &t); break;
        case 1: dom_deleteData(a, offset, count); break;
        case 2: dom_replaceData(a, offset, count, &t); break;
        case 3: dom_appendData(a, &t); break;
        default: dom_substringData(a, offset, count); break;
      }
      break;
    }
    case kChildNodes: r->KeepList(dom_getChildNodes(r->Node())); break;
    case kElementsByTagName: {
      dom_Node* a = r->Node();
      const dom_String* name = Name(r->Byte());
      r->KeepList(a && a->nodeType == DOM_DOCUMENT_NODE ? dom_docGetElementsByTagName(a, name)
                                                        : dom_getElementsByTagName(a, name));
      break;
    }
    case kListItem: {
      if (!r->listCount) break;
      dom_NodeList* l = r->lists[r->Byte() % r->listCount];
      r->Keep(dom_nodeListItem(l, r->Byte() % 8));
      dom_nodeListLength(l);
      break;
    }
    case kReleaseCaches: {
      // Caches of the first document released, as when it stops being the current one.
      r->docs[0]->ops->releaseCaches(r->docs[0]);
      r->Rebuild();
      break;
    }
    case kAttributeMap: {
      dom_Node* a = r->Node();
      dom_NamedNodeMap* map = dom_getAttributes(a);
      if (!map) break;
      switch (r->Byte() % 4) {
        case 0: r->Keep(dom_mapItem(map, r->Byte() % 4)); break;
        case 1: r->Keep(dom_mapSetNamedItem(map, r->Node())); break;
        case 2: dom_mapRemoveNamedItem(map, Name(r->Byte())); break;
        default: r->Keep(dom_mapGetNamedItem(map, Name(r->Byte()))); break;
      }
      break;
    }
    case kDumpTree: {
      std::string dump = dom_dumpTree(r->Node());
      (void)dump;
      break;
    }
    case kFormQueries: {
      dom_Node* a = r->Node();
      dom_countFormControls(a);
      dom_countOptions(a);
      dom_getOptionIndex(a);
      dom_findAncestorByTag(a, Name(r->Byte()));
      dom_getFirstText(a);
      dom_getBodyElement(a);
      if (a && a->nodeType == DOM_ELEMENT_NODE) dom_getSelectType(a);
      break;
    }
    case kSetNodeValue: {
      dom_Node* a = r->Node();
      dom_String t = Text(r, store);
      dom_setNodeValue(a, &t);
      break;
    }
    case kSetAttrValue: {
      dom_Node* a = r->Node();
      dom_String t = Text(r, store);
      dom_setAttrValue(a, &t);
      break;
    }
    case kNodeReads:
    default: {
      dom_Node* a = r->Node();
      dom_getNodeValue(a);
      dom_getParentNode(a);
      dom_getPreviousSibling(a);
      dom_hasChildNodes(a);
      break;
    }
  }
}

void Step(Run* r) {
  std::u16string store;
  uint8_t op = r->Byte() % kOpCount;
  if (op >= kSplitText) {
    StepText(r, op, &store);
    return;
  }
  switch (op) {
    case kCreateElement: r->Keep(dom_createElement(r->Doc(), Name(r->Byte()))); break;
    case kCreateText: {
      dom_String t = Text(r, &store);
      r->Keep(dom_createTextNode(r->Doc(), &t));
      break;
    }
    case kCreateComment: {
      dom_String t = Text(r, &store);
      r->Keep(dom_createComment(r->Doc(), &t));
      break;
    }
    case kCreateFragment: r->Keep(dom_createDocumentFragment(r->Doc())); break;
    case kCreateAttribute: r->Keep(dom_createAttribute(r->Doc(), Name(r->Byte()))); break;
    case kCreateEntityReference: r->Keep(dom_createEntityReference(r->Doc(), Name(r->Byte()))); break;
    case kAppendChild: {
      dom_Node* a = r->Node();
      dom_Node* b = r->Node();
      dom_appendChild(a, b);
      break;
    }
    case kInsertBefore: {
      dom_Node* a = r->Node();
      dom_Node* b = r->Node();
      dom_Node* c = r->Node();
      dom_insertBefore(a, b, c);
      break;
    }
    case kRemoveChild: {
      dom_Node* a = r->Node();
      dom_Node* b = r->Node();
      dom_removeChild(a, b);
      break;
    }
    case kReplaceChild: {
      dom_Node* a = r->Node();
      dom_Node* b = r->Node();
      dom_Node* c = r->Node();
      dom_replaceChild(a, b, c);
      break;
    }
    case kCloneNode: {
      dom_Node* a = r->Node();
      r->Keep(dom_cloneNode(a, r->Byte() & 1));
      break;
    }
    case kImportNode: {
      dom_Node* d = r->Doc();
      dom_Node* a = r->Node();
      r->Keep(dom_importNode(d, a, r->Byte() & 1));
      break;
    }
    case kSetAttribute: {
      dom_Node* a = r->Node();
      const dom_String* name = Name(r->Byte());
      dom_String t = Text(r, &store);
      dom_setAttribute(a, name, &t);
      break;
    }
    case kRemoveAttribute: {
      dom_Node* a = r->Node();
      dom_removeAttribute(a, Name(r->Byte()));
      break;
    }
    case kSetAttributeNode: {
      dom_Node* a = r->Node();
      dom_Node* b = r->Node();
      r->Keep(dom_setAttributeNode(a, b));
      break;
    }
    case kRemoveAttributeNode: {
      dom_Node* a = r->Node();
      dom_Node* b = r->Node();
      dom_removeAttributeNode(a, b);
      break;
    }
    case kGetAttributeNode: {
      dom_Node* a = r->Node();
      r->Keep(dom_getAttributeNode(a, Name(r->Byte())));
      break;
    }
    case kNormalize: dom_normalize(r->Node()); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  void* pool = PlatformHeapAlloc(kPoolBytes, 16);
  if (!pool || E_init(0, pool, kPoolBytes) != 0) __builtin_trap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2048) return 0;
  E_Pool* pool = E_getPool(nullptr);
  const int before = pool->usedBytes;
  const int reserve = pool->reserveSize;
  dom_init();
  dom_Implementation* impl = dom_newImplementation();
  Run r;
  r.data = data;
  r.size = size;
  r.docs[0] = dom_createHTMLDocument(impl);
  r.docs[1] = dom_implCreateDocument(impl, nullptr, nullptr, nullptr);
  if (impl && r.docs[0] && r.docs[1]) {
    r.Rebuild();
    for (int steps = 0; r.size && steps < 400; ++steps) Step(&r);
  }
  for (dom_Node* d : r.docs) dom_destroyNode(d);
  dom_freeImplementation(impl);
  dom_term();
  // Everything went back, unless the pool handed its reserve out on a shortage.
  if (pool->reserveSize == reserve && pool->usedBytes != before) __builtin_trap();
  return 0;
}
