// The document cache's answer to memory pressure. No document is cached yet, so there is nothing to
// destroy.
#include "browser/loader/dom/DomNode.h"

int dom_releaseMemory() { return 0; }
