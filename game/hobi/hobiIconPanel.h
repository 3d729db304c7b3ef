// The icon panel: a framed grid of 5 x 5 icon cells with a cursor in the middle of the screen, filled
// from an icon sheet by its owner (the main menu), which reads the cell the player picks; kind 1 adds
// two page tabs below the grid. One window module of the window task; one panel exists at a time.
#pragma once

#include <cstdint>

struct hobiIconPanelState {
  int32_t frame[9];     // eight frame pieces (top-left, top, top-right, left, right, bottom-left, bottom,
                        // bottom-right) and the divider strip
  int32_t cell[25];     // cell backgrounds
  int32_t divider[24];  // 4 vertical, then 20 horizontal dividers
  int32_t icon[25];
  int32_t mark[26];  // a mark over each icon, then the cursor
  int32_t tab[2];
  uint8_t iconShown[25];
  uint8_t markShown[25];
  int32_t kind;  // 0 plain, 1 with page tabs
  int32_t column, row;
  int32_t page;
  int32_t open;     // 1 while open or closing
  int32_t closing;  // 1 after a close until the sprites are no longer drawn
  int32_t sheet;    // GxoTexID of the icon sheet, -1 none
};

const hobiIconPanelState* hobiGetIconPanelState();

void hobiOpenIconPanel(int32_t kind, const char* sheetPath);
void hobiCloseIconPanel();
void hobiSetIconPanelCursor(int32_t column, int32_t row);
void hobiGetIconPanelCursor(int32_t* column, int32_t* row);
void hobiSetIconPanelPage(int32_t page);
int32_t hobiGetIconPanelPage();
void hobiSetIconPanelCell(int32_t column, int32_t row, float u, float v);
void hobiShowIconPanelCell(int32_t cell, int32_t show);
void hobiShowIconPanelMark(int32_t cell, int32_t show);
int32_t hobiIsIconPanelCellShown(int32_t column, int32_t row);
void hobiShowIconPanel(int32_t show);

// Window module hooks (load and term do nothing).
void hobiIconPanelLoad();
void hobiIconPanelInit();
void hobiIconPanelTerm();
void hobiIconPanelUpdate();
