// The 308-entry command table: the handler of every command number. Commands 9 and 10 are performed
// by the step itself (their entries only advance); 5 shares the condition of 2.
#include "game/script/scpCommands.h"
#include "game/script/voraScript.h"

const VoraCommand scpCommandTable[kVoraCommandMax] = {
    scpNOP, scpExit, scpIf, scpElse,  // 0
    scpEndIf, scpIf, scpGoto, scpLabel,  // 4
    scpWait, scpNOP, scpNOP, scpWaitButton,  // 8
    scpWipe, scpWaitWipe, scpFade, scpWaitFade,  // 12
    scpPending, scpNOP, scpNOP, scpNOP,  // 16
    scpFlagOn, scpFlagOff, scpGetFlag, scpGetFlag16,  // 20
    scpSetFlag16, scpIntroFlagOn, scpIntroFlagOff, scpGetIntroFlag,  // 24
    scpSkulFlagOn, scpSkulFlagOff, scpGetSkulFlag, scpDayFlagOn,  // 28
    scpDayFlagOff, scpGetDayFlag, scpGetDayFlag16, scpSetDayFlag16,  // 32
    scpGetTalkFlag, scpIncTalkFlag, scpCheckTalkDate, scpSetTalkDate,  // 36
    scpIncFlag16, scpDecFlag16, scpPawnshopFlagOn, scpGetFlagStatue,  // 40
    scpSetFlagStatue, scpGetFlagStatuePresent, scpFlagOnStatuePresent, scpFlagOnStatueHint,  // 44
    scpClearTalkFlag, scpNOP, scpItemIn, scpItemOut,  // 48
    scpMoneyIn, scpMoneyOut, scpExpIn, scpSetWorkCommon,  // 52
    scpSetWorkRand, scpSetWorkFlagRand, scpGetItemNum, scpGetCategoryItemNum,  // 56
    scpStampIn, scpFieldItemDel, scpItemInCheck, scpItemPutCheck,  // 60
    scpMapChange, scpGetWork, scpSetWork, scpSetWorkFlag,  // 64
    scpNOP, scpNOP, scpPending, scpPending,  // 68
    scpPending, scpPending, scpPending, scpPending,  // 72
    scpPending, scpPending, scpPending, scpPending,  // 76
    scpPending, scpPending, scpPending, scpPending,  // 80
    scpPending, scpPending, scpPending, scpPending,  // 84
    scpNOP, scpNOP, scpPending, scpPending,  // 88
    scpPending, scpPending, scpPending, scpPending,  // 92
    scpPending, scpNOP, scpNOP, scpNOP,  // 96
    scpPending, scpPending, scpPending, scpPending,  // 100
    scpPending, scpPending, scpPending, scpPending,  // 104
    scpNOP, scpPending, scpPending, scpPending,  // 108
    scpSetNPC, scpNOP, scpNOP, scpNOP,  // 112
    scpNOP, scpNOP, scpNOP, scpNOP,  // 116
    scpPending, scpPending, scpPending, scpPending,  // 120
    scpPending, scpPending, scpPending, scpPending,  // 124
    scpPending, scpPending, scpPending, scpPending,  // 128
    scpPending, scpPending, scpPending, scpPending,  // 132
    scpPending, scpPending, scpPending, scpPending,  // 136
    scpPending, scpPending, scpPending, scpPending,  // 140
    scpPending, scpPending, scpPending, scpPending,  // 144
    scpPending, scpPending, scpPending, scpPending,  // 148
    scpPending, scpPending, scpPending, scpPending,  // 152
    scpPending, scpPending, scpPending, scpPending,  // 156
    scpPending, scpPending, scpPending, scpPending,  // 160
    scpPending, scpPending, scpPending, scpPending,  // 164
    scpPending, scpPending, scpPending, scpPending,  // 168
    scpPending, scpPending, scpPending, scpPending,  // 172
    scpPending, scpPending, scpPending, scpPending,  // 176
    scpPending, scpPending, scpPending, scpPending,  // 180
    scpPending, scpPending, scpPending, scpPending,  // 184
    scpPending, scpPending, scpPending, scpPending,  // 188
    scpPending, scpPending, scpPending, scpPending,  // 192
    scpPending, scpPending, scpPending, scpPending,  // 196
    scpPending, scpPending, scpPending, scpPending,  // 200
    scpPending, scpPending, scpPending, scpPending,  // 204
    scpPending, scpPending, scpPending, scpPending,  // 208
    scpPending, scpPending, scpPending, scpPending,  // 212
    scpPending, scpPending, scpPending, scpPending,  // 216
    scpPending, scpPending, scpPending, scpPending,  // 220
    scpPending, scpPending, scpPending, scpPending,  // 224
    scpPending, scpPending, scpPending, scpPending,  // 228
    scpPending, scpPending, scpPending, scpPending,  // 232
    scpPending, scpPending, scpPending, scpPending,  // 236
    scpPending, scpPending, scpPending, scpPending,  // 240
    scpPending, scpPending, scpStamp, scpStampWait,  // 244
    scpPending, scpPending, scpPending, scpPending,  // 248
    scpPending, scpPending, scpPending, scpPending,  // 252
    scpPending, scpPending, scpPending, scpPending,  // 256
    scpPending, scpPending, scpPending, scpPending,  // 260
    scpPending, scpPending, scpPending, scpPending,  // 264
    scpNOP, scpPending, scpPending, scpPending,  // 268
    scpPending, scpPending, scpPending, scpPending,  // 272
    scpPending, scpPending, scpFlagOffStatue, scpFlagOffStatuePresent,  // 276
    scpGetFlagStatueHint, scpFlagOffStatueHint, scpPending, scpPending,  // 280
    scpPending, scpPending, scpPending, scpPending,  // 284
    scpPending, scpPending, scpPending, scpPending,  // 288
    scpPending, scpPending, scpPending, scpDebugProc,  // 292
    scpPending, scpPending, scpPending, scpPending,  // 296
    scpPending, scpPending, scpPending, scpPending,  // 300
    scpPending, scpPending, scpPending, scpPending,  // 304
};

int32_t scpPending(int32_t pc) {
  const char* name = voraCommandName(voraGetScriptRecord(pc)->command);
  voraDebugPrintf("%s: not built yet\n", name != nullptr ? name : "scpNOP");
  return pc + 1;
}
