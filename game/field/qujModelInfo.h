// The field's constant model data: the model table (folder, model file, motion files and collision
// size of every qujModelID 0-1707), the character table (debug name, motion slots and shadow size of
// each character kind), the characters' blink and talk texture animations, the character model list
// and the body sphere table. The model table's rows come from data/models.tsv (docs/ARCHITECTURE.md
// says how the ids map to disc folders).
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

using qujModelID = int32_t;

enum {
  QUJ_MODEL_COUNT = 1708,
  QUJ_MODEL_MOTION_MAX = 64,  // entries of a row's motion list (at most 47 are used)
  QUJ_CHARA_INFO_COUNT = 167,
  QUJ_CHARA_TEXANIM_COUNT = 37,
  QUJ_CHARA_MODEL_COUNT = 153,
};

struct QUJMODELINFO {
  int32_t id;                                // the row's own index
  const char* folder;                        // absolute disc folder ending in '/'
  const char* model;                         // model file in the folder (".k5r")
  const char* motion[QUJ_MODEL_MOTION_MAX];  // motion files in slot order; the list ends at the first ""
  int16_t size;                              // collision size, 0 none
  int16_t pad;
};

struct QUJCHARAINFO {
  int32_t model;  // the key: a character qujModelID; -1 ends the table
  const char* name;
  uint8_t flag;
  int32_t restMotion;   // -1 none
  int32_t talkMotion;   // -1 none
  int32_t thirdMotion;  // -1 none
  float shadowSize;     // 0 no shadow
};

// A two-frame texture swap of a character: frame count (0 = absent), the frame textures and the
// model's texture slot it swaps.
struct QUJCHARATEXANIM {
  int32_t frames;
  char frame[2][17];
  int32_t slot;
};

struct QUJCHARATEXANIMINFO {
  int32_t model;    // the key; -1 ends the table
  char folder[68];  // the folder that holds the frame textures
  QUJCHARATEXANIM blink;
  QUJCHARATEXANIM talk;
  QUJCHARATEXANIM spare;  // read by nobody
};

struct QUJBODYSPHERE {
  int32_t kind;
  float radius;
  K5WVector offset;
};

// The model table, indexed by qujModelID.
extern const QUJMODELINFO qujModelTable[QUJ_MODEL_COUNT];
// The row of an id, none outside 0-1707.
const QUJMODELINFO* qujGetModelInfo(qujModelID id);
// Number of motion files of a row (slots 0 to count - 1).
int32_t qujModelInfoMotionCount(const QUJMODELINFO* row);

// The character table (167 rows in key order and the end row).
extern const QUJCHARAINFO qujCharaInfoTable[QUJ_CHARA_INFO_COUNT + 1];
const QUJCHARAINFO* qujCharaInfoFind(qujModelID model);
int32_t qujCharaInfoExists(qujModelID model);
const char* qujCharaInfoGetName(qujModelID model);
int32_t qujCharaInfoGetFlag(qujModelID model);
float qujCharaInfoGetShadowSize(qujModelID model);
int32_t qujCharaInfoGetIdleMotion(qujModelID model);
int32_t qujCharaInfoGetTalkMotion(qujModelID model);
int32_t qujCharaInfoGetExtraMotion(qujModelID model);

// The texture animation table (37 rows and the end row). Its first row (the player's body) is
// rewritten by the character registry for the player's sex.
extern QUJCHARATEXANIMINFO qujCharaTexAnimTable[QUJ_CHARA_TEXANIM_COUNT + 1];
int32_t qujCharaTexAnimFind(qujModelID model);

// Membership of the character model list (153 ids: 258-426 but 273-275, 279, 289-293, 296, 318 and
// 362-366).
int32_t qujCharaIsCharacterModel(qujModelID model);
int32_t qujIsRealStyleModel(qujModelID model);

// The body sphere table (one record).
extern const QUJBODYSPHERE qujBodySphereTable[1];
