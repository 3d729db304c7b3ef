// An element made in a document with its attributes (values in UTF-8), as the tree builder would make
// it; the caller places it in the tree.
#pragma once

#include <initializer_list>
#include <utility>

#include "browser/loader/dom/DomApi.h"

namespace lo_test {

inline dom_Node* NewElement(dom_Node* document, const char* tag,
                            std::initializer_list<std::pair<const char*, const char*>> attrs) {
  dom_String name = dom_strFromASCII(tag);
  dom_Node* e = dom_createElement(document, &name);
  dom_freeString(&name);
  for (const auto& [n, v] : attrs) {
    dom_String an = dom_strFromASCII(n), av = dom_strFromUTF8(v);
    dom_setAttribute(e, &an, &av);
    dom_freeString(&an);
    dom_freeString(&av);
  }
  return e;
}

}  // namespace lo_test
