// The map object pool, its table and the map object task (see qujObject.h).
#include "game/field/qujObject.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/field/qujCamera.h"
#include "game/field/qujField.h"
#include "game/field/qujMap.h"
#include "game/field/qujPlayer.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoVariant.h"
#include "gxo/gxo3d/Gxo3DDebug.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/kmMain.h"
#include "k5w/K5WCollision.h"

// Keeps the pool of map objects: fixed slots that tie a row of the model table to a 3D object, a
// collision size and see-through settings. qujObjectCreate loads the model and fills a slot, with
// this table supplying the see-through switch and reference node; the accessors go by slot id and
// mostly fall back to defaults when the 3D object is gone. In each frame the task puts visible
// objects on the ground and moves their alpha towards the value that camera and player call for.
// State between frames lives in records, groundMemo and eventLastFrame.
const QUJOBJINFO qujObjInfoTable[QUJ_OBJINFO_COUNT + 1] = {
    {1399, "O001 TREE A1", 1, -1},
    {1400, "O002 TREE A2", 1, -1},
    {1401, "O004 TREE B1", 1, -1},
    {1402, "O005 TREE B2", 1, -1},
    {1403, "O007 TREE C1", 1, -1},
    {1404, "O008 TREE C2", 1, -1},
    {1405, "O010 TREE A Str", 1, -1},
    {1406, "O011 TREE A Crv", 1, -1},
    {1407, "O012 TREE B Str", 1, -1},
    {1408, "O013 TREE B Crv", 1, -1},
    {1409, "O014 JPN TREE A L", 1, -1},
    {1410, "O015 JPN TREE A M", 1, -1},
    {1411, "O016 JPN TREE A S", 1, -1},
    {1412, "O017 JPN TREE B L", 1, -1},
    {1413, "O018 JPN TREE B M", 1, -1},
    {1414, "O019 JPN TREE B S", 1, -1},
    {1415, "O020 PINE TREE L", 1, -1},
    {1416, "O021 PINE TREE M", 1, -1},
    {1417, "O022 PINE TREE S", 1, -1},
    {1418, "O025 FRUITS 0", 1, -1},
    {1419, "O026 FRUITS 1", 1, -1},
    {1420, "O033 GROW 0", 1, -1},
    {1421, "O034 GROW 1", 1, -1},
    {1422, "O035 GROW 2", 1, -1},
    {1423, "O050 DOOR", 1, -1},
    {1424, "O051 GRASS1", 1, -1},
    {1425, "O052 GRASS2", 1, -1},
    {1426, "O053 ROCK S", 1, -1},
    {1427, "O054 ROCK M", 1, -1},
    {1428, "O055 ROCK1", 1, -1},
    {1429, "O056 ROCK2", 1, -1},
    {1430, "O057 ROCK3", 1, -1},
    {1431, "O058 ROCK4", 1, -1},
    {1432, "O059 ROCK5", 1, -1},
    {1433, "O060 FLOWER1", 1, -1},
    {1434, "O061 FLOWER02", 1, -1},
    {1435, "O062 FLOWER03", 1, -1},
    {1436, "O063 FLOWER04", 1, -1},
    {1437, "O064 FLOWER05", 1, -1},
    {1438, "O065 FLOWER06", 1, -1},
    {1439, "O066 FLOWER07", 1, -1},
    {1440, "O067 FLOWER08", 1, -1},
    {1441, "O068 FLOWER09", 1, -1},
    {1442, "O069 FLOWER10", 1, -1},
    {1443, "O070 FLOWER11", 1, -1},
    {1444, "O071 FLOWER12", 1, -1},
    {1445, "O074 BAMBOO L", 1, -1},
    {1446, "O075 BAMBOO M", 1, -1},
    {1447, "O076 BAMBOO S", 1, -1},
    {1448, "O077 ROTTON TREE L", 1, -1},
    {1449, "O078 ROTTON TREE M", 1, -1},
    {1450, "O079 ROTTON TREE S", 1, -1},
    {1451, "O083 DESERT TREE L", 1, -1},
    {1452, "O084 DESERT TREE M", 1, -1},
    {1453, "O085 DESERT TREE S", 1, -1},
    {1454, "O086 BUSH A L", 1, -1},
    {1455, "O087 BUSH A M", 1, -1},
    {1456, "O088 BUSH A S", 1, -1},
    {1457, "O089 BUSH B L", 1, -1},
    {1458, "O090 BUSH B M", 1, -1},
    {1459, "O091 BUSH B S", 1, -1},
    {1460, "O092 TABLE ROCK A L", 1, -1},
    {1461, "O093 TABLE ROCK A M", 1, -1},
    {1462, "O094 TABLE ROCK A S", 1, -1},
    {1463, "O095 TABLE ROCK B L", 1, -1},
    {1464, "O096 TABLE ROCK B M", 1, -1},
    {1465, "O097 TABLE ROCK B S", 1, -1},
    {1466, "O099 DOOR B", 1, -1},
    {1467, "O100 PLATE1", 0, -1},
    {1468, "O101 PLATE MOGUYAN", 0, -1},
    {1469, "O102 PLATE3", 0, -1},
    {1470, "O103 PLATE KORIMOSA", 0, -1},
    {1471, "O104 PLATE5", 0, -1},
    {1472, "O105 PLATE DAVUZAR", 0, -1},
    {1473, "O106 PLATE DAHOO", 0, -1},
    {1474, "O107 PLATE8", 0, -1},
    {1475, "O108 PLATE SKUL", 0, -1},
    {1476, "O109 PLATE ROCK", 0, -1},
    {1477, "O110 PLATE STAR", 0, -1},
    {1478, "O111 PLATE ARROW", 0, -1},
    {1479, "O112 PLATE VONDARIM", 0, -1},
    {1480, "O113 PLATE MONITOR", 0, -1},
    {1481, "O114 PLATE HOSHIDAKE", 0, -1},
    {1482, "O115 PLATE DRIARD", 0, -1},
    {1483, "O116 PLATE DOUKUTSU", 0, -1},
    {1484, "O117 PLATE FISHING", 0, -1},
    {1485, "O118 PLATE BOTTLE MAIL", 0, -1},
    {1486, "O119 PLATE MIRROR", 0, -1},
    {1487, "O120 PLATE ANGEL KING", 0, -1},
    {1488, "O121 PLATE BED", 0, -1},
    {1489, "O122 PLATE IZUMI", 0, -1},
    {1492, "O130 WEEK ROCK S", 1, -1},
    {1493, "O131 WEEK ROCK M", 1, -1},
    {1494, "O132 WEEK ROCK T", 1, -1},
    {1495, "O133 WEEK ROCK W", 1, -1},
    {1496, "O134 WEEK ROCK F", 1, -1},
    {1497, "O140 star table red", 1, 2},
    {1498, "O141 star table blue", 1, 2},
    {1499, "O142 star table orange", 1, 2},
    {1500, "O143 star table yellow", 1, 2},
    {1501, "O144 star table pink", 1, 2},
    {1502, "O145 star table purple", 1, 2},
    {1503, "O146 star table green", 1, 2},
    {1504, "O150 player house", 1, 3},
    {1505, "O151 yorozuya varir", 1, 3},
    {1506, "O152 yorozuya doroz", 1, 3},
    {1507, "O153 biyouin", 0, 4},
    {1508, "O154 fukuya", 1, 3},
    {1509, "O160 MONITOR", 0, -1},
    {1511, "O180 GROW TREE A0", 0, -1},
    {1512, "O181 GROW TREE B0", 0, -1},
    {1513, "O182 GROW TREE C0", 0, -1},
    {1514, "O183 GROW TREE D0", 0, -1},
    {1515, "O184 GROW TREE E0", 0, -1},
    {1516, "O185 GROW TREE F0", 0, -1},
    {1517, "O186 GROW TREE G0", 0, -1},
    {1518, "O187 GROW TREE H0", 0, -1},
    {1519, "O190 GROW TREE A1", 0, -1},
    {1520, "O191 GROW TREE B1", 0, -1},
    {1521, "O192 GROW TREE C1", 0, -1},
    {1522, "O193 GROW TREE D1", 0, -1},
    {1523, "O194 GROW TREE E1", 0, -1},
    {1524, "O195 GROW TREE F1", 0, -1},
    {1525, "O196 GROW TREE G1", 0, -1},
    {1526, "O197 GROW TREE H1", 0, -1},
    {1527, "O200 GROW TREE A2", 0, -1},
    {1528, "O201 GROW TREE B2", 0, -1},
    {1529, "O202 GROW TREE C2", 0, -1},
    {1530, "O203 GROW TREE D2", 0, -1},
    {1531, "O204 GROW TREE E2", 0, -1},
    {1532, "O205 GROW TREE F2", 0, -1},
    {1533, "O206 GROW TREE G2", 0, -1},
    {1534, "O207 GROW TREE H2", 0, -1},
    {1535, "O210 GROW TREE A3", 0, -1},
    {1536, "O211 GROW TREE B3", 0, -1},
    {1537, "O212 GROW TREE C3", 0, -1},
    {1538, "O213 GROW TREE D3", 0, -1},
    {1539, "O214 GROW TREE E3", 0, -1},
    {1540, "O215 GROW TREE F3", 0, -1},
    {1541, "O216 GROW TREE G3", 0, -1},
    {1542, "O217 GROW TREE H3", 0, -1},
    {1543, "O220 GROW TREE A4", 0, -1},
    {1544, "O221 GROW TREE B4", 0, -1},
    {1545, "O222 GROW TREE C4", 0, -1},
    {1546, "O223 GROW TREE D4", 0, -1},
    {1547, "O224 GROW TREE E4", 0, -1},
    {1548, "O225 GROW TREE F4", 0, -1},
    {1549, "O226 GROW TREE G4", 0, -1},
    {1550, "O227 GROW TREE H4", 0, -1},
    {1551, "O230 GROW TREE A5", 0, -1},
    {1552, "O231 GROW TREE B5", 0, -1},
    {1553, "O232 GROW TREE C5", 0, -1},
    {1554, "O233 GROW TREE D5", 0, -1},
    {1555, "O234 GROW TREE E5", 0, -1},
    {1556, "O235 GROW TREE F5", 0, -1},
    {1557, "O236 GROW TREE G5", 0, -1},
    {1558, "O237 GROW TREE H5", 0, -1},
    {1559, "O300 MOGURA HALL", 0, -1},
    {1560, "O301 MOGURA BIG HALL", 0, -1},
    {1561, "O310 STATUE WOOD MARIAN", 0, -1},
    {1562, "O311 STATUE WOOD DAVUZAR", 0, -1},
    {1563, "O312 STATUE WOOD GAIKOTSU", 0, -1},
    {1564, "O313 STATUE WOOD CHIWAWA", 0, -1},
    {1565, "O314 STATUE WOOD HIYOPI", 0, -1},
    {1566, "O315 STATUE WOOD SAGASHI", 0, -1},
    {1567, "O316 STATUE WOOD CARAMEL", 0, -1},
    {1568, "O317 STATUE WOOD ZIZ", 0, -1},
    {1569, "O318 STATUE WOOD PENTAGON", 0, -1},
    {1570, "O319 STATUE WOOD SARAO", 0, -1},
    {1571, "O320 STATUE WOOD DORIADO Jr", 0, -1},
    {1572, "O321 STATUE WOOD KURERE", 0, -1},
    {1573, "O330 STATUE STONE MARIAN", 0, -1},
    {1574, "O331 STATUE STONE DAVUZAR", 0, -1},
    {1575, "O332 STATUE STONE GAIKOTSU", 0, -1},
    {1576, "O333 STATUE STONE CHIWAWA", 0, -1},
    {1577, "O334 STATUE STONE HIYOPI", 0, -1},
    {1578, "O335 STATUE STONE SAGASHI", 0, -1},
    {1579, "O336 STATUE STONE CARAMEL", 0, -1},
    {1580, "O337 STATUE STONE ZIZ", 0, -1},
    {1581, "O338 STATUE STONE PENTAGON", 0, -1},
    {1582, "O339 STATUE STONE SARAO", 0, -1},
    {1583, "O340 STATUE STONE DORIADO Jr", 0, -1},
    {1584, "O341 STATUE STONE KURERE", 0, -1},
    {1585, "O350 STATUE BRONZE MARIAN", 0, -1},
    {1586, "O351 STATUE BRONZE DAVUZAR", 0, -1},
    {1587, "O352 STATUE BRONZE GAIKOTSU", 0, -1},
    {1588, "O353 STATUE BRONZE CHIWAWA", 0, -1},
    {1589, "O354 STATUE BRONZE HIYOPI", 0, -1},
    {1590, "O355 STATUE BRONZE SAGASHI", 0, -1},
    {1591, "O356 STATUE BRONZE CARAMEL", 0, -1},
    {1592, "O357 STATUE BRONZE ZIZ", 0, -1},
    {1593, "O358 STATUE BRONZE PENTAGON", 0, -1},
    {1594, "O359 STATUE BRONZE SARAO", 0, -1},
    {1595, "O360 STATUE BRONZE DORIADO Jr", 0, -1},
    {1596, "O361 STATUE BRONZE KURERE", 0, -1},
    {1597, "O370 STATUE GOLD MARIAN", 0, -1},
    {1598, "O371 STATUE GOLD DAVUZAR", 0, -1},
    {1599, "O372 STATUE GOLD GAIKOTSU", 0, -1},
    {1600, "O373 STATUE GOLD CHIWAWA", 0, -1},
    {1601, "O374 STATUE GOLD HIYOPI", 0, -1},
    {1602, "O375 STATUE GOLD SAGASHI", 0, -1},
    {1603, "O376 STATUE GOLD CARAMEL", 0, -1},
    {1604, "O377 STATUE GOLD ZIZ", 0, -1},
    {1605, "O378 STATUE GOLD PENTAGON", 0, -1},
    {1606, "O379 STATUE GOLD SARAO", 0, -1},
    {1607, "O380 STATUE GOLD DORIADO Jr", 0, -1},
    {1608, "O381 STATUE GOLD KURERE", 0, -1},
    {1609, "O390 STATUE CRYSTAL MARIAN", 0, -1},
    {1610, "O391 STATUE CRYSTAL DAVUZAR", 0, -1},
    {1611, "O392 STATUE CRYSTAL GAIKOTSU", 0, -1},
    {1612, "O393 STATUE CRYSTAL CHIWAWA", 0, -1},
    {1613, "O394 STATUE CRYSTAL HIYOPI", 0, -1},
    {1614, "O395 STATUE CRYSTAL SAGASHI", 0, -1},
    {1615, "O396 STATUE CRYSTAL CARAMEL", 0, -1},
    {1616, "O397 STATUE CRYSTAL ZIZ", 0, -1},
    {1617, "O398 STATUE CRYSTAL PENTAGON", 0, -1},
    {1618, "O399 STATUE CRYSTAL SARAO", 0, -1},
    {1619, "O400 STATUE CRYSTAL DORIADO Jr", 0, -1},
    {1620, "O401 STATUE CRYSTAL KURERE", 0, -1},
    {1621, "O500 BEACH ROCK L", 1, -1},
    {1622, "O501 BEACH ROCK S", 1, -1},
    {1623, "O503 KINOKO L", 1, -1},
    {1624, "O504 KINOKO M", 1, -1},
    {1625, "O505 KINOKO S", 1, -1},
    {1626, "O506 GRAVE A", 1, -1},
    {1627, "O507 GRAVE B", 1, -1},
    {1628, "O508 WALL A L", 1, -1},
    {1629, "O509 WALL A S", 1, -1},
    {1630, "O510 WALL B L", 1, -1},
    {1631, "O511 WALL A S", 1, -1},
    {1632, "O512 WELL", 1, -1},
    {1633, "O513 ROTTON TREE M16", 1, -1},
    {1634, "O514 BIG WOOD M21", 1, 2},
    {1635, "O515 BIG WOOD M27", 1, 2},
    {1636, "O516 BIG STONE M32", 1, -1},
    {1637, "O517 CHAINA GATE M34", 1, 2},
    {1638, "O518 CHAINA LIGHTS M34", 0, -1},
    {1639, "O519 BIG STONE M52", 1, -1},
    {1640, "O523 ROTTON WOOD M16_1", 1, -1},
    {1641, "O523 ROTTON WOOD M16_2", 1, -1},
    {1642, "O525 BIG STONE M32_1", 1, 2},
    {1643, "O526 BIG STONE M32_2", 1, 2},
    {1644, "O527 BIG STONE M32_3", 1, 2},
    {1645, "O528 BIG STONE M52_1", 1, 2},
    {1646, "O529 BIG STONE M52_2", 1, 2},
    {1647, "O530 BIG STONE M52_3", 1, 2},
    {1648, "O531 BIG STONE M52_4", 1, 2},
    {1649, "O532 BIG STONE M52_5", 1, 2},
    {1650, "O533 BIG STONE M52_6", 1, 2},
    {1651, "O534 BIG STONE M52_7", 1, 2},
    {1652, "O535 STONE ARCHI", 1, -1},
    {1653, "O536 SKUL STONE ", 1, -1},
    {1654, "O537 ???? ", 1, -1},
    {1655, "O538 ???? ", 1, -1},
    {1656, "O539 ???? ", 1, -1},
    {1657, "O540 ???? ", 1, -1},
    {1658, "O541 ???? ", 1, -1},
    {1659, "O542 ???? ", 1, -1},
    {1672, "O556 m47 rock1", 1, 2},
    {1673, "O557 m47 rock2", 1, 2},
    {1674, "O558 m47 rock3", 1, 2},
    {1702, "R006 mat01", 0, -1},
    {1703, "R007 mat02", 0, -1},
    {1704, "R008 mat03", 0, -1},
    {1705, "R009 mat04", 0, -1},
    {1706, "R010 mat05", 0, -1},
    {1707, "O570 DOOR", 1, -1},
    {-1, nullptr, 0, -1},
};

namespace {

constexpr int32_t kArchiveGroup = 4;
constexpr int32_t kNameField = kGxoObjNameField;

// Record 0 is the spare record (id -1); slot i is record i + 1.
QUJOBJECT records[QUJ_OBJECT_MAX + 1];
// Carries the event flag over to the next frame, so that the task can see the one frame in which
// an event has just ended.
uint8_t eventLastFrame = 0;

// The last ground answer of each slot: a still object over a ground that has not changed asks the same
// question every frame, and the answer is kept instead of walking the ground's collision again.
struct GroundMemo {
  uint32_t stamp;  // the ground's shape stamp, 0: none kept
  uint32_t edits;  // the collision edit count
  int32_t ground;
  float at[3];
  float y;
};
GroundMemo groundMemo[QUJ_OBJECT_MAX];

// The height of the ground under pos (Gxo3DGetObjCollisionY's answer).
float GroundY(qujObjectID id, int32_t ground, const K5WVector& pos) {
  // The id indexes groundMemo directly, without the clamp of O, so it has to be a real slot. The
  // memo need not be cleared when a slot gets another object, because the answer depends on ground
  // and position and both are compared. An object set down off the ground costs two walks: the
  // first answer changes its y and with it the question.
  GroundMemo& m = groundMemo[id];
  const uint32_t stamp = Gxo3DGetObjCollisionStamp(ground);
  const uint32_t edits = K5WCollision__GetEditCount();
  const float at[3] = {pos.x, pos.y, pos.z};
  // Stamp 0 turns the memo off for this ground. The position is compared bit by bit, so the
  // slightest move asks again, and a changed edit count does the same after a collision edit.
  if (stamp != 0 && m.stamp == stamp && m.edits == edits && m.ground == ground && std::memcmp(m.at, at, sizeof at) == 0)
    return m.y;
  K5WVector hit;
  Gxo3DGetObjCollisionY(ground, &hit, &pos);
  m = {stamp, edits, ground, {at[0], at[1], at[2]}, hit.y};
  return hit.y;
}

// Turns an id into its record without a failure case: slot 0 is records[1], and -1 or an id out of
// range lands on the spare records[0]. That is why the accessors below need no range check of
// their own, but a setter called with a bad id does write to the spare.
QUJOBJECT& O(qujObjectID id) {
  if (id < -1 || id >= QUJ_OBJECT_MAX) id = -1;
  return records[id + 1];
}

// Leaves radius, alpha, referenceNode and seeThroughState as they were; qujObjectCreate sets those
// four itself right after.
void Reset(QUJOBJECT& o) {
  o.used = 0;
  o.visible = 1;
  o.object = -1;
  o.attachment = -1;
  o.groundFollow = 1;
  o.seeThrough = 1;
}

// The slot's 3D object, -1 when it has none.
int32_t Gxo(qujObjectID id) {
  const QUJOBJECT& o = O(id);
  // The used test matters because 3D objects can be released without the pool being told, as
  // Release3D does in a mode change; the record would still hold the old index.
  return o.object >= 0 && Gxo3DIsObjUsed(o.object) ? o.object : -1;
}

// 1497 to 1503 are the star tables and 1504 to 1508 the houses; both get wider limits in
// SeeThroughState.
bool StarTableOrHouse(int32_t model) { return model >= 1497 && model <= 1508; }

// The field's see-through switch: off on the star rocks while the player stands on top.
bool SeeThroughOff() {
  static constexpr int32_t kRockMaps[] = {9, 12, 25, 30, 66, 72, 79};
  const int32_t map = kmwemGetPlayerMapID();
  bool rock = false;
  for (int32_t m : kRockMaps) rock = rock || m == map;
  if (!rock) return false;
  K5WVector p;
  qujPlayerGetPos(&p);
  // Height runs towards negative y, so this is true at 340 units up or higher: -350 switches the
  // fading off, -300 does not.
  return p.y <= -340.0f;
}

float Dot3(const K5WVector& a, const K5WVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
K5WVector Sub3(const K5WVector& a, const K5WVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
float Len3(const K5WVector& v) { return std::sqrt(Dot3(v, v)); }
K5WVector Unit(const K5WVector& v) {
  const float l = Len3(v);
  // A zero vector comes back as it is instead of being divided by 0. That happens when the camera
  // or the object stands exactly on the player; the dot product is then 0.
  return l > 0.0f ? K5WVector{v.x / l, v.y / l, v.z / l, 0.0f} : v;
}

int32_t HalfIf(bool seen) { return seen ? QUJ_SEE_THROUGH_HALF : QUJ_SEE_THROUGH_OPAQUE; }

// Chooses how solid an object is drawn, from the camera c, its target l and the player p. The rule
// depends on the camera type. The object's place is its reference node when the model has that
// node, otherwise its origin. For types other than 2 the caller has already put l and p at camera
// height, and r follows below, so those tests are made on the flat.
int32_t SeeThroughState(qujObjectID id, const QUJOBJECT& o, int32_t type, const K5WVector& c, const K5WVector& l,
                        const K5WVector& p) {
  if (!o.seeThrough || SeeThroughOff()) return QUJ_SEE_THROUGH_OPAQUE;
  K5WVector r;
  if (o.referenceNode >= 0 && o.referenceNode < Gxo3DGetObjNodeCount(o.object))
    Gxo3DGetNodePos(o.object, o.referenceNode, &r);
  else
    Gxo3DGetObjTrs(o.object, &r);
  if (type == 4) {
    r.y = c.y;
    return HalfIf(Dot3(Sub3(l, c), Sub3(r, c)) > 0.0f && Dot3(Sub3(r, l), Sub3(l, c)) > 0.0f);
  }
  // Works with real heights: with the camera 300 units from the object, a player less than 150
  // from it makes it half transparent.
  if (type == 2) return HalfIf(Len3(Sub3(r, p)) < 0.5f * Len3(Sub3(c, r)));
  r.y = c.y;
  const int32_t model = qujObjectGetModelId(id);
  const bool big = StarTableOrHouse(model);
  // During an event the x distance does not count, so under camera type 0 an object close to the
  // camera in z is hidden however far it is to the side.
  const bool near = (kmStatusFlags & KM_STATUS_EVENT) != 0 || std::fabs(r.x - c.x) < (big ? 200.0f : 70.0f);
  // The dot product is not negative when the object lies on the camera's side of the player, at up
  // to 90 degrees, where it can stand in the view.
  int32_t state = HalfIf(Dot3(Unit(Sub3(c, p)), Unit(Sub3(r, p))) >= 0.0f);
  // Comes last because hidden outranks half. A tree 50 off in x and 80 in z is hidden; at 150 in x
  // it keeps the state from above, while a house at 150 and 180 is hidden.
  if (near && type == 0 && std::fabs(r.z - c.z) < (big ? 200.0f : 100.0f)) state = QUJ_SEE_THROUGH_HIDDEN;
  return state;
}

float SeeThroughAlpha(int32_t state) {
  switch (state) {
    case QUJ_SEE_THROUGH_HIDDEN: return 0.0f;
    case QUJ_SEE_THROUGH_HALF: return 0.6f;
    default: return 1.0f;
  }
}

// One frame of the alpha's way to the state's.
float StepAlpha(float alpha, int32_t state) {
  // Objects fade out at 0.04 a frame and come back at 0.02, so going from 1 to 0.6 takes about 10
  // frames and the way back about 20. fmin and fmax stop the last step on the goal itself; without
  // them alpha would swing around 0.6 and not settle.
  switch (state) {
    case QUJ_SEE_THROUGH_HIDDEN: return std::fmax(alpha - 0.04f, 0.0f);
    case QUJ_SEE_THROUGH_HALF:
      if (alpha < 0.6f) return std::fmin(alpha + 0.02f, 0.6f);
      if (alpha > 0.6f) return std::fmax(alpha - 0.04f, 0.6f);
      return alpha;
    default: return std::fmin(alpha + 0.02f, 1.0f);
  }
}

}  // namespace

void qujObjectStartUp() {
  // The spare record needs its defaults from here, as qujObjectTaskInit starts at slot 0 and does
  // not reach it.
  std::memset(static_cast<void*>(&records[0]), 0, sizeof records[0]);
  Reset(records[0]);
}

QUJOBJECT* qujObjectGet(qujObjectID id) { return &O(id); }

// Loads the model and its motions and ties them to the lowest free slot. A null row gives -1. When
// the 3D object cannot be made, a free slot is still taken, with a negative object index, and the
// accessors give their fallbacks, so a valid id does not prove that there is something to draw.
qujObjectID qujObjectCreate(const QUJMODELINFO* row, int32_t type, int32_t section) {
  if (row == nullptr) return -1;
  // One row more than the motion limit leaves room for the empty name that ends a full list. The
  // buffer is static, so two calls must not overlap.
  static char names[QUJ_MODEL_MOTION_MAX + 1][kNameField];
  int32_t n = 0;
  const int32_t limit = GxoIsBrowserMode() ? 1 : QUJ_MODEL_MOTION_MAX;
  for (; n < limit; n++) {
    const char* m = row->motion[n];
    if (m == nullptr || m[0] == '\0') break;
    std::strncpy(names[n], m, kNameField - 1);
    // strncpy writes no terminator when the name fills the field, so it is added by hand.
    names[n][kNameField - 1] = '\0';
  }
  std::memset(names[n], 0, kNameField);
  void* archive = nullptr;
  char path[160];
  std::snprintf(path, sizeof path, "%s%s", row->folder, row->model);
  // The folder's archive is read when the model file is neither in a registered list nor cached. A
  // failed load does not stop the creation, which goes on without the archive.
  if (GxoFindCTList(path) < 0 && !Gxo3DIsModelCached(row->id, 0)) {
    const size_t len = std::strlen(row->folder);
    // Drops the folder's closing slash to name the archive: a folder x/c001/ gives x/c001.cto. The
    // length test keeps an empty folder from wrapping to a negative length.
    std::snprintf(path, sizeof path, "%.*s.cto", static_cast<int>(len > 0 ? len - 1 : 0), row->folder);
    archive = GxoLoadFile(path, GXO_MEM_SECTION, 0);
    if (archive != nullptr) GxoEntryCTList(archive, kArchiveGroup);
  }
  const int32_t object = Gxo3DCreateObject(row->model, row->folder, row->id, type, section);
  if (object >= 0) Gxo3DLoadObjMotions(object, names[0], row->folder, type, section);
  qujObjectID slot = -1;
  for (qujObjectID i = 0; i < QUJ_OBJECT_MAX; i++)
    if (!O(i).used) {
      slot = i;
      break;
    }
  if (slot < 0) {
    GxoPrintf("[QUJOBJECT] QUJOBJECT BUFFER OVER!!\nERROR!!!!!!!!!\n");
    GxoPrintf("       error file %s.\n", row->model);
  }
  QUJOBJECT& o = O(slot);
  Reset(o);
  const QUJOBJINFO* info = qujObjInfoFind(row->id);
  o.used = 1;
  o.object = object;
  // This is the full collision width, in spite of the field's name; the getters halve it.
  o.radius = static_cast<float>(row->size);
  o.groundFollow = 1;
  o.seeThroughState = QUJ_SEE_THROUGH_OPAQUE;
  o.alpha = 1.0f;
  // Replaces the 1 that Reset put in: a model without a row in the table starts with fading off
  // and is kept opaque until qujObjectSetSeeThrough turns it on.
  o.seeThrough = info ? (info->seeThrough & 0xff) : 0;
  o.referenceNode = info ? info->referenceNode : -1;
  if (object >= 0) {
    Gxo3DSetObjSortNode(object, o.referenceNode);
    Gxo3DSetObjRender(object, 0);
  }
  if (archive != nullptr) {
    // Waits until model and motions have been loaded, since both can come from the archive. The
    // list is taken out before the memory is freed, so that no lookup finds entries of a freed
    // block.
    GxoReleaseCTList(kArchiveGroup);
    GxoFree(archive);
  }
  return slot;
}

int32_t qujObjectDelete(qujObjectID id) {
  QUJOBJECT& o = O(id);
  // Passes over an object that is already gone, so a second delete, or one after a full 3D
  // release, finds nothing more to release.
  if (Gxo(id) >= 0) Gxo3DReleaseObjectID(o.object);
  Reset(o);
  return 1;
}

// Gives the 3D object's index, not a model id, and checks just the slot; the object itself may
// have been released since. qujObjectGetModelId does check that.
int32_t qujObjectGetModel(qujObjectID id) {
  if (id < 0 || id >= QUJ_OBJECT_MAX || !O(id).used) return -1;
  return O(id).object;
}
int32_t qujObjectGetModelId(qujObjectID id) {
  const int32_t g = Gxo(id);
  return g >= 0 ? Gxo3DGetObjUserID(g) : -1;
}
uint8_t qujObjectIsUsed(qujObjectID id) { return O(id).used; }
// The flag does more than hide the picture: a hidden slot is passed over by the task's frame, has
// radius 0 and is not found by FindOnCell.
void qujObjectSetVisible(qujObjectID id, uint8_t visible) {
  O(id).visible = visible;
  if (Gxo(id) >= 0) Gxo3DSetObjVisible(O(id).object, visible);
}
uint8_t qujObjectIsVisible(qujObjectID id) { return O(id).visible; }
void qujObjectSetGroundFollow(qujObjectID id, int32_t on) { O(id).groundFollow = on & 0xff; }
int32_t qujObjectGetGroundFollow(qujObjectID id) { return O(id).groundFollow; }
void qujObjectSetSeeThrough(qujObjectID id, int32_t on) { O(id).seeThrough = on & 0xff; }
int32_t qujObjectGetSeeThrough(qujObjectID id) { return O(id).seeThrough; }

namespace {
// Shared by the three getters below. The fallback scale is 1 rather than 0, so a product with it,
// such as the radius, keeps its size when the 3D object is gone.
void GetOr(qujObjectID id, K5WVector* out, void (*get)(GxoObjID, K5WVector*), K5WVector fallback) {
  if (Gxo(id) >= 0)
    get(O(id).object, out);
  else
    *out = fallback;
}
}  // namespace

void qujObjectGetPos(qujObjectID id, K5WVector* out) { GetOr(id, out, Gxo3DGetObjTrs, {0, 0, 0, 1}); }
void qujObjectGetRot(qujObjectID id, K5WVector* out) { GetOr(id, out, Gxo3DGetObjRot, {0, 0, 0, 1}); }
void qujObjectGetScale(qujObjectID id, K5WVector* out) { GetOr(id, out, Gxo3DGetObjScl, {1, 1, 1, 1}); }
void qujObjectSetPos(qujObjectID id, const K5WVector* pos) {
  if (Gxo(id) >= 0) Gxo3DSetObjTrs(O(id).object, pos);
}
void qujObjectSetRot(qujObjectID id, const K5WVector* rot) {
  if (Gxo(id) >= 0) Gxo3DSetObjRot(O(id).object, rot);
}
void qujObjectSetScale(qujObjectID id, const K5WVector* scale) {
  if (Gxo(id) >= 0) Gxo3DSetObjScl(O(id).object, scale);
}
void qujObjectSetRender(qujObjectID id, int32_t stage) {
  if (Gxo(id) >= 0) Gxo3DSetObjRender(O(id).object, stage);
}
void qujObjectPlayMotion(qujObjectID id, int32_t motion, uint8_t loop) {
  if (Gxo(id) >= 0) Gxo3DPlayObjMotionEx(O(id).object, motion, loop, 1, 0.2f);
}
void qujObjectPlayMotionNoBlend(qujObjectID id, int32_t motion, uint8_t loop) {
  if (Gxo(id) >= 0) Gxo3DPlayObjMotion(O(id).object, motion, loop);
}
void qujObjectSetMotionFrame(qujObjectID id, float frame) {
  if (Gxo(id) >= 0) Gxo3DSetObjMotionFrame(O(id).object, frame);
}
float qujObjectGetMotionFrame(qujObjectID id) { return Gxo(id) >= 0 ? Gxo3DGetObjMotionFrame(O(id).object) : 0.0f; }
int32_t qujObjectGetMotionID(qujObjectID id) { return Gxo(id) >= 0 ? Gxo3DGetObjMotionID(O(id).object) : -1; }
uint8_t qujObjectIsMotionPlay(qujObjectID id) { return Gxo(id) >= 0 ? Gxo3DIsObjMotionPlay(O(id).object) : 0; }
float qujObjectGetMotionEnd(qujObjectID id, int32_t motion) {
  if (Gxo(id) < 0 || motion < 0 || motion >= Gxo3DGetObjNodeLimit()) return 0.0f;
  return Gxo3DGetObjMotionEnd(O(id).object, motion);
}
void qujObjectSetMotionLoop(qujObjectID id, uint8_t loop) {
  if (Gxo(id) >= 0) Gxo3DSetObjLoop(O(id).object, loop);
}
// Freezes the object in its last pose. Looping goes off first; with it on, playback could run past
// the end and start over. With no current motion (id -1) the frame is left alone.
void qujObjectStopAtMotionEnd(qujObjectID id) {
  const int32_t g = Gxo(id);
  if (g < 0) return;
  Gxo3DSetObjLoop(g, 0);
  const int32_t m = Gxo3DGetObjMotionID(g);
  if (m >= 0) Gxo3DSetObjMotionFrame(g, Gxo3DGetObjMotionEnd(g, m));
}
void qujObjectSetNodeVisible(qujObjectID id, int32_t node, uint8_t on) {
  const int32_t g = Gxo(id);
  if (g >= 0 && node >= 0 && node < Gxo3DGetObjNodeCount(g)) Gxo3DSetNodeDisp(g, node, on);
}
// Tries the node, then the object's origin, and ends at (0, 0, 0) when the 3D object is gone, so a
// bad node index does not leave the result unset.
void qujObjectGetNodePos(qujObjectID id, int32_t node, K5WVector* out) {
  const int32_t g = Gxo(id);
  if (g >= 0 && node >= 0 && node < Gxo3DGetObjNodeCount(g))
    Gxo3DGetNodePos(g, node, out);
  else
    qujObjectGetPos(id, out);
}
void qujObjectSetAlpha(qujObjectID id, float alpha) {
  // The stored value is where the task's fade starts from, so on a used and visible object a value
  // set here is pulled towards the see-through state from the next task frame on.
  O(id).alpha = alpha;
  if (Gxo(id) >= 0) Gxo3DSetObjAlpha(O(id).object, alpha);
}
void qujObjectSetNodeAlpha(qujObjectID id, int32_t node, float alpha) {
  const int32_t g = Gxo(id);
  if (g >= 0 && node >= 0 && node < Gxo3DGetObjNodeCount(g)) Gxo3DSetNodeAlpha(g, node, alpha);
}
float qujObjectGetAlpha(qujObjectID id) { return O(id).alpha; }
// Half the model's size times the x scale: size 40 at scale 1.5 gives 30. The y and z scales have
// no say, so an object stretched unevenly is measured by its x scale.
float qujObjectGetDebugRadius(qujObjectID id) {
  const QUJOBJECT& o = O(id);
  if (!o.visible) return 0.0f;
  K5WVector s;
  qujObjectGetScale(id, &s);
  return o.radius * 0.5f * s.x;
}
float qujObjectGetCollisionRadius(qujObjectID id) { return qujObjectGetDebugRadius(id); }
// Fetches position and radius with one look at the 3D object. For an unused slot pos stays
// unwritten, so do not rely on it when the result is 0; a hidden slot does write pos and still
// gives 0.
float qujObjectGetCollisionCircle(qujObjectID id, K5WVector* pos) {
  const QUJOBJECT& o = O(id);
  if (!o.used) return 0.0f;
  const int32_t g = Gxo(id);
  const GXOOBJECT* object = g >= 0 ? Gxo3DGetObject(g) : nullptr;
  *pos = object ? object->trs : K5WVector{0, 0, 0, 1};
  if (!o.visible) return 0.0f;
  return o.radius * 0.5f * (object ? object->scl.x : 1.0f);
}
// Without a live 3D object there is nothing left to wait for, so the answer is 1.
int32_t qujObjectCanRelease(qujObjectID id) { return Gxo(id) < 0 || Gxo3DIsObjectFree(O(id).object) ? 1 : 0; }

const QUJOBJINFO* qujObjInfoFind(qujModelID model) {
  if (model < 0) return nullptr;
  for (const QUJOBJINFO* r = qujObjInfoTable; r->model != -1; r++)
    if (r->model == model) return r;
  return nullptr;
}
int32_t qujObjInfoExists(qujModelID model) { return qujObjInfoFind(model) != nullptr; }
const char* qujObjInfoGetName(qujModelID model) {
  const QUJOBJINFO* r = qujObjInfoFind(model);
  return r ? r->name : nullptr;
}
int32_t qujObjInfoGetSeeThrough(qujModelID model) {
  const QUJOBJINFO* r = qujObjInfoFind(model);
  return r ? (r->seeThrough & 0xff) : 0;
}

// Goes from the cell to a 3D object and from there back to its slot. -1 means an empty cell, a
// model that the object table does not list, or an object outside the pool.
qujObjectID qujObjectFindAtCell(int32_t x, int32_t z) {
  const int32_t g = qujFindModelAtCell(x, z);
  if (g < 0 || !qujObjInfoExists(Gxo3DGetObjUserID(g))) return -1;
  for (qujObjectID i = 0; i < QUJ_OBJECT_MAX; i++)
    if (O(i).used && O(i).object == g) return i;
  return -1;
}
// Needs no slot, so it also answers for a listed model that is not in the pool.
int32_t qujObjInfoModelAtCell(int32_t x, int32_t z) {
  const int32_t g = qujFindModelAtCell(x, z);
  if (g < 0) return -1;
  const int32_t model = Gxo3DGetObjUserID(g);
  return qujObjInfoExists(model) ? model : -1;
}
// With several objects of the same model the lowest slot wins. The model must be a real id, since
// a used slot without a 3D object reports -1 and would match a search for -1.
qujObjectID qujObjectFindByModel(qujModelID model) {
  for (qujObjectID i = 0; i < QUJ_OBJECT_MAX; i++)
    if (O(i).used && qujObjectGetModelId(i) == model) return i;
  return -1;
}

namespace {
// Compares cells, not distances: x 100 lies in column 2, which runs from 78.4 to 117.6, so where
// in the cell the object stands does not matter. match is a plain function pointer, so the lambdas
// passed in cannot capture, and the wanted model travels as an argument.
qujObjectID FindOnCell(int32_t x, int32_t z, bool (*match)(int32_t model, int32_t wanted), int32_t wanted) {
  for (qujObjectID i = 0; i < QUJ_OBJECT_MAX; i++) {
    if (!O(i).used || !O(i).visible || !match(qujObjectGetModelId(i), wanted)) continue;
    K5WVector p;
    qujObjectGetPos(i, &p);
    int32_t cx, cz;
    qujWorldToGrid(&p, &cx, &cz);
    if (cx == x && cz == z) return i;
  }
  return -1;
}
}  // namespace

// Passes over hidden objects, so a signboard that is switched off is not found.
qujObjectID qujObjectFindSignboardAtCell(int32_t x, int32_t z) {
  return FindOnCell(
      x, z, [](int32_t model, int32_t) { return qujIsSignboardModel(model) != 0; }, 0);
}
qujObjectID qujObjectFindModelAtCell(int32_t x, int32_t z, qujModelID model) {
  return FindOnCell(
      x, z, [](int32_t m, int32_t wanted) { return m == wanted; }, model);
}

void qujObjectDebugPrint(qujObjectID id) {
  const QUJOBJECT& o = O(id);
  GxoPrintfLine("ID %d", static_cast<int>(id));
  if (!o.used) {
    GxoPrintfLine("NO USE");
    return;
  }
  GxoPrintfLine("use %d", o.used);
  const char* name = qujObjInfoGetName(qujObjectGetModelId(id));
  GxoPrintfLine("name %s", name ? name : "");
  K5WVector t, r, s;
  qujObjectGetPos(id, &t);
  qujObjectGetRot(id, &r);
  qujObjectGetScale(id, &s);
  GxoPrintfLine("  Trs %2.2f %2.2f %2.2f", double(t.x), double(t.y), double(t.z));
  GxoPrintfLine("  Rot %2.2f %2.2f %2.2f", double(r.x), double(r.y), double(r.z));
  GxoPrintfLine("  Scl %2.2f %2.2f %2.2f", double(s.x), double(s.y), double(s.z));
}

void qujObjectTaskInit() {
  for (qujObjectID i = 0; i < QUJ_OBJECT_MAX; i++) {
    // Clears the records but releases no 3D object, so whatever the slots held has to be released
    // by other means. The zeroed alpha stays until qujObjectCreate sets it to 1.
    std::memset(static_cast<void*>(&O(i)), 0, sizeof(QUJOBJECT));
    Reset(O(i));
  }
}

void qujObjectTaskExit() {}

void qujObjectTaskFrame() {
  K5WVector c, l, p;
  qujCameraGetPos(&c);
  qujCameraGetTarget(&l);
  qujPlayerGetPos(&p);
  const int32_t type = qujCameraGetType();
  // Levels target and player with the camera so that height plays no part in the see-through
  // tests; type 2 measures real distances and needs the true heights.
  if (type != 2) l.y = p.y = c.y;
  const bool eventNow = (kmStatusFlags & KM_STATUS_EVENT) != 0;
  // True for the one frame after an event ends. The event flag widens the hidden zone, so states
  // can change at a stroke; alpha then jumps to its goal instead of fading in view.
  const bool snap = eventLastFrame && !eventNow;
  const int32_t ground = qujFieldGetObject(QUJ_FIELD_OBJ_GROUND_COLLISION);
  const bool gridDebug = qujFieldGetState()->gridDebug != 0;
  for (qujObjectID i = 0; i < QUJ_OBJECT_MAX; i++) {
    QUJOBJECT& o = O(i);
    if (!o.used || !o.visible || Gxo(i) < 0) continue;
    if (o.groundFollow && ground >= 0) {
      K5WVector pos;
      Gxo3DGetObjTrs(o.object, &pos);
      // y is taken afresh from the ground, so the 2 units by which a signboard is lifted below do
      // not add up from frame to frame.
      pos.y = GroundY(i, ground, pos);
      if (qujIsSignboardModel(qujObjectGetModelId(i))) pos.y -= 2.0f;
      Gxo3DSetObjTrs(o.object, &pos);
    }
    if (gridDebug) {
      K5WVector pos;
      Gxo3DGetObjTrs(o.object, &pos);
      Gxo3DEntrySphere(&pos, qujObjectGetDebugRadius(i));
    }
    o.seeThroughState = SeeThroughState(i, o, type, c, l, p);
    if (snap)
      o.alpha = SeeThroughAlpha(o.seeThroughState);
    else
      o.alpha = StepAlpha(o.alpha, o.seeThroughState);
    Gxo3DSetObjAlpha(o.object, o.alpha);
  }
  eventLastFrame = eventNow ? 1 : 0;
}
