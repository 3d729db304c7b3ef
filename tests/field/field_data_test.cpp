// The field data files: records applied to the grid (dummy kinds, zero scales, unknown kinds), the
// loaders on a disc (missing, short and archived files).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/field/qujFieldData.h"
#include "game/state/qujGrid.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDiscFixture.h"
#include "gxo/kmGameImport.h"
#include "tools/fieldmap/FieldMapWriter.h"

namespace {

std::vector<uint8_t> EmptyField() {
  std::vector<uint8_t> field(QUJ_FIELD_FILE_SIZE);
  for (int x = 0; x < 40; x++)
    for (int z = 0; z < 40; z++) FieldMapPutRecord(&field, x, z, -1, 0, 0, 0);
  return field;
}

TEST(FieldDataRecords, KindsScalesAndModes) {
  const struct {
    int32_t kind, scaleXZ, scaleY, mode, model;
  } cases[] = {
      {0, 100, 100, KM_MODE_FIELD, 1399},        // a placed object
      {11, 100, 100, KM_MODE_FIELD, -1},         // a dummy row empties its cell in the field mode
      {11, 100, 100, KM_MODE_FIELD_PLAIN, 438},  // and places its model in the others
      {11, 0, 0, KM_MODE_FIELD_PLAIN, 1401},     // both scales 0: the cell is left as it was
      {0, 0, 0, KM_MODE_FIELD, 1401},           {0, 0, 50, KM_MODE_FIELD, 1399},  // one scale is enough
      {128, 100, 100, KM_MODE_FIELD, 438},                                        // the dummy row whose flag is 0
      {130, 100, 100, KM_MODE_FIELD, 1401},                                       // a kind outside the table is skipped
      {-2, 100, 100, KM_MODE_FIELD, 1401},
  };
  for (const auto& c : cases) {
    kmqujGridClearAll();
    kmqujGridSetCell(0, 7, 3, 1401, 0, 100, 100);
    std::vector<uint8_t> field = EmptyField();
    FieldMapPutRecord(&field, 7, 3, c.kind, 45, c.scaleXZ, c.scaleY);
    qujApplyFieldData(field.data(), static_cast<int32_t>(field.size()), c.mode);
    EXPECT_EQ(kmqujGridGetModel(0, 7, 3), c.model) << "kind " << c.kind << " mode " << c.mode;
  }
  // values go into the cell unchanged; the record order is x-major
  kmqujGridClearAll();
  std::vector<uint8_t> field = EmptyField();
  FieldMapPutRecord(&field, 39, 1, 22, 270, 150, 80);
  qujApplyFieldData(field.data(), static_cast<int32_t>(field.size()), KM_MODE_FIELD);
  const QUJGRIDCELL* cell = kmqujGridGetCell(39, 1);
  EXPECT_EQ(cell->model, 1467);
  EXPECT_EQ(cell->rotation, 270);
  EXPECT_EQ(cell->scaleXZ, 150);
  EXPECT_EQ(cell->scaleY, 80);
  EXPECT_EQ(kmqujGridGetModel(0, 1, 39), -1);
  EXPECT_EQ(qujApplyFieldData(field.data(), QUJ_FIELD_FILE_SIZE - 1, KM_MODE_FIELD), -1);
}

// A disc with map 22's files, the memory sections the field loads into and the player on map 22.
class FieldDataDisc : public GxoDiscFixture {
 protected:
  void SetUp() override {
    PlatformClockUseVirtualTime(ScePspDateTime{2006, 7, 1, 12, 0, 0, 0});
    PlatformDiscReset();
    BuildTestMemSections(13, 1 << 18);
    GxoResetCTLIST();
    kmwemSetSeason(1);
    kmwemSetPlayerMapID(22);
    kmqujGridClearAll();
  }
  static std::string Dir() { return "USRDIR/data/map/normal/m022/"; }
};

TEST_F(FieldDataDisc, MissingShortAndArchivedFiles) {
  std::vector<uint8_t> field = EmptyField();
  FieldMapPutRecord(&field, 4, 5, 0, 0, 100, 100);
  std::vector<uint8_t> putstat(3200, 0);
  putstat[(25 * 40 + 3) * 2] = 11;  // cell (3, 0)
  std::vector<uint8_t> shortAttr(100, 0);
  const std::vector<uint8_t> archive = CtArchive({{"m022/putstat22.bin", putstat}});
  MakeDisc({{Dir() + "field22.bin", field},
            {Dir() + "attr22.bin", shortAttr},
            {"USRDIR/data/map/normal/m022/m022.cts", archive}});
  StartDisc();
  // the field file of map 22: one object; the cell stays after the block went back
  EXPECT_EQ(qujLoadFieldData(22), 1);
  EXPECT_EQ(kmqujGridGetModel(0, 4, 5), 1399);
  // a missing file leaves the grid as it was
  EXPECT_EQ(qujLoadFieldData(23), -1);
  EXPECT_EQ(kmqujGridGetModel(0, 4, 5), 1399);
  // a file served from an archive stays in the archive's list after two loads
  GxoEntryCTList(GxoLoadFile("disc0:/PSP_GAME/USRDIR/data/map/normal/m022/m022.cts", GXO_MEM_SECTION, 6), 2);
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(qujLoadPutStat(), 0);
    EXPECT_GE(GxoFindCTList(("disc0:/PSP_GAME/" + Dir() + "putstat22.bin").c_str()), 0);
  }
  EXPECT_EQ(kmqujGridGetPutStat(0, 3, 0), 11);
  // a short attribute file fills what it holds and zeroes the rest
  kmqujGridSetAttr(0, 3, 0, 7);
  EXPECT_EQ(qujLoadAttr(), 0);
  EXPECT_EQ(kmqujGridGetAttr(0, 3, 0), 0);
  kmwemSetPlayerMapID(23);
  EXPECT_EQ(qujLoadAttr(), -1);
}

TEST_F(FieldDataDisc, AShortFieldFileIsRefused) {
  std::vector<uint8_t> field = EmptyField();
  FieldMapPutRecord(&field, 0, 0, 0, 0, 100, 100);
  field.resize(15990);
  MakeDisc({{Dir() + "field22.bin", field}});
  StartDisc();
  kmqujGridSetCell(0, 0, 0, 1401, 0, 100, 100);
  EXPECT_EQ(qujLoadFieldData(22), -1);
  EXPECT_EQ(kmqujGridGetModel(0, 0, 0), 1401);
}

}  // namespace
