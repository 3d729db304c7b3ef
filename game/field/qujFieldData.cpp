// Field data files and the placement kind table (see qujFieldData.h).
#include "game/field/qujFieldData.h"

#include <cstdio>

#include "game/field/qujSeason.h"
#include "game/state/qujGrid.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoTask.h"
#include "gxo/kmGameImport.h"

// Model id, debug name, constant name, dummy flag.
const QUJFIELDKIND qujFieldKindTable[QUJ_FIELD_KIND_COUNT] = {
    {1399, "O001", "QX_CHR_O001", 0}, {1400, "O002", "QX_CHR_O002", 0}, {1401, "O003", "QX_CHR_O003", 0},
    {1402, "O004", "QX_CHR_O004", 0}, {1403, "O005", "QX_CHR_O005", 0}, {1404, "O006", "QX_CHR_O006", 0},
    {1418, "O020", "QX_CHR_O020", 0}, {1419, "O021", "QX_CHR_O021", 0}, {1420, "O022", "QX_CHR_O022", 0},
    {1421, "O023", "QX_CHR_O023", 0}, {1422, "O024", "QX_CHR_O024", 0}, {438, "DUMMY", "QX_CHR_I001", 1},
    {1424, "O026", "QX_CHR_O026", 0}, {1425, "O027", "QX_CHR_O027", 0}, {1426, "O028", "QX_CHR_O028", 0},
    {1427, "O029", "QX_CHR_O029", 0}, {1428, "O030", "QX_CHR_O030", 0}, {1429, "O031", "QX_CHR_O031", 0},
    {1430, "O032", "QX_CHR_O032", 0}, {1431, "O033", "QX_CHR_O033", 0}, {1432, "O034", "QX_CHR_O034", 0},
    {1433, "O035", "QX_CHR_O035", 0}, {1467, "O100", "QX_CHR_O100", 0}, {1469, "O102", "QX_CHR_O102", 0},
    {1471, "O104", "QX_CHR_O104", 0}, {1474, "O107", "QX_CHR_O107", 0}, {438, "DUMMY", "QX_CHR_I001", 1},
    {438, "DUMMY", "QX_CHR_I001", 1}, {1405, "O007", "QX_CHR_O007", 0}, {1406, "O008", "QX_CHR_O008", 0},
    {1407, "O009", "QX_CHR_O009", 0}, {1408, "O010", "QX_CHR_O010", 0}, {1409, "O011", "QX_CHR_O011", 0},
    {1410, "O012", "QX_CHR_O012", 0}, {1411, "O013", "QX_CHR_O013", 0}, {1412, "O014", "QX_CHR_O014", 0},
    {1413, "O015", "QX_CHR_O015", 0}, {1414, "O016", "QX_CHR_O016", 0}, {1415, "O017", "QX_CHR_O017", 0},
    {1416, "O018", "QX_CHR_O018", 0}, {1417, "O019", "QX_CHR_O019", 0}, {1434, "O036", "QX_CHR_O036", 0},
    {1435, "O037", "QX_CHR_O037", 0}, {1436, "O038", "QX_CHR_O038", 0}, {1437, "O039", "QX_CHR_O039", 0},
    {1438, "O040", "QX_CHR_O040", 0}, {1439, "O041", "QX_CHR_O041", 0}, {1440, "O042", "QX_CHR_O042", 0},
    {1441, "O043", "QX_CHR_O043", 0}, {1442, "O044", "QX_CHR_O044", 0}, {1443, "O045", "QX_CHR_O045", 0},
    {1444, "O046", "QX_CHR_O046", 0}, {1445, "O047", "QX_CHR_O047", 0}, {1446, "O048", "QX_CHR_O048", 0},
    {1447, "O049", "QX_CHR_O049", 0}, {1448, "O050", "QX_CHR_O050", 0}, {1449, "O051", "QX_CHR_O051", 0},
    {1450, "O052", "QX_CHR_O052", 0}, {1451, "O053", "QX_CHR_O053", 0}, {1452, "O054", "QX_CHR_O054", 0},
    {1453, "O055", "QX_CHR_O055", 0}, {1454, "O056", "QX_CHR_O056", 0}, {1455, "O057", "QX_CHR_O057", 0},
    {1456, "O058", "QX_CHR_O058", 0}, {1457, "O059", "QX_CHR_O059", 0}, {1458, "O060", "QX_CHR_O060", 0},
    {1459, "O061", "QX_CHR_O061", 0}, {1460, "O062", "QX_CHR_O062", 0}, {1461, "O063", "QX_CHR_O063", 0},
    {1462, "O064", "QX_CHR_O064", 0}, {1463, "O065", "QX_CHR_O065", 0}, {1464, "O066", "QX_CHR_O066", 0},
    {1465, "O067", "QX_CHR_O067", 0}, {1468, "O101", "QX_CHR_O101", 0}, {1470, "O103", "QX_CHR_O103", 0},
    {1472, "O105", "QX_CHR_O105", 0}, {1473, "O106", "QX_CHR_O106", 0}, {1475, "O108", "QX_CHR_O108", 0},
    {1476, "O109", "QX_CHR_O109", 0}, {1477, "O110", "QX_CHR_O110", 0}, {438, "DUMMY", "QX_CHR_I001", 1},
    {1479, "O112", "QX_CHR_O112", 0}, {1480, "O113", "QX_CHR_O113", 0}, {1481, "O114", "QX_CHR_O114", 0},
    {1482, "O115", "QX_CHR_O115", 0}, {1483, "O116", "QX_CHR_O116", 0}, {1484, "O117", "QX_CHR_O117", 0},
    {1485, "O118", "QX_CHR_O118", 0}, {1486, "O119", "QX_CHR_O119", 0}, {1487, "O120", "QX_CHR_O120", 0},
    {1488, "O121", "QX_CHR_O121", 0}, {1489, "O122", "QX_CHR_O122", 0}, {1621, "O254", "QX_CHR_O254", 0},
    {1622, "O255", "QX_CHR_O255", 0}, {1623, "O256", "QX_CHR_O256", 0}, {1624, "O257", "QX_CHR_O257", 0},
    {1625, "O258", "QX_CHR_O258", 0}, {1626, "O259", "QX_CHR_O259", 0}, {1627, "O260", "QX_CHR_O260", 0},
    {1628, "O261", "QX_CHR_O261", 0}, {1629, "O262", "QX_CHR_O262", 0}, {1630, "O263", "QX_CHR_O263", 0},
    {1631, "O264", "QX_CHR_O264", 0}, {1632, "O265", "QX_CHR_O265", 0}, {1633, "O266", "QX_CHR_O266", 0},
    {1638, "O271", "QX_CHR_O271", 0}, {1492, "O125", "QX_CHR_O125", 0}, {1493, "O126", "QX_CHR_O126", 0},
    {1494, "O127", "QX_CHR_O127", 0}, {1495, "O128", "QX_CHR_O128", 0}, {1496, "O129", "QX_CHR_O129", 0},
    {438, "DUMMY", "QX_CHR_I001", 1}, {438, "DUMMY", "QX_CHR_I001", 1}, {438, "DUMMY", "QX_CHR_I001", 1},
    {438, "DUMMY", "QX_CHR_I001", 1}, {1509, "O142", "QX_CHR_O142", 0}, {438, "DUMMY", "QX_CHR_I001", 1},
    {1655, "O288", "QX_CHR_O288", 0}, {1656, "O289", "QX_CHR_O289", 0}, {1657, "O290", "QX_CHR_O290", 0},
    {1658, "O291", "QX_CHR_O291", 0}, {1659, "O292", "QX_CHR_O292", 0}, {1660, "O293", "QX_CHR_O293", 0},
    {1661, "O294", "QX_CHR_O294", 0}, {1662, "O295", "QX_CHR_O295", 0}, {1663, "O296", "QX_CHR_O296", 0},
    {1666, "O299", "QX_CHR_O299", 0}, {1667, "O300", "QX_CHR_O300", 0}, {438, "DUMMY", "QX_CHR_I001", 0},
    {1510, "O143", "QX_CHR_O143", 0},
};

namespace {

// Joins two bytes low first, so the value does not depend on the machine's byte order or on p
// being aligned: bytes 34 12 (hex) give 0x1234. p must have two readable bytes.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The map's file "<name><map>.bin" in its season folder.
void FieldFilePath(int32_t map, const char* name, char* out) {
  // out must hold QUJ_PATH_MAX chars too, since the snprintf below writes up to that many into it.
  char dir[QUJ_PATH_MAX];
  qujGetMapSeasonDir(map, dir);
  const int n = snprintf(out, QUJ_PATH_MAX, "%s%s%d.bin", dir, name, static_cast<int>(map));
  // snprintf returns the length the whole text needs without its terminator, so n equal to
  // QUJ_PATH_MAX already means the last character was cut. Emptying out keeps a cut path from
  // naming a different file.
  if (n < 0 || n >= QUJ_PATH_MAX) out[0] = 0;  // a path that does not fit names no file
}

// Loads a file; size is the file's own size. The caller frees it when served from the disc.
void* LoadFieldFile(const char* path, uint32_t* size, bool* fromDisc) {
  // Where the file came from is noted straight after the load and handed back, because
  // FreeFieldFile needs it once the data has been used.
  void* data = GxoLoadFile(path, GXO_MEM_SECTION, 6);
  *fromDisc = GxoGetLoadFileCTGroup() == 0;
  *size = 0;
  // An unknown size becomes 0, so callers treat the file as short instead of reading past its end.
  if (data != nullptr && !GxoLoadedBlockSize(data, size)) *size = 0;
  return data;
}

// Every successful LoadFieldFile is paired with this call and the same fromDisc value. A block
// that did not come from the disc is left alone, as it is not the caller's to free.
void FreeFieldFile(void* data, bool fromDisc) {
  if (fromDisc) GxoFreeSectionMem(data);
}

// Shared loader for the two cell maps, which differ only in file name and in the grid function
// that takes the bytes. It works on the player's current map, so the player's map id must be set
// before the call.
int32_t LoadCellMap(const char* name, void (*apply)(const void*, int32_t)) {
  char path[QUJ_PATH_MAX];
  FieldFilePath(kmwemGetPlayerMapID(), name, path);
  uint32_t size = 0;
  bool fromDisc = false;
  void* data = LoadFieldFile(path, &size, &fromDisc);
  // Returns before apply runs, so a missing file leaves the grid's map untouched.
  if (data == nullptr) return -1;
  if (size < QUJ_CELL_MAP_FILE_SIZE) GxoPrintf("[FIELD DATA] short file %s: %u bytes\n", path, size);
  // Passes the smaller of the real size and 3,200. A 3,000 byte file passes 3,000, which is 37
  // full rows and 20 values of the next; a 5,000 byte file passes 3,200 and its tail is ignored.
  apply(data, size < QUJ_CELL_MAP_FILE_SIZE ? static_cast<int32_t>(size) : QUJ_CELL_MAP_FILE_SIZE);
  // Must follow apply, which reads from this block.
  FreeFieldFile(data, fromDisc);
  return 0;
}

}  // namespace

int32_t qujFieldKindGetModel(int32_t kind) {
  return kind >= 0 && kind < QUJ_FIELD_KIND_COUNT ? qujFieldKindTable[kind].model : -1;
}

// Walks all 1,600 records and changes only cells whose record asks for it, so the result is laid
// over what the grid already holds. A short buffer is refused before any cell is touched. The mode
// is a parameter so that a caller can choose how dummy kinds are treated.
int32_t qujApplyFieldData(const void* data, int32_t size, int32_t mode) {
  if (size < QUJ_FIELD_FILE_SIZE) return -1;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  int32_t changed = 0, badKinds = 0;
  for (int32_t x = 0; x < QUJ_GRID_SIZE; x++) {
    for (int32_t z = 0; z < QUJ_GRID_SIZE; z++) {
      // Cell (2, 5) is record 85 and starts at byte 850. The last cell, (39, 39), starts at 15,990
      // and ends exactly at the 16,000 bytes checked above.
      const uint8_t* r = bytes + (x * QUJ_GRID_SIZE + z) * QUJ_FIELD_RECORD_SIZE;
      // The signed cast makes the stored 0xFFFF read as -1.
      const int16_t kind = static_cast<int16_t>(U16(r + 2));
      // Tested before the range check so that an empty record is not counted as a bad kind. The
      // cell keeps its contents.
      if (kind == -1) continue;
      if (kind < 0 || kind >= QUJ_FIELD_KIND_COUNT) {
        badKinds++;
        continue;
      }
      // A record with both scales 0 changes nothing unless it is a dummy in the field mode; one
      // non-zero scale is enough to set the cell.
      const uint16_t rotation = U16(r + 4), scaleXZ = U16(r + 6), scaleY = U16(r + 8);
      // In other modes a dummy kind, such as 11, goes through the scale test and places its row's
      // model like the rest.
      if (mode == KM_MODE_FIELD && qujFieldKindTable[kind].dummy == 1) {
        kmqujGridClearCell(0, x, z);
        changed++;
      } else if (scaleXZ != 0 || scaleY != 0) {
        // The table's model ids, at most 1667, fit in 16 bits. Rotation and scales keep their
        // bits, so a value above 32,767 is passed as negative.
        kmqujGridSetCell(0, x, z, static_cast<int16_t>(qujFieldKindTable[kind].model), static_cast<int16_t>(rotation),
                         static_cast<int16_t>(scaleXZ), static_cast<int16_t>(scaleY));
        changed++;
      }
    }
  }
  if (badKinds > 0) GxoPrintf("[FIELD DATA] %d cells of unknown kinds skipped\n", static_cast<int>(badKinds));
  // May be 0 for a valid file that changes no cell, which differs from the -1 of a refused one.
  return changed;
}

// Takes any map id, unlike the cell map loaders, but always writes to the one grid.
int32_t qujLoadFieldData(int32_t mapId) {
  char path[QUJ_PATH_MAX];
  FieldFilePath(mapId, "field", path);
  uint32_t size = 0;
  bool fromDisc = false;
  void* data = LoadFieldFile(path, &size, &fromDisc);
  if (data == nullptr) return -1;
  int32_t changed = -1;
  // Checked here as well as in qujApplyFieldData so that the log can name the file. Bytes beyond
  // 16,000 are ignored.
  if (size < QUJ_FIELD_FILE_SIZE)
    GxoPrintf("[FIELD DATA] ERROR. %s is %u bytes, not %d\n", path, size, QUJ_FIELD_FILE_SIZE);
  else
    changed = qujApplyFieldData(data, QUJ_FIELD_FILE_SIZE, GxoGetMode());
  // Reached by both branches, so a refused file is released too.
  FreeFieldFile(data, fromDisc);
  return changed;
}

int32_t qujLoadFieldDataCurrent() { return qujLoadFieldData(kmwemGetPlayerMapID()); }

int32_t qujLoadPutStat() { return LoadCellMap("putstat", kmqujGridLoadPutStat); }

int32_t qujLoadAttr() { return LoadCellMap("attr", kmqujGridLoadAttr); }

// These four hooks do nothing: the data is loaded by direct calls to the functions above, not by
// the task.
void qujFieldDataStartUp() {}
void qujFieldDataTaskInit() {}
void qujFieldDataTaskFrame() {}
void qujFieldDataTaskExit() {}
