// Temporary stand-ins for the game-state services that the day machinery calls and whose own modules
// are not built yet: the crossword file and the window's reload, the name card, the psychology
// results, the jigsaw pieces and the bottle-mail stock. Whoever builds a real module deletes its part
// here and in StatePendingDays.cpp and points the includes at the real header.
#pragma once

#include <cstdint>

// Crossword file and the crossword window's reload of the crossword of the week.
struct qujCrossData;
void kmqujReadCrossData(qujCrossData* data, int32_t n);
void kmhobiReloadCrossword();

// The player's own name card (new game).
void kmhobiInitNameCard();

// Psychology examination results 0-2 (-1 unknown).
void kmvoraSetPsyKensaResult(int32_t n, int32_t result);

// Jigsaw pieces back to no map (new game).
void kmvoraResetJigsawPieces();

// The sent-mail store and the bonus jigsaw id of the browser record := empty (new game).
void kmvoraClearSendStock();
void kmvoraClearBonusJigsawID();
