// The "proc:" handlers of the service's pages and the saving states after a bet or a prize.
#include "game/online/voraProc.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "browser/host/api/PspBrowser.h"
#include "browser/host/base/UrlInfo.h"
#include "game/field/qujSave.h"
#include "game/hobi/hobiDialog.h"
#include "game/online/voraBrowser.h"
#include "game/online/voraNet.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoDialog.h"
#include "gxo/GxoSystem.h"

namespace {

// Turns the "proc:" links of the service's pages into changes of the player's money and mileage
// flags, and carries a bet or a prize through the saving that follows. A handler reads its values
// from the query, refuses malformed ones before changing anything, and then either opens a page at
// once or stores a URL in gProcs and switches voraBrowserState to a saving state. From there
// voraSaveAfterProcFrame does one step per call: start the save, wait for it, open the stored
// page. The amounts kept in gProcs allow a later step to put the money back.
constexpr char kCommError[] = "通信エラーが発生しました。";
constexpr int32_t kPrizeCodeLength = 8;  // the code before the comma; the amount starts behind it

// Holds what must outlive a handler's return, because the save is waited for over later calls.
// There is one set, so the next prize or bet overwrites the values of the last.
struct Procs {
  int32_t prizeTotal = 0;
  int32_t stake = 0;
  char prizeOk[VORA_PROC_URL_SIZE] = {};
  char betOk[VORA_PROC_URL_SIZE] = {};
  char opened[VORA_PROC_URL_SIZE + 64] = {};  // the last page a handler opened
};
Procs gProcs;

// The value of `key` in the query (found anywhere, running to the next "&"): its start and length,
// or nullptr when the key is missing.
const char* Find(const char* query, const char* key, size_t* length) {
  const char* at = query ? std::strstr(query, key) : nullptr;
  if (!at) return nullptr;
  at += std::strlen(key);
  *length = std::strcspn(at, "&");
  return at;
}

// The Base64 value of `key` decoded into `out`: 1 decoded, 0 missing, -1 undecodable.
int32_t Decoded(const char* query, const char* key, char* out, size_t size) {
  // Emptied first, so a caller that ignores the result still holds a terminated empty text when
  // the key is missing.
  out[0] = 0;
  size_t length = 0;
  const char* at = Find(query, key, &length);
  if (!at) return 0;
  return voraBase64Decode(at, length, out, size) < 0 ? -1 : 1;
}

// A whole decimal amount of 0 to the money's maximum; -1 for anything else (a sign, no digit, a
// stray character, too large).
int64_t Amount(const char* text, size_t length) {
  if (length == 0) return -1;
  int64_t n = 0;
  for (size_t i = 0; i < length; i++) {
    if (text[i] < '0' || text[i] > '9') return -1;
    n = n * 10 + (text[i] - '0');
    // Tested after every digit, so n stays small enough for the next multiplication however long
    // the text is. "0120" gives 120, while "12a" ends at the letter with -1.
    if (n > WEM_PLAYER_MONEY_MAX) return -1;
  }
  return n;
}

void Open(const char* url) { pspBrowserSetState(PSPBROWSER_CMD_OPEN, const_cast<char*>(url)); }

// Opens `base` followed by `tail` when the result fits and is a page of the service.
void OpenOnService(const char* base, const char* tail) {
  char url[VORA_PROC_URL_SIZE + 64];
  const int n = std::snprintf(url, sizeof url, "%s%s", base, tail);
  // A length of sizeof url or more means the text was cut off, and a shortened URL could still
  // look like a page of the service. The host test runs on the joined text, which is what the
  // browser receives.
  if (n < 0 || size_t(n) >= sizeof url || !voraIsServiceUrl(url)) {
    GxoPrintf("proc: refused the page %s\n", base);
    return;
  }
  std::snprintf(gProcs.opened, sizeof gProcs.opened, "%s", url);
  Open(url);
}

// The money added (or taken) by a change, as the player's money really moved (it is clamped).
int32_t AddMoney(int32_t n) {
  // Read before the change, since the result is the difference. With the money 50 below its
  // maximum, adding 200 returns 50, and taking back that 50 restores the old amount exactly.
  const int32_t before = kmwemGetPlayerMoney();
  return (n >= 0 ? kmwemIncPlayerMoney(n) : kmwemDecPlayerMoney(-n)) - before;
}

// The service's answer "OK=" or "NG=" decoded (to the end of its Base64 text).
bool Answer(const char* reply, const char* key, char* out, size_t size) {
  const char* at = std::strstr(reply, key);
  if (!at) return false;
  at += std::strlen(key);
  // None of these characters belongs to the Base64 alphabet, so the text ends at the first of them
  // or at the end of the reply.
  const size_t length = std::strcspn(at, " \t\r\n&");
  return voraBase64Decode(at, length, out, size) >= 0;
}

// Packs the flags of one milestone into two bits per column, column 0 lowest. Flags 2, 0, 1, 0, 0
// give 2 + (1 << 4) = 0x12. The mask keeps a flag from spilling into its neighbours' bits.
int32_t MileageWord(int32_t milestone) {
  int32_t word = 0;
  for (int32_t k = 0; k < VORA_PROC_MILEAGE_COLUMNS; k++)
    word |= (kmvoraGetEventMileageFlag(milestone, k) & 3) << (2 * k);
  return word;
}

int32_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Collects six bits per character and writes three bytes after every fourth one. "QUJD" has the
// values 16, 20, 9 and 3 and gives "ABC". Reading ends at the first "=", at a terminator or after
// `length` characters.
int32_t voraBase64Decode(const char* text, size_t length, char* out, size_t size) {
  if (size == 0) return -1;
  out[0] = 0;
  size_t n = 0;
  uint32_t bits = 0;
  int32_t count = 0;
  for (size_t i = 0; i < length && text[i] && text[i] != '='; i++) {
    const char c = text[i];
    int32_t v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    else {
      out[0] = 0;
      return -1;
    }
    bits = (bits << 6) | uint32_t(v);
    if (++count == 4) {
      // One byte must stay free for the terminator: a buffer of 4 bytes takes one full group, a
      // buffer of 3 refuses it.
      if (n + 3 >= size) {
        out[0] = 0;
        return -1;
      }
      out[n++] = char(bits >> 16);
      out[n++] = char(bits >> 8);
      out[n++] = char(bits);
      bits = 0;
      count = 0;
    }
  }
  const int32_t tail = count == 3 ? 2 : count == 2 ? 1 : 0;  // a single leftover character carries no byte
  if (n + size_t(tail) >= size) {
    out[0] = 0;
    return -1;
  }
  // Three leftover characters hold 18 bits, so two bytes come out and the lowest 2 bits are
  // dropped; two characters hold 12 bits, giving one byte and 4 dropped bits. "QUI" gives "AB".
  if (count == 3) {
    out[n++] = char(bits >> 10);
    out[n++] = char(bits >> 2);
  } else if (count == 2) {
    out[n++] = char(bits >> 4);
  }
  out[n] = 0;
  return int32_t(n);
}

int32_t voraIsServiceUrl(const char* url) { return url_underBase(voraGetBrowserTexts()->base, url); }

int voraProcPrize(const char*, const char* query, void*) {
  char returl[VORA_PROC_TEXT_SIZE], list[VORA_PROC_TEXT_SIZE];
  Decoded(query, "returl=", returl, sizeof returl);
  const int32_t hasList = Decoded(query, "value=", list, sizeof list);
  // A missing list is accepted and adds nothing, but a list that is present must decode, must not
  // be empty and must contain a comma.
  if (hasList != 0 && (hasList < 0 || !list[0] || !std::strchr(list, ','))) {
    GxoPrintf("buff is NULL\n");
    return 0;
  }
  if (!voraIsServiceUrl(returl)) {
    GxoPrintf("proc:prize refused the return page\n");
    return 0;
  }
  // Every entry is checked before any money moves: a bad amount refuses the whole prize.
  int32_t amounts[VORA_PROC_PRIZE_ENTRIES] = {};
  int32_t entries = 0;
  int64_t sum = 0;
  for (const char* e = list; hasList > 0 && *e && entries < VORA_PROC_PRIZE_ENTRIES; entries++) {
    const size_t length = std::strcspn(e, "\t");
    // An entry is an eight-character code, a comma and at least one digit, and entries are
    // separated by tabs. "ABCDEFGH,500" has 12 characters, so the amount is read from the 3
    // characters behind the comma.
    const int64_t amount = length > kPrizeCodeLength + 1 && e[kPrizeCodeLength] == ','
                               ? Amount(e + kPrizeCodeLength + 1, length - kPrizeCodeLength - 1)
                               : -1;
    sum += amount;
    if (amount < 0 || sum > WEM_PLAYER_MONEY_MAX) {
      GxoPrintf("proc:prize refused an amount\n");
      return 0;
    }
    amounts[entries] = int32_t(amount);
    e += length;
    if (*e == '\t') e++;
  }
  gProcs.prizeTotal = 0;
  // Sums what the money really moved by, not what the list asked for, so that taking the total
  // back cannot cost the player more than was added.
  for (int32_t i = 0; i < entries; i++) gProcs.prizeTotal += AddMoney(amounts[i]);

  char url[VORA_PROC_URL_SIZE + 32];
  const int n = std::snprintf(url, sizeof url, "%s&money=%d", returl, int(kmwemGetPlayerMoney()));
  static char reply[VORA_NET_REPLY_SIZE];
  if (n < 0 || size_t(n) >= sizeof url || !getHTTPRequest(url, reply)) {
    // Without a complete reply the prize is not confirmed, so it is taken back before the error
    // dialog.
    AddMoney(-gProcs.prizeTotal);
    voraError(kCommError, VORA_BROWSER_STATE_ERROR_EXIT);
    return 0;
  }
  char text[VORA_PROC_TEXT_SIZE];
  char money[16];
  if (Answer(reply, "OK=", text, sizeof text)) {
    // The current money is appended straight to the decoded text. The URL waits here until
    // voraSaveAfterProcFrame opens it after the save.
    std::snprintf(gProcs.prizeOk, sizeof gProcs.prizeOk, "%s%d", text, int(kmwemGetPlayerMoney()));
    voraBrowserState = VORA_BROWSER_STATE_PRIZE_SAVE;
  } else if (Answer(reply, "NG=", text, sizeof text)) {
    // The prize goes back before the money is read, so the refusal page is given the amount
    // without it.
    AddMoney(-gProcs.prizeTotal);
    std::snprintf(money, sizeof money, "%d", int(kmwemGetPlayerMoney()));
    OpenOnService(text, money);
  }
  return 0;
}

int voraProcBet(const char*, const char* query, void*) {
  int64_t stakes[VORA_PROC_STAKES] = {};
  int64_t total = 0;
  for (int32_t i = 0; i < VORA_PROC_STAKES; i++) {
    char key[8];
    std::snprintf(key, sizeof key, "bet%d=", int(i + 1));
    size_t length = 0;
    const char* at = Find(query, key, &length);
    stakes[i] = at ? Amount(at, length) : 0;  // a missing stake counts as 0
    total += stakes[i];
    // Checked at each stake, which also keeps the running total within the money's maximum. A
    // malformed stake arrives as -1 and refuses the whole bet.
    if (stakes[i] < 0 || total > WEM_PLAYER_MONEY_MAX) {
      GxoPrintf("proc:bet refused a stake\n");
      return 0;
    }
  }
  char ok[VORA_PROC_TEXT_SIZE], ng[VORA_PROC_TEXT_SIZE];
  Decoded(query, "urlok=", ok, sizeof ok);
  Decoded(query, "urlng=", ng, sizeof ng);
  char money[32];
  // The stakes are compared as one sum; if the player cannot cover them, nothing is taken and the
  // service's refusal page opens with the current money.
  if (kmwemGetPlayerMoney() < total) {
    std::snprintf(money, sizeof money, "&money=%d", int(kmwemGetPlayerMoney()));
    OpenOnService(ng, money);
    return 0;
  }
  // Tested before the stake is taken, because this page is opened only after the save, when a
  // refusal would come too late.
  if (!voraIsServiceUrl(ok)) {
    GxoPrintf("proc:bet refused the confirmation page\n");
    return 0;
  }
  // AddMoney returns a negative change here, so the sign is turned: a bet of 300 stores 300, the
  // amount to add when the bet falls through.
  gProcs.stake = -AddMoney(-int32_t(total));
  std::snprintf(gProcs.betOk, sizeof gProcs.betOk, "%s&bet1=%d&bet2=%d&bet3=%d&bet4=%d&bet5=%d&bet6=%d&money=%d", ok,
                int(stakes[0]), int(stakes[1]), int(stakes[2]), int(stakes[3]), int(stakes[4]), int(stakes[5]),
                int(kmwemGetPlayerMoney()));
  voraBrowserState = VORA_BROWSER_STATE_BET_SAVE;
  return 0;
}

int voraProcMileage(const char*, const char* query, void*) {
  constexpr size_t kDigits = 4 * VORA_PROC_MILESTONES;
  size_t length = 0;
  const char* value = Find(query, "mileage=", &length);
  if (value) {
    // Eight groups of four hexadecimal digits, milestone 7 first; a value of another shape sets nothing.
    bool whole = length >= kDigits;
    // The length test comes first, so no digit is read beyond the value. Characters after the 32nd
    // are ignored.
    for (size_t i = 0; whole && i < kDigits; i++) whole = HexDigit(value[i]) >= 0;
    for (int32_t m = 0; whole && m < VORA_PROC_MILESTONES; m++) {
      // Milestone 7 stands first, so milestone m starts at digit 4 * (7 - m); milestone 0 is the
      // last group.
      const char* group = value + 4 * (VORA_PROC_MILESTONES - 1 - m);
      int32_t n = 0;
      for (int32_t d = 0; d < 4; d++) n = n * 16 + HexDigit(group[d]);
      for (int32_t k = 0; k < VORA_PROC_MILEAGE_COLUMNS; k++)
        kmvoraSetEventMileageFlag(m, k, int8_t((n >> (2 * k)) & 3));
      // A received 1 is stored as 2, and the answer below reports it so. A last group of "0005"
      // sets columns 0 and 1 of milestone 0 to 1, they become 2, and the page gets "000a".
      for (int32_t k = 0; k < VORA_PROC_MILEAGE_COLUMNS; k++)
        if (kmvoraGetEventMileageFlag(m, k) == 1) kmvoraSetEventMileageFlag(m, k, 2);
    }
    if (!whole) GxoPrintf("proc:mileage refused the flags\n");
  }
  char returl[VORA_PROC_TEXT_SIZE];
  Decoded(query, "returl=", returl, sizeof returl);
  char words[4 * VORA_PROC_MILESTONES + 1];
  int32_t w[VORA_PROC_MILESTONES];
  // Read back from the game's flags rather than from the query, so the page gets the current state
  // even when the value was missing or refused.
  for (int32_t m = 0; m < VORA_PROC_MILESTONES; m++) w[m] = MileageWord(m);
  std::snprintf(words, sizeof words, "%04x%04x%04x%04x%04x%04x%04x%04x", w[7], w[6], w[5], w[4], w[3], w[2], w[1],
                w[0]);
  OpenOnService(returl, words);
  return 0;
}

void voraAddBrowserProcs(char* buffer) {
  pspBrowserAddProc("prize", voraProcPrize, buffer);
  pspBrowserAddProc("bet", voraProcBet, buffer);
  pspBrowserAddProc("mileage", voraProcMileage, buffer);
}

void voraSaveAfterProcFrame() {
  switch (voraBrowserState) {
    case VORA_BROWSER_STATE_BET_SAVE:
    case VORA_BROWSER_STATE_PRIZE_SAVE:
      GxoPrintf(voraBrowserState == VORA_BROWSER_STATE_BET_SAVE ? "VORA_BROWSER_STATE_BET_SAVE_START\n"
                                                                : "VORA_BROWSER_STATE_PRIZE_SAVE_START\n");
      qujSaveGame();
      // Relies on each waiting state being numbered directly after its starting state.
      voraBrowserState++;
      break;
    case VORA_BROWSER_STATE_BET_SAVE_WAIT: {
      if (qujSaveIsBusy()) break;
      if (qujSaveGetResult() != GXO_UTIL_STAT_SUCCESS) {
        voraBrowserState = VORA_BROWSER_STATE_BET_NOSAVE_ASK;
        break;
      }
      const int32_t connected = voraApConnected();
      // A negative result leaves the state as it is, so the connection is asked for again at the
      // next call.
      if (connected < 0) break;
      if (connected == 0) {
        // The confirmation page cannot be opened without a connection, so the stake returns to the
        // player.
        AddMoney(gProcs.stake);
        voraError(kCommError, VORA_BROWSER_STATE_ERROR_EXIT);
        break;
      }
      OpenOnService(gProcs.betOk, "");
      voraBrowserState = VORA_BROWSER_STATE_BROWSE;
      break;
    }
    case VORA_BROWSER_STATE_BET_NOSAVE_ASK:
      voraAsk("賭けた内容が反映されませんが<n>よろしいですか？", VORA_BROWSER_STATE_BET_NOSAVE_WAIT);
      break;
    case VORA_BROWSER_STATE_BET_NOSAVE_WAIT:
      voraOnAnswer(VORA_BROWSER_STATE_BROWSE, VORA_BROWSER_STATE_BET_SAVE);
      // The state is read after voraOnAnswer because that call may have changed it. BROWSE gives
      // up the bet and returns the stake; BET_SAVE tries the save again with the stake still
      // taken.
      if (voraBrowserState == VORA_BROWSER_STATE_BROWSE) AddMoney(gProcs.stake);
      break;
    case VORA_BROWSER_STATE_PRIZE_SAVE_WAIT: {
      if (qujSaveIsBusy()) break;
      if (qujSaveGetResult() == GXO_UTIL_STAT_SUCCESS) {
        const int32_t connected = voraApConnected();
        if (connected < 0) break;
        if (connected == 0) {
          // Unlike a bet's stake, the prize stays as it is here: the service had already answered
          // "OK=" before the save began.
          voraError(kCommError, VORA_BROWSER_STATE_ERROR_EXIT);
          break;
        }
      }
      OpenOnService(gProcs.prizeOk, "");
      voraBrowserState = VORA_BROWSER_STATE_BROWSE;
      break;
    }
    default: voraBrowserState = VORA_BROWSER_STATE_BROWSE; break;
  }
}

int32_t voraProcPrizeTotal() { return gProcs.prizeTotal; }
int32_t voraProcStake() { return gProcs.stake; }
const char* voraProcPrizeOkUrl() { return gProcs.prizeOk; }
const char* voraProcBetOkUrl() { return gProcs.betOk; }
const char* voraProcOpenedUrl() { return gProcs.opened; }
