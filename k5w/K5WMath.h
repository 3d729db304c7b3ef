// Vector, matrix and colour math of the engine.
//
// Vectors and colours are four floats; matrices are sixteen floats stored row by row. Points are row
// vectors transformed as p x M: rows 0-2 are the images of the x, y and z axes and row 3 is the
// translation. Angles are radians, rotations right-handed.
//
// Every operation takes its output first, and an output may be the same record as an input (each
// reads all of its inputs before it writes). Nothing is checked: a zero-length normalisation or a
// singular inverse gives infinities or NaN.
#pragma once

#include <cstdint>

struct alignas(16) K5WVector {
  float x, y, z, w;
};

struct alignas(16) K5WColor {
  float r, g, b, a;
};

struct alignas(16) K5WMatrix {
  float m[4][4];
};

// Four signed integers: whole numbers (K5WVector__ToInt) or fixed point with 4 fractional bits
// (K5WVector__ToFixed4, value x 16).
struct alignas(16) K5WIntVector {
  int32_t x, y, z, w;
};

static_assert(sizeof(K5WVector) == 16 && sizeof(K5WColor) == 16 && sizeof(K5WMatrix) == 64);

// Vectors (four components unless the name ends in 3).
void K5WVector__Zero(K5WVector* out);
void K5WVector__Origin(K5WVector* out);
void K5WVector__Set(K5WVector* out, float x, float y, float z, float w);
void K5WVector__Copy(K5WVector* out, const K5WVector* v);
uint8_t K5WVector__Equal(const K5WVector* a, const K5WVector* b);
void K5WVector__Add(K5WVector* out, const K5WVector* a, const K5WVector* b);
void K5WVector__Sub(K5WVector* out, const K5WVector* a, const K5WVector* b);
void K5WVector__Mul(K5WVector* out, const K5WVector* a, const K5WVector* b);
void K5WVector__Scale(K5WVector* out, const K5WVector* v, float s);
void K5WVector__Scale3(K5WVector* out, const K5WVector* v, float s);
void K5WVector__Negate(K5WVector* out, const K5WVector* v);
// a t + b (1 - t): t = 1 gives a, t = 0 gives b.
void K5WVector__Lerp(K5WVector* out, const K5WVector* a, const K5WVector* b, float t);
void K5WVector__Clamp(K5WVector* out, const K5WVector* v, float lo, float hi);
float K5WVector__Dot3(const K5WVector* a, const K5WVector* b);
float K5WVector__Length3(const K5WVector* v);
float K5WVector__DistanceSq(const K5WVector* a, const K5WVector* b);
void K5WVector__Cross(K5WVector* out, const K5WVector* a, const K5WVector* b);
void K5WVector__Normalize3(K5WVector* out, const K5WVector* v);
void K5WVector__ToInt(K5WIntVector* out, const K5WVector* v);
void K5WVector__ToFixed4(K5WIntVector* out, const K5WVector* v);
void K5WVector__FromInt(K5WVector* out, const K5WIntVector* v);
void K5WVector__FromFixed4(K5WVector* out, const K5WIntVector* v);
// q = v x m, x y z divided by q.w; x and y as fixed point; mode 0 also z and w as fixed point,
// mode 1 z and w as whole numbers, any other mode leaves out->z and out->w alone.
void K5WVector__ProjectFixed4(K5WIntVector* out, const K5WMatrix* m, const K5WVector* v, int mode);

// Colours.
void K5WColor__Zero(K5WColor* out);
void K5WColor__Set(K5WColor* out, float r, float g, float b, float a);
void K5WColor__Copy(K5WColor* out, const K5WColor* c);
uint8_t K5WColor__Equal(const K5WColor* a, const K5WColor* b);
void K5WColor__Add(K5WColor* out, const K5WColor* a, const K5WColor* b);
void K5WColor__Sub(K5WColor* out, const K5WColor* a, const K5WColor* b);
void K5WColor__Mul(K5WColor* out, const K5WColor* a, const K5WColor* b);
void K5WColor__Scale(K5WColor* out, const K5WColor* c, float s);
void K5WColor__Lerp(K5WColor* out, const K5WColor* a, const K5WColor* b, float t);
void K5WColor__Clamp(K5WColor* out, const K5WColor* c, float lo, float hi);
// r | g << 8 | b << 16 | a << 24, each channel trunc(clamp(c, 0, 1) x 255).
uint32_t K5WColor__ToRGBA8888(const K5WColor* c);

// Matrices.
void K5WMatrix__Zero(K5WMatrix* dst);
void K5WMatrix__Identity(K5WMatrix* dst);
const K5WMatrix* K5WMatrix__GetIdentity();
void K5WMatrix__Copy(K5WMatrix* dst, const K5WMatrix* src);
void K5WMatrix__SetRows(K5WMatrix* dst, const K5WVector* r0, const K5WVector* r1, const K5WVector* r2,
                        const K5WVector* r3);
uint8_t K5WMatrix__Equal(const K5WMatrix* a, const K5WMatrix* b);
void K5WMatrix__Transpose(K5WMatrix* dst, const K5WMatrix* src);
// out = v x m, all four components.
void K5WMatrix__TransformVector(K5WVector* out, const K5WMatrix* m, const K5WVector* v);
// dst = b x a: transforming by dst transforms by b, then by a.
void K5WMatrix__Multiply(K5WMatrix* dst, const K5WMatrix* a, const K5WMatrix* b);
void K5WMatrix__Translate(K5WMatrix* dst, const K5WMatrix* src, const K5WVector* v);
void K5WMatrix__Scale(K5WMatrix* dst, const K5WMatrix* src, const K5WVector* v);
void K5WMatrix__Scale3(K5WMatrix* dst, const K5WMatrix* src, const K5WVector* v);
// dst = src x R(t): src first, then the rotation.
void K5WMatrix__RotateX(K5WMatrix* dst, const K5WMatrix* src, float t);
void K5WMatrix__RotateY(K5WMatrix* dst, const K5WMatrix* src, float t);
void K5WMatrix__RotateZ(K5WMatrix* dst, const K5WMatrix* src, float t);
// The names list the rotations from the last applied to the first: RotateXYZ turns about Z first.
void K5WMatrix__RotateXYZ(K5WMatrix* dst, const K5WMatrix* src, const K5WVector* v);
void K5WMatrix__RotateYXZ(K5WMatrix* dst, const K5WMatrix* src, const K5WVector* v);
void K5WMatrix__RotateZYX(K5WMatrix* dst, const K5WMatrix* src, const K5WVector* v);
void K5WMatrix__RotateYZX(K5WMatrix* dst, const K5WMatrix* src, const K5WVector* v);
void K5WMatrix__RotateZXY(K5WMatrix* dst, const K5WMatrix* src, const K5WVector* v);
void K5WMatrix__RotateXZY(K5WMatrix* dst, const K5WMatrix* src, const K5WVector* v);
// General affine inverse; the result's last column is (0, 0, 0, 1) whatever src held.
void K5WMatrix__InverseAffine(K5WMatrix* dst, const K5WMatrix* src);
// Inverse of rotation plus translation (the 3 x 3 block taken as orthonormal).
void K5WMatrix__InverseRigid(K5WMatrix* dst, const K5WMatrix* src);
// View matrix: the inverse of the frame (up x forward, forward x that, forward) placed at position.
// forward is a direction, not a target point.
void K5WMatrix__LookDir(K5WMatrix* dst, const K5WVector* position, const K5WVector* forward, const K5WVector* up);

// Engine services.
void K5WMath__InitConstants();
// printf into a 1024-byte buffer, written to standard output and flushed.
int K5WDebug__Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Makes the display list built by the processor visible to the graphics engine.
int K5WSystem__WritebackCache();
