// Find in page (see FindText.h).
#include "browser/host/view/FindText.h"

#include <cstring>

#include "browser/host/os/EMem.h"

namespace {

// One box's share of a match. The list runs in document order, and the selection offsets
// themselves live in the box's text data.
struct Piece {
  Piece* next;
  Piece* prev;
  lo_Box* box;
};

// What a repeated search resumes from: the last match's end going forward, its start going
// backward. The box pointers are not owned and are used again by the next call, so find_reset must
// run before those boxes go away.
struct Remembered {
  lo_Box* root = nullptr;
  lo_Box* firstBox = nullptr;
  int startOffset = 0;
  lo_Box* lastBox = nullptr;
  int endOffset = 0;
  char* text = nullptr;
} gR;

// While its kind entry is null, find_text returns 0 before touching a box.
find_BoxOps gOps{};
Piece* gHead = nullptr;
Piece* gTail = nullptr;

// The search of one call.
struct Search {
  lo_Box* root;
  const uint8_t* text;
  int n;
  int caseSensitive;
};

bool isText(lo_Box* b) { return gOps.kind(b) == FIND_BOX_TEXT; }

// Drops the pending pieces: their boxes' selections become 0, 0.
void dropPieces() {
  while (gHead) {
    Piece* p = gHead;
    gHead = p->next;
    if (find_TextData* t = gOps.textData(p->box)) t->selectionStart = t->selectionEnd = 0;
    E_free(nullptr, p);
  }
  gTail = nullptr;
}

// A backward search meets the last box first and adds at the head, so gHead is the match's first
// box in either direction.
bool addPiece(lo_Box* box, int start, int end, bool atHead) {
  auto* p = static_cast<Piece*>(E_malloc(nullptr, sizeof(Piece)));
  if (!p) return false;
  *p = Piece{nullptr, nullptr, box};
  if (atHead) {
    p->next = gHead;
    (gHead ? gHead->prev : gTail) = p;
    gHead = p;
  } else {
    p->prev = gTail;
    (gTail ? gTail->next : gHead) = p;
    gTail = p;
  }
  find_TextData* t = gOps.textData(box);
  t->selectionStart = start;
  t->selectionEnd = end;
  return true;
}

// m is how many bytes earlier boxes already matched. The result is the new total: s.n for a full
// match, less when the box ended mid-match, 0 for none. Running out of box counts as success so
// far, so "wor" at a box's end can go on with "ld" in the next.
int matchForward(const Search& s, lo_Box* b, int from, int m) {
  const find_TextData* t = gOps.textData(b);
  if (!t || !t->text) return 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(t->text);
  for (int p = from < 0 ? 0 : from; p < t->length; ++p) {
    int k = 0;
    while (m + k < s.n && p + k < t->length && find_charEqual(bytes[p + k], s.text[m + k], s.caseSensitive)) ++k;
    if (m + k == s.n || p + k == t->length) {
      if (k > 0 && !addPiece(b, p, p + k, false)) return FIND_NO_MEMORY;
      return m + k;
    }
    if (m > 0) return 0;  // a continuation must start at the box's first byte
  }
  return 0;
}

// Mirror of matchForward: end is exclusive and m counts bytes matched from the text's tail. For
// "cat" with m = 1, the comparison begins at 'a'.
int matchBackward(const Search& s, lo_Box* b, int end, int m) {
  const find_TextData* t = gOps.textData(b);
  if (!t || !t->text) return 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(t->text);
  if (end < 0 || end > t->length) end = t->length;
  for (int q = end; q >= 1; --q) {
    int k = 0;
    while (m + k < s.n && q - k > 0 && find_charEqual(bytes[q - 1 - k], s.text[s.n - 1 - m - k], s.caseSensitive)) ++k;
    if (m + k == s.n || q - k == 0) {
      if (k > 0 && !addPiece(b, q - k, q, true)) return FIND_NO_MEMORY;
      return m + k;
    }
    if (m > 0) return 0;  // a continuation must end at the box's last byte
  }
  return 0;
}

lo_Box* lastChild(lo_Box* b) {
  lo_Box* c = gOps.firstChild(b);
  while (c && gOps.nextSibling(c)) c = gOps.nextSibling(c);
  return c;
}

// The walk over the box tree; offset -1 means "from the box's end" (backward) or its start.
int walk(const Search& s, lo_Box* b, int offset, bool backward) {
  int m = 0;
  lo_Box* (*const sibling)(lo_Box*) = backward ? gOps.previousSibling : gOps.nextSibling;
  for (;;) {
    if (isText(b)) {
      const int r = backward ? matchBackward(s, b, offset, m) : matchForward(s, b, offset, m);
      if (r < 0) return r;
      if (r == s.n) return 1;
      // Example: "aab" over the boxes "aa" and "ab". Both bytes of the first box match, then the
      // second box fails at 'a' against 'b'. Restarting at offset 1 takes one 'a' from the first
      // box and "ab" from the second.
      if (r == 0 && gHead) {
        // A match that ran in from earlier boxes did not go on: search again just past where it began.
        lo_Box* from = backward ? gTail->box : gHead->box;
        const find_TextData* t = gOps.textData(from);
        // Read before dropPieces, which zeroes these offsets.
        const int restart = backward ? t->selectionEnd - 1 : t->selectionStart + 1;
        dropPieces();
        m = 0;
        b = from;
        if (backward ? restart > 0 : restart < t->length) {
          offset = restart;
          continue;
        }
      } else {
        m = r;
      }
    } else {
      // A box that isn't text breaks a match, so a match spans only adjacent sibling text boxes.
      dropPieces();
      m = 0;
    }
    lo_Box* child = backward ? lastChild(b) : gOps.firstChild(b);
    // Nested frames are stepped over; the contents of a frame are searched only when it is the
    // root.
    if (child && (gOps.kind(b) != FIND_BOX_FRAME || b == s.root)) {
      dropPieces();
      m = 0;
      b = child;
      offset = -1;
      continue;
    }
    if (b == s.root) return 0;
    if (lo_Box* next = sibling(b)) {
      b = next;
      offset = -1;
      continue;
    }
    dropPieces();
    m = 0;
    // Climbs to the nearest ancestor with a sibling in the search direction. Reaching the root
    // ends the search without wrapping.
    lo_Box* a = gOps.parent(b);
    while (a && a != s.root && !sibling(a)) a = gOps.parent(a);
    if (!a || a == s.root) return 0;
    b = sibling(a);
    offset = -1;
  }
}

// Each side has three consecutive entries; succeed reads the sides as 0 top, 1 right, 2 bottom, 3
// left.
int edgeSum(const int16_t e[12], int side) { return e[side * 3] + e[side * 3 + 1] + e[side * 3 + 2]; }

// The smallest scroll that shows low to high, or one that aligns low when the range doesn't fit.
// With low 500, high 520, scroll 100 and view 300 it gives 120; with high 900 it gives 400.
int scrollDelta(int low, int high, int scroll, int view) {
  if (low < scroll) return low - scroll;
  if (scroll + view >= high) return 0;
  return high - low < view ? high - (scroll + view) : low - scroll;
}

// Needs a non-empty piece list. The pieces stay afterwards, keeping the match marked until the
// next search or reset.
void succeed(lo_Box* root) {
  lo_Box* first = gHead->box;
  lo_Box* last = gTail->box;
  int fx = 0, fy = 0, fw = 0, fh = 0, lx = 0, ly = 0, lw = 0, lh = 0;
  gOps.bounds(first, &fx, &fy, &fw, &fh);
  gOps.bounds(last, &lx, &ly, &lw, &lh);
  int16_t fe[12] = {}, le[12] = {};
  gOps.edges(first, fe);
  gOps.edges(last, le);
  const int left = fx + edgeSum(fe, 3), top = fy + edgeSum(fe, 0);
  const int right = lx + lw - edgeSum(le, 1), bottom = ly + lh - edgeSum(le, 2);
  int sx = 0, sy = 0, vw = 0, vh = 0;
  gOps.getFrameScroll(root, &sx, &sy);
  gOps.getFrameViewSize(root, &vw, &vh);
  const int dx = scrollDelta(left, right, sx, vw), dy = scrollDelta(top, bottom, sy, vh);
  if (dx || dy) gOps.scrollFrameBy(root, dx, dy);
  gOps.invalidateBox(root);
  gR.root = root;
  gR.firstBox = first;
  gR.startOffset = gOps.textData(first)->selectionStart;
  gR.lastBox = last;
  gR.endOffset = gOps.textData(last)->selectionEnd;
}

}  // namespace

void find_setBoxOps(const find_BoxOps* ops) { gOps = ops ? *ops : find_BoxOps{}; }

// Folds ASCII letters only; other bytes, including those of multibyte UTF-8 characters, must be
// identical.
int find_charEqual(uint8_t a, uint8_t b, int caseSensitive) {
  if (!caseSensitive) {
    if (a >= 'a' && a <= 'z') a = uint8_t(a - 32);
    if (b >= 'a' && b <= 'z') b = uint8_t(b - 32);
  }
  return a == b;
}

void find_reset() {
  dropPieces();
  if (gR.text) E_free(nullptr, gR.text);
  gR = Remembered{};
}

int find_text(lo_Box* frame, const char* text, int backward, int caseSensitive) {
  if (!frame || !text || !gOps.kind) return 0;
  lo_Box* start = frame;
  int offset = -1;
  // The same text in the same frame continues from the last match, in whichever direction is asked
  // now.
  if (frame == gR.root && gR.text && strcmp(text, gR.text) == 0) {
    if (backward ? gR.firstBox : gR.lastBox) {
      start = backward ? gR.firstBox : gR.lastBox;
      offset = backward ? gR.startOffset : gR.endOffset;
    }
  } else {
    find_reset();
    const size_t n = strlen(text);
    gR.text = static_cast<char*>(E_malloc(nullptr, n + 1));
    if (!gR.text) return FIND_NO_MEMORY;
    memcpy(gR.text, text, n + 1);
  }
  // The previous match's marks go: a new search starts with no pieces.
  dropPieces();
  gR.root = frame;
  const Search s{frame, reinterpret_cast<const uint8_t*>(text), int(strlen(text)), caseSensitive};
  const int result = s.n == 0 ? 0 : walk(s, start, offset, backward != 0);
  if (result == 1) {
    succeed(frame);
    return 1;
  }
  // The text is kept but the position is forgotten, so repeating a failed search starts again from
  // the frame.
  gR.firstBox = gR.lastBox = nullptr;
  gR.startOffset = gR.endOffset = 0;
  return result;
}
