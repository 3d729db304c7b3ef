// Small math and string functions of the 3D layer, also used by the game: angle wrapping, directions,
// the angle between two vectors, a transform from its parts, and in-place ASCII case conversion.
#pragma once

#include "k5w/K5WMath.h"

// The angle (radians) brought into [-pi, pi]: 2 pi is taken off while it is above pi, then added while it
// is below -pi (pi itself stays pi). A value that is not finite comes back unchanged.
float GxoWrapAngle(float angle);
// x, y and z of v each through GxoWrapAngle; w is left as it was in out.
void Gxo3DWrapAngles(K5WVector* out, const K5WVector* v);
// The unit direction from one point to another (x, y, z; w 0). Points that coincide give NaN.
void Gxo3DDirTo(const K5WVector* from, const K5WVector* to, K5WVector* out);
// The angle between two vectors over x, y and z, in [0, pi]; 0 when either has no length.
float Gxo3DAngleBetween(const K5WVector* a, const K5WVector* b);
// Identity, then rotated (RotateXYZ), translated and scaled by the parts given (each may be none).
void Gxo3DMakeMatrix(K5WMatrix* out, const K5WVector* rotation, const K5WVector* translation, const K5WVector* scale);
// The pitch (out.x, about x) and yaw (out.y, about y) in radians that turn +z onto the direction:
// K5WMatrix__RotateYXZ by out (pitch first, then yaw) maps (0, 0, 1) onto it. z and w are 0.
void Gxo3DDirToAngles(const K5WVector* direction, K5WVector* out);

// ASCII letters converted in place; the string is returned.
char* GxoStrLower(char* s);
char* GxoStrUpper(char* s);
// Copies the string unless both are the same buffer.
char* GxoStrCopy(char* destination, const char* source);
