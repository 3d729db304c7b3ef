// The command handlers of the event script (each takes its record index and returns the index to run
// next; its own index waits a frame) and what they share.
#pragma once

#include <cstdint>

int32_t scpNOP(int32_t pc);
int32_t scpExit(int32_t pc);
int32_t scpIf(int32_t pc);
int32_t scpElse(int32_t pc);
int32_t scpEndIf(int32_t pc);
int32_t scpGoto(int32_t pc);
int32_t scpLabel(int32_t pc);
int32_t scpWait(int32_t pc);
int32_t scpWaitButton(int32_t pc);
int32_t scpWipe(int32_t pc);
int32_t scpWaitWipe(int32_t pc);
int32_t scpFade(int32_t pc);
int32_t scpWaitFade(int32_t pc);
int32_t scpFlagOn(int32_t pc);
int32_t scpFlagOff(int32_t pc);
int32_t scpGetFlag(int32_t pc);
int32_t scpGetFlag16(int32_t pc);
int32_t scpSetFlag16(int32_t pc);
int32_t scpIntroFlagOn(int32_t pc);
int32_t scpIntroFlagOff(int32_t pc);
int32_t scpGetIntroFlag(int32_t pc);
int32_t scpSkulFlagOn(int32_t pc);
int32_t scpSkulFlagOff(int32_t pc);
int32_t scpGetSkulFlag(int32_t pc);
int32_t scpDayFlagOn(int32_t pc);
int32_t scpDayFlagOff(int32_t pc);
int32_t scpGetDayFlag(int32_t pc);
int32_t scpGetDayFlag16(int32_t pc);
int32_t scpSetDayFlag16(int32_t pc);
int32_t scpGetTalkFlag(int32_t pc);
int32_t scpIncTalkFlag(int32_t pc);
int32_t scpCheckTalkDate(int32_t pc);
int32_t scpSetTalkDate(int32_t pc);
int32_t scpIncFlag16(int32_t pc);
int32_t scpDecFlag16(int32_t pc);
int32_t scpPawnshopFlagOn(int32_t pc);
int32_t scpGetFlagStatue(int32_t pc);
int32_t scpSetFlagStatue(int32_t pc);
int32_t scpGetFlagStatuePresent(int32_t pc);
int32_t scpFlagOnStatuePresent(int32_t pc);
int32_t scpFlagOnStatueHint(int32_t pc);
int32_t scpClearTalkFlag(int32_t pc);
int32_t scpItemIn(int32_t pc);
int32_t scpItemOut(int32_t pc);
int32_t scpMoneyIn(int32_t pc);
int32_t scpMoneyOut(int32_t pc);
int32_t scpExpIn(int32_t pc);
int32_t scpSetWorkCommon(int32_t pc);
int32_t scpSetWorkRand(int32_t pc);
int32_t scpSetWorkFlagRand(int32_t pc);
int32_t scpGetItemNum(int32_t pc);
int32_t scpGetCategoryItemNum(int32_t pc);
int32_t scpStampIn(int32_t pc);
int32_t scpFieldItemDel(int32_t pc);
int32_t scpItemInCheck(int32_t pc);
int32_t scpItemPutCheck(int32_t pc);
int32_t scpMapChange(int32_t pc);
int32_t scpGetWork(int32_t pc);
int32_t scpSetWork(int32_t pc);
int32_t scpSetWorkFlag(int32_t pc);
int32_t scpSetNPC(int32_t pc);
int32_t scpStamp(int32_t pc);
int32_t scpStampWait(int32_t pc);
int32_t scpFlagOffStatue(int32_t pc);
int32_t scpFlagOffStatuePresent(int32_t pc);
int32_t scpGetFlagStatueHint(int32_t pc);
int32_t scpFlagOffStatueHint(int32_t pc);
int32_t scpDebugProc(int32_t pc);
// Every command of a later feature: logs its name and goes on.
int32_t scpPending(int32_t pc);

// Shows script text t in the message window, its tags expanded (the talk, the message-name dial and
// the debug text).
void scpShowScriptText(int32_t t);
