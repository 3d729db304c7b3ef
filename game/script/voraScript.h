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
  int32_t iRank;       // rank of the chosen item (0-9, -1 none)
  int32_t iSaveCloth;  // the outfit number an outfit tried on replaced
};
extern VoraScriptRecord voraScript;

// A movement slot: a value carried from `from` to `to` over `frames`, set each frame on its entity.
enum { VORA_MOVE_SLOTS = 10 };
struct VoraMoveSlot {
  int32_t state;  // 0 free, 1 running, 2 finished
  int32_t type;   // 0-22 (the entity and what is set), 23 and above the player's position
  K5WVector from, to;
  float frames;
  float step;
  float t, distance;  // a thrown item only
};

// The interpreter's own state.
struct VoraScriptState {
  uint8_t ready = 1;  // a new script may start
  uint8_t running;  // a script runs
  int32_t pc;       // the record to run next
  uint8_t frame_end;
  uint8_t select_cancel;
  int32_t select_num, debug_ofs;
  int32_t select_digit = 2;  // kept from one number dial to the next
  int32_t load_state;           // 0 ready, 1 the file is read, 2 a late motion set loads
  uint8_t* voraScriptBuf;       // the loaded script, or nullptr
  uint32_t size;                // its size in bytes
  int32_t saved_camera = -1;    // camera type at the start, -1 none
  int32_t camera_mode;          // 0-10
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
// One record: 1 go on, -1 stop for this frame, 0 the script has ended.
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

// The work variable of a condition selector (0-28; others give 0).
int32_t voraGetWork(int32_t selector);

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
