// The sample task (see qujSample.h).
#include "game/field/qujSample.h"

#include "gxo/GxoDebug.h"
#include "gxo/gxo2d/Gxo2D.h"

// Prints two debug text lines each frame, the second with the live sprite count; the other hooks
// do nothing.
void qujSampleStartUp() {}
void qujSampleTaskInit() {}

void qujSampleTaskFrame() {
  GxoPrintfAt(4, 6, "kmHobiSample: On\n");
  GxoPrintfAt(4, 7, "used sprite: %d\n", static_cast<int>(Gxo2DCountSprites()));
}

void qujSampleTaskExit() {}
