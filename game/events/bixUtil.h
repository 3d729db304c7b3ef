// Helpers shared by the mini events and co-op play: motion changes that leave a running motion alone,
// placed cameras around the player, in-front and nearness tests, the free-cell search next to a
// position, coin values, the iris wipe, the money message and the test whether the player is free to
// start an interaction. None keeps state. Vectors are (x, y, z, w) with y growing downward; angles
// are radians.
#pragma once

#include <cstdint>

#include "game/field/qujChara.h"
#include "k5w/K5WMath.h"

// The cells the free-cell search tries, in order; entry 0 is the centre cell itself.
struct BixCellOffset {
  int16_t dx, dz;
};
constexpr int kBixNeighbourCellCount = 13;
extern const BixCellOffset kmbixNeighbourCells[kBixNeighbourCellCount];

// Plays the motion on the character slot / the player unless it is the one reported as running.
void kmbixCharaSetMotion(qujCharaID slot, int32_t motion, uint8_t loop);
void kmbixPlayerSetMotion(int32_t motion, uint8_t loop);
// Saves the follow camera's type and places the camera at the player's hold point + the offset turned
// by the player's rotation, looking at the hold point. The offset's w must be 1.
void kmbixCameraAtHold(const K5WVector* offset);
// out = the player's position + the offset turned by the player's rotation.
void kmbixPlayerLocalToWorld(K5WVector* out, const K5WVector* offset);
// Saves a follow camera's type (0-2) and places the camera at the player's ground position + the
// offset turned by the player's rotation, looking at the point.
void kmbixCameraFromPlayer(const K5WVector* offset, const K5WVector* lookAt);
// 1 when the target lies within range of the position (height included) and the direction from the
// target to the position lies within 60 degrees of the z axis turned by the rotation; a target at the
// position itself is never in front.
int32_t kmbixIsInFrontOf(const K5WVector* position, const K5WVector* rotation, const K5WVector* target, float range);
// The same from the point between the player's position and hold point, with the player's rotation.
int32_t kmbixIsInFrontOfPlayer(const K5WVector* target, float range);
// 1 when a and b lie less than range apart in x and z.
int32_t kmbixIsNearXZ(const K5WVector* a, const K5WVector* b, float range);
// The facing quadrant 0-3 of the first map object of the model on the cell; -1 none.
int32_t kmbixGetObjectFacing(int32_t x, int32_t z, int32_t model);
// Searches the first count (at most 13) neighbour cells of the position's cell, from entry 0 with the
// take-centre flag, else from entry 1, for one inside the grid that the map allows and no object
// stands on; 1 with its ground position in out, else 0 (out unchanged). The empty-cell search skips
// the map's permission.
int32_t kmbixFindFreeCell(const K5WVector* position, K5WVector* out, int32_t count, int32_t takeCentre);
int32_t kmbixFindEmptyCell(const K5WVector* position, K5WVector* out, int32_t count, int32_t takeCentre);
// Coin kinds 0-4 are worth 10, 50, 100, 500, 1000; any other kind 0.
int32_t kmbixGetCoinValue(int32_t kind);
// The iris wipe in preset colour 0 about the screen's centre over 30 frames: closes when the low byte
// of the flag is set, else opens.
void kmbixStartWipe(int32_t close);
// 1 when the low byte of the button bit is set and the player is free.
int32_t kmbixIsActionPressed(int32_t button);
// The one-button dialog "gained" (amount above 0) or "lost" with the amount; sets KM_STATUS_EVENT,
// which the item pop clears once the dialog has closed.
void kmbixShowMoneyMessage(int32_t amount);
// The cell's centre with w = 1 on the ground under it.
void kmbixGetCellGroundPos(K5WVector* out, int32_t x, int32_t z);
// 1 when no fade, menu, message window, event or mini game holds the player (status bits 0x1f).
int32_t kmbixIsFree();

// The answer of the open item window this frame.
enum BixItemWinAnswer : int32_t { BIX_ITEMWIN_WAIT = 0, BIX_ITEMWIN_CANCEL = 1, BIX_ITEMWIN_CHOSEN = 2 };
// Cross, or the window gone, closes it: cancel. Circle closes it with the selected slot in *slot:
// chosen. Otherwise wait.
BixItemWinAnswer kmbixReadItemWin(int32_t* slot);
