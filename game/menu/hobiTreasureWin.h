// The treasure search's rank plaque: a wooden plaque with the rank title written down its right end,
// zoomed open and closed. A resident's script opens it with the rank index (rank + 1, 1-25) and waits
// for it to be open, then closes it and waits for it to be gone.
#pragma once

#include <cstdint>

constexpr int32_t kHobiSagashiPlaqueSprites = 3;  // left end, middle, right end
constexpr int32_t kHobiSagashiTitleSprites = 3;   // title column, rank numeral, kyu or dan
constexpr int32_t kHobiSagashiSprites = kHobiSagashiPlaqueSprites + kHobiSagashiTitleSprites;

enum HobiSagashiWinState : int32_t {
  HOBI_SAGASHI_CLOSED = 0,
  HOBI_SAGASHI_OPENING = 1,
  HOBI_SAGASHI_OPEN = 2,
  HOBI_SAGASHI_CLOSING = 3,
  HOBI_SAGASHI_RELEASING = 4,
  HOBI_SAGASHI_FINISHING = 5,
};

struct hobiSagashiWin {
  int32_t sprite[kHobiSagashiSprites];  // plaque sprites, then the title sprites; -1 none
  int32_t titleCount;                   // 1-3
  int32_t texA, texB;                   // -1 when not loaded
  int32_t rank;                         // the index shown, 1-25
  int32_t state;                        // HobiSagashiWinState
  int32_t closeRequest;
  int32_t step;
  float w[kHobiSagashiSprites], h[kHobiSagashiSprites], x[kHobiSagashiSprites], y[kHobiSagashiSprites];
};

// The title cells of a rank index 1-25 (texture "sagashiB"): how many of the three title sprites it
// uses, and each one's rectangle (left, top, right, bottom in texels) and size; 0 for other indices.
int32_t hobiGetSagashiTitle(int32_t rank, float uv[kHobiSagashiTitleSprites][4],
                            float size[kHobiSagashiTitleSprites][2]);

// Opens the plaque of a rank index 1-25 while the window is closed; other indices are refused.
void kmhobiOpenSagashiWin(int32_t rank);
// Requests the closing while opening or open; 1.
int32_t kmhobiCloseSagashiWin();
// 0 closed, 1 open, 2 opening or closing.
int32_t kmhobiGetSagashiWinStat();
const hobiSagashiWin* hobiGetSagashiWin();

// Window task hooks.
void hobiTreasureWinLoad();
void hobiTreasureWinInit();
void hobiTreasureWinTerm();
void hobiTreasureWinUpdate();
