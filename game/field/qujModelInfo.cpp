// The field's constant model data (see qujModelInfo.h).
#include "game/field/qujModelInfo.h"

// Holds the field's constant model data and the lookups on it. The model table is indexed directly
// by id, while the character and texture animation tables are keyed by model id and searched from
// the first row to an end row with key -1. The character getters go through qujCharaInfoFind and
// turn a missing row into a default value. The character list is built at compile time from a
// range of ids and its exceptions.
const QUJMODELINFO qujModelTable[QUJ_MODEL_COUNT] = {
#include "game/field/qujModelTable.inc"
};

// Both ends are checked, so -1 or 1708 gives null instead of a row beyond the table. Check the
// result before passing it to qujModelInfoMotionCount, which reads through the pointer at once.
const QUJMODELINFO* qujGetModelInfo(qujModelID id) {
  return id >= 0 && id < QUJ_MODEL_COUNT ? &qujModelTable[id] : nullptr;
}

// Counts the names from slot 0 to the first null or empty one. Slots that a row leaves out are
// null, so the null test has to come before the look at the first character. The limit is tested
// before both, so a full list of 64 stops without reading motion[64]. A gap hides what follows it:
// names in slots 0, 1 and 3 count as 2.
int32_t qujModelInfoMotionCount(const QUJMODELINFO* row) {
  int32_t n = 0;
  while (n < QUJ_MODEL_MOTION_MAX && row->motion[n] != nullptr && row->motion[n][0] != 0) n++;
  return n;
}

// Key, debug name, flag, rest, talk and third motion slots, shadow size.
const QUJCHARAINFO qujCharaInfoTable[QUJ_CHARA_INFO_COUNT + 1] = {
    {257, "Molly", 1, 1, 3, 0, 0.0f},
    {258, "KoriMosa", 0, 1, 0, -1, 15.0f},
    {259, "Marian", 1, 1, 0, 4, 15.0f},
    {260, "Vondarim", 0, -1, -1, -1, 15.0f},
    {261, "Chiyo", 1, 1, 0, 4, 15.0f},
    {262, "Jill", 1, 1, 0, 4, 15.0f},
    {263, "Skul01", 1, 1, 0, 6, 15.0f},
    {264, "Skul02", 1, 1, 0, 6, 15.0f},
    {265, "Skul03", 1, 1, 0, 6, 15.0f},
    {266, "Skul04", 1, 1, 0, 6, 15.0f},
    {267, "Skul05", 1, 1, 0, 6, 15.0f},
    {268, "Skul06", 1, 1, 0, 6, 15.0f},
    {269, "Skul07", 1, 1, 0, 6, 15.0f},
    {270, "Skul08", 1, 1, 0, 6, 15.0f},
    {271, "Big Skul", 0, 0, 1, -1, 0.0f},
    {272, "Balloon", 0, 1, 0, -1, 15.0f},
    {276, "Chiwawa", 1, 1, 0, -1, 15.0f},
    {277, "Amesyo", 1, 1, 0, 3, 15.0f},
    {278, "Ziz", 0, 1, 0, -1, 15.0f},
    {279, "ZizB", 0, 0, 1, -1, 15.0f},
    {280, "Rudivoz", 0, 1, 0, -1, 15.0f},
    {281, "Sarao", 0, 2, 1, -1, 0.0f},
    {282, "Ghost", 0, 1, -1, 0, 15.0f},
    {283, "Matthew", 1, 1, 0, 2, 60.0f},
    {284, "Carameru", 1, 1, 0, 2, 15.0f},
    {285, "Varir", 0, 1, 0, -1, 15.0f},
    {286, "Pukko", 0, 1, 0, -1, 15.0f},
    {287, "Katorea", 0, 1, 0, -1, 15.0f},
    {288, "Daisy", 0, 1, 0, -1, 15.0f},
    {289, "Moguyan01", 0, 1, 2, -1, 0.0f},
    {290, "Moguyan02", 0, 1, 2, -1, 0.0f},
    {291, "Moguyan03", 0, 1, 2, -1, 0.0f},
    {292, "Moguyan04", 0, 1, 2, -1, 0.0f},
    {293, "Oyakata", 0, 1, 2, -1, 0.0f},
    {294, "Ki-no", 0, 1, 0, 5, 15.0f},
    {295, "Sagasinikofu", 1, 1, 0, 4, 20.0f},
    {296, "Hoshidake", 0, 1, 0, -1, 0.0f},
    {297, "daho-", 1, 1, 0, 5, 60.0f},
    {298, "", 0, -1, -1, -1, 0.0f},
    {299, "Dryad Jr", 1, 1, 0, 2, 25.0f},
    {300, "Dryad Si", 1, 1, 0, 2, 25.0f},
    {301, "Morks", 1, 1, 0, 2, 15.0f},
    {302, "Kurere", 1, 1, 0, 2, 15.0f},
    {303, "Hiyopi", 0, 1, 0, 2, 15.0f},
    {304, "Angel Boss", 0, 2, 1, -1, 15.0f},
    {305, "Angel Buta", 0, 2, 1, -1, 15.0f},
    {306, "Angel Saru", 0, 2, 1, -1, 15.0f},
    {307, "Angel Wani", 0, 2, 1, -1, 15.0f},
    {308, "Angel Zou", 0, 2, 1, -1, 15.0f},
    {309, "Angel Kuma", 0, 2, 1, -1, 15.0f},
    {310, "Angel Penguine", 0, 2, 1, -1, 15.0f},
    {311, "Angel Sirokuma", 0, 2, 1, -1, 15.0f},
    {312, "Angel Yagi", 0, 2, 1, -1, 15.0f},
    {313, "Angel Tako", 0, 2, 1, -1, 15.0f},
    {314, "Penguine 01", 0, 1, 0, 12, 15.0f},
    {315, "Penguine 02", 0, 1, 0, 12, 15.0f},
    {316, "Penguine 03", 0, 1, 0, 12, 15.0f},
    {317, "Quiz 01", 0, 1, 0, -1, 15.0f},
    {318, "Quiz 02", 0, 1, 0, -1, 15.0f},
    {319, "Storny 01", 1, 1, 0, 2, 15.0f},
    {320, "Storny 02", 1, 1, 0, 2, 15.0f},
    {321, "Storny 03", 1, 1, 0, 2, 15.0f},
    {322, "Angel Dog", 0, 2, 1, -1, 15.0f},
    {323, "Angel Alien", 0, 2, 1, -1, 15.0f},
    {324, "Angel Cat", 0, 2, 1, -1, 15.0f},
    {325, "Angel Rabbit", 0, 2, 1, -1, 15.0f},
    {326, "Angel Frog", 0, 2, 1, -1, 15.0f},
    {327, "Angel Ham", 0, 2, 1, -1, 15.0f},
    {328, "Angel Hiyoko", 0, 2, 1, -1, 15.0f},
    {329, "Angel Azarashi", 0, 2, 1, -1, 15.0f},
    {330, "Angel Cow", 0, 2, 1, -1, 15.0f},
    {331, "Angel Horse", 0, 2, 1, -1, 15.0f},
    {332, "Angel Panda", 0, 2, 1, -1, 15.0f},
    {333, "Angel Bolt", 0, 2, 1, -1, 15.0f},
    {334, "Angel Kai", 0, 2, 1, -1, 15.0f},
    {335, "Angel Kappa", 0, 2, 1, -1, 15.0f},
    {336, "Angel Obake", 0, 2, 1, -1, 15.0f},
    {337, "Angel Banana", 0, 2, 1, -1, 15.0f},
    {338, "Angel Chawan", 0, 2, 1, -1, 15.0f},
    {339, "Angel Suika", 0, 2, 1, -1, 15.0f},
    {340, "Angel Cap", 0, 2, 1, -1, 15.0f},
    {341, "Angel Kabocha", 0, 2, 1, -1, 15.0f},
    {342, "Angel Denkyu", 0, 2, 1, -1, 15.0f},
    {343, "Angel Jizou", 0, 2, 1, -1, 15.0f},
    {344, "Angel Santa", 0, 2, 1, -1, 15.0f},
    {345, "Angel HanaLion", 0, 2, 1, -1, 15.0f},
    {346, "Angel Tiger", 0, 2, 1, -1, 15.0f},
    {347, "Angel Coara", 0, 2, 1, -1, 15.0f},
    {348, "Angel Ball", 0, 2, 1, -1, 15.0f},
    {349, "Angel Daruma", 0, 2, 1, -1, 15.0f},
    {350, "Angel Nasu", 0, 2, 1, -1, 15.0f},
    {351, "Angel Kurere", 0, 2, 1, -1, 15.0f},
    {352, "Angel Skul", 0, 2, 1, -1, 15.0f},
    {353, "Angel Chiwawa", 0, 2, 1, -1, 15.0f},
    {354, "Angel Amesho", 0, 2, 1, -1, 15.0f},
    {355, "Angel Hiyopi", 0, 2, 1, -1, 15.0f},
    {356, "Angel Balloon", 0, 2, 1, -1, 15.0f},
    {357, "Angel Davuzar", 0, 2, 1, -1, 15.0f},
    {358, "Angel Driard Jr.", 0, 2, 1, -1, 15.0f},
    {359, "Angel Storny", 0, 2, 1, -1, 15.0f},
    {360, "Angel ", 0, 2, 1, -1, 15.0f},
    {361, "Angel ", 0, 2, 1, -1, 15.0f},
    {362, "GoldFish10", 0, -1, -1, -1, 0.0f},
    {363, "GoldFish50", 0, -1, -1, -1, 0.0f},
    {364, "GoldFish100", 0, -1, -1, -1, 0.0f},
    {365, "GoldFish500", 0, -1, -1, -1, 0.0f},
    {366, "GoldFishGoal", 0, -1, -1, -1, 0.0f},
    {367, "RealStyle01", 0, -1, -1, -1, 15.0f},
    {368, "RealStyle02", 0, -1, -1, -1, 15.0f},
    {369, "RealStyle03", 0, -1, -1, -1, 15.0f},
    {370, "RealStyle04", 0, -1, -1, -1, 15.0f},
    {371, "RealStyle05", 0, -1, -1, -1, 15.0f},
    {372, "RealStyle06", 0, -1, -1, -1, 15.0f},
    {373, "RealStyle07", 0, -1, -1, -1, 15.0f},
    {374, "RealStyle08", 0, -1, -1, -1, 15.0f},
    {375, "RealStyle09", 0, -1, -1, -1, 15.0f},
    {376, "RealStyle10", 0, -1, -1, -1, 15.0f},
    {377, "RealStyle11", 0, -1, -1, -1, 15.0f},
    {378, "RealStyle12", 0, -1, -1, -1, 15.0f},
    {379, "RealStyle13", 0, -1, -1, -1, 15.0f},
    {380, "RealStyle14", 0, -1, -1, -1, 15.0f},
    {381, "RealStyle15", 0, -1, -1, -1, 15.0f},
    {382, "RealStyle16", 0, -1, -1, -1, 15.0f},
    {383, "RealStyle17", 0, -1, -1, -1, 15.0f},
    {384, "RealStyle18", 0, -1, -1, -1, 15.0f},
    {385, "RealStyle19", 0, -1, -1, -1, 15.0f},
    {386, "RealStyle20", 0, -1, -1, -1, 15.0f},
    {387, "RealStyle21", 0, -1, -1, -1, 15.0f},
    {388, "RealStyle22", 0, -1, -1, -1, 15.0f},
    {389, "RealStyle23", 0, -1, -1, -1, 15.0f},
    {390, "RealStyle24", 0, -1, -1, -1, 15.0f},
    {391, "RealStyle25", 0, -1, -1, -1, 15.0f},
    {392, "RealStyle26", 0, -1, -1, -1, 15.0f},
    {393, "RealStyle27", 0, -1, -1, -1, 15.0f},
    {394, "RealStyle28", 0, -1, -1, -1, 15.0f},
    {395, "RealStyle29", 0, -1, -1, -1, 15.0f},
    {396, "RealStyle30", 0, -1, -1, -1, 15.0f},
    {397, "RealStyle31", 0, -1, -1, -1, 15.0f},
    {398, "RealStyle32", 0, -1, -1, -1, 15.0f},
    {399, "RealStyle33", 0, -1, -1, -1, 15.0f},
    {400, "RealStyle34", 0, -1, -1, -1, 15.0f},
    {401, "RealStyle35", 0, -1, -1, -1, 15.0f},
    {402, "RealStyle36", 0, -1, -1, -1, 15.0f},
    {403, "RealStyle37", 0, -1, -1, -1, 15.0f},
    {404, "RealStyle38", 0, -1, -1, -1, 15.0f},
    {405, "RealStyle39", 0, -1, -1, -1, 15.0f},
    {406, "RealStyle40", 0, -1, -1, -1, 15.0f},
    {407, "RealStyle41", 0, -1, -1, -1, 15.0f},
    {408, "RealStyle42", 0, -1, -1, -1, 15.0f},
    {409, "RealStyle43", 0, -1, -1, -1, 15.0f},
    {410, "RealStyle44", 0, -1, -1, -1, 15.0f},
    {411, "RealStyle45", 0, -1, -1, -1, 15.0f},
    {412, "RealStyle46", 0, -1, -1, -1, 15.0f},
    {413, "RealStyle47", 0, -1, -1, -1, 15.0f},
    {414, "RealStyle48", 0, -1, -1, -1, 15.0f},
    {415, "ButterFly01", 0, -1, -1, -1, 15.0f},
    {416, "ButterFly02", 0, -1, -1, -1, 15.0f},
    {417, "ButterFly03", 0, -1, -1, -1, 15.0f},
    {418, "ButterFly04", 0, -1, -1, -1, 15.0f},
    {419, "ButterFly05", 0, -1, -1, -1, 15.0f},
    {420, "ButterFly06", 0, -1, -1, -1, 15.0f},
    {421, "ButterFly07", 0, -1, -1, -1, 15.0f},
    {422, "ButterFly08", 0, -1, -1, -1, 15.0f},
    {423, "ButterFly09", 0, -1, -1, -1, 15.0f},
    {424, "ButterFly10", 0, -1, -1, -1, 15.0f},
    {425, "ButterFly11", 0, -1, -1, -1, 15.0f},
    {426, "ButterFly12", 0, -1, -1, -1, 15.0f},
    {-1, nullptr, 0, -1, -1, -1, 0.0f},
};

// Walks the table from the top and gives the row whose key equals the model. The end row stops the
// loop before it is compared, so a search for -1 gives null. A new row must go in before the end
// row, with QUJ_CHARA_INFO_COUNT raised to match; if a key were listed twice, the upper row would
// win.
const QUJCHARAINFO* qujCharaInfoFind(qujModelID model) {
  for (const QUJCHARAINFO* row = qujCharaInfoTable; row->model != -1; row++)
    if (row->model == model) return row;
  return nullptr;
}

// An unnamed row counts too: 298 exists although its name is empty, while 273 to 275 have no row
// and give 0.
int32_t qujCharaInfoExists(qujModelID model) { return qujCharaInfoFind(model) != nullptr ? 1 : 0; }

// Two answers mean that there is no name to show: null for a model without a row and an empty
// string for row 298. Test for both before printing.
const char* qujCharaInfoGetName(qujModelID model) {
  const QUJCHARAINFO* row = qujCharaInfoFind(model);
  return row != nullptr ? row->name : nullptr;
}

// An unlisted model gives 0, the same as a row whose flag is 0; use qujCharaInfoExists where the
// two have to be told apart.
int32_t qujCharaInfoGetFlag(qujModelID model) {
  const QUJCHARAINFO* row = qujCharaInfoFind(model);
  return row != nullptr ? row->flag : 0;
}

// 0 also comes back for a model without a row. For example 283 gives 60 and 295 gives 20, while
// 271 and 273 both give 0, the first from its row and the second for want of one.
float qujCharaInfoGetShadowSize(qujModelID model) {
  const QUJCHARAINFO* row = qujCharaInfoFind(model);
  return row != nullptr ? row->shadowSize : 0.0f;
}

// Slot 0 is a real motion, so compare the result with -1 and not with zero: 271 rests in slot 0,
// 281 in slot 2, and 260 has no rest motion. A model without a row gives -1 as well.
int32_t qujCharaInfoGetIdleMotion(qujModelID model) {
  const QUJCHARAINFO* row = qujCharaInfoFind(model);
  return row != nullptr ? row->restMotion : -1;
}

// The talk motion can be absent while the rest motion is there, as with 282, which has -1 and 1,
// so check this result separately.
int32_t qujCharaInfoGetTalkMotion(qujModelID model) {
  const QUJCHARAINFO* row = qujCharaInfoFind(model);
  return row != nullptr ? row->talkMotion : -1;
}

// Independent of the other two slots: 282 has no talk motion but gives 0 here, and 258 gives -1
// although it rests and talks.
int32_t qujCharaInfoGetExtraMotion(qujModelID model) {
  const QUJCHARAINFO* row = qujCharaInfoFind(model);
  return row != nullptr ? row->thirdMotion : -1;
}

// Key, folder, blink (frames, frame textures, texture slot), talk, a spare block.
QUJCHARATEXANIMINFO qujCharaTexAnimTable[QUJ_CHARA_TEXANIM_COUNT + 1] = {
    {257, "disc0:/PSP_GAME/USRDIR/data/chara/c001/", {2, {"c001_t10.gim", "c001_t01.gim"}, 0}, {0, {"", ""}, 0}, {}},
    {258, "disc0:/PSP_GAME/USRDIR/data/chara/c002/", {2, {"c002_t08.gim", "c002_t07.gim"}, 5}, {0, {"", ""}, 0}, {}},
    {259,
     "disc0:/PSP_GAME/USRDIR/data/chara/c003/",
     {2, {"c003_t06.gim", "c003_t03.gim"}, 2},
     {2, {"c003_t08.gim", "c003_t05.gim"}, 4},
     {}},
    {260, "disc0:/PSP_GAME/USRDIR/data/chara/c004/", {2, {"c004_t06.gim", "c004_t05.gim"}, 4}, {0, {"", ""}, 0}, {}},
    {261,
     "disc0:/PSP_GAME/USRDIR/data/chara/c005/",
     {2, {"c005_t06.gim", "c005_t04.gim"}, 3},
     {2, {"c005_t08.gim", "c005_t05.gim"}, 4},
     {}},
    {262,
     "disc0:/PSP_GAME/USRDIR/data/chara/c006/",
     {2, {"c006_t07.gim", "c006_t04.gim"}, 3},
     {2, {"c006_t09.gim", "c006_t06.gim"}, 5},
     {}},
    {263, "disc0:/PSP_GAME/USRDIR/data/chara/c010/", {0, {"", ""}, 0}, {2, {"c010_t04.gim", "c010_t02.gim"}, 1}, {}},
    {264, "disc0:/PSP_GAME/USRDIR/data/chara/c010/", {0, {"", ""}, 0}, {2, {"c010_t04.gim", "c010_t02.gim"}, 0}, {}},
    {265, "disc0:/PSP_GAME/USRDIR/data/chara/c010/", {0, {"", ""}, 0}, {2, {"c010_t04.gim", "c010_t02.gim"}, 0}, {}},
    {266, "disc0:/PSP_GAME/USRDIR/data/chara/c010/", {0, {"", ""}, 0}, {2, {"c010_t04.gim", "c010_t02.gim"}, 0}, {}},
    {267, "disc0:/PSP_GAME/USRDIR/data/chara/c010/", {0, {"", ""}, 0}, {2, {"c010_t04.gim", "c010_t02.gim"}, 0}, {}},
    {271, "disc0:/PSP_GAME/USRDIR/data/chara/c018/", {0, {"", ""}, 0}, {2, {"c010_t04.gim", "c010_t02.gim"}, 1}, {}},
    {276, "disc0:/PSP_GAME/USRDIR/data/chara/c035/", {2, {"c035_t04.gim", "c035_t02.gim"}, 1}, {0, {"", ""}, 0}, {}},
    {281, "disc0:/PSP_GAME/USRDIR/data/chara/c043/", {2, {"c043_t08.gim", "c043_t04.gim"}, 3}, {0, {"", ""}, 0}, {}},
    {283, "disc0:/PSP_GAME/USRDIR/data/chara/c045/", {2, {"c045_t03.gim", "c045_t02.gim"}, 1}, {0, {"", ""}, 0}, {}},
    {284, "disc0:/PSP_GAME/USRDIR/data/chara/c046/", {2, {"c046_t04.gim", "c046_t02.gim"}, 1}, {0, {"", ""}, 0}, {}},
    {297, "disc0:/PSP_GAME/USRDIR/data/chara/c073/", {2, {"c073_t03.gim", "c073_t02.gim"}, 1}, {0, {"", ""}, 0}, {}},
    {299, "disc0:/PSP_GAME/USRDIR/data/chara/c075/", {2, {"c075_t04.gim", "c075_t02.gim"}, 3}, {0, {"", ""}, 0}, {}},
    {301, "disc0:/PSP_GAME/USRDIR/data/chara/c077/", {2, {"c077_t04.gim", "c077_t03.gim"}, 2}, {0, {"", ""}, 0}, {}},
    {303, "disc0:/PSP_GAME/USRDIR/data/chara/c079/", {2, {"c079_t03.gim", "c079_t02.gim"}, 1}, {0, {"", ""}, 0}, {}},
    {319, "disc0:/PSP_GAME/USRDIR/data/chara/c097a/", {2, {"c097_t07.gim", "c097_t02.gim"}, 1}, {0, {"", ""}, 0}, {}},
    {320, "disc0:/PSP_GAME/USRDIR/data/chara/c097b/", {2, {"c097_t08.gim", "c097_t04.gim"}, 1}, {0, {"", ""}, 0}, {}},
    {321, "disc0:/PSP_GAME/USRDIR/data/chara/c097c/", {2, {"c097_t09.gim", "c097_t06.gim"}, 1}, {0, {"", ""}, 0}, {}},
    {272, "disc0:/PSP_GAME/USRDIR/data/chara/c019/", {2, {"c019_t04.gim", "c019_t03.gim"}, 2}, {0, {"", ""}, 0}, {}},
    {273, "disc0:/PSP_GAME/USRDIR/data/chara/c020/", {2, {"c020_t04.gim", "c020_t03.gim"}, 2}, {0, {"", ""}, 0}, {}},
    {274, "disc0:/PSP_GAME/USRDIR/data/chara/c021/", {2, {"c021_t04.gim", "c021_t03.gim"}, 2}, {0, {"", ""}, 0}, {}},
    {275, "disc0:/PSP_GAME/USRDIR/data/chara/c022/", {2, {"c022_t04.gim", "c022_t03.gim"}, 2}, {0, {"", ""}, 0}, {}},
    {277,
     "disc0:/PSP_GAME/USRDIR/data/chara/c036/",
     {2, {"c036_t07.gim", "c036_t03.gim"}, 2},
     {2, {"c036_t09.gim", "c036_t06.gim"}, 5},
     {}},
    {285,
     "disc0:/PSP_GAME/USRDIR/data/chara/c050/",
     {2, {"c050_t05.gim", "c050_t02.gim"}, 1},
     {2, {"c050_t06.gim", "c050_t04.gim"}, 3},
     {}},
    {286, "disc0:/PSP_GAME/USRDIR/data/chara/c051/", {2, {"c050_t04.gim", "c050_t02.gim"}, 0}, {0, {"", ""}, 0}, {}},
    {287, "disc0:/PSP_GAME/USRDIR/data/chara/c052/", {2, {"c055_t06.gim", "c055_t04.gim"}, 2}, {0, {"", ""}, 0}, {}},
    {294,
     "disc0:/PSP_GAME/USRDIR/data/chara/c070/",
     {2, {"c070_t05.gim", "c070_t02.gim"}, 1},
     {2, {"c070_t06.gim", "c070_t04.gim"}, 3},
     {}},
    {295,
     "disc0:/PSP_GAME/USRDIR/data/chara/c071/",
     {2, {"c071_t06.gim", "c071_t03.gim"}, 2},
     {2, {"c071_t09.gim", "c071_t05.gim"}, 4},
     {}},
    {296, "disc0:/PSP_GAME/USRDIR/data/chara/c072/", {2, {"c072_t07.gim", "c072_t03.gim"}, 2}, {0, {"", ""}, 0}, {}},
    {300, "disc0:/PSP_GAME/USRDIR/data/chara/c076/", {2, {"c076_t03.gim", "c076_t02.gim"}, 4}, {0, {"", ""}, 0}, {}},
    {302, "disc0:/PSP_GAME/USRDIR/data/chara/c078/", {0, {"", ""}, 2}, {2, {"c078_t04.gim", "c078_t03.gim"}, 2}, {}},
    {278, "disc0:/PSP_GAME/USRDIR/data/chara/c040/", {2, {"c040_t07.gim", "c040_t01.gim"}, 0}, {0, {"", ""}, 0}, {}},
    {-1, "", {}, {}, {}},
};

// Gives a row index, not a pointer, and -1 when the model has no row. The rows are not in key
// order (321 is followed by 272), so the search cannot stop early at a larger key; 272 is found at
// index 23. A row does not promise both animations: 263 has a talk swap but 0 blink frames, so
// check the frame count of the part you need.
int32_t qujCharaTexAnimFind(qujModelID model) {
  for (int32_t i = 0; qujCharaTexAnimTable[i].model != -1; i++)
    if (qujCharaTexAnimTable[i].model == model) return i;
  return -1;
}

namespace {

// Tests the exceptions alone. The outer bounds belong to the loop in MakeCharaModelList, so the
// answer means nothing outside 258 to 426: it would be true for 100.
constexpr bool IsListedCharacter(int32_t id) {
  return !(id >= 273 && id <= 275) && id != 279 && !(id >= 289 && id <= 293) && id != 296 && id != 318 &&
         !(id >= 362 && id <= 366);
}

// Has one place more than there are models, for the closing -1. The struct is there because a
// function cannot return a bare array.
struct CharaModelList {
  int32_t ids[QUJ_CHARA_MODEL_COUNT + 1];
};

// Runs in the compiler, since its result initialises a constexpr object. Ids beyond the expected
// count would write past the array, which constant evaluation rejects, so the build fails.
constexpr CharaModelList MakeCharaModelList() {
  CharaModelList list{};
  int32_t n = 0;
  // The ids go in ascending and close up over the gaps: 258 lands at index 0, 272 at 14 and 276 at
  // 15. The range holds 169 ids, 16 are left out, and n ends at 153.
  for (int32_t id = 258; id <= 426; id++)
    if (IsListedCharacter(id)) list.ids[n++] = id;
  // The places the loop did not fill are 0, which would not stop a reader that looks for -1.
  list.ids[n] = -1;
  return list;
}

constexpr CharaModelList kCharaModelList = MakeCharaModelList();
// One id too few would put -1 at index 152 and leave 0 at 153, so both tests would fail. Change
// QUJ_CHARA_MODEL_COUNT together with the exceptions.
static_assert(kCharaModelList.ids[QUJ_CHARA_MODEL_COUNT] == -1 && kCharaModelList.ids[QUJ_CHARA_MODEL_COUNT - 1] == 426,
              "153 character models");

}  // namespace

// Being in the list is not the same as having a character row: 257 has a row and gives 0, as the
// list begins at 258, while 298 gives 1 in spite of its empty name. A model with a texture
// animation can be missing too, such as 273.
int32_t qujCharaIsCharacterModel(qujModelID model) {
  for (const int32_t* p = kCharaModelList.ids; *p != -1; p++)
    if (*p == model) return 1;
  return 0;
}

// Both ends count, which makes 48 ids, the same span as the RealStyle01 to RealStyle48 rows of the
// character table.
int32_t qujIsRealStyleModel(qujModelID model) { return model >= 367 && model <= 414 ? 1 : 0; }

// The centre lies 20 units along negative y and the radius is 20 as well, so the sphere reaches
// from y -40 to 0 and just touches the point the offset is measured from.
const QUJBODYSPHERE qujBodySphereTable[1] = {{1, 20.0f, {0.0f, -20.0f, 0.0f, 0.0f}}};
