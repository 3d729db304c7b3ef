// The table of the windows the field calls, as the program hands it.
#include "game/field/kmFieldImport.h"

#include "platform/PlatformLog.h"

namespace {
const KmFieldImport* gTable = nullptr;
}

void kmSetFieldImport(const KmFieldImport* table) { gTable = table; }

const KmFieldImport& kmFieldImport() {
  if (!gTable) PlatformFatal("the program handed the field no table of the windows (kmSetFieldImport)");
  return *gTable;
}
