// The scene task (KM_TASK_SCENE): its hooks run the work that belongs to the current mode: the stamp
// machine and the motion-set loads in the field mode, the player's fixed pose in the pose field, the
// loading screen in the loading mode; nothing in the other modes.
#pragma once

#include <cstdint>

void qujSceneStartUp();
void qujSceneTaskInit();
void qujSceneTaskFrame();
void qujSceneTaskExit();

// The player's body and clothing slots at (15, 0, 59), the body turned to (0, -pi/2, 0).
void qujFixedPose();

// Motion sets: extra motions loaded for a character model while a script runs. The table of sets is
// empty in this program, so no model has one; the mechanism stays for a table that does.
int32_t qujHasMotionSet(int32_t model);
// Remembers the character's motion count and starts the split read of the model's set file.
void qujMotionSetLoad(int32_t model);
// When a load is pending and its read has ended: the set's motions go into the character.
void qujMotionSetFrame();
// Gives the character back its motion count and empties the section of the set; returns -1.
int32_t qujMotionSetRelease();
int32_t qujMotionSetIsPending();
int32_t qujMotionSetGetModel();
