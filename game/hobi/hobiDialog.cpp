// The message dialog (see hobiDialog.h). Its record belongs to the window task, which clears it at
// every mode entry and exit; its sprites are built again at every mode entry.
#include "game/hobi/hobiDialog.h"

#include <cstring>

#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobi2DInternal.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoSfx.h"
#include "gxo/gxo2d/Gxo2D.h"

using namespace hobi2d;

namespace {

constexpr int32_t kLines = 7;
// Ten bytes more than kLineLimit: room for a mark hanging past the limit and for the terminator.
constexpr int32_t kLineBytes = 50;
constexpr int32_t kLineLimit = 40;

// Filled by hobiOpenDialog and stepped through its states by hobiDialogUpdate. The close calls
// only leave a request in closeReq and quiet. kind and cursor outlive the close, so the answer can
// still be read once the state is back at 0, until the next open or ClearDialog.
struct Dialog {
  hobiFrame frame;
  char line[kLines][kLineBytes];
  float lineX[kLines];
  float lineY;
  float labelY;
  int16_t kind;
  uint8_t hold;
  uint8_t quiet;
  int32_t lineCount;
  int32_t cursor;
  int32_t button[2];
  int32_t state;
  int32_t closeReq;
};
Dialog gDialog = [] {
  Dialog d{};
  for (int32_t& id : d.frame.sprite) id = -1;
  d.button[0] = d.button[1] = -1;
  return d;
}();
int16_t gClosingCounter;

// By use these are the picture under the cursor and the picture of the other choice, not fixed to
// yes and no: ShowCursorCells swaps them when the cursor moves.
constexpr float kYesCell[4] = {192, 16, 240, 32};
constexpr float kNoCell[4] = {192, 32, 240, 48};

void SetCell(int32_t id, const float* c) { SetUV(id, c[0], c[1], c[2], c[3]); }

void ShowButtons(bool on) {
  const int kind = gDialog.kind;
  Show(gDialog.button[0], on && (kind == HOBI_DIALOG_BUTTON || kind == HOBI_DIALOG_YES_NO));
  Show(gDialog.button[1], on && kind == HOBI_DIALOG_YES_NO);
}

void ShowCursorCells() {
  const bool yes = gDialog.cursor == 0;
  SetCell(gDialog.button[0], yes ? kYesCell : kNoCell);
  SetCell(gDialog.button[1], yes ? kNoCell : kYesCell);
}

// Must agree with CloseSound: circle goes with sound 0 for yes/no, cross with sound 2 for the
// other kinds.
int32_t CloseBit(int kind) { return kind == HOBI_DIALOG_YES_NO ? QUJ_PAD_CIRCLE : QUJ_PAD_CROSS; }
int32_t CloseSound(int kind) { return kind == HOBI_DIALOG_YES_NO ? 0 : 2; }

void Warn(const char* separator, const char* message) {
  GxoPrintf("\n");
  GxoPrintf("%s", separator);
  GxoPrintf("%s", message);
  GxoPrintf("%s", separator);
  GxoPrintf("\n");
}

// Splits the text into at most seven lines of at most 40 bytes (a mark that may not begin a line
// hangs at the end of a full line; a two-byte character is never split). Returns the line count.
int32_t Split(const char* text) {
  std::memset(gDialog.line, 0, sizeof gDialog.line);
  int32_t line = 0, len = 0;
  const char* p = text;
  while (*p) {
    // Tested before the line limit, so a <n> straight after 40 bytes starts just one new line.
    if (std::strncmp(p, "<n>", 3) == 0) {
      p += 3;
      if (++line >= kLines) break;
      len = 0;
      continue;
    }
    const uint8_t c = uint8_t(*p);
    // Bytes 0x20 to 0x7E stand alone; others take the next byte with them, unless the text ends
    // there. The end test keeps the copy from running past the terminator.
    const int32_t bytes = (c >= 0x20 && c <= 0x7E) || p[1] == 0 ? 1 : 2;
    // With 39 bytes in the line a two-byte character would make 41, so it goes whole to the next
    // line.
    if (len + bytes > kLineLimit) {
      // the line is full: a mark that may not begin a line hangs at its end
      const int32_t k = hobiCheckKinsoku(c, uint8_t(p[1]));
      // Strictly less than 50, which leaves the last byte as the zero from the memset.
      if (k > 0 && len + k < kLineBytes) {
        std::memcpy(&gDialog.line[line][len], p, size_t(k));
        p += k;
      }
      // A text that ends with the hanging mark must not open an empty line after it.
      if (!*p) break;
      if (++line >= kLines) break;
      len = 0;
      // Nothing was consumed unless a mark hung, so the same character is tried again at the start
      // of the new line.
      continue;
    }
    std::memcpy(&gDialog.line[line][len], p, size_t(bytes));
    len += bytes;
    p += bytes;
  }
  // line reaches 7 when the text asks for an eighth line; what is left of it is dropped. An empty
  // text gives one empty line.
  if (line >= kLines) {
    Warn("/*--------------------------------------*/\n", " Warning! Dialog - line overed the limit! \n");
    return kLines;
  }
  return line + 1;
}

void Draw() {
  for (int32_t i = 0; i < gDialog.lineCount; i++) {
    hobiPrintf("%s", gDialog.lineX[i], gDialog.lineY + 24.0f * i, gDialog.frame.box.depth + 2, gDialog.line[i]);
  }
  if (gDialog.kind == HOBI_DIALOG_YES_NO) {
    hobiDrawString("はい", 184, gDialog.labelY);
    hobiDrawString("いいえ", 256, gDialog.labelY);
  }
}

}  // namespace

// Ends an open dialog at once, without the closing frames or a sound. The sprite numbers are
// forgotten here, so hobiDialogInit has to build the sprites before the next open.
void hobi2d::ClearDialog() {
  std::memset(&gDialog, 0, sizeof gDialog);
  for (int32_t& id : gDialog.frame.sprite) id = -1;
  gDialog.button[0] = gDialog.button[1] = -1;
  gClosingCounter = 0;
}

void hobiDialogInit() {
  // Width and height come first, then x, y and depth: 288 wide from x 96 is centred on 240. Each
  // open lays the box out again.
  const hobiBox box = {288, 88, 96, 80, -5};
  const hobiColor colour = {1, 1, 1, 0.8f};
  const int32_t tex = hobiWinTexture[HOBI_TEX_WINDOWS];
  hobiCreateFrame(&gDialog.frame, 3, tex, &box, &colour);
  const float white[4] = {1, 1, 1, 1};
  gDialog.button[0] = Sprite(176, 144, 48, 16, 192, 16, 240, 32, white, tex, -4);
  gDialog.button[1] = Sprite(256, 144, 48, 16, 192, 32, 240, 48, white, tex, -4);
}

void hobiOpenDialog(const char* text, int32_t kind, int32_t hold) {
  // Also refuses during the closing states, so a caller must wait for 0 before opening the next
  // dialog.
  if (gDialog.state != HOBI_DIALOG_NONE) return;
  if (!text) {
    Warn("/*-----------------------------------------*/\n", " Warning! in hobiOpenDialog() - str is NULL! \n");
    text = "NULL";
  }
  kind = kind < HOBI_DIALOG_BUTTON ? HOBI_DIALOG_BUTTON : kind > HOBI_DIALOG_NO_BUTTON ? HOBI_DIALOG_NO_BUTTON : kind;
  gDialog.kind = int16_t(kind);
  const int32_t lines = Split(text);
  gDialog.lineCount = lines;
  int32_t longest = 0;
  for (int32_t i = 0; i < lines; i++) {
    int32_t len = int32_t(std::strlen(gDialog.line[i]));
    // Hanging marks stay out of the centring and the box width. A line of 20 bytes is 160 pixels
    // wide and starts at x 160.
    if (len > kLineLimit) len = kLineLimit;
    gDialog.lineX[i] = 240.0f - float(len * 8) / 2.0f;
    if (len > longest) longest = len;
  }
  // Up to 32 bytes fit the smallest box (32 * 8 + 32 = 288); a full line of 40 needs 352.
  const float w = longest < 33 ? 288.0f : float(longest * 8 + 32);
  float h;
  if (lines > 2) {
    // Two lines fit the base height and each further one adds 24: seven lines with a button take 5
    // * 24 + 88 = 208, so the top is at 136 - 104 = 32.
    h = float((lines - 2) * 24 + (kind == HOBI_DIALOG_NO_BUTTON ? 72 : 88));
  } else if (kind == HOBI_DIALOG_NO_BUTTON) {
    h = lines == 1 ? 64.0f : 72.0f;
  } else {
    h = 88.0f;
  }
  const float top = 136.0f - h / 2.0f;
  hobiSetFrameW(&gDialog.frame, w);
  hobiSetFrameX(&gDialog.frame, 240.0f - w / 2.0f);
  hobiSetFrameH(&gDialog.frame, h);
  hobiSetFrameY(&gDialog.frame, top);
  gDialog.lineY = top + (lines == 1 ? 40.0f : 32.0f);
  const float buttonY = top + h - 24.0f;
  gDialog.labelY = buttonY + 16.0f;
  if (kind == HOBI_DIALOG_BUTTON) {
    // Kinds 0 and 1 share this sprite, so size and cell are set again at each open. 64 wide from
    // 208 is centred on 240, as is the yes/no pair from 176 to 304.
    Move(gDialog.button[0], 208, buttonY);
    Size(gDialog.button[0], 64, 16);
    SetUV(gDialog.button[0], 160, 128, 224, 144);
    SetAlpha(gDialog.button[0], 1.0f);
  } else if (kind == HOBI_DIALOG_YES_NO) {
    Move(gDialog.button[0], 176, buttonY);
    Size(gDialog.button[0], 48, 16);
    SetCell(gDialog.button[0], kYesCell);
    Move(gDialog.button[1], 256, buttonY);
    Size(gDialog.button[1], 48, 16);
    SetCell(gDialog.button[1], kNoCell);
    SetAlpha(gDialog.button[0], 1.0f);
    SetAlpha(gDialog.button[1], 1.0f);
  }
  // Resets to yes, so kmhobiSetDialog2Select has an effect only when called after the open.
  gDialog.cursor = 0;
  // Nothing is shown yet; the next hobiDialogUpdate shows the frame and plays the sound.
  gDialog.state = HOBI_DIALOG_OPENING;
  gDialog.hold = uint8_t(hold ? 1 : 0);
  gDialog.quiet = 0;
  gDialog.closeReq = 0;
}

int32_t kmhobiCloseDialog() {
  // Just a request, which may come while the dialog is still opening: the update reaches OPEN
  // first and starts closing one frame later.
  if (gDialog.state == HOBI_DIALOG_OPENING || gDialog.state == HOBI_DIALOG_OPEN) gDialog.closeReq = 1;
  return 1;
}

int32_t hobiCloseDialogQuiet() {
  if (gDialog.state == HOBI_DIALOG_OPENING || gDialog.state == HOBI_DIALOG_OPEN) {
    gDialog.closeReq = 1;
    gDialog.quiet = 1;
  }
  return 1;
}

int32_t hobiGetDialogStat() { return gDialog.state; }
int32_t kmhobiGetDialog2Select() { return gDialog.cursor; }
void kmhobiSetDialog2Select(int32_t yes) {
  // The argument runs opposite to the cursor: 1 gives cursor 0 (yes), any other value gives cursor
  // 1 (no).
  gDialog.cursor = yes == 1 ? 0 : 1;
  ShowCursorCells();
}

void kmhobiOpenDialog1(const char* text) { hobiOpenDialog(text, 0, 0); }
void kmhobiOpenDialog1Hold(const char* text) { hobiOpenDialog(text, 0, 1); }
void kmhobiOpenDialog2(const char* text) { hobiOpenDialog(text, 1, 0); }
void kmhobiOpenDialog2Hold(const char* text) { hobiOpenDialog(text, 1, 1); }
void kmhobiOpenDialog3(const char* text) { hobiOpenDialog(text, 2, 0); }
void kmhobiOpenDialog3Hold(const char* text) { hobiOpenDialog(text, 2, 1); }
void kmhobiOpenDialogKind(const char* text, int32_t kind) { hobiOpenDialog(text, kind, 0); }
int32_t kmhobiCloseDialog1() { return kmhobiCloseDialog(); }
int32_t kmhobiCloseDialog2() { return kmhobiCloseDialog(); }
int32_t kmhobiCloseDialog3() { return kmhobiCloseDialog(); }
int32_t kmhobiGetDialog1Stat() { return gDialog.state; }
int32_t kmhobiGetDialog2Stat() { return gDialog.state; }
int32_t kmhobiGetDialog3Stat() { return gDialog.state; }

void hobiGetDialogLayout(hobiDialogLayout* out) {
  const hobiBox& b = gDialog.frame.box;
  out->w = b.w, out->h = b.h, out->x = b.x, out->y = b.y;
  out->lines = gDialog.lineCount;
  for (int i = 0; i < kLines; i++) {
    out->lineX[i] = gDialog.lineX[i];
    // Points into the dialog's own record, so the text changes with the next open or ClearDialog.
    out->line[i] = gDialog.line[i];
  }
  out->lineY = gDialog.lineY;
  out->buttonY = gDialog.labelY - 16.0f;
}

void hobiDialogUpdate() {
  const int kind = gDialog.kind;
  switch (gDialog.state) {
    case HOBI_DIALOG_OPENING:
      GxoPlaySE(6);
      hobiShowFrame(&gDialog.frame, 1);
      ShowButtons(true);
      gDialog.state = HOBI_DIALOG_OPEN;
      gClosingCounter = 0;
      break;
    case HOBI_DIALOG_OPEN:
      hobiShowFrame(&gDialog.frame, 1);
      ShowButtons(true);
      if (gDialog.hold == 0 && (qujPadState.pressed[0] & uint32_t(CloseBit(kind)))) {
        gDialog.closeReq = 1;
        GxoPlaySE(CloseSound(kind));
      }
      if (gDialog.closeReq) {
        // A button press has already played this sound above. A held dialog ignores the button, so
        // its sound is played here when a close call ends it, unless that call was the quiet one.
        if (gDialog.quiet == 0 && gDialog.hold == 1) GxoPlaySE(CloseSound(kind));
        gDialog.state = HOBI_DIALOG_CLOSING;
      } else if (kind == HOBI_DIALOG_YES_NO) {
        if (qujPadState.pressed[0] & QUJ_PAD_LEFT) {
          gDialog.cursor = 0;
        } else if (qujPadState.pressed[0] & QUJ_PAD_RIGHT) {
          gDialog.cursor = 1;
        }
        ShowCursorCells();
      }
      break;
    case HOBI_DIALOG_CLOSING:
      // four frames: three still shown, the fourth hides it
      if (++gClosingCounter >= 3) {
        if (gDialog.quiet) {
          gDialog.quiet = 0;
        } else {
          GxoPlaySE(6);
        }
        hobiShowFrame(&gDialog.frame, 0);
        ShowButtons(false);
        gDialog.state = HOBI_DIALOG_CLOSED;
        gClosingCounter = 0;
        return;
      }
      break;
    // CLOSED lasts for one update, so a polling caller can see it before the state returns to 0.
    case HOBI_DIALOG_CLOSED:
      gDialog.hold = 0;
      gDialog.closeReq = 0;
      gDialog.state = HOBI_DIALOG_NONE;
      return;
    default: return;
  }
  Draw();
}
