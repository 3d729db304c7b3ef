/*
 * Runs three system dialogs, each with its settings and parameter blocks in one file-level struct.
 * A start call refuses while another dialog is active, fills the parameters, hands them to the
 * system and marks the dialog as active and running. The matching frame function then updates it
 * while visible, requests its shutdown at quit, and at status none clears the active type and
 * turns the system's result into success, cancel or error. An aborted dialog is started again with
 * the same settings. Texts and limits are set before the start call, and the keyboard's text is
 * read after success.
 */
#include "gxo/GxoDialog.h"

#include <cstdio>
#include <cstring>

#include "gxo/GxoDebug.h"
#include "gxo/GxoSjis.h"
#include "gxo/GxoSystem.h"
#include "platform/PlatformDialog.h"

namespace {

// Fills the header that begins each of the three parameter blocks. size must be that of the whole
// block, not of the header, as the system tells the block's layout by it. A block is zeroed before
// this call, not after, or the header would be lost.
void CommonHeader(SceUtilityParamBase* base, uint32_t size, int32_t language) {
  base->size = size;
  base->language = language;
  base->buttonSwap = 0;
  base->graphicsThread = 17;
  base->accessThread = 19;
  base->fontThread = 18;
  base->soundThread = 16;
  base->result = 0;
}

bool Busy() {
  if (GxoGetUtilType() == GXO_UTIL_NONE) return false;
  GxoPrintf("Utility USE OTHER failed - %d\n", GxoGetUtilType());
  return true;
}

// On-screen keyboard.
constexpr int32_t kOskLinesMax = 50;
constexpr int32_t kOskTextLimitMax = 512;
// Kept at file level because the system reads and writes these buffers through pointers long after
// GxoStartOsk has returned.
struct {
  int32_t lines = kOskLinesMax;
  int32_t limit = kOskTextLimitMax;
  char message[256];
  char text[256];
  uint16_t messageUcs2[256];
  uint16_t textUcs2[256];
  uint16_t output[513];
  char result[1025];  // the output as Shift-JIS: at most two bytes a unit
  SceUtilityOskData field;
  SceUtilityOskParams params;
  int32_t inputType = 0;
  int32_t language = 0;
} gOsk;

// Network configuration. The stop flag: a dialog started before the last mode entry is not serviced.
constexpr int32_t kNetStopped = -1;
constexpr int32_t kNetServiced = 0;
struct {
  int32_t stop = kNetStopped;
  SceUtilityNetconfAdhoc adhoc;
  SceUtilityNetconfData data;
  int32_t action = 0;
  int32_t language = 0;
} gNet;

// Message dialog.
struct {
  char text[256];
  uint16_t ucs2[256];
  char utf8[512];
  int32_t error = 0;
  SceUtilityMsgDialogParams params;
} gMsg;

const char* FieldResultName(int32_t r) {
  switch (r) {
    case kSceOskResultCancelled: return "\"SCE_UTILITY_OSK_INPUT_FIELD_RESULT_CANCELED\"";
    case kSceOskResultUnedited: return "\"SCE_UTILITY_OSK_INPUT_FIELD_RESULT_UNEDITED\"";
    case kSceOskResultChanged: return "\"SCE_UTILITY_OSK_INPUT_FIELD_RESULT_EDITED\"";
    default: return "\"\"";
  }
}

}  // namespace

// Puts back the widest limits and empties both texts; otherwise each setting lasts from one
// keyboard to the next.
void GxoOskStartUp() {
  gOsk.lines = kOskLinesMax;
  gOsk.limit = kOskTextLimitMax;
  std::memset(gOsk.message, 0, sizeof gOsk.message);
  std::memset(gOsk.text, 0, sizeof gOsk.text);
}

int32_t GxoSetOskLines(int32_t lines) {
  if (lines < 1 || lines > kOskLinesMax) return kGxoDialogOutOfRange;
  gOsk.lines = lines;
  return lines;
}

int32_t GxoSetOskTextLimit(int32_t limit) {
  if (limit < 1 || limit > kOskTextLimitMax) return kGxoDialogOutOfRange;
  gOsk.limit = limit;
  return limit;
}

// A null text counts as empty and clears the stored one. Both lengths are checked before either
// buffer is cleared, so a refusal keeps the old pair. 255 bytes plus the terminator fill a buffer
// exactly; a 256-byte message returns -1, and a 256-byte text with a fitting message returns -2.
int32_t GxoSetOskText(const char* text, const char* message) {
  const size_t messageLen = message ? std::strlen(message) : 0, textLen = text ? std::strlen(text) : 0;
  GxoPrintf("OSK mess: %d\n", int(messageLen));
  GxoPrintf("OSK text: %d\n", int(textLen));
  if (messageLen > 255) {
    GxoPrintf("error OSK mess over.\n");
    return kGxoDialogMessageTooLong;
  }
  if (textLen > 255) {
    GxoPrintf("error OSK text over.\n");
    return kGxoDialogTextTooLong;
  }
  std::memset(gOsk.message, 0, sizeof gOsk.message);
  std::memset(gOsk.text, 0, sizeof gOsk.text);
  if (message) std::memcpy(gOsk.message, message, messageLen);
  if (text) std::memcpy(gOsk.text, text, textLen);
  return 1;
}

// Returns 0 once the keyboard is started, the active type when refused, or the system's error; in
// the last two cases the dialog type and state stay untouched.
int32_t GxoStartOsk(int32_t inputType, int32_t language) {
  if (Busy()) return GxoGetUtilType();
  std::memset(gOsk.messageUcs2, 0, sizeof gOsk.messageUcs2);
  std::memset(gOsk.textUcs2, 0, sizeof gOsk.textUcs2);
  std::memset(gOsk.output, 0, sizeof gOsk.output);
  std::memset(&gOsk.params, 0, sizeof gOsk.params);
  std::memset(&gOsk.field, 0, sizeof gOsk.field);
  gOsk.inputType = inputType;
  gOsk.language = language;
  CommonHeader(&gOsk.params.base, sizeof gOsk.params, language);
  gOsk.params.datacount = 1;
  gOsk.params.data = &gOsk.field;
  gOsk.field.inputType = inputType;
  gOsk.field.lines = gOsk.lines;
  // room for the terminator: 255 characters at most
  int32_t n = GxoSjisToUcs2String(gOsk.messageUcs2, gOsk.message, sizeof gOsk.messageUcs2 - 2);
  GxoPrintf("mess - %s\n", gOsk.message);
  GxoPrintf("mess size - %d:%d\n", int(n), int(std::strlen(gOsk.message)));
  gOsk.field.desc = gOsk.messageUcs2;
  if (gOsk.text[0] != 0) {
    n = GxoSjisToUcs2String(gOsk.textUcs2, gOsk.text, sizeof gOsk.textUcs2 - 2);
    GxoPrintf("text - %s\n", gOsk.text);
    GxoPrintf("text size - %d:%d\n", int(n), int(std::strlen(gOsk.text)));
    gOsk.field.intext = gOsk.textUcs2;
  }
  // One less than output holds, so output[512] stays zero from the memset and ends even a full
  // text.
  gOsk.field.outtextLength = 512;
  gOsk.field.outtext = gOsk.output;
  gOsk.field.result = 0;
  gOsk.field.outtextLimit = gOsk.limit;
  const int r = sceUtilityOskInitStart(&gOsk.params);
  if (r != 0) {
    GxoPrintf("sceUtilityOskInitStart failed - %d\n", r);
    return r;
  }
  GxoSetUtilType(GXO_UTIL_OSK);
  GxoSetUtilStat(GXO_UTIL_STAT_RUN);
  return 0;
}

const char* GxoGetOskText() {
  GxoPrintf("%s\n", FieldResultName(gOsk.field.result));
  // Counts the units up to the first zero, logging each, then converts units * 2 bytes. A full
  // output of 512 units needs at most 1024 bytes of Shift-JIS and a terminator, which is the size
  // of result.
  int32_t units = 0;
  while (units < 512 && gOsk.output[units] != 0) GxoPrintf("0x%4.4x ", gOsk.output[units++]);
  const int32_t n = GxoUcs2ToSjisString(gOsk.result, gOsk.output, units * 2, sizeof gOsk.result);
  GxoPrintf("i:%d:%d\n", int(units), int(n));
  GxoPrintf("text:%s\n", gOsk.result);
  return gOsk.result;
}

void GxoOskFrame() {
  int r;
  switch (sceUtilityOskGetStatus()) {
    case kSceUtilityStatusVisible:
      if ((r = sceUtilityOskUpdate(2)) != 0) GxoPrintf("sceUtilityOskUpdate failed - %d\n", r);
      break;
    case kSceUtilityStatusQuit:
      if ((r = sceUtilityOskShutdownStart()) != 0) GxoPrintf("sceUtilityOskShutdownStart failed - %d\n", r);
      break;
    case kSceUtilityStatusNone: {
      // Cleared before anything else, since GxoStartOsk below would take the ended keyboard for a
      // busy one.
      GxoSetUtilType(GXO_UTIL_NONE);
      int32_t stat = GXO_UTIL_STAT_ERROR;
      const int32_t result = gOsk.params.base.result;
      if (result == kSceUtilityResultAborted) {
        // The error state is set first and becomes running when the restart works; if the restart
        // fails, the error stays.
        GxoSetUtilStat(stat);
        GxoStartOsk(gOsk.inputType, gOsk.language);
        return;
      }
      // Error is the default: a negative result or an unlisted field result keeps it. An unedited
      // text counts as cancelled, so a caller sees success just when the text was changed.
      if (result >= 0) {
        const int32_t field = gOsk.field.result;
        if (field == kSceOskResultUnedited || field == kSceOskResultCancelled) stat = GXO_UTIL_STAT_CANCEL;
        if (field == kSceOskResultChanged) stat = GXO_UTIL_STAT_SUCCESS;
      }
      GxoSetUtilStat(stat);
      break;
    }
    default: break;
  }
}

// Makes GxoNetconfFrame stop updating a visible dialog until the next GxoStartNetconf.
void GxoNetReset() { gNet.stop = kNetStopped; }

// Brings up the base network library, then the internet sockets on top of it; GxoApctlInit comes
// after both. The first failure ends the sequence and returns its negative code.
int32_t GxoNetInit() {
  int r = sceNetInit(0x20000, 42, 4096, 42, 4096);
  if (r < 0) {
    GxoPrintf("sceNetInit() failed. ret = 0x%x\n", unsigned(r));
    return r;
  }
  GxoPrintf("sceNetInit() OK.\n");
  r = sceNetInetInit();
  if (r < 0) {
    GxoPrintf("sceNetInetInit() failed. ret = 0x%x\n", unsigned(r));
    return r;
  }
  GxoPrintf("sceNetInetInit() OK.\n");
  return 0;
}

int32_t GxoApctlInit() {
  int r = sceNetResolverInit();
  if (r < 0) {
    GxoPrintf("sceNetResolverInit() failed. ret = 0x%x\n", unsigned(r));
    return r;
  }
  r = sceNetApctlInit(0x8000, 48);
  if (r < 0) {
    GxoPrintf("sceNetApctlInit() failed. ret = 0x%x\n", unsigned(r));
    return r;
  }
  GxoPrintf("sceNetApctlInit() OK.\n");
  // An empty handler: nothing here acts on connection events, and the outcome is asked for in
  // GxoNetconfFrame when the dialog ends.
  r = sceNetApctlAddHandler([](int, int, int, int, void*) {}, nullptr);
  if (r < 0) {
    GxoPrintf("sceNetApctlAddHandler() failed. ret = 0x%x\n", unsigned(r));
    return r;
  }
  return 0;
}

// Must run before GxoNetTerm, as the resolver and the connection control stand on the libraries
// that one takes down.
int32_t GxoApctlTerm() {
  int r = sceNetResolverTerm();
  if (r < 0) {
    GxoPrintf("sceNetResolverTerm() failed. ret = %d\n", r);
    return r;
  }
  r = sceNetApctlTerm();
  if (r < 0) {
    GxoPrintf("sceNetApctlTerm() failed. ret = %d\n", r);
    return r;
  }
  GxoPrintf("sceNetApctlTerm() OK.\n");
  return 0;
}

int32_t GxoNetTerm() {
  int r = sceNetInetTerm();
  if (r < 0) {
    GxoPrintf("sceNetInetTerm() failed. ret = 0x%x\n", unsigned(r));
    return r;
  }
  GxoPrintf("sceNetInetTerm() OK.\n");
  r = sceNetTerm();
  if (r < 0) {
    GxoPrintf("sceNetTerm() failed. ret = 0x%x\n", unsigned(r));
    return r;
  }
  GxoPrintf("sceNetTerm OK.\n");
  return 0;
}

int32_t GxoStartNetconf(int32_t action, int32_t language) {
  if (Busy()) return GxoGetUtilType();
  GxoNetInit();
  GxoApctlInit();
  std::memset(&gNet.data, 0, sizeof gNet.data);
  std::memset(&gNet.adhoc, 0, sizeof gNet.adhoc);
  // Set at each start, so a GxoNetReset made earlier doesn't hold for the new dialog.
  gNet.stop = kNetServiced;
  gNet.action = action;
  gNet.language = language;
  CommonHeader(&gNet.data.base, sizeof gNet.data, language);
  gNet.data.action = action;
  gNet.data.adhocparam = &gNet.adhoc;
  const int r = sceUtilityNetconfInitStart(&gNet.data);
  if (r != 0) {
    GxoPrintf("sceUtilityNetconfInitStart failed - %d\n", r);
    return r;
  }
  GxoPrintf("Utility NetConf Start\n");
  GxoSetUtilType(GXO_UTIL_NETCONF);
  GxoSetUtilStat(GXO_UTIL_STAT_RUN);
  return 0;
}

void GxoNetconfFrame() {
  int r;
  const int status = sceUtilityNetconfGetStatus();
  // A dialog started before the last mode entry is updated by the co-op module alone; the framework
  // still shuts it down and ends it, so that the active dialog (which holds the pad) is cleared.
  if (gNet.stop != kNetServiced && status == kSceUtilityStatusVisible) return;
  switch (status) {
    case kSceUtilityStatusVisible:
      if ((r = sceUtilityNetconfUpdate(2)) != 0) GxoPrintf("sceUtilityNetconfUpdate failed - %d\n", r);
      break;
    case kSceUtilityStatusQuit:
      if ((r = sceUtilityNetconfShutdownStart()) != 0) GxoPrintf("sceUtilityNetconfShutdownStart failed - %d\n", r);
      break;
    case kSceUtilityStatusNone: {
      GxoSetUtilType(GXO_UTIL_NONE);
      const int32_t result = gNet.data.base.result;
      if (result < 0) {
        GxoSetUtilStat(GXO_UTIL_STAT_ERROR);
      } else if (result == kSceUtilityResultCancelled) {
        GxoSetUtilStat(GXO_UTIL_STAT_CANCEL);
        // The start brought the libraries up, so a cancel takes them down again, the upper layer
        // first.
        GxoApctlTerm();
        GxoNetTerm();
        GxoPrintf("GXO_UTIL_STAT_CANCEL\n");
      } else if (result == kSceUtilityResultAborted) {
        // Both layers go down before the restart, because GxoStartNetconf initialises them anew.
        GxoApctlTerm();
        GxoNetTerm();
        GxoPrintf("UTILITY_COMMON_RESULT_ABORTED\n");
        GxoStartNetconf(gNet.action, gNet.language);
      } else {
        SceNetApctlInfo info;
        // A normal end doesn't prove a connection: without an IP address it counts as cancelled
        // and the libraries go down. With one they stay up for the connection's use.
        if (sceNetApctlGetInfo(kSceNetApctlInfoIp, &info) != 0) {
          GxoSetUtilStat(GXO_UTIL_STAT_CANCEL);
          GxoApctlTerm();
          GxoNetTerm();
          GxoPrintf("GXO_UTIL_STAT_CANCEL 2\n");
        } else {
          GxoSetUtilStat(GXO_UTIL_STAT_SUCCESS);
          GxoPrintf("GXO_UTIL_STAT_SUCCESS\n");
        }
      }
      break;
    }
    default: break;
  }
}

int32_t GxoSetMsgDialogText(const char* text) {
  const size_t len = text ? std::strlen(text) : 0;
  GxoPrintf("MSG text: %d\n", int(len));
  if (len > 255) {
    GxoPrintf("error MSG text over.\n");
    return kGxoDialogTextTooLong;
  }
  std::memset(gMsg.text, 0, sizeof gMsg.text);
  if (text) std::memcpy(gMsg.text, text, len);
  return 1;
}

int32_t GxoSetMsgDialogError(int32_t value) {
  gMsg.error = value;
  return 1;
}

int32_t GxoStartMsgDialog(int32_t mode, int32_t language) {
  if (Busy()) return GxoGetUtilType();
  std::memset(&gMsg.params, 0, sizeof gMsg.params);
  std::memset(gMsg.ucs2, 0, sizeof gMsg.ucs2);
  std::memset(gMsg.utf8, 0, sizeof gMsg.utf8);
  CommonHeader(&gMsg.params.base, sizeof gMsg.params, language);
  gMsg.params.mode = mode;
  // The stored text goes from Shift-JIS through UCS-2 to UTF-8, the form the system's message
  // field takes. gMsg.text itself stays unchanged, so that a restart after an abort can convert it
  // again.
  if (mode == kSceMsgDialogText) {
    GxoPrintf("text:%s\n", gMsg.text);
    const int32_t n = GxoSjisToUcs2String(gMsg.ucs2, gMsg.text, sizeof gMsg.ucs2);
    const int32_t m = GxoUcs2ToUtf8(gMsg.utf8, gMsg.ucs2, n, sizeof gMsg.utf8);
    std::memcpy(gMsg.params.message, gMsg.utf8, sizeof gMsg.params.message);
    GxoPrintf("text size - %d:%d\n", int(n), int(m));
  } else if (mode == kSceMsgDialogError) {
    gMsg.params.errorValue = gMsg.error;
  }
  const int r = sceUtilityMsgDialogInitStart(&gMsg.params);
  if (r != 0) {
    GxoPrintf("sceMsgDialogDialogInit failed - %d\n", r);
    return r;
  }
  GxoSetUtilType(GXO_UTIL_MSGDIALOG);
  GxoSetUtilStat(GXO_UTIL_STAT_RUN);
  return 0;
}

void GxoMsgDialogFrame() {
  int r;
  switch (sceUtilityMsgDialogGetStatus()) {
    case kSceUtilityStatusVisible:
      if ((r = sceUtilityMsgDialogUpdate(2)) != 0) GxoPrintf("sceUtilityMsgDialogUpdate failed - %x\n", unsigned(r));
      break;
    case kSceUtilityStatusQuit:
      if ((r = sceUtilityMsgDialogShutdownStart()) != 0)
        GxoPrintf("sceUtilityMsgDialogShutdownStart failed - %x\n", unsigned(r));
      break;
    case kSceUtilityStatusNone: {
      GxoSetUtilType(GXO_UTIL_NONE);
      const int32_t result = gMsg.params.base.result;
      if (result == kSceUtilityResultAborted) {
        // mode and language are passed by value, so they survive the memset of gMsg.params inside
        // the start call.
        GxoStartMsgDialog(gMsg.params.mode, gMsg.params.base.language);
        return;
      }
      // There is no field result here, unlike the keyboard: a result that is not negative, aborted
      // or cancelled is a success.
      GxoSetUtilStat(result < 0                             ? GXO_UTIL_STAT_ERROR
                     : result == kSceUtilityResultCancelled ? GXO_UTIL_STAT_CANCEL
                                                            : GXO_UTIL_STAT_SUCCESS);
      break;
    }
    default: break;
  }
}
