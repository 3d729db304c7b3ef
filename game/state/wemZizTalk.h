// The talk of the day: Ziz, the talking bird who keeps the island's diary, greets the player by the
// time of day and the time since they last spoke, then tells the news of the player's progress, the
// day's facts and the week ahead, and closes with a line of his own. Each remark is said once ever,
// once a day or once a week, as its flag in the play record says.
#pragma once

#include <cstdint>

// Composes the talk (tags expanded) into a static buffer and returns it; updates the remark flags,
// the previous play time, the money at the last talk and the count of talks.
char* kmwemMakeZizTalk();
// The closing line of the last talk, tags expanded.
char* kmwemGetZizEndString();
