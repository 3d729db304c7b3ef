// Seasons, area music and map file names.
//
// Every map and object folder on the disc exists in a "normal" (summer) version and in "spring", "fall"
// and "winter" versions; a path is made for the season of the game date by replacing "normal" with the
// season's word. A map's files are named after its file name: "m%03d" of the map id below 82, of
// id + 18 for 82-98, of 300 for map 3 and 200 for map 5, "r%03d" of 1-5 for the rooms 99-103. The field
// plays one looping music piece by area, time band and weather, and an ambience sound every 900 frames.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

enum { QUJ_PATH_MAX = 128 };

// The number of a map's file name (-1 for an id outside 0-103) and whether it is a room ("r%03d").
constexpr int32_t qujMapFileNumber(int32_t map) {
  if (map >= 99 && map <= 103) return map - 98;
  if (map == 3) return 300;
  if (map == 5) return 200;
  if (map >= 0 && map < 82) return map;
  if (map >= 82 && map <= 98) return map + 18;
  return -1;
}

// The map file name ("m022", "m200", "r001", "m-01") into out (at least 8 bytes).
constexpr void qujMapFileNameOf(int32_t map, char* out) {
  int32_t n = qujMapFileNumber(map);
  int i = 0;
  out[i++] = map >= 99 && map <= 103 ? 'r' : 'm';
  if (n < 0) {
    out[i++] = '-';
    n = -n;
    out[i++] = static_cast<char>('0' + n / 10 % 10);
    out[i++] = static_cast<char>('0' + n % 10);
  } else {
    out[i++] = static_cast<char>('0' + n / 100 % 10);
    out[i++] = static_cast<char>('0' + n / 10 % 10);
    out[i++] = static_cast<char>('0' + n % 10);
  }
  out[i] = 0;
}

// Copies path into out (QUJ_PATH_MAX bytes) with every "normal" replaced by the season's word.
void qujMakeSeasonPath(const char* path, char* out);
// The season path of the folder of the map's terrain model ("" for an id outside 0-103).
void qujGetMapSeasonDir(int32_t map, char* out);
// The map's season folder, then prefix, the map file name and extension.
void qujMakeMapFileName(int32_t map, char* out, const char* prefix, const char* extension);

// Music.
enum { QUJ_MUSIC_NONE = -1, QUJ_MUSIC_PLAYING = 1, QUJ_MUSIC_PAUSED = 2 };
// The music file for a mode, map, time band and weather (none when nothing plays) and its volume.
const char* qujChooseAreaMusic(int32_t mode, int32_t map, int32_t band, int32_t weather);
int32_t qujGetMusicVolume(const char* path);
void qujStartAreaMusic();
int32_t qujMusicStart(const void* data, int32_t size, int32_t loops, int32_t volume);
void qujMusicStop();
void qujMusicReset();
void qujMusicPause(int32_t pause);
int32_t qujMusicGetState();

// Ambience sound.
void qujAmbienceReset();
void qujAmbienceEnable(int32_t flag);
void qujAmbienceStep();
void qujAmbienceStop();

// The water height under a position: 1 with out holding it when the map's tide collision is met.
int32_t qujGetWaterSurfacePos(const K5WVector* position, K5WVector* out);
// At full moon (moon age 13-16) a start cell in a flooded cell group of map 1, 40 or 74 becomes the
// group's safe cell; returns 1 when the cell was moved.
int32_t qujFixStartCellForTide(int32_t map, int32_t* x, int32_t* z);

void qujSeasonStartUp();
