/*
 * Starts the program and runs its frame loop. kmMain picks the start mode from the arguments and
 * creates the AppMain thread, which performs the start-up once and then repeats kmFrameLoopOnce.
 * Each pass enters a mode if the tasks are not running, updates, draws and submits a frame, and
 * leaves the mode if the tasks have stopped by then. Requests for a memory layout or for clearing
 * a status bit are only noted in globals and carried out at fixed points of the loop.
 */
#include "gxo/kmMain.h"

#include <cstdio>
#include <cstring>

#include "gxo/GxoDebug.h"
#include "gxo/GxoDialog.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoPad.h"
#include "gxo/GxoSaveData.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoSystem.h"
#include "gxo/GxoTiming.h"
#include "gxo/GxoVariant.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3D.h"
#include "gxo/gxo3d/Gxo3DDebug.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/gxo3d/Gxo3DShadow.h"
#include "gxo/gxo3d/Gxo3DSprite.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "gxo/gxofont/GxoFont.h"
#include "platform/PlatformAdhoc.h"
#include "platform/PlatformLog.h"

// kmMain may replace this value; kmStartUpUser passes it to GxoSetMode, so a later change has no
// effect on the first mode.
int32_t kmStartMode = GxoIsAppMode() ? KM_MODE_TITLE : KM_MODE_ONLINE;
uint8_t kmLaunchRoom;
// 0 leaves out shadows, 3D sprites and objects, while 2D sprites and text are still drawn.
// ModeEntry sets it back to 1, so it has to be cleared again in each mode.
uint8_t kmDraw3DScene = 1;
uint32_t kmStatusFlags;
uint8_t GxoClearEventStatusReq;
uint8_t GxoClearMenuStatusReq;
KmStartUpTexList kmStartUpTexList;

namespace {

// -1 means no request. The value waits here until a mode entry other than KM_MODE_CHANGE takes it.
int32_t kmMemLayoutReq = -1;

constexpr int kSectionCount = 14;
constexpr uint32_t kWorkSize = 1048576;
// Sizes of the 14 sections of type 2: each program's start-up layout (also its layout 0) and layout 1.
constexpr uint32_t kNetqujLayout0[kSectionCount] = {471859, 618659, 104857, 0, 209715, 0,      2726297,
                                                    0,      104857, 209715, 0, 0,      419430, 0};
// Section 12, where ModeEntry puts the field sounds, has 1048576 bytes here but 419430 in layout
// 1, so the sounds that fit depend on the layout.
constexpr uint32_t kQujLayout0[kSectionCount] = {2527068, 618659, 335544, 335544,  209715, 419430,  3145728,
                                                 524288,  629145, 209715, 1572864, 314572, 1048576, 0};
constexpr uint32_t kLayout1[kSectionCount] = {2044723, 618659, 335544, 314572, 209715, 0,      3040870,
                                              524288,  629145, 209715, 0,      838860, 419430, 0};

// Only records counts and sizes; on a layout change GxoBuildSections makes the sections from them
// afterwards.
void SetLayout(const uint32_t* sizes) {
  GxoSetMemSectionNum(GXO_MEM_SECTION, kSectionCount);
  GxoSetMemSectionNum(GXO_MEM_WORK, 1);
  for (int i = 0; i < kSectionCount; i++) GxoSetMemSectionSize(GXO_MEM_SECTION, i, sizes[i]);
  GxoSetMemSectionSize(GXO_MEM_WORK, 0, kWorkSize);
}

const uint32_t* ProgramLayout() { return GxoIsAppMode() ? kQujLayout0 : kNetqujLayout0; }

// Brings the layers up from the module set to the debug layer; ModeExit takes them down in exactly
// the reverse order, so a layer added here needs its exit at the mirrored place.
void ModeEntry() {
  const KmGameImport& game = kmGameImport();
  // When the loading screen made the mode request, the lists stay, so what they hold is still
  // there for the new mode.
  if (game.loadingIsDone() == 0) {
    GxoPrintf("\n\nReset CT List!!!!!\n\n");
    for (int32_t group = 1; group <= kGxoCtGroupModeLast; group++) GxoReleaseCTList(group);
  }
  // A request made before KM_MODE_CHANGE survives that mode and is applied on entering the next
  // one. It runs ahead of the inits below because it releases and rebuilds the sections.
  if (GxoGetMode() != KM_MODE_CHANGE) {
    if (kmMemLayoutReq == 0 || kmMemLayoutReq == 1) kmApplyMemLayout(kmMemLayoutReq);
    kmMemLayoutReq = -1;
  }
  GxoInitModuleSet();
  Gxo3DInit();
  Gxo2DInit();
  GxoFontInit();
  kmInitUser();
  GxoTaskInit();
  int32_t mode = GxoGetMode();
  PlatformTrace("mode enter %d\n", mode);
  GxoDebugInit();
  kmDraw3DScene = 1;
  if (mode != KM_MODE_LOADING && mode != KM_MODE_CHANGE) {
    int32_t count = game.makeFieldSoundTable();
    GxoSetSFXSound(game.getFieldSoundTable(), count, GXO_MEM_SECTION, 12);
    GxoPrintf("SoundMemFree:%d\n", GxoGetSectionFreeSize(12));
  }
  GxoResetLoadMax();
  // From here on the frame loop skips ModeEntry until the tasks stop.
  GxoTaskSetRunning();
}

void ModeExit() {
  GxoDebugExit();
  int32_t leaving = GxoGetMode();
  GxoTaskExit();
  kmExitUser();
  GxoFontExit();
  Gxo2DExit();
  Gxo3DExit();
  GxoExitModuleSet();
  GxoPrintf("22 current mode %d\n", leaving);
  PlatformTrace("mode exit %d\n", leaving);
  GxoMemFrameEnd();
}

// Steps 11 to 17 of the frame: the engine frame begins, the render stages are made, the 3D scene is
// drawn into stages 0 to 5 and the 2D sprites and text into stages 1 and 5 (each group after binding
// its stage with its camera and light set), stage 6 takes the last 2D sprites, and the engine frame
// ends with the frame's display list.
void DrawFrame() {
  const K5WCameraDesc* camera = &Gxo3DCameraDesc;
  Gxo3DBeginFrame();
  Gxo3DCreateStage(camera, &Gxo3DSceneLights, 0.0f);
  Gxo3DCreateStage(camera, &Gxo3DSceneLights, 1.0f);
  for (int32_t stage = 2; stage <= 5; stage++) Gxo3DCreateStage(camera, &Gxo3DFixedLights, float(stage));
  int32_t mode = GxoGetMode();
  // The loading and change modes have no 3D scene, whatever the flag says.
  if (mode != KM_MODE_LOADING && mode != KM_MODE_CHANGE && kmDraw3DScene) {
    Gxo3DBindStage(1, camera, &Gxo3DSceneLights);
    Gxo3DDrawShadows(1);
    Gxo3DDrawSprites(1, &Gxo3DSceneLights);
    Gxo3DBindStage(0, camera, &Gxo3DSceneLights);
    Gxo3DDrawObjects(0);
    for (int32_t stage = 1; stage <= 5; stage++) {
      Gxo3DBindStage(stage, camera, &Gxo3DFixedLights);
      Gxo3DDrawObjects(stage);
    }
    Gxo3DDrawDebugPrims();
  }
  // Stands outside the condition above, so it also runs in frames without the 3D scene.
  kmGameImport().lanAvatarProject();
  Gxo3DBindStage(1, camera, &Gxo3DSceneLights);
  Gxo2DDrawSprites(1, 0);
  Gxo3DBindStage(1, camera, &Gxo3DSceneLights);
  GxoFontDraw(1);
  Gxo3DBindStage(5, camera, &Gxo3DSceneLights);
  Gxo2DDrawSprites(5, 0);
  Gxo2DDrawHook();
  Gxo3DBindStage(5, camera, &Gxo3DSceneLights);
  GxoFontDraw(5);
  Gxo3DCreateStage(camera, &Gxo3DFixedLights, 6.0f);
  Gxo2DDrawSprites(6, 0);
  GxoDrawDebugText();
  if (kmStatusFlags & KM_STATUS_DEBUG) GxoDrawLoadMeter();
  Gxo3DEndFrame();
}

// The type is read once, so at most one dialog is updated per frame. Types 1 and 4 are served only
// outside app mode.
void UpdateDialogs() {
  int32_t type = GxoGetUtilType();
  if (!GxoIsAppMode()) {
    if (type == 1) GxoOskFrame();
    if (type == 4) GxoNetconfFrame();
  }
  if (type == 2) GxoSaveDataFrame();
  if (type == 3) GxoMsgDialogFrame();
}

}  // namespace

int kmMain(int argc, char** argv) {
  GxoPrintf("------------KORIMOSA RUN------------\nargc:%d argv[0]:%s\n", argc, argc > 0 ? argv[0] : "");
  GxoPrintf(GxoIsAppMode() ? "This Mode is AppMode.\n" : "This Mode is BrowserMode.\n");
  // the title's launch flag and argument count, handed to the title's record
  uint8_t launchFlag = 0;
  int32_t launchArgCount = 0;
  // Exactly one argument is examined. "room" leads to KM_MODE_CWLOAD with flag 1 and count 0;
  // "fromqdnv" leads to the title with flag 1 and count 2. Anything else keeps the default mode
  // and leaves the title's record untouched.
  if (argc == 2) {
    GxoPrintf("argv[1]:%s\n", argv[1]);
    if (std::strcmp(argv[1], "room") == 0) {
      kmLaunchRoom = 1;
    } else if (std::strcmp(argv[1], "fromqdnv") == 0) {
      launchFlag = 1;
      launchArgCount = argc;
      kmStartMode = KM_MODE_TITLE;
    }
  }
  if (kmLaunchRoom) {
    kmStartMode = KM_MODE_CWLOAD;
    launchFlag = 1;
  }
  if (launchFlag) kmGameImport().titleSetLaunch(launchFlag, launchArgCount);
  PlatformTrace("start mode %d launch flag %d launch argc %d room %d\n", kmStartMode, launchFlag, launchArgCount,
                kmLaunchRoom);
  SceSize total = sceKernelTotalFreeMemSize();
  SceSize largest = sceKernelMaxFreeMemSize();
  GxoPrintf("TOTAL UserMem   : %d %f\n", int(total), total / 1048576.0);
  GxoPrintf("MAX Continuation: %d %f\n", int(largest), largest / 1048576.0);
  SceUID th = sceKernelCreateThread("AppMain", AppMain, 0x15, 0x60000, 0x4000, nullptr);
  if (th <= 0) {
    std::fputs("CteateThread() failed.", stdout);
    return 0;
  }
  sceKernelStartThread(th, 0, nullptr);
  // AppMain's loop has no exit, so the main thread stays here while the program runs.
  sceKernelWaitThreadEnd(th, nullptr);
  return 0;
}

// The order matters: section sizes are set before the modules and layers start, and the start-up
// files follow the 3D layer because their textures go into its table. kmStartUpUser comes last and
// sets the first mode, which the first frame then enters.
void kmAppStartUp() {
  SetLayout(ProgramLayout());
  GxoLoadModuleSet();
  Gxo3DStartUp();
  Gxo2DStartUp();
  GxoFontStartUp();
  // the start-up textures and the game's loading screen are kept by every texture purge
  Gxo3DAddTextureKeeper(kmCountStartUpTextures);
  Gxo3DAddTextureKeeper(kmGameImport().loadingImageHoldTexture);
  kmLoadStartUpFiles();
  GxoTaskReset();
  GxoDebugStartUp();
  kmStartUpUser();
}

int AppMain(SceSize, void*) {
  kmAppStartUp();
  for (;;) kmFrameLoopOnce();
}

// One frame. A mode entered at the top already runs its tasks in the same pass.
void kmFrameLoopOnce() {
  Gxo3DFrameStart();
  GxoFrameTimeStart();
  GxoDebugFrameStart();
  if (!GxoTaskIsRunning()) ModeEntry();
  GxoReadPad();
  GxoCallbackPump();
  Gxo3DFrame();
  Gxo2DFrame();
  GxoFontFrame();
  kmFrameUser();
  GxoTaskFrame();
  Gxo3DUpdateView();
  // Taken after the tasks have run, so the bit stays set for all tasks of the frame in which one
  // of them asked.
  if (GxoClearEventStatusReq == 1) {
    GxoClearEventStatusReq = 0;
    kmStatusFlags &= ~KM_STATUS_EVENT;
  }
  if (GxoClearMenuStatusReq == 1) {
    GxoClearMenuStatusReq = 0;
    kmStatusFlags &= ~KM_STATUS_MENU;
  }
  // Tasks may have registered or released textures, so the table is handed over after them and
  // before DrawFrame begins the engine frame.
  Gxo3DInstallTextureTable();
  Gxo3DUpdateObjects();
  DrawFrame();
  GxoMeasureCpuLoad();
  Gxo3DWaitDraw();
  UpdateDialogs();
  kmGameImport().lanNetconfUpdate();
  GxoMeasureGpuLoad();
  // The vertical-blank wait is where the frame ends for the ad-hoc link too: in lockstep the hub
  // releases the next frame once every console has ended this one.
  PlatformAdhocEndFrame();
  Gxo3DSwapBuffers();
  // This pass's display list goes out only after the swap, so the wait further up concerns work
  // submitted earlier.
  Gxo3DSubmitFrame(Gxo3DGetContext());
  // Asked again because a task may have ended the mode during this frame. ModeExit closes the
  // memory frame itself, so it is closed once either way.
  if (GxoTaskIsRunning())
    GxoMemFrameEnd();
  else
    ModeExit();
}

void kmStartUpUser() {
  // Clears the low seven status bits and keeps the higher ones.
  kmStatusFlags &= ~uint32_t(0x7f);
  const KmGameImport& game = kmGameImport();
  for (const KmStartUpHook& h : game.startUpHooks) {
    PlatformTrace("startup %s\n", h.name);
    h.hook();
  }
  // Follows the hooks, so every game module has started before the task functions are installed.
  kmSetTaskFunctions(*game.taskRows);
  GxoSetTaskTable(&kmTaskPriority[0][0], kmTaskFrameTable, kmTaskInitTable, kmTaskExitTable, KM_MODE_MAX, KM_TASK_MAX);
  GxoSetMode(kmStartMode);
  GxoSetDebugDisp(1);
  GxoSetDisplayArea(480, 272, 480, 272, 0, 0);
  GxoSetDebugDisp(0);
  GxoPrintf("StartUp User\n");
}

void kmInitUser() {
  const KmGameImport& game = kmGameImport();
  GxoPrintf("Init User\n");
  game.initGame();
  game.loadingImageModeInit();
  GxoPrintf("exit Init User\n");
}

void kmExitUser() {
  const KmGameImport& game = kmGameImport();
  game.exitGame();
  game.loadingImageModeExit();
  GxoPrintf("Exit User\n");
}

void kmShutDownUser() {
  GxoPrintf("ShutDown User\n");
  kmGameImport().shutDownGame();
}

void kmFrameUser() {
  const KmGameImport& game = kmGameImport();
  game.frameGame();
  game.loadingImageFrame();
}

void kmLoadStartUpFiles() {
  static constexpr const char* kStart = "disc0:/PSP_GAME/USRDIR/data/start/";
  // All calls share one static buffer, so a result is good only until the next call; use it up
  // within the same statement.
  auto path = [](const char* name) {
    static char buf[128];
    std::snprintf(buf, sizeof buf, "%s%s", kStart, name);
    return buf;
  };
  kmStartUpTexList.count = 0;
  // -1 marks a free place, which kmCountStartUpTextures passes over.
  for (int32_t& id : kmStartUpTexList.id) id = -1;
  GxoResetCTLIST();
  GxoEntryCTList(GxoLoadFile(path("sysvag.cts"), GXO_MEM_SECTION, 1), kGxoCtGroupSounds);
  kmEntryGmaTextures(path("tex1.gma"));
  // Outside app mode only sysvag.cts, tex1.gma and u002.cts are loaded.
  if (GxoIsAppMode()) {
    kmEntryGmaTextures(path("tex2.gma"));
    GxoEntryCTList(GxoLoadFile(path("u001.cts"), GXO_MEM_SECTION, 0), kGxoCtGroupStartUp);
    kmEntryGmaTextures(path("u001.gma"));
  }
  GxoEntryCTList(GxoLoadFile(path("u002.cts"), GXO_MEM_SECTION, 0), kGxoCtGroupStartUp);
}

// Loads an archive into work memory, registers its entries as textures under their names without
// extension, and gives the memory back. A file that cannot be loaded is logged and the start-up
// goes on without it.
void kmEntryGmaTextures(const char* path) {
  void* archive = GxoLoadFile(path, GXO_MEM_WORK, 0);
  if (!archive) {
    GxoPrintf("ERROR: kmEntryGmaTextures: cannot load %s\n", path);
    return;
  }
  // only what was read from the disc is ours to free: an archive entry stays with its archive
  const bool fromDisc = GxoGetLoadFileCTGroup() == kGxoCtGroupDisc;
  auto release = [&] {
    if (fromDisc) GxoFreeWorkMem(archive);
  };
  const KmGameImport& game = kmGameImport();
  // the archive comes from the disc: its entries must lie inside the file
  uint32_t fileSize = 0;
  const bool sized = GxoLoadedBlockSize(archive, &fileSize) && fileSize >= 4;
  const uint32_t count = sized ? game.gmaGetCount(archive) : 0;
  // After a 4-byte count each entry takes at least 28 bytes: a file of 1000 bytes can hold 996 /
  // 28 = 35 entries, so a count of 36 is refused. Dividing the size avoids an overflow that count
  // * 28 could have.
  if (!sized || count > (fileSize - 4) / 28) {
    GxoPrintf("ERROR: kmEntryGmaTextures: %s holds %u entries in %u bytes\n", path, count, fileSize);
    release();
    return;
  }
  for (uint32_t i = 0; i < count; i++) {
    char name[16];
    std::memcpy(name, game.gmaGetName(archive, i), sizeof name);
    // Leaves at most 15 characters, the longest key the texture table accepts. The last dot and
    // what follows are then cut, so "abc.gim" becomes "abc".
    name[sizeof name - 1] = '\0';
    if (char* dot = std::strrchr(name, '.')) *dot = '\0';
    uint32_t size = game.gmaGetSize(archive, i);
    uint8_t* data = static_cast<uint8_t*>(game.gmaGetData(archive, i));
    // The sum is made in 64 bits, so a huge size cannot wrap round and pass the test.
    uint64_t end = uint64_t(data - static_cast<uint8_t*>(archive)) + size;
    if (end > fileSize) {
      GxoPrintf("ERROR: kmEntryGmaTextures: %s entry %u lies outside the archive\n", path, i);
      continue;
    }
    // A key that is already registered keeps its texture; no reference is added and the list gets
    // no second entry.
    if (Gxo3DGetTextureID(name) != -1) continue;
    int32_t id = Gxo3DEntryMemTexture(name, data, size, GXO_MEM_SECTION, 0);
    if (kmStartUpTexList.count >= kmStartUpTexMax) {
      GxoPrintf("kmStartUpTexList BUFFER OVER %s\n", name);
      continue;
    }
    // The id may be -1 when the registration was refused; the count below skips it.
    kmStartUpTexList.id[kmStartUpTexList.count++] = id;
  }
  // Waits until after the loop, because the names and data of all entries point into the archive.
  release();
}

// The texture purge calls this as a keeper. Each listed texture counts as one reference, matching
// the one kmEntryGmaTextures took.
void kmCountStartUpTextures(int32_t* counts) {
  for (int32_t i = 0; i < kmStartUpTexList.count; i++) {
    int32_t id = kmStartUpTexList.id[i];
    if (id >= 0 && id < 1024) counts[id]++;
  }
}

// Only stores the request, and a later one replaces it; nothing moves before a mode entry.
void kmReqMemLayout(int32_t layout) { kmMemLayoutReq = layout; }

// Sections are released before their sizes change and built afterwards, so nothing held in a
// section outlives this call. Any layout other than 0 or 1 rebuilds with the current sizes.
void kmApplyMemLayout(int32_t layout) {
  // Only clears the font layer's flag; GxoFontInit, later in the same ModeEntry, registers the
  // pages again.
  GxoFontReqRegTextures();
  // the sections take the layout's sizes; the engine's work area (a heap block) and the font pages (in
  // video memory and heap blocks) are in use and stay
  GxoReleaseSections();
  if (layout == 0) {
    SetLayout(ProgramLayout());
  } else if (layout == 1) {
    SetLayout(kLayout1);
  }
  GxoBuildSections();
}

// Leaves the status bit alone until the frame loop has run the tasks; asking twice in a frame is
// the same as once.
void GxoReqClearMenuStatus() { GxoClearMenuStatusReq = 1; }
void GxoReqClearEventStatus() { GxoClearEventStatusReq = 1; }
