// The stamp machine (see qujStamp.h).
#include "game/field/qujStamp.h"

#include "game/field/qujCamera.h"
#include "game/field/qujLight.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPad.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/kmMain.h"

namespace {

// Shows stamp points being paid out, as a state machine that moves on by one qujStampFrame call at
// a time. qujStampInit makes the hidden machine, and qujStampStart sets how many stamps to add and
// how full the card already is. The frames then place the camera, turn the card and add stamps; a
// full card leads back to the start state, and the last stamp leads to a wait for the button.
// Everything is kept in the one static stamp, whose object of -1 turns starting and stepping off.
constexpr float kPi = 3.14159265358979f;
constexpr qujModelID kMachineModel = 710;
// The card's 15 stamps are the nodes 2 to 16.
constexpr int32_t kFirstStampNode = 2;
constexpr int32_t kCardSize = 15;
constexpr int32_t kStampMax = 99999;
constexpr int32_t kWait = 10;
const K5WVector kMachinePos = {0.0f, 800.0f, 30.0f, 1.0f};
const K5WVector kCameraEye = {0.0f, 800.0f, 0.0f, 1.0f};

QujStampState stamp = {-1, 0, QUJ_STAMP_IDLE, 0, 0, 0, {0.0f, 0.0f, 0.0f, 0.0f}};

bool IsStampMap(int32_t map) { return map == 16 || map == 18 || map == 27 || map == 31 || map == 67; }

// Set again on each active frame, and replaced by the preset when the machine ends.
void ApplyLighting() {
  const K5WVector dir = {0.0f, -1.0f, 0.0f, 0.0f};
  const K5WVector grey = {0.5f, 0.5f, 0.5f, 1.0f};
  const K5WVector ambient = {1.0f, 1.0f, 1.0f, 1.0f};
  qujLightSetDir0(&dir, 0.0f);
  qujLightSetColor0(&grey, 0.0f);
  qujLightSetColor1(&grey, 0.0f);
  qujLightSetAmbient(&ambient, 0.0f);
  const QujFog fog = {{0.5f, 0.5f, 0.5f, 1.0f}, 300.0f, 0.0f, 1000.0f, 0.2f};
  qujFogSet(&fog, 0.0f);
}

// last is included. A last node of 1, for an empty card, shows nothing.
void ShowStamps(int32_t last, uint8_t on) {
  for (int32_t node = kFirstStampNode; node <= last; node++) qujObjectSetNodeVisible(stamp.object, node, on);
}

}  // namespace

const QujStampState* qujStampGetState() { return &stamp; }

void qujStampReset() {
  stamp.object = -1;
  stamp.running = 0;
  stamp.state = QUJ_STAMP_IDLE;
}

void qujStampInit() {
  stamp.object = -1;
  if (IsStampMap(kmwemGetPlayerMapID())) {
    stamp.object = qujObjectCreate(qujGetModelInfo(kMachineModel), GXO_MEM_SECTION, 6);
    qujObjectSetGroundFollow(stamp.object, 0);
    qujObjectSetPos(stamp.object, &kMachinePos);
    qujObjectSetVisible(stamp.object, 0);
  }
  stamp.running = 0;
  stamp.state = QUJ_STAMP_IDLE;
  stamp.rot = {0.0f, 0.0f, 0.0f, 0.0f};  // the new machine stands unturned
}

void qujStampStart(int32_t n) {
  if (stamp.object < 0 || n < 1) return;
  const int32_t held = kmwemGetPlayerStamp();
  // Keeps the shown total within the maximum: with 99990 held, a request for 20 becomes 9. The
  // player's count is only read here.
  if (n + held > kStampMax) {
    if (held >= kStampMax) return;
    n = kStampMax - held;
  }
  GxoPrintf("START STAMP %d", n);
  GxoPrintf("START STAMP %d\n", n);
  stamp.toGo = n;
  stamp.running = 1;
  kmStatusFlags |= KM_STATUS_EVENT;
  stamp.state = QUJ_STAMP_START;
  // The card begins with the stamps left over from full cards: 37 held gives 7, and 30 held gives
  // an empty card.
  stamp.card = held % kCardSize;
  ShowStamps(kFirstStampNode + kCardSize - 1, 0);
  ApplyLighting();
}

void qujStampFrame() {
  if (stamp.object < 0 || stamp.state < QUJ_STAMP_START) return;
  ApplyLighting();
  qujObjectSetVisible(stamp.object, 1);
  // This runs before the switch, so a stamp counted below becomes visible on the next frame. Seven
  // stamps show nodes 2 to 8.
  ShowStamps(stamp.card + 1, 1);
  switch (stamp.state) {
    case QUJ_STAMP_START:
      qujCameraSetType(QUJ_CAMERA_PLACED);
      qujCameraSetPosTarget(&kCameraEye, &kMachinePos);
      qujCameraUpdate();
      stamp.state = QUJ_STAMP_TURNING;
      break;
    case QUJ_STAMP_TURNING:
      // a quarter turn in 15 steps of 6 degrees (the sum of the float steps may fall just short)
      stamp.rot.x += kPi / 30.0f;
      qujObjectSetRot(stamp.object, &stamp.rot);
      if (stamp.rot.x >= kPi / 2.0f - 1e-4f) {
        stamp.state = QUJ_STAMP_TURNED;
        stamp.rot.x = 0.0f;
      }
      break;
    case QUJ_STAMP_TURNED:
      // Sets the exact quarter turn, which the summed steps may have missed slightly.
      stamp.rot = {kPi / 2.0f, 0.0f, 0.0f, 0.0f};
      qujObjectSetRot(stamp.object, &stamp.rot);
      stamp.state = QUJ_STAMP_STAMPING;
      stamp.wait = kWait;
      break;
    case QUJ_STAMP_STAMPING:
      // Counts down from 10, so the tenth frame in this state stamps.
      if (--stamp.wait > 0) break;
      stamp.card++;
      stamp.toGo--;
      // Tested before the full card: if the last stamp is also the 15th, the full card stays in
      // view instead of being swapped for an empty one.
      if (stamp.toGo <= 0) {
        stamp.state = QUJ_STAMP_DONE;
        break;
      }
      if (stamp.card > kCardSize - 1) stamp.state = QUJ_STAMP_CARD_FULL;
      stamp.wait = kWait;
      break;
    case QUJ_STAMP_DONE:
      if (qujPadState.pressed[0] & QUJ_PAD_CROSS) stamp.state = QUJ_STAMP_ENDING;
      break;
    case QUJ_STAMP_CARD_FULL:
      if (--stamp.wait > 0) break;
      // the fresh card is turned into view again from flat (the turned card stood at a quarter turn,
      // which would end the next turn at once)
      stamp.state = QUJ_STAMP_START;
      stamp.card = 0;
      stamp.rot.x = 0.0f;
      ShowStamps(kFirstStampNode + kCardSize - 1, 0);
      break;
    case QUJ_STAMP_ENDING:
      stamp.state = QUJ_STAMP_IDLE;
      qujObjectSetVisible(stamp.object, 0);
      // Releases the script that waits on qujStampIsRunning.
      stamp.running = 0;
      stamp.rot = {0.0f, 0.0f, 0.0f, 0.0f};
      qujLightApplyPreset(0.0f);
      break;
    default: break;
  }
}

void qujStampExit() { stamp.object = -1; }

int32_t qujStampIsRunning() { return stamp.running; }
