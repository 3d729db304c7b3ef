// Bottle mail and name card records and their save blocks (see hobiBottleMail.h). Compiled with
// Shift-JIS literals.
#include "game/state/hobiBottleMail.h"

#include <cstring>

#include "game/state/hobiSmallData.h"
#include "game/state/voraNewGame.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"

namespace {

// Keeps four static records: the written mails, the received mails, the player's own name card and
// the collected cards. Both mail lists share the same helpers for adding, deleting and loading,
// while received mails must also pass hobiCheckBMData before they enter the list or stay in it
// after a load. Lists are packed from entry 0 and their count decides which entries exist, so
// deleting moves later entries down. Each record is saved as its raw bytes, and the load functions
// restore count ranges and text terminators before other code reads them.
struct hobiBMList {
  bmdata data[HOBI_BM_MAX];
  int32_t num;
};
// 99 mails of 256 bytes plus the 4-byte count: 25344 + 4 = 25348.
static_assert(sizeof(hobiBMList) == 25348, "a bottle mail list is 25348 bytes");

struct hobiNCBList {
  hobiNameCard card[HOBI_NCB_MAX];
  int32_t num;
};
static_assert(sizeof(hobiNCBList) == 21204, "the name card list is 21204 bytes");

hobiBMList hobiBM;   // written
hobiBMList hobiBMR;  // received
hobiNameCard hobiNC;
hobiNCBList hobiNCB;

// Six double-byte characters take 12 bytes in Shift-JIS, which with the NUL exactly fills
// handlename. In an encoding with longer characters copyText would cut the name.
const char kResidentsName[] = "吉吉島の住人";

// A negative i turns into a huge unsigned number and fails. A negative count would do the same and
// let nearly any index pass, so counts must be clamped first.
bool inRange(int32_t i, int32_t count) { return (uint32_t)i < (uint32_t)count; }

// At most size - 1 bytes of the text into a field of `size` zero bytes.
void copyText(char* field, size_t size, const char* text) {
  // The terminator comes from this clearing, and a null text leaves the field empty. The source
  // must not be the field itself, as it would be wiped before the copy. The cut is by bytes, so it
  // can split a double-byte character.
  std::memset(field, 0, size);
  if (text) std::memcpy(field, text, strnlen(text, size - 1));
}

int32_t clampCount(int32_t n, int32_t max) { return n < 0 ? 0 : n > max ? max : n; }

// The pointer leads into the live list; adding to a full list or deleting an entry can put another
// mail behind it.
bmdata* entry(hobiBMList* list, int32_t i) { return inRange(i, list->num) ? &list->data[i] : nullptr; }

// Returns 0 on success and -1 for a bad index, leaving out untouched; kmhobiGetNCBData uses 1 and
// 0 instead.
int32_t getData(const hobiBMList* list, int32_t i, bmdata* out) {
  if (!inRange(i, list->num)) return -1;
  std::memcpy(out, &list->data[i], sizeof *out);
  return 0;
}

// Builds the new list in a scratch copy and writes it back at the end, so name and text may point
// into the list being changed. The scratch list is static, so calls must not overlap. date holds
// year, month and day.
void addMail(hobiBMList* list, int32_t type, const int32_t* date, const char* name, const uint8_t* uid,
             const char* text, int32_t itemId, int32_t teikeiId) {
  static hobiBMList scratch;
  int32_t count = clampCount(list->num, HOBI_BM_MAX);
  std::memset(&scratch, 0, sizeof scratch);
  // With 99 mails, entries 1 to 98 move to 0 to 97, the new mail goes to entry 98 and the count is
  // 99 again.
  if (count >= HOBI_BM_MAX) {
    // the oldest mail makes room
    std::memcpy(scratch.data, list->data + 1, sizeof(bmdata) * (HOBI_BM_MAX - 1));
    count = HOBI_BM_MAX - 1;
  } else {
    std::memcpy(scratch.data, list->data, sizeof(bmdata) * (size_t)count);
  }
  bmdata* m = &scratch.data[count];
  std::memset(m, 0, sizeof *m);
  m->bm_type = type;
  m->year = date[0];
  m->month = date[1];
  m->date = date[2];
  m->item_id = itemId;
  m->teikei_id = teikeiId;
  copyText(m->text, sizeof m->text, text);
  // The type decides the sender: type 0 uses the given name and id, type 1 uses the fixed
  // residents' name and ignores both, and other types leave the sender blank.
  if (type == 0) {
    copyText(m->handlename, sizeof m->handlename, name);
    if (uid) std::memcpy(m->uid, uid, sizeof m->uid);
  } else if (type == 1) {
    copyText(m->handlename, sizeof m->handlename, kResidentsName);
  }
  count++;
  std::memcpy(list->data, scratch.data, sizeof(bmdata) * (size_t)count);
  list->num = count;
}

void delMail(hobiBMList* list, int32_t i) {
  const int32_t count = clampCount(list->num, HOBI_BM_MAX);
  if (!inRange(i, count)) return;
  std::memset(&list->data[i], 0, sizeof(bmdata));
  // The ranges overlap, hence memmove. With 5 mails and i = 1, the 3 later mails move down by one;
  // for the last mail the clearing above is enough.
  if (i + 1 < count) std::memmove(&list->data[i], &list->data[i + 1], sizeof(bmdata) * (size_t)(count - i - 1));
  list->num = count - 1;
}

void loadList(hobiBMList* list, const void* data, int32_t size, const char* name) {
  hobiCopySaveBlock(list, (int32_t)sizeof *list, data, size, name);
  // The count comes from the save and has to be clamped before anything loops over it. The
  // terminators are then set in the whole array, whatever the count.
  list->num = clampCount(list->num, HOBI_BM_MAX);
  for (bmdata& m : list->data) hobiTerminateBMData(&m);
}

// The received mails of a save that may be shown, in their order; the others are dropped with a log
// line (an item the game does not have would break the reader).
void keepShowable(hobiBMList* list) {
  int32_t kept = 0;
  for (int32_t i = 0; i < list->num; i++) {
    if (hobiCheckBMData(&list->data[i]) == 0) {
      GxoPrintf("hobi bmr: received mail %d dropped (item %d, date %d.%d.%d)\n", (int)i, (int)list->data[i].item_id,
                (int)list->data[i].year, (int)list->data[i].month, (int)list->data[i].date);
      continue;
    }
    if (kept != i) list->data[kept] = list->data[i];
    kept++;
  }
  for (int32_t i = kept; i < list->num; i++) std::memset(&list->data[i], 0, sizeof list->data[i]);
  list->num = kept;
}

void terminateCard(hobiNameCard* card) { card->nickname[HOBI_BM_NAME_SIZE - 1] = 0; }

// The player's identity on the own card: nickname, user id, birthday, sex, blood type, star sign
// and zodiac.
void fillOwnCard() {
  copyText(hobiNC.nickname, sizeof hobiNC.nickname, kmwemGetPlayerNickName());
  std::memcpy(hobiNC.uid, kmvoraGetUid(), sizeof hobiNC.uid);
  std::memcpy(hobiNC.birthday, kmwemGetPlayerBirthday(), sizeof hobiNC.birthday);
  hobiNC.sex = kmwemGetPlayerSex();
  hobiNC.blood = kmwemGetPlayerBlood();
  hobiNC.horoscope = kmwemGetPlayerHoroscope();
  hobiNC.zodiac = kmwemGetPlayerZodiac();
}

}  // namespace

void hobiTerminateBMData(bmdata* mail) {
  mail->handlename[HOBI_BM_NAME_SIZE - 1] = 0;
  mail->text[HOBI_BM_TEXT_SIZE - 1] = 0;
}

// A negative item passes as no item. The day is tested against 31 whatever the month, so month 2
// with day 30 is accepted.
int32_t hobiCheckBMData(const bmdata* mail) {
  if (mail->item_id >= WEM_ITEM_MAX) return 0;
  if (mail->year < 0 || mail->year > 9999 || mail->month < 1 || mail->month > 12) return 0;
  return mail->date >= 1 && mail->date <= 31 ? 1 : 0;
}

int32_t kmhobiGetBMNum() { return hobiBM.num; }
int32_t kmhobiGetBMRNum() { return hobiBMR.num; }
int32_t kmhobiGetBMData(int32_t i, bmdata* out) { return getData(&hobiBM, i, out); }
int32_t kmhobiGetBMRData(int32_t i, bmdata* out) { return getData(&hobiBMR, i, out); }

int32_t kmhobiGetBMType(int32_t i) {
  const bmdata* m = entry(&hobiBM, i);
  return m ? m->bm_type : -1;
}
char* kmhobiGetBMText(int32_t i) {
  bmdata* m = entry(&hobiBM, i);
  return m ? m->text : nullptr;
}
int32_t kmhobiGetBMItemID(int32_t i) {
  const bmdata* m = entry(&hobiBM, i);
  return m ? m->item_id : -1;
}
void kmhobiSetBMItemID(int32_t i, int32_t itemId) {
  if (bmdata* m = entry(&hobiBM, i)) m->item_id = itemId;
}
void kmhobiSetBMName(int32_t i, const char* name) {
  if (bmdata* m = entry(&hobiBM, i)) copyText(m->handlename, sizeof m->handlename, name);
}
void kmhobiSetBMUid(int32_t i, const uint8_t* uid) {
  bmdata* m = entry(&hobiBM, i);
  if (!m) return;
  // The extra byte also clears the zero member right behind uid: uid takes offsets 29 to 44 and
  // zero sits at 45.
  std::memset(m->uid, 0, sizeof m->uid + 1);
  std::memcpy(m->uid, uid, sizeof m->uid);
}
void kmhobiSetBMText(int32_t i, const char* text) {
  if (bmdata* m = entry(&hobiBM, i)) copyText(m->text, sizeof m->text, text);
}

void kmhobiAddBMData(int32_t type, const int32_t* date, const char* name, const uint8_t* uid, const char* text,
                     int32_t itemId, int32_t teikeiId) {
  addMail(&hobiBM, type, date, name, uid, text, itemId, teikeiId);
}
void kmhobiAddBMRData(int32_t type, const int32_t* date, const char* name, const uint8_t* uid, const char* text,
                      int32_t itemId, int32_t teikeiId) {
  // The check runs on a probe before the list is touched, so a refused mail cannot push the oldest
  // one out of a full list.
  bmdata probe = {};
  probe.bm_type = type;
  probe.year = date[0];
  probe.month = date[1];
  probe.date = date[2];
  probe.item_id = itemId;
  if (hobiCheckBMData(&probe) == 0) {
    GxoPrintf("hobi bmr: received mail refused (item %d, date %d.%d.%d)\n", (int)itemId, (int)date[0], (int)date[1],
              (int)date[2]);
    return;
  }
  addMail(&hobiBMR, type, date, name, uid, text, itemId, teikeiId);
}
void kmhobiDelBMData(int32_t i) { delMail(&hobiBM, i); }
void kmhobiDelBMRData(int32_t i) { delMail(&hobiBMR, i); }
void kmhobiClearBMData() { std::memset(&hobiBM, 0, sizeof hobiBM); }
void kmhobiClearBMRData() { std::memset(&hobiBMR, 0, sizeof hobiBMR); }

void kmhobiInitNameCard() {
  std::memset(&hobiNC, 0, sizeof hobiNC);
  fillOwnCard();
  // In the header's order this shows sex, blood type and star sign, and hides birthday, zodiac and
  // compatibility.
  constexpr int32_t kOpen[6] = {1, 0, 1, 1, 0, 0};
  std::memcpy(hobiNC.open, kOpen, sizeof kOpen);
}

// Stamps today's game date and refreshes the identity, then returns the live card rather than a
// copy.
hobiNameCard* kmhobiUpdateNameCard() {
  const wemGameTime* now = kmwemGetGameTime();
  hobiNC.date[0] = now->year;
  hobiNC.date[1] = now->month;
  hobiNC.date[2] = now->day;
  fillOwnCard();
  return &hobiNC;
}

// Copies from psyScore to the end of the card, 212 - 96 = 116 bytes, which covers psyScore, answer
// and value. A member added after psyScore would be copied as well.
void kmhobiSetNameCardPsy(const hobiNameCard* card) {
  constexpr size_t kFrom = offsetof(hobiNameCard, psyScore);
  std::memcpy((uint8_t*)&hobiNC + kFrom, (const uint8_t*)card + kFrom, sizeof hobiNC - kFrom);
}

void kmhobiSetNameCardOpen(int32_t sw, int32_t value) {
  if (inRange(sw, 6)) hobiNC.open[sw] = value != 0;
}
int32_t kmhobiGetNameCardOpen(int32_t sw) { return inRange(sw, 6) ? hobiNC.open[sw] : 0; }

int32_t kmhobiGetNCBNum() { return hobiNCB.num; }
int32_t kmhobiGetNCBData(int32_t i, hobiNameCard* out) {
  if (!inRange(i, hobiNCB.num)) return 0;
  std::memcpy(out, &hobiNCB.card[i], sizeof *out);
  return 1;
}
char* kmhobiGetNCBName(int32_t i) { return inRange(i, hobiNCB.num) ? hobiNCB.card[i].nickname : nullptr; }
uint8_t* kmhobiGetNCBUid(int32_t i) { return inRange(i, hobiNCB.num) ? hobiNCB.card[i].uid : nullptr; }
int32_t kmhobiCanAddNCB() { return hobiNCB.num < HOBI_NCB_MAX ? 1 : 0; }

// Does not look for duplicates; kmhobiIsNCBUid tells whether a card with the same id is already
// held.
int32_t kmhobiAddNCBData(const hobiNameCard* card) {
  if (hobiNCB.num >= HOBI_NCB_MAX || hobiNCB.num < 0) return 0;
  hobiNameCard* c = &hobiNCB.card[hobiNCB.num++];
  std::memcpy(c, card, sizeof *c);
  terminateCard(c);
  return 1;
}

// Rebuilds the list in a zeroed static copy: the i cards before the deleted one, then the num - i
// - 1 after it. With 5 cards and i = 1 that is 1 + 3, and the slots past the end come out blank.
int32_t kmhobiDelNCBData(int32_t i) {
  if (!inRange(i, hobiNCB.num)) return 0;
  static hobiNCBList copy;
  std::memset(&copy, 0, sizeof copy);
  std::memcpy(copy.card, hobiNCB.card, sizeof(hobiNameCard) * (size_t)i);
  std::memcpy(copy.card + i, hobiNCB.card + i + 1, sizeof(hobiNameCard) * (size_t)(hobiNCB.num - i - 1));
  copy.num = hobiNCB.num - 1;
  std::memcpy(&hobiNCB, &copy, sizeof hobiNCB);
  return 1;
}

int32_t kmhobiIsNCBUid(const uint8_t* uid) {
  for (int32_t i = 0; i < hobiNCB.num && i < HOBI_NCB_MAX; i++)
    if (std::memcmp(hobiNCB.card[i].uid, uid, HOBI_UID_SIZE) == 0) return 1;
  return 0;
}

void kmhobiClearNCBData() { std::memset(&hobiNCB, 0, sizeof hobiNCB); }

void* kmhobiGetSaveBMData(int32_t* size) {
  *size = (int32_t)sizeof hobiBM;
  return &hobiBM;
}
void kmhobiSetSaveBMData(const void* data, int32_t size) { loadList(&hobiBM, data, size, "hobi bm"); }
void* kmhobiGetSaveBMRData(int32_t* size) {
  *size = (int32_t)sizeof hobiBMR;
  return &hobiBMR;
}
void kmhobiSetSaveBMRData(const void* data, int32_t size) {
  loadList(&hobiBMR, data, size, "hobi bmr");
  // Must follow loadList, because it walks the list by its count and needs that count clamped.
  // Written mails get no such filter.
  keepShowable(&hobiBMR);
}
void* kmhobiGetSaveNameCard(int32_t* size) {
  *size = (int32_t)sizeof hobiNC;
  return &hobiNC;
}
void kmhobiSetSaveNameCard(const void* data, int32_t size) {
  hobiCopySaveBlock(&hobiNC, (int32_t)sizeof hobiNC, data, size, "hobi namecard p");
  // Only the nickname is repaired here; the numbers stay as stored, and kmhobiUpdateNameCard later
  // rewrites the identity from the player's data.
  terminateCard(&hobiNC);
}
void* kmhobiGetSaveNCBData(int32_t* size) {
  *size = (int32_t)sizeof hobiNCB;
  return &hobiNCB;
}
void kmhobiSetSaveNCBData(const void* data, int32_t size) {
  hobiCopySaveBlock(&hobiNCB, (int32_t)sizeof hobiNCB, data, size, "hobi namecard");
  // The getters and kmhobiDelNCBData index by this count, so it must be in range before they run.
  hobiNCB.num = clampCount(hobiNCB.num, HOBI_NCB_MAX);
  for (hobiNameCard& c : hobiNCB.card) terminateCard(&c);
}
