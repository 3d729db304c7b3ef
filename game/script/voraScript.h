// The script interpreter: the script task (KM_TASK_SCRIPT) turns a circle press in front of a
// resident, a map object or an item into the start of its script, and steps the running script each
// frame through the 308-entry command table until a command waits. It owns the event work record
// voraScript that every command reads and writes, the work variables conditions test, ten movement
// slots that carry actors and the camera over frames, and the script camera.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/script/format/voraScriptFile.h"
#include "game/state/kmStateImport.h"
#include "k5w/K5WMath.h"

// The event work record: the game state's view (voraScriptWork) and the rest of the event's fields.
struct VoraScriptRecord : voraScriptWork {
  int32_t iMapID;
  int32_t iPlayerChrID;
  int32_t iPlayerModelID;
  int32_t iNPC2ChrID;
  int32_t iNPC3ChrID;
  int32_t iNPCID;
  int32_t iNPC2ID;
  int32_t iNPC3ID;
  int32_t iNPCModelID;
  int32_t iNPC2ModelID;
  int32_t iNPC3ModelID;
  int32_t iObjectID;
  int32_t iObjectModelID;
  int32_t iTalkActor;
  uint8_t talk_motion;
  uint8_t bPlayerHold;
  uint8_t bNPCHold;
  int32_t iItemID;
  int32_t iItemObjectID;
  int32_t iItemModelID;
  int32_t grid_x, grid_y;
  int32_t wait_count;
  int32_t gameTime[7];  // the first seven words of the game clock at the start
  int32_t kurere_A;
  // The work variables conditions test (selectors of voraGetWork) and the others.
  int16_t work_flag;
  int32_t work_rand;
  int32_t work_talk;
  int32_t work_money;
  int32_t work_select;
  int32_t work_value8;
  int32_t work_exp;
  int32_t work_num, work_num2, work_num3;
  int32_t work_object;
  int32_t work_item, work_item2;
  int32_t work_stamp;
  char work_str[64];
  int8_t cert_no;
  // The question games, mini games and procedures: the current set's questions and tallies, the
  // compatibility pair, the star panel weekday, the skeleton boss's cards and the item rank.
  int16_t quiz_list[12];
  int32_t quiz_answer, quiz_mode;
  int32_t psytest_type, psytest_param, psykensa_param;
  int32_t psy_point[20], psy_num[20];
  int32_t psycho_kensa_point[22], psycho_kensa_num[22];
  int32_t iAffinitySign1, iAffinitySign2, iAffinityBlood1, iAffinityBlood2;
  int32_t iWeekday;
  int32_t iGKSprite[50], iGKTexture[50];
  int32_t iGKCount, iGKPhase, gk_line;
  int32_t iRank;        // rank of the chosen item (0-9, -1 none)
  int32_t iSaveCloth;   // the outfit number an outfit tried on replaced
  int32_t cross_debug;  // the crossword debug word (the debug procedure sets it; nothing reads it)
};
extern VoraScriptRecord voraScript;

// A movement slot: a value carried from `from` to `to` over `frames`, set each frame on its entity.
enum { VORA_MOVE_SLOTS = 10 };
enum voraMoveState : int32_t { VORA_MOVE_FREE = 0, VORA_MOVE_RUNNING = 1, VORA_MOVE_FINISHED = 2 };
// What a slot carries: the entity and what is set on it (23 and above set the player's position too).
enum voraMoveType : int32_t {
  VORA_MOVE_PLAYER_POS = 0,
  VORA_MOVE_PLAYER_ROT = 1,
  VORA_MOVE_PLAYER_SCALE = 2,
  VORA_MOVE_NPC_POS = 3,
  VORA_MOVE_NPC_ROT = 4,
  VORA_MOVE_NPC_SCALE = 5,
  VORA_MOVE_OBJECT_POS = 6,
  VORA_MOVE_OBJECT_ROT = 7,
  VORA_MOVE_OBJECT_SCALE = 8,
  VORA_MOVE_ITEM_POS = 9,
  VORA_MOVE_ITEM_THROW = 10,  // a thrown item: across at a fixed speed, a parabola in height
  VORA_MOVE_ITEM_ROT = 11,
  VORA_MOVE_ITEM_SCALE = 12,
  VORA_MOVE_CAM_EYE = 13,
  VORA_MOVE_CAM_TARGET = 14,
  VORA_MOVE_CAM_TARGET_OFS = 15,
  VORA_MOVE_CAM_EYE_ADJ = 16,
  VORA_MOVE_NPC2_POS = 17,
  VORA_MOVE_NPC2_ROT = 18,
  VORA_MOVE_NPC2_SCALE = 19,
  VORA_MOVE_NPC3_POS = 20,
  VORA_MOVE_NPC3_ROT = 21,
  VORA_MOVE_NPC3_SCALE = 22,
};
struct VoraMoveSlot {
  int32_t state;  // voraMoveState
  int32_t type;   // voraMoveType
  K5WVector from, to;
  float frames;
  float step;
  float t, distance;  // a thrown item only
};

// The read of the running script's file.
enum voraLoadState : int32_t { VORA_LOAD_READY = 0, VORA_LOAD_READING = 1, VORA_LOAD_LATE_MOTION = 2 };
const char* voraLoadStateName(int32_t state);

// The script camera: the game's camera (0, 7) or one the script places every frame.
enum voraCameraMode : int32_t {
  VORA_CAM_GAME = 0,           // the game's camera as it was
  VORA_CAM_ORBIT_PLAYER = 1,   // orbits the player (1, 2, 4-6: the debug pads nudge the orbit)
  VORA_CAM_ORBIT_NPC = 2,      // orbits the interaction's resident
  VORA_CAM_ORBIT_NPC2 = 4,     // orbits the second resident
  VORA_CAM_ORBIT_NPC3 = 5,     // orbits the third resident
  VORA_CAM_ORBIT_PAIR = 6,     // orbits the point between the player and the resident
  VORA_CAM_FOLLOW = 7,         // the game's camera, following a character
  VORA_CAM_EYE = 8,            // the eye placed by a movement slot
  VORA_CAM_EYE_TARGET = 9,     // eye and look-at point placed
  VORA_CAM_ORBIT_MOVING = 10,  // the orbit whose offsets movement slots carry
};

// The interpreter's own state.
struct VoraScriptState {
  uint8_t ready = 1;  // a new script may start
  uint8_t running;    // a script runs
  int32_t pc;         // the record to run next
  uint8_t frame_end;
  uint8_t select_cancel;
  int32_t select_num, debug_ofs;
  int32_t select_digit = 2;   // kept from one number dial to the next
  int32_t load_state;         // voraLoadState
  uint8_t* voraScriptBuf;     // the loaded script, or nullptr
  uint32_t size;              // its size in bytes
  int32_t saved_camera = -1;  // camera type at the start, -1 none
  int32_t camera_mode;        // voraCameraMode
  K5WVector cam_eye, cam_target, cam_base_target, cam_target_ofs, cam_eye_ofs, cam_eye_adj;
  float cam_heading;
  VoraMoveSlot move_slot[VORA_MOVE_SLOTS];
};
extern VoraScriptState voraScriptState;

// Task hooks of KM_TASK_SCRIPT and the start-up hook.
void voraScriptStartUp();
void voraInitScript();
void voraUpdateScript();
void voraEndScript();

// Starts script number s (0-110); dropped while the status word, a running script or a read in
// progress refuses it.
void voraStartScript(int32_t s);
// One record: VORA_STEP_NEXT go on, VORA_STEP_YIELD stop for this frame, VORA_STEP_END the script has
// ended.
enum voraStepResult : int32_t { VORA_STEP_YIELD = -1, VORA_STEP_END = 0, VORA_STEP_NEXT = 1 };
int32_t voraScriptStep();
// Reads a script file (the built-in item script for a path holding "item.scb"): 1 started or done,
// -1 when it cannot be read. The check of every file happens when its read has ended.
int32_t voraScriptLoad(const char* path);
int32_t voraScriptLoadSync(const char* path);
// 1 while a script runs and no file is being read.
int32_t voraScriptIsIdle();

// The record at an index of the running script (an empty record outside the file).
const voraScriptCommand* voraGetScriptCommand(int32_t pc);
voraScriptCommand* voraGetScriptRecord(int32_t pc);
// The record count of the running script (0 when none is loaded).
int32_t voraGetScriptCount();
// Script text t (0-99), or "" when there is no such text; at most 639 bytes, always NUL-terminated.
const char* voraGetScriptText(int32_t t);
// The text name of text t (the message-name dial), "" when none.
const char* voraGetScriptTextName(int32_t t);
// The NUL-terminated text at a byte offset of the loaded file, bounded by the file's end; nullptr when
// the offset lies outside the file or no text ends inside it.
const char* voraGetScriptFileText(uint32_t offset);

// The work variables and game values conditions and commands select by number (script arguments).
enum voraWorkSelector : int32_t {
  VORA_WORK_COMMON = 0,
  VORA_WORK_COMMON2 = 1,
  VORA_WORK_COMMON3 = 2,
  VORA_WORK_FLAG = 3,
  VORA_WORK_RAND = 4,
  VORA_WORK_TALK = 5,
  VORA_WORK_MONEY = 6,
  VORA_WORK_SELECT = 7,
  VORA_WORK_VALUE8 = 8,
  VORA_WORK_EXP = 9,
  VORA_WORK_TIME_BAND = 10,  // the time area of the game clock in three bands, 0-2
  VORA_WORK_NUM = 11,
  VORA_WORK_NUM2 = 12,
  VORA_WORK_NUM3 = 13,
  VORA_WORK_OBJECT = 14,
  VORA_STATUS_MONEY = 15,
  VORA_STATUS_LEVEL = 16,
  VORA_STATUS_LAN = 17,
  VORA_STATUS_SEX = 18,
  VORA_STATUS_SALES_DAY = 19,
  VORA_STATUS_JIGSAW = 20,
  VORA_STATUS_STATUE = 21,          // the highest statue found (1-24), 0 none
  VORA_STATUS_STATUE_PRESENT = 22,  // the highest statue given (1-24), 0 none
  VORA_STATUS_GALEVEL = 23,
  VORA_STATUS_EXP = 24,
  VORA_STATUS_SAGASHI = 25,
  VORA_STATUS_STAMP = 26,
  VORA_STATUS_SENDMESSAGE = 27,  // every test result and statues 32-39
  VORA_STATUS_STATUES_24_31 = 28,
  VORA_WORK_SELECTOR_COUNT
};
// The work variable of a condition selector (0-28; others give 0).
int32_t voraGetWork(int32_t selector);

// The comparisons of a condition (a script argument).
enum voraConditionOp : int32_t {
  VORA_OP_NE = 0,
  VORA_OP_EQ = 1,
  VORA_OP_GT = 2,
  VORA_OP_LT = 3,
  VORA_OP_GE = 4,
  VORA_OP_LE = 5,
  VORA_OP_AND = 6,
  VORA_OP_OR = 7,
};

// Movement slots.
int32_t voraMoveStart(int32_t type, const K5WVector* from, const K5WVector* to, float frames);
int32_t voraMoveIsDone(int32_t type);
void voraMoveFinish(int32_t type);
void voraMoveUpdate();
// A step of a thrown item toward its target (x, then z, then y).
void voraStepToward(K5WVector* from, const K5WVector* to, float step);
// The point halfway between the look-at points of the player and the interaction's resident.
void voraGetCamPair(K5WVector* out);

// A command handler: takes the index of its record, returns the index to run next.
typedef int32_t (*VoraCommand)(int32_t pc);
extern const VoraCommand scpCommandTable[kVoraCommandMax];
// Argument k of the record at pc.
int32_t voraArg(int32_t pc, int32_t k);

void voraDebugPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
