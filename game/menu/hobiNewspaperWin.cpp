// The newspaper window.
#include "game/menu/hobiNewspaperWin.h"

#include <cstring>

#include "game/hobi/hobi2D.h"
#include "game/state/hobiSmallData.h"
#include "game/state/voraTextChunk.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoSfx.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"

namespace {

constexpr int32_t kPageSprites = 3;
constexpr int32_t kLines = 8;
// Raising the counter before testing it makes the paper appear, and later vanish, on the fifth
// update spent in the opening or closing state.
constexpr int32_t kDelay = 5;

// Everything the window keeps except its picture handle, which lives in the shared module table
// and so survives Clear(). A close request only sets `closeRequest`; the update does the actual
// closing.
struct hobiNewspaper {
  float x, y, depth;
  int32_t page[kPageSprites];
  int32_t line[kLines];
  int32_t year, month, day, week;
  int32_t issue;
  char article[kHobiNewsArticleSize];
  int32_t counter;
  int32_t state;
  int32_t closeRequest;
};
hobiNewspaper gNews;

int32_t& Texture() { return hobiWinModuleTexture[HOBI_MODULE_TEX_NEWSPAPER]; }

void Clear() {
  std::memset(&gNews, 0, sizeof gNews);
  // After the memset the handles are 0, which the rest of the code treats as a live sprite, so
  // each one is set to -1, meaning none.
  for (int32_t& s : gNews.page) s = -1;
  for (int32_t& s : gNews.line) s = -1;
  gNews.x = 48;
  gNews.y = 16;
  gNews.depth = -7;
}

void ShowAll(uint8_t on) {
  for (int32_t s : gNews.page)
    if (s >= 0) Gxo2DSetSpriteDisp(s, on);
  for (int32_t s : gNews.line)
    if (s >= 0) Gxo2DSetSpriteDisp(s, on);
}

void ReleaseAll() {
  for (int32_t& s : gNews.page) {
    if (s >= 0) Gxo2DClearSprite(s);
    s = -1;
  }
  for (int32_t& s : gNews.line) {
    if (s >= 0) Gxo2DClearSprite(s);
    s = -1;
  }
}

// The two page parts meet at x = 304 (48 + 256). The masthead and the eight line strips stretch
// 16-pixel cells of the same picture and lie one depth step in front of the page, at -6 against
// -7.
void Build() {
  const float white[4] = {1, 1, 1, 1};
  const int32_t tex = Texture();
  const float leftPos[2] = {48, 16}, leftSize[2] = {256, 240}, leftUV[4] = {0, 0, 256, 240};
  gNews.page[0] = hobiNewSprite(leftPos, leftSize, leftUV, white, tex, -7);
  // The right part of the page is the picture's second half, stored under the first one's lines.
  const float rightPos[2] = {304, 16}, rightSize[2] = {128, 240}, rightUV[4] = {256, 0, 384, 240};
  gNews.page[1] = hobiNewSprite(rightPos, rightSize, rightUV, white, tex, -7);
  const float mastPos[2] = {72, 32}, mastSize[2] = {336, 16}, mastUV[4] = {0, 240, 16, 256};
  gNews.page[2] = hobiNewSprite(mastPos, mastSize, mastUV, white, tex, -6);
  const float lineSize[2] = {320, 16}, lineUV[4] = {16, 240, 32, 256};
  for (int32_t i = 0; i < kLines; i++) {
    // Strips are 24 pixels apart: the first is at y = 56, the eighth at 56 + 7 * 24 = 224.
    const float pos[2] = {80, 56.0f + 24.0f * float(i)};
    gNews.line[i] = hobiNewSprite(pos, lineSize, lineUV, white, tex, -6);
  }
}

void Draw() {
  static const char* const kWeek[7] = {"日", "月", "火", "水", "木", "金", "土"};
  const hobiColor text = {10 / 255.0f, 10 / 255.0f, 10 / 255.0f, 1};
  const hobiColor edge = {189 / 255.0f, 165 / 255.0f, 181 / 255.0f, 1};
  // A weekday outside 0-6 falls back to index 0 rather than reading past the table.
  const char* week = kWeek[gNews.week >= 0 && gNews.week < 7 ? gNews.week : 0];
  hobiPrintfEdge(&text, &edge, "デイリー吉吉　%2d月%2d日(%s)　 　　第%03d号", 88, 48, -5, gNews.month, gNews.day, week,
                 gNews.issue);
  const hobiBox box = {16, 16, 88, 72, -5};
  const hobiTextColor colour = {text, edge};
  const hobiTextLayout layout = {0, 0, 8, 20};
  // The article is data: it is printed as text, never read as a format.
  hobiPrintfWrap(&box, &colour, &layout, "%s", gNews.article);
}

}  // namespace

int32_t hobiGetNewsIssue(int32_t year, int32_t month, int32_t day) {
  int32_t issue = day;
  // Adds the lengths of the full months before this one to the day. With 31 and 28 days for
  // January and February, 1 March gives 1 + 31 + 28 = 60.
  for (int32_t m = 1; m < month && m <= 12; m++) issue += kmhobiGetDaysInMonth(year, m);
  return issue;
}

const char* hobiGetNewsPath(int32_t month) {
  static const char* const kPaths[12] = {
      "disc0:/PSP_GAME/USRDIR/data/newsppr/jan.bin", "disc0:/PSP_GAME/USRDIR/data/newsppr/feb.bin",
      "disc0:/PSP_GAME/USRDIR/data/newsppr/mar.bin", "disc0:/PSP_GAME/USRDIR/data/newsppr/apr.bin",
      "disc0:/PSP_GAME/USRDIR/data/newsppr/may.bin", "disc0:/PSP_GAME/USRDIR/data/newsppr/jun.bin",
      "disc0:/PSP_GAME/USRDIR/data/newsppr/jul.bin", "disc0:/PSP_GAME/USRDIR/data/newsppr/aug.bin",
      "disc0:/PSP_GAME/USRDIR/data/newsppr/sep.bin", "disc0:/PSP_GAME/USRDIR/data/newsppr/oct.bin",
      "disc0:/PSP_GAME/USRDIR/data/newsppr/nov.bin", "disc0:/PSP_GAME/USRDIR/data/newsppr/dec.bin",
  };
  // The index counts from 0, unlike the calendar month; one out of range selects January's file.
  return kPaths[month >= 0 && month < 12 ? month : 0];
}

void hobiLoadNewsText(int32_t month) {
  // Emptied first, so that both failure paths below leave no article behind.
  gNews.article[0] = '\0';
  const char* path = hobiGetNewsPath(month);
  void* file = GxoLoadFile(path, GXO_MEM_SECTION, 8);
  uint32_t size = 0;
  if (file == nullptr || !GxoMemGetFileSize(file, &size)) {
    // The paper shows without an article and the game goes on.
    GxoPrintf("!!Error!! in hobiLoadNewsText() - read %s failed\n", path);
    return;
  }
  // The day comes from gNews, so it must be set before this call. Chunks count from 0, hence day 1
  // reads chunk 0.
  const char* text = kmvoraGetTextChunk(file, size, gNews.day - 1);
  if (text == nullptr) {
    GxoPrintf("!!Error!! in hobiLoadNewsText() - %s holds no article of day %d\n", path, gNews.day);
  } else {
    std::strncpy(gNews.article, text, kHobiNewsArticleSize - 1);
    // strncpy writes no terminator when the text fills the whole count, so the last byte is set
    // here.
    gNews.article[kHobiNewsArticleSize - 1] = '\0';
  }
  // The article is copied out: the file goes back at once, so that opening the paper again and again
  // does not fill the window section.
  GxoFreeSectionMem(file);
}

void hobiNewspaperInit() { Clear(); }
void hobiNewspaperTerm() {}

void kmhobiOpenNewspaper(const int32_t* gameTime) {
  // Clear() below forgets the sprite handles, so it may run only once the previous paper has given
  // its sprites back.
  if (gNews.state != HOBI_NEWS_CLOSED || gameTime == nullptr) return;
  if (Texture() < 0)
    Texture() =
        GxoEntry2DTexture("hobi_newspaper", "disc0:/PSP_GAME/USRDIR/data/window/2d/newsppr.gim", GXO_MEM_SECTION, 8);
  Clear();
  gNews.year = gameTime[0];
  gNews.month = gameTime[1];
  gNews.day = gameTime[2];
  gNews.week = gameTime[6];
  gNews.state = HOBI_NEWS_OPENING;
  Build();
  gNews.issue = hobiGetNewsIssue(gNews.year, gNews.month, gNews.day);
  // The calendar month 1-12 becomes the file index 0-11.
  hobiLoadNewsText(gNews.month - 1);
}

int32_t kmhobiCloseNewspaper() {
  // The request is kept while the paper is still opening: it finishes opening first, and the next
  // update in the open state starts the closing.
  if (gNews.state == HOBI_NEWS_OPENING || gNews.state == HOBI_NEWS_OPEN) gNews.closeRequest = 1;
  return 1;
}

int32_t kmhobiGetNewsStat() {
  if (gNews.closeRequest == 0 && gNews.state == HOBI_NEWS_CLOSED) return 0;
  if (gNews.closeRequest == 0 && gNews.state == HOBI_NEWS_OPEN) return 1;
  return -1;
}

// One step per call: the paper waits, shows, draws its text on each update while open, waits
// again, hides, and then gives its sprites and picture back. The text is not kept between updates,
// so every state that shows the paper calls Draw().
void hobiNewspaperUpdate() {
  switch (gNews.state) {
    case HOBI_NEWS_OPENING:
      if (++gNews.counter < kDelay) break;
      GxoPlaySE(3);
      gNews.state = HOBI_NEWS_OPEN;
      gNews.counter = 0;
      ShowAll(1);
      Draw();
      break;
    case HOBI_NEWS_OPEN:
      if (gNews.closeRequest) gNews.state = HOBI_NEWS_CLOSING;
      Draw();
      break;
    case HOBI_NEWS_CLOSING:
      if (++gNews.counter >= kDelay) {
        GxoPlaySE(4);
        gNews.state = HOBI_NEWS_RELEASING;
        gNews.counter = 0;
        ShowAll(0);
        break;
      }
      Draw();
      break;
    case HOBI_NEWS_RELEASING:
      // The first page sprite stands for the whole set: nothing is given back until it reports
      // free, and the sprites go before the picture they use.
      if (gNews.page[0] < 0 || Gxo2DIsSpriteFree(gNews.page[0])) {
        ReleaseAll();
        if (Texture() >= 0) Gxo3DReleaseTexture(Texture());
        Texture() = -1;
        gNews.state = HOBI_NEWS_RELEASED;
      }
      break;
    case HOBI_NEWS_RELEASED:
      // One more update passes before the state is closed, and clearing the request here lets
      // kmhobiGetNewsStat() report 0.
      gNews.state = HOBI_NEWS_CLOSED;
      gNews.closeRequest = 0;
      break;
    default: break;
  }
}

int32_t hobiNewspaperGetState() { return gNews.state; }
int32_t hobiNewspaperGetIssue() { return gNews.issue; }
const char* hobiNewspaperGetArticle() { return gNews.article; }
