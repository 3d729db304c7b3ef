// The map's field data files, in its season folder: "field%d.bin" (what stands on each cell of the 40 x 40
// grid), "putstat%d.bin" (where items may be put) and "attr%d.bin" (the ground attribute of each cell);
// %d is the map id in decimal. Little endian, no header:
// - field%d.bin: 1600 records of 10 bytes, record 40 x + z for cell (x, z): u16 not read, s16 kind (a row
//   of the placement kind table, -1 nothing), u16 rotation, u16 horizontal scale, u16 vertical scale;
// - putstat%d.bin and attr%d.bin: 40 rows of 40 s16 values (3,200 bytes).
// The placement kind table turns the kinds into model ids. The empty task KM_TASK_FIELDDATA is here too.
#pragma once

#include <cstdint>

enum {
  QUJ_FIELD_KIND_COUNT = 130,
  QUJ_FIELD_RECORD_SIZE = 10,
  QUJ_FIELD_FILE_SIZE = 16000,
  QUJ_CELL_MAP_FILE_SIZE = 3200,
};

struct QUJFIELDKIND {
  int32_t model;          // qujModelID
  const char* name;       // debug name
  const char* constName;  // the model constant's name
  int32_t dummy;          // 1: the cell is emptied in the field mode
};

extern const QUJFIELDKIND qujFieldKindTable[QUJ_FIELD_KIND_COUNT];

// Model id of a kind; -1 for a kind outside the table.
int32_t qujFieldKindGetModel(int32_t kind);

// Reads "field%d.bin" of the map into the field grid. A missing file leaves the grid as it was; a file
// shorter than 16,000 bytes is refused with a log line; a record whose kind is outside the table is
// skipped with a log line. Returns the number of cells set or emptied, -1 when nothing was read.
int32_t qujLoadFieldData(int32_t mapId);
int32_t qujLoadFieldDataCurrent();
// Reads "putstat%d.bin" and "attr%d.bin" of the player's map into the placement and attribute maps; a
// short file fills what it holds (the rest 0) after a log line. -1 when the file is missing.
int32_t qujLoadPutStat();
int32_t qujLoadAttr();

// Applies the bytes of a field file as the loader does (tests, tools): size bytes at data.
int32_t qujApplyFieldData(const void* data, int32_t size, int32_t mode);

void qujFieldDataStartUp();
void qujFieldDataTaskInit();
void qujFieldDataTaskFrame();
void qujFieldDataTaskExit();
