// The field task and the map manager (see qujField.h).
#include "game/field/qujField.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/field/kmFieldImport.h"
#include "game/field/qujCamera.h"
#include "game/field/qujFieldData.h"
#include "game/field/qujFieldItem.h"
#include "game/field/qujGma.h"
#include "game/field/qujIni.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujLight.h"
#include "game/field/qujLoading.h"
#include "game/field/qujMap.h"
#include "game/field/qujModeChange.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujPlayerItem.h"
#include "game/field/qujScreenFx.h"
#include "game/field/qujSeason.h"
#include "game/field/qujWarpDoor.h"
#include "game/field/qujWeather.h"
#include "game/state/bixSaveData.h"
#include "game/state/qujGrid.h"
#include "game/state/tezRoom.h"
#include "game/state/wemGame.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoSystem.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo3d/Gxo3DDebug.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/gxo3d/Gxo3DTexAnim.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "gxo/kmMain.h"
#include "platform/PlatformLog.h"

namespace {

// Runs the field from map entry to the next mode change. The task's init settles the map, clears
// the grid and the handles, loads the map and fills it with grid, extra, door, item and room
// objects; its frame then drives weather, light, music and warps. A change of map is a request:
// nextMode and nextMap are stored in the shared field state, a closing wipe is started, and a
// later frame carries the request out once the fade is over. Handles are -1 when there is no
// object, since 0 is a valid one, and the order of the steps in init matters.
constexpr float kPi = 3.14159265358979323846f;
// The memory section that takes the map's models, collision, textures and objects, which the debug
// page lists as map.
constexpr int32_t kMapSection = 6;
constexpr int32_t kDoorTriggerModel = 1478;
// Twelve models in a row, one for each star sign: sign 0 is 1433 and sign 11 is 1444.
constexpr int32_t kFirstFlower = 1433;
constexpr int32_t kLastFlower = 1444;
constexpr int32_t kWipeFrames = 30;

qujFieldState field;

const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};

void StartClosingWipe() {
  float colour[4];
  qujGetPresetColor(colour, 0);
  // The second argument is 1 for the wipe that closes the picture; the calls that open it again
  // pass 0.
  qujWipeStart(colour, 1, 240.0f, 136.0f, kWipeFrames);
}

void ResetState() {
  // Handles are only forgotten here, not released. It has to run before the map is loaded, because
  // the loader fills just the slots the map uses and the rest must read -1. nextMap is left alone.
  field.firstFrameStep = QUJ_FIELD_FIRST_FRAME;
  field.nextMode = -1;
  for (int32_t& o : field.objectList.objects) o = -1;
  field.objectList.count = 0;
  for (int32_t& f : field.flowerList.objects) f = -1;
  for (int32_t& o : field.objects) o = -1;
  for (int32_t& a : field.waterAnims) a = -1;
  for (int32_t& r : field.roomObjects) r = -1;
  field.flowerList.lastModel = -1;
  field.fineAlpha = field.rainAlpha = 0.0f;
  field.sameMapWarp = 0;
  field.sameMapWarpCount = 0;
}

// Appends to the field object list; a full list drops the object with a log line.
void AppendObject(int32_t object) {
  // Checked before the write, so the list never runs past its end. A dropped object still exists;
  // it is just out of reach for code that walks the list.
  if (field.objectList.count >= QUJ_FIELD_OBJECT_LIST_MAX) {
    GxoPrintf("[QUJ FIELD] object list BUFFER OVER %d\n", static_cast<int>(object));
    return;
  }
  field.objectList.objects[field.objectList.count++] = object;
}

void AppendFlower(int32_t object, int32_t model) {
  for (int32_t& f : field.flowerList.objects) {
    // Takes the first free slot. lastModel changes only when the flower was stored, so it names
    // the model of the last one in the list.
    if (f != -1) continue;
    f = object;
    field.flowerList.lastModel = model;
    return;
  }
  GxoPrintf("[QUJ FIELD] flower list BUFFER OVER %d\n", static_cast<int>(object));
}

// A 3D object of a model row in a folder (-1 when the row or the model is missing).
int32_t CreateMapObject(int32_t modelId, const char* folder) {
  const QUJMODELINFO* row = qujGetModelInfo(modelId);
  if (row == nullptr) return -1;
  // A given folder replaces the row's own, which is how terrain and overlays get their seasonal
  // versions. With nullptr the model comes from the folder in its row.
  const int32_t id =
      Gxo3DCreateObject(row->model, folder != nullptr ? folder : row->folder, modelId, GXO_MEM_SECTION, kMapSection);
  PlatformTrace("field object %d %s%s -> %d\n", static_cast<int>(modelId), folder != nullptr ? folder : row->folder,
                row->model, static_cast<int>(id));
  return id;
}

void LoadCollision(int32_t object, const char* path) {
  // Lets callers pass a failed object or an empty file name straight in; nothing is loaded then.
  if (object < 0 || path == nullptr || path[0] == 0) return;
  const int32_t result = Gxo3DLoadObjCollision(object, path, GXO_MEM_SECTION, kMapSection);
  PlatformTrace("field collision %s -> %d\n", path, static_cast<int>(result));
}

// Registers the textures of a texture archive that are not registered yet; the archive is given back
// afterwards.
void RegisterArchiveTextures(const char* path) {
  void* archive = GxoLoadFile(path, GXO_MEM_WORK, 0);
  if (archive == nullptr) return;
  // Asked straight after the load, while the answer still refers to this file. A block that came
  // out of a registered CT list is not a separate allocation and must not be freed; only one read
  // into work memory is.
  const bool fromDisc = GxoGetLoadFileCTGroup() == 0;
  uint32_t size = 0;
  GxoLoadedBlockSize(archive, &size);
  qujGmaEntryTextures(archive, size, GXO_MEM_SECTION, kMapSection, path);
  if (fromDisc) GxoFreeWorkMem(archive);
}

// The map's archives: the plain pair, the "x" pair and the "y" archive.
void LoadMapArchives(int32_t map) {
  char path[QUJ_PATH_MAX];
  qujMakeMapFileName(map, path, "", ".cts");
  void* cts = GxoLoadFile(path, GXO_MEM_SECTION, kMapSection);
  // Without the plain list the function stops here, so the "x" and "y" archives are not tried
  // either.
  if (cts == nullptr) {
    GxoPrintf("CT Not Found. %s\n", path);
    PlatformTrace("field CT not found %s\n", path);
    return;
  }
  // The list is registered before the texture archive is asked for, so that the load can be served
  // from it instead of from the disc.
  GxoEntryCTList(cts, 2);
  GxoPrintf("CT Loaded. %s\n", path);
  PlatformTrace("field CT loaded %s\n", path);
  qujMakeMapFileName(map, path, "", ".gma");
  RegisterArchiveTextures(path);
  qujMakeMapFileName(map, path, "x", ".cts");
  // A negative size means there is no such file. The extra archives are optional, so this is
  // tested first and a map without them passes quietly.
  if (GxoGetFileSize(path) >= 0) {
    if (void* x = GxoLoadFile(path, GXO_MEM_SECTION, kMapSection)) GxoEntryCTList(x, 2);
    qujMakeMapFileName(map, path, "x", ".gma");
    RegisterArchiveTextures(path);
  }
  qujMakeMapFileName(map, path, "y", ".cts");
  if (GxoGetFileSize(path) >= 0) {
    // Goes to section 12, not to the map section, and has no texture archive beside it. The
    // loading queue in CarryOutModeChange must list the same files with the same sections.
    if (void* y = GxoLoadFile(path, GXO_MEM_SECTION, 12)) GxoEntryCTList(y, 2);
  }
}

// Cell centre of a grid cell as an object position.
void PlaceOnCell(int32_t object, int32_t x, int32_t z, float yawRadians, float scaleXZ, float scaleY) {
  // Everything but the cell centre, the yaw and the scale starts at zero, so an object placed this
  // way never tilts.
  K5WVector pos{}, rot{}, scl{};
  qujGridToWorld(&pos, x, z);
  rot.y = yawRadians;
  scl.x = scl.z = scaleXZ;
  scl.y = scaleY;
  qujObjectSetPos(object, &pos);
  qujObjectSetRot(object, &rot);
  qujObjectSetScale(object, &scl);
}

// The fixed yaws of map 34's four objects of model 1638.
bool Map34Yaw(int32_t x, int32_t z, float* yaw) {
  static const struct {
    int32_t x, z;
    float yaw;
  } kYaws[] = {{10, 15, 5.4977870f}, {10, 10, 3.9269908f}, {18, 9, 2.3561945f}, {18, 15, 0.7853982f}};
  // In degrees the four yaws are 315, 225, 135 and 45. Without a match yaw is not touched, so the
  // caller keeps the one it worked out from the cell.
  for (const auto& y : kYaws)
    if (y.x == x && y.z == z) {
      *yaw = y.yaw;
      return true;
    }
  return false;
}

void CreateGridObjects(int32_t map, int32_t mode) {
  // Starts the list over, which is why extra objects may only be appended after this function has
  // run.
  field.objectList.count = 0;
  for (int32_t i = 0; i < QUJ_GRID_SIZE; i++) {
    for (int32_t j = 0; j < QUJ_GRID_SIZE; j++) {
      const QUJGRIDCELL* cell = kmqujGridGetCell(i, j);
      if (cell == nullptr || cell->model == -1) continue;
      int32_t model = cell->model;
      // Outside the plain mode a flower cell takes the model of the sign in force. The result is
      // written back to the grid, so later readers of the cell see the model that really stands
      // there.
      if (mode != KM_MODE_FIELD_PLAIN) {
        model = qujGetStarSignFlowerModel(model);
        kmqujGridSetCell(map, i, j, static_cast<int16_t>(model), cell->rotation, cell->scaleXZ, cell->scaleY);
      }
      const QUJMODELINFO* row = qujGetModelInfo(model);
      if (row == nullptr) {
        GxoPrintf("[QUJ FIELD] cell (%d, %d): no model %d\n", static_cast<int>(i), static_cast<int>(j),
                  static_cast<int>(model));
        continue;
      }
      const int32_t object = qujObjectCreate(row, GXO_MEM_SECTION, kMapSection);
      if (object < 0) continue;
      // Cells keep whole degrees and percentages: rotation 90 becomes 1.5708 radians and a scale
      // of 150 becomes 1.5.
      float yaw = static_cast<float>(cell->rotation) * kPi / 180.0f;
      if (map == 34 && model == 1638) Map34Yaw(i, j, &yaw);
      PlaceOnCell(object, i, j, yaw, cell->scaleXZ / 100.0f, cell->scaleY / 100.0f);
      AppendObject(object);
      // Tests the model after the exchange above. Flowers are in both lists, so they also get the
      // general treatment of grid objects.
      if (qujIsStarSignFlower(model)) AppendFlower(object, model);
    }
  }
  PlatformTrace("field grid objects %d\n", static_cast<int>(field.objectList.count));
}

// The extra map objects of the current map (see the map table), after the grid objects.
void qujCreateMapExtraObjects(int32_t map) {
  const int32_t* models = nullptr;
  const int32_t count = qujGetMapExtraObjects(map, &models);
  const wemGameTime* now = kmwemGetGameTime();
  const int32_t weekday = kmwemGetDayOfWeek(now);
  // Bounded by the table's count and by QUJ_FIELD_EXTRA_MAX; entries past the limit are not
  // created.
  for (int32_t k = 0; k < count && k < QUJ_FIELD_EXTRA_MAX; k++) {
    const QUJMODELINFO* row = qujGetModelInfo(models[k]);
    const int32_t object = qujObjectCreate(row, GXO_MEM_SECTION, kMapSection);
    if (object < 0) continue;
    qujObjectSetGroundFollow(object, 0);
    qujObjectSetRender(object, 0);
    AppendObject(object);
    const int32_t gxo = qujObjectGetModel(object);
    if (gxo < 0) continue;
    // These two models have a node that shows on one weekday only: node 4 of 1507 on day 2 and
    // node 9 of 1508 on day 4. The day is read once, at map entry.
    if (models[k] == 1507) Gxo3DSetNodeDisp(gxo, 4, weekday == 2 ? 1 : 0);
    if (models[k] == 1508) Gxo3DSetNodeDisp(gxo, 9, weekday == 4 ? 1 : 0);
  }
}

// A door's cell on the grid; cells outside the grid (room exits lie at z -1 and -2) are skipped.
void SetDoorCell(int32_t map, int32_t x, int32_t z, int32_t model, int32_t yaw) {
  if (x < 0 || x >= QUJ_GRID_SIZE || z < 0 || z >= QUJ_GRID_SIZE) return;
  // The scale is in percent, so 100 is full size.
  kmqujGridSetCell(map, x, z, static_cast<int16_t>(model), static_cast<int16_t>(yaw), 100, 100);
}

int32_t DoorModel(int32_t type) {
  switch (type) {
    case QUJ_DOOR_TYPE_WARP_PAD: return 1466;
    case QUJ_DOOR_TYPE_2: return 1670;
    case QUJ_DOOR_TYPE_STATUE_GATE: return 1707;
    // The default also covers doors of the type without a model. They get this model too and are
    // made invisible by CreateDoors.
    default: return 1423;
  }
}

void CreateDoors(int32_t map) {
  // Set before the doors are read, because the loop skips a statue gate that is still closed.
  qujSetStatueGateState(qujAreAllStatuesPlaced() ? QUJ_DOOR_OPENED_BY_KEY : QUJ_DOOR_CLOSED);
  QUJWARPDOOR* doors = qujWarpDoorGetMapDoors(map);
  if (doors == nullptr) return;
  const bool indoor = qujIsIndoorMapID(map) != 0;
  for (int32_t d = 0; d < QUJ_WARP_DOORS_PER_MAP; d++) {
    const QUJWARPDOOR& door = doors[d];
    // An empty entry is skipped instead of ending the loop, so used doors may follow it.
    if (door.state == QUJ_DOOR_NONE) continue;
    if (door.type == QUJ_DOOR_TYPE_STATUE_GATE && door.state == QUJ_DOOR_CLOSED) continue;
    const int32_t model = DoorModel(door.type);
    const int32_t yaw = static_cast<int32_t>(door.rotation);
    // The cells are written after CreateGridObjects has run, so the grid pass makes no second
    // object for a door. Indoors nothing more happens: the grid knows the door, but no object
    // stands there.
    SetDoorCell(map, door.objectX, door.objectZ, model, yaw);
    SetDoorCell(map, door.triggerX, door.triggerZ, kDoorTriggerModel, yaw);
    if (indoor) continue;
    // The objects face half a turn away from the stored rotation, while the cell keeps it as it
    // is. A door at 90 gets 90 in its cell and 270 degrees, about 4.712 radians, on its objects.
    const float radians = door.rotation * kPi / 180.0f + kPi;
    const int32_t object = qujObjectCreate(qujGetModelInfo(model), GXO_MEM_SECTION, kMapSection);
    if (object >= 0) {
      PlaceOnCell(object, door.objectX, door.objectZ, radians, 1.0f, 1.0f);
      // A closed door is hidden, yet its trigger marker below stays visible; the type without a
      // model hides both. Neither object goes into the field object list.
      if (door.type == QUJ_DOOR_TYPE_NO_MODEL || door.state == QUJ_DOOR_CLOSED) qujObjectSetVisible(object, 0);
    }
    const int32_t marker = qujObjectCreate(qujGetModelInfo(kDoorTriggerModel), GXO_MEM_SECTION, kMapSection);
    if (marker >= 0) {
      PlaceOnCell(marker, door.triggerX, door.triggerZ, radians, 1.0f, 1.0f);
      if (door.type == QUJ_DOOR_TYPE_NO_MODEL) qujObjectSetVisible(marker, 0);
    }
  }
}

// A room or mirror-view object of model base + n at a position (or a cell centre).
int32_t CreateRoomObject(int32_t model, const K5WVector* pos, float yaw) {
  const int32_t object = qujObjectCreate(qujGetModelInfo(model), GXO_MEM_SECTION, kMapSection);
  if (object < 0) return -1;
  K5WVector rot{};
  rot.y = yaw;
  qujObjectSetPos(object, pos);
  qujObjectSetRot(object, &rot);
  return object;
}

K5WVector At(float x, float y, float z) {
  K5WVector v{};
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

K5WVector CellCentre(int32_t x, int32_t z) {
  K5WVector v{};
  qujGridToWorld(&v, x, z);
  return v;
}

void CreateModeObjects(int32_t map, int32_t mode) {
  const K5WVector origin = At(0, 0, 0);
  const int32_t terrain = field.objects[QUJ_FIELD_OBJ_TERRAIN];
  if (mode == KM_MODE_FIELD && map == 99) {
    // The room is put together from furniture models here, so the map's own terrain is hidden.
    if (terrain >= 0) Gxo3DSetObjVisible(terrain, 0);
    // Each kind of furniture has a block of ten models, and the chosen number is added to its
    // base: bed 3 is model 588. A choice above 9 would run into the next block.
    const int32_t bed = CreateRoomObject(585 + kmqujGetFurnitureBed(), &origin, 0.0f);
    field.roomObjects[0] = bed;
    if (bed >= 0 && qujObjectGetModel(bed) >= 0) {
      const int32_t gxo = qujObjectGetModel(bed);
      Gxo3DPlayObjMotion(gxo, 0, 0);
      // Jumps to the last frame of the motion, so the bed is shown in its end pose from the start.
      Gxo3DSetObjMotionFrame(gxo, Gxo3DGetObjMotionEnd(gxo, 0));
    }
    field.roomObjects[1] = CreateRoomObject(595 + kmqujGetFurnitureFloor(), &origin, 0.0f);
    K5WVector c = CellCentre(5, 4);
    field.roomObjects[2] = CreateRoomObject(605 + kmqujGetFurnitureCloset(), &c, 0.0f);
    c = CellCentre(0, 4);
    field.roomObjects[3] = CreateRoomObject(615 + kmqujGetFurnitureStand(), &c, 0.0f);
    field.roomObjects[4] = CreateRoomObject(625 + kmqujGetFurnitureDesk(), &origin, 0.0f);
    c = CellCentre(0, 1);
    field.roomObjects[5] = CreateRoomObject(635 + kmqujGetFurnitureMirror(), &c, kPi / 2);
    field.roomObjects[6] = CreateRoomObject(655 + kmqujGetFurnitureWall(), &origin, 0.0f);
    field.roomObjects[7] = CreateRoomObject(665 + kmqujGetFurnitureCurtain(), &origin, 0.0f);
    const K5WVector counter = At(137, 0, -18);
    // Not kept in roomObjects, so it cannot be looked up there later.
    CreateRoomObject(1702, &counter, 0.0f);
  } else if (mode == KM_MODE_FIELD_POSE) {
    if (terrain >= 0) Gxo3DSetObjVisible(terrain, 0);
    field.roomObjects[1] = CreateRoomObject(595 + kmqujGetFurnitureFloor(), &origin, 0.0f);
    K5WVector c = CellCentre(0, 1);
    c.x += 15.0f;
    c.y -= 0.4f;
    field.roomObjects[5] = CreateRoomObject(645 + kmqujGetFurnitureMirror(), &c, kPi / 2);
    field.roomObjects[6] = CreateRoomObject(655 + kmqujGetFurnitureWall(), &origin, 0.0f);
    field.roomObjects[7] = CreateRoomObject(665 + kmqujGetFurnitureCurtain(), &origin, 0.0f);
  } else if (mode == KM_MODE_FIELD) {
    K5WVector at;
    switch (map) {
      case 100: at = At(136, 0, -20), CreateRoomObject(1703, &at, 0.0f); break;
      case 101: at = At(136, 0, -20), CreateRoomObject(1704, &at, 0.0f); break;
      case 102:
        if (terrain >= 0) Gxo3DSetNodeDisp(terrain, 5, 0);
        at = At(120, 0, -20), CreateRoomObject(1705, &at, 0.0f);
        break;
      case 103: at = At(104, 0, -20), CreateRoomObject(1706, &at, 0.0f); break;
      default: break;
    }
  }
}

void SwitchWeatherEffects() {
  const int32_t weather = kmwemGetWeather();
  // Weather 1 is rain and 2 is snow; with other values both effects are switched off, so a change
  // from one to the other never leaves the two running together.
  if (weather == 1)
    qujRainOn();
  else
    qujRainOff();
  if (weather == 2)
    qujSnowOn();
  else
    qujSnowOff();
}

// The release kind and the loading queue of a mode change.
void CarryOutModeChange() {
  const int32_t mode = field.nextMode;
  // The loaded player is kept only between the two field modes, and not when leaving map 5. The
  // player's map ID is still the old map here, as nextMap is applied in the next init.
  if ((mode != KM_MODE_FIELD && mode != KM_MODE_FIELD_POSE) || kmwemGetPlayerMapID() == 5) qujPlayerClearLoaded();
  // The clock is updated first and the season worked out from it, so that the new map is entered
  // in the right season.
  kmwemSetSeason(kmwemCalcSeason(kmwemUpdateGameTime()));
  const int32_t kind = qujPlayerIsLoaded() ? 1 : 2;
  char path[QUJ_PATH_MAX];
  qujMakeMapFileName(field.nextMap, path, "", ".cts");
  PlatformTrace("field mode request %d map %d\n", static_cast<int>(mode), static_cast<int>(field.nextMap));
  // The loading mode is used only if the target is a field mode and its main archive exists; other
  // requests switch directly. Each list is queued before its texture archive, as in
  // LoadMapArchives.
  if ((mode == KM_MODE_FIELD || mode == KM_MODE_FIELD_POSE) && GxoGetFileSize(path) >= 0) {
    qujLoadingReset(mode);
    qujLoadingAdd(QUJ_LOADING_CT, path, GXO_MEM_SECTION, kMapSection);
    qujMakeMapFileName(field.nextMap, path, "", ".gma");
    qujLoadingAdd(QUJ_LOADING_GMA, path, GXO_MEM_SECTION, kMapSection);
    qujMakeMapFileName(field.nextMap, path, "x", ".cts");
    if (GxoGetFileSize(path) >= 0) {
      qujLoadingAdd(QUJ_LOADING_CT, path, GXO_MEM_SECTION, kMapSection);
      qujMakeMapFileName(field.nextMap, path, "x", ".gma");
      qujLoadingAdd(QUJ_LOADING_GMA, path, GXO_MEM_SECTION, kMapSection);
    }
    qujMakeMapFileName(field.nextMap, path, "y", ".cts");
    if (GxoGetFileSize(path) >= 0) qujLoadingAdd(QUJ_LOADING_CT, path, GXO_MEM_SECTION, 12);
    qujChangeMode(KM_MODE_LOADING, kind);
  } else {
    qujChangeMode(mode, kind);
  }
  qujMusicStop();
}

void SameMapWarpFrame() {
  field.sameMapWarpCount++;
  // Calls 1 to 29 hold the screen black after the closing wipe; call 30 moves the player. The
  // player therefore changes place unseen.
  if (field.sameMapWarpCount < 30) {
    qujWipeExShow(kBlack, 0.0f);
    return;
  }
  field.sameMapWarpCount = 0;
  qujClearWipeEx();
  kmStatusFlags &= ~KM_STATUS_EVENT;
  K5WVector pos{};
  qujPlayerGetStartPos(&pos);
  qujPlayerSetPos(&pos);
  qujPlayerSetRotY(qujPlayerGetArrivalRot() * kPi / 180.0f);
  qujPlayerPlayMotion(1, 0);
  float colour[4];
  qujGetPresetColor(colour, 0);
  qujWipeStart(colour, 0, 240.0f, 136.0f, kWipeFrames);
  // Comes after the player's position and yaw are set, since the camera is placed from them.
  qujCameraPlaceBehindPlayer();
  field.sameMapWarp = 0;
}

void FloorWarps() {
  // A warp already under way has KM_STATUS_EVENT set, so standing on the cell does not start it
  // again.
  if (kmStatusFlags & (KM_STATUS_FADE | KM_STATUS_MENU | KM_STATUS_EVENT)) return;
  const int32_t map = kmwemGetPlayerMapID();
  const int32_t x = kmwemGetPlayerGridX(), z = kmwemGetPlayerGridZ();
  // The table ends with an entry whose map is -1, so it must keep that last row.
  for (const QUJFLOORWARP* w = qujFloorWarpTable; w->map != -1; w++) {
    if (w->map != map || w->x != x || w->z != z) continue;
    const K5WVector to = CellCentre(w->walkX, w->walkZ);
    qujPlayerMoveTo(&to);
    qujPlayerPlayMotion(0, 1);
    // The -1 values keep the mode and the clothes. This only stores the request; the change itself
    // waits in qujFieldTaskFrame until the fade is done, while the player walks to the cell set
    // above.
    qujChangeField(-1, w->destMap, w->destX, w->destZ, -1, -1, -1, -1, w->rotation, 0);
    StartClosingWipe();
    kmStatusFlags |= KM_STATUS_EVENT;
    return;
  }
}

void MidnightReentry() {
  // The flag is not cleared when the re-entry is put off. Indoors or on the second island the
  // change of day simply waits until a map is entered, where init deals with it.
  if (!field.dayChangePending || qujIsIndoorMap() || qujIsSecondIsland()) return;
  if (kmStatusFlags & (KM_STATUS_FADE | KM_STATUS_MENU | KM_STATUS_EVENT | KM_STATUS_LAN)) return;
  if (GxoGetUtilType() != 0) return;
  // Requests the same mode and map again and makes the player's present place and facing the
  // arrival point, so the new day starts where the player stood.
  field.nextMode = GxoGetMode();
  field.nextMap = kmwemGetPlayerMapID();
  float pos[3];
  qujPlayerGetWorldPos(pos);
  qujPlayerSetStartWorldPos(pos[0], pos[2]);
  // Brings a yaw that has grown over full turns back to between -pi and pi: 7.0 radians becomes
  // about 0.717, which is stored as 41 degrees.
  float yaw = std::remainder(qujPlayerGetRotY(), 2.0f * kPi);
  qujPlayerSetArrivalRot(yaw * 180.0f / kPi);
  StartClosingWipe();
  kmStatusFlags |= KM_STATUS_EVENT;
}

void UpdateWeatherAlpha() {
  if (qujIsIndoorMap()) return;
  const int32_t weather = kmwemGetWeather();
  if (weather == 0) {
    // A full change from one overlay to the other takes about 1000 frames. Weather 1 to 3 all
    // count as the rain look here, although 3 runs neither rain nor snow.
    field.fineAlpha += 0.001f;
    field.rainAlpha -= 0.001f;
  } else if (weather >= 1 && weather <= 3) {
    field.fineAlpha -= 0.001f;
    field.rainAlpha += 0.001f;
  }
  field.fineAlpha = qujClampFloat(field.fineAlpha, 0.0f, 1.0f);
  field.rainAlpha = qujClampFloat(field.rainAlpha, 0.0f, 1.0f);
  const int32_t models[2] = {field.objects[QUJ_FIELD_OBJ_FINE], field.objects[QUJ_FIELD_OBJ_RAIN]};
  const float alphas[2] = {field.fineAlpha, field.rainAlpha};
  for (int k = 0; k < 2; k++) {
    if (models[k] < 0) continue;
    Gxo3DSetObjAlpha(models[k], alphas[k]);
    // The clamp above ends on exactly 0, so this comparison works and a faded-out overlay is not
    // drawn at all.
    Gxo3DSetObjVisible(models[k], alphas[k] == 0.0f ? 0 : 1);
  }
}

}  // namespace

const qujFieldState* qujFieldGetState() { return &field; }

void qujFieldStartUp() {
  // No band has been seen yet. The first frame therefore applies a light preset, and the test for
  // band 5 turning to 0 cannot fire by mistake.
  field.lastBand = -1;
  field.nextMap = 727;  // out of range: the map setter keeps the stored map until a request names one
  field.debugFlag = 1;
  field.dayChangePending = 0;
  field.gridDebug = 0;
  qujFieldItemStartUp();
  qujObjectStartUp();
  qujItemObjectStartUp();
  qujMusicReset();
}

void qujFieldTaskInit() {
  const int32_t mode = GxoGetMode();
  kmwemSetPlayerMapID(field.nextMap);
  // Read back instead of using nextMap, because the setter may have kept the stored map.
  const int32_t map = kmwemGetPlayerMapID();
  if (qujPlayerIsEventPending())
    kmStatusFlags |= KM_STATUS_EVENT;
  else
    kmStatusFlags &= ~KM_STATUS_EVENT;
  kmStatusFlags &= ~(KM_STATUS_MENU | KM_STATUS_MSGWIN);
  if (qujPlayerGetCollapseState() >= QUJ_PLAYER_IN_ROOM) kmStatusFlags |= KM_STATUS_EVENT;
  PlatformTrace("field enter map %d mode %d\n", static_cast<int>(map), static_cast<int>(mode));

  kmqujGridClearAll();
  ResetState();
  // A day change noted during play is carried out here, before the weather is read and the map is
  // built, so both belong to the new day.
  if (field.dayChangePending) {
    kmwemEmuInitDayEnter();
    kmwemInitDay();
    kmwemEmuInitDayExit();
    field.dayChangePending = 0;
  }
  qujLightApplyPreset(0.0f);
  const int32_t weather = kmwemGetWeather();
  // On entry the overlays take their final strength at once; the slow cross-fade is for weather
  // that changes during play.
  if (weather == 0) {
    field.fineAlpha = 1.0f;
    field.rainAlpha = 0.0f;
  } else if (weather >= 1 && weather <= 3) {
    field.fineAlpha = 0.0f;
    field.rainAlpha = 1.0f;
  }
  qujRainInit();
  qujSnowInit();
  // The order matters from here on: the field data must fill the grid before its objects are made,
  // extra objects are appended to the list that the grid pass restarts, and the room objects need
  // the terrain handle from this call.
  qujLoadMap(map);
  qujLoadFieldData(map);
  qujLoadPutStat();
  qujLoadAttr();
  CreateGridObjects(map, mode);
  kmFieldImport().eventsFieldEnter();
  qujCreateMapExtraObjects(map);
  if (mode != KM_MODE_FIELD_PLAIN) CreateDoors(map);
  qujCreateFieldItemObjects();
  CreateModeObjects(map, mode);
  SwitchWeatherEffects();
  // The effects have just been set for the current weather, so a change still flagged would make
  // the first frame switch them a second time.
  kmwemSetWeatherChangeFlag(0);
  float colour[4];
  qujGetPresetColor(colour, 0);
  qujWipeStart(colour, 0, 240.0f, 136.0f, kWipeFrames);
  // The field mode hides the grid and the plain mode shows it; in other modes the switch keeps its
  // last value.
  if (mode == KM_MODE_FIELD) field.gridDebug = 0;
  if (mode == KM_MODE_FIELD_PLAIN) field.gridDebug = 1;
  qujLightApplyPreset(0.0f);
  qujMusicReset();
  qujAmbienceReset();
  PlatformTrace("field ready map %d objects %d\n", static_cast<int>(map), static_cast<int>(field.objectList.count));
}

void qujLoadMap(int32_t map) {
  const QUJMAPINFO* row = qujGetMapInfo(map);
  if (row == nullptr) return;
  int32_t wallModel = row->wallModel;
  const char* wallFile = row->wallFile;
  int32_t tideModel = -1, tideCollisionModel = -1;
  const char* tideFile = "";
  float waterHeight = 0.0f;
  if (const QUJTIDEVARIANT* tide = qujGetTideVariant(map)) {
    tideModel = tide->waterModel;
    tideCollisionModel = tide->collisionModel;
    tideFile = tide->collisionFile;
    waterHeight = tide->height;
    // The tide variant may bring its own walls. With -1 the walls from the map row stay in use.
    if (tide->wallModel != -1) {
      wallModel = tide->wallModel;
      wallFile = tide->wallFile;
    }
  }
  char dir[QUJ_PATH_MAX];
  qujGetMapSeasonDir(map, dir);
  // If the loading mode has already read the archives they are not read again. The mark is cleared
  // right after, so that the next entry without a loading screen does load them.
  if (!qujLoadingIsDone()) LoadMapArchives(map);
  qujLoadingSetDone(0);

  int32_t* o = field.objects;
  o[QUJ_FIELD_OBJ_TERRAIN] = CreateMapObject(row->terrain, dir);
  if (o[QUJ_FIELD_OBJ_TERRAIN] >= 0) {
    Gxo3DSetObjRender(o[QUJ_FIELD_OBJ_TERRAIN], 0);
    Gxo3DSetObjPriority(o[QUJ_FIELD_OBJ_TERRAIN], 0);
    Gxo3DSetObjMaterial(o[QUJ_FIELD_OBJ_TERRAIN], 0, 0, 0.0f);
  }
  // The two weather overlays use the seasonal folder like the terrain. They get priorities 1 and 2
  // over its 0, which keeps the three layers in a fixed order.
  const int32_t overlays[2][2] = {{QUJ_FIELD_OBJ_FINE, row->fineModel}, {QUJ_FIELD_OBJ_RAIN, row->rainModel}};
  for (int k = 0; k < 2; k++) {
    if (overlays[k][1] < 0) continue;
    const int32_t id = CreateMapObject(overlays[k][1], dir);
    o[overlays[k][0]] = id;
    if (id < 0) continue;
    Gxo3DSetObjRender(id, 0);
    Gxo3DSetObjPriority(id, k + 1);
  }
  if (row->groundModel >= 0) {
    o[QUJ_FIELD_OBJ_GROUND_COLLISION] = CreateMapObject(row->groundModel, nullptr);
    if (o[QUJ_FIELD_OBJ_GROUND_COLLISION] >= 0) Gxo3DSetObjRender(o[QUJ_FIELD_OBJ_GROUND_COLLISION], 0);
    // A failed model gives -1, which LoadCollision ignores, so no test is needed here.
    LoadCollision(o[QUJ_FIELD_OBJ_GROUND_COLLISION], row->groundFile);
  }
  if (wallModel >= 0) {
    o[QUJ_FIELD_OBJ_WALL_COLLISION] = CreateMapObject(wallModel, nullptr);
    if (o[QUJ_FIELD_OBJ_WALL_COLLISION] >= 0) Gxo3DSetObjRender(o[QUJ_FIELD_OBJ_WALL_COLLISION], 0);
    LoadCollision(o[QUJ_FIELD_OBJ_WALL_COLLISION], wallFile);
  }
  if (tideModel >= 0) {
    const int32_t id = CreateMapObject(tideModel, nullptr);
    o[QUJ_FIELD_OBJ_TIDE] = id;
    if (id >= 0) {
      const K5WVector at = At(0.0f, waterHeight, 0.0f);
      Gxo3DSetObjTrs(id, &at);
      // Far above the 0 to 2 of the terrain layers, so the water is kept apart from them in the
      // drawing order.
      Gxo3DSetObjPriority(id, 9999);
      Gxo3DSetObjMaterial(id, 1, 2, 2000.0f);
    }
  }
  if (tideCollisionModel >= 0) {
    o[QUJ_FIELD_OBJ_TIDE_COLLISION] = CreateMapObject(tideCollisionModel, nullptr);
    if (o[QUJ_FIELD_OBJ_TIDE_COLLISION] >= 0) Gxo3DSetObjRender(o[QUJ_FIELD_OBJ_TIDE_COLLISION], 0);
    LoadCollision(o[QUJ_FIELD_OBJ_TIDE_COLLISION], tideFile);
  }
  if (o[QUJ_FIELD_OBJ_TIDE] >= 0) {
    static const char kSets[3] = {'a', 'b', 'c'};
    for (int32_t s = 0; s < 3; s++) {
      if (!qujWaterAnimTable[map][s]) continue;
      char names[20][12];
      const char* list[20];
      for (int32_t f = 0; f < 20; f++) {
        // Builds twenty frame names for a set, from m00w_b01 to m00w_b20 for the second. Nine
        // bytes with the end mark, so they fit the twelve-byte buffers.
        snprintf(names[f], sizeof(names[f]), "m00w_%c%02d", kSets[s], static_cast<int>(f + 1));
        list[f] = names[f];
      }
      const int32_t anim =
          Gxo3DEntryTexAnim("disc0:/PSP_GAME/USRDIR/data/map/water/texanim/", list, 20, GXO_MEM_SECTION, kMapSection);
      field.waterAnims[s] = anim;
      if (anim < 0) continue;
      // Set a plays in slot 0, b and c in slot 1. Map 31 is the exception, where b goes to slot 0.
      const int32_t slot = s == 0 ? 0 : (s == 1 && map == 31 ? 0 : 1);
      Gxo3DPlayTexAnim(o[QUJ_FIELD_OBJ_TIDE], slot, anim, 1, 0.4f);
    }
  }
  // On maps 0 and 3 the terrain and both overlays are loaded but hidden.
  if (map == 0 || map == 3) {
    for (int32_t k : {QUJ_FIELD_OBJ_TERRAIN, QUJ_FIELD_OBJ_FINE, QUJ_FIELD_OBJ_RAIN})
      if (o[k] >= 0) Gxo3DSetObjVisible(o[k], 0);
  }
}

void qujFieldTaskFrame() {
  if (field.gridDebug) qujDrawGridDebug();
  // Work left over from init is spread over two frames: the first freezes the objects' heights and
  // hides the collision models, the second starts music and ambience. After that the ambience
  // steps every 900 frames.
  if (field.firstFrameStep == QUJ_FIELD_FIRST_FRAME) {
    for (int32_t object : field.objectList.objects)
      if (object >= 0) qujObjectSetGroundFollow(object, 0);
    for (int32_t k : {QUJ_FIELD_OBJ_WALL_COLLISION, QUJ_FIELD_OBJ_GROUND_COLLISION, QUJ_FIELD_OBJ_TIDE_COLLISION})
      if (field.objects[k] >= 0) Gxo3DSetObjVisible(field.objects[k], 0);
    field.firstFrameStep = QUJ_FIELD_SECOND_FRAME;
  } else if (field.firstFrameStep == QUJ_FIELD_SECOND_FRAME) {
    field.firstFrameStep = QUJ_FIELD_RUNNING;
    qujStartAreaMusic();
    qujAmbienceStep();
  } else if (GxoGetFrameCount() % 900 == 0) {
    qujAmbienceStep();
  }
  qujRainFrame();
  qujSnowFrame();
  UpdateWeatherAlpha();
  const int32_t band = kmwemGetTimeArea();
  // Band 5 going to 0 is the turn of the day. It is only noted here; the day itself changes at the
  // next map entry.
  if (field.lastBand == 5 && band == 0) field.dayChangePending = 1;
  if (kmwemGetWeatherChangeFlag() == 1) {
    SwitchWeatherEffects();
    kmwemSetWeatherChangeFlag(0);
  }
  // A light change during play passes 60 where init passes 0. The band is stored after both
  // comparisons, since each needs the value of the frame before.
  if (band != field.lastBand) qujLightApplyPreset(60.0f);
  field.lastBand = band;
  MidnightReentry();
  if (field.sameMapWarp && !(kmStatusFlags & KM_STATUS_FADE)) {
    SameMapWarpFrame();
    // While the screen is still held black, floor warps and mode changes have to wait. On the
    // frame that ends the warp the flag is 0 and the checks go on.
    if (field.sameMapWarp) return;
  }
  FloorWarps();
  // A request waits until no fade runs and no system utility is open. It is cleared after the
  // call, because CarryOutModeChange reads it.
  if (field.nextMode != -1 && !(kmStatusFlags & KM_STATUS_FADE) && GxoGetUtilType() == 0) {
    CarryOutModeChange();
    field.nextMode = -1;
  }
}

void qujFieldTaskExit() { qujMusicStop(); }

void qujChangeField(int32_t mode, int32_t map, int32_t x, int32_t z, int32_t head, int32_t upper, int32_t lower,
                    int32_t glasses, float rotation, uint8_t glassesFlag) {
  // -1 means keep the present value for the mode, map, cell and clothes. Nothing is switched here,
  // and no wipe is started; the caller does that.
  field.nextMode = mode == -1 ? GxoGetMode() : mode;
  field.nextMap = map == -1 ? kmwemGetPlayerMapID() : map;
  qujPlayerSetStartCell(x == -1 ? kmwemGetPlayerGridX() : x, z == -1 ? kmwemGetPlayerGridZ() : z);
  // Exactly -1.0 keeps the arrival yaw, so a facing of minus one degree has to be given as 359.
  if (rotation != -1.0f) qujPlayerSetArrivalRot(rotation);
  if (head != -1) kmqujSetClothHead(head);
  if (upper != -1) kmqujSetClothUpper(upper);
  if (lower != -1) kmqujSetClothLower(lower);
  // Glasses have a flag of their own, so any value, -1 included, can be set when it is nonzero.
  if (glassesFlag != 0) kmqujSetClothMegane(glasses);
  PlatformTrace("field change request mode %d map %d\n", static_cast<int>(field.nextMode),
                static_cast<int>(field.nextMap));
}

void qujStartFieldChange(int32_t mode) {
  // Changes the mode alone; nextMap must already name the map wanted.
  field.nextMode = mode;
  StartClosingWipe();
}

int32_t qujFieldGetNextMode() { return field.nextMode; }
void qujFieldSetCollision(uint8_t on) { field.debugFlag = on; }
int32_t qujFieldGetNextMap() { return field.nextMap; }
void qujFieldSetNextMap(int32_t map) { field.nextMap = map; }

void qujFieldStartSameMapWarp() {
  field.sameMapWarp = 1;
  field.sameMapWarpCount = 0;
}

int32_t qujFieldGetObject(QUJ_FIELD_OBJ kind) {
  // A kind outside the table gives -1, the same answer as an object the map does not have, so
  // callers need one test for both.
  return kind >= 0 && kind < QUJ_FIELD_OBJ_COUNT ? field.objects[kind] : -1;
}

int32_t qujFieldGetObjectCount() { return field.objectList.count; }

int32_t qujFieldGetListObject(int32_t i) {
  return i >= 0 && i < QUJ_FIELD_OBJECT_LIST_MAX ? field.objectList.objects[i] : -1;
}

int32_t qujGetStarSignFlowerCount() {
  int32_t n = 0;
  for (int32_t f : field.flowerList.objects) n += f != -1;
  return n;
}

int32_t qujGetStarSignFlowerObject(int32_t i) {
  return i >= 0 && i < QUJ_FLOWER_LIST_MAX ? field.flowerList.objects[i] : -1;
}

int32_t qujFieldGetFlowerModel() { return field.flowerList.lastModel; }

int32_t qujGetStarSignFlowerModel(int32_t model) {
  if (model < kFirstFlower || model > kLastFlower) return model;
  const int32_t sign = qujGetMapStarSign(kmwemGetPlayerMapID());
  // The map's own sign comes first, if it has one and its flag is set; otherwise the player's sign
  // decides. For a player of sign 4 the flower is 1437, and a sign outside 0 to 11 leaves the
  // model as it was.
  if (sign >= 0 && kmbixGetDempaFlag(sign)) return kFirstFlower + sign;
  const int32_t own = kmwemGetPlayerHoroscope();
  if (own < 0 || own > 11) return model;
  return kFirstFlower + own;
}

int32_t qujFindModelAtCell(int32_t i, int32_t j) {
  K5WVector centre{};
  qujGridToWorld(&centre, i, j);
  static GxoObjID near[kGxoObjMax + 1];
  Gxo3DFindObjectsNear(&centre, near, 1.0f);
  // The result list ends with -1, hence the one extra element in the array. At most 35 entries are
  // looked at; the terrain and the player's own objects are passed over, and the first other one
  // is taken.
  for (int32_t k = 0; k < 35 && near[k] != -1; k++) {
    if (near[k] == field.objects[QUJ_FIELD_OBJ_TERRAIN] || qujPlayerOwnsObject(near[k])) continue;
    return near[k];
  }
  return -1;
}

float qujGetCellGroundHeight(int32_t i, int32_t j) {
  const GxoObjID ground = field.objects[QUJ_FIELD_OBJ_GROUND_COLLISION];
  K5WVector centre{};
  qujGridToWorld(&centre, i, j);
  float lowest = 0.0f;
  bool first = true;
  // Samples four points, one kQujGridCellSize from the centre along both axes, and returns the
  // lowest: heights 3, 5, 4 and 6 give 3.
  for (float dx : {-kQujGridCellSize, kQujGridCellSize}) {
    for (float dz : {-kQujGridCellSize, kQujGridCellSize}) {
      K5WVector p = centre, out{};
      p.x += dx;
      p.z += dz;
      // The result starts as the point itself, so without a ground model the height is that of the
      // cell centre.
      out = p;
      if (ground >= 0) Gxo3DGetObjCollisionY(ground, &out, &p);
      // The first sample is taken whatever it is; otherwise the starting 0 would win over ground
      // that lies wholly above it.
      if (first || out.y < lowest) lowest = out.y;
      first = false;
    }
  }
  return lowest;
}

float qujGetObjectRotDeg(int32_t i, int32_t j) {
  const GxoObjID object = qujFindModelAtCell(i, j);
  // A cell without an object gives 0, the same as an object that is not turned.
  if (object < 0) return 0.0f;
  K5WVector rot{};
  Gxo3DGetObjRot(object, &rot);
  return rot.y * 180.0f / kPi;
}

void qujFieldSetGridDebug(uint8_t on) { field.gridDebug = on; }

void qujDrawGridDebug() {
  float pos[3];
  qujPlayerGetWorldPos(pos);
  const int32_t px = kmwemGetPlayerGridX(), pz = kmwemGetPlayerGridZ();
  const K5WVector half = At(19.6f, 0.0f, 19.6f), rot = At(0, 0, 0);
  // Starts at -10 so that cells outside the grid, such as the room exits at negative z, are drawn
  // too.
  for (int32_t i = -10; i < QUJ_GRID_SIZE; i++) {
    for (int32_t j = -10; j < QUJ_GRID_SIZE; j++) {
      K5WVector c{};
      qujGridToWorld(&c, i, j);
      // Limits the boxes to 156.8 units around the player on each axis, which is four box widths
      // of 39.2.
      if (std::fabs(c.x - pos[0]) > 156.8f || std::fabs(c.z - pos[2]) > 156.8f) continue;
      c.y = pos[1] - 4.0f;
      K5WColor colour{};
      colour.a = 1.0f;
      // The player's cell is red and the others are blue. The boxes lie 4 units below the player's
      // position and follow it, not the ground.
      if (i == px && j == pz)
        colour.r = 1.0f;
      else
        colour.b = 1.0f;
      Gxo3DEntryBox(&c, &rot, &half, &colour);
    }
  }
}
