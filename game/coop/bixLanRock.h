// The rocks of the co-op island's nine areas (maps 82-90), broken together: the owner places one rock
// per member at the start (kinds by area weights, strength by kind, reward by kind and by the number of
// members); every player's record counts its own hits per area and marks the areas it saw broken; a
// rock breaks when the hits of all records reach its strength, and each hitter gets the reward by its
// share of the hits.
#pragma once

#include <cstdint>

// The owner's placement (into entry 0 of the peer table) and the clearing of every rock table.
void bixLanPlaceRocks();
void bixLanClearRocks();
// 1 when the area's rock is broken (some record marks it, or the hits reached its strength).
int32_t bixLanIsRockBroken(int32_t area);
// The reward of a hitter: area reward x own hits / strength, at least 10, down to a multiple of 10.
int32_t bixLanRockShare(int32_t reward, int32_t hits, int32_t strength);
// On entry of a play area: the rock and its five pieces (hidden once the time is up).
void bixLanCreateRock();
// The five pieces hidden (the end of the play time).
void bixLanHideRockPieces();
// Every frame of the own slot: shaking, breaking, the reward and its message.
void bixLanUpdateRocks();
// Action 0's circle: 1 when a rock piece stands by the player (the hit begins).
int32_t bixLanStartRockHit();
// Action 20's frame: 1 once the hit has ended.
int32_t bixLanStepRockHit();
