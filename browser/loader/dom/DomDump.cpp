// The text picture of a tree, walked with a loop so a tree nested however deep dumps.
#include "browser/loader/dom/DomDump.h"

#include <cstdio>

namespace {

// Turns a node and its descendants into UTF-8 text, one line per node, parents before children.
// dom_dumpTree moves through the tree with the nodes' own child, sibling and parent operations and
// writes the indent; PutNode then writes the node according to its type, with the helpers above it
// doing the quoting and encoding. Names and texts are escaped on the way, so a line break in the
// data cannot split a line. This constant is the deepest level that still adds indent.
constexpr size_t kMaxIndent = 100;

// Picks the shortest UTF-8 form by range: 0xE9 is below 0x800 and gives the two bytes C3 A9.
void PutCodePoint(std::string* out, uint32_t c) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The units as UTF-8; quoted texts escape what would break the line or the quotes.
void PutUnits(std::string* out, dom_StrView v, bool escape) {
  for (uint32_t i = 0; i < v.length; ++i) {
    uint32_t c = v.data[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < v.length && v.data[i + 1] >= 0xDC00 && v.data[i + 1] < 0xE000) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // extra step of i skips the low half, which would otherwise be written again as U+FFFD.
      c = 0x10000 + ((c - 0xD800) << 10) + (v.data[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    if (escape) {
      const char* named = c == '\\'   ? "\\\\"
                          : c == '"'  ? "\\\""
                          : c == '\n' ? "\\n"
                          : c == '\r' ? "\\r"
                          : c == '\t' ? "\\t"
                                      : nullptr;
      if (named) {
        *out += named;
        continue;
      }
      if (c < 0x20 || c == 0x7F) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
        *out += buf;
        continue;
      }
    }
    PutCodePoint(out, c);
  }
}

void PutQuoted(std::string* out, dom_StrView v) {
  out->push_back('"');
  PutUnits(out, v, true);
  out->push_back('"');
}

// Valid only for text, CDATA and comment nodes, whose text is in dom_CharData; a processing
// instruction keeps its data in a string record. The view points into the node's buffer and is not
// a copy.
dom_StrView TextOf(dom_Node* n) {
  const dom_TextBuf& b = static_cast<dom_CharData*>(n)->data;
  return {b.length, b.data};
}

void PutAttribute(std::string* out, dom_Node* attr) {
  PutUnits(out, attr->name->view, true);
  out->push_back('=');
  PutQuoted(out, static_cast<dom_Attr*>(attr)->value->view);
}

void PutNode(std::string* out, dom_Node* n) {
  switch (n->nodeType) {
    case DOM_ELEMENT_NODE: {
      out->push_back('<');
      PutUnits(out, n->name->view, true);
      const dom_PtrArray& a = static_cast<dom_Element*>(n)->attributes;
      for (uint32_t i = 0; i < a.count; ++i) {
        out->push_back(' ');
        PutAttribute(out, static_cast<dom_Node*>(a.items[i]));
      }
      out->push_back('>');
      break;
    }
    case DOM_ATTRIBUTE_NODE: PutAttribute(out, n); break;
    case DOM_TEXT_NODE: PutQuoted(out, TextOf(n)); break;
    case DOM_CDATA_SECTION_NODE:
      *out += "<![CDATA[";
      PutQuoted(out, TextOf(n));
      *out += "]]>";
      break;
    case DOM_COMMENT_NODE:
      *out += "<!-- ";
      PutQuoted(out, TextOf(n));
      *out += " -->";
      break;
    case DOM_PROCESSING_INSTRUCTION_NODE:
      *out += "<?";
      PutUnits(out, n->name->view, true);
      out->push_back(' ');
      PutQuoted(out, static_cast<dom_PI*>(n)->data->view);
      *out += "?>";
      break;
    case DOM_ENTITY_REFERENCE_NODE:
      out->push_back('&');
      PutUnits(out, n->name->view, true);
      out->push_back(';');
      break;
    case DOM_ENTITY_NODE:
      *out += "<!ENTITY ";
      PutUnits(out, n->name->view, true);
      out->push_back('>');
      break;
    case DOM_NOTATION_NODE:
      *out += "<!NOTATION ";
      PutUnits(out, n->name->view, true);
      out->push_back('>');
      break;
    case DOM_DOCUMENT_NODE: *out += "#document"; break;
    case DOM_DOCUMENT_FRAGMENT_NODE: *out += "#document-fragment"; break;
    default: *out += "#unknown"; break;
  }
  out->push_back('\n');
}

}  // namespace

std::string dom_dumpTree(dom_Node* root) {
  std::string out;
  if (!root) return out;
  size_t depth = 0;
  dom_Node* n = root;
  for (;;) {
    // Level 3 gets 6 spaces; level 150 gets 200 spaces followed by "@150 ".
    out.append(2 * (depth < kMaxIndent ? depth : kMaxIndent), ' ');
    if (depth > kMaxIndent) {
      char level[24];
      std::snprintf(level, sizeof level, "@%zu ", depth);
      out += level;
    }
    PutNode(&out, n);
    if (dom_Node* first = n->ops->firstChild(n)) {
      n = first;
      ++depth;
      continue;
    }
    for (;;) {
      // Tested before nextSibling, so a dump started inside a larger tree does not run on into the
      // siblings of root.
      if (n == root) return out;
      if (dom_Node* next = n->ops->nextSibling(n)) {
        n = next;
        break;
      }
      n = n->ops->parentNode(n);
      --depth;
      // A parent chain that ends before reaching root ends the dump with what has been written so
      // far.
      if (!n) return out;
    }
  }
}
