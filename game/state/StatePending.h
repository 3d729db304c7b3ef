// Stand-ins of the game-state modules not built yet: the crossword file and the crossword window's
// reload. Whoever builds a module implements its functions there (with the same meaning), deletes
// them here and in StatePending.cpp, and points the includes at the real header.
#pragma once

#include <cstdint>

// Crossword file and the crossword window's reload of the crossword of the week.
struct qujCrossData;
void kmqujReadCrossData(qujCrossData* data, int32_t n);
void kmhobiReloadCrossword();
