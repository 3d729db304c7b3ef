// The profile input commands of the new-game script: the name, nickname, birthday, sex and blood type
// windows opened, waited on (input resumed every frame, suspended once the entry ends) and closed,
// and the birthday and blood type handed to the fortune commands.
#include "game/menu/hobiProfileWin.h"
#include "game/script/scpCommands.h"
#include "game/script/voraScript.h"
#include "game/script/voraWorld.h"
#include "game/state/wemPlayer.h"

namespace {

// Pad bit that confirms the sex and blood type windows, which have no end check of their own here.
constexpr uint32_t kCircle = 0x200;

VoraScriptRecord& E = voraScript;

// Ends the frame and moves on to the next command, so an opened or closed window gets a frame
// before the script continues.
int32_t FrameEnd(int32_t pc) {
  voraScriptState.frame_end = 1;
  return pc + 1;
}

bool CirclePressed() { return (voraWorld().padPressed(0) & kCircle) != 0; }

bool DateComplete() {
  // Starting from -1 means a part that the window leaves unset also counts as missing.
  int32_t year = -1, month = -1, day = -1;
  kmhobiGetBirthdayInput(&year, &month, &day);
  return year != -1 && month != -1 && day != -1;
}

}  // namespace

int32_t scpNameOpen(int32_t pc) {
  kmhobiOpenNameWin();
  return FrameEnd(pc);
}

int32_t scpNameClose(int32_t pc) {
  kmhobiCloseNameWin();
  return FrameEnd(pc);
}

int32_t scpNameWait(int32_t pc) {
  kmhobiResumeNameInput();
  // Until the entry reports 1 the command repeats, resuming the input on each pass.
  if (kmhobiCheckNameEnd() != 1) return pc;
  kmhobiSuspendNameInput();
  // Without a name the stored one is kept and the script still moves on, unlike the nickname,
  // which must be present.
  if (const char* name = kmhobiGetNameInput()) kmwemSetPlayerName(name);
  E.work_select = 1;
  return pc + 1;
}

int32_t scpNickNameOpen(int32_t pc) {
  kmhobiOpenNickNameWin();
  return FrameEnd(pc);
}

int32_t scpNickNameClose(int32_t pc) {
  kmhobiCloseNickNameWin();
  return FrameEnd(pc);
}

int32_t scpNickNameWait(int32_t pc) {
  kmhobiResumeNickNameInput();
  if (kmhobiCheckNickNameEnd() != 1) return pc;
  kmhobiSuspendNickNameInput();
  const char* nick = kmhobiGetNNInputName();
  // With no nickname the command repeats, and the next pass resumes the input suspended above.
  if (nick == nullptr) return pc;
  voraDebugPrintf("kmhobiGetNNInputName():%s\n", nick);
  kmwemSetPlayerNickName(nick);
  E.work_select = 1;
  return pc + 1;
}

int32_t scpBirthdayOpen(int32_t pc) {
  // Argument 0 opens the first birthday window and 1 the second. Another value opens nothing but
  // still ends the frame.
  const int32_t kind = voraArg(pc, 0);
  if (kind == 0)
    kmhobiOpenBirthdayWin();
  else if (kind == 1)
    kmhobiOpenBirthdayWin2();
  return FrameEnd(pc);
}

int32_t scpBirthdayClose(int32_t pc) {
  const int32_t kind = voraArg(pc, 0);
  // Both kinds share one close call.
  if (kind == 0 || kind == 1) kmhobiCloseBirthdayWin();
  return FrameEnd(pc);
}

int32_t scpBirthdayWait(int32_t pc) {
  const int32_t kind = voraArg(pc, 0);
  if (kind != 0 && kind != 1) return pc;
  kmhobiResumeBirthdayInput();
  const int32_t end = kind == 0 ? kmhobiCheckBirthdayEnd() : kmhobiCheckBirthdayEnd2();
  // An end report alone is not enough: while year, month or day is still -1 the window stays open.
  if (end == 1 && DateComplete()) {
    kmhobiSuspendBirthdayInput();
    E.work_select = 1;
    return pc + 1;
  }
  // The second window can also be left without a date; work_select -1 tells the script so, where a
  // finished entry gives 1.
  if (kind == 1 && end == -1) {
    E.work_select = -1;
    return pc + 1;
  }
  return pc;
}

int32_t scpGetBirthday(int32_t pc) {
  // Reads the birthday stored for the player, as year, month and day in that order.
  // scpGetBirthdayInput takes the one in the input window instead.
  const int32_t* birthday = kmwemGetPlayerBirthday();
  E.iBirthYear = birthday[0];
  E.iBirthMonth = birthday[1];
  E.iBirthDay = birthday[2];
  return pc + 1;
}

int32_t scpGetBirthdayInput(int32_t pc) {
  kmhobiGetBirthdayInput(&E.iBirthYear, &E.iBirthMonth, &E.iBirthDay);
  return pc + 1;
}

int32_t scpSexOpen(int32_t pc) {
  kmhobiOpenSexWin();
  return FrameEnd(pc);
}

int32_t scpSexClose(int32_t pc) {
  kmhobiCloseSexWin();
  return FrameEnd(pc);
}

int32_t scpSexWait(int32_t pc) {
  kmhobiResumeSexInput();
  if (!CirclePressed()) return pc;
  kmhobiSuspendSexInput();
  // Unlike the name and birthday waits, which leave a plain 1, this puts the chosen entry itself
  // in work_select.
  E.work_select = kmhobiGetSexInput();
  return pc + 1;
}

int32_t scpBloodOpen(int32_t pc) {
  kmhobiOpenBloodWin();
  return FrameEnd(pc);
}

int32_t scpBloodOpen2(int32_t pc) {
  kmhobiOpenBloodWin2();
  return FrameEnd(pc);
}

int32_t scpBloodClose(int32_t pc) {
  kmhobiCloseBloodWin();
  return FrameEnd(pc);
}

int32_t scpBloodWait(int32_t pc) {
  kmhobiResumeBloodInput();
  // Circle is the sole way on, and the choice is read after the input is suspended.
  if (!CirclePressed()) return pc;
  kmhobiSuspendBloodInput();
  E.work_select = kmhobiGetBloodInput();
  return pc + 1;
}

int32_t scpGetBlood(int32_t pc) {
  E.iBlood = kmwemGetPlayerBlood();
  return pc + 1;
}

int32_t scpGetBloodInput(int32_t pc) {
  // Also sets work_select, which scpGetBlood leaves alone, so the script can branch on the choice
  // directly.
  E.iBlood = E.work_select = kmhobiGetBloodInput();
  return pc + 1;
}
