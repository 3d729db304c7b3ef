// The application-mode program: the island game.
#include "game/kmGame.h"
#include "gxo/GxoDiscFileTable.h"
#include "gxo/GxoMem.h"
#include "gxo/kmMain.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformMain.h"

// Installs the game and registers heap limit, disc image and about text, then hands kmMain to
// PlatformMain, whose result becomes the exit status.
int main(int argc, char** argv) {
  kmInstallGame();
  PlatformHeapSetLimit(size_t(GxoGetHeapSizeKB()) * 1024);
  PlatformExpectDiscImage(GxoDiscFileTableImage);
  PlatformSetAbout(
      "The island game: the fortune of the day, the residents, mini events, puzzles, saves and co-op play.\n");
  return PlatformMain(argc, argv, "quj", kmMain);
}
