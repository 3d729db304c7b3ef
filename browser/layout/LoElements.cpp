// The element box builders: text runs, phrase, style and special inline elements, blocks, headings,
// rules, fonts, the document-level elements (HEAD, BODY, BASE, BASEFONT, META), MARQUEE, IMG, OBJECT,
// MAP and AREA, with the element table that picks every builder (lists, tables, frames and form
// controls have theirs in LoList, LoTable, LoFrame and LoControl).
#include "browser/layout/LoElements.h"
#include "browser/host/base/MimeType.h"
#include "browser/layout/LoFocus.h"
#include "browser/layout/LoFrame.h"
#include "browser/layout/LoImage.h"

#include <cstring>

#include "browser/host/base/HstHistory.h"
#include "browser/host/base/UrlInfo.h"
#include "browser/host/os/EMem.h"
#include "browser/host/os/OSTimer.h"
#include "browser/host/view/ColValue.h"
#include "browser/host/view/Draw.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoFloat.h"
#include "browser/layout/LoForm.h"
#include "browser/layout/LoList.h"
#include "browser/layout/LoTable.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/dom/DomApi.h"

namespace {

// Turns DOM nodes into layout boxes. The element table gives a tag its builder, which takes the
// node, the parent box and the box to follow, and returns the new box or null. A typical builder
// makes a box with inlineBox or blockBox, writes the tag's default style, reads its attributes and
// then runs the cascade, so style rules are applied over both. BODY, BASE, META and a BASEFONT in
// HEAD change the document box instead and return null, so null does not by itself mean failure.
// Text comes in through lo_buildText, and the close table names the functions for elements that
// need a step at their end.
constexpr int kTabSpaces = 8;
constexpr int kHrDefaultHeight = 2;
constexpr int kHrMaxHeight = 100;
constexpr int kHrMargin = 4;
constexpr int kLegendIndent = 8;
constexpr int kRefreshMaxSeconds = 24 * 60 * 60;  // keeps the delay in milliseconds within an int

// Links, labels, fieldsets and forms use this test to refuse being built inside a BUTTON.
bool insideButton(lo_Box* parent) { return lo_findElement(parent, LO_EL_BUTTON) != nullptr; }

// 0 until the layout setup exists, which makes the em-based margins 0 as well.
int emWidth() { return lo_state.setup ? lo_state.setup->emWidth : 0; }

// The height of "m" in the style's font.
int mHeight(const css_Style* s) {
  // Both stay 0 when the style has no font, so margins taken from this height vanish.
  int w = 0, h = 0;
  if (s->font) fnt_getTextExtent(s->font, "m", 1, &w, &h);
  return h;
}

lo_Box* inlineBox(dom_Node* node, lo_Box* parent, lo_Box* after) {
  lo_Box* box = lo_newInlineBox(node, parent, after);
  if (box) box->elementId = int16_t(lo_elementIdOf(node));
  return box;
}

// The style is initialised here, so a builder must write its defaults after this call, not before.
lo_Box* blockBox(dom_Node* node, lo_Box* parent, lo_Box* after) {
  lo_Box* box = lo_newBlockBox(node, parent, after);
  if (!box) return nullptr;
  box->elementId = int16_t(lo_elementIdOf(node));
  lo_initStyle(box);
  return box;
}

// Last step of a builder: the cascade runs after the defaults and attributes are in place. Null
// passes through.
lo_Box* finish(dom_Node* node, lo_Box* box) {
  if (box) lo_cascade(node, box);
  return box;
}

// The bit is added to those already set, so italic inside bold keeps both. The font has to be
// chosen again after any change to the face or size.
void setFace(css_Style* s, int bit) {
  s->fontStyle = int16_t(s->fontStyle | bit);
  lo_setStyleFont(s);
}

// Sets the given vertical margin and the opposite one to the same value.
void setVertical(css_Style* s, int16_t key, int16_t value) {
  s->margin[key] = value;
  s->margin[key == CSS_SIDE_TOP ? CSS_SIDE_BOTTOM : CSS_SIDE_TOP] = value;
}

// ---- Text runs

bool textRefused(lo_Box* parent) {
  // The whole chain of ancestors counts, not just the parent: text in a B inside an OPTION is
  // refused too.
  for (lo_Box* a = parent; a; a = a->parent) {
    switch (a->elementId) {
      case LO_EL_HEAD:
      case LO_EL_OPTION:
      case LO_EL_SELECT:
      case LO_EL_TEXTAREA:
      case LO_EL_NOSCRIPT: return true;
      default: break;
    }
  }
  return false;
}

// The style a new run shares: its inline parent's, or the previous text run's of the block.
css_Style* sharedStyle(lo_Box* parent, lo_Box* after) {
  // Returns the style object itself, not a copy, so runs that share it change together. In a P
  // holding "one", a B and "three", the last run finds no text in the B box's place, steps back
  // and shares the style of "one". List markers are passed over, and null tells newRun to give the
  // run its own style.
  if (parent->flow == LO_FLOW_INLINE) return parent->style;
  for (lo_Box* b = after; b; b = b->prev)
    if (b->kind == LO_BOX_TEXT && b->elementId != LO_EL_MARKER) return b->style;
  return nullptr;
}

// A text run holding `text` (owned by the run from here on, freed on failure, also when the failure
// ends the task in its out-of-memory path).
lo_Box* newRun(dom_Node* node, lo_Box* parent, lo_Box* after, css_Style* shared, char* text, int length) {
  // Both blocks are held until the box takes them over, so an early return frees them.
  E_Held heldText(text);
  auto* data = static_cast<lo_TextData*>(E_calloc(nullptr, sizeof(lo_TextData)));
  E_Held heldData(data);
  // The second argument asks for a style of the box's own; with a shared style it is 0, as the
  // shared pointer is stored instead.
  lo_Box* box = data ? lo_newBox(node, shared ? 0 : 1) : nullptr;
  if (!box) return nullptr;
  box->kind = LO_BOX_TEXT;
  box->flow = LO_FLOW_INLINE;
  box->elementId = LO_EL_TEXT;
  box->data = heldData.release();
  lo_linkBox(box, parent, after);
  if (shared) {
    box->style = shared;
  } else {
    lo_initStyle(box);
    for (int16_t& w : box->style->borderWidth) w = 0;
  }
  data->text = static_cast<char*>(heldText.release());
  data->length = length;
  data->sizeIndex = uint8_t(box->style->fontSize);
  // Measuring comes last because it works on the finished run: its text, length, size index and
  // style must be set.
  lo_measureText(box);
  return box;
}

// The returned text belongs to the caller: normalRun passes it on to newRun, preRuns holds it for
// its own duration.
char* nodeText(dom_Node* node) {
  const dom_String data = dom_getData(node);
  return dom_strToUTF8(&data);
}

lo_Box* normalRun(dom_Node* node, lo_Box* parent, lo_Box* after) {
  char* text = nodeText(node);
  if (!text) return nullptr;
  // Squeezes each stretch of white space into one space, in place; out cannot overtake i. "a", a
  // space, a newline, a tab and "b" become "a b" with length 3. Leading white space survives as
  // one space, and a text of nothing but white space becomes a single space.
  size_t out = 0;
  bool blank = false;
  for (size_t i = 0; text[i]; ++i) {
    const char c = text[i];
    const bool white = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (white && blank) continue;
    text[out++] = white ? ' ' : c;
    blank = white;
  }
  text[out] = 0;
  return newRun(node, parent, after, sharedStyle(parent, after), text, int(out));
}

// Also called by preRuns with a text node, which is why the id is set directly and not looked up
// from the node.
lo_Box* buildBreak(dom_Node* node, lo_Box* parent, lo_Box* after) {
  lo_Box* box = lo_newInlineBox(node, parent, after);
  if (box) box->elementId = LO_EL_BR;
  return box;
}

// The last child, or null for a box without children, which makes the next box the first one.
lo_Box* lastOf(lo_Box* parent) {
  lo_Box* c = parent->child;
  while (c && c->next) c = c->next;
  return c;
}

// Text below a PRE-like box: one run per line, a BR after every line break. Every box made records
// the text node, so a later walk does not build the node's line breaks again.
lo_Box* preRuns(dom_Node* node, lo_Box* parent, lo_Box* after) {
  char* text = nodeText(node);
  if (!text) return nullptr;
  const E_Held held(text);
  const char* p = text;
  // A line break directly after the PRE start tag is not content, so one is skipped, be it CR, LF
  // or CR LF. XMP is built with the PRE id and gets the same treatment.
  if (parent->elementId == LO_EL_PRE && dom_getFirstChild(parent->node) == node) {
    if (*p == '\r') ++p;
    if (*p == '\n') ++p;
  }
  css_Style* shared = sharedStyle(parent, after);
  lo_Box* made[2] = {nullptr, nullptr};  // first and last box made
  lo_Box* lastRun = nullptr;
  bool failed = false;
  while (*p && !failed) {
    size_t n = 0;
    while (p[n] && p[n] != '\r' && p[n] != '\n') ++n;
    if (n > 0) {
      size_t tabs = 0;
      for (size_t i = 0; i < n; ++i) tabs += p[i] == '\t';
      // A tab grows from one byte to eight, hence seven extra for each, plus the end mark. For
      // "a", a tab and "b" that is 3 + 7 + 1 = 11 bytes: ten characters and the zero.
      auto* line = static_cast<char*>(E_malloc(nullptr, n + tabs * (kTabSpaces - 1) + 1));
      size_t out = 0;
      for (size_t i = 0; line && i < n; ++i) {
        if (p[i] == '\t') {
          std::memset(line + out, ' ', kTabSpaces);
          out += kTabSpaces;
        } else if (uint8_t(p[i]) >= 0x20) {
          // The test is made on the unsigned byte, so UTF-8 bytes from 0x80 up are kept while
          // other control characters are dropped.
          line[out++] = p[i];
        }
      }
      lo_Box* run = nullptr;
      if (line) {
        line[out] = 0;
        // Boxes go to the end of the parent, one behind the other; the after argument serves only
        // to find a style to share.
        run = newRun(node, parent, lastOf(parent), shared, line, int(out));
      }
      if (!run) {
        failed = true;
        break;
      }
      // If there was nothing to share, the first run's own style serves the remaining lines.
      if (!shared) shared = run->style;
      lastRun = run;
      if (!made[0]) made[0] = run;
      made[1] = run;
    }
    p += n;
    if (!*p) break;
    // CR LF counts as one break. "a", two LFs and "b" give a run, two BR boxes and a run: the
    // empty line has no run of its own.
    p += p[0] == '\r' && p[1] == '\n' ? 2 : 1;
    lo_Box* br = buildBreak(node, parent, lastOf(parent));
    if (!br) {
      failed = true;
      break;
    }
    if (!made[0]) made[0] = br;
    made[1] = br;
  }
  if (failed && made[0]) {
    // Unlinks and frees everything this call made, from the first box made to the last.
    lo_Box* b = made[0];
    for (;;) {
      // The successor is read before the box is freed. The boxes of this call are neighbours
      // because all were appended at the end, so following next from the first to the last meets
      // no others.
      lo_Box* next = b == made[1] ? nullptr : b->next;
      lo_unlinkBox(b);
      lo_freeBox(b);
      if (!next) break;
      b = next;
    }
    return nullptr;
  }
  (void)after;
  // Returns the last run, not the last box. A text of line breaks alone gives null although its BR
  // boxes stay in the tree.
  return failed ? nullptr : lastRun;
}

// ---- FONT

// Reads a decimal number at p; false when there are no digits.
bool readNumber(const char* p, int* value) {
  while (*p == ' ' || *p == '\t') ++p;
  // Signs are not read here; callers that accept one step past it first. When false is returned,
  // *value is untouched.
  if (*p < '0' || *p > '9') return false;
  long v = 0;
  // Digits stop counting once v has reached 1000, so the result is at most 9999 and cannot
  // overflow: "123456" gives 1234. Anything after the digits is ignored, so "50%" gives 50.
  for (; *p >= '0' && *p <= '9'; ++p)
    if (v < 1000) v = v * 10 + (*p - '0');
  *value = int(v);
  return true;
}

// Applies COLOR and SIZE, for FONT and BASEFONT alike. The style keeps the size as an index from
// 0, while SIZE counts from 1: "3" gives index 2, "0" is raised to 1 and gives 0, "9" is cut to 7
// and gives 6. A signed value moves from the current index, so "+2" on index 2 gives 4. An
// unreadable value leaves the index as it was.
void fontSteps(dom_Node* element, css_Style* s) {
  if (char* colour = lo_getAttrText(element, "COLOR")) {
    s->color = uint32_t(col_parse(colour));
    E_free(nullptr, colour);
  }
  char* size = lo_getAttrText(element, "SIZE");
  if (!size) return;
  int value = 0;
  int index = s->fontSize;
  if (size[0] == '+') {
    if (readNumber(size + 1, &value) && value > 0) index += value;
  } else if (size[0] == '-') {
    if (readNumber(size + 1, &value) && value > 0) index -= value;
  } else if (readNumber(size, &value)) {
    if (value < 1) value = 1;
    index = (value < 7 ? value : 7) - 1;
  }
  E_free(nullptr, size);
  // Relative steps can leave the table of sizes at either end, so the index is brought back into
  // range before the font is chosen.
  s->fontSize = int16_t(index < 0 ? 0 : index > CSS_FONT_SIZES - 1 ? CSS_FONT_SIZES - 1 : index);
  lo_setStyleFont(s);
}

// ---- Builders

lo_Box* buildPhrase(dom_Node* node, lo_Box* parent, lo_Box* after) {
  lo_Box* box = inlineBox(node, parent, after);
  if (!box) return nullptr;
  // Tags without a case here, such as CODE or SPAN, get a plain inline box that only the cascade
  // styles.
  switch (box->elementId) {
    case LO_EL_CITE:
    case LO_EL_DFN:
    case LO_EL_EM:
    case LO_EL_VAR: setFace(box->style, CSS_FONT_ITALIC); break;
    case LO_EL_STRONG: setFace(box->style, CSS_FONT_BOLD); break;
    default: break;
  }
  return finish(node, box);
}

lo_Box* buildStyle(dom_Node* node, lo_Box* parent, lo_Box* after) {
  lo_Box* box = inlineBox(node, parent, after);
  if (!box) return nullptr;
  css_Style* s = box->style;
  switch (box->elementId) {
    case LO_EL_B: setFace(s, CSS_FONT_BOLD); break;
    case LO_EL_I: setFace(s, CSS_FONT_ITALIC); break;
    case LO_EL_BIG:
      // At the largest size the step is skipped, so nested BIG elements stop growing; SMALL, SUB
      // and SUP stop at index 0 in the same way.
      if (s->fontSize < CSS_FONT_SIZES - 1) ++s->fontSize;
      lo_setStyleFont(s);
      break;
    case LO_EL_SMALL:
      if (s->fontSize > 0) --s->fontSize;
      lo_setStyleFont(s);
      break;
    case LO_EL_SUB:
    case LO_EL_SUP:
      s->verticalAlign = box->elementId == LO_EL_SUB ? CSS_VALIGN_SUB : CSS_VALIGN_SUPER;
      if (s->fontSize > 0) --s->fontSize;
      lo_setStyleFont(s);
      break;
    case LO_EL_U:
    // Decorations are added as bits, so a line-through that is already set stays beside the
    // underline.
    case LO_EL_INS: s->textDecoration |= CSS_DECO_UNDERLINE; break;
    case LO_EL_STRIKE:
    case LO_EL_DEL: s->textDecoration |= CSS_DECO_LINE_THROUGH; break;
    case LO_EL_FONT: fontSteps(node, s); break;
    default: break;
  }
  return finish(node, box);
}

lo_Box* buildA(dom_Node* node, lo_Box* parent, lo_Box* after) {
  if (insideButton(parent)) return nullptr;
  lo_Box* box = inlineBox(node, parent, after);
  if (!box) return nullptr;
  // lo_hasAttrName answers 0 when the attribute is there. An A without HREF gets no link colour,
  // underline or focus entry.
  if (lo_hasAttrName(node, "HREF") == 0) {
    lo_attrFocusColor(node, box);
    css_Style* s = box->style;
    char* href = lo_getAttrText(node, "HREF");
    lo_Box* doc = lo_documentOf(box);
    // The visited list is asked for the resolved URL, not the text of the attribute. If resolving
    // fails, the link takes the unvisited colour.
    char* url = lo_resolveURL(doc, href ? href : "");
    s->color = url && lo_visitedHas(url) ? s->visitedColor : s->linkColor;
    // The borders follow the link colour, so this must come after the colour is chosen.
    for (uint32_t& c : s->borderColor) c = s->color;
    s->textDecoration |= CSS_DECO_UNDERLINE;
    if (url) E_free(nullptr, url);
    if (href) E_free(nullptr, href);
    // A link is focusable: its entry goes in tab order.
    if (doc) lo_addFocusEntry(doc, LO_FOCUS_ELEMENT, box, lo_getAttrInt(node, "TABINDEX"), nullptr);
  }
  // Runs with or without HREF and is given the link's own box; AREA makes no box and passes its
  // parent.
  lo_mapAreaStep(node, box);
  return finish(node, box);
}

lo_Box* buildSimpleInline(dom_Node* node, lo_Box* parent, lo_Box* after) {
  const int id = lo_elementIdOf(node);
  // The refusal applies to LABEL alone; the other tags built here are allowed inside a BUTTON.
  if (id == LO_EL_LABEL && insideButton(parent)) return nullptr;
  lo_Box* box = inlineBox(node, parent, after);
  if (!box) return nullptr;
  switch (id) {
    case LO_EL_BLINK: box->style->textDecoration |= CSS_DECO_BLINK; break;
    case LO_EL_NOBR: box->style->whiteSpace = CSS_WS_NOWRAP; break;
    case LO_EL_BR:
    case LO_EL_IFRAME: return box;  // no cascade
    default: break;
  }
  return finish(node, box);
}

lo_Box* buildBlock(dom_Node* node, lo_Box* parent, lo_Box* after) {
  const int id = lo_elementIdOf(node);
  if ((id == LO_EL_FIELDSET || id == LO_EL_FORM) && insideButton(parent)) return nullptr;
  lo_Box* box = blockBox(node, parent, after);
  if (!box) return nullptr;
  css_Style* s = box->style;
  // Margins are 16-bit, so computed values are clamped before they are stored.
  const int16_t em4 = lo_clamp16(4 * emWidth());
  switch (id) {
    case LO_EL_ADDRESS: setFace(s, CSS_FONT_ITALIC); break;
    case LO_EL_BLOCKQUOTE:
      s->margin[CSS_SIDE_LEFT] = s->margin[CSS_SIDE_RIGHT] = em4;
      setVertical(s, CSS_SIDE_TOP, lo_clamp16(mHeight(s)));
      break;
    case LO_EL_CENTER: s->textAlign = CSS_ALIGN_CENTER; break;
    case LO_EL_DD: s->margin[CSS_SIDE_LEFT] = em4; break;
    case LO_EL_DIV: lo_attrBlockAlign(node, box); break;
    case LO_EL_DL:
      setVertical(s, CSS_SIDE_TOP, lo_clamp16(mHeight(s)));
      // Only a DL inside another DL is indented; the outermost starts at the edge.
      if (lo_findElement(parent, LO_EL_DL)) s->margin[CSS_SIDE_LEFT] = em4;
      break;
    case LO_EL_FIELDSET:
      for (int side = 0; side < CSS_SIDE_COUNT; ++side) {
        s->borderWidth[side] = 2;
        s->borderStyle[side] = CSS_BORDER_GROOVE;
      }
      break;
    case LO_EL_FORM: setVertical(s, CSS_SIDE_TOP, lo_clamp16(mHeight(s))); break;
    case LO_EL_H1:
    case LO_EL_H2:
    case LO_EL_H3:
    case LO_EL_H4:
    case LO_EL_H5:
    case LO_EL_H6:
      // Relies on the six heading ids being consecutive: H1 gives index 5 and H6 gives 0. The font
      // is chosen before the margins are set, because they are measured with the heading's own
      // font.
      s->fontSize = int16_t(LO_EL_H6 - id);
      lo_setStyleFont(s);
      setVertical(s, CSS_SIDE_TOP, lo_clamp16(mHeight(s)));
      lo_attrBlockAlign(node, box);
      break;
    case LO_EL_P:
      setVertical(s, CSS_SIDE_TOP, lo_clamp16(mHeight(s)));
      lo_attrBlockAlign(node, box);
      break;
    case LO_EL_PRE: s->whiteSpace = CSS_WS_PRE; break;
    default: break;
  }
  lo_cascade(node, box);
  // The box can end up under another parent than the one asked for. Clearing the edges after the
  // cascade keeps style rules from giving the form room again.
  if (id == LO_EL_FORM && box->parent != parent) {
    // Moved out of a table: a form between rows takes no room.
    for (int side = 0; side < CSS_SIDE_COUNT; ++side) s->margin[side] = s->borderWidth[side] = s->padding[side] = 0;
  }
  // Registered under the document the box was really linked into, wherever the form ended up.
  if (id == LO_EL_FORM) lo_addForm(lo_documentOf(box), node);
  return box;
}

// Gets a style but no cascade. The box also marks the place: textRefused and buildBasefont look
// for its id among the ancestors.
lo_Box* buildHead(dom_Node* node, lo_Box* parent, lo_Box* after) {
  lo_Box* box = lo_newBox(node, 1);
  if (!box) return nullptr;
  lo_linkBox(box, parent, after);
  box->flow = LO_FLOW_BLOCK;
  box->elementId = LO_EL_HEAD;
  return box;
}

lo_Box* buildBasefont(dom_Node* node, lo_Box* parent, lo_Box* after) {
  // In HEAD the sizes and colour go into the document's own style and no box is made; elsewhere
  // BASEFONT is a block with the changes in its own style.
  if (lo_findElement(parent, LO_EL_HEAD)) {
    if (lo_Box* doc = lo_documentOf(parent)) fontSteps(node, doc->style);
    return nullptr;
  }
  lo_Box* box = blockBox(node, parent, after);
  if (!box) return nullptr;
  fontSteps(node, box->style);
  return finish(node, box);
}

// A rule has no content and is drawn by its borders: darker grey on top and left, lighter on the
// right and bottom, until COLOR replaces them.
lo_Box* buildRule(dom_Node* node, lo_Box* parent, lo_Box* after) {
  lo_Box* box = blockBox(node, parent, after);
  if (!box) return nullptr;
  box->kind = LO_BOX_RULE;
  css_Style* s = box->style;
  setVertical(s, CSS_SIDE_TOP, kHrMargin);
  s->borderColor[CSS_SIDE_TOP] = s->borderColor[CSS_SIDE_LEFT] = 0xAAAAAA;
  s->borderColor[CSS_SIDE_RIGHT] = s->borderColor[CSS_SIDE_BOTTOM] = 0xEEEEEE;
  // sizeUnits packs the units of width and height into one field, so the old unit is masked out
  // before the new one is put in.
  s->sizeUnits = (s->sizeUnits & ~CSS_HEIGHT_MASK) | CSS_HEIGHT_PX;
  s->height = kHrDefaultHeight;
  if (char* size = lo_getAttrText(node, "SIZE")) {
    int v = 0;
    const char* p = size;
    while (*p == ' ' || *p == '\t') ++p;
    const bool negative = *p == '-';
    // A negative SIZE gives 2 whatever its digits, "+5" gives 5, and text without a number keeps
    // the default. The line below cuts 500 to 100.
    if (readNumber(negative || *p == '+' ? p + 1 : p, &v) || negative) s->height = negative ? 2 : v;
    if (s->height > kHrMaxHeight) s->height = kHrMaxHeight;
    E_free(nullptr, size);
  }
  if (char* width = lo_getAttrText(node, "WIDTH")) {
    const size_t n = std::strlen(width);
    const bool percent = n > 0 && width[n - 1] == '%';
    int v = 0;
    readNumber(width, &v);
    s->width = v;
    s->sizeUnits = (s->sizeUnits & ~CSS_WIDTH_MASK) | (percent ? CSS_WIDTH_PERCENT : CSS_WIDTH_PX);
    E_free(nullptr, width);
  }
  if (char* colour = lo_getAttrText(node, "COLOR")) {
    s->bgSet = 1;
    s->bgColor = uint32_t(col_parse(colour));
    // All four borders take the fill colour, which removes the two-tone relief.
    for (uint32_t& c : s->borderColor) c = s->bgColor;
    E_free(nullptr, colour);
  }
  // The rule is centred only if the parent has no alignment of its own. ALIGN comes afterwards and
  // wins; any word but LEFT or RIGHT centres.
  if (parent->style && parent->style->textAlign == CSS_ALIGN_UNSET) s->textAlign = CSS_ALIGN_CENTER;
  if (char* align = lo_getAttrText(node, "ALIGN")) {
    s->textAlign = lo_keyIs(align, "LEFT")    ? CSS_ALIGN_LEFT
                   : lo_keyIs(align, "RIGHT") ? CSS_ALIGN_RIGHT
                                              : CSS_ALIGN_CENTER;
    E_free(nullptr, align);
  }
  lo_cascade(node, box);
  // Done after the cascade because the borders depend on the final height. With NOSHADE and a
  // height of 5 the whole rule is a solid top border of 5 and the other sides are 0.
  if (lo_hasAttrName(node, "NOSHADE") == 0) {
    s->borderWidth[CSS_SIDE_TOP] = lo_clamp16(s->height);
    s->borderWidth[CSS_SIDE_RIGHT] = s->borderWidth[CSS_SIDE_BOTTOM] = s->borderWidth[CSS_SIDE_LEFT] = 0;
    s->borderStyle[CSS_SIDE_TOP] = CSS_BORDER_SOLID;
  } else {
    s->borderWidth[CSS_SIDE_TOP] = s->borderWidth[CSS_SIDE_LEFT] = s->borderWidth[CSS_SIDE_RIGHT] = 1;
    // Top and bottom borders together take 2 pixels, so a rule set to less than that is not given
    // a bottom one here.
    if (!((s->sizeUnits & CSS_HEIGHT_MASK) == CSS_HEIGHT_PX && s->height < 2)) s->borderWidth[CSS_SIDE_BOTTOM] = 1;
    for (int16_t& style : s->borderStyle) style = CSS_BORDER_SOLID;
  }
  return box;
}

lo_Box* buildBase(dom_Node* node, lo_Box* parent, lo_Box*) {
  char* href = lo_getAttrText(node, "HREF");
  if (!href) return nullptr;
  url_Parts parts{};
  url_split(&parts, href);
  lo_Box* doc = lo_documentOf(parent);
  // Only an address with both scheme and host can serve as a base; a relative HREF is ignored and
  // the previous base stays.
  if (doc && parts.scheme.ptr && parts.scheme.len > 0 && parts.host.ptr && parts.host.len > 0) {
    lo_DocumentData* d = lo_docData(doc);
    if (d->baseURL) E_free(nullptr, d->baseURL);
    // The document takes over the string, so this path must not free it. A later valid BASE
    // replaces an earlier one.
    d->baseURL = href;
    return nullptr;
  }
  E_free(nullptr, href);
  return nullptr;
}

// Only p is folded to upper case, so the keyword must be given in upper case. A value shorter than
// the keyword fails at its end mark, before anything past it is read.
bool startsWithFolded(const char* p, const char* keyword) {
  for (; *keyword; ++p, ++keyword) {
    const char c = *p >= 'a' && *p <= 'z' ? char(*p - 'a' + 'A') : *p;
    if (c != *keyword) return false;
  }
  return true;
}

// The refresh URL of a META CONTENT after its ";" (NULL without one), resolved against the base.
char* refreshTarget(const char* p, const char* base) {
  while (*p == ' ') ++p;
  if (!startsWithFolded(p, "URL")) return nullptr;
  p += 3;
  while (*p == ' ') ++p;
  if (*p != '=') return nullptr;
  ++p;
  while (*p == ' ') ++p;
  if (!*p) return nullptr;
  size_t n = std::strlen(p);
  if (*p == '\'' || *p == '"') {
    const char quote = *p++;
    // The closing quote is dropped only if it is the last character and matches the opening one.
    // For 'a.html' in quotes n goes from 8 to 7 to 6; without the closing quote the rest is still
    // used.
    --n;
    if (n > 0 && p[n - 1] == quote) --n;
  }
  char* reference = lo_copyText(p, int(n));
  if (!reference) return nullptr;
  char* url = url_resolve(base ? base : "", reference);
  E_free(nullptr, reference);
  return url;
}

lo_Box* buildMeta(dom_Node* node, lo_Box* parent, lo_Box*) {
  lo_Box* doc = lo_documentOf(parent);
  // The first refresh found wins; once a URL is stored, later META elements have no effect.
  if (!doc || lo_docData(doc)->refreshURL) return nullptr;
  lo_DocumentData* d = lo_docData(doc);
  char* equiv = lo_getAttrText(node, "HTTP-EQUIV");
  const bool refresh = equiv && lo_keyIs(equiv, "REFRESH");
  if (equiv) E_free(nullptr, equiv);
  char* content = refresh ? lo_getAttrText(node, "CONTENT") : nullptr;
  if (!content) return nullptr;
  const char* p = content;
  // Up to the semicolon only digits and dots are accepted; anything else, even a space, drops the
  // whole refresh. "1.5" passes and is read as 1 second, and an empty delay means 0.
  while (*p && *p != ';') {
    if (!((*p >= '0' && *p <= '9') || *p == '.')) {
      E_free(nullptr, content);
      return nullptr;
    }
    ++p;
  }
  int seconds = 0;
  readNumber(content, &seconds);
  char* url = *p == ';' ? refreshTarget(p + 1, d->baseURL) : nullptr;
  // Without a usable URL in CONTENT, the page refreshes to its own current address.
  if (!url && d->frameContext) url = lo_copyText(HST_getCurURI(d->frameContext), HST_getCurURILength(d->frameContext));
  E_free(nullptr, content);
  if (!url) return nullptr;
  // The timer is given the session and not the URL, so the URL has to be in the document before
  // the timer is added.
  d->refreshURL = url;
  if (seconds > kRefreshMaxSeconds) seconds = kRefreshMaxSeconds;
  lo_timerAdd(0, seconds * 1000, d->session, LO_TIMER_REFRESH);
  return nullptr;
}

lo_Box* buildMarquee(dom_Node* node, lo_Box* parent, lo_Box* after) {
  lo_Box* box = lo_newRecordBlock(node, parent, after, sizeof(lo_MarqueeData));
  if (!box) return nullptr;
  box->kind = LO_BOX_MARQUEE;
  auto* data = static_cast<lo_MarqueeData*>(box->data);
  // Starts out as wide as the containing block's content; a width in pixels replaces this at the
  // end.
  if (lo_Box* block = lo_containingBlock(box)) box->width = lo_contentWidth(block);
  lo_attrBgColor(node, box);
  data->behavior = LO_MARQUEE_SCROLL;
  if (char* v = lo_getAttrText(node, "BEHAVIOR")) {
    data->behavior = lo_keyIs(v, "SLIDE")       ? LO_MARQUEE_SLIDE
                     : lo_keyIs(v, "ALTERNATE") ? LO_MARQUEE_ALTERNATE
                                                : LO_MARQUEE_SCROLL;
    E_free(nullptr, v);
  }
  data->direction = LO_MARQUEE_LEFTWARDS;
  if (char* v = lo_getAttrText(node, "DIRECTION")) {
    if (lo_keyIs(v, "RIGHT")) data->direction = LO_MARQUEE_RIGHTWARDS;
    E_free(nullptr, v);
  }
  const int loop = lo_getAttrInt(node, "LOOP");
  // A negative LOOP is stored as 0, the same as LOOP="0".
  data->loop = loop < 0 ? 0 : loop;
  css_Style* s = box->style;
  // Pairs each attribute with its style field and unit bits, so WIDTH and HEIGHT share one loop.
  const struct {
    const char* name;
    int32_t css_Style::*field;
    uint32_t mask, px, percent;
  } sizes[] = {{"WIDTH", &css_Style::width, CSS_WIDTH_MASK, CSS_WIDTH_PX, CSS_WIDTH_PERCENT},
               {"HEIGHT", &css_Style::height, CSS_HEIGHT_MASK, CSS_HEIGHT_PX, CSS_HEIGHT_PERCENT}};
  for (const auto& z : sizes) {
    char* v = lo_getAttrText(node, z.name);
    if (!v) continue;
    int n = 0;
    // Zero or unreadable sizes leave the style alone. Since a digit was read, the text is not
    // empty and its last character can be tested for the percent sign.
    if (readNumber(v, &n) && n > 0) {
      const size_t len = std::strlen(v);
      s->*z.field = n;
      s->sizeUnits = (s->sizeUnits & ~z.mask) | (v[len - 1] == '%' ? z.percent : z.px);
    }
    E_free(nullptr, v);
  }
  lo_attrHspace(node, box);
  lo_attrVspace(node, box);
  lo_cascade(node, box);
  // Read after the cascade, so a size from a style rule counts too. Percentages are not resolved
  // here; the box keeps the size it has.
  if ((s->sizeUnits & CSS_WIDTH_MASK) == CSS_WIDTH_PX) box->width = s->width;
  if ((s->sizeUnits & CSS_HEIGHT_MASK) == CSS_HEIGHT_PX) box->height = s->height;
  return box;
}

// ---- Images, objects, maps and legends

lo_Box* buildImage(dom_Node* node, lo_Box* parent, lo_Box* after) {
  lo_Box* box = inlineBox(node, parent, after);
  if (!box) return nullptr;
  lo_Box* doc = lo_documentOf(box);
  // A "proc:" picture is never loaded: the loader hears of its rectangle once the page is complete.
  if (lo_setupImage(node, box) == LO_SETUP_DEFERRED && doc) lo_boxListAppend(&lo_docData(doc)->procImages, box);
  return box;
}

// An OBJECT whose DATA is a picture (by its TYPE, else by the DATA's extension) is an image box and
// builds none of its children; any other OBJECT builds them as its fallback content.
bool isPictureObject(dom_Node* node) {
  char* data = lo_getAttrText(node, "DATA");
  if (!data) return false;
  char* type = lo_getAttrText(node, "TYPE");
  const int mime = type ? mime_getTypeByName(type) : mime_getTypeByExtension(data);
  if (type) E_free(nullptr, type);
  E_free(nullptr, data);
  // A range test, so it relies on the picture types lying together between these two constants. An
  // unknown type outside the range makes the OBJECT build its children.
  return mime >= MIME_IMAGE_BMP && mime <= MIME_IMAGE_PNG;
}

lo_Box* buildObject(dom_Node* node, lo_Box* parent, lo_Box* after) {
  lo_Box* box = inlineBox(node, parent, after);
  if (!box) return nullptr;
  if (isPictureObject(node)) {
    lo_setupImage(node, box);
    // Set while the children of a picture OBJECT are passed over; closeObject clears it when the
    // element ends.
    lo_setInsideObject();
    return box;
  }
  return finish(node, box);
}

lo_Box* buildMap(dom_Node* node, lo_Box* parent, lo_Box* after) {
  lo_Box* box = inlineBox(node, parent, after);
  if (!box) return nullptr;
  // A MAP without NAME still gets its box, but no image map is created for it.
  if (char* name = lo_getAttrText(node, "NAME")) {
    lo_newImageMap(lo_documentOf(box), name);
    E_free(nullptr, name);
  }
  return finish(node, box);
}

lo_Box* buildArea(dom_Node* node, lo_Box* parent, lo_Box*) {
  lo_mapAreaStep(node, parent);
  return nullptr;
}

void closeObject(dom_Node*, lo_Box*) { lo_clearInsideObject(); }

// The legend sits on the fieldset's top border: the fieldset moves down by half the legend's height,
// the legend right by 8 (or to the right edge) and up by half its height. It is placed once; a second
// close of the same legend (the walk re-closes the nodes of an unfinished run) leaves it where it is.
void closeLegend(dom_Node* node, lo_Box* box) {
  if (box->flags & LO_BOXF_PLACED) return;
  lo_Box* fieldset = lo_findElement(box->parent, LO_EL_FIELDSET);
  if (!fieldset) return;
  box->flags |= LO_BOXF_PLACED;
  // left starts high and right at 0, so the first text run sets them both. A legend without text
  // leaves right below left, and its text width becomes 0.
  int left = 65535, right = 0;
  // Every box below the legend once, in tree order: down to a child, else on to the next sibling of
  // the nearest box that has one (climbing back to the legend ends the walk).
  lo_Box* b = box->child;
  while (b && b != box) {
    if (b->kind == LO_BOX_TEXT) {
      if (b->x < left) left = b->x;
      if (b->x + b->width > right) right = b->x + b->width;
    }
    if (b->child) {
      b = b->child;
      continue;
    }
    while (b && b != box && !b->next) b = b->parent;
    if (!b || b == box) break;
    b = b->next;
  }
  const int textWidth = right > left ? right - left : 0;
  // Both moves use the same halved height: for a legend 15 high the fieldset goes down 7 and the
  // legend up 7.
  lo_moveBox(fieldset, 0, box->height / 2);
  int dx = kLegendIndent;
  char* align = lo_getAttrText(node, "ALIGN");
  // A fieldset 300 wide with 60 of text gives 300 - 60 - 16 = 224. If nothing is left over, the
  // legend keeps the indent of 8.
  if (align && std::strcmp(align, "RIGHT") == 0 && fieldset->width - textWidth - 16 > 0)
    dx = fieldset->width - textWidth - 16;
  if (align) E_free(nullptr, align);
  lo_moveBox(box, dx, -(box->height / 2));
  box->style->bgSet = 1;
  // Returns the document's pen to the left edge for what follows. Inside a BUTTON the climb ends
  // before the document is reached, so its pen stays.
  for (lo_Box* b = box->parent; b; b = b->parent) {
    if (b->kind == LO_BOX_DOCUMENT) {
      lo_docData(b)->penX = 0;
      break;
    }
    if (b->elementId == LO_EL_BUTTON) break;
  }
}

}  // namespace

// The table entry for tags that have no box, such as SCRIPT or TITLE.
lo_Box* lo_buildNothing(dom_Node*, lo_Box*, lo_Box*) { return nullptr; }

// Makes a block box with a zeroed record of the given size as its data, so fields the caller does
// not set are 0. If the box cannot be made, the held record is freed on return.
lo_Box* lo_newRecordBlock(dom_Node* node, lo_Box* parent, lo_Box* after, size_t recordSize) {
  void* data = E_calloc(nullptr, recordSize);
  E_Held held(data);  // the record, until the box has it
  lo_Box* box = data ? blockBox(node, parent, after) : nullptr;
  if (!box) return nullptr;
  box->data = held.release();
  return box;
}

lo_Box* lo_buildText(dom_Node* node, lo_Box* parent, lo_Box* after) {
  if (!parent || dom_getNodeType(node) != DOM_TEXT_NODE || textRefused(parent)) return nullptr;
  // Decided by the white-space style and not by the tag, so any parent styled as preformatted
  // keeps its line breaks.
  if (parent->style && parent->style->whiteSpace == CSS_WS_PRE) return preRuns(node, parent, after);
  return normalRun(node, parent, after);
}

// BODY has no box of its own: its attributes and style rules go into the document box, attributes
// first so that the cascade can override them.
lo_Box* lo_buildBody(dom_Node* node, lo_Box* parent, lo_Box*) {
  lo_Box* doc = lo_documentOf(parent);
  if (!doc || !doc->style) return nullptr;
  lo_attrMarginWidth(node, doc);
  lo_attrMarginHeight(node, doc);
  lo_attrBgColor(node, doc);
  lo_attrBackground(node, doc);
  lo_attrText(node, doc);
  lo_attrLink(node, doc);
  lo_attrVlink(node, doc);
  doc->style->bgSet = 1;
  lo_cascade(node, doc);
  const int width = lo_docData(doc)->frameWidth;
  // A float area left from an earlier BODY is reset to the frame's width instead of being made a
  // second time.
  if (doc->floats)
    lo_resetFloatArea(doc->floats, width);
  else
    doc->floats = lo_newFloatArea(doc, width);
  return nullptr;
}

// The result is a string the caller must free. Without a document or a base, the URL is resolved
// against an empty base.
char* lo_resolveURL(lo_Box* document, const char* url) {
  const char* base = document && document->data ? lo_docData(document)->baseURL : nullptr;
  return url_resolve(base ? base : "", url);
}

bool lo_keyIs(const char* value, const char* keyword) {
  // The whole value must match, so "LEFTMOST" is not LEFT. The index is valid because the prefix
  // test has already shown that the value is at least as long as the keyword.
  return startsWithFolded(value, keyword) && value[std::strlen(keyword)] == 0;
}

// clang-format off
const lo_ElementEntry lo_elementTable[LO_ELEMENT_ENTRIES] = {
    {"A", buildA, LO_EL_A},
    {"ABBR", buildPhrase, LO_EL_ABBR},
    {"ACRONYM", buildPhrase, LO_EL_ACRONYM},
    {"ADDRESS", buildBlock, LO_EL_ADDRESS},
    {"APPLET", lo_buildNothing, LO_EL_APPLET},
    {"AREA", buildArea, LO_EL_AREA},
    {"B", buildStyle, LO_EL_B},
    {"BASE", buildBase, LO_EL_BASE},
    {"BASEFONT", buildBasefont, LO_EL_BASEFONT},
    {"BDO", buildStyle, LO_EL_BDO},
    {"BIG", buildStyle, LO_EL_BIG},
    {"BLINK", buildSimpleInline, LO_EL_BLINK},
    {"BLOCKQUOTE", buildBlock, LO_EL_BLOCKQUOTE},
    {"BODY", lo_buildBody, LO_EL_BODY},
    {"BR", buildSimpleInline, LO_EL_BR},
    {"BUTTON", lo_buildButton, LO_EL_BUTTON},
    {"CAPTION", lo_buildCaption, LO_EL_CAPTION},
    {"CENTER", buildBlock, LO_EL_CENTER},
    {"CITE", buildPhrase, LO_EL_CITE},
    {"CODE", buildPhrase, LO_EL_CODE},
    {"COL", lo_buildColumn, LO_EL_COL},
    {"COLGROUP", lo_buildColumn, LO_EL_COLGROUP},
    {"DD", buildBlock, LO_EL_DD},
    {"DEL", buildStyle, LO_EL_DEL},
    {"DFN", buildPhrase, LO_EL_DFN},
    {"DIR", lo_buildUnorderedList, LO_EL_UL},
    {"DIV", buildBlock, LO_EL_DIV},
    {"DL", buildBlock, LO_EL_DL},
    {"DT", buildBlock, LO_EL_DT},
    {"EM", buildPhrase, LO_EL_EM},
    {"FIELDSET", buildBlock, LO_EL_FIELDSET},
    {"FONT", buildStyle, LO_EL_FONT},
    {"FORM", buildBlock, LO_EL_FORM},
    {"FRAME", lo_buildFrame, LO_EL_FRAME},
    {"FRAMESET", lo_buildFrameset, LO_EL_FRAMESET},
    {"H1", buildBlock, LO_EL_H1},
    {"H2", buildBlock, LO_EL_H2},
    {"H3", buildBlock, LO_EL_H3},
    {"H4", buildBlock, LO_EL_H4},
    {"H5", buildBlock, LO_EL_H5},
    {"H6", buildBlock, LO_EL_H6},
    {"HEAD", buildHead, LO_EL_HEAD},
    {"HR", buildRule, LO_EL_HR},
    {"HTML", lo_buildNothing, LO_EL_HTML},
    {"I", buildStyle, LO_EL_I},
    {"IFRAME", buildSimpleInline, LO_EL_IFRAME},
    {"IMG", buildImage, LO_EL_IMG},
    {"INPUT", lo_buildInput, LO_EL_INPUT},
    {"INS", buildStyle, LO_EL_INS},
    {"ISINDEX", lo_buildNothing, LO_EL_ISINDEX},
    {"KBD", buildPhrase, LO_EL_KBD},
    {"LABEL", buildSimpleInline, LO_EL_LABEL},
    {"LEGEND", buildSimpleInline, LO_EL_LEGEND},
    {"LI", lo_buildListItem, LO_EL_LI},
    {"LINK", lo_buildNothing, LO_EL_LINK},
    {"MAP", buildMap, LO_EL_MAP},
    {"MARQUEE", buildMarquee, LO_EL_MARQUEE},
    {"MENU", lo_buildUnorderedList, LO_EL_UL},
    {"META", buildMeta, LO_EL_META},
    {"NOBR", buildSimpleInline, LO_EL_NOBR},
    {"NOFRAMES", lo_buildNoframes, LO_EL_NOFRAMES},
    {"NOSCRIPT", lo_buildNothing, LO_EL_NOSCRIPT},
    {"OBJECT", buildObject, LO_EL_OBJECT},
    {"OL", lo_buildOrderedList, LO_EL_OL},
    {"OPTGROUP", lo_buildNothing, LO_EL_OPTGROUP},
    {"OPTION", lo_buildOption, LO_EL_OPTION},
    {"P", buildBlock, LO_EL_P},
    {"PARAM", lo_buildNothing, LO_EL_PARAM},
    {"PRE", buildBlock, LO_EL_PRE},
    {"Q", buildPhrase, LO_EL_Q},
    {"S", buildStyle, LO_EL_STRIKE},
    {"SAMP", buildPhrase, LO_EL_SAMP},
    {"SCRIPT", lo_buildNothing, LO_EL_SCRIPT},
    {"SELECT", lo_buildSelect, LO_EL_SELECT},
    {"SMALL", buildStyle, LO_EL_SMALL},
    {"SPAN", buildPhrase, LO_EL_SPAN},
    {"STRIKE", buildStyle, LO_EL_STRIKE},
    {"STRONG", buildPhrase, LO_EL_STRONG},
    {"STYLE", lo_buildNothing, LO_EL_STYLE},
    {"SUB", buildStyle, LO_EL_SUB},
    {"SUP", buildStyle, LO_EL_SUP},
    {"TABLE", lo_buildTable, LO_EL_TABLE},
    {"TBODY", lo_buildRowGroup, LO_EL_TBODY},
    {"TD", lo_buildCell, LO_EL_TD},
    {"TEXTAREA", lo_buildTextArea, LO_EL_TEXTAREA},
    {"TFOOT", lo_buildRowGroup, LO_EL_TFOOT},
    {"TH", lo_buildCell, LO_EL_TH},
    {"THEAD", lo_buildRowGroup, LO_EL_THEAD},
    {"TITLE", lo_buildNothing, LO_EL_TITLE},
    {"TR", lo_buildRow, LO_EL_TR},
    {"TT", buildStyle, LO_EL_TT},
    {"U", buildStyle, LO_EL_U},
    {"UL", lo_buildUnorderedList, LO_EL_UL},
    {"VAR", buildPhrase, LO_EL_VAR},
    {"XMP", buildBlock, LO_EL_PRE},
};

// Steps that have to wait for the end of an element: closeLegend, for instance, measures the text
// runs below the legend, so they must be built and placed by then.
const lo_CloseEntry lo_closeTable[LO_CLOSE_ENTRIES] = {
    {"NOFRAMES", lo_closeNoframes}, {"SELECT", lo_closeSelect}, {"OPTION", lo_closeOption},
    {"TEXTAREA", lo_closeTextArea},  {"LEGEND", closeLegend},  {"OBJECT", closeObject},
};
// clang-format on
