// Message tag expansion and the two message calls of the talk commands (see voraTag.h).
#include "game/script/voraTag.h"
#include "game/comm/hobiBottleMailWin.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/field/qujMap.h"
#include "game/hobi/hobiMsgWin.h"
#include "game/menu/hobiCrossword.h"
#include "game/script/voraScript.h"
#include "game/script/voraWorld.h"
#include "game/state/kmFortune.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraFortuneData.h"
#include "game/state/voraPsyData.h"
#include "game/state/wemGame.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"

namespace {

// Replacement indexes this with the stored blood value 1 to 3 and falls back to entry 0 for
// anything else, so entry 0 must stay a printable name.
const char* const kBlood[4] = {"Ａ", "Ｂ", "Ｏ", "ＡＢ"};
const char* const kSigns[12] = {"牡羊座", "牡牛座", "双子座", "蟹座",   "獅子座", "乙女座",
                                "天秤座", "蠍座",   "射手座", "山羊座", "水瓶座", "魚座"};
const char* const kZodiac[12] = {"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};
// Entry 0 is a placeholder that keeps the rank number equal to the index. The DAN tag accepts 1 to
// 25, so a change to the number of rows must be matched in that check.
const char* const kRanks[26] = {
    "",           "探し道九級", "探し道八級",   "探し道七級", "探し道六級",          "探し道五級", "探し道四級",
    "探し道三級", "探し道二級", "探し道一級",   "探し道初段", "探し道二段",          "探し道三段", "探し道四段",
    "探し道師範", "探し道五段", "探し道六段",   "探し道七段", "探し道八段",          "探し道九段", "探し道十段",
    "探し道将軍", "探し道名人", "探し道の英雄", "探し道皇帝", "ゴッド・オブ・探し道"};
// Digit d is read from bytes 2*d and 2*d+1, so the literals must be compiled as Shift-JIS; UTF-8
// would give each digit three bytes and break the indexing.
const char kWideDigits[] = "０１２３４５６７８９";  // two bytes each

// Lead bytes of two-byte Shift-JIS characters. The gap from 0xa0 to 0xdf holds the single-byte
// katakana. Callers cast to uint8_t first, since a signed char would be negative here.
bool IsLead(uint8_t b) { return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc); }
// Lower case is left out, so "<n>" and "<p>" fail the tag scan and stay in the text for the
// drawing code.
bool IsTagChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

std::string Wide(int32_t v) {
  char buf[24];
  voraIntToWide(v, buf);
  return buf;
}

// A std::string may not be built from a null pointer, so null becomes an empty replacement.
std::string Text(const char* p) { return p != nullptr ? std::string(p) : std::string(); }

std::string ItemName(int32_t id) {
  if (id < 0 || id >= WEM_ITEM_MAX) return "";
  return Text(kmwemGetItemDataName(id));
}

std::string Ratio(float v) {
  char buf[24];
  voraRatioToWide(buf, v);
  return buf;
}

// The written mail under the list's cursor: its first 20 bytes without line breaks ("…" when cut),
// and its date.
std::string MailPreview() { return Text(kmhobiGetBMTagText(kmhobiGetBMListWinSelect())); }
std::string MailDate() { return Text(kmhobiGetBMTagDate(kmhobiGetBMListWinSelect())); }

// Returns the replacement as its own string, so the source buffers need not outlive the call. An
// empty result still removes the tag from the text.
std::string Replacement(int32_t tag) {
  VoraScriptRecord& e = voraScript;
  switch (tag) {
    case kVoraTagPN:
    case kVoraTagNN: return Text(kmwemGetPlayerNickName());
    case kVoraTagBLOOD: {
      const int32_t b = kmwemGetPlayerBlood();
      return kBlood[b >= 1 && b <= 3 ? b : 0];
    }
    case kVoraTagSEX: return kmwemGetPlayerSex() == 1 ? "女" : "男";
    case kVoraTagAGE: return Wide(voraGetAge(kmwemGetPlayerBirthday()));
    case kVoraTagHORO: {
      const int32_t* birthday = kmwemGetPlayerBirthday();
      // Expanding this tag changes state: the birthday is copied into the script record and the
      // player's sign is recomputed and stored. The store must precede the read below, or an
      // outdated sign would be shown.
      e.iBirthYear = birthday[0];
      e.iBirthMonth = birthday[1];
      e.iBirthDay = birthday[2];
      kmwemSetPlayerHoroscope(kmHoroscopeSignOfDay(uint32_t(birthday[1]), uint32_t(birthday[2])));
      const int32_t sign = kmwemGetPlayerHoroscope();
      return kSigns[sign >= 0 && sign < 12 ? sign : 0];
    }
    case kVoraTagZODIAC: {
      const int32_t z = kmwemGetPlayerZodiac();
      return kZodiac[z >= 0 && z < 12 ? z : 0];
    }
    case kVoraTagITEM: return ItemName(e.work_item);
    case kVoraTagITEM2: return ItemName(e.work_item2);
    case kVoraTagMONEY: return Wide(e.work_money);
    case kVoraTagNUM: return Wide(e.work_num);
    case kVoraTagNUM2: return Wide(e.work_num2);
    case kVoraTagNUM3: return Wide(e.work_num3);
    // The H variants give ASCII digits without the eight-digit limit: 123456789 stays whole here,
    // while NUM shows only the full-width form of 23456789.
    case kVoraTagHNUM: return std::to_string(e.work_num);
    case kVoraTagHNUM2: return std::to_string(e.work_num2);
    case kVoraTagHNUM3: return std::to_string(e.work_num3);
    case kVoraTagFLAG: return Wide(e.work_flag);
    // The length is bounded by the array, so a work_str filled to its last byte without a
    // terminator is not read past its end.
    case kVoraTagSTR: return std::string(e.work_str, strnlen(e.work_str, sizeof e.work_str));
    case kVoraTagEXP: return Wide(e.work_exp);
    case kVoraTagHEXP: return std::to_string(e.work_exp);
    case kVoraTagGN: return Wide(e.work_common);
    case kVoraTagUC: return Text(voraGetScriptFileText(kVoraDataOffset));
    case kVoraTagUN: {
      // Entries are 720 bytes apart and the text starts 360 bytes in, so index 2 reads at
      // kVoraDataOffset + 1800. The 64-bit sum lets the range check see negative or oversized
      // offsets before the cast to uint32_t.
      const int64_t at = int64_t(kVoraDataOffset) + 360 + 720 * int64_t(e.work_common2);
      return at < 0 || at > int64_t(UINT32_MAX) ? "" : Text(voraGetScriptFileText(uint32_t(at)));
    }
    case kVoraTagCROSS: return Text(kmhobiGetCrossTitle());
    case kVoraTagCROSS_COME: return Text(kmhobiGetCrossComment());
    case kVoraTagCERT: return e.cert_no < 0 ? "" : Text(kmvoraGetCertName(uint32_t(e.cert_no)));
    case kVoraTagDAN: return e.work_common >= 1 && e.work_common <= 25 ? kRanks[e.work_common] : "";
    case kVoraTagPSYTESTPER: return Ratio(kmvoraGetPsyTestAnalyzeRatio() * 100.0f);
    case kVoraTagPSYKENSAPER: return Ratio(kmvoraGetPsyKensaAnalyzeRatio() * 100.0f);
    case kVoraTagBTLTXT: return MailPreview();
    case kVoraTagBTLDT: return MailDate();
    default: return "";
  }
}

}  // namespace

void voraIntToWide(int32_t value, char* dest) {
  // Widened first because negating INT32_MIN does not fit in 32 bits.
  int64_t v = value;
  char* p = dest;
  if (v < 0) {
    std::memcpy(p, "－", 2);
    p += 2;
    v = -v;
  }
  // Limits the value to the eight slots of digits. Zeros that become leading are dropped:
  // 100000005 gives a single 5.
  v %= 100000000;
  char digits[8];
  int n = 0;
  // The digits come out lowest first and are written back in reverse below. Testing at the end
  // gives zero its one digit.
  do {
    digits[n++] = char(v % 10);
    v /= 10;
  } while (v > 0);
  while (n > 0) {
    const int d = digits[--n];
    p[0] = kWideDigits[2 * d];
    p[1] = kWideDigits[2 * d + 1];
    p += 2;
  }
  *p = '\0';
}

void voraRatioToWide(char* dest, float value) {
  // Written as a negated comparison so that NaN also becomes 0.
  if (!(value >= 0.0f)) value = 0.0f;
  // Keeps value * 100 at or below 1.0e8, which fits an int; converting an out-of-range float is
  // undefined.
  if (value > 1.0e6f) value = 1.0e6f;
  // Digits are truncated, not rounded, and those above the hundreds are dropped: 1234.5 gives 2,
  // 3, 4 and then 5, 0 after the point.
  const int h = int(value / 100.0f) % 10, t = int(value / 10.0f) % 10, o = int(value) % 10;
  const int d1 = int(value * 10.0f) % 10, d2 = int(value * 100.0f) % 10;
  char* p = dest;
  auto put = [&](int d) {
    p[0] = kWideDigits[2 * d];
    p[1] = kWideDigits[2 * d + 1];
    p += 2;
  };
  if (h != 0) put(h);
  // A zero in the tens is written only after a hundreds digit: 105 keeps it, 5 does not.
  if (h != 0 || t != 0) put(t);
  put(o);
  std::memcpy(p, "．", 2);
  p += 2;
  put(d1);
  put(d2);
  *p = '\0';
}

int32_t voraGetAge(const int32_t* birthday) {
  const wemGameTime* now = kmwemGetGameTime();
  // 64 bits: a damaged save's birthday may hold any values
  int64_t age = (int64_t)now->year - birthday[0];
  // Month and day are compared as one number. With a birthday on May 20 (520), April 30 (430) is
  // still before it, so the year difference is reduced by one.
  if ((int64_t)now->month * 100 + now->day < (int64_t)birthday[1] * 100 + birthday[2]) age--;
  return age < 0 ? 0 : age > INT32_MAX ? INT32_MAX : (int32_t)age;
}

size_t voraExpandTextTags(char* text, size_t size) {
  if (text == nullptr || size == 0) return 0;
  // Works from a copy, since the result is written back over the same buffer and may be longer
  // than the tags it replaces.
  const std::string in(text, strnlen(text, size));
  std::string out;
  auto append = [&](const char* p, size_t n) {
    // never beyond the buffer, never half a two-byte character
    for (size_t i = 0; i < n;) {
      // A lead byte that ends the piece has no partner and counts as one byte.
      const size_t c = IsLead(uint8_t(p[i])) && i + 1 < n ? 2 : 1;
      if (out.size() + c > size - 1) return false;
      out.append(p + i, c);
      i += c;
    }
    return true;
  };
  bool room = true;
  // Stops at the first piece that does not fit, so no later, shorter piece can follow a cut.
  for (size_t i = 0; i < in.size() && room;) {
    const uint8_t b = uint8_t(in[i]);
    if (b == '<') {
      size_t end = i + 1;
      while (end < in.size() && IsTagChar(in[end])) end++;
      // The name must be non-empty and closed by '>'. For "<PN>" at i, end is i + 3 and the name
      // length is 2. Anything else, unknown names included, falls through and is copied from its
      // '<' onwards.
      if (end < in.size() && in[end] == '>' && end > i + 1) {
        const int32_t tag = voraFindTag(in.data() + i + 1, end - i - 1);
        if (tag >= 0) {
          const std::string value = Replacement(tag);
          room = append(value.data(), value.size());
          i = end + 1;
          continue;
        }
      }
    }
    // Both bytes go to append together; given a lead byte alone, it would count one byte and could
    // cut the character in half.
    const size_t n = IsLead(b) && i + 1 < in.size() ? 2 : 1;
    room = append(in.data() + i, n);
    i += n;
  }
  std::memcpy(text, out.data(), out.size());
  text[out.size()] = '\0';
  return out.size();
}

void voraTalkMessage(const char* text) {
  const VoraWorld& w = voraWorld();
  // Only the state without a window opens one. An opening or closing window also gets the text
  // through setMsgWinText, so voraIsMsgWinFree is the check to make beforehand.
  if (w.msgWinStat() == MSGWIN_NONE)
    w.openMsgWin(text);
  else
    w.setMsgWinText(text);
}

int32_t voraIsMsgWinFree() {
  const VoraWorld& w = voraWorld();
  const int32_t stat = w.msgWinStat();
  // The message end counts only for a fully open window; while it opens or closes the answer is 0.
  return stat == MSGWIN_NONE || (stat == MSGWIN_OPENCOMP && w.msgEnd() == 1) ? 1 : 0;
}
