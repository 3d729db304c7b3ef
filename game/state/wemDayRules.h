// The smaller rules of the day: the field's sound-effect list (the fixed sounds, the ambience of the
// area, weather and time of day, and the voices of the map's residents), the crossword of the week
// and the list it is drawn from, the lucky number text of the psychology results, and the name
// tables of the star signs and characters.
#pragma once

#include <cstdint>

#include "game/state/wemGameData.h"
#include "gxo/GxoSfx.h"

enum {
  WEM_FIELD_SOUND_MAX = 100,
  WEM_FIXED_SOUND_COUNT = 56,
  WEM_CROSS_LIST_COUNT = 72,
  WEM_CHARA_COUNT = 138,
};

// Field sounds: fills the list (the frame loop loads it as the sound-effect bank at each mode entry)
// and returns the number of entries filled.
int32_t kmwemMakeFieldSoundTable();
GXOSFXSOUND* kmwemGetFieldSoundTable();
// The ambience number of the list, -1 none.
int32_t kmwemGetFieldAmbience();

// The crossword of the week of a Monday (the day change calls it for each Monday it walks; nothing
// is chosen while statue 6 is not on its pedestal).
void kmwemChooseWeekCross(const wemGameTime* monday);
// The crossword list: entry n (0-71), and the list's first number (a new game's crossword).
int32_t kmwemGetCrossListEntry(int32_t n);

// The lucky number text of the three psychology results, tags expanded; NULL when a result is not
// known (negative) or out of its table.
char* kmwemMakeLuckyNumberText();

// Names: star signs 0-11, characters 0-137 (NULL outside).
const char* kmwemGetHoroscopeName(int32_t sign);
const char* kmwemGetCharaName(int32_t chara);
int32_t kmwemGetCharaModel(int32_t chara);
const char* kmwemGetCharaNameByModel(int32_t model);
// The character of the current guardian angel (the angels are characters 88-135 in kind order), -1
// for a kind outside 0-47; the number of angel kinds 0-46 that have appeared.
int32_t kmwemGetGuardAngelChara();
int32_t kmwemGetGuardAngelKindNum();
