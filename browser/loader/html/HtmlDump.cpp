// The text dump of a document tree, written without recursion.
#include "browser/loader/html/HtmlDump.h"

namespace {

// Encodes one 16-bit unit on its own into one to three bytes; 0x3042, for example, becomes E3 81
// 82.
void PutUtf8(std::string* out, uint16_t u) {
  if (u < 0x80) {
    out->push_back(static_cast<char>(u));
  } else if (u < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (u >> 6)));
    out->push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (u >> 12)));
    out->push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
}

// With quoted set, quotes, backslashes, line breaks and tabs are escaped, so a value can neither
// end its quotes early nor split its node's line.
void PutView(std::string* out, dom_StrView v, bool quoted) {
  for (uint32_t i = 0; i < v.length; ++i) {
    uint16_t u = v.data[i];
    if (quoted && (u == '"' || u == '\\')) {
      out->push_back('\\');
      out->push_back(static_cast<char>(u));
    } else if (quoted && u == '\n') {
      *out += "\\n";
    } else if (quoted && u == '\r') {
      *out += "\\r";
    } else if (quoted && u == '\t') {
      *out += "\\t";
    } else {
      PutUtf8(out, u);
    }
  }
}

void PutNode(std::string* out, dom_Node* n, int depth) {
  out->append(static_cast<size_t>(depth) * 2, ' ');
  // Starts empty, so a text node whose getNodeValue sets nothing prints as a bare pair of quotes.
  dom_StrView value{0, nullptr};
  switch (n->nodeType) {
    case DOM_ELEMENT_NODE: {
      PutView(out, n->name->view, false);
      auto* e = static_cast<dom_Element*>(n);
      for (uint32_t i = 0; i < e->attributes.count; ++i) {
        auto* a = static_cast<dom_Attr*>(dom_ptrArrayGet(&e->attributes, i));
        *out += ' ';
        PutView(out, a->name->view, false);
        if (a->ops->getNodeValue(a, &value) == 0 && value.length) {  // a name alone: no value
          *out += "=\"";
          PutView(out, value, true);
          *out += '"';
        }
      }
      break;
    }
    case DOM_TEXT_NODE:
      n->ops->getNodeValue(n, &value);
      *out += '"';
      PutView(out, value, true);
      *out += '"';
      break;
    default:
      *out += '#';
      *out += std::to_string(n->nodeType);
      break;
  }
  *out += '\n';
}

}  // namespace

// Walks in pre-order through the child, sibling and parent links, with depth kept in step for the
// indent; a null root gives an empty string.
std::string html_dumpTree(dom_Node* root) {
  std::string out;
  if (!root) return out;
  dom_Node* n = root;
  int depth = 0;
  for (;;) {
    PutNode(&out, n, depth);
    if (dom_Node* c = n->ops->firstChild(n)) {
      n = c;
      ++depth;
      continue;
    }
    // Climbs to the nearest node with a next sibling, never above root, so root's own siblings
    // stay out. With root A holding B and D, and B holding C, the climb from C stops at B, depth
    // 1, and D follows at that depth.
    while (n != root && !n->ops->nextSibling(n)) {
      n = n->ops->parentNode(n);
      --depth;
    }
    if (n == root) break;
    n = n->ops->nextSibling(n);
  }
  return out;
}
