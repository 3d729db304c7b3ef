// The star panel in progress, the table of the 25 star panels and its working copy.
#include <cstring>

#include "game/state/hobiSmallData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemItem.h"

namespace {

// Holds the fixed definitions of the star panels and the state of the one panel being filled in.
// kmhobiInitStarPanelTable copies the definitions into a float table that kmhobiGetStarPanelDefPos
// reads, so it has to run first. Starting a panel resets the single progress record, which the
// position and rest functions then read and change. Stars held by the player are ordinary items,
// reached through the item functions, and the progress record is also the save block.
constexpr int32_t kPanels = 25;
constexpr int32_t kColours = 7;
// The largest number of stars on a panel: panel 14 uses 6 + 1 + 1 + 1 + 1 = 10.
constexpr int32_t kStars = 10;
// Item number of colour 0; the other colours follow directly, up to 137 for colour 6.
constexpr int32_t kStarItem = 131;

struct StarPanelDef {
  // Stars needed of each colour; their sum tells how many entries of place are in use, and the
  // remaining entries are zero.
  int16_t count[kColours];
  int16_t place[kStars][2];  // target x, y of each star in colour order
};

// The position in this array is the panel number. In panel 0 the counts 2, 2 mean that places 0
// and 1 belong to colour 0, and places 2 and 3 to colour 1.
constexpr StarPanelDef kStarPanel[kPanels] = {
    {{2, 2, 0, 0, 0, 0, 0}, {{17, 81}, {140, 9}, {173, 24}, {180, 39}}},
    {{4, 3, 1, 0, 0, 0, 0}, {{192, 150}, {148, 133}, {186, 99}, {137, 101}, {17, 58}, {15, 96}, {95, 97}, {128, 38}}},
    {{5, 1, 2, 0, 0, 0, 0}, {{72, 169}, {43, 109}, {122, 42}, {131, 100}, {159, 143}, {102, 155}, {69, 16}, {102, 8}}},
    {{3, 1, 1, 0, 0, 0, 0}, {{73, 6}, {89, 69}, {66, 157}, {160, 169}, {117, 96}}},
    {{3, 4, 1, 0, 0, 0, 0}, {{23, 167}, {62, 87}, {136, 53}, {20, 84}, {68, 61}, {131, 71}, {142, 112}, {173, 52}}},
    {{4, 2, 0, 1, 0, 0, 0}, {{9, 115}, {116, 36}, {140, 91}, {205, 50}, {82, 89}, {123, 70}, {95, 134}}},
    {{3, 1, 0, 1, 0, 0, 0}, {{50, 100}, {88, 132}, {124, 117}, {96, 69}, {96, 169}}},
    {{2, 0, 2, 1, 0, 0, 0}, {{72, 164}, {83, 81}, {69, 123}, {113, 60}, {28, 146}}},
    {{5, 1, 0, 1, 1, 0, 0}, {{81, 161}, {99, 21}, {119, 169}, {171, 58}, {197, 85}, {123, 73}, {136, 65}, {175, 106}}},
    {{1, 0, 2, 1, 0, 0, 0}, {{174, 30}, {171, 47}, {139, 139}, {33, 92}}},
    {{2, 3, 1, 0, 1, 0, 0}, {{21, 99}, {139, 161}, {109, 32}, {144, 49}, {188, 61}, {70, 97}, {74, 153}}},
    {{1, 2, 2, 2, 0, 0, 0}, {{151, 132}, {49, 37}, {60, 69}, {0, 163}, {60, 136}, {191, 128}, {206, 143}}},
    {{3, 0, 0, 0, 1, 0, 0}, {{117, 60}, {97, 76}, {103, 134}, {132, 38}}},
    {{0, 2, 2, 1, 0, 0, 0}, {{113, 96}, {143, 144}, {39, 120}, {152, 18}, {74, 59}}},
    {{6, 0, 1, 1, 1, 1, 0},
     {{90, 1}, {86, 64}, {121, 72}, {164, 70}, {87, 152}, {131, 146}, {108, 55}, {97, 112}, {105, 107}, {114, 104}}},
    {{2, 1, 0, 1, 0, 1, 0}, {{95, 96}, {90, 117}, {133, 128}, {134, 104}, {41, 8}}},
    {{0, 3, 3, 0, 1, 1, 0}, {{68, 2}, {125, 94}, {142, 64}, {65, 72}, {83, 76}, {84, 106}, {58, 131}, {55, 176}}},
    {{0, 1, 2, 0, 0, 1, 0}, {{112, 40}, {75, 87}, {148, 68}, {124, 144}}},
    {{0, 1, 1, 1, 2, 0, 0}, {{140, 145}, {142, 105}, {114, 87}, {80, 47}, {123, 45}}},
    {{1, 1, 1, 1, 1, 2, 0}, {{128, 32}, {41, 98}, {91, 129}, {177, 121}, {12, 162}, {91, 154}, {142, 147}}},
    {{0, 1, 2, 2, 2, 1, 0}, {{150, 29}, {177, 58}, {129, 129}, {35, 110}, {105, 110}, {44, 50}, {105, 55}, {188, 125}}},
    {{0, 0, 0, 1, 0, 1, 0}, {{121, 93}, {156, 56}}},
    {{0, 0, 2, 1, 1, 1, 1}, {{83, 92}, {153, 38}, {173, 56}, {189, 139}, {164, 147}, {27, 162}}},
    {{0, 0, 0, 2, 2, 1, 2}, {{64, 55}, {97, 89}, {52, 123}, {167, 143}, {153, 73}, {136, 41}, {154, 37}}},
    {{1, 0, 0, 0, 1, 1, 4}, {{147, 64}, {76, 141}, {106, 98}, {83, 68}, {165, 4}, {37, 164}, {186, 172}}},
};

// The working copy the window reads: 25 entries of 96 bytes.
struct StarPanelWork {
  float x[kStars];
  float y[kStars];
  int16_t count[kColours];
  int16_t spare;
};
// Two arrays of ten floats (80 bytes), seven counts (14) and the spare (2) make 96 without
// padding.
static_assert(sizeof(StarPanelWork) == 96, "a working star panel entry is 96 bytes");

// The panel in progress, saved as "hobispsavedata".
struct hobiStarPanelData {
  float x[kStars];  // placed stars
  float y[kStars];
  // Starts as the panel's colour counts and goes down through kmhobiDecStarPanelRest.
  int16_t rest[kColours];  // stars of each colour still missing
  int16_t current;         // panel in progress, -1 none
};
// The record is saved as raw bytes, so a changed layout would no longer match blocks already
// stored.
static_assert(sizeof(hobiStarPanelData) == 96, "the star panel block is 96 bytes");

// All zeros until kmhobiInitStarPanelTable has run.
StarPanelWork hobiStarPanelTable[kPanels];
hobiStarPanelData hobiStarPanel;
int32_t hobiStarPanelStat;

// Panel, colour and star numbers come from the windows and the script: both bounds are tested.
bool panelOk(int32_t p) { return (uint32_t)p < kPanels; }
// The cast turns a negative number into a very large one, so a single comparison covers both ends.
bool colourOk(int32_t c) { return (uint32_t)c < kColours; }

}  // namespace

void kmhobiInitStarPanelTable() {
  for (int32_t p = 0; p < kPanels; p++) {
    StarPanelWork& w = hobiStarPanelTable[p];
    for (int32_t s = 0; s < kStars; s++) {
      // Converts the 16-bit coordinates to float; slots beyond the panel's stars become 0, 0.
      w.x[s] = kStarPanel[p].place[s][0];
      w.y[s] = kStarPanel[p].place[s][1];
    }
    std::memcpy(w.count, kStarPanel[p].count, sizeof w.count);
    w.spare = 0;
  }
}

// Resets the progress record for panel p. -1 is accepted and means no panel: all rests become 0.
// Other numbers outside 0-24 leave the record as it was.
void kmhobiSetStarPanel(int32_t p) {
  if (p != -1 && !panelOk(p)) return;
  for (int32_t s = 0; s < kStars; s++) {
    // All ten slots get the same starting position, including those the panel does not use.
    hobiStarPanel.x[s] = 48.0f;
    hobiStarPanel.y[s] = 16.0f;
  }
  for (int32_t c = 0; c < kColours; c++) hobiStarPanel.rest[c] = p >= 0 ? kStarPanel[p].count[c] : 0;
  hobiStarPanel.current = (int16_t)p;
}

// Unlike kmhobiSetStarPanel this clamps the number, so -5 starts panel 0 and 40 starts panel 24;
// it can't be used to select no panel.
void kmhobiStartStarPanel(int32_t p) {
  p = p < 0 ? 0 : p > kPanels - 1 ? kPanels - 1 : p;
  // Starting a completed panel again takes its completion flag away.
  if (kmvoraGetStarPanelCompFlag(p) == 1) kmvoraClearStarPanelCompFlag(p);
  kmhobiSetStarPanel(p);
}

int16_t kmhobiGetStarPanelCurrent() { return hobiStarPanel.current; }

// Counts from the fixed definition, so the result does not go down as stars are placed.
int32_t kmhobiGetStarPanelStarNum(int32_t p) {
  if (!panelOk(p)) return 0;
  int32_t n = 0;
  for (int16_t c : kStarPanel[p].count) n += c;
  return n;
}

// Writes one u, v pair per star in colour order, the same order as the places. Only as many
// entries as kmhobiGetStarPanelStarNum gives are written, so arrays of ten always suffice.
void kmhobiGetStarPanelStarTex(int32_t p, float* u, float* v) {
  if (!panelOk(p)) return;
  int32_t s = 0;
  for (int32_t c = 0; c < kColours; c++)
    for (int32_t k = 0; k < kStarPanel[p].count[c]; k++, s++) {
      u[s] = 80.0f;
      // The colours are 16 apart in v: panel 9, with counts 1, 0, 2, 1, gets 0, 32, 32, 48.
      v[s] = c * 16.0f;
    }
}

// Copies all ten slots whatever the panel's star count, so x and y must each have room for ten
// floats; on a bad panel number they stay untouched.
int32_t kmhobiGetStarPanelDefPos(int32_t p, float* x, float* y) {
  if (!panelOk(p)) return 0;
  std::memcpy(x, hobiStarPanelTable[p].x, sizeof hobiStarPanelTable[p].x);
  std::memcpy(y, hobiStarPanelTable[p].y, sizeof hobiStarPanelTable[p].y);
  return 1;
}

// p is only range-checked: the positions are always those of the panel in progress. x and y need
// room for ten floats each.
int32_t kmhobiGetStarPanelPos(int32_t p, float* x, float* y) {
  if (!panelOk(p)) return 0;
  std::memcpy(x, hobiStarPanel.x, sizeof hobiStarPanel.x);
  std::memcpy(y, hobiStarPanel.y, sizeof hobiStarPanel.y);
  return 1;
}

// Accepts any of the ten slots, including those beyond the panel's own star count.
int32_t kmhobiSetStarPanelPos(int32_t p, int32_t star, float x, float y) {
  if (!panelOk(p) || (uint32_t)star >= kStars) return 0;
  hobiStarPanel.x[star] = x;
  hobiStarPanel.y[star] = y;
  return 1;
}

// -1 reports a bad panel or colour, as 0 already means that no star of the colour is missing. The
// value belongs to the panel in progress, whatever valid p is given.
int32_t kmhobiGetStarPanelRest(int32_t p, int32_t c) {
  if (!panelOk(p) || !colourOk(c)) return -1;
  return hobiStarPanel.rest[c];
}

// The subtraction has no lower stop, so n has to stay within what kmhobiGetStarPanelRest returns.
int32_t kmhobiDecStarPanelRest(int32_t p, int32_t c, int32_t n) {
  if (!panelOk(p) || !colourOk(c)) return 0;
  hobiStarPanel.rest[c] = (int16_t)(hobiStarPanel.rest[c] - n);
  return 1;
}

int32_t kmhobiGetStarItemNum(int32_t c) { return colourOk(c) ? kmwemCountPlayerItem(kStarItem + c) : 0; }

void kmhobiAddStarItem(int32_t c, int32_t n) {
  if (!colourOk(c)) return;
  // Tries the addition first and does nothing when there is no room; the caller is not told, and
  // can compare kmhobiGetStarItemNum before and after.
  if (kmwemTestAddPlayerItem(kStarItem + c, n) != WEM_ITEM_ERR_NOROOM) kmwemAddPlayerItem(kStarItem + c, n);
}

void kmhobiDelStarItem(int32_t c, int32_t n) {
  if (!colourOk(c)) return;
  // Removes the stars only if the trial removal reports no error, that is, a value of 0 or more.
  if (kmwemTestDelPlayerItem(kStarItem + c, n) >= 0) kmwemDelPlayerItem(kStarItem + c, n);
}

void kmhobiClearStarPanelStat() { hobiStarPanelStat = 0; }
void kmhobiSetStarPanelStat(int32_t stat) { hobiStarPanelStat = stat; }

void* kmhobiGetSaveStarPanel(int32_t* size) {
  *size = (int32_t)sizeof hobiStarPanel;
  return &hobiStarPanel;
}

// Loads the progress record as raw bytes and then checks only the panel number: a stored 200
// becomes -1, while the positions and rests stay as loaded.
void kmhobiSetSaveStarPanel(const void* data, int32_t size) {
  hobiCopySaveBlock(&hobiStarPanel, (int32_t)sizeof hobiStarPanel, data, size, "hobi starpanel");
  // The panel in progress indexes the panel table.
  if (hobiStarPanel.current < -1 || hobiStarPanel.current >= kPanels) hobiStarPanel.current = -1;
}
