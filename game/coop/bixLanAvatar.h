// Co-op partners on the own screen: each partner's avatar and name label come with the partner and go
// through the leave sequence, which frees the partner's peer entry once nothing of it is drawn any more.
#pragma once

#include <cstdint>

// Every frame of the co-op states 18-20 (effect 1) and when play begins (effect 0): the own slot's
// label and an avatar for every partner in the room; a partner who dropped out of the room leaves.
void bixLanSyncAvatars(int32_t effect);
// A partner (or the own slot) leaves, with the leave effect when `effect`: only when not leaving yet.
void bixLanRequestLeave(int32_t slot, int32_t effect);
void bixLanLeaveAll(int32_t effect);
// Every co-op frame: one step of each slot's leave sequence.
void bixLanUpdateLeaving();
// The own label and the partners' labels moved to their anchors on the screen (the room states).
void bixLanUpdateNameLabels();
// A record of the slot arrived: the partner's walking speed to the received place.
void bixLanNoteMoveStep(int32_t slot);
// Every frame of play: the partners follow their records (place, facing, motion, visibility, label and
// the held item's place) and a partner that another one lost is gone.
void bixLanUpdatePartners();
