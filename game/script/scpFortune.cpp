// The nickname and fortune panel commands: the nickname index of the birth date a script entered, the
// nickname fortune panel that shows (and records) a nickname of the script's data area, and the
// fortune panels that show a reading and record it as today's fortune.
#include <cstdio>
#include <cstring>

#include "game/hobi/hobi2D.h"
#include "game/menu/hobiFTDWin.h"
#include "game/script/scpFeatures.h"
#include "game/script/voraScript.h"
#include "game/script/voraWorld.h"
#include "game/state/hobiSmallData.h"
#include "game/state/kmFortune.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraFortuneData.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"

namespace {

constexpr uint32_t kCross = 0x400;
// Slots of the data area are read with this size; the buffers below hold one byte more to leave
// room for a terminator.
constexpr uint32_t kSlot = 360;

VoraScriptRecord& E = voraScript;

bool CrossPressed() { return (voraWorld().padPressed(0) & kCross) != 0; }

// What the index within a nickname category (1-50 in work_common) is computed from.
enum AdanaBasis { kSign, kBlood, kMonth, kNineStar, kDestiny, kWeekday, kEto, kDayNumber };
// Indexed by category minus one, so category 16 reads entry 15, kDayNumber. The order of the
// entries is therefore fixed by the category numbers.
constexpr AdanaBasis kAdanaBasis[50] = {
    kSign,    kBlood,     kMonth,   kSign,    kNineStar, kDestiny,   kWeekday, kSign,      kEto,   kEto,       // 1-10
    kBlood,   kSign,      kSign,    kSign,    kNineStar, kDayNumber, kMonth,   kDayNumber, kSign,  kNineStar,  // 11-20
    kWeekday, kDestiny,   kDestiny, kSign,    kSign,     kMonth,     kSign,    kDayNumber, kEto,   kBlood,     // 21-30
    kSign,    kMonth,     kSign,    kDestiny, kSign,     kSign,      kSign,    kSign,      kSign,  kWeekday,   // 31-40
    kMonth,   kDayNumber, kWeekday, kEto,     kDestiny,  kWeekday,   kWeekday, kDestiny,   kBlood, kWeekday,   // 41-50
};

}  // namespace

// Takes the category from work_common and leaves the index in work_common2, where scpAdanaOpen
// picks it up. A category outside 1-50 is skipped and work_common2 keeps its old value.
int32_t scpAdanaProc(int32_t pc) {
  const int32_t category = E.work_common;
  if (category < 1 || category > 50) return pc + 1;
  const int32_t y = E.iBirthYear, m = E.iBirthMonth, d = E.iBirthDay;
  int32_t index = 0;
  switch (kAdanaBasis[category - 1]) {
    case kSign: index = kmHoroscopeSignOfDay(uint32_t(m), uint32_t(d)); break;
    case kBlood: index = E.iBlood; break;
    // Months count from 1 but the index from 0, so December gives 11.
    case kMonth: index = m - 1; break;
    case kNineStar: index = kmNineStarOfYear(y, m, d); break;
    case kDestiny: index = kmDestinyNumber(y, m, d); break;
    case kWeekday: {
      // Only the date is filled in; the remaining fields stay zero.
      const wemGameTime t = {y, m, d, 0, 0, 0, 0, 0};
      index = kmwemGetDayOfWeek(&t);
      break;
    }
    case kEto: index = kmZodiacOfYear(y, m); break;
    case kDayNumber: index = kmYearMonthNumber(y, m, d); break;
  }
  E.work_common2 = index;
  return pc + 1;
}

// ---- Nickname fortune panel

int32_t scpAdanaOpen(int32_t pc) {
  // Set before the first return, so the frame ends on each path, including those that return pc to
  // run this command again.
  voraScriptState.frame_end = 1;
  const int32_t stat = kmhobiGetFTD_AdanaStat();
  if (stat == HOBI_PANEL_MOVING) return pc;
  // A panel that is neither moving nor closed is already up, so the script goes on. This is also
  // how the command finishes after its own opening below, without recording the nickname twice.
  if (stat != HOBI_PANEL_CLOSED) return pc + 1;
  const int32_t c = E.work_common - 1, k = E.work_common2;
  char category[kSlot + 1], name[kSlot + 1], text[kSlot + 1];
  if (!scpDataSlot(category, sizeof category, 0, kSlot)) return scpRefuse(pc, "nickname category name", 0);
  // Slot 0 is the category name and each nickname takes two slots after it: k = 3 reads its name
  // from slot 7 and its text from slot 8. The sum is done in 64 bits so that a large k cannot
  // overflow. A negative k is refused first, since k = -1 would take the category name as its
  // text.
  if (k < 0 || !scpDataSlot(name, sizeof name, 1 + 2 * int64_t(k), kSlot) ||
      !scpDataSlot(text, sizeof text, 2 + 2 * int64_t(k), kSlot))
    return scpRefuse(pc, "nickname", k);
  // The suffix needs 6 bytes in UTF-8 plus the terminator, which fits in the 8 extra bytes even
  // after a category name of full length.
  char title[kSlot + 8];
  std::snprintf(title, sizeof title, "%s占い", category);
  kmhobiOpenFTD_Adana(title, name, text, kmhobiGetAdanaID(c, k));
  // Only argument 0 records the nickname; with another value the panel is just shown.
  if (voraArg(pc, 0) == 0) {
    kmvoraSetAdanaCategoryName(c, category);
    // only a category's own flag: the flags after the fifty are other events'
    if (c >= 0 && c < 50) kmvoraSetSkulFlag(c);
    kmvoraSetAdanaName(c, name);
    kmvoraSetAdanaText(c, text);
    kmvoraSetAdanaIdx(c, int8_t(k));
    voraDebugPrintf("あだ名:%s\n", name);
    kmwemSetPlayerAdana(name);
  }
  // The command stays current while the panel moves; a later run sees it up and steps on.
  return pc;
}

// Runs after scpAdanaOpen. The closing call is handed over as a function, so scpStateWaitClose
// decides when to use it and which position comes next.
int32_t scpAdanaWait(int32_t pc) {
  return scpStateWaitClose(
      pc, kmhobiGetFTD_AdanaStat(), [] { kmhobiCloseFTD_Adana(); }, CrossPressed());
}

// ---- Fortune panels

namespace {
// The title of a fortune panel kind 0-6 for the fortune kind in work_common; nullptr for none.
const char* PanelTitle(int32_t kind, int32_t fortune) {
  // The six sign fortunes are split over two panels: kind 0 takes 0, 1 and 5, kind 1 takes 2, 3
  // and 4. Kind 1 with fortune 5 thus has no title. Kinds 2-6 ignore the fortune.
  switch (kind) {
    case 0:
      return fortune == 0 ? "星座・総合運" : fortune == 1 ? "星座・恋愛運" : fortune == 5 ? "星座・対人運" : nullptr;
    case 1:
      return fortune == 2 ? "星座・健康運" : fortune == 3 ? "星座・仕事運" : fortune == 4 ? "星座・金銭運" : nullptr;
    case 2:
    case 5: return "干支・総合運";
    case 3:
    case 6: return "血液・総合運";
    case 4: return "星座・総合運";
    default: return nullptr;
  }
}
// Kind 0 has a panel of its own, while kinds 1-6 share one and so also share its state.
int32_t PanelStat(int32_t kind) { return kind == 0 ? kmhobiGetFTD_MarianneStat() : kmhobiGetFTD_GeneralStat(); }
}  // namespace

// Argument 0 chooses the panel; work_common is the fortune kind, work_common2 the text slot and
// work_common3 the value the level is looked up from. As in scpAdanaOpen, the command repeats
// until its panel is up.
int32_t scpFortuneViewOpen(int32_t pc) {
  const int32_t kind = voraArg(pc, 0);
  voraScriptState.frame_end = 1;
  if (kind < 0 || kind > 6) return pc + 1;
  const int32_t stat = PanelStat(kind);
  if (stat == HOBI_PANEL_MOVING) return pc;
  if (stat != HOBI_PANEL_CLOSED) return pc + 1;
  char text[kSlot + 1];
  // Refused before a panel opens or a setter runs, so a bad slot leaves today's fortune untouched.
  if (!scpDataSlot(text, sizeof text, E.work_common2, kSlot)) return scpRefuse(pc, "fortune text", E.work_common2);
  const int32_t level = kmvoraGetFortuneLevel(E.work_common3);
  const char* title = PanelTitle(kind, E.work_common);
  if (title != nullptr) {
    if (kind == 0)
      kmhobiOpenFTD_Marianne(title, text, level, 0, kmvoraGetLuckyColor());
    else
      kmhobiOpenFTD_General(title, text, level, 0);
  }
  // Kinds 0-3 are recorded, and only 0 and 1 store the fortune kind, because the titles of the
  // others do not depend on it. Kinds 4-6 are shown without a record.
  switch (kind) {
    case 0:
      kmvoraSetMarianneKind(int16_t(E.work_common));
      kmvoraSetMarianneText(text);
      kmvoraSetMarianneLevel(int8_t(level));
      break;
    case 1:
      kmvoraSetGeneralKind(int16_t(E.work_common));
      kmvoraSetGeneralText(text);
      kmvoraSetGeneralLevel(int8_t(level));
      break;
    case 2:
      kmvoraSetZodiacText(text);
      kmvoraSetZodiacLevel(int8_t(level));
      break;
    case 3:
      kmvoraSetBloodText(text);
      kmvoraSetBloodLevel(int8_t(level));
      break;
    default: break;
  }
  // A fortune kind without a panel would leave the event waiting for ever for a panel that never opens.
  if (title == nullptr) {
    voraDebugPrintf("ERROR: scpFortuneViewOpen: panel %d has no fortune kind %d; the event ends\n", kind,
                    E.work_common);
    return voraGetScriptCount();
  }
  return pc;
}

// Needs the same kind as the scpFortuneViewOpen before it, since the kind selects which panel is
// watched and closed.
int32_t scpFortuneViewWait(int32_t pc) {
  const int32_t kind = voraArg(pc, 0);
  if (kind < 0 || kind > 6) return pc + 1;
  if (kind == 0)
    return scpStateWaitClose(
        pc, kmhobiGetFTD_MarianneStat(), [] { kmhobiCloseFTD_Marianne(); }, CrossPressed());
  return scpStateWaitClose(
      pc, kmhobiGetFTD_GeneralStat(), [] { kmhobiCloseFTD_General(); }, CrossPressed());
}
