// Seasons, area music and map file names (see qujSeason.h).
#include "game/field/qujSeason.h"

#include <cstdio>
#include <cstring>

#include "game/field/qujField.h"
#include "game/field/qujIni.h"
#include "game/field/qujMap.h"
#include "game/field/qujModelInfo.h"
#include "game/state/tezRoom.h"
#include "game/state/wemDayRules.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoStream.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "platform/PlatformLog.h"

namespace {

// Builds the names of season-dependent files and controls the field's music, ambience and tide
// checks. For paths, a map's model folder goes through qujMakeSeasonPath, and qujMakeMapFileName
// appends the map's own name to it. For music, qujStartAreaMusic picks a file from the game state,
// loads it and passes the block to qujMusicStart, which records it in music so that qujMusicPause
// can start the same block again. The ambience functions share a second small state that
// alternates between two sounds.
constexpr const char* kSoundDir = "disc0:/PSP_GAME/USRDIR/data/sound/";

// The arguments of the last successful start. Pausing really stops the stream, so resuming needs
// them all again. The data pointer is borrowed: nothing here frees the block, and it must stay
// loaded while a piece is paused.
struct MusicState {
  int32_t state;  // QUJ_MUSIC_NONE, _PLAYING or _PAUSED
  const void* data;
  int32_t size;
  int32_t loops;
  int32_t volume;
};

MusicState music = {QUJ_MUSIC_NONE, nullptr, 0, 0, 0};

struct AmbienceState {
  uint8_t enabled;
  // 0 or 1, added to the sound number on the next step.
  int32_t alternation;
};

AmbienceState ambience = {0, 0};

// A flooded cell group: rows of cells {z, first x, last x}, ended by a row with z -1.
struct CellSpan {
  // Signed, so that z can hold the end mark -1. Both x ends belong to the span.
  int8_t z, x0, x1;
};

// A map may have more than one group, as 74 has. The safe cell must lie outside the map's groups,
// as it is not tested again after the move.
struct FloodGroup {
  int32_t map;
  int8_t safeX, safeZ;
  const CellSpan* spans;
};

constexpr CellSpan kFlood1[] = {{2, 17, 23}, {3, 17, 23}, {4, 17, 23}, {5, 17, 23},
                                {6, 17, 23}, {7, 17, 23}, {8, 17, 23}, {-1, 0, 0}};
constexpr CellSpan kFlood40[] = {{1, 14, 25}, {2, 14, 25}, {3, 14, 25}, {4, 14, 25},  {5, 14, 25},  {6, 14, 25},
                                 {7, 14, 25}, {8, 14, 25}, {9, 14, 25}, {10, 14, 25}, {11, 14, 25}, {-1, 0, 0}};
constexpr CellSpan kFlood74a[] = {{2, 18, 25},  {3, 18, 25},  {4, 18, 25},  {5, 18, 25},  {6, 18, 25},
                                  {7, 18, 25},  {8, 18, 25},  {9, 18, 25},  {10, 18, 25}, {11, 18, 25},
                                  {12, 18, 25}, {13, 18, 25}, {14, 20, 25}, {-1, 0, 0}};
constexpr CellSpan kFlood74b[] = {{1, 10, 17}, {2, 10, 17}, {3, 10, 17}, {4, 10, 17},
                                  {5, 10, 17}, {6, 10, 17}, {7, 13, 17}, {-1, 0, 0}};

constexpr FloodGroup kFloodGroups[] = {
    {1, 22, 0, kFlood1}, {40, 12, 11, kFlood40}, {74, 12, 11, kFlood74a}, {74, 9, 4, kFlood74b}};

// The end row is never compared, so a cell with z -1 is in no group. In kFlood74b the cell x 12, z
// 6 is flooded, but x 12, z 7 is not, since that row begins at 13.
bool InGroup(const FloodGroup& g, int32_t x, int32_t z) {
  for (const CellSpan* s = g.spans; s->z != -1; s++)
    if (s->z == z && x >= s->x0 && x <= s->x1) return true;
  return false;
}

// a + b + c + d into out (QUJ_PATH_MAX bytes); a path that does not fit becomes "" and names no file
void CopyPath(char* out, const char* a, const char* b = "", const char* c = "", const char* d = "") {
  // snprintf returns the length the whole text needs without its terminator, so a result of 128 is
  // already cut off and 127 characters are the most that fit.
  const int n = snprintf(out, QUJ_PATH_MAX, "%s%s%s%s", a, b, c, d);
  if (n < 0 || n >= QUJ_PATH_MAX) out[0] = 0;
}

}  // namespace

void qujMakeSeasonPath(const char* path, char* out) {
  // "winter" is the longest word: room for every "normal" of a path of QUJ_PATH_MAX bytes
  char work[QUJ_PATH_MAX * 2];
  // The words are replaced in a copy, so path itself stays unchanged and may even be the same
  // buffer as out.
  snprintf(work, sizeof(work), "%s", path);
  switch (kmwemGetSeason()) {
    case 0: qujStrReplace(work, "normal", "spring"); break;
    case 2: qujStrReplace(work, "normal", "fall"); break;
    case 3: qujStrReplace(work, "normal", "winter"); break;
    default: break;
  }
  CopyPath(out, work);
}

void qujGetMapSeasonDir(int32_t map, char* out) {
  const QUJMAPINFO* row = qujGetMapInfo(map);
  const QUJMODELINFO* model = row != nullptr ? qujGetModelInfo(row->terrain) : nullptr;
  // With an empty folder qujMakeMapFileName still adds the name, so an unknown map gives a bare
  // name such as "m-01.cts".
  if (model == nullptr) {
    out[0] = 0;
    return;
  }
  qujMakeSeasonPath(model->folder, out);
}

void qujMakeMapFileName(int32_t map, char* out, const char* prefix, const char* extension) {
  char dir[QUJ_PATH_MAX], name[8];
  qujGetMapSeasonDir(map, dir);
  qujMapFileNameOf(map, name);
  CopyPath(out, dir, prefix, name, extension);
}

// ---- Music

const char* qujChooseAreaMusic(int32_t mode, int32_t map, int32_t band, int32_t weather) {
  const bool night = band == 0 || band == 5;
  // The first match wins, so the order is the rule: mode, then single maps, then weather, then
  // time band. Weather counts only in bands 1 to 4: band 2 with weather 1 gives bg08, band 0 with
  // weather 1 still gives bg05. Null is left for a band outside 0 to 5.
  if (mode == 2) return "bg05.at3";
  if (map == 100 || map == 101) return "bg09.at3";
  if (map == 99) return "bg10.at3";
  if (map == 102 || map == 103) return "bg13.at3";
  if (map >= 82 && map <= 98) return "bg12.at3";
  if (map == 80) return "bg01.at3";
  if (map == 81) return "bg11.at3";
  if (map == 34) return "bg14.at3";
  if (night && (map == 48 || map == 49)) return "bg02.at3";
  if (map == 5) return "bg06.at3";
  if (map == 3) return "bg10.at3";
  if (band >= 1 && band <= 4 && (weather == 1 || weather == 2)) return "bg08.at3";
  if (band == 4) return "bg03.at3";
  if (band >= 1 && band <= 3) return "bg04.at3";
  if (night) return "bg05.at3";
  return nullptr;
}

int32_t qujGetMusicVolume(const char* path) {
  const char* name = strrchr(path, '/');
  name = name != nullptr ? name + 1 : path;
  if (strcmp(name, "bg04.at3") == 0) return 9500;
  if (strcmp(name, "bg07.at3") == 0 || strcmp(name, "bg08.at3") == 0) return 10000;
  return 10922;
}

void qujStartAreaMusic() {
  const char* file = qujChooseAreaMusic(GxoGetMode(), kmwemGetPlayerMapID(), kmwemGetTimeArea(), kmwemGetWeather());
  if (file == nullptr) return;
  char path[QUJ_PATH_MAX];
  CopyPath(path, kSoundDir, file);
  void* data = GxoLoadFile(path, GXO_MEM_SECTION, 12);
  if (data == nullptr) {
    GxoPrintf("[QUJ MUSIC] not found %s\n", path);
    return;
  }
  uint32_t size = 0;
  GxoLoadedBlockSize(data, &size);
  PlatformTrace("field music %s\n", file);
  qujMusicStart(data, static_cast<int32_t>(size), -1, qujGetMusicVolume(path));
}

int32_t qujMusicStart(const void* data, int32_t size, int32_t loops, int32_t volume) {
  // The record is written only after the stream has started, so a failed start leaves the previous
  // record as it was.
  const int32_t result = GxoStartStreamMem(data, size, loops, volume);
  if (result != 0) return result;
  music = {QUJ_MUSIC_PLAYING, data, size, loops, volume};
  return 0;
}

void qujMusicStop() {
  GxoStopStream(512);
  // This also ends a pause: a later qujMusicPause(0) finds nothing to resume.
  music.state = QUJ_MUSIC_NONE;
}

// Forgets the piece without touching the stream, unlike qujMusicStop.
void qujMusicReset() { music.state = QUJ_MUSIC_NONE; }

void qujMusicPause(int32_t pause) {
  // The state checks make a repeated pause or resume do nothing.
  if (pause != 0 && music.state == QUJ_MUSIC_PLAYING) {
    GxoStopStream(512);
    music.state = QUJ_MUSIC_PAUSED;
  } else if (pause == 0 && music.state == QUJ_MUSIC_PAUSED) {
    // No play position is kept or passed. If the restart fails, the state stays paused and a later
    // call can try again.
    if (GxoStartStreamMem(music.data, music.size, music.loops, music.volume) == 0) music.state = QUJ_MUSIC_PLAYING;
  }
}

int32_t qujMusicGetState() { return music.state; }

// ---- Ambience

void qujAmbienceReset() { ambience = {1, 0}; }

void qujAmbienceEnable(int32_t flag) { ambience.enabled = flag != 0 ? 1 : 0; }

void qujAmbienceStep() {
  const int32_t se = kmwemGetFieldAmbience();
  if (!ambience.enabled || se == -1) return;
  // With sound 40 the calls play 40, 41, 40 and so on.
  GxoPlaySE(se + ambience.alternation);
  ambience.alternation ^= 1;
}

void qujAmbienceStop() {
  // The number is read now, not remembered from the last step, so stop the ambience before the
  // game data names another one.
  const int32_t se = kmwemGetFieldAmbience();
  if (se == -1) return;
  // Both sounds of the pair are stopped, as either may still be playing.
  GxoStopSE(se);
  GxoStopSE(se + 1);
}

// ---- Water and tide

int32_t qujGetWaterSurfacePos(const K5WVector* position, K5WVector* out) {
  const GxoObjID tide = qujFieldGetObject(QUJ_FIELD_OBJ_TIDE_COLLISION);
  *out = *position;
  if (tide < 0) return 0;
  return Gxo3DGetObjCollisionY(tide, out, position) == 1 ? 1 : 0;
}

int32_t qujFixStartCellForTide(int32_t map, int32_t* x, int32_t* z) {
  if (kmqujIsNotFullMoon() != 0) return 0;
  // On map 74, cell x 15, z 3 lies in the second group and becomes x 9, z 4.
  for (const FloodGroup& g : kFloodGroups) {
    if (g.map != map || !InGroup(g, *x, *z)) continue;
    *x = g.safeX;
    *z = g.safeZ;
    return 1;
  }
  return 0;
}

void qujSeasonStartUp() {}
