// Stand-ins of the online task's neighbours until their modules are built: the browser's fonts. Whoever
// builds a function deletes it here and in the .cpp beside this file and declares it in its module's
// own header.
#pragma once

#include <cstdint>

// The game's glyphs registered with the browser (none yet: the browser draws no text).
void voraAddBrowserFonts();
