// The layout pass with block and line layout. Blocks stack at their container's cursor (usedHeight)
// with collapsing margins; inline boxes go on the current line at the pen, text runs are split where a
// line ends and joined again before the next layout; a closed line is aligned and its height added
// to the container's cursor. Tables, rows and cells are handed to table layout (LoTableLayout.h).
#include "browser/layout/LoLayout.h"
#include "browser/layout/LoFrame.h"

#include <algorithm>
#include <cstring>

#include "browser/host/os/EMem.h"
#include "browser/host/view/Draw.h"
#include "browser/layout/LoBuild.h"
#include "browser/layout/LoElements.h"
#include "browser/layout/LoFloat.h"
#include "browser/layout/LoForm.h"
#include "browser/layout/LoImage.h"
#include "browser/layout/LoInput.h"
#include "browser/layout/LoList.h"
#include "browser/layout/LoTable.h"
#include "browser/layout/LoTableLayout.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/dom/DomApi.h"

namespace {

constexpr int kTextExtraHeight = 2;

// A length worked out in 64 bits, cut to the length limit of a box.
int clampLength(int64_t v) { return int(std::clamp<int64_t>(v, -LO_MAX_LENGTH, LO_MAX_LENGTH)); }

// ---- Extras and origins

int hExtras(const css_Style* s) {
  if (!s) return 0;
  return s->margin[CSS_SIDE_LEFT] + s->margin[CSS_SIDE_RIGHT] + s->borderWidth[CSS_SIDE_LEFT] +
         s->borderWidth[CSS_SIDE_RIGHT] + s->padding[CSS_SIDE_LEFT] + s->padding[CSS_SIDE_RIGHT];
}

int vExtras(const css_Style* s) {
  if (!s) return 0;
  return s->margin[CSS_SIDE_TOP] + s->margin[CSS_SIDE_BOTTOM] + s->borderWidth[CSS_SIDE_TOP] +
         s->borderWidth[CSS_SIDE_BOTTOM] + s->padding[CSS_SIDE_TOP] + s->padding[CSS_SIDE_BOTTOM];
}

// Vertical borders and paddings (no margins).
int vInner(const css_Style* s) {
  if (!s) return 0;
  return s->borderWidth[CSS_SIDE_TOP] + s->borderWidth[CSS_SIDE_BOTTOM] + s->padding[CSS_SIDE_TOP] +
         s->padding[CSS_SIDE_BOTTOM];
}

struct Origin {
  int x, y;
};

Origin lo_contentOrigin(const lo_Box* b) {
  const css_Style* s = b->style;
  if (!s) return {b->x, b->y};
  return {b->x + s->margin[CSS_SIDE_LEFT] + s->padding[CSS_SIDE_LEFT] + s->borderWidth[CSS_SIDE_LEFT],
          b->y + s->margin[CSS_SIDE_TOP] + s->padding[CSS_SIDE_TOP] + s->borderWidth[CSS_SIDE_TOP]};
}

int textHeight(const fnt_Obj* font, const char* text) {
  int w = 0, h = 0;
  if (font) fnt_getTextExtent(font, text, int(std::strlen(text)), &w, &h);
  return h;
}

// Table boxes have start and end handlers of their own; row groups and column elements take no room.
enum class TablePart { kNone, kTable, kRow, kCell, kOther };
TablePart tablePart(const lo_Box* b) {
  switch (b->kind) {
    case LO_BOX_TABLE: return TablePart::kTable;
    case LO_BOX_ROW: return TablePart::kRow;
    case LO_BOX_CELL: return TablePart::kCell;
    case LO_BOX_COL: return TablePart::kOther;
    default: break;
  }
  const bool group = b->elementId == LO_EL_TBODY || b->elementId == LO_EL_THEAD || b->elementId == LO_EL_TFOOT;
  return group && b->parent && b->parent->kind == LO_BOX_TABLE ? TablePart::kOther : TablePart::kNone;
}

bool inMarquee(lo_Box* b) { return lo_findElement(b, LO_EL_MARQUEE) != nullptr; }

bool isBlockFlow(const lo_Box* b) { return b->flow == LO_FLOW_BLOCK || b->flow == LO_FLOW_INLINE_BLOCK; }

// ---- Pen and band

lo_ButtonData* buttonData(lo_Box* b) { return static_cast<lo_ButtonData*>(b->data); }
bool isLineOwner(const lo_Box* b) { return b->kind == LO_BOX_DOCUMENT || (b->kind == LO_BOX_BUTTON && b->data); }

// The pen of the line owner: its document's, or the BUTTON's the line is built in.
int* penOf(lo_LayoutContext* ctx) {
  if (ctx->lineOwner->kind == LO_BOX_BUTTON) return &buttonData(ctx->lineOwner)->penX;
  return &lo_docData(ctx->lineOwner)->penX;
}

int lo_getPen(lo_LayoutContext* ctx) { return *penOf(ctx); }
void lo_setPen(lo_LayoutContext* ctx, int x) { *penOf(ctx) = x; }

lo_BoxList* lo_lineOf(lo_Box* owner) {
  return owner->kind == LO_BOX_BUTTON ? &buttonData(owner)->line : &lo_docData(owner)->line;
}

// The nearest line owner at or above the box: a BUTTON or a document box.
lo_Box* lo_lineOwner(lo_Box* box) {
  while (box && !isLineOwner(box)) box = box->parent;
  return box;
}

struct Band {
  int left, width;  // left relative to the container's content origin
};

Band bandAt(lo_LayoutContext* ctx, lo_Box* container, int y) {
  Band b{0, lo_contentWidth(container)};
  if (ctx->floats) lo_getLineSpace(ctx->floats, container, y, &b.left, &b.width);
  return b;
}

// Moves the cursor down to the first y with `width` pixels of room and answers the band there.
Band roomBelow(lo_LayoutContext* ctx, lo_Box* container, int width) {
  if (ctx->floats)
    container->usedHeight = lo_findFloatClear(ctx->floats, container, container->usedHeight, LO_CLEAR_ROOM, width);
  return bandAt(ctx, container, container->usedHeight);
}

// ---- Line geometry

int lo_lineWidth(const lo_BoxList* line) {
  if (!line->first) return 0;
  return line->last->box->x + line->last->box->width - line->first->box->x;
}

// The height of the tallest box on the line.
int lo_lineHeight(const lo_BoxList* line) {
  int height = 0;
  for (const lo_BoxEntry* e = line->first; e; e = e->next) height = std::max(height, e->box->height);
  return height;
}

bool isInlineContainer(const lo_Box* b) {
  if (b->kind == LO_BOX_COL) return true;
  if (b->kind != LO_BOX_PLAIN || b->flow != LO_FLOW_INLINE) return false;
  switch (b->elementId) {
    case LO_EL_BR:
    case LO_EL_IMG:
    case LO_EL_INPUT:
    case LO_EL_SELECT:
    case LO_EL_TEXTAREA: return false;
    default: return true;
  }
}

// Each inline container among the box's ancestors (below stop) takes the union of its children.
void lo_updateAncestorBounds(lo_Box* box, lo_Box* stop) {
  for (lo_Box* a = box->parent; a && a != stop && isInlineContainer(a); a = a->parent) {
    if (!a->child) continue;
    int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (lo_Box* c = a->child; c; c = c->next) {
      left = std::min(left, c->x);
      top = std::min(top, c->y);
      right = std::max(right, c->x + c->width);
      bottom = std::max(bottom, c->y + c->height);
    }
    a->x = left;
    a->y = top;
    a->width = right - left;
    a->height = bottom - top;
  }
}

void moveOnLine(lo_Box* box, lo_Box* container, int dx, int dy) {
  lo_moveBox(box, dx, dy);
  lo_updateAncestorBounds(box, container);
}

void lo_alignLine(lo_LayoutContext* ctx, lo_Box* container) {
  if (!ctx->line->first || inMarquee(container)) return;
  const int free = bandAt(ctx, container, container->usedHeight).width - lo_lineWidth(ctx->line);
  if (free <= 0 || !container->style) return;
  int dx = 0;
  if (container->style->textAlign == CSS_ALIGN_CENTER) dx = free / 2;
  if (container->style->textAlign == CSS_ALIGN_RIGHT) dx = free;
  if (dx == 0) return;
  for (lo_BoxEntry* e = ctx->line->first; e; e = e->next) moveOnLine(e->box, container, dx, 0);
}

// One box's step of the baseline alignment: how far the box itself goes down (own) and how far the
// earlier boxes that are not top-aligned go down (push). `base` is the baseline's distance from the
// line's top so far; `f` the height of "A" in the container's font.
struct BaselineStep {
  int own, push;
};
BaselineStep baselineStep(const lo_Box* b, int f, int* base) {
  const int align = b->style ? int(b->style->verticalAlign) : int(CSS_VALIGN_BASELINE);
  int s = 0;
  switch (align) {
    case CSS_VALIGN_BASELINE:
    case CSS_VALIGN_BOTTOM: s = b->height - *base; break;
    case CSS_VALIGN_SUB: s = *base - f / 2; return {std::max(s, 0), 0};
    case CSS_VALIGN_SUPER: s = f / 2 + b->height - *base; break;
    case CSS_VALIGN_MIDDLE: s = b->height / 2 - (*base - f / 2); break;
    default: return {0, 0};
  }
  if (s <= 0) return {-s, 0};
  *base = align == CSS_VALIGN_MIDDLE ? *base + s : align == CSS_VALIGN_SUPER ? f / 2 + b->height : b->height;
  return {0, s};
}

bool isTopAligned(const lo_Box* b) { return b->style && b->style->verticalAlign == CSS_VALIGN_TOP; }

// Aligns the line's boxes on a common baseline (with move false only measures); answers the line's
// height. Each box moves once, by its own step and the pushes of the boxes after it, so aligning is
// linear in the line's length and measuring first does not shift anything.
int lo_alignLineVertically(lo_LayoutContext* ctx, lo_Box* container, bool move = true) {
  if (!ctx->line->first) return 0;
  const int f = container->style ? textHeight(container->style->font, "A") : 0;
  int top = INT32_MAX, base = 0;
  int64_t total = 0;
  for (lo_BoxEntry* e = ctx->line->first; e; e = e->next) {
    top = std::min(top, e->box->y);
    total += baselineStep(e->box, f, &base).push;
  }
  base = 0;
  int64_t pushed = 0, height = 0;
  for (lo_BoxEntry* e = ctx->line->first; e; e = e->next) {
    lo_Box* b = e->box;
    const BaselineStep step = baselineStep(b, f, &base);
    pushed += step.push;
    const int dy = clampLength(step.own + (isTopAligned(b) ? 0 : total - pushed));
    height = std::max(height, int64_t(b->y) + dy - top + b->height);
    if (move && dy != 0) moveOnLine(b, container, 0, dy);
  }
  return clampLength(height);
}

// ---- Text

bool isBreakChar(uint32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x31BF) || (c >= 0x31F0 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FAF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF);
}

int measure(const fnt_Obj* font, const char* text, int length) {
  int w = 0, h = 0;
  if (font) fnt_getTextExtent(font, text, length, &w, &h);
  return w;
}

lo_Box* lo_newTextPiece(lo_Box* text, char* copy, int length, int width) {
  auto* data = static_cast<lo_TextData*>(E_calloc(nullptr, sizeof(lo_TextData)));
  // Not recorded in the DOM node: the node keeps pointing at its run, which outlives the piece.
  lo_Box* piece = data ? lo_newBox(nullptr, 0) : nullptr;
  if (!piece) {
    if (data) E_free(nullptr, data);
    E_free(nullptr, copy);
    return nullptr;
  }
  piece->node = text->node;
  lo_insertBox(piece, text->parent, text);
  piece->kind = LO_BOX_TEXT;
  piece->flow = LO_FLOW_INLINE;
  piece->elementId = LO_EL_TEXT;
  piece->style = text->style;
  piece->data = data;
  data->text = copy;
  data->length = length;
  data->sizeIndex = lo_textData(text)->sizeIndex;
  data->continuation = 1;
  piece->width = width;
  piece->height = text->height;
  return piece;
}

void placeText(lo_LayoutContext* ctx, lo_Box* container, lo_Box* text);

// Moves every entry of the run to the end of the list; the run is left empty.
void appendEntries(lo_BoxList* list, lo_BoxList* run) {
  if (!run->first) return;
  run->first->prev = list->last;
  (list->last ? list->last->next : list->first) = run->first;
  list->last = run->last;
  list->count += run->count;
  *run = lo_BoxList{};
}

// Text runs of one NOBR element, laid out side by side on a new line when the run overflows; true
// when they moved (the pen is then at their right end).
bool wrapNowrap(lo_LayoutContext* ctx, lo_Box* container, lo_Box* text) {
  const Origin o = lo_contentOrigin(container);
  const Band band = bandAt(ctx, container, container->usedHeight);
  if (text->x + text->width <= o.x + band.left + band.width || lo_getPen(ctx) == band.left) return false;
  lo_Box* nobr = lo_findElement(text, LO_EL_NOBR);
  lo_BoxEntry* first = nullptr;
  for (lo_BoxEntry* e = ctx->line->first; e; e = e->next) {
    if (nobr && lo_findElement(e->box, LO_EL_NOBR) == nobr) {
      first = e;
      break;
    }
  }
  if (!first) first = ctx->line->last;
  // Cut the run off the line, close what is left, and put the run's entries on the next line.
  lo_BoxList run{};
  lo_boxListCutFrom(ctx->line, first->box, &run.first, &run.last);
  container->usedHeight = lo_pageLength(int64_t(container->usedHeight) + lo_closeLine(ctx, container));
  if (run.first && run.first->box->kind == LO_BOX_TEXT) lo_stripLeadingSpace(run.first->box);
  int total = 0;
  for (lo_BoxEntry* e = run.first; e; e = e->next) total += e->box->width, ++run.count;
  const Band next = roomBelow(ctx, container, total);
  int x = o.x + next.left;
  for (lo_BoxEntry* e = run.first; e; e = e->next) {
    lo_moveBox(e->box, x - e->box->x, o.y + container->usedHeight - e->box->y);
    x += e->box->width;
  }
  appendEntries(ctx->line, &run);
  lo_setPen(ctx, x - o.x);
  return true;
}

void lo_breakText(lo_LayoutContext* ctx, lo_Box* container, lo_Box* text) {
  const Origin o = lo_contentOrigin(container);
  const int ws = text->style ? int(text->style->whiteSpace) : int(CSS_WS_NORMAL);
  // Unbroken text moves the pen to its right edge too, so what follows on the line goes after it.
  if (inMarquee(text) || ws == CSS_WS_PRE) {
    lo_setPen(ctx, text->x + text->width - o.x);
    return;
  }
  if (ws == CSS_WS_NOWRAP) {
    if (!wrapNowrap(ctx, container, text)) lo_setPen(ctx, text->x + text->width - o.x);
    return;
  }
  Band band = bandAt(ctx, container, container->usedHeight);
  int room = o.x + band.left + band.width - text->x;
  while (text->width > room) {
    int firstWidth = 0;
    lo_Box* piece = lo_splitText(text, room, band.width, &firstWidth);
    if (piece) {
      container->usedHeight = lo_pageLength(int64_t(container->usedHeight) + lo_closeLine(ctx, container));
      band = roomBelow(ctx, container, 1);
      lo_stripLeadingSpace(piece);
      piece->x = o.x + band.left;
      piece->y = lo_pageLength(int64_t(o.y) + container->usedHeight);
      lo_boxListAppend(ctx->line, piece);
      text = piece;
      room = band.width;
      continue;
    }
    // Nothing fits here: a run that starts its line stays (overflowing); another moves down.
    if (ctx->line->first && ctx->line->first->box == text) break;
    lo_boxListRemove(ctx->line, text);
    container->usedHeight = lo_pageLength(int64_t(container->usedHeight) + lo_closeLine(ctx, container));
    const int oldRoom = room;
    band = roomBelow(ctx, container, firstWidth);
    lo_stripLeadingSpace(text);
    text->x = o.x + band.left;
    text->y = lo_pageLength(int64_t(o.y) + container->usedHeight);
    lo_boxListAppend(ctx->line, text);
    room = band.width;
    if (room <= oldRoom) break;
  }
  lo_setPen(ctx, text->x + text->width - o.x);
}

void lo_placeOnLine(lo_LayoutContext* ctx, lo_Box* container, lo_Box* box) {
  const Origin o = lo_contentOrigin(container);
  if (!inMarquee(box) && (!box->style || box->style->whiteSpace == CSS_WS_NORMAL)) {
    const Band band = bandAt(ctx, container, container->usedHeight);
    if (box->x + box->width > o.x + band.left + band.width && lo_getPen(ctx) > band.left) {
      lo_boxListRemove(ctx->line, box);
      container->usedHeight = lo_pageLength(int64_t(container->usedHeight) + lo_closeLine(ctx, container));
      const Band next = roomBelow(ctx, container, box->width);
      lo_moveBox(box, o.x + next.left - box->x, o.y + container->usedHeight - box->y);
      lo_boxListAppend(ctx->line, box);
    }
  }
  lo_setPen(ctx, box->x + box->width - o.x);
}

// BR: breaks the line; with CLEAR the break reaches below the floats of the sides named.
void lo_handleBreak(lo_LayoutContext* ctx, lo_Box* container, lo_Box* br) {
  br->width = 0;
  // Measured only: closing the line below aligns it (aligning twice would move boxes twice).
  const int lineHeight = lo_alignLineVertically(ctx, container, false);
  br->height = lineHeight > 0 ? lineHeight : textHeight(br->style ? br->style->font : nullptr, "A") + kTextExtraHeight;
  if (char* clear = br->node ? lo_getAttrText(br->node, "CLEAR") : nullptr) {
    const int mode = lo_keyIs(clear, "LEFT")    ? LO_CLEAR_LEFT
                     : lo_keyIs(clear, "RIGHT") ? LO_CLEAR_RIGHT
                     : lo_keyIs(clear, "ALL")   ? LO_CLEAR_BOTH
                                                : 0;
    E_free(nullptr, clear);
    if (mode && ctx->floats) {
      const int cleared = lo_findFloatClear(ctx->floats, container, container->usedHeight, mode, 0);
      br->height = std::max(br->height, cleared - container->usedHeight);
    }
  }
  const int h = lo_closeLine(ctx, container);
  container->usedHeight = lo_pageLength(int64_t(container->usedHeight) + std::max(h, br->height));
}

void placeText(lo_LayoutContext* ctx, lo_Box* container, lo_Box* text) {
  if (lo_BoxEntry* last = ctx->line->last) {
    lo_Box* prev = last->box;
    if (prev->kind == LO_BOX_TEXT && prev->data) {
      const lo_TextData* t = lo_textData(prev);
      if (t->length == 0 || t->text[t->length - 1] == ' ') lo_stripLeadingSpace(text);
    }
  }
  lo_boxListAppend(ctx->line, text);
  lo_breakText(ctx, container, text);
}

bool isMarker(const lo_Box* b) { return b && b->elementId == LO_EL_MARKER; }

// A list marker of an item inside a list: laid out when its item is left. A stray item's marker (an LI
// outside any list) is laid out inline like other content.
bool isListMarker(lo_Box* b) { return isMarker(b) && lo_findListAncestor(b); }

// The list item whose first line a line or rule in the box is, or null (a BUTTON comes first: its lines
// are its own).
lo_Box* enclosingItem(lo_Box* box) {
  lo_Box* item = box;
  while (item && item->elementId != LO_EL_LI && item->kind != LO_BOX_BUTTON) item = item->parent;
  return item && item->kind == LO_BOX_LISTITEM && item->data ? item : nullptr;
}

// The first line higher than 0 laid out inside a list item is kept for placing the item's marker.
void lo_recordFirstLine(lo_LayoutContext* ctx, lo_Box* container, int height) {
  if (height <= 0 || !ctx->line->first) return;
  // A line inside a BUTTON is the button's own; the button sits on the item's line.
  lo_Box* item = enclosingItem(container);
  if (!item) return;
  lo_BoxList* firstLine = &lo_listItemData(item)->firstLine;
  if (firstLine->first) return;
  lo_boxListCopy(firstLine, ctx->line);
}

// ---- Start and end handlers

// The table a CAPTION box directly follows in the table's outer box, or null.
lo_Box* captionTable(const lo_Box* b) {
  return b->elementId == LO_EL_CAPTION && b->prev && b->prev->kind == LO_BOX_TABLE ? b->prev : nullptr;
}

// A caption is laid out below its table; unless its ALIGN says BOTTOM it changes places with the table.
void placeCaption(lo_Box* table, lo_Box* caption) {
  bool bottom = false;
  if (char* align = caption->node ? lo_getAttrText(caption->node, "ALIGN") : nullptr) {
    bottom = lo_keyIs(align, "BOTTOM");
    E_free(nullptr, align);
  }
  if (bottom) return;
  lo_moveBox(caption, 0, -table->height);
  lo_moveBox(table, 0, caption->height);
}

// An out-of-flow box at its left and top offsets from the inner border edge of the nearest document
// or positioned block; `avail` becomes that box's width less its side margins and borders.
void placePositioned(lo_Box* b, int* avail) {
  const css_Style* s = b->style;
  lo_Box* anchor = lo_positionAnchor(b);
  if (!anchor || !anchor->style) return;
  const css_Style* a = anchor->style;
  b->x = anchor->x + a->margin[CSS_SIDE_LEFT] + a->borderWidth[CSS_SIDE_LEFT] + s->left;
  b->y = anchor->y + a->margin[CSS_SIDE_TOP] + a->borderWidth[CSS_SIDE_TOP] + s->top;
  *avail = anchor->width - a->margin[CSS_SIDE_LEFT] - a->margin[CSS_SIDE_RIGHT] - a->borderWidth[CSS_SIDE_LEFT] -
           a->borderWidth[CSS_SIDE_RIGHT];
}

// The margin-box width a pixel or percentage style width gives in `avail` pixels: the style width
// covers borders, paddings and content; a percentage is taken of the room between the margins.
int styleWidth(const css_Style* s, int avail) {
  const int ml = s->margin[CSS_SIDE_LEFT], mr = s->margin[CSS_SIDE_RIGHT];
  if ((s->sizeUnits & CSS_WIDTH_MASK) == CSS_WIDTH_PX) return ml + s->width + mr;
  return ml + lo_percentOf(avail - ml - mr, s->width) + mr;
}

// A float area of the box's own, new or emptied, as wide as its content.
void ownFloatArea(lo_Box* b) {
  if (b->floats)
    lo_resetFloatArea(b->floats, lo_contentWidth(b));
  else
    b->floats = lo_newFloatArea(b, b->width);  // takes the box's extras off itself
}

void lo_blockStart(lo_LayoutContext* ctx, lo_Box* b) {
  lo_Box* c = lo_containingBlock(b);
  if (!c || !b->style) return;
  css_Style* s = b->style;
  b->height = 0;
  if (ctx->line->first) c->usedHeight = lo_pageLength(int64_t(c->usedHeight) + lo_closeLine(ctx, c));
  if (b->kind == LO_BOX_LISTITEM && b->data) lo_boxListClear(&lo_listItemData(b)->firstLine);
  const Origin o = lo_contentOrigin(c);
  int left = o.x, avail = lo_contentWidth(c);
  const bool rule = b->kind == LO_BOX_RULE;
  if (rule || b->kind == LO_BOX_MARQUEE) {
    const Band band = bandAt(ctx, c, c->usedHeight);
    left = o.x + band.left;
    avail = band.width;
  }
  if (lo_Box* table = captionTable(b)) {
    // A caption spans its table, whichever side it ends up on.
    left = table->x;
    avail = table->width;
  }
  if (!rule && c->usedHeight == 0) s->margin[CSS_SIDE_TOP] = 0;
  lo_Box* sib = b->prev;
  for (lo_Box* p = b; !sib && p->parent && !isBlockFlow(p->parent); p = p->parent) sib = p->parent->prev;
  if (sib && isBlockFlow(sib) && !rule && sib->kind != LO_BOX_RULE && sib->style)
    c->usedHeight -= std::min<int>(s->margin[CSS_SIDE_TOP], sib->style->margin[CSS_SIDE_BOTTOM]);
  const bool outOfFlow = s->position >= CSS_POS_ABSOLUTE;
  b->x = left;
  b->y = lo_pageLength(int64_t(o.y) + c->usedHeight);
  if (outOfFlow) {
    placePositioned(b, &avail);
    if (s->position == CSS_POS_FIXED) {
      // Placed like an absolute block, with the width it was built with and no float area.
      b->usedHeight = 0;
      lo_setPen(ctx, 0);
      return;
    }
  }
  if (s->sizeUnits & CSS_WIDTH_MASK) {
    b->width = styleWidth(s, avail);
  } else if (outOfFlow) {
    const int viewWidth = lo_docData(ctx->document)->frameWidth;
    b->width = std::max(0, std::min(lo_maxContentWidth(ctx, b), viewWidth - b->x));
  } else {
    b->width = avail;
  }
  if (outOfFlow && b->kind != LO_BOX_RULE && b->kind != LO_BOX_MARQUEE) ownFloatArea(b);
  if (!outOfFlow && b->width < avail) {
    const int align = rule ? int(s->textAlign) : (c->style ? int(c->style->textAlign) : int(CSS_ALIGN_UNSET));
    if (align == CSS_ALIGN_CENTER) b->x += (avail - b->width) / 2;
    if (align == CSS_ALIGN_RIGHT) b->x += avail - b->width;
  }
  // A rule inside a list item that has no first line yet is that line: the marker goes beside it.
  if (lo_Box* item = rule ? enclosingItem(b->parent) : nullptr; item && !lo_listItemData(item)->firstLine.first)
    lo_boxListAppend(&lo_listItemData(item)->firstLine, b);
  b->width = std::max(b->width, hExtras(s));
  b->usedHeight = 0;
  lo_setPen(ctx, 0);
}

// Whether the box's element is still being built (the outer box of a table asks its node's box).
bool stillBuilding(const lo_Box* b) {
  const auto* own = b->node ? static_cast<const lo_Box*>(dom_getLayoutBox(b->node)) : nullptr;
  return own && (own->flags & LO_BOXF_OPEN);
}

bool isSizedControl(const lo_Box* b) {
  switch (b->kind) {
    case LO_BOX_TEXTFIELD:
    case LO_BOX_CHECKBOX:
    case LO_BOX_RADIO:
    case LO_BOX_INPUTBUTTON:
    case LO_BOX_SELECT: return true;
    default: return false;
  }
}

// Percentage sizes of a form control or an image: a share of the band's width and of the height
// reference. An image whose other side has no size of its own keeps its picture's aspect ratio.
void percentSizes(lo_Box* b, int bandWidth) {
  const css_Style* s = b->style;
  if (!s) return;
  const uint32_t wu = s->sizeUnits & CSS_WIDTH_MASK, hu = s->sizeUnits & CSS_HEIGHT_MASK;
  const bool byWidth = wu == CSS_WIDTH_PERCENT;
  const bool byHeight = hu == CSS_HEIGHT_PERCENT && lo_heightReference(b);
  if (!byWidth && !byHeight) return;
  const int w = byWidth ? lo_percentOf(bandWidth, s->width) : 0;
  const int h = byHeight ? lo_percentHeight(b, s->height) : 0;
  if (isSizedControl(b)) {
    if (byWidth) b->width = hExtras(s) + w;
    if (byHeight) b->height = vExtras(s) + h;
    return;
  }
  lo_ImageData* d = lo_imageDataOf(b);
  if (!d) return;
  int width = byWidth ? w : d->width, height = byHeight ? h : d->height;
  // Until its picture has come the image's own size is a stand-in that has no aspect to keep.
  const bool natural = d->state == LO_IMAGE_SHOWN && d->naturalWidth > 0 && d->naturalHeight > 0;
  if (byWidth && hu == 0 && natural) height = lo_scaleLength(d->naturalHeight, width, d->naturalWidth);
  if (byHeight && wu == 0 && natural) width = lo_scaleLength(d->naturalWidth, height, d->naturalHeight);
  d->width = width;
  d->height = height;
  lo_sizeImage(b, width, height);
}

void lo_inlineStart(lo_LayoutContext* ctx, lo_Box* b) {
  lo_Box* c = ctx->block;
  if (!c) return;
  const Origin o = lo_contentOrigin(c);
  Band band = bandAt(ctx, c, c->usedHeight);
  if (band.width == 0) band = roomBelow(ctx, c, 1);
  percentSizes(b, band.width);
  if (b->style && b->style->position == CSS_POS_ABSOLUTE) {
    // Out of the line: at its offsets from the content origin.
    lo_moveBox(b, o.x + b->style->left - b->x, o.y + b->style->top - b->y);
    return;
  }
  if (lo_getPen(ctx) != 0) {
    b->x = o.x + lo_getPen(ctx);
  } else {
    b->x = o.x + band.left;
    if (b->kind == LO_BOX_TEXT) lo_stripLeadingSpace(b);
  }
  b->y = lo_pageLength(int64_t(o.y) + c->usedHeight);
  if (b->elementId == LO_EL_BR && b->kind == LO_BOX_PLAIN) {
    lo_handleBreak(ctx, c, b);
    return;
  }
  if (isInlineContainer(b)) return;
  if (b->kind == LO_BOX_TEXT) {
    placeText(ctx, c, b);
    return;
  }
  lo_boxListAppend(ctx->line, b);
  lo_placeOnLine(ctx, c, b);
}

bool isFloatedInlineBlock(const lo_Box* b) {
  return b->style && b->style->floatSide != CSS_FLOAT_NONE && b->style->position < CSS_POS_ABSOLUTE;
}

// A BUTTON: it takes its place on the current line, as wide as its content laid side by side unless
// its style gives a width; its content is laid out on lines of its own.
void lo_inlineBlockStart(lo_LayoutContext* ctx, lo_Box* b) {
  lo_Box* c = ctx->block;
  css_Style* s = b->style;
  if (!c || !s) return;
  const Origin o = lo_contentOrigin(c);
  Band band = bandAt(ctx, c, c->usedHeight);
  if (band.width == 0) band = roomBelow(ctx, c, 1);
  int avail = band.width;
  const bool outOfFlow = s->position >= CSS_POS_ABSOLUTE;
  if (outOfFlow) {
    b->x = o.x + band.left;
    b->y = lo_pageLength(int64_t(o.y) + c->usedHeight);
    placePositioned(b, &avail);
  } else {
    // At the pen: the right end of what the line holds so far.
    b->x = o.x + (lo_getPen(ctx) != 0 ? lo_getPen(ctx) : band.left);
    b->y = lo_pageLength(int64_t(o.y) + c->usedHeight);
  }
  if (s->position != CSS_POS_FIXED) {
    b->width = (s->sizeUnits & CSS_WIDTH_MASK) ? styleWidth(s, avail) : lo_maxContentWidth(ctx, b);
    b->width = std::max(b->width, hExtras(s));
  }
  b->height = 0;
  b->usedHeight = 0;
  ownFloatArea(b);
  if (b->data) {
    lo_boxListClear(&buttonData(b)->line);
    buttonData(b)->penX = 0;
  }
  if (outOfFlow || isFloatedInlineBlock(b)) return;
  lo_boxListAppend(ctx->line, b);
  lo_placeOnLine(ctx, c, b);
}

// A pixel or percentage height raises the block's cursor to it (less the vertical borders and paddings).
void applyStyleHeight(lo_Box* b) {
  const css_Style* s = b->style;
  if ((s->sizeUnits & CSS_HEIGHT_MASK) == CSS_HEIGHT_PX) b->usedHeight = std::max(b->usedHeight, s->height - vInner(s));
  if ((s->sizeUnits & CSS_HEIGHT_MASK) == CSS_HEIGHT_PERCENT && lo_heightReference(b))
    b->usedHeight = std::max(b->usedHeight, lo_percentHeight(b, s->height) - vInner(s));
}

void lo_inlineBlockEnd(lo_LayoutContext* ctx, lo_Box* b) {
  css_Style* s = b->style;
  lo_Box* c = ctx->block;
  if (!s || !c) return;
  applyStyleHeight(b);
  const int floatBottom = b->floats ? lo_getFloatBottom(b->floats) : 0;
  b->height = clampLength(int64_t(std::max(floatBottom, b->usedHeight)) + vExtras(s));
  const Origin o = lo_contentOrigin(c);
  lo_DocumentData* d = lo_docData(ctx->document);
  if (s->position >= CSS_POS_ABSOLUTE) {
    lo_moveBox(b, o.x + s->left - b->x, o.y + s->top - b->y);
    d->contentHeight = std::max(d->contentHeight, b->y + b->height);
    return;
  }
  if (isFloatedInlineBlock(b)) {
    const int side = s->floatSide == CSS_FLOAT_LEFT ? LO_FLOAT_LEFT : LO_FLOAT_RIGHT;
    int fx = 0, fy = 0;
    if (ctx->floats && lo_placeFloat(ctx->floats, c, b->y - o.y, b->width, b->height, side, &fx, &fy) == 0)
      lo_moveBox(b, o.x + fx - b->x, o.y + fy - b->y);
    d->contentHeight = std::max(d->contentHeight, b->y + b->height);
    return;
  }
  // The line keeps the one entry the start made (a second one would move the button twice when the
  // line is aligned); with its final size the button may now have to go to the next line.
  bool onLine = false;
  for (lo_BoxEntry* e = ctx->line->first; e && !onLine; e = e->next) onLine = e->box == b;
  if (!onLine) lo_boxListAppend(ctx->line, b);
  lo_placeOnLine(ctx, c, b);
}

void lo_floatStart(lo_LayoutContext* ctx, lo_Box* b) {
  lo_Box* c = ctx->block;
  if (!c || !ctx->floats) return;
  const Origin o = lo_contentOrigin(c);
  const int side = b->style && b->style->floatSide == CSS_FLOAT_LEFT ? LO_FLOAT_LEFT : LO_FLOAT_RIGHT;
  const int lineHeight = lo_lineHeight(ctx->line);
  int fx = 0, fy = 0;
  if (lo_placeFloat(ctx->floats, c, c->usedHeight + lineHeight, b->width, b->height, side, &fx, &fy) == 0)
    lo_moveBox(b, o.x + fx - b->x, o.y + fy - b->y);
}

void lo_blockEnd(lo_LayoutContext* ctx, lo_Box* b) {
  css_Style* s = b->style;
  if (!s) return;
  if (b->kind == LO_BOX_LISTITEM && b->usedHeight == 0 && isMarker(b->child)) b->usedHeight = b->child->height;
  applyStyleHeight(b);
  const int content = b->usedHeight + vInner(s);
  // The margins of an empty block collapse once, and only when no more content can come to it: a block
  // the parser has not finished looks empty to a layout made while the page loads, and collapsing
  // again would take the top margin off the bottom one a second time.
  if (content == 0 && !(b->flags & LO_BOXF_COLLAPSED) && !stillBuilding(b)) {
    b->flags |= LO_BOXF_COLLAPSED;
    s->margin[CSS_SIDE_BOTTOM] = int16_t(std::max(0, s->margin[CSS_SIDE_BOTTOM] - s->margin[CSS_SIDE_TOP]));
    const int inner = s->borderWidth[CSS_SIDE_LEFT] + s->borderWidth[CSS_SIDE_RIGHT] + s->padding[CSS_SIDE_LEFT] +
                      s->padding[CSS_SIDE_RIGHT];
    if (inner == 0 && (s->margin[CSS_SIDE_LEFT] || s->margin[CSS_SIDE_RIGHT])) {
      s->margin[CSS_SIDE_LEFT] = s->margin[CSS_SIDE_RIGHT] = 0;
      for (lo_Box* a = b->parent; a; a = a->parent)
        if (a->kind == LO_BOX_TABLE || a->kind == LO_BOX_CELL || a->kind == LO_BOX_DOCUMENT) a->flags |= LO_BOXF_DIRTY;
    }
  }
  b->height = std::max(b->height, content + s->margin[CSS_SIDE_TOP] + s->margin[CSS_SIDE_BOTTOM]);
  // A paragraph with a bottom margin right in a cell (through inline boxes only) is the cell's last so
  // far: the cell drops that margin when the paragraph ends its content.
  if (b->elementId == LO_EL_P && s->margin[CSS_SIDE_BOTTOM] > 0) {
    lo_Box* cell = b->parent;
    while (cell && cell->flow == LO_FLOW_INLINE) cell = cell->parent;
    if (cell && cell->kind == LO_BOX_CELL && cell->data) lo_cellData(cell)->lastParagraph = b;
  }
  if (lo_Box* table = captionTable(b)) placeCaption(table, b);
  const lo_Box* table = b->elementId == LO_EL_TABLEWRAP ? b->child : nullptr;
  if (table) b->width = table->width;
  const bool outOfFlow =
      s->position >= CSS_POS_ABSOLUTE || (table && table->style && table->style->position >= CSS_POS_ABSOLUTE);
  lo_Box* c = lo_containingBlock(b);
  const bool floated = !outOfFlow && s->floatSide != CSS_FLOAT_NONE && b->flow == LO_FLOW_BLOCK && c && ctx->floats;
  if (floated) {
    const Origin o = lo_contentOrigin(c);
    const int side = s->floatSide == CSS_FLOAT_LEFT ? LO_FLOAT_LEFT : LO_FLOAT_RIGHT;
    int fx = 0, fy = 0;
    if (lo_placeFloat(ctx->floats, c, b->y - o.y, b->width, b->height, side, &fx, &fy) == 0)
      lo_moveBox(b, o.x + fx - b->x, o.y + fy - b->y);
  }
  if (outOfFlow || floated) {
    lo_DocumentData* d = lo_docData(ctx->document);
    d->contentHeight = std::max(d->contentHeight, b->y + b->height);
  } else if (c) {
    c->usedHeight = lo_pageLength(int64_t(c->usedHeight) + b->height);
  }
}

void lo_inlineEnd(lo_LayoutContext* ctx, lo_Box* b) {
  if (isInlineContainer(b)) {
    if (b->child) {
      lo_updateAncestorBounds(b->child, b->parent);
    } else {
      b->width = std::max(b->width, 0);
      b->height = std::max(b->height, 0);
    }
  }
  if (b->next && b->next->flow == LO_FLOW_BLOCK && ctx->block)
    ctx->block->usedHeight = lo_pageLength(int64_t(ctx->block->usedHeight) + lo_closeLine(ctx, ctx->block));
}

void lo_documentEnd(lo_LayoutContext* ctx, lo_Box* d) {
  lo_alignLine(ctx, d);
  d->usedHeight = lo_pageLength(int64_t(d->usedHeight) + lo_alignLineVertically(ctx, d));
  const int floatBottom = d->floats ? lo_getFloatBottom(d->floats) : 0;
  d->height = std::max(floatBottom, d->usedHeight) + vInner(d->style);
  lo_DocumentData* data = lo_docData(d);
  data->contentHeight = std::max(data->contentHeight, d->height);
}

int lo_closeBoxLine(lo_LayoutContext* ctx, lo_Box* b) {
  if (b->elementId == LO_EL_HEAD) return 0;
  return lo_closeLine(ctx, b);
}

// A list item's marker sits left of the item's first line, its bottom on the line's first box's bottom;
// an item without a line puts it by the height of "A" below its content top.
void lo_placeMarker(lo_Box* item) {
  lo_Box* marker = item->child;
  if (!isListMarker(marker) || !item->data) return;
  const lo_BoxEntry* first = lo_listItemData(item)->firstLine.first;
  int a = 0, bottom = 0;
  if (first) {
    a = first->box->x;
    bottom = first->box->y + first->box->height;
  } else {
    const Origin o = lo_contentOrigin(item);
    a = o.x;
    bottom = o.y + (item->style ? textHeight(item->style->font, "A") : 0);
  }
  // A marker wider than the item's indent stays on the page: it starts at the document's left edge.
  int x = a - marker->width;
  if (lo_Box* d = lo_documentOf(item)) x = std::max(x, d->x);
  lo_moveBox(marker, x - marker->x, bottom - marker->height - marker->y);
}

void lo_sizeTopDocument(lo_Box* d, int width, int height) {
  lo_DocumentData* data = lo_docData(d);
  d->usedHeight = 0;
  d->flags &= uint16_t(~LO_BOXF_DIRTY);
  data->penX = 0;
  data->frameWidth = data->contentWidth = width;
  data->frameHeight = data->contentHeight = height;
  d->width = width;
  d->height = 0;
  if (d->floats) lo_resetFloatArea(d->floats, lo_contentWidth(d));
  lo_boxListClear(&data->line);
}

void startContext(lo_LayoutContext* ctx, lo_Box* d, int force) {
  *ctx = lo_LayoutContext{d, d, d, &lo_docData(d)->line, d->floats, int16_t(force)};
}

}  // namespace

// ---- The pass

void lo_layoutDocument(lo_Box* d, int force) {
  if (!d || d->kind != LO_BOX_DOCUMENT || !d->data) return;
  lo_DocumentData* data = lo_docData(d);
  const int viewWidth = lo_state.setup ? lo_state.setup->viewWidth : data->frameWidth;
  const int viewHeight = lo_state.setup ? lo_state.setup->viewHeight : data->frameHeight;
  lo_LayoutContext ctx;
  for (int pass = 0; pass < 2; ++pass) {
    startContext(&ctx, d, pass == 0 ? force : 0);
    if (!d->parent) lo_sizeTopDocument(d, viewWidth, viewHeight);
    lo_layoutWalk(&ctx, d);
    lo_boxEnd(&ctx, d);
    // An empty block that lost its side margins asks for one more pass with its new width.
    if (!(d->flags & LO_BOXF_DIRTY)) break;
  }
  if (!d->parent) data->frameWidth = viewWidth;
  d->width = std::max(d->width, data->contentWidth);
  d->height = std::max(d->height, data->contentHeight);
  lo_reportViewState(data->session);
}

void lo_layoutWalk(lo_LayoutContext* ctx, lo_Box* root) {
  lo_Box* b = root->child;
  while (b) {
    lo_enterBox(ctx, b);
    bool skip = lo_state.skipChildren != 0;
    lo_state.skipChildren = 0;
    if (b->child && !skip) {
      b = b->child;
      continue;
    }
    for (;;) {
      lo_leaveBox(ctx, b);
      if (b->next) {
        b = b->next;
        break;
      }
      b = b->parent;
      if (!b || b == root) return;
    }
  }
}

// An image's margin box follows its displayed size (its margins may have changed); laid out with it,
// the image shows its picture again rather than the placeholder of a size not yet laid out.
void lo_refreshImage(lo_Box* b) {
  if (lo_ImageData* d = lo_imageDataOf(b)) lo_sizeImage(b, d->width, d->height);
  b->flags &= ~LO_BOXF_RESIZED;
}

void lo_enterBox(lo_LayoutContext* ctx, lo_Box* b) {
  // After a change of the text size setting every style takes the font of its size anew (shared
  // styles more than once); text is then measured again when it is prepared.
  if (lo_state.prevFontSize != lo_state.curFontSize && b->style) lo_setStyleFont(b->style);
  if (isListMarker(b)) return;  // outside the flow: placed when its item is left
  if (isMarker(b)) {
    // A stray item's marker: on the line, as it was measured when it was made.
    lo_boxStart(ctx, b);
    return;
  }
  switch (b->kind) {
    case LO_BOX_PLAIN:
      if (b->elementId != LO_EL_OPTION) lo_boxStart(ctx, b);
      break;
    case LO_BOX_DOCUMENT: lo_enterFrame(ctx, b); break;
    case LO_BOX_FRAMESET: lo_enterFrameset(b); break;
    case LO_BOX_FRAMEBORDER: lo_placeFrameBorder(b); break;
    case LO_BOX_TEXT:
      if (b->data && lo_textData(b)->continuation) break;
      if (b->elementId == LO_EL_MARKER) break;
      lo_prepareText(b);
      lo_boxStart(ctx, b);
      break;
    case LO_BOX_TEXTFIELD:
    case LO_BOX_INPUTBUTTON:
    case LO_BOX_SELECT:
      if (lo_state.prevFontSize != lo_state.curFontSize) lo_measureControl(b);
      lo_boxStart(ctx, b);
      break;
    case LO_BOX_IMAGE:
      lo_refreshImage(b);
      lo_boxStart(ctx, b);
      break;
    default: lo_boxStart(ctx, b); break;
  }
  if (b->kind == LO_BOX_BUTTON && b->data) {
    ctx->lineOwner = b;
    ctx->line = lo_lineOf(b);
  }
  if (isBlockFlow(b)) ctx->block = b;
  if (b->floats) ctx->floats = b->floats;
}

void lo_leaveBox(lo_LayoutContext* ctx, lo_Box* b) {
  if (isListMarker(b)) return;
  if (b->floats && b->kind != LO_BOX_DOCUMENT) ctx->floats = lo_floatAreaOf(b->parent);
  if (isBlockFlow(b)) {
    b->usedHeight = lo_pageLength(int64_t(b->usedHeight) + lo_closeBoxLine(ctx, b));
    ctx->block = lo_containingBlock(b);
  }
  if (b->kind == LO_BOX_LISTITEM) lo_placeMarker(b);
  if (b->kind == LO_BOX_BUTTON && b->data) {
    // Back to the line the button sits on.
    if (lo_Box* owner = lo_lineOwner(b->parent)) {
      ctx->lineOwner = owner;
      ctx->line = lo_lineOf(owner);
    }
  }
  lo_boxEnd(ctx, b);
  if (b->kind == LO_BOX_DOCUMENT) {
    lo_leaveFrame(ctx, b);
    return;
  }
  lo_Box* d = ctx->document;
  if (b->kind == LO_BOX_PLAIN && b->flow == LO_FLOW_INLINE) return;
  if (lo_findElement(b->parent, LO_EL_BUTTON) || lo_findElement(b, LO_EL_MARQUEE)) return;
  lo_DocumentData* data = lo_docData(d);
  if (b->x + b->width > data->contentWidth) {
    const css_Style* s = d->style;
    data->contentWidth =
        b->x + b->width +
        (s ? s->padding[CSS_SIDE_RIGHT] + s->borderWidth[CSS_SIDE_RIGHT] + s->margin[CSS_SIDE_RIGHT] : 0);
  }
}

void lo_boxStart(lo_LayoutContext* ctx, lo_Box* b) {
  if (!b->parent || b->kind == LO_BOX_DOCUMENT) return;
  switch (tablePart(b)) {
    case TablePart::kTable: lo_tableStart(ctx, b); return;
    case TablePart::kRow: lo_rowStart(ctx, b); return;
    case TablePart::kCell: lo_cellStart(ctx, b); return;
    case TablePart::kOther: return;
    case TablePart::kNone: break;
  }
  switch (b->flow) {
    case LO_FLOW_BLOCK:
      if (b->elementId != LO_EL_HEAD) lo_blockStart(ctx, b);
      break;
    case LO_FLOW_INLINE_BLOCK: lo_inlineBlockStart(ctx, b); break;
    case LO_FLOW_INLINE: lo_inlineStart(ctx, b); break;
    case LO_FLOW_FLOAT: lo_floatStart(ctx, b); break;
    default: break;
  }
}

void lo_boxEnd(lo_LayoutContext* ctx, lo_Box* b) {
  switch (tablePart(b)) {
    case TablePart::kTable: lo_tableEnd(ctx, b); return;
    case TablePart::kCell: lo_cellEnd(ctx, b); return;
    case TablePart::kRow:
    case TablePart::kOther: return;
    case TablePart::kNone: break;
  }
  switch (b->kind) {
    case LO_BOX_DOCUMENT: lo_documentEnd(ctx, b); break;
    case LO_BOX_TEXT: lo_inlineEnd(ctx, b); break;
    case LO_BOX_FRAMESET:
    case LO_BOX_FRAMEBORDER:
    case LO_BOX_IMAGE:
    case LO_BOX_TEXTFIELD:
    case LO_BOX_CHECKBOX:
    case LO_BOX_RADIO:
    case LO_BOX_INPUTBUTTON:
    case LO_BOX_SELECT: break;
    default:
      if (b->elementId == LO_EL_HEAD) break;
      if (b->flow == LO_FLOW_INLINE_BLOCK)
        lo_inlineBlockEnd(ctx, b);
      else if (isBlockFlow(b))
        lo_blockEnd(ctx, b);
      else
        lo_inlineEnd(ctx, b);
      break;
  }
}

void lo_resetPen(lo_LayoutContext* ctx) { lo_setPen(ctx, 0); }

int lo_closeLine(lo_LayoutContext* ctx, lo_Box* container) {
  lo_alignLine(ctx, container);
  const int height = lo_alignLineVertically(ctx, container);
  lo_recordFirstLine(ctx, container, height);
  lo_boxListClear(ctx->line);
  lo_setPen(ctx, 0);
  return height;
}

namespace {

// Walks the box's descendants in document order: `enter` answers whether to go into a box's
// children, `leave` is called for every box entered when the walk is done with it.
template <typename Enter, typename Leave>
void walkContent(lo_Box* root, Enter enter, Leave leave) {
  lo_Box* b = root->child;
  while (b) {
    if (enter(b) && b->child) {
      b = b->child;
      continue;
    }
    for (;;) {
      leave(b);
      if (b->next) {
        b = b->next;
        break;
      }
      b = b->parent;
      if (!b || b == root) return;
    }
  }
}

bool isPlainBlock(const lo_Box* b) {
  return b->flow == LO_FLOW_BLOCK && (b->kind == LO_BOX_PLAIN || b->kind == LO_BOX_LIST) && b->style;
}
bool hasPixelWidth(const lo_Box* b) { return b->style && (b->style->sizeUnits & CSS_WIDTH_MASK) == CSS_WIDTH_PX; }

// A nested table's width for its container's measuring: its minimum or maximum against the content
// width of its containing block, at least its pixel width with its side margins.
int tableWidth(lo_LayoutContext* ctx, lo_Box* table, bool maximum) {
  int mn = 0, mx = 0;
  lo_Box* c = lo_containingBlock(table);
  lo_tableGetMinMax(ctx, table, &mn, &mx, c ? lo_contentWidth(c) : 0);
  if (hasPixelWidth(table))
    return std::max(mn,
                    table->style->width + table->style->margin[CSS_SIDE_LEFT] + table->style->margin[CSS_SIDE_RIGHT]);
  return maximum ? mx : mn;
}

}  // namespace

int lo_maxContentWidth(lo_LayoutContext* ctx, lo_Box* box) {
  int line = 0, extras = 0, widest = 0;
  auto closeLine = [&] {
    widest = std::max(widest, line + extras);
    line = 0;
  };
  auto enter = [&](lo_Box* b) {
    if (b->kind == LO_BOX_TABLE) {
      closeLine();
      widest = std::max(widest, tableWidth(ctx, b, true) + extras);
      return false;
    }
    if (b->kind == LO_BOX_RULE) {
      closeLine();
      if (hasPixelWidth(b)) widest = std::max(widest, b->style->width + extras);
      return false;
    }
    if (b->flow == LO_FLOW_INLINE_BLOCK) {
      line += hasPixelWidth(b) ? styleWidth(b->style, 0) : lo_maxContentWidth(ctx, b);
      return false;
    }
    if (isPlainBlock(b)) {
      closeLine();
      const css_Style* s = b->style;
      if (hasPixelWidth(b)) {
        widest = std::max(widest, s->width + hExtras(s) + extras);
        return false;
      }
      extras += hExtras(s);
    } else if (b->kind == LO_BOX_PLAIN && b->elementId == LO_EL_BR) {
      closeLine();
    } else if (isMarker(b)) {
      if (!isListMarker(b)) line += b->width;  // a stray item's marker sits on the line
    } else if (b->kind == LO_BOX_TEXT) {
      if (b->data && !lo_textData(b)->continuation) lo_prepareText(b);
      if (b->data && !lo_textData(b)->continuation) line += b->width;
    } else if (b->kind != LO_BOX_PLAIN || !isInlineContainer(b)) {
      if (b->flow == LO_FLOW_INLINE || b->flow == LO_FLOW_FLOAT) line += b->width;
    }
    return true;
  };
  auto leave = [&](lo_Box* b) {
    if (isPlainBlock(b) && !hasPixelWidth(b)) {
      closeLine();
      extras -= hExtras(b->style);
    }
  };
  walkContent(box, enter, leave);
  return std::max(widest, line) + hExtras(box->style);
}

int lo_minContentWidth(lo_LayoutContext* ctx, lo_Box* box) {
  int extras = 0, widest = 0;
  lo_Box* doc = lo_documentOf(box);
  const bool cjk = doc && doc->data && lo_docData(doc)->charCode != 0;
  auto take = [&](int w) { widest = std::max(widest, w + extras); };
  auto enter = [&](lo_Box* b) {
    if (isMarker(b)) {
      if (!isListMarker(b)) take(b->width);  // a stray item's marker sits on the line
      return false;
    }
    if (b->kind == LO_BOX_TEXT) {
      if (!b->data || lo_textData(b)->continuation) return false;
      lo_prepareText(b);
      const lo_TextData* t = lo_textData(b);
      const fnt_Obj* font = b->style ? b->style->font : nullptr;
      if (cjk) {
        take(std::min(b->width, measure(font, "AA", 2)));
      } else if (const void* blank = std::memchr(t->text, ' ', size_t(t->length))) {
        take(measure(font, t->text, int(static_cast<const char*>(blank) - t->text) + 1));
      } else {
        take(b->width);
      }
      return false;
    }
    if (b->kind == LO_BOX_TABLE) {
      take(tableWidth(ctx, b, false));
      return false;
    }
    if (b->kind == LO_BOX_RULE) {
      if (hasPixelWidth(b)) take(b->style->width);
      return false;
    }
    if (b->kind != LO_BOX_PLAIN && (b->flow == LO_FLOW_INLINE || b->flow == LO_FLOW_FLOAT)) {
      take(b->width);
      return false;
    }
    if (b->flow == LO_FLOW_INLINE_BLOCK) {
      take(hasPixelWidth(b) ? styleWidth(b->style, 0) : lo_minContentWidth(ctx, b));
      return false;
    }
    if (b->kind == LO_BOX_PLAIN && b->flow == LO_FLOW_INLINE && b->style && b->style->whiteSpace != CSS_WS_NORMAL) {
      take(lo_maxContentWidth(ctx, b));
      return false;
    }
    if (b->kind == LO_BOX_PLAIN && b->flow == LO_FLOW_BLOCK && b->style) {
      if (hasPixelWidth(b)) take(b->style->width + hExtras(b->style));
      extras += hExtras(b->style);
    }
    return true;
  };
  auto leave = [&](lo_Box* b) {
    if (b->kind == LO_BOX_PLAIN && b->flow == LO_FLOW_BLOCK && b->style && b->elementId != LO_EL_MARKER)
      extras -= hExtras(b->style);
  };
  walkContent(box, enter, leave);
  return widest + hExtras(box->style);
}

lo_Box* lo_positionAnchor(lo_Box* box) {
  lo_Box* anchor = box->parent;
  while (anchor && anchor->kind != LO_BOX_DOCUMENT &&
         !(isBlockFlow(anchor) && anchor->style && anchor->style->position))
    anchor = anchor->parent;
  return anchor;
}

lo_Box* lo_heightReference(lo_Box* box) {
  for (lo_Box* a = box ? box->parent : nullptr; a; a = a->parent) {
    if (a->kind == LO_BOX_TABLE || a->flow == LO_FLOW_INLINE_BLOCK) return nullptr;
    if (a->kind == LO_BOX_DOCUMENT) return a;
    if (a->style && (a->style->sizeUnits & CSS_HEIGHT_MASK) == CSS_HEIGHT_PX) return a;
  }
  return nullptr;
}

int lo_percentHeight(lo_Box* box, int percent) {
  lo_Box* ref = lo_heightReference(box);
  if (!ref) return 0;
  const int64_t base = ref->kind == LO_BOX_DOCUMENT && ref->data ? lo_docData(ref)->frameHeight : ref->style->height;
  return lo_percentOf(base, percent);
}

lo_FloatArea* lo_floatAreaOf(lo_Box* box) {
  while (box && !box->floats) box = box->parent;
  return box ? box->floats : nullptr;
}

// ---- Text

int lo_fitText(const fnt_Obj* font, const char* text, int length, int available, int lineWidth, int* outWidth) {
  int left = available, taken = 0, wordStart = 0, pos = 0;
  int firstWidth = -1, firstEnd = 0;
  auto take = [&](int from, int to) {
    const int w = measure(font, text + from, to - from);
    if (firstWidth < 0) {
      firstWidth = w;
      firstEnd = to;
    }
    if (w > left) return false;
    left -= w;
    taken = to;
    return true;
  };
  bool stopped = false;
  while (pos < length && !stopped) {
    uint32_t c = 0;
    const int n = drw_utf8Next(text, pos, length, &c);
    if (n == 0) break;
    const int next = pos + n;
    if (c == ' ' || isBreakChar(c)) {
      if (pos > wordStart && !take(wordStart, pos)) {
        stopped = true;
        break;
      }
      if (!take(pos, next)) {
        stopped = true;
        break;
      }
      wordStart = next;
    } else if (c == '-') {
      if (!take(wordStart, next)) {
        stopped = true;
        break;
      }
      wordStart = next;
    }
    pos = next;
  }
  if (!stopped && pos > wordStart) take(wordStart, pos);
  if (outWidth) *outWidth = available - left;
  if (taken == 0) {
    if (outWidth) *outWidth = std::max(firstWidth, 0);
    if (lineWidth >= 0 && firstWidth > lineWidth) return firstEnd;
  }
  return taken;
}

lo_Box* lo_splitText(lo_Box* text, int available, int lineWidth, int* outWidth) {
  if (!text->parent || !text->data) return nullptr;
  lo_TextData* t = lo_textData(text);
  if (t->length == 0) return nullptr;
  const fnt_Obj* font = text->style ? text->style->font : nullptr;
  const int keep = lo_fitText(font, t->text, t->length, available - hExtras(text->style), lineWidth, outWidth);
  if (keep <= 0 || keep >= t->length) return nullptr;
  char* rest = lo_copyText(t->text + keep, t->length - keep);
  if (!rest) return nullptr;
  // The run keeps its buffer, cut short where the rest begins (one copy a split, not two).
  const int oldWidth = text->width, oldLength = t->length, oldEnd = t->selEnd;
  const char cut = t->text[keep];
  t->text[keep] = 0;
  t->length = keep;
  lo_measureText(text);
  lo_Box* piece = lo_newTextPiece(text, rest, oldLength - keep, oldWidth - text->width + hExtras(text->style));
  if (!piece) {
    // No memory for the piece: the run gets its whole text back rather than losing the rest.
    t->text[keep] = cut;
    t->length = oldLength;
    lo_measureText(text);
    return nullptr;
  }
  if (oldEnd > keep) {
    lo_textData(piece)->selEnd = oldEnd - keep;
    t->selEnd = keep;
  }
  return piece;
}

namespace {

bool isPiece(lo_Box* b) { return b && b->kind == LO_BOX_TEXT && b->data && lo_textData(b)->continuation; }

// Appends a piece's text to a run's text being joined in buf (m bytes so far, room for the piece and
// one blank): one blank is dropped where both sides have one, one put back where layout stripped it.
void appendPiece(char* buf, int* m, lo_TextData* t, const lo_TextData* p) {
  const bool tBlank = *m > 0 && buf[*m - 1] == ' ';
  int drop = 0, insert = 0;
  if (!p->strippedBlank || tBlank) {
    if (tBlank && p->length > 0 && p->text[0] == ' ') drop = 1;
  } else {
    insert = 1;
  }
  const int before = *m;
  *m -= drop;
  if (insert) buf[(*m)++] = ' ';
  if (t->selEnd == before && p->selStart == 0 && p->selEnd > 0) t->selEnd = *m + p->selEnd;
  std::memcpy(buf + *m, p->text, size_t(p->length));
  *m += p->length;
}

void dropPiece(lo_Box* text, lo_Box* piece) {
  lo_unlinkBox(piece);
  if (lo_Box* d = lo_documentOf(text)) lo_boxListRemove(&lo_docData(d)->line, piece);
  lo_freeBox(piece);
}

void replaceText(lo_TextData* t, char* buf, int m) {
  buf[m] = 0;
  E_free(nullptr, t->text);
  t->text = buf;
  t->length = m;
}

}  // namespace

bool lo_joinText(lo_Box* text, lo_Box* piece) {
  lo_TextData* t = lo_textData(text);
  const lo_TextData* p = lo_textData(piece);
  auto* buf = static_cast<char*>(E_malloc(nullptr, size_t(t->length) + size_t(p->length) + 2));
  if (!buf) return false;
  std::memcpy(buf, t->text, size_t(t->length));
  int m = t->length;
  appendPiece(buf, &m, t, p);
  replaceText(t, buf, m);
  dropPiece(text, piece);
  return true;
}

bool lo_restoreSpace(lo_Box* text) {
  lo_TextData* t = lo_textData(text);
  if (!t->strippedBlank) return false;
  auto* restored = static_cast<char*>(E_malloc(nullptr, size_t(t->length) + 2));
  if (!restored) return false;
  restored[0] = ' ';
  std::memcpy(restored + 1, t->text, size_t(t->length) + 1);
  E_free(nullptr, t->text);
  t->text = restored;
  ++t->length;
  t->strippedBlank = 0;
  return true;
}

void lo_prepareText(lo_Box* text) {
  if (!text->data) return;
  lo_TextData* t = lo_textData(text);
  bool changed = lo_restoreSpace(text);
  // All pieces go back in one buffer: joining them one by one would copy the run once a piece.
  size_t room = size_t(t->length) + 1;
  for (lo_Box* p = text->next; isPiece(p); p = p->next) room += size_t(lo_textData(p)->length) + 1;
  if (isPiece(text->next)) {
    changed = true;
    if (auto* buf = static_cast<char*>(E_malloc(nullptr, room))) {
      std::memcpy(buf, t->text, size_t(t->length));
      int m = t->length;
      while (isPiece(text->next)) {
        appendPiece(buf, &m, t, lo_textData(text->next));
        dropPiece(text, text->next);
      }
      replaceText(t, buf, m);
    } else {
      while (isPiece(text->next) && lo_joinText(text, text->next)) {
      }
    }
  }
  if (changed || lo_state.prevFontSize != lo_state.curFontSize) lo_measureText(text);
  t->continuation = 0;
}

void lo_stripLeadingSpace(lo_Box* text) {
  if (!text->data || (text->style && text->style->whiteSpace == CSS_WS_PRE)) return;
  lo_TextData* t = lo_textData(text);
  if (t->length == 0 || t->text[0] != ' ') return;
  std::memmove(t->text, t->text + 1, size_t(t->length));
  --t->length;
  t->strippedBlank = 1;
  lo_measureText(text);
}

void lo_measureText(lo_Box* box) {
  const lo_TextData* t = lo_textData(box);
  int w = 0, h = 0;
  if (box->style && box->style->font) fnt_getTextExtent(box->style->font, t->text, t->length, &w, &h);
  if (w == 0) h = 0;
  if (h > 0) h += kTextExtraHeight;
  box->width = w + hExtras(box->style);
  box->height = h == 0 ? 0 : h + vExtras(box->style);
}

namespace {

// Moves the box alone and widens the document's content extent to its moved edges.
void moveOne(lo_Box* b, lo_Box* doc, int dx, int dy) {
  b->x += dx;
  b->y += dy;
  if (doc) {
    lo_DocumentData* d = lo_docData(doc);
    d->contentWidth = std::max(d->contentWidth, b->x + b->width);
    d->contentHeight = std::max(d->contentHeight, b->y + b->height);
  }
}

// A SELECT's options stay where they are.
lo_Box* firstMovedChild(const lo_Box* b) { return b->elementId == LO_EL_SELECT ? nullptr : b->child; }

void moveBelow(lo_Box* box, lo_Box* doc, int dx, int dy) {
  lo_Box* b = firstMovedChild(box);
  while (b) {
    moveOne(b, doc, dx, dy);
    if (lo_Box* c = firstMovedChild(b)) {
      b = c;
      continue;
    }
    while (b != box && !b->next) b = b->parent;
    if (b == box) return;
    b = b->next;
  }
}

}  // namespace

void lo_moveBox(lo_Box* box, int dx, int dy) {
  lo_Box* doc = lo_documentOf(box->parent);
  moveOne(box, doc, dx, dy);
  moveBelow(box, doc, dx, dy);
}

void lo_moveChildren(lo_Box* box, int dx, int dy) { moveBelow(box, lo_documentOf(box), dx, dy); }
