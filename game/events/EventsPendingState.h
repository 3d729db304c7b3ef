// Temporary stand-ins for the mini-event services that the island event record calls: the first
// guardian angel of a new island and the fortune grass texts of the day. Whoever builds the guardian
// angel and fortune grass modules implements them there, deletes them here and in
// EventsPendingState.cpp, and points the includes at the real header.
#pragma once

// The first guardian angel: kind = the player's star sign, level 1, energy 0, HP and maximum HP 8,
// the kind's appeared flag.
void kmbixResetGuardAngel();
// Chooses the three fortune grass texts of the day among the 400 not yet used.
void kmbixUranaisouDayStart();
