// Stand-ins of the game-state modules not built yet: the crossword file and the crossword window's
// reload, the name card, the psychology record, the jigsaw pieces and the bottle-mail stock. Whoever
// builds a module implements its functions there (with the same meaning), deletes them here and in
// StatePending.cpp, and points the includes at the real header.
#pragma once

#include <cstdint>

// Crossword file and the crossword window's reload of the crossword of the week.
struct qujCrossData;
void kmqujReadCrossData(qujCrossData* data, int32_t n);
void kmhobiReloadCrossword();

// The player's own name card (new game).
void kmhobiInitNameCard();

// Psychology record: the analysis ratio and the examination results 0-2 (-1 unknown).
float kmvoraGetPsyTestAnalyzeRatio();
int32_t kmvoraGetPsyKensaResult(int32_t n);
void kmvoraSetPsyKensaResult(int32_t n, int32_t result);

// Jigsaw pieces back to no map (new game).
void kmvoraResetJigsawPieces();

// The sent-mail store and the bonus jigsaw id of the browser record := empty (new game).
void kmvoraClearSendStock();
void kmvoraClearBonusJigsawID();
