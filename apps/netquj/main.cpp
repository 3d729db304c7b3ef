// The browser-mode program: the game with the embedded browser and the online services.
#include <string>

#include "game/kmGame.h"
#include "game/online/voraNet.h"
#include "gxo/GxoDiscFileTable.h"
#include "gxo/GxoMem.h"
#include "gxo/kmMain.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformMain.h"

// Sets the process up before the game runs: installs the game, then registers the heap limit, the
// disc image and the about text. Control then passes to PlatformMain, which receives the program
// name and kmMain as the entry to run. Its result becomes the exit status, so all setup has to
// come before that last call.
int main(int argc, char** argv) {
  kmInstallGame();
  PlatformHeapSetLimit(size_t(GxoGetHeapSizeKB()) * 1024);
  PlatformExpectDiscImage(GxoDiscFileTableImage);
  PlatformSetAbout(
      std::string("The island game with an embedded web browser that visits the island's online service: it\n"
                  "loads the save (make one with quj first), brings the network up and opens the service's\n"
                  "pages. The service is the HTTP host in the environment variable QUJ_ONLINE_HOST (such as\n"
                  "127.0.0.1:PORT of the stand-in tests/online/service_standin.py), else ") +
      voraDefaultServiceHost() +
      ".\n"
      "In the browser the stick or the directions move the pointer, circle clicks, cross cancels and\n"
      "triangle opens the browser menu, whose quit saves and starts quj in the player's room.\n");
  return PlatformMain(argc, argv, "netquj", kmMain);
}
