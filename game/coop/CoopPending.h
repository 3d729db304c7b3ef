// Stand-ins of co-op play until its modules are built: the frame services the framework calls, the
// services the field and the event script call, the partners' name label module of the window task,
// the co-op state and the partners' leave sequence. Whoever builds a function deletes it here and in
// CoopPending.cpp and declares it in its module's own header.
#pragma once

#include <cstdint>

// Every frame: the partners' name labels projected to the screen.
void qujLanAvatarProject();
// The player passed a warp door to another map during co-op play.
void bixCallBackThroughDoor(int32_t map, int32_t x, int32_t z);
// The co-op boss start as parent or child and the reset of the co-op state.
void kmbixLanStartParent();
void kmbixLanStartChild();
void kmbixLanReset();
// The partners' name labels, a module of the window task: its hooks do nothing.
void hobiLanNameLabelLoad();
void hobiLanNameLabelInit();
void hobiLanNameLabelTerm();
void hobiLanNameLabelUpdate();
// The co-op state (kept in the link's module record); setting it has no side effects yet.
void bixLanSetState(int32_t state);
int32_t bixLanGetState();
// A partner leaves (with the leave effect when `effect`): its slot is freed at once.
void bixLanRequestLeave(int32_t slot, int32_t effect);
void bixLanLeaveAll(int32_t effect);
