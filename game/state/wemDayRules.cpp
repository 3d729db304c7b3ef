// Field ambience, the crossword of the week and the other day rules (see wemDayRules.h). Compiled
// with Shift-JIS literals.
#include "game/state/wemDayRules.h"

#include <cstring>

#include "game/state/bixSaveData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraPsyData.h"
#include "game/state/wemGame.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoTask.h"
#include "platform/PlatformClock.h"

namespace {

// A row of the sound lists: number, path, volume of both channels, pitch, mode (1 = looping).
struct wemSoundRow {
  // The key of a sound: soundListed compares it so that one number is entered once for the
  // residents, and in the voice list a negative number closes a group.
  int32_t number;
  const char* path;
  // One value for both sides; copySound writes it to volumeLeft and volumeRight alike.
  int32_t volume;
  int32_t pitch;
  int32_t mode;
};

// The pieces are joined by the compiler as adjacent string literals, so code has to be a literal
// itself: SE_PATH("010") ends in "se_010.vag".
#define SE_PATH(code) "disc0:/PSP_GAME/USRDIR/data/sound/se_" code ".vag"
#define SE(number, code, volume) \
  { number, SE_PATH(code), volume, 2048, 0 }
// Expands to two rows, the left file under the number and the right file under number + 1:
// AMB(121, "910", 1250) gives 121 "910_22k_L" and 122 "910_22k_R". The rows have to stay
// neighbours, since kmwemMakeFieldSoundTable finds the left one and copies the row after it as its
// partner.
#define AMB(number, code, volume) \
  {number, SE_PATH(code "_22k_L"), volume, 2048, 1}, { number + 1, SE_PATH(code "_22k_R"), volume, 2048, 1 }
#define VOICE(number, code) \
  { number, SE_PATH(code), 2500, 2048, 0 }
// Any negative number would close the group; the other values of this row are not read.
#define VOICE_END \
  { -1, "", 0, 0, 0 }

// The sounds of every field list.
const wemSoundRow kFixedSound[WEM_FIXED_SOUND_COUNT] = {
    SE(0, "000", 1666),   SE(2, "001", 1666),   SE(3, "010", 1666),   SE(4, "011", 1666),   SE(5, "012", 1666),
    SE(6, "013", 1666),   SE(7, "014", 1666),   SE(8, "020", 1666),   SE(9, "021", 1666),   SE(10, "022", 1666),
    SE(12, "030", 1666),  SE(13, "031", 1666),  SE(14, "032", 1666),  SE(15, "033", 1666),  SE(16, "035", 1666),
    SE(17, "036", 1666),  SE(18, "037", 1666),  SE(19, "038", 1666),  SE(20, "040", 1666),  SE(21, "041", 1666),
    SE(22, "045", 1666),  SE(23, "046", 1666),  SE(35, "110", 2500),  SE(36, "111", 2500),  SE(67, "240", 2500),
    SE(88, "320", 2500),  SE(89, "321", 2500),  SE(90, "322", 2500),  SE(93, "360", 2500),  SE(94, "400", 2500),
    SE(95, "401", 2500),  SE(96, "410", 2500),  SE(97, "420", 2500),  SE(98, "430", 2500),  SE(99, "440", 2500),
    SE(105, "460", 2500), SE(106, "461", 2500), SE(107, "462", 2500), SE(108, "470", 2500), SE(109, "471", 2500),
    SE(110, "480", 2500), SE(111, "481", 2500), SE(112, "900", 1250), SE(114, "901", 1250), SE(115, "902", 1250),
    SE(116, "903", 1250), SE(117, "904", 1250), SE(118, "905", 1250), SE(119, "906", 1250), SE(189, "950", 2500),
    SE(190, "951", 2500), SE(191, "952", 2500), SE(192, "953", 2500), SE(193, "954", 2500), SE(194, "955", 2500),
    SE(195, "956", 2500),
};

// The ambience pairs: left channel on the odd number, right on the even one after it.
const wemSoundRow kAmbienceSound[] = {
    AMB(121, "910", 1250), AMB(123, "911", 1250), AMB(125, "912", 1250), AMB(127, "913", 2500), AMB(129, "914", 2000),
    AMB(131, "915", 2500), AMB(133, "916", 2500), AMB(135, "917", 1250), AMB(137, "918", 2500), AMB(139, "919", 2000),
    AMB(143, "930", 1250), AMB(145, "931", 2000), AMB(147, "932", 2500), AMB(149, "933", 2500), AMB(151, "940", 2500),
    AMB(153, "941", 2500), AMB(155, "942", 2500), AMB(157, "943", 2500), AMB(159, "944", 1250), AMB(161, "945", 1250),
    AMB(163, "946", 1250), AMB(165, "947", 1250), AMB(167, "950", 1250), AMB(169, "951", 1250), AMB(171, "952", 1250),
    AMB(173, "953", 2000), AMB(175, "954", 2000), AMB(177, "955", 1250), AMB(179, "956", 1250), AMB(181, "957", 1250),
    AMB(183, "958", 1250), AMB(185, "959", 1250), AMB(187, "960", 1250),
};
// Counts rows, not pairs: 33 AMB lines of two rows each make 66. An odd count would mean a left
// channel without its right one.
static_assert(sizeof kAmbienceSound / sizeof kAmbienceSound[0] == 66, "33 ambience pairs");

// The maps of each ambience area (-1 fills a row).
constexpr int32_t kAreaCount = 10;
// The row index is the area and picks the row of the same index in kAmbienceTable, so both tables
// have to be changed together. Map 87 stands in rows 0 and 6; the search keeps the last match, so
// it belongs to area 6.
const int32_t kAmbienceArea[kAreaCount][15] = {
    {11, 22, 23, 31, 34, 41, 42, 46, 52, 53, 54, 82, 87, 89, 92},
    {12, 13, 24, 25, 27, 28, 47, 63, 69, 83, 84, -1, -1, -1, -1},
    {4, 6, 32, 33, 43, 44, 64, 65, 90, -1, -1, -1, -1, -1, -1},
    {2, 16, 67, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {15, 26, 37, 56, 59, 66, 68, 86, -1, -1, -1, -1, -1, -1, -1},
    {80, 81, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {1, 9, 21, 30, 40, 51, 61, 62, 72, 74, 76, 79, 85, 87, 91},
    {35, 36, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {48, 49, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {18, 19, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
};

// The ambience of each area by type: the left row's number of the pair.
const int32_t kAmbienceTable[kAreaCount][6] = {
    {151, 145, 143, 135, 145, 143}, {153, 145, 177, 153, 145, 143}, {155, 145, 143, 139, 145, 143},
    {157, 145, 143, 139, 145, 143}, {159, 167, 179, 121, 167, 179}, {133, 133, 143, 133, 133, 143},
    {161, 169, 181, 123, 169, 181}, {163, 171, 183, 125, 171, 183}, {165, 173, 185, 127, 173, 185},
    {129, 175, 187, 129, 175, 187},
};

// The residents' voices: the groups one after another, each ended by number -1.
const wemSoundRow kVoiceSound[] = {
    VOICE(24, "050"),  VOICE(25, "051"),
    VOICE(196, "052"), VOICE(197, "053"),
    VOICE(198, "054"), VOICE(3, "010"),
    VOICE(4, "011"),   VOICE(114, "901"),
    VOICE_END,  // 0
    VOICE(26, "060"),  VOICE(27, "061"),
    VOICE(3, "010"),   VOICE(4, "011"),
    VOICE(114, "901"), VOICE_END,  // 1
    VOICE(8, "020"),   VOICE(9, "021"),
    VOICE(16, "035"),  VOICE(28, "070"),
    VOICE(29, "071"),  VOICE_END,  // 2
    VOICE(30, "080"),  VOICE(31, "081"),
    VOICE(3, "010"),   VOICE(4, "011"),
    VOICE_END,  // 3
    VOICE(32, "090"),  VOICE(33, "091"),
    VOICE(3, "010"),   VOICE(4, "011"),
    VOICE(114, "901"), VOICE_END,  // 4
    VOICE(34, "100"),  VOICE(3, "010"),
    VOICE(4, "011"),   VOICE(114, "901"),
    VOICE_END,  // 5
    VOICE(35, "110"),  VOICE(36, "111"),
    VOICE(3, "010"),   VOICE(4, "011"),
    VOICE(112, "900"), VOICE_END,  // 6
    VOICE(37, "120"),  VOICE(38, "121"),
    VOICE(39, "122"),  VOICE(40, "123"),
    VOICE(41, "124"),  VOICE(42, "125"),
    VOICE_END,  // 7
    VOICE(43, "130"),  VOICE(4, "011"),
    VOICE(114, "901"), VOICE_END,  // 8
    VOICE(43, "130"),  VOICE(4, "011"),
    VOICE(114, "901"), VOICE_END,  // 9
    VOICE(44, "150"),  VOICE(45, "151"),
    VOICE(47, "153"),  VOICE(48, "154"),
    VOICE(49, "155"),  VOICE(50, "156"),
    VOICE(112, "900"), VOICE_END,  // 10
    VOICE(51, "160"),  VOICE(51, "161"),
    VOICE(53, "162"),  VOICE(49, "155"),
    VOICE(50, "156"),  VOICE(112, "900"),
    VOICE_END,                     // 11
    VOICE(54, "163"),  VOICE_END,  // 12
    VOICE(55, "170"),  VOICE_END,  // 13
    VOICE(3, "010"),   VOICE(56, "190"),
    VOICE(57, "191"),  VOICE(58, "192"),
    VOICE(4, "011"),   VOICE(114, "901"),
    VOICE_END,  // 14
    VOICE(3, "010"),   VOICE(59, "200"),
    VOICE(4, "011"),   VOICE_END,  // 15
    VOICE(3, "010"),   VOICE(60, "210"),
    VOICE(61, "211"),  VOICE(4, "011"),
    VOICE(114, "901"), VOICE_END,  // 16
    VOICE(62, "220"),  VOICE(63, "221"),
    VOICE(89, "321"),  VOICE_END,  // 17
    VOICE(64, "230"),  VOICE(65, "231"),
    VOICE(66, "232"),  VOICE(112, "900"),
    VOICE_END,  // 18
    VOICE(8, "020"),   VOICE(9, "021"),
    VOICE(67, "240"),  VOICE(67, "330"),
    VOICE_END,  // 19
    VOICE(8, "020"),   VOICE(15, "033"),
    VOICE(68, "250"),  VOICE(9, "021"),
    VOICE(8, "020"),   VOICE_END,  // 20
    VOICE(69, "260"),  VOICE(8, "020"),
    VOICE(8, "020"),   VOICE(112, "900"),
    VOICE_END,  // 21
    VOICE(3, "010"),   VOICE(8, "020"),
    VOICE(8, "020"),   VOICE(112, "900"),
    VOICE_END,                     // 22
    VOICE(71, "270"),  VOICE_END,  // 23
    VOICE(72, "280"),  VOICE(73, "281"),
    VOICE_END,                     // 24
    VOICE(112, "900"), VOICE_END,  // 25
    VOICE(74, "290"),  VOICE(75, "291"),
    VOICE(76, "292"),  VOICE(77, "293"),
    VOICE(78, "294"),  VOICE(79, "295"),
    VOICE(80, "296"),  VOICE(81, "297"),
    VOICE(114, "901"), VOICE_END,  // 26
    VOICE(74, "290"),  VOICE(76, "292"),
    VOICE(77, "293"),  VOICE(78, "294"),
    VOICE(79, "295"),  VOICE(80, "296"),
    VOICE(81, "297"),  VOICE(3, "010"),
    VOICE(114, "901"), VOICE_END,  // 27
    VOICE(82, "300"),  VOICE(83, "301"),
    VOICE(84, "302"),  VOICE(115, "902"),
    VOICE_END,  // 28
    VOICE(3, "010"),   VOICE(85, "310"),
    VOICE(86, "311"),  VOICE(87, "312"),
    VOICE(114, "901"), VOICE_END,  // 29
    VOICE(88, "320"),  VOICE(89, "321"),
    VOICE(88, "320"),  VOICE(90, "322"),
    VOICE(23, "323"),  VOICE_END,  // 30
    VOICE(3, "010"),   {94, SE_PATH("400"), 256, 2048, 0},
    VOICE(20, "040"),  VOICE(95, "401"),
    VOICE(4, "011"),
    VOICE_END,  // 31
    VOICE(96, "410"),  VOICE(20, "040"),
    VOICE(8, "020"),   VOICE_END,  // 32
    VOICE(97, "420"),  VOICE(98, "430"),
    VOICE(3, "010"),   VOICE(4, "011"),
    VOICE(8, "020"),   VOICE_END,  // 33
    VOICE(3, "010"),   VOICE(0, "000"),
    VOICE(2, "001"),   VOICE(99, "440"),
    VOICE(4, "011"),   VOICE_END,  // 34
    VOICE(100, "450"), VOICE(101, "451"),
    VOICE(102, "452"), VOICE(103, "453"),
    VOICE(104, "454"), VOICE(70, "262"),
    VOICE_END,  // 35
    VOICE(3, "010"),   VOICE(93, "360"),
    VOICE(4, "011"),   VOICE_END,  // 36
    VOICE(105, "460"), VOICE(106, "461"),
    VOICE(107, "462"), VOICE(13, "031"),
    VOICE(8, "020"),   VOICE_END,  // 37
    VOICE(97, "420"),  VOICE(8, "020"),
    VOICE_END,  // 38
    VOICE(8, "020"),   VOICE(15, "033"),
    VOICE(108, "470"), VOICE(109, "471"),
    VOICE(15, "033"),  VOICE(13, "031"),
    VOICE(20, "040"),  VOICE(8, "020"),
    VOICE_END,  // 39
    VOICE(8, "020"),   VOICE(9, "021"),
    VOICE(16, "035"),  VOICE(110, "480"),
    VOICE(111, "481"), VOICE(14, "032"),
    VOICE(8, "020"),   VOICE_END,  // 40
    VOICE(15, "033"),  VOICE(10, "022"),
    VOICE(8, "020"),   VOICE_END,  // 41
    VOICE(37, "120"),  VOICE(38, "121"),
    VOICE(39, "122"),  VOICE(40, "123"),
    VOICE(41, "124"),  VOICE(42, "125"),
    VOICE_END,  // 42
    VOICE(62, "220"),  VOICE(63, "221"),
    VOICE(89, "321"),  VOICE_END,  // 43
    VOICE(3, "010"),   VOICE(8, "020"),
    VOICE(8, "020"),   VOICE(112, "900"),
    VOICE_END,  // 44
    VOICE(3, "010"),   VOICE(8, "020"),
    VOICE(8, "020"),   VOICE(112, "900"),
    VOICE_END,                     // 45
    VOICE(112, "900"), VOICE_END,  // 46
    VOICE(112, "900"), VOICE_END,  // 47
    VOICE(3, "010"),   VOICE(85, "310"),
    VOICE(86, "311"),  VOICE(87, "312"),
    VOICE(114, "901"), VOICE_END,  // 48
    VOICE(3, "010"),   VOICE(0, "000"),
    VOICE(2, "001"),   VOICE(99, "440"),
    VOICE(4, "011"),   VOICE_END,  // 49
    VOICE(100, "450"), VOICE(101, "451"),
    VOICE(102, "452"), VOICE(103, "453"),
    VOICE(104, "454"), VOICE(70, "262"),
    VOICE_END,  // 50
};

// The map of each voice group.
const int32_t kVoiceMap[] = {
    32, 23, 21, 34,  40, 24, 1,  48, 44,  44, 46, 46, 81, 22, 18, 16, 27, 61, 33, 31, 59, 2,  12,  26,  80, 47,
    67, 67, 68, 103, 48, 15, 12, 52, 100, 49, 2,  2,  2,  2,  2,  2,  49, 61, 28, 31, 47, 47, 102, 101, 92,
};
// Taken from the map list, so it grows with it. Group n of kVoiceSound belongs to entry n here,
// which makes the order of the groups part of the data.
constexpr int32_t kVoiceGroupCount = (int32_t)(sizeof kVoiceMap / sizeof kVoiceMap[0]);
// Checks kVoiceMap alone. A group added to or removed from kVoiceSound shifts the groups after it,
// so its map has to be added or removed at the same place.
static_assert(kVoiceGroupCount == 51, "51 voice groups");

#undef SE
#undef AMB
#undef VOICE
#undef VOICE_END
#undef SE_PATH

// Rebuilt in place by kmwemMakeFieldSoundTable and handed out by pointer, so a caller sees the
// next build through the pointer it already holds. After a build the filled entries come first and
// the rest carry number -1.
GXOSFXSOUND wemFieldSoundTable[WEM_FIELD_SOUND_MAX];
// The left number of the pair in the table, or -1 when the last build added no ambience.
int32_t wemFieldAmbience = -1;

// Puts an entry into its empty state. The zero fill also clears the path and the mode, so an entry
// does not loop unless a row says so.
void resetSound(GXOSFXSOUND& s) {
  std::memset(&s, 0, sizeof s);
  // -1 marks the entry as unused; it has to come after the zero fill, because 0 is the number of a
  // real sound ("000").
  s.number = -1;
  s.pitch = 2048;
  s.envelopeFlag = 15;
  // The envelope and effect values set here are not part of wemSoundRow, so these defaults hold
  // for each sound in the table.
  s.attack = 0x40000000;
  s.decay = 100;
  s.sustain = 100;
  s.release = 0x10000000;
  s.volumeLeft = 2500;
  s.volumeRight = 2500;
  s.effectLeft = 1000;
  s.effectRight = 1000;
}

// Overwrites just what a row holds: number, path, volumes, pitch and mode. The envelope and effect
// values stay as resetSound left them, so the entry must have been reset before.
void copySound(GXOSFXSOUND& s, const wemSoundRow& row) {
  s.number = row.number;
  // strncpy writes no terminator when it has to cut a path. Clearing the field and copying at most
  // size - 1 characters leaves the last byte 0 in that case too.
  std::memset(s.path, 0, sizeof s.path);
  std::strncpy(s.path, row.path, sizeof s.path - 1);
  s.volumeLeft = row.volume;
  s.volumeRight = row.volume;
  s.pitch = row.pitch;
  s.mode = row.mode;
}

// Searches the first count entries, the ones filled so far in this build, and goes by number
// alone: neither path nor volume is compared.
bool soundListed(int32_t number, int32_t count) {
  for (int32_t i = 0; i < count; i++)
    if (wemFieldSoundTable[i].number == number) return true;
  return false;
}

// The crossword of the week.
const int32_t kCrossList[WEM_CROSS_LIST_COUNT] = {
    1,  26, 17,  48, 3,  18, 49,  4,  19, 50,  72, 106, 5,   20, 51,  55,  107, 6,   21,  52,  74,  108, 7,   22,
    54, 75, 109, 8,  33, 70, 76,  24, 56, 77,  78, 110, 79,  80, 112, 81,  82,  113, 83,  84,  114, 85,  86,  115,
    87, 88, 116, 89, 90, 91, 117, 92, 93, 118, 94, 95,  119, 96, 97,  120, 98,  99,  100, 101, 102, 103, 104, 105,
};
// Only the first Monday of a month has a crossword of its own.
const int32_t kFirstMondayCross[12] = {71, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47};
// 111 appears neither in kCrossList nor in kFirstMondayCross, so the weekly rotation does not
// bring this crossword at another time of year.
constexpr int32_t kCrossXmas = 111;
// Kept out of the other two lists in the same way as the Christmas crossword.
constexpr int32_t kCrossBirthday = 27;
constexpr int32_t kCrossStatue = 6;  // the statue that opens the crossword

// The lucky number text.
const char* const kTrait1[9] = {"整理能力があり", "愛情細やかで", "積極的で",     "感受性がゆたかで", "聡明で",
                                "忠実で",         "発想力に富み", "正義感が強く", "穏やかで"};
// Shares its index, the second result, with kAdvice2: entry n here is answered by entry n there,
// so the two lists need the same length and order.
const char* const kTrait2[23] = {"氷の情熱を持つ",
                                 "太陽のように明るい",
                                 "風のように自由な",
                                 "大地のように揺るがない",
                                 "星を見つめる",
                                 "夢を追いかける",
                                 "誰にでも優しい",
                                 "笑顔を絶やさない",
                                 "好奇心いっぱいの",
                                 "負けず嫌いな",
                                 "芯の強い",
                                 "聞き上手な",
                                 "気配りのできる",
                                 "ひらめきに満ちた",
                                 "慎重な",
                                 "大胆な",
                                 "粘り強い",
                                 "おおらかな",
                                 "涙もろい",
                                 "情に厚い",
                                 "冷静な",
                                 "ロマンチックな",
                                 "繊細な"};
// Picked by the third result alone; the 16 entries are the limit that kmwemMakeLuckyNumberText
// checks for it.
const char* const kType[16] = {"人生の管理者", "愛の伝道師", "行動の人",   "芸術家",    "思索家", "忠実な友",
                               "発明家",       "正義の味方", "平和の使者", "冒険家",    "調停者", "指導者",
                               "夢想家",       "研究者",     "楽天家",     "理想主義者"};
// Indexed by the first result like kTrait1 and kLuckyDigit, so entry n of all three describes the
// same outcome.
const char* const kAdvice1[9] = {
    "たまには自分もほめてみましょう",         "自分の時間も大切にしましょう", "ときには立ち止まって考えましょう",
    "小さなことは気にしないようにしましょう", "人の意見にも耳を傾けましょう", "自分の気持ちも伝えましょう",
    "アイデアを形にしてみましょう",           "人の弱さも許してあげましょう", "決断力を身につけましょう"};
// The 23 entries match kTrait2 one for one, and a single range check on the second result covers
// both lists.
const char* const kAdvice2[23] = {
    "プラスの発想を身につけましょう", "笑顔で人と接しましょう",     "ときには冒険してみましょう",
    "柔軟な考え方を心がけましょう",   "足元にも目を向けましょう",   "一歩ずつ進みましょう",
    "自分にも優しくしましょう",       "素直に甘えてみましょう",     "ひとつのことを続けてみましょう",
    "人に譲ることも覚えましょう",     "肩の力を抜きましょう",       "自分の意見も話しましょう",
    "たまにはわがままになりましょう", "計画を立ててみましょう",     "思い切って行動しましょう",
    "周りをよく見ましょう",           "休むことも大切にしましょう", "細かいことにも気を配りましょう",
    "涙のあとは笑いましょう",         "ときには距離をおきましょう", "感情も表に出しましょう",
    "現実にも目を向けましょう",       "気分転換を心がけましょう"};
// Full-width digits, to suit the Japanese text around them. The lucky number is the first result
// plus 1: result 2 gives "３".
const char* const kLuckyDigit[9] = {"１", "２", "３", "４", "５", "６", "７", "８", "９"};
// One shared buffer: each successful call of kmwemMakeLuckyNumberText builds its text here over
// the previous one.
char wemLuckyText[WEM_TEXT_BUFFER_SIZE];

// Eight bytes hold a name as long as the literals are Shift-JIS: three characters of two bytes and
// the terminator take 7. In UTF-8 three such characters would need 9 for the text alone.
const char kHoroscopeName[12][8] = {"牡羊座", "牡牛座", "双子座", "蟹座",   "獅子座", "乙女座",
                                    "天秤座", "蠍座",   "射手座", "山羊座", "水瓶座", "魚座"};

// The characters: id (= row), model id, name. Rows 88-135 are the guardian angels.
struct wemCharaRow {
  // Equal to the row index. The lookups by character index the table directly and do not read this
  // value, so rows must stay in order without gaps.
  int32_t id;
  int32_t model;
  char name[80];
};
// The model id is derived as 258 + id, so the table covers models 258 (row 0) to 395 (row 137),
// and the first guardian angel, row 88, has model 346.
#define CHARA(id, name) \
  { id, 258 + (id), name }
const wemCharaRow kChara[WEM_CHARA_COUNT] = {
    CHARA(0, "吉吉先生"),
    CHARA(1, "マリアン"),
    CHARA(2, "マツバラくん"),
    CHARA(3, "チヨさん"),
    CHARA(4, "ジル"),
    CHARA(5, "ガイコツナンバーズ01"),
    CHARA(6, "ガイコツナンバーズ02"),
    CHARA(7, "ガイコツナンバーズ03"),
    CHARA(8, "ガイコツナンバーズ04"),
    CHARA(9, "ガイコツナンバーズ05"),
    CHARA(10, "ガイコツナンバーズ06"),
    CHARA(11, "ガイコツナンバーズ07"),
    CHARA(12, "ガイコツナンバーズ08"),
    CHARA(13, "ガイコツナンバーズ09"),
    CHARA(14, "ガイコツナンバーズ10"),
    CHARA(15, "ガイコツナンバーズ11"),
    CHARA(16, "ガイコツナンバーズ12"),
    CHARA(17, "ガイコツナンバーズ13"),
    CHARA(18, "ガイコツナンバーズ14"),
    CHARA(19, "ガイコツナンバーズ15"),
    CHARA(20, "ガイコツナンバーズ16"),
    CHARA(21, "ガイコツナンバーズ17"),
    CHARA(22, "ガイコツナンバーズ18"),
    CHARA(23, "ガイコツナンバーズ19"),
    CHARA(24, "ガイコツナンバーズ20"),
    CHARA(25, "ガイコツナンバーズ21"),
    CHARA(26, "ガイコツナンバーズ22"),
    CHARA(27, "ガイコツナンバーズ23"),
    CHARA(28, "ガイコツナンバーズ24"),
    CHARA(29, "ガイコツナンバーズ25"),
    CHARA(30, "ガイコツナンバーズ26"),
    CHARA(31, "ガイコツナンバーズ27"),
    CHARA(32, "ガイコツナンバーズ28"),
    CHARA(33, "ガイコツナンバーズ29"),
    CHARA(34, "ガイコツナンバーズ30"),
    CHARA(35, "ガイコツナンバーズ31"),
    CHARA(36, "ガイコツナンバーズ32"),
    CHARA(37, "ガイコツナンバーズ33"),
    CHARA(38, "ガイコツナンバーズ34"),
    CHARA(39, "ガイコツナンバーズ35"),
    CHARA(40, "ガイコツナンバーズ36"),
    CHARA(41, "ガイコツナンバーズ37"),
    CHARA(42, "ガイコツナンバーズ38"),
    CHARA(43, "ガイコツナンバーズ39"),
    CHARA(44, "ガイコツナンバーズ40"),
    CHARA(45, "ガイコツナンバーズ41"),
    CHARA(46, "ガイコツナンバーズ42"),
    CHARA(47, "ガイコツナンバーズ43"),
    CHARA(48, "ガイコツナンバーズ44"),
    CHARA(49, "ガイコツナンバーズ45"),
    CHARA(50, "ガイコツナンバーズ46"),
    CHARA(51, "ガイコツナンバーズ47"),
    CHARA(52, "ガイコツナンバーズ48"),
    CHARA(53, "ガイコツナンバーズ49"),
    CHARA(54, "ガイコツナンバーズ50"),
    CHARA(55, "チワワさん"),
    CHARA(56, "アメショー先生"),
    CHARA(57, "ノックス"),
    CHARA(58, "コピタン"),
    CHARA(59, "サラオ"),
    CHARA(60, "マシュー博士"),
    CHARA(61, "カラメル伯爵"),
    CHARA(62, "プッカおじさん"),
    CHARA(63, "ポッコ"),
    CHARA(64, "デイジー"),
    CHARA(65, "カトレア"),
    CHARA(66, "モグやん親方"),
    CHARA(67, "キーノ"),
    CHARA(68, "サガシニコフ"),
    CHARA(69, "ホシダケ組"),
    CHARA(70, "ダホー"),
    CHARA(71, "ドリアードシニア"),
    CHARA(72, "ドリアードジュニア"),
    CHARA(73, "モークス"),
    CHARA(74, "クレレ"),
    CHARA(75, "ヒヨピー"),
    CHARA(76, "ペンタゴン"),
    CHARA(77, "パコン王子"),
    CHARA(78, "ペコン王子"),
    CHARA(79, "ストーニー兄弟"),
    CHARA(80, "大天使"),
    CHARA(81, "ガイコツキング"),
    CHARA(82, "ペン"),
    CHARA(83, "ター"),
    CHARA(84, "ゴン"),
    CHARA(85, "長男"),
    CHARA(86, "次男"),
    CHARA(87, "三男"),
    // the guardian angels
    CHARA(88, "ブタ"),
    CHARA(89, "さる"),
    CHARA(90, "ワニ"),
    CHARA(91, "ウサギ"),
    CHARA(92, "カメ"),
    CHARA(93, "ネコ"),
    CHARA(94, "イヌ"),
    CHARA(95, "ヒツジ"),
    CHARA(96, "ウシ"),
    CHARA(97, "ウマ"),
    CHARA(98, "ニワトリ"),
    CHARA(99, "ネズミ"),
    CHARA(100, "パンダ"),
    CHARA(101, "コアラ"),
    CHARA(102, "ペンギン"),
    CHARA(103, "キツネ"),
    CHARA(104, "タヌキ"),
    CHARA(105, "リス"),
    CHARA(106, "ゾウ"),
    CHARA(107, "キリン"),
    CHARA(108, "ライオン"),
    CHARA(109, "トラ"),
    CHARA(110, "クマ"),
    CHARA(111, "シカ"),
    CHARA(112, "カエル"),
    CHARA(113, "カッパ"),
    CHARA(114, "フクロウ"),
    CHARA(115, "ハト"),
    CHARA(116, "カラス"),
    CHARA(117, "イルカ"),
    CHARA(118, "クジラ"),
    CHARA(119, "タコ"),
    CHARA(120, "イカ"),
    CHARA(121, "カニ"),
    CHARA(122, "エビ"),
    CHARA(123, "クラゲ"),
    CHARA(124, "ヘビ"),
    CHARA(125, "トカゲ"),
    CHARA(126, "カメレオン"),
    CHARA(127, "ハリネズミ"),
    CHARA(128, "モグラ"),
    CHARA(129, "コウモリ"),
    CHARA(130, "ラクダ"),
    CHARA(131, "カバ"),
    CHARA(132, "サイ"),
    CHARA(133, "ゴリラ"),
    CHARA(134, "ストーニー"),
    CHARA(135, "ストーニー"),
    CHARA(136, "ガイコツナンバーズBOSS"),
    CHARA(137, "風船"),
};
#undef CHARA

}  // namespace

// Builds the table in three steps that share one running count: the fixed sounds, then the
// ambience pair of the current map, then the voices of its residents. The order matters, since a
// voice is skipped when an earlier step has entered its number.
int32_t kmwemMakeFieldSoundTable() {
  // All 100 entries are reset, not just those about to be filled, so nothing of the previous map's
  // longer list remains behind the new count.
  for (GXOSFXSOUND& s : wemFieldSoundTable) resetSound(s);
  wemFieldAmbience = -1;
  int32_t count = 0;
  // Takes entries 0-55, which leaves 44 for the ambience and the voices.
  for (const wemSoundRow& row : kFixedSound) copySound(wemFieldSoundTable[count++], row);
  // In any other mode the list ends with the fixed sounds, and wemFieldAmbience keeps the -1 set
  // above.
  if (GxoGetMode() != 1) return count;

  const int32_t map = kmwemGetPlayerMapID();
  const int32_t area5 = kmwemGetTimeArea();
  // The six columns of kAmbienceTable are two halves of three: time areas 0 and 5 use columns 0-2,
  // the others columns 3-5.
  int32_t type = area5 == 0 || area5 == 5 ? 0 : 3;
  // Weather moves the column within its half, by 1 for weather 1 and by 2 for weather 2; any other
  // weather stays on the first column. Maps from 82 up skip this and use column 0 or 3 whatever
  // the weather.
  if (map < 82) {
    if (kmwemGetWeather() == 1) type += 1;
    if (kmwemGetWeather() == 2) type += 2;
  }
  int32_t area = -1;
  // There is no early exit, so for a map listed twice the later area wins. A map in none of the
  // rows leaves area at -1 and gets no ambience.
  for (int32_t a = 0; a < kAreaCount; a++)
    for (int32_t m : kAmbienceArea[a])
      if (m == map) area = a;
  // Logs the area multiplied by 6, the offset of its row if the table is read as one flat list,
  // not the area index itself.
  GxoPrintf("iFieldID %d  iArea %d iAmbType:%d\n", map, area < 0 ? -1 : area * 6, type);
  if (area >= 0) {
    // Map 11 is in area 0; in time area 0 with weather 1 the type is 1, so the table gives 145,
    // the pair "931".
    const int32_t amb = kAmbienceTable[area][type];
    GxoPrintf("AMBI %d\n", amb);
    constexpr int32_t rows = (int32_t)(sizeof kAmbienceSound / sizeof kAmbienceSound[0]);
    // Stops one row before the end so that row r + 1 exists for the right channel.
    for (int32_t r = 0; r + 1 < rows; r++) {
      // The pair is entered whole or not at all: both entries have to fit. The numbers looked for
      // are the odd left ones, so a match cannot fall on a right row.
      if (kAmbienceSound[r].number != amb || count + 2 > WEM_FIELD_SOUND_MAX) continue;
      copySound(wemFieldSoundTable[count++], kAmbienceSound[r]);
      copySound(wemFieldSoundTable[count++], kAmbienceSound[r + 1]);
      // Set only where the pair has really been copied, so the number agrees with what the table
      // contains.
      wemFieldAmbience = amb;
    }
  }

  // Counts the end rows passed so far, which makes it the index of the group being read and of its
  // map in kVoiceMap.
  int32_t group = 0;
  for (const wemSoundRow& row : kVoiceSound) {
    if (row.number < 0) {
      group++;
      continue;
    }
    // Several groups can belong to one map (44 has groups 8 and 9), so the walk goes through the
    // whole list and drops repeated numbers. On map 23, group 1 adds 26 and 27, while 3, 4 and 114
    // are already there from the fixed sounds. Those keep their fixed volume, 1666 for number 3,
    // rather than the 2500 of the voice row.
    if (group >= kVoiceGroupCount || kVoiceMap[group] != map || soundListed(row.number, count)) continue;
    // A full table does not end the walk: each further voice of the map is logged by its path and
    // left out.
    if (count >= WEM_FIELD_SOUND_MAX) {
      GxoPrintf("kmwemMakeFieldSoundTable: BUFFER OVER %s\n", row.path);
      continue;
    }
    copySound(wemFieldSoundTable[count++], row);
    GxoPrintf("NPC %s\n", row.path);
  }
  return count;
}

GXOSFXSOUND* kmwemGetFieldSoundTable() { return wemFieldSoundTable; }

int32_t kmwemGetFieldAmbience() { return wemFieldAmbience; }

// Chooses in order of rank: a birthday in the week replaces Christmas, both come before the first
// Monday of the month, and the running list is used when none of them applies. The day has to be a
// Monday, since the date ranges below are counted from it.
void kmwemChooseWeekCross(const wemGameTime* monday) {
  // Leaves both the current crossword and the list position as they are, so weeks before the
  // statue stands use up no entry.
  if (!kmwemGetStatueFlag(kCrossStatue)) return;
  const int32_t year = monday->year, month = monday->month, day = monday->day;
  // The number of Mondays earlier in the month: days 1-7 give 0, days 8-14 give 1. Despite the
  // label in the log it is not a day of the week.
  const int32_t week = (day - 1) / 7;
  GxoPrintf("----%d:%d:%d---------------------------- zeller:%d\n", year, month, day, week);
  const int32_t* birthday = kmwemGetPlayerBirthday();
  const int32_t bMonth = birthday[1], bDay = birthday[2];
  int32_t id = -1;
  // A week from Monday the 19th ends on Sunday the 25th, and one from Monday the 25th begins on
  // it, so exactly one Monday in this range has Christmas Day in its week.
  if (month == 12 && day >= 19 && day <= 25) {
    GxoPrintf("crossmap xmas\n");
    id = kCrossXmas;
  }
  // Compares within one month over the seven days from the Monday: for Monday the 10th, birthdays
  // from the 10th to the 16th match. A birthday after the month's end is left to the next test.
  if (bMonth == month && bDay >= day && bDay <= day + 6) {
    GxoPrintf("crossmap birthday\n");
    id = kCrossBirthday;
  }
  const int32_t days = sceRtcGetDaysInMonth(year, month);
  const int32_t nextMonth = month == 12 ? 1 : month + 1;
  // A week that runs into the next month counts that month's days up to the Friday, day + 4. For
  // Monday 29 January, 29 + 4 - 31 = 2, so birthdays on 1 and 2 February match. In December the
  // next month is January, as set above.
  if (day + 4 > days && bMonth == nextMonth && bDay >= 1 && bDay <= day + 4 - days) {
    GxoPrintf("crossmap birthday overtype\n");
    id = kCrossBirthday;
  }
  // Reached without an id only if neither Christmas nor the birthday applied; the month check
  // guards the index into the twelve entries.
  if (id < 0 && week == 0 && month >= 1 && month <= 12) id = kFirstMondayCross[month - 1];
  if (id < 0) {
    // The position is advanced only here, so a week with a special crossword postpones the list by
    // a week instead of skipping an entry. A stored position outside 0-71 starts again at 0.
    int32_t pos = kmwemGetCrossListPos();
    if (pos < 0 || pos >= WEM_CROSS_LIST_COUNT) pos = 0;
    id = kCrossList[pos];
    GxoPrintf("-------------------------------------------- crossid %d crossmapcount %d\n", id, pos);
    // After entry 71 the list begins again from 0.
    kmwemSetCrossListPos(pos + 1 >= WEM_CROSS_LIST_COUNT ? 0 : pos + 1);
  }
  kmwemSetCrossMapID(id);
}

// Here -1 means there is no such entry; a position outside 0-71 is not wrapped, unlike the
// handling in kmwemChooseWeekCross.
int32_t kmwemGetCrossListEntry(int32_t n) { return n >= 0 && n < WEM_CROSS_LIST_COUNT ? kCrossList[n] : -1; }

// Joins fixed phrases with table entries: the first result picks a trait, an advice and the digit,
// the second a trait and an advice, the third the type. All three have to be in range before the
// shared buffer is touched.
char* kmwemMakeLuckyNumberText() {
  const int32_t a = kmvoraGetPsyKensaResult(0);
  const int32_t b = kmvoraGetPsyKensaResult(1);
  const int32_t c = kmvoraGetPsyKensaResult(2);
  // The results come from the save file: anything outside the tables gives no text.
  if (a < 0 || b < 0 || c < 0 || a >= 9 || b >= 23 || c >= 16) return nullptr;
  // The order of this list is the order of the sentence. The tags <n> and <PN> are still plain
  // text here and are resolved in the last step, over the joined text.
  const char* const parts[] = {kTrait1[a],     kTrait2[b],       kType[c],    "<n>の<PN>さんへの助言。<n>",
                               kAdvice1[a],    "<n>そして、<n>", kAdvice2[b], "<n>そんなあなたのラッキーナンバーは",
                               kLuckyDigit[a], "です。"};
  // The buffer is static and strncat appends, so without this the new text would follow the one
  // from the last call.
  wemLuckyText[0] = 0;
  // The limit given to strncat is the room left without the terminator, hence the - 1; once the
  // buffer is full, the limit is 0 and further parts add nothing.
  for (const char* part : parts) std::strncat(wemLuckyText, part, sizeof wemLuckyText - std::strlen(wemLuckyText) - 1);
  return kmwemExpandDiaryTags(wemLuckyText);
}

const char* kmwemGetHoroscopeName(int32_t sign) { return sign >= 0 && sign < 12 ? kHoroscopeName[sign] : nullptr; }

// Uses the character as the row index, so finding a name takes no search. The pointer leads into
// the constant table and must not be freed.
const char* kmwemGetCharaName(int32_t chara) {
  return chara >= 0 && chara < WEM_CHARA_COUNT ? kChara[chara].name : nullptr;
}

// Gives -1 for an unknown character, where the name lookups give a null pointer.
int32_t kmwemGetCharaModel(int32_t chara) { return chara >= 0 && chara < WEM_CHARA_COUNT ? kChara[chara].model : -1; }

int32_t kmwemGetGuardAngelChara() {
  const int32_t kind = kmbixGetGuardAngelKind();
  // Kinds follow the table from row 88: kind 5 gives character 93, and kind 47 gives 135, the last
  // angel row.
  return kind >= 0 && kind < 48 ? 88 + kind : -1;
}

int32_t kmwemGetGuardAngelKindNum() {
  int32_t n = 0;
  // Stops at kind 46, one short of the 48 kinds kmwemGetGuardAngelChara accepts, so kind 47 is not
  // counted; rows 134 and 135, for kinds 46 and 47, carry the same name. Any non-zero flag counts
  // as one.
  for (int32_t k = 0; k < 47; k++) n += kmbixGetGuardAngelKindFlag(k) ? 1 : 0;
  return n;
}

const char* kmwemGetCharaNameByModel(int32_t model) {
  // Compares the stored model ids instead of subtracting 258, so it would still work if a row were
  // given a model outside that pattern.
  for (const wemCharaRow& row : kChara)
    if (row.model == model) return row.name;
  return nullptr;
}
