// The browser keypad window module.
#include "game/comm/hobiBrowserKeyboard.h"

#include <cstring>

#include "game/comm/commSprites.h"
#include "game/field/qujPad.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"

namespace {

// Runs a numeric keypad from one static record, gPad, which holds the value, the cursor and the
// sprite handles. Each update moves the cursor and, on circle, turns the key under it into a new
// value or a result code that the opener polls. Closing is spread over updates: the close call
// hides the sprites, an update frees them once the body is off the screen, and the just-closed
// state lasts until the update after that.
constexpr char kTextureName[] = "hobi_brws_kbd";
constexpr char kTexturePath[] = "disc0:/PSP_GAME/USRDIR/data/window/2d/bro_kb.gim";
constexpr int32_t kTextureSection = 8;
constexpr int32_t kDigits = 4, kMaxValue = 9999, kFields = 6;
constexpr int32_t kColumns = 5, kRows = 4;
constexpr int32_t kRowDelete = 2, kRowEnter = 3;  // row 2: delete (column 0), cancel (column 1)
constexpr int32_t kColumnDelete = 0, kColumnCancel = 1;

enum Sprite : int32_t { SPRITE_BODY, SPRITE_CURSOR, SPRITE_LABEL, SPRITE_DIGIT, SPRITE_COUNT = SPRITE_DIGIT + kDigits };

struct Keypad {
  int32_t sprite[SPRITE_COUNT];
  int32_t field;
  int32_t value;
  int32_t digit[kDigits];  // ones first
  int32_t digits;
  float x, y;
  int32_t column, row;
  int32_t result;
  int32_t state;
  bool closeRequest;
  int32_t tex;
};
Keypad gPad;

// Forgets the handles without freeing them, so it may run only while nothing is held: at start-up
// and from an open in the closed state. Handles become -1 because 0 would pass the tests for a
// valid one.
void Clear() {
  std::memset(&gPad, 0, sizeof gPad);
  comm::SetAll(gPad.sprite, SPRITE_COUNT, -1);
  gPad.tex = -1;
}

// The digit sprites rebuilt from the value: no leading zeros, one digit for 0.
void SetDigits() {
  // Ones come out first: 205 gives the digits 5, 0, 2 and a count of 3. The loop body runs once
  // even for 0, which yields the single digit 0.
  int32_t v = gPad.value;
  gPad.digits = 0;
  do {
    gPad.digit[gPad.digits++] = v % 10;
    v /= 10;
  } while (v > 0 && gPad.digits < kDigits);
  for (int32_t i = 0; i < kDigits; i++) {
    const int32_t s = gPad.sprite[SPRITE_DIGIT + i];
    if (s < 0) continue;
    const float d = float(gPad.digit[i]);
    Gxo2DSetSpriteUV(s, 8.0f * d, 96.0f, 8.0f * d + 8.0f, 112.0f);
    // Entries past the count may still hold digits of an earlier value, so they are hidden. The
    // state test is why the open sets its state before it calls SetDigits.
    comm::Show(s, i < gPad.digits && gPad.state == HOBI_BROWSER_KEYPAD_OPEN && !gPad.closeRequest);
  }
}

void PlaceCursor() {
  const int32_t s = gPad.sprite[SPRITE_CURSOR];
  if (s < 0) return;
  // Digit keys lie 18 apart and take the square cursor; the keys of the lower rows lie 45 apart
  // and take the wide one, so position, size and picture have to change together.
  if (gPad.row < kRowDelete) {
    Gxo2DSetSpritePos(s, gPad.x + 18.0f * float(gPad.column), gPad.y + 21.0f + 18.0f * float(gPad.row));
    Gxo2DSetSpriteSize(s, 24.0f, 24.0f);
    Gxo2DSetSpriteUV(s, 48.0f, 128.0f, 72.0f, 152.0f);
  } else {
    Gxo2DSetSpritePos(s, gPad.x + 45.0f * float(gPad.column), gPad.y + 21.0f + 18.0f * float(gPad.row) + 2.0f);
    Gxo2DSetSpriteSize(s, 48.0f, 24.0f);
    Gxo2DSetSpriteUV(s, 0.0f, 128.0f, 48.0f, 152.0f);
  }
}

void MoveCursor() {
  int32_t& c = gPad.column;
  int32_t& r = gPad.row;
  if (comm::Pressed(QUJ_PAD_UP)) {
    r--;
    // Going up from cancel lands on the rightmost digit column; from delete the column stays 0.
    if (r == kRowDelete - 1 && c == kColumnCancel) c = kColumns - 1;
  }
  if (comm::Pressed(QUJ_PAD_DOWN)) {
    r++;
    // Five columns fold into two keys: columns 0 to 2 lead to delete, 3 and 4 to cancel.
    if (r == kRowDelete) c = c <= 2 ? kColumnDelete : kColumnCancel;
    // No key lies under delete, so the cursor stays on row 2 there; enter is reached only from
    // cancel.
    if (r == kRowEnter && c == kColumnDelete) r = kRowDelete;
  }
  if (comm::Pressed(QUJ_PAD_LEFT) && r != kRowEnter) c--;
  if (comm::Pressed(QUJ_PAD_RIGHT)) {
    c++;
    if (r >= kRowDelete && c > kColumnCancel) c = kColumnCancel;
  }
  // The steps above may leave the grid by one, such as row -1 or 4; clamping stops the cursor at
  // the edge instead of wrapping it.
  c = c < 0 ? 0 : c >= kColumns ? kColumns - 1 : c;
  r = r < 0 ? 0 : r >= kRows ? kRows - 1 : r;
  PlaceCursor();
}

void PressKey() {
  if (gPad.row < kRowDelete) {
    const int32_t d = gPad.column + kColumns * gPad.row;
    // A full value has its ones digit replaced: 1234 and key 7 give 1237. A shorter one gets the
    // digit appended, 12 becoming 127, so the value cannot pass 9999.
    gPad.value = gPad.digits == kDigits ? gPad.value / 10 * 10 + d : gPad.value * 10 + d;
    SetDigits();
    gPad.result = HOBI_BROWSER_KEYPAD_NONE;
  } else if (gPad.row == kRowDelete && gPad.column == kColumnDelete) {
    gPad.value = gPad.digits == 1 ? 0 : gPad.value / 10;
    SetDigits();
    gPad.result = HOBI_BROWSER_KEYPAD_DELETE;
  } else if (gPad.row == kRowDelete) {
    // Cancel and enter only leave a code; the opener has to close the keypad. The code stays until
    // the next key press or open.
    gPad.result = HOBI_BROWSER_KEYPAD_CANCEL;
  } else {
    gPad.result = HOBI_BROWSER_KEYPAD_ENTER;
  }
}

}  // namespace

void hobiBrowserKeypadOpen(int32_t field, int32_t value, float x, float y) {
  if (gPad.state != HOBI_BROWSER_KEYPAD_CLOSED) return;
  Clear();
  gPad.field = field < 1 ? 1 : field > kFields ? kFields : field;
  gPad.value = value < 0 ? 0 : value > kMaxValue ? kMaxValue : value;
  gPad.x = x;
  gPad.y = y;
  gPad.tex = GxoEntry2DTexture(kTextureName, kTexturePath, GXO_MEM_SECTION, kTextureSection);
  const int32_t t = gPad.tex;
  gPad.sprite[SPRITE_BODY] = comm::Sprite(x, y, 104.0f, 96.0f, 0.0f, 0.0f, 104.0f, 96.0f, t, -10.0f);
  const float n = float(gPad.field);
  // Field n takes the n-th 16-wide cell: field 3 shows U 32 to 48.
  gPad.sprite[SPRITE_LABEL] =
      comm::Sprite(x + 29.0f, y + 1.0f, 16.0f, 16.0f, (n - 1) * 16, 112.0f, n * 16, 128.0f, t, -9.0f);
  for (int32_t i = 0; i < kDigits; i++)
    gPad.sprite[SPRITE_DIGIT + i] =
        comm::Sprite(x + 70.0f - 8.0f * float(i), y + 1.0f, 8.0f, 16.0f, 0.0f, 96.0f, 8.0f, 112.0f, t, -9.0f);
  gPad.sprite[SPRITE_CURSOR] = comm::Sprite(x, y + 21.0f, 24.0f, 24.0f, 48.0f, 128.0f, 72.0f, 152.0f, t, -9.0f, 0.6f);
  gPad.state = HOBI_BROWSER_KEYPAD_OPEN;
  comm::Show(gPad.sprite[SPRITE_BODY], true);
  comm::Show(gPad.sprite[SPRITE_CURSOR], true);
  comm::Show(gPad.sprite[SPRITE_LABEL], true);
  SetDigits();
}

void hobiBrowserKeypadClose() {
  if (gPad.state != HOBI_BROWSER_KEYPAD_OPEN) return;
  comm::ShowAll(gPad.sprite, SPRITE_COUNT, false);
  gPad.closeRequest = true;
}

int32_t hobiBrowserKeypadResult() { return gPad.result; }
int32_t hobiBrowserKeypadValue() { return gPad.value; }
int32_t hobiBrowserKeypadState() { return gPad.state; }
void hobiBrowserKeypadCursor(int32_t* column, int32_t* row) {
  *column = gPad.column;
  *row = gPad.row;
}

void hobiBrowserKeyboardLoad() {}
void hobiBrowserKeyboardInit() { Clear(); }
void hobiBrowserKeyboardTerm() {}

void hobiBrowserKeyboardUpdate() {
  if (gPad.state == HOBI_BROWSER_KEYPAD_OPEN && !gPad.closeRequest) {
    MoveCursor();
    // The move comes first, so a circle pressed in the same frame acts on the key just reached.
    if (comm::Pressed(QUJ_PAD_CIRCLE)) PressKey();
  } else if (gPad.state == HOBI_BROWSER_KEYPAD_OPEN) {
    const int32_t body = gPad.sprite[SPRITE_BODY];
    // Sprites and texture are kept until the body reports that it is no longer displayed, so
    // nothing still on the screen loses its picture.
    if (body >= 0 && Gxo2DGetSpriteDisp(body)) return;
    comm::ReleaseAll(gPad.sprite, SPRITE_COUNT);
    if (gPad.tex >= 0) Gxo3DReleaseTexture(gPad.tex);
    gPad.tex = -1;
    gPad.state = HOBI_BROWSER_KEYPAD_JUST_CLOSED;
  } else if (gPad.state == HOBI_BROWSER_KEYPAD_JUST_CLOSED) {
    gPad.closeRequest = false;
    gPad.state = HOBI_BROWSER_KEYPAD_CLOSED;
  }
}
