// The least each framework stand-in does until its module is built (see GxoPending.h): nothing.
#include "gxo/GxoPending.h"

void GxoOskStartUp() {}
void GxoNetInit() {}

void GxoMsgDialogFrame() {}
void GxoOskFrame() {}
void GxoNetconfFrame() {}
