// List boxes, item numbering and list markers.
#include "browser/layout/LoList.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "browser/host/os/EMem.h"
#include "browser/host/view/Draw.h"
#include "browser/layout/LoElements.h"
#include "browser/layout/LoTask.h"

namespace {

constexpr int kLetters = 26;
// The thousands row of the numeral table stops at MMM, so from 4000 on the leading digit would
// silently vanish; lo_markerText writes such numbers in decimal instead.
constexpr int kRomanLimit = 3999;
constexpr int kListIndentEms = 4;

// Answers 0 while no setup is loaded, which makes the list indent and the gap after a marker 0.
int emWidth() { return lo_state.setup ? lo_state.setup->emWidth : 0; }

int textHeight(const css_Style* s, const char* text) {
  int w = 0, h = 0;
  if (s->font) fnt_getTextExtent(s->font, text, int(std::strlen(text)), &w, &h);
  return h;
}

// The list box's common start: margins, an empty record; NULL (box removed) on no memory.
lo_Box* newList(dom_Node* node, lo_Box* parent, lo_Box* after, int elementId) {
  // The box is already linked into the tree here, so a failure to get its record has to unlink it
  // before freeing it.
  lo_Box* box = lo_newListBox(node, parent, after, elementId);
  if (!box) return nullptr;
  auto* data = static_cast<lo_ListData*>(E_calloc(nullptr, sizeof(lo_ListData)));
  if (!data) {
    lo_unlinkBox(box);
    lo_freeBox(box);
    return nullptr;
  }
  box->data = data;
  css_Style* s = box->style;
  s->margin[CSS_SIDE_LEFT] = lo_clamp16(kListIndentEms * emWidth());
  s->margin[CSS_SIDE_TOP] = s->margin[CSS_SIDE_BOTTOM] = lo_clamp16(textHeight(s, "m"));
  return box;
}

// Roman numeral of 1..3999, digit by digit from the thousands down.
void romanNumeral(int n, bool upper, char* out) {
  static const char* const kDigits[4][10] = {
      {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"},
      {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"},
      {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"},
      {"", "M", "MM", "MMM", "", "", "", "", "", ""},
  };
  // 1994 gives the digits 1, 9, 9, 4 and so M, CM, XC, IV. The table has ten columns, so n / 1000
  // must stay a single digit. The longest result, for 3888, is 15 letters.
  const int digits[4] = {n / 1000, n / 100 % 10, n / 10 % 10, n % 10};
  for (int place = 3; place >= 0; --place)
    for (const char* p = kDigits[place][digits[3 - place]]; *p; ++p) *out++ = upper ? *p : char(*p - 'A' + 'a');
  *out = 0;
}

// Bijective base-26 numeral: 1 A, 26 Z, 27 AA.
void letterNumeral(int n, char first, char* out) {
  // Even INT_MAX takes only seven letters.
  char reversed[16];
  int len = 0;
  // The 1 taken off before both the division and the remainder is what leaves the system without a
  // zero digit. For 28: 27 % 26 gives B and 27 / 26 leaves 1, which gives A and ends the loop;
  // reversed, this reads AB.
  for (unsigned v = unsigned(n); v > 0; v = (v - 1) / kLetters) reversed[len++] = char(first + (v - 1) % kLetters);
  for (int i = 0; i < len; ++i) out[i] = reversed[len - 1 - i];
  out[len] = 0;
}

}  // namespace

int lo_listType(dom_Node* element) {
  char* type = lo_getAttrText(element, "TYPE");
  if (!type) return LO_MARKER_NOT_GIVEN;
  static const struct {
    const char* value;
    int kind;
  } kExact[] = {{"1", LO_MARKER_DECIMAL},
                {"A", LO_MARKER_UPPER_ALPHA},
                {"a", LO_MARKER_LOWER_ALPHA},
                {"I", LO_MARKER_UPPER_ROMAN},
                {"i", LO_MARKER_LOWER_ROMAN}};
  int kind = LO_MARKER_NOT_GIVEN;
  for (const auto& e : kExact)
    if (std::strcmp(type, e.value) == 0) kind = e.kind;
  if (kind == LO_MARKER_NOT_GIVEN) {
    if (lo_keyIs(type, "CIRCLE"))
      kind = LO_MARKER_CIRCLE;
    else if (lo_keyIs(type, "SQUARE"))
      kind = LO_MARKER_SQUARE;
    else if (lo_keyIs(type, "DISC"))
      kind = LO_MARKER_DISC;
  }
  E_free(nullptr, type);
  return kind;
}

// Takes the number of the last item before this one, so a VALUE of 7 makes the next item 8. An
// item that is not in the list is numbered after its last entry.
int lo_itemNumber(lo_Box* list, lo_Box* item) {
  if (!list || list->elementId != LO_EL_OL || !list->data) return 1;
  int previous = 0;
  for (lo_BoxEntry* e = lo_listData(list)->items.first; e && e->box != item; e = e->next)
    if (e->box->data) previous = lo_listItemData(e->box)->number;
  // Stays at INT_MAX, since adding 1 would overflow a signed int.
  if (previous != 0) return previous == INT_MAX ? INT_MAX : previous + 1;
  const int start = lo_listData(list)->start;
  return start != 0 ? start : 1;
}

char* lo_markerText(int number, int kind) {
  char numeral[32];
  const bool roman = kind == LO_MARKER_UPPER_ROMAN || kind == LO_MARKER_LOWER_ROMAN;
  // Zero and negative numbers have no letter or roman form and fall through to decimal, as do the
  // bullet kinds: an OL item with TYPE=DISC is still numbered.
  if ((kind == LO_MARKER_UPPER_ALPHA || kind == LO_MARKER_LOWER_ALPHA) && number > 0)
    letterNumeral(number, kind == LO_MARKER_UPPER_ALPHA ? 'A' : 'a', numeral);
  else if (roman && number > 0 && number <= kRomanLimit)
    romanNumeral(number, kind == LO_MARKER_UPPER_ROMAN, numeral);
  else
    std::snprintf(numeral, sizeof numeral, "%d", number);
  const size_t len = std::strlen(numeral);
  auto* text = static_cast<char*>(E_malloc(nullptr, len + 2));
  if (!text) return nullptr;
  std::memcpy(text, numeral, len);
  text[len] = '.';
  text[len + 1] = 0;
  return text;
}

lo_Box* lo_newMarker(dom_Node*, lo_Box* itemBox, char* text, int kind) {
  // The text and the record are freed on failure, also when it ends the task in its out-of-memory path.
  E_Held heldText(text);
  void* data = text ? E_calloc(nullptr, sizeof(lo_TextData)) : E_calloc(nullptr, sizeof(lo_BulletData));
  E_Held heldData(data);
  lo_Box* box = data ? lo_newBox(nullptr, 1) : nullptr;
  if (!box) return nullptr;
  lo_insertBox(box, itemBox, nullptr);
  box->flow = LO_FLOW_INLINE;
  box->elementId = LO_EL_MARKER;
  // From here the box owns the record; the plain pointer data stays valid for filling it in below.
  box->data = heldData.release();
  lo_initStyle(box);
  css_Style* s = box->style;
  s->margin[CSS_SIDE_RIGHT] = lo_clamp16(emWidth());
  if (text) {
    box->kind = LO_BOX_TEXT;
    for (int16_t& w : s->borderWidth) w = 0;
    auto* t = static_cast<lo_TextData*>(data);
    t->text = static_cast<char*>(heldText.release());
    t->length = int(std::strlen(text));
    t->sizeIndex = uint8_t(s->fontSize);
    // Measured last, because the size depends on the text, its length and the style set above.
    lo_measureText(box);
  } else {
    box->kind = LO_BOX_IMAGE;
    auto* b = static_cast<lo_BulletData*>(data);
    // Any other kind becomes a disc, for example a UL item with TYPE=A.
    b->picture = kind == LO_MARKER_CIRCLE   ? LO_BULLET_CIRCLE
                 : kind == LO_MARKER_SQUARE ? LO_BULLET_SQUARE
                                            : LO_BULLET_DISC;
    b->state = LO_IMAGE_READY;
    b->side = textHeight(s, "A");
    // The width includes the right margin: a side of 12 and an em of 10 give 22.
    box->width = b->side + s->margin[CSS_SIDE_RIGHT];
    box->height = b->side;
  }
  return box;
}

// Needs the item's parent link intact, since the list is found through it; otherwise the list
// would keep an entry for a freed box.
void lo_freeListRecord(lo_Box* box) {
  if (!box->data) return;
  if (box->kind == LO_BOX_LIST) {
    lo_boxListClear(&lo_listData(box)->items);
  } else if (box->kind == LO_BOX_LISTITEM) {
    lo_boxListClear(&lo_listItemData(box)->firstLine);
    // The item leaves its list's item list when it goes before the list does.
    lo_Box* list = lo_findListAncestor(box->parent);
    if (list && list->data) lo_boxListRemove(&lo_listData(list)->items, box);
  }
}

lo_Box* lo_buildOrderedList(dom_Node* node, lo_Box* parent, lo_Box* after) {
  lo_Box* box = newList(node, parent, after, LO_EL_OL);
  if (!box) return nullptr;
  lo_ListData* data = lo_listData(box);
  data->start = lo_getAttrInt(node, "START");
  // A negative START counts as absent, so numbering begins at 1.
  if (data->start < 0) data->start = 0;
  data->markerKind = lo_listType(node);
  if (data->markerKind == LO_MARKER_NOT_GIVEN) data->markerKind = LO_MARKER_DECIMAL;
  lo_cascade(node, box);
  return box;
}

lo_Box* lo_buildUnorderedList(dom_Node* node, lo_Box* parent, lo_Box* after) {
  // The enclosing UL, looked up before the new box joins the tree.
  lo_Box* outer = parent;
  while (outer && !(outer->kind == LO_BOX_LIST && outer->elementId == LO_EL_UL)) outer = outer->parent;
  lo_Box* box = newList(node, parent, after, LO_EL_UL);
  if (!box) return nullptr;
  lo_ListData* data = lo_listData(box);
  data->markerKind = LO_MARKER_DISC;
  if (outer && outer->data) {
    // Relies on disc, circle and square being 0, 1 and 2: a list inside a circle list gets
    // squares, and one inside a square list wraps round to discs.
    data->markerKind = lo_listData(outer)->markerKind + 1;
    if (data->markerKind > LO_MARKER_SQUARE) data->markerKind = LO_MARKER_DISC;
  }
  const int type = lo_listType(node);
  // Only bullet kinds are accepted, which keeps a UL's kind within 0 to 2 for the step above in
  // nested lists.
  if (type == LO_MARKER_DISC || type == LO_MARKER_CIRCLE || type == LO_MARKER_SQUARE) data->markerKind = type;
  lo_cascade(node, box);
  return box;
}

lo_Box* lo_buildListItem(dom_Node* node, lo_Box* parent, lo_Box* after) {
  lo_Box* box = lo_newRecordBlock(node, parent, after, sizeof(lo_ListItemData));
  if (!box) return nullptr;
  box->kind = LO_BOX_LISTITEM;
  lo_ListItemData* data = lo_listItemData(box);
  lo_Box* list = lo_findListAncestor(box->parent);
  if (list && !list->data) list = nullptr;
  // The item joins the list before it is numbered; lo_itemNumber stops on reaching it, so it does
  // not count itself.
  bool listed = list && lo_boxListAppend(&lo_listData(list)->items, box);
  int kind = lo_listType(node);
  char* text = nullptr;
  bool textFailed = false;
  if (!list) {
    kind = LO_MARKER_DISC;
  } else {
    if (kind == LO_MARKER_NOT_GIVEN) kind = lo_listData(list)->markerKind;
    if (list->elementId == LO_EL_OL) {
      int value = lo_getAttrInt(node, "VALUE");
      if (value <= 0) value = lo_itemNumber(list, box);
      // Stored so that the following items count on from it, also after an explicit VALUE.
      data->number = value;
      text = lo_markerText(value, kind);
      // Tells a failed allocation from a bullet item, whose text is NULL on purpose; without it,
      // lo_newMarker would give a numbered item a bullet.
      textFailed = text == nullptr;
    }
  }
  if (textFailed || !lo_newMarker(node, box, text, kind)) {
    // The entry goes first, while the list is at hand, so that it never points to the freed box.
    // The text needs no freeing here, as lo_newMarker took it over.
    if (listed) lo_boxListRemove(&lo_listData(list)->items, box);
    lo_unlinkBox(box);
    lo_freeBox(box);
    return nullptr;
  }
  lo_cascade(node, box);
  return box;
}
