// The profile entry module (see hobiProfileWin.h): the kana keyboard, the name and nickname windows,
// the birthday window and the sex and blood type windows. One static record each, cleared at every
// mode entry; each window is built hidden by its open call, shown by its first frame and taken down by
// the frame after its close call.
#include "game/menu/hobiProfileWin.h"

#include <cstring>

#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobi2DInternal.h"
#include "game/state/hobiSmallData.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoWnn.h"

using namespace hobi2d;

namespace {

// Text is handled as two-byte Shift-JIS cells, so each literal in the marks and tables must
// compile to two bytes plus a terminator or the cell helpers below misread it.
constexpr char kSpace[] = "　";  // the full-width space: a blank cell
constexpr char kVoiced[] = "゛";
constexpr char kSemiVoiced[] = "゜";

const float kWhite[4] = {1, 1, 1, 1};
const hobiColor kFrameColour = {1, 1, 1, 0.8f};

// Looked up when a window is built, so the textures must be loaded before an open call, not before
// init.
int32_t KbTex() { return hobiWinTexture[HOBI_TEX_KB_ELMNT]; }
int32_t WinTex() { return hobiWinTexture[HOBI_TEX_WINDOWS]; }

// hobiBox takes the size before the position. The corner is the frame's outer edge and contents
// start 8 further in: a frame at x 88 has its first cell at 96. Frames stay at depth -20, contents
// use -19 to -17.
void NewFrame(hobiFrame* frame, float x, float y, float w, float h) {
  const hobiBox box = {w, h, x, y, -20};
  hobiCreateFrame(frame, 3, WinTex(), &box, &kFrameColour);
}

// A frame record that holds no sprites.
void NoFrame(hobiFrame* frame) {
  // The records are zeroed with memset first, and here it is -1, not 0, that stands for no sprite.
  for (int32_t& id : frame->sprite) id = -1;
}

void NoSprites(int32_t* ids, int32_t n) {
  for (int32_t i = 0; i < n; i++) ids[i] = -1;
}
// Ids of -1 are passed on unchanged: the nickname keyboard has no fifth button and the sex window
// fills only two of its five choices, yet whole arrays are hidden and released.
void ShowAll(const int32_t* ids, int32_t n, bool on) {
  for (int32_t i = 0; i < n; i++) Show(ids[i], on);
}
void ReleaseAll(int32_t* ids, int32_t n) {
  for (int32_t i = 0; i < n; i++) Release(ids[i]);
}

bool Pressed(uint32_t bit) { return (qujPadState.pressed[0] & bit) != 0; }

// A two-byte cell of a text.
bool CellEmpty(const char* cell) { return cell[0] == 0 && cell[1] == 0; }
// Cells lie inside longer strings, so exactly two bytes are compared; a string compare would run
// on into the next cell.
bool CellIs(const char* cell, const char* c) { return cell[0] == c[0] && cell[1] == c[1]; }
// Taking a character back leaves a full-width space and clearing leaves zeros, so both count as
// blank.
bool CellBlank(const char* cell) { return CellEmpty(cell) || CellIs(cell, kSpace); }
void PutCell(char* cell, const char* c) {
  // No terminator is written. The arrays are one byte longer than their cells and zeroed at open,
  // and that last byte must stay zero.
  cell[0] = c[0];
  cell[1] = c[1];
}

// ---- Keyboard

// The characters of the keyboard: kana pages (hiragana rows 0-4, katakana rows 5-9), letters and digits.
const char* const hobiKanaTable[13][15] = {
    {"あ", "い", "う", "え", "お", "は", "ひ", "ふ", "へ", "ほ", "ぁ", "ぃ", "ぅ", "ぇ", "ぉ"},
    {"か", "き", "く", "け", "こ", "ま", "み", "む", "め", "も", "っ", "ゃ", "ゅ", "ょ", "　"},
    {"さ", "し", "す", "せ", "そ", "や", "ゆ", "よ", "　", "　", "　", "゜", "゛", "　", "　"},
    {"た", "ち", "つ", "て", "と", "ら", "り", "る", "れ", "ろ", "　", "ー", "？", "！", "　"},
    {"な", "に", "ぬ", "ね", "の", "わ", "を", "ん", "　", "　", "　", "　", "　", "　", "　"},
    {"ア", "イ", "ウ", "エ", "オ", "ハ", "ヒ", "フ", "ヘ", "ホ", "ァ", "ィ", "ゥ", "ェ", "ォ"},
    {"カ", "キ", "ク", "ケ", "コ", "マ", "ミ", "ム", "メ", "モ", "ッ", "ャ", "ュ", "ョ", "　"},
    {"サ", "シ", "ス", "セ", "ソ", "ヤ", "ユ", "ヨ", "　", "　", "　", "゜", "゛", "　", "　"},
    {"タ", "チ", "ツ", "テ", "ト", "ラ", "リ", "ル", "レ", "ロ", "　", "ー", "？", "！", "　"},
    {"ナ", "ニ", "ヌ", "ネ", "ノ", "ワ", "ヲ", "ン", "　", "　", "　", "　", "　", "　", "　"},
    {"Ａ", "Ｂ", "Ｃ", "Ｄ", "Ｅ", "Ｆ", "Ｇ", "Ｈ", "Ｉ", "Ｊ", "Ｋ", "Ｌ", "Ｍ", "　", "　"},
    {"Ｎ", "Ｏ", "Ｐ", "Ｑ", "Ｒ", "Ｓ", "Ｔ", "Ｕ", "Ｖ", "Ｗ", "Ｘ", "Ｙ", "Ｚ", "　", "　"},
    {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９", "　", "　", "　", "　", "　"},
};

// The cells without a character, the same on both kana pages.
constexpr int8_t kBlankCells[24][2] = {
    {14, 1}, {8, 2},  {9, 2},  {10, 2}, {13, 2}, {14, 2}, {10, 3}, {14, 3}, {8, 4},  {9, 4},  {10, 4}, {11, 4},
    {12, 4}, {13, 4}, {14, 4}, {13, 5}, {14, 5}, {13, 6}, {14, 6}, {10, 7}, {11, 7}, {12, 7}, {13, 7}, {14, 7},
};

// Characters that take the voiced mark, and (the first five of each) the semi-voiced mark.
const char* const kVoicedHiragana[] = {"か", "き", "く", "け", "こ", "さ", "し", "す", "せ", "そ",
                                       "た", "ち", "つ", "て", "と", "は", "ひ", "ふ", "へ", "ほ"};
const char* const kVoicedKatakana[] = {"カ", "キ", "ク", "ケ", "コ", "サ", "シ", "ス", "セ", "ソ",
                                       "タ", "チ", "ツ", "テ", "ト", "ハ", "ヒ", "フ", "ヘ", "ホ"};
const char* const kSemiHiragana[] = {"は", "ひ", "ふ", "へ", "ほ"};
const char* const kSemiKatakana[] = {"ハ", "ヒ", "フ", "ヘ", "ホ"};

// The array length is deduced, so the lists of 20 and of 5 characters share one search.
template <size_t N>
bool OneOf(const char* cell, const char* const (&list)[N]) {
  for (const char* c : list) {
    if (CellIs(cell, c)) return true;
  }
  return false;
}

// Texels as left, top, right, bottom, indexed by kanaMode: 0 is the hiragana page, 1 the katakana
// page.
constexpr float kKanaUV[2][4] = {{0, 32, 240, 112}, {0, 160, 240, 240}};
// Also indexed by kanaMode. Entry 0 equals the first button of kButtonUV, which is the look a
// freshly opened keyboard needs.
constexpr float kSwitchUV[2][4] = {{144, 16, 192, 32}, {192, 16, 240, 32}};
constexpr float kButtonUV[5][4] = {
    {144, 16, 192, 32}, {48, 16, 96, 32}, {48, 240, 96, 256}, {0, 16, 48, 32}, {128, 0, 176, 16}};
// Each y belongs to a cursor row through y = 72 + 16 * row: 136, 152, 168 and 184 are rows 4 to 7
// (kana switch, back, clear, end) and the fifth, 120, is row 3, the convert key of the name
// window.
constexpr float kButtonY[5] = {136, 152, 168, 184, 120};

// One keyboard serves both the name and the nickname window. It moves its own cursor and switches
// its kana page; the window in front reads the cursor and decides what a press means.
struct hobiKeyboard {
  hobiFrame frame;
  int32_t page, alphaPage;
  int32_t buttons[5];
  int32_t cursor;
  // Columns 0 to 14 are characters and kHobiKeyboardCommandCol holds the command keys. Rows run
  // from 0 to 7.
  int32_t col, row;
  // Gates only the cursor's movement; the kana switch still answers while this is 0.
  int32_t active;
  // Stops both the movement and the kana switch, but not a requested close.
  int32_t paused;
  int32_t kanaMode;
  // The top row of the command column: 3 with the convert key, 4 without it.
  int32_t firstCommandRow;
  int32_t state;
  // Carried out by the next KeyboardFrame, not by the call that sets it.
  int32_t closeRequest;
};

// ---- Name and nickname windows

struct NameWin {
  hobiFrame labelFrame, nameFrame, candidateFrame;
  // Two bytes for each cell plus a terminator. It outlives the close and is cleared by the next
  // open.
  char name[2 * kHobiNameChars + 1];
  char candidates[kHobiCandidateBytes];
  // Room for the three visible candidate lines, each with its line break, and one terminator.
  char shown[3 * (2 * kHobiCandidateLineChars + 1) + 1];
  int32_t underline[kHobiNameChars];
  int32_t candidateCursor[3];
  // The cell the next character goes to. It stops at the last cell, so from there typing replaces
  // that cell.
  int32_t position;
  int32_t candidateCount;
  // The run of cells typed since the last accepted candidate, which is what the convert key sends.
  // runStart + runLength stays within kHobiNameChars, so the run can be copied without a further
  // check.
  int32_t runStart, runLength;
  int32_t firstShown, candidateRow;
  // 0 no candidates, 1 candidates just listed with the cursor bar still hidden, 2 choosing.
  int32_t panel;
  int32_t suspended;
  int32_t state;
  int32_t closeRequest;
};

// The nickname has no conversion, so no run or candidates. Unlike the name it refuses the
// keyboard's blank cells and tells a full entry from one whose last cell is still open.
struct NickNameWin {
  hobiFrame labelFrame, textFrame;
  char nickname[2 * kHobiNickNameChars + 1];
  int32_t underline[kHobiNickNameChars];
  int32_t position;
  // Set once the last cell has been typed. The position alone can't show it, because it is the
  // last cell both before and after that.
  int32_t full;
  int32_t suspended;
  int32_t blinkCounter;
  int32_t state;
  int32_t closeRequest;
};

// ---- Birthday window

struct BirthdayWin {
  hobiFrame labelFrame, valueFrame, padFrame;
  int32_t underline[8];
  int32_t strip;
  int32_t button[3];
  int32_t cursor;
  // Year in 0 to 3, month in 4 and 5, day in 6 and 7. An empty place is -1, since 0 is a valid
  // digit.
  int32_t digit[8];
  // How many places have to be looked at when drawing. Taking a digit back doesn't lower it, so
  // places below it can be empty.
  int32_t typed;
  // Columns 0 to 9 are the digits themselves, all on row 0. Column 10 holds the three buttons on
  // rows 0 to 2.
  int32_t col, row;
  // The place the next digit goes to. It stays at 7 after the eighth digit, so digit 7 must be
  // tested to know whether the date is full.
  int32_t next;
  int32_t suspended;
  int32_t blinkCounter;
  // The middle button is cancel when this is set and clear when it is not.
  int32_t cancelVariant;
  int32_t state;
  int32_t closeRequest;
};

// ---- Sex and blood type windows

struct ChoiceWin {
  hobiFrame labelFrame, choiceFrame;
  int32_t choice[5];
  int32_t bar[3];
  // An index into the choice pictures from the top. It is kept after the close until the next open
  // starts again at 0.
  int32_t selection;
  int32_t suspended;
  int32_t fourChoices;
  int32_t state;
  int32_t closeRequest;
};

hobiKeyboard gKb;
NameWin gName;
NickNameWin gNick;
BirthdayWin gBirth;
ChoiceWin gSex;
ChoiceWin gBlood;
// Shared by the name, nickname and birthday windows, each of which resets it on opening. When it
// is 0 the next blink step hides the underline at the cursor.
uint8_t gBlinkPhase;

// The conversion's buffers.
char gConverted[kHobiCandidateBytes];
char gCandidateLine[2 * kHobiCandidateLineChars + 1];
char gNickNameResult[2 * kHobiNickNameChars + 1];

// Records with no sprites: what init leaves and what a window's open starts from.
void ClearKeyboard() {
  // Ids are overwritten, not released, so the sprites must be gone before this runs. The same
  // holds for the other Clear functions.
  std::memset(&gKb, 0, sizeof gKb);
  NoFrame(&gKb.frame);
  gKb.page = gKb.alphaPage = gKb.cursor = -1;
  NoSprites(gKb.buttons, 5);
}
void ClearName() {
  std::memset(&gName, 0, sizeof gName);
  NoFrame(&gName.labelFrame);
  NoFrame(&gName.nameFrame);
  NoFrame(&gName.candidateFrame);
  NoSprites(gName.underline, kHobiNameChars);
  NoSprites(gName.candidateCursor, 3);
}
void ClearNick() {
  std::memset(&gNick, 0, sizeof gNick);
  NoFrame(&gNick.labelFrame);
  NoFrame(&gNick.textFrame);
  NoSprites(gNick.underline, kHobiNickNameChars);
}
void ClearBirthday() {
  std::memset(&gBirth, 0, sizeof gBirth);
  NoFrame(&gBirth.labelFrame);
  NoFrame(&gBirth.valueFrame);
  NoFrame(&gBirth.padFrame);
  NoSprites(gBirth.underline, 8);
  NoSprites(gBirth.button, 3);
  gBirth.strip = gBirth.cursor = -1;
}
void ClearChoice(ChoiceWin* w) {
  std::memset(w, 0, sizeof *w);
  NoFrame(&w->labelFrame);
  NoFrame(&w->choiceFrame);
  NoSprites(w->choice, 5);
  NoSprites(w->bar, 3);
}

// ---- Keyboard

void PlaceKeyboardCursor() {
  const bool wide = gKb.col == kHobiKeyboardCommandCol;
  // Column 15 gives 96 + 16 * 15 = 336, the x of the command buttons, where the cursor becomes 48
  // wide and takes a different piece of the texture.
  Move(gKb.cursor, 96.0f + 16.0f * gKb.col, 72.0f + 16.0f * gKb.row);
  Size(gKb.cursor, wide ? 48 : 16, 16);
  if (wide) {
    SetUV(gKb.cursor, 0, 0, 48, 16);
  } else {
    SetUV(gKb.cursor, 48, 0, 64, 16);
  }
}

// Leaves the state alone: KeyboardFrame marks the keyboard closed afterwards, while
// hobiOpenKeyboard clears the whole record.
void ReleaseKeyboard() {
  hobiShowFrame(&gKb.frame, 0);
  Show(gKb.page, false);
  Show(gKb.alphaPage, false);
  ShowAll(gKb.buttons, 5, false);
  Show(gKb.cursor, false);
  hobiReleaseFrame(&gKb.frame);
  Release(gKb.page);
  Release(gKb.alphaPage);
  ReleaseAll(gKb.buttons, 5);
  Release(gKb.cursor);
}

// The pressed directions are summed and only the four single ones are handled, so a diagonal or
// opposite press doesn't move the cursor.
void MoveKeyboardCursor() {
  int32_t code = 0;
  if (Pressed(QUJ_PAD_UP)) code += 1;
  if (Pressed(QUJ_PAD_DOWN)) code += 2;
  if (Pressed(QUJ_PAD_LEFT)) code += 4;
  if (Pressed(QUJ_PAD_RIGHT)) code += 8;
  const int32_t first = gKb.firstCommandRow;
  const bool command = gKb.col == kHobiKeyboardCommandCol;
  switch (code) {
    case 1:
      // The command column wraps between firstCommandRow and 7, the character columns between 0
      // and 7. With a first row of 4, up from row 4 goes to 7 and never onto the missing convert
      // key.
      if (command && gKb.row <= first) {
        gKb.row = 7;
      } else {
        gKb.row = gKb.row == 0 ? 7 : gKb.row - 1;
      }
      break;
    case 2:
      if (command && gKb.row >= 7) {
        gKb.row = first;
      } else {
        gKb.row = gKb.row == 7 ? 0 : gKb.row + 1;
      }
      break;
    case 4:
      if (gKb.col == 0) {
        // Rows above firstCommandRow have no command key, so from there the cursor wraps straight
        // to the last character column; moving right from column 14 makes the same choice.
        gKb.col = gKb.row >= first ? kHobiKeyboardCommandCol : 14;
      } else {
        gKb.col--;
      }
      break;
    case 8:
      if (command) {
        gKb.col = 0;
      } else if (gKb.col == 14) {
        gKb.col = gKb.row >= first ? kHobiKeyboardCommandCol : 0;
      } else {
        gKb.col++;
      }
      break;
    default: return;
  }
  PlaceKeyboardCursor();
}

// The opening frame shows the sprites and goes on to read input. A close requested before that
// frame is carried out one frame later, because the opening state is tested first.
void KeyboardFrame() {
  if (gKb.state == HOBI_WIN_CLOSED) return;
  if (gKb.state == HOBI_WIN_OPENING) {
    hobiShowFrame(&gKb.frame, 1);
    Show(gKb.page, true);
    Show(gKb.alphaPage, true);
    for (int32_t i = 0; i < 4; i++) Show(gKb.buttons[i], true);
    // The fifth button is built only for a first command row of 3.
    Show(gKb.buttons[4], gKb.firstCommandRow == 3);
    Show(gKb.cursor, true);
    gKb.state = HOBI_WIN_OPEN;
  } else if (gKb.closeRequest) {
    ReleaseKeyboard();
    gKb.state = HOBI_WIN_CLOSED;
    gKb.closeRequest = 0;
    return;
  }
  if (gKb.paused) return;
  // The switch key is handled here rather than in the text windows, using the cursor as it stood
  // before this frame's move. Only the two pictures change; TableRow makes later lookups follow
  // the new mode.
  if (Pressed(QUJ_PAD_CIRCLE) && gKb.col == kHobiKeyboardCommandCol && gKb.row == 4) {
    GxoPlaySE(0);
    gKb.kanaMode ^= 1;
    const float* uv = kKanaUV[gKb.kanaMode];
    SetUV(gKb.page, uv[0], uv[1], uv[2], uv[3]);
    uv = kSwitchUV[gKb.kanaMode];
    SetUV(gKb.buttons[0], uv[0], uv[1], uv[2], uv[3]);
  }
  if (gKb.active) MoveKeyboardCursor();
}

// The table row of a screen row in the current mode.
int32_t TableRow(int32_t row) {
  // The letter and digit rows follow both kana pages in the table, so screen rows 5 to 7 are table
  // rows 10 to 12 in either mode. Screen row 2 is table row 2 in hiragana and 7 in katakana.
  if (row >= 5) return row + 5;
  return gKb.kanaMode ? row + 5 : row;
}

// ---- Name window

void ShowUnderlines(const int32_t* ids, int32_t n) { ShowAll(ids, n, true); }

void PlaceCandidateCursor() {
  // The left end, the stretched middle and the right end of the bar: 8 + 80 + 8 wide, starting at
  // 272.
  constexpr float kX[3] = {272, 280, 360};
  for (int32_t i = 0; i < 3; i++) Move(gName.candidateCursor[i], kX[i], 8.0f + 16.0f * gName.candidateRow);
}

void ShowCandidateCursor(bool on) {
  PlaceCandidateCursor();
  ShowAll(gName.candidateCursor, 3, on);
}

// Back: the cell under the cursor becomes a space and the cursor steps back.
void NameBack() {
  PutCell(&gName.name[2 * gName.position], kSpace);
  if (gName.position > 0) gName.position--;
  // Stepping back into text that was already accepted takes the run's start along, so that
  // characters typed from there belong to the next conversion.
  if (gName.runStart > gName.position) gName.runStart = gName.position;
  if (gName.runLength > 0) gName.runLength--;
}

// Result 0 is a plain character for the cursor's cell, 1 replaces a character by its marked form,
// and -1 changes nothing; in that case c may be unset and must not be read.
void NameType(int32_t col, int32_t row) {
  char c[3];
  const int32_t r = hobiGetKeyboardChar(gName.name, c, col, row, gName.position);
  if (r == 0) {
    PutCell(&gName.name[2 * gName.position], c);
    if (gName.position < kHobiNameChars - 1) gName.position++;
    // On the last cell a character replaces the one before it, so the run must not grow there;
    // this test holds it inside the name.
    if (gName.runStart + gName.runLength + 1 <= kHobiNameChars) gName.runLength++;
  } else if (r == 1) {
    char* cell = &gName.name[2 * gName.position];
    // Must pick the same cell that hobiGetKeyboardChar took its character from: the one under the
    // cursor if filled, else the one before. Result 1 is returned only for positions above 0, so
    // the step back stays inside the name.
    PutCell(CellBlank(cell) ? cell - 2 : cell, c);
  }
}

// Sends the current run to the converter, copies the result out of the shared buffer and hands
// control to the candidate panel. If no candidate is counted the panel still opens; circle is then
// refused and cross leaves it.
void NameConvert() {
  if (gName.name[0] == 0 || gName.runLength <= 0) return;
  std::memset(gName.candidates, 0, sizeof gName.candidates);
  std::memset(gName.shown, 0, sizeof gName.shown);
  // Zeroed and one byte longer than a full name, so the copied run is terminated at any length.
  char reading[2 * kHobiNameChars + 1] = {};
  std::memcpy(reading, &gName.name[2 * gName.runStart], size_t(2 * gName.runLength));
  uint8_t count = 0;
  const char* list = kmhobiConvertKana(reading, &count);
  std::strncpy(gName.candidates, list, sizeof gName.candidates - 1);
  gName.candidateCount = count;
  hobiCopyCandidateLines(gName.candidates, gName.shown, sizeof gName.shown, gName.firstShown);
  ShowUnderlines(gName.underline, kHobiNameChars);
  gName.panel = 1;
  kmhobiSuspendNameInput();
}

// One step of typing. The end key, row 7, is not handled here but in kmhobiCheckNameEnd, and the
// kana switch, row 4, in KeyboardFrame.
void NameTyping() {
  if (Pressed(QUJ_PAD_CIRCLE)) {
    GxoPlaySE(0);
    int32_t col, row;
    hobiGetKeyboardCursor(&col, &row);
    if (col < kHobiKeyboardCommandCol) {
      NameType(col, row);
    } else if (row == 3) {
      NameConvert();
      // Leaving here keeps the underlines fully lit as NameConvert set them; the blink below would
      // hide the cursor's one again.
      if (gName.panel) return;
    } else if (row == 5) {
      NameBack();
    } else if (row == 6) {
      // The literal holds two zero bytes, its escape and its terminator, so a whole cell is
      // emptied. The name, read as a string, then ends at this cell.
      PutCell(&gName.name[2 * gName.position], "\0");
    }
  } else if (Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    NameBack();
  }
  for (int32_t i = 0; i < kHobiNameChars; i++) {
    Show(gName.underline[i], i == gName.position ? gBlinkPhase != 0 : true);
  }
  // Flips on each typing frame, with no counter as in the nickname and birthday windows.
  gBlinkPhase ^= 1;
}

void EndCandidateChoice() {
  // The panel must be cleared before the resume call, which does nothing while a panel is up.
  gName.firstShown = gName.candidateRow = gName.panel = 0;
  kmhobiResumeNameInput();
  ShowCandidateCursor(false);
}

// Returns false when nothing is to be drawn this step.
bool CandidateChoice() {
  int32_t code = 0;
  if (Pressed(QUJ_PAD_CIRCLE)) code += 1;
  if (Pressed(QUJ_PAD_CROSS)) code += 2;
  if (Pressed(QUJ_PAD_UP)) code += 4;
  if (Pressed(QUJ_PAD_DOWN)) code += 8;
  // Typing leaves the cursor one past the newest character except on the last cell, where it stays
  // put; there the end has to take in that cell too.
  const int32_t end = gName.position == kHobiNameChars - 1 ? kHobiNameChars : gName.position;
  switch (code) {
    case 1: {
      GxoPlaySE(0);
      const int32_t index = gName.firstShown + gName.candidateRow;
      // The bar can stand on an empty line when fewer than three candidates are listed. Such a
      // choice is ignored and the panel stays up.
      if (index > gName.candidateCount - 1) break;
      int32_t length = 0;
      const char* line = hobiGetCandidateLine(gName.candidates, index, &length);
      // a candidate longer than the cells from the run's start is refused
      if (gName.runStart + length > kHobiNameChars) break;
      // after a back step on the last cell the run reaches past the cursor: never before cell 0
      const int32_t first = end - gName.runLength < 0 ? 0 : end - gName.runLength;
      for (int32_t i = first; i < end; i++) PutCell(&gName.name[2 * i], "\0");
      // The terminator is copied along. When runStart + length equals kHobiNameChars it lands on
      // the last byte of the array, which the length test above guarantees is the furthest it can
      // go.
      std::memcpy(&gName.name[2 * gName.runStart], line, size_t(2 * length + 1));
      gName.position = first + length;
      if (gName.position > kHobiNameChars - 1) gName.position = kHobiNameChars - 1;
      // The accepted text is settled: the next conversion starts after it.
      gName.runStart = gName.position;
      gName.runLength = 0;
      EndCandidateChoice();
      break;
    }
    case 2:
      GxoPlaySE(2);
      EndCandidateChoice();
      return false;
    case 4:
      if (--gName.candidateRow < 0) {
        gName.candidateRow = 0;
        // The bar moves first and the list scrolls only when the bar is already on the top line.
        if (gName.firstShown > 0) gName.firstShown--;
      }
      hobiCopyCandidateLines(gName.candidates, gName.shown, sizeof gName.shown, gName.firstShown);
      break;
    case 8:
      if (++gName.candidateRow > 2) {
        gName.candidateRow = 2;
        // Scrolls only while another candidate lies below the panel. With 5 candidates firstShown
        // stops at 2, showing numbers 2, 3 and 4, since 2 + 3 is greater than 4.
        if (gName.firstShown + 3 <= gName.candidateCount - 1) gName.firstShown++;
      }
      hobiCopyCandidateLines(gName.candidates, gName.shown, sizeof gName.shown, gName.firstShown);
      break;
    default: break;
  }
  if (gName.panel) PlaceCandidateCursor();
  return true;
}

// Does one thing a frame: show, take down, type or choose. Typing and choosing exclude each other
// through the suspended flag, and the texts are drawn again on each frame that reaches the end.
void NameFrame() {
  if (gName.state == HOBI_WIN_CLOSED) return;
  bool draw = true;
  if (gName.state == HOBI_WIN_OPENING) {
    hobiShowFrame(&gName.labelFrame, 1);
    hobiShowFrame(&gName.nameFrame, 1);
    hobiShowFrame(&gName.candidateFrame, 1);
    ShowUnderlines(gName.underline, kHobiNameChars);
    gName.state = HOBI_WIN_OPEN;
    gBlinkPhase = 0;
  } else if (gName.closeRequest) {
    hobiShowFrame(&gName.labelFrame, 0);
    hobiShowFrame(&gName.nameFrame, 0);
    hobiShowFrame(&gName.candidateFrame, 0);
    ShowAll(gName.underline, kHobiNameChars, false);
    ShowAll(gName.candidateCursor, 3, false);
    hobiReleaseFrame(&gName.labelFrame);
    hobiReleaseFrame(&gName.nameFrame);
    hobiReleaseFrame(&gName.candidateFrame);
    ReleaseAll(gName.underline, kHobiNameChars);
    ReleaseAll(gName.candidateCursor, 3);
    gName.suspended = 0;
    gName.state = HOBI_WIN_CLOSED;
    gName.closeRequest = 0;
    return;
  } else if (!gName.suspended) {
    NameTyping();
  } else if (gName.panel != 0) {
    // The candidates' text is drawn from the frame of the conversion; the bar appears one frame
    // later, here.
    if (gName.panel == 1) {
      ShowCandidateCursor(true);
      gName.panel = 2;
    }
    draw = CandidateChoice();
  }
  if (!draw) return;
  hobiDrawText("名前入力", 96, 24, -19);
  // The y given for a text is the cell's top plus 16: the name's underlines are at 40, its text at
  // 56.
  if (gName.name[0] != 0) hobiDrawText(gName.name, 96, 56, -18);
  if (gName.panel != 0) hobiDrawText(gName.shown, 272, 24, -18);
}

// ---- Nickname window

void NickBlinkRestart() {
  // Lights all underlines and starts the count again, so the cursor's new cell stays visible for a
  // full interval after a change.
  ShowUnderlines(gNick.underline, kHobiNickNameChars);
  gNick.blinkCounter = 0;
  gBlinkPhase = 0;
}

// Blanks with a space instead of zeros, so the nickname stays one unbroken string;
// kmhobiGetNNInputName trims the spaces left at the end.
void NickBack() {
  char* cell = &gNick.nickname[2 * gNick.position];
  bool restart = true;
  if (gNick.position == 0) {
    PutCell(cell, kSpace);
    restart = false;
  } else if (gNick.position < kHobiNickNameChars - 1) {
    gNick.position--;
    PutCell(&gNick.nickname[2 * gNick.position], kSpace);
  } else if (!CellBlank(cell)) {
    // On the last cell the cursor may stand on a typed character or just after one. A typed one is
    // blanked in place; otherwise the cursor steps back and blanks the cell before. The blink
    // restarts only if the cursor moved.
    PutCell(cell, kSpace);
    restart = false;
  } else {
    gNick.position = kHobiNickNameChars - 2;
    PutCell(&gNick.nickname[2 * gNick.position], kSpace);
  }
  if (restart) NickBlinkRestart();
  gNick.full = 0;
}

void NickTyping() {
  if (Pressed(QUJ_PAD_CIRCLE)) {
    int32_t col, row;
    hobiGetKeyboardCursor(&col, &row);
    // The blank cells of the kana pages would otherwise return a full-width space as a normal
    // character. Command keys pass this test.
    if (!hobiIsKeyboardCellUsable(col, row)) {
      GxoPlaySE(2);
      return;
    }
    if (col < kHobiKeyboardCommandCol) {
      char c[3];
      const int32_t r = hobiGetKeyboardChar(gNick.nickname, c, col, row, gNick.position);
      if (r == 0) {
        GxoPlaySE(0);
        PutCell(&gNick.nickname[2 * gNick.position], c);
        gNick.full = 0;
        if (++gNick.position > kHobiNickNameChars - 1) {
          gNick.position = kHobiNickNameChars - 1;
          gNick.full = 1;
          // With the last cell filled, the keyboard cursor jumps to the end key.
          hobiSetKeyboardCursor(kHobiKeyboardCommandCol, 7);
        }
        NickBlinkRestart();
      } else if (r == 1) {
        GxoPlaySE(0);
        char* cell = &gNick.nickname[2 * gNick.position];
        PutCell(CellBlank(cell) ? cell - 2 : cell, c);
        // The player left the end key to fetch the mark, so a full nickname sends the cursor back
        // there.
        if (gNick.full) {
          hobiSetKeyboardCursor(kHobiKeyboardCommandCol, 7);
          gNick.position = kHobiNickNameChars - 1;
        }
      } else {
        GxoPlaySE(2);
      }
    } else if (row == 5) {
      GxoPlaySE(0);
      NickBack();
    } else if (row == 6) {
      GxoPlaySE(0);
      NickBlinkRestart();
      std::memset(gNick.nickname, 0, sizeof gNick.nickname);
      gNick.full = 0;
      gNick.position = 0;
    }
  } else if (Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    NickBack();
  }
}

void NickFrame() {
  if (gNick.state == HOBI_WIN_CLOSED) return;
  if (gNick.state == HOBI_WIN_OPENING) {
    hobiShowFrame(&gNick.labelFrame, 1);
    hobiShowFrame(&gNick.textFrame, 1);
    ShowUnderlines(gNick.underline, kHobiNickNameChars);
    gNick.state = HOBI_WIN_OPEN;
    gBlinkPhase = 0;
  } else if (gNick.closeRequest) {
    hobiShowFrame(&gNick.labelFrame, 0);
    hobiShowFrame(&gNick.textFrame, 0);
    ShowAll(gNick.underline, kHobiNickNameChars, false);
    hobiReleaseFrame(&gNick.labelFrame);
    hobiReleaseFrame(&gNick.textFrame);
    ReleaseAll(gNick.underline, kHobiNickNameChars);
    gNick.suspended = 0;
    gNick.state = HOBI_WIN_CLOSED;
    gNick.closeRequest = 0;
    return;
  } else if (!gNick.suspended) {
    NickTyping();
  }
  // The counter runs from 0 to 21 before the flip, so the cursor's underline changes every 22
  // frames.
  if (gNick.blinkCounter > 20) {
    for (int32_t i = 0; i < kHobiNickNameChars; i++) {
      Show(gNick.underline[i], i == gNick.position ? gBlinkPhase != 0 : true);
    }
    gBlinkPhase ^= 1;
    gNick.blinkCounter = 0;
  } else {
    gNick.blinkCounter++;
  }
  hobiDrawText("愛称入力", 96, 24, -19);
  if (gNick.nickname[0] != 0) hobiDrawText(gNick.nickname, 96, 56, -18);
}

// ---- Birthday window

constexpr float kDigitX[8] = {96, 112, 128, 144, 176, 192, 224, 240};

void BirthBlinkRestart() {
  ShowAll(gBirth.underline, 8, true);
  gBirth.blinkCounter = 0;
  gBlinkPhase = 0;
}

// The digits are 16 apart from x 96, so the column is the digit: column 7 is at 208. Column 10 is
// the wide button column at 336.
void PlaceBirthCursor() {
  const bool wide = gBirth.col == 10;
  Move(gBirth.cursor, wide ? 336.0f : 96.0f + 16.0f * gBirth.col, 112.0f + 16.0f * gBirth.row);
  Size(gBirth.cursor, wide ? 48 : 16, 16);
  if (wide) {
    SetUV(gBirth.cursor, 0, 0, 48, 16);
  } else {
    SetUV(gBirth.cursor, 48, 0, 64, 16);
  }
}

// Whether digit v may go to position next, given the digits before it.
bool DigitAllowed(int32_t next, int32_t v) {
  const int32_t* d = gBirth.digit;
  switch (next) {
    // Years are limited to 1800-1999 and 2000-2099 by these first two places.
    case 0: return v == 1 || v == 2;
    case 1: return d[0] == 1 ? (v == 8 || v == 9) : v == 0;
    case 2:
    case 3: return true;
    case 4: return v == 0 || v == 1;
    // Allows months 01 to 12: after 0 any digit but 0, after 1 only 0 to 2.
    case 5: return d[4] == 0 ? v >= 1 : v <= 2;
    case 6: {
      const int32_t month = 10 * d[4] + d[5];
      // February has no day from 30 on, so a leading 3 is refused for it right away.
      return v <= 2 || (v == 3 && month != 2);
    }
    case 7: {
      const int32_t month = 10 * d[4] + d[5];
      if (d[6] == 0) return v >= 1;
      if (d[6] == 1) return true;
      if (d[6] == 2) {
        // Only 29 February needs the year. For 1990 the 9 is refused; for 2000 it is accepted.
        if (v != 9 || month != 2) return true;
        return kmhobiIsLeapYear(1000 * d[0] + 100 * d[1] + 10 * d[2] + d[3]) != 0;
      }
      if (v == 0) return true;
      // After a leading 3 only the 31-day months take a 1. In April, month 4, 30 is accepted and
      // 31 refused.
      return v == 1 && month != 2 && month != 4 && month != 6 && month != 9 && month != 11;
    }
    default: return false;
  }
}

void BirthBack() {
  int32_t* d = gBirth.digit;
  if (gBirth.next == 0) {
    // nothing to take back
  } else if (gBirth.next < 7) {
    // Before the last place the cursor is one past the newest digit, so it steps back and empties
    // that place.
    d[--gBirth.next] = -1;
  } else if (d[7] == -1) {
    // The last place is still empty, so the digit to take back is the second to last. If it is
    // filled, it is emptied and the cursor stays.
    gBirth.next = 6;
    d[6] = -1;
  } else {
    d[7] = -1;
  }
  BirthBlinkRestart();
}

// Each direction is applied in turn, unlike on the keyboard. Up and down change the row only in
// the button column, since the digits have a single row.
void MoveBirthCursor() {
  bool moved = false;
  if (Pressed(QUJ_PAD_UP)) {
    if (gBirth.col == 10) gBirth.row = gBirth.row == 0 ? 2 : gBirth.row - 1;
    moved = true;
  }
  if (Pressed(QUJ_PAD_DOWN)) {
    if (gBirth.col == 10) gBirth.row = gBirth.row == 2 ? 0 : gBirth.row + 1;
    moved = true;
  }
  if (Pressed(QUJ_PAD_LEFT)) {
    if (gBirth.col == 10) {
      // The row must go back to 0 when entering the digits, because it also sets the height the
      // cursor is drawn at.
      gBirth.row = 0;
      gBirth.col = 9;
    } else if (gBirth.col == 0) {
      gBirth.col = 10;
      // The button column is entered on its middle row from either side.
      gBirth.row = 1;
    } else {
      gBirth.col--;
    }
    moved = true;
  }
  if (Pressed(QUJ_PAD_RIGHT)) {
    if (gBirth.col == 9) {
      gBirth.col = 10;
      gBirth.row = 1;
    } else if (gBirth.col == 10) {
      gBirth.col = 0;
      gBirth.row = 0;
    } else {
      gBirth.col++;
    }
    moved = true;
  }
  if (moved) PlaceBirthCursor();
}

void BirthTyping() {
  if (Pressed(QUJ_PAD_CIRCLE) && gBirth.col < 10) {
    const int32_t v = gBirth.col;
    // Checking each digit against those before it means a full entry is always a real date, so no
    // check is needed at the end.
    if (DigitAllowed(gBirth.next, v)) {
      GxoPlaySE(0);
      gBirth.digit[gBirth.next] = v;
      if (gBirth.typed < 8) gBirth.typed++;
      BirthBlinkRestart();
      // After the eighth digit the place stays at 7, so another digit replaces the last one, and
      // the cursor jumps to the end button.
      if (++gBirth.next > 7) {
        gBirth.next = 7;
        gBirth.col = 10;
        gBirth.row = 2;
        PlaceBirthCursor();
      }
    } else {
      GxoPlaySE(2);
    }
  } else if (Pressed(QUJ_PAD_CIRCLE) && gBirth.row == 0) {
    GxoPlaySE(0);
    BirthBack();
  } else if (Pressed(QUJ_PAD_CIRCLE) && gBirth.row == 1) {
    GxoPlaySE(0);
    // As a cancel button this row changes nothing here; CheckBirthday reports it.
    if (!gBirth.cancelVariant) {
      BirthBlinkRestart();
      for (int32_t& d : gBirth.digit) d = -1;
      gBirth.next = 0;
      gBirth.typed = 0;
    }
  } else if (Pressed(QUJ_PAD_CIRCLE)) {
    // the end key: the end check does the work
  } else if (Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    BirthBack();
  }
  MoveBirthCursor();
}

void BirthFrame() {
  if (gBirth.state == HOBI_WIN_CLOSED) return;
  if (gBirth.state == HOBI_WIN_OPENING) {
    hobiShowFrame(&gBirth.labelFrame, 1);
    hobiShowFrame(&gBirth.valueFrame, 1);
    hobiShowFrame(&gBirth.padFrame, 1);
    ShowAll(gBirth.underline, 8, true);
    Show(gBirth.strip, true);
    ShowAll(gBirth.button, 3, true);
    Show(gBirth.cursor, true);
    gBirth.state = HOBI_WIN_OPEN;
    gBlinkPhase = 0;
  } else if (gBirth.closeRequest) {
    hobiShowFrame(&gBirth.labelFrame, 0);
    hobiShowFrame(&gBirth.valueFrame, 0);
    hobiShowFrame(&gBirth.padFrame, 0);
    ShowAll(gBirth.underline, 8, false);
    Show(gBirth.strip, false);
    ShowAll(gBirth.button, 3, false);
    Show(gBirth.cursor, false);
    hobiReleaseFrame(&gBirth.labelFrame);
    hobiReleaseFrame(&gBirth.valueFrame);
    hobiReleaseFrame(&gBirth.padFrame);
    ReleaseAll(gBirth.underline, 8);
    Release(gBirth.strip);
    ReleaseAll(gBirth.button, 3);
    Release(gBirth.cursor);
    gBirth.suspended = 0;
    gBirth.state = HOBI_WIN_CLOSED;
    gBirth.closeRequest = 0;
    return;
  } else if (!gBirth.suspended) {
    BirthTyping();
  }
  if (gBirth.blinkCounter > 20) {
    for (int32_t i = 0; i < 8; i++) Show(gBirth.underline[i], i == gBirth.next ? gBlinkPhase != 0 : true);
    gBlinkPhase ^= 1;
    gBirth.blinkCounter = 0;
  } else {
    gBirth.blinkCounter++;
  }
  hobiDrawText("生年月日", 96, 56, -19);
  hobiDrawText("年", 160, 88, -19);
  hobiDrawText("月", 208, 88, -19);
  hobiDrawText("日", 256, 88, -19);
  // Places that were taken back lie below typed but hold -1 and are skipped.
  for (int32_t i = 0; i < gBirth.typed && i < 8; i++) {
    if (gBirth.digit[i] < 0) continue;
    // The full-width digits are 0x82 0x4F to 0x82 0x58 in Shift-JIS, so a 7 becomes 0x82 0x56.
    const char digit[3] = {char(0x82), char(0x4F + gBirth.digit[i]), 0};
    hobiDrawText(digit, kDigitX[i], 88, -17);
  }
}

void OpenBirthday(int32_t cancelVariant) {
  // An open call while the window is up or still closing is ignored; the caller has to wait for
  // the closed state.
  if (gBirth.state != HOBI_WIN_CLOSED) return;
  ClearBirthday();
  // Zeroing the record would have filled in a date of zeros.
  for (int32_t& d : gBirth.digit) d = -1;
  NewFrame(&gBirth.labelFrame, 88, 32, 80, 32);
  NewFrame(&gBirth.valueFrame, 88, 64, 192, 32);
  NewFrame(&gBirth.padFrame, 88, 104, 304, 64);
  const int32_t tex = KbTex();
  // The eight underlines leave gaps at 160, 208 and 256 for the year, month and day signs.
  for (int32_t i = 0; i < 8; i++) gBirth.underline[i] = Sprite(kDigitX[i], 72, 16, 16, 64, 0, 80, 16, kWhite, tex, -19);
  gBirth.strip = Sprite(96, 112, 160, 16, 0, 144, 160, 160, kWhite, tex, -19);
  gBirth.button[0] = Sprite(336, 112, 48, 16, 48, 16, 96, 32, kWhite, tex, -19);
  gBirth.button[1] = cancelVariant ? Sprite(336, 128, 48, 16, 96, 16, 144, 32, kWhite, tex, -19)
                                   : Sprite(336, 128, 48, 16, 48, 240, 96, 256, kWhite, tex, -19);
  gBirth.button[2] = Sprite(336, 144, 48, 16, 0, 16, 48, 32, kWhite, tex, -19);
  const float cursorColour[4] = {1, 1, 1, 0.6f};
  gBirth.cursor = Sprite(96, 112, 16, 16, 48, 0, 64, 16, cursorColour, tex, -18);
  gBirth.cancelVariant = cancelVariant;
  gBirth.state = HOBI_WIN_OPENING;
  gBirth.blinkCounter = 0;
  gBlinkPhase = 0;
  GxoPlaySE(3);
}

void CloseBirthday() {
  if (gBirth.state != HOBI_WIN_OPENING && gBirth.state != HOBI_WIN_OPEN) return;
  gBirth.closeRequest = 1;
  GxoPlaySE(4);
}

// Returns 1 when the date is finished, -1 when it is cancelled and 0 otherwise.
int32_t CheckBirthday(bool cancelVariantEntry) {
  const int32_t* d = gBirth.digit;
  if (d[4] + d[5] == 0 || d[6] + d[7] == 0) return 0;
  if (!Pressed(QUJ_PAD_CIRCLE) || gBirth.col != 10) return 0;
  if (gBirth.row == 2) {
    int32_t year, month, day;
    // An unfinished year, month or day comes back as -1 and is refused with the error sound.
    kmhobiGetBirthdayInput(&year, &month, &day);
    if (year < 0 || month < 0 || day < 0) {
      GxoPlaySE(2);
      return 0;
    }
    GxoPlaySE(0);
    return 1;
  }
  // Both the entry called and the window opened must be the cancelling kind, so the plain window's
  // clear button is never taken for a cancel.
  if (cancelVariantEntry && gBirth.row == 1 && gBirth.cancelVariant) {
    GxoPlaySE(0);
    return -1;
  }
  return 0;
}

// ---- Sex and blood type windows

constexpr float kSexChoiceUV[2][4] = {{96, 240, 144, 256}, {144, 240, 192, 256}};
constexpr float kBloodChoiceUV[5][4] = {
    {0, 256, 64, 272}, {64, 256, 128, 272}, {128, 256, 192, 272}, {0, 272, 64, 288}, {64, 272, 128, 288}};

int32_t ChoiceCount(const ChoiceWin* w, bool blood) {
  if (!blood) return 2;
  return w->fourChoices ? 4 : 5;
}

// The bar is two 16-wide ends around a middle of 32 or 48, together 64 or 80, the width of the
// frame.
void PlaceBar(ChoiceWin* w, bool blood) {
  const float mid = blood ? 48.0f : 32.0f;
  const float y = 80.0f + 16.0f * w->selection;
  Move(w->bar[0], 88, y);
  Move(w->bar[1], 104, y);
  Move(w->bar[2], 104 + mid, y);
}

// Builds either kind of window. The record is cleared first, so fourChoices has to be set before
// ChoiceCount is asked.
void OpenChoice(ChoiceWin* w, bool blood, bool four, bool sound) {
  if (w->state != HOBI_WIN_CLOSED) return;
  ClearChoice(w);
  w->fourChoices = four ? 1 : 0;
  const int32_t n = ChoiceCount(w, blood);
  const float width = blood ? 80.0f : 64.0f;
  NewFrame(&w->labelFrame, 88, 32, width, 32);
  // One row of 16 for each choice plus 16 of border: 96 for five blood types, 80 for four, 48 for
  // the two sexes.
  NewFrame(&w->choiceFrame, 88, 72, width, blood ? 16.0f * n + 16 : 48.0f);
  const int32_t tex = KbTex();
  for (int32_t i = 0; i < n; i++) {
    const float* uv = blood ? kBloodChoiceUV[i] : kSexChoiceUV[i];
    w->choice[i] = Sprite(96, 80.0f + 16 * i, blood ? 64.0f : 48.0f, 16, uv[0], uv[1], uv[2], uv[3], kWhite, tex, -19);
  }
  // the bar is the menu windows' cursor bar: those texels of the keyboard picture are its kana page
  const float colour[4] = {1, 1, 1, 0.6f};
  const float mid = blood ? 48.0f : 32.0f;
  w->bar[0] = Sprite(88, 80, 16, 16, 192, 48, 208, 64, colour, WinTex(), -18);
  w->bar[1] = Sprite(104, 80, mid, 16, 208, 48, 224, 64, colour, WinTex(), -18);
  w->bar[2] = Sprite(104 + mid, 80, 16, 16, 224, 48, 240, 64, colour, WinTex(), -18);
  w->state = HOBI_WIN_OPENING;
  if (sound) GxoPlaySE(3);
}

void CloseChoice(ChoiceWin* w) {
  if (w->state != HOBI_WIN_OPENING && w->state != HOBI_WIN_OPEN) return;
  w->closeRequest = 1;
  GxoPlaySE(4);
}

// The caller must pass the same blood flag that the window was opened with, because it decides the
// number of choices, the bar's width and the label.
void ChoiceFrame(ChoiceWin* w, bool blood) {
  if (w->state == HOBI_WIN_CLOSED) return;
  if (w->state == HOBI_WIN_OPENING) {
    hobiShowFrame(&w->labelFrame, 1);
    hobiShowFrame(&w->choiceFrame, 1);
    ShowAll(w->choice, ChoiceCount(w, blood), true);
    ShowAll(w->bar, 3, true);
    w->state = HOBI_WIN_OPEN;
  } else if (w->closeRequest) {
    hobiShowFrame(&w->labelFrame, 0);
    hobiShowFrame(&w->choiceFrame, 0);
    // All five ids are handled whatever the number of choices; the unused ones are -1.
    ShowAll(w->choice, 5, false);
    ShowAll(w->bar, 3, false);
    hobiReleaseFrame(&w->labelFrame);
    hobiReleaseFrame(&w->choiceFrame);
    ReleaseAll(w->choice, 5);
    ReleaseAll(w->bar, 3);
    w->suspended = 0;
    w->state = HOBI_WIN_CLOSED;
    w->closeRequest = 0;
    return;
  } else if (!w->suspended) {
    const int32_t last = ChoiceCount(w, blood) - 1;
    bool moved = false;
    if (Pressed(QUJ_PAD_UP)) {
      w->selection = w->selection == 0 ? last : w->selection - 1;
      moved = true;
    }
    if (Pressed(QUJ_PAD_DOWN)) {
      w->selection = w->selection >= last ? 0 : w->selection + 1;
      moved = true;
    }
    if (moved) PlaceBar(w, blood);
  }
  hobiDrawText(blood ? "血液型" : "性別", 96, 56, -19);
}

}  // namespace

// ---- Module hooks

void hobiProfileWinLoad() {}

// Forgets sprite ids without releasing them, so no window may be up when this runs.
void hobiProfileWinInit() {
  ClearKeyboard();
  ClearName();
  ClearNick();
  ClearBirthday();
  ClearChoice(&gSex);
  ClearChoice(&gBlood);
  gBlinkPhase = 0;
}

void hobiProfileWinTerm() {}

// The keyboard goes first, so the name and nickname windows read the cursor after this frame's
// move.
void hobiProfileWinUpdate() {
  KeyboardFrame();
  NameFrame();
  NickFrame();
  BirthFrame();
  ChoiceFrame(&gSex, false);
  ChoiceFrame(&gBlood, true);
}

// ---- Keyboard

void hobiOpenKeyboard(int32_t firstCommandRow) {
  // a panel still up is taken down first, so that its sprites are not lost
  if (gKb.state != HOBI_WIN_CLOSED) ReleaseKeyboard();
  // Also drops a close request still waiting, which would otherwise take the new keyboard down,
  // and returns to hiragana with the cursor on the first cell.
  ClearKeyboard();
  const hobiBox box = {304, 144, 88, 64, -20};
  hobiCreateFrame(&gKb.frame, 3, WinTex(), &box, &kFrameColour);
  const int32_t tex = KbTex();
  gKb.page = Sprite(96, 72, 240, 80, 0, 32, 240, 112, kWhite, tex, -19);
  gKb.alphaPage = Sprite(96, 152, 240, 48, 0, 112, 240, 160, kWhite, tex, -19);
  for (int32_t i = 0; i < 5; i++) {
    if (i == 4 && firstCommandRow != 3) break;
    const float* uv = kButtonUV[i];
    gKb.buttons[i] = Sprite(336, kButtonY[i], 48, 16, uv[0], uv[1], uv[2], uv[3], kWhite, tex, -19);
  }
  const float cursorColour[4] = {1, 1, 1, 0.6f};
  gKb.cursor = Sprite(96, 72, 16, 16, 48, 0, 64, 16, cursorColour, tex, -18);
  gKb.firstCommandRow = firstCommandRow;
  gKb.state = HOBI_WIN_OPENING;
  gKb.active = 1;
}

// Set without a state test: on a closed keyboard it has no effect, and the next open clears it.
void hobiCloseKeyboard() { gKb.closeRequest = 1; }
int32_t hobiGetKeyboardStat() { return gKb.state; }
void hobiSetKeyboardActive(int32_t on) { gKb.active = on; }
void hobiToggleKeyboardPause() { gKb.paused ^= 1; }
int32_t hobiGetKeyboardPause() { return gKb.paused; }
int32_t hobiGetKeyboardKanaMode() { return gKb.kanaMode; }

void hobiGetKeyboardCursor(int32_t* col, int32_t* row) {
  *col = gKb.col;
  *row = gKb.row;
}

void hobiSetKeyboardCursor(int32_t col, int32_t row) {
  // Clamped to the grid but not to firstCommandRow, so a caller that picks the command column must
  // name a row that has a key.
  gKb.col = col < 0 ? 0 : col > kHobiKeyboardCommandCol ? kHobiKeyboardCommandCol : col;
  gKb.row = row < 0 ? 0 : row > kHobiKeyboardRows - 1 ? kHobiKeyboardRows - 1 : row;
  PlaceKeyboardCursor();
}

// Looks up the character at a keyboard cell. Returns 0 for a plain character, 1 for the character
// in the text with the mark applied, and -1 for a cell outside the table or a mark that doesn't
// fit.
int32_t hobiGetKeyboardChar(const char* text, char* out, int32_t col, int32_t row, int32_t position) {
  if (col < 0 || col >= kHobiKeyboardCommandCol || row < 0 || row >= kHobiKeyboardRows) {
    out[0] = 0;
    return -1;
  }
  const char* c = hobiKanaTable[TableRow(row)][col];
  const bool voiced = CellIs(c, kVoiced);
  if (!voiced && !CellIs(c, kSemiVoiced)) {
    std::memcpy(out, c, 3);
    return 0;
  }
  // A mark needs a character before the cursor, so it is refused on the first cell.
  if (position <= 0 || CellEmpty(&text[2 * (position - 1)])) return -1;
  const char* at = &text[2 * position];
  // Normally the cursor is on a blank cell and the mark goes to the one before. On the last cell
  // the cursor stays on the typed character, so the mark goes to that one.
  const char* target = CellBlank(at) ? at - 2 : at;
  const bool katakana = gKb.kanaMode != 0;
  int32_t step;
  if (voiced) {
    // Characters that already carry a mark are not in the lists, so a second mark is refused.
    if (katakana ? !OneOf(target, kVoicedKatakana) : !OneOf(target, kVoicedHiragana)) return -1;
    step = 1;
  } else {
    const bool ok =
        katakana ? OneOf(target, kSemiKatakana) : OneOf(target, kSemiHiragana) || OneOf(target, kSemiKatakana);
    if (!ok) return -1;
    step = 2;
  }
  out[0] = target[0];
  // In Shift-JIS the voiced form directly follows the plain one and the semi-voiced form comes
  // next: か 82 A9 becomes が 82 AA, and は 82 CD becomes ぱ 82 CF.
  out[1] = char(uint8_t(target[1]) + step);
  out[2] = 0;
  return 1;
}

// Only the listed blank cells are refused. The command column and cells outside the grid count as
// usable.
int32_t hobiIsKeyboardCellUsable(int32_t col, int32_t row) {
  for (const auto& cell : kBlankCells) {
    if (cell[0] == col && cell[1] == row) return 0;
  }
  return 1;
}

// ---- Conversion

char* kmhobiConvertKana(const char* reading, uint8_t* count) {
  // Returns a static buffer that the next conversion overwrites. On failure, or with no
  // candidates, the count is 0 and the text is whatever the conversion call left there.
  GxoWnnReset();
  std::memset(gConverted, 0, sizeof gConverted);
  *count = 0;
  if (GxoWnnConvert(reading, gConverted, sizeof gConverted) < 0) return gConverted;
  *count = uint8_t(GxoWnnGetCandidate(0, -1, nullptr, 0));
  if (*count != 0) {
    std::memset(gConverted, 0, sizeof gConverted);
    const int32_t listed = GxoWnnGetCandidates(0, gConverted, sizeof gConverted, '\n');
    // the count names the candidates the list holds
    *count = listed > 0 ? uint8_t(listed < *count ? listed : *count) : 0;
    const size_t n = std::strlen(gConverted);
    // Drops the final line break, leaving breaks only between candidates.
    if (n > 0 && gConverted[n - 1] == '\n') gConverted[n - 1] = 0;
  }
  return gConverted;
}

// Returns a static copy of one candidate, with its length in characters. An index past the end
// gives the last line, so the caller checks the index against the count.
const char* hobiGetCandidateLine(const char* list, int32_t index, int32_t* length) {
  const char* line = list;
  for (int32_t i = 0; i < index; i++) {
    const char* br = std::strchr(line, '\n');
    if (!br) break;
    line = br + 1;
  }
  size_t n = std::strcspn(line, "\n");
  // Cuts to the buffer first and then to whole characters: 7 bytes become 6, a length of 3.
  if (n > 2 * size_t(kHobiCandidateLineChars)) n = 2 * kHobiCandidateLineChars;
  n &= ~size_t(1);  // whole two-byte characters
  std::memcpy(gCandidateLine, line, n);
  gCandidateLine[n] = 0;
  *length = int32_t(n / 2);
  return gCandidateLine;
}

// Copies up to three whole lines from line first on, each followed by a line break. If the list
// ends before that line, the output is an empty string.
void hobiCopyCandidateLines(const char* list, char* out, int32_t size, int32_t first) {
  if (size <= 0) return;
  out[0] = 0;
  const char* line = list;
  for (int32_t i = 0; i < first && line; i++) {
    line = std::strchr(line, '\n');
    if (line) line++;
  }
  size_t used = 0;
  for (int32_t i = 0; i < 3 && line && *line; i++) {
    const size_t n = std::strcspn(line, "\n");
    // The 2 covers the line break and the terminator. With a size of 20 and 12 bytes used, a line
    // of 6 fits and one of 7 ends the copy; a line is never cut.
    if (used + n + 2 > size_t(size)) break;
    std::memcpy(out + used, line, n);
    used += n;
    out[used++] = '\n';
    line = line[n] ? line + n + 1 : nullptr;
  }
  out[used] = 0;
}

// ---- Name window

void kmhobiOpenNameWin() {
  if (gName.state != HOBI_WIN_CLOSED) return;
  ClearName();
  NewFrame(&gName.labelFrame, 88, 0, 80, 32);
  NewFrame(&gName.nameFrame, 88, 32, 176, 32);
  NewFrame(&gName.candidateFrame, 264, 0, 176, 64);
  const int32_t tex = KbTex();
  for (int32_t i = 0; i < kHobiNameChars; i++) {
    gName.underline[i] = Sprite(96.0f + 16 * i, 40, 16, 16, 64, 0, 80, 16, kWhite, tex, -19);
  }
  const float colour[4] = {1, 1, 1, 0.8f};
  gName.candidateCursor[0] = Sprite(272, 8, 8, 16, 200, 48, 208, 64, colour, WinTex(), -19);
  gName.candidateCursor[1] = Sprite(280, 8, 80, 16, 208, 48, 224, 64, colour, WinTex(), -19);
  gName.candidateCursor[2] = Sprite(360, 8, 8, 16, 224, 48, 232, 64, colour, WinTex(), -19);
  // A first row of 3 gives this window the convert key.
  hobiOpenKeyboard(3);
  gName.state = HOBI_WIN_OPENING;
  gBlinkPhase = 0;
}

void kmhobiCloseNameWin() {
  // The keyboard is shared, so without this test closing a name window that isn't open would take
  // the keyboard from the nickname window.
  if (gName.state != HOBI_WIN_OPENING && gName.state != HOBI_WIN_OPEN) return;
  hobiCloseKeyboard();
  gName.closeRequest = 1;
}

void kmhobiSuspendNameInput() {
  ShowUnderlines(gName.underline, kHobiNameChars);
  gName.suspended = 1;
  hobiSetKeyboardActive(0);
}

void kmhobiResumeNameInput() {
  // While candidates are up the resume is ignored, so typing can't restart under the panel.
  if (gName.panel != 0) return;
  gName.suspended = 0;
  hobiSetKeyboardActive(1);
}

// To be asked each frame: 1 only when circle is pressed on the end key with a name that can be
// stored.
int32_t kmhobiCheckNameEnd() {
  if (gName.name[0] == 0) return 0;
  if (!Pressed(QUJ_PAD_CIRCLE) || gKb.col != kHobiKeyboardCommandCol) return 0;
  if (gKb.row != 7) {
    GxoPlaySE(0);
    return 0;
  }
  // a name longer than the player record keeps would be lost: the entry stays open
  if (std::strlen(gName.name) > size_t(kHobiNameStoreBytes)) {
    GxoPlaySE(2);
    return 0;
  }
  GxoPlaySE(0);
  return 1;
}

// Points into the window's own record, so the text changes with further typing and is cleared by
// the next open. An empty name gives null.
const char* kmhobiGetNameInput() { return gName.name[0] != 0 ? gName.name : nullptr; }
int32_t kmhobiGetNameWinStat() { return gName.state; }

// ---- Nickname window

void kmhobiOpenNickNameWin() {
  if (gNick.state != HOBI_WIN_CLOSED) return;
  ClearNick();
  NewFrame(&gNick.labelFrame, 88, 0, 80, 32);
  NewFrame(&gNick.textFrame, 88, 32, 112, 32);
  for (int32_t i = 0; i < kHobiNickNameChars; i++) {
    gNick.underline[i] = Sprite(96.0f + 16 * i, 40, 16, 16, 64, 0, 80, 16, kWhite, KbTex(), -19);
  }
  // The command column starts at row 4 here, as a nickname has no conversion.
  hobiOpenKeyboard(4);
  gNick.state = HOBI_WIN_OPENING;
  gBlinkPhase = 0;
  gNick.blinkCounter = 0;
  GxoPlaySE(3);
}

void kmhobiCloseNickNameWin() {
  if (gNick.state != HOBI_WIN_OPENING && gNick.state != HOBI_WIN_OPEN) return;
  hobiCloseKeyboard();
  gNick.closeRequest = 1;
  GxoPlaySE(4);
}

void kmhobiSuspendNickNameInput() {
  ShowUnderlines(gNick.underline, kHobiNickNameChars);
  gNick.suspended = 1;
  hobiSetKeyboardActive(0);
}

void kmhobiResumeNickNameInput() {
  gNick.suspended = 0;
  hobiSetKeyboardActive(1);
}

int32_t kmhobiCheckNickNameEnd() {
  if (!Pressed(QUJ_PAD_CIRCLE) || gKb.col != kHobiKeyboardCommandCol || gKb.row != 7) return 0;
  // The second test refuses names with a space at the start or between characters.
  if (gNick.nickname[0] != 0 && kmhobiGetNNInputName() != nullptr) {
    GxoPlaySE(0);
    return 1;
  }
  GxoPlaySE(2);
  return 0;
}

// Works on a copy, so the entry on screen keeps its spaces. The result is a static buffer that the
// next call overwrites.
const char* kmhobiGetNNInputName() {
  const size_t length = std::strlen(gNick.nickname);
  if (length == 0) return nullptr;
  std::memset(gNickNameResult, 0, sizeof gNickNameResult);
  std::memcpy(gNickNameResult, gNick.nickname, length);
  if (CellIs(gNickNameResult, kSpace)) return nullptr;
  // Empties blank cells from the end up to the last real character, so spaces left by the back key
  // don't count as part of the name.
  for (int32_t i = kHobiNickNameChars - 1; i >= 0; i--) {
    char* cell = &gNickNameResult[2 * i];
    if (!CellBlank(cell)) break;
    PutCell(cell, "\0");
  }
  // A space still present now lies between characters: あい followed by spaces gives あい, while あ,
  // space, い gives null.
  for (size_t i = 0; i < length / 2; i++) {
    if (CellIs(&gNickNameResult[2 * i], kSpace)) return nullptr;
  }
  return gNickNameResult;
}

int32_t kmhobiGetNickNameWinStat() { return gNick.state; }

// ---- Birthday window

void kmhobiOpenBirthdayWin() { OpenBirthday(0); }
void kmhobiOpenBirthdayWin2() { OpenBirthday(1); }
void kmhobiCloseBirthdayWin() { CloseBirthday(); }
void kmhobiCloseBirthdayWin2() { CloseBirthday(); }

void kmhobiSuspendBirthdayInput() {
  ShowAll(gBirth.underline, 8, true);
  gBirth.suspended = 1;
}
void kmhobiResumeBirthdayInput() { gBirth.suspended = 0; }
void kmhobiSuspendBirthdayInput2() { kmhobiSuspendBirthdayInput(); }
void kmhobiResumeBirthdayInput2() { kmhobiResumeBirthdayInput(); }

// Each part is -1 until all of its digits are in, so an empty place is never added into a number:
// 1, 9, 8 and an empty place give the year -1.
void kmhobiGetBirthdayInput(int32_t* year, int32_t* month, int32_t* day) {
  const int32_t* d = gBirth.digit;
  *year = d[0] < 0 || d[1] < 0 || d[2] < 0 || d[3] < 0 ? -1 : 1000 * d[0] + 100 * d[1] + 10 * d[2] + d[3];
  *month = d[4] < 0 || d[5] < 0 ? -1 : 10 * d[4] + d[5];
  *day = d[6] < 0 || d[7] < 0 ? -1 : 10 * d[6] + d[7];
}

int32_t kmhobiCheckBirthdayEnd() { return CheckBirthday(false); }
int32_t kmhobiCheckBirthdayEnd2() { return CheckBirthday(true); }

void kmhobiGetBirthdayCursor(int32_t* col, int32_t* row) {
  *col = gBirth.col;
  *row = gBirth.row;
}
int32_t kmhobiGetBirthdayWinStat() { return gBirth.state; }

// ---- Sex and blood type windows

void kmhobiOpenSexWin() { OpenChoice(&gSex, false, false, true); }
void kmhobiCloseSexWin() { CloseChoice(&gSex); }
void kmhobiSuspendSexInput() { gSex.suspended = 1; }
void kmhobiResumeSexInput() { gSex.suspended = 0; }
int32_t kmhobiGetSexInput() { return gSex.selection; }
int32_t kmhobiGetSexWinStat() { return gSex.state; }

void kmhobiOpenBloodWin() { OpenChoice(&gBlood, true, false, true); }
// The variant with four choices, opened without the sound. It uses the same record as the
// five-choice window, so only one of them can be up.
void kmhobiOpenBloodWin2() { OpenChoice(&gBlood, true, true, false); }
void kmhobiCloseBloodWin() { CloseChoice(&gBlood); }
void kmhobiCloseBloodWin2() { CloseChoice(&gBlood); }
void kmhobiSuspendBloodInput() { gBlood.suspended = 1; }
void kmhobiResumeBloodInput() { gBlood.suspended = 0; }
int32_t kmhobiGetBloodInput() { return gBlood.selection; }
int32_t kmhobiGetBloodWinStat() { return gBlood.state; }
