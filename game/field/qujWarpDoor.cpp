// Warp doors and map operations (see qujWarpDoor.h).
#include "game/field/qujWarpDoor.h"

#include "game/field/qujField.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujPlayerItem.h"
#include "game/field/qujPlayerTravel.h"
#include "game/state/tezRoom.h"
#include "game/state/wemGame.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/kmMain.h"
#include "k5w/K5WMath.h"

namespace {

// Used only to turn the player's heading from radians into degrees, the unit of the rotations in
// the door table.
constexpr float kPi = 3.14159265358979323846f;
// Weekday numbers are compared with the result of kmwemGetDayOfWeek, so both constants must follow
// its numbering, in which Tuesday is 2 and Thursday is 4.
constexpr int32_t kTuesday = 2;
constexpr int32_t kThursday = 4;
// The statue flags are numbered from 0, so the valid numbers run from 0 to 23.
constexpr int32_t kStatueCount = 24;

// One source row: the map the door stands on, kept apart from the door because the finished table
// is indexed by map. The first row puts a door on map 1 with its trigger at cell 24, 1 and its
// object at 24, 0, leading to map 11 at cell 23, 24. The way back is key 5 on map 11: its trigger
// is that arrival cell and it leads to 24, 1 on map 1. When a door moves, the row for the way back
// has to move with it.
struct DoorRow {
  int32_t map;
  QUJWARPDOOR door;
};

// The doors of every map, in the order of each map's records: map, {state, trigger x, z, object x, z,
// destination map, x, z, rotation, type, key}.
// clang-format off
constexpr DoorRow kDoors[] = {
    {1, {0, 24, 1, 24, 0, 11, 23, 24, 0.0f, 0, 0}},
    {1, {0, 9, 11, 9, 10, 1, 22, 0, 0.0f, 1, 206}},
    {2, {0, 19, 1, 19, 0, 12, 17, 24, 0.0f, 0, 1}},
    {4, {0, 24, 12, 25, 12, 6, 1, 12, 270.0f, 0, 2}},
    {6, {0, 1, 12, 0, 12, 4, 24, 12, 90.0f, 0, 3}},
    {6, {0, 12, 1, 12, 0, 16, 12, 24, 0.0f, 0, 4}},
    {9, {2, 12, 1, 12, 0, 19, 11, 24, 0.0f, 0, 94}},
    {9, {0, 7, 12, 7, 13, 9, 13, 11, 180.0f, 1, 192}},
    {9, {0, 13, 11, 13, 12, 9, 7, 12, 180.0f, 1, 193}},
    {11, {0, 23, 24, 23, 25, 1, 24, 1, 180.0f, 0, 5}},
    {11, {0, 24, 22, 25, 22, 12, 1, 22, 270.0f, 0, 6}},
    {11, {0, 24, 4, 25, 4, 12, 1, 4, 270.0f, 0, 7}},
    {11, {0, 12, 1, 12, 0, 21, 24, 24, 0.0f, 0, 8}},
    {12, {0, 17, 24, 17, 25, 2, 19, 1, 180.0f, 0, 9}},
    {12, {0, 1, 4, 0, 4, 11, 24, 4, 90.0f, 0, 10}},
    {12, {0, 1, 22, 0, 22, 11, 24, 22, 90.0f, 0, 11}},
    {12, {0, 24, 8, 25, 8, 13, 1, 8, 270.0f, 0, 12}},
    {12, {0, 24, 23, 25, 23, 13, 1, 22, 270.0f, 0, 13}},
    {12, {2, 12, 1, 12, 0, 22, 12, 24, 0.0f, 0, 95}},
    {12, {0, 22, 14, 22, 15, 12, 10, 23, 180.0f, 1, 194}},
    {12, {0, 10, 23, 10, 24, 12, 22, 14, 180.0f, 1, 195}},
    {13, {0, 1, 8, 0, 8, 12, 24, 8, 90.0f, 0, 14}},
    {13, {0, 1, 22, 0, 22, 12, 24, 23, 90.0f, 0, 15}},
    {13, {2, 10, 1, 10, 0, 23, 7, 24, 0.0f, 0, 96}},
    {13, {0, 17, 9, 17, 10, 100, 3, 0, 180.0f, -1, 213}},
    {15, {0, 24, 6, 25, 6, 16, 1, 7, 270.0f, 0, 16}},
    {15, {0, 24, 25, 25, 25, 16, 1, 25, 270.0f, 0, 17}},
    {15, {0, 12, 1, 12, 0, 25, 12, 24, 0.0f, 0, 18}},
    {16, {0, 12, 24, 12, 25, 6, 12, 1, 180.0f, 0, 19}},
    {16, {0, 1, 7, 0, 7, 15, 24, 6, 90.0f, 0, 20}},
    {16, {0, 1, 25, 0, 25, 15, 24, 25, 90.0f, 0, 21}},
    {16, {2, 24, 8, 25, 8, 18, 1, 8, 270.0f, 0, 97}},
    {16, {2, 24, 22, 25, 22, 18, 1, 22, 270.0f, 0, 98}},
    {18, {0, 24, 7, 25, 7, 19, 1, 7, 270.0f, 0, 22}},
    {18, {0, 24, 22, 25, 22, 19, 1, 20, 270.0f, 0, 23}},
    {18, {0, 17, 1, 17, 0, 27, 10, 24, 0.0f, 0, 24}},
    {18, {2, 1, 8, 0, 8, 16, 24, 8, 90.0f, 0, 99}},
    {18, {2, 1, 22, 0, 22, 16, 24, 22, 90.0f, 0, 100}},
    {19, {0, 1, 20, 0, 20, 18, 24, 22, 90.0f, 0, 25}},
    {19, {0, 1, 7, 0, 7, 18, 24, 7, 90.0f, 0, 26}},
    {19, {2, 11, 24, 11, 25, 9, 12, 1, 180.0f, 0, 101}},
    {21, {0, 24, 24, 24, 25, 11, 12, 1, 180.0f, 0, 27}},
    {21, {2, 24, 12, 25, 12, 22, 1, 13, 270.0f, 0, 102}},
    {21, {2, 14, 4, 14, 5, 0, 0, 0, 180.0f, 3, 225}},
    {22, {2, 12, 24, 12, 25, 12, 12, 1, 180.0f, 0, 103}},
    {22, {2, 1, 13, 0, 13, 21, 24, 12, 90.0f, 0, 104}},
    {22, {2, 24, 12, 25, 12, 23, 1, 9, 270.0f, 0, 105}},
    {22, {2, 16, 1, 16, 0, 32, 10, 24, 0.0f, 0, 106}},
    {22, {0, 13, 11, 13, 12, 99, 3, 0, 180.0f, -1, 211}},
    {23, {2, 7, 24, 7, 25, 13, 10, 1, 180.0f, 0, 107}},
    {23, {2, 1, 9, 0, 9, 22, 24, 12, 90.0f, 0, 108}},
    {23, {2, 24, 12, 25, 12, 24, 1, 12, 270.0f, 0, 109}},
    {24, {0, 24, 12, 25, 12, 25, 1, 12, 270.0f, 0, 28}},
    {24, {2, 1, 12, 0, 12, 23, 24, 12, 90.0f, 0, 110}},
    {24, {2, 12, 1, 12, 0, 34, 19, 24, 0.0f, 0, 111}},
    {25, {0, 12, 24, 12, 25, 15, 12, 1, 180.0f, 0, 29}},
    {25, {0, 1, 12, 0, 12, 24, 24, 12, 90.0f, 0, 30}},
    {25, {0, 20, 11, 20, 12, 25, 9, 6, 180.0f, 1, 196}},
    {25, {0, 9, 6, 9, 7, 25, 20, 11, 180.0f, 1, 197}},
    {26, {2, 24, 12, 25, 12, 27, 1, 12, 270.0f, 0, 112}},
    {27, {0, 10, 24, 10, 25, 18, 17, 1, 180.0f, 0, 31}},
    {27, {2, 1, 12, 0, 12, 26, 24, 12, 90.0f, 0, 113}},
    {27, {2, 24, 12, 25, 12, 28, 1, 12, 270.0f, 0, 114}},
    {27, {2, 22, 1, 22, 0, 37, 20, 24, 0.0f, 0, 115}},
    {27, {2, 9, 14, 9, 15, 0, 0, 0, 180.0f, 3, 226}},
    {28, {0, 11, 1, 11, 0, 79, 6, 24, 0.0f, 0, 32}},
    {28, {2, 1, 12, 0, 12, 27, 24, 12, 90.0f, 0, 116}},
    {30, {0, 24, 12, 25, 12, 31, 1, 12, 270.0f, 0, 33}},
    {30, {0, 21, 1, 21, 0, 40, 16, 24, 0.0f, 0, 34}},
    {30, {0, 9, 15, 9, 16, 30, 18, 12, 180.0f, 1, 198}},
    {30, {0, 18, 12, 18, 13, 30, 9, 15, 180.0f, 1, 199}},
    {31, {0, 1, 12, 0, 12, 30, 24, 12, 90.0f, 0, 35}},
    {31, {2, 24, 12, 25, 12, 32, 1, 12, 270.0f, 0, 117}},
    {31, {2, 19, 1, 19, 0, 41, 12, 24, 0.0f, 0, 118}},
    {32, {2, 10, 24, 10, 25, 22, 16, 1, 180.0f, 0, 119}},
    {32, {2, 1, 12, 0, 12, 31, 24, 12, 90.0f, 0, 120}},
    {32, {2, 24, 12, 25, 12, 33, 1, 12, 270.0f, 0, 121}},
    {32, {2, 14, 1, 14, 0, 42, 12, 24, 0.0f, 0, 122}},
    {33, {0, 24, 12, 25, 12, 34, 1, 16, 270.0f, 0, 36}},
    {33, {2, 1, 12, 0, 12, 32, 24, 12, 90.0f, 0, 123}},
    {33, {2, 12, 1, 12, 0, 43, 12, 24, 0.0f, 0, 124}},
    {34, {0, 1, 16, 0, 16, 33, 24, 12, 90.0f, 0, 37}},
    {34, {2, 19, 24, 19, 25, 24, 12, 1, 180.0f, 0, 125}},
    {34, {2, 24, 12, 25, 12, 35, 1, 12, 270.0f, 0, 126}},
    {34, {2, 14, 1, 14, 0, 44, 12, 24, 0.0f, 0, 127}},
    {35, {0, 24, 0, 25, 0, 36, 1, 1, 270.0f, 0, 38}},
    {35, {0, 10, 1, 10, 0, 46, 12, 24, 0.0f, 0, 39}},
    {35, {2, 1, 12, 0, 12, 34, 24, 12, 90.0f, 0, 128}},
    {36, {0, 1, 1, 0, 1, 35, 24, 0, 90.0f, 0, 40}},
    {36, {0, 24, 3, 25, 3, 37, 1, 1, 270.0f, 0, 41}},
    {37, {0, 1, 1, 0, 1, 36, 24, 3, 90.0f, 0, 42}},
    {37, {2, 20, 24, 20, 25, 27, 22, 1, 180.0f, 0, 129}},
    {37, {0, 8, 17, 8, 18, 37, 21, 15, 180.0f, 1, 207}},
    {40, {0, 16, 24, 16, 25, 30, 21, 1, 180.0f, 0, 43}},
    {40, {0, 24, 12, 25, 12, 41, 1, 6, 270.0f, 0, 44}},
    {40, {0, 4, 4, 3, 4, 40, 12, 11, 90.0f, 1, 208}},
    {41, {0, 1, 6, 0, 6, 40, 24, 12, 90.0f, 0, 45}},
    {41, {0, 8, 1, 8, 0, 51, 5, 24, 0.0f, 0, 46}},
    {41, {0, 24, 20, 25, 20, 42, 1, 12, 270.0f, 0, 90}},
    {41, {2, 12, 24, 12, 25, 31, 19, 1, 180.0f, 0, 130}},
    {42, {0, 24, 12, 25, 12, 43, 1, 12, 270.0f, 0, 47}},
    {42, {0, 23, 1, 23, 0, 52, 12, 24, 0.0f, 0, 48}},
    {42, {0, 1, 12, 0, 12, 41, 24, 20, 90.0f, 0, 91}},
    {42, {2, 12, 24, 12, 25, 32, 14, 1, 180.0f, 0, 132}},
    {43, {0, 1, 12, 0, 12, 42, 24, 12, 90.0f, 0, 49}},
    {43, {0, 24, 13, 25, 13, 44, 1, 12, 270.0f, 0, 50}},
    {43, {0, 12, 1, 12, 0, 53, 12, 24, 0.0f, 0, 51}},
    {43, {2, 12, 24, 12, 25, 33, 12, 1, 180.0f, 0, 134}},
    {44, {0, 1, 12, 0, 12, 43, 24, 13, 90.0f, 0, 52}},
    {44, {0, 12, 1, 12, 0, 54, 8, 24, 0.0f, 0, 53}},
    {44, {0, 2, 1, 2, 0, 54, 3, 24, 0.0f, 0, 54}},
    {44, {2, 12, 24, 12, 25, 34, 14, 1, 180.0f, 0, 135}},
    {46, {0, 12, 24, 12, 25, 35, 10, 1, 180.0f, 0, 55}},
    {46, {2, 24, 5, 25, 5, 47, 1, 7, 270.0f, 0, 136}},
    {46, {2, 24, 21, 25, 21, 47, 1, 21, 270.0f, 0, 137}},
    {46, {2, 16, 1, 16, 0, 56, 10, 24, 0.0f, 0, 138}},
    {47, {0, 24, 6, 25, 6, 48, 1, 6, 270.0f, 0, 56}},
    {47, {0, 24, 17, 25, 17, 48, 1, 24, 270.0f, 0, 57}},
    {47, {2, 1, 7, 0, 7, 46, 24, 5, 90.0f, 0, 139}},
    {47, {2, 1, 21, 0, 21, 46, 24, 21, 90.0f, 0, 140}},
    {48, {0, 1, 6, 0, 6, 47, 24, 6, 90.0f, 0, 58}},
    {48, {0, 1, 24, 0, 24, 47, 24, 17, 90.0f, 0, 59}},
    {48, {2, 24, 12, 25, 12, 49, 1, 2, 270.0f, 0, 141}},
    {49, {2, 1, 2, 0, 2, 48, 24, 12, 90.0f, 0, 142}},
    {51, {0, 5, 24, 5, 25, 41, 8, 1, 180.0f, 0, 60}},
    {51, {0, 24, 14, 25, 14, 52, 1, 17, 270.0f, 0, 61}},
    {51, {2, 11, 1, 11, 0, 61, 8, 24, 0.0f, 0, 143}},
    {52, {0, 12, 24, 12, 25, 42, 23, 1, 180.0f, 0, 62}},
    {52, {0, 1, 17, 0, 17, 51, 24, 14, 90.0f, 0, 63}},
    {52, {0, 24, 8, 25, 8, 53, 1, 14, 270.0f, 0, 64}},
    {53, {0, 12, 24, 12, 25, 43, 12, 1, 180.0f, 0, 65}},
    {53, {0, 1, 14, 0, 14, 52, 24, 8, 90.0f, 0, 66}},
    {54, {0, 8, 24, 8, 25, 44, 12, 1, 180.0f, 0, 67}},
    {54, {0, 3, 24, 3, 25, 44, 2, 1, 180.0f, 0, 68}},
    {54, {0, 13, 1, 13, 0, 64, 12, 24, 0.0f, 0, 69}},
    {56, {0, 20, 1, 20, 0, 65, 24, 23, 0.0f, 0, 70}},
    {56, {2, 10, 24, 10, 25, 46, 16, 1, 180.0f, 0, 144}},
    {56, {2, 24, 25, 25, 25, 59, 1, 25, 270.0f, 0, 145}},
    {56, {0, 6, 15, 6, 16, 101, 3, 0, 180.0f, -1, 215}},
    {59, {2, 1, 25, 0, 25, 56, 24, 25, 90.0f, 0, 146}},
    {61, {0, 24, 17, 25, 17, 62, 1, 21, 270.0f, 0, 71}},
    {61, {2, 8, 24, 8, 25, 51, 11, 1, 180.0f, 0, 147}},
    {61, {0, 24, 5, 25, 5, 62, 1, 10, 270.0f, 0, 92}},
    {62, {0, 1, 21, 0, 21, 61, 24, 17, 90.0f, 0, 72}},
    {62, {0, 24, 6, 25, 6, 63, 1, 12, 270.0f, 0, 73}},
    {62, {0, 1, 10, 0, 10, 61, 24, 5, 90.0f, 0, 93}},
    {62, {2, 18, 6, 18, 7, 0, 0, 0, 180.0f, 3, 227}},
    {63, {0, 1, 12, 0, 12, 62, 24, 6, 90.0f, 0, 74}},
    {63, {0, 24, 12, 25, 12, 64, 1, 12, 270.0f, 0, 75}},
    {64, {0, 12, 24, 12, 25, 54, 13, 1, 180.0f, 0, 76}},
    {64, {0, 1, 12, 0, 12, 63, 24, 12, 90.0f, 0, 77}},
    {64, {2, 24, 12, 25, 12, 65, 1, 12, 270.0f, 0, 148}},
    {64, {2, 12, 1, 12, 0, 74, 7, 24, 0.0f, 0, 149}},
    {65, {0, 24, 23, 24, 24, 56, 20, 1, 180.0f, 0, 78}},
    {65, {0, 24, 19, 25, 19, 66, 1, 16, 270.0f, 0, 79}},
    {65, {2, 1, 12, 0, 12, 64, 24, 12, 90.0f, 0, 150}},
    {65, {2, 17, 1, 17, 0, 76, 17, 24, 0.0f, 0, 151}},
    {65, {2, 5, 1, 5, 0, 76, 7, 24, 0.0f, 0, 152}},
    {65, {2, 20, 5, 20, 6, 0, 0, 0, 180.0f, 3, 228}},
    {66, {0, 1, 16, 0, 16, 65, 24, 19, 90.0f, 0, 80}},
    {66, {0, 24, 12, 25, 12, 67, 1, 12, 270.0f, 0, 81}},
    {66, {0, 22, 23, 22, 24, 66, 13, 14, 180.0f, 1, 200}},
    {66, {0, 13, 14, 13, 15, 66, 22, 23, 180.0f, 1, 201}},
    {67, {0, 1, 12, 0, 12, 66, 24, 12, 90.0f, 0, 82}},
    {67, {2, 24, 12, 25, 12, 68, 1, 12, 270.0f, 0, 153}},
    {68, {0, 24, 22, 25, 22, 69, 1, 19, 270.0f, 0, 83}},
    {68, {0, 24, 6, 25, 6, 69, 1, 3, 270.0f, 0, 84}},
    {68, {2, 1, 12, 0, 12, 67, 24, 12, 90.0f, 0, 154}},
    {69, {0, 1, 19, 0, 19, 68, 24, 22, 90.0f, 0, 85}},
    {69, {0, 1, 3, 0, 3, 68, 24, 6, 90.0f, 0, 86}},
    {72, {0, 21, 6, 22, 6, 74, 6, 19, 270.0f, 0, 87}},
    {72, {0, 7, 10, 7, 11, 72, 15, 14, 180.0f, 1, 202}},
    {72, {0, 15, 14, 15, 15, 72, 7, 10, 180.0f, 1, 203}},
    {74, {0, 6, 19, 5, 19, 72, 21, 6, 90.0f, 0, 88}},
    {74, {2, 7, 24, 7, 25, 64, 12, 1, 180.0f, 0, 155}},
    {74, {0, 9, 4, 8, 4, 74, 12, 11, 90.0f, 1, 209}},
    {74, {4, 20, 18, 20, 19, 102, 3, 0, 180.0f, -1, 218}},
    {76, {2, 17, 24, 17, 25, 65, 17, 1, 180.0f, 0, 156}},
    {76, {2, 7, 24, 7, 25, 65, 5, 1, 180.0f, 0, 157}},
    {76, {3, 21, 21, 21, 22, 103, 3, 0, 180.0f, -1, 221}},
    {79, {0, 6, 24, 6, 25, 28, 11, 1, 180.0f, 0, 89}},
    {79, {0, 18, 6, 18, 7, 79, 13, 11, 180.0f, 1, 204}},
    {79, {0, 13, 11, 13, 12, 79, 18, 6, 180.0f, 1, 205}},
    {80, {0, 20, 4, 21, 4, 36, 14, 5, 270.0f, 0, 222}},
    {82, {0, 24, 13, 25, 13, 83, 1, 11, 270.0f, 0, 158}},
    {82, {0, 14, 1, 14, 0, 85, 11, 24, 0.0f, 0, 159}},
    {82, {0, 24, 24, 25, 24, 83, 1, 24, 270.0f, 0, 186}},
    {83, {0, 1, 11, 0, 11, 82, 24, 13, 90.0f, 0, 160}},
    {83, {0, 24, 8, 25, 8, 84, 1, 14, 270.0f, 0, 161}},
    {83, {0, 14, 1, 14, 0, 86, 12, 24, 0.0f, 0, 162}},
    {83, {0, 1, 24, 0, 24, 82, 24, 24, 90.0f, 0, 187}},
    {83, {0, 24, 25, 25, 25, 84, 1, 21, 270.0f, 0, 188}},
    {84, {0, 1, 14, 0, 14, 83, 24, 8, 90.0f, 0, 163}},
    {84, {0, 19, 1, 19, 0, 87, 8, 24, 0.0f, 0, 164}},
    {84, {0, 1, 21, 0, 21, 83, 24, 25, 90.0f, 0, 189}},
    {84, {0, 24, 1, 24, 0, 87, 25, 24, 0.0f, 0, 190}},
    {85, {0, 11, 24, 11, 25, 82, 14, 1, 180.0f, 0, 165}},
    {85, {0, 24, 11, 25, 11, 86, 1, 13, 270.0f, 0, 166}},
    {85, {0, 16, 1, 16, 0, 88, 14, 24, 0.0f, 0, 167}},
    {86, {0, 12, 24, 12, 25, 83, 14, 1, 180.0f, 0, 168}},
    {86, {0, 1, 13, 0, 13, 85, 24, 11, 90.0f, 0, 169}},
    {86, {0, 24, 13, 25, 13, 87, 1, 15, 270.0f, 0, 170}},
    {86, {0, 19, 1, 19, 0, 89, 12, 24, 0.0f, 0, 171}},
    {87, {0, 8, 24, 8, 25, 84, 19, 1, 180.0f, 0, 172}},
    {87, {0, 1, 15, 0, 15, 86, 24, 13, 90.0f, 0, 173}},
    {87, {0, 9, 1, 9, 0, 90, 13, 24, 0.0f, 0, 174}},
    {87, {0, 25, 24, 25, 25, 84, 24, 1, 180.0f, 0, 191}},
    {88, {0, 14, 24, 14, 25, 85, 16, 1, 180.0f, 0, 175}},
    {88, {0, 24, 14, 25, 14, 89, 1, 13, 270.0f, 0, 176}},
    {89, {0, 12, 24, 12, 25, 86, 19, 1, 180.0f, 0, 177}},
    {89, {0, 1, 13, 0, 13, 88, 24, 14, 90.0f, 0, 178}},
    {89, {0, 24, 13, 25, 13, 90, 1, 16, 270.0f, 0, 179}},
    {89, {0, 12, 1, 12, 0, 91, 12, 24, 0.0f, 0, 180}},
    {90, {0, 13, 24, 13, 25, 87, 9, 1, 180.0f, 0, 181}},
    {90, {0, 1, 16, 0, 16, 89, 24, 13, 90.0f, 0, 182}},
    {91, {0, 12, 24, 12, 25, 89, 12, 1, 180.0f, 0, 183}},
    {99, {0, 3, -1, 3, -2, 22, 13, 11, 0.0f, -1, -1}},
    {100, {0, 3, -1, 3, -2, 13, 17, 9, 0.0f, -1, -1}},
    {101, {0, 3, -1, 3, -2, 56, 6, 15, 0.0f, -1, -1}},
    {102, {0, 3, -1, 3, -2, 74, 20, 18, 0.0f, -1, -1}},
    {102, {0, 2, -1, 2, -2, 74, 20, 18, 0.0f, -1, -1}},
    {103, {0, 2, -1, 2, -2, 76, 21, 21, 0.0f, -1, -1}},
};
// clang-format on

using DoorTable = QUJWARPDOOR[QUJ_WARP_DOOR_MAPS][QUJ_WARP_DOORS_PER_MAP];

// A function cannot return a plain array, so the struct carries the table out of BuildDoorTable.
struct DoorTableBox {
  DoorTable doors;
};

// Spreads the flat rows into a grid of maps and slots. A row's slot is its rank among the rows of
// the same map, so the order of kDoors decides which door a search meets first. Map 12 has the
// most rows, eight, and the highest map number is 103, so the two table sizes must be at least 8
// and 104.
constexpr DoorTableBox BuildDoorTable() {
  DoorTableBox t{};
  // Every slot is first marked unused with state -1 and key -1. Zero filling would not do, because
  // 0 is a state and a key that real doors have.
  for (auto& map : t.doors)
    for (QUJWARPDOOR& d : map) d = QUJWARPDOOR{-1, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0, -1};
  // The next free slot of each map. The rows of one map therefore need not stand together in
  // kDoors.
  int32_t used[QUJ_WARP_DOOR_MAPS] = {};
  for (const DoorRow& r : kDoors) t.doors[r.map][used[r.map]++] = r.door;
  return t;
}

// Door states change at run time (keys, statue gates) and stay changed until the program ends.
DoorTableBox doorTable = BuildDoorTable();

// Shared path of the furniture changes. Despite its name, slot receives what the matching item
// getter returned; it is evaluated as an argument, before the setter runs, and so belongs to the
// furniture being replaced. The room change is started first, then the old item is handed to the
// player code, and only then is the new number n stored. The setter's result is ignored.
void ChangeFurniture(int32_t slot, int32_t (*setter)(int32_t), int32_t n) {
  qujReenterRoom();
  qujPlayerSetFortuneBefore(slot);
  setter(n);
}

}  // namespace

// Gives direct, writable access to the live table. The pointer leads to QUJ_WARP_DOORS_PER_MAP
// slots, used or not, so callers have to test the state of each one. A map number out of range,
// negative ones included, gives null.
QUJWARPDOOR* qujWarpDoorGetMapDoors(int32_t map) {
  if (map < 0 || map >= QUJ_WARP_DOOR_MAPS) return nullptr;
  return doorTable.doors[map];
}

// Finds the door whose trigger is the given cell and returns it only if it can be used now. Null
// means a bad map number, no door at the cell or a door that is shut. The result points into the
// live table, so a later state change shows through it.
const QUJWARPDOOR* qujWarpDoorGetAtCell(int32_t map, int32_t x, int32_t z) {
  const QUJWARPDOOR* doors = qujWarpDoorGetMapDoors(map);
  if (doors == nullptr) return nullptr;
  for (int32_t i = 0; i < QUJ_WARP_DOORS_PER_MAP; i++) {
    const QUJWARPDOOR& d = doors[i];
    // The state test must stay: unused slots have trigger cell 0, 0 and would otherwise match a
    // player standing there. A negative coordinate cannot serve as the mark for an unused slot,
    // since the doors of maps 99 to 103 have trigger z -1.
    if (d.state == QUJ_DOOR_NONE || d.triggerX != x || d.triggerZ != z) continue;
    GxoPrintf("WARP DOOR!!!\n");
    // The weekday comes from the game's own clock, not from the system's, and is read anew at each
    // hit, so a door shut for the day opens again once the game day changes.
    const int32_t weekday = kmwemGetDayOfWeek(kmwemGetGameTime());
    // A shut door ends the search at once; a second door on the same cell further down the table
    // would not be tried.
    if (d.state == QUJ_DOOR_CLOSED) return nullptr;
    if (d.state == QUJ_DOOR_CLOSED_TUESDAY && weekday == kTuesday) return nullptr;
    if (d.state == QUJ_DOOR_CLOSED_THURSDAY && weekday == kThursday) return nullptr;
    return &d;
  }
  return nullptr;
}

// Marks the doors with this key as opened, whatever their state was. This also replaces a weekday
// state, so such a door no longer depends on the day. An unknown key changes nothing.
void qujWarpDoorOpen(int32_t key) {
  for (auto& map : doorTable.doors) {
    for (QUJWARPDOOR& d : map) {
      if (d.state == QUJ_DOOR_NONE || d.key != key) continue;
      d.state = QUJ_DOOR_OPENED_BY_KEY;
      // Leaves only the slots of this map; the search goes on with the next map. At most one door
      // per map is opened, but a key used on several maps opens one on each. Key -1, shared by the
      // doors of maps 99 to 103, would do that.
      break;
    }
  }
}

// Shows or hides the object that stands for a door, and only on the map the player is on; a key
// from another map has no effect. The table is not changed, so visibility has no influence on
// whether qujWarpDoorGetAtCell lets the player through.
void qujWarpDoorSetVisible(int32_t key, uint8_t visible) {
  const QUJWARPDOOR* doors = qujWarpDoorGetMapDoors(kmwemGetPlayerMapID());
  if (doors == nullptr) return;
  for (int32_t i = 0; i < QUJ_WARP_DOORS_PER_MAP; i++) {
    const QUJWARPDOOR& d = doors[i];
    if (d.state == QUJ_DOOR_NONE || d.key != key) continue;
    // The object is looked up by the door's object cell, not by its trigger. The two differ: for
    // key 206 the object is at 9, 10 and the trigger at 9, 11. A negative result means that no
    // object was found there.
    const qujObjectID object = qujObjectFindAtCell(d.objectX, d.objectZ);
    if (object >= 0) qujObjectSetVisible(object, visible);
    return;
  }
}

// Reports the map and object cell of the door with this key. The outputs stay untouched when no
// door has the key, so the caller should set them beforehand to a value it can recognise. The
// search does not stop at a hit, so with a repeated key the last door in table order wins.
void qujWarpDoorFindByKey(int32_t key, int32_t* map, int32_t* x, int32_t* z) {
  for (int32_t m = 0; m < QUJ_WARP_DOOR_MAPS; m++) {
    for (const QUJWARPDOOR& d : doorTable.doors[m]) {
      if (d.state == QUJ_DOOR_NONE || d.key != key) continue;
      *map = m;
      *x = d.objectX;
      *z = d.objectZ;
    }
  }
}

// Same search and same rules as qujWarpDoorFindByKey, but it reports the cell that sets the door
// off. Key 206 gives map 1 and cell 9, 11 here, against 9, 10 there.
void qujWarpDoorFindTriggerByKey(int32_t key, int32_t* map, int32_t* x, int32_t* z) {
  for (int32_t m = 0; m < QUJ_WARP_DOOR_MAPS; m++) {
    for (const QUJWARPDOOR& d : doorTable.doors[m]) {
      if (d.state == QUJ_DOOR_NONE || d.key != key) continue;
      *map = m;
      *x = d.triggerX;
      *z = d.triggerZ;
    }
  }
}

// Stops at the first flag that is not exactly 1, so any other value counts as not placed.
int32_t qujAreAllStatuesPlaced() {
  for (int32_t n = 0; n < kStatueCount; n++)
    if (kmwemGetStatueFlag(n) != 1) return 0;
  return 1;
}

// Gives the statue gates of all maps the same state, overwriting one set by qujWarpDoorOpen; the
// later call wins. Do not pass QUJ_DOOR_NONE: the gates would then count as unused slots, and this
// function would skip them from then on.
void qujSetStatueGateState(int32_t state) {
  for (auto& map : doorTable.doors)
    for (QUJWARPDOOR& d : map)
      if (d.type == QUJ_DOOR_TYPE_STATUE_GATE && d.state != QUJ_DOOR_NONE) d.state = state;
}

// Loads the field again with the player on the same spot and facing the same way, so that a change
// to the room can take effect. The position is read before the change is set up and handed back as
// the start position before the change is started.
void qujReenterRoom() {
  qujPlayerPlayMotion(1, 1);
  float pos[3];
  qujPlayerGetWorldPos(pos);
  // The heading is converted to degrees, for instance pi / 2 to 90.
  qujChangeField(-1, 99, -1, -1, -1, -1, -1, -1, qujPlayerGetRotY() * 180.0f / kPi, 0);
  // Only x and z are carried over; the height in pos[1] is not.
  qujPlayerSetStartWorldPos(pos[0], pos[2]);
  qujStartFieldChange(1);
  // The event bit is added with an OR, so the other status flags stay as they are.
  kmStatusFlags |= KM_STATUS_EVENT;
}

// The eight functions from here on differ only in the getter and setter they pass. Both must
// belong to the same piece of furniture, or the old item reported would not be the one replaced.
void qujChangeFurnitureBed(int32_t n) { ChangeFurniture(kmqujGetFurnitureBedItem(), kmqujSetFurnitureBed, n); }
void qujChangeFurnitureFloor(int32_t n) { ChangeFurniture(kmqujGetFurnitureFloorItem(), kmqujSetFurnitureFloor, n); }
void qujChangeFurnitureCloset(int32_t n) { ChangeFurniture(kmqujGetFurnitureClosetItem(), kmqujSetFurnitureCloset, n); }
void qujChangeFurnitureStand(int32_t n) { ChangeFurniture(kmqujGetFurnitureStandItem(), kmqujSetFurnitureStand, n); }
void qujChangeFurnitureDesk(int32_t n) { ChangeFurniture(kmqujGetFurnitureDeskItem(), kmqujSetFurnitureDesk, n); }
void qujChangeFurnitureMirror(int32_t n) { ChangeFurniture(kmqujGetFurnitureMirrorItem(), kmqujSetFurnitureMirror, n); }
void qujChangeFurnitureWall(int32_t n) { ChangeFurniture(kmqujGetFurnitureWallItem(), kmqujSetFurnitureWall, n); }
void qujChangeFurnitureCurtain(int32_t n) {
  ChangeFurniture(kmqujGetFurnitureCurtainItem(), kmqujSetFurnitureCurtain, n);
}

// Needs both a listed map and enough height, and the map is tested first, so the position is not
// read elsewhere.
int32_t qujIsOnStarRock() {
  switch (kmwemGetPlayerMapID()) {
    // On each of these seven maps the door table has two doors that lead to each other within the
    // map. On map 9, key 192 goes from 7, 12 to 13, 11 and key 193 goes back. A new map of this
    // kind needs its number here as well as its rows.
    case 9:
    case 12:
    case 25:
    case 30:
    case 66:
    case 72:
    case 79: break;
    default: return 0;
  }
  float pos[3];
  qujPlayerGetWorldPos(pos);
  // Heights at or below the limit count, so -340 and -400 give 1 while -339 gives 0.
  return pos[1] <= -340.0f ? 1 : 0;
}

// Places one object with model 1681 at a fixed position, enlarged to one and a half times its size
// on all three axes. The id is not kept, so code that wants to change the object later must find
// it by other means.
void qujPutEventMapObject() {
  const qujObjectID object = qujObjectCreate(qujGetModelInfo(1681), GXO_MEM_SECTION, 6);
  // Creation can fail with a negative id, which must not reach the setters below; the map then
  // simply goes without the object.
  if (object < 0) return;
  // These are world units, not the cell numbers used in the door table.
  const K5WVector pos = {541.0f, -60.0f, 262.0f, 1.0f};
  const K5WVector scale = {1.5f, 1.5f, 1.5f, 1.0f};
  qujObjectSetPos(object, &pos);
  qujObjectSetScale(object, &scale);
}
