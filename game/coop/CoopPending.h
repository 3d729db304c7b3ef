// Stand-ins of co-op play until its modules are built: the frame services the framework calls, the
// services the field calls, the partners' name label module of the window task, the co-op count-down
// and banner, the rocks and what a partner's island passes on. Whoever builds a function deletes it
// here and in CoopPending.cpp and declares it in its module's own header.
#pragma once

#include <cstdint>

// Every frame: the partners' name labels projected to the screen.
void qujLanAvatarProject();
// The player passed a warp door to another map during co-op play.
void bixCallBackThroughDoor(int32_t map, int32_t x, int32_t z);
// The partners' name labels, a module of the window task: its hooks do nothing.
void hobiLanNameLabelLoad();
void hobiLanNameLabelInit();
void hobiLanNameLabelTerm();
void hobiLanNameLabelUpdate();
// The co-op count-down and the start banner: nothing is shown, the banner is never open.
void kmhobiStartLANCntDwn(int32_t minutes);
void kmhobiStopLANCntDwn();
void kmhobiOpenLANStart(int32_t seconds);
int32_t kmhobiIsLANStartOpen();
// The rocks of the co-op island: none are placed.
void bixLanPlaceRocks();
void bixLanClearRocks();
// What the island of the slot passes on at the start: nothing.
void bixLanApplyDempa(int32_t slot);
