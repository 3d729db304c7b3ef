// Live node lists: computed on the first question after a change, cached on their root node per
// (matcher, name), emptied when the subtree below changes and freed with the root or its caches.
#include "browser/loader/dom/DomTree.h"

dom_NodeList dom_emptyNodeList = {{nullptr}, &dom_emptyStr, nullptr, nullptr, {4, 0, 0, nullptr}, 1};

namespace {

dom_NodeList* ListOfLink(dom_Link* link) { return reinterpret_cast<dom_NodeList*>(link); }

constexpr int kTake = 2;
constexpr int kEnter = 1;

// Walks the children of start in document order (into them when deep), appending what the test takes.
// 0 when an append ran out of memory. The walk is a loop over the parent links.
int Collect(dom_Node* start, dom_NodeList* list, bool deep, int (*test)(dom_NodeList*, dom_Node*)) {
  dom_Node* n = start->ops->firstChild(start);
  while (n) {
    int verdict = test(list, n);
    if (verdict == kTake && !dom_ptrArrayInsert(&list->items, list->items.count, n)) return 0;
    dom_Node* next = deep && (verdict == kTake || verdict == kEnter) ? n->ops->firstChild(n) : nullptr;
    while (!next && n && n != start) {
      next = n->ops->nextSibling(n);
      if (!next) n = n->ops->parentNode(n);
    }
    n = next;
  }
  return 1;
}

int EveryChild(dom_NodeList*, dom_Node*) { return kTake; }

int TagTest(dom_NodeList* list, dom_Node* n) {
  if (n->nodeType != DOM_ELEMENT_NODE) return kEnter;
  const dom_StrView& want = list->name->view;
  if (want.length == 1 && want.data[0] == '*') return kTake;
  const dom_StrView& name = n->name->view;
  return dom_ucsCompare(want.data, want.length, name.data, name.length) == 0 ? kTake : kEnter;
}

int ChildMatcher(dom_NodeList* list) { return Collect(list->root, list, false, EveryChild); }
int TagMatcher(dom_NodeList* list) { return Collect(list->root, list, true, TagTest); }

dom_NodeList* FindList(dom_Node* root, int (*matcher)(dom_NodeList*), dom_StrView name) {
  dom_Link* head = &static_cast<dom_Container*>(root)->nodeLists;
  for (dom_Link* before = head; before->next != head; before = before->next) {
    dom_NodeList* list = ListOfLink(before->next);
    const dom_StrView& held = list->name->view;
    if (list->root != root || list->matcher != matcher ||
        dom_ucsCompare(held.data, held.length, name.data, name.length) != 0)
      continue;
    // Found again: to the front, so a loop over the same collection finds it first.
    before->next = list->link.next;
    list->link.next = head->next;
    head->next = &list->link;
    return list;
  }
  auto* list = static_cast<dom_NodeList*>(dom_alloc(sizeof(dom_NodeList)));
  if (!list) return nullptr;
  list->name = &dom_emptyStr;
  if (name.length && !dom_strNew(&list->name, name)) {
    dom_free(list);
    return nullptr;
  }
  list->root = root;
  list->matcher = matcher;
  dom_ptrArrayInit(&list->items, 4);
  list->complete = 0;
  list->link.next = head->next;
  head->next = &list->link;
  return list;
}

}  // namespace

dom_NodeList* dom_childList(dom_Node* root) { return FindList(root, ChildMatcher, {0, nullptr}); }

dom_NodeList* dom_tagList(dom_Node* root, dom_StrView name) { return FindList(root, TagMatcher, name); }

int dom_listUpdate(dom_NodeList* list) {
  if (list->complete) return 1;
  if (list->root) {
    if (auto* doc = static_cast<dom_Document*>(dom_documentOf(list->root))) doc->listsInUse = 1;
  }
  if (!list->matcher || list->matcher(list)) {
    list->complete = 1;
    return 1;
  }
  dom_ptrArrayClear(&list->items);
  return 0;
}

dom_Node* dom_listItem(dom_NodeList* list, uint32_t index, int* complete) {
  *complete = dom_listUpdate(list);
  return static_cast<dom_Node*>(dom_ptrArrayGet(&list->items, index));
}

uint32_t dom_listLength(dom_NodeList* list, int* complete) {
  *complete = dom_listUpdate(list);
  return list->items.count;
}

void dom_listsInvalidate(dom_Container* node) {
  dom_Link* head = &node->nodeLists;
  for (dom_Link* at = head->next; at != head; at = at->next) {
    dom_NodeList* list = ListOfLink(at);
    dom_ptrArrayClear(&list->items);
    list->complete = 0;
  }
}

void dom_listsFree(dom_Container* node) {
  dom_Link* head = &node->nodeLists;
  while (head->next != head) {
    dom_NodeList* list = ListOfLink(head->next);
    head->next = list->link.next;
    list->link.next = nullptr;
    dom_ptrArrayClear(&list->items);
    dom_strRelease(&list->name);
    dom_free(list);
  }
}
