// The rank plaque: its pictures, the title cells of the 25 ranks and the zoom open and closed.
#include "game/menu/hobiTreasureWin.h"

#include <cstring>

#include "game/hobi/hobi2D.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"

namespace {

// Builds a plaque and its title from sprites of two textures, zooms it open and, on request, zooms
// it shut and frees it again. Opening fills the shared record win and creates the sprites. After
// that the per-frame update moves win.state on, through closing, releasing and finishing back to
// closed, while a close call merely leaves a request in the record. Build needs win.rank set
// beforehand, and the loops over the sprites rely on the titleCount it stores.
constexpr int32_t kRanks = 25;
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kTitleX = 336.0f;

// The rank numeral's cell (u, v) of the picture "sagashiB" by rank index 1-24.
// clang-format off
constexpr float kNumeral[kRanks - 1][2] = {
    {128, 224}, {96, 224}, {64, 224}, {32, 224}, {160, 192}, {128, 192}, {96, 192}, {64, 192},
    {32, 192},  {192, 192}, {64, 192}, {96, 192}, {128, 192}, {112, 0},  {160, 192}, {32, 224},
    {64, 224},  {96, 224}, {128, 224}, {160, 224}, {144, 0},  {112, 64}, {144, 64},  {112, 128}};
// clang-format on

hobiSagashiWin win;

bool TwoCharacterTitle(int32_t rank) { return rank == 14 || (rank >= 21 && rank <= 24); }

// Zeroing also puts the state back to HOBI_SAGASHI_CLOSED and drops a pending close request. The
// handles must become -1 afterwards, because Release takes 0 for a live sprite or texture.
void Clear() {
  std::memset(&win, 0, sizeof win);
  for (int32_t& s : win.sprite) s = -1;
  win.texA = win.texB = -1;
}

int32_t SpriteCount() { return kHobiSagashiPlaqueSprites + win.titleCount; }

void Build() {
  win.texA =
      GxoEntry2DTexture("sagashiA", "disc0:/PSP_GAME/USRDIR/data/window/2d/sagashi/window65.gim", GXO_MEM_SECTION, 8);
  win.texB =
      GxoEntry2DTexture("sagashiB", "disc0:/PSP_GAME/USRDIR/data/window/2d/sagashi/window66.gim", GXO_MEM_SECTION, 8);
  struct Piece {
    float x, y, w, h, u0, v0, u1, v1;
    bool a;
  };
  const Piece plaque[kHobiSagashiPlaqueSprites] = {{64, 40, 80, 192, 32, 0, 112, 192, false},
                                                   {144, 40, 192, 192, 0, 0, 192, 192, true},
                                                   {368, 40, 48, 192, 192, 0, 240, 192, true}};
  for (int32_t i = 0; i < kHobiSagashiPlaqueSprites; i++) {
    const Piece& p = plaque[i];
    const float pos[2] = {p.x, p.y}, size[2] = {p.w, p.h}, uv[4] = {p.u0, p.v0, p.u1, p.v1};
    win.sprite[i] = hobiNewSprite(pos, size, uv, kWhite, p.a ? win.texA : win.texB, -20.0f);
  }
  float uv[kHobiSagashiTitleSprites][4] = {}, size[kHobiSagashiTitleSprites][2] = {};
  win.titleCount = hobiGetSagashiTitle(win.rank, uv, size);
  // The first title sprite is 32 by 192 at x 336 and fills the gap between the middle piece, which
  // ends at 144 + 192 = 336, and the right end at 368, so it shares their depth of -20. The cells
  // at y 120 and 152 overlap it and get -19.
  const float titleY[kHobiSagashiTitleSprites] = {40, 120, 152};
  for (int32_t i = 0; i < win.titleCount; i++) {
    const float pos[2] = {kTitleX, titleY[i]};
    win.sprite[kHobiSagashiPlaqueSprites + i] =
        hobiNewSprite(pos, size[i], uv[i], kWhite, win.texB, i ? -19.0f : -20.0f);
  }
  for (int32_t i = 0; i < SpriteCount(); i++)
    hobiGetSpriteRect(win.sprite[i], &win.w[i], &win.h[i], &win.x[i], &win.y[i]);
}

// The step rises by one per call from 0 and is reset when a zoom ends, so the closing zoom starts
// from its beginning too.
int32_t Zoom(int32_t mode) {
  static constexpr uint8_t kSound[2] = {1, 1};
  return hobiSpritesZoom(kSound, mode, win.step++, SpriteCount(), win.sprite, win.w, win.h, win.x, win.y);
}

// Slots that a short title left unused hold -1 and are skipped. The sprites go before the textures
// they draw from.
void Release() {
  for (int32_t& s : win.sprite) {
    if (s >= 0) Gxo2DClearSprite(s);
    s = -1;
  }
  for (int32_t* tex : {&win.texA, &win.texB}) {
    if (*tex >= 0) Gxo3DReleaseTexture(*tex);
    *tex = -1;
  }
  win.state = HOBI_SAGASHI_FINISHING;
}

}  // namespace

int32_t hobiGetSagashiTitle(int32_t rank, float uv[kHobiSagashiTitleSprites][4],
                            float size[kHobiSagashiTitleSprites][2]) {
  if (rank < 1 || rank > kRanks) return 0;
  auto set = [&](int32_t i, float u0, float v0, float w, float h) {
    uv[i][0] = u0;
    uv[i][1] = v0;
    uv[i][2] = u0 + w;
    uv[i][3] = v0 + h;
    size[i][0] = w;
    size[i][1] = h;
  };
  // Rank 25 has a column of its own and must return here, since kNumeral ends with rank 24.
  if (rank == kRanks) {
    set(0, 176, 0, 32, 192);
    return 1;
  }
  set(0, 0, 0, 32, 192);
  // Rank 14 takes {112, 0} at 32 by 64, giving the rectangle 112, 0, 144, 64 and a title of two
  // sprites. Rank 9 takes {32, 192} with the third cell at v 192; rank 10 takes {192, 192} with
  // the one at v 224.
  const float* n = kNumeral[rank - 1];
  if (TwoCharacterTitle(rank)) {
    set(1, n[0], n[1], 32, 64);
    return 2;
  }
  set(1, n[0], n[1], 32, 32);
  set(2, 0, rank < 10 ? 192.0f : 224.0f, 32, 32);
  return 3;
}

void kmhobiOpenSagashiWin(int32_t rank) {
  if (win.state != HOBI_SAGASHI_CLOSED) return;
  // the script passes rank + 1 of ranks 0-24; other values have no title to show
  if (rank < 1 || rank > kRanks) return;
  // Clear comes first because it would wipe the rank, and Build comes last because it reads it.
  Clear();
  win.rank = rank;
  Build();
  win.state = HOBI_SAGASHI_OPENING;
}

int32_t kmhobiCloseSagashiWin() {
  // A request made during the opening zoom stays pending until the plaque is fully open.
  if (win.state == HOBI_SAGASHI_OPENING || win.state == HOBI_SAGASHI_OPEN) win.closeRequest = 1;
  return 1;
}

int32_t kmhobiGetSagashiWinStat() {
  switch (win.state) {
    case HOBI_SAGASHI_CLOSED: return HOBI_PANEL_CLOSED;
    case HOBI_SAGASHI_OPEN: return HOBI_PANEL_OPEN;
    // Releasing and finishing count as moving too, so a caller sees closed just when a new open
    // would be accepted.
    default: return HOBI_PANEL_MOVING;
  }
}

const hobiSagashiWin* hobiGetSagashiWin() { return &win; }

void hobiTreasureWinLoad() {}
void hobiTreasureWinInit() { Clear(); }
void hobiTreasureWinTerm() {}

void hobiTreasureWinUpdate() {
  switch (win.state) {
    case HOBI_SAGASHI_OPENING:
      if (Zoom(0)) {
        win.state = HOBI_SAGASHI_OPEN;
        win.step = 0;
      }
      break;
    case HOBI_SAGASHI_OPEN:
      if (win.closeRequest) win.state = HOBI_SAGASHI_CLOSING;
      break;
    case HOBI_SAGASHI_CLOSING:
      if (Zoom(1)) {
        // The sprites are hidden first and freed in a later state, once the renderer has let go of
        // them.
        for (int32_t i = 0; i < SpriteCount(); i++) Gxo2DSetSpriteDisp(win.sprite[i], 0);
        win.state = HOBI_SAGASHI_RELEASING;
        win.step = 0;
      }
      break;
    case HOBI_SAGASHI_RELEASING:
      // the left end's sprite tells when the renderer no longer uses the plaque
      if (win.sprite[0] < 0 || Gxo2DIsSpriteFree(win.sprite[0])) Release();
      break;
    case HOBI_SAGASHI_FINISHING: Clear(); break;
    default: break;
  }
}
