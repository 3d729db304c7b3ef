// The browser-mode program: the game with the embedded browser and the online services.
#include "game/kmGame.h"
#include "gxo/GxoDiscFileTable.h"
#include "gxo/GxoMem.h"
#include "gxo/kmMain.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformMain.h"

int main(int argc, char** argv) {
  kmInstallGame();
  PlatformHeapSetLimit(size_t(GxoGetHeapSizeKB()) * 1024);
  PlatformExpectDiscImage(GxoDiscFileTableImage);
  return PlatformMain(argc, argv, "netquj", kmMain);
}
