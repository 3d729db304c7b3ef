/*
 * Turns a camera description and a view matrix into a block of ready matrices, then uses them to
 * classify boxes and spheres against the view. Both creation calls end in Build, which widens
 * degenerate ranges and then derives three projection and viewport pairs from one linear relation
 * between screen position and near-plane extent. Matrices act on row vectors, with translation in
 * row 3, and Then chains them in order of application. The tests only read a finished camera; a
 * skinned box is first reduced to one enclosing box and handed to the plain box test.
 */
#include "k5w/K5WCamera.h"

#include <cmath>

#include "k5w/K5WContext.h"
#include "k5w/K5WModel.h"

namespace {

constexpr float kGuardLo = 64.0f;
constexpr float kGuardHi = 4031.9375f;

// a then b (a applied first)
K5WMatrix Then(const K5WMatrix& a, const K5WMatrix& b) {
  K5WMatrix r;
  K5WMatrix__Multiply(&r, &b, &a);
  return r;
}

K5WMatrix Zero() {
  K5WMatrix m;
  K5WMatrix__Zero(&m);
  return m;
}

struct Frame {
  float n, f, mx, my;
};

// Perspective projection of the frustum whose extents on the near plane are given: left and right go
// to -mx and +mx, bottom and top to -my and +my, near and far to -1 and +1.
K5WMatrix Perspective(const Frame& k, float left, float right, float bottom, float top) {
  K5WMatrix p = Zero();
  p.m[0][0] = 2 * k.n * k.mx / (right - left);
  p.m[1][1] = 2 * k.n * k.my / (top - bottom);
  // The extents hold at z = n but the divide is by z, so an off-centre frustum needs a shift that
  // grows with z. At x = left, z = n the sum is -n * mx, and dividing by w = n gives -mx.
  p.m[2][0] = k.mx * (left + right) / (left - right);
  p.m[2][1] = k.my * (bottom + top) / (bottom - top);
  p.m[2][2] = (k.n + k.f) / (k.f - k.n);
  p.m[2][3] = 1;
  p.m[3][2] = -2 * k.n * k.f / (k.f - k.n);
  return p;
}

// The same box mapped linearly.
K5WMatrix Orthographic(const Frame& k, float left, float right, float bottom, float top) {
  K5WMatrix p = Zero();
  p.m[0][0] = 2 * k.mx / (right - left);
  p.m[1][1] = 2 * k.my / (top - bottom);
  p.m[2][2] = 2 / (k.f - k.n);
  p.m[3][0] = -k.mx * (left + right) / (right - left);
  p.m[3][1] = -k.my * (bottom + top) / (top - bottom);
  p.m[3][2] = -(k.f + k.n) / (k.f - k.n);
  p.m[3][3] = 1;
  return p;
}

// The linear map of (-mx..mx, -my..my, -1..1) onto (xa..xb, ya..yb, za..zb).
K5WMatrix Viewport(const Frame& k, float xa, float xb, float ya, float yb, float za, float zb) {
  K5WMatrix t = Zero();
  const float sa[3] = {-k.mx, -k.my, -1}, sb[3] = {k.mx, k.my, 1};
  const float ta[3] = {xa, ya, za}, tb[3] = {xb, yb, zb};
  for (int i = 0; i < 3; ++i) {
    // Solves scale * sa + offset = ta and scale * sb + offset = tb per axis. With mx = 0.5 and a
    // target of 10..20, the scale is 10 and the offset 15.
    t.m[i][i] = (ta[i] - tb[i]) / (sa[i] - sb[i]);
    t.m[3][i] = (sa[i] * tb[i] - sb[i] * ta[i]) / (sa[i] - sb[i]);
  }
  t.m[3][3] = 1;
  return t;
}

K5WVector Plane(const K5WVector& a, const K5WVector& b) {
  K5WVector c;
  K5WVector__Cross(&c, &a, &b);
  K5WVector__Normalize3(&c, &c);
  return c;
}

// Side planes through the eye for the frustum of the given extents, as the columns of a matrix.
K5WMatrix Planes(float n, float l, float r, float b, float t) {
  const K5WVector lb = {l, b, n, 0}, rb = {r, b, n, 0}, rt = {r, t, n, 0}, lt = {l, t, n, 0};
  // The corner order makes the normals point inwards. Columns run bottom, right, top, left, as in
  // BoxPlanes, and row 3 stays zero because these planes pass through the eye.
  const K5WVector planes[4] = {Plane(lb, rb), Plane(rb, rt), Plane(rt, lt), Plane(lt, lb)};
  K5WMatrix m = Zero();
  for (int j = 0; j < 4; ++j) {
    m.m[0][j] = planes[j].x;
    m.m[1][j] = planes[j].y;
    m.m[2][j] = planes[j].z;
  }
  return m;
}

// Planes of a box-shaped frustum: distances to its four sides.
K5WMatrix BoxPlanes(float l, float r, float b, float t) {
  K5WMatrix m = Zero();
  m.m[1][0] = 1, m.m[3][0] = -b;  // bottom
  m.m[0][1] = -1, m.m[3][1] = r;  // right
  m.m[1][2] = -1, m.m[3][2] = t;  // top
  m.m[0][3] = 1, m.m[3][3] = -l;  // left
  return m;
}

float Lerp(float a, float g, float w) { return a + (g - a) * w; }

// Does the work for both kinds of camera. The ranges are copied into locals and widened there, so
// later steps must use the locals and not desc. The size is passed in 16-byte units, rounded up.
K5WCamera* Build(K5WContext* ctx, const K5WCameraDesc* desc, const K5WMatrix* viewIn, bool perspective) {
  auto* cam =
      static_cast<K5WCamera*>(K5WContext__AllocFrame(ctx, static_cast<uint32_t>((sizeof(K5WCamera) + 15) / 16)));
  const K5WMatrix v = *viewIn;
  cam->view = v;
  float n = desc->n, f = desc->f, l = desc->l, r = desc->r, b = desc->b, t = desc->t;
  float x0 = desc->x0, x1 = desc->x1, y0 = desc->y0, y1 = desc->y1;

  // a degenerate viewport or frustum is widened
  if (x1 < x0 + 0.5f) {
    // extentX divides by this range, so an empty or reversed viewport becomes half a pixel wide
    // about its middle: 100..100 turns into 99.75..100.25.
    float m = (x0 + x1) / 2;
    x0 = m - 0.25f, x1 = m + 0.25f;
  }
  if (y1 < y0 + 0.5f) {
    float m = (y0 + y1) / 2;
    y0 = m - 0.25f, y1 = m + 0.25f;
  }
  if (perspective) {
    // The smallest frustum side scales with the near distance: n = 5 gives 0.0005.
    float c = n * 0.0001f;
    if (r < l + c) {
      float m = (l + r) / 2;
      l = m - c / 2, r = m + c / 2;
    }
    if (t < b + c) {
      float m = (b + t) / 2;
      b = m - c / 2, t = m + c / 2;
    }
  }

  const float sx0 = x0 + desc->ox, sx1 = x1 + desc->ox, sy0 = y0 + desc->oy, sy1 = y1 + desc->oy;
  // Gives the near-plane extent that lands on screen position s: l at sx0, r at sx1, and
  // extrapolated outside. With the default description, s = 64 gives about -17.35.
  auto extentX = [&](float s) { return ((s - sx0) * r + (sx1 - s) * l) / (sx1 - sx0); };
  auto extentY = [&](float s) { return ((s - sy0) * t + (sy1 - s) * b) / (sy1 - sy0); };
  const float gl = extentX(kGuardLo), gr = extentX(kGuardHi), gb = extentY(kGuardLo), gt = extentY(kGuardHi);

  // Scaling by width / (width + 2) puts the viewport edge slightly inside clip -1..1, so the
  // visible clip volume reaches one pixel further on each side. A span of 479 gives 479 / 481.
  Frame k{n, f, (x1 - x0) / ((x1 - x0) + 2), (y1 - y0) / ((y1 - y0) + 2)};
  // Pulls both depth ends in by 1/4096 of the range; e carries the sign, so reversed depth works
  // too. 65535..1 becomes about 65519..17.
  const float e = (desc->zn - desc->zf) / 4096, za = desc->zn - e, zb = desc->zf + e;
  auto project = [&](float pl, float pr, float pb, float pt) {
    return perspective ? Perspective(k, pl, pr, pb, pt) : Orthographic(k, pl, pr, pb, pt);
  };

  cam->guardProj = project(gl, gr, gb, gt);
  cam->guardViewport = Viewport(k, kGuardLo, kGuardHi, kGuardLo, kGuardHi, za, zb);
  cam->guardViewProj = Then(v, cam->guardProj);

  cam->visibleProj = project(l, r, b, t);
  cam->visibleViewport = Viewport(k, sx0, sx1, sy0, sy1, za, zb);
  cam->visibleViewProj = Then(v, cam->visibleProj);

  // 0 selects the visible frustum and 1 the guard band. Extents and screen rectangle are blended
  // by the same weight, so a point keeps its screen position whatever the weight; just the clip
  // volume changes.
  const float w = ctx->guardBlend;
  cam->blendedProj = project(Lerp(l, gl, w), Lerp(r, gr, w), Lerp(b, gb, w), Lerp(t, gt, w));
  cam->blendedViewport = Viewport(k, Lerp(sx0, kGuardLo, w), Lerp(sx1, kGuardHi, w), Lerp(sy0, kGuardLo, w),
                                  Lerp(sy1, kGuardHi, w), za, zb);
  cam->blendedViewProj = Then(v, cam->blendedProj);
  cam->screen = Then(cam->blendedViewProj, cam->blendedViewport);

  if (perspective) {
    cam->visiblePlanes = Then(v, Planes(n, l, r, b, t));
    cam->guardPlanes = Then(v, Planes(n, gl, gr, gb, gt));
  } else {
    cam->visiblePlanes = Then(v, BoxPlanes(l, r, b, t));
    cam->guardPlanes = Then(v, BoxPlanes(gl, gr, gb, gt));
  }

  K5WMatrix d = Zero();
  d.m[2][0] = 1, d.m[2][1] = -1, d.m[2][2] = 1 / (f - n);
  d.m[3][0] = -n, d.m[3][1] = f, d.m[3][2] = -n / (f - n), d.m[3][3] = 1;
  cam->depth = Then(v, d);

  K5WMatrix__InverseAffine(&cam->inverseView, &v);
  // Row 2 of the inverse view is the camera's forward axis in world space. Negated and normalised,
  // it points from the scene back to the viewer, with w = 0 as a direction.
  K5WVector row2 = {cam->inverseView.m[2][0], cam->inverseView.m[2][1], cam->inverseView.m[2][2], 0};
  K5WVector__Normalize3(&row2, &row2);
  K5WVector__Negate(&cam->viewer, &row2);
  cam->viewer.w = 0;

  K5WMatrix flip;
  K5WMatrix__Identity(&flip);
  // The flip is its own inverse, so geView followed by geProj equals the view followed by the
  // visible projection. Changing one of them alone would break that.
  flip.m[1][1] = -1, flip.m[2][2] = -1;
  cam->geView = Then(v, flip);
  cam->geProj = Then(flip, cam->visibleProj);

  cam->viewport[0] = static_cast<int16_t>(x0);
  cam->viewport[1] = static_cast<int16_t>(y0);
  // Both ends belong to the viewport, hence the + 1: 0..479 is 480 pixels wide.
  cam->viewport[2] = static_cast<int16_t>(x1 - x0 + 1);
  cam->viewport[3] = static_cast<int16_t>(y1 - y0 + 1);
  cam->zn = desc->zn;
  cam->zf = desc->zf;
  return cam;
}

// Bits 0, 1 and 2 of the index choose the sign of x, y and z, so corner 5 is (1, -1, 1).
constexpr float kCorners[8][4] = {{-1, -1, -1, 1}, {1, -1, -1, 1}, {-1, 1, -1, 1}, {1, 1, -1, 1},
                                  {-1, -1, 1, 1},  {1, -1, 1, 1},  {-1, 1, 1, 1},  {1, 1, 1, 1}};

K5WVector Corner(const K5WMatrix& m, int i) {
  K5WVector c = {kCorners[i][0], kCorners[i][1], kCorners[i][2], kCorners[i][3]}, o;
  K5WMatrix__TransformVector(&o, &m, &c);
  return o;
}

}  // namespace

void K5WCameraDesc__InitDefault(K5WCameraDesc* d) {
  *d = {5.0f, 65536.0f, -2.0943949f, 2.0943949f, -1.1868240f, 1.1868240f, 65535.0f,
        1.0f, 0.0f,     479.0f,      0.0f,       271.0f,      1808.0f,    1912.0f};
}

K5WCamera* K5WCamera__Create(K5WContext* ctx, const K5WCameraDesc* desc, const K5WMatrix* view) {
  return Build(ctx, desc, view, true);
}

K5WCamera* K5WCamera__CreateOrtho(K5WContext* ctx, const K5WCameraDesc* desc, const K5WMatrix* view) {
  return Build(ctx, desc, view, false);
}

const K5WMatrix* K5WCamera__GetView(const K5WCamera* c) { return &c->view; }
const K5WMatrix* K5WCamera__GetVisibleProjection(const K5WCamera* c) { return &c->visibleProj; }
const K5WMatrix* K5WCamera__GetVisibleViewport(const K5WCamera* c) { return &c->visibleViewport; }
const K5WMatrix* K5WCamera__GetInverseView(const K5WCamera* c) { return &c->inverseView; }

int K5WCamera__TestBox(const K5WCamera* camera, const K5WMatrix* box) {
  const K5WMatrix outer = Then(*box, camera->visibleViewProj);
  // A bit survives the loop just when all eight corners lie beyond the same plane. Corner codes 1
  // and 5 leave 1, so the box may still be outside; codes 1 and 4 leave 0 and end the loop. A box
  // past a frustum corner can pass this test, which errs towards drawing.
  uint32_t common = 63;
  for (int i = 0; i < 8 && common; ++i) {
    K5WVector p = Corner(outer, i);
    uint32_t code = (p.w < p.x ? 1u : 0u) | (p.x < -p.w ? 2u : 0u) | (p.w < p.y ? 4u : 0u) | (p.y < -p.w ? 8u : 0u) |
                    (p.w < p.z ? 16u : 0u) | (p.z < -p.w ? 32u : 0u);
    common &= code;
  }
  if (common) return 0;
  // The near and far planes count here as well, so a box that pokes through the near plane gives 2
  // even when it is well inside the guard band sideways.
  const K5WMatrix inner = Then(*box, camera->guardViewProj);
  for (int i = 0; i < 8; ++i) {
    K5WVector p = Corner(inner, i);
    float w = std::fabs(p.w);
    if (w < std::fabs(p.x) || w < std::fabs(p.y) || w < std::fabs(p.z)) return 2;
  }
  return 1;
}

int K5WCamera__TestSkinnedBox(const K5WCamera* camera, const uint16_t* boneNodes, K5WChunk* part,
                              const K5WMatrix* world, const K5WMatrix* nodes) {
  const auto* data = reinterpret_cast<const K5WSkinnedPartData*>(part->data.get());
  const uint32_t count = data->boneCount;
  // The boxes follow the boneCount offset matrices in the same array.
  const K5WMatrix* boxes = data->matrices.get() + count;
  float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (uint32_t i = 0; i < count; ++i) {
    const K5WMatrix placed = Then(boxes[i], nodes[boneNodes[i]]);
    for (int c = 0; c < 8; ++c) {
      K5WVector p = Corner(placed, c);
      const float v[3] = {p.x, p.y, p.z};
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::fmin(lo[a], v[a]);
        hi[a] = std::fmax(hi[a], v[a]);
      }
    }
  }
  K5WMatrix box;
  for (int a = 0; a < 3; ++a) {
    // The enclosing box is aligned to the axes of the space the nodes place bones in; scaling the
    // rows of world by the half sizes turns it into a world box. A range of -1..3 gives half size
    // 2 and centre 1.
    float half = (hi[a] - lo[a]) / 2;
    for (int j = 0; j < 4; ++j) box.m[a][j] = world->m[a][j] * half;
  }
  K5WVector centre = {(hi[0] + lo[0]) / 2, (hi[1] + lo[1]) / 2, (hi[2] + lo[2]) / 2, 1}, placedCentre;
  K5WMatrix__TransformVector(&placedCentre, world, &centre);
  box.m[3][0] = placedCentre.x, box.m[3][1] = placedCentre.y, box.m[3][2] = placedCentre.z, box.m[3][3] = 1;
  // The loop above also scaled column 3 of world, which must be zero for axis rows.
  box.m[0][3] = box.m[1][3] = box.m[2][3] = 0;
  return K5WCamera__TestBox(camera, &box);
}

int K5WCamera__TestSphere(const K5WCamera* camera, const K5WVector* centre, float* depth, float s) {
  K5WVector c = *centre, d, e, g;
  c.w = 1;
  K5WMatrix__TransformVector(&d, &camera->visiblePlanes, &c);
  // s is the radius: with s = 2, a centre 1.5 outside a plane passes and one 2.5 outside is
  // rejected.
  if (d.x < -s || d.y < -s || d.z < -s || d.w < -s) return 0;
  K5WMatrix__TransformVector(&e, &camera->depth, &c);
  if (e.x < -s || e.y < -s) return 0;
  // Written just for spheres that are not rejected; after a 0 the caller's value is unchanged. It
  // belongs to the centre, so it can fall below 0 or above 1.
  if (depth) *depth = e.z;
  K5WMatrix__TransformVector(&g, &camera->guardPlanes, &c);
  if (e.x > s && e.y > s && g.x > s && g.y > s && g.z > s && g.w > s) return 1;
  return 2;
}

// The result is not clamped, so points before the near plane give negative values.
float K5WCamera__Depth(const K5WCamera* camera, const K5WVector* point) {
  K5WVector p = *point, o;
  p.w = 1;
  K5WMatrix__TransformVector(&o, &camera->depth, &p);
  return o.z;
}
