// The online task's download states and the stores of a downloaded crossword or bonus jigsaw.
#include "game/online/voraDownload.h"

#include <cstdio>
#include <cstring>

#include "browser/host/api/PspBrowser.h"
#include "game/comm/hobiBrowserKeyboard.h"
#include "game/comm/hobiDownloadWin.h"
#include "game/field/qujSave.h"
#include "game/menu/hobiJigsawWin.h"
#include "game/online/voraBrowser.h"
#include "game/online/voraProc.h"
#include "game/state/qujCrossword.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemBonusJigsaw.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoDialog.h"
#include "gxo/GxoSystem.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformWlan.h"

namespace {

constexpr char kCommError[] = "通信エラーが発生しました。";
constexpr char kCancelled[] = "ダウンロード中止\n";
// The completion flag of the downloaded crossword (the last of the crossword completion flags).
constexpr int32_t kNetCrossCompFlag = QX_EVENT_FLAG_CROSS_COMP + 22;
constexpr int32_t kJigsawSide = 512;
constexpr char kJigsawFile[] = "jig.ffb";
// The record opens with three 32-bit numbers, so the file name starts at byte 12; the 64 bytes
// from there to 76 are its room.
constexpr int32_t kJigsawFileOffset = 12, kJigsawNameOffset = 76;
// The largest download voraBuildBonusJigsaw takes, so a jigsaw that stays within this limit always
// fits the record's picture room.
constexpr int32_t kJigsawMaxDownload = VORA_DOWNLOAD_HEADER_SIZE + VORA_JIGSAW_PICTURE_ROOM;
constexpr int32_t kDownloadWindowLarge = 1;
constexpr int32_t kUrlSize = 512;

// Taken from the URL; it decides the size limit, the completeness check and which save is written.
enum DownloadKind : int32_t { DOWNLOAD_OTHER, DOWNLOAD_CROSSWORD, DOWNLOAD_JIGSAW };
// The savedata dialog's result for a memory stick without room.
enum : int32_t { SAVE_RESULT_NO_SPACE = -13 };

// The one download in progress. The bytes stay in the buffer after the transfer, because a
// repeated save reads them again.
struct Download {
  uint8_t buffer[VORA_DOWNLOAD_BUFFER_SIZE];
  int32_t position = 0;
  int32_t limit = VORA_DOWNLOAD_BUFFER_SIZE;
  bool overflow = false;
  // Shared by two waits: Start counts refused handovers, Exec counts frames that report no bytes.
  // It is zeroed when Start hands over to Exec.
  int32_t counter = 0;
  int32_t offered = 0;  // the size the browser announced (0 unknown)
  DownloadKind kind = DOWNLOAD_OTHER;
  char url[kUrlSize] = {};
};
Download gDl;

uint8_t gJigsawRecord[WEM_BONUS_JIGSAW_SIZE];

// Drops the browser's result; Start calls pspBrowserSetState itself where it needs to know whether
// the handover worked.
void Command(int32_t command, void* argument = nullptr) { pspBrowserSetState(command, argument); }

// Cancels the download and closes its window; then the state.
void Stop(int32_t state) {
  Command(PSPBROWSER_EXEC_DOWNLOADING);
  hobiCloseDownloadGauge();
  voraBrowserState = state;
}

}  // namespace

// Prepares gDl for a new download and returns 1 if it may start. The fields are set even when it
// is refused. "/word/" is looked for first, so a URL holding both paths counts as a crossword.
int32_t voraDownloadAccept(const char* url, int32_t size) {
  gDl.position = 0;
  gDl.overflow = false;
  gDl.offered = size;
  std::snprintf(gDl.url, sizeof gDl.url, "%s", url);
  gDl.kind = std::strstr(gDl.url, "/word/")     ? DOWNLOAD_CROSSWORD
             : std::strstr(gDl.url, "/jigsaw/") ? DOWNLOAD_JIGSAW
                                                : DOWNLOAD_OTHER;
  gDl.limit = gDl.kind == DOWNLOAD_CROSSWORD ? QUJ_CROSS_DATA_SIZE
              : gDl.kind == DOWNLOAD_JIGSAW  ? kJigsawMaxDownload
                                             : VORA_DOWNLOAD_BUFFER_SIZE;
  if (!voraIsServiceUrl(gDl.url)) {
    GxoPrintf("download refused: not from the service\n");
    return 0;
  }
  // An unknown size of 0 passes here; downloadCallback still holds the received bytes to the
  // limit.
  if (size > gDl.limit) {
    GxoPrintf("download refused: %d bytes\n", int(size));
    return 0;
  }
  return 1;
}

namespace {

// The whole download received: exactly one crossword, a jigsaw header with a picture, and as many
// bytes as the browser announced.
bool Complete() {
  if (gDl.overflow) return false;
  // With 1000 bytes announced and 900 received the download is incomplete; without an announced
  // size this test is skipped.
  if (gDl.offered > 0 && gDl.position != gDl.offered) return false;
  if (gDl.kind == DOWNLOAD_CROSSWORD) {
    static qujCrossData cross;
    std::memcpy(&cross, gDl.buffer, sizeof cross);
    // The length is tested first, so the crossword check runs only on a buffer filled by this
    // download.
    return gDl.position == QUJ_CROSS_DATA_SIZE && kmqujCheckCrossData(&cross);
  }
  if (gDl.kind == DOWNLOAD_JIGSAW) return gDl.position > VORA_DOWNLOAD_HEADER_SIZE;
  return true;
}

// Reads at most length digits and stops at the first other character: "07" gives 7, "1a" gives 1,
// no digit gives 0.
int32_t HeaderNumber(const uint8_t* text, int32_t length) {
  int32_t n = 0;
  for (int32_t i = 0; i < length && text[i] >= '0' && text[i] <= '9'; i++) n = n * 10 + (text[i] - '0');
  return n;
}

// Lowest byte first, at any alignment: 512 becomes 0, 2, 0, 0.
void Put32(uint8_t* at, int32_t value) {
  for (int32_t i = 0; i < 4; i++) at[i] = uint8_t(uint32_t(value) >> (8 * i));
}

// State 101: polls the browser once a frame, without buttons, until it is ready to hand the file
// over.
void Start() {
  // The check has already opened the dialog and set the error state, so only the transfer is
  // cancelled here.
  if (!voraCheckWlanSwitch()) {
    GxoPrintf(kCancelled);
    Command(PSPBROWSER_EXEC_DOWNLOADING);
    return;
  }
  gDl.position = 0;
  gDl.overflow = false;
  view_Input none{voraBrowserInput.x, voraBrowserInput.y, 0};
  switch (int32_t(pspBrowserUpdate(&none) & PSPBROWSER_STATUS_CODE)) {
    case PSPBROWSER_EXEC_DOWNLOAD: Command(PSPBROWSER_EXEC_DOWNLOAD); break;
    case PSPBROWSER_EXEC_DOWNLOAD_READY: {
      // Must come before the handover: it sets the limit and the empty position that
      // downloadCallback relies on.
      if (!voraDownloadAccept(voraGetBrowserTexts()->current, voraGetDownloadSize())) {
        Command(PSPBROWSER_EXEC_DOWNLOADING);
        voraBrowserState = VORA_BROWSER_STATE_DOWNLOAD_FAILED;
        break;
      }
      api_DownloadArgs args{gDl.url, downloadCallback};
      if (pspBrowserSetState(PSPBROWSER_EXEC_DOWNLOAD_READY, &args) >= 0) {
        hobiOpenDownloadGauge(kDownloadWindowLarge, 0.0f);
        voraBrowserState = VORA_BROWSER_STATE_DOWNLOAD_EXEC;
        gDl.counter = 0;
      } else if (++gDl.counter > VORA_DOWNLOAD_RETRY_LIMIT) {
        Command(PSPBROWSER_EXEC_DOWNLOADING);
        voraBrowserState = VORA_BROWSER_STATE_DOWNLOAD_FAILED;
      }
      break;
    }
    default: voraBrowserState = VORA_BROWSER_STATE_DOWNLOAD_EXEC; break;
  }
}

void Exec() {
  // No dialog here: the state returns to browsing, where voraBrowseFrame makes its own connection
  // and switch checks.
  if (!sceWlanGetSwitchState()) {
    GxoPrintf(kCancelled);
    Stop(VORA_BROWSER_STATE_BROWSE);
    return;
  }
  // Only a definite 0 ends the download; -1, when the state cannot be asked, lets it go on.
  if (voraApConnected() == 0) {
    Stop(VORA_BROWSER_STATE_ERROR_EXIT);
    voraError(kCommError, VORA_BROWSER_STATE_ERROR_EXIT);
    return;
  }
  view_Input none{voraBrowserInput.x, voraBrowserInput.y, 0};
  switch (int32_t(pspBrowserUpdate(&none) & PSPBROWSER_STATUS_CODE)) {
    case PSPBROWSER_EXEC_DOWNLOAD:
      Command(PSPBROWSER_EXEC_DOWNLOAD);
      voraBrowserState = VORA_BROWSER_STATE_DOWNLOAD;
      gDl.counter = 0;
      break;
    case PSPBROWSER_EXEC_DOWNLOADING: {
      int received = 0;
      pspBrowserGetState(PSPBROWSER_EXEC_DOWNLOADING, &received);
      // The callback can only raise the overflow flag; this is where it ends the transfer.
      if (gDl.overflow || (received == 0 && ++gDl.counter > VORA_DOWNLOAD_RETRY_LIMIT)) {
        Stop(VORA_BROWSER_STATE_DOWNLOAD_FAILED);
        break;
      }
      const int32_t size = voraGetDownloadSize();
      // 300 of 1200 bytes shows 25; with an unknown size the gauge stays where it is, which also
      // avoids dividing by zero.
      if (size > 0) hobiSetDownloadGauge(float(received) / float(size) * 100.0f);
      break;
    }
    case PSPBROWSER_EXEC_DOWNLOAD_END:
      hobiSetDownloadGauge(100.0f);
      Command(PSPBROWSER_EXEC_DOWNLOAD_END);
      voraBrowserState = VORA_BROWSER_STATE_DOWNLOAD_END;
      break;
    case PSPBROWSER_EXEC_DOWNLOAD_READY: break;
    default:
      Command(PSPBROWSER_EXEC_DOWNLOAD_ERROR);
      hobiCloseDownloadGauge();
      voraBrowserState = VORA_BROWSER_STATE_DOWNLOAD_FAILED;
      break;
  }
}

// Also entered again after a deletion or a declined "no save" question, so it builds everything
// anew from the buffer.
void SaveStart() {
  if (gDl.kind == DOWNLOAD_CROSSWORD) {
    static qujCrossData cross;
    std::memcpy(&cross, gDl.buffer, sizeof cross);
    kmqujSetNetCrossData(&cross);
    qujSaveCrossData();
  } else if (gDl.kind == DOWNLOAD_JIGSAW) {
    SceUInt64 tick = 0;
    sceRtcGetCurrentTick(&tick);
    // The result needs no test: Complete has ensured at least one picture byte, and the limit
    // keeps the picture within its room.
    voraBuildBonusJigsaw(gDl.buffer, gDl.position, tick, gJigsawRecord);
    kmwemSetSaveBonusJigsaw(gJigsawRecord, WEM_BONUS_JIGSAW_SIZE);
    qujSaveBonusJigsaw();
  } else {
    voraBrowserState = VORA_BROWSER_STATE_BROWSE;
    return;
  }
  voraBrowserState = VORA_BROWSER_STATE_DOWNLOAD_SAVE_WAIT;
}

void SaveWait() {
  const bool cross = gDl.kind == DOWNLOAD_CROSSWORD;
  if (gDl.kind == DOWNLOAD_OTHER) {
    voraBrowserState = VORA_BROWSER_STATE_BROWSE;
    return;
  }
  if (cross ? qujSaveIsBusyCW() : qujSaveIsBusyBJ()) return;
  const int32_t result = cross ? qujSaveGetResultCW() : qujSaveGetResultBJ();
  if (result == GXO_UTIL_STAT_SUCCESS) {
    if (cross) {
      // Cleared only once the save has succeeded, so a failed save leaves the completion flag
      // alone.
      kmvoraClearEventFlag(kNetCrossCompFlag);
    } else {
      voraJigsawSetSolved(kVoraJigsawBonus);
      voraJigsawShuffle(kVoraJigsawBonus);
    }
    voraBrowserState = VORA_BROWSER_STATE_BROWSE;
  } else {
    voraBrowserState = result == SAVE_RESULT_NO_SPACE ? VORA_BROWSER_STATE_DOWNLOAD_DELETE_ASK
                                                      : VORA_BROWSER_STATE_DOWNLOAD_NOSAVE_ASK;
  }
}

}  // namespace

int downloadCallback(const void* data, int count) {
  // A chunk is stored whole or not at all. With limit 100 and position 90, a count of 20 exceeds
  // the 10 left and is refused. The flag then refuses every later chunk until the next reset.
  // Subtracting, not adding, keeps a huge count from overflowing.
  if (count < 0 || gDl.overflow || count > gDl.limit - gDl.position) {
    gDl.overflow = true;
    return -1;
  }
  std::memcpy(gDl.buffer + gDl.position, data, size_t(count));
  gDl.position += count;
  GxoPrintf("downloadCallback readSize = %d\n", count);
  return count;
}

// Lays out the save record from the download: sizes, file name, unique name, picture and the
// header's numbers. Returns 0 with the record untouched if the picture does not fit.
int32_t voraBuildBonusJigsaw(const uint8_t* download, int32_t size, uint64_t tick, uint8_t* record) {
  const int32_t picture = size - VORA_DOWNLOAD_HEADER_SIZE;
  if (picture < 0 || picture > VORA_JIGSAW_PICTURE_ROOM) return 0;
  // The caller reuses one record, so a shorter picture would otherwise keep the tail of the
  // previous one.
  std::memset(record, 0, WEM_BONUS_JIGSAW_SIZE);
  Put32(record, picture);
  Put32(record + 4, kJigsawSide);
  Put32(record + 8, kJigsawSide);
  // sizeof takes in the closing zero, so 8 bytes are copied.
  std::memcpy(record + kJigsawFileOffset, kJigsawFile, sizeof kJigsawFile);
  uint8_t* name = record + kJigsawNameOffset;
  std::memcpy(name, "dwnj", 4);
  // The tick goes in as raw bytes, lowest first, so the name may hold zeros before its end at
  // index 12.
  for (int32_t i = 0; i < 8; i++) name[4 + i] = uint8_t(tick >> (8 * i));
  name[12] = 0;
  std::memcpy(record + VORA_JIGSAW_PICTURE_OFFSET, download + VORA_DOWNLOAD_HEADER_SIZE, size_t(picture));
  // The header starts with eight digits split 4, 2 and 2: "12340506" is stored as 1234, 5 and 6.
  Put32(record + VORA_JIGSAW_YEAR_OFFSET, HeaderNumber(download, 4));
  Put32(record + VORA_JIGSAW_YEAR_OFFSET + 4, HeaderNumber(download + 4, 2));
  Put32(record + VORA_JIGSAW_YEAR_OFFSET + 8, HeaderNumber(download + 6, 2));
  return 1;
}

int32_t voraDownloadReceived() { return gDl.position; }

// Runs one state a frame. A good download passes through 101, 102, 103, 106 and 107, then back to
// browsing.
void voraDownloadFrame() {
  switch (voraBrowserState) {
    case VORA_BROWSER_STATE_DOWNLOAD: Start(); break;
    case VORA_BROWSER_STATE_DOWNLOAD_EXEC: Exec(); break;
    case VORA_BROWSER_STATE_DOWNLOAD_END:
      hobiCloseDownloadGauge();
      Command(PSPBROWSER_EXEC_DOWNLOAD_END);
      // A download cut short, longer than its kind allows or refused by the crossword check fails.
      voraBrowserState = Complete() ? VORA_BROWSER_STATE_DOWNLOAD_SAVE_START : VORA_BROWSER_STATE_DOWNLOAD_FAILED;
      break;
    case VORA_BROWSER_STATE_DOWNLOAD_FAILED:
      // ERROR_EXIT means that closing this message also tears down the browser and the network.
      voraError("ダウンロードが失敗しました。", VORA_BROWSER_STATE_ERROR_EXIT);
      break;
    case VORA_BROWSER_STATE_DOWNLOAD_SAVE_START: SaveStart(); break;
    case VORA_BROWSER_STATE_DOWNLOAD_SAVE_WAIT: SaveWait(); break;
    case VORA_BROWSER_STATE_DOWNLOAD_NOSAVE_ASK:
      voraAsk("セーブを行わなくてもよろしいですか？", VORA_BROWSER_STATE_DOWNLOAD_NOSAVE_WAIT);
      break;
    case VORA_BROWSER_STATE_DOWNLOAD_NOSAVE_WAIT:
      // Yes gives the download up; no saves it again.
      voraOnAnswer(VORA_BROWSER_STATE_BROWSE, VORA_BROWSER_STATE_DOWNLOAD_SAVE_START);
      break;
    case VORA_BROWSER_STATE_DOWNLOAD_DELETE_ASK:
      voraAsk("”メモリースティック”のデータの<n>削除を行いますか？", VORA_BROWSER_STATE_DOWNLOAD_DELETE_WAIT);
      break;
    case VORA_BROWSER_STATE_DOWNLOAD_DELETE_WAIT:
      // Declining the deletion still leads to the question about going on without saving.
      voraOnAnswer(VORA_BROWSER_STATE_DOWNLOAD_DELETE_START, VORA_BROWSER_STATE_DOWNLOAD_NOSAVE_ASK);
      break;
    case VORA_BROWSER_STATE_DOWNLOAD_DELETE_START:
      qujDeleteSaveData();
      voraBrowserState = VORA_BROWSER_STATE_DOWNLOAD_DELETE_BUSY;
      break;
    case VORA_BROWSER_STATE_DOWNLOAD_DELETE_BUSY:
      if (qujSaveIsBusy()) break;
      // The result is not looked at: the save is tried either way, and if room is still lacking
      // SaveWait offers the deletion again.
      qujSaveGetResult();
      voraBrowserState = VORA_BROWSER_STATE_DOWNLOAD_SAVE_START;
      break;
    // Reached by 105, which lies in the download range but has no state of its own.
    default: voraBrowserState = VORA_BROWSER_STATE_BROWSE; break;
  }
}
