// Co-op partner avatars: every partner is drawn as three character slots of the field (the body of the
// partner's psychology type and the worn upper and lower outfits), the outfits glued to the body each
// frame. The records also keep where each avatar's label anchor (and the own one) lay on the screen in
// the last frame, for the floating name labels.
#pragma once

#include <cstdint>

#include "game/field/qujChara.h"
#include "k5w/K5WMath.h"

enum : int32_t {
  QUJ_LAN_AVATARS = 4,       // partners a console shows
  QUJ_LAN_PSY_TYPES = 20,    // psychology types, each with its own body
  QUJ_LAN_SCREEN_X0 = 1808,  // the display's corner in the graphics engine's screen space
  QUJ_LAN_SCREEN_Y0 = 1912,
  QUJ_LAN_OWN_AVATAR = 100  // the avatar index that marks the own slot's label
};

struct qujLanAvatar {
  uint8_t used;
  uint8_t inFront;                // the label anchor lay in front of the camera in the last frame
  qujCharaID body, upper, lower;  // -1 none
  int32_t screenX, screenY;       // label anchor in the engine's screen space
  float labelHeight;              // the anchor lies this far above the body position
};

// Four records, one per avatar index 0-3.
extern qujLanAvatar qujLanAvatarTable[QUJ_LAN_AVATARS];

// The psychology type's name and body model (-1 for a type outside 0-19).
const char* qujLanPsyTypeName(int32_t type);
int32_t qujLanPsyTypeBody(int32_t type);

void qujLanAvatarInit();
void qujLanAvatarCreate(int32_t index, int32_t body, int32_t upper, int32_t lower);
void qujLanAvatarRelease(int32_t index);
int32_t qujLanAvatarCanRelease(int32_t index);
void qujLanAvatarSetVisible(int32_t index, uint8_t visible);
void qujLanAvatarPlayMotion(int32_t index, int32_t motion, uint8_t loop);
// The character operations of the same name on the body.
uint8_t qujLanAvatarIsUsed(int32_t index);
void qujLanAvatarGetPos(int32_t index, K5WVector* out);
void qujLanAvatarSetPos(int32_t index, const K5WVector* pos);
void qujLanAvatarMoveTo(int32_t index, const K5WVector* pos);
void qujLanAvatarTurnTo(int32_t index, const K5WVector* rot);
void qujLanAvatarSetMoveSpeed(int32_t index, float speed);
int32_t qujLanAvatarGetMotion(int32_t index);
void qujLanAvatarGetBoneMidPos(int32_t index, K5WVector* out);
void qujLanAvatarSetLabelHeight(int32_t index, float height);
float qujLanAvatarGetLabelHeight(int32_t index);
// The label anchor in display pixels and whether it lay in front of the camera (0, 0, 0 when free).
int32_t qujLanAvatarGetScreenPos(int32_t index, int32_t* x, int32_t* y);
void qujLanSetOwnAnchor(const K5WVector* pos);
int32_t qujLanGetOwnScreenPos(int32_t* x, int32_t* y);
// Every frame of the mini-event task: the body's transform copied to the outfit parts.
void qujLanAvatarSyncParts();
// Every frame of the main loop, in the field mode: the label anchors projected to the screen.
void qujLanAvatarProject();
